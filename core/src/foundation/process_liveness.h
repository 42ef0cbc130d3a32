// Whether the process that left a file of ours behind still runs.
#pragma once

namespace cv {

// True while a process of that number runs; one of another user counts as running. A
// process that has ended but whose parent has not yet collected it (a zombie) does not.
bool ProcessRuns(long pid);

}  // namespace cv

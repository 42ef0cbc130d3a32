// The exit workspace while it is written.
#pragma once

namespace cv {

// True while the exit workspace is being written: a file that already holds the same
// workspace is left as it is (most runs change nothing a workspace keeps).
bool IsWritingExitWorkspace();

}  // namespace cv

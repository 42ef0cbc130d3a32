// Folders read once while a scope is open: start-up searches the same few folders for
// many support files, each lookup of a name missing in its exact spelling reading the
// folder again to find it ignoring case.
#pragma once

namespace cv {

// While a scope of these is open, each folder FindPathIgnoringCase reads is read once and
// its names kept until the outermost scope closes. Names the run itself creates meanwhile
// are found by their exact spelling, which is tried first.
void BeginFolderNameMemo();
void EndFolderNameMemo();

}  // namespace cv

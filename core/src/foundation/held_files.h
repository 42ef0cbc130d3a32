// Whether some part of the system holds a file: an open table's .TAB, data, .MAP, .ID or
// .IND file, a workspace being read, any file a virtual file handle names. Statements that
// delete, copy over or rename plain files (Kill, Save File, Rename File) leave such files
// alone: the table would lose them at its next save or close.
#pragma once

namespace cv {

// A handle in use on the file at the path (relative paths are taken from the current
// folder), whatever letter case or form its name was written in: the file on disk
// decides. 0 when none.
int FindVFileOfFile(const char *path);

// For a writer about to put a file at the path: when the system holds a file there (an open
// table's own), posts "File ... is already open." and answers true; the writer then writes
// nothing, Overwrite or not, as the table would lose its rows under it.
bool RefuseHeldFile(const char *path);

// For a writer about to replace a file: when a file stands at the path and its mode lets
// nobody write it (the user marked it read-only), posts that it was left as it was and
// answers true; the writer then writes nothing, Overwrite or not. A new file goes in
// beside the old one and takes its name, which the folder alone allows, so without this
// a file marked read-only would be replaced.
bool RefuseReadOnlyFile(const char *path);

// Both refusals in turn, held first, from one look at the path (a writer about to put a
// file there asks both: a save of the exit workspace, a picture, a print).
bool RefuseHeldOrReadOnlyFile(const char *path);

}  // namespace cv

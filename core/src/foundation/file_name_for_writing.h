// Whether a path names a file that may be written: the one check every writer makes of
// the name it was given (a statement's File clause or argument, a name read from a table
// or workspace file) before it creates or replaces anything.
#pragma once

namespace cv {

// True when the path has a file name of its own: not empty, not ending in a separator,
// not "." or "..", not a name that is only an extension (".tab", "..tab"), and not an
// existing folder. Such names would otherwise make hidden files such as "/.tab" or
// "dir/..dat" beside, or in place of, the folder the user meant.
bool NamesAFile(const char *path);
// The same, posting 71003 with the name when it does not: 1 when the name may be written.
int CheckFileNameForWriting(const char *path);

}  // namespace cv

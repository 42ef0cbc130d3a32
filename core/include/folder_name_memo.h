// Folders read once while a scope is open: start-up searches the same few folders for
// many support files, each lookup of a name missing in its exact spelling reading the
// folder again to find it ignoring case.
#pragma once

#include <string>
#include <vector>

namespace cv {

// While a scope of these is open, each folder FindPathIgnoringCase reads is read once and
// its names kept until the outermost scope closes. Names the run itself creates meanwhile
// are found by their exact spelling, which is tried first.
void BeginFolderNameMemo();
void EndFolderNameMemo();
// 1 only while a scope is open, when the folder (absolute, system charset) can be read and
// holds no entry of the plain name in any letter case: a support file sought in several
// folders is then passed over without making its path. 0 whenever that cannot be told.
// `presentAsWritten`, when given, tells whether the name was seen there as written (not
// a link), so that it need not be looked for again.
int IsNameAbsentFromFolder(const char *folder, const char *name, bool *presentAsWritten = nullptr);
// The names on disk of the entries of a folder (an operating-system path), as it is now:
// a folder read before and unchanged since is not read again. 0 when it cannot be read.
int ListFolderEntries(const char *osFolder, std::vector<std::string> *names);

}  // namespace cv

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
// The names kept are forgotten, to be read again at their next use: the file layer calls it
// whenever the run makes, renames or removes a file or a folder (the start makes the user's
// folders, copies the templates into them and makes the theme-template folder).
void ForgetFolderNameMemo();
// While a scope of these is open, the working folder is asked of the system once and
// kept until the outermost scope closes or the run changes its working folder: a
// statement that opens a table by a relative name makes its paths from it many times.
void BeginWorkingFolderMemo();
void EndWorkingFolderMemo();
// 1 when the folder (absolute, system charset) can be read and holds no entry of the plain
// name in any letter case: a support file sought in several folders is then passed over
// without making its path. While a scope is open, told from the folder's names as the memo
// read them; outside one, only from the names the run keeps of a folder it read before
// (ListFolderEntries, the case-blind lookups), once the folder is seen unchanged since.
// 0 whenever that cannot be told.
// `presentAsWritten`, when given, tells whether the name was seen there as written (not
// a link), so that it need not be looked for again. Told from the folder's names as the
// memo read them, without looking at the path: the start asks for some forty names in its
// four support folders, and looking each up was a system call apiece. An entry another
// program makes in a support folder during the start is seen from the next start on.
int IsNameAbsentFromFolder(const char *folder, const char *name, bool *presentAsWritten = nullptr);
// Whether a path (system charset) is there as written, told from the memo's names of its
// folder: 1 a file or a folder, 0 no entry of that spelling, -1 not told (no memo open, a
// folder the memo did not read, a link or an entry of unknown kind).
int FolderNameMemoPresence(const char *path);
// The names on disk of the entries of a folder (an operating-system path), as it is now:
// a folder read before and unchanged since is not read again. 0 when it cannot be read.
int ListFolderEntries(const char *osFolder, std::vector<std::string> *names);
// The names on disk of the entries of a folder (an operating-system path) that `keep`
// takes, read from the folder as it is now; 0 when it cannot be read. A folder of tens of
// thousands of entries is not held for this; one of a few hundred (a table's folder) is
// kept as ListFolderEntries keeps it, so that the lookups of the files that follow (an
// open's data, map and index files) need not read it again.
int ListFolderEntriesThat(const char *osFolder, bool (*keep)(const char *name), std::vector<std::string> *names);

}  // namespace cv

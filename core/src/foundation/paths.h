// Paths, folders, temporary files and support files.
//
// Paths inside the system use "/" and are text of the system character set; they are
// converted to UTF-8 only when handed to the operating system. A "\" in a path read from
// a file or statement is a separator. A directory is kept once in a process-wide list
// (with its trailing "/") and named by its offset there. When a file that a table or
// workspace names is missing, it is looked for again ignoring letter case.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

// The name record behind a virtual file handle.
struct FileRecord {
  std::int32_t directory;  // offset in the directory list
  std::int32_t reserved;
  char name[256];          // file name with its extension, no directory
  std::int32_t kind;
};

// Conversion at the operating-system boundary: system-charset path <-> UTF-8.
// Both answer 0 when the result does not fit.
int PathToOs(const char *path, char *out, int size);
int PathFromOs(const char *osPath, char *out, int size);
// PathToOs into a text: 0 (the text empty) where a buffer of `size` bytes would not hold
// it. A caller keeps no buffer of the largest size in its frame, where it would put every
// call below it pages deeper into the stack.
int PathToOsText(const char *path, std::string *out, int size);
// When `path` does not exist, looks for it again component by component ignoring
// letter case; on success writes the path found (system charset) and answers 1. A
// relative path is looked for from the current folder, and the path found is whole.
int FindPathIgnoringCase(const char *path, char *out, int size);
// The same, for a path the caller has just found missing as written.
int FindMissingPathIgnoringCase(const char *path, char *out, int size);

// Path texts (buffers of kMaxPath bytes unless a size is given).
// NormalizePath makes a path absolute (a relative one against the working folder) and
// answers 1; 0 leaves the path empty when the result would be longer than
// kMaxPathLength or the working folder cannot be told (errno says which): a path is
// never cut and a relative one never taken from the root instead.
int NormalizePath(char *path);
void SplitFileName(char *path, char *name);
void TrimFileName(char *path);
void MakePathWithoutExtension(const char *path, char *out);
void ReplaceExtension(char *path, const char *ext);
void SetKindExtension(char *dst, const char *src, int kind);
void SetKindExtensionSized(char *dst, int size, const char *src, int kind);
void AddDefaultExtension(char *path, int kind);
void ToggleTableExtension(char *dst, const char *src);
// Name validation is the language's; it installs its MakeValidName here. Without it the
// name is cut and blanks and other non-identifier characters become "_".
using MakeValidNameHook = void (*)(char *name);
void SetMakeValidNameHook(MakeValidNameHook hook);
void TableNameFromPath(const char *path, char *name);
void ResolvePathRelativeToFile(char *path, int handle);
void QualifyWithDefaultDirectory(char *path, int kind);
// The working folder with its trailing "/"; 0 (dst empty, errno set) when it cannot be
// told or is longer than kMaxPathLength.
int GetCurrentDirectorySlash(char *dst);
// The default directory of a file kind; the application shell installs its own.
using DefaultDirectoryHook = int (*)(int kind, char *dst, int size);
void SetDefaultDirectoryHook(DefaultDirectoryHook hook);
int GetDefaultDirectory(int kind, char *dst, int size);

// Directory list and name records.
int InternDirectory(const char *dir);  // offset, or -1
void GetInternedDirectory(int offset, char *dst);
void FreeDirectoryList();
// 0 with 1299 posted for a path or a file name too long to be held, or 371 when a
// relative path has no working folder to be taken against.
int MakeFileRecord(const char *path, FileRecord *record, int kind);
void FileRecordPath(const FileRecord *record, char *dst);

// Virtual file handles for paths.
int NewVFileHandleCore(const char *path, int kind, int checkOpen);
int NewVFileHandle(const char *path, int kind);
int NewVFileHandleUnchecked(const char *path, int kind);
// The first `size` bytes of the file at path into buffer: how many were read, or -1 when it
// cannot be read (nothing posted: opening the file later says what is wrong with it).
int ReadFileStart(const char *path, void *buffer, int size);
int FindVFileByPath(const char *path, int kind);
int NewTempVFile(const char *dir);
int NewVFileFor(int handle, const char *path, int kind);
int VFileGetPath(int handle, char *dst);
int VFileGetDirectory(int handle, char *dst);
int VFileGetName(int handle, char *dst);
int VFileGetKind(int handle);
int VFileGetRelativePath(int handle, char *dst, int baseHandle);
int EnterFileDirectory(int handle, char *save);  // save holds kMaxPath bytes
void RestoreCurrentDirectory(const char *save);
std::int64_t VFileModTime(int handle);
int TouchFile(int handle);
int VFileDeleteFile(int handle);
int VFileRenameFile(int handle, const char *newPath, int kind);
int FileExistsAsKind(const char *path, int kind);
int FileExistsAsKindAlt(const char *path, int kind);
// Removes the files of the handles as one (a process killed on the way leaves them all).
int DeleteFilesTogether(const int *handles, int count);

// Temporary names: created in the per-user temporary folder (or dir) in the same step
// as the name is chosen, so that nobody else can plant or predict them.
int MakeTempFileName(char *dst, const char *dir);
int MakeTempFileNameExt(char *dst, const char *dir, const char *ext);
// A working file of this process in a folder of the user's (a table's new definition or
// row positions written beside it, a file set aside): a hidden name that carries the
// process (".~cv<process>-<n><ext>", see HiddenNameBeside), created in the same step as it
// is chosen, so that two processes never share one. What a process killed on the way left
// under such names is removed by the next writer, table open or start in the folder.
int MakeWorkFileName(char *dst, const char *dir, const char *ext);
// The per-user temporary folder (with a trailing "/"), created on first use.
const char *GetTempFolder();
// Sets the next values of the two name counters (tests).
void SetTempNameCounters(int plain, int withExtension);

// Folders.
int IsDirectory(const char *path);
int CreateDirectoryTree(const char *path);
int RemoveDirectoryTree(const char *dir);
int ChooseFolder(char *path, int size);
// The folder browser is the dialog toolkit's; it installs itself here.
using ChooseFolderHook = int (*)(char *path, int size);
void SetChooseFolderHook(ChooseFolderHook hook);
void SetKnownFolder(int id, const char *path);
void GetKnownFolder(int id, char *dst, int size);

// Known folders of the installation and the user (offsets in the directory list,
// 0 when unknown). InitUserFolders fills them from the XDG folders, creating the
// system's own folders below them.
enum KnownFolderId : int {
  kFolderProgram = 0,
  kFolderWindows,
  kFolderProductData,        // data folder + Corvane/Corvane
  kFolderVersionData,        // data folder + Corvane/Corvane/Velstar/950
  kFolderLocalVersionData,   // cache (local) folder + the same
  kFolderCommonVersionData,  // all users' data folder + the same
  kFolderDocuments,
  kFolderTemp,
  kFolderWorkgroup,
  kFolderCount
};
int InitUserFolders();
void SetFolder(int id, const char *path);  // interns; null or "" clears
int GetFolder(int id);                     // offset, 0 when unknown
int GetFolderPath(int id, char *dst, int size);
void SetWorkgroupFlags(bool useWorkgroup, bool exists);
// The user's "UseWorkgroup" setting as last read or set.
bool IsWorkgroupInUse();

// Support files and search paths.
int LocateSupportFile(char *name, int kind, int prompt);
// The open dialog is the dialog toolkit's; it installs its chooser here.
using ChooseFileHook = int (*)(const char *title, int kind, char *path, int size);
void SetChooseFileHook(ChooseFileHook hook);
struct SearchPaths {
  char directories[1024];  // separated by ";"
  std::int16_t option;
};
SearchPaths *CopySearchPaths();
void FreeSearchPaths(SearchPaths *paths);
using SearchPathsHook = void (*)(SearchPaths *paths);
void SetSearchPathsHook(SearchPathsHook hook);
int FindFileInSearchPaths(const SearchPaths *paths, const char *name, int kind, char *dst,
                          int size);
int FindFileInTree(const char *dir, const char *name, int kind, char *dst, int size);

}  // namespace cv

// Path texts, the directory list, file name records and virtual handles for paths.
//
// Paths are "/"-separated and absolute once normalised; a "\" read from a file or a
// statement is a separator, and a leading drive letter ("C:") of a path written on
// another system is dropped, the rest taken from the root. Two files are the same only
// when their normalised paths are; a name that is missing is looked for again ignoring
// letter case, once, when its record is made.
#include "foundation/paths.h"
#include "foundation/existing_file_record.h"
#include "foundation/file_replacement.h"
#include "foundation/folder_name_memo.h"

#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The directory list: offset 0 is an empty entry, so offset 0 means "unknown".
std::string g_directories(1, '\0');
MakeValidNameHook g_makeValidName = nullptr;
DefaultDirectoryHook g_defaultDirectory = nullptr;

bool IsSep(char c) { return c == '/' || c == '\\'; }

bool HasDriveLetter(const char *p) {
  return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

// The start of the file name part (after the last separator).
char *NamePart(char *path) {
  char *name = path;
  for (char *p = path; *p; p = NextChar(p))
    if (IsSep(*p)) name = p + 1;
  return name;
}
const char *NamePart(const char *path) { return NamePart(const_cast<char *>(path)); }

// The last "." of the file name part, or null.
char *LastDot(char *name) {
  char *dot = nullptr;
  for (char *p = name; *p; p = NextChar(p))
    if (*p == '.') dot = p;
  return dot;
}

void TrimTrailingBlanks(char *s) {
  std::size_t n = std::strlen(s);
  // Blanks are single bytes and never trail bytes of the code pages we support
  // below 0x40, so trimming from the end is safe.
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
}

bool Exists(const char *path) { return CheckFileAccess(path, 0) == 0; }

void DefaultMakeValidName(char *name) {
  for (char *p = name; *p; p = NextChar(p)) {
    if (IsLeadByte(p)) continue;
    unsigned char c = static_cast<unsigned char>(*p);
    if (!(IsLetterOrDigitChar(c) || c == '_')) *p = '_';
  }
  if (name[0] >= '0' && name[0] <= '9') {
    std::size_t n = std::strlen(name);
    if (n >= 31) n = 30;
    std::memmove(name + 1, name, n);
    name[0] = '_';
    name[n + 1] = 0;
  }
}

}  // namespace

namespace {

// While a working-folder memo is open, the working folder as first asked for: an open of
// a table by a relative name asked for it five times, to make the table's path and to
// read its folder for leftovers, copies and journals. Forgotten at every change of folder.
int g_workingFolderMemoDepth = 0;
bool g_workingFolderKept = false;
std::string g_workingFolder;

// The working folder as the system names it (up to kMaxOsPath bytes), in a buffer of the
// heap's: one of that size in a caller's frame put every call below it four pages deeper
// into the stack.
bool CurrentFolderOs(std::string *out) {
  if (g_workingFolderMemoDepth > 0 && g_workingFolderKept) {
    *out = g_workingFolder;
    return true;
  }
  std::unique_ptr<char[]> cwd(new (std::nothrow) char[kMaxOsPath]);
  if (!cwd || !::getcwd(cwd.get(), kMaxOsPath)) return false;
  *out = cwd.get();
  if (g_workingFolderMemoDepth > 0) {
    g_workingFolder = *out;
    g_workingFolderKept = true;
  }
  return true;
}

// A change of working folder: the one the memo kept is no longer it.
int ChangeWorkingFolder(const char *os) {
  g_workingFolderKept = false;
  return ::chdir(os);
}

}  // namespace

int PathToOsText(const char *path, std::string *out, int size) {
  if (!out) return 0;
  out->clear();
  if (!path || size <= 0) return 0;
  *out = SystemToUtf8(path);
  for (char &c : *out)
    if (c == '\\') c = '/';
  if (out->size() + 1 > static_cast<std::size_t>(size)) {
    out->clear();
    return 0;
  }
  return 1;
}

int PathToOs(const char *path, char *out, int size) {
  if (!path || !out || size <= 0) return 0;
  std::string utf8;
  if (!PathToOsText(path, &utf8, size)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return 1;
}

int PathFromOs(const char *osPath, char *out, int size) {
  if (!osPath || !out || size <= 0) return 0;
  std::string text = Utf8ToSystem(osPath);
  if (text.size() + 1 > static_cast<std::size_t>(size)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 1;
}

namespace {

// Each name of a folder in the system set beside its name on disk, with the kind of
// entry its listing gave (DT_REG, DT_DIR, DT_LNK; DT_UNKNOWN when it gave none).
struct FolderEntry {
  std::string name;
  std::string onDisk;
  unsigned char type;
  bool ascii;  // the name holds ASCII alone: it equals another such name but for case only
               // at the same length
};

bool AsciiText(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

FolderEntry MakeFolderEntry(const struct dirent64 *d) {
  FolderEntry entry{Utf8ToSystem(d->d_name), d->d_name, d->d_type, false};
  entry.ascii = AsciiText(entry.name);
  return entry;
}
using FolderNames = std::vector<FolderEntry>;
int g_memoDepth = 0;
std::map<std::string, FolderNames> g_folderNames;
// The folders seen to be folders while a memo is open (the start sees its support folders
// so before it reads them), by their system paths with a slash: the state taken then is
// the one the memo's first read of the folder keeps, instead of a look more. Forgotten with
// the memo's names, whenever the run changes a folder.
std::map<std::string, struct stat> g_folderStates;

// The folders read outside a memo, each kept while the folder stays as it was read: a
// run opening a table looks for its data, map and index files in the same folder, and
// the start for its workspaces in the support folders it searched already. A folder is
// known by its identity and both of its times (an entry made, removed or renamed
// changes them). A folder changed within two seconds of being read is never kept (its
// times are coarse: an entry made in the same tick would look like no change).
struct ListedFolder {
  struct stat identity {};
  FolderNames names;
};
std::map<std::string, ListedFolder> g_listedFolders;
constexpr std::size_t kListedFoldersKept = 32;
// A folder of more names is read again each time (its names would hold a lot of memory).
constexpr std::size_t kListedNamesKept = 4096;

bool SameFolderState(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool FolderSettled(const struct stat &st) {
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const auto latest = st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec;
  return latest + 2 < now.tv_sec;
}

// The entry spelled exactly so on disk, or null.
const FolderEntry *EntryNamed(const FolderNames &names, const char *onDisk) {
  for (const auto &entry : names)
    if (entry.onDisk == onDisk) return &entry;
  return nullptr;
}

// Whether an entry is a file or a folder as listed (a link, or a kind the listing did not
// give, is left to a look at the path, which follows it).
bool PlainEntry(const FolderEntry &entry) { return entry.type == DT_REG || entry.type == DT_DIR; }

// Each entry of the folder open on fd, read in the kernel's own records (a buffer on the
// stack: opendir's would be a fresh 32 KB block, and its open a look more at the folder).
template <typename Take>
bool WalkFolder(int fd, Take take) {
  alignas(8) char buffer[8192];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t at = 0; at < n;) {
      const auto *d = reinterpret_cast<const struct dirent64 *>(buffer + at);
      if (d->d_reclen == 0) return false;
      at += d->d_reclen;
      take(d);
    }
  }
}

// The names of the folder open on fd.
bool ListFolder(int fd, FolderNames *list) {
  return WalkFolder(fd, [list](const struct dirent64 *d) {
    list->push_back(MakeFolderEntry(d));
  });
}

// The names of a folder as it is now (false when it cannot be read).
// `known`, when given, is the folder's state the caller has just taken.
bool ReadListedFolder(const std::string &folder, const FolderNames **names, const struct stat *known = nullptr) {
  static FolderNames scratch;
  struct stat st;
  bool stated = false;
  auto kept = g_listedFolders.find(folder);
  if (known || kept != g_listedFolders.end()) {
    // A folder kept is looked at for whether it changed; the caller may have done so.
    if (known) st = *known;
    if ((!known && ::stat(folder.c_str(), &st) != 0) || !S_ISDIR(st.st_mode)) {
      if (kept != g_listedFolders.end()) g_listedFolders.erase(kept);
      return false;
    }
    stated = true;
    if (kept != g_listedFolders.end()) {
      if (SameFolderState(kept->second.identity, st)) {
        *names = &kept->second.names;
        return true;
      }
      g_listedFolders.erase(kept);
    }
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The state of the folder read: the one just taken, else the open folder's.
  if (!stated && (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) {
    ::close(fd);
    return false;
  }
  FolderNames list;
  const bool read = ListFolder(fd, &list);
  ::close(fd);
  if (!read) return false;
  if (list.size() <= kListedNamesKept && FolderSettled(st)) {
    if (g_listedFolders.size() >= kListedFoldersKept) g_listedFolders.clear();
    ListedFolder &entry = g_listedFolders[folder];
    entry.identity = st;
    entry.names = std::move(list);
    *names = &entry.names;
    return true;
  }
  scratch = std::move(list);
  *names = &scratch;
  return true;
}

// The names of a folder (false when it cannot be read); from the memo while one is open.
bool ReadFolderNames(const std::string &folder, const FolderNames **names, const struct stat *known = nullptr) {
  struct stat seen;
  if (g_memoDepth > 0) {
    auto it = g_folderNames.find(folder);
    if (it != g_folderNames.end()) {
      *names = &it->second;
      return true;
    }
    auto state = g_folderStates.find(folder);
    if (state != g_folderStates.end()) {
      seen = state->second;
      g_folderStates.erase(state);
      if (!known) known = &seen;
    }
  }
  const FolderNames *listed = nullptr;
  if (!ReadListedFolder(folder, &listed, known)) return false;
  *names = g_memoDepth > 0 ? &(g_folderNames[folder] = *listed) : listed;
  return true;
}

}  // namespace

void BeginFolderNameMemo() { ++g_memoDepth; }

void BeginWorkingFolderMemo() { ++g_workingFolderMemoDepth; }

void EndWorkingFolderMemo() {
  if (g_workingFolderMemoDepth > 0 && --g_workingFolderMemoDepth == 0) {
    g_workingFolderKept = false;
    g_workingFolder.clear();
  }
}

namespace {

// The system form of a folder with its slash, as the name lookups below ask for it, keyed
// by its text and the system set it was converted from: the start asks for each of some
// forty support files in the same four or five folders. The folder's form does not depend
// on what it holds, so nothing on disk makes it stale.
struct OsFolderForm {
  int charset;
  std::string os;
};
std::map<std::string, OsFolderForm, std::less<>> g_osFolderForms;
constexpr std::size_t kOsFolderFormsKept = 16;

// Null when the folder has no absolute system form. The name appended to it is converted
// alone: a slash ends a character in every system set, so the two convert as the whole.
const std::string *OsFolderOf(const char *folder) {
  const int charset = SystemCharset();
  auto it = g_osFolderForms.find(folder);
  if (it != g_osFolderForms.end() && it->second.charset == charset) return &it->second.os;
  std::string utf8;
  if (!CharsetToUtf8(charset, folder, std::strlen(folder), &utf8)) return nullptr;
  for (char &c : utf8)
    if (c == '\\') c = '/';
  if (utf8.empty() || utf8[0] != '/') return nullptr;
  if (utf8.back() != '/') utf8 += '/';
  if (utf8.size() >= 4 * kMaxPath) return nullptr;
  if (it == g_osFolderForms.end() && g_osFolderForms.size() >= kOsFolderFormsKept) g_osFolderForms.clear();
  OsFolderForm &form = g_osFolderForms[folder];
  form.charset = charset;
  form.os = std::move(utf8);
  return &form.os;
}

}  // namespace

int IsNameAbsentFromFolder(const char *folder, const char *name, bool *presentAsWritten) {
  if (presentAsWritten) *presentAsWritten = false;
  if (!folder || !*folder || !name || !*name) return 0;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
    return 0;
  const std::string *folderOs = OsFolderOf(folder);
  if (!folderOs) return 0;
  const std::string &osFolder = *folderOs;
  std::string osNameText;
  if (!CharsetToUtf8(SystemCharset(), name, std::strlen(name), &osNameText) || osFolder.size() + osNameText.size() >= 4 * kMaxPath)
    return 0;
  const char *osName = osNameText.c_str();
  // The folder's names as the memo read them: the run's own changes to a folder made
  // since forgot them (ForgetFolderNameMemo), so they are read again. Outside a memo only
  // the names the run keeps of the folder serve, once the folder is seen unchanged: a
  // folder not kept is not read for this (the full lookup is as quick).
  const FolderNames *names = nullptr;
  if (g_memoDepth > 0) {
    if (!ReadFolderNames(osFolder, &names)) return 0;
  } else {
    auto kept = g_listedFolders.find(osFolder);
    if (kept == g_listedFolders.end()) return 0;
    struct stat st;
    if (::stat(osFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !SameFolderState(kept->second.identity, st)) {
      g_listedFolders.erase(kept);
      return 0;
    }
    names = &kept->second.names;
  }
  if (const FolderEntry *entry = EntryNamed(*names, osName)) {
    if (presentAsWritten) *presentAsWritten = PlainEntry(*entry);
    return 0;
  }
  // The case-blind scan: two ASCII names of different lengths never match, and the start
  // asks each of its support folders for some forty names.
  const std::size_t nameLength = std::strlen(name);
  const bool nameAscii = AsciiText(std::string_view(name, nameLength));
  for (const auto &entry : *names) {
    if (nameAscii && entry.ascii) {
      if (entry.name.size() == nameLength && strcasecmp(entry.name.c_str(), name) == 0) return 0;
      continue;
    }
    if (StringsEqualNoCase(entry.name.c_str(), name)) return 0;
  }
  return 1;
}

void ForgetFolderNameMemo() {
  g_folderNames.clear();
  g_folderStates.clear();
}

namespace {

// The kind of entry (DT_REG, DT_DIR) a path is in the memo's names of its folder: 0 none of
// that spelling, -1 not told (no memo, a folder it did not read, a link, a kind unknown).
int FolderNameMemoKind(const char *path) {
  if (g_memoDepth == 0 || g_folderNames.empty() || !path || !*path) return -1;
  std::string osText;
  if (!PathToOsText(path, &osText, kMaxOsPath) || osText[0] != '/') return -1;
  const char *os = osText.c_str();
  const char *osName = std::strrchr(os, '/') + 1;
  if (!*osName || !std::strcmp(osName, ".") || !std::strcmp(osName, "..")) return -1;
  auto it = g_folderNames.find(std::string(os, static_cast<std::size_t>(osName - os)));
  if (it == g_folderNames.end()) return -1;
  const FolderEntry *entry = EntryNamed(it->second, osName);
  if (!entry) return 0;
  return PlainEntry(*entry) ? entry->type : -1;
}

}  // namespace

int FolderNameMemoPresence(const char *path) {
  const int kind = FolderNameMemoKind(path);
  return kind > 0 ? 1 : kind;
}

void EndFolderNameMemo() {
  if (g_memoDepth > 0 && --g_memoDepth == 0) {
    g_folderNames.clear();
    g_folderStates.clear();
  }
}

int ListFolderEntries(const char *osFolder, std::vector<std::string> *names) {
  if (!osFolder || !*osFolder || !names) return 0;
  // Kept under the name the case-blind lookups give it: whole, with its slash.
  std::string folder = osFolder;
  if (folder[0] != '/') {
    std::string cwd;
    if (!CurrentFolderOs(&cwd)) return 0;
    folder = cwd + (cwd[1] ? "/" : "") + (folder == "." ? "" : folder);
  }
  if (folder.back() != '/') folder += '/';
  const FolderNames *listed = nullptr;
  if (!ReadFolderNames(folder, &listed)) return 0;
  names->clear();
  for (const auto &entry : *listed) names->push_back(entry.onDisk);
  return 1;
}

namespace {

// A folder of more names is not kept by a filtered listing: what it is asked for is a
// few names of the many, and holding the rest would cost more than a second read.
constexpr std::size_t kFilteredNamesKept = 512;

// The entries of the folder open on fd that `keep` takes into `names`; every entry as
// ListFolder lists it into `all` while they are few (`whole` false once they are not).
bool ListFolderThat(int fd, bool (*keep)(const char *), std::vector<std::string> *names, FolderNames *all,
                    bool *whole) {
  *whole = true;
  return WalkFolder(fd, [&](const struct dirent64 *d) {
    const bool dots = !std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..");
    if (!dots && keep(d->d_name)) names->push_back(d->d_name);
    if (!*whole) return;
    if (all->size() >= kFilteredNamesKept) {
      // Too many to keep: only the names asked for are held from here on.
      *whole = false;
      FolderNames().swap(*all);
      return;
    }
    all->push_back(MakeFolderEntry(d));
  });
}

}  // namespace

int ListFolderEntriesThat(const char *osFolder, bool (*keep)(const char *name), std::vector<std::string> *names) {
  if (!osFolder || !*osFolder || !keep || !names) return 0;
  names->clear();
  std::string folder = osFolder;
  // A relative name is taken from the current folder and known by its whole name, as
  // ListFolderEntries knows it: a table opened by a relative name sweeps the folder the
  // start swept already under its whole name, and finds that listing kept. When the
  // current folder has no name now (removed), the relative name is read as it is.
  if (folder[0] != '/') {
    std::string cwd;
    if (CurrentFolderOs(&cwd) && cwd[0] == '/') {
      const bool here = folder == "." || folder == "./";
      folder = cwd + (cwd[1] ? "/" : "") + (here ? "" : folder);
    }
  }
  if (folder.back() != '/') folder += '/';
  const bool absolute = folder[0] == '/';
  // A folder kept and unchanged since is not read again.
  auto kept = absolute ? g_listedFolders.find(folder) : g_listedFolders.end();
  if (kept != g_listedFolders.end()) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && SameFolderState(kept->second.identity, st)) {
      for (const auto &entry : kept->second.names)
        if (entry.onDisk != "." && entry.onDisk != ".." && keep(entry.onDisk.c_str())) names->push_back(entry.onDisk);
      return 1;
    }
    g_listedFolders.erase(kept);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  FolderNames all;
  bool whole = true;
  const bool read = ListFolderThat(fd, keep, names, &all, &whole);
  ::close(fd);
  if (!read) return 0;
  if (absolute && whole && FolderSettled(st)) {
    if (g_listedFolders.size() >= kListedFoldersKept) g_listedFolders.clear();
    ListedFolder &entry = g_listedFolders[folder];
    entry.identity = st;
    entry.names = std::move(all);
  }
  return 1;
}

namespace {

// FindPathIgnoringCase; `missing` when the caller has just found no file at the path.
int FindPathIgnoringCaseAfter(const char *path, char *out, int size, bool missing) {
  if (!path || !out || size <= 0) return 0;
  std::string whole;
  if (!PathToOsText(path, &whole, kMaxOsPath) || whole.empty()) return 0;
  struct stat st;
  if (!missing && ::stat(whole.c_str(), &st) == 0) return PathFromOs(whole.c_str(), out, size);
  // A relative name is looked for from the current folder (the answer is then the
  // whole path found).
  if (whole[0] != '/') {
    std::string cwd;
    if (!CurrentFolderOs(&cwd)) return 0;
    whole = cwd + "/" + whole;
  }
  // The components, and whether a slash follows each.
  std::vector<std::pair<std::string, bool>> parts;
  for (const char *p = whole.c_str() + 1; *p;) {
    const char *slash = std::strchr(p, '/');
    std::string part = slash ? std::string(p, static_cast<std::size_t>(slash - p)) : p;
    p = slash ? slash + 1 : p + part.size();
    if (part.empty() || part == ".") continue;
    parts.emplace_back(std::move(part), slash != nullptr);
  }
  // Walk the components: each one exact when present, else the first that differs
  // only in letter case (compared in the system set, as names are compared inside).
  // Mostly only the last one is missing: when the folder above it is there as written,
  // the walk starts at the last component (each component of that folder would be
  // found exact).
  std::string found = "/";
  std::size_t first = 0;
  // The state of the folder the walk starts in, when just taken.
  struct stat start {};
  bool startKnown = false;
  if (parts.size() > 1) {
    std::string folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder += "/" + parts[i].first;
    // A folder the open memo read is there as written: its names answer without a look.
    if (g_memoDepth > 0 && g_folderNames.count(folder + "/")) {
      found = folder + "/";
      first = parts.size() - 1;
    } else if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      found = folder + "/";
      first = parts.size() - 1;
      start = st;
      startKnown = true;
    }
  }
  for (std::size_t i = first; i < parts.size(); ++i) {
    const std::string &part = parts[i].first;
    const bool slash = parts[i].second;
    std::string exact = found + part;
    // The whole path as written was just looked for: when only its last name is left, it
    // is not looked for again (a link to nothing there is among the folder's names).
    const bool lookedFor = i == first && i + 1 == parts.size();
    if (!lookedFor && ::lstat(exact.c_str(), &st) == 0) {
      found = exact + (slash ? "/" : "");
      continue;
    }
    const FolderNames *names = nullptr;
    if (!ReadFolderNames(found, &names, i == first && startKnown ? &start : nullptr)) return 0;
    std::string wanted = Utf8ToSystem(part.c_str());
    std::string match;
    for (const auto &name : *names) {
      if (StringsEqualNoCase(name.name.c_str(), wanted.c_str())) {
        match = name.onDisk;
        break;
      }
    }
    if (match.empty()) return 0;
    found += match + (slash ? "/" : "");
  }
  return PathFromOs(found.c_str(), out, size);
}

}  // namespace

int FindPathIgnoringCase(const char *path, char *out, int size) {
  return FindPathIgnoringCaseAfter(path, out, size, false);
}

int FindMissingPathIgnoringCase(const char *path, char *out, int size) {
  return FindPathIgnoringCaseAfter(path, out, size, true);
}

namespace {

// Whether a path is already in the form NormalizePath gives: from the root, its names
// joined by single slashes, none of them "." or "..", no slash at its end (the root
// apart), and not too long. Most paths a run meets are (those it made itself), and are
// kept as they are. A byte of a double-byte character, or a backslash, leaves the path
// to the whole walk.
bool IsNormalPath(const char *path) {
  if (path[0] != '/') return false;
  if (path[1] == 0) return true;
  const bool doubleByte = IsDoubleByteMode();
  const char *p = path;
  while (*p) {
    // p is at a slash: the name after it is neither empty, "." nor "..".
    const char *name = p + 1;
    if (*name == 0 || *name == '/') return false;
    if (name[0] == '.' && (name[1] == 0 || name[1] == '/' || (name[1] == '.' && (name[2] == 0 || name[2] == '/'))))
      return false;
    for (p = name; *p && *p != '/'; ++p)
      if (*p == '\\' || (doubleByte && static_cast<unsigned char>(*p) >= 0x80)) return false;
  }
  return static_cast<std::size_t>(p - path) <= static_cast<std::size_t>(kMaxPathLength);
}

}  // namespace

int NormalizePath(char *path) {
  if (!path) return 0;
  if (IsNormalPath(path)) return 1;
  char work[kMaxPath];
  const char *src = path;
  std::string out;
  if (IsSep(src[0]) && IsSep(src[1])) {
    // A network path of another system: taken from the root here.
    while (IsSep(*src)) ++src;
    out = "/";
  } else {
    if (HasDriveLetter(src)) src += 2;
    if (IsSep(*src)) {
      out = "/";
    } else {
      // Relative to the working folder, and only to it: a folder that cannot be told
      // fails the path rather than putting it at the root.
      if (!GetCurrentDirectorySlash(work)) {
        path[0] = 0;
        return 0;
      }
      out = work;
    }
  }
  std::size_t rootLength = 1;
  const char *p = src;
  while (*p) {
    while (IsSep(*p)) ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && !IsSep(*p)) p = NextChar(p);
    std::string part(start, static_cast<std::size_t>(p - start));
    if (part == ".") continue;
    if (part == "..") {
      if (out.size() > rootLength) {
        out.pop_back();  // the trailing "/"
        std::size_t slash = out.rfind('/');
        out.resize(slash == std::string::npos ? rootLength : slash + 1);
        if (out.size() < rootLength) out.assign(1, '/');
      }
      continue;
    }
    if (out.back() != '/') out += '/';
    out += part;
    out += '/';
  }
  if (out.size() > rootLength && out.back() == '/') out.pop_back();
  // Whole or not at all: a cut path would name another file.
  if (out.size() > static_cast<std::size_t>(kMaxPathLength)) {
    path[0] = 0;
    errno = ENAMETOOLONG;
    return 0;
  }
  std::memcpy(path, out.c_str(), out.size() + 1);
  return 1;
}

void SplitFileName(char *path, char *name) {
  if (!path) return;
  TrimTrailingBlanks(path);
  char *part = NamePart(path);
  if (name) {
    char *dot = LastDot(part);
    std::size_t base = dot ? static_cast<std::size_t>(dot - part) : std::strlen(part);
    if (base > 255) base = 255;
    char head[kMaxFileName + 1];
    strcpyn(head, part, base + 1);
    std::string whole = head;
    if (dot) whole += dot;
    strcpyn(name, whole.c_str(), kMaxFileName);
  }
  *part = 0;
}

void TrimFileName(char *path) {
  if (!path) return;
  char *part = NamePart(path);
  char *p = part;
  while (*p == ' ') ++p;
  if (p != part) std::memmove(part, p, std::strlen(p) + 1);
  char cut[kMaxFileName];
  strcpyn(cut, part, 255);
  std::strcpy(part, cut);
}

void MakePathWithoutExtension(const char *path, char *out) {
  if (!out) return;
  strcpyt(out, path ? path : "", kMaxPath);
  char *dot = LastDot(NamePart(out));
  if (dot) *dot = 0;
}

void ReplaceExtension(char *path, const char *ext) {
  if (!path || !ext) return;
  if (*ext) TrimFileName(path);
  char *part = NamePart(path);
  char *dot = LastDot(part);
  char *insert = part + std::strlen(part);
  if (dot && (!dot[1] || IsKnownExtension(dot + 1))) insert = dot;
  *insert = 0;
  TrimTrailingBlanks(part);
  std::size_t nameLength = std::strlen(part);
  std::size_t extLength = std::strlen(ext);
  // Kept inside both bounds: 255 bytes of name, 259 bytes of path.
  std::size_t fit = extLength;
  if (nameLength + fit > 255) fit = nameLength >= 255 ? 0 : 255 - nameLength;
  std::size_t pathLength = std::strlen(path);
  if (pathLength + fit > kMaxPath - 1) fit = pathLength >= kMaxPath - 1 ? 0 : kMaxPath - 1 - pathLength;
  std::strncat(path, ext, fit);
}

void SetKindExtensionSized(char *dst, int size, const char *src, int kind) {
  if (!dst || size <= 0) return;
  char work[kMaxPath];
  strcpyt(work, src ? src : "", kMaxPath);
  TrimFileName(work);
  const char *ext = FileKindExtension(kind);
  if (ext) ReplaceExtension(work, ext);
  strcpyt(dst, work, static_cast<std::size_t>(size < kMaxPath ? size : kMaxPath));
}

void SetKindExtension(char *dst, const char *src, int kind) {
  SetKindExtensionSized(dst, kMaxPath, src, kind);
}

void AddDefaultExtension(char *path, int kind) {
  const char *ext = FileKindExtension(kind);
  if (path && ext) ReplaceExtension(path, ext);
}

void ToggleTableExtension(char *dst, const char *src) {
  SetKindExtension(dst, src, kKindTable);
  if (std::strcmp(dst, src ? src : "") == 0) SetKindExtension(dst, src, kKindPoint);
}

void SetMakeValidNameHook(MakeValidNameHook hook) { g_makeValidName = hook; }

void TableNameFromPath(const char *path, char *name) {
  if (!name) return;
  name[0] = 0;
  if (!path) return;
  char part[kMaxPath];
  strcpyt(part, NamePart(path), kMaxPath);
  char *dot = LastDot(part);
  if (dot) *dot = 0;
  char cut[32];
  strcpyn(cut, part, 31);
  // A second known extension ("roads.tab.bak" cut to "roads.tab") goes too.
  char *inner = LastDot(cut);
  if (inner && IsKnownExtension(inner + 1)) *inner = 0;
  std::strcpy(name, cut);
  (g_makeValidName ? g_makeValidName : DefaultMakeValidName)(name);
}

void ResolvePathRelativeToFile(char *path, int handle) {
  if (!path) return;
  char dir[kMaxPath];
  if (VFileGetDirectory(handle, dir) < 0) return;
  std::string joined;
  if (IsSep(path[0]) || HasDriveLetter(path)) {
    joined = path;  // absolute already (a drive of another system is dropped below)
  } else {
    joined = std::string(dir) + path;
  }
  FileRecord record;
  if (MakeFileRecord(joined.c_str(), &record, 0)) {
    FileRecordPath(&record, path);
  } else if (joined.size() <= static_cast<std::size_t>(kMaxPathLength)) {
    std::memcpy(path, joined.c_str(), joined.size() + 1);
    NormalizePath(path);
  } else {
    path[0] = 0;  // too long to be named: never another, cut file
  }
}

int GetCurrentDirectorySlash(char *dst) {
  if (!dst) return 0;
  dst[0] = 0;
  std::string os;
  if (!CurrentFolderOs(&os)) return 0;
  std::string text = Utf8ToSystem(os.c_str());
  if (text.empty() || text.back() != '/') text += '/';
  if (text.size() > static_cast<std::size_t>(kMaxPathLength)) {
    errno = ENAMETOOLONG;
    return 0;
  }
  std::memcpy(dst, text.c_str(), text.size() + 1);
  return 1;
}

void SetDefaultDirectoryHook(DefaultDirectoryHook hook) { g_defaultDirectory = hook; }

int GetDefaultDirectory(int kind, char *dst, int size) {
  if (!dst || size <= 0) return 0;
  dst[0] = 0;
  if (g_defaultDirectory && g_defaultDirectory(kind, dst, size) && dst[0]) return 1;
  if (GetFolderPath(kFolderDocuments, dst, size)) return 1;
  char cwd[kMaxPath];
  if (!GetCurrentDirectorySlash(cwd) || std::strlen(cwd) >= static_cast<std::size_t>(size))
    return 0;
  std::strcpy(dst, cwd);
  return 1;
}

void QualifyWithDefaultDirectory(char *path, int kind) {
  if (!path || !*path) return;
  for (const char *p = path; *p; p = NextChar(p))
    if (IsSep(*p)) return;
  char dir[kMaxPath];
  if (!GetDefaultDirectory(kind, dir, sizeof dir) || !IsDirectory(dir)) {
    if (!GetFolderPath(kFolderDocuments, dir, sizeof dir)) return;
  }
  std::string joined = dir;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += path;
  // A name that would not fit with its folder stays as it was (and fails where it is
  // used) rather than being cut.
  if (joined.size() > static_cast<std::size_t>(kMaxPathLength)) return;
  std::memcpy(path, joined.c_str(), joined.size() + 1);
}

int InternDirectory(const char *dir) {
  if (!dir) return -1;
  std::string text = dir;
  for (std::size_t i = 0; i < text.size(); i += IsLeadByte(&text[i]) && text[i + 1] ? 2 : 1)
    if (text[i] == '\\') text[i] = '/';
  if (text.empty() || text.back() != '/') text += '/';
  if (text.size() > kMaxPath - 1) return -1;
  std::size_t offset = 1;
  while (offset < g_directories.size()) {
    const char *entry = g_directories.c_str() + offset;
    std::size_t n = std::strlen(entry);
    if (text == entry) return static_cast<int>(offset);
    offset += n + 1;
  }
  offset = g_directories.size();
  g_directories += text;
  g_directories += '\0';
  return static_cast<int>(offset);
}

void GetInternedDirectory(int offset, char *dst) {
  if (!dst) return;
  dst[0] = 0;
  if (offset <= 0 || static_cast<std::size_t>(offset) >= g_directories.size()) return;
  strcpyt(dst, g_directories.c_str() + offset, kMaxPath);
}

void FreeDirectoryList() { std::string(1, '\0').swap(g_directories); }

namespace {

// Why a path cannot be held: too long (1299 with the bound), else the system's error.
void PostPathRefused(const char *path, int err, int bound) {
  if (err == ENAMETOOLONG) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", bound);
    PostError(4, kMsgFileNameTooLong, number, nullptr);
    return;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", err);
  PostError(4, kMsgFileOsError, number, path);
}

}  // namespace

namespace {

// How MakeFileRecordFound found the file: not at all, at the path as given, or under a
// name differing in letter case.
enum class RecordFile { kMissing, kExact, kOtherCase };

// `present` when the caller has just seen the path there as written (not a link): it is
// not looked for again.
int MakeFileRecordFound(const char *path, FileRecord *record, int kind, RecordFile *how, bool present = false) {
  if (!path || !record) return 0;
  std::memset(record, 0, sizeof *record);
  char full[kMaxPath];
  if (std::strlen(path) > static_cast<std::size_t>(kMaxPathLength)) {
    PostPathRefused(path, ENAMETOOLONG, kMaxPathLength + 1);
    return 0;
  }
  std::strcpy(full, path);
  if (!NormalizePath(full)) {
    PostPathRefused(path, errno, kMaxPathLength + 1);
    return 0;
  }
  // The name part is at most what the system takes, never cut to fit.
  if (std::strlen(NamePart(full)) >= static_cast<std::size_t>(kMaxFileName)) {
    PostPathRefused(path, ENAMETOOLONG, kMaxFileName);
    return 0;
  }
  if (FileKindForcesExtension(kind)) {
    char *name = NamePart(full);
    if (*name) ReplaceExtension(full, FileKindExtension(kind));
  }
  // A name written on a system that ignores case finds its file here too.
  char found[kMaxPath];
  *how = RecordFile::kExact;
  if (!present && !Exists(full)) {
    *how = RecordFile::kMissing;
    if (FindPathIgnoringCaseAfter(full, found, sizeof found, true)) {
      std::strcpy(full, found);
      *how = RecordFile::kOtherCase;
    }
  }
  char name[kMaxFileName];
  SplitFileName(full, name);
  int dir = InternDirectory(full[0] ? full : "/");
  if (dir < 0) return 0;
  record->directory = dir;
  strcpyn(record->name, name, sizeof record->name);
  record->kind = kind;
  return 1;
}

}  // namespace

int MakeFileRecord(const char *path, FileRecord *record, int kind) {
  RecordFile how;
  return MakeFileRecordFound(path, record, kind, &how);
}

void FileRecordPath(const FileRecord *record, char *dst) {
  if (!dst) return;
  dst[0] = 0;
  if (!record) return;
  // The folder is read in place (a copy into a path buffer of its own zeroed all of it,
  // for each of the names the start-up looks for).
  const int offset = record->directory;
  std::string whole;
  if (offset > 0 && static_cast<std::size_t>(offset) < g_directories.size())
    whole = g_directories.c_str() + offset;
  if (whole.size() > static_cast<std::size_t>(kMaxPath) - 1) whole.resize(static_cast<std::size_t>(kMaxPath) - 1);
  whole += record->name;
  strcpyt(dst, whole.c_str(), kMaxPath);
}

int NewVFileHandleCore(const char *path, int kind, int checkOpen) {
  FileRecord record;
  if (!MakeFileRecord(path, &record, kind)) return 0;
  return NewVFileHandleOfRecord(record, checkOpen);
}

int NewVFileHandleOfRecord(const FileRecord &record, int checkOpen) {
  const int kind = record.kind;
  std::vector<VFileEntry> &table = VFileTable();
  if (checkOpen) {
    for (const VFileEntry &e : table) {
      if (!(e.flags & kVFileInUse) || !e.name) continue;
      if (e.name->directory == record.directory && e.name->kind == kind &&
          std::strcmp(e.name->name, record.name) == 0) {
        PostError(4, kMsgFileAlreadyOpen, record.name, nullptr);
        return 0;
      }
    }
  }
  std::size_t index = 0;
  while (index < table.size() && (table[index].flags & kVFileInUse)) ++index;
  if (index == table.size()) {
    std::size_t grown = table.size() + kVFileTableStep;
    VFileEntry blank;
    std::memset(&blank, 0, sizeof blank);
    blank.descriptor = -1;
    table.resize(grown, blank);
  }
  FileRecord *copy = nullptr;
  if (!falloc2(sizeof(FileRecord), &copy, nullptr)) return 0;
  *copy = record;
  VFileEntry &e = table[index];
  std::memset(&e, 0, sizeof e);
  e.name = copy;
  e.flags = kVFileInUse;
  e.descriptor = -1;
  e.charset = static_cast<std::int8_t>(SystemCharset());
  return static_cast<int>(index) + kVFileFirstHandle;
}

int NewVFileHandle(const char *path, int kind) { return NewVFileHandleCore(path, kind, 1); }
int NewVFileHandleUnchecked(const char *path, int kind) {
  return NewVFileHandleCore(path, kind, 0);
}

int ReadFileStart(const char *path, void *buffer, int size) {
  if (!path || !*path || !buffer || size < 0) return -1;
  const int file = NewVFileHandleUnchecked(path, kKindNone);
  if (!file) {
    ClearErrors();
    return -1;
  }
  int n = -1;
  if (VFileOpenBinary(file, kVFileRead, nullptr) >= 0) {
    n = VFileRead(file, buffer, size);
    VFileClose(file);
  }
  VFileFree(file);
  if (n < 0) ClearErrors();
  return n < 0 ? -1 : n;
}

int FindVFileByPath(const char *path, int kind) {
  FileRecord record;
  if (!MakeFileRecord(path, &record, kind)) return 0;
  return FindVFileByRecord(record);
}

int FindVFileByRecord(const FileRecord &record) {
  std::vector<VFileEntry> &table = VFileTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const VFileEntry &e = table[i];
    if ((e.flags & kVFileInUse) && e.name && e.name->directory == record.directory &&
        std::strcmp(e.name->name, record.name) == 0)
      return static_cast<int>(i) + kVFileFirstHandle;
  }
  return 0;
}

int NewTempVFile(const char *dir) {
  char name[kMaxPath];
  if (!MakeTempFileName(name, dir)) return 0;
  return NewVFileHandle(name, kKindTmp);
}

int NewVFileFor(int handle, const char *path, int kind) {
  if (!handle && (!path || !*path)) return NewTempVFile(nullptr);
  if (!handle) return NewVFileHandle(path, kind);
  char full[kMaxPath];
  if (VFileGetPath(handle, full) < 0) return 0;
  if (!FileKindForcesExtension(kind)) AddDefaultExtension(full, kind);
  return NewVFileHandle(full, kind);
}

int VFileGetPath(int handle, char *dst) {
  if (!dst) return -1;
  dst[0] = 0;
  if (VFileIndex(handle) < 0) return -1;
  VFileEntry *e = VFileEntryQuiet(handle);
  FileRecordPath(e->name, dst);
  return static_cast<int>(std::strlen(e->name->name)) + 1;
}

int VFileGetDirectory(int handle, char *dst) {
  if (!dst) return -1;
  dst[0] = 0;
  if (VFileIndex(handle) < 0) return -1;
  GetInternedDirectory(VFileEntryQuiet(handle)->name->directory, dst);
  return static_cast<int>(std::strlen(dst));
}

int VFileGetName(int handle, char *dst) {
  if (!dst) return -1;
  dst[0] = 0;
  if (VFileIndex(handle) < 0) return -1;
  strcpyn(dst, VFileEntryQuiet(handle)->name->name, kMaxFileName);
  return static_cast<int>(std::strlen(dst));
}

int VFileGetKind(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e && e->name ? e->name->kind : -1;
}

int VFileGetRelativePath(int handle, char *dst, int baseHandle) {
  if (!dst) return -1;
  if (VFileGetPath(handle, dst) < 0) return -1;
  char base[kMaxPath];
  if (baseHandle) {
    if (VFileGetDirectory(baseHandle, base) < 0) return -1;
  } else {
    GetCurrentDirectorySlash(base);
  }
  std::size_t n = std::strlen(base);
  if (n && std::strncmp(dst, base, n) == 0) std::memmove(dst, dst + n, std::strlen(dst + n) + 1);
  return static_cast<int>(std::strlen(dst));
}

int EnterFileDirectory(int handle, char *save) {
  if (!save) return 0;
  std::memset(save, 0, kMaxPath);
  GetCurrentDirectorySlash(save);
  char dir[kMaxPath];
  char os[4 * kMaxPath];
  if (VFileGetDirectory(handle, dir) < 0 || !PathToOs(dir, os, sizeof os)) return 0;
  // Already there (a table opened from the working folder): relative names resolve the
  // same without going there and back.
  if (save[0] && std::strcmp(save, dir) == 0) return 0;
  return ChangeWorkingFolder(os) == 0 ? 1 : 0;
}

void RestoreCurrentDirectory(const char *save) {
  char os[4 * kMaxPath];
  if (save && save[0] && PathToOs(save, os, sizeof os)) {
    if (ChangeWorkingFolder(os) != 0) {
      // The folder went away meanwhile; the current one stays.
    }
  }
}

std::int64_t VFileModTime(int handle) {
  char path[kMaxPath];
  struct stat st;
  if (VFileGetPath(handle, path) < 0 || StatFile(path, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtime);
}

int TouchFile(int handle) {
  if (!VFileOpenStream(handle, kVFileReadWrite, nullptr)) return 0;
  VFileEntry *e = VFileEntryQuiet(handle);
  // The time is set directly: an empty file gets a new time without a byte added.
  int ok = e && e->stream && ::futimens(::fileno(e->stream), nullptr) == 0;
  VFileClose(handle);
  VFileCloseOsIfOpen(handle);
  return ok ? 1 : 0;
}

int VFileDeleteFile(int handle) {
  char path[kMaxPath];
  if (VFileGetPath(handle, path) < 0) return 0;
  VFileCloseOs(handle);
  CacheForget(handle);
  return RemoveFile(path) == 0 ? 1 : 0;
}

int VFileRenameFile(int handle, const char *newPath, int kind) {
  char oldPath[kMaxPath];
  if (!newPath || VFileGetPath(handle, oldPath) < 0) return 0;
  VFileCloseOs(handle);
  char target[kMaxPath];
  strcpyt(target, newPath, kMaxPath);
  ResolvePathRelativeToFile(target, handle);
  if (kind == 0) kind = VFileGetKind(handle);
  FileRecord probe;
  char probePath[kMaxPath];
  if (MakeFileRecord(target, &probe, kind)) FileRecordPath(&probe, probePath);
  else strcpyt(probePath, target, kMaxPath);
  // The kind's own extension keeps the letter case the caller wrote it in ("x.tab" is
  // not made "x.TAB": the file would no longer be found by the name its table gives).
  if (StringsEqualNoCase(probePath, target)) strcpyt(probePath, target, kMaxPath);
  if (FindVFileByPath(probePath, kind) || CheckFileAccess(probePath, 0) == 0) {
    PostError(4, kMsgRenameTargetExists, probePath, nullptr);
    return 0;
  }
  int fresh = NewVFileHandle(probePath, kind);
  if (!fresh) return 0;
  errno = 0;
  // The look above may be old news: another program can make the name in the meantime,
  // and its file is never written over.
  bool moved = RenameFileNoReplace(oldPath, probePath) == 0;
  if (!moved && errno == EEXIST) {
    PostError(4, kMsgRenameTargetExists, probePath, nullptr);
    VFileFree(fresh);
    return 0;
  }
  if (!moved && errno != EXDEV) {
    // Only another file system needs the copy; a folder that is not there, or one that
    // may not be written, is said as it is.
    char number[16];
    std::snprintf(number, sizeof number, "%d", errno);
    PostError(4, kMsgFileOsError, number, probePath);
    VFileFree(fresh);
    return 0;
  }
  if (!moved) {
    // Onto another file system: the copy is made whole under a name of its own beside the
    // new one and takes that name only then, so a full disk or a run killed on the way
    // never leaves a part of the file under the name asked for.
    std::string part;
    bool copied = false;
    if (MakeFileBeside(probePath, &part)) {
      const std::string target = probePath;
      PushShownName(part.substr(part.rfind('/') + 1).c_str(), target.substr(target.rfind('/') + 1).c_str());
      const int into = NewVFileHandleUnchecked(part.c_str(), 0);
      copied = into && VFileCopy(handle, into, 0);
      // On the disk before it takes the name: the old file is removed next, and a copy
      // the system still held would be all there is of it.
      if (copied && VFileSyncOs(into, 1) != 0) copied = false;
      if (into && VFileEntryOf(into)) VFileFree(into);
      char partPath[kMaxPath] = "";
      if (copied && !PathFromOs(part.c_str(), partPath, sizeof partPath)) copied = false;
      // The moved file keeps its permissions: a file only its owner could read is not
      // made readable by all on its way to the other disk.
      struct stat source {};
      char osOld[kMaxPath * 4], osPart[kMaxPath * 4];
      if (copied && PathToOs(oldPath, osOld, sizeof osOld) && ::stat(osOld, &source) == 0 &&
          (!PathToOs(partPath, osPart, sizeof osPart) || ::chmod(osPart, source.st_mode & 07777) != 0)) {
        PostWriteError(probePath, errno ? errno : EINVAL);
        copied = false;
      }
      if (copied && RenameFileNoReplace(partPath, probePath) != 0) {
        if (errno == EEXIST) PostError(4, kMsgRenameTargetExists, probePath, nullptr);
        else PostWriteError(probePath, errno);
        copied = false;
      }
      if (!copied) DiscardFileBeside(part);
      PopShownName();
    }
    if (!copied) {
      VFileFree(fresh);
      return 0;
    }
    VFileCloseOs(fresh);
    VFileCloseOs(handle);
    if (RemoveFile(oldPath) != 0) {
      RemoveFile(probePath);
      PostError(4, kMsgRenameDeleteFailed, oldPath, nullptr);
      VFileFree(fresh);
      return 0;
    }
  }
  // The caller's handle now names the new file, as the file is written on disk.
  CacheForget(handle);
  VFileEntry *oldEntry = VFileEntryQuiet(handle);
  VFileEntry *newEntry = VFileEntryQuiet(fresh);
  std::swap(oldEntry->name, newEntry->name);
  FileRecord written;
  if (MakeFileRecord(probePath, &written, kind)) *oldEntry->name = written;
  oldEntry->modTime = 0;
  VFileFree(fresh);
  return 1;
}

int MakeExistingFileRecord(const char *path, FileRecord *record, int kind) {
  RecordFile how;
  if (!path || !*path || !record || !MakeFileRecordFound(path, record, kind, &how)) return 0;
  // Found at its path or not at all, the record's lookup has answered already.
  if (how != RecordFile::kOtherCase) return how == RecordFile::kExact ? 1 : 0;
  char full[kMaxPath];
  FileRecordPath(record, full);
  return CheckFileAccess(full, 0) == 0 ? 1 : 0;
}

int MakePresentFileRecord(const char *path, FileRecord *record, int kind) {
  RecordFile how;
  return path && *path && record && !FileKindForcesExtension(kind) && MakeFileRecordFound(path, record, kind, &how, true);
}

int FileExistsAsKind(const char *path, int kind) {
  FileRecord record;
  return MakeExistingFileRecord(path, &record, kind);
}

int FileExistsAsKindAlt(const char *path, int kind) { return FileExistsAsKind(path, kind); }

int DeleteFilesTogether(const int *handles, int count) {
  if (count <= 0) return 1;
  if (!handles) return 0;
  std::vector<std::string> osPaths;
  for (int i = 0; i < count; ++i) {
    char path[kMaxPath];
    if (VFileGetPath(handles[i], path) < 0) return 0;
    char os[4 * kMaxPath];
    if (!PathToOs(path, os, static_cast<int>(sizeof os))) return 0;
    osPaths.push_back(os);
  }
  for (int i = 0; i < count; ++i) {
    VFileCloseOs(handles[i]);
    CacheForget(handles[i]);
  }
  return RemoveFilesTogether(osPaths);
}

int IsDirectory(const char *path) {
  if (!path || !*path) return 0;
  // A folder the memo read tells whether the entry is a folder (with or without its slash).
  std::string bare = path;
  while (bare.size() > 1 && IsSep(bare.back())) bare.pop_back();
  const int memo = FolderNameMemoKind(bare.c_str());
  if (memo >= 0) return memo == DT_DIR ? 1 : 0;
  struct stat st;
  if (StatFile(path, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  if (g_memoDepth > 0) {
    std::string key;
    if (PathToOsText(bare.c_str(), &key, kMaxOsPath) && key[0] == '/') {
      if (key.back() != '/') key += '/';
      g_folderStates[key] = st;
    }
  }
  return 1;
}

int CreateDirectoryTree(const char *path) {
  if (!path) return 0;
  char full[kMaxPath];
  if (std::strlen(path) > static_cast<std::size_t>(kMaxPathLength)) return 0;
  std::strcpy(full, path);
  if (!NormalizePath(full)) return 0;
  if (std::strcmp(full, "/") == 0 || IsDirectory(full)) return 1;
  char parent[kMaxPath];
  std::strcpy(parent, full);
  char *slash = FindLastChar(parent, '/');
  if (slash && slash != parent) {
    *slash = 0;
    if (!CreateDirectoryTree(parent)) return 0;
  }
  std::string os;
  if (!PathToOsText(full, &os, kMaxOsPath)) return 0;
  if (::mkdir(os.c_str(), 0777) == 0) {
    ForgetFolderNameMemo();
    return 1;
  }
  return IsDirectory(full) ? 1 : 0;
}

int RemoveDirectoryTree(const char *dir) {
  char os[4 * kMaxPath];
  if (!dir || !*dir || !PathToOs(dir, os, sizeof os)) return 0;
  std::string base = os;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (DIR *d = ::opendir(base.c_str())) {
    bool ok = true;
    while (dirent *e = ::readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      std::string child = base + "/" + e->d_name;
      struct stat st;
      if (::lstat(child.c_str(), &st) != 0) {
        ok = false;
        break;
      }
      if (S_ISDIR(st.st_mode)) {
        char text[kMaxPath];
        if (!PathFromOs(child.c_str(), text, sizeof text) || !RemoveDirectoryTree(text)) {
          ok = false;
          break;
        }
      } else {
        if (!(st.st_mode & S_IWUSR) && !S_ISLNK(st.st_mode)) ::chmod(child.c_str(), st.st_mode | S_IWUSR);
        if (::unlink(child.c_str()) != 0) {
          ok = false;
          break;
        }
      }
    }
    ::closedir(d);
    ForgetFolderNameMemo();
    if (!ok) return 0;
  }
  if (::rmdir(base.c_str()) != 0) return 0;
  ForgetFolderNameMemo();
  return 1;
}

}  // namespace cv

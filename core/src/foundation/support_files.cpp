// Known folders of the installation and the user, the known-path slots, the search for
// support files and the search-path preference.
//
// The user's folders follow the XDG base directories: application data is
// $XDG_DATA_HOME, local application data $XDG_CACHE_HOME, the application data of all
// users the first folder of $XDG_DATA_DIRS, documents $XDG_DOCUMENTS_DIR.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/existing_file_record.h"
#include "foundation/file_kinds.h"
#include "foundation/folder_name_memo.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/module_files/module_files.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kKnownPathSlots = 16;
// Held as texts of their own length: slots of a whole path each put the few a start sets
// on as many pages of their own, each a page fault.
std::string g_knownPaths[kKnownPathSlots];
int g_folders[kFolderCount];
// The temporary folder is to be set from the private one at its first use.
bool g_tempFolderWanted = false;
bool g_useWorkgroup = false;
bool g_workgroupExists = false;
ChooseFileHook g_chooseFile = nullptr;
ChooseFolderHook g_chooseFolder = nullptr;
SearchPathsHook g_searchPaths = nullptr;

const char *kProductPath = "Corvane/Corvane";
const char *kVersionPath = "Corvane/Corvane/Velstar/950";

std::string EnvFolder(const char *var, const char *fallbackBelowHome) {
  const char *v = std::getenv(var);
  if (v && *v == '/') return v;
  const char *home = std::getenv("HOME");
  if (!fallbackBelowHome || !home || !*home) return std::string();
  return std::string(home) + "/" + fallbackBelowHome;
}

// Sets a folder from an OS path, creating it (and its parents) when asked.
void SetFolderFromOs(int id, const std::string &os, bool create) {
  if (os.empty()) return;
  char text[kMaxPath];
  if (!PathFromOs(os.c_str(), text, sizeof text)) return;
  // Made when asked, it is a folder whenever the making answers so.
  if (create ? CreateDirectoryTree(text) : IsDirectory(text)) SetFolder(id, text);
}

std::string ProgramFolder() {
  std::string p = CoreModuleFile();
  if (p.empty()) p = ProgramFile();
  return p.substr(0, p.rfind('/') + 1);
}

bool TryFolder(int id, const char *name, int kind, char *out) {
  char dir[kMaxPath];
  if (!GetFolderPath(id, dir, sizeof dir)) return false;
  if (std::strlen(dir) + std::strlen(name) >= kMaxPath) return false;
  // The start looks for a few dozen support files in each of its folders, most of them
  // in none: one look at the folder's names tells, before any path is made.
  bool present = false;
  if (!FileKindForcesExtension(kind) && IsNameAbsentFromFolder(dir, name, &present)) return false;
  const std::string candidate = std::string(dir) + name;
  FileRecord record;
  if (present ? !MakePresentFileRecord(candidate.c_str(), &record, kind)
              : !MakeExistingFileRecord(candidate.c_str(), &record, kind))
    return false;
  FileRecordPath(&record, out);
  return true;
}

}  // namespace

void SetFolder(int id, const char *path) {
  if (id < 0 || id >= kFolderCount) return;
  if (id == kFolderTemp) g_tempFolderWanted = false;
  if (!path || !*path) {
    g_folders[id] = 0;
    return;
  }
  char full[kMaxPath];
  strcpyt(full, path, kMaxPath);
  NormalizePath(full);
  int offset = InternDirectory(full);
  g_folders[id] = offset < 0 ? 0 : offset;
}

int GetFolder(int id) {
  if (id < 0 || id >= kFolderCount) return 0;
  if (id == kFolderTemp && g_tempFolderWanted) {
    g_tempFolderWanted = false;
    const char *temp = GetTempFolder();
    if (temp && *temp) SetFolder(kFolderTemp, temp);
  }
  return g_folders[id];
}

int GetFolderPath(int id, char *dst, int size) {
  if (!dst || size <= 0) return 0;
  dst[0] = 0;
  int offset = GetFolder(id);
  if (!offset) return 0;
  char dir[kMaxPath];
  GetInternedDirectory(offset, dir);
  if (std::strlen(dir) + 1 > static_cast<std::size_t>(size)) return 0;
  std::strcpy(dst, dir);
  return 1;
}

bool IsWorkgroupInUse() { return g_useWorkgroup; }

void SetWorkgroupFlags(bool useWorkgroup, bool exists) {
  g_useWorkgroup = useWorkgroup;
  g_workgroupExists = exists;
}

int InitUserFolders() {
  for (int &f : g_folders) f = 0;
  SetFolderFromOs(kFolderProgram, ProgramFolder(), false);
  std::string data = EnvFolder("XDG_DATA_HOME", ".local/share");
  std::string cache = EnvFolder("XDG_CACHE_HOME", ".cache");
  if (!data.empty()) {
    SetFolderFromOs(kFolderProductData, data + "/" + kProductPath, true);
    SetFolderFromOs(kFolderVersionData, data + "/" + kVersionPath, true);
  }
  if (!cache.empty()) SetFolderFromOs(kFolderLocalVersionData, cache + "/" + kVersionPath, true);
  // The folder of all users belongs to the installation: used when it is there.
  const char *dirs = std::getenv("XDG_DATA_DIRS");
  std::string common = dirs && *dirs == '/' ? std::string(dirs) : "/usr/local/share";
  common = common.substr(0, common.find(':'));
  SetFolderFromOs(kFolderCommonVersionData, common + "/" + kVersionPath, false);
  std::string documents = EnvFolder("XDG_DOCUMENTS_DIR", "Documents");
  struct stat st;
  if (documents.empty() || ::stat(documents.c_str(), &st) != 0) documents = EnvFolder("HOME", nullptr);
  SetFolderFromOs(kFolderDocuments, documents, false);
  // The private temporary folder is made (and its owner checked) when it is first asked
  // for: most runs never put a file there.
  g_tempFolderWanted = true;
  // The user's choice lives under this version's own key.
  char versionKey[128];
  g_useWorkgroup = false;
  if (FormatVersionSettingsKey(versionKey, sizeof versionKey)) {
    PrepareRegistryRead(kHkeyCurrentUser, versionKey, nullptr, 0, "UseWorkgroup", kRegReadNumber);
    g_useWorkgroup = ReadRegistryValue(nullptr, 0) != 0;
  }
  g_workgroupExists = GetFolder(kFolderWorkgroup) != 0;
  return 1;
}

void SetKnownFolder(int id, const char *path) {
  if (id < 0 || id >= kKnownPathSlots || id == 9 || id == 10) return;
  char text[kMaxPath];
  strcpyt(text, path ? path : "", kMaxPath);
  g_knownPaths[id] = text;
}

void GetKnownFolder(int id, char *dst, int size) {
  if (!dst || size <= 0) return;
  dst[0] = 0;
  if (id == 9 || id == 10) {
    GetDefaultDirectory(id == 9 ? 66 : 71, dst, size);
    return;
  }
  if (id < 0 || id >= kKnownPathSlots) return;
  strcpyt(dst, g_knownPaths[id].c_str(), static_cast<std::size_t>(size < kMaxPath ? size : kMaxPath));
}

void SetChooseFolderHook(ChooseFolderHook hook) { g_chooseFolder = hook; }

int ChooseFolder(char *path, int size) {
  if (!path || size <= 0 || !g_chooseFolder) return 0;
  return g_chooseFolder(path, size);
}

void SetChooseFileHook(ChooseFileHook hook) { g_chooseFile = hook; }

int LocateSupportFile(char *name, int kind, int prompt) {
  if (!name || !*name) return 0;
  char bare[kMaxPath];
  strcpyt(bare, name, kMaxPath);
  char found[kMaxPath];
  if (g_useWorkgroup && g_workgroupExists && TryFolder(kFolderWorkgroup, bare, kind, found)) {
    std::strcpy(name, found);
    return 1;
  }
  for (int id : {kFolderVersionData, kFolderLocalVersionData}) {
    if (TryFolder(id, bare, kind, found)) {
      std::strcpy(name, found);
      return 1;
    }
  }
  if (GetFolder(kFolderProductData)) {
    if (TryFolder(kFolderProductData, bare, kind, found)) {
      std::strcpy(name, found);
      return 1;
    }
  } else if (FileExistsAsKind(bare, kind)) {
    FileRecord record;
    if (MakeFileRecord(bare, &record, kind)) {
      FileRecordPath(&record, name);
      return 1;
    }
  }
  for (int id : {kFolderCommonVersionData, kFolderProgram}) {
    if (TryFolder(id, bare, kind, found)) {
      std::strcpy(name, found);
      return 1;
    }
  }
  if (!prompt || !g_chooseFile) return 0;
  const char *format = LoadResString(kMsgLocateSupportFile);
  char title[kMaxPath + 128];
  std::snprintf(title, sizeof title, format ? format : "%s", bare);
  char chosen[kMaxPath];
  strcpyt(chosen, bare, kMaxPath);
  if (g_chooseFile(title, kind, chosen, kMaxPath) != 2) return 0;
  strcpyt(name, chosen, kMaxPath);
  return 1;
}

void SetSearchPathsHook(SearchPathsHook hook) { g_searchPaths = hook; }

SearchPaths *CopySearchPaths() {
  SearchPaths *paths = nullptr;
  if (!falloc2(sizeof(SearchPaths), &paths, nullptr)) return nullptr;
  if (g_searchPaths) g_searchPaths(paths);
  paths->directories[sizeof paths->directories - 1] = 0;
  return paths;
}

void FreeSearchPaths(SearchPaths *paths) {
  if (paths) ffree2(&paths);
}

int FindFileInSearchPaths(const SearchPaths *paths, const char *name, int kind, char *dst,
                          int size) {
  if (!name || !dst || size <= 0) return 0;
  dst[0] = 0;
  char withExt[kMaxPath];
  SetKindExtension(withExt, name, kind);
  if (FileExistsAsKind(withExt, kind)) {
    FileRecord record;
    char full[kMaxPath];
    if (MakeFileRecord(withExt, &record, kind)) {
      FileRecordPath(&record, full);
      if (std::strlen(full) < static_cast<std::size_t>(size)) {
        std::strcpy(dst, full);
        return 1;
      }
    }
  }
  if (!paths || !paths->option) return 0;
  char bare[kMaxPath];
  strcpyt(bare, withExt, kMaxPath);
  SplitFileName(bare, withExt);  // withExt now holds the bare name
  // The list is split here rather than by the shared tokenizer, whose state the calls of
  // a folder's walk may use too.
  const std::string list(paths->directories, strnlen(paths->directories, sizeof paths->directories));
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string dir = list.substr(start, end - start);
    start = end + 1;
    if (!dir.empty() && FindFileInTree(dir.c_str(), withExt, kind, dst, size)) return 1;
  }
  return 0;
}

int FindFileInTree(const char *dir, const char *name, int kind, char *dst, int size) {
  if (!dir || !*dir || !name || !dst || size <= 0) return 0;
  std::string base = dir;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  char candidate[kMaxPath];
  std::string joined = base + name;
  if (joined.size() < kMaxPath) {
    SetKindExtension(candidate, joined.c_str(), kind);
    // The kind's extension is written in capitals: a "states.tab" on disk is the same
    // file to the user, so the name is looked for again ignoring case.
    char found[kMaxPath];
    if (CheckFileAccess(candidate, 0) != 0 && FindMissingPathIgnoringCase(candidate, found, sizeof found))
      strcpyn(candidate, found, sizeof candidate);
    if (CheckFileAccess(candidate, 0) == 0 && std::strlen(candidate) < static_cast<std::size_t>(size)) {
      std::strcpy(dst, candidate);
      return 1;
    }
  }
  char os[4 * kMaxPath];
  if (!PathToOs(base.c_str(), os, sizeof os)) return 0;
  DIR *d = ::opendir(os);
  if (!d) return 0;
  int found = 0;
  while (dirent *e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    std::string child = std::string(os) + e->d_name;
    struct stat st;
    if (::lstat(child.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    char text[kMaxPath];
    if (!PathFromOs(child.c_str(), text, sizeof text)) continue;
    if (FindFileInTree(text, name, kind, dst, size)) {
      found = 1;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace cv

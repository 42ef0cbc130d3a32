// The user's folders and the per-user set-up. The folders themselves come from the
// foundation (XDG data, cache and documents folders); here the start compares the
// installation's set-up stamp with the user's and, for a new or older user, copies the
// template groups of the installation into the user's folders without ever replacing
// a file the user already has. The set-up library of other platforms only brought the
// user's stamp up to date; that is done here directly, so no library is loaded.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "foundation/charset.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "app/tool_registration.h"
#include "app/user_setup.h"
#include "platform/module_files/module_files.h"
#include "platform/registry/registry.h"
#include "platform/xml/first_attribute.h"
#include "foundation/vfile.h"
#include "foundation/folder_name_memo.h"

namespace cv {

namespace {

std::int16_t g_setupRan = 0;
char g_workgroup[260] = {};
bool g_workgroupExists = false;

constexpr const char *kUnknownWorkgroup = "_Unknown";

std::string Text(unsigned id) { return ResStringExists(id) ? LoadResString(id) : std::string(); }

std::string Folder(int id) {
  char buf[1024] = {};
  if (!GetFolderPath(id, buf, sizeof buf) || !buf[0]) return std::string();
  std::string s = buf;
  if (s.back() != '/') s += '/';
  return s;
}

std::string Os(const char *path) {
  char os[1100];
  return PathToOs(path, os, sizeof os) ? std::string(os) : std::string();
}

void Put(char *dst, const std::string &text) { std::snprintf(dst, kMaxPath, "%s", text.c_str()); }

// The user's or the machine's set-up stamp; 0 when the key or the value is missing.
std::uint32_t ReadStamp(RegRoot root, const char *key, bool *present) {
  RegValueData data;
  *present = false;
  if (RegStoreQueryValue(root, key, Text(kTextSetupStampValue).c_str(), &data) != kRegOk) return 0;
  *present = true;
  if (data.type == kRegDword && data.data.size() >= 4)
    return static_cast<std::uint32_t>(data.data[0]) | (static_cast<std::uint32_t>(data.data[1]) << 8) |
           (static_cast<std::uint32_t>(data.data[2]) << 16) | (static_cast<std::uint32_t>(data.data[3]) << 24);
  if ((data.type == kRegSz || data.type == kRegExpandSz) && !data.data.empty()) {
    std::string text(data.data.begin(), data.data.end());
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  }
  return 0;
}

// The groups in the order of the table: their text and where they go by default.
struct GroupDefault {
  unsigned text;
  int folder;   // -1: the program folder
  bool copy;
};
constexpr GroupDefault kGroups[kSetupGroupCount] = {
    {7701, kFolderCommonVersionData, false}, {7702, kFolderVersionData, true},
    {7703, kFolderVersionData, true},        {7704, kFolderVersionData, true},
    {7705, kFolderVersionData, true},        {7706, kFolderVersionData, true},
    {7707, -1, false},                       {7708, -1, false},
    {7709, -1, false},                       {7711, kFolderVersionData, true},
    {7712, kFolderVersionData, true},        {7727, kFolderVersionData, true},
};
int GroupIndex(unsigned text) {
  for (int i = 0; i < kSetupGroupCount; ++i)
    if (kGroups[i].text == text) return i;
  return -1;
}

}  // namespace

bool IsDotEntry(const char *name) {
  return name && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

void ApplyFolderSetting(int code, char *path, std::int16_t *copyFlag, std::int16_t *known) {
  *copyFlag = 1;
  *known = 1;
  switch (code) {
    case 1: Put(path, Folder(kFolderVersionData)); break;
    case 2: Put(path, Folder(kFolderLocalVersionData)); break;
    case 3:
    case 4: *copyFlag = 0; break;
    default: *known = 0; break;
  }
}

int ReadUserSetupSettings(SetupGroup groups[kSetupGroupCount], const char *settingsPath) {
  const std::string program = Folder(kFolderProgram);
  for (int i = 0; i < kSetupGroupCount; ++i) {
    groups[i].text = kGroups[i].text;
    std::string base = kGroups[i].folder < 0 ? program : Folder(kGroups[i].folder);
    Put(groups[i].destination, base.empty() ? std::string() : base + Text(kGroups[i].text));
    groups[i].copy = kGroups[i].copy ? 1 : 0;
  }
  std::string settings = settingsPath ? settingsPath : program + Text(kTextSetupSettingsFile);
  FILE *f = std::fopen(Os(settings.c_str()).c_str(), "r");
  if (!f) return 1;
  // Keys are compared in this order, byte for byte.
  const unsigned order[] = {7701, 7702, 7703, 7704, 7705, 7706, 7708, 7707, 7709, 7710, 7727};
  char line[102];
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strcspn(line, "\r\n");
    line[n] = 0;
    char *eq = std::strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    std::string key = line;
    if (!key.empty() && key.back() == ' ') key.pop_back();
    const char *value = eq + 1;
    const char *next = std::strchr(value, '=');
    std::string number = next ? std::string(value, next) : std::string(value);
    for (unsigned text : order) {
      if (key != Text(text)) continue;
      long code = std::strtol(number.c_str(), nullptr, 10);
      if (text == 7710) {
        // One setting for the two graph files: the first follows the flag, the second
        // is always copied; both go to the chosen folder.
        SetupGroup &first = groups[GroupIndex(7711)];
        SetupGroup &second = groups[GroupIndex(7712)];
        std::int16_t known = 0;
        ApplyFolderSetting(static_cast<int>(code), first.destination, &first.copy, &known);
        if (known && (code == 1 || code == 2)) {
          std::string folder = first.destination;
          Put(first.destination, folder + Text(7711));
          Put(second.destination, folder + Text(7712));
        }
      } else {
        SetupGroup &group = groups[GroupIndex(text)];
        std::int16_t known = 0;
        ApplyFolderSetting(static_cast<int>(code), group.destination, &group.copy, &known);
        if (known && (code == 1 || code == 2)) Put(group.destination, group.destination + Text(text));
      }
      break;
    }
  }
  std::fclose(f);
  return 1;
}

int CopyFileIfAbsent(const char *source, const char *destination) {
  std::string from = Os(source), to = Os(destination);
  if (from.empty() || to.empty()) return 0;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return 0;
  }
  // O_EXCL: a file of the user (or a link planted there) is never written through.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return 0;
  }
  ForgetFolderNameMemo();
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok ? 1 : 0;
}

int CopyFolderTree(const char *source, const char *destination) {
  std::string from = Os(source), to = Os(destination);
  if (from.empty() || to.empty()) return 1;
  DIR *dir = ::opendir(from.c_str());
  if (!dir) return 1;
  struct stat st {};
  if (::stat(to.c_str(), &st) != 0) {
    ::stat(from.c_str(), &st);
    CreateDirectoryTree(destination);
    ::chmod(to.c_str(), (st.st_mode & 0777) | 0700);
  }
  std::string src = source, dst = destination;
  if (src.back() != '/') src += '/';
  if (dst.back() != '/') dst += '/';
  while (struct dirent *entry = ::readdir(dir)) {
    if (IsDotEntry(entry->d_name)) continue;
    char name[300];
    if (!PathFromOs(entry->d_name, name, sizeof name)) continue;
    std::string childFrom = src + name, childTo = dst + name;
    struct stat child {};
    if (::lstat((from + "/" + entry->d_name).c_str(), &child) != 0) continue;
    if (S_ISDIR(child.st_mode))
      CopyFolderTree(childFrom.c_str(), childTo.c_str());
    else if (S_ISREG(child.st_mode))
      CopyFileIfAbsent(childFrom.c_str(), childTo.c_str());
  }
  ::closedir(dir);
  return 1;
}

namespace {

// The folder of the running program's executable, with its slash, in the system's form;
// "" when the system does not say.
std::string ExecutableFolder() {
  const std::string file = ProgramFile();
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return std::string();
  char text[kMaxPath];
  return PathFromOs(file.substr(0, slash + 1).c_str(), text, sizeof text) ? std::string(text) : std::string();
}

}  // namespace

std::int16_t GetWorkgroupPathFromXML(const char *folder, char *buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':') path += '/';
  path += "mode.xml";
  const std::string os = Os(path.c_str());
  struct stat st {};
  if (os.empty() || ::stat(os.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::string value;
  if (!ReadRootFirstAttributeFile(os.c_str(), &value) || value.empty()) return 0;
  const std::string text = Utf8ToSystem(value.c_str());
  if (text.empty()) return 0;
  strcpyn(buffer, text.c_str(), size);
  return 1;
}

std::int16_t SetUpUserProfile(const char *templateFolder, const char *keyPath) {
  SetWaitCursor(1);
  SetupGroup groups[kSetupGroupCount];
  ReadUserSetupSettings(groups, nullptr);
  std::string base = templateFolder ? templateFolder : "";
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  // Folders first, then the single files, then the style folder, as the table lists them.
  const unsigned trees[] = {7701, 7703, 7702};
  for (unsigned text : trees) {
    const SetupGroup &g = groups[GroupIndex(text)];
    if (g.copy && g.destination[0]) CopyFolderTree((base + Text(text)).c_str(), g.destination);
  }
  const unsigned files[] = {7704, 7705, 7706, 7707, 7708, 7709, 7711};
  for (unsigned text : files) {
    const SetupGroup &g = groups[GroupIndex(text)];
    if (g.copy && g.destination[0]) CopyFileIfAbsent((base + Text(text)).c_str(), g.destination);
  }
  const SetupGroup &second = groups[GroupIndex(7712)];
  if (second.destination[0]) CopyFileIfAbsent((base + Text(7712)).c_str(), second.destination);
  const SetupGroup &styles = groups[GroupIndex(7727)];
  if (styles.copy && styles.destination[0]) CopyFolderTree((base + Text(7727)).c_str(), styles.destination);
  // The programs of the tool folders are registered with the tool table afresh.
  RegisterSetupTools();
  // An installation that names a workgroup in its "mode.xml" makes it the user's: the file
  // beside the program's executable (bin/), not in the core's folder of support files.
  char workgroup[260] = {};
  if (GetWorkgroupPathFromXML(ExecutableFolder().c_str(), workgroup, sizeof workgroup))
    StoreWorkgroupPath(workgroup, 1);
  // The user's stamp is brought up to the installation's, so the set-up does not repeat.
  bool present = false;
  std::uint32_t machine = ReadStamp(kHkeyLocalMachine, keyPath, &present);
  PrepareRegistryWrite(kHkeyCurrentUser, keyPath, nullptr, static_cast<std::int32_t>(machine),
                       Text(kTextSetupStampValue).c_str(), kRegWriteNumber);
  WriteRegistryValue();
  SetWaitCursor(0);
  return 1;
}

std::int16_t RunPerUserSetupIfNeeded() {
  char key[128];
  if (!FormatVersionSettingsKey(key, sizeof key)) return 0;
  bool userPresent = false, machinePresent = false;
  std::uint32_t user = ReadStamp(kHkeyCurrentUser, key, &userPresent);
  std::uint32_t machine = ReadStamp(kHkeyLocalMachine, key, &machinePresent);
  if (!machinePresent || machine == 0) return 0;
  if (user >= 1 && user >= machine) return 1;
  g_setupRan = 1;
  std::string folder = Folder(kFolderProgram) + Text(kTextSetupTemplateFolder);
  return SetUpUserProfile(folder.c_str(), key);
}

std::int16_t PerUserSetupRan() { return g_setupRan; }

void ReadWorkgroupPath() {
  g_workgroup[0] = 0;
  g_workgroupExists = false;
  SetFolder(kFolderWorkgroup, nullptr);
  SetWorkgroupFlags(false, false);
  char key[128];
  if (!FormatVersionSettingsKey(key, sizeof key)) return;
  char path[260] = {};
  PrepareRegistryRead(kHkeyCurrentUser, key, kUnknownWorkgroup, 0, "WorkgroupPath", kRegReadText);
  ReadRegistryValue(path, sizeof path);
  if (!path[0] || std::strcmp(path, kUnknownWorkgroup) == 0) return;
  // Kept in its own letter case: folder names on this system are case-sensitive.
  std::snprintf(g_workgroup, sizeof g_workgroup, "%s", path);
  g_workgroupExists = IsDirectory(path) != 0;
  if (g_workgroupExists) SetFolder(kFolderWorkgroup, path);
  PrepareRegistryRead(kHkeyCurrentUser, key, nullptr, 0, "UseWorkgroup", kRegReadNumber);
  bool use = static_cast<std::int32_t>(ReadRegistryValue(nullptr, 0)) > 0;
  SetWorkgroupFlags(use, g_workgroupExists);
}

void StoreWorkgroupPath(const char *path, int use) {
  char key[128];
  if (!FormatVersionSettingsKey(key, sizeof key)) return;
  PrepareRegistryWrite(kHkeyCurrentUser, key, path ? path : "", 0, "WorkgroupPath", 0);
  WriteRegistryValue();
  PrepareRegistryWrite(kHkeyCurrentUser, key, nullptr, use ? 1 : 0, "UseWorkgroup", kRegWriteNumber);
  WriteRegistryValue();
  std::snprintf(g_workgroup, sizeof g_workgroup, "%s", path ? path : "");
  g_workgroupExists = g_workgroup[0] && IsDirectory(g_workgroup);
  SetFolder(kFolderWorkgroup, g_workgroupExists ? g_workgroup : nullptr);
  SetWorkgroupFlags(use != 0, g_workgroupExists);
}

const char *GetWorkgroupPath() { return g_workgroup; }
bool WorkgroupFolderExists() { return g_workgroupExists; }

int SetUpUserFolders() {
  g_setupRan = 0;
  InitUserFolders();
  RunPerUserSetupIfNeeded();
  ReadWorkgroupPath();
  // Support files located once: abbreviations, projections and the style folder.
  struct Located {
    int known;
    int kind;
    bool fromBase;
    unsigned text;
  };
  const Located located[] = {{5, kKindAbbreviations, true, 0},
                             {6, kKindProjections, true, 0},
                             {15, kKindNone, false, 7727}};
  for (const Located &l : located) {
    char name[kMaxPath] = {};
    if (l.fromBase)
      SetKindExtension(name, Text(6000).c_str(), l.kind);
    else
      std::snprintf(name, sizeof name, "%s", Text(l.text).c_str());
    if (name[0] && LocateSupportFile(name, l.kind, 0)) SetKnownFolder(l.known, name);
  }
  return 1;
}

}  // namespace cv

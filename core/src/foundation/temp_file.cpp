// Temporary file names. The name is chosen and the file created in one step (O_EXCL),
// inside a folder only this user can write, so no one else can predict or plant it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/folder_name_memo.h"

namespace cv {

namespace {

int g_plainCounter = 0;
int g_extCounter = 0;
std::string g_tempFolder;

int NextCounter(int *counter) {
  *counter = *counter >= 9999 ? 0 : *counter + 1;
  return *counter;
}

// A folder we made, that is ours, a real folder and closed to everyone else.
bool IsPrivateFolder(const std::string &os) {
  struct stat st;
  return ::lstat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// The shared work of both name makers; `ext` with or without its ".".
int MakeName(char *dst, const char *dir, const char *ext, int *counter) {
  if (!dst) return 0;
  dst[0] = 0;
  char folder[kMaxPath];
  if (dir && *dir) {
    int offset = InternDirectory(dir);
    if (offset < 0) return 0;
    GetInternedDirectory(offset, folder);
  } else {
    const char *temp = GetTempFolder();
    if (!temp || !*temp) return 0;
    strcpyn(folder, temp, kMaxPath);
  }
  std::string suffix = ext ? ext : "";
  // One full round of the counter, then give up rather than loop for ever.
  for (int tries = 0; tries < 10000; ++tries) {
    char name[kMaxPath + 16];
    int n = NextCounter(counter);
    int length = suffix.empty()
                     ? std::snprintf(name, sizeof name, "%s~MAP%04d.TMP", folder, n)
                     : std::snprintf(name, sizeof name, "%s~MAP%04d%s", folder, n, suffix.c_str());
    if (length < 0 || length >= kMaxPath) return 0;
    char os[4 * kMaxPath];
    if (!PathToOs(name, os, sizeof os)) return 0;
    int fd = ::open(os, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ForgetFolderNameMemo();
      std::strcpy(dst, name);
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

}  // namespace

const char *GetTempFolder() {
  if (!g_tempFolder.empty()) {
    std::string os = g_tempFolder;
    if (IsPrivateFolder(os)) {
      static char text[kMaxPath];
      if (PathFromOs(g_tempFolder.c_str(), text, sizeof text)) return text;
    }
    g_tempFolder.clear();
  }
  const char *base = std::getenv("TMPDIR");
  std::string root = base && *base == '/' ? base : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string mine = root + "/corvane-" + std::to_string(::getuid()) + "/";
  if (::mkdir(mine.c_str(), 0700) == 0) ForgetFolderNameMemo();
  if (!IsPrivateFolder(mine)) {
    // Someone else holds that name: a fresh private folder of our own instead.
    std::string tmpl = root + "/corvane-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return "";
    mine = tmpl + "/";
  }
  g_tempFolder = mine;
  static char text[kMaxPath];
  if (!PathFromOs(mine.c_str(), text, sizeof text)) return "";
  return text;
}

int MakeTempFileName(char *dst, const char *dir) {
  return MakeName(dst, dir, nullptr, &g_plainCounter);
}

int MakeTempFileNameExt(char *dst, const char *dir, const char *ext) {
  std::string suffix = ext && *ext ? ext : "TMP";
  if (suffix[0] != '.') suffix = "." + suffix;
  return MakeName(dst, dir, suffix.c_str(), &g_extCounter);
}

int MakeWorkFileName(char *dst, const char *dir, const char *ext) {
  if (!dst) return 0;
  dst[0] = 0;
  if (!dir || !*dir) return 0;
  char os[4 * kMaxPath];
  if (!PathToOs(dir, os, sizeof os)) return 0;
  std::string folder = os;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string suffix = ext ? ext : "";
  if (!suffix.empty() && suffix[0] != '.') suffix = "." + suffix;
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string name = HiddenNameBeside(folder, suffix.c_str());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ForgetFolderNameMemo();
      if (!PathFromOs(name.c_str(), dst, kMaxPath)) {
        ::unlink(name.c_str());
        dst[0] = 0;
        return 0;
      }
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

void SetTempNameCounters(int plain, int withExtension) {
  // The next name uses the value given.
  g_plainCounter = plain <= 0 ? 9999 : plain - 1;
  g_extCounter = withExtension <= 0 ? 9999 : withExtension - 1;
}

}  // namespace cv

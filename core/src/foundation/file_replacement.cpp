// Files written whole or not at all: a new file beside the target, renamed over it once
// complete. A target that is a link is followed (the file it names is replaced, the link
// stays); a target that is no regular file (a device, a pipe) is never renamed over or
// removed: the finished bytes are copied into it.
#include "file_replacement.h"
#include "process_liveness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "paths.h"
#include "vfile.h"
#include "folder_name_memo.h"

namespace cv {

namespace {

int g_counter = 0;

// (Into a buffer left uncleared: the conversion ends what it writes.)
std::string OsPath(const char *path) {
  char os[4 * kMaxPath];
  if (!path || !PathToOs(path, os, static_cast<int>(sizeof os))) return std::string();
  return os;
}

std::string SystemPath(const std::string &os) {
  char text[kMaxPath];
  if (!PathFromOs(os.c_str(), text, static_cast<int>(sizeof text))) return os;
  return text;
}

// The file a target path stands for: a link is followed to the file it names (which
// need not exist yet); anything else is the path itself.
std::string EffectiveTarget(const std::string &os) {
  struct stat st;
  if (::lstat(os.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return os;
  char resolved[PATH_MAX];
  if (::realpath(os.c_str(), resolved)) return resolved;
  return os;
}

std::string FolderOf(const std::string &os) {
  std::size_t slash = os.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return os.substr(0, slash);
}

bool WriteAll(int fd, const void *data, std::size_t n) {
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Copies a finished file into a target that is no regular file.
bool CopyInto(const std::string &from, const std::string &to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    int err = errno;
    ::close(in);
    errno = err;
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<std::size_t>(r))) {
      ok = false;
      break;
    }
  }
  int err = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  errno = err;
  return ok;
}

// The process a hidden name of ours was made by (".~cv<pid>-..."), 0 for another name.
long MakerOf(const char *name) {
  if (std::strncmp(name, ".~cv", 4) != 0) return 0;
  char *end = nullptr;
  const long pid = std::strtol(name + 4, &end, 10);
  return pid > 0 && end && *end == '-' ? pid : 0;
}

}  // namespace

void RemoveStaleFilesBeside(const char *osFolder) {
  DIR *d = ::opendir(osFolder && *osFolder ? osFolder : ".");
  if (!d) return;
  std::vector<std::string> stale;
  const long self = static_cast<long>(::getpid());
  while (const dirent *e = ::readdir(d)) {
    const long pid = MakerOf(e->d_name);
    if (pid > 0 && pid != self && !ProcessRuns(pid)) stale.push_back(e->d_name);
  }
  ::closedir(d);
  const std::string folder = osFolder && *osFolder ? osFolder : ".";
  for (const std::string &name : stale) {
    std::error_code ignored;
    std::filesystem::remove_all(folder + (folder == "/" ? "" : "/") + name, ignored);
  }
}

std::string HiddenNameBeside(const std::string &osFolder, const char *what) {
  g_counter = g_counter >= 999999 ? 1 : g_counter + 1;
  return osFolder + (osFolder == "/" ? "" : "/") + ".~cv" + std::to_string(static_cast<long>(::getpid())) + "-" +
         std::to_string(g_counter) + what;
}

bool FileHoldsExactly(const char *path, const void *bytes, std::size_t size) {
  const std::string os = OsPath(path);
  if (os.empty()) return false;
  int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size;
  const char *expected = static_cast<const char *>(bytes);
  char buffer[16384];
  std::size_t at = 0;
  while (same && at < size) {
    const std::size_t want = size - at < sizeof buffer ? size - at : sizeof buffer;
    const ssize_t r = ::read(fd, buffer, want);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || std::memcmp(buffer, expected + at, static_cast<std::size_t>(r)) != 0) same = false;
    else at += static_cast<std::size_t>(r);
  }
  // Nothing may follow (the file grew since its size was taken).
  if (same && ::read(fd, buffer, 1) != 0) same = false;
  ::close(fd);
  return same;
}

int MakeFileBeside(const char *target, std::string *temp) {
  temp->clear();
  std::string os = OsPath(target);
  if (os.empty()) {
    PostWriteError(target ? target : "", ENAMETOOLONG);
    return 0;
  }
  const std::string effective = EffectiveTarget(os);
  std::string folder = FolderOf(effective);
  // A device or a pipe is written into, never renamed over: its new content waits in
  // the private temporary folder, not in the device's.
  struct stat st;
  if (::stat(effective.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    folder = OsPath(GetTempFolder());
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  // What a run killed while it wrote here left goes first.
  RemoveStaleFilesBeside(folder.c_str());
  // A hidden name of our own: never one a user or another program works with.
  for (int tries = 0; tries < 1000; ++tries) {
    std::string name = HiddenNameBeside(folder, ".new");
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      ForgetFolderNameMemo();
      *temp = SystemPath(name);
      return 1;
    }
    if (errno != EEXIST) break;
  }
  PostWriteError(target, errno);
  return 0;
}

int CommitFileBeside(const std::string &temp, const char *target) {
  const std::string from = OsPath(temp.c_str());
  const std::string to = EffectiveTarget(OsPath(target));
  struct stat st;
  if (::stat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    bool ok = CopyInto(from, to);
    int err = errno;
    ::unlink(from.c_str());
    if (!ok) PostWriteError(target, err);
    return ok ? 1 : 0;
  }
  // The file replaced keeps its permissions; a new one has those any new file gets.
  if (::stat(to.c_str(), &st) == 0) ::chmod(from.c_str(), st.st_mode & 07777);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int err = errno;
    ::unlink(from.c_str());
    PostWriteError(target, err);
    return 0;
  }
  ForgetFolderNameMemo();
  return 1;
}

void DiscardFileBeside(const std::string &temp) {
  if (temp.empty()) return;
  std::string os = OsPath(temp.c_str());
  if (!os.empty()) ::unlink(os.c_str());
}

int ReplaceFiles(const FileContent *files, int count) {
  std::vector<std::string> temps;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    std::string temp;
    if (!MakeFileBeside(files[i].path.c_str(), &temp)) {
      ok = false;
      break;
    }
    temps.push_back(temp);
    std::string os = OsPath(temp.c_str());
    int fd = ::open(os.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool written = fd >= 0 && WriteAll(fd, files[i].bytes, files[i].size);
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && written) {
      written = false;
      err = errno;
    }
    if (!written) {
      PostWriteError(files[i].path.c_str(), err);
      ok = false;
    }
  }
  std::size_t next = 0;  // the first new file not yet dealt with
  while (ok && next < temps.size()) {
    // A failed commit removes its own new file.
    if (!CommitFileBeside(temps[next], files[next].path.c_str())) ok = false;
    ++next;
  }
  for (std::size_t i = next; i < temps.size(); ++i) DiscardFileBeside(temps[i]);
  return ok ? 1 : 0;
}

int ReplaceFile(const char *path, const void *bytes, std::size_t size) {
  FileContent file{path ? path : "", bytes, size};
  return ReplaceFiles(&file, 1);
}

}  // namespace cv

// Files written whole or not at all: a new file beside the target, renamed over it once
// complete. A target that is a link is followed (the file it names is replaced, the link
// stays); a target that is no regular file (a device, a pipe) is never renamed over or
// removed: the finished bytes are copied into it.
#include "foundation/file_replacement.h"
#include "foundation/process_liveness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/folder_name_memo.h"

namespace cv {

namespace {

int g_counter = 0;

std::string OsPath(const char *path) {
  std::string os;
  if (!path || !PathToOsText(path, &os, kMaxOsPath)) return std::string();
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

std::string BaseNameOf(const std::string &os) {
  const std::size_t slash = os.rfind('/');
  return slash == std::string::npos ? os : os.substr(slash + 1);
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

// A replacement of several files moves them in one by one; the list of its moves, written
// first beside the first file (".~cv<process>-<n>.moves"), says for each new file where it
// goes, whether a file was there and the name that file is put aside under. Removing the
// list is the moment the replacement takes effect; until then a process killed on the way
// leaves a list by which the next writer in the folder puts every target back.
// Moves that reach into other folders (a file's folder, or the name it is put aside
// under, not the list's) leave a note in each of those folders as well
// (".~cv<process>-<n>.moves-at", naming the list), so that whichever of the folders is
// opened or written first after a killed run takes the whole list back, not only what lay
// in its own folder; the notes go once the list has gone.
// A move of a rename (`renamed`) names the file's old path as its temp and no aside: taken
// back, the file goes back to its old name.
struct FileMove {
  bool existed = false;
  bool renamed = false;
  std::string temp, target, aside;
};

constexpr char kMovesTail[] = ".moves";
constexpr char kNoteTail[] = ".moves-at";

bool EndsWith(const std::string &s, const char *tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Puts the targets of the moves back as they were before the first (in reverse order): a
// file moved in goes (a file put aside comes back in its place), one not moved stays.
void UndoFileMoves(const std::vector<FileMove> &moves) {
  for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
    struct stat st;
    if (m->renamed) {
      if (::lstat(m->temp.c_str(), &st) != 0 && ::lstat(m->target.c_str(), &st) == 0)
        ::rename(m->target.c_str(), m->temp.c_str());
      continue;
    }
    const bool movedIn = ::lstat(m->temp.c_str(), &st) != 0;
    const bool asideThere = ::lstat(m->aside.c_str(), &st) == 0;
    if (m->existed) {
      if (asideThere) ::rename(m->aside.c_str(), m->target.c_str());
    } else if (movedIn) {
      ::unlink(m->target.c_str());
    }
    ::unlink(m->temp.c_str());
  }
  ForgetFolderNameMemo();
}

bool ReadFileMoves(const std::string &list, std::vector<FileMove> *moves) {
  std::FILE *f = std::fopen(list.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // cut short: nothing was moved yet
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    FileMove m;
    std::size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1),
                c = b == std::string::npos ? b : line.find('\t', b + 1);
    if (c == std::string::npos || a != 1) return false;
    m.existed = line[0] == '1';
    m.renamed = line[0] == '2';
    m.temp = line.substr(a + 1, b - a - 1);
    m.target = line.substr(b + 1, c - b - 1);
    m.aside = line.substr(c + 1);
    moves->push_back(m);
  }
  return true;
}

// Puts back what a list of moves names and removes the list; nothing when there is none.
void TakeBackFileMoves(const std::string &list) {
  std::vector<FileMove> moves;
  if (!ReadFileMoves(list, &moves)) return;
  UndoFileMoves(moves);
  ::unlink(list.c_str());
}

// The list a note names (its one line).
bool ReadNote(const std::string &note, std::string *list) {
  std::FILE *f = std::fopen(note.c_str(), "rb");
  if (!f) return false;
  char buffer[4 * kMaxPath + 2];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[n] = 0;
  char *end = std::strchr(buffer, '\n');
  if (!end || end == buffer) return false;  // cut short: written under another name first
  *end = 0;
  *list = buffer;
  return MakerOf(BaseNameOf(*list).c_str()) > 0 && EndsWith(*list, kMovesTail);
}

}  // namespace

void RemoveStaleFilesBeside(const char *osFolder) {
  DIR *d = ::opendir(osFolder && *osFolder ? osFolder : ".");
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent *e = ::readdir(d))
    if (MakerOf(e->d_name) > 0) names.push_back(e->d_name);
  ::closedir(d);
  RemoveStaleFilesAmong(osFolder, names);
}

bool RemoveStaleFilesAmong(const char *osFolder, const std::vector<std::string> &osNames) {
  std::vector<std::string> stale;
  const long self = static_cast<long>(::getpid());
  for (const std::string &name : osNames) {
    const long pid = MakerOf(name.c_str());
    if (pid > 0 && pid != self && !ProcessRuns(pid)) stale.push_back(name);
  }
  if (stale.empty()) return false;
  const std::string folder = osFolder && *osFolder ? osFolder : ".";
  // A replacement of several files that never took effect is taken back first, whether
  // its list lies here or a note here names it in another folder. A list is removed as soon
  // as it was taken back: taken back twice, it would remove a new file made since where
  // none was before.
  for (const std::string &name : stale) {
    if (!EndsWith(name, kMovesTail)) continue;
    const std::string list = folder + (folder == "/" ? "" : "/") + name;
    TakeBackFileMoves(list);
  }
  for (const std::string &name : stale) {
    if (!EndsWith(name, kNoteTail)) continue;
    std::string list;
    if (ReadNote(folder + (folder == "/" ? "" : "/") + name, &list)) TakeBackFileMoves(list);
  }
  for (const std::string &name : stale) {
    std::error_code ignored;
    std::filesystem::remove_all(folder + (folder == "/" ? "" : "/") + name, ignored);
  }
  return true;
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
  // Only a regular file of the size is read: a pipe or a device named so would have its
  // bytes taken by the reads.
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size;
  const char *expected = static_cast<const char *>(bytes);
  // The heap's: in this frame the reads ran 16 KB further down the stack, below the
  // workspace's writer, at every exit.
  constexpr std::size_t kChunk = 16384;
  std::unique_ptr<char[]> chunk(same ? new (std::nothrow) char[kChunk] : nullptr);
  if (!chunk) same = false;
  char *buffer = chunk.get();
  std::size_t at = 0;
  // Nothing may follow (the file grew since its size was taken): the last read asks for a
  // byte more than the rest, and the end of the file answers it (a short file, a workspace
  // compared at the exit, is read in one call).
  bool endSeen = false;
  while (same && !endSeen) {
    const std::size_t rest = size - at;
    const std::size_t want = rest < kChunk ? rest + 1 : kChunk;
    const ssize_t r = ::read(fd, buffer, want);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || static_cast<std::size_t>(r) > rest ||
        std::memcmp(buffer, expected + at, static_cast<std::size_t>(r)) != 0) {
      same = false;
    } else if (r == 0) {
      endSeen = true;
      same = at == size;
    } else {
      at += static_cast<std::size_t>(r);
      if (rest < kChunk && static_cast<std::size_t>(r) == rest) endSeen = true;
    }
  }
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

namespace {

// A path as a process in any working folder reads it: one relative to ours is made whole.
std::string Absolute(const std::string &os) {
  if (os.empty() || os[0] == '/') return os;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return os;
  return std::string(here) + (os.compare(0, 2, "./") == 0 ? os.substr(1) : "/" + os);
}

// Writes a small file whole: under a name of its own first, then renamed. false with the
// reason in `err` and nothing left.
bool WriteWhole(const std::string &path, const std::string &text, int *err) {
  const std::string part = path + "-part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && WriteAll(fd, text.data(), text.size());
  *err = errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    *err = errno;
  }
  if (ok && ::rename(part.c_str(), path.c_str()) != 0) {
    ok = false;
    *err = errno;
  }
  if (!ok) ::unlink(part.c_str());
  return ok;
}

// The notes of a list: one in each folder its moves reach other than the list's own (a
// folder told apart by its identity on disk, however its paths spell it).
std::vector<std::string> NotesOf(const std::vector<FileMove> &moves, const std::string &list) {
  std::vector<std::pair<dev_t, ino_t>> seen;
  auto fresh = [&](const std::string &folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return false;
    for (const auto &k : seen)
      if (k.first == st.st_dev && k.second == st.st_ino) return false;
    seen.emplace_back(st.st_dev, st.st_ino);
    return true;
  };
  fresh(FolderOf(list));
  std::vector<std::string> notes;
  for (const FileMove &m : moves)
    for (const std::string *p : {&m.temp, &m.target, &m.aside}) {
      if (*p == "-") continue;
      const std::string folder = FolderOf(*p);
      if (fresh(folder)) notes.push_back(folder + (folder == "/" ? "" : "/") + BaseNameOf(list) + "-at");
    }
  return notes;
}

// Removes a list, the moment its moves take effect (true when it is gone), then its notes.
bool RemoveFileMoves(const std::vector<FileMove> &moves, const std::string &list) {
  const bool gone = ::unlink(list.c_str()) == 0 || errno == ENOENT;
  if (gone)
    for (const std::string &note : NotesOf(moves, list)) ::unlink(note.c_str());
  return gone;
}

// Writes the list of the moves beside the first target, whole, and then its notes: true
// with its path in `list`; false with the reason in `err` and no list nor note left. The
// list of renames lies beside the first file under its old name: that folder exists, and
// it is where the table is opened again after a killed run. Its paths are whole, so that
// a run in another working folder takes it back too.
bool WriteFileMoves(const std::vector<FileMove> &moves, std::string *list, int *err) {
  std::string text;
  for (const FileMove &m : moves)
    text += std::string(m.renamed ? "2" : m.existed ? "1" : "0") + "\t" + Absolute(m.temp) + "\t" + Absolute(m.target) +
            "\t" + (m.aside == "-" ? m.aside : Absolute(m.aside)) + "\n";
  *list = HiddenNameBeside(FolderOf(moves[0].renamed ? moves[0].temp : moves[0].target), kMovesTail);
  if (!WriteWhole(*list, text, err)) return false;
  const std::vector<std::string> notes = NotesOf(moves, *list);
  for (std::size_t i = 0; i < notes.size(); ++i)
    if (!WriteWhole(notes[i], Absolute(*list) + "\n", err)) {
      const int keep = *err;
      for (std::size_t k = 0; k < i; ++k) ::unlink(notes[k].c_str());
      ::unlink(list->c_str());
      *err = keep;
      return false;
    }
  return true;
}

// Whether each name of the move fits a line of a list (no tab, no line end, not empty).
bool ListableMove(const FileMove &m) {
  for (const std::string *p : {&m.temp, &m.target, &m.aside})
    if (p->empty() || p->find_first_of("\t\n") != std::string::npos) return false;
  return true;
}

// The list of moves a writer begins with: 1 written (or nothing to list), 0 failed with the
// error posted against the path named (and no list).
int BeginListedMoves(const std::vector<FileMove> &moves, const char *named, std::string *list) {
  if (moves.empty()) return 1;
  int err = 0;
  if (!WriteFileMoves(moves, list, &err)) {
    list->clear();
    PostWriteError(named, err);
    return 0;
  }
  return 1;
}

// Moves the new files of a replacement in together (see FileMove): 1 done, 0 failed with
// every target as it was (the new files removed), -1 when the files are not all regular
// files that a list can name (the caller then commits them one by one). The files of
// `goes` (app paths), which no new file replaces, are put aside after the others and
// removed with them: listed as moves from a name never made, so that taking the list
// back brings them back too.
int MoveFilesTogether(const FileContent *files, const std::vector<std::string> &temps,
                      const std::vector<std::string> &goes = {}) {
  std::vector<FileMove> moves;
  for (std::size_t i = 0; i < temps.size(); ++i) {
    FileMove m;
    m.temp = OsPath(temps[i].c_str());
    m.target = EffectiveTarget(OsPath(files[i].path.c_str()));
    struct stat st;
    if (::stat(m.target.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return -1;
      m.existed = true;
      ::chmod(m.temp.c_str(), st.st_mode & 07777);
    }
    m.aside = HiddenNameBeside(FolderOf(m.target), ".old");
    if (!ListableMove(m)) return -1;
    moves.push_back(m);
  }
  const std::size_t arriving = moves.size();
  for (const std::string &path : goes) {
    FileMove m;
    m.target = EffectiveTarget(OsPath(path.c_str()));
    struct stat st;
    if (::stat(m.target.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) return -1;
    m.existed = true;
    m.temp = HiddenNameBeside(FolderOf(m.target), ".gone");
    m.aside = HiddenNameBeside(FolderOf(m.target), ".old");
    if (!ListableMove(m)) return -1;
    moves.push_back(m);
  }
  if (moves.empty()) return 1;
  std::string list;
  int err = 0;
  if (!WriteFileMoves(moves, &list, &err)) {
    for (std::size_t i = 0; i < arriving; ++i) ::unlink(moves[i].temp.c_str());
    PostWriteError(temps.empty() ? goes[0].c_str() : files[0].path.c_str(), err);
    return 0;
  }
  std::size_t failed = moves.size();
  for (std::size_t i = 0; i < moves.size() && failed == moves.size(); ++i) {
    const FileMove &m = moves[i];
    if ((m.existed && ::rename(m.target.c_str(), m.aside.c_str()) != 0) ||
        (i < arriving && ::rename(m.temp.c_str(), m.target.c_str()) != 0))
      failed = i;
  }
  ForgetFolderNameMemo();
  const std::string named = temps.empty() ? goes[0] : files[0].path;
  if (failed < moves.size()) {
    err = errno;
    UndoFileMoves(moves);
    RemoveFileMoves(moves, list);
    PostWriteError(failed < arriving ? files[failed].path.c_str() : goes[0].c_str(), err);
    return 0;
  }
  // The replacement takes effect here.
  if (!RemoveFileMoves(moves, list)) {
    err = errno;
    UndoFileMoves(moves);
    RemoveFileMoves(moves, list);
    PostWriteError(named.c_str(), err);
    return 0;
  }
  for (const FileMove &m : moves)
    if (m.existed) ::unlink(m.aside.c_str());
  return 1;
}

}  // namespace

int MoveFilesInTogether(const std::vector<std::pair<std::string, std::string>> &moves,
                        const std::vector<std::string> &goes) {
  if (moves.empty() && goes.empty()) return 1;
  std::vector<FileContent> files;
  std::vector<std::string> temps;
  for (const auto &m : moves) {
    files.push_back({m.second, nullptr, 0});
    temps.push_back(m.first);
  }
  const int moved = MoveFilesTogether(files.data(), temps, goes);
  if (moved >= 0) return moved;
  // A target that is not a regular file: nothing was moved.
  for (const std::string &temp : temps) DiscardFileBeside(temp);
  PostWriteError(moves.empty() ? goes[0].c_str() : moves[0].second.c_str(), EINVAL);
  return 0;
}

int RemoveFilesTogether(const std::vector<std::string> &osPaths) {
  if (osPaths.empty()) return 1;
  // Each file is put aside under a hidden name; a name never made stands for the new
  // file of a replacement, so that taking the list back only brings the files back.
  std::vector<FileMove> moves;
  for (const std::string &path : osPaths) {
    FileMove m;
    m.existed = true;
    m.target = path;
    m.temp = HiddenNameBeside(FolderOf(path), ".gone");
    m.aside = HiddenNameBeside(FolderOf(path), ".old");
    if (!ListableMove(m)) {
      errno = EINVAL;
      return 0;
    }
    moves.push_back(m);
  }
  std::string list;
  int err = 0;
  if (!WriteFileMoves(moves, &list, &err)) {
    errno = err;
    return 0;
  }
  bool ok = true;
  for (const FileMove &m : moves)
    if (::rename(m.target.c_str(), m.aside.c_str()) != 0) {
      ok = false;
      break;
    }
  err = errno;
  ForgetFolderNameMemo();
  // The files are gone once the list is.
  if (!ok || !RemoveFileMoves(moves, list)) {
    if (ok) err = errno;
    UndoFileMoves(moves);
    RemoveFileMoves(moves, list);
    errno = err;
    return 0;
  }
  for (const FileMove &m : moves) ::unlink(m.aside.c_str());
  return 1;
}

int BeginFileRenames(const std::vector<std::pair<std::string, std::string>> &renames, std::string *list) {
  list->clear();
  std::vector<FileMove> moves;
  for (const auto &r : renames) {
    FileMove m;
    m.renamed = true;
    m.temp = OsPath(r.first.c_str());
    m.target = OsPath(r.second.c_str());
    m.aside = "-";
    if (!ListableMove(m)) {
      PostWriteError(r.second.c_str(), EINVAL);
      return 0;
    }
    moves.push_back(m);
  }
  return BeginListedMoves(moves, moves.empty() ? "" : renames[0].second.c_str(), list);
}

int BeginNewFiles(const std::vector<std::string> &paths, std::string *list) {
  list->clear();
  // Each file stands as the new file of a replacement over nothing, moved in from a name
  // never made: taking the list back removes whatever of them is there.
  std::vector<FileMove> moves;
  for (const std::string &path : paths) {
    FileMove m;
    m.target = EffectiveTarget(OsPath(path.c_str()));
    m.temp = HiddenNameBeside(FolderOf(m.target), ".none");
    m.aside = HiddenNameBeside(FolderOf(m.target), ".old");
    if (!ListableMove(m)) {
      PostWriteError(path.c_str(), EINVAL);
      return 0;
    }
    moves.push_back(m);
  }
  return BeginListedMoves(moves, moves.empty() ? "" : paths[0].c_str(), list);
}

int EndFileRenames(const std::string &list) {
  if (list.empty()) return 1;
  // Its moves name the folders of its notes.
  std::vector<FileMove> moves;
  ReadFileMoves(list, &moves);
  return RemoveFileMoves(moves, list) ? 1 : 0;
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
  std::vector<std::size_t> order;  // the new files in the order they take their places
  for (std::size_t i = 0; i < temps.size(); ++i) order.push_back(i);
  if (ok && count > 1) {
    const int moved = MoveFilesTogether(files, temps);
    if (moved >= 0) return moved;
    // A target that is no plain file. A folder takes no file: nothing moves, or the
    // others would stand in their places without it. A device may refuse what is written
    // into it, so the devices are written first and the plain files, once they took
    // theirs, move in together.
    std::vector<FileContent> plainFiles;
    std::vector<std::string> plainTemps;
    std::vector<std::size_t> devices;
    for (std::size_t i = 0; i < temps.size(); ++i) {
      struct stat st;
      const std::string to = EffectiveTarget(OsPath(files[i].path.c_str()));
      if (::stat(to.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        plainFiles.push_back(files[i]);
        plainTemps.push_back(temps[i]);
      } else if (S_ISDIR(st.st_mode)) {
        for (const std::string &temp : temps) DiscardFileBeside(temp);
        PostWriteError(files[i].path.c_str(), EISDIR);
        return 0;
      } else {
        devices.push_back(i);
      }
    }
    if (!devices.empty()) {
      std::size_t done = 0;
      for (; done < devices.size() && ok; ++done)
        if (!CommitFileBeside(temps[devices[done]], files[devices[done]].path.c_str())) ok = false;
      if (!ok) {
        for (std::size_t i = 0; i < temps.size(); ++i)
          if (std::find(devices.begin(), devices.begin() + static_cast<std::ptrdiff_t>(done), i) ==
              devices.begin() + static_cast<std::ptrdiff_t>(done))
            DiscardFileBeside(temps[i]);
        return 0;
      }
      if (plainFiles.size() > 1) {
        const int moved = MoveFilesTogether(plainFiles.data(), plainTemps);
        if (moved >= 0) return moved;
      }
      order.clear();
      for (std::size_t i = 0; i < temps.size(); ++i)
        if (std::find(devices.begin(), devices.end(), i) == devices.end()) order.push_back(i);
    }
  }
  std::size_t next = 0;  // the first new file of the order not yet dealt with
  while (ok && next < order.size()) {
    // A failed commit removes its own new file.
    if (!CommitFileBeside(temps[order[next]], files[order[next]].path.c_str())) ok = false;
    ++next;
  }
  for (std::size_t i = next; i < order.size(); ++i) DiscardFileBeside(temps[order[i]]);
  return ok ? 1 : 0;
}

int ReplaceFile(const char *path, const void *bytes, std::size_t size) {
  FileContent file{path ? path : "", bytes, size};
  return ReplaceFiles(&file, 1);
}

}  // namespace cv

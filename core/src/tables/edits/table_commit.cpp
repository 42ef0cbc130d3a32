// Saving and discarding the pending edits of a table.
//
// A save is all or nothing. It holds the table's lock for its whole length: the table's data
// file open for writing, which a save (or a read) of the table by another program meets and
// waits for. Before any file of the table changes, each file the save may write (data,
// objects, row positions, indexes) gets its journal beside itself as
// "<file>-journal-<process>", and then a marker "<table>.TAB-journal-<process>" naming
// those files is made (written under a temporary name and renamed, so it exists only
// complete). The edits are then applied to the table's files in place; the journal of a
// file holds its length and the bytes it held of each stretch the save changes, kept
// before the change reaches the file (rows added past the end need nothing kept). A text
// file, whose new text is renamed over it, is copied whole instead. Removing the marker is
// the moment the save takes effect; the journals go afterwards. A failure before that puts
// every file back from its journal (or renames its copy back over it), so the table is
// exactly what it was, and the edit store stays for another save or a rollback. Every
// name carries the process that made it, so that a save only ever takes
// back its own journal: a marker left by a process that no longer runs (killed on the way),
// or by a take-back of ours that failed, is found when the table is opened again, or saved
// again, and its copies are put back the same way. Names without a process are what an
// older version of the program left; they are taken back as before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tables/sources/delimited_source.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/edit_store_internal.h"
#include "tables/column_key.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/index_file.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/folder_name_memo.h"
#include "foundation/paths.h"
#include "foundation/process_liveness.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

// A named namespace: HeldLocalSave, which a header declares, holds these.
namespace table_commit_steps {

RemoteSaverHooks g_remoteSavers;

int g_failStep = 0;
int g_failCount = 1;
int g_stepCount = 0;
bool g_indexesMadeAnew = false;  // by the last save of rows

// One step of a save that can fail: a copy, a write, a rename. False: injected failure.
bool Step() {
  ++g_stepCount;
  return !(g_failStep > 0 && g_stepCount >= g_failStep && g_stepCount < g_failStep + g_failCount);
}

std::string OsPath(const char *path) {
  char out[kMaxPath * 2] = "";
  if (!PathToOs(path, out, sizeof out)) return path;
  return out;
}

std::string HandlePath(int handle) {
  if (handle <= 0) return {};
  char path[kMaxPath] = "";
  if (!VFileGetPath(handle, path) || !path[0]) return {};
  return OsPath(path);
}

bool FileExists(const std::string &path) { return ::access(path.c_str(), F_OK) == 0; }

bool g_sync = true;

// The copies and the marker reach the disk before the table's files change.
bool SyncFile(std::FILE *f) {
  return std::fflush(f) == 0 && (!g_sync || ::fsync(::fileno(f)) == 0);
}

// Tells why a copy or the marker could not be written (a full disk, a folder that cannot
// be written), naming the file in the system's character set.
void TellWriteFailed(const std::string &os, int err) {
  char path[kMaxPath] = "";
  if (!PathFromOs(os.c_str(), path, sizeof path)) strcpyn(path, os.c_str(), sizeof path);
  PostWriteError(path, err);
}

bool CopyFileBytes(const std::string &from, const std::string &to) {
  std::FILE *in = std::fopen(from.c_str(), "rb");
  if (!in) {
    TellWriteFailed(from, errno);
    return false;
  }
  errno = 0;
  std::FILE *out = std::fopen(to.c_str(), "wb");
  if (!out) {
    TellWriteFailed(to, errno);
    std::fclose(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  int err = 0;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) {
      ok = false;
      err = errno;
      break;
    }
  if (ok && std::ferror(in)) {
    ok = false;
    err = errno;
  }
  if (!SyncFile(out) && ok) {
    ok = false;
    err = errno;
  }
  std::fclose(in);
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) TellWriteFailed(to, err);
  return ok;
}

// What a save keeps of a file it changes in place: the length the file had and, of each
// stretch of it the save is about to change, the bytes it held, kept as the change comes
// (the layer of files tells the watch before the bytes change on disk). Rows a save adds
// past the end need nothing kept: cutting the file back to its length takes them away.
// So the journal of a save that adds rows holds a few blocks, not a copy of the file. The
// journal starts with a mark and the length; then each stretch: its offset, its length
// and its bytes. A stretch cut short (the process killed while keeping it) was never
// changed, since the change waits for it.
constexpr char kChangedBytesMark[8] = {'C', 'V', 'C', 'H', 'G', 'J', '1', '\n'};
constexpr std::int64_t kJournalGranule = 4096;
constexpr std::int64_t kJournalChunk = 1 << 20;

bool WriteAllBytes(int fd, const void *data, std::size_t n, std::int64_t at) {
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

bool ReadAllBytes(int fd, void *data, std::size_t n, std::int64_t at) {
  char *p = static_cast<char *>(data);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

class ChangedBytesJournal {
 public:
  ChangedBytesJournal() = default;
  ChangedBytesJournal(const ChangedBytesJournal &) = delete;
  ChangedBytesJournal &operator=(const ChangedBytesJournal &) = delete;
  ~ChangedBytesJournal() { End(); }

  // Makes the journal of `file` (its mark and length on disk) and watches the file.
  bool Begin(const std::string &file, const std::string &journal) {
    source_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (source_ < 0) {
      TellWriteFailed(file, errno);
      return false;
    }
    struct stat st;
    if (::fstat(source_, &st) != 0) {
      TellWriteFailed(file, errno);
      return false;
    }
    length_ = st.st_size;
    kept_.assign(static_cast<std::size_t>((length_ + kJournalGranule - 1) / kJournalGranule), false);
    out_ = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    unsigned char head[16];
    std::memcpy(head, kChangedBytesMark, 8);
    std::memcpy(head + 8, &length_, 8);
    if (out_ < 0 || !WriteAllBytes(out_, head, sizeof head, 0) || (g_sync && ::fsync(out_) != 0)) {
      TellWriteFailed(journal, errno);
      return false;
    }
    end_ = sizeof head;
    if (!VFileWatchChanges(source_, &ChangedBytesJournal::Told, this)) {
      TellWriteFailed(journal, errno ? errno : EIO);
      return false;
    }
    watching_ = true;
    return true;
  }

  // Keeps the whole file at once: for a save that changes most of it, one pass and one
  // sync instead of a sync for every stretch the file's writes reach.
  bool KeepWhole() { return Keep(0, -1); }

  void End() {
    if (watching_) VFileEndWatch(this);
    watching_ = false;
    if (source_ >= 0) ::close(source_);
    if (out_ >= 0) ::close(out_);
    source_ = out_ = -1;
  }

 private:
  static bool Told(void *context, std::int64_t offset, std::int64_t length) {
    return static_cast<ChangedBytesJournal *>(context)->Keep(offset, length);
  }

  // Keeps what the file holds of [offset, offset + length) (length -1: to its end) that
  // was not kept yet, before it changes.
  bool Keep(std::int64_t offset, std::int64_t length) {
    const std::int64_t end = length < 0 ? length_ : std::min(length_, offset + length);
    if (offset < 0 || offset >= end) return true;
    bool wrote = false;
    std::size_t g = static_cast<std::size_t>(offset / kJournalGranule);
    const std::size_t last = static_cast<std::size_t>((end - 1) / kJournalGranule);
    while (g <= last) {
      if (kept_[g]) {
        ++g;
        continue;
      }
      std::size_t h = g;
      while (h + 1 <= last && !kept_[h + 1] &&
             static_cast<std::int64_t>(h + 2 - g) * kJournalGranule <= kJournalChunk)
        ++h;
      const std::int64_t from = static_cast<std::int64_t>(g) * kJournalGranule;
      const std::int64_t to = std::min(length_, static_cast<std::int64_t>(h + 1) * kJournalGranule);
      const std::int64_t n = to - from;
      buffer_.resize(static_cast<std::size_t>(16 + n));
      std::memcpy(buffer_.data(), &from, 8);
      std::memcpy(buffer_.data() + 8, &n, 8);
      if (!ReadAllBytes(source_, buffer_.data() + 16, static_cast<std::size_t>(n), from) ||
          !WriteAllBytes(out_, buffer_.data(), buffer_.size(), end_))
        return false;
      end_ += static_cast<std::int64_t>(buffer_.size());
      for (std::size_t k = g; k <= h; ++k) kept_[k] = true;
      wrote = true;
      g = h + 1;
    }
    // What was kept reaches the disk before the change does.
    if (wrote && g_sync && ::fdatasync(out_) != 0) return false;
    return true;
  }

  int source_ = -1;
  int out_ = -1;
  bool watching_ = false;
  std::int64_t length_ = 0;
  std::int64_t end_ = 0;
  std::vector<bool> kept_;
  std::vector<unsigned char> buffer_;
};

// Puts a file back from its journal of changed bytes: the bytes kept go back, the file is
// cut back to its length, and the journal goes. Putting back again what was put back
// already changes nothing, so a take-back killed on the way is simply done again.
bool PutBackChangedBytes(const std::string &journal, const std::string &file) {
  const int in = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  unsigned char head[16];
  std::int64_t length = 0;
  bool ok = ReadAllBytes(in, head, sizeof head, 0) && std::memcmp(head, kChangedBytesMark, 8) == 0;
  if (ok) std::memcpy(&length, head + 8, 8);
  if (length < 0) ok = false;  // not a journal of ours
  const int fd = ok ? ::open(file.c_str(), O_RDWR | O_CLOEXEC) : -1;
  if (fd < 0) ok = false;
  struct stat st;
  const std::int64_t size = ok && ::fstat(in, &st) == 0 ? st.st_size : 0;
  std::vector<unsigned char> bytes;
  for (std::int64_t at = sizeof head; ok && at + 16 <= size;) {
    std::int64_t offset = 0, n = 0;
    if (!ReadAllBytes(in, head, sizeof head, at)) {
      ok = false;
      break;
    }
    std::memcpy(&offset, head, 8);
    std::memcpy(&n, head + 8, 8);
    if (offset < 0 || n <= 0 || n > kJournalChunk || offset + n > length) {
      ok = false;  // not a journal of ours
      break;
    }
    if (at + 16 + n > size) break;  // kept in part: never changed
    bytes.resize(static_cast<std::size_t>(n));
    if (!ReadAllBytes(in, bytes.data(), bytes.size(), at + 16) ||
        !WriteAllBytes(fd, bytes.data(), bytes.size(), offset))
      ok = false;
    at += 16 + n;
  }
  if (ok && (::ftruncate(fd, length) != 0 || (g_sync && ::fsync(fd) != 0))) ok = false;
  if (fd >= 0) ::close(fd);
  ::close(in);
  return ok && std::remove(journal.c_str()) == 0;
}

// The files of the table a save may write, with their virtual file handles.
struct SavedFile {
  int handle;
  std::string path;
};

std::vector<SavedFile> FilesOf(TableStorage *s) {
  std::vector<SavedFile> files;
  auto add = [&](int handle) {
    std::string p = HandlePath(handle);
    if (!p.empty() && FileExists(p)) files.push_back({handle, p});
  };
  add(s->source.file);
  if (s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile) {
    add(s->objects.map.file);
    if (s->objects.flags & kStoreHasRowPositions) add(s->objects.rowPositions.file);
  }
  if (s->indexFile) add(s->indexFile->file);
  return files;
}

long Self() { return static_cast<long>(::getpid()); }

// Whether the save may write the table's files and make its journals beside them, as their
// permissions say for anyone (files or a folder marked read-only after the table opened,
// which an open would have opened read-only): 0 with the file or folder named otherwise.
// Nothing a wait would change, unlike another program's lock.
int MayWriteTableFiles(TableStorage *s, const std::string &tab) {
  std::vector<SavedFile> files = FilesOf(s);
  files.push_back({0, tab});
  for (const SavedFile &f : files)
    if (FileExists(f.path) && !IsWritableByMode(f.path.c_str())) {
      PostError(4, kMsgTableFileReadOnly, f.path.c_str(), nullptr);
      return 0;
    }
  const std::size_t slash = tab.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : tab.substr(0, slash);
  if (!IsWritableByMode(folder.c_str())) {
    PostError(4, kMsgTableFolderReadOnly, folder.c_str(), nullptr);
    return 0;
  }
  return 1;
}

// The names a save of the process gives its files beside the table; process 0 stands for
// the names of an older version of the program, which carry none.
std::string JournalTail(long pid) { return pid > 0 ? "-journal-" + std::to_string(pid) : std::string("-journal"); }
std::string MarkerPath(const std::string &tab, long pid) { return tab + JournalTail(pid); }
std::string CopyPath(const std::string &file, long pid) { return file + JournalTail(pid); }
// The copy of a file listed in the marker: the definition itself (which a change of the
// definition journals) would have the marker's own name, so its copy is told apart.
std::string CopyPath(const std::string &file, const std::string &marker, long pid) {
  return CopyPath(file, pid) == marker ? marker + "-old" : CopyPath(file, pid);
}
// The note of a held save naming the server transaction its edits went with, beside the
// save's marker (NoteHeldSaveServerCommit).
std::string ServerNotePath(const std::string &marker) { return marker + "-server"; }
// A text file's new text, written beside it.
std::string FreshTextPath(const std::string &data, long pid) {
  return pid > 0 ? data + "-new-" + std::to_string(pid) : data + "-new";
}

// The table's lock for the length of a save (table_write_lock.h): the data file open for
// writing through its own handle, which excludes every other holder. Our own idle handles
// are let go first: their shared locks would keep another program's save waiting on us
// while we wait on it. A file a save renames over the data file (a text file's new text, a
// copy put back) is locked before the rename, so that the table is never unlocked on the
// way. The lock is let go before the storage reads its files again.
using TableLock = TableWriteLock;

// What we hold of a file is stale once it was put back: the next use reads it again.
void ForgetFileState(int handle) {
  if (handle <= 0) return;
  VFileDropBlocks(handle);
  VFileCloseOsIfOpen(handle);
  if (VFileEntry *e = VFileEntryOf(handle)) e->modTime = 1;
}

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A line of a marker that names a file which was not there when the journal began: it is
// removed when the journal is taken back.
constexpr char kAbsentMark = '-';

// Puts the copies the process made, named by its marker, back; removes the marker when
// all went back. Under a save's lock each copy is locked before it takes its file's place.
int RestoreFromMarker(const std::string &marker, long pid, TableLock *lock) {
  std::FILE *f = std::fopen(marker.c_str(), "rb");
  if (!f) return FileExists(marker) ? 0 : 1;
  // A line names a file whose copy is beside it; "<file>\tchanged" one whose journal
  // holds the bytes the save changed.
  std::vector<std::string> paths;
  std::vector<bool> changedOnly;
  char line[kMaxPath * 2];
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n == 0) continue;
    std::string entry(line, n);
    const std::size_t tab = entry.find('\t');
    changedOnly.push_back(tab != std::string::npos && entry.compare(tab, std::string::npos, "\tchanged") == 0);
    paths.push_back(tab == std::string::npos ? entry : entry.substr(0, tab));
  }
  std::fclose(f);
  // Only files beside the marker are ever put back: a damaged or foreign marker cannot
  // make us rename files elsewhere. The marker names them by the path the save used; the
  // table may be opened again by another spelling of its folder (a relative one), or from
  // the folder moved elsewhere, so each is taken by its name in the marker's folder.
  const std::string folder = FolderOf(marker);
  int ok = 1;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string &listed = paths[i];
    const std::size_t slash = listed.rfind('/');
    const std::string name = slash == std::string::npos ? listed : listed.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
      ok = 0;
      continue;
    }
    const std::string p = folder.empty() ? name : folder + "/" + name;
    if (listed[0] == kAbsentMark) {
      // A file the change made where there was none goes again.
      if (FileExists(p) && (!Step() || std::remove(p.c_str()) != 0)) ok = 0;
      continue;
    }
    const std::string copy = CopyPath(p, marker, pid);
    if (!FileExists(copy)) continue;  // put back already
    if (changedOnly[i]) {
      // Changed in place: the file keeps its place (and the save's lock on it).
      if (!Step() || !PutBackChangedBytes(copy, p)) ok = 0;
      continue;
    }
    if (lock) lock->Adopt(copy);
    if (!Step() || std::rename(copy.c_str(), p.c_str()) != 0) ok = 0;
  }
  if (ok && (!Step() || std::remove(marker.c_str()) != 0)) ok = 0;
  return ok;
}

// Whether another process holds the file open (its open files carry locks).
bool HeldByAnotherProcess(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// The folder of the .TAB (as the system names it) and the .TAB's file name.
void SplitTab(const std::string &tab, std::string *folder, std::string *name) {
  const std::size_t slash = tab.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : tab.substr(0, slash);
  *name = slash == std::string::npos ? tab : tab.substr(slash + 1);
}

// The process number a name ends in ("-<digits>" after `lead`), 0 when it does not.
long TrailingProcess(const std::string &tail, const std::string &lead, const std::string &after = "") {
  if (tail.size() <= lead.size() + after.size() || tail.compare(0, lead.size(), lead) != 0) return 0;
  if (!after.empty() && tail.compare(tail.size() - after.size(), after.size(), after) != 0) return 0;
  const std::string digits = tail.substr(lead.size(), tail.size() - lead.size() - after.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::strtol(digits.c_str(), nullptr, 10);
}

// Whether what a process left beside a table belongs to a save that will never end: the
// process no longer runs, or it is this one (no save of ours runs while the table is opened
// or a save begins).
bool LeftBehind(long pid) { return pid == Self() || !ProcessRuns(pid); }

struct LeftMarker {
  std::string path;
  long pid;
};

// The markers beside the .TAB of saves that will never end: of processes that no longer
// run, of this process (a take-back that failed), and the one an older version of the
// program names without a process.
std::vector<LeftMarker> LeftMarkers(const std::string &tab) {
  std::vector<LeftMarker> out;
  std::string folder, name;
  SplitTab(tab, &folder, &name);
  std::vector<std::string> names;
  if (!ListFolderEntries(folder.c_str(), &names)) return out;
  const std::string lead = name + "-journal";
  for (const std::string &entry : names) {
    if (entry.size() < lead.size() || entry.compare(0, lead.size(), lead) != 0) continue;
    if (entry == lead) {
      out.push_back({tab + "-journal", 0});
      continue;
    }
    const long pid = TrailingProcess(entry.substr(lead.size()), "-");
    if (pid > 0 && LeftBehind(pid)) out.push_back({MarkerPath(tab, pid), pid});
  }
  return out;
}

// The files beside the .TAB whose names are the table's own followed by an extension and
// "-journal", "-journal-new" or "-new", each with the process that made it after "journal"
// or "new" (older versions of the program put none), and the copies of a definition
// ("-journal-<process>-old"): what a save killed before its marker
// existed, or after it took effect, leaves. Only called when no marker of a save that will
// never end is there.
void RemoveStaleCopies(const std::string &tab) {
  std::string folder, stem;
  SplitTab(tab, &folder, &stem);
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos) return;
  stem = stem.substr(0, dot + 1);
  std::vector<std::string> names;
  if (!ListFolderEntries(folder.c_str(), &names)) return;
  struct Stale {
    std::string path, original;
    long pid;
  };
  std::vector<Stale> stale;
  for (const std::string &name : names) {
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    // Only the table's own files: "<name>.<ext>-..." with no further dot in the extension.
    const std::string rest = name.substr(stem.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.find('.') < dash) continue;
    const std::string tail = rest.substr(dash);
    const std::string original = folder + "/" + stem + rest.substr(0, dash);
    long pid = -1;
    if (tail == "-journal" || tail == "-journal-new" || tail == "-new") pid = 0;
    else if (long p = TrailingProcess(tail, "-journal-")) pid = p;
    else if (long q = TrailingProcess(tail, "-journal-", "-new")) pid = q;
    else if (long o = TrailingProcess(tail, "-journal-", "-old")) pid = o;
    else if (long r = TrailingProcess(tail, "-new-")) pid = r;
    // A server note whose marker is gone: its save took effect or was taken back.
    else if (long n = TrailingProcess(tail, "-journal-", "-server")) pid = n;
    else if (long w = TrailingProcess(tail, "-journal-", "-server-new")) pid = w;
    if (pid >= 0) stale.push_back({folder + "/" + name, original, pid});
  }
  for (const Stale &f : stale) {
    if (f.pid > 0) {
      // A save of a process that runs is that process's own.
      if (!LeftBehind(f.pid)) continue;
    } else if (HeldByAnotherProcess(f.original)) {
      // Without a process in the name: a file another program holds open (it may be
      // saving the table right now) keeps what it made beside it.
      continue;
    }
    std::remove(f.path.c_str());
  }
}

// The copies a marker names (those still there), for a save that took effect.
std::vector<std::string> CopiesNamedBy(const std::string &marker, long pid) {
  std::vector<std::string> out;
  std::FILE *f = std::fopen(marker.c_str(), "rb");
  if (!f) return out;
  const std::string folder = FolderOf(marker);
  char line[kMaxPath * 2];
  while (std::fgets(line, sizeof line, f)) {
    std::string entry(line);
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
    if (entry.empty() || entry[0] == kAbsentMark) continue;
    entry = entry.substr(0, entry.find('\t'));
    const std::size_t slash = entry.rfind('/');
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") continue;
    // Only copies beside the marker, as a take-back puts back.
    out.push_back(CopyPath(folder.empty() ? name : folder + "/" + name, marker, pid));
  }
  std::fclose(f);
  return out;
}

// A held save left with its note: it went with a server transaction that may have been
// committed after the files took the edits. The server says which: committed, the save
// takes effect (its marker goes, then its copies); not committed, it is taken back. When
// the server cannot say, nothing is touched (0, told): taking the files back would drop
// edits the server holds, and keeping them would show edits it may not have.
int SettleServerSave(const LeftMarker &m, const std::string &notePath, TableLock *lock) {
  std::string note;
  if (std::FILE *f = std::fopen(notePath.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) note.append(buffer, n);
    std::fclose(f);
  }
  const std::string tab = m.path.substr(0, m.path.size() - JournalTail(m.pid).size());
  std::string folder, name;
  SplitTab(tab, &folder, &name);
  const int outcome = g_remoteSavers.serverCommitOutcome && !note.empty()
                          ? g_remoteSavers.serverCommitOutcome(note.c_str())
                          : -1;
  if (outcome < 0) {
    PostError(4, kMsgServerSaveOutcomeUnknown, name.c_str(), nullptr);
    return 0;
  }
  if (outcome == 0) {
    if (!RestoreFromMarker(m.path, m.pid, lock)) return 0;
    std::remove(notePath.c_str());
    return 1;
  }
  const std::vector<std::string> copies = CopiesNamedBy(m.path, m.pid);
  // The save takes effect here, as it would have had its process lived.
  if (!Step() || std::remove(m.path.c_str()) != 0) return 0;
  for (const std::string &copy : copies) std::remove(copy.c_str());
  std::remove(notePath.c_str());
  return 1;
}

// Takes back the saves beside the .TAB that will never end (or, for one whose server kept
// its edits, makes it take effect); false when one could not be.
int TakeBackLeftSaves(const std::vector<LeftMarker> &markers, TableLock *lock) {
  int ok = 1;
  for (const LeftMarker &m : markers) {
    const std::string note = ServerNotePath(m.path);
    if (m.pid > 0 && FileExists(note)) {
      if (!SettleServerSave(m, note, lock)) ok = 0;
    } else if (!RestoreFromMarker(m.path, m.pid, lock)) {
      ok = 0;
    }
  }
  return ok;
}

// Re-reads what the storage holds of its files (row count, object header).
void RefreshStorage(TableStorage *s, const std::vector<SavedFile> &files) {
  for (const SavedFile &f : files) ForgetFileState(f.handle);
  // A refresh that fails says nothing new: the save's own failure is reported. The
  // refresh starts with none posted, or the definition it reads again would take the
  // save's failure for its own.
  SavedErrors saved;
  SaveErrors(&saved);
  ClearErrors();
  if (OpenTableSource(s, &s->source, 1)) ReleaseTableSource(&s->source);
  if (s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile) {
    if (BeginObjectStoreUse(&s->objects, 1)) EndObjectStoreUse(&s->objects);
  }
  RestoreErrors(&saved);
  // What the storage holds now is of the files as they are.
  NoteOpenedTableFiles(s);
}

// The column indexes a save keeps in line with the rows: for every indexed column the
// old row's key goes and the new row's key comes, in the same journalled save.
struct IndexUpkeep {
  IndexFile *file = nullptr;
  int readers = 0;
  int inUse = 0;
  std::vector<int> columns;       // indexed columns
  std::vector<IndexKey> keys;     // one key buffer per indexed column
  FieldDef *old = nullptr;        // the row as the file had it
  int oldCount = 0;
  // The indexes are made anew from the rows once they are all written, instead of kept in
  // line row by row.
  bool rebuild = false;
};

int BeginIndexUpkeep(TableStorage *s, IndexUpkeep *u) {
  if (!s->indexFile) return 1;
  bool any = false;
  for (int i = 0; i < s->fieldCount; ++i) any = any || s->fields[i].index;
  if (!any) return 1;
  u->file = s->indexFile;
  if (!Step() || !BeginIndexWrite(u->file, &u->readers)) return 0;
  u->inUse = 1;
  // The columns are counted once the file is taken up: one another program changed is
  // read again then, and its indexes may be others than before.
  for (int i = 0; i < s->fieldCount; ++i)
    if (s->fields[i].index) u->columns.push_back(i);
  u->keys.resize(u->columns.size());
  for (std::size_t k = 0; k < u->columns.size(); ++k) {
    const IndexRecord *r = s->fields[u->columns[k]].index;
    u->keys[k] = IndexKey{};
    if (!InitIndexKey(&u->keys[k], r->current.value.tag, r->current.width)) return 0;
  }
  u->old = NewColumnBuffers(s, &u->oldCount);
  return u->old != nullptr;
}

void EndIndexUpkeep(IndexUpkeep *u) {
  for (IndexKey &k : u->keys) FreeIndexKey(&k);
  u->keys.clear();
  if (u->old) FreeColumnBuffers(&u->old, u->oldCount);
  if (u->inUse) EndIndexWrite(u->file, u->readers);
  u->inUse = 0;
}

// Removes (add 0) or adds (add 1) the keys of a row's values. A value that makes no key
// has none to remove or add, as when the index was built.
int UpkeepKeys(TableStorage *s, IndexUpkeep *u, const FieldDef *values, std::uint32_t row, int add) {
  if (u->rebuild) return 1;
  for (std::size_t k = 0; k < u->columns.size(); ++k) {
    const int c = u->columns[k];
    IndexKey &key = u->keys[k];
    if (!MakeKeyValue(&values[c].value, &key, values[c].decimals, u->file->normId)) continue;
    key.rowId = static_cast<std::int32_t>(row);
    if (!Step()) return 0;
    IndexRecord *record = s->fields[c].index;
    if (add ? !InsertIndexKey(u->file, record, &key) : !DeleteIndexKey(u->file, record, &key))
      return 0;
  }
  return 1;
}

// The keys of the row as the data file holds it go.
int RemoveOldKeys(TableStorage *s, IndexUpkeep *u, std::uint32_t row) {
  if (u->columns.empty() || u->rebuild) return 1;
  if (!ReadSourceRecord(&s->source, u->old, static_cast<std::int32_t>(row))) {
    // A row deleted in the file has no keys.
    return GetLastErrorCode() ? 0 : 1;
  }
  return UpkeepKeys(s, u, u->old, row, 0);
}

// Whether the save's indexes are better made anew from the rows than kept in line row by
// row: so when the rows it writes, deletes or appends are at least an eighth of the table.
// Each such row costs a key taken out and one put in, each a walk down every tree and a
// leaf written (and kept in the journal); a build reads every row once and writes each
// node once. A table of 20,000 rows, its name column indexed, every row renamed: the
// commit took 2.75 CPU s key by key and 0.17 s made anew (with the sanitizers); every
// 2nd row 0.57 and 0.14 s, every 4th 0.27 and 0.12 s, every 8th 0.15 and 0.13 s, every
// 16th 0.08 s key by key.
constexpr std::int64_t kRebuildShare = 8;
bool RebuildPays(EditStore *es, std::int32_t rows) {
  std::int64_t changed = 0;
  ForEachEditEntry(
      es,
      [](std::uint32_t, std::uint8_t state, std::int32_t, void *c) {
        if (state == kEntryRowWritten || state == kEntryRowDeleted || state == kEntryRowAppended)
          ++*static_cast<std::int64_t *>(c);
        return 1;
      },
      &changed);
  return rows > 0 && changed * kRebuildShare >= rows;
}

struct SaveRun {
  TableStorage *storage;
  EditStore *store;
  IndexUpkeep *index;
  std::int32_t nextAppend;
  ObjectReadSession editRead;
  ObjectWriteSession write;
  ObjectHandle objectHandle;
  ObjectRecord *object;
  int failed;
  std::uint32_t polled;
};

// A save that brings a linked table's local copy level with what its server has just
// committed is not stopped: the server keeps the edits whatever the user asks now, and a
// copy left behind would read as the edits lost.
bool g_unstoppable = false;

// The user's break, or a request from outside to end the run, stops a save on its way (it
// is asked every few hundred rows): the journal puts the table back as it was, and a table
// being made goes with its maker's files.
bool StopAsked(SaveRun *run) {
  if (++run->polled % 256 != 0 || g_unstoppable || !PollUserBreak()) return false;
  PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  run->failed = 1;
  return true;
}

int AppendRow(SaveRun *run, const FieldDef *values, std::uint32_t expected) {
  std::int32_t got = 0;
  if (!Step() || !AppendSourceRecord(&run->storage->source, const_cast<FieldDef *>(values), &got))
    return 0;
  return static_cast<std::uint32_t>(got) == expected;
}

// Rows appended and deleted again keep their numbers: they are written as deleted records.
int AppendHolesUpTo(SaveRun *run, std::uint32_t row) {
  TableStorage *s = run->storage;
  while (static_cast<std::uint32_t>(run->nextAppend) < row) {
    if (StopAsked(run)) return 0;
    for (int i = 0; i < run->store->scratchCount; ++i) {
      FieldDef &c = run->store->scratch[i];
      if (c.type == kTagChar && GetValueString(&c.value)) {
        GetValueString(&c.value)[0] = 0;
      } else {
        if (IsOwnedBlockTag(c.value.tag)) FreeValue(&c.value);
        c.value = Value{};
        c.value.tag = c.type;
      }
    }
    const auto hole = static_cast<std::uint32_t>(run->nextAppend);
    if (!AppendRow(run, run->store->scratch, hole)) return 0;
    if (!Step() || !DeleteSourceRecord(&s->source, static_cast<std::int32_t>(hole))) return 0;
    ++run->nextAppend;
  }
  return 1;
}

int ApplyRowEntry(std::uint32_t row, std::uint8_t state, std::int32_t location, void *context) {
  auto *run = static_cast<SaveRun *>(context);
  TableStorage *s = run->storage;
  EditStore *es = run->store;
  if (StopAsked(run)) return 0;
  switch (state) {
    case kEntryRowWritten:
      if (!RemoveOldKeys(s, run->index, row) || !LoadEditStoreValues(es, location, es->scratch) ||
          !Step() || !WriteSourceRecord(&s->source, es->scratch, static_cast<std::int32_t>(row)) ||
          !UpkeepKeys(s, run->index, es->scratch, row, 1))
        return run->failed = 1, 0;
      return 1;
    case kEntryRowDeleted:
      if (!RemoveOldKeys(s, run->index, row) || !Step() ||
          !DeleteSourceRecord(&s->source, static_cast<std::int32_t>(row)))
        return run->failed = 1, 0;
      return 1;
    case kEntryRowAppended:
      if (!AppendHolesUpTo(run, row) || !LoadEditStoreValues(es, location, es->scratch) ||
          !AppendRow(run, es->scratch, row) || !UpkeepKeys(s, run->index, es->scratch, row, 1))
        return run->failed = 1, 0;
      ++run->nextAppend;
      return 1;
    default:
      return 1;
  }
}

int ApplyObjectEntry(std::uint32_t row, std::uint8_t state, std::int32_t, void *context) {
  auto *run = static_cast<SaveRun *>(context);
  if (StopAsked(run)) return 0;
  if (state == kEntryObjectWritten) {
    if (!ReadObjectOfRow(&run->editRead, row, 1, run->object) || !Step() ||
        !ReplaceObject(&run->write, run->object, row))
      return run->failed = 1, 0;
  } else if (state == kEntryObjectDeleted) {
    if (!Step() || !DeleteObject(&run->write, row)) return run->failed = 1, 0;
  }
  return 1;
}

int HasObjectEntries(const EditStore *es) {
  int found = 0;
  ForEachEditEntry(
      es,
      [](std::uint32_t, std::uint8_t st, std::int32_t, void *c) {
        if (st == kEntryObjectWritten || st == kEntryObjectDeleted) {
          *static_cast<int *>(c) = 1;
          return 0;
        }
        return 1;
      },
      &found);
  return found;
}

// Applies the edit store to the table's files. 1 when every edit was written.
int ApplyEdits(TableStorage *s, EditStore *es) {
  SaveRun run{};
  run.storage = s;
  run.store = es;
  run.nextAppend = es->savedRows + 1;
  if (!Step() || !OpenTableSource(s, &s->source, 2)) return 0;
  IndexUpkeep index;
  run.index = &index;
  int ok = BeginIndexUpkeep(s, &index);
  const std::int32_t rows = es->savedRows + s->appendedRows;
  if (ok && !index.columns.empty()) index.rebuild = RebuildPays(es, rows);
  g_indexesMadeAnew = index.rebuild;
  if (ok) ok = ForEachEditEntry(es, ApplyRowEntry, &run) && !run.failed;
  if (ok) ok = AppendHolesUpTo(&run, static_cast<std::uint32_t>(rows + 1));
  if (ok && index.rebuild)
    ok = Step() && RefillColumnIndexes(
                       s, index.columns, rows, index.old,
                       [](void *c) { return StopAsked(static_cast<SaveRun *>(c)); }, &run);
  EndIndexUpkeep(&index);
  if (!ReleaseTableSource(&s->source)) ok = 0;
  if (!ok) return 0;
  if (!HasObjectEntries(es)) return 1;
  ObjectStore *edits = EditStoreObjects(es);
  if (!edits || !BeginObjectStoreUse(&s->objects, 2)) return 0;
  if (!BeginObjectStoreUse(edits, 1)) {
    EndObjectStoreUse(&s->objects);
    return 0;
  }
  ok = BeginObjectWrite(&run.write, &s->objects);
  if (ok) {
    ok = BeginObjectRead(&run.editRead, edits);
    if (ok) {
      ok = NewObject(&run.objectHandle, &run.object, kObjPoint, 0);
      if (ok) ok = ForEachEditEntry(es, ApplyObjectEntry, &run) && !run.failed;
      if (run.objectHandle) FreeObject(&run.objectHandle);
      EndObjectRead(&run.editRead);
    }
    EndObjectWrite(&run.write);
  }
  EndObjectStoreUse(edits);
  if (!EndObjectStoreUse(&s->objects)) ok = 0;
  return ok;
}

std::string TabPath(const TableStorage *s) { return HandlePath(s->tabFile); }

// ---- Delimited text -------------------------------------------------------------------------------
// A text file has no records to rewrite in place: the whole file is written anew beside
// itself (untouched rows copied byte for byte, written and appended rows formatted,
// deleted rows left out) and renamed over the old one. The journal around it is the
// same as for the other kinds, so a failure or a crash puts the old file back.

struct RowEntry {
  std::uint32_t row;
  std::uint8_t state;
  std::int32_t location;
};

struct DelimitedRun {
  EditStore *store;
  std::vector<RowEntry> entries;
  std::size_t next;
  int failed;
  std::uint32_t polled;
};

int DelimitedRow(std::int32_t row, FieldDef *columns, void *context) {
  auto *run = static_cast<DelimitedRun *>(context);
  if (!Step()) return kDelimitedRowFailed;
  // A stop asked for ends the new text unfinished; the old one stays.
  if (++run->polled % 256 == 0 && PollUserBreak()) {
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return kDelimitedRowFailed;
  }
  const auto r = static_cast<std::uint32_t>(row);
  while (run->next < run->entries.size() && run->entries[run->next].row < r) ++run->next;
  if (run->next >= run->entries.size() || run->entries[run->next].row != r)
    return r > static_cast<std::uint32_t>(run->store->savedRows) ? kDelimitedRowLeftOut
                                                                  : kDelimitedRowKept;
  const RowEntry &e = run->entries[run->next];
  if (e.state == kEntryRowDeleted) return kDelimitedRowLeftOut;
  if (!LoadEditStoreValues(run->store, e.location, columns)) return kDelimitedRowFailed;
  return kDelimitedRowValues;
}

int ApplyDelimitedEdits(TableStorage *s, EditStore *es, int *rowsMoved, TableLock *lock) {
  const std::string data = HandlePath(s->source.file);
  if (data.empty()) return 0;
  DelimitedRun run{};
  run.store = es;
  ForEachEditEntry(
      es,
      [](std::uint32_t row, std::uint8_t state, std::int32_t location, void *c) {
        if (state == kEntryRowWritten || state == kEntryRowDeleted || state == kEntryRowAppended)
          static_cast<DelimitedRun *>(c)->entries.push_back({row, state, location});
        return 1;
      },
      &run);
  for (const RowEntry &e : run.entries)
    if (e.state == kEntryRowDeleted) *rowsMoved = 1;
  const std::string fresh = FreshTextPath(data, Self());
  if (!Step() || !OpenTableSource(s, &s->source, 1)) return 0;
  // The text is written beside the file it replaces: what goes wrong names that file.
  auto nameOf = [](const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  PushShownName(nameOf(fresh).c_str(), nameOf(data).c_str());
  int ok = RewriteDelimitedFile(&s->source, fresh.c_str(), es->savedRows + s->appendedRows,
                                es->scratch, DelimitedRow, &run, g_sync ? 1 : 0);
  PopShownName();
  ReleaseTableSource(&s->source);
  if (!ok) return 0;
  // The new text takes the table's lock over before it takes the old one's place.
  if (lock) lock->Adopt(fresh);
  VFileCloseOsIfOpen(s->source.file);
  if (!Step() || std::rename(fresh.c_str(), data.c_str()) != 0) {
    std::remove(fresh.c_str());
    return 0;
  }
  return 1;
}

using ChangeJournals = std::vector<std::unique_ptr<ChangedBytesJournal>>;

// Keeps what the change may alter of the table's files: a copy of each, or, with
// `journals`, a journal of the bytes the save changes in each (for a save that writes the
// files in place); then the marker naming them, and the files in `absent` that the change
// may make where there are none.
int CopyTableFiles(const std::vector<SavedFile> &files, const std::string &marker, long pid,
                   ChangeJournals *journals, const std::vector<std::string> &absent = {}) {
  for (const SavedFile &f : files) {
    if (!Step()) return 0;
    if (journals) {
      journals->push_back(std::make_unique<ChangedBytesJournal>());
      if (!journals->back()->Begin(f.path, CopyPath(f.path, marker, pid))) return 0;
    } else if (!CopyFileBytes(f.path, CopyPath(f.path, marker, pid))) {
      return 0;
    }
  }
  const std::string temp = marker + "-new";
  // The marker's working name means nothing to the user: the table's definition is named.
  const std::string tab = marker.substr(0, marker.size() - JournalTail(pid).size());
  std::FILE *m = std::fopen(temp.c_str(), "wb");
  if (!m) {
    TellWriteFailed(tab, errno);
    return 0;
  }
  bool ok = Step();
  int err = 0;  // what the system said, when it refused (not a failure a test asked for)
  for (const SavedFile &f : files)
    if (ok && std::fprintf(m, "%s%s\n", f.path.c_str(), journals ? "\tchanged" : "") < 0) {
      ok = false;
      err = errno;
    }
  for (const std::string &a : absent)
    if (ok && std::fprintf(m, "%c%s\n", kAbsentMark, a.c_str()) < 0) {
      ok = false;
      err = errno;
    }
  if (!SyncFile(m) && ok) {
    ok = false;
    err = errno;
  }
  if (std::fclose(m) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !Step()) ok = false;
  if (ok && std::rename(temp.c_str(), marker.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (err) TellWriteFailed(tab, err);
  if (!ok) std::remove(temp.c_str());
  return ok;
}

void RemoveCopies(const std::vector<SavedFile> &files, const std::string &marker, long pid) {
  for (const SavedFile &f : files) std::remove(CopyPath(f.path, marker, pid).c_str());
}

// The copies of a change that took effect: of no use any more. Letting go of a large one
// keeps the file system busy a while (on a busy disk mounted with online discard, 20-130
// ms for the 25 MB journal of a million rows' save), most of it when its blocks are freed,
// which comes with the last close of the file: so its name goes at once, while it is held
// open, and the close is made on a thread of its own, beside what the program does next.
// From the removal on nothing is left by that name; the system frees the blocks of an
// unnamed file when its last holder goes, also when the process is killed before the
// thread closed it.
constexpr std::int64_t kCopyClosedApartBytes = 256 * 1024;

void RemoveCopiesOfDoneChange(const std::vector<SavedFile> &files, const std::string &marker, long pid) {
  for (const SavedFile &f : files) {
    const std::string copy = CopyPath(f.path, marker, pid);
    const int held = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    const bool large = held >= 0 && ::fstat(held, &st) == 0 && st.st_size >= kCopyClosedApartBytes;
    const bool removed = std::remove(copy.c_str()) == 0;
    if (held < 0) continue;
    if (!large || !removed) {
      ::close(held);
      continue;
    }
    try {
      std::thread([held] { ::close(held); }).detach();
    } catch (const std::system_error &) {
      ::close(held);  // no thread to be had: closed here
    }
  }
}

// Whether the edits may be written into the table's files as they are now: the files are
// those the storage read (another program's Pack or Alter Table did not put new ones in
// their place), and, when the store holds edits, nobody saved the table since they began
// (each of two programs would otherwise write rows computed from the rows before the
// other's save, and the last would win). Asked under the table's lock.
int MayWriteOver(TableStorage *s, EditStore *es, const TableLock &lock, const char *name) {
  if (!TableFilesUnreplaced(s, &lock, name)) return 0;
  if (es && EditStoreEntryCount(es) > 0 && !TableFilesUnchangedSince(s, es->baseFiles, name)) return 0;
  return 1;
}

// A save that was left unfinished (by a process killed on the way, or a take-back of ours
// that failed) goes back before a new one begins, under the table's lock, which is held
// again afterwards. 0 when it could not go back (said) or the lock could not be taken
// again; the markers found go to `left`.
int TakeBackLeftSavesFirst(TableStorage *s, const std::string &tab, const char *name, TableLock *lock,
                           std::vector<LeftMarker> *left) {
  const std::vector<LeftMarker> found = LeftMarkers(tab);
  if (left) *left = found;
  if (found.empty()) return 1;
  const std::vector<SavedFile> files = FilesOf(s);
  const int back = TakeBackLeftSaves(found, lock);
  lock->Release();
  if (!back) {
    PostError(4, kMsgJournalRestoreFailed, name, nullptr);
    return 0;
  }
  RefreshStorage(s, files);
  return lock->Take(s) ? 1 : 0;
}

// A save through the journal in its two parts: the edits written into the table's files
// (Write), and the moment it takes effect or is taken back (End). Between them the
// table's lock is held, the files hold the edits, and the marker with the journals stands
// beside them: a process killed then leaves a save that the next open or save takes back.
class JournalSave {
 public:
  JournalSave(TableStorage *s, EditStore *es, int delimited, bool checked)
      : s_(s), es_(es), delimited_(delimited), checked_(checked) {}
  JournalSave(const JournalSave &) = delete;
  JournalSave &operator=(const JournalSave &) = delete;
  ~JournalSave() {
    if (written_) End(false);
  }

  // Writes the edits: 1 when the files hold them, 0 when not (what was posted says why;
  // the files are as they were).
  int Write(int *rowsMoved) {
    tab_ = TabPath(s_);
    if (tab_.empty()) return 0;
    name_ = GetOwnerTable(s_) ? GetOwnerTable(s_)->name : s_->name;
    self_ = Self();
    marker_ = MarkerPath(tab_, self_);
    if (!MayWriteTableFiles(s_, tab_)) return 0;
    if (!lock_.Take(s_)) return 0;
    std::vector<LeftMarker> left;
    if (!TakeBackLeftSavesFirst(s_, tab_, name_, &lock_, &left)) return 0;
    if (!left.empty()) {
      // Saves of our own that failed were taken back: the files are again those the edits
      // were made over (their times moved with the take-back).
      bool ours = true;
      for (const LeftMarker &m : left) ours = ours && m.pid == self_;
      if (ours && es_) StampTableFiles(s_, es_->baseFiles);
    }
    if (checked_ && !MayWriteOver(s_, es_, lock_, name_)) return 0;
    VFileFlushBlocks(-1);
    files_ = FilesOf(s_);
    usesBefore_ = s_->source.useCount;
    // A text file's new text is renamed over it: its copy is kept whole. Other saves change
    // the files in place, and keep only what they change.
    ChangeJournals journals;
    if (!CopyTableFiles(files_, marker_, self_, delimited_ ? nullptr : &journals)) {
      journals.clear();
      RemoveCopies(files_, marker_, self_);
      return 0;
    }
    // Edits of most of the rows change most of the data file: its journal keeps it whole
    // before the first change. (Kept stretch by stretch, the syncs of a million rows' save
    // were hundreds, each making the file system write out what other programs wrote.)
    if (!delimited_ && es_ && es_->savedRows > 0 && EditStoreEntryCount(es_) >= es_->savedRows / 2)
      for (std::size_t k = 0; k < files_.size(); ++k)
        if (files_[k].handle == s_->source.file && !journals[k]->KeepWhole()) {
          TellWriteFailed(CopyPath(files_[k].path, marker_, self_), errno ? errno : EIO);
          journals.clear();
          written_ = true;
          End(false);
          return 0;
        }
    int ok = delimited_ ? ApplyDelimitedEdits(s_, es_, rowsMoved, &lock_) : ApplyEdits(s_, es_);
    if (ok && VFileFlushBlocks(-1) < 0) ok = 0;
    if (ok) {
      // A write the system kept back may fail only at the close: before the save counts.
      // The data file stays open, and the table locked, until the save is over.
      for (const SavedFile &f : files_) {
        const int told = f.handle == lock_.Handle() ? VFileSyncOs(f.handle, g_sync ? 1 : 0)
                                                    : VFileCloseOsIfOpen(f.handle);
        if (told < 0) ok = 0;
      }
    }
    journals.clear();
    written_ = true;
    if (!ok) {
      End(false);
      return 0;
    }
    return 1;
  }

  // With `keep` the save takes effect (1; 0 when it could not, the files put back); without
  // it the files are put back (1 when they were). Either way the lock goes.
  int End(bool keep) {
    if (!written_) return 0;
    written_ = false;
    const bool asked = keep;
    // What the files could not write back must not reach them once they are put back (nor
    // be told again when they close).
    if (!keep)
      for (const SavedFile &f : files_) VFileDiscardWrites(f.handle);
    // The save takes effect here.
    if (keep && (!Step() || std::remove(marker_.c_str()) != 0)) keep = false;
    if (keep) {
      RemoveCopiesOfDoneChange(files_, marker_, self_);
      if (noted_) std::remove(ServerNotePath(marker_).c_str());
      lock_.Release();
      // The text file is a new file now: its lines are counted again.
      if (delimited_) RefreshStorage(s_, files_);
      return 1;
    }
    if (delimited_) std::remove(FreshTextPath(HandlePath(s_->source.file), self_).c_str());
    // What the files could not write back was the failed save's (dropped above); the rows
    // are read from the files again.
    AbandonTableSourceWrites(&s_->source, usesBefore_);
    const int back = RestoreFromMarker(marker_, self_, &lock_);
    if (back && noted_) std::remove(ServerNotePath(marker_).c_str());
    lock_.Release();
    if (!back) {
      // The files stay as the failed save left them (what the storage holds fits them);
      // the next save or open puts the copies back first.
      PostError(4, kMsgJournalRestoreFailed, name_, nullptr);
      return 0;
    }
    RefreshStorage(s_, files_);
    // Put back as they were when the save began: the edits are over them still.
    if (checked_ && es_) StampTableFiles(s_, es_->baseFiles);
    return asked ? 0 : 1;
  }

  // The note naming the server transaction the save goes with, on the disk beside the
  // marker (written under a working name and renamed, so it exists only whole).
  int NoteServerCommit(const char *note) {
    if (!written_ || !note) return 0;
    const std::string path = ServerNotePath(marker_), temp = path + "-new";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) {
      TellWriteFailed(tab_, errno);
      return 0;
    }
    bool ok = Step() && std::fputs(note, f) >= 0;
    if (!SyncFile(f)) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (ok && (!Step() || std::rename(temp.c_str(), path.c_str()) != 0)) ok = false;
    if (!ok) {
      TellWriteFailed(tab_, errno ? errno : EIO);
      std::remove(temp.c_str());
      return 0;
    }
    noted_ = true;
    return 1;
  }

  // Put back though nothing failed here (the work the save went with did): the edits stay,
  // over the files as they were. 1 when they were put back.
  int TakeBack() {
    checked_ = true;
    return End(false);
  }

 private:
  TableStorage *s_;
  EditStore *es_;
  int delimited_;
  bool checked_;
  std::string tab_, marker_;
  const char *name_ = "";
  long self_ = 0;
  TableLock lock_;
  std::vector<SavedFile> files_;
  std::uint8_t usesBefore_ = 0;
  bool written_ = false;
  bool noted_ = false;
};

// Saves through the journal: `delimited` rewrites a text file, else the edits are applied
// to the records of the data, map and row-position files. With `checked`, the files must
// be as the edits found them (MayWriteOver).
int SaveThroughJournal(TableStorage *s, EditStore *es, int delimited, int *rowsMoved, bool checked = false) {
  JournalSave save(s, es, delimited, checked);
  return save.Write(rowsMoved) && save.End(true);
}

// The path of the index file the storage has, or would be given beside its definition.
std::string IndexFilePath(TableStorage *s) {
  if (s->indexFile) return HandlePath(s->indexFile->file);
  const int handle = NewVFileFor(s->tabFile, nullptr, kKindIndex);
  if (!handle) return {};
  const std::string path = HandlePath(handle);
  VFileFree(handle);
  return path;
}

int JournalDefinitionChangeOf(TableStorage *s, int (*change)(void *), void *context) {
  const std::string tab = TabPath(s);
  const std::string index = IndexFilePath(s);
  if (tab.empty() || index.empty()) return change(context);
  const char *name = GetOwnerTable(s) ? GetOwnerTable(s)->name : s->name;
  const long self = Self();
  const std::string marker = MarkerPath(tab, self);
  // The journal's names are no names of the user's: what goes wrong while they are
  // written (a full disk) is told by the files they keep.
  struct ShownNames {
    explicit ShownNames(const std::string &tail) {
      for (const char *after : {"", "-new", "-old"}) PushShownName((tail + after).c_str(), "");
    }
    ~ShownNames() {
      for (int i = 0; i < 3; ++i) PopShownName();
    }
  } shown(JournalTail(self));
  TableLock lock;
  if (!lock.Take(s)) return 0;
  if (!TakeBackLeftSavesFirst(s, tab, name, &lock, nullptr)) return 0;
  // The index file and the definition are changed as this storage knows them: once
  // another program replaced the table's files, that knowledge is of files gone.
  if (!TableFilesUnreplaced(s, &lock, name)) return 0;
  EditStore *pending = GetEditStore(s);
  TableFileStamp now[kTableFileStamps];
  StampTableFiles(s, now);
  const bool editsOverNow = pending && std::memcmp(now, pending->baseFiles, sizeof now) == 0;
  VFileFlushBlocks(-1);
  std::vector<SavedFile> files;
  std::vector<std::string> absent;
  if (FileExists(tab)) files.push_back({s->tabFile, tab});
  if (FileExists(index)) files.push_back({s->indexFile ? s->indexFile->file : 0, index});
  else absent.push_back(index);
  if (!CopyTableFiles(files, marker, self, nullptr, absent)) {
    RemoveCopies(files, marker, self);
    return 0;
  }
  int ok = change(context);
  if (ok && VFileFlushBlocks(-1) < 0) ok = 0;
  if (ok && s->indexFile && VFileCloseOsIfOpen(s->indexFile->file) < 0) ok = 0;
  // The change takes effect here.
  if (ok && (!Step() || std::remove(marker.c_str()) != 0)) ok = 0;
  if (ok) {
    RemoveCopiesOfDoneChange(files, marker, self);
    // Our own change: the files as it left them are the storage's, and pending edits
    // that were made over the files as they were are over these.
    NoteOpenedTableFiles(s);
    if (editsOverNow) StampTableFiles(s, pending->baseFiles);
    return 1;
  }
  if (s->indexFile) VFileDiscardWrites(s->indexFile->file);
  const int back = RestoreFromMarker(marker, self, &lock);
  lock.Release();
  if (!back) {
    PostError(4, kMsgJournalRestoreFailed, name, nullptr);
    return 0;
  }
  // What is held of the two files is read again at their next use.
  ForgetFileState(s->tabFile);
  if (s->indexFile) ForgetFileState(s->indexFile->file);
  NoteOpenedTableFiles(s);
  if (editsOverNow) StampTableFiles(s, pending->baseFiles);
  return 0;
}

// The rows of a table being made (a copy, a rewrite) under a name nobody opens: its maker
// removes every file of it when anything fails, so no journal is kept and the rows are
// written straight into its files.
int SaveUnpublished(TableStorage *s, EditStore *es, int delimited, int *rowsMoved) {
  const std::vector<SavedFile> files = FilesOf(s);
  int ok = delimited ? ApplyDelimitedEdits(s, es, rowsMoved, nullptr) : ApplyEdits(s, es);
  if (ok && VFileFlushBlocks(-1) < 0) ok = 0;
  if (ok) {
    // A write the system kept back may fail only at the close.
    for (const SavedFile &f : files)
      if (VFileCloseOsIfOpen(f.handle) < 0) ok = 0;
  }
  if (delimited && ok) RefreshStorage(s, files);
  if (!ok && delimited) std::remove(FreshTextPath(HandlePath(s->source.file), Self()).c_str());
  return ok;
}

// A table kept on a server goes to its saver, which sends the edits in its own transaction.
int SaveOnServer(TableStorage *s, int mode, const char *name) {
  const bool wfs = s->wfsLinked != 0;
  int (*saver)(TableStorage *, int) = wfs ? g_remoteSavers.saveWfs : g_remoteSavers.saveRemote;
  if (!saver) {
    PostError(4, kMsgSaveKindNotAvailable, name,
              LoadResString(wfs ? kResWebServiceKind : kResRemoteKind));
    return 0;
  }
  return saver(s, mode);
}

}  // namespace table_commit_steps

using namespace table_commit_steps;

int SaveEditsToLocalFiles(TableStorage *s) {
  EditStore *es = s ? GetEditStore(s) : nullptr;
  if (!es) return 1;
  if (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase) return 0;
  int rowsMoved = 0;
  return SaveThroughJournal(s, es, 0, &rowsMoved);
}

struct HeldLocalSave {
  explicit HeldLocalSave(TableStorage *s) : save(s, GetEditStore(s), 0, false) {}
  JournalSave save;
};

HeldLocalSave *BeginHeldLocalSave(TableStorage *s) {
  if (!s || !GetEditStore(s) || (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase)) return nullptr;
  auto held = std::make_unique<HeldLocalSave>(s);
  int rowsMoved = 0;
  if (!held->save.Write(&rowsMoved)) return nullptr;
  return held.release();
}

int NoteHeldSaveServerCommit(HeldLocalSave *held, const char *note) {
  return held ? held->save.NoteServerCommit(note) : 0;
}

int EndHeldLocalSave(HeldLocalSave *held, int keep) {
  if (!held) return 0;
  const int ok = keep ? held->save.End(true) : held->save.TakeBack();
  delete held;
  return ok;
}

void RereadOpenTableFiles(TableStorage *s) {
  if (s) RefreshStorage(s, FilesOf(s));
}

void SetRemoteSaverHooks(const RemoteSaverHooks &hooks) { g_remoteSavers = hooks; }
const RemoteSaverHooks &GetRemoteSaverHooks() { return g_remoteSavers; }

void StartSaveSteps() { g_stepCount = 0; }
bool TakeSaveStep() { return Step(); }

void SetSaveFailureStep(int step, int count) {
  g_failStep = step;
  g_failCount = count > 0 ? count : 1;
}
int LastSaveStepCount() { return g_stepCount; }
int LastSaveMadeIndexesAnew() { return g_indexesMadeAnew ? 1 : 0; }
void SetSaveSync(int on) { g_sync = on != 0; }

int JournalDefinitionChange(TableStorage *s, int (*change)(void *), void *context) {
  if (!s || !change) return 0;
  if (!s->tabFile || s->source.kind == kSourceKindRemote) return change(context);
  return JournalDefinitionChangeOf(s, change, context);
}

int RecoverTableJournal(const char *tabPath) {
  if (!tabPath || !*tabPath) return 1;
  const std::string tab = OsPath(tabPath);
  const std::vector<LeftMarker> left = LeftMarkers(tab);
  if (!left.empty()) {
    g_stepCount = 0;
    if (!TakeBackLeftSaves(left, nullptr)) return 0;
  }
  // Without a marker the table's files are what they were or what the save made of
  // them: copies a save made before its marker, or left after it took effect, are of no
  // use any more, and nor is a marker or a text file that was being written. What a save
  // of a process that still runs made is that save's.
  RemoveStaleCopies(tab);
  return 1;
}


namespace {
int SaveEdits(TableStorage *s, int saveMode, bool usersEdits);
}  // namespace

int SaveTableEdits(TableStorage *s, int saveMode) { return SaveEdits(s, saveMode, true); }

int SaveNewTableRows(TableStorage *s) { return SaveEdits(s, 0, false); }

namespace {

int SaveEdits(TableStorage *s, int saveMode, bool usersEdits) {
  const bool tellKept = usersEdits;
  if (!s) return 0;
  EditStore *es = GetEditStore(s);
  if (!es) return 1;
  g_stepCount = 0;
  TableRecord *owner = GetOwnerTable(s);
  const char *name = owner ? owner->name : s->name;
  int ok = 0;
  int rowsMoved = 0;
  std::vector<std::int32_t> leftOut;
  const bool onServer = s->dbmsLinked || s->wfsLinked || s->source.kind == kSourceKindRemote;
  switch (onServer ? -1 : s->source.kind) {
    case -1:
      ok = SaveOnServer(s, saveMode, name);
      if (ok == kRemoteSavedLocalBehind) {
        // The server has the edits; only the local copy lags behind them.
        PostError(4, kMsgLinkedCopyNotLevel, name, nullptr);
        return 0;
      }
      // The server holds the edits now: a linked table's local copy takes them too (unless
      // its saver wrote them beside the server's work), even when a stop is asked
      // meanwhile (the save is then reported as done, which it is).
      if (ok == kRemoteSavedWithLocalCopy) ok = 1;
      else if (ok && s->dbmsLinked && (s->source.kind == kSourceKindNative || s->source.kind == kSourceKindDbase)) {
        g_unstoppable = true;
        ok = SaveThroughJournal(s, es, 0, &rowsMoved);
        g_unstoppable = false;
        if (!ok) {
          // The server has the edits; only the local copy lags behind them.
          PostError(4, kMsgLinkedCopyNotLevel, name, nullptr);
          return 0;
        }
      }
      break;
    case kSourceKindNative:
    case kSourceKindDbase:
      ok = usersEdits ? SaveThroughJournal(s, es, 0, &rowsMoved, true) : SaveUnpublished(s, es, 0, &rowsMoved);
      break;
    case kSourceKindDelimited:
    case kSourceKindCsv:
      // The lines of deleted rows go from the text, and the rows after them move up: the
      // ids left out are taken while the edits still name them.
      ForEachEditEntry(
          es,
          [](std::uint32_t row, std::uint8_t state, std::int32_t, void *c) {
            if (state == kEntryRowDeleted) static_cast<std::vector<std::int32_t> *>(c)->push_back(static_cast<std::int32_t>(row));
            return 1;
          },
          &leftOut);
      std::sort(leftOut.begin(), leftOut.end());
      leftOut.erase(std::unique(leftOut.begin(), leftOut.end()), leftOut.end());
      ok = usersEdits ? SaveThroughJournal(s, es, 1, &rowsMoved) : SaveUnpublished(s, es, 1, &rowsMoved);
      break;
    default:
      PostError(4, kMsgSaveKindNotAvailable, name, SourceKindName(s->source.kind));
      break;
  }
  if (!ok) {
    // The user's changes were kept for another try; rows of a table being made are the
    // maker's to report.
    if (tellKept) {
      PostError(4, HasDiskFullError() ? kMsgEditsNotSavedDiskFull : kMsgEditsNotSaved, name, nullptr);
      PostError(4, kMsgEditsNotSavedDetail, nullptr, nullptr);
    }
    return 0;
  }
  // The index file was brought in line with the data: it must not look older than the
  // data file, or the next open would build every index again.
  if (s->indexFile) {
    const std::string index = HandlePath(s->indexFile->file);
    if (!index.empty() && ::utimensat(AT_FDCWD, index.c_str(), nullptr, 0) == 0) {
      // Our own change: the file's new time is taken now, so that it is not mistaken
      // for another program's change.
      int changed = 0;
      if (VFileOpenBinary(s->indexFile->file, kVFileRead, &changed) >= 0) VFileClose(s->indexFile->file);
    }
  }
  if (s->tabFile > 0) {
    char path[kMaxPath] = "";
    if (VFileGetPath(s->tabFile, path)) {
      // Others learn from the definition's time that the table changed.
      std::string os = OsPath(path);
      ::utimensat(AT_FDCWD, os.c_str(), nullptr, 0);
    }
  }
  NoteOpenedTableFiles(s);
  const std::int32_t appended = s->appendedRows;
  // In fast edit mode every operation ends in a save; its undo outlives the store when
  // the rows keep their numbers (a text file's deleted lines go, and the rows after them
  // move up).
  const bool rowsKeepNumbers =
      !rowsMoved && (s->source.kind == kSourceKindNative || s->source.kind == kSourceKindDbase);
  UndoThroughSave undo;
  if (s->fastEdit && rowsKeepNumbers && !onServer) undo = TakeUndoForSave(s);
  DiscardEditStore(s);
  s->appendedRows = 0;
  s->editFlag = 0;
  s->changeStamp = NextTableChangeStamp();
  const TableEngineHooks &h = GetTableEngineHooks();
  if (rowsMoved && !leftOut.empty()) TableEvents().storageRowsRenumbered.Notify(s, leftOut.data(), leftOut.size());
  if (appended || rowsMoved) TableEvents().storageRowsChanged.Notify(s);
  KeepUndoAfterSave(s, std::move(undo));
  FreeUndoThroughSave(&undo);
  if (h.refreshMenus) h.refreshMenus();
  return 1;
}

}  // namespace

int RollbackTable(TableStorage *s) {
  if (!s) return 0;
  if (s->fastEdit) return SaveTableEdits(s, 1);
  TableRecord *owner = GetOwnerTable(s);
  const EditSelectionHooks &sel = GetEditSelectionHooks();
  if (owner && sel.selectionBaseTable && sel.clearSelection && sel.selectionBaseTable() == owner)
    sel.clearSelection();
  if (!s->editStore) return 0;
  DiscardEditStore(s);
  // The editing target may name rows the edits added, which are gone now: it is cleared,
  // as it is when its table closes.
  if (owner) ClearEditTarget(owner);
  if (s->source.kind == kSourceKindRemote && g_remoteSavers.editsDropped) g_remoteSavers.editsDropped(s);
  s->appendedRows = 0;
  s->editFlag = 0;
  s->changeStamp = NextTableChangeStamp();
  const TableEngineHooks &h = GetTableEngineHooks();
  if (h.refreshMenus) h.refreshMenus();
  TableEvents().storageRowsChanged.Notify(s);
  return 1;
}

}  // namespace cv

// The table's lock for its writers and the identity of its files (table_write_lock.h).
#include "tables/edits/table_write_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/index_file.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

std::string OsPathOf(int handle) {
  if (handle <= 0) return {};
  char path[kMaxPath] = "";
  if (!VFileGetPath(handle, path) || !path[0]) return {};
  char os[kMaxPath * 2] = "";
  if (!PathToOs(path, os, sizeof os)) return path;
  return os;
}

// The index file the storage has, or the one it would be given beside its definition
// (another program's Create Index makes it there).
std::string IndexPathOf(TableStorage *s) {
  if (s->indexFile) return OsPathOf(s->indexFile->file);
  if (s->tabFile <= 0) return {};
  const int handle = NewVFileFor(s->tabFile, nullptr, kKindIndex);
  if (!handle) return {};
  std::string path = OsPathOf(handle);
  VFileFree(handle);
  return path;
}

TableFileStamp StampOf(const std::string &path) {
  TableFileStamp t{};
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return t;
  t.device = static_cast<std::uint64_t>(st.st_dev);
  t.inode = static_cast<std::uint64_t>(st.st_ino);
  t.size = st.st_size;
  t.modTime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return t;
}

bool SameFile(const TableFileStamp &a, const TableFileStamp &b) { return a.device == b.device && a.inode == b.inode; }

bool HasFiles(const TableStorage *s) {
  return s->source.kind == kSourceKindNative || s->source.kind == kSourceKindDbase;
}

// The descriptor behind a handle whose system file is open, -1 when none.
int DescriptorOf(int handle) {
  VFileEntry *e = handle > 0 ? VFileEntryOf(handle) : nullptr;
  if (!e) return -1;
  if (e->descriptor >= 0) return e->descriptor;
  return e->stream ? ::fileno(e->stream) : -1;
}

}  // namespace

int TableWriteLock::Take(TableStorage *s) {
  Release();
  if (s->source.file <= 0 || OsPathOf(s->source.file).empty()) return 1;
  VFileCloseIdle();
  // A data file its caller reads already (a Find that builds the index it needs) is
  // taken up to writing under that caller's open, which the lock then must not close.
  const int before = VFileOpenCount(s->source.file);
  if (VFileOpenBinary(s->source.file, kVFileReadWrite, nullptr) < 0) return 0;
  handle_ = s->source.file;
  counted_ = VFileOpenCount(handle_) > before;
  return 1;
}

void TableWriteLock::Adopt(const std::string &path) {
  if (!handle_ && held_.empty()) return;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    ::close(fd);
    return;
  }
  held_.push_back(fd);
}

void TableWriteLock::KeepOverClose() {
  if (!handle_) return;
  // A descriptor of the same open file keeps its lock when the handle's goes.
  const int fd = DescriptorOf(handle_);
  const int kept = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (kept >= 0) held_.push_back(kept);
  if (counted_) VFileClose(handle_);
  handle_ = 0;
  counted_ = false;
}

void TableWriteLock::Release() {
  for (int fd : held_) ::close(fd);
  held_.clear();
  if (handle_ && counted_) VFileClose(handle_);
  handle_ = 0;
  counted_ = false;
}

void StampTableFiles(TableStorage *s, TableFileStamp out[kTableFileStamps]) {
  for (int i = 0; i < kTableFileStamps; ++i) out[i] = TableFileStamp{};
  if (!s || !HasFiles(s)) return;
  out[0] = StampOf(OsPathOf(s->source.file));
  if (s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile) {
    out[1] = StampOf(OsPathOf(s->objects.map.file));
    if (s->objects.flags & kStoreHasRowPositions) out[2] = StampOf(OsPathOf(s->objects.rowPositions.file));
  }
  out[3] = StampOf(IndexPathOf(s));
}

namespace {

// The file a handle holds open as its open found it (the look the open made), else the
// file its path leads to now.
TableFileStamp StampOfHandle(int handle, const std::string &path) {
  const VFileEntry *e = handle > 0 ? VFileEntryOf(handle) : nullptr;
  if (!e || (e->descriptor < 0 && !e->stream) || (!e->device && !e->inode)) return StampOf(path);
  TableFileStamp t{};
  t.device = e->device;
  t.inode = e->inode;
  t.size = e->length;
  t.modTime = e->modTime;
  return t;
}

}  // namespace

void NoteOpenedTableFiles(TableStorage *s) {
  if (!s) return;
  StampTableFiles(s, s->openedFiles);
  NoteDefinitionWritten(s);
}

void NoteDefinitionWritten(TableStorage *s) {
  if (s) s->definitionFile = HasFiles(s) ? StampOf(OsPathOf(s->tabFile)) : TableFileStamp{};
}

void NoteTableFilesAsOpened(TableStorage *s) {
  if (!s) return;
  // The files the open has just opened are the ones the table has: known from their
  // opens, without a look at each path (three of a table's four).
  TableFileStamp *out = s->openedFiles;
  for (int i = 0; i < kTableFileStamps; ++i) out[i] = TableFileStamp{};
  if (!HasFiles(s)) return;
  out[0] = StampOfHandle(s->source.file, OsPathOf(s->source.file));
  if (s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile) {
    out[1] = StampOfHandle(s->objects.map.file, OsPathOf(s->objects.map.file));
    if (s->objects.flags & kStoreHasRowPositions)
      out[2] = StampOfHandle(s->objects.rowPositions.file, OsPathOf(s->objects.rowPositions.file));
  }
  // An index the open rebuilt may be another file by now: looked at by its name.
  out[3] = StampOf(IndexPathOf(s));
  // The definition was read first, before the open met the other files (it may have waited
  // for another program's lock on the data file meanwhile): the file its handle last held.
  const VFileEntry *tab = s->tabFile > 0 ? VFileEntryOf(s->tabFile) : nullptr;
  s->definitionFile = TableFileStamp{};
  if (tab && (tab->device || tab->inode)) {
    s->definitionFile.device = tab->device;
    s->definitionFile.inode = tab->inode;
  } else {
    s->definitionFile = StampOf(OsPathOf(s->tabFile));
  }
}

int TableFilesUnreplaced(TableStorage *s, const TableWriteLock *lock, const char *name) {
  if (!s || !HasFiles(s) || s->openedFiles[0].inode == 0) return 1;
  TableFileStamp now[kTableFileStamps];
  StampTableFiles(s, now);
  bool same = true;
  // A file the storage had must be the same file still. An index file it had not is
  // another program's Create Index; map files it had not may have come with a change of
  // its own (a map given to the table).
  for (int i = 0; i < kTableFileStamps; ++i)
    same = same && ((s->openedFiles[i].inode == 0 && i != 3) || SameFile(now[i], s->openedFiles[i]));
  // The definition is rewritten from what the storage read of it: another program's since
  // (its new index, its columns) would be lost.
  if (same && s->definitionFile.inode != 0) same = SameFile(StampOf(OsPathOf(s->tabFile)), s->definitionFile);
  // The lock is of the file the data file's name leads to now, or of one renamed away.
  const int fd = lock && lock->Handle() ? DescriptorOf(lock->Handle()) : -1;
  struct stat st;
  if (same && fd >= 0 && ::fstat(fd, &st) == 0)
    same = static_cast<std::uint64_t>(st.st_dev) == now[0].device && static_cast<std::uint64_t>(st.st_ino) == now[0].inode;
  if (same) return 1;
  PostError(4, kMsgTableFilesReplaced, name ? name : s->name, nullptr);
  return 0;
}

int TableFilesUnchangedSince(TableStorage *s, const TableFileStamp base[kTableFileStamps], const char *name) {
  if (!s || !HasFiles(s) || base[0].inode == 0) return 1;
  TableFileStamp now[kTableFileStamps];
  StampTableFiles(s, now);
  for (int i = 0; i < kTableFileStamps; ++i)
    if (!SameFile(now[i], base[i]) || now[i].size != base[i].size || now[i].modTime != base[i].modTime) {
      PostError(4, kMsgTableChangedElsewhere, name ? name : s->name, nullptr);
      return 0;
    }
  return 1;
}

}  // namespace cv

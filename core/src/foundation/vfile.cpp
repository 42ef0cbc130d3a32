// The virtual file table: entries, opening and closing with the MaxFiles limit and the
// idle list, the locked-file retry, binary access and the file probes.
//
// Sharing: mode 1 takes a shared lock on the open file (other writers denied), modes 2
// and 3 an exclusive one (all others denied). The locks are open-file-description locks,
// so two entries of this process on one file exclude each other just as two programs do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/process_end.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"
#include "foundation/folder_name_memo.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

bool BeforeFileChange(int fd, std::int64_t offset, std::int64_t length);

std::vector<VFileEntry> g_table;
int g_openOsHandles = 0;
int g_idleEntries = 0;
std::uint64_t g_writeOpens = 0;
int g_maxFiles = -1;  // read once at the first open
int g_fileTimeout = 0;
bool g_retryPrompt = true;
bool g_automationServer = false;
ProgramFileOptionHook g_programFileOption = nullptr;

int ClampMaxFiles(int n) {
  if (n < kMaxFilesMinimum) return kMaxFilesMinimum;
  if (n >= kMaxFilesDefault + 1) return kMaxFilesDefault;
  return n;
}

int OpenCount(const VFileEntry &e) { return static_cast<int>(e.flags & kVFileCountMask); }
void SetOpenCount(VFileEntry &e, int n) {
  e.flags = (e.flags & ~kVFileCountMask) | (static_cast<std::uint32_t>(n) & kVFileCountMask);
}
int EntryMode(const VFileEntry &e) { return static_cast<int>((e.flags >> kVFileModeShift) & 3); }
void SetEntryMode(VFileEntry &e, int mode) {
  e.flags = (e.flags & ~(3u << kVFileModeShift)) |
            (static_cast<std::uint32_t>(mode & 3) << kVFileModeShift);
}
bool HasOsHandles(const VFileEntry &e) { return e.descriptor >= 0 || e.stream; }
// Only files read stay open unused; a written file is closed at its last release.
bool IsIdle(const VFileEntry &e) {
  return (e.flags & kVFileInUse) && OpenCount(e) == 0 && HasOsHandles(e) &&
         EntryMode(e) == kVFileRead;
}

void EntryName(const VFileEntry &e, char *dst) {
  dst[0] = 0;
  if (e.name) strcpyn(dst, e.name->name, kMaxFileName);
}

void PostWithName(unsigned id, const VFileEntry &e) {
  char name[kMaxPath];
  VFileEntryPath(&e, name);
  PostError(4, id, name, nullptr);
}

// Takes a lock that mirrors the sharing of the mode; false when another holder has one.
bool LockForMode(int fd, int mode) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = mode == kVFileRead ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0 || (errno != EAGAIN && errno != EACCES);
}

// One attempt at the OS open; the runtime's error number on failure (0 on success).
// TryOsOpen's answer for a name that is no regular file (a pipe, a device, a folder).
constexpr int kErrNotRegular = -1;
// Its answer for a file that may not be written (its permissions, a read-only medium):
// unlike a lock another program holds, nothing will change that by waiting.
constexpr int kErrNotWritable = -2;

// A file opened to read is locked first and looked at once: that look, under the lock,
// both tells its kind and gives the time and length its entry keeps (`seen`, with
// `seenKnown` set). Other modes look again after the lock and any truncation.
int TryOsOpen(VFileEntry &e, int mode, int *fdOut, struct stat *seen, bool *seenKnown) {
  *seenKnown = false;
  char path[kMaxPath];
  std::string os;
  if (!VFileEntryPath(&e, path) || !PathToOsText(path, &os, kMaxOsPath)) return ENOENT;
  int flags = O_CLOEXEC;
  if (mode == kVFileRead) flags |= O_RDONLY;
  else if (mode == kVFileReadWrite) flags |= O_RDWR;
  else flags |= O_RDWR | O_CREAT;
  // Opened without waiting: a pipe under the name (a FIFO) would keep a reader waiting
  // for a writer for ever. What is not a regular file is no table, workspace or program
  // to read: it is refused at once. A device may still be written to (a copy sent to
  // /dev/null, /dev/full saying the disk is full), but a pipe, a socket or a folder not.
  int fd = ::open(os.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ENXIO) return kErrNotRegular;
    if (mode != kVFileRead && (errno == EACCES || errno == EPERM || errno == EROFS)) return kErrNotWritable;
    return errno;
  }
  if (flags & O_CREAT) ForgetFolderNameMemo();
  if (mode == kVFileRead) {
    const bool locked = LockForMode(fd, mode);
    if (::fstat(fd, seen) != 0) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    // What is not a regular file is refused as such, whether it took the lock or not.
    if (!S_ISREG(seen->st_mode)) {
      ::close(fd);
      return kErrNotRegular;
    }
    if (!locked) {
      ::close(fd);
      return EACCES;
    }
    *seenKnown = true;
    *fdOut = fd;
    return 0;
  }
  {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    if (!S_ISREG(st.st_mode) && (mode != kVFileCreate || !S_ISCHR(st.st_mode))) {
      ::close(fd);
      return kErrNotRegular;
    }
    // The status flags are the ones just asked for, without the wait: set as they are (the
    // access mode and the creation flags are not status flags and are left as they are),
    // with no call to read them back first. A regular file never waits, with the flag or
    // without (the system ignores it for one): it keeps the flag, and the call is saved on
    // each of the files a table opens.
    if (!S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, flags) == -1) {
      const int err = errno;
      ::close(fd);
      return err;
    }
  }
  if (mode != kVFileRead) {
    // A file whose write permission is off counts as read-only, whoever runs us.
    struct stat st;
    if (::fstat(fd, &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
      ::close(fd);
      return kErrNotWritable;
    }
  }
  if (!LockForMode(fd, mode)) {
    ::close(fd);
    return EACCES;
  }
  // Truncation waits for the lock, so a file someone else holds is never emptied.
  if (mode == kVFileCreate && (!BeforeFileChange(fd, 0, -1) || ::ftruncate(fd, 0) != 0)) {
    int err = errno;
    ::close(fd);
    return err;
  }
  *fdOut = fd;
  return 0;
}

const char *StreamMode(int mode) {
  return mode == kVFileRead ? "rb" : mode == kVFileReadWrite ? "r+b" : "w+b";
}

// Where the retries of one open of a locked file stand.
struct LockedRetries {
  std::uint32_t firstFailure = 0;  // the first failure of the quiet retries of a file timeout
  std::uint32_t waitingSince = 0;  // the unanswered box took Retry then: waits, bounded
  std::uint32_t pause = 0;         // hundredths of a second before the next of those tries
  bool idleClosed = false;         // our idle handles were let go before the first wait
};

// How long an open goes on trying a locked file once the box asking about it took Retry by
// itself (nobody to answer it: a batch run without an answer for it), and the longest pause
// between two of those tries. Hundredths of a second.
constexpr std::uint32_t kUnansweredWait = 1000;
constexpr std::uint32_t kUnansweredLongestPause = 50;

// Asks or decides whether a locked file is tried again. 1 retry, 0 give up (825 posted).
int LockedFileRetry(VFileEntry &e, int mode, LockedRetries *r) {
  if (!g_retryPrompt) {
    PostWithName(kMsgFileLocked, e);
    return 0;
  }
  if (r->waitingSince != 0) {
    // Nobody answered the box: tried again after a pause, without asking again, until the
    // bound; then the open gives up and says so.
    const std::uint32_t now = GetTickHundredths();
    if (now - r->waitingSince < kUnansweredWait) {
      ::usleep(r->pause * 10000u);
      r->pause = r->pause * 2 > kUnansweredLongestPause ? kUnansweredLongestPause : r->pause * 2;
      return 1;
    }
    char path[kMaxPath];
    VFileEntryPath(&e, path);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%u", kUnansweredWait / 100u);
    PostError(4, kMsgFileLockedGaveUp, path, seconds);
    PostWithName(kMsgFileLocked, e);
    return 0;
  }
  if (g_fileTimeout > 0) {
    std::uint32_t now = GetTickHundredths();
    if (r->firstFailure == 0) r->firstFailure = now ? now : 1;
    if (now - r->firstFailure < static_cast<std::uint32_t>(g_fileTimeout) * 100u) {
      ::usleep(20000);  // a pause, not a spin, between quiet retries
      return 1;
    }
  }
  if (g_automationServer || (g_fileTimeout == 0 && GetProgramFileOption())) {
    PostWithName(kMsgFileLocked, e);
    return 0;
  }
  // With the user interface suppressed nobody can answer: the open ends as Cancel.
  if (IsUserInterfaceSuppressed()) {
    PostWithName(kMsgFileLocked, e);
    return 0;
  }
  char path[kMaxPath];
  VFileEntryPath(&e, path);
  const char *question = LoadResString(mode == kVFileRead ? kMsgRetryReadQuestion
                                                          : kMsgRetryWriteQuestion);
  int answer = ShowButtonMessage("Retry", "Cancel", nullptr, question ? question : "%s", path);
  if (answer == 0 && !LastButtonMessageAnswered()) {
    // The box took Retry by itself: asking again would take it again at once, without end.
    // The file timeout, when one is set, was waited already: the open gives up now.
    if (g_fileTimeout > 0) {
      PostWithName(kMsgFileLocked, e);
      return 0;
    }
    const std::uint32_t now = GetTickHundredths();
    r->waitingSince = now ? now : 1;
    r->pause = 5;
    ::usleep(r->pause * 10000u);
    return 1;
  }
  if (answer == 0) {
    r->firstFailure = 0;
    return 1;
  }
  PostWithName(kMsgFileLocked, e);
  return 0;
}

// Closes the OS handles of other idle entries naming the same file; true when any.
bool CloseIdleTwins(const VFileEntry *self) {
  bool closed = false;
  for (std::size_t i = 0; i < g_table.size(); ++i) {
    VFileEntry &other = g_table[i];
    if (&other == self || !IsIdle(other) || !other.name || !self->name) continue;
    if (other.name->directory == self->name->directory &&
        std::strcmp(other.name->name, self->name->name) == 0) {
      VFileCloseOs(static_cast<int>(i) + kVFileFirstHandle);
      closed = true;
    }
  }
  return closed;
}

// Drops the blocks other entries naming the same file hold: an entry opened to write
// is about to change the file under them, and the file's time alone may not tell them
// afterwards (it moves in coarse steps).
void ForgetTwinBlocks(const VFileEntry *self) {
  if (!self->name) return;
  for (std::size_t i = 0; i < g_table.size(); ++i) {
    VFileEntry &other = g_table[i];
    if (&other == self || !(other.flags & kVFileInUse) || !other.name) continue;
    if (other.name->directory == self->name->directory &&
        std::strcmp(other.name->name, self->name->name) == 0)
      CacheForget(static_cast<int>(i) + kVFileFirstHandle);
  }
}

// Opens the OS handles of an entry; the entry's mode and stream bit are set. Keeps the
// open count when keepCount is set (an upgrade), else makes it 1.
int OpenOsHandles(int handle, VFileEntry *ep, int mode, bool stream, int *changed,
                  bool keepCount) {
  LockedRetries retries;
  for (;;) {
    VFileEntry &e = *ep;
    int fd = -1;
    int err;
    struct stat seen{};
    bool seenKnown = false;
    if (g_openOsHandles < GetMaxFiles()) {
      err = TryOsOpen(e, mode, &fd, &seen, &seenKnown);
    } else {
      err = EMFILE;
    }
    if (err == 0) {
      if (stream) {
        std::FILE *f = ::fdopen(fd, StreamMode(mode));
        if (!f) {
          ::close(fd);
          return -1;
        }
        e.stream = f;
        e.descriptor = -1;
      } else {
        e.descriptor = fd;
        e.stream = nullptr;
      }
      // The file's time and length from one look at it.
      struct stat st = seen;
      const bool known = seenKnown || ::fstat(fd, &st) == 0;
      // A stream to read from a file is sought to its start before its first read: the C
      // library then knows where it is, and tells its position and serves seeks within what
      // it read without asking the system each time.
      if (stream && mode == kVFileRead && known && S_ISREG(st.st_mode)) std::fseek(e.stream, 0, SEEK_SET);
      const std::int64_t now =
          known ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
      if (now != e.modTime) {
        CacheForget(handle);
        if (e.modTime != 0 && e.modTime != -1 && changed) *changed |= 1;
      }
      e.modTime = now;
      e.device = known ? static_cast<std::uint64_t>(st.st_dev) : 0;
      e.inode = known ? static_cast<std::uint64_t>(st.st_ino) : 0;
      if (mode != kVFileRead) ForgetTwinBlocks(&e);
      ++g_openOsHandles;
      if (!keepCount) SetOpenCount(e, 1);
      if (!stream) {
        e.length = known ? static_cast<std::int32_t>(st.st_size) : 0;
        e.position = 0;
      }
      return handle;
    }
    switch (err) {
      case ENOENT:
      case ENOTDIR:
        PostWithName(kMsgFileNotFound, e);
        return -1;
      case ENOSPC:
        PostWithName(kMsgDiskFull, e);
        return -1;
      case kErrNotRegular:
        PostWithName(kMsgNotRegularFile, e);
        return -1;
      case EEXIST:
        PostWithName(kMsgFileExists, e);
        return -1;
      case kErrNotWritable:
        // Said at once: no retry, no question whether to retry (create mode stays silent,
        // its caller says what could not be made).
        if (mode == kVFileCreate) return -1;
        PostWithName(kMsgFileNotWritable, e);
        return -1;
      case ENFILE:
      case EMFILE:
        if (VFileCloseLeastUsed()) continue;
        PostWithName(kMsgTooManyFiles, e);
        return -1;
      case EACCES:
      case EPERM:
      case ETXTBSY:
        // Our own idle handles of the same file hold its lock for nobody: let go first.
        if (CloseIdleTwins(ep)) continue;
        if (mode == kVFileCreate) return -1;
        // Before we wait for another program, the shared locks of our idle handles of other
        // files go: it may hold this file while it waits for one of those (a save locks the
        // data file, then the index file that an open of ours read first).
        if (!retries.idleClosed) {
          retries.idleClosed = true;
          for (std::size_t i = 0; i < g_table.size(); ++i)
            if (&g_table[i] != ep && IsIdle(g_table[i])) VFileCloseOs(static_cast<int>(i) + kVFileFirstHandle);
          continue;
        }
        if (LockedFileRetry(e, mode, &retries)) continue;
        return -1;
      default: {
        if (mode == kVFileCreate) return -1;
        char number[16];
        std::snprintf(number, sizeof number, "%d", err);
        char path[kMaxPath];
        VFileEntryPath(&e, path);
        PostError(4, kMsgFileOsError, number, path);
        return -1;
      }
    }
  }
}

}  // namespace

std::vector<VFileEntry> &VFileTable() { return g_table; }

VFileEntry *VFileEntryQuiet(int handle) {
  if (handle < kVFileFirstHandle) return nullptr;
  std::size_t index = static_cast<std::size_t>(handle - kVFileFirstHandle);
  if (index >= g_table.size() || !(g_table[index].flags & kVFileInUse)) return nullptr;
  return &g_table[index];
}

bool VFileEntryPath(const VFileEntry *entry, char *dst) {
  dst[0] = 0;
  if (!entry || !entry->name) return false;
  FileRecordPath(entry->name, dst);
  return dst[0] != 0;
}

std::int64_t OsModTime(const char *osPath) {
  struct stat st;
  if (::stat(osPath, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::int64_t DescriptorModTime(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

namespace {

// The watched files: told before their bytes change on disk. Saves watch their files
// while other threads may write others, so the list is looked at under its mutex, and
// only when it holds any.
struct ChangeWatch {
  dev_t device;
  ino_t inode;
  VFileChangeWatch watch;
  void *context;
};
std::mutex g_watchMutex;
std::vector<ChangeWatch> g_watches;
std::atomic<int> g_watchCount{0};

bool BeforeFileChange(int fd, std::int64_t offset, std::int64_t length) {
  if (g_watchCount.load(std::memory_order_acquire) == 0) return true;
  struct stat st;
  if (::fstat(fd, &st) != 0) return true;
  VFileChangeWatch watch = nullptr;
  void *context = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_watchMutex);
    for (const ChangeWatch &w : g_watches)
      if (w.device == st.st_dev && w.inode == st.st_ino) {
        watch = w.watch;
        context = w.context;
        break;
      }
  }
  return !watch || watch(context, offset, length);
}

}  // namespace

bool WriteAllAt(int fd, const void *data, std::size_t n, std::int64_t offset) {
  if (n > 0 && !BeforeFileChange(fd, offset, static_cast<std::int64_t>(n))) {
    if (errno == 0) errno = EIO;
    return false;
  }
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, offset);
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
    offset += w;
  }
  return true;
}

void NoteWriteError(VFileEntry *entry, int err) {
  if (entry && entry->writeError == 0) entry->writeError = err ? err : EIO;
}

int VFileIndex(int handle) {
  if (!VFileEntryQuiet(handle)) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", handle);
    PostError(4, kMsgBadFileHandle, number, nullptr);
    return -1;
  }
  return handle - kVFileFirstHandle;
}

VFileEntry *VFileEntryOf(int handle) { return VFileEntryQuiet(handle); }

int VFileTableSize() { return static_cast<int>(g_table.size()); }

int VFileFree(int handle) {
  int index = VFileIndex(handle);
  if (index < 0) return -1;
  // Written back before the blocks are forgotten: nothing the caller wrote is lost.
  VFileCloseOs(handle);
  CacheForget(handle);
  VFileEntry &e = g_table[static_cast<std::size_t>(index)];
  if (e.name) ffree2(&e.name);
  std::memset(&e, 0, sizeof e);
  e.descriptor = -1;
  return 0;
}

void FreeVFileTable() {
  for (std::size_t i = 0; i < g_table.size(); ++i)
    if (g_table[i].flags & kVFileInUse) VFileFree(static_cast<int>(i) + kVFileFirstHandle);
  std::vector<VFileEntry>().swap(g_table);
}

int VFileSetCharset(int handle, int charset) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e) return -1;
  e->charset = static_cast<std::int8_t>(charset);
  return 0;
}

int VFileGetCharset(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? e->charset : -1;
}

int VFileAccessMode(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? EntryMode(*e) : 1;
}

int VFileLength(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? e->length : -1;
}

int VFileOpenCount(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? OpenCount(*e) : 0;
}

std::int64_t VFileEntryTime(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? e->modTime : -1;
}

int VFileOpenOsHandles() { return g_openOsHandles; }
std::uint64_t VFileWriteOpens() { return g_writeOpens; }
int VFileIdleEntries() { return g_idleEntries; }

int GetMaxFiles() {
  if (g_maxFiles < 0) {
    PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, kMaxFilesDefault,
                        "MaxFiles", kRegReadNumber);
    g_maxFiles = ClampMaxFiles(static_cast<std::int32_t>(ReadRegistryValue(nullptr, 0)));
  }
  return g_maxFiles;
}

void SetMaxFiles(int limit) { g_maxFiles = limit < 0 ? -1 : ClampMaxFiles(limit); }
void SetFileTimeout(int seconds) { g_fileTimeout = seconds < 0 ? 0 : seconds; }
int GetFileTimeout() { return g_fileTimeout; }
bool SetFileRetryPrompt(bool enabled) {
  bool old = g_retryPrompt;
  g_retryPrompt = enabled;
  return old;
}
bool GetFileRetryPrompt() { return g_retryPrompt; }
void SetAutomationServerMode(bool on) { g_automationServer = on; }
void SetProgramFileOptionHook(ProgramFileOptionHook hook) { g_programFileOption = hook; }
int GetProgramFileOption() { return g_programFileOption ? g_programFileOption() : 0; }

int VFileModeFromOpenFlags(int flags) {
  if (flags & 0x100) return kVFileCreate;
  if (flags & 3) return kVFileReadWrite;
  return kVFileRead;
}

int VFileOpen(int handle, int mode, int streamAccess, int *changed) {
  if (handle < kVFileFirstHandle) return -1;
  if (VFileIndex(handle) < 0) return -1;
  if (mode < kVFileRead || mode > kVFileCreate) mode = kVFileRead;
  if (mode != kVFileRead) ++g_writeOpens;
  const bool stream = streamAccess != 0;
  VFileEntry *e = VFileEntryQuiet(handle);
  if (HasOsHandles(*e)) {
    const bool sameKind = ((e->flags & kVFileStreamBit) != 0) == stream;
    const int have = EntryMode(*e);
    const bool covers = have == mode || have == kVFileCreate ||
                        (have == kVFileReadWrite && mode == kVFileRead);
    if (sameKind && covers) {
      if (IsIdle(*e)) {
        --g_idleEntries;
        // The file may have changed on disk while idle: its blocks are stale then.
        int fd = e->stream ? ::fileno(e->stream) : e->descriptor;
        std::int64_t now = DescriptorModTime(fd);
        if (now != e->modTime) {
          CacheForget(handle);
          if (changed && e->modTime != 0 && e->modTime != -1) *changed |= 1;
          e->modTime = now;
          if (!stream) {
            struct stat st;
            if (::fstat(fd, &st) == 0) e->length = static_cast<std::int32_t>(st.st_size);
          }
        }
      }
      SetOpenCount(*e, OpenCount(*e) + 1);
      e->position = 0;
      if (e->stream) std::rewind(e->stream);
      return handle;
    }
    if (OpenCount(*e) > 0) {
      if (sameKind && have == kVFileRead && mode == kVFileReadWrite) {
        VFileCloseOs(handle);
        e = VFileEntryQuiet(handle);
        SetEntryMode(*e, kVFileReadWrite);
        if (OpenOsHandles(handle, e, kVFileReadWrite, stream, changed, true) == handle)
          return handle;
        // Back to reading so the other users keep their file.
        SetEntryMode(*e, kVFileRead);
        int saveChanged = 0;
        OpenOsHandles(handle, e, kVFileRead, stream, &saveChanged, true);
        return -1;
      }
      PostWithName(kMsgFileInUseOtherMode, *e);
      return -1;
    }
    VFileCloseOs(handle);
    e = VFileEntryQuiet(handle);
  }
  // Users may hold the file whose system handles were closed under them (a file moved
  // into place over it, as a saved index is): this open is one more, never the only one.
  const int holders = OpenCount(*e);
  SetEntryMode(*e, mode);
  if (stream) e->flags |= kVFileStreamBit;
  else e->flags &= ~kVFileStreamBit;
  e->idleAge = 1;
  for (VFileEntry &other : g_table)
    if (&other != e && IsIdle(other)) ++other.idleAge;
  if (mode == kVFileCreate) CacheForget(handle);
  const int opened = OpenOsHandles(handle, e, mode, stream, changed, false);
  if (opened == handle && holders > 0) SetOpenCount(*e, holders + 1);
  return opened;
}

int VFileOpenBinary(int handle, int mode, int *changed) {
  return VFileOpen(handle, mode, 0, changed);
}

int VFileOpenStream(int handle, int mode, int *changed) {
  int rc = VFileOpen(handle, mode, 1, changed);
  return rc < 0 ? 0 : rc;
}

int VFileRelease(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_table.size() ||
      !(g_table[static_cast<std::size_t>(index)].flags & kVFileInUse))
    return 0;
  VFileEntry &e = g_table[static_cast<std::size_t>(index)];
  int handle = index + kVFileFirstHandle;
  if (OpenCount(e) == 0) {
    char number[16];
    std::snprintf(number, sizeof number, "#%d", handle);
    PostError(4, kMsgFileNotOpen, number, nullptr);
    return 0;
  }
  SetOpenCount(e, OpenCount(e) - 1);
  if (OpenCount(e) == 0 && HasOsHandles(e)) {
    if (EntryMode(e) == kVFileRead) {
      ++g_idleEntries;
    } else if (VFileCloseOs(handle) < 0) {
      return 0;
    }
  }
  return 1;
}

int VFileClose(int handle) {
  int index = VFileIndex(handle);
  if (index < 0) return -1;
  return VFileRelease(index) ? 0 : -1;
}

int VFileCloseOs(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e) return -1;
  if (!HasOsHandles(*e)) return 0;
  if (IsIdle(*e)) --g_idleEntries;
  if (e->descriptor >= 0) {
    VFileFlushBlocks(handle);  // a block that cannot be written is noted on the entry
    if (::close(e->descriptor) != 0) NoteWriteError(e, errno);
    e->descriptor = -1;
    --g_openOsHandles;
  }
  if (e->stream) {
    // A write the stream buffered may fail only now; one that failed before is latched.
    if (EntryMode(*e) != kVFileRead && std::ferror(e->stream)) NoteWriteError(e, EIO);
    if (std::fclose(e->stream) != 0) NoteWriteError(e, errno);
    e->stream = nullptr;
    --g_openOsHandles;
  }
  char path[kMaxPath];
  std::string os;
  // A file that was only read keeps the time it had when it was opened: a change made
  // meanwhile by another process is then seen when it is opened again, and its blocks
  // read before are forgotten. One written through this entry is looked at again.
  if (EntryMode(*e) != kVFileRead) {
    e->modTime = -1;
    if (VFileEntryPath(e, path) && PathToOsText(path, &os, kMaxOsPath)) e->modTime = OsModTime(os.c_str());
  }
  if (e->writeError == 0) return 0;
  // What could not be written is told once, here, and its blocks have nowhere to go.
  CacheForget(handle);
  VFileTellWriteError(handle);
  return -1;
}

int VFileTellWriteError(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || e->writeError == 0) return 0;
  char path[kMaxPath];
  if (!VFileEntryPath(e, path)) path[0] = 0;
  const int err = e->writeError;
  e->writeError = 0;
  PostWriteError(path, err);
  return 1;
}

int VFileTakeWriteError(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e) return 0;
  const int err = e->writeError;
  e->writeError = 0;
  return err;
}

void VFileDiscardWrites(int handle) {
  if (!VFileEntryQuiet(handle)) return;
  CacheForget(handle);
  VFileTellWriteError(handle);
}

void PostWriteError(const char *path, int err) {
  if (err == 0) err = EIO;
  if (err == ENOSPC || err == EDQUOT) {
    PostError(4, kMsgDiskFullWrite, path, nullptr);
  } else if (err == ENOENT || err == ENOTDIR) {
    PostError(4, kMsgFileNotFound, path, nullptr);
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "%d", err);
    PostError(4, kMsgFileOsError, number, path);
  }
}

int HasDiskFullError() { return HasError(kMsgDiskFullWrite) || HasError(kMsgDiskFull); }

int VFileCloseOsIfOpen(int handle) {
  if (VFileIndex(handle) < 0) return -1;
  VFileEntry *e = VFileEntryQuiet(handle);
  return HasOsHandles(*e) ? VFileCloseOs(handle) : 0;
}

int VFileSyncOs(int handle, int toDisk) {
  if (VFileIndex(handle) < 0) return -1;
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!HasOsHandles(*e)) return 0;
  VFileFlushBlocks(handle);  // a block that cannot be written is noted on the entry
  if (e->descriptor >= 0 && toDisk && ::fsync(e->descriptor) != 0) NoteWriteError(e, errno);
  if (e->stream) {
    if (std::fflush(e->stream) != 0 || std::ferror(e->stream)) NoteWriteError(e, errno ? errno : EIO);
    else if (toDisk && ::fsync(::fileno(e->stream)) != 0) NoteWriteError(e, errno);
  }
  if (e->writeError == 0) return 0;
  CacheForget(handle);
  VFileTellWriteError(handle);
  return -1;
}

void VFileCloseIdle() {
  for (std::size_t i = 0; i < g_table.size(); ++i)
    if (IsIdle(g_table[i])) VFileCloseOs(static_cast<int>(i) + kVFileFirstHandle);
}

void VFileCloseAllIdle() { VFileCloseIdle(); }

int VFileCloseLeastUsed() {
  std::size_t best = g_table.size();
  for (std::size_t i = 0; i < g_table.size(); ++i) {
    if (!IsIdle(g_table[i])) continue;
    if (best == g_table.size() || g_table[i].idleAge > g_table[best].idleAge) best = i;
  }
  if (best == g_table.size()) return 0;
  VFileCloseOs(static_cast<int>(best) + kVFileFirstHandle);
  return 1;
}

int VFileSeek(int handle, std::int32_t offset, int origin) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e) return -1;
  std::int64_t pos = e->position;
  switch (origin) {
    case 0: pos = offset; break;
    case 1: pos = static_cast<std::int64_t>(e->position) + offset; break;
    case 2: pos = static_cast<std::int64_t>(e->length) + offset; break;
    default: return e->position;
  }
  if (pos < 0 || pos > INT32_MAX) return -1;
  e->position = static_cast<std::int32_t>(pos);
  return e->position;
}

int VFileTell(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? e->position : -1;
}

int VFileRead(int handle, void *buffer, int n) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || n < 0 || (n > 0 && !buffer)) return -1;
  if (e->descriptor < 0) return -1;
  if (n == 0) return 0;
  if (VFileCacheActive()) return CacheRead(e, handle, buffer, n);
  char *p = static_cast<char *>(buffer);
  int total = 0;
  while (total < n) {
    ssize_t r = ::pread(e->descriptor, p + total, static_cast<std::size_t>(n - total),
                        static_cast<std::int64_t>(e->position) + total);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    total += static_cast<int>(r);
  }
  e->position += total;
  return total;
}

int VFileReadAround(int handle, void *buffer, int n) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || n <= 0 || !buffer || e->descriptor < 0 || !VFileCacheActive()) return VFileRead(handle, buffer, n);
  return CacheReadAround(e, handle, buffer, n);
}

int VFileWrite(int handle, const void *buffer, int n) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || n < 0 || (n > 0 && !buffer)) return -1;
  if (e->descriptor < 0 || EntryMode(*e) == kVFileRead) return -1;
  if (n == 0) return 0;
  if (static_cast<std::int64_t>(e->position) + n > INT32_MAX) return -1;
  if (VFileCacheActive()) return CacheWrite(e, handle, buffer, n);
  if (!WriteAllAt(e->descriptor, buffer, static_cast<std::size_t>(n), e->position)) {
    NoteWriteError(e, errno);
    return -1;
  }
  e->position += n;
  if (e->position > e->length) e->length = e->position;
  return n;
}

int VFileReadText(int handle, char *buffer, int n) {
  if (!buffer || n < 0) return -1;
  int got = VFileRead(handle, buffer, n);
  if (got < 0) {
    buffer[0] = 0;
    return got;
  }
  buffer[got] = 0;
  int from = VFileGetCharset(handle);
  int to = SystemCharset();
  if (got > 0 && from > 0 && from != to) ConvertCharset(buffer, from, to);
  return got;
}

int SetFileSize(int descriptor, std::int64_t size) {
  if (descriptor < 0 || size < 0) return -1;
  if (!BeforeFileChange(descriptor, size, -1)) return -1;
  return ::ftruncate(descriptor, size) == 0 ? 0 : -1;
}

int VFileTruncate(int handle, std::int32_t length) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || e->descriptor < 0 || length < 0) return -1;
  if (EntryMode(*e) != kVFileRead && CacheGrowByBlocks(e, handle, length)) {
    e->length = length;
    return 0;
  }
  if (SetFileSize(e->descriptor, length) != 0) {
    NoteWriteError(e, errno);
    return -1;
  }
  std::int32_t old = e->length;
  CacheTruncate(handle, old, length);
  e->length = length;
  return 0;
}

int VFileCopy(int from, int to, int append) {
  if (!VFileEntryQuiet(from) || !VFileEntryQuiet(to)) {
    VFileIndex(VFileEntryQuiet(from) ? to : from);
    return 0;
  }
  VFileFlushBlocks(from);
  if (VFileOpenBinary(from, kVFileRead, nullptr) < 0) return 0;
  if (VFileOpenBinary(to, append ? kVFileReadWrite : kVFileCreate, nullptr) < 0) {
    VFileClose(from);
    return 0;
  }
  // The copy bypasses the cache: the destination's blocks are written back and dropped.
  VFileDropBlocks(to);
  VFileEntry *src = VFileEntryQuiet(from);
  VFileEntry *dst = VFileEntryQuiet(to);
  std::int64_t out = append ? dst->length : 0;
  std::int64_t in = 0;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    ssize_t r = ::pread(src->descriptor, buffer, sizeof buffer, in);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ok = false;
      break;
    }
    if (r == 0) break;
    if (!WriteAllAt(dst->descriptor, buffer, static_cast<std::size_t>(r), out)) {
      NoteWriteError(dst, errno);
      ok = false;
      break;
    }
    in += r;
    out += r;
  }
  dst->length = static_cast<std::int32_t>(out);
  dst->position = 0;
  if (!ok) {
    char name[kMaxPath];
    EntryName(*dst, name);
    PostError(4, kMsgCopyFailed, name, nullptr);
  }
  VFileClose(from);
  if (VFileClose(to) < 0) ok = false;
  return ok ? 1 : 0;
}

int IsCompoundDocumentFile(const char *path) {
  char os[4 * kMaxPath];
  if (!path || !PathToOs(path, os, sizeof os)) return 0;
  int fd = ::open(os, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char magic[8];
  ssize_t r = ::pread(fd, magic, sizeof magic, 0);
  ::close(fd);
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return r == 8 && std::memcmp(magic, kSignature, 8) == 0 ? 1 : 0;
}

int StatFile(const char *path, struct stat *st) {
  std::string os;
  if (!path || !st || std::strlen(path) >= kMaxPath || !PathToOsText(path, &os, kMaxOsPath))
    return -1;
  return ::stat(os.c_str(), st);
}

int RenameFile(const char *from, const char *to) {
  char a[4 * kMaxPath], b[4 * kMaxPath];
  if (!from || !to || std::strlen(from) >= kMaxPath || std::strlen(to) >= kMaxPath ||
      !PathToOs(from, a, sizeof a) || !PathToOs(to, b, sizeof b))
    return -1;
  const int rc = std::rename(a, b);
  if (rc == 0) ForgetFolderNameMemo();
  return rc;
}

int RenameFileNoReplace(const char *from, const char *to) {
  char a[4 * kMaxPath], b[4 * kMaxPath];
  if (!from || !to || std::strlen(from) >= kMaxPath || std::strlen(to) >= kMaxPath ||
      !PathToOs(from, a, sizeof a) || !PathToOs(to, b, sizeof b))
    return -1;
  int rc = ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    struct stat st;
    if (::lstat(b, &st) == 0) {
      errno = EEXIST;
      return -1;
    }
    rc = std::rename(a, b);
  }
  if (rc == 0) ForgetFolderNameMemo();
  return rc;
}

int RemoveFile(const char *path) {
  char os[4 * kMaxPath];
  if (!path || std::strlen(path) >= kMaxPath || !PathToOs(path, os, sizeof os)) return -1;
  const int rc = ::unlink(os);
  if (rc == 0) ForgetFolderNameMemo();
  return rc;
}

int CheckFileAccess(const char *path, int mode) {
  // Whether it is there at all: a folder the open folder memo read tells without a look.
  if (mode == 0) {
    const int memo = FolderNameMemoPresence(path);
    if (memo >= 0) return memo == 1 ? 0 : -1;
  }
  std::string os;
  if (!path || std::strlen(path) >= kMaxPath || !PathToOsText(path, &os, kMaxOsPath)) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  if (::access(os.c_str(), how) != 0) return -1;
  if (mode & 2) {
    // The write permission bits stand for the read-only attribute, even for root.
    struct stat st;
    if (::stat(os.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
        !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
      return -1;
  }
  return 0;
}

int IsFileLocked(const char *path) {
  // The probe's own errors are dropped; the caller's stay as they were.
  auto saved = std::make_unique<SavedErrors>();
  SaveErrors(saved.get());
  bool old = SetFileRetryPrompt(false);
  int handle = NewVFileHandleUnchecked(path, kKindRaster);
  int locked = 1;
  if (handle) {
    if (VFileOpenBinary(handle, kVFileReadWrite, nullptr) >= 0) {
      locked = 0;
      VFileClose(handle);
    }
    VFileFree(handle);
  }
  SetFileRetryPrompt(old);
  RestoreErrors(saved.get());
  return locked;
}

namespace {

// Whether a file could be made under the name, without ever making one there: a run
// killed while it looked would leave an empty file under the name the user gave. The
// name itself must be free (a dangling link counts as taken) and short enough for its
// folder, and a file of a hidden name of our own (removed at once, or by the next writer
// in the folder when the run is killed meanwhile) must be made in the folder. 1 it could,
// 0 it could not, -1 something is under the name.
int ProbeByCreating(const char *path) {
  FileRecord record;
  if (!MakeFileRecord(path, &record, kKindRaster)) return 0;
  char full[kMaxPath];
  FileRecordPath(&record, full);
  char os[4 * kMaxPath];
  if (!PathToOs(full, os, sizeof os)) return 0;
  struct stat there;
  if (::lstat(os, &there) == 0) return -1;
  if (errno != ENOENT) return 0;
  std::string osPath = os;
  const std::size_t slash = osPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? osPath : osPath.substr(slash + 1);
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name.empty() || (longest > 0 && name.size() > static_cast<std::size_t>(longest))) return 0;
  const std::string probe = HiddenNameBeside(folder, ".probe");
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  ::close(fd);
  ::unlink(probe.c_str());
  return 1;
}

}  // namespace

int CanWriteFile(const char *path, int checkLock) {
  if (!path || !*path) return 0;
  bool exists = CheckFileAccess(path, 0) == 0;
  // An existing file is not probed unless its lock is asked about: the answer is no.
  if (exists && !checkLock) return 0;
  // Whatever the probes post is theirs; the caller's errors stay as they were.
  auto saved = std::make_unique<SavedErrors>();
  SaveErrors(saved.get());
  int answer = 0;
  if (!exists) {
    int made = ProbeByCreating(path);
    // Made by someone else just now: it is an existing file after all. Anything else
    // there (a dangling link) cannot be written safely.
    if (made < 0 && CheckFileAccess(path, 0) == 0) exists = true;
    else answer = made > 0 ? 1 : 0;
  }
  if (exists && checkLock) answer = IsFileLocked(path) ? 0 : 1;
  RestoreErrors(saved.get());
  return answer;
}

void VFileShutdown() {
  VFileCloseIdle();
  VFileFlushBlocks(-1);
  // What the cache held is written by now; its blocks are no one's.
  CacheFree(ProcessEndsWithSession());
}

int VFileWatchChanges(int descriptor, VFileChangeWatch watch, void *context) {
  struct stat st;
  if (descriptor < 0 || !watch || ::fstat(descriptor, &st) != 0) return 0;
  std::lock_guard<std::mutex> hold(g_watchMutex);
  g_watches.push_back({st.st_dev, st.st_ino, watch, context});
  g_watchCount.store(static_cast<int>(g_watches.size()), std::memory_order_release);
  return 1;
}

void VFileEndWatch(void *context) {
  std::lock_guard<std::mutex> hold(g_watchMutex);
  for (std::size_t i = g_watches.size(); i-- > 0;)
    if (g_watches[i].context == context) g_watches.erase(g_watches.begin() + static_cast<std::ptrdiff_t>(i));
  g_watchCount.store(static_cast<int>(g_watches.size()), std::memory_order_release);
}

}  // namespace cv

/* A library the tests preload into a launcher they start, to kill it at a chosen step of a
 * write. Every call that changes what a folder holds (a file opened for writing or made,
 * renamed, removed, a folder made or removed) counts as a step when it names a path inside
 * the folder CV_STEP_KILL_DIR; the process sends itself SIGKILL just before step
 * CV_STEP_KILL_AT (from 1) is done (CV_STEP_KILL_SIGNAL names another signal to send there
 * instead, after which the process goes on: a request to end the run). With CV_STEP_KILL_LOG set each step is written to that
 * file ("<n> <call> <path>"), and a process that ends on its own writes "end <n>" there.
 * With CV_STEP_KILL_SNAPSHOTS naming a folder (outside the watched one), the folder as it is
 * just before each step n is copied, subfolders and permissions with it, into
 * "<snapshots>/<n>": what a kill at step n would have left, for one whole run instead of one
 * run killed at each step (the process's other threads are held at their own steps while
 * the copy is made).
 * With CV_STEP_KILL_WRITES set, each write into a file of the folder (write, pwrite, writev,
 * ftruncate on a descriptor of a file inside it) is a step too: a writer that changes a
 * file in place is then stopped between two of its writes. The writes stdio makes inside
 * the C library are not seen one by one: a stream opened for writing counts a step when it
 * is flushed or closed (what it held goes into the file then).
 * Nothing else is changed: every call goes on to the system's own. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_folder[PATH_MAX];
static size_t g_folderLength;
static long g_killAt;
static int g_signal = SIGKILL;
static int g_log = -1;
static atomic_long g_steps;
static int g_ready;
static int g_writes;
static char g_snapshots[PATH_MAX];
static pthread_mutex_t g_snapshotLock = PTHREAD_MUTEX_INITIALIZER;

static void Setup(void) {
  if (g_ready) return;
  g_ready = 1;
  const char *folder = getenv("CV_STEP_KILL_DIR");
  const char *at = getenv("CV_STEP_KILL_AT");
  const char *log = getenv("CV_STEP_KILL_LOG");
  if (folder && *folder && strlen(folder) + 2 < sizeof g_folder) {
    strcpy(g_folder, folder);
    g_folderLength = strlen(g_folder);
    while (g_folderLength > 1 && g_folder[g_folderLength - 1] == '/') g_folder[--g_folderLength] = 0;
  }
  g_killAt = at ? strtol(at, NULL, 10) : 0;
  const char *snapshots = getenv("CV_STEP_KILL_SNAPSHOTS");
  if (snapshots && *snapshots && strlen(snapshots) + 32 < sizeof g_snapshots) strcpy(g_snapshots, snapshots);
  const char *writes = getenv("CV_STEP_KILL_WRITES");
  g_writes = writes && *writes && *writes != '0';
  const char *signal = getenv("CV_STEP_KILL_SIGNAL");
  if (signal && *signal) g_signal = (int)strtol(signal, NULL, 10);
  if (log && *log) {
    int (*realOpen)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    if (realOpen) g_log = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

static void WriteLog(const char *text) {
  if (g_log < 0) return;
  static ssize_t (*realWrite)(int, const void *, size_t);
  if (!realWrite) realWrite = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  if (!realWrite) return;
  ssize_t ignored = realWrite(g_log, text, strlen(text));
  (void)ignored;
}

static void AtEnd(void) __attribute__((destructor));
static void AtEnd(void) {
  char line[64];
  snprintf(line, sizeof line, "end %ld\n", (long)atomic_load(&g_steps));
  WriteLog(line);
}

/* Whether the path (relative to the folder of `dirfd`) lies in the watched folder. */
static int Inside(int dirfd, const char *path) {
  if (!path || !g_folderLength) return 0;
  char full[PATH_MAX * 2];
  if (path[0] == '/') {
    snprintf(full, sizeof full, "%s", path);
  } else {
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
      if (!getcwd(base, sizeof base)) return 0;
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
      const ssize_t n = readlink(link, base, sizeof base - 1);
      if (n <= 0) return 0;
      base[n] = 0;
    }
    snprintf(full, sizeof full, "%s/%s", base, path);
  }
  return strncmp(full, g_folder, g_folderLength) == 0 && full[g_folderLength] == '/';
}

/* Copies the folder `from` (its files, their permissions, and its subfolders) to `to`. */
static void CopyTree(const char *from, const char *to) {
  struct stat folder;
  if (stat(from, &folder) != 0 || mkdir(to, 0700) != 0) return;
  DIR *d = opendir(from);
  if (d) {
    struct dirent *e;
    while ((e = readdir(d)) != NULL) {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
      char source[PATH_MAX], target[PATH_MAX];
      snprintf(source, sizeof source, "%s/%s", from, e->d_name);
      snprintf(target, sizeof target, "%s/%s", to, e->d_name);
      struct stat st;
      if (lstat(source, &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        CopyTree(source, target);
      } else if (S_ISREG(st.st_mode)) {
        const int in = open(source, O_RDONLY | O_CLOEXEC);
        if (in < 0) continue;
        const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0) {
          char buffer[65536];
          ssize_t got;
          while ((got = read(in, buffer, sizeof buffer)) > 0)
            if (write(out, buffer, (size_t)got) != got) break;
          fchmod(out, st.st_mode & 07777);
          close(out);
        }
        close(in);
      }
    }
    closedir(d);
  }
  chmod(to, folder.st_mode & 07777);
}

static void Step(const char *call, int dirfd, const char *path, const char *other) {
  Setup();
  if (!Inside(dirfd, path) && !Inside(dirfd, other)) return;
  /* Held while a snapshot is made, so no other thread's step changes the folder meanwhile. */
  const int snapshot = g_snapshots[0] != 0;
  if (snapshot) pthread_mutex_lock(&g_snapshotLock);
  const long n = atomic_fetch_add(&g_steps, 1) + 1;
  if (snapshot) {
    char to[PATH_MAX];
    const int length = snprintf(to, sizeof to, "%s/%ld", g_snapshots, n);
    /* A snapshot whose path does not fit is not made, rather than made under a cut name. */
    if (length > 0 && (size_t)length < sizeof to) CopyTree(g_folder, to);
    pthread_mutex_unlock(&g_snapshotLock);
  }
  if (g_log >= 0) {
    char line[PATH_MAX * 3];
    snprintf(line, sizeof line, "%ld %s %s%s%s\n", n, call, path ? path : "", other ? " " : "", other ? other : "");
    WriteLog(line);
  }
  if (g_killAt > 0 && n == g_killAt) kill(getpid(), g_signal);
}

static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }
static int WritesMode(const char *mode) { return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')); }

#define NEXT(fn)                \
  static __typeof__(&fn) real; \
  if (!real) real = (__typeof__(&fn))dlsym(RTLD_NEXT, #fn)

int rename(const char *from, const char *to) {
  NEXT(rename);
  Step("rename", AT_FDCWD, from, to);
  return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) {
  NEXT(renameat);
  Step("rename", fromDir, from, NULL);
  if (!Inside(fromDir, from)) Step("rename", toDir, to, NULL);
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags) {
  NEXT(renameat2);
  Step("rename", fromDir, from, NULL);
  if (!Inside(fromDir, from)) Step("rename", toDir, to, NULL);
  return real(fromDir, from, toDir, to, flags);
}

int unlink(const char *path) {
  NEXT(unlink);
  Step("unlink", AT_FDCWD, path, NULL);
  return real(path);
}

int unlinkat(int dir, const char *path, int flags) {
  NEXT(unlinkat);
  Step("unlink", dir, path, NULL);
  return real(dir, path, flags);
}

int remove(const char *path) {
  NEXT(remove);
  Step("unlink", AT_FDCWD, path, NULL);
  return real(path);
}

int rmdir(const char *path) {
  NEXT(rmdir);
  Step("rmdir", AT_FDCWD, path, NULL);
  return real(path);
}

int mkdir(const char *path, mode_t mode) {
  NEXT(mkdir);
  Step("mkdir", AT_FDCWD, path, NULL);
  return real(path, mode);
}

int link(const char *from, const char *to) {
  NEXT(link);
  Step("link", AT_FDCWD, to, NULL);
  return real(from, to);
}

int truncate(const char *path, off_t length) {
  NEXT(truncate);
  Step("truncate", AT_FDCWD, path, NULL);
  return real(path, length);
}

#define OPEN_LIKE(name, call)                                                  \
  int name(const char *path, int flags, ...) {                                 \
    NEXT(name);                              \
    mode_t mode = 0;                                                           \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                       \
      va_list a;                                                               \
      va_start(a, flags);                                                      \
      mode = va_arg(a, mode_t);                                                \
      va_end(a);                                                               \
    }                                                                          \
    if (Writes(flags)) Step(call, AT_FDCWD, path, NULL);                       \
    return real(path, flags, mode);                                            \
  }
OPEN_LIKE(open, "open")
OPEN_LIKE(open64, "open")

#define OPENAT_LIKE(name)                                                      \
  int name(int dir, const char *path, int flags, ...) {                        \
    NEXT(name);                         \
    mode_t mode = 0;                                                           \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                       \
      va_list a;                                                               \
      va_start(a, flags);                                                      \
      mode = va_arg(a, mode_t);                                                \
      va_end(a);                                                               \
    }                                                                          \
    if (Writes(flags)) Step("open", dir, path, NULL);                          \
    return real(dir, path, flags, mode);                                       \
  }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

int creat(const char *path, mode_t mode) {
  NEXT(creat);
  Step("open", AT_FDCWD, path, NULL);
  return real(path, mode);
}

int creat64(const char *path, mode_t mode) {
  NEXT(creat64);
  Step("open", AT_FDCWD, path, NULL);
  return real(path, mode);
}

FILE *fopen(const char *path, const char *mode) {
  NEXT(fopen);
  if (WritesMode(mode)) Step("open", AT_FDCWD, path, NULL);
  return real(path, mode);
}

FILE *fopen64(const char *path, const char *mode) {
  NEXT(fopen64);
  if (WritesMode(mode)) Step("open", AT_FDCWD, path, NULL);
  return real(path, mode);
}

FILE *freopen(const char *path, const char *mode, FILE *stream) {
  NEXT(freopen);
  if (path && WritesMode(mode)) Step("open", AT_FDCWD, path, NULL);
  return real(path, mode, stream);
}

/* A write through a descriptor: a step when the descriptor is a file of the folder and
 * writes are counted. */
static void WriteStep(const char *call, int fd) {
  Setup();
  if (!g_writes || fd < 0 || fd == g_log || !g_folderLength) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  if (path[0] != '/') return;
  Step(call, AT_FDCWD, path, NULL);
}

ssize_t write(int fd, const void *buffer, size_t size) {
  NEXT(write);
  WriteStep("write", fd);
  return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset) {
  NEXT(pwrite);
  WriteStep("write", fd);
  return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t size, off64_t offset) {
  NEXT(pwrite64);
  WriteStep("write", fd);
  return real(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec *parts, int count) {
  NEXT(writev);
  WriteStep("write", fd);
  return real(fd, parts, count);
}

int ftruncate(int fd, off_t length) {
  NEXT(ftruncate);
  WriteStep("truncate", fd);
  return real(fd, length);
}

/* A stream of the folder's that writes hands what it holds to its file when flushed or
 * closed: a step, as its write would be. */
static void StreamStep(const char *call, FILE *stream) {
  if (!stream) return;
  const int fd = fileno(stream);
  if (fd < 0) return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return;
  WriteStep(call, fd);
}

int fflush(FILE *stream) {
  NEXT(fflush);
  StreamStep("write", stream);
  return real(stream);
}

int fclose(FILE *stream) {
  NEXT(fclose);
  StreamStep("write", stream);
  return real(stream);
}

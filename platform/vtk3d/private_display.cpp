// An X server of the process's own for the scenes of a run without a display (a batch run
// on a server): Xvfb, started on the first scene, with Mesa's software OpenGL behind its
// GLX. It is the process's alone: it listens on no network, picks a free display number
// itself (-displayfd), and takes only clients that show the cookie of a fresh authority
// file in a private folder; the process shows it through Xlib's default authorization, so
// nothing of it reaches the environment (programs the run starts see no display).
//
// It ends with the process however the process ends: it is told to end when the process
// that started it dies (the parent-death signal, set in the child before it runs the
// server, so that even a process killed outright takes it along), and it ends by itself
// when its last client goes (-terminate), the process's one connection being kept for the
// whole run. A server that cannot start is told by its reason.
#include "platform/vtk3d/private_display.h"

#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char *kCookieName = "MIT-MAGIC-COOKIE-1";
constexpr int kCookieSize = 16;
// How long the server may take to listen.
constexpr int kStartMilliseconds = 20000;

struct PrivateServer {
  pid_t pid = -1;
  std::string name;     // ":N"
  std::string folder;   // the private folder of its authority file
  Display *display = nullptr;
  std::string failure;  // why it could not be started (kept: it is tried once)
  bool tried = false;
};

PrivateServer &Server() {
  static PrivateServer server;
  return server;
}

bool RandomBytes(unsigned char *out, int count) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, out + got, static_cast<std::size_t>(count - got));
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  ::close(fd);
  return got == count;
}

void PutField(std::string *out, const void *bytes, int size) {
  out->push_back(static_cast<char>((size >> 8) & 0xFF));
  out->push_back(static_cast<char>(size & 0xFF));
  out->append(static_cast<const char *>(bytes), static_cast<std::size_t>(size));
}

// The authority file the server reads its one cookie from: any address, any display.
bool WriteAuthority(const std::string &path, const unsigned char *cookie) {
  std::string record;
  const unsigned short family = FamilyWild;
  record.push_back(static_cast<char>((family >> 8) & 0xFF));
  record.push_back(static_cast<char>(family & 0xFF));
  PutField(&record, "", 0);
  PutField(&record, "", 0);
  PutField(&record, kCookieName, static_cast<int>(std::strlen(kCookieName)));
  PutField(&record, cookie, kCookieSize);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  return ::close(fd) == 0 && written;
}

void RemoveFolder(const std::string &folder) {
  if (folder.empty()) return;
  ::unlink((folder + "/authority").c_str());
  ::rmdir(folder.c_str());
}

// Starts the server; its display name, or "" with the reason.
std::string Start(PrivateServer *s) {
  const char *temp = std::getenv("TMPDIR");
  std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/cv3d-display-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    s->failure = std::string("no private folder for the display: ") + std::strerror(errno);
    return "";
  }
  s->folder = pattern;
  const std::string authority = s->folder + "/authority";
  unsigned char cookie[kCookieSize];
  if (!RandomBytes(cookie, kCookieSize) || !WriteAuthority(authority, cookie)) {
    s->failure = "the display's authority file could not be written";
    RemoveFolder(s->folder);
    s->folder.clear();
    return "";
  }
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    s->failure = std::string("no pipe for the display: ") + std::strerror(errno);
    RemoveFolder(s->folder);
    s->folder.clear();
    return "";
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: nothing but what may follow a fork, then the server. Signals as a new
    // program has them (the run may block or ignore some for its own handling), so that the
    // parent-death signal ends it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT}) ::signal(signal, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(126);  // the process died before the signal was set
    // The end of the pipe that tells the display becomes descriptor 3, the one the server is
    // told of; standard input and output go nowhere; no other descriptor of the run stays.
    if (ready[1] == 3) ::fcntl(3, F_SETFD, 0);
    else if (::dup2(ready[1], 3) != 3) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::close_range(4, ~0U, 0);
    // Its own process group: a signal meant for the run's terminal group is the run's to
    // handle; the server ends when the run does.
    ::setpgid(0, 0);
    const char *argv[] = {"Xvfb",      "-displayfd", "3",       "-auth", authority.c_str(),
                          "-nolisten", "tcp",        "-screen", "0",     "1280x1024x24",
                          "-terminate", "-nocursor", nullptr};
    ::execvp("Xvfb", const_cast<char *const *>(argv));
    ::_exit(127);
  }
  ::close(ready[1]);
  if (pid < 0) {
    ::close(ready[0]);
    s->failure = std::string("the X server could not be started: ") + std::strerror(errno);
    RemoveFolder(s->folder);
    s->folder.clear();
    return "";
  }
  s->pid = pid;
  // The display number, written once the server listens; an end of the pipe before it is a
  // server that did not start.
  std::string number;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ready[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[32];
    const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  ::close(ready[0]);
  const std::size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    s->pid = -1;
    s->failure = WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "DISPLAY is not set and no X server of its own (Xvfb) could be started"
                     : "DISPLAY is not set and the X server of its own (Xvfb) did not start";
    RemoveFolder(s->folder);
    s->folder.clear();
    return "";
  }
  // Clients show the cookie: Xlib gives it to every connection this process opens.
  static unsigned char kept[kCookieSize];
  std::memcpy(kept, cookie, sizeof kept);
  static char name[] = "MIT-MAGIC-COOKIE-1";
  XSetAuthorization(name, static_cast<int>(std::strlen(name)), reinterpret_cast<char *>(kept), kCookieSize);
  number.resize(end);
  number.insert(number.begin(), ':');
  return number;
}

}  // namespace

Display *OpenPrivateDisplay(std::string *failure) {
  PrivateServer &s = Server();
  if (s.display) return s.display;
  if (s.tried) {
    if (failure) *failure = s.failure;
    return nullptr;
  }
  s.tried = true;
  s.name = Start(&s);
  if (!s.name.empty()) {
    s.display = XOpenDisplay(s.name.c_str());
    if (!s.display) s.failure = "the X server of its own (Xvfb, display " + s.name + ") takes no connection";
  }
  // The server has read its authority file: nothing of it needs to stay on disk.
  RemoveFolder(s.folder);
  s.folder.clear();
  if (!s.display && s.pid > 0) {
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
    s.pid = -1;
  }
  if (!s.display && failure) *failure = s.failure;
  return s.display;
}

namespace {

// A run that ends the ordinary way tells the server at once (it would also end by itself
// with the run's connection, or by the parent-death signal); the scenes may still hold the
// connection, so it is left to the process's end.
struct EndWithTheRun {
  ~EndWithTheRun() {
    if (Server().pid > 0) ::kill(Server().pid, SIGTERM);
  }
} g_endWithTheRun;

}  // namespace

void ClosePrivateDisplay() {
  PrivateServer &s = Server();
  if (s.display) XCloseDisplay(s.display);
  s.display = nullptr;
  if (s.pid > 0) {
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
  }
  s.pid = -1;
}

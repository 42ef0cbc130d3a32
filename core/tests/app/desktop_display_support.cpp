/*
 * Drives a desktop process from outside, through shell commands whose printed text is the result.
 * DesktopRun forks the launcher and keeps its process id, which the window searches and the bus
 * name are both built from. DesktopSession puts the pieces together in Start: display lock,
 * private bus, run, frame, then a first answer over the bus; its statements, clicks and searches
 * use the run made there, so Start comes first. Waiting is done by polling with short pauses, and
 * a wait that runs out gives an empty text or false.
 */
#include "desktop_display_support.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace desktopdisplay {

// The display is checked first, and without one the programs are not looked at. With xdotool and
// gdbus both absent the answer is "these programs are needed: xdotool, gdbus".
std::string MissingForDisplayTest(const std::vector<std::string> &programs, const char *displayVariable) {
  const char *display = std::getenv(displayVariable);
  // A variable set to an empty text counts as no display.
  if (!display || !display[0])
    return std::string("no test display (") + displayVariable +
           "): start the tests' servers with scripts/test_servers.sh";
  std::string missing;
  for (const std::string &p : programs)
    if (std::system(("command -v '" + p + "' > /dev/null").c_str()) != 0) missing += (missing.empty() ? "" : ", ") + p;
  return missing.empty() ? "" : "these programs are needed: " + missing;
}

std::string Shell(const std::string &command) { return apptest::ShellOutput(command); }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Takes the first place where name and "=" stand together and reads the digits after them: in
// "WIDTH=360\nHEIGHT=200", WIDTH starts at 0, 6 characters are skipped and atoi stops at the line
// break with 360.
int GeometryValue(const std::string &shell, const std::string &name) {
  const std::size_t at = shell.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

std::string Quoted(const std::string &text) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote put in and the quoting opened again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

DisplayLock::DisplayLock(const std::string &display) : fd_(apptest::LockTestDisplay(display)) {}

DisplayLock::~DisplayLock() {
  // A negative descriptor means there is nothing to close.
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// The display protocol's client message as the display's library lays it out (its
// header is not included: its macros would meet the other files of a unity batch).
struct ClientMessageEvent {
  // The order and types of these fields must stay those of Xlib's XClientMessageEvent, since the
  // library reads the memory by its own layout.
  int type;
  unsigned long serial;
  int sendEvent;
  void *display;
  unsigned long window;
  unsigned long messageType;
  int format;
  long data[5];
};
// Padded to 24 longs, the size of Xlib's XEvent, because XSendEvent is handed a pointer to a whole
// event and not just to the client message.
union AnyEvent {
  ClientMessageEvent client;
  long pad[24];
};
constexpr int kClientMessage = 33;
}  // namespace

// True means that the request was sent, not that the window closed: the program may still ask the
// user or refuse.
bool SendCloseRequest(const std::string &display, const std::string &windowId) {
  // The display's library is loaded here, so that the tests link nothing of it.
  void *x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return false;
  // The casts stand in for the header's declarations, so each signature has to match the library's
  // function exactly.
  auto open = reinterpret_cast<void *(*)(const char *)>(::dlsym(x11, "XOpenDisplay"));
  auto atom = reinterpret_cast<unsigned long (*)(void *, const char *, int)>(::dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<int (*)(void *, unsigned long, int, long, AnyEvent *)>(::dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(void *)>(::dlsym(x11, "XFlush"));
  auto close = reinterpret_cast<int (*)(void *)>(::dlsym(x11, "XCloseDisplay"));
  bool sent = false;
  if (open && atom && send && flush && close) {
    if (void *d = open(display.c_str())) {
      AnyEvent event{};
      event.client.type = kClientMessage;
      // Window ids are read as decimal, the way xdotool prints them.
      event.client.window = std::strtoul(windowId.c_str(), nullptr, 10);
      // The last argument 0 has the atom created if the display does not know it yet.
      event.client.messageType = atom(d, "WM_PROTOCOLS", 0);
      // Format 32 makes the data five longs; the first names the protocol, the second holds the
      // time.
      event.client.format = 32;
      event.client.data[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", 0));
      event.client.data[1] = 0;  // the current time
      // With an empty event mask the X server delivers the event to the client that created the
      // window, whatever events that client selected.
      sent = send(d, event.client.window, 0, 0, &event) != 0;
      // XSendEvent only puts the request into the connection's buffer; this writes it out.
      flush(d);
      close(d);
    }
  }
  ::dlclose(x11);
  return sent;
}

PrivateBus::PrivateBus() {
  // The daemon prints its address and its process id on two lines, joined here into "address pid".
  // It forks away from the shell, so that id is the only handle for stopping it.
  const std::string bus = Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
  address_ = bus.substr(0, bus.find(' '));
  // If the daemon did not start there is no space in the text: the address is empty and pid_ stays
  // 0.
  if (bus.find(' ') != std::string::npos) pid_ = std::atoi(bus.c_str() + bus.find(' ') + 1);
}

PrivateBus::~PrivateBus() {
  // The test for a positive id matters: kill with 0 would signal the test's own process group.
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

// The name keeps runs in one folder apart: it gives each its own home path and its own error log.
DesktopRun::DesktopRun(const std::string &display, const PrivateBus &bus, const std::string &dir,
                       const std::string &name, const std::string &arguments)
    : display_(display), busAddress_(bus.Address()), log_(dir + "/" + name + ".err") {
  const std::string home = dir + "/home-" + name;
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  pid_ = ::fork();
  // The parent leaves here, with -1 if the fork failed. All that follows runs in the child, which
  // must end in exec or _exit and never return into the test.
  if (pid_ != 0) return;
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("QT_QPA_PLATFORM");
  // The display's keyboard library copies strings with strndup from buffers that end
  // without a terminator, which the sanitizer's strict string checks take for overflows.
  if (const char *asan = std::getenv("ASAN_OPTIONS"))
    ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
  std::freopen("/dev/null", "r", stdin);
  // Opened for writing, so a second run of the same name in the same folder replaces the first
  // one's log.
  std::freopen(log_.c_str(), "w", stderr);
  // The shell's exec below replaces the shell by the launcher, so pid_ is the launcher's own id.
  // The arguments are left unquoted for the shell to split; one that holds spaces must come
  // already quoted.
  const std::string line = Quoted(launcher) + " --desktop -nosplash " + arguments;
  ::execl("/bin/sh", "sh", "-c", ("exec " + line).c_str(), static_cast<char *>(nullptr));
  ::_exit(127);
}

DesktopRun::~DesktopRun() {
  int status = 0;
  // A result of 0 means still running: it is killed, then waited for so that no zombie stays. A
  // run that had already ended is reaped by this first call.
  if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
}

std::string DesktopRun::Xdo() const { return Display() + "xdotool "; }
std::string DesktopRun::Display() const { return "DISPLAY=" + Quoted(display_) + " "; }

std::string DesktopRun::WaitForFrame() {
  // The frame of this run: its title, and the process that owns it.
  std::string frame;
  for (int i = 0; i < 300 && frame.empty(); ++i, Pause(100)) {
    // Without --all xdotool would accept a window that matches either the process or the title.
    frame = Shell(Xdo() + "search --all --onlyvisible --pid " + std::to_string(pid_) +
                  " --name '^Corvane$' 2>/dev/null | head -1");
  }
  return frame;
}

// The text ends in the interface's name and a dot, so the method's name must follow with no space,
// as in Gdbus() + "Eval ".
std::string DesktopRun::Gdbus() const {
  // An ordinary start answers on the bus to a name of its own, with its process id.
  return "DBUS_SESSION_BUS_ADDRESS=" + Quoted(busAddress_) +
         " gdbus call --session --dest org.corvane.Corvane.Application_" + std::to_string(pid_) +
         " --object-path /org/corvane/Application --timeout 60 --method org.corvane.ICorvane2.";
}

std::string DesktopRun::Call(const std::string &method, const std::string &text) const {
  // Errors are dropped, so a failed call gives an empty text, whereas DesktopSession's Do and Eval
  // return the error's words.
  return Shell(Gdbus() + method + " " + Quoted(text) + " 2>/dev/null");
}

// The wanted text is compared with all that gdbus prints, quotes and brackets included. With no
// tries the expression is not asked and the result is empty.
std::string DesktopRun::WaitForValue(const std::string &expression, const std::string &want, int tries) const {
  std::string value;
  for (int i = 0; i < tries && value != want; ++i) {
    value = Call("Eval", expression);
    if (value != want) Pause(100);
  }
  return value;
}

bool DesktopRun::WaitForEnd(int tries, int *status) {
  for (int i = 0; i < tries; ++i, Pause(100)) {
    if (pid_ > 0 && ::waitpid(pid_, status, WNOHANG) == pid_) {
      // Once reaped, the id may be given to another process; -1 keeps the destructor from
      // signalling it.
      pid_ = -1;
      return true;
    }
  }
  return false;
}

std::string DesktopRun::Errors() const { return cvtest::ReadWhole(log_); }

std::string WaitForDialogWindow(const DesktopRun &run, const std::string &title) {
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(run.Xdo() + "search --onlyvisible --name " + Quoted(title) + " 2>/dev/null | head -1");
  if (dialog.empty()) return "";
  // Mapped and drawn before it is clicked (a loaded machine takes its time).
  Shell(run.Xdo() + "windowactivate --sync " + dialog + " 2>/dev/null");
  // The result is not used: a dialog that has not settled in time is still returned.
  WaitForDrawn(run, dialog);
  return dialog;
}

bool WaitForDrawn(const DesktopRun &run, const std::string &window) {
  // The window's pixels taken into a file of their own and read back.
  char path[] = "/tmp/cv-drawn-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return false;
  ::close(fd);
  // The rgb: format is bare pixels, three bytes each with no header, which is what the comparison
  // below counts on.
  const std::string look = run.Display() + "import -window " + window + " -depth 8 rgb:" + Quoted(path) + " 2>/dev/null";
  std::string last;
  bool drawn = false;
  for (int i = 0; i < 100 && !drawn; ++i) {
    if (i > 0) Pause(50);
    Shell(look);
    std::string now = cvtest::ReadWhole(path);
    bool coloured = false;
    // Each pixel is compared with the first one. In a file of 6 bytes only k = 3 is tried, the
    // second pixel.
    for (std::size_t k = 3; k + 3 <= now.size() && !coloured; k += 3) coloured = now.compare(k, 3, now, 0, 3) != 0;
    // Two equal looks alone would also accept a window still showing its plain background. The
    // first look has nothing to equal, so at least two are taken.
    drawn = coloured && now == last;
    last = std::move(now);
  }
  std::remove(path);
  return drawn;
}

std::set<std::string> ShownWindowsOf(const DesktopRun &run) {
  std::set<std::string> out;
  std::istringstream in(Shell(run.Xdo() + "search --onlyvisible --pid " + std::to_string(run.Pid()) + " 2>/dev/null"));
  std::string w;
  while (in >> w) out.insert(w);
  return out;
}

// Take `before` from ShownWindowsOf ahead of the click that opens the window. If several new ones
// show in the same look, the last in the set's text order is returned.
std::string WaitForNewWindow(const DesktopRun &run, const std::set<std::string> &before, const std::string &except) {
  std::string found;
  for (int i = 0; i < 100 && found.empty(); ++i, Pause(100))
    for (const std::string &w : ShownWindowsOf(run))
      if (!before.count(w) && Shell(run.Xdo() + "getwindowname " + w + " 2>/dev/null") != except) found = w;
  return found;
}

bool WindowSize(const DesktopRun &run, const std::string &window, int *width, int *height) {
  // When xdotool reports nothing both sizes become -1, and the answer is false.
  const std::string geometry = Shell(run.Xdo() + "getwindowgeometry --shell " + window);
  *width = GeometryValue(geometry, "WIDTH");
  *height = GeometryValue(geometry, "HEIGHT");
  return *width > 0 && *height > 0;
}

void ClickIn(const DesktopRun &run, const std::string &window, double x, double y) {
  Shell(run.Xdo() + "mousemove --window " + window + " " + std::to_string(std::lround(x)) + " " +
        std::to_string(std::lround(y)) + " click 1");
}

// An empty listing counts as gone, so this is also true once the run has no window left.
bool WaitForWindowGone(const DesktopRun &run, const std::string &window) {
  for (int i = 0; i < 100; ++i, Pause(100))
    if (!ShownWindowsOf(run).count(window)) return true;
  return false;
}

// Searches by title over the whole display, not only among this run's windows.
bool WaitForTitleGone(const DesktopRun &run, const std::string &title) {
  for (int i = 0; i < 100; ++i, Pause(100))
    if (Shell(run.Xdo() + "search --onlyvisible --name " + Quoted(title) + " 2>/dev/null | head -1").empty()) return true;
  return false;
}

DesktopSession::DesktopSession(const std::string &name, const char *displayVariable)
    : dir_(cvtest::FreshFolder(name)), displayVariable_(displayVariable) {}

DesktopSession::~DesktopSession() = default;

bool DesktopSession::Start(std::string *why) {
  *why = MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus", "import"}, displayVariable_);
  if (!why->empty()) return false;
  // Cannot be null here: the check above has already refused an unset or empty variable.
  const char *display = std::getenv(displayVariable_);
  display_ = display;
  // The lock is taken before anything can show on the display or move its pointer.
  lock_ = std::make_unique<DisplayLock>(display_);
  bus_ = std::make_unique<PrivateBus>();
  if (bus_->Address().empty()) {
    *why = "no session bus could be started";
    return false;
  }
  run_ = std::make_unique<DesktopRun>(display_, *bus_, dir_, "run");
  frame_ = run_->WaitForFrame();
  if (frame_.empty()) {
    *why = "the frame did not come\n" + Log();
    return false;
  }
  std::string pen;
  // The frame can show before the bus answers, so a harmless expression is asked until its answer
  // starts with "('Pen". The last answer, error words included, goes into the reason.
  for (int i = 0; i < 100 && pen.rfind("('Pen", 0) != 0; ++i, Pause(100)) pen = Eval("CurrentPen()");
  if (pen.rfind("('Pen", 0) != 0) {
    *why = "the automation bus does not answer: " + pen;
    return false;
  }
  return true;
}

std::string DesktopSession::Do(const std::string &statement) {
  return Shell(run_->Gdbus() + "Do " + Quoted(statement) + " 2>&1");
}

void DesktopSession::DoLater(const std::string &statement) {
  // Run in the background with its output sent away, so that Shell need not wait for a statement
  // that stays open until a dialog is closed.
  Shell(run_->Gdbus() + "Do " + Quoted(statement) + " > /dev/null 2>&1 &");
}

void DesktopSession::DoLater(const std::string &statement, const std::string &answerFile) {
  // Written aside and moved in whole, so that a reader sees all of the answer or nothing.
  Shell("(" + run_->Gdbus() + "Do " + Quoted(statement) + " > " + Quoted(answerFile + ".part") + " 2>&1; mv " +
        Quoted(answerFile + ".part") + " " + Quoted(answerFile) + ") > /dev/null 2>&1 &");
}

std::string DesktopSession::Eval(const std::string &expression) {
  return Shell(run_->Gdbus() + "Eval " + Quoted(expression) + " 2>&1");
}

double DesktopSession::Number(const std::string &expression) {
  const std::string v = Eval(expression);
  // The number starts after the two characters "('", so "('12.5',)" gives 12.5; an answer as short
  // as "()" gives NaN.
  return v.size() > 3 ? std::atof(v.c_str() + 2) : NAN;
}

std::string DesktopSession::Xdo(const std::string &words) { return Shell(run_->Xdo() + words); }
std::string DesktopSession::XdoCommand() const { return run_->Xdo(); }

// The title goes between plain single quotes, so it must hold none itself. The frame's own id is
// filtered out, which lets a pattern as wide as "." find any other window.
std::string DesktopSession::WaitForWindow(const std::string &title, int tenths) {
  std::string w;
  for (int i = 0; i < tenths && w.empty(); ++i, Pause(100))
    w = Shell(run_->Xdo() + "search --onlyvisible --name '" + title + "' 2>/dev/null | grep -v '^" + frame_ +
              "$' | tail -1");
  return w;
}

bool DesktopSession::WaitForDrawn(const std::string &window) { return desktopdisplay::WaitForDrawn(*run_, window); }

std::string DesktopSession::ActiveDialog(const std::string &title) {
  const std::string w = WaitForWindow(title);
  if (w.empty()) return w;
  Xdo("windowactivate --sync " + w);
  WaitForDrawn(w);
  return w;
}

void DesktopSession::ClickInTemplate(const std::string &window, double x, double y, double across, double down) {
  const std::string geometry = Xdo("getwindowgeometry --shell " + window);
  const int w = GeometryValue(geometry, "WIDTH"), h = GeometryValue(geometry, "HEIGHT");
  // In a template of 420 by 250 shown at 840 by 500, the point (155, 227) is clicked at (310,
  // 454).
  Xdo("mousemove --window " + window + " " + std::to_string(std::lround(x * w / across)) + " " +
      std::to_string(std::lround(y * h / down)) + " click 1");
  Pause(400);
}

bool DesktopSession::Gone(const std::string &title) {
  // Starts non-empty only to let the loop make its first search.
  std::string w = "x";
  for (int i = 0; i < 100 && !w.empty(); ++i, Pause(100))
    w = Shell(run_->Xdo() + "search --onlyvisible --name '" + title + "' 2>/dev/null | grep -v '^" + frame_ +
              "$' | head -1");
  return w.empty();
}

bool DesktopSession::Screenshot(const std::string &name) {
  const std::string shot = std::string(CV_BINARY_DIR) + "/" + name;
  // The size is asked only after import succeeded, as file_size throws for a file that does not
  // exist.
  return std::system(("DISPLAY=" + Quoted(display_) + " import -window root " + Quoted(shot)).c_str()) == 0 &&
         std::filesystem::file_size(shot) > 10000u;
}

bool DesktopSession::End() {
  if (!run_) return false;
  // The answer is not looked at; what counts is that the process ends, within about ten seconds.
  Do("End Corvane");
  int status = 0;
  return run_->WaitForEnd(100, &status);
}

// This is the log of the run that Start names "run".
std::string DesktopSession::Log() const { return cvtest::ReadWhole(dir_ + "/run.err"); }

}  // namespace desktopdisplay

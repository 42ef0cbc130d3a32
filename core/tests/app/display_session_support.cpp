// See display_session_support.h.
#include "display_session_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace displaytest {

namespace {

// Each single quote in the text closes the quoted string, adds an escaped quote and opens the
// string again, so it's becomes 'it'\''s' and the shell passes the text on as one word.
std::string Quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

DesktopRun::DesktopRun(const std::string &name) : dir_(cvtest::FreshFolder(name)) {}

// Works after a Start that stopped at any point, since each member keeps -1 until its step is
// reached. The display's lock is let go last, once a desktop still running has been killed and
// reaped.
DesktopRun::~DesktopRun() {
  int status = 0;
  // waitpid gives 0 only while the child still runs. End sets app_ to -1 after reaping, so a
  // process id that is no longer ours is not signalled here.
  if (app_ > 0 && ::waitpid(app_, &status, WNOHANG) == 0) {
    ::kill(app_, SIGKILL);
    ::waitpid(app_, &status, 0);
  }
  if (bus_ > 0) ::kill(bus_, SIGTERM);
  if (lock_ >= 0) ::close(lock_);
}

bool DesktopRun::Start(std::string *why) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  if (!display || !display[0]) {
    *why = "no test display: start one with scripts/servers/xvfb.sh";
    return false;
  }
  if (std::system("command -v xdotool > /dev/null && command -v dbus-daemon > /dev/null && "
                  "command -v gdbus > /dev/null && command -v import > /dev/null") != 0) {
    *why = "xdotool, dbus-daemon, gdbus and ImageMagick's import are needed";
    return false;
  }
  lock_ = apptest::LockTestDisplay(display);
  // The daemon prints its address and its process id on separate lines; tr joins them as "address
  // id ", which the first space splits. With no output the address is empty and bus_ becomes 0,
  // which the destructor leaves alone.
  const std::string bus = Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
  const std::string address = bus.substr(0, bus.find(' '));
  bus_ = std::atoi(bus.substr(bus.find(' ') + 1).c_str());
  if (address.empty()) {
    *why = "no session bus could be started";
    return false;
  }
  app_ = ::fork();
  if (app_ == 0) {
    ::setenv("DISPLAY", display, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("HOME", (dir_ + "/home").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // The display's keyboard library copies strings with strndup from buffers that end
    // without a terminator, which the sanitizer's strict string checks take for overflows.
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
      ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    std::freopen("/dev/null", "r", stdin);
    std::freopen((dir_ + "/run.err").c_str(), "w", stderr);
    ::execl(launcher.c_str(), launcher.c_str(), "--desktop", "-nosplash", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  xdo_ = "DISPLAY='" + std::string(display) + "' xdotool ";
  display_ = display;
  // The application's bus name ends in its process id, so this can only be built after the fork;
  // execl keeps that id.
  gdbus_ = "DBUS_SESSION_BUS_ADDRESS='" + address + "' gdbus call --session --dest org.corvane.Corvane.Application_" +
           std::to_string(app_) + " --object-path /org/corvane/Application --timeout 60 --method org.corvane.ICorvane2.";
  // About 30 seconds at most: 300 tries with a pause of 100 ms after each.
  for (int i = 0; i < 300 && frame_.empty(); ++i, Pause(100))
    frame_ = Shell(xdo_ + "search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1");
  if (frame_.empty()) {
    *why = "the frame did not come\n" + Log();
    return false;
  }
  std::string pen;
  // The frame can be on screen before the bus answers, so a harmless expression is asked until its
  // value starts as a pen does.
  for (int i = 0; i < 100 && pen.rfind("('Pen", 0) != 0; ++i, Pause(100)) pen = Eval("CurrentPen()");
  if (pen.rfind("('Pen", 0) != 0) {
    *why = "the automation bus does not answer: " + pen;
    return false;
  }
  return true;
}

std::string DesktopRun::Do(const std::string &statement) { return Shell(gdbus_ + "Do " + Quoted(statement) + " 2>&1"); }

// The trailing & puts the call in the background, and both its streams are sent away so that it
// holds no output open for Shell to wait on.
void DesktopRun::DoLater(const std::string &statement) {
  Shell(gdbus_ + "Do " + Quoted(statement) + " > /dev/null 2>&1 &");
}

std::string DesktopRun::Eval(const std::string &expression) {
  return Shell(gdbus_ + "Eval " + Quoted(expression) + " 2>&1");
}

double DesktopRun::Number(const std::string &expression) {
  const std::string v = Eval(expression);
  // Skips the leading (' and lets atof stop at the closing quote: ('12.5',) gives 12.5. An answer
  // of three characters or fewer, such as (), holds no value.
  return v.size() > 3 ? std::atof(v.c_str() + 2) : NAN;
}

std::string DesktopRun::Xdo(const std::string &words) { return Shell(xdo_ + words); }

// The title is a pattern to xdotool, so it may match the frame too; grep drops the frame's id.
std::string DesktopRun::WaitForWindow(const std::string &title, int tenths) {
  std::string w;
  for (int i = 0; i < tenths && w.empty(); ++i, Pause(100))
    w = Shell(xdo_ + "search --onlyvisible --name '" + title + "' 2>/dev/null | grep -v '^" + frame_ + "$' | tail -1");
  return w;
}

bool DesktopRun::Gone(const std::string &title) {
  // Starts non-empty so that the search runs at least once.
  std::string w = "x";
  for (int i = 0; i < 100 && !w.empty(); ++i, Pause(100))
    w = Shell(xdo_ + "search --onlyvisible --name '" + title + "' 2>/dev/null | grep -v '^" + frame_ + "$' | head -1");
  return w.empty();
}

bool DesktopRun::Screenshot(const std::string &name) {
  const std::string shot = std::string(CV_BINARY_DIR) + "/" + name;
  // The size is read only when import succeeded, as file_size throws for an absent file.
  return std::system(("DISPLAY='" + display_ + "' import -window root '" + shot + "'").c_str()) == 0 &&
         std::filesystem::file_size(shot) > 10000u;
}

bool DesktopRun::End() {
  Do("End Corvane");
  int status = 0;
  pid_t ended = 0;
  // The loop stops at the first non-zero result, whether the child's id or an error; only the id
  // counts as ended. Otherwise app_ stays set and the destructor deals with the process.
  for (int i = 0; i < 100 && (ended = ::waitpid(app_, &status, WNOHANG)) == 0; ++i) Pause(100);
  if (ended != app_) return false;
  app_ = -1;
  return true;
}

std::string DesktopRun::Log() const { return cvtest::ReadWhole(dir_ + "/run.err"); }

}  // namespace displaytest

// A file opened from a file manager opens in the copy already on the desktop: on the tests'
// display and a session bus of the test's own, "zodavozi --desktop FILE" with no copy
// running opens the desktop itself; later runs with documents (a table whose name holds
// quotes and a statement, a workspace, a name relative to the run's folder) hand them to
// that copy and end at once, and the copy opens each by its kind. A run whose statements come
// from a pipe stays headless and opens its documents itself. The Help menu worked with the
// keys on the display opens the help file with the desktop's opener.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace desktop_running_copy_launcher_test {

using apptest::ShellOutput;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }

// The table's four files copied under another base name.
std::string CopyTableAs(const std::string &relative, const std::string &folder, const std::string &base) {
  const std::string from = cvtest::CopyFixtureTable(relative, folder);
  const std::string stem = from.substr(0, from.size() - 4);
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::filesystem::rename(stem + ext, folder + "/" + base + ext);
  return folder + "/" + base + ".tab";
}

// A desktop copy on the tests' display with a session bus of its own, started with the
// arguments and ended (killed when the test did not end it) with the bus.
class DesktopCopy {
 public:
  DesktopCopy(const std::string &dir, const std::vector<std::string> &arguments, const std::string &path = "")
      : dir_(dir) {
    const char *display = std::getenv("CV_TEST_DISPLAY");
    if (!display || !display[0]) return;
    lock_ = apptest::LockTestDisplay(display);
    const std::string bus = ShellOutput("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
    const std::string address = bus.substr(0, bus.find(' '));
    busPid_ = std::atoi(bus.substr(bus.find(' ') + 1).c_str());
    if (address.empty()) return;
    env_ = "DISPLAY='" + std::string(display) + "' DBUS_SESSION_BUS_ADDRESS='" + address + "' HOME='" + dir +
           "/home' XDG_DATA_HOME='" + dir + "/data' ";
    // The display server starts afresh when its last client leaves (the previous test's
    // desktop): a copy that came in the moment it did so is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      app_ = Start(display, address, arguments, path);
      if (app_ <= 0 || !EndedUnconnected()) break;
      app_ = -1;
      Pause(500);
    }
    gdbus_ = env_ + "gdbus call --session --dest org.corvane.Corvane.Application_" + std::to_string(app_) +
             " --object-path /org/corvane/Application --timeout 60 --method org.corvane.ICorvane2.";
  }
  ~DesktopCopy() {
    int status = 0;
    if (app_ > 0 && ::waitpid(app_, &status, WNOHANG) == 0) {
      ::kill(app_, SIGKILL);
      ::waitpid(app_, &status, 0);
    }
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
    if (lock_ >= 0) ::close(lock_);
  }
  bool Started() const { return app_ > 0; }
  const std::string &Env() const { return env_; }
  std::string Errors() const { return cvtest::ReadWhole(dir_ + "/first.err"); }
  std::string Eval(const std::string &expression) const {
    return ShellOutput(gdbus_ + "Eval '" + expression + "' 2>/dev/null");
  }
  std::string WaitFor(const std::string &expression, const std::string &value) const {
    std::string got;
    for (int i = 0; i < 300 && got != value; ++i, Pause(100)) got = Eval(expression);
    return got;
  }
  // A statement ends the run; true when it ended.
  bool End() {
    ShellOutput(gdbus_ + "Do 'End Corvane' 2>/dev/null");
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && (ended = ::waitpid(app_, &status, WNOHANG)) == 0; ++i) Pause(100);
    if (ended != app_) return false;
    app_ = -1;
    return true;
  }

 private:
  pid_t Start(const char *display, const std::string &address, const std::vector<std::string> &arguments,
              const std::string &path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display, 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
      ::setenv("HOME", (dir_ + "/home").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
      if (!path.empty()) ::setenv("PATH", (path + ":" + std::getenv("PATH")).c_str(), 1);
      ::unsetenv("QT_QPA_PLATFORM");
      // The display's keyboard library copies strings with strndup from buffers that end
      // without a terminator, which the sanitizer's strict string checks take for overflows.
      if (const char *asan = std::getenv("ASAN_OPTIONS"))
        ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
      std::freopen("/dev/null", "r", stdin);
      std::freopen((dir_ + "/first.err").c_str(), "w", stderr);
      std::string launcher = Launcher();
      std::vector<char *> argv{launcher.data()};
      for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(launcher.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  }
  // Whether the copy ended within its first moments for want of the display.
  bool EndedUnconnected() {
    for (int i = 0; i < 20; ++i, Pause(100)) {
      int status = 0;
      if (::waitpid(app_, &status, WNOHANG) == app_)
        return Errors().find("could not connect to display") != std::string::npos;
    }
    return false;
  }

  std::string dir_, env_, gdbus_;
  pid_t app_ = -1;
  int busPid_ = -1, lock_ = -1;
};

void RequireDisplayAndBus() {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  ASSERT_EQ(std::system("command -v dbus-daemon > /dev/null && command -v gdbus > /dev/null && "
                        "command -v xdotool > /dev/null"),
            0)
      << "dbus-daemon, gdbus and xdotool are needed";
}

TEST(DesktopRunningCopy, DocumentsOfLaterRunsOpenInTheRunningCopy) {
  RequireDisplayAndBus();
  const std::string dir = cvtest::FreshFolder("desktop_running_copy");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // A name a statement built by joining texts would run: its quotes end the path there.
  const std::string hostile = "places\" As evil\nEnd Corvane\nNote \"x";
  CopyTableAs("world/places", dir, hostile);
  cvtest::CopyFixtureTable("us/counties", dir);
  const std::string workspace = dir + "/countries.wor";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  cvtest::WriteWhole(workspace, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table \"" + countries +
                                    "\" As countries Interactive\n");
  DesktopCopy copy(dir, {"--desktop", "-nosplash", states});
  ASSERT_TRUE(copy.Started());
  const std::string &env = copy.Env();
  // With no copy running, the first run opened the desktop and its document.
  ASSERT_EQ(copy.WaitFor("NumTables()", "('1',)"), "('1',)") << copy.Errors();
  const std::string desktopOwned =
      env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
            "org.freedesktop.DBus.NameHasOwner org.corvane.Corvane.Desktop";
  std::string owned;
  for (int i = 0; i < 100 && owned != "(true,)"; ++i, Pause(100)) owned = ShellOutput(desktopOwned);
  ASSERT_EQ(owned, "(true,)");

  // Later runs hand their documents over and end; a table opens in its view, as the
  // command line's do (with a map in front: as its new top layer).
  struct Later {
    const char *what;
    std::string arguments;
    const char *tables, *layers;  // the map's first two layers
  } later[] = {
      {"a table whose name holds a statement", "--desktop '" + hostile + ".tab'", "('2',)",
       "('places__As_evil_End_Corvane_No states',)"},
      {"a workspace, started as a file manager does", "'" + workspace + "'", "('3',)",
       "('places__As_evil_End_Corvane_No states',)"},
      {"a name relative to the run's folder", "--desktop counties.tab", "('4',)",
       "('places__As_evil_End_Corvane_No counties',)"},
  };
  for (const Later &l : later) {
    SCOPED_TRACE(l.what);
    const auto started = std::chrono::steady_clock::now();
    const std::string log = dir + "/later.err";
    const int rc = std::system(("cd '" + dir + "' && " + env + "timeout 60 '" + Launcher() + "' " + l.arguments +
                                " < /dev/null > '" + log + "' 2>&1")
                                   .c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0) << cvtest::ReadWhole(log);
    EXPECT_EQ(cvtest::ReadWhole(log), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the run opened a desktop";
    EXPECT_EQ(copy.WaitFor("NumTables()", l.tables), l.tables) << copy.Errors();
    const std::string layers = "LayerInfo(FrontWindow(), 1, 1) + \" \" + LayerInfo(FrontWindow(), 2, 1)";
    EXPECT_EQ(copy.WaitFor(layers, l.layers), l.layers);
  }
  EXPECT_EQ(copy.Eval("NumWindows()"), "('1',)");
  // The hostile name opened as one table under its own name; nothing of it ran.
  EXPECT_EQ(copy.Eval("TableInfo(2, 1)"), "('places__As_evil_End_Corvane_No',)");
  EXPECT_EQ(copy.Eval("TableInfo(\"evil\", 1)"), "");
  EXPECT_EQ(copy.Eval("TableInfo(3, 1)"), "('countries',)");
  EXPECT_EQ(copy.Eval("TableInfo(4, 1)"), "('counties',)");

  // Statements from a pipe keep the run headless: it opens the table itself.
  const std::string piped = ShellOutput("cd '" + dir + "' && echo 'Print NumTables()' | " + env + "timeout 60 '" +
                                        Launcher() + "' -nosplash counties.tab 2>&1");
  EXPECT_EQ(piped, "1");
  EXPECT_EQ(copy.Eval("NumTables()"), "('4',)");
  EXPECT_TRUE(copy.End()) << "the run did not end";
}

// The Help menu on the display, worked with the keys: Contents, and F1 for the help on the
// front window (none: the contents), each open the user's guide the build made beside the
// program with the desktop's opener (a stub on the PATH that notes what it was given), not
// a compiled help file among the support files.
TEST(DesktopRunningCopy, HelpMenuOpensTheGuideWithTheDesktopsOpener) {
  RequireDisplayAndBus();
  const std::string dir = cvtest::FreshFolder("desktop_help_menu");
  const std::string support = dir + "/data/Corvane/Corvane/Velstar/950";
  std::filesystem::create_directories(support);
  const std::string helpFile = support + "/ZodavozI.chm";
  cvtest::WriteWhole(helpFile, "ITSF");
  const std::string bin = dir + "/bin", opened = dir + "/opened.txt";
  std::filesystem::create_directories(bin);
  cvtest::WriteWhole(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + opened +
                                            "'\necho >> '" + opened + "'\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  DesktopCopy copy(dir, {"--desktop", "-nosplash"}, bin);
  ASSERT_TRUE(copy.Started());
  ASSERT_EQ(copy.WaitFor("NumTables()", "('0',)"), "('0',)") << copy.Errors();
  const std::string xdo = copy.Env() + "xdotool ";
  std::string frame;
  for (int i = 0; i < 300 && frame.empty(); ++i, Pause(100))
    frame = ShellOutput(xdo + "search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1");
  ASSERT_FALSE(frame.empty()) << copy.Errors();
  ShellOutput(xdo + "windowfocus --sync " + frame);
  auto waitOpened = [&](const std::string &text) {
    std::string got;
    for (int i = 0; i < 100 && got != text; ++i, Pause(100)) got = cvtest::ReadWhole(opened);
    return got;
  };
  const std::string index =
      std::filesystem::path(std::string(CV_BINARY_DIR) + "/share/corvane/guide/index.html").lexically_normal();
  const std::string once = "[file://" + index + "]\n";
  ShellOutput(xdo + "key alt+h");
  Pause(400);
  ShellOutput(xdo + "key c");
  EXPECT_EQ(waitOpened(once), once) << "Help > Contents";
  ShellOutput(xdo + "windowfocus --sync " + frame);
  ShellOutput(xdo + "key F1");
  EXPECT_EQ(waitOpened(once + once), once + once) << "F1";
  EXPECT_TRUE(copy.End()) << "the run did not end";
}

}  // namespace desktop_running_copy_launcher_test
}  // namespace

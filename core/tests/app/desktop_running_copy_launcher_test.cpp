// A file opened from a file manager opens in the copy already on the desktop: on the tests'
// display and a session bus of the test's own, "zodavozi --desktop FILE" with no copy
// running opens the desktop itself; later runs with documents (a table whose name holds
// quotes and a statement, a workspace, a name relative to the run's folder) hand them to
// that copy and end at once, and the copy opens each by its kind. A run whose statements come
// from a pipe stays headless and opens its documents itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

TEST(DesktopRunningCopy, DocumentsOfLaterRunsOpenInTheRunningCopy) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  ASSERT_EQ(std::system("command -v dbus-daemon > /dev/null && command -v gdbus > /dev/null"), 0)
      << "dbus-daemon and gdbus are needed";
  const std::string dir = cvtest::FreshFolder("desktop_running_copy");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // A name a statement built by joining texts would run: its quotes end the path there.
  const std::string hostile = "places\" As evil\nEnd Corvane\nNote \"x";
  CopyTableAs("world/places", dir, hostile);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  const std::string workspace = dir + "/countries.wor";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  cvtest::WriteWhole(workspace, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table \"" + countries +
                                    "\" As countries Interactive\n");
  const int displayLock = apptest::LockTestDisplay(display);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);
    }
  } unlock{displayLock};
  const std::string bus = ShellOutput("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
  const std::string address = bus.substr(0, bus.find(' '));
  ASSERT_FALSE(address.empty());
  const std::string env = "DISPLAY='" + std::string(display) + "' DBUS_SESSION_BUS_ADDRESS='" + address + "' HOME='" +
                          dir + "/home' ";
  const pid_t app = ::fork();
  if (app == 0) {
    ::setenv("DISPLAY", display, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
      ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    std::freopen("/dev/null", "r", stdin);
    std::freopen((dir + "/first.err").c_str(), "w", stderr);
    ::execl(Launcher().c_str(), Launcher().c_str(), "--desktop", "-nosplash", states.c_str(),
            static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(app, 0);
  struct Ending {
    pid_t app;
    int bus;
    ~Ending() {
      int status = 0;
      if (app > 0 && ::waitpid(app, &status, WNOHANG) == 0) {
        ::kill(app, SIGKILL);
        ::waitpid(app, &status, 0);
      }
      if (bus > 0) ::kill(bus, SIGTERM);
    }
  } ending{app, std::atoi(bus.substr(bus.find(' ') + 1).c_str())};
  const std::string gdbus = env + "gdbus call --session --dest org.corvane.Corvane.Application_" +
                            std::to_string(app) +
                            " --object-path /org/corvane/Application --timeout 60 --method org.corvane.ICorvane2.";
  auto eval = [&](const std::string &expression) { return ShellOutput(gdbus + "Eval '" + expression + "' 2>/dev/null"); };
  auto waitFor = [&](const std::string &expression, const std::string &value) {
    std::string got;
    for (int i = 0; i < 300 && got != value; ++i, Pause(100)) got = eval(expression);
    return got;
  };
  // With no copy running, the first run opened the desktop and its document.
  ASSERT_EQ(waitFor("NumTables()", "('1',)"), "('1',)") << cvtest::ReadWhole(dir + "/first.err");
  const std::string desktopOwned =
      env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
            "org.freedesktop.DBus.NameHasOwner org.corvane.Corvane.Desktop";
  std::string owned;
  for (int i = 0; i < 100 && owned != "(true,)"; ++i, Pause(100)) owned = ShellOutput(desktopOwned);
  ASSERT_EQ(owned, "(true,)");

  // Later runs hand their documents over and end.
  struct Later {
    const char *what;
    std::string arguments;
    const char *tables;
  } later[] = {
      {"a table whose name holds a statement", "--desktop '" + hostile + ".tab'", "('2',)"},
      {"a workspace, started as a file manager does", "'" + workspace + "'", "('3',)"},
      {"a name relative to the run's folder", "--desktop counties.tab", "('4',)"},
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
    EXPECT_EQ(waitFor("NumTables()", l.tables), l.tables) << cvtest::ReadWhole(dir + "/first.err");
  }
  // The hostile name opened as one table under its own name; nothing of it ran.
  EXPECT_EQ(eval("TableInfo(2, 1)"), "('places__As_evil_End_Corvane_No',)");
  EXPECT_EQ(ShellOutput(gdbus + "Eval 'TableInfo(\"evil\", 1)' 2>&1 | grep -c Error"), "1");
  EXPECT_EQ(eval("TableInfo(3, 1)"), "('countries',)");
  EXPECT_EQ(eval("TableInfo(4, 1)"), "('counties',)");
  (void)counties;

  // Statements from a pipe keep the run headless: it opens the table itself.
  const std::string piped = ShellOutput("cd '" + dir + "' && echo 'Print NumTables()' | " + env + "timeout 60 '" +
                                        Launcher() + "' -nosplash counties.tab 2>&1");
  EXPECT_EQ(piped, "1");
  EXPECT_EQ(eval("NumTables()"), "('4',)");

  ShellOutput(gdbus + "Do 'End Corvane' 2>/dev/null");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(app, &status, WNOHANG)) == 0; ++i) Pause(100);
  EXPECT_EQ(ended, app) << "the run did not end";
  if (ended == app) ending.app = -1;
}

}  // namespace desktop_running_copy_launcher_test
}  // namespace

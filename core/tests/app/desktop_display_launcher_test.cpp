// The desktop on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, real key and pointer events sent by xdotool (File > Open, a fixture's path typed into
// the file chooser, Enter; the select tool clicked on a state), a screenshot of the screen, and the selection read through the
// automation bus of a private session bus.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
namespace desktop_display_launcher_test {

const auto Shell = apptest::ShellOutput;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using apptest::LockTestDisplay;


TEST(DesktopDisplay, OpenAndSelectWithRealInput) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  ASSERT_EQ(std::system("command -v xdotool > /dev/null && command -v import > /dev/null && "
                        "command -v dbus-daemon > /dev/null && command -v gdbus > /dev/null"),
            0)
      << "xdotool, ImageMagick's import, dbus-daemon and gdbus are needed";
  const std::string dir = cvtest::FreshFolder("desktop_display");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // A session bus of this test's own.
  const int displayLock = LockTestDisplay(display);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);
    }
  } unlock{displayLock};
  const std::string bus = Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
  const std::string address = bus.substr(0, bus.find(' '));
  const std::string busPid = bus.substr(bus.find(' ') + 1);
  ASSERT_FALSE(address.empty());
  const std::string env = "DISPLAY='" + std::string(display) + "' ";
  const std::string busEnv = "DBUS_SESSION_BUS_ADDRESS='" + address + "' ";
  const pid_t app = ::fork();
  if (app == 0) {
    ::setenv("DISPLAY", display, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // The display's keyboard library copies strings with strndup from buffers that end
    // without a terminator, which the sanitizer's strict string checks take for overflows.
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
      ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    const std::string log = dir + "/run.err";
    std::freopen("/dev/null", "r", stdin);
    std::freopen(log.c_str(), "w", stderr);
    ::execl(launcher.c_str(), launcher.c_str(), "--desktop", "-nosplash", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(app, 0);
  // Whatever becomes of the test, the run and the bus end with it.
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
  } ending{app, std::atoi(busPid.c_str())};
  const std::string xdo = env + "xdotool ";
  // An ordinary start answers on the bus to a name of its own, with its process id.
  const std::string gdbus = busEnv + "gdbus call --session --dest org.corvane.Corvane.Application_" +
                            std::to_string(app) + " --object-path /org/corvane/Application --timeout 60 --method "
                                                  "org.corvane.ICorvane2.";
  std::string frame;
  for (int i = 0; i < 300 && frame.empty(); ++i, Pause(100))
    frame = Shell(xdo + "search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1");
  ASSERT_FALSE(frame.empty()) << cvtest::ReadWhole(dir + "/run.err");
  Shell(xdo + "windowfocus --sync " + frame);
  // File > Open by the menu's keys, the path typed into the chooser.
  Shell(xdo + "key alt+f");
  Pause(400);
  Shell(xdo + "key o");
  std::string chooser;
  for (int i = 0; i < 100 && chooser.empty(); ++i, Pause(100))
    chooser = Shell(xdo + "search --onlyvisible --name 'Open' 2>/dev/null | grep -v '^" + frame + "$' | head -1");
  ASSERT_FALSE(chooser.empty()) << "no file chooser came";
  Shell(xdo + "type --delay 5 '" + states + "'");
  Shell(xdo + "key Return");
  std::string mapType;
  for (int i = 0; i < 100 && mapType != "('1',)"; ++i, Pause(100))
    mapType = Shell(gdbus + "Eval 'WindowInfo(FrontWindow(), 3)' 2>/dev/null");
  ASSERT_EQ(mapType, "('1',)") << "the map window of the table did not open";
  // Kansas fills the map's view, so a click in the middle of the map falls on it.
  Shell(gdbus + "Do 'Set Map Center (-98.4, 38.5) Zoom 250 Units \"mi\"'");
  Pause(500);
  const std::string where = Shell(xdo + "getwindowgeometry --shell " + frame);
  Shell(xdo + "mousemove --window " + frame + " 330 300 click 1");
  std::string selected;
  for (int i = 0; i < 50 && selected != "('1',)"; ++i, Pause(100))
    selected = Shell(gdbus + "Eval 'SelectionInfo(3)' 2>/dev/null");
  EXPECT_EQ(selected, "('1',)") << where;
  EXPECT_EQ(Shell(gdbus + "Eval 'Selection.name' 2>/dev/null"), "('Kansas',)");
  // The screen as the user sees it: the frame with its map window.
  const std::string shot = std::string(CV_BINARY_DIR) + "/desktop_screenshot.png";
  EXPECT_EQ(std::system((env + "import -window root '" + shot + "'").c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
  // A statement ends the run, and the frame with it.
  Shell(gdbus + "Do 'End Corvane' 2>/dev/null");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(app, &status, WNOHANG)) == 0; ++i) Pause(100);
  EXPECT_EQ(ended, app) << "the run did not end";
  if (ended == app) ending.app = -1;
}

}  // namespace desktop_display_launcher_test
}  // namespace

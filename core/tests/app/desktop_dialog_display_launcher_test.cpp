// A dialog on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, Options > Line Style opened through the automation bus, and in its window the
// Points button clicked, a width typed into its box and Enter pressed, all by xdotool's real
// pointer and key events; the current pen read back through the bus.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace desktop_dialog_display_launcher_test {

const auto Shell = apptest::ShellOutput;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using apptest::LockTestDisplay;


// "WIDTH=360\nHEIGHT=..." of xdotool's --shell output.
int GeometryValue(const std::string &shell, const std::string &name) {
  const std::size_t at = shell.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

TEST(DesktopDialogDisplay, LineStyleWidthSetByRealClicksAndKeys) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  ASSERT_EQ(std::system("command -v xdotool > /dev/null && command -v dbus-daemon > /dev/null && "
                        "command -v gdbus > /dev/null"),
            0)
      << "xdotool, dbus-daemon and gdbus are needed";
  const std::string dir = cvtest::FreshFolder("desktop_dialog_display");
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
  const std::string gdbus = busEnv + "gdbus call --session --dest org.corvane.Corvane.Application_" +
                            std::to_string(app) + " --object-path /org/corvane/Application --timeout 60 --method "
                                                  "org.corvane.ICorvane2.";
  std::string frame;
  for (int i = 0; i < 300 && frame.empty(); ++i, Pause(100))
    frame = Shell(xdo + "search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1");
  ASSERT_FALSE(frame.empty()) << cvtest::ReadWhole(dir + "/run.err");
  std::string before;
  for (int i = 0; i < 100 && before.rfind("('Pen", 0) != 0; ++i, Pause(100))
    before = Shell(gdbus + "Eval 'CurrentPen()' 2>/dev/null");
  ASSERT_EQ(before.rfind("('Pen", 0), 0u) << before;
  // The statement returns once the dialog is closed: the call waits in the background.
  Shell(gdbus + "Do 'Run Menu Command 501' > /dev/null 2>&1 &");
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  ASSERT_FALSE(dialog.empty()) << "no Line Style window came\n" << cvtest::ReadWhole(dir + "/run.err");
  // Mapped and drawn before it is clicked (a loaded machine takes its time).
  Shell(xdo + "windowactivate --sync " + dialog + " 2>/dev/null");
  Pause(1000);
  // Where its controls stand: the template's rectangles (360 by 220 for the dialog) in the
  // display's pixels.
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + dialog);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  ASSERT_GT(height, 0) << geometry;
  auto x = [&](double v) { return static_cast<int>(std::lround(v * width / 360.0)); };
  auto y = [&](double v) { return static_cast<int>(std::lround(v * height / 220.0)); };
  Shell(xdo + "windowfocus --sync " + dialog);
  // The Points button (90 108 150 124), then the width box beside it (150 106 240 ...).
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(x(110)) + " " + std::to_string(y(116)) +
        " click 1");
  Pause(1000);
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(x(180)) + " " + std::to_string(y(112)) +
        " click --repeat 3 1");
  Pause(600);
  Shell(xdo + "type --delay 20 '6'");
  Pause(600);
  Shell(xdo + "key Return");
  std::string closed = "x";
  for (int i = 0; i < 100 && !closed.empty(); ++i, Pause(100))
    closed = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  EXPECT_TRUE(closed.empty()) << "the dialog stayed open";
  const std::string after = Shell(gdbus + "Eval 'CurrentPen()' 2>/dev/null");
  // Six points: the width's code is ten more than ten times the points.
  EXPECT_NE(after.find("(70,"), std::string::npos) << before << " -> " << after;
  Shell(gdbus + "Do 'End Corvane' 2>/dev/null");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(app, &status, WNOHANG)) == 0; ++i) Pause(100);
  EXPECT_EQ(ended, app) << "the run did not end";
  if (ended == app) ending.app = -1;
}

}  // namespace desktop_dialog_display_launcher_test
}  // namespace

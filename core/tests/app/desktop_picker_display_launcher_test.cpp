// A picker on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, Options > Line Style opened through the automation bus, its colour control clicked
// by xdotool's real pointer, a colour cell of the reference grid that opens clicked, and OK;
// the current pen read back through the bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace desktop_picker_display_launcher_test {

std::string Shell(const std::string &command) { return apptest::ShellOutput(command); }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::set<std::string> Words(const std::string &text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.insert(w);
  return out;
}

int GeometryValue(const std::string &shell, const std::string &name) {
  const std::size_t at = shell.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

TEST(DesktopPickerDisplay, ColourCellPickedByRealClicks) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  ASSERT_EQ(std::system("command -v xdotool > /dev/null && command -v dbus-daemon > /dev/null && "
                        "command -v gdbus > /dev/null"),
            0)
      << "xdotool, dbus-daemon and gdbus are needed";
  const std::string dir = cvtest::FreshFolder("desktop_picker_display");
  const int lock = apptest::LockTestDisplay(display);
  const std::string bus = Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\\n' ' '");
  const std::string address = bus.substr(0, bus.find(' '));
  const std::string busPid = bus.substr(bus.find(' ') + 1);
  ASSERT_FALSE(address.empty());
  const pid_t app = ::fork();
  if (app == 0) {
    ::setenv("DISPLAY", display, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // The display's keyboard library copies strings with strndup from unterminated buffers.
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
      ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    std::freopen("/dev/null", "r", stdin);
    std::freopen((dir + "/run.err").c_str(), "w", stderr);
    ::execl(launcher.c_str(), launcher.c_str(), "--desktop", "-nosplash", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(app, 0);
  struct Ending {
    pid_t app;
    int bus, lock;
    ~Ending() {
      int status = 0;
      if (app > 0 && ::waitpid(app, &status, WNOHANG) == 0) {
        ::kill(app, SIGKILL);
        ::waitpid(app, &status, 0);
      }
      if (bus > 0) ::kill(bus, SIGTERM);
      if (lock >= 0) ::close(lock);
    }
  } ending{app, std::atoi(busPid.c_str()), lock};
  const std::string xdo = "DISPLAY='" + std::string(display) + "' xdotool ";
  const std::string gdbus = "DBUS_SESSION_BUS_ADDRESS='" + address +
                            "' gdbus call --session --dest org.corvane.Corvane.Application_" + std::to_string(app) +
                            " --object-path /org/corvane/Application --timeout 60 --method org.corvane.ICorvane2.";
  std::string frame;
  for (int i = 0; i < 300 && frame.empty(); ++i, Pause(100))
    frame = Shell(xdo + "search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1");
  ASSERT_FALSE(frame.empty()) << cvtest::ReadWhole(dir + "/run.err");
  std::string before;
  for (int i = 0; i < 100 && before.rfind("('Pen", 0) != 0; ++i, Pause(100))
    before = Shell(gdbus + "Eval 'CurrentPen()' 2>/dev/null");
  ASSERT_EQ(before, "('Pen (1, 2, 0)',)");
  Shell(gdbus + "Do 'Run Menu Command 501' > /dev/null 2>&1 &");
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  ASSERT_FALSE(dialog.empty()) << "no Line Style window came\n" << cvtest::ReadWhole(dir + "/run.err");
  Shell(xdo + "windowactivate --sync " + dialog + " 2>/dev/null");
  Pause(1000);
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + dialog);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  ASSERT_GT(height, 0) << geometry;
  // The template's pixels (360 by 220) in the display's.
  const double sx = width / 360.0, sy = height / 220.0;
  const std::string pid = std::to_string(app);
  const std::set<std::string> shown = Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null"));
  // The colour control (90 42 160 68).
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(std::lround(115 * sx)) + " " +
        std::to_string(std::lround(55 * sy)) + " click 1");
  std::string grid;
  for (int i = 0; i < 100 && grid.empty(); ++i, Pause(100))
    for (const std::string &w : Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null")))
      if (!shown.count(w) && Shell(xdo + "getwindowname " + w + " 2>/dev/null") != "Line Style") grid = w;
  ASSERT_FALSE(grid.empty()) << "no grid came\n" << cvtest::ReadWhole(dir + "/run.err");
  Pause(800);
  const std::string gridGeometry = Shell(xdo + "getwindowgeometry --shell " + grid);
  const int gridWidth = GeometryValue(gridGeometry, "WIDTH");
  ASSERT_GT(gridWidth, 0) << gridGeometry;
  // Its 16 columns after the rows' strip of 40: the third column's first cell, red. The
  // cells are square, a column's width high below the columns' strip of 24.
  const double cell = (gridWidth / sx - 40) / 16;
  Shell(xdo + "mousemove --window " + grid + " " + std::to_string(std::lround((40 + 2.5 * cell) * sx)) + " " +
        std::to_string(std::lround((24 + cell / 2) * sy)) + " click 1");
  std::string gone = "x";
  for (int i = 0; i < 100 && !gone.empty(); ++i, Pause(100))
    gone = Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null | grep -x " + grid);
  EXPECT_TRUE(gone.empty()) << "the grid stayed open";
  Pause(600);
  // OK (40 186 110 210).
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(std::lround(75 * sx)) + " " +
        std::to_string(std::lround(198 * sy)) + " click 1");
  std::string closed = "x";
  for (int i = 0; i < 100 && !closed.empty(); ++i, Pause(100))
    closed = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  EXPECT_TRUE(closed.empty()) << "the dialog stayed open";
  EXPECT_EQ(Shell(gdbus + "Eval 'CurrentPen()' 2>/dev/null"), "('Pen (1, 2, 16711680)',)");
  Shell(gdbus + "Do 'End Corvane' 2>/dev/null");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(app, &status, WNOHANG)) == 0; ++i) Pause(100);
  EXPECT_EQ(ended, app) << "the run did not end";
  if (ended == app) ending.app = -1;
}

}  // namespace desktop_picker_display_launcher_test
}  // namespace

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

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_display_launcher_test {

using namespace desktopdisplay;

TEST(DesktopDisplay, OpenAndSelectWithRealInput) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "import", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_display");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // A session bus of this test's own.
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  const std::string env = "DISPLAY='" + std::string(display) + "' ";
  DesktopRun run(display, bus, dir, "run");
  ASSERT_GT(run.Pid(), 0);
  const std::string xdo = run.Xdo();
  // An ordinary start answers on the bus to a name of its own, with its process id.
  const std::string gdbus = run.Gdbus();
  const std::string frame = run.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << run.Errors();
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
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace desktop_display_launcher_test
}  // namespace

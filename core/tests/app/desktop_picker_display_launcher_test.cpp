// A picker on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, Options > Line Style opened through the automation bus, its colour control clicked
// by xdotool's real pointer, a colour cell of the reference grid that opens clicked, and OK;
// the current pen read back through the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_picker_display_launcher_test {

using namespace desktopdisplay;

std::set<std::string> Words(const std::string &text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.insert(w);
  return out;
}

TEST(DesktopPickerDisplay, ColourCellPickedByRealClicks) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_picker_display");
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(display, bus, dir, "run");
  ASSERT_FALSE(run.WaitForFrame().empty()) << run.Errors();
  ASSERT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 0)',)"), "('Pen (1, 2, 0)',)") << run.Errors();
  const std::string xdo = run.Xdo();
  // The statement returns once the dialog is closed: the call waits in the background.
  Shell(run.Gdbus() + "Do 'Run Menu Command 501' > /dev/null 2>&1 &");
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  ASSERT_FALSE(dialog.empty()) << "no Line Style window came\n" << run.Errors();
  Shell(xdo + "windowactivate --sync " + dialog + " 2>/dev/null");
  Pause(1000);
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + dialog);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  ASSERT_GT(height, 0) << geometry;
  // The template's pixels (360 by 220) in the display's.
  const double sx = width / 360.0, sy = height / 220.0;
  const std::string pid = std::to_string(run.Pid());
  const std::set<std::string> shown = Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null"));
  // The colour control (90 42 160 68).
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(std::lround(115 * sx)) + " " +
        std::to_string(std::lround(55 * sy)) + " click 1");
  std::string grid;
  for (int i = 0; i < 100 && grid.empty(); ++i, Pause(100))
    for (const std::string &w : Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null")))
      if (!shown.count(w) && Shell(xdo + "getwindowname " + w + " 2>/dev/null") != "Line Style") grid = w;
  ASSERT_FALSE(grid.empty()) << "no grid came\n" << run.Errors();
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
  EXPECT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 16711680)',)", 50), "('Pen (1, 2, 16711680)',)");
  run.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace desktop_picker_display_launcher_test
}  // namespace

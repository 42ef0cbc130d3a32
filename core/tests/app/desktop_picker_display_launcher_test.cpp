// A picker on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, Options > Line Style opened through the automation bus, its colour control clicked
// by xdotool's real pointer, a colour cell of the reference grid that opens clicked, and OK;
// the current pen read back through the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_picker_display_launcher_test {

using namespace desktopdisplay;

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
  // The statement returns once the dialog is closed: the call waits in the background.
  Shell(run.Gdbus() + "Do 'Run Menu Command 501' > /dev/null 2>&1 &");
  const std::string dialog = WaitForDialogWindow(run, "^Line Style$");
  ASSERT_FALSE(dialog.empty()) << "no Line Style window came\n" << run.Errors();
  int width = 0, height = 0;
  ASSERT_TRUE(WindowSize(run, dialog, &width, &height));
  // The template's pixels (360 by 220) in the display's.
  const double sx = width / 360.0, sy = height / 220.0;
  const std::set<std::string> shown = ShownWindowsOf(run);
  // The colour control (90 42 160 68).
  ClickIn(run, dialog, 115 * sx, 55 * sy);
  const std::string grid = WaitForNewWindow(run, shown, "Line Style");
  ASSERT_FALSE(grid.empty()) << "no grid came\n" << run.Errors();
  Pause(800);
  int gridWidth = 0, gridHeight = 0;
  ASSERT_TRUE(WindowSize(run, grid, &gridWidth, &gridHeight));
  // Its 16 columns after the rows' strip of 40: the third column's first cell, red. The
  // cells are square, a column's width high below the columns' strip of 24.
  const double cell = (gridWidth / sx - 40) / 16;
  ClickIn(run, grid, (40 + 2.5 * cell) * sx, (24 + cell / 2) * sy);
  EXPECT_TRUE(WaitForWindowGone(run, grid)) << "the grid stayed open";
  Pause(600);
  // OK (40 186 110 210).
  ClickIn(run, dialog, 75 * sx, 198 * sy);
  EXPECT_TRUE(WaitForTitleGone(run, "^Line Style$")) << "the dialog stayed open";
  EXPECT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 16711680)',)", 50), "('Pen (1, 2, 16711680)',)");
  run.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace desktop_picker_display_launcher_test
}  // namespace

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

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_dialog_display_launcher_test {

using namespace desktopdisplay;

TEST(DesktopDialogDisplay, LineStyleWidthSetByRealClicksAndKeys) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_dialog_display");
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  const std::string env = "DISPLAY='" + std::string(display) + "' ";
  DesktopRun run(display, bus, dir, "run");
  ASSERT_GT(run.Pid(), 0);
  const std::string xdo = run.Xdo();
  const std::string gdbus = run.Gdbus();
  const std::string frame = run.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << run.Errors();
  std::string before;
  for (int i = 0; i < 100 && before.rfind("('Pen", 0) != 0; ++i, Pause(100))
    before = Shell(gdbus + "Eval 'CurrentPen()' 2>/dev/null");
  ASSERT_EQ(before.rfind("('Pen", 0), 0u) << before;
  // The statement returns once the dialog is closed: the call waits in the background.
  Shell(gdbus + "Do 'Run Menu Command 501' > /dev/null 2>&1 &");
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(xdo + "search --onlyvisible --name '^Line Style$' 2>/dev/null | head -1");
  ASSERT_FALSE(dialog.empty()) << "no Line Style window came\n" << run.Errors();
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
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

// Select's Assist worked by the real pointer and keys: the Expression dialog's Columns and
// Operators lists dropped by a click on their arrows and an entry taken from each by the
// keyboard, a condition typed after each pick. Each pick goes in where the typing left the
// caret, and what is typed after a pick goes into the expression, not into the list just
// used: the Select run with the condition built finds its rows.
TEST(DesktopDialogDisplay, ExpressionPicksAndTypingBuildTheCondition) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool"}, "CV_TEST_WM_DISPLAY"), "");
  DesktopSession s("desktop_expression_picks", "CV_TEST_WM_DISPLAY");
  std::string why;
  ASSERT_TRUE(s.Start(&why)) << why;
  const std::string states = cvtest::CopyFixtureTable("us/states", s.dir());
  ASSERT_EQ(s.Do("Open Table \"" + states + "\" As states"), "()");
  s.DoLater("Run Menu Command 301");
  // Select (430 by 250): Assist... (310 44 410 66).
  const std::string select = s.ActiveDialog("^Select$");
  ASSERT_FALSE(select.empty()) << s.Log();
  s.ClickInTemplate(select, 360, 55, 430, 250);
  // Expression (420 by 200): the arrows of Columns (10 100 130 ...) and Operators
  // (145 100 265 ...), their closed boxes a line high.
  const std::string expression = s.ActiveDialog("^Expression$");
  ASSERT_FALSE(expression.empty()) << s.Log();
  auto pick = [&](double arrowX, const std::string &keys) {
    s.ClickInTemplate(expression, arrowX, 108, 420, 200);
    Pause(500);
    s.Xdo("key --clearmodifiers " + keys);
    Pause(500);
  };
  auto type = [&](const std::string &text) {
    s.Xdo("type --delay 30 " + Quoted(text));
    Pause(400);
  };
  // The last column, area_sqdeg; the operator And, 14th of the list.
  pick(122, "End Return");
  type(" > 20");
  pick(257, "Home Down Down Down Down Down Down Down Down Down Down Down Down Down Return");
  type("fips < 30");
  s.Xdo("key --clearmodifiers Return");
  ASSERT_TRUE(s.Gone("^Expression$")) << "the condition was refused\n" << s.Log();
  // Select's OK (120 216 190 238): its rows browsed.
  ASSERT_EQ(s.ActiveDialog("^Select$"), select);
  s.ClickInTemplate(select, 155, 227, 430, 250);
  ASSERT_TRUE(s.Gone("^Select$")) << s.Log();
  // The fixture's states of more than 20 square degrees with a code below 30 (ogrinfo).
  EXPECT_EQ(s.Eval("SelectionInfo(3)"), "('7',)") << s.Log();
  EXPECT_TRUE(s.End());
}

}  // namespace desktop_dialog_display_launcher_test
}  // namespace

// A picker on the tests' display as a user works it: "zodavozi --desktop" started with no
// input, Options > Line Style opened through the automation bus, its colour control clicked
// by xdotool's real pointer, a colour cell of the reference grid that opens clicked, and OK;
// the current pen read back through the bus. A program's own dialog with a pen picker and a
// brush picker, worked the same way through the style dialogs they open, gives the program
// the styles an answers file working the same dialogs headless gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "app_support.h"
#include "desktop_display_support.h"
#include "lxx_assembler_support.h"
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
  WaitForDrawn(run, grid);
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

// The dialog is 200 by 100 dialog units: the pen picker (id 10) at 20 20 40 20, the brush
// picker (id 20) at 100 20 40 20, OK at 40 70 40 14. The pen picker's handler tells it was
// picked; OK's handler keeps the pen picker's value; after the dialog the program prints
// both and makes them the current styles.
const char *kPickStyles = R"(
global P pen
global B brush
global Q pen
proc Main
  code 252 kw:Dialog kw:Title 253 "Pick Styles" 255 kw:Width 253 #200 255 kw:Height 253 #100 255
           kw:Control kw:PenPicker kw:ID 253 #10 255 kw:Value 253 #1 #2 #0 245 fn:MakePen 3 255 kw:Into G:P
             kw:Calling 'Picked kw:Position 253 #20 255 kw:, 253 #20 255 kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:BrushPicker kw:ID 253 #20 255 kw:Value 253 #2 #16777215 #16777215 245 fn:MakeBrush 3 255
             kw:Into G:B kw:Position 253 #100 255 kw:, 253 #20 255 kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:OKButton kw:Calling 'Done kw:Position 253 #40 255 kw:, 253 #70 255
             kw:Width 253 #40 255 kw:Height 253 #14 255
           kw:Control kw:CancelButton kw:Position 253 #120 255 kw:, 253 #70 255 kw:Width 253 #40 255
             kw:Height 253 #14 255 254
       252 kw:Print 253 G:Q 255 254
       252 kw:Print 253 G:P 255 254
       252 kw:Print 253 G:B 255 254
       252 kw:Set kw:Style kw:Pen 253 G:Q 255 254
       252 kw:Set kw:Style kw:Brush 253 G:B 255 254
       248
endproc
proc Done
  code 235 G:Q #10 245 fn:ReadControlValue 1 255
       248
endproc
proc Picked
  code 252 kw:Print 253 "picked" 255 254
       248
endproc
)";

// The same dialogs answered headless: the pen picker (the program's control 3) opens the
// Line Style dialog, whose colour control (9) opens the grid of colours: its first cell by
// Home and Page Up, two to the right, red; the brush picker (4) opens the Fill Style
// dialog, whose pattern control (4) opens the grid of patterns: the third cell, 40 pixels
// apart after the row header of 40 and the column header of 24.
TEST(DesktopProgramPickers, AnswersFilePicksThroughTheStyleDialogs) {
  const std::string dir = cvtest::FreshFolder("program_pickers_answers");
  const std::string program = cvtest::WriteProgram("pick_styles.lxx", kPickStyles);
  const std::string answers = dir + "/answers.txt";
  {
    std::ofstream f(answers);
    f << "dialog \"Pick Styles\"\npress 3\npress 4\nok\n"
         "dialog 6150\n@window 9\n@click\nok\n"
         "dialog 41520\n@key Home\n@key PageUp\n@key Right\n@key Right\n@key Enter\n"
         "dialog 6170\n@window 4\n@click\nok\n"
         "dialog 41520\n@click 140 40\n";
  }
  const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'",
                                      "Run Application \"" + program + "\"\nPrint CurrentPen()\nPrint CurrentBrush()\n",
                                      "HOME='" + dir + "/home'", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "picked\nPen (1, 2, 16711680)\nPen (1, 2, 16711680)\nBrush (3, 0, 16777215)\n"
                   "Pen (1, 2, 16711680)\nBrush (3, 0, 16777215)\n")
      << r.err;
  // Cancel on the Line Style dialog keeps the picker's pen and calls no handler.
  {
    std::ofstream f(answers);
    f << "dialog \"Pick Styles\"\npress 3\nok\ndialog 6150\ncancel\n";
  }
  const auto kept = apptest::RunLauncher("-nosplash --answers '" + answers + "'",
                                         "Run Application \"" + program + "\"\n", "HOME='" + dir + "/home'", dir);
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, "Pen (1, 2, 0)\nPen (1, 2, 0)\nBrush (2, 16777215, 16777215)\n") << kept.err;
}

TEST(DesktopProgramPickers, PickedByRealClicksAsTheAnswersPickThem) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_program_pickers");
  const std::string program = cvtest::WriteProgram("pick_styles_display.lxx", kPickStyles);
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(display, bus, dir, "run");
  ASSERT_FALSE(run.WaitForFrame().empty()) << run.Errors();
  ASSERT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 0)',)"), "('Pen (1, 2, 0)',)") << run.Errors();
  // A window and its scale from its template (tw by th) to the display's pixels; a click at
  // a point of the template; a window waited away.
  struct Shown {
    std::string id;
    double sx = 0, sy = 0;
  };
  auto find = [&](const std::string &title) { return WaitForDialogWindow(run, title); };
  auto shown = [&](const std::string &window, double tw, double th) {
    int width = 0, height = 0;
    WindowSize(run, window, &width, &height);
    return Shown{window, width / tw, height / th};
  };
  auto click = [&](const Shown &w, double x, double y) { ClickIn(run, w.id, x * w.sx, y * w.sy); };
  auto gone = [&](const std::string &window) { return WaitForWindowGone(run, window); };

  Shell(run.Gdbus() + "Do " + Quoted("Run Application \"" + program + "\"") + " > /dev/null 2>&1 &");
  const std::string dialogId = find("^Pick Styles$");
  ASSERT_FALSE(dialogId.empty()) << "the program's dialog did not come\n" << run.Errors();
  const Shown dialog = shown(dialogId, 200, 100);
  ASSERT_GT(dialog.sx, 0);

  // Each picker opens its style dialog, a click on its control there the grid: the Line
  // Style dialog's colour control (90 42 160 68) the colours' grid, 16 columns after the
  // rows' strip of 40, square cells below the columns' strip of 24, whose third column's
  // first cell is red; the Fill Style dialog's pattern control (90 8 160 48) the patterns'
  // grid, whose cells are 40 pixels apart, the third pattern at 140 44. OK on each.
  const struct {
    const char *what;
    double pickerX, pickerY;  // in the program's dialog
    const char *title;
    double width, height;     // the style dialog's template
    double controlX, controlY, okX, okY;
    int columns;              // the grid's columns when its cells are found from its width
    double cellX, cellY;      // else the cell's point
  } picks[] = {
      {"pen", 40, 30, "^Line Style$", 360, 220, 125, 55, 75, 198, 16, 0, 0},
      {"brush", 120, 30, "^Fill Style$", 360, 200, 125, 28, 75, 178, 0, 140, 44},
  };
  for (const auto &p : picks) {
    SCOPED_TRACE(p.what);
    click(dialog, p.pickerX, p.pickerY);
    const std::string styleId = find(p.title);
    ASSERT_FALSE(styleId.empty()) << "the picker opened no style dialog\n" << run.Errors();
    const Shown style = shown(styleId, p.width, p.height);
    const std::set<std::string> before = ShownWindowsOf(run);
    click(style, p.controlX, p.controlY);
    // A new window of the run other than the style dialog itself (its title without ^ and $).
    const std::string title = p.title;
    const std::string grid = WaitForNewWindow(run, before, title.substr(1, title.size() - 2));
    ASSERT_FALSE(grid.empty()) << "no grid came\n" << run.Errors();
    WaitForDrawn(run, grid);
    double x = p.cellX, y = p.cellY;
    if (p.columns) {
      int gridWidth = 0, gridHeight = 0;
      ASSERT_TRUE(WindowSize(run, grid, &gridWidth, &gridHeight));
      const double cell = (gridWidth / style.sx - 40) / p.columns;
      x = 40 + 2.5 * cell;
      y = 24 + cell / 2;
    }
    click(Shown{grid, style.sx, style.sy}, x, y);
    EXPECT_TRUE(gone(grid)) << "the grid stayed open";
    Pause(600);
    click(style, p.okX, p.okY);
    EXPECT_TRUE(gone(styleId)) << "the style dialog stayed open";
    Pause(600);
  }

  // OK: the program reads the pickers and makes their styles the current ones.
  click(dialog, 60, 77);
  EXPECT_TRUE(gone(dialogId)) << "the program's dialog stayed open";
  EXPECT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 16711680)',)", 50), "('Pen (1, 2, 16711680)',)")
      << run.Errors();
  EXPECT_EQ(run.WaitForValue("CurrentBrush()", "('Brush (3, 0, 16777215)',)", 50), "('Brush (3, 0, 16777215)',)")
      << run.Errors();
  run.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace desktop_picker_display_launcher_test
}  // namespace

// Event lines in the answers of dialogs: a press on a picker of a style dialog opens its
// cells, a click on a cell (or the keys) picks it. The pickers of patterns, colours, line
// styles and symbols open the reference grid (a dialog of its own, answered next: a row
// header 40 pixels wide, a column header 24 high, then cells as large as the picker's and 8
// pixels more); the pen width's picker drops its cells down below it, where a click, a drag
// from the picker or the arrow keys pressed on it (handed on to its cells) choose one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace dialog_events_launcher_test {

struct Answered {
  std::string dir;
  explicit Answered(const char *name) : dir(cvtest::FreshFolder(name)) {}
  apptest::ProcessResult operator()(const std::string &answers, const std::string &statements) const {
    const std::string file = dir + "/answers.txt";
    {
      std::ofstream f(file);
      f << answers;
    }
    return apptest::RunLauncher("-nosplash --answers '" + file + "'", statements, "HOME='" + dir + "/home'", dir);
  }
};

// Each picker through the reference grid: a click on a cell, the keys and Enter, F1 (which
// takes the current cell too), Esc (which takes none) and clicks on the headers.
TEST(DialogEvents, ReferenceGridCellsAreChosenByClicksAndKeys) {
  const Answered run("dialog_grid_events");
  const struct {
    const char *what;
    const char *dialog;       // the style dialog's answer up to its picker's press
    const char *statements;   // the command and what is printed
    const char *start;        // what is printed when the grid takes nothing
  } pickers[] = {
      {"pattern", "dialog 3300\n@window 4\n@click\nok\n", "Run Menu Command 502\nPrint CurrentBrush()\n",
       "Brush (2, 16777215, 16777215)\n"},
      {"foreground", "dialog 3300\n@window 5\n@click\nok\n", "Run Menu Command 502\nPrint CurrentBrush()\n",
       "Brush (2, 16777215, 16777215)\n"},
      {"line style", "dialog 6150\n@window 7\n@click\nok\n", "Run Menu Command 501\nPrint CurrentPen()\n",
       "Pen (1, 2, 0)\n"},
      {"symbol", "dialog 3310\n@window 6\n@click\nok\n", "Run Menu Command 503\nPrint CurrentSymbol()\n",
       "Symbol (35, 0, 12)\n"},
  };
  for (const auto &p : pickers) {
    const std::string grid = "dialog 41520\n";
    // The first cell, by a click and by the keys (Home: the first column, Page Up: the
    // first row).
    const auto clicked = run(p.dialog + grid + "@click 44 28\n", p.statements);
    const auto keyed = run(p.dialog + grid + "@key Home\n@key PageUp\n@key Enter\n", p.statements);
    const auto helped = run(p.dialog + grid + "@key Home\n@key PageUp\n@key F1\n", p.statements);
    const auto dropped = run(p.dialog + grid + "@key Right\n@key Esc\n", p.statements);
    // The headers take nothing: Enter then takes the cell the picker showed.
    const auto entered = run(p.dialog + grid + "@key Enter\n", p.statements);
    const auto headers = run(p.dialog + grid + "@click 10 10\n@click 44 10\n@click 10 28\n@key Enter\n", p.statements);
    EXPECT_EQ(clicked.status, 0) << p.what << ": " << clicked.err;
    EXPECT_NE(clicked.out, p.start) << p.what << ": the cell changed nothing";
    EXPECT_EQ(keyed.out, clicked.out) << p.what << ": " << keyed.err;
    EXPECT_EQ(helped.out, clicked.out) << p.what << ": " << helped.err;
    EXPECT_EQ(dropped.out, p.start) << p.what << ": " << dropped.err;
    EXPECT_EQ(headers.out, entered.out) << p.what << ": " << headers.err;
    for (const auto *r : {&keyed, &helped, &dropped, &entered, &headers})
      EXPECT_EQ(r->status, 0) << p.what << ": " << r->err;
  }
  // The cells follow the picker's order, 40 pixels apart for the patterns: the first is
  // pattern 1 (none), the third pattern 3.
  EXPECT_EQ(run(std::string(pickers[0].dialog) + "dialog 41520\n@click 44 28\n", pickers[0].statements).out,
            "Brush (1, 16777215, 16777215)\n");
  EXPECT_EQ(run(std::string(pickers[0].dialog) + "dialog 41520\n@click 140 40\n", pickers[0].statements).out,
            "Brush (3, 0, 16777215)\n");
}

// The pen width's picker (seven widths in one column, 1 to 7 pixels) drops its cells down:
// a click on the second, a drag from the picker onto it, Down pressed on the picker with
// its cells shown, all give a width of 2; a second click on the picker closes its cells
// and picks nothing; a click on cells that are not shown is an error of its line.
TEST(DialogEvents, DroppedDownCellsTakeClicksDragsAndTheKeysPressedOnThePicker) {
  const Answered run("dialog_popup_events");
  const std::string look = "Run Menu Command 502\nPrint CurrentBorderPen()\n";
  const struct {
    const char *what;
    const char *steps;
    const char *out;
  } cases[] = {
      {"clicked", "@window 8\n@click\n@window popup\n@click 10 30\nok\n", "Pen (2, 2, 0)\n"},
      {"dragged", "@window 8\n@drag 45 13 45 56\nok\n", "Pen (2, 2, 0)\n"},
      {"keys", "@window 8\n@click\n@key Down\n@key Enter\n", "Pen (2, 2, 0)\n"},
      {"two keys", "@window 8\n@click\n@key Down\n@key Down\nok\n", "Pen (3, 2, 0)\n"},
      {"closed again", "@window 8\n@click\n@click\nok\n", "Pen (1, 2, 0)\n"},
  };
  for (const auto &c : cases) {
    const auto r = run(std::string("dialog 3300\n") + c.steps, look);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what << ": " << r.err;
  }
  const auto none = run("dialog 3300\n@window popup\n@click 10 30\nok\n", look);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "Pen (1, 2, 0)\n");
  EXPECT_NE(none.err.find("Dialog 3300 \"Region Style\" was cancelled: no picker's cells have dropped down (line 3 of "),
            std::string::npos)
      << none.err;
}

// An edit of a dialog takes typed text as its native control does: a click puts the caret
// after its text, Home, Shift+End select it all, what is typed replaces the selection,
// Backspace takes the character before the caret; Enter presses the default button. The
// buffer so made is the one the set lines of the answers make.
TEST(DialogEvents, EditsTakeTypedTextAsSetGivesIt) {
  const Answered run("dialog_edit_events");
  const std::string folder = cvtest::FreshFolder("dialog_edit_events_table");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const std::string statements = "Open Table \"" + table + "\" As states\nSelect * From states Where name = \"Utah\"\n"
                                 "Run Menu Command 1606\nFetch Last From states\n"
                                 "Print Format$(Area(states.obj, \"sq mi\"), \"0\")\nRollback Table states\n";
  const std::string store = "dialog 6280\nset 5 on\nok\n";
  const auto set = run("dialog \"Buffer Objects\"\nset 4 50\nset 6 24\nok\n" + store, statements);
  const auto typed = run("dialog \"Buffer Objects\"\n@window 4\n@click\n@key Home\n@key Shift+End\n@type \"50\"\n"
                         "@window 6\n@click\n@key Backspace\n@key Backspace\n@type \"24\"\n@key Enter\n" + store,
                         statements);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_FALSE(set.out.empty());
  EXPECT_EQ(typed.out, set.out) << typed.err;
}

// A click on a dialog's push button, check box or radio button works as the control's class
// does: the press and the release inside it press the button (OK closes the dialog with what
// was picked, Cancel drops it) and toggle the box as a set line of the answers does; a
// press whose release comes outside the control does nothing.
TEST(DialogEvents, ClicksPressButtonsAndToggleBoxes) {
  const Answered run("dialog_button_clicks");
  const std::string look = "Run Menu Command 502\nPrint CurrentBrush()\n";
  // The pattern picker's third cell: pattern 3, whose background the check box 12 keeps.
  const std::string pattern = "dialog 3300\n@window 4\n@click\n";
  const std::string grid = "dialog 41520\n@click 140 40\n";
  const struct {
    const char *what;
    std::string steps;
    const char *out;
    int status;
  } cases[] = {
      {"OK by the answer", pattern + "ok\n" + grid, "Brush (3, 0, 16777215)\n", 0},
      {"OK clicked", pattern + "@window 1\n@click\n" + grid, "Brush (3, 0, 16777215)\n", 0},
      {"Cancel clicked", pattern + "@window 2\n@click\n" + grid, "Brush (2, 16777215, 16777215)\n", 0},
      {"the box set", pattern + "set 12 off\nok\n" + grid, "Brush (3, 0)\n", 0},
      {"the box clicked", pattern + "@window 12\n@click\nok\n" + grid, "Brush (3, 0)\n", 0},
      {"the box clicked twice", pattern + "@window 12\n@click\n@click\nok\n" + grid, "Brush (3, 0, 16777215)\n", 0},
      // Released outside OK: the dialog stays, and the answers end without closing it.
      {"OK let go outside", pattern + "@window 1\n@press 5 5\n@release 5 200\n" + grid, "Brush (2, 16777215, 16777215)\n", 1},
  };
  for (const auto &c : cases) {
    const auto r = run(c.steps, look);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what << ": " << r.err;
  }
}

}  // namespace dialog_events_launcher_test
}  // namespace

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
#include "lxx_assembler_support.h"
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
      // Lines after the click that closed the dialog were meant for it open: an error.
      {"lines after OK", pattern + "@window 1\n@click\n@window 12\n@click\n" + grid, "Brush (3, 0, 16777215)\n", 1},
      // Released outside OK: the dialog stays, and the answers end without closing it.
      {"OK let go outside", pattern + "@window 1\n@press 5 5\n@release 5 200\n" + grid, "Brush (2, 16777215, 16777215)\n", 1},
  };
  for (const auto &c : cases) {
    const auto r = run(c.steps, look);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what << ": " << r.err;
  }
}

// A program's dialog of two lists of seven items, five rows of 8 dialog units shown: the
// list (id 10) at 10, 10 and the list of several selections (id 20) at 100, 10; a PopupMenu
// (id 30) of three colours at 100, 60. The handlers print what ReadControlValue reads and
// whether it was a double click; OK stores the list's choice.
const char *kListsProgram = R"(
global L smallint
proc Main
  code 252 kw:Dialog kw:Title 253 "Lists" 255
           kw:Control kw:ListBox kw:ID 253 #10 255 kw:Title 253 "a;b;c;d;e;f;g" 255 kw:Into G:L kw:Calling 'One
             kw:Position 253 #10 255 kw:, 253 #10 255 kw:Width 253 #80 255 kw:Height 253 #40 255
           kw:Control kw:MultiListBox kw:ID 253 #20 255 kw:Title 253 "a;b;c;d;e;f;g" 255 kw:Calling 'Many
             kw:Position 253 #100 255 kw:, 253 #10 255 kw:Width 253 #80 255 kw:Height 253 #40 255
           kw:Control kw:PopupMenu kw:ID 253 #30 255 kw:Title 253 "red;green;blue" 255 kw:Calling 'Popped
             kw:Position 253 #100 255 kw:, 253 #60 255 kw:Width 253 #80 255
           kw:Control kw:OKButton kw:Position 253 #10 255 kw:, 253 #60 255 254
       252 kw:Print 253 G:L 255 254
       248
endproc
proc One
  code 252 kw:Print 253 #10 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
proc Popped
  code 252 kw:Print 253 "popped" 255 254
       252 kw:Print 253 #30 245 fn:ReadControlValue 1 255 254
       248
endproc
proc Many
  code 252 kw:Print 253 #20 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #20 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #20 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #20 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
)";

// A click on a list's item chooses it and calls its handler, as the desktop's list does; a
// double click calls it again, telling the double click; Ctrl toggles an item of a list of
// several selections and Shift chooses the run from the item clicked last; the keys move
// the choice of the list with the focus (a page: the rows shown less one) and call the
// handler too. A move that changes nothing calls nothing. A PopupMenu's items are chosen
// by a click on it, then one on the item.
TEST(DialogEvents, ListItemsAreChosenByClicksAndKeys) {
  const Answered run("dialog_list_events");
  const std::string program = cvtest::WriteProgram("dialog_lists.lxx", kListsProgram);
  const std::string statements = "Run Application \"" + program + "\"\n";
  const struct {
    const char *what;
    const char *steps;
    const char *out;
    bool closes = false;  // the steps close the dialog themselves: no ok after them
  } cases[] = {
      {"clicked", "@click 20 20\n", "2\nF\n2\n"},
      {"clicked again", "@click 20 20\n@click 20 21\n", "2\nF\n2\n"},
      {"double-clicked", "@double-click 20 28\n", "3\nF\n3\nT\n3\n"},
      {"Down", "@click 20 12\n@key Down\n@key Down\n", "1\nF\n2\nF\n3\nF\n3\n"},
      {"Up at the top", "@click 20 12\n@key Up\n", "1\nF\n1\n"},
      {"End, Home", "@click 20 20\n@key End\n@key Home\n", "2\nF\n7\nF\n1\nF\n1\n"},
      {"Page Down, Page Up", "@click 20 12\n@key PageDown\n@key PageDown\n@key PageUp\n",
       "1\nF\n5\nF\n7\nF\n3\nF\n3\n"},
      // End shows the last five items: the top row is then the third.
      {"scrolled", "@click 20 12\n@key End\n@click 20 12\n", "1\nF\n7\nF\n3\nF\n3\n"},
      // ReadControlValue of the list of several selections reads each chosen item, then
      // 0, then starts again.
      {"a key on the other list", "@click 20 12\n@click 110 12\n@key Down\n",
       "1\nF\n1\n0\n1\n0\nF\n2\n0\n2\n0\nF\n1\n"},
      {"many clicked", "@click 110 20\n", "2\n0\n2\n0\nF\n0\n"},
      {"ctrl-clicked", "@click 110 20\n@click 110 36 Ctrl\n@click 110 20 Ctrl\n",
       "2\n0\n2\n0\nF\n2\n4\n0\n2\nF\n4\n0\n4\n0\nF\n0\n"},
      {"shift-clicked", "@click 110 20\n@click 110 36 Shift\n@click 110 12 Shift\n",
       "2\n0\n2\n0\nF\n2\n3\n4\n0\nF\n1\n2\n0\n1\nF\n0\n"},
      // A run chosen after a Ctrl-click adds to the items that click kept.
      {"ctrl-clicked, then shift-clicked", "@click 110 20\n@click 110 36 Ctrl\n@click 110 46 Shift\n",
       "2\n0\n2\n0\nF\n2\n4\n0\n2\nF\n2\n4\n5\n0\nF\n0\n"},
      {"ctrl-clicked, then shift-keyed", "@click 110 20\n@click 110 36 Ctrl\n@key Shift+Down\n",
       "2\n0\n2\n0\nF\n2\n4\n0\n2\nF\n2\n4\n5\n0\nF\n0\n"},
      {"shift-keyed", "@click 110 20\n@key Shift+Down\n@key Shift+Down\n@key Down\n",
       "2\n0\n2\n0\nF\n2\n3\n0\n2\nF\n2\n3\n4\n0\nF\n5\n0\n5\n0\nF\n0\n"},
      {"many double-clicked", "@double-click 110 28\n", "3\n0\n3\n0\nF\n3\n0\n3\n0\nT\n0\n"},
      // The drop-down list (12 units high) shows its three items below it; a press on one
      // chooses it, one on the list closes them, and the keys move its choice.
      {"popup item clicked", "@click 110 64\n@click 110 84\n", "popped\n2\n0\n"},
      {"popup's choice clicked", "@click 110 64\n@click 110 76\n", "0\n"},
      {"popup closed again", "@click 110 64\n@click 110 64\n@click 110 84\n", "0\n"},
      {"popup keys", "@click 110 64\n@key Down\n@key End\n", "popped\n2\npopped\n3\n0\n"},
      // Answers name the program's controls by their ID clauses (the list 10, the popup 30),
      // a control no ID clause names by its place (the list is 3).
      {"the list aimed at by its ID", "@window 10\n@key Down\n", "1\nF\n1\n"},
      {"the list aimed at by its place", "@window 3\n@key Down\n", "1\nF\n1\n"},
      {"the popup aimed at by its ID", "@window 30\n@click\n@window\n@click 110 84\n", "popped\n2\n0\n"},
      {"the list's item by its ID", "item 10 2\n", "3\nF\n3\n"},
      // Esc and Enter close the items shown and leave the dialog open, its choice as it was;
      // a press where the items were then chooses nothing.
      {"popup closed by Esc", "@click 110 64\n@key Esc\n@click 110 84\n@click 110 64\n@click 110 84\n",
       "popped\n2\n0\n"},
      {"cancelled with the popup's items shown", "item 10 1\n@click 110 64\ncancel\n", "2\nF\n0\n", true},
      {"popup closed by Enter", "@click 110 64\n@key Enter\n@click 110 84\n@click 110 64\n@click 110 84\n",
       "popped\n2\n0\n"},
  };
  for (const auto &c : cases) {
    const auto r = run(std::string("dialog \"Lists\"\n") + c.steps + (c.closes ? "" : "ok\n"), statements);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what << ": " << r.err;
  }
}

// The application's own list takes them too: the table chooser of Browse (its list of
// several selections at 10, 10, rows of 16 pixels, the focus in it) browses the table
// double-clicked, or the one Down reaches when Enter presses OK.
TEST(DialogEvents, TheApplicationsListsTakeDoubleClicksAndKeys) {
  const Answered run("dialog_list_app_events");
  const std::string folder = cvtest::FreshFolder("dialog_list_app_tables");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string statements = "Open Table \"" + states + "\" As states\nOpen Table \"" + countries +
                                 "\" As countries\nRun Menu Command 601\nPrint WindowInfo(FrontWindow(), 1)\n";
  const auto clicked = run("dialog 2570\n@double-click 50 30\n", statements);
  const auto keyed = run("dialog 2570\n@key Down\n@key Enter\n", statements);
  const auto first = run("dialog 2570\n@double-click 50 14\n", statements);
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  EXPECT_NE(clicked.out.find("countries"), std::string::npos) << clicked.out << clicked.err;
  EXPECT_EQ(keyed.out, clicked.out) << keyed.err;
  EXPECT_NE(first.out.find("states"), std::string::npos) << first.out << first.err;
}

// Layer Control's Add Layer list (the mappable tables, rows of 16 pixels from 24 down) adds
// the table double-clicked, as OK does with it selected; the region layer goes below the map's.
TEST(DialogEvents, AddLayerTakesTheTableDoubleClicked) {
  const Answered run("dialog_add_layer_events");
  const std::string folder = cvtest::FreshFolder("dialog_add_layer_tables");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string statements = "Open Table \"" + states + "\" As states\nOpen Table \"" + countries +
                                 "\" As countries\nMap From states\nRun Menu Command 801\n"
                                 "Print LayerInfo(FrontWindow(), 1, 1) + \",\" + LayerInfo(FrontWindow(), 2, 1)\n";
  const std::string open = "dialog 1800\npress 12\nok\ndialog 1850\n";
  const auto clicked = run(open + "@double-click 50 44\n", statements);
  const auto chosen = run(open + "@click 50 44\nok\n", statements);
  EXPECT_EQ(clicked.status, 0) << clicked.err;
  EXPECT_EQ(clicked.out, "countries,states\n") << clicked.err;
  EXPECT_EQ(chosen.out, clicked.out) << chosen.err;
}

}  // namespace dialog_events_launcher_test
}  // namespace

// ButtonPads and shortcut menus through event lines of a batch run: a click on a pad's
// button does what Run Menu Command ID does; a right-click opens the window's shortcut
// menu, whose item the next line (@choose) or a menu answer of the answers file chooses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace pad_and_menu_events_launcher_test {

std::string ErrorOfLine(const std::string &err, int line) {
  const std::string head = "Error: (standard input:" + std::to_string(line) + ") ";
  const std::size_t at = err.find(head);
  if (at == std::string::npos) return {};
  const std::size_t end = err.find('\n', at);
  return err.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

struct States {
  std::string dir, table;
  explicit States(const char *name) : dir(cvtest::FreshFolder(name)), table(cvtest::CopyFixtureTable("us/states", dir)) {}
  apptest::ProcessResult Run(const std::string &lines, const std::string &args = "") const {
    return apptest::RunLauncher("-nosplash " + args,
                                "Open Table \"" + table + "\" As states\nMap From states\nDim w As Integer\n"
                                "w = FrontWindow()\n" + lines,
                                "HOME='" + dir + "/home'", dir);
  }
};

// A pad's buttons, 24 pixels apart from (6, 4): a click on the first unselects as its
// command does, one on the second takes its tool, which the map then works; a click beside
// them presses none. Run Menu Command ID gives the same.
TEST(PadAndMenuEvents, APadsButtonClickedDoesWhatRunMenuCommandIdDoes) {
  const States s("pad_events");
  const std::string pad =
      "Create ButtonPad \"Mine\" As PushButton Calling 304 ID 71 ToolButton Calling 1705 ID 72\n"
      "Select * From states Where name = \"Utah\"\n";
  const std::string look = "Print SelectionInfo(3)\n@window\n@click 425 290\n"
                           "Print Format$(ZarareVave(w, 1), \"0\")\n";
  const struct {
    const char *what;
    std::string presses;
    const char *out;
  } cases[] = {
      {"nothing", "", "1\n8615\n"},
      {"beside the buttons", "@window \"Mine\"\n@click 3 15\n", "1\n8615\n"},
      {"clicks", "@window \"Mine\"\n@click 17 15\n@click 41 15\n", "0\n4329\n"},
      {"Run Menu Command ID", "Run Menu Command ID 71\nRun Menu Command ID 72\n", "0\n4329\n"},
  };
  for (const auto &c : cases) {
    const auto r = s.Run(pad + c.presses + look);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what << ": " << r.err;
  }
}

// A right-click opens the map's shortcut menu; @choose takes an item by its text or number
// and runs its command; a greyed item, an item the menu lacks, or a menu closed by a line in
// between are errors of their lines. The answers file chooses for a menu as for a dialog.
TEST(PadAndMenuEvents, ARightClickOpensTheShortcutMenuTheNextLineOrAnAnswerChooses) {
  const States s("menu_events");
  const std::string utah = "Select * From states Where name = \"Utah\"\n";
  auto r = s.Run(utah +                               // 5
                 "@right-click 100 100\n"                // 6
                 "@choose \"Unselect All\"\n"            // 7
                 "Print SelectionInfo(3)\n"              // 8
                 "@right-click 100 100\n"                // 9
                 "@choose 6\n"                           // 10: greyed now: nothing is selected
                 "@choose \"Spin Around\"\n"             // 11
                 "Set Map Window w Zoom 1000 Units \"mi\"\n"  // 12: closes the menu
                 "@right-click 100 100\n"                // 13
                 "@choose 11\n"                          // 14: Previous View
                 "Print Format$(ZarareVave(w, 1), \"0\")\n"  // 15
                 "@right-click 100 100\n"                // 16
                 "Print 0\n"                             // 17: closes the menu
                 "@choose 11\n");                        // 18
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "0\n8615\n0\n") << r.err;
  EXPECT_EQ(ErrorOfLine(r.err, 10), "The item 6 of the shortcut menu is greyed: it cannot be chosen now.") << r.err;
  EXPECT_EQ(ErrorOfLine(r.err, 11).rfind("The shortcut menu has no item \"Spin Around\"; its items are 1 Cut, 2 Copy", 0), 0u)
      << r.err;
  EXPECT_EQ(ErrorOfLine(r.err, 18), "No shortcut menu is open to choose 11 from (a right-click opens one).") << r.err;
  for (int fine : {6, 7, 9, 12, 13, 14, 16}) EXPECT_EQ(ErrorOfLine(r.err, fine), "") << fine;

  const std::string answers = s.dir + "/answers.txt";
  {
    std::ofstream f(answers);
    f << "# the map's shortcut menu\nmenu \"Unselect All\"\nmenu 11\n";
  }
  r = s.Run(utah + "@right-click 100 100\nPrint SelectionInfo(3)\nSet Map Window w Zoom 1000 Units \"mi\"\n"
                   "@right-click 100 100\nPrint Format$(ZarareVave(w, 1), \"0\")\n",
            "--answers '" + answers + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n8615\n") << r.err;
}

// A key typed with Ctrl runs the command of the menu item it is the accelerator of, as the
// item does (Ctrl+W Unselect All, Ctrl+A Select All); a greyed one does nothing; a key
// that no item names reaches the window (Ctrl+Right nudges nothing here: no layer is
// editable, so the map scrolls).
TEST(PadAndMenuEvents, AcceleratorsRunTheCommandsOfTheirItems) {
  const States s("accelerator_events");
  const std::string look = "Print SelectionInfo(3) + \" \" + Format$(ZarareVave(w, 3) / 1000, \"0\")\n";
  const struct {
    const char *what;
    std::string keys, commands;
  } cases[] = {
      {"unselect", "@click 425 290\n@key Ctrl+W\n", "@click 425 290\nRun Menu Command 304\n"},
      {"select all", "@key Ctrl+A\n", "Run Menu Command 303\n"},
      {"greyed", "@key Ctrl+W\n", ""},
      {"no item", "@key Ctrl+Right\n", "@key Right\n"},
  };
  for (const auto &c : cases) {
    const auto a = s.Run(c.keys + look), b = s.Run(c.commands + look);
    EXPECT_EQ(a.status, 0) << c.what << ": " << a.err;
    EXPECT_EQ(b.status, 0) << c.what << ": " << b.err;
    EXPECT_EQ(a.out, b.out) << c.what;
  }
  EXPECT_EQ(s.Run("@key Ctrl+A\n" + look).out.substr(0, 3), "56 ");
}

// A floating pad's border dragged sizes it in whole buttons, the corner opposite the
// dragged part staying (the left border keeps its right edge, the right one its left, the
// top one its bottom right): the Drawing pad two buttons wide (60 pixels: buttons of 24 from
// 6) made wider by its left or right border (its outermost two pixels), or taller and so
// narrower by its top one. A border drag never moves the pad instead; its face does.
TEST(PadAndMenuEvents, AFloatingPadsBorderDraggedSizesIt) {
  const States s("pad_border_events");
  const std::string look =
      "Print ButtonPadInfo(\"Drawing\", 2) + \" \" + ButtonPadInfo(\"Drawing\", 4) + \" \" + ButtonPadInfo(\"Drawing\", 5)\n";
  const struct {
    const char *what, *drag, *after;
  } cases[] = {
      {"left border", "@press 1 40\n@move -30 40\n@move -60 40\n@release -60 40\n", "4 4.5 2.6875\n"},
      {"right border", "@press 58 40\n@move 90 40\n@move 118 40\n@release 118 40\n", "4 5 2\n"},
      {"top border", "@press 30 1\n@move 30 -100\n@move 30 -200\n@release 30 -200\n", "1 5.25 0.166667\n"},
      // Held by its face three pixels in (inside the border), it moves half an inch.
      {"face", "@press 3 40\n@move 30 40\n@move 51 40\n@release 51 40\n", "2 5.5 2\n"},
  };
  for (const auto &c : cases) {
    const auto r = s.Run("Alter ButtonPad \"Drawing\" Float Width 2 Position (5, 2) Units \"in\" Show\n" + look +
                         "@window \"Drawing\"\n" + c.drag + look);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, std::string("2 5 2\n") + c.after) << c.what;
  }
}

// A docked pad shows its buttons in one row where floating they wrap (a width of one: a
// column): a click on its third button in the row presses it (Unselect), not a drag of the
// pad by a face that the floating layout has there.
TEST(PadAndMenuEvents, ADockedPadsButtonInItsRowIsPressed) {
  const States s("docked_pad_events");
  const auto r = s.Run(
      "Create ButtonPad \"Mine\" As PushButton Calling 303 ID 71 PushButton Calling 303 ID 72 "
      "PushButton Calling 304 ID 73 Width 1 Fixed\n"
      "Select * From states Where name = \"Utah\"\nPrint SelectionInfo(3)\n@window \"Mine\"\n@click 66 15\n"
      "Print SelectionInfo(3) + \" \" + ButtonPadInfo(\"Mine\", 1)\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n0 F\n");
}

// A button disabled after a table opened stays disabled: neither a click nor Run Menu
// Command ID runs its command (Close All here), however the refresh of the open comes.
TEST(PadAndMenuEvents, AButtonDisabledAfterATableOpensRunsNothing) {
  const std::string dir = cvtest::FreshFolder("pad_disabled");
  const std::string table = cvtest::CopyFixtureTable("us/states", dir);
  const std::string pad = "Create ButtonPad \"Mine\" As PushButton Calling 104 ID 71\n"
                          "Open Table \"" + table + "\" As states\n";
  const struct {
    const char *what;
    std::string lines;
  } cases[] = {
      {"Run Menu Command ID", "Alter Button ID 71 Disable\nRun Menu Command ID 71\n"},
      {"a click", "Alter Button ID 71 Disable\n@window \"Mine\"\n@click 17 15\n"},
      {"Alter Button by command", "Alter Button 104 Disable\nRun Menu Command ID 71\n"},
  };
  for (const auto &c : cases) {
    const auto r = apptest::RunLauncher("-nosplash", pad + c.lines + "Print NumTables()\n", "HOME='" + dir + "/home'", dir);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "1\n") << c.what << ": " << r.err;
  }
}

}  // namespace pad_and_menu_events_launcher_test
}  // namespace

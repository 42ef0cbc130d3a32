// A browser worked through event lines of a batch run: a click in a cell opens its edit,
// typed text and Enter write it as Update does (Tab goes on to the next cell, Esc drops the
// edit, Ctrl with A, X, Z and V work on the cell's text); the arrows, the page keys, Ctrl+Home and Ctrl+End, the wheel (three rows a notch)
// and the scroll bars' arrows, troughs and thumbs scroll as Set Browse does; a click in the
// marker strip selects a row, and Delete deletes the selected rows as Delete does; a drag of
// a column's right border in the header widens it as Set Browse Columns Width does, and a
// saved workspace gives the browser its widths back. Each is checked against its statement
// form by what the run prints and the picture of the browser.
//
// The browser of the states shows its header, then a row every 20 pixels from y = 25
// (row 1 around y = 35), the names from x = 100 to 570 and the row markers left of x = 25;
// the border between the first two columns in the header is at x = 126.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace browser_events_launcher_test {

struct Browser {
  std::string dir;
  explicit Browser(const char *name) : dir(cvtest::FreshFolder(name)) {}

  apptest::ProcessResult Run(const std::string &lines, const std::string &look, const std::string &picture) const {
    // Each run has its own copy of the states: what one writes the next does not see.
    const std::string folder = cvtest::FreshFolder(dir.substr(dir.rfind('/') + 1));
    const std::string table = cvtest::CopyFixtureTable("us/states", folder);
    return apptest::RunLauncher("-nosplash",
                                "Open Table \"" + table + "\" As st\nBrowse * From st\n" + lines +
                                    "Save Window FrontWindow() As \"" + dir + "/" + picture + "\" Type \"PNG\"\n" + look +
                                    "Rollback Table st\n",
                                "HOME='" + folder + "/home'", folder);
  }

  void ExpectSame(const std::string &what, const std::string &events, const std::string &statements,
                  const std::string &look) const {
    const auto a = Run(events, look, "events.png");
    const auto b = Run(statements, look, "statements.png");
    EXPECT_EQ(a.status, 0) << what << ": " << a.err;
    EXPECT_EQ(b.status, 0) << what << ": " << b.err;
    EXPECT_FALSE(a.out.empty()) << what;
    EXPECT_EQ(a.out, b.out) << what;
    const std::string pa = cvtest::ReadWhole(dir + "/events.png"), pb = cvtest::ReadWhole(dir + "/statements.png");
    EXPECT_FALSE(pa.empty()) << what;
    EXPECT_TRUE(pa == pb) << what << ": the pictures differ";
  }
};

TEST(BrowserEvents, CellEditsWriteWhatUpdateWrites) {
  const Browser b("browser_cell_events");
  const std::string look = "Fetch First From st\nPrint st.name + \" \" + st.area_sqdeg\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"typed", "@click 200 35\n@type \"Zion\"\n@key Enter\n", "Update st Set name = \"Zion\" Where RowID = 1\n"},
      {"the caret moved", "@click 200 35\n@key End\n@key Backspace\n@type \"X\"\n@key Enter\n",
       "Update st Set name = \"AlabamX\" Where RowID = 1\n"},
      {"the next cell", "@click 200 35\n@key Tab\n@type \"7\"\n@key Enter\n",
       "Update st Set area_sqdeg = 7 Where RowID = 1\n"},
      {"dropped", "@click 200 35\n@type \"Zion\"\n@key Esc\n", ""},
      // The editing keys with Ctrl are the cell's own while it edits, not the menus' (Select
      // All would select every row; Cut, Undo and Paste, greyed with no rows selected and
      // nothing to undo, would leave the text as it was).
      {"ctrl+a", "@click 200 35\n@key End\n@key Ctrl+A\n@type \"Zion\"\n@key Enter\n",
       "Update st Set name = \"Zion\" Where RowID = 1\n"},
      {"ctrl+x, ctrl+z and ctrl+v",
       "@click 200 35\n@key Ctrl+X\n@type \"Zion\"\n@key Ctrl+Z\n@key End\n@type \" \"\n@key Ctrl+V\n@key Enter\n",
       "Update st Set name = \"Alabama Alabama\" Where RowID = 1\n"},
  };
  for (const auto &c : cases) b.ExpectSame(c.what, c.events, c.statements, look);
}

TEST(BrowserEvents, KeysAndTheWheelScrollAsSetBrowseDoes) {
  const Browser b("browser_scroll_events");
  const std::string look = "Print 1\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"down", "@key Down\n", "Set Browse Row 2\n"},
      {"page down", "@key PageDown\n", "Set Browse Row 27\n"},
      {"page down and up", "@key PageDown\n@key PageUp\n", "Set Browse Row 1\n"},
      {"right", "@key Right\n", "Set Browse Column 2\n"},
      {"wheel", "@wheel -1 200 200\n", "Set Browse Row 4\n"},
      {"wheel back", "@wheel -2 200 200\n@wheel 1 200 200\n", "Set Browse Row 4\n"},
      {"ctrl+end", "@key Ctrl+End\n", "Set Browse Row 31 Column 0\n"},
      {"ctrl+home", "@key PageDown\n@key Right\n@key Ctrl+Home\n", "Set Browse Row 1 Column 0\n"},
      {"thumb", "@scroll vertical 17\n", "Set Browse Row 17\n"},
      {"bar arrow", "@scroll vertical down\n@scroll vertical down\n", "Set Browse Row 3\n"},
      {"bar page", "@scroll vertical page-down\n", "Set Browse Row 27\n"},
      {"horizontal thumb", "@scroll horizontal 2\n", "Set Browse Column 2\n"},
      {"horizontal arrow", "@scroll horizontal right\n", "Set Browse Column 1\n"},
  };
  for (const auto &c : cases) b.ExpectSame(c.what, c.events, c.statements, look);
}

TEST(BrowserEvents, MarkerClicksSelectRowsAndDeleteDeletesThem) {
  const Browser b("browser_delete_events");
  const std::string look = "Select Count(*) From st Into n\nPrint n.COL1\n";
  b.ExpectSame("marked", "@click 10 75\n@click 10 95 Shift\nPrint SelectionInfo(3)\n@key Delete\n",
               "Select * From st Where RowID = 3 Or RowID = 4\nPrint SelectionInfo(3)\nDelete From st Where RowID = 3\nDelete From st Where RowID = 4\n",
               look);
}

// The widths clause of a browser's statements ("" when it has none).
std::string WidthsClause(const std::string &statements) {
  std::smatch m;
  return std::regex_search(statements, m, std::regex("Set Browse Columns Width \\(([0-9, ]+)\\)")) ? m[1].str() : "";
}

TEST(BrowserEvents, ColumnWidthsDraggedComeBackWithTheWorkspace) {
  const Browser b("browser_width_events");
  const std::string folder = cvtest::FreshFolder("browser_width_events_run");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const std::string workspace = folder + "/widths.wor";
  auto picture = [&](const char *name) {
    return "Save Window FrontWindow() As \"" + b.dir + "/" + name + "\" Type \"PNG\"\n";
  };
  // The first column's border dragged 60 pixels to the right; the workspace saved, every
  // table and window closed, the workspace opened again.
  const auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + table + "\" As st\nBrowse * From st\nPrint WindowInfo(FrontWindow(), 15)\n" + picture("narrow.png") +
          "@press 126 10\n@move 156 10\n@release 186 10\nPrint WindowInfo(FrontWindow(), 15)\n" + picture("dragged.png") +
          "Save Workspace As \"" + workspace + "\"\nClose All\nPrint NumWindows()\nRun Application \"" + workspace +
          "\"\nPrint WindowInfo(FrontWindow(), 15)\n" + picture("reopened.png"),
      "HOME='" + folder + "/home'", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t closed = r.out.find("\n0\n");
  ASSERT_NE(closed, std::string::npos) << r.out;
  const std::string before = r.out.substr(0, closed), after = r.out.substr(closed + 3);
  // A browser as it opens writes no widths: its columns get them from the table.
  const std::size_t second = before.find("Browse", 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(WidthsClause(before.substr(0, second)), "") << r.out;
  const std::string dragged = WidthsClause(before.substr(second));
  ASSERT_NE(dragged, "") << "the drag changed no width\n" << r.out << r.err;
  // About 60 pixels of characters wider; the other columns as they were.
  const int first = std::stoi(dragged);
  EXPECT_GE(first, 14) << dragged;
  EXPECT_LE(first, 20) << dragged;
  EXPECT_EQ(dragged.substr(dragged.find(',')), ", 55, 11") << dragged;
  EXPECT_EQ(WidthsClause(after), dragged) << "the reopened browser lost its widths\n" << r.out;
  const std::string narrow = cvtest::ReadWhole(b.dir + "/narrow.png"), wide = cvtest::ReadWhole(b.dir + "/dragged.png");
  ASSERT_FALSE(wide.empty());
  EXPECT_FALSE(narrow == wide) << "the drag changed nothing on the picture";
  EXPECT_TRUE(cvtest::ReadWhole(b.dir + "/reopened.png") == wide) << "the reopened browser looks otherwise";
  EXPECT_NE(cvtest::ReadWhole(workspace).find("Set Browse Columns Width (" + dragged + ")"), std::string::npos);

  // The statement gives the same widths as the drag: the same picture.
  b.ExpectSame("the statement", "@press 126 10\n@move 156 10\n@release 186 10\n",
               "Set Browse Columns Width (" + std::to_string(first) + ")\n", "Print WindowInfo(FrontWindow(), 15)\n");
}

TEST(BrowserEvents, ColumnWidthsOutOfRangeChangeNothing) {
  const std::string folder = cvtest::FreshFolder("browser_width_refused");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const struct {
    const char *widths, *error;
  } cases[] = {
      {"(0)", "A browser column is 1 to 255 characters wide: 0 cannot be its width."},
      {"(20, 256)", "A browser column is 1 to 255 characters wide: 256 cannot be its width."},
      {"(20, 9, 9, 9)", "The browser shows 3 columns: 4 widths were given."},
      {"20", "where [(] was expected"},
      {"(20,)", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.widths);
    const auto r = apptest::RunLauncher("-nosplash",
                                        "Open Table \"" + table + "\" As st\nBrowse * From st\nSet Browse Columns Width " +
                                            c.widths + "\nPrint WindowInfo(FrontWindow(), 15)\n",
                                        "HOME='" + folder + "/home'", folder);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(WidthsClause(r.out), "") << r.out;
  }
}

}  // namespace browser_events_launcher_test
}  // namespace

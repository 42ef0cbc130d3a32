// A browser worked through event lines of a batch run: a click in a cell opens its edit,
// typed text and Enter write it as Update does (Tab goes on to the next cell, Esc drops the
// edit); the arrows, the page keys, Ctrl+Home and Ctrl+End, the wheel (three rows a notch)
// and the scroll bars' arrows, troughs and thumbs scroll as Set Browse does; a click in the
// marker strip selects a row, and Delete deletes the selected rows as Delete does. Each is
// checked against its statement form by what the run prints and the picture of the browser.
//
// The browser of the states shows its header, then a row every 20 pixels from y = 25
// (row 1 around y = 35), the names from x = 100 to 570 and the row markers left of x = 25.
#include <gtest/gtest.h>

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

}  // namespace browser_events_launcher_test
}  // namespace

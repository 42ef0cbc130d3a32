// The table-dependent command states: the places of the commands, the group switch, the
// rules over a run of table counts (states change when a count crosses between none, one
// and many, and a window's own change is not overruled in between), and the rules fed by
// real tables opened and closed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
#include "menus_test_support.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"

namespace {
namespace menu_refresh_test {

using namespace cv;
using menus_test_support::MenuStatementFixture;

class MenuRefresh : public MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeMenus();
    ResetFwMenuState();
    EmptyFwClipboard();
    ASSERT_TRUE(Run("Create Menu \"&File\" ID 1 As \"&Close Table...\" Calling 103, "
                    "\"&Revert Table...\" Calling 107, \"&Browse Table...\\tF2\" Calling 601, "
                    "\"&Map Of...\" Calling 602, \"&Delete Table...\" Calling 409, "
                    "\"&Paste\" Calling 204"));
  }
  void TearDown() override {
    EmptyFwClipboard();
    MenuStatementFixture::TearDown();
  }
  // The shown text of the first item bound to the command.
  static std::string ItemText(std::uint32_t command) {
    const MenuRecord *r = nullptr;
    int position = -1;
    if (!FindMenuItem(1, command, &r, &position)) return "<none>";
    const MenuItemRecord &item = r->items[static_cast<std::size_t>(position)];
    return item.altShown ? item.text2 : item.text;
  }
  static bool ItemEnabled(std::uint32_t command) {
    const MenuRecord *r = nullptr;
    int position = -1;
    if (!FindMenuItem(1, command, &r, &position)) return false;
    return (r->items[static_cast<std::size_t>(position)].flags & kMenuItemEnabled) != 0;
  }
};

TEST_F(MenuRefresh, CommandPlacesFollowTheGroupTable) {
  const struct {
    std::uint32_t id;
    int slot;
  } cases[] = {
      {100, -1}, {132, -1}, {1301, -1}, {2501, -1}, {99, -1}, {2600, -1}, {31999, -1},
      {101, 0},  {131, 30}, {201, 31},  {618, 112}, {1701, 205}, {1738, 242}, {2401, 274},
      {155, -2}, {650, -2}, {32000, -2}, {65535, -2}, {1102, 158}, {1103, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(MenuCommandSlot(c.id), c.slot) << c.id;
  EXPECT_EQ(IsCommandEnabled(1301), 0);
  EXPECT_EQ(IsCommandEnabled(32001), 1);
}

TEST_F(MenuRefresh, GroupSwitchTouchesOnlyTheGroupsPlaces) {
  SetMenuGroupEnabled(1350, 0);  // a group without places
  EXPECT_TRUE(IsFwMenuCommandEnabled(1301));
  SetMenuGroupEnabled(700, 0);
  for (std::uint32_t id = 701; id <= 709; ++id) EXPECT_FALSE(IsFwMenuCommandEnabled(id)) << id;
  EXPECT_TRUE(IsFwMenuCommandEnabled(710));
  EXPECT_TRUE(IsFwMenuCommandEnabled(801));
  SetMenuGroupEnabled(755, 1);
  EXPECT_TRUE(IsFwMenuCommandEnabled(705));
}

// A run of refreshes: each row gives the counts, an optional change a window makes before
// the refresh, and the states and texts expected after it.
TEST_F(MenuRefresh, StatesChangeWhenCountsCross) {
  ResetMenuStatesWith(MenuTableCounts{}, MenuRefreshFacts{});
  auto counts = [](int tables, int browsable, int mappable, int deletable, int revertible) {
    MenuTableCounts c;
    c.tables = c.closable = c.groupable = tables;
    c.browsable = c.mapObjects = browsable;
    c.mappable = mappable;
    c.deletable = deletable;
    c.baseTables = c.editedBase = c.revertible = revertible;
    return c;
  };
  struct Row {
    const char *what;
    MenuTableCounts counts;
    std::uint32_t disableFirst;  // a window disables this command before the refresh (0 none)
    std::uint32_t enableFirst;   // or enables this one
    bool layout;
    bool close, browse, map, del, revert;
    const char *browseText, *mapText, *revertText;
  } rows[] = {
      {"nothing open", counts(0, 0, 0, 0, 0), 0, 0, false, false, false, false, false, false,
       "&Browse Table...\tF2", "&Map Of...", "&Revert Table..."},
      {"one table", counts(1, 1, 1, 1, 1), 0, 0, false, true, true, true, true, true,
       "&Browse Table\tF2", "&Map Of", "&Revert Table"},
      {"two tables", counts(2, 2, 2, 2, 2), 0, 0, false, true, true, true, true, true,
       "&Browse Table...\tF2", "&Map Of...", "&Revert Table..."},
      // Counts that stay put do not overrule a window's change.
      {"window disables Browse, three mappable", counts(2, 2, 3, 2, 2), 601, 0, false, true, false,
       true, true, true, "&Browse Table...\tF2", "&Map Of...", "&Revert Table..."},
      {"window disables Map Of, four mappable", counts(3, 2, 4, 2, 2), 602, 0, false, true, false,
       false, true, true, "&Browse Table...\tF2", "&Map Of...", "&Revert Table..."},
      // Back to one: the crossings act again.
      {"one again", counts(1, 1, 1, 1, 1), 0, 0, false, true, true, true, true, true,
       "&Browse Table\tF2", "&Map Of", "&Revert Table"},
      {"none deletable", counts(1, 1, 1, 0, 1), 0, 0, false, true, true, true, false, true,
       "&Browse Table\tF2", "&Map Of", "&Revert Table"},
      // A zero-crossing rule acts on every refresh while its count stays zero.
      {"still none deletable, a window enabled Delete", counts(1, 1, 1, 0, 1), 0, 409, false, true,
       true, true, false, true, "&Browse Table\tF2", "&Map Of", "&Revert Table"},
      {"all closed", counts(0, 0, 0, 0, 0), 0, 0, false, false, false, false, false,
       false, "&Browse Table...\tF2", "&Map Of...", "&Revert Table..."},
  };
  for (const Row &row : rows) {
    if (row.disableFirst) EnableMenuCommand(row.disableFirst, 0);
    if (row.enableFirst) EnableMenuCommand(row.enableFirst, 1);
    MenuRefreshFacts facts;
    facts.layoutListed = row.layout;
    ApplyMenuRefresh(row.counts, facts);
    EXPECT_EQ(ItemEnabled(103), row.close) << row.what;
    EXPECT_EQ(ItemEnabled(601), row.browse) << row.what;
    EXPECT_EQ(ItemEnabled(602), row.map) << row.what;
    EXPECT_EQ(ItemEnabled(409), row.del) << row.what;
    EXPECT_EQ(ItemEnabled(107), row.revert) << row.what;
    EXPECT_EQ(ItemText(601), row.browseText) << row.what;
    EXPECT_EQ(ItemText(602), row.mapText) << row.what;
    EXPECT_EQ(ItemText(107), row.revertText) << row.what;
    // Close All is offered while a table is open (with none open and no document window,
    // the states of no window take it away).
    if (row.close) {
      EXPECT_TRUE(IsFwMenuCommandEnabled(104)) << row.what;
    }
  }
}

TEST_F(MenuRefresh, PasteFollowsTheWindowCopyOnTheClipboard) {
  SetMenusForNoWindow();
  EXPECT_FALSE(ItemEnabled(204));
  EXPECT_EQ(ItemText(204), "Paste");
  const char block[] = "\x01\x00Map From x";
  SetClipboardFormatData(kFwClipboardNamed, "Corvane Window Workspace", block, sizeof block);
  SetMenusForNoWindow();
  EXPECT_TRUE(ItemEnabled(204));
  EXPECT_EQ(ItemText(204), "Paste Map Window");
  // Window groups go with the last window; the tools keep only the select tool.
  EXPECT_FALSE(IsFwMenuCommandEnabled(801));
  EXPECT_FALSE(IsFwMenuCommandEnabled(1702));
  EXPECT_TRUE(IsFwMenuCommandEnabled(1701));
}

TEST_F(MenuRefresh, OpeningAndClosingTablesDrivesTheItems) {
  ResetMenuStates();
  EXPECT_FALSE(ItemEnabled(103));
  EXPECT_FALSE(ItemEnabled(601));
  const std::string folder = cvtest::FreshFolder("menu-refresh");
  const std::string one = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(Run("Open Table \"" + one + "\" As countries"));
  EXPECT_TRUE(ItemEnabled(103));
  EXPECT_TRUE(ItemEnabled(601));
  EXPECT_TRUE(ItemEnabled(602));
  EXPECT_TRUE(ItemEnabled(409));
  EXPECT_EQ(ItemText(601), "&Browse Table\tF2");
  EXPECT_EQ(Eval("MenuItemInfoByHandler(601, 1)"), "T");
  ASSERT_TRUE(Run("Select * From countries Where RowID < 3 Into two"));
  EXPECT_EQ(ItemText(601), "&Browse Table...\tF2");
  ASSERT_TRUE(Run("Close All"));
  EXPECT_FALSE(ItemEnabled(103));
  EXPECT_FALSE(IsFwMenuCommandEnabled(104));
  EXPECT_FALSE(ItemEnabled(601));
  EXPECT_FALSE(ItemEnabled(409));
  EXPECT_EQ(Eval("MenuItemInfoByHandler(103, 1)"), "F");
}

// The Table menu's object commands and Rename Table follow the tables open: 406 a writable
// table with objects, 419 any table with objects, 420 one holding points, 410 one whose files
// can be moved.
TEST_F(MenuRefresh, TableObjectCommandsFollowTheirTables) {
  ASSERT_TRUE(Run("Create Menu \"&Table\" ID 5 As \"&Combine Objects Using Column...\" Calling 406, "
                  "\"&Buffer...\" Calling 419, \"&Voronoi...\" Calling 420, \"&Rename Table...\" Calling 410"));
  ResetMenuStates();
  const std::string folder = cvtest::FreshFolder("menu-refresh-objects");
  const struct {
    const char *statement;
    const char *states;  // 406, 419, 420, 410
  } steps[] = {
      {nullptr, "FFFF"},
      {"countries", "TTFT"},
      {"places", "TTTT"},
      {"Close Table countries", "TTTT"},
      {"Close All", "FFFF"},
  };
  for (const auto &step : steps) {
    if (step.statement) {
      const std::string s = step.statement;
      if (s.find(' ') == std::string::npos) {
        const std::string path = cvtest::CopyFixtureTable("world/" + s, folder);
        ASSERT_TRUE(Run("Open Table \"" + path + "\" As " + s));
      } else {
        ASSERT_TRUE(Run(s));
      }
    }
    std::string states;
    for (int id : {406, 419, 420, 410}) states += Eval("MenuItemInfoByHandler(" + std::to_string(id) + ", 1)");
    EXPECT_EQ(states, step.states) << (step.statement ? step.statement : "nothing open");
  }
}

// Save Table and Revert Table stay available while rows of the edited table are selected,
// by a click or a query alike: selecting rows is no save, and the table keeps its edits.
TEST_F(MenuRefresh, SaveAndRevertStayWhileRowsOfTheEditedTableAreSelected) {
  ASSERT_TRUE(Run("Create Menu \"&Table\" ID 5 As \"&Save Table...\" Calling 105"));
  ResetMenuStates();
  const std::string folder = cvtest::FreshFolder("menu-refresh-edited");
  const std::string path = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(Run("Open Table \"" + path + "\" As countries"));
  const struct {
    const char *statement;
    const char *states;  // 105, 107
  } steps[] = {
      {nullptr, "FF"},
      {"Update countries Set name = \"x\" Where RowID = 1", "TT"},
      {"Select * From countries Where RowID = 2", "TT"},
      {"Select * From countries Where RowID < 4", "TT"},
      {"Run Menu Command 304", "TT"},
      {"Rollback Table countries", "FF"},
  };
  auto states = [this] {
    std::string out;
    for (int id : {105, 107}) out += Eval("MenuItemInfoByHandler(" + std::to_string(id) + ", 1)");
    return out;
  };
  for (const auto &step : steps) {
    if (step.statement) { ASSERT_TRUE(Run(step.statement)) << step.statement; }
    EXPECT_EQ(states(), step.states) << (step.statement ? step.statement : "opened");
    if (step.statement && std::strncmp(step.statement, "Update", 6) == 0) {
      // A row clicked in a browser or map: the table itself holds the selection.
      TableRecord *table = FindTable("countries");
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(SelectRow(table, 3, 1), 1);
      EXPECT_EQ(states(), "TT") << "a row of the table selected";
    }
  }
  ASSERT_TRUE(Run("Close All"));
}

std::vector<long> g_ran;
int RecordCommand(long id) {
  g_ran.push_back(id);
  return 1;
}

// A program's Enable gives back the state the command's rules gave it and no more: Close
// Table cannot be made clickable with no table open, while a Disable of a command that can
// run is taken back by Enable. Run Menu Command n refuses a command the program greyed, with
// the reason; one its rules grey goes on to its handler, which says why it cannot run.
TEST_F(MenuRefresh, ProgramsNeitherEnableGreyedCommandsNorRunThoseTheyGreyed) {
  ResetMenuStates();
  const ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordCommand;
  SetProgramControlHooks(hooks);
  const std::string folder = cvtest::FreshFolder("menu-refresh-greyed");
  const std::string one = cvtest::CopyFixtureTable("world/countries", folder);
  const struct {
    const char *statement;  // run before the command
    bool enabled;           // the item of Close Table is enabled afterwards
    bool refused;           // Run Menu Command 103 refuses it
  } steps[] = {
      {nullptr, false, false},
      {"Alter Menu Item 103 Enable", false, false},
      {"Alter Menu Item ID 5 Enable", false, false},
      {"open", true, false},
      {"Alter Menu Item 103 Disable", false, true},
      {"Alter Menu Item 103 Enable", true, false},
      {"Alter Menu Item ID 5 Disable", false, true},
      {"Alter Menu Item ID 5 Enable", true, false},
      {"Alter Menu Item 103 Disable", false, true},
      {"Close All", false, false},
      {"Alter Menu Item 103 Enable", false, false},
  };
  ASSERT_TRUE(Run("Alter Menu \"&File\" Add \"Close Again\" ID 5 Calling 103"));
  for (const auto &step : steps) {
    const std::string s = step.statement ? step.statement : "";
    if (s == "open") {
      ASSERT_TRUE(Run("Open Table \"" + one + "\" As countries"));
    } else if (!s.empty()) {
      ASSERT_TRUE(Run(s)) << s;
    }
    EXPECT_EQ(ItemEnabled(103), step.enabled) << s;
    EXPECT_EQ(Eval("MenuItemInfoByID(5, 1)"), step.enabled ? "T" : "F") << s;
    g_ran.clear();
    const int ran = Run("Run Menu Command 103");
    EXPECT_EQ(ran == 0, step.refused) << s;
    EXPECT_EQ(g_ran.size(), step.refused ? 0u : 1u) << s;
    if (step.refused) {
      EXPECT_EQ(FirstError(), static_cast<unsigned>(kMsgMenuCommandGreyed)) << s;
    }
  }
  SetProgramControlHooks(saved);
  RunStatementQuiet("Close All", 0);
}

// The states a table's open gives are there for the very next statement of the same text,
// whichever way it looks at them: a menu item's state read by a program, the items and
// buttons that run only when enabled, the states read from outside while the text runs on.
TEST_F(MenuRefresh, TheStatementAfterAnOpenSeesTheStatesItGives) {
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordCommand;
  SetProgramControlHooks(hooks);
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"Close\" ID 41 Calling 103, \"Browse\" ID 42 Calling 601"));
  ASSERT_TRUE(Run("Create ButtonPad \"Pad\" As PushButton Calling 409 ID 51"));
  ASSERT_TRUE(Run("Dim seen As String"));
  const std::string folder = cvtest::FreshFolder("menu-refresh-next");
  const std::string path = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string open = "Open Table \"" + path + "\" As countries\n";
  const struct {
    const char *after;   // the statements after the open, in the same text
    const char *seen;    // the variable then
    std::vector<long> ran;
  } cases[] = {
      {"seen = MenuItemInfoByHandler(103, 1) + MenuItemInfoByID(42, 1)", "TT", {}},
      {"Select * From countries Where RowID < 3 Into two NoSelect\n"
       "seen = MenuItemInfoByHandler(601, 1) + MenuItemInfoByHandler(117, 1)",
       "TT", {}},
      {"Run Menu Command ID 41", "", {103}},
      {"Run Menu Command ID 51", "", {409}},
      {"Close Table countries\nseen = MenuItemInfoByHandler(103, 1)", "F", {}},
  };
  ASSERT_TRUE(Run("Create Menu \"Query\" As \"Close Query\" Calling 117"));
  for (const auto &c : cases) {
    ResetMenuStates();
    ASSERT_EQ(Eval("MenuItemInfoByHandler(103, 1) + MenuItemInfoByID(42, 1)"), "FF") << c.after;
    g_ran.clear();
    ASSERT_TRUE(Run("seen = \"\"\n" + open + c.after)) << c.after;
    EXPECT_EQ(Eval("seen"), c.seen) << c.after;
    EXPECT_EQ(g_ran, c.ran) << c.after;
    ASSERT_TRUE(Run("Close All"));
  }
  SetProgramControlHooks(saved);
  // Opened by a caller other than a statement (a dialog, the desktop): no statement ends
  // after it, and what reads the states next finds the open table's.
  ResetMenuStates();
  EXPECT_FALSE(IsFwMenuCommandEnabled(103));
  ASSERT_NE(OpenTableByFile(path.c_str(), "countries", 0, 0, 0, 0), 0);
  EXPECT_TRUE(IsFwMenuCommandEnabled(103));
  EXPECT_EQ(Eval("MenuItemInfoByID(41, 1)"), "T");
  ASSERT_TRUE(Run("Close All"));
}

}  // namespace menu_refresh_test
}  // namespace

// Select and Append Rows: the statement the choices compose, checked as text and by the
// rows it gives; a bad result name is corrected and not taken until OK is pressed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands_support.h"
#include "commands/select_commands.h"
#include "dialogs/dialog_controls.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

class SelectCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

TEST_F(SelectCommands, TheStatementCarriesOnlyWhatWasGiven) {
  struct Case {
    cv::SelectSettings s;
    const char *statement;
  };
  auto settings = [](const char *t, const char *w, const char *o, const char *i) {
    cv::SelectSettings s;
    s.table = t;
    s.where = w;
    s.orderBy = o;
    s.into = i;
    return s;
  };
  const std::vector<Case> cases = {
      {settings("states", "", "", ""), "select * from states"},
      {settings("states", "fips > 40", "name", "big"), "select * from states where fips > 40 order by name into big"},
      {settings("states", "", "area_sqdeg", ""), "select * from states order by area_sqdeg"},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::ComposeSelectStatement(c.s), c.statement);
}

TEST_F(SelectCommands, TheDialogSelectsIntoTheNamedTable) {
  const std::string total = PrintValue("TableInfo(states, 8)");
  // A name that begins with a digit is corrected first; OK again takes the corrected one.
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips > 40"), cv::FwType(7, "9big"),
                cv::FwValue(8, "name"), cv::FwCheck(9, 0), cv::FwPress(1), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string rows = PrintValue("TableInfo(_9big, 8)");
  ASSERT_NE(rows.rfind("error", 0), 0u) << rows;
  EXPECT_GT(std::stoi(rows), 0);
  EXPECT_LT(std::stoi(rows), std::stoi(total));
  // A condition that does not compile keeps the dialog open.
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "nosuchcolumn > 1"), cv::FwPress(1), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// Browse Results browses what the Select chose; an empty result, named or not, selects
// nothing and is refused with its message, never shown as the table opened before it.
TEST_F(SelectCommands, BrowseResultsShowsTheRowsChosenOrSaysThereAreNone) {
  const struct {
    const char *where, *into;
    int ran;
    const char *rows;   // of the table the browser shows; "" for no browser
  } cases[] = {
      {"fips < 3", "Selection", 1, "2"},
      {"fips < 3", "two", 1, "2"},
      {"fips < 0", "Selection", 0, ""},
      {"fips < 0", "none", 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.where) + " into " + c.into);
    cv::CloseAllAppWindows();
    Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, c.where), cv::FwType(7, c.into), cv::FwCheck(9, 1),
                  cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 301"), c.ran);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    if (!*c.rows) {
      EXPECT_EQ(PrintValue("NumWindows()"), "0");
      continue;
    }
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 3)"), "2");
    EXPECT_EQ(PrintValue("TableInfo(WindowInfo(FrontWindow(), 10), 8)"), c.rows);
  }
}

// Find Results in Current Map Window: offered once a map has been in front, and then the
// map shows the rows found, its view moved to them; without a map it stays off.
TEST_F(SelectCommands, TheDialogShowsTheResultsInTheMap) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 100 Units \"mi\""), 1);
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips = 6"), cv::FwCheck(9, 0), cv::FwCheck(13, 1),
                cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::DblRect v = FrontMapRecord()->view;
  // Where Find Selection takes the map for the same rows.
  const cv::DblRect found = FindSelectionViewOfFips6();
  EXPECT_NEAR(v.x1, found.x1, 1e-6);
  EXPECT_NEAR(v.y1, found.y1, 1e-6);
  EXPECT_NEAR(v.x2, found.x2, 1e-6);
  EXPECT_NEAR(v.y2, found.y2, 1e-6);
}

// Save writes the dialog to a query file and Load reads one back into it: the same choices
// then make the same statement. A file that is not a query is refused and the dialog stays
// as it was; a query naming a table that is not open says so and keeps the table chosen.
TEST_F(SelectCommands, QueryFilesSaveAndLoadTheDialog) {
  const std::string folder = cvtest::FreshFolder("select_qry");
  const std::string saved = folder + "/big.qry";
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips > 40"), cv::FwValue(8, "name"), cv::FwType(7, "big"),
                cv::FwCheck(9, 0), cv::FwPress(11), cv::FwPress(2)});
  Script(0, {cv::FwType(1152, saved), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string text = "Fields {*}\nTables {states}\nWhere {fips > 40}\nOrder {name}\nInto {big}\n";
  EXPECT_EQ(cvtest::ReadWhole(saved), text);
  // Loaded into a dialog showing something else, OK runs the saved choices.
  Script(3500, {cv::FwValue(4, "places"), cv::FwType(5, ""), cv::FwType(7, "other"), cv::FwPress(12), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, saved), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Select * From states Where fips > 40 Order By name Into typed"), 1);
  EXPECT_EQ(PrintValue("TableInfo(big, 8)"), PrintValue("TableInfo(typed, 8)"));
  EXPECT_NE(PrintValue("TableInfo(other, 1)"), "other");
  struct Case {
    std::string bytes, after, shown;
  };
  const std::string before = "Fields {*}\nTables {states}\nWhere {fips < 9}\nInto {Selection}\n";
  const std::vector<Case> cases = {
      {"Fields {*}\nTables {sta", before, "not a query clause"},
      {"Fields {*}\nTables {nosuch, states}\nWhere {fips < 3}\nInto {few}\n",
       "Fields {*}\nTables {states}\nWhere {fips < 3}\nInto {few}\n", "nosuch"},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string in = folder + "/in" + std::to_string(n) + ".qry", out = folder + "/out" + std::to_string(n++) + ".qry";
    cvtest::WriteWhole(in, c.bytes);
    cvtest::TakeShownMessages();
    Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips < 9"), cv::FwType(7, "Selection"), cv::FwCheck(9, 0),
                  cv::FwPress(12), cv::FwPress(11), cv::FwPress(2)});
    Script(0, {cv::FwType(1152, in), cv::FwPress(1)});
    Script(0, {cv::FwType(1152, out), cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cvtest::ReadWhole(out), c.after) << in;
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find(c.shown), std::string::npos) << in << ": " << shown;
    EXPECT_EQ(cvtest::ReadWhole(in), c.bytes);
  }
}

TEST_F(SelectCommands, AppendRowsCopiesTheCommonColumns) {
  ASSERT_NE(CreateTable("target", false), "");
  EXPECT_EQ(cv::ComposeAppendRowsStatement("states", "target"),
            "Insert Into target (COL1) Select COL1 From states");
  Script(2620, {cv::FwValue(4, "states"), cv::FwValue(5, "target"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 411"), 1);
  EXPECT_EQ(PrintValue("TableInfo(target, 8)"), PrintValue("TableInfo(states, 8)"));
}

// Table > Append Rows offers as targets only the tables rows can be added to: open base
// tables that are writable. Query results (a view of some rows, a grouped result) and a
// table opened read-only are offered as sources but never as targets; the sources list
// ends with Selection.
TEST_F(SelectCommands, AppendRowsOffersOnlyWritableBaseTablesAsTargets) {
  const std::string folder = cvtest::FreshFolder("append_targets");
  const std::string locked = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(RunStatement("Open Table \"" + locked + "\" As locked ReadOnly"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where fips > 40 Into big"), 1);
  ASSERT_EQ(RunStatement("Select parts, Count(*) From countries Group By parts Into byparts"), 1);
  ASSERT_EQ(RunStatement("Select * From countries Where code < 100"), 1);
  static std::vector<std::string> sources, targets;
  sources.clear();
  targets.clear();
  const cv::FwScriptHooks previous = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = previous;
  hooks.source = [](cv::FwObject dialog, unsigned id, cv::FwDialogScript *out) {
    if (id != 2620) return static_cast<int>(cv::kFwScriptNone);
    for (auto [control, list] : {std::pair{4, &sources}, std::pair{5, &targets}}) {
      const cv::FwObject combo = cv::GetDlgCtl(dialog, control);
      for (int i = 0; i < cv::CountListItems(combo); ++i) {
        char text[256] = "";
        cv::GetListItemText(combo, i, text, sizeof text);
        list->emplace_back(text);
      }
    }
    out->dialogId = id;
    out->steps = {cv::FwPress(2)};
    out->strict = true;
    return static_cast<int>(cv::kFwScriptGiven);
  };
  cv::SetFwScriptHooks(hooks);
  const int ran = RunStatement("Run Menu Command 411");
  cv::SetFwScriptHooks(previous);
  EXPECT_EQ(ran, 1);
  const std::vector<std::string> writable = {"countries", "places", "states"};
  EXPECT_EQ(targets, writable);
  ASSERT_FALSE(sources.empty());
  EXPECT_EQ(sources.back(), "Selection");
  for (const char *name : {"countries", "places", "states", "locked", "big", "byparts"})
    EXPECT_NE(std::find(sources.begin(), sources.end(), name), sources.end()) << name;
  // A query chosen as the target by a script is refused like any item the list lacks.
  const std::string before = PrintValue("TableInfo(states, 8)");
  Script(2620, {cv::FwValue(4, "places"), cv::FwValue(5, "big"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 411"), 1);
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), before);
}

}  // namespace

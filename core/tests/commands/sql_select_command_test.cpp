// SQL Select: the statement of the six fields, the join condition proposed for two tables,
// and a joined, grouped and ordered result made through the dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands_support.h"
#include "commands/sql_select_command.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "script_step_faults.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class SqlSelectCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

TEST_F(SqlSelectCommand, TheStatementCarriesTheGivenClauses) {
  struct Case {
    cv::SqlSelectFields f;
    const char *statement;
  };
  const std::vector<Case> cases = {
      {{"*", "states", "", "", "", ""}, "Select * From states"},
      {{"name, Count(*)", "places", "pop > 10", "name", "2 Desc", "g"},
       "Select name, Count(*) From places Where pop > 10 Group By name Order By 2 Desc Into g"},
      {{"", "states", "", "", "", ""}, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::ComposeSqlSelect(c.f), c.statement);
}

TEST_F(SqlSelectCommand, AJoinIsProposedForTwoTables) {
  const std::string folder = cvtest::FreshFolder("join");
  ASSERT_EQ(RunStatement("Create Table pts (a Integer) File \"" + folder + "/pts.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For pts CoordSys Earth Projection 1, 0"), 1);
  ASSERT_EQ(RunStatement("Insert Into pts (a, Obj) Values (1, CreatePoint(1, 1))"), 1);
  ASSERT_EQ(RunStatement("Create Table rgn (b Integer) File \"" + folder + "/rgn.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For rgn CoordSys Earth Projection 1, 0"), 1);
  ASSERT_EQ(RunStatement("Insert Into rgn (b, Obj) Values (1, Buffer(CreatePoint(1, 1), 12, 100, \"km\"))"), 1);
  ASSERT_EQ(RunStatement("Commit Table pts"), 1);
  ASSERT_EQ(RunStatement("Commit Table rgn"), 1);
  EXPECT_EQ(cv::ProposeJoinCondition("places", "countries"), "places.code = countries.code");
  EXPECT_EQ(cv::ProposeJoinCondition("pts", "rgn"), "pts.Obj Within rgn.Obj");
  EXPECT_EQ(cv::ProposeJoinCondition("rgn", "pts"), "rgn.Obj Contains pts.Obj");
  EXPECT_EQ(cv::ProposeJoinCondition("pts", "nosuch"), "");
}

TEST_F(SqlSelectCommand, TheDialogJoinsGroupsAndOrders) {
  // The tables picked from the picker; the join is proposed; grouping and ordering typed.
  Script(3700, {cv::FwType(4, "countries.name, Count(*)"), cv::FwType(5, ""), cv::FwValue(10, "places"),
                cv::FwValue(10, "countries"), cv::FwType(7, "countries.name"), cv::FwType(8, "2 Desc"),
                cv::FwType(9, "joined"), cv::FwCheck(15, 0), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string rows = PrintValue("TableInfo(joined, 8)");
  ASSERT_NE(rows.rfind("error", 0), 0u) << rows;
  EXPECT_GT(std::stoi(rows), 0);
  EXPECT_EQ(PrintValue("TableInfo(joined, 4)"), "2");
  // The same through the statement typed by hand gives the same rows.
  ASSERT_EQ(RunStatement("Select countries.name, Count(*) From places, countries Where places.code = countries.code "
                    "Group By countries.name Order By 2 Desc Into typed"),
            1);
  EXPECT_EQ(PrintValue("TableInfo(typed, 8)"), rows);
  // The fields are remembered: OK at once runs the same statement again.
  Script(3700, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_EQ(PrintValue("TableInfo(joined, 8)"), rows);
}

// OK with a statement that does not read whole (a clause cut short, a second statement
// after it) shows the fault and keeps the dialog open. Picks go into the field last typed
// into, after what was typed there, set off from it; a cancelled dialog keeps none of its
// typing for the next time.
TEST_F(SqlSelectCommand, OkChecksTheStatementPicksGoWhereTypedCancelKeepsNothing) {
  Script(3700, {cv::FwPress(17), cv::FwValue(10, "states"), cv::FwType(6, "fips <"), cv::FwPress(1),
                cv::FwType(6, "fips < 1 Close Table countries"), cv::FwPress(1),
                cv::FwType(6, "fips <"), cv::FwValue(11, "area_sqdeg"),
                cv::FwType(4, "name"), cv::FwValue(11, "fips"), cv::FwType(9, "picked"), cv::FwCheck(15, 0),
                cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Select name, fips From states Where fips < area_sqdeg Into typed"), 1);
  const std::string rows = PrintValue("TableInfo(typed, 8)");
  EXPECT_GT(std::stoi(rows), 0);
  EXPECT_EQ(PrintValue("TableInfo(picked, 8)"), rows);
  EXPECT_EQ(PrintValue("ColumnInfo(picked, \"COL2\", 1)"), "fips");
  EXPECT_EQ(PrintValue("TableInfo(countries, 1)"), "countries");
  // Typing then Cancel; OK at once afterwards runs the statement of the first dialog.
  Script(3700, {cv::FwType(6, "fips > 1000"), cv::FwType(9, "other"), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  Script(3700, {cv::FwPress(1)});
  ASSERT_EQ(RunStatement("Close Table picked"), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_EQ(PrintValue("TableInfo(picked, 8)"), rows);
  EXPECT_NE(PrintValue("TableInfo(other, 1)"), "other");
}

// OK and Verify are greyed until the tables field names open tables only, parted by
// commas, and again as soon as it does not.
TEST_F(SqlSelectCommand, OkAndVerifyWaitForATableListThatReads) {
  cvtest::ScriptStepFaults faults;
  const struct {
    const char *tables;
    bool reads;
  } cases[] = {
      {"", false},           {"   ", false},           {"nosuch", false},
      {"states,", false},    {"states, nosuch", false}, {"nosuch, states", false},
      {"states places", false}, {"states", true},      {" states , places ", true},
      {"states,places", true},  {"Selection", true},
  };
  for (const auto &c : cases)
    for (const int button : {14, 1}) {
      Script(3700, {cv::FwPress(17), cv::FwCheck(15, 0), cv::FwType(5, c.tables), cv::FwType(6, "1 = 0"),
                    cv::FwPress(button), cv::FwPress(2)});
      RunStatement("Run Menu Command 302");
      EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
      EXPECT_EQ(faults.Take(), c.reads ? std::vector<int>{} : std::vector<int>{cv::kFwFaultDisabled})
          << "\"" << c.tables << "\" " << (button == 1 ? "OK" : "Verify");
    }
  // The state follows the field: greyed after Clear, working once a table is picked.
  Script(3700, {cv::FwPress(17), cv::FwValue(10, "states"), cv::FwPress(14), cv::FwPress(17), cv::FwPress(14)});
  RunStatement("Run Menu Command 302");
  EXPECT_EQ(faults.Take(), std::vector<int>{cv::kFwFaultDisabled});
}

// Find Results in Current Map Window: greyed until a map has been in front; checked, the
// map in front last shows the rows found, its view moved to them as Find Selection moves
// it, and the choice is kept for the next time.
TEST_F(SqlSelectCommand, FindInMapShowsTheResultsInTheMapInFront) {
  cvtest::ScriptStepFaults faults;
  Script(3700, {cv::FwCheck(21, 1), cv::FwPress(2)});
  RunStatement("Run Menu Command 302");
  EXPECT_EQ(faults.Take(), std::vector<int>{cv::kFwFaultDisabled});
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 100 Units \"mi\""), 1);
  Script(3700, {cv::FwPress(17), cv::FwValue(10, "states"), cv::FwType(6, "fips = 6"), cv::FwCheck(15, 0),
                cv::FwCheck(21, 1), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_EQ(faults.Take(), std::vector<int>{});
  const cv::DblRect v = FrontMapRecord()->view;
  const cv::DblRect found = FindSelectionViewOfFips6();
  EXPECT_NEAR(v.x1, found.x1, 1e-6);
  EXPECT_NEAR(v.y2, found.y2, 1e-6);
  // Kept: OK at once moves the map there again.
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 100 Units \"mi\""), 1);
  Script(3700, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_NEAR(FrontMapRecord()->view.x1, found.x1, 1e-6);
  // Unchecked, the map stays where it is.
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 100 Units \"mi\""), 1);
  const cv::DblRect away = FrontMapRecord()->view;
  Script(3700, {cv::FwCheck(21, 0), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 302"), 1);
  EXPECT_NEAR(FrontMapRecord()->view.x1, away.x1, 1e-6);
}

}  // namespace

namespace sql_select_pickers {

using cvtest::ReadWhole;
using cvtest::WriteWhole;

// The dialog taken through the steps, its fields then saved to a query file and the dialog
// cancelled; the file's text ("" when none was written).
std::string SavedAfter(const std::vector<cv::FwScriptStep> &steps, const std::string &path) {
  std::vector<cv::FwScriptStep> all = {cv::FwPress(17), cv::FwCheck(15, 0)};
  all.insert(all.end(), steps.begin(), steps.end());
  all.push_back(cv::FwPress(19));
  all.push_back(cv::FwPress(2));
  Script(3700, all);
  Script(0, {cv::FwType(1152, path), cv::FwPress(1)});
  RunStatement("Run Menu Command 302");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  return ReadWhole(path);
}

// Each pick lands at the caret of the field last typed into and leaves the caret where the
// next word goes: inside a function's parentheses, on the value of a weighted average,
// after an operator set off by blanks. Picks made while the tables field had the focus go
// to the condition (operators) or the columns (functions, aggregates).
TEST_F(SqlSelectCommand, PicksLeaveTheCaretWhereTheNextWordGoes) {
  struct Case {
    std::vector<cv::FwScriptStep> steps;
    const char *saved;
  };
  const std::vector<Case> cases = {
      {{cv::FwValue(10, "states"), cv::FwType(6, "fips"), cv::FwValue(12, ">"), cv::FwValue(12, "()"),
        cv::FwValue(13, "Abs"), cv::FwValue(11, "area_sqdeg")},
       "Fields {*}\nTables {states}\nWhere {fips > (Abs(area_sqdeg))}\nInto {Selection}\n"},
      {{cv::FwValue(10, "states"), cv::FwType(4, "name"), cv::FwValue(16, "Count"), cv::FwValue(16, "Sum"),
        cv::FwValue(11, "fips"), cv::FwType(7, "name")},
       "Fields {name, Count(*), Sum(fips)}\nTables {states}\nGroup {name}\nInto {Selection}\n"},
      {{cv::FwValue(10, "states"), cv::FwType(4, ""), cv::FwValue(16, "WtAvg"), cv::FwValue(11, "fips")},
       "Fields {WtAvg(fips,)}\nTables {states}\nInto {Selection}\n"},
      {{cv::FwType(4, "name"), cv::FwType(5, "states"), cv::FwValue(12, "Not"), cv::FwType(5, "states"),
        cv::FwValue(13, "Len")},
       "Fields {name, Len()}\nTables {states}\nWhere {Not}\nInto {Selection}\n"},
      {{cv::FwType(5, "states"), cv::FwValue(16, "Count")}, "Fields {*, Count(*)}\nTables {states}\nInto {Selection}\n"},
      {{cv::FwValue(10, "states"), cv::FwType(6, "fips<3"), cv::FwValue(12, "And"), cv::FwType(6, "fips <3"),
        cv::FwValue(12, "Or")},
       "Fields {*}\nTables {states}\nWhere {fips <3 Or}\nInto {Selection}\n"},
  };
  const std::string folder = cvtest::FreshFolder("picks");
  int n = 0;
  for (const Case &c : cases) {
    const std::string path = folder + "/q" + std::to_string(n++) + ".qry";
    EXPECT_EQ(SavedAfter(c.steps, path), c.saved) << path;
  }
}

// Verify says whether the fields make one Select that reads whole, and the dialog stays:
// a statement that reads is told in an information box (no warning), a fault in an error
// box.
TEST_F(SqlSelectCommand, VerifySaysWhetherTheStatementReads) {
  struct Case {
    const char *columns, *where, *shown, *caption;
  };
  const std::vector<Case> cases = {
      {"name", "fips < 10", "The expression is valid.", ""},
      {"", "", "defines no columns", "Error"},
      {"name", "fips <", "", "Error"},
      {"name", "fips < 1 Close Table states", "this dialog runs one statement", "Error"},
  };
  static std::string boxes;
  cv::SetMessageSink([](const char *caption, const char *text, void *) { boxes += std::string(caption) + "|" + text + "\n"; },
                     nullptr);
  for (const Case &c : cases) {
    boxes.clear();
    Script(3700, {cv::FwPress(17), cv::FwValue(10, "states"), cv::FwType(4, c.columns), cv::FwType(6, c.where),
                  cv::FwPress(14), cv::FwPress(2)});
    RunStatement("Run Menu Command 302");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_NE(boxes.find(c.shown), std::string::npos) << c.where << ": " << boxes;
    EXPECT_EQ(boxes.rfind(std::string(c.caption) + "|", 0), 0u) << c.where << ": " << boxes;
    EXPECT_EQ(boxes.find('\n'), boxes.size() - 1) << c.where << ": one box: " << boxes;
    if (std::string(c.shown) != "The expression is valid.") {
      EXPECT_EQ(boxes.find("The expression is valid."), std::string::npos) << c.where;
    }
    EXPECT_EQ(PrintValue("TableInfo(states, 1)"), "states");
  }
}

// A query file saved from the dialog loads back into the same fields; a damaged or foreign
// file, or one naming no table, is refused with a message and the fields stay as they were.
TEST_F(SqlSelectCommand, QueryFilesLoadWholeOrNotAtAll) {
  const std::string folder = cvtest::FreshFolder("qry");
  const std::string before = "Fields {name}\nTables {states}\nInto {Selection}\n";
  const std::string good = "Fields {name, fips}\nTables {states}\nWhere {fips < 10}\nOrder {fips}\nInto {few}\nBrowse\n";
  struct Case {
    std::string bytes;
    bool loads;
    const char *shown;
  };
  const std::vector<Case> cases = {
      {good, true, ""},
      {"Fields {name}\nTables {sta", false, "not a query clause"},
      {ReadWhole(cvtest::FixturePath("us/states.tab")), false, "not a query clause"},
      {std::string("Fields {a\0b}\n", 13), false, "not a query clause"},
      {"", false, "names no table"},
      {"Fields {name}\nWhere {fips < 3}\n", false, "names no table"},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string source = folder + "/in" + std::to_string(n) + ".qry";
    const std::string out = folder + "/out" + std::to_string(n++) + ".qry";
    WriteWhole(source, c.bytes);
    cvtest::TakeShownMessages();
    Script(3700, {cv::FwPress(17), cv::FwCheck(15, 0), cv::FwValue(10, "states"), cv::FwType(4, "name"),
                  cv::FwPress(20), cv::FwPress(19), cv::FwPress(2)});
    Script(0, {cv::FwType(1152, source), cv::FwPress(1)});
    Script(0, {cv::FwType(1152, out), cv::FwPress(1)});
    RunStatement("Run Menu Command 302");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(ReadWhole(out), c.loads ? good : before) << source;
    EXPECT_NE(cvtest::TakeShownMessages().find(c.shown), std::string::npos) << source;
    EXPECT_EQ(ReadWhole(source), c.bytes);
  }
  // A file that cannot be written is not written at all, and the one there stays whole.
  EXPECT_EQ(SavedAfter({cv::FwValue(10, "states")}, folder + "/none/q.qry"), "");
  const std::string kept = folder + "/out0.qry";
  WriteWhole(kept, good);
  EXPECT_EQ(SavedAfter({cv::FwValue(10, "states")}, kept), "Fields {*}\nTables {states}\nInto {Selection}\n");
}

}  // namespace sql_select_pickers

// SQL Select: the statement of the six fields, the join condition proposed for two tables,
// and a joined, grouped and ordered result made through the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "commands/sql_select_command.h"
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

}  // namespace

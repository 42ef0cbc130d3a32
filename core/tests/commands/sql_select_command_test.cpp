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

}  // namespace

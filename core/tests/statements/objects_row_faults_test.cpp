// Rows that cannot take part in a cutting operation, and deletions that fail: a target
// the overlay refuses (a point: overlays take only what converts to lines or regions)
// ends the run with an error naming the row, and nothing is written, not even the pieces
// of the other targets; the deletion of the rows consumed goes on past a row it cannot delete,
// naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "foundation/message_ids.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

class ObjectsRowFaults : public cvtest::StatementFolderTest {
 protected:
  ObjectsRowFaults() : StatementFolderTest("rowfaults") {}
  std::string Print(const std::string &expression) {
    PrintedLines().clear();
    RunStatementText(("Print " + expression).c_str(), 0);
    return PrintedLines().empty() ? std::string() : PrintedLines().back();
  }
  double Number(const std::string &expression) { return std::strtod(Print(expression).c_str(), nullptr); }
  // Every error text on the stack, one after the other.
  static std::string ErrorTexts() {
    std::string all;
    char buffer[512];
    for (int restart = 1; FetchErrorText(restart, buffer, sizeof buffer); restart = 0) all += std::string(buffer) + "\n";
    return all;
  }
  double StateArea(const std::string &name) {
    return Aggregate("Select Area(obj, \"sq km\") From states Where name = \"" + name + "\"");
  }
};

TEST_F(ObjectsRowFaults, ARefusedTargetIsNamedAndNothingIsWritten) {
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  RunStatementText("Dim dot As Object", 0);
  ASSERT_TRUE(Do("dot = CreatePoint(-83.5, 32.5)"));
  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"Dot\", dot)"));
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  const std::string dotRow = "row " + std::to_string(rows) + " of states";
  auto georgiaNodes = [this] { return Aggregate("Select ObjectInfo(obj, 21) From states Where name = \"Georgia\""); };
  const double nodes = georgiaNodes();
  // Georgia can be overlaid: its new nodes are not written either when the point is refused.
  ASSERT_TRUE(Do("Select * From states Where name = \"Georgia\" Or name = \"Dot\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From counties Where state_fips = 13"));
  EXPECT_FALSE(Do("Objects Overlay"));
  EXPECT_TRUE(Posted(kMsgProcRowRefused));
  const std::string errors = ErrorTexts();
  EXPECT_NE(errors.find(dotRow), std::string::npos) << errors;
  EXPECT_EQ(GetTableRowCount(FindTable("states")), rows);
  EXPECT_EQ(georgiaNodes(), nodes);
  EXPECT_EQ(GetEditTargetCount(), 2);
  // Without the point the same run goes through.
  ASSERT_TRUE(Do("Select * From states Where name = \"Georgia\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From counties Where state_fips = 13"));
  EXPECT_TRUE(Do("Objects Overlay"));
  EXPECT_GT(georgiaNodes(), nodes);
  Do("Set Target Off");
  RunStatementText("Undim dot", 0);
}

// A text among the rows of a Combine gives the union nothing, yet its row would be deleted
// with the rows the result replaces: it is refused, naming its row, before anything
// changes, into a new row or into the target.
TEST_F(ObjectsRowFaults, CombineRefusesATextRowAndChangesNothing) {
  OpenCopy("us", "states");
  RunStatementText("Dim label As Object", 0);
  ASSERT_TRUE(Do("Create Text Into Variable label \"Label\" (-84, 33) (-83, 33.5)"));
  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"Label\", label)"));
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  const std::string labelRow = "row " + std::to_string(rows) + " of states";
  auto live = [this] { return Aggregate("Select Count(*) From states"); };
  auto area = [this](const char *name) {
    return Aggregate(std::string("Select Area(obj, \"sq km\") From states Where name = \"") + name + "\"");
  };
  const double count = live(), georgia = area("Georgia"), alabama = area("Alabama");
  const struct {
    const char *target, *select, *statement;
  } cases[] = {
      {nullptr, "name = \"Georgia\" Or name = \"Label\"", "Objects Combine Data name = name"},
      {"name = \"Georgia\"", "name = \"Alabama\" Or name = \"Label\"", "Objects Combine Into Target"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.statement) + " of " + c.select);
    if (c.target) {
      ASSERT_TRUE(Do(std::string("Select * From states Where ") + c.target));
      ASSERT_TRUE(Do("Set Target On"));
    }
    ASSERT_TRUE(Do(std::string("Select * From states Where ") + c.select));
    ClearErrors();
    EXPECT_FALSE(Do(c.statement));
    EXPECT_TRUE(Posted(kMsgCombineType)) << ErrorTexts();
    EXPECT_NE(ErrorTexts().find(labelRow), std::string::npos) << ErrorTexts();
    EXPECT_EQ(GetTableRowCount(FindTable("states")), rows);
    EXPECT_EQ(live(), count);
    EXPECT_EQ(Aggregate("Select ObjectInfo(obj, 1) From states Where name = \"Label\""), 10);  // a text
    EXPECT_EQ(area("Georgia"), georgia);
    EXPECT_EQ(area("Alabama"), alabama);
    Do("Set Target Off");
  }
  // Without the text the same Combine goes through.
  ASSERT_TRUE(Do("Select * From states Where name = \"Georgia\" Or name = \"Alabama\""));
  EXPECT_TRUE(Do("Objects Combine Data name = \"Both\""));
  EXPECT_NEAR(area("Both"), georgia + alabama, 1e-6 * (georgia + alabama));
  RunStatementText("Undim label", 0);
}

// Create Object As Union over rows holding a text left the text out of the union and
// said nothing. It refuses the text, naming its row, whether the union goes into a
// variable, into the table or by groups (a later group's text stops the first group's row
// from being written too); without the text the union is made.
TEST_F(ObjectsRowFaults, CreateObjectAsUnionRefusesATextRow) {
  OpenCopy("us", "states");
  RunStatementText("Dim label, u As Object", 0);
  ASSERT_TRUE(Do("Create Text Into Variable label \"Label\" (-84, 33) (-83, 33.5)"));
  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"Label\", label)"));
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  const std::string labelRow = "row " + std::to_string(rows) + " of states";
  const std::string both = "From states Where name = \"Georgia\" Or name = \"Alabama\"";
  const double sum = Aggregate("Select Sum(Area(obj, \"sq km\")) " + both);
  const char *statements[] = {
      "Create Object As Union From Selection Into Variable u",
      "Create Object As Union From Selection Into Table states Data name = \"Union\"",
      // name gives each row its own group: Alabama's group comes before the label's.
      "Create Object As Union From Selection Into Table states Data name = \"Union\" Group By name",
  };
  for (const char *statement : statements) {
    SCOPED_TRACE(statement);
    ASSERT_TRUE(Do("Select * " + both + " Or name = \"Label\""));
    ClearErrors();
    EXPECT_FALSE(Do(statement));
    EXPECT_TRUE(Posted(kMsgCombineType)) << ErrorTexts();
    EXPECT_NE(ErrorTexts().find(labelRow), std::string::npos) << ErrorTexts();
    EXPECT_EQ(GetTableRowCount(FindTable("states")), rows);
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Union\""), 0);
  }
  ASSERT_TRUE(Do("Select * " + both));
  ASSERT_TRUE(Do("Create Object As Union From Selection Into Table states Data name = \"Union\""));
  EXPECT_NEAR(Aggregate("Select Area(obj, \"sq km\") From states Where name = \"Union\""), sum, 1e-4 * sum);
  RunStatementText("Undim label", 0);
  RunStatementText("Undim u", 0);
}

// A row without an object (one never placed on the map) among the selected rows stops
// neither Disaggregate nor Combine: each leaves it as it is, its values counted nowhere.
TEST_F(ObjectsRowFaults, RowsWithoutAnObjectArePassedOver) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Insert Into states (name, area_sqdeg) Values (\"Nowhere\", 1)"));
  ASSERT_TRUE(Do("Commit Table states"));
  auto count = [this](const char *where) {
    return Aggregate(std::string("Select Count(*) From states Where ") + where);
  };
  const char *three = "Select * From states Where name = \"Georgia\" Or name = \"Alabama\" Or name = \"Nowhere\"";
  const double live = count("1 = 1"),
               sum = Aggregate("Select Sum(area_sqdeg) From states Where name = \"Georgia\" Or name = \"Alabama\"");
  ASSERT_TRUE(Do(three));
  ClearErrors();
  EXPECT_TRUE(Do("Objects Disaggregate Data name = name, area_sqdeg = area_sqdeg")) << ErrorTexts();
  EXPECT_FALSE(Posted(kMsgProcRowUnreadable)) << ErrorTexts();
  EXPECT_EQ(count("name = \"Nowhere\""), 1);
  EXPECT_GE(count("1 = 1"), live);
  ASSERT_TRUE(Do("Rollback Table states"));
  ASSERT_TRUE(Do(three));
  ClearErrors();
  EXPECT_TRUE(Do("Objects Combine Data name = \"Both\", area_sqdeg = Sum(area_sqdeg)")) << ErrorTexts();
  EXPECT_FALSE(Posted(kMsgProcRowUnreadable)) << ErrorTexts();
  EXPECT_EQ(count("name = \"Georgia\" Or name = \"Alabama\""), 0);
  EXPECT_EQ(count("name = \"Nowhere\" And area_sqdeg = 1"), 1);
  EXPECT_EQ(count("1 = 1"), live - 1);
  EXPECT_NEAR(Aggregate("Select area_sqdeg From states Where name = \"Both\""), sum, 1e-9);
  EXPECT_EQ(Aggregate("Select ObjectInfo(obj, 1) From states Where name = \"Both\""), 7);  // a region
}

// A piece that cannot be written (its Proportion overflows the Integer column) after
// others were: the pieces written are taken back, the target stays, the error names it.
TEST_F(ObjectsRowFaults, AFailedWriteTakesBackTheRowsOfTheRun) {
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  auto split = [this](const std::string &data) {
    EXPECT_TRUE(Do("Select * From states Where name = \"Georgia\""));
    EXPECT_TRUE(Do("Set Target On"));
    EXPECT_TRUE(Do("Select * From counties Where state_fips = 13"));
    return Do("Objects Split Data " + data);
  };
  // The pieces' shares of Georgia, in the order they are written.
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  ASSERT_TRUE(split("name = name, area_sqdeg = Proportion(1)"));
  std::vector<double> shares;
  for (std::int32_t r = rows + 1; r <= GetTableRowCount(FindTable("states")); ++r) {
    Do("Fetch Rec " + std::to_string(r) + " From states");
    if (Print("states.name") == "Georgia") shares.push_back(Number("states.area_sqdeg"));
  }
  ASSERT_GT(shares.size(), 100u);
  double largest = 0;
  for (double v : shares) largest = std::max(largest, v);
  ASSERT_GT(largest, 1.2 * shares[0]);
  ASSERT_TRUE(Do("Rollback Table states"));
  // The first piece fits an Integer, the largest does not.
  const double k = 2.0e9 / shares[0];
  auto live = [this] { return Aggregate("Select Count(*) From states"); };
  const double count = live();
  EXPECT_FALSE(split("name = name, fips = Proportion(" + std::to_string(k) + ")"));
  EXPECT_TRUE(Posted(kMsgProcRowsTakenBack));
  ASSERT_TRUE(Do("Select * From states Where name = \"Georgia\" Into g NoSelect"));
  EXPECT_EQ(GetTableRowCount(FindTable("g")), 1);
  Do("Close Table g");
  EXPECT_EQ(live(), count);
  Do("Set Target Off");
}

// The rows consumed are deleted one by one: a row that cannot be deleted is named and
// the rows after it are still tried (here every delete fails: the table is read-only).
TEST_F(ObjectsRowFaults, TheDeletionPassGoesPastAFailedDelete) {
  OpenCopy("us", "states");
  Do("Close Table states");
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/states.tab\" ReadOnly"));
  TableRecord *t = FindTable("states");
  ASSERT_NE(t, nullptr);
  ClearErrors();
  EXPECT_FALSE(DeleteConsumedRows(t, {2, 3, 5}));
  EXPECT_TRUE(HasError(kMsgProcRowNotDeleted));
  const std::string errors = ErrorTexts();
  EXPECT_NE(errors.find("of states could not be deleted: 2, 3, 5."), std::string::npos) << errors;
}

// A table opened read-only takes no rows from the object operations: each one is refused
// before it changes anything, saying why, and the table and its files stay as they were
// (a Commit Table afterwards writes nothing).
TEST_F(ObjectsRowFaults, AReadOnlyTableTakesNoResults) {
  OpenCopy("us", "states");
  Do("Close Table states");
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/states.tab\" ReadOnly"));
  const std::string map = cvtest::ReadWhole(dir_ + "/states.map");
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  const struct {
    const char *select, *statement;
  } cases[] = {
      {"Select * From states Where name = \"Georgia\" Into g NoSelect",
       "Create Object As Buffer From g Into Table states Width 10 Units \"km\""},
      {"Select * From states Where name = \"Georgia\" Into g NoSelect", "Create Object As Union From g Into Table states"},
      {"Select * From states Where name = \"Georgia\" Into g NoSelect", "Create Object As ConvexHull From g Into Table states"},
      {"Select * From states Where RowID < 3", "Objects Combine"},
      {"Select * From states Where RowID < 3", "Objects Disaggregate Into Table states"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(Do(c.select)) << ErrorTexts();
    EXPECT_FALSE(Do(c.statement));
    EXPECT_TRUE(Posted(kMsgTableOpenedReadOnly)) << ErrorTexts();
    EXPECT_FALSE(Posted(kMsgProcRowNotDeleted)) << ErrorTexts();
    EXPECT_EQ(GetTableRowCount(FindTable("states")), rows);
    EXPECT_EQ(Print("TableInfo(states, 9)"), "F");
    Do("Close Table g");
  }
  Do("Commit Table states");
  EXPECT_EQ(cvtest::ReadWhole(dir_ + "/states.map"), map);
}

// Delete on rows that cannot change tells why, naming the table that is the cause: a query
// over a table opened read-only names that table (not the query, which nobody opened so),
// a grouped query says its rows sum up others, a join says it is one. Nothing is deleted.
TEST_F(ObjectsRowFaults, ADeleteThatCannotBeDoneSaysWhy) {
  OpenCopy("us", "states");
  Do("Close Table states");
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/states.tab\" ReadOnly"));
  OpenCopy("us", "counties");
  const std::int32_t rows = GetTableRowCount(FindTable("states"));
  const struct {
    const char *select, *statement;
    unsigned why;
    const char *told;
  } cases[] = {
      {"Select * From states Where RowID < 3", "Delete From Selection", kMsgTableOpenedReadOnly,
       "Table states was opened read-only."},
      {"Select * From states Where RowID < 3 Into few", "Delete From few", kMsgTableOpenedReadOnly,
       "Table states was opened read-only."},
      {"Select name, Count(*) From counties Group By name Into groups", "Delete From groups", kMsgTableGroupedRows,
       "Table groups holds the rows of a grouped query"},
      {"Select * From states, counties Where states.name = \"Georgia\" And states.obj Contains counties.obj",
       "Delete From Selection", kMsgDeleteFromJoin, "Rows cannot be deleted from a join."},
  };
  const std::int32_t counties = GetTableRowCount(FindTable("counties"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(Do(c.select)) << ErrorTexts();
    EXPECT_FALSE(Do(c.statement));
    EXPECT_TRUE(Posted(c.why)) << ErrorTexts();
    EXPECT_NE(ErrorTexts().find(c.told), std::string::npos) << ErrorTexts();
    EXPECT_EQ(GetTableRowCount(FindTable("states")), rows);
    EXPECT_EQ(GetTableRowCount(FindTable("counties")), counties);
  }
}

}  // namespace

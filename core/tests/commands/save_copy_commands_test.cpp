// Save Copy As: the Commit Table ... As statement of the chosen table, file and kind, with a
// CoordSys clause only when another system was picked; the copy is written in that system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands_support.h"
#include "settings/default_directories.h"
#include "foundation/file_kinds.h"
#include "commands/save_copy_commands.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class SaveCopyCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    folder_ = cvtest::FreshFolder("copies");
  }
  void TearDown() override { CloseAll(); }
  std::string folder_;
};

TEST_F(SaveCopyCommands, TheStatementAddsTheSystemOnlyWhenPicked) {
  EXPECT_EQ(cv::ComposeSaveCopyStatement("states", "/t/x.tab", cv::kKindTable, nullptr),
            "Commit Table \"states\" As \"/t/x.tab\" Interactive");
  EXPECT_EQ(cv::ComposeSaveQueryStatement("q", "/t/q.qry"), "Commit Table \"q\" As \"/t/q.qry\" TYPE QUERY");
}

TEST_F(SaveCopyCommands, ACopyInAnotherSystem) {
  const std::string same = folder_ + "/same.tab", other = folder_ + "/other.tab";
  // Without a new system the copy keeps the table's.
  Script(2550, {cv::FwValue(4, "states"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, same), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 106"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Open Table \"" + same + "\" As same"), 1);
  EXPECT_EQ(PrintValue("TableInfo(same, 29)"), PrintValue("TableInfo(states, 29)"));
  // The Options button picks a UTM system: the copy is written in it.
  Script(2550, {cv::FwValue(4, "states"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, other), cv::FwPress(516), cv::FwPress(1)});
  Script(1870, {cv::FwSelect(4, 1), cv::FwSelect(5, 0), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 106"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Open Table \"" + other + "\" As other"), 1);
  const std::string system = PrintValue("TableInfo(other, 29)");
  EXPECT_NE(system.find("Projection 8"), std::string::npos) << system;
  EXPECT_EQ(PrintValue("TableInfo(other, 8)"), PrintValue("TableInfo(states, 8)"));
}

// The dialog left as it opens (only a file name typed) writes the table kind in the
// version the columns need: Time and DateTime columns need a newer one than 100.
TEST_F(SaveCopyCommands, TheDialogsDefaultsCopyTimeColumns) {
  // places (of the fixture tables open) has a Time column.
  ASSERT_EQ(RunStatement("Create Table stamps (stamp DateTime, d Date) File \"" + folder_ + "/stamps.tab\"\n"
                    "Insert Into stamps Values (\"20240229101112000\", \"20240301\")\nCommit Table stamps"),
            1);
  for (const char *table : {"places", "stamps"}) {
    SCOPED_TRACE(table);
    const std::string copy = folder_ + "/" + table + "_copy.tab";
    Script(2550, {cv::FwValue(4, table), cv::FwPress(1)});
    Script(0, {cv::FwType(1152, copy), cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 106"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    ASSERT_EQ(RunStatement("Open Table \"" + copy + "\" As copied"), 1);
    EXPECT_EQ(PrintValue("TableInfo(copied, 8)"), PrintValue(std::string("TableInfo(") + table + ", 8)"));
    const int columns = std::stoi(PrintValue(std::string("NumCols(") + table + ")"));
    ASSERT_EQ(PrintValue("NumCols(copied)"), std::to_string(columns));
    for (int c = 1; c <= columns; ++c) {
      const std::string column = "\"col" + std::to_string(c) + "\", 3)";
      EXPECT_EQ(PrintValue("ColumnInfo(copied, " + column), PrintValue(std::string("ColumnInfo(") + table + ", " + column));
    }
    ASSERT_EQ(RunStatement("Close Table copied"), 1);
  }
}

// The chooser offers "Selection" first, and a query or the selection is proposed under
// its own name in the tables' folder (its base table's file is open): the dialog left as
// it opens writes the copy there.
TEST_F(SaveCopyCommands, TheSelectionAndAQueryAreProposedUnderTheirNames) {
  cv::SetDefaultDirectory(cv::kKindTable, (folder_ + "/any.tab").c_str());
  ASSERT_EQ(RunStatement("Select * From places Where code < 100 Into q NoSelect\n"
                    "Select * From countries Where code < 100"),
            1);
  for (const char *table : {"Selection", "q"}) {
    SCOPED_TRACE(table);
    Script(2550, {cv::FwValue(4, table), cv::FwPress(1)});
    Script(0, {cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 106"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    const std::string copy = folder_ + "/" + table + ".tab";
    ASSERT_TRUE(std::filesystem::exists(copy));
    ASSERT_EQ(RunStatement("Open Table \"" + copy + "\" As copied"), 1);
    EXPECT_EQ(PrintValue("TableInfo(copied, 8)"), PrintValue(std::string("TableInfo(") + table + ", 8)"));
    ASSERT_EQ(RunStatement("Close Table copied"), 1);
  }
}

// Save Query writes the query, not its rows: the .TAB reopens the query's table and names
// the query file of its own name, and opening it later runs the Select again, so the saved
// table follows the changes of its table.
// The table chosen is the table copied, whatever program variables share its name: a text
// naming another table, a number.
TEST_F(SaveCopyCommands, TheChosenTableIsCopiedWhenAVariableSharesItsName) {
  const struct {
    const char *table, *declare;
  } cases[] = {{"places", "Dim places As String\nplaces = \"states\""}, {"countries", "Dim countries As Integer"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_EQ(RunStatement(c.declare), 1);
    const std::string copy = folder_ + "/" + c.table + "_shadowed.tab";
    Script(2550, {cv::FwValue(4, c.table), cv::FwPress(1)});
    Script(0, {cv::FwType(1152, copy), cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 106"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    ASSERT_EQ(RunStatement("Open Table \"" + copy + "\" As shadowed"), 1);
    EXPECT_EQ(PrintValue("NumCols(shadowed)"), PrintValue(std::string("NumCols(\"") + c.table + "\")"));
    EXPECT_EQ(PrintValue("ColumnInfo(shadowed, \"col2\", 1)"),
              PrintValue(std::string("ColumnInfo(\"") + c.table + "\", \"col2\", 1)"));
    ASSERT_EQ(RunStatement("Close Table shadowed"), 1);
  }
}

TEST_F(SaveCopyCommands, SaveQueryWritesTheSelectThatReopensAsTheQuery) {
  ASSERT_EQ(RunStatement("Select name, fips From states Where fips > 50 Into big"), 1);
  const std::string statesFile = PrintValue("TableInfo(states, 19)");
  const std::string tab = folder_ + "/big_query.tab";
  Script(2552, {cv::FwValue(4, "big"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, tab), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 117"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cvtest::ReadWhole(tab), "!table\n!version 450\nOpen Table \"" + statesFile +
                                        "\" as states Interactive\n\nDefinition Table\n  Type QUERY");
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/big_query.QRY"),
            "Fields {name , fips}\nTables {states}\nWhere {fips > 50}\nInto {big}\n");
  const std::string before = PrintValue("TableInfo(big, 8)");
  ASSERT_EQ(RunStatement("Close Table big"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As saved"), 1);
  EXPECT_EQ(PrintValue("TableInfo(saved, 8)"), before);
  // A row of the table that meets the condition is in the reopened query.
  ASSERT_EQ(RunStatement("Insert Into states (fips, name) Values (99, \"Elsewhere\")"), 1);
  ASSERT_EQ(RunStatement("Close Table saved"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As saved"), 1);
  EXPECT_EQ(PrintValue("TableInfo(saved, 8)"), std::to_string(std::stoi(before) + 1));
  EXPECT_EQ(PrintValue("TableInfo(saved, 4)"), "2");
}

// Style variables the clauses read go into the query file as the calls that make them:
// the saved query opens, with the same rows and styles, once the variables are gone.
TEST_F(SaveCopyCommands, ASavedQueryKeepsTheStylesItsVariablesHeld) {
  for (const char *s : {"Dim p As Pen", "p = MakePen(3, 5, 255)", "Dim b As Brush", "b = MakeBrush(4, 65280, -1)",
                        "Dim f As Font", "f = MakeFont(\"Arial\", 257, 11, 255, 65535)"})
    ASSERT_EQ(RunStatement(s), 1) << s;
  ASSERT_EQ(RunStatement("Select name, p \"pen\", b \"brush\" From states "
                         "Where fips > 50 And StyleAttr(f, 3) = 11 Into styled"),
            1);
  const std::string tab = folder_ + "/styled.tab";
  ASSERT_EQ(RunStatement("Commit Table styled As \"" + tab + "\" Type QUERY"), 1);
  const std::string qry = cvtest::ReadWhole(folder_ + "/styled.QRY");
  EXPECT_NE(qry.find("Fields {name , MakePen ( 3 , 5 , 255 ) \"pen\" , MakeBrush ( 4 , 65280 , ( - 1 ) ) \"brush\"}"),
            std::string::npos)
      << qry;
  const std::string rows = PrintValue("TableInfo(styled, 8)");
  for (const char *s : {"Close Table styled", "Undim p", "Undim b", "Undim f"}) ASSERT_EQ(RunStatement(s), 1) << s;
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As saved"), 1);
  EXPECT_EQ(PrintValue("TableInfo(saved, 8)"), rows);
  ASSERT_EQ(RunStatement("Fetch First From saved"), 1);
  EXPECT_EQ(PrintValue("saved.pen"), "Pen (3, 5, 255)");
  EXPECT_EQ(PrintValue("saved.brush"), "Brush (4, 65280)");
  ASSERT_EQ(RunStatement("Close Table saved"), 1);
}

// What cannot be saved as a query is refused with its reason and writes no file.
TEST_F(SaveCopyCommands, SaveQueryRefusals) {
  ASSERT_EQ(RunStatement("Select name From states Where fips > 40 Into big"), 1);
  ASSERT_EQ(RunStatement("Select name From big Where name Like \"%a%\" Into over_big"), 1);
  ASSERT_EQ(RunStatement("Dim spot As Object"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Variable spot (-100, 40)"), 1);
  ASSERT_EQ(RunStatement("Select name From states Where obj Intersects spot Into near_spot"), 1);
  const std::string held = PrintValue("TableInfo(states, 19)");
  struct Case {
    const char *table;
    std::string path;
    unsigned error;
  } cases[] = {
      {"states", folder_ + "/plain.tab", 58100},    // a base table holds no query
      {"over_big", folder_ + "/over.tab", 58101},   // big has no file to reopen it from
      {"big", held, 420},                           // the states table's own files
      // The object's statements stand beside the clauses, where a query file has no room.
      {"near_spot", folder_ + "/near.tab", 58107},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    unsigned error = 0;
    EXPECT_EQ(RunStatement(std::string("Commit Table ") + c.table + " As \"" + c.path + "\" Type QUERY", &error), 0);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/plain.tab"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/over.QRY"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/near.tab"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/near.QRY"));
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), "56");
  // With no query open, the command says there is none instead of offering an empty list.
  ASSERT_EQ(RunStatement("Close Table near_spot"), 1);
  ASSERT_EQ(RunStatement("Undim spot"), 1);
  ASSERT_EQ(RunStatement("Close Table over_big"), 1);
  ASSERT_EQ(RunStatement("Close Table big"), 1);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 117", &error), 0);
  EXPECT_EQ(error, 58102u);
}

}  // namespace

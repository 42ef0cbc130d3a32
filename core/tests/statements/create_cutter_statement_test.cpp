// Create Cutter as a user runs it in a plane system: squares as the editing target, a
// line selected; the cutter is the part of the reached squares' box on one side of the
// line (areas exact), the squares the line misses leave the target, and Objects Split
// with the cutter halves the square. Then the errors, which leave the table as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

class CreateCutter : public cvtest::StatementFolderTest {
 protected:
  CreateCutter() : StatementFolderTest("cutter") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ASSERT_TRUE(Do("Set CoordSys " + plane_));
    ASSERT_TRUE(Do("Dim o As Object"));
    // Squares 1 and 2 side by side, 3 far away.
    Table("sq");
    const char *rects[] = {"(0, 0) (10, 10)", "(20, 0) (30, 10)", "(50, 50) (60, 60)"};
    int id = 0;
    for (const char *r : rects) {
      ASSERT_TRUE(Do(std::string("Create Rect Into Variable o ") + r));
      ASSERT_TRUE(Do("Insert Into sq (id, obj) Values (" + std::to_string(++id) + ", o)"));
    }
    Table("lines");
  }
  void TearDown() override {
    RunStatementText("Set Target Off", 0);
    RunStatementText("Undim o", 0);
    StatementFolderTest::TearDown();
  }
  void Table(const std::string &name) {
    ASSERT_TRUE(Do("Create Table " + name + " (id Integer) File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + plane_));
  }
  std::string Print(const std::string &expression) {
    PrintedLines().clear();
    RunStatementText(("Print " + expression).c_str(), 0);
    return PrintedLines().empty() ? std::string() : PrintedLines().back();
  }
  double Number(const std::string &expression) { return std::strtod(Print(expression).c_str(), nullptr); }
  const std::string plane_ = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
};

TEST_F(CreateCutter, CutsTheBoxOfTheTargetsTheLineReaches) {
  struct Case {
    const char *line;
    double area;       // of the cutter
    int targetsLeft;   // rows still in the editing target
  } cases[] = {
      // Wholly inside square 1: carried out to its sides, half of it.
      {"CreateLine(5, 2, 5, 8)", 50, 1},
      // Slanted: the left part of the square is a trapezoid of the same area.
      {"CreateLine(4, 2, 6, 8)", 50, 1},
      // Reaching past the square: the box grows by the line's own bounds (10 x 20).
      {"CreateLine(5, -5, 5, 15)", 100, 1},
      // Across squares 1 and 2: their common box with the line's bounds (32 x 10) cut
      // at y = 5.
      {"CreateLine(-1, 5, 31, 5)", 160, 2},
  };
  int n = 0;
  for (const Case &c : cases) {
    ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (" + std::to_string(++n) + ", " + c.line + ")"));
    ASSERT_TRUE(Do("Select * From sq Where id > 0"));
    ASSERT_TRUE(Do("Set Target On"));
    ASSERT_TRUE(Do("Select * From lines Where id = " + std::to_string(n)));
    const std::int32_t before = GetTableRowCount(FindTable("sq"));
    ASSERT_TRUE(Do("Create Cutter")) << c.line;
    EXPECT_EQ(GetTableRowCount(FindTable("sq")), before + 1) << c.line;
    // The cutter is the selection, in the target's table.
    EXPECT_EQ(Print("SelectionInfo(1)"), "sq") << c.line;
    EXPECT_EQ(Number("SelectionInfo(3)"), 1) << c.line;
    Do("Fetch Last From sq");
    const double area = Number("Area(sq.obj, \"sq m\")");
    EXPECT_NEAR(area, c.area, 1e-3) << c.line;
    EXPECT_EQ(GetEditTargetCount(), c.targetsLeft) << c.line;
    // The cutter row goes again for the next case.
    Do("Delete From sq Where id = 0");
  }
}

TEST_F(CreateCutter, SplitByTheCutterHalvesTheSquare) {
  ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (1, CreateLine(5, 2, 5, 8))"));
  ASSERT_TRUE(Do("Select * From sq"));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From lines"));
  ASSERT_TRUE(Do("Create Cutter Into Target"));
  ASSERT_TRUE(Do("Objects Split Data id = id"));
  ASSERT_TRUE(Do("Select Area(obj, \"sq m\") From sq Where id = 1 Order By 1 Into halves NoSelect"));
  ASSERT_EQ(GetTableRowCount(FindTable("halves")), 2);
  Do("Fetch First From halves");
  EXPECT_NEAR(Number("halves.col1"), 50, 1e-3);
  Do("Fetch Next From halves");
  EXPECT_NEAR(Number("halves.col1"), 50, 1e-3);
}

TEST_F(CreateCutter, WrongUsesChangeNothing) {
  ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (1, CreateLine(5, 2, 5, 8))"));
  ASSERT_TRUE(Do("Select * From lines"));
  EXPECT_FALSE(Do("Create Cutter"));  // no target
  EXPECT_TRUE(Posted(kMsgProcNoTarget));
  ASSERT_TRUE(Do("Select * From sq"));
  ASSERT_TRUE(Do("Set Target On"));
  // A square is no cutter line.
  ASSERT_TRUE(Do("Select * From sq Where id = 3"));
  EXPECT_FALSE(Do("Create Cutter"));
  EXPECT_TRUE(Posted(kMsgProcCutterLineType));
  EXPECT_FALSE(Do("Create Cutter Into Table lines"));
  EXPECT_EQ(GetTableRowCount(FindTable("sq")), 3);
  EXPECT_EQ(GetEditTargetCount(), 3);
}

}  // namespace

namespace {

// Lines that do not make one line (apart, or crossing into branches) are refused with
// 61501 and nothing changes; lines that meet end to end make one cutter.
TEST_F(CreateCutter, LinesMustMakeOneLine) {
  ASSERT_TRUE(Do("Select * From sq Where id < 3"));
  ASSERT_TRUE(Do("Set Target On"));
  struct Case {
    std::vector<std::string> lines;
    bool made;
  } cases[] = {
      // Two polylines apart, each crossing square 1.
      {{"Create Pline Into Variable o 3 (2, -1) (2, 5) (2, 11)", "Create Pline Into Variable o 3 (7, -1) (7, 5) (7, 11)"},
       false},
      // Two lines crossing: a node with four ends.
      {{"Create Line Into Variable o (5, -1) (5, 11)", "Create Line Into Variable o (-1, 5) (11, 5)"}, false},
      // A T: three ends at one node.
      {{"Create Line Into Variable o (-1, 5) (11, 5)", "Create Line Into Variable o (5, 5) (5, 11)"}, false},
      // End to end: one line bent at (5, 5).
      {{"Create Line Into Variable o (5, -1) (5, 5)", "Create Line Into Variable o (5, 5) (11, 5)"}, true},
      // End to end and straight on.
      {{"Create Line Into Variable o (5, -1) (5, 5)", "Create Line Into Variable o (5, 5) (5, 11)"}, true},
  };
  int id = 100;
  for (const Case &c : cases) {
    const int first = id + 1;
    for (const std::string &line : c.lines) {
      ASSERT_TRUE(Do(line));
      ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (" + std::to_string(++id) + ", o)"));
    }
    ASSERT_TRUE(Do("Select * From lines Where id >= " + std::to_string(first)));
    const std::int32_t before = GetTableRowCount(FindTable("sq"));
    EXPECT_EQ(Do("Create Cutter"), c.made ? 1 : 0) << c.lines[0] << " " << (GetErrorStack()->postCount ? GetErrorStack()->entries[0].id : 0);
    if (c.made) {
      EXPECT_EQ(GetTableRowCount(FindTable("sq")), before + 1);
      Do("Delete From sq Where id = 0");
    } else {
      EXPECT_TRUE(Posted(kMsgProcCutterNotMade)) << c.lines[0];
      EXPECT_EQ(GetTableRowCount(FindTable("sq")), before);
      EXPECT_EQ(GetEditTargetCount(), 2);
    }
    ASSERT_TRUE(Do("Delete From lines"));
  }
}

}  // namespace

// Objects Check, Clean and Snap on rectangles of a plane system whose overlaps and gaps
// are known exactly: four rectangles ring a 4 x 3 hole, a fifth overlaps three of them
// along a strip one unit wide; for Snap, two squares 0.2 apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "tables/metadata/table_metadata.h"
#include "statement_folder_support.h"
#include "test_support.h"
#include "foundation/units.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

class ObjectsCheckClean : public cvtest::StatementFolderTest {
 protected:
  ObjectsCheckClean() : StatementFolderTest("checkclean") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ASSERT_TRUE(Do("Set CoordSys " + plane_));
    ASSERT_TRUE(Do("Dim o As Object"));
    MakeSquares("sq");
  }
  void MakeSquares(const std::string &name) {
    ASSERT_TRUE(Do("Create Table " + name + " (id Integer) File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + plane_));
    const char *rects[] = {"(0, 0) (10, 4)", "(0, 4) (3, 10)", "(3, 7) (10, 10)", "(7, 4) (10, 7)", "(9, 0) (15, 10)"};
    int id = 0;
    for (const char *r : rects) {
      ASSERT_TRUE(Do(std::string("Create Rect Into Variable o ") + r));
      ASSERT_TRUE(Do("Insert Into " + name + " (id, obj) Values (" + std::to_string(++id) + ", o)"));
    }
  }
  void TearDown() override {
    RunStatementText("Undim o", 0);
    StatementFolderTest::TearDown();
  }
  // (id column, area in square metres, object type) of every row, in row order.
  struct Row {
    int id;
    double area;
    int type;
  };
  std::vector<Row> Rows(const char *name = "sq") {
    std::vector<Row> out;
    TableRecord *t = FindTable(name);
    CoordSys cs{};
    GetTableCoordSys(t, &cs);
    for (std::int32_t r = 1; r <= GetTableRowCount(t); ++r) {
      const std::int32_t id = RowNumberToRowId(t, r);
      if (id < 1 || !FetchRowById(t, id)) continue;
      double key = 0;
      EvaluateColumnAsNumber(&t->columns[0], &key);
      char type[64];
      ObjectHandle h = nullptr;
      Row row{static_cast<int>(key), -1, -1};
      if (GetRowObjectTypeName(t, type, sizeof type, &h) && h) {
        row.type = h->type;
        row.area = IsAreaObject(h->type) ? ComputeObjectArea(h, &cs, kUnitSqMeter, kMeasureCartesian, nullptr) : 0;
      }
      if (h) FreeObject(&h);
      out.push_back(row);
    }
    return out;
  }
  const std::string plane_ = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
};

TEST_F(ObjectsCheckClean, CheckWritesOverlapsGapsAndCrossings) {
  struct Case {
    const char *clauses;
    std::vector<double> areas;  // of the rows written, sorted
    int points;
  } cases[] = {
      {"Overlap", {3, 3, 4}, 0},
      {"Gap 100 Units \"sq m\"", {12}, 0},
      {"Gap 12 Units \"sq m\"", {}, 0},  // only gaps smaller than the limit
      {"Overlap Gap 0.0001 Units \"sq km\" Pen (2, 2, 255) Brush (2, 65280)", {3, 3, 4, 12}, 0},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "case" + std::to_string(++n);
    MakeSquares(name);
    const std::size_t before = Rows(name.c_str()).size();
    ASSERT_TRUE(Do("Objects Check From " + name + " " + c.clauses)) << c.clauses;
    std::vector<Row> rows = Rows(name.c_str());
    std::vector<double> areas;
    for (std::size_t i = before; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].id, 0) << c.clauses;
      areas.push_back(rows[i].area);
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), c.areas.size()) << c.clauses;
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-6) << c.clauses;
  }
  // A bow-tie region crosses itself once.
  ASSERT_TRUE(Do("Create Region Into Variable o 1 4 (20, 20) (30, 30) (30, 20) (20, 30)"));
  ASSERT_TRUE(Do("Insert Into sq (id, obj) Values (9, o)"));
  ASSERT_TRUE(Do("Select * From sq Where id = 9"));
  ASSERT_TRUE(Do("Objects Check SelfInt"));
  const std::vector<Row> rows = Rows();
  ASSERT_GT(rows.size(), 6u);
  EXPECT_TRUE(rows.back().type == kObjPoint || rows.back().type == kObjMultipoint);
}

TEST_F(ObjectsCheckClean, CleanGivesOverlapsToOneAreaAndFillsSmallGaps) {
  ASSERT_TRUE(Do("Objects Clean From sq Overlap Gap 100 Units \"sq m\""));
  // The strip overlaps go to the larger rectangle 5; the 12 square metre gap goes to
  // rectangle 1 (it shares 4 m with 1 and 3, and 1 comes first).
  const std::vector<std::pair<int, double>> expected = {{1, 40 - 4 + 12}, {2, 18}, {3, 21 - 3}, {4, 9 - 3}, {5, 60}};
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), expected.size());
  double total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].first);
    EXPECT_NEAR(rows[i].area, expected[i].second, 1e-6) << rows[i].id;
    total += rows[i].area;
  }
  // No overlap and no gap left: the union of the rectangles, hole filled.
  EXPECT_NEAR(total, 15 * 10, 1e-6);
  // An inner area keeps its overlap: a square inside rectangle 5 stays whole.
  ASSERT_TRUE(Do("Create Rect Into Variable o (11, 2) (13, 4)"));
  ASSERT_TRUE(Do("Insert Into sq (id, obj) Values (6, o)"));
  ASSERT_TRUE(Do("Objects Clean From sq Overlap"));
  const std::vector<Row> after = Rows();
  ASSERT_EQ(after.size(), 6u);
  EXPECT_NEAR(after[4].area, 60 - 4, 1e-6);
  EXPECT_NEAR(after[5].area, 4, 1e-6);
}

TEST_F(ObjectsCheckClean, SnapClosesGapsWithinTheToleranceAndKeepsTheSettings) {
  struct Case {
    const char *clauses;
    double first, second;  // areas after
  } cases[] = {
      {"Tolerance Node 0.5 Vector 0.5 Units \"m\"", 102, 98},  // the gap closes, nothing overlaps
      {"Tolerance Node 50 Units \"cm\"", 102, 98},
      {"Tolerance Node 0.1 Vector 0.1 Units \"m\"", 100, 98},  // too far apart
      {"Cull Area 99 Units \"sq m\"", 100, 98},                 // a whole area is never culled away
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "snap" + std::to_string(++n);
    ASSERT_TRUE(Do("Create Table " + name + " (id Integer) File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + plane_));
    ASSERT_TRUE(Do("Create Rect Into Variable o (0, 0) (10, 10)"));
    ASSERT_TRUE(Do("Insert Into " + name + " (id, obj) Values (1, o)"));
    ASSERT_TRUE(Do("Create Rect Into Variable o (10.2, 0) (20, 10)"));
    ASSERT_TRUE(Do("Insert Into " + name + " (id, obj) Values (2, o)"));
    ASSERT_TRUE(Do("Objects Snap From " + name + " " + c.clauses)) << c.clauses;
    const std::vector<Row> rows = Rows(name.c_str());
    ASSERT_EQ(rows.size(), 2u) << c.clauses;
    EXPECT_NEAR(rows[0].area, c.first, 1e-6) << c.clauses;
    EXPECT_NEAR(rows[1].area, c.second, 1e-6) << c.clauses;
    // The settings stay with the table.
    char value[64] = "";
    EXPECT_TRUE(GetTableMetadata(FindTable(name.c_str()), c.clauses[0] == 'T' ? "\\Snap\\Tolerance" : "\\Snap\\Cull",
                                 sizeof value, value));
    EXPECT_STREQ(value, "TRUE") << c.clauses;
  }
  // The snapped pair leaves no gap and no overlap to find.
  ASSERT_TRUE(Do("Objects Check From snap1 Overlap Gap 1000 Units \"sq m\""));
  EXPECT_EQ(Rows("snap1").size(), 2u);
}

// A ring along one line encloses nothing for the snap to give back: its row keeps the
// object it had (the snap took it away), and the square beside it is snapped as ever.
TEST_F(ObjectsCheckClean, SnapKeepsARingAlongOneLine) {
  ASSERT_TRUE(Do("Create Table flat (id Integer) File \"" + dir_ + "/flat.tab\""));
  ASSERT_TRUE(Do("Create Map For flat CoordSys " + plane_));
  ASSERT_TRUE(Do("Create Rect Into Variable o (0, 0) (10, 10)"));
  ASSERT_TRUE(Do("Insert Into flat (id, obj) Values (1, o)"));
  ASSERT_TRUE(Do("Create Region Into Variable o 1 3 (20, 0) (30, 0) (40, 0)"));
  ASSERT_TRUE(Do("Insert Into flat (id, obj) Values (2, o)"));
  const double nodes = Aggregate("Select ObjectInfo(obj, 21) From flat Where id = 2");
  ASSERT_TRUE(Do("Objects Snap From flat Tolerance Node 0.5 Units \"m\""));
  EXPECT_EQ(Aggregate("Select ObjectInfo(obj, 1) From flat Where id = 2"), 7);  // a region
  EXPECT_EQ(Aggregate("Select ObjectInfo(obj, 21) From flat Where id = 2"), nodes);
  EXPECT_NEAR(Aggregate("Select Area(obj, \"sq m\") From flat Where id = 1"), 100, 1e-6);
}

TEST_F(ObjectsCheckClean, WrongClausesChangeNothing) {
  ASSERT_TRUE(Do("Create Table lines (id Integer) File \"" + dir_ + "/lines.tab\""));
  ASSERT_TRUE(Do("Create Map For lines CoordSys " + plane_));
  ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (1, CreateLine(0, 0, 5, 5))"));
  struct Case {
    const char *statement;
    unsigned message;
  } cases[] = {
      {"Objects Check From sq Gap 0", 1428},
      {"Objects Clean From sq Gap -1 Units \"sq m\"", 1428},
      {"Objects Check From lines Overlap", 1435},
      {"Objects Clean From lines Overlap", 1435},
      {"Objects Clean From nosuch Overlap", 311},
      {"Objects Snap From sq Tolerance Node 1 Units \"sq m\"", 0},
  };
  EXPECT_FALSE(Do("Objects Check From sq"));  // nothing asked
  EXPECT_EQ(Rows().size(), 5u);
  for (const Case &c : cases) {
    EXPECT_FALSE(Do(c.statement)) << c.statement;
    if (c.message) {
      EXPECT_TRUE(Posted(c.message)) << c.statement;
    }
    EXPECT_EQ(Rows().size(), 5u) << c.statement;
  }
  // Areas and lines are not snapped together.
  ASSERT_TRUE(Do("Insert Into sq (id, obj) Values (7, CreateLine(0, 0, 5, 5))"));
  EXPECT_FALSE(Do("Objects Snap From sq Tolerance Node 1"));
  EXPECT_TRUE(Posted(1438));
  EXPECT_FALSE(Do("Objects Snap From sq"));  // nothing asked
}

}  // namespace

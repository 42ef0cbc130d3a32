// Objects written into a table whose system has the same parameters as their source's but
// another integer grid (other bounds, or no datum) stand where they stood: every way the
// edit layer takes objects in (rows of a query, a variable, Update, Commit Table As with a
// CoordSys clause) converts between the two grids, TableInfo gives the same extent, and a
// geographic Add Column matches the same rows whatever grid the target keeps. Equal parameters never mean the same grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/statements/statement_files.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

class ObjectsIntoOtherGrids : public cvtest::StatementFolderTest {
 protected:
  ObjectsIntoOtherGrids() : StatementFolderTest("other_grids") {}
  double Number(const std::string &expression) {
    const std::string shown = Print(expression);
    EXPECT_FALSE(shown.empty()) << expression;
    return std::strtod(shown.c_str(), nullptr);
  }
  struct Place {
    double x, y, area;
  };
  Place At(const std::string &table, int rowId) {
    EXPECT_TRUE(Do("Fetch Rec " + std::to_string(rowId) + " From " + table)) << table;
    return {Number("CentroidX(" + table + ".obj)"), Number("CentroidY(" + table + ".obj)"),
            Number("Area(" + table + ".obj, \"sq km\")")};
  }
  void ExpectSamePlace(const Place &got, const Place &expected, const std::string &where) {
    EXPECT_NEAR(got.x, expected.x, 1e-5) << where;
    EXPECT_NEAR(got.y, expected.y, 1e-5) << where;
    EXPECT_NEAR(got.area, expected.area, 1e-5 * expected.area) << where;
  }
};

// Long/lat without a datum, on WGS 84 with the default grid, on NAD 83 (the counties'
// own parameters) with a grid of the western hemisphere north of the equator only, and
// with a coarse grid twice the world's size.
const char *const kSystems[] = {
    "Earth Projection 1, 0",
    "Earth Projection 1, 104",
    "Earth Projection 1, 74 Bounds (-180, 0) (0, 90)",
    "Earth Projection 1, 74 Bounds (-360, -180) (360, 180)",
};

TEST_F(ObjectsIntoOtherGrids, EveryWayInKeepsThePlace) {
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  // Hill and Blaine counties, Montana.
  ASSERT_TRUE(Do("Select * From counties Where fips = 30041 Or fips = 30005 Into two NoSelect"));
  const Place first = At("two", 1), second = At("two", 2);
  ASSERT_NEAR(first.y, 48.5, 0.5);
  ASSERT_GT(first.area, 5000);
  // The extent of the two in the session's system, from a copy on the counties' own grid.
  ASSERT_TRUE(Do("Commit Table two As \"" + dir_ + "/own.tab\""));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/own.tab\""));
  double extent[4];
  for (int k = 0; k < 4; ++k) extent[k] = Number("TableInfo(own, " + std::to_string(20 + k) + ")");
  ASSERT_LT(extent[0], extent[2]);
  ASSERT_LT(extent[1], extent[3]);
  RunStatementText("Dim v As Object", 0);
  ASSERT_TRUE(Do("Fetch Rec 2 From two"));
  ASSERT_TRUE(Do("v = two.obj"));
  int n = 0;
  for (const char *system : kSystems) {
    const std::string t = "grid" + std::to_string(++n), where = std::string(" (into ") + system + ")";
    ASSERT_TRUE(Do("Create Table " + t + " (n Integer) File \"" + dir_ + "/" + t + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + t + " CoordSys " + system));
    // Rows of a query, then a variable, then Update of the first row with the variable.
    ASSERT_TRUE(Do("Insert Into " + t + " (n, obj) Select fips, obj From two")) << where;
    ASSERT_TRUE(Do("Insert Into " + t + " (n, obj) Values (3, v)")) << where;
    ExpectSamePlace(At(t, 1), first, "Insert Select" + where);
    ExpectSamePlace(At(t, 2), second, "Insert Select" + where);
    ExpectSamePlace(At(t, 3), second, "Insert Values" + where);
    ASSERT_TRUE(Do("Update " + t + " Set obj = v Where RowId = 1")) << where;
    ExpectSamePlace(At(t, 1), second, "Update" + where);
    // Saved and opened again: the grid the file keeps is the one written with.
    ASSERT_TRUE(Do("Commit Table " + t)) << where;
    ASSERT_TRUE(Do("Close Table " + t));
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + t + ".tab\"")) << where;
    ExpectSamePlace(At(t, 1), second, "reopened" + where);
    ExpectSamePlace(At(t, 2), second, "reopened" + where);
    // A copy of the query in the system.
    const std::string copy = "copy" + std::to_string(n);
    ASSERT_TRUE(Do("Commit Table two As \"" + dir_ + "/" + copy + ".tab\" CoordSys " + system)) << where;
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + copy + ".tab\"")) << where;
    ExpectSamePlace(At(copy, 1), first, "Commit Table As" + where);
    ExpectSamePlace(At(copy, 2), second, "Commit Table As" + where);
    // TableInfo's extent answers in the session's system whatever grid the table keeps.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(Number("TableInfo(" + copy + ", " + std::to_string(20 + k) + ")"), extent[k], 1e-5)
          << "TableInfo " << 20 + k << where;
  }
  RunStatementText("Undim v", 0);
}

// Add Column with a geographic condition finds the same counties for each Montana county
// whether the target keeps them on the counties' grid or another.
TEST_F(ObjectsIntoOtherGrids, GeographicAddColumnMatchesTheSameRows) {
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Select * From counties Where state_fips = 30 Into mt NoSelect"));
  ASSERT_TRUE(Do("Commit Table mt As \"" + dir_ + "/own.tab\""));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/own.tab\""));
  ASSERT_TRUE(Do("Add Column own (k Integer) From counties Set To Count(*) Where Intersects"));
  const double total = Aggregate("Select Sum(k) From own");
  const double rows = Aggregate("Select Count(*) From own");
  // Each county meets itself and at least one neighbour.
  ASSERT_GE(total, 2 * rows);
  int n = 0;
  for (const char *system : kSystems) {
    const std::string t = "joined" + std::to_string(++n);
    ASSERT_TRUE(Do("Commit Table mt As \"" + dir_ + "/" + t + ".tab\" CoordSys " + system)) << system;
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + t + ".tab\"")) << system;
    ASSERT_TRUE(Do("Add Column " + t + " (k Integer) From counties Set To Count(*) Where Intersects")) << system;
    EXPECT_EQ(Aggregate("Select Sum(k) From " + t), total) << system;
    EXPECT_EQ(Aggregate("Select Count(*) From " + t + " Where k = 0"), 0) << system;
  }
}

}  // namespace

// Objects read inside a query's expressions while it scans (one cursor kept open per table
// for the scan) are the objects a row read on its own gives: the rows' pending edits (an
// object changed, a row deleted, a row added) included, in the aggregates and in the
// condition.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coordsys/coordsys.h"
#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

double ObjectScanNumber(const char *table, std::int32_t row, int column) {
  cv::TableRecord *t = cv::FindTable(table);
  EXPECT_NE(t, nullptr) << table;
  if (!t || !cv::FetchRow(t, cv::kFetchRow, row)) return NAN;
  double v = 0;
  cv::EvaluateColumnAsNumber(&t->columns[column], &v);
  return v;
}

class ObjectExpressionScan : public ::testing::Test {
 protected:
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

TEST_F(ObjectExpressionScan, ObjectsAreTheRowsOwn) {
  const std::string folder = cvtest::FreshFolder("object_expression_scan");
  cvtest::CopyFixtureTable("world/places", folder);
  Run("Open Table \"" + folder + "/places.tab\"");
  Run("Update places Set obj = CreatePoint(1, 2) Where RowID = 3");
  Run("Delete From places Where RowID = 5");
  Run("Insert Into places (code, name, obj) Values (999, \"New\", CreatePoint(3, 4))");
  // The model: each row's object read on its own (the columns of a plain result are
  // evaluated row by row when they are read, outside any scan).
  Run("Select CentroidX(obj), CentroidY(obj) From places Into per");
  cv::TableRecord *per = cv::FindTable("per");
  ASSERT_NE(per, nullptr);
  double sumX = 0, sumY = 0;
  int east = 0, read = 0;
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(per); ++r) {
    if (!cv::FetchRow(per, cv::kFetchRow, r)) continue;  // the deleted row
    const double x = ObjectScanNumber("per", r, 0);
    sumX += x;
    sumY += ObjectScanNumber("per", r, 1);
    if (x > 0) ++east;
    ++read;
  }
  ASSERT_EQ(read, 177);
  Run("Select Sum(CentroidX(obj)), Sum(CentroidY(obj)), Count(*) From places Into s");
  EXPECT_NEAR(ObjectScanNumber("s", 1, 0), sumX, 1e-6);
  EXPECT_NEAR(ObjectScanNumber("s", 1, 1), sumY, 1e-6);
  EXPECT_EQ(ObjectScanNumber("s", 1, 2), 177);
  Run("Select Count(*) From places Where CentroidX(obj) > 0 Into e");
  EXPECT_EQ(ObjectScanNumber("e", 1, 0), east);
}

}  // namespace

namespace {
namespace object_expression_scan_centroids {

class CentroidsOfRows : public ::testing::Test {
 protected:
  void TearDown() override {
    qtest::RunText("Set CoordSys Earth Projection 1, 0");
    qtest::CloseEverything();
  }
};

// CentroidX and CentroidY of a table's points (read in place, without a copy of the
// object) are the points' positions in the current system, whatever system that is: the
// table's own, one that differs only in its grid or its bounds, one on another datum, a
// projection. The oracle is ObjectGeography, which converts an object's bounds on a road
// of its own; regions (read whole) agree with their centroids as Centroid gives them.
TEST_F(CentroidsOfRows, PointsReadInPlaceAreInTheCurrentSystem) {
  const std::string folder = cvtest::FreshFolder("centroids_of_rows");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(qtest::RunText("Open Table \"" + folder + "/places.tab\""), 1) << qtest::FirstErrorText();
  const char *systems[] = {
      "Set CoordSys Earth Projection 1, 0",
      "Set CoordSys Table places",
      "Set CoordSys Earth Projection 1, 104 Bounds (-200, -100) (200, 100)",
      "Set CoordSys Earth Projection 1, 62",
      "Set CoordSys Earth Projection 3, 74, \"m\", -96, 23, 20, 60, 0, 0",
  };
  for (const char *system : systems) {
    SCOPED_TRACE(system);
    ASSERT_EQ(qtest::RunText(system), 1) << qtest::FirstErrorText();
    ASSERT_EQ(qtest::RunText("Select Max(Abs(CentroidX(obj) - ObjectGeography(obj, 1))), "
                             "Max(Abs(CentroidY(obj) - ObjectGeography(obj, 2))), "
                             "Sum(CentroidX(obj)), Count(*) From places Into d NoSelect"),
              1)
        << qtest::FirstErrorText();
    EXPECT_EQ(ObjectScanNumber("d", 1, 0), 0.0);
    EXPECT_EQ(ObjectScanNumber("d", 1, 1), 0.0);
    EXPECT_NE(ObjectScanNumber("d", 1, 2), 0.0);
    EXPECT_EQ(ObjectScanNumber("d", 1, 3), 177.0);
    ASSERT_EQ(qtest::RunText("Close Table d"), 1);
  }
}

// The first use of the current system after the registry was emptied registers it, which
// may move the registered records: a point read in place keeps to its own record.
TEST_F(CentroidsOfRows, APointReadWhenTheCurrentSystemIsFirstUsed) {
  const std::string folder = cvtest::FreshFolder("centroids_first_use");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(qtest::RunText("Open Table \"" + folder + "/places.tab\""), 1) << qtest::FirstErrorText();
  ASSERT_EQ(qtest::RunText("Fetch Rec 3 From places"), 1);
  ASSERT_EQ(qtest::RunText("Select ObjectGeography(obj, 1) From places Where RowID = 3 Into g NoSelect"), 1);
  const double expected = ObjectScanNumber("g", 1, 0);
  ASSERT_EQ(qtest::RunText("Close Table g"), 1);
  ASSERT_EQ(qtest::RunText("Fetch Rec 3 From places"), 1);
  for (int i = 0; i < 2; ++i) {
    cv::FreeSessionCoordSysTable();
    ASSERT_EQ(qtest::RunText("Select CentroidX(places.obj) From places Where RowID = 3 Into c NoSelect"), 1)
        << qtest::FirstErrorText();
    EXPECT_EQ(ObjectScanNumber("c", 1, 0), expected);
    ASSERT_EQ(qtest::RunText("Close Table c"), 1);
  }
}

// An aggregate of CentroidX or CentroidY of the rows' objects alone reads each row's point
// in place: it gives what the function gives in any other expression, for tables of
// points, of regions and of both, in the table's system and in a projection.
TEST_F(CentroidsOfRows, AnAggregateOfAPointsCoordinateIsTheFunctionsOwn) {
  const std::string folder = cvtest::FreshFolder("centroid_aggregates");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  for (const std::string &statement :
       {"Open Table \"" + folder + "/places.tab\"", "Open Table \"" + folder + "/countries.tab\"",
        "Create Table mixed (n Integer) File \"" + folder + "/mixed.tab\"",
        std::string("Create Map For mixed CoordSys Earth Projection 1, 104"),
        std::string("Insert Into mixed (n, obj) Values (1, CreatePoint(12.5, -3.25))"),
        std::string("Insert Into mixed (n, obj) Values (2, CreateCircle(40, 10, 300))"),
        std::string("Insert Into mixed (n, obj) Values (3, CreatePoint(-170.125, 80.5))"),
        std::string("Commit Table mixed")}) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  const char *systems[] = {"Set CoordSys Earth Projection 1, 104",
                           "Set CoordSys Earth Projection 3, 74, \"m\", -96, 23, 20, 60, 0, 0"};
  for (const char *system : systems) {
    ASSERT_EQ(qtest::RunText(system), 1) << qtest::FirstErrorText();
    for (const char *table : {"places", "countries", "mixed"}) {
      SCOPED_TRACE(std::string(system) + " " + table);
      const std::string from = std::string(" From ") + table;
      ASSERT_EQ(qtest::RunText("Select Sum(CentroidX(obj)), Min(CentroidY(obj)), Max(CentroidX(obj)), "
                               "Avg(CentroidY(obj))" + from + " Into bare NoSelect"),
                1)
          << qtest::FirstErrorText();
      ASSERT_EQ(qtest::RunText("Select Sum(CentroidX(obj) + 0), Min(1 * CentroidY(obj)), Max(CentroidX(obj) - 0), "
                               "Avg(CentroidY(obj) * 1)" + from + " Into general NoSelect"),
                1)
          << qtest::FirstErrorText();
      for (int c = 0; c < 4; ++c) {
        const double read = ObjectScanNumber("bare", 1, c), general = ObjectScanNumber("general", 1, c);
        EXPECT_EQ(read, general) << "column " << c;
        EXPECT_TRUE(std::isfinite(read)) << "column " << c;
      }
      ASSERT_EQ(qtest::RunText("Close Table bare"), 1);
      ASSERT_EQ(qtest::RunText("Close Table general"), 1);
    }
  }
}

}  // namespace object_expression_scan_centroids
}  // namespace

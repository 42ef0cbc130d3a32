// A geographic join of two tables searches the larger one through its index, whichever is
// written first: its result holds the same rows in the same order as the join run in the
// order written, with the two tables in one coordinate system and in two longitude and
// latitude systems of different datums (the US states and counties, NAD 83, and points
// and boxes in WGS 84), and however few of the pairs found are held in memory at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tables/open_tables.h"
#include "queries/queries.h"
#include "queries/spatial_join_order.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

using JoinOrderRows = std::vector<std::pair<int, int>>;

JoinOrderRows JoinOrderResult(const char *name) {
  JoinOrderRows out;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_NE(t, nullptr) << name;
  for (std::int32_t r = 1; t && r <= cv::GetTableRowCount(t); ++r) {
    EXPECT_TRUE(cv::FetchRow(t, cv::kFetchRow, r));
    double a = 0, b = 0;
    cv::EvaluateColumnAsNumber(&t->columns[0], &a);
    cv::EvaluateColumnAsNumber(&t->columns[1], &b);
    out.push_back({static_cast<int>(a), static_cast<int>(b)});
  }
  return out;
}

class SpatialJoinOrder : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetSpatialJoinReordering(1);
    cv::SetQueryOrderBudget(0);
    qtest::RunText("Undim box");
    qtest::CloseEverything();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  // 600 points over the states' part of the continent (a fixed sequence) and 40 boxes
  // spread among them, in the system given.
  // The table's system as given, the coordinates in longitude and latitude of the datum.
  void MakePoints(const std::string &folder, const std::string &coordSys, int datum) {
    Run("Create Table pts (id Integer) File \"" + folder + "/pts.tab\"");
    Run("Create Map For pts CoordSys " + coordSys);
    Run("Set CoordSys Earth Projection 1, " + std::to_string(datum));
    std::uint32_t seed = 12345;
    auto next = [&seed](double low, double high) {
      seed = seed * 1103515245u + 12345u;
      return low + (high - low) * static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 1; i <= 600; ++i) {
      const double x = next(-125, -67), y = next(25, 49.5);
      Run("Insert Into pts (id, obj) Values (" + std::to_string(i) + ", CreatePoint(" + std::to_string(x) + ", " +
          std::to_string(y) + "))");
    }
    Run("Dim box As Object");
    for (int i = 1; i <= 40; ++i) {
      const double x = next(-125, -70), y = next(25, 46);
      Run("Create Rect Into Variable box (" + std::to_string(x) + ", " + std::to_string(y) + ") (" +
          std::to_string(x + 3) + ", " + std::to_string(y + 2.5) + ")");
      Run("Insert Into pts (id, obj) Values (" + std::to_string(1000 + i) + ", box)");
    }
    Run("Commit Table pts");
  }
  // Each join run with and without the choice of the table searched, over the states
  // (fewer rows than the points: the points' index is searched once per state) and the
  // counties (more: the points are held in memory and the counties read once).
  void ExpectSameEitherWay(const std::string &regions) {
    const std::string r = regions;
    const std::string joins[] = {
        "Select pts.id, " + r + ".fips From pts, " + r + " Where pts.obj Within " + r + ".obj Into j",
        "Select pts.id, " + r + ".fips From pts, " + r + " Where " + r + ".obj Contains pts.obj Into j",
        "Select pts.id, " + r + ".fips From pts, " + r + " Where pts.obj Intersects " + r + ".obj Into j",
        "Select pts.id, " + r + ".fips From pts, " + r + " Where pts.obj Entirely Within " + r + ".obj Into j",
        "Select pts.id, " + r + ".fips From " + r + ", pts Where " + r + ".obj Contains Entire pts.obj Into j",
        "Select pts.id, " + r + ".fips From " + r + ", pts Where pts.obj Within " + r + ".obj And pts.id > 300 Into j",
    };
    for (const std::string &join : joins) {
      SCOPED_TRACE(join);
      cv::SetSpatialJoinReordering(0);
      Run(join);
      const JoinOrderRows written = JoinOrderResult("j");
      cv::SetSpatialJoinReordering(1);
      Run(join);
      EXPECT_EQ(JoinOrderResult("j"), written);
      EXPECT_GT(written.size(), 20u);
      // The pairs found put in order in runs of three through the working file.
      cv::SetQueryOrderBudget(200);
      Run(join);
      cv::SetQueryOrderBudget(0);
      EXPECT_EQ(JoinOrderResult("j"), written);
    }
  }
};

TEST_F(SpatialJoinOrder, OneSystem) {
  const std::string folder = cvtest::FreshFolder("join_order_one");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  Run("Open Table \"" + folder + "/states.tab\"");
  Run("Open Table \"" + folder + "/counties.tab\"");
  MakePoints(folder, "Table states", 74);
  ExpectSameEitherWay("states");
  ExpectSameEitherWay("counties");
}

TEST_F(SpatialJoinOrder, TwoDatums) {
  const std::string folder = cvtest::FreshFolder("join_order_two");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  Run("Open Table \"" + folder + "/states.tab\"");
  Run("Open Table \"" + folder + "/counties.tab\"");
  MakePoints(folder, "Earth Projection 1, 104", 104);
  ExpectSameEitherWay("states");
  ExpectSameEitherWay("counties");
}

}  // namespace

// Points on the boundaries of regions, as Within, Contains and Intersects answer for them
// in a join and in a plain condition: the boundary of a region counts as inside it, so
// a point on the border two regions share is within both, and one on a vertex within
// every region the vertex belongs to (as the point-in-region test is defined, unlike the
// interior-only rule of some geometry libraries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/map_file/map_file.h"
#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

using Pairs = std::set<std::pair<int, int>>;

// The two integer columns of every row of a result.
Pairs ResultPairs(const char *name) {
  Pairs out;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_NE(t, nullptr) << name;
  if (!t) return out;
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r) {
    EXPECT_TRUE(cv::FetchRow(t, cv::kFetchRow, r));
    double a = 0, b = 0;
    cv::EvaluateColumnAsNumber(&t->columns[0], &a);
    cv::EvaluateColumnAsNumber(&t->columns[1], &b);
    out.insert({static_cast<int>(a), static_cast<int>(b)});
  }
  return out;
}

class BoundaryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("boundary");
    const std::string cs = "NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)";
    Run("Set CoordSys " + cs);
    for (const char *t : {"squares", "pts"}) {
      Run(std::string("Create Table ") + t + " (id Integer) File \"" + folder + "/" + t + ".tab\"");
      Run(std::string("Create Map For ") + t + " CoordSys " + cs);
    }
    // Two squares side by side: the border x = 10 and the vertices (10, 0), (10, 10) are
    // theirs both.
    Run("Dim sq1, sq2 As Object");
    Run("Create Region Into Variable sq1 1 4 (0, 0) (10, 0) (10, 10) (0, 10)");
    Run("Create Region Into Variable sq2 1 4 (10, 0) (20, 0) (20, 10) (10, 10)");
    Run("Insert Into squares (id, obj) Values (1, sq1)");
    Run("Insert Into squares (id, obj) Values (2, sq2)");
    const char *points[] = {"10, 5", "0, 5", "10, 10", "0, 0", "5, 5", "30, 30", "20, 10", "15, 0"};
    for (int i = 0; i < 8; ++i)
      Run("Insert Into pts (id, obj) Values (" + std::to_string(i + 1) + ", CreatePoint(" + points[i] + "))");
  }
  void TearDown() override {
    qtest::RunText("Undim sq1");
    qtest::RunText("Undim sq2");
    qtest::CloseEverything();
    // The session's system goes back to the start's, for the suites that follow.
    cv::InitSessionCoordSys();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

TEST_F(BoundaryPoints, OnTheBorderIsInside) {
  // Point 1 on the shared border, 2 on an outer border, 3 on a shared vertex, 4 on an
  // outer vertex, 5 inside, 6 outside, 7 on the second square's outer vertex, 8 on its
  // outer border.
  const Pairs expected = {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {5, 1}, {7, 2}, {8, 2}};
  const char *joins[] = {
      "Select pts.id, squares.id From pts, squares Where pts.obj Within squares.obj Into j",
      "Select pts.id, squares.id From pts, squares Where pts.obj Intersects squares.obj Into j",
      "Select pts.id, squares.id From squares, pts Where squares.obj Contains pts.obj Into j",
  };
  for (const char *join : joins) {
    SCOPED_TRACE(join);
    Run(join);
    EXPECT_EQ(ResultPairs("j"), expected);
  }
  // The same test as a plain condition against each square.
  Pairs plain;
  for (int square : {1, 2}) {
    const std::string s = std::to_string(square);
    Run("Select id, " + s + " From pts Where obj Within sq" + s + " Into w");
    for (const auto &p : ResultPairs("w")) plain.insert(p);
  }
  EXPECT_EQ(plain, expected);
}

// The result rows in their order: the first table's rows, each with the second's in row
// order, whichever of the two the join searches through its index (the larger one,
// here the points), and the map files' block cache limit as it was afterwards.
TEST_F(BoundaryPoints, RowsComeInTheWrittenJoinsOrder) {
  using Sequence = std::vector<std::pair<int, int>>;
  struct Case {
    const char *join;
    Sequence rows;
  };
  const Case cases[] = {
      {"Select pts.id, squares.id From pts, squares Where pts.obj Within squares.obj Into j",
       {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {5, 1}, {7, 2}, {8, 2}}},
      {"Select pts.id, squares.id From squares, pts Where squares.obj Contains pts.obj Into j",
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {3, 2}, {7, 2}, {8, 2}}},
      {"Select pts.id, squares.id From pts, squares Where squares.id = 2 And pts.obj Within squares.obj Into j",
       {{1, 2}, {3, 2}, {7, 2}, {8, 2}}},
  };
  Run("Delete From pts Where RowID = 2");  // a deleted row of the searched table stays out
  const std::int64_t limit = cv::GetMapBlockCacheLimit();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.join);
    Run(c.join);
    cv::TableRecord *t = cv::FindTable("j");
    ASSERT_NE(t, nullptr);
    Sequence rows;
    for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r) {
      ASSERT_TRUE(cv::FetchRow(t, cv::kFetchRow, r));
      double a = 0, b = 0;
      cv::EvaluateColumnAsNumber(&t->columns[0], &a);
      cv::EvaluateColumnAsNumber(&t->columns[1], &b);
      rows.push_back({static_cast<int>(a), static_cast<int>(b)});
    }
    Sequence expected;
    for (const auto &p : c.rows)
      if (p.first != 2) expected.push_back(p);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cv::GetMapBlockCacheLimit(), limit);
  }
}

// Points written by another program on the line two US counties share (the six that made
// the spatial join benchmark's 10M-point count differ from SpatiaLite's, each counted in
// both counties against none): GEOS covers each with both counties and has none of them
// within either, since its Within leaves out the boundary (data/county_border/, made by
// scripts/make_county_border_points.sh). Here the boundary is inside, so every join and
// plain condition pairs each point with both counties: GEOS's covering pairs.
TEST(CountyBorderPoints, WithinBothCountiesAsGeosCoversThem) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(CV_SOURCE_DIR) / "core/tests/queries/data/county_border";
  Pairs covers, within;
  std::ifstream in(data / "county_border_points.csv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string id, fips, cover, inside;
    std::getline(fields, id, ',');
    std::getline(fields, fips, ',');
    std::getline(fields, cover, ',');
    std::getline(fields, inside, ',');
    if (cover == "1") covers.insert({std::stoi(id), std::stoi(fips)});
    if (inside == "1") within.insert({std::stoi(id), std::stoi(fips)});
  }
  ASSERT_EQ(covers.size(), 12u);
  EXPECT_TRUE(within.empty());
  const std::string folder = cvtest::FreshFolder("county_border");
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    fs::copy_file(data / (std::string("pts") + ext), fs::path(folder) / (std::string("pts") + ext));
  auto run = [](const std::string &statement) {
    EXPECT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  };
  run("Open Table \"" + folder + "/pts.tab\" As pts");
  run("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\" As counties");
  const char *queries[] = {
      "Select pts.id, counties.fips From pts, counties Where pts.obj Within counties.obj Into j",
      "Select pts.id, counties.fips From counties, pts Where counties.obj Contains pts.obj Into j",
      "Select pts.id, counties.fips From pts, counties Where pts.obj Intersects counties.obj Into j",
  };
  for (const char *query : queries) {
    SCOPED_TRACE(query);
    run(query);
    EXPECT_EQ(ResultPairs("j"), covers);
  }
  run("Select Count(*) From pts, counties Where pts.obj Within counties.obj Into n NoSelect");
  cv::TableRecord *n = cv::FindTable("n");
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(cv::FetchRow(n, cv::kFetchRow, 1));
  double count = 0;
  cv::EvaluateColumnAsNumber(&n->columns[0], &count);
  EXPECT_EQ(count, 12);
  qtest::CloseEverything();
}

}  // namespace

// The overlay of two tables of regions through a geographic join: coarse land laid over
// detailed zones beside it (bands of about a thousand nodes each, from a little inside
// each coast far out), the pairs that intersect, the area each pair has in common and
// their sum (to a part in a billion), as shapely finds them (data/overlay/
// overlay_reference.csv, made with the tables by scripts/make_overlay_tables.py). The join
// tests each zone's candidates by the zone made ready once, and the overlay checks each
// detailed area once for all its pairs: the pairs and areas must be those of the plain
// tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "foundation/value.h"
#include "query_support.h"
#include "queries/queries.h"
#include "queries/spatial_join_order.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Reference {
  std::map<std::pair<int, int>, double> areas;  // by land row and zone row
  int pairs = 0;
  double total = 0;
};

Reference ReadReference() {
  Reference ref;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/queries/data/overlay/overlay_reference.csv");
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string a, b, c;
    std::getline(fields, a, ',');
    std::getline(fields, b, ',');
    std::getline(fields, c, ',');
    if (a == "total") {
      ref.pairs = std::stoi(b);
      ref.total = std::stod(c);
    } else {
      ref.areas[{std::stoi(a), std::stoi(b)}] = std::stod(c);
    }
  }
  return ref;
}

class OverlayAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("overlay");
    const fs::path from = fs::path(CV_SOURCE_DIR) / "core/tests/queries/data/overlay";
    for (const char *table : {"land", "zones"})
      for (const char *ext : {".tab", ".dat", ".map", ".id"})
        fs::copy_file(from / (std::string(table) + ext), fs::path(folder_) / (std::string(table) + ext));
    Run("Open Table \"" + folder_ + "/land.tab\" As land");
    Run("Open Table \"" + folder_ + "/zones.tab\" As zones");
  }
  void TearDown() override {
    cv::SetSpatialJoinReordering(1);
    qtest::CloseEverything();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  static double Column(cv::TableRecord *t, int column) {
    double v = 0;
    cv::EvaluateColumnAsNumber(&t->columns[column], &v);
    return v;
  }
  std::string folder_;
};

TEST_F(OverlayAreas, PairsAndTheirAreasAreShapelys) {
  const Reference ref = ReadReference();
  ASSERT_EQ(ref.pairs, 50);
  ASSERT_EQ(ref.areas.size(), 50u);
  // The join written either way round (the tables are as large, so the first is held),
  // and in the order written, each row of the first searching the second by its index.
  struct Way {
    const char *from;
    int reordered;
  };
  for (const Way &way : {Way{"land, zones", 1}, Way{"zones, land", 1}, Way{"land, zones", 0}, Way{"zones, land", 0}}) {
    const char *from = way.from;
    SCOPED_TRACE(std::string(from) + (way.reordered ? "" : ", in the order written"));
    cv::SetSpatialJoinReordering(way.reordered);
    Run(std::string("Select land.id, zones.id, Area(Overlap(land.obj, zones.obj), \"sq m\") From ") + from +
        " Where land.obj Intersects zones.obj Into r NoSelect");
    cv::TableRecord *t = cv::FindTable("r");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cv::GetTableRowCount(t), ref.pairs);
    std::map<std::pair<int, int>, double> got;
    for (std::int32_t row = 1; row <= cv::GetTableRowCount(t); ++row) {
      ASSERT_TRUE(cv::FetchRow(t, cv::kFetchRow, row));
      got[{static_cast<int>(Column(t, 0)), static_cast<int>(Column(t, 1))}] = Column(t, 2);
    }
    ASSERT_EQ(got.size(), ref.areas.size());
    for (const auto &[pair, area] : ref.areas) {
      auto it = got.find(pair);
      ASSERT_NE(it, got.end()) << "land " << pair.first << ", zone " << pair.second;
      // A result's nodes lie on the table's integer grid (a cell of about two hundredths of
      // a metre here), which moves an area of a few thousand nodes by up to a few parts
      // in ten million; over the pairs those roundings cancel (the sum below).
      EXPECT_NEAR(it->second, area, area * 5e-7) << "land " << pair.first << ", zone " << pair.second;
    }
    Run("Close Table r");
  }
  Run("Select Count(*), Sum(Area(Overlap(land.obj, zones.obj), \"sq m\")) From land, zones "
      "Where land.obj Intersects zones.obj Into s NoSelect");
  cv::TableRecord *s = cv::FindTable("s");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(cv::FetchRow(s, cv::kFetchRow, 1));
  EXPECT_EQ(Column(s, 0), ref.pairs);
  EXPECT_NEAR(Column(s, 1), ref.total, ref.total * 1e-9);
}

}  // namespace

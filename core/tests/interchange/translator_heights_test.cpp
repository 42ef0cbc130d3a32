// Heights of translator features: a GeoJSON data set ogr2ogr wrote from WKT with Z values
// (data/translator/heights.geojson, scripts/make_translator_data.sh) opened as a
// translator table. Every node of a point, line, polygon (with its hole) and multipoint
// keeps the height GDAL encoded for that very coordinate, whatever order the nodes end up
// in; a feature without heights and a mixed collection carry none; and the table says it
// keeps heights only when some object has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "tables/formats/translator/translator_tables.h"

namespace fs = std::filesystem;

namespace {
namespace translator_heights_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/translator/";

using Heights = std::map<std::pair<double, double>, double>;  // (x, y) -> z

struct Case {
  std::int32_t row;
  int type;
  Heights heights;  // empty: the object carries no heights
};

// The heights written into the data set, by coordinate.
const std::vector<Case> &Cases() {
  static const std::vector<Case> cases = {
      {1, cv::kObjPoint, {{{10, 20}, 1500.5}}},
      {2, cv::kObjPolyline, {{{0, 0}, 100}, {{1, 1}, 200.25}, {{2, 0}, 300}}},
      {3, cv::kObjRegion,
       {{{0, 0}, 10}, {{4, 0}, 11}, {{4, 4}, 12}, {{0, 4}, 13}, {{1, 1}, 5}, {{2, 1}, 6}, {{2, 2}, 7}}},
      {4, cv::kObjMultipoint, {{{5, 5}, -20}, {{6, 6}, -30}}},
      {5, cv::kObjPolyline, {}},
      {6, cv::kObjCollection, {}},
  };
  return cases;
}

class TranslatorHeights : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("translator_heights"); }
  void TearDown() override { ictest::CloseEverything(); }

  void Open(const std::string &file, const std::string &layer, const std::string &alias) {
    fs::copy_file(kData + file, folder + "/" + file, fs::copy_options::overwrite_existing);
    fs::permissions(folder + "/" + file, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/" + file + "\" Type \"FME\" Format \"GeoJSON\" Schema \"" +
                              layer + "\" Into \"" + folder + "/" + alias + ".tab\""),
              1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + alias + ".tab\" As " + alias), 1)
        << ictest::FirstErrorText();
  }
  std::string folder;
};

// Each node's coordinate (in degrees) with its height, as the object keeps them.
std::vector<std::pair<std::pair<double, double>, double>> NodeHeights(cv::ObjectRecord *o, const cv::CoordSys *cs) {
  std::vector<cv::IntPoint> nodes;
  std::vector<double> z;
  auto add = [&](std::int32_t n) {
    std::vector<std::pair<std::pair<double, double>, double>> out;
    for (std::int32_t i = 0; i < n; ++i) {
      cv::DblPoint d{};
      cv::IntPointsToCoords(&nodes[static_cast<std::size_t>(i)], &d, cs, 1);
      out.push_back({{std::round(d.x * 1e6) / 1e6, std::round(d.y * 1e6) / 1e6}, z[static_cast<std::size_t>(i)]});
    }
    return out;
  };
  std::vector<std::pair<std::pair<double, double>, double>> all;
  if (o->type == cv::kObjPoint) {
    nodes = {{o->u.point.x, o->u.point.y}};
    z = {o->u.point.z};
    return add(1);
  }
  if (o->type == cv::kObjMultipoint) {
    const std::int32_t n = o->u.multipoint.nodeCount;
    nodes.resize(static_cast<std::size_t>(n));
    z.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(cv::GetMultipointNodes(o, 0, nodes.data(), z.data(), nullptr, n), 1);
    return add(n);
  }
  for (std::int32_t s = 0; s < o->u.poly.sectionCount; ++s) {
    const std::int32_t n = cv::GetSectionNodeCount(o, o->nodeBlock, s);
    nodes.resize(static_cast<std::size_t>(n));
    z.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(cv::GetObjectNodes(o, s, 0, nodes.data(), n, z.data(), nullptr), 1);
    for (const auto &p : add(n)) all.push_back(p);
  }
  return all;
}

TEST_F(TranslatorHeights, EveryNodeKeepsTheHeightOfItsOwnCoordinate) {
  Open("heights.geojson", "heights", "hts");
  cv::TableRecord *t = cv::FindTable("hts");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(cv::GetTableRowCount(t), 6);
  const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(t)->objects);
  ASSERT_NE(cs, nullptr);
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, t));
  for (const Case &k : Cases()) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    ASSERT_EQ(cv::RowCursorReadRow(&c, k.row, 1, o), 1) << "row " << k.row;
    EXPECT_EQ(o->type, k.type) << "row " << k.row;
    EXPECT_EQ(cv::ObjectHasZ(o), !k.heights.empty()) << "row " << k.row;
    if (!k.heights.empty() && cv::ObjectHasZ(o)) {
      const auto got = NodeHeights(o, cs);
      // A polygon's closing point is dropped; every other coordinate is there once.
      EXPECT_EQ(got.size(), k.heights.size()) << "row " << k.row;
      for (const auto &[xy, z] : got) {
        const auto want = k.heights.find(xy);
        ASSERT_NE(want, k.heights.end()) << "row " << k.row << " node " << xy.first << " " << xy.second;
        EXPECT_DOUBLE_EQ(z, want->second) << "row " << k.row << " node " << xy.first << " " << xy.second;
      }
    }
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
  // What a program asks of the objects and the table.
  ASSERT_EQ(ictest::RunText("Fetch Rec 2 From hts"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("ObjectNodeZ(hts.obj, 1, 2)"), "200.25");
  EXPECT_EQ(ictest::EvalValue("TableInfo(hts, 32)"), "T");
}

TEST_F(TranslatorHeights, ATableWhoseFeaturesHaveNoHeightsSaysSo) {
  Open("places.geojson", "places", "flat");
  EXPECT_EQ(ictest::EvalValue("TableInfo(flat, 5)"), "T");
  EXPECT_EQ(ictest::EvalValue("TableInfo(flat, 32)"), "F");
  // And a refresh of the table with heights brings them back the same.
  Open("heights.geojson", "heights", "hts");
  ASSERT_EQ(ictest::RunText("Fme Refresh Table hts"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(hts, 32)"), "T");
  ASSERT_EQ(ictest::RunText("Fetch Rec 2 From hts"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("ObjectNodeZ(hts.obj, 1, 3)"), "300");
}

}  // namespace translator_heights_test
}  // namespace

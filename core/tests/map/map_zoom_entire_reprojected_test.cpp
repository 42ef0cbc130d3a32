// Zoom Entire over a layer drawn in another system than its table's fits the objects as the
// map shows them: the view holds the objects' extent in the map's system (ogr2ogr's, from
// data/zoom_entire_extents.csv, written by scripts/make_zoom_entire_reference.sh), widened
// by the usual sixteenth on each side, and one of its sides is no longer than that. The
// converted outline of the table's longitude/latitude box, which the view used to fit, is
// far larger (a cone's image of it wraps round the apex).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "test_support.h"

using namespace maptest;

namespace {

struct Reference {
  std::string name, table, system;
  cv::DblRect extent{};
};

std::vector<Reference> References() {
  std::vector<Reference> out;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/zoom_entire_extents.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    Reference r;
    std::string v[4];
    std::getline(s, r.name, '|');
    std::getline(s, r.table, '|');
    std::getline(s, r.system, '|');
    for (std::string &x : v) std::getline(s, x, '|');
    r.extent = {std::stod(v[0]), std::stod(v[1]), std::stod(v[2]), std::stod(v[3])};
    out.push_back(r);
  }
  return out;
}

class ZoomEntireReprojected : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\""), 1);
  }
  void TearDown() override { CloseAll(); }
  // Draws the table in the reference's system and answers the map after the statement.
  cv::MapWindowRecord *MapIn(const Reference &r, const std::string &statement) {
    const std::string table = r.table.substr(r.table.find('/') + 1);
    EXPECT_EQ(RunStatement("Map From " + table + " Width 6 Units \"in\" Height 4 Units \"in\""), 1) << r.name;
    const std::string system = r.system == "states" ? "Set Map CoordSys Table states" : "Set Map " + r.system;
    EXPECT_EQ(RunStatement(system), 1) << r.name;
    EXPECT_EQ(RunStatement(statement), 1) << r.name;
    return FrontMapRecord();
  }
};

// The view holds the extent with its margin, and fits it along one side (to 0.5%).
void ExpectFits(const Reference &r, const cv::DblRect &view) {
  const cv::DblRect &e = r.extent;
  const double mx = (e.x2 - e.x1) / 16, my = (e.y2 - e.y1) / 16;
  const double tol = 0.005 * std::max(e.x2 - e.x1, e.y2 - e.y1);
  EXPECT_LE(view.x1, e.x1 - mx + tol) << r.name;
  EXPECT_LE(view.y1, e.y1 - my + tol) << r.name;
  EXPECT_GE(view.x2, e.x2 + mx - tol) << r.name;
  EXPECT_GE(view.y2, e.y2 + my - tol) << r.name;
  const double sx = (view.x2 - view.x1) / (e.x2 - e.x1 + 2 * mx), sy = (view.y2 - view.y1) / (e.y2 - e.y1 + 2 * my);
  EXPECT_NEAR(std::min(sx, sy), 1.0, 0.005) << r.name << ": the view is " << sx << " x " << sy
                                             << " the objects' extent";
}

TEST_F(ZoomEntireReprojected, ViewFitsTheObjectsAsTheMapShowsThem) {
  const std::vector<Reference> refs = References();
  ASSERT_GE(refs.size(), 4u);
  for (const Reference &r : refs) {
    cv::MapWindowRecord *map = MapIn(r, "Set Map Zoom Entire");
    ASSERT_NE(map, nullptr) << r.name;
    ExpectFits(r, map->view);
    CloseAll();
    OpenFixtureTables();
    RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\"");
  }
}

// The default view of a layer added to a map in another system, and Zoom Entire of that one
// layer, fit the same extent.
TEST_F(ZoomEntireReprojected, AddedLayerAndNamedLayerFitTheirObjects) {
  for (const Reference &r : References()) {
    if (r.name != "places_albers") continue;
    ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Add Map Layer places"), 1);
    ASSERT_EQ(RunStatement("Set Map Zoom Entire Layer places"), 1);
    ExpectFits(r, FrontMapRecord()->view);
    return;
  }
  FAIL() << "places_albers missing from the reference table";
}

}  // namespace

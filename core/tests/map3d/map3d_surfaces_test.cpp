// 3D maps of a grid: the surface's points stand at the grid's cell values times the window's
// factor (the value range spans a quarter of the grid's smaller side), sampled at most
// Resolution points a side (the right and bottom edges valued from the last column and row),
// so a point between two samples lies on the straight line between them. Set Map3D
// Resolution samples the grid again. heights.asc: 6 x 5 cells of 0.5 degrees from 10 E,
// 45 N; values 9 to 18.
#include <gtest/gtest.h>

#include <string>

#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_surfaces_test {

// The grid's rows from the top (- no value):
//   12.5  13.25 14    -     16.75 18
//   11    12    13.5  15    16    17.125
//   10.5  -     12.75 14.5  15.5  16
//   9.75  10.25 11.5  13    14.25 15.5
//   9     9.5   10    12    13    14.875
constexpr double kFactor = 2.5 / 9 * 0.25;

class GridSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-surfaces");
    for (const char *f : {"heights.asc", "heights.prj"})
      cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
    ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1)
        << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1) << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  std::string folder_;
};

struct SampleCase {
  const char *what;
  const char *resolution;   // the clause, or ""
  int column, row;          // the grid corner picked (x = 10 + column / 2, y = 47.5 - row / 2)
  double value;             // the surface's value there
};

TEST_F(GridSurfaces, PointsStandAtTheSampledValues) {
  const SampleCase cases[] = {
      {"every cell", "", 1, 1, 12},
      {"every cell, another", "", 4, 3, 14.25},
      {"every second column: halfway between columns 0 and 2", " Resolution (3, 3)", 1, 1, (11 + 13.5) / 2},
      {"every second column: a sampled one", " Resolution (3, 3)", 4, 3, 14.25},
      {"every second row: halfway between rows 0 and 2", " Resolution (6, 2)", 4, 1, (16.75 + 15.5) / 2},
      {"a resolution past the grid's size samples every cell", " Resolution (100, 100)", 1, 3, 10.25},
      // (1, 0) is (2, 2): columns 0, 3 and the edge, rows 0, 2 and the edge. Column 1 of row
      // 2 lies a third of the way from column 0 (10.5) to column 3 (14.5).
      {"a resolution below 2 counts as 2", " Resolution (1, 0)", 1, 2, 10.5 + (14.5 - 10.5) / 3.0},
  };
  for (const SampleCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(map3dtest::Run(std::string("Create Map3D From Window FrontWindow()") + c.resolution), 1)
        << map3dtest::LastErrorText();
    cv::FwObject w = map3dtest::Front3D();
    ASSERT_NE(w, 0);
    double z = 0;
    int row = 0;
    ASSERT_TRUE(map3dtest::PickFromAbove(w, 10 + c.column * 0.5, 47.5 - c.row * 0.5, &z, &row, 20));
    EXPECT_NEAR(z, c.value * kFactor, 1e-4);
    cv::CloseAppWindow(w);
  }
}

TEST_F(GridSurfaces, SetResolutionSamplesTheGridAgain) {
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow()"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 10.5, 47, &z, &row, 20));
  EXPECT_NEAR(z, 12 * kFactor, 1e-4);
  ASSERT_EQ(map3dtest::Run("Set Map3D Window FrontWindow() Resolution (3, 3)"), 1) << map3dtest::LastErrorText();
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 10.5, 47, &z, &row, 20));
  EXPECT_NEAR(z, (11 + 13.5) / 2 * kFactor, 1e-4);
  // The Scale clause multiplies the heights.
  ASSERT_EQ(map3dtest::Run("Set Map3D Window FrontWindow() Scale 3"), 1);
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 10.5, 47, &z, &row, 20));
  EXPECT_NEAR(z, 3 * (11 + 13.5) / 2 * kFactor, 3e-4);
}

TEST_F(GridSurfaces, CellsWithoutValueAreCutAway) {
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow()"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  // The corner of the cell without value (column 3, row 0): nothing stands there above the
  // cutting plane at one below the smallest value.
  const bool hit = map3dtest::PickFromAbove(w, 11.5, 47.5, &z, &row, 20);
  EXPECT_TRUE(!hit || z <= (9 - 1) * kFactor + 1e-6) << "z " << z;
}

}  // namespace map3d_surfaces_test
}  // namespace

namespace {
namespace map3d_surfaces_test {

TEST_F(GridSurfaces, PointsOutsideTheMapsClipRegionAreCutAway) {
  ASSERT_EQ(map3dtest::Run("Set CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(map3dtest::Run("Dim cut As Object"), 1);
  ASSERT_EQ(map3dtest::Run("Create Region Into Variable cut 1 4 (9.9, 44.9) (11.6, 44.9) (11.6, 47.6) (9.9, 47.6)"), 1);
  ASSERT_EQ(map3dtest::Run("Set Map Clipping Object cut"), 1) << map3dtest::LastErrorText();
  map3dtest::Run("Undim cut");
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow()"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 10.5, 47, &z, &row, 20));
  EXPECT_NEAR(z, 12 * kFactor, 1e-4);
  const bool hit = map3dtest::PickFromAbove(w, 12.5, 46.5, &z, &row, 20);
  EXPECT_TRUE(!hit || z <= (9 - 1) * kFactor + 1e-6) << "z " << z;
}

}  // namespace map3d_surfaces_test
}  // namespace

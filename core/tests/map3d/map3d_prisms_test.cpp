// Prism maps measured from the scene: with the camera straight above a prism, the point
// picked at the window's centre lies on the prism's top, at the row's value times the
// window's vertical scale (prisms taller than the map is wide flattened to a tenth of its
// smaller side), and names the prism's row. Table changes move exactly the prisms of the
// rows changed, deleted or added.
#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <string>

#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_prisms_test {

class PrismMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-prisms");
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  std::string folder_;
};

// Four squares of 50 m in a row 100 m apart: x 0..350, y 0..50.
std::vector<map3dtest::Square> Row(double a, double b, double c, double d) {
  return {{0, 0, 50, a, "a"}, {100, 0, 50, b, "b"}, {200, 0, 50, c, "c"}, {300, 0, 50, d, "d"}};
}

struct HeightCase {
  const char *what;
  double values[4];
  const char *clauses;
  double scale;   // the vertical scale the clauses ask for
};

TEST_F(PrismMaps, PickedTopsStandAtTheValuesByTheScale) {
  const HeightCase cases[] = {
      {"plain heights", {5, 10, 20, 40}, "", 1},
      {"the Scale clause", {5, 10, 20, 40}, " Scale 3", 3},
      {"taller than the map is wide", {1000, 2000, 4000, 8000}, "", 1},
      {"taller by the Scale clause alone", {40, 80, 120, 160}, " Scale 10", 10},
  };
  int table = 0;
  for (const HeightCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "blocks" + std::to_string(++table);
    map3dtest::MakeSquares(folder_, name, Row(c.values[0], c.values[1], c.values[2], c.values[3]));
    ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() " + name + " With v" + c.clauses), 1)
        << map3dtest::LastErrorText();
    cv::FwObject w = map3dtest::Front3D();
    ASSERT_NE(w, 0);
    // The rule: extents 350 by 50, the tallest prism 350 or more after the scale gives way to
    // a tenth of the smaller side.
    const double tallest = *std::max_element(c.values, c.values + 4) * c.scale;
    const double expected = tallest > 350 ? c.scale * 0.1 * 50 / tallest : c.scale;
    EXPECT_NEAR(cv::GetMap3DZScale(w), expected, 1e-9 * expected);
    for (int i = 0; i < 4; ++i) {
      double z = 0;
      int row = 0;
      ASSERT_TRUE(map3dtest::PickFromAbove(w, 25 + 100 * i, 25, &z, &row)) << "square " << i;
      EXPECT_EQ(row, i + 1);
      EXPECT_NEAR(z, c.values[i] * expected, 1e-3 * c.values[i] * expected + 1e-6) << "square " << i;
    }
    cv::CloseAllAppWindows();
    map3dtest::Run("Close Table " + name);
  }
}

TEST_F(PrismMaps, TableChangesMoveOnlyThePrismsOfTheirRows) {
  map3dtest::MakeSquares(folder_, "blocks", Row(10, 20, 30, 40));
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  ASSERT_NE(w, 0);
  ASSERT_EQ(map3dtest::Run("Update blocks Set v = 77 Where RowID = 2"), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Delete From blocks Where RowID = 4"), 1) << map3dtest::LastErrorText();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 125, 25, &z, &row));
  EXPECT_EQ(row, 2);
  EXPECT_NEAR(z, 77, 1e-3 * 77);
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 25, 25, &z, &row));
  EXPECT_EQ(row, 1);
  EXPECT_NEAR(z, 10, 1e-2);
  // The deleted row's prism is gone: the pick falls through to nothing.
  EXPECT_FALSE(map3dtest::PickFromAbove(w, 325, 25, &z, &row) && row == 4);
  // A new row gets its prism.
  ASSERT_EQ(map3dtest::Run("Dim extra As Object"), 1);
  ASSERT_EQ(map3dtest::Run("Create Region Into Variable extra 1 4 (0, 200) (50, 200) (50, 250) (0, 250)"), 1);
  ASSERT_EQ(map3dtest::Run("Insert Into blocks (obj, label, v) Values (extra, \"e\", 15)"), 1) << map3dtest::LastErrorText();
  map3dtest::Run("Undim extra");
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 25, 225, &z, &row));
  EXPECT_EQ(row, 5);
  EXPECT_NEAR(z, 15, 1e-2);
  // Closing the table closes the window.
  ASSERT_EQ(map3dtest::Run("Close Table blocks"), 1);
  EXPECT_EQ(map3dtest::Count3D(), 0);
}

TEST_F(PrismMaps, ARegionWithAHoleHasNoTopOverTheHole) {
  ASSERT_EQ(map3dtest::Run("Create Table holed (label Char(12), v Float) File \"" + folder_ + "/holed.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Create Map For holed CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Set CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Dim ring As Object"), 1);
  ASSERT_EQ(map3dtest::Run("Create Region Into Variable ring 2 4 (0, 0) (300, 0) (300, 300) (0, 300) "
                           "4 (100, 100) (200, 100) (200, 200) (100, 200)"), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Insert Into holed (obj, label, v) Values (ring, \"r\", 25)"), 1);
  map3dtest::Run("Undim ring");
  ASSERT_EQ(map3dtest::Run("Map From holed"), 1);
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() holed With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 50, 50, &z, &row));
  EXPECT_EQ(row, 1);
  EXPECT_NEAR(z, 25, 1e-2);
  // Over the hole nothing stands: the pick misses or reaches down to the hole's floor level.
  const bool hit = map3dtest::PickFromAbove(w, 150, 150, &z, &row);
  EXPECT_TRUE(!hit || z < 1) << "z " << z;
}

struct RefusalCase {
  const char *what;
  const char *statement;
  unsigned error;
};

TEST_F(PrismMaps, RefusalsSayWhy) {
  map3dtest::MakeSquares(folder_, "blocks", Row(1, 2, 3, 4));
  ASSERT_EQ(map3dtest::Run("Create Table plain (label Char(12), v Float) File \"" + folder_ + "/plain.tab\""), 1);
  const RefusalCase cases[] = {
      {"a layer past the last", "Create PrismMap From Window FrontWindow() 5 With v", 600},
      {"a 3D window to change that is not one", "Set Map3D Window FrontWindow() Scale 2", 1422},
      {"an unknown word after From", "Create Map3D From Table blocks", 301},
      {"a map without a grid layer", "Create Map3D From Window FrontWindow()", 62302},
      {"a window that is not a map", "Create PrismMap From Window 12345 1 With v", 313},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned error = 0;
    EXPECT_EQ(map3dtest::Run(c.statement, &error), 0);
    EXPECT_EQ(error, c.error) << map3dtest::LastErrorText();
    EXPECT_EQ(map3dtest::Count3D(), 0);
    // A window that is not a 3D window is named by its number.
    if (c.error == 1422) {
      const std::string text = map3dtest::LastErrorText();
      const std::size_t at = text.find("Window ");
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[at + 7]))) << text;
    }
  }
}

// A display named that cannot be reached is told by its name, and nothing is made; without
// a display named the window is drawn on an X server of the process's own.
TEST_F(PrismMaps, AnUnreachableDisplayIsToldAndWithoutOneTheWindowIsDrawnOnAServerOfItsOwn) {
  map3dtest::MakeSquares(folder_, "blocks", Row(1, 2, 3, 4));
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", ":cv-nowhere", 1);
  unsigned error = 0;
  EXPECT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v", &error), 0);
  EXPECT_EQ(error, 62301u);
  EXPECT_NE(map3dtest::LastErrorText().find(":cv-nowhere"), std::string::npos) << map3dtest::LastErrorText();
  EXPECT_EQ(map3dtest::Count3D(), 0);
  unsetenv("DISPLAY");
  error = 0;
  EXPECT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v", &error), 1)
      << map3dtest::LastErrorText();
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(map3dtest::Count3D(), 1);
}

}  // namespace map3d_prisms_test
}  // namespace

namespace {
namespace map3d_prisms_test {

// Rectangles and ellipses stand as the regions they make; points and lines have no prism.
TEST_F(PrismMaps, OtherShapesAsRegionsAndNoPrismForPointsOrLines) {
  ASSERT_EQ(map3dtest::Run("Create Table mixed (label Char(12), v Float) File \"" + folder_ + "/mixed.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Create Map For mixed CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Set CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Dim shape As Object"), 1);
  const struct {
    const char *create;
    double v;
  } rows[] = {
      {"Create Rect Into Variable shape (0, 0) (50, 50)", 12},
      {"Create Ellipse Into Variable shape (100, 0) (150, 50)", 24},
      {"shape = CreatePoint(225, 25)", 36},
      {"shape = CreateLine(300, 0, 350, 50)", 48},
  };
  for (const auto &r : rows) {
    ASSERT_EQ(map3dtest::Run(r.create), 1) << r.create << ": " << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Insert Into mixed (obj, v) Values (shape, " + std::to_string(r.v) + ")"), 1);
  }
  map3dtest::Run("Undim shape");
  ASSERT_EQ(map3dtest::Run("Map From mixed"), 1);
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() mixed With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 25, 25, &z, &row));
  EXPECT_EQ(row, 1);
  EXPECT_NEAR(z, 12, 1e-2);
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 125, 25, &z, &row));
  EXPECT_EQ(row, 2);
  EXPECT_NEAR(z, 24, 1e-2);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, 225, 25, &z, &row) && row == 3);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, 325, 25, &z, &row) && row == 4);
}

}  // namespace map3d_prisms_test
}  // namespace

namespace {
namespace map3d_prisms_test {

// With the map's clipping on, prisms are cut to the clip region and a region outside it has
// none; the grid's points outside it are cut away like cells without value.
TEST_F(PrismMaps, TheMapsClipRegionCutsThePrisms) {
  map3dtest::MakeSquares(folder_, "blocks", Row(10, 20, 30, 40));
  ASSERT_EQ(map3dtest::Run("Dim cut As Object"), 1);
  ASSERT_EQ(map3dtest::Run("Create Region Into Variable cut 1 4 (-10, -10) (120, -10) (120, 60) (-10, 60)"), 1);
  ASSERT_EQ(map3dtest::Run("Set Map Clipping Object cut"), 1) << map3dtest::LastErrorText();
  map3dtest::Run("Undim cut");
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 25, 25, &z, &row));
  EXPECT_EQ(row, 1);
  EXPECT_NEAR(z, 10, 1e-2);
  // The second square cut at x = 120: its inside part stands, the rest is gone.
  ASSERT_TRUE(map3dtest::PickFromAbove(w, 110, 25, &z, &row));
  EXPECT_EQ(row, 2);
  EXPECT_NEAR(z, 20, 1e-2);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, 140, 25, &z, &row) && row == 2);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, 225, 25, &z, &row) && row == 3);
}

}  // namespace map3d_prisms_test
}  // namespace

namespace {
namespace map3d_prisms_test {

// A hundred discs of 500 sides each, more than one drawing block holds: each disc is picked
// as its own row at its own height, and after a change (a row deleted, another moved, a
// third raised) the others stay as they were.
TEST_F(PrismMaps, ManyRowsArePickedAsTheirOwnPrismsBeforeAndAfterChanges) {
  ASSERT_EQ(map3dtest::Run("Create Table discs (v Float) File \"" + folder_ + "/discs.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Create Map For discs CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Set CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1);
  ASSERT_EQ(map3dtest::Run("Dim disc As Object"), 1);
  auto centre = [](int row, double *x, double *y) {
    *x = -225 + 50 * ((row - 1) % 10);
    *y = -225 + 50 * ((row - 1) / 10);
  };
  for (int row = 1; row <= 100; ++row) {
    double x = 0, y = 0;
    centre(row, &x, &y);
    char text[200];
    std::snprintf(text, sizeof text, "disc = CartesianBuffer(CreatePoint(%g, %g), 500, 20, \"m\")", x, y);
    ASSERT_EQ(map3dtest::Run(text), 1) << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Insert Into discs (obj, v) Values (disc, " + std::to_string(row) + ")"), 1);
  }
  ASSERT_EQ(map3dtest::Run("Map From discs"), 1);
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() discs With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  ASSERT_NE(w, 0);
  auto expect = [&](int row, double x, double y, double height) {
    SCOPED_TRACE("row " + std::to_string(row));
    double z = 0;
    int hit = 0;
    ASSERT_TRUE(map3dtest::PickFromAbove(w, x, y, &z, &hit));
    EXPECT_EQ(hit, row);
    EXPECT_NEAR(z, height, 1e-3 * height);
  };
  for (int row : {1, 2, 34, 35, 66, 67, 99, 100}) {
    double x = 0, y = 0;
    centre(row, &x, &y);
    expect(row, x, y, row);
  }
  ASSERT_EQ(map3dtest::Run("Delete From discs Where RowID = 35"), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Update discs Set obj = CartesianBuffer(CreatePoint(400, 400), 500, 20, \"m\") Where RowID = 66"), 1)
      << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Update discs Set v = 150 Where RowID = 99"), 1) << map3dtest::LastErrorText();
  double x = 0, y = 0, z = 0;
  int hit = 0;
  centre(35, &x, &y);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, x, y, &z, &hit) && hit == 35);
  centre(66, &x, &y);
  EXPECT_FALSE(map3dtest::PickFromAbove(w, x, y, &z, &hit) && hit == 66);
  expect(66, 400, 400, 66);
  centre(99, &x, &y);
  expect(99, x, y, 150);
  for (int row : {1, 34, 36, 65, 67, 100}) {
    centre(row, &x, &y);
    expect(row, x, y, row);
  }
}

}  // namespace map3d_prisms_test
}  // namespace

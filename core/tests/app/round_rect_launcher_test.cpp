// Rounded rectangles as a user makes and measures them: the corners, quarters of the
// ellipse the rounding gives (its width and height the rounding), count in the area, the
// perimeter, the region a conversion makes and what the overlay operations see; corners
// larger than the rectangle meet in the middle of its sides.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace round_rect_launcher_test {

struct Case {
  double width, height, rounding;
};

// The corners' half axes: half the rounding, at most half of the side along each (as the
// drawing clamps them, so a thin rectangle's corners are flattened quarters).
void HalfAxes(const Case &c, double *a, double *b) {
  *a = std::min(c.rounding / 2, c.width / 2);
  *b = std::min(c.rounding / 2, c.height / 2);
}
double ExpectedArea(const Case &c) {
  double a = 0, b = 0;
  HalfAxes(c, &a, &b);
  return c.width * c.height - (4 - M_PI) * a * b;
}
double ExpectedPerimeter(const Case &c) {
  double a = 0, b = 0;
  HalfAxes(c, &a, &b);
  // The four quarters make one ellipse (Ramanujan's length, far finer than the sampling).
  const double ellipse = M_PI * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
  return 2 * (c.width - 2 * a) + 2 * (c.height - 2 * b) + ellipse;
}

const Case kCases[] = {
    {10, 10, 2}, {10, 10, 0}, {20, 10, 4}, {10, 10, 10}, {10, 10, 30}, {8, 2, 3},
};

TEST(RoundRect, TheRoundedCornersCountInEveryMeasure) {
  std::string input = "Set CoordSys NonEarth Units \"m\" Bounds (-100, -100) (100, 100)\n"
                      "Dim o As Object\n";
  for (const Case &c : kCases) {
    std::ostringstream make;
    make << "Create RoundRect Into Variable o (0, 0) (" << c.width << ", " << c.height << ") " << c.rounding << "\n";
    input += make.str();
    // Area, perimeter; the converted region's node count, area and perimeter; the part of
    // the shape a circle around it overlaps; what the line conversion measures.
    input += "Print Area(o, \"sq m\") + \" \" + Perimeter(o, \"m\") + \" \" + "
             "ObjectInfo(ConvertToRegion(o), 21) + \" \" + Area(ConvertToRegion(o), \"sq m\") + \" \" + "
             "Perimeter(ConvertToRegion(o), \"m\") + \" \" + "
             "Area(Overlap(o, CreateCircle(5, 5, 0.1)), \"sq m\") + \" \" + ObjectLen(ConvertToPline(o), \"m\")\n";
  }
  const auto r = apptest::RunLauncher("", input);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " rounded " + std::to_string(c.rounding));
    double area = 0, perimeter = 0, regionArea = 0, regionPerimeter = 0, overlap = 0, length = 0;
    int nodes = 0;
    ASSERT_TRUE(out >> area >> perimeter >> nodes >> regionArea >> regionPerimeter >> overlap >> length) << r.out;
    // The corners are sampled at the curve resolution: within a thousandth.
    const double a = ExpectedArea(c), p = ExpectedPerimeter(c);
    EXPECT_NEAR(area, a, a * 1e-3);
    EXPECT_NEAR(perimeter, p, p * 1e-3);
    EXPECT_NEAR(regionArea, area, 1e-6);
    EXPECT_NEAR(regionPerimeter, perimeter, 1e-6);
    EXPECT_NEAR(overlap, area, a * 1e-3);
    EXPECT_NEAR(length, perimeter, 1e-6);
    if (c.rounding == 0) {
      EXPECT_EQ(nodes, 5);
    } else {
      EXPECT_GT(nodes, 40);  // four quarters of many nodes each, the ring closed
    }
  }
}

}  // namespace round_rect_launcher_test
}  // namespace

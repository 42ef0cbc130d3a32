// The prisms' caps cut into ears: the triangles of a ring turn counter-clockwise, use only
// the ring's points, cover exactly the ring's area and each lies inside the ring; rings the
// ears cannot cut (turning clockwise, crossing themselves) are refused, leaving the output
// as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "platform/vtk3d/cap_triangles.h"

namespace {
namespace cap_triangles_test {

// Twice the signed area of the triangle of points a, b and c, positive when they turn
// counter-clockwise: (0,0), (1,0), (0,1) gives 1. The arguments number points, so point a has its
// x at 2a and its y at 2a + 1.
double Turn(const std::vector<double> &xy, std::int64_t a, std::int64_t b, std::int64_t c) {
  return (xy[2 * b] - xy[2 * a]) * (xy[2 * c + 1] - xy[2 * a + 1]) - (xy[2 * b + 1] - xy[2 * a + 1]) * (xy[2 * c] - xy[2 * a]);
}

// The shoelace sum, signed like Turn: the unit square gives 1 counter-clockwise and -1 clockwise.
// The modulo joins the last point to the first, so a ring does not repeat its first point.
double RingArea(const std::vector<double> &xy) {
  const std::size_t n = xy.size() / 2;
  double a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return a / 2;
}

// Counts the edges crossed by a ray going right from (x, y); an odd count means inside.
bool InsideRing(const std::vector<double> &xy, double x, double y) {
  const std::size_t n = xy.size() / 2;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // An edge counts when just one of its ends lies above y. Level edges are therefore skipped,
    // which keeps the division from meeting zero, and a corner shared by two edges is not counted
    // twice on the way through.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Outer and inner corners alternate around (1000, 2000) at rising angles, so the ring turns
// counter-clockwise and has 2 * points corners.
std::vector<double> Star(int points, double outer, double inner) {
  std::vector<double> xy;
  for (int k = 0; k < 2 * points; ++k) {
    const double r = k % 2 ? inner : outer, a = M_PI * k / points;
    xy.insert(xy.end(), {1000 + r * std::cos(a), 2000 + r * std::sin(a)});
  }
  return xy;
}

// A comb of teeth standing up from a bar, turning counter-clockwise.
std::vector<double> Comb(int teeth) {
  std::vector<double> xy = {0, 0, 2.0 * teeth, 0};
  // Teeth are added from right to left, each with its top and then the gap on its left, whose
  // floor is at y = 1.
  for (int t = teeth; t-- > 0;) xy.insert(xy.end(), {2.0 * t + 2, 10, 2.0 * t + 1, 10, 2.0 * t + 1, 1, 2.0 * t, 1});
  // The last y written belongs to the left end of the bar: (0, 1) becomes (0, 10), so the leftmost
  // gap gets a slanting side.
  xy.back() = 10;
  return xy;
}

std::vector<double> Shifted(std::vector<double> xy, double dx, double dy) {
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    xy[i] += dx;
    xy[i + 1] += dy;
  }
  return xy;
}

struct RingCase {
  const char *what;
  std::vector<double> xy;
  int triangles;  // -1: not counted
};

TEST(CapTriangles, RingsAreCoveredExactlyByTrianglesInsideThem) {
  // Where a count is given it is the number of distinct points less two: the 14 corners of the
  // first star make 12 triangles, and the five points with one repeated make 2.
  const RingCase cases[] = {
      {"a square", {0, 0, 1, 0, 1, 1, 0, 1}, 2},
      {"an L", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, 4},
      {"points on the edges' straight lines", {0, 0, 1, 0, 2, 0, 2, 1, 2, 2, 1, 2, 0, 2, 0, 1}, -1},
      {"a point given twice", {0, 0, 1, 0, 1, 0, 1, 1, 0, 1}, 2},
      {"a star", Star(7, 100, 30), 12},
      {"a comb", Comb(20), -1},
      // Many concave corners, most of them far from the ear tried and a few close by.
      {"a star of many points", Star(400, 1000, 999), 798},
      {"a comb of many teeth far from the origin", Shifted(Comb(150), 4.0e6, 5.5e6), -1},
      {"far from the origin (metres of a projection)",
       {4.0e6 + 0, 5.5e6 + 0, 4.0e6 + 30.5, 5.5e6 + 0.25, 4.0e6 + 12, 5.5e6 + 7, 4.0e6 + 31, 5.5e6 + 20, 4.0e6 + 0.5, 5.5e6 + 19}, 3},
  };
  for (const RingCase &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.xy.size() / 2);
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::int64_t> out;
    ASSERT_TRUE(cv3d::TriangulateRing(c.xy.data(), order.data(), n, &out));
    ASSERT_EQ(out.size() % 3, 0u);
    if (c.triangles >= 0) {
      EXPECT_EQ(static_cast<int>(out.size() / 3), c.triangles);
    }
    double covered = 0;
    for (std::size_t t = 0; t < out.size(); t += 3) {
      // The numbers are checked before Turn and the centroid use them as indexes.
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(out[t + k] >= 0 && out[t + k] < n);
      const double turn = Turn(c.xy, out[t], out[t + 1], out[t + 2]);
      EXPECT_GT(turn, 0) << "triangle " << t / 3;
      covered += turn / 2;
      const double cx = (c.xy[2 * out[t]] + c.xy[2 * out[t + 1]] + c.xy[2 * out[t + 2]]) / 3;
      const double cy = (c.xy[2 * out[t] + 1] + c.xy[2 * out[t + 1] + 1] + c.xy[2 * out[t + 2] + 1]) / 3;
      EXPECT_TRUE(InsideRing(c.xy, cx, cy)) << "triangle " << t / 3;
    }
    // Since each turn is positive, areas cannot cancel in the sum. The shifted rings use
    // coordinates in quarters or coarser, so the large products in RingArea stay exact and the
    // narrow tolerance holds.
    EXPECT_NEAR(covered, RingArea(c.xy), 1e-9 * std::fabs(RingArea(c.xy)));
  }
}

TEST(CapTriangles, TheRingsPointsAreNumberedAsGivenAndTrianglesAppended) {
  // The square's points at 10..13 of a larger list, taken from the last backwards (so that
  // they turn counter-clockwise), after a triangle already made.
  std::vector<double> xy(28, 0);
  const double square[] = {0, 1, 1, 1, 1, 0, 0, 0};
  // Point 10 starts at double 20.
  for (int i = 0; i < 8; ++i) xy[20 + i] = square[i];
  const std::int64_t order[] = {13, 12, 11, 10};
  std::vector<std::int64_t> out = {7, 8, 9};
  ASSERT_TRUE(cv3d::TriangulateRing(xy.data(), order, 4, &out));
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ((std::vector<std::int64_t>{7, 8, 9}), std::vector<std::int64_t>(out.begin(), out.begin() + 3));
  // A set, because either diagonal of the square is a valid cut; both use all four points.
  EXPECT_EQ((std::set<std::int64_t>{10, 11, 12, 13}), std::set<std::int64_t>(out.begin() + 3, out.end()));
}

TEST(CapTriangles, RingsTheEarsCannotCutAreRefusedAndTooFewPointsCoverNothing) {
  // A ring with nothing to cover succeeds without adding triangles, so the result alone tells it
  // from a refused one. Area would not: the crossing ring and the three points in a line both sum
  // to 0.
  const struct {
    const char *what;
    std::vector<double> xy;
    bool cut;
  } cases[] = {
      {"a ring turning clockwise", {0, 0, 0, 1, 1, 1, 1, 0}, false},
      {"a ring crossing itself", {0, 0, 2, 2, 2, 0, 0, 2}, false},
      {"two points", {0, 0, 1, 1}, true},
      {"three points in a line", {0, 0, 1, 1, 2, 2}, true},
      {"one point four times", {5, 5, 5, 5, 5, 5, 5, 5}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.xy.size() / 2);
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::int64_t> out = {1, 2, 3};
    EXPECT_EQ(cv3d::TriangulateRing(c.xy.data(), order.data(), n, &out), c.cut);
    EXPECT_EQ(out, (std::vector<std::int64_t>{1, 2, 3}));
  }
}

}  // namespace cap_triangles_test
}  // namespace

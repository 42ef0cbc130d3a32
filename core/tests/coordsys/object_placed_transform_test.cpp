// Converting an object only where it has a place in the target system, as a table copy
// into another system does: the same coordinates and bounds as the position test followed
// by the general conversion, and a point's place or a region's nodes projected once.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/object_extent.h"
#include "objects/object_record.h"

namespace {
namespace object_placed_transform_test {

struct Point {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  Point(const cv::IntPoint &at) {
    cv::NewObject(&h, &r, cv::kObjPoint, 0);
    r->u.point.x = at.x;
    r->u.point.y = at.y;
    r->mbr = {at.x, at.y, at.x, at.y};
  }
  ~Point() { cv::FreeObject(&h); }
  Point(const Point &) = delete;
  Point &operator=(const Point &) = delete;
};

cv::CoordSys System(const char *clause) {
  cv::CoordSys cs{};
  EXPECT_EQ(cv::CoordSysFromClauseText(&cs, clause, 1), 1) << clause;
  return cs;
}

// The places of the source system's grid to convert: the corners of the reach of a zone
// at 3 degrees east, its poles, the antimeridian, turns beyond a full one, and places
// spread over the whole Earth.
std::vector<cv::DblPoint> Places() {
  std::vector<cv::DblPoint> out = {
      {3, 0},         {3, 90},   {3, -90},  {73, 45},    {-67, 45},        {-67.0000001, 45}, {72.9999999, 10},
      {433, 45},      {363, 45}, {-357, 45}, {180, 0},   {93, 0},          {-87, 0},          {3, 89.9999999},
      {40, -89.5},    {73, 89},  {0, 0},    {-1, 43},    {7, 51},          {3.5, -0.0},       {-180, -60},
      {500, 45},      {1000, 10}, {-800, 5}, {723, 20},  {793, 20},        {-717, 0},         {650, 30}};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> lon(-200, 200), lat(-90, 90);
  for (int i = 0; i < 400; ++i) out.push_back({lon(random), lat(random)});
  return out;
}

struct Case {
  const char *from;
  const char *to;
};

// Each pair: every place converted by TransformObjectIfPlaced and by the position test
// plus TransformObject gives the same answer, bit for bit.
TEST(ObjectPlacedTransform, SameCoordinatesAndBoundsAsTheGeneralConversion) {
  const Case cases[] = {
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 0", "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 24, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 8, 104, \"ft\", -93, 10, 1.0, 1000, 2000"},
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 10, 104, \"m\", 0"},
      {"CoordSys Earth Projection 1, 104",
       "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0 Affine Units \"m\", 1.1, 0.1, 10, -0.2, 0.9, "
       "20"},
      {"CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0", "CoordSys Earth Projection 1, 104"},
      {"CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0",
       "CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0"},
      // Longitudes of more than a turn, beyond the bands the rectangle of the zone converts.
      {"CoordSys Earth Projection 1, 104 Bounds (-1000, -90) (1000, 90)",
       "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      // Another datum, and a family with samples of its own: the general way throughout.
      {"CoordSys Earth Projection 1, 62", "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 9, 104, \"m\", 3, 40, 30, 50, 0, 0"},
  };
  const std::vector<cv::DblPoint> places = Places();
  for (const Case &c : cases) {
    const cv::CoordSys from = System(c.from), to = System(c.to);
    cv::CoordTransform ctx;
    cv::InitCoordTransform(&ctx, &from, &to);
    ASSERT_FALSE(cv::TransformIsIdentity(&ctx)) << c.to;
    int placed = 0, unplaced = 0;
    for (const cv::DblPoint &g : places) {
      cv::IntPoint at;
      cv::GeographicToIntPoints(&g, &at, &from, 1, nullptr);
      Point once(at), general(at);
      bool fits = cv::ObjectHasPositionIn(general.r, &from, &to);
      if (fits) cv::TransformObject(general.r, &ctx);
      // Converted beyond the bounds, it would stand on the grid's edge: no place either.
      if (fits && cv::ObjectReachesGridEdge(general.r)) fits = false;
      const std::string where = std::string(c.from) + " -> " + c.to + " at " + std::to_string(g.x) + ", " +
                                std::to_string(g.y);
      ASSERT_EQ(cv::TransformObjectIfPlaced(once.r, &ctx), fits) << where;
      (fits ? placed : unplaced)++;
      EXPECT_EQ(once.r->u.point.x, general.r->u.point.x) << where;
      EXPECT_EQ(once.r->u.point.y, general.r->u.point.y) << where;
      EXPECT_EQ(once.r->mbr.x1, general.r->mbr.x1) << where;
      EXPECT_EQ(once.r->mbr.y1, general.r->mbr.y1) << where;
      EXPECT_EQ(once.r->mbr.x2, general.r->mbr.x2) << where;
      EXPECT_EQ(once.r->mbr.y2, general.r->mbr.y2) << where;
    }
    EXPECT_GT(placed, 0) << c.to;
  }
}

// The target's forward conversion, counted.
int g_forwardCalls = 0;
int g_points = 0;
cv::ProjectPointsFn g_forward = nullptr;
void CountedForward(const cv::DblPoint *in, cv::DblPoint *out, const cv::CoordSys *cs, int n) {
  ++g_forwardCalls;
  g_points += n;
  g_forward(in, out, cs, n);
}

// A point placed in a Transverse Mercator system is projected once; the position test and
// the general conversion (its rectangle, then its place) project it three times.
TEST(ObjectPlacedTransform, PointIsProjectedOnce) {
  const cv::CoordSys from = System("CoordSys Earth Projection 1, 104");
  cv::CoordSys to = System("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  g_forward = to.forward;
  to.forward = CountedForward;
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &from, &to);
  const cv::DblPoint g = {2.35, 48.85};
  cv::IntPoint at;
  cv::GeographicToIntPoints(&g, &at, &from, 1, nullptr);
  Point once(at), general(at);
  g_forwardCalls = 0;
  ASSERT_TRUE(cv::TransformObjectIfPlaced(once.r, &ctx));
  EXPECT_EQ(g_forwardCalls, 1);
  g_forwardCalls = 0;
  ASSERT_TRUE(cv::ObjectHasPositionIn(general.r, &from, &to));
  cv::TransformObject(general.r, &ctx);
  EXPECT_EQ(g_forwardCalls, 3);
  EXPECT_EQ(once.r->u.point.x, general.r->u.point.x);
  EXPECT_EQ(once.r->u.point.y, general.r->u.point.y);
  // Beyond the zone's reach: no place, the object untouched.
  const cv::DblPoint far = {120, 10};
  cv::GeographicToIntPoints(&far, &at, &from, 1, nullptr);
  Point outside(at);
  EXPECT_FALSE(cv::TransformObjectIfPlaced(outside.r, &ctx));
  EXPECT_EQ(outside.r->u.point.x, at.x);
  EXPECT_EQ(outside.r->mbr.y2, at.y);
}

std::uint16_t AppendNode(const cv::IntPoint *p, void *context) {
  static_cast<std::vector<cv::IntPoint> *>(context)->push_back(*p);
  return 1;
}

std::vector<cv::IntPoint> NodesOf(const cv::ObjectRecord *r) {
  std::vector<cv::IntPoint> out;
  cv::ForEachObjectNode(r, AppendNode, &out);
  return out;
}

struct Poly {
  cv::ObjectHandle h = nullptr;
  Poly(const std::vector<cv::IntPoint> &nodes, int region)
      : h(cv::MakePolyObjectFromNodes(nodes.data(), static_cast<std::int32_t>(nodes.size()), region)) {}
  ~Poly() { cv::FreeObject(&h); }
  Poly(const Poly &) = delete;
  Poly &operator=(const Poly &) = delete;
};

// Polylines and regions, near and across the edge of a zone's reach and round a pole: the
// same nodes, centroid and bounds as the position test plus TransformObject, or the same
// refusal.
TEST(ObjectPlacedTransform, PolylinesAndRegionsAsTheGeneralConversion) {
  const Case cases[] = {
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 62", "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 104",
       "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0 Affine Units \"m\", 1.1, 0.1, 10, -0.2, 0.9, "
       "20"},
      {"CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0",
       "CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0"},
      {"CoordSys Earth Projection 1, 104", "CoordSys Earth Projection 24, 104, \"m\", 3, 0, 0.9996, 500000, 0"},
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<double> lon(-100, 100), lat(-89, 89), step(-3, 3);
  for (const Case &c : cases) {
    const cv::CoordSys from = System(c.from), to = System(c.to);
    cv::CoordTransform ctx;
    cv::InitCoordTransform(&ctx, &from, &to);
    int placed = 0, unplaced = 0;
    for (int shape = 0; shape < 120; ++shape) {
      std::vector<cv::DblPoint> g;
      if (shape == 0) {
        g = {{3, 80}, {60, 88}, {120, 89.5}, {3, 90}, {3, 80}};
      } else if (shape == 1) {
        g = {{60, 10}, {75, 12}, {72, 20}, {60, 10}};
      } else {
        cv::DblPoint at = {lon(random), lat(random)};
        for (int k = 0; k < 3 + shape % 20; ++k)
          g.push_back({at.x + step(random), std::fmax(-90, std::fmin(90, at.y + step(random)))});
        if (shape % 2) g.push_back(g.front());
      }
      std::vector<cv::IntPoint> nodes(g.size());
      cv::GeographicToIntPoints(g.data(), nodes.data(), &from, static_cast<int>(g.size()), nullptr);
      const int region = shape % 2;
      Poly once(nodes, region), general(nodes, region);
      ASSERT_NE(once.h, nullptr);
      ASSERT_NE(general.h, nullptr);
      bool fits = cv::ObjectHasPositionIn(general.h, &from, &to);
      if (fits) cv::TransformObject(general.h, &ctx);
      if (fits && cv::ObjectReachesGridEdge(general.h)) fits = false;
      const std::string where = std::string(c.from) + " -> " + c.to + " shape " + std::to_string(shape);
      ASSERT_EQ(cv::TransformObjectIfPlaced(once.h, &ctx), fits) << where;
      (fits ? placed : unplaced)++;
      const std::vector<cv::IntPoint> a = NodesOf(once.h), b = NodesOf(general.h);
      ASSERT_EQ(a.size(), b.size()) << where;
      for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].x, b[k].x) << where << " node " << k;
        EXPECT_EQ(a[k].y, b[k].y) << where << " node " << k;
      }
      cv::IntPoint ca{}, cb{};
      EXPECT_EQ(cv::GetObjectCentroid(once.h, &ca), cv::GetObjectCentroid(general.h, &cb)) << where;
      EXPECT_EQ(ca.x, cb.x) << where;
      EXPECT_EQ(ca.y, cb.y) << where;
      EXPECT_EQ(std::memcmp(&once.h->mbr, &general.h->mbr, sizeof once.h->mbr), 0) << where;
    }
    EXPECT_GT(placed, 0) << c.to;
    // Type 24 has no edge of reach.
    if (to.projectionType == cv::kProjTransverseMercator) { EXPECT_GT(unplaced, 0) << c.to; }
  }
}

// A region placed in a Transverse Mercator system: each node projected once, and its
// centroid; the position test and TransformObject project each node twice.
TEST(ObjectPlacedTransform, RegionNodesAreProjectedOnce) {
  const cv::CoordSys from = System("CoordSys Earth Projection 1, 104");
  cv::CoordSys to = System("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  g_forward = to.forward;
  to.forward = CountedForward;
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &from, &to);
  const cv::DblPoint g[5] = {{2, 48}, {3, 48}, {3, 49}, {2, 49}, {2, 48}};
  cv::IntPoint nodes[5];
  cv::GeographicToIntPoints(g, nodes, &from, 5, nullptr);
  Poly once({nodes, nodes + 5}, 1), general({nodes, nodes + 5}, 1);
  const int n = static_cast<int>(NodesOf(once.h).size());
  g_points = 0;
  ASSERT_TRUE(cv::TransformObjectIfPlaced(once.h, &ctx));
  const int onceProjected = g_points;
  g_points = 0;
  ASSERT_TRUE(cv::ObjectHasPositionIn(general.h, &from, &to));
  cv::TransformObject(general.h, &ctx);
  EXPECT_EQ(onceProjected, n + 1);
  EXPECT_EQ(g_points, 2 * n + 1);
}

}  // namespace object_placed_transform_test
}  // namespace

// Converting an object only where it has a place in the target system, as a table copy
// into another system does: the same coordinates and bounds as the position test followed
// by the general conversion, and a point's place projected once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "coordsys.h"
#include "object_extent.h"
#include "object_record.h"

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
      {40, -89.5},    {73, 89},  {0, 0},    {-1, 43},    {7, 51},          {3.5, -0.0},       {-180, -60}};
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
      const bool fits = cv::ObjectHasPositionIn(general.r, &from, &to);
      if (fits) cv::TransformObject(general.r, &ctx);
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
cv::ProjectPointsFn g_forward = nullptr;
void CountedForward(const cv::DblPoint *in, cv::DblPoint *out, const cv::CoordSys *cs, int n) {
  ++g_forwardCalls;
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

}  // namespace object_placed_transform_test
}  // namespace

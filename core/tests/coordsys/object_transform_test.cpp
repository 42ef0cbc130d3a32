// Converting an object's coordinates between systems (point arrays and rectangles).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

// Source and target are the same record, so the transform has to leave the integers alone. The
// comparison is on raw bytes, and a shift of one unit from rounding would fail it.
TEST(ObjectTransform, IdenticalContextLeavesPointsBitForBit) {
  cv::CoordSys a;
  cv::SetDefaultLongLat(&a);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &a);
  cv::IntPoint pts[3] = {{1, 2}, {3, 4}, {5, 6}}, copy[3];
  std::memcpy(copy, pts, sizeof pts);
  cv::IntRect bounds = {1, 2, 5, 6}, bcopy = bounds;
  cv::TransformObjectNodes(pts, 3, &bounds, &ctx, cv::kTransformForward);
  EXPECT_EQ(std::memcmp(copy, pts, sizeof pts), 0);
  EXPECT_EQ(std::memcmp(&bcopy, &bounds, sizeof bounds), 0);
}

TEST(ObjectTransform, ReprojectedRegionGetsItsBoundsFromItsNodes) {
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  cv::CoordSysParams p = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::CoordSys merc;
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&merc, 10, &p, &b);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &merc);
  // The rest of the test relies on a curved conversion, where the transformed corners of a
  // rectangle need not bound the transformed nodes.
  ASSERT_FALSE(cv::TransformIsLinear(&ctx));
  // The ring is closed by repeating its first point, so four points describe a triangle with its
  // apex at 60 degrees north.
  cv::DblPoint g[4] = {{0, 0}, {10, 60}, {20, 0}, {0, 0}};
  cv::IntPoint nodes[4];
  cv::GeographicToIntPoints(g, nodes, &ll, 4, nullptr);
  cv::IntRect bounds;
  // The rectangle must be made empty before it is extended, otherwise leftover values would count
  // as part of the bounds.
  cv::SetEmptyIntRect(&bounds);
  for (auto &n : nodes) cv::ExtendIntRect(&bounds, &n);
  cv::IntRect viaRect = bounds;
  cv::TransformObjectRect(&viaRect, &ctx, cv::kTransformForward);
  cv::TransformObjectNodes(nodes, 4, &bounds, &ctx, cv::kTransformForward);
  cv::IntRect expect;
  cv::SetEmptyIntRect(&expect);
  for (auto &n : nodes) cv::ExtendIntRect(&expect, &n);
  // The expected rectangle is built from the nodes after conversion, so this exact match holds
  // only if the bounds were taken from the converted nodes themselves.
  EXPECT_EQ(std::memcmp(&expect, &bounds, sizeof bounds), 0);
  // Back to where they came from.
  cv::TransformObjectNodes(nodes, 4, nullptr, &ctx, cv::kTransformBack);
  cv::IntPoint orig[4];
  cv::GeographicToIntPoints(g, orig, &ll, 4, nullptr);
  for (int i = 0; i < 4; i++) {
    // The nodes were rounded to integers once on the way out and once on the way back, hence a
    // tolerance of two units instead of equality.
    EXPECT_NEAR(nodes[i].x, orig[i].x, 2);
    EXPECT_NEAR(nodes[i].y, orig[i].y, 2);
  }
}

TEST(ObjectTransform, LinearContextConvertsTheRectangle) {
  cv::CoordSys a, b;
  cv::SetDefaultLongLat(&a);
  cv::CoordSysParams p = a.params;
  cv::DblRect r = {-180, -90, 180, 90};
  cv::MakeCoordSysBounded(&b, 1, &p, &r);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &b);
  // The two points are opposite corners, but the first has the low x with the high y. The
  // rectangle below therefore takes its y1 from the second point: -40000000.
  cv::IntPoint pts[2] = {{-10000000, 20000000}, {30000000, -40000000}};
  cv::IntRect bounds = {-10000000, -40000000, 30000000, 20000000};
  cv::TransformObjectNodes(pts, 2, &bounds, &ctx, cv::kTransformForward);
  cv::IntRect expect;
  cv::IntRectFromPoints(&expect, &pts[0], &pts[1]);
  EXPECT_EQ(std::memcmp(&expect, &bounds, sizeof bounds), 0);
}

}  // namespace

#include "objects/object_record.h"

namespace {

// Owns one object handle and frees it at the end of the scope, also when an ASSERT leaves the test
// early. Pass it by pointer: a copy would free the same handle a second time.
struct Obj {
  cv::ObjectHandle h = nullptr;
  ~Obj() { cv::FreeObject(&h); }
};

// Builds a plane system in inches that stores 1000 units to the inch on both axes with no offset.
// Tests vary the scales to get grids that differ by a plain factor.
cv::CoordSys NonEarth(int axisQuadrant) {
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::SetNonEarthParams(&p, cv::kUnitInch, static_cast<std::uint8_t>(axisQuadrant));
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 0, &p, 1000, 1000, 0, 0);
  return cs;
}

TEST(ObjectRecordTransform, RegionIntoMercatorRecomputesItsBounds) {
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  cv::CoordSysParams p = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::CoordSys merc;
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&merc, 10, &p, &b);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &merc);
  cv::DblPoint g[5] = {{0, 0}, {0, 70}, {30, 70}, {30, 0}, {0, 0}};
  cv::IntPoint nodes[5];
  cv::GeographicToIntPoints(g, nodes, &ll, 5, nullptr);
  Obj o;
  o.h = cv::MakePolyObjectFromNodes(nodes, 5, 1);
  ASSERT_NE(o.h, nullptr);
  cv::IntRect oldBounds = o.h->mbr;
  cv::TransformObjectRect(&oldBounds, &ctx, cv::kTransformForward);
  cv::TransformObject(o.h, &ctx);
  cv::IntPoint expect[5];
  cv::GeographicToIntPoints(g, expect, &merc, 5, nullptr);
  cv::IntRect want;
  // Points 0 and 2 are the opposite corners (0, 0) and (30, 70). Mercator keeps meridians and
  // parallels straight and parallel to the axes, so these two fix the whole bounds.
  cv::IntRectFromPoints(&want, &expect[0], &expect[2]);
  EXPECT_NEAR(o.h->mbr.x1, want.x1, 1);
  EXPECT_NEAR(o.h->mbr.y2, want.y2, 1);
  EXPECT_NEAR(o.h->mbr.y1, want.y1, 1);
  cv::TransformObjectBack(o.h, &ctx);
  cv::IntPoint c;
  ASSERT_TRUE(cv::GetObjectCentroid(o.h, &c));
  EXPECT_NEAR(o.h->mbr.x1, -30000000, 2);  // negated longitude of the east edge
}

TEST(ObjectRecordTransform, ArcKeepsItsShapeWhenTheYAxisFlips) {
  // Two grids of the same system, the second storing y downwards.
  cv::CoordSys up = NonEarth(1), down;
  cv::CoordSysParams p = up.params;
  // The parameters are shared and only the sign of the y scale differs, so a stored y of 1000
  // becomes -1000 while x stays as it is.
  cv::MakeCoordSysScaled(&down, 0, &p, 1000, -1000, 0, 0);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &up, &down);
  Obj o;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o.h, &r, cv::kObjArc, 0));
  r->u.arc.ellipseRect = {0, 0, 2000, 1000};
  r->u.arc.startAngle = 0;
  // Angles are in tenths of a degree: 0 to 900 is the quarter from the right end of the ellipse to
  // its top.
  r->u.arc.endAngle = 900;
  // The bounds cover just that quarter: from the centre (1000, 500) to the corner (2000, 1000) of
  // the ellipse's rectangle.
  r->mbr = {1000, 500, 2000, 1000};
  cv::TransformObject(o.h, &ctx);
  // Mirroring y turns an angle a into 3600 - a and reverses the direction, so start and end trade
  // places: 900 gives the new start 2700, and 0 gives the new end 3600.
  EXPECT_EQ(r->u.arc.startAngle, 2700);
  EXPECT_EQ(r->u.arc.endAngle, 3600);
  // The y edges 0 and 1000 map to 0 and -1000 and must be swapped to keep y1 the lower one.
  EXPECT_EQ(r->u.arc.ellipseRect.y1, -1000);
  EXPECT_EQ(r->u.arc.ellipseRect.y2, 0);
  // The arc still covers the same quarter of the ellipse: from its right end to its top,
  // which now lies at the lowest y.
  EXPECT_EQ(r->mbr.x1, 1000);
  EXPECT_EQ(r->mbr.y1, -1000);
  EXPECT_EQ(r->mbr.y2, -500);
}

TEST(ObjectRecordTransform, TextHeightFollowsTheScale) {
  cv::CoordSys a = NonEarth(1), b;
  cv::CoordSysParams p = a.params;
  // Twice the scale of the first grid, so stored lengths double: height 100 to 200, box edge 500
  // to 1000.
  cv::MakeCoordSysScaled(&b, 0, &p, 2000, 2000, 0, 0);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &b);
  Obj o;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o.h, &r, cv::kObjText, 0));
  r->u.text.textBox = {100, 100, 500, 200};
  r->u.text.textHeight = 100;
  r->mbr = r->u.text.textBox;
  cv::TransformObject(o.h, &ctx);
  EXPECT_EQ(r->u.text.textHeight, 200);
  EXPECT_EQ(r->u.text.textBox.x2, 1000);
  EXPECT_EQ(r->mbr.y2, 400);
  // The converted box runs from 200 to 1000 in x, and (200 + 1000) / 2 = 600.
  EXPECT_EQ(r->u.text.labelEnd.x, 600);  // no label line: the centre of the box
}

// Objects out of a transverse Mercator zone beside the antimeridian into longitude and
// latitude: every longitude within -180..180 for an object that lies on one side of it,
// and the nodes of one that crosses it kept together (in one turn, its middle within
// -180..180), never some on either side.
struct TurnCase {
  const char *name;
  double meridian;  // of the zone
  // Selects the branch in MakeObjectOf, and with it how the places are read: the ends of a line,
  // opposite corners of a rectangle, a single point, or a list of nodes.
  int type;
  std::vector<cv::DblPoint> places;  // as given to the zone (any turn)
  double west, east;                 // longitudes expected back
  double tolerance = 1e-5;           // a box's corners are not the places' images
};

// A zone with the default bounds, as a table's.
cv::CoordSys Zone(double meridian) {
  const std::string clause =
      "CoordSys Earth Projection 8, 104, \"m\", " + std::to_string(meridian) + ", 0, 0.9996, 500000, 0";
  cv::CoordSys cs{};
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_EQ(cv::CoordSysFromClauseText(&cs, clause.c_str(), 1), 1) << clause;
  return cs;
}

// Builds the case's object from nodes already in zone units, bounds included. A failed ASSERT
// returns from this helper alone, so the caller has to check the handle before using it.
void MakeObjectOf(const TurnCase &c, const std::vector<cv::IntPoint> &nodes, Obj *o) {
  cv::ObjectRecord *r = nullptr;
  switch (c.type) {
    case cv::kObjLine:
      ASSERT_TRUE(cv::NewObject(&o->h, &r, cv::kObjLine, 0));
      r->u.line = cv::LineTail{nodes[0].x, nodes[0].y, nodes[1].x, nodes[1].y};
      cv::IntRectFromPoints(&r->mbr, &nodes[0], &nodes[1]);
      return;
    case cv::kObjRect:
    case cv::kObjPoint:
      ASSERT_TRUE(cv::NewObject(&o->h, &r, c.type, 0));
      if (c.type == cv::kObjPoint) {
        r->u.point.x = nodes[0].x;
        r->u.point.y = nodes[0].y;
      }
      // Extending from empty gives a rectangle the box around its corners, and a point a box of no
      // size at its own position.
      cv::SetEmptyIntRect(&r->mbr);
      for (const cv::IntPoint &n : nodes) cv::ExtendIntRect(&r->mbr, &n);
      return;
    case cv::kObjMultipoint:
      ASSERT_TRUE(cv::NewObject(&o->h, &r, cv::kObjMultipoint, 0));
      ASSERT_TRUE(cv::AppendMultipointNodes(r, static_cast<std::int32_t>(nodes.size()), nodes.data(), nullptr, nullptr));
      // The bounds are computed from the stored nodes, so this has to follow the append.
      cv::RecomputeObjectMBR(r);
      return;
    default:
      o->h = cv::MakePolyObjectFromNodes(nodes.data(), static_cast<std::int32_t>(nodes.size()),
                                         c.type == cv::kObjRegion ? 1 : 0);
      ASSERT_NE(o->h, nullptr);
  }
}

TEST(ObjectRecordTransform, ObjectsOutOfAZoneBesideTheAntimeridianStayInOneTurn) {
  const std::vector<cv::DblPoint> fijiSide = {{176, -18}, {179.5, -18}, {179.5, -16}, {176, -16}, {176, -18}};
  // The middle is 181, beyond 180, so the whole region is expected one turn lower: 178..184
  // becomes -182..-176. The polyline 172..186 below has its middle at 179 and keeps its
  // longitudes.
  const std::vector<cv::DblPoint> acrossFromWest = {{178, -18}, {184, -18}, {184, -15}, {178, -15}, {178, -18}};
  const std::vector<cv::DblPoint> hawaii = {{-160, 19}, {-154, 19}, {-154, 22}, {-160, 22}, {-160, 19}};
  const std::vector<cv::DblPoint> aleutians = {{172, 52}, {190, 52}, {190, 55}, {172, 55}, {172, 52}};
  const TurnCase cases[] = {
      {"region wholly east of 180 in a zone west of it", -177, cv::kObjRegion, fijiSide, 176, 179.5},
      {"region across 180, zone west of it", -177, cv::kObjRegion, acrossFromWest, -182, -176},
      {"region wholly west of 180 in a zone east of it", 177, cv::kObjRegion, hawaii, -160, -154},
      {"region across 180, zone east of it", 177, cv::kObjRegion, aleutians, -188, -170},
      {"polyline across 180", 177, cv::kObjPolyline, {{172, 52}, {179, 53}, {186, 54}}, 172, 186},
      {"polyline wholly west of 180", 177, cv::kObjPolyline, {{-175, 52}, {-170, 53}}, -175, -170},
      {"line across 180", -177, cv::kObjLine, {{179, 10}, {181, 11}}, -181, -179},
      {"line wholly west of 180", 177, cv::kObjLine, {{-179, 10}, {-170, 11}}, -179, -170},
      {"multipoint across 180", -177, cv::kObjMultipoint, {{178, 1}, {182, 2}, {183, 3}}, -182, -177},
      {"rectangle across 180", -177, cv::kObjRect, {{178, -18}, {184, -15}}, -182, -176, 0.5},
      {"rectangle wholly east of 180", -177, cv::kObjRect, {{176, -18}, {179.5, -15}}, 176, 179.5, 0.5},
      {"point east of 180", -177, cv::kObjPoint, {{176.5, -38}}, 176.5, 176.5},
      {"point west of 180", 177, cv::kObjPoint, {{-156, 20}}, -156, -156},
  };
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  for (const TurnCase &c : cases) {
    SCOPED_TRACE(c.name);
    const cv::CoordSys zone = Zone(c.meridian);
    std::vector<cv::IntPoint> nodes(c.places.size());
    cv::GeographicToIntPoints(c.places.data(), nodes.data(), &zone, static_cast<int>(nodes.size()), nullptr);
    Obj o;
    MakeObjectOf(c, nodes, &o);
    // Skips a case whose object could not be built; that failure is already recorded, and the
    // remaining cases still run.
    if (!o.h) continue;
    cv::CoordTransform ctx;
    cv::InitCoordTransform(&ctx, &zone, &ll);
    cv::TransformObject(o.h, &ctx);
    // Everything the object holds lies within its bounds, which span what is expected.
    cv::DblRect bounds;
    // Back to degrees, with x1 the western edge although the stored x is the negated longitude.
    cv::IntRectToCoords(&o.h->mbr, &bounds, &ll);
    EXPECT_NEAR(bounds.x1, c.west, c.tolerance);
    EXPECT_NEAR(bounds.x2, c.east, c.tolerance);
    std::vector<cv::IntPoint> held;
    cv::ForEachObjectNode(
        o.h,
        [](const cv::IntPoint *p, void *list) -> std::uint16_t {
          static_cast<std::vector<cv::IntPoint> *>(list)->push_back(*p);
          return 1;
        },
        &held);
    cv::IntPoint centroid;
    // The centroid is held to the same bounds as the nodes, so it too has to move with the
    // object's turn.
    if (c.type != cv::kObjRect && cv::GetObjectCentroid(o.h, &centroid)) held.push_back(centroid);
    for (const cv::IntPoint &p : held) {
      // A node left in another turn would be 360 degrees, or 360000000 stored units, away in x.
      // Checking x against the bounds is therefore enough to find it.
      EXPECT_GE(p.x, o.h->mbr.x1);
      EXPECT_LE(p.x, o.h->mbr.x2);
    }
  }
}

}  // namespace

// Objects to library geometries and back: every object type, the ring closing and
// repeat dropping, z and m values, shells and holes sorted by nesting, collections.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>

#include "coordsys/coordsys.h"
#include "objects/geometry_conversion.h"
#include "platform/geometry/geometry_operations.h"
#include "shape_support.h"

namespace {

using namespace cv;
using namespace cv::geom;
using objtest::MakeMultipoint;
using objtest::MakePolyline;
using objtest::MakeRectLike;
using objtest::MakeRegion;
using objtest::Owned;
using objtest::SectionOf;

// Both conversions run against one coordinate system, so a shape sent through ToGeometry and back
// through ToObject is read in the same units each way. gtest makes a new fixture and runs SetUp
// before each test body, so cs is ready there and changes to it do not carry over.
class Conversion : public ::testing::Test {
 protected:
  void SetUp() override { MakeUnitNonEarthCoordSys(&cs); }
  // The geometry is returned even when the conversion reports failure; a test that cares about the
  // outcome passes ok.
  s2_geometry ToGeometry(const ObjectRecord *o, bool *ok = nullptr) {
    ObjectToGeometry h{o, &cs, s2_geometry()};
    bool r = ConvertS2Geometry(&h);
    if (ok) *ok = r;
    return h.geometry;
  }
  Owned ToObject(const s2_geometry &g, bool *ok = nullptr) {
    GeometryToObject h{nullptr, nullptr, &cs, g};
    bool r = ObjectFromS2Geometry(&h);
    if (ok) *ok = r;
    // The result is reached through the handle alone, which the returned Owned takes over; record
    // must still be null after the call.
    EXPECT_EQ(h.record, nullptr);
    return Owned(h.handle);
  }
  CoordSys cs;
};

TEST_F(Conversion, RegionSectionsAreClosedAndRepeatsDropped) {
  // The second section is open in the record (a ring stores its closing node anyway).
  Owned r(MakeRegion({{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}, false));
  const s2_geometry g = ToGeometry(r.get());
  ASSERT_EQ(g.getType(), kS2Ring);
  const std::vector<s2_coord> c = g.allCoords();
  // Five nodes go in, the repeated (10, 0) drops out to leave four, and the closing copy of the
  // first makes five again. The bare count would also fit the raw input, hence the check of front
  // against back.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_TRUE(c.front().equalsXYZM(c.back()));
  EXPECT_FALSE(std::isnan(c[0].x));
  // NaN marks an ordinate the record did not supply.
  EXPECT_TRUE(std::isnan(c[0].z) && std::isnan(c[0].m));
}

TEST_F(Conversion, PolylineRepeatsDroppedAndSectionsKept) {
  Owned p(MakePolyline({{{0, 0}, {5, 5}, {5, 5}, {9, 0}}, {{20, 20}, {30, 30}}}));
  const s2_geometry g = ToGeometry(p.get());
  ASSERT_EQ(g.getType(), kS2MultiCurve);
  ASSERT_EQ(g.nCurves(), 2);
  // Sections may be stored in another order: count the nodes of both.
  const int a = g.getCurve(0).asLineString().nControlPoints(), b = g.getCurve(1).asLineString().nControlPoints();
  // The first section loses its repeated (5, 5) and goes from four nodes to three; the second
  // keeps its two.
  EXPECT_EQ(std::min(a, b), 2);
  EXPECT_EQ(std::max(a, b), 3);
}

TEST_F(Conversion, ShellsAndHolesSortedByNesting) {
  // Outer square, a hole in it, an island in the hole, and a separate square.
  Owned r(MakeRegion({{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                      {{20, 20}, {80, 20}, {80, 80}, {20, 80}},
                      {{40, 40}, {60, 40}, {60, 60}, {40, 60}},
                      {{200, 0}, {210, 0}, {210, 10}, {200, 10}}},
                     false));
  const s2_geometry g = ToGeometry(r.get());
  ASSERT_EQ(g.getType(), kS2MultiPolygon);
  // All four rings are listed in the same direction, so only nesting tells them apart: the island
  // lies inside a hole and becomes a shell of its own, beside the outer and the separate square.
  ASSERT_EQ(g.nPolygons(), 3);
  int withHole = 0;
  for (int i = 0; i < g.nPolygons(); ++i) withHole += g.getPolygon(i).nHoles();
  EXPECT_EQ(withHole, 1);
  // 10000 - 3600 + 400 + 100 = 6900, the figure the object made from this geometry must give too.
  EXPECT_NEAR(GeomArea(g), 100 * 100 - 60 * 60 + 20 * 20 + 100, 1e-9);
  // And back: three polygons, four rings, the same area.
  Owned back = ToObject(g);
  ASSERT_EQ(back->type, kObjRegion);
  // A region keeps shells and holes alike as sections, so three polygons with one hole make four.
  EXPECT_EQ(back->u.poly.sectionCount, 4);
  CoordSys units = cs;
  EXPECT_NEAR(ComputeObjectArea(back.get(), &units, AreaUnitOf(CoordSysUnits(&cs)), kMeasureCartesian, nullptr),
              6900, 1e-6);
}

TEST_F(Conversion, TypesTable) {
  struct Case {
    int type;
    int geometryType;  // -1: empty
    bool ok;
  } cases[] = {
      {kObjRect, kS2Ring, true},       {kObjRoundrect, kS2Ring, true}, {kObjText, kS2Ring, true},
      {kObjEllipse, kS2Ring, true},    {kObjArc, kS2Curve, true},      {kObjFrame, kS2Empty, false},
  };
  for (const Case &c : cases) {
    Owned o(MakeRectLike(c.type, 0, 0, 100, 50));
    if (c.type == kObjArc) {
      // An arc has its own ellipse and angles. Angles are in tenths of a degree, so 0 to 900 is a
      // quarter turn.
      o->u.arc.ellipseRect = IntRect{0, 0, 100, 50};
      o->u.arc.startAngle = 0;
      o->u.arc.endAngle = 900;
    }
    bool ok = false;
    const s2_geometry g = ToGeometry(o.get(), &ok);
    EXPECT_EQ(ok, c.ok) << c.type;
    EXPECT_EQ(g.isEmpty() ? kS2Empty : g.getType(), c.geometryType) << c.type;
  }
  // Starts as true so that the false expected for a null object has to come from the conversion.
  bool ok = true;
  ToGeometry(nullptr, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(Conversion, PointWithZButNoMComesBackWithZOnly) {
  Owned p = ToObject(s2_point(s2_coord(3, 4, 7.5)));
  ASSERT_EQ(p->type, kObjPoint);
  EXPECT_EQ(p->u.point.x, 3);
  EXPECT_EQ(p->u.point.y, 4);
  EXPECT_TRUE(p->hasZ);
  EXPECT_FALSE(p->hasM);
  EXPECT_DOUBLE_EQ(p->u.point.z, 7.5);
  // The source point carries no symbol, so these values must be filled in while the object is
  // built.
  EXPECT_EQ(p->u.point.symbol.code, 35);
  EXPECT_EQ(p->u.point.symbol.pointSize, 12);
}

TEST_F(Conversion, EmptyGeometryGivesAnObjectOfNoType) {
  bool ok = false;
  Owned o = ToObject(s2_geometry(), &ok);
  EXPECT_TRUE(ok);
  // Empty input succeeds and still yields an object, so a caller must test the type, not the
  // handle, to detect it.
  ASSERT_NE(o.get(), nullptr);
  EXPECT_EQ(o->type, kObjNone);
}

TEST_F(Conversion, TwoPointCurveIsALineAndLongerIsAPolyline) {
  s2_coordList two, three;
  two.push_back({0, 0});
  two.push_back({5, 6});
  // Copied before the third node is added, so both curves share their first two nodes.
  three = two;
  three.push_back({9, 9});
  Owned line = ToObject(s2_curve(two));
  ASSERT_EQ(line->type, kObjLine);
  EXPECT_EQ(line->u.line.x2, 5);
  EXPECT_EQ(line->u.line.y2, 6);
  Owned poly = ToObject(s2_curve(three));
  ASSERT_EQ(poly->type, kObjPolyline);
  EXPECT_EQ(SectionOf(poly.get(), 0).size(), 3u);
}

TEST_F(Conversion, CollectionRoundTrip) {
  Owned c;
  ObjectRecord *cr = nullptr;
  ASSERT_TRUE(NewObject(&c.h, &cr, kObjCollection, 0));
  Owned region(MakeRegion({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  Owned line(MakePolyline({{{20, 0}, {30, 0}, {30, 5}}}));
  Owned points(MakeMultipoint({{50, 50}, {60, 60}}));
  ASSERT_TRUE(AddToCollection(cr, region.get(), 0));
  ASSERT_TRUE(AddToCollection(cr, line.get(), 0));
  ASSERT_TRUE(AddToCollection(cr, points.get(), 0));
  const s2_geometry g = ToGeometry(cr);
  ASSERT_EQ(g.getType(), kS2Mixed);
  Owned back = ToObject(g);
  ASSERT_EQ(back->type, kObjCollection);
  // Each kind of part has its own slot, and a slot must be non-null before it is read through.
  ASSERT_NE(back->partHandles[kPartRegion], nullptr);
  ASSERT_NE(back->partHandles[kPartPolyline], nullptr);
  ASSERT_NE(back->partHandles[kPartMultipoint], nullptr);
  EXPECT_EQ(back->partHandles[kPartMultipoint]->u.multipoint.nodeCount, 2);
  // The bounds span all parts: 0 comes from the region and 60 from the last multipoint node.
  EXPECT_EQ(back->mbr.x1, 0);
  EXPECT_EQ(back->mbr.x2, 60);
}

TEST_F(Conversion, CoordinatesGoThroughTheCoordinateSystem) {
  // Longitude/latitude: internal x is the negated longitude in millionths.
  CoordSys ll;
  SetDefaultLongLat(&ll);
  IntPoint in[2];
  DblPoint geo[2] = {{10.5, 45.25}, {11, 46}};
  CoordsToIntPoints(geo, in, &ll, 2);
  Owned line(MakePolyline({{in[0], in[1]}}));
  // Built by hand because ToGeometry would pass the fixture's cs instead of ll.
  ObjectToGeometry h{line.get(), &ll, s2_geometry()};
  ASSERT_TRUE(ConvertS2Geometry(&h));
  const std::vector<s2_coord> c = h.geometry.allCoords();
  ASSERT_EQ(c.size(), 2u);
  // The integer grid is a millionth of a degree, which sets the tolerance. A lost sign would show
  // as -10.5, and swapped axes as 45.25.
  EXPECT_NEAR(c[0].x, 10.5, 1e-6);
  EXPECT_NEAR(c[0].y, 45.25, 1e-6);
}

}  // namespace

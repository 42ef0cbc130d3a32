// Measures against outside oracles: planar areas, lengths, centroids and point-in-region
// results computed with GEOS, spherical areas and perimeters of the world countries
// computed with GeographicLib's Planimeter on the sphere of radius 6370997 m (tables
// made by scripts/make_object_reference.py), plus the normalisation rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "fixture_tables.h"
#include "objects/object_record.h"
#include "shape_support.h"
#include "test_support.h"
#include "foundation/units.h"

using namespace cv;
using objtest::Owned;
using objtest::Ring;

namespace {

Ring ToInts(const std::vector<DblPoint> &pts, const CoordSys *cs) {
  Ring out(pts.size());
  if (cs) {
    CoordsToIntPoints(pts.data(), out.data(), cs, static_cast<int>(pts.size()));
  } else {
    for (std::size_t i = 0; i < pts.size(); ++i)
      out[i] = {static_cast<std::int32_t>(pts[i].x), static_cast<std::int32_t>(pts[i].y)};
  }
  return out;
}

std::vector<Ring> RingsOf(const std::string &wkt, const CoordSys *cs, std::string *kind) {
  std::vector<Ring> rings;
  for (auto &r : cvtest::WktRings(wkt, kind)) rings.push_back(ToInts(r, cs));
  return rings;
}

TEST(ObjectMeasures, PlanarShapesAgainstGeos) {
  auto rows = cvtest::ReadCsvRows(objtest::DataPath("planar_shapes.csv"));
  ASSERT_GT(rows.size(), 10u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto &row = rows[i];
    const std::string &name = row[0];
    std::string kind;
    std::vector<Ring> rings = RingsOf(row[1], nullptr, &kind);
    double area = std::atof(row[2].c_str()), length = std::atof(row[3].c_str());
    IntPoint centroid = {std::atoi(row[4].c_str()), std::atoi(row[5].c_str())};
    if (kind == "POLYGON" || kind == "MULTIPOLYGON") {
      // The rings go in as separate sections; normalisation must regroup holes.
      Owned o(objtest::MakeRegion(rings));
      ASSERT_TRUE(o.get()) << name;
      int cartesian = -1;
      EXPECT_NEAR(ComputeObjectArea(o.get(), nullptr, 0, 0, &cartesian), area, 1e-6 * area) << name;
      EXPECT_EQ(cartesian, 1);
      EXPECT_NEAR(ComputeObjectPerimeter(o.get(), nullptr, 0, 0, 0), length, 1e-9 * length) << name;
      IntPoint c;
      ASSERT_EQ(GetObjectCentroid(o.get(), &c), 1);
      EXPECT_EQ(c.x, centroid.x) << name;
      EXPECT_EQ(c.y, centroid.y) << name;
      // Probe points classified by GEOS.
      const char *p = row[6].c_str();
      while (*p) {
        char *end;
        IntPoint q;
        q.x = static_cast<std::int32_t>(std::strtol(p, &end, 10));
        q.y = static_cast<std::int32_t>(std::strtol(end, &end, 10));
        long inside = std::strtol(end, &end, 10);
        EXPECT_EQ(IsPointInRegion(&q, o.get()), inside == 1) << name << " " << q.x << "," << q.y;
        EXPECT_EQ(IsPointInObject(&q, o.get()), inside == 1) << name;
        p = *end == ';' ? end + 1 : end;
      }
    } else if (kind == "MULTIPOINT") {
      Ring pts;
      for (auto &r : rings) pts.push_back(r[0]);
      Owned o(objtest::MakeMultipoint(pts));
      IntPoint c;
      GetObjectCentroid(o.get(), &c);
      EXPECT_EQ(c.x, centroid.x) << name;
      EXPECT_EQ(c.y, centroid.y) << name;
    } else {
      Owned o(objtest::MakePolyline(rings));
      EXPECT_NEAR(ComputeObjectLength(o.get(), nullptr, 0, 1, 0), length, 1e-9 * length) << name;
      EXPECT_EQ(ComputeObjectArea(o.get(), nullptr, 0, 1, nullptr), 0.0);
    }
  }
}

TEST(ObjectMeasures, ProjectedStatesAgainstGeos) {
  CoordSysParams params;
  ClearCoordSysParams(&params);
  SetNonEarthParams(&params, kUnitMeter, 1);
  CoordSys cs;
  MakeCoordSys(&cs, kProjNonEarth, &params);
  SetCoordSysScale(&cs, 50, 50, 0, 0);
  std::map<std::string, std::string> wkt;
  for (auto &row : cvtest::ReadCsvRows(cvtest::FixturePath("expected/states.csv")))
    if (row.size() > 1) wkt[row[1]] = row[0];
  auto rows = cvtest::ReadCsvRows(objtest::DataPath("planar_states.csv"));
  ASSERT_EQ(rows.size(), 57u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto &row = rows[i];
    ASSERT_TRUE(wkt.count(row[0])) << row[0];
    Owned o(objtest::MakeRegion(RingsOf(wkt[row[0]], &cs, nullptr)));
    ASSERT_TRUE(o.get());
    double area = std::atof(row[1].c_str()), perimeter = std::atof(row[2].c_str());
    // Coordinates sit on a 2 cm grid: allow for the rounding along the outline.
    EXPECT_NEAR(ComputeObjectArea(o.get(), &cs, kUnitSqMeter, 1, nullptr), area,
                perimeter * 0.02 + 1e-9 * area)
        << row[0];
    EXPECT_NEAR(ComputeObjectPerimeter(o.get(), &cs, kUnitMeter, 1, 0), perimeter, 1e-4 * perimeter)
        << row[0];
    double km2 = ComputeObjectArea(o.get(), &cs, kUnitSqKilometer, 1, nullptr);
    EXPECT_NEAR(km2, area / 1e6, 1e-4 * area / 1e6 + 1e-3);
  }
}

TEST(ObjectMeasures, CountriesOnTheSphereAgainstPlanimeter) {
  CoordSys cs;
  SetDefaultLongLat(&cs);
  // The table names each country by its row in expected/countries.csv (codes repeat).
  auto countries = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  auto rows = cvtest::ReadCsvRows(objtest::DataPath("sphere_areas.csv"));
  ASSERT_GT(rows.size(), 150u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto &row = rows[i];
    std::size_t at = static_cast<std::size_t>(std::atoi(row[0].c_str()));
    ASSERT_LT(at, countries.size());
    ASSERT_EQ(countries[at][1], row[1]);
    std::vector<Ring> rings = RingsOf(countries[at][0], &cs, nullptr);
    ASSERT_EQ(static_cast<int>(rings.size()), std::atoi(row[2].c_str()));
    Owned o(objtest::MakeRegion(rings));
    ASSERT_TRUE(o.get());
    double area = std::atof(row[3].c_str()), perimeter = std::atof(row[4].c_str());
    int cartesian = -1;
    // Method 1 (cartesian) is not honoured on a longitude/latitude system.
    double got = ComputeObjectArea(o.get(), &cs, kUnitSqMeter, 1, &cartesian);
    EXPECT_EQ(cartesian, 0);
    EXPECT_NEAR(got, area, 2e-5 * area) << "country " << row[1];
    EXPECT_NEAR(ComputeObjectPerimeter(o.get(), &cs, kUnitMeter, 0, 0), perimeter, 1e-5 * perimeter)
        << "country " << row[1];
    IntPoint c;
    GetObjectCentroid(o.get(), &c);
    EXPECT_TRUE(IsPointInRegion(&c, o.get())) << "country " << row[1];
  }
}

TEST(ObjectMeasures, UnitSquareInANonEarthSystem) {
  CoordSys cs;
  SetUnitNonEarthCoordSys(&cs);
  Owned sq(objtest::MakeRegion({{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}));
  for (int method : {0, 1}) {
    int cartesian = -1;
    EXPECT_DOUBLE_EQ(ComputeObjectArea(sq.get(), &cs, kUnitSqMile, method, &cartesian), 1.0);
    EXPECT_EQ(cartesian, 1);
  }
  EXPECT_DOUBLE_EQ(ComputeObjectPerimeter(sq.get(), &cs, kUnitMile, 0, 0), 4.0);
  EXPECT_EQ(ComputeObjectLength(sq.get(), &cs, kUnitMile, 0, 0), 0.0);
  Owned rect(objtest::MakeRectLike(kObjRect, 0, 0, 3, 2));
  EXPECT_DOUBLE_EQ(ComputeObjectArea(rect.get(), &cs, kUnitSqMile, 0, nullptr), 6.0);
  Owned ell(objtest::MakeRectLike(kObjEllipse, -1000, -1000, 1000, 1000));
  double a = ComputeObjectArea(ell.get(), &cs, kUnitSqMile, 0, nullptr);
  EXPECT_NEAR(a, M_PI * 1e6, 0.01 * M_PI * 1e6);
  CoordSys unit;
  MakeUnitNonEarthCoordSys(&unit);
  EXPECT_EQ(GetCoordSysProjection(&unit), kProjNonEarth);
}

// A long ring (a comb of 100 teeth, 404 nodes) decides which small rings are its holes:
// rings inside a tooth, in the gap between two teeth (inside the bounds, outside the
// ring), across the comb's edge, and touching its edge from inside. The answer must be
// that of the plain point-in-ring test on every node, however the long ring is searched.
TEST(ObjectMeasures, RegroupingAgainstALongRingAgreesWithThePointTest) {
  Ring comb{{0, 0}, {2000, 0}};
  for (int t = 99; t >= 0; --t) {  // teeth 10 wide, gaps 10 wide, from x = 2000 back to 0
    comb.push_back({t * 20 + 20, 1000});
    comb.push_back({t * 20 + 10, 1000});
    comb.push_back({t * 20 + 10, 100});
    comb.push_back({t * 20, 100});
  }
  std::vector<Ring> rings{comb};
  std::vector<Ring> small;
  for (int t = 0; t < 100; t += 7) {
    const int x = t * 20;
    small.push_back({{x + 12, 500}, {x + 18, 500}, {x + 18, 600}, {x + 12, 600}});  // in the tooth
    small.push_back({{x + 2, 500}, {x + 8, 500}, {x + 8, 600}, {x + 2, 600}});      // in the gap
    small.push_back({{x + 15, 950}, {x + 18, 950}, {x + 18, 1050}, {x + 15, 1050}});  // across the top
    small.push_back({{x + 10, 300}, {x + 15, 300}, {x + 15, 350}, {x + 10, 350}});  // on the tooth's side
  }
  small.push_back({{500, 20}, {600, 20}, {600, 60}, {500, 60}});  // in the base
  int want = 0;
  for (const Ring &r : small) {
    bool inside = true;
    for (const IntPoint &p : r) inside = inside && IsPointInRing(&p, comb.data(), static_cast<std::int32_t>(comb.size()));
    want += inside ? 1 : 0;
    rings.push_back(r);
  }
  ASSERT_GT(want, 10);
  ASSERT_LT(want, static_cast<int>(small.size()) - 10);
  Owned o(objtest::MakeRegion(rings, false));
  EXPECT_EQ(NormalizeObject(o.get(), 1), 1);
  const ObjectSection *s = static_cast<const ObjectSection *>(o->nodeBlock);
  EXPECT_EQ(s[0].nodeCount, static_cast<std::int32_t>(comb.size()) + 1);
  EXPECT_EQ(s[0].holeCount, want);
}

TEST(ObjectMeasures, NormalisationSortsAndRegroups) {
  // Small ring first, hole second, big ring last: sorted by area, the hole regrouped.
  Owned o(objtest::MakeRegion({{{500, 500}, {500, 510}, {510, 510}, {510, 500}},
                               {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
                               {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
                              false));
  for (int i = 0; i < 3; ++i) static_cast<ObjectSection *>(o->nodeBlock)[i].holeCount = 0;
  EXPECT_EQ(NormalizeObject(o.get(), 1), 1);
  const ObjectSection *s = static_cast<const ObjectSection *>(o->nodeBlock);
  EXPECT_EQ(s[0].holeCount, 1);
  EXPECT_EQ(objtest::SectionOf(o.get(), 0)[1].y, 100);
  EXPECT_EQ(objtest::SectionOf(o.get(), 1)[0].x, 10);
  EXPECT_EQ(objtest::SectionOf(o.get(), 2)[0].x, 500);
  EXPECT_DOUBLE_EQ(ComputeObjectArea(o.get(), nullptr, 0, 0, nullptr), 10000 - 100 + 100);
  EXPECT_EQ(o->mbr.x2, 510);
  EXPECT_EQ(s[0].sectionMbr.x2, 100);
  EXPECT_FALSE(IsSectionStorageOrdered(o.get()));
  ASSERT_EQ(CompactNodeStorage(o.get(), static_cast<ObjectSection *>(o->nodeBlock)), 1);
  EXPECT_TRUE(IsSectionStorageOrdered(o.get()));
  EXPECT_EQ(objtest::SectionOf(o.get(), 2)[0].x, 500);
  // Normalising again changes nothing.
  EXPECT_EQ(NormalizeObject(o.get(), 0), 0);

  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 0}}, {{0, 5}, {9, 5}}, {{0, 9}, {3, 9}}}));
  EXPECT_EQ(objtest::SectionOf(pl.get(), 0)[1].x, 9);
  EXPECT_EQ(objtest::SectionOf(pl.get(), 1)[1].x, 1);  // one pass only: swapped with the first
}

TEST(ObjectMeasures, CompactingKeepsZWithItsNodes) {
  Owned o;
  NewObject(&o.h, nullptr, kObjPolyline, 0);
  o->hasZ = 1;
  Ring a = {{0, 0}, {1, 1}}, b = {{5, 5}, {6, 6}, {7, 7}};
  double za[2] = {1, 2}, zb[3] = {5, 6, 7};
  InsertObjectNodes(o.get(), 0, 0, a.data(), 2, za, nullptr);
  InsertObjectNodes(o.get(), 1, 0, b.data(), 3, zb, nullptr);
  // Grow the first section so that its nodes are stored after the second's.
  ObjectSection *s = static_cast<ObjectSection *>(o->nodeBlock);
  ASSERT_LT(s[0].nodeOffset, s[1].nodeOffset);
  std::swap(s[0], s[1]);
  ASSERT_EQ(CompactNodeStorage(o.get(), s), 1);
  IntPoint n[3];
  double z[3];
  GetObjectNodes(o.get(), 0, 0, n, 3, z, nullptr);
  EXPECT_EQ(n[2].x, 7);
  EXPECT_EQ(z[0], 5);
  EXPECT_EQ(z[2], 7);
  GetObjectNodes(o.get(), 1, 0, n, 2, z, nullptr);
  EXPECT_EQ(z[1], 2);
}

TEST(ObjectMeasures, Centroids) {
  Owned u(objtest::MakeRegion({{{0, 0}, {0, 101}, {30, 101}, {30, 31}, {70, 31}, {70, 101},
                                 {100, 101}, {100, 0}}}));
  IntPoint inside = {85, 60};
  ASSERT_EQ(SetObjectCentroid(u.get(), &inside, 1), 1);
  EXPECT_EQ(NormalizeObject(u.get(), 0), 0);
  EXPECT_EQ(u->u.poly.centroid.x, 85);  // kept without the force flag
  IntPoint outside = {50, 60};
  EXPECT_EQ(SetObjectCentroid(u.get(), &outside, 1), 0);
  ASSERT_EQ(SetObjectCentroid(u.get(), &outside, 0), 1);
  NormalizeObject(u.get(), 0);
  EXPECT_EQ(u->u.poly.centroid.x, 15);  // replaced

  Owned four(objtest::MakePolyline({{{0, 0}, {10, 0}, {20, 0}, {31, 0}}}));
  Owned five(objtest::MakePolyline({{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}}));
  EXPECT_EQ(four->u.poly.centroid.x, 15);
  EXPECT_EQ(five->u.poly.centroid.x, 20);
  IntPoint anchor;
  GetObjectAnchorPoint(four.get(), &anchor);
  EXPECT_EQ(anchor.x, 15);

  Owned text;
  NewObject(&text.h, nullptr, kObjText, 0);
  SetIntRect(&text->u.text.textBox, 0, 0, 10, 20);
  text->mbr = text->u.text.textBox;
  IntPoint c;
  GetObjectCentroid(text.get(), &c);
  EXPECT_EQ(c.y, 10);
  Owned big(objtest::MakeRectLike(kObjRect, 2000000000 / 2, 0, 1000000000, 10));
  GetObjectCentroid(big.get(), &c);
  EXPECT_EQ(c.x, 1000000000);
  EXPECT_TRUE(IsCentroidWithin(text.get(), text.get()));
}

TEST(ObjectMeasures, PointsInEllipsesAndBounds) {
  Owned ell(objtest::MakeRectLike(kObjEllipse, -10, -5, 10, 5));
  IntPoint centre = {0, 0}, onOutline = {10, 0}, near = {9, 0};
  EXPECT_TRUE(IsPointInEllipse(&centre, ell.get()));
  EXPECT_FALSE(IsPointInEllipse(&onOutline, ell.get()));
  EXPECT_TRUE(IsPointInObject(&near, ell.get()));
  Owned flat(objtest::MakeRectLike(kObjEllipse, -10, 0, 10, 0));
  EXPECT_FALSE(IsPointInEllipse(&centre, flat.get()));
  Owned line;
  NewObject(&line.h, nullptr, kObjLine, 0);
  EXPECT_FALSE(IsPointInObject(&centre, line.get()));

  Owned empty;
  NewObject(&empty.h, nullptr, kObjPolyline, 0);
  SetIntRect(&empty->mbr, 5, 5, 9, 9);
  RecomputeObjectMBR(empty.get());
  EXPECT_TRUE(IsIntRectZero(&empty->mbr));
  Owned mp(objtest::MakeMultipoint({{3, -2}, {-1, 7}}));
  EXPECT_EQ(mp->mbr.x1, -1);
  EXPECT_EQ(mp->mbr.y2, 7);
}

}  // namespace

// A ring cut at the antimeridian and closed back (as GDAL's TopoJSON reading leaves the
// islands on both sides of 180) steps from 180 to -180 where the sphere has no edge: it has
// the area of the same ring shifted west of 180, whichever side it starts on. A ring that
// goes once round a pole keeps its own rule (its area is not the cut ring's).
TEST(ObjectMeasures, ARingCutAtTheAntimeridianHasTheAreaOfTheSameRingElsewhere) {
  CoordSys cs;
  SetDefaultLongLat(&cs);
  const auto area = [&](const std::vector<DblPoint> &pts) {
    Owned o(objtest::MakeRegion({ToInts(pts, &cs)}));
    return o.get() ? ComputeObjectArea(o.get(), &cs, kUnitSqKilometer, 0, nullptr) : -1.0;
  };
  // A box of 2 by 1 degrees from 179 E to 179 W, and the same box from 177 E to 179 E with
  // the same nodes (the edges are great circles, so a node on a parallel moves the edge).
  const double whole = area({{177, -16}, {178, -16}, {179, -16}, {179, -17}, {178, -17}, {177, -17}, {177, -16}});
  ASSERT_GT(whole, 20000);
  ASSERT_LT(whole, 25000);
  const std::vector<std::vector<DblPoint>> cuts = {
      {{179, -16}, {180, -16}, {-180, -16}, {-179, -16}, {-179, -17}, {-180, -17}, {180, -17}, {179, -17}, {179, -16}},
      {{-180, -16}, {-179, -16}, {-179, -17}, {-180, -17}, {180, -17}, {179, -17}, {179, -16}, {180, -16}, {-180, -16}},
      {{-179, -17}, {-180, -17}, {180, -17}, {179, -17}, {179, -16}, {180, -16}, {-180, -16}, {-179, -16}, {-179, -17}},
  };
  for (std::size_t i = 0; i < cuts.size(); ++i) EXPECT_NEAR(area(cuts[i]), whole, 1e-6 * whole) << "start " << i;
  // Round the south pole along 80 S and back along the pole: the cap south of 80 S.
  const double cap = area({{-180, -80}, {-90, -80}, {0, -80}, {90, -80}, {180, -80}, {180, -90}, {-180, -90}, {-180, -80}});
  const double r = 6370.997;
  EXPECT_NEAR(cap, 2 * M_PI * r * r * (1 - std::sin(80 * M_PI / 180)), 0.01 * cap);
}

// The sample countries' Fiji, whose eastern ring is cut at 180: 19,347 sq km on our sphere,
// against 19,282 sq km on the WGS 84 ellipsoid by SpatiaLite's ST_Area(geometry, 1) through
// ogrinfo (the ellipsoid's and the sphere's areas differ by some tenths of a percent at
// this latitude); before, the cut ring was taken for one round a pole, 2.6 million sq km.
TEST(ObjectMeasures, FijiOfTheSampleCountriesOnTheSphere) {
  CoordSys cs;
  SetDefaultLongLat(&cs);
  auto countries = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  bool found = false;
  for (const auto &row : countries) {
    if (row.size() < 3 || row[2] != "Fiji") continue;
    found = true;
    Owned o(objtest::MakeRegion(RingsOf(row[0], &cs, nullptr)));
    ASSERT_TRUE(o.get());
    const double km2 = ComputeObjectArea(o.get(), &cs, kUnitSqKilometer, 0, nullptr);
    EXPECT_NEAR(km2, 19282.2, 0.006 * 19282.2);
  }
  EXPECT_TRUE(found) << "no Fiji among the sample countries";
}

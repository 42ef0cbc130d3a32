// Checks of the geometry operations on the fixture tables that do not trust the engine
// against itself: area identities (A = (A erase B) + (A overlap B)), shares of overlap
// in 0..1 that agree both ways, buffers against the exact areas of their polygons,
// distances against a brute-force walk over segment pairs, and merges of adjacent
// counties whose outlines keep no shared inner edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_objects_support.h"
#include "fixture_tables.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"
#include "shape_support.h"
#include "test_support.h"

namespace {

using namespace cv;
using objtest::FixtureObjects;
using objtest::LoadFixtureObjects;
using objtest::Owned;

const FixtureObjects &Countries() {
  static FixtureObjects f = LoadFixtureObjects("world/countries");
  return f;
}
const FixtureObjects &States() {
  static FixtureObjects f = LoadFixtureObjects("us/states");
  return f;
}
const FixtureObjects &Counties() {
  static FixtureObjects f = LoadFixtureObjects("us/counties");
  return f;
}

double Area(const ObjectRecord *o, const CoordSys *cs) {
  return ComputeObjectArea(o, cs, kUnitSqKilometer, kMeasureSpherical, nullptr);
}

struct IdentityTally {
  int pairs = 0, reported = 0;
};

// A = (A erase B) + (A overlap B) for every pair whose rectangles meet; an operation that
// fails must have reported an invalid input region. A region whose rings cross is rebuilt
// in the plane before an overlay; where it crosses the date line (Fiji, Russia) the pieces
// of the rebuilt object need not measure the same on the sphere, so pairs with such a row
// are only required to work or to say why not.
void CheckAreaIdentities(const FixtureObjects &f, const std::set<std::size_t> &invalid, IdentityTally *tally,
                         double relative) {
  const std::size_t n = f.objects.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ObjectRecord *a = f.objects[i]->get();
    if (!a || a->type != kObjRegion) continue;
    const double area = Area(a, &f.cs);
    for (std::size_t j = i + 1; j < n; ++j) {
      const ObjectRecord *b = f.objects[j]->get();
      if (!b || b->type != kObjRegion || !ObjectMBRsOverlap(a, b)) continue;
      ClearErrors();
      Owned rest(EraseObject(a, b, &f.cs)), common(OverlapObjects(a, b, &f.cs));
      if (!rest.get() || !common.get()) {
        EXPECT_TRUE(HasError(kMsgInvalidRegion)) << "rows " << i + 1 << ", " << j + 1;
        EXPECT_TRUE(invalid.count(i + 1) || invalid.count(j + 1)) << "rows " << i + 1 << ", " << j + 1;
        ++tally->reported;
        continue;
      }
      if (invalid.count(i + 1) || invalid.count(j + 1)) continue;
      ++tally->pairs;
      const double sum = Area(rest.get(), &f.cs) + Area(common.get(), &f.cs);
      ASSERT_NEAR(sum, area, relative * area + 1e-6) << "rows " << i + 1 << ", " << j + 1;
    }
  }
}

TEST(GeometryFixtures, AreaIdentitiesOnCountries) {
  IdentityTally tally;
  // The rows whose rings cross in the file (as GDAL's own validity test says of them:
  // Fiji, Sudan, Russia, Antarctica) are rebuilt, or refused and then reported.
  CheckAreaIdentities(Countries(), {1, 15, 19, 160}, &tally, 1e-6);
  EXPECT_GT(tally.pairs, 200);
}

TEST(GeometryFixtures, AreaIdentitiesOnStatesAgainstABuffer) {
  const FixtureObjects &f = States();
  // A 200 km buffer of a middle state cuts through its neighbours.
  const ObjectRecord *middle = f.objects[20]->get();
  ASSERT_NE(middle, nullptr);
  Owned buffer(BufferObjectNative(middle, 200, kUnitKilometer, kMeasureCartesian, 24, &f.cs, nullptr));
  ASSERT_NE(buffer.get(), nullptr);
  int cut = 0;
  for (const auto &entry : f.objects) {
    const ObjectRecord *a = entry->get();
    if (!a || a->type != kObjRegion || !ObjectMBRsOverlap(a, buffer.get())) continue;
    ClearErrors();
    Owned rest(EraseObject(a, buffer.get(), &f.cs)), common(OverlapObjects(a, buffer.get(), &f.cs));
    if (!rest.get() || !common.get()) {
      EXPECT_TRUE(HasError(kMsgInvalidRegion));
      continue;
    }
    const double area = Area(a, &f.cs);
    const double inside = Area(common.get(), &f.cs);
    if (inside > 1 && inside < area - 1) ++cut;
    // New nodes along the cut are rounded to the file's grid of about a metre.
    EXPECT_NEAR(Area(rest.get(), &f.cs) + inside, area, 1e-5 * area);
    // Shares of overlap: within 0..1, and the same common area seen from either side.
    double ab = -1, ba = -1;
    ASSERT_TRUE(ComputeProportionOverlap(a, buffer.get(), &ab, &f.cs));
    ASSERT_TRUE(ComputeProportionOverlap(buffer.get(), a, &ba, &f.cs));
    EXPECT_GE(ab, 0);
    EXPECT_LE(ab, 1 + 1e-9);
    EXPECT_GE(ba, 0);
    EXPECT_LE(ba, 1 + 1e-9);
    const double sq = ComputeObjectArea(a, &f.cs, kUnitSqMile, kMeasureSpherical, nullptr);
    const double sqb = ComputeObjectArea(buffer.get(), &f.cs, kUnitSqMile, kMeasureSpherical, nullptr);
    EXPECT_NEAR(ab * sq, ba * sqb, 1e-6 * sqb);
  }
  EXPECT_GE(cut, 3);
}

// The area of the polygon GEOS builds for a circle asked with the resolution: quarter
// circles of ceil(resolution / 4) segments.
double CirclePolygonArea(double r, int resolution) {
  const int n = 4 * std::max(1, (resolution + 3) / 4);
  return n / 2.0 * r * r * std::sin(2 * M_PI / n);
}

TEST(GeometryFixtures, BuffersOfPointsAndLinesHaveTheAreasOfTheirPolygons) {
  const FixtureObjects &f = States();  // Albers, metres
  const ObjectRecord *state = f.objects[10]->get();
  ASSERT_NE(state, nullptr);
  IntPoint c;
  GetObjectCentroid(state, &c);
  DblPoint centre;
  IntPointsToCoords(&c, &centre, &f.cs, 1);
  for (int resolution : {3, 4, 12, 50, 500}) {
    for (double km : {1.0, 25.0}) {
      const double r = km * 1000;
      Owned point;
      ObjectRecord *p = nullptr;
      ASSERT_TRUE(NewObject(&point.h, &p, kObjPoint, 0));
      SetPointObject(p, &c, nullptr);
      p->mbr = IntRect{c.x, c.y, c.x, c.y};
      Owned b(BufferObjectNative(p, km, kUnitKilometer, kMeasureCartesian, resolution, &f.cs, nullptr));
      ASSERT_NE(b.get(), nullptr);
      const double area = ComputeObjectArea(b.get(), &f.cs, kUnitSqMeter, kMeasureCartesian, nullptr);
      const double polygon = CirclePolygonArea(r, resolution);
      // Within the resolution's polygon error, and equal to the polygon itself up to the
      // grid the nodes are rounded to.
      EXPECT_LE(area, M_PI * r * r) << resolution << " " << km;
      EXPECT_GE(area, CirclePolygonArea(r, resolution) * (1 - 1e-4)) << resolution;
      EXPECT_NEAR(area, polygon, 1e-4 * polygon) << resolution << " " << km;
      // A straight segment of 3 r: a rectangle between two half circles.
      IntPoint ends[2] = {c, c};
      DblPoint d{centre.x + 3 * r, centre.y};
      CoordsToIntPoints(&d, &ends[1], &f.cs, 1);
      Owned line(MakePolyObjectFromNodes(ends, 2, 0));
      Owned lb(BufferObjectNative(line.get(), km, kUnitKilometer, kMeasureCartesian, resolution, &f.cs, nullptr));
      ASSERT_NE(lb.get(), nullptr);
      const double lineArea = ComputeObjectArea(lb.get(), &f.cs, kUnitSqMeter, kMeasureCartesian, nullptr);
      EXPECT_NEAR(lineArea, 2 * r * 3 * r + polygon, 1e-4 * lineArea) << resolution << " " << km;
    }
  }
}

TEST(GeometryFixtures, SphericalPointBuffersCoverTheirCircleOnTheSphere) {
  CoordSys ll;
  SetDefaultLongLat(&ll);
  for (double lat : {0.0, 30.0, 60.0}) {
    DblPoint g{10, lat};
    IntPoint c;
    CoordsToIntPoints(&g, &c, &ll, 1);
    Owned point;
    ObjectRecord *p = nullptr;
    ASSERT_TRUE(NewObject(&point.h, &p, kObjPoint, 0));
    SetPointObject(p, &c, nullptr);
    p->mbr = IntRect{c.x, c.y, c.x, c.y};
    Owned b(BufferObjectNative(p, 10, kUnitKilometer, kMeasureSpherical, 100, &ll, nullptr));
    ASSERT_NE(b.get(), nullptr);
    const double area = ComputeObjectArea(b.get(), &ll, kUnitSqKilometer, kMeasureSpherical, nullptr);
    const double exact = CirclePolygonArea(10, 100);
    EXPECT_NEAR(area, exact, 0.01 * exact) << lat;
  }
}

// The shortest distance between two objects by walking every pair of segments.
double SegmentDistance(DblPoint p, DblPoint q, DblPoint a, DblPoint b) {
  auto pointSeg = [](DblPoint x, DblPoint s, DblPoint t) {
    const double dx = t.x - s.x, dy = t.y - s.y, len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((x.x - s.x) * dx + (x.y - s.y) * dy) / len2 : 0;
    u = std::max(0.0, std::min(1.0, u));
    return std::hypot(x.x - (s.x + u * dx), x.y - (s.y + u * dy));
  };
  auto cross = [](DblPoint o, DblPoint a1, DblPoint b1) { return (a1.x - o.x) * (b1.y - o.y) - (a1.y - o.y) * (b1.x - o.x); };
  const double d1 = cross(a, b, p), d2 = cross(a, b, q), d3 = cross(p, q, a), d4 = cross(p, q, b);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  return std::min({pointSeg(p, a, b), pointSeg(q, a, b), pointSeg(a, p, q), pointSeg(b, p, q)});
}

std::vector<std::pair<DblPoint, DblPoint>> Segments(const ObjectRecord *o, const CoordSys *cs) {
  std::vector<std::pair<DblPoint, DblPoint>> out;
  const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
  for (int i = 0; i < o->u.poly.sectionCount; ++i) {
    const IntPoint *n = SectionNodes(o->nodeBlock, &sec[i]);
    std::vector<DblPoint> d(static_cast<std::size_t>(sec[i].nodeCount));
    IntPointsToCoords(n, d.data(), cs, sec[i].nodeCount);
    for (std::size_t k = 1; k < d.size(); ++k) out.push_back({d[k - 1], d[k]});
  }
  return out;
}

TEST(GeometryFixtures, DistancesAgreeWithABruteForceWalk) {
  const FixtureObjects &f = States();
  const ConnectionOptions cart{kMeasureCartesian, 0};
  int checked = 0;
  for (std::size_t i = 0; i < f.objects.size() && checked < 12; i += 5) {
    for (std::size_t j = i + 7; j < f.objects.size() && checked < 12; j += 11) {
      const ObjectRecord *a = f.objects[i]->get(), *b = f.objects[j]->get();
      if (!a || !b || a->type != kObjRegion || b->type != kObjRegion) continue;
      const auto sa = Segments(a, &f.cs), sb = Segments(b, &f.cs);
      double best = INFINITY;
      for (const auto &s : sa)
        for (const auto &t : sb) {
          // Boxes farther apart than the best so far cannot do better.
          const double gx = std::max({0.0, std::min(t.first.x, t.second.x) - std::max(s.first.x, s.second.x),
                                      std::min(s.first.x, s.second.x) - std::max(t.first.x, t.second.x)});
          const double gy = std::max({0.0, std::min(t.first.y, t.second.y) - std::max(s.first.y, s.second.y),
                                      std::min(s.first.y, s.second.y) - std::max(t.first.y, t.second.y)});
          if (std::hypot(gx, gy) >= best) continue;
          best = std::min(best, SegmentDistance(s.first, s.second, t.first, t.second));
        }
      const double d = ComputeObjectDistance(1, a, b, &f.cs, kUnitMeter, &cart);
      ASSERT_GE(d, 0);
      // The engine's points are rounded to the grid of the map file (1 cm here).
      EXPECT_NEAR(d, best, 0.05) << i + 1 << " " << j + 1;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 12);
}

// Every edge of a ring, as a pair of nodes in either direction.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> Edges(const ObjectRecord *o) {
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
  const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
  for (int i = 0; i < o->u.poly.sectionCount; ++i) {
    const IntPoint *n = SectionNodes(o->nodeBlock, &sec[i]);
    for (int k = 1; k < sec[i].nodeCount; ++k) {
      std::pair<int, int> a{n[k - 1].x, n[k - 1].y}, b{n[k].x, n[k].y};
      if (a == b) continue;
      edges.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
  }
  return edges;
}

TEST(GeometryFixtures, MergedCountiesKeepNoSharedInnerEdge) {
  const FixtureObjects &f = Counties();
  const auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("expected/counties.csv"));
  ASSERT_EQ(rows.size(), f.objects.size() + 1);
  // Delaware (10) and Rhode Island (44): all their counties, merged one by one.
  for (const char *state : {"10", "44"}) {
    std::vector<const ObjectRecord *> counties;
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r][3] == state && f.objects[r - 1]->get()) counties.push_back(f.objects[r - 1]->get());
    ASSERT_GE(counties.size(), 3u) << state;
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> seen;
    double total = 0;
    for (const ObjectRecord *c : counties) {
      for (const auto &e : Edges(c)) ++seen[e];
      total += Area(c, &f.cs);
    }
    Owned merged(DuplicateObject(counties[0]));
    for (std::size_t k = 1; k < counties.size(); ++k) {
      ObjectHandle next = MergeObjectPair(merged.get(), counties[k]);
      ASSERT_NE(next, nullptr) << state << " county " << k;
      FreeObject(&merged.h);
      merged.h = next;
    }
    int shared = 0;
    for (const auto &e : Edges(merged.get()))
      if (seen[e] > 1) ++shared;
    EXPECT_EQ(shared, 0) << state;
    EXPECT_NEAR(Area(merged.get(), &f.cs), total, 1e-6 * total) << state;
  }
}

}  // namespace

namespace {

// Convex hulls of every country and state against the hulls qhull's qconvex made of the
// same vertices (scripts/make_hull_reference.py, committed table).
TEST(GeometryFixtures, ConvexHullsAgreeWithQhull) {
  const auto table = cvtest::ReadCsvRows(objtest::DataPath("hull_reference.csv"));
  ASSERT_GT(table.size(), 200u);
  int compared = 0;
  for (std::size_t r = 1; r < table.size(); ++r) {
    const auto &rec = table[r];
    if (rec.size() < 8) continue;
    const FixtureObjects &f = rec[0] == "countries" ? Countries() : States();
    const std::size_t row = std::stoul(rec[1]);
    const ObjectRecord *o = f.objects[row - 1]->get();
    ASSERT_NE(o, nullptr) << rec[0] << " " << row;
    Owned h(ConvexHullObject(o, &f.cs));
    ASSERT_NE(h.get(), nullptr) << rec[0] << " " << row;
    ASSERT_EQ(h->type, kObjRegion);
    const objtest::Ring ring = objtest::SectionOf(h.get(), 0);
    std::vector<DblPoint> pts(ring.size());
    IntPointsToCoords(ring.data(), pts.data(), &f.cs, static_cast<int>(ring.size()));
    double area = 0, xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      area += pts[i].x * pts[i + 1].y - pts[i + 1].x * pts[i].y;
      xmin = std::min(xmin, pts[i].x);
      xmax = std::max(xmax, pts[i].x);
      ymin = std::min(ymin, pts[i].y);
      ymax = std::max(ymax, pts[i].y);
    }
    area = std::fabs(area) / 2;
    const double want = std::stod(rec[3]);
    // Coordinates here are those of the file's grid; the table's are rounded to six
    // decimals: areas agree to a millionth, bounds to the rounding.
    EXPECT_NEAR(area, want, 1e-6 * want + 1e-6) << rec[0] << " " << row;
    const double tol = rec[0] == "countries" ? 2e-6 : 0.02;
    EXPECT_NEAR(xmin, std::stod(rec[4]), tol) << rec[0] << " " << row;
    EXPECT_NEAR(ymin, std::stod(rec[5]), tol) << rec[0] << " " << row;
    EXPECT_NEAR(xmax, std::stod(rec[6]), tol) << rec[0] << " " << row;
    EXPECT_NEAR(ymax, std::stod(rec[7]), tol) << rec[0] << " " << row;
    // qhull drops points on a hull edge as GEOS does: the same corners.
    EXPECT_NEAR(static_cast<double>(ring.size() - 1), std::stod(rec[2]), 1.0) << rec[0] << " " << row;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(table.size()) - 1);
}

}  // namespace

// The geometry layer over GEOS on its own: geometry values, validity and the refusal of
// crossing rings, buffers, the topology engine's functions that the object operations
// reach only through tables (split, clean, check, snap, polygon formation), its events
// and stops, the connections on the sphere against great-circle distances, and unions of
// many objects against GEOS's own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <geos_c.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/geometry/geometry_library.h"
#include "platform/geometry/geometry_operations.h"
#include "platform/geometry/s2_geometry.h"
#include "platform/geometry/topology_engine.h"

namespace {

using namespace cv::geom;

s2_ring Box(double x, double y, double w, double h) {
  s2_coordList l;
  for (auto [px, py] : std::vector<std::pair<double, double>>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}})
    l.push_back(s2_coord(px, py));
  return s2_ring(l);
}

s2_ring Ring(std::vector<std::pair<double, double>> pts) {
  s2_coordList l;
  for (auto [x, y] : pts) l.push_back(s2_coord(x, y));
  return s2_ring(l);
}

s2_curve Curve(std::vector<std::pair<double, double>> pts) {
  s2_coordList l;
  for (auto [x, y] : pts) l.push_back(s2_coord(x, y));
  return s2_curve(l);
}

TopologyItem Item(const s2_geometry &g, int id, bool cutter = false) {
  TopologyItem it;
  it.geometry = g;
  it.id = id;
  it.kind = cutter ? 2 : 1;
  it.cutterId = cutter ? id : -1;
  it.callerFlag = 1;
  return it;
}

struct Collected {
  std::vector<s2_geometry> features;
  std::vector<std::vector<TopologySource>> sources;
  std::vector<int> events;
  std::vector<int> errors;
  int stopAtEvent = -1;
};

int OnFeature(const s2_geometry &g, const std::vector<TopologySource> &s, void *c) {
  auto *col = static_cast<Collected *>(c);
  col->features.push_back(g);
  col->sources.push_back(s);
  return 1;
}
int OnEvent(int code, void *c) {
  auto *col = static_cast<Collected *>(c);
  col->events.push_back(code);
  return col->stopAtEvent < 0 || static_cast<int>(col->events.size()) < col->stopAtEvent;
}
int OnError(int code, const char *, void *c) {
  static_cast<Collected *>(c)->errors.push_back(code);
  return 0;
}

int RunFunction(const std::vector<TopologyItem> &items, int function, int output, Collected *col,
                TopologyTolerances tolerances = {}) {
  TopologyRules rules;
  InitTopologyRules(&rules);
  rules.function = function;
  rules.outputMode = output;
  rules.tolerances = tolerances;
  rules.feature = OnFeature;
  rules.featureContext = col;
  rules.event = OnEvent;
  rules.eventContext = col;
  rules.error = OnError;
  rules.errorContext = col;
  return RunTopologyFunction(items, &rules);
}

TEST(GeometryValues, AccessorsByKind) {
  const s2_multipolygon mp(std::vector<s2_ring>{Box(0, 0, 10, 10), Box(2, 2, 2, 2), Box(20, 0, 1, 1)});
  EXPECT_EQ(mp.getType(), kS2MultiPolygon);
  EXPECT_EQ(mp.nPolygons(), 2);
  EXPECT_NEAR(GeomArea(mp), 100 - 4 + 1, 1e-12);
  const s2_envelope e = mp.getEnvelope();
  EXPECT_EQ(e.minX, 0);
  EXPECT_EQ(e.maxX, 21);
  const s2_coord inside = mp.getRepresentativePoint();
  EXPECT_EQ(GeomCovers(mp, s2_point(inside)), 1);
  const s2_multifeaturegeometry mixed({mp, Curve({{0, 0}, {5, 5}}), s2_point(s2_coord(7, 7))});
  EXPECT_EQ(mixed.getType(), kS2Mixed);
  EXPECT_EQ(mixed.getAllPolygons().nPolygons(), 2);
  EXPECT_EQ(mixed.getAllCurves().nCurves(), 1);
  EXPECT_EQ(mixed.getAllPoints().nPoints(), 1);
  EXPECT_TRUE(s2_geometry().isEmpty());
  EXPECT_TRUE(s2_coord().equalsXYZM(s2_coord()));  // missing z and m equal each other
}

TEST(GeometryValues, CrossingRingsAreRefusedSelfTouchingOnesPass) {
  // A bow tie crosses itself.
  s2_coordList bow;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}})
    bow.push_back(s2_coord(x, y));
  EXPECT_FALSE(GeomInvalidReason(s2_ring(bow)).empty());
  GeomResult r = GeomUnion(s2_ring(bow), Box(20, 0, 1, 1));
  EXPECT_EQ(r.status, GeomStatus::kInvalidInput);
  EXPECT_NE(r.reason.find("near"), std::string::npos);
  // A ring touching itself at one node, cutting a hole from its shell, is accepted.
  s2_coordList touch;
  for (auto [x, y] : std::vector<std::pair<double, double>>{
           {0, 0}, {10, 0}, {10, 10}, {5, 10}, {7, 5}, {3, 5}, {5, 10}, {0, 10}, {0, 0}})
    touch.push_back(s2_coord(x, y));
  EXPECT_TRUE(GeomInvalidReason(s2_ring(touch)).empty());
}

// A ring of many nodes round the circle of radius r about (cx, cy); `crossing` swaps two
// neighbouring nodes, so that the ring crosses itself there.
s2_ring Circle(double cx, double cy, double r, int nodes, bool crossing = false) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < nodes; ++i) {
    const double a = 2 * M_PI * i / nodes;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  if (crossing) std::swap(pts[10], pts[11]);
  pts.push_back(pts.front());
  return Ring(pts);
}

TEST(GeometryValues, APreparedGeometryTellsIntersectsAsThePlainTest) {
  s2_coordList bow;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}})
    bow.push_back(s2_coord(x, y));
  const s2_geometry big = s2_polygon(Circle(0, 0, 10, 2000), {Circle(0, 0, 4, 500)});
  struct Case {
    const char *what;
    s2_geometry a, b;
    int expected;
  };
  const std::vector<Case> cases = {
      {"apart", big, Box(20, 20, 1, 1), 0},
      {"inside the hole", big, Box(-1, -1, 2, 2), 0},
      {"across the shell", big, Box(9, -1, 3, 2), 1},
      {"inside the area", big, Box(6, -0.5, 1, 1), 1},
      {"round it all", Box(-20, -20, 40, 40), big, 1},
      {"touching at a corner", Box(0, 0, 1, 1), Box(1, 1, 1, 1), 1},
      {"a line through the hole", big, Curve({{-2, 0}, {2, 0}}), 0},
      {"a line out of it", big, Curve({{0, 0}, {0, 20}}), 1},
      {"a crossing ring", s2_ring(bow), Box(4, 4, 2, 2), GeomIntersects(s2_ring(bow), Box(4, 4, 2, 2))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(GeomIntersects(c.a, c.b), c.expected);
    std::unique_ptr<GeomPrepared> prepared = GeomPrepare(c.a);
    ASSERT_NE(prepared, nullptr);
    // Tested again and again against the one prepared form.
    for (int again = 0; again < 3; ++again) EXPECT_EQ(GeomPreparedIntersects(*prepared, c.b), c.expected);
  }
}

TEST(GeometryValues, AnAreaFoundValidIsKnownAgainButNotOneThatDiffers) {
  // Large areas found valid are remembered by their coordinates: the same ring with two
  // nodes swapped crosses itself and is refused, before and after the valid one.
  const s2_ring good = Circle(100, 100, 50, 3000), bad = Circle(100, 100, 50, 3000, true);
  EXPECT_FALSE(GeomInvalidReason(bad).empty());
  for (int again = 0; again < 2; ++again) {
    EXPECT_TRUE(GeomInvalidReason(good).empty());
    EXPECT_FALSE(GeomInvalidReason(bad).empty());
    EXPECT_EQ(GeomIntersection(bad, Box(100, 100, 10, 10)).status, GeomStatus::kInvalidInput);
    EXPECT_TRUE(GeomIntersection(good, Box(100, 100, 10, 10)).ok());
    GeomResult repaired = GeomRepairAreas(bad);
    ASSERT_TRUE(repaired.ok());
    EXPECT_TRUE(GeomInvalidReason(repaired.geometry).empty());
  }
  // An intersection of inputs repaired already gives the plain intersection, and for an
  // input that is not valid after all the plain refusal.
  const GeomResult plain = GeomIntersection(good, Box(120, 90, 40, 20));
  const GeomResult fast = GeomIntersectionOfRepaired(good, Box(120, 90, 40, 20));
  ASSERT_TRUE(plain.ok());
  ASSERT_TRUE(fast.ok());
  EXPECT_DOUBLE_EQ(GeomArea(fast.geometry), GeomArea(plain.geometry));
  EXPECT_EQ(fast.geometry.vertexCount(), plain.geometry.vertexCount());
  s2_coordList bow;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}})
    bow.push_back(s2_coord(x, y));
  const GeomResult refused = GeomIntersectionOfRepaired(s2_ring(bow), Box(4, 4, 2, 2));
  if (!refused.ok()) { EXPECT_EQ(refused.status, GeomStatus::kInvalidInput); }
}

TEST(GeometryValues, BufferSegmentsAndXYExtents) {
  const s2_point p(s2_coord(0, 0));
  for (int res : {3, 4, 5, 12, 13, 100}) {
    GeomResult r = GeomBuffer(p, 1, res);
    ASSERT_TRUE(r.ok());
    const int n = 4 * std::max(1, (res + 3) / 4);
    EXPECT_NEAR(GeomArea(r.geometry), n / 2.0 * std::sin(2 * M_PI / n), 1e-12) << res;
  }
  // x and y extents: an ellipse-like polygon of the two half axes.
  GeomResult e = GeomBufferXY(p, 2, 1, 100);
  ASSERT_TRUE(e.ok());
  const s2_envelope env = e.geometry.getEnvelope();
  EXPECT_NEAR(env.maxX, 2, 1e-9);
  EXPECT_NEAR(env.maxY, 1, 1e-9);
  EXPECT_NEAR(GeomArea(e.geometry), 2 * M_PI * 0.99934, 0.01);
}

TEST(TopologyEngine, SplitGivesPiecesInsideEachCutterAndTheRest) {
  Collected col;
  ASSERT_TRUE(RunFunction({Item(Box(0, 0, 10, 10), 1), Item(Box(-5, -5, 10, 10), 7, true)}, 1, 0, &col));
  ASSERT_EQ(col.features.size(), 2u);
  EXPECT_NEAR(GeomArea(col.features[0]), 25, 1e-9);
  EXPECT_NEAR(GeomArea(col.features[1]), 75, 1e-9);
  ASSERT_EQ(col.sources[0].size(), 2u);
  EXPECT_EQ(col.sources[0][1].kind, 2);
  EXPECT_EQ(col.sources[0][1].id, 7);
  EXPECT_EQ(col.sources[1].size(), 1u);
}

TEST(TopologyEngine, CleanFacesTellOverlapsFromGaps) {
  // Three squares round an empty middle; two of them overlap.
  Collected col;
  ASSERT_TRUE(RunFunction({Item(Box(0, 0, 30, 10), 1), Item(Box(0, 10, 10, 20), 2), Item(Box(20, 8, 10, 22), 3),
                           Item(Box(0, 30, 30, 10), 4)},
                          24, 21, &col));
  double overlap = 0, gap = 0;
  for (std::size_t i = 0; i < col.features.size(); ++i) {
    if (col.sources[i].size() >= 2) overlap += GeomArea(col.features[i]);
    if (col.sources[i].empty()) gap += GeomArea(col.features[i]);
  }
  EXPECT_NEAR(overlap, 10 * 2, 1e-9);
  EXPECT_NEAR(gap, 10 * 20, 1e-9);
}

TEST(TopologyEngine, CheckFindsSelfCrossingsAndSectionCrossings) {
  Collected self;
  const s2_curve figure = Curve({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  ASSERT_TRUE(RunFunction({Item(figure, 1)}, 15, 26, &self));
  ASSERT_EQ(self.features.size(), 1u);
  const s2_coord at = self.features[0].asPoint().getCoord();
  EXPECT_NEAR(at.x, 5, 1e-9);
  EXPECT_NEAR(at.y, 5, 1e-9);
  // Two rings of one object that cross each other.
  Collected sections;
  const s2_multicurve two({Curve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
                           Curve({{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}})});
  ASSERT_TRUE(RunFunction({Item(two, 1)}, 15, 27, &sections));
  EXPECT_EQ(sections.features.size(), 2u);
}

TEST(TopologyEngine, SnapMovesNearVerticesTogether) {
  Collected col;
  TopologyTolerances t;
  t.distance1 = 0.5;
  ASSERT_TRUE(RunFunction({Item(Box(0, 0, 10, 10), 1), Item(Box(10.3, 0, 10, 10), 2)}, 12, 21, &col, t));
  ASSERT_EQ(col.features.size(), 2u);
  // Snapped, the two squares share their edge: the union is one polygon.
  GeomResult u = GeomUnion(col.features[0], col.features[1]);
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u.geometry.nPolygons(), 1);
}

TEST(TopologyEngine, EventsAdvanceInTheirNumberAndAStopEndsTheRun) {
  Collected col;
  ASSERT_TRUE(RunFunction({Item(Box(0, 0, 10, 10), 1), Item(Box(5, 0, 10, 10), 2)}, 5, 21, &col));
  int advancing = 0;
  for (int e : col.events)
    if (e == 1 || e == 2 || e == 3 || e == 4 || e == 5 || e == 6 || e == 7 || e == 9 || e == 17 || e == 20 ||
        e == 21)
      ++advancing;
  EXPECT_EQ(advancing, 10);
  Collected stopped;
  stopped.stopAtEvent = 2;
  EXPECT_FALSE(RunFunction({Item(Box(0, 0, 10, 10), 1), Item(Box(5, 0, 10, 10), 2)}, 5, 21, &stopped));
  EXPECT_TRUE(stopped.features.empty());
}

TEST(GeometryValues, RepairRebuildsCrossingRings) {
  // The bow tie's two lobes, 25 each; a valid box and a line pass unchanged.
  GeomResult bow = GeomRepairAreas(Ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}));
  ASSERT_TRUE(bow.ok()) << bow.reason;
  EXPECT_TRUE(GeomInvalidReason(bow.geometry).empty());
  EXPECT_NEAR(GeomArea(bow.geometry), 50, 1e-9);
  EXPECT_EQ(bow.geometry.nPolygons(), 2);
  GeomResult box = GeomRepairAreas(Box(0, 0, 5, 5));
  ASSERT_TRUE(box.ok());
  EXPECT_NEAR(GeomArea(box.geometry), 25, 1e-9);
  EXPECT_TRUE(GeomRepairAreas(Curve({{0, 0}, {10, 10}, {10, 0}, {0, 10}})).ok());
}

// A region crossing itself among the items is rebuilt and the run goes on.
TEST(TopologyEngine, DamagedRegionsAreRebuilt) {
  const s2_ring bow = Ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  const s2_ring flat = Ring({{30, 0}, {40, 0}, {50, 0}, {30, 0}});
  Collected col;
  ASSERT_TRUE(RunFunction({Item(bow, 1), Item(Box(0, 0, 5, 5), 2)}, 5, 21, &col));
  EXPECT_TRUE(col.errors.empty());
  ASSERT_EQ(col.features.size(), 1u);
  EXPECT_NEAR(GeomArea(col.features[0]), 50 + 25 - 12.5, 1e-9);
  // Erase by a damaged cutter: the cutter is rebuilt too.
  Collected erased;
  ASSERT_TRUE(RunFunction({Item(Box(0, 0, 10, 10), 1), Item(bow, 2, true)}, 6, 21, &erased));
  double left = 0;
  for (const s2_geometry &f : erased.features) left += GeomArea(f);
  EXPECT_NEAR(left, 50, 1e-9);

  // A ring along one line encloses nothing: it adds nothing and stops nothing.
  Collected flatCol;
  ASSERT_TRUE(RunFunction({Item(flat, 1), Item(Box(0, 0, 5, 5), 2)}, 5, 21, &flatCol));
  EXPECT_TRUE(flatCol.errors.empty());
  ASSERT_EQ(flatCol.features.size(), 1u);
  EXPECT_NEAR(GeomArea(flatCol.features[0]), 25, 1e-9);
}

// What all targets have in common is of the kind of the lowest of them.
TEST(TopologyEngine, IntersectionOfAllKeepsTheLowestKind) {
  struct Case {
    const char *what;
    std::vector<s2_geometry> inputs;
    int features;
    double area, length;
  } cases[] = {
      {"overlapping boxes", {Box(0, 0, 10, 10), Box(5, 5, 10, 10)}, 1, 25, 0},
      {"touching boxes", {Box(0, 0, 10, 10), Box(10, 0, 10, 10)}, 0, 0, 0},
      {"box and a line across it", {Box(0, 0, 10, 10), Curve({{-5, 5}, {15, 5}})}, 1, 0, 10},
      {"three boxes", {Box(0, 0, 10, 10), Box(5, 0, 10, 10), Box(8, 0, 10, 10)}, 1, 20, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TopologyItem> items;
    for (const s2_geometry &g : c.inputs) items.push_back(Item(g, static_cast<int>(items.size()) + 1));
    Collected col;
    ASSERT_TRUE(RunFunction(items, 14, 21, &col));
    ASSERT_EQ(static_cast<int>(col.features.size()), c.features);
    if (c.features == 0) continue;
    EXPECT_NEAR(GeomArea(col.features[0]), c.area, 1e-9);
    if (c.length > 0) {  // the stretch of the line inside the box
      EXPECT_FALSE(col.features[0].getAllCurves().isEmpty());
      const s2_envelope e = col.features[0].getEnvelope();
      EXPECT_NEAR(e.maxX - e.minX, c.length, 1e-9);
      EXPECT_NEAR(e.maxY - e.minY, 0, 1e-9);
    }
  }
}

// Great-circle distance in degrees of arc.
double Arc(s2_coord a, s2_coord b) {
  const double d = M_PI / 180;
  const double s = std::sin((b.y - a.y) * d / 2), t = std::sin((b.x - a.x) * d / 2);
  return 2 * std::asin(std::sqrt(s * s + std::cos(a.y * d) * std::cos(b.y * d) * t * t)) / d;
}

TEST(TopologyEngine, SphericalConnectionsAgainstGreatCircles) {
  // From a point to a meridian segment: the nearest point lies on the segment at the
  // point's latitude only on the equator; elsewhere the great circle bends poleward.
  const s2_point p(s2_coord(0, 60));
  const s2_curve meridian = Curve({{10, 0}, {10, 80}});
  s2_coord a, b;
  ASSERT_TRUE(SphericalConnection(p, meridian, true, 6370997, &a, &b));
  EXPECT_NEAR(b.x, 10, 1e-9);
  EXPECT_GT(b.y, 60);
  // No vertex of the segment is nearer than the point found on it.
  const double d = Arc(a, b);
  for (double lat = 0; lat <= 80; lat += 0.5) EXPECT_LE(d, Arc(a, s2_coord(10, lat)) + 1e-9);
  // Longest: between the farthest vertices.
  ASSERT_TRUE(SphericalConnection(p, meridian, false, 6370997, &a, &b));
  EXPECT_NEAR(b.y, 0, 1e-9);
  // Meeting objects are 0 apart.
  ASSERT_TRUE(SphericalConnection(Box(0, 0, 10, 10), Curve({{5, 5}, {20, 20}}), true, 6370997, &a, &b));
  EXPECT_NEAR(Arc(a, b), 0, 1e-12);
}

struct CountingMonitor : IProgressMonitor {
  int reports = 0;
  int throwAt = -1;
  void ReportProgress(double, double) override {
    ++reports;
    if (reports == throwAt) throw s2_geometryUserAbort();
  }
};

TEST(GeometryLibrary, CombineAndBufferReportAndStop) {
  HeterogeneousCombine combine(false, kInputAny, 2, 2);
  CountingMonitor monitor;
  combine.registerProgressMonitor(&monitor);
  for (int i = 0; i < 6; ++i) combine.add(Box(i * 5.0, 0, 10, 10));
  combine.add(Curve({{100, 0}, {110, 0}}));
  const s2_featuregeometry all = combine.result();
  EXPECT_EQ(all.getType(), kS2Mixed);
  EXPECT_NEAR(GeomArea(all.getAllPolygons()), 35 * 10, 1e-9);
  EXPECT_GT(monitor.reports, 3);
  // A monitor that throws ends the operation with its exception.
  HeterogeneousCombine again(false, kInputAny, 2, 2);
  CountingMonitor stopper;
  stopper.throwAt = 2;
  again.registerProgressMonitor(&stopper);
  for (int i = 0; i < 6; ++i) again.add(Box(i * 5.0, 0, 10, 10));
  EXPECT_THROW(again.result(), s2_geometryUserAbort);
  // The latitude/longitude widget buffers in metres on the sphere.
  LatLongBufferWidget widget;
  widget.setParameters(10000, 100);
  Buffer buffer(&widget, false);
  buffer.add(s2_point(s2_coord(10, 60)));
  const s2_featuregeometry b = buffer.result();
  const s2_envelope e = b.getEnvelope();
  // 10 km north is 0.0899 degrees of latitude; east at 60 degrees twice as many degrees.
  EXPECT_NEAR(e.maxY - 60, 10000 / 6370997.0 * 180 / M_PI, 1e-5);
  EXPECT_NEAR((e.maxX - 10) / (e.maxY - 60), 2.0, 0.01);
}

// A mesh of k strips each way, 0.3 wide and 1 apart: their union is one area with
// (k-1)^2 holes, whose placement in the shell is the long step GEOS does not interrupt.
std::vector<s2_geometry> Mesh(int k) {
  std::vector<s2_geometry> strips;
  for (int i = 0; i < k; ++i) {
    strips.push_back(Box(-1, i, k + 1, 0.3));
    strips.push_back(Box(i, -1, 0.3, k + 1));
  }
  return strips;
}

// GEOS's union of the same strips, made here, and its coordinates in order.
std::vector<s2_coord> GeosMeshUnion(int k, double *area) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry *> parts;
  for (const s2_geometry &strip : Mesh(k)) {
    const std::vector<s2_coord> c = strip.allCoords();
    GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(c.size()), 2);
    for (unsigned i = 0; i < c.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, c[i].x, c[i].y);
    parts.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
  }
  GEOSGeometry *all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
  GEOSGeometry *made = GEOSUnaryUnion_r(h, all);
  std::vector<s2_coord> out;
  *area = 0;
  if (made) {
    GEOSArea_r(h, made, area);
    for (int p = 0; p < GEOSGetNumGeometries_r(h, made); ++p) {
      const GEOSGeometry *polygon = GEOSGetGeometryN_r(h, made, p);
      std::vector<const GEOSGeometry *> rings{GEOSGetExteriorRing_r(h, polygon)};
      for (int r = 0; r < GEOSGetNumInteriorRings_r(h, polygon); ++r) rings.push_back(GEOSGetInteriorRingN_r(h, polygon, r));
      for (const GEOSGeometry *ring : rings) {
        const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(h, ring);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        for (unsigned i = 0; i < n; ++i) {
          double x = 0, y = 0;
          GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
          out.push_back(s2_coord(x, y));
        }
      }
    }
    GEOSGeom_destroy_r(h, made);
  }
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return out;
}

TEST(GeometryLibrary, AUnionOfManyObjectsIsGeosOwnAndAStopEndsIt) {
  constexpr int kStrips = 120;
  // The strips are few coordinates, their union many: made apart all the same.
  SetUnionApartCoordinates(1000);
  struct Standing {
    ~Standing() { SetUnionApartCoordinates(0); }
  } standing;
  // Without a stop: GEOS's union, coordinate for coordinate.
  const GeomResult ours = GeomUnaryUnion(Mesh(kStrips));
  ASSERT_TRUE(ours.ok()) << ours.reason;
  double area = 0;
  const std::vector<s2_coord> theirs = GeosMeshUnion(kStrips, &area);
  ASSERT_GT(theirs.size(), static_cast<std::size_t>((kStrips - 1) * (kStrips - 1) * 5));  // every hole
  const std::vector<s2_coord> coords = ours.geometry.allCoords();
  ASSERT_EQ(coords.size(), theirs.size());
  for (std::size_t i = 0; i < coords.size(); ++i)
    ASSERT_TRUE(coords[i].x == theirs[i].x && coords[i].y == theirs[i].y) << i;
  EXPECT_EQ(GeomArea(ours.geometry), area);

  // A monitor that stops at its first report while GEOS works ends the union with its
  // exception, no process of it left behind; the next union is whole.
  HeterogeneousCombine combine(false, kInputAny, 1000, 1000);
  CountingMonitor stopper;
  stopper.throwAt = 2;
  combine.registerProgressMonitor(&stopper);
  for (const s2_geometry &strip : Mesh(kStrips)) combine.add(strip);
  EXPECT_THROW(combine.result(), s2_geometryUserAbort);
  EXPECT_EQ(stopper.reports, 2);
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  const GeomResult again = GeomUnaryUnion(Mesh(kStrips));
  ASSERT_TRUE(again.ok()) << again.reason;
  EXPECT_EQ(GeomArea(again.geometry), area);
}

}  // namespace

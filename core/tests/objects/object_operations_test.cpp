// Operations on one or two objects: union into collections, erase, overlap, crossing
// nodes, node overlay, convex hull, shared boundary, connecting lines and distances,
// overlap areas, buffers of width 0 and the resolution limits. Objects are made in a
// non-Earth system of scale 1, so coordinates are the integers given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"
#include "shape_support.h"

namespace {
namespace object_operations_test {

using namespace cv;
using objtest::MakeMultipoint;
using objtest::MakePolyline;
using objtest::MakeRectLike;
using objtest::MakeRegion;
using objtest::Owned;
using objtest::Ring;
using objtest::SectionOf;

Ring Square(int x, int y, int size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

Owned Point(int x, int y) {
  Owned p;
  ObjectRecord *r = nullptr;
  NewObject(&p.h, &r, kObjPoint, 0);
  IntPoint at{x, y};
  SetPointObject(r, &at, nullptr);
  r->mbr = IntRect{x, y, x, y};
  return p;
}

class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeUnitNonEarthCoordSys(&cs);
    ClearErrors();
  }
  double Area(const ObjectRecord *o) {
    return ComputeObjectArea(o, &cs, AreaUnitOf(CoordSysUnits(&cs)), kMeasureCartesian, nullptr);
  }
  CoordSys cs;
};

TEST_F(Operations, CombineOfAreasIsTheirUnion) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(5, 5, 10)}));
  Owned u(CombineObjects(a.get(), b.get(), &cs));
  ASSERT_NE(u.get(), nullptr);
  ASSERT_EQ(u->type, kObjRegion);
  EXPECT_NEAR(Area(u.get()), 175, 1e-9);
  EXPECT_EQ(u->u.poly.sectionCount, 1);
}

TEST_F(Operations, CombineOfRegionAndPolylineIsACollection) {
  Owned a(MakeRegion({Square(0, 0, 10)})), l(MakePolyline({{{20, 0}, {30, 0}}}));
  Owned c(CombineObjects(a.get(), l.get(), &cs));
  ASSERT_NE(c.get(), nullptr);
  ASSERT_EQ(c->type, kObjCollection);
  EXPECT_NE(c->partHandles[kPartRegion], nullptr);
  EXPECT_NE(c->partHandles[kPartPolyline], nullptr);
  // A collection with a region merges a further region into its region part.
  Owned b(MakeRegion({Square(5, 0, 10)}));
  Owned c2(CombineObjects(c.get(), b.get(), &cs));
  ASSERT_NE(c2.get(), nullptr);
  ASSERT_EQ(c2->type, kObjCollection);
  ASSERT_NE(c2->partHandles[kPartRegion], nullptr);
  EXPECT_NEAR(Area(c2->partHandles[kPartRegion]), 150, 1e-9);
  EXPECT_EQ(c2->partHandles[kPartRegion]->u.poly.sectionCount, 1);
}

TEST_F(Operations, CombineOfPointsIsAMultipoint) {
  Owned p = Point(1, 1), q = Point(5, 5);
  Owned u(CombineObjects(p.get(), q.get(), &cs));
  ASSERT_NE(u.get(), nullptr);
  ASSERT_EQ(u->type, kObjMultipoint);
  EXPECT_EQ(u->u.multipoint.nodeCount, 2);
}

TEST_F(Operations, EraseCoveringEverythingGivesAnEmptyRegion) {
  Owned t(MakeRegion({Square(2, 2, 4)})), e(MakeRegion({Square(0, 0, 10)}));
  Owned r(EraseObject(t.get(), e.get(), &cs));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(r->type, kObjRegion);
  EXPECT_TRUE(IsObjectEmpty(r.get()));
  // A non-area eraser gives nothing.
  Owned l(MakePolyline({{{0, 0}, {10, 10}}}));
  EXPECT_EQ(EraseObject(t.get(), l.get(), &cs), nullptr);
}

TEST_F(Operations, EraseLeavesTheRestWithItsHole) {
  Owned t(MakeRegion({Square(0, 0, 10)})), e(MakeRegion({Square(3, 3, 4)}));
  Owned r(EraseObject(t.get(), e.get(), &cs));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_NEAR(Area(r.get()), 100 - 16, 1e-9);
  EXPECT_EQ(r->u.poly.sectionCount, 2);
  // A line erased by a region keeps the parts outside.
  Owned l(MakePolyline({{{-5, 5}, {15, 5}}}));
  Owned rest(EraseObject(l.get(), e.get(), &cs));
  ASSERT_NE(rest.get(), nullptr);
  EXPECT_EQ(rest->type, kObjPolyline);
  EXPECT_EQ(rest->u.poly.sectionCount, 2);
}

TEST_F(Operations, OverlapOfApartObjectsIsAnEmptyRegion) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(50, 50, 10)}));
  Owned r(OverlapObjects(a.get(), b.get(), &cs));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(r->type, kObjRegion);
  EXPECT_TRUE(IsObjectEmpty(r.get()));
  Owned c(MakeRegion({Square(5, 0, 10)}));
  Owned o(OverlapObjects(a.get(), c.get(), &cs));
  ASSERT_NE(o.get(), nullptr);
  EXPECT_NEAR(Area(o.get()), 50, 1e-9);
}

TEST_F(Operations, OverlapOfTwoPolylinesIsThePolylineOfTheirCrossings) {
  Owned a(MakePolyline({{{0, 0}, {10, 10}, {20, 0}}})), b(MakePolyline({{{0, 5}, {20, 5}}}));
  Owned r(OverlapObjects(a.get(), b.get(), &cs));
  ASSERT_NE(r.get(), nullptr);
  ASSERT_EQ(r->type, kObjPolyline);
  const Ring nodes = SectionOf(r.get(), 0);
  ASSERT_EQ(nodes.size(), 2u);
  // In order along the first object.
  EXPECT_EQ(nodes[0].x, 5);
  EXPECT_EQ(nodes[0].y, 5);
  EXPECT_EQ(nodes[1].x, 15);
}

TEST_F(Operations, IntersectNodesModes) {
  // b runs along a's stretch from 10 to 20 and crosses a at 30.
  Owned a(MakePolyline({{{0, 0}, {40, 0}}}));
  Owned b(MakePolyline({{{10, 0}, {20, 0}, {25, 5}, {30, 0}, {35, -5}}}));
  struct Case {
    int mode;
    std::vector<int> xs;  // of the nodes, in order; -1: no object
  } cases[] = {{1, {30}}, {2, {10, 20}}, {6, {10, 20}}, {3, {10, 20, 30}}, {7, {10, 20, 30}}, {4, {-1}}, {5, {-1}},
               {0, {-1}}, {8, {-1}}};
  for (const Case &c : cases) {
    Owned r(IntersectObjectNodes(a.get(), b.get(), c.mode, &cs));
    if (c.xs[0] < 0) {
      EXPECT_EQ(r.get(), nullptr) << c.mode;
      continue;
    }
    ASSERT_NE(r.get(), nullptr) << c.mode;
    const Ring nodes = SectionOf(r.get(), 0);
    std::vector<int> xs;
    for (const IntPoint &p : nodes) xs.push_back(p.x);
    EXPECT_EQ(xs, c.xs) << c.mode;
  }
}

TEST_F(Operations, OverlayNodesAddsTheCrossings) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakePolyline({{{5, -5}, {5, 15}}}));
  Owned r(OverlayObjectNodes(a.get(), b.get(), &cs));
  ASSERT_NE(r.get(), nullptr);
  ASSERT_EQ(r->type, kObjRegion);
  // Four corners and two crossings, plus the closing node.
  EXPECT_EQ(SectionOf(r.get(), 0).size(), 7u);
  EXPECT_NEAR(Area(r.get()), 100, 1e-9);
}

TEST_F(Operations, ConvexHullAndTooFewPoints) {
  Owned m(MakeMultipoint({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {3, 7}}));
  Owned h(ConvexHullObject(m.get(), &cs));
  ASSERT_NE(h.get(), nullptr);
  ASSERT_EQ(h->type, kObjRegion);
  EXPECT_NEAR(Area(h.get()), 100, 1e-9);
  EXPECT_EQ(SectionOf(h.get(), 0).size(), 5u);
  // Two points: refused with 1432.
  Owned two(MakeMultipoint({{0, 0}, {10, 0}}));
  EXPECT_EQ(ConvexHullObject(two.get(), &cs), nullptr);
  EXPECT_TRUE(HasError(kMsgHullTooFewPoints));
  ClearErrors();
  // Collinear points: the hull is a line, dropped with the same message.
  Owned line(MakeMultipoint({{0, 0}, {5, 0}, {10, 0}}));
  Owned none(ConvexHullObject(line.get(), &cs));
  EXPECT_TRUE(none.get() == nullptr || IsObjectEmpty(none.get()));
  EXPECT_TRUE(HasError(kMsgHullTooFewPoints));
}

TEST_F(Operations, SharedBoundary) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(10, 0, 10)}));
  Owned s(SharedBoundaryObject(a.get(), b.get(), &cs));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_NEAR(ComputeObjectLength(s.get(), &cs, CoordSysUnits(&cs), kMeasureCartesian, 0), 10, 1e-9);
  Owned c(MakeRegion({Square(30, 0, 10)}));
  EXPECT_EQ(SharedBoundaryObject(a.get(), c.get(), &cs), nullptr);
}

TEST_F(Operations, ConnectObjectsShortestAndLongest) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(20, 0, 10)}));
  const ConnectionOptions cart{kMeasureCartesian, 0};
  Owned s(ConnectObjects(1, a.get(), b.get(), &cs, &cart));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_NEAR(ComputeObjectLength(s.get(), &cs, CoordSysUnits(&cs), kMeasureCartesian, 0), 10, 1e-9);
  Owned l(ConnectObjects(0, a.get(), b.get(), &cs, &cart));
  ASSERT_NE(l.get(), nullptr);
  EXPECT_NEAR(ComputeObjectLength(l.get(), &cs, CoordSysUnits(&cs), kMeasureCartesian, 0), std::hypot(30, 10), 1e-9);
  // Two points: the segment between them.
  Owned p = Point(0, 0), q = Point(3, 4);
  Owned pq(ConnectObjects(1, p.get(), q.get(), &cs, &cart));
  ASSERT_NE(pq.get(), nullptr);
  EXPECT_EQ(SectionOf(pq.get(), 0).size(), 2u);
  // With the overlap check a polyline starting inside the region connects at that node.
  Owned inside(MakePolyline({{{5, 5}, {50, 50}}}));
  const ConnectionOptions check{kMeasureCartesian, 1};
  Owned z(ConnectObjects(1, a.get(), inside.get(), &cs, &check));
  ASSERT_NE(z.get(), nullptr);
  const Ring nodes = SectionOf(z.get(), 0);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].x, 5);
  EXPECT_EQ(nodes[1].x, 5);
  // Spherical is refused in a non-Earth system.
  const ConnectionOptions sph{kMeasureSpherical, 0};
  EXPECT_EQ(ConnectObjects(1, a.get(), b.get(), &cs, &sph), nullptr);
  EXPECT_EQ(ComputeObjectDistance(1, a.get(), b.get(), &cs, CoordSysUnits(&cs), &sph), -1);
}

TEST_F(Operations, AreaAndProportionOverlap) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(5, 0, 10)}));
  double area = 0, share = 0;
  ASSERT_TRUE(ComputeAreaOverlap(a.get(), b.get(), &area, &cs, AreaUnitOf(CoordSysUnits(&cs)), 0));
  EXPECT_NEAR(area, 50, 1e-9);
  ASSERT_TRUE(ComputeProportionOverlap(a.get(), b.get(), &share, &cs));
  EXPECT_NEAR(share, 0.5, 1e-12);
  Owned l(MakePolyline({{{0, 0}, {1, 1}}}));
  EXPECT_FALSE(ComputeAreaOverlap(a.get(), l.get(), &area, &cs, AreaUnitOf(CoordSysUnits(&cs)), 0));
  // A first object of no area divides by the double epsilon: a huge but finite share.
  Owned flat(MakeRegion({{{0, 0}, {10, 0}, {20, 0}}}));
  ASSERT_TRUE(ComputeProportionOverlap(flat.get(), b.get(), &share, &cs));
  EXPECT_EQ(share, 0);
}

TEST_F(Operations, BufferOfWidthZeroAndResolutionLimits) {
  Owned e(MakeRectLike(kObjEllipse, 0, 0, 100, 50));
  Owned r(BufferObjectNative(e.get(), 0, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(r->type, kObjRegion);
  Owned p(MakePolyline({{{0, 0}, {5, 5}, {10, 0}}}));
  Owned pc(BufferObjectNative(p.get(), 0, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr));
  ASSERT_NE(pc.get(), nullptr);
  EXPECT_EQ(pc->type, kObjPolyline);
  EXPECT_EQ(SectionOf(pc.get(), 0).size(), 3u);
  struct Limit {
    int value;
    bool ok;
  } limits[] = {{2, false}, {3, true}, {12, true}, {500, true}, {501, false}};
  for (const Limit &l : limits) EXPECT_EQ(GetBufferResolutionLimits(l.value, nullptr, nullptr, nullptr), l.ok);
  std::int32_t lo = 0, hi = 0, def = 0;
  GetBufferResolutionLimits(12, &lo, &hi, &def);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 500);
  EXPECT_EQ(def, 12);
}

TEST_F(Operations, NegativeBufferShrinksARegion) {
  Owned a(MakeRegion({Square(0, 0, 100)}));
  Owned r(BufferObjectNative(a.get(), -10, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_NEAR(Area(r.get()), 80 * 80, 1.0);
  // Eroded away entirely: an empty region.
  Owned gone(BufferObjectNative(a.get(), -60, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr));
  ASSERT_NE(gone.get(), nullptr);
  EXPECT_TRUE(IsObjectEmpty(gone.get()));
}

TEST_F(Operations, ARegionCrossingItselfIsRebuiltFromItsRings) {
  // A bow tie: its ring crosses itself at (5, 5). Its two lobes are what it encloses; the
  // square takes the right one and the left one stays.
  Owned bow(MakeRegion({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, false));
  Owned b(MakeRegion({Square(5, 0, 10)}));
  ClearErrors();
  Owned rest(EraseObject(bow.get(), b.get(), &cs));
  ASSERT_NE(rest.get(), nullptr);
  EXPECT_FALSE(HasError(kMsgInvalidRegion));
  EXPECT_EQ(rest->mbr.x1, 0);
  EXPECT_EQ(rest->mbr.x2, 5);
  EXPECT_EQ(rest->mbr.y1, 0);
  EXPECT_EQ(rest->mbr.y2, 10);
}

TEST_F(Operations, OffsetCopyMovesTheObject) {
  Owned a(MakeRegion({Square(0, 0, 10)}));
  Owned m(OffsetObjectCopy(a.get(), 5, 90, CoordSysUnits(&cs), kMeasureCartesian, &cs));
  ASSERT_NE(m.get(), nullptr);
  EXPECT_EQ(m->mbr.y1, 5);
  EXPECT_EQ(m->mbr.x1, 0);
  EXPECT_EQ(a->mbr.y1, 0);  // the input stays
}

TEST_F(Operations, RotateObjectNodesTurnsCounterClockwise) {
  Owned l(MakePolyline({{{10, 0}, {20, 0}}}));
  IntPoint origin{0, 0};
  ASSERT_TRUE(RotateObjectNodes(l.get(), &cs, &origin, 900) >= 0);
  const Ring n = SectionOf(l.get(), 0);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].x, 0);
  EXPECT_EQ(n[0].y, 10);
  EXPECT_EQ(n[1].y, 20);
}

}  // namespace object_operations_test
}  // namespace

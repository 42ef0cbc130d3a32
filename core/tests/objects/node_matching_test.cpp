// Merging regions along their shared nodes, stepping round views, and the crossing
// point of two integer segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_operations.h"
#include "shape_support.h"

namespace {
namespace node_matching_test {

using namespace cv;
using objtest::MakePolyline;
using objtest::MakeRegion;
using objtest::Owned;
using objtest::Ring;
using objtest::SectionOf;

Ring Square(int x, int y, int size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

// The distinct nodes of every ring, as sets, for comparisons that ignore the start.
std::vector<std::set<std::pair<int, int>>> Rings(const ObjectRecord *r) {
  std::vector<std::set<std::pair<int, int>>> out;
  for (int i = 0; i < r->u.poly.sectionCount; ++i) {
    std::set<std::pair<int, int>> s;
    for (const IntPoint &p : SectionOf(r, i)) s.insert({p.x, p.y});
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double Area(const ObjectRecord *r) {
  CoordSys cs;
  MakeUnitNonEarthCoordSys(&cs);
  return ComputeObjectArea(r, &cs, AreaUnitOf(CoordSysUnits(&cs)), kMeasureCartesian, nullptr);
}

TEST(NodeMatching, AdjacentSquaresMergeIntoOneRingOfSixNodes) {
  Owned a(MakeRegion({Square(0, 0, 1)})), b(MakeRegion({Square(1, 0, 1)}));
  Owned m(MergeObjectPair(a.get(), b.get()));
  ASSERT_NE(m.get(), nullptr);
  ASSERT_EQ(m->u.poly.sectionCount, 1);
  const Ring ring = SectionOf(m.get(), 0);
  ASSERT_EQ(ring.size(), 7u);  // six distinct nodes and the closing one
  const std::set<std::pair<int, int>> want{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  EXPECT_EQ(Rings(m.get())[0], want);
  EXPECT_NEAR(Area(m.get()), 2, 1e-12);
  // The inputs are untouched.
  EXPECT_EQ(SectionOf(a.get(), 0).size(), 5u);
}

TEST(NodeMatching, ApartAndTouchingRegionsKeepAllTheirRings) {
  Owned a(MakeRegion({Square(0, 0, 1)})), far(MakeRegion({Square(5, 5, 1)}));
  Owned m(MergeObjectPair(a.get(), far.get()));
  ASSERT_NE(m.get(), nullptr);
  EXPECT_EQ(m->u.poly.sectionCount, 2);
  // Touching at one node only: nothing recorded, both rings kept.
  Owned corner(MakeRegion({Square(1, 1, 1)}));
  Owned t(MergeObjectPair(a.get(), corner.get()));
  ASSERT_NE(t.get(), nullptr);
  EXPECT_EQ(t->u.poly.sectionCount, 2);
  EXPECT_NEAR(Area(t.get()), 2, 1e-12);
}

TEST(NodeMatching, OverlapWithoutSharedNodesKeepsBothRings) {
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(5, 5, 10)}));
  Owned m(MergeObjectPair(a.get(), b.get()));
  ASSERT_NE(m.get(), nullptr);
  EXPECT_EQ(m->u.poly.sectionCount, 2);
}

TEST(NodeMatching, AWholeRingSharedDropsOutWithItsPartner) {
  // b fills a's hole exactly: the hole and b's ring run the same nodes the other way.
  Owned a(MakeRegion({Square(0, 0, 20), Square(10, 10, 2)}));
  Owned b(MakeRegion({Square(10, 10, 2)}));
  Owned m(MergeObjectPair(a.get(), b.get()));
  ASSERT_NE(m.get(), nullptr);
  ASSERT_EQ(m->u.poly.sectionCount, 1);
  const std::set<std::pair<int, int>> want{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  EXPECT_EQ(Rings(m.get())[0], want);
  EXPECT_NEAR(Area(m.get()), 400, 1e-9);
}

TEST(NodeMatching, RingsTurnedEitherWayStillMerge) {
  // The second square given clockwise: the shared edge runs the same way in both as
  // stored; the merge still drops it.
  Owned a(MakeRegion({Square(0, 0, 1)}));
  Owned b(MakeRegion({{{1, 0}, {1, 1}, {2, 1}, {2, 0}}}));
  Owned m(MergeObjectPair(a.get(), b.get()));
  ASSERT_NE(m.get(), nullptr);
  ASSERT_EQ(m->u.poly.sectionCount, 1);
  EXPECT_EQ(Rings(m.get())[0].size(), 6u);
}

TEST(NodeMatching, ThreeSquaresInARowMergeStepByStep) {
  Owned a(MakeRegion({Square(0, 0, 1)})), b(MakeRegion({Square(1, 0, 1)})), c(MakeRegion({Square(2, 0, 1)}));
  Owned ab(MergeObjectPair(a.get(), b.get()));
  ASSERT_NE(ab.get(), nullptr);
  Owned abc(MergeObjectPair(ab.get(), c.get()));
  ASSERT_NE(abc.get(), nullptr);
  ASSERT_EQ(abc->u.poly.sectionCount, 1);
  EXPECT_NEAR(Area(abc.get()), 3, 1e-12);
  EXPECT_EQ(Rings(abc.get())[0].size(), 8u);
}

TEST(NodeMatching, StepViewNodeWrapsRoundRingsOnly) {
  Owned region(MakeRegion({Square(0, 0, 1)}, false)), line(MakePolyline({{{0, 0}, {1, 0}, {2, 0}}}, false));
  NodeMatchView rv{region.get(), region.get(), LockObjectSections(region.get(), 1), nullptr, 1, 1, 0};
  rv.lockedBlock = rv.sections;
  NodeMatch e0{0, 0, 0}, e3{3, 0, 0};
  IntPoint *first = ViewNodeAddress(&rv, &e0);
  IntPoint *lastButOne = ViewNodeAddress(&rv, &e3);
  EXPECT_EQ(StepViewNode(&rv, 0, lastButOne, 1), first);
  EXPECT_EQ(StepViewNode(&rv, 0, first, 0), lastButOne);
  NodeMatchView lv{line.get(), line.get(), LockObjectSections(line.get(), 1), nullptr, 1, 0, 0};
  NodeMatch l0{0, 0, 0}, l2{2, 0, 0};
  EXPECT_EQ(StepViewNode(&lv, 0, ViewNodeAddress(&lv, &l0), 0), nullptr);
  EXPECT_EQ(StepViewNode(&lv, 0, ViewNodeAddress(&lv, &l2), 1), nullptr);
}

TEST(NodeMatching, SegmentIntersectionPoint) {
  struct Case {
    IntPoint p1, p2, q1, q2;
    int found;
    IntPoint at;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},          // crossing
      {{0, 0}, {10, 0}, {10, 0}, {20, 5}, 1, {10, 0}},          // shared end
      {{0, 0}, {10, 0}, {5, 0}, {10, 0}, 1, {10, 0}},           // shared end, collinear overlap
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, {0, 0}},            // parallel, distinct
      {{2, 0}, {10, 0}, {0, 0}, {5, 0}, 1, {2, 0}},             // collinear overlap: p1 in q's range
      {{0, 0}, {0, 10}, {-5, 5}, {5, 5}, 1, {0, 5}},            // p vertical
      {{0, 0}, {10, 0}, {20, -5}, {20, 5}, 0, {0, 0}},          // apart
      {{0, 0}, {0, 10}, {0, 5}, {0, 20}, 1, {0, 10}},           // both vertical: p2 in q's range
      {{0, 0}, {3, 1}, {0, 1}, {3, 0}, 1, {2, 1}},              // rounded: (1.5, 0.5) -> (2, 1)
  };
  for (const Case &c : cases) {
    IntPoint out{-99, -99};
    EXPECT_EQ(IntSegmentIntersectionPoint(&c.p1, &c.p2, &c.q1, &c.q2, &out), c.found) << c.p1.x << "," << c.q1.x;
    if (c.found) {
      EXPECT_EQ(out.x, c.at.x);
      EXPECT_EQ(out.y, c.at.y);
    }
  }
}

TEST(NodeMatching, FirstCrossingOfTwoObjects) {
  Owned a(MakePolyline({{{0, 0}, {10, 10}}})), b(MakePolyline({{{0, 10}, {10, 0}}}));
  IntPoint p;
  ASSERT_TRUE(FindObjectsCrossingPoint(a.get(), b.get(), &p));
  EXPECT_EQ(p.x, 5);
  Owned c(MakePolyline({{{20, 20}, {30, 30}}}));
  EXPECT_FALSE(FindObjectsCrossingPoint(a.get(), c.get(), &p));
}

}  // namespace node_matching_test
}  // namespace

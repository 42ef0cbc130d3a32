// Nodes and sections: insertion, deletion and overwriting with Z and M, the closing node
// of region rings, the limits, multipoints, single nodes and text strings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "shape_support.h"

using namespace cv;
using objtest::Owned;
using objtest::Ring;

namespace {

const IntPoint P = {0, 0}, Q = {0, 10}, R = {10, 10}, S = {10, 0};

bool Same(const Ring &a, const Ring &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

std::string Show(const Ring &r) {
  std::string s;
  for (auto &p : r) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// A region ring P Q R S P with Z values 1..4 (closing 1).
ObjectHandle RingPQRS(bool withZ) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  NewObject(&h, &r, kObjRegion, 0);
  r->hasZ = withZ ? 1 : 0;
  Ring nodes = {P, Q, R, S};
  double z[4] = {1, 2, 3, 4};
  InsertObjectNodes(r, 0, 0, nodes.data(), 4, withZ ? z : nullptr, nullptr);
  return h;
}

std::vector<double> ZOf(const ObjectRecord *r, int section) {
  const ObjectSection *s = static_cast<const ObjectSection *>(r->nodeBlock) + section;
  std::int32_t base = SectionNodeBase(r, s);
  return std::vector<double>(r->zBlock + base, r->zBlock + base + s->nodeCount);
}

TEST(ObjectNodes, RegionSectionGetsItsClosingNode) {
  Owned o(RingPQRS(true));
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 0), {P, Q, R, S, P}));
  EXPECT_EQ(GetSectionNodeCount(o.get(), o->nodeBlock, 0), 4);
  EXPECT_EQ(o->u.poly.dataSize, 28 + 5 * 8);
  EXPECT_EQ(ZOf(o.get(), 0), (std::vector<double>{1, 2, 3, 4, 1}));
  // Inserting at position nodeCount goes before the closing node.
  IntPoint T = {5, -5};
  double z = 9;
  ASSERT_EQ(InsertObjectNodes(o.get(), 0, 5, &T, 1, &z, nullptr), 1);
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 0), {P, Q, R, S, T, P}));
  EXPECT_EQ(ZOf(o.get(), 0), (std::vector<double>{1, 2, 3, 4, 9, 1}));
  // Inserting at 0 re-closes the ring from the new first node.
  IntPoint U = {-3, -3};
  ASSERT_EQ(InsertObjectNodes(o.get(), 0, 0, &U, 1, nullptr, nullptr), 1);
  Ring now = objtest::SectionOf(o.get(), 0);
  EXPECT_TRUE(Same(now, {U, P, Q, R, S, T, U})) << Show(now);
  std::vector<double> zs = ZOf(o.get(), 0);
  EXPECT_TRUE(std::isnan(zs[0]));
  EXPECT_TRUE(std::isnan(zs[6]));
  EXPECT_EQ(zs[1], 1);
}

struct DeleteCase {
  int position, count, dropShort;
  Ring expected;
  std::vector<double> z;
};

TEST(ObjectNodes, RegionDeletionsWrapAtTheClosingNode) {
  const DeleteCase cases[] = {
      {4, 2, 0, {R, S, R}, {3, 4, 3}},
      {2, 3, 0, {Q, Q}, {2, 2}},
      {0, 1, 0, {Q, R, S, Q}, {2, 3, 4, 2}},
      {1, 1, 0, {P, R, S, P}, {1, 3, 4, 1}},
  };
  for (const DeleteCase &c : cases) {
    Owned o(RingPQRS(true));
    ASSERT_EQ(DeleteObjectNodes(o.get(), 0, c.position, c.count, c.dropShort), 1);
    Ring got = objtest::SectionOf(o.get(), 0);
    EXPECT_TRUE(Same(got, c.expected)) << c.position << "/" << c.count << " " << Show(got);
    EXPECT_EQ(ZOf(o.get(), 0), c.z) << c.position << "/" << c.count;
    EXPECT_EQ(o->u.poly.dataSize, 28 + 8 * static_cast<int>(c.expected.size()));
  }
  Owned o(RingPQRS(false));
  EXPECT_EQ(DeleteObjectNodes(o.get(), 0, 5, 1, 0), 0);  // position past the ring
  EXPECT_EQ(DeleteObjectNodes(o.get(), 1, 0, 1, 0), 0);  // no such section
  EXPECT_EQ(DeleteObjectNodes(o.get(), 0, 0, 6, 0), 0);  // more than the ring
  // With the drop-short flag a ring that would keep fewer than 3 distinct nodes goes.
  ASSERT_EQ(DeleteObjectNodes(o.get(), 0, 0, 2, 1), 1);
  EXPECT_EQ(o->u.poly.sectionCount, 0);
  EXPECT_EQ(o->u.poly.dataSize, 0);
}

TEST(ObjectNodes, PolylineDeletionAndDropShort) {
  Owned a(objtest::MakePolyline({{{0, 0}, {1, 1}, {2, 2}}}, false));
  ASSERT_EQ(DeleteObjectNodes(a.get(), 0, 0, 2, 1), 1);
  EXPECT_EQ(a->u.poly.sectionCount, 0);
  Owned b(objtest::MakePolyline({{{0, 0}, {1, 1}, {2, 2}}}, false));
  ASSERT_EQ(DeleteObjectNodes(b.get(), 0, 0, 2, 0), 1);
  ASSERT_EQ(b->u.poly.sectionCount, 1);
  EXPECT_TRUE(Same(objtest::SectionOf(b.get(), 0), {{2, 2}}));
  EXPECT_EQ(DeleteObjectNodes(b.get(), 0, 0, 2, 0), 0);  // p + k beyond the section
}

TEST(ObjectNodes, SectionsStoredOutOfOrderStayConsistent) {
  // Three sections; growing the first moves the nodes of the others.
  Owned o(objtest::MakePolyline({{{0, 0}, {1, 0}}, {{10, 0}, {11, 0}}, {{20, 0}, {21, 0}}}, false));
  Ring more(50);
  for (int i = 0; i < 50; ++i) more[i] = {100 + i, 0};
  ASSERT_EQ(InsertObjectNodes(o.get(), 0, 1, more.data(), 50, nullptr, nullptr), 1);
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 1), {{10, 0}, {11, 0}}));
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 2), {{20, 0}, {21, 0}}));
  Ring s0 = objtest::SectionOf(o.get(), 0);
  ASSERT_EQ(s0.size(), 52u);
  EXPECT_EQ(s0[1].x, 100);
  EXPECT_EQ(s0[51].x, 1);
  // Removing the middle section keeps the outer ones.
  ASSERT_EQ(DeleteObjectSection(o.get(), 1), 1);
  ASSERT_EQ(o->u.poly.sectionCount, 2);
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 1), {{20, 0}, {21, 0}}));
  EXPECT_EQ(o->u.poly.dataSize, 2 * 28 + 54 * 8);
  EXPECT_EQ(FindSectionByStorageOrder(1, o.get()), 0);
  EXPECT_EQ(FindSectionByStorageOrder(2, o.get()), 1);
  EXPECT_EQ(FindSectionByStorageOrder(3, o.get()), -1);
  EXPECT_EQ(FindSectionByStorageOrder(0, o.get()), -1);
}

TEST(ObjectNodes, AddingSections) {
  Owned pl;
  NewObject(&pl.h, nullptr, kObjPolyline, 0);
  std::int32_t first = -1;
  EXPECT_EQ(AddObjectSections(pl.get(), 2, 0, &first), 0);
  ASSERT_EQ(AddObjectSections(pl.get(), 1, 4, &first), 1);
  EXPECT_EQ(first, 0);
  Owned rg;
  NewObject(&rg.h, nullptr, kObjRegion, 0);
  ASSERT_EQ(AddObjectSections(rg.get(), 3, 0, &first), 1);
  const ObjectSection *sec = static_cast<const ObjectSection *>(rg->nodeBlock);
  EXPECT_EQ(sec[0].holeCount, 2);
  EXPECT_EQ(sec[1].holeCount, 0);
  EXPECT_EQ(rg->u.poly.dataSize, 3 * 28);
  // Removing a hole decrements its outer ring's hole count.
  ASSERT_EQ(DeleteObjectSection(rg.get(), 2), 1);
  sec = static_cast<const ObjectSection *>(rg->nodeBlock);
  EXPECT_EQ(sec[0].holeCount, 1);
  Owned pt;
  NewObject(&pt.h, nullptr, kObjPoint, 0);
  EXPECT_EQ(AddObjectSection(pt.get(), 0, &first), 0);
  EXPECT_EQ(DeleteObjectSection(pt.get(), 0), 1);  // no block: left alone
}

TEST(ObjectNodes, Limits) {
  ObjectRecord r;
  InitObject(&r, kObjRegion);
  EXPECT_TRUE(CanAddObjectNodes(&r, 134217724, 0));
  EXPECT_FALSE(CanAddObjectNodes(&r, 134217725, 0));
  r.u.poly.dataSize = 0x40000000 - 28 - 8 * 11 - 8;
  EXPECT_TRUE(CanAddObjectNodes(&r, 10, 1));  // 10 nodes + closing node, just below
  EXPECT_FALSE(CanAddObjectNodes(&r, 11, 1));
  r.u.poly.sectionCount = kMaxSections - 1;
  r.u.poly.dataSize = 0;
  ClearErrors();
  EXPECT_EQ(AddObjectSection(&r, 0, nullptr), 0);
  EXPECT_TRUE(HasError(900));
  ClearErrors();
}

TEST(ObjectNodes, FailedGrowthKeepsTheObject) {
  Owned o(objtest::MakePolyline({{{0, 0}, {1, 1}, {2, 2}}}, false));
  Ring many(1000, IntPoint{7, 7});
  ClearErrors();
  SetMemoryFailureInjection(0, 2);  // both the slack and the exact size fail
  EXPECT_EQ(InsertObjectNodes(o.get(), 0, 1, many.data(), 1000, nullptr, nullptr), 0);
  SetMemoryFailureInjection(-1, 0);
  EXPECT_TRUE(HasError(899));
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 0), {{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(o->u.poly.dataSize, 28 + 24);
  ClearErrors();
}

TEST(ObjectNodes, ReadsAndWritesWrapForRegions) {
  Owned o(RingPQRS(true));
  IntPoint out[3];
  double z[3];
  // From position 3 three nodes: S, then the closing node P, then position 1 (Q).
  ASSERT_EQ(GetObjectNodes(o.get(), 0, 3, out, 3, z, nullptr), 1);
  EXPECT_TRUE(Same(Ring(out, out + 3), {S, P, Q}));
  EXPECT_EQ(z[0], 4);
  EXPECT_EQ(z[1], 1);
  EXPECT_EQ(z[2], 2);
  // Writing through the closing position changes the first node too.
  IntPoint w[2] = {{50, 50}, {60, 60}};
  ASSERT_EQ(SetObjectNodes(o.get(), 0, 4, w, 2), 1);
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 0), {{50, 50}, {60, 60}, R, S, {50, 50}}));
  IntPoint x = {1, 2};
  ASSERT_EQ(SetObjectNodes(o.get(), 0, 0, &x, 1), 1);
  EXPECT_TRUE(Same(objtest::SectionOf(o.get(), 0), {x, {60, 60}, R, S, x}));
  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 1}, {2, 2}}}, false));
  EXPECT_EQ(GetObjectNodes(pl.get(), 0, 2, out, 2, nullptr, nullptr), 0);
}

TEST(ObjectNodes, LockedForms) {
  Owned o(objtest::MakePolyline({{{0, 0}, {1, 1}}}, false));
  void *block = o->nodeBlock;
  Ring many(200, IntPoint{5, 5});
  int result = InsertNodesLocked(o.get(), &block, 0, 1, many.data(), 200, nullptr, nullptr);
  EXPECT_TRUE(result == 1 || result == 2);
  EXPECT_EQ(block, o->nodeBlock);
  EXPECT_EQ(DeleteNodesLocked(o.get(), &block, 0, 500, 1, 0), -1);
  Owned pt;
  NewObject(&pt.h, nullptr, kObjPoint, 0);
  EXPECT_EQ(SetNodesLocked(pt.get(), &block, 0, 0, many.data(), 1), -2);
  EXPECT_EQ(GetNodesLocked(o.get(), nullptr, 0, 0, many.data(), 1, nullptr, nullptr), -3);
}

TEST(ObjectNodes, MultipointsKeepTheirZWithTheirNodes) {
  Owned mp;
  NewObject(&mp.h, nullptr, kObjMultipoint, 0);
  mp->hasZ = 1;
  Ring nodes = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  double z[5] = {10, 11, 12, 13, 14};
  ASSERT_EQ(InsertObjectNodes(mp.get(), 7, 9, nodes.data(), 5, z, nullptr), 1);  // appends
  ASSERT_EQ(DeleteObjectNodes(mp.get(), 0, 1, 2, 0), 1);
  IntPoint out[3];
  double oz[3];
  ASSERT_EQ(GetMultipointNodes(mp.get(), 0, out, oz, nullptr, 3), 1);
  EXPECT_EQ(out[1].x, 3);
  EXPECT_EQ(oz[0], 10);
  EXPECT_EQ(oz[1], 13);
  EXPECT_EQ(oz[2], 14);
  EXPECT_EQ(GetMultipointNodes(mp.get(), 1, out, nullptr, nullptr, 3), 0);
  IntPoint more = {9, 9};
  ASSERT_EQ(AppendMultipointNodes(mp.get(), 1, &more, nullptr, nullptr), 1);
  EXPECT_TRUE(std::isnan(mp->zBlock[3]));
}

TEST(ObjectNodes, SingleNodesOfEveryType) {
  Owned rect(objtest::MakeRectLike(kObjRect, 0, 0, 10, 20));
  IntPoint p;
  ASSERT_EQ(GetObjectNode(rect.get(), nullptr, 0, 1, &p), 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 20);
  IntPoint left = {-5, 30};
  ASSERT_EQ(SetObjectNode(rect.get(), nullptr, 0, 2, &left), 1);
  EXPECT_EQ(rect->mbr.x1, -5);
  EXPECT_EQ(rect->mbr.x2, 0);
  EXPECT_EQ(rect->mbr.y2, 30);

  Owned rg(RingPQRS(false));
  EXPECT_EQ(WrapNodeIndex(rg.get(), rg->nodeBlock, 0, -1), 3);
  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}, false));
  EXPECT_EQ(WrapNodeIndex(pl.get(), pl->nodeBlock, 0, 7), 4);
  IntPoint n = {7, 7};
  ASSERT_EQ(SetObjectNode(rg.get(), rg->nodeBlock, 0, 0, &n), 1);
  EXPECT_TRUE(Same(objtest::SectionOf(rg.get(), 0), {n, Q, R, S, n}));
  std::int32_t sec = -1, node = -1;
  ASSERT_EQ(FindObjectNode(rg.get(), rg->nodeBlock, &R, &sec, &node), 1);
  EXPECT_EQ(node, 2);

  Owned line;
  NewObject(&line.h, nullptr, kObjLine, 0);
  line->u.line = {0, 0, 4, 4};
  IntPoint e = {-4, 8};
  ASSERT_EQ(SetObjectNode(line.get(), nullptr, 0, 1, &e), 1);
  EXPECT_EQ(line->mbr.x1, -4);
  EXPECT_EQ(line->mbr.y2, 8);

  Owned arc;
  NewObject(&arc.h, nullptr, kObjArc, 0);
  SetIntRect(&arc->u.arc.ellipseRect, -100, -100, 100, 100);
  arc->u.arc.startAngle = 0;
  arc->u.arc.endAngle = 900;
  ASSERT_EQ(GetObjectNode(arc.get(), nullptr, 0, 1, &p), 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 100);
  IntPoint west = {-100, 0};
  ASSERT_EQ(SetObjectNode(arc.get(), nullptr, 0, 1, &west), 1);
  EXPECT_EQ(arc->u.arc.endAngle, 1800);
  EXPECT_EQ(arc->mbr.x1, -100);
  EXPECT_EQ(arc->mbr.y2, 100);
  EXPECT_EQ(arc->mbr.y1, 0);
}

TEST(ObjectNodes, TextStrings) {
  Owned t;
  NewObject(&t.h, nullptr, kObjText, 0);
  ASSERT_EQ(SetTextObjectString(t.get(), "ab\ncd"), 1);
  EXPECT_EQ(t->u.text.textLength, 5);
  char *copy = nullptr;
  std::int32_t lines = 0;
  EXPECT_EQ(CopyTextObjectString(t.get(), &copy, &lines), 5);
  EXPECT_STREQ(copy, "ab\ncd");
  EXPECT_EQ(lines, 2);
  ffree2(&copy);
  std::int32_t count = 0;
  EXPECT_TRUE(CountTextLines("a\nb", 3, &count));
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(CountTextLines("ab", 2, &count));
  EXPECT_EQ(count, 1);
  std::string longText(32767, 'x');
  EXPECT_EQ(SetTextObjectString(t.get(), longText.c_str()), 0);
  EXPECT_STREQ(GetTextObjectString(t.get()), "ab\ncd");
  ASSERT_EQ(SetTextObjectString(t.get(), ""), 1);
  EXPECT_EQ(CopyTextObjectString(t.get(), &copy, &lines), 0);
  EXPECT_EQ(copy, nullptr);
}

TEST(ObjectArcs, BoundsFollowTheQuadrantsTheArcPasses) {
  // Ellipse 200 wide, 100 high around (0, 0).
  struct Case {
    std::int16_t start, end;
    IntRect mbr;
  } cases[] = {
      {0, 900, {0, 0, 100, 50}},          // its end points only
      {450, 1350, {-71, 35, 71, 50}},     // gains the top (0, 50)
      {100, 50, {-100, -50, 100, 50}},    // wraps within one quadrant: the whole ellipse
      {2700, 3600, {0, -50, 100, 0}},     // end at a full turn
      {1350, 2250, {-100, -35, -71, 35}}, // gains the left (-100, 0)
      {-900, 0, {0, -50, 100, 0}},        // a negative start counts from a full turn
  };
  for (const Case &c : cases) {
    Owned arc;
    NewObject(&arc.h, nullptr, kObjArc, 0);
    SetIntRect(&arc->u.arc.ellipseRect, -100, -50, 100, 50);
    arc->u.arc.startAngle = c.start;
    arc->u.arc.endAngle = c.end;
    ComputeArcBounds(arc.get());
    const IntRect &m = arc->mbr;
    EXPECT_TRUE(m.x1 == c.mbr.x1 && m.y1 == c.mbr.y1 && m.x2 == c.mbr.x2 && m.y2 == c.mbr.y2)
        << c.start << ".." << c.end << ": " << m.x1 << " " << m.y1 << " " << m.x2 << " " << m.y2;
  }
}

TEST(ObjectArcs, MirroredAnglesKeepTheArc) {
  struct Case {
    std::int16_t start, end;
    int mirrorX, mirrorY;
    std::int16_t wantStart, wantEnd;
  } cases[] = {
      {0, 900, 1, 0, 900, 1800},
      {0, 900, 0, 1, 2700, 3600},
      {0, 900, 1, 1, 1800, 2700},   // both: a half turn, direction kept
      {3000, 4200, 0, 1, 3000, 4200},  // across 0, mirrored onto itself
      {450, 1350, 0, 0, 450, 1350},
      {0, 3600, 1, 0, 1800, 5400},  // a full circle stays one
  };
  for (const Case &c : cases) {
    std::int16_t s = c.start, e = c.end;
    MirrorArcAngles(&s, &e, c.mirrorX, c.mirrorY);
    EXPECT_EQ(s, c.wantStart) << c.start << ".." << c.end << " " << c.mirrorX << c.mirrorY;
    EXPECT_EQ(e, c.wantEnd) << c.start << ".." << c.end << " " << c.mirrorX << c.mirrorY;
  }
}

}  // namespace

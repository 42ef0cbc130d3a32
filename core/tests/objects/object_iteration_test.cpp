// Iterators, conversions of curves and rectangles at the curve resolution, polyline and
// region conversions, node extraction and the resolution of node numbers.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "objects/object_record.h"
#include "shape_support.h"

using namespace cv;
using objtest::Owned;
using objtest::Ring;

namespace {

// The callbacks here share one contract: a nonzero return lets the iterator go on, a zero return
// ends the walk, and the iterator then returns 0 itself. The ctx pointer must be the container
// type that the callback casts to, since nothing checks it.
std::uint16_t CollectNode(const IntPoint *p, void *ctx) {
  static_cast<Ring *>(ctx)->push_back(*p);
  return 1;
}
// Both ends of each segment are stored, so the ring holds two points per segment and joints appear
// twice.
std::uint16_t CollectSegment(const IntPoint *a, const IntPoint *b, void *ctx) {
  auto *v = static_cast<Ring *>(ctx);
  v->push_back(*a);
  v->push_back(*b);
  return 1;
}
// The count goes up before the test: the first call makes it 1 and goes on, the second makes it 2
// and stops.
std::uint16_t StopAfterTwo(const IntPoint *, void *ctx) {
  return ++*static_cast<int *>(ctx) < 2;
}
// The vector keeps bare handles, so the test that collects them must release each one with
// FreeObject.
std::uint16_t CollectObject(ObjectHandle h, void *ctx) {
  static_cast<std::vector<ObjectHandle> *>(ctx)->push_back(h);
  return 1;
}
std::uint16_t CollectPiece(const IntPoint *s, const IntPoint *c, const IntPoint *e, void *ctx) {
  auto *v = static_cast<Ring *>(ctx);
  v->push_back(*s);
  v->push_back(*c);
  v->push_back(*e);
  return 1;
}

TEST(ObjectIteration, NodesAndSegments) {
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}));
  Ring nodes;
  EXPECT_EQ(ForEachObjectNode(rg.get(), CollectNode, &nodes), 1);
  // Four corners go in, but a region ring is stored with its closing node, hence five.
  EXPECT_EQ(nodes.size(), 5u);
  int calls = 0;
  EXPECT_EQ(ForEachObjectNode(rg.get(), StopAfterTwo, &calls), 0);
  EXPECT_EQ(calls, 2);
  Owned ell(objtest::MakeRectLike(kObjEllipse, 0, 0, 10, 10));
  nodes.clear();
  // The result 1 means that no callback stopped the walk, not that nodes were found: an ellipse
  // has none to report.
  EXPECT_EQ(ForEachObjectNode(ell.get(), CollectNode, &nodes), 1);
  EXPECT_TRUE(nodes.empty());
  Owned pl(objtest::MakePolyline({{{0, 0}, {0, 0}, {5, 5}}, {{9, 9}}}));
  Ring segs;
  ForEachObjectSegment(pl.get(), CollectSegment, &segs);
  // Only (0,0) to (5,5) is reported. The repeated first node would make a segment of no length,
  // and the section with a single node has no segment.
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].x, 5);
  Owned rect(objtest::MakeRectLike(kObjRect, 0, 0, 2, 3));
  segs.clear();
  ForEachObjectSegment(rect.get(), CollectSegment, &segs);
  // Four sides give eight points, and the last side ends back at the starting corner.
  ASSERT_EQ(segs.size(), 8u);
  EXPECT_EQ(segs[7].x, 0);
  EXPECT_EQ(segs[7].y, 0);
  Owned empty;
  NewObject(&empty.h, nullptr, kObjPolyline, 0);
  // A polyline without nodes returns 0, unlike the ellipse above, which returns 1.
  EXPECT_EQ(ForEachObjectNode(empty.get(), CollectNode, &nodes), 0);
}

TEST(ObjectIteration, SmoothedPieces) {
  Owned pl(objtest::MakePolyline({{{0, 0}, {10, 0}, {10, 10}, {20, 10}}}));
  Ring pieces;
  EXPECT_EQ(ForEachSmoothedPiece(pl.get(), CollectPiece, &pieces), 1);
  EXPECT_TRUE(pieces.empty());  // not smoothed
  // Bit 0 of polyFlags marks the polyline as smoothed; the nodes themselves stay as they were.
  pl->u.poly.polyFlags |= 1;
  ForEachSmoothedPiece(pl.get(), CollectPiece, &pieces);
  ASSERT_EQ(pieces.size(), 6u);
  // First piece: node 0, control node 1, end midpoint(1, 2); second: midpoint, node 2, node 3.
  EXPECT_EQ(pieces[0].x, 0);
  EXPECT_EQ(pieces[1].x, 10);
  // The midpoint of (10,0) and (10,10) is (10,5). It ends the first piece and starts the second,
  // so the curve has no gap.
  EXPECT_EQ(pieces[2].y, 5);
  EXPECT_EQ(pieces[3].y, 5);
  EXPECT_EQ(pieces[5].x, 20);
}

TEST(ObjectIteration, CurvesToNodes) {
  Owned ell(objtest::MakeRectLike(kObjEllipse, -1000, -500, 1000, 500));
  // The second argument chooses the result: 0 makes a polyline, 1 a region.
  Owned full(ConvertToPolyObjectDefault(ell.get(), 0));
  ASSERT_TRUE(full.get());
  Ring n = objtest::SectionOf(full.get(), 0);
  ASSERT_EQ(n.size(), 102u);
  EXPECT_EQ(n.front().x, n.back().x);
  EXPECT_EQ(n.front().x, 1000);
  EXPECT_LT(n[51].x, -990);  // 101 steps: the far side lies between nodes 50 and 51
  Owned r4(ConvertToPolyObject(ell.get(), 1, 4));
  ASSERT_TRUE(r4.get());
  // A full ellipse gets resolution + 2 nodes, the last repeating the first: 4 gives 6 here, and
  // the 102 above fits a resolution of 100.
  EXPECT_EQ(objtest::SectionOf(r4.get(), 0).size(), 6u);
  EXPECT_EQ(ConvertToPolyObject(ell.get(), 1, 1), nullptr);

  Owned arc;
  NewObject(&arc.h, nullptr, kObjArc, 0);
  SetIntRect(&arc->u.arc.ellipseRect, -100, -100, 100, 100);
  // Arc angles are in tenths of a degree, so 900 is a quarter turn from the start angle, which is
  // left as NewObject set it.
  arc->u.arc.endAngle = 900;
  Owned a(ConvertToPolyObject(arc.get(), 0, 100));
  ASSERT_TRUE(a.get());
  Ring an = objtest::SectionOf(a.get(), 0);
  // A quarter turn takes 25 of the 100 resolution steps, and the same two extra nodes make 27.
  EXPECT_EQ(an.size(), 27u);
  EXPECT_EQ(an.back().y, 100);
  Owned ar(ConvertToPolyObject(arc.get(), 1, 100));
  EXPECT_EQ(objtest::SectionOf(ar.get(), 0).size(), 28u);  // closed by the chord

  // From 270 degrees round to 90: half a turn through 0.
  arc->u.arc.startAngle = 2700;
  Owned across(ConvertToPolyObject(arc.get(), 0, 100));
  ASSERT_TRUE(across.get());
  Ring acrossNodes = objtest::SectionOf(across.get(), 0);
  // The end angle is still 900, so the difference is 900 - 2700 = -1800; one turn added gives
  // 1800, half a turn, and 50 + 2 nodes.
  EXPECT_EQ(acrossNodes.size(), 52u);
  EXPECT_EQ(acrossNodes.front().y, -100);
  EXPECT_EQ(acrossNodes.back().y, 100);
  // Angles more than a turn apart backwards, as a damaged record holds them, make no
  // line (at resolution 100 a sweep of -50 tenths once gave one node of no position).
  for (auto [start, end, resolution] : {std::tuple{3650, 0, 100}, {6000, 0, 2}, {32000, -32000, 100}}) {
    // Adding one turn does not make these sweeps positive: 0 - 3650 + 3600 is still -50. The last
    // pair differs by 64000, more than a 16-bit angle can hold, though each angle fits by itself.
    arc->u.arc.startAngle = static_cast<std::int16_t>(start);
    arc->u.arc.endAngle = static_cast<std::int16_t>(end);
    EXPECT_EQ(ConvertToPolyObject(arc.get(), 0, resolution), nullptr) << start << " " << end;
    EXPECT_EQ(ConvertToPolyObject(arc.get(), 1, resolution), nullptr) << start << " " << end;
  }

  Owned rect(objtest::MakeRectLike(kObjRect, 0, 0, 4, 6));
  Owned rp(ConvertToPolyObjectDefault(rect.get(), 0));
  Ring rn = objtest::SectionOf(rp.get(), 0);
  ASSERT_EQ(rn.size(), 5u);
  EXPECT_EQ(rn[1].y, 6);
  EXPECT_EQ(rn[4].x, rn[0].x);
  Owned rr(ConvertToPolyObjectDefault(rect.get(), 1));
  EXPECT_EQ(objtest::SectionOf(rr.get(), 0).size(), 5u);
  // The region form takes over the brush pattern of its source object.
  EXPECT_EQ(rr->brush.pattern, rect->brush.pattern);

  for (int type : {kObjPoint, kObjText, kObjFrame, kObjMultipoint, kObjCollection}) {
    Owned o;
    NewObject(&o.h, nullptr, type, 0);
    EXPECT_EQ(ConvertToPolyObjectDefault(o.get(), 1), nullptr) << type;
  }
}

TEST(ObjectIteration, PolylinesAndRegionsConvertBothWays) {
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 100}, {100, 100}, {100, 0}},
                                {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}));
  Owned pl(ConvertToPolyObjectDefault(rg.get(), 0));
  ASSERT_TRUE(pl.get());
  EXPECT_EQ(pl->type, kObjPolyline);
  EXPECT_EQ(pl->u.poly.sectionCount, 2);
  Owned back(ConvertToPolyObjectDefault(pl.get(), 1));
  ASSERT_TRUE(back.get());
  EXPECT_EQ(back->type, kObjRegion);
  for (int i = 0; i < 2; ++i) {
    Ring a = objtest::SectionOf(rg.get(), i), b = objtest::SectionOf(back.get(), i);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].x, b[k].x);
  }
  // The node block begins with the section records, so the cast gives direct access to them. The
  // outer ring's holeCount shows that the hole was grouped again on the way back from a polyline,
  // where it was a plain section.
  const ObjectSection *s = static_cast<const ObjectSection *>(back->nodeBlock);
  EXPECT_EQ(s[0].holeCount, 1);
  Owned open(objtest::MakePolyline({{{0, 0}, {5, 0}, {5, 5}}}));
  Owned closed(ConvertToPolyObjectDefault(open.get(), 1));
  // Converting an open line to a region adds the closing node: three nodes become four.
  EXPECT_EQ(objtest::SectionOf(closed.get(), 0).size(), 4u);
}

TEST(ObjectIteration, ExtractNodes) {
  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}));
  // Node indexes count from 0 here and both ends are included. A start after the end runs past the
  // last node and on from the first, even on an open line: 4, 5, 0, 1.
  Owned run(ExtractObjectNodes(pl.get(), 0, 4, 1, 0));
  ASSERT_TRUE(run.get());
  Ring n = objtest::SectionOf(run.get(), 0);
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].x, 4);
  EXPECT_EQ(n[1].x, 5);
  EXPECT_EQ(n[2].x, 0);
  EXPECT_EQ(n[3].x, 1);
  Owned mid(ExtractObjectNodes(pl.get(), 0, 1, 3, 0));
  EXPECT_EQ(objtest::SectionOf(mid.get(), 0).size(), 3u);
  // The polyline has only section 0, so asking for section 1 gives null.
  EXPECT_EQ(ExtractObjectNodes(pl.get(), 1, 0, 1, 0), nullptr);
}

TEST(ObjectIteration, SimpleObjects) {
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 100}, {100, 100}, {100, 0}},
                                {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
                                {{200, 200}, {200, 210}, {210, 210}}}));
  std::vector<ObjectHandle> parts;
  // With 0 as the second argument a hole stays with its outer ring, so three rings make two
  // objects.
  EXPECT_EQ(ForEachSimpleObject(rg.get(), 0, CollectObject, &parts), 1);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->u.poly.sectionCount, 2);
  double a = ComputeObjectArea(parts[0], nullptr, 0, 1, nullptr);
  EXPECT_DOUBLE_EQ(a, 10000 - 100);
  for (auto &h : parts) FreeObject(&h);
  parts.clear();
  // With 1 each ring becomes an object of its own, the hole included.
  EXPECT_EQ(ForEachSimpleObject(rg.get(), 1, CollectObject, &parts), 1);
  EXPECT_EQ(parts.size(), 3u);
  for (auto &h : parts) FreeObject(&h);
  parts.clear();
  Owned mp(objtest::MakeMultipoint({{1, 1}, {2, 2}, {3, 3}}));
  ForEachSimpleObject(mp.get(), 0, CollectObject, &parts);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2]->type, kObjPoint);
  EXPECT_EQ(parts[2]->mbr.x1, 3);
  for (auto &h : parts) FreeObject(&h);
  Owned text;
  NewObject(&text.h, nullptr, kObjText, 0);
  EXPECT_EQ(ForEachSimpleObject(text.get(), 0, CollectObject, &parts), 0);
}

TEST(ObjectIteration, NodeNumbers) {
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}));
  // Numbers go in counted from 1 and come back counted from 0 in the same variables, so they are
  // set again before a new lookup. Node 0 is therefore out of range and gives 3, the result for a
  // bad node.
  std::int32_t section = 1, node = 0, outcome = -1;
  EXPECT_EQ(ResolveObjectNodeNumbers(rg.get(), &section, &node, 0, &outcome), 3);
  section = 2;
  node = 1;
  // Append mode accepts the section one past the last, which comes back as index 1. The same
  // numbers without that mode give 2, the result for a bad section.
  EXPECT_EQ(ResolveObjectNodeNumbers(rg.get(), &section, &node, kNodeModeAppend, &outcome), 0);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(section, 1);
  section = 2;
  node = 1;
  EXPECT_EQ(ResolveObjectNodeNumbers(rg.get(), &section, &node, 0, &outcome), 2);
  section = 1;
  node = 2;
  ASSERT_EQ(ResolveObjectNodeNumbers(rg.get(), &section, &node, 0, &outcome), 0);
  EXPECT_EQ(node, 1);
  std::int32_t first = 2, last = 3;
  section = 1;
  std::int32_t count = 0;
  ASSERT_EQ(ResolveNodeNumbers(rg.get(), &section, &first, &last, 0, kNodeModeRange, &count,
                               &outcome),
            0);
  EXPECT_EQ(count, 2);
  first = 3;
  last = 2;
  section = 1;
  ResolveNodeNumbers(rg.get(), &section, &first, &last, 0, kNodeModeRange, &count, &outcome);
  EXPECT_EQ(count, 4);  // 3, 4 then 1, 2 (wrapping over the closing node)
  first = 1;
  last = 2;
  section = 1;
  ResolveNodeNumbers(rg.get(), &section, &first, &last, 1, kNodeModeRange, &count, &outcome);
  EXPECT_EQ(count, 0);  // a closed range needs 3 nodes
  EXPECT_EQ(outcome, 3);
  Owned mp(objtest::MakeMultipoint({{1, 1}, {2, 2}}));
  section = 5;
  node = 3;
  // The section number 5 does no harm on a multipoint, where only the node number is checked: 3 is
  // beyond its two points.
  EXPECT_EQ(ResolveObjectNodeNumbers(mp.get(), &section, &node, 0, &outcome), 3);
  node = 2;
  EXPECT_EQ(ResolveObjectNodeNumbers(mp.get(), &section, &node, 0, &outcome), 0);
  Owned pt;
  NewObject(&pt.h, nullptr, kObjPoint, 0);
  // A point object has no numbered nodes, so the result is 1 whatever the numbers are.
  EXPECT_EQ(ResolveObjectNodeNumbers(pt.get(), &section, &node, 0, &outcome), 1);
}

TEST(ObjectIteration, LabelPoints) {
  Owned pl(objtest::MakePolyline({{{0, 0}, {10, 0}, {10, 10}, {20, 10}}}));
  IntPoint seg[2], p;
  // Of the three segments the second is the middle one, from (10,0) to (10,10), and the label
  // point below is its midpoint.
  ASSERT_EQ(GetMiddleSegment(pl.get(), seg), 1);
  EXPECT_EQ(seg[0].x, 10);
  EXPECT_EQ(seg[1].y, 10);
  ASSERT_EQ(GetLineLabelPoint(pl.get(), &p, seg), 1);
  EXPECT_EQ(p.y, 5);
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}));
  // For a region the result is 0, yet the point is still filled in, here with the middle of the
  // square; the segment pointer may be null in this case.
  EXPECT_EQ(GetLineLabelPoint(rg.get(), &p, nullptr), 0);
  EXPECT_EQ(p.x, 5);
}

}  // namespace

// Attribute codes: every code read and written on the types that accept it, and
// refused (record and buffer untouched) on the others.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "shape_support.h"

using namespace cv;
using objtest::Owned;

namespace {

// Exercises GetObjectAttr and SetObjectAttr through their return values, the buffers they fill and
// the record fields behind them. Make has NewObject write its handle straight into the Owned it
// returns, giving a fresh object of one type; the shape helpers supply objects with nodes where
// counts matter. Both calls take an untyped buffer, so the variable passed must have the width
// that the code expects, from one byte for the type to a whole TextTail. A return of 1 means the
// code is accepted and 0 that it is refused.
Owned Make(int type) {
  Owned o;
  NewObject(&o.h, nullptr, type, 0);
  return o;
}

TEST(ObjectAttributes, CommonCodes) {
  const int types[] = {kObjPoint, kObjLine, kObjArc, kObjPolyline, kObjRegion, kObjText,
                       kObjRect, kObjRoundrect, kObjEllipse, kObjFrame, kObjMultipoint,
                       kObjCollection};
  for (int type : types) {
    Owned o = Make(type);
    // The type code fills a single byte, so a wider variable would be only partly written.
    std::uint8_t t = 0;
    ASSERT_EQ(GetObjectAttr(o.get(), kAttrType, &t), 1);
    EXPECT_EQ(t, type);
    PenStyle pen = {};
    pen.color = 0x123456;
    EXPECT_EQ(SetObjectAttr(o.get(), kAttrPen, &pen), type == kObjPoint ? 0 : 1) << type;
    PenStyle back = {};
    EXPECT_EQ(GetObjectAttr(o.get(), kAttrPen, &back), type == kObjPoint ? 0 : 1);
    if (type != kObjPoint) {
      EXPECT_EQ(back.color, 0x123456u);
    }
    BrushStyle brush = {};
    bool brushTypes = type == kObjRegion || type == kObjRect || type == kObjRoundrect ||
                      type == kObjEllipse || type == kObjFrame;
    EXPECT_EQ(GetObjectAttr(o.get(), kAttrBrush, &brush), brushTypes ? 1 : 0) << type;
    SymbolStyle symbol = {};
    EXPECT_EQ(GetObjectAttr(o.get(), kAttrSymbol, &symbol),
              (type == kObjPoint || type == kObjMultipoint) ? 1 : 0);
    std::uint32_t row = 42;
    ASSERT_EQ(SetObjectAttr(o.get(), kAttrRowId, &row), 1);
    row = 0;
    GetObjectAttr(o.get(), kAttrRowId, &row);
    EXPECT_EQ(row, 42u);
    IntRect mbr = {1, 2, 3, 4};
    ASSERT_EQ(SetObjectAttr(o.get(), kAttrMbr, &mbr), 1);
    IntRect got = {};
    GetObjectAttr(o.get(), kAttrMbr, &got);
    EXPECT_EQ(got.y2, 4);
    // Starts at 7, neither of the expected answers, so a call that returned 1 without writing
    // would show.
    std::uint16_t flag = 7;
    ASSERT_EQ(GetObjectAttr(o.get(), kAttrNotEmpty, &flag), 1);
    // Only the types built from nodes or parts start out empty; a fresh point, line or text
    // already counts as not empty.
    bool empty = type == kObjPolyline || type == kObjRegion || type == kObjMultipoint ||
                 type == kObjCollection;
    EXPECT_EQ(flag, empty ? 0 : 1) << type;
    for (int readOnly : {kAttrNotEmpty, kAttrHasZ, kAttrHasM})
      EXPECT_EQ(SetObjectAttr(o.get(), readOnly, &flag), 0);
  }
}

TEST(ObjectAttributes, PointLineFrame) {
  Owned pt = Make(kObjPoint);
  IntPoint p = {5, 6};
  ASSERT_EQ(SetObjectAttr(pt.get(), kAttrPointLocation, &p), 1);
  EXPECT_EQ(pt->u.point.x, 5);
  EXPECT_EQ(pt->mbr.x1, 0);  // the bounds are not touched
  EXPECT_EQ(GetObjectAttr(pt.get(), kAttrLineEnds, &p), 0);
  Owned line = Make(kObjLine);
  std::int32_t ends[4] = {1, 2, 3, 4};
  ASSERT_EQ(SetObjectAttr(line.get(), kAttrLineEnds, ends), 1);
  std::int32_t back[4] = {};
  ASSERT_EQ(GetObjectAttr(line.get(), kAttrLineEnds, back), 1);
  EXPECT_EQ(back[3], 4);
  Owned frame = Make(kObjFrame);
  std::uint32_t w = 77;
  ASSERT_EQ(SetObjectAttr(frame.get(), kAttrFrameWindow, &w), 1);
  ASSERT_EQ(SetObjectAttr(frame.get(), kAttrFrame513, &w), 1);
  std::uint16_t f = 5;
  // The flag is not kept as given: 5 goes in and frameFlags holds 1.
  ASSERT_EQ(SetObjectAttr(frame.get(), kAttrFrameFlag, &f), 1);
  EXPECT_EQ(frame->u.frame.frameFlags, 1u);
  ASSERT_EQ(GetObjectAttr(frame.get(), kAttrFrameWindow, &w), 1);
  EXPECT_EQ(w, 77u);
  for (int type : {kObjArc, kObjRect, kObjRoundrect, kObjEllipse}) {
    Owned o = Make(type);
    EXPECT_EQ(GetObjectAttr(o.get(), kAttrCentroid, &p), 0);
    EXPECT_EQ(GetObjectAttr(o.get(), kAttrPointLocation, &p), 0);
  }
}

TEST(ObjectAttributes, PolylineAndRegionCounts) {
  Owned rg(objtest::MakeRegion({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}));
  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}));
  struct {
    ObjectRecord *o;
    // The distinct count is one below the stored count for both types. The region's four corners
    // are stored as 5 with the closing node; the polyline's five nodes all differ, yet it also
    // reports 4. The section count differs by type: 4 for the region, without the closing node,
    // and 5 for the polyline.
    std::int32_t distinct, stored, first;
  } cases[] = {{rg.get(), 4, 5, 4}, {pl.get(), 4, 5, 5}};
  for (auto &c : cases) {
    std::int32_t v = 0;
    ASSERT_EQ(GetObjectAttr(c.o, kAttrDistinctNodes, &v), 1);
    EXPECT_EQ(v, c.distinct);
    ASSERT_EQ(GetObjectAttr(c.o, kAttrStoredNodes, &v), 1);
    EXPECT_EQ(v, c.stored);
    ASSERT_EQ(GetObjectAttr(c.o, kAttrSectionNodes + 0, &v), 1);
    EXPECT_EQ(v, c.first);
    ASSERT_EQ(GetObjectAttr(c.o, kAttrSectionCount, &v), 1);
    EXPECT_EQ(v, 1);
    // The section index is added to the code, counting from 0, so + 1 asks for a second section
    // that neither object has. The -9 reveals any write made despite the refusal.
    v = -9;
    EXPECT_EQ(GetObjectAttr(c.o, kAttrSectionNodes + 1, &v), 0);
    EXPECT_EQ(v, -9);  // buffer untouched
    EXPECT_EQ(SetObjectAttr(c.o, kAttrSectionCount, &v), 0);
  }
  std::uint16_t smooth = 1;
  EXPECT_EQ(SetObjectAttr(rg.get(), kAttrSmoothed, &smooth), 0);
  EXPECT_EQ(GetObjectAttr(rg.get(), kAttrSmoothed, &smooth), 0);
  ASSERT_EQ(SetObjectAttr(pl.get(), kAttrSmoothed, &smooth), 1);
  smooth = 0;
  GetObjectAttr(pl.get(), kAttrSmoothed, &smooth);
  EXPECT_EQ(smooth, 1);
  IntPoint c = {3, 3};
  ASSERT_EQ(SetObjectAttr(rg.get(), kAttrCentroid, &c), 1);
  EXPECT_EQ(rg->u.poly.centroid.x, 3);
  Owned emptyPl = Make(kObjPolyline);
  std::uint16_t notEmpty = 9;
  GetObjectAttr(emptyPl.get(), kAttrNotEmpty, &notEmpty);
  EXPECT_EQ(notEmpty, 0);
}

TEST(ObjectAttributes, TextCodes) {
  Owned t = Make(kObjText);
  std::uint16_t v = 2;
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextJustify, &v), 1);
  // An out-of-range value is not reported: the call still returns 1, and the read below finds the
  // earlier 2. A caller can't use the result to learn whether the value was taken.
  v = 5;
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextJustify, &v), 1);  // ignored, still 1
  v = 0;
  GetObjectAttr(t.get(), kAttrTextJustify, &v);
  EXPECT_EQ(v, 2);
  v = 1;
  SetObjectAttr(t.get(), kAttrTextSpacing, &v);
  v = 2;
  SetObjectAttr(t.get(), kAttrTextLabelLine, &v);
  EXPECT_TRUE(TextHasLabelLine(t.get()));
  EXPECT_TRUE(TextHasLabelLinePen(t.get()));
  v = 1;
  SetObjectAttr(t.get(), kAttrTextCurved, &v);
  EXPECT_TRUE(IsCurvedText(t.get()));
  SetObjectAttr(t.get(), kAttrTextStoredBox, &v);
  v = 0xF;
  SetObjectAttr(t.get(), kAttrTextBits9to12, &v);
  v = 1;
  SetObjectAttr(t.get(), kAttrTextBit13, &v);
  // Comparing the whole word catches a setter that spills into its neighbours' bits. The 0xF for
  // bits 9 to 12 gives 0x1E00, the 1 for bit 13 gives 0x2000, and all the terms together make
  // 0x3F4D.
  EXPECT_EQ(t->u.text.textFlags, 0x1u | (2u << 1) | (1u << 3) | (2u << 5) | 0x100u | 0x1E00u | 0x2000u);
  std::uint16_t s = 0;
  GetObjectAttr(t.get(), kAttrTextSpacing, &s);
  EXPECT_EQ(s, 1);

  const char *text = "Hello";
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextString, text), 1);
  char buf[16] = {};
  ASSERT_EQ(GetObjectAttr(t.get(), kAttrTextString, buf), 1);
  EXPECT_STREQ(buf, "Hello");
  std::int32_t h = 300;
  SetObjectAttr(t.get(), kAttrTextHeight, &h);
  std::int16_t angle = 450;
  SetObjectAttr(t.get(), kAttrTextAngle, &angle);
  // Setting the anchor writes more than the first corner: here x2 and y2 land on 11 and 12 as
  // well.
  IntPoint anchor = {11, 12};
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextAnchor, &anchor), 1);
  EXPECT_EQ(t->u.text.textBox.x1, 11);
  EXPECT_EQ(t->u.text.textBox.x2, 11);
  EXPECT_EQ(t->u.text.textBox.y2, 12);
  // The bounds are worked out over all four corners: x runs from 0 to 9 and y from -1 to 5. The
  // lowest y sits in the last corner, so taking the first corner as the minimum would fail. Being
  // derived, the bounds can't be set.
  IntPoint corners[4] = {{0, 0}, {0, 5}, {9, 5}, {9, -1}};
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextFrameCorners, corners), 1);
  IntRect bounds;
  ASSERT_EQ(GetObjectAttr(t.get(), kAttrTextFrameBounds, &bounds), 1);
  EXPECT_EQ(bounds.y1, -1);
  EXPECT_EQ(bounds.x2, 9);
  EXPECT_EQ(SetObjectAttr(t.get(), kAttrTextFrameBounds, &bounds), 0);
  for (int code : {266, 271, 281, 287, 289, 80, 768})
    EXPECT_EQ(GetObjectAttr(t.get(), code, buf), 0) << code;
  // Each code doubles as its own test value, so two codes sharing one field would be easier to
  // spot.
  for (int code : {kAttrText274, kAttrText278, kAttrText280}) {
    std::uint16_t x = static_cast<std::uint16_t>(code);
    ASSERT_EQ(SetObjectAttr(t.get(), code, &x), 1);
    x = 0;
    GetObjectAttr(t.get(), code, &x);
    EXPECT_EQ(x, code);
  }
  // The whole tail: the string length and the curved path stay the record's own.
  TextTail tail;
  ASSERT_EQ(GetObjectAttr(t.get(), kAttrTextTail, &tail), 1);
  EXPECT_EQ(tail.textHeight, 300);
  tail.textHeight = 99;
  // A length that disagrees with the five characters of "Hello". Writing the tail must keep 5, or
  // the record would claim far more text than it was given, while textHeight from the same tail
  // does change.
  tail.textLength = 4000;
  ASSERT_EQ(SetObjectAttr(t.get(), kAttrTextTail, &tail), 1);
  EXPECT_EQ(t->u.text.textHeight, 99);
  EXPECT_EQ(t->u.text.textLength, 5);
  Owned bare = Make(kObjText);
  // Without its node block the text has no string to give, and the read must return 0 instead of
  // following the missing block.
  ffree2(&bare->nodeBlock);
  EXPECT_EQ(GetObjectAttr(bare.get(), kAttrTextString, buf), 0);
}

TEST(ObjectAttributes, CollectionCentroidFollowsItsParts) {
  Owned coll = Make(kObjCollection);
  IntPoint c = {1, 1};
  // A return of 1 does not prove that the buffer was filled, so a caller must set it beforehand.
  EXPECT_EQ(GetObjectAttr(coll.get(), kAttrCentroid, &c), 1);  // no part: success, unchanged
  EXPECT_EQ(c.x, 1);
  EXPECT_EQ(SetObjectAttr(coll.get(), kAttrCentroid, &c), 1);
  Owned mp(objtest::MakeMultipoint({{4, 4}, {6, 6}}));
  AddToCollection(coll.get(), mp.get(), 0);
  Owned pl(objtest::MakePolyline({{{0, 0}, {10, 0}, {20, 0}}}));
  // Added after the multipoint, so the order of adding does not decide which part answers. The
  // expected 10 is the middle of 0 to 20, while the multipoint's nodes centre on 5.
  AddToCollection(coll.get(), pl.get(), 0);
  ASSERT_EQ(GetObjectAttr(coll.get(), kAttrCentroid, &c), 1);
  EXPECT_EQ(c.x, 10);  // the polyline part answers before the multipoint
  // Writing follows the same choice as reading: the polyline part takes -7 and the multipoint
  // keeps its own centroid.
  IntPoint set = {-7, -7};
  SetObjectAttr(coll.get(), kAttrCentroid, &set);
  EXPECT_EQ(coll->partHandles[kPartPolyline]->u.poly.centroid.x, -7);
  EXPECT_NE(coll->partHandles[kPartMultipoint]->u.multipoint.centroid.x, -7);
}

}  // namespace

// Styles by type: reading styles (collections through their parts), copying them
// between objects of different types, the current styles, and the pen width code.
#include <gtest/gtest.h>

#include "objects/object_record.h"
#include "shape_support.h"

using namespace cv;
using objtest::Owned;

namespace {
namespace object_styles_test {

// Owned cannot be copied, so the object leaves by move or in place and the handle keeps a single
// owner.
Owned Make(int type) {
  Owned o;
  NewObject(&o.h, nullptr, type, 0);
  return o;
}

// Fields not set here are zero, so pens from this helper differ in colour and width alone.
PenStyle Pen(std::uint32_t color, int width = 1) {
  PenStyle p = {};
  p.lineWidth = static_cast<std::int16_t>(width);
  p.pattern = 2;
  p.color = color;
  return p;
}

// The first argument of CopyObjectStyle receives, the second gives. A style is copied where both
// types use the same kind: line pen to line pen, border pen and brush to the same, symbol to
// symbol. The result is 0 when nothing matched.
TEST(ObjectStyles, CopyBetweenTypes) {
  Owned region(objtest::MakeRegion({{{0, 0}, {0, 5}, {5, 5}}}));
  BrushStyle brush = {5, 0xFF0000, 0x00FF00, 0};
  SetObjectAttr(region.get(), kAttrBrush, &brush);
  PenStyle border = Pen(0x0000FF);
  SetObjectAttr(region.get(), kAttrPen, &border);
  Owned polyline(objtest::MakePolyline({{{0, 0}, {5, 5}}}));
  PenStyle line = Pen(0x777777);
  SetObjectAttr(polyline.get(), kAttrPen, &line);

  // Both types have a pen, but the region's is a border pen and the polyline's a line pen, so
  // neither direction copies anything.
  EXPECT_EQ(CopyObjectStyle(polyline.get(), region.get()), 0);
  EXPECT_EQ(polyline->pen.color, 0x777777u);
  EXPECT_EQ(CopyObjectStyle(region.get(), polyline.get()), 0);
  EXPECT_EQ(region->pen.color, 0x0000FFu);

  Owned rect = Make(kObjRect);
  EXPECT_EQ(CopyObjectStyle(rect.get(), region.get()), 1);
  EXPECT_EQ(rect->brush.foreColor, 0xFF0000u);
  EXPECT_EQ(rect->pen.color, 0x0000FFu);

  Owned text = Make(kObjText);
  PenStyle label = Pen(0xABCDEF);
  SetObjectAttr(text.get(), kAttrPen, &label);
  Owned lineObj = Make(kObjLine);
  // Text draws with a line pen, which is why a line can take its colour.
  EXPECT_EQ(CopyObjectStyle(lineObj.get(), text.get()), 1);
  EXPECT_EQ(lineObj->pen.color, 0xABCDEFu);

  Owned point = Make(kObjPoint);
  SymbolStyle sym = {};
  sym.code = 40;
  sym.color = 0x112233;
  sym.pointSize = 20;
  SetPointObject(point.get(), nullptr, &sym);
  Owned coll = Make(kObjCollection);
  Owned mp(objtest::MakeMultipoint({{1, 1}}));
  AddToCollection(coll.get(), mp.get(), 0);
  // The symbol goes to the multipoint part of the collection, and GetObjectSymbol below reads it
  // back from there.
  EXPECT_EQ(CopyObjectStyle(coll.get(), point.get()), 1);
  SymbolStyle got = {};
  ASSERT_EQ(GetObjectSymbol(coll.get(), &got), 1);
  EXPECT_EQ(got.code, 40);
  EXPECT_EQ(CopyObjectStyle(point.get(), polyline.get()), 0);  // a point takes no pen
}

// The collection's own pen is recorded before the change, to show that SetObjectStyle writes to
// the polyline part and leaves the collection record as it was.
TEST(ObjectStyles, CollectionsKeepTheirStylesInTheParts) {
  Owned coll = Make(kObjCollection);
  Owned pl(objtest::MakePolyline({{{0, 0}, {5, 5}}}));
  AddToCollection(coll.get(), pl.get(), 0);
  PenStyle before = coll->pen;
  StyleSet set = *GetCurrentStyles();
  set.linePen = Pen(0x00AA00, 25);
  ASSERT_EQ(SetObjectStyle(coll.get(), &set), 1);
  PenStyle got = {};
  ASSERT_EQ(GetObjectLinePen(coll.get(), &got), 1);
  EXPECT_EQ(got.color, 0x00AA00u);
  EXPECT_EQ(coll->pen.color, before.color);
  // With no region part there is no border pen or brush to report. The null output pointer asks
  // just whether the style exists.
  EXPECT_EQ(GetObjectBorderPen(coll.get(), nullptr), 0);
  EXPECT_EQ(GetObjectBrush(coll.get(), nullptr), 0);
  // Follows from the polyline's width code of 25, which stands for points and not pixels.
  EXPECT_TRUE(UsesPointPenWidth(coll.get()));
  EXPECT_EQ(GetObjectFont(coll.get(), nullptr), 0);
}

// The border column serves for the brush as well, since the types here that have a border pen also
// have a brush. Text is the one row with two styles, a line pen and a font.
TEST(ObjectStyles, ReadersByType) {
  struct {
    int type;
    bool line, border, symbol, font;
  } cases[] = {
      {kObjLine, true, false, false, false},   {kObjArc, true, false, false, false},
      {kObjPolyline, true, false, false, false}, {kObjText, true, false, false, true},
      {kObjRegion, false, true, false, false}, {kObjEllipse, false, true, false, false},
      {kObjFrame, false, true, false, false},  {kObjPoint, false, false, true, false},
      {kObjMultipoint, false, false, true, false},
  };
  for (auto &c : cases) {
    Owned o = Make(c.type);
    EXPECT_EQ(GetObjectLinePen(o.get(), nullptr) != 0, c.line) << c.type;
    EXPECT_EQ(GetObjectBorderPen(o.get(), nullptr) != 0, c.border) << c.type;
    EXPECT_EQ(GetObjectBrush(o.get(), nullptr) != 0, c.border) << c.type;
    EXPECT_EQ(GetObjectSymbol(o.get(), nullptr) != 0, c.symbol) << c.type;
    EXPECT_EQ(GetObjectFont(o.get(), nullptr) != 0, c.font) << c.type;
  }
}

TEST(ObjectStyles, PenWidthCodes) {
  // A width in points is coded as 10 plus ten times the points: 1.0 gives 20, and 25 reads back as
  // 1.5. For 0.05 the sum is 10.5, which comes out as 11, because 10 itself would mean no width.
  EXPECT_EQ(PointsToPenWidth(0.05), 11);
  EXPECT_EQ(PointsToPenWidth(1.0), 20);
  EXPECT_DOUBLE_EQ(PenWidthToPoints(25), 1.5);
  // Codes up to 9 are plain pixel counts; 10 is the first that is not.
  EXPECT_TRUE(IsPixelPenWidth(9));
  EXPECT_FALSE(IsPixelPenWidth(10));
  EXPECT_EQ(PixelPenWidth(3), 3);
}

TEST(ObjectStyles, PointsWithZAndM) {
  Owned p = Make(kObjPoint);
  IntPoint at = {3, 4};
  // Sets M without Z, and also moves the bounding box to the node, as the mbr checks below show.
  ASSERT_EQ(SetPointObjectM(p.get(), &at, nullptr, 2.5), 1);
  EXPECT_TRUE(ObjectHasM(p.get()));
  EXPECT_FALSE(ObjectHasZ(p.get()));
  EXPECT_EQ(p->mbr.x1, 3);
  EXPECT_EQ(p->mbr.y2, 4);
  Owned line = Make(kObjLine);
  // Other types are refused, not converted.
  EXPECT_EQ(SetPointObject(line.get(), &at, nullptr), 0);
}

// The mask picks which members of the set are applied, and the result tells whether the object
// changed.
TEST(ObjectStyles, ApplyStyleChangesByMask) {
  StyleSet set = *GetCurrentStyles();
  set.linePen = Pen(0x111111, 3);
  set.borderPen = Pen(0x222222, 4);
  set.brush = {2, 0x333333, 0x444444, 0};
  set.symbol.color = 0x555555;
  Owned region(objtest::MakeRegion({{{0, 0}, {0, 5}, {5, 5}}}));
  PenStyle oldPen = region->pen;
  EXPECT_EQ(ApplyStyleChanges(nullptr, region.get(), nullptr, nullptr, &set, 0x38), 1);
  EXPECT_EQ(region->brush.foreColor, 0x333333u);
  EXPECT_EQ(region->pen.color, oldPen.color);  // the border pen was not in the mask
  // The same call again gives 0, because the brush already has these values.
  EXPECT_EQ(ApplyStyleChanges(nullptr, region.get(), nullptr, nullptr, &set, 0x38), 0);
  // This mask selects nothing that alters a region, although the border pen in the set has a new
  // colour.
  EXPECT_EQ(ApplyStyleChanges(nullptr, region.get(), nullptr, nullptr, &set, 0x4007), 0);
  Owned coll = Make(kObjCollection);
  Owned mp(objtest::MakeMultipoint({{1, 1}}));
  AddToCollection(coll.get(), mp.get(), 0);
  // For a collection the change is passed on to its parts, so the multipoint takes the symbol
  // colour.
  EXPECT_EQ(ApplyStyleChanges(nullptr, coll.get(), nullptr, nullptr, &set, 0xFF0001C1u), 1);
  SymbolStyle got;
  GetObjectSymbol(coll.get(), &got);
  EXPECT_EQ(got.color, 0x555555u);
}

}  // namespace object_styles_test
}  // namespace

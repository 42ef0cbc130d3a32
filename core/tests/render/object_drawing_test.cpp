// Object drawing: every object type through the display primitives, bounds deciding first,
// clipping to the device range, the three ways of filling holes (which must cover the same
// pixels), degenerate arcs and pies, collections, dots, and the caller's object left as it
// was.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "drawing_support.h"
#include "render/object_drawing.h"
#include "objects/object_geometry.h"
#include "foundation/paths.h"
#include "render/style_clause.h"

using namespace drawtest;

namespace {

cv::StyleSet Styles(int brushPattern = 2, std::uint32_t fill = 0x80C0FF) {
  cv::StyleSet s = cv::InitialStyles();
  s.borderPen = cv::PenStyle{1, 2, 0, 0x000000};
  s.linePen = cv::PenStyle{1, 2, 0, 0x0000FF};
  s.brush = cv::BrushStyle{brushPattern, fill, 0xFFFFFF, 0};
  return s;
}

class ObjectDrawing : public ::testing::Test {
 protected:
  cv::DisplayContext id;
  void SetUp() override { cv::InitIdentityTransform(&id); }
  void TearDown() override {
    cv::SetHoleFillMethod(cv::kHoleFillAuto);
    cv::SetPrintScaleFactor(0);
    cv::InstallRenderHooks();   // the drawing hooks the core installed, back
    cv::FreeRegionScratch();
  }
};

TEST_F(ObjectDrawing, TheCallersNodesAreLeftAlone) {
  // A display that scales and moves: the object's nodes must stay in object coordinates.
  cv::CoordSys world, display;
  cv::SetDefaultLongLat(&world);
  cv::DblRect view{-10, -10, 10, 10};
  cv::CopyCoordSysCentred(&display, &world, &view);
  cv::IntRect dev{0, 0, 200, 200};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &world);
  cv::ObjectHandle reg = MakeRegion({{{-5000000, -5000000}, {5000000, -5000000}, {5000000, 5000000}},
                                     {{-1000000, -1000000}, {1000000, -1000000}, {0, 1000000}}}, 1);
  cv::ObjectHandle line = MakePolyline({{{-9000000, 0}, {9000000, 1000}}});
  Ring beforeR = AllNodes(reg), beforeL = AllNodes(line);
  Target t(1, 2);
  cv::StyleSet st = Styles();
  for (int m : {cv::kHoleFillPolyPolygon, cv::kHoleFillKeyhole, cv::kHoleFillSinglePath}) {
    cv::SetHoleFillMethod(m);
    EXPECT_EQ(cv::DrawObject(t.obj, reg, &ctx, &st, 0, 0, 0, 0), 1);
  }
  EXPECT_EQ(cv::DrawObject(t.obj, line, &ctx, &st, 1, 0, 0, 0), 1);
  Ring afterR = AllNodes(reg), afterL = AllNodes(line);
  ASSERT_EQ(afterR.size(), beforeR.size());
  for (std::size_t i = 0; i < afterR.size(); ++i) {
    EXPECT_EQ(afterR[i].x, beforeR[i].x);
    EXPECT_EQ(afterR[i].y, beforeR[i].y);
  }
  EXPECT_EQ(afterL[0].x, beforeL[0].x);
  EXPECT_EQ(reg->u.poly.sectionCount, 2);
  const auto *sec = static_cast<const cv::ObjectSection *>(reg->nodeBlock);
  EXPECT_EQ(sec[1].holeCount, 0);
  cv::FreeObject(&reg);
  cv::FreeObject(&line);
}

TEST_F(ObjectDrawing, BoundsDecideFirst) {
  Target t(1, 2);
  // Inside: unclipped, repeated pixels dropped.
  Ring in{{10, 10}, {10, 10}, {50, 10}, {50, 10}, {50, 40}};
  cv::IntRect b{10, 10, 50, 40};
  EXPECT_EQ(cv::DrawPolylineInDisplay(t.obj, in.data(), &b, &id, 5), 1);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawPolyline")), "10,10 50,10 50,40");
  // Outside the device range: nothing, and a count of 0.
  Ring out{{20000, 10}, {30000, 10}};
  cv::IntRect ob{20000, 10, 30000, 10};
  EXPECT_EQ(cv::DrawPolylineInDisplay(t.obj, out.data(), &ob, &id, 2), 0);
  EXPECT_TRUE(DrawCalls(t.Take()).empty());
  int n = 2;
  cv::IntPoint buf[4];
  EXPECT_FALSE(cv::ToDevicePointsClipped(nullptr, &n, out.data(), buf, &ob, &id));
  EXPECT_EQ(n, 0);
  // Crossing: clipped to the device range, far coordinates never reach the surface.
  Ring far{{-900000000, 100}, {900000000, 100}};
  cv::IntRect fb{-900000000, 100, 900000000, 100};
  cv::DrawPolylineInDisplay(t.obj, far.data(), &fb, &id, 2);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawPolyline")), "-4000,100 12000,100");
  cv::IntPoint a{-900000000, -900000000}, c{900000000, 900000000};
  cv::DrawDisplaySegment(t.obj, &a, &c, &id);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawLine")), "-4000,-4000 12000,12000");
  // While a page prints, the wide range applies.
  cv::SetPrintPageActive(true);
  cv::DrawPolylineInDisplay(t.obj, far.data(), &fb, &id, 2);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawPolyline")), "-16777217,100 16777216,100");
  cv::SetPrintPageActive(false);
}

TEST_F(ObjectDrawing, HoleCountsPastTheLastSectionDrawTheFirstRingOnly) {
  cv::ObjectHandle reg = MakeRegion({{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{200, 0}, {300, 0}, {300, 100}}}, 5);
  Target t(1, 2);
  cv::StyleSet st = Styles();
  cv::DrawObject(t.obj, reg, &id, &st, 0, 0, 0, 0);
  auto polys = CallsOf(t.Take(), "DrawPolygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].find("200,"), std::string::npos);
  cv::FreeObject(&reg);
}

TEST_F(ObjectDrawing, HolesWithoutFillShowEveryRingAsAnOutline) {
  cv::ObjectHandle reg = MakeRegion({{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{20, 20}, {40, 20}, {40, 40}, {20, 40}},
                                     {{60, 60}, {80, 60}, {80, 80}}}, 2);
  Target t(1, 2);
  cv::StyleSet st = Styles(1);
  cv::FwBrush none{1, 0};
  cv::SetBrush(t.obj, &none);
  cv::DrawObject(t.obj, reg, &id, &st, 0, 0, 0, 0);
  auto calls = t.Take();
  int polys = 0;
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon") {
      ++polys;
      EXPECT_EQ(c.brush.pattern, 1);
    }
  }
  EXPECT_EQ(polys, 3);
  cv::FreeObject(&reg);
}

// The three hole methods must cover the same pixels.
TEST_F(ObjectDrawing, HoleMethodsAgreePixelForPixel) {
  cv::ObjectHandle reg = MakeRegion({{{10, 10}, {190, 10}, {190, 140}, {10, 140}},
                                     {{30, 30}, {80, 30}, {80, 80}, {30, 80}},
                                     {{120, 40}, {170, 60}, {140, 120}},
                                     {{40, 100}, {60, 95}, {70, 125}, {35, 120}}}, 3);
  cv::StyleSet st = Styles(2, 0x3366CC);
  st.borderPen = cv::PenStyle{1, 1, 0, 0};  // no outline: the fill alone
  std::vector<cv::FwObject> images;
  for (int m : {cv::kHoleFillPolyPolygon, cv::kHoleFillKeyhole, cv::kHoleFillSinglePath}) {
    cv::SetHoleFillMethod(m);
    cv::FwObject im = cv::CreateImageDrawTarget(200, 150);
    cv::DrawObject(im, reg, &id, &st, 0, 0, 0, 0);
    images.push_back(im);
  }
  EXPECT_EQ(cv::GetDrawPixel(images[0], 50, 50), 0xFFFFFFu);   // a hole
  EXPECT_EQ(cv::GetDrawPixel(images[0], 100, 20), 0x3366CCu);  // the fill
  for (int k = 1; k < 3; ++k) {
    int differing = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        differing += cv::GetDrawPixel(images[0], x, y) != cv::GetDrawPixel(images[k], x, y);
    // Keyhole cuts may show along their one-pixel seams.
    EXPECT_LT(differing, 60) << "method " << k;
  }
  for (cv::FwObject im : images) cv::DestroyDrawTarget(im);
  cv::FreeObject(&reg);
}

// A section with more nodes than any fill used to take is filled in one path, its hole
// joined to it: pieces would show seams where they abut.
TEST_F(ObjectDrawing, LargeSectionsAreFilledInOnePath) {
  Ring outer, hole;
  for (int i = 0; i < 9000; ++i) {
    // A star whose every vertex is a pixel of its own: more than a single fill may take.
    double a = 2 * M_PI * i / 9000, k = (i % 2) ? 1.0 : 0.5;
    outer.push_back({200 + int(std::lround(180 * k * std::cos(a))), 150 + int(std::lround(140 * k * std::sin(a)))});
  }
  hole = {{190, 140}, {210, 140}, {210, 160}, {190, 160}};
  cv::ObjectHandle reg = MakeRegion({outer, hole}, 1);
  cv::SetHoleFillMethod(cv::kHoleFillSinglePath);
  Target t(1, 2);
  cv::StyleSet st = Styles();
  cv::DrawObject(t.obj, reg, &id, &st, 0, 0, 0, 0);
  auto calls = t.Take();
  int fills = 0, outlines = 0;
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon" && c.pen.pattern == 1) {
      ++fills;
      EXPECT_GT(c.args[0], 9000);
    }
    if (c.op == "DrawPolygon" && c.pen.pattern == 2) ++outlines;
    if (c.op == "DrawPolyline") ++outlines;
  }
  EXPECT_EQ(fills, 1);
  EXPECT_GE(outlines, 2);
  cv::FreeObject(&reg);
}

TEST_F(ObjectDrawing, RingsThatClipAwayLeaveTheFill) {
  // The hole lies wholly outside the clip: left out of the fill. The outer ring outside:
  // no fill, but outlines are still tried.
  cv::ObjectHandle reg = MakeRegion({{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{20000, 20}, {20040, 20}, {20040, 40}}}, 1);
  cv::SetHoleFillMethod(cv::kHoleFillSinglePath);
  cv::FwObject im = cv::CreateImageDrawTarget(120, 120);
  cv::StyleSet st = Styles(2, 0x00AA00);
  cv::DrawObject(im, reg, &id, &st, 0, 0, 0, 0);
  EXPECT_EQ(cv::GetDrawPixel(im, 50, 50), 0x00AA00u);
  cv::DestroyDrawTarget(im);
  cv::FreeObject(&reg);
}

TEST_F(ObjectDrawing, DegenerateArcsAndPies) {
  Target t(1, 2, 0x0000FF);
  // A circle of radius 100 at 1000 units to the pixel: the ends 9 degrees apart fall on the
  // same pixel.
  cv::CoordSys world, display;
  cv::SetUnitNonEarthCoordSys(&world);
  cv::DblRect view{-100000, -100000, 100000, 100000};
  cv::CopyCoordSysCentred(&display, &world, &view);
  cv::IntRect dev{0, 0, 200, 200};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &world);
  cv::IntRect e{-100, -100, 100, 100};
  cv::DrawArcInDisplay(t.obj, &e, 0, 90, &ctx);
  auto calls = t.Take();
  EXPECT_EQ(CallsOf(calls, "DrawLine").size(), 1u);
  cv::DrawArcInDisplay(t.obj, &e, 10, 1810, &ctx);
  calls = t.Take();
  ASSERT_EQ(CallsOf(calls, "DrawEllipse").size(), 1u);
  for (const auto &c : calls) {
    if (c.op == "DrawEllipse") {
      EXPECT_EQ(c.brush.pattern, 1);  // hollow
    }
  }
  // A pie whose points coincide: a full ellipse and a radius, in a solid pen.
  cv::FwPen dashed{2, 5, 0, 0xFF0000};
  cv::SetPen(t.obj, &dashed);
  t.Take();
  cv::IntRect pr{0, 0, 100, 100};
  cv::DrawPieInDisplay(t.obj, &pr, 100, 50, 100, 50, &id, 0);
  calls = t.Take();
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "50,50 100,50");
  for (const auto &c : calls) {
    if (c.op == "DrawEllipse" || c.op == "DrawLine") {
      EXPECT_EQ(c.pen.pattern, 2);
      EXPECT_EQ(c.pen.color, 0xFF0000u);
    }
  }
  cv::FwDrawTools tools;
  cv::GetDrawTools(t.obj, &tools);
  EXPECT_EQ(tools.pen.pattern, 5);  // restored
  EXPECT_EQ(cv::DrawPieInDisplay(t.obj, &pr, 100, 50, 100, 50, &id, 1), 0);
  cv::DrawPieInDisplay(t.obj, &pr, 100, 50, 50, 0, &id, 0);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawPie")), "0,0,100,100,100,50,50,0");
}

TEST_F(ObjectDrawing, ArcsFollowTheScreenOrientationOfTheDisplay) {
  // The upper half of a circle, 0 to 180 degrees counter-clockwise: on a display with y up
  // mapped to the screen's y down it must cover the top of the circle.
  cv::CoordSys world, display;
  cv::SetUnitNonEarthCoordSys(&world);
  cv::DblRect view{-120, -120, 120, 120};
  cv::CopyCoordSysCentred(&display, &world, &view);
  cv::IntRect dev{0, 0, 240, 240};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &world);
  cv::FwObject im = cv::CreateImageDrawTarget(240, 240);
  cv::FwPen pen{3, 2, 0, 0xFF0000};
  cv::SetPen(im, &pen);
  cv::IntRect e{-100, -100, 100, 100};
  cv::DrawArcInDisplay(im, &e, 0, 1800, &ctx);
  EXPECT_EQ(cv::GetDrawPixel(im, 120, 20), 0xFF0000u);   // the top
  EXPECT_EQ(cv::GetDrawPixel(im, 120, 220), 0xFFFFFFu);  // not the bottom
  // A display that mirrors x (as longitude/latitude grids do) keeps the same picture.
  cv::CoordSys ll, lld;
  cv::SetDefaultLongLat(&ll);
  cv::DblRect v2{-12, -12, 12, 12};
  cv::CopyCoordSysCentred(&lld, &ll, &v2);
  cv::SetDisplayCoordSys(&lld, &dev, &v2);
  cv::DisplayContext ctx2;
  cv::InitCoordTransform(&ctx2, &lld, &ll);
  cv::IntPoint c0{0, 0}, top{0, 10000000}, d0, dtop;
  cv::WorldToDisplayPoints(&c0, &d0, &ctx2, 1);
  cv::WorldToDisplayPoints(&top, &dtop, &ctx2, 1);
  ASSERT_LT(dtop.y, d0.y);
  cv::FwObject im2 = cv::CreateImageDrawTarget(240, 240);
  cv::SetPen(im2, &pen);
  cv::IntRect e2{-10000000, -10000000, 10000000, 10000000};
  cv::DrawArcInDisplay(im2, &e2, 0, 1800, &ctx2);
  EXPECT_EQ(cv::GetDrawPixel(im2, d0.x, dtop.y), 0xFF0000u);
  EXPECT_EQ(cv::GetDrawPixel(im2, d0.x, 2 * d0.y - dtop.y - 1), 0xFFFFFFu);
  cv::DestroyDrawTarget(im);
  cv::DestroyDrawTarget(im2);
}

TEST_F(ObjectDrawing, EllipsesAcrossTheDeviceRangeAreClippedRegions) {
  Target t(1, 2);
  cv::StyleSet st = Styles();
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *e = nullptr;
  cv::NewObject(&h, &e, cv::kObjEllipse, 0);
  e->mbr = cv::IntRect{-20000, -20000, 20000, 20000};
  cv::DrawObject(t.obj, e, &id, &st, 0, 0, 0, 0);
  auto calls = t.Take();
  EXPECT_TRUE(CallsOf(calls, "DrawEllipse").empty());
  ASSERT_FALSE(CallsOf(calls, "DrawPolygon").empty());
  for (const auto &c : calls)
    for (std::size_t k = 1; c.op == "DrawPolygon" && k < c.args.size(); ++k) {
      EXPECT_GE(c.args[k], -4000);
      EXPECT_LE(c.args[k], 12000);
    }
  // Inside: the framework's ellipse.
  e->mbr = cv::IntRect{10, 10, 60, 40};
  cv::DrawObject(t.obj, e, &id, &st, 0, 0, 0, 0);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawEllipse")), "10,10,60,40");
  cv::FreeObject(&h);
}

TEST_F(ObjectDrawing, CollectionsHonourThePartMask) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *col = nullptr;
  cv::NewObject(&h, &col, cv::kObjCollection, 0);
  cv::ObjectHandle reg = MakeRegion({{{0, 0}, {10, 0}, {10, 10}}});
  cv::ObjectHandle pl = MakePolyline({{{0, 20}, {30, 20}}});
  cv::AddToCollection(col, reg, 0);
  cv::AddToCollection(col, pl, 0);
  Target t(1, 2);
  cv::StyleSet st = Styles();
  cv::DrawObject(t.obj, col, &id, &st, 0, 0, 0, 2);
  auto calls = t.Take();
  EXPECT_TRUE(CallsOf(calls, "DrawPolygon").empty());
  EXPECT_EQ(CallsOf(calls, "DrawPolyline").size(), 1u);
  cv::DrawObject(t.obj, col, &id, &st, 0, 0, 0, 0);
  calls = t.Take();
  EXPECT_EQ(CallsOf(calls, "DrawPolygon").size(), 1u);
  cv::FreeObject(&h);
  cv::FreeObject(&reg);
  cv::FreeObject(&pl);
}

TEST_F(ObjectDrawing, EveryTypeReachesItsPrimitive) {
  Target t(1, 2);
  cv::StyleSet st = Styles();
  struct Case {
    int type;
    const char *op;
  } cases[] = {{cv::kObjLine, "DrawLine"},      {cv::kObjRect, "DrawRect"},
               {cv::kObjFrame, "DrawRect"},     {cv::kObjRoundrect, "DrawRoundRect"},
               {cv::kObjEllipse, "DrawEllipse"}, {cv::kObjArc, "DrawArc"}};
  for (const Case &c : cases) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, c.type, 0);
    o->mbr = cv::IntRect{10, 10, 90, 60};
    if (c.type == cv::kObjLine) o->u.line = cv::LineTail{10, 10, 90, 60};
    if (c.type == cv::kObjRoundrect) o->u.roundrect = cv::RoundrectTail{20, 20};
    if (c.type == cv::kObjArc) {
      o->u.arc.ellipseRect = o->mbr;
      o->u.arc.startAngle = 0;
      o->u.arc.endAngle = 900;
    }
    EXPECT_EQ(cv::DrawObject(t.obj, o, &id, &st, 0, 0, 0, 0), 1) << c.op;
    EXPECT_EQ(CallsOf(t.Take(), c.op).size(), 1u) << c.op;
    cv::FreeObject(&h);
  }
  // Points, multipoints and text need the symbol and text layers: without them nothing.
  // (The core hooks install those layers; take them away for this check.)
  cv::SetObjectDrawHooks(nullptr);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *p = nullptr;
  cv::NewObject(&h, &p, cv::kObjPoint, 0);
  EXPECT_EQ(cv::DrawObject(t.obj, p, &id, &st, 0, 0, 0, 0), 0);
  static int symbols = 0;
  cv::ObjectDrawHooks hooks{};
  hooks.drawSymbol = [](cv::FwObject, const cv::IntPoint *, const cv::DisplayContext *,
                        const cv::SymbolStyle *, int adjust) {
    symbols += adjust;
    return 1;
  };
  cv::SetObjectDrawHooks(&hooks);
  EXPECT_EQ(cv::DrawObject(t.obj, p, &id, &st, 0, 0, 0, 0), 1);
  EXPECT_EQ(symbols, 1);
  cv::FreeObject(&h);
}

TEST_F(ObjectDrawing, LabelLinesOfTextShorterThan9PixelsAreNotDrawn) {
  cv::ObjectDrawHooks hooks{};
  hooks.getTextLabelLineStart = [](const cv::ObjectRecord *r, const cv::DisplayContext *,
                                   cv::IntPoint *out) {
    *out = cv::IntPoint{r->u.text.textBox.x1, r->u.text.textBox.y1};
    return 1;
  };
  cv::SetObjectDrawHooks(&hooks);
  Target t(1, 2);
  cv::StyleSet st = Styles();
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjText, 0);
  o->u.text.textBox = cv::IntRect{10, 10, 50, 20};
  o->u.text.textFlags = 0x40;  // arrow
  o->u.text.labelEnd = cv::IntPoint{18, 18};
  cv::DrawObject(t.obj, o, &id, &st, 0, 0, 0, 0);
  EXPECT_TRUE(CallsOf(t.Take(), "DrawLine").empty());
  o->u.text.labelEnd = cv::IntPoint{60, 60};
  cv::DrawObject(t.obj, o, &id, &st, 0, 0, 0, 0);
  auto calls = t.Take();
  EXPECT_EQ(CallsOf(calls, "DrawLine").size(), 1u);
  EXPECT_EQ(CallsOf(calls, "DrawPolygon").size(), 1u);  // the arrowhead
  cv::FreeObject(&h);
}

TEST_F(ObjectDrawing, DotsGrowWithThePrintScale) {
  Target t(1, 2);
  cv::SetPrintScaleFactor(4);
  cv::IntPoint p{20, 30};
  cv::DrawDotAtPoint(t.obj, &p, &id, 1, 3);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawRect")), "20,30,32,42");
  cv::SetPrintScaleFactor(0);
  cv::DrawDotAtPoint(t.obj, &p, &id, 0, 3);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawEllipse")), "20,30,23,33");
}

// The direction arrowhead of a layer's lines: on the middle segment long enough for it,
// pointing along the line, 3 points wider than the line's pen. A head as wide as the pen
// was a dot on a thin line: nothing showed the direction.
TEST_F(ObjectDrawing, DirectionMarkersNeedRoom) {
  Target t(1, 2);
  cv::ObjectHandle pl = MakePolyline({{{0, 0}, {2, 0}, {100, 0}, {102, 0}}});
  cv::ObjectHandle back = MakePolyline({{{102, 0}, {100, 0}, {2, 0}, {0, 0}}});
  const double threePoints = cv::TenthsPointsToPixels(30);
  struct Case {
    cv::ObjectHandle line;
    std::int16_t penWidth;
    int along;  // +1 the head points to increasing x
  } cases[] = {{pl, 1, 1}, {pl, 3, 1}, {back, 1, -1}, {back, 6, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE("pen width " + std::to_string(c.penWidth) + ", along " + std::to_string(c.along));
    cv::PenStyle pen{c.penWidth, 2, 0, 0};
    EXPECT_EQ(cv::DrawLineDirectionMarker(t.obj, &id, c.line, &pen), 1);
    auto calls = t.Take();
    auto tri = CallsOf(calls, "DrawPolygon");
    ASSERT_EQ(tri.size(), 1u);
    int x[4] = {}, y[4] = {};
    ASSERT_EQ(std::sscanf(tri[0].c_str(), "%d,%d %d,%d %d,%d %d,%d", &x[0], &y[0], &x[1], &y[1], &x[2], &y[2],
                          &x[3], &y[3]),
              8)
        << tri[0];
    const double size = threePoints + c.penWidth;
    // The tip ahead of the base, by the head's size, around the middle segment's midpoint 51.
    EXPECT_NEAR(c.along * (x[0] - x[1]), size, 1.0) << tri[0];
    EXPECT_EQ(x[1], x[2]) << tri[0];
    EXPECT_NEAR((x[0] + x[1]) / 2.0, 51, 1.0) << tri[0];
    EXPECT_NEAR(std::abs(y[2] - y[1]), size, 1.0) << tri[0];
    EXPECT_EQ(y[0], 0);
    for (const auto &call : calls) {
      if (call.op == "DrawPolygon") {
        EXPECT_EQ(call.brush.color, 255u);
      }
    }
  }
  cv::FreeObject(&back);
  cv::ObjectHandle shortLine = MakePolyline({{{0, 0}, {8, 0}}});
  const cv::PenStyle thin{1, 2, 0, 0};
  EXPECT_EQ(cv::DrawLineDirectionMarker(t.obj, &id, shortLine, &thin), 0);
  cv::FreeObject(&pl);
  cv::FreeObject(&shortLine);
}

}  // namespace

namespace {

// Every object type with every pen width class, pattern class and a range of brushes, through
// the shipped pattern file: always within the target, never a failure.
TEST(ObjectDrawingMatrix, EveryTypeWidthPatternAndBrush) {
  cv::InitUserFolders();
  ASSERT_EQ(cv::LoadPenPatterns(), 1);
  cv::DisplayContext id;
  cv::InitIdentityTransform(&id);
  std::vector<cv::ObjectHandle> objects;
  objects.push_back(MakeRegion({{{10, 10}, {110, 10}, {110, 90}, {10, 90}}, {{40, 40}, {60, 40}, {50, 60}}}, 1));
  objects.push_back(MakePolyline({{{10, 10}, {60, 80}, {110, 20}}, {{20, 90}, {100, 95}}}));
  objects.push_back(MakePolyline({{{10, 10}, {60, 80}, {110, 20}, {115, 90}}}, true));
  for (int type : {cv::kObjLine, cv::kObjArc, cv::kObjRect, cv::kObjRoundrect, cv::kObjEllipse, cv::kObjFrame}) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, type, 0);
    o->mbr = cv::IntRect{10, 10, 110, 90};
    o->u.line = cv::LineTail{10, 10, 110, 90};
    if (type == cv::kObjRoundrect) o->u.roundrect = cv::RoundrectTail{30, 30};
    if (type == cv::kObjArc) {
      o->u.arc.ellipseRect = o->mbr;
      o->u.arc.startAngle = 300;
      o->u.arc.endAngle = 2500;
    }
    objects.push_back(h);
  }
  const int widths[] = {0, 3, 11, 150, 2047};
  const int patterns[] = {1, 2, 3, 26, 46, 56, 117, 26 | 128, 127};
  const int brushes[] = {1, 2, 8, 71};
  cv::FwObject im = cv::CreateImageDrawTarget(130, 110);
  int drawnCount = 0;
  for (cv::ObjectHandle o : objects)
    for (int w : widths)
      for (int p : patterns)
        for (int b : brushes) {
          cv::StyleSet st = cv::InitialStyles();
          st.linePen = cv::PenStyle{std::int16_t(w), p, 0, 0x112233};
          st.borderPen = st.linePen;
          st.brush = cv::BrushStyle{b, 0x445566, 0xFFEEDD, std::uint8_t(b % 2)};
          cv::ClearDrawTarget(im, 0xFFFFFF);
          // Decorations (direction, centroid, nodes) only where something else shows too.
          bool decorate = p != 1;
          drawnCount += cv::DrawObject(im, o, &id, &st, decorate, decorate, decorate, 0);
          cv::FwDrawTools tools;
          cv::GetDrawTools(im, &tools);
          EXPECT_LE(tools.pen.width, 2047);
          if (p == 1 && b == 1 && o->type != cv::kObjArc) {
            // Nothing to show: the target stays white.
            EXPECT_EQ(cv::GetDrawPixel(im, 60, 50), 0xFFFFFFu) << "type " << int(o->type) << " width " << w;
          }
        }
  EXPECT_GT(drawnCount, 0);
  cv::DestroyDrawTarget(im);
  for (cv::ObjectHandle &o : objects) cv::FreeObject(&o);
  cv::FreePenPatterns();
}

}  // namespace

// Transform contexts between two records: the decisions taken once (identity, linear,
// datum stage) and the conversions they install.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "reference_support.h"

namespace {

// The bounds decide how fine the integer grid is, so two records made here with different bounds
// hold the same system at different scales. The datum is a parameter so that a test can force or
// avoid a datum stage.
cv::CoordSys LongLatBounded(double x1, double y1, double x2, double y2, int datum = 104) {
  cv::CoordSysParams p = cvtest::ParamsOnDatum(datum, cv::kUnitMeter, nullptr);
  cv::CoordSys cs;
  cv::DblRect b = {x1, y1, x2, y2};
  cv::MakeCoordSysBounded(&cs, 1, &p, &b);
  return cs;
}

cv::CoordSys Albers() {
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(74, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::DblRect b = {-1e7, -1e7, 1e7, 1e7};
  cv::MakeCoordSysBounded(&cs, 9, &params, &b);
  return cs;
}

// Works on a centred copy, so the world record stays as it was. The display step then ties a
// device area of 800 by 600 pixels to the given world rectangle, which fixes the size of a pixel
// for the tests below.
cv::CoordSys Window(const cv::CoordSys &world, double x1, double y1, double x2, double y2) {
  cv::CoordSys w;
  cv::CopyCoordSysCentred(&w, &world, nullptr);
  cv::IntRect dev = {0, 0, 800, 600};
  cv::DblRect r = {x1, y1, x2, y2};
  cv::SetDisplayCoordSys(&w, &dev, &r);
  return w;
}

TEST(CoordTransform, IdenticalRecordsCopyInEveryDirection) {
  cv::CoordSys a = Albers();
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &a);
  EXPECT_TRUE(cv::TransformIsIdentity(&ctx));
  // The second point lies on the grid's corner, where a trip through the projection and back could
  // round or clamp; a plain copy keeps it to the bit.
  cv::IntPoint p[2] = {{123, -456}, {1000000000, -1000000000}}, q[2];
  cv::TransformPointsForward(p, q, &ctx, 2);
  EXPECT_EQ(std::memcmp(p, q, sizeof p), 0);
  cv::TransformPointsBack(p, q, &ctx, 2);
  EXPECT_EQ(std::memcmp(p, q, sizeof p), 0);
  cv::CoordTransform id;
  cv::InitIdentityTransform(&id);
  EXPECT_TRUE(cv::TransformIsIdentity(&id));
}

TEST(CoordTransform, GeneralConversionMatchesThePipeline) {
  cv::CoordSys ll = LongLatBounded(-180, -90, 180, 90, 62);  // NAD 27
  cv::CoordSys alb = Albers();                              // NAD 83
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &alb);
  EXPECT_FALSE(cv::TransformIsLinear(&ctx));
  EXPECT_FALSE(ctx.flags & cv::kCtSameDatum);
  cv::DblPoint g = {-100, 40};
  cv::IntPoint in, out, expect;
  cv::GeographicToIntPoints(&g, &in, &ll, 1, nullptr);
  cv::TransformPointsForward(&in, &out, &ctx, 1);
  // The expected value starts from the rounded grid point, not from g, because the context sees
  // only the integers. The datum returned in d is handed on so that the second call shifts from
  // NAD 27 as the context does.
  cv::DblPoint gi;
  cv::DatumBlock d;
  cv::IntPointsToGeographic(&in, &gi, &ll, 1, &d);
  cv::GeographicToIntPoints(&gi, &expect, &alb, 1, &d);
  EXPECT_EQ(out.x, expect.x);
  EXPECT_EQ(out.y, expect.y);
  // And back, within the grid resolution of the Longitude/Latitude table.
  cv::IntPoint back;
  cv::TransformPointsBack(&out, &back, &ctx, 1);
  EXPECT_NEAR(back.x, in.x, 2);
  EXPECT_NEAR(back.y, in.y, 2);
  // The opposite context converts the other way.
  cv::CoordTransform rev;
  cv::InitCoordTransform(&rev, &alb, &ll);
  cv::IntPoint r;
  cv::TransformPointsForward(&out, &r, &rev, 1);
  // Exact equality: going back through one context and forward through its opposite have to be the
  // same calculation, not just close.
  EXPECT_EQ(r.x, back.x);
  EXPECT_EQ(r.y, back.y);
}

TEST(CoordTransform, SameSystemOtherBoundsIsLinear) {
  cv::CoordSys table = LongLatBounded(-180, -90, 180, 90);
  // Window and table differ only in bounds and scale, so a factor and an offset per axis are
  // enough. Against the projected record further down, no single factor fits the whole area.
  cv::CoordSys view = Window(table, -10, 40, 10, 60);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &view, &table);
  EXPECT_TRUE(cv::TransformIsLinear(&ctx));
  cv::CoordSys merc;
  cv::CoordSysParams p = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&merc, 10, &p, &b);
  cv::CoordTransform ctx2;
  cv::InitCoordTransform(&ctx2, &view, &merc);
  EXPECT_FALSE(cv::TransformIsLinear(&ctx2));
}

TEST(CoordTransform, DisplayRecordIsAlwaysFirst) {
  cv::CoordSys table = LongLatBounded(-180, -90, 180, 90);
  cv::CoordSys view = Window(table, -10, 40, 10, 60);
  cv::CoordTransform a, b;
  cv::InitCoordTransform(&a, &view, &table);
  cv::InitCoordTransform(&b, &table, &view);
  EXPECT_TRUE(a.first.flags & cv::kCsDisplay);
  EXPECT_TRUE(b.first.flags & cv::kCsDisplay);
  cv::IntPoint dev = {400, 300}, w1, w2;
  // Forward and back follow the order of the arguments, not the order in which the records are
  // stored. Both calls therefore take the middle of the device to the same world point, near (0,
  // 50).
  cv::TransformPointsForward(&dev, &w1, &a, 1);  // device to world
  cv::TransformPointsBack(&dev, &w2, &b, 1);     // the same, the other way round
  EXPECT_EQ(w1.x, w2.x);
  EXPECT_EQ(w1.y, w2.y);
}

TEST(CoordTransform, NarrowWorldIsWidenedToAHundredGridUnits) {
  cv::CoordSys table = LongLatBounded(-180, -90, 180, 90);  // 1 unit ~ 3.6e-7 degree
  // A millionth of a degree is only a few grid units here, too few for an integer extent to carry
  // the scale accurately.
  cv::CoordSys view = Window(table, 10, 50, 10.000001, 50.000001);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &view, &table);
  ASSERT_TRUE(cv::TransformIsLinear(&ctx));
  // The absolute value leaves the direction of each axis out of the check.
  EXPECT_GE(std::abs(ctx.worldDX), 100);
  EXPECT_GE(std::abs(ctx.worldDY), 100);
  EXPECT_GT(ctx.first.deviceWidth, 800);  // the device rectangle grew with it
}

TEST(CoordTransform, DatumShiftBelowHalfAPixelIsSkippedInWindowsOnly) {
  cv::CoordSys table = LongLatBounded(-180, -90, 180, 90);
  cv::CoordSysParams p = table.params;
  p.datum.dX = 1.0;  // a datum one metre from WGS 84
  p.datum.datumNumber = 9999;
  cv::CoordSys other;
  cv::DblRect b = {-180, -90, 180, 90};
  cv::MakeCoordSysBounded(&other, 1, &p, &b);
  // Across 800 pixels one degree is roughly 100 metres a pixel, so a shift of at most one metre is
  // about a hundredth of a pixel and cannot be seen.
  cv::CoordSys view = Window(other, 0, 40, 1, 41);  // a pixel is ~100 m
  cv::CoordTransform win, query;
  cv::InitCoordTransform(&win, &view, &table);
  // Neither record is a display here, so there is no pixel to measure against and even a small
  // shift has to be applied.
  cv::InitCoordTransform(&query, &other, &table);
  EXPECT_TRUE(win.flags & cv::kCtSameDatum);
  EXPECT_FALSE(query.flags & cv::kCtSameDatum);
  // At about a millimetre a pixel the same shift moves the picture by hundreds of pixels, so the
  // datum stage has to stay.
  cv::CoordSys close = Window(other, 0, 40, 0.00001, 40.00001);  // a pixel is ~1 mm
  cv::CoordTransform win2;
  cv::InitCoordTransform(&win2, &close, &table);
  EXPECT_FALSE(win2.flags & cv::kCtSameDatum);
}

TEST(CoordTransform, RectMapping) {
  cv::IntRect a = {0, 0, 100, 50}, b = {1000, 2000, 3000, 3000};
  cv::CoordTransform ctx;
  cv::InitRectMappingTransform(&ctx, &a, &b);
  // Halfway along each side: 1000 + 50 * 2000 / 100 = 2000 and 2000 + 25 * 1000 / 50 = 2500.
  cv::IntPoint p = {50, 25}, q, r;
  cv::TransformPointsForward(&p, &q, &ctx, 1);
  EXPECT_EQ(q.x, 2000);
  EXPECT_EQ(q.y, 2500);
  cv::TransformPointsBack(&q, &r, &ctx, 1);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 25);
  cv::IntRect out;
  cv::TransformRectForward(&a, &out, &ctx);
  EXPECT_EQ(out.x1, 1000);
  EXPECT_EQ(out.y2, 3000);
}

TEST(CoordTransform, RectangleCornersKeepTheirSizeThroughReprojection) {
  cv::CoordSys ll = LongLatBounded(-180, -90, 180, 90);
  cv::CoordSys alb = Albers();
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &alb);
  // Four degrees west of the central meridian the projected figure is turned by a couple of
  // degrees, so its bounding box would be clearly larger than its sides.
  cv::DblRect g = {-100, 39.9, -99.9, 40};
  cv::IntRect in, out;
  cv::GeographicRectToIntRect(&g, &in, &ll, nullptr);
  cv::TransformIntRectCorners(&in, &out, &ctx, ctx.pointsForward, ctx.rectForward);
  // The width is the mean length of the projected top and bottom edges, the height that
  // of the left and right edges (to a grid unit or two of rounding).
  cv::DblPoint c[4] = {{g.x1, g.y1}, {g.x1, g.y2}, {g.x2, g.y2}, {g.x2, g.y1}};
  cv::GeographicToCoords(c, c, &alb, 4);
  // The corners run bottom left, top left, top right, bottom right, so 1 to 2 is the top edge and
  // 0 to 3 the bottom one. The two differ in length because the meridians converge, hence the
  // mean.
  double w = (cv::PlaneDistance(&c[1], &c[2]) + cv::PlaneDistance(&c[0], &c[3])) / 2;
  double h = (cv::PlaneDistance(&c[0], &c[1]) + cv::PlaneDistance(&c[3], &c[2])) / 2;
  cv::DblRect m;
  cv::IntRectToCoords(&out, &m, &alb);
  // The tolerance of 0.1 metre is ten units of the Albers grid, which has 100 units to the metre.
  EXPECT_NEAR(m.x2 - m.x1, w, 0.1);
  EXPECT_NEAR(m.y2 - m.y1, h, 0.1);
}

}  // namespace

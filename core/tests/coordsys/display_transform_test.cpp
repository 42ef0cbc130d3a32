// Display records and the conversions between device pixels and world integers.
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "reference_support.h"

namespace {

// A default longitude/latitude system, whose integer grid counts millionths of a degree.
cv::CoordSys World() {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  return cs;
}

TEST(DisplayTransform, LongLatAspectAtDisplayLatitude60) {
  cv::CoordSys w;
  cv::CoordSys world = World();
  cv::DblRect r = {0, 55, 10, 65};
  cv::CopyCoordSysCentred(&w, &world, &r);
  cv::IntRect dev = {0, 0, 100, 100};
  cv::SetDisplayCoordSys(&w, &dev, &r);
  // At latitude 60 a degree of longitude covers cos 60 = 0.5 of a degree of latitude on the
  // ground, so a square device shows half as many degrees upwards as across. Absolute values are
  // taken because either extent may be negative.
  EXPECT_NEAR(std::fabs(w.worldHeight), std::fabs(w.worldWidth) / 2, 1e-9);
  EXPECT_NEAR(w.worldX + w.worldWidth / 2, 5, 1e-9);
  EXPECT_NEAR(w.worldY + w.worldHeight / 2, 60, 1e-9);
}

TEST(DisplayTransform, WideWorldKeepsWidthAndGrowsHeightAboutTheCentre) {
  cv::CoordSys w;
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::SetNonEarthParams(&p, cv::kUnitMeter, 1);
  cv::IntRect dev = {0, 0, 200, 100};
  cv::DblRect r = {0, 0, 400, 100};  // twice as wide as the device allows
  // The width needs 400 / 200 = 2 units per pixel, so 100 pixel rows cover 200 units. The extra
  // 100 units are split evenly about the centre, which moves the lower edge from 0 to -50.
  cv::MakeDisplayCoordSys(&w, 0, &p, &dev, &r);
  EXPECT_DOUBLE_EQ(w.worldWidth, 400);
  EXPECT_DOUBLE_EQ(w.worldHeight, 200);
  EXPECT_DOUBLE_EQ(w.worldY, -50);
  EXPECT_DOUBLE_EQ(w.worldX, 0);
}

TEST(DisplayTransform, NonEarthWithZeroHeaderWordMapsExactly) {
  cv::CoordSys w;
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::IntRect dev = {0, 0, 200, 100};
  cv::DblRect r = {0, 0, 400, 100};
  // The parameters are only cleared here, without SetNonEarthParams, and the rectangle is then
  // stretched to the device: 2 units per pixel across but 1 unit per pixel down.
  cv::MakeDisplayCoordSys(&w, 0, &p, &dev, &r);
  EXPECT_DOUBLE_EQ(w.worldWidth, 400);
  EXPECT_DOUBLE_EQ(w.worldHeight, 100);
}

// Keeps both systems beside the context made from them, so they last as long as it does.
struct View {
  cv::CoordSys world, display;
  cv::DisplayContext ctx;
};

// The order matters: the display system must have its device rectangle and world window before
// InitCoordTransform derives the context from it.
void MakeView(View *v, double x1, double y1, double x2, double y2) {
  v->world = World();
  cv::DblRect r = {x1, y1, x2, y2};
  cv::CopyCoordSysCentred(&v->display, &v->world, &r);
  cv::IntRect dev = {0, 0, 800, 600};
  cv::SetDisplayCoordSys(&v->display, &dev, &r);
  cv::InitCoordTransform(&v->ctx, &v->display, &v->world);
}

TEST(DisplayTransform, IntegerPathAgreesWithDoubles) {
  View v;
  MakeView(&v, -10, 40, 10, 60);
  ASSERT_TRUE(cv::TransformIsLinear(&v.ctx));
  // The loops run two degrees past the requested window on each side, so points near and beyond
  // its edges are compared as well.
  for (double lon = -12; lon <= 12; lon += 1.37)
    for (double lat = 38; lat <= 62; lat += 1.91) {
      cv::DblPoint g = {lon, lat};
      cv::IntPoint w, d;
      cv::GeographicToIntPoints(&g, &w, &v.world, 1, nullptr);
      cv::WorldToDisplayPoints(&w, &d, &v.ctx, 1);
      cv::DblPoint wd = {static_cast<double>(w.x), static_cast<double>(w.y)}, dd;
      cv::WorldToDisplayPointsF(&wd, &dd, &v.ctx, 1);
      // The integer path rounds to whole pixels and the double path does not, so they may differ
      // by half a pixel; the tiny extra allows for floating-point error.
      EXPECT_LE(std::fabs(d.x - dd.x), 0.5 + 1e-9);
      EXPECT_LE(std::fabs(d.y - dd.y), 0.5 + 1e-9);
      // Longitude grows to the right, latitude upwards (device y runs down).
      cv::IntPoint back;
      // The way back starts from a rounded pixel and can be off by half of one. With 20 degrees of
      // latitude over 600 pixels that is about 0.017 degrees, inside the tolerance of 0.04.
      cv::DisplayToWorldPoints(&d, &back, &v.ctx, 1);
      cv::DblPoint gb;
      cv::IntPointsToGeographic(&back, &gb, &v.world, 1, nullptr);
      EXPECT_NEAR(gb.x, lon, 0.04);
      EXPECT_NEAR(gb.y, lat, 0.04);
    }
  cv::DblPoint east = {5, 50}, west = {-5, 50}, north = {0, 55};
  cv::IntPoint we, ww, wn, de, dw, dn;
  cv::GeographicToIntPoints(&east, &we, &v.world, 1, nullptr);
  cv::GeographicToIntPoints(&west, &ww, &v.world, 1, nullptr);
  cv::GeographicToIntPoints(&north, &wn, &v.world, 1, nullptr);
  cv::WorldToDisplayPoints(&we, &de, &v.ctx, 1);
  cv::WorldToDisplayPoints(&ww, &dw, &v.ctx, 1);
  cv::WorldToDisplayPoints(&wn, &dn, &v.ctx, 1);
  EXPECT_GT(de.x, dw.x);
  // Row 300 is the middle of the 600-pixel device and shows latitude 50, so latitude 55 must have
  // a smaller y.
  EXPECT_LT(dn.y, 300);
}

TEST(DisplayTransform, FarPointsClampToTheDeviceRange) {
  View v;
  MakeView(&v, -0.001, 50, 0.001, 50.002);  // a tiny window: the grid edges are far away
  cv::IntPoint far[2] = {{1000000000, 1000000000}, {-1000000000, -1000000000}}, d[2];
  cv::WorldToDisplayPointsClamped(far, d, &v.ctx, 2);
  for (auto &p : d) {
    // Each coordinate must sit exactly on one of the two limits; a value between them would mean
    // that the far point was not clamped.
    EXPECT_TRUE(p.x == -4000 || p.x == 12000) << p.x;
    EXPECT_TRUE(p.y == -4000 || p.y == 12000) << p.y;
  }
  // The last argument selects a much wider range, from -2^24 - 1 to 2^24.
  cv::WorldToDisplayPointsClamped(far, d, &v.ctx, 2, 1);
  for (auto &p : d) {
    EXPECT_TRUE(p.x == -16777217 || p.x == 16777216) << p.x;
    EXPECT_TRUE(p.y == -16777217 || p.y == 16777216) << p.y;
  }
  // Far device points come back on the grid without overflow.
  cv::IntPoint dev[2] = {{2147483647, -2147483647}, {-2147483647, 2147483647}}, w[2];
  // The inputs lie at the ends of the 32-bit range, and the results must stay within a billion of
  // zero, the bounds of the world grid.
  cv::DisplayToWorldPoints(dev, w, &v.ctx, 2);
  for (auto &p : w) {
    EXPECT_LE(std::abs(p.x), 1000000000);
    EXPECT_LE(std::abs(p.y), 1000000000);
  }
}

TEST(DisplayTransform, Distances) {
  View v;
  MakeView(&v, -10, 40, 10, 60);
  EXPECT_EQ(cv::DisplayDistanceToWorldY(0, &v.ctx), 0);
  // One grid unit is a tiny fraction of a pixel in this view, yet a distance that is not zero must
  // yield at least one pixel.
  EXPECT_EQ(cv::WorldDistanceToDisplayY(1, &v.ctx), 1);
  std::int32_t wy = cv::DisplayDistanceToWorldY(100, &v.ctx);
  EXPECT_NEAR(cv::WorldDistanceToDisplayY(wy, &v.ctx), 100, 1);
  // Distances carry no direction: -100 pixels gives a positive world distance, which converts back
  // to +100 pixels.
  std::int32_t wx = cv::DisplayDistanceToWorldX(-100, &v.ctx);
  EXPECT_GT(wx, 0);
  EXPECT_NEAR(cv::WorldDistanceToDisplayX(wx, &v.ctx), 100, 1);
}

TEST(DisplayTransform, PanMovesTheDeviceRectangleOnly) {
  View v;
  MakeView(&v, -10, 40, 10, 60);
  cv::CoordSys d = v.display;
  // Panning changes the device origin alone. The world window must compare exactly equal, so
  // repeated pans cannot make it drift.
  cv::OffsetCoordSys(&d, 10, -5);
  EXPECT_EQ(d.deviceX, v.display.deviceX + 10);
  EXPECT_EQ(d.deviceY, v.display.deviceY - 5);
  EXPECT_EQ(d.worldX, v.display.worldX);
  EXPECT_EQ(d.worldWidth, v.display.worldWidth);
}

TEST(DisplayTransform, CentredOnAProjectionUsesTheScaleFactor) {
  const double p[6] = {9, 0, 0.9996, 500000, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  cv::CoordSys d;
  cv::IntRect dev = {0, 0, 1000, 500};
  cv::DblPoint centre = {500000, 5500000};
  cv::MakeDisplayCoordSysCentred(&d, 8, &params, &dev, &centre, 10, cv::kUnitKilometer);
  // Ten kilometres on the ground measure 10000 * 0.9996 = 9996 metres in the projection. The 1000
  // by 500 device then makes the height 4998.
  EXPECT_NEAR(d.worldWidth, 10000 * 0.9996, 0.01);
  EXPECT_NEAR(d.worldHeight, d.worldWidth / 2, 0.01);
  EXPECT_LT(d.scaleY, 0);  // device y runs down
  EXPECT_NEAR(d.worldX + d.worldWidth / 2, 500000, 1e-6);
}

TEST(DisplayTransform, ReprojectedViewAndItsLinearisation) {
  cv::CoordSys world = World();
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  cv::CoordSys d;
  cv::IntRect dev = {0, 0, 800, 600};
  cv::DblRect r = {-2e6, 0, 2e6, 3e6};
  cv::MakeDisplayCoordSys(&d, 9, &params, &dev, &r);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &d, &world);
  // Albers metres against degrees cannot be reduced to a scale and an offset, so the context has
  // to reproject points.
  EXPECT_FALSE(cv::TransformIsLinear(&ctx));
  cv::DblPoint g = {-96, 40};
  cv::IntPoint w, dv;
  cv::GeographicToIntPoints(&g, &w, &world, 1, nullptr);
  cv::WorldToDisplayPoints(&w, &dv, &ctx, 1);
  // The projection is centred on longitude -96, so the point has x = 0, the middle of the window
  // from -2e6 to 2e6, and falls in the middle column, 400.
  EXPECT_NEAR(dv.x, 400, 1);
  cv::IntRect wr = {-100000000, 20000000, -90000000, 50000000}, devr;
  // Even after linearising over this rectangle, the context must go on reporting itself as not
  // linear.
  cv::LinearizeDisplayTransform(&ctx, &wr);
  EXPECT_FALSE(cv::TransformIsLinear(&ctx));
  cv::WorldToDisplayRect(&wr, &devr, &ctx);
  cv::IntRect back;
  cv::DisplayToWorldRect(&devr, &back, &ctx);
  // The tolerance is 2e5 grid units, a fifth of a degree, since the rectangle passes through whole
  // pixels and a curved projection.
  EXPECT_NEAR(back.x1, wr.x1, 2e5);
  EXPECT_NEAR(back.y2, wr.y2, 2e5);
}

}  // namespace

namespace {

// A device rectangle wider than 2^30 pixels leaves no room for the integer product: the
// halving loop must still end (a negative offset halves down to -1, never to 0).
TEST(DisplayTransform, HugeDeviceRectangleDoesNotHang) {
  cv::CoordSys world;
  cv::SetDefaultLongLat(&world);
  cv::CoordSys d;
  cv::CopyCoordSysCentred(&d, &world, nullptr);
  // The sides are 2.2 billion pixels long, more than a signed 32-bit integer holds, so the width
  // itself cannot be kept in one.
  cv::IntRect dev = {-1100000000, -1100000000, 1100000000, 1100000000};
  cv::DblRect r = {-10, -10, 10, 10};
  cv::SetDisplayCoordSys(&d, &dev, &r);
  EXPECT_EQ(d.deviceLimitX, 0);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &d, &world);
  ASSERT_TRUE(cv::TransformIsLinear(&ctx));
  cv::IntPoint w[3] = {{-20000000, 5000000}, {20000000, -5000000}, {0, 0}}, out[3];
  cv::WorldToDisplayPoints(w, out, &ctx, 3);
  EXPECT_LT(out[1].x, out[0].x);  // internal x is the negated longitude
  cv::IntPoint back[3];
  cv::DisplayToWorldPoints(out, back, &ctx, 3);
  // Twenty degrees over 2.2 billion pixels puts roughly a hundred pixels in each grid unit, so
  // rounding to a pixel costs almost nothing and two units are a generous allowance.
  EXPECT_NEAR(back[2].x, 0, 2);
}

}  // namespace

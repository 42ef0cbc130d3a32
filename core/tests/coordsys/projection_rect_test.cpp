// Rectangle projection: the sample points of each family and the bounding rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

cv::CoordSys Make(int type, std::initializer_list<double> params, int ellipsoid = 28) {
  double p[6] = {0, 0, 0, 0, 0, 0};
  int i = 0;
  for (double v : params) p[i++] = v;
  cv::CoordSysParams cp = cvtest::ParamsOnEllipsoid(ellipsoid, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, type, &cp);
  return cs;
}

cv::DblPoint Fwd(const cv::CoordSys &cs, double lon, double lat) {
  cv::DblPoint g = {lon, lat}, o;
  cv::ProjectPoints(&g, &o, &cs, 1);
  return o;
}

TEST(RectProjection, TransverseBulgesBelowItsCorners) {
  cv::CoordSys cs = Make(8, {0, 0, 1, 0, 0});
  cv::DblRect in = {-10, 40, 10, 60}, out;
  cv::ProjectRect(&in, &out, &cs);
  cv::DblPoint sw = Fwd(cs, -10, 40), se = Fwd(cs, 10, 40), mid = Fwd(cs, 0, 40);
  EXPECT_LT(mid.y, sw.y);
  EXPECT_DOUBLE_EQ(out.y1, mid.y);
  EXPECT_DOUBLE_EQ(out.x1, sw.x);
  EXPECT_DOUBLE_EQ(out.x2, se.x);
  // An edge on the central meridian adds nothing: the corners' bound.
  cv::DblRect half = {0, 40, 10, 60};
  cv::ProjectRect(&half, &out, &cs);
  cv::DblPoint c[4] = {Fwd(cs, 0, 40), Fwd(cs, 0, 60), Fwd(cs, 10, 60), Fwd(cs, 10, 40)};
  double y1 = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
  double x2 = std::max(std::max(c[0].x, c[1].x), std::max(c[2].x, c[3].x));
  EXPECT_DOUBLE_EQ(out.y1, y1);
  EXPECT_DOUBLE_EQ(out.x2, x2);
}

// Type 8's image of a rectangle is that of its part within reach of the central meridian
// (a full turn either way included, the poles always): the whole world gives the band of
// 70 degrees either side, and a rectangle wholly beyond reach has no image.
TEST(RectProjection, TransverseTakesThePartWithinReach) {
  cv::CoordSys cs = Make(8, {-147, 0, 0.9996, 500000, 0});
  cv::DblRect world = {-180, -90, 180, 90}, out;
  cv::ProjectRect(&world, &out, &cs);
  const cv::DblPoint west = Fwd(cs, -217, 0), east = Fwd(cs, -77, 0);
  EXPECT_NEAR(out.x1, west.x, 1e-6);
  EXPECT_NEAR(out.x2, east.x, 1e-6);
  EXPECT_NEAR(out.y2, Fwd(cs, -147, 90).y, 1e-6);
  EXPECT_NEAR(out.y1, Fwd(cs, -147, -90).y, 1e-6);
  // The part east of 143 is the band's western end, a turn away (nearest the central
  // meridian at its corners).
  cv::DblRect asia = {100, -10, 160, 10};
  cv::ProjectRect(&asia, &out, &cs);
  EXPECT_NEAR(out.x1, west.x, 1e-6);
  EXPECT_NEAR(out.x2, Fwd(cs, 160, 10).x, 1e-6);
  cv::DblRect beyond = {0, -10, 20, 10};
  cv::ProjectRect(&beyond, &out, &cs);
  EXPECT_TRUE(std::isnan(out.x1) && std::isnan(out.y1) && std::isnan(out.x2) && std::isnan(out.y2));
  // Reaching a pole is reaching the central meridian.
  cv::DblRect cap = {0, 80, 20, 90};
  cv::ProjectRect(&cap, &out, &cs);
  EXPECT_NEAR(out.y2, Fwd(cs, -147, 90).y, 1e-6);
  EXPECT_NEAR(out.x1, 500000, 1e-6);
}

TEST(RectProjection, CylindricalOrdersItsResult) {
  cv::CoordSys cs = Make(10, {0});
  cv::DblRect in = {20, 10, -20, 50}, out;
  cv::ProjectRect(&in, &out, &cs);
  EXPECT_LT(out.x1, out.x2);
  EXPECT_DOUBLE_EQ(out.x1, Fwd(cs, -20, 10).x);
}

TEST(RectProjection, ConicInverseAroundTheApexCoversAllLongitudes) {
  cv::CoordSys cs = Make(9, {-96, 23, 29.5, 45.5, 0, 0});
  double apexY = cs.spanY;
  EXPECT_NEAR(cs.originX, 0, 1e-6);
  cv::DblRect in = {-1e6, 0, 1e6, apexY + 1e6}, out;
  cv::UnprojectRect(&in, &out, &cs);
  EXPECT_EQ(out.x1, -360);
  EXPECT_EQ(out.x2, 360);
  // A rectangle away from the apex stays a plain bound of its samples.
  cv::DblRect small = {-1e5, 1e6, 1e5, 1.2e6};
  cv::UnprojectRect(&small, &out, &cs);
  EXPECT_GT(out.x1, -100);
  EXPECT_LT(out.x2, -92);
}

// A cone with standard parallels near the equator turns by little (n about 0.17): its
// quarter turn lies past the half turn of longitude, which the forward folds back, yet the
// apex height and the inverse around the apex stay as for any cone.
TEST(RectProjection, FlatConeKeepsItsApex) {
  cv::CoordSys cs = Make(9, {20, 0, 5, 15, 0, 0});
  ASSERT_GT(cs.longitudeSpan, 180);
  // The apex is the centre of every parallel's arc.
  cv::DblPoint a = Fwd(cs, 20, 10), b = Fwd(cs, 20 + 150, 10), c = Fwd(cs, 20 - 100, 10);
  const double ra = std::hypot(a.x - cs.originX, a.y - cs.spanY);
  EXPECT_NEAR(std::hypot(b.x - cs.originX, b.y - cs.spanY), ra, 1e-6 * ra);
  EXPECT_NEAR(std::hypot(c.x - cs.originX, c.y - cs.spanY), ra, 1e-6 * ra);
  EXPECT_GT(cs.spanY, a.y);
  cv::DblRect in = {-1e5, cs.spanY - 1e5, 1e5, cs.spanY + 1e5}, out;
  cv::UnprojectRect(&in, &out, &cs);
  EXPECT_EQ(out.x1, -360);
  EXPECT_EQ(out.x2, 360);
}

TEST(RectProjection, ConicForwardSamplesMeridians) {
  cv::CoordSys cs = Make(3, {-100, 40, 33, 45, 0, 0});
  cv::DblRect in = {-130, 30, -70, 50}, out;
  cv::ProjectRect(&in, &out, &cs);
  // The southern edge bulges down on the central meridian.
  EXPECT_DOUBLE_EQ(out.y1, Fwd(cs, -100, 30).y);
}

TEST(RectProjection, SwissInverseReachesThePole) {
  cv::CoordSys cs = Make(25, {7.43958333333, 46.95240555556, 600000, 200000}, 10);
  cv::DblPoint pole = Fwd(cs, 7.43958333333 - 90, 90);
  cv::DblRect in = {pole.x - 1e5, pole.y - 1e5, pole.x + 1e5, pole.y + 1e5}, out;
  cv::UnprojectRect(&in, &out, &cs);
  EXPECT_NEAR(out.y2, 90, 1e-9);
}

TEST(RectProjection, AzimuthalForwardSamplesMeridiansAndLatitudes) {
  cv::CoordSys cs = Make(4, {0, 90, 90});
  cv::DblRect in = {-170, 60, 170, 80}, out;
  cv::ProjectRect(&in, &out, &cs);
  // The ring around the pole: the meridians every 5 degrees reach the full radius of the
  // 60th parallel to the south, east and west; to the north only the corners at 170.
  double r = std::hypot(Fwd(cs, 0, 60).x, Fwd(cs, 0, 60).y);
  EXPECT_DOUBLE_EQ(out.y1, Fwd(cs, 0, 60).y);
  EXPECT_NEAR(out.y1, -r, 1e-6);
  EXPECT_NEAR(out.x2, r, 1e-6);
  EXPECT_NEAR(out.x1, -r, 1e-6);
  EXPECT_NEAR(out.y2, Fwd(cs, 170, 60).y, 1e-6);
}

TEST(RectProjection, PseudoCylindricalEquator) {
  cv::CoordSys cs = Make(16, {0});
  cv::DblRect in = {-50, -40, 50, 40}, out;
  cv::ProjectRect(&in, &out, &cs);
  EXPECT_DOUBLE_EQ(out.x2, Fwd(cs, 50, 0).x);
  cv::DblRect back;
  cv::UnprojectRect(&out, &back, &cs);
  EXPECT_LE(back.y1, -40 + 1e-9);
}

}  // namespace

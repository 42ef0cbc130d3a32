// New Zealand Map Grid (type 18) beyond the PROJ reference rows (which only know the
// published origin): other origins, the validity rectangle, the inverse's accuracy, the
// scale factor and the complex toolkit.
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "reference_support.h"

namespace {

using namespace cv;

CoordSys Grid(double lon0, double lat0, double fe, double fn, int units = kUnitMeter) {
  const double p[6] = {lon0, lat0, fe, fn, 0, 0};
  CoordSysParams params = cvtest::ParamsOnEllipsoid(4, units, p);
  CoordSys cs;
  EXPECT_EQ(MakeCoordSys(&cs, kProjNewZealandGrid, &params), 1);
  return cs;
}

DblPoint Forward(const CoordSys &cs, double lon, double lat) {
  DblPoint g{lon, lat}, xy;
  ProjectPoints(&g, &xy, &cs, 1);
  return xy;
}

TEST(NewZealandGrid, OriginMapsToTheFalseOriginWhereverItIs) {
  struct Case {
    double lon0, lat0, fe, fn;
  } cases[] = {{173, -41, 2510000, 6023150}, {170, -45, 0, 0}, {-20, 10, 123.5, -7}};
  for (const Case &c : cases) {
    CoordSys cs = Grid(c.lon0, c.lat0, c.fe, c.fn);
    DblPoint xy = Forward(cs, c.lon0, c.lat0);
    EXPECT_NEAR(xy.x, c.fe, 1e-9);
    EXPECT_NEAR(xy.y, c.fn, 1e-9);
    DblPoint back;
    UnprojectPoints(&xy, &back, &cs, 1);
    EXPECT_NEAR(back.x, c.lon0, 1e-12);
    EXPECT_NEAR(back.y, c.lat0, 1e-12);
  }
  // The series depend on the longitude difference only.
  CoordSys a = Grid(173, -41, 0, 0), b = Grid(175.5, -41, 0, 0);
  DblPoint pa = Forward(a, 170.25, -44.5), pb = Forward(b, 172.75, -44.5);
  EXPECT_NEAR(pa.x, pb.x, 1e-7);
  EXPECT_NEAR(pa.y, pb.y, 1e-7);
}

TEST(NewZealandGrid, PointsOutsideTheValidityRectangleGoToItsEdge) {
  CoordSys cs = Grid(173, -41, 2510000, 6023150);
  struct Case {
    double lon, lat, edgeLon, edgeLat;
  } cases[] = {{193, -41, 188, -41}, {153, -50, 158, -50}, {173, -70, 173, -56}, {173, 0, 173, -26}};
  for (const Case &c : cases) {
    DblPoint far = Forward(cs, c.lon, c.lat), edge = Forward(cs, c.edgeLon, c.edgeLat);
    EXPECT_EQ(far.x, edge.x) << c.lon << " " << c.lat;
    EXPECT_EQ(far.y, edge.y) << c.lon << " " << c.lat;
  }
  // The inverse holds projected points inside the image of that rectangle.
  DblPoint huge{1e12, -1e12}, back;
  UnprojectPoints(&huge, &back, &cs, 1);
  EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y));
  EXPECT_LT(std::fabs(back.x - 173), 40);
  EXPECT_LT(std::fabs(back.y + 41), 40);
}

TEST(NewZealandGrid, InverseWithinOneNewtonStepAcrossTheCountry) {
  CoordSys cs = Grid(173, -41, 2510000, 6023150, kUnitKilometer);
  double worst = 0;
  for (double lon = 166; lon <= 179; lon += 0.5) {
    for (double lat = -47.5; lat <= -34; lat += 0.5) {
      DblPoint xy = Forward(cs, lon, lat), back;
      UnprojectPoints(&xy, &back, &cs, 1);
      worst = std::max(worst, std::hypot((back.x - lon) * std::cos(lat * kDegToRad), back.y - lat));
    }
  }
  EXPECT_LT(worst, 2e-8);
  // Units: the false values are in the record's units.
  DblPoint origin = Forward(cs, 173, -41);
  EXPECT_NEAR(origin.x, 2510000, 1e-9);
}

TEST(NewZealandGrid, ScaleFactor) {
  CoordSys cs = Grid(173, -41, 2510000, 6023150);
  DblPoint origin{173, -41};
  const double k0 = cs.scaleFactor(&cs, &origin);
  EXPECT_NEAR(k0, 0.7557853228 * 1.3230946238, 1e-12);
  // Conformal: the scale agrees with the ratio of a short projected step to its length
  // on the ellipsoid (meridian direction).
  const double lat = -44, dlat = 1e-4;
  DblPoint p1 = Forward(cs, 170, lat), p2 = Forward(cs, 170, lat + dlat);
  const double e2 = cs.ellipsoid.e2, s = std::sin(lat * kDegToRad);
  const double M = cs.ellipsoid.a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
  const double ratio = std::hypot(p2.x - p1.x, p2.y - p1.y) / (M * dlat * kDegToRad);
  DblPoint at{170, lat + dlat / 2};
  EXPECT_NEAR(cs.scaleFactor(&cs, &at), ratio, 2e-5);
}

TEST(NewZealandGrid, ComplexToolkit) {
  struct Case {
    Complex z, w, quotient;
  } cases[] = {
      {{1, 2}, {3, 4}, {11.0 / 25, 2.0 / 25}},
      {{1, 2}, {4, 3}, {10.0 / 25, 5.0 / 25}},  // |re| > |im|
      {{-3, 5}, {0, 2}, {2.5, 1.5}},
      {{1e300, 1e300}, {1e300, 1e-300}, {1, 1}},  // no overflow in the products
      {{7, -1}, {0, 0}, {0, 0}},                 // division by zero gives zero
  };
  for (const Case &c : cases) {
    Complex q = ComplexDivide(c.z, c.w);
    EXPECT_NEAR(q.re, c.quotient.re, 1e-15) << c.z.re;
    EXPECT_NEAR(q.im, c.quotient.im, 1e-15) << c.z.re;
  }
  Complex m = ComplexMultiply({1, 2}, {3, 4});
  EXPECT_EQ(m.re, -5);
  EXPECT_EQ(m.im, 10);
  EXPECT_EQ(ComplexModulus({3, 4}), 5);
  Complex s = ComplexScale(ComplexAdd({1, 2}, ComplexMake(3, 4)), 0.5);
  EXPECT_EQ(s.re, 2);
  EXPECT_EQ(s.im, 3);
}

}  // namespace

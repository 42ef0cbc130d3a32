// Distances, segment lengths and coordinate precision.
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

// The scale of 1e6 with zero offsets makes integer coordinates millionths of a degree, so 45000000
// stands for latitude 45.
cv::CoordSys LongLat(int datum) {
  cv::CoordSysParams p = cvtest::ParamsOnDatum(datum, cv::kUnitMeter, nullptr);
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 1, &p, 1e6, 1e6, 0, 0);
  return cs;
}

TEST(Distance, ZeroCases) {
  cv::CoordSys cs = LongLat(104);
  cv::DblPoint a = {10, 20}, n1 = {0, 90}, n2 = {100, 90};
  // Starts at -1, a value no method has, so the later check proves that the call wrote the method
  // it used.
  int used = -1;
  EXPECT_EQ(cv::ComputeDistance(&a, &a, &cs, cv::kUnitMeter, cv::kUnitDegree, 0, &used, 0), 0);
  // Every longitude meets at the pole, so these are the same place although their x values differ
  // by 100.
  EXPECT_EQ(cv::ComputeDistance(&n1, &n2, &cs, cv::kUnitMeter, cv::kUnitDegree, 0, &used, 0), 0);
  EXPECT_EQ(used, 0);
}

TEST(Distance, OneDegreeOfLatitudeIsTheSameOnEveryDatum) {
  for (int datum : {104, 62, 28, 1000}) {
    cv::CoordSys cs = LongLat(datum);
    cv::DblPoint a = {5, 45}, b = {5, 46};
    // The datum plays no part because lengths are taken on one sphere of radius 6370997 metres: a
    // degree is 111194.87 metres, or 69.09 miles.
    EXPECT_NEAR(cv::ComputeDistance(&a, &b, &cs, cv::kUnitMile, cv::kUnitDegree, 0, nullptr, 0), 69.09, 0.005);
  }
}

TEST(Distance, CartesianOnDegrees) {
  cv::CoordSys cs = LongLat(104);
  cv::DblPoint a = {0, 60}, b = {1, 60};
  int used = -1;
  // The last argument allows plane geometry on degrees, reported as method 2. Without that
  // permission, the second call falls back to the spherical method and reports 0.
  double d = cv::ComputeDistance(&a, &b, &cs, cv::kUnitDegree, cv::kUnitDegree, 1, &used, 1);
  EXPECT_EQ(used, 2);
  EXPECT_NEAR(d, 0.5, 1e-12);  // cos(60) of a degree of longitude
  d = cv::ComputeDistance(&a, &b, &cs, cv::kUnitDegree, cv::kUnitDegree, 1, &used, 0);
  EXPECT_EQ(used, 0);
}

TEST(Distance, PlanarOnProjections) {
  const double p[6] = {9, 0, 0.9996, 500000, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 8, &params, 1, 1, 0, 0);
  cv::DblPoint a = {500000, 5000000}, b = {503000, 5004000};
  int used = -1;
  // The offsets of 3000 and 4000 metres form a 3-4-5 triangle, so the plane distance is exactly 5
  // kilometres.
  EXPECT_DOUBLE_EQ(cv::ComputeDistance(&a, &b, &cs, cv::kUnitKilometer, cv::kUnitMeter, 1, &used, 0), 5);
  EXPECT_EQ(used, 1);
  double sph = cv::ComputeDistance(&a, &b, &cs, cv::kUnitKilometer, cv::kUnitMeter, 0, &used, 0);
  EXPECT_EQ(used, 0);
  EXPECT_NEAR(sph, 5 / 0.9996, 0.02);  // on the sphere, through the inverse projection
}

TEST(Distance, MethodChecks) {
  cv::CoordSys ne, ll = LongLat(104);
  cv::SetUnitNonEarthCoordSys(&ne);
  int m = 0, s, c;
  // The method is corrected in place and the return value tells whether it was acceptable: 0 means
  // it was replaced. A non-earth system has no sphere, so method 0 becomes 1; longitude/latitude
  // turns 1 back into 0.
  EXPECT_EQ(cv::CheckDistanceMethod(&m, &ne, &s, &c, 1), 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 0);
  m = 1;
  EXPECT_EQ(cv::CheckDistanceMethod(&m, &ll, &s, &c, 1), 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(c, 0);
  m = 0;
  // An acceptable method returns 1, and both output pointers may be null.
  EXPECT_EQ(cv::CheckDistanceMethod(&m, &ll, nullptr, nullptr, 0), 1);
}

TEST(Distance, SegmentLength) {
  cv::CoordSys cs;
  cv::SetUnitNonEarthCoordSys(&cs);
  cv::DblPoint p0 = {0, 0}, p1 = {0, 0};
  // The two points coincide and so give no direction, yet the segment must still come out 50 long,
  // with the first point staying where it is.
  cv::SetSegmentLength(&p0, &p1, &cs, 50, cv::kUnitMile, cv::kUnitMile, 1, nullptr, 0, 1);
  EXPECT_NEAR(cv::PlaneDistance(&p0, &p1), 50, 1e-4);
  EXPECT_EQ(p0.x, 0);
  cv::CoordSys ll = LongLat(104);
  cv::IntPoint ip = {0, 45000000};
  double dx, dy;
  // A thousand metres is 1000 / 111194.87, about 0.00899 degrees of latitude. A degree of
  // longitude is shorter by cos 45, so dx grows to about 0.01272.
  ASSERT_EQ(cv::SetIntSegmentLength(&ip, 1000, &dx, &dy, &ll, cv::kUnitMeter, 0), 1);
  EXPECT_NEAR(dy, 1000 / 111194.87, 1e-6);
  EXPECT_NEAR(dx, 1000 / 111194.87 / std::cos(M_PI / 4), 1e-6);
  // A zero length is refused with 0, and dx is left negative, so callers must not use it as an
  // offset.
  EXPECT_EQ(cv::SetIntSegmentLength(&ip, 0, &dx, &dy, &ll, cv::kUnitMeter, 0), 0);
  EXPECT_LT(dx, 0);
  cv::IntPoint off;
  // The angle runs from the x axis, so 90 points due north and off.x is 0. Grid units of about
  // 0.11 metres explain the tolerance of 0.2.
  cv::IntOffsetForDistance(&off, &ip, 90, 1000, cv::kUnitMeter, 0, &ll);
  cv::IntPoint q = {ip.x + off.x, ip.y + off.y};
  EXPECT_NEAR(cv::ComputeIntDistance(&ip, &q, &ll, cv::kUnitMeter, 0, nullptr, 0), 1000, 0.2);
  EXPECT_EQ(off.x, 0);
}

TEST(Distance, GreatCircle) {
  cv::DblPoint a = {0, 0}, b = {M_PI, 0};
  EXPECT_DOUBLE_EQ(cv::GreatCircleAngle(&a, &b), M_PI);
  cv::DblPoint c = {0, M_PI / 2};
  EXPECT_NEAR(cv::GreatCircleAngle(&a, &c), M_PI / 2, 1e-15);
}

// Both latitude and longitude different: closed forms of the spherical law of cosines and
// central angles from GeographicLib's GeodSolve on a unit sphere (-e 1 0).
TEST(Distance, GreatCircleAcrossLatitudeAndLongitude) {
  const double d = M_PI / 180;
  // Angles are in degrees and are converted with d before the call. In the second case, cos c =
  // sin 30 sin(-30) + cos 30 cos 30 cos 60 = -0.25 + 0.375 = 0.125.
  struct Case {
    double lon1, lat1, lon2, lat2, degrees;
  } cases[] = {
      {0, 0, 90, 45, 90},                                  // cos c = cos 45 cos 90
      {0, 30, 60, -30, 82.819244218541726},                // cos c = 1/8
      {-0.1278, 51.5074, 2.3522, 48.8566, 3.089673879090172},  // London to Paris
      {170, -45, -100, 60, 127.761243907035023},           // across the antimeridian
      {10, 20, -170, -20, 180},                            // antipodes
  };
  for (const Case &k : cases) {
    cv::DblPoint p = {k.lon1 * d, k.lat1 * d}, q = {k.lon2 * d, k.lat2 * d};
    EXPECT_NEAR(cv::GreatCircleAngle(&p, &q) / d, k.degrees, 1e-12) << k.lon1 << " " << k.lat1;
    // The same pair is measured in the other direction, since the angle may not depend on the
    // order of the points.
    EXPECT_NEAR(cv::GreatCircleAngle(&q, &p) / d, k.degrees, 1e-12) << k.lon2 << " " << k.lat2;
  }
  // The haversine keeps small angles exact where an arccosine would give 0.
  cv::DblPoint o = {0, 0}, near = {1e-9, 1e-9};
  // The cosine of an angle this small is about 1 - 1e-18, which a double rounds to 1, so the
  // tolerance of 1e-21 can be met only without an arccosine.
  EXPECT_NEAR(cv::GreatCircleAngle(&o, &near), std::sqrt(2.0) * 1e-9, 1e-21);
}

TEST(Distance, CoordinatePrecision) {
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::SetNonEarthParams(&p, cv::kUnitMeter, 1);
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 0, &p, 1 / 0.003, 1 / 0.003, 0, 0);  // one grid unit is 3 mm
  cv::IntPoint at = {1000, 1000};
  cv::UnitFormat coord, dist, area;
  cv::InitUnitFormat(&coord, cv::kUnitMeter);
  cv::InitUnitFormat(&dist, cv::kUnitMeter);
  cv::InitUnitFormat(&area, cv::kUnitSqMeter);
  // Decimals follow from the size of a grid unit: 0.003 metres needs three, and its square,
  // 0.000009 square metres, needs six.
  cv::GetCoordPrecision(&cs, &at, &coord, &dist, &area);
  EXPECT_EQ(coord.decimals, 3);
  EXPECT_EQ(coord.format, 10);
  EXPECT_EQ(dist.decimals, 3);
  EXPECT_EQ(dist.format, 4);
  EXPECT_EQ(area.decimals, 6);
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  cv::UnitFormat km;
  cv::InitUnitFormat(&km, cv::kUnitKilometer);
  // Null skips the formats that are not wanted. A grid unit of 0.11 metres is 0.00011 kilometres,
  // which gives four decimals.
  cv::GetCoordPrecisionEx(&ll, &at, nullptr, &km, nullptr, 1);
  EXPECT_EQ(km.format, 8);
  EXPECT_EQ(km.decimals, 4);  // a grid unit is ~0.11 m
}

}  // namespace

// The projection library: the contract's edge cases per member, refused types and the
// iteration limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "reference_support.h"

namespace {
namespace projection_test {

cv::CoordSys Make(int type, std::initializer_list<double> params, int ellipsoid = 28, int units = cv::kUnitMeter) {
  double p[6] = {0, 0, 0, 0, 0, 0};
  int i = 0;
  for (double v : params) p[i++] = v;
  cv::CoordSysParams cp = cvtest::ParamsOnEllipsoid(ellipsoid, units, p);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, type, &cp);
  return cs;
}

cv::DblPoint Fwd(const cv::CoordSys &cs, double lon, double lat) {
  cv::DblPoint g = {lon, lat}, o;
  cv::ProjectPoints(&g, &o, &cs, 1);
  return o;
}

cv::DblPoint Inv(const cv::CoordSys &cs, double x, double y) {
  cv::DblPoint p = {x, y}, o;
  cv::UnprojectPoints(&p, &o, &cs, 1);
  return o;
}

TEST(TransverseMercator, OriginAndScaleFactorZero) {
  cv::CoordSys a = Make(8, {9, 45, 0, 500000, 100000});
  cv::CoordSys b = Make(8, {9, 45, 1, 500000, 100000});
  cv::DblPoint pa = Fwd(a, 12, 50), pb = Fwd(b, 12, 50);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y, pb.y);
  cv::DblPoint o = Fwd(a, 9, 45);
  EXPECT_NEAR(o.x, 500000, 1e-9);
  EXPECT_NEAR(o.y, 100000, 1e-9);
  cv::DblPoint g = Inv(a, 500000, 100000);
  EXPECT_NEAR(g.x, 9, 1e-12);
  EXPECT_NEAR(g.y, 45, 1e-8);  // the footpoint series stops at e1^4
}

TEST(TransverseMercator, InverseClampsFarNorthings) {
  cv::CoordSys cs = Make(8, {0, 0, 1, 0, 0});
  cv::DblPoint a = Inv(cs, 1000, 2e9), b = Inv(cs, 1000, 1e9);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

// Type 24 behaves as with scale factor 1 and origin latitude 0 whatever its parameters
// say (stored coordinates depend on it); only its scale function reads the scale factor.
TEST(TransverseMercator, KrugerIgnoresScaleAndOriginLatitude) {
  cv::CoordSys plain = Make(24, {27, 0, 1, 3500000, 200000});
  const std::initializer_list<double> variants[] = {
      {27, 0, 0, 3500000, 200000},       // scale factor 0 reads as 1
      {27, 0, 0.9996, 3500000, 200000},  // a UTM-style scale factor
      {27, 40, 1, 3500000, 200000},      // an origin latitude
      {27, -61.5, 0.75, 3500000, 200000},
  };
  const cv::DblPoint points[] = {{25, 61}, {27, 0}, {33.5, -12}, {27, 90}, {21, -89}};
  for (const auto &params : variants) {
    cv::CoordSys cs = Make(24, params);
    for (const cv::DblPoint &g : points) {
      cv::DblPoint a = Fwd(plain, g.x, g.y), b = Fwd(cs, g.x, g.y);
      EXPECT_EQ(a.x, b.x) << g.x << " " << g.y << " scale " << cs.params.proj[2];
      EXPECT_EQ(a.y, b.y) << g.x << " " << g.y << " lat0 " << cs.params.proj[1];
      cv::DblPoint ia = Inv(plain, a.x, a.y), ib = Inv(cs, a.x, a.y);
      EXPECT_EQ(ia.x, ib.x);
      EXPECT_EQ(ia.y, ib.y);
    }
  }
  // The equator on the central meridian maps to (FE, FN), not the origin latitude.
  cv::CoordSys lat40 = Make(24, {27, 40, 0.9996, 3500000, 200000});
  cv::DblPoint o = Fwd(lat40, 27, 0);
  EXPECT_EQ(o.x, 3500000);
  EXPECT_EQ(o.y, 200000);
  // Along the central meridian the northing is the unscaled meridian arc: on GRS 80 the
  // arc from the equator to 45 degrees is 4984944.378 m and to the pole 10001965.729 m.
  cv::CoordSys grs = Make(24, {-75, 10, 0.9996, 0, 0}, 0);
  EXPECT_NEAR(Fwd(grs, -75, 45).y, 4984944.378, 1e-3);
  EXPECT_NEAR(Fwd(grs, -75, 90).y, 10001965.729, 1e-3);
  EXPECT_NEAR(Fwd(grs, -75, -45).y, -4984944.378, 1e-3);
  EXPECT_EQ(Fwd(grs, -75, 45).x, 0);
  // The scale function does apply the parameter: about 0.9996 on the central meridian.
  cv::DblPoint cm = {-75, 45};
  EXPECT_NEAR(grs.scaleFactor(&grs, &cm), 0.9996, 1e-12);
  // Forward then inverse over the whole zone and beyond, well below a millimetre.
  double worst = 0;
  for (double lon = 18; lon <= 36; lon += 1.5)
    for (double lat = -85; lat <= 85; lat += 5) {
      cv::DblPoint p = Fwd(lat40, lon, lat), g = Inv(lat40, p.x, p.y);
      worst = std::max(worst, std::max(std::fabs(g.x - lon), std::fabs(g.y - lat)));
    }
  EXPECT_LT(worst, 1e-11);  // degrees: a micrometre
}

// The Krueger series term by term, as published (no recurrence, no shared angles): the
// library's Clenshaw form must agree with it everywhere, the poles, the far side of the
// zone and the folded half beyond 90 degrees of longitude included.
struct KrugerTerms {
  double e, ap, beta[4], delta[4];
  explicit KrugerTerms(double a, double inverseFlattening) {
    double f = 1 / inverseFlattening, n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    e = std::sqrt(f * (2 - f));
    ap = a * (1 + n2 / 4 + n4 / 64) / (1 + n);
    double b[4] = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180, 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440,
                   61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280};
    double d[4] = {n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360, n2 / 48 + n3 / 15 - 437 * n4 / 1440,
                   17 * n3 / 480 - 37 * n4 / 840, 4397 * n4 / 161280};
    for (int j = 0; j < 4; j++) beta[j] = b[j], delta[j] = d[j];
  }
  cv::DblPoint Forward(double dlDeg, double latDeg) const {
    double phi = latDeg * M_PI / 180, dl = dlDeg * M_PI / 180;
    double psi = std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
    double phis = std::atan(std::sinh(psi));
    double etap = std::atanh(std::cos(phis) * std::sin(dl));
    double xip = std::asin(std::min(1.0, std::max(-1.0, std::sin(phis) * std::cosh(etap))));
    double north = xip, east = etap;
    for (int j = 1; j <= 4; j++) {
      north += beta[j - 1] * std::sin(2 * j * xip) * std::cosh(2 * j * etap);
      east += beta[j - 1] * std::cos(2 * j * xip) * std::sinh(2 * j * etap);
    }
    return {ap * east, ap * north};
  }
  cv::DblPoint Inverse(double x, double y) const {
    double xi = y / ap, eta = x / ap, xip = xi, etap = eta;
    for (int j = 1; j <= 4; j++) {
      xip -= delta[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
      etap -= delta[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    }
    double phis = std::asin(std::min(1.0, std::max(-1.0, std::sin(xip) / std::cosh(etap))));
    double dl = std::asin(std::min(1.0, std::max(-1.0, std::tanh(etap) / std::cos(phis))));
    double psi0 = std::asinh(std::tan(phis)), psi = psi0;
    for (int i = 0; i < 10; i++) psi = psi0 + e * std::atanh(e * std::tanh(psi));
    return {dl * 180 / M_PI, std::atan(std::sinh(psi)) * 180 / M_PI};
  }
};

TEST(TransverseMercator, KrugerAgreesWithTheSeriesTermByTerm) {
  struct Ellipsoid {
    int number;
    double a, rf;
  } ellipsoids[] = {{0, 6378137.0, 298.257222101}, {4, 6378388.0, 297.0}, {9, 6377563.396, 299.3249646}};
  for (const Ellipsoid &el : ellipsoids) {
    KrugerTerms ref(el.a, el.rf);
    cv::CoordSys cs = Make(24, {10, 0, 1, 0, 0}, el.number);
    double worstFwd = 0, worstInv = 0;
    for (double dl : {0.0, 0.5, -3.0, 6.0, -15.0, 30.0, 60.0, -80.0, 89.0, 120.0, -179.0})
      for (double lat : {-90.0, -89.9, -75.0, -30.0, -0.5, 0.0, 1e-9, 12.0, 45.0, 66.6, 88.0, 90.0}) {
        if (std::fabs(dl) > 60 && std::fabs(lat) < 20) continue;  // the series diverge there
        cv::DblPoint want = ref.Forward(dl, lat), got = Fwd(cs, 10 + dl, lat);
        double scale = std::max(1.0, std::hypot(want.x, want.y) / 1e7);
        worstFwd = std::max(worstFwd, std::hypot(got.x - want.x, got.y - want.y) / scale);
        if (std::fabs(dl) > 60) continue;
        cv::DblPoint wantG = ref.Inverse(want.x, want.y), gotG = Inv(cs, want.x, want.y);
        // On the ground: the longitude weighs by the cosine (nothing at the poles).
        double dlon = (gotG.x - 10 - wantG.x) * std::cos(lat * M_PI / 180);
        worstInv = std::max(worstInv, std::hypot(dlon, gotG.y - wantG.y));
      }
    EXPECT_LT(worstFwd, 1e-5) << el.number;  // metres (the arcsine above loses digits near the poles)
    EXPECT_LT(worstInv, 1e-11) << el.number;  // degrees: a micrometre
  }
}

// Type 8 converts places within reach of its central meridian (70 degrees of longitude,
// a full turn either way, and the poles); beyond, the conversion fails (not a number)
// rather than give coordinates: the published series it replaced put places of Europe
// inside Alabama from a UTM zone of the Rockies. Type 24 keeps its own rules.
TEST(TransverseMercator, PlacesBeyondReachHaveNoPosition) {
  cv::CoordSys utm = Make(8, {-147, 0, 0.9996, 500000, 0});
  struct Place {
    double lon, lat;
    bool has;
  } places[] = {
      {-147, 10, true},       {-77.5, 0, true},     {-216.5, -40, true}, {143, 60, true},  // 143 is -217
      {-76.9, 10, false},     {-217.1, 10, false},  {33, 0, false},      {-1.5, 51.5, false},
      {100, 89.9, false},     {33, 90, true},       {-40, -90, true},    {213, 30, true},  // 213 is -147
  };
  for (const Place &p : places) {
    const cv::DblPoint xy = Fwd(utm, p.lon, p.lat);
    EXPECT_EQ(std::isfinite(xy.x) && std::isfinite(xy.y), p.has) << p.lon << " " << p.lat << ": " << xy.x << " "
                                                                  << xy.y;
  }
  // Within reach the far places come back (to a millimetre).
  for (const Place &p : places) {
    if (!p.has || std::fabs(p.lat) == 90) continue;
    const cv::DblPoint xy = Fwd(utm, p.lon, p.lat), g = Inv(utm, xy.x, xy.y);
    EXPECT_NEAR(std::remainder(g.x - p.lon, 360.0), 0, 2e-8) << p.lon << " " << p.lat;
    EXPECT_NEAR(g.y, p.lat, 2e-8) << p.lon << " " << p.lat;
  }
  cv::CoordSys kruger = Make(24, {-147, 0, 1, 500000, 0});
  const cv::DblPoint far = Fwd(kruger, 33, 10);
  EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
}

TEST(Projections, LongLatClampsOnly) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::DblPoint o = Fwd(cs, 400, -100);
  EXPECT_EQ(o.x, 360);
  EXPECT_EQ(o.y, -90);
}

TEST(Projections, OutsideTheTypeRangeBehavesAsLongLat) {
  cv::ClearErrors();
  cv::CoordSys cs = Make(40, {});
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  cv::DblPoint o = Fwd(cs, 12.5, 45);
  EXPECT_EQ(o.x, 12.5);
  EXPECT_EQ(o.y, 45);
}

TEST(Projections, RefusedTypesReportAndStayUsable) {
  // The polynomial transverse Mercator types are refused; the New Zealand Map Grid (18)
  // is built now.
  for (int type : {21, 22, 23}) {
    cv::ClearErrors();
    double p[6] = {0, 0, 1, 0, 0, 0};
    cv::CoordSysParams cp = cvtest::ParamsOnEllipsoid(28, cv::kUnitMeter, p);
    cv::CoordSys cs;
    EXPECT_EQ(cv::MakeCoordSys(&cs, type, &cp), 0) << type;
    EXPECT_TRUE(cv::HasError(cv::kMsgProjectionNotSupported)) << type;
    EXPECT_FALSE(cv::IsProjectionTypeSupported(type));
    cv::DblPoint o = Fwd(cs, 5, 6);
    EXPECT_EQ(o.x, 5);
  }
  cv::ClearErrors();
  EXPECT_TRUE(cv::IsProjectionTypeSupported(24));
  EXPECT_TRUE(cv::IsProjectionTypeSupported(18));
}

TEST(Conics, StandardParallelRules) {
  // Equal parallels: n = sin phi1; symmetric parallels: n = 1 (the span is 90 / n).
  cv::CoordSys eq = Make(9, {0, 0, 40, 40, 0, 0});
  EXPECT_NEAR(eq.longitudeSpan, 90 / std::sin(40 * M_PI / 180), 1e-9);
  cv::CoordSys sym = Make(9, {0, 0, -30, 30, 0, 0});
  EXPECT_EQ(sym.longitudeSpan, 90);
  cv::CoordSys lsym = Make(3, {0, 0, -30, 30, 0, 0});
  EXPECT_EQ(lsym.longitudeSpan, 90);
  cv::CoordSys leq = Make(3, {0, 0, 40, 40, 0, 0});
  EXPECT_NEAR(leq.longitudeSpan, 90 / std::sin(40 * M_PI / 180), 1e-9);
}

TEST(Conics, AlbersOnTheSphereRoundTrips) {
  cv::CoordSys cs = Make(9, {10, 30, 40, 60, 1000, 2000}, 12);
  for (double lon = -30; lon <= 50; lon += 20)
    for (double lat = -20; lat <= 80; lat += 25) {
      cv::DblPoint p = Fwd(cs, lon, lat), g = Inv(cs, p.x, p.y);
      EXPECT_NEAR(g.x, lon, 1e-9);
      EXPECT_NEAR(g.y, lat, 1e-9);
    }
}

TEST(Conics, BelgiumVariantTurnsTheConeAboutItsApex) {
  cv::CoordSys a = Make(3, {4.367486666667, 90, 49.8333339, 51.16666723333, 150000.013, 5400088.438}, 4);
  cv::CoordSys b = Make(19, {4.367486666667, 90, 49.8333339, 51.16666723333, 150000.013, 5400088.438}, 4);
  // The apex is where the origin latitude 90 maps: (FE, FN).
  cv::DblPoint apex = Fwd(a, 4.367486666667, 90);
  cv::DblPoint pa = Fwd(a, 5, 50.5), pb = Fwd(b, 5, 50.5);
  double ta = std::atan2(pa.x - apex.x, apex.y - pa.y), tb = std::atan2(pb.x - apex.x, apex.y - pb.y);
  EXPECT_NEAR(ta - tb, 0.0001420431363598774, 1e-12);
  EXPECT_NEAR(std::hypot(pa.x - apex.x, pa.y - apex.y), std::hypot(pb.x - apex.x, pb.y - apex.y), 1e-6);
  cv::DblPoint g = Inv(b, pb.x, pb.y);
  EXPECT_NEAR(g.x, 5, 1e-9);
  EXPECT_NEAR(g.y, 50.5, 1e-9);
}

TEST(Azimuthals, RangeCircle) {
  cv::CoordSys aeqd = Make(5, {0, 45, 30});
  cv::DblPoint o = Fwd(aeqd, 0, 45);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
  cv::DblPoint far = Fwd(aeqd, 0, -30);  // 75 degrees away, beyond the 30-degree range
  double R = 6378137;
  EXPECT_NEAR(std::hypot(far.x, far.y), R * 30 * M_PI / 180, 1e-6);
  cv::DblPoint g = Inv(aeqd, far.x, far.y);
  EXPECT_NEAR(g.y, 15, 1e-9);  // the point on the circle, not the input
  cv::CoordSys laea = Make(4, {10, 40, 180});
  cv::DblPoint anti = Fwd(laea, -170, -40);
  EXPECT_TRUE(std::isfinite(anti.x) && std::isfinite(anti.y));
  EXPECT_NEAR(std::hypot(anti.x, anti.y), 2 * R, 1e-3);
}

// Lambert azimuthal with a range of 30 degrees: points farther than the range land on the
// circle of radius 2a sin(15 degrees) in their own direction, and the inverse keeps the
// latitude within the range of the origin latitude.
TEST(Azimuthals, LambertAzimuthalRangeLimit) {
  for (int ellipsoid : {0, 12}) {
    cv::CoordSys cs = Make(4, {10, 52, 30}, ellipsoid), wide = Make(4, {10, 52, 180}, ellipsoid);
    const double a = cs.ellipsoid.a, rmax = 2 * a * std::sin(15 * M_PI / 180);
    // Inside the range the limit changes nothing.
    cv::DblPoint in = Fwd(cs, 20, 60), inWide = Fwd(wide, 20, 60);
    EXPECT_EQ(in.x, inWide.x);
    EXPECT_EQ(in.y, inWide.y);
    for (cv::DblPoint g : {cv::DblPoint{10, -8}, cv::DblPoint{70, 40}, cv::DblPoint{-40, 20}, cv::DblPoint{100, 60}}) {
      cv::DblPoint p = Fwd(cs, g.x, g.y), free = Fwd(wide, g.x, g.y);
      ASSERT_GT(std::hypot(free.x, free.y), rmax) << g.x << " " << g.y;
      EXPECT_NEAR(std::hypot(p.x, p.y), rmax, 1e-6) << g.x << " " << g.y;
      EXPECT_NEAR(std::atan2(p.y, p.x), std::atan2(free.y, free.x), 1e-12) << g.x << " " << g.y;
    }
    cv::DblPoint south = Fwd(cs, 10, -8);
    EXPECT_NEAR(south.x, 0, 1e-6);
    EXPECT_NEAR(south.y, -rmax, 1e-6);
    // Far beyond the circle the inverse stops at the range's latitudes.
    cv::DblPoint g = Inv(cs, 0, -3 * rmax);
    EXPECT_GE(g.y, 22 - 1e-9);
    g = Inv(cs, 0, 3 * rmax);
    EXPECT_LE(g.y, 82 + 1e-9);
  }
}

TEST(Azimuthals, SouthPolarStereographic) {
  cv::CoordSys cs = Make(20, {0, -90, 0.994, 2000000, 2000000});
  cv::DblPoint pole = Fwd(cs, 0, -90);
  EXPECT_NEAR(pole.x, 2000000, 1e-6);
  EXPECT_NEAR(pole.y, 2000000, 1e-6);
  cv::DblPoint p = Fwd(cs, 0, -80);
  EXPECT_NEAR(p.x, 2000000, 1e-6);
  EXPECT_GT(p.y, 2000000 + 1e6);
  cv::DblPoint g = Inv(cs, p.x, p.y);
  EXPECT_NEAR(g.y, -80, 1e-9);
}

TEST(Azimuthals, DoubleStereographicOrigin) {
  cv::CoordSys cs = Make(31, {5.387638889, 52.156160556, 0.9999079, 155000, 463000}, 10);
  cv::DblPoint g = Inv(cs, 155000, 463000);
  EXPECT_NEAR(g.x * M_PI / 180, 5.387638889 * M_PI / 180, 1e-12);
  EXPECT_NEAR(g.y * M_PI / 180, 52.156160556 * M_PI / 180, 1e-12);
}

TEST(Azimuthals, PolyconicEquatorImageNeedsNoIteration) {
  cv::CoordSys cs = Make(27, {-54, 10, 5000000, 10000000}, 7);
  cv::DblPoint p = Fwd(cs, -50, 0);
  cv::DblPoint g = Inv(cs, p.x, p.y);
  EXPECT_EQ(g.y, 0);
  EXPECT_NEAR(g.x, -54 + (p.x - 5000000) / 6378206.4 * 180 / M_PI, 1e-12);
}

TEST(Cylindricals, MercatorLimits) {
  cv::CoordSys cs = Make(10, {0}, 28, cv::kUnitKilometer);
  EXPECT_EQ(Fwd(cs, 10, 90).y, 1e6);
  EXPECT_EQ(Fwd(cs, 10, -90).y, -1e6);
  EXPECT_DOUBLE_EQ(Inv(cs, 0, 1e6).y, 90);
  cv::CoordSys t26 = Make(26, {0, 0}), t10 = Make(10, {0});
  cv::DblPoint a = Fwd(t26, 33, 44), b = Fwd(t10, 33, 44);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(Cylindricals, CassiniClampsTheLongitudeDifference) {
  cv::CoordSys cs = Make(30, {10, 45, 0, 0}, 9);
  cv::DblPoint a = Fwd(cs, 410, 30), b = Fwd(cs, 370, 30);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(PseudoCylindricals, RobinsonTable) {
  cv::CoordSys cs = Make(12, {0}, 12);
  double R = 6370997;
  cv::DblPoint top = Fwd(cs, 0, 90);
  EXPECT_NEAR(top.y, 1.3523 * R, 1e-6);
  cv::DblPoint p = Fwd(cs, 180 / M_PI, 87.5);  // one radian east
  EXPECT_NEAR(p.x, 0.8487 * R * 0.5522, 1e-6);
  EXPECT_NEAR(p.y, 1.3523 * R * 0.98805, 1e-6);
  EXPECT_NEAR(Inv(cs, 0, 1.3523 * R * 0.5571).y, 45, 1e-9);
  EXPECT_EQ(Inv(cs, 0, -2 * R).y, -90);
  cv::DblPoint g = Inv(cs, p.x, p.y);
  EXPECT_NEAR(g.y, 87.5, 1e-9);
  EXPECT_NEAR(g.x, 180 / M_PI, 1e-9);
}

TEST(PseudoCylindricals, MollweideAtThePoleConverges) {
  cv::CoordSys cs = Make(13, {0});
  cv::ClearErrors();
  cv::DblPoint p = Fwd(cs, 100, 90);
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  // The Newton iteration meets a triple root at the pole, where rounding leaves theta
  // about 1e-5 short of pi: x is within 100 m of 0 on a map 36000 km wide.
  EXPECT_NEAR(p.x, 0, 100);
  EXPECT_NEAR(p.y, std::sqrt(2.0) * 6378137, 1);
}

TEST(Obliques, SwissOrigin) {
  cv::CoordSys cs = Make(25, {7.43958333333, 46.95240555556, 600000, 200000}, 10);
  cv::DblPoint o = Fwd(cs, 7.43958333333, 46.95240555556);
  EXPECT_NEAR(o.x, 600000, 1e-3);
  EXPECT_NEAR(o.y, 200000, 1e-3);
  cv::DblPoint g = Inv(cs, 600000, 200000);
  EXPECT_NEAR(g.x, 7.43958333333, 1e-9);
  EXPECT_NEAR(g.y, 46.95240555556, 1e-9);
}

TEST(Obliques, HotineCentreLiesOnTheCentreLine) {
  cv::CoordSys cs = Make(7, {115, 4, 53.31582047222, 0.99984, 0, 0}, 4);
  cv::DblPoint c = Fwd(cs, 115, 4);
  // v = 0 on the centre line: x cos(alpha) - y sin(alpha) = 0.
  double a = 53.31582047222 * M_PI / 180;
  EXPECT_NEAR(c.x * std::cos(a) - c.y * std::sin(a), 0, 1e-6);
  cv::CoordSys eq = Make(7, {20, 0, 30, 1, 0, 0});
  cv::DblPoint g = Inv(eq, Fwd(eq, 21, 1).x, Fwd(eq, 21, 1).y);
  EXPECT_NEAR(g.x, 21, 1e-9);
  EXPECT_NEAR(g.y, 1, 1e-9);
}

// The poles take their own branch (u = A phi / B): every longitude gives one point, the
// one the general formula approaches, and the inverse of that point is the pole.
TEST(Obliques, HotinePoles) {
  cv::CoordSys cs = Make(7, {115, 4, 53.31582047222, 0.99984, 590476.87, 442857.65}, 4);
  for (double pole : {90.0, -90.0}) {
    cv::DblPoint p = Fwd(cs, 115, pole);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    for (double lon : {-170.0, 0.0, 60.0, 300.0}) {
      cv::DblPoint q = Fwd(cs, lon, pole);
      EXPECT_EQ(q.x, p.x) << lon << " " << pole;
      EXPECT_EQ(q.y, p.y) << lon << " " << pole;
      // A hundred-thousandth of a second from the pole is within a millimetre of it.
      cv::DblPoint nearPole = Fwd(cs, lon, pole - std::copysign(3e-9, pole));
      EXPECT_NEAR(nearPole.x, p.x, 1e-3) << lon << " " << pole;
      EXPECT_NEAR(nearPole.y, p.y, 1e-3) << lon << " " << pole;
    }
    cv::DblPoint g = Inv(cs, p.x, p.y);
    EXPECT_NEAR(g.y, pole, 1e-6);
  }
  // The north pole lies on the centre line's side of positive u, the south on the other.
  cv::DblPoint n = Fwd(cs, 0, 90), s = Fwd(cs, 0, -90);
  const double alpha = 53.31582047222 * M_PI / 180;
  double un = (n.y - 442857.65) * std::cos(alpha) + (n.x - 590476.87) * std::sin(alpha);
  double us = (s.y - 442857.65) * std::cos(alpha) + (s.x - 590476.87) * std::sin(alpha);
  EXPECT_GT(un, 0);
  EXPECT_LT(us, 0);
  EXPECT_NEAR(un, -us, 1e-6);
}

// Input that can never converge returns at once and says so instead of looping.
TEST(IterationLimits, BadInputEndsWithAnError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto start = std::chrono::steady_clock::now();
  struct Case {
    int type;
    std::initializer_list<double> params;
    bool forward;
    cv::DblPoint p;
  };
  const Case cases[] = {
      {13, {0}, true, {10, nan}},
      {14, {0}, true, {10, nan}},
      {15, {0}, true, {10, nan}},
      {27, {-54, 0, 0, 0}, false, {nan, 1e6}},
      {25, {7.4, 46.9, 0, 0}, false, {0, nan}},
  };
  for (const auto &c : cases) {
    cv::CoordSys cs = Make(c.type, c.params, 7);
    cv::ClearErrors();
    cv::DblPoint o = c.forward ? Fwd(cs, c.p.x, c.p.y) : Inv(cs, c.p.x, c.p.y);
    (void)o;
    EXPECT_TRUE(cv::HasError(cv::kMsgIterationFailed)) << c.type;
  }
  // A polyconic point beyond the poles still returns, with a latitude in range.
  cv::CoordSys poly = Make(27, {-54, 0, 0, 0}, 7);
  for (double y : {3e7, -5e7, 1e9}) {
    cv::DblPoint g = Inv(poly, 3e6, y);
    EXPECT_LE(std::fabs(g.y), 90);
  }
  cv::ClearErrors();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(ScaleFactors, KnownValues) {
  cv::CoordSys tm = Make(8, {0, 0, 0.9996, 500000, 0});
  cv::DblPoint cm = {0, 45};
  EXPECT_NEAR(tm.scaleFactor(&tm, &cm), 0.9996, 1e-12);
  cv::CoordSys merc = Make(10, {0}, 12);
  cv::DblPoint p60 = {0, 60};
  EXPECT_NEAR(merc.scaleFactor(&merc, &p60), 2, 1e-12);
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  EXPECT_NEAR(ll.scaleFactor(&ll, &p60), 2, 1e-12);
  cv::CoordSys lcc = Make(3, {0, 40, 33, 45, 0, 0});
  cv::DblPoint sp = {0, 33};
  EXPECT_NEAR(lcc.scaleFactor(&lcc, &sp), 1, 1e-9);
  cv::CoordSys alb = Make(9, {0, 40, 33, 45, 0, 0});
  EXPECT_NEAR(alb.scaleFactor(&alb, &sp), 1, 1e-9);
}

}  // namespace projection_test
}  // namespace

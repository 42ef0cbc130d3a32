// MGRS references both ways against GeographicLib's GeoConvert (reference table made by
// scripts/make_mgrs_reference.py), and the system's own rules: rounding to the nearest
// (GeoConvert truncates), the band edges, the parser and the datum handling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "reference_support.h"

namespace {

using namespace cv;

CoordSys Wgs84() {
  CoordSys cs;
  SetDefaultLongLat(&cs);
  CoordSysParams p = cs.params;
  GetDatumParams(104, &p.datum);
  MakeCoordSysScaled(&cs, kProjLongLat, &p, 1e6, 1e6, 0, 0);
  return cs;
}

std::string ToMgrs(double lon, double lat, int precision, const CoordSys &cs, int units = kUnitDegree) {
  char text[kMgrsTextSize];
  EXPECT_EQ(ConvertToMGRS(lon, lat, &cs, units, precision, text, sizeof text), kMgrsOk) << lon << " " << lat;
  return text;
}

// The split of a reference: zone and letters, easting and northing digits.
struct Ref {
  std::string head;
  std::string east, north;
};
Ref Split(const std::string &t) {
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  Ref r;
  r.head = t.substr(0, i + 3);
  std::string digits = t.substr(i + 3);
  r.east = digits.substr(0, digits.size() / 2);
  r.north = digits.substr(digits.size() / 2);
  return r;
}

// The system's digits at a precision from a millimetre value within the square: to the
// nearest unit, halves to even, the last unit of the square at most. -1 when the value
// lies within 2 mm of a rounding boundary (the series of the two programs may differ by
// a millimetre there).
long Expected(long millimetres, int precision) {
  const double unit = std::pow(10.0, 5 - precision) * 1000;  // in millimetres
  const double v = millimetres / unit;
  const double frac = v - std::floor(v);
  if (std::fabs(frac - 0.5) * unit < 2 || (precision == 5 && (millimetres % 1000 < 2 || millimetres % 1000 > 998)))
    return -1;
  double r = std::nearbyint(v);
  const double limit = std::pow(10.0, precision);
  if (r >= limit) r = limit - 1;
  return static_cast<long>(r);
}

TEST(Mgrs, ForwardAgreesWithGeoConvert) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("mgrs.csv");
  ASSERT_GT(t.rows.size(), 700u);
  const CoordSys cs = Wgs84();
  int compared = 0;
  for (const auto &r : t.rows) {
    const double lon = std::atof(r[0].c_str()), lat = std::atof(r[1].c_str());
    // GeoConvert takes latitude 84 to UPS; the system keeps it in UTM band X (below).
    if (lat == 84.0) continue;
    const Ref mm = Split(r[2]);
    const long emm = std::atol(mm.east.c_str()), nmm = std::atol(mm.north.c_str());
    for (int p = 0; p <= 5; ++p) {
      const Ref ours = Split(ToMgrs(lon, lat, p, cs));
      EXPECT_EQ(ours.head, mm.head) << lon << " " << lat;
      const long e = Expected(emm, p), n = Expected(nmm, p);
      if (e >= 0) {
        EXPECT_EQ(ours.east.size(), static_cast<std::size_t>(p));
        EXPECT_EQ(p ? std::atol(ours.east.c_str()) : 0, e) << r[2] << " at " << p;
      }
      if (n >= 0) {
        EXPECT_EQ(p ? std::atol(ours.north.c_str()) : 0, n) << r[2] << " at " << p;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 4000);
}

TEST(Mgrs, ReverseAgreesWithGeoConvert) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("mgrs.csv");
  ASSERT_GT(t.rows.size(), 700u);
  const CoordSys cs = Wgs84();
  double worst = 0;
  for (const auto &r : t.rows) {
    DblPoint p{};
    ASSERT_EQ(ConvertFromMGRS(r[3].c_str(), &cs, kUnitDegree, &p), kMgrsOk) << r[3];
    const double lon = std::atof(r[4].c_str()), lat = std::atof(r[5].c_str());
    double dlon = p.x - lon;
    if (dlon > 180) dlon -= 360;
    if (dlon < -180) dlon += 360;
    const double off = std::hypot(dlon * std::cos(lat * M_PI / 180), p.y - lat);
    worst = std::max(worst, off);
    // The transverse Mercator series hold to a hundredth of a micro-degree in every zone,
    // the widened zones of Norway and Svalbard included; the polar stereographic to a
    // micro-degree.
    const int zone = std::atoi(r[3].c_str());
    EXPECT_LT(off, zone ? 1e-8 : 1e-6) << r[3];
  }
  if (std::getenv("CV_SHOW_PROJECTION_ERRORS")) std::printf("worst reverse %.3g degree\n", worst);
}

TEST(Mgrs, RoundingAndBandEdges) {
  const CoordSys cs = Wgs84();
  // Zone 31 at its central meridian: easting 500000, so the remainder is 0.
  EXPECT_EQ(ToMgrs(3, 0, 5, cs), "31NEA0000000000");
  EXPECT_EQ(ToMgrs(3, 0, 0, cs), "31NEA");
  EXPECT_EQ(ToMgrs(3, 0, 1, cs), "31NEA00");
  // Precisions beyond 0..5 count as their bound.
  EXPECT_EQ(ToMgrs(3, 0, 9, cs), "31NEA0000000000");
  EXPECT_EQ(ToMgrs(3, 0, -4, cs), "31NEA");
  // Band edges of the system's rules.
  EXPECT_EQ(Split(ToMgrs(10.5, 84, 5, cs)).head.substr(0, 3), "33X");  // 9..21 east is zone 33 in X
  EXPECT_EQ(Split(ToMgrs(10.5, 84.0001, 5, cs)).head, "ZBA");
  EXPECT_EQ(Split(ToMgrs(20.5, -80, 5, cs)).head.substr(0, 3), "34C");
  EXPECT_EQ(Split(ToMgrs(20.5, -80.0001, 5, cs)).head.substr(0, 1), "B");
  EXPECT_EQ(Split(ToMgrs(-20.5, -80.0001, 5, cs)).head.substr(0, 1), "A");
  // Longitudes a hair beyond 180 are 180; one turn beyond is taken off.
  EXPECT_EQ(ToMgrs(180.000005, 10, 5, cs), ToMgrs(180, 10, 5, cs));
  EXPECT_EQ(ToMgrs(200, 10, 5, cs), ToMgrs(-160, 10, 5, cs));
  EXPECT_EQ(ToMgrs(-190, 10, 5, cs), ToMgrs(170, 10, 5, cs));
}

// Along the antimeridian and the edges of zones a reference reads back as the place it
// was made from (within its one-metre square): +180 is zone 1's western edge, the same
// place as -180, and a place a hair west of a zone edge belongs to the zone before it.
TEST(Mgrs, RoundTripsAlongTheAntimeridianAndZoneEdges) {
  const CoordSys cs = Wgs84();
  struct Edge {
    double lon;
    const char *zone;
  } edges[] = {{180.0, "01"}, {-180.0, "01"}, {179.9999999, "60"}, {-174.0, "02"}, {-174.0000001, "01"},
               {-6.0, "30"},  {-6.0000001, "29"}, {0.0, "31"},      {174.0, "60"},  {173.9999999, "59"}};
  for (const Edge &e : edges) {
    for (double lat : {-79.5, -50.0, -10.0, 0.5, 10.0, 30.0, 55.0, 70.5, 83.5}) {
      const std::string text = ToMgrs(e.lon, lat, 5, cs);
      EXPECT_EQ(text.substr(0, 2), e.zone) << e.lon << " " << lat << ": " << text;
      DblPoint back{};
      ASSERT_EQ(ConvertFromMGRS(text.c_str(), &cs, kUnitDegree, &back), kMgrsOk) << e.lon << " " << lat << ": " << text;
      const double dlon = std::remainder(back.x - e.lon, 360.0);
      // One metre is 9e-6 degree of latitude, and of longitude at the equator.
      EXPECT_LT(std::hypot(dlon * std::cos(lat * M_PI / 180), back.y - lat), 1.5e-5)
          << e.lon << " " << lat << ": " << text << " reads back as " << back.x << " " << back.y;
    }
  }
  // The squares GeoConvert names for +180 (its digits are in the reference table).
  EXPECT_EQ(ToMgrs(180, -50, 0, cs), "01FBE");
  EXPECT_EQ(ToMgrs(180, 10, 0, cs), "01PAM");
}

// The digits of one coordinate, then points placed at chosen remainders within their
// square through the projection of the zone (values clear of a rounding boundary, since
// the trip through the geographic point moves them by far less than a micrometre).
TEST(Mgrs, DigitsRoundToTheNearestAndStayInTheirSquare) {
  struct Digit {
    double value;
    int precision;
    long digits;
  } digits[] = {
      {412345.5, 5, 12346},  {412344.5, 5, 12344},  // halves to even
      {412345.0, 4, 1234},   {412355.0, 4, 1236},   // 1234.5 and 1235.5 tens
      {499999.6, 5, 99999},  {499999.4, 5, 99999},  // the last metre of its square, not 00000
      {499994.0, 4, 9999},   {499950.0, 3, 999},    // rounds up to a whole square: kept in it
      {450000.0, 1, 5},      {5012346.2, 0, 0},     {-0.4, 5, 99999},
  };
  for (const Digit &d : digits) EXPECT_EQ(MgrsDigits(d.value, d.precision), d.digits) << d.value << " at " << d.precision;
  const CoordSys cs = Wgs84();
  CoordSysParams p;
  ClearCoordSysParams(&p);
  GetDatumParams(104, &p.datum);
  p.units = kUnitMeter;
  const double params[5] = {9, 0, 0.9996, 500000, 0};
  for (int i = 0; i < 5; ++i) p.proj[i] = params[i];
  CoordSys utm;
  MakeCoordSysScaled(&utm, kProjTransverseMercator, &p, 1, 1, 0, 0);
  struct Case {
    double easting, northing;
    int precision;
    const char *digits;
  } cases[] = {
      {499999.6, 5000000.4, 5, "9999900000"},
      {412345.2, 5012346.7, 5, "1234512347"},
      {412344.0, 5012456.0, 4, "12341246"},
      {499994.0, 5099995.0, 4, "99999999"},
      {450000.0, 5050000.0, 1, "55"},
  };
  for (const Case &c : cases) {
    DblPoint en{c.easting, c.northing}, g;
    CoordsToGeographic(&en, &g, &utm, 1);
    std::string text = ToMgrs(g.x, g.y, c.precision, cs);
    EXPECT_EQ(Split(text).east + Split(text).north, c.digits) << c.easting << " " << c.northing;
    EXPECT_EQ(text.substr(0, 2), "32");
  }
}

TEST(Mgrs, ParserRules) {
  const CoordSys cs = Wgs84();
  DblPoint a{}, b{};
  struct Good {
    const char *text, *same;
  } good[] = {
      {"4QFJ1234567890", "04qfj1234567890"},       // one-digit zone, lower case
      {"  33UXP0500444996", "33UXP0500444996xyz"},  // leading blanks, trailing text ignored
      {"33UXQ", "33UXQ0000000000"},                  // no digits: the corner of the square
      {"33UXP15", "33UXP1000050000"},
      {"ZGC2350045000", "zgc2350045000"},
  };
  for (const Good &g : good) {
    ASSERT_EQ(ConvertFromMGRS(g.text, &cs, kUnitDegree, &a), kMgrsOk) << g.text;
    ASSERT_EQ(ConvertFromMGRS(g.same, &cs, kUnitDegree, &b), kMgrsOk) << g.same;
    EXPECT_NEAR(a.x, b.x, 1e-12) << g.text;
    EXPECT_NEAR(a.y, b.y, 1e-12) << g.text;
  }
  struct Bad {
    const char *text;
    int result;
  } bad[] = {
      {"", kMgrsBadLetters},
      {"123UXP", kMgrsBadZone},
      {"0UXP", kMgrsBadZone},
      {"61UXP", kMgrsBadZone},
      {"33UX", kMgrsBadLetters},
      {"33UXPQ", kMgrsBadLetters},
      {"33IXP", kMgrsBadLetters},
      {"33UOP", kMgrsBadLetters},
      {"33UXP123", kMgrsBadDigits},
      {"33UXP123456789012", kMgrsBadDigits},
      {"33AXP", kMgrsBadLetters},    // A is no band
      {"33UAP", kMgrsBadLetters},    // A is not a column of zone 33
      {"33UXW", kMgrsBadLetters},    // W is no row letter
      {"32XMF", kMgrsBadZone},        // zones 32, 34 and 36 do not exist in band X
      {"34XMF", kMgrsBadZone},
      {"36XMF", kMgrsBadZone},
      {"CAA", kMgrsBadLetters},       // C is no polar letter
      {"AAA", kMgrsBadLetters},       // A (south, west) has columns J..Z only
      {"BSA", kMgrsBadLetters},       // B has columns A..R
      {"ZKA", kMgrsBadLetters},       // Z has columns A..J
      {"YRQ", kMgrsBadLetters},       // north rows end at P
      {"33NXP0000000000", kMgrsOutsideBand},  // row P of zone 33 lies far north of band N
  };
  for (const Bad &c : bad) EXPECT_EQ(ConvertFromMGRS(c.text, &cs, kUnitDegree, &a), c.result) << c.text;
  EXPECT_EQ(ConvertFromMGRS(nullptr, &cs, kUnitDegree, &a), kMgrsBadText);
}

TEST(Mgrs, OtherDatumsAndUnitsGoThroughWgs84) {
  // A point on NAD 27 in UTM zone 15 metres: to a reference and back within a metre.
  CoordSys nad27;
  ASSERT_EQ(CoordSysFromClauseText(&nad27, "CoordSys Earth Projection 8, 62, \"m\", -93, 0, 0.9996, 500000, 0", 1), 1);
  const DblPoint xy{412345.6, 4976543.2};
  char text[kMgrsTextSize];
  ASSERT_EQ(ConvertToMGRS(xy.x, xy.y, &nad27, kUnitMeter, 5, text, sizeof text), kMgrsOk);
  DblPoint back{};
  ASSERT_EQ(ConvertFromMGRS(text, &nad27, kUnitMeter, &back), kMgrsOk);
  EXPECT_LT(std::hypot(back.x - xy.x, back.y - xy.y), 1.5) << text;
  // The NAD 27 point is not where the same numbers lie on WGS 84: the datum moved it.
  CoordSys wgsUtm;
  ASSERT_EQ(CoordSysFromClauseText(&wgsUtm, "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 1), 1);
  char plain[kMgrsTextSize];
  ASSERT_EQ(ConvertToMGRS(xy.x, xy.y, &wgsUtm, kUnitMeter, 5, plain, sizeof plain), kMgrsOk);
  EXPECT_STRNE(text, plain);
  // Degrees on the datum of the system.
  DblPoint geo;
  CoordsToGeographic(&xy, &geo, &nad27, 1);
  char fromDegrees[kMgrsTextSize];
  ASSERT_EQ(ConvertToMGRS(geo.x, geo.y, &nad27, kUnitDegree, 5, fromDegrees, sizeof fromDegrees), kMgrsOk);
  EXPECT_STREQ(fromDegrees, text);
  DblPoint geoBack{};
  ASSERT_EQ(ConvertFromMGRS(text, &nad27, kUnitDegree, &geoBack), kMgrsOk);
  EXPECT_LT(std::hypot(geoBack.x - geo.x, geoBack.y - geo.y), 2e-5);
  // Bad input.
  EXPECT_EQ(ConvertToMGRS(NAN, 1, &nad27, kUnitMeter, 5, text, sizeof text), kMgrsBadPoint);
  EXPECT_EQ(ConvertToMGRS(1, 1, &nad27, kUnitMeter, 5, text, 4), kMgrsBadText);
  EXPECT_EQ(ConvertToMGRS(1, 1, nullptr, kUnitMeter, 5, text, sizeof text), kMgrsNoSystem);
}

}  // namespace

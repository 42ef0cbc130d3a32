// Units of measure: the factor table, keywords and conversions.
#include <gtest/gtest.h>

#include <string>

#include "coordsys/coordsys.h"
#include "foundation/units.h"

namespace {

TEST(Units, Conversions) {
  // 38 and -1 lie outside the unit table; from or to such a unit the value passes through
  // unchanged. One degree becomes the length of its arc on a sphere with a radius of 6370997 m,
  // and 3937 survey feet are 1200 m by definition.
  struct Case {
    int from, to;
    double value, expected;
  } cases[] = {
      {cv::kUnitMile, cv::kUnitKilometer, 1, 1.609344},
      {cv::kUnitAcre, cv::kUnitHectare, 1, 0.40468564224},
      {cv::kUnitMeter, cv::kUnitSqMeter, 5, 5},  // linear against area: unchanged
      {38, cv::kUnitMeter, 5, 5},
      {-1, cv::kUnitMeter, 5, 5},
      {cv::kUnitMeter, 38, 5, 5},
      {cv::kUnitDegree, cv::kUnitMeter, 1, 111194.87428468118},
      {cv::kUnitFoot, cv::kUnitInch, 2, 24},
      {cv::kUnitSurveyFoot, cv::kUnitMeter, 3937, 1200},
      {cv::kUnitChain, cv::kUnitLink, 1, 100},
      {cv::kUnitSqKilometer, cv::kUnitHectare, 1, 100},
      {cv::kUnitPerch, cv::kUnitSqRod, 1, 1},
      {cv::kUnitRood, cv::kUnitAcre, 4, 1},
      {cv::kUnitPoint, cv::kUnitTwip, 1, 20},
  };
  for (const Case &c : cases) {
    // No case expects -1, so a conversion that writes nothing fails.
    double out = -1;
    cv::ConvertUnits(&out, c.to, c.value, c.from);
    // The tolerance grows with results above 1 and stays at 1e-9 below that; for the degree it is
    // about 0.0001 m.
    EXPECT_NEAR(out, c.expected, 1e-9 * std::max(1.0, c.expected)) << c.from << "->" << c.to;
  }
}

TEST(Units, TableShape) {
  for (int i = 0; i < cv::kUnitCount; ++i) {
    // A linear unit leads to its area unit, and an area unit leads to itself.
    int area = cv::AreaUnitOf(i);
    EXPECT_FALSE(cv::IsLinearUnit(area)) << i;
    if (!cv::IsLinearUnit(i)) {
      EXPECT_EQ(area, i);
    } else {
      // The area unit's factor is the square of the linear one.
      EXPECT_NEAR(cv::UnitTable[area].factor / (cv::UnitTable[i].factor * cv::UnitTable[i].factor),
                  1.0, 1e-9)
          << i;
    }
  }
  // An unknown unit falls back to square miles.
  EXPECT_EQ(cv::AreaUnitOf(99), cv::kUnitSqMile);
  // An unknown unit is not linear either, so a 0 here does not by itself prove an area unit.
  EXPECT_EQ(cv::IsLinearUnit(-5), 0);
  // The special units have numbers of their own outside the table, so 1001 is special and yet not
  // valid.
  EXPECT_TRUE(cv::IsSpecialUnit(1001));
  EXPECT_FALSE(cv::IsValidUnit(1001));
}

TEST(Units, KeywordsNamesAndAbbreviations) {
  for (int i = 0; i < cv::kUnitCount; ++i) {
    char kw[48], name[48], abbr[48];
    ASSERT_TRUE(cv::UnitKeyword(i, kw, sizeof kw)) << i;
    ASSERT_TRUE(cv::UnitName(i, name, sizeof name)) << i;
    ASSERT_TRUE(cv::UnitAbbreviation(i, abbr, sizeof abbr)) << i;
    int id = -1;
    // The way back must give the same unit, so no two units of the table can share a keyword.
    ASSERT_TRUE(cv::UnitFromKeyword(kw, &id)) << kw;
    EXPECT_EQ(id, i) << kw;
  }
  int id = -1;
  // Keywords match in upper, lower or mixed case.
  EXPECT_TRUE(cv::UnitFromKeyword("SQ KM", &id));
  EXPECT_EQ(id, cv::kUnitSqKilometer);
  EXPECT_TRUE(cv::UnitFromKeyword("Survey Ft", &id));
  EXPECT_EQ(id, cv::kUnitSurveyFoot);
  // The lookup also finds special units, which IsValidUnit would reject.
  EXPECT_TRUE(cv::UnitFromKeyword("HR", &id));
  EXPECT_EQ(id, 1002);
  EXPECT_FALSE(cv::UnitFromKeyword("furlong", &id));
  EXPECT_FALSE(cv::UnitFromKeyword("", &id));
  char buf[16];
  EXPECT_EQ(cv::UnitKeyword(38, buf, sizeof buf), 0);
  // A failed lookup leaves a single space in the buffer, not an empty text.
  EXPECT_STREQ(buf, " ");
  EXPECT_EQ(cv::UnitName(-1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, " ");
  cv::UnitKeyword(cv::kUnitMile, buf, sizeof buf);
  EXPECT_STREQ(buf, "mi");
  cv::UnitKeyword(cv::kUnitSqSurveyFoot, buf, 5);  // bounded copy
  EXPECT_STREQ(buf, "sq s");
  ASSERT_TRUE(cv::SpecialUnitKeyword(1001, buf, sizeof buf));
  EXPECT_STREQ(buf, "min");
  ASSERT_TRUE(cv::SpecialUnitName(1000, buf, sizeof buf));
  ASSERT_TRUE(cv::SpecialUnitAbbreviation(1002, buf, sizeof buf));
  EXPECT_EQ(cv::SpecialUnitKeyword(5, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, " ");
}

// A stand-in coordinate system: x and y in kilometres, one degree = 100 km.
int GeoToCoords(const cv::CoordSys *, const cv::DblPoint *in, cv::DblPoint *out) {
  *out = {in->x * 100, in->y * 100};
  return 1;
}
// The exact inverse of the function above, so a trip out and back gives the starting point.
int CoordsToGeo(const cv::CoordSys *, const cv::DblPoint *in, cv::DblPoint *out) {
  *out = {in->x / 100, in->y / 100};
  return 1;
}
int GeoRect(const cv::CoordSys *, const cv::DblRect *in, cv::DblRect *out) {
  *out = {in->x1 * 100, in->y1 * 100, in->x2 * 100, in->y2 * 100};
  return 1;
}
int RectGeo(const cv::CoordSys *, const cv::DblRect *in, cv::DblRect *out) {
  *out = {in->x1 / 100, in->y1 / 100, in->x2 / 100, in->y2 / 100};
  return 1;
}
// Tells the conversion that projected coordinates are kilometres, so it must still apply a factor
// to reach metres or miles.
int KmUnits(const cv::CoordSys *) { return cv::kUnitKilometer; }

TEST(Units, ConversionsThroughACoordinateSystem) {
  cv::DblPoint in{400, -95}, out{};
  // Degrees to degrees needs no coordinate system, but the point is held within the limits: 400
  // becomes 360, not 40 as it would by wrapping.
  ASSERT_TRUE(cv::ConvertPointBetweenUnits(&out, cv::kUnitDegree, &in, cv::kUnitDegree, nullptr));
  EXPECT_EQ(out.x, 360);
  EXPECT_EQ(out.y, -90);
  cv::DblRect r{-400, -100, 10, 95}, ro{};
  ASSERT_TRUE(cv::ConvertRectBetweenUnits(&ro, cv::kUnitDegree, &r, cv::kUnitDegree, nullptr));
  EXPECT_EQ(ro.x1, -360);
  EXPECT_EQ(ro.y2, 90);

  // Without a projection, degrees cannot become metres.
  in = {1, 2};
  // This has to run before the hooks are installed and with a null system.
  EXPECT_FALSE(cv::ConvertPointBetweenUnits(&out, cv::kUnitMeter, &in, cv::kUnitDegree, nullptr));

  cv::UnitProjectionHooks hooks{GeoToCoords, CoordsToGeo, GeoRect, RectGeo, KmUnits};
  cv::SetUnitProjectionHooks(&hooks);
  // The functions above ignore their first argument, so any address that is not null will do as
  // the system.
  const auto *cs = reinterpret_cast<const cv::CoordSys *>(&hooks);
  // 1 degree gives 100 km through the hook, then 100000 m by the unit factor.
  ASSERT_TRUE(cv::ConvertPointBetweenUnits(&out, cv::kUnitMeter, &in, cv::kUnitDegree, cs));
  EXPECT_NEAR(out.x, 100000, 1e-6);
  EXPECT_NEAR(out.y, 200000, 1e-6);
  in = {50000, 1000};  // metres
  ASSERT_TRUE(cv::ConvertPointBetweenUnits(&out, cv::kUnitDegree, &in, cv::kUnitMeter, cs));
  // The steps run the other way: 50000 m are 50 km, and 50 / 100 is half a degree.
  EXPECT_NEAR(out.x, 0.5, 1e-12);
  EXPECT_NEAR(out.y, 0.01, 1e-12);
  r = {1, 2, 3, 4};
  ASSERT_TRUE(cv::ConvertRectBetweenUnits(&ro, cv::kUnitMile, &r, cv::kUnitDegree, cs));
  EXPECT_NEAR(ro.x2, 300 / 1.609344, 1e-9);
  // Input and output are the same rectangle, so the conversion must not overwrite a corner it
  // still has to read.
  ASSERT_TRUE(cv::ConvertRectBetweenUnits(&ro, cv::kUnitDegree, &ro, cv::kUnitMile, cs));
  EXPECT_NEAR(ro.x2, 3, 1e-12);
  // Neither side in degrees: plain factors.
  in = {1, 2};
  ASSERT_TRUE(cv::ConvertPointBetweenUnits(&out, cv::kUnitFoot, &in, cv::kUnitYard, cs));
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.y, 6);
  cv::InstallCoordSysUnitHooks();   // the coordinate-system layer's own, back
}

}  // namespace

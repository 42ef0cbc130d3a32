// Numbers as the map shows them: places from decimal places and significant digits, the
// exponent form at the extremes, unknown precision, and degrees-minutes-seconds with the
// seconds and minutes that round up to 60 carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "windows/map/map_window.h"
#include "foundation/units.h"

namespace {

std::string Show(double v, int decimals, int significant, int unit = cv::kUnitMile, int mode = 0) {
  cv::MapNumberFormat f{static_cast<std::uint16_t>(unit), static_cast<std::int16_t>(decimals),
                        static_cast<std::int16_t>(significant), static_cast<std::uint8_t>(mode)};
  char text[64];
  cv::FormatDisplayNumber(text, sizeof text, v, &f);
  std::string s = text;
  // The user's digit grouping is not what is checked here.
  s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  return s;
}

TEST(MapNumbers, PlacesAndForms) {
  struct Case {
    double v;
    int decimals, significant;
    const char *expected;
  } cases[] = {
      {1234.5678, 2, 7, "1234.57"},   {1234567.891, 2, 7, "1234568"}, {0, 2, 7, "0.00"},
      {0.0000005, 10, 7, "5.000e-07"}, {123456789, 2, 7, "1.234568e+08"}, {12.345, 50, 99, "12"},
      {-2.5, 3, 2, "-2.5"},           {0.123456, 6, 3, "0.123"},
  };
  for (const Case &c : cases) EXPECT_EQ(Show(c.v, c.decimals, c.significant), c.expected) << c.v;
}

TEST(MapNumbers, DegreesMinutesSecondsCarry) {
  struct Case {
    double v;
    int decimals, significant;
    const char *expected;
  } cases[] = {
      {10.5, 6, 9, "10\xB0 30' 0\""},
      {-0.5, 6, 9, "-0\xB0 30' 0\""},
      // 10.1 is 10 deg 5.99999999999998': its seconds round to 60 and carry into the minutes,
      // never 10 deg 5' 60".
      {10.1, 6, 9, "10\xB0 6' 0\""},
      {10.2, 6, 9, "10\xB0 12' 0\""},
      {-10.6, 6, 9, "-10\xB0 36' 0\""},
      {10.999999999, 8, 12, "11\xB0 0' 0\""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Show(c.v, c.decimals, c.significant, cv::kUnitDegree, 1), c.expected) << c.v;
}

TEST(MapNumbers, RoundToPrecision) {
  cv::MapNumberFormat f{cv::kUnitMile, 2, 4, 0};
  EXPECT_DOUBLE_EQ(cv::RoundToPrecision(0, &f), 0);
  EXPECT_NEAR(cv::RoundToPrecision(10.004, &f), 10.0, 1e-12);
  EXPECT_NEAR(cv::RoundToPrecision(12345.6, &f), 12350, 1e-9);
  EXPECT_NEAR(cv::RoundToPrecision(-1.005, &f), -1.0, 1e-2);
}

}  // namespace

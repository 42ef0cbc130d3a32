// Number readers, rounding, saturating arithmetic and the small utilities.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.h"
#include "foundation/numbers.h"

namespace {

// A reader returns the position after the number, or null when there is none or it is out of
// range, and then stores 0. The variables start at 1 so that the stored 0 shows.
TEST(Numbers, ReadersCheckTheirRange) {
  std::int16_t s = 1;
  EXPECT_EQ(cv::ParseShort("40000", &s), nullptr);
  EXPECT_EQ(s, 0);
  EXPECT_NE(cv::ParseShort(" -32768x", &s), nullptr);
  EXPECT_EQ(s, -32768);
  std::int32_t l = 1;
  EXPECT_EQ(cv::ParseLong("99999999999", &l), nullptr);
  EXPECT_EQ(l, 0);
  const char *text = "  +123abc";
  const char *end = cv::ParseInt(text, &l);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(l, 123);
  EXPECT_STREQ(end, "abc");
  EXPECT_EQ(cv::ParseInt("abc", &l), nullptr);
  EXPECT_EQ(cv::ParseInt(nullptr, &l), nullptr);
  EXPECT_EQ(cv::ParseInt("", &l), nullptr);
  std::int64_t big = 0;
  // The lowest value has no positive counterpart in 64 bits, so the digits cannot be read first
  // and negated afterwards. The same digits without the sign are refused below.
  EXPECT_NE(cv::ParseInt64("-9223372036854775808", &big), nullptr);
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_EQ(cv::ParseInt64("9223372036854775808", &big), nullptr);
  EXPECT_EQ(big, 0);
  std::uint32_t u = 1;
  EXPECT_NE(cv::ParseULong("4294967295", &u), nullptr);
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(cv::ParseULong("4294967296", &u), nullptr);
  // The C library's strtoul would take this and give the highest value.
  EXPECT_EQ(cv::ParseULong("-1", &u), nullptr);  // no wrap-around
  EXPECT_EQ(u, 0u);
  EXPECT_NE(cv::ParseHex("ff0000", &u), nullptr);
  EXPECT_EQ(u, 16711680u);
}

TEST(Numbers, DoubleReader) {
  double d = 5;
  // A lone point reads as 0 although it has no digit; "-" and ".e5" in the table below are
  // refused.
  const char *end = cv::ParseDouble(".", &d);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(cv::ParseDouble("abc", &d), nullptr);
  EXPECT_EQ(cv::ParseDouble("1e999", &d), nullptr);
  EXPECT_EQ(d, 0);
  ASSERT_NE(cv::ParseDouble(" -2.5e3 m", &d), nullptr);
  EXPECT_EQ(d, -2500);
  char buf[] = ".";
  ASSERT_NE(cv::ParseDoubleEx(buf, &d, 0), nullptr);
  EXPECT_EQ(d, 0);
  // Decimal numbers only: what the C library's reader would also take stops the
  // reading like any other character that does not fit.
  struct Case {
    const char *text;
    int read;  // bytes read, -1 for nothing readable
    double value;
  };
  const Case cases[] = {
      {"0x1A", 1, 0},        {"0X1p3", 1, 0},       {"inf", -1, 0},       {"-INF", -1, 0},
      {"nan", -1, 0},        {"infinity", -1, 0},   {"  +NaN(1)", -1, 0}, {"12.5e1x", 6, 125},
      {"2e", 1, 2},          {"2e+", 1, 2},         {"-.5", 3, -0.5},     {"5.", 2, 5},
      {"\t7 ", 2, 7},        {"+3", 2, 3},          {"1e-2", 4, 0.01},    {"-", -1, 0},
      {".e5", -1, 0},        {"1e400", -1, 0},      {"007", 3, 7},        {"1,5", 1, 1},
  };
  for (const Case &c : cases) {
    // Set anew for each case, so that a refused text is seen to store 0.
    d = 99;
    const char *end = cv::ParseDouble(c.text, &d);
    if (c.read < 0) {
      EXPECT_EQ(end, nullptr) << c.text;
    } else {
      ASSERT_NE(end, nullptr) << c.text;
      EXPECT_EQ(end - c.text, c.read) << c.text;
    }
    EXPECT_DOUBLE_EQ(d, c.value) << c.text;
  }
}

// A stand-in for the locale-format layer: "." groups thousands, "," is the decimal sign.
int GermanDelocalizer(char *text) {
  // Rewriting in place works because w never gets ahead of r: a character read writes one or none.
  // "1.234.567" becomes "1234567".
  char *w = text;
  for (char *r = text; *r; ++r) {
    if (*r == '.') continue;
    *w++ = *r == ',' ? '.' : *r;
  }
  *w = 0;
  return 1;
}

// Puts back the delocaliser the core's set-up installed (the locale-format layer's) when
// the test ends, for the tests that run after it in the same process.
struct CoreDelocalizerBack {
  // As a destructor this runs even when an ASSERT leaves the test early.
  ~CoreDelocalizerBack() { cv::InstallFoundationHooks(); }
};

TEST(Numbers, LocaleFormsRewriteTheTextFirst) {
  CoreDelocalizerBack back;
  cv::SetNumberTextDelocalizer(GermanDelocalizer);
  char text[] = "1.234.567";
  std::int32_t l = 0;
  ASSERT_NE(cv::ParseLongEx(text, &l, 1), nullptr);
  EXPECT_EQ(l, 1234567);
  char dec[] = "3,5";
  double d = 0;
  ASSERT_NE(cv::ParseDoubleEx(dec, &d, 1), nullptr);
  EXPECT_EQ(d, 3.5);
  // With the flag on, the point would be dropped as a grouping sign and the value read as 15.
  char plain[] = "1.5";
  ASSERT_NE(cv::ParseDoubleEx(plain, &d, 0), nullptr);  // flag off: untouched
  EXPECT_EQ(d, 1.5);
}

TEST(Numbers, Rounding) {
  // Halves go away from zero, values beyond 32 bits stop at the limits, and NaN gives 0.
  struct Case {
    double in;
    std::int32_t out;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.0, 0},
               {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
  for (const Case &c : cases) {
    EXPECT_EQ(cv::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(cv::DoubleToIntClamped(c.in), c.out) << c.in;
  }
  EXPECT_EQ(cv::RoundToInt64(-2.5), -3);
  EXPECT_EQ(cv::RoundToInt64(1e19), INT64_MAX);
  EXPECT_EQ(cv::DoubleToShortClamped(40000.2), 32767);
  EXPECT_EQ(cv::DoubleToShortClamped(-40000.0), -32768);
  EXPECT_EQ(cv::DoubleToShortClamped(12.5), 13);
  // Unlike RoundToInt, which gives -3 for the same value.
  EXPECT_EQ(cv::RoundToMultiple(-2.5, 1), -2);  // halves go up
  EXPECT_EQ(cv::RoundToMultiple(7.4, 5), 5);
  EXPECT_EQ(cv::RoundToMultiple(7.5, 5), 10);
  EXPECT_EQ(cv::RoundToMultiple(7.3, 0), 7.3);
  // The decimal values decide, and the result is the decimal multiple itself.
  struct Multiple {
    double v, step, out;
  } multiples[] = {{4.35, 0.1, 4.4}, {4.45, 0.1, 4.5}, {2.675, 0.01, 2.68}, {0.3, 0.1, 0.3},
                   {-0.15, 0.1, -0.1}, {1.4999999, 1, 1}, {123456789.125, 0.25, 123456789.25},
                   {1e300, 1e-10, 1e300}, {0.7, 0.7, 0.7}};
  for (const Multiple &m : multiples) EXPECT_EQ(cv::RoundToMultiple(m.v, m.step), m.out) << m.v << " " << m.step;
  EXPECT_EQ(cv::DivRound(-7, 2), -4);
  EXPECT_EQ(cv::DivRound(7, 2), 4);
  EXPECT_EQ(cv::DivRound(7, -2), -4);
  EXPECT_EQ(cv::DivRound(5, 3), 2);
  // A divisor of 0 gives back the first operand, here and in MulDivRound.
  EXPECT_EQ(cv::DivRound(9, 0), 9);
  // The true quotient, 2147483648, is one above the highest 32-bit value, so it is clamped.
  EXPECT_EQ(cv::DivRound(INT32_MIN, -1), INT32_MAX);
  EXPECT_EQ(cv::MulDivRound(10, 3, 4), 8);
  EXPECT_EQ(cv::MulDivRound(10, 3, 0), 10);
  EXPECT_EQ(cv::MulDivRound(100000, 100000, 1), INT32_MAX);
  EXPECT_DOUBLE_EQ(cv::MulDivRoundDbl(10, 3, 4), 8.0);
}

TEST(Numbers, SaturatingSums) {
  EXPECT_EQ(cv::AddClamped(900000000, 900000000), 1000000000);
  EXPECT_EQ(cv::AddClamped(-900000000, -900000000), -1000000000);
  // In 32 bits this sum would wrap to -2, which lies within the bounds and would pass unnoticed.
  // AddClamped stops at a thousand million either way, AddSaturated at the limits of the type.
  EXPECT_EQ(cv::AddClamped(INT32_MAX, INT32_MAX), 1000000000);
  EXPECT_EQ(cv::AddClamped(5, -7), -2);
  EXPECT_EQ(cv::AddSaturated(2147483647, 1), 2147483647);
  EXPECT_EQ(cv::AddSaturated(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(cv::AddSaturated(-5, 3), -2);
}

TEST(Numbers, SignificantDigits) {
  EXPECT_EQ(cv::CountSignificantDigits(1.25), 4);  // "1.25": the point between digits counts
  EXPECT_EQ(cv::CountSignificantDigits(100), 1);
  // Zeros before the first other digit and at the end of a whole number do not count. A negative
  // value or 0 gives 0.
  EXPECT_EQ(cv::CountSignificantDigits(0.00123), 3);
  EXPECT_EQ(cv::CountSignificantDigits(-1.5), 0);
  EXPECT_EQ(cv::CountSignificantDigits(0), 0);
  EXPECT_EQ(cv::CountSignificantDigits(1e20), 1);  // "1e+20": the exponent ends the scan
  EXPECT_EQ(cv::CountSignificantDigits(0.1 + 0.2), 1);  // printed with 15 digits: 0.3
  EXPECT_EQ(cv::CountSignificantDigits(120.05), 6);
}

int CompareInt(const void *key, const void *rec) {
  // Compared rather than subtracted, since a difference of two ints can overflow.
  int a = *static_cast<const int *>(key), b = *static_cast<const int *>(rec);
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST(Numbers, BinarySearch) {
  int recs[] = {2, 4, 6, 8, 10};
  int found = -1;
  for (int i = 0; i < 5; ++i) {
    int key = recs[i];
    EXPECT_EQ(cv::BinarySearch(&key, recs, 5, sizeof(int), CompareInt, &found), &recs[i]);
    EXPECT_EQ(found, 1);
  }
  struct Miss {
    int key, index;
  } misses[] = {{1, 0}, {3, 1}, {9, 4}, {11, 5}};
  // A miss returns the place where the key would be inserted: 3 goes before the 4 at index 1. For
  // 11 that is one past the last record, so found must be checked before the pointer is read.
  for (const Miss &m : misses) {
    void *at = cv::BinarySearch(&m.key, recs, 5, sizeof(int), CompareInt, &found);
    EXPECT_EQ(at, &recs[m.index]) << m.key;
    EXPECT_EQ(found, 0);
  }
  int key = 3;
  EXPECT_EQ(cv::BinarySearch(&key, recs, 0, sizeof(int), CompareInt, &found), recs);
  EXPECT_EQ(found, 0);
}

TEST(Numbers, Crc16Arc) {
  EXPECT_EQ(cv::Crc16("abc", 3), 0x9738);
  EXPECT_EQ(cv::Crc16("123456789", 9), 0xBB3D);  // the published check value
  EXPECT_EQ(cv::Crc16("abc", 0), 0);
}

TEST(Numbers, ColoursAndTime) {
  EXPECT_EQ(cv::ColorSimilarity(0xFF0000, 0xFF0000), 1000);
  EXPECT_EQ(cv::ColorSimilarity(0x000000, 0xFFFFFF), 0);
  // One of three channels differs fully, which leaves two thirds of 1000, rounded.
  EXPECT_EQ(cv::ColorSimilarity(0x000000, 0xFF0000), 667);
  std::uint32_t start = cv::GetTickHundredths();
  cv::WaitHundredths(2);
  // A lower bound alone, since a wait can last longer on a busy machine.
  EXPECT_GE(cv::GetTickHundredths() - start, 2u);
  EXPECT_GT(cv::GetDoubleClickHundredths(), 0u);
}

}  // namespace

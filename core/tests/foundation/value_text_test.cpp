/*
 * Checks the exact text that numbers, dates, times and tagged values turn into, both in the fixed
 * form and in the form of the locale. The formatters read two pieces of shared state, the current
 * locale settings and the session's format settings, so an expected string depends on the last
 * UseLocale call and session change above it. The base fixture puts both back after a test. It
 * does not restore the LC_ALL environment variable, so the tests that set it to drive the
 * Init*Locale readers put it back themselves.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/locale_format.h"
#include "foundation/value.h"
#include "value_test_support.h"

using namespace cv;
using cvtest::D;
using cvtest::T;

namespace {

// Adds a locale that differs from the neutral one in number symbols, date order and clock, so
// output that ignores the locale shows up as a mismatch.
class ValueTextTest : public cvtest::ValueEnvTest {
 protected:
  static LocaleSettings German() {
    LocaleSettings s = NeutralLocaleSettings();
    s.decimalSymbol = ',';
    s.thousandsSymbol = '.';
    // Order 1 puts the day first: 31 January 2008 reads 31.01.2008, where the neutral order 0
    // gives 01/31/2008.
    s.dateOrder = 1;
    std::strcpy(s.dateSep1, ".");
    std::strcpy(s.dateSep2, ".");
    std::strcpy(s.timePicture, "HH:mm:ss");
    s.twelveHour = 0;
    return s;
  }
};

// With decimals at -1 the value's own form is used, while 2 forces two places, as in 1234.50. The
// buffer starts uninitialised, so the conversion has to terminate it even for a tag that has no
// text.
std::string Text(const Value &v, int decimals = -1, int localise = 0) {
  char buf[256];
  ValueToTextCore(&v, buf, sizeof buf, decimals, localise);
  return buf;
}

std::string G(double d, int localise = 0) {
  char buf[64];
  FormatDoubleG(d, buf, sizeof buf, localise);
  return buf;
}

}  // namespace

// The cases fix where plain digits give way to an exponent: 999999999999.99 stays plain and 1e12
// does not. Negative zero loses its sign.
TEST_F(ValueTextTest, DoubleForms) {
  struct Case { double d; const char *text; } cases[] = {
      {123456.789, "123456.79"}, {0.000123456789, "0.000123457"}, {1e15, "1e+15"},
      {0.0, "0"},                {-0.0, "0"},                     {1234.5, "1234.5"},
      {999999999999.99, "999999999999.99"}, {1e12, "1e+12"},      {-2.5, "-2.5"},
      {12.3456789, "12.3457"},
  };
  for (const auto &c : cases) EXPECT_EQ(G(c.d), c.text) << c.d;
  EXPECT_EQ(G(INFINITY), "inf");
  char buf[64];
  FormatDecimalText(1.0 / 3, buf, sizeof buf, 0);
  EXPECT_STREQ(buf, "0.33333333333333");
  FormatDouble12(2.5, buf, sizeof buf);
  EXPECT_STREQ(buf, "2.5");
  FormatDouble12(3.0, buf, sizeof buf);
  EXPECT_STREQ(buf, "3");
  // This is one unit in the twelfth decimal, the smallest step these twelve places can show, and
  // it must keep both its digit and its sign.
  FormatDouble12(-0.000000000001, buf, sizeof buf);
  EXPECT_STREQ(buf, "-0.000000000001");
}

// The size counts the terminator, and groups are added from the right while room lasts. 1234567
// needs 10 bytes for both commas; with 9 only the right-hand one fits, giving 1234,567, and with 8
// the text stays as it was.
TEST_F(ValueTextTest, GroupingAndLocaleNumbers) {
  struct Case { const char *in; int size; const char *out; } cases[] = {
      {"1234567.89", 32, "1,234,567.89"}, {"-1234", 32, "-1,234"}, {"-123", 32, "-123"},
      {"123", 32, "123"},                 {"1234", 32, "1,234"},   {"1234,567", 32, "1,234,567"},
      {"1.5e+15", 32, "1.5e+15"},         {"1e+15", 32, "1e+15"},  {"1234567", 9, "1234,567"},
      {"1234567", 8, "1234567"},          {"", 32, ""},
  };
  for (const auto &c : cases) {
    char buf[64];
    // The real buffer is larger than any size passed in, so a result that is too long fails the
    // length check below instead of overrunning the array.
    std::strcpy(buf, c.in);
    InsertDigitGrouping(buf, c.size, ',', 3);
    EXPECT_STREQ(buf, c.out) << c.in;
    EXPECT_LT(std::strlen(buf), static_cast<std::size_t>(c.size));
  }

  UseLocale(German());
  Value v;
  MakeValue(&v, kTagDecimal, 1234.5);
  EXPECT_EQ(Text(v, 2, 1), "1.234,50");
  EXPECT_EQ(Text(v, 2, 0), "1234.50");
  MakeValue(&v, kTagInteger, -1234567);
  EXPECT_EQ(Text(v, -1, 1), "-1.234.567");
  MakeValue(&v, kTagFloat, 1234.5);
  EXPECT_EQ(Text(v, -1, 1), "1.234,5");
  // The number lies outside the 32-bit range, so a conversion that went through a 32-bit integer
  // would print other digits.
  MakeValue(&v, kTagLargeInt, static_cast<std::int64_t>(-9000000000LL));
  EXPECT_EQ(Text(v, -1, 1), "-9.000.000.000");
  // Rounding to two places leaves zero, and the minus sign must go with the lost digits: 0.00, not
  // -0.00.
  MakeValue(&v, kTagDecimal, -0.001);
  EXPECT_EQ(Text(v, 2, 0), "0.00");

  char typed[32] = "1.234.567,5";
  DelocalizeNumberText(typed);
  EXPECT_STREQ(typed, "1234567.5");
  // With the neutral number format in force the user's symbols are not used.
  GetSessionFormatSettings()->numberFormat = 1;
  MakeValue(&v, kTagDecimal, 1234.5);
  EXPECT_EQ(Text(v, 2, 1), "1,234.50");
  EXPECT_EQ(GetDecimalSymbol(), '.');
  GetSessionFormatSettings()->numberFormat = 0;
  EXPECT_EQ(GetDecimalSymbol(), ',');

  // The two adjacent commas matter: a loop that moves on after each removal would leave the second
  // one behind.
  char dbcs[16] = "a,b,,c";
  RemoveCharAll(dbcs, ',');
  EXPECT_STREQ(dbcs, "abc");

  // Equal symbols are refused for the neutral ones.
  LocaleSettings same = NeutralLocaleSettings();
  same.decimalSymbol = '.';
  same.thousandsSymbol = '.';
  UseLocale(same);
  // The German settings were in force until now with a point here, so a comma shows that the
  // neutral symbol was put in, not that the earlier settings stayed.
  EXPECT_EQ(GetLocaleSettings().thousandsSymbol, ',');
}

TEST_F(ValueTextTest, SimpleTags) {
  Value v;
  MakeValue(&v, kTagLogical, 1);
  EXPECT_EQ(Text(v), "T");
  MakeValue(&v, kTagLogical, 0);
  EXPECT_EQ(Text(v), "F");
  MakeValue(&v, kTagSmallInt, -5);
  EXPECT_EQ(Text(v), "-5");
  // A third number of -1 is left out of the text, while a real one is printed, as the next brush
  // shows.
  MakeValue(&v, kTagBrush, 2, 255, -1);
  EXPECT_EQ(Text(v), "Brush (2, 255)");
  // Brush, pen, symbol and character values are freed before the variable is reused; the logical
  // and integer ones above are simply overwritten.
  FreeValue(&v);
  MakeValue(&v, kTagBrush, 2, 255, 16777215);
  EXPECT_EQ(Text(v), "Brush (2, 255, 16777215)");
  FreeValue(&v);
  MakeValue(&v, kTagPen, 1, 2, 16711680);
  EXPECT_EQ(Text(v), "Pen (1, 2, 16711680)");
  FreeValue(&v);
  // The first number, 0, does not appear in the text; only the three after it do.
  MakeValue(&v, kTagSymbol, 0, 35, 0, 12);
  EXPECT_EQ(Text(v), "Symbol (35, 0, 12)");
  FreeValue(&v);
  InitValue(&v, kTagMemo, nullptr);
  EXPECT_EQ(Text(v), "memo");
  InitValue(&v, kTagFont, nullptr);
  EXPECT_EQ(Text(v), "");
  InitValue(&v, 22, nullptr);
  EXPECT_EQ(Text(v), "");
  MakeValue(&v, kTagChar, "a long text");
  char small[5];
  // Five bytes hold four characters and the terminator, so a long text is cut short rather than
  // refused.
  ValueToText(&v, small, sizeof small, -1);
  EXPECT_STREQ(small, "a lo");
  FreeValue(&v);
}

TEST_F(ValueTextTest, DatesAndTimes) {
  DateRec d = D(2008, 1, 31);
  char buf[64];
  FormatDateValue(buf, sizeof buf, 0, &d);
  EXPECT_STREQ(buf, "20080131");
  FormatDateValue(buf, sizeof buf, 1, &d);
  EXPECT_STREQ(buf, "01/31/2008");
  UseLocale(German());
  FormatDateValue(buf, sizeof buf, 1, &d);
  EXPECT_STREQ(buf, "31.01.2008");
  // The session setting outranks the locale: with German still in force the date goes back to
  // month first.
  GetSessionFormatSettings()->dateFormat = 1;
  FormatDateValue(buf, sizeof buf, 1, &d);
  EXPECT_STREQ(buf, "01/31/2008");
  GetSessionFormatSettings()->dateFormat = 0;
  DateRec unset{};
  FormatDateValue(buf, sizeof buf, 1, &unset);
  EXPECT_STREQ(buf, "");

  char pattern[32];
  // Order 5 is year, day, month. The null second separator adds nothing, so day and month run
  // together as 3101, and the pattern handed back shows the same gap.
  ASSERT_EQ(FormatDateByOrder(buf, sizeof buf, &d, 5, "-", nullptr, pattern), 1);
  EXPECT_STREQ(buf, "2008-3101");
  EXPECT_STREQ(pattern, "yyyy-ddmm");
  EXPECT_EQ(FormatDateByOrder(buf, sizeof buf, &d, 3, "/", "/", nullptr), 0);
  // The refused order must also clear the buffer, which still held the text of the previous call.
  EXPECT_STREQ(buf, "");

  UseLocale(NeutralLocaleSettings());
  ASSERT_EQ(FormatDateLocale(buf, sizeof buf, &d, "dddd, MMMM d, yyyy"), 1);
  EXPECT_STREQ(buf, "Thursday, January 31, 2008");
  // Letters inside single quotes are copied as they stand, so the quoted dd is not read as a day,
  // and a doubled quote gives one apostrophe.
  ASSERT_EQ(FormatDateLocale(buf, sizeof buf, &d, "ddd d MMM yy 'dd' ''"), 1);
  EXPECT_STREQ(buf, "Thu 31 Jan 08 dd '");
  DateRec bad = D(2008, 2, 30);
  EXPECT_EQ(FormatDateLocale(buf, sizeof buf, &bad, "d"), 0);
  ASSERT_EQ(GetLocaleDateFormat(buf, sizeof buf, 0), 1);
  EXPECT_EQ(GetLocaleDateFormat(buf, 3, 1), 0);
  EXPECT_EQ(GetLocaleDateFormat(buf, sizeof buf, 2), 0);

  TimeRec t = T(14, 5, 9, 7);
  FormatTimeValue(buf, sizeof buf, 0, &t);
  EXPECT_STREQ(buf, "140509007");
  FormatTimeText(&t, buf, sizeof buf, 1);
  EXPECT_STREQ(buf, "02:05:09.007 PM");
  FormatTimeValue(buf, sizeof buf, 1, &t);
  EXPECT_STREQ(buf, "2:05:09 PM");
  FormatTimeMillis(buf, sizeof buf, &t, "HH:mm:ss.fff");
  EXPECT_STREQ(buf, "14:05:09.007");
  // A null time is formatted as midnight, unlike a cleared time, which gives an empty text further
  // down.
  FormatTimeLocale(buf, sizeof buf, nullptr, "hh:mm tt");
  EXPECT_STREQ(buf, "12:00 AM");
  TimeRec noon = T(12, 0, 0);
  FormatTimeLocale(buf, sizeof buf, &noon, "h t");
  EXPECT_STREQ(buf, "12 P");

  LocaleSettings s = German();
  std::strcpy(s.am, "vorm.");
  std::strcpy(s.pm, "nachm.");
  s.twelveHour = 1;
  s.markBefore = 1;
  // The picture is still the 24-hour one from German(), while the clock and mark fields now ask
  // for twelve hours with the mark in front. FormatTimeText follows those fields and puts the
  // decimal symbol before the milliseconds; FormatTimeValue follows the picture, hence 14:05:09.
  UseLocale(s);
  FormatTimeText(&t, buf, sizeof buf, 1);
  EXPECT_STREQ(buf, "nachm. 02:05:09,007");
  FormatTimeValue(buf, sizeof buf, 1, &t);
  EXPECT_STREQ(buf, "14:05:09");
  TimeRec none;
  ClearTime(&none);
  FormatTimeText(&none, buf, sizeof buf, 1);
  EXPECT_STREQ(buf, "");

  UseLocale(NeutralLocaleSettings());
  DateTimeRec dt{d, t};
  FormatDateTimeValue(buf, sizeof buf, &dt, 0);
  EXPECT_STREQ(buf, "20080131140509007");
  FormatDateTimeValue(buf, sizeof buf, &dt, 1);
  EXPECT_STREQ(buf, "01/31/2008 2:05:09 PM");
  FormatDateTimeLocale(buf, sizeof buf, &dt, 1);
  EXPECT_STREQ(buf, "01/31/2008 02:05:09.007 PM");
  FormatDateTimeWithPattern(buf, sizeof buf, &dt, 2, "-", "-", "HH:mm");
  EXPECT_STREQ(buf, "2008-01-31 14:05");
  // Twelve bytes leave room for eleven characters: the ten of the date and the space, with the
  // time cut off.
  FormatDateTimeValue(buf, 12, &dt, 1);
  EXPECT_STREQ(buf, "01/31/2008 ");
  // A valid date with a cleared time counts as no value at all: every formatter tried below must
  // give an empty text, not the date alone.
  DateTimeRec noHour{d, none};
  for (int localise : {0, 1}) {
    FormatDateTimeValue(buf, sizeof buf, &noHour, localise);
    EXPECT_STREQ(buf, "");
    FormatDateTimeLocale(buf, sizeof buf, &noHour, localise);
    EXPECT_STREQ(buf, "");
    Value v;
    MakeValue(&v, kTagDateTime, &noHour);
    EXPECT_EQ(Text(v, -1, localise), "");
    FormatValueForDisplay(&v, buf, sizeof buf, -1, localise);
    EXPECT_STREQ(buf, "");
  }

  Value v;
  MakeValue(&v, kTagTime, &t);
  FormatValueForDisplay(&v, buf, sizeof buf, -1, 1);
  EXPECT_STREQ(buf, "02:05:09.007 PM");
  // For display a float gets the fourteen decimals of FormatDecimalText.
  MakeValue(&v, kTagFloat, 1.0 / 3);
  FormatValueForDisplay(&v, buf, sizeof buf, -1, 0);
  EXPECT_STREQ(buf, "0.33333333333333");
}

TEST_F(ValueTextTest, LocaleServices) {
  char buf[8];
  ASSERT_EQ(GetLocaleInfoText(kLocaleAm, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "AM");
  EXPECT_EQ(GetLocaleInfoText(kLocaleTimeFormat, buf, 4), 0);
  EXPECT_EQ(PostedIds(), "1008");
  // PostedIds lists everything since the last clear, so the 1008 from the buffer that was too
  // small is dropped before the next call.
  ClearErrors();
  EXPECT_EQ(GetLocaleInfoText(999, buf, sizeof buf), 0);

  // Both start at the opposite of the expected answer, so an output that is not written fails the
  // check; the order of 9 below serves the same end.
  int twelve = 0, before = 1;
  char am[20], pm[20], s1[4], s2[4];
  GetTimeFormatParts(0, &twelve, &before, am, pm, s1, s2);
  EXPECT_EQ(twelve, 1);
  EXPECT_EQ(before, 0);
  EXPECT_STREQ(pm, "PM");
  // Outputs that are not wanted may be null. The mark for parsing comes back in lower case, unlike
  // the one for formatting.
  GetTimeParseParts(0, nullptr, nullptr, am, nullptr, nullptr, s2);
  EXPECT_STREQ(am, "am");
  int order = 9;
  GetDateOrderAndSeparators(0, &order, s1, nullptr);
  EXPECT_EQ(order, 0);
  EXPECT_STREQ(s1, "/");

  // The process locale (the test environment's) reads without harm, and the numeric
  // category stays the classic one.
  InitNumberLocale();
  InitDateLocale();
  InitTimeLocale();
  const LocaleSettings &s = GetLocaleSettings();
  EXPECT_NE(s.decimalSymbol, 0);
  EXPECT_NE(s.decimalSymbol, s.thousandsSymbol);
  EXPECT_LE(s.dateOrder, 5);
  // The bare C and POSIX locales group no digits: codes, years and FIPS numbers are
  // shown as plain digits, localised or not.
  const char *saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string savedAll = saved ? saved : "";
  for (const char *name : {"C", "POSIX", "C.UTF-8"}) {
    setenv("LC_ALL", name, 1);
    InitNumberLocale();
    EXPECT_EQ(GetLocaleSettings().decimalSymbol, '.') << name;
    EXPECT_EQ(GetLocaleSettings().thousandsSymbol, 0) << name;
    EXPECT_EQ(GetLocaleSettings().digitGrouping, 0) << name;
    char shown[32];
    FormatDoubleG(2026, shown, sizeof shown, 1);
    EXPECT_STREQ(shown, "2026") << name;
    FormatDecimalText(1024, shown, sizeof shown, 1);
    EXPECT_STREQ(shown, "1024") << name;
    Value code{};
    MakeValue(&code, kTagInteger, 6037);
    EXPECT_EQ(Text(code, -1, 1), "6037") << name;
  }
  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was absent is removed, not set to an empty text.
  if (saved) setenv("LC_ALL", savedAll.c_str(), 1);
  else unsetenv("LC_ALL");
  setlocale(LC_NUMERIC, "C.UTF-8");
  ResetNumericLocale();
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
  char num[16];
  // The decimal point printed by snprintf follows LC_NUMERIC, so this checks the effect of the
  // reset as well as the locale's name.
  std::snprintf(num, sizeof num, "%.1f", 1.5);
  EXPECT_STREQ(num, "1.5");
  FreeTimeLocale();
}

// The classic locale under each of its names gives the same dates, times and numbers as
// the bare "C" (those in UTF-8 differ only in their character set).
TEST_F(ValueTextTest, TheClassicLocaleReadsAlikeUnderEachName) {
  const LocaleSettings before = GetLocaleSettings();
  const char *saved = std::getenv("LC_ALL");
  const std::string savedAll = saved ? saved : "";
  // Sets the variable, has all three readers take it in, and returns a copy, so an earlier result
  // is not changed by the next read.
  auto read = [](const char *name) {
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(InitDateLocale(), 1) << name;
    EXPECT_EQ(InitTimeLocale(), 1) << name;
    EXPECT_EQ(InitNumberLocale(), 1) << name;
    return GetLocaleSettings();
  };
  const LocaleSettings c = read("C");
  // These fixed values anchor the comparison: without them the loop would also pass if each name
  // gave the same wrong settings.
  EXPECT_STREQ(c.shortDatePicture, "MM/dd/yy");
  EXPECT_STREQ(c.timePicture, "HH:mm:ss");
  EXPECT_STREQ(c.monthNames[0], "January");
  EXPECT_STREQ(c.dayAbbrevs[0], "Sun");
  for (const char *name : {"POSIX", "C.UTF-8", "C.utf8"}) {
    const LocaleSettings s = read(name);
    EXPECT_STREQ(s.shortDatePicture, c.shortDatePicture) << name;
    EXPECT_STREQ(s.timePicture, c.timePicture) << name;
    EXPECT_EQ(s.dateOrder, c.dateOrder) << name;
    EXPECT_STREQ(s.am, c.am) << name;
    EXPECT_STREQ(s.pm, c.pm) << name;
    for (int m = 0; m < 12; ++m) EXPECT_STREQ(s.monthNames[m], c.monthNames[m]) << name << m;
    for (int d = 0; d < 7; ++d) EXPECT_STREQ(s.dayNames[d], c.dayNames[d]) << name << d;
    EXPECT_EQ(s.decimalSymbol, c.decimalSymbol) << name;
    EXPECT_EQ(s.thousandsSymbol, c.thousandsSymbol) << name;
    EXPECT_EQ(s.digitGrouping, c.digitGrouping) << name;
    EXPECT_STREQ(s.countryAbbrev, c.countryAbbrev) << name;
  }
  if (saved) setenv("LC_ALL", savedAll.c_str(), 1);
  else unsetenv("LC_ALL");
  SetLocaleSettings(before);
}

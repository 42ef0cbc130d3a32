// Date and time built-in functions: parts of dates, numeric date forms, the date
// window, datetimes and the clock time as text (with the clock pinned).
#include <gtest/gtest.h>

#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/date_time.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/expressions/name_binding.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

// Evaluates expression text through Eval and checks the result's tag, its value and the posted
// error ids, so the parser, the evaluator and the date built-ins run together. The compiler hook,
// error list, clock override, date window and statement variables are shared state outside the
// fixture. SetUp therefore installs the compiler and clears the errors, and TearDown puts the
// clock, the window and the variables back. Tests that go on after an expected failure clear the
// errors again first, because ErrorIds lists whatever has been posted since the last clear.
class BuiltinDate : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
  void TearDown() override {
    SetClockOverride(nullptr);
    SetDateWindow(kDateWindowOff);
    FreeStatementVariables();
  }
  static void PinClock(int h, int m, int s) {
    // TimeRec starts with its smallest unit: milliseconds, second, minute, hour. The arguments
    // therefore go in reversed, and the casts are needed because braces refuse narrowing from int.
    // The hour is signed so that -1 can mark an unset time.
    DateTimeRec at{DateRec{2026, 12, 13},
                   TimeRec{0, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(m),
                           static_cast<std::int8_t>(h)}};
    SetClockOverride(&at);
  }
};

// Weekday counts from Sunday as 1 to Saturday as 7, and 1 January 2000 was a Saturday. A date
// number is year * 10000 + month * 100 + day, so 101 is 1 January of year 0 and 229 is 29 February
// of that year, a leap year of 366 days. Year and Day also take a text or a plain number and
// convert it themselves.
TEST_F(BuiltinDate, PartsOfDates) {
  struct Case {
    const char *text;
    int value;
  } cases[] = {
      {"Weekday(NumberToDate(20000101))", 7}, {"Weekday(NumberToDate(20000102))", 1},
      {"Day(NumberToDate(20080229))", 29},    {"Month(NumberToDate(20080229))", 2},
      {"Year(NumberToDate(20080229))", 2008}, {"Year(\"20080229\")", 2008},
      {"Day(20080301)", 1},
      // January and February of year 0 lie before the calendar's day 0.
      {"Weekday(NumberToDate(101))", 7},      {"Weekday(NumberToDate(229))", 3},
      {"Weekday(NumberToDate(301))", 4},      {"Day(NumberToDate(115) + 1)", 16},
      {"Month(NumberToDate(229) + 1)", 3},    {"Day(NumberToDate(301) - 1)", 29},
      {"Year(NumberToDate(101) + 366)", 1},   {"Day(NumberToDate(10101) - 366)", 1},
      {"Day(StringToDate(\"00000215\") + 14)", 29},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.ok) << c.text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, kTagSmallInt) << c.text;
    EXPECT_EQ(r.v.u.smallInt, c.value) << c.text;
  }
}

TEST_F(BuiltinDate, CalendarAgainstReference) {
  // From scripts/make_builtin_reference.py (Python's calendar): weekday of a date and
  // the date a number of days later, through NumberToDate, Weekday and "+".
  struct Row {
    int y, m, d, weekday, add, y2, m2, d2;
  } rows[] = {
      {3477, 4, 23, 2, 13572, 3514, 6, 21},  {3492, 8, 2, 3, 5133, 3506, 8, 23},
      {484, 3, 14, 3, -2238, 478, 1, 27},    {3403, 5, 15, 1, 25217, 3472, 5, 29},
      {548, 1, 1, 2, -21725, 488, 7, 8},     {5476, 7, 2, 1, -5384, 5461, 10, 5},
      {5616, 2, 24, 4, -4646, 5603, 6, 6},   {3907, 3, 16, 7, -27801, 3831, 2, 1},
      {2586, 7, 16, 1, 22513, 2648, 3, 6},   {1116, 4, 20, 5, -17502, 1068, 5, 19},
      {124, 2, 12, 7, 4027, 135, 2, 21},     {744, 8, 15, 3, -17822, 695, 10, 29},
      {2224, 3, 10, 4, -21911, 2164, 3, 13}, {9260, 10, 19, 3, 14681, 9300, 12, 30},
      {6347, 10, 19, 1, -26235, 6275, 12, 20}, {3760, 7, 20, 1, -7294, 3740, 7, 31},
  };
  for (const Row &row : rows) {
    // For 23 April 3477 this gives 34770423; a year below 1000 simply gives fewer digits, as
    // 4840314 for 14 March 484.
    const long number = row.y * 10000L + row.m * 100 + row.d;
    std::string weekday = "Weekday(NumberToDate(" + std::to_string(number) + "))";
    Result w;
    Eval(weekday.c_str(), &w);
    ASSERT_TRUE(w.ok) << weekday << ErrorIds();
    EXPECT_EQ(w.v.u.smallInt, row.weekday) << weekday;
    // The brackets keep the sign of a negative offset apart from the plus: "+ (-2238)".
    std::string moved =
        "NumberToDate(" + std::to_string(number) + ") + (" + std::to_string(row.add) + ")";
    Result d;
    Eval(moved.c_str(), &d);
    ASSERT_TRUE(d.ok) << moved << ErrorIds();
    // The date fields share a union with the other kinds of value, so the tag has to be right
    // before they are read.
    ASSERT_EQ(d.v.tag, kTagDate);
    EXPECT_EQ(d.v.u.date.year, row.y2) << moved;
    EXPECT_EQ(d.v.u.date.month, row.m2) << moved;
    EXPECT_EQ(d.v.u.date.day, row.d2) << moved;
  }
}

TEST_F(BuiltinDate, YearZeroArithmetic) {
  // Days between dates of year 0 count across its end of February; a move before its
  // first day has no date.
  struct Case {
    const char *text;
    int days;
  } cases[] = {
      {"NumberToDate(301) - NumberToDate(101)", 60},
      {"NumberToDate(10101) - NumberToDate(115)", 352},
      {"NumberToDate(229) - NumberToDate(228)", 1},
  };
  // From 1 January to 1 March of year 0 is 31 + 29 = 60 days. From 15 January to 1 January of year
  // 1 is 366 - 14 = 352. The difference of two dates is an Integer, whereas the parts of a date
  // are SmallInt.
  for (const Case &c : cases) {
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.ok) << c.text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, kTagInteger) << c.text;
    EXPECT_EQ(r.v.u.integer, c.days) << c.text;
  }
  ClearErrors();
  Result before;
  Eval("NumberToDate(101) - 1", &before);
  EXPECT_FALSE(before.ok);
  EXPECT_EQ(ErrorIds(), "854");
  ClearErrors();
  Result dt;
  // The last nine digits are hours, minutes, seconds and milliseconds, so 229120000000 is noon on
  // 29 February of year 0. Adding 0.5, half a day, reaches midnight on 1 March, written
  // 301000000000.
  Eval("NumberToDateTime(229120000000) + 0.5", &dt);
  ASSERT_TRUE(dt.ok) << ErrorIds();
  ASSERT_EQ(dt.v.tag, kTagDateTime);
  EXPECT_EQ(DateTimeToNumber(&dt.v.u.dateTime), 301000000000LL);
}

TEST_F(BuiltinDate, NumberForms) {
  Result bad;
  // Even in the leap year 2008 February has no day 30, so the conversion fails.
  Eval("NumberToDate(20080230)", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(ErrorIds(), "854 305");  // the argument named after the conversion

  ClearErrors();
  Result text;
  Eval("NumberToDate(\"20080102\")", &text);  // a text is no number
  EXPECT_FALSE(text.ok);
  EXPECT_EQ(ErrorIds(), "305");

  ClearErrors();
  Result dt;
  Eval("NumberToDateTime(20080102103000000)", &dt);
  ASSERT_TRUE(dt.ok) << ErrorIds();
  ASSERT_EQ(dt.v.tag, kTagDateTime);
  EXPECT_EQ(dt.v.u.dateTime.date.year, 2008);
  EXPECT_EQ(dt.v.u.dateTime.date.day, 2);
  EXPECT_EQ(dt.v.u.dateTime.time.hour, 10);
  EXPECT_EQ(dt.v.u.dateTime.time.minute, 30);

  Result zero;
  // Zero is accepted and gives an unset datetime instead of an error.
  Eval("NumberToDateTime(0)", &zero);
  ASSERT_TRUE(zero.ok);
  EXPECT_FALSE(IsDateTimeSet(zero.v.u.dateTime));

  ClearErrors();
  Result date;
  Eval("GetDate(NumberToDateTime(20080102103000000))", &date);
  ASSERT_TRUE(date.ok);
  EXPECT_EQ(date.v.tag, kTagDate);
  EXPECT_EQ(date.v.u.date.month, 1);
  Result time;
  Eval("GetTime(NumberToDateTime(20080102103000000))", &time);
  ASSERT_TRUE(time.ok);
  EXPECT_EQ(time.v.tag, kTagTime);
  EXPECT_EQ(time.v.u.time.hour, 10);
}

TEST_F(BuiltinDate, MakeDateTime) {
  std::uint16_t t = 0;
  // The unset time reaches the expression through a variable: the declaration gives slot t,
  // ClearTime makes the time, MakeValue wraps it and the assignment stores it in that slot.
  ASSERT_TRUE(DeclareStatementVariable("unsetTime", kTagTime, &t));
  TimeRec none{};
  ClearTime(&none);
  Value v{};
  MakeValue(&v, kTagTime, &none);
  AssignVariableValue(StatementVariableValues(), t, nullptr, 0, kOpStatementVariable, &v);

  Result made;
  Eval("MakeDateTime(NumberToDate(20080102), unsetTime)", &made);
  ASSERT_TRUE(made.ok) << ErrorIds();
  EXPECT_EQ(made.v.tag, kTagDateTime);
  // An unset time does not fail the call. Its hour of -1 is carried over, and the datetime counts
  // as unset although its date is valid.
  EXPECT_EQ(made.v.u.dateTime.time.hour, -1);
  EXPECT_FALSE(IsDateTimeSet(made.v.u.dateTime));

  ClearErrors();
  Result bad;
  Eval("MakeDateTime(NumberToDate(20080102), \"not a time\")", &bad);
  EXPECT_FALSE(bad.ok);
  // Only the presence of 305 is required here; other ids may stand beside it.
  EXPECT_NE(ErrorIds().find("305"), std::string::npos);
}

TEST_F(BuiltinDate, DateWindow) {
  SetDateWindow(50);
  Result one, two, three;
  Eval("DateWindow(1)", &one);
  Eval("DateWindow(2)", &two);  // no program runs: the session's window
  ASSERT_TRUE(one.ok && two.ok);
  EXPECT_EQ(one.v.tag, kTagSmallInt);
  EXPECT_EQ(one.v.u.smallInt, 50);
  EXPECT_EQ(two.v.u.smallInt, 50);
  // Only 1 and 2 are accepted as arguments here. The two calls before succeeded, so 644 is the one
  // id in the list.
  Eval("DateWindow(3)", &three);
  EXPECT_FALSE(three.ok);
  EXPECT_EQ(ErrorIds(), "644");

  SetDateWindow(kDateWindowOff);
  Result off;
  Eval("DateWindow(1)", &off);
  EXPECT_EQ(off.v.u.smallInt, -1);
}

TEST_F(BuiltinDate, ClockTimeText) {
  struct Case {
    int h, m, s;
    const char *text;
    const char *shown;
  } cases[] = {
      {13, 5, 9, "Time(12)", "01:05:09"},
      {13, 5, 9, "Time(24)", "13:05:09"},
      {0, 30, 0, "Time(12)", "12:30:00"},
      {0, 30, 0, "Time(24)", "00:30:00"},
      {12, 0, 0, "Time(12)", "12:00:00"},
  };
  // The 12-hour form shows hour 13 as 01 and both midnight and noon as 12, with no mark for the
  // half of the day.
  for (const Case &c : cases) {
    PinClock(c.h, c.m, c.s);
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.v.tag, kTagChar);
    EXPECT_EQ(r.Text(), c.shown) << c.text;
  }
  PinClock(13, 5, 9);
  Result now;
  Eval("CurDateTime()", &now);
  ASSERT_TRUE(now.ok);
  EXPECT_EQ(now.v.tag, kTagDateTime);
  EXPECT_EQ(now.v.u.dateTime.date.year, 2026);
  EXPECT_EQ(now.v.u.dateTime.time.hour, 13);
  EXPECT_EQ(now.v.u.dateTime.time.milliseconds, 0);
}

}  // namespace

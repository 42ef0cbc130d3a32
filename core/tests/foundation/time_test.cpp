/*
 * Checks that times and datetimes survive the trip between records, packed numbers, milliseconds,
 * seconds and text. A packed number writes the fields as digits, HHMMSSmmm for a time and
 * YYYYMMDDHHMMSSmmm for a datetime, so a test can compare one integer instead of four or seven
 * fields. Out-of-range numbers are refused with 0, an unset record and error 854, while a negative
 * time number just clears the record without an error. The tests of texts also change the
 * session's locale settings, and the last test reads whole fixture tables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/locale_format.h"
#include "test_support.h"
#include "value_test_support.h"

using namespace cv;
using cvtest::D;
using cvtest::T;

namespace {

// Adds nothing to the base fixture, which fixes the clock at 10:20:30 on 1 May 2008, as the Clock
// test shows.
class TimeTest : public cvtest::ValueEnvTest {};

// Answers the packed number of a text, or -1 when it is refused; a packed time is never negative,
// so the two cannot be confused. The record starts out set, so a failed read that left it
// untouched would be noticed.
std::int32_t ParsedNumber(const char *text) {
  TimeRec t = T(1, 2, 3);
  if (!ParseTimeText(text, &t)) {
    EXPECT_LT(t.hour, 0) << text << ": a failed read leaves the time cleared";
    return -1;
  }
  return TimeToNumber(&t);
}

DateTimeRec DT(int y, int mo, int d, int h, int mi, int s, int ms) {
  return DateTimeRec{D(y, mo, d), T(h, mi, s, ms)};
}

}  // namespace

TEST_F(TimeTest, MillisecondsOfTheDay) {
  TimeRec t = T(5, 6, 7, 8);
  // A day has 86400000 milliseconds, numbered from 0, so this is the first value past its end.
  EXPECT_EQ(TimeFromMilliseconds(86400000, &t), 0);
  EXPECT_LT(t.hour, 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();
  // A negative amount means "no time": the call succeeds, clears the record and posts nothing.
  EXPECT_EQ(TimeFromMilliseconds(-5, &t), 1);
  EXPECT_LT(t.hour, 0);
  EXPECT_EQ(PostedIds(), "");
  ASSERT_EQ(TimeFromMilliseconds(86399999, &t), 1);
  EXPECT_EQ(TimeToNumber(&t), 235959999);
  EXPECT_EQ(TimeToMilliseconds(&t), 86399999);
  TimeRec unset;
  ClearTime(&unset);
  EXPECT_EQ(TimeToMilliseconds(&unset), -1);
  EXPECT_EQ(TimeToSeconds(&unset), -1.0);
  EXPECT_DOUBLE_EQ(TimeToSeconds(&t), 86399.999);
}

TEST_F(TimeTest, MovingAroundTheClock) {
  struct Case { TimeRec start; std::int32_t add; std::int32_t expect; } cases[] = {
      {T(23, 30, 0), 3600000, 3000000},
      {T(0, 0, 0), -1, 235959999},
      {T(12, 0, 0), -60000, 115900000},
      {T(12, 0, 0), 86400000 * 3 + 1, 120000001},
  };
  // Sums wrap around midnight and whole days drop out. 23:30 plus an hour is 88200000 ms; less
  // 86400000 that leaves 1800000, or 00:30, packed as 3000000. Three days and 1 ms after noon is
  // 12:00:00.001.
  for (auto &c : cases) {
    TimeRec t = c.start;
    AddToTime(c.add, &t);
    EXPECT_EQ(TimeToNumber(&t), c.expect) << c.add;
  }
  TimeRec a = T(0, 0, 0), b = T(0, 0, 0);
  SubtractFromTime(1, &a);
  EXPECT_EQ(TimeToNumber(&a), 235959999);
  a = T(10, 0, 0);
  b = T(10, 0, 0);
  AddToTime(-60000, &a);
  SubtractFromTime(60000, &b);
  EXPECT_EQ(CompareTimes(&a, &b), 0);
  // The most negative amount has no positive counterpart: it is reduced first.
  a = T(12, 0, 0);
  SubtractFromTime(INT_MIN, &a);
  b = T(12, 0, 0);
  // INT_MIN is 24 whole days and 73883648 ms below zero. Taking it away therefore moves noon
  // forward by 73883648 ms, to 08:31:23.648 on the clock.
  AddToTime(INT_MIN % 86400000 * -1, &b);
  EXPECT_EQ(CompareTimes(&a, &b), 0);
  TimeRec unset;
  ClearTime(&unset);
  AddToTime(1000, &unset);
  EXPECT_LT(unset.hour, 0);
  EXPECT_EQ(TimeDifference(&unset, &unset), 0);
  TimeRec set = T(0, 0, 1);
  // An unset time counts as -1 ms, so the difference is 1000 - (-1) = 1001.
  EXPECT_EQ(TimeDifference(&set, &unset), 1001);
  // A set time against an unset one gives -2, which keeps this case apart from an ordinary
  // "earlier" or "later".
  EXPECT_EQ(CompareTimes(&set, &unset), -2);
}

TEST_F(TimeTest, SecondsKeepTheRecordValid) {
  TimeRec t;
  ASSERT_EQ(SecondsToTimeRec(59.9996, &t), 1);
  EXPECT_EQ(TimeToNumber(&t), 100000);   // 00:01:00.000, not 00:00:59 and 1000 ms
  // Rounding would give 86400000 ms, which is no time of this day, so the result stops at the last
  // millisecond. An exact 86400.0 is refused below.
  ASSERT_EQ(SecondsToTimeRec(86399.9996, &t), 1);
  EXPECT_TRUE(IsValidTime(&t));
  EXPECT_EQ(TimeToNumber(&t), 235959999);
  // 3661.25 seconds are 1 hour, 1 minute, 1 second and 250 ms: 01:01:01.250, whose leading zero is
  // lost in the number.
  ASSERT_EQ(SecondsToTimeRec(3661.25, &t), 1);
  EXPECT_EQ(TimeToNumber(&t), 10101250);
  EXPECT_EQ(SecondsToTimeRec(86400.0, &t), 0);
  EXPECT_EQ(PostedIds(), "854");
  EXPECT_EQ(SecondsToTimeRec(-1.0, &t), 1);
  EXPECT_LT(t.hour, 0);
}

TEST_F(TimeTest, NumberForms) {
  TimeRec t;
  ASSERT_EQ(TimeFromNumber(235959999, &t), 1);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.milliseconds, 999);
  // Split into fields, these are 24:60:00, 00:10:61, 100:00:60 and 214:74:83.647, with at least
  // one field out of range in each.
  for (std::int32_t bad : {246000000, 1061000, 1000060000, INT_MAX}) {
    ClearErrors();
    EXPECT_EQ(TimeFromNumber(bad, &t), 0) << bad;
    EXPECT_LT(t.hour, 0);
    EXPECT_EQ(PostedIds(), "854");
  }
  EXPECT_EQ(TimeFromNumber(-1, &t), 1);
  EXPECT_LT(t.hour, 0);
}

TEST_F(TimeTest, NeutralTimeTexts) {
  // Without a mark the hour is read on the 24-hour clock; with one, 12 am is hour 0. Fractions of
  // a second round to milliseconds, so .0004 vanishes, but 59.9996 would round to a full minute
  // and is refused. A run of digits is read as a packed number.
  struct Case { const char *text; std::int32_t expect; } cases[] = {
      {"12:15 am", 1500000},    {"12:15 pm", 121500000},  {"12:15", 121500000},
      {"9 pm", 210000000},      {"9:05:30", 90530000},    {"  9:05:30  ", 90530000},
      {"9:05:30.5", 90530500},  {"9:05:30.0004", 90530000}, {"11:59:59 PM", 235959000},
      {"12:00:00 a", 0},        {"143005123", 143005123}, {"143005.123", 143005123},
      {"12::15", -1},           {"10:00:60", -1},         {"10:00:59.9996", -1},
      {"24:00", -1},            {"9 xm", -1},             {"", -1},
      {"   ", -1},              {"13 pm", -1},            {"10:-5", -1},
      {"10:05:0x10", -1},       {"10:05:inf", -1},        {"246000000", -1},
      {"10:05 pm extra", -1},
  };
  // Hexadecimal and "inf" are among the refused texts although the C library's strtod accepts
  // both, so the seconds cannot simply be handed to it.
  for (const auto &c : cases) EXPECT_EQ(ParsedNumber(c.text), c.expect) << "\"" << c.text << "\"";
}

TEST_F(TimeTest, LocaleTimeTexts) {
  LocaleSettings s = NeutralLocaleSettings();
  std::strcpy(s.am, "vorm.");
  std::strcpy(s.pm, "nachm.");
  // The mark now stands before the time, as in "nachm. 3.15".
  s.markBefore = 1;
  std::strcpy(s.timeSep1, ".");
  std::strcpy(s.timeSep2, ".");
  s.decimalSymbol = ',';
  // The dot is both the thousands symbol and the time separator here; in a time it has to be read
  // as the separator.
  s.thousandsSymbol = '.';
  UseLocale(s);
  EXPECT_EQ(ParsedNumber("nachm. 3.15"), 151500000);
  // Hour 12 with the morning mark is hour 0, and the comma starts the fraction: 00:05:30.250 packs
  // to 530250.
  EXPECT_EQ(ParsedNumber("vorm. 12.05.30,25"), 530250);
  EXPECT_EQ(ParsedNumber("3.15"), 31500000);
  EXPECT_EQ(ParsedNumber("3:15"), -1);
  // The neutral parts are in force with the neutral date format.
  GetSessionFormatSettings()->dateFormat = 1;
  // The locale above is still installed, yet the colon and "pm" are accepted again.
  EXPECT_EQ(ParsedNumber("3:15 pm"), 151500000);
}

TEST_F(TimeTest, DateTimeNumbersAndMilliseconds) {
  DateTimeRec dt = DT(1999, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(DateTimeToNumber(&dt), 19991231235959999LL);
  DateTimeRec back;
  ASSERT_EQ(DateTimeFromNumber(19991231235959999LL, &back), 1);
  EXPECT_EQ(CompareDateTimes(&dt, &back), 0);
  ASSERT_EQ(DateTimeFromNumber(0, &back), 1);
  EXPECT_FALSE(IsDateTimeSet(back));
  // A value below 1000000000 has no date digits, so the date stays unset while 12:30 is kept.
  ASSERT_EQ(DateTimeFromNumber(123000000, &back), 1);   // a time without a date
  EXPECT_FALSE(IsDateSet(back.date));
  EXPECT_EQ(TimeToNumber(&back.time), 123000000);
  // A thirteenth month, a twenty-fifth hour and a number far too large. The ids are searched and
  // not compared whole, so further ids may stand beside 854.
  for (std::int64_t bad : {20081301000000000LL, 20080101250000000LL, LLONG_MAX}) {
    ClearErrors();
    EXPECT_EQ(DateTimeFromNumber(bad, &back), 0) << bad;
    EXPECT_FALSE(IsDateTimeSet(back));
    EXPECT_NE(PostedIds().find("854"), std::string::npos);
  }

  std::int64_t ms = DateTimeToMilliseconds(&dt);
  // 730424 is the day number of 31 December 1999; the rest is the last millisecond of that day.
  EXPECT_EQ(ms, 730424LL * 86400000 + 86399999);
  ASSERT_EQ(DateTimeFromMilliseconds(ms + 1, &back), 1);
  EXPECT_EQ(DateTimeToNumber(&back), 20000101000000000LL);
  ClearErrors();
  // One millisecond before the first day that a date can hold is refused.
  EXPECT_EQ(DateTimeFromMilliseconds(kFirstDayNumber * 86400000LL - 1, &back), 0);
  EXPECT_EQ(PostedIds(), "854");
  EXPECT_DOUBLE_EQ(DateTimeToSeconds(&dt), 730424.0 * 86400 + 86399.999);
  ASSERT_EQ(DateTimeFromSeconds(730425.0 * 86400 + 0.5, &back), 1);
  EXPECT_EQ(DateTimeToNumber(&back), 20000101000000500LL);
  ClearErrors();
  EXPECT_EQ(DateTimeFromSeconds(kFirstDayNumber * 86400.0 - 5.0, &back), 0);
  EXPECT_EQ(PostedIds(), "854");

  DateTimeRec moved = dt;
  AddToDateTime(1, &moved);
  EXPECT_EQ(DateTimeToNumber(&moved), 20000101000000000LL);
  // The LL matters: 365 days are 31536000000 ms, more than 32 bits hold. As 1999 has 365 days, the
  // result is its first day.
  SubtractFromDateTime(86400000LL * 365, &moved);
  EXPECT_EQ(DateTimeToNumber(&moved), 19990101000000000LL);
  ClearErrors();
  AddToDateTime(LLONG_MAX, &moved);   // far past every date: refused, not wrapped
  EXPECT_FALSE(IsDateTimeSet(moved));
  EXPECT_EQ(PostedIds(), "854");

  DateTimeRec unset;
  ClearDateTime(&unset);
  EXPECT_EQ(DateTimeDifference(&unset, &unset), 0);
  // As with plain times, an unset value counts as -1 ms.
  EXPECT_EQ(DateTimeDifference(&dt, &unset), ms + 1);
  DateTimeRec ten = DT(2008, 5, 1, 10, 0, 0, 0), nine = DT(2008, 5, 1, 9, 0, 0, 0);
  EXPECT_EQ(CompareDateTimes(&ten, &nine), 1);
  EXPECT_EQ(CompareDateTimes(&ten, &unset), -2);
  EXPECT_EQ(CompareDateTimes(&unset, &unset), 0);
}

TEST_F(TimeTest, DateTimeTexts) {
  struct Case { const char *text; std::int64_t expect; } cases[] = {
      {"20081225103000123", 20081225103000123LL},
      {"20081225103000.123", 20081225103000123LL},
      {"12/25/2008", 20081225000000000LL},
      {"12/25/2008 10:30 pm", 20081225223000000LL},
      {"12/25/2008\t10:30:05.5", 20081225103005500LL},
      {"12/25/2008 \r\n", 20081225000000000LL},
      {"12/25/2008 soon", -1},
      {"12/25", 20081225000000000LL},
      {"99991231235960000", -1},
      {"", -1},
  };
  // A date alone gets midnight, and "12/25" takes 2008, the year of the fixed clock. Trailing
  // blanks and line ends are tolerated, but a word after the date or a second of 60 refuses the
  // whole text.
  for (const auto &c : cases) {
    DateTimeRec dt;
    DateTimeRec *got = ParseDateTimeText(c.text, &dt);
    if (c.expect < 0) {
      EXPECT_EQ(got, nullptr) << c.text;
      EXPECT_FALSE(IsDateTimeSet(dt)) << c.text;
    } else {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_EQ(DateTimeToNumber(&dt), c.expect) << c.text;
    }
  }
  // A datetime text with the neutral date format in force still takes its time.
  GetSessionFormatSettings()->dateFormat = 1;
  DateTimeRec dt;
  ASSERT_NE(ParseDateTimeText("1/31/2008 10:30 pm", &dt), nullptr);
  EXPECT_EQ(DateTimeToNumber(&dt), 20080131223000000LL);
}

TEST_F(TimeTest, Clock) {
  DateTimeRec now;
  GetLocalDateTime(&now);
  EXPECT_EQ(DateTimeToNumber(&now), 20080501102030000LL);
  TimeRec t;
  GetCurrentTimeRec(&t);
  EXPECT_EQ(TimeToNumber(&t), 102030000);
  // A null override gives the clock back to the system, so from here on the checks can only be
  // loose ones.
  SetClockOverride(nullptr);
  GetLocalDateTime(&now);
  EXPECT_TRUE(IsDateTimeSet(now));
  EXPECT_GE(now.date.year, 2020);
  EXPECT_EQ(now.time.milliseconds, 0);
}

// Time and datetime columns of tables written by another program, in their interchange
// forms, against the texts that program shows.
TEST_F(TimeTest, ReadsTimesOfFixtures) {
  std::ifstream mid(cvtest::FixturePath("interchange/places.cvd"));
  std::ifstream csv(cvtest::FixturePath("expected/places.csv"));
  ASSERT_TRUE(mid.good());
  ASSERT_TRUE(csv.good());
  std::string line, expected;
  // Only the expected file has a heading line; skipping it keeps the rows of both files in step.
  std::getline(csv, expected);
  int rows = 0;
  while (std::getline(mid, line) && std::getline(csv, expected)) {
    // The lines may end in CR LF, and getline leaves the CR, which would end up in the last
    // column.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!expected.empty() && expected.back() == '\r') expected.pop_back();
    // Takes the last column. On a line without a comma rfind gives npos, which wraps to 0 when 1
    // is added, so the whole line is taken.
    std::string noon = line.substr(line.rfind(',') + 1);
    std::string want = expected.substr(expected.rfind(',') + 1);
    TimeRec t;
    ASSERT_NE(ParseTimeText(noon.c_str(), &t), nullptr) << noon;
    char text[32];
    FormatTimeLocale(text, sizeof text, &t, "HH:mm:ss");
    EXPECT_EQ(std::string(text), want) << line;
    // The program's own text form reads back as the same time.
    TimeRec again;
    ASSERT_NE(ParseTimeText(want.c_str(), &again), nullptr) << want;
    // The expected text shows whole seconds, so this also holds the fixture's times to zero
    // milliseconds.
    EXPECT_EQ(TimeToNumber(&again), TimeToNumber(&t));
    ++rows;
  }
  // Either loop ends quietly when a file runs out, so the count proves that every row was
  // compared.
  EXPECT_EQ(rows, 177);

  std::ifstream cmid(cvtest::FixturePath("interchange/countries.cvd"));
  std::ifstream ccsv(cvtest::FixturePath("expected/countries.csv"));
  std::getline(ccsv, expected);
  rows = 0;
  while (std::getline(cmid, line) && std::getline(ccsv, expected)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!expected.empty() && expected.back() == '\r') expected.pop_back();
    std::string updated = line.substr(line.rfind(',') + 1);
    std::string want = expected.substr(expected.rfind(',') + 1);
    // A row without a datetime must be empty in both files, and it still counts towards the total.
    if (updated.empty()) {   // no datetime in this row
      EXPECT_EQ(want, "");
      ++rows;
      continue;
    }
    DateTimeRec dt;
    ASSERT_NE(ParseDateTimeText(updated.c_str(), &dt), nullptr) << updated;
    char text[64];
    FormatDateTimeWithPattern(text, sizeof text, &dt, 2, "/", "/", "HH:mm:ss");
    EXPECT_EQ(std::string(text), want) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 177);
}

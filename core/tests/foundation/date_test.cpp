#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/locale_format.h"
#include "test_support.h"
#include "value_test_support.h"

using namespace cv;
using cvtest::D;

namespace {

class DateTest : public cvtest::ValueEnvTest {};

std::vector<std::string> Split(const std::string &line, char sep) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == sep && !quoted) {
      out.push_back(field);
      field.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(Split(line, ','));
  }
  return rows;
}

std::string DateText(const DateRec &d) {
  char buf[32];
  FormatDateValue(buf, sizeof buf, 0, &d);
  return buf;
}

}  // namespace

// Day numbers, weekdays and number forms against Python's datetime over a few thousand
// days (every leap rule, the start of year 1, 1970, 2000, the year 9999), and the
// two-digit-year window against the same oracle's leap-day validity.
TEST_F(DateTest, AgreesWithReferenceCalendar) {
  auto rows = ReadCsv(std::string(CV_SOURCE_DIR) + "/core/tests/foundation/data/date_reference.csv");
  ASSERT_GT(rows.size(), 5000u);
  int days = 0, windows = 0;
  std::int32_t previous = -1;
  DateRec previousDate{};
  for (const auto &row : rows) {
    ASSERT_EQ(row.size(), 4u);
    if (row[0] == "day") {
      std::int32_t n = std::stoi(row[1]);
      std::int32_t number = std::stoi(row[2]);
      DateRec date;
      ASSERT_EQ(DateFromNumber(number, &date), 1) << row[2];
      EXPECT_EQ(DayNumberFromDate(&date), n) << row[2];
      DateRec back;
      ASSERT_EQ(DateFromDayNumber(n, &back), 1);
      EXPECT_EQ(DateToNumber(&back), number) << n;
      EXPECT_EQ(WeekdayOfDayNumber(n), std::stoi(row[3])) << row[2];
      DateRec text;
      ASSERT_NE(ParseDateText(row[2].c_str(), &text), nullptr) << row[2];
      EXPECT_EQ(DateToNumber(&text), number);
      if (previous >= 0) {
        EXPECT_EQ(DaysBetween(&date, &previousDate), n - previous);
        DateRec moved = previousDate;
        AddDays(n - previous, &moved);
        EXPECT_EQ(DateToNumber(&moved), number);
      }
      previous = n;
      previousDate = date;
      ++days;
    } else {
      ASSERT_EQ(row[0], "window");
      SetDateWindow(static_cast<unsigned>(std::stoi(row[1])));
      DateRec date;
      DateRec *got = ParseDateText(row[2].c_str(), &date);
      if (row[3] == "0") {
        EXPECT_EQ(got, nullptr) << row[1] << " " << row[2];
        EXPECT_FALSE(IsDateSet(date));
      } else {
        ASSERT_NE(got, nullptr) << row[1] << " " << row[2];
        EXPECT_EQ(DateText(date), row[3]) << "window " << row[1] << " " << row[2];
      }
      ++windows;
    }
  }
  EXPECT_GT(days, 3000);
  EXPECT_GT(windows, 1000);
}

TEST_F(DateTest, LeapDaysAndDayNumberEdges) {
  DateRec d;
  EXPECT_EQ(DateFromNumber(20000229, &d), 1);
  ClearErrors();
  EXPECT_EQ(DateFromNumber(19000229, &d), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();

  for (int k = 0; k < 5; ++k) {
    ASSERT_EQ(DateFromDayNumber(146096 + k * 146097, &d), 1);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.year, 400 * (k + 1));
    EXPECT_EQ(DayNumberFromDate(&d), 146096 + k * 146097);
  }
  for (std::int32_t bad : {kFirstDayNumber - 1, -146097, INT_MIN}) {
    d = D(2008, 1, 1);
    ClearErrors();
    EXPECT_EQ(DateFromDayNumber(bad, &d), 0);
    EXPECT_FALSE(IsDateSet(d));
    EXPECT_EQ(d.year, 0);
    EXPECT_EQ(PostedIds(), "854");
  }
  DateRec unset{};
  EXPECT_EQ(DayNumberFromDate(&unset), -1);
  DateRec march0 = D(0, 3, 1);
  EXPECT_EQ(DayNumberFromDate(&march0), 0);
}

// January and February of year 0 come before day 0. The calendar repeats every 400
// years (146097 days, a whole number of weeks), so every day of year 0 must be the day
// of year 400 one cycle back, with its weekday, and read back to itself.
TEST_F(DateTest, YearZeroIsYear400OneCycleBack) {
  DateRec first = D(0, 1, 1), leapDay = D(0, 2, 29);
  EXPECT_EQ(DayNumberFromDate(&first), kFirstDayNumber);
  EXPECT_EQ(DayNumberFromDate(&leapDay), -1);
  int checked = 0;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= DaysInMonth(month, 1); ++day) {
      DateRec y0 = D(0, month, day), y400 = D(400, month, day);
      const std::int32_t n = DayNumberFromDate(&y0);
      EXPECT_EQ(n, DayNumberFromDate(&y400) - 146097) << month << "/" << day;
      EXPECT_EQ(WeekdayOfDayNumber(n), WeekdayOfDayNumber(n + 146097));
      DateRec back;
      ClearErrors();
      ASSERT_EQ(DateFromDayNumber(n, &back), 1) << n << " " << PostedIds();
      EXPECT_EQ(DateToNumber(&back), month * 100 + day) << n;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 366);
  EXPECT_EQ(WeekdayOfDayNumber(kFirstDayNumber), 7);   // 1 January of year 0, a Saturday

  // Moves across the start of March of year 0 and back to its first day.
  DateRec d = D(0, 3, 2);
  SubtractDays(5, &d);
  EXPECT_EQ(DateToNumber(&d), 226);
  SubtractDays(56, &d);
  EXPECT_EQ(DateToNumber(&d), 101);
  AddDays(366, &d);
  EXPECT_EQ(DateToNumber(&d), 10101);
  DateRec jan = D(0, 1, 1), jun = D(0, 6, 1);
  EXPECT_EQ(DaysBetween(&jun, &jan), 152);

  // Datetimes of those days count negative milliseconds and read back.
  DateTimeRec dt{D(0, 2, 29), TimeRec{999, 59, 59, 23}};
  EXPECT_EQ(DateTimeToMilliseconds(&dt), -1);
  DateTimeRec back;
  ASSERT_EQ(DateTimeFromMilliseconds(-1, &back), 1);
  EXPECT_EQ(DateTimeToNumber(&back), 229235959999LL);
  ASSERT_EQ(DateTimeFromMilliseconds(kFirstDayNumber * 86400000LL, &back), 1);
  EXPECT_EQ(DateTimeToNumber(&back), 101000000000LL);
  AddToDateTime(86400000LL * 60, &back);
  EXPECT_EQ(DateTimeToNumber(&back), 301000000000LL);
  SubtractFromDateTime(86400000LL * 60 + 1, &back);
  EXPECT_FALSE(IsDateTimeSet(back));   // before the first day
  ASSERT_EQ(DateTimeFromSeconds(-0.5, &back), 1);
  EXPECT_EQ(DateTimeToNumber(&back), 229235959500LL);
}

// The record holds a 16-bit year: a day or a number beyond it has no date (instead of a
// year that wraps round).
TEST_F(DateTest, YearsBeyondTheRecordAreRefused) {
  DateRec d;
  EXPECT_EQ(DateFromNumber(327671231, &d), 1);
  EXPECT_EQ(d.year, 32767);
  ClearErrors();
  EXPECT_EQ(DateFromNumber(327680101, &d), 0);
  EXPECT_EQ(PostedIds(), "854");
  ClearErrors();
  EXPECT_EQ(DateFromDayNumber(INT_MAX, &d), 0);
  EXPECT_FALSE(IsDateSet(d));
  DateRec last = D(32767, 12, 31);
  ClearErrors();
  AddDays(1, &last);
  EXPECT_FALSE(IsDateSet(last));
  EXPECT_EQ(PostedIds(), "854");
}

TEST_F(DateTest, NumberForms) {
  DateRec d = D(1999, 12, 31);
  EXPECT_EQ(DateToNumber(&d), 19991231);
  DateRec zero = D(2008, 1, 1);
  EXPECT_EQ(DateFromNumber(0, &zero), 1);
  EXPECT_FALSE(IsDateSet(zero));
  struct Case { std::int32_t number; bool ok; } cases[] = {
      {20081301, false}, {20080230, false}, {20080229, true}, {20070229, false},
      {20080100, false}, {-20080101, false}, {101, true}, {1231, true},
  };
  for (const auto &c : cases) {
    ClearErrors();
    EXPECT_EQ(DateFromNumber(c.number, &d), c.ok ? 1 : 0) << c.number;
    EXPECT_EQ(PostedIds(), c.ok ? "" : "854") << c.number;
  }
}

TEST_F(DateTest, DateWindow) {
  EXPECT_EQ(GetDateWindow(), kDateWindowOff);
  EXPECT_EQ(SetDateWindow(50), 50);
  EXPECT_EQ(SetDateWindow(100), 50);   // refused: the window stays
  EXPECT_EQ(SetDateWindow(kDateWindowOff), kDateWindowOff);
  SetDateWindow(50);
  int y = 49;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 2049);
  y = 50;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 1950);
  SetDateWindow(kDateWindowOff);
  y = 49;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 2049);   // the clock says 2008
  y = 7;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 2007);
  for (int keep : {100, 1999, 9999}) {
    y = keep;
    ApplyDateWindow(&y);
    EXPECT_EQ(y, keep);
  }
  for (int bad : {-1, 10000}) {
    y = bad;
    ApplyDateWindow(&y);
    EXPECT_EQ(y, 0);
  }
  EXPECT_TRUE(IsDateWindowOff(65535));
  EXPECT_FALSE(IsValidDateWindow(100));

  // A running program's window is the one in force.
  static FormatSettings program;
  program.dateWindow = 10;
  SetProgramFormatSettingsProvider([]() -> FormatSettings * { return &program; });
  y = 20;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 1920);
  SetProgramFormatSettingsProvider(nullptr);
  y = 20;
  ApplyDateWindow(&y);
  EXPECT_EQ(y, 2020);
}

TEST_F(DateTest, LocaleOrderTexts) {
  LocaleSettings s = NeutralLocaleSettings();
  s.dateOrder = 1;
  UseLocale(s);
  DateRec d;
  ASSERT_NE(ParseDateText("3/4/2008", &d), nullptr);
  EXPECT_EQ(DateToNumber(&d), 20080403);
  ASSERT_NE(ParseDateText("3/4", &d), nullptr);
  EXPECT_EQ(DateToNumber(&d), 20080403);   // the current year
  ASSERT_NE(ParseDateText(" 31 / 12 / 99 ", &d), nullptr);
  EXPECT_EQ(DateToNumber(&d), 20991231);   // window off, clock in 2008

  struct Case { int order; const char *sep; const char *text; std::int32_t expect; } cases[] = {
      {0, "/", "12/25/2008", 20081225},  {0, "/", "2/29/2007", 0},
      {1, ".", "31.12.2008", 20081231},  {1, ".", "31/12/2008", 0},
      {2, "-", "2008-12-25", 20081225},  {2, "-", "12-25", 20081225},
      {5, "/", "2008/25/12", 20081225},  {5, "/", "25/12", 20081225},
      {3, "/", "1/2/2008", 0},           {0, "/", "12/25/2008 x", 0},
      {0, "/", "13/1/2008", 0},          {0, "/", "", 0},
      {0, "/", "/", 0},                  {0, "/", "99999999999999/1/1", 0},
      {0, "/", "1/1/0", 20000101},       {0, "/", "1/1/10000", 0},
  };
  for (const auto &c : cases) {
    s = NeutralLocaleSettings();
    s.dateOrder = static_cast<std::uint16_t>(c.order);
    std::strcpy(s.dateSep1, c.sep);
    std::strcpy(s.dateSep2, c.sep);
    UseLocale(s);
    DateRec out = D(1, 1, 1);
    DateRec *got = ParseDateText(c.text, &out);
    if (c.expect == 0) {
      EXPECT_EQ(got, nullptr) << c.text;
      EXPECT_FALSE(IsDateSet(out)) << c.text;
    } else {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_EQ(DateToNumber(&out), c.expect) << c.text;
    }
  }
  EXPECT_EQ(PostedIds(), "");   // the text readers post nothing
}

TEST_F(DateTest, NeutralFormAndCompactForm) {
  GetSessionFormatSettings()->dateFormat = 1;
  LocaleSettings s = NeutralLocaleSettings();
  s.dateOrder = 1;   // ignored while the neutral form is in force
  UseLocale(s);
  struct Case { const char *text; std::int32_t expect; } cases[] = {
      {"12/25/2008", 20081225}, {"12-25-08", 20081225}, {"2/30", 0},
      {"5/6", 20080506},        {"13/1/2008", 0},       {"12/25/2008 x", 0},
      {"12/25-2008", 0},        {"20080229", 20080229}, {"20070229", 0},
      {"00000000", 0},
  };
  for (const auto &c : cases) {
    DateRec out;
    DateRec *got = ParseDateText(c.text, &out);
    if (c.expect == 0) {
      EXPECT_EQ(got, nullptr) << c.text;
    } else {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_EQ(DateToNumber(&out), c.expect) << c.text;
    }
  }
  GetSessionFormatSettings()->dateFormat = 0;
  DateRec out;
  ASSERT_NE(ParseDateText("20080229", &out), nullptr);
  EXPECT_EQ(DateToNumber(&out), 20080229);

  // The neutral reader stops after the date when the caller takes the rest.
  GetSessionFormatSettings()->dateFormat = 1;
  const char *end = nullptr;
  ASSERT_NE(ParseDateTextCore("1/31/2008 10:30", &out, &end), nullptr);
  EXPECT_STREQ(end, "10:30");
}

TEST_F(DateTest, CompareAddAndWeekday) {
  DateRec unset{}, a = D(2008, 5, 1), b = D(2008, 5, 2);
  EXPECT_EQ(CompareDates(&unset, &a), -2);
  EXPECT_EQ(CompareDates(&a, &unset), -2);
  EXPECT_EQ(CompareDates(&unset, &unset), 0);
  EXPECT_EQ(CompareDates(&a, &b), -1);
  EXPECT_EQ(CompareDates(&b, &a), 1);
  EXPECT_EQ(DaysBetween(&unset, &unset), 0);
  EXPECT_EQ(WeekdayOfDayNumber(730425), 7);
  EXPECT_EQ(WeekdayOfDayNumber(0), 4);

  DateRec d = D(2000, 2, 28);
  AddDays(1, &d);
  EXPECT_EQ(DateToNumber(&d), 20000229);
  SubtractDays(366, &d);
  EXPECT_EQ(DateToNumber(&d), 19990228);
  AddDays(0, &unset);
  EXPECT_FALSE(IsDateSet(unset));
  DateRec early = D(0, 1, 2);
  ClearErrors();
  SubtractDays(2, &early);
  EXPECT_FALSE(IsDateSet(early));
  EXPECT_EQ(PostedIds(), "854");
  EXPECT_EQ(DaysInMonth(14, 1), 29);   // month 14 counts as February
  EXPECT_EQ(DaysInMonth(0, 0), 31);
  DateRec today;
  GetCurrentDate(&today);
  EXPECT_EQ(DateToNumber(&today), 20080501);
}

// The date column of a table written by another program, in its interchange form
// (yyyymmdd), read back in the text form that program shows.
TEST_F(DateTest, ReadsDatesOfInterchangeFixture) {
  std::ifstream mid(cvtest::FixturePath("interchange/countries.cvd"));
  ASSERT_TRUE(mid.good());
  std::ifstream csv(cvtest::FixturePath("expected/countries.csv"));
  ASSERT_TRUE(csv.good());
  std::string line, expected;
  std::getline(csv, expected);   // header
  int rows = 0;
  while (std::getline(mid, line) && std::getline(csv, expected)) {
    auto fields = Split(line, ',');
    auto want = Split(expected, ',');
    ASSERT_GE(fields.size(), 5u);
    const std::string &founded = fields[4];
    if (founded.empty()) {   // no date in this row: the empty date, shown as nothing
      EXPECT_EQ(want[want.size() - 2], "");
      ++rows;
      continue;
    }
    DateRec d;
    ASSERT_NE(ParseDateText(founded.c_str(), &d), nullptr) << founded;
    char text[32];
    FormatDateByOrder(text, sizeof text, &d, 2, "/", "/", nullptr);
    EXPECT_EQ(std::string(text), want[want.size() - 2]) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 177);
}

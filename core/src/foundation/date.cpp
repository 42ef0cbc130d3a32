// Dates: Gregorian day numbers, the yyyymmdd number form, the two-digit-year window and
// the date-text readers.
//
// Day numbers count from 1 March of year 0, so that every leap day is the last day of
// a 4-year block; the block is walked with a table of cumulative month lengths.
#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/date_time.h"
#include "foundation/clamped_int_reader.h"
#include "foundation/error_stack.h"
#include "foundation/locale_format.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Converts dates between a year/month/day record, a serial day number, a yyyymmdd number and typed
// text. Arithmetic on dates goes through the day number: a record is turned into a count, moved,
// and turned back, with range checks on the way. The text readers try eight plain digits first,
// then either the neutral month/day/year reader or the locale's field order, and pass short years
// through the date window before the date is accepted. The session's format settings are shared
// state that a program's own settings can override.
constexpr std::int32_t kDays400 = 146097;
// A century is 25 four-year blocks less one day (25 * 1461 - 1), because its closing year has no
// 29 February; the 400-year cycle gets that day back, 4 * 36524 + 1 = 146097.
constexpr std::int32_t kDays100 = 36524;
constexpr std::int32_t kDays4 = 1461;

// Cumulative day counts of the 48 months of a 4-year block that starts on 1 March,
// ending with the block's length.
constexpr std::int32_t kMonthOffsets[49] = {
    0,    31,   61,   92,   122,  153,  184,  214,  245,  275,  306,  337,
    365,  396,  426,  457,  487,  518,  549,  579,  610,  640,  671,  702,
    730,  761,  791,  822,  852,  883,  914,  944,  975,  1005, 1036, 1067,
    1095, 1126, 1156, 1187, 1217, 1248, 1279, 1309, 1340, 1370, 1401, 1432,
    1461};

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

FormatSettings g_session;
ProgramFormatSettingsProvider g_programSettings = nullptr;

void PostBadDate() { PostError(4, kMsgBadConversion, nullptr, nullptr); }

// Narrower than the white space ReadClampedInt skips: a line end after a number is not passed over
// here and counts as following text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char *SkipBlanks(const char *p) {
  while (IsBlank(*p)) ++p;
  return p;
}


// The month must be checked first, since DaysInMonth wraps its argument and would take month 13 as
// January. Year 0 is refused because ApplyDateWindow uses it to mark a year outside 0 to 9999.
bool AcceptDate(long year, long month, long day) {
  if (month < 1 || month > 12) return false;
  if (year == 0) return false;
  if (day < 1 || day > DaysInMonth(static_cast<int>(month), IsLeapYear(static_cast<int>(year))))
    return false;
  return true;
}

// Narrows without checking, so callers must have brought the year into 16 bits and the month and
// day into range beforehand.
void StoreDate(DateRec *out, long year, long month, long day) {
  out->year = static_cast<std::int16_t>(year);
  out->month = static_cast<std::uint8_t>(month);
  out->day = static_cast<std::uint8_t>(day);
}

// The neutral month/day/year reader. With `end`, text may follow the date.
DateRec *ReadNeutralDate(const char *text, DateRec *out, const char **end) {
  DateRec today;
  GetCurrentDate(&today);
  // The current year stands when the text has no second separator, so "3/15" means 15 March of
  // this year.
  long year = today.year, month = 0, day = 0;
  const char *p = text;
  ReadClampedInt(&p, &month, true);
  p = SkipBlanks(p);
  char sep = *p;
  if ((sep != '-' && sep != '/') || month < 1 || month > 12) {
    ClearDate(out);
    return nullptr;
  }
  // The separator has to be stepped over before the next number is read; otherwise the '-' in
  // "3-15" would be taken as a sign and give day -15.
  ++p;
  ReadClampedInt(&p, &day, true);
  p = SkipBlanks(p);
  // The second separator must be the same character as the first: "3/15-24" stops at the '-',
  // which fails unless the caller passed end.
  if (*p == sep) {
    ++p;
    ReadClampedInt(&p, &year, true);
    p = SkipBlanks(p);
    int y = static_cast<int>(year < INT_MIN ? INT_MIN : year);
    ApplyDateWindow(&y);
    year = y;
  }
  if ((*p != '\0' && !end) || !AcceptDate(year, month, day)) {
    ClearDate(out);
    return nullptr;
  }
  if (end) *end = p;
  StoreDate(out, year, month, day);
  return out;
}

}  // namespace

// ---- Format settings ----

void SetProgramFormatSettingsProvider(ProgramFormatSettingsProvider provider) {
  g_programSettings = provider;
}

FormatSettings *GetSessionFormatSettings() { return &g_session; }

// The provider is asked again on each call, so a change of the program's settings takes effect at
// once. Without a provider, or when it answers null, the session settings apply.
FormatSettings *GetFormatSettingsInForce() {
  if (g_programSettings) {
    FormatSettings *program = g_programSettings();
    if (program) return program;
  }
  return &g_session;
}

// ---- Day numbers ----

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int leap) {
  // Wraps any month number into 1 to 12, negative ones included: 13 becomes 1, 0 becomes 12 and -1
  // becomes 11.
  int m = ((month - 1) % 12 + 12) % 12 + 1;
  if (m == 2 && leap) return 29;
  return kMonthDays[m - 1];
}

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of its block. For 1 January 2024 that is month 13 of 2023: 5 * 146097 + 5 * 1461 +
// kMonthOffsets[46] (1401) + 0 = 739191. An unset date, a negative year or a month above 12 gives
// -1.
std::int32_t DayNumberFromDate(const DateRec *date) {
  if (!date || !IsDateSet(*date) || date->year < 0) return -1;
  int year = date->year;
  int month = date->month;
  if (month > 12) return -1;
  if (month < 3) {
    year -= 1;
    month += 12;
  }
  // January and February of year 0 lie before day 0: they are counted from the same
  // months 400 years later, one cycle back (-60 to -1).
  std::int32_t back = 0;
  if (year < 0) {
    year += 400;
    back = kDays400;
  }
  int c400 = year / 400, r = year % 400;
  int c100 = r / 100, r100 = r % 100;
  int c4 = r100 / 4, k = r100 % 4;
  return date->day - 1 + c400 * kDays400 + c100 * kDays100 + c4 * kDays4 +
         kMonthOffsets[k * 12 + month - 3] - back;
}

// Takes off whole cycles, centuries and four-year blocks, then looks up the month. For 739191,
// five cycles leave 8706, five blocks leave 1401, and that is entry 46 of the table: 1 January
// 2024. Out of range, the record is cleared, an error is posted and 0 is returned.
int DateFromDayNumber(std::int32_t dayNumber, DateRec *out) {
  if (dayNumber < kFirstDayNumber) {
    ClearDate(out);
    PostBadDate();
    return 0;
  }
  // The days before 1 March of year 0 are read one 400-year cycle later.
  std::int64_t year = 0;
  if (dayNumber < 0) {
    dayNumber += kDays400;
    year = -400;
  }
  year += static_cast<std::int64_t>(dayNumber / kDays400) * 400;
  std::int32_t r = dayNumber % kDays400;
  int month, day;
  // The last day of a cycle needs its own case: 146096 / 36524 is 4, which would start a fifth
  // century and yield 1 March instead of 29 February.
  if (r == kDays400 - 1) {
    year += 400;
    month = 2;
    day = 29;
  } else {
    std::int32_t c100 = r / kDays100;
    year += c100 * 100;
    r -= c100 * kDays100;
    std::int32_t c4 = r / kDays4;
    year += c4 * 4;
    r -= c4 * kDays4;
    int i = 0;
    while (i < 47 && kMonthOffsets[i + 1] <= r) ++i;
    // Entry 0 is March, so adding 2 gives a zero-based month counted from January of the block's
    // first year. Entry 9 gives 11, December of the same year; entry 10 gives 12, January of the
    // next.
    int m = i + 2;
    year += m / 12;
    month = m % 12 + 1;
    day = r - kMonthOffsets[i] + 1;
  }
  // The record holds a 16-bit year; a later day has no date.
  if (year > SHRT_MAX) {
    ClearDate(out);
    PostBadDate();
    return 0;
  }
  StoreDate(out, static_cast<long>(year), month, day);
  return 1;
}

namespace {

// A set date moved by a signed count of days; a move beyond the calendar clears it with 854.
DateRec *MoveDate(std::int64_t days, DateRec *date) {
  // An unset date stays unset and posts no error, whatever the count of days.
  if (!IsDateSet(*date)) return date;
  const std::int32_t from = DayNumberFromDate(date);
  std::int64_t n = static_cast<std::int64_t>(from) + days;
  // The sum is held in 64 bits so that it can be tested before narrowing. A result out of range is
  // replaced by the lowest number, which makes DateFromDayNumber clear the date and post the
  // error.
  if (date->year < 0 || n > INT32_MAX || n < kFirstDayNumber) n = INT32_MIN;
  DateFromDayNumber(static_cast<std::int32_t>(n), date);
  return date;
}

}  // namespace

DateRec *AddDays(std::int32_t days, DateRec *date) { return MoveDate(days, date); }

DateRec *SubtractDays(std::int32_t days, DateRec *date) {
  // Widened before the sign is changed, because the negative of the smallest 32-bit value does not
  // fit in 32 bits.
  return MoveDate(-static_cast<std::int64_t>(days), date);
}

// Positive when a is the later date.
std::int32_t DaysBetween(const DateRec *a, const DateRec *b) {
  return DayNumberFromDate(a) - DayNumberFromDate(b);
}

// Gives -1, 0 or 1 for two set dates and 0 for two unset ones. When just one is set the answer is
// -2, so a caller testing for "less than 0" must tell that case apart.
int CompareDates(const DateRec *a, const DateRec *b) {
  bool sa = IsDateSet(*a), sb = IsDateSet(*b);
  if (!sa && !sb) return 0;
  if (sa != sb) return -2;
  if (a->year != b->year) return a->year < b->year ? -1 : 1;
  if (a->month != b->month) return a->month < b->month ? -1 : 1;
  if (a->day != b->day) return a->day < b->day ? -1 : 1;
  return 0;
}

// 15 March 2024 becomes 20240315. For years from 0 on, the numbers sort in the same order as the
// dates.
std::int32_t DateToNumber(const DateRec *date) {
  return (static_cast<std::int32_t>(date->year) * 100 + date->month) * 100 + date->day;
}

int DateFromNumber(std::int32_t number, DateRec *out) {
  // Zero is the number form of an unset date, so it clears the record and counts as success.
  if (number == 0) {
    ClearDate(out);
    return 1;
  }
  std::int32_t year = number / 10000;
  std::int32_t month = (number / 100) % 100;
  std::int32_t day = number % 100;
  if (year < 0 || year > SHRT_MAX || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(month, IsLeapYear(year))) {
    // The fields are left as computed (as far as the record can hold them).
    out->year = static_cast<std::int16_t>(year < SHRT_MIN || year > SHRT_MAX ? 0 : year);
    out->month = static_cast<std::uint8_t>(month < 0 ? 0 : month);
    out->day = static_cast<std::uint8_t>(day < 0 ? 0 : day);
    PostBadDate();
    return 0;
  }
  StoreDate(out, year, month, day);
  return 1;
}

void GetCurrentDate(DateRec *out) {
  DateTimeRec now;
  GetLocalDateTime(&now);
  *out = now.date;
}

int WeekdayOfDayNumber(std::int32_t dayNumber) {
  // Day 0 is a Wednesday, and adding 3 makes Sunday come out as 1 and Saturday as 7. The second
  // remainder keeps negative day numbers in range: -1 gives 3, Tuesday.
  return static_cast<int>(((static_cast<std::int64_t>(dayNumber) + 3) % 7 + 7) % 7) + 1;
}

// ---- Date window ----

std::uint16_t GetDateWindow() { return g_session.dateWindow; }

// Takes 0 to 99 or the off value and ignores anything else. The return value is the session's
// window after the call, which shows whether the change was taken; a program's own settings are
// not touched.
std::uint16_t SetDateWindow(unsigned value) {
  if (IsValidDateWindow(value) || value == kDateWindowOff)
    g_session.dateWindow = static_cast<std::uint16_t>(value);
  return g_session.dateWindow;
}

std::uint16_t GetDateWindowInForce() { return GetFormatSettingsInForce()->dateWindow; }

bool IsDateWindowOff(unsigned value) { return value >= kDateWindowOff; }

bool IsValidDateWindow(unsigned value) { return value <= 99; }

void ApplyDateWindow(int *year) {
  int y = *year;
  if (y < 0 || y > 9999) {
    *year = 0;
    return;
  }
  // Years of three or four digits are taken as written; the window is for 0 to 99.
  if (y >= 100) return;
  unsigned window = GetDateWindowInForce();
  // With no usable window the year falls in the current century. Otherwise the window is the first
  // year counted as 19xx: with 30, year 29 becomes 2029 and year 30 becomes 1930.
  if (IsDateWindowOff(window) || !IsValidDateWindow(window)) {
    DateRec today;
    GetCurrentDate(&today);
    *year = today.year / 100 * 100 + y;
  } else {
    *year = (static_cast<unsigned>(y) < window ? 2000 : 1900) + y;
  }
}

// ---- Date texts ----

int ParseDateCompact(int length, const char *text, DateRec *out) {
  // The date window is not applied to this form: "00240315" is the year 24. A text with a
  // non-digit is turned down silently, but eight digits that make an impossible date post an error
  // through DateFromNumber.
  if (!text || length != 8) return 0;
  std::int32_t n = 0;
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  if (n == 0) return 0;   // eight zeros spell no date
  return DateFromNumber(n, out);
}

int ParseDateTextFields(const char *text, DateRec *out) {
  return ReadNeutralDate(text, out, nullptr) != nullptr;
}

// On success *end points to the first character not used, and on failure it is left alone. The
// record is cleared on failure, so it doesn't keep an earlier date.
DateRec *ParseDateTextCore(const char *text, DateRec *out, const char **end) {
  if (!text) {
    ClearDate(out);
    return nullptr;
  }
  int length = static_cast<int>(std::strlen(text));
  // A failure here is not final: "12/31/24" also has eight characters and goes on to the readers
  // below.
  if (length == 8 && ParseDateCompact(length, text, out)) {
    if (end) *end = text + length;
    return out;
  }
  if (GetFormatSettingsInForce()->dateFormat != 0) {
    // With an end asked for (a datetime text), the neutral reader stops after the date
    // so that a time may follow it.
    return ReadNeutralDate(text, out, end);
  }
  const LocaleSettings &locale = GetLocaleSettings();
  char sep = locale.dateParseSep1[0] ? locale.dateParseSep1[0] : '/';
  long n[3] = {0, 0, 0};
  int count;
  const char *p = text;
  ReadClampedInt(&p, &n[0], true);
  p = SkipBlanks(p);
  if (*p != sep) {
    ClearDate(out);
    return nullptr;
  }
  ++p;
  ReadClampedInt(&p, &n[1], true);
  p = SkipBlanks(p);
  if (*p == '\0') {
    count = 2;
  } else if (*p == sep) {
    ++p;
    ReadClampedInt(&p, &n[2], true);
    p = SkipBlanks(p);
    count = 3;
    if (*p != '\0' && !end) {
      ClearDate(out);
      return nullptr;
    }
  } else if (end) {
    // Text after the second number is allowed when the caller takes the end position, so a time
    // can follow a date without a year.
    count = 2;
  } else {
    ClearDate(out);
    return nullptr;
  }
  DateRec today;
  GetCurrentDate(&today);
  long year = today.year, month, day;
  // Order 0 is month-day-year, 1 day-month-year, 2 year-month-day and 5 year-day-month. With two
  // numbers the year drops out and the other two keep their order, so 0 pairs with 2 and 1 with 5.
  int order = locale.dateOrder;
  if (count == 3) {
    switch (order) {
      case 0: month = n[0]; day = n[1]; year = n[2]; break;
      case 1: day = n[0]; month = n[1]; year = n[2]; break;
      case 2: year = n[0]; month = n[1]; day = n[2]; break;
      case 5: year = n[0]; day = n[1]; month = n[2]; break;
      default: ClearDate(out); return nullptr;
    }
  } else {
    switch (order) {
      case 0: case 2: month = n[0]; day = n[1]; break;
      case 1: case 5: day = n[0]; month = n[1]; break;
      default: ClearDate(out); return nullptr;
    }
  }
  int y = static_cast<int>(year);
  ApplyDateWindow(&y);
  if (!AcceptDate(y, month, day)) {
    ClearDate(out);
    return nullptr;
  }
  StoreDate(out, y, month, day);
  if (end) *end = p;
  return out;
}

DateRec *ParseDateText(const char *text, DateRec *out) {
  return ParseDateTextCore(text, out, nullptr);
}

}  // namespace cv

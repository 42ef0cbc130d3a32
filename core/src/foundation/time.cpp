// Times of day and datetimes: milliseconds of the day, milliseconds and seconds since
// day 0, the hhmmssfff and yyyymmddhhmmssfff numbers, the time and datetime texts, and
// the local clock.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/date_time.h"
#include "foundation/clamped_int_reader.h"
#include "foundation/error_stack.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Converts time and datetime records to and from counts, digit numbers and text. A negative hour
// marks an unset time, which the counts and numbers show as -1. The datetime functions split off a
// day or date part and leave the rest to the time functions, so both share the same limits. The
// text parsers try the plain digit forms first and then the fields of the format settings. The
// current time comes from the system clock unless a fixed one has been set here.
bool g_clockPinned = false;
DateTimeRec g_pinnedClock{};

void PostBadTime() { PostError(4, kMsgBadConversion, nullptr, nullptr); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char *SkipBlanks(const char *p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool AllDigits(const char *text, int n) {
  for (int i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The caller has checked the digits. The longest run passed here has 17 of them, which fits in 64
// bits.
std::int64_t DigitsValue(const char *text, int n) {
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (text[i] - '0');
  return v;
}

// Seconds with an optional fraction: digits, then the decimal symbol (or "." in program
// form) and digits. Hexadecimal, exponents and infinities are not numbers here.
bool ReadSeconds(const char **text, double *value, char decimal) {
  const char *p = *text;
  char buffer[64];
  int n = 0;
  // The sign counts towards the 40 characters allowed before the point. With the point and 20
  // fraction digits the text reaches 61 characters at most, so buffer has room for the terminator.
  if (*p == '+' || *p == '-') buffer[n++] = *p++;
  int digits = 0;
  while (*p >= '0' && *p <= '9' && n < 40) {
    buffer[n++] = *p++;
    ++digits;
  }
  if ((*p == decimal || *p == '.') && n < 41) {
    const char *q = p + 1;
    int fraction = 0;
    char tmp[24];
    while (*q >= '0' && *q <= '9') {
      // Digits after the twentieth are read past but not stored, so a long fraction neither
      // overruns tmp nor stays behind as unread text.
      if (fraction < 20) tmp[fraction] = *q;
      ++fraction;
      ++q;
    }
    // "5." and ".5" both pass, while a lone "." leaves digits at 0 and is refused below.
    if (fraction > 0 || digits > 0) {
      // The point is stored as "." whichever symbol the text used, because the text is handed to
      // strtod.
      buffer[n++] = '.';
      for (int i = 0; i < fraction && i < 20; ++i) buffer[n++] = tmp[i];
      digits += fraction;
      p = q;
    }
  }
  if (digits == 0) return false;
  buffer[n] = '\0';
  *value = std::strtod(buffer, nullptr);
  *text = p;
  return true;
}

// The length of the leading run of characters that appear in `set`.
int RunOf(const char *p, const char *set) {
  // An empty separator gives no run, so ReadSeparator reports it as absent.
  if (!*set) return 0;
  int n = 0;
  while (p[n] && std::strchr(set, p[n])) ++n;
  return n;
}

// A separator run must be the separator itself (same length, equal ignoring case).
bool ReadSeparator(const char **text, const char *sep, bool *present) {
  int run = RunOf(*text, sep);
  *present = run > 0;
  // A missing separator is no error: present tells the caller that the text has no further field.
  if (run == 0) return true;
  // With the separator ":" the text "::" makes a run of 2 against a length of 1 and is refused,
  // rather than read as an empty field.
  if (run != static_cast<int>(std::strlen(sep)) || !StringsEqualNoCaseN(*text, sep, run))
    return false;
  *text += run;
  return true;
}

bool ReadClock(DateTimeRec *out) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return false;
  // The year has to fit the 16-bit field it is narrowed to below.
  if (local.tm_year + 1900 > SHRT_MAX || local.tm_year + 1900 < 0) return false;
  out->date.year = static_cast<std::int16_t>(local.tm_year + 1900);
  out->date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  out->date.day = static_cast<std::uint8_t>(local.tm_mday);
  out->time.hour = static_cast<std::int8_t>(local.tm_hour);
  out->time.minute = static_cast<std::uint8_t>(local.tm_min);
  // The C library may report second 60 for a leap second, which IsValidTime would refuse, so it is
  // held at 59.
  out->time.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  out->time.milliseconds = 0;
  return true;
}

}  // namespace

// ---- Times ----

std::int32_t TimeToMilliseconds(const TimeRec *time) {
  // An unset or null time answers -1, which no set time can give.
  if (!time || time->hour < 0) return -1;
  // 01:02:03.004 gives 3723004. The last moment of the day, 86399999, fits easily in 32 bits.
  return ((time->hour * 60 + time->minute) * 60 + time->second) * 1000 + time->milliseconds;
}

int TimeFromMilliseconds(std::int32_t ms, TimeRec *out) {
  ClearTime(out);
  if (ms >= kMillisecondsPerDay) {
    PostBadTime();
    return 0;
  }
  // A negative count is the unset time that TimeToMilliseconds writes as -1, so it succeeds and
  // leaves out cleared.
  if (ms < 0) return 1;
  // 3723004 gives hour 1 and rest 123004, then minute 2 and rest 3004, then second 3 and 4
  // milliseconds.
  out->hour = static_cast<std::int8_t>(ms / 3600000);
  std::int32_t rest = ms % 3600000;
  out->minute = static_cast<std::uint8_t>(rest / 60000);
  rest %= 60000;
  out->second = static_cast<std::uint8_t>(rest / 1000);
  out->milliseconds = static_cast<std::uint16_t>(rest % 1000);
  return 1;
}

double TimeToSeconds(const TimeRec *time) {
  if (!time || time->hour < 0) return -1.0;
  return time->milliseconds / 1000.0 + time->second + time->minute * 60.0 + time->hour * 3600.0;
}

int SecondsToTimeRec(double seconds, TimeRec *out) {
  ClearTime(out);
  // NaN fails both range comparisons below and would reach the integer cast, so it is caught
  // first.
  if (std::isnan(seconds)) {
    PostBadTime();
    return 0;
  }
  if (seconds >= 86400.0) {
    PostBadTime();
    return 0;
  }
  if (seconds < 0) return 1;
  std::int32_t w = static_cast<std::int32_t>(seconds);
  // Rounds to the nearest millisecond: 59.9996 gives w 59 and ms 1000, a total of 60000, which is
  // 00:01:00.000.
  std::int32_t ms = static_cast<std::int32_t>(std::floor((seconds - w) * 1000.0 + 0.5));
  // A fraction that rounds up to a whole second carries into the second (and, at the
  // very end of the day, stays at its last millisecond) so that the record stays valid.
  std::int32_t total = w * 1000 + ms;
  if (total >= kMillisecondsPerDay) total = kMillisecondsPerDay - 1;
  return TimeFromMilliseconds(total, out);
}

bool IsValidTime(const TimeRec *time) {
  return time && time->hour >= 0 && time->hour <= 23 && time->minute <= 59 &&
         time->second <= 59 && time->milliseconds <= 999;
}

// Moves around the clock without reporting a change of day; an unset time stays unset.
TimeRec *AddToTime(std::int32_t ms, TimeRec *time) {
  if (time->hour < 0) return time;
  // The count is taken before TimeFromMilliseconds, which clears this same record before filling
  // it.
  std::int64_t now = TimeToMilliseconds(time);
  // The remainder in C++ keeps the sign, so a day is added and the remainder taken again. One hour
  // back from 00:30 is -1800000, which becomes 84600000, or 23:30.
  std::int64_t moved = ((now + ms % kMillisecondsPerDay) % kMillisecondsPerDay +
                        kMillisecondsPerDay) % kMillisecondsPerDay;
  TimeFromMilliseconds(static_cast<std::int32_t>(moved), time);
  return time;
}

TimeRec *SubtractFromTime(std::int32_t ms, TimeRec *time) {
  // The amount is reduced first, so that the most negative amount has a counterpart.
  return AddToTime(-(ms % kMillisecondsPerDay), time);
}

// Signed, negative when a is the earlier. An unset side enters as -1, so the result alone does not
// reveal it.
std::int32_t TimeDifference(const TimeRec *a, const TimeRec *b) {
  return TimeToMilliseconds(a) - TimeToMilliseconds(b);
}

// Compares from the hour down to the milliseconds. Two unset times are equal; -2 means that just
// one is set, so a plain test for a negative result takes that case in as well.
int CompareTimes(const TimeRec *a, const TimeRec *b) {
  bool sa = a->hour >= 0, sb = b->hour >= 0;
  if (!sa && !sb) return 0;
  if (sa != sb) return -2;
  if (a->hour != b->hour) return a->hour < b->hour ? -1 : 1;
  if (a->minute != b->minute) return a->minute < b->minute ? -1 : 1;
  if (a->second != b->second) return a->second < b->second ? -1 : 1;
  if (a->milliseconds != b->milliseconds) return a->milliseconds < b->milliseconds ? -1 : 1;
  return 0;
}

std::int32_t TimeToNumber(const TimeRec *time) {
  if (!time || time->hour < 0) return -1;
  // Decimal places instead of a count: 01:02:03.004 gives 10203004. The largest value, 235959999,
  // fits in 32 bits.
  return ((time->hour * 100 + time->minute) * 100 + time->second) * 1000 + time->milliseconds;
}

int TimeFromNumber(std::int32_t number, TimeRec *out) {
  ClearTime(out);
  // The counterpart of the -1 from TimeToNumber: success, with out left cleared. Zero is midnight
  // and goes on.
  if (number < 0) return 1;
  std::int32_t hour = number / 10000000;
  std::int32_t minute = (number / 100000) % 100;
  std::int32_t second = (number / 1000) % 100;
  std::int32_t ms = number % 1000;
  // The places may hold values that no clock shows: 126000000 splits into hour 12 and minute 60
  // and is refused. The milliseconds need no test, being a remainder of 1000.
  if (hour > 23 || minute >= 60 || second >= 60) {
    PostBadTime();
    return 0;
  }
  out->hour = static_cast<std::int8_t>(hour);
  out->minute = static_cast<std::uint8_t>(minute);
  out->second = static_cast<std::uint8_t>(second);
  out->milliseconds = static_cast<std::uint16_t>(ms);
  return 1;
}

void GetCurrentTimeRec(TimeRec *out) {
  DateTimeRec now;
  // Going through GetLocalDateTime makes a clock set by SetClockOverride count here too.
  GetLocalDateTime(&now);
  *out = now.time;
}

int ParseTimeCompact(int length, const char *text, TimeRec *out) {
  return ParseTimeDigits(text, length, out);
}

// Takes hhmmssfff or hhmmss.fff. A text of another shape answers 0 and leaves out alone; one of
// the right shape with impossible values also answers 0, but out is cleared and the error posted.
int ParseTimeDigits(const char *text, int length, TimeRec *out) {
  if (!text) return 0;
  if (length == 9 && AllDigits(text, 9))
    return TimeFromNumber(static_cast<std::int32_t>(DigitsValue(text, 9)), out);
  if (length == 10 && AllDigits(text, 6) && text[6] == '.' && AllDigits(text + 7, 3))
    return TimeFromNumber(
        static_cast<std::int32_t>(DigitsValue(text, 6) * 1000 + DigitsValue(text + 7, 3)), out);
  return 0;
}

// Answers 1 for am, 2 for pm and 0 for neither. The whole designator is tried before its first
// letter, and am comes first when both begin alike.
int MatchAmPm(const char *text, const char *am, const char *pm) {
  if (!text || !*text) return 0;
  if (am && *am && StringsEqualNoCase(text, am)) return 1;
  if (pm && *pm && StringsEqualNoCase(text, pm)) return 2;
  if (text[1] == '\0') {
    int c = CharToLower(static_cast<unsigned char>(text[0]));
    if (am && *am && c == CharToLower(static_cast<unsigned char>(am[0]))) return 1;
    if (pm && *pm && c == CharToLower(static_cast<unsigned char>(pm[0]))) return 2;
  }
  return 0;
}

// Takes the leading run of blanks and designator letters and matches it without its outer blanks.
// The length covers the whole run even when nothing matches; the flags are set on a match and
// otherwise left as the caller had them.
int ParseTimeFields(const char *text, const char *am, const char *pm, int *length,
                    int *designator, int *pmFlag) {
  int n = 0;
  while (text[n]) {
    char c = text[n];
    if (c != ' ' && !(am && std::strchr(am, c)) && !(pm && std::strchr(pm, c))) break;
    ++n;
  }
  if (length) *length = n;
  char run[64];
  // Only the copy is limited to 63 characters; the length reported above stays that of the full
  // run.
  int take = n < 63 ? n : 63;
  std::memcpy(run, text, take);
  run[take] = '\0';
  const char *start = SkipBlanks(run);
  int end = static_cast<int>(std::strlen(start));
  char trimmed[64];
  std::memcpy(trimmed, start, end + 1);
  while (end > 0 && IsBlank(trimmed[end - 1])) trimmed[--end] = '\0';
  int match = MatchAmPm(trimmed, am, pm);
  if (match == 1 && designator) *designator = 1;
  if (match == 2) {
    if (designator) *designator = 1;
    if (pmFlag) *pmFlag = 1;
  }
  return 1;
}

TimeRec *ParseTimeText(const char *text, TimeRec *out) {
  if (!text) {
    ClearTime(out);
    return nullptr;
  }
  int length = static_cast<int>(std::strlen(text));
  // Plain digits come first, since the field reader would take nine digits as one large hour.
  if (ParseTimeDigits(text, length, out)) return out;
  FormatSettings *settings = GetFormatSettingsInForce();
  int useLocale = settings->dateFormat == 0;
  int twelveHour = 1, markBefore = 0;
  char am[20] = "", pm[20] = "", sep1[4] = "", sep2[4] = "";
  GetTimeParseParts(useLocale, &twelveHour, &markBefore, am, pm, sep1, sep2);
  // Missing separators fall back: the first to ":", the second to the first.
  if (!sep1[0]) std::strcpy(sep1, ":");
  if (!sep2[0]) std::strcpy(sep2, sep1);
  char decimal = settings->numberFormat == 0 ? GetLocaleSettings().decimalSymbol : '.';
  // Cleared once here, and written again only at the end, so each refusal below leaves an unset
  // time.
  ClearTime(out);

  char work[256];
  strcpyn(work, text, sizeof work);
  StringToLower(work);
  const char *p = SkipBlanks(work);
  int end = static_cast<int>(std::strlen(p));
  while (end > 0 && IsBlank(p[end - 1])) --end;
  if (end == 0) return nullptr;
  work[(p - work) + end] = '\0';

  int designator = 0, pmFlag = 0, run = 0;
  if (markBefore) {
    ParseTimeFields(p, am, pm, &run, &designator, &pmFlag);
    p = SkipBlanks(p + run);
  }
  long hour = 0, minute = 0;
  double seconds = 0;
  ReadClampedInt(&p, &hour, false);
  p = SkipBlanks(p);
  bool present = false;
  // Later fields are optional: without a separator the hour stands alone, as in "3 pm", and
  // minutes and seconds stay 0.
  if (!ReadSeparator(&p, sep1, &present)) return nullptr;
  if (present) {
    p = SkipBlanks(p);
    ReadClampedInt(&p, &minute, false);
    p = SkipBlanks(p);
    if (!ReadSeparator(&p, sep2, &present)) return nullptr;
    if (present) {
      p = SkipBlanks(p);
      if (!ReadSeconds(&p, &seconds, decimal)) return nullptr;
      p = SkipBlanks(p);
    }
  }
  if (!markBefore) {
    ParseTimeFields(p, am, pm, &run, &designator, &pmFlag);
    p = SkipBlanks(p + run);
  }
  // Text left over after the last field refuses the whole time.
  if (*p != '\0') return nullptr;
  // 12 am becomes 0 and 12 pm stays 12, while 3 pm becomes 15. An hour such as 15 with pm becomes
  // 27 and fails the range test below.
  if (hour == 12) {
    if (designator && !pmFlag) hour = 0;
  } else if (pmFlag) {
    hour += 12;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || !(seconds >= 0) || seconds >= 60)
    return nullptr;
  TimeRec t;
  int whole = static_cast<int>(seconds);
  t.hour = static_cast<std::int8_t>(hour);
  t.minute = static_cast<std::uint8_t>(minute);
  t.second = static_cast<std::uint8_t>(whole);
  double ms = std::floor((seconds - whole) * 1000.0 + 0.5);
  t.milliseconds = static_cast<std::uint16_t>(ms);
  if (!IsValidTime(&t)) return nullptr;
  *out = t;
  return out;
}

// ---- Datetimes ----

void SetClockOverride(const DateTimeRec *local) {
  // Null returns to the system clock. A pinned clock does not advance: each reading gives the same
  // copy.
  g_clockPinned = local != nullptr;
  if (local) g_pinnedClock = *local;
}

void GetLocalDateTime(DateTimeRec *out) {
  if (g_clockPinned) {
    *out = g_pinnedClock;
    return;
  }
  if (!ReadClock(out)) {
    // If the clock cannot be read, out still gets a complete datetime, so callers never find it
    // unfilled.
    out->date = DateRec{3001, 1, 1};
    out->time = TimeRec{0, 0, 0, 0};
  }
}

// Milliseconds and seconds count from day 0; the datetimes of January and February of
// year 0 come before it and count negative.
std::int64_t DateTimeToMilliseconds(const DateTimeRec *dt) {
  // -1 is also the true count of the last millisecond before day 0, so the number alone cannot
  // prove a datetime unset.
  if (!dt || !IsDateTimeSet(*dt) || dt->date.year < 0) return -1;
  std::int32_t day = DayNumberFromDate(&dt->date);
  // Widened before multiplying: in 32 bits the product would overflow from day 25 on.
  return static_cast<std::int64_t>(day) * kMillisecondsPerDay + TimeToMilliseconds(&dt->time);
}

int DateTimeFromMilliseconds(std::int64_t ms, DateTimeRec *out) {
  ClearDateTime(out);
  // Whole days rounded down, so that the rest is a time of day also before day 0.
  std::int64_t days = ms / kMillisecondsPerDay;
  std::int64_t rest = ms % kMillisecondsPerDay;
  // For -1 the division gives day 0 and rest -1, which becomes day -1 and rest 86399999.
  if (rest < 0) {
    rest += kMillisecondsPerDay;
    days -= 1;
  }
  if (days > INT32_MAX || days < INT32_MIN) days = INT32_MIN;   // no date that far: refused below
  int okDate = DateFromDayNumber(static_cast<std::int32_t>(days), &out->date);
  int okTime = okDate && TimeFromMilliseconds(static_cast<std::int32_t>(rest), &out->time);
  // Both halves are cleared together, so a failure never leaves a date without its time.
  if (!okTime) ClearDateTime(out);
  return okDate && okTime;
}

double DateTimeToSeconds(const DateTimeRec *dt) {
  if (!dt || !IsDateTimeSet(*dt) || dt->date.year < 0) return -1.0;
  std::int32_t day = DayNumberFromDate(&dt->date);
  return day * 86400.0 + TimeToSeconds(&dt->time);
}

int DateTimeFromSeconds(double seconds, DateTimeRec *out) {
  ClearDateTime(out);
  // NaN would pass both comparisons below and reach the cast, so it is turned into a day number
  // that is refused.
  double days = std::isnan(seconds) ? INT32_MIN : std::floor(seconds / 86400.0);
  if (days > INT32_MAX || days < kFirstDayNumber) {
    DateFromDayNumber(INT32_MIN, &out->date);   // posts 854
    return 0;
  }
  if (!DateFromDayNumber(static_cast<std::int32_t>(days), &out->date)) return 0;
  // Since the days were rounded down, the rest counts forward from midnight: -1.5 gives day -1 and
  // 86398.5 seconds, or 23:59:58.500.
  return SecondsToTimeRec(seconds - days * 86400.0, &out->time);
}

namespace {

// A set datetime moved by a signed count of milliseconds; a move beyond the calendar
// clears it with 854.
DateTimeRec *MoveDateTime(std::int64_t ms, bool subtract, DateTimeRec *dt) {
  if (!IsDateTimeSet(*dt)) return dt;
  const std::int64_t now = DateTimeToMilliseconds(dt);
  std::int64_t moved;
  // A negative year is treated as overflow, because DateTimeToMilliseconds answers -1 for it and
  // that would be moved as if it were a real count.
  bool overflow = dt->date.year < 0 || (subtract ? __builtin_sub_overflow(now, ms, &moved)
                                                 : __builtin_add_overflow(now, ms, &moved));
  // This count lies far outside the calendar, so the conversion below does the clearing and the
  // posting.
  if (overflow) moved = INT64_MIN;
  DateTimeFromMilliseconds(moved, dt);
  return dt;
}

}  // namespace

DateTimeRec *AddToDateTime(std::int64_t ms, DateTimeRec *dt) { return MoveDateTime(ms, false, dt); }

DateTimeRec *SubtractFromDateTime(std::int64_t ms, DateTimeRec *dt) {
  // Passed as a flag rather than negated, as the most negative 64-bit amount has no positive
  // counterpart.
  return MoveDateTime(ms, true, dt);
}

std::int64_t DateTimeDifference(const DateTimeRec *a, const DateTimeRec *b) {
  return DateTimeToMilliseconds(a) - DateTimeToMilliseconds(b);
}

int CompareDateTimes(const DateTimeRec *a, const DateTimeRec *b) {
  bool sa = IsDateTimeSet(*a), sb = IsDateTimeSet(*b);
  if (!sa && !sb) return 0;
  if (sa != sb) return -2;
  // The times decide only between equal dates.
  int order = CompareDates(&a->date, &b->date);
  if (order != 0) return order;
  return CompareTimes(&a->time, &b->time);
}

std::int64_t DateTimeToNumber(const DateTimeRec *dt) {
  if (!dt || !IsDateTimeSet(*dt)) return -1;
  // 5 March 2024, 01:02:03.004 gives 20240305010203004, so numbers of set datetimes sort in time
  // order.
  return static_cast<std::int64_t>(DateToNumber(&dt->date)) * 1000000000LL +
         TimeToNumber(&dt->time);
}

int DateTimeFromNumber(std::int64_t number, DateTimeRec *out) {
  ClearDateTime(out);
  // Zero counts as unset here, unlike in TimeFromNumber where it is midnight, because it holds no
  // date.
  if (number <= 0) return 1;
  std::int64_t datePart = number / 1000000000LL;
  std::int32_t timePart = static_cast<std::int32_t>(number % 1000000000LL);
  int okDate;
  // Tested before the narrowing cast, which could otherwise turn an oversized date part into a
  // plausible one.
  if (datePart > INT32_MAX) {
    PostBadTime();
    okDate = 0;
  } else {
    okDate = DateFromNumber(static_cast<std::int32_t>(datePart), &out->date);
  }
  // Decoded even after a bad date, so a bad time is reported as well.
  int okTime = TimeFromNumber(timePart, &out->time);
  if (!okDate) out->date = DateRec{};
  return okDate && okTime;
}

int ParseDateTimeCompact(int length, DateTimeRec *out, const char *text) {
  return ParseDateTimeDigits(text, length, out);
}

int ParseDateTimeDigits(const char *text, int length, DateTimeRec *out) {
  if (!text) return 0;
  if (length == 17 && AllDigits(text, 17))
    return DateTimeFromNumber(DigitsValue(text, 17), out);
  if (length == 18 && AllDigits(text, 14) && text[14] == '.' && AllDigits(text + 15, 3))
    return DateTimeFromNumber(DigitsValue(text, 14) * 1000 + DigitsValue(text + 15, 3), out);
  return 0;
}

DateTimeRec *ParseDateTimeText(const char *text, DateTimeRec *out) {
  if (!text) {
    ClearDateTime(out);
    return nullptr;
  }
  int length = static_cast<int>(std::strlen(text));
  // Seventeen zeros convert with success but leave the record unset, which as a text is no
  // datetime, so the answer is null.
  if (ParseDateTimeDigits(text, length, out)) return IsDateTimeSet(*out) ? out : nullptr;
  // A digit text that was refused may have filled one half of out.
  ClearDateTime(out);
  DateRec date;
  const char *end = nullptr;
  if (!ParseDateTextCore(text, &date, &end)) return nullptr;
  const char *p = end ? end : text + length;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') ++p;
  // A date with no text after it means midnight. Date and time are gathered in locals, so a bad
  // time leaves out cleared.
  TimeRec time{0, 0, 0, 0};
  if (*p != '\0' && !ParseTimeText(p, &time)) return nullptr;
  out->date = date;
  out->time = time;
  return out;
}

}  // namespace cv

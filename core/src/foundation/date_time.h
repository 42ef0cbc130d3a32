// Dates, times of day and datetimes.
//
// A date is {year, month, day}; arithmetic goes through day numbers of the proleptic
// Gregorian calendar, day 0 being 1 March of year 0 (1 January 1970 is day 719468).
// A time is {milliseconds, second, minute, hour} with hour -1 for "no time"; arithmetic
// goes through milliseconds of the day. Dates, times and datetimes are also exchanged as
// the integers yyyymmdd, hhmmssfff and yyyymmdd * 10^9 + hhmmssfff, and as text.
//
// Failures post message 854 (severity 4) where noted; the text readers post nothing and
// leave the record cleared.
#pragma once

#include <cstdint>

namespace cv {

constexpr std::uint16_t kDateWindowOff = 65535;
constexpr std::int32_t kMillisecondsPerDay = 86400000;

struct DateRec {
  std::int16_t year;
  std::uint8_t month;   // 1..12, 0 for no date
  std::uint8_t day;     // 1..31, 0 for no date
};

struct TimeRec {
  std::uint16_t milliseconds;  // 0..999
  std::uint8_t second;         // 0..59
  std::uint8_t minute;         // 0..59
  std::int8_t hour;            // 0..23, -1 for no time
};

struct DateTimeRec {
  DateRec date;
  TimeRec time;
};

// The format settings of the Set Format and Set Date Window statements: every loaded
// program carries its own, and the session holds one more for statements run outside
// programs. dateFormat and numberFormat: 0 the locale's forms, non-zero the neutral
// ones. dateWindow: 0..99, or kDateWindowOff.
struct FormatSettings {
  std::uint16_t dateWindow = kDateWindowOff;
  std::uint16_t dateFormat = 0;
  std::uint16_t numberFormat = 0;
};

// The running program's settings, or null when no program is current. The language
// engine installs the provider; without one the session's settings are in force.
using ProgramFormatSettingsProvider = FormatSettings *(*)();
void SetProgramFormatSettingsProvider(ProgramFormatSettingsProvider provider);
FormatSettings *GetSessionFormatSettings();
FormatSettings *GetFormatSettingsInForce();   // the program's, else the session's

// ---- Dates ----

inline bool IsDateSet(const DateRec &d) { return d.month != 0 && d.day != 0; }
inline void ClearDate(DateRec *d) { *d = DateRec{}; }
bool IsLeapYear(int year);

// Day 0 is 1 March of year 0; January and February of year 0 have the day numbers
// -60 to -1, so 29 February of year 0 shares -1 with an unset date: ask IsDateSet first.
constexpr std::int32_t kFirstDayNumber = -60;                 // 1 January of year 0
std::int32_t DayNumberFromDate(const DateRec *date);          // -1 when unset or year < 0
int DateFromDayNumber(std::int32_t dayNumber, DateRec *out);  // 854 below kFirstDayNumber
int DaysInMonth(int month, int leap);
DateRec *AddDays(std::int32_t days, DateRec *date);
DateRec *SubtractDays(std::int32_t days, DateRec *date);
std::int32_t DaysBetween(const DateRec *a, const DateRec *b);
int CompareDates(const DateRec *a, const DateRec *b);         // -1/0/1, -2 one unset
std::int32_t DateToNumber(const DateRec *date);               // yyyymmdd
int DateFromNumber(std::int32_t number, DateRec *out);        // 0: unset and success
void GetCurrentDate(DateRec *out);
int WeekdayOfDayNumber(std::int32_t dayNumber);               // 1 Sunday .. 7 Saturday

std::uint16_t GetDateWindow();                  // the session's window
std::uint16_t SetDateWindow(unsigned value);    // stores 0..99 or 65535; returns the window
std::uint16_t GetDateWindowInForce();           // the running program's, else the session's
bool IsDateWindowOff(unsigned value);
bool IsValidDateWindow(unsigned value);
void ApplyDateWindow(int *year);

int ParseDateCompact(int length, const char *text, DateRec *out);
int ParseDateTextFields(const char *text, DateRec *out);
// Reads a date text in the compact form, the neutral form (date format setting 1) or the
// locale's order. With `end` given, text may follow the date and *end receives where
// the date ended. Returns out, or null (date cleared).
DateRec *ParseDateTextCore(const char *text, DateRec *out, const char **end);
DateRec *ParseDateText(const char *text, DateRec *out);

// ---- Times ----

inline bool IsTimeSet(const TimeRec &t) { return t.hour >= 0; }
inline void ClearTime(TimeRec *t) { *t = TimeRec{0, 0, 0, -1}; }

std::int32_t TimeToMilliseconds(const TimeRec *time);           // -1 when unset
int TimeFromMilliseconds(std::int32_t ms, TimeRec *out);
double TimeToSeconds(const TimeRec *time);                      // -1.0 when unset
int SecondsToTimeRec(double seconds, TimeRec *out);
bool IsValidTime(const TimeRec *time);
TimeRec *AddToTime(std::int32_t ms, TimeRec *time);
TimeRec *SubtractFromTime(std::int32_t ms, TimeRec *time);
std::int32_t TimeDifference(const TimeRec *a, const TimeRec *b);
int CompareTimes(const TimeRec *a, const TimeRec *b);
std::int32_t TimeToNumber(const TimeRec *time);                 // hhmmssfff, -1 unset
int TimeFromNumber(std::int32_t number, TimeRec *out);
void GetCurrentTimeRec(TimeRec *out);

int ParseTimeCompact(int length, const char *text, TimeRec *out);
int ParseTimeDigits(const char *text, int length, TimeRec *out);
int MatchAmPm(const char *text, const char *am, const char *pm);
int ParseTimeFields(const char *text, const char *am, const char *pm, int *length,
                    int *designator, int *pmFlag);
TimeRec *ParseTimeText(const char *text, TimeRec *out);

// ---- Datetimes ----

inline bool IsDateTimeSet(const DateTimeRec &dt) {
  return IsDateSet(dt.date) && dt.time.hour >= 0;
}
inline void ClearDateTime(DateTimeRec *dt) {
  dt->date = DateRec{};
  ClearTime(&dt->time);
}

// The local clock; 1 January 3001 00:00:00 when the clock cannot be converted.
void GetLocalDateTime(DateTimeRec *out);
// Tests pin the local clock to a datetime; null returns to the real clock.
void SetClockOverride(const DateTimeRec *local);

std::int64_t DateTimeToMilliseconds(const DateTimeRec *dt);
int DateTimeFromMilliseconds(std::int64_t ms, DateTimeRec *out);
double DateTimeToSeconds(const DateTimeRec *dt);
int DateTimeFromSeconds(double seconds, DateTimeRec *out);
DateTimeRec *AddToDateTime(std::int64_t ms, DateTimeRec *dt);
DateTimeRec *SubtractFromDateTime(std::int64_t ms, DateTimeRec *dt);
std::int64_t DateTimeDifference(const DateTimeRec *a, const DateTimeRec *b);
int CompareDateTimes(const DateTimeRec *a, const DateTimeRec *b);
std::int64_t DateTimeToNumber(const DateTimeRec *dt);
int DateTimeFromNumber(std::int64_t number, DateTimeRec *out);

int ParseDateTimeCompact(int length, DateTimeRec *out, const char *text);
int ParseDateTimeDigits(const char *text, int length, DateTimeRec *out);
DateTimeRec *ParseDateTimeText(const char *text, DateTimeRec *out);

}  // namespace cv

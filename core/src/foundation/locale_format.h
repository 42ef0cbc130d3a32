// The user's locale (number, date and time formats) and the text forms of numbers,
// dates and times.
//
// Program-form text is independent of the user: numbers with "." and no grouping, dates
// yyyymmdd, times HHmmssfff. The localised form follows the locale read at start-up,
// unless the Set Format settings in force chose the neutral forms. All texts are in the
// system character set and bounded by the caller's size.
#pragma once

#include <cstdint>

#include "foundation/date_time.h"

namespace cv {

struct LocaleSettings {
  // Numbers.
  char decimalSymbol = '.';
  char thousandsSymbol = ',';       // 0: none
  std::uint16_t digitGrouping = 3;
  // Dates: order 0 month-day-year, 1 day-month-year, 2 year-month-day (5 year-day-month).
  std::uint16_t dateOrder = 0;
  char dateSep1[4] = "/";
  char dateSep2[4] = "/";
  char dateParseSep1[4] = "/";     // trimmed, lower-cased
  char dateParseSep2[4] = "/";
  char shortDatePicture[64] = "M/d/yyyy";
  char longDatePicture[64] = "dddd, MMMM d, yyyy";
  // Times.
  char timePicture[64] = "h:mm:ss tt";
  char am[20] = "AM";
  char pm[20] = "PM";
  char amLower[20] = "am";
  char pmLower[20] = "pm";
  std::uint16_t twelveHour = 1;
  std::uint16_t markBefore = 0;
  char timeSep1[4] = ":";
  char timeSep2[4] = ":";
  char timeParseSep1[4] = ":";
  char timeParseSep2[4] = ":";
  // Names for date pictures (system character set).
  char monthNames[12][32] = {};
  char monthAbbrevs[12][16] = {};
  char dayNames[7][32] = {};       // Sunday first
  char dayAbbrevs[7][16] = {};
  char countryAbbrev[8] = {};
};

// The neutral settings (what a locale without its own forms uses).
LocaleSettings NeutralLocaleSettings();
// The settings read at start-up (or set by a test).
const LocaleSettings &GetLocaleSettings();
void SetLocaleSettings(const LocaleSettings &settings);

// Start-up: read the process locale (LC_NUMERIC / LC_TIME of the environment) into the
// settings. Each returns 0 when a field could not be read, keeping the default for it.
int InitNumberLocale();
int InitDateLocale();
int InitTimeLocale();
void FreeTimeLocale();
// Sets the C library's numeric category back to "C" when something changed it.
void ResetNumericLocale();

enum LocaleField {
  kLocaleDecimal = 1,
  kLocaleThousands,
  kLocaleGrouping,
  kLocaleDateSeparator,
  kLocaleShortDate,
  kLocaleLongDate,
  kLocaleTimeFormat,
  kLocaleTimeSeparator,
  kLocaleAm,
  kLocalePm,
  kLocaleCountryAbbrev,
};
int GetLocaleInfoText(int field, char *destination, int size);   // 1008 when too small
int GetCountryAbbreviation(char *destination, int size);

// ---- Numbers ----

char GetDecimalSymbol();
char GetThousandsSymbol();
int GetDigitGrouping();
void FormatDoubleG(double d, char *destination, int size, int localise);
void FormatDoubleDefault(double d, char *destination, int size);
void FormatDecimalText(double d, char *destination, int size, int localise);
void FormatDouble12(double d, char *destination, int size);
void LocalizeNumberText(char *text, int size);
int InsertDigitGrouping(char *text, int size, char separator, int group);
void DelocalizeNumberText(char *text);
void RemoveCharAll(char *text, char c);

// ---- Dates ----

int FormatDateByOrder(char *destination, int size, const DateRec *date, int order,
                      const char *sep1, const char *sep2, char *pattern);
int FormatDateWithPattern(char *destination, int size, const DateRec *date, int order,
                          const char *sep1, const char *sep2);
void FormatDateValue(char *destination, int size, int localise, const DateRec *date);
// Windows-style date pictures: d dd ddd dddd M MM MMM MMMM y yy yyyy, '...' literal.
int FormatDateLocale(char *destination, int size, const DateRec *date, const char *picture);
int GetLocaleDateFormat(char *destination, int size, int which);   // 0 short, 1 long
void GetDateOrderAndSeparators(int useLocale, int *order, char *sep1, char *sep2);

// ---- Times ----

// Windows-style time pictures: h hh H HH m mm s ss t tt, '...' literal; other
// characters are copied. A null time formats midnight.
int FormatTimeLocale(char *destination, int size, const TimeRec *time, const char *picture);
int FormatTimeMillis(char *destination, int size, const TimeRec *time, const char *picture);
void FormatTimeValue(char *destination, int size, int localise, const TimeRec *time);
void FormatTimeText(const TimeRec *time, char *destination, int size, int localise);
void GetTimeFormatPattern(int useLocale, char *destination, int size);
// Output pointers may be null; am/pm 20 bytes, separators 4 bytes.
void GetTimeFormatParts(int useLocale, int *twelveHour, int *markBefore, char *am,
                        char *pm, char *sep1, char *sep2);
void GetTimeParseParts(int useLocale, int *twelveHour, int *markBefore, char *am,
                       char *pm, char *sep1, char *sep2);

// ---- Dates with times ----

void FormatDateTimeValue(char *destination, int size, const DateTimeRec *dt, int localise);
void FormatDateTimeLocale(char *destination, int size, const DateTimeRec *dt, int localise);
void FormatDateTimeWithPattern(char *destination, int size, const DateTimeRec *dt, int order,
                               const char *sep1, const char *sep2, const char *timePicture);

}  // namespace cv

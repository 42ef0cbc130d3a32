// Access field types and the conversion of their values into columns: the column a Jet
// field becomes, the check that a registered table's columns still fit its fields, and
// the OLE Automation date arithmetic of Date fields, done here rather than by the library
// (whose own text of a date before 30 December 1899 is wrong).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tables/formats/access/access_tables.h"
#include "foundation/charset.h"
#include "foundation/date_time.h"
#include "foundation/mbstring.h"
#include "foundation/value.h"

namespace cv {

namespace {
namespace access_field_types {

// Turns the cells of an Access table into column values and works out the dates on the way. Dates
// go through a day count from 1 January of year 1, which both directions share, so OleDateToParts
// and OleDateFromParts agree on leap years. When columns are made, AccessColumnFromField picks a
// type for each field; AccessColumnMatchesField later checks stored columns against the fields,
// and AccessCellToColumn fills them row by row. SyncAccessRowKeys stands apart and keeps the row
// numbers of keyed tables stable.
constexpr int kCumulativeDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1 January of year 1 (proleptic Gregorian) to the given date.
long DaysFromCivil(long year, int month, int day) {
  // Counts the full years before this one, with one leap day for every fourth, less the centuries,
  // plus every fourth century. For 30 December 1899, y is 1898: 692770 + 474 - 18 + 4 + 334 + 29 =
  // 693593.
  const long y = year - 1;
  long days = y * 365 + y / 4 - y / 100 + y / 400;
  days += kCumulativeDays[month - 1] + (month > 2 && IsLeap(year) ? 1 : 0);
  return days + day - 1;
}

// Day 0 of the OLE dates: 30 December 1899.
const long kOleEpoch = DaysFromCivil(1899, 12, 30);

void ClearTextColumn(FieldDef *c) {
  char *block = GetValueString(&c->value);
  if (block) block[0] = 0;
}

// The new value is made before the old one is freed. A number the column's type cannot take leaves
// a zeroed value that still has the right tag.
void SetNumber(FieldDef *c, double d) {
  Value v{};
  if (!SetValueFromDouble(d, c->type, &v)) {
    v = Value{};
    v.tag = c->type;
  }
  FreeValue(&c->value);
  c->value = v;
}

}  // namespace access_field_types
}  // namespace

// The whole part counts days and the fraction is a time of day that runs forward even in negative
// values: -1.25 is 29 December 1899 at 06:00, not 28 December at 18:00.
bool OleDateToParts(double value, OleDateParts *out) {
  using namespace access_field_types;
  // The bounds are 1 January 100 and the end of 31 December 9999. NaN passes both comparisons, so
  // it needs the finite test.
  if (!out || !std::isfinite(value) || value < -657434.0 || value > 2958465.999999) return false;
  // Half a second, with the value's sign, rounds the time to the nearest second.
  const double rounded = value + (value < 0 ? -1.0 : 1.0) / 172800.0;
  const double whole = std::trunc(rounded);
  long dayNumber = static_cast<long>(whole);
  long seconds = static_cast<long>(std::fabs(rounded - whole) * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  // Days from 1 January of year 1, split by the 400-, 100- and 4-year cycles.
  long n = dayNumber + kOleEpoch;
  if (n < 0) return false;
  const long weekday = (n + 1) % 7;  // 1 January of year 1 was a Monday
  const long c400 = n / 146097;
  n %= 146097;
  long c100 = n / 36524;
  // The last day of a 400-year cycle has n = 146096, and 146096 / 36524 gives 4; it still belongs
  // to the fourth century, number 3.
  if (c100 == 4) c100 = 3;
  n -= c100 * 36524;
  const long c4 = n / 1461;
  n %= 1461;
  long c1 = n / 365;
  // Likewise 31 December of a leap year has n = 1460, which would divide into a fifth year; held
  // at 3, it leaves n = 365, the 366th day.
  if (c1 == 4) c1 = 3;
  n -= c1 * 365;
  const long year = c400 * 400 + c100 * 100 + c4 * 4 + c1 + 1;
  const bool leap = IsLeap(year);
  int month = 1;
  while (month < 12) {
    // n is the day of the year from 0. In a leap year n = 59 passes January (31), stops at
    // February (60), and gives day 59 - 31 + 1 = 29.
    const long next = kCumulativeDays[month] + (month >= 2 && leap ? 1 : 0);
    if (n < next) break;
    ++month;
  }
  const long before = kCumulativeDays[month - 1] + (month > 2 && leap ? 1 : 0);
  out->year = static_cast<int>(year);
  out->month = month;
  out->day = static_cast<int>(n - before + 1);
  out->dayOfYear = static_cast<int>(n + 1);
  // Sunday is 1 and Saturday 7.
  out->weekday = static_cast<int>(weekday) + 1;
  out->hour = static_cast<int>(seconds / 3600);
  out->minute = static_cast<int>(seconds / 60 % 60);
  out->second = static_cast<int>(seconds % 60);
  return true;
}

// Years 0 to 99 mean 1900 to 1999. On false *out is left as it was.
bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, double *out) {
  using namespace access_field_types;
  if (year >= 0 && year < 100) year += 1900;
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // The month has been checked by now, so both indexes stay inside the table.
  const int length = kCumulativeDays[month] - kCumulativeDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > length || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  const long dayNumber = DaysFromCivil(year, month, day) - kOleEpoch;
  // Before day 0 the time is taken away, to match the reading above: 29 December 1899 at 06:00 is
  // -1 - 0.25 = -1.25.
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  *out = dayNumber < 0 ? static_cast<double>(dayNumber) - time : static_cast<double>(dayNumber) + time;
  return true;
}

// Loading a source counts its columns by this test, so a type added here also needs its case in
// AccessColumnFromField and AccessColumnMatchesField, or the columns no longer line up with the
// fields.
bool IsReadableJetType(int type) {
  switch (type) {
    case kJetBoolean: case kJetByte: case kJetInteger: case kJetLong: case kJetCurrency:
    case kJetSingle: case kJetDouble: case kJetDate: case kJetText:
      return true;
    default:
      return false;
  }
}

bool AccessColumnFromField(const AccessField &field, bool key, FieldDef *out) {
  if (!out || !IsReadableJetType(field.type) || field.name.empty()) return false;
  *out = FieldDef{};
  strcpyn(out->name, field.name.c_str(), sizeof out->name);
  switch (field.type) {
    case kJetText:
      out->type = kTagChar;
      // Text fields hold up to 255 characters, columns 254: the longest are shown cut.
      out->width = field.size < 1 ? 1 : field.size > 254 ? 254 : field.size;
      break;
    case kJetBoolean: out->type = kTagLogical; out->width = 1; break;
    // Currency cells arrive as whole ten-thousandths, hence the four decimals.
    case kJetCurrency: out->type = kTagDecimal; out->width = 20; out->decimals = 4; break;
    case kJetLong: out->type = kTagInteger; out->width = 4; break;
    case kJetByte:
    case kJetInteger: out->type = kTagSmallInt; out->width = 2; break;
    case kJetSingle:
    case kJetDouble: out->type = kTagFloat; out->width = 8; break;
    case kJetDate: out->type = kTagDateTime; out->width = 8; break;
    default: return false;
  }
  // Nothing of an Access table is written; the key is marked as every read-only key is.
  if (key) out->readOnly = 1;
  return true;
}

bool AccessColumnMatchesField(const AccessField &field, const FieldDef &column) {
  switch (field.type) {
    case kJetBoolean: return column.type == kTagLogical;
    case kJetByte:
    case kJetInteger: return column.type == kTagSmallInt;
    case kJetLong: return column.type == kTagInteger;
    case kJetCurrency: return column.type == kTagDecimal;
    case kJetSingle:
    case kJetDouble: return column.type == kTagFloat;
    // A Date field may stand behind any of the three, since AccessCellToColumn can fill each from
    // the same value.
    case kJetDate: return column.type == kTagDate || column.type == kTagTime || column.type == kTagDateTime;
    case kJetText:
      return column.type == kTagChar || column.width == (field.size > 254 ? 254 : field.size);
    default: return false;
  }
}

// The column's type chooses the branch, and the field's type says whether the cell's number,
// integer or text is read.
void AccessCellToColumn(const AccessField &field, const AccessCell &cell, const std::string &text,
                        FieldDef *c) {
  using namespace access_field_types;
  if (c->type == kTagChar) {
    // Emptied first, so a null cell shows as empty text and not as the previous row's.
    ClearTextColumn(c);
    char *block = GetValueString(&c->value);
    if (!block || cell.null) return;
    std::string shown = text;
    if (field.type != kJetText) {
      // A registered column made Char over another field shows the number.
      char number[64];
      if (field.type == kJetDate || field.type == kJetSingle || field.type == kJetDouble)
        std::snprintf(number, sizeof number, "%.15g", cell.number);
      else if (field.type == kJetCurrency)
        std::snprintf(number, sizeof number, "%.4f", static_cast<double>(cell.integer) / 10000.0);
      else
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(cell.integer));
      shown = number;
    }
    const std::size_t width = static_cast<std::size_t>(c->width > 0 ? c->width : 0);
    // At most the column's width is asked for, and the block must have room for that and the
    // closing zero.
    const std::size_t n = WholeCharsPrefix(SystemCharset(), shown.data(), shown.size(), width);
    std::memcpy(block, shown.data(), n);
    block[n] = 0;
    TrimTrailingSpace(block);
    return;
  }
  if (c->type == kTagDate || c->type == kTagTime || c->type == kTagDateTime) {
    FreeValue(&c->value);
    c->value = Value{};
    c->value.tag = c->type;
    DateRec date{};
    TimeRec time{};
    // An hour of -1 marks "no time"; it stays for a null cell, a field that is no Date, or a value
    // OleDateToParts refuses.
    time.hour = -1;
    OleDateParts p;
    if (!cell.null && field.type == kJetDate && OleDateToParts(cell.number, &p)) {
      date.year = static_cast<std::int16_t>(p.year);
      date.month = static_cast<std::uint8_t>(p.month);
      date.day = static_cast<std::uint8_t>(p.day);
      time.hour = static_cast<std::int8_t>(p.hour);
      time.minute = static_cast<std::uint8_t>(p.minute);
      time.second = static_cast<std::uint8_t>(p.second);
    }
    if (c->type == kTagDate) c->value.u.date = date;
    else if (c->type == kTagTime) c->value.u.time = time;
    else if (time.hour < 0) c->value.u.dateTime.time.hour = -1;  // no date either
    else c->value.u.dateTime = DateTimeRec{date, time};
    return;
  }
  if (c->type == kTagLogical) {
    FreeValue(&c->value);
    c->value = Value{};
    c->value.tag = kTagLogical;
    c->value.u.logical = !cell.null && cell.integer != 0 ? 1 : 0;
    return;
  }
  // A null cell becomes 0 in a numeric column.
  double d = 0;
  if (!cell.null) {
    switch (field.type) {
      case kJetCurrency: d = static_cast<double>(cell.integer) / 10000.0; break;
      case kJetSingle:
      case kJetDouble:
      case kJetDate: d = cell.number; break;
      default: d = static_cast<double>(cell.integer); break;
    }
  }
  SetNumber(c, d);
}

// Entry n - 1 holds the key of row n, so entries are only added at the end and rows keep their
// numbers. With entries {3, 5} and records {9, 5, 7}, the result is {3, 5, 7, 9}. True tells the
// caller that the row key file needs writing.
bool SyncAccessRowKeys(const std::vector<std::int32_t> &recordKeys, std::vector<std::int32_t> *entries) {
  std::int32_t highest = 0;
  // Without this flag the starting 0 would count as the highest key, and a table with only
  // negative keys would get no rows.
  bool any = false;
  for (std::int32_t k : *entries)
    if (k != 0 && (!any || k > highest)) {
      highest = k;
      any = true;
    }
  std::vector<std::int32_t> fresh;
  for (std::int32_t k : recordKeys)
    if (k != 0 && (!any || k > highest)) fresh.push_back(k);
  if (fresh.empty()) return false;
  // std::unique drops only neighbouring duplicates, so the sort must come first; it also gives new
  // rows ascending keys.
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
  entries->insert(entries->end(), fresh.begin(), fresh.end());
  return true;
}

}  // namespace cv

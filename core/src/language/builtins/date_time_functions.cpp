// Date and time built-in functions: the clock, the parts of dates and datetimes, the
// numeric date forms, the date window and the clock time as text.
#include <cstdio>

#include "language/builtins/builtin_table.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"

namespace cv {

namespace {

bool IsNumericArgument(const Value *v) { return IsNumberTag(v->tag); }

}  // namespace

int EvalCurDate(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  DateRec today{};
  GetCurrentDate(&today);
  MakeValue(slot, kTagDate, &today);
  return 1;
}

int EvalCurDateTime(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  DateTimeRec now{};
  GetLocalDateTime(&now);
  now.time.milliseconds = 0;
  MakeValue(slot, kTagDateTime, &now);
  return 1;
}

int EvalDatePart(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  const std::uint16_t id = BuiltinId(row);
  if (id == 263) {  // NumberToDate: yyyymmdd
    if (!IsNumericArgument(arg)) return PostBadArgument(row, 1);
    std::int32_t number = 0;
    if (!ValueToLong(arg, &number)) return PostBadArgument(row, 1);
    DateRec date{};
    int ok = DateFromNumber(number, &date);
    FreeValue(arg);
    if (!ok) {
      MakeValue(arg, kTagLogical, 0);
      return PostBadArgument(row, 1);
    }
    MakeValue(arg, kTagDate, &date);
    return 1;
  }
  DateRec date{};
  if (!ValueToDate(arg, &date)) return PostBadArgument(row, 1);
  int part = 0;
  switch (id) {
    case 258: part = date.day; break;
    case 259: part = date.month; break;
    case 260: part = date.year; break;
    case 262: {
      part = IsDateSet(date) ? WeekdayOfDayNumber(DayNumberFromDate(&date)) : 0;
      break;
    }
    default: return PostBadArgument(row, 1);
  }
  FreeValue(arg);
  MakeValue(arg, kTagSmallInt, part);
  return 1;
}

int EvalDateWindow(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int16_t which = 0;
  if (!ValueToShort(arg, &which)) return PostBadArgument(row, 1);
  std::uint16_t window;
  if (which == 1) {
    window = GetDateWindow();
  } else if (which == 2) {
    window = GetDateWindowInForce();
  } else {
    return PostArgumentOutOfRange(row, 1);
  }
  FreeValue(arg);
  // Stored as a SmallInt: an off window (65535) reads as -1.
  MakeValue(arg, kTagSmallInt, static_cast<int>(static_cast<std::int16_t>(window)));
  return 1;
}

int EvalDateTimePart(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  const std::uint16_t id = BuiltinId(row);
  if (id == 3143) {  // NumberToDateTime: yyyymmddhhmmssfff
    if (!IsNumericArgument(arg)) return PostBadArgument(row, 1);
    std::int64_t number = 0;
    if (!ValueToInt64(arg, &number)) return PostBadArgument(row, 1);
    DateTimeRec dt{};
    int ok = DateTimeFromNumber(number, &dt);
    FreeValue(arg);
    if (!ok) {
      MakeValue(arg, kTagLogical, 0);
      return PostBadArgument(row, 1);
    }
    MakeValue(arg, kTagDateTime, &dt);
    return 1;
  }
  DateTimeRec dt{};
  if (!ValueToDateTime(arg, &dt)) return PostBadArgument(row, 1);
  FreeValue(arg);
  if (id == 3144) {
    MakeValue(arg, kTagDate, &dt.date);
  } else {
    MakeValue(arg, kTagTime, &dt.time);
  }
  return 1;
}

int EvalMakeDateTime(Value **top, const BuiltinFunctionRow *row) {
  Value *a = BuiltinArgument(*top, row, 1);
  Value *b = BuiltinArgument(*top, row, 2);
  DateTimeRec dt{};
  if (!ValueToDate(a, &dt.date)) return PostBadArgument(row, 1);
  if (!ValueToTime(b, &dt.time)) return PostBadArgument(row, 2);
  FreeValue(a);
  MakeValue(a, kTagDateTime, &dt);
  return 1;
}

int EvalTime(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int16_t clock = 0;
  if (!ValueToShort(arg, &clock)) return PostBadArgument(row, 1);
  DateTimeRec now{};
  GetLocalDateTime(&now);
  unsigned hour = 0, minute = 0, second = 0;
  if (IsDateTimeSet(now)) {
    hour = static_cast<unsigned>(now.time.hour);
    minute = now.time.minute;
    second = now.time.second;
  }
  if (clock != 24) {
    if (hour > 12) hour -= 12;
    else if (hour == 0) hour = 12;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%2.2u:%2.2u:%2.2u", hour, minute, second);
  FreeValue(arg);
  MakeValue(arg, kTagChar, text);
  return 1;
}

}  // namespace cv

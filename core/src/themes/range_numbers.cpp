// Range numbers: every value a range computation sees becomes a double (dates as day
// numbers, times as seconds, datetimes as days), and breaks go back to the expression's
// type; the rounding of breaks and of sizes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/date_time.h"
#include "foundation/numbers.h"
#include "rect.h"
#include "themes/theme_ranges.h"

namespace cv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kLastSecondOfDay = 86399.999;

// The day number of a set date of the calendar; January and February of year 0 count
// back from day 0 (1 March of year 0), so a negative number is a date too.
bool RangeDayNumber(const DateRec &date, std::int32_t *out) {
  if (!IsDateSet(date) || date.year < 0 || date.month > 12) return false;
  *out = DayNumberFromDate(&date);
  return true;
}

}  // namespace

int ValueToRangeNumber(const Value *value, double *out) {
  if (!value || !out) return 0;
  switch (value->tag) {
    case kTagDate: {
      std::int32_t day = 0;
      if (!RangeDayNumber(value->u.date, &day)) return 0;
      *out = day;
      return 1;
    }
    case kTagTime: {
      const double s = TimeToSeconds(&value->u.time);
      if (s < 0) return 0;
      *out = s;
      return 1;
    }
    case kTagDateTime: {
      std::int32_t day = 0;
      if (!IsDateTimeSet(value->u.dateTime) || !RangeDayNumber(value->u.dateTime.date, &day)) return 0;
      const double s = TimeToSeconds(&value->u.dateTime.time);
      if (s < 0) return 0;
      *out = day + s / kSecondsPerDay;
      return 1;
    }
    default: return ValueToDouble(value, out) ? 1 : 0;
  }
}

int RangeNumberToValue(double number, unsigned tag, Value *out) {
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  switch (tag) {
    case kTagDate: {
      out->tag = kTagDate;
      // Every range number of a date is a day of the calendar, day 0 (1 March of year 0)
      // and the days before it among them: none stands for the empty date.
      const double day = std::round(number);
      if (!(day >= kFirstDayNumber) || day > 2147483647.0) return 0;
      return DateFromDayNumber(static_cast<std::int32_t>(day), &out->u.date) ? 1 : 0;
    }
    case kTagTime:
      out->tag = kTagTime;
      if (number < 0) {
        ClearTime(&out->u.time);
        return 1;
      }
      return SecondsToTimeRec(std::min(number, kLastSecondOfDay), &out->u.time) ? 1 : 0;
    case kTagDateTime: {
      out->tag = kTagDateTime;
      // Before the first day of the calendar: the empty datetime.
      if (number < kFirstDayNumber) {
        ClearDateTime(&out->u.dateTime);
        return 1;
      }
      double whole = std::floor(number);
      double seconds = std::round((number - whole) * kSecondsPerDay * 1000.0) / 1000.0;
      if (seconds >= kSecondsPerDay) {
        whole += 1;
        seconds = 0;
      }
      if (!(whole <= 2147483647.0)) return 0;
      if (!DateFromDayNumber(static_cast<std::int32_t>(whole), &out->u.dateTime.date)) return 0;
      return SecondsToTimeRec(seconds, &out->u.dateTime.time) ? 1 : 0;
    }
    default: return SetValueFromDouble(number, tag == kTagNone ? kTagFloat : tag, out) ? 1 : 0;
  }
}

double RoundRangeBreak(unsigned tag, double value, double step, int up) {
  if (step == 0) return value;
  const double inverse = 1.0 / step;
  double r = (up ? std::ceil(value * inverse) : std::floor(value * inverse)) / inverse;
  if (!NearlyEqualDigits(r, step, 14) && r > -step && r < step) r = 0;
  if (tag == kTagTime) r = std::clamp(r, 0.0, kLastSecondOfDay);
  return r;
}

double RoundSignificant(double value, int digits, int down) {
  if (value == 0) return 0;
  const double p = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - (digits - 1));
  return (down ? std::floor(value / p) : std::ceil(value / p)) * p;
}

double AutoRoundStep(const Value *minValue, const Value *maxValue) {
  if (!minValue || !maxValue) return 1;
  const unsigned a = minValue->tag, b = maxValue->tag;
  if (a == b && (a == kTagDate || a == kTagTime || a == kTagDateTime)) return 1;
  double low = 0, high = 0;
  if (!ValueToRangeNumber(minValue, &low) || !ValueToRangeNumber(maxValue, &high)) return 1;
  const double d = std::fabs(high - low);
  if (d == 0) return 1;
  return std::pow(10.0, std::floor(std::log10(d)) - 2);
}

}  // namespace cv

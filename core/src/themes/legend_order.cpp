// Legend order, from bins to positions. A theme's legend lists its bins top to bottom:
// ranges ascending put bin 1 first, descending the last range first, and "all others"
// (bin 0) always last; an individual-values theme may carry its own order of bins. Charts
// list their expressions, graduated symbols their six sizes, a grid its inflections from 0.
#include "themes/legend_order.h"

#include <cfloat>
#include <initializer_list>

#include "foundation/date_time.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

bool Ascending(const ThemeRecord *theme) { return (theme->rangeFlags & kRangeAscending) != 0; }

bool UsesCustomOrder(const ThemeRecord *theme) { return theme->customOrder && !IsOrderListEmpty(theme); }

int RangesBinToPosition(const ThemeRecord *theme, int bin) {
  if (bin == 0) return theme->rangeCount;
  return Ascending(theme) ? bin - 1 : theme->rangeCount - bin;
}

// Dates as day numbers, times and date-times as seconds, numbers as they are.
bool LegendRangeNumber(const Value *v, double *out) {
  switch (v->tag) {
    case kTagDate:
      // January and February of year 0 have the day numbers below 0.
      if (!IsDateSet(v->u.date) || v->u.date.year < 0 || v->u.date.month > 12) return false;
      *out = DayNumberFromDate(&v->u.date);
      return true;
    case kTagTime: {
      const double s = TimeToSeconds(&v->u.time);
      if (s < 0) return false;
      *out = s;
      return true;
    }
    case kTagDateTime:
      if (!IsDateTimeSet(v->u.dateTime)) return false;
      *out = DateTimeToSeconds(&v->u.dateTime);
      return true;
    default: return IsNumberTag(v->tag) && ValueToDouble(v, out);
  }
}

int LegendRangeNumberToValue(double number, unsigned tag, Value *out) {
  switch (tag) {
    case kTagDate: {
      DateRec d{};
      if (!DateFromDayNumber(static_cast<std::int32_t>(number), &d)) return 0;
      return MakeValue(out, kTagDate, &d);
    }
    case kTagTime: {
      TimeRec t{};
      if (!SecondsToTimeRec(number, &t)) return 0;
      return MakeValue(out, kTagTime, &t);
    }
    case kTagDateTime: {
      DateTimeRec dt{};
      if (!DateTimeFromSeconds(number, &dt)) return 0;
      return MakeValue(out, kTagDateTime, &dt);
    }
    case kTagDecimal: return MakeValue(out, kTagDecimal, number);
    case kTagInteger: case kTagSmallInt: case kTagLargeInt: return SetValueFromDouble(number, tag, out);
    default: return MakeValue(out, kTagFloat, number);
  }
}

int RangeBound(const ThemeRecord *theme, Value *out, bool largest) {
  if (out) ClearValue(out);
  if (!theme || !out || !theme->bins || theme->rangeCount < 1) return 0;
  double best = largest ? -DBL_MAX : DBL_MAX;
  bool any = false;
  for (int i = 1; i <= theme->rangeCount; ++i) {
    for (const Value *v : {&theme->bins[i].minValue, &theme->bins[i].maxValue}) {
      double d = 0;
      if (!LegendRangeNumber(v, &d)) continue;
      any = true;
      if (largest ? d > best : d < best) best = d;
    }
  }
  if (!any) return 0;
  return LegendRangeNumberToValue(best, theme->bins[1].minValue.tag, out);
}

}  // namespace

bool IsOrderListEmpty(const ThemeRecord *theme) { return !theme || ListIsEmpty(&theme->orderList); }

int GetOrderEntry(const ThemeRecord *theme, int i) {
  if (!theme || i < 0) return 0;
  const auto *node = static_cast<const ThemeOrderNode *>(ListNth(&theme->orderList, i));
  return node ? node->bin : 0;
}

int FindOrderEntry(const ThemeRecord *theme, int bin) {
  if (!theme) return 0;
  int position = 0;
  for (const ListNode *n = theme->orderList.first; n; n = n->next, ++position)
    if (reinterpret_cast<const ThemeOrderNode *>(n)->bin == bin) return position;
  return position;
}

int RangeToLegendPosition(const ThemeRecord *theme, int bin) {
  if (!theme) return 0;
  const int themeType = theme->themeType;
  const bool up = Ascending(theme);
  switch (themeType) {
    case kThemeRanges: return RangesBinToPosition(theme, bin);
    case kThemeValues:
      if (UsesCustomOrder(theme)) return FindOrderEntry(theme, bin);
      return RangesBinToPosition(theme, bin);
    case kThemeBar: case kThemePie: return up ? bin - 1 : theme->exprCount - bin;
    case kThemeGraduated: return up ? bin - 1 : kThemeGraduatedBins - bin;
    case kThemeDensity: return 0;
    case kThemeGrid: return up ? bin : theme->rangeCount - bin - 1;
    default: return 0;
  }
}

int SmallestRangeBound(const ThemeRecord *theme, Value *out) { return RangeBound(theme, out, false); }
int LargestRangeBound(const ThemeRecord *theme, Value *out) { return RangeBound(theme, out, true); }

}  // namespace cv

// The mapping between legend positions (top to bottom, 0 first) and a theme's bins, by
// theme type and order, with the custom order list of individual-values themes; and the
// smallest and largest bound of a theme's ranges.
#pragma once

#include "foundation/value.h"

namespace cv {

struct ThemeRecord;

// The legend position of a bin by the theme's type and order, the inverse of
// LegendPositionToRange (theme_record.h). Ranges and individual values show "all others"
// (bin 0) last; charts and graduated symbols have no bin 0; a dot density theme has one
// row; grid inflections count from 0.
int RangeToLegendPosition(const ThemeRecord *theme, int bin);

// The custom order list (the legend order of an individual-values theme's bins).
bool IsOrderListEmpty(const ThemeRecord *theme);
// The bin of entry i; 0 when there is no entry i.
int GetOrderEntry(const ThemeRecord *theme, int i);
// The position of the first entry holding bin; the list's length when none does.
int FindOrderEntry(const ThemeRecord *theme, int bin);

// The smallest (largest) of the bounds of bins 1..rangeCount as range numbers, given back
// as a value of the kind of bin 1's minimum (dates as dates, times as times). 0 when the
// theme has no ranges; *out is then left empty.
int SmallestRangeBound(const ThemeRecord *theme, Value *out);
int LargestRangeBound(const ThemeRecord *theme, Value *out);

}  // namespace cv

// Range labels and legend text: the automatic title and labels of a theme (table and
// expression names, range bounds, chart expressions, graduated samples, the dot value),
// how bounds are printed, and the texts of range keys. Texts the user set (an explicit
// title or subtitle, a label with kBinLabelSet) are kept unless a refresh is forced.
#pragma once

#include "foundation/date_time.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace cv {

// Significant digits for the bounds of the theme (at most 15).
int RangeLabelPrecision(const ThemeRecord *theme);
// Whether bounds are printed with an exponent (magnitudes of 1e9 and beyond).
bool NeedsExponentFormat(const ThemeRecord *theme);
// A bound as legend text: numbers with 9 significant digits (or an exponent with
// precision - 1 decimals) in the user's number format, times rounded to step (with
// milliseconds when step is 0), anything else in the user's format.
void FormatRangeBound(const Value *value, double step, char *buffer, int size, int precision, int exponent);
void FormatRangeBoundDouble(double number, double step, int precision, char *buffer, int size, int exponent);
// Seconds of the day as a time (negative: the empty time).
TimeRec SecondsToTime(double seconds);
// A time pattern with a milliseconds field after its seconds ("fff" after the decimal
// symbol), unless it has one or has no seconds.
void AddMillisToPattern(const char *pattern, char *out, int size);
// A range key as statement text: quoted texts, dates and times as their numbers, numbers
// with 15 significant digits.
void ValueToRangeText(const Value *value, char *buffer, int size);

void SetAutoLegendTitle(ThemeRecord *theme);
void SetAutoRangeLabels(ThemeRecord *theme, int force);
void UpdateAutoLegendText(ThemeRecord *theme, int force);
// After every change of a theme's ranges: swatch flags, graduated sample bins, title,
// subtitle and labels.
void RefreshThemeLegend(ThemeRecord *theme, int force);
void SetGraduatedLegendBins(ThemeRecord *theme);
// Explicit titles, fonts, order, counts and custom labels of one theme onto another.
void CopyLegendSettings(ThemeRecord *to, const ThemeRecord *from);
// What the legend of a theme (from) showed, kept by its changed copy (to): the explicit
// title and subtitle, the three fonts, the columns, the sample size, whether the theme
// shows in the legend and its order (a custom order while every bin holds the values it
// held). The bins' labels are not kept: they belong to the bins the change made.
void KeepLegendSettings(ThemeRecord *to, const ThemeRecord *from);

}  // namespace cv

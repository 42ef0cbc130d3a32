// Range computation: the numbers that make dates, times and numbers comparable, the
// rounding of breaks, the range methods (equal count, equal ranges, natural break,
// standard deviation, quantile) with a forced break, the row scan of a theme and the
// set-up of a theme from its data.
#pragma once

#include <cstdint>
#include <vector>

#include "themes/theme_record.h"
#include "foundation/value.h"

namespace cv {

struct TableRecord;

// ---- Range numbers and rounding ----

// A value as a double: dates as day numbers (January and February of year 0 below day
// 0), times as seconds of the day, datetimes as days with the time as fraction, anything
// else as its number. 0 when it cannot be (empty dates and times among them).
int ValueToRangeNumber(const Value *value, double *out);
// Back to a value of tag (integers rounded; the empty time for negatives, the empty
// datetime before the first day of the calendar; 0 for a date before it).
int RangeNumberToValue(double number, unsigned tag, Value *out);
// A break rounded down or up to a multiple of step (0: unchanged); breaks strictly
// between -step and step become 0; times stay within the day.
double RoundRangeBreak(unsigned tag, double value, double step, int up);
// value rounded down or up to digits significant digits; 0 stays 0.
double RoundSignificant(double value, int digits, int down);
// The rounding step the data suggest: 1 for dates and times, else a hundredth of the
// order of magnitude of the span.
double AutoRoundStep(const Value *minValue, const Value *maxValue);

// ---- The methods, on the values of a scan ----

// What a computation works on: the range numbers of the rows that take part, ascending,
// and (quantiles) each row's weight; the total weight over every row of the table.
struct RangeData {
  std::vector<double> values;
  std::vector<double> weights;
  double totalWeight = 0;
  unsigned tag = kTagFloat;   // the expression's type: how breaks round and convert back
};

struct RangeSettings {
  int method = kRangeEqualCount;   // 1..5
  int count = 4;                   // kThemeMinRanges..kThemeMaxRanges
  double roundTo = 0;
  int breakAtMode = kBreakAtNone;
  double breakAtValue = 0;         // in: the value of mode 3; out: the break used
};

// Computes count ranges into lower[i], upper[i] (range numbers). 0 when the data hold no
// row, the count is outside 1..kThemeMaxRanges, or the method leaves no range above a
// forced break; the outputs are then unchanged.
int ComputeRangeBreaks(const RangeData &data, RangeSettings *settings, std::vector<double> *lower,
                       std::vector<double> *upper);

// ---- Scans of a theme's rows ----

// Evaluates expression 0 of the theme over the rows of its base table (its selection rows
// when it has them), keeping the values that take part (no empty dates or times, not the
// ignore value), ascending; sets dataMin, dataMax and dataRowCount. quantile (may be null)
// is evaluated on every row for the weights. 0 when the expression cannot be evaluated on
// any row or nothing remains.
int PrepareThemeScan(ThemeRecord *theme, const void *quantileCode);
// The same over a table and an expression, for Create Ranges.
int ScanExpressionValues(TableRecord *table, const void *code, const void *quantileCode, const ThemeRecord *filter,
                         RangeData *data);

// Recomputes the bins of a ranged theme by its method (custom: converts date and time
// bounds and recounts). Computed methods need 1..kThemeMaxRanges ranges: a theme outside
// them is refused (0, bins unchanged).
int ComputeThemeRanges(ThemeRecord *theme);
// Counts the rows of each bin (rowCount, the shown bit of bins that have rows).
int RecountThemeRanges(ThemeRecord *theme);
// The distinct values of expression 0 as the bins of an individual-values theme; more
// than kThemeMaxValues posts 346 and leaves the theme unchanged.
int CountIndividualValues(ThemeRecord *theme);
// Smallest and largest value of the expressions (row sums for pies and stacked bars).
int ComputeExpressionRange(ThemeRecord *theme, double *minValue, double *maxValue);
// First set-up of a new theme from its data (ranges, individual values, charts,
// graduated symbols, dot density), then its legend text.
int InitThemeFromData(ThemeRecord *theme);

}  // namespace cv

// Scans of a theme's rows: the values that take part in a range computation (ascending,
// with quantile weights), the recount of rows per bin, the distinct values of an
// individual-values theme, the extremes of chart expressions, and the first set-up of a
// theme from its data. Every scan keeps the table's current row as it found it, and a
// row whose value cannot be worked out is left out (its error cleared).
#include "themes/theme_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "tables/rows/row_fetch.h"
#include "foundation/series_style.h"
#include "themes/theme_bins.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Walks the rows a theme covers (its selection rows, else every row), calling visit on
// each row that could be fetched; the table's current row is restored afterwards.
template <typename Visit>
void ForEachRow(TableRecord *table, const RowIdList *rows, Visit visit) {
  if (!table) return;
  if (rows && (!*rows || RowIdListCount(rows) == 0)) return;   // an empty selection covers no row
  SavedRow saved;
  SaveCurrentRow(&saved, table);
  ThemeRowWalk walk;
  int done = 0;
  for (int first = 1; !done; first = 0) {
    if (!ThemeRowListStep(&walk, first, table, rows, &done)) {
      ClearErrors();   // a deleted row: no row, not the end
      if (done) break;
      continue;
    }
    visit();
  }
  RestoreCurrentRow(&saved);
  ClearErrors();
}

bool Evaluate(const void *code, Value *out) {
  std::memset(out, 0, sizeof *out);
  if (!code) return false;
  if (!EvaluateExpression(static_cast<const ExpressionCode *>(code), out)) {
    FreeValue(out);
    std::memset(out, 0, sizeof *out);
    ClearErrors();
    return false;
  }
  return true;
}

// Whether a row's value takes part: with an ignore value only that value is left out,
// without one the empty dates and times are.
bool TakesPart(const ThemeRecord *filter, const Value *v) {
  if (filter && (filter->rangeFlags & kRangeIgnoreSet)) return ThemeValueQualifies(filter, v) != 0;
  return ThemeValueQualifies(nullptr, v) != 0;
}

const void *Expr0(const ThemeRecord *theme) { return GetExpressionHandle(theme, 0); }

// Custom bounds given as numbers (a theme template keeps them as yyyymmdd, hhmmssfff or
// the two joined) become dates, times or datetimes when the expression gives those:
// a number is never comparable with a date, so every row fell into "all others". A bound
// that is no such number is kept as it is.
void ConvertBoundsToDates(ThemeRecord *theme) {
  // A bound that does not convert leaves no message behind.
  SavedErrors saved{};
  SaveErrors(&saved);
  unsigned type = 0;
  int width = 0;
  const auto *code = static_cast<const ExpressionCode *>(Expr0(theme));
  const bool dated = theme->bins && code && ExpressionToText(code, &type, &width, nullptr, 0, 0) &&
                     (type == kTagDate || type == kTagTime || type == kTagDateTime);
  for (int i = 0; dated && i <= theme->rangeCount; ++i) {
    for (Value *bound : {&theme->bins[i].minValue, &theme->bins[i].maxValue}) {
      if (!IsNumberTag(bound->tag)) continue;
      Value converted{};
      if (ConvertValueToTag(&converted, bound, type, 0) && converted.tag == type) {
        FreeValue(bound);
        *bound = converted;
      } else {
        FreeValue(&converted);
      }
    }
  }
  RestoreErrors(&saved);
}

}  // namespace

void FreeThemeScan(ThemeRecord *theme) {
  if (!theme || !theme->scan) return;
  delete theme->scan;
  theme->scan = nullptr;
}

int ScanExpressionValues(TableRecord *table, const void *code, const void *quantileCode, const ThemeRecord *filter,
                         RangeData *data) {
  if (!table || !code || !data) return 0;
  struct Row {
    double value, weight;
  };
  std::vector<Row> rows;
  double total = 0;
  unsigned tag = kTagNone;
  // Quantile weights sum over every row of the table; the values over the theme's rows.
  const RowIdList *limit = filter && filter->selectionRows ? &filter->selectionRows : nullptr;
  ForEachRow(table, nullptr, [&]() {
    double weight = 0;
    if (quantileCode) {
      Value q{};
      if (Evaluate(quantileCode, &q)) {
        if (ValueToRangeNumber(&q, &weight)) total += weight;
        else weight = 0;
        FreeValue(&q);
      }
    }
    if (limit && !RowIdListContains(limit, GetCurrentRowId(table, nullptr))) return;
    Value v{};
    if (!Evaluate(code, &v)) return;
    if (tag == kTagNone) tag = v.tag;
    double number = 0;
    if (TakesPart(filter, &v) && ValueToRangeNumber(&v, &number)) rows.push_back({number, weight});
    FreeValue(&v);
  });
  if (rows.empty()) return 0;
  std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.value < b.value; });
  data->values.clear();
  data->weights.clear();
  data->values.reserve(rows.size());
  for (const Row &r : rows) {
    data->values.push_back(r.value);
    data->weights.push_back(r.weight);
  }
  data->totalWeight = total;
  data->tag = tag == kTagNone ? kTagFloat : tag;
  return 1;
}

int PrepareThemeScan(ThemeRecord *theme, const void *quantileCode) {
  if (!theme || !theme->baseTable || !Expr0(theme)) return 0;
  RangeData data;
  if (!ScanExpressionValues(theme->baseTable, Expr0(theme), quantileCode, theme, &data)) return 0;
  Value low{}, high{};
  if (!RangeNumberToValue(data.values.front(), data.tag, &low) || !RangeNumberToValue(data.values.back(), data.tag, &high)) {
    FreeValue(&low);
    return 0;
  }
  auto *scan = new ThemeScan;
  scan->values = std::move(data.values);
  scan->weights = std::move(data.weights);
  scan->totalWeight = data.totalWeight;
  scan->tag = data.tag;
  FreeThemeScan(theme);
  theme->scan = scan;
  FreeValue(&theme->dataMin);
  FreeValue(&theme->dataMax);
  theme->dataMin = low;
  theme->dataMax = high;
  theme->dataRowCount = static_cast<std::int32_t>(scan->values.size());
  return 1;
}

int ComputeThemeRanges(ThemeRecord *theme) {
  if (!theme) return 0;
  if (theme->rangeMethod == kRangeCustom) {
    ConvertBoundsToDates(theme);
    if (theme->autoRanges) RecountThemeRanges(theme);
    return 1;
  }
  // The computed methods work within fixed bounds of range counts.
  const int count = theme->rangeCount;
  if (count < 1 || count > kThemeMaxRanges) return 0;
  if ((theme->autoRanges || !theme->scan) && !PrepareThemeScan(theme, theme->quantileExpr)) return 0;
  RangeData data;
  data.values = theme->scan->values;
  data.weights = theme->scan->weights;
  data.totalWeight = theme->scan->totalWeight;
  data.tag = theme->scan->tag;
  RangeSettings s;
  s.method = theme->rangeMethod;
  s.count = count;
  s.roundTo = theme->roundTo;
  s.breakAtMode = theme->breakAtMode;
  s.breakAtValue = theme->breakAtValue;
  std::vector<double> lower, upper;
  if (!ComputeRangeBreaks(data, &s, &lower, &upper)) return 0;
  if (theme->breakAtMode != kBreakAtNone) theme->breakAtValue = s.breakAtValue;
  for (int i = 0; i < count; ++i) {
    Value a{}, b{};
    const bool ok = RangeNumberToValue(lower[static_cast<std::size_t>(i)], data.tag, &a) &&
                    RangeNumberToValue(upper[static_cast<std::size_t>(i)], data.tag, &b) &&
                    SetBinBounds(theme, i + 1, &a, &b);
    FreeValue(&a);
    FreeValue(&b);
    if (!ok) return 0;
    if (!theme->autoRanges) SetBinShown(theme, i + 1, 1);
  }
  if (theme->autoRanges) RecountThemeRanges(theme);
  return 1;
}

int RecountThemeRanges(ThemeRecord *theme) {
  if (!theme || !theme->bins || !theme->baseTable || !Expr0(theme)) return 0;
  for (int i = 0; i <= theme->rangeCount; ++i) theme->bins[i].rowCount = 0;
  const RowIdList *rows = theme->selectionRows ? &theme->selectionRows : nullptr;
  ForEachRow(theme->baseTable, rows, [&]() {
    Value v{};
    if (!Evaluate(Expr0(theme), &v)) return;
    if (TakesPart(theme, &v)) ++theme->bins[FindThemeBin(theme, &v)].rowCount;
    FreeValue(&v);
  });
  for (int i = 0; i <= theme->rangeCount; ++i) SetBinShown(theme, i, theme->bins[i].rowCount > 0);
  theme->countsValid = 1;
  return 1;
}

int CountIndividualValues(ThemeRecord *theme) {
  if (!theme || !theme->baseTable || !Expr0(theme)) return 0;
  struct Order {
    bool operator()(const Value &a, const Value &b) const {
      int order = 0;
      return CompareSortKeys(&a, &b, &order, 0) && order < 0;
    }
  };
  std::map<Value, int, Order> distinct;
  bool ok = true;
  const RowIdList *rows = theme->selectionRows ? &theme->selectionRows : nullptr;
  ForEachRow(theme->baseTable, rows, [&]() {
    Value v{};
    if (!ok || !Evaluate(Expr0(theme), &v)) return;
    if (!TakesPart(theme, &v) || distinct.count(v)) {
      FreeValue(&v);
      return;
    }
    Value kept{};
    if (!DuplicateValue(&kept, &v)) ok = false;
    else distinct.emplace(kept, 0);
    FreeValue(&v);
  });
  auto release = [&]() {
    for (auto &entry : distinct) {
      Value v = entry.first;
      FreeValue(&v);
    }
  };
  const int count = static_cast<int>(distinct.size());
  if (!ok) {
    release();
    return 0;
  }
  if (count > kThemeMaxValues) {
    char n[16], limit[16];
    std::snprintf(n, sizeof n, "%d", count);
    std::snprintf(limit, sizeof limit, "%d", kThemeMaxValues);
    PostError(4, kMsgTooManyValues, n, limit);
    release();
    return 0;
  }
  const int old = theme->bins ? theme->rangeCount : -1;
  if (!ResizeThemeBins(theme, count)) {
    release();
    return 0;
  }
  int i = 1;
  for (auto &entry : distinct) {
    ThemeBin &bin = theme->bins[i];
    FreeValue(&bin.minValue);
    FreeValue(&bin.maxValue);
    std::memset(&bin.maxValue, 0, sizeof bin.maxValue);
    bin.minValue = entry.first;   // the bin takes the value over
    if (i > old) {
      StyleSet styles{};
      DefaultStyleForIndex(i, &styles, theme->colorOutput);
      SetRangeStyles(theme, i, &styles.brush, &styles.linePen, &styles.symbol, nullptr);
    }
    ++i;
  }
  theme->autoRanges = 1;
  return 1;
}

int ComputeExpressionRange(ThemeRecord *theme, double *minValue, double *maxValue) {
  if (minValue) *minValue = 0;
  if (maxValue) *maxValue = 0;
  if (!theme || !theme->baseTable || theme->exprCount < 1) return 0;
  double mn = HUGE_VAL, mx = -HUGE_VAL;
  const bool sums = theme->themeType == kThemePie || (theme->themeType == kThemeBar && (theme->chartFlags & kChartStacked));
  const RowIdList *rows = theme->selectionRows ? &theme->selectionRows : nullptr;
  bool found = false;
  ForEachRow(theme->baseTable, rows, [&]() {
    double rowSum = 0;
    bool any = false;
    for (int i = 0; i < theme->exprCount; ++i) {
      Value v{};
      if (!Evaluate(GetExpressionHandle(theme, i), &v)) continue;
      double d = 0;
      const bool ok = ValueToRangeNumber(&v, &d) != 0;
      FreeValue(&v);
      if (!ok) continue;
      if (sums) {
        if (d >= 0) rowSum += d;
        any = true;
      } else {
        mn = std::min(mn, d);
        mx = std::max(mx, d);
        found = true;
      }
    }
    if (sums && any) {
      mn = std::min(mn, rowSum);
      mx = std::max(mx, rowSum);
      found = true;
    }
  });
  if (!found) return 1;
  if (minValue) *minValue = mn;
  if (maxValue) *maxValue = mx;
  return 1;
}

int InitThemeFromData(ThemeRecord *theme) {
  if (!theme) return 0;
  int ok = 1;
  switch (theme->themeType) {
    case kThemeRanges:
      FreeThemeScan(theme);
      ok = PrepareThemeScan(theme, theme->quantileExpr);
      if (ok) {
        theme->roundTo = AutoRoundStep(&theme->dataMin, &theme->dataMax);
        ok = ComputeThemeRanges(theme);
        NormalizeAllBins(theme);
        DeriveApplyWhat(theme);
      }
      break;
    case kThemeBar:
    case kThemePie: {
      double mn = 0, mx = 0;
      ok = ComputeExpressionRange(theme, &mn, &mx);
      theme->graduatedMaxValue = RoundSignificant(mx, 2, 0);
      break;
    }
    case kThemeGraduated: {
      double mn = 0, mx = 0;
      ok = ComputeExpressionRange(theme, &mn, &mx);
      theme->graduatedMaxValue = RoundSignificant(std::max(std::fabs(mn), mx), 2, 0);
      if ((theme->rangeFlags & kRangeInflectNegative) && !(mn < 0)) theme->rangeFlags &= ~kRangeInflectNegative;
      break;
    }
    case kThemeDensity: {
      double mn = 0, mx = 0;
      ok = ComputeExpressionRange(theme, &mn, &mx);
      theme->dotValue = RoundSignificant(mx / 50, 2, 0);
      break;
    }
    case kThemeValues:
      theme->useWhat = 0;
      FreeThemeScan(theme);
      ok = CountIndividualValues(theme);
      if (ok) {
        RecountThemeRanges(theme);
        NormalizeAllBins(theme);
        DeriveApplyWhat(theme);
      }
      break;
    default: ok = 0; break;
  }
  if (ok) RefreshThemeLegend(theme, 0);
  return ok;
}

}  // namespace cv

// Shade and Set Shade: a layer of a map window becomes a thematic map (ranges, individual
// values, graduated symbols, dot density, bar and pie charts), or a thematic layer's theme
// changes. The whole statement is read first (shade_clauses.cpp); the theme is then built
// in a record of its own (for Set Shade a copy of the layer's theme) and only a complete
// theme is put on the map, so a refused statement leaves the map as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "language/expressions/name_binding.h"
#include "themes/theme_bins.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/row_id_list.h"
#include "foundation/series_style.h"
#include "foundation/message_ids.h"
#include "statements/map/shade_clauses.h"
#include "statements/map/shade_statement.h"
#include "themes/default_theme.h"
#include "themes/theme_labels.h"
#include "themes/theme_layers.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// A statement of a compiled program runs with the program's version as its syntax version.
bool IsPre600ProgramRunning() { return GetRunMode() == kRunModeProgram && SyntaxVersion() < 600; }

bool IsThemeNumberType(unsigned tag) {
  switch (tag) {
    case kTagDecimal: case kTagFloat: case kTagSmallInt: case kTagInteger: case kTagLargeInt:
    case kTagDate: case kTagTime: case kTagDateTime:
      return true;
    default:
      return false;
  }
}

unsigned ExpressionType(MemHandle code) {
  unsigned type = 0;
  int width = 0;
  if (!code || !ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, nullptr, 0, 0)) return 0;
  return type;
}

std::string ExpressionSource(MemHandle code) {
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  if (!code || !ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, text, sizeof text, 0))
    return std::string();
  return text;
}

int BadValue(const Value *in) {
  char text[64] = "";
  ValueToText(in, text, sizeof text, -1);
  PostError(4, kMsgWrongValueType, text, nullptr);
  return 0;
}

// A value of the statement into the type of expression 1 (a copy when the type is not
// known). 0 (posted) when it cannot be converted.
int ConvertBinValue(Value *out, const Value *in, unsigned type) {
  *out = Value{};
  if (in->tag == kTagNone) return 1;
  if (type == 0 || type == in->tag) return DuplicateValue(out, in);
  // Dates and times written as numbers: yyyymmdd, hhmmssfff and the two joined.
  std::int64_t n = 0;
  if ((type == kTagDate || type == kTagTime || type == kTagDateTime) && IsNumberTag(in->tag) &&
      ValueToInt64(in, &n) && n >= 0) {
    DateRec d{};
    TimeRec t{};
    std::int64_t datePart = type == kTagDateTime ? n / 1000000000LL : n;
    std::int64_t timePart = type == kTagDateTime ? n % 1000000000LL : n;
    if (type != kTagTime) {
      d.year = static_cast<std::int16_t>(datePart / 10000);
      d.month = static_cast<std::uint8_t>(datePart / 100 % 100);
      d.day = static_cast<std::uint8_t>(datePart % 100);
      // A day the calendar does not have (30 February, 29 February 1900) is no date.
      if (datePart > 99991231 || d.month < 1 || d.month > 12 || d.day < 1 ||
          d.day > DaysInMonth(d.month, IsLeapYear(d.year) ? 1 : 0))
        return BadValue(in);
    }
    if (type != kTagDate) {
      t.hour = static_cast<std::int8_t>(timePart / 10000000);
      t.minute = static_cast<std::uint8_t>(timePart / 100000 % 100);
      t.second = static_cast<std::uint8_t>(timePart / 1000 % 100);
      t.milliseconds = static_cast<std::uint16_t>(timePart % 1000);
      if (timePart > 235959999 || t.minute > 59 || t.second > 59) return BadValue(in);
    }
    out->tag = type;
    if (type == kTagDate) out->u.date = d;
    else if (type == kTagTime) out->u.time = t;
    else out->u.dateTime = DateTimeRec{d, t};
    return 1;
  }
  if (type == kTagChar || IsStringTag(type)) {
    if (IsStringTag(in->tag) || in->tag == kTagChar) return DuplicateValue(out, in);
    return ConvertValueToTag(out, in, kTagChar, 0);
  }
  return ConvertValueToTag(out, in, type, 0);
}

// A bin's styles: the start set, the parts the clause named replacing it, the flags set
// for the parts named, and the colour of a named part given to the parts not named.
void ApplyBinStyles(ThemeBin *bin, const ClauseStyleSet &given, bool redistricting) {
  StyleSet &s = bin->styles;
  std::uint32_t flags = bin->binFlags & ~0x3Fu;
  flags |= kBinShown;
  if (given.given & 1) { s.linePen = given.linePen; flags |= kBinLinePenSet; }
  if (given.given & 2) { s.borderPen = given.pen; flags |= kBinBorderPenSet; }
  if (given.given & 4) { s.brush = given.brush; flags |= kBinBrushSet; }
  if (given.given & 8) { s.font = given.font; flags |= kBinFontSet; }
  if (given.given & 16) { s.symbol = given.symbol; flags |= kBinSymbolSet; }
  bin->binFlags = flags;
  NormalizeBinStyles(bin);
  if (redistricting) bin->binFlags |= 0x3E;
}

int FillBin(ThemeBin *bin, const ShadeBinClause &clause, unsigned type, bool redistricting) {
  FreeValue(&bin->minValue);
  FreeValue(&bin->maxValue);
  if (clause.hasValue) {
    if (!ConvertBinValue(&bin->minValue, &clause.from, type)) return 0;
    if (!ConvertBinValue(&bin->maxValue, &clause.to, type)) return 0;
  }
  ApplyBinStyles(bin, clause.styles, redistricting);
  return 1;
}

// A list longer than a theme holds is refused with the counts before any bin is touched.
int RefuseTooManyBins(int n) {
  char given[16], limit[16];
  std::snprintf(given, sizeof given, "%d", n);
  std::snprintf(limit, sizeof limit, "%d", kThemeMaxValues);
  PostError(4, kMsgTooManyBins, given, limit);
  return 0;
}

// A range written high to low (1000 : 10) holds the values from its lower bound up.
void LowBoundFirst(ThemeBin *bin) {
  int order = 0;
  if (bin->maxValue.tag != kTagNone && CompareValues(&bin->maxValue, &bin->minValue, &order, 0) && order < 0)
    std::swap(bin->minValue, bin->maxValue);
}

// The bins take the clauses in the order given (statement order when none is), each bin the
// automatic style of its place; ranges are held from their lower bound up.
int ApplyRangeList(ThemeRecord *t, const ShadeClauses &c, unsigned type, bool redistricting,
                   const std::vector<std::size_t> *order = nullptr, bool ranges = false) {
  const int n = static_cast<int>(c.bins.size());
  if (n > kThemeMaxValues) return RefuseTooManyBins(n);
  FreeThemeRangeArray(&t->bins, t->bins ? t->rangeCount + 1 : 0);
  t->rangeCount = 0;
  if (!ResizeThemeBins(t, n)) return 0;
  for (int i = 0; i <= n; ++i) InitThemeRange(i, &t->bins[i], t->colorOutput);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = order ? (*order)[static_cast<std::size_t>(i - 1)] : static_cast<std::size_t>(i - 1);
    if (!FillBin(&t->bins[i], c.bins[k], type, redistricting)) return 0;
    if (ranges) LowBoundFirst(&t->bins[i]);
  }
  if (c.defaultGiven) {
    ApplyBinStyles(&t->bins[0], c.defaultStyles, redistricting);
    t->bins[0].binFlags &= ~kBinShown;
  }
  return 1;
}

// Bounds of a program's Float array: numbers, or for a theme of dates and times the
// dates and times those numbers write (yyyymmdd, hhmmssfff and the two joined); a number
// that is no date stays a number.
void SetVariableBound(double d, unsigned type, Value *out) {
  SetValueFromDouble(d, kTagFloat, out);
  if (type != kTagDate && type != kTagTime && type != kTagDateTime) return;
  // A failed conversion keeps the number and leaves no message behind.
  SavedErrors saved{};
  SaveErrors(&saved);
  Value converted{};
  if (ConvertBinValue(&converted, out, type)) {
    FreeValue(out);
    *out = converted;
  }
  RestoreErrors(&saved);
}

int ApplyFromVariable(ThemeRecord *t, const ShadeClauses &c, unsigned type) {
  const int n = static_cast<int>(c.variableBounds.size() / 2);
  if (n > kThemeMaxValues) return RefuseTooManyBins(n);
  FreeThemeRangeArray(&t->bins, t->bins ? t->rangeCount + 1 : 0);
  t->rangeCount = 0;
  if (!ResizeThemeBins(t, n)) return 0;
  for (int i = 0; i <= n; ++i) InitThemeRange(i, &t->bins[i], t->colorOutput);
  for (int i = 1; i <= n; ++i) {
    ThemeBin *bin = &t->bins[i];
    SetVariableBound(c.variableBounds[static_cast<std::size_t>(2 * i - 2)], type, &bin->minValue);
    SetVariableBound(c.variableBounds[static_cast<std::size_t>(2 * i - 1)], type, &bin->maxValue);
    bin->binFlags = kBinShown;
    if (static_cast<std::size_t>(i) <= c.variableStyles.size()) {
      const Value &v = c.variableStyles[static_cast<std::size_t>(i - 1)];
      if (v.tag == kTagPen && v.u.pen) {
        bin->styles.linePen = *v.u.pen;
        bin->binFlags |= kBinLinePenSet;
      } else if (v.tag == kTagBrush && v.u.brush) {
        bin->styles.brush = *v.u.brush;
        bin->styles.borderPen = PenStyle{};
        bin->styles.borderPen.lineWidth = 1;
        bin->styles.borderPen.pattern = 2;
        bin->binFlags |= kBinBrushSet;
      } else if (v.tag == kTagSymbol && v.u.symbol) {
        bin->styles.symbol = *v.u.symbol;
        bin->binFlags |= kBinSymbolSet;
      }
      NormalizeBinStyles(bin);
    } else if (i > 1) {
      // Past the end of the style array a range takes the styles of the range before it.
      bin->styles = t->bins[i - 1].styles;
      bin->binFlags = t->bins[i - 1].binFlags;
    }
  }
  t->rangeMethod = kRangeCustom;
  return 1;
}

int FindValueBin(const ThemeRecord *t, const Value *target, unsigned type) {
  Value v{};
  if (!ConvertBinValue(&v, target, type)) return -1;
  int found = 0;
  for (int i = 1; t->bins && i <= t->rangeCount && !found; ++i)
    if (CompareValueToBin(&v, &t->bins[i], 0) == 0) found = i;
  FreeValue(&v);
  return found;
}

int ApplyValuesClause(ThemeRecord *t, const ShadeClauses &c, unsigned type) {
  const bool redistricting = (t->chartFlags & kChartRedistrictValues) != 0;
  switch (c.valuesForm) {
    case kValuesList:
      return ApplyRangeList(t, c, type, redistricting);
    case kValuesAdd: {
      const int n = t->rangeCount + 1;
      if (n > kThemeMaxValues) return RefuseTooManyBins(n);
      if (!ResizeThemeBins(t, n)) return 0;
      InitThemeRange(n, &t->bins[n], t->colorOutput);
      return FillBin(&t->bins[n], c.changed, type, redistricting);
    }
    case kValuesModifyDefault:
      if (!t->bins && !ResizeThemeBins(t, 0)) return 0;
      ApplyBinStyles(&t->bins[0], c.changed.styles, redistricting);
      t->bins[0].binFlags &= ~kBinShown;
      return 1;
    case kValuesModify:
    case kValuesDelete: {
      const int i = FindValueBin(t, &c.target, type);
      if (i < 0) return 0;
      if (i == 0) {
        char text[64] = "";
        ValueToText(&c.target, text, sizeof text, -1);
        PostError(4, kMsgNoSuchValue, text, nullptr);
        return 0;
      }
      if (c.valuesForm == kValuesModify) return FillBin(&t->bins[i], c.changed, type, redistricting);
      // Delete: the bins after it move down by one.
      ThemeBin removed = t->bins[i];
      std::memmove(&t->bins[i], &t->bins[i + 1], sizeof(ThemeBin) * static_cast<std::size_t>(t->rangeCount - i));
      std::memset(&t->bins[t->rangeCount], 0, sizeof(ThemeBin));
      ClearThemeRange(&removed);
      --t->rangeCount;
      return ResizeThemeBins(t, t->rangeCount);
    }
    default:
      return 0;
  }
}

void ApplyChartClause(ThemeRecord *t, const ShadeClauses &c, int paperUnit) {
  std::uint32_t f = t->chartFlags;
  if (c.pie) {
    f = c.half ? (f | kChartHalfPie) : (f & ~kChartHalfPie);
    if (c.angleGiven) t->pieAngle = static_cast<std::uint16_t>(static_cast<std::int16_t>(c.angle));
    f = c.clockwise ? (f | kChartClockwise) : (f & ~kChartClockwise);
  } else {
    f &= ~kChartBarFrame;
    f = c.stacked ? (f | kChartStacked) : (f & ~kChartStacked);
  }
  f = (f & ~kChartGraduationMask) | (static_cast<std::uint32_t>(c.sizeMode) << 7);
  if (c.horizontal >= 0) {
    f = (f & ~(kChartHorizontalMask | kChartVerticalMask)) | static_cast<std::uint32_t>(c.horizontal) |
        (static_cast<std::uint32_t>(c.vertical) << 2);
  }
  if (c.frameGiven && !c.pie) {
    f |= kChartBarFrame;
    t->barFrameBrush = c.frameBrush;
  }
  t->chartFlags = f;
  if (c.borderGiven) t->chartBorderPen = c.borderPen;
  if (c.maxSizeGiven) {
    t->chartMaxSize = c.maxSize;
    t->sizeUnit = static_cast<std::uint16_t>(c.maxSizeUnit);
  }
  if (c.atValueGiven) t->graduatedMaxValue = c.atValue;
  if (c.sizeFunctionGiven) t->graduationMethod = static_cast<std::uint8_t>(c.sizeFunction);
  if (c.widthGiven) {
    double w = 0;
    ConvertUnits(&w, t->sizeUnit, c.barWidth, c.widthUnit);
    t->barWidth = w;
  } else if (!c.pie && c.maxSizeGiven && t->barWidth > 0) {
    // Without a Width clause the bar width stays as it was, in the new size unit.
    (void)paperUnit;
  }
  for (std::size_t i = 0; i < c.chartBrushes.size() && static_cast<int>(i) < t->exprCount; ++i)
    t->exprs[i].brush = c.chartBrushes[i];
  if (c.pie) {
    if (t->chartBorderPen.pattern != 1 && t->chartBorderPen.pattern != 2) t->chartBorderPen.pattern = 2;
    if (!IsPixelPenWidth(t->chartBorderPen.lineWidth)) t->chartBorderPen.lineWidth = 1;
  }
  ScaleThemeSizes(t);
}

int ApplySettingsComment(ThemeRecord *t, ShadeClauses *c, TableRecord *table) {
  if (c->roundGiven) t->roundTo = c->roundTo;
  if (c->method >= 0) t->rangeMethod = static_cast<std::uint8_t>(c->method);
  if (c->quantile) {
    if (table) {
      void *tables[1] = {table};
      if (!ResolveExpressionNames(1, tables, &c->quantile)) return 0;
    }
    if (t->quantileExpr) ffree2(&t->quantileExpr);
    t->quantileExpr = c->quantile;
    c->quantile = nullptr;
  }
  if (c->spreadInflectGiven) {
    t->spreadFlags = c->spreadInflect ? (t->spreadFlags | kSpreadInflect) : (t->spreadFlags & ~kSpreadInflect);
    const ClauseStyleSet &s = c->spreadStyles;
    if (s.given & 1) t->baseStyles.linePen = s.linePen;
    if (s.given & 2) t->baseStyles.borderPen = s.pen;
    if (s.given & 4) t->baseStyles.brush = s.brush;
    if (s.given & 8) t->baseStyles.font = s.font;
    if (s.given & 16) t->baseStyles.symbol = s.symbol;
    t->spreadAt = c->spreadAt;
  }
  if (c->spreadBy >= 0) t->spreadBy = static_cast<std::uint8_t>(c->spreadBy);
  if (c->maxGiven) t->graduatedMaxValue = c->maxValue;
  if (c->colorOutput >= 0) t->colorOutput = static_cast<std::uint8_t>(c->colorOutput);
  return 1;
}

// Fills the theme from the statement's clauses. 0 (posted) when a clause cannot be carried
// out; the theme is then discarded by the caller.
int ApplyShadeClauses(ThemeRecord *t, ShadeClauses *c, TableRecord *table, bool isNew) {
  t->baseTable = table;
  const int kind = c->kind;
  ResetThemeClauses(t, kind);
  // Expressions: each bound to the table; every kind but individual values takes numbers,
  // dates and times only.
  if (!c->exprs.empty()) {
    for (MemHandle code : c->exprs) {
      const unsigned type = ExpressionType(code);
      if (kind != kShadeValues && type != 0 && !IsThemeNumberType(type)) {
        PostError(4, kMsgWrongValueType, nullptr, nullptr);
        return 0;
      }
    }
    const int n = static_cast<int>(c->exprs.size());
    if (!ResizeThemeExprs(t, 0)) return 0;
    if (kind == kShadeBar || kind == kShadePie) {
      if (!SetChartExprCount(t, n)) return 0;
    } else if (!ResizeThemeExprs(t, n)) {
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      const std::string source =
          at < c->sources.size() && !c->sources[at].empty() ? c->sources[at] : ExpressionSource(c->exprs[at]);
      MemHandle code = c->exprs[static_cast<std::size_t>(i)];
      c->exprs[static_cast<std::size_t>(i)] = nullptr;
      if (!SetThemeExpr(t, i, code, source.c_str())) return 0;
    }
    if (kind == kShadeBar || kind == kShadePie) ResetThemeClauses(t, kind);  // the automatic brushes
  }
  const unsigned type = t->exprCount > 0 ? ExpressionType(GetExpressionHandle(t, 0)) : 0;
  if (c->ignoreGiven) {
    Value v{};
    if (!ConvertBinValue(&v, &c->ignore, type)) return 0;
    const int ok = SetIgnoreValue(t, 1, &v);
    FreeValue(&v);
    if (!ok) return 0;
  } else {
    SetIgnoreValue(t, 0, nullptr);
  }
  // Programs compiled before version 600 expect the legend of a new ranges or values theme
  // to show the record counts; later ones and typed statements do not.
  if (isNew && (kind == kShadeRanges || kind == kShadeValues) && IsPre600ProgramRunning())
    t->legendFlags |= kLegendCounts;
  else if (isNew && (kind == kShadeRanges || kind == kShadeValues || kind == kShadeDensity))
    t->legendFlags &= ~kLegendCounts;
  switch (kind) {
    case kShadeRanges:
      if (c->apply >= 0) t->applyWhat = static_cast<std::uint8_t>(c->apply);
      if (c->use >= 0) t->useWhat = static_cast<std::uint8_t>(c->use);
      if (c->useBrushGiven) t->useBrush = c->useBrush;
      if (c->useLineGiven) t->usePen = c->useLine;
      if (c->useSymbolGiven) t->useSymbol = c->useSymbol;
      if (c->fromVariable) {
        if (!ApplyFromVariable(t, *c, type)) return 0;
      } else {
        if (!ApplyRangeList(t, *c, type, false, nullptr, true)) return 0;
        // Ranges typed out of order are put in order here, before the automatic styles are
        // given by place: the map sorts its ranges anyway, and a workspace lists them in
        // order, so the colours and the legend's labels must be those of the sorted list.
        std::vector<std::size_t> sorted(c->bins.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
        std::stable_sort(sorted.begin(), sorted.end(), [t](std::size_t a, std::size_t b) {
          return CompareThemeBins(&t->bins[a + 1], &t->bins[b + 1]) < 0;
        });
        if (!std::is_sorted(sorted.begin(), sorted.end()) && !ApplyRangeList(t, *c, type, false, &sorted, true))
          return 0;
        t->rangeMethod = kRangeCustom;
      }
      break;
    case kShadeValues:
      t->applyWhat = static_cast<std::uint8_t>(c->apply >= 0 ? c->apply : kApplyAll);
      if (c->redistricter) t->chartFlags |= kChartRedistrictValues;
      if (!ApplyValuesClause(t, *c, type)) return 0;
      break;
    case kShadeGraduated:
      t->graduatedMaxValue = c->gradValue;
      if (c->gradSymbolGiven) t->graduatedSymbol = c->gradSymbol;
      t->graduatedSymbol.pointSize = static_cast<std::int16_t>(c->gradSize);
      if (c->inflect) {
        t->inflectSymbol = c->inflectSymbol;
        t->rangeFlags |= kRangeInflectNegative;
      } else {
        t->rangeFlags &= ~kRangeInflectNegative;
      }
      t->inflectSymbol.pointSize = static_cast<std::int16_t>(c->gradSize);
      t->graduationMethod = static_cast<std::uint8_t>(c->sizeFunction);
      t->rangeMethod = kRangeNaturalBreak;
      t->chartFlags = (t->chartFlags & ~kChartGraduationMask) | 0x80;
      break;
    case kShadeDensity:
      t->dotValue = c->dotValue;
      t->dotShape = static_cast<std::uint16_t>(c->dotShape);
      t->dotSize = static_cast<std::uint32_t>(c->dotSize);
      if (c->dotColorGiven) t->dotColor = c->dotColor;
      break;
    default:
      ApplyChartClause(t, *c, GetUnitsInForce(kUnitKindPaper));
      break;
  }
  if (kind == kShadeRanges || kind == kShadeValues) t->styleReplace = static_cast<std::uint16_t>(c->styleReplace);
  return ApplySettingsComment(t, c, table);
}

// A bar or pie chart graduated by value whose statement gave no value for the full size
// (no At Value, no max in the settings comment) and that has none yet.
bool NeedsChartValueFromData(const ThemeRecord *t, const ShadeClauses &c) {
  if (t->themeType != kThemeBar && t->themeType != kThemePie) return false;
  if (((t->chartFlags & kChartGraduationMask) >> 7) != 1) return false;
  if (c.atValueGiven || c.maxGiven) return false;
  return !(t->graduatedMaxValue > 0);
}

// The selected rows of the table, as a row-id list; 0 when none is selected there.
int SelectionRowsOf(TableRecord *table, RowIdList *out) {
  *out = nullptr;
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t id = 1; id <= rows; ++id) {
    if (!IsRowSelected(table, id)) continue;
    if (!*out && !RowIdListCreate(out)) return 0;
    if (!RowIdListAdd(out, id)) return 0;
  }
  return *out != nullptr;
}

// With Metadata: the table's default theme, composed into a Shade statement and run.
int RunShadeWithMetadata(MapWindowRecord *map, int layerIndex) {
  LayerRecord *layer = GetMapLayer(map, layerIndex);
  TableRecord *table = layer ? layer->table : nullptr;
  if (!table || GetDefaultThemeBinCount(table) <= 0) {
    PostError(4, 1975, nullptr, nullptr);
    return 0;
  }
  std::string text;
  if (!BuildDefaultThemeStatement(table, &text, layerIndex + 1)) {
    if (!GetLastErrorCode()) PostError(4, 1976, nullptr, nullptr);
    return 0;
  }
  return RunStatementText(text.c_str(), 1);
}

}  // namespace

int RunShadeStatement(int set) {
  NextToken();  // past "shade"
  ShadeClauses c;
  c.set = set != 0;
  if (!ParseShadeTarget(&c)) return 0;
  if (IsCompileMode()) return ParseShadeClauses(&c, nullptr, -1);
  const FwObject window = static_cast<FwObject>(c.window);
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  LayerRecord *layer = nullptr;
  int baseIndex = c.layerIndex;
  if (c.selection) {
    if (c.set) {
      PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
      return 0;
    }
    layer = GetEditableLayer(window, map);
    if (!layer) {
      PostError(4, kMsgNoEditableLayer, nullptr, nullptr);
      return 0;
    }
    baseIndex = GetMapLayerIndex(map, layer);
  } else {
    layer = GetMapLayer(map, c.layerIndex);
    if (!layer || !layer->table) {
      PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
      return 0;
    }
  }
  if (c.set && !IsThemeLayer(layer)) {
    PostError(4, kMsgLayerWithoutTheme, nullptr, nullptr);
    return 0;
  }
  TableRecord *table = layer->table;
  if (!ParseShadeClauses(&c, table, c.set ? layer->theme->themeType : -1)) return 0;
  if (c.withMetadata) return RunShadeWithMetadata(map, baseIndex);

  ThemeRecord *theme = c.set ? DuplicateTheme(layer->theme) : NewThemeOfType(c.kind);
  if (!theme) return 0;
  if (!ApplyShadeClauses(theme, &c, table, !c.set)) {
    FreeThemeHandle(&theme);
    return 0;
  }
  if ((theme->themeType == kThemeBar || theme->themeType == kThemePie) && !(theme->unitRefValue > 0)) {
    // Charts keep the zoom they were sized at, so that zooming scales them with the map.
    ThemeUnitContext context{};
    GetMapUnitContext(map, &context);
    theme->unitRefValue = context.refValue;
    theme->refUnit = context.refUnit;
  }
  if (c.selection) {
    if (!SelectionRowsOf(table, &theme->selectionRows)) {
      FreeThemeHandle(&theme);
      PostError(4, kMsgNoEditableLayer, nullptr, nullptr);
      return 0;
    }
    theme->chartFlags |= kChartSelectionOnly;
  }
  if (NeedsChartValueFromData(theme, c)) {
    // A chart sized by value without a value for its full size takes the data's largest
    // value (a row's sum for pies and stacked bars), as the theme dialogs do.
    double low = 0, high = 0;
    if (ComputeExpressionRange(theme, &low, &high)) theme->graduatedMaxValue = RoundSignificant(high, 2, 0);
  }
  if (IsReadingStatementFile()) theme->rangeFlags |= kRangeWorkspace;
  if (c.set) {
    // What Set Legend gave the theme is the user's: a changed theme keeps it.
    ThemeRecord *old = layer->theme;
    KeepLegendSettings(theme, old);
    layer->theme = theme;
    FreeThemeHandle(&old);
    return AttachThemeLayer(window, map, layer, GetMapLayerIndex(map, layer), 1);
  }
  LayerRecord *themeLayer = NewThemeLayer(layer, theme);
  if (!themeLayer) {
    FreeThemeHandle(&theme);
    return 0;
  }
  if (!AttachThemeLayer(window, map, themeLayer, baseIndex, 0)) {
    FreeLayer(themeLayer);
    return 0;
  }
  return 1;
}

void InstallShadeStatement() {
  RegisterStatementHandler(kDispatchMain, kKwShade, RunShadeStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchSet, kKwShade, RunShadeStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

// Carrying the settings of one theme (a template, or the theme a layer had before) onto
// another theme of the same kind whose table, expressions and data stay its own; the
// custom legend order; and the unit context that keeps chart sizes in step with the map's
// zoom.
#include <cmath>

#include "language/clauses/clause_parsers.h"
#include "themes/theme_layers.h"
#include "themes/theme_bins.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

// Bit 0 symbol, 1 line pen, 2 brush, 3 border pen, 4 font: the parts bin 1 carries.
int StyleKinds(const ThemeRecord *t) {
  // Bin 1 stands for the whole theme here; bin 0, the default bin, is never asked. With no bins or
  // no ranges the answer is 0, which ApplyThemeSettings takes as a reason to fall back on the
  // other theme's kinds.
  if (!t->bins || t->rangeCount < 1) return 0;
  const std::uint32_t f = t->bins[1].binFlags;
  int kinds = 0;
  if (f & kBinSymbolSet) kinds |= 1;
  if (f & kBinLinePenSet) kinds |= 2;
  if (f & kBinBrushSet) kinds |= 4;
  if (f & kBinBorderPenSet) kinds |= 8;
  if (f & kBinFontSet) kinds |= 16;
  return kinds;
}

// The source bin's styles, every colour made the bin's main colour, into the target bin
// for the kinds selected.
void CopyBinStyles(const ThemeRecord *from, int i, ThemeRecord *to, int j, int kinds) {
  const ThemeBin &b = from->bins[i];
  StyleSet s = b.styles;
  // The main colour comes from the first flagged kind in the order symbol, line pen, brush, font.
  // A bin flagged for a border pen alone has no main colour, so its styles are copied as they
  // stand.
  std::uint32_t colour = 0;
  bool any = true;
  if (b.binFlags & kBinSymbolSet) colour = s.symbol.color;
  else if (b.binFlags & kBinLinePenSet) colour = s.linePen.color;
  else if (b.binFlags & kBinBrushSet) colour = s.brush.foreColor;
  else if (b.binFlags & kBinFontSet) colour = s.font.foreColor;
  else any = false;
  // Spreading the colour lets themes of different kinds exchange it: a source bin with a red brush
  // gives a point theme (kinds 1) a symbol that is red too. The border pen keeps its own colour. s
  // is a copy, so the source bin doesn't change.
  if (any) {
    s.linePen.color = colour;
    s.brush.foreColor = colour;
    s.font.foreColor = colour;
    s.symbol.color = colour;
  }
  ThemeBin &t = to->bins[j];
  if (kinds & 1) t.styles.symbol = s.symbol;
  if (kinds & 2) t.styles.linePen = s.linePen;
  if (kinds & 4) t.styles.brush = s.brush;
  if (kinds & 8) t.styles.borderPen = s.borderPen;
  if (kinds & 16) t.styles.font = s.font;
}

}  // namespace

int CopyCustomOrder(ThemeRecord *to, const ThemeRecord *from) {
  // Having nothing to copy counts as success, so 0 always means a failed append. The range counts
  // must agree because the order list holds bin numbers, which would otherwise point at bins the
  // target doesn't have.
  if (!to || !from || !from->customOrder || from->themeType != kThemeValues || !from->useTemplateValues ||
      from->rangeCount != to->rangeCount)
    return 1;
  to->customOrder = 1;
  for (auto *n = static_cast<ThemeOrderNode *>(static_cast<void *>(from->orderList.first)); n; n = n->next)
    if (!AppendCustomOrder(to, n->bin)) return 0;
  return 1;
}

// The settings are written straight into the target, so a 0 from a later step leaves the earlier
// changes in place.
int ApplyThemeSettings(ThemeRecord *to, const ThemeRecord *from) {
  if (!to || !from || to->themeType != from->themeType) return 0;
  switch (to->themeType) {
    case kThemeRanges: {
      // The resize has to come first: the loops below index both bin arrays with the target's
      // rangeCount, which must therefore equal the source's.
      if (!ResizeThemeBinsKeepInflect(to, from->rangeCount)) return 0;
      to->rangeMethod = from->rangeMethod;
      to->spreadBy = from->spreadBy;
      // Just the inflect bit travels; the target's other spread flags stay.
      to->spreadFlags = (to->spreadFlags & ~kSpreadInflect) | (from->spreadFlags & kSpreadInflect);
      to->useWhat = from->useWhat;
      to->spreadAt = from->spreadAt;
      // The target's kinds decide which base styles are taken. The use styles need both themes to
      // carry the kind, as a source without it has no such style to offer.
      const int kinds = StyleKinds(to), theirs = StyleKinds(from);
      if (kinds & 1) to->baseStyles.symbol = from->baseStyles.symbol;
      if (kinds & 2) to->baseStyles.linePen = from->baseStyles.linePen;
      if (kinds & 4) to->baseStyles.brush = from->baseStyles.brush;
      if (kinds & theirs & 1) to->useSymbol = from->useSymbol;
      if (kinds & theirs & 2) to->usePen = from->usePen;
      if (kinds & theirs & 4) to->useBrush = from->useBrush;
      // Starts at 0 so that the default bin is restyled along with the ranges.
      for (int i = 0; i <= to->rangeCount; ++i) CopyBinStyles(from, i, to, i, kinds ? kinds : theirs);
      // Custom bounds are the one case where the break values themselves are the setting. Under
      // the other methods the target keeps its own bounds.
      if (to->rangeMethod == kRangeCustom) {
        for (int i = 1; i <= to->rangeCount; ++i) {
          if (!SetBinBounds(to, i, &from->bins[i].minValue, &from->bins[i].maxValue)) return 0;
        }
      }
      break;
    }
    case kThemeBar:
    case kThemePie: {
      // Brushes are paired by position up to the shorter list; further expressions of the target
      // keep the brushes they have.
      const int n = to->exprCount < from->exprCount ? to->exprCount : from->exprCount;
      for (int i = 0; i < n; ++i) to->exprs[i].brush = from->exprs[i].brush;
      to->chartBorderPen = from->chartBorderPen;
      // keep names the chart bits to take over. Bits outside it, such as the selection-only flag,
      // remain the target's.
      std::uint32_t keep = kChartHorizontalMask | kChartVerticalMask | kChartGraduationMask;
      keep |= to->themeType == kThemeBar ? (kChartStacked | kChartBarFrame) : (kChartHalfPie | kChartClockwise);
      to->chartFlags = (to->chartFlags & ~keep) | (from->chartFlags & keep);
      to->graduationMethod = from->graduationMethod;
      if (to->themeType == kThemeBar) {
        to->barFrameBrush = from->barFrameBrush;
        // The target's size unit is not replaced, so sizes are converted into it: a source width
        // of 1 inch becomes 2.54 in a target that measures in centimetres.
        ConvertUnits(&to->barWidth, to->sizeUnit, from->barWidth, from->sizeUnit);
      } else {
        to->pieAngle = from->pieAngle;
      }
      ConvertUnits(&to->chartMaxSize, to->sizeUnit, from->chartMaxSize, from->sizeUnit);
      // Runs once the sizes are in the target's unit, just as SetThemeUnitContext calls it after
      // changing them.
      ScaleThemeSizes(to);
      break;
    }
    case kThemeGraduated:
      to->graduatedSymbol = from->graduatedSymbol;
      to->inflectSymbol = from->inflectSymbol;
      to->rangeFlags = (to->rangeFlags & ~kRangeInflectNegative) | (from->rangeFlags & kRangeInflectNegative);
      to->chartFlags = (to->chartFlags & ~kChartGraduationMask) | (from->chartFlags & kChartGraduationMask);
      to->graduationMethod = from->graduationMethod;
      break;
    case kThemeDensity:
      to->dotSize = from->dotSize;
      to->dotColor = from->dotColor;
      to->dotShape = from->dotShape;
      break;
    case kThemeValues: {
      const int kinds = StyleKinds(to) ? StyleKinds(to) : StyleKinds(from);
      const int n = to->rangeCount < from->rangeCount ? to->rangeCount : from->rangeCount;
      for (int i = 0; i <= n; ++i) {
        int j = i;
        // Kept template values match by value, else by position.
        if (i > 0 && from->useTemplateValues) j = FindThemeBin(to, &from->bins[i].minValue);
        // A template value missing from the target gives no bin above 0 and is skipped; otherwise
        // its style would land on bin 0, the default. Bin 0 itself always goes to bin 0.
        if (j > 0 || i == 0) CopyBinStyles(from, i, to, j, kinds);
      }
      if (!CopyCustomOrder(to, from)) return 0;
      break;
    }
    case kThemeGrid:
      return CopyGridThemeSettings(to, from);
    default:
      return 0;
  }
  return 1;
}

void GetMapUnitContext(const MapWindowRecord *map, ThemeUnitContext *context) {
  // Without a map the reference is 0, which SetThemeUnitContext takes as a sign not to rescale.
  context->refValue = map ? map->zoom : 0;
  context->refUnit = map ? map->distanceFormat.unit : static_cast<std::uint16_t>(kUnitMile);
  int paper = GetUnitsInForce(kUnitKindPaper);
  context->sizeUnit = static_cast<std::uint16_t>(paper < 0 ? kUnitInch : paper);
}

void SetThemeUnitContext(const ThemeUnitContext *context, ThemeRecord *theme) {
  // The theme's reference is first brought into the context's unit, so that the comparison and the
  // ratio below deal in one unit.
  double ref = theme->unitRefValue;
  ConvertUnits(&ref, context->refUnit, theme->unitRefValue, theme->refUnit);
  // Sizes keep their size against the map: zoomed in to half the width, charts double.
  if (context->refValue > 0 && std::isfinite(ref) && ref > 0 && ref != context->refValue) {
    // With a reference of 10 going to 5, a bar width of 0.5 becomes 10 * 0.5 / 5 = 1.
    theme->barWidth = ref * theme->barWidth / context->refValue;
    theme->chartMaxSize = ref * theme->chartMaxSize / context->refValue;
  }
  // The new reference is stored even when nothing was rescaled, so the next call measures from
  // here. A theme that has stored 0 simply adopts the next reference without a size change.
  theme->unitRefValue = context->refValue;
  theme->refUnit = context->refUnit;
  ScaleThemeSizes(theme);
}

}  // namespace cv

// Themes that draw their own marks over the base layer (graduated symbols, bar and pie
// charts), written as theme objects of the map, and the legend of every written theme.
#include "cws/cws_writer.h"

#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "themes/theme_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kResBarTheme = 3481;
constexpr unsigned kResGraduatedTheme = 3482;
constexpr unsigned kResPieTheme = 3484;

// WriteCwsThemeLegends gives these three kinds a chart legend; other kinds except grid get a range
// legend, which also carries the counts option.
bool IsChartKind(int type) { return type == kThemeBar || type == kThemePie || type == kThemeGraduated; }

// The zoom range and the id come from the thematic layer, but the table is the base layer's. The
// chain stops at the first call that fails. The id must be built by the same CwsThemeId call as in
// WriteCwsThemeLegends, since it is what ties a legend to its theme.
bool CommonStart(CwsTheme *object, const CwsWindowState &state, const LayerRecord *thematic, const LayerRecord *base) {
  return SetCwsZoomRange(object, thematic, nullptr) && object->SetTable(base->table->name) &&
         object->SetThemeId(CwsThemeId(state.map, thematic).c_str());
}

// The label of range i (0-based in the document as index): its own, or hidden without one.
template <class Setter>
bool WriteLabel(const ThemeRecord *theme, int range, int index, Setter set) {
  int own = 0;
  const char *label = GetThemeRangeLabel(theme, range, &own);
  // Three outcomes: an own label is written with its text even when the range is hidden, a hidden
  // range without one is written with a null label, and a shown range without one writes nothing
  // and still counts as success.
  const bool shown = GetBinShown(theme, range) != 0;
  if (own && label) return set(index, label, shown);
  if (!shown) return set(index, nullptr, false);
  return true;
}

// Exactly one of the three symbol pointers is set, according to the kind. A kind not listed writes
// nothing and returns true, so the rest of the theme is still written.
bool GradSymbol(CwsTheme *object, bool positive, const SymbolStyle &symbol) {
  switch (symbol.kind) {
    case kSymbolVector: {
      const CwsVectorSymbol v = MakeCwsVectorSymbol(symbol);
      return object->SetGradSymbol(positive, &v, nullptr, nullptr);
    }
    case kSymbolFont: {
      const CwsFontSymbol f = MakeCwsFontSymbol(symbol);
      return object->SetGradSymbol(positive, nullptr, &f, nullptr);
    }
    case kSymbolBitmap: {
      const CwsBitmapSymbol b = MakeCwsBitmapSymbol(symbol);
      return object->SetGradSymbol(positive, nullptr, nullptr, &b);
    }
    default: return true;
  }
}

bool WriteGraduated(const CwsWindowState &state, CwsMap *map, const LayerRecord *thematic, const LayerRecord *base) {
  const ThemeRecord *theme = thematic->theme;
  std::unique_ptr<CwsTheme> object;
  if (!map->AddGraduatedTheme(&object, LoadResString(kResGraduatedTheme))) return false;
  std::string expression;
  bool single = false;
  bool ok = CommonStart(object.get(), state, thematic, base) && object->SetSizing(1.0, theme->graduatedMaxValue) &&
            GradSymbol(object.get(), true, theme->graduatedSymbol);
  // The second symbol, for negative values, is written only when the theme inflects them.
  if (ok && (theme->rangeFlags & kRangeInflectNegative)) ok = GradSymbol(object.get(), false, theme->inflectSymbol);
  // CwsThemeExpression fills expression and single, so it has to stay to the left of SetGradHeader
  // in this chain.
  ok = ok && object->SetGraduation(theme->graduationMethod) && CwsThemeExpression(theme, 0, &expression, &single) &&
       object->SetGradHeader(expression.c_str(), single, theme->roundTo != 0, theme->roundTo);
  // Ranges 1 to 6 are the document's items 6, 5, 4, 1, 2, 3.
  static const int kItems[6] = {6, 5, 4, 1, 2, 3};
  // Theme ranges count from 1 and the table from 0: range 1 goes to item 6, range 4 to item 1. The
  // items here also start at 1, unlike the series indexes in WriteChart.
  for (int range = 1; ok && range <= 6; ++range)
    ok = WriteLabel(theme, range, kItems[range - 1],
                    [&](int item, const char *label, bool shown) { return object->SetGradLabel(item, label, shown); });
  // Runs after a failed step too, so an object that was added is ended whatever ok says; the early
  // return above is for when none was added.
  object->End();
  return ok;
}

bool WriteChart(const CwsWindowState &state, CwsMap *map, const LayerRecord *thematic, const LayerRecord *base,
                bool pie) {
  const ThemeRecord *theme = thematic->theme;
  const int series = GetExprCount(theme);
  std::unique_ptr<CwsTheme> object;
  const bool made = pie ? map->AddPieTheme(&object, LoadResString(kResPieTheme), series)
                        : map->AddBarTheme(&object, LoadResString(kResBarTheme), series);
  if (!made) return false;
  // The size goes in points: the unit the document's charts are measured in.
  int sizeUnit = theme->sizeUnit;
  // The unit is passed by address, so the call may change it; the conversion below must use this
  // local and not theme->sizeUnit.
  const double size = GetChartMaxSize(theme, &sizeUnit);
  // The factor is the number of points in one sizeUnit: with inches it is 72, so a size of 0.5
  // goes out as 36. If the unit is not valid the factor stays 1 and the size is written
  // unconverted.
  double factor = 1;
  if (IsValidUnit(sizeUnit) && IsValidUnit(kUnitPoint)) ConvertUnits(&factor, kUnitPoint, 1.0, sizeUnit);
  // The shift brings the graduation bits down to a small number: masked bits of 128 give mode 1,
  // 256 give mode 2. Both layouts test for nonzero, and the bar layout also tests for 2.
  const int mode = static_cast<int>((theme->chartFlags & kChartGraduationMask) >> 7);
  int horizontal = 0, vertical = 0;
  GetChartPosition(theme, &horizontal, &vertical);
  // SetSizing takes the size converted to points, while SetChartDimensions takes the stored size
  // and width together with their own unit, so those two are not multiplied by the factor.
  bool ok = CommonStart(object.get(), state, thematic, base) &&
            object->SetSizing(size * factor, theme->graduatedMaxValue) &&
            object->SetChartDimensions(theme->chartMaxSize, theme->barWidth, theme->sizeUnit) &&
            object->SetGraduation(theme->graduationMethod);
  const CwsPen framePen = MakeCwsPen(theme->chartBorderPen);
  if (ok && pie) {
    ok = object->SetPieLayout(mode != 0, (theme->chartFlags & kChartHalfPie) != 0,
                              (theme->chartFlags & kChartClockwise) != 0, static_cast<double>(theme->pieAngle),
                              horizontal, vertical);
  } else if (ok) {
    ok = object->SetBarLayout((theme->chartFlags & kChartStacked) != 0, mode != 0, mode == 2, horizontal, vertical) &&
         object->SetBarFramePen(framePen) &&
         object->SetBarFrameBrush((theme->chartFlags & kChartBarFrame) != 0, MakeCwsBrush(theme->barFrameBrush));
  }
  // Expressions and series count from 0 but label ranges from 1, so series 0 takes its label from
  // range 1. Each series is added before its style and label refer to its index.
  for (int i = 0; ok && i < series; ++i) {
    std::string expression;
    bool single = false;
    ok = CwsThemeExpression(theme, i, &expression, &single) &&
         object->AddSeries(i, expression.c_str(), single, theme->roundTo != 0, theme->roundTo);
    BrushStyle brush{};
    GetExprStyle(theme, i, &brush);
    // A pie passes the frame pen with every series; a bar chart has already set it once, along
    // with its layout.
    if (ok) ok = pie ? object->SetSeriesStyle(i, MakeCwsBrush(brush), framePen) : object->SetSeriesBrush(i, MakeCwsBrush(brush));
    ok = ok && WriteLabel(theme, i + 1, i, [&](int index, const char *label, bool shown) {
      return object->SetSeriesLabel(index, label, shown);
    });
  }
  object->End();
  return ok;
}

}  // namespace

bool WriteCwsOverlayTheme(const CwsWindowState &state, CwsMap *map, const LayerRecord *thematic,
                          const LayerRecord *base) {
  switch (thematic->theme->themeType) {
    case kThemeGraduated: return WriteGraduated(state, map, thematic, base);
    case kThemePie: return WriteChart(state, map, thematic, base, true);
    case kThemeBar: return WriteChart(state, map, thematic, base, false);
    // Other theme kinds have nothing to write here, which is success and not an error.
    default: return true;
  }
}

void WriteCwsThemeLegends(const CwsWindowState &state, CwsMap *map) {
  map->BeginLegends();
  for (int i = 0, n = GetMapLayerCount(state.map); i < n; ++i) {
    const LayerRecord *layer = GetMapLayer(state.map, i);
    // The null test on theme must come before its type is read.
    if (!IsLayerWrittenToCws(layer) || !layer->theme || layer->theme->themeType == kThemeGrid) continue;
    const ThemeRecord *theme = layer->theme;
    std::unique_ptr<CwsLegend> legend;
    if (IsChartKind(theme->themeType)) {
      // A legend that cannot be added is skipped and the loop goes on, as this function has no
      // result to report a failure with.
      if (!map->AddChartThemeLegend(&legend)) continue;
    } else {
      if (!map->AddThemeLegend(&legend)) continue;
      legend->SetLegendOption((theme->legendFlags & kLegendCounts) != 0, 0);
    }
    // A legend that is not displayed is still written, with its displayed flag false.
    legend->SetLegendTheme(CwsThemeId(state.map, layer).c_str(), (theme->legendFlags & kLegendDisplayed) != 0, true,
                           theme->legendStyleSize != 2, (theme->legendFlags & 64u) != 0);
    legend->SetLegendTitle(theme->legendTitle, MakeCwsFont(theme->legendTitleFont));
    legend->SetLegendSubtitle(theme->legendSubtitle, MakeCwsFont(theme->legendSubtitleFont));
    legend->SetLegendBodyFont(MakeCwsFont(theme->legendRangeFont));
    legend->SetLegendPosition(0.0, 0.0);
    legend->End();
  }
}

}  // namespace cv

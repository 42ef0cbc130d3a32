// Themes on map layers: making a thematic layer over a base layer, placing it in the
// map's list (never above a plain layer, above thematic layers of lower or equal rank on
// the same base), removing it, the per-kind defaults the Shade statement starts from, and
// the pixel sizes of charts.
#include "themes/theme_layers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/fonts.h"
#include "windows/map/layer_styles.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/series_style.h"
#include "tables/table_hooks.h"
#include "themes/cart_legend.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "themes/theme_bins.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "themes/theme_statement_writer.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kTextThemeLayerName = 47600;
constexpr unsigned kTextKindNames = 47601;   // 47601..47606 by theme type

int g_lastThemeLayer = 0;

void FreeLayerTheme(ThemeRecord *theme) { FreeThemeHandle(&theme); }

int WriteLayerTheme(FwObject window, const LayerRecord *layer, int baseIndex, std::string *out) {
  if (!layer || !layer->theme) return 0;
  // Chart sizes are written as they stand at the map's present zoom.
  if ((layer->theme->themeType == kThemeBar || layer->theme->themeType == kThemePie) && layer->owner) {
    ThemeUnitContext units{};
    GetMapUnitContext(layer->owner, &units);
    SetThemeUnitContext(&units, layer->theme);
  }
  return WriteShadeStatement(window, layer->theme, baseIndex, kThemeWorkspaceForm, 0, out);
}

}  // namespace

int ThemeLayerRank(const LayerRecord *layer) {
  if (!IsThemeLayer(layer)) return 0x7FFFFFFF;
  const ThemeRecord *t = layer->theme;
  switch (t->themeType) {
    case kThemeBar: case kThemePie: case kThemeGraduated: return 30;
    case kThemeDensity: return 20;
    default: return t->applyWhat == kApplyAll ? 10 : 15;
  }
}

LayerRecord *NewThemeLayer(const LayerRecord *base, ThemeRecord *theme) {
  if (!base || !theme) return nullptr;
  auto *layer = static_cast<LayerRecord *>(std::calloc(1, sizeof(LayerRecord)));
  if (!layer) return nullptr;
  layer->table = base->table;
  layer->displayMode = kLayerDisplayValue;
  // A thematic layer is neither selectable nor editable: its rows are its base's.
  layer->flags = base->flags & kLayerZoomLayering;
  layer->global = base->global;
  layer->zoomMin = base->zoomMin;
  layer->zoomMax = base->zoomMax;
  layer->zoomUnit = base->zoomUnit;
  layer->display = base->display;
  layer->tableCs = base->tableCs;
  layer->mostRowsDrawn = -1;
  layer->alpha = 255;
  layer->owner = base->owner;
  layer->theme = theme;
  return layer;
}

int FindThemeInsertPosition(MapWindowRecord *map, int index, LayerRecord *layer) {
  const int rank = ThemeLayerRank(layer);
  int position = index;
  // Pass upward over the layers just above the base whose rank is not above ours.
  while (position > 0) {
    const LayerRecord *above = GetMapLayer(map, position - 1);
    if (!above || ThemeLayerRank(above) > rank) break;
    --position;
  }
  ListInsertAt(&map->layers, &layer, position);
  map->layerCount = static_cast<std::int16_t>(ListCount(&map->layers));
  return position;
}

int AttachThemeLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer, int baseIndex, int replace) {
  if (!map || !layer || !layer->theme) return 0;
  ThemeRecord *t = layer->theme;
  if (t->themeType == kThemeBar || t->themeType == kThemePie) {
    if (t->rangeCount != t->exprCount && !ResizeThemeBins(t, t->exprCount)) return 0;
  } else if (t->themeType == kThemeGraduated) {
    if (t->rangeCount != kThemeGraduatedBins && !ResizeThemeBins(t, kThemeGraduatedBins)) return 0;
  }
  // A new theme shows in the legend with its automatic texts. A changed one keeps whether it
  // shows and the title and subtitle the user gave it; its bins take automatic labels.
  if (!replace) t->legendFlags |= kLegendDisplayed;
  RefreshThemeLegend(t, replace ? 0 : 1);
  if (replace) SetAutoRangeLabels(t, 1);
  const bool ranges = t->themeType == kThemeRanges;
  const bool values = t->themeType == kThemeValues;
  if (ranges || (values && t->autoRanges)) SortThemeRanges(t);
  // A legend that shows each range's rows (and leaves out empty ones) has them counted now.
  if ((ranges || values) && t->autoRanges && (t->legendFlags & kLegendCounts)) {
    t->countsValid = 1;
    RecountThemeRanges(t);
  }
  layer->flags &= ~kLayerSelectable;
  if (!replace) {
    if (!t->objectKind) t->objectKind = static_cast<std::uint8_t>(GetDominantObjectKind(t->baseTable));
    const int position = FindThemeInsertPosition(map, baseIndex, layer);
    g_lastThemeLayer = position + 1;
  } else {
    g_lastThemeLayer = baseIndex + 1;
  }
  layer->owner = map;
  if (window) UpdateMapAfterLayerChange(window, map);
  return 1;
}

void RemoveMapTheme(FwObject window, MapWindowRecord *map, LayerRecord *layer, int keepInList) {
  if (!layer) return;
  if (keepInList) {
    FreeThemeHandle(&layer->theme);
    return;
  }
  const int index = GetMapLayerIndex(map, layer);
  if (index >= 0) {
    RemoveMapLayerAt(map, index);  // frees the layer and its theme
    if (window) UpdateMapAfterLayerChange(window, map);
  } else {
    FreeLayer(layer);
  }
}

int GetLastThemeLayer() { return g_lastThemeLayer; }
void SetLastThemeLayer(int number) { g_lastThemeLayer = number; }

void DefaultChartSize(double *value, int *unit) {
  int u = GetUnitsInForce(kUnitKindPaper);
  if (u < 0) u = kUnitInch;
  double v = 1;
  switch (u) {
    case 5: v = 20; break;   // millimetres
    case 6: v = 2; break;    // centimetres
    case 11: case 12: ConvertUnits(&v, u, 1.0, kUnitInch); break;  // points, picas
    default: v = 1; break;
  }
  *value = v;
  *unit = u;
}

void ResetThemeClauses(ThemeRecord *theme, int kind) {
  if (!theme) return;
  SetDefaultLegendFonts(theme);
  theme->customOrder = 0;
  switch (kind) {
    case kThemeRanges:
      theme->rangeMethod = kRangeEqualCount;
      theme->roundTo = 1;
      theme->rangeFlags &= ~kRangeAscending;
      break;
    case kThemeValues:
      theme->rangeFlags |= kRangeAscending;
      break;
    case kThemeGraduated:
      theme->graduatedSymbol.code = 34;
      theme->graduatedSymbol.color = 0xFF0000;
      theme->graduatedSymbol.pointSize = 36;
      theme->inflectSymbol.code = 34;
      theme->inflectSymbol.color = 0x0000FF;
      theme->inflectSymbol.pointSize = 36;
      theme->rangeFlags &= ~(kRangeInflectNegative | kRangeAscending);
      theme->chartFlags = (theme->chartFlags & ~kChartGraduationMask) | 0x80;
      theme->graduationMethod = 0;
      break;
    case kThemePie:
    case kThemeBar: {
      for (int i = 0; i < theme->exprCount && theme->exprs; ++i) {
        StyleSet s{};
        DefaultStyleForIndex(i + 1, &s, theme->colorOutput);
        theme->exprs[i].brush = s.brush;
      }
      double size = 1;
      int unit = kUnitInch;
      DefaultChartSize(&size, &unit);
      theme->chartBorderPen = PenStyle{};
      theme->chartBorderPen.lineWidth = 1;
      theme->chartBorderPen.pattern = 2;
      theme->chartFlags &= ~(kChartHorizontalMask | kChartVerticalMask | kChartGraduationMask | kChartHalfPie |
                             kChartStacked | kChartBarFrame);
      theme->chartFlags |= 0x80;  // graduated by value
      theme->rangeFlags |= kRangeAscending;
      theme->chartMaxSize = size;
      theme->sizeUnit = static_cast<std::uint16_t>(unit);
      if (kind == kThemePie) {
        theme->chartFlags |= 0x3 | 0xC | kChartClockwise;
        theme->graduationMethod = 0;
        theme->pieAngle = 180;
      } else {
        theme->chartFlags |= 0x3 | 0x4;
        theme->graduationMethod = 16;
        theme->barFrameBrush = BrushStyle{};
        theme->barFrameBrush.pattern = 1;
        theme->barFrameBrush.foreColor = 0xFFFFFF;
        theme->barFrameBrush.backColor = 0xFFFFFF;
        theme->barWidth = size;
      }
      break;
    }
    case kThemeDensity:
      theme->dotSize = 1;
      theme->dotShape = 1;
      theme->dotValue = 1;
      theme->dotColor = 0;
      break;
    default: break;
  }
}

void ScaleThemeSizes(ThemeRecord *theme) {
  if (!theme) return;
  double inches = 0;
  auto pixels = [](double inch, double dpi) {
    const double p = std::nearbyint(inch * dpi);
    if (!(p == p)) return static_cast<std::int16_t>(0);
    return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, p)));
  };
  ConvertUnits(&inches, kUnitInch, theme->barWidth, theme->sizeUnit);
  theme->barWidthPixels = pixels(inches, ScreenResolutionX());
  ConvertUnits(&inches, kUnitInch, theme->chartMaxSize, theme->sizeUnit);
  theme->maxSizePixels = pixels(inches, ScreenResolutionY());
}

int ThemeLayerName(const LayerRecord *layer, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!layer) return 0;
  const char *table = layer->table ? layer->table->name : "";
  const int type = layer->theme ? static_cast<int>(layer->theme->themeType) : static_cast<int>(kThemeRanges);
  const char *kind = type >= 0 && type <= 5 ? LoadResString(kTextKindNames + static_cast<unsigned>(type)) : "";
  const std::string text = ExpandResText(kTextThemeLayerName, {table, kind});
  strcpyn(buffer, text.c_str(), size);
  return 1;
}

int ThemeValueStyles(const LayerRecord *layer, const Value *value, StyleSet *out) {
  const ThemeRecord *t = layer ? layer->theme : nullptr;
  if (!t || !t->bins || !value || !out) return 0;
  const std::int32_t bin = FindThemeRange(t->bins, t->rangeCount, value, 1);
  *out = t->bins[bin > 0 && bin <= t->rangeCount ? bin : 0].styles;
  return 1;
}

namespace {

// Counts its bins again when the theme's legend shows counts and its ranges follow the
// data; whether any count, and so any legend row, changed.
bool RecountEditedTheme(ThemeRecord *t) {
  if (!t || !t->autoRanges || !(t->legendFlags & kLegendCounts) || !t->bins) return false;
  if (t->themeType != kThemeRanges && t->themeType != kThemeValues) return false;
  std::vector<std::int32_t> before(static_cast<std::size_t>(t->rangeCount) + 1);
  for (int i = 0; i <= t->rangeCount; ++i) before[static_cast<std::size_t>(i)] = t->bins[i].rowCount;
  if (!RecountThemeRanges(t)) return false;
  for (int i = 0; i <= t->rangeCount; ++i)
    if (t->bins[i].rowCount != before[static_cast<std::size_t>(i)]) return true;
  return false;
}

// Rows of a storage were written (an edit, an undo, a commit): the themes over a table that
// reads it count their rows again, and the legends that show those counts are laid out anew. The
// map itself is drawn again by its own listener.
void RecountThemesOfStorage(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  std::vector<FwObject> changed;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinMap || !r->typeRecord || r->closing) continue;
    auto *map = static_cast<MapWindowRecord *>(r->typeRecord);
    bool any = false;
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      LayerRecord *layer = GetMapLayer(map, i);
      if (!layer || !layer->theme || !layer->theme->baseTable) continue;
      // Any storage the theme's table reads counts: a query's rows take their values from
      // every table it joins, not only from the one that holds its objects.
      if (!TableContainsSourceRecord(layer->theme->baseTable, storage)) continue;
      if (RecountEditedTheme(layer->theme)) any = true;
    }
    if (any) changed.push_back(r->window);
  }
  for (FwObject window : changed) {
    UpdateLegendWindows(window);
    WindowCursor legends;
    while (AppWindowRecord *r = NextWindowRecord(&legends)) {
      if (r->type != kWinCartLegend || !r->typeRecord || r->closing) continue;
      if (static_cast<CartLegendRecord *>(r->typeRecord)->map == window) RelayoutCartLegend(r->window);
    }
  }
}

void KeepLayerTheme(LayerRecord *layer) {
  if (layer && layer->theme) layer->theme->rangeFlags |= kRangeWorkspace;
}

}  // namespace

void InstallThemeLayers() {
  TableEvents().storageRowsChanged.Add(RecountThemesOfStorage);
  MapThemeHooks hooks = GetMapThemeHooks();
  hooks.valueStyles = ThemeValueStyles;
  hooks.freeTheme = FreeLayerTheme;
  hooks.layerName = ThemeLayerName;
  hooks.writeTheme = WriteLayerTheme;
  hooks.keepTheme = KeepLayerTheme;
  hooks.layerRank = ThemeLayerRank;
  SetMapThemeHooks(hooks);
}

}  // namespace cv

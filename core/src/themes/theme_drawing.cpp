// Thematic drawing: restyling the base layer's rows by the ranges and individual-values
// themes above it, and the marks of chart, graduated symbol and dot density layers.
//
// A theme's expression is evaluated with its row current in the base table; an error in
// it never reaches the user (the row simply takes no theme style). A restyling theme that
// replaces styles (the default) takes the base layer's objects over: a row no theme styles
// is not drawn, so that the map shows only what the themes say.
#include "themes/theme_drawing.h"

#include <algorithm>

#include "themes/chart_objects.h"
#include "coordsys/coordsys.h"
#include "foundation/date_time.h"
#include "coordsys/display_transform.h"
#include "themes/dot_density.h"
#include "themes/effective_bin_styles.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "windows/map/map_theme_drawing.h"
#include "windows/map/map_window.h"
#include "render/object_drawing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "tables/table_hooks.h"
#include "render/style_clause.h"
#include "themes/theme_bins.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "themes/theme_row_cache.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Feeds the map window's drawing along two paths, which InstallThemeDrawing registers as hooks. On
// the restyling path BeginThemeRestyle gathers the themes over a base layer into a ThemeRestyle,
// the resolve functions look up each row's bin per theme and overlay its styles, and
// EndRestyleHook frees that state after the paint. On the other path DrawThemeLayer prepares
// units, coordinate transform and alpha, then draws marks from chart objects or table rows. A
// negative bin means that a theme does not style the row. Results kept in the theme row cache
// outlast a paint, so two table event handlers empty it.
bool MissingDateOrTime(const Value &v) {
  switch (v.tag) {
    case kTagDate: return v.u.date.month == 0 || v.u.date.day == 0;
    case kTagTime: return v.u.time.hour < 0;
    case kTagDateTime:
      return v.u.dateTime.date.month == 0 || v.u.dateTime.date.day == 0 || v.u.dateTime.time.hour < 0;
    default: return false;
  }
}

// A null layer has kind -1 and so is not a restyling theme, which lets callers pass on whatever
// GetMapLayer gives.
bool IsRestylingTheme(const LayerRecord *layer) { return GetLayerKindCode(layer) == 6; }

// Whether a device point lies in the painted area (widened by a margin) and the clip.
bool Admitted(const IntPoint &device, const IntRect *area, int margin, FwRegion clip) {
  // With x1 = 100 and a margin of 256, a point at x = -156 still passes and one at -157 does not.
  // The margin is in device units, like the point.
  if (device.x < area->x1 - margin || device.x > area->x2 + margin || device.y < area->y1 - margin ||
      device.y > area->y2 + margin)
    return false;
  // The clip is tested at the anchor point alone, without the margin; a null clip admits whatever
  // the rectangle let through.
  return !clip || PtInRegion(clip, device.x, device.y);
}

// Draws the marks of kind 3 (charts) or kind 4 (symbols) and counts them. -1 means the chart
// objects or the scratch point could not be made; 0 means nothing fell in the area.
int DrawChartLayer(FwObject target, LayerRecord *layer, const ThemeRecord *theme, const DisplayContext *ctx,
                   const IntRect *device, FwRegion clip, int kind) {
  std::vector<ChartObject> objects;
  if (!BuildThemeChartObjects(theme, layer->table, ctx, &objects)) return -1;
  ObjectHandle handle = nullptr;
  ObjectRecord *point = nullptr;
  // One scratch point object serves all symbols. Charts do not need it, so their handle stays null
  // and the release at the end is skipped.
  if (kind == 4 && !NewObject(&handle, &point, kObjPoint, 0)) return -1;
  // A chart reaches its full size from the centroid; a symbol at most its clamp.
  const int margin = 256;
  int drawn = 0;
  std::vector<const ChartObject *> pies;
  for (const ChartObject &chart : objects) {
    IntPoint at{};
    WorldToDisplayPoints(&chart.centroid, &at, ctx, 1);
    if (!Admitted(at, device, margin, clip)) continue;
    if (kind == 3 && chart.kind == kChartPie) {
      // Pies are put aside and drawn in one call after the loop. The pointers stay valid because
      // objects is not changed once it is built.
      pies.push_back(&chart);
      continue;
    }
    if (kind == 3) {
      drawn += DrawChartObject(target, chart, ctx, theme);
      continue;
    }
    StyleSet styles = InitialStyles();
    styles.symbol = chart.symbol;
    // Moves the scratch point to this centroid with this symbol; a failure drops this mark only
    // and the loop goes on.
    if (!SetPointObject(point, &chart.centroid, &chart.symbol)) continue;
    drawn += DrawObject(target, point, ctx, &styles, 0, 0, 0, 0) ? 1 : 0;
  }
  if (!pies.empty()) drawn += DrawPieCharts(target, pies.data(), static_cast<int>(pies.size()), ctx, theme);
  if (handle) FreeObject(&handle);
  return drawn;
}

// Counts the rows that received dots, not the dots themselves. The cursor loads each row's object
// into o, which the dot count and the drawing then use.
int DrawDotLayer(FwObject target, LayerRecord *layer, const ThemeRecord *theme, const DisplayContext *ctx,
                 const IntRect *device, FwRegion clip) {
  RowCursor cursor;
  IntRect search{};
  // When the device rectangle can be turned into a search rectangle in the table's coordinates,
  // only the rows it finds are read; otherwise the cursor walks the whole table.
  const bool bounded = SearchRectForLayer(ctx, &layer->tableCs, device, &search);
  if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, layer->table, &search, 0, 1, ctx)
                : RowCursorOpen(&cursor, layer->table)))
    return -1;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  // The cursor is already open here, so this failure path has to close it before leaving.
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return -1;
  }
  int drawn = 0;
  while (RowCursorNext(&cursor, 1, o)) {
    const std::int32_t row = static_cast<std::int32_t>(o->rowId);
    double number = 0;
    // A row without a usable number gets no dots and does not end the loop.
    if (!CachedThemeRowNumber(theme, layer->table, row, &number)) continue;
    Value value{};
    MakeValue(&value, kTagFloat, number);
    const int count = ComputeDotCount(theme, o, &value);
    if (count > 0 && DrawDotDensity(target, o, ctx, theme, count, row, clip) > 0) ++drawn;
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return drawn;
}

}  // namespace

// The order of the tests decides: the cosmetic flag wins over a theme, and a theme over the
// display mode. A themed layer whose display mode is global therefore gives 3 to 7, not 2.
int GetLayerKindCode(const LayerRecord *layer) {
  if (!layer) return -1;
  if (layer->flags & kLayerCosmetic) return 0;
  if (const ThemeRecord *theme = layer->theme) {
    switch (theme->themeType) {
      case kThemeBar: case kThemePie: return 3;
      case kThemeGraduated: return 4;
      case kThemeDensity: return 5;
      case kThemeRanges: case kThemeValues: return 6;
      default: return 7;
    }
  }
  return layer->displayMode == kLayerDisplayGlobal || layer->displayMode == kLayerDisplayValue ? 2 : 1;
}

// Only the theme's first expression is evaluated. After an evaluation error the value is freed and
// cleared, but a row refused for its Ignore value or a missing date leaves it filled, so the
// caller frees it whatever the answer.
bool EvaluateThemeForRow(const ThemeRecord *theme, TableRecord *, std::int32_t rowId, Value *value) {
  if (!theme || !value) return false;
  ClearValue(value);
  if (theme->selectionRows && !RowIdListContains(&theme->selectionRows, rowId)) return false;
  const auto *code = theme->exprs && theme->exprCount > 0 ? static_cast<const ExpressionCode *>(theme->exprs[0].code)
                                                          : nullptr;
  if (!code) return false;
  if (!EvaluateExpression(code, value)) {
    FreeValue(value);
    ClearValue(value);
    ClearErrors();
    return false;
  }
  // With an Ignore value set the function answers inside this block, so the missing date test is
  // not reached: an empty date is then refused only if it equals the Ignore value.
  if (theme->rangeFlags & kRangeIgnoreSet) {
    int order = 0;
    // A value that cannot be compared with the Ignore value is not it.
    if (!CompareValues(value, &theme->ignoreValue, &order, 0)) return true;
    return order != 0;
  }
  return !MissingDateOrTime(*value);
}

void ApplyThemeBinStyle(const ThemeRecord *theme, const ObjectRecord *object, const Value *value, StyleSet *styles) {
  if (!theme || !object || !value || !styles || !theme->bins) return;
  ApplyThemeBin(theme, object, FindThemeBin(theme, value), styles);
}

void ApplyThemeBin(const ThemeRecord *theme, const ObjectRecord *object, int bin, StyleSet *styles) {
  // The upper bound is inclusive: with rangeCount 5, bins 0 to 5 are accepted, and -1 or 6 leaves
  // the styles untouched.
  if (!theme || !object || !styles || !theme->bins || bin < 0 || bin > theme->rangeCount) return;
  BrushStyle brush{};
  PenStyle pen{};
  SymbolStyle symbol{};
  // The getters serve as tests of which styles the object has; the brush, pen and symbol they
  // fetch are not used.
  if (GetObjectBrush(object, &brush)) {
    GetEffectiveBinBrush(theme, bin, &styles->brush);
    GetEffectiveBinBorderPen(theme, bin, &styles->borderPen);
  }
  if (GetObjectLinePen(object, &pen)) GetEffectiveBinLinePen(theme, bin, &styles->linePen);
  if (object->type == kObjText) {
    const FontStyle &font = theme->bins[bin].styles.font;
    styles->font.foreColor = font.foreColor;
    if (styles->font.opaque || styles->font.halo) styles->font.backColor = font.foreColor;
  }
  if (GetObjectSymbol(object, &symbol)) GetEffectiveBinSymbol(theme, bin, &styles->symbol);
}

// Walks from the base layer towards the top. With the base at index 3, ranges themes at 2 and 1
// and a chart at 0, it collects 2, then 1, and stops at 0. A hidden theme is left out but does not
// end the run.
bool BeginThemeRestyle(const MapWindowRecord *map, int index, ThemeRestyle *restyle) {
  restyle->themes.clear();
  restyle->alphas.clear();
  const LayerRecord *base = GetMapLayer(map, index);
  restyle->table = base ? base->table : nullptr;
  for (int i = index - 1; i >= 0; --i) {
    const LayerRecord *layer = GetMapLayer(map, i);
    if (!IsRestylingTheme(layer)) break;
    if (IsLayerDisplayed(map, layer)) {
      // Both lists grow together, because a pass number indexes the theme and its alpha alike.
      restyle->themes.push_back(layer->theme);
      restyle->alphas.push_back(layer->alpha);
    }
  }
  return !restyle->themes.empty();
}

// Without themes the base style stands and the object is drawn, so true here does not mean that a
// theme applied.
bool ResolveThemeStyles(ThemeRestyle &restyle, const ObjectRecord *object, StyleSet *styles) {
  if (restyle.themes.empty()) return true;
  return ResolveThemeStylesFrom(restyle, 0, object, styles);
}

bool ResolveThemeStylesFrom(ThemeRestyle &restyle, std::size_t first, const ObjectRecord *object, StyleSet *styles) {
  if (!restyle.table || first >= restyle.themes.size()) return false;
  // The bins are made at the first row and kept for the rest of the paint; entry i belongs to
  // themes[i].
  if (restyle.bins.size() != restyle.themes.size()) {
    restyle.bins.clear();
    for (const ThemeRecord *theme : restyle.themes) restyle.bins.emplace_back(theme, restyle.table);
  }
  const StyleSet base = *styles;
  const std::int32_t row = static_cast<std::int32_t>(object->rowId);
  bool applied = false;
  for (std::size_t i = first; i < restyle.themes.size(); ++i) {
    const ThemeRecord *theme = restyle.themes[i];
    const int bin = restyle.bins[i].Bin(row);
    // Later themes overlay earlier ones. If the first theme styles a row and the second replaces
    // styles but has no bin for it, the base style returns, yet applied stays true and the object
    // is drawn.
    if (bin >= 0) {
      ApplyThemeBin(theme, object, bin, styles);
      applied = true;
    } else if (theme->styleReplace) {
      *styles = base;
    }
  }
  return applied;
}

int DrawThemeLayer(FwObject target, LayerRecord *layer, const CoordSys *display, const IntRect *device,
                   FwRegion clip) {
  if (!layer || !layer->table || !layer->theme) return 0;
  const int kind = GetLayerKindCode(layer);
  // Layers of other kinds, such as restyling and grid themes, answer 0 rather than -1, so they do
  // not look like a failed read.
  if (kind < 3 || kind > 5) return 0;
  // Charts keep their size against the map: moved to the map's present zoom, a chart
  // sized at one zoom doubles when the map shows half the width.
  if (kind == 3 && layer->owner) {
    ThemeUnitContext units{};
    GetMapUnitContext(layer->owner, &units);
    SetThemeUnitContext(&units, layer->theme);
  }
  DisplayContext ctx;
  InitCoordTransform(&ctx, display, &layer->tableCs);
  // The value SetDrawAlpha returns is kept and put back after drawing, so that the layer's alpha
  // does not carry over to later drawing; -1 marks that nothing was changed.
  const int alpha = layer->alpha < 255 ? SetDrawAlpha(target, layer->alpha) : -1;
  const int drawn = kind == 5 ? DrawDotLayer(target, layer, layer->theme, &ctx, device, clip)
                              : DrawChartLayer(target, layer, layer->theme, &ctx, device, clip, kind);
  if (alpha >= 0) SetDrawAlpha(target, alpha);
  return drawn;
}

namespace {

// The caller owns the returned state and must hand it to EndRestyleHook. Null means no theme is
// displayed, and the state is then already deleted.
void *BeginRestyleHook(const MapWindowRecord *map, int index) {
  auto *restyle = new ThemeRestyle;
  if (BeginThemeRestyle(map, index, restyle)) return restyle;
  delete restyle;
  return nullptr;
}

bool ResolveStylesHook(void *state, const ObjectRecord *object, StyleSet *styles) {
  return ResolveThemeStyles(*static_cast<ThemeRestyle *>(state), object, styles);
}

void EndRestyleHook(void *state) { delete static_cast<ThemeRestyle *>(state); }

// One translucent layer puts the whole run into passes: alphas 255 and 128 give 2, while 255 and
// 255 give 0.
int TranslucentPassesHook(void *state) {
  const auto *restyle = static_cast<const ThemeRestyle *>(state);
  for (int alpha : restyle->alphas)
    if (alpha < 255) return static_cast<int>(restyle->themes.size());
  return 0;
}

int PassAlphaHook(void *state, int pass) {
  const auto *restyle = static_cast<const ThemeRestyle *>(state);
  return pass >= 0 && static_cast<std::size_t>(pass) < restyle->alphas.size() ? restyle->alphas[static_cast<std::size_t>(pass)] : 255;
}

// A row styled only by theme 1 is refused in pass 0 and drawn in pass 1. Without the bin test,
// pass 0 would draw it too, since the themes above also count as applied.
bool ResolvePassHook(void *state, int pass, const ObjectRecord *object, StyleSet *styles) {
  auto *restyle = static_cast<ThemeRestyle *>(state);
  if (pass < 0) return false;
  // The pass's own theme must style the row; the themes above it overlay theirs.
  const std::size_t first = static_cast<std::size_t>(pass);
  if (first >= restyle->themes.size()) return false;
  if (restyle->bins.size() != restyle->themes.size()) {
    restyle->bins.clear();
    for (const ThemeRecord *theme : restyle->themes) restyle->bins.emplace_back(theme, restyle->table);
  }
  if (restyle->bins[first].Bin(static_cast<std::int32_t>(object->rowId)) < 0) return false;
  return ResolveThemeStylesFrom(*restyle, first, object, styles);
}

// The kept results of themes go with a table that closes or whose rows change on disk.
void ForgetWindowsTable(TableRecord *table) {
  // Empties the whole cache, not just this table's part, so other themes work out their rows again
  // when next needed.
  ClearThemeRowCache();
}
void StorageRowsChanged(TableStorage *storage) {
  ClearThemeRowCache();
}

}  // namespace

// The begin, resolve, pass and end hooks belong together: each later one casts the opaque state
// back to the ThemeRestyle that BeginRestyleHook made.
void InstallThemeDrawing() {
  MapThemeDrawHooks hooks;
  hooks.layerKind = GetLayerKindCode;
  hooks.beginRestyle = BeginRestyleHook;
  hooks.resolveStyles = ResolveStylesHook;
  hooks.endRestyle = EndRestyleHook;
  hooks.translucentPasses = TranslucentPassesHook;
  hooks.passAlpha = PassAlphaHook;
  hooks.resolvePass = ResolvePassHook;
  hooks.drawThemeLayer = DrawThemeLayer;
  SetMapThemeDrawHooks(hooks);
  TableEvents().forgetTableInWindows.Add(ForgetWindowsTable);
  TableEvents().storageRowsChanged.Add(StorageRowsChanged);
}

}  // namespace cv

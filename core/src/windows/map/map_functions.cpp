// The built-in functions of map windows: LayerInfo (the layer's name, flags, display mode,
// override styles, zoom range, kind, alpha and label settings), SearchPoint, SearchRect, SearchRadius and SearchInfo (the hits kept
// for the session), and what the clause parsers ask of maps (layer names, the map's
// coordinate system).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "rasters/raster_tables.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

void InstallMapWindowRecord();
void InstallMapNotifications();
void InstallMapPointer();
void InstallMapTextFunctions();
void InstallMapCommands();
void InstallLabelFunctions();

namespace {

MapSearchHit *g_hits = nullptr;
int g_hitCount = 0;

void ClearHits() {
  std::free(g_hits);
  g_hits = nullptr;
  g_hitCount = 0;
}

int StoreSmall(Value *slot, int n) {
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagSmallInt;
  slot->u.smallInt = static_cast<std::int16_t>(n);
  return 1;
}
int StoreInteger(Value *slot, std::int32_t n) {
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagInteger;
  slot->u.integer = n;
  return 1;
}
int StoreFloat(Value *slot, double d) {
  FreeValue(slot);
  SetValueFromDouble(d, kTagFloat, slot);
  return 1;
}
int StoreLogical(Value *slot, bool b) {
  FreeValue(slot);
  return MakeValue(slot, kTagLogical, b ? 1 : 0);
}
int StoreText(Value *slot, const char *text) {
  FreeValue(slot);
  return MakeValue(slot, kTagChar, text ? text : "");
}
int StorePen(Value *slot, const PenStyle &pen) {
  FreeValue(slot);
  if (!MakeValue(slot, kTagPen, 1, 2, 0)) return 0;
  *slot->u.pen = pen;
  return 1;
}
int StoreBrush(Value *slot, const BrushStyle &brush) {
  FreeValue(slot);
  if (!MakeValue(slot, kTagBrush, 2, 0, 0)) return 0;
  *slot->u.brush = brush;
  return 1;
}
int StoreSymbol(Value *slot, const SymbolStyle &symbol) {
  FreeValue(slot);
  return MakeSymbolValue(slot, &symbol);
}
int StoreFont(Value *slot, const FontStyle &font) {
  FreeValue(slot);
  return MakeFontValue(&font, slot);
}

// Argument 1 a map window: the record, or null with 590 / 313 posted.
MapWindowRecord *MapArgument(Value *v, const BuiltinFunctionRow *row) {
  std::int64_t id = 0;
  if (!ValueToInt64(v, &id)) {
    PostBadArgument(row, 1);
    return nullptr;
  }
  if (!IsWindowInList(static_cast<FwObject>(id))) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    PostError(4, kMsgBadWindowHandle, text, nullptr);
    return nullptr;
  }
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(id));
  if (!map) PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
  return map;
}

double ZoomInForce(double value, int unit) {
  int to = GetUnitsInForce(kUnitKindDistance);
  if (to < 0) to = kUnitMile;
  double out = value;
  ConvertUnits(&out, to, value, unit);
  return out;
}

// The label codes of LayerInfo; a layer without label settings answers their defaults.
int LayerLabelInfo(Value *slot, const LayerRecord *layer, int code) {
  LabelSettings none;
  const LabelSettings *s = layer->labels ? layer->labels : &none;
  switch (code) {
    case 15: {
      std::string text = s->expression;
      if (text.empty() && layer->labels && layer->table) {
        char standard[300] = "";
        if (DefaultLabelExpressionText(LabelColumnsTable(layer), standard, sizeof standard)) text = standard;
      }
      return StoreText(slot, layer->labels ? text.c_str() : "");
    }
    case 16: return StoreSmall(slot, GetLabelLineType(s));
    case 17: return StoreLogical(slot, SyntaxVersion() < 400 && !(s->flags & kLabelOwnFont));
    case 18: return StoreFont(slot, s->font);
    case 19: return StoreLogical(slot, s->orientation == 1);
    case 20: return StoreSmall(slot, s->position);
    case 25: return StoreSmall(slot, s->visibility == 0 ? 2 : s->visibility == 1 ? 3 : 1);
    case 26: case 27: {
      const double v = code == 26 ? s->zoomMin : s->zoomMax;
      const int unit = s->zoomUnit == 0xFFFF ? static_cast<int>(kUnitMile) : s->zoomUnit;
      return StoreFloat(slot, ZoomInForce(v, unit));
    }
    case 28: return StoreLogical(slot, IsLabelAuto(s));
    case 29: return StoreLogical(slot, !IsLabelOverlapOff(s));
    case 30: return StoreLogical(slot, !IsLabelDuplicatesOff(s));
    case 31: return StoreSmall(slot, s->offset);
    case 32: return StoreInteger(slot, static_cast<std::int32_t>(s->maxLabels));
    case 33: return StoreLogical(slot, IsLabelPartialSegments(s));
    case 38: return StoreSmall(slot, s->orientation);
    default: return StoreSmall(slot, s->alpha);   // 41
  }
}

int EvalLayerInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  MapWindowRecord *map = MapArgument(slot, row);
  if (!map) return 0;
  std::int64_t n = 0, code = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 2), &n)) return PostBadArgument(row, 2);
  if (n < 0 || n > GetMapLayerCount(map)) return PostArgumentOutOfRange(row, 2);
  if (!ValueToInt64(BuiltinArgument(*top, row, 3), &code)) return PostBadArgument(row, 3);
  if (code < 1 || code > 41) return PostArgumentOutOfRange(row, 3);
  const LayerRecord *layer = n == 0 ? map->cosmetic : GetMapLayer(map, static_cast<int>(n - 1));
  if (!layer) return PostArgumentOutOfRange(row, 2);
  char text[260] = "";
  switch (code) {
    case 1:
      GetLayerName(layer, text, sizeof text);
      return StoreText(slot, text);
    case 2: return StoreLogical(slot, map->editable == layer || (layer->flags & kLayerEditable));
    case 3: return StoreLogical(slot, layer->flags & kLayerSelectable);
    case 4: return StoreLogical(slot, layer->flags & kLayerZoomLayering);
    case 5: return StoreFloat(slot, ZoomInForce(layer->zoomMin, layer->zoomUnit));
    case 6: return StoreFloat(slot, ZoomInForce(layer->zoomMax, layer->zoomUnit));
    case 7: return StoreLogical(slot, layer->flags & kLayerCosmetic);
    case 8:
      if (layer->table) GetTableFileName(layer->table, text, sizeof text);
      return StoreText(slot, text);
    case 9: return StoreSmall(slot, layer->displayMode);
    case 10: return StorePen(slot, layer->global.linePen);
    case 11: return StorePen(slot, layer->global.borderPen);
    case 12: {
      BrushStyle brush = layer->global.brush;
      if (brush.transparent) brush.backColor = 0xFFFFFFFFu;
      return StoreBrush(slot, brush);
    }
    case 13: return StoreSymbol(slot, layer->global.symbol);
    case 14: return StoreFont(slot, layer->global.font);
    case 21: return StoreLogical(slot, layer->flags & kLayerArrows);
    case 22: return StoreLogical(slot, layer->flags & kLayerNodes);
    case 23: return StoreLogical(slot, layer->flags & kLayerCentroids);
    case 24: {
      int kind = 0;
      if (layer->flags & kLayerCosmetic) kind = 1;
      else if (IsThemeLayer(layer)) kind = 3;
      else if (IsGridTable(layer->table)) kind = 4;
      else if (IsWmsTable(layer->table)) kind = 5;
      else if (IsRasterTable(layer->table)) kind = 2;
      return StoreSmall(slot, kind);
    }
    case 34: case 35: case 36: {
      // The first HotLink; empty, 0 and false without one.
      const MapHotlink *h = GetLayerHotlink(layer, 0);
      if (code == 34) return StoreText(slot, h ? h->expression : "");
      if (code == 35) return StoreSmall(slot, h ? h->mode : 0);
      return StoreLogical(slot, h && h->relative);
    }
    case 37: return StoreSmall(slot, GetLayerHotlinkCount(layer));
    case 39: case 40: {
      // An image or a grid shows with the alpha of its display settings.
      int alpha = layer->alpha;
      if (!IsThemeLayer(layer) &&
          (IsImageRasterTable(layer->table) || IsGridTable(layer->table) || IsWmsTable(layer->table)))
        alpha = GetRasterAlpha(LayerRasterDisplay(layer));
      return StoreSmall(slot, code == 39 ? alpha : static_cast<int>((255 - alpha) / 2.55));
    }
    default: return LayerLabelInfo(slot, layer, static_cast<int>(code));
  }
}

// HotlinkInfo(window, layer, n, code): 1 expression, 2 mode, 3 relative path, 4 enabled of
// the layer's n-th HotLink.
int EvalHotlinkInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  MapWindowRecord *map = MapArgument(slot, row);
  if (!map) return 0;
  std::int64_t n = 0, number = 0, code = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 2), &n)) return PostBadArgument(row, 2);
  if (n < 0 || n > GetMapLayerCount(map)) return PostArgumentOutOfRange(row, 2);
  const LayerRecord *layer = n == 0 ? map->cosmetic : GetMapLayer(map, static_cast<int>(n - 1));
  if (!layer) return PostArgumentOutOfRange(row, 2);
  if (!ValueToInt64(BuiltinArgument(*top, row, 3), &number)) return PostBadArgument(row, 3);
  if (number < 1 || number > GetLayerHotlinkCount(layer)) return PostArgumentOutOfRange(row, 3);
  if (!ValueToInt64(BuiltinArgument(*top, row, 4), &code)) return PostBadArgument(row, 4);
  if (code < 1 || code > 4) return PostArgumentOutOfRange(row, 4);
  const MapHotlink *h = GetLayerHotlink(layer, static_cast<int>(number - 1));
  switch (code) {
    case 1: return StoreText(slot, h->expression);
    case 2: return StoreSmall(slot, h->mode);
    case 3: return StoreLogical(slot, h->relative != 0);
    default: return StoreLogical(slot, h->enabled != 0);
  }
}

// A point of the current coordinate system in the map's coordinates (before its affine part).
void CurrentToMap(const MapWindowRecord *map, const DblPoint *in, DblPoint *out, int n) {
  CoordSys current;
  if (!GetCurrentCoordSys(&current) || CoordSysEqualWithAffine(&current, &map->cs, 0)) {
    ApplyInverseAffine(in, out, &map->cs, n);
    return;
  }
  for (int i = 0; i < n; ++i) {
    DblPoint g{};
    DatumBlock datum{};
    CoordsToGeographicDatum(&in[i], &g, &current, 1, &datum);
    GeographicToPreAffine(&g, &out[i], &map->cs, 1, &datum);
  }
}

// SearchPoint (3 arguments), SearchRect and SearchRadius (5).
int EvalSearch(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  ClearHits();
  MapWindowRecord *map = MapArgument(slot, row);
  if (!map) return 0;
  const int args = BuiltinArgumentCount(row);
  double v[4] = {0, 0, 0, 0};
  for (int k = 2; k <= args; ++k)
    if (!ValueToDouble(BuiltinArgument(*top, row, k), &v[k - 2])) return PostBadArgument(row, k);
  int mode = 0;
  if (args == 5) mode = std::strcmp(row->name, "SearchRadius") == 0 ? 2 : 1;
  DblPoint in[2] = {{v[0], v[1]}, {args == 5 ? v[2] : v[0], args == 5 ? v[3] : v[1]}};
  DblPoint m[2];
  CurrentToMap(map, in, m, 2);
  DblRect area{m[0].x, m[0].y, m[1].x, m[1].y};
  if (mode != 0) NormalizeDblRect(&area);
  int count = 0;
  SearchMapWindow(map, &area, mode, &g_hits, &count);
  g_hitCount = count;
  return StoreInteger(slot, count);
}

int EvalSearchInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  if (g_hitCount == 0) {
    PostError(4, kMsgMapNoSearchResult, nullptr, nullptr);
    return 0;
  }
  std::int64_t n = 0, code = 0;
  if (!ValueToInt64(slot, &n)) return PostBadArgument(row, 1);
  if (n < 1 || n > g_hitCount) return PostArgumentOutOfRange(row, 1);
  if (!ValueToInt64(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  if (code != 1 && code != 2) return PostArgumentOutOfRange(row, 2);
  const MapSearchHit &hit = g_hits[n - 1];
  return code == 1 ? StoreText(slot, hit.table) : StoreInteger(slot, hit.row);
}

// A point of the map's coordinates (before its affine part) in the current coordinate system.
}  // namespace

void MapToCurrent(const MapWindowRecord *map, const DblPoint *in, DblPoint *out, int n) {
  CoordSys current;
  if (!GetCurrentCoordSys(&current) || CoordSysEqualWithAffine(&current, &map->cs, 0)) {
    ApplyAffine(in, out, &map->cs, n);
    return;
  }
  for (int i = 0; i < n; ++i) {
    DblPoint g{};
    DatumBlock datum{};
    PreAffineToGeographicDatum(&in[i], &g, &map->cs, 1, &datum);
    GeographicToCoordsDatum(&g, &out[i], &current, 1, &datum);
  }
}

// The map's system without its display part, centred on its view (what CoordSys clauses
// and the projection file know).
void MapCoordSysForText(const MapWindowRecord *map, CoordSys *cs) {
  CopyCoordSysCentred(cs, &map->cs, &map->view);
  // A layer in the map's own system gives the bounds the system was made with. Its datum
  // must be the map's too, number and all: equal systems skip the datum when either has
  // none, and a layer without a datum would otherwise hand its bare clause to a map on
  // NAD 83 (what MapperInfo, the options dialog and the workspace then write).
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next) {
    if (l->table && CoordSysEqualWithAffine(&l->tableCs, cs, 0) &&
        CoordSysParamsEqual(l->tableCs.projectionType, &l->tableCs.params, cs->projectionType, &cs->params, 0, 0, 1)) {
      *cs = l->tableCs;
      return;
    }
  }
  // A plane has no bounds of its own projection to fall back on: it keeps those it was
  // put on the map with.
  if (GetCoordSysProjection(cs) == kProjNonEarth && map->planeBounds.x1 < map->planeBounds.x2)
    SetCoordSysBounds(cs, &map->planeBounds);
}

int MapCoordSysClauseText(const MapWindowRecord *map, char *text, int size) {
  CoordSys cs{};
  MapCoordSysForText(map, &cs);
  // A system made without bounds has no grid of its own (its scales are not set): the
  // numbers its grid would give are no bounds a clause can carry, and a Set of them would
  // make a grid kilometres coarse. Without bounds the clause takes the projection's own.
  DblRect b{};
  GetCoordSysBoundsInUnits(&cs, &b, CoordSysUnits(&cs));
  const bool bounded = cs.scaleX != 0 && cs.scaleY != 0 && std::isfinite(b.x1) && std::isfinite(b.y1) &&
                       std::isfinite(b.x2) && std::isfinite(b.y2);
  return CoordSysToText(&cs, text, size, bounded ? 1 : 0);
}

namespace {

int StoreUnitKeyword(Value *slot, int unit) {
  char text[64] = "";
  UnitKeyword(unit, text, sizeof text);
  return StoreText(slot, text);
}

// The map window's attributes by code (the language's information function of maps).
int EvalMapWindowInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t code = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  MapWindowRecord *map = MapArgument(slot, row);
  if (!map) return 0;
  if (code < 1 || code > 27) return PostArgumentOutOfRange(row, 2);
  const bool current = SyntaxVersion() >= 300;
  char text[1024] = "";
  switch (code) {
    case 1: {
      // A format without significant digits (the preferences are not read yet) rounds
      // nothing: rounded to zero digits a zoom of 4,400 miles would read 10,000.
      double zoom = map->distanceFormat.significant > 0
                        ? RoundToPrecision(map->zoom, &map->distanceFormat) : map->zoom;
      return StoreFloat(slot, current ? ZoomInForce(zoom, map->distanceFormat.unit) : zoom);
    }
    case 2: {
      // Map distance per inch of paper, from the zoom and the window's width (the map's
      // kept scale is per the paper unit in force when its view last changed).
      const double inchesWide = PixelsToInchesX(map->clientWidth);
      double scale = inchesWide > 0 ? map->zoom / inchesWide : 0;
      if (current) {
        scale = ZoomInForce(scale, map->distanceFormat.unit);
        // Map distance per inch of paper, then per paper unit in force.
        int paper = GetUnitsInForce(kUnitKindPaper);
        if (paper < 0) paper = kUnitInch;
        double inches = 1;
        ConvertUnits(&inches, kUnitInch, 1.0, paper);
        scale *= inches;
      }
      return StoreFloat(slot, scale);
    }
    case 3: case 4: case 5: case 6: case 7: case 8: {
      DblPoint c{};
      DblRectCenter(&map->view, &c);
      const double hw = (map->view.x2 - map->view.x1) / 2, hh = (map->view.y2 - map->view.y1) / 2;
      DblPoint in[3] = {c, {c.x - hw, c.y - hh}, {c.x + hw, c.y + hh}};
      DblPoint out[3];
      MapToCurrent(map, in, out, 3);
      DblRect bounds{out[1].x, out[1].y, out[2].x, out[2].y};
      NormalizeDblRect(&bounds);
      const double values[6] = {out[0].x, out[0].y, bounds.x1, bounds.y1, bounds.x2, bounds.y2};
      return StoreFloat(slot, values[code - 3]);
    }
    case 9: return StoreSmall(slot, GetMapLayerCount(map));
    case 10: {
      const int index = map->editable ? GetMapLayerIndex(map, map->editable) : -1;
      return StoreSmall(slot, index >= 0 ? index + 1 : 0);
    }
    case 11: return StoreUnitKeyword(slot, kUnitInch);
    case 12: return StoreUnitKeyword(slot, map->distanceFormat.unit);
    case 13: return StoreUnitKeyword(slot, map->areaFormat.unit);
    case 14: return StoreLogical(slot, map->scrollBars != 0);
    case 15: return StoreInteger(slot, map->statusDisplay);
    case 16: {
      // The layers drawn from another layer's rows (themes) or from a grid's cells.
      int derived = 0;
      for (int i = 0; i < GetMapLayerCount(map); ++i) {
        const LayerRecord *layer = GetMapLayer(map, i);
        if (layer && (IsThemeLayer(layer) || (layer->table && IsGridTable(layer->table)))) ++derived;
      }
      return StoreInteger(slot, derived);
    }
    case 17: case 22: {
      CoordSys cs{};
      MapCoordSysForText(map, &cs);
      if (!CoordSysToText(&cs, text, 300, code == 22)) text[0] = 0;
      return StoreText(slot, text);
    }
    case 18: {
      CoordSys cs{};
      MapCoordSysForText(map, &cs);
      int number = 0;
      if (!FindCoordSysName(&cs, text, 300, &number)) text[0] = 0;
      return StoreText(slot, text);
    }
    case 20: {
      CoordSys cs{};
      MapCoordSysForText(map, &cs);
      int method = map->distanceMethod, spherical = 0, cartesian = 0;
      CheckDistanceMethod(&method, &cs, &spherical, &cartesian, 1);
      return StoreSmall(slot, method);
    }
    case 21: return StoreInteger(slot, map->coordFormat.displayMode);
    case 19: return StoreSmall(slot, GetMapMoveNodes(map));
    case 23: return StoreSmall(slot, map->clip.mode);
    case 25: {
      static const char *const kReprojection[] = {"none", "always", "auto"};
      return StoreText(slot, kReprojection[map->rasterReprojection % 3]);
    }
    case 26: return StoreText(slot, map->rasterResampling ? "nearestneighbor" : "cubicconvolution");
    case 24: return StoreText(slot, IsMapClippingOn(map) ? "on" : "off");
    case 27: {
      // The map's layers with their settings, as statements that add them to a map.
      std::string statements;
      if (!MapWindowStatementsText(map->window, map, kMapInfoLayersFlags, &statements)) statements.clear();
      return StoreText(slot, statements.c_str());
    }
    default: {
      std::string what = std::string(row->name) + "(..., " + std::to_string(code) + ")";
      PostError(4, kMsgFunctionNotAvailable, what.c_str(), nullptr);
      return 0;
    }
  }
}

// ---- What the clause parsers ask of maps -------------------------------------------------------

int LayerNameOf(long window, int layer, char *out, int size) {
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  LayerRecord *l = map ? GetMapLayer(map, layer) : nullptr;
  if (!l) return 0;
  return GetLayerName(l, out, size);
}

int MapCoordSysOf(long window, CoordSys *cs, DblRect *bounds) {
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  if (!map) return 0;
  if (cs) CopyCoordSysCentred(cs, &map->cs, &map->view);
  if (bounds) *bounds = map->worldBounds;
  return 1;
}

}  // namespace

void FreeMapSearchResults() { ClearHits(); }

void InstallMapWindow() {
  InstallLabelSettingsHooks();
  InstallMapWindowRecord();
  InstallMapNotifications();
  InstallMapPointer();
  InstallMapTextFunctions();
  InstallMapCommands();
  InstallLabelFunctions();
  ClauseHooks clauses = GetClauseHooks();
  clauses.layerName = LayerNameOf;
  clauses.windowCoordSys = MapCoordSysOf;
  SetClauseHooks(clauses);
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"LayerInfo", EvalLayerInfo},     {"SearchPoint", EvalSearch}, {"SearchRect", EvalSearch},
      {"SearchRadius", EvalSearch},     {"SearchInfo", EvalSearchInfo},
      {"ZarareVave", EvalMapWindowInfo}, {"HotlinkInfo", EvalHotlinkInfo},
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv

// The built-in functions of map windows: LayerInfo (the layer's name, flags, display mode,
// override styles, zoom range, kind and alpha; labels answer "not available yet" until
// labelling is built), SearchPoint, SearchRect, SearchRadius and SearchInfo (the hits kept
// for the session), and what the clause parsers ask of maps (layer names, the map's
// coordinate system).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builtin_table.h"
#include "clause_parsers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "map_window.h"
#include "mbstring.h"
#include "open_tables.h"
#include "units.h"
#include "value.h"
#include "window_registry.h"

namespace cv {

void InstallMapWindowRecord();

namespace {

constexpr unsigned kMsgBadWindowId = 590;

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
    PostError(4, kMsgBadWindowId, text, nullptr);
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
    case 24: return StoreSmall(slot, (layer->flags & kLayerCosmetic) ? 1 : 0);
    case 34: return StoreText(slot, "");
    case 35: return StoreSmall(slot, 0);
    case 36: return StoreLogical(slot, false);
    case 37: return StoreSmall(slot, 0);
    case 39: return StoreSmall(slot, layer->alpha);
    case 40: return StoreSmall(slot, static_cast<int>((255 - layer->alpha) / 2.55));
    default: {
      std::string what = "LayerInfo(..., " + std::to_string(code) + ") of labels";
      PostError(4, kMsgFunctionNotAvailable, what.c_str(), nullptr);
      return 0;
    }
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
  InstallMapWindowRecord();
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
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv

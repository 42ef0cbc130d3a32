// The cosmetic layer of a map window: the map's own layer for objects drawn into it, over
// an in-memory table made with the window (in the map's system; while it holds no row it
// follows the map into a new system). It is drawn above every
// layer of the list, is not one of them (layer positions, the title and the layer count
// leave it out), and goes with the window or its layer: the table's objects are discarded
// and the table closed, since it exists only for that layer.
#include <algorithm>
#include <cmath>

#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

// The cosmetic table's system: the map's own, so that what is drawn keeps its place
// exactly. A non-earth map gets bounds well around what it shows (its grid has no
// default bounds of its own); a longitude/latitude map the plain longitude/latitude grid
// on the map's datum (the map's system carries the view's aspect latitude, which is no
// part of the data; the datum is: without it, objects drawn on a NAD 27 map would skip
// the datum shift and a saved cosmetic table would have no datum).
void CosmeticCoordSys(const MapWindowRecord *map, CoordSys *cs) {
  const int projection = GetCoordSysProjection(&map->cs);
  if (projection == kProjLongLat) {
    CoordSys plain{};
    SetDefaultLongLat(&plain);
    CoordSysParams params = map->cs.params;
    params.proj[0] = plain.params.proj[0];
    params.longLatQuadrant = plain.params.longLatQuadrant;
    MakeCoordSys(cs, kProjLongLat, &params);
    // The plain grid as it stands (its signs already applied).
    cs->scaleX = plain.scaleX;
    cs->scaleY = plain.scaleY;
    cs->dispX = plain.dispX;
    cs->dispY = plain.dispY;
    return;
  }
  if (projection == kProjNonEarth) {
    DblRect r{};
    if (!ComputeMapExtent(map, &r)) r = map->view;
    const double cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    double half = std::max(r.x2 - r.x1, r.y2 - r.y1) * 4;
    if (!(half > 0) || !std::isfinite(half)) half = 1000;
    const DblRect b{cx - half, cy - half, cx + half, cy + half};
    MakeCoordSysDefaultBounds(cs, &map->cs, &b);
    return;
  }
  MakeCoordSysDefaultBounds(cs, &map->cs, nullptr);
}

// Drops the cosmetic table: its unsaved objects are discarded and it is closed.
void DropCosmeticTable(LayerRecord *layer) {
  TableRecord *table = layer->table;
  if (!table) return;
  layer->table = nullptr;
  if (TableStorage *s = GetTableSourceRecord(table)) RollbackTable(s);
  CloseTableCore(table, 1);
}

}  // namespace

void GetMapCosmeticCoordSys(const MapWindowRecord *map, CoordSys *cs) {
  if (map->cosmetic && map->cosmetic->table) *cs = map->cosmetic->tableCs;
  else CosmeticCoordSys(map, cs);
}

TableRecord *GetMapCosmeticTable(const MapWindowRecord *map) {
  return map && map->cosmetic ? map->cosmetic->table : nullptr;
}

LayerRecord *CreateCosmeticLayer(FwObject window, MapWindowRecord *map) {
  if (!map || !map->cosmetic) return nullptr;
  LayerRecord *layer = map->cosmetic;
  if (layer->table) return layer;
  TableRecord *table = CreateSpecialTable(kTableCosmetic, static_cast<long>(window));
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  CoordSys cs{};
  CosmeticCoordSys(map, &cs);
  // The objects live in memory (the special table's own store keeps bounds only).
  bool ok = s != nullptr;
  if (ok) {
    FreeObjectStore(&s->objects);
    ok = InitObjectStore(&s->objects, kStoreMemory, s, &cs, 0, 0, nullptr) != 0;
  }
  if (!ok) {
    if (table) CloseTableCore(table, 1);
    PostError(4, kMsgMapCosmeticNotMade, nullptr, nullptr);
    return nullptr;
  }
  layer->table = table;
  layer->tableCs = cs;
  // What was set on the layer before its first object (editable, selectable, alpha, its
  // display) stays: a Set Map Layer 0 before the first Create is not lost.
  layer->global = InitialStyles();
  layer->flags |= kLayerCosmetic;
  layer->mostRowsDrawn = -1;
  layer->owner = map;
  InitCoordTransform(&layer->display, &map->cs, &layer->tableCs);
  RebuildMapWindowTables(window, map);
  return layer;
}

void RefitEmptyCosmeticTable(MapWindowRecord *map) {
  LayerRecord *layer = map ? map->cosmetic : nullptr;
  TableRecord *table = layer ? layer->table : nullptr;
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  if (!s || GetTableRowCount(table) != 0) return;
  CoordSys cs{};
  CosmeticCoordSys(map, &cs);
  if (CoordSysIdentical(&cs, &layer->tableCs)) return;
  FreeObjectStore(&s->objects);
  if (!InitObjectStore(&s->objects, kStoreMemory, s, &cs, 0, 0, nullptr)) {
    // The store in the old system again: the table stays usable.
    InitObjectStore(&s->objects, kStoreMemory, s, &layer->tableCs, 0, 0, nullptr);
    return;
  }
  layer->tableCs = cs;
  InitCoordTransform(&layer->display, &map->cs, &layer->tableCs);
}

LayerRecord *GetMapDrawingTargetLayer(FwObject window, MapWindowRecord *map) {
  if (!map) return nullptr;
  if (map->editable && (map->editable->flags & kLayerEditable) && map->editable->table)
    return map->editable;
  return CreateCosmeticLayer(window, map);
}

namespace {

int AddObjectToLayer(FwObject window, bool cosmeticOnly, const ObjectRecord *object,
                     const CoordSys *cs, TableRecord **tableOut, std::int32_t *rowOut) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  if (!object) return 0;
  LayerRecord *layer =
      cosmeticOnly ? CreateCosmeticLayer(window, map) : GetMapDrawingTargetLayer(window, map);
  if (!layer || !layer->table) return 0;
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) return 0;
  ObjectRecord *o = LockObject(copy);
  CoordSys target{};
  if (!GetTableCoordSys(layer->table, &target)) target = layer->tableCs;
  if (cs) {
    CoordTransform t;
    InitCoordTransform(&t, cs, &target);
    // An object reaching past the table's bounds is not stored with its nodes moved onto
    // their edge: it is refused whole.
    if (!ObjectFitsTable(layer->table, o, &t)) {
      UnlockObject(copy);
      FreeObject(&copy);
      return 0;
    }
    TransformObject(o, &t);
  }
  // What a workspace draws while it loads is that workspace's: drawn into objects it holds
  // (or into none), they stay as a workspace holds them.
  const bool keep = layer == map->cosmetic && IsLoadingWorkspace() &&
                    (!MapHasCosmeticObjects(map) || CosmeticObjectsKept(map));
  std::int32_t before = 0;
  const int ok = StoreRowObject(layer->table, 0, o, 1, nullptr, 0);
  UnlockObject(copy);
  FreeObject(&copy);
  if (!ok) return 0;
  if (keep) KeepCosmeticObjects(map, CosmeticObjectsStamp(map));
  before = layer->table->currentRow;
  if (tableOut) *tableOut = layer->table;
  if (rowOut) *rowOut = before;
  return 1;
}

}  // namespace

int AddObjectToMapWindow(FwObject window, const ObjectRecord *object, const CoordSys *cs,
                         TableRecord **tableOut, std::int32_t *rowOut) {
  return AddObjectToLayer(window, false, object, cs, tableOut, rowOut);
}

int AddObjectToCosmeticLayer(FwObject window, const ObjectRecord *object, const CoordSys *cs) {
  return AddObjectToLayer(window, true, object, cs, nullptr, nullptr);
}

void SetMapAnimationLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer) {
  if (!map) return;
  LayerRecord *previous = map->animation;
  map->animation = layer;
  if (layer) {
    layer->owner = map;
    InitCoordTransform(&layer->display, &map->cs, &layer->tableCs);
  }
  if (previous && previous != layer) RemoveMapLayer(window, previous);
  if (window) RedrawMapHighlights(window);
}

void RemoveMapLayer(FwObject, LayerRecord *layer) {
  if (!layer) return;
  if (layer->flags & kLayerCosmetic) DropCosmeticTable(layer);
  FreeLayer(layer);
}

void ForgetCosmeticTable(MapWindowRecord *map, const TableRecord *table) {
  if (map && map->cosmetic && table && map->cosmetic->table == table) map->cosmetic->table = nullptr;
}

std::uint32_t CosmeticObjectsStamp(const MapWindowRecord *map) {
  const TableStorage *s = GetTableSourceRecord(GetMapCosmeticTable(map));
  return s ? s->changeStamp : 0;
}

bool CosmeticObjectsKept(const MapWindowRecord *map) {
  // Every change of the table's rows or objects (an undo and a discard too) takes a new
  // stamp from the one counter of the process, and a table made again after its close
  // takes new ones: only the objects exactly as kept still carry the kept stamp.
  const std::uint32_t stamp = CosmeticObjectsStamp(map);
  return stamp != 0 && stamp == map->cosmeticKeptStamp;
}

void KeepCosmeticObjects(MapWindowRecord *map, std::uint32_t stamp) {
  if (map) map->cosmeticKeptStamp = stamp;
}

}  // namespace cv

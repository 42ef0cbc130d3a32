// The styles of a store's objects as its style tables give them, and whether those tables
// can stand for the objects at all.
#include "tables/map_file/map_file.h"
#include "tables/rows/object_store.h"
#include "render/style_clause.h"
#include "render/style_list.h"

namespace cv {

namespace {

// Whether the pen table holds a pen other than the default (free slots are all zero).
bool HoldsOtherPens(const MapFileState &map) {
  PenStyle standard;
  DefaultMapPen(&standard);
  for (int i = 1; map.styleTables[kSlotPen] && i <= map.styleCounts[kSlotPen]; ++i) {
    const MapStyleItem &item = map.styleTables[kSlotPen][i - 1];
    bool empty = true;
    for (std::uint8_t b : item.data) empty = empty && b == 0;
    if (empty) continue;
    PenStyle pen;
    GetPen(const_cast<MapFileState *>(&map), i, &pen, 0);
    if (!PenStylesMatch(pen, standard)) return true;
  }
  return false;
}

}  // namespace

bool StoreStylesNeedScan(const ObjectStore *store) {
  if (!store || store->kind == kStoreNone) return false;
  // A server's rows keep no style tables: their objects' styles are known only by reading them.
  if (store->kind == kStoreRemote) return true;
  if (GetStoreObjectCount(store) == 0) return false;
  if (store->kind != kStoreMapFile && store->kind != kStoreNamedMapFile) return true;
  const MapHeaderImage &h = store->header;
  // Text and other objects carry styles of their own.
  if (h.otherCount > 0) return true;
  if (h.closedCount > 0 && h.lineCount > 0) return true;
  if (h.pointCount > 0) return true;
  // Closed objects are listed by brush with the default border pen: only right while
  // the pen table holds no other pen.
  if (h.closedCount > 0 && HoldsOtherPens(store->map)) return true;
  if (h.closedCount > 0 && store->map.styleCounts[kSlotBrush] >= kMapStyleMaxItems) return true;
  if (h.lineCount > 0 && store->map.styleCounts[kSlotPen] >= kMapStyleMaxItems) return true;
  return false;
}

int CollectStoreStyles(ObjectStore *store, StyleList *list) {
  if (!store || !list) return 0;
  if (store->kind != kStoreMapFile && store->kind != kStoreNamedMapFile)
    return StyleListCount(list) > 0;
  if (!BeginObjectStoreUse(store, 1)) return 0;
  CollectMapFileStyles(&store->map, &store->header, list);
  EndObjectStoreUse(store);
  return StyleListCount(list) > 0;
}

}  // namespace cv

// Showing the selection in the maps (Query > Find Selection): the bounds of the selected
// objects are read through a row cursor over the selection's table, taken into each map's
// coordinates, and the view moves there. With the zoom preference on, the view takes the
// bounds with a twentieth of room on each side; otherwise (and for one point) it is only
// centred, keeping the map's zoom, so the user's scale stays. Shown in every window, the
// first selected row (in row-id order) is also announced to the table's other windows, so a
// browser of the table scrolls to it.
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "tables/table_record.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kPrefZoomToSelection = 1110;  // 16-bit, map section

// The bounds of the objects of the selection's rows, in the base table's grid; false when
// none has one.
bool SelectedBounds(TableRecord *table, IntRect *out) {
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  bool found = false;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 1, o)) {
      if (!found) *out = o->mbr;
      else UnionIntRect(out, &o->mbr);
      found = true;
    }
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return found;
}

bool ShowsTable(const MapWindowRecord *map, const TableRecord *table, LayerRecord **layer) {
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    LayerRecord *l = GetMapLayer(const_cast<MapWindowRecord *>(map), i);
    if (l && l->table == table) {
      *layer = l;
      return true;
    }
  }
  return false;
}

bool ShowIn(FwObject window, MapWindowRecord *map, TableRecord *table, const IntRect &bounds, bool zoom) {
  LayerRecord *layer = nullptr;
  if (!ShowsTable(map, table, &layer)) return false;
  DblRect r{};
  if (!TableRectToMap(map, &layer->tableCs, &bounds, &r)) return false;
  std::uint16_t zoomPref = 0;
  GetPreference(&zoomPref, kPrefMap, kPrefZoomToSelection, 2);
  if (zoom && zoomPref && r.x2 > r.x1 && r.y2 > r.y1) {
    InflateDblRect(&r, (r.x2 - r.x1) / 20, (r.y2 - r.y1) / 20);
    SetMapViewRect(window, map, &r, 1, 1);
    return true;
  }
  DblPoint c{};
  DblRectCenter(&r, &c);
  DblPoint centre{};
  double keep = 0;
  GetMapCentreZoom(map, &centre, &keep);
  SetMapViewCentreZoom(window, map, &c, keep, 1, 1);
  return true;
}

// The first selected row of the table by row id, 0 when none is.
std::int32_t FirstSelectedRow(TableRecord *table) {
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t row = 1; row <= rows; ++row)
    if (IsRowSelected(table, row)) return row;
  return 0;
}

void AnnounceFirstSelectedRow(TableRecord *table) {
  const std::int32_t row = FirstSelectedRow(table);
  if (row <= 0) return;
  BroadcastTableNotice(table, kNoticeFoundRow, row);
}

}  // namespace

int ShowSelectionInMaps(FwObject only, int zoom) {
  // The selection is a query over one base table: its rows are the selected ones, and the
  // maps show the base table.
  TableRecord *selection = GetSelectionTable();
  if (!selection || SelectedRowCount() == 0) return 0;
  TableRecord *table = selection->storageClass != kClassBase && selection->sourceTableCount > 0
                           ? selection->sourceTables[0]
                           : selection;
  if (!table) return 0;
  if (!only) AnnounceFirstSelectedRow(table);
  IntRect bounds{};
  if (!SelectedBounds(selection, &bounds)) return 0;
  int moved = 0;
  if (only) {
    MapWindowRecord *map = GetMapRecord(only);
    return map && ShowIn(only, map, table, bounds, zoom != 0) ? 1 : 0;
  }
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    MapWindowRecord *map = GetMapRecord(w);
    if (map && ShowIn(w, map, table, bounds, zoom != 0)) moved = 1;
  }
  return moved;
}

}  // namespace cv

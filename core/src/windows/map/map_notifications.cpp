// What a map window does when something elsewhere changes: the selection (the highlight is
// drawn again over the layers already drawn, without drawing them again), the rows or
// objects of a table it shows (a redraw), the editing target (marked like the selection),
// a table withdrawn from the windows (its layers go; the window closes with its last
// layer), a renamed table (the title), a place to show, and the unit settings. The selection and table layers below tell the maps through
// hooks installed here.
#include <cmath>

#include "coordsys/coordsys.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/seamless_tables.h"
#include "tables/table_hooks.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {


bool LayerShowsStorage(const LayerRecord *layer, const TableStorage *storage) {
  return layer->table && storage && GetTableSourceRecord(layer->table) == storage;
}

bool MapShowsStorage(const MapWindowRecord *map, const TableStorage *storage) {
  if (map->cosmetic && LayerShowsStorage(map->cosmetic, storage)) return true;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (LayerShowsStorage(l, storage)) return true;
  return false;
}

// The map draws the storage: through a layer of its table, or as a member of a seamless
// layer's table.
bool MapDrawsStorage(const MapWindowRecord *map, const TableStorage *storage) {
  if (MapShowsStorage(map, storage)) return true;
  const TableRecord *seamless = storage ? GetSeamlessOwnerOfMember(storage->owner) : nullptr;
  if (!seamless) return false;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (l->table == seamless) return true;
  return false;
}

// Each map window, walked by its index so that a window closing on the way is no fault.
template <typename Fn>
void ForEachMap(Fn fn) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinMap || !r->typeRecord || r->closing) continue;
    fn(r->window, static_cast<MapWindowRecord *>(r->typeRecord));
  }
}

void SendNotice(FwObject window, WindowNotification *n) {
  WindowEvent e{};
  e.code = kEvProgram;
  e.param1 = kEvNotification;
  e.param2 = reinterpret_cast<std::uintptr_t>(n);
  DispatchWindowEvent(window, &e);
}

// The selection moved: every map that shows the storage selected before or now redraws
// its highlight. While a table closes, the maps hear of it through the close instead.
void SelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  if (TableCloseNesting() > 0) return;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    // Rows and labels are not selected together: a change of the rows ends the labels'.
    if (CountSelectedMapLabels(map) > 0) {
      ClearMapLabelSelection(map);
      RedrawMapWindow(window);
    }
    if (!MapDrawsStorage(map, before) && !MapDrawsStorage(map, now)) return;
    WindowNotification n{};
    n.notice = kNoticeSelectionChanged;
    n.row = row;
    SendNotice(window, &n);
  });
  // The front map's menus follow even a selection of a table it does not show (Copy is
  // then not about the map).
  FwObject front = GetFrontWindow();
  if (MapWindowRecord *map = GetMapRecord(front)) UpdateMapWindowMenus(map, front);
}

// The editing target changed: the maps that draw its table mark it anew over the layers
// already drawn, and the front map's Objects commands follow.
void EditTargetChanged(TableRecord *table) {
  if (TableCloseNesting() > 0) return;
  TableStorage *storage = table ? GetTableSourceRecord(table) : nullptr;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    if (!MapDrawsStorage(map, storage)) return;
    if (map->redrawOff) map->redrawPending = 1;
    else RedrawMapHighlights(window);
  });
  FwObject front = GetFrontWindow();
  if (MapWindowRecord *map = GetMapRecord(front)) UpdateMapWindowMenus(map, front);
}

// A table is closed or hidden: the maps drop its layers before it goes.
void ForgetTableInMaps(TableRecord *table) {
  if (!table) return;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    if (GetMapCosmeticTable(map) == table) {
      // The map's own table closed by someone else: the layer forgets it.
      ForgetCosmeticTable(map, table);
      RebuildMapWindowTables(window, map);
      RedrawMapWindow(window);
      return;
    }
    if (map->animation && map->animation->table == table) SetMapAnimationLayer(window, map, nullptr);
    bool shown = false;
    for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
      if (l->table == table) shown = true;
    if (!shown) return;
    WindowNotification n{};
    n.notice = kNoticeTableRemoved;
    n.table = table;
    SendNotice(window, &n);
  });
}

// A storage loses its objects: the layers that draw it go.
void RemoveStorageLayers(TableStorage *storage) {
  if (!storage) return;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    if (map->animation && LayerShowsStorage(map->animation, storage)) SetMapAnimationLayer(window, map, nullptr);
    if (!MapShowsStorage(map, storage)) return;
    RemoveMapLayersOfTable(window, map, nullptr, storage);
  });
}

// Rows of a storage were written (an edit, a commit, a reload): the maps that draw it
// draw again.
void StorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  ForEachMap([&](FwObject window, MapWindowRecord *map) {
    if (!MapDrawsStorage(map, storage)) {
      // Rows of the animation layer moved: it is drawn again over the picture of the rest.
      if (map->animation && LayerShowsStorage(map->animation, storage)) RedrawMapHighlights(window);
      return;
    }
    WindowNotification n{};
    n.notice = kNoticeObjectsChanged;
    n.row = -1;
    SendNotice(window, &n);
  });
}

// Notice 7: a geographic place to show. A point outside the view centres the map on it;
// a rectangle becomes the view.
void ShowPlace(FwObject window, MapWindowRecord *map, const WindowNotification *n) {
  const DblRect g{n->bounds[0], n->bounds[1], n->bounds[2], n->bounds[3]};
  for (double v : n->bounds)
    if (!std::isfinite(v)) return;
  if (g.x1 == g.x2 && g.y1 == g.y2) {
    DblPoint p{g.x1, g.y1}, m{};
    GeographicToPreAffineNoDatum(&p, &m, &map->cs, 1);
    if (m.x >= map->view.x1 && m.x <= map->view.x2 && m.y >= map->view.y1 && m.y <= map->view.y2)
      return;
    SetMapCentre(window, map, &m);
    return;
  }
  const DblPoint corners[2] = {{g.x1, g.y1}, {g.x2, g.y2}};
  DblPoint m[2];
  GeographicToPreAffineNoDatum(corners, m, &map->cs, 2);
  DblRect r{m[0].x, m[0].y, m[1].x, m[1].y};
  NormalizeDblRect(&r);
  if (!(r.x2 > r.x1) || !(r.y2 > r.y1)) return;
  SetMapViewRect(window, map, &r, 1, 1);
}

}  // namespace

int RemoveMapLayersOfTable(FwObject window, MapWindowRecord *map, const TableRecord *table,
                           const TableStorage *storage) {
  if (!map || map->layerRemovalRunning) return 0;
  // The animation layer of the table goes with it.
  if (LayerRecord *a = map->animation)
    if ((table && a->table == table) || (storage && LayerShowsStorage(a, storage))) SetMapAnimationLayer(window, map, nullptr);
  map->layerRemovalRunning = 1;
  int removed = 0;
  for (int i = GetMapLayerCount(map) - 1; i >= 0; --i) {
    LayerRecord *l = GetMapLayer(map, i);
    if (!l || !((table && l->table == table) || (storage && LayerShowsStorage(l, storage)))) continue;
    RemoveMapLayerAt(map, i);
    ++removed;
  }
  map->layerRemovalRunning = 0;
  if (!removed) return 0;
  if (GetMapLayerCount(map) == 0) {
    // Nothing left to show: the window goes, and its record with it.
    CloseAppWindow(window);
    return removed;
  }
  UpdateMapAfterLayerChange(window, map);
  return removed;
}

int HandleMapNotification(FwObject window, WindowNotification *n, MapWindowRecord *map) {
  if (!n || !map || n->notice < kNoticeSelectionChanged || n->notice > kNoticeLast) return 0;
  switch (n->notice) {
    case kNoticeSelectionChanged:
      // The highlight follows the selection; the layers beneath stay as drawn.
      if (map->redrawOff) map->redrawPending = 1;
      else RedrawMapHighlights(window);
      return 1;
    case kNoticeTableRemoved: case kNoticeStorageClosed:
      RemoveMapLayersOfTable(window, map, static_cast<const TableRecord *>(n->table), nullptr);
      return 1;
    case kNoticeFoundPoint:
      if (!n->source || n->source == window) ShowPlace(window, map, n);
      return 1;
    case kNoticeObjectsChanged: case kNoticeRowsChanged: case kNoticeObjectChanged:
    case kNoticeObjectsChangedQuietly:
      if (!map->layerRemovalRunning) RedrawMapWindow(window);
      return 1;
    case kNoticeScreenResolution:
      // The window's size on paper is counted in the screen's pixels per inch now in
      // force: the same view has another scale.
      ComputeMapZoomAndScale(map);
      if (!map->layerRemovalRunning) RedrawMapWindow(window);
      return 1;
    case kNoticeTableRenamed:
      MakeMapWindowTitle(window, map);
      return 1;
    case kNoticePaperUnits:
      ComputeMapZoomAndScale(map);
      return 1;
    case kNoticeOutputSettings: case kNoticeThemeOption:
      RedrawMapWindow(window);
      return 1;
    default:
      return 0;
  }
}

void InstallMapNotifications() {
  SelectionChangeListeners().Add(SelectionChanged);
  TableEvents().forgetTableInWindows.Add(ForgetTableInMaps);
  TableEvents().removeStorageLayers.Add(RemoveStorageLayers);
  TableEvents().storageRowsChanged.Add(StorageRowsChanged);
  TableEvents().editTargetChanged.Add(EditTargetChanged);
  TableEngineHooks h = GetTableEngineHooks();
  // Open Table ... View Automatic shows a table in a map.
  h.chooseTableView = ChooseTableView;
  h.hasMapWindow = HasMapWindow;
  SetTableEngineHooks(h);
}

}  // namespace cv

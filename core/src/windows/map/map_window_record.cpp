// The map window's record: creation from a list of layers, the initialisation on the
// create event (title, coordinate system and number formats from the first layer, the
// first view on the layers' extent), the default title, the shown-tables list, the
// small accessors, the window's event handler (paint, resize) and the tear-down when the
// window goes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/error_stack.h"
#include "windows/map/label_placement.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "tables/table_hooks.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;


// The cosmetic layer goes first (its table is discarded and closed), then the animation
// layer, then the layers from the top of the list down.
void FreeMapRecord(MapWindowRecord *map) {
  if (!map) return;
  FreeMapLayersPicture(map);
  LayerRecord *cosmetic = map->cosmetic;
  map->cosmetic = nullptr;
  RemoveMapLayer(map->window, cosmetic);
  LayerRecord *animation = map->animation;
  map->animation = nullptr;
  RemoveMapLayer(map->window, animation);
  LayerRecord *layer = nullptr;
  map->editable = nullptr;
  while (ListRemoveEnd(&map->layers, &layer, 0)) RemoveMapLayer(map->window, layer);
  ListInit(&map->layers);
  FreeMapClipRecord(map);
  FreeMapLabelEdits(map);
  delete map;
}

// The map's system and number formats from its first layer. A raster table's system carries
// the transform from its image pixels to coordinates: the map shows the coordinates, in the
// system without that transform (pixels that are not square stay so on the map).
void SetMapCoordSysFromFirstLayer(MapWindowRecord *map) {
  LayerRecord *first = GetMapLayer(map, 0);
  if (first && first->table) {
    CoordSys source = first->tableCs;
    if (IsRasterTable(first->table)) source.flags &= ~kCsHasRecordAffine;
    CopyCoordSysCentred(&map->cs, &source, nullptr);
    // A plane has no bounds of its own projection: the map keeps the first layer's. An
    // image's system has traded its scale for the pixel transform, so its plane bounds
    // are the ones it was registered with.
    map->planeBounds = DblRect{1, 1, 0, 0};
    if (GetCoordSysProjection(&map->cs) == kProjNonEarth) {
      const TableStorage *storage = IsRasterTable(first->table) ? GetTableSourceRecord(first->table) : nullptr;
      DblRect bounds{};
      if (storage) {
        if (storage->rasterInfo && GetTableEngineHooks().rasterPlaneBounds(storage->rasterInfo, &bounds))
          map->planeBounds = bounds;
      } else if (!(source.flags & (kCsHasRecordAffine | kCsDisplay)) && source.scaleX != 0 && source.scaleY != 0 &&
                 std::isfinite(source.scaleX) && std::isfinite(source.scaleY)) {
        GetCoordSysClauseBounds(&source, &bounds);
        if (std::isfinite(bounds.x1) && std::isfinite(bounds.y1) && std::isfinite(bounds.x2) &&
            std::isfinite(bounds.y2) && bounds.x1 < bounds.x2 && bounds.y1 != bounds.y2)
          map->planeBounds = bounds;
      }
    }
  } else {
    SetUnitNonEarthCoordSys(&map->cs);
  }
}

void InitNumberFormats(MapWindowRecord *map) {
  if (GetCoordSysProjection(&map->cs) == kProjNonEarth) {
    int unit = CoordSysUnits(&map->cs);
    if (!IsLinearUnit(unit)) unit = kUnitMeter;
    map->coordFormat = {static_cast<std::uint16_t>(unit), 0, 0, 0};
    map->distanceFormat = {static_cast<std::uint16_t>(unit), 0, 0, 0};
    int area = AreaUnitOf(unit);
    map->areaFormat = {static_cast<std::uint16_t>(area >= 0 ? area : kUnitSqMeter), 0, 0, 0};
  } else {
    int coordUnit = GetCoordSysProjection(&map->cs) == kProjLongLat ? kUnitDegree
                                                                      : CoordSysUnits(&map->cs);
    map->coordFormat = {static_cast<std::uint16_t>(coordUnit), 0, 0, 0};
    map->distanceFormat = {kUnitMile, 0, 0, 0};
    map->areaFormat = {kUnitSqMile, 0, 0, 0};
  }
  // The method new maps measure with is a preference (spherical unless it says Cartesian),
  // as far as the map's system allows it: a non-earth map measures only in its plane, a
  // longitude/latitude map only on the sphere.
  int method = PreferredDistanceMethod();
  CheckDistanceMethod(&method, &map->cs, nullptr, nullptr, 1);
  map->distanceMethod = static_cast<std::uint16_t>(method);
}

void ReadClientSize(FwObject window, MapWindowRecord *map) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  map->clientWidth = c[2] - c[0] > 0 ? c[2] - c[0] : 1;
  map->clientHeight = c[3] - c[1] > 0 ? c[3] - c[1] : 1;
}

// Whether new maps show scroll bars: a preference.
bool MapScrollBarsPreferred() {
  std::int16_t shown = 0;
  return GetPreference(&shown, kPrefMap, 44, 2) && shown != 0;
}

// A plane's map has its centre on its plane. An image's control points, not the Bounds it
// was registered with, place it: Bounds beside it, or within it, would leave the centre of
// the map first shown over it off the map's own plane, where the Center of the map's
// workspace could not be set again. The plane then grows to cover that first view. (The
// image's table keeps its Bounds as given; bounds that hold the centre stay as they are.)
void CoverPlaneWithView(DblRect *plane, const DblRect &view) {
  if (!(plane->x1 < plane->x2) || !std::isfinite(view.x1) || !std::isfinite(view.y1) || !std::isfinite(view.x2) ||
      !std::isfinite(view.y2) || !(view.x1 < view.x2) || !(view.y1 < view.y2))
    return;
  const double y1 = std::min(plane->y1, plane->y2), y2 = std::max(plane->y1, plane->y2);
  const double cx = (view.x1 + view.x2) / 2, cy = (view.y1 + view.y2) / 2;
  if (cx >= plane->x1 && cx <= plane->x2 && cy >= y1 && cy <= y2) return;
  plane->x1 = std::min(plane->x1, view.x1);
  plane->x2 = std::max(plane->x2, view.x2);
  plane->y1 = std::min(y1, view.y1);
  plane->y2 = std::max(y2, view.y2);
}

int InitMapWindowRecord(MapWindowRecord *map, FwObject window) {
  map->window = window;
  map->zoom = 1.0;
  map->resizeMode = 1;
  map->statusDisplay = 1;
  map->autoscroll = 1;
  // Images reprojected into the map take their nearest pixel's colour (a one-bit or a
  // paletted image keeps its colours) until Set Map Image ... Resampling asks otherwise.
  map->rasterReprojection = 0;
  map->rasterResampling = 1;
  // The clip mode new maps start with is a preference.
  std::int16_t clipMode = 0;
  if (GetPreference(&clipMode, kPrefMap, 314, 2) && clipMode >= kClipDisplayAll && clipMode <= kClipOverlay)
    map->clip.mode = clipMode;
  // So does autoscroll: the first of the two bytes of its preference.
  std::uint8_t autoscroll[2] = {0, 0};
  if (GetPreference(autoscroll, kPrefMap, 338, 2)) map->autoscroll = autoscroll[0] ? 1 : 0;
  map->scrollBars = MapScrollBarsPreferred() ? 1 : 0;
  map->cosmetic = static_cast<LayerRecord *>(std::calloc(1, sizeof(LayerRecord)));
  if (!map->cosmetic) return 0;
  map->cosmetic->displayMode = kLayerDisplayGraphic;
  map->cosmetic->flags = kLayerCosmetic;
  map->cosmetic->alpha = 255;
  map->cosmetic->owner = map;
  ReadClientSize(window, map);
  SetMapCoordSysFromFirstLayer(map);
  InitNumberFormats(map);
  MakeMapWindowTitle(window, map);
  RebuildMapWindowTables(window, map);
  DblRect extent{};
  const bool hasExtent = ComputeMapExtent(map, &extent);
  if (!hasExtent) SetDblRect(&extent, -1, -1, 1, 1);
  map->worldBounds = extent;
  // A plane without bounds of its own is bounded by what it shows, else by the default.
  if (GetMapLayer(map, 0) && GetCoordSysProjection(&map->cs) == kProjNonEarth &&
      !(map->planeBounds.x1 < map->planeBounds.x2)) {
    if (hasExtent && std::isfinite(extent.x1) && std::isfinite(extent.y1) && std::isfinite(extent.x2) &&
        std::isfinite(extent.y2) && extent.x1 < extent.x2 && extent.y1 < extent.y2)
      map->planeBounds = extent;
    else
      GetDefaultCoordSysBounds(kProjNonEarth, &map->cs.params, &map->planeBounds);
  }
  // A table that keeps a default view (Set Map Layer ... Default Zoom) is first shown there.
  DblRect first = extent;
  StoredDefaultView(map, &first);
  if (GetMapLayer(map, 0) && GetCoordSysProjection(&map->cs) == kProjNonEarth && hasExtent)
    CoverPlaneWithView(&map->planeBounds, first);
  SetMapViewRect(window, map, &first, 0, 0);
  map->previousView = map->view;
  // The cosmetic layer's table exists from the start, so that statements can name it
  // (Insert Into Cosmetic1) before anything is drawn; 358 when it cannot be made.
  if (!CreateCosmeticLayer(window, map)) return 0;
  return 1;
}

// The input of the tools: the last positions the mouse and the tablet gave a tool (to drop
// repeated moves) and whether a mouse button is held (the tablet waits meanwhile).
struct MapInput {
  std::uint32_t lastMouse = 0xFFFFFFFFu, lastTablet = 0xFFFFFFFFu;
  bool mouseHeld = false;
} g_input;

constexpr unsigned kTextDigitizerToggleKey = 2140;

bool IsDigitizerToggleKey(std::uintptr_t key) {
  if (key == 0 || key >= 256) return false;
  const char *text = LoadResString(kTextDigitizerToggleKey);
  return text && text[0] &&
         std::toupper(static_cast<unsigned char>(text[0])) == std::toupper(static_cast<int>(key));
}

void HandleMapMouseEvent(FwObject window, WindowEvent *event) {
  const MapDigitizerHooks &d = GetMapDigitizerHooks();
  if (event->code == kEvMouseDown || event->code == kEvDoubleClick) g_input.mouseHeld = true;
  if (event->code == kEvMouseUp) g_input.mouseHeld = false;
  // While the puck holds a button the mouse is not the tool's.
  if (d.isTabletButtonHeld && d.isTabletButtonHeld()) return;
  const bool fromTablet = d.isDigitizingWindow && d.isDigitizingWindow(window);
  const bool repeated = event->code == kEvMouseMove && event->position == g_input.lastMouse;
  g_input.lastMouse = event->position;
  // The first mouse move after the tablet's input to where the mouse already was is no move.
  if (fromTablet && repeated) return;
  if (d.setDigitizingMode) d.setDigitizingMode(0);
  DispatchMapToolEvent(window, event);
}

void HandleMapTabletEvent(FwObject window, WindowEvent *event) {
  const MapDigitizerHooks &d = GetMapDigitizerHooks();
  if (!d.eventKind || !d.eventKind(event)) return;
  // A mouse button held keeps the tablet from the tool until it is released.
  if (g_input.mouseHeld) return;
  // The puck at rest is polled without end: a move to where it was is no move.
  const bool repeated = event->code == kEvMouseMove && event->position == g_input.lastTablet;
  g_input.lastTablet = event->position;
  if (repeated) return;
  if (d.setDigitizingMode) d.setDigitizingMode(1);
  DispatchMapToolEvent(window, event);
}

int HandleMapEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *map = typeRecord ? static_cast<MapWindowRecord *>(*typeRecord) : nullptr;
  // A window of the map type made without a map record (none is made so by the map
  // statements) behaves as any document window.
  if (!map) return DocWindowDefaultEvent(window, event, nullptr);
  // A text typed with the text tool is stored before the window scrolls (and before a
  // command: HandleMapCommandEvent).
  if (event->code == kEvHScroll || event->code == kEvVScroll) EndTextTypingBefore(window, event->code, 0);
  switch (event->code) {
    case kEvPaint:
      PaintMapWindow(window);
      return 1;
    case kEvResize:
      if (map->window) {
        int c[4] = {0, 0, 0, 0};
        GetWindowClientRect(window, c);
        HandleMapResize(window, map, c[2] - c[0], c[3] - c[1]);
      }
      return 1;
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick:
      HandleMapMouseEvent(window, event);
      return 1;
    case kEvDigitizer:
      HandleMapTabletEvent(window, event);
      return 1;
    case kEvRepeatTool:
      DispatchMapToolEvent(window, event);
      return 1;
    case kEvKey:
      // A key a tool does not take goes on as for any document window; the digitizer's
      // key switches digitizing on or off.
      if (DispatchMapToolEvent(window, event)) return 1;
      if (IsDigitizerToggleKey(event->param1) && GetMapDigitizerHooks().toggle) {
        GetMapDigitizerHooks().toggle();
        return 1;
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvActivate: {
      DispatchMapToolEvent(window, event);
      const int done = DocWindowDefaultEvent(window, event, nullptr);
      // The menus follow the map that came to the front (made front by the default).
      if (event->param1 != 0 && IsWindowInList(window)) {
        ActivateMapMenus(map);
        UpdateMapWindowMenus(map, window);
      }
      return done;
    }
    case kEvHScroll: case kEvVScroll:
      // The bar's action, and the position the thumb was taken to.
      ScrollMapByBar(window, map, event->code == kEvHScroll ? 0 : 1, static_cast<int>(event->param1),
                     static_cast<int>(static_cast<std::uint16_t>(event->param2)));
      return 1;
    case kEvCommand: {
      // The map's own commands first; the others go on as for any document window.
      const int done = HandleMapCommandEvent(window, event, map);
      if (done >= 0) return done;
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    case kEvDefaultStyle:
      // A font given to the window (Set Window ... Font) is the text style of the text
      // drawn in it from now on, as the Text Style command sets it here.
      if (event->param2) {
        StyleSet set = CurrentStyles();
        set.font = *reinterpret_cast<const FontStyle *>(event->param2);
        ApplyDefaultStyleChanges(&set, static_cast<StyleChangeMask>(event->param1) & kChangeTextStyle);
      }
      return 1;
    case kEvNotification:
      // A shown table changed (rows, selection, edits): the layers' style lists are
      // counted again when next asked for, and the picture follows.
      MarkStyleListsStale(window, map, reinterpret_cast<const void *>(event->param2));
      HandleMapNotification(window, reinterpret_cast<WindowNotification *>(event->param2), map);
      // The window may have closed with its last layer.
      if (!IsWindowInList(window)) return 1;
      UpdateMapWindowMenus(map, window);
      return DocWindowDefaultEvent(window, event, nullptr);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

// The window goes: its record and layers go with it.
void MapWindowClosing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->type != kWinMap || !r->typeRecord) return;
  auto *map = static_cast<MapWindowRecord *>(r->typeRecord);
  r->typeRecord = nullptr;
  FreeMapRecord(map);
}

}  // namespace

FwObject CreateMapWindow(LinkedList *layers, const int rect[4]) {
  int r[4] = {0, 0, 0, 0};
  if (rect) std::memcpy(r, rect, sizeof r);
  if (r[2] - r[0] <= 0 || r[3] - r[1] <= 0) {
    int x = 0, y = 0;
    NextCascadePosition(&x, &y);
    const int w = r[2] - r[0] > 0 ? r[2] - r[0] : kDefaultWidth;
    const int h = r[3] - r[1] > 0 ? r[3] - r[1] : kDefaultHeight;
    r[0] = x;
    r[1] = y;
    r[2] = x + w;
    r[3] = y + h;
  } else if (r[0] == 0 && r[1] == 0) {
    int x = 0, y = 0;
    if (TakePendingDropPoint(&x, &y)) {
      r[0] += x, r[2] += x;
      r[1] += y, r[3] += y;
    }
  }
  auto *map = new (std::nothrow) MapWindowRecord{};
  if (!map) {
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  map->layers = *layers;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    l->owner = map;
  AppWindowCreate args;
  std::memcpy(args.rect, r, sizeof r);
  args.title = "";
  args.type = kWinMap;
  args.typeRecord = map;
  args.vertical = args.horizontal = MapScrollBarsPreferred() ? 1 : 0;
  FwObject window = CreateAppWindow(&args);
  if (!window) {
    map->layers = LinkedList{};  // the caller still owns the layers
    FreeMapRecord(map);
    return 0;
  }
  ListInit(layers);
  if (!InitMapWindowRecord(map, window)) {
    CloseAppWindow(window);
    return 0;
  }
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  UpdateMapTransforms(map);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  RedrawMapWindow(window);
  return window;
}

MapWindowRecord *GetMapRecord(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinMap) return nullptr;
  return static_cast<MapWindowRecord *>(data);
}

int HasMapWindow() { return GetTopWindowOfType(kWinMap) != 0; }

int GetLayerName(const LayerRecord *layer, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!layer) return 0;
  if (layer->theme && GetMapThemeHooks().layerName) return GetMapThemeHooks().layerName(layer, buffer, size);
  if (layer->table) strcpyn(buffer, layer->table->name, size);
  else if (layer->flags & kLayerCosmetic) strcpyn(buffer, "Cosmetic", size);
  return 1;
}

namespace {

// The names a map's default title is made of: the layers from the top, cut with ",..."
// before the last when they grow long.
void MapTitleNames(const MapWindowRecord *map, char *text, int size) {
  text[0] = 0;
  LayerRecord *last = static_cast<LayerRecord *>(static_cast<void *>(map->layers.last));
  char lastName[42] = "";
  GetLayerName(last, lastName, sizeof lastName);
  int lastLength = static_cast<int>(std::strlen(lastName));
  if (lastLength > 28) lastLength = 28;
  const int limit = 30 - lastLength;
  char names[128] = "";
  int remembered = 0;
  LayerRecord *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first));
  for (; l; l = l->next) {
    if (static_cast<int>(std::strlen(names)) > limit) break;
    // A thematic layer shows its base layer's table again: the title names the table once.
    if (IsThemeLayer(l)) continue;
    const int before = static_cast<int>(std::strlen(names));
    if (names[0]) strcpyn(names + before, ",", sizeof names - before);
    const int at = static_cast<int>(std::strlen(names));
    GetLayerName(l, names + at, static_cast<int>(sizeof names) - at);
    remembered = before;
  }
  if (l) {
    if (remembered != 0) {
      names[remembered] = 0;
      std::strncat(names, ",...", sizeof names - std::strlen(names) - 1);
    } else if (l != last) {
      std::strncat(names, ",...", sizeof names - std::strlen(names) - 1);
    }
    std::strncat(names, ",", sizeof names - std::strlen(names) - 1);
    std::strncat(names, lastName, sizeof names - std::strlen(names) - 1);
  }
  strcpyn(text, names, size);
}

// Title Default of a map: its layers' names again.
void MapDefaultTitleNames(FwObject window, int type, char *buffer, int size) {
  MapWindowRecord *map = type == kWinMap ? GetMapRecord(window) : nullptr;
  if (map && buffer && size > 0) {
    MapTitleNames(map, buffer, size);
    return;
  }
}

}  // namespace

void MakeMapWindowTitle(FwObject window, MapWindowRecord *map) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->explicitTitle || !map) return;
  char names[128];
  MapTitleNames(map, names, sizeof names);
  MakeWindowTitle(window, kWinMap, names);
}

void RebuildMapWindowTables(FwObject window, MapWindowRecord *map) {
  map->layerCount = 0;
  bool first = true;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next) {
    ++map->layerCount;
    if (!l->table || l->table->tableType == kTableCosmetic || l->table->tableType == kTableLayout ||
        l->table->tableType == kTableThematic)
      continue;
    AddWindowTable(first, window, l->table);
    first = false;
  }
  if (TableRecord *cosmetic = GetMapCosmeticTable(map)) {
    AddWindowTable(first, window, cosmetic);
    first = false;
  }
  if (first) AddWindowTable(true, window, nullptr);
}

void UpdateMapAfterLayerChange(FwObject window, MapWindowRecord *map) {
  DblRect extent{};
  if (ComputeMapExtent(map, &extent)) map->worldBounds = extent;
  MakeMapWindowTitle(window, map);
  RebuildMapWindowTables(window, map);
  map->aspectLatitude = 0;
  UpdateMapTransforms(map);
  UpdateMapScrollBars(map);
  UpdateMapWindowMenus(map, window);
  RedrawMapWindow(window);
}

LayerRecord *GetMapLayer(const MapWindowRecord *map, int index) {
  if (!map || index < 0) return nullptr;
  return static_cast<LayerRecord *>(ListNth(&map->layers, index));
}

int GetMapLayerIndex(const MapWindowRecord *map, const LayerRecord *layer) {
  if (!map || !layer) return -1;
  return ListIndexOf(&map->layers, layer);
}

int GetMapLayerCount(const MapWindowRecord *map) { return map ? ListCount(&map->layers) : 0; }

void SetMapNotice(MapWindowRecord *map, const char *text) {
  if (!map) return;
  std::snprintf(map->notice, sizeof map->notice, "%s", text ? text : "");
}

void SetMapNoticeFont(MapWindowRecord *map, const FontStyle *font) {
  if (!map) return;
  map->noticeFontSet = font != nullptr;
  map->noticeFont = font ? *font : FontStyle{};
}

int GetMapMoveNodes(const MapWindowRecord *map) {
  if (map && map->moveNodesSet) return map->moveNodes;
  std::int16_t value = 0;
  if (!GetPreference(&value, kPrefMap, 18, 2)) value = 0;
  return value;
}

std::uint16_t GetMapDistanceUnit(const MapWindowRecord *map) { return map->distanceFormat.unit; }

int PreferredDistanceMethod() {
  std::int16_t value = 0;
  if (!GetPreference(&value, kPrefMap, kPrefMapDistanceMethod, 2)) value = 0;
  return value == 1 ? 1 : 0;
}

int MapDistanceMethod(const MapWindowRecord *map) {
  int method = map->distanceMethod;
  CheckDistanceMethod(&method, &map->cs, nullptr, nullptr, 1);
  return method;
}

void SetAutoscroll(FwObject window, int on) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return;
  map->autoscroll = on ? 1 : 0;
  UpdateMapWindowMenus(map, window);
}

int IsAutoscrollOn(FwObject window) {
  const MapWindowRecord *map = GetMapRecord(window);
  return map && map->autoscroll ? 1 : 0;
}

int IsSmartPanOn(FwObject window) {
  const MapWindowRecord *map = GetMapRecord(window);
  return map && map->smartPan ? 1 : 0;
}

void RemoveMapLayerAt(MapWindowRecord *map, int index) {
  LayerRecord *layer = GetMapLayer(map, index);
  if (!layer) return;
  ListRemove(&map->layers, &layer);
  if (map->editable == layer) map->editable = nullptr;
  RemoveMapLayer(map->window, layer);
  map->layerCount = static_cast<std::int16_t>(ListCount(&map->layers));
}

void InstallMapWindowRecord() {
  SetWindowTypeHandler(kWinMap, HandleMapEvent);
  WindowEvents().windowClosing.Add(MapWindowClosing);
  WindowRegistryHooks hooks = GetWindowRegistryHooks();
  hooks.defaultTitle = MapDefaultTitleNames;
  SetWindowRegistryHooks(hooks);
}

}  // namespace cv

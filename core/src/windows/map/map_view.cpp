// Setting the map view: from a rectangle or from a centre and a zoom width, with the one
// finish that brings the view rectangle, the layers' transforms, zoom and scale and the
// layering zoom up to date and repaints. A Longitude/Latitude map keeps its centre
// latitude in step with the view, so that east-west distances keep their proportion
// (the display stretches x by the cosine of the centre's latitude). Also the extent of
// the layers, Zoom Entire, centre, zoom and scale setters, distance units, reprojection
// and the window's resize.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "windows/tool_windows/status_bar.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "objects/object_record.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

IntRect DeviceRect(const MapWindowRecord *map) {
  return IntRect{0, 0, map->clientWidth > 0 ? map->clientWidth : 1,
                 map->clientHeight > 0 ? map->clientHeight : 1};
}

bool SameRect(const DblRect &a, const DblRect &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ApplyLongLatAspect(CoordSys *cs, const DblPoint *centre) {
  if (GetCoordSysProjection(cs) != kProjLongLat) return;
  double affine[12];
  if (GetCoordSysAffine(cs, affine)) return;
  DblRect around{centre->x, centre->y, centre->x, centre->y};
  CopyCoordSysCentred(cs, cs, &around);
}

// The zoom (in unit) a rectangle of the system shows.
double ZoomOfRect(const CoordSys *cs, const DblRect *rect, int unit) {
  DblPoint c{};
  DblRectCenter(rect, &c);
  double k = PreAffineScaleFactorAt(cs, &c);
  if (!(k > 0) || !std::isfinite(k)) k = 1;
  double zoom = std::fabs(rect->x2 - rect->x1) / k;
  ConvertUnits(&zoom, unit, zoom, GetCoordSysUnitsAlt(cs));
  return zoom;
}

void FinishMapViewChange(FwObject window, MapWindowRecord *map, int reference, int redraw) {
  IntRect dev = DeviceRect(map);
  DblRect shown{};
  IntRectToCoordsBase(&dev, &shown, &map->cs);
  NormalizeDblRect(&shown);
  map->view = shown;
  if (reference) map->previousView = shown;
  UpdateMapTransforms(map);
  map->layeringZoom = map->zoom;
  UpdateMapScrollBars(map);
  if (window) UpdateMapWindowMenus(map, window);
  if (redraw) {
    map->cosmetic->mostRowsDrawn = -1;
    for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
      l->mostRowsDrawn = -1;
    if (window) {
      InvalidateWindow(window, nullptr);
      UpdateWindowNow(window);
      RedrawWindowByEvent(window);
    }
  }
}

int ReferenceFlag(MapWindowRecord *map, int savePrevious) {
  if (savePrevious) {
    map->previousView = map->view;
    return 0;
  }
  return SameRect(map->previousView, map->view) ? 1 : 0;
}

}  // namespace

// A rectangle of a table's internal grid in the map's coordinates (before its affine part).
bool TableRectToMap(const MapWindowRecord *map, const CoordSys *tableCs, const IntRect *in,
                    DblRect *out) {
  if (CoordSysEqualWithAffine(tableCs, &map->cs, 0)) {
    IntRectToCoordsBase(in, out, tableCs);
  } else if (CoordSysEqual(tableCs, &map->cs, 0) && !(map->cs.flags & kCsHasRecordAffine) &&
             !(map->cs.params.affineFlags & 1u)) {
    // One system, the table's internal grid placed by a transform of its own (a raster's
    // pixels): the corners through that transform, without a detour through degrees.
    const IntPoint corners[4] = {{in->x1, in->y1}, {in->x2, in->y1}, {in->x2, in->y2}, {in->x1, in->y2}};
    DblPoint c[4];
    IntPointsToCoords(corners, c, tableCs, 4);
    *out = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const DblPoint &p : c) {
      out->x1 = std::min(out->x1, p.x);
      out->x2 = std::max(out->x2, p.x);
      out->y1 = std::min(out->y1, p.y);
      out->y2 = std::max(out->y2, p.y);
    }
  } else {
    DblRect g{};
    DatumBlock datum{};
    IntRectToGeographic(in, &g, tableCs, &datum);
    ClampCoordRect(&g);
    GeographicRectToPreAffine(&g, out, &map->cs, &datum);
  }
  NormalizeDblRect(out);
  return std::isfinite(out->x1) && std::isfinite(out->y1) && std::isfinite(out->x2) &&
         std::isfinite(out->y2);
}

namespace {

// The bounds of the objects the table shows. Objects that are pending edits (all of the
// cosmetic table's, and those of a table edited since it was saved) are not in the store's
// bounds yet: the objects are read through the table's rows then.
bool TableDataBounds(const TableRecord *table, IntRect *out) {
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  if (!s || s->objects.kind == 0) return false;
  if (table->tableType == kTableCosmetic || s->editStore) {
    RowCursor cursor;
    if (!RowCursorOpen(&cursor, const_cast<TableRecord *>(table))) return false;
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
  // A raster table holds no objects: its bounds are the image's pixel rectangle.
  if (GetStoreObjectCount(&s->objects) == 0 && table->tableType != kTableRaster) return false;
  return GetObjectStoreBounds(&s->objects, out) && out->x1 <= out->x2 && out->y1 <= out->y2;
}

// A layer's extent in the map's coordinates: its table's bounds, or for a layer
// reprojected on the fly the bounds of its converted objects.
bool LayerExtentInMap(const MapWindowRecord *map, const LayerRecord *l, DblRect *out) {
  IntRect ib{};
  if (!TableDataBounds(l->table, &ib)) return false;
  if (!CoordSysEqualWithAffine(&l->tableCs, &map->cs, 0) &&
      ReprojectedObjectsExtent(map, l->table, &l->tableCs, out))
    return true;
  return TableRectToMap(map, &l->tableCs, &ib, out);
}

}  // namespace

void MapPixelToCoords(const MapWindowRecord *map, double px, double py, DblPoint *out) {
  DblPoint p{px, py};
  ScaleFromInternal(&p, out, &map->cs, 1);
}

void MapCoordsToPixel(const MapWindowRecord *map, const DblPoint *in, double *px, double *py) {
  DblPoint p{};
  ScaleToInternal(in, &p, &map->cs, 1);
  *px = p.x;
  *py = p.y;
}

void SetMapViewRect(FwObject window, MapWindowRecord *map, const DblRect *rect, int redraw,
                    int savePrevious) {
  IntRect dev = DeviceRect(map);
  DblRect r = *rect;  // copied first: the rectangle may be the map's own previous view
  int reference = ReferenceFlag(map, savePrevious);
  DblPoint c{};
  DblRectCenter(&r, &c);
  ApplyLongLatAspect(&map->cs, &c);
  SetDisplayCoordSys(&map->cs, &dev, &r);
  FinishMapViewChange(window, map, reference, redraw);
}

namespace {
// The centre's move (mx, my) cut where the centre would leave a plane's bounds, a pixel
// (px, py) inside them so that the rounding of the view to whole pixels keeps it there.
// A centre already off the plane may come nearer but goes no further off. True when cut.
bool KeepCentreOnPlane(const MapWindowRecord *map, double px, double py, double *mx, double *my) {
  const DblRect &plane = map->planeBounds;
  if (GetCoordSysProjection(&map->cs) != kProjNonEarth || !(plane.x1 < plane.x2) || !std::isfinite(plane.x1) ||
      !std::isfinite(plane.x2) || !std::isfinite(plane.y1) || !std::isfinite(plane.y2))
    return false;
  DblPoint c{};
  DblRectCenter(&map->view, &c);
  const auto keep = [](double at, double lo, double hi, double pixel, double *move) {
    if (hi - lo > 4 * pixel) {
      lo += pixel;
      hi -= pixel;
    }
    lo = std::min(lo, at);
    hi = std::max(hi, at);
    const double to = std::clamp(at + *move, lo, hi);
    if (to == at + *move) return false;
    *move = to - at;
    return true;
  };
  const bool cutX = keep(c.x, plane.x1, plane.x2, std::fabs(px), mx);
  const bool cutY = keep(c.y, std::min(plane.y1, plane.y2), std::max(plane.y1, plane.y2), std::fabs(py), my);
  return cutX || cutY;
}
}  // namespace

void KeepViewOnPlane(const MapWindowRecord *map, DblRect *rect) {
  DblPoint from{}, to{};
  DblRectCenter(&map->view, &from);
  DblRectCenter(rect, &to);
  // A pixel of the new view (a view given by its width alone takes its height from it).
  const double pixel = (rect->x2 - rect->x1) / std::max(1, map->clientWidth);
  double mx = to.x - from.x, my = to.y - from.y;
  if (KeepCentreOnPlane(map, pixel, pixel, &mx, &my))
    OffsetDblRect(rect, from.x + mx - to.x, from.y + my - to.y);
}

int MoveMapViewByPixels(FwObject window, MapWindowRecord *map, double dx, double dy, int redraw,
                        int savePrevious) {
  DblPoint a{}, b{}, one{};
  MapPixelToCoords(map, 0, 0, &a);
  MapPixelToCoords(map, dx, dy, &b);
  MapPixelToCoords(map, 1, 1, &one);
  double mx = a.x - b.x, my = a.y - b.y;
  const bool cut = KeepCentreOnPlane(map, one.x - a.x, one.y - a.y, &mx, &my);
  DblRect r = map->view;
  OffsetDblRect(&r, mx, my);
  // A Longitude/Latitude view moved north or south stretches east-west by the cosine of its
  // new centre: its width follows its height there, so that the height, and with it the
  // pixels per degree and the zoom, stay as they were. Fitted as it came, the rectangle
  // would be taken at the new stretch by its larger side, and each drag there and back
  // would zoom out a little.
  CoordSys cs = map->cs;
  DblPoint c{};
  DblRectCenter(&r, &c);
  if (GetCoordSysProjection(&cs) == kProjLongLat) {
    ApplyLongLatAspect(&cs, &c);
    const IntRect dev = DeviceRect(map);
    const double aspect = GetDisplayAspect(&cs);
    const double h = std::fabs(r.y2 - r.y1);
    const double w = h * (dev.x2 - dev.x1) / (aspect * (dev.y2 - dev.y1));
    if (w > 0 && std::isfinite(w)) {
      r.x1 = c.x - w / 2;
      r.x2 = c.x + w / 2;
    }
  }
  SetMapViewRect(window, map, &r, redraw, savePrevious);
  return cut ? 0 : 1;
}

void SetMapViewCentreZoom(FwObject window, MapWindowRecord *map, const DblPoint *centre,
                          double zoom, int redraw, int savePrevious) {
  IntRect dev = DeviceRect(map);
  DblPoint c = *centre;
  int reference = ReferenceFlag(map, savePrevious);
  ApplyLongLatAspect(&map->cs, &c);
  SetDisplayCoordSysCentred(&map->cs, &dev, &c, zoom, map->distanceFormat.unit);
  FinishMapViewChange(window, map, reference, redraw);
  map->keptCentre = *centre;
  map->keptZoom = zoom;
  map->keptZoomUnit = map->distanceFormat.unit;
  map->keptView = map->view;
  map->keptValid = true;
}

namespace {
// Whether the view is still the one the kept centre and zoom gave.
bool KeptCentreZoomInForce(const MapWindowRecord *map) {
  return map->keptValid && SameRect(map->keptView, map->view);
}

// The view set again from the kept centre and zoom, which stay as they were given (the
// zoom in the unit it was given in).
void ReapplyKeptCentreZoom(FwObject window, MapWindowRecord *map, int redraw) {
  const DblPoint centre = map->keptCentre;
  const double keptZoom = map->keptZoom;
  const std::uint16_t keptUnit = map->keptZoomUnit;
  double zoom = keptZoom;
  ConvertUnits(&zoom, map->distanceFormat.unit, keptZoom, keptUnit);
  SetMapViewCentreZoom(window, map, &centre, zoom, redraw, 0);
  map->keptZoom = keptZoom;
  map->keptZoomUnit = keptUnit;
}
}  // namespace

void GetMapCentreZoom(const MapWindowRecord *map, DblPoint *centre, double *zoom) {
  const bool kept = KeptCentreZoomInForce(map);
  if (centre) {
    if (kept) *centre = map->keptCentre;
    else DblRectCenter(&map->view, centre);
  }
  // The zoom as given when it was given in the map's distance unit; converted otherwise.
  if (zoom) {
    if (kept) ConvertUnits(zoom, map->distanceFormat.unit, map->keptZoom, map->keptZoomUnit);
    else *zoom = map->zoom;
  }
}

void ShowPreviousMapView(FwObject window, MapWindowRecord *map) {
  DblRect previous = map->previousView;
  SetMapViewRect(window, map, &previous, 1, 1);
}

double ComputeZoomOfRect(const MapWindowRecord *map, const DblRect *rect) {
  return ZoomOfRect(&map->cs, rect, map->distanceFormat.unit);
}

int IsMapZoomRepresentable(const MapWindowRecord *map, double zoom, int unit) {
  if (!map || !(zoom > 0) || !std::isfinite(zoom)) return 0;
  double asked = zoom;
  ConvertUnits(&asked, map->distanceFormat.unit, zoom, unit);
  if (!(asked > 0) || !std::isfinite(asked)) return 0;
  // The view that zoom would give, set on a copy of the map's display system and read
  // back as the map reads its own: a zoom the display must cap, or that the coordinates
  // cannot tell apart from its neighbours, comes back as another.
  CoordSys cs = map->cs;
  IntRect dev = DeviceRect(map);
  DblPoint c{};
  DblRectCenter(&map->view, &c);
  ApplyLongLatAspect(&cs, &c);
  SetDisplayCoordSysCentred(&cs, &dev, &c, asked, map->distanceFormat.unit);
  DblRect shown{};
  IntRectToCoordsBase(&dev, &shown, &cs);
  NormalizeDblRect(&shown);
  const double got = ZoomOfRect(&cs, &shown, map->distanceFormat.unit);
  return std::isfinite(got) && std::fabs(got - asked) <= 1e-6 * asked;
}

void WindowPaperSize(const MapWindowRecord *map, double *width, double *height) {
  double w = PixelsToInchesX(map->clientWidth), h = PixelsToInchesY(map->clientHeight);
  int paper = GetCurrentUnits(kCurrentPaperUnits);
  if (paper < 0) paper = kUnitInch;
  ConvertUnits(width, paper, w, kUnitInch);
  ConvertUnits(height, paper, h, kUnitInch);
}

void ComputeMapZoomAndScale(MapWindowRecord *map) {
  map->zoom = ComputeZoomOfRect(map, &map->view);
  double w = 0, h = 0;
  WindowPaperSize(map, &w, &h);
  map->scale = w > 0 ? map->zoom / w : 0;
}

void UpdateMapTransforms(MapWindowRecord *map) {
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    InitCoordTransform(&l->display, &map->cs, &l->tableCs);
  if (map->cosmetic) InitCoordTransform(&map->cosmetic->display, &map->cs, &map->cosmetic->tableCs);
  if (map->animation) InitCoordTransform(&map->animation->display, &map->cs, &map->animation->tableCs);
  ComputeMapZoomAndScale(map);
}

int StoredDefaultView(const MapWindowRecord *map, DblRect *out) {
  // The smallest of the layers: the one a first view shows in detail.
  const LayerRecord *smallest = nullptr;
  double smallestArea = 0;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next) {
    DblRect r{};
    if (!LayerExtentInMap(map, l, &r)) continue;
    const double area = (r.x2 - r.x1) * (r.y2 - r.y1);
    if (!smallest || area < smallestArea) {
      smallest = l;
      smallestArea = area;
    }
  }
  TableStorage *s = smallest && smallest->table ? GetTableSourceRecord(smallest->table) : nullptr;
  IntRect stored{};
  if (!s || s->objects.kind == 0 || !GetObjectStoreExtent(&s->objects, &stored)) return 0;
  if (!(stored.x2 > stored.x1 && stored.y2 > stored.y1)) return 0;
  return TableRectToMap(map, &smallest->tableCs, &stored, out) ? 1 : 0;
}

int CanKeepDefaultView(const LayerRecord *layer) {
  const TableRecord *table = layer ? layer->table : nullptr;
  const TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  if (!s || s->objects.kind != kStoreMapFile || table->access == kAccessReadOnly || table->noUserEdit ||
      table->storageClass != kClassBase || table->tableType != kTableOrdinary) {
    PostError(4, kMsgTableCannotChangeThisWay, table ? table->name : "", nullptr);
    return 0;
  }
  return 1;
}

int SetLayerDefaultView(MapWindowRecord *map, LayerRecord *layer) {
  if (!map || !CanKeepDefaultView(layer)) return 0;
  TableStorage *s = GetTableSourceRecord(layer->table);
  // The window's view (its client pixels) in the table's own coordinates.
  InitCoordTransform(&layer->display, &map->cs, &layer->tableCs);
  const IntRect device{0, 0, map->clientWidth, map->clientHeight};
  IntRect stored{};
  DisplayToWorldRect(&device, &stored, &layer->display);
  stored = {std::min(stored.x1, stored.x2), std::min(stored.y1, stored.y2), std::max(stored.x1, stored.x2),
            std::max(stored.y1, stored.y2)};
  if (!BeginObjectStoreUse(&s->objects, 2)) return 0;
  SetObjectStoreExtent(&s->objects, &stored);
  return EndObjectStoreUse(&s->objects) ? 1 : 0;
}

int ComputeMapExtent(const MapWindowRecord *map, DblRect *out) {
  bool found = false;
  DblRect all{};
  SetEmptyDblRect(&all);
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next) {
    DblRect r{};
    if (!LayerExtentInMap(map, l, &r)) continue;
    UnionDblRect(&all, &r);
    found = true;
  }
  if (!found) return 0;
  if (all.x1 >= all.x2 && all.y1 >= all.y2) {
    double grow = std::fmax(all.x2 - all.x1, all.y2 - all.y1) / 10;
    if (grow == 0) grow = 1.0;
    InflateDblRect(&all, grow, grow);
  }
  *out = all;
  return 1;
}

namespace {

// What Zoom Entire fits: the extent of the layer, or of every layer and the cosmetic
// objects. False when none has objects.
bool EntireExtent(const MapWindowRecord *map, const LayerRecord *layer, DblRect *out) {
  DblRect all{};
  SetEmptyDblRect(&all);
  bool found = false;
  auto join = [&](const LayerRecord *l) {
    DblRect r{};
    if (!LayerExtentInMap(map, l, &r)) return;
    UnionDblRect(&all, &r);
    found = true;
  };
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (!layer || l == layer) join(l);
  // Without a layer named, what was drawn into the map counts as well.
  if (!layer && map->cosmetic && map->cosmetic->table) join(map->cosmetic);
  *out = all;
  return found;
}

}  // namespace

int ChooseTableView(TableRecord *table, int mappable) {
  if (!mappable) return 1;
  FwObject front = GetTopWindowOfType(kWinMap);
  if (!front) return 2;
  const MapWindowRecord *map = GetMapRecord(front);
  if (!map || !table) return 0;
  // The table's objects where the front map puts them: a table whose objects lie in the
  // view (edges touching count) joins that map, any other gets a map of its own.
  LayerRecord probe{};
  probe.table = table;
  if (!GetTableCoordSys(table, &probe.tableCs)) return 2;
  DblRect extent{};
  if (!LayerExtentInMap(map, &probe, &extent)) return 2;
  const DblRect &v = map->view;
  const bool overlap = extent.x1 <= v.x2 && extent.x2 >= v.x1 && extent.y1 <= v.y2 && extent.y2 >= v.y1;
  return overlap ? 16 : 2;
}

int MapHasEntireExtent(const MapWindowRecord *map, const LayerRecord *layer) {
  DblRect all{};
  return map && EntireExtent(map, layer, &all) ? 1 : 0;
}

int ZoomEntireLayers(FwObject window, MapWindowRecord *map, LayerRecord *layer, int redraw) {
  DblRect all{};
  const bool found = EntireExtent(map, layer, &all);
  if (!found) {
    ShowMessage("%s", LoadResString(kMsgMapNothingToShow));
    return 0;
  }
  if (all.x1 >= all.x2 && all.y1 >= all.y2) {
    DblPoint c{};
    DblRectCenter(&all, &c);
    SetMapViewCentreZoom(window, map, &c, map->zoom, redraw, 1);
    return 1;
  }
  InflateDblRect(&all, (all.x2 - all.x1) / 16, (all.y2 - all.y1) / 16);
  SetMapViewRect(window, map, &all, redraw, 1);
  return 1;
}

void SetMapCentre(FwObject window, MapWindowRecord *map, const DblPoint *centre) {
  SetMapViewCentreZoom(window, map, centre, map->zoom, 1, 1);
}

void SetMapZoom(FwObject window, MapWindowRecord *map, double zoom, int unit,
                const DblPoint *centre, int redraw) {
  const double given = zoom;
  ConvertUnits(&zoom, map->distanceFormat.unit, zoom, unit);
  DblPoint c{};
  if (centre) c = *centre;
  else GetMapCentreZoom(map, &c, nullptr);
  SetMapViewCentreZoom(window, map, &c, zoom, redraw, 1);
  // Kept as given: a later change of the map's distance unit to the unit the zoom was
  // given in answers it exactly, as a copy of the map sets it.
  if (IsValidUnit(unit)) {
    map->keptZoom = given;
    map->keptZoomUnit = static_cast<std::uint16_t>(unit);
  }
}

void SetMapScale(FwObject window, MapWindowRecord *map, double paperDistance, int paperUnit,
                 double mapDistance, int mapUnit, int redraw) {
  int paper = GetCurrentUnits(kCurrentPaperUnits);
  if (paper < 0) paper = kUnitInch;
  ConvertUnits(&paperDistance, paper, paperDistance, paperUnit);
  ConvertUnits(&mapDistance, map->distanceFormat.unit, mapDistance, mapUnit);
  if (!(paperDistance > 0)) return;
  double w = 0, h = 0;
  WindowPaperSize(map, &w, &h);
  SetMapZoom(window, map, w * mapDistance / paperDistance, map->distanceFormat.unit, nullptr,
             redraw);
}

void SetMapDistanceUnits(FwObject window, MapWindowRecord *map, int unit) {
  (void)window;
  ConvertUnits(&map->layeringZoom, unit, map->layeringZoom, map->distanceFormat.unit);
  map->distanceFormat.unit = static_cast<std::uint16_t>(unit);
  ComputeMapZoomAndScale(map);
}

namespace {

// Bounds for a map put into a NonEarth system: the system's own (the Bounds of its
// clause), else the extent of the layers, else the default plane. A plane has no other
// way to place its coordinates: without bounds it would be written, and read back, as
// one without width or height.
void KeepNonEarthMapBounds(MapWindowRecord *map, const CoordSys *given) {
  const auto usable = [](const DblRect &r) {
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2) &&
           r.x1 != r.x2 && r.y1 != r.y2;
  };
  DblRect bounds{};
  if (given->scaleX != 0 && given->scaleY != 0 && std::isfinite(given->scaleX) && std::isfinite(given->scaleY)) {
    GetCoordSysClauseBounds(given, &bounds);
    if (usable(bounds)) {
      map->planeBounds = bounds;
      return;
    }
  }
  if (ComputeMapExtent(map, &bounds) && usable(bounds)) {
    map->planeBounds = bounds;
    return;
  }
  GetDefaultCoordSysBounds(kProjNonEarth, &map->cs.params, &map->planeBounds);
}

}  // namespace

void ReprojectMapView(FwObject window, MapWindowRecord *map, const CoordSys *cs) {
  DblPoint c{}, g{};
  DblRectCenter(&map->view, &c);
  DatumBlock datum{};
  PreAffineToGeographicDatum(&c, &g, &map->cs, 1, &datum);
  const double zoom = map->zoom;
  CopyCoordSysCentred(&map->cs, cs, nullptr);
  map->planeBounds = DblRect{1, 1, 0, 0};
  if (GetCoordSysProjection(&map->cs) == kProjNonEarth) KeepNonEarthMapBounds(map, cs);
  GeographicToPreAffine(&g, &c, &map->cs, 1, &datum);
  DblRect extent{};
  if (ComputeMapExtent(map, &extent)) map->worldBounds = extent;
  if (!std::isfinite(c.x) || !std::isfinite(c.y)) DblRectCenter(&map->worldBounds, &c);
  // A plane shows its own bounds when the view before it has no place there (a map of
  // the earth put into a plane).
  const DblRect &plane = map->planeBounds;
  if (plane.x1 < plane.x2 &&
      !(c.x >= plane.x1 && c.x <= plane.x2 && c.y >= std::min(plane.y1, plane.y2) && c.y <= std::max(plane.y1, plane.y2)))
    DblRectCenter(&plane, &c);
  map->aspectLatitude = 0;
  // Not drawn here: the statement's other clauses (a centre, a zoom, how images are
  // reprojected) apply before the one drawing of the map as they leave it, or none while
  // its redraw is off.
  SetMapViewCentreZoom(window, map, &c, zoom, 0, 0);
  map->previousView = map->view;
  RefitEmptyCosmeticTable(map);
}

void RedrawMapWindow(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    ShowMessage("%s", LoadResString(kMsgNotMapOrLayoutWindow));
    return;
  }
  RefreshMapStatusPanes(window);
  if (map->redrawOff) {
    map->redrawPending = 1;
    return;
  }
  // A view set from a centre and zoom is set again from them: drawn back from its own
  // rounded rectangle it would move a little at every redraw, and the map would no longer
  // answer the centre and zoom it was given.
  if (KeptCentreZoomInForce(map)) {
    ReapplyKeptCentreZoom(window, map, 1);
    return;
  }
  DblRect view = map->view;
  SetMapViewRect(window, map, &view, 1, 0);
}

void HandleMapResize(FwObject window, MapWindowRecord *map, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == map->clientWidth && height == map->clientHeight) return;
  DblPoint c{};
  double zoom = map->zoom;
  GetMapCentreZoom(map, &c, &zoom);
  const double oldWidth = map->clientWidth;
  map->clientWidth = width;
  map->clientHeight = height;
  ResizeOffscreenBitmap(window);
  if (map->resizeMode == 1) {
    SetMapViewCentreZoom(window, map, &c, zoom, 1, 0);
  } else {
    SetMapViewCentreZoom(window, map, &c, zoom * width / oldWidth, 1, 0);
  }
}

}  // namespace cv

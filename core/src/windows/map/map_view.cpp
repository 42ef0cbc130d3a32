// Setting the map view: from a rectangle or from a centre and a zoom width, with the one
// finish that brings the view rectangle, the layers' transforms, zoom and scale and the
// layering zoom up to date and repaints. A Longitude/Latitude map keeps its centre
// latitude in step with the view, so that east-west distances keep their proportion
// (the display stretches x by the cosine of the centre's latitude). Also the extent of
// the layers, Zoom Entire, centre, zoom and scale setters, distance units, reprojection
// and the window's resize.
#include <cmath>
#include <cstring>

#include "display_transform.h"
#include "error_stack.h"
#include "map_window.h"
#include "message_box.h"
#include "object_store.h"
#include "open_tables.h"
#include "res_string.h"
#include "row_fetch.h"
#include "object_record.h"
#include "units.h"
#include "window_registry.h"

namespace cv {

namespace {

IntRect DeviceRect(const MapWindowRecord *map) {
  return IntRect{0, 0, map->clientWidth > 0 ? map->clientWidth : 1,
                 map->clientHeight > 0 ? map->clientHeight : 1};
}

bool SameRect(const DblRect &a, const DblRect &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ApplyLongLatAspect(MapWindowRecord *map, const DblPoint *centre) {
  if (GetCoordSysProjection(&map->cs) != kProjLongLat) return;
  double affine[12];
  if (GetCoordSysAffine(&map->cs, affine)) return;
  DblRect around{centre->x, centre->y, centre->x, centre->y};
  CopyCoordSysCentred(&map->cs, &map->cs, &around);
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

// A rectangle of a table's internal grid in the map's coordinates (before its affine part).
bool TableRectToMap(const MapWindowRecord *map, const CoordSys *tableCs, const IntRect *in,
                    DblRect *out) {
  if (CoordSysEqualWithAffine(tableCs, &map->cs, 0)) {
    IntRectToCoordsBase(in, out, tableCs);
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

// The bounds of the objects the table shows. The cosmetic table's objects are pending
// edits that never reach its store: they are read (there are few).
bool TableDataBounds(const TableRecord *table, IntRect *out) {
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  if (!s || s->objects.kind == 0) return false;
  if (table->tableType == kTableCosmetic) {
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
  if (GetStoreObjectCount(&s->objects) == 0) return false;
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
  ApplyLongLatAspect(map, &c);
  SetDisplayCoordSys(&map->cs, &dev, &r);
  FinishMapViewChange(window, map, reference, redraw);
}

void SetMapViewCentreZoom(FwObject window, MapWindowRecord *map, const DblPoint *centre,
                          double zoom, int redraw, int savePrevious) {
  IntRect dev = DeviceRect(map);
  DblPoint c = *centre;
  int reference = ReferenceFlag(map, savePrevious);
  ApplyLongLatAspect(map, &c);
  SetDisplayCoordSysCentred(&map->cs, &dev, &c, zoom, map->distanceFormat.unit);
  FinishMapViewChange(window, map, reference, redraw);
}

void ShowPreviousMapView(FwObject window, MapWindowRecord *map) {
  DblRect previous = map->previousView;
  SetMapViewRect(window, map, &previous, 1, 1);
}

double ComputeZoomOfRect(const MapWindowRecord *map, const DblRect *rect) {
  DblPoint c{};
  DblRectCenter(rect, &c);
  double k = PreAffineScaleFactorAt(&map->cs, &c);
  if (!(k > 0) || !std::isfinite(k)) k = 1;
  double zoom = std::fabs(rect->x2 - rect->x1) / k;
  ConvertUnits(&zoom, map->distanceFormat.unit, zoom, GetCoordSysUnitsAlt(&map->cs));
  return zoom;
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
  ComputeMapZoomAndScale(map);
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

int ZoomEntireLayers(FwObject window, MapWindowRecord *map, LayerRecord *layer, int redraw) {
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
  ConvertUnits(&zoom, map->distanceFormat.unit, zoom, unit);
  DblPoint c{};
  if (centre) c = *centre;
  else DblRectCenter(&map->view, &c);
  SetMapViewCentreZoom(window, map, &c, zoom, redraw, 1);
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

void ReprojectMapView(FwObject window, MapWindowRecord *map, const CoordSys *cs) {
  DblPoint c{}, g{};
  DblRectCenter(&map->view, &c);
  DatumBlock datum{};
  PreAffineToGeographicDatum(&c, &g, &map->cs, 1, &datum);
  const double zoom = map->zoom;
  CopyCoordSysCentred(&map->cs, cs, nullptr);
  GeographicToPreAffine(&g, &c, &map->cs, 1, &datum);
  DblRect extent{};
  if (ComputeMapExtent(map, &extent)) map->worldBounds = extent;
  if (!std::isfinite(c.x) || !std::isfinite(c.y)) DblRectCenter(&map->worldBounds, &c);
  map->aspectLatitude = 0;
  SetMapViewCentreZoom(window, map, &c, zoom, 1, 0);
  map->previousView = map->view;
}

void RedrawMapWindow(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    ShowMessage("%s", LoadResString(kMsgMapWrongWindowKind));
    return;
  }
  if (map->redrawOff) {
    map->redrawPending = 1;
    return;
  }
  DblRect view = map->view;
  SetMapViewRect(window, map, &view, 1, 0);
}

void HandleMapResize(FwObject window, MapWindowRecord *map, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == map->clientWidth && height == map->clientHeight) return;
  DblPoint c{};
  DblRectCenter(&map->view, &c);
  const double zoom = map->zoom;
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

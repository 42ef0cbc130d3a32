// Object search in a map window: the objects of the displayed layers at a point (inside a
// closed object, or within a few grid units of a line or point), or whose centroid lies in a
// rectangle or in the ellipse inscribed in it. Layers are scanned from the top down; hits
// are kept newest first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "objects/object_geometry.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "windows/map/seamless_layers.h"

namespace cv {

namespace {

// The search area in the layer's internal grid.
bool AreaInLayer(const MapWindowRecord *map, const LayerRecord *layer, const DblRect *area,
                 DblRect *out) {
  DblPoint corners[2] = {{area->x1, area->y1}, {area->x2, area->y2}};
  DblPoint internal[2];
  if (CoordSysEqualWithAffine(&layer->tableCs, &map->cs, 0)) {
    ScaleToInternal(corners, internal, &layer->tableCs, 2);
  } else {
    DblPoint g[2];
    DatumBlock datum{};
    PreAffineToGeographicDatum(corners, g, &map->cs, 2, &datum);
    GeographicToInternal(g, internal, &layer->tableCs, 2, &datum);
  }
  *out = DblRect{std::min(internal[0].x, internal[1].x), std::min(internal[0].y, internal[1].y),
                 std::max(internal[0].x, internal[1].x), std::max(internal[0].y, internal[1].y)};
  return std::isfinite(out->x1) && std::isfinite(out->y1) && std::isfinite(out->x2) &&
         std::isfinite(out->y2);
}

// A grid coordinate, kept a little inside the integers' range so that a search box around
// it (a few units each way) still fits; a place with no number is the grid's centre.
std::int32_t ToGrid(double v) {
  constexpr double kGridLimit = 2147483647.0 - 1024.0;
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), -kGridLimit, kGridLimit));
}

bool IsClosedKind(int type) {
  switch (type) {
    case kObjRegion: case kObjRect: case kObjRoundrect: case kObjEllipse: case kObjFrame:
    case kObjText:
      return true;
    default:
      return false;
  }
}

bool PointHit(const ObjectRecord *o, const IntPoint *p, std::int32_t tolerance) {
  if (IsClosedKind(o->type) || o->type == kObjCollection) {
    if (IsPointInObject(p, o)) return true;
    if (o->type != kObjCollection && o->type != kObjText) return false;
  }
  const std::int32_t d = PointToObjectDistance(o, p, nullptr);
  return d >= 0 && d <= tolerance;
}

bool InArea(const DblPoint &c, const DblRect *r, int ellipse) {
  if (!(c.x >= r->x1 && c.x <= r->x2 && c.y >= r->y1 && c.y <= r->y2)) return false;
  if (!ellipse) return true;
  const double rx = (r->x2 - r->x1) / 2, ry = (r->y2 - r->y1) / 2;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (c.x - (r->x1 + rx)) / rx, dy = (c.y - (r->y1 + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool CentroidHit(const ObjectRecord *o, const DblRect *r, int ellipse) {
  IntPoint c{};
  if (!GetObjectCentroid(o, &c)) return false;
  return InArea(DblPoint{static_cast<double>(c.x), static_cast<double>(c.y)}, r, ellipse);
}

// A layer reprojected on the fly: the area's corners in the layer's grid do not bound what
// the area holds (its edges bend, and beyond the projection's domain they fold back), so the
// candidates come from the area's sampled outline, or from the whole table where no box
// bounds them, and each centroid is tested in the map's own system.
struct ReprojectedArea {
  DisplayContext ctx;
  DblRect area;
};

IntRect ReprojectedSearch(const MapWindowRecord *map, const LayerRecord *layer, const DblRect *area,
                          ReprojectedArea *out) {
  InitCoordTransform(&out->ctx, &map->cs, &layer->tableCs);
  out->area = *area;
  constexpr IntRect kEverything{-2147483647, -2147483647, 2147483647, 2147483647};
  double x[2] = {0, 0}, y[2] = {0, 0};
  const DblPoint a{area->x1, area->y1}, b{area->x2, area->y2};
  MapCoordsToPixel(map, &a, &x[0], &y[0]);
  MapCoordsToPixel(map, &b, &x[1], &y[1]);
  constexpr double kPixelLimit = 1e9;
  for (double *v : {&x[0], &x[1], &y[0], &y[1]})
    if (!std::isfinite(*v) || std::fabs(*v) > kPixelLimit) return kEverything;
  const IntRect pixels{static_cast<std::int32_t>(std::floor(std::min(x[0], x[1]))),
                       static_cast<std::int32_t>(std::floor(std::min(y[0], y[1]))),
                       static_cast<std::int32_t>(std::ceil(std::max(x[0], x[1]))),
                       static_cast<std::int32_t>(std::ceil(std::max(y[0], y[1])))};
  IntRect search{};
  if (!SearchRectForLayer(&out->ctx, &layer->tableCs, &pixels, &search)) return kEverything;
  return search;
}

bool ReprojectedCentroidHit(const MapWindowRecord *map, const ObjectRecord *o,
                            const ReprojectedArea *r, int ellipse) {
  IntPoint c{};
  if (!GetObjectCentroid(o, &c)) return false;
  const DblPoint world{static_cast<double>(c.x), static_cast<double>(c.y)};
  DblPoint pixel{}, at{};
  WorldToDisplayPointsF(&world, &pixel, &r->ctx, 1);
  if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return false;
  MapPixelToCoords(map, pixel.x, pixel.y, &at);
  return InArea(at, &r->area, ellipse);
}

}  // namespace

namespace {

// The hits of one layer (or one member of a seamless layer), in its scan order. With
// searchOnly the rectangle the scan would search is given instead and nothing is read.
void SearchLayer(MapWindowRecord *map, LayerRecord *layer, const DblRect *area, int mode, ObjectRecord *o,
                 std::vector<MapSearchHit> *found, IntRect *searchOnly = nullptr) {
  {
    DblRect r{};
    IntRect search{};
    std::int32_t tolerance = 0;
    IntPoint point{};
    const bool reprojected = mode != 0 && !CoordSysEqualWithAffine(&layer->tableCs, &map->cs, 0);
    ReprojectedArea bent{};
    if (mode == 0) {
      DblRect box = *area;
      if (!AreaInLayer(map, layer, &box, &r)) return;
      point = IntPoint{ToGrid(r.x1), ToGrid(r.y1)};
      // Three grid units around the point, as the map's grid measures them in this layer.
      tolerance = 3;
      search = IntRect{point.x - tolerance, point.y - tolerance, point.x + tolerance,
                       point.y + tolerance};
    } else if (!reprojected) {
      if (!AreaInLayer(map, layer, area, &r)) return;
      search = IntRect{ToGrid(std::floor(r.x1)), ToGrid(std::floor(r.y1)), ToGrid(std::ceil(r.x2)),
                       ToGrid(std::ceil(r.y2))};
    } else {
      DblRect normal = *area;
      NormalizeDblRect(&normal);
      search = ReprojectedSearch(map, layer, &normal, &bent);
    }
    if (searchOnly) {
      *searchOnly = search;
      return;
    }
    RowCursor cursor;
    if (!RowCursorOpenSearch(&cursor, layer->table, &search)) return;
    while (RowCursorNext(&cursor, 1, o)) {
      const bool hit = mode == 0     ? PointHit(o, &point, tolerance)
                       : reprojected ? ReprojectedCentroidHit(map, o, &bent, mode == 2)
                                     : CentroidHit(o, &r, mode == 2);
      if (!hit) continue;
      MapSearchHit h{};
      h.row = RowIdToRowNumber(layer->table, static_cast<std::int32_t>(o->rowId), nullptr);
      if (h.row <= 0) h.row = static_cast<std::int32_t>(o->rowId);
      strcpyn(h.table, layer->table->name, sizeof h.table);
      found->push_back(h);
    }
    RowCursorClose(&cursor);
  }
}

}  // namespace

int SearchMapWindow(MapWindowRecord *map, const DblRect *area, int mode, MapSearchHit **hits,
                    int *count) {
  std::vector<MapSearchHit> found;
  const int layers = GetMapLayerCount(map);
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  // The cosmetic layer is on top of the list's layers and searched with them.
  for (int i = -1; i < layers; ++i) {
    LayerRecord *layer = i < 0 ? map->cosmetic : GetMapLayer(map, i);
    if (!layer || !layer->table || !IsLayerDisplayed(map, layer)) continue;
    if (!IsSeamlessLayer(layer)) {
      SearchLayer(map, layer, area, mode, o, &found);
      continue;
    }
    // A seamless layer: the members whose catalogue extents meet the searched area, each
    // searched in its own system; a hit names its member table and row.
    IntRect catalogue{-2147483647, -2147483647, 2147483647, 2147483647};
    SearchLayer(map, layer, area, mode, o, &found, &catalogue);
    for (const std::shared_ptr<LayerRecord> &member : SeamlessMemberLayers(layer, &catalogue))
      SearchLayer(map, member.get(), area, mode, o, &found);
  }
  FreeObject(&handle);
  // Newest first.
  std::reverse(found.begin(), found.end());
  *count = static_cast<int>(found.size());
  *hits = nullptr;
  if (!found.empty()) {
    *hits = static_cast<MapSearchHit *>(std::malloc(found.size() * sizeof(MapSearchHit)));
    if (!*hits) {
      *count = 0;
      return 0;
    }
    std::copy(found.begin(), found.end(), *hits);
  }
  return *count;
}

}  // namespace cv

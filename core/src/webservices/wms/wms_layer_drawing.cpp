// Drawing a WMS layer in a map window: the part of the layer's bounds the painted device
// rectangle shows is fetched as one image of as many device pixels as that part covers (or
// reused when the layer's last image was fetched for exactly that extent and size) and drawn
// over it by the raster engine with the layer's display settings. In the map of the table's
// own system the image lands pixel for pixel; in a map of another system it goes through the
// warp mesh raster layers are drawn with, the fetched image's pixels standing for the image
// pixels of a raster table.
#include <algorithm>
#include <cmath>
#include <vector>

#include "display_transform.h"
#include "error_stack.h"
#include "table_record.h"
#include "map_window.h"
#include "platform/graphics/graphics.h"
#include "raster_drawing.h"
#include "raster_images.h"
#include "raster_tables.h"
#include "wms_runtime.h"
#include "wms_tables.h"

namespace cv {

namespace {

// The settings' colour as the engine compares it: lowest and third bytes exchanged.
std::uint32_t EngineColour(std::uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

bool Finite(const DblPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void Widen(DblRect *r, const DblPoint &p) {
  r->x1 = std::min(r->x1, p.x);
  r->y1 = std::min(r->y1, p.y);
  r->x2 = std::max(r->x2, p.x);
  r->y2 = std::max(r->y2, p.y);
}

// Points along the outline of a rectangle, each edge cut into `steps` pieces.
std::vector<DblPoint> Outline(const DblRect &r, int steps) {
  std::vector<DblPoint> points;
  points.reserve(4 * static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    points.push_back({r.x1 + (r.x2 - r.x1) * t, r.y1});
    points.push_back({r.x2, r.y1 + (r.y2 - r.y1) * t});
    points.push_back({r.x2 - (r.x2 - r.x1) * t, r.y2});
    points.push_back({r.x1, r.y2 - (r.y2 - r.y1) * t});
  }
  return points;
}

// The extent of the table's system the painted rectangle shows. A rectangle of another system
// has bent edges there, so its whole outline is taken over, at every device pixel; a pole
// inside it is no point of the outline and is added (in longitudes and latitudes with every
// longitude, which all meet there). False when a point of the outline has no place in the
// table's system (a view reaching past the reach of one of the systems).
bool ViewExtent(const DisplayContext *ctx, const IntRect *device, const CoordSys *cs, DblRect *out) {
  const DblRect d{static_cast<double>(device->x1), static_cast<double>(device->y1), static_cast<double>(device->x2),
                  static_cast<double>(device->y2)};
  const int steps = std::max(1, std::max(device->x2 - device->x1, device->y2 - device->y1));
  std::vector<DblPoint> points = Outline(d, steps);
  const int n = static_cast<int>(points.size());
  DisplayToWorldPointsF(points.data(), points.data(), ctx, n);
  InternalToCoords(points.data(), points.data(), cs, n);
  DblRect r{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const DblPoint &p : points) {
    if (!Finite(p)) return false;
    Widen(&r, p);
  }
  for (const double latitude : {90.0, -90.0}) {
    const DblPoint pole{0, latitude};
    DblPoint at{}, shown{};
    GeographicToCoords(&pole, &at, cs, 1);
    if (!Finite(at)) continue;
    CoordsToInternal(&at, &shown, cs, 1);
    WorldToDisplayPointsF(&shown, &shown, ctx, 1);
    if (!Finite(shown) || shown.x < d.x1 || shown.x > d.x2 || shown.y < d.y1 || shown.y > d.y2) continue;
    Widen(&r, at);
    if (GetCoordSysProjection(cs) == 1) {
      r.x1 = std::min(r.x1, -180.0);
      r.x2 = std::max(r.x2, 180.0);
    }
  }
  *out = r;
  return true;
}

// Every device pixel an extent of the table's system covers, even partly, within the painted
// rectangle.
bool ExtentOnDevice(const DisplayContext *ctx, const DblRect &extent, const CoordSys *cs, const IntRect *device,
                    IntRect *out) {
  std::vector<DblPoint> points = Outline(extent, 256);
  const int n = static_cast<int>(points.size());
  CoordsToInternal(points.data(), points.data(), cs, n);
  WorldToDisplayPointsF(points.data(), points.data(), ctx, n);
  DblRect r{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const DblPoint &p : points) {
    // A point past the reach of the map's system: the painted rectangle is the best bound.
    if (!Finite(p)) {
      *out = *device;
      return true;
    }
    Widen(&r, p);
  }
  constexpr double kEdge = 1e-6;
  const DblRect covered{std::floor(r.x1 + kEdge), std::floor(r.y1 + kEdge), std::ceil(r.x2 - kEdge),
                        std::ceil(r.y2 - kEdge)};
  IntRect whole{};
  DblRectToDevice(&covered, &whole, 0);
  return IntersectRects(out, &whole, device) && out->x2 > out->x1 && out->y2 > out->y1;
}

// The table's system with the fetched image's pixels as its internal coordinates: pixel edge
// (0, 0) at the extent's top left corner, (width, height) at its bottom right.
CoordSys FetchedImageSystem(const CoordSys &cs, const DblRect &extent, int width, int height) {
  CoordSys image = cs;
  const double sx = (extent.x2 - extent.x1) / width, sy = (extent.y2 - extent.y1) / height;
  const double c[12] = {sx,       0, extent.x1, 0, -sy,       extent.y2,
                        1.0 / sx, 0, -extent.x1 / sx, 0, -1.0 / sy, extent.y2 / sy};
  SetCoordSysAffine(&image, c, 0);
  return image;
}

struct FetchedImage {
  RasterTableRecord *record;
  RasterImageState *saved;
  ~FetchedImage() {
    if (record->image) CloseRasterImage(record);
    record->image = saved;
  }
};

}  // namespace

int DrawWmsLayer(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                 LayerRecord *layer) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !device || !target || !layer || !layer->table) return 0;
  RasterTableRecord *record = GetTableRasterRecord(layer->table);
  WmsRuntime *runtime = record && record->kind == kRasterWms ? record->wms : nullptr;
  // A table whose request did not load (a failed reload of its settings) draws nothing until
  // it is opened again; that is no failure of the drawing.
  if (!runtime || !runtime->request) return 1;
  const CoordSys &cs = layer->tableCs;
  const CoordSys &shown = display ? *display : map->cs;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &shown, &cs);
  const bool warped = !CoordSysNeedsNoTransform(&ctx.first, &ctx.second, 0, 0);
  DblRect bounds{};
  GetServiceLayerBounds(runtime, &bounds, &cs);
  DblRect view{};
  IntRect destination{};
  if (!warped) {
    IntRect world{};
    DisplayToWorldRect(device, &world, &ctx);
    IntRectToCoords(&world, &view, &cs);
    IntersectDblRect(&view, &bounds);
    if (IsDblRectEmpty(&view)) return 1;
    IntRect back{};
    CoordsToIntRect(&view, &back, &cs);
    WorldToDisplayRect(&back, &destination, &ctx);
    IntersectIntRect(&destination, device);
    if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) return 1;
  } else {
    if (!ViewExtent(&ctx, device, &cs, &view)) view = bounds;
    IntersectDblRect(&view, &bounds);
    if (IsDblRectEmpty(&view) || !(view.x2 > view.x1) || !(view.y2 > view.y1)) return 1;
    if (!ExtentOnDevice(&ctx, view, &cs, device, &destination)) return 1;
  }
  char path[kMaxPath];
  if (!SetWmsLayerRequest(layer, runtime, path, sizeof path)) return 0;
  int width = destination.x2 - destination.x1, height = destination.y2 - destination.y1;
  if (!FetchWmsImage(layer, path, &view, width, height, &width, &height)) return 0;
  if (width <= 0 || height <= 0) return 1;
  FetchedImage fetched{record, record->image};
  record->image = nullptr;
  if (!OpenRasterImage(path, record)) return 0;
  const RasterDisplaySettings *settings = LayerRasterDisplay(layer);
  SetRasterTransparency(record->image, settings ? settings->transparency : 0,
                        settings ? settings->transparentColour : 0);
  IntRect source{0, 0, width, height};
  const RasterWarpMesh *mesh = nullptr;
  RasterWarpMesh *identity = nullptr;
  if (warped) {
    // The image's pixels placed as a raster table's are: the same plan, the same mesh.
    const CoordSys image = FetchedImageSystem(cs, view, width, height);
    DisplayContext imageCtx;
    InitCoordTransform(&imageCtx, &shown, &image);
    RasterLayerPlan plan;
    if (!PlanRasterLayerDrawing(&imageCtx, width, height, device, &plan)) return 1;
    mesh = ChooseRasterLayerMesh(&imageCtx, plan, map->rasterReprojection, map->rasterResampling, device, layer,
                                 &identity, &destination);
    if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) {
      DeleteRasterWarpMesh(identity);
      return 1;
    }
    source = plan.source;
  }
  const int ok = DrawRasterImage(record->image, &source, window, target, &destination, 0,
                                 EngineColour(settings ? settings->transparentColour : 0), mesh,
                                 RasterWarpMeshVertices(mesh), settings ? settings->grey : 0,
                                 GetRasterContrast(settings), GetRasterBrightness(settings),
                                 GetRasterAlpha(settings));
  DeleteRasterWarpMesh(identity);
  return ok ? 1 : 0;
}

}  // namespace cv

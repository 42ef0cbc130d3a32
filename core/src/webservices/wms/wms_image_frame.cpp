// What a WMS layer's image is fetched for in a map: the extent of the table's system the
// painted device rectangle shows, within the layer's bounds, and the device pixels it covers
// there (the image's size). The drawing and the Info tool ask the same, so a click lands on the
// pixel of the image that was drawn under it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coordsys/display_transform.h"
#include "platform/graphics/graphics.h"
#include "webservices/wms/wms_runtime.h"

namespace cv {

namespace {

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

}  // namespace

bool PlanWmsImageFrame(const CoordSys *display, const CoordSys *cs, WmsRuntime *runtime, const IntRect *device,
                       WmsImageFrame *out) {
  if (!display || !cs || !device || !out) return false;
  DisplayContext ctx;
  InitCoordTransform(&ctx, display, cs);
  out->warped = !CoordSysNeedsNoTransform(&ctx.first, &ctx.second, 0, 0);
  DblRect bounds{};
  GetServiceLayerBounds(runtime, &bounds, cs);
  DblRect &view = out->extent;
  IntRect &destination = out->destination;
  if (!out->warped) {
    IntRect world{};
    DisplayToWorldRect(device, &world, &ctx);
    IntRectToCoords(&world, &view, cs);
    IntersectDblRect(&view, &bounds);
    if (IsDblRectEmpty(&view)) return false;
    IntRect back{};
    CoordsToIntRect(&view, &back, cs);
    WorldToDisplayRect(&back, &destination, &ctx);
    IntersectIntRect(&destination, device);
    if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) return false;
    // The image is asked for the whole device pixels it lands on: cut by the layer's bounds
    // inside a pixel, it would be the server's picture stretched by a fraction of a pixel,
    // every edge drawn again between the map's pixels.
    DisplayToWorldRect(&destination, &world, &ctx);
    IntRectToCoords(&world, &view, cs);
    return true;
  }
  if (!ViewExtent(&ctx, device, cs, &view)) view = bounds;
  IntersectDblRect(&view, &bounds);
  if (IsDblRectEmpty(&view) || !(view.x2 > view.x1) || !(view.y2 > view.y1)) return false;
  return ExtentOnDevice(&ctx, view, cs, device, &destination);
}

CoordSys FetchedImageSystem(const CoordSys &cs, const DblRect &extent, int width, int height) {
  CoordSys image = cs;
  const double sx = (extent.x2 - extent.x1) / width, sy = (extent.y2 - extent.y1) / height;
  const double c[12] = {sx,       0, extent.x1,       0, -sy,       extent.y2,
                        1.0 / sx, 0, -extent.x1 / sx, 0, -1.0 / sy, extent.y2 / sy};
  SetCoordSysAffine(&image, c, 0);
  return image;
}

}  // namespace cv

// The plan of one raster layer drawing: the image pixels the painted device rectangle shows,
// clipped to the image, the device pixels they land on, and the mesh that carries them there.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "coordsys/display_transform.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"

namespace cv {

namespace {

constexpr int kOutlineSteps = 16;

// The bounds of a rectangle's outline taken through a transform (the edges of a reprojected
// rectangle bend, so its corners alone do not bound it); false when a point has no position.
template <typename Map>
bool OutlineBounds(const DblRect &r, Map map, DblRect *out) {
  DblPoint points[4 * kOutlineSteps];
  int n = 0;
  const double w = r.x2 - r.x1, h = r.y2 - r.y1;
  for (int i = 0; i < kOutlineSteps; ++i) {
    const double t = static_cast<double>(i) / kOutlineSteps;
    points[n++] = {r.x1 + w * t, r.y1};
    points[n++] = {r.x2, r.y1 + h * t};
    points[n++] = {r.x2 - w * t, r.y2};
    points[n++] = {r.x1, r.y2 - h * t};
  }
  map(points, n);
  DblRect b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    b.x1 = std::min(b.x1, points[i].x);
    b.y1 = std::min(b.y1, points[i].y);
    b.x2 = std::max(b.x2, points[i].x);
    b.y2 = std::max(b.y2, points[i].y);
  }
  *out = b;
  return true;
}

std::int32_t ClampToInt(double v) {
  return static_cast<std::int32_t>(std::clamp(v, -2147483000.0, 2147483000.0));
}

}  // namespace

bool PlanRasterLayerDrawing(const DisplayContext *ctx, std::int32_t width, std::int32_t height,
                            const IntRect *device, RasterLayerPlan *plan) {
  if (!ctx || !device || !plan || width <= 0 || height <= 0) return false;
  *plan = RasterLayerPlan{};
  // The image pixels the device rectangle shows, one pixel more on every side.
  DblRect d{}, s{};
  IntRectToDbl(device, &d);
  if (OutlineBounds(d, [&](DblPoint *p, int n) { DisplayToWorldPointsF(p, p, ctx, n); }, &s)) {
    plan->source = IntRect{ClampToInt(std::floor(s.x1) - 1), ClampToInt(std::floor(s.y1) - 1),
                           ClampToInt(std::ceil(s.x2) + 1), ClampToInt(std::ceil(s.y2) + 1)};
  } else {
    // A view reaching beyond the reach of the image's system: the whole image, the mesh
    // finds where it lands.
    plan->source = IntRect{0, 0, width, height};
  }
  IntRect &src = plan->source;
  // Nothing of the image in view: nothing drawn.
  if (src.x2 <= 0 || src.y2 <= 0 || src.x1 >= width || src.y1 >= height || src.x2 <= src.x1 || src.y2 <= src.y1)
    return false;
  src.x1 = std::max(src.x1, 0);
  src.y1 = std::max(src.y1, 0);
  src.x2 = std::min(src.x2, width);
  src.y2 = std::min(src.y2, height);
  // Where it lands: every device pixel the image covers, even partly. (An edge that falls
  // exactly on a pixel boundary takes no pixel beyond it, so an image drawn pixel for pixel
  // is not stretched by one.)
  DblRect exact{};
  IntRectToDbl(&src, &s);
  if (!OutlineBounds(s, [&](DblPoint *p, int n) { WorldToDisplayPointsF(p, p, ctx, n); }, &exact))
    IntRectToDbl(device, &exact);
  constexpr double kEdge = 1e-6;
  DblRect covered{std::floor(exact.x1 + kEdge), std::floor(exact.y1 + kEdge), std::ceil(exact.x2 - kEdge),
                  std::ceil(exact.y2 - kEdge)};
  DblRectToDevice(&covered, &plan->destination, 0);
  if (plan->destination.x2 <= plan->destination.x1 || plan->destination.y2 <= plan->destination.y1) return false;
  plan->transform = !CoordSysNeedsNoTransform(&ctx->first, &ctx->second, 0, 0);
  if (!plan->transform) {
    // Plain scaling keeps the image's rows running down and its columns to the right; an
    // image whose points mirror it (a south-up file's first row is its southern one) is
    // placed pixel by pixel through the mesh instead.
    DblPoint corner[3] = {{s.x1, s.y1}, {s.x2, s.y1}, {s.x1, s.y2}};
    WorldToDisplayPointsF(corner, corner, ctx, 3);
    plan->transform = corner[1].x < corner[0].x || corner[2].y < corner[0].y;
  }
  return true;
}

const RasterWarpMesh *ChooseRasterLayerMesh(const DisplayContext *ctx, const RasterLayerPlan &plan, int reprojection,
                                            int resampling, const IntRect *device, LayerRecord *layer,
                                            RasterWarpMesh **identity, IntRect *destination) {
  *identity = nullptr;
  *destination = plan.destination;
  if (plan.transform) {
    // The mesh places every pixel by itself: only the painted part needs drawing.
    IntRect painted{};
    if (!IntersectRects(&painted, &plan.destination, device)) {
      *destination = IntRect{0, 0, 0, 0};
      return nullptr;
    }
    if (!BuildRasterWarpMesh(ctx, &plan.source, &layer->rasterMesh, device)) return nullptr;
    RasterWarpMesh *m = layer->rasterMesh;
    m->reprojection = reprojection;
    m->resampling = resampling;
    *destination = painted;
    const std::int32_t clip[4] = {painted.x1, painted.y1, painted.x2, painted.y2};
    std::copy(clip, clip + 4, m->clip);
    return m;
  }
  // A close zoom: the image pixels around the view would reach far beyond it.
  const std::int64_t w = device->x2 - device->x1, h = device->y2 - device->y1;
  if (plan.destination.x2 - plan.destination.x1 > 2 * w + 2 || plan.destination.y2 - plan.destination.y1 > 2 * h + 2) {
    IntRect painted{};
    if (!IntersectRects(&painted, &plan.destination, device)) {
      *destination = IntRect{0, 0, 0, 0};
      return nullptr;
    }
    *identity = BuildLinearMesh(ctx, &plan.source, &painted);
    if (*identity) {
      *destination = painted;
      (*identity)->reprojection = reprojection;
      (*identity)->resampling = resampling;
    }
    return *identity;
  }
  // The map's own system: one cell from the device rectangle to the image rectangle when
  // the map always reprojects, plain scaling otherwise.
  if (reprojection != 1) return nullptr;
  *identity = BuildIdentityMesh(&plan.source, &plan.destination);
  if (*identity) {
    (*identity)->reprojection = reprojection;
    (*identity)->resampling = resampling;
  }
  return *identity;
}

void FreeRasterWarpMesh(LayerRecord *layer) {
  if (!layer) return;
  DeleteRasterWarpMesh(layer->rasterMesh);
  layer->rasterMesh = nullptr;
}

}  // namespace cv

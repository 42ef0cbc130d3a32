// Object transformation between coordinate systems, over the coordinates of an object:
// point arrays (nodes, points, end points) and rectangles (bounds, ellipse and text
// boxes). The object record's own walk calls these with the slots of one direction.
#include "coordsys/coordsys.h"

namespace cv {

namespace {

void SlotsFor(const CoordTransform *ctx, int direction, TransformPointsFn *p, TransformRectFn *r) {
  switch (direction) {
    case kTransformBack:
      *p = ctx->pointsBack;
      *r = ctx->rectBack;
      break;
    case kTransformToDisplay:
      *p = ctx->pointsSecondToFirst;
      *r = ctx->rectSecondToFirst;
      break;
    default:
      *p = ctx->pointsForward;
      *r = ctx->rectForward;
      break;
  }
}

}  // namespace

void TransformObjectPoints(IntPoint *points, int n, const CoordTransform *ctx, int direction) {
  if ((ctx->flags & kCtIdentical) || n <= 0) return;
  TransformPointsFn p;
  TransformRectFn r;
  SlotsFor(ctx, direction, &p, &r);
  p(points, nullptr, points, nullptr, ctx, n);
}

void TransformObjectRect(IntRect *rect, const CoordTransform *ctx, int direction) {
  if (ctx->flags & kCtIdentical) return;
  TransformPointsFn p;
  TransformRectFn r;
  SlotsFor(ctx, direction, &p, &r);
  IntRect in = *rect;
  r(&in, nullptr, rect, nullptr, ctx);
}

void TransformObjectNodes(IntPoint *points, int n, IntRect *bounds, const CoordTransform *ctx, int direction) {
  if (ctx->flags & kCtIdentical) return;
  TransformPointsFn p;
  TransformRectFn r;
  SlotsFor(ctx, direction, &p, &r);
  if (n > 0) p(points, nullptr, points, nullptr, ctx, n);
  if (!bounds) return;
  if (ctx->flags & kCtLinear) {
    IntRect in = *bounds;
    r(&in, nullptr, bounds, nullptr, ctx);
    return;
  }
  // A reprojected outline no longer fits its old rectangle: measure it again.
  SetEmptyIntRect(bounds);
  for (int i = 0; i < n; i++) ExtendIntRect(bounds, &points[i]);
}

}  // namespace cv

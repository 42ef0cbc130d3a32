// Display transforms: the display record set from a world rectangle or from a centre and
// a zoom width, and the conversions between device pixels and world integers through a
// DisplayContext.
#include <cmath>
#include <cstdint>

#include "coordsys/display_transform.h"
#include "coordsys/projection_internal.h"
#include "foundation/numbers.h"

namespace cv {

namespace {

// Builds the linear map of a display record, pixel = world * scale + disp, and passes points and
// rectangles through the function slots of a DisplayContext. A record gets its device rectangle
// first, then a world extent fitted to that shape, and last the scale and offset derived from
// both. The conversions differ in number type, in whether they work through a local copy, and in
// whether they clamp. Each slot takes an integer pair and a double pair of pointers, with null for
// the pair not in use. The distance helpers measure around the device centre. The aspect provider
// is process-wide state read whenever a record is fitted.
DeviceAspectProvider g_aspectProvider = nullptr;

// Gives v the sign of like; zero counts as positive, so SignLike(5, -2) is -5 and SignLike(-5, 0)
// is 5.
double SignLike(double v, double like) { return (v < 0) != (like < 0) ? -v : v; }

// Needs the device and world fields in place, since it derives the rest from them. The offset is
// chosen so that worldX lands on deviceX: with deviceX 0, deviceWidth 800, worldX 100 and
// worldWidth 400, scaleX is 2 and dispX is -200, so world 500 falls on pixel 800. A negative world
// extent gives a negative scale, which flips that axis.
void SetScaleFromWorld(CoordSys *cs) {
  cs->scaleX = ClampScaleMagnitude(cs->deviceWidth / cs->worldWidth);
  cs->scaleY = ClampScaleMagnitude(cs->deviceHeight / cs->worldHeight);
  cs->dispX = cs->deviceX - cs->worldX * cs->scaleX;
  cs->dispY = cs->deviceY - cs->worldY * cs->scaleY;
}

}  // namespace

void SetDeviceAspectProvider(DeviceAspectProvider provider) { g_aspectProvider = provider; }

double GetDisplayAspect(const CoordSys *cs) {
  double a = g_aspectProvider ? g_aspectProvider() : 1.0;
  // Written as !(a > 0) so that a NaN from the provider also falls back to square pixels, along
  // with zero, negative and infinite values.
  if (!(a > 0) || !std::isfinite(a)) a = 1.0;
  if (cs->projectionType == kProjLongLat && !(cs->flags & kCsHasRecordAffine) && !(cs->params.affineFlags & 1u))
    a *= cs->projConstants[0];
  return a;
}

// Fits the world rectangle into the device rectangle. Outside the plain non-earth case one extent
// is widened to keep the aspect, so the whole rectangle stays visible and centred.
void SetDisplayCoordSys(CoordSys *cs, const IntRect *device, const DblRect *world) {
  DblRect r = *world;
  ClampCoordRect(&r);
  double w = ClampScaleMagnitude(r.x2 - r.x1), h = ClampScaleMagnitude(r.y2 - r.y1);
  int q = GetCoordSysAxisQuadrant(cs);
  double x1 = r.x1, y1 = r.y1;
  // For these quadrants the x axis runs against the pixels, so the origin moves to the right edge
  // and the width turns negative. The y axis gets the same treatment below for quadrants 3 and 4.
  if (q == 2 || q == 3) {
    x1 = r.x2;
    w = -w;
  }
  if (q == 3 || q == 4) {
    y1 = r.y2;
    h = -h;
  }
  cs->flags |= kCsDisplay;
  SetCoordSysDeviceRect(cs, device);
  // Read back only after SetCoordSysDeviceRect has stored the new rectangle; the fit below depends
  // on these sizes.
  double W = cs->deviceWidth, H = cs->deviceHeight;
  // Here both axes are stretched independently to fill the device, and the display aspect is not
  // consulted.
  if (cs->projectionType == kProjNonEarth && NonEarthHeaderWord(&cs->params) == 0) {
    cs->worldWidth = w;
    cs->worldHeight = h;
    cs->worldX = x1;
    cs->worldY = y1;
  } else {
    double a = GetDisplayAspect(cs);
    // The magnitudes decide which extent is kept, as either may be negative. With an 800 by 400
    // device, aspect 1 and a 100 by 100 world, 80000 is not below 40000, so the height stays 100
    // and the width becomes 200. Both scales are then 4 pixels per unit.
    if (std::fabs(h * W / a) < std::fabs(H * w)) {
      cs->worldWidth = w;
      cs->worldHeight = SignLike(ClampScaleMagnitude(a * H * w / W), h);
    } else {
      cs->worldHeight = h;
      cs->worldWidth = SignLike(ClampScaleMagnitude((h * W / a) / H), w);
    }
    // Shares the added extent equally between both sides; in the example above worldX moves back
    // by 50. The signed difference makes this work for flipped axes too.
    cs->worldX = x1 - (cs->worldWidth - w) / 2;
    cs->worldY = y1 - (cs->worldHeight - h) / 2;
  }
  SetScaleFromWorld(cs);
}

// The result is that of MakeCoordSys alone; the display fields are set whatever it returns.
int MakeDisplayCoordSys(CoordSys *cs, int type, const CoordSysParams *params, const IntRect *device,
                        const DblRect *world) {
  int ok = MakeCoordSys(cs, type, params);
  SetDisplayCoordSys(cs, device, world);
  return ok;
}

// Takes the width from the zoom and derives the height from the device shape. The sign of
// zoomWidth is ignored, because the axis quadrant alone decides the direction.
void SetDisplayCoordSysCentred(CoordSys *cs, const IntRect *device, const DblPoint *centre, double zoomWidth,
                               int zoomUnits) {
  DblPoint c = *centre;
  ClampCoordPoint(&c);
  int q = GetCoordSysAxisQuadrant(cs);
  double fx = (q == 2 || q == 3) ? -1 : 1, fy = (q == 3 || q == 4) ? -1 : 1;
  cs->flags |= kCsDisplay;
  SetCoordSysDeviceRect(cs, device);
  double W = cs->deviceWidth, H = cs->deviceHeight;
  // The scale factor is taken at the clamped centre, so the zoom width holds there. It is applied
  // before the conversion from zoomUnits into the record's own units.
  double width = fx * std::fabs(zoomWidth) * PreAffineScaleFactorAt(cs, &c);
  ConvertUnits(&width, GetCoordSysUnitsAlt(cs), width, zoomUnits);
  cs->worldWidth = ClampScaleMagnitude(width);
  // A world width of 200 on an 800 by 400 device with aspect 1 gives a height of 100. The
  // magnitude is taken first so that a flipped x axis does not flip y as well.
  cs->worldHeight = ClampScaleMagnitude(std::fabs(GetDisplayAspect(cs) * cs->worldWidth * H / W) * fy);
  cs->worldX = c.x - cs->worldWidth / 2;
  cs->worldY = c.y - cs->worldHeight / 2;
  SetScaleFromWorld(cs);
}

int MakeDisplayCoordSysCentred(CoordSys *cs, int type, const CoordSysParams *params, const IntRect *device,
                               const DblPoint *centre, double zoomWidth, int zoomUnits) {
  int ok = MakeCoordSys(cs, type, params);
  SetDisplayCoordSysCentred(cs, device, centre, zoomWidth, zoomUnits);
  return ok;
}

// A display record moves by whole pixels: deviceX 10 with dx 2.7 becomes 12, and the offset is
// rebuilt from that, so worldX still lands on deviceX. Other records keep the fraction, as only
// their offset moves.
void OffsetCoordSys(CoordSys *cs, double dx, double dy) {
  if (cs->flags & kCsDisplay) {
    cs->deviceX = static_cast<std::int32_t>(cs->deviceX + dx);
    cs->deviceY = static_cast<std::int32_t>(cs->deviceY + dy);
    cs->dispX = cs->deviceX - cs->worldX * cs->scaleX;
    cs->dispY = cs->deviceY - cs->worldY * cs->scaleY;
  } else {
    cs->dispX += dx;
    cs->dispY += dy;
  }
}

// --- Conversions ----------------------------------------------------------------------------

void DisplayToWorldPoints(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n) {
  ctx->pointsFirstToSecond(in, nullptr, out, nullptr, ctx, n);
}
void DisplayToWorldPointsCopy(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n) {
  // The conversion then runs in place on out, leaving the input array untouched unless the caller
  // passes the same array twice.
  if (out != in) CopyIntPoints(in, out, n);
  ctx->pointsFirstToSecond(out, nullptr, out, nullptr, ctx, n);
}
void DisplayToWorldRect(const IntRect *in, IntRect *out, const DisplayContext *ctx) {
  ctx->rectFirstToSecond(in, nullptr, out, nullptr, ctx);
}
// Converts a local copy, so out is written only once the slot has finished and may be the same
// rectangle as in.
void DisplayIntRectToWorld(const IntRect *in, IntRect *out, const DisplayContext *ctx) {
  IntRect r = *in;
  ctx->rectFirstToSecond(&r, nullptr, &r, nullptr, ctx);
  *out = r;
}
void DisplayToWorldPointsF(const DblPoint *in, DblPoint *out, const DisplayContext *ctx, int n) {
  ctx->pointsFirstToSecond(nullptr, in, nullptr, out, ctx, n);
}
void DisplayToWorldRectF(const DblRect *in, DblRect *out, const DisplayContext *ctx) {
  ctx->rectFirstToSecond(nullptr, in, nullptr, out, ctx);
}
void DisplayIntPointsToWorld(const IntPoint *in, DblPoint *out, const DisplayContext *ctx, int n) {
  // The output array doubles as the scratch space for the widened integers, so no allocation is
  // needed.
  IntPointsToDbl(in, out, n);
  ctx->pointsFirstToSecond(nullptr, out, nullptr, out, ctx, n);
}
void DisplayDblToWorldIntPoints(const DblPoint *in, IntPoint *out, const DisplayContext *ctx, int n) {
  // Goes point by point through a local double, since the integer output cannot hold the
  // intermediate values.
  for (int i = 0; i < n; i++) {
    DblPoint p;
    ctx->pointsFirstToSecond(nullptr, &in[i], nullptr, &p, ctx, 1);
    DblPointsToInt(&p, &out[i], 1);
  }
}
void DisplayDblRectToWorldIntRect(const DblRect *in, IntRect *out, const DisplayContext *ctx) {
  DblRect r;
  ctx->rectFirstToSecond(nullptr, in, nullptr, &r, ctx);
  DblRectToIntRect(&r, out);
}
void WorldToDisplayPoints(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n) {
  ctx->pointsSecondToFirst(in, nullptr, out, nullptr, ctx, n);
}
void WorldToDisplayRect(const IntRect *in, IntRect *out, const DisplayContext *ctx) {
  ctx->rectSecondToFirst(in, nullptr, out, nullptr, ctx);
}
void WorldToDisplayPointsF(const DblPoint *in, DblPoint *out, const DisplayContext *ctx, int n) {
  ctx->pointsSecondToFirst(nullptr, in, nullptr, out, ctx, n);
}
void WorldToDisplayRectF(const DblRect *in, DblRect *out, const DisplayContext *ctx) {
  ctx->rectSecondToFirst(nullptr, in, nullptr, out, ctx);
}
void IntPointsToDisplay(const IntPoint *in, DblPoint *out, const DisplayContext *ctx, int n) {
  IntPointsToDbl(in, out, n);
  ctx->pointsSecondToFirst(nullptr, out, nullptr, out, ctx, n);
}
void IntRectToDisplay(const IntRect *in, DblRect *out, const DisplayContext *ctx) {
  DblRect r;
  IntRectToDbl(in, &r);
  ctx->rectSecondToFirst(nullptr, &r, nullptr, out, ctx);
}
// Reads each point into a local before writing its result, so in and out may be the same array. A
// linear context stays in integers throughout.
void WorldToDisplayPointsClamped(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n, int wide) {
  // The slot works in doubles so that far points keep their direction before the clamp.
  for (int i = 0; i < n; i++) {
    DblPoint d;
    IntPoint p = in[i];
    if (ctx->flags & kCtLinear) {
      ctx->pointsSecondToFirst(&p, nullptr, &p, nullptr, ctx, 1);
      ClampIntPointsToDevice(&p, &out[i], 1, nullptr, wide);
    } else {
      DblPoint s = {static_cast<double>(p.x), static_cast<double>(p.y)};
      ctx->pointsSecondToFirst(nullptr, &s, nullptr, &d, ctx, 1);
      DblPointsToDevice(&d, &out[i], 1, wide);
    }
  }
}
void WorldToDisplayRectClamped(const IntRect *in, IntRect *out, const DisplayContext *ctx, int wide) {
  if (ctx->flags & kCtLinear) {
    IntRect r;
    ctx->rectSecondToFirst(in, nullptr, &r, nullptr, ctx);
    ClampIntRectToDevice(&r, out, wide);
  } else {
    DblRect s, d;
    IntRectToDbl(in, &s);
    ctx->rectSecondToFirst(nullptr, &s, nullptr, &d, ctx);
    DblRectToDevice(&d, out, wide);
  }
}
// Unlike DisplayDblRectToWorldIntRect, this hands both the point and the rectangle slot to the
// corner helper instead of calling the rectangle slot directly.
void DisplayRectToWorldIntRect(const DblRect *in, IntRect *out, const DisplayContext *ctx) {
  DblRect r;
  TransformDblRectCorners(in, &r, ctx, ctx->pointsFirstToSecond, ctx->rectFirstToSecond);
  DblRectToIntRect(&r, out);
}
void WorldIntRectToDisplay(const IntRect *in, DblRect *out, const DisplayContext *ctx) {
  DblRect r;
  IntRectToDbl(in, &r);
  TransformDblRectCorners(&r, out, ctx, ctx->pointsSecondToFirst, ctx->rectSecondToFirst);
}
void DisplayIntRectToWorldCorners(const IntRect *in, IntRect *out, const DisplayContext *ctx) {
  TransformIntRectCorners(in, out, ctx, ctx->pointsFirstToSecond, ctx->rectFirstToSecond);
}
void WorldIntRectToDisplayCorners(const IntRect *in, IntRect *out, const DisplayContext *ctx) {
  TransformIntRectCorners(in, out, ctx, ctx->pointsSecondToFirst, ctx->rectSecondToFirst);
}

// --- Distances ---------------------------------------------------------------------------------

namespace {

IntPoint DeviceCentre(const DisplayContext *ctx) {
  const CoordSys &f = ctx->first;
  return {f.deviceX + f.deviceWidth / 2, f.deviceY + f.deviceHeight / 2};
}

// Negating INT32_MIN would overflow, so it maps to INT32_MAX. The callers can therefore negate the
// result freely.
std::int32_t Magnitude(std::int32_t d) { return d == INT32_MIN ? INT32_MAX : (d < 0 ? -d : d); }

// The difference is taken in 64 bits because two 32-bit ends can lie almost 2^32 apart; its half
// fits 32 bits again.
std::int32_t HalfSpan(std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(hi) - lo) / 2);
}

}  // namespace

// Converts a zero-width rectangle reaching d to each side of the device centre and halves its
// height. If pixels 190 to 210 become world 1000 to 1200, a distance of 10 yields 100. Under a
// transform that is not linear the answer holds near the centre only.
std::int32_t DisplayDistanceToWorldY(std::int32_t d, const DisplayContext *ctx) {
  d = Magnitude(d);
  IntPoint c = DeviceCentre(ctx);
  IntRect r = {c.x, AddSaturated(c.y, -d), c.x, AddSaturated(c.y, d)}, w;
  ctx->rectFirstToSecond(&r, nullptr, &w, nullptr, ctx);
  return HalfSpan(w.y1, w.y2);
}

std::int32_t DisplayDistanceToWorldX(std::int32_t d, const DisplayContext *ctx) {
  d = Magnitude(d);
  IntPoint c = DeviceCentre(ctx);
  IntRect r = {AddSaturated(c.x, -d), c.y, AddSaturated(c.x, d), c.y}, w;
  ctx->rectFirstToSecond(&r, nullptr, &w, nullptr, ctx);
  return HalfSpan(w.x1, w.x2);
}

// The device centre is first carried into the world, so that the distance is measured at the same
// place as in the opposite conversion.
std::int32_t WorldDistanceToDisplayY(std::int32_t d, const DisplayContext *ctx) {
  d = Magnitude(d);
  IntPoint c = DeviceCentre(ctx), wc;
  ctx->pointsFirstToSecond(&c, nullptr, &wc, nullptr, ctx, 1);
  IntRect r = {wc.x, AddSaturated(wc.y, -d), wc.x, AddSaturated(wc.y, d)}, dv;
  ctx->rectSecondToFirst(&r, nullptr, &dv, nullptr, ctx);
  std::int32_t v = HalfSpan(dv.y1, dv.y2);
  // Anything smaller than a pixel is reported as 1, so callers never get a zero or negative size.
  return v < 1 ? 1 : v;
}

std::int32_t WorldDistanceToDisplayX(std::int32_t d, const DisplayContext *ctx) {
  d = Magnitude(d);
  IntPoint c = DeviceCentre(ctx), wc;
  ctx->pointsFirstToSecond(&c, nullptr, &wc, nullptr, ctx, 1);
  IntRect r = {AddSaturated(wc.x, -d), wc.y, AddSaturated(wc.x, d), wc.y}, dv;
  ctx->rectSecondToFirst(&r, nullptr, &dv, nullptr, ctx);
  std::int32_t v = HalfSpan(dv.x1, dv.x2);
  return v < 1 ? 1 : v;
}

// Replaces a transform that is not linear by a rectangle-to-rectangle mapping fitted to the given
// world area. A context that is already linear is left as it is.
void LinearizeDisplayTransform(DisplayContext *ctx, const IntRect *world) {
  if (ctx->flags & kCtLinear) return;
  IntRect device;
  // Must run before the context is rebuilt, because it needs the old transform to find where the
  // world area lies on the device.
  WorldIntRectToDisplayCorners(world, &device, ctx);
  IntRect w = *world;
  InitRectMappingTransform(ctx, &device, &w);
}

}  // namespace cv

// Transform contexts: a prepared conversion between two records that decides once how
// much of the pipeline the pair needs (nothing, a scale and offset, an affine, a datum
// shift, full reprojection) and installs point and rectangle slots accordingly.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "foundation/numbers.h"

namespace cv {

namespace {

// Number of points converted per pass when a result has to go through a stack buffer. It bounds
// stack use however large the caller's array is.
constexpr int kChunk = 256;

// --- Copy slots ----------------------------------------------------------------------------------

void CopyPointsSlot(const IntPoint *inInt, const DblPoint *inDbl, IntPoint *outInt, DblPoint *outDbl,
                    const CoordTransform *, int n) {
  // Also keeps a negative count away from the size_t casts below, where it would turn into an
  // enormous byte count.
  if (n <= 0) return;
  if (inInt) {
    // An output of the same kind as the input wins when both are given, and a converting copy is
    // made only when it is absent. Equal pointers mean the data is already in place, and memmove
    // keeps partly overlapping arrays correct.
    if (outInt && outInt != inInt) std::memmove(outInt, inInt, sizeof(IntPoint) * static_cast<size_t>(n));
    else if (!outInt && outDbl) IntPointsToDbl(inInt, outDbl, n);
  } else if (inDbl) {
    if (outDbl && outDbl != inDbl) std::memmove(outDbl, inDbl, sizeof(DblPoint) * static_cast<size_t>(n));
    else if (!outDbl && outInt) DblPointsToInt(inDbl, outInt, n);
  }
}

// The same choice as CopyPointsSlot for one rectangle: same kind first, conversion only when that
// output is null. Corners are copied as they are, without being ordered.
void CopyRectSlot(const IntRect *inInt, const DblRect *inDbl, IntRect *outInt, DblRect *outDbl,
                  const CoordTransform *) {
  if (inInt) {
    if (outInt) *outInt = *inInt;
    else if (outDbl) IntRectToDbl(inInt, outDbl);
  } else if (inDbl) {
    if (outDbl) *outDbl = *inDbl;
    else if (outInt) DblRectToIntRect(inDbl, outInt);
  }
}

// --- General conversions ---------------------------------------------------------------------

void GeneralConvertDbl(DblPoint *p, int n, const CoordSys *S, const CoordSys *D, std::uint32_t flags) {
  // Converts in place, from internal coordinates of S down to geographic ones and back up to
  // internal coordinates of D. The stages mirror each other: each flag that skips a step on the S
  // side skips its counterpart on the D side, so the two halves must be changed together. Only the
  // internal scaling at both ends runs unconditionally.
  ScaleFromInternal(p, p, S, n);
  if (!(flags & kCtEqualWithAffine)) ApplyAffine(p, p, S, n);
  if (!(flags & kCtEqual)) AffineUnitsToProjUnits(p, p, S, n);
  if (!(flags & kCtEqualIgnoringAffineUnits)) {
    UnprojectPoints(p, p, S, n);
    // The shift works on geographic coordinates, so it can only sit between unprojecting with S
    // and projecting with D. When the projections already compare equal, this whole block is
    // skipped and no datum step is considered.
    if (!(flags & kCtSameDatum)) ShiftDatumPoints(p, &S->params.datum, &S->ellipsoid, p, &D->params.datum, &D->ellipsoid, n);
    ProjectPoints(p, p, D, n);
  }
  if (!(flags & kCtEqual)) ProjUnitsToAffineUnits(p, p, D, n);
  if (!(flags & kCtEqualWithAffine)) ApplyInverseAffine(p, p, D, n);
  ScaleToInternal(p, p, D, n);
}

// Feeds any mix of integer and double arrays through GeneralConvertDbl, which works on doubles
// only. Integer input takes precedence over double input; with integer input an integer output is
// preferred, with double input a double output.
void GeneralPoints(const IntPoint *inInt, const DblPoint *inDbl, IntPoint *outInt, DblPoint *outDbl, int n,
                   const CoordSys *S, const CoordSys *D, std::uint32_t flags) {
  if (n <= 0) return;
  if (inInt) {
    DblPoint buf[kChunk];
    // Works in chunks: 600 points are done as 256, 256 and 88. Each chunk is read completely into
    // buf before anything is written, so inInt and outInt may be the same array.
    for (int start = 0; start < n; start += kChunk) {
      int m = n - start < kChunk ? n - start : kChunk;
      IntPointsToDbl(inInt + start, buf, m);
      GeneralConvertDbl(buf, m, S, D, flags);
      if (outInt)
        DblPointsToInt(buf, outInt + start, m);
      else if (outDbl)
        std::memcpy(outDbl + start, buf, sizeof(DblPoint) * static_cast<size_t>(m));
    }
    return;
  }
  if (outDbl) {
    // The caller's output array serves as the work area here, so no chunking is needed. The copy
    // is skipped for a conversion in place and tolerates overlap otherwise.
    if (outDbl != inDbl) std::memmove(outDbl, inDbl, sizeof(DblPoint) * static_cast<size_t>(n));
    GeneralConvertDbl(outDbl, n, S, D, flags);
  } else if (outInt) {
    // Double input with integer output cannot be converted in place without destroying the
    // caller's input, so it goes through the buffer too.
    DblPoint buf[kChunk];
    for (int start = 0; start < n; start += kChunk) {
      int m = n - start < kChunk ? n - start : kChunk;
      std::memcpy(buf, inDbl + start, sizeof(DblPoint) * static_cast<size_t>(m));
      GeneralConvertDbl(buf, m, S, D, flags);
      DblPointsToInt(buf, outInt + start, m);
    }
  }
}

// Runs the same stages under the same flags as GeneralConvertDbl, using the rectangle form of each
// step. A change to the order or to a flag test there has to be repeated here, or points and
// rectangles will disagree. All work is done on the local r, so input and output may be the same
// rectangle.
void GeneralRect(const IntRect *inInt, const DblRect *inDbl, IntRect *outInt, DblRect *outDbl, const CoordSys *S,
                 const CoordSys *D, std::uint32_t flags) {
  DblRect r;
  if (inInt)
    IntRectToDbl(inInt, &r);
  else
    r = *inDbl;
  ScaleRectFromInternal(&r, &r, S);
  if (!(flags & kCtEqualWithAffine)) ApplyAffineToRect(&r, &r, S);
  if (!(flags & kCtEqual)) AffineUnitsToProjUnitsRect(&r, &r, S);
  if (!(flags & kCtEqualIgnoringAffineUnits)) {
    UnprojectRect(&r, &r, S);
    if (!(flags & kCtSameDatum)) ShiftDatumRect(&r, &S->params.datum, &S->ellipsoid, &r, &D->params.datum, &D->ellipsoid);
    ProjectRect(&r, &r, D);
  }
  if (!(flags & kCtEqual)) ProjUnitsToAffineUnitsRect(&r, &r, D);
  if (!(flags & kCtEqualWithAffine)) ApplyInverseAffineToRect(&r, &r, D);
  ScaleRectToInternal(&r, &r, D);
  if (outInt)
    DblRectToIntRect(&r, outInt);
  else if (outDbl)
    *outDbl = r;
}

void GeneralPointsFirstToSecond(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od,
                                const CoordTransform *ctx, int n) {
  GeneralPoints(ii, id, oi, od, n, &ctx->first, &ctx->second, ctx->flags);
}
// The reverse direction needs no flags of its own: they describe whether the two records agree,
// which holds both ways, so swapping S and D is enough.
void GeneralPointsSecondToFirst(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od,
                                const CoordTransform *ctx, int n) {
  GeneralPoints(ii, id, oi, od, n, &ctx->second, &ctx->first, ctx->flags);
}
void GeneralRectFirstToSecond(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od,
                              const CoordTransform *ctx) {
  GeneralRect(ii, id, oi, od, &ctx->first, &ctx->second, ctx->flags);
}
void GeneralRectSecondToFirst(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od,
                              const CoordTransform *ctx) {
  GeneralRect(ii, id, oi, od, &ctx->second, &ctx->first, ctx->flags);
}

// --- Linear display mapping: integer arithmetic for a window that shows its world ---------------

std::int64_t DivRound64(std::int64_t a, std::int64_t b) {
  // Divides rounding to nearest, with halves going away from zero, by working on magnitudes and
  // restoring the sign last. For -7 / 2 the magnitudes give (7 + 1) / 2 = 4, so the result is -4.
  // A zero divisor returns a unchanged instead of trapping.
  if (b == 0) return a;
  std::int64_t aa = a < 0 ? -a : a, bb = b < 0 ? -b : b;
  std::int64_t q = (aa + bb / 2) / bb;
  return ((a < 0) != (b < 0)) ? -q : q;
}

// Keeps world results on the object grid, whose range is symmetric about zero. Device results use
// ClampInt32 instead.
std::int32_t ClampGrid64(std::int64_t v) {
  if (v > kObjectGridLimit) return kObjectGridLimit;
  if (v < -kObjectGridLimit) return -kObjectGridLimit;
  return static_cast<std::int32_t>(v);
}

std::int32_t ClampInt32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The integer mapping is exact while the product of an offset and an extent fits 32 bits
// (the limits say how far that is). Beyond it, halving offset and extent together, as an
// older form of this code did, loses the extent altogether for a small window (a world
// rectangle of 100 units is gone after seven halvings) and never ends for a negative
// offset on a device wider than 2^30 pixels. Points that far out are converted in
// doubles instead, which gives the same result wherever the halving was exact.
std::int32_t WorldToDeviceAxis(std::int32_t v, std::int32_t world0, std::int32_t worldExtent, std::int32_t limit,
                               std::int32_t device0, std::int32_t deviceExtent) {
  // The difference is taken in 64 bits because two 32-bit coordinates can lie further apart than
  // 32 bits can hold.
  std::int64_t a = static_cast<std::int64_t>(v) - world0;
  // With a world start of 100, a world extent of 200, a device start of 10 and a device extent of
  // 800, v = 150 gives a = 50, then 800 * 50 / 200 = 200, and the result is 210.
  if ((a < 0 ? -a : a) <= limit) return ClampInt32(device0 + DivRound64(deviceExtent * a, worldExtent));
  double d = device0 + static_cast<double>(deviceExtent) * static_cast<double>(a) / static_cast<double>(worldExtent);
  // The clamp to 4e18 comes before llround because rounding a value outside the 64-bit range has
  // no defined result. ClampInt32 then saturates to the real target range.
  return ClampInt32(static_cast<std::int64_t>(std::llround(ClampValue(d, -4e18, 4e18))));
}

std::int32_t DeviceToWorldAxis(std::int32_t v, std::int32_t device0, std::int32_t deviceExtent, std::int32_t world0,
                               std::int32_t worldExtent, std::int32_t worldLimit) {
  std::int64_t a = static_cast<std::int64_t>(v) - device0;
  if ((a < 0 ? -a : a) <= worldLimit) {
    // The inverse of WorldToDeviceAxis. With the same numbers as there, v = 210 gives a = 200,
    // then 200 * 200 / 800 = 50, and adding the world start gives 150.
    std::int64_t q = DivRound64(a * worldExtent, deviceExtent);
    return ClampGrid64(q + world0);
  }
  double d = static_cast<double>(a) * static_cast<double>(worldExtent) / static_cast<double>(deviceExtent) + world0;
  // Clamped while still a double, so that RoundToInt is never handed a value beyond the grid.
  if (d > kObjectGridLimit) d = kObjectGridLimit;
  if (d < -kObjectGridLimit) d = -kObjectGridLimit;
  return RoundToInt(d);
}

void LinearWorldToDevice(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od, const CoordTransform *ctx,
                         int n) {
  // The first record of a display context is the display one, so the device rectangle is read from
  // it. The world rectangle comes from the fields LinearSetUp filled in, which makes that call a
  // precondition.
  const CoordSys &f = ctx->first;
  if (ii) {
    for (int i = 0; i < n; i++) {
      // The point is copied and both axes are computed before the store, so input and output may
      // be the same array. RectByCorners relies on this.
      IntPoint p = ii[i];
      IntPoint q = {WorldToDeviceAxis(p.x, ctx->worldX0, ctx->worldDX, f.deviceLimitX, f.deviceX, f.deviceWidth),
                    WorldToDeviceAxis(p.y, ctx->worldY0, ctx->worldDY, f.deviceLimitY, f.deviceY, f.deviceHeight)};
      if (oi)
        oi[i] = q;
      else if (od)
        od[i] = {static_cast<double>(q.x), static_cast<double>(q.y)};
    }
    return;
  }
  for (int i = 0; i < n; i++) {
    DblPoint p = id[i];
    // Double input keeps its fraction and is not clamped, unlike the integer path. The divisors
    // cannot be zero because LinearSetUp replaces a zero extent by 1.
    DblPoint q = {(p.x - ctx->worldX0) * f.deviceWidth / ctx->worldDX + f.deviceX,
                  (p.y - ctx->worldY0) * f.deviceHeight / ctx->worldDY + f.deviceY};
    if (od)
      od[i] = q;
    else if (oi)
      DblPointsToInt(&q, &oi[i], 1);
  }
}

void LinearDeviceToWorld(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od, const CoordTransform *ctx,
                         int n) {
  const CoordSys &f = ctx->first;
  if (ii) {
    for (int i = 0; i < n; i++) {
      IntPoint p = ii[i];
      // Each axis passes the limit derived from its own world extent, since here the device offset
      // is multiplied by that extent.
      IntPoint q = {DeviceToWorldAxis(p.x, f.deviceX, f.deviceWidth, ctx->worldX0, ctx->worldDX, ctx->worldLimitX),
                    DeviceToWorldAxis(p.y, f.deviceY, f.deviceHeight, ctx->worldY0, ctx->worldDY, ctx->worldLimitY)};
      if (oi)
        oi[i] = q;
      else if (od)
        od[i] = {static_cast<double>(q.x), static_cast<double>(q.y)};
    }
    return;
  }
  for (int i = 0; i < n; i++) {
    DblPoint p = id[i];
    // Algebraic inverse of the double formula in LinearWorldToDevice, again without rounding or
    // clamping as long as the output is double.
    DblPoint q = {(p.x - f.deviceX) * ctx->worldDX / f.deviceWidth + ctx->worldX0,
                  (p.y - f.deviceY) * ctx->worldDY / f.deviceHeight + ctx->worldY0};
    if (od)
      od[i] = q;
    else if (oi)
      DblPointsToInt(&q, &oi[i], 1);
  }
}

// Rectangles through a point slot: both corners, then ordered.
void RectByCorners(TransformPointsFn slot, const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od,
                   const CoordTransform *ctx) {
  // Two opposite corners are enough because the slots passed in treat x and y independently, so an
  // upright rectangle stays upright. A slot that rotates or bends would need more points. An axis
  // that runs the other way swaps the corners, which is why each result is normalized.
  if (ii) {
    IntPoint p[2] = {{ii->x1, ii->y1}, {ii->x2, ii->y2}};
    if (oi) {
      // The slot reads and writes the same array here, so any slot used with this function must
      // allow conversion in place.
      slot(p, nullptr, p, nullptr, ctx, 2);
      SetIntRect(oi, p[0].x, p[0].y, p[1].x, p[1].y);
      NormalizeIntRect(oi);
    } else if (od) {
      // The output kind differs from the input kind, so the results need an array of their own.
      DblPoint q[2];
      slot(p, nullptr, nullptr, q, ctx, 2);
      SetDblRect(od, q[0].x, q[0].y, q[1].x, q[1].y);
      NormalizeDblRect(od);
    }
    return;
  }
  DblPoint p[2] = {{id->x1, id->y1}, {id->x2, id->y2}};
  if (od) {
    slot(nullptr, p, nullptr, p, ctx, 2);
    SetDblRect(od, p[0].x, p[0].y, p[1].x, p[1].y);
    NormalizeDblRect(od);
  } else if (oi) {
    IntPoint q[2];
    slot(nullptr, p, q, nullptr, ctx, 2);
    SetIntRect(oi, q[0].x, q[0].y, q[1].x, q[1].y);
    NormalizeIntRect(oi);
  }
}

void LinearRectWorldToDevice(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od, const CoordTransform *ctx) {
  RectByCorners(LinearWorldToDevice, ii, id, oi, od, ctx);
}
void LinearRectDeviceToWorld(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od, const CoordTransform *ctx) {
  RectByCorners(LinearDeviceToWorld, ii, id, oi, od, ctx);
}

// --- Rectangle mapping: a per-axis scale and offset between two integer rectangles --------------

void MapAToB(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od, const CoordTransform *ctx, int n) {
  for (int i = 0; i < n; i++) {
    // Both input kinds are widened to double first, and the local copy lets input and output share
    // an array.
    DblPoint p = ii ? DblPoint{static_cast<double>(ii[i].x), static_cast<double>(ii[i].y)} : id[i];
    DblPoint q = {(p.x - ctx->mapOx) / ctx->mapSx, (p.y - ctx->mapOy) / ctx->mapSy};
    // Chooses the output of the same kind as the input when it is present and the other kind when
    // it is not. One of the two outputs must therefore be non-null.
    if (ii ? oi != nullptr : od == nullptr)
      DblPointsToInt(&q, &oi[i], 1);
    else
      od[i] = q;
  }
}

void MapBToA(const IntPoint *ii, const DblPoint *id, IntPoint *oi, DblPoint *od, const CoordTransform *ctx, int n) {
  for (int i = 0; i < n; i++) {
    DblPoint p = ii ? DblPoint{static_cast<double>(ii[i].x), static_cast<double>(ii[i].y)} : id[i];
    // The stored scale and offset lead from B to A directly; MapAToB undoes them by subtracting
    // the offset and dividing.
    DblPoint q = {p.x * ctx->mapSx + ctx->mapOx, p.y * ctx->mapSy + ctx->mapOy};
    if (ii ? oi != nullptr : od == nullptr)
      DblPointsToInt(&q, &oi[i], 1);
    else
      od[i] = q;
  }
}

void MapRectAToB(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od, const CoordTransform *ctx) {
  RectByCorners(MapAToB, ii, id, oi, od, ctx);
}
void MapRectBToA(const IntRect *ii, const DblRect *id, IntRect *oi, DblRect *od, const CoordTransform *ctx) {
  RectByCorners(MapBToA, ii, id, oi, od, ctx);
}

// LinearSetUp uses this to recognise a world corner lying exactly on the grid limit. Such a
// rectangle is not widened, but its device rectangle is derived again.
bool OnGridEdge(std::int32_t v) { return v == kObjectGridLimit || v == -kObjectGridLimit; }

std::int32_t LimitFor(std::int32_t extent) {
  // Gives the largest offset whose product with the extent stays within 1073741823. An extent of
  // 1000 gives 1073741. The magnitude is taken in 64 bits because the most negative 32-bit value
  // has no positive counterpart, and zero counts as 1 to keep the division valid.
  std::int64_t e = extent < 0 ? -static_cast<std::int64_t>(extent) : extent;
  if (e == 0) e = 1;
  return static_cast<std::int32_t>(1073741823 / e);
}

// The linear set-up of a display context: the world rectangle on the second record's
// integer grid, widened to at least 100 units, and the device rectangle rederived.
void LinearSetUp(CoordTransform *ctx) {
  // A reference, not a copy: the adjustments below change the display record held in the context,
  // not the one the caller passed in.
  CoordSys &f = ctx->first;
  const CoordSys &s = ctx->second;
  bool sameAffine = (ctx->flags & kCtEqualWithAffine) != 0;
  DblPoint w[2] = {{f.worldX, f.worldY}, {f.worldX + f.worldWidth, f.worldY + f.worldHeight}};
  IntPoint g[2];
  // When both records agree including the affine, applying it on one side and undoing it on the
  // other would cancel out, so the base conversions are used. Otherwise the corners go through the
  // affine of the first record before being placed on the grid of the second.
  if (sameAffine) {
    CoordsToIntPointsBase(w, g, &s, 2);
  } else {
    DblPoint c[2];
    ApplyAffine(w, c, &f, 2);
    CoordsToIntPoints(c, g, &s, 2);
  }
  bool edge = OnGridEdge(g[0].x) || OnGridEdge(g[0].y) || OnGridEdge(g[1].x) || OnGridEdge(g[1].y);
  bool widened = false;
  if (!edge) {
    if (std::llabs(static_cast<long long>(g[1].x) - g[0].x) < 100) {
      // The direction comes from the signs of width and scale because the two grid values may
      // coincide and then say nothing about it. Both corners move outwards by 50: 500 and 530
      // become 450 and 580, an extent of 130.
      int dir = f.worldWidth * s.scaleX > 0 ? 1 : -1;
      g[0].x -= 50 * dir;
      g[1].x += 50 * dir;
      widened = true;
    }
    if (std::llabs(static_cast<long long>(g[1].y) - g[0].y) < 100) {
      int dir = f.worldHeight * s.scaleY > 0 ? 1 : -1;
      g[0].y -= 50 * dir;
      g[1].y += 50 * dir;
      widened = true;
    }
  }
  // The grid corners were changed or lie on the limit, so they are taken back through the second
  // record into device coordinates of the first. This must follow the same affine choice as the
  // conversion above.
  if (widened || edge) {
    DblPoint c[2];
    IntPoint d[2];
    if (sameAffine) {
      IntPointsToCoordsBase(g, c, &s, 2);
      CoordsToIntPointsBase(c, d, &f, 2);
    } else {
      IntPointsToCoords(g, c, &s, 2);
      CoordsToIntPoints(c, d, &f, 2);
    }
    IntRect dev = {d[0].x, d[1].y, d[1].x, d[0].y};
    // Set before the scales are computed, since those divide the device width and height by the
    // world size.
    SetCoordSysDeviceRect(&f, &dev);
    f.worldWidth = ClampScaleMagnitude(w[1].x - w[0].x);
    f.worldHeight = ClampScaleMagnitude(w[1].y - w[0].y);
    f.scaleX = ClampScaleMagnitude(f.deviceWidth / f.worldWidth);
    f.scaleY = ClampScaleMagnitude(f.deviceHeight / f.worldHeight);
    // Chosen so that scaleX * worldX + dispX gives deviceX; it therefore has to follow the new
    // scale and device origin.
    f.dispX = f.deviceX - f.scaleX * f.worldX;
    f.dispY = f.deviceY - f.scaleY * f.worldY;
  }
  ctx->worldX0 = g[0].x;
  ctx->worldY0 = g[0].y;
  // Subtracted in 64 bits, as corners near opposite ends of the range would overflow. The sign is
  // kept, so an axis running backwards has a negative extent.
  std::int64_t dx = static_cast<std::int64_t>(g[1].x) - g[0].x, dy = static_cast<std::int64_t>(g[1].y) - g[0].y;
  // The extent is a divisor in LinearWorldToDevice, so zero becomes 1. The limits below are
  // derived from this final value and must be computed after it.
  ctx->worldDX = dx == 0 ? 1 : ClampInt32(dx);
  ctx->worldDY = dy == 0 ? 1 : ClampInt32(dy);
  ctx->worldLimitX = LimitFor(ctx->worldDX);
  ctx->worldLimitY = LimitFor(ctx->worldDY);
}

// The datum stage is dropped for a window when it would move the window centre by no
// more than half a pixel.
bool DatumShiftBelowHalfPixel(const CoordTransform *ctx) {
  const CoordSys &f = ctx->first, &s = ctx->second;
  IntPoint c = {f.deviceX + f.deviceWidth / 2, f.deviceY + f.deviceHeight / 2};
  DblPoint g;
  // The centre is taken to geographic coordinates without any datum step, so that the shift alone
  // is measured below.
  IntPointsToGeographicNoDatum(&c, &g, &f, 1);
  DblPoint a, b;
  // The shift is computed in two ways, by the regular routine and by parameters, and both must be
  // small before the stage may be dropped.
  ShiftDatumPoints(&g, &f.params.datum, &f.ellipsoid, &a, &s.params.datum, &s.ellipsoid, 1);
  ShiftDatumByParameters(&g, &f.params.datum, &f.ellipsoid, &b, &s.params.datum, &s.ellipsoid, 1);
  double da = ComputeDistance(&g, &a, &f, kUnitMeter, kUnitDegree, 0, nullptr, 0);
  double db = ComputeDistance(&g, &b, &f, kUnitMeter, kUnitDegree, 0, nullptr, 0);
  // The neighbouring pixel to the right gives the ground size of a pixel at the centre. The test
  // avoids overflow when the centre is already at the largest integer.
  IntPoint c1 = {c.x == INT32_MAX ? c.x : c.x + 1, c.y};
  double half = ComputeIntDistance(&c, &c1, &f, kUnitMeter, 0, nullptr, 0) * 0.5;
  // If a pixel covers 10 metres, half is 5: shifts of 3 and 4 metres drop the stage, while 3 and 6
  // keep it. A shift of exactly 5 keeps it as well, and so does a distance that is not a number.
  return half > da && half > db;
}

}  // namespace

// Prepares ctx for converting from a (forward) to b, and back. Both records are copied into ctx
// and everything previously in it is cleared. When exactly one record is a display, it becomes the
// first whatever the argument order, and swapped remembers the exchange; otherwise the order is
// kept.
void InitCoordTransform(CoordTransform *ctx, const CoordSys *a, const CoordSys *b) {
  std::memset(ctx, 0, sizeof *ctx);
  bool da = (a->flags & kCsDisplay) != 0, db = (b->flags & kCsDisplay) != 0;
  if (!da && db) {
    ctx->first = *b;
    ctx->second = *a;
    ctx->swapped = 1;
  } else {
    ctx->first = *a;
    ctx->second = *b;
  }
  bool display = da != db;
  const CoordSys &f = ctx->first, &s = ctx->second;
  std::uint32_t flags = 0;
  // The datum question is settled before the equality tests because its answer tells them whether
  // to ignore datums. A display pair gets a second chance through the half-pixel test.
  if ((f.flags & kCsNoDatum) || (s.flags & kCsNoDatum) || DatumsConvertAlike(&f.params.datum, &s.params.datum))
    flags |= kCtSameDatum;
  ctx->flags = flags;
  if (display && !(flags & kCtSameDatum) && DatumShiftBelowHalfPixel(ctx)) flags |= kCtSameDatum;
  int ignore = (flags & kCtSameDatum) ? 1 : 0;
  if (CoordSysEqualIgnoringAffineUnits(&f, &s, ignore)) flags |= kCtEqualIgnoringAffineUnits;
  if (CoordSysEqual(&f, &s, ignore)) flags |= kCtEqual;
  if (CoordSysEqualWithAffine(&f, &s, ignore)) flags |= kCtEqualWithAffine;
  // Depends on the affine comparison just made, so it has to come last.
  if (CoordSysNeedsNoTransform(&f, &s, ignore, (flags & kCtEqualWithAffine) ? 1 : 0)) flags |= kCtLinear;
  ctx->flags = flags;

  if (!display) {
    // Without a single display record the first/second slots only copy; the conversion itself is
    // reached through the forward and back slots.
    ctx->pointsFirstToSecond = ctx->pointsSecondToFirst = CopyPointsSlot;
    ctx->rectFirstToSecond = ctx->rectSecondToFirst = CopyRectSlot;
    if (CoordSysIdentical(&f, &s)) {
      ctx->flags |= kCtIdentical;
      ctx->pointsForward = ctx->pointsBack = CopyPointsSlot;
      ctx->rectForward = ctx->rectBack = CopyRectSlot;
    } else {
      ctx->pointsForward = GeneralPointsFirstToSecond;
      ctx->pointsBack = GeneralPointsSecondToFirst;
      ctx->rectForward = GeneralRectFirstToSecond;
      ctx->rectBack = GeneralRectSecondToFirst;
    }
    return;
  }
  ctx->flags &= ~kCtIdentical;
  if (ctx->flags & kCtLinear) {
    // The first record is the display here, so first to second means device to world.
    ctx->pointsFirstToSecond = LinearDeviceToWorld;
    ctx->pointsSecondToFirst = LinearWorldToDevice;
    ctx->rectFirstToSecond = LinearRectDeviceToWorld;
    ctx->rectSecondToFirst = LinearRectWorldToDevice;
    // The linear slots read the world rectangle and limits this call stores, and no slot may be
    // used before it has run.
    LinearSetUp(ctx);
  } else {
    ctx->pointsFirstToSecond = GeneralPointsFirstToSecond;
    ctx->pointsSecondToFirst = GeneralPointsSecondToFirst;
    ctx->rectFirstToSecond = GeneralRectFirstToSecond;
    ctx->rectSecondToFirst = GeneralRectSecondToFirst;
  }
  // Forward means from a to b. After an exchange a is the second record, so forward takes the
  // second-to-first slots.
  if (ctx->swapped) {
    ctx->pointsForward = ctx->pointsSecondToFirst;
    ctx->pointsBack = ctx->pointsFirstToSecond;
    ctx->rectForward = ctx->rectSecondToFirst;
    ctx->rectBack = ctx->rectFirstToSecond;
  } else {
    ctx->pointsForward = ctx->pointsFirstToSecond;
    ctx->pointsBack = ctx->pointsSecondToFirst;
    ctx->rectForward = ctx->rectFirstToSecond;
    ctx->rectBack = ctx->rectSecondToFirst;
  }
}

void InitIdentityTransform(CoordTransform *ctx) {
  // The local record may go out of scope afterwards, since the context holds its own copies.
  CoordSys u;
  SetUnitNonEarthCoordSys(&u);
  InitCoordTransform(ctx, &u, &u);
}

void InitRectMappingTransform(CoordTransform *ctx, const IntRect *A, const IntRect *B) {
  std::memset(ctx, 0, sizeof *ctx);
  double wa = static_cast<double>(A->x2) - A->x1, ha = static_cast<double>(A->y2) - A->y1;
  double wb = static_cast<double>(B->x2) - B->x1, hb = static_cast<double>(B->y2) - B->y1;
  // A rectangle without width or height counts as 1 unit. This matters for both: B's size is a
  // divisor here, and a zero size of A would give a zero scale that MapAToB later divides by.
  if (wa == 0) wa = 1;
  if (ha == 0) ha = 1;
  if (wb == 0) wb = 1;
  if (hb == 0) hb = 1;
  // For A from 0 to 200 and B from 10 to 110 the scale is 2 and the offset 0 - 2 * 10 = -20. B's
  // 110 then maps to 200, and A's 200 maps back to (200 + 20) / 2 = 110.
  ctx->mapSx = wa / wb;
  ctx->mapSy = ha / hb;
  ctx->mapOx = A->x1 - ctx->mapSx * B->x1;
  ctx->mapOy = A->y1 - ctx->mapSy * B->y1;
  // The linear flag is left out, so the corner functions below take their five-point route for
  // such a context.
  ctx->flags = kCtSameDatum | kCtEqualIgnoringAffineUnits | kCtEqual | kCtEqualWithAffine;
  // The flag only reports that the rectangles match; the mapping slots stay installed and still do
  // their arithmetic.
  if (std::memcmp(A, B, sizeof *A) == 0) ctx->flags |= kCtIdentical;
  ctx->pointsForward = ctx->pointsFirstToSecond = MapAToB;
  ctx->pointsBack = ctx->pointsSecondToFirst = MapBToA;
  ctx->rectForward = ctx->rectFirstToSecond = MapRectAToB;
  ctx->rectBack = ctx->rectSecondToFirst = MapRectBToA;
  // The records stay usable for callers that read them (unit NonEarth).
  SetUnitNonEarthCoordSys(&ctx->first);
  SetUnitNonEarthCoordSys(&ctx->second);
}

// This and the wrappers below choose the number kind by passing null for the other one. The
// context must have been initialized, as the slot is called unchecked.
void TransformPointsForward(const IntPoint *in, IntPoint *out, const CoordTransform *ctx, int n) {
  ctx->pointsForward(in, nullptr, out, nullptr, ctx, n);
}
void TransformPointsBack(const IntPoint *in, IntPoint *out, const CoordTransform *ctx, int n) {
  ctx->pointsBack(in, nullptr, out, nullptr, ctx, n);
}
void TransformPointsForwardF(const DblPoint *in, DblPoint *out, const CoordTransform *ctx, int n) {
  ctx->pointsForward(nullptr, in, nullptr, out, ctx, n);
}
void TransformPointsBackF(const DblPoint *in, DblPoint *out, const CoordTransform *ctx, int n) {
  ctx->pointsBack(nullptr, in, nullptr, out, ctx, n);
}
void TransformRectForward(const IntRect *in, IntRect *out, const CoordTransform *ctx) {
  ctx->rectForward(in, nullptr, out, nullptr, ctx);
}
void TransformRectBack(const IntRect *in, IntRect *out, const CoordTransform *ctx) {
  ctx->rectBack(in, nullptr, out, nullptr, ctx);
}
void TransformRectForwardF(const DblRect *in, DblRect *out, const CoordTransform *ctx) {
  ctx->rectForward(nullptr, in, nullptr, out, ctx);
}
void TransformRectBackF(const DblRect *in, DblRect *out, const CoordTransform *ctx) {
  ctx->rectBack(nullptr, in, nullptr, out, ctx);
}
bool TransformIsLinear(const CoordTransform *ctx) { return (ctx->flags & kCtLinear) != 0; }
bool TransformIsIdentity(const CoordTransform *ctx) { return (ctx->flags & kCtIdentical) != 0; }
bool TransformIsGeneralForward(const CoordTransform *ctx) {
  // Compares the installed slots themselves, so a general display context whose records were
  // exchanged answers false: its forward slots are the second-to-first ones.
  return ctx->pointsForward == GeneralPointsFirstToSecond && ctx->rectForward == GeneralRectFirstToSecond;
}

static std::int32_t IntEdgeLength(const IntPoint &a, const IntPoint &b) {
  double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double d = std::sqrt(dx * dx + dy * dy);
  // A diagonal between far corners can exceed 32 bits even when both points fit, so the length
  // saturates before rounding.
  return d >= 2147483647.0 ? INT32_MAX : RoundToInt(d);
}

void TransformIntRectCorners(const IntRect *in, IntRect *out, const CoordTransform *ctx, TransformPointsFn pointSlot,
                             TransformRectFn rectSlot) {
  // A linear mapping keeps rectangles upright, so the rectangle slot is enough. Callers must pass
  // a point slot and a rectangle slot of the same direction, since either may be used.
  if (ctx->flags & kCtLinear) {
    rectSlot(in, nullptr, out, nullptr, ctx);
    return;
  }
  // Otherwise the four corners, in order around the edge, and the centre are converted. The result
  // is an upright rectangle about the converted centre with the converted edge lengths, not the
  // bounding box: a rectangle turned by 30 degrees keeps its width and height.
  IntPoint p[5] = {{in->x1, in->y1}, {in->x1, in->y2}, {in->x2, in->y2}, {in->x2, in->y1}, {0, 0}};
  IntRectCenterSafe(in, &p[4]);
  pointSlot(p, nullptr, p, nullptr, ctx, 5);
  std::int32_t w, h;
  // Both sides are still vertical, so the width is the plain difference in x and needs no
  // averaging.
  if (p[0].x == p[1].x && p[3].x == p[2].x) {
    w = ClampInt32(std::llabs(static_cast<long long>(p[0].x) - p[3].x));
  } else {
    // Opposite edges may come out different, so their mean is used: 100 and 104 give 102. The sum
    // saturates instead of overflowing, which caps the mean at half the integer range.
    w = AddSaturated(IntEdgeLength(p[1], p[2]), IntEdgeLength(p[0], p[3])) / 2;
  }
  if (p[1].y == p[2].y && p[0].y == p[3].y) {
    h = ClampInt32(std::llabs(static_cast<long long>(p[0].y) - p[1].y));
  } else {
    h = AddSaturated(IntEdgeLength(p[0], p[1]), IntEdgeLength(p[3], p[2])) / 2;
  }
  IntRectAroundPoint(&p[4], out, w / 2, h / 2);
}

void TransformDblRectCorners(const DblRect *in, DblRect *out, const CoordTransform *ctx, TransformPointsFn pointSlot,
                             TransformRectFn rectSlot) {
  if (ctx->flags & kCtLinear) {
    rectSlot(nullptr, in, nullptr, out, ctx);
    return;
  }
  // Same method and corner order as the integer version, but without saturation or the loss of odd
  // units in the halving.
  DblPoint p[5] = {{in->x1, in->y1}, {in->x1, in->y2}, {in->x2, in->y2}, {in->x2, in->y1}, {0, 0}};
  DblRectCenter(in, &p[4]);
  pointSlot(nullptr, p, nullptr, p, ctx, 5);
  double w, h;
  // The comparison is exact. Sides that are upright except for rounding noise fall to the
  // averaging branch, which gives practically the same width.
  if (p[0].x == p[1].x && p[3].x == p[2].x)
    w = std::fabs(p[0].x - p[3].x);
  else
    w = (PlaneDistance(&p[1], &p[2]) + PlaneDistance(&p[0], &p[3])) * 0.5;
  if (p[1].y == p[2].y && p[0].y == p[3].y)
    h = std::fabs(p[0].y - p[1].y);
  else
    h = (PlaneDistance(&p[0], &p[1]) + PlaneDistance(&p[3], &p[2])) * 0.5;
  DblRectAroundPoint(&p[4], out, w * 0.5, h * 0.5);
}

}  // namespace cv

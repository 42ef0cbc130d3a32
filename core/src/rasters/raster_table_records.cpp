// The records of a raster table: the raster part of its storage, the control-point set-up
// and the pixel <-> coordinates transform the points give.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "menus/digitizer.h"
#include "rasters/raster_tables.h"
#include "tables/table_record.h"

namespace cv {

// Allocation failure gives null instead of an exception, so callers must test the result before
// filling the record.
RasterTableRecord *NewRasterTableRecord() { return new (std::nothrow) RasterTableRecord(); }

ControlPointSetup *NewControlPointSetup() { return new (std::nothrow) ControlPointSetup(); }

// The points are released with delete[], so whoever fills the set-up must allocate them with
// new[].
void FreeControlPointSetup(ControlPointSetup *setup) {
  if (!setup) return;
  delete[] setup->points;
  delete setup;
}

bool IsUsableControlPoint(double x, double y) {
  constexpr double kLimit = 1e15;
  // The limit itself is excluded: 1e15 is refused in either sign, as are infinities and NaN.
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < kLimit && std::fabs(y) < kLimit;
}

namespace {

// Whether the positions spread over an area: the covariance of points on (or all but on)
// one line has a determinant that vanishes next to its diagonal.
template <typename X, typename Y>
bool SpreadOverArea(int count, X xOf, Y yOf) {
  double mx = 0, my = 0;
  for (int i = 0; i < count; ++i) {
    mx += xOf(i);
    my += yOf(i);
  }
  mx /= count;
  my /= count;
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < count; ++i) {
    const double dx = xOf(i) - mx, dy = yOf(i) - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // Points on a horizontal or vertical line have no spread in one direction and stop here. The
  // negated form also turns away NaN sums.
  if (!(sxx > 0) || !(syy > 0)) return false;
  // Scaling by the diagonal makes the test independent of units, so one tolerance serves degrees
  // and pixels. For (0,0), (1,1), (2,2) all three sums are 2 and the determinant is 0, so it
  // fails; for (0,0), (1,0), (0,1) it is 4/9 - 1/9 = 1/3, which passes.
  return (sxx * syy - sxy * sxy) > 1e-9 * sxx * syy;
}

}  // namespace

int ComputeRasterTransform(const ControlPoint *points, int count, double coefficients[12]) {
  if (!points || count < 3) return 0;
  std::vector<ControlPointRecord> fit(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!IsUsableControlPoint(points[i].mapX, points[i].mapY)) return 0;
    fit[static_cast<std::size_t>(i)].mapX = points[i].mapX;
    fit[static_cast<std::size_t>(i)].mapY = points[i].mapY;
    // Pixels take the place of tablet positions, so the digitizer fit yields pixel to map as its
    // forward direction.
    fit[static_cast<std::size_t>(i)].tabletX = points[i].pixelX;
    fit[static_cast<std::size_t>(i)].tabletY = points[i].pixelY;
  }
  const auto mapX = [points](int i) { return points[i].mapX; };
  const auto mapY = [points](int i) { return points[i].mapY; };
  const auto pixelX = [points](int i) { return static_cast<double>(points[i].pixelX); };
  const auto pixelY = [points](int i) { return static_cast<double>(points[i].pixelY); };
  // Both sides are tested because the result holds a forward and an inverse transform, and points
  // in a line on either side leave one of them undetermined.
  if (!SpreadOverArea(count, mapX, mapY) || !SpreadOverArea(count, pixelX, pixelY))
    return 0;
  DigitizerTransform t;
  if (!ComputeDigitizerTransform(fit.data(), count, &t)) return 0;
  for (double c : t.t)
    if (!std::isfinite(c)) return 0;
  // Both directions must be usable: a pixel grid squeezed to nothing has no inverse.
  if (t.t[0] * t.t[4] - t.t[1] * t.t[3] == 0 || t.t[6] * t.t[10] - t.t[7] * t.t[9] == 0) return 0;
  // The caller's array is written only once every test has passed; after a return of 0 it holds
  // nothing new.
  std::memcpy(coefficients, t.t, sizeof t.t);
  return 1;
}

void UpdateControlPointTransform(ControlPointSetup *setup) {
  if (!setup) return;
  double c[12];
  if (ComputeRasterTransform(setup->points, setup->count, c)) {
    setup->flags |= kControlPointsTransformValid;
    SetCoordSysAffine(&setup->cs, c, 0);
  } else {
    // Clearing the flag is what disables the old coefficients, since the pixel conversions below
    // test it before reading recordAffine.
    setup->flags &= ~kControlPointsTransformValid;
    setup->cs.flags &= ~kCsHasRecordAffine;
  }
}

namespace {

bool UsablePlaneBounds(const DblRect &r) {
  return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2) && r.x1 < r.x2 &&
         r.y1 < r.y2;
}

}  // namespace

int KeepControlPointPlaneBounds(ControlPointSetup *setup) {
  if (!setup || GetCoordSysProjection(&setup->cs) != kProjNonEarth) return 0;
  const CoordSys &cs = setup->cs;
  // Once the affine part is set the scale no longer describes the plane, so this must run before
  // UpdateControlPointTransform succeeds on the set-up. Bounds kept earlier stay as they were.
  if (cs.flags & (kCsHasRecordAffine | kCsDisplay)) return 0;
  if (!(cs.scaleX != 0 && cs.scaleY != 0 && std::isfinite(cs.scaleX) && std::isfinite(cs.scaleY))) return 0;
  DblRect r{};
  GetCoordSysClauseBounds(&cs, &r);
  // The corners may come in either order: x1 = 10, x2 = -10 becomes -10 to 10. If one of a pair is
  // NaN, fmin and fmax both return the other, and the resulting zero width is refused below.
  r = DblRect{std::fmin(r.x1, r.x2), std::fmin(r.y1, r.y2), std::fmax(r.x1, r.x2), std::fmax(r.y1, r.y2)};
  if (!UsablePlaneBounds(r)) return 0;
  setup->planeBounds = r;
  return 1;
}

int GetControlPointPlaneBounds(const ControlPointSetup *setup, DblRect *out) {
  // The default planeBounds of {1, 1, 0, 0} fail the ordering test, so a set-up that never kept
  // bounds returns 0 and leaves out alone.
  if (!setup || !out || GetCoordSysProjection(&setup->cs) != kProjNonEarth || !UsablePlaneBounds(setup->planeBounds))
    return 0;
  *out = setup->planeBounds;
  return 1;
}

RasterTableRecord *GetTableRasterRecord(const TableRecord *table) {
  if (!table || table->tableType != kTableRaster || table->memberCount < 1 || !table->members[0]) return nullptr;
  // The result can still be null when the member has no raster part, so callers must check it.
  return static_cast<RasterTableRecord *>(table->members[0]->rasterInfo);
}

int RasterPixelToCoords(const RasterTableRecord *record, double px, double py, double *x, double *y) {
  if (!record || !record->setup || !(record->setup->flags & kControlPointsTransformValid)) return 0;
  // The first six coefficients are two rows of three. With a first row of 0.1, 0, -10, pixel (50,
  // 0) gives x = 0.1 * 50 - 10 = -5.
  const double *c = record->setup->cs.recordAffine;
  *x = c[0] * px + c[1] * py + c[2];
  *y = c[3] * px + c[4] * py + c[5];
  return 1;
}

int RasterCoordsToPixel(const RasterTableRecord *record, double x, double y, double *px, double *py) {
  if (!record || !record->setup || !(record->setup->flags & kControlPointsTransformValid)) return 0;
  // The inverse occupies the second six. The result is not rounded or limited to the image, so
  // callers can receive fractional or negative pixels.
  const double *c = record->setup->cs.recordAffine + 6;
  *px = c[0] * x + c[1] * y + c[2];
  *py = c[3] * x + c[4] * y + c[5];
  return 1;
}

}  // namespace cv

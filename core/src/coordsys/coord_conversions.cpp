// The conversion pipeline of one record: internal integers, internal doubles,
// pre-affine, coordinates, projection units, geographic on the record's datum and
// geographic on another datum. Every stage works on arrays, in place when out == in.
#include <cmath>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// As ClampCoordPoint does with each coordinate.
inline double ClampedCoord(double v) {
  if (std::fabs(v) < 1e-50) return 0.0;
  if (v > 1e50) return 1e50;
  if (v < -1e50) return -1e50;
  return v;
}

// As DblPointsToInt does with each coordinate: clamped to the object grid, then rounded
// half away from zero (RoundToInt).
inline std::int32_t GridRound(double v) {
  const double g = kObjectGridLimit;
  if (!(v >= -g)) v = -g;
  if (v > g) v = g;
  const double r = v > 0 ? v + 0.5 : v - 0.5;
  return static_cast<std::int32_t>(r);
}

inline void Affine6(const double *c, const DblPoint *in, DblPoint *out, int n) {
  for (int i = 0; i < n; i++) {
    double x = in[i].x, y = in[i].y;
    out[i].x = c[0] * x + c[1] * y + c[2];
    out[i].y = c[3] * x + c[4] * y + c[5];
  }
}

// Affine stages convert the four corners and return their bounding rectangle.
void Affine6Rect(const double *c, const DblRect *in, DblRect *out) {
  DblPoint pts[4];
  DblRectToPolygon(in, pts);
  Affine6(c, pts, pts, 4);
  DblRect r;
  SetEmptyDblRect(&r);
  for (auto &p : pts) ExtendDblRect(&r, &p);
  *out = r;
}

void CopyPoints(const DblPoint *in, DblPoint *out, int n) {
  if (in != out && n > 0) std::memmove(out, in, sizeof(DblPoint) * static_cast<size_t>(n));
}

void OrderedRect(const DblPoint &a, const DblPoint &b, DblRect *out) {
  SetDblRect(out, a.x, a.y, b.x, b.y);
  NormalizeDblRect(out);
}

}  // namespace

// --- Stage S ---------------------------------------------------------------------------------

void ScaleFromInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  for (int i = 0; i < n; i++) {
    out[i].x = (in[i].x - cs->dispX) / cs->scaleX;
    out[i].y = (in[i].y - cs->dispY) / cs->scaleY;
  }
}

void ScaleRectFromInternal(const DblRect *in, DblRect *out, const CoordSys *cs) {
  DblPoint p[2] = {{in->x1, in->y1}, {in->x2, in->y2}};
  ScaleFromInternal(p, p, cs, 2);
  OrderedRect(p[0], p[1], out);
}

void ScaleToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  for (int i = 0; i < n; i++) {
    DblPoint p = in[i];
    ClampCoordPoint(&p);
    out[i].x = p.x * cs->scaleX + cs->dispX;
    out[i].y = p.y * cs->scaleY + cs->dispY;
  }
}

void ScaleRectToInternal(const DblRect *in, DblRect *out, const CoordSys *cs) {
  DblPoint p[2] = {{in->x1, in->y1}, {in->x2, in->y2}};
  ScaleToInternal(p, p, cs, 2);
  OrderedRect(p[0], p[1], out);
}

// --- Stage R (record affine) and U (system affine) ------------------------------------------------

void ApplyAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (cs->flags & kCsHasRecordAffine)
    Affine6(cs->recordAffine, in, out, n);
  else
    CopyPoints(in, out, n);
}

void ApplyAffineToRect(const DblRect *in, DblRect *out, const CoordSys *cs) {
  if (cs->flags & kCsHasRecordAffine)
    Affine6Rect(cs->recordAffine, in, out);
  else
    *out = *in;
}

void ApplyInverseAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (cs->flags & kCsHasRecordAffine)
    Affine6(cs->recordAffine + 6, in, out, n);
  else
    CopyPoints(in, out, n);
}

void ApplyInverseAffineToRect(const DblRect *in, DblRect *out, const CoordSys *cs) {
  if (cs->flags & kCsHasRecordAffine)
    Affine6Rect(cs->recordAffine + 6, in, out);
  else
    *out = *in;
}

void ProjUnitsToAffineUnits(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (cs->params.affineFlags & 1u)
    Affine6(cs->params.affine, in, out, n);
  else
    CopyPoints(in, out, n);
}

void ProjUnitsToAffineUnitsRect(const DblRect *in, DblRect *out, const CoordSys *cs) {
  if (cs->params.affineFlags & 1u)
    Affine6Rect(cs->params.affine, in, out);
  else
    *out = *in;
}

void AffineUnitsToProjUnits(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (cs->params.affineFlags & 1u)
    Affine6(cs->params.inverseAffine, in, out, n);
  else
    CopyPoints(in, out, n);
}

void AffineUnitsToProjUnitsRect(const DblRect *in, DblRect *out, const CoordSys *cs) {
  if (cs->params.affineFlags & 1u)
    Affine6Rect(cs->params.inverseAffine, in, out);
  else
    *out = *in;
}

// --- Stage P --------------------------------------------------------------------------------------

void ProjectPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (n > 0) cs->forward(in, out, cs, n);
}
void UnprojectPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  if (n > 0) cs->inverse(in, out, cs, n);
}
void ProjectRect(const DblRect *in, DblRect *out, const CoordSys *cs) { cs->forwardRect(in, out, cs); }
void UnprojectRect(const DblRect *in, DblRect *out, const CoordSys *cs) { cs->inverseRect(in, out, cs); }

// --- Stage D --------------------------------------------------------------------------------------

void GetCoordSysDatumBlock(const CoordSys *cs, DatumBlock *out) {
  if (cs->flags & kCsNoDatum) {
    ClearDatumBlock(out);
    out->ellipsoid = kNoDatumEllipsoid;
  } else {
    *out = cs->params.datum;
  }
}

static bool DatumStageIsCopy(const CoordSys *cs, const DatumBlock *datum) {
  return (cs->flags & kCsNoDatum) || datum == nullptr || datum->ellipsoid == kNoDatumEllipsoid ||
         DatumsConvertAlike(datum, &cs->params.datum);
}

void ShiftDatumToCoordSys(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  if (DatumStageIsCopy(cs, datum)) {
    CopyPoints(in, out, n);
    return;
  }
  EllipsoidConstants ell;
  GetEllipsoid(datum->ellipsoid, &ell);
  ShiftDatumPoints(in, datum, &ell, out, &cs->params.datum, &cs->ellipsoid, n);
}

static void ShiftDatumRectToCoordSys(const DblRect *in, DblRect *out, const CoordSys *cs, const DatumBlock *datum) {
  DblPoint p[2] = {{in->x1, in->y1}, {in->x2, in->y2}};
  ShiftDatumToCoordSys(p, p, cs, 2, datum);
  OrderedRect(p[0], p[1], out);
}

void CopyGeographicPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, DatumBlock *datum) {
  CopyPoints(in, out, n);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void CopyGeographicRect(const DblRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum) {
  DblRect r = *in;
  NormalizeDblRect(&r);
  *out = r;
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

// --- Composite members: towards coordinates and geographic ---------------------------------------

void IntPointsToCoordsBase(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  IntPointsToDbl(in, out, n);
  ScaleFromInternal(out, out, cs, n);
}

void IntRectToCoordsBase(const IntRect *in, DblRect *out, const CoordSys *cs) {
  DblRect r;
  IntRectToDbl(in, &r);
  ScaleRectFromInternal(&r, out, cs);
}

void IntPointsToCoords(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  IntPointsToCoordsBase(in, out, cs, n);
  ApplyAffine(out, out, cs, n);
}

namespace {

// The grid point of the other grid a coordinate of the system falls on, found with the
// reciprocals of the system's scales (kept for the last system asked) where that cannot
// change it: where the position on the other grid is far from the midway between two of
// its points, and far inside the ranges the clamps keep to. A division waits many times
// longer than a product, and a scan converts a point a row. False where the divisions
// must decide.
bool GridPointByReciprocal(const IntPoint *in, const CoordSys *cs, const CoordSys *grid, double *gx, double *gy) {
  if ((cs->flags | grid->flags) & kCsHasRecordAffine) return false;
  thread_local double scaleX = 0, scaleY = 0, inverseX = 0, inverseY = 0;
  if (cs->scaleX != scaleX || cs->scaleY != scaleY) {
    scaleX = cs->scaleX;
    scaleY = cs->scaleY;
    inverseX = 1.0 / scaleX;
    inverseY = 1.0 / scaleY;
  }
  const double dx = (static_cast<double>(in->x) - cs->dispX) * inverseX;
  const double dy = (static_cast<double>(in->y) - cs->dispY) * inverseY;
  // Products differ from the quotients by a few units of their last place: these bounds
  // leave the clamps (at 1e-50 and 1e50, and the object grid's limit) and the rounding's
  // midways (k + 0.5) far more room than that. NaN fails every test.
  const auto safe = [](double d) { return std::fabs(d) > 1e-40 && std::fabs(d) < 1e40; };
  if (!safe(dx) || !safe(dy)) return false;
  const double tx = dx * grid->scaleX + grid->dispX, ty = dy * grid->scaleY + grid->dispY;
  const double limit = kObjectGridLimit - 1.0;
  // The grid point GridRound gives (t moved half a step away from zero, cut towards
  // zero), where t lies farther than the margin from a midway: t moved so lies as far
  // from the whole number it is cut to, or from the next one.
  const auto nearest = [limit](double t, double *g) {
    if (!(std::fabs(t) < limit)) return false;
    const double moved = t > 0 ? t + 0.5 : t - 0.5;
    const double cut = static_cast<double>(static_cast<std::int32_t>(moved));
    const double past = std::fabs(moved - cut);
    const double margin = 1e-6 + std::fabs(t) * 1e-12;
    if (!(past > margin && past < 1 - margin)) return false;
    *g = cut;
    return true;
  };
  return nearest(tx, gx) && nearest(ty, gy);
}

}  // namespace

void IntPointToCoordsOnGrid(const IntPoint *in, DblPoint *out, const CoordSys *cs, const CoordSys *grid) {
  DblPoint d{0, 0};
  if (grid && GridPointByReciprocal(in, cs, grid, &d.x, &d.y)) {
    *out = {(d.x - grid->dispX) / grid->scaleX, (d.y - grid->dispY) / grid->scaleY};
    return;
  }
  d = {static_cast<double>(in->x), static_cast<double>(in->y)};
  d.x = (d.x - cs->dispX) / cs->scaleX;
  d.y = (d.y - cs->dispY) / cs->scaleY;
  if (cs->flags & kCsHasRecordAffine) Affine6(cs->recordAffine, &d, &d, 1);
  if (grid) {
    if (grid->flags & kCsHasRecordAffine) Affine6(grid->recordAffine + 6, &d, &d, 1);
    // A query converts a point a row: the clamps and the rounding of ClampCoordPoint and
    // DblPointsToInt, done here in line.
    d = {ClampedCoord(d.x) * grid->scaleX + grid->dispX, ClampedCoord(d.y) * grid->scaleY + grid->dispY};
    d = {static_cast<double>(GridRound(d.x)), static_cast<double>(GridRound(d.y))};
    d.x = (d.x - grid->dispX) / grid->scaleX;
    d.y = (d.y - grid->dispY) / grid->scaleY;
    if (grid->flags & kCsHasRecordAffine) Affine6(grid->recordAffine, &d, &d, 1);
  }
  *out = d;
}

void IntRectToCoords(const IntRect *in, DblRect *out, const CoordSys *cs) {
  DblRect r;
  IntRectToCoordsBase(in, &r, cs);
  ApplyAffineToRect(&r, out, cs);
}

void InternalToCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  ScaleFromInternal(in, out, cs, n);
  ApplyAffine(out, out, cs, n);
}

void CoordsToIntPointsBase(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n) {
  for (int i = 0; i < n; i++) {
    DblPoint p;
    ScaleToInternal(&in[i], &p, cs, 1);
    DblPointsToInt(&p, &out[i], 1);
  }
}

void CoordsToIntRectBase(const DblRect *in, IntRect *out, const CoordSys *cs) {
  DblRect r;
  ScaleRectToInternal(in, &r, cs);
  DblRectToIntRect(&r, out);
}

void CoordsToIntPoints(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n) {
  for (int i = 0; i < n; i++) {
    DblPoint p;
    ApplyInverseAffine(&in[i], &p, cs, 1);
    ScaleToInternal(&p, &p, cs, 1);
    DblPointsToInt(&p, &out[i], 1);
  }
}

void CoordsToIntRect(const DblRect *in, IntRect *out, const CoordSys *cs) {
  DblRect r;
  ApplyInverseAffineToRect(in, &r, cs);
  ScaleRectToInternal(&r, &r, cs);
  DblRectToIntRect(&r, out);
}

void CoordsToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  ApplyInverseAffine(in, out, cs, n);
  ScaleToInternal(out, out, cs, n);
}

bool CoordsHavePosition(const DblPoint *in, const CoordSys *cs, int n) {
  // Half a step of the grid: a coordinate on the edge of the bounds rounds onto it.
  constexpr double kGridEdge = kObjectGridLimit + 0.5;
  const bool earth = cs->projectionType != kProjNonEarth && cs->projectionType != kProjLongLat;
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(in[i].x) || !std::isfinite(in[i].y)) return false;
    DblPoint p;
    CoordsToInternal(&in[i], &p, cs, 1);
    if (!(std::fabs(p.x) <= kGridEdge && std::fabs(p.y) <= kGridEdge)) return false;
    if (!earth) continue;
    // The place the coordinates stand for, and the coordinates it has: a projection that
    // cannot give it back (a transverse Mercator beyond its reach) holds no such place.
    DblPoint g, back;
    CoordsToGeographic(&in[i], &g, cs, 1);
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return false;
    GeographicToCoords(&g, &back, cs, 1);
    if (!std::isfinite(back.x) || !std::isfinite(back.y)) return false;
  }
  return true;
}

void GeographicToCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  ProjectPoints(in, out, cs, n);
  ProjUnitsToAffineUnits(out, out, cs, n);
}

void GeographicRectToCoordsNoDatum(const DblRect *in, DblRect *out, const CoordSys *cs) {
  DblRect r;
  ProjectRect(in, &r, cs);
  ProjUnitsToAffineUnitsRect(&r, out, cs);
}

void CoordsToGeographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  AffineUnitsToProjUnits(in, out, cs, n);
  UnprojectPoints(out, out, cs, n);
}

void CoordRectToGeographicAffine(const DblRect *in, DblRect *out, const CoordSys *cs) {
  DblRect r;
  AffineUnitsToProjUnitsRect(in, &r, cs);
  UnprojectRect(&r, out, cs);
}

void CoordsToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, DatumBlock *datum) {
  CoordsToGeographic(in, out, cs, n);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void CoordRectToGeographicBase(const DblRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum) {
  CoordRectToGeographicAffine(in, out, cs);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void PreAffineToGeographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  ApplyAffine(in, out, cs, n);
  CoordsToGeographic(out, out, cs, n);
}

void PreAffineToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, DatumBlock *datum) {
  PreAffineToGeographic(in, out, cs, n);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void CoordRectToGeographic(const DblRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum) {
  DblRect r;
  ApplyAffineToRect(in, &r, cs);
  CoordRectToGeographicAffine(&r, out, cs);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void IntPointsToGeographicNoDatum(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  IntPointsToCoords(in, out, cs, n);
  CoordsToGeographic(out, out, cs, n);
}

void IntPointsToGeographic(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n, DatumBlock *datum) {
  IntPointsToGeographicNoDatum(in, out, cs, n);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void IntRectToGeographic(const IntRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum) {
  DblRect r;
  IntRectToCoords(in, &r, cs);
  CoordRectToGeographicAffine(&r, out, cs);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

void InternalToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, DatumBlock *datum) {
  InternalToCoords(in, out, cs, n);
  CoordsToGeographic(out, out, cs, n);
  if (datum) GetCoordSysDatumBlock(cs, datum);
}

// --- Composite members: from geographic on a given datum ----------------------------------------

void GeographicToCoordsDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  ShiftDatumToCoordSys(in, out, cs, n, datum);
  GeographicToCoords(out, out, cs, n);
}

void GeographicRectToCoords(const DblRect *in, DblRect *out, const CoordSys *cs, const DatumBlock *datum) {
  DblRect r;
  ShiftDatumRectToCoordSys(in, &r, cs, datum);
  GeographicRectToCoordsNoDatum(&r, out, cs);
}

void GeographicToPreAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  GeographicToCoordsDatum(in, out, cs, n, datum);
  ApplyInverseAffine(out, out, cs, n);
}

void GeographicRectToPreAffine(const DblRect *in, DblRect *out, const CoordSys *cs, const DatumBlock *datum) {
  DblRect r;
  GeographicRectToCoords(in, &r, cs, datum);
  ApplyInverseAffineToRect(&r, out, cs);
}

void GeographicToPreAffineNoDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  GeographicToCoords(in, out, cs, n);
  ApplyInverseAffine(out, out, cs, n);
}

void GeographicToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  GeographicToPreAffine(in, out, cs, n, datum);
  ScaleToInternal(out, out, cs, n);
}

void GeographicToIntPoints(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  for (int i = 0; i < n; i++) {
    DblPoint p;
    GeographicToInternal(&in[i], &p, cs, 1, datum);
    DblPointsToInt(&p, &out[i], 1);
  }
}

void GeographicRectToIntRect(const DblRect *in, IntRect *out, const CoordSys *cs, const DatumBlock *datum) {
  DblRect r;
  GeographicRectToPreAffine(in, &r, cs, datum);
  ScaleRectToInternal(&r, &r, cs);
  DblRectToIntRect(&r, out);
}

void GeographicToSnappedCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n, const DatumBlock *datum) {
  GeographicToCoordsDatum(in, out, cs, n, datum);
  for (int i = 0; i < n; i++) {
    IntPoint ip;
    CoordsToIntPoints(&out[i], &ip, cs, 1);
    IntPointsToCoords(&ip, &out[i], cs, 1);
  }
}

void GeographicRectToSnappedCoords(const DblRect *in, DblRect *out, const CoordSys *cs, const DatumBlock *datum) {
  DblRect r;
  GeographicRectToCoords(in, &r, cs, datum);
  DblPoint c[2] = {{r.x1, r.y1}, {r.x2, r.y2}};
  for (auto &p : c) {
    IntPoint ip;
    CoordsToIntPoints(&p, &ip, cs, 1);
    IntPointsToCoords(&ip, &p, cs, 1);
  }
  OrderedRect(c[0], c[1], out);
}

// --- Unit conversions through a record ------------------------------------------------------------

namespace {

int HookGeographicToCoords(const CoordSys *cs, const DblPoint *in, DblPoint *out) {
  GeographicToCoords(in, out, cs, 1);
  return 1;
}
int HookCoordsToGeographic(const CoordSys *cs, const DblPoint *in, DblPoint *out) {
  CoordsToGeographic(in, out, cs, 1);
  return 1;
}
int HookProjectGeographicRect(const CoordSys *cs, const DblRect *in, DblRect *out) {
  GeographicRectToCoordsNoDatum(in, out, cs);
  return 1;
}
int HookCoordRectToGeographic(const CoordSys *cs, const DblRect *in, DblRect *out) {
  CoordRectToGeographicAffine(in, out, cs);
  return 1;
}
int HookCoordSysUnits(const CoordSys *cs) { return CoordSysUnits(cs); }


}  // namespace

void InstallCoordSysUnitHooks() {
  static const UnitProjectionHooks hooks = {HookGeographicToCoords, HookCoordsToGeographic,
                                            HookProjectGeographicRect, HookCoordRectToGeographic,
                                            HookCoordSysUnits};
  SetUnitProjectionHooks(&hooks);
}

}  // namespace cv

// Datum conversion of geographic points: the standard Molodensky formula, the geocentric
// seven-parameter (Bursa-Wolf, coordinate-frame rotations) conversion and the abridged
// formula, behind ShiftDatumPoints, which first offers each point to the grid shifts.
#include <cmath>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Takes geographic points in degrees and rewrites them for another datum, working in radians in
// between. ShiftDatumPoints is the widest entry: it settles the ellipsoids, offers each point to
// the installed hook, and sends what the hook declines to ShiftDatumByParameters, which picks a
// formula by the method global. The batch functions compute the parameter differences once, and
// the per-point helpers share one domain check, one start and one finish. The method and the hook
// are process-wide, so a change affects later calls everywhere.
std::uint16_t g_datumTransformMethod = 1;
DatumGridShiftHook g_gridHook = nullptr;

// One arc second is about 4.848e-6 radians.
constexpr double kArcSecToRad = kPi / (180.0 * 3600.0);
// Stops short of the pole because the longitude formulas divide by the cosine of the latitude,
// which is still about 0.0017 here.
constexpr double kMaxShiftLatitude = 89.9;

struct ShiftDiffs {
  double dX, dY, dZ, rX, rY, rZ, dS;
  double Da, Df;
};

// Shifts, rotations and scale are source minus target, while the ellipsoid differences are target
// minus source; the formulas' signs depend on both. From datum 62 to datum 104 this gives dX -8,
// dY 160, dZ 176 and Da = 6378137 - 6378206.4 = -69.4.
ShiftDiffs Differences(const DatumBlock *src, const EllipsoidConstants *se, const DatumBlock *dst,
                       const EllipsoidConstants *de) {
  ShiftDiffs d;
  d.dX = src->dX - dst->dX;
  d.dY = src->dY - dst->dY;
  d.dZ = src->dZ - dst->dZ;
  d.rX = (src->rX - dst->rX) * kArcSecToRad;
  d.rY = (src->rY - dst->rY) * kArcSecToRad;
  d.rZ = (src->rZ - dst->rZ) * kArcSecToRad;
  d.dS = (src->scale - dst->scale) * 1e-6;
  d.Da = de->a - se->a;
  d.Df = de->f - se->f;
  return d;
}

// Common step 1: points outside the domain pass through clamped. Answers true when the
// point was handled so.
bool OutsideShiftDomain(const DblPoint &in, DblPoint *out) {
  // NaN compares false with everything, so it needs its own tests. The limits themselves count as
  // outside: a point at latitude 90 comes back unshifted, and (-400, 95) becomes (-360, 90).
  if (in.x <= -360.0 || in.x >= 360.0 || in.y <= -90.0 || in.y >= 90.0 || std::isnan(in.x) || std::isnan(in.y)) {
    out->x = std::isnan(in.x) ? in.x : ClampValue(in.x, -360.0, 360.0);
    out->y = std::isnan(in.y) ? in.y : ClampValue(in.y, -90.0, 90.0);
    return true;
  }
  return false;
}

// Adding the source prime meridian refers the longitude to the common zero meridian; FinishPoint
// takes off the target's.
void StartPoint(const DblPoint &in, const DatumBlock *src, double *lambda, double *phi) {
  *lambda = (src->primeMeridian + in.x) * kDegToRad;
  *phi = ClampValue(in.y, -kMaxShiftLatitude, kMaxShiftLatitude) * kDegToRad;
}

void FinishPoint(double lambda, double phi, const DatumBlock *dst, DblPoint *out, int wrapFlag) {
  double lon = lambda * kRadToDeg - dst->primeMeridian;
  double lat = phi * kRadToDeg;
  // The arctangent yields -180 to 180, so a point at 179.9999 pushed over the line would jump to
  // about -179.9999. A positive flag turns that into 180.0001, next to where it started; a
  // negative flag mirrors this.
  if (wrapFlag > 0 && lon < 0) lon += 360.0;
  if (wrapFlag < 0 && lon > 0) lon -= 360.0;
  out->x = ClampValue(lon, -360.0, 360.0);
  out->y = ClampValue(lat, -90.0, 90.0);
}

// Uses the shifts and ellipsoid differences and ignores rotations and scale, so BursaWolfShift
// comes here when those cancel. Heights are taken as zero.
void MolodenskyPoint(const DblPoint &in, const DatumBlock *src, const EllipsoidConstants *se, DblPoint *out,
                     const DatumBlock *dst, const ShiftDiffs &d) {
  if (OutsideShiftDomain(in, out)) return;
  double lambda, phi;
  StartPoint(in, src, &lambda, &phi);
  double a = se->a, e2 = se->e2, f = se->f;
  double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
  double W = std::sqrt(1.0 - e2 * sp * sp);
  double N = a / W;
  // N and M are the radii of curvature across and along the meridian; dividing by them turns
  // metres into radians.
  double M = a * (1.0 - e2) / (W * W * W);
  double b = a * (1.0 - f);
  double dlambda = (-d.dX * sl + d.dY * cl) / (N * cp);
  double dphi = (-d.dX * sp * cl - d.dY * sp * sl + d.dZ * cp + d.Da * N * e2 * sp * cp / a +
                 d.Df * (M * a / b + N * b / a) * sp * cp) /
                M;
  FinishPoint(lambda + dlambda, phi + dphi, dst, out, 0);
}

// Goes to Cartesian coordinates on the source ellipsoid at height zero, applies the seven
// parameters, and returns on the target ellipsoid. The resulting height is dropped.
void BursaWolfPoint(const DblPoint &in, const DatumBlock *src, const EllipsoidConstants *se, DblPoint *out,
                    const DatumBlock *dst, const EllipsoidConstants *de, const ShiftDiffs &d) {
  if (OutsideShiftDomain(in, out)) return;
  int wrap = in.x >= 179.0 ? 1 : (in.x <= -179.0 ? -1 : 0);
  double lambda, phi;
  StartPoint(in, src, &lambda, &phi);
  double sp = std::sin(phi), cp = std::cos(phi);
  double N = se->a / std::sqrt(1.0 - se->e2 * sp * sp);
  double X = N * cp * std::cos(lambda);
  double Y = N * cp * std::sin(lambda);
  double Z = (1.0 - se->e2) * N * sp;
  // The rotations are small enough to stand for their own sines, with cosines taken as one.
  double X2 = X + d.dX + d.dS * X + d.rZ * Y - d.rY * Z;
  double Y2 = Y + d.dY + d.dS * Y - d.rZ * X + d.rX * Z;
  double Z2 = Z + d.dZ + d.dS * Z + d.rY * X - d.rX * Y;
  double p = std::sqrt(X2 * X2 + Y2 * Y2);
  double a2 = de->a, e22 = de->e2;
  double ph = phi;
  // Latitude has no simple closed form here, so it is refined from the source latitude. 1e-9
  // radian is about 6 mm on the ground; after ten rounds the last value is used.
  for (int i = 0; i < 10; i++) {
    double s = std::sin(ph);
    double next = std::atan2(Z2 + a2 * e22 * s / std::sqrt(1.0 - e22 * s * s), p);
    bool done = std::fabs(ph - next) < 1e-9;
    ph = next;
    if (done) break;
  }
  FinishPoint(std::atan2(Y2, X2), ph, dst, out, wrap);
}

// Linear in all seven parameters and divides by the semi-major axis instead of the local radii, so
// it needs no iteration.
void AbridgedPoint(const DblPoint &in, const DatumBlock *src, const EllipsoidConstants *se, DblPoint *out,
                   const DatumBlock *dst, const ShiftDiffs &d) {
  if (OutsideShiftDomain(in, out)) return;
  double lambda, phi;
  StartPoint(in, src, &lambda, &phi);
  double a = se->a, e2 = se->e2;
  double K = e2 * d.Da / a + 2.0 * d.Df;
  double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
  double dphi = (a * (d.rY * cl - d.rX * sl - d.dS * e2 * sp * cp) + d.dZ * cp - d.dX * sp * cl - d.dY * sp * sl) / a +
                K * sp * cp;
  double dlambda = (a * (d.rY * sp * sl - d.rZ * cp + d.rX * sp * cl) + d.dY * cl - d.dX * sl) / (a * cp);
  FinishPoint(lambda + dlambda, phi + dphi, dst, out, 0);
}

}  // namespace

void SetDatumTransformMethod(std::uint16_t value) { g_datumTransformMethod = value; }
std::uint16_t GetDatumTransformMethod() { return g_datumTransformMethod; }
void SetDatumGridShiftHook(DatumGridShiftHook hook) { g_gridHook = hook; }

void MolodenskyShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll, DblPoint *out,
                     const DatumBlock *dst, const EllipsoidConstants *dstEll, int count) {
  ShiftDiffs d = Differences(src, srcEll, dst, dstEll);
  for (int i = 0; i < count; i++) MolodenskyPoint(in[i], src, srcEll, &out[i], dst, d);
}

void BursaWolfShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll, DblPoint *out,
                    const DatumBlock *dst, const EllipsoidConstants *dstEll, int count) {
  ShiftDiffs d = Differences(src, srcEll, dst, dstEll);
  // Equal rotations and scales cancel too, not just zero ones.
  if (d.rX == 0.0 && d.rY == 0.0 && d.rZ == 0.0 && d.dS == 0.0) {
    MolodenskyShift(in, src, srcEll, out, dst, dstEll, count);
    return;
  }
  for (int i = 0; i < count; i++) BursaWolfPoint(in[i], src, srcEll, &out[i], dst, dstEll, d);
}

void ShiftDatumByParameters(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                            DblPoint *out, const DatumBlock *dst, const EllipsoidConstants *dstEll, int count) {
  if (g_datumTransformMethod != 0) {
    BursaWolfShift(in, src, srcEll, out, dst, dstEll, count);
    return;
  }
  ShiftDiffs d = Differences(src, srcEll, dst, dstEll);
  for (int i = 0; i < count; i++) AbridgedPoint(in[i], src, srcEll, &out[i], dst, d);
}

void ShiftDatumPoints(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll, DblPoint *out,
                      const DatumBlock *dst, const EllipsoidConstants *dstEll, int count) {
  // A datum on the Web Mercator sphere converts as WGS 84 (the sphere is its projection's).
  EllipsoidConstants wgs84;
  if (src->ellipsoid == kWebMercatorSphere || dst->ellipsoid == kWebMercatorSphere) GetEllipsoid(kWgs84Ellipsoid, &wgs84);
  // The substitution is made on copies, leaving the caller's blocks alone; shifts and rotations
  // are kept.
  DatumBlock srcAs = *src, dstAs = *dst;
  if (src->ellipsoid == kWebMercatorSphere) {
    srcAs.ellipsoid = kWgs84Ellipsoid;
    src = &srcAs;
    srcEll = &wgs84;
  }
  if (dst->ellipsoid == kWebMercatorSphere) {
    dstAs.ellipsoid = kWgs84Ellipsoid;
    dst = &dstAs;
    dstEll = &wgs84;
  }
  if (!g_gridHook) {
    ShiftDatumByParameters(in, src, srcEll, out, dst, dstEll, count);
    return;
  }
  for (int i = 0; i < count; i++) {
    // Working on copies lets in and out be the same array, and discards whatever a declining hook
    // wrote to q.
    DblPoint p = in[i], q = p;
    if (g_gridHook(&p, src, srcEll, &q, dst, dstEll))
      out[i] = q;
    else
      ShiftDatumByParameters(&p, src, srcEll, &out[i], dst, dstEll, 1);
  }
}

// Shifts the corners and returns their bounding box; the edges between them are not sampled.
void ShiftDatumRect(const DblRect *in, const DatumBlock *src, const EllipsoidConstants *srcEll, DblRect *out,
                    const DatumBlock *dst, const EllipsoidConstants *dstEll) {
  DblPoint pts[4];
  DblRectToPolygon(in, pts);
  // The rectangle of one place (a point object's): that place is shifted once.
  if (in->x1 == in->x2 && in->y1 == in->y2) {
    ShiftDatumPoints(pts, src, srcEll, pts, dst, dstEll, 1);
    pts[1] = pts[2] = pts[3] = pts[0];
  } else {
    ShiftDatumPoints(pts, src, srcEll, pts, dst, dstEll, 4);
  }
  DblRect r;
  SetEmptyDblRect(&r);
  for (auto &p : pts) ExtendDblRect(&r, &p);
  *out = r;
}

}  // namespace cv

// Distances between points of a coordinate system (on the one fixed sphere in degrees of
// arc, or in the plane), segments stretched to a length, ground distances as coordinate
// extents, and the number of decimals worth showing near a point.
#include <cmath>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"

namespace cv {

// Measures by one of two routes, chosen by the projection type and a method number: 0 asks for the
// sphere and 1 for the plane. Spherical results are formed in degrees of arc and then converted to
// the requested unit. The inverse task, finding the coordinates that lie a given distance away, is
// solved by repeatedly measuring and rescaling a segment. Integer variants convert to coordinates
// first and share the same core. Display precision comes from measuring the ground size of one
// integer step, while travel along a meridian uses the ellipsoid instead of the sphere.
double PlaneDistance(const DblPoint *p1, const DblPoint *p2) {
  double dx = p2->x - p1->x, dy = p2->y - p1->y;
  return std::sqrt(dx * dx + dy * dy);
}

// Haversine formula on radians, x being longitude and y latitude; it stays accurate for very close
// points. On the equator 90 degrees apart, a is 0.5 and the result is pi/2.
double GreatCircleAngle(const DblPoint *g1, const DblPoint *g2) {
  double sl = std::sin((g2->y - g1->y) / 2), so = std::sin((g2->x - g1->x) / 2);
  double a = sl * sl + std::cos(g1->y) * std::cos(g2->y) * so * so;
  if (a < 0) a = 0;
  double s = std::sqrt(a);
  // Rounding can push s just over 1 for opposite points, where asin would return NaN.
  if (s >= 1) return kPi;
  return 2 * std::asin(s);
}

// Takes and returns degrees. It reports 0 in methodUsed for the great circle and 2 for the flat
// approximation.
double SphericalDistanceDegrees(int cartesian, int use, const DblPoint *g1, const DblPoint *g2, int *methodUsed) {
  DblPoint r1, r2;
  LonLatDegreesToRadians(g1, &r1);
  LonLatDegreesToRadians(g2, &r2);
  // All longitudes meet at a pole, so two points at the same pole are zero apart however much
  // their x values differ.
  if ((g1->x == g2->x && g1->y == g2->y) || (g1->y >= 90 && g2->y >= 90) || (g1->y <= -90 && g2->y <= -90)) {
    if (methodUsed) *methodUsed = 0;
    return 0;
  }
  if (cartesian && use) {
    // Shrinks the longitude difference by the cosine of the mean latitude: one degree of longitude
    // at latitude 60 counts as 0.5 degrees.
    double c = std::cos((r1.y + r2.y) / 2) * (r1.x - r2.x), d = r1.y - r2.y;
    if (methodUsed) *methodUsed = 2;
    return std::sqrt(c * c + d * d) * kRadToDeg;
  }
  if (methodUsed) *methodUsed = 0;
  return GreatCircleAngle(&r1, &r2) * kRadToDeg;
}

static bool IsProjection(const CoordSys *cs) { return cs->projectionType != kProjNonEarth && cs->projectionType != kProjLongLat; }

double ComputeDistance(const DblPoint *p1, const DblPoint *p2, const CoordSys *cs, int unitsOut, int unitsIn,
                       int method, int *methodUsed, int cartesianOnDegrees) {
  // Only projected systems can choose the plane. Non-earth systems always use it, and
  // longitude/latitude stays on the sphere even for method 1, which there merely permits the flat
  // approximation when cartesianOnDegrees is set.
  if (cs->projectionType != kProjNonEarth && !(method == 1 && IsProjection(cs))) {
    DblPoint g1, g2;
    ConvertPointBetweenUnits(&g1, kUnitDegree, p1, unitsIn, cs);
    ConvertPointBetweenUnits(&g2, kUnitDegree, p2, unitsIn, cs);
    double d = SphericalDistanceDegrees(method == 1, cartesianOnDegrees, &g1, &g2, methodUsed), out;
    ConvertUnits(&out, unitsOut, d, kUnitDegree);
    return out;
  }
  double out;
  ConvertUnits(&out, unitsOut, PlaneDistance(p1, p2), unitsIn);
  if (methodUsed) *methodUsed = 1;
  return out;
}

double ComputeIntDistance(const IntPoint *p1, const IntPoint *p2, const CoordSys *cs, int unitsOut, int method,
                          int *methodUsed, int cartesianOnDegrees) {
  DblPoint c1, c2;
  IntPointsToCoords(p1, &c1, cs, 1);
  IntPointsToCoords(p2, &c2, cs, 1);
  return ComputeDistance(&c1, &c2, cs, unitsOut, CoordSysUnits(cs), method, methodUsed, cartesianOnDegrees);
}

// Stretches or shrinks the segment along its own direction until ComputeDistance agrees with
// length. With symmetric set both ends move, otherwise p0 stays fixed.
void SetSegmentLength(DblPoint *p0, DblPoint *p1, const CoordSys *cs, double length, int unitsOut, int unitsIn,
                      int method, int *methodUsed, int symmetric, int alongX) {
  length = std::fabs(length);
  DblRect limits;
  GetCoordSysBoundsInUnits(cs, &limits, unitsIn);
  NormalizeDblRect(&limits);
  // Ground distance is not proportional to coordinates on the sphere, hence the repeated
  // correction. In the plane one round is enough and the next confirms it.
  for (int round = 0; round < 10; round++) {
    double d = ComputeDistance(p0, p1, cs, unitsOut, unitsIn, method, methodUsed, 1);
    if (d != 0) {
      // A length of 10 against a measured 8 gives r = 0.25, so the segment grows by a quarter. The
      // loop ends once the relative error is below one millionth.
      double r = length / d - 1;
      if (std::fabs(r) < 1e-6) return;
      double dx = (p1->x - p0->x) * r, dy = (p1->y - p0->y) * r;
      if (symmetric) {
        dx /= 2;
        dy /= 2;
        p0->x -= dx;
        p0->y -= dy;
      }
      p1->x += dx;
      p1->y += dy;
      // Reaching the edge of the system ends the search, so the segment may come out shorter than
      // asked.
      if (symmetric && !IsPointInDblRect(p0, &limits)) {
        ClampPointToDblRect(p0, &limits);
        return;
      }
      if (!IsPointInDblRect(p1, &limits)) {
        ClampPointToDblRect(p1, &limits);
        return;
      }
    } else {
      // Coincident points have no direction, so p1 is nudged along the chosen axis by a hundredth
      // of p0's value, or by 1 at zero. The nudge goes towards zero: from latitude 90 it leads to
      // 89.1, not past the pole.
      double v = alongX ? p0->x : p0->y;
      double step = v == 0 ? 1.0 : v / 100.0;
      if (alongX) {
        p1->x -= step;
        if (symmetric) p0->x += step;
      } else {
        p1->y -= step;
        if (symmetric) p0->y += step;
      }
    }
  }
}

// Finds the coordinate extents along x and along y that each span the length at p. A length that
// is not positive, NaN included, yields -1 in both and a return of 0.
int SetIntSegmentLength(const IntPoint *p, double length, double *dx, double *dy, const CoordSys *cs, int unitsOut,
                        int method) {
  if (!(length > 0)) {
    if (dx) *dx = -1;
    if (dy) *dy = -1;
    return 0;
  }
  int unitsIn = CoordSysUnits(cs);
  DblPoint c;
  IntPointsToCoords(p, &c, cs, 1);
  DblPoint p0 = c, p1 = c;
  SetSegmentLength(&p0, &p1, cs, length, unitsOut, unitsIn, method, nullptr, 0, 0);
  if (dy) *dy = std::fabs(p1.y - p0.y);
  // The y search has moved p1, so the x search must start again from the untouched point.
  p0 = c;
  p1 = c;
  SetSegmentLength(&p0, &p1, cs, length, unitsOut, unitsIn, method, nullptr, 0, 1);
  if (dx) *dx = std::fabs(p1.x - p0.x);
  return 1;
}

// Solves the x and y parts of the length separately, then rescales the diagonal, as the parts need
// not combine to the exact length on a sphere. At 120 degrees and length 10 the x part is 5 and dx
// is made negative.
void IntOffsetForDistance(IntPoint *offset, const IntPoint *p, double angle, double length, int unitsOut, int method,
                          const CoordSys *cs) {
  double a = angle * kDegToRad;
  double cx = std::cos(a) * length, cy = std::sin(a) * length;
  double dx = 0, dy = 0, unused;
  if (cx != 0 && SetIntSegmentLength(p, std::fabs(cx), &dx, &unused, cs, unitsOut, method)) dx = cx < 0 ? -dx : dx;
  else dx = 0;
  if (cy != 0 && SetIntSegmentLength(p, std::fabs(cy), &unused, &dy, cs, unitsOut, method)) dy = cy < 0 ? -dy : dy;
  else dy = 0;
  DblPoint c;
  IntPointsToCoords(p, &c, cs, 1);
  DblPoint from = c, to = {c.x + dx, c.y + dy};
  if (dx != 0 || dy != 0)
    SetSegmentLength(&from, &to, cs, length, unitsOut, CoordSysUnits(cs), method, nullptr, 0, 1);
  IntPoint q;
  CoordsToIntPoints(&to, &q, cs, 1);
  // Subtracts in 64 bits so that points at opposite ends of the integer range do not overflow.
  offset->x = static_cast<std::int32_t>(static_cast<std::int64_t>(q.x) - p->x);
  offset->y = static_cast<std::int32_t>(static_cast<std::int64_t>(q.y) - p->y);
}

// Returns 0 for a method the system does not support, even when fix has replaced it, so callers
// can tell that it changed. Numbers other than 0 and 1 pass unchecked.
int CheckDistanceMethod(int *method, const CoordSys *cs, int *sphericalAllowed, int *cartesianAllowed, int fix) {
  int sph = 1, cart = 1;
  if (cs->projectionType == kProjNonEarth) sph = 0;
  else if (!IsProjection(cs)) cart = 0;
  if (sphericalAllowed) *sphericalAllowed = sph;
  if (cartesianAllowed) *cartesianAllowed = cart;
  bool ok = (*method == 0 && sph) || (*method == 1 && cart) || (*method != 0 && *method != 1);
  if (*method == 0 && !sph) {
    ok = false;
    if (fix) *method = 1;
  } else if (*method == 1 && !cart) {
    ok = false;
    if (fix) *method = 0;
  }
  return ok ? 1 : 0;
}

void InitUnitFormat(UnitFormat *format, int unit) {
  format->unit = static_cast<std::uint16_t>(unit);
  // The same value that DecimalsForStep returns when there is no usable step.
  format->decimals = 50;
  format->format = 4;
}

namespace {

int DecimalsForStep(double s) {
  if (!(s > 0)) return 50;
  double n = -std::log10(s);
  // Rounds the magnitude up: a step of 0.25 gives 1 decimal, 0.002 gives 3, and 250 gives -3,
  // meaning places left of the point.
  return n > 0 ? static_cast<int>(n + 0.999) : static_cast<int>(n - 0.999);
}

// Stores a negative count in the unsigned field as its 16-bit two's complement, so -2 becomes
// 65534.
std::uint16_t StoredDecimals(int d) { return static_cast<std::uint16_t>(d < 0 ? 65536 + d : d); }

// Each non-null format must come in with its unit set; decimals and format are filled in. The
// return value is the format code of the last one filled, in the order coord, dist, area, or 0 if
// all are null.
int PrecisionCore(const CoordSys *cs, const IntPoint *p, UnitFormat *coord, UnitFormat *dist, UnitFormat *area,
                  int method, int codeForDistance) {
  // Measures between the neighbours above and below and halves the result; the checks keep both
  // inside the object grid.
  IntPoint a = {p->x, p->y > -kObjectGridLimit ? p->y - 1 : p->y};
  IntPoint b = {p->x, p->y < kObjectGridLimit ? p->y + 1 : p->y};
  double step = ComputeIntDistance(&a, &b, cs, kUnitMile, method, nullptr, 0) * 0.5;
  int last = 0;
  if (coord) {
    DblPoint c[2];
    IntPointsToCoords(&a, &c[0], cs, 1);
    IntPointsToCoords(&b, &c[1], cs, 1);
    int from = CoordSysUnits(cs);
    ConvertPointBetweenUnits(&c[0], coord->unit, &c[0], from, cs);
    ConvertPointBetweenUnits(&c[1], coord->unit, &c[1], from, cs);
    double s = PlaneDistance(&c[0], &c[1]) * 0.5;
    int d = DecimalsForStep(s);
    // Degrees are never rounded more coarsely than to tens.
    if (coord->unit == kUnitDegree && d != 50 && d < -1) d = -1;
    coord->decimals = StoredDecimals(d);
    coord->format = s == 0 ? 3 : 10;
    last = coord->format;
  }
  if (dist) {
    double s;
    ConvertUnits(&s, dist->unit, step, kUnitMile);
    dist->decimals = StoredDecimals(DecimalsForStep(s));
    dist->format = static_cast<std::uint16_t>(s == 0 ? 3 : codeForDistance);
    last = dist->format;
  }
  if (area) {
    double s;
    // The area step is the square of the length step, so 0.01 mile needs 2 decimals but 0.0001
    // square mile needs 4.
    ConvertUnits(&s, area->unit, step * step, kUnitSqMile);
    area->decimals = StoredDecimals(DecimalsForStep(s));
    area->format = static_cast<std::uint16_t>(s == 0 ? 3 : codeForDistance);
    last = area->format;
  }
  return last;
}

}  // namespace

int GetCoordPrecision(const CoordSys *cs, const IntPoint *p, UnitFormat *coord, UnitFormat *dist, UnitFormat *area) {
  // A non-earth system has no sphere to measure on, so it must use the plane.
  int method = cs->projectionType == kProjNonEarth ? 1 : 0;
  return PrecisionCore(cs, p, coord, dist, area, method, 4);
}

int GetCoordPrecisionEx(const CoordSys *cs, const IntPoint *p, UnitFormat *coord, UnitFormat *dist, UnitFormat *area,
                        int method) {
  return PrecisionCore(cs, p, coord, dist, area, method, method == 1 ? 8 : 4);
}

}  // namespace cv

namespace cv {

// Moves along the meridian by a signed distance, positive towards increasing latitude. Without a
// system it assumes a sphere, as e2 is then 0.
double LatitudeAlongMeridian(const CoordSys *cs, double latitude, double metres) {
  const double a = cs && cs->ellipsoid.a > 0 ? cs->ellipsoid.a : 6378137.0;
  const double e2 = cs ? cs->ellipsoid.e2 : 0;
  const double toRadians = M_PI / 180;
  double c[4];
  InitMeridianSeries(a, e2, c);
  const double start = ClampValue(latitude, -90, 90) * toRadians;
  const double target = MeridianDistance(c, start) + metres;
  // Past a pole the latitude runs on beyond 90 degrees at the pole's rate: no place on
  // the earth, which the caller refuses.
  const double pole = MeridianDistance(c, M_PI / 2);
  // On a sphere of the default radius, going about 222,639 metres from latitude 89 returns 91.
  if (std::fabs(target) > pole) {
    const double poleRadius = a / std::sqrt(1 - e2);  // the meridian's curvature at a pole
    const double beyond = (std::fabs(target) - pole) / poleRadius / toRadians;
    return target > 0 ? 90 + beyond : -90 - beyond;
  }
  // Newton's steps on M(phi) = target, with M'(phi) the meridian's radius of curvature.
  double phi = start + metres / a;
  // The starting guess treats the meridian as a circle of radius a. Steps stop below 1e-14 radian,
  // under a tenth of a micrometre on the ground.
  for (int i = 0; i < 20; ++i) {
    const double s = std::sin(phi);
    const double w = 1 - e2 * s * s;
    const double step = (target - MeridianDistance(c, phi)) / (a * (1 - e2) / (w * std::sqrt(w)));
    phi += step;
    if (std::fabs(step) < 1e-14) break;
  }
  // Rounding could carry a target at the pole slightly past 90, which must stay reserved for
  // distances that really overshoot.
  return ClampValue(phi / toRadians, -90, 90);
}

}  // namespace cv

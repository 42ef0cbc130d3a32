// Albers Equal-Area Conic, ellipsoidal (type 9). Params: origin longitude, origin
// latitude, standard parallels 1 and 2, FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Converts between longitude/latitude in degrees and plane coordinates on an equal-area cone.
// InitAlbersConicProjection must run first, because the forward, inverse and scale functions only
// read the projConstants it fills. Forward goes from latitude to authalic q, then to a radius and
// angle about the apex, then to x and y; the inverse runs that chain backwards. For a cone with
// negative n the radii are negative too.
enum : int {
  kE = 0, kOneMinusE2, kInv2E, kSphere, kLambda0, kN, kAOverN, kN2OverA2, kCA, kRho0, kQp, kNegative,
  kAuth,  // 12..14
};

void InitAlbersConicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  bool sphere = e == 0.0;
  k[kE] = e;
  k[kOneMinusE2] = 1.0 - e2;
  k[kInv2E] = sphere ? 0.0 : 1.0 / (2.0 * e);
  k[kSphere] = sphere ? 1.0 : 0.0;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  double phi0 = ProjLatParam(cs, 1) * kDegToRad, phi1 = ProjLatParam(cs, 2) * kDegToRad,
         phi2 = ProjLatParam(cs, 3) * kDegToRad;
  // qp is q at the pole, the divisor that gives the sine of the authalic latitude. The formula
  // divides by e, so a sphere takes the limit, 2.
  double qp = sphere ? 2.0 : 1.0 - ((1.0 - e2) / (2.0 * e)) * std::log((1.0 - e) / (1.0 + e));
  double m1 = SmallM(e2, phi1), m2 = SmallM(e2, phi2);
  double q0 = AuthalicQ(e2, phi0), q1 = AuthalicQ(e2, phi1), q2 = AuthalicQ(e2, phi2);
  // Equal parallels would give 0/0; the limit is the sine of that one parallel.
  double n = (phi2 - phi1 == 0.0) ? std::sin(phi1) : (m1 * m1 - m2 * m2) / (q2 - q1);
  // Parallels such as 30 and -30 give n = 0, which the divisions below cannot take.
  if (n == 0.0 || !std::isfinite(n)) n = 1.0;
  double CA = m1 * m1 + n * q1;
  double r0 = CA - n * q0;
  k[kN] = n;
  k[kAOverN] = a / n;
  k[kN2OverA2] = n * n / (a * a);
  k[kCA] = CA;
  k[kRho0] = r0 <= 0.0 ? 0.0 : (a / n) * std::sqrt(r0);
  k[kQp] = qp;
  k[kNegative] = n < 0 ? 1.0 : 0.0;
  InitAuthalicSeries(e2, k + kAuth);
  cs->longitudeSpan = 90.0 / n;
}

void ProjectAlbersConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double q = AuthalicQ(e2, g.y);
    double r = k[kCA] - k[kN] * q;
    double rho = r <= 0.0 ? 0.0 : k[kAOverN] * std::sqrt(r);
    double theta = k[kN] * OriginRelativeLongitude(g.x, k[kLambda0]);
    double x = rho * std::sin(theta), y = k[kRho0] - rho * std::cos(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectAlbersConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    double dx = x, dy = k[kRho0] - y;
    // For n = -0.5, rho = -100 and theta = 0.1, dx is about -10 and dy about -99.5. Flipping both
    // makes atan2 return 0.1 instead of an angle half a turn away.
    if (k[kNegative] != 0.0) {
      dx = -dx;
      dy = -dy;
    }
    double rho = std::sqrt(x * x + (k[kRho0] - y) * (k[kRho0] - y));
    double theta = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dx, dy);
    double q = (k[kCA] - rho * rho * k[kN2OverA2]) / k[kN];
    double beta = SafeAsin(q / k[kQp]);
    DblPoint r = {k[kLambda0] + theta / k[kN], AuthalicToGeodetic(k + kAuth, beta)};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

double AlbersConicScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  double e2 = cs->ellipsoid.e2;
  // SmallM, the divisor below, reaches zero at the poles, so latitude stops just short of them.
  double phi = ClampValue(geo->y, -89.9999, 89.9999) * kDegToRad;
  double r = k[kCA] - k[kN] * AuthalicQ(e2, phi);
  if (r <= 0.0) return 0.0;
  // This is rho * n / (a * m), with rho * n = a * sqrt(r).
  return std::sqrt(r) / SmallM(e2, phi);
}

}  // namespace

const ProjectionEntry kAlbersConicEntry = {"Albers Equal-Area Conic", InitAlbersConicProjection,
                                           AlbersConicScaleFactor, UnprojectAlbersConic, ProjectAlbersConic,
                                           UnprojectRectConic, ProjectRectConic};

}  // namespace cv

// Krovak, oblique conformal conic on the conformal sphere, East-North orientation
// (type 32). Params: origin longitude, origin latitude, pseudo standard parallel,
// azimuth of the cone axis, FE, FN. The scale on the pseudo standard parallel is 0.9999.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Takes a point from the ellipsoid to a conformal sphere, turns the sphere so that the cone's axis
// becomes its pole, and unrolls the cone onto the plane. The forward loop and the scale function
// share these steps through KrovakCone; the inverse runs them backwards and has to iterate for the
// latitude. The constants come from the init step, which must run first. The prime meridian is
// added to longitudes on the way in and removed on the way out.
enum : int { kE = 0, kLambda0, kB, kT0, kU0, kA, kN, kRho0, kAlpha, kPhi0, kPhiP };

constexpr double kKrovakScale = 0.9999;
// When the limit is reached, the last estimate is returned without an error.
constexpr int kLatitudeSteps = 30;

void InitKrovakProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  // The origin is stored with the prime meridian added, so points must be shifted by the same
  // amount before the two are subtracted.
  cs->originLongitude = ClampValue(ProjParam(cs, 0) + cs->params.datum.primeMeridian, -360.0, 360.0);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad, phip = ProjLatParam(cs, 2) * kDegToRad;
  double s0 = std::sin(phi0), c0 = std::cos(phi0);
  // With e2 = 0 these constants fall away: B = 1, U0 = phi0 and T0 = 1, so the sphere maps onto
  // itself.
  double B = std::sqrt(1.0 + e2 * c0 * c0 * c0 * c0 / (1.0 - e2));
  double U0 = SafeAsin(s0 / B);
  k[kE] = e;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kB] = B;
  k[kU0] = U0;
  k[kT0] = std::tan(U0 / 2 + kPi / 4) * std::pow((1 + e * s0) / (1 - e * s0), e * B / 2) /
           std::pow(std::tan(phi0 / 2 + kPi / 4), B);
  // Radius of the sphere: the geometric mean of the two radii of curvature at the origin latitude.
  k[kA] = a * std::sqrt(1.0 - e2) / (1.0 - e2 * s0 * s0);
  k[kN] = std::sin(phip);
  k[kRho0] = kKrovakScale * k[kA] / std::tan(phip);
  k[kAlpha] = ProjParam(cs, 3) * kDegToRad;
  k[kPhi0] = phi0;
  k[kPhiP] = phip;
  cs->longitudeSpan = 90;
}

// V grows westwards: a point 1 degree east of the origin gets V = -B degrees. The minus sign on x
// in the forward loop turns that back into a positive easting.
void KrovakToSphere(const double *k, double lambda, double phi, double *U, double *V) {
  double e = k[kE], s = std::sin(phi);
  *U = 2.0 * std::atan(k[kT0] * std::pow(std::tan(phi / 2 + kPi / 4) * std::pow((1 - e * s) / (1 + e * s), e / 2), k[kB])) -
       kHalfPi;
  *V = k[kB] * (k[kLambda0] - lambda);
}

// This is the KrovakToSphere formula solved for phi, but phi remains in the eccentricity term on
// the right, so the result is just a better estimate.
double KrovakLatitudeStep(const double *k, double U, double phi) {
  double e = k[kE], s = std::sin(phi);
  return 2.0 * std::atan(std::pow(k[kT0], -1.0 / k[kB]) * std::pow(std::tan(U / 2 + kPi / 4), 1.0 / k[kB]) *
                         std::pow((1 + e * s) / (1 - e * s), e / 2)) -
         kHalfPi;
}

double KrovakFromSphere(const double *k, double U) {
  // The sphere latitude is a close first guess because the eccentricity is small.
  double phi = U, next = U;
  for (int i = 0; i < kLatitudeSteps; i++) {
    next = KrovakLatitudeStep(k, U, phi);
    // 1e-12 radians is about 6 micrometres on the Earth. A value that is not a number fails this
    // test, uses up the steps and is returned as it is.
    if (std::fabs(next - phi) <= 1e-12) break;
    phi = next;
  }
  return next;
}

// T and r of the cone for a point in radians (longitude already from Greenwich plus the
// prime meridian).
void KrovakCone(const double *k, double lambda, double phi, double *T, double *D, double *r) {
  double U, V;
  KrovakToSphere(k, lambda, phi, &U, &V);
  double alpha = k[kAlpha];
  // The axis meets the sphere at U = 90 degrees - alpha, V = 0; with alpha = 30 the cap is 60.
  // Beyond it on that meridian T would fall again while D stayed 0, folding the point back onto
  // the near side.
  if (U > kHalfPi - alpha) U = kHalfPi - alpha;
  *T = SafeAsin(std::cos(alpha) * std::sin(U) + std::sin(alpha) * std::cos(U) * std::cos(V));
  *D = SafeAsin(std::cos(U) * std::sin(V) / std::cos(*T));
  *r = k[kRho0] * std::pow(std::tan(k[kPhiP] / 2 + kPi / 4) / std::tan(*T / 2 + kPi / 4), k[kN]);
}

void ProjectKrovak(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double pm = cs->params.datum.primeMeridian, fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    DblPoint p = {in[i].x + pm, in[i].y}, g;
    LonLatDegreesToRadians(&p, &g);
    double T, D, r;
    KrovakCone(k, g.x, g.y, &T, &D, &r);
    double theta = k[kN] * D;
    double x = -r * std::sin(theta), y = -r * std::cos(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectKrovak(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double pm = cs->params.datum.primeMeridian, fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  const double alpha = k[kAlpha];
  for (int i = 0; i < count; i++) {
    // Both axes are negated here, as in the forward loop, so atan2 measures the angle from the
    // cone's central line.
    double x = -(in[i].x - fe), y = -(in[i].y - fn);
    UnitsToMetres(cs, &x, &y);
    double D = std::atan2(x, y) / k[kN];
    double r = std::sqrt(x * x + y * y);
    // At the apex r is 0, the power is infinite, its arctangent is 90 degrees and T becomes 90
    // degrees.
    double T = 2.0 * (std::atan(std::pow(k[kRho0] / r, 1.0 / k[kN]) * std::tan(k[kPhiP] / 2 + kPi / 4)) - kPi / 4);
    double U = SafeAsin(std::cos(alpha) * std::sin(T) - std::cos(D) * std::sin(alpha) * std::cos(T));
    double V = SafeAsin(std::cos(T) * std::sin(D) / std::cos(U));
    DblPoint rr = {k[kLambda0] - V / k[kB], KrovakFromSphere(k, U)}, deg;
    LonLatRadiansToDegrees(&rr, &deg);
    out[i].x = deg.x - pm;
    out[i].y = deg.y;
  }
}

double KrovakScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  DblPoint p = {geo->x + cs->params.datum.primeMeridian, geo->y}, g;
  LonLatDegreesToRadians(&p, &g);
  double T, D, r;
  KrovakCone(k, g.x, g.y, &T, &D, &r);
  double c = std::cos(T);
  if (c == 0.0) return 1.0;
  // On the pseudo standard parallel r = rho0 and the quotient reduces to 0.9999. At the apex the
  // cosine would be a zero divisor, hence the plain 1 above.
  return k[kN] * r / (k[kA] * c);
}

}  // namespace

const ProjectionEntry kKrovakEntry = {"Krovak", InitKrovakProjection, KrovakScaleFactor, UnprojectKrovak,
                                      ProjectKrovak, UnprojectRectKrovak, ProjectRectKrovak};

}  // namespace cv

// Double Stereographic (type 31): the ellipsoid mapped conformally onto a sphere of
// radius R (Gauss), then projected stereographically from that sphere. Params: origin
// longitude, origin latitude, scale factor (0 is kept), FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Projects in two conformal steps, with the sphere's longitude Lambda and latitude chi as the
// hand-over between them. InitDoubleStereographicProjection fits the sphere to the ellipsoid at
// the origin and must run before the rest. The forward and scale functions share
// ToConformalSphere, which is closed-form; the inverse leaves the plane first and then needs
// FromConformalSphere, which iterates for the latitude.
enum : int { kE = 0, kN, kC, kLambda0N, kChi0, kR, kK0 };

constexpr int kLatitudeIterations = 30;

// Ellipsoidal correction to tan(phi/2 + pi/4) in the conformal latitude. It is 1 when e is 0 and
// on the equator.
double SFactor(double e, double phi) {
  double s = std::sin(phi);
  return std::pow((1.0 - e * s) / (1.0 + e * s), e / 2);
}

void InitDoubleStereographicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad;
  double c0 = std::cos(phi0), s0 = std::sin(phi0);
  double n = std::sqrt(1.0 + e2 * c0 * c0 * c0 * c0 / (1.0 - e2));
  double chi0 = SafeAsin(s0 / n);
  // Chosen so that phi0 maps exactly to chi0. On a sphere away from the poles n = 1, chi0 = phi0
  // and c = 1, so the first step changes nothing.
  double c = std::tan(chi0 / 2 + kPi / 4) / std::pow(std::tan(phi0 / 2 + kPi / 4) * SFactor(e, phi0), n);
  double w = 1.0 - e2 * s0 * s0;
  double rho0 = a * (1.0 - e2) / (w * std::sqrt(w)), nu0 = a / std::sqrt(w);
  k[kE] = e;
  k[kN] = n;
  k[kC] = c;
  // Already multiplied by n, so it can be subtracted directly from Lambda, which ToConformalSphere
  // leaves measured from longitude zero.
  k[kLambda0N] = n * cs->originLongitude * kDegToRad;
  k[kChi0] = chi0;
  // Geometric mean of the two radii of curvature at the origin.
  k[kR] = std::sqrt(rho0 * nu0);
  k[kK0] = ProjParam(cs, 2);
  cs->longitudeSpan = 90;
}

void ToConformalSphere(const double *k, double lambda, double phi, double *Lambda, double *chi) {
  *chi = 2.0 * std::atan(k[kC] * std::pow(std::tan(phi / 2 + kPi / 4) * SFactor(k[kE], phi), k[kN])) - kHalfPi;
  *Lambda = k[kN] * lambda;
}

// One Newton step on g(phi) = c (T S(phi))^n - tan(chi/2 + pi/4).
double DoubleStereoLatitudeStep(const double *k, double e2, double chi, double phi) {
  double e = k[kE], n = k[kN], c = k[kC];
  double T = std::tan(phi / 2 + kPi / 4), S = SFactor(e, phi);
  double g = c * std::pow(T * S, n) - std::tan(chi / 2 + kPi / 4);
  double sec = 1.0 / std::cos(phi / 2 + kPi / 4);
  double s = std::sin(phi);
  // Chain rule on T * S: the derivative of T is sec^2 / 2, and that of S is -S * e2 * cos(phi) /
  // (1 - e2 * s^2).
  double gp = n * c * std::pow(T * S, n - 1) * S * (sec * sec / 2 - e2 * std::cos(phi) * T / (1.0 - e2 * s * s));
  // With no slope there is no step; returning phi unchanged makes the caller's loop stop as
  // converged.
  if (gp == 0.0) return phi;
  return phi - g / gp;
}

bool FromConformalSphere(const double *k, double e2, double Lambda, double chi, double *lambda, double *phi) {
  // chi lies close to phi on an ellipsoid of small eccentricity, which makes it a good first
  // guess.
  double p = chi;
  bool converged = false;
  for (int i = 0; i < kLatitudeIterations; i++) {
    double next = DoubleStereoLatitudeStep(k, e2, chi, p);
    bool done = std::fabs(next - p) <= 1e-12;
    p = next;
    if (done) {
      converged = true;
      break;
    }
  }
  *phi = p;
  *lambda = Lambda / k[kN];
  // A finite value after the last iteration still counts as success. NaN never passes the
  // tolerance test, so it uses up the loop and returns false.
  return converged || std::isfinite(p);
}

void ProjectDoubleStereographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  const double sc0 = std::sin(k[kChi0]), cc0 = std::cos(k[kChi0]);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double Lambda, chi;
    ToConformalSphere(k, g.x, g.y, &Lambda, &chi);
    double dL = Lambda - k[kLambda0N];
    double B = 1.0 + std::sin(chi) * sc0 + std::cos(chi) * cc0 * std::cos(dL);
    // B falls to zero at the point opposite the centre of the projection.
    if (B == 0.0) B = 1.0;
    double x = 2.0 * k[kR] * k[kK0] * std::cos(chi) * std::sin(dL) / B;
    double y = 2.0 * k[kR] * k[kK0] * (cc0 * std::sin(chi) - sc0 * std::cos(chi) * std::cos(dL)) / B;
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectDoubleStereographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  const double sc0 = std::sin(k[kChi0]), cc0 = std::cos(k[kChi0]);
  bool failed = false;
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    x /= k[kK0];
    y /= k[kK0];
    double rho = std::sqrt(x * x + y * y);
    // Inverts rho = 2R * tan(c / 2): rho = 2R gives c = 90 degrees.
    double c = 2.0 * std::atan(rho / (2.0 * k[kR]));
    double ux = 1.0, uy = 0.0;
    // At rho = 0 the direction is 0/0, but sin(c) is 0 and cancels it. An infinite rho would give
    // inf/inf, so the fixed direction stays.
    if (rho != 0.0 && std::isfinite(rho)) {
      ux = x / rho;
      uy = y / rho;
    }
    double chi = SafeAsin(std::cos(c) * sc0 + std::sin(c) * cc0 * uy);
    double cchi = std::cos(chi);
    double Lambda = cchi == 0.0 ? k[kLambda0N] : k[kLambda0N] + SafeAsin(std::sin(c) * ux / cchi);
    double lambda, phi;
    if (!FromConformalSphere(k, e2, Lambda, chi, &lambda, &phi)) failed = true;
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
  // One report covers the whole batch; points that failed have still been written.
  if (failed) ReportIterationFailure("Double Stereographic");
}

double DoubleStereographicScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  DblPoint g;
  LonLatDegreesToRadians(geo, &g);
  double Lambda, chi;
  ToConformalSphere(k, g.x, g.y, &Lambda, &chi);
  double dL = Lambda - k[kLambda0N];
  double B = 1.0 + std::sin(chi) * std::sin(k[kChi0]) + std::cos(chi) * std::cos(k[kChi0]) * std::cos(dL);
  if (B == 0.0) B = 1.0;
  double s = std::sin(g.y);
  double W = std::sqrt(1.0 - cs->ellipsoid.e2 * s * s);
  double den = (cs->ellipsoid.a / W) * std::cos(g.y) * B;
  if (std::cos(g.y) * B == 0.0) return 1.0;
  // At the origin B is 2 and n * R * cos(chi) equals (a / W) * cos(phi), so the result is the
  // scale factor kK0.
  return 2.0 * k[kK0] * k[kN] * k[kR] * std::cos(chi) / den;
}

}  // namespace

const ProjectionEntry kDoubleStereographicEntry = {
    "Double Stereographic", InitDoubleStereographicProjection, DoubleStereographicScaleFactor,
    UnprojectDoubleStereographic, ProjectDoubleStereographic, UnprojectRectAzimuthal, ProjectRectAzimuthal};

}  // namespace cv

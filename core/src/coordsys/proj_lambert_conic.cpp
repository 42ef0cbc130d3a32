// Lambert Conformal Conic, ellipsoidal (type 3), and its Belgium 1972 variant (type 19),
// which turns the cone by a fixed small angle. Params: origin longitude, origin latitude,
// standard parallels 1 and 2, FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps parallels to arcs about a common apex and meridians to straight lines through it. The init
// step turns the parallels into the cone constant n and a radius factor, which must be stored
// before the other functions run. LambertT and LambertRho give the radius for the forward loop,
// the scale function and the init step alike; the inverse solves the same relation for the
// conformal latitude. For a southern cone n, the factor and the radius are all negative, and the
// loops rely on those signs agreeing.
enum : int { kE = 0, kLambda0, kN, kInvN, kAF, kRho0, kNegative, kBelgium, kConf /* 8..11 */ };

constexpr double kBelgiumRotation = 0.0001420431363598774;

double LambertT(double e, double phi) {
  double s = std::sin(phi);
  if (1.0 + s == 0.0 || 1.0 - e * s == 0.0) return kProjInfinite;
  return std::sqrt(std::pow((1.0 + e * s) / (1.0 - e * s), e) * (1.0 - s) / (1.0 + s));
}

// aF t^n, with the stand-in for an infinite radius of a southern cone at its pole.
double LambertRho(const double *k, double t) {
  if (k[kNegative] != 0.0 && t == 0.0) return k[kAF] * kProjInfinite;
  return k[kAF] * std::pow(t, k[kN]);
}

void InitLambertConicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad, phi1 = ProjLatParam(cs, 2) * kDegToRad,
         phi2 = ProjLatParam(cs, 3) * kDegToRad;
  double m1 = SmallM(e2, phi1), m2 = SmallM(e2, phi2);
  double t0 = LambertT(e, phi0), t1 = LambertT(e, phi1), t2 = LambertT(e, phi2);
  double n = 0;
  // The two-parallel formula is 0/0 for equal parallels and takes the logarithm of 0 at a pole, so
  // those cases use a single parallel.
  bool general = phi1 != phi2 && m1 != 0.0 && m2 != 0.0 && t1 != 0.0 && t2 != 0.0;
  if (general) {
    double dl = std::log(t1) - std::log(t2);
    if (dl != 0.0)
      n = (std::log(m1) - std::log(m2)) / dl;
    else
      general = false;
  }
  // Cone touching at the first parallel: 30 degrees gives n = 0.5.
  if (!general) n = std::sin(phi1);
  // Parallels such as 20 and -20 have equal m and give n = 0, by which the lines below would
  // divide; 1 is used instead.
  if (n == 0.0 || !std::isfinite(n)) n = 1.0;
  k[kE] = e;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kN] = n;
  k[kInvN] = 1.0 / n;
  k[kNegative] = n < 0 ? 1.0 : 0.0;
  double nt1 = (n < 0 && t1 == 0.0) ? n * kProjInfinite : n * std::pow(t1, n);
  // With the first parallel at the north pole t1 and m1 vanish together, so aF falls back to a.
  k[kAF] = nt1 == 0.0 ? a : a * m1 / nt1;
  // LambertRho reads n, aF and the sign flag from k, so those must be stored first.
  k[kRho0] = LambertRho(k, t0);
  k[kBelgium] = cs->projectionType == kProjLambertConicBelgium ? 1.0 : 0.0;
  InitConformalSeries(e2, k + kConf);
  cs->longitudeSpan = 90.0 / n;
}

void ProjectLambertConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double rho = LambertRho(k, LambertT(k[kE], g.y));
    // A whole extra turn does not cancel on a cone: with n = 0.5, 360 degrees more would swing the
    // point by 180.
    double theta = k[kN] * OriginRelativeLongitude(g.x, k[kLambda0]);
    // About 29.3 arc seconds, taken off after the multiplication by n; the inverse adds it back
    // before dividing by n.
    if (k[kBelgium] != 0.0) theta -= kBelgiumRotation;
    double x = rho * std::sin(theta), y = k[kRho0] - rho * std::cos(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectLambertConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    double dx = x, dy = k[kRho0] - y;
    double rho = std::sqrt(dx * dx + dy * dy);
    if (k[kNegative] != 0.0) {
      // Without the flip atan2 would be half a turn out. The negative radius also makes the ratio
      // to the negative aF positive, as the power needs.
      dx = -dx;
      dy = -dy;
      rho = -rho;  // the radius of a southern cone carries the sign of n
    }
    double theta = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dx, dy);
    if (k[kBelgium] != 0.0) theta += kBelgiumRotation;
    double ratio = rho / k[kAF];
    double chi;
    // The apex of a southern cone is the south pole; this avoids raising 0 to a negative power.
    if (k[kNegative] != 0.0 && ratio == 0.0)
      chi = -kHalfPi;
    else
      chi = kHalfPi - 2.0 * std::atan(std::pow(ratio, k[kInvN]));
    DblPoint r = {k[kLambda0] + theta / k[kN], ConformalToGeodetic(k + kConf, chi)};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

double LambertConicScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  // Stopping 0.0001 degrees short of the poles keeps the divisor m away from 0.
  double phi = ClampValue(geo->y, -89.9999, 89.9999) * kDegToRad;
  double rho = LambertRho(k, LambertT(k[kE], phi));
  // On the first standard parallel rho * n equals a * m1, so the result is 1.
  return rho * k[kN] / (cs->ellipsoid.a * SmallM(cs->ellipsoid.e2, phi));
}

}  // namespace

const ProjectionEntry kLambertConicEntry = {"Lambert Conformal Conic", InitLambertConicProjection,
                                            LambertConicScaleFactor, UnprojectLambertConic, ProjectLambertConic,
                                            UnprojectRectConic, ProjectRectConic};

}  // namespace cv

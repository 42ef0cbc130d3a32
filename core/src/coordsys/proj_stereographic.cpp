// Stereographic, ellipsoidal through the conformal latitude (type 20); polar when the
// origin latitude is a pole. Params: origin longitude, origin latitude, scale factor
// (0 means 1), FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps the ellipsoid to a conformal sphere and that sphere to a plane, with separate formulas for
// a polar and an oblique origin. The init function picks the case and stores it in these slots,
// which the forward, the inverse and the scale factor then read. A south polar origin is mirrored
// to the north, so each of the three flips the signs of its input, and the two conversions flip
// their results back.
enum : int { kE = 0, kLambda0, kPolar, kSouth, kChi0, kSinChi0, kCosChi0, kTwoAK0M0, kPolarFactor, kConf /* 9..12 */ };

// The latitude on the sphere that keeps angles true; with e = 0 the power is 1 and chi equals phi.
double ConformalLatitude(double e, double phi) {
  double s = std::sin(phi);
  return 2.0 * std::atan(std::tan(kPi / 4 + phi / 2) * std::pow((1.0 - e * s) / (1.0 + e * s), e / 2)) - kHalfPi;
}

void InitStereographicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  double lat0 = ProjLatParam(cs, 1);
  double k0 = ProjParam(cs, 2) == 0.0 ? 1.0 : ProjParam(cs, 2);
  double phi0 = lat0 * kDegToRad, lambda0 = cs->originLongitude * kDegToRad;
  // The cosine of 90 degrees converted to radians comes out near 6e-17 rather than 0, so the
  // comparisons in degrees are what catch the poles.
  bool polar = lat0 == 90.0 || lat0 == -90.0 || std::cos(phi0) == 0.0;
  bool south = polar && lat0 < 0;
  if (south) {
    lambda0 = -lambda0;
    phi0 = -phi0;
  }
  k[kE] = e;
  k[kLambda0] = lambda0;
  k[kPolar] = polar ? 1.0 : 0.0;
  k[kSouth] = south ? 1.0 : 0.0;
  k[kChi0] = ConformalLatitude(e, phi0);
  k[kSinChi0] = std::sin(k[kChi0]);
  k[kCosChi0] = std::cos(k[kChi0]);
  k[kTwoAK0M0] = 2.0 * a * k0 * SmallM(e2, phi0);
  // Takes the place of kTwoAK0M0 at a pole, where the parallel of the origin shrinks to nothing.
  // With e = 0 it is 2 * a * k0.
  k[kPolarFactor] = 2.0 * a * k0 / std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
  InitConformalSeries(e2, k + kConf);
  cs->longitudeSpan = 90;
}

// Equals tan(pi/4 - chi/2): 0 at the north pole and 1 on the equator, which therefore lies at a
// distance of kPolarFactor from the centre.
double PolarT(double e, double phi) {
  double s = std::sin(phi);
  return std::tan(kPi / 4 - phi / 2) / std::pow((1.0 - e * s) / (1.0 + e * s), e / 2);
}

// The oblique A factor (1e9 where its denominator vanishes).
double ObliqueA(const double *k, double chi, double dl) {
  // The bracket vanishes at the point opposite the origin. On a sphere with the origin on the
  // equator it is 2 at the origin and 1 at 90 degrees away.
  double den = k[kCosChi0] * (1.0 + k[kSinChi0] * std::sin(chi) + k[kCosChi0] * std::cos(chi) * std::cos(dl));
  return den == 0.0 ? kProjInfinite : k[kTwoAK0M0] / den;
}

void ProjectStereographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  const double sign = k[kSouth] != 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double lambda = sign * g.x, phi = sign * g.y, dl = lambda - k[kLambda0];
    double x, y;
    if (k[kPolar] != 0.0) {
      double rho = k[kPolarFactor] * PolarT(k[kE], phi);
      x = rho * std::sin(dl);
      y = -rho * std::cos(dl);
    } else {
      double chi = ConformalLatitude(k[kE], phi);
      double A = ObliqueA(k, chi, dl);
      x = A * std::cos(chi) * std::sin(dl);
      y = A * (k[kCosChi0] * std::sin(chi) - k[kSinChi0] * std::cos(chi) * std::cos(dl));
    }
    // Undoes the mirroring before the false origin is added, since FE and FN are not mirrored.
    x *= sign;
    y *= sign;
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectStereographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  const double sign = k[kSouth] != 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    x *= sign;
    y *= sign;
    double rho = std::sqrt(x * x + y * y);
    double chi, lambda;
    // At the centre the direction is undefined, and the oblique formula would divide by rho.
    if (rho == 0.0) {
      chi = k[kChi0];
      lambda = k[kLambda0];
    } else if (k[kPolar] != 0.0) {
      chi = kHalfPi - 2.0 * std::atan(rho / k[kPolarFactor]);
      lambda = k[kLambda0] + std::atan2(x, -y);
    } else {
      // ce is the angular distance from the origin on the conformal sphere; a rho of k[kTwoAK0M0]
      // / k[kCosChi0] gives 2 atan(1), or 90 degrees.
      double ce = 2.0 * std::atan2(rho * k[kCosChi0], k[kTwoAK0M0]);
      double sc = std::sin(ce), cc = std::cos(ce);
      chi = SafeAsin(cc * k[kSinChi0] + y * sc * k[kCosChi0] / rho);
      double u = x * sc, v = rho * k[kCosChi0] * cc - y * k[kSinChi0] * sc;
      lambda = (u == 0.0 && v == 0.0) ? k[kLambda0] : k[kLambda0] + std::atan2(u, v);
    }
    // k[kLambda0] is stored mirrored for a south origin, so the sign applies to the whole sum.
    DblPoint r = {sign * lambda, sign * ConformalToGeodetic(k + kConf, chi)};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

double StereographicScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  const double sign = k[kSouth] != 0.0 ? -1.0 : 1.0;
  // Both the map radius and the parallel's length vanish at the pole, so the scale is taken
  // slightly short of it.
  double phi = sign * ClampValue(geo->y, -89.9999, 89.9999) * kDegToRad;
  double lambda = sign * ClampValue(geo->x, -360.0, 360.0) * kDegToRad;
  double am = cs->ellipsoid.a * SmallM(cs->ellipsoid.e2, phi);
  if (k[kPolar] != 0.0) return k[kPolarFactor] * PolarT(k[kE], phi) / am;
  double chi = ConformalLatitude(k[kE], phi);
  return ObliqueA(k, chi, lambda - k[kLambda0]) * std::cos(chi) / am;
}

}  // namespace

const ProjectionEntry kStereographicEntry = {"Stereographic", InitStereographicProjection, StereographicScaleFactor,
                                             UnprojectStereographic, ProjectStereographic, UnprojectRectAzimuthal,
                                             ProjectRectAzimuthal};

}  // namespace cv

// Hotine Oblique Mercator, ellipsoidal, the centre line given by a point and its azimuth
// (type 7); u is counted from the natural origin. Params: longitude of the centre,
// latitude of the centre, azimuth, scale factor (0 means 1), FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps the ellipsoid onto axes u, along the centre line, and v, across it, then turns them by the
// azimuth into easting and northing. The init step reduces the parameters to constants in
// projConstants and must run before the other functions. The forward loop and the scale function
// both obtain u and v from HotineUV, while the inverse undoes the same formulas step by step.
// False offsets are applied outside the unit conversion, so they count in the record's units.
enum : int {
  kE = 0, kLambda0, kA, kB, kEE, kSinAlpha, kCosAlpha, kGamma0, kSinGamma0, kCosGamma0, kConf /* 10..13 */
};

double HotineT(double e, double phi) {
  double s = std::sin(phi);
  if (1.0 + s == 0.0) return kProjInfinite;
  return std::sqrt(std::pow((1.0 + e * s) / (1.0 - e * s), e) * (1.0 - s) / (1.0 + s));
}

void InitHotineObliqueProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  double lambdac = cs->originLongitude * kDegToRad;
  double phic = ProjLatParam(cs, 1) * kDegToRad;
  double alpha = ClampValue(ProjParam(cs, 2), -360.0, 360.0) * kDegToRad;
  double k0 = ProjParam(cs, 3) == 0.0 ? 1.0 : ProjParam(cs, 3);
  double s = std::sin(phic), c = std::cos(phic);
  double B = std::sqrt(1.0 + e2 * c * c * c * c / (1.0 - e2));
  double A = a * B * k0 * std::sqrt(1.0 - e2) / (1.0 - e2 * s * s);
  double t0 = HotineT(e, phic);
  double den = c * std::sqrt(1.0 - e2 * s * s);
  double D = den == 0.0 ? kProjInfinite : B * std::sqrt(1.0 - e2) / den;
  // In theory D is at least 1, and exactly 1 for a centre on the equator, where B = 1 / sqrt(1 -
  // e2). Rounding can take it just below, and the root on the next line would then not be a
  // number.
  if (D * D < 1.0) D = 1.0;
  double root = std::sqrt(D * D - 1.0);
  // The two choices are reciprocals, since (D + root) * (D - root) = 1, so the sign of the root
  // tells a northern centre from a southern one.
  double F = phic > 0 ? D + root : D - root;
  double E = F * std::pow(t0, B);
  // For a centre close to the south pole D is so large that D - root rounds to 0, and 1 / F has to
  // be avoided.
  double G = F == 0.0 ? -kProjInfinite : (F - 1.0 / F) / 2.0;
  double gamma0 = SafeAsin(std::sin(alpha) / D);
  k[kE] = e;
  // This is where the centre line meets the equator, not the longitude of the centre. The two
  // agree for a centre on the equator: D = 1, F = 1, G = 0.
  k[kLambda0] = lambdac - SafeAsin(G * std::tan(gamma0)) / B;
  k[kA] = A;
  k[kB] = B;
  k[kEE] = E;
  k[kSinAlpha] = std::sin(alpha);
  k[kCosAlpha] = std::cos(alpha);
  k[kGamma0] = gamma0;
  k[kSinGamma0] = std::sin(gamma0);
  k[kCosGamma0] = std::cos(gamma0);
  InitConformalSeries(e2, k + kConf);
  cs->longitudeSpan = 0;
}

// (u, v) of a point in radians.
void HotineUV(const double *k, double lambda, double phi, double *u, double *v) {
  const double A = k[kA], B = k[kB];
  double s = std::sin(phi), dl = lambda - k[kLambda0];
  // At a pole t is 0 or infinite and the general formulas break down, so u and v come from closed
  // forms. For a positive gamma0 the north pole gets tan below 1 and a negative v, the south pole
  // a positive one.
  if (s == 1.0 || s == -1.0) {
    *u = A * phi / B;
    double t = std::tan(kPi / 4 + (s == 1.0 ? -1.0 : 1.0) * k[kGamma0] / 2);
    *v = t > 0 ? (A / B) * std::log(t) : -kProjInfinite;
    return;
  }
  double t = HotineT(k[kE], phi);
  double tb = std::pow(t, B);
  double Q = tb == 0.0 ? HUGE_VAL : k[kEE] / tb;
  double S, T;
  if (Q == 0.0) {
    S = -kProjInfinite;
    T = kProjInfinite;
  } else {
    // S and T are the hyperbolic sine and cosine of log Q, so T is at least 1 and can be divided
    // by.
    S = (Q - 1.0 / Q) / 2;
    T = (Q + 1.0 / Q) / 2;
  }
  double V = std::sin(B * dl);
  double U = (S * k[kSinGamma0] - V * k[kCosGamma0]) / T;
  if (U == 1.0)
    *v = -kProjInfinite;
  else if (U == -1.0)
    *v = kProjInfinite;
  else
    *v = (A / (2 * B)) * std::log((1 - U) / (1 + U));
  double cbl = std::cos(B * dl);
  *u = cbl == 0.0 ? A * B * dl : (A / B) * std::atan2(S * k[kCosGamma0] + V * k[kSinGamma0], cbl);
}

void ProjectHotineOblique(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double u, v;
    HotineUV(k, g.x, g.y, &u, &v);
    // With azimuth 0 this gives x = v, y = u; with azimuth 90 it gives x = u, y = -v.
    double x = v * k[kCosAlpha] + u * k[kSinAlpha], y = u * k[kCosAlpha] - v * k[kSinAlpha];
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectHotineOblique(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double A = k[kA], B = k[kB], fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    // The offsets come off before the unit conversion, mirroring the forward order.
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    // The bound keeps u and v finite; the sine of an infinite argument would not be a number.
    x = ClampValue(x, -1e9, 1e9);
    y = ClampValue(y, -1e9, 1e9);
    double v = x * k[kCosAlpha] - y * k[kSinAlpha];
    double u = y * k[kCosAlpha] + x * k[kSinAlpha];
    double w = -B * v / A;
    // Q is divided by on the next line and must stay inside the range of a double, which exp
    // leaves near w = 709.
    double Q = w < -307 ? kProjTiny : (w > 308 ? kProjInfinite : std::exp(w));
    double S = (Q - 1.0 / Q) / 2, T = (Q + 1.0 / Q) / 2;
    double V = std::sin(B * u / A);
    double U = (V * k[kCosGamma0] + S * k[kSinGamma0]) / T;
    double lambda, phi;
    // These ends are the poles, where the ratio below would degenerate and longitude has no
    // meaning, so lambda0 is returned.
    if (U >= 1.0 || U <= -1.0) {
      lambda = k[kLambda0];
      phi = U > 0 ? kHalfPi : -kHalfPi;
    } else {
      // Solves Q = E / t^B for t, then turns t into the conformal latitude: t = 1 gives 0 and t =
      // 0 gives 90 degrees.
      double t = std::pow(k[kEE] / std::sqrt((1 + U) / (1 - U)), 1.0 / B);
      double chi = kHalfPi - 2.0 * std::atan(t);
      double p = S * k[kCosGamma0] - V * k[kSinGamma0], q = std::cos(B * u / A);
      lambda = (p == 0.0 && q == 0.0) ? k[kLambda0] : k[kLambda0] - std::atan2(p, q) / B;
      phi = ConformalToGeodetic(k + kConf, chi);
    }
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double HotineObliqueScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  DblPoint g;
  LonLatDegreesToRadians(geo, &g);
  double u, v;
  HotineUV(k, g.x, g.y, &u, &v);
  double s = std::sin(g.y);
  double den = cs->ellipsoid.a * std::cos(g.y) * std::cos(k[kB] * (g.x - k[kLambda0]));
  if (den == 0.0) return kProjInfinite;
  return k[kA] * std::cos(k[kB] * u / k[kA]) * std::sqrt(1.0 - cs->ellipsoid.e2 * s * s) / den;
}

}  // namespace

const ProjectionEntry kHotineObliqueEntry = {"Hotine Oblique Mercator", InitHotineObliqueProjection,
                                             HotineObliqueScaleFactor, UnprojectHotineOblique,
                                             ProjectHotineOblique, UnprojectRectHotineOblique,
                                             ProjectRectHotineOblique};

}  // namespace cv

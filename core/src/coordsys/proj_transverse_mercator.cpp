// Transverse Mercator, ellipsoidal (type 8) and by the Krueger n-series as earlier
// versions of the system stored it (type 24). Params: origin longitude, origin latitude,
// scale factor, FE, FN.
//
// Both compute with the Krueger n-series, which type 8 takes to six terms and keeps to
// well under a millimetre 60 degrees from the central meridian. Snyder's power series in the longitude difference, which the type 8
// formulas of the literature give, drift away from the projection with the distance from
// the central meridian (1.6 m at 10 degrees, 240 m at 20, 5 km at 30), and GDAL writes
// every UTM table as type 8: a state measured or drawn from such a table would be off by
// as much. Type 8 applies its scale factor and origin latitude to the series (within a
// zone the coordinates are those of Snyder's series to the millimetre), and a place more
// than kTransverseMercatorReach degrees of longitude from the central meridian has no
// position in it (the forward gives not a number; the poles always have one).
//
// Type 24 projects as if the scale factor were 1 and the origin latitude 0, whatever the
// parameters say: coordinates stored by earlier versions of the system were made that
// way, and applying the parameters now would move them (by 400 ppm for a UTM-style 0.9996).
// Its scale-factor function, shared with type 8, does apply the scale factor parameter, so
// for type 24 the reported scale and the coordinates disagree when that parameter is not 1.
//
// The Krueger series are summed by Clenshaw's recurrence on one complex argument: the
// double angles come from the sines and cosines already at hand, so a forward point costs
// two sine-cosine pairs, an atanh and an exp for the conformal latitude, and one atan2 and
// one atanh for the Gauss-Schreiber step.
#include <cmath>
#include <limits>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

enum : int {
  kEp2 = 0,      // e'2
  kLambda0 = 1,
  kK0 = 2,
  kKrugerM0 = 3,  // type 8: the series' northing of the origin latitude (metres, k0 = 1)
  kE = 4,
  kN = 5,
  kAp = 6,       // A'
  kSmallE = 7,   // 1 when e2 <= 0.01: the conformal latitude by short power series
  kConf = 8,     // 8..11 conformal-latitude series, the start of the inverse's solver
  kTerms = 12,   // the number of terms of the two series
  kBeta = 13,    // 13..18 the forward series
  kDelta = 19,   // 19..24 the inverse series
  kMer = 25,     // 25..28 Snyder's meridian series, for the default bounds of type 8
  kM0 = 29,      // Snyder's meridian distance of the origin latitude
};

// Type 24 sums the four terms of its published series (to n^4); type 8 six (to n^6,
// Karney's), which keep the projection to well under a millimetre 60 degrees out, where
// the fifth term still weighs two centimetres.
constexpr int kKrugerTerms = 4;
constexpr int kWideKrugerTerms = 6;

// sinh v and cosh v from one expm1, exact to rounding for small v as well.
void SinhCosh(double v, double *sh, double *ch) {
  const double t = std::expm1(v), u = t + 1.0;
  *sh = 0.5 * t * ((t + 2.0) / u);
  *ch = *sh + 1.0 / u;
}

// sinh w and cosh w of w = e atanh(e s), the step between the geodetic and the conformal
// latitude (s the sine of the geodetic latitude). For the Earth's ellipsoids (e2 <= 0.01)
// by power series: w = e2 s (1 + q/3 + q^2/5 + ...) with q = e2 s^2 <= 0.01, where nine
// terms leave less than 1e-17 of w, and |w| < 0.011, where five terms of sinh and cosh do.
void ConformalStep(const double *k, double s, double *shw, double *chw) {
  const double e = k[kE];
  if (k[kSmallE] == 0.0) {
    SinhCosh(e * std::atanh(e * s), shw, chw);
    return;
  }
  // 1 / (2j + 1), and the Taylor coefficients 1 / (2j + 1)! and 1 / (2j)!.
  static constexpr double kOdd[9] = {1.0,       1.0 / 3,  1.0 / 5,  1.0 / 7, 1.0 / 9,
                                     1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17};
  static constexpr double kSinh[5] = {1.0, 1.0 / 6, 1.0 / 120, 1.0 / 5040, 1.0 / 362880};
  static constexpr double kCosh[5] = {1.0, 1.0 / 2, 1.0 / 24, 1.0 / 720, 1.0 / 40320};
  const double e2 = e * e, q = e2 * s * s;
  double sum = kOdd[8];
  for (int j = 7; j >= 0; j--) sum = sum * q + kOdd[j];
  const double w = e2 * s * sum, w2 = w * w;
  double sh = kSinh[4], ch = kCosh[4];
  for (int j = 3; j >= 0; j--) {
    sh = sh * w2 + kSinh[j];
    ch = ch * w2 + kCosh[j];
  }
  *shw = w * sh;
  *chw = ch;
}

// Sum over j = 1..terms of c[j-1] sin(2 j z) for z = xi + i eta, given sin 2xi, cos 2xi,
// sinh 2eta and cosh 2eta: Clenshaw's recurrence b_j = c_j + 2 cos(2z) b_(j+1) - b_(j+2),
// the sum being b_1 sin(2z). Real part into *re, imaginary part into *im.
void KrugerClenshaw(const double *c, int terms, double s2x, double c2x, double sh2y, double ch2y, double *re,
                    double *im) {
  // 2 cos(2z) and sin(2z).
  const double ar = 2.0 * c2x * ch2y, ai = -2.0 * s2x * sh2y;
  double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
  for (int j = terms - 1; j >= 0; j--) {
    double br = c[j] + (ar * b1r - ai * b1i) - b2r;
    double bi = (ar * b1i + ai * b1r) - b2i;
    b2r = b1r;
    b2i = b1i;
    b1r = br;
    b1i = bi;
  }
  const double sr = s2x * ch2y, si = c2x * sh2y;
  *re = b1r * sr - b1i * si;
  *im = b1r * si + b1i * sr;
}

void InitKrugerOrigin(CoordSys *cs);

void InitTransverseMercatorProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, f = cs->ellipsoid.f;
  SetOriginLongitudeFromParam(cs);
  k[kEp2] = e2 / (1.0 - e2);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kK0] = ProjParam(cs, 2) == 0.0 ? 1.0 : ProjParam(cs, 2);
  cs->longitudeSpan = 0;
  const double n = f / (2.0 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  k[kE] = std::sqrt(e2);
  k[kSmallE] = e2 <= 0.01 ? 1.0 : 0.0;
  InitConformalSeries(e2, k + kConf);
  InitMeridianSeries(a, e2, k + kMer);
  k[kM0] = MeridianDistance(k + kMer, ProjLatParam(cs, 1) * kDegToRad);
  k[kN] = n;
  double *beta = k + kBeta, *delta = k + kDelta;
  if (cs->projectionType == kProjTransverseMercatorKruger) {
    k[kTerms] = kKrugerTerms;
    k[kAp] = a * (1.0 + n2 / 4.0 + n4 / 64.0) / (1.0 + n);
    beta[0] = n / 2.0 - 2.0 * n2 / 3.0 + 5.0 * n3 / 16.0 + 41.0 * n4 / 180.0;
    beta[1] = 13.0 * n2 / 48.0 - 3.0 * n3 / 5.0 + 557.0 * n4 / 1440.0;
    beta[2] = 61.0 * n3 / 240.0 - 103.0 * n4 / 140.0;
    beta[3] = 49561.0 * n4 / 161280.0;
    delta[0] = n / 2.0 - 2.0 * n2 / 3.0 + 37.0 * n3 / 96.0 - n4 / 360.0;
    delta[1] = n2 / 48.0 + n3 / 15.0 - 437.0 * n4 / 1440.0;
    delta[2] = 17.0 * n3 / 480.0 - 37.0 * n4 / 840.0;
    delta[3] = 4397.0 * n4 / 161280.0;
    beta[4] = beta[5] = delta[4] = delta[5] = 0;
    k[kKrugerM0] = 0;
    return;
  }
  k[kTerms] = kWideKrugerTerms;
  k[kAp] = a * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0) / (1.0 + n);
  beta[0] = n / 2.0 - 2.0 * n2 / 3.0 + 5.0 * n3 / 16.0 + 41.0 * n4 / 180.0 - 127.0 * n5 / 288.0 +
            7891.0 * n6 / 37800.0;
  beta[1] = 13.0 * n2 / 48.0 - 3.0 * n3 / 5.0 + 557.0 * n4 / 1440.0 + 281.0 * n5 / 630.0 -
            1983433.0 * n6 / 1935360.0;
  beta[2] = 61.0 * n3 / 240.0 - 103.0 * n4 / 140.0 + 15061.0 * n5 / 26880.0 + 167603.0 * n6 / 181440.0;
  beta[3] = 49561.0 * n4 / 161280.0 - 179.0 * n5 / 168.0 + 6601661.0 * n6 / 7257600.0;
  beta[4] = 34729.0 * n5 / 80640.0 - 3418889.0 * n6 / 1995840.0;
  beta[5] = 212378941.0 * n6 / 319334400.0;
  delta[0] = n / 2.0 - 2.0 * n2 / 3.0 + 37.0 * n3 / 96.0 - n4 / 360.0 - 81.0 * n5 / 512.0 +
             96199.0 * n6 / 604800.0;
  delta[1] = n2 / 48.0 + n3 / 15.0 - 437.0 * n4 / 1440.0 + 46.0 * n5 / 105.0 - 1118711.0 * n6 / 3870720.0;
  delta[2] = 17.0 * n3 / 480.0 - 37.0 * n4 / 840.0 - 209.0 * n5 / 4480.0 + 5569.0 * n6 / 90720.0;
  delta[3] = 4397.0 * n4 / 161280.0 - 11.0 * n5 / 504.0 - 830251.0 * n6 / 7257600.0;
  delta[4] = 4583.0 * n5 / 161280.0 - 108847.0 * n6 / 3991680.0;
  delta[5] = 20648693.0 * n6 / 638668800.0;
  InitKrugerOrigin(cs);
}

// The geodetic latitude of a conformal latitude chi given by its sine and cosine. This is
// the root of psi = psi0 + e atanh(e tanh psi) (psi0 = asinh tan chi, psi = asinh tan
// phi), which the published fixed-point form reaches after about ten steps, each gaining a
// factor e2. Newton's method on tau = tan phi reaches the same root to rounding in one or
// two: tan chi(tau) = tau cosh w - sqrt(1 + tau^2) sinh w with w = e atanh(e sin phi),
// and its derivative (1 - e2) sqrt(1 + tan^2 chi) sqrt(1 + tau^2) / (1 + (1 - e2) tau^2).
// It starts from the conformal-latitude series (good to about 1e-11 on the Earth's
// ellipsoids), or from tan chi / (1 - e2) on a flatter one.
double GeodeticFromConformal(const double *k, double schi, double cchi) {
  constexpr int kMaxNewtonSteps = 8;
  const double tc = schi / cchi;
  if (!(std::fabs(tc) < 1e300)) return std::atan(tc);  // the poles, and not a number
  const double e2 = k[kE] * k[kE], ome2 = 1.0 - e2;
  double tau = tc / ome2;
  if (k[kSmallE] != 0.0) {
    // phi = chi + dphi with dphi = sin 2chi (g0 + cos 2chi (g1 + ...)) below 0.004, and
    // tan(chi + dphi) by the addition rule.
    const double h2 = schi * schi + cchi * cchi;
    const double s2 = 2.0 * schi * cchi / h2, c2 = (cchi * cchi - schi * schi) / h2;
    const double *g = k + kConf;
    const double dphi = s2 * (g[0] + c2 * (g[1] + c2 * (g[2] + g[3] * c2)));
    const double td = dphi * (1.0 + dphi * dphi * (1.0 / 3.0 + dphi * dphi * (2.0 / 15.0)));
    tau = (tc + td) / (1.0 - tc * td);
  }
  for (int i = 0; i < kMaxNewtonSteps; i++) {
    const double r = std::sqrt(1.0 + tau * tau);
    double shw, chw;
    ConformalStep(k, tau / r, &shw, &chw);
    const double t = tau * chw - r * shw;
    const double slope = ome2 * std::sqrt(1.0 + t * t) * r / (1.0 + ome2 * tau * tau);
    const double step = (t - tc) / slope;
    tau -= step;
    // Convergence is quadratic with a small constant (of the order of e2): once a step is
    // below 1e-7 of tau the next one would be lost in rounding.
    if (!(std::fabs(step) > 1e-7 * std::fmax(1.0, std::fabs(tau)))) break;
  }
  return std::atan(tau);
}

// Metres on the ellipsoid, scale factor 1, origin latitude 0.
void KrugerForward(const double *k, double lambda, double phi, double *x, double *y) {
  // Conformal latitude chi: tan chi = sinh(asinh(tan phi) - w) with w = e atanh(e sin phi),
  // that is (sin phi cosh w - sinh w) / cos phi; kept as a sine and cosine pair so that
  // the poles need no special case.
  const double sp = std::sin(phi), cp = std::cos(phi);
  double shw, chw;
  ConformalStep(k, sp, &shw, &chw);
  const double tn = sp * chw - shw;
  const double hc = std::sqrt(tn * tn + cp * cp);
  const double sc = tn / hc, cc = cp / hc;
  // Gauss-Schreiber: xi' = asin(sin chi cosh eta'), eta' = atanh(cos chi sin dl). Beyond
  // 90 degrees from the central meridian xi' folds back as the arcsine does.
  const double dl = lambda - k[kLambda0];
  const double sdl = std::sin(dl), cdl = std::fabs(std::cos(dl));
  const double u = cc * sdl;          // tanh eta'
  const double q = cc * cdl;          // sin chi and q over h: sine and cosine of xi'
  const double h = std::sqrt(sc * sc + q * q);  // 1 / cosh eta'
  if (h == 0.0) {
    // On the equator 90 degrees from the central meridian eta' is infinite.
    *x = u > 0 ? kProjInfinite : -kProjInfinite;
    *y = 0;
    return;
  }
  // (q >= 0 and h > 0 here, so atan of the quotient is atan2, and costs less)
  const double xip = std::atan(sc / q), etap = std::atanh(u);
  const double sx = sc / h, cx = q / h, shy = u / h, chy = 1.0 / h;
  double re, im;
  KrugerClenshaw(k + kBeta, static_cast<int>(k[kTerms]), 2.0 * sx * cx, cx * cx - sx * sx, 2.0 * shy * chy,
                 chy * chy + shy * shy, &re, &im);
  *x = k[kAp] * (etap + im);
  *y = k[kAp] * (xip + re);
}

// Type 8's northing of its origin latitude on the central meridian, by the same series.
void InitKrugerOrigin(CoordSys *cs) {
  double *k = cs->projConstants;
  double x = 0, y = 0;
  KrugerForward(k, k[kLambda0], ProjLatParam(cs, 1) * kDegToRad, &x, &y);
  k[kKrugerM0] = y;
}

// Whether a place (degrees) has a position in a type 8 system: within reach of the
// central meridian, or a pole. The difference is taken modulo a full turn.
bool WithinReach(const CoordSys *cs, const DblPoint &geo) {
  if (std::fabs(geo.y) >= 90.0) return true;
  const double d = ClampValue(geo.x, -360.0, 360.0) - cs->originLongitude;
  // The remainder of a difference within half a turn is that difference, exactly: a place
  // of the zone itself needs no division.
  if (std::fabs(d) <= kTransverseMercatorReach) return true;
  return std::fabs(std::remainder(d, 360.0)) <= kTransverseMercatorReach;
}

// sin and cos of a small angle v, or sinh and cosh of a small v (sign -1 or +1), by
// Taylor series: below 0.05 eight terms leave less than 1e-20. Larger v by the library.
void SmallSinCos(double v, double sign, double *s, double *c) {
  if (!(std::fabs(v) < 0.05)) {
    if (sign < 0) {
      *s = std::sin(v);
      *c = std::cos(v);
    } else {
      SinhCosh(v, s, c);
    }
    return;
  }
  const double v2 = sign * v * v;
  *s = v * (1.0 + v2 / 6.0 * (1.0 + v2 / 20.0 * (1.0 + v2 / 42.0 * (1.0 + v2 / 72.0))));
  *c = 1.0 + v2 / 2.0 * (1.0 + v2 / 12.0 * (1.0 + v2 / 30.0 * (1.0 + v2 / 56.0)));
}

void KrugerInverse(const double *k, double x, double y, double *lambda, double *phi) {
  const double xi = y / k[kAp], eta = x / k[kAp];
  const double sxi = std::sin(xi), cxi = std::cos(xi);
  double sheta, cheta, re, im;
  SinhCosh(eta, &sheta, &cheta);
  KrugerClenshaw(k + kDelta, static_cast<int>(k[kTerms]), 2.0 * sxi * cxi, cxi * cxi - sxi * sxi,
                 2.0 * sheta * cheta, cheta * cheta + sheta * sheta, &re, &im);
  // xi' = xi - re and eta' = eta - im; re and im are small, so their sines and cosines
  // turn those of xi and eta into those of xi' and eta'.
  double sre, cre, sim, cim;
  SmallSinCos(re, -1.0, &sre, &cre);
  SmallSinCos(im, 1.0, &sim, &cim);
  const double sx = sxi * cre - cxi * sre, cx = cxi * cre + sxi * sre;
  const double shy = sheta * cim - cheta * sim;
  // phi* = asin(sin xi' / cosh eta') and dl = asin(tanh eta' / cos phi*), written with
  // cos^2 phi* cosh^2 eta' = sinh^2 eta' + cos^2 xi' so that nothing cancels at the poles.
  const double d = std::sqrt(shy * shy + cx * cx);  // cos phi* cosh eta'
  const double acx = std::fabs(cx);
  const double dl = acx > 0 ? std::atan(shy / acx) : std::atan2(shy, acx);
  *phi = GeodeticFromConformal(k, sx, d);
  *lambda = k[kLambda0] + dl;
}

void ProjectTransverseMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  const double *k = cs->projConstants, k0 = k[kK0];
  const bool kruger = cs->projectionType == kProjTransverseMercatorKruger;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  for (int i = 0; i < n; i++) {
    if (!kruger && !WithinReach(cs, in[i])) {
      out[i].x = out[i].y = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double x, y;
    KrugerForward(k, g.x, g.y, &x, &y);
    if (!kruger) {
      x *= k0;
      y = k0 * (y - k[kKrugerM0]);
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectTransverseMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  const double *k = cs->projConstants, k0 = k[kK0];
  const bool kruger = cs->projectionType == kProjTransverseMercatorKruger;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  for (int i = 0; i < n; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    y = ClampValue(y, -1e9, 1e9);
    if (!kruger) {
      x /= k0;
      y = y / k0 + k[kKrugerM0];
    }
    double lambda, phi;
    KrugerInverse(k, x, y, &lambda, &phi);
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
    // A zone beside the antimeridian reaches across it: the place is given back within
    // -180..180, as the longitude it has, not as a difference from a meridian near -180.
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

// Snyder's series forward, for the default bounds of type 8 only: they are the grid of
// every table whose file names no bounds, and other programs know them by these numbers
// (GDAL's predefined bounds of UTM are the same), so they stay as the series made them.
void ProjectTransverseMercatorSnyder(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, ep2 = k[kEp2], k0 = k[kK0];
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  for (int i = 0; i < n; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    const double lambda = g.x, phi = g.y;
    const double sp = std::sin(phi), cp = std::cos(phi);
    const double M = MeridianDistance(k + kMer, phi);
    double x, y;
    if (cp == 0.0) {
      x = 0;
      y = k0 * (M - k[kM0]);
    } else {
      const double A = cp * (lambda - k[kLambda0]);
      const double tp = sp / cp;
      const double T = tp * tp, CC = ep2 * cp * cp;
      const double N = a / std::sqrt(1.0 - e2 * sp * sp);
      const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
      x = k0 * N * (A + (1 - T + CC) * A3 / 6 + (5 - 18 * T + T * T + 72 * CC - 58 * ep2) * A5 / 120);
      y = k0 * (M - k[kM0] +
                N * tp * (A2 / 2 + (5 - T + 9 * CC + 4 * CC * CC) * A4 / 24 +
                          (61 - 58 * T + T * T + 600 * CC - 330 * ep2) * A6 / 720));
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

// Snyder's point scale for every type here. For type 24 it still multiplies by the scale
// factor parameter although that type's coordinates ignore it (see the top of the file):
// callers reading the scale of such a system get the parameter's intent, as they always did.
double TransverseMercatorScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  DblPoint g;
  LonLatDegreesToRadians(geo, &g);
  double phi = g.y, cp = std::cos(phi), sp = std::sin(phi);
  if (cp == 0.0) return k[kK0];
  double ep2 = k[kEp2];
  double T = (sp / cp) * (sp / cp), CC = ep2 * cp * cp;
  double A = cp * (g.x - k[kLambda0]);
  double A2 = A * A, A4 = A2 * A2, A6 = A4 * A2;
  return k[kK0] * (1 + (1 + CC) * A2 / 2 + (5 - 4 * T + 42 * CC + 13 * CC * CC - 28 * ep2) * A4 / 24 +
                   (61 - 148 * T + 16 * T * T) * A6 / 720);
}

}  // namespace

void TransverseMercatorDefaultRect(const DblRect *geographic, DblRect *out, const CoordSys *cs) {
  ProjectRectTransverseWith(geographic, out, cs, ProjectTransverseMercatorSnyder);
}

const ProjectionEntry kTransverseMercatorEntry = {
    "Transverse Mercator", InitTransverseMercatorProjection, TransverseMercatorScaleFactor,
    UnprojectTransverseMercator, ProjectTransverseMercator, UnprojectRectTransverse, ProjectRectTransverse};

}  // namespace cv

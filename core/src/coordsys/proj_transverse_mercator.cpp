// Transverse Mercator, ellipsoidal: Snyder's series (type 8) and the Krueger n-series
// (type 24). Params: origin longitude, origin latitude, scale factor, FE, FN.
//
// Type 24 applies the scale factor and the origin latitude like type 8. (An older reading
// of this member dropped both, which gives coordinates 400 ppm off for a UTM-style scale
// factor of 0.9996; with scale factor 1 and origin latitude 0 the results are the same
// bit for bit, so data made with those parameters is unaffected.)
#include <cmath>
#include <complex>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

enum : int {
  kEp2 = 0,      // e'2
  kLambda0 = 1,
  kK0 = 2,
  kMer = 3,      // 3..6 meridian series
  kM0 = 7,
  kFoot = 8,     // 8..11 footpoint series
  kE = 12,
  kN = 13,
  kAp = 14,      // A'
  kBeta = 15,    // 15..18
  kDelta = 19,   // 19..22
  kKrugerY0 = 23,  // northing of the origin latitude on the central meridian, before k0
};

// sum over j = 1..4 of c[j-1] sin(2 j z) for complex z = xi + i eta: its real part is the
// sum of c sin(2j xi) cosh(2j eta), its imaginary part that of c cos(2j xi) sinh(2j eta).
// The multiple angles come from one complex sine and cosine by the addition rule.
std::complex<double> KrugerSeries(const double *c, double xi, double eta) {
  std::complex<double> z(2 * xi, 2 * eta);
  std::complex<double> s1 = std::sin(z), c1 = std::cos(z);
  std::complex<double> s = s1, co = c1, sum = c[0] * s1;
  for (int j = 1; j < 4; j++) {
    std::complex<double> ns = s * c1 + co * s1;
    co = co * c1 - s * s1;
    s = ns;
    sum += c[j] * s;
  }
  return sum;
}

double KrugerNorthingOfLatitude(const double *k, double phi) {
  double e = k[kE];
  double psi = std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
  double xi = std::atan(std::sinh(psi));
  double sum = 0;
  for (int j = 1; j <= 4; j++) sum += k[kBeta + j - 1] * std::sin(2 * j * xi);
  return k[kAp] * (xi + sum);
}

void InitTransverseMercatorProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, f = cs->ellipsoid.f;
  SetOriginLongitudeFromParam(cs);
  k[kEp2] = e2 / (1.0 - e2);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kK0] = ProjParam(cs, 2) == 0.0 ? 1.0 : ProjParam(cs, 2);
  InitMeridianSeries(a, e2, k + kMer);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad;
  k[kM0] = MeridianDistance(k + kMer, phi0);
  InitFootpointSeries(e2, k + kFoot);
  cs->longitudeSpan = 0;
  if (cs->projectionType == kProjTransverseMercatorKruger) {
    double n = f / (2.0 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    k[kE] = std::sqrt(e2);
    k[kN] = n;
    k[kAp] = a * (1.0 + n2 / 4.0 + n4 / 64.0) / (1.0 + n);
    k[kBeta + 0] = n / 2.0 - 2.0 * n2 / 3.0 + 5.0 * n3 / 16.0 + 41.0 * n4 / 180.0;
    k[kBeta + 1] = 13.0 * n2 / 48.0 - 3.0 * n3 / 5.0 + 557.0 * n4 / 1440.0;
    k[kBeta + 2] = 61.0 * n3 / 240.0 - 103.0 * n4 / 140.0;
    k[kBeta + 3] = 49561.0 * n4 / 161280.0;
    k[kDelta + 0] = n / 2.0 - 2.0 * n2 / 3.0 + 37.0 * n3 / 96.0 - n4 / 360.0;
    k[kDelta + 1] = n2 / 48.0 + n3 / 15.0 - 437.0 * n4 / 1440.0;
    k[kDelta + 2] = 17.0 * n3 / 480.0 - 37.0 * n4 / 840.0;
    k[kDelta + 3] = 4397.0 * n4 / 161280.0;
    k[kKrugerY0] = KrugerNorthingOfLatitude(k, phi0);
  }
}

void KrugerForward(const double *k, double lambda, double phi, double *x, double *y) {
  double e = k[kE];
  double psi = std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
  double phis = std::atan(std::sinh(psi));
  double dl = lambda - k[kLambda0];
  double etap = std::atanh(std::cos(phis) * std::sin(dl));
  double xip = SafeAsin(std::sin(phis) * std::cosh(etap));
  std::complex<double> sum = KrugerSeries(k + kBeta, xip, etap);
  double north = xip + sum.real(), east = etap + sum.imag();
  *x = k[kK0] * k[kAp] * east;
  *y = k[kK0] * (k[kAp] * north - k[kKrugerY0]);
}

void KrugerInverse(const double *k, double x, double y, double *lambda, double *phi) {
  double xi = (y / k[kK0] + k[kKrugerY0]) / k[kAp], eta = x / k[kK0] / k[kAp];
  std::complex<double> sum = KrugerSeries(k + kDelta, xi, eta);
  double xip = xi - sum.real(), etap = eta - sum.imag();
  double phis = SafeAsin(std::sin(xip) / std::cosh(etap));
  double dl = SafeAsin(std::tanh(etap) / std::cos(phis));
  double e = k[kE];
  double psi0 = std::asinh(std::tan(phis));
  double psi = psi0;
  for (int i = 0; i < 10; i++) psi = psi0 + e * std::atanh(e * std::tanh(psi));
  *phi = std::atan(std::sinh(psi));
  *lambda = k[kLambda0] + dl;
}

void ProjectTransverseMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, ep2 = k[kEp2], k0 = k[kK0];
  const bool kruger = cs->projectionType == kProjTransverseMercatorKruger;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  for (int i = 0; i < n; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double lambda = g.x, phi = g.y, x, y;
    if (kruger) {
      KrugerForward(k, lambda, phi, &x, &y);
    } else {
      double sp = std::sin(phi), cp = std::cos(phi);
      double M = MeridianDistance(k + kMer, phi);
      if (cp == 0.0) {
        x = 0;
        y = k0 * (M - k[kM0]);
      } else {
        double A = cp * (lambda - k[kLambda0]);
        double tp = sp / cp;
        double T = tp * tp, CC = ep2 * cp * cp;
        double N = a / std::sqrt(1.0 - e2 * sp * sp);
        double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
        x = k0 * N * (A + (1 - T + CC) * A3 / 6 + (5 - 18 * T + T * T + 72 * CC - 58 * ep2) * A5 / 120);
        y = k0 * (M - k[kM0] +
                  N * tp * (A2 / 2 + (5 - T + 9 * CC + 4 * CC * CC) * A4 / 24 +
                            (61 - 58 * T + T * T + 600 * CC - 330 * ep2) * A6 / 720));
      }
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectTransverseMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, ep2 = k[kEp2], k0 = k[kK0];
  const bool kruger = cs->projectionType == kProjTransverseMercatorKruger;
  const double fe = ProjParam(cs, 3), fn = ProjParam(cs, 4);
  for (int i = 0; i < n; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    y = ClampValue(y, -1e9, 1e9);
    double lambda, phi;
    if (kruger) {
      KrugerInverse(k, x, y, &lambda, &phi);
    } else {
      double mu = (y / k0 + k[kM0]) / k[kMer];
      double phi1 = FootpointLatitude(k + kFoot, mu);
      double c1 = std::cos(phi1);
      if (c1 == 0.0) {
        lambda = k[kLambda0];
        phi = y > 0 ? kHalfPi : -kHalfPi;
      } else {
        double s1 = std::sin(phi1), t1 = s1 / c1;
        double CC1 = ep2 * c1 * c1, T1 = t1 * t1;
        double w = 1.0 - e2 * s1 * s1;
        double N1 = a / std::sqrt(w), R1 = a * (1.0 - e2) / (w * std::sqrt(w));
        double D = x / (N1 * k0);
        double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
        phi = phi1 - (N1 * t1 / R1) *
                         (D2 / 2 - (5 + 3 * T1 + 10 * CC1 - 4 * CC1 * CC1 - 9 * ep2) * D4 / 24 +
                          (61 + 90 * T1 + 298 * CC1 + 45 * T1 * T1 - 252 * ep2 - 3 * CC1 * CC1) * D6 / 720);
        lambda = k[kLambda0] +
                 (D - (1 + 2 * T1 + CC1) * D3 / 6 + (5 - 2 * CC1 + 28 * T1 - 3 * CC1 * CC1 + 8 * ep2 + 24 * T1 * T1) * D5 / 120) /
                     c1;
      }
    }
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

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

const ProjectionEntry kTransverseMercatorEntry = {
    "Transverse Mercator", InitTransverseMercatorProjection, TransverseMercatorScaleFactor,
    UnprojectTransverseMercator, ProjectTransverseMercator, UnprojectRectTransverse, ProjectRectTransverse};

}  // namespace cv

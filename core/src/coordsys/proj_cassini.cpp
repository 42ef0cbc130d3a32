// Cassini-Soldner, ellipsoidal, Snyder's series (type 30). Params: origin longitude,
// origin latitude, FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Projects by power series around the central meridian, using distances along that meridian.
// InitCassiniProjection stores two four-term series, one from latitude to meridian distance and
// one back, plus the distance M0 of the origin latitude. Forward adds series terms in the
// longitude difference to the meridian distance; the inverse finds the latitude on the central
// meridian that has the same y, then corrects it for x.
enum : int { kLambda0 = 0, kMer /* 1..4 */, kFoot = 5 /* 5..8 */, kM0 = 9 };

void InitCassiniProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2;
  SetOriginLongitudeFromParam(cs);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  InitMeridianSeries(a, e2, k + kMer);
  InitFootpointSeries(e2, k + kFoot);
  // Needs the meridian series already filled in above.
  k[kM0] = MeridianDistance(k + kMer, ProjLatParam(cs, 1) * kDegToRad);
  cs->longitudeSpan = 90;
}

void ProjectCassini(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; i++) {
    double dl = ClampValue(in[i].x - cs->originLongitude, -360.0, 360.0) * kDegToRad;
    double phi = ClampValue(in[i].y, -180.0, 180.0) * kDegToRad;
    double c = std::cos(phi), s = std::sin(phi), x, y;
    // The tangent has no usable value at a pole. The cosine of the rounded kHalfPi is not exactly
    // zero, hence the direct comparisons; the series' sine terms vanish there, leaving its linear
    // term.
    if (c == 0.0 || phi == kHalfPi || phi == -kHalfPi) {
      x = 0;
      y = k[kMer] * phi - k[kM0];
    } else {
      double A = dl * c, t = s / c, T = t * t, CC = e2 * c * c / (1.0 - e2);
      double N = a / std::sqrt(1.0 - e2 * s * s);
      double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A;
      // On the equator T and t are 0, so x is simply a * dl and y is -M0.
      x = N * (A - T * A3 / 6 - (8 - T + 8 * CC) * T * A5 / 120);
      y = MeridianDistance(k + kMer, phi) - k[kM0] + N * t * (A2 / 2 + (5 - T + 6 * CC) * A4 / 24);
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectCassini(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    // Dividing by the linear coefficient gives the rectifying latitude, which the footpoint series
    // expects.
    double mu = (k[kM0] + y) / k[kMer];
    double phi1 = ClampValue(FootpointLatitude(k + kFoot, mu), -kHalfPi, kHalfPi);
    double lambda, phi;
    // The longitude formula divides by cos(phi1), so a pole, or a y beyond it, takes the origin
    // longitude.
    if (phi1 == kHalfPi || phi1 == -kHalfPi) {
      lambda = k[kLambda0];
      phi = phi1;
    } else {
      double s = std::sin(phi1), c = std::cos(phi1), t = s / c, T1 = t * t;
      double w = 1.0 - e2 * s * s;
      // Radii of curvature at the footpoint: N1 across the meridian, R1 along it.
      double N1 = a / std::sqrt(w), R1 = a * (1.0 - e2) / (w * std::sqrt(w));
      double D = x / N1, D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D;
      phi = phi1 - (N1 * t / R1) * (D2 / 2 - (1 + 3 * T1) * D4 / 24);
      lambda = k[kLambda0] + (D - T1 * D3 / 3 + (1 + 3 * T1) * T1 * D5 / 15) / c;
    }
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

}  // namespace

const ProjectionEntry kCassiniEntry = {"Cassini-Soldner", InitCassiniProjection, UnitScaleFactor, UnprojectCassini,
                                       ProjectCassini, UnprojectRectTransverse, ProjectRectTransverse};

}  // namespace cv

// Polyconic (American), ellipsoidal (type 27). Params: origin longitude, origin
// latitude, FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Converts points between degrees and American polyconic coordinates, count at a time. The init
// function fills projConstants through these slots, and the forward, the inverse and the Newton
// solver only read them, so it has to run first. The forward is a closed formula; the inverse
// iterates for the latitude and then derives the longitude from it.
enum : int { kLambda0 = 0, kE, kMer /* 2..5 */, kMp = 6 /* 6..9: M'(phi) */, kM0 = 10 };

constexpr int kNewtonIterations = 100;
// Each restart moves x 100 metres towards 0; a point that still does not converge after
// this many restarts (it lies beyond the poles) gets the pole on the origin meridian.
constexpr int kMaxRestarts = 200;

void InitPolyconicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2;
  SetOriginLongitudeFromParam(cs);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kE] = std::sqrt(e2);
  InitMeridianSeries(a, e2, k + kMer);
  double e4 = e2 * e2, e6 = e4 * e2;
  double A0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
  double A2 = 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0;
  double A4 = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
  double A6 = 35.0 * e6 / 3072.0;
  // The derivative of the meridian distance over a is A0 - 2 A2 cos 2phi + 4 A4 cos 4phi - 6 A6
  // cos 6phi. With c = cos 2phi, cos 4phi = 2c^2 - 1 and cos 6phi = 4c^3 - 3c it becomes the cubic
  // in c that MPrime evaluates.
  k[kMp + 0] = A0 - 4.0 * A4;
  k[kMp + 1] = -2.0 * A2 + 18.0 * A6;
  k[kMp + 2] = 8.0 * A4;
  k[kMp + 3] = -24.0 * A6;
  // Reads the series at k + kMer, so InitMeridianSeries must have run before.
  k[kM0] = MeridianDistance(k + kMer, ProjLatParam(cs, 1) * kDegToRad);
  cs->longitudeSpan = 90;
}

double MPrime(const double *k, double phi) {
  double c = std::cos(2.0 * phi);
  return k[kMp] + c * (k[kMp + 1] + c * (k[kMp + 2] + k[kMp + 3] * c));
}

void ProjectPolyconic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; i++) {
    // A difference past the half turn either side is folded back, not held at the edge.
    double dl = ClampValue(in[i].x, -360.0, 360.0) - cs->originLongitude;
    // A point at 170 with the origin at -100 differs by 270, which becomes -90.
    if (std::fabs(dl) > 180.0) dl = std::remainder(dl, 360.0);
    dl *= kDegToRad;
    double phi = ClampValue(in[i].y, -90.0, 90.0) * kDegToRad;
    double x, y;
    // cot phi is infinite on the equator; the limit there is a straight line with x = a * dl.
    if (phi == 0.0) {
      x = a * dl;
      y = -k[kM0];
    } else {
      double s = std::sin(phi), E = dl * s;
      double N = a / std::sqrt(1.0 - e2 * s * s);
      double cot = std::cos(phi) / s;
      x = N * cot * std::sin(E);
      y = MeridianDistance(k + kMer, phi) - k[kM0] + N * cot * (1.0 - std::cos(E));
    }
    MetresToUnits(cs, &x, &y);
    // The false origin is in the system's units, so it is added after the conversion; the inverse
    // subtracts it before converting.
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

// Newton iteration for the latitude; false when it did not converge.
bool PolyconicLatitude(const double *k, double a, double e2, double A, double B, double *phiOut, double *cpOut) {
  double phi = A, Cp = 0;
  for (int it = 0; it < kNewtonIterations; it++) {
    double s = std::sin(phi), s2 = std::sin(2.0 * phi);
    double Mn = MeridianDistance(k + kMer, phi) / a, Mnp = MPrime(k, phi);
    Cp = std::sqrt(1.0 - e2 * s * s) * std::tan(phi);
    double num = A * (Cp * Mn + 1.0) - Mn - (Mn * Mn + B) * Cp / 2.0;
    double den = (A - Mn) * (Cp * Mnp - 2.0 / s2) + e2 * s2 * (Mn * Mn + B - 2.0 * A * Mn) * Cp / 4.0 - Mnp;
    double change = num / den;
    phi -= change;
    // A change that is not a number fails both comparisons, so the loop runs out and the outputs
    // stay unset.
    if (change > -1e-7 && change < 1e-7) {
      s = std::sin(phi);
      *cpOut = std::sqrt(1.0 - e2 * s * s) * std::tan(phi);
      *phiOut = phi;
      return true;
    }
  }
  return false;
}

void UnprojectPolyconic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  bool failed = false;
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    double lambda, phi;
    // Here A would be 0 and the iteration would start at phi = 0, where 2.0 / s2 is infinite.
    if (y == -k[kM0]) {
      lambda = k[kLambda0] + x / a;
      phi = 0;
    } else {
      double A = (k[kM0] + y) / a, Cp = 0;
      bool ok = false;
      // The first pass uses x as given. B depends on x and is recomputed each time, and the
      // longitude below uses the same moved x.
      for (int restart = 0; restart <= kMaxRestarts && !ok; restart++) {
        double B = x * x / (a * a) + A * A;
        ok = PolyconicLatitude(k, a, e2, A, B, &phi, &Cp);
        if (!ok) x = x >= 0 ? x - 100.0 : x + 100.0;
      }
      if (ok && std::isfinite(phi)) {
        double s = std::sin(phi);
        lambda = s == 0.0 ? k[kLambda0] : k[kLambda0] + SafeAsin(x * Cp / a) / s;
      } else {
        failed = true;
        lambda = k[kLambda0];
        // The sign of A tells the side of the equator, and so which pole.
        phi = A >= 0 ? kHalfPi : -kHalfPi;
      }
    }
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
  // Reported once per batch, after all points have a result.
  if (failed) ReportIterationFailure("Polyconic");
}

}  // namespace

const ProjectionEntry kPolyconicEntry = {"Polyconic", InitPolyconicProjection, UnitScaleFactor, UnprojectPolyconic,
                                         ProjectPolyconic, UnprojectRectAzimuthal, ProjectRectAzimuthal};

}  // namespace cv

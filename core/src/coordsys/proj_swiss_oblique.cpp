// Swiss Oblique Mercator (type 25): ellipsoid to sphere to oblique cylinder. Params:
// origin longitude, origin latitude, FE, FN. x is the easting, y the northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Converts in three steps: ellipsoid to conformal sphere, rotation of the sphere so that the
// origin lies on the new equator, then Mercator on the rotated sphere. The init function derives
// the sphere and stores halves and inverses for the loops. The forward and the scale factor share
// the first two steps through Oblique; the inverse takes the steps backwards and iterates for the
// last one, as the geodetic latitude has no closed form.
enum : int {
  kE = 0, kHalfE, kLambda0, kPhi0, kAlpha, kHalfAlpha, kInvAlpha, kSinB0, kCosB0, kR, kHalfR, kInvR, kK
};

constexpr int kMaxIterations = 100;

void InitSwissObliqueProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2, e = std::sqrt(e2);
  SetOriginLongitudeFromParam(cs);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad;
  double s0 = std::sin(phi0), c0 = std::cos(phi0);
  double alpha = std::sqrt(1.0 + e2 * c0 * c0 * c0 * c0 / (1.0 - e2));
  // Geometric mean of the two radii of curvature at the origin latitude.
  double R = a * std::sqrt(1.0 - e2) / (1.0 - e2 * s0 * s0);
  double sb0 = ClampUnit(s0 / alpha), cb0 = std::cos(std::asin(sb0));
  double K = 0;
  // K makes SphereLatitude(phi0) come out as the latitude whose sine is sb0. At a pole the
  // logarithms would be infinite, so K stays 0.
  if (s0 != 1.0 && s0 != -1.0 && sb0 != 1.0 && sb0 != -1.0)
    K = (std::log((1 + sb0) / (1 - sb0)) - alpha * std::log((1 + s0) / (1 - s0)) +
         alpha * e * std::log((1 + e * s0) / (1 - e * s0))) /
        2;
  k[kE] = e;
  k[kHalfE] = e / 2;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kPhi0] = phi0;
  k[kAlpha] = alpha;
  k[kHalfAlpha] = alpha / 2;
  k[kInvAlpha] = 1 / alpha;
  k[kSinB0] = sb0;
  k[kCosB0] = cb0;
  k[kR] = R;
  k[kHalfR] = R / 2;
  k[kInvR] = 1 / R;
  k[kK] = K;
  cs->longitudeSpan = 90;
}

// Latitude on the sphere.
double SphereLatitude(const double *k, double phi) {
  double s = std::sin(phi), e = k[kE];
  // At a pole the quotient below is infinite or 0; the poles of ellipsoid and sphere coincide.
  if (s == 1.0 || s == -1.0) return phi;
  return 2.0 * std::atan(std::exp(k[kHalfAlpha] * (std::log((1 + s) / (1 - s)) - e * std::log((1 + e * s) / (1 - e * s))) +
                                  k[kK])) -
         kHalfPi;
}

// sin of the oblique latitude and the oblique longitude of a point in radians.
void Oblique(const double *k, double lambda, double phi, double *sinBbar, double *lbar) {
  double b = SphereLatitude(k, phi);
  double l = k[kAlpha] * (lambda - k[kLambda0]);
  // At the origin l = 0 and b has the sine k[kSinB0], so the sine of the rotated latitude is 0, p
  // is 0 and q is 1: the origin lands on (FE, FN).
  double sb = std::sin(b), cb = std::cos(b), cl = std::cos(l);
  *sinBbar = ClampUnit(k[kCosB0] * sb - k[kSinB0] * cb * cl);
  double p = cb * std::sin(l), q = k[kSinB0] * sb + k[kCosB0] * cb * cl;
  *lbar = (p == 0.0 && q == 0.0) ? 0.0 : std::atan2(p, q);
}

void ProjectSwissOblique(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double sbb, lbar;
    Oblique(k, g.x, g.y, &sbb, &lbar);
    double x = k[kR] * lbar, y;
    // The logarithm has no finite value at the poles of the rotated sphere.
    if (sbb == 1.0)
      y = kProjInfinite;
    else if (sbb == -1.0)
      y = -kProjInfinite;
    else
      y = k[kHalfR] * std::log((1 + sbb) / (1 - sbb));
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectSwissOblique(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double e = k[kE], fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  bool failed = false;
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    double lbar = x * k[kInvR];
    double bbar = 2.0 * std::atan(std::exp(y * k[kInvR])) - kHalfPi;
    // The inverse rotation is the transpose of the one in Oblique, so the kSinB0 terms change
    // sign.
    double sb = ClampUnit(k[kSinB0] * std::cos(bbar) * std::cos(lbar) + k[kCosB0] * std::sin(bbar));
    double p = std::sin(lbar) * std::cos(bbar), q = k[kCosB0] * std::cos(bbar) * std::cos(lbar) - k[kSinB0] * std::sin(bbar);
    double l = (p == 0.0 && q == 0.0) ? 0.0 : std::atan2(p, q);
    double lambda = k[kLambda0] + l * k[kInvAlpha];
    double phi;
    if (sb == 1.0 || sb == -1.0) {
      phi = std::asin(sb);
    } else {
      // S is atanh(sin phi) - e atanh(e sin phi) for the wanted phi, obtained by solving the
      // formula of SphereLatitude for it.
      double S = (std::log((1 + sb) / (1 - sb)) / 2 - k[kK]) * k[kInvAlpha];
      double ph = k[kPhi0], next = ph;
      bool done = false;
      for (int it = 0; it < kMaxIterations; it++) {
        double s = std::sin(ph);
        // The right side depends on phi only through the small e term, so each pass cuts the error
        // by roughly a factor e2.
        next = 2.0 * std::atan(std::exp(S + k[kHalfE] * std::log((1 + e * s) / (1 - e * s)))) - kHalfPi;
        if (std::fabs(next - ph) <= 1e-9) {
          done = true;
          break;
        }
        ph = next;
      }
      // The point keeps the last value reached; one report after the loop covers the batch.
      if (!done) failed = true;
      phi = next;
    }
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
  if (failed) ReportIterationFailure("Swiss Oblique Mercator");
}

double SwissObliqueScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  DblPoint g;
  LonLatDegreesToRadians(geo, &g);
  double sbb, lbar;
  Oblique(cs->projConstants, g.x, g.y, &sbb, &lbar);
  // Cosine of the rotated latitude. Mercator stretches by its inverse: a sine of 0.6 gives 0.8 and
  // a scale of 1.25, and the rotated equator gives 1.
  double c = std::sqrt(1.0 - sbb * sbb);
  if (c == 0.0) return kProjInfinite;
  return 1.0 / c;
}

}  // namespace

// The inverse stands before the forward. Both have the same signature, so the compiler would
// accept them swapped.
const ProjectionEntry kSwissObliqueEntry = {"Swiss Oblique Mercator", InitSwissObliqueProjection,
                                            SwissObliqueScaleFactor, UnprojectSwissOblique, ProjectSwissOblique,
                                            UnprojectRectSwissOblique, ProjectRectSwissOblique};

}  // namespace cv

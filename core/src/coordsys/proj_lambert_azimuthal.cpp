// Lambert Azimuthal Equal-Area (types 4 and 29), ellipsoidal through the authalic
// latitude, spherical on a sphere. Params: origin longitude, origin latitude, range in
// degrees (the angular radius of the disc shown, 1..180). No false easting or northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Projects points onto a disc round the origin with areas preserved, and back. The init step
// classes the origin as north pole, south pole or neither, and the loops choose their formulas by
// that flag. The forward loop works through the authalic latitude for sphere and ellipsoid alike,
// while the inverse has a separate closed form for the sphere. Both directions respect the range:
// forward points are pulled in to the disc's edge, and inverse latitudes are held to a band.
enum : int {
  kTwoA = 0, kLambda0, kPhi0, kSinPhi0, kCosPhi0, kPole, kSphere, kM1, kQ1, kQp, kBeta1, kRq, kD, kRmax,
  kPhiMin, kPhiMax, kAuth /* 16..18 */
};

void InitLambertAzimuthalProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2;
  SetOriginLongitudeFromParam(cs);
  double lat0 = ProjLatParam(cs, 1);
  double range = ClampValue(ProjParam(cs, 2), 1.0, 180.0) * kDegToRad;
  double phi0 = lat0 * kDegToRad;
  k[kTwoA] = 2.0 * a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kPhi0] = phi0;
  k[kSinPhi0] = std::sin(phi0);
  k[kCosPhi0] = std::cos(phi0);
  // The flag doubles as a sign in the inverse. The comparison is exact and in degrees, so an
  // origin at 89.9999 still takes the oblique formulas.
  k[kPole] = lat0 == 90.0 ? 1.0 : (lat0 == -90.0 ? -1.0 : 0.0);
  k[kSphere] = e2 == 0.0 ? 1.0 : 0.0;
  k[kM1] = SmallM(e2, phi0);
  k[kQ1] = AuthalicQ(e2, phi0);
  k[kQp] = AuthalicQ(e2, kHalfPi);
  k[kBeta1] = SafeAsin(k[kQ1] / k[kQp]);
  // Radius of the sphere with the same surface area; on a sphere qp is 2 and this is a itself.
  k[kRq] = a * std::sqrt(k[kQp] / 2.0);
  double cb1 = std::cos(k[kBeta1]);
  // D stretches x and shrinks y by the same factor, which keeps areas and makes the scale at the
  // origin true both ways. It stays 1 on a sphere and at a pole, where the cosine would be a
  // vanishing divisor.
  k[kD] = (e2 == 0.0 || cb1 == 0.0 || k[kPole] != 0.0) ? 1.0 : a * k[kM1] / (k[kRq] * cb1);
  // Chord length for the range: 90 degrees gives 1.414 a, and 180 gives the full 2 a.
  k[kRmax] = 2.0 * a * std::sin(range / 2.0);
  k[kPhiMin] = ClampValue(phi0 - range, -kHalfPi, kHalfPi);
  k[kPhiMax] = ClampValue(phi0 + range, -kHalfPi, kHalfPi);
  InitAuthalicSeries(e2, k + kAuth);
  cs->longitudeSpan = 5;
}

void ProjectLambertAzimuthal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2;
  const double sb1 = std::sin(k[kBeta1]), cb1 = std::cos(k[kBeta1]);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double dl = g.x - k[kLambda0];
    double q = AuthalicQ(e2, g.y);
    double x, y;
    if (k[kPole] > 0) {
      // At the pole itself rounding can leave this slightly negative, and its root would not be a
      // number.
      double r = k[kQp] - q;
      double rho = a * std::sqrt(r < 0 ? 0.0 : r);
      x = rho * std::sin(dl);
      y = -rho * std::cos(dl);
    } else if (k[kPole] < 0) {
      double r = k[kQp] + q;
      double rho = a * std::sqrt(r < 0 ? 0.0 : r);
      x = rho * std::sin(dl);
      y = rho * std::cos(dl);
    } else {
      double beta = SafeAsin(q / k[kQp]);
      double sb = std::sin(beta), cb = std::cos(beta), cdl = std::cos(dl);
      // This is 1 plus the cosine of the angular distance from the origin: 2 at the origin, 0 at
      // the antipode.
      double den = 1.0 + sb1 * sb + cb1 * cb * cdl;
      // The numerators are kept apart from B because they still give a direction when B is
      // infinite.
      double dx = k[kD] * cb * std::sin(dl), dy = (cb1 * sb - sb1 * cb * cdl) / k[kD];
      // Only the antipode (den at or below 0) goes to the range circle: a point that is
      // not a number stays one rather than landing on the circle.
      double B = den <= 0.0 ? HUGE_VAL : k[kRq] * std::sqrt(2.0 / den);
      if (!std::isinf(B)) {
        x = B * dx;
        y = B * dy;
      } else {
        // The antipode of the origin: it lies on the range circle, in the direction the
        // numerators still give (downwards when they give none).
        double len = std::sqrt(dx * dx + dy * dy);
        x = len > 0 ? dx / len * k[kRmax] : 0.0;
        y = len > 0 ? dy / len * k[kRmax] : -k[kRmax];
      }
    }
    double r = std::sqrt(x * x + y * y);
    // Points outside the range keep their direction and move to the circle. On a sphere with range
    // 90, a point 120 degrees away has r = 1.732 a and is drawn at 1.414 a.
    if (r > k[kRmax]) {
      x *= k[kRmax] / r;
      y *= k[kRmax] / r;
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectLambertAzimuthal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a;
  const double sb1 = std::sin(k[kBeta1]), cb1 = std::cos(k[kBeta1]);
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double lambda, phi;
    if (k[kSphere] != 0.0) {
      double rho = std::sqrt(x * x + y * y);
      // At the centre there is no direction, and the general formula divides by rho.
      if (rho == 0.0) {
        lambda = k[kLambda0];
        phi = k[kPhi0];
      } else {
        // Inverts the chord length: rho = 1.414 a gives an angular distance of 90 degrees.
        double c = 2.0 * SafeAsin(rho / (2.0 * a));
        double sc = std::sin(c), cc = std::cos(c);
        if (k[kPole] != 0.0) {
          // The pole flag picks the sign of y, so one expression serves both poles: -y in the
          // north, y in the south.
          lambda = k[kLambda0] + std::atan2(x, -k[kPole] * y);
          phi = SafeAsin(k[kSinPhi0] * cc);
        } else {
          lambda = k[kLambda0] + std::atan2(x * sc, rho * k[kCosPhi0] * cc - y * k[kSinPhi0] * sc);
          phi = SafeAsin(cc * k[kSinPhi0] + y * sc * k[kCosPhi0] / rho);
        }
      }
    } else {
      double D = k[kD];
      // Undoes the stretch by D, so that rho is again a chord on the equal-area sphere.
      double rho = std::sqrt((x / D) * (x / D) + (D * y) * (D * y));
      double beta;
      if (rho == 0.0) {
        lambda = k[kLambda0];
        beta = k[kBeta1];
      } else if (k[kPole] > 0) {
        // Inverts rho^2 = a^2 * (qp - q) from the forward loop, with q / qp being the sine of
        // beta.
        beta = SafeAsin(1.0 - (x * x + y * y) / (a * a * k[kQp]));
        lambda = k[kLambda0] + std::atan2(x, -y);
      } else if (k[kPole] < 0) {
        beta = -SafeAsin(1.0 - (x * x + y * y) / (a * a * k[kQp]));
        lambda = k[kLambda0] + std::atan2(x, y);
      } else {
        double ce = 2.0 * SafeAsin(rho / (2.0 * k[kRq]));
        double sc = std::sin(ce), cc = std::cos(ce);
        beta = SafeAsin(cc * sb1 + D * y * sc * cb1 / rho);
        lambda = k[kLambda0] + std::atan2(x * sc, D * rho * cb1 * cc - D * D * y * sb1 * sc);
      }
      phi = AuthalicToGeodetic(k + kAuth, beta);
    }
    // Only latitude is limited here; a point outside the disc keeps the longitude of its
    // direction.
    phi = ClampValue(phi, k[kPhiMin], k[kPhiMax]);
    // The arctangent adds up to half a turn to the origin longitude: 170 + 30 = 200 degrees
    // becomes -160.
    if (lambda > kPi) lambda -= 2 * kPi;
    if (lambda < -kPi) lambda += 2 * kPi;
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

// The same value for every point, 4 * 0.70711 / 3.14159 = 0.9003; neither argument is read.
double LambertAzimuthalScaleFactor(const CoordSys *, const DblPoint *) { return 4.0 * std::sin(kPi / 4.0) / kPi; }

}  // namespace

const ProjectionEntry kLambertAzimuthalEntry = {"Lambert Azimuthal Equal-Area", InitLambertAzimuthalProjection,
                                                LambertAzimuthalScaleFactor, UnprojectLambertAzimuthal,
                                                ProjectLambertAzimuthal, UnprojectRectAzimuthal,
                                                ProjectRectAzimuthal};

}  // namespace cv

// Azimuthal Equidistant (types 5 and 28), spherical with R = a. Params: origin
// longitude, origin latitude, range in degrees (1..180). No false easting or northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps points so that distance and bearing from the origin are kept, up to a limiting circle. The
// init function stores the sphere, the origin, the pole case and the range limits in
// projConstants, and both directions depend on them. Forward finds the angular distance c and
// scales the direction vector to length R * c; the inverse reads c back as rho / R. Polar origins
// take a shorter path in both directions.
enum : int { kR = 0, kLambda0, kPhi0, kSinPhi0, kCosPhi0, kPole, kRhoMax, kPhiMin, kPhiMax };

void InitAzimuthalEquidistantProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  double lat0 = ProjLatParam(cs, 1);
  double range = ClampValue(ProjParam(cs, 2), 1.0, 180.0) * kDegToRad;
  double phi0 = lat0 * kDegToRad;
  k[kR] = cs->ellipsoid.a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kPhi0] = phi0;
  k[kSinPhi0] = std::sin(phi0);
  k[kCosPhi0] = std::cos(phi0);
  // The pole is tested in degrees, where 90 is exact; the cosine of its rounded radian value is
  // not exactly zero.
  k[kPole] = lat0 == 90.0 ? 1.0 : (lat0 == -90.0 ? -1.0 : 0.0);
  k[kRhoMax] = k[kR] * range;
  // Latitude band the range circle can reach: origin 60 with range 40 gives 20 to 90, the upper
  // end cut at the pole.
  k[kPhiMin] = ClampValue(phi0 - range, -kHalfPi, kHalfPi);
  k[kPhiMax] = ClampValue(phi0 + range, -kHalfPi, kHalfPi);
  cs->longitudeSpan = 5;
}

void ProjectAzimuthalEquidistant(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double R = k[kR];
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double dl = g.x - k[kLambda0], phi = g.y;
    double x, y;
    if (k[kPole] > 0) {
      double rho = R * (kHalfPi - phi);
      x = rho * std::sin(dl);
      y = -rho * std::cos(dl);
    } else if (k[kPole] < 0) {
      double rho = R * (kHalfPi + phi);
      x = rho * std::sin(dl);
      y = rho * std::cos(dl);
    } else {
      double sp = std::sin(phi), cp = std::cos(phi), cdl = std::cos(dl);
      // Rounding can push the cosine slightly past 1, where acos would return NaN.
      double c = std::acos(ClampUnit(k[kSinPhi0] * sp + k[kCosPhi0] * cp * cdl));
      double dx = cp * std::sin(dl), dy = k[kCosPhi0] * sp - k[kSinPhi0] * cp * cdl;
      double sc = std::sin(c);
      // At the origin c / sin(c) is 0/0; its limit is 1.
      if (c == 0.0) {
        x = R * dx;
        y = R * dy;
      } else if (sc > 0.0) {
        x = R * (c / sc) * dx;
        y = R * (c / sc) * dy;
      } else {
        // The antipode: on the range circle (below the origin when no direction is left).
        double len = std::sqrt(dx * dx + dy * dy);
        x = len > 0 ? dx / len * R * c : 0.0;
        y = len > 0 ? dy / len * R * c : -R * c;
      }
    }
    double r = std::sqrt(x * x + y * y);
    // Points beyond the range keep their bearing but move onto the circle. With a range of 90
    // degrees, a point 120 degrees away lands at 90, so the inverse cannot recover it.
    if (r > k[kRhoMax]) {
      x *= k[kRhoMax] / r;
      y *= k[kRhoMax] / r;
    }
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectAzimuthalEquidistant(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double R = k[kR];
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    // Bounds infinite or huge input so that the squares and the sine of rho / R stay finite.
    x = ClampValue(x, -1e9, 1e9);
    y = ClampValue(y, -1e9, 1e9);
    double rho = std::sqrt(x * x + y * y);
    double lambda, phi;
    if (rho == 0.0) {
      lambda = k[kLambda0];
      phi = k[kPhi0];
    } else {
      double c = rho / R, sc = std::sin(c), cc = std::cos(c);
      if (k[kPole] != 0.0) {
        // Forward uses y = -rho * cos(dl) at the north pole and +rho * cos(dl) at the south;
        // multiplying by -kPole undoes either sign.
        lambda = k[kLambda0] + std::atan2(x, -k[kPole] * y);
        phi = SafeAsin(k[kSinPhi0] * cc);
      } else {
        lambda = k[kLambda0] + std::atan2(x * sc, rho * k[kCosPhi0] * cc - y * k[kSinPhi0] * sc);
        phi = SafeAsin(cc * k[kSinPhi0] + y * sc * k[kCosPhi0] / rho);
      }
      phi = ClampValue(phi, k[kPhiMin], k[kPhiMax]);
    }
    if (lambda > kPi) lambda -= 2 * kPi;
    if (lambda < -kPi) lambda += 2 * kPi;
    DblPoint r = {lambda, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

}  // namespace

const ProjectionEntry kAzimuthalEquidistantEntry = {
    "Azimuthal Equidistant", InitAzimuthalEquidistantProjection, UnitScaleFactor, UnprojectAzimuthalEquidistant,
    ProjectAzimuthalEquidistant, UnprojectRectAzimuthal, ProjectRectAzimuthal};

}  // namespace cv

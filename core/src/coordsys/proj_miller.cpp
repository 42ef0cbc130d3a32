// Miller Cylindrical, spherical (type 11). Params: origin longitude. Its scale function
// (1 / cos latitude) is also the one of Longitude/Latitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Applies the spherical Mercator formula to 0.8 of the latitude and divides the result by 0.8, so
// that the poles stay at a finite height. The init step stores the radius and origin used by both
// loops.
enum : int { kR = 0, kLambda0, kROver08 };

void InitMillerProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  k[kR] = cs->ellipsoid.a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kROver08] = k[kR] / 0.8;
  cs->longitudeSpan = 0;
}

void ProjectMiller(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double x = k[kR] * (g.x - k[kLambda0]);
    // The 0.4 is half of 0.8. At the pole the angle is 45 + 36 = 81 degrees, the logarithm 1.8427
    // and y = 2.3034 R.
    double y = k[kROver08] * std::log(std::tan(kPi / 4 + 0.4 * g.y));
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectMiller(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double u = 0.8 * y / k[kR];
    // The constant subtracted is 2.5 * pi / 4, so y = 0 gives latitude 0. Outside the limits the
    // pole is returned without calling exp.
    double phi = u < -307 ? -kHalfPi : (u > 308 ? kHalfPi : 2.5 * std::atan(std::exp(u)) - 1.9634954084936207);
    DblPoint r = {k[kLambda0] + x / k[kR], phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

}  // namespace

// Depends on latitude alone and reads no stored constants, so it works without the init step
// above. Latitude 60 gives 2.
double MillerScaleFactor(const CoordSys *, const DblPoint *geo) {
  double c = std::cos(ClampValue(geo->y, -90.0, 90.0) * kDegToRad);
  if (c == 0.0) return kProjInfinite;
  return 1.0 / c;
}

const ProjectionEntry kMillerEntry = {"Miller Cylindrical", InitMillerProjection, MillerScaleFactor, UnprojectMiller,
                                      ProjectMiller, UnprojectRectCylindrical, ProjectRectCylindrical};

}  // namespace cv

// Sinusoidal, spherical (type 16). Params: origin longitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Converts between degrees and sinusoidal coordinates on a sphere whose radius is the ellipsoid's
// semi-major axis; the init function stores that radius and the origin longitude for both
// directions.
enum : int { kR = 0, kLambda0 };

void InitSinusoidalProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  k[kR] = cs->ellipsoid.a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  cs->longitudeSpan = 0;
}

void ProjectSinusoidal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    // Lengths along a parallel shrink with the cosine of the latitude: at 60 degrees, x is half of
    // what the same longitude difference gives on the equator.
    double x = k[kR] * (g.x - k[kLambda0]) * std::cos(g.y), y = k[kR] * g.y;
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectSinusoidal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    // Bounds an infinite y too, so that phi and its cosine stay finite.
    y = ClampValue(y, -1e9, 1e9);
    double phi = y / k[kR];
    double d = k[kR] * std::cos(phi);
    // Where the parallel has no length, x says nothing about longitude, so the origin longitude is
    // returned.
    DblPoint r = {d == 0.0 ? k[kLambda0] : k[kLambda0] + x / d, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

}  // namespace

const ProjectionEntry kSinusoidalEntry = {"Sinusoidal", InitSinusoidalProjection, UnitScaleFactor,
                                          UnprojectSinusoidal, ProjectSinusoidal, UnprojectRectPseudoCylindrical,
                                          ProjectRectPseudoCylindrical};

}  // namespace cv

// Gall stereographic cylindrical, spherical (type 17). Params: origin longitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Converts between longitude/latitude and a cylindrical plane in which both axes are simple
// functions of one coordinate. The init step stores factors in projConstants that the two point
// loops read, so it must run before them; the scale function needs none of them.
enum : int { kLambda0 = 0, kSqrt2, kROverSqrt2, kRy };

void InitGallProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double R = cs->ellipsoid.a;
  SetOriginLongitudeFromParam(cs);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kSqrt2] = std::sqrt(2.0);
  k[kROverSqrt2] = R / std::sqrt(2.0);
  k[kRy] = R * (1.0 + std::sqrt(2.0) / 2.0);
  cs->longitudeSpan = 0;
}

void ProjectGall(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    // The half angle keeps the poles finite: at 90 degrees the tangent is 1 and y = 1.7071 R.
    double x = k[kROverSqrt2] * (g.x - k[kLambda0]), y = k[kRy] * std::tan(g.y / 2);
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectGall(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double R = cs->ellipsoid.a;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    DblPoint r = {k[kLambda0] + x * k[kSqrt2] / R, 2.0 * std::atan(y / k[kRy])};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double GallScaleFactor(const CoordSys *, const DblPoint *geo) {
  double c = std::cos(ClampValue(geo->y, -90.0, 90.0) * kDegToRad);
  if (c == 0.0) return kProjInfinite;
  // East-west scale, exact on the parallels of 45 degrees, where sqrt(2) * 0.7071 = 1; on the
  // equator it is 0.7071.
  return 1.0 / (std::sqrt(2.0) * c);
}

}  // namespace

// The inverse stands before the forward function; their signatures match, so a swap would still
// compile.
const ProjectionEntry kGallEntry = {"Gall", InitGallProjection, GallScaleFactor, UnprojectGall, ProjectGall,
                                    UnprojectRectCylindrical, ProjectRectCylindrical};

}  // namespace cv

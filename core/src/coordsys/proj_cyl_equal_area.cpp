// Cylindrical Equal-Area, spherical (type 2). Params: origin longitude, standard
// parallel. No false easting or northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps longitude linearly to x and the sine of latitude to y, with opposite stretches that keep
// areas. InitCylEqualAreaProjection derives both factors from the standard parallel, and the other
// functions read them from projConstants.
enum : int { kR = 0, kLambda0, kK, kRK, kROverK };

void InitCylEqualAreaProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  double kk = std::cos(ProjLatParam(cs, 1) * kDegToRad);
  if (kk == 0.0) kk = 1.0;
  k[kR] = cs->ellipsoid.a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kK] = kk;
  // The two factors multiply to R squared whatever the parallel. At 60 degrees kk is 0.5, so x is
  // scaled by R / 2 and y by 2R.
  k[kRK] = k[kR] * kk;
  k[kROverK] = k[kR] / kk;
  cs->longitudeSpan = 0;
}

void ProjectCylEqualArea(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    // The longitude difference is not folded here, so x keeps growing linearly past half a turn.
    double x = k[kRK] * (g.x - k[kLambda0]), y = k[kROverK] * std::sin(g.y);
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectCylEqualArea(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    // A y beyond R / kk matches no latitude and takes the quotient outside the domain of asin.
    DblPoint r = {k[kLambda0] + x / k[kRK], SafeAsin(y * k[kK] / k[kR])};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double CylEqualAreaScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  double c = std::cos(ClampValue(geo->y, -90.0, 90.0) * kDegToRad);
  if (c == 0.0) return kProjInfinite;
  // Scale along the parallel: with standard parallel 60 it is 1 at latitude 60 and 0.5 on the
  // equator.
  return cs->projConstants[kK] / c;
}

}  // namespace

const ProjectionEntry kCylEqualAreaEntry = {"Cylindrical Equal-Area", InitCylEqualAreaProjection,
                                            CylEqualAreaScaleFactor, UnprojectCylEqualArea, ProjectCylEqualArea,
                                            UnprojectRectCylindrical, ProjectRectCylindrical};

}  // namespace cv

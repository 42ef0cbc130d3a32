// Mercator, ellipsoidal (type 10), and with a latitude of true scale (type 26). Params:
// origin longitude; type 26 also the standard parallel. No false easting or northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Projects with x proportional to longitude and y growing without limit towards the poles. The
// init step must run first: it stores the eccentricity, the series for the inverse and a factor kK
// that scales both axes. Type 10 leaves that factor at 1, so one set of loops serves both types.
enum : int { kE = 0, kLambda0, kHalfA, kConf /* 3..6 */, kK = 7 };

void InitMercatorProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double e2 = cs->ellipsoid.e2;
  SetOriginLongitudeFromParam(cs);
  k[kE] = std::sqrt(e2);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kHalfA] = cs->ellipsoid.a / 2.0;
  InitConformalSeries(e2, k + kConf);
  double kk = 1.0;
  if (cs->projectionType == kProjMercatorTrueScale && ProjParam(cs, 1) != 0.0)
    kk = SmallM(e2, ProjLatParam(cs, 1) * kDegToRad);
  k[kK] = kk;
  cs->longitudeSpan = 0;
}

void ProjectMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, e = k[kE];
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double s = std::sin(g.y);
    double x = a * k[kK] * (g.x - k[kLambda0]), y;
    if (1.0 + s == 0.0)
      y = -kProjInfinite;
    else if (1.0 - s == 0.0)
      y = kProjInfinite;
    else
      y = k[kHalfA] * k[kK] * std::log(std::pow((1.0 - e * s) / (1.0 + e * s), e) * (1.0 + s) / (1.0 - s));
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectMercator(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double u = -y / (a * k[kK]);
    // Beyond these limits the latitude is simply a pole, which keeps exp in range. For y = 0, exp
    // gives 1 and the result is 90 - 2 * 45 = 0.
    double chi = u < -307 ? kHalfPi : (u > 308 ? -kHalfPi : kHalfPi - 2.0 * std::atan(std::exp(u)));
    DblPoint r = {k[kLambda0] + x / (a * k[kK]), ConformalToGeodetic(k + kConf, chi)};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double MercatorScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  double phi = ClampValue(geo->y, -90.0, 90.0) * kDegToRad, c = std::cos(phi), s = std::sin(phi);
  if (c == 0.0) return kProjInfinite;
  // Sphere, factor 1, latitude 60: 1 / 0.5 = 2. On the parallel of true scale the factor cancels
  // the quotient and gives 1.
  return cs->projConstants[kK] * std::sqrt(1.0 - cs->ellipsoid.e2 * s * s) / c;
}

}  // namespace

const ProjectionEntry kMercatorEntry = {"Mercator", InitMercatorProjection, MercatorScaleFactor, UnprojectMercator,
                                        ProjectMercator, UnprojectRectCylindrical, ProjectRectCylindrical};

}  // namespace cv

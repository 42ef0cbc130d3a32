// Equidistant Conic, ellipsoidal (type 6). Params: origin longitude, origin latitude,
// standard parallels 1 and 2, FE, FN.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Maps onto a cone whose parallels are spaced by their true distance along the meridian.
// InitEquidistantConicProjection first builds the meridian and footpoint series, then derives the
// cone from them; the other functions read both from projConstants. Forward subtracts the meridian
// distance from a constant to get the radius, and the inverse subtracts the radius from that
// constant and turns the distance back into latitude.
enum : int { kE = 0, kLambda0, kN, kAG, kRho0, kMer /* 5..8 */, kFoot = 9 /* 9..12 */, kNegative = 13 };

void InitEquidistantConicProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  double a = cs->ellipsoid.a, e2 = cs->ellipsoid.e2;
  SetOriginLongitudeFromParam(cs);
  // Must come before the MeridianDistance calls below, which read these coefficients.
  InitMeridianSeries(a, e2, k + kMer);
  InitFootpointSeries(e2, k + kFoot);
  double phi0 = ProjLatParam(cs, 1) * kDegToRad, phi1 = ProjLatParam(cs, 2) * kDegToRad,
         phi2 = ProjLatParam(cs, 3) * kDegToRad;
  double m1 = SmallM(e2, phi1), m2 = SmallM(e2, phi2);
  double M0 = MeridianDistance(k + kMer, phi0), M1 = MeridianDistance(k + kMer, phi1),
         M2 = MeridianDistance(k + kMer, phi2);
  // Equal parallels would give 0/0, so the limit, the sine of that parallel, is used.
  double n = (M2 - M1 == 0.0) ? std::sin(phi1) : a * (m1 - m2) / (M2 - M1);
  // Parallels symmetric about the equator have equal m and give n = 0, which the next line cannot
  // divide by.
  if (n == 0.0 || !std::isfinite(n)) n = 1.0;
  // Makes the radius at phi1 equal to a * m1 / n, so that this parallel keeps its true length.
  double G = m1 / n + M1 / a;
  k[kE] = std::sqrt(e2);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kN] = n;
  k[kAG] = a * G;
  k[kRho0] = a * G - M0;
  k[kNegative] = n < 0 ? 1.0 : 0.0;
  cs->longitudeSpan = 90.0 / n;
}

void ProjectEquidistantConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double rho = k[kAG] - MeridianDistance(k + kMer, g.y);
    double theta = k[kN] * OriginRelativeLongitude(g.x, k[kLambda0]);
    double x = rho * std::sin(theta), y = k[kRho0] - rho * std::cos(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x + fe;
    out[i].y = y + fn;
  }
}

void UnprojectEquidistantConic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double fe = ProjParam(cs, 4), fn = ProjParam(cs, 5);
  for (int i = 0; i < count; i++) {
    double x = in[i].x - fe, y = in[i].y - fn;
    UnitsToMetres(cs, &x, &y);
    // Keeps the squares below finite for infinite or huge input.
    x = ClampValue(x, -1e9, 1e9);
    y = ClampValue(y, -1e9, 1e9);
    double dx = x, dy = k[kRho0] - y;
    double rho = std::sqrt(dx * dx + dy * dy);
    // With negative n the forward radius is negative on the usual side of the apex. rho is flipped
    // along with dx and dy because M depends on its sign: rho = -100 must give M = kAG + 100.
    if (k[kNegative] != 0.0) {
      dx = -dx;
      dy = -dy;
      rho = -rho;
    }
    double theta = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dx, dy);
    double M = k[kAG] - rho;
    // Dividing M by the linear series coefficient gives the rectifying latitude that the footpoint
    // series takes.
    DblPoint r = {k[kLambda0] + theta / k[kN], FootpointLatitude(k + kFoot, M / k[kMer])};
    LonLatRadiansToDegrees(&r, &out[i]);
    out[i].x = WrapLongitudeDegrees(out[i].x);
  }
}

double EquidistantConicScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  double phi = ClampValue(geo->y, -89.9999, 89.9999) * kDegToRad;
  // rho * n / (a * m); at phi1 rho is a * m1 / n, so the result is 1. The clamp above keeps m from
  // reaching zero.
  return (k[kAG] - MeridianDistance(k + kMer, phi)) * k[kN] / (cs->ellipsoid.a * SmallM(cs->ellipsoid.e2, phi));
}

}  // namespace

const ProjectionEntry kEquidistantConicEntry = {"Equidistant Conic", InitEquidistantConicProjection,
                                                EquidistantConicScaleFactor, UnprojectEquidistantConic,
                                                ProjectEquidistantConic, UnprojectRectConic, ProjectRectConic};

}  // namespace cv

// Eckert IV, spherical (type 14). Params: origin longitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Replaces latitude by an auxiliary angle theta that sets both the height and the length of each
// parallel. Forward and scale must solve for theta numerically through EckertIVTheta, while the
// inverse gets it directly from y. The x and y factors come from InitEckertIVProjection by way of
// projConstants.
enum : int { kR = 0, kLambda0, kXf, kYf };

// Solves theta + sin(theta) * cos(theta) + 2 * sin(theta) = (2 + pi/2) * sin(phi). Latitude 90
// gives theta = 90, since both sides are then pi/2 + 2. The second lambda is the derivative of the
// first and falls to zero at the poles.
bool EckertIVTheta(double phi, double *theta) {
  return SolveAuxiliaryAngle(
      phi / 2, (2.0 + kHalfPi) * std::sin(phi), phi,
      [](double t) { return t + std::sin(t) * std::cos(t) + 2 * std::sin(t); },
      [](double t) { return 2 * std::cos(t) * (1 + std::cos(t)); }, theta);
}

void InitEckertIVProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  double R = cs->ellipsoid.a;
  k[kR] = R;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kXf] = 2 * R / std::sqrt(22.43597501544853);
  k[kYf] = 2 * R * std::sqrt(0.43990084648844263);
  cs->longitudeSpan = 0;
}

void ProjectEckertIV(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  bool failed = false;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double theta;
    if (!EckertIVTheta(g.y, &theta)) failed = true;
    // 1 + cos(theta) is 2 on the equator and 1 at a pole, so the poles are drawn as lines half as
    // long as the equator.
    double x = k[kXf] * (g.x - k[kLambda0]) * (1 + std::cos(theta)), y = k[kYf] * std::sin(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
  if (failed) ReportIterationFailure("Eckert IV");
}

void UnprojectEckertIV(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double theta = SafeAsin(y / k[kYf]);
    double s = std::sin(theta), c = std::cos(theta);
    // The equation of EckertIVTheta solved for phi, which needs no iteration in this direction.
    double phi = SafeAsin((theta + s * c + 2 * s) / (2.0 + kHalfPi));
    // theta is within 90 degrees either way, so 1 + c stays near 1 or above and the division holds
    // at the poles.
    DblPoint r = {k[kLambda0] + x / (k[kXf] * (1 + c)), phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double EckertIVScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  double phi = ClampValue(geo->y, -90.0, 90.0) * kDegToRad, c = std::cos(phi);
  if (c == 0.0) return kProjInfinite;
  double theta;
  if (!EckertIVTheta(phi, &theta)) ReportIterationFailure("Eckert IV");
  // Length of a parallel on the map over its length on the sphere, R * cos(phi) per radian.
  return (1 + std::cos(theta)) * k[kXf] / (k[kR] * c);
}

}  // namespace

const ProjectionEntry kEckertIVEntry = {"Eckert IV", InitEckertIVProjection, EckertIVScaleFactor, UnprojectEckertIV,
                                        ProjectEckertIV, UnprojectRectPseudoCylindrical,
                                        ProjectRectPseudoCylindrical};

}  // namespace cv

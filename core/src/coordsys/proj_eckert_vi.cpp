// Eckert VI, spherical (type 15). Params: origin longitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Spaces the parallels in proportion to an auxiliary angle theta and shortens them by 1 +
// cos(theta). Forward and scale solve for theta with EckertVITheta; the inverse reads it from y
// and needs no solver. They all rely on the factors that InitEckertVIProjection leaves in
// projConstants.
enum : int { kR = 0, kLambda0, kXf, kYf };

// Solves theta + sin(theta) = (1 + pi/2) * sin(phi). Latitude 90 gives theta = 90, as both sides
// are 1 + pi/2. The derivative, 1 + cos(theta), is still 1 there, so it does not vanish between
// the poles.
bool EckertVITheta(double phi, double *theta) {
  return SolveAuxiliaryAngle(
      phi, (1.0 + kHalfPi) * std::sin(phi), phi, [](double t) { return t + std::sin(t); },
      [](double t) { return 1 + std::cos(t); }, theta);
}

void InitEckertVIProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  double R = cs->ellipsoid.a;
  k[kR] = R;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kXf] = R / std::sqrt(2.0 + kPi);
  // Twice the x factor makes the map twice as wide as high: the equator spans 4 * pi * kXf, and
  // the height is pi * kYf, or 2 * pi * kXf.
  k[kYf] = 2 * k[kXf];
  cs->longitudeSpan = 0;
}

void ProjectEckertVI(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  bool failed = false;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double theta;
    if (!EckertVITheta(g.y, &theta)) failed = true;
    double x = k[kXf] * (g.x - k[kLambda0]) * (1 + std::cos(theta)), y = k[kYf] * theta;
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
  // Failures are gathered over the loop and reported once per call, not once per point.
  if (failed) ReportIterationFailure("Eckert VI");
}

void UnprojectEckertVI(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    // y is linear in theta, so a y beyond the pole line is clamped to the pole. This also keeps 1
    // + cos(theta) from reaching zero in the division below.
    double theta = ClampValue(y / k[kYf], -kHalfPi, kHalfPi);
    double phi = SafeAsin((theta + std::sin(theta)) / (1.0 + kHalfPi));
    DblPoint r = {k[kLambda0] + x / (k[kXf] * (1 + std::cos(theta))), phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double EckertVIScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  double phi = ClampValue(geo->y, -90.0, 90.0) * kDegToRad, c = std::cos(phi);
  if (c == 0.0) return kProjInfinite;
  double theta;
  if (!EckertVITheta(phi, &theta)) ReportIterationFailure("Eckert VI");
  // On the equator theta is 0, giving 2 / sqrt(2 + pi), about 0.88.
  return (1 + std::cos(theta)) * k[kXf] / (k[kR] * c);
}

}  // namespace

const ProjectionEntry kEckertVIEntry = {"Eckert VI", InitEckertVIProjection, EckertVIScaleFactor, UnprojectEckertVI,
                                        ProjectEckertVI, UnprojectRectPseudoCylindrical,
                                        ProjectRectPseudoCylindrical};

}  // namespace cv

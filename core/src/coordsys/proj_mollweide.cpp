// Mollweide, spherical (type 13). Params: origin longitude.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// Draws the globe as an ellipse, placing points by an auxiliary angle theta instead of the
// latitude. Going forward, theta has to be found by iteration in MollweideTheta, which the scale
// function also uses; going back, it follows directly from y. The loops and the scale function
// read the constants of the init step, which must run first.
enum : int { kR = 0, kLambda0, kXf, kYf };

// theta/2 of the point's latitude; false (and the pole) when the iteration did not converge.
bool MollweideTheta(double phi, double *theta) {
  // Solves a + sin a = pi * sin(phi), where a is twice theta. The slope 1 + cos a falls to 0 at a
  // = pi, the pole, which is where the iteration is hardest.
  double t = 0;
  if (!SolveAuxiliaryAngle(
          phi, kPi * std::sin(phi), phi, [](double a) { return a + std::sin(a); },
          [](double a) { return 1.0 + std::cos(a); }, &t)) {
    *theta = t;
    return false;
  }
  *theta = t / 2;
  return true;
}

void InitMollweideProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  k[kR] = cs->ellipsoid.a;
  k[kLambda0] = cs->originLongitude * kDegToRad;
  // At the equator x reaches 0.9003 * pi = 2.828 R half a turn from the origin, twice the 1.414 R
  // that y reaches at a pole.
  k[kXf] = std::sqrt(8.0) / kPi * k[kR];
  k[kYf] = std::sqrt(2.0) * k[kR];
  cs->longitudeSpan = 0;
}

void ProjectMollweide(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  // Failures are gathered and reported once per call, after the loop; the points concerned are
  // still written.
  bool failed = false;
  for (int i = 0; i < count; i++) {
    DblPoint g;
    LonLatDegreesToRadians(&in[i], &g);
    double theta;
    if (!MollweideTheta(g.y, &theta)) failed = true;
    double x = k[kXf] * (g.x - k[kLambda0]) * std::cos(theta), y = k[kYf] * std::sin(theta);
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
  if (failed) ReportIterationFailure("Mollweide");
}

void UnprojectMollweide(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double theta = SafeAsin(y / k[kYf]);
    // The forward equation read the other way, so no iteration is needed.
    double phi = SafeAsin((2 * theta + std::sin(2 * theta)) / kPi);
    double d = k[kXf] * std::cos(theta);
    // At a pole the parallel shrinks to a point, and the origin longitude stands in for the
    // undefined one.
    DblPoint r = {d == 0.0 ? k[kLambda0] : k[kLambda0] + x / d, phi};
    LonLatRadiansToDegrees(&r, &out[i]);
  }
}

double MollweideScaleFactor(const CoordSys *cs, const DblPoint *geo) {
  const double *k = cs->projConstants;
  double phi = ClampValue(geo->y, -90.0, 90.0) * kDegToRad, c = std::cos(phi);
  if (c == 0.0) return kProjInfinite;
  double theta;
  if (!MollweideTheta(phi, &theta)) ReportIterationFailure("Mollweide");
  // East-west scale, 0.9003 on the equator, where theta and latitude are both 0.
  return k[kXf] * std::cos(theta) / (k[kR] * c);
}

}  // namespace

const ProjectionEntry kMollweideEntry = {"Mollweide", InitMollweideProjection, MollweideScaleFactor,
                                         UnprojectMollweide, ProjectMollweide, UnprojectRectPseudoCylindrical,
                                         ProjectRectPseudoCylindrical};

}  // namespace cv

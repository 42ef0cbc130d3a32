// Latitude series shared by the ellipsoidal projections, kept in nested form so that
// each evaluation costs one sine, one cosine and a few multiplications.
#include <cmath>

#include "coordsys/projection_internal.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

void InitMeridianSeries(double a, double e2, double out[4]) {
  double e4 = e2 * e2, e6 = e4 * e2;
  double a0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
  double a2 = 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0;
  double a4 = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
  double a6 = 35.0 * e6 / 3072.0;
  out[0] = a * a0;
  out[1] = -a2 * a + a * a6;
  out[2] = 2.0 * a4 * a;
  out[3] = -4.0 * a * a6;
}

double MeridianDistance(const double c[4], double phi) {
  double s = std::sin(2.0 * phi), k = std::cos(2.0 * phi);
  return c[0] * phi + s * (c[1] + k * (c[2] + c[3] * k));
}

void InitFootpointSeries(double e2, double out[4]) {
  double r = std::sqrt(1.0 - e2);
  double e1 = (1.0 - r) / (1.0 + r);
  double e12 = e1 * e1, e13 = e12 * e1, e14 = e13 * e1;
  out[0] = 3.0 * e1 / 2.0 - 27.0 * e13 / 32.0 - 151.0 * e13 / 96.0;
  out[1] = 2.0 * (21.0 * e12 / 16.0 - 55.0 * e14 / 32.0) - 4.0 * (1097.0 * e14 / 512.0);
  out[2] = 4.0 * (151.0 * e13 / 96.0);
  out[3] = 8.0 * (1097.0 * e14 / 512.0);
}

double FootpointLatitude(const double d[4], double mu) {
  double s = std::sin(2.0 * mu), k = std::cos(2.0 * mu);
  return mu + s * (d[0] + k * (d[1] + k * (d[2] + d[3] * k)));
}

void InitConformalSeries(double e2, double out[4]) {
  double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  double g2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  double g4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  double g6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  double g8 = 4279.0 * e8 / 161280.0;
  out[0] = g2 - g6;
  out[1] = 2.0 * g4 - 4.0 * g8;
  out[2] = 4.0 * g6;
  out[3] = 8.0 * g8;
}

double ConformalToGeodetic(const double g[4], double chi) {
  double s = std::sin(2.0 * chi), k = std::cos(2.0 * chi);
  return chi + s * (g[0] + k * (g[1] + k * (g[2] + g[3] * k)));
}

void InitAuthalicSeries(double e2, double out[3]) {
  double e4 = e2 * e2, e6 = e4 * e2;
  double h2 = e2 / 3.0 + 31.0 * e4 / 180.0 + 517.0 * e6 / 5040.0;
  double h4 = 23.0 * e4 / 360.0 + 251.0 * e6 / 3780.0;
  double h6 = 761.0 * e6 / 45360.0;
  out[0] = h2 - h6;
  out[1] = 2.0 * h4;
  out[2] = 4.0 * h6;
}

double AuthalicToGeodetic(const double h[3], double beta) {
  double s = std::sin(2.0 * beta), k = std::cos(2.0 * beta);
  return beta + s * (h[0] + k * (h[1] + h[2] * k));
}

double AuthalicQ(double e2, double phi) {
  double s = std::sin(phi);
  if (e2 == 0.0) return 2.0 * s;
  double e = std::sqrt(e2);
  return (1.0 - e2) * (s / (1.0 - e2 * s * s) - (1.0 / (2.0 * e)) * std::log((1.0 - e * s) / (1.0 + e * s)));
}

void MetresToUnits(const CoordSys *cs, double *x, double *y) {
  int u = ProjUnits(cs);
  if (u == kUnitMeter) return;
  ConvertUnits(x, u, *x, kUnitMeter);
  ConvertUnits(y, u, *y, kUnitMeter);
}

void UnitsToMetres(const CoordSys *cs, double *x, double *y) {
  int u = ProjUnits(cs);
  if (u == kUnitMeter) return;
  ConvertUnits(x, kUnitMeter, *x, u);
  ConvertUnits(y, kUnitMeter, *y, u);
}

void SetOriginLongitudeFromParam(CoordSys *cs) { cs->originLongitude = ProjLonParam(cs, 0); }

// A point on the opposite meridian keeps its side even when the subtraction rounds a
// little past the half turn.
constexpr double kHalfTurnSlack = 1e-12;
// An inverse lands within a few millionths of a degree of where the place was, so one on
// the antimeridian may come back a hair past 180: it stays there rather than jump a turn.
constexpr double kAntimeridianSlack = 1e-6;

double OriginRelativeLongitude(double lambda, double lambda0) {
  double d = lambda - lambda0;
  if (!(std::fabs(d) > kPi + kHalfTurnSlack)) return d;  // inside, or not a number
  return std::remainder(d, 2.0 * kPi);
}

double WrapLongitudeDegrees(double lon) {
  if (!(std::fabs(lon) > 180.0 + kAntimeridianSlack)) return lon;
  return std::remainder(lon, 360.0);
}

void ReportIterationFailure(const char *memberName) {
  PostError(4, kMsgIterationFailed, memberName, nullptr);
}

}  // namespace cv

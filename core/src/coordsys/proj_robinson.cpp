// Robinson (type 12), by Robinson's table of parallel lengths and distances at 5-degree
// steps. Params: origin longitude. No false easting or northing.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

enum : int { kLambda0 = 0, kXf, kYf };

// {X, Y} at 0, 5, ..., 90 degrees, and the 90-degree row again so that interpolation at
// exactly 90 finds a next row.
const double kRobinsonTable[20][2] = {
    {1.0000, 0.0000}, {0.9986, 0.0620}, {0.9954, 0.1240}, {0.9900, 0.1860}, {0.9822, 0.2480},
    {0.9730, 0.3100}, {0.9600, 0.3720}, {0.9427, 0.4340}, {0.9216, 0.4958}, {0.8962, 0.5571},
    {0.8679, 0.6176}, {0.8350, 0.6769}, {0.7986, 0.7346}, {0.7597, 0.7903}, {0.7186, 0.8435},
    {0.6732, 0.8936}, {0.6213, 0.9394}, {0.5722, 0.9761}, {0.5322, 1.0000}, {0.5322, 1.0000},
};

// absLat lies in 0..90 or is not a number. The row is chosen before any conversion to an
// integer, which would be undefined for a non-number (and let the optimiser drop the
// bounds); a non-number takes row 0 and interpolates to non-numbers.
void Interpolate(double absLat, double *X, double *Y) {
  const double rows = absLat / 5.0;
  const int i = rows >= 18.0 ? 18 : (rows > 0.0 ? static_cast<int>(rows) : 0);
  const double t = rows - i;
  *X = kRobinsonTable[i][0] + t * (kRobinsonTable[i + 1][0] - kRobinsonTable[i][0]);
  *Y = kRobinsonTable[i][1] + t * (kRobinsonTable[i + 1][1] - kRobinsonTable[i][1]);
}

void InitRobinsonProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  SetOriginLongitudeFromParam(cs);
  k[kLambda0] = cs->originLongitude * kDegToRad;
  k[kXf] = 0.8487 * cs->ellipsoid.a;
  k[kYf] = 1.3523 * cs->ellipsoid.a;
  cs->longitudeSpan = 0;
}

void ProjectRobinson(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double lon = ClampValue(in[i].x, -360.0, 360.0), lat = ClampValue(in[i].y, -90.0, 90.0);
    double X, Y;
    Interpolate(std::fabs(lat), &X, &Y);
    double x = k[kXf] * X * (lon * kDegToRad - k[kLambda0]);
    double y = k[kYf] * Y;
    if (lat < 0) y = -y;
    MetresToUnits(cs, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
}

void UnprojectRobinson(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  for (int i = 0; i < count; i++) {
    double x = in[i].x, y = in[i].y;
    UnitsToMetres(cs, &x, &y);
    double Yp = std::fabs(y) / k[kYf];
    double lat, X;
    // A y that is not a number finds no row and comes back as a latitude that is not one.
    if (Yp >= 1.0) {
      lat = 90.0;
      X = 0.5322;
    } else {
      int r = 0;
      while (r < 18 && !(Yp < kRobinsonTable[r + 1][1])) r++;
      double t = (Yp - kRobinsonTable[r][1]) / (kRobinsonTable[r + 1][1] - kRobinsonTable[r][1]);
      lat = 5.0 * (r + t);
      X = kRobinsonTable[r][0] + t * (kRobinsonTable[r + 1][0] - kRobinsonTable[r][0]);
    }
    double lon = (x / (k[kXf] * X) + k[kLambda0]) * kRadToDeg;
    out[i].x = ClampValue(lon, -360.0, 360.0);
    out[i].y = y < 0 ? -lat : lat;
  }
}

double RobinsonScaleFactor(const CoordSys *, const DblPoint *geo) {
  double lat = ClampValue(geo->y, -90.0, 90.0);
  double c = std::cos(lat * kDegToRad);
  if (c == 0.0) return kProjInfinite;
  double X, Y;
  Interpolate(std::fabs(lat), &X, &Y);
  return 0.8487 * X / c;
}

}  // namespace

const ProjectionEntry kRobinsonEntry = {"Robinson", InitRobinsonProjection, RobinsonScaleFactor, UnprojectRobinson,
                                        ProjectRobinson, UnprojectRectPseudoCylindrical,
                                        ProjectRectPseudoCylindrical};

}  // namespace cv

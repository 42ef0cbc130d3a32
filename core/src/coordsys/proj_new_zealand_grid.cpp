// New Zealand Map Grid (type 18): a conformal projection given by complex power series,
// with the published coefficients. Params: origin longitude, origin latitude, FE, FN (in
// the record's units); the semi-major axis comes from the record's datum. Points are
// held inside a validity rectangle of 15 degrees round the origin (and its image), so
// the series are never summed where they diverge. The inverse takes the published
// starting series and one Newton step.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

// --- The small complex toolkit of the series ----------------------------------------------------

Complex ComplexMake(double re, double im) { return {re, im}; }
Complex ComplexScale(Complex z, double s) { return {s * z.re, s * z.im}; }
Complex ComplexAdd(Complex z, Complex w) { return {z.re + w.re, z.im + w.im}; }
Complex ComplexMultiply(Complex z, Complex w) {
  return {z.re * w.re - z.im * w.im, z.re * w.im + z.im * w.re};
}
// Smith's division, which neither overflows nor loses precision for unbalanced parts;
// division by zero gives zero rather than infinities.
Complex ComplexDivide(Complex z, Complex w) {
  const double c = w.re, d = w.im;
  if (c == 0 && d == 0) return {0, 0};
  if (std::fabs(d) > std::fabs(c)) {
    const double r = c / d, t = d + c * r;
    return {(z.re * r + z.im) / t, (z.im * r - z.re) / t};
  }
  const double r = d / c, t = c + d * r;
  return {(z.im * r + z.re) / t, (z.im - r * z.re) / t};
}
double ComplexModulus(Complex z) { return std::sqrt(z.re * z.re + z.im * z.im); }

namespace {

// The published series, each with a zero term in front so that index n is term n.
constexpr double kA[11] = {0,           0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                           -0.0055161, 0.0026906,    -0.001333,     0.00067,     -0.00034};
constexpr Complex kB[7] = {{0, 0},
                           {0.7557853228, 0.0},
                           {0.249204646, 0.003371507},
                           {-0.001541739, 0.041058560},
                           {-0.10162907, 0.01727609},
                           {-0.26623489, -0.36249218},
                           {-0.6870983, -1.1651967}};
constexpr Complex kC[7] = {{0, 0},
                           {1.3231270439, 0.0},
                           {-0.577245789, -0.007809598},
                           {0.508307513, -0.112208952},
                           {-0.15094762, 0.18200602},
                           {1.01418179, 1.64497696},
                           {1.9660549, 2.5127645}};
constexpr double kD[10] = {0,         1.5627014243, 0.5185406398, -0.03333098, -0.1052906,
                           -0.0368594, 0.007317,     0.01220,      0.00394,     -0.0013};
constexpr double kK[8] = {1.3230946238, -0.8680281742, 0.6629999306, -0.14371346,
                          0.05551665,   -0.00729966,   0.001708,     -0.00021};

// Latitude differences in units of 10^5 arc seconds.
constexpr double kLatitudeUnit = 0.036;
constexpr double kValidityHalfSpan = 15.0;

enum : int { kLat0 = 0, kLambda0 = 1, kGeoWest, kGeoSouth, kGeoEast, kGeoNorth, kXyWest, kXySouth, kXyEast, kXyNorth };

void ClampToGeographicValidity(const double *k, double *lon, double *lat) {
  *lon = ClampValue(*lon, k[kGeoWest], k[kGeoEast]);
  *lat = ClampValue(*lat, k[kGeoSouth], k[kGeoNorth]);
}

// dpsi and z of a geographic point already held in the validity rectangle.
void SeriesArgument(const double *k, double lon, double lat, double *dpsi, Complex *z) {
  const double dphi = (lat - k[kLat0]) * kLatitudeUnit;
  double power = dphi, sum = 0;
  for (int n = 1; n <= 10; ++n) {
    sum += kA[n] * power;
    power *= dphi;
  }
  *dpsi = sum;
  *z = ComplexMake(sum, lon * kDegToRad - k[kLambda0]);
}

void ProjectNewZealandGrid(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; ++i) {
    double lon = in[i].x, lat = in[i].y;
    ClampToGeographicValidity(k, &lon, &lat);
    double dpsi;
    Complex z;
    SeriesArgument(k, lon, lat, &dpsi, &z);
    Complex power = z, zeta = ComplexMake(0, 0);
    for (int n = 1; n <= 6; ++n) {
      zeta = ComplexAdd(zeta, ComplexMultiply(kB[n], power));
      power = ComplexMultiply(power, z);
    }
    double easting = a * zeta.im, northing = a * zeta.re;
    MetresToUnits(cs, &easting, &northing);
    out[i].x = easting + fe;
    out[i].y = northing + fn;
  }
}

void UnprojectNewZealandGrid(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count) {
  const double *k = cs->projConstants;
  const double a = cs->ellipsoid.a, fe = ProjParam(cs, 2), fn = ProjParam(cs, 3);
  for (int i = 0; i < count; ++i) {
    double x = ClampValue(in[i].x, k[kXyWest], k[kXyEast]) - fe;
    double y = ClampValue(in[i].y, k[kXySouth], k[kXyNorth]) - fn;
    UnitsToMetres(cs, &x, &y);
    const Complex zeta = ComplexMake(y / a, x / a);
    Complex power = zeta, z0 = ComplexMake(0, 0);
    for (int n = 1; n <= 6; ++n) {
      z0 = ComplexAdd(z0, ComplexMultiply(kC[n], power));
      power = ComplexMultiply(power, zeta);
    }
    // One Newton step on zeta = sum B_n z^n.
    Complex numerator = zeta, denominator = ComplexMake(0, 0);
    Complex zPower = ComplexMake(1, 0);  // z0^(n - 1)
    for (int n = 1; n <= 6; ++n) {
      denominator = ComplexAdd(denominator, ComplexScale(ComplexMultiply(kB[n], zPower), n));
      zPower = ComplexMultiply(zPower, z0);  // now z0^n
      if (n >= 2) numerator = ComplexAdd(numerator, ComplexScale(ComplexMultiply(kB[n], zPower), n - 1));
    }
    const Complex z1 = ComplexDivide(numerator, denominator);
    const double dpsi = z1.re, dlambda = z1.im;
    double p = dpsi, dphi = 0;
    for (int n = 1; n <= 9; ++n) {
      dphi += kD[n] * p;
      p *= dpsi;
    }
    out[i].x = (dlambda + k[kLambda0]) * kRadToDeg;
    out[i].y = dphi / kLatitudeUnit + k[kLat0];
  }
}

double NewZealandGridScaleFactor(const CoordSys *cs, const DblPoint *geographic) {
  const double *k = cs->projConstants;
  double lon = geographic->x, lat = geographic->y;
  ClampToGeographicValidity(k, &lon, &lat);
  double dpsi;
  Complex z;
  SeriesArgument(k, lon, lat, &dpsi, &z);
  Complex d = ComplexMake(0, 0), zPower = ComplexMake(1, 0);
  for (int n = 1; n <= 6; ++n) {
    d = ComplexAdd(d, ComplexScale(ComplexMultiply(kB[n], zPower), n));
    zPower = ComplexMultiply(zPower, z);
  }
  double m = 0, p = 1;
  for (double kk : kK) {
    m += kk * p;
    p *= dpsi;
  }
  return ComplexModulus(d) * m;
}

void InitNewZealandGridProjection(CoordSys *cs) {
  double *k = cs->projConstants;
  const double lon0 = ProjLonParam(cs, 0), lat0 = ProjLatParam(cs, 1);
  k[kLat0] = lat0;
  k[kLambda0] = lon0 * kDegToRad;
  cs->originLongitude = lon0;
  cs->longitudeSpan = 0;
  k[kGeoWest] = ClampValue(lon0 - kValidityHalfSpan, -360.0, 360.0);
  k[kGeoSouth] = ClampValue(lat0 - kValidityHalfSpan, -90.0, 90.0);
  k[kGeoEast] = ClampValue(lon0 + kValidityHalfSpan, -360.0, 360.0);
  k[kGeoNorth] = ClampValue(lat0 + kValidityHalfSpan, -90.0, 90.0);
  // The projected rectangle is the image of the geographic one; until it is known the
  // inverse clamps nothing.
  k[kXyWest] = k[kXySouth] = -HUGE_VAL;
  k[kXyEast] = k[kXyNorth] = HUGE_VAL;
  const DblRect geo = {k[kGeoWest], k[kGeoSouth], k[kGeoEast], k[kGeoNorth]};
  DblRect xy;
  ProjectRectNewZealandGrid(&geo, &xy, cs);
  k[kXyWest] = xy.x1;
  k[kXySouth] = xy.y1;
  k[kXyEast] = xy.x2;
  k[kXyNorth] = xy.y2;
}

}  // namespace

const ProjectionEntry kNewZealandGridEntry = {"New Zealand Map Grid", InitNewZealandGridProjection,
                                              NewZealandGridScaleFactor, UnprojectNewZealandGrid,
                                              ProjectNewZealandGrid, UnprojectRectNewZealandGrid,
                                              ProjectRectNewZealandGrid};

}  // namespace cv

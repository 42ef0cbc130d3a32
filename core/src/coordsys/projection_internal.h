// What the projection members share: the table entry each member file registers, the
// latitude series, the common unit and false-origin steps, and the rectangle families.
#pragma once

#include <cmath>

#include "coordsys/coordsys.h"

namespace cv {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
// Limit values that stand for an infinite coordinate or scale, and for an exponential
// that underflows.
constexpr double kProjInfinite = 1e9;
constexpr double kProjTiny = 1e-9;
// How far from its central meridian (degrees of longitude) the ellipsoidal transverse
// Mercator (type 8) converts a place. The projection is conformal over the whole sphere
// but for two points, yet its zones are a few degrees wide and its default bounds reach
// 60 degrees either side: a place beyond this has no position in such a system, and
// its conversion fails (the point comes out as not a number) rather than land on
// coordinates that belong to another place.
constexpr double kTransverseMercatorReach = 70.0;
// The transverse family's forward rectangle with the given point function.
void ProjectRectTransverseWith(const DblRect *in, DblRect *out, const CoordSys *cs, ProjectPointsFn forward);
// The default bounds' rectangle of type 8, by the series that made them (see the member).
void TransverseMercatorDefaultRect(const DblRect *geographic, DblRect *out, const CoordSys *cs);

struct ProjectionEntry {
  const char *name;
  void (*setup)(CoordSys *cs);
  ScaleFactorFn scale;
  ProjectPointsFn inverse;
  ProjectPointsFn forward;
  ProjectRectFn inverseRect;
  ProjectRectFn forwardRect;
};

// Members, one file each.
extern const ProjectionEntry kNonEarthEntry;
extern const ProjectionEntry kIdentityEntry;
extern const ProjectionEntry kCylEqualAreaEntry;
extern const ProjectionEntry kLambertConicEntry;
extern const ProjectionEntry kLambertAzimuthalEntry;
extern const ProjectionEntry kAzimuthalEquidistantEntry;
extern const ProjectionEntry kEquidistantConicEntry;
extern const ProjectionEntry kHotineObliqueEntry;
extern const ProjectionEntry kTransverseMercatorEntry;
extern const ProjectionEntry kAlbersConicEntry;
extern const ProjectionEntry kMercatorEntry;
extern const ProjectionEntry kMillerEntry;
extern const ProjectionEntry kRobinsonEntry;
extern const ProjectionEntry kMollweideEntry;
extern const ProjectionEntry kEckertIVEntry;
extern const ProjectionEntry kEckertVIEntry;
extern const ProjectionEntry kSinusoidalEntry;
extern const ProjectionEntry kGallEntry;
extern const ProjectionEntry kStereographicEntry;
extern const ProjectionEntry kSwissObliqueEntry;
extern const ProjectionEntry kPolyconicEntry;
extern const ProjectionEntry kCassiniEntry;
extern const ProjectionEntry kDoubleStereographicEntry;
extern const ProjectionEntry kKrovakEntry;
extern const ProjectionEntry kNewZealandGridEntry;

// --- Complex numbers of the New Zealand Map Grid series --------------------------------------
struct Complex {
  double re, im;
};
Complex ComplexMake(double re, double im);
Complex ComplexScale(Complex z, double s);
Complex ComplexAdd(Complex z, Complex w);
Complex ComplexMultiply(Complex z, Complex w);
Complex ComplexDivide(Complex z, Complex w);  // (0, 0) for a zero divisor
double ComplexModulus(Complex z);

// --- Series in nested form ----------------------------------------------------------------
// Meridian distance M(phi) = C0 phi + sin 2phi (c1 + cos 2phi (c2 + c3 cos 2phi)).
void InitMeridianSeries(double a, double e2, double out[4]);
double MeridianDistance(const double c[4], double phi);
// Footpoint latitude of mu = M / C0.
void InitFootpointSeries(double e2, double out[4]);
double FootpointLatitude(const double d[4], double mu);
// Conformal latitude chi -> geodetic latitude.
void InitConformalSeries(double e2, double out[4]);
double ConformalToGeodetic(const double g[4], double chi);
// Authalic latitude beta -> geodetic latitude.
void InitAuthalicSeries(double e2, double out[3]);
double AuthalicToGeodetic(const double h[3], double beta);
// q(phi) of the equal-area members; 2 sin phi on a sphere.
double AuthalicQ(double e2, double phi);

// --- Common steps --------------------------------------------------------------------------
inline double ClampValue(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double ClampUnit(double v) { return ClampValue(v, -1.0, 1.0); }
inline double SafeAsin(double v) { return std::asin(ClampUnit(v)); }
// The record's projection units (offset 80).
inline int ProjUnits(const CoordSys *cs) { return cs->params.units; }
// Metres of a formula to the record's units, in place (a copy for metres).
void MetresToUnits(const CoordSys *cs, double *x, double *y);
void UnitsToMetres(const CoordSys *cs, double *x, double *y);
// Parameter i of the record, latitude parameters clamped to -90..90, longitudes to -360..360.
inline double ProjParam(const CoordSys *cs, int i) { return cs->params.proj[i]; }
inline double ProjLatParam(const CoordSys *cs, int i) { return ClampValue(cs->params.proj[i], -90.0, 90.0); }
inline double ProjLonParam(const CoordSys *cs, int i) { return ClampValue(cs->params.proj[i], -360.0, 360.0); }
// m(phi) = cos phi / sqrt(1 - e2 sin^2 phi).
inline double SmallM(double e2, double phi) {
  double s = std::sin(phi);
  return std::cos(phi) / std::sqrt(1.0 - e2 * s * s);
}
// Sets originLongitude from parameter 0 (clamped to -360..360).
void SetOriginLongitudeFromParam(CoordSys *cs);
// A longitude's difference from the central meridian, in radians, folded into the half turn
// either side of it, so that a place beyond the opposite meridian is drawn on its own side of
// a cone rather than past the seam. A difference within the half turn (the ends included,
// give or take a rounding) is kept exactly as it stands.
double OriginRelativeLongitude(double lambda, double lambda0);
// A longitude in degrees brought back into -180..180 (kept exactly when already inside, or
// a millionth of a degree past the antimeridian): the inverse of the members that fold
// their forward longitudes.
double WrapLongitudeDegrees(double lon);
// The iteration of a member did not converge: posted once per call of the member.
void ReportIterationFailure(const char *memberName);

// The auxiliary angle of the pseudo-cylindrical projections (Mollweide, Eckert IV and VI):
// Newton's method on f(t) = target from start, stopping once a step falls below 1e-7
// radians (that last step is not applied). Near the poles it converges only linearly, so
// the limit is generous; it stops input that can never converge (not a number), giving
// the pole of phi's sign and false.
template <class F, class DF>
bool SolveAuxiliaryAngle(double start, double target, double phi, F f, DF df, double *theta) {
  constexpr int kMaxNewtonSteps = 200;
  double t = start;
  for (int i = 0; i < kMaxNewtonSteps; i++) {
    double delta = (f(t) - target) / df(t);
    if (delta > -1e-7 && delta < 1e-7) {
      *theta = t;
      return true;
    }
    t -= delta;
  }
  *theta = phi >= 0 ? kHalfPi : -kHalfPi;
  return false;
}

// 1 / cos phi (1e9 where the cosine is 0): Miller, and Longitude/Latitude.
double MillerScaleFactor(const CoordSys *cs, const DblPoint *geographic);

// The digits of one MGRS coordinate at a precision of 0..5: the remainder within its
// 100 km square, rounded to the nearest unit (halves to even), at most the last unit of
// the square.
long MgrsDigits(double value, int precision);

// --- Rectangle families --------------------------------------------------------------------
void ProjectRectCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectPseudoCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectPseudoCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectTransverse(const DblRect *in, DblRect *out, const CoordSys *cs);
// Whether a longitude lies in one of the bands within reach that ProjectRectTransverse
// converts for a type 8 system (a rectangle of one place there is converted by its place).
bool TransverseBandsHold(const CoordSys *cs, double longitude);
void UnprojectRectTransverse(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectHotineOblique(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectHotineOblique(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectConic(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectConic(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectAzimuthal(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectAzimuthal(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectSwissOblique(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectSwissOblique(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectKrovak(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectRectNewZealandGrid(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectNewZealandGrid(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectRectKrovak(const DblRect *in, DblRect *out, const CoordSys *cs);

}  // namespace cv

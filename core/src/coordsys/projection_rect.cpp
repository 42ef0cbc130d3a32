// Rectangle projection: the image of a rectangle is a curved figure, so each family
// converts the corners plus the points where its figure can bulge (the central meridian,
// the equator, the cone apex, the poles) and returns the bounding rectangle.
#include <cmath>

#include "coordsys/projection_internal.h"

namespace cv {

namespace {

// The sample list of one call; the azimuthal forward family is the largest (under 600).
constexpr int kMaxSamples = 640;
// The smallest meridian span the azimuthal list holds: 145 meridians of up to five points.
constexpr double kMinAzimuthalSpan = 5.0;

struct Samples {
  DblPoint p[kMaxSamples];
  int n = 0;
  void Add(double x, double y) {
    if (n < kMaxSamples) p[n++] = {x, y};
  }
};

void StartWithCorners(const DblRect *in, Samples *s) {
  DblRectToPolygon(in, s->p);
  s->n = 4;
}

bool StrictlyInside(double v, double lo, double hi) { return lo < v && v < hi; }

void Bound(const Samples &s, DblRect *out) {
  DblRect r;
  SetEmptyDblRect(&r);
  for (int i = 0; i < s.n; i++) ExtendDblRect(&r, &s.p[i]);
  *out = r;
}

// A rectangle that is one place (a point object's) has four equal corners and nothing
// between them: that place is converted once and stands for all of them.
bool OnePlace(const Samples &s) {
  for (int i = 1; i < s.n; i++)
    if (s.p[i].x != s.p[0].x || s.p[i].y != s.p[0].y) return false;
  return s.n > 0;
}

void ConvertSamples(Samples *s, const CoordSys *cs, ProjectPointsFn convert) {
  if (OnePlace(*s)) {
    convert(s->p, s->p, cs, 1);
    for (int i = 1; i < s->n; i++) s->p[i] = s->p[0];
    return;
  }
  convert(s->p, s->p, cs, s->n);
}

void ConvertAndBound(Samples *s, DblRect *out, const CoordSys *cs, bool forward) {
  ConvertSamples(s, cs, forward ? ProjectPoints : UnprojectPoints);
  Bound(*s, out);
}

// An origin-line point beyond the apex covers all longitudes.
void CoverAllLongitudes(Samples *s, int idx) {
  double lat = s->p[idx].y;
  s->p[idx].x = -360.0;
  s->Add(360.0, lat);
}

// Azimuthal family inverse: an origin-line sample (4 or 5, already converted) that came
// back more than a quarter turn from the centre lies past the pole. The difference is taken
// modulo a full turn, since the members answer longitudes within -180..180.
void WrapOriginLine(Samples *s, const CoordSys *cs, bool originAdded) {
  if (!originAdded) return;
  for (int idx = 4; idx <= 5; idx++) {
    double d = s->p[idx].x - cs->originLongitude;
    if (std::fabs(d) > 180.0) d = std::remainder(d, 360.0);
    if (std::fabs(d) > 90.0) CoverAllLongitudes(s, idx);
  }
}

// Conic inverse: the same test made on the projected samples (4 and 5, before conversion),
// since a folded longitude no longer tells the two sides of the apex apart. spanY is the
// height of the apex; the cone opens downwards when n > 0 (longitudeSpan > 0), upwards
// otherwise.
void ConicBeyondApex(const Samples &projected, const CoordSys *cs, bool originAdded, bool beyond[2]) {
  beyond[0] = beyond[1] = false;
  if (!originAdded) return;
  for (int i = 0; i < 2; i++) {
    double y = projected.p[4 + i].y;
    beyond[i] = cs->longitudeSpan > 0 ? y > cs->spanY : y < cs->spanY;
  }
}

}  // namespace

// --- Cylindrical -----------------------------------------------------------------------------

static void TwoCorners(const DblRect *in, DblRect *out, const CoordSys *cs, bool forward) {
  DblPoint p[2] = {{in->x1, in->y1}, {in->x2, in->y2}};
  if (forward)
    ProjectPoints(p, p, cs, 2);
  else
    UnprojectPoints(p, p, cs, 2);
  SetDblRect(out, p[0].x, p[0].y, p[1].x, p[1].y);
  NormalizeDblRect(out);
}

void ProjectRectCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs) { TwoCorners(in, out, cs, true); }
void UnprojectRectCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs) { TwoCorners(in, out, cs, false); }

// --- Pseudo-cylindrical ----------------------------------------------------------------------

void ProjectRectPseudoCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(0.0, in->y1, in->y2)) {
    s.Add(in->x1, 0);
    s.Add(in->x2, 0);
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectPseudoCylindrical(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->spanY, in->y1, in->y2)) {
    s.Add(in->x1, cs->spanY);
    s.Add(in->x2, cs->spanY);
  }
  ConvertAndBound(&s, out, cs, false);
}

// --- Transverse ---------------------------------------------------------------------------------

void ProjectRectTransverseWith(const DblRect *in, DblRect *out, const CoordSys *cs, ProjectPointsFn forward) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->originLongitude, in->x1, in->x2)) {
    s.Add(cs->originLongitude, in->y1);
    s.Add(cs->originLongitude, in->y2);
  }
  if (StrictlyInside(0.0, in->y1, in->y2)) {
    s.Add(in->x1, 0);
    s.Add(in->x2, 0);
  }
  ConvertSamples(&s, cs, forward);
  Bound(s, out);
}

// Type 8 converts places within reach of its central meridian only (the others have no
// position): the rectangle is cut to the band of longitudes within reach, a full turn
// either way included, and the pieces' images are joined; a pole the rectangle reaches
// has a position too. With nothing within reach the result is not a number, as a
// failed point is.
namespace {

constexpr int kReachTurns = 2;

// The longitudes within reach of the central meridian `turn` full turns away.
void ReachBand(const CoordSys *cs, int turn, double *lo, double *hi) {
  const double centre = cs->originLongitude + 360.0 * turn;
  *lo = centre - kTransverseMercatorReach;
  *hi = centre + kTransverseMercatorReach;
}

}  // namespace

bool TransverseBandsHold(const CoordSys *cs, double longitude) {
  for (int turn = -kReachTurns; turn <= kReachTurns; ++turn) {
    double lo, hi;
    ReachBand(cs, turn, &lo, &hi);
    if (lo <= longitude && longitude <= hi) return true;
  }
  return false;
}

void ProjectRectTransverse(const DblRect *in, DblRect *out, const CoordSys *cs) {
  if (cs->projectionType != kProjTransverseMercator) {
    ProjectRectTransverseWith(in, out, cs, ProjectPoints);
    return;
  }
  static constexpr double kPoles[2] = {-90.0, 90.0};
  DblRect r = *in;
  NormalizeDblRect(&r);
  DblRect all;
  SetEmptyDblRect(&all);
  bool any = false;
  for (int turn = -kReachTurns; turn <= kReachTurns; ++turn) {
    double lo, hi;
    ReachBand(cs, turn, &lo, &hi);
    DblRect piece = {std::fmax(r.x1, lo), r.y1, std::fmin(r.x2, hi), r.y2};
    if (!(piece.x1 <= piece.x2)) continue;
    DblRect image;
    ProjectRectTransverseWith(&piece, &image, cs, ProjectPoints);
    if (!(image.x1 <= image.x2 && image.y1 <= image.y2)) continue;
    UnionDblRect(&all, &image);
    any = true;
  }
  for (const double pole : kPoles) {
    if (!(r.y1 <= pole && pole <= r.y2)) continue;
    DblPoint p = {cs->originLongitude, pole};
    ProjectPoints(&p, &p, cs, 1);
    ExtendDblRect(&all, &p);
    any = true;
  }
  if (!any) {
    const double nan = std::nan("");
    all = {nan, nan, nan, nan};
  }
  *out = all;
}

// The transverse Mercator gives places back within -180..180; a rectangle of a zone
// beside the antimeridian that reaches across it would have its samples on both sides
// and bound the whole turn. Its samples are then taken in the turn of the central
// meridian, where the plane has them (within reach they are less than a quarter turn
// from it), and the bounds moved by the turns that bring their middle within -180..180.
void KeepSamplesInOneTurn(Samples *s, const CoordSys *cs) {
  if (cs->projectionType != kProjTransverseMercator && cs->projectionType != kProjTransverseMercatorKruger) return;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < s->n; i++) {
    lo = std::fmin(lo, s->p[i].x);
    hi = std::fmax(hi, s->p[i].x);
  }
  if (!(hi - lo > 180.0)) return;
  lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < s->n; i++) {
    double &x = s->p[i].x;
    x += 360.0 * std::nearbyint((cs->originLongitude - x) / 360.0);
    lo = std::fmin(lo, x);
    hi = std::fmax(hi, x);
  }
  const double whole = -360.0 * std::nearbyint((lo + hi) / 2 / 360.0);
  for (int i = 0; i < s->n; i++) s->p[i].x += whole;
}

void UnprojectRectTransverse(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
  }
  if (StrictlyInside(cs->spanY, in->y1, in->y2)) {
    s.Add(in->x1, cs->spanY);
    s.Add(in->x2, cs->spanY);
  }
  ConvertSamples(&s, cs, UnprojectPoints);
  KeepSamplesInOneTurn(&s, cs);
  Bound(s, out);
}

// --- New Zealand Map Grid: the corners and the central meridian ---------------------------------

void ProjectRectNewZealandGrid(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->originLongitude, in->x1, in->x2)) {
    s.Add(cs->originLongitude, in->y1);
    s.Add(cs->originLongitude, in->y2);
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectNewZealandGrid(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
  }
  ConvertAndBound(&s, out, cs, false);
}

// --- Hotine oblique: the corners only -------------------------------------------------------------

void ProjectRectHotineOblique(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectHotineOblique(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  ConvertAndBound(&s, out, cs, false);
}

// --- Conic ------------------------------------------------------------------------------------------

void ProjectRectConic(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  for (int k = -4; k <= 4; k++) {
    double m = cs->originLongitude + k * cs->longitudeSpan;
    if (StrictlyInside(m, in->x1, in->x2)) {
      s.Add(m, in->y1);
      s.Add(m, in->y2);
    }
  }
  // The forward folds longitudes into the half turn either side of the centre, so a
  // rectangle wider than that meets the same meridians again a full turn on: the centre,
  // the quarter turns of the cone (when they lie within the half turn) and the seam
  // opposite the centre, whose two edges are the cone's outermost meridians.
  const double o = cs->originLongitude, span = cs->longitudeSpan;
  for (int j = -2; j <= 2; j++) {
    double c = o + 360.0 * j;
    if (j == 0) continue;  // the loop above has the centre's own
    double meridians[3] = {c, c - span, c + span};
    for (int m = 0; m < 3; m++) {
      if (m > 0 && !(std::fabs(span) < 180.0)) break;
      if (StrictlyInside(meridians[m], in->x1, in->x2)) {
        s.Add(meridians[m], in->y1);
        s.Add(meridians[m], in->y2);
      }
    }
  }
  for (int j = -2; j <= 1; j++) {
    if (!StrictlyInside(o + 180.0 + 360.0 * j, in->x1, in->x2)) continue;
    s.Add(o - 180.0, in->y1);
    s.Add(o - 180.0, in->y2);
    s.Add(o + 180.0, in->y1);
    s.Add(o + 180.0, in->y2);
    break;
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectConic(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  bool origin = false, span = false;
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
    origin = true;
  }
  if (StrictlyInside(cs->spanY, in->y1, in->y2)) {
    s.Add(in->x1, cs->spanY);
    s.Add(in->x2, cs->spanY);
    span = true;
  }
  if (origin && span) s.Add(cs->originX, cs->spanY);
  bool beyond[2];
  ConicBeyondApex(s, cs, origin, beyond);
  UnprojectPoints(s.p, s.p, cs, s.n);
  for (int i = 0; i < 2; i++)
    if (beyond[i]) CoverAllLongitudes(&s, 4 + i);
  Bound(s, out);
}

// --- Azimuthal ----------------------------------------------------------------------------------------

void ProjectRectAzimuthal(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  double lat0 = cs->params.proj[1];
  double lats[3];
  int nl = 0;
  switch (cs->projectionType) {
    case 4: case 5: case 28: case 29:
      lats[nl++] = -lat0 - 0.1;
      lats[nl++] = 0.1 - lat0;
      break;
    case 20: case 31:
      lats[nl++] = -lat0;
      break;
    case 27:
      lats[nl++] = 0;
      lats[nl++] = 40;
      lats[nl++] = -40;
      break;
    default:
      break;
  }
  // The meridians every span from origin - 360 to origin + 360. Every member sets a
  // span of 5 or 90 degrees; a span of zero, one too small to sample the circle within
  // the list (or not a number) samples no meridian rather than looping.
  const double span = cs->longitudeSpan;
  if (span >= kMinAzimuthalSpan) {
    const int steps = static_cast<int>(720.0 / span);
    for (int k = 0; k <= steps; k++) {
      const double m = cs->originLongitude - 360 + k * span;
      if (!StrictlyInside(m, in->x1, in->x2)) continue;
      s.Add(m, in->y1);
      s.Add(m, in->y2);
      for (int i = 0; i < nl; i++)
        if (in->y1 <= lats[i] && lats[i] <= in->y2) s.Add(m, lats[i]);
    }
  }
  for (int i = 0; i < nl; i++) {
    if (in->y1 <= lats[i] && lats[i] <= in->y2) {
      s.Add(in->x1, lats[i]);
      s.Add(in->x2, lats[i]);
    }
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectAzimuthal(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  int type = cs->projectionType;
  double lat0 = cs->params.proj[1];
  double sampleLat = (type == 4 || type == 5 || type == 20 || type == 31) ? -lat0 : 0.0;
  sampleLat = ClampValue(sampleLat, -90.0, 90.0);
  bool origin = false;
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
    origin = true;
  }
  if (StrictlyInside(cs->spanY, in->y1, in->y2)) {
    s.Add(in->x1, cs->spanY);
    s.Add(in->x2, cs->spanY);
  }
  double sv = cs->ellipsoid.a * sampleLat * kDegToRad;
  DblPoint t[2] = {{in->x1, sv}, {in->x2, sv}};
  UnprojectPoints(t, t, cs, 2);
  ProjectPoints(t, t, cs, 2);
  for (auto &q : t)
    if (StrictlyInside(q.y, in->y1, in->y2)) s.Add(in->x1, q.y);
  DblPoint poles[2] = {{0, 90}, {0, -90}};
  ProjectPoints(poles, poles, cs, 2);
  for (auto &q : poles)
    if (IsPointInDblRect(&q, in)) s.Add(q.x, q.y);
  UnprojectPoints(s.p, s.p, cs, s.n);
  WrapOriginLine(&s, cs, origin);
  Bound(s, out);
}

// --- Swiss oblique --------------------------------------------------------------------------------------

void ProjectRectSwissOblique(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  for (int k = -2; k <= 2; k++) {
    double m = cs->originLongitude + k * cs->longitudeSpan;
    if (StrictlyInside(m, in->x1, in->x2)) {
      s.Add(m, in->y1);
      s.Add(m, in->y2);
    }
  }
  double L = 90.0 - std::fabs(cs->params.proj[1]);
  if (StrictlyInside(L, in->y1, in->y2)) {
    s.Add(in->x1, L);
    s.Add(in->x2, L);
  }
  if (StrictlyInside(-L, in->y1, in->y2)) {
    s.Add(in->x1, -L);
    s.Add(in->x2, -L);
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectSwissOblique(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
  }
  double o = cs->originLongitude;
  DblPoint poles[4] = {{o - 90, 90}, {o + 90, 90}, {o - 90, -90}, {o + 90, -90}};
  ProjectPoints(poles, poles, cs, 4);
  for (auto &q : poles)
    if (IsPointInDblRect(&q, in)) s.Add(q.x, q.y);
  ConvertAndBound(&s, out, cs, false);
}

// --- Krovak -------------------------------------------------------------------------------------------------

void ProjectRectKrovak(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  DblPoint c;
  DblRectCenter(in, &c);
  s.Add(c.x, c.y);
  if (StrictlyInside(cs->originLongitude, in->x1, in->x2)) {
    s.Add(cs->originLongitude, in->y1);
    s.Add(cs->originLongitude, in->y2);
  }
  if (StrictlyInside(0.0, in->y1, in->y2)) {
    s.Add(in->x1, 0);
    s.Add(in->x2, 0);
  }
  ConvertAndBound(&s, out, cs, true);
}

void UnprojectRectKrovak(const DblRect *in, DblRect *out, const CoordSys *cs) {
  Samples s;
  StartWithCorners(in, &s);
  DblPoint c;
  DblRectCenter(in, &c);
  s.Add(c.x, c.y);
  if (StrictlyInside(cs->originX, in->x1, in->x2)) {
    s.Add(cs->originX, in->y1);
    s.Add(cs->originX, in->y2);
  }
  if (StrictlyInside(cs->spanY, in->y1, in->y2)) {
    s.Add(in->x1, cs->spanY);
    s.Add(in->x2, cs->spanY);
  }
  ConvertAndBound(&s, out, cs, false);
}

}  // namespace cv

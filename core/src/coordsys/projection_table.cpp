// The projection table: which functions a record gets for its projection type, and the
// two members that are no projection at all (NonEarth and Longitude/Latitude).
#include <cmath>
#include <cstdio>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

double UnitScaleFactor(const CoordSys *, const DblPoint *) { return 1.0; }

// --- NonEarth: degrees are a unit of length -----------------------------------------------------

namespace {

void NonEarthSigns(const CoordSys *cs, double *fx, double *fy) {
  int q = NonEarthAxisQuadrant(&cs->params);
  *fx = (q == 2 || q == 3) ? -1.0 : 1.0;
  *fy = (q == 3 || q == 4) ? -1.0 : 1.0;
}

void ProjectNonEarth(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  double fx, fy;
  NonEarthSigns(cs, &fx, &fy);
  int units = NonEarthUnits(&cs->params);
  for (int i = 0; i < n; i++) {
    double x = in[i].x * fx, y = in[i].y * fy;
    ConvertUnits(&out[i].x, units, x, kUnitDegree);
    ConvertUnits(&out[i].y, units, y, kUnitDegree);
  }
}

void UnprojectNonEarth(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n) {
  double fx, fy;
  NonEarthSigns(cs, &fx, &fy);
  int units = NonEarthUnits(&cs->params);
  for (int i = 0; i < n; i++) {
    double x = in[i].x * fx, y = in[i].y * fy;
    ConvertUnits(&out[i].x, kUnitDegree, x, units);
    ConvertUnits(&out[i].y, kUnitDegree, y, units);
  }
}

void InitNonEarthProjection(CoordSys *cs) {
  cs->originLongitude = 0;
  cs->longitudeSpan = 0;
}

// --- Longitude/Latitude ------------------------------------------------------------------------

void ProjectIdentity(const DblPoint *in, DblPoint *out, const CoordSys *, int n) {
  for (int i = 0; i < n; i++) {
    out[i].x = ClampValue(in[i].x, -360.0, 360.0);
    out[i].y = ClampValue(in[i].y, -90.0, 90.0);
  }
}

void InitIdentityProjection(CoordSys *cs) {
  // Without a standard parallel (nearly every such system) the factor is 1 exactly, as the
  // cosine gives it: a short run then never calls into the maths library, whose first call
  // binds it and reads its code in.
  const double parallel = ClampValue(cs->params.proj[0], -80.0, 80.0);
  cs->projConstants[0] = parallel == 0 ? 1.0 : std::cos(parallel * kDegToRad);
  cs->originLongitude = 0;
  cs->longitudeSpan = 0;
}

const ProjectionEntry *EntryForType(int type, bool *refused) {
  *refused = false;
  switch (type) {
    case 0: return &kNonEarthEntry;
    case 1: return &kIdentityEntry;
    case 2: return &kCylEqualAreaEntry;
    case 3: case 19: return &kLambertConicEntry;
    case 4: case 29: return &kLambertAzimuthalEntry;
    case 5: case 28: return &kAzimuthalEquidistantEntry;
    case 6: return &kEquidistantConicEntry;
    case 7: return &kHotineObliqueEntry;
    case 8: case 24: return &kTransverseMercatorEntry;
    case 9: return &kAlbersConicEntry;
    case 10: case 26: return &kMercatorEntry;
    case 11: return &kMillerEntry;
    case 12: return &kRobinsonEntry;
    case 13: return &kMollweideEntry;
    case 14: return &kEckertIVEntry;
    case 15: return &kEckertVIEntry;
    case 16: return &kSinusoidalEntry;
    case 17: return &kGallEntry;
    case 18: return &kNewZealandGridEntry;
    case 20: return &kStereographicEntry;
    case 25: return &kSwissObliqueEntry;
    case 27: return &kPolyconicEntry;
    case 30: return &kCassiniEntry;
    case 31: return &kDoubleStereographicEntry;
    case 32: return &kKrovakEntry;
    // The transverse Mercator types followed by a polynomial grid conversion need
    // coefficient tables this build does not carry.
    case 21: case 22: case 23:
      *refused = true;
      return &kIdentityEntry;
    default: return &kIdentityEntry;
  }
}

}  // namespace

const ProjectionEntry kNonEarthEntry = {"NonEarth", InitNonEarthProjection, UnitScaleFactor, UnprojectNonEarth,
                                        ProjectNonEarth, UnprojectRectCylindrical, ProjectRectCylindrical};
const ProjectionEntry kIdentityEntry = {"Longitude/Latitude", InitIdentityProjection, MillerScaleFactor,
                                        ProjectIdentity, ProjectIdentity, UnprojectRectCylindrical,
                                        ProjectRectCylindrical};

bool IsProjectionTypeSupported(int type) {
  bool refused;
  EntryForType(type, &refused);
  return !refused;
}

int BuildProjectionTable(CoordSys *cs) {
  bool refused;
  const ProjectionEntry *e = EntryForType(cs->projectionType, &refused);
  cs->scaleFactor = e->scale;
  cs->inverse = e->inverse;
  cs->forward = e->forward;
  cs->inverseRect = e->inverseRect;
  cs->forwardRect = e->forwardRect;
  e->setup(cs);
  DblPoint p[2] = {{cs->originLongitude, 0.0}, {cs->originLongitude + cs->longitudeSpan, 0.0}};
  cs->forward(p, p, cs, 2);
  cs->originX = p[0].x;
  cs->spanY = p[1].y;
  if (e->forwardRect == ProjectRectConic && std::fabs(cs->longitudeSpan) > 180.0) {
    // The cone's quarter turn (its apex height) lies past the half turn of longitude that
    // the forward folds into. The apex is the centre of the equator's arc: take its radius
    // from a meridian 90 degrees off, where the cone has turned by n * 90 degrees.
    DblPoint q = {cs->originLongitude + 90.0, 0.0};
    cs->forward(&q, &q, cs, 1);
    const double turn = (90.0 / cs->longitudeSpan) * 90.0 * kDegToRad;
    cs->spanY = p[0].y + (q.x - p[0].x) / std::sin(turn);
  }
  if (refused) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", cs->projectionType);
    PostError(4, kMsgProjectionNotSupported, text, nullptr);
    return 0;
  }
  return 1;
}

namespace {

// Whether the projection reaches the point: beyond its domain (past a conic's pole, say) the
// inverse folds the point back onto the domain's edge, and projecting that again does not
// come back to it. A few metres of slack cover iterative inverses.
bool InProjectionDomain(const CoordSys *cs, const DblPoint *coordinate, const DblPoint *g) {
  if (GetCoordSysProjection(cs) == kProjLongLat) return true;
  if (!std::isfinite(g->x) || !std::isfinite(g->y)) return false;
  DblPoint p, back;
  AffineUnitsToProjUnits(coordinate, &p, cs, 1);
  ProjectPoints(g, &back, cs, 1);
  double slack = cs->ellipsoid.a > 0 ? cs->ellipsoid.a * 1e-6 : 1.0, unused = 0;
  MetresToUnits(cs, &slack, &unused);
  slack = std::fmax(std::fabs(slack), 1e-9 * std::fmax(std::fabs(p.x), std::fabs(p.y)));
  return std::fabs(back.x - p.x) <= slack && std::fabs(back.y - p.y) <= slack;
}

}  // namespace

double CoordScaleFactorAt(const CoordSys *cs, const DblPoint *coordinate) {
  DblPoint g;
  CoordsToGeographic(coordinate, &g, cs, 1);
  // A point the projection does not reach has no scale of its own (at a conic's far pole the
  // factor grows without bound): it measures at true scale.
  double k = InProjectionDomain(cs, coordinate, &g) ? ClampValue(cs->scaleFactor(cs, &g), 0.0001, 10000.0) : 1.0;
  if (cs->params.affineFlags & 1u) {
    const double *c = cs->params.affine;
    k *= std::sqrt(c[0] * c[0] + c[3] * c[3]);
    ConvertUnits(&k, CoordSysBaseUnits(cs), k, cs->params.affineUnits);
  }
  return k;
}

double PreAffineScaleFactorAt(const CoordSys *cs, const DblPoint *preAffine) {
  DblPoint c;
  ApplyAffine(preAffine, &c, cs, 1);
  double k = CoordScaleFactorAt(cs, &c);
  if (cs->flags & kCsHasRecordAffine) {
    const double *inv = cs->recordAffine + 6;
    k *= std::sqrt(inv[0] * inv[0] + inv[3] * inv[3]);
  }
  return k;
}

}  // namespace cv

// Object measures (areas, perimeters, lengths; cartesian or on the sphere of radius
// 6370997 m), centroids and anchor points, point-in-object tests, and the normalisation
// that every edited object goes through: bounds, section order, rings regrouped into
// polygons with their holes, a valid centroid.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "objects/object_internal.h"
#include "objects/object_record.h"
#include "foundation/units.h"

namespace cv {

using namespace objimpl;

namespace {

// A point or direction in three-dimensional space, used for the unit vectors that stand for places
// on the sphere.
struct DblPoint3 {
  double x, y, z;
};

// ---- Point in ring ------------------------------------------------------------------------

bool OnSegment(const IntPoint *p, const IntPoint &a, const IntPoint &b) {
  // A zero cross product says only that p is on the infinite line through a and b, so the box test
  // below must also hold. With a (0,0) and b (4,2), point (2,1) gives 4*1 - 2*2 = 0 and lies in
  // the box; (6,3) also gives 0, but its x is beyond 4.
  std::int64_t cross = (static_cast<std::int64_t>(b.x) - a.x) * (static_cast<std::int64_t>(p->y) - a.y) -
                       (static_cast<std::int64_t>(b.y) - a.y) * (static_cast<std::int64_t>(p->x) - a.x);
  if (cross != 0) return false;
  return p->x >= std::min(a.x, b.x) && p->x <= std::max(a.x, b.x) && p->y >= std::min(a.y, b.y) &&
         p->y <= std::max(a.y, b.y);
}

// Even-odd crossing test; `boundary` receives whether the point lies on an edge.
bool CrossingInside(const IntPoint *p, const IntPoint *n, std::int32_t count, bool *boundary) {
  bool inside = false;
  *boundary = false;
  // Fewer than two nodes make no edge, so nothing is inside or on the boundary.
  if (count < 2) return false;
  // Starting j at the last node makes the first edge the closing one, so the ring may be stored
  // with or without its first node repeated. If it is repeated, that edge has no length and
  // crosses nothing.
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
    const IntPoint &a = n[i], &b = n[j];
    if (OnSegment(p, a, b)) {
      *boundary = true;
      return true;
    }
    // The test is half open: a node level with p counts as not above it. Where one edge runs from
    // y 0 to 5 and the next from 5 to 10, a point at y 5 crosses only the second, so a shared node
    // is not counted twice. Horizontal edges never pass, which keeps the division below from
    // dividing by zero.
    if ((a.y > p->y) != (b.y > p->y)) {
      double x = static_cast<double>(b.x - static_cast<double>(a.x)) * (p->y - static_cast<double>(a.y)) /
                     (static_cast<double>(b.y) - a.y) +
                 a.x;
      // Only crossings to the right of p count; an odd number of them means inside.
      if (p->x < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

// Splits the height of the ring into bands and lists in each the edges that touch it, so that a
// point is tested against one band instead of the whole ring. The nodes are not copied: they must
// stay in place and unchanged for as long as the index is used.
objimpl::RingBands::RingBands(const IntPoint *n, std::int32_t count) : nodes_(n), count_(count) {
  if (count < 2) return;
  minY_ = maxY_ = n[0].y;
  for (std::int32_t i = 1; i < count; ++i) {
    minY_ = std::min(minY_, n[i].y);
    maxY_ = std::max(maxY_, n[i].y);
  }
  bands_ = std::clamp<std::int32_t>(count / 8, 1, 1 << 16);  // a few edges per band
  // The added 1 keeps the height above zero for a flat ring and puts the top row inside the last
  // band. With 80 nodes and y from 0 to 99 there are 10 bands of height 10.9, and y 99 falls in
  // band 9.
  height_ = (static_cast<double>(maxY_) - minY_) / bands_ + 1;
  edges_.resize(static_cast<std::size_t>(bands_));
  // An edge is named by its end node i and runs from the node before it; edge 0 comes from the
  // last node. It is entered in each band it passes through, so the single band of a point holds
  // every edge that can meet the point's row.
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
    const std::int32_t lo = Band(std::min(n[i].y, n[j].y)), hi = Band(std::max(n[i].y, n[j].y));
    for (std::int32_t b = lo; b <= hi; ++b) edges_[static_cast<std::size_t>(b)].push_back(i);
  }
}

// Gives the same answer as CrossingInside, boundary points included. Edges left out because they
// lie in other bands neither contain the point nor cross its row, so they could not change the
// parity.
bool objimpl::RingBands::Inside(const IntPoint *p) const {
  // The count test comes first because a ring of fewer than two nodes has no bands to look in.
  if (count_ < 2 || p->y < minY_ || p->y > maxY_) return false;
  bool inside = false;
  for (std::int32_t i : edges_[static_cast<std::size_t>(Band(p->y))]) {
    const std::int32_t j = i == 0 ? count_ - 1 : i - 1;
    const IntPoint &a = nodes_[i], &b = nodes_[j];
    if (OnSegment(p, a, b)) return true;
    if ((a.y > p->y) != (b.y > p->y)) {
      double x = static_cast<double>(b.x - static_cast<double>(a.x)) * (p->y - static_cast<double>(a.y)) /
                     (static_cast<double>(b.y) - a.y) +
                 a.x;
      if (p->x < x) inside = !inside;
    }
  }
  return inside;
}

// The constructor and Inside must both place a y through this one function, so that rounding at a
// band's limit sends an edge and a point on its row the same way. The clamp keeps the index within
// edges_.
std::int32_t objimpl::RingBands::Band(std::int32_t y) const {
  const auto b = static_cast<std::int32_t>((static_cast<double>(y) - minY_) / height_);
  return std::min(std::max(b, 0), bands_ - 1);
}

namespace {

// ---- Ring measures --------------------------------------------------------------------------

// Twice the signed shoelace area of nodes, in the units of the points.
double Shoelace(const DblPoint *p, std::int32_t n) {
  // The square (0,0), (2,0), (2,2), (0,2) sums to 8, twice its area of 4. The sign follows the
  // direction of the ring, and the callers take the absolute value.
  double sum = 0;
  for (std::int32_t i = 0; i + 1 < n; ++i) sum += p[i].x * p[i + 1].y - p[i].y * p[i + 1].x;
  // The closing edge is added only when the last point differs from the first.
  if (n > 2 && (p[0].x != p[n - 1].x || p[0].y != p[n - 1].y))
    sum += p[n - 1].x * p[0].y - p[n - 1].y * p[0].x;
  return sum;
}

// Adds up the triangles fanned out from the first node. A repeated closing node lies at distance
// zero from it and adds nothing, so closed and open rings give the same area. The result is in
// squared internal units, which is enough for comparing rings of one object.
double IntShoelaceArea(const IntPoint *n, std::int32_t count) {
  if (count < 3) return 0;
  // Relative to the first node, for precision on the 10^9 grid.
  double sum = 0;
  double x0 = n[0].x, y0 = n[0].y;
  for (std::int32_t i = 1; i + 1 < count; ++i) {
    double ax = n[i].x - x0, ay = n[i].y - y0;
    double bx = n[i + 1].x - x0, by = n[i + 1].y - y0;
    sum += ax * by - ay * bx;
  }
  return std::fabs(sum) / 2.0;
}

// Length along the stored nodes in internal units; no closing step is added.
double SectionLengthInternal(const IntPoint *n, std::int32_t count) {
  double len = 0;
  for (std::int32_t i = 1; i < count; ++i)
    len += std::hypot(static_cast<double>(n[i].x) - n[i - 1].x, static_cast<double>(n[i].y) - n[i - 1].y);
  return len;
}

// Whether measures in cs are cartesian for this method.
bool UseCartesian(const CoordSys *cs, int method) {
  // Without a coordinate system, or with a non-earth one, there is no sphere to measure on, so the
  // method is ignored. Otherwise a cartesian measure has to be asked for, and projection types
  // below 2 are still measured on the sphere.
  if (!cs) return true;
  int type = GetCoordSysProjection(cs);
  if (type == kProjNonEarth) return true;
  return method == kMeasureCartesian && type >= 2;
}

// Haversine formula on points given as longitude x and latitude y in radians. The result is the
// angle between them, to be multiplied by the radius for a distance.
double GreatCircle(const DblPoint &a, const DblPoint &b) {
  double s1 = std::sin((b.y - a.y) / 2), s2 = std::sin((b.x - a.x) / 2);
  double h = s1 * s1 + std::cos(a.y) * std::cos(b.y) * s2 * s2;
  // Rounding can lift h just above 1 for opposite points, and asin would then return NaN.
  if (h > 1) h = 1;
  return 2 * std::asin(std::sqrt(h));
}

DblPoint3 UnitVector(const DblPoint &g) {
  return {std::cos(g.y) * std::cos(g.x), std::cos(g.y) * std::sin(g.x), std::sin(g.y)};
}

// The sign tells which way round the sphere the three points turn; zero means that they lie on one
// great circle.
double TripleProduct(const DblPoint &a, const DblPoint &b, const DblPoint &c) {
  DblPoint3 u = UnitVector(a), v = UnitVector(b), w = UnitVector(c);
  return u.x * (v.y * w.z - v.z * w.y) - u.y * (v.x * w.z - v.z * w.x) +
         u.z * (v.x * w.y - v.y * w.x);
}

// The longitudes a ring covers (radians), as stored: no turn is taken off.
double LongitudeSpan(const std::vector<DblPoint> &p) {
  // Reads p[0] without a test, so the ring must not be empty.
  double lo = p[0].x, hi = p[0].x;
  for (const DblPoint &q : p) {
    lo = std::min(lo, q.x);
    hi = std::max(hi, q.x);
  }
  return hi - lo;
}

// A step of longitude (radians) taken the short way round.
double WrappedLongitudeStep(double d) {
  // The result lies above minus half a turn and up to half a turn. A step from 179 to -179 degrees
  // is stored as -358 and comes out as 2; one from 180 to -180 comes out as 0.
  const double half = 3.14159265358979323846;
  while (d > half) d -= 2 * half;
  while (d <= -half) d += 2 * half;
  return d;
}

// The turns of longitude a closed ring makes about the poles (radians): a whole turn for
// a ring around a pole, none for one that only crosses the antimeridian and comes back.
double LongitudeWinding(const std::vector<DblPoint> &p) {
  double winding = 0;
  for (std::size_t i = 1; i < p.size(); ++i) winding += WrappedLongitudeStep(p[i].x - p[i - 1].x);
  // The step back to the first point is included; it is zero when the ring repeats its first node.
  if (!p.empty()) winding += WrappedLongitudeStep(p.front().x - p.back().x);
  return winding;
}

void ToRadians(const CoordSys *cs, const IntPoint *in, DblPoint *out, std::int32_t n) {
  IntPointsToGeographicNoDatum(in, out, cs, n);
  for (std::int32_t i = 0; i < n; ++i) LonLatDegreesToRadians(&out[i], &out[i]);
}

// Area in the plane of the coordinate system. Without one the result stays in squared internal
// units and areaUnit has no effect.
double RingAreaCartesian(const IntPoint *n, std::int32_t count, const CoordSys *cs, int areaUnit) {
  if (count < 3) return 0;
  if (!cs) return IntShoelaceArea(n, count);
  std::vector<DblPoint> p(static_cast<std::size_t>(count));
  IntPointsToCoords(n, p.data(), cs, count);
  // Coordinates are taken relative to the first point, since products of large, nearly equal
  // coordinates would lose the digits that make up a small area.
  DblPoint o = p[0];
  for (auto &q : p) {
    q.x -= o.x;
    q.y -= o.y;
  }
  double a = std::fabs(Shoelace(p.data(), count)) / 2.0;
  // The result starts as the unconverted area, which is what the caller gets if ConvertUnits
  // writes nothing.
  double out = a;
  ConvertUnits(&out, areaUnit, a, AreaUnitOf(CoordSysUnits(cs)));
  return out;
}

// Sums signed spherical triangles made by a centre point and each stored edge. Rings that span a
// whole turn of longitude need another centre or another formula, chosen before the sum. Only
// stored edges are used, so the ring must end on its first node.
double RingAreaSpherical(const IntPoint *n, std::int32_t count, const CoordSys *cs, int areaUnit) {
  if (count < 3) return 0;
  IntRect bounds;
  SetEmptyIntRect(&bounds);
  for (std::int32_t i = 0; i < count; ++i) ExtendIntRect(&bounds, &n[i]);
  // The middle of the ring's bounds serves as the common corner of the triangles. It need not lie
  // inside the ring, because the signed triangles cancel outside it.
  IntPoint centre;
  IntRectCenterSafe(&bounds, &centre);
  DblPoint p0;
  ToRadians(cs, &centre, &p0, 1);
  std::vector<DblPoint> p(static_cast<std::size_t>(count));
  ToRadians(cs, n, p.data(), count);
  double sum = 0;
  const double turn = 2 * 3.14159265358979323846;
  // The small tolerance lets a span count as a whole turn when the conversion to radians leaves it
  // a rounding error short.
  const bool wholeTurn = LongitudeSpan(p) >= turn - 1e-9;
  double polar = 0;
  for (const DblPoint &q : p) polar = std::max(polar, std::fabs(q.y));
  // Three conditions pick out the ring that is only cut at the antimeridian: it spans a whole turn
  // as stored, stays clear of both poles, and its wrapped steps add up to about zero. Winding is
  // near zero or near a whole turn, so half a turn separates the two.
  if (wholeTurn && polar < turn / 4 - 1e-7 && std::fabs(LongitudeWinding(p)) < turn / 2) {
    // A ring cut at the antimeridian that comes back (an island group on both sides of
    // 180, as GDAL's TopoJSON reading leaves it), touching neither pole: its step from 180
    // to -180 is no edge on the sphere. It is measured as any other ring, about a centre taken with its
    // longitudes made continuous, not about the middle of the whole turn its stored
    // bounds span.
    double lon = p[0].x, lo = lon, hi = lon, south = p[0].y, north = p[0].y;
    // Adding wrapped steps to the first longitude unrolls the ring. One with nodes at 170 and -170
    // degrees runs from 170 to 190 here, which puts its centre at 180 instead of 0.
    for (std::size_t i = 1; i < p.size(); ++i) {
      lon += WrappedLongitudeStep(p[i].x - p[i - 1].x);
      lo = std::min(lo, lon);
      hi = std::max(hi, lon);
      south = std::min(south, p[i].y);
      north = std::max(north, p[i].y);
    }
    // This longitude may lie beyond half a turn. GreatCircle and UnitVector give the same result a
    // whole turn further on, so it is not wrapped back.
    p0 = {(lo + hi) / 2, (south + north) / 2};
  } else if (wholeTurn) {
    // A ring that sweeps a whole turn of longitude (one closed along a pole, the whole
    // earth's outline) has no outline of its own on the sphere, its two seam meridians
    // being one: its area is that of the longitudes and latitudes it encloses, the band
    // between it and the equator taken along the ring.
    for (std::int32_t i = 1; i < count; ++i) {
      const DblPoint &a = p[static_cast<std::size_t>(i - 1)], &b = p[static_cast<std::size_t>(i)];
      // Signed area between the edge and the equator on a unit sphere: the longitude step times
      // the mean sine of latitude. For the whole earth's outline the two pole edges give 2 pi each
      // and the seam edges nothing, so the sum is 4 pi, the area of the full sphere.
      sum += (b.x - a.x) * (std::sin(a.y) + std::sin(b.y)) / 2;
    }
    double sqm = std::fabs(sum * kEarthRadiusSquared);
    double out = sqm;
    ConvertUnits(&out, areaUnit, sqm, kUnitSqMeter);
    return out;
  }
  for (std::int32_t i = 1; i < count; ++i) {
    const DblPoint &prev = p[static_cast<std::size_t>(i - 1)], &cur = p[static_cast<std::size_t>(i)];
    double a = GreatCircle(cur, p0), b = GreatCircle(cur, prev), c = GreatCircle(prev, p0);
    // L'Huilier's formula: the three sides, as angles, give the spherical excess e, which is the
    // triangle's area on a unit sphere. The absolute value keeps rounding on a flat triangle,
    // where the product is near zero, from putting a negative number under the root.
    double s = (a + b + c) / 2;
    double t = std::tan(s / 2) * std::tan((s - a) / 2) * std::tan((s - b) / 2) * std::tan((s - c) / 2);
    double e = 4 * std::atan(std::sqrt(std::fabs(t)));
    // The triangle's orientation is taken on the sphere (sign of the triple product of
    // the three unit vectors): the orientation of the same three points in the plane of
    // longitude and latitude differs for thin triangles along long edges, which gave
    // areas off by a percent or more for concave outlines.
    double orientation = TripleProduct(p0, prev, cur);
    // Triangles that turn one way are subtracted and the others added, so the parts of the fan
    // outside a concave ring cancel. Which direction is positive does not matter, as the sum's
    // absolute value is taken.
    if (orientation >= 0) sum -= e;
    else sum += e;
  }
  double sqm = std::fabs(sum * kEarthRadiusSquared);
  double out = sqm;
  ConvertUnits(&out, areaUnit, sqm, kUnitSqMeter);
  return out;
}

// Picks the planar or spherical area and reports the choice through cartesian, which may be null.
double RingArea(const IntPoint *n, std::int32_t count, const CoordSys *cs, int areaUnit,
                int method, int *cartesian) {
  if (UseCartesian(cs, method)) {
    if (cartesian) *cartesian = 1;
    return RingAreaCartesian(n, count, cs, areaUnit);
  }
  if (cartesian) *cartesian = 0;
  return RingAreaSpherical(n, count, cs, areaUnit);
}

// Length of one straight step, by the same choice of method as RingArea. Without a coordinate
// system it is in internal units and unit is ignored.
double SegmentLength(const IntPoint &a, const IntPoint &b, const CoordSys *cs, int unit,
                     int method) {
  if (UseCartesian(cs, method)) {
    if (!cs) return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    IntPoint in[2] = {a, b};
    DblPoint p[2];
    IntPointsToCoords(in, p, cs, 2);
    double d = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    double out = d;
    ConvertUnits(&out, unit, d, CoordSysUnits(cs));
    return out;
  }
  IntPoint in[2] = {a, b};
  DblPoint g[2];
  ToRadians(cs, in, g, 2);
  double metres = GreatCircle(g[0], g[1]) * kEarthRadius;
  double out = metres;
  ConvertUnits(&out, unit, metres, kUnitMeter);
  return out;
}

// Carries the settings and the running total through the untyped pointer of the segment callback.
// AddSegment casts that pointer back, so it must be given a LengthContext.
struct LengthContext {
  const CoordSys *cs;
  int unit, method;
  double total;
};

std::uint16_t AddSegment(const IntPoint *a, const IntPoint *b, void *ctx) {
  auto *c = static_cast<LengthContext *>(ctx);
  c->total += SegmentLength(*a, *b, c->cs, c->unit, c->method);
  return 1;
}

// Runs a measure on a temporary region made from a rect, roundrect or ellipse.
template <typename F>
double OnTemporaryRegion(const ObjectRecord *r, F measure) {
  // The temporary object belongs to this function and is freed once the measure returns, so the
  // measure must not keep a pointer into it. A failed conversion gives 0, the same as an empty
  // object.
  ObjectHandle h = ConvertToPolyObjectDefault(r, 1);
  if (!h) return 0;
  double v = measure(h);
  FreeObject(&h);
  return v;
}

// ---- Section sorting and grouping -------------------------------------------------------------

double SectionSize(const ObjectRecord *r, const ObjectSection &s) {
  // Ranks sections of one object against each other: by area for regions, by length for other
  // types. No coordinate system is involved, so the value is not a measure to show.
  const IntPoint *n = SectionNodes(r->nodeBlock, &s);
  if (r->type == kObjRegion) return IntShoelaceArea(n, s.nodeCount);
  return SectionLengthInternal(n, s.nodeCount);
}

void SwapSections(ObjectSection *sec, std::int32_t a, std::int32_t b) {
  ObjectSection t = sec[a];
  sec[a] = sec[b];
  sec[b] = t;
}

// Moves section record `from` to position `to` (to < from), shifting the ones between.
void MoveSectionBack(ObjectSection *sec, std::int32_t from, std::int32_t to) {
  // The record is saved first because the shift overwrites its slot. Moving 4 to 2 shifts records
  // 2 and 3 to 3 and 4, then puts the old 4 at 2. Only records move; the nodes they point to stay
  // where they are.
  ObjectSection t = sec[from];
  std::memmove(sec + to + 1, sec + to, sizeof(ObjectSection) * static_cast<std::size_t>(from - to));
  sec[to] = t;
}

// Band indexes of the outer rings met during one regrouping, made on first need and kept
// by the address of the ring's nodes (which does not move when section records do).
struct RingBandCache {
  std::unordered_map<const IntPoint *, std::unique_ptr<RingBands>> bands;
};

// Rings shorter than this are walked directly: the index would not pay.
constexpr std::int32_t kBandedRing = 64;

// A ring is inside when each of its nodes is, and a node on the outer ring's edge counts as
// inside. The cheap bounds test comes first and reads sectionMbr, so RecomputeObjectMBR must have
// run since the nodes last changed.
bool RingInside(const ObjectRecord *r, const ObjectSection &inner, const ObjectSection &outer,
                RingBandCache *cache = nullptr) {
  if (!IsIntRectInside(&inner.sectionMbr, &outer.sectionMbr)) return false;
  const IntPoint *in = SectionNodes(r->nodeBlock, &inner);
  const IntPoint *out = SectionNodes(r->nodeBlock, &outer);
  const RingBands *bands = nullptr;
  // Building an index reads the whole outer ring, which does not pay for a single node to be
  // tested.
  if (cache && outer.nodeCount >= kBandedRing && inner.nodeCount > 1) {
    try {
      // If the build fails, the slot stays null and the next call for this ring tries again.
      auto &slot = cache->bands[out];
      if (!slot) slot = std::make_unique<RingBands>(out, outer.nodeCount);
      bands = slot.get();
    } catch (const std::bad_alloc &) {
      bands = nullptr;  // the plain walk gives the same answer
    }
  }
  for (std::int32_t i = 0; i < inner.nodeCount; ++i) {
    const bool in_ring = bands ? bands->Inside(&in[i]) : IsPointInRing(&in[i], out, outer.nodeCount);
    if (!in_ring) return false;
  }
  // An empty ring passes the loop untested, so it is ruled out here.
  return inner.nodeCount > 0;
}

// Puts the largest section first and returns whether any record moved. A polyline only gets its
// longest section swapped to the front, a grouped region its largest polygon moved there with its
// holes, and an ungrouped region a full sort from large to small, which RegroupRings depends on.
bool SortSections(ObjectRecord *r, bool grouped) {
  std::int32_t S = r->u.poly.sectionCount;
  if (S < 2) return false;
  ObjectSection *sec = Sections(r);
  std::vector<double> sizes;
  bool haveSizes = true;
  try {
    sizes.resize(static_cast<std::size_t>(S));
  } catch (...) {
    // Without the table the sizes are worked out at each comparison: slower, with the same order,
    // so the failed allocation is not left on the error stack.
    haveSizes = false;
    ClearErrors();
  }
  auto size = [&](std::int32_t i) { return haveSizes ? sizes[static_cast<std::size_t>(i)] : SectionSize(r, sec[i]); };
  if (haveSizes)
    for (std::int32_t i = 0; i < S; ++i) sizes[static_cast<std::size_t>(i)] = SectionSize(r, sec[i]);
  bool changed = false;
  if (r->type == kObjPolyline) {
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < S; ++i)
      if (size(i) > size(best)) best = i;
    if (best != 0) {
      SwapSections(sec, 0, best);
      changed = true;
    }
    return changed;
  }
  if (grouped) {
    std::int32_t best = 0;
    // Steps from outer ring to outer ring, passing over the holes in between, so a hole is never
    // chosen as the largest.
    for (std::int32_t i = 0; i < S; i += 1 + std::max(0, sec[i].holeCount)) {
      if (size(i) > size(best)) best = i;
    }
    if (best == 0) return false;
    // With best 3 and one hole, the group is records 3 and 4: records 0 to 2 move to 2 to 4 and
    // the group goes to 0 and 1. The group is copied out first because the shift overwrites it.
    std::int32_t groupLen = 1 + sec[best].holeCount;
    if (best + groupLen > S) groupLen = S - best;
    std::vector<ObjectSection> group(sec + best, sec + best + groupLen);
    std::memmove(sec + groupLen, sec, sizeof(ObjectSection) * static_cast<std::size_t>(best));
    std::memcpy(sec, group.data(), sizeof(ObjectSection) * static_cast<std::size_t>(groupLen));
    return true;
  }
  // Selection sort. The strict comparison leaves rings of equal size unswapped, so an object
  // already in order reports no change.
  for (std::int32_t k = 0; k < S; ++k) {
    std::int32_t best = k;
    for (std::int32_t i = k + 1; i < S; ++i)
      if (size(i) > size(best)) best = i;
    if (best != k) {
      SwapSections(sec, k, best);
      // The size table is indexed by position and must follow the records.
      if (haveSizes) std::swap(sizes[static_cast<std::size_t>(k)], sizes[static_cast<std::size_t>(best)]);
      changed = true;
    }
  }
  return changed;
}

// Rebuilds the hole counts and puts each outer ring directly before its holes. The rings must come
// in from large to small, so that a ring can be contained only by one before it. Returns whether a
// record moved; changed hole counts alone do not make it true.
bool RegroupRings(ObjectRecord *r) {
  std::int32_t S = r->u.poly.sectionCount;
  ObjectSection *sec = Sections(r);
  for (std::int32_t i = 0; i < S; ++i) sec[i].holeCount = 0;
  RingBandCache cache;
  bool moved = false;
  std::int32_t k = 0;
  while (S - k >= 2) {
    // A moved record shifts the ones between up by one, so position i then holds a ring already
    // looked at and the loop can go straight on.
    for (std::int32_t i = k + 1 + sec[k].holeCount; i < S; ++i) {
      if (!RingInside(r, sec[i], sec[k], &cache)) continue;
      bool island = false;
      // A ring inside one of the holes found so far is not a hole of this outer ring but a polygon
      // of its own. With A of size 100, B of 25 inside it and C of 4 inside B, B becomes a hole of
      // A, and C stays behind as the next outer ring.
      for (std::int32_t h = k + 1; h <= k + sec[k].holeCount && !island; ++h)
        island = RingInside(r, sec[i], sec[h], &cache);
      if (island) continue;
      std::int32_t to = k + 1 + sec[k].holeCount;
      if (i != to) {
        MoveSectionBack(sec, i, to);
        moved = true;
      }
      ++sec[k].holeCount;
    }
    k += 1 + sec[k].holeCount;
  }
  return moved;
}

}  // namespace

// ---- Centroid computations --------------------------------------------------------------------

namespace objimpl {

// Starts from the middle of the first section's bounds and keeps it if it lies in the region.
// Otherwise it moves the point along its own row to halfway between the two leftmost crossings
// with the first polygon, holes included. A U shape crossed at 0, 3, 7 and 10 gets x = (0 + 3) / 2
// = 1.
void ComputeRegionCentroid(ObjectRecord *r) {
  if (!IsPoly(r) || r->u.poly.sectionCount < 1 || !r->nodeBlock) return;
  const ObjectSection *sec = Sections(r);
  IntPoint c;
  IntRectCenterSafe(&sec[0].sectionMbr, &c);
  if (sec[0].nodeCount > 2 && !IsPointInRegion(&c, r)) {
    std::int64_t best[2] = {0, 0};
    int found = 0;
    // The first polygon ends with its last hole; the limit guards against a hole count that runs
    // past the sections.
    std::int32_t last = std::min(r->u.poly.sectionCount - 1, sec[0].holeCount);
    for (std::int32_t s = 0; s <= last; ++s) {
      const IntPoint *n = SectionNodes(r->nodeBlock, &sec[s]);
      for (std::int32_t i = 1; i < sec[s].nodeCount; ++i) {
        const IntPoint &a = n[i - 1], &b = n[i];
        // A node exactly on the row counts as above it, so two edges that pass through the row at
        // that node give one crossing, and horizontal edges give none.
        bool crosses = (a.y < c.y && b.y >= c.y) || (b.y < c.y && a.y >= c.y);
        if (!crosses) continue;
        double x = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) /
                       (static_cast<double>(b.y) - a.y) +
                   a.x;
        std::int64_t xi = static_cast<std::int64_t>(std::trunc(x));
        // best holds the two smallest crossings so far, in ascending order; a smaller one replaces
        // the second and is then put in place.
        if (found < 2) {
          best[found++] = xi;
          if (found == 2 && best[1] < best[0]) std::swap(best[0], best[1]);
        } else if (xi < best[1]) {
          best[1] = xi;
          if (best[1] < best[0]) std::swap(best[0], best[1]);
        }
      }
    }
    if (found == 2) c.x = static_cast<std::int32_t>((best[0] + best[1]) / 2);
  }
  r->u.poly.centroid = c;
}

// Takes the middle node of the first section: node 2 of 5, or the midpoint of nodes 1 and 2 of 4.
// Sections must be sorted first for this to be the longest one.
void ComputePolylineCentroid(ObjectRecord *r) {
  if (!IsPoly(r) || r->u.poly.sectionCount < 1 || !r->nodeBlock) return;
  const ObjectSection *sec = Sections(r);
  std::int32_t n = sec[0].nodeCount;
  if (n <= 0) return;
  const IntPoint *p = SectionNodes(r->nodeBlock, &sec[0]);
  if (n % 2) r->u.poly.centroid = p[(n - 1) / 2];
  else MidpointIntSafe(&p[n / 2 - 1], &p[n / 2], &r->u.poly.centroid);
}

// Picks the node nearest to the mean of all nodes, so the centroid is always one of the object's
// own points. Of equally near nodes the first is kept.
void ComputeMultipointCentroid(ObjectRecord *r) {
  std::int32_t n = r->u.multipoint.nodeCount;
  if (n <= 0 || !r->nodeBlock) return;
  const IntPoint *p = static_cast<const IntPoint *>(r->nodeBlock);
  double mx = 0, my = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    mx += p[i].x;
    my += p[i].y;
  }
  mx /= n;
  my /= n;
  std::int32_t best = 0;
  double bestD = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    double d = std::hypot(p[i].x - mx, p[i].y - my);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  r->u.multipoint.centroid = p[best];
}

}  // namespace objimpl

// ---- Points in objects --------------------------------------------------------------------------

bool IsPointInRing(const IntPoint *p, const IntPoint *nodes, std::int32_t count) {
  if (!p || !nodes) return false;
  bool boundary = false;
  return CrossingInside(p, nodes, count, &boundary);
}

// Parity over all sections: a point in a hole lies in two rings and is outside, one on an island
// in that hole lies in three and is inside. Section order and hole counts are not used, so this
// also works before regrouping. An edge of any ring, a hole's too, counts as inside.
bool IsPointInRegion(const IntPoint *p, const ObjectRecord *r) {
  if (!p || !IsRegionObject(r) || !r->nodeBlock) return false;
  const ObjectSection *sec = Sections(r);
  bool inside = false;
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    bool boundary = false;
    bool in = CrossingInside(p, SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, &boundary);
    if (boundary) return true;
    if (in) inside = !inside;
  }
  return inside;
}

bool IsPointInEllipse(const IntPoint *p, const ObjectRecord *r) {
  if (!p || !r) return false;
  const IntRect &m = r->mbr;
  // Bounds without width or height would make a half axis zero and the division below meaningless.
  if (m.x1 == m.x2 || m.y1 == m.y2) return false;
  double a = (static_cast<double>(m.x2) - m.x1) / 2, b = (static_cast<double>(m.y2) - m.y1) / 2;
  double cx = (static_cast<double>(m.x1) + m.x2) / 2, cy = (static_cast<double>(m.y1) + m.y2) / 2;
  double dx = p->x - cx, dy = p->y - cy;
  // Points on the outline give exactly 1 and count as outside, unlike those on a region's edge.
  // For bounds 0 to 10 by 0 to 4, point (8,3) gives 9/25 + 1/4 = 0.61 and is inside, while (10,2)
  // gives 1 and is not.
  return dx * dx / (a * a) + dy * dy / (b * b) < 1.0;
}

bool IsPointInObject(const IntPoint *p, const ObjectRecord *r) {
  if (!p || !r) return false;
  if (r->type == kObjCollection) {
    // Only the region part of a collection can contain a point; its lines and points are ignored.
    const ObjectRecord *rg = r->partHandles[kPartRegion];
    if (!rg || !IsPointInIntRect(p, &rg->mbr)) return false;
    return IsPointInRegion(p, rg);
  }
  if (!IsAreaObject(r->type) || !IsPointInIntRect(p, &r->mbr)) return false;
  switch (r->type) {
    case kObjRegion: return IsPointInRegion(p, r);
    case kObjEllipse: return IsPointInEllipse(p, r);
    // For the remaining area types the bounds test above is the whole answer.
    default: return true;
  }
}

// ---- Centroids -----------------------------------------------------------------------------------

int GetObjectCentroid(const ObjectRecord *r, IntPoint *out) {
  if (!r || !out) return 0;
  switch (r->type) {
    case kObjPoint:
      *out = {r->u.point.x, r->u.point.y};
      return 1;
    case kObjPolyline:
    case kObjRegion:
    case kObjMultipoint:
    case kObjCollection:
      return GetObjectAttr(r, kAttrCentroid, out);
    case kObjText:
      IntRectCenterSafe(&r->u.text.textBox, out);
      return 1;
    default:
      IntRectCenterSafe(&r->mbr, out);
      return 1;
  }
}

// Differs from the centroid only for polylines, where the middle of the bounds is used and need
// not lie on the line.
int GetObjectAnchorPoint(const ObjectRecord *r, IntPoint *out) {
  if (!r || !out) return 0;
  if (r->type == kObjPolyline) {
    IntRectCenterSafe(&r->mbr, out);
    return 1;
  }
  return GetObjectCentroid(r, out);
}

int SetObjectCentroid(ObjectRecord *r, const IntPoint *p, int check) {
  if (!r || !p) return 0;
  // The check applies to regions alone; a refused point leaves the old centroid in place.
  if (check && r->type == kObjRegion && !IsPointInRegion(p, r)) return 0;
  return SetObjectAttr(r, kAttrCentroid, p);
}

bool IsCentroidWithin(const ObjectRecord *first, const ObjectRecord *second) {
  IntPoint c;
  if (!GetObjectCentroid(first, &c)) return false;
  return IsPointInObject(&c, second);
}

// ---- Areas and lengths ---------------------------------------------------------------------------

double ComputeRegionArea(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                         int *cartesian) {
  // Set before the early return, so the caller learns the method even when the object has no
  // nodes.
  if (cartesian) *cartesian = UseCartesian(cs, method) ? 1 : 0;
  if (!IsRegionObject(r) || !r->nodeBlock) return 0;
  const ObjectSection *sec = Sections(r);
  std::int32_t S = r->u.poly.sectionCount;
  double total = 0;
  // Each outer ring is followed by its holes, whose areas are taken off it. An outer ring of 100
  // with holes of 10 and 5, then a lone ring of 20, gives 85 + 20 = 105. Wrong hole counts would
  // add holes instead of subtracting them, so the region must be grouped first.
  for (std::int32_t i = 0; i < S;) {
    double area = RingArea(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, unit, method,
                           cartesian);
    std::int32_t holes = std::max(0, sec[i].holeCount);
    std::int32_t j = i + 1;
    for (; j <= i + holes && j < S; ++j)
      area -= RingArea(SectionNodes(r->nodeBlock, &sec[j]), sec[j].nodeCount, cs, unit, method, nullptr);
    total += area;
    i = j;
  }
  return total;
}

// Closed shapes are measured as regions, a collection by its region part; types without area give
// 0.
double ComputeObjectArea(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                         int *cartesian) {
  if (cartesian) *cartesian = UseCartesian(cs, method) ? 1 : 0;
  if (!r) return 0;
  switch (r->type) {
    case kObjRegion:
      return ComputeRegionArea(r, cs, unit, method, cartesian);
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse:
      return OnTemporaryRegion(r, [&](const ObjectRecord *t) {
        return ComputeRegionArea(t, cs, unit, method, cartesian);
      });
    case kObjCollection: {
      const ObjectRecord *rg = r->partHandles[kPartRegion];
      return rg ? ComputeRegionArea(rg, cs, unit, method, cartesian) : 0;
    }
    default:
      return 0;
  }
}

// Adds the steps within each section and none between sections. Rings are not closed here, so a
// ring's last edge counts only if its first node is repeated.
double ComputeSectionsLength(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                             int /*extra*/) {
  if (!IsPoly(r) || !r->nodeBlock) return 0;
  const ObjectSection *sec = Sections(r);
  double total = 0;
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    const IntPoint *n = SectionNodes(r->nodeBlock, &sec[i]);
    for (std::int32_t k = 1; k < sec[i].nodeCount; ++k) total += SegmentLength(n[k - 1], n[k], cs, unit, method);
  }
  return total;
}

// The edges of holes are part of the perimeter, as all sections are added.
double ComputeObjectPerimeter(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                              int extra) {
  if (!r) return 0;
  switch (r->type) {
    case kObjRegion:
      return ComputeSectionsLength(r, cs, unit, method, extra);
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse:
      return OnTemporaryRegion(r, [&](const ObjectRecord *t) {
        return ComputeSectionsLength(t, cs, unit, method, extra);
      });
    case kObjCollection: {
      const ObjectRecord *rg = r->partHandles[kPartRegion];
      return rg ? ComputeSectionsLength(rg, cs, unit, method, extra) : 0;
    }
    default:
      return 0;
  }
}

// A collection is measured by its polyline part alone; its region part counts in
// ComputeObjectPerimeter instead.
double ComputeObjectLength(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                           int extra) {
  if (!r) return 0;
  if (r->type == kObjCollection) {
    const ObjectRecord *pl = r->partHandles[kPartPolyline];
    return pl ? ComputeObjectLength(pl, cs, unit, method, extra) : 0;
  }
  if (r->type != kObjLine && r->type != kObjPolyline) return 0;
  LengthContext ctx = {cs, unit, method, 0};
  ForEachObjectSegment(r, AddSegment, &ctx);
  return ctx.total;
}

void MakeUnitNonEarthCoordSys(CoordSys *out) {
  if (out) SetUnitNonEarthCoordSys(out);
}

// ---- Bounds and normalisation ------------------------------------------------------------------

int RecomputeObjectMBR(ObjectRecord *r) {
  // Also refreshes the bounds of each section, which grouping and the region centroid read, so it
  // must run before them.
  if (!r) return 0;
  switch (r->type) {
    case kObjPolyline:
    case kObjRegion: {
      IntRect all;
      SetEmptyIntRect(&all);
      if (r->nodeBlock) {
        ObjectSection *sec = Sections(r);
        for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
          SetEmptyIntRect(&sec[i].sectionMbr);
          const IntPoint *n = SectionNodes(r->nodeBlock, &sec[i]);
          for (std::int32_t k = 0; k < sec[i].nodeCount; ++k) ExtendIntRect(&sec[i].sectionMbr, &n[k]);
          if (sec[i].nodeCount > 0) UnionIntRect(&all, &sec[i].sectionMbr);
        }
      }
      // If nothing extended the rectangle, it is still inverted; it is stored as all zeros so that
      // readers never see an inverted one.
      if (all.x1 > all.x2) SetIntRect(&all, 0, 0, 0, 0);
      r->mbr = all;
      return 1;
    }
    case kObjMultipoint: {
      IntRect all;
      SetEmptyIntRect(&all);
      const IntPoint *n = static_cast<const IntPoint *>(r->nodeBlock);
      for (std::int32_t k = 0; n && k < r->u.multipoint.nodeCount; ++k) ExtendIntRect(&all, &n[k]);
      if (all.x1 > all.x2) SetIntRect(&all, 0, 0, 0, 0);
      r->mbr = all;
      return 1;
    }
    case kObjCollection: {
      IntRect all;
      SetEmptyIntRect(&all);
      for (auto *part : r->partHandles) {
        // Uses the stored bounds of the parts, which must be up to date before this call. Empty
        // parts are left out, since their zero bounds would stretch the result to the origin.
        if (part && !IsObjectEmpty(part)) UnionIntRect(&all, &part->mbr);
      }
      if (all.x1 > all.x2) SetIntRect(&all, 0, 0, 0, 0);
      r->mbr = all;
      return 1;
    }
    default:
      return 1;
  }
}

// The order matters: bounds first, then sorting and grouping, which read them or change which
// section is first, and the centroid last. For polylines and regions the result tells whether
// records moved, so 0 can mean either no change or no node block; multipoints and collections
// return 1 when done.
static int NormalizeImpl(ObjectRecord *r, int force, bool grouped) {
  if (!r) return 0;
  switch (r->type) {
    case kObjCollection:
      RecomputeObjectMBR(r);
      return 1;
    case kObjMultipoint:
      if (!r->nodeBlock) return 0;
      RecomputeObjectMBR(r);
      ComputeMultipointCentroid(r);
      return 1;
    case kObjPolyline: {
      if (!r->nodeBlock) return 0;
      RecomputeObjectMBR(r);
      bool changed = SortSections(r, false);
      ComputePolylineCentroid(r);
      return changed ? 1 : 0;
    }
    case kObjRegion: {
      if (!r->nodeBlock) return 0;
      RecomputeObjectMBR(r);
      bool changed = SortSections(r, grouped);
      if (!grouped && RegroupRings(r)) changed = true;
      IntPoint c = r->u.poly.centroid;
      // A centroid that still lies in the region is kept, so one placed by hand survives an edit
      // unless force is set.
      if (force || !IsPointInRegion(&c, r)) ComputeRegionCentroid(r);
      return changed ? 1 : 0;
    }
    default:
      return 0;
  }
}

// Works out the holes anew from geometry, while the grouped variant below relies on the hole
// counts already in the records.
int NormalizeObject(ObjectRecord *r, int force) { return NormalizeImpl(r, force, false); }
int NormalizeGroupedObject(ObjectRecord *r, int force) { return NormalizeImpl(r, force, true); }

// Tells whether the nodes of each polygon's rings lie one after another in storage, as sorting
// moves records but not nodes. Only the rings within one polygon are compared, so gaps or disorder
// between polygons still give true.
bool IsSectionStorageOrdered(const ObjectRecord *r) {
  if (!IsPoly(r) || r->u.poly.sectionCount < 2 || !r->nodeBlock) return true;
  const ObjectSection *sec = Sections(r);
  std::int32_t S = r->u.poly.sectionCount;
  for (std::int32_t k = 0; k < S;) {
    std::int32_t holes = std::max(0, sec[k].holeCount);
    for (std::int32_t j = k + 1; j <= k + holes && j < S; ++j) {
      if (sec[j].nodeOffset !=
          sec[j - 1].nodeOffset + static_cast<std::uint32_t>(kNodeSize * sec[j - 1].nodeCount))
        return false;
    }
    k += 1 + holes;
  }
  return true;
}

// Rewrites the nodes in the order of the section records and updates their offsets. The records
// may come from the caller's own array; if null, the object's are used. The node counts must add
// up to StoredNodes, which sizes the buffers.
int CompactNodeStorage(ObjectRecord *r, ObjectSection *sections) {
  if (!IsPoly(r) || !r->nodeBlock) return 0;
  ObjectSection *sec = sections ? sections : Sections(r);
  std::int32_t S = r->u.poly.sectionCount;
  std::int32_t total = StoredNodes(r);
  std::uint32_t areaStart = static_cast<std::uint32_t>(kSectionRecordSize * S);
  std::uint32_t bytes = static_cast<std::uint32_t>(total) * kNodeSize;
  void *temp = nullptr;
  double *tz = nullptr, *tm = nullptr;
  // Each allocation is tried only if the one before succeeded, and nothing in the object has been
  // changed yet. On failure the nodes stay where they were, but the hole counts are cleared.
  bool ok = falloc2(bytes, &temp, nullptr);
  if (ok && r->hasZ && r->zBlock) ok = falloc2(bytes, &tz, nullptr);
  if (ok && r->hasM && r->mBlock) ok = falloc2(bytes, &tm, nullptr);
  if (!ok) {
    ffree2(&temp);
    ffree2(&tz);
    ffree2(&tm);
    ClearErrors();
    for (std::int32_t i = 0; i < S; ++i) sec[i].holeCount = 0;
    return 0;
  }
  // The Z and M values follow their nodes, since they are indexed by node position.
  std::uint32_t at = 0;
  for (std::int32_t i = 0; i < S; ++i) {
    std::uint32_t n = static_cast<std::uint32_t>(sec[i].nodeCount) * kNodeSize;
    // The old position is read before nodeOffset is overwritten below.
    std::int32_t from = SectionNodeBase(r, &sec[i]);
    std::memcpy(static_cast<char *>(temp) + at, static_cast<char *>(r->nodeBlock) + sec[i].nodeOffset, n);
    // The byte count n serves for nodes and Z values alike, which relies on a node taking as many
    // bytes as a double. After a first section of 5 nodes, at / kNodeSize is 5, the index of the
    // next section's first value.
    if (tz) std::memcpy(tz + at / kNodeSize, r->zBlock + from, n);
    if (tm) std::memcpy(tm + at / kNodeSize, r->mBlock + from, n);
    // Offsets count from the start of the node block, where the section records come first, hence
    // areaStart.
    sec[i].nodeOffset = areaStart + at;
    at += n;
  }
  // Copied back only now, because writing in place could overwrite nodes of sections not yet read.
  std::memcpy(static_cast<char *>(r->nodeBlock) + areaStart, temp, bytes);
  if (tz) std::memcpy(r->zBlock, tz, bytes);
  if (tm) std::memcpy(r->mBlock, tm, bytes);
  ffree2(&temp);
  ffree2(&tz);
  ffree2(&tm);
  return 1;
}

}  // namespace cv

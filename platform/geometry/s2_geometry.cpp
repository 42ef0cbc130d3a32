// The geometry value types: construction, the accessors by kind, and the sorting of a
// region's rings into shells and holes by their nesting.
#include "platform/geometry/s2_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/geometry/geos_bridge.h"

namespace cv::geom {

// Geometries here are handles on shared trees of nodes: points, curves and rings keep coordinates
// on their own node, a multipoint keeps bare coordinates without child nodes, and polygons and the
// other collections keep child nodes. Constructors and accessors either build a node with MakeNode
// or pass on an existing pointer, so a part handed out can share storage with the geometry it came
// from. Queries over a whole geometry walk the tree recursively, and a null node stands for a
// default-built geometry. A region built from loose rings takes a longer path: SignedRingArea
// orders the rings by size, RingInside finds each one's parent through PointInRingXY, and the
// resulting depth makes it a shell or a hole.
const double s2_coord::NaN = std::numeric_limits<double>::quiet_NaN();

namespace {

using NodePtr = std::shared_ptr<const s2_geometry::Node>;

NodePtr MakeNode(int type, std::vector<s2_coord> coords, std::vector<NodePtr> parts = {}) {
  auto n = std::make_shared<s2_geometry::Node>();
  n->type = type;
  n->coords = std::move(coords);
  n->parts = std::move(parts);
  return n;
}

// A null node, an unknown type and a collection whose parts are all empty count as empty.
bool NodeEmpty(const s2_geometry::Node *n) {
  if (!n) return true;
  switch (n->type) {
    case kS2Point: case kS2MultiPoint: case kS2CurveSegment: case kS2Curve: case kS2Ring:
      return n->coords.empty();
    case kS2Polygon:
      // The shell alone decides: a polygon with an empty shell is empty even if it has holes.
      return n->parts.empty() || NodeEmpty(n->parts[0].get());
    case kS2MultiCurve: case kS2MultiPolygon: case kS2Mixed:
      for (const NodePtr &p : n->parts)
        if (!NodeEmpty(p.get())) return false;
      return true;
    default:
      return true;
  }
}

// Takes a node's own coordinates before its parts'. CountCoords visits the same nodes, so its
// total is the exact size allCoords reserves.
void CollectCoords(const s2_geometry::Node *n, std::vector<s2_coord> *out) {
  if (!n) return;
  out->insert(out->end(), n->coords.begin(), n->coords.end());
  for (const NodePtr &p : n->parts) CollectCoords(p.get(), out);
}

std::size_t CountCoords(const s2_geometry::Node *n) {
  if (!n) return 0;
  std::size_t c = n->coords.size();
  for (const NodePtr &p : n->parts) c += CountCoords(p.get());
  return c;
}

// Widens *e by the node's coordinates and its parts', the first met setting it.
void EnvelopeOf(const s2_geometry::Node *n, s2_envelope *e, bool *started) {
  if (!n) return;
  for (const s2_coord &c : n->coords) {
    // Starting from the first coordinate keeps the caller's zeros out of the box: (5,5) and (7,9)
    // give 5,5,7,9 and not 0,0,7,9.
    if (!*started) {
      *e = {c.x, c.y, c.x, c.y};
      *started = true;
    }
    e->minX = std::min(e->minX, c.x);
    e->minY = std::min(e->minY, c.y);
    e->maxX = std::max(e->maxX, c.x);
    e->maxY = std::max(e->maxY, c.y);
  }
  for (const NodePtr &p : n->parts) EnvelopeOf(p.get(), e, started);
}

// Parts of one family (points, curves or polygons) found anywhere in the tree.
void CollectByFamily(const NodePtr &n, int family, std::vector<NodePtr> *out) {
  if (!n) return;
  switch (n->type) {
    case kS2Point:
      if (family == 0 && !n->coords.empty()) out->push_back(n);
      break;
    // A multipoint's points have no nodes of their own, so each coordinate gets a new point node.
    case kS2MultiPoint:
      if (family == 0)
        for (const s2_coord &c : n->coords) out->push_back(MakeNode(kS2Point, {c}));
      break;
    // Curve segments are passed on with their own type; getCurve turns them into curves when they
    // are read.
    case kS2CurveSegment: case kS2Curve:
      if (family == 1 && !n->coords.empty()) out->push_back(n);
      break;
    // A bare ring is wrapped as the shell of a polygon, so that family 2 yields polygon nodes
    // only.
    case kS2Ring:
      if (family == 2 && !n->coords.empty()) out->push_back(MakeNode(kS2Polygon, {}, {n}));
      break;
    case kS2Polygon:
      if (family == 2 && !NodeEmpty(n.get())) out->push_back(n);
      break;
    // Collections are searched to any depth. Polygons are handled above and not descended into, so
    // their rings are not taken for further polygons.
    default:
      for (const NodePtr &p : n->parts) CollectByFamily(p, family, out);
      break;
  }
}

}  // namespace

bool s2_coord::equalsXYZM(const s2_coord &o) const {
  // a != a holds only for NaN. x and y are compared with plain ==, so a NaN there makes two
  // coordinates unequal.
  auto same = [](double a, double b) { return a == b || (a != a && b != b); };
  return x == o.x && y == o.y && same(z, o.z) && same(m, o.m);
}

s2_geometry s2_geometry::fromNode(std::shared_ptr<const Node> n) {
  s2_geometry g;
  g.node_ = std::move(n);
  return g;
}

bool s2_geometry::isEmpty() const { return NodeEmpty(node_.get()); }

int s2_geometry::getType() const { return node_ ? node_->type : kS2Empty; }

s2_envelope s2_geometry::getEnvelope() const {
  // Over the nodes where they are, in the order allCoords lists them: a region of a
  // hundred thousand nodes is not copied to find its corners.
  s2_envelope e{0, 0, 0, 0};
  // Stays false when there are no coordinates, and the box is then all zeros, the same as for a
  // point at the origin; isEmpty tells the two apart.
  bool started = false;
  EnvelopeOf(node_.get(), &e, &started);
  return e;
}

s2_coord s2_geometry::getRepresentativePoint() const {
  if (isEmpty()) return s2_coord();
  return RepresentativePoint(*this);
}

// A multipoint gives its first point; an empty multipoint or any other kind gives a default point
// of type -1.
s2_point s2_geometry::asPoint() const {
  s2_point p;
  if (node_ && node_->type == kS2Point) p.node_ = node_;
  else if (node_ && node_->type == kS2MultiPoint && !node_->coords.empty())
    p.node_ = MakeNode(kS2Point, {node_->coords[0]});
  return p;
}

// Looks at this geometry's own kind only: a mixed geometry answers 0 even if it holds points,
// which getAllPoints does find.
int s2_geometry::nPoints() const {
  if (!node_) return 0;
  if (node_->type == kS2Point) return node_->coords.empty() ? 0 : 1;
  if (node_->type == kS2MultiPoint) return static_cast<int>(node_->coords.size());
  return 0;
}

s2_point s2_geometry::getPoint(int i) const {
  s2_point p;
  // nPoints is 0 for a null node, so this range check also guards the dereferences below.
  if (i < 0 || i >= nPoints()) return p;
  if (node_->type == kS2Point) p.node_ = node_;
  else p.node_ = MakeNode(kS2Point, {node_->coords[static_cast<std::size_t>(i)]});
  return p;
}

s2_geometry s2_geometry::getAllPoints() const {
  std::vector<NodePtr> pts;
  CollectByFamily(node_, 0, &pts);
  std::vector<s2_coord> coords;
  // coords[0] exists because CollectByFamily leaves out empty points.
  for (const NodePtr &p : pts) coords.push_back(p->coords[0]);
  return fromNode(MakeNode(kS2MultiPoint, std::move(coords)));
}

int s2_geometry::nCurves() const {
  if (!node_) return 0;
  if (node_->type == kS2CurveSegment || node_->type == kS2Curve) return node_->coords.empty() ? 0 : 1;
  // Counts the parts as they are, empty ones included, whereas a single empty curve counts as 0.
  if (node_->type == kS2MultiCurve) return static_cast<int>(node_->parts.size());
  return 0;
}

s2_curve s2_geometry::getCurve(int i) const {
  s2_curve c;
  if (i < 0 || i >= nCurves()) return c;
  // Binds to the pointer inside the tree without copying it; node_ keeps it alive.
  const NodePtr &src = node_->type == kS2MultiCurve ? node_->parts[static_cast<std::size_t>(i)] : node_;
  // A curve node is shared, while a curve segment has its coordinates copied into a node of type
  // curve.
  c.node_ = src->type == kS2Curve ? src : MakeNode(kS2Curve, src->coords);
  return c;
}

s2_geometry s2_geometry::getAllCurves() const {
  std::vector<NodePtr> curves;
  CollectByFamily(node_, 1, &curves);
  return fromNode(MakeNode(kS2MultiCurve, {}, std::move(curves)));
}

int s2_geometry::nPolygons() const {
  if (!node_) return 0;
  if (node_->type == kS2Polygon || node_->type == kS2Ring) return NodeEmpty(node_.get()) ? 0 : 1;
  if (node_->type == kS2MultiPolygon) return static_cast<int>(node_->parts.size());
  return 0;
}

s2_polygon s2_geometry::getPolygon(int i) const {
  s2_polygon p;
  if (i < 0 || i >= nPolygons()) return p;
  // The ring becomes the shell of a polygon without holes, matching the count of 1 nPolygons gives
  // for it.
  if (node_->type == kS2Ring) p.node_ = MakeNode(kS2Polygon, {}, {node_});
  else if (node_->type == kS2Polygon) p.node_ = node_;
  else p.node_ = node_->parts[static_cast<std::size_t>(i)];
  return p;
}

s2_geometry s2_geometry::getAllPolygons() const {
  std::vector<NodePtr> polys;
  CollectByFamily(node_, 2, &polys);
  return fromNode(MakeNode(kS2MultiPolygon, {}, std::move(polys)));
}

std::vector<s2_coord> s2_geometry::allCoords() const {
  std::vector<s2_coord> out;
  out.reserve(CountCoords(node_.get()));
  CollectCoords(node_.get(), &out);
  return out;
}

std::size_t s2_geometry::vertexCount() const { return CountCoords(node_.get()); }

// Opens one level only: a collection nested in a mixed geometry comes back as one part. A single
// kind gives itself, a polygon is not split into rings, and a default-built geometry gives an
// empty list.
std::vector<s2_geometry> s2_geometry::parts() const {
  std::vector<s2_geometry> out;
  if (!node_) return out;
  if (node_->type == kS2MultiPoint) {
    for (const s2_coord &c : node_->coords) out.push_back(fromNode(MakeNode(kS2Point, {c})));
  } else if (node_->type == kS2MultiCurve || node_->type == kS2MultiPolygon ||
             node_->type == kS2Mixed) {
    for (const NodePtr &p : node_->parts) out.push_back(fromNode(p));
  } else {
    out.push_back(*this);
  }
  return out;
}

// ---- Kinds ------------------------------------------------------------------------------

s2_point::s2_point(const s2_coord &c) { node_ = MakeNode(kS2Point, {c}); }

// Without a point the answer is (0,0) with z and m missing, so a caller that must tell this from
// the origin checks isEmpty first.
s2_coord s2_point::getCoord() const {
  if (!node_ || node_->coords.empty()) return s2_coord();
  return node_->coords[0];
}

s2_multipoint::s2_multipoint(const s2_coordList &list) { node_ = MakeNode(kS2MultiPoint, list.coords()); }

s2_curvesegment::s2_curvesegment(const s2_coordList &list) {
  node_ = MakeNode(kS2CurveSegment, list.coords());
}

int s2_curvesegment::nControlPoints() const {
  return node_ ? static_cast<int>(node_->coords.size()) : 0;
}

// The list is a copy; changing it leaves the geometry as it was.
s2_coordList s2_curvesegment::controlPoints() const {
  s2_coordList l;
  if (node_) l.coords() = node_->coords;
  return l;
}

s2_curve::s2_curve(const s2_coordList &list) { node_ = MakeNode(kS2Curve, list.coords()); }

s2_curvesegment s2_curve::asLineString() const {
  s2_curvesegment s;
  if (node_) s = s2_curvesegment([&] {
    s2_coordList l;
    l.coords() = node_->coords;
    return l;
  }());
  return s;
}

s2_ring::s2_ring(const s2_coordList &list) { node_ = MakeNode(kS2Ring, list.coords()); }

// A default-built ring gives a curve of type 11 without coordinates, unlike asLineString, which
// keeps a default-built curve at type -1.
s2_curve s2_ring::curve() const {
  s2_coordList l;
  if (node_) l.coords() = node_->coords;
  return s2_curve(l);
}

s2_coordList s2_ring::controlPoints() const {
  s2_coordList l;
  if (node_) l.coords() = node_->coords;
  return l;
}

s2_polygon::s2_polygon(const s2_ring &exterior, const std::vector<s2_ring> &holes) {
  std::vector<NodePtr> rings;
  // Slot 0 belongs to the shell in every reader of a polygon node. An empty ring holds the place
  // when there is no shell; otherwise the first hole would be read as one.
  rings.push_back(exterior.sharedNode() ? exterior.sharedNode() : MakeNode(kS2Ring, {}));
  // Default-built holes are dropped, which moves later ones down: of three holes with the second
  // default-built, the third becomes hole(1).
  for (const s2_ring &h : holes)
    if (h.sharedNode()) rings.push_back(h.sharedNode());
  node_ = MakeNode(kS2Polygon, {}, std::move(rings));
}

s2_ring s2_polygon::exterior() const {
  s2_ring r;
  if (node_ && node_->type == kS2Polygon && !node_->parts.empty()) {
    s2_coordList l;
    l.coords() = node_->parts[0]->coords;
    r = s2_ring(l);
  }
  return r;
}

int s2_polygon::nHoles() const {
  if (!node_ || node_->type != kS2Polygon || node_->parts.empty()) return 0;
  return static_cast<int>(node_->parts.size()) - 1;
}

s2_ring s2_polygon::hole(int i) const {
  s2_ring r;
  if (i < 0 || i >= nHoles()) return r;
  s2_coordList l;
  // Skips the shell in slot 0.
  l.coords() = node_->parts[static_cast<std::size_t>(i) + 1]->coords;
  return s2_ring(l);
}

s2_multicurve::s2_multicurve(const std::vector<s2_curve> &curves) {
  std::vector<NodePtr> parts;
  for (const s2_curve &c : curves)
    if (c.sharedNode()) parts.push_back(c.sharedNode());
  node_ = MakeNode(kS2MultiCurve, {}, std::move(parts));
}

double SignedRingArea(const std::vector<s2_coord> &ring) {
  const std::size_t n = ring.size();
  if (n < 3) return 0;
  // Shoelace about the first vertex, for precision far from the origin.
  const double x0 = ring[0].x, y0 = ring[0].y;
  double sum = 0;
  // Coordinates are taken relative to ring[0], so an edge back to it adds nothing. For (10,10),
  // (12,10), (12,12), (10,12), (10,10) the terms are 0, 4, 4 and 0, giving an area of 4.
  for (std::size_t i = 0; i + 1 < n; ++i)
    sum += (ring[i].x - x0) * (ring[i + 1].y - y0) - (ring[i + 1].x - x0) * (ring[i].y - y0);
  return sum / 2;
}

int PointInRingXY(double x, double y, const std::vector<s2_coord> &ring) {
  const std::size_t n = ring.size();
  bool inside = false;
  // j trails i and starts at the last vertex, so the ring is closed even if its first vertex is
  // not repeated. With no vertices n - 1 wraps round, but the loop does not run and the answer is
  // 0.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const s2_coord &a = ring[i], &b = ring[j];
    // On the edge?
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    // A zero cross product only puts the point on the edge's endless line; the bounds confine it
    // to the edge itself. The comparison is exact, with no tolerance.
    if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
        y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y))
      return -1;
    // Counting a vertex at height y as below lets two edges meeting there toggle correctly, and
    // skips horizontal edges, which would divide by zero. In the square (0,0) to (4,4), the point
    // (1,2) lies left of the right edge only: one toggle, so inside.
    if ((a.y > y) != (b.y > y)) {
      const double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < xi) inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

namespace {

// parent is an index into the info list, not into the sorted order, and -1 means that no ring lies
// around this one.
struct RingInfo {
  std::vector<s2_coord> coords;
  s2_envelope box;
  double area;  // absolute
  int parent = -1;
  int depth = 0;
};

// Whether ring a lies inside ring b: the first vertex of a not on b decides.
bool RingInside(const RingInfo &a, const RingInfo &b) {
  // A ring whose box sticks out of b's box cannot lie inside b, which spares the vertex tests.
  // Equal boxes go on to them.
  if (a.box.minX < b.box.minX || a.box.maxX > b.box.maxX || a.box.minY < b.box.minY ||
      a.box.maxY > b.box.maxY)
    return false;
  for (const s2_coord &c : a.coords) {
    int where = PointInRingXY(c.x, c.y, b.coords);
    if (where >= 0) return where == 1;
  }
  // Every vertex on b: the midpoint of an edge decides.
  for (std::size_t i = 0; i + 1 < a.coords.size(); ++i) {
    const double mx = (a.coords[i].x + a.coords[i + 1].x) / 2;
    const double my = (a.coords[i].y + a.coords[i + 1].y) / 2;
    int where = PointInRingXY(mx, my, b.coords);
    if (where >= 0) return where == 1;
  }
  // Reached when all tested vertices and midpoints lie on b, as with a square given twice: neither
  // copy is then inside the other.
  return false;
}

}  // namespace

s2_multipolygon::s2_multipolygon(const std::vector<s2_ring> &rings) {
  std::vector<RingInfo> info;
  for (const s2_ring &r : rings) {
    // Skipped rings make positions in info differ from positions in rings; everything below
    // indexes info.
    if (!r.node() || r.node()->coords.empty()) continue;
    RingInfo ri;
    ri.coords = r.node()->coords;
    ri.box = r.getEnvelope();
    // The absolute value lets rings of either orientation be ranked together.
    ri.area = std::fabs(SignedRingArea(ri.coords));
    info.push_back(std::move(ri));
  }
  // Larger rings first: a ring's parent is the smallest larger ring around it.
  std::vector<std::size_t> order(info.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so rings of equal area keep the order they were given in.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return info[a].area > info[b].area; });
  for (std::size_t k = 0; k < order.size(); ++k) {
    RingInfo &ri = info[order[k]];
    // Runs from k - 1 down to 0, from the next larger ring to the largest, so the first ring found
    // around this one is the smallest. Its depth is already final because it came earlier in the
    // order. Nested rings of areas 100, 50 and 10 get depths 0, 1 and 2: a shell, its hole, and an
    // island that is a polygon of its own.
    for (std::size_t j = k; j-- > 0;) {
      const RingInfo &cand = info[order[j]];
      if (RingInside(ri, cand)) {
        ri.parent = static_cast<int>(order[j]);
        ri.depth = cand.depth + 1;
        break;
      }
    }
  }
  std::vector<NodePtr> polygons;
  std::vector<int> polygonOf(info.size(), -1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (info[i].depth % 2 != 0) continue;
    // Links a shell's place in info to its place in polygons; holes keep -1.
    polygonOf[i] = static_cast<int>(polygons.size());
    polygons.push_back(MakeNode(kS2Polygon, {}, {MakeNode(kS2Ring, info[i].coords)}));
  }
  // Holes join the polygon of their parent shell.
  std::vector<std::vector<NodePtr>> holes(polygons.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (info[i].depth % 2 == 0) continue;
    // An odd depth means there is a parent, and that parent's depth is even, so both lookups give
    // a valid index.
    holes[static_cast<std::size_t>(polygonOf[static_cast<std::size_t>(info[i].parent)])].push_back(
        MakeNode(kS2Ring, info[i].coords));
  }
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    if (holes[p].empty()) continue;
    // Finished nodes are const, so holes are added to a copy that shares the shell's ring node,
    // and the copy then replaces the original. Appending keeps the shell in slot 0.
    auto n = std::make_shared<Node>(*polygons[p]);
    n->parts.insert(n->parts.end(), holes[p].begin(), holes[p].end());
    polygons[p] = n;
  }
  node_ = MakeNode(kS2MultiPolygon, {}, std::move(polygons));
}

// Takes the polygons as given, sharing their nodes, without the nesting search made for loose
// rings.
s2_multipolygon::s2_multipolygon(const std::vector<s2_polygon> &polygons) {
  std::vector<NodePtr> parts;
  for (const s2_polygon &p : polygons)
    if (p.sharedNode()) parts.push_back(p.sharedNode());
  node_ = MakeNode(kS2MultiPolygon, {}, std::move(parts));
}

// Parts keep their own types and nesting; default-built ones are left out, but typed geometries
// without coordinates stay.
s2_multifeaturegeometry::s2_multifeaturegeometry(const std::vector<s2_geometry> &geometries) {
  std::vector<NodePtr> parts;
  for (const s2_geometry &g : geometries)
    if (g.sharedNode()) parts.push_back(g.sharedNode());
  node_ = MakeNode(kS2Mixed, {}, std::move(parts));
}

}  // namespace cv::geom

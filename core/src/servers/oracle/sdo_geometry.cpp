// SDO_GEOMETRY values and objects. Reading gathers the value's points, lines and polygon
// rings (arcs, circles and optimized rectangles turned into nodes on the way) and hands
// them to the server geometry reader as well-known binary, so that rings become region
// sections, holes and parts by the same rules as every other server geometry. Writing
// takes the object's server geometry the same way and lays it out as elements and
// ordinates.
#include "servers/oracle/sdo_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/spatial/server_geometry.h"

namespace cv {

namespace {
namespace sdo_geometry {

using Ring = std::vector<DblPoint>;
struct Polygon {
  std::vector<Ring> rings;  // exterior first, then its holes
};
// The neutral form both directions pass through: reading fills it from elements and ordinates,
// writing from well-known binary. Arcs and circles are already plain nodes here.
struct Shape {
  std::vector<DblPoint> points;
  std::vector<Ring> lines;
  std::vector<Polygon> polygons;
};

constexpr double kPi = 3.14159265358979323846;

// Segments for a full circle, kept between 8 and 2000 so that an extreme setting neither collapses
// curves nor floods the object with nodes.
int CurveSteps() { return std::clamp<int>(GetCurveResolution(), 8, 2000); }

// Exact comparison is intended: shared ends are copies of the same ordinates, so no tolerance is
// needed, and near neighbours remain separate nodes.
bool SamePoint(const DblPoint &a, const DblPoint &b) { return a.x == b.x && a.y == b.y; }

// Appends `pts`, leaving out a first point that repeats the last one gathered.
void Join(Ring *out, const Ring &pts) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0 && !out->empty() && SamePoint(out->back(), pts[0])) continue;
    out->push_back(pts[i]);
  }
}

// The circle through three points; false when they lie on one line.
bool Circle(const DblPoint &a, const DblPoint &b, const DblPoint &c, DblPoint *centre, double *radius) {
  // This is four times the signed area of the triangle, hence zero for points on one line: (0,0),
  // (1,1), (2,2) give 2 * (0 + 2 - 2) = 0. Repeated points give zero as well. It is the divisor
  // below, so it is tested first.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(c.x),
                                 std::fabs(c.y), 1.0});
  // The limit grows with the square of the largest coordinate, as the rounding error of the
  // products does. A fixed limit would misjudge flat arcs far from the origin.
  if (!std::isfinite(d) || std::fabs(d) < 1e-12 * scale * scale) return false;
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  centre->x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  centre->y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  *radius = std::hypot(a.x - centre->x, a.y - centre->y);
  return std::isfinite(centre->x) && std::isfinite(centre->y) && std::isfinite(*radius);
}

// The arc from a through b to c as nodes, both ends exact. Three points on one line are
// the straight line through them.
void ArcNodes(const DblPoint &a, const DblPoint &b, const DblPoint &c, Ring *out) {
  DblPoint m{};
  double r = 0;
  out->push_back(a);
  if (!Circle(a, b, c, &m, &r)) {
    out->push_back(b);
    out->push_back(c);
    return;
  }
  // The sign of the cross product tells on which side b lies, and so which of the two arcs between
  // a and c is meant. From (1,0) to (-1,0), passing (0,1) gives a sweep of +pi and passing (0,-1)
  // gives -pi.
  const bool ccw = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
  const double a0 = std::atan2(a.y - m.y, a.x - m.x), a2 = std::atan2(c.y - m.y, c.x - m.x);
  double sweep = a2 - a0;
  if (ccw) {
    while (sweep <= 0) sweep += 2 * kPi;
  } else {
    while (sweep >= 0) sweep -= 2 * kPi;
  }
  // The arc gets its share of a full circle's segments, so a half circle gets about half of them.
  // At least two keep a very short arc from becoming a bare chord.
  const int steps = std::max(2, static_cast<int>(std::ceil(CurveSteps() * std::fabs(sweep) / (2 * kPi))));
  // Only the inner nodes are computed. The ends are pushed as given, because Join recognises a
  // shared point by exact equality and a recomputed end would leave a near-duplicate node.
  for (int i = 1; i < steps; ++i) {
    const double t = a0 + sweep * i / steps;
    out->push_back(DblPoint{m.x + r * std::cos(t), m.y + r * std::sin(t)});
  }
  out->push_back(c);
}

// Walks the element triplets (offset, type, interpretation) over a record it refers to but does
// not own, so the record must outlive it. Check has to succeed before the other methods are used,
// as the accessors index the arrays without tests of their own. The first dimension count must be
// non-zero, since it is a divisor. A failing method stores its reason for why() and returns false.
class Reader {
 public:
  Reader(const SdoGeometry &g, int dims) : g_(g), d_(dims), triplets_(g.elementCount / 3) {}

  const char *why() const { return why_; }

  bool Check() {
    if (g_.elementCount < 0 || g_.ordinateCount < 0) return Fail("negative counts");
    if ((g_.elementCount > 0 && !g_.elements) || (g_.ordinateCount > 0 && !g_.ordinates))
      return Fail("an array missing for its count");
    if (g_.elementCount % 3) return Fail("an element array that is not made of triplets");
    for (std::int32_t i = 0; i < g_.ordinateCount; ++i)
      if (!std::isfinite(g_.ordinates[i])) return Fail("a coordinate that is not a number");
    // Offsets count from 1 and must fall on a point: with 3 dimensions 1, 4 and 7 are accepted,
    // while 5 is refused because (5 - 1) % 3 is 1. Equal offsets are allowed, since a compound
    // element starts where its first sub-element does.
    std::int64_t last = 0;
    for (int k = 0; k < triplets_; ++k) {
      const std::int64_t off = g_.elements[3 * k];
      if (off < 1 || off > g_.ordinateCount) return Fail("an element starting outside the ordinates");
      if ((off - 1) % d_) return Fail("an element starting inside a point");
      if (off < last) return Fail("elements out of order");
      last = off;
    }
    return true;
  }

  int etype(int k) const { return g_.elements[3 * k + 1]; }
  int interp(int k) const { return g_.elements[3 * k + 2]; }
  // Offsets are stored from 1; the rest of the reader counts ordinates from 0.
  std::int64_t Start(int k) const { return g_.elements[3 * k] - 1; }
  // An element has no stored length: it runs to the start of the next triplet, or to the end of
  // the ordinates for the last one.
  std::int64_t End(int k) const { return k + 1 < triplets_ ? Start(k + 1) : g_.ordinateCount; }
  int triplets() const { return triplets_; }
  // Takes the first two ordinates of a point; those of further dimensions are skipped by the
  // caller's stride.
  DblPoint At(std::int64_t i) const { return DblPoint{g_.ordinates[i], g_.ordinates[i + 1]}; }

  // The points of [from, to) of the ordinates, with the point at `to` too when asked.
  bool Points(std::int64_t from, std::int64_t to, bool withNext, Ring *out) {
    out->clear();
    // One more point is needed for a sub-element of a compound, whose last point is stored as the
    // first of its successor.
    if (withNext) to += d_;
    if (to > g_.ordinateCount) return Fail("an element reaching past the ordinates");
    for (std::int64_t i = from; i + d_ <= to; i += d_) out->push_back(At(i));
    return true;
  }

  // One piece of a line or ring: straight lines, arcs, a rectangle or a circle.
  bool Piece(int k, std::int64_t end, bool withNext, bool ring, Ring *out) {
    Ring pts;
    if (!Points(Start(k), end, withNext, &pts)) return false;
    switch (interp(k)) {
      case 1:
        if (pts.empty()) return Fail("an element without a point");
        Join(out, pts);
        return true;
      case 2: {
        // Arcs share their end points, so n arcs take 2n + 1 points: five points are the arcs
        // 1-2-3 and 3-4-5, and four cannot be divided.
        if (pts.size() < 3 || pts.size() % 2 == 0) return Fail("an arc string without an odd count of 3 or more points");
        Ring nodes;
        for (std::size_t i = 0; i + 2 < pts.size(); i += 2) {
          Ring arc;
          ArcNodes(pts[i], pts[i + 1], pts[i + 2], &arc);
          Join(&nodes, arc);
        }
        Join(out, nodes);
        return true;
      }
      case 3: {
        // Rectangles and circles are whole rings. Sub-elements of a compound are read with ring
        // false, so they are refused there.
        if (!ring || pts.size() < 2) return Fail("a rectangle that is not a ring of two corners");
        const DblPoint a = pts[0], b = pts[1];
        // Two opposite corners become five nodes: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2),
        // (0,0).
        Join(out, Ring{a, {b.x, a.y}, b, {a.x, b.y}, a});
        return true;
      }
      case 4: {
        DblPoint m{};
        double r = 0;
        if (!ring || pts.size() < 3 || !Circle(pts[0], pts[1], pts[2], &m, &r))
          return Fail("a circle that is not three points of a circle");
        const int steps = CurveSteps();
        Ring circle;
        for (int i = 0; i <= steps; ++i) {
          const double t = 2 * kPi * i / steps;
          circle.push_back(DblPoint{m.x + r * std::cos(t), m.y + r * std::sin(t)});
        }
        // The sine and cosine of a full turn are not exactly those of zero. Copying the first node
        // closes the ring exactly, so that CloseRing does not add another.
        circle.back() = circle.front();
        Join(out, circle);
        return true;
      }
      default:
        return Fail("an interpretation that is not known");
    }
  }

  // A simple element (k) or a compound one (k and its sub-elements) as one line or ring;
  // *next is the element after it.
  bool Element(int k, bool compound, bool ring, Ring *out, int *next) {
    out->clear();
    if (!compound) {
      *next = k + 1;
      return Piece(k, End(k), false, ring, out);
    }
    // The interpretation of a compound header is the number of sub-elements that follow. It is
    // checked against the triplets left, because the loop indexes them by this count.
    const int n = interp(k);
    if (n < 1 || n > triplets_ - 1 - k) return Fail("a compound element announcing sub-elements it does not have");
    const std::int64_t end = k + n + 1 < triplets_ ? Start(k + n + 1) : g_.ordinateCount;
    for (int j = k + 1; j <= k + n; ++j) {
      if (etype(j) % 1000 != 2) return Fail("a compound element holding other than line pieces");
      if (j < k + n && Start(j + 1) < Start(j)) return Fail("elements out of order");
      const bool last = j == k + n;
      // With offsets 1 and 3 over four 2D points, the first piece reads points 1 and 2 and the
      // second reads 2 to 4; Join then drops the repeated point 2. The last piece has no successor
      // to borrow from and stops at the compound's end.
      if (!Piece(j, last ? end : Start(j + 1), !last, false, out)) return false;
    }
    *next = k + n + 1;
    return true;
  }

  bool Fail(const char *why) {
    why_ = why;
    return false;
  }

 private:
  const SdoGeometry &g_;
  int d_;
  int triplets_;
  const char *why_ = "";
};

// The reader and the writer both rely on closed rings; one that already ends on its first point is
// left alone.
void CloseRing(Ring *ring) {
  if (!ring->empty() && !SamePoint(ring->front(), ring->back())) ring->push_back(ring->front());
}

// Lines (type 2: one line of every element; 6: one line an element) into the shape.
bool ReadLines(Reader &in, bool one, Shape *shape) {
  Ring all;
  for (int k = 0; k < in.triplets();) {
    const int e = in.etype(k) % 1000;
    // The sign is tested separately, since the remainder of a negative type is not positive and
    // says nothing about its kind.
    if (in.etype(k) < 0 || (e != 2 && e != 4)) return in.Fail("a line element of a type that is not known");
    Ring line;
    // Element takes k by value and moves the caller's k past the element, with its sub-elements if
    // it is compound. The loop therefore has no step of its own.
    if (!in.Element(k, e == 4, false, &line, &k)) return false;
    if (one) Join(&all, line);
    else shape->lines.push_back(std::move(line));
  }
  if (one && !all.empty()) shape->lines.push_back(std::move(all));
  return true;
}

// One ring element (simple or compound) of a polygon or collection into the shape.
bool ReadRing(Reader &in, int k, bool oldForm, bool holesFollow, Shape *shape, int *next) {
  const int type = in.etype(k);
  const int e = type % 1000;
  Ring ring;
  if (!in.Element(k, e == 5, true, &ring, next)) return false;
  CloseRing(&ring);
  // New-form types carry the role in the thousands: 2003 is a hole and 1003 an exterior. The old
  // form does not, so position decides: when holes are expected, each ring after the first belongs
  // to the first polygon.
  const bool interior = oldForm ? holesFollow && !shape->polygons.empty() : type / 1000 == 2;
  if (interior) {
    if (shape->polygons.empty()) return in.Fail("a hole before its polygon");
    shape->polygons.back().rings.push_back(std::move(ring));
  } else {
    shape->polygons.emplace_back();
    shape->polygons.back().rings.push_back(std::move(ring));
  }
  return true;
}

bool ReadPolygons(Reader &in, bool oldForm, bool oneOldPolygon, Shape *shape) {
  for (int k = 0; k < in.triplets();) {
    const int type = in.etype(k);
    const int e = type % 1000;
    if (type < 0 || type >= 3000 || (e != 3 && e != 5)) return in.Fail("a polygon element of a type that is not known");
    if (!ReadRing(in, k, oldForm, oneOldPolygon, shape, &k)) return false;
  }
  return true;
}

bool ReadPointElement(Reader &in, int k, int dims, Shape *shape) {
  const std::int64_t n = in.interp(k);
  if (n == 0) return true;  // an orientation of the point before: no point of its own
  // The announced count is compared with the whole points the element spans: six ordinates in 2D
  // hold three, so a count of 4 is refused before anything past them is read.
  if (n < 0 || n > (in.End(k) - in.Start(k)) / dims) return in.Fail("a point cluster announcing more points than it has");
  for (std::int64_t i = 0; i < n; ++i) shape->points.push_back(in.At(in.Start(k) + i * dims));
  return true;
}

bool ReadCollection(Reader &in, int dims, bool oldForm, Shape *shape) {
  for (int k = 0; k < in.triplets();) {
    const int type = in.etype(k);
    const int e = type % 1000;
    if (type < 0) return in.Fail("an element of a type that is not known");
    switch (e) {
      case 1:
        if (!ReadPointElement(in, k, dims, shape)) return false;
        ++k;
        break;
      case 2:
      case 4: {
        Ring line;
        if (!in.Element(k, e == 4, false, &line, &k)) return false;
        shape->lines.push_back(std::move(line));
        break;
      }
      case 3:
      case 5:
        // Holes are not assumed in an old-form collection, so each of its rings begins a polygon
        // of its own.
        if (!ReadRing(in, k, oldForm, false, shape, &k)) return false;
        break;
      default:
        ++k;  // kinds a collection may hold that have no object form
        break;
    }
  }
  return true;
}

// ---- Well-known binary between the two ------------------------------------------------------

void PutU32At(std::vector<std::uint8_t> *out, std::uint32_t v) {
  const std::size_t at = out->size();
  out->resize(at + 4);
  PutU32(out->data() + at, v);
}
void PutPoint(std::vector<std::uint8_t> *out, const DblPoint &p) {
  const std::size_t at = out->size();
  out->resize(at + 16);
  PutDouble(out->data() + at, p.x);
  PutDouble(out->data() + at + 8, p.y);
}
void PutHeader(std::vector<std::uint8_t> *out, std::uint32_t kind) {
  // Byte 1 declares little-endian order, the one order the reader below accepts.
  out->push_back(1);
  PutU32At(out, kind);
}
void PutRing(std::vector<std::uint8_t> *out, const Ring &r) {
  PutU32At(out, static_cast<std::uint32_t>(r.size()));
  for (const DblPoint &p : r) PutPoint(out, p);
}

// The shape is wrapped in a collection (kind 7) even if it has a single member. Points, lines and
// polygons each carry their own header inside it; rings carry a count alone.
std::vector<std::uint8_t> ShapeToWkb(const Shape &s) {
  std::vector<std::uint8_t> out;
  PutHeader(&out, 7);
  PutU32At(&out, static_cast<std::uint32_t>(s.points.size() + s.lines.size() + s.polygons.size()));
  for (const DblPoint &p : s.points) {
    PutHeader(&out, 1);
    PutPoint(&out, p);
  }
  for (const Ring &l : s.lines) {
    PutHeader(&out, 2);
    PutRing(&out, l);
  }
  for (const Polygon &p : s.polygons) {
    PutHeader(&out, 3);
    PutU32At(&out, static_cast<std::uint32_t>(p.rings.size()));
    for (const Ring &r : p.rings) PutRing(&out, r);
  }
  return out;
}

// Flattens well-known binary into a Shape: multi-geometries and collections are read recursively
// into the same three lists, so their nesting is lost. The buffer is referred to, not copied. Each
// read is preceded by a length test, and false means truncated or unsupported input, with the
// shape possibly filled in part.
class WkbShapeReader {
 public:
  WkbShapeReader(const std::vector<std::uint8_t> &b) : b_(b) {}
  bool Read(Shape *s, int depth = 0) {
    // The depth limit bounds the recursion on nested collections, and five bytes are the order
    // mark plus the kind.
    if (depth > 8 || !Need(5) || b_[pos_] != 1) return false;
    ++pos_;
    const std::uint32_t kind = U32() & 0x0FFFFFFFu;
    switch (kind) {
      case 1: {
        DblPoint p{};
        if (!Point(&p)) return false;
        // Not-a-number coordinates are the customary binary form of an empty point, which adds
        // nothing to the shape.
        if (!std::isnan(p.x) && !std::isnan(p.y)) s->points.push_back(p);
        return true;
      }
      case 2: {
        Ring r;
        if (!Coords(&r)) return false;
        s->lines.push_back(std::move(r));
        return true;
      }
      case 3: {
        if (!Need(4)) return false;
        const std::uint32_t n = U32();
        Polygon p;
        for (std::uint32_t i = 0; i < n; ++i) {
          Ring r;
          if (!Coords(&r)) return false;
          p.rings.push_back(std::move(r));
        }
        if (!p.rings.empty()) s->polygons.push_back(std::move(p));
        return true;
      }
      case 4:
      case 5:
      case 6:
      case 7: {
        if (!Need(4)) return false;
        const std::uint32_t n = U32();
        for (std::uint32_t i = 0; i < n; ++i)
          if (!Read(s, depth + 1)) return false;
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // The position never passes the end, because it advances only after a successful test; the
  // unsigned subtraction therefore cannot wrap.
  bool Need(std::size_t n) const { return b_.size() - pos_ >= n; }
  std::uint32_t U32() {
    const std::uint32_t v = GetU32(b_.data() + pos_);
    pos_ += 4;
    return v;
  }
  bool Point(DblPoint *p) {
    if (!Need(16)) return false;
    p->x = GetDouble(b_.data() + pos_);
    p->y = GetDouble(b_.data() + pos_ + 8);
    pos_ += 16;
    return true;
  }
  bool Coords(Ring *r) {
    if (!Need(4)) return false;
    const std::uint32_t n = U32();
    // The run is measured as a whole before the loop, which is why the result of Point is not
    // looked at there.
    if (!Need(static_cast<std::size_t>(n) * 16)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
      DblPoint p{};
      Point(&p);
      r->push_back(p);
    }
    return true;
  }
  const std::vector<std::uint8_t> &b_;
  std::size_t pos_ = 0;
};

// ---- Writing ------------------------------------------------------------------------------------

void AddElement(SdoValue *v, std::int32_t etype, std::int32_t interpretation) {
  v->elements.push_back(static_cast<std::int32_t>(v->ordinates.size()) + 1);
  v->elements.push_back(etype);
  v->elements.push_back(interpretation);
}

void AddOrdinates(SdoValue *v, const Ring &pts) {
  for (const DblPoint &p : pts) {
    v->ordinates.push_back(p.x);
    v->ordinates.push_back(p.y);
  }
}

void WriteRings(const Shape &s, bool oldForm, SdoValue *v) {
  for (const Polygon &p : s.polygons) {
    for (std::size_t i = 0; i < p.rings.size(); ++i) {
      Ring ring = p.rings[i];
      CloseRing(&ring);
      const bool exterior = i == 0;
      if (!oldForm) {
        // Oracle reads exterior rings counter-clockwise and holes clockwise.
        const bool ccw = IsRingCounterClockwise(ring.data(), static_cast<std::int32_t>(ring.size()) - 1);
        // A ring is turned when its direction differs from its role. Reversing a closed ring keeps
        // it closed.
        if (ccw != exterior) std::reverse(ring.begin(), ring.end());
      }
      // Old-form exteriors and holes both get type 3, so their order is the one thing that tells
      // them apart: the exterior must come first.
      AddElement(v, oldForm ? 3 : exterior ? 1003 : 2003, 1);
      AddOrdinates(v, ring);
    }
  }
}

}  // namespace sdo_geometry
}  // namespace

// Sums the cross products of the edges, which is twice the signed area: (0,0), (1,0), (1,1) give
// 1, so true. Coordinates are taken relative to the first point, which keeps precision when they
// are large. Null input, fewer than three points and zero area give false.
bool IsRingCounterClockwise(const DblPoint *points, std::int32_t count) {
  if (!points || count < 3) return false;
  double area = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const DblPoint &a = points[i], &b = points[(i + 1) % count];
    area += (a.x - points[0].x) * (b.y - points[0].y) - (b.x - points[0].x) * (a.y - points[0].y);
  }
  return area > 0;
}

// Checks the record, then either builds a point or simple line directly or gathers a Shape and
// passes it on as well-known binary. The record is not constant: for new-form types its dimension
// count is overwritten. On damaged data it posts the reason and returns 0.
int SdoGeometryToObject(SdoGeometry *record, const StyleSet *styles, const CoordSys *cs, ObjectHandle *out,
                        int *oldForm) {
  using namespace sdo_geometry;
  if (!out) return 0;
  *out = nullptr;
  if (!record) return 0;
  // Old-form types are the bare digits 0 to 7 and rely on the dimension count already in the
  // record. New ones carry it in the thousands: 3007 is type 7 with 3 dimensions.
  const bool old = record->gtype >= 0 && record->gtype < 8;
  if (oldForm) *oldForm = old ? 1 : 0;
  int type = record->gtype;
  if (!old) {
    if (record->gtype < 0) return NewObject(out, nullptr, kObjNone, 0) ? 1 : 0;
    record->dimensions = record->gtype / 1000;
    type = record->gtype % 1000;
  }
  const int dims = record->dimensions;
  auto damaged = [&](const char *why) {
    PostError(2, kMsgSdoDamaged, why, nullptr);
    return 0;
  };
  // Must come before the reader is used, which divides by this count and reads two ordinates per
  // point.
  if (dims < 2 || dims > 4) return damaged("a dimension count other than 2, 3 or 4");
  Reader in(*record, dims);
  if (!in.Check()) return damaged(in.why());
  const StyleSet *st = styles ? styles : GetCurrentStyles();
  Shape shape;
  bool ok = true;
  switch (type) {
    case 1: {
      DblPoint p{};
      // Ordinates win over the separate point fields, which serve when the arrays do not hold one
      // whole point.
      if (record->ordinateCount >= dims) p = in.At(0);
      else if (record->hasPoint) p = DblPoint{record->pointX, record->pointY};
      else return damaged("a point without coordinates");
      // Check has covered the ordinates but not the point fields, so this test is needed for them.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return damaged("a point that is not a number");
      ObjectRecord *r = nullptr;
      if (!NewObject(out, &r, kObjPoint, 0)) return 0;
      IntPoint at{0, 0};
      CoordsToIntPoints(&p, &at, cs, 1);
      SetPointObject(r, &at, &st->symbol);
      return 1;
    }
    case 2:
      ok = ReadLines(in, true, &shape);
      // Two points of one straight element make a line object.
      if (ok && in.triplets() == 1 && in.interp(0) == 1 && shape.lines.size() == 1 && shape.lines[0].size() == 2) {
        ObjectRecord *r = nullptr;
        if (!NewObject(out, &r, kObjLine, 0)) return 0;
        IntPoint ends[2];
        CoordsToIntPoints(shape.lines[0].data(), ends, cs, 2);
        r->u.line.x1 = ends[0].x;
        r->u.line.y1 = ends[0].y;
        r->u.line.x2 = ends[1].x;
        r->u.line.y2 = ends[1].y;
        r->pen = st->linePen;
        NormalizeObject(r, 1);
        return 1;
      }
      break;
    case 6:
      ok = ReadLines(in, false, &shape);
      break;
    case 3:
    case 7:
      // Holes by position apply to an old-form single polygon; in an old-form multipolygon each
      // ring starts its own polygon.
      ok = ReadPolygons(in, old, old && type == 3, &shape);
      break;
    case 5:
      for (int k = 0; ok && k < in.triplets(); ++k) {
        if (in.etype(k) != 1) ok = in.Fail("a multipoint element that is not a point");
        else ok = ReadPointElement(in, k, dims, &shape);
      }
      break;
    case 4:
      ok = ReadCollection(in, dims, old, &shape);
      break;
    default:
      // Unknown geometries (type 0) and kinds with no object form give no object.
      return NewObject(out, nullptr, kObjNone, 0) ? 1 : 0;
  }
  if (!ok) return damaged(in.why());
  for (const DblPoint &p : shape.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return damaged("a coordinate that is not a number");
  const std::vector<std::uint8_t> wkb = ShapeToWkb(shape);
  return WkbToObject(wkb.data(), wkb.size(), cs, st, out, 0);
}

// The value is built in a local and moved out at the end, so a failure or an empty object leaves
// the output holding nothing but its SRID. An absent object counts as success. Coordinates are
// written in two dimensions.
int ObjectToSdoGeometry(const ObjectRecord *object, const CoordSys *cs, bool oldForm, std::int32_t srid,
                        SdoValue *out) {
  using namespace sdo_geometry;
  if (!out) return 0;
  *out = SdoValue();
  out->srid = srid < 0 ? -1 : srid;
  if (!object || object->type == kObjNone) return 1;
  switch (object->type) {
    case kObjPoint:
    case kObjLine:
    case kObjPolyline:
    case kObjRegion:
    case kObjMultipoint:
    case kObjCollection:
      break;
    default: {
      const std::string type = std::to_string(object->type);
      PostError(2, kMsgSdoNoForm, type.c_str(), nullptr);
      return 0;
    }
  }
  std::vector<std::uint8_t> wkb;
  if (!ObjectToWkb(object, cs, 0, &wkb)) return 0;
  Shape shape;
  WkbShapeReader reader(wkb);
  if (!reader.Read(&shape)) return 0;
  // New-form types put the dimension count 2 in the thousands, so a single polygon is 2003 there
  // and 3 in the old form.
  const std::int32_t base = oldForm ? 0 : 2000;
  SdoValue v;
  v.srid = out->srid;
  switch (object->type) {
    case kObjPoint:
      if (shape.points.empty()) return 1;
      v.gtype = base + 1;
      // A lone point goes into the point fields without elements or ordinates, which the reading
      // side accepts as its fallback.
      v.hasPoint = true;
      v.pointX = shape.points[0].x;
      v.pointY = shape.points[0].y;
      break;
    case kObjLine:
    case kObjPolyline:
      if (shape.lines.empty()) return 1;
      // The type follows the number of parts, not the object type: one line gives 2002 and two
      // give 2006 in the new form.
      v.gtype = base + (shape.lines.size() == 1 ? 2 : 6);
      for (const Ring &l : shape.lines) {
        AddElement(&v, 2, 1);
        AddOrdinates(&v, l);
      }
      break;
    case kObjRegion:
      if (shape.polygons.empty()) return 1;
      v.gtype = base + (shape.polygons.size() == 1 ? 3 : 7);
      WriteRings(shape, oldForm, &v);
      break;
    case kObjMultipoint:
      if (shape.points.empty()) return 1;
      v.gtype = base + 5;
      // One element covers the whole cluster, with the count as its interpretation: three points
      // are the triplet 1, 1, 3 over six ordinates.
      AddElement(&v, 1, static_cast<std::int32_t>(shape.points.size()));
      AddOrdinates(&v, shape.points);
      break;
    default:  // collection: the points first, then the lines, then the rings
      if (shape.points.empty() && shape.lines.empty() && shape.polygons.empty()) return 1;
      v.gtype = base + 4;
      if (!shape.points.empty()) {
        AddElement(&v, 1, static_cast<std::int32_t>(shape.points.size()));
        AddOrdinates(&v, shape.points);
      }
      for (const Ring &l : shape.lines) {
        AddElement(&v, 2, 1);
        AddOrdinates(&v, l);
      }
      WriteRings(shape, oldForm, &v);
      break;
  }
  *out = std::move(v);
  return 1;
}

}  // namespace cv

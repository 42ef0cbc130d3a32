/*
 * Converts between objects and the rows of a relational layer, where an element's coordinates are
 * cut into rows of fixed width. For reading, an assembler collects the rows of one object into
 * elements; Finish makes them one geometry value, works out which rings are holes, and passes its
 * record to SdoGeometryToObject. For writing, the object becomes an old-form value whose elements
 * are cut into numbered rows. Rows must be added in element and sequence order, because the
 * assembler does not sort them, and one object must be finished before rows of the next are added.
 */
#include "servers/oracle/sdo_relational_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/oracle/sdo_geometry.h"

namespace cv {

namespace {
namespace sdo_relational_objects {

// 17 significant digits tell any two doubles apart, and a whole id such as 42 still prints as 42.
std::string IdText(double gid) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", gid);
  return text;
}

// The comparison is exact: a ring whose ends differ by the least amount counts as open and gets a
// closing point.
bool SamePoint(const DblPoint &a, const DblPoint &b) { return a.x == b.x && a.y == b.y; }

void Append(SdoValue *v, std::int32_t etype, std::int32_t interpretation, const std::vector<DblPoint> &points) {
  // The offset counts ordinates from 1 and must be taken before the points are added. After a ring
  // of 5 points, which fills 10 ordinates, the next element starts at 11.
  v->elements.push_back(static_cast<std::int32_t>(v->ordinates.size()) + 1);
  v->elements.push_back(etype);
  v->elements.push_back(interpretation);
  for (const DblPoint &p : points) {
    v->ordinates.push_back(p.x);
    v->ordinates.push_back(p.y);
  }
}

// Even-odd ray casting: whether p lies inside the closed ring.
bool Inside(const DblPoint &p, const std::vector<DblPoint> &ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const DblPoint &a = ring[i], &b = ring[j];
    // The first test is true only for an edge with one end above p.y and the other not, so a
    // horizontal edge is left out before the division by b.y - a.y, and a vertex level with p is
    // not counted twice. For p (5, 5) in a square from 0 to 10 only the right edge toggles, which
    // gives inside.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Sums trapezoids under the edges and drops the sign, so the direction of the ring does not
// matter. A square of side 10 sums to 200 either way, which gives 100.
double Area(const std::vector<DblPoint> &ring) {
  double area = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    area += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
  return std::fabs(area) / 2;
}

// Rings beyond this many are each a polygon of their own: finding which lies in which
// costs the square of their count.
constexpr std::size_t kMostNestedRings = 4096;

// The rings as polygons of the new form: a ring inside an even number of the others is an
// exterior ring (1003), one inside an odd number a hole (2003) of the smallest ring around
// it; each exterior ring is followed by its holes. The relational layout says nothing of
// this, and a region drawn from rings that are all exterior fills its holes.
void AppendRings(SdoValue *v, const std::vector<std::vector<DblPoint>> &rings) {
  const std::size_t n = rings.size();
  std::vector<int> parent(n, -1);
  std::vector<bool> hole(n, false);
  // A single ring, or more rings than the limit, skips the search and leaves every ring exterior.
  if (n > 1 && n <= kMostNestedRings) {
    std::vector<DblRect> box(n);
    std::vector<double> area(n);
    for (std::size_t i = 0; i < n; ++i) {
      DblRect b{rings[i][0].x, rings[i][0].y, rings[i][0].x, rings[i][0].y};
      for (const DblPoint &p : rings[i]) {
        b.x1 = std::min(b.x1, p.x);
        b.y1 = std::min(b.y1, p.y);
        b.x2 = std::max(b.x2, p.x);
        b.y2 = std::max(b.y2, p.y);
      }
      box[i] = b;
      area[i] = Area(rings[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      // The first point stands for the whole ring, which is enough when rings do not cross.
      const DblPoint p = rings[i][0];
      int depth = 0, smallest = -1;
      for (std::size_t j = 0; j < n; ++j) {
        // The cheap box and area tests come before the walk along the ring. Requiring a larger
        // area also keeps two identical rings from each counting as inside the other.
        if (j == i || p.x < box[j].x1 || p.x > box[j].x2 || p.y < box[j].y1 || p.y > box[j].y2 ||
            area[j] <= area[i] || !Inside(p, rings[j]))
          continue;
        ++depth;
        if (smallest < 0 || area[j] < area[static_cast<std::size_t>(smallest)]) smallest = static_cast<int>(j);
      }
      // Three nested squares of sides 100, 50 and 10 get depths 0, 1 and 2: exterior, hole of the
      // first, and exterior again. An exterior ring keeps no parent, even when it lies inside a
      // hole.
      hole[i] = depth % 2 == 1;
      parent[i] = hole[i] ? smallest : -1;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (hole[i]) continue;
    Append(v, 1003, 1, rings[i]);
    for (std::size_t k = 0; k < n; ++k)
      if (hole[k] && parent[k] == static_cast<int>(i)) Append(v, 2003, 1, rings[k]);
  }
}

}  // namespace sdo_relational_objects
}  // namespace

using namespace sdo_relational_objects;

void SdoRelationalAssembler::Begin(double gid) {
  gid_ = gid;
  started_ = true;
  elements_.clear();
  points_ = 0;
}

// Posts the message under the current object's id and returns false, so a caller can return its
// result directly.
bool SdoRelationalAssembler::Fail(const char *why) const {
  PostError(2, kMsgSdoRelationalDamaged, IdText(gid_).c_str(), why);
  return false;
}

// The row's id is not compared with that of the object in progress; the caller has to call Finish
// when the id changes.
bool SdoRelationalAssembler::Add(const SdoRelationalRow &row) {
  if (!started_) Begin(row.gid);
  if (row.ordinates.size() % 2 || row.present.size() != row.ordinates.size())
    return Fail("a row whose coordinates do not come in pairs");
  // A row starts a new element when its element number changes (or at the first row).
  if (elements_.empty() || elements_.back().eseq != row.eseq) {
    if (static_cast<std::int64_t>(elements_.size()) >= kSdoRelationalMaxElements)
      return Fail("more elements than an object can hold");
    elements_.emplace_back();
    elements_.back().etype = row.etype;
    elements_.back().eseq = row.eseq;
  } else if (elements_.back().etype != row.etype) {
    return Fail("rows of one element with different element types");
  }
  Element &e = elements_.back();
  for (std::size_t i = 0; i + 1 < row.ordinates.size(); i += 2) {
    // A pair with a NULL coordinate is the unused end of the element's last row.
    if (!row.present[i] || !row.present[i + 1]) continue;
    const DblPoint p{row.ordinates[i], row.ordinates[i + 1]};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Fail("a coordinate that is not a number");
    // The count runs over all elements of the object; Begin and Finish set it back to 0.
    if (++points_ > kSdoRelationalMaxPoints) return Fail("more points than an object can hold");
    e.points.push_back(p);
  }
  return true;
}

// Sorts the elements by kind, checks them, and picks the type number from the kinds present. Empty
// elements are left out, while a faulty one fails the whole object.
bool SdoRelationalAssembler::ToSdoValue(SdoValue *out) const {
  *out = SdoValue();
  std::vector<const Element *> points, lines, rings;
  std::size_t pointCount = 0;
  for (const Element &e : elements_) {
    switch (e.etype) {
      case 0:
        break;  // a kind Oracle could not describe: no part of the object
      case 1:
        if (!e.points.empty()) points.push_back(&e);
        pointCount += e.points.size();
        break;
      case 2:
        if (e.points.empty()) break;
        if (e.points.size() < 2) return Fail("a line of one point");
        lines.push_back(&e);
        break;
      case 3: {
        if (e.points.empty()) break;
        std::size_t distinct = e.points.size();
        // The closing point is not counted: A, B, C, A has three points and passes, A, B, A has
        // two and is refused. Other repeated points are not looked for.
        if (distinct > 1 && SamePoint(e.points.front(), e.points.back())) --distinct;
        if (distinct < 3) return Fail("a polygon ring of fewer than three points");
        rings.push_back(&e);
        break;
      }
      default:
        return Fail("an element type that is not 1, 2 or 3");
    }
  }
  const int kinds = (points.empty() ? 0 : 1) + (lines.empty() ? 0 : 1) + (rings.empty() ? 0 : 1);
  if (kinds == 0) return true;  // no point at all: no object (type 0)
  std::vector<std::vector<DblPoint>> closedRings;
  for (const Element *e : rings) {
    closedRings.push_back(e->points);
    // Rings may be stored open or closed; from here on they are all closed, on copies that leave
    // the elements as they were.
    if (!SamePoint(e->points.front(), e->points.back())) closedRings.back().push_back(e->points.front());
  }
  std::vector<DblPoint> allPoints;
  allPoints.reserve(pointCount);
  for (const Element *e : points) allPoints.insert(allPoints.end(), e->points.begin(), e->points.end());
  // The new form, two dimensions: rings are told apart as exterior and interior.
  if (kinds > 1) {
    // Elements of different kinds go out grouped as points, lines, then rings, whatever their
    // order in the rows.
    out->gtype = 2004;
    if (!allPoints.empty()) Append(out, 1, static_cast<std::int32_t>(allPoints.size()), allPoints);
    for (const Element *e : lines) Append(out, 2, 1, e->points);
    AppendRings(out, closedRings);
    return true;
  }
  if (!points.empty()) {
    // A single point goes in the value's point fields and adds no element.
    if (allPoints.size() == 1) {
      out->gtype = 2001;
      out->hasPoint = true;
      out->pointX = allPoints[0].x;
      out->pointY = allPoints[0].y;
      return true;
    }
    out->gtype = 2005;
    Append(out, 1, static_cast<std::int32_t>(allPoints.size()), allPoints);
    return true;
  }
  if (!lines.empty()) {
    // One line string, or a polyline of one section a line.
    out->gtype = lines.size() == 1 ? 2002 : 2006;
    for (const Element *e : lines) Append(out, 2, 1, e->points);
    return true;
  }
  // Only rings are left here, and one ring gets the same type number as several.
  out->gtype = 2007;
  AppendRings(out, closedRings);
  return true;
}

int SdoRelationalAssembler::Finish(const StyleSet *styles, const CoordSys *cs, ObjectHandle *out) {
  *out = nullptr;
  SdoValue value;
  const bool ok = ToSdoValue(&value);
  // The state is cleared before the result is tested, so a failed object leaves nothing for the
  // next one. The id stays, because the message below still names it.
  elements_.clear();
  points_ = 0;
  started_ = false;
  if (!ok) return 0;
  // The record points into `value`, which must stay alive and unchanged until the conversion is
  // done.
  SdoGeometry record = value.Record(2);
  if (SdoGeometryToObject(&record, styles, cs, out, nullptr)) return 1;
  FreeObject(out);
  return Fail("rows that make no object");
}

int ObjectToSdoRelationalRows(const ObjectRecord *object, const CoordSys *cs, double gid, int pairs,
                              std::vector<SdoRelationalRow> *rows) {
  // Cleared first, so a refused pair count or an object without a form leaves no rows.
  rows->clear();
  if (pairs < 1 || pairs > kSdoRelationalMaxPairs) {
    const std::string count = std::to_string(2 * pairs);
    PostError(2, kMsgSdoRelationalPointCount, count.c_str(), nullptr);
    return 0;
  }
  SdoValue v;
  // The old form marks every ring with type 3, so the rows do not tell holes from exterior rings;
  // AppendRings finds that again from the shapes when they are read.
  if (!ObjectToSdoGeometry(object, cs, true, -1, &v)) return 0;
  struct Piece {
    std::int32_t etype;
    std::vector<double> ordinates;
  };
  std::vector<Piece> elements;
  // A lone point has no element to cut up, so its one piece is made from the point fields.
  if (v.gtype == 1 && v.elements.empty()) {
    if (v.hasPoint) elements.push_back({1, {v.pointX, v.pointY}});
  } else {
    const std::size_t triplets = v.elements.size() / 3;
    for (std::size_t k = 0; k < triplets; ++k) {
      const std::size_t from = static_cast<std::size_t>(v.elements[3 * k] - 1);
      // An element ends where the next begins, and the last at the end of the ordinates. Offsets 1
      // and 11 with 20 ordinates give the ranges 0 to 9 and 10 to 19.
      const std::size_t to = k + 1 < triplets ? static_cast<std::size_t>(v.elements[3 * k + 3] - 1) : v.ordinates.size();
      const std::int32_t etype = v.elements[3 * k + 1] % 1000;
      elements.push_back({etype == 5 ? 3 : etype, std::vector<double>(v.ordinates.begin() + static_cast<std::ptrdiff_t>(from),
                                                                   v.ordinates.begin() + static_cast<std::ptrdiff_t>(to))});
    }
  }
  // An even width keeps the x and y of a point in the same row.
  const std::size_t perRow = 2 * static_cast<std::size_t>(pairs);
  std::int32_t eseq = 0;
  for (const Piece &e : elements) {
    std::int32_t seq = 0;
    // A ring of 5 points at 2 pairs a row has 10 ordinates and takes three rows of 4, 4 and 2,
    // numbered 0 to 2. The unused end of the last row keeps its present flags at 0, and Add skips
    // such pairs.
    for (std::size_t at = 0; at < e.ordinates.size(); at += perRow) {
      SdoRelationalRow row;
      row.gid = gid;
      row.etype = e.etype;
      row.eseq = eseq;
      row.seq = seq++;
      row.ordinates.assign(perRow, 0.0);
      row.present.assign(perRow, 0);
      for (std::size_t i = 0; i < perRow && at + i < e.ordinates.size(); ++i) {
        row.ordinates[i] = e.ordinates[at + i];
        row.present[i] = 1;
      }
      rows->push_back(std::move(row));
    }
    // Each piece needs its own number, since a change of number is how Add recognises a new
    // element.
    ++eseq;
  }
  return 1;
}

}  // namespace cv

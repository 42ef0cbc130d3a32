// Nearest and Farthest: every object of a from table (or one given object) is connected
// with the N nearest (or farthest) objects of a to table, and each connection is written
// as a new row of an into table: the row's object is the two-node line between the two
// objects (ConnectObjects), its values come from the Data clause evaluated with the from
// row and the to row current.
//
// The work is done in an operation system: the into table's, or, for spherical
// distances on a projected system, longitude/latitude on its datum. The to objects are
// read once and brought into that system. For each from object the candidates are taken
// in the order of a bound on their distance computed from the two bounding rectangles
// (a lower bound for Nearest, an upper one for Farthest); as soon as N connections are
// known, a candidate whose bound cannot beat the N-th one ends the search. Candidates at
// equal distances keep the order of the to table's rows, as a plain walk over the rows
// would give them, so the result is that of the brute-force search.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "objects/object_values.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr double kPiValue = 3.14159265358979323846;
constexpr double kDegToRadian = kPiValue / 180;

struct Interval {
  double lo, hi;
};

// The range of cos over [a, b] (radians).
Interval CosRange(double a, double b) {
  if (b - a >= 2 * kPiValue) return {-1, 1};
  double lo = std::min(std::cos(a), std::cos(b)), hi = std::max(std::cos(a), std::cos(b));
  // A multiple of 2 pi inside gives 1, an odd multiple of pi gives -1.
  if (std::floor(b / (2 * kPiValue)) > std::floor(a / (2 * kPiValue)) || std::fmod(a, 2 * kPiValue) == 0) hi = 1;
  if (std::floor((b - kPiValue) / (2 * kPiValue)) > std::floor((a - kPiValue) / (2 * kPiValue))) lo = -1;
  return {lo, hi};
}

Interval Product(Interval a, Interval b) {
  const double p[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
  return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}

// A box in space holding every point of a longitude/latitude rectangle (degrees) on the
// unit sphere.
struct SphereBox {
  Interval axis[3];
};

SphereBox BoxOfRect(const DblRect &r) {
  const double y1 = std::max(-90.0, std::min(r.y1, r.y2)) * kDegToRadian;
  const double y2 = std::min(90.0, std::max(r.y1, r.y2)) * kDegToRadian;
  const double x1 = std::min(r.x1, r.x2) * kDegToRadian, x2 = std::max(r.x1, r.x2) * kDegToRadian;
  Interval cosLat{std::min(std::cos(y1), std::cos(y2)), (y1 <= 0 && y2 >= 0) ? 1.0 : std::max(std::cos(y1), std::cos(y2))};
  if (cosLat.lo < 0) cosLat.lo = 0;
  const Interval cosLon = CosRange(x1, x2);
  const Interval sinLon = CosRange(x1 - kPiValue / 2, x2 - kPiValue / 2);
  SphereBox b;
  b.axis[0] = Product(cosLat, cosLon);
  b.axis[1] = Product(cosLat, sinLon);
  b.axis[2] = {std::sin(y1), std::sin(y2)};
  return b;
}

double Gap(Interval a, Interval b) {
  if (a.hi < b.lo) return b.lo - a.hi;
  if (b.hi < a.lo) return a.lo - b.hi;
  return 0;
}
double Span(Interval a, Interval b) { return std::max(std::fabs(a.hi - b.lo), std::fabs(b.hi - a.lo)); }

// A chord of the unit sphere as the angle it spans, in degrees.
double ChordDegrees(double chord) {
  return 2 * std::asin(std::min(1.0, chord / 2)) / kDegToRadian;
}

// Everything the search of one statement run holds.
struct NearestRun {
  const NearestRequest *request = nullptr;
  CoordSys opCs{};
  CoordSys intoCs{};
  bool spherical = true;
  bool intoTransformActive = false;
  CoordTransform opToInto{};
  ConnectionOptions options{};
  double minimum = -1, maximum = -1;  // metres, -1 none
  std::int32_t count = 1;
  bool all = false;

  struct Candidate {
    std::int32_t row = 0;
    ObjectHandle object = nullptr;
    DblRect rect{};
    SphereBox box{};
  };
  std::vector<Candidate> candidates;

  struct Slot {
    ObjectHandle line = nullptr;
    double distance = -1;
    std::int32_t toRow = -1;
    std::size_t order = 0;
  };
  std::vector<Slot> slots;

  ~NearestRun() {
    for (Candidate &c : candidates) FreeObject(&c.object);
    for (Slot &s : slots) FreeObject(&s.line);
  }
};

// The rectangle of an object in coordinates, grown by one internal unit so that the
// rounding of a connecting line's nodes stays inside it.
DblRect RectOf(const ObjectRecord *o, const CoordSys *cs) {
  IntRect r = o->mbr;
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  r.x1 = r.x1 > INT32_MIN ? r.x1 - 1 : r.x1;
  r.y1 = r.y1 > INT32_MIN ? r.y1 - 1 : r.y1;
  r.x2 = r.x2 < INT32_MAX ? r.x2 + 1 : r.x2;
  r.y2 = r.y2 < INT32_MAX ? r.y2 + 1 : r.y2;
  DblRect d{};
  IntRectToCoords(&r, &d, cs);
  if (d.x1 > d.x2) std::swap(d.x1, d.x2);
  if (d.y1 > d.y2) std::swap(d.y1, d.y2);
  return d;
}

// Bounds in metres on the distance between anything in two rectangles: the lower for
// Nearest, the upper for Farthest. Slightly widened, they only order and cut the search.
void DistanceBounds(const NearestRun &run, const DblRect &a, const SphereBox &ba, const DblRect &b,
                    const SphereBox &bb, double *lower, double *upper) {
  double lo = 0, hi = 0;
  if (run.spherical) {
    double g = 0, s = 0;
    for (int i = 0; i < 3; ++i) {
      const double gi = Gap(ba.axis[i], bb.axis[i]), si = Span(ba.axis[i], bb.axis[i]);
      g += gi * gi;
      s += si * si;
    }
    ConvertUnits(&lo, kUnitMeter, ChordDegrees(std::sqrt(g)), kUnitDegree);
    ConvertUnits(&hi, kUnitMeter, ChordDegrees(std::sqrt(s)), kUnitDegree);
  } else {
    const double gx = std::max({0.0, b.x1 - a.x2, a.x1 - b.x2}), gy = std::max({0.0, b.y1 - a.y2, a.y1 - b.y2});
    const double sx = std::max(a.x2 - b.x1, b.x2 - a.x1), sy = std::max(a.y2 - b.y1, b.y2 - a.y1);
    const int units = CoordSysUnits(&run.opCs);
    ConvertUnits(&lo, kUnitMeter, std::sqrt(gx * gx + gy * gy), units);
    ConvertUnits(&hi, kUnitMeter, std::sqrt(sx * sx + sy * sy), units);
  }
  *lower = lo * (1 - 1e-6) - 1e-6;
  *upper = hi * (1 + 1e-6) + 1e-6;
}

void FreeSlots(NearestRun *run) {
  for (NearestRun::Slot &s : run->slots) {
    FreeObject(&s.line);
    s = NearestRun::Slot{};
  }
}

// Writes one connection: the Data values with the from row and the to row current, the
// line in the into table's system.
int WriteConnection(NearestRun *run, std::int32_t fromRow, NearestRun::Slot *slot) {
  const NearestRequest &q = *run->request;
  ClearFieldUpdateValues(q.fields);
  if (q.from && !FetchRowById(q.from, fromRow)) {
    PostRowError(kMsgProcRowUnreadable, fromRow, q.from);
    return 0;
  }
  if (q.from && q.fromRowRead) q.fromRowRead(q.fromRowContext);
  if (!FetchRowById(q.to, slot->toRow)) {
    PostRowError(kMsgProcRowUnreadable, slot->toRow, q.to);
    return 0;
  }
  CompileFieldUpdates(q.fields, 1);
  if (run->intoTransformActive) TransformObject(slot->line, &run->opToInto);
  std::int32_t id = 0;
  if (!WriteResultRow(q.into, q.fields, slot->line, &id, 0)) {
    PostRowError(kMsgProcRowNotWritten, id, q.into);
    return 0;
  }
  FreeObject(&slot->line);
  *slot = NearestRun::Slot{};
  return 1;
}

// Whether a candidate at d (found at order) goes before the slot s.
bool Beats(const NearestRun &run, double d, std::size_t order, const NearestRun::Slot &s) {
  if (s.toRow < 0) return true;
  if (d == s.distance) return order < s.order;
  return run.request->nearest ? d < s.distance : d > s.distance;
}

// Connects one from object (in the operation system) with its candidates.
int SearchFrom(NearestRun *run, const ObjectRecord *from, std::int32_t fromRow) {
  const NearestRequest &q = *run->request;
  const DblRect rect = RectOf(from, &run->opCs);
  const SphereBox box = run->spherical ? BoxOfRect(rect) : SphereBox{};
  struct Order {
    std::size_t index;
    double lower, upper;
  };
  std::vector<Order> order;
  order.reserve(run->candidates.size());
  for (std::size_t i = 0; i < run->candidates.size(); ++i) {
    const NearestRun::Candidate &c = run->candidates[i];
    Order o{i, 0, 0};
    DistanceBounds(*run, rect, box, c.rect, c.box, &o.lower, &o.upper);
    if (run->maximum >= 0 && o.lower > run->maximum) continue;
    if (run->minimum >= 0 && o.upper <= run->minimum) continue;
    order.push_back(o);
  }
  // All mode keeps the rows' order: every accepted connection is written as found.
  if (!run->all) {
    if (q.nearest)
      std::stable_sort(order.begin(), order.end(), [](const Order &a, const Order &b) { return a.lower < b.lower; });
    else
      std::stable_sort(order.begin(), order.end(), [](const Order &a, const Order &b) { return a.upper > b.upper; });
  }
  const std::size_t n = run->slots.size();
  for (const Order &o : order) {
    NearestRun::Slot &last = run->slots[n - 1];
    if (!run->all && last.toRow >= 0) {
      // N connections are known: a candidate that cannot reach the N-th one ends the search.
      if (q.nearest ? o.lower > last.distance : o.upper < last.distance) break;
    }
    const NearestRun::Candidate &c = run->candidates[o.index];
    // Ignore Contains: a pair of which one object holds the other is no pair.
    if (!q.overlapCheck && (IsObjectEntirelyWithin(from, c.object) || IsObjectEntirelyWithin(c.object, from))) continue;
    ObjectHandle line = ConnectObjects(1, c.object, from, &run->opCs, &run->options);
    if (!line) continue;
    IntPoint p[2];
    DblPoint d[2];
    if (!GetObjectNodes(line, 0, 0, p, 2, nullptr, nullptr)) {
      FreeObject(&line);
      continue;
    }
    IntPointsToCoords(p, d, &run->opCs, 2);
    const double distance = ComputeDistance(&d[0], &d[1], &run->opCs, kUnitMeter, CoordSysUnits(&run->opCs),
                                            run->spherical ? kMeasureSpherical : kMeasureCartesian, nullptr, 0);
    const bool accepted = distance > run->minimum && (run->maximum < 0 || distance <= run->maximum);
    if (!accepted) {
      FreeObject(&line);
      continue;
    }
    if (run->all) {
      NearestRun::Slot slot{line, distance, c.row, o.index};
      if (!WriteConnection(run, fromRow, &slot)) {
        FreeObject(&slot.line);
        return 0;
      }
      continue;
    }
    std::size_t at = n;
    for (std::size_t i = 0; i < n; ++i)
      if (Beats(*run, distance, o.index, run->slots[i])) {
        at = i;
        break;
      }
    if (at == n) {
      FreeObject(&line);
      continue;
    }
    FreeObject(&run->slots[n - 1].line);
    for (std::size_t i = n - 1; i > at; --i) run->slots[i] = run->slots[i - 1];
    run->slots[at] = NearestRun::Slot{line, distance, c.row, o.index};
  }
  for (NearestRun::Slot &s : run->slots) {
    if (s.toRow < 0) break;
    if (!WriteConnection(run, fromRow, &s)) return 0;
  }
  FreeSlots(run);
  return 1;
}

// Brings a copy of the object into the operation system; null when it cannot be copied.
ObjectHandle IntoOperationSystem(const ObjectRecord *object, const CoordSys *cs, const CoordSys *op) {
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) return nullptr;
  // Two systems can be equal in every parameter and still keep their objects on
  // different integer grids (their bounds differ): only an identical system needs no
  // conversion.
  if (!CoordSysIdentical(cs, op)) {
    CoordTransform t;
    InitCoordTransform(&t, cs, op);
    TransformObject(copy, &t);
  }
  return copy;
}

}  // namespace

int RunNearestOperation(const NearestRequest &q) {
  if (!q.to || !q.into || !q.fields || (!q.from && !q.fromObject)) return 0;
  NearestRun run;
  run.request = &q;
  run.all = q.count < 1;
  run.count = run.all ? 1 : q.count;
  if (!GetTableSourceRecord(q.into) || q.into->access != kAccessWritable) {
    PostError(4, kMsgTableCannotChange, q.into->name, nullptr);
    return 0;
  }
  if (!GetTableCoordSys(q.into, &run.intoCs)) {
    PostError(4, kMsgTableHasNoStorage, q.into->name, nullptr);
    return 0;
  }
  int method = q.method, sphericalAllowed = 1, cartesianAllowed = 1;
  if (!CheckDistanceMethod(&method, &run.intoCs, &sphericalAllowed, &cartesianAllowed, 0)) {
    if (!sphericalAllowed && method == kMeasureSpherical) PostError(4, kMsgSphericalNotPossible, nullptr, nullptr);
    if (!cartesianAllowed && method == kMeasureCartesian) PostError(4, kMsgCartesianNotPossible, nullptr, nullptr);
    return 0;
  }
  run.spherical = method == kMeasureSpherical;
  run.opCs = run.intoCs;
  if (run.spherical && GetCoordSysProjection(&run.intoCs) != kProjLongLat) {
    LongLatOnDatum(&run.intoCs, &run.opCs);
    run.intoTransformActive = true;
    InitCoordTransform(&run.opToInto, &run.opCs, &run.intoCs);
  }
  run.options.method = method;
  run.options.checkOverlap = static_cast<std::int16_t>(q.overlapCheck ? 1 : 0);
  if (q.minDistance >= 0) ConvertUnits(&run.minimum, kUnitMeter, q.minDistance, q.units);
  if (q.maxDistance > 0) ConvertUnits(&run.maximum, kUnitMeter, q.maxDistance, q.units);
  run.slots.assign(static_cast<std::size_t>(run.count), NearestRun::Slot{});

  // The to objects, once, in the operation system, in the order of the table's rows.
  CoordSys toCs{};
  GetTableCoordSys(q.to, &toCs);
  OperationRows toRows;
  GetAllOperationRows(q.to, &toRows);
  for (std::int32_t id : OperationRowIds(&toRows)) {
    ObjectHandle h = ReadRowObject(q.to, id);
    if (!h) continue;  // a row without an object has nothing to connect
    NearestRun::Candidate c;
    c.row = id;
    c.object = IntoOperationSystem(h, &toCs, &run.opCs);
    FreeObject(&h);
    if (!c.object) return 0;
    c.rect = RectOf(c.object, &run.opCs);
    if (run.spherical) c.box = BoxOfRect(c.rect);
    run.candidates.push_back(c);
  }
  ClearFieldUpdateValues(q.fields);

  if (q.fromObject) {
    HeldObject from(IntoOperationSystem(q.fromObject, q.fromObjectCs, &run.opCs));
    if (!from.record) return 0;
    return SearchFrom(&run, from.record, 0);
  }
  CoordSys fromCs{};
  GetTableCoordSys(q.from, &fromCs);
  OperationRows fromRows;
  GetAllOperationRows(q.from, &fromRows);
  for (std::int32_t id : OperationRowIds(&fromRows)) {
    ObjectHandle h = ReadRowObject(q.from, id);
    if (!h) continue;
    HeldObject from(IntoOperationSystem(h, &fromCs, &run.opCs));
    FreeObject(&h);
    if (!from.record) return 0;
    if (!SearchFrom(&run, from.record, id)) return 0;
  }
  return 1;
}

}  // namespace cv

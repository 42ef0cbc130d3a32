// Moving and turning objects in place, the relation tests the geometry operations ask
// (bounding rectangles, containment of an object or a point, decided on the objects'
// integer coordinates), and the display names of object types.
#include <cmath>
#include <cstring>

#include "objects/geometry_conversion.h"
#include "foundation/mbstring.h"
#include "objects/object_internal.h"
#include "objects/object_operations.h"
#include "platform/geometry/geometry_operations.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Brings a 64-bit sum back into the 32-bit range by stopping at the limit instead of wrapping to
// the other side: 2147483000 moved by 1000 gives 2147483647.
std::int32_t Saturate(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The coordinate is widened before the addition, since a 32-bit sum could overflow before Saturate
// sees it. A point stopped at the limit does not return to its old place when moved back.
void Move(IntPoint *p, std::int32_t dx, std::int32_t dy) {
  p->x = Saturate(static_cast<std::int64_t>(p->x) + dx);
  p->y = Saturate(static_cast<std::int64_t>(p->y) + dy);
}

// Each edge stops at the limit on its own, so a rectangle pushed against it becomes narrower but
// its edges do not change order.
void MoveRect(IntRect *r, std::int32_t dx, std::int32_t dy) {
  r->x1 = Saturate(static_cast<std::int64_t>(r->x1) + dx);
  r->x2 = Saturate(static_cast<std::int64_t>(r->x2) + dx);
  r->y1 = Saturate(static_cast<std::int64_t>(r->y1) + dy);
  r->y2 = Saturate(static_cast<std::int64_t>(r->y2) + dy);
}

// The object's geometry in its own integer coordinates.
bool IntegerGeometry(const ObjectRecord *r, geom::s2_geometry *out) {
  // A unit system that is not on the earth lets the relation tests work without a map's coordinate
  // system. Both objects of a test must go through this same conversion to be comparable.
  CoordSys unit;
  MakeUnitNonEarthCoordSys(&unit);
  ObjectToGeometry holder{r, &unit, geom::s2_geometry()};
  // On failure out is left unchanged, so callers must test the return value before using it.
  if (!ConvertS2Geometry(&holder)) return false;
  *out = holder.geometry;
  return true;
}

}  // namespace

// Shifts every stored position of the object in place. The bounding rectangle moves first for all
// types; those without a case of their own get nothing more than that. A new field that holds a
// position needs a line in its case, or it stays behind when the object moves.
void OffsetObject(ObjectRecord *r, std::int32_t dx, std::int32_t dy) {
  if (!r) return;
  MoveRect(&r->mbr, dx, dy);
  switch (r->type) {
    case kObjPoint:
      r->u.point.x = Saturate(static_cast<std::int64_t>(r->u.point.x) + dx);
      r->u.point.y = Saturate(static_cast<std::int64_t>(r->u.point.y) + dy);
      break;
    case kObjLine:
      r->u.line.x1 = Saturate(static_cast<std::int64_t>(r->u.line.x1) + dx);
      r->u.line.x2 = Saturate(static_cast<std::int64_t>(r->u.line.x2) + dx);
      r->u.line.y1 = Saturate(static_cast<std::int64_t>(r->u.line.y1) + dy);
      r->u.line.y2 = Saturate(static_cast<std::int64_t>(r->u.line.y2) + dy);
      break;
    case kObjArc:
      // The arc keeps the rectangle of its ellipse apart from its own bounds, and both have to
      // move by the same amount.
      MoveRect(&r->u.arc.ellipseRect, dx, dy);
      break;
    case kObjPolyline:
    case kObjRegion: {
      IntPoint c;
      if (GetObjectCentroid(r, &c)) {
        Move(&c, dx, dy);
        SetObjectCentroid(r, &c, 0);
      }
      if (!r->nodeBlock) break;
      ObjectSection *sec = objimpl::Sections(r);
      for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
        IntPoint *n = SectionNodes(r->nodeBlock, &sec[i]);
        for (std::int32_t k = 0; k < sec[i].nodeCount; ++k) Move(&n[k], dx, dy);
        // Each section stores its bounds beside its nodes; left alone, they would no longer
        // enclose the nodes just moved.
        MoveRect(&sec[i].sectionMbr, dx, dy);
      }
      break;
    }
    case kObjText:
      MoveRect(&r->u.text.textBox, dx, dy);
      Move(&r->u.text.labelEnd, dx, dy);
      break;
    case kObjMultipoint: {
      Move(&r->u.multipoint.centroid, dx, dy);
      IntPoint *n = static_cast<IntPoint *>(r->nodeBlock);
      // The test of n in the loop condition covers a multipoint without a node block.
      for (std::int32_t k = 0; n && k < r->u.multipoint.nodeCount; ++k) Move(&n[k], dx, dy);
      break;
    }
    case kObjCollection: {
      // Each part moves its own rectangle in the recursive call, and the collection's was moved
      // above, so no rectangle is shifted twice.
      if (ObjectRecord *p = r->partHandles[kPartRegion]) OffsetObject(p, dx, dy);
      if (ObjectRecord *p = r->partHandles[kPartPolyline]) OffsetObject(p, dx, dy);
      if (ObjectRecord *p = r->partHandles[kPartMultipoint]) OffsetObject(p, dx, dy);
      break;
    }
    default:
      break;
  }
}

namespace {

// Turns nodes about c in the coordinates of cs and converts them back to integers. With c at (10,
// 10), a quarter turn takes (12, 10) to x = 2, y = 0 and so to (10, 12). Each call goes back
// through integer coordinates, so many small turns can drift from one large turn.
void RotateNodesInPlace(IntPoint *nodes, std::int32_t count, const CoordSys *cs, const DblPoint &c, double cosT,
                        double sinT) {
  for (std::int32_t i = 0; i < count; ++i) {
    DblPoint p;
    IntPointsToCoords(&nodes[i], &p, cs, 1);
    const double x = p.x - c.x, y = p.y - c.y;
    DblPoint q{c.x + x * cosT - y * sinT, c.y + x * sinT + y * cosT};
    CoordsToIntPoints(&q, &nodes[i], cs, 1);
  }
}

}  // namespace

// Turns an object in place about centre, given in the object's integer coordinates, by an angle in
// tenths of a degree. The angle must fit 16 bits. The result is 0 on failure, otherwise what
// NormalizeObject returns.
int RotateObjectNodes(ObjectRecord *r, const CoordSys *cs, const IntPoint *centre, std::int32_t angle) {
  if (!r || !cs || !centre) return 0;
  switch (r->type) {
    case kObjPoint: case kObjLine: case kObjPolyline: case kObjRegion: case kObjMultipoint: {
      // A positive angle turns counter-clockwise as seen: against the clock in a system
      // whose y grows up, with it in a layout system whose y grows down. The angle is
      // kept as a 16-bit number of tenths.
      const std::int16_t a16 = static_cast<std::int16_t>(IsLayoutCoordSys(cs) ? angle : -angle);
      // For angle 900 outside a layout, a16 is -900 and theta is +90 degrees, which takes (2, 0)
      // to (0, 2), upwards where y grows up. In a layout theta is -90 degrees and (2, 0) goes to
      // (0, -2), which is also upwards because y grows down.
      const double theta = -a16 / 10.0 * kPi / 180;
      DblPoint c;
      IntPointsToCoords(centre, &c, cs, 1);
      const double cosT = std::cos(theta), sinT = std::sin(theta);
      if (r->type == kObjPoint) {
        IntPoint p{r->u.point.x, r->u.point.y};
        RotateNodesInPlace(&p, 1, cs, c, cosT, sinT);
        r->u.point.x = p.x;
        r->u.point.y = p.y;
        // A point's bounds are the point itself, so they are rebuilt directly from the turned
        // position.
        r->mbr = IntRect{p.x, p.y, p.x, p.y};
      } else if (r->type == kObjLine) {
        IntPoint p[2] = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}};
        RotateNodesInPlace(p, 2, cs, c, cosT, sinT);
        r->u.line = LineTail{p[0].x, p[0].y, p[1].x, p[1].y};
        IntRectFromPoints(&r->mbr, &p[0], &p[1]);
      } else if (r->type == kObjMultipoint) {
        if (r->nodeBlock)
          RotateNodesInPlace(static_cast<IntPoint *>(r->nodeBlock), r->u.multipoint.nodeCount, cs, c, cosT, sinT);
      } else if (r->nodeBlock) {
        // Only the nodes and the centroid are turned here. The section and object rectangles are
        // left to the NormalizeObject call that ends this case.
        ObjectSection *sec = objimpl::Sections(r);
        for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i)
          RotateNodesInPlace(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, c, cosT, sinT);
        RotateNodesInPlace(&r->u.poly.centroid, 1, cs, c, cosT, sinT);
      }
      return NormalizeObject(r, 0);
    }
    case kObjCollection:
      // All parts turn about the same centre, which keeps their positions relative to each other.
      for (int part : {kPartRegion, kPartPolyline, kPartMultipoint})
        if (ObjectRecord *p = r->partHandles[part]) RotateObjectNodes(p, cs, centre, angle);
      return NormalizeObject(r, 0);
    // These shapes are described by an upright rectangle, which cannot hold a turned shape. They
    // are first converted to nodes, with the flag 0 for an arc and 1 for the three closed shapes,
    // and then turned by calling this function again. The record keeps its address, but its type
    // changes for good.
    case kObjArc: case kObjRect: case kObjRoundrect: case kObjEllipse: {
      ObjectHandle converted = ConvertToPolyObjectDefault(r, r->type != kObjArc);
      // A failed conversion returns before r has been touched.
      if (!converted) return 0;
      // The copy replaces the contents of r, so the row id is saved first and put back afterwards;
      // the object must still belong to its row.
      const std::uint32_t rowId = r->rowId;
      ReleaseObjectParts(r);
      const int ok = CopyObject(converted, r);
      FreeObject(&converted);
      if (!ok) return 0;
      r->rowId = rowId;
      return RotateObjectNodes(r, cs, centre, angle);
    }
    default:
      // Other types, such as text, are not turned, yet the call still reports the result of
      // normalizing them.
      return NormalizeObject(r, 0);
  }
}

// ---- Relations ------------------------------------------------------------------------------

bool ObjectMBRsOverlap(const ObjectRecord *a, const ObjectRecord *b) {
  return a && b && IntRectsOverlap(&a->mbr, &b->mbr);
}

bool ObjectMBRWithin(const ObjectRecord *a, const ObjectRecord *b) {
  return a && b && IsIntRectInside(&a->mbr, &b->mbr);
}

bool IsObjectEntirelyWithin(const ObjectRecord *a, const ObjectRecord *b) {
  // A cheap test that must hold before anything can lie within b, so most distant objects never
  // need the geometry conversion. It also answers false for a null object.
  if (!ObjectMBRWithin(a, b)) return false;
  geom::s2_geometry ga, gb;
  if (!IntegerGeometry(a, &ga) || !IntegerGeometry(b, &gb)) return false;
  // A collection without parts has no point outside anything: it lies within whatever
  // holds its rectangle.
  if (ga.isEmpty()) return a->type == kObjCollection;
  if (gb.isEmpty()) return false;
  // The arguments are reversed against this function's own: the question is whether b covers a.
  // Contact with b's boundary does not count against a, and any return value other than 1 reads as
  // not within.
  return geom::GeomCovers(gb, ga) == 1;
}

// The point must be in the object's own integer coordinates, because it is compared with the
// unconverted values. The rectangle is tested first to spare the conversion, and an object without
// geometry contains no point.
bool ObjectContainsPoint(const IntPoint *p, const ObjectRecord *object) {
  if (!p || !object || !IsPointInIntRect(p, &object->mbr)) return false;
  geom::s2_geometry g;
  if (!IntegerGeometry(object, &g) || g.isEmpty()) return false;
  return geom::GeomCovers(g, geom::s2_point(geom::s2_coord(p->x, p->y))) == 1;
}

void GetObjectTypeName(const ObjectRecord *object, char *out, int size) {
  if (!out || size <= 0) return;
  // Set before the remaining checks, so a null object or an unlisted type leaves an empty string
  // and not old buffer contents.
  out[0] = '\0';
  if (!object) return;
  unsigned id = 0;
  switch (object->type) {
    case kObjPoint: id = 6020; break;
    case kObjLine: id = 6021; break;
    case kObjArc: id = 6023; break;
    case kObjPolyline: id = 6022; break;
    case kObjRegion: id = 6024; break;
    case kObjText: id = 6025; break;
    case kObjRect: id = 6026; break;
    case kObjRoundrect: id = 6027; break;
    case kObjEllipse: id = 6028; break;
    case kObjFrame: id = 6029; break;
    case kObjMultipoint: id = 6057; break;
    case kObjCollection: id = 6058; break;
    default: return;
  }
  const char *text = LoadResString(id);
  strcpyn(out, text ? text : "", static_cast<std::size_t>(size));
}

}  // namespace cv

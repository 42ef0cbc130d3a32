// The geographic tests between two objects: Within and Contains by the centroid of one
// object in the other, Intersects as any point in common, Contains Entire and Entirely
// Within as every point of one object in the other (boundaries count as inside).
//
// The bounding rectangles decide first; what they cannot decide goes to the geometry
// library on the objects' own integer grid (any one coordinate system serves, since
// both objects are on the same grid and the conversion is affine), so curves are
// compared as the node lists the conversion makes of them.
#include <cstring>

#include "coordsys/coordsys.h"
#include "language/expressions/expression.h"
#include "objects/geometry_conversion.h"
#include "coordsys/object_extent.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "platform/geometry/geometry_operations.h"
#include "queries/queries.h"
#include "queries/query_internal.h"

namespace cv {

namespace {

bool RectsOverlap(const IntRect &a, const IntRect &b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The grid both objects are read in: a plane system whose units are the grid's.
const CoordSys *GridSystem() {
  static CoordSys cs;
  static bool made = false;
  if (!made) {
    if (!GetCurrentCoordSys(&cs)) std::memset(&cs, 0, sizeof cs);
    made = true;
  }
  return &cs;
}

bool ToGeometry(const ObjectRecord *r, geom::s2_geometry *out) {
  ObjectToGeometry holder{r, GridSystem(), {}};
  if (!ConvertS2Geometry(&holder)) return false;
  *out = std::move(holder.geometry);
  return true;
}

int SpatialTest(const ObjectRecord *a, const ObjectRecord *b, unsigned op) {
  return TestSpatialRelation(a, b, op);
}

int ConvertObjectValue(Value *object, std::uint8_t toCoordSys) {
  if (!object || object->tag != kTagObject || !object->u.object.object) return 1;
  CoordSys from{}, to{};
  if (!GetCoordSysRecord(object->u.object.csIndex, &from) || !GetCoordSysRecord(toCoordSys, &to))
    return 0;
  CoordTransform ctx;
  InitCoordTransform(&ctx, &from, &to);
  if (!TransformIsIdentity(&ctx)) {
    // An object without a position in the other system is no object there: every
    // geographic test with it is false.
    if (!ObjectHasPositionIn(object->u.object.object, &from, &to)) {
      FreeObject(&object->u.object.object);
      object->u.object.object = nullptr;
    } else {
      TransformObject(object->u.object.object, &ctx);
    }
  }
  object->u.object.csIndex = toCoordSys;
  return 1;
}

int ObjectTypeOf(const ObjectRecord *r) { return r ? r->type : 0; }

// The rule a join decides a pair by: a projected object and one in longitude and latitude
// are compared in longitude and latitude.
int ComparedInSecond(std::uint8_t firstCoordSys, std::uint8_t secondCoordSys) {
  const CoordSys *a = CoordSysRecordAt(firstCoordSys);
  const CoordSys *b = CoordSysRecordAt(secondCoordSys);
  if (!a || !b) return 0;
  return b->projectionType == kProjLongLat && a->projectionType != kProjLongLat &&
         a->projectionType != kProjNonEarth;
}

}  // namespace

int ObjectsIntersect(const ObjectRecord *a, const ObjectRecord *b) {
  if (!a || !b || a->type == 0 || b->type == 0) return 0;
  if (!RectsOverlap(a->mbr, b->mbr)) return 0;
  geom::s2_geometry ga, gb;
  if (!ToGeometry(a, &ga) || !ToGeometry(b, &gb)) return 1;  // the rectangles overlap
  const int r = geom::GeomIntersects(ga, gb);
  return r < 0 ? 1 : r;
}

bool ObjectToGridGeometry(const ObjectRecord *r, geom::s2_geometry *out) { return ToGeometry(r, out); }

int TestSpatialRelationPrepared(const ObjectRecord *a, const geom::s2_geometry *ga,
                                const ObjectRecord *b, unsigned op) {
  if (!ga || !a || !b || a->type == 0 || b->type == 0) return TestSpatialRelation(a, b, op);
  const bool overlap = RectsOverlap(a->mbr, b->mbr);
  switch (op) {
    case kOpIntersects:
    case kOpContainsEntire:
    case kOpEntirelyWithin: {
      if (!overlap) return 0;
      geom::s2_geometry gb;
      if (!ToGeometry(b, &gb)) return TestSpatialRelation(a, b, op);
      int r = 0;
      if (op == kOpIntersects) r = geom::GeomIntersects(*ga, gb);
      else if (op == kOpContainsEntire) r = geom::GeomCovers(*ga, gb);
      else r = geom::GeomCovers(gb, *ga);
      if (r < 0) return TestSpatialRelation(a, b, op);
      return r;
    }
    default:
      return TestSpatialRelation(a, b, op);
  }
}

int TestIntersectsPrepared(const ObjectRecord *a, PreparedObject *pa, const ObjectRecord *b,
                           const geom::s2_geometry *bGeometry) {
  if (!a || !b || a->type == 0 || b->type == 0) return 0;
  if (!RectsOverlap(a->mbr, b->mbr)) return 0;
  if (!pa->made) {
    pa->made = true;
    geom::s2_geometry ga;
    if (ToGeometry(a, &ga)) pa->form = geom::GeomPrepare(ga);
  }
  geom::s2_geometry gb;
  if (!bGeometry && ToGeometry(b, &gb)) bGeometry = &gb;
  if (!pa->form || !bGeometry) return ObjectsIntersect(a, b);
  const int r = geom::GeomPreparedIntersects(*pa->form, *bGeometry);
  return r < 0 ? ObjectsIntersect(a, b) : r;
}

int TestSpatialRelation(const ObjectRecord *a, const ObjectRecord *b, unsigned op) {
  if (!a || !b || a->type == 0 || b->type == 0) return 0;
  switch (op) {
    case kOpWithin: return IsCentroidWithin(a, b) ? 1 : 0;
    case kOpContains: return IsCentroidWithin(b, a) ? 1 : 0;
    case kOpIntersects: return ObjectsIntersect(a, b);
    case kOpContainsEntire: return IsObjectEntirelyWithin(b, a) ? 1 : 0;
    case kOpEntirelyWithin: return IsObjectEntirelyWithin(a, b) ? 1 : 0;
    default: return 0;
  }
}

std::uint8_t MirrorSpatialOperator(std::uint8_t op) {
  switch (op) {
    case kOpWithin: return kOpContains;
    case kOpContains: return kOpWithin;
    case kOpContainsEntire: return kOpEntirelyWithin;
    case kOpEntirelyWithin: return kOpContainsEntire;
    default: return op;
  }
}

void InstallSpatialRelationHooks() {
  SpatialHooks hooks;
  hooks.test = SpatialTest;
  hooks.convert = ConvertObjectValue;
  hooks.objectType = ObjectTypeOf;
  hooks.comparedInSecond = ComparedInSecond;
  SetSpatialHooks(hooks);
}

}  // namespace cv

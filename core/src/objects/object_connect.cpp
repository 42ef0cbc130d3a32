// Measures between two objects: the line that connects them (shortest or longest, in
// the plane or on the sphere), their distance, the area of their overlap and the share
// of the first one the second covers; and a moved copy of an object.
#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/object_internal.h"
#include "objects/object_operations.h"

namespace cv {

namespace {

// Null until a provider is installed, so ComputeAreaOverlap tests the pointer before it calls
// through it.
LegacyProportionProvider g_legacyProportion = nullptr;

// Both ends may be the same point: ConnectObjects uses such a line of no length to mark a place
// where the objects meet.
ObjectHandle TwoNodeLine(const IntPoint &a, const IntPoint &b) {
  IntPoint nodes[2] = {a, b};
  ObjectHandle h = MakePolyObjectFromNodes(nodes, 2, 0);
  if (h) NormalizeObject(h, 0);
  return h;
}

// Works on a copy, because CheckDistanceMethod takes the method by address and the caller's
// options are const.
bool MethodSuits(int method, const CoordSys *cs) {
  int m = method;
  return CheckDistanceMethod(&m, cs, nullptr, nullptr, 0) != 0;
}

}  // namespace

void LongLatOnDatum(const CoordSys *cs, CoordSys *out) {
  CoordSysParams params;
  SetDefaultCoordSysParams(&params);
  params.datum = cs->params.datum;
  CoordSys plain{};
  MakeCoordSys(&plain, kProjLongLat, &params);
  // The grid of a longitude/latitude system given without bounds: a record made bare has
  // no scales, and objects brought into it would lose every node to one grid point.
  MakeCoordSysDefaultBounds(out, &plain, nullptr);
}

void SetLegacyProportionProvider(LegacyProportionProvider provider) { g_legacyProportion = provider; }

// Tries a few representative points of the object instead of intersecting shapes. True is proof of
// contact and fills the output; false proves nothing, since a line that starts outside the area
// and crosses it is not found. On false the output is left untouched.
bool FindPointInside(const ObjectRecord *area, const ObjectRecord *object, IntPoint *out) {
  if (!area || !object || !out || !ObjectMBRsOverlap(area, object)) return false;
  auto test = [&](const IntPoint &p) {
    if (!IsPointInObject(&p, area)) return false;
    *out = p;
    return true;
  };
  switch (object->type) {
    case kObjPoint:
      return test(IntPoint{object->u.point.x, object->u.point.y});
    case kObjLine:
      // The first end alone is tried, not the second.
      return test(IntPoint{object->u.line.x1, object->u.line.y1});
    case kObjArc: case kObjRect: case kObjRoundrect: case kObjEllipse: {
      IntPoint c;
      return GetObjectCentroid(object, &c) && test(c);
    }
    case kObjPolyline: case kObjRegion: {
      if (!object->nodeBlock) return false;
      const ObjectSection *sec = objimpl::Sections(object);
      for (std::int32_t i = 0; i < object->u.poly.sectionCount; ++i) {
        // A section without nodes has no first node to read, so it is passed over.
        if (sec[i].nodeCount <= 0) continue;
        // One node per section is tried, the first; a polyline of three sections costs at most
        // three point tests.
        if (test(SectionNodes(object->nodeBlock, &sec[i])[0])) return true;
      }
      return false;
    }
    case kObjMultipoint: {
      const IntPoint *n = static_cast<const IntPoint *>(object->nodeBlock);
      for (std::int32_t i = 0; n && i < object->u.multipoint.nodeCount; ++i)
        if (ObjectContainsPoint(&n[i], area)) {
          *out = n[i];
          return true;
        }
      return false;
    }
    case kObjCollection:
      // Each part is an object record of its own, so the search calls itself on it. Missing and
      // empty parts are skipped, and the first hit ends the search.
      for (int part : {kPartRegion, kPartPolyline, kPartMultipoint}) {
        const ObjectRecord *p = objimpl::Part(object, part);
        if (p && !IsObjectEmpty(p) && FindPointInside(area, p, out)) return true;
      }
      return false;
    default:
      return false;
  }
}

ObjectHandle ConnectObjects(int shortest, const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs,
                            const ConnectionOptions *options) {
  if (!a || !b || !cs || !options) return nullptr;
  const bool cartesian = options->method == kMeasureCartesian;
  const int operation = cartesian ? (shortest ? kTopoShortestCartesian : kTopoLongestCartesian)
                                  : (shortest ? kTopoShortestSpherical : kTopoLongestSpherical);
  // Text objects and methods the system does not allow are refused here, before anything is
  // allocated.
  if (!MethodSuits(options->method, cs) || a->type == kObjText || b->type == kObjText) return nullptr;
  // Two points have one possible connection, so shortest and longest agree and no session is
  // needed.
  if (a->type == kObjPoint && b->type == kObjPoint)
    return TwoNodeLine(IntPoint{a->u.point.x, a->u.point.y}, IntPoint{b->u.point.x, b->u.point.y});
  // An area that contains a tested point of the other object gives a line of no length there. Both
  // directions are tried, because either object may be the area.
  if (options->checkOverlap) {
    IntPoint p;
    if ((IsAreaObject(a->type) && FindPointInside(a, b, &p)) || (IsAreaObject(b->type) && FindPointInside(b, a, &p)))
      return TwoNodeLine(p, p);
  }
  // On the sphere the engine works in degrees: objects of a projected system are
  // converted into longitude and latitude on the same datum first.
  CoordSys work = *cs;
  CoordTransform transform;
  ObjectHandle ca = nullptr, cb = nullptr;
  const ObjectRecord *ua = a, *ub = b;
  // This flag governs the transform as well: it is initialised and later read only when the flag
  // is set.
  const bool converted = !cartesian && GetCoordSysProjection(cs) != kProjLongLat;
  if (converted) {
    LongLatOnDatum(cs, &work);
    InitCoordTransform(&transform, cs, &work);
    // The conversion rewrites nodes in place, so it runs on duplicates and leaves the caller's
    // const objects alone.
    ca = DuplicateObject(a);
    cb = DuplicateObject(b);
    if (!ca || !cb) {
      FreeObject(&ca);
      FreeObject(&cb);
      return nullptr;
    }
    TransformObject(ca, &transform);
    TransformObject(cb, &transform);
    ua = ca;
    ub = cb;
  }
  TopologySession *s = nullptr;
  ObjectHandle result = nullptr;
  // The two objects enter as numbers 1 and 2, and a failure at any step skips the request for the
  // result. The cleanup below is reached either way, with both handles still null if nothing was
  // converted.
  if (InitTopologySession(&s, 1, 0, &work, 2) && AddObjectToTopology(s, ua, 0, 1, 1, 0, 0, nullptr) &&
      AddObjectToTopology(s, ub, 0, 1, 2, 0, 0, nullptr))
    GetTopologyResultObject(s, operation, &result, 0);
  FreeTopologySession(&s);
  FreeObject(&ca);
  FreeObject(&cb);
  if (!result) return nullptr;
  // The engine reports the connection as two points. They are read out before the multipoint is
  // freed, then rebuilt as a line.
  if (result->type == kObjMultipoint && result->u.multipoint.nodeCount == 2) {
    IntPoint nodes[2];
    GetMultipointNodes(result, 0, nodes, nullptr, nullptr, 2);
    FreeObject(&result);
    // The nodes are still longitude and latitude here; without this step the line would lie in the
    // working system instead of the caller's.
    if (converted) TransformObjectPoints(nodes, 2, &transform, kTransformBack);
    return TwoNodeLine(nodes[0], nodes[1]);
  }
  return result;
}

// Returns -1 on failure, which cannot be mistaken for a distance because 0 is a valid one; callers
// test for a value of at least 0. Other than for two points, it measures between the ends of the
// line ConnectObjects makes.
double ComputeObjectDistance(int shortest, const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs,
                             int units, const ConnectionOptions *options) {
  if (!a || !b || !cs || !options) return -1;
  if (!MethodSuits(options->method, cs) || a->type == kObjText || b->type == kObjText) return -1;
  IntPoint p[2];
  if (a->type == kObjPoint && b->type == kObjPoint) {
    p[0] = IntPoint{a->u.point.x, a->u.point.y};
    p[1] = IntPoint{b->u.point.x, b->u.point.y};
  } else {
    ObjectHandle line = ConnectObjects(shortest, a, b, cs, options);
    if (!line) return -1;
    const bool ok = GetObjectNodes(line, 0, 0, p, 2, nullptr, nullptr) != 0;
    FreeObject(&line);
    if (!ok) return -1;
  }
  DblPoint d[2];
  IntPointsToCoords(p, d, cs, 2);
  return ComputeDistance(&d[0], &d[1], cs, units, CoordSysUnits(cs), options->method, nullptr, 0);
}

// With proportion unset the output is the overlap's area in the given units; with it set, the
// output is the share of the first object and the units cancel out. So the order of the objects
// matters for the share. False leaves the output unwritten.
bool ComputeAreaOverlap(const ObjectRecord *a, const ObjectRecord *b, double *out, const CoordSys *cs, int areaUnits,
                        int proportion) {
  if (!a || !b || !out || !cs || !IsAreaObject(a->type) || !IsAreaObject(b->type)) return false;
  ObjectHandle overlap = OverlapObjects(a, b, cs);
  if (!overlap) return false;
  CoordSys unitSystem;
  const CoordSys *measureIn = cs;
  int unit = areaUnits;
  // In this mode both areas are measured in a plain non-earth system. Numerator and denominator
  // must use the same system and unit, which is why both are held in variables.
  if (proportion && g_legacyProportion && g_legacyProportion()) {
    MakeUnitNonEarthCoordSys(&unitSystem);
    measureIn = &unitSystem;
    unit = kUnitSqMile;
  }
  const double area = ComputeObjectArea(overlap, measureIn, unit, kMeasureSpherical, nullptr);
  FreeObject(&overlap);
  if (!proportion) {
    *out = area;
    return true;
  }
  double whole = ComputeObjectArea(a, measureIn, unit, kMeasureSpherical, nullptr);
  if (area > whole) {
    // A ring that crosses itself measures less than the overlay reads it (the signed
    // areas of its lobes cancel, a bow tie's to nothing), and the share would pass 1 by
    // any amount: the object is then taken as the overlay reads it, its overlap with itself.
    ObjectHandle self = OverlapObjects(a, a, cs);
    if (self) {
      whole = std::max(whole, ComputeObjectArea(self, measureIn, unit, kMeasureSpherical, nullptr));
      FreeObject(&self);
    }
  }
  // Avoids a division by zero: an overlap of 0 over a whole of 0 gives a share of 0 instead of no
  // number.
  if (whole == 0) whole = 2.220446049250313e-16;
  *out = area / whole;
  return true;
}

bool ComputeProportionOverlap(const ObjectRecord *a, const ObjectRecord *b, double *out, const CoordSys *cs) {
  return ComputeAreaOverlap(a, b, out, cs, kUnitSqMile, 1);
}

// The distance is turned into one grid offset, measured at the centre of the object's box, and
// that offset moves the entire copy. The caller owns the copy.
ObjectHandle OffsetObjectCopy(const ObjectRecord *object, double distance, double angle, int units, int method,
                              const CoordSys *cs) {
  if (!object || !cs) return nullptr;
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) return nullptr;
  IntPoint centre, offset{0, 0};
  IntRectCenterSafe(&copy->mbr, &centre);
  IntOffsetForDistance(&offset, &centre, angle, distance, units, method, cs);
  OffsetObject(copy, offset.x, offset.y);
  return copy;
}

}  // namespace cv

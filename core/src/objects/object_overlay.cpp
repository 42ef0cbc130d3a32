// Overlay operations of the built-in functions: the union of two objects (or of an
// object into a collection), erase, intersection, the crossing nodes of two objects,
// one object with the nodes where another crosses it, the convex hull and the boundary
// two areas share. Each fills a topology session with its inputs and reads the result
// of one engine operation.
#include <cstring>

#include "objects/object_internal.h"
#include "objects/object_operations.h"

namespace cv {

namespace {

// A session holding the given objects, or null (nothing posted beyond the session's
// own messages).
struct SessionGuard {
  TopologySession *s = nullptr;
  // Every function below that opens a session does so through a guard, so an early return after a
  // failed add or a failed operation still frees it here.
  ~SessionGuard() { FreeTopologySession(&s); }
};

// Stands for a valid result with nothing in it. OverlayAreaObjects and OverlapObjects return it
// where the inputs leave nothing over, so that their callers can tell that case from null, which
// means failure.
ObjectHandle NewEmptyRegion() {
  ObjectHandle h = nullptr;
  NewObject(&h, nullptr, kObjRegion, 0);
  return h;
}

// The status of the call decides, not the handle: on failure the result is null whatever was put
// into out. The session stays with the caller.
ObjectHandle RunSingle(TopologySession *s, int operation, int emptyRegion) {
  ObjectHandle out = nullptr;
  if (!GetTopologyResultObject(s, operation, &out, emptyRegion)) return nullptr;
  return out;
}

// Gives the slot in a collection's partHandles for a type, or -1 for a type that belongs in none
// of the three. Collections must be taken apart before this is asked, as CombineIntoCollection
// does.
int CollectionIndexOf(int type) {
  if (IsPointLike(type)) return kPartMultipoint;
  if (IsLinearObject(type)) return kPartPolyline;
  if (IsAreaObject(type)) return kPartRegion;
  return -1;
}

}  // namespace

// Leaves both inputs as they are and hands the caller a new object. Two objects of one kind are
// united by the engine, two of different kinds become the parts of a new collection, and a
// collection takes the other object into a copy of itself. The work is shared with
// CombineIntoCollection, which calls back here only with a part and an object of the same kind, so
// that call ends in the first branch.
ObjectHandle CombineObjects(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs) {
  if (!a || !b || !cs) return nullptr;
  const int ta = a->type, tb = b->type;
  if ((IsAreaObject(ta) && IsAreaObject(tb)) || (IsLinearObject(ta) && IsLinearObject(tb)) ||
      (IsPointLike(ta) && IsPointLike(tb))) {
    SessionGuard g;
    if (!InitTopologySession(&g.s, 0, 0, cs, 2)) return nullptr;
    // Both inputs go into group 1 and are told apart only by the 1 and 2 that follow it. The
    // functions that set one object against another use groups 1 and 2 instead.
    if (!AddObjectToTopology(g.s, a, 0, 1, 1, 0, 0, nullptr) || !AddObjectToTopology(g.s, b, 0, 1, 2, 0, 0, nullptr))
      return nullptr;
    return RunSingle(g.s, kTopoUnion, 1);
  }
  // The kinds differ at this point. A region and a polyline, for example, give a collection whose
  // region slot holds the first and whose polyline slot holds the second.
  if (IsCollectionPartType(ta) && IsCollectionPartType(tb)) {
    ObjectHandle c = nullptr;
    ObjectRecord *cr = nullptr;
    if (!NewObject(&c, &cr, kObjCollection, 0)) return nullptr;
    if (!CombineIntoCollection(cr, a, cs) || !CombineIntoCollection(cr, b, cs)) {
      FreeObject(&c);
      return nullptr;
    }
    NormalizeObject(cr, 0);
    return c;
  }
  // b may be a collection as well; CombineIntoCollection then merges it part by part. The merge
  // runs on a copy because it changes its target, even when it fails halfway.
  if (ta == kObjCollection) {
    ObjectHandle copy = DuplicateObject(a);
    if (!copy) return nullptr;
    if (!CombineIntoCollection(copy, b, cs)) {
      FreeObject(&copy);
      return nullptr;
    }
    NormalizeObject(copy, 0);
    return copy;
  }
  if (tb == kObjCollection) {
    ObjectHandle copy = DuplicateObject(b);
    if (!copy) return nullptr;
    if (!CombineIntoCollection(copy, a, cs)) {
      FreeObject(&copy);
      return nullptr;
    }
    // The copy was made from b, so it carries b's style. Taking the style from a keeps the rule of
    // the branch above, where the result looks like the first object.
    CopyObjectStyle(copy, a);
    NormalizeObject(copy, 0);
    return copy;
  }
  return nullptr;
}

// Changes the collection in place and returns 1 on success. When a later part fails, the parts
// merged before it stay merged, so a caller that needs all or nothing must pass a copy or a fresh
// collection, as CombineObjects does.
int CombineIntoCollection(ObjectRecord *collection, const ObjectRecord *object, const CoordSys *cs) {
  if (!collection || !object || collection->type != kObjCollection) return 0;
  if (object->type == kObjCollection) {
    for (int part : {kPartRegion, kPartPolyline, kPartMultipoint}) {
      const ObjectRecord *p = objimpl::Part(object, part);
      // Missing and empty parts are passed over, so merging a collection without content changes
      // nothing and still succeeds.
      if (!p || IsObjectEmpty(p)) continue;
      if (!CombineIntoCollection(collection, p, cs)) return 0;
    }
    return 1;
  }
  const int index = CollectionIndexOf(object->type);
  if (index < 0) return 0;
  ObjectRecord *part = collection->partHandles[index];
  // With nothing in the slot there is nothing to unite with, and the object is added without
  // running the engine.
  if (!part || IsObjectEmpty(part)) {
    if (object->type != kObjText) return AddToCollection(collection, object, 1);
    // A text joins the region part as its rectangle.
    ObjectHandle rect = nullptr;
    ObjectRecord *rr = nullptr;
    if (!NewObject(&rect, &rr, kObjRect, 0)) return 0;
    rr->mbr = object->mbr;
    const int ok = AddToCollection(collection, rr, 1);
    FreeObject(&rect);
    return ok;
  }
  // The existing part is only read here, so it is still intact if the union fails. The union then
  // takes its place in the slot.
  ObjectHandle combined = CombineObjects(part, object, cs);
  if (!combined) return 0;
  // A union of two points of one kind may come back as a point: the part is a multipoint.
  const int ok = AddToCollection(collection, combined, 1);
  FreeObject(&combined);
  return ok;
}

// Runs an erase or intersection of the target by an area. The target is put in group 1 and the
// area in group 2, and the group counts tested below rely on that assignment. Null means failure;
// a result with nothing left is an object.
ObjectHandle OverlayAreaObjects(const ObjectRecord *area, int operation, const CoordSys *cs, int emptyRegion,
                                const ObjectRecord *target) {
  if (!area || !target || !cs || !IsAreaObject(area->type)) return nullptr;
  SessionGuard g;
  if (!InitTopologySession(&g.s, 1, 0, cs, 2)) return nullptr;
  if (!AddObjectToTopology(g.s, area, 1, 2, 1, 0, 0, nullptr)) return nullptr;
  if (!AddObjectToTopology(g.s, target, 0, 1, 1, 0, 0, nullptr)) return nullptr;
  if (TopologyGroup1Count(g.s) > 0 && TopologyGroup2Count(g.s) > 0) {
    ObjectHandle out = nullptr;
    if (!GetTopologyResultObject(g.s, operation, &out, emptyRegion)) return nullptr;
    if (!out) return nullptr;
    // The engine's result is a new object, so the target's smoothed attribute is carried over by
    // hand, but not onto an empty result.
    std::uint16_t smoothed = 0;
    if (GetObjectAttr(target, kAttrSmoothed, &smoothed) && IsObjectEmpty(out) == false)
      SetObjectAttr(out, kAttrSmoothed, &smoothed);
    if (out->type == kObjRegion) {
      IntPoint c;
      if (GetObjectCentroid(target, &c)) SetObjectCentroid(out, &c, 1);
    }
    return out;
  }
  // A group stayed empty: an input without geometry.
  const bool targetEmpty = TopologyGroup1Count(g.s) == 0;
  const bool areaEmpty = TopologyGroup2Count(g.s) == 0;
  const bool erase = operation == kTopoErase;
  // Tested before the area: when both inputs are empty, an erase gives an empty region and not a
  // copy of the target.
  if (targetEmpty) return NewEmptyRegion();
  // Erasing with nothing leaves the whole target, while intersecting with nothing leaves nothing.
  if (areaEmpty) return erase ? DuplicateObject(target) : NewEmptyRegion();
  const bool within = IsObjectEntirelyWithin(target, area);
  if (erase) return within ? NewEmptyRegion() : DuplicateObject(target);
  return within ? DuplicateObject(target) : NewEmptyRegion();
}

// Only the eraser has to be an area. Note the changed order of the arguments: the eraser comes
// first in the call below and the target last.
ObjectHandle EraseObject(const ObjectRecord *target, const ObjectRecord *eraser, const CoordSys *cs) {
  if (!eraser || !IsAreaObject(eraser->type)) return nullptr;
  return OverlayAreaObjects(eraser, kTopoErase, cs, 1, target);
}

ObjectHandle OverlapObjects(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs) {
  if (!a || !b) return nullptr;
  const bool aArea = IsAreaObject(a->type), bArea = IsAreaObject(b->type);
  const ObjectRecord *intersector, *target;
  // With two areas the result is the same piece either way, but a is the target and so supplies
  // the smoothed attribute and the centroid. With one area, that one always does the cutting.
  if (aArea && bArea) {
    intersector = b;
    target = a;
  } else if (aArea) {
    intersector = a;
    target = b;
  } else if (bArea) {
    intersector = b;
    target = a;
  } else {
    // Without an area there is no interior to cut with, so the result is a polyline holding the
    // nodes the two objects share or cross at.
    return IntersectObjectNodes(a, b, 7, cs);
  }
  // Rectangles that do not meet rule out an intersection, which saves the engine run. The answer
  // is an empty region even when the target is a line.
  if (!ObjectMBRsOverlap(a, b)) return NewEmptyRegion();
  return OverlayAreaObjects(intersector, kTopoIntersection, cs, 1, target);
}

namespace {

struct NodeSink {
  ObjectRecord *line;
};

// Receives the engine's results one at a time and collects them as nodes of one polyline. The node
// count is read again on each call and used as the insert position, so every point lands behind
// those already stored, in the order they arrive. A point object is freed here once its location
// is taken; anything else is refused and left alone.
int AppendCrossingNode(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **) {
  auto *sink = static_cast<NodeSink *>(context);
  if (!object || !*object || (*object)->type != kObjPoint) return 0;
  IntPoint p;
  GetObjectAttr(*object, kAttrPointLocation, &p);
  std::int32_t count = 0;
  GetObjectAttr(sink->line, kAttrStoredNodes, &count);
  const int ok = InsertObjectNodes(sink->line, 0, count, &p, 1, nullptr, nullptr);
  FreeObject(object);
  return ok ? 1 : 0;
}

}  // namespace

ObjectHandle IntersectObjectNodes(const ObjectRecord *a, const ObjectRecord *b, int mode, const CoordSys *cs) {
  if (!a || !b || !cs) return nullptr;
  // Any mode with both low bits set means all nodes: 3 becomes 7. Mode 6 has only the second bit
  // of the two and stays as it is, so it selects the common nodes like mode 2.
  if ((mode & 3) == 3) mode = 7;
  int operation;
  switch (mode) {
    case 1: operation = kTopoNodesCrossing; break;
    case 2: case 6: operation = kTopoNodesCommon; break;
    case 7: operation = kTopoNodesAll; break;
    default: return nullptr;  // modes 4 and 5 select no operation
  }
  SessionGuard g;
  if (!InitTopologySession(&g.s, 1, 1, cs, 2)) return nullptr;
  if (!AddObjectToTopology(g.s, a, 0, 1, 1, 0, 0, nullptr)) return nullptr;
  if (!AddObjectToTopology(g.s, b, 1, 2, 2, 0, 0, nullptr)) return nullptr;
  ObjectHandle line = nullptr;
  ObjectRecord *lr = nullptr;
  if (!NewObject(&line, &lr, kObjPolyline, 0)) return nullptr;
  NodeSink sink{lr};
  // The engine runs only when both groups hold geometry. Otherwise the polyline is returned
  // without nodes, which is a valid answer and not a failure.
  if (TopologyGroup1Count(g.s) > 0 && TopologyGroup2Count(g.s) > 0 &&
      !RunTopologyWithCallback(g.s, operation, AppendCrossingNode, &sink, nullptr)) {
    FreeObject(&line);
    return nullptr;
  }
  NormalizeObject(lr, 0);
  return line;
}

// Groups the inputs like IntersectObjectNodes, but returns the engine's one result object instead
// of gathering points through a callback.
ObjectHandle OverlayObjectNodes(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs) {
  if (!a || !b || !cs) return nullptr;
  SessionGuard g;
  if (!InitTopologySession(&g.s, 0, 1, cs, 2)) return nullptr;
  if (!AddObjectToTopology(g.s, a, 0, 1, 1, 0, 0, nullptr)) return nullptr;
  if (!AddObjectToTopology(g.s, b, 1, 2, 2, 0, 0, nullptr)) return nullptr;
  return RunSingle(g.s, kTopoOverlayNodes, 1);
}

ObjectHandle ConvexHullObject(const ObjectRecord *object, const CoordSys *cs) {
  if (!object || !cs) return nullptr;
  SessionGuard g;
  if (!InitTopologySession(&g.s, 1, 0, cs, 1)) return nullptr;
  if (!AddObjectToTopology(g.s, object, 0, 1, 1, 0, 0, nullptr)) return nullptr;
  ObjectHandle out = RunSingle(g.s, kTopoConvexHull, 1);
  // The hull covers the whole source region, so a centroid lying in the region also lies in the
  // hull and can be kept.
  if (out && object->type == kObjRegion && out->type == kObjRegion) {
    IntPoint c;
    if (GetObjectCentroid(object, &c)) SetObjectCentroid(out, &c, 1);
  }
  return out;
}

ObjectHandle SharedBoundaryObject(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs) {
  if (!a || !b || !cs) return nullptr;
  SessionGuard g;
  if (!InitTopologySession(&g.s, 0, 0, cs, 2)) return nullptr;
  if (!AddObjectToTopology(g.s, a, 0, 1, 1, 0, 0, nullptr) || !AddObjectToTopology(g.s, b, 0, 1, 2, 0, 0, nullptr))
    return nullptr;
  // The only RunSingle call that passes 0 for emptyRegion, so no empty region is asked for when
  // the areas share no boundary.
  return RunSingle(g.s, kTopoSharedBoundary, 0);
}

}  // namespace cv

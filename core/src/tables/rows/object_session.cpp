// Read and write sessions on object stores. Map files (kinds 1 and 5) are read and written
// through their spatial index; a store of no kind or of bounds only has no objects to read
// and takes none. Every write, replace and delete moves the store's change counter first,
// so that scans begun before it end instead of reading a changed index.
#include "tables/rows/object_session.h"
#include "tables/map_file/insert_plan.h"

#include <cstring>

#include "foundation/error_stack.h"
#include "tables/map_file/map_bulk_points.h"
#include "foundation/memory_handle.h"
#include "tables/rows/memory_object_store.h"
#include "tables/rows/object_store.h"
#include "foundation/message_ids.h"
#include "rect.h"

namespace cv {

namespace {

// Callers get one set of reads and writes over stores of different kinds: a session records its
// store and, for map files, the state of the map read or write, and the work then branches on the
// store's kind. A read session holds a snapshot of the store's change counter, which the writing
// calls move, and a filter that a rectangle search points at its own allocated record. Objects
// stored and removed are booked in the store's header, so it stays in step with the data. Begin
// must succeed before the other calls do anything useful, and End releases what Begin took.
SearchDisplayHooks g_searchDisplay;
int g_searchExtraPoints = 18;

// A rectangle grown by dx and dy on each side, every side kept within +-1e9 (the grid).
IntRect InflateClamped(const IntRect &r, std::int32_t dx, std::int32_t dy) {
  // The sums are formed in 64 bits because a side near the limit plus a large growth would
  // overflow 32 bits. For example 999999990 + 50 gives 1000000040, which is cut back to
  // 1000000000.
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(v < -1000000000 ? -1000000000 : v > 1000000000 ? 1000000000 : v);
  };
  if (dx < 0) dx = 0;
  if (dy < 0) dy = 0;
  return IntRect{clamp(static_cast<std::int64_t>(r.x1) - dx), clamp(static_cast<std::int64_t>(r.y1) - dy),
                 clamp(static_cast<std::int64_t>(r.x2) + dx), clamp(static_cast<std::int64_t>(r.y2) + dy)};
}

IntRect Union(const IntRect &a, const IntRect &b) {
  return IntRect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1, a.x2 > b.x2 ? a.x2 : b.x2,
                 a.y2 > b.y2 ? a.y2 : b.y2};
}

bool IsMapKind(const ObjectStore *s) {
  return s && (s->kind == kStoreMapFile || s->kind == kStoreNamedMapFile);
}

int RectFilter(const IntRect *rect, int, void *context) {
  // The mode is ignored: one overlap test serves whole blocks, single objects and the store's
  // bounds. The context must be an ObjectSearch that lives as long as the filter is in use.
  const auto *search = static_cast<const ObjectSearch *>(context);
  return rect && IntRectsOverlap(rect, &search->rect) ? 1 : 0;
}

// The counts, bounds and largest size after an object was stored.
void CountWritten(ObjectStore *s, const ObjectRecord *o) {
  // A collection is counted with the mask of its parts, other types with 0. The replace and delete
  // paths get the old mask back so that the same object can be taken off the counts again.
  std::uint16_t mask = 0;
  if (o->type == kObjCollection) GetCollectionPartMask(o, &mask);
  CountMapObject(&s->header, o->type, mask, 1);
  IntRect &b = s->header.bounds;
  // All-zero bounds mean that nothing is stored yet, so the first rectangle is taken as it is. A
  // union would drag in the origin: zero bounds and an object from 100 to 200 in x would give 0 to
  // 200. Deleting an object does not shrink the bounds here.
  if (IsIntRectZero(&b)) b = o->mbr;
  else b = Union(b, o->mbr);
  s->header.headerChanged = 1;
}

bool IsEmptyText(const ObjectRecord *o) {
  // The characters of a text are in nodeBlock, so a missing block and a leading zero byte both
  // mean no text.
  return o->type == kObjText && (!o->nodeBlock || static_cast<const char *>(o->nodeBlock)[0] == 0);
}

}  // namespace

void SetSearchDisplayHooks(const SearchDisplayHooks &hooks) { g_searchDisplay = hooks; }
const SearchDisplayHooks &GetSearchDisplayHooks() { return g_searchDisplay; }
// A negative width is stored as 0. A search measures its widening once, when it begins, so a new
// value affects later searches and not running ones.
void SetSearchExtraPoints(int points) { g_searchExtraPoints = points < 0 ? 0 : points; }
int SearchExtraPoints() { return g_searchExtraPoints; }

// Types not named here fall into class 3, texts and collections among them.
int ObjectCountClass(int type) {
  switch (type) {
    case kObjPoint: case kObjMultipoint: return 0;
    case kObjLine: case kObjArc: case kObjPolyline: return 1;
    case kObjRegion: case kObjRect: case kObjRoundrect: case kObjEllipse: return 2;
    default: return 3;
  }
}

// The session is cleared before the store is tested, so EndObjectRead may follow a failed begin. A
// map kind whose file is not open still begins; with mapBegun at 0 its reads then find nothing.
int BeginObjectRead(ObjectReadSession *session, ObjectStore *store) {
  if (!session) return 0;
  std::memset(session, 0, sizeof *session);
  if (!store) return 0;
  session->store = store;
  session->firstPending = 1;
  session->changeSnapshot = store->changeCount;
  session->nextMemoryRow = 0;
  if (IsMapKind(store) && store->map.file) {
    if (!BeginMapRead(&session->map, &store->map)) {
      EndObjectRead(session);
      return 0;
    }
    session->mapBegun = 1;
  }
  return 1;
}

int BeginObjectSearch(ObjectReadSession *session, ObjectStore *store, const IntRect *rect) {
  return BeginObjectSearchInWindow(session, store, rect, 0, 0, nullptr);
}

namespace {
int g_mapDrawingReads = 0;
}  // namespace

MapDrawingReads::MapDrawingReads() { ++g_mapDrawingReads; }
MapDrawingReads::~MapDrawingReads() { --g_mapDrawingReads; }
bool ReadingForMapDrawing() { return g_mapDrawingReads > 0; }

int BeginObjectSearchInWindow(ObjectReadSession *session, ObjectStore *store, const IntRect *rect,
                              long window, int inflate, const CoordTransform *display) {
  if (!rect || !BeginObjectRead(session, store)) return 0;
  void *block = nullptr;
  if (!falloc2(sizeof(ObjectSearch), &block, nullptr)) {
    // The session has already begun at this point, so a failed allocation must end it or the map
    // read would stay open.
    EndObjectRead(session);
    return 0;
  }
  session->search = static_cast<ObjectSearch *>(block);
  IntRect r = *rect;
  // The corners are put in order first because the widening moves x1 down and x2 up. With x
  // running from 50 to 10, a growth of 5 should give 5 to 55; without the swap it would give 45 to
  // 15.
  NormalizeIntRect(&r);
  session->search->window = window;
  const SearchDisplayHooks &h = g_searchDisplay;
  if (inflate && display && h.pixelsToWorld && h.halfLinePixels) {
    // Measured now: the same pixels cover more of the map the further out it is zoomed.
    const std::int32_t pixels = h.halfLinePixels(window, g_searchExtraPoints);
    std::int32_t wx = 0, wy = 0;
    if (pixels > 0 && h.pixelsToWorld(window, display, pixels, &wx, &wy)) {
      session->search->inflateX = wx;
      session->search->inflateY = wy;
      r = InflateClamped(r, wx, wy);
    }
  }
  session->search->rect = r;
  session->filter = RectFilter;
  session->filterContext = session->search;
  return 1;
}

void EndObjectRead(ObjectReadSession *session) {
  if (!session) return;
  // The hook gets the session while it is still filled in, so the clearing comes last. It also
  // runs for a session that never read an object and cannot count on a read having happened.
  if (session->store && session->store->kind == kStoreRemote) {
    const ObjectStoreKindOps *ops = GetObjectStoreKindOps(kStoreRemote);
    if (ops && ops->endRead) ops->endRead(session);
  }
  if (session->mapBegun) EndMapRead(&session->map);
  if (session->search) {
    void *block = session->search;
    ffree2(&block);
  }
  std::memset(session, 0, sizeof *session);
}

// The filter of a search is replaced, not combined with the new one; its ObjectSearch stays with
// the session until EndObjectRead frees it. The new context remains the caller's and must outlive
// the reads.
void SetObjectReadFilter(ObjectReadSession *session, MapRectFilter filter, void *context) {
  if (!session) return;
  session->filter = filter;
  session->filterContext = context;
}

int ReadNextObject(ObjectReadSession *session, int withData, ObjectRecord *object) {
  if (!session || !session->store || !object) return 0;
  ObjectStore *s = session->store;
  // The counter moves even for a write that is then refused as empty, so such a write ends the
  // scan too.
  if (s->changeCount != session->changeSnapshot) return 0;
  if (session->firstPending) {
    session->firstPending = 0;
    // On the first read the filter sees the bounds of the whole store, in mode 0. A search lying
    // outside them ends here without looking at a node or the index.
    if (session->filter && !session->filter(&s->header.bounds, 0, session->filterContext)) {
      // A snapshot one below the counter cannot match it, so later calls stop at the test above.
      // With the counter at 7 the snapshot becomes 6.
      session->changeSnapshot = s->changeCount - 1;  // the scan is over
      return 0;
    }
  }
  if (s->kind == kStoreMemory)
    return ReadNextMemoryObject(s, &session->nextMemoryRow, session->filter,
                                session->filterContext, object);
  if (s->kind == kStoreRemote) {
    const ObjectStoreKindOps *ops = GetObjectStoreKindOps(kStoreRemote);
    return ops && ops->readNext ? ops->readNext(session, withData, object) : 0;
  }
  if (!session->mapBegun) return 0;
  int code = 0;
  return ReadNextMapObject(&session->map, &s->map, withData, session->filter,
                           session->filterContext, object, &code);
}

int ReadObjectOfRow(ObjectReadSession *session, std::uint32_t row, int withData,
                    ObjectRecord *object) {
  // Row numbers start at 1. Unlike ReadNextObject, this does not look at the change counter, so a
  // write to the store does not end reading by row.
  if (!session || !session->store || !object || row < 1) return 0;
  ObjectStore *s = session->store;
  if (s->kind == kStoreMemory)
    return ReadMemoryObjectOfRow(s, row, session->filter, session->filterContext, object);
  if (s->kind == kStoreRemote) {
    const ObjectStoreKindOps *ops = GetObjectStoreKindOps(kStoreRemote);
    return ops && ops->readRow ? ops->readRow(session, row, withData, object) : 0;
  }
  if (!session->mapBegun || !s->getPosition) return 0;
  int code = 0;
  return ReadMapObjectOfRow(&session->map, &s->map, row, withData, s->getPosition,
                            s->positionContext, session->filter, session->filterContext, object,
                            &code);
}

// A map kind must have its file open here, whereas BeginObjectRead accepts it and reads nothing.
// mapBegun is set after BeginMapWrite has succeeded, so that EndObjectWrite does not end a map
// write that never began.
int BeginObjectWrite(ObjectWriteSession *session, ObjectStore *store) {
  if (!session) return 0;
  std::memset(session, 0, sizeof *session);
  if (!store) return 0;
  session->store = store;
  if (IsMapKind(store)) {
    if (!store->map.file || !BeginMapWrite(&session->map, &store->map)) {
      EndObjectWrite(session);
      return 0;
    }
    session->mapBegun = 1;
  }
  return 1;
}

void EndObjectWrite(ObjectWriteSession *session) {
  if (!session) return;
  if (session->mapBegun) EndMapWrite(&session->map);
  std::memset(session, 0, sizeof *session);
}

int WriteObject(ObjectWriteSession *session, const ObjectRecord *object, std::uint32_t row) {
  if (!session || !session->store || !object || row < 1) return 0;
  ObjectStore *s = session->store;
  ++s->changeCount;
  if (IsEmptyText(object)) return 1;
  if (IsObjectEmpty(object)) {
    PostError(4, kMsgEmptyObjectRefused, nullptr, nullptr);
    return 0;
  }
  if (s->kind == kStoreMemory) {
    // A table kept in memory keeps the object in the row's own node.
    if (!WriteMemoryObject(s, object, row, MemoryStoreSharesRows(s) ? -3 : -1)) return 0;
    // Booked after the object is stored, so that one that could not be written is not counted.
    CountWritten(s, object);
    return 1;
  }
  if (!session->mapBegun || !s->setPosition) return 0;
  if (!InsertMapObject(&session->map, &s->map, &s->header, object, row, s->setPosition,
                       s->positionContext))
    return 0;
  CountWritten(s, object);
  return 1;
}

int WritePointObjects(ObjectWriteSession *session, MapBulkPoints *points, const ObjectRecord *const *like) {
  const std::size_t count = points ? points->Size() : 0;
  // Having no points is a success whatever the session is; with points to write, a missing session
  // or map write gives 0.
  if (!session || !session->store || !session->mapBegun || count == 0) return count == 0;
  ObjectStore *s = session->store;
  // Building from the leaves up needs an index still at depth 0. A deeper one is refused before
  // the change counter moves, so running scans go on.
  if (!s->setPosition || s->map.depth != 0) return 0;
  ++s->changeCount;
  if (!BuildMapIndexFromPointStore(&session->map, &s->map, &s->header, points, like, s->setPosition,
                                   s->positionContext))
    return 0;
  CountMapObject(&s->header, kObjPoint, 0, static_cast<int>(count));
  IntRect &b = s->header.bounds;
  // The root rectangle of the new index stands for all the points, which saves a union for each of
  // them.
  b = IsIntRectZero(&b) ? s->map.rootRect : Union(b, s->map.rootRect);
  s->header.headerChanged = 1;
  return 1;
}

void PlanObjectWrite(ObjectWriteSession *session, const ObjectRecord *object) {
  if (!session || !session->store || !session->mapBegun || !object) return;
  // WriteObject does not pass these objects to InsertMapObject, so planning them would prepare for
  // inserts that never come.
  if (IsEmptyText(object) || IsObjectEmpty(object)) return;
  PlanMapInsert(&session->map, &session->store->map, &object->mbr);
}

int ReplaceObject(ObjectWriteSession *session, const ObjectRecord *object, std::uint32_t row) {
  if (!session || !session->store || !object || row < 1) return 0;
  ObjectStore *s = session->store;
  ++s->changeCount;
  if (IsEmptyText(object)) return 1;
  if (IsObjectEmpty(object)) {
    PostError(4, kMsgEmptyObjectRefused, nullptr, nullptr);
    return 0;
  }
  int had = 0, oldType = 0;
  std::uint16_t oldMask = 0;
  if (s->kind == kStoreMemory) {
    if (!ReplaceMemoryObject(s, object, row, -2, &had, &oldType, &oldMask)) return 0;
    // The old object leaves the counts under its own type and the new one enters under its own: a
    // line replacing a point takes one point off and adds one line. A row that had no object takes
    // nothing off.
    if (had) CountMapObject(&s->header, oldType, oldMask, -1);
    CountWritten(s, object);
    return 1;
  }
  if (!session->mapBegun || !s->setPosition || !s->getPosition) return 0;
  if (!DeleteMapObject(&session->map, &s->map, &s->header, row, s->getPosition,
                       s->positionContext, &had, &oldType, &oldMask))
    return 0;
  if (had) {
    // The old record is gone, so the row's position is cleared before the insert sets a new one.
    // If the insert fails, the row has no object rather than a position that leads to a deleted
    // record.
    s->setPosition(row, 0, s->positionContext);
    CountMapObject(&s->header, oldType, oldMask, -1);
  }
  if (!InsertMapObject(&session->map, &s->map, &s->header, object, row, s->setPosition,
                       s->positionContext))
    return 0;
  CountWritten(s, object);
  return 1;
}

int DeleteObject(ObjectWriteSession *session, std::uint32_t row) {
  if (!session || !session->store) return 0;
  ObjectStore *s = session->store;
  ++s->changeCount;
  if (s->kind == kStoreMemory) {
    int had = 0, oldType = 0;
    std::uint16_t oldMask = 0;
    if (!DeleteMemoryObject(s, row, &had, &oldType, &oldMask)) return 0;
    if (had) CountMapObject(&s->header, oldType, oldMask, -1);
    return 1;
  }
  if (!session->mapBegun || !s->getPosition) return 1;
  std::uint32_t position = 0;
  // A row without a position has nothing to remove, which is a success, although the change
  // counter has already moved.
  if (!s->getPosition(row, &position, s->positionContext)) return 1;
  int had = 0, oldType = 0;
  std::uint16_t oldMask = 0;
  if (!DeleteMapObject(&session->map, &s->map, &s->header, row, s->getPosition,
                       s->positionContext, &had, &oldType, &oldMask))
    return 0;
  if (had) {
    if (s->setPosition) s->setPosition(row, 0, s->positionContext);
    CountMapObject(&s->header, oldType, oldMask, -1);
  }
  return 1;
}

int ComputeObjectStoreExtent(ObjectStore *store, IntRect *out) {
  if (!out) return 1;
  IntRect r{0, 0, 0, 0};
  bool got = false;
  // A store whose use cannot begin is treated like an empty one, and the caller gets the default
  // area instead of an error.
  if (store && BeginObjectStoreUse(store, 1)) {
    if (IsMapKind(store) && store->map.file) got = GetMapIndexExtent(&store->map, &r) != 0;
    else got = GetObjectStoreBounds(store, &r) != 0;
    EndObjectStoreUse(store);
  }
  // The zero test comes on top of the result of the call, so an empty store never yields a
  // zero-sized area at the origin.
  if (!got || IsIntRectZero(&r)) r = IntRect{-1000000, -1000000, 1000000, 1000000};
  *out = r;
  return 1;
}

}  // namespace cv

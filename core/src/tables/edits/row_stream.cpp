// Rows written straight into the files of a table being made. The data file is held open
// for appending and the object store for writing for the whole stream: each row's record
// is appended as it comes, and its object goes into the map file's index at once (through
// the shared file cache), so a copy holds one row at a time whatever the number of rows.
// An object goes into the index one row
// late: its descent is made when it comes and its leaf asked of the memory, which brings it
// while the next row is read and its values written. The bytes are those a save of the same
// rows as pending edits writes (records appended in row order, objects inserted in row order).
// A copy whose objects are all plain points, enough of them for the index's depth to tell,
// keeps them until the end instead (in bounded memory, the rest in working files:
// MapBulkPoints) and writes them with the index built from its leaves up
// (BuildMapIndexFromPointStore): the data file and the objects' records are the same, the
// records' leaves and so their positions, and the index nodes, are those of that build.
#include <cstring>
#include <new>
#include <vector>

#include "tables/edits/edit_store_internal.h"
#include "foundation/error_stack.h"
#include "tables/map_file/insert_plan.h"
#include "tables/map_file/map_bulk_points.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/row_stream.h"
#include "tables/sources/table_source.h"
#include "foundation/vfile.h"

namespace cv {

struct RowStream {
  TableStorage *storage = nullptr;
  int sourceOpen = 0;
  int objectsInUse = 0;
  int writing = 0;
  int failed = 0;  // a row or object that did not reach the files
  ObjectWriteSession write{};
  ObjectHandle held = nullptr;  // the object of the row before, not yet inserted
  std::int32_t heldRow = 0;     // its row; 0 when none is held
  // While the copy's objects are all plain points: the points, and the objects their
  // records take everything but place and row from.
  bool collecting = false;
  MapBulkPoints points{MapBulkMemoryPoints()};
  std::vector<ObjectHandle> likes;
  // The values of a deleted row's record, made at the first.
  FieldDef *empty = nullptr;
  int emptyCount = 0;
};

namespace {

std::size_t g_bottomUpPoints = 0;  // 0: the default
constexpr std::size_t kBottomUpPoints = 8192;
// Distinct point objects a copy keeps before it goes back to one-by-one insertion.
constexpr std::size_t kMostLikes = 32;

}  // namespace

void SetBottomUpIndexPoints(std::size_t points) { g_bottomUpPoints = points; }

namespace {

bool HasObjectFiles(const TableStorage *s) {
  return s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile;
}

// Inserts the object held back, if any. A plain point's record is kept for the next
// object to be copied into; anything that owns storage is let go.
int WriteHeldObject(RowStream *st) {
  if (!st->heldRow) return 1;
  const int ok = WriteObject(&st->write, st->held, static_cast<std::uint32_t>(st->heldRow));
  st->heldRow = 0;
  const ObjectRecord *o = st->held;
  if (o->type != kObjPoint || o->nodeBlock || o->zBlock || o->mBlock) FreeObject(&st->held);
  return ok;
}

// A point whose record a bulk build writes as one-by-one insertion would: nothing but a
// place and the fields it shares with other points.
bool IsPlainPoint(const ObjectRecord *o) {
  return o->type == kObjPoint && !o->nodeBlock && !o->zBlock && !o->mBlock && !o->hasZ && !o->hasM &&
         !o->partHandles[0] && !o->partHandles[1] && !o->partHandles[2] && o->mbr.x1 == o->u.point.x &&
         o->mbr.x2 == o->u.point.x && o->mbr.y1 == o->u.point.y && o->mbr.y2 == o->u.point.y;
}

// The object with its place, row and the union's bytes past a point cleared: two points
// that differ in nothing else give the same record at the same place.
void PointWithoutPlace(const ObjectRecord *o, ObjectRecord *out) {
  std::memcpy(out, o, sizeof *out);
  out->mbr = IntRect{0, 0, 0, 0};
  out->rowId = 0;
  std::memset(&out->u, 0, sizeof out->u);
  std::memcpy(&out->u.point, &o->u.point, sizeof o->u.point);
  out->u.point.x = 0;
  out->u.point.y = 0;
}

void DropCollected(RowStream *st) {
  for (ObjectHandle &h : st->likes) FreeObject(&h);
  st->likes.clear();
  st->points.Clear();
  st->collecting = false;
}

// Keeps a plain point for the build at the end; false when it cannot be kept.
bool CollectPoint(RowStream *st, std::int32_t rowId, const ObjectRecord *object) {
  if (!IsPlainPoint(object)) return false;
  ObjectRecord key;
  PointWithoutPlace(object, &key);
  std::size_t like = st->likes.size();
  for (std::size_t k = st->likes.size(); k-- > 0;) {
    if (std::memcmp(LockObject(st->likes[k]), &key, sizeof key) == 0) {
      UnlockObject(st->likes[k]);
      like = k;
      break;
    }
    UnlockObject(st->likes[k]);
  }
  if (like == st->likes.size()) {
    if (like == kMostLikes) return false;
    ObjectHandle h = nullptr;
    ObjectRecord *r = nullptr;
    if (!NewObject(&h, &r, kObjPoint, 0)) return false;
    std::memcpy(r, &key, sizeof key);
    UnlockObject(h);
    try {
      st->likes.push_back(h);
    } catch (const std::bad_alloc &) {
      FreeObject(&h);
      return false;
    }
  }
  try {
    // Without room to keep it the points go in one by one.
    return st->points.Add(MapBulkPoint{object->u.point.x, object->u.point.y, static_cast<std::uint32_t>(rowId),
                                       static_cast<std::uint32_t>(like), 0});
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// The points kept so far go in one by one, in their order (the bytes the copy writes when
// it keeps none), and the copy keeps no more.
int InsertCollected(RowStream *st) {
  int ok = 1;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  if (st->points.Size() > 0 && !NewObject(&h, &o, kObjPoint, 0)) ok = 0;
  if (ok && !st->points.Rewind()) ok = 0;
  MapBulkPoint p{};
  for (int got = 0; ok && (got = st->points.Next(&p)) != 0;) {
    if (got < 0) {
      ok = 0;
      break;
    }
    std::memcpy(o, LockObject(st->likes[p.like]), sizeof *o);
    UnlockObject(st->likes[p.like]);
    o->u.point.x = p.x;
    o->u.point.y = p.y;
    o->mbr = IntRect{p.x, p.y, p.x, p.y};
    o->rowId = p.row;
    ok = WriteObject(&st->write, o, p.row);
  }
  if (o) std::memset(o, 0, sizeof *o);  // shares nothing it could free
  if (h) FreeObject(&h);
  DropCollected(st);
  return ok;
}

// The points kept, at the end of the copy: built from the leaves up when there are enough
// of them, else one by one.
int WriteCollected(RowStream *st) {
  if (!st->collecting) return 1;
  const std::size_t least = g_bottomUpPoints ? g_bottomUpPoints : kBottomUpPoints;
  if (st->points.Size() < least) return InsertCollected(st);
  // At most kMostLikes of them.
  const ObjectRecord *likes[kMostLikes];
  std::size_t n = 0;
  for (ObjectHandle h : st->likes) likes[n++] = LockObject(h);
  const int ok = WritePointObjects(&st->write, &st->points, likes);
  for (ObjectHandle h : st->likes) UnlockObject(h);
  DropCollected(st);
  return ok;
}

// Ends what the stream holds open; 1 when every file took its bytes.
int CloseStream(RowStream *st) {
  TableStorage *s = st->storage;
  int ok = 1;
  DropCollected(st);
  st->heldRow = 0;
  if (st->held) FreeObject(&st->held);
  if (st->writing) EndObjectWrite(&st->write);
  st->writing = 0;
  if (st->objectsInUse && !EndObjectStoreUse(&s->objects)) ok = 0;
  st->objectsInUse = 0;
  if (HasObjectFiles(s) && !ReleaseMapFileImage(&s->objects.map)) ok = 0;
  if (HasObjectFiles(s) && !ReleaseRowPositionImage(&s->objects.rowPositions)) ok = 0;
  if (st->sourceOpen && !ReleaseTableSource(&s->source)) ok = 0;
  st->sourceOpen = 0;
  return ok;
}

}  // namespace

RowStream *BeginRowStream(TableStorage *s) {
  if (!s || s->editStore) return nullptr;
  auto *st = new (std::nothrow) RowStream;
  if (!st) return nullptr;
  st->storage = s;
  StartSaveSteps();
  int ok = TakeSaveStep() && OpenTableSource(s, &s->source, 2);
  st->sourceOpen = ok;
  if (ok && HasObjectFiles(s)) {
    ok = BeginObjectStoreUse(&s->objects, 2);
    st->objectsInUse = ok;
    // The file is written all over, at random places: its blocks stay in the shared file
    // cache alone, not also in a cache of its own (nor held whole, which would grow with
    // the rows).
    if (ok && VFileCacheActive()) KeepMapBlocksInFileCache(&s->objects.map);
    // Points kept for the bulk build past those memory holds go to working files beside
    // the map file.
    char mapPath[kMaxPath];
    if (ok && s->objects.map.file && VFileGetPath(s->objects.map.file, mapPath) >= 0) st->points.SetWorkBeside(mapPath);
    if (ok) ok = st->writing = BeginObjectWrite(&st->write, &s->objects);
    // Into a map file that holds no object yet, points may be kept for a bulk build.
    st->collecting = ok && s->objects.map.depth == 0;
  }
  if (!ok) {
    CloseStream(st);
    delete st;
    return nullptr;
  }
  return st;
}

int StreamRowValues(RowStream *st, const FieldDef *values, std::int32_t *rowId) {
  if (!st || !values || !rowId) return 0;
  *rowId = 0;
  if (TakeSaveStep() && AppendSourceRecord(&st->storage->source, const_cast<FieldDef *>(values), rowId) &&
      *rowId > 0)
    return 1;
  st->failed = 1;
  return 0;
}

int StreamDeletedRow(RowStream *st, std::int32_t *rowId) {
  if (!st || !rowId) return 0;
  *rowId = 0;
  TableStorage *s = st->storage;
  if (!st->empty) {
    st->empty = NewColumnBuffers(s, &st->emptyCount);
    if (!st->empty && s->fieldCount > 0) {
      st->failed = 1;
      return 0;
    }
  }
  if (TakeSaveStep() && AppendSourceRecord(&s->source, st->empty, rowId) && *rowId > 0 && TakeSaveStep() &&
      DeleteSourceRecord(&s->source, *rowId))
    return 1;
  st->failed = 1;
  return 0;
}

int StreamRowObject(RowStream *st, std::int32_t rowId, const ObjectRecord *object) {
  if (!st || !st->writing || rowId < 1 || !object) return 0;
  if (!TakeSaveStep()) {
    st->failed = 1;
    return 0;
  }
  if (st->collecting) {
    if (CollectPoint(st, rowId, object)) return 1;
    if (!InsertCollected(st)) {
      st->failed = 1;
      return 0;
    }
  }
  // A new row has no object to replace. The object of the row before goes in first.
  if (!WriteHeldObject(st)) {
    st->failed = 1;
    return 0;
  }
  if (st->held && !CopyObject(object, st->held)) FreeObject(&st->held);
  else if (!st->held) st->held = DuplicateObject(object);
  if (!st->held) {
    if (WriteObject(&st->write, object, static_cast<std::uint32_t>(rowId))) return 1;
    st->failed = 1;
    return 0;
  }
  st->heldRow = rowId;
  PlanObjectWrite(&st->write, st->held);
  return 1;
}

int EndRowStream(RowStream *st, int finish) {
  if (!st) return 0;
  TableStorage *s = st->storage;
  int ok = !st->failed;
  if (ok && finish && (!WriteHeldObject(st) || !WriteCollected(st))) ok = 0;
  if (!CloseStream(st)) ok = 0;
  if (st->empty) FreeColumnBuffers(&st->empty, st->emptyCount);
  delete st;
  if (ok && finish) {
    if (!TakeSaveStep() || VFileFlushBlocks(-1) < 0) ok = 0;
    // A write the system kept back may fail only at the close.
    const bool mapped = HasObjectFiles(s);
    for (int handle : {s->source.file, mapped ? s->objects.map.file : 0,
                       mapped && (s->objects.flags & kStoreHasRowPositions) ? s->objects.rowPositions.file : 0})
      if (ok && handle > 0 && VFileCloseOsIfOpen(handle) < 0) ok = 0;
  }
  s->changeStamp = NextTableChangeStamp();
  return ok;
}

}  // namespace cv

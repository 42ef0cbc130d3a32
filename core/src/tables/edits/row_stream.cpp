// Rows written straight into the files of a table being made. The data file is held open
// for appending and the object store for writing for the whole stream: each row's record
// is appended as it comes, and its object goes into the map file's index at once (the
// map file held whole in memory while there is room, written in long runs at the end), so
// a copy holds one row at a time besides that image. An object goes into the index one row
// late: its descent is made when it comes and its leaf asked of the memory, which brings it
// while the next row is read and its values written. The bytes are those a save of the same
// rows as pending edits writes (records appended in row order, objects inserted in row order).
#include <new>

#include "edit_store_internal.h"
#include "error_stack.h"
#include "insert_plan.h"
#include "map_file.h"
#include "object_record.h"
#include "object_session.h"
#include "object_store.h"
#include "open_tables.h"
#include "row_stream.h"
#include "table_source.h"
#include "vfile.h"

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
};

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

// Ends what the stream holds open; 1 when every file took its bytes.
int CloseStream(RowStream *st) {
  TableStorage *s = st->storage;
  int ok = 1;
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
    // The file is written all over, at random places: it is held whole in memory and
    // reaches the disk in long runs when the stream ends. Without room for that, while
    // the shared file cache holds it (the copy gives that cache room for it): its blocks
    // go there once, not also into a cache of its own.
    if (ok && !HoldMapFileImage(&s->objects.map) && VFileCacheActive()) KeepMapBlocksInFileCache(&s->objects.map);
    // So are the row positions, which a leaf's split rewrites for rows all over.
    if (ok && s->objects.rowPositions.file) HoldRowPositionImage(&s->objects.rowPositions);
    if (ok) ok = st->writing = BeginObjectWrite(&st->write, &s->objects);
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

int StreamRowObject(RowStream *st, std::int32_t rowId, const ObjectRecord *object) {
  if (!st || !st->writing || rowId < 1 || !object) return 0;
  // A new row has no object to replace. The object of the row before goes in first.
  if (!TakeSaveStep() || !WriteHeldObject(st)) {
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
  if (ok && finish && !WriteHeldObject(st)) ok = 0;
  if (!CloseStream(st)) ok = 0;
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

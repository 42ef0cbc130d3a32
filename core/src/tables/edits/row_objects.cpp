// Storing objects into table rows: a copy of the object goes into the row's edit (a new
// row is appended when no row is given), and ClearRowObject queues the removal of a
// row's object. Both run inside the table-edit machinery, so the table's files change
// only when the edits are saved.
#include "tables/edits/edit_store.h"

#include <algorithm>
#include <cstdio>

#include "coordsys/object_extent.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/table_hooks.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

TableStorage *ObjectStorage(TableRecord *t) {
  TableStorage *s = GetTableSourceRecord(t);
  if (!s && t && t->memberCount > 0) s = t->members[0];
  return s;
}

}  // namespace

int StoreRowObjectEx(TableRecord *t, std::int32_t rowId, const ObjectRecord *object, int editFlag,
                     const ObjectRecord * /*second*/, std::int32_t /*editExtra*/,
                     int /*notifyMode*/) {
  if (!t || !object) return 0;
  if (object->type == kObjFrame && t->tableType != kTableLayout) {
    PostError(4, kMsgFrameOutsideLayout, nullptr, nullptr);
    return 0;
  }
  TableStorage *s = ObjectStorage(t);
  if (!s || !HasObjectStore(&s->objects) || s->objects.kind == kStoreBoundsOnly) {
    PostError(4, kMsgTableHasNoObjects, nullptr, nullptr);
    return 0;
  }
  // A new row and its object are one operation (one undo, one fast-edit save).
  TableOperationScope operation(editFlag);
  if (!MarkTableEdited(s, editFlag)) return operation.End(0);
  if (rowId == 0) {
    if (t->access != kAccessWritable || s->access != kAccessWritable) {
      PostError(4, kMsgTableCannotChange, nullptr, nullptr);
      return operation.End(0);
    }
    if (!CopyRows(t, nullptr, 0, nullptr, 0, &rowId) || rowId < 1) return operation.End(0);
  }
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) {
    EndTableOperationStatus(s);
    return operation.End(0);
  }
  ObjectRecord *o = LockObject(copy);
  o->rowId = static_cast<std::uint32_t>(rowId);
  const int ok = ApplyRowEdit(s, rowId, kEditStoreObject, nullptr, o);
  UnlockObject(copy);
  FreeObject(&copy);
  if (ok) {
    TableEvents().storageRowsChanged.Notify(s);
  }
  return operation.End(ok);
}

int StoreRowObject(TableRecord *t, std::int32_t rowId, const ObjectRecord *object, int editFlag,
                   const ObjectRecord *second, std::int32_t editExtra) {
  return StoreRowObjectEx(t, rowId, object, editFlag, second, editExtra, 0);
}

void PostObjectPastTableBounds(const TableRecord *table, const CoordSys *cs) {
  DblRect b{};
  GetCoordSysBoundsInUnits(cs, &b, CoordSysUnits(cs));
  char bounds[160];
  std::snprintf(bounds, sizeof bounds, " (%.10g, %.10g) (%.10g, %.10g)", std::min(b.x1, b.x2), std::min(b.y1, b.y2),
                std::max(b.x1, b.x2), std::max(b.y1, b.y2));
  PostError(4, kMsgObjectBeyondProjection, table ? table->name : "", bounds);
}

int ObjectFitsTable(const TableRecord *table, const ObjectRecord *object, const CoordTransform *t) {
  if (!object || !t) return 1;
  if (!ObjectStorableIn(object, &t->first, &t->second)) {
    PostError(4, kMsgObjectBeyondProjection, table ? table->name : "", nullptr);
    return 0;
  }
  if (ObjectFitsSecondGrid(object, t)) return 1;
  PostObjectPastTableBounds(table, &t->second);
  return 0;
}

int ClearRowObject(TableRecord *t, std::int32_t rowId, int editFlag) {
  TableStorage *s = ObjectStorage(t);
  if (!s || rowId < 1) return 0;
  if (!MarkTableEdited(s, editFlag)) return 0;
  return ApplyRowEdit(s, rowId, kEditDeleteObject, nullptr, nullptr);
}

}  // namespace cv

// The editing target: the table and the rows the object-processing commands work on.
// One process-wide record; the table is set only together with a non-empty row list, and
// the record is cleared when its last row goes.
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"

namespace cv {

namespace {

// Apart from their defaults, table and owner are set to the same pointer, and count rises by one
// for each id put in rows, so it can be read without walking the list.
struct EditTarget {
  TableRecord *table = nullptr;
  TableRecord *owner = nullptr;
  RowIdList rows = nullptr;
  std::int32_t count = 0;
};
EditTarget g_target;

// The list is freed before the record is reset, since the reset overwrites the pointer to it.
void ClearTarget() {
  if (g_target.rows) ffree2(&g_target.rows);
  g_target = EditTarget{};
}

// The windows that show the target's table mark it anew.
void TellTargetChanged(TableRecord *table) {
  if (table) TableEvents().editTargetChanged.Notify(table);
}

// A table without a source record of its own is traced through its last member; the answer is the
// table that owns the storage found, or null.
TableRecord *ObjectTableOf(const TableRecord *t) {
  if (!t) return nullptr;
  TableStorage *s = GetTableSourceRecord(t);
  if (!s && t->memberCount > 0) s = t->members[t->memberCount - 1];
  return s ? GetOwnerTable(s) : nullptr;
}

}  // namespace

int HasEditTarget() { return g_target.rows != nullptr; }
std::int32_t GetEditTargetCount() { return g_target.count; }
TableRecord *GetEditTargetTable() { return g_target.table; }
TableRecord *GetEditTargetTableId() { return g_target.owner; }
const RowIdList *GetEditTargetRows() { return g_target.rows ? &g_target.rows : nullptr; }

int IsEditTargetRow(const TableRecord *t, std::int32_t rowId) {
  if (!g_target.table || !t) return 0;
  // The row matches when the target is t itself or the table t's objects come from.
  if (ObjectTableOf(t) != g_target.table && t != g_target.table) return 0;
  return RowIdListContains(&g_target.rows, rowId);
}

int AddEditTargetRows(TableRecord *t, const RowIdList *rows) {
  if (!t) return 0;
  if (!g_target.table && rows && RowIdListCount(rows) > 0) {
    if (!RowIdListCreate(&g_target.rows)) return 0;
    g_target.table = t;
    g_target.owner = t;
  }
  // While a target is set, rows of another table are ignored and this still counts as success: the
  // first table keeps the target until it is cleared.
  if (t != g_target.table || !rows) return 1;
  RowIdCursor c;
  int ok = 1;
  for (std::int32_t id = RowIdListNext(rows, 1, &c); id >= 0; id = RowIdListNext(rows, 0, &c)) {
    // Ids already held are skipped so that count stays the number of distinct rows: adding 5 and 7
    // to a target of 3 and 5 adds only 7 and gives 3.
    if (RowIdListContains(&g_target.rows, id)) continue;
    if (!RowIdListAdd(&g_target.rows, id)) {
      ok = 0;
      break;
    }
    ++g_target.count;
  }
  TellTargetChanged(t);
  return ok;
}

int RemoveEditTargetRows(TableRecord *t, const RowIdList *rows) {
  if (!t || t != g_target.table || !rows || RowIdListCount(rows) == 0) return 1;
  RowIdCursor c;
  for (std::int32_t id = RowIdListNext(rows, 1, &c); id >= 0; id = RowIdListNext(rows, 0, &c)) {
    if (!RowIdListContains(&g_target.rows, id)) continue;
    // With rows 4 and 9 held, removing both takes 4 off the list (count 1), then 9 brings count to
    // 0 and the whole record goes. The return is needed because the list no longer exists;
    // listeners are told after the clearing, so they find no target.
    if (--g_target.count < 1) {
      ClearTarget();
      TellTargetChanged(t);
      return 1;
    }
    RowIdListRemove(&g_target.rows, id);
  }
  TellTargetChanged(t);
  return 1;
}

int ClearEditTarget(TableRecord *t) {
  if (g_target.table && g_target.table == t) {
    ClearTarget();
    TellTargetChanged(t);
  }
  return 1;
}

int CollectTargetRows(TableRecord *t, const RowIdList *rows, RowIdList *out) {
  if (!t || !rows || !out) return 0;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, t)) return 0;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  // One object serves as the buffer for every row read. If it cannot be made, the loop starts at
  // -1 and only the cleanup runs.
  int ok = NewObject(&h, &o, kObjPoint, 0);
  RowIdCursor c;
  for (std::int32_t id = ok ? RowIdListNext(rows, 1, &c) : -1; id >= 0;
       id = RowIdListNext(rows, 0, &c)) {
    // A row that cannot be read is passed over without failing the call.
    if (!RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 0, o)) continue;
    if (o->type == kObjText || o->type == kObjFrame || o->type == 0) continue;
    if (!RowIdListAdd(out, id)) {
      ok = 0;
      break;
    }
  }
  if (h) FreeObject(&h);
  RowCursorClose(&cursor);
  return ok;
}

// The count is handed out even when the answer is 0, so the caller can tell no rows from too many.
int CheckTargetCount(int severalAllowed, std::int32_t *count) {
  if (count) *count = g_target.count;
  return g_target.count > 0 && (severalAllowed || g_target.count == 1);
}

int ForEachTargetRow(int withData, int (*callback)(ObjectRecord *object, void *context),
                     void *context) {
  if (!g_target.table || !callback) return 0;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, g_target.table)) return 0;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  int ok = NewObject(&h, &o, kObjPoint, 0);
  RowIdCursor c;
  for (std::int32_t id = ok ? RowIdListNext(&g_target.rows, 1, &c) : -1; id >= 0;
       id = RowIdListNext(&g_target.rows, 0, &c)) {
    if (!RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), withData, o)) continue;
    // The callback gets the same record each time, overwritten by the next read, so it must copy
    // what it keeps. Returning 0 ends the walk early, yet the result stays 1.
    if (!callback(o, context)) break;
  }
  if (h) FreeObject(&h);
  RowCursorClose(&cursor);
  return ok;
}

}  // namespace cv

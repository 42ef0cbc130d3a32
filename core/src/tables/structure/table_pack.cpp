// Packing a table: its data file without the deleted rows (data), its object file without
// the room that deleted and replaced objects left (graphic), or both.
//
// The packed table is written beside the table (table_rewrite.h), row by row from the
// table's own files (a table with unsaved edits is refused, so the files are what the
// user sees), and saved; only then do its data, object and row-position files take the
// places of the table's, all or nothing. Packing the objects alone
// keeps every row number (deleted rows stay deleted); packing the data renumbers the rows.
// Column indexes are built again for the new row numbers.
#include <cstring>
#include <string>
#include <vector>

#include "coordsys.h"
#include "edit_store.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "object_record.h"
#include "object_store.h"
#include "open_tables.h"
#include "paths.h"
#include "progress_meter.h"
#include "row_edit.h"
#include "row_fetch.h"
#include "table_indexes.h"
#include "table_source.h"
#include "table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "tables/structure/table_rewrite.h"
#include "vfile.h"

namespace cv {

namespace {

// Writes the rows (and objects) of the storage into the empty table `copy`.
int CopyRowsRaw(TableRecord *table, TableStorage *s, TableRecord *copy, int parts) {
  TableStorage *c = copy->members[0];
  c->undoOff = 1;
  if (!MarkTableEdited(c, 0)) return 0;
  if (!OpenTableSource(s, &s->source, 1)) return 0;
  RowCursor cursor{};
  const bool objects = HasObjectStore(&s->objects) && table->objectMember;
  int ok = !objects || RowCursorOpen(&cursor, table);
  const std::int32_t rows = SourceRowCount(&s->source);
  std::int32_t next = 0;
  for (std::int32_t r = 1; r <= rows && ok; ++r) {
    // The user's break, or a request from outside to end the run, stops the pack: the
    // table stays as it was.
    if (PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      ok = 0;
      break;
    }
    const bool live = ReadSourceRecord(&s->source, s->fields, r) != 0;
    if (!live && (parts & kPackData)) continue;
    const std::int32_t id = ++next;
    if (!live) {
      // Packing the objects alone keeps the row numbers: the row stays, deleted (its
      // values, whatever the record held, are never read).
      ok = ApplyRowEdit(c, id, kEditAppendRow, s->fields, nullptr) &&
           ApplyRowEdit(c, id, kEditDeleteRow, nullptr, nullptr);
      continue;
    }
    ok = ApplyRowEdit(c, id, kEditAppendRow, s->fields, nullptr);
    if (ok && objects) {
      ObjectHandle h = nullptr;
      ObjectRecord *o = nullptr;
      ok = NewObject(&h, &o, kObjPoint, 0);
      if (ok && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(r), 1, o))
        ok = ApplyRowEdit(c, id, kEditStoreObject, nullptr, o);
      if (h) FreeObject(&h);
    }
  }
  if (objects) RowCursorClose(&cursor);
  ReleaseTableSource(&s->source);
  return ok;
}

}  // namespace

int PackTable(const char *name, int parts) {
  TableRecord *t = FindTable(name);
  if (!t) {
    TakeRewriteFailureStep();
    PostError(4, kMsgTableNotOpenName, name, nullptr);
    return 0;
  }
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0] || t->sourceTableCount > 0) {
    PostError(4, kMsgOperationNotAllowed, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (t->access == kAccessReadOnly || s->access == kAccessReadOnly || s->dbmsLinked || s->wfsLinked ||
      (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase)) {
    if (t->access == kAccessReadOnly) PostTableNotChangeable(t);
    else PostError(4, kMsgOperationNotAllowed, t->name, nullptr);
    return 0;
  }
  const EditStore *store = GetEditStore(s);
  if (store && EditStoreEntryCount(store) > 0) {
    PostError(4, kMsgRenamePendingEdits, t->name, nullptr);
    return 0;
  }
  if (!HasObjectStore(&s->objects)) parts &= ~kPackGraphic;
  if (!parts) {
    TakeRewriteFailureStep();
    return 1;
  }
  TableRewrite w;
  if (!BeginTableRewrite(&w, t, s->fields, s->fieldCount, s->tableVersion, nullptr, "Pack", kMsgPackFailed))
    return 0;
  if (!EndTableCopy(&w, CopyRowsRaw(t, s, w.copy, parts))) return 0;

  // The indexes are built again for the new row numbers.
  std::vector<std::string> indexed;
  for (int i = 0; i < s->fieldCount; ++i)
    if (s->fields[i].index) indexed.push_back(s->fields[i].name);
  for (const std::string &column : indexed) {
    int index = -1;
    if (FindColumn(t, column.c_str(), &index)) DropIndex(t, index);
  }
  // The data, object and row-position files are replaced, each by its new one; the
  // definition stays as it is.
  std::vector<std::string> olds = {TableFilePath(s->source.file)};
  if (HasObjectStore(&s->objects)) {
    olds.push_back(TableFilePath(s->objects.map.file));
    olds.push_back(TableFilePath(s->objects.rowPositions.file));
  }
  return SwapTableFiles(&w, olds, false, true, indexed);
}

}  // namespace cv

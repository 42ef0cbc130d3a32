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

#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/edits/row_stream.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/message_ids.h"
#include "tables/structure/table_file_paths.h"
#include "tables/structure/table_rewrite.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// Writes the rows (and objects) of the storage into the empty table `copy`, straight into
// its files (row_stream.h): nothing of them is held in memory on the way.
int CopyRowsRaw(TableRecord *table, TableStorage *s, TableRecord *copy, int parts) {
  TableStorage *c = copy->members[0];
  c->undoOff = 1;
  if (!OpenTableSource(s, &s->source, 1)) return 0;
  RowCursor cursor{};
  const bool objects = HasObjectStore(&s->objects) && table->objectMember;
  int ok = !objects || RowCursorOpen(&cursor, table);
  RowStream *stream = ok ? BeginRowStream(c) : nullptr;
  if (!stream) ok = 0;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  if (ok && objects) ok = NewObject(&h, &o, kObjPoint, 0);
  const std::int32_t rows = SourceRowCount(&s->source);
  for (std::int32_t r = 1; r <= rows && ok; ++r) {
    // The user's break, or a request from outside to end the run, stops the pack: the
    // table stays as it was.
    if (r % 256 == 0 && PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      ok = 0;
      break;
    }
    const bool live = ReadSourceRecord(&s->source, s->fields, r) != 0;
    if (!live && (parts & kPackData)) continue;
    std::int32_t id = 0;
    if (!live) {
      // Packing the objects alone keeps the row numbers: the row stays, deleted (its
      // values, whatever the record held, are never read).
      ok = StreamDeletedRow(stream, &id);
      continue;
    }
    ok = StreamRowValues(stream, s->fields, &id);
    if (ok && objects && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(r), 1, o))
      ok = StreamRowObject(stream, id, o);
  }
  if (h) FreeObject(&h);
  if (stream && !EndRowStream(stream, ok)) ok = 0;
  if (objects) RowCursorClose(&cursor);
  ReleaseTableSource(&s->source);
  return ok;
}

}  // namespace

int PackTable(const char *name, int parts) {
  TableRecord *t = FindTable(name);
  if (!t) {
    TakeRewriteFailureStep();
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0] || t->sourceTableCount > 0) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  // A pack opens the table anew over its new files: a seamless table holding it open as a
  // member would go on with the record that closed.
  if (IsSeamlessMember(t)) {
    PostError(4, kMsgTableHeldByComponent, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (t->access == kAccessReadOnly || s->access == kAccessReadOnly || s->dbmsLinked || s->wfsLinked ||
      (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase)) {
    if (t->access == kAccessReadOnly) PostTableNotChangeable(t);
    else PostError(4, kMsgTableNotUsable, t->name, nullptr);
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
  // The table is locked from its first read to the last move, as a save locks it: a save
  // of another program waits for the pack, and one that waited meets new files.
  TableWriteLock lock;
  if (!lock.Take(s) || !TableFilesUnreplaced(s, &lock, t->name)) {
    TakeRewriteFailureStep();
    PostError(4, kMsgPackFailed, t->name, nullptr);
    return 0;
  }
  TableRewrite w;
  if (!BeginTableRewrite(&w, t, s->fields, s->fieldCount, s->tableVersion, nullptr, "Pack", kMsgPackFailed))
    return 0;
  int ok = CopyRowsRaw(t, s, w.copy, parts);
  // The indexes are built for the new row numbers in the new table, each in the slot the
  // table's definition names it by, so that the definition stays as it is.
  std::vector<RewriteIndex> indexes;
  for (int i = 0; i < s->fieldCount; ++i)
    if (s->fields[i].index) indexes.push_back({i, s->fields[i].index->unique ? 1 : 0, s->fields[i].index->slot});
  if (ok) ok = BuildRewriteIndexes(&w, indexes);
  if (!EndTableCopy(&w, ok)) return 0;
  // The data, object, row-position and index files are replaced, each by its new one; the
  // definition stays as it is.
  std::vector<std::string> olds = {TableFilePath(s->source.file)};
  if (HasObjectStore(&s->objects)) {
    olds.push_back(TableFilePath(s->objects.map.file));
    olds.push_back(TableFilePath(s->objects.rowPositions.file));
  }
  if (!indexes.empty()) olds.push_back(TableFilePath(s->indexFile->file));
  return SwapTableFiles(&w, olds, false, true, {}, &lock);
}

}  // namespace cv

// Packing a table: its data file without the deleted rows (data), its object file without
// the room that deleted and replaced objects left (graphic), or both.
//
// The packed table is written beside the table as a new table under a temporary name,
// row by row from the table's own files (a table with unsaved edits is refused, so the
// files are what the user sees), and saved. Only then are the table's data, object and
// row-position files put aside, the new ones moved into their places, and the table
// opened again; a failure at any step puts the old files back. Packing the objects alone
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
#include "row_edit.h"
#include "row_fetch.h"
#include "table_indexes.h"
#include "table_source.h"
#include "table_structure.h"
#include "tables/structure/table_file_paths.h"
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
    PostError(4, t->access == kAccessReadOnly ? kMsgCoordSysLocked : kMsgOperationNotAllowed, t->name,
              nullptr);
    return 0;
  }
  const EditStore *store = GetEditStore(s);
  if (store && EditStoreEntryCount(store) > 0) {
    PostError(4, kMsgRenamePendingEdits, t->name, nullptr);
    return 0;
  }
  if (!HasObjectStore(&s->objects)) parts &= ~kPackGraphic;
  if (!parts) return 1;
  const std::string tab = TableFilePath(s->tabFile);
  char dir[kMaxPath];
  strcpyn(dir, tab.c_str(), sizeof dir);
  char *slash = std::strrchr(dir, '/');
  if (slash) slash[1] = 0;
  else dir[0] = 0;

  // The empty new table, under a temporary name beside the table.
  char temp[kMaxPath];
  if (!MakeTempFileNameExt(temp, dir[0] ? dir : nullptr, ".tab")) return 0;
  RemoveFile(temp);
  TableStorage *n = NewTableStorage();
  if (!n || !falloc2(sizeof(FieldDef) * s->fieldCount, &n->fields, nullptr)) {
    FreeTableStorage(n);
    return 0;
  }
  for (int i = 0; i < s->fieldCount; ++i) {
    strcpyn(n->fields[i].name, s->fields[i].name, sizeof n->fields[i].name);
    n->fields[i].type = s->fields[i].type;
    n->fields[i].width = s->fields[i].width;
    n->fields[i].decimals = s->fields[i].decimals;
  }
  n->fieldCount = s->fieldCount;
  n->source.kind = s->source.kind;
  n->source.options = s->source.options;
  n->tableVersion = s->tableVersion;
  n->readEntireVersion = s->readEntireVersion;
  n->editVersion = s->editVersion;
  char alias[kTableNameSize];
  unsigned counter = 0;
  MakeNumberedTableName(alias, "Pack", &counter);
  strcpyn(n->name, alias, sizeof n->name);
  n->tabFile = NewVFileHandle(temp, kKindTable);
  if (!n->tabFile || !RecreateTableEmpty(n, 1)) {
    if (!n->tabFile) FreeTableStorage(n);
    return 0;
  }
  TableRecord *copy = nullptr;
  int ok = FindTableEntry(alias, nullptr, &copy, 1) && copy;
  if (ok && HasObjectStore(&s->objects)) {
    CoordSys cs{};
    ok = GetBaseTableCoordSys(s, &cs) && CreateMapForTable(alias, &cs);
  }
  if (ok) ok = CopyRowsRaw(t, s, copy, parts);
  if (ok) ok = SaveTableEdits(copy->members[0], 0);
  std::vector<std::string> made;
  if (copy) {
    if (!ok) RollbackTable(copy->members[0]);
    CloseTable(copy);
  }
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".TAB", ".DAT", ".DBF", ".MAP", ".ID"}) {
    const std::string p = WithExtension(temp, ext);
    if (TableFileExists(p)) made.push_back(p);
  }
  auto removeMade = [&]() {
    for (const std::string &p : made) RemoveFile(p.c_str());
  };
  if (!ok) {
    removeMade();
    PostError(4, kMsgPackFailed, t->name, nullptr);
    return 0;
  }

  // The indexes are built again for the new row numbers.
  std::vector<std::string> indexed;
  for (int i = 0; i < s->fieldCount; ++i)
    if (s->fields[i].index) indexed.push_back(s->fields[i].name);
  for (const std::string &column : indexed) {
    int index = -1;
    if (FindColumn(t, column.c_str(), &index)) DropIndex(t, index);
  }
  // The table's files to replace, and the new files that replace them.
  struct Swap {
    std::string old, fresh;
  };
  std::vector<Swap> swaps;
  const std::string data = TableFilePath(s->source.file);
  const std::string map = HasObjectStore(&s->objects) ? TableFilePath(s->objects.map.file) : std::string();
  const std::string ids = HasObjectStore(&s->objects) ? TableFilePath(s->objects.rowPositions.file) : std::string();
  for (const std::string &old : {data, map, ids}) {
    if (old.empty()) continue;
    std::string ext = ExtensionOf(old);
    std::string fresh;
    for (const std::string &m : made)
      if (StringsEqualNoCase(ExtensionOf(m).c_str(), ext.c_str())) fresh = m;
    if (fresh.empty()) {
      removeMade();
      PostError(4, kMsgPackFailed, t->name, nullptr);
      return 0;
    }
    swaps.push_back({old, fresh});
  }
  OpenTableOptions o{};
  char keepName[kTableNameSize];
  strcpyn(keepName, t->name, sizeof keepName);
  o.alias = keepName;
  o.hide = t->hidden;
  CloseTable(t);
  // The files on disk may differ in letter case from their handles' names.
  std::vector<std::string> parkedFrom, parkedTo;
  ok = 1;
  for (const Swap &w : swaps) {
    std::string onDisk = w.old;
    if (!TableFileExists(onDisk)) {
      const std::string lower = WithExtension(w.old, ExtensionOf(w.fresh));
      if (TableFileExists(lower)) onDisk = lower;
    }
    char park[kMaxPath];
    if (!MakeTempFileName(park, dir[0] ? dir : nullptr) || RenameFile(onDisk.c_str(), park) != 0) {
      ok = 0;
      break;
    }
    parkedFrom.push_back(onDisk);
    parkedTo.push_back(park);
  }
  std::size_t moved = 0;
  for (; ok && moved < swaps.size(); ++moved)
    if (RenameFile(swaps[moved].fresh.c_str(), parkedFrom[moved].c_str()) != 0) ok = 0;
  if (!ok) {
    for (std::size_t i = moved; i-- > 0;) RenameFile(parkedFrom[i].c_str(), swaps[i].fresh.c_str());
    for (std::size_t i = parkedTo.size(); i-- > 0;) RenameFile(parkedTo[i].c_str(), parkedFrom[i].c_str());
    removeMade();
    OpenTableFile(tab.c_str(), &o);
    PostError(4, kMsgPackFailed, keepName, nullptr);
    return 0;
  }
  for (const std::string &p : parkedTo) RemoveFile(p.c_str());
  removeMade();
  if (!OpenTableFile(tab.c_str(), &o)) return 0;
  TableRecord *again = FindTable(keepName);
  if (!again) FindTableEntry(keepName, nullptr, &again, 1);
  for (const std::string &column : indexed) {
    int index = -1;
    if (again && FindColumn(again, column.c_str(), &index) &&
        !EnsureColumnIndex(again->members[0], index, 0, nullptr, nullptr))
      return 0;
  }
  return 1;
}

}  // namespace cv

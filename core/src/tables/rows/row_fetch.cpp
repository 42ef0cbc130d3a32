// Row fetch and row numbering: the current row of a table moved by mode, the values of a
// row read into the column buffers of its storages (pending edits first), row numbers of
// a table and row ids of its members, and the Fetch statement's engine with the running
// programs' bookmarks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/coordsys_hinted_lookup.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/map_file/map_file.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "tables/rows/row_object_reads.h"
#include "tables/sources/table_source.h"
#include "foundation/message_ids.h"
#include "tables/edits/edit_store_internal.h"

namespace cv {

namespace {

EditRowHooks g_editHooks;
RowShapeHooks g_shapeHooks;
std::int32_t g_occurrence = INT32_MIN;

bool IsBaseLike(const TableRecord *t) {
  return t->storageClass == kClassBase || t->storageClass == kClassAllRows;
}

bool IsView(const TableRecord *t) { return t->storageClass == kClassView; }
bool IsJoin(const TableRecord *t) { return t->storageClass == kClassJoin; }

int ShapeNotAvailable(const TableRecord *t) {
  PostError(4, kMsgTableKindNotAvailable, t->name, IsView(t) ? "views" : "joins");
  return 0;
}

// The storage whose row ids stand for the table's rows: the object member, else the last.
TableStorage *RowIdMember(const TableRecord *t) {
  if (t->memberCount < 1) return nullptr;
  int m = t->objectMember;
  if (m < 1 || m > t->memberCount) m = t->memberCount;
  return t->members[m - 1];
}

void ClearField(FieldDef *f) {
  Value &v = f->value;
  switch (v.tag) {
    case kTagChar: {
      char *text = GetValueString(&v);
      if (text) text[0] = 0;
      break;
    }
    default:
      if (IsOwnedBlockTag(v.tag)) {
        // Owned blocks other than texts go; the buffer is refilled by the next read.
        FreeValue(&v);
        v.tag = static_cast<std::uint8_t>(f->type);
      } else {
        const std::uint8_t tag = v.tag;
        v.u = ValuePayload{};
        v.tag = tag;
      }
      break;
  }
}

// ---- Bookmarks ----------------------------------------------------------------------------------

struct Bookmark {
  void *program;
  TableRecord *table;
  std::int32_t row;
};
Bookmark *g_bookmarks = nullptr;  // memory handle
int g_bookmarkCount = 0;
int g_bookmarkCapacity = 0;

void *CurrentProgram() {
  if (GetRunMode() != kRunModeProgram) return nullptr;
  const ProgramVariableHooks &h = GetProgramVariableHooks();
  return h.currentProgram ? h.currentProgram() : nullptr;
}

Bookmark *FindBookmark(void *program, const TableRecord *table) {
  for (int i = 0; i < g_bookmarkCount; ++i)
    if (g_bookmarks[i].program == program && g_bookmarks[i].table == table) return &g_bookmarks[i];
  return nullptr;
}

Bookmark *AddBookmark(void *program, TableRecord *table, std::int32_t row) {
  if (g_bookmarkCount == g_bookmarkCapacity) {
    int capacity = g_bookmarkCapacity ? g_bookmarkCapacity * 2 : 8;
    void *block = g_bookmarks;
    const auto bytes = static_cast<std::uint32_t>(capacity * sizeof(Bookmark));
    if (!(block ? ReallocHandle(bytes, &block, nullptr) : falloc2(bytes, &block, nullptr))) return nullptr;
    g_bookmarks = static_cast<Bookmark *>(block);
    g_bookmarkCapacity = capacity;
  }
  Bookmark &b = g_bookmarks[g_bookmarkCount++];
  b = Bookmark{program, table, row};
  return &b;
}

void RemoveBookmarksIf(bool (*match)(const Bookmark &, const void *), const void *what) {
  int kept = 0;
  for (int i = 0; i < g_bookmarkCount; ++i)
    if (!match(g_bookmarks[i], what)) g_bookmarks[kept++] = g_bookmarks[i];
  g_bookmarkCount = kept;
  if (kept == 0 && g_bookmarks) {
    void *block = g_bookmarks;
    ffree2(&block);
    g_bookmarks = nullptr;
    g_bookmarkCapacity = 0;
  }
}

}  // namespace

void SetEditRowHooks(const EditRowHooks &hooks) { g_editHooks = hooks; }
const EditRowHooks &GetEditRowHooks() { return g_editHooks; }
void SetRowShapeHooks(const RowShapeHooks &hooks) { g_shapeHooks = hooks; }

void ClearMemberColumnValues(TableRecord *t) {
  if (!t) return;
  for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m) {
    TableStorage *s = t->members[m];
    if (!s) continue;
    // No row is current any more: the row's object (alias.Obj, and what expressions
    // compute from it) must go with its values, not stay the last row's.
    s->currentRowId = 0;
    if (!s->fields) continue;
    for (int i = 0; i < s->fieldCount; ++i) ClearField(&s->fields[i]);
  }
}

int ReadRowValues(TableStorage *s, std::int32_t rowId) {
  if (!s || rowId < 1) return 0;
  if (s->editStore && g_editHooks.readEditStoreRow) {
    int r = g_editHooks.readEditStoreRow(s, rowId);
    if (r >= 0) {
      if (r > 0) s->currentRowId = rowId;
      return r;
    }
  }
  if (!ReadSourceRecord(&s->source, s->fields, rowId)) return 0;
  s->currentRowId = rowId;
  return 1;
}

int ListRowsGone(TableStorage *s, std::int32_t first, std::int32_t last, std::vector<std::int32_t> *gone) {
  if (!s || !gone || last < first) return 1;
  std::vector<std::int32_t> inFile;
  if (!ListSourceDeletedRecords(&s->source, first, last, &inFile)) return 0;
  if (!s->editStore || !g_editHooks.rowEditState) {
    gone->insert(gone->end(), inFile.begin(), inFile.end());
    return 1;
  }
  // The pending edits come first: a row they deleted is gone, one they wrote (a saved
  // delete undone, a new object) is there, the rest are as the file has them. Rows
  // appended by the edits are past the file's end, so the file tells nothing of them.
  auto file = inFile.begin();
  for (std::int32_t id = std::max(first, 1); id <= last; ++id) {
    while (file != inFile.end() && *file < id) ++file;
    const int state = g_editHooks.rowEditState(s->editStore, static_cast<std::uint32_t>(id));
    if (state == kRowDeleted || (state != kRowEdited && file != inFile.end() && *file == id))
      gone->push_back(id);
  }
  return 1;
}

int IsLiveRemoteBaseTable(const TableRecord *t) {
  return t && !IsView(t) && t->memberCount > 0 && t->members[0] &&
         t->members[0]->source.kind == kSourceKindRemote;
}

namespace {

// The rows a table is known to have at least, without counting them: a live table counts
// its rows on the server only when the count is asked for, and a row among those it has
// already met needs no count (Open Table's fetch of the first row, say).
std::int32_t RowsKnown(const TableRecord *t) {
  if (t->storageClass == kClassBase && IsLiveRemoteBaseTable(t))
    return t->members[0]->source.rowCount + t->members[0]->appendedRows;
  return GetTableRowCount(t);
}

}  // namespace

int FetchRow(TableRecord *t, int mode, std::int32_t row, std::int32_t *rowId, int *selected,
             int *pastEnd) {
  if (rowId) *rowId = 0;
  if (selected) *selected = 0;
  if (pastEnd) *pastEnd = 0;
  if (!t || t->memberCount < 1 || !t->members[0]) return 0;
  std::int32_t position = 0;
  switch (mode) {
    case kFetchNext: position = t->currentRow + 1; break;
    case kFetchPrev: position = t->currentRow - 1; break;
    case kFetchFirst: position = 0; break;
    case kFetchLast: position = GetTableRowCount(t) + 1; break;
    case kFetchRow: position = row; break;
    default: return 0;
  }
  if (position < 1) {
    t->currentRow = 0;
    if (pastEnd) *pastEnd = 1;
    if (mode != kFetchFirst) ClearMemberColumnValues(t);
    return 0;
  }
  const std::int32_t known = RowsKnown(t);
  const std::int32_t count = position <= known ? known : GetTableRowCount(t);
  if (position > count && t->members[0]->source.kind != kSourceKindMemory) {
    t->currentRow = count + 1;
    if (pastEnd) *pastEnd = 1;
    if (mode != kFetchLast) ClearMemberColumnValues(t);
    return 0;
  }
  t->currentRow = position;
  std::int32_t id = position;
  int ok = 0;
  if (IsBaseLike(t)) {
    ok = 1;
    for (int m = 0; m < t->memberCount && ok; ++m) ok = ReadRowValues(t->members[m], position);
    if (!ok && IsLiveRemoteBaseTable(t) && pastEnd && mode == kFetchRow) *pastEnd = 1;
  } else if (g_shapeHooks.fetchRow) {
    ok = g_shapeHooks.fetchRow(t, position, &id);
  } else {
    ShapeNotAvailable(t);
  }
  if (!ok) ClearMemberColumnValues(t);
  // Rows in memory may be read past the count, but a row that is not there ends the
  // table (else a Fetch Next past the last row of such a table never stopped).
  if (!ok && position > count && t->members[0]->source.kind == kSourceKindMemory) {
    t->currentRow = count + 1;
    if (pastEnd) *pastEnd = 1;
  }
  if (rowId) *rowId = id;
  return ok;
}

int FetchRowOfPass(TableRecord *t, std::int32_t row) {
  const unsigned before = FailuresPosted();
  if (FetchRow(t, kFetchRow, row)) return 1;
  return FailuresPosted() != before ? -1 : 0;
}

// ---- The own current row of queries ------------------------------------------------------------

namespace {

constexpr std::uintptr_t kOwnRowMark = 1;

bool OnOwnRow(const TableRecord *t) { return t->currentRow >= 1 && t->currentRow <= GetTableRowCount(t); }

// The row id of member m in the table's current row; 0 when it stands on no row.
std::int32_t OwnMemberRowId(TableRecord *t, int m) {
  if (!OnOwnRow(t)) return 0;
  if (t->storageClass == kClassAllRows) return t->currentRow;
  return g_shapeHooks.rowNumberToRowId ? g_shapeHooks.rowNumberToRowId(t, t->members[m], t->currentRow) : 0;
}

// Whether the storages hold the table's current row (or, on no row, no row at all).
bool OwnRowLoaded(TableRecord *t) {
  for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m) {
    const TableStorage *s = t->members[m];
    if (s && s->currentRowId != OwnMemberRowId(t, m)) return false;
  }
  return true;
}

// The column's value from whatever the storages hold now, read as a bound name reads it.
int ReadColumnCode(const ExpressionCode *code, Value *out) {
  void *ref = nullptr;
  std::uint8_t column = 0;
  if (GetSingleColumnRef(code, &ref, &column)) {
    const TableBindingHooks &h = GetTableBindingHooks();
    return h.readColumnValue ? h.readColumnValue(ref, column, out) : 0;
  }
  // Evaluated apart: the caller's slot may lie in the value stack a nested evaluation
  // puts back as it was when it ends.
  Value value{};
  const int ok = EvaluateExpression(code, &value);
  if (!ok) {
    FreeValue(&value);
    return 0;
  }
  *out = value;
  return 1;
}

// A member storage lent buffers of its own for one read, and what it held before.
struct LentStorage {
  TableStorage *storage = nullptr;
  FieldDef *fields = nullptr;
  std::int32_t currentRowId = 0;
  std::int32_t sourceRecord = 0;
  std::uint32_t dbfRecord = 0;
  FieldDef *own = nullptr;
  int ownCount = 0;
};

void GiveBack(LentStorage *lent, int count) {
  for (int i = count - 1; i >= 0; --i) {
    LentStorage &l = lent[i];
    l.storage->fields = l.fields;
    l.storage->currentRowId = l.currentRowId;
    l.storage->source.currentRecord = l.sourceRecord;
    l.storage->source.dbf.currentRecord = l.dbfRecord;
    FreeColumnBuffers(&l.own, l.ownCount);
  }
}

}  // namespace

int TableKeepsOwnRow(const TableRecord *t) {
  return t && (IsView(t) || t->storageClass == kClassAllRows) ? 1 : 0;
}

// A row source is read after the expression that names it has been evaluated, when the
// storages may hold any row: the one of a query's own row says so in its lowest bit,
// which a table's address (aligned to its pointers) never has.
void *OwnRowObjectSource(TableRecord *t) {
  static_assert(alignof(TableRecord) > kOwnRowMark, "a table's address must leave its lowest bit free");
  return t ? reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(t) | kOwnRowMark) : nullptr;
}

TableRecord *RowSourceTable(void *source, bool *ownRow) {
  const auto bits = reinterpret_cast<std::uintptr_t>(source);
  if (ownRow) *ownRow = (bits & kOwnRowMark) != 0;
  return reinterpret_cast<TableRecord *>(bits & ~kOwnRowMark);
}

std::int32_t RowSourceObjectRowId(void *source) {
  bool own = false;
  TableRecord *t = RowSourceTable(source, &own);
  if (!t) return 0;
  if (!own) return GetCurrentRowId(t, nullptr);
  if (t->memberCount < 1) return 0;
  int m = t->objectMember;
  if (m < 1 || m > t->memberCount) m = t->memberCount;
  return OwnMemberRowId(t, m - 1);
}

int ReadOwnRowValue(TableRecord *t, int column, Value *out) {
  if (!out) return 0;
  *out = Value{};
  if (!t) return 0;
  if (column == kColumnRowId) {
    out->tag = kTagInteger;
    out->u.integer = OnOwnRow(t) ? t->currentRow : 0;
    return 1;
  }
  if (column == kColumnObject) {
    // Read when the object is used, at the row the table then stands on: a row source
    // that reads the table's own row rather than whichever its storages hold.
    out->tag = kTagRowObject;
    out->u.rowSource = TableKeepsOwnRow(t) ? OwnRowObjectSource(t) : t;
    return 1;
  }
  if (column < 0 || column >= t->columnCount || !t->columns) return 0;
  const auto *code = static_cast<const ExpressionCode *>(t->columns[column].code);
  if (!code) return 0;
  if (!TableKeepsOwnRow(t) || t->memberCount < 1 || OwnRowLoaded(t)) return ReadColumnCode(code, out);
  // Another table left its row in the storages. Its buffers and row stay as they are (a
  // scan or an edit of that table may be under way): the column is computed over buffers
  // of this read, filled with the table's own row as a fetch of it would fill them.
  LentStorage lent[kMaxTableMembers];
  int count = 0;
  bool loaded = true;
  for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m) {
    TableStorage *s = t->members[m];
    if (!s) continue;
    int i = 0;
    while (i < count && lent[i].storage != s) ++i;
    if (i == count) {
      LentStorage &l = lent[count];
      l.storage = s;
      l.fields = s->fields;
      l.currentRowId = s->currentRowId;
      l.sourceRecord = s->source.currentRecord;
      l.dbfRecord = s->source.dbf.currentRecord;
      if (s->fields && s->fieldCount > 0) {
        l.own = NewColumnBuffers(s, &l.ownCount);
        if (!l.own) {
          GiveBack(lent, count);
          PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
          return 0;
        }
      }
      ++count;
      s->fields = l.own;
    }
    s->currentRowId = 0;
    const std::int32_t id = OwnMemberRowId(t, m);
    if (id > 0 && loaded && !ReadRowValues(s, id)) loaded = false;
  }
  if (!loaded) {
    // As a fetch that fails leaves them: no row, no values.
    for (int i = 0; i < count; ++i) {
      lent[i].storage->currentRowId = 0;
      for (int f = 0; f < lent[i].ownCount; ++f) ClearField(&lent[i].own[f]);
    }
  }
  const int ok = ReadColumnCode(code, out);
  GiveBack(lent, count);
  return ok;
}

std::int32_t RowIdToRowNumber(TableRecord *t, std::int32_t rowId, TableStorage *member) {
  if (!t) return 0;
  if (IsBaseLike(t)) return rowId;
  if ((IsView(t) || IsJoin(t)) && g_shapeHooks.rowIdToRowNumber) {
    std::int32_t r = g_shapeHooks.rowIdToRowNumber(t, member, rowId);
    g_occurrence = INT32_MIN;
    return r;
  }
  return 0;
}

std::int32_t RowNumberToRowId(TableRecord *t, std::int32_t row) {
  if (!t) return 0;
  if (row == -1 || row == -2) return row;
  if (IsBaseLike(t) || IsJoin(t)) return row;
  if (IsView(t) && g_shapeHooks.rowNumberToRowId)
    return g_shapeHooks.rowNumberToRowId(t, RowIdMember(t), row);
  return 0;
}

int FetchRowById(TableRecord *t, std::int32_t rowId) {
  if (!t) return 0;
  if (IsView(t) && t->memberCount == 1 && t->members[0] && t->members[0]->owner &&
      t->members[0]->owner != t) {
    TableRecord *member = t->members[0]->owner;
    std::int32_t row = IsView(member) ? RowIdToRowNumber(member, rowId, nullptr) : rowId;
    if (!FetchRow(member, kFetchRow, row)) return 0;
    // The member's table did the work, but the view's own current row must follow: its
    // RowID (an expression's t.RowID) is the view's row number, never a stale one or 0.
    const std::int32_t own = RowIdToRowNumber(t, rowId, nullptr);
    t->currentRow = own >= 1 && own <= GetTableRowCount(t) ? own : 0;
    return 1;
  }
  return FetchRow(t, kFetchRow, RowIdToRowNumber(t, rowId, nullptr));
}

std::int32_t GetCurrentRowId(const TableRecord *t, TableStorage **storage) {
  if (storage) *storage = nullptr;
  if (!t) return 0;
  TableStorage *s = RowIdMember(t);
  if (storage) *storage = s;
  return s ? s->currentRowId : 0;
}

void SetRowOccurrence(std::int32_t value) { g_occurrence = value; }

// ---- Reads of the current row's object -------------------------------------------------------------
//
// Each read of a row's object opens a cursor on the table, which begins a use of its
// object store (looking at the files for changes by others) and a read session, and
// closes it again. A scan that reads the object of every row (a query's expressions)
// opens a scope instead: each table's cursor then stays open until the scope ends, and
// is opened afresh whenever the table's storage, pending edits or stores have changed
// since it was opened.

namespace {

struct KeptCursor {
  TableRecord *table = nullptr;
  TableStorage *storage = nullptr;
  void *editStore = nullptr;
  ObjectStore *editObjects = nullptr;
  std::uint32_t mainChanges = 0;
  std::uint32_t editChanges = 0;
  RowCursor cursor{};
  // The registry index of the system of the table's objects, once looked up (-1 before),
  // with the registry's generation then.
  int system = -1;
  std::uint32_t systemGeneration = 0;
};

constexpr int kKeptCursors = 4;
int g_objectReadScopes = 0;
KeptCursor g_kept[kKeptCursors];
int g_nextKept = 0;

void CloseKept(KeptCursor *k) {
  if (k->table) RowCursorClose(&k->cursor);
  *k = KeptCursor{};
}

bool KeptIsCurrent(const KeptCursor &k, TableRecord *t) {
  if (k.table != t) return false;
  TableStorage *s = GetTableSourceRecord(t);
  if (s != k.storage || !s || s->editStore != k.editStore) return false;
  ObjectStore *editObjects = nullptr;
  const EditRowHooks &h = GetEditRowHooks();
  if (s->editStore && h.editObjectStore) editObjects = h.editObjectStore(s->editStore);
  if (editObjects != k.editObjects) return false;
  return s->objects.changeCount == k.mainChanges && (!editObjects || editObjects->changeCount == k.editChanges);
}

// The scope's cursor on the table while it is current, or null; opens none.
KeptCursor *CurrentKeptOf(TableRecord *t) {
  if (g_objectReadScopes <= 0) return nullptr;
  for (KeptCursor &k : g_kept)
    if (k.table == t) return KeptIsCurrent(k, t) ? &k : nullptr;
  return nullptr;
}

// The scope's open cursor on the table, or null (outside a scope, or when it cannot open).
KeptCursor *KeptCursorOf(TableRecord *t) {
  if (g_objectReadScopes <= 0) return nullptr;
  for (KeptCursor &k : g_kept) {
    if (k.table != t) continue;
    if (KeptIsCurrent(k, t)) return &k;
    CloseKept(&k);
  }
  KeptCursor &k = g_kept[g_nextKept];
  g_nextKept = (g_nextKept + 1) % kKeptCursors;
  CloseKept(&k);
  if (!RowCursorOpen(&k.cursor, t)) return nullptr;
  k.table = t;
  k.storage = k.cursor.storage;
  k.editStore = k.cursor.editStore;
  k.editObjects = k.cursor.editObjects;
  k.mainChanges = k.cursor.mainStore ? k.cursor.mainStore->changeCount : 0;
  k.editChanges = k.editObjects ? k.editObjects->changeCount : 0;
  return &k;
}

// The registry index of the system of the table's objects, tried first at hint. A query
// asks once per row: within a scope the answer is kept with the table's current cursor k,
// which a change of the table's storage or stores closes.
int ObjectSystemOf(TableRecord *t, KeptCursor *k, int hint, int *index) {
  if (k && k->system >= 0 && k->systemGeneration == CoordSysRegistryGeneration()) {
    *index = k->system;
    return 1;
  }
  const TableStorage *source = GetTableSourceRecord(t);
  if (!source || !HasObjectStore(&source->objects) ||
      !FindOrAddCoordSysFrom(hint, &source->objects.header.coordSys, index))
    return 0;
  if (k) {
    k->system = *index;
    k->systemGeneration = CoordSysRegistryGeneration();
  }
  return 1;
}

}  // namespace

void BeginRowObjectReads() { ++g_objectReadScopes; }

void EndRowObjectReads() {
  if (g_objectReadScopes <= 0 || --g_objectReadScopes > 0) return;
  for (KeptCursor &k : g_kept) CloseKept(&k);
}

void DropRowObjectReads(TableRecord *t) {
  for (KeptCursor &k : g_kept)
    if (k.table == t) CloseKept(&k);
}

int GetRowObjectTypeName(TableRecord *t, char *text, int size, ObjectHandle *copy) {
  return GetRowSourceObjectTypeName(t, text, size, copy);
}

int GetRowSourceObjectTypeName(void *source, char *text, int size, ObjectHandle *copy) {
  if (text && size > 0) text[0] = 0;
  if (copy) *copy = nullptr;
  TableRecord *t = RowSourceTable(source, nullptr);
  if (!t) return 0;
  const std::int32_t id = RowSourceObjectRowId(source);
  if (id < 1 || t->objectMember == 0) return 0;
  RowCursor own;
  KeptCursor *kept = KeptCursorOf(t);
  RowCursor *cursor = kept ? &kept->cursor : nullptr;
  if (!cursor) {
    if (!RowCursorOpen(&own, t)) return 0;
    cursor = &own;
  }
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  int found = 0;
  if (NewObject(&h, &o, kObjPoint, 0)) {
    found = RowCursorReadRow(cursor, static_cast<std::uint32_t>(id), copy != nullptr, o);
    if (found) {
      GetObjectTypeName(o, text, size);
      if (copy) {
        *copy = h;
        h = nullptr;
      }
    }
    FreeObject(&h);
  }
  if (cursor == &own) RowCursorClose(&own);
  return found;
}

int GetRowObjectPoint(TableRecord *t, IntPoint *point, int hint, int *system) {
  return GetRowSourceObjectPoint(t, point, hint, system);
}

int GetRowSourceObjectPoint(void *source, IntPoint *point, int hint, int *system) {
  TableRecord *t = RowSourceTable(source, nullptr);
  if (!t) return 0;
  const std::int32_t id = RowSourceObjectRowId(source);
  if (id < 1 || t->objectMember == 0) return 0;
  // The record the reads go into, made once and of no kind (it takes no styles, so no
  // face of them is looked up): a read of the header alone fills a point whole, and leaves
  // nothing of another kind's parts to free but what is freed here.
  thread_local struct Kept {
    ObjectHandle handle = nullptr;
    ObjectRecord *record = nullptr;
    ~Kept() { FreeObject(&handle); }
  } kept;
  if (!kept.handle && !NewObject(&kept.handle, &kept.record, kObjNone, 0)) return 0;
  RowCursor own;
  KeptCursor *scoped = KeptCursorOf(t);
  RowCursor *cursor = scoped ? &scoped->cursor : nullptr;
  if (!cursor) {
    if (!RowCursorOpen(&own, t)) return 0;
    cursor = &own;
  }
  ObjectRecord *o = kept.record;
  const int found = RowCursorReadRow(cursor, static_cast<std::uint32_t>(id), kMapReadPositionOnly, o);
  bool isPoint = found && o->type == kObjPoint;
  if (isPoint) *point = {o->u.point.x, o->u.point.y};
  ReleaseObjectParts(o);
  if (isPoint && system && !ObjectSystemOf(t, scoped, hint, system)) isPoint = false;
  if (cursor == &own) RowCursorClose(&own);
  return isPoint ? 1 : 0;
}

int GetRowObjectSystem(TableRecord *t, int hint, int *index) {
  return t ? ObjectSystemOf(t, CurrentKeptOf(t), hint, index) : 0;
}

// ---- The Fetch statement ---------------------------------------------------------------------------

int FetchTableRow(const char *name, int mode, std::int32_t row) {
  TableRecord *t = name ? FindTable(name) : nullptr;
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpenToUse, name ? name : "");
    return 0;
  }
  if (!AcquireTable(t)) return 0;
  void *program = CurrentProgram();
  if (program) {
    Bookmark *b = FindBookmark(program, t);
    if (b) {
      if ((mode == kFetchNext || mode == kFetchPrev) && t->currentRow != b->row)
        FetchRow(t, kFetchRow, b->row);
    } else {
      AddBookmark(program, t, t->currentRow);
      if (mode == kFetchNext) mode = kFetchFirst;
      else if (mode == kFetchPrev) mode = kFetchLast;
    }
  }
  ErrorStack *stack = GetErrorStack();
  const int before = stack ? stack->entryCount : 0;
  int pastEnd = 0;
  int loaded = 0;
  auto failedHard = [&] { return stack && stack->entryCount > before; };
  switch (mode) {
    case kFetchFirst:
      loaded = FetchRow(t, kFetchRow, 1, nullptr, nullptr, &pastEnd);
      if (!loaded && !pastEnd && !failedHard()) mode = kFetchNext;
      break;
    case kFetchLast:
      loaded = FetchRow(t, kFetchRow, GetTableRowCount(t), nullptr, nullptr, &pastEnd);
      if (!loaded && !pastEnd && !failedHard()) mode = kFetchPrev;
      break;
    case kFetchRow:
      loaded = FetchRow(t, kFetchRow, row, nullptr, nullptr, &pastEnd);
      break;
    default:
      break;
  }
  if (!loaded && !pastEnd && (mode == kFetchNext || mode == kFetchPrev)) {
    // Rows that cannot be loaded (deleted rows) are stepped over.
    while (!loaded && !pastEnd && !failedHard())
      loaded = FetchRow(t, mode, 0, nullptr, nullptr, &pastEnd);
  }
  int ok = 1;
  if (!loaded && !pastEnd) {
    if (!failedHard()) PostError(4, kMsgNoRowLoaded, nullptr, nullptr);
    ok = 0;
  }
  // Before the first row is an end of the table too (a Fetch Prev from the first row, a
  // Fetch Rec 0), for EOT; a table only opened, or positioned by anything else, is not.
  t->fetchedBeforeStart = pastEnd && t->currentRow < 1 ? 1 : 0;
  if (program) {
    Bookmark *b = FindBookmark(program, t);
    if (b) b->row = t->currentRow;
  }
  ReleaseTable(t);
  return ok;
}

int TableAtEnd(const TableRecord *t) {
  return t && (t->currentRow < 1 || t->currentRow > GetTableRowCount(t));
}

void SaveCurrentRow(SavedRow *saved, TableRecord *table) {
  if (!saved) return;
  saved->table = table;
  saved->row = table ? table->currentRow : 0;
}

int RestoreCurrentRow(const SavedRow *saved) {
  if (!saved || !saved->table) return 0;
  TableRecord *t = saved->table;
  if (!AcquireTable(t)) return 0;
  int ok = FetchRow(t, kFetchRow, saved->row);
  ReleaseTable(t);
  return ok;
}

void RestoreBookmarkedRows() {
  void *program = CurrentProgram();
  if (!program) return;
  for (int i = 0; i < g_bookmarkCount; ++i) {
    Bookmark &b = g_bookmarks[i];
    if (b.program != program || b.table->currentRow == b.row) continue;
    if (AcquireTable(b.table)) {
      FetchRow(b.table, kFetchRow, b.row);
      ReleaseTable(b.table);
    }
  }
}

void DropTableBookmarks(TableRecord *table) {
  RemoveBookmarksIf([](const Bookmark &b, const void *t) { return b.table == t; }, table);
}

int ProgramBookmarkCount(void *program) {
  int n = 0;
  for (int i = 0; i < g_bookmarkCount; ++i)
    if (!program || g_bookmarks[i].program == program) ++n;
  return n;
}

void DropProgramBookmarks(void *program) {
  RemoveBookmarksIf([](const Bookmark &b, const void *p) { return b.program == p; }, program);
}

}  // namespace cv

// What the rows code installs: the table engine's row fetch and row numbering, the bookmark
// pruning of closed tables, the binding of column names in expressions to the current row
// of open tables (alias.column, alias.Obj, alias.RowID), and the object of a row as a value.
#include <cstring>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "tables/rows/memory_object_store.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "language/programs/programs.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"
#include "foundation/value.h"

namespace cv {

namespace {

// The engine's fetch as the open-table code uses it: modes 3 and 4 land on the first
// (last) row that loads, and moves step over rows that cannot be loaded.
int EngineFetchRow(TableRecord *t, int mode, std::int32_t row) {
  if (!t) return 0;
  ErrorStack *stack = GetErrorStack();
  const int before = stack ? stack->entryCount : 0;
  int pastEnd = 0;
  int step = mode;
  int loaded = 0;
  switch (mode) {
    case kFetchFirst:
      FetchRow(t, kFetchFirst, 0, nullptr, nullptr, &pastEnd);
      step = kFetchNext;
      break;
    case kFetchLast:
      FetchRow(t, kFetchLast, 0, nullptr, nullptr, &pastEnd);
      step = kFetchPrev;
      break;
    case kFetchRow:
      return FetchRow(t, kFetchRow, row);
    default:
      break;
  }
  pastEnd = 0;
  while (!loaded && !pastEnd && !(stack && stack->entryCount > before))
    loaded = FetchRow(t, step, 0, nullptr, nullptr, &pastEnd);
  return loaded;
}

std::int32_t EngineRowNumber(TableRecord *t, TableStorage *member, std::int32_t rowId) {
  std::int32_t r = RowIdToRowNumber(t, rowId, member);
  return r >= 1 && r <= GetTableRowCount(t) ? r : 0;
}

int ResolveColumn(int count, void *const *tables, const char *name, ResolvedColumn *out) {
  if (!name || !out) return 0;
  char text[kMaxBoundNameLength + 1];
  strcpyn(text, name, sizeof text);
  TableRecord *t = nullptr;
  int index = -1;
  if (!ResolveColumnReference(count, reinterpret_cast<TableRecord *const *>(tables), text, &t,
                              &index) ||
      !t)
    return 0;
  *out = ResolvedColumn{};
  out->table = t;
  // Named where no table is being gone through (a statement's own expression): a query
  // is read at its own current row. Where the tables are given, whoever gives them moves
  // through their rows and the storages hold the row being read. The object too: it is
  // read once the expression is evaluated, at the query's row rather than the storages'.
  out->ownRow = count == 0 && TableKeepsOwnRow(t);
  if (index == kColumnObject) {
    out->column = kObjectColumn;
  } else if (index == kColumnRowId) {
    out->column = kRowIdColumn;
  } else {
    if (index < 0 || index >= t->columnCount || !t->columns) return 0;
    out->column = static_cast<std::uint8_t>(index);
    out->code = static_cast<const ExpressionCode *>(t->columns[index].code);
  }
  return 1;
}

int ReadColumnValue(void *storage, std::uint8_t column, Value *out) {
  auto *s = static_cast<TableStorage *>(storage);
  if (!s || !out || column >= s->fieldCount || !s->fields) return 0;
  *out = Value{};
  return DuplicateValue(out, &s->fields[column].value);
}

int OwnRowValue(void *table, std::uint8_t column, Value *out) {
  const int index = column == kRowIdColumn  ? kColumnRowId
                    : column == kObjectColumn ? kColumnObject
                                              : static_cast<int>(column);
  return ReadOwnRowValue(static_cast<TableRecord *>(table), index, out);
}

// The row number of the row a table's values come from now. Its columns read its member
// storages, which a query over the table loads with each of the query's own rows without
// making them the table's current row: RowID follows the storages as the columns do, so
// that a result row's RowID is the row it was made from, not the row the table was left
// on. A row its own current row still holds (the usual case, and the only answer for a
// row id a join repeats) is that row.
std::int32_t CurrentRowNumber(void *table) {
  auto *t = static_cast<TableRecord *>(table);
  if (!t) return 0;
  TableStorage *storage = nullptr;
  const std::int32_t id = GetCurrentRowId(t, &storage);
  // No row loaded: the current row, when the table stands on one (none past its end).
  if (id < 1 || !storage) return t->currentRow >= 1 && t->currentRow <= GetTableRowCount(t) ? t->currentRow : 0;
  if (t->currentRow >= 1 && RowNumberToRowId(t, t->currentRow) == id) return t->currentRow;
  const std::int32_t row = RowIdToRowNumber(t, id, storage);
  return row >= 1 ? row : t->currentRow;
}

// A row source is a table, or a query's own-row source (row_fetch.h): either reads the
// table's objects, at the row its storages hold or at the table's own current row.
int RowObjectValue(void *rowSource, Value *out) {
  TableRecord *t = RowSourceTable(rowSource, nullptr);
  *out = Value{};
  out->tag = kTagObject;
  ObjectHandle copy = nullptr;
  ErrorStack *stack = GetErrorStack();
  const int before = stack ? stack->entryCount : 0;
  if (!GetRowSourceObjectTypeName(rowSource, nullptr, 0, &copy)) {
    // A row without an object gives no object; a store that cannot be read fails.
    return !(stack && stack->entryCount > before);
  }
  out->u.object.object = copy;
  // The value carries its table's coordinate system, so that objects of tables in
  // different systems are compared after one is converted into the other's.
  // Read in place and tried first against the system the previous row gave: a query reads
  // this once per row.
  thread_local int previous = -1;
  int index = 0;
  if (GetRowObjectSystem(t, previous, &index)) {
    out->u.object.csIndex = static_cast<std::uint8_t>(index);
    previous = index;
  }
  return 1;
}

int RowObjectPoint(void *rowSource, IntPoint *point, int *csIndex) {
  thread_local int previous = -1;
  int index = 0;
  if (!GetRowSourceObjectPoint(rowSource, point, previous, &index)) return 0;
  previous = index;
  *csIndex = index;
  return 1;
}

void RowSourceName(void *rowSource, char *table, int size, std::int32_t *row) {
  bool own = false;
  TableRecord *t = RowSourceTable(rowSource, &own);
  strcpyn(table, t ? t->name : "", size);
  if (own) {
    *row = RowSourceObjectRowId(rowSource) >= 1 ? t->currentRow : 0;
    return;
  }
  // Only a row whose values are loaded: a table left past its end, or by a query that
  // found nothing, stands on no row.
  TableStorage *storage = nullptr;
  *row = t && GetCurrentRowId(t, &storage) >= 1 && storage ? CurrentRowNumber(t) : 0;
}

int RowObjectTypeName(void *rowSource, char *text, int size) {
  return GetRowSourceObjectTypeName(rowSource, text, size, nullptr);
}



void ProgramGone(void *program) {
  DropProgramBookmarks(program);
}

}  // namespace

void InstallRowHooks() {
  TableEngineHooks engine = GetTableEngineHooks();
  engine.fetchRow = EngineFetchRow;
  engine.rowIdToRowNumber = EngineRowNumber;
  engine.dropTableBookmarks = DropTableBookmarks;
  SetTableEngineHooks(engine);

  TableBindingHooks binding = GetTableBindingHooks();
  binding.resolveColumn = ResolveColumn;
  binding.readColumnValue = ReadColumnValue;
  binding.currentRowId = CurrentRowNumber;
  binding.readOwnRowValue = OwnRowValue;
  SetTableBindingHooks(binding);

  ValueHooks values = GetValueHooks();
  values.rowObjectValue = RowObjectValue;
  values.rowObjectPoint = RowObjectPoint;
  values.rowObjectTypeName = RowObjectTypeName;
  values.rowSourceName = RowSourceName;
  // Copying and naming the objects values hold is the object layer's (installed before).
  SetValueHooks(values);

  // A program's bookmarks go with it.
  ProgramGoneListeners().Add(ProgramGone);

  InstallMemoryObjectStore();
}

}  // namespace cv

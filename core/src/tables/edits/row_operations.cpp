// The row update, insert and delete engine. One runner visits a range of row numbers or a
// row-id list with a per-row step (under the progress meter when the work is large);
// three steps update rows from column assignments, insert rows copied from another table
// or made from assignments, and delete rows or only their objects. Every change goes into
// the edit store of the table's base storage: the engine never writes the table's files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/edit_store_internal.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "coordsys/object_extent.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/edits/row_range_copy.h"
#include "tables/edits/row_stream.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"
#include "foundation/message_ids.h"

namespace cv {

// What an update or insert keeps of its assignments from one row to the next. An assignment
// whose expression gives the same value for every row (numbers and texts written in it,
// and operators over them) is evaluated, converted to its column and checked once, at the
// first row that needs it, and that value is given to every row after it. An update writes
// each row from the values as read for the columns no assignment gives, without copying
// them first.
struct AssignmentWork {
  enum State : std::uint8_t { kEachRow, kConstant, kSettled };
  struct Slot {
    State state = kEachRow;
    Value value{};  // kSettled: the value every row is given (owned)
  };
  std::vector<Slot> slots;      // one per assignment
  std::vector<bool> assigned;   // one per column of the target
  bool columnsAssigned = false;
  std::vector<Value> row;       // the row's values as written, side by side (not owned)

  AssignmentWork(const ColumnAssignment *assignments, int count, const TableStorage *target) {
    slots.resize(static_cast<std::size_t>(std::max(count, 0)));
    assigned.assign(target ? static_cast<std::size_t>(std::max(target->fieldCount, 0)) : 0, false);
    for (int i = 0; i < count; ++i) {
      const ColumnAssignment &a = assignments[i];
      if (a.column == kColumnObject) continue;
      columnsAssigned = true;
      const auto column = static_cast<std::size_t>(a.column);
      if (a.column >= 0 && column < assigned.size()) assigned[column] = true;
      if (a.kind == kAssignConstant || (a.kind == kAssignExpression && IsConstantExpression(a.code)))
        slots[static_cast<std::size_t>(i)].state = kConstant;
    }
  }
  ~AssignmentWork() {
    for (Slot &slot : slots) FreeValue(&slot.value);
  }
  AssignmentWork(const AssignmentWork &) = delete;
  AssignmentWork &operator=(const AssignmentWork &) = delete;
};

namespace {

int g_lastUsedProgress = 0;

EditSelectionHooks g_selectionHooks;


std::int32_t NextRow(RowOperation *op, RowIdCursor *cursor) {
  if (op->rows) return RowIdListNext(op->rows, 0, cursor);
  return ++op->currentRow <= op->lastRow ? op->currentRow : -1;
}

struct ProgressRun {
  RowOperation *op;
  RowIdCursor cursor;
  std::int32_t row;
  int failed;
  std::int64_t done, count;
};

int ProgressStep(void *context) {
  auto *run = static_cast<ProgressRun *>(context);
  const auto start = std::chrono::steady_clock::now();
  while (run->row >= 0) {
    run->op->currentRow = run->row;
    ++run->op->visited;
    if (!run->op->step(run->op)) {
      run->failed = 1;
      return -1;
    }
    run->row = NextRow(run->op, &run->cursor);
    ++run->done;
    // (The clock is read every few rows: read every row, it took a tenth of an Update's
    // time over a million rows.)
    if (run->done % 64 == 0 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200)) break;
  }
  NoteTableWorkProgress(run->done, run->count);
  return run->row >= 0 ? 1 : 0;
}

void ClearColumnValue(FieldDef *c) {
  if (c->type == kTagChar) {
    char *text = GetValueString(&c->value);
    if (text) {
      text[0] = 0;
      return;
    }
  }
  if (IsOwnedBlockTag(c->value.tag)) FreeValue(&c->value);
  c->value = Value{};
  c->value.tag = c->type;
  // Zero bytes would be midnight: a time nobody gave is the empty time.
  if (c->type == kTagTime) c->value.u.time.hour = -1;
  if (c->type == kTagDateTime) c->value.u.dateTime.time.hour = -1;
}

TableStorage *BaseStorage(TableRecord *t) {
  if (!t || t->memberCount < 1) return nullptr;
  return t->members[0];
}

// The object a value stands for (tag 13, or a table's row object), or null.
int ObjectOfValue(Value *v, const char *columnName) {
  if (v->tag == kTagRowObject && !GetRowObjectValue(v)) return 0;
  if (v->tag != kTagObject) {
    PostError(4, kMsgObjectValueNeeded, columnName, nullptr);
    return 0;
  }
  return 1;
}

// Whether every object of the source has a place in the target's system, checked before
// any row is added (a refusal half-way would leave the rows before it).
int SourceObjectsFitTarget(TableRecord *source, TableRecord *target, const CoordTransform *t) {
  RowCursor cursor{};
  if (!RowCursorOpen(&cursor, source)) return 1;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  int ok = 1;
  if (NewObject(&h, &o, kObjPoint, 0)) {
    // Beyond the target's bounds an object would stand on their edge.
    while (ok && RowCursorNext(&cursor, 1, o)) ok = ObjectFitsTable(target, o, t);
    FreeObject(&h);
  }
  RowCursorClose(&cursor);
  return ok;
}

// Converts an object from the coordinate system a value named into the table's own, so
// that a point made in the session's system lands where it was meant in the table. 0
// (posted) when the object has no place there.
int MoveIntoTableCoordSys(TableRecord *table, int fromCoordSys, ObjectRecord *o) {
  CoordSys from{}, to{};
  if (!table || !GetCoordSysRecord(fromCoordSys, &from) || !GetTableCoordSys(table, &to)) return 1;
  CoordTransform ctx;
  InitCoordTransform(&ctx, &from, &to);
  if (TransformIsIdentity(&ctx)) return 1;
  // Beyond the table's bounds the nodes would be held on their edge, somewhere else.
  if (!ObjectFitsTable(table, o, &ctx)) return 0;
  TransformObject(o, &ctx);
  return 1;
}

// A Decimal column of a native table holds what its width and decimals can write. A value
// beyond them is refused here, when it is given, rather than kept as an edit that every
// later Commit Table would refuse.
bool DecimalValueFits(const TableStorage *target, const FieldDef &f, const Value &v) {
  if (f.type != kTagDecimal || target->source.kind != kSourceKindNative ||
      target->source.dbf.fitValues)
    return true;
  double x = 0;
  if (v.tag == kTagNone || !ValueToDouble(&v, &x)) return true;
  char text[300];
  if (FormatDbaseNumber(text, f.width, f.decimals, x, 0)) return true;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.15g", x);
  PostError(4, kMsgValueDoesNotFit, shown, f.name);
  return false;
}

// A text column of a native or dBASE table holds what the file's character set can: a
// character the set has no room for would be written as a stand-in, so the value is
// refused here, when it is given, naming the character and the column.
bool TextValueHeld(const TableStorage *target, const FieldDef &f, const Value &v) {
  if (f.type != kTagChar || !IsStringTag(v.tag)) return true;
  if (target->source.kind != kSourceKindNative && target->source.kind != kSourceKindDbase) return true;
  const char *text = GetValueString(&v);
  if (text) TellNeutralTextsFor(const_cast<DbfSource *>(&target->source.dbf), text, std::strlen(text));
  const int set = target->source.dbf.charset;
  if (set <= 0 || set == SystemCharset()) return true;
  std::string character;
  std::uint32_t codePoint = 0;
  if (!text || !FindUnheldCharacter(SystemCharset(), set, text, std::strlen(text), &character, &codePoint))
    return true;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%s (U+%04X)", character.c_str(), static_cast<unsigned>(codePoint));
  PostError(4, kMsgCharacterNotForColumn, shown, f.name);
  return false;
}

// A text column of a native or dBASE table holds its width in bytes of the file's character
// set. A text longer than the column is cut to its width, as the session holds it; but a set
// may write even that longer (UTF-8 gives an accented letter two bytes): such a value is
// refused here, when it is given, rather than kept as an edit that every later Commit Table
// would refuse.
bool TextValueFits(const TableStorage *target, const FieldDef &f, const Value &v) {
  if (f.type != kTagChar || f.width <= 0 || !IsStringTag(v.tag)) return true;
  if (target->source.kind != kSourceKindNative && target->source.kind != kSourceKindDbase) return true;
  if (target->source.dbf.fitValues) return true;
  const int set = target->source.dbf.charset;
  const int system = SystemCharset();
  if (set <= 0 || system <= 0 || set == system) return true;
  const char *text = GetValueString(&v);
  if (!text || !*text) return true;
  const std::size_t kept = WholeCharsPrefix(system, text, std::strlen(text), static_cast<std::size_t>(f.width));
  std::string stored;
  if (!ConvertCharsetCopy(system, set, text, kept, &stored)) return true;
  if (stored.size() <= static_cast<std::size_t>(f.width)) return true;
  // Named as the column would hold it: the converted value may already be cut, at a length
  // that depends on its block.
  const std::string shown(text, kept);
  PostError(4, kMsgValueDoesNotFit, shown.c_str(), f.name);
  return false;
}

// A Decimal column of a file that holds numbers as their text (native and dBASE tables)
// holds the value its decimals write: the edit keeps that value at once, so that the row
// reads, compares and sorts the same before the table is saved as after (123.567 in a
// column of two decimals is 123.57 from the start).
void RoundToDecimalColumn(const TableStorage *target, const FieldDef &f, Value *v) {
  if (f.type != kTagDecimal || (v->tag != kTagDecimal && v->tag != kTagFloat)) return;
  if (target->source.kind != kSourceKindNative && target->source.kind != kSourceKindDbase) return;
  const double x = v->u.number;
  if (!std::isfinite(x)) return;
  char text[300];
  if (!FormatDbaseNumber(text, f.width, f.decimals, x, target->source.dbf.fitValues) || !text[0]) return;
  v->u.number = std::strtod(text, nullptr);
}

// The value converted to the column's type as a row of the table holds it (a Decimal
// rounded to its decimals), refused (posted) when the column cannot hold it. checkTexts
// also checks a text against the table's character set and its width there.
bool ConvertForColumn(const TableStorage *target, const FieldDef &f, const Value &v,
                      bool checkTexts, Value *out) {
  *out = Value{};
  if (v.tag == kTagRowObject || v.tag == kTagObject) {
    PostError(4, kMsgObjectNotForColumn, f.name, nullptr);
    return false;
  }
  Value converted{};
  if (!ConvertValueToTag(&converted, &v, f.type, static_cast<std::uint8_t>(f.width))) {
    // The conversion said what went wrong; the user is told which value and column.
    char shown[256] = "";
    ValueToText(&v, shown, sizeof shown, -1);
    PostError(4, kMsgValueNotForColumn, shown, f.name);
    return false;
  }
  if (!DecimalValueFits(target, f, converted) ||
      (checkTexts && (!TextValueHeld(target, f, converted) || !TextValueFits(target, f, converted)))) {
    FreeValue(&converted);
    return false;
  }
  RoundToDecimalColumn(target, f, &converted);
  *out = converted;
  return true;
}

// Applies the assignments to the value buffer; *object receives a copy of an assigned
// object (the caller frees it).
int ApplyAssignments(RowOperation *op, TableStorage *target, ObjectHandle *object) {
  *object = nullptr;
  for (int i = 0; i < op->assignmentCount; ++i) {
    const ColumnAssignment &a = op->assignments[i];
    AssignmentWork::Slot *slot =
        op->work && static_cast<std::size_t>(i) < op->work->slots.size() ? &op->work->slots[static_cast<std::size_t>(i)] : nullptr;
    if (slot && slot->state == AssignmentWork::kSettled) {
      LoadColumnValue(&op->values[a.column], slot->value);
      continue;
    }
    Value v{};
    if (a.kind == kAssignExpression) {
      if (!a.code || !EvaluateExpression(a.code, &v)) return 0;
    } else if (!DuplicateValue(&v, &a.value)) {
      return 0;
    }
    if (a.column == kColumnObject) {
      if (!ObjectOfValue(&v, "Obj")) {
        FreeValue(&v);
        return 0;
      }
      if (*object) FreeObject(object);
      *object = v.u.object.object ? DuplicateObject(v.u.object.object) : nullptr;
      const int fromCoordSys = v.u.object.csIndex;
      FreeValue(&v);
      if (*object) {
        ObjectRecord *o = LockObject(*object);
        // The value's coordinates are in its own system; the table keeps its own.
        const int moved = MoveIntoTableCoordSys(op->table, fromCoordSys, o);
        // Styles that refer to the source's own tables do not travel with the object.
        o->rowId = 0;
        UnlockObject(*object);
        if (!moved) {
          FreeObject(object);
          return 0;
        }
      }
      continue;
    }
    if (a.column < 0 || a.column >= target->fieldCount) {
      FreeValue(&v);
      return 0;
    }
    FieldDef &f = op->values[a.column];
    // Rows copied into a table being made (Export, a copy saved in another set) have their
    // texts converted by its writer; what is typed or edited into a table is checked here.
    Value converted{};
    const int ok = ConvertForColumn(target, f, v, !op->stream, &converted);
    FreeValue(&v);
    if (!ok) return 0;
    LoadColumnValue(&f, converted);
    if (slot && slot->state == AssignmentWork::kConstant) {
      // Every row after this one is given this value.
      slot->value = converted;
      slot->state = AssignmentWork::kSettled;
    } else {
      FreeValue(&converted);
    }
  }
  return 1;
}

// The values of the row an update writes, one a column: the assigned ones from the value
// buffer, the others as the row was read (not copied: the store copies what it keeps). A
// value the buffer would keep otherwise than read (a text longer than its column, which
// the buffer cuts, or a value of another kind than its column's) goes through the buffer
// as before. Null without memory.
const Value *RowToWrite(RowOperation *op, const TableStorage *target, bool fetched) {
  AssignmentWork &w = *op->work;
  const auto count = static_cast<std::size_t>(std::max(target->fieldCount, 0));
  // (A table without columns has rows of no values.)
  static const Value kNoValues[1] = {};
  if (count == 0) return kNoValues;
  if (w.row.size() < count) {
    try {
      w.row.resize(count);
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    FieldDef &c = op->values[i];
    if (!fetched || (i < w.assigned.size() && w.assigned[i])) {
      w.row[i] = c.value;
      continue;
    }
    const Value &v = target->fields[i].value;
    bool asRead = false;
    if (c.type == kTagChar) {
      const char *text = v.tag == kTagChar ? GetValueString(&v) : nullptr;
      asRead = text && std::strlen(text) <= static_cast<std::size_t>(c.width);
    } else {
      asRead = c.value.tag != kTagChar && !IsOwnedBlockTag(c.value.tag) && !IsOwnedBlockTag(v.tag);
    }
    if (!asRead) LoadColumnValue(&c, v);
    w.row[i] = asRead ? v : c.value;
  }
  return w.row.data();
}

// The object of a row an insert made: into the edit store, or straight into the files
// of a table being made.
int StoreCopiedObject(TableRecord *table, std::int32_t row, ObjectRecord *o, RowStream *stream) {
  if (!stream) return StoreRowObjectEx(table, row, o, 0, nullptr, -1, 0);
  if (o->type == kObjFrame && table->tableType != kTableLayout) {
    PostError(4, kMsgFrameOutsideLayout, nullptr, nullptr);
    return 0;
  }
  o->rowId = static_cast<std::uint32_t>(row);
  return StreamRowObject(stream, row, o);
}

int StoreAssignedObject(TableRecord *table, std::int32_t row, ObjectHandle *object, RowStream *stream = nullptr) {
  if (!*object) return 1;
  ObjectRecord *o = LockObject(*object);
  const int ok = StoreCopiedObject(table, row, o, stream);
  UnlockObject(*object);
  FreeObject(object);
  return ok;
}

int UpdateRowStep(RowOperation *op) {
  TableRecord *t = op->table;
  TableStorage *target = op->target;
  const std::int32_t row = op->currentRow;
  int fetched = FetchRow(t, kFetchRow, row);
  if (fetched && op->includeUnreadable && IsLiveRemoteBaseTable(t)) fetched = 0;
  std::int32_t rowId = 0;
  if (fetched) {
    rowId = target->currentRowId;
  } else {
    if (!op->includeUnreadable) return 1;
    rowId = RowNumberToRowId(t, row);
  }
  // The columns no assignment gives are taken as read when the row is written.
  if (!fetched)
    for (int i = 0; i < target->fieldCount; ++i) ClearColumnValue(&op->values[i]);
  ObjectHandle object = nullptr;
  if (!ApplyAssignments(op, target, &object)) {
    if (object) FreeObject(&object);
    return 0;
  }
  const Value *written = nullptr;
  if (op->work->columnsAssigned &&
      (!(written = RowToWrite(op, target, fetched != 0)) ||
       !ApplyRowValues(target, rowId, op->insertKind ? kEditAppendRow : kEditWriteRow, written))) {
    if (object) FreeObject(&object);
    PostError(4, kMsgRowEditNotRecorded, t->name, nullptr);
    return 0;
  }
  if (!StoreAssignedObject(t, rowId, &object)) return 0;
  op->changed = 1;
  op->targetRowId = rowId;
  return 1;
}

int CopyRowStep(RowOperation *op) {
  TableRecord *t = op->table;
  TableStorage *target = op->target;
  if (op->source) {
    const int read = FetchRowOfPass(op->source, op->currentRow);
    if (read <= 0) return read == 0 ? 1 : 0;
  }
  for (int i = 0; i < target->fieldCount; ++i) ClearColumnValue(&op->values[i]);
  ObjectHandle object = nullptr;
  if (!ApplyAssignments(op, target, &object)) {
    if (object) FreeObject(&object);
    return 0;
  }
  std::int32_t id = 0;
  if (op->stream ? !StreamRowValues(op->stream, op->values, &id)
                 : !ApplyRowEdit(target, id = NextNewRowId(target), kEditAppendRow, op->values, nullptr)) {
    if (object) FreeObject(&object);
    // A row that did not reach a stream's files is told by the stream's maker.
    if (!op->stream) PostError(4, kMsgRowEditNotRecorded, t->name, nullptr);
    return 0;
  }
  op->newRowId = id;
  op->changed = 1;
  if (object) return StoreAssignedObject(t, id, &object, op->stream);
  if (op->cursor && t->objectMember) {
    // The source row's object travels with it. Each row's object is read into the same
    // record, whose blocks the reader grows and reuses.
    const std::int32_t srcId = GetCurrentRowId(op->source, nullptr);
    if (op->rowObject || NewObject(&op->rowObject, &op->rowObjectRecord, kObjPoint, 0)) {
      ObjectRecord *o = op->rowObjectRecord;
      int ok = 1;
      if (RowCursorReadRow(static_cast<RowCursor *>(op->cursor), static_cast<std::uint32_t>(srcId),
                           1, o)) {
        // The source keeps its coordinates in its own system; the target in its own.
        // An object with no place in the copy's system is not written (counted for the
        // copy's warning); the row is still copied, so no row's data is lost with it.
        int fits = 1;
        if (op->sourceTransform && !TransformIsIdentity(op->sourceTransform)) {
          fits = TransformObjectIfPlaced(o, op->sourceTransform);
          if (!fits && op->objectsLeftOut) {
            ++*op->objectsLeftOut;
          } else if (!fits) {
            ok = 0;
            PostError(4, kMsgObjectBeyondProjection, t->name, nullptr);
          }
        }
        if (fits) ok = StoreCopiedObject(t, id, o, op->stream);
      }
      if (!ok) return 0;
    }
  }
  return 1;
}

int DeleteRowStep(RowOperation *op) {
  TableRecord *t = op->table;
  const std::int32_t row = op->currentRow;
  const std::int32_t id = RowNumberToRowId(t, row);
  if (id < 1) return 1;
  if (op->deletedRows) RowIdListAdd(&op->deletedRows, id);
  TableStorage *s = op->target;
  // The object goes first, while the row can still be read: its undo keeps the object it
  // removes, which a deleted row no longer gives.
  if (t->objectMember && HasObjectStore(&s->objects) && s->objects.kind != kStoreBoundsOnly) {
    if (!ClearRowObject(t, id, 0)) {
      PostError(4, kMsgObjectNotRemoved, nullptr, nullptr);
      return 0;
    }
    op->changed = 1;
  }
  if (!op->objectsOnly) {
    if (!ApplyRowEdit(s, id, kEditDeleteRow, nullptr, nullptr)) {
      PostError(4, kMsgRowEditNotRecorded, t->name, nullptr);
      return 0;
    }
  }
  op->changed = 1;
  return 1;
}

struct ValueBuffer {
  FieldDef *columns = nullptr;
  int count = 0;
  ~ValueBuffer() { FreeColumnBuffers(&columns, count); }
};

}  // namespace

int FitValueToColumn(const TableStorage *target, const FieldDef &column, const Value &value, Value *out) {
  *out = Value{};
  Value converted{};
  if (!ConvertForColumn(target, column, value, true, &converted)) return 0;
  // A text is held cut to the column's width, at a whole character, as a row holds it.
  const char *text = converted.tag == kTagChar ? GetValueString(&converted) : nullptr;
  if (text && column.width > 0) {
    const std::size_t length = std::strlen(text);
    const std::size_t kept =
        WholeCharsPrefix(SystemCharset(), text, length, static_cast<std::size_t>(column.width));
    if (kept < length) {
      Value cut{};
      const std::string prefix(text, kept);
      const int made = MakeValue(&cut, kTagChar, prefix.c_str());
      FreeValue(&converted);
      if (!made) return 0;
      converted = cut;
    }
  }
  *out = converted;
  return 1;
}

void SetEditSelectionHooks(const EditSelectionHooks &hooks) { g_selectionHooks = hooks; }
const EditSelectionHooks &GetEditSelectionHooks() { return g_selectionHooks; }

int LastRowOperationUsedProgress() { return g_lastUsedProgress; }

int RunRowOperation(RowOperation *op, int threshold) {
  g_lastUsedProgress = 0;
  if (!op || !op->step) return 0;
  if (!op->rows && op->currentRow == op->lastRow && op->currentRow != 0) {
    ++op->visited;
    return op->step(op);
  }
  std::int64_t count = 0;
  RowIdCursor cursor;
  std::int32_t first = 0;
  if (op->rows) {
    count = RowIdListCount(op->rows);
    first = RowIdListNext(op->rows, 1, &cursor);
  } else {
    count = static_cast<std::int64_t>(op->lastRow) - op->currentRow + 1;
    first = op->currentRow <= op->lastRow ? op->currentRow : -1;
  }
  if (count < threshold) {
    for (std::int32_t row = first; row >= 0; row = NextRow(op, &cursor)) {
      op->currentRow = row;
      ++op->visited;
      if (!op->step(op)) return 0;
    }
    return 1;
  }
  g_lastUsedProgress = 1;
  ProgressRun run{op, cursor, first, 0, 0, count};
  const TableEngineHooks &h = GetTableEngineHooks();
  int done = h.runProgress ? h.runProgress(op->progressText, op->table ? op->table->name : nullptr, ProgressStep, &run) : 0;
  if (!h.runProgress) {
    int r;
    while ((r = ProgressStep(&run)) > 0) {
    }
    done = r == 0;
  }
  if (run.failed) return 0;
  return done;
}

int UpdateRowsCore(TableRecord *t, TableStorage *target, const ColumnAssignment *assignments,
                   int count, std::int32_t row, int /*interactive*/, int includeUnreadable,
                   int insertKind) {
  if (!t || !target) return 0;
  if (!AcquireTable(t)) return 0;
  TableOperationScope operation(kOperationUpdate);
  RowOperation op{};
  op.table = t;
  op.target = target;
  op.assignments = assignments;
  op.assignmentCount = count;
  op.includeUnreadable = includeUnreadable;
  op.insertKind = insertKind;
  op.currentRow = row ? row : 1;
  op.lastRow = row ? row : GetTableRowCount(t);
  op.progressText = kResUpdatingRows;
  op.step = UpdateRowStep;
  AssignmentWork work(assignments, count, target);
  op.work = &work;
  int ok = 0;
  ValueBuffer buffer;
  if (MarkTableEdited(target, kOperationUpdate)) {
    // An Update of every row records one edit a row: the store makes room for them once.
    if (!row) ReserveEditStoreRows(GetEditStore(target), op.lastRow - op.currentRow + 1);
    buffer.columns = NewColumnBuffers(target, &buffer.count);
    op.values = buffer.columns;
    if (target->fieldCount == 0 || op.values) ok = op.lastRow < op.currentRow ? 1 : RunRowOperation(&op, kRowOperationThreshold);
  }
  // Each row was fetched before it was changed, so the row left current still holds the
  // values from before the change: read it again, or the next read of the table's columns
  // would show data the table no longer has.
  if (op.changed && t->currentRow >= 1 && t->currentRow <= GetTableRowCount(t))
    FetchRow(t, kFetchRow, t->currentRow);
  if (op.changed) TableEvents().storageRowsChanged.Notify(target);
  ReleaseTable(t);
  return operation.End(ok);
}

int UpdateRows(TableRecord *t, TableStorage *target, const ColumnAssignment *assignments,
               int count, std::int32_t row, int interactive, int includeUnreadable) {
  return UpdateRowsCore(t, target, assignments, count, row, interactive, includeUnreadable, 0);
}

int CopyRows(TableRecord *target, const ColumnAssignment *assignments, int count,
             TableRecord *source, int /*interactive*/, std::int32_t *newRowId) {
  return CopyRowRange(target, assignments, count, source, 1, source ? GetTableRowCount(source) : 1, newRowId);
}

int CopyRowRange(TableRecord *target, const ColumnAssignment *assignments, int count,
                 TableRecord *source, std::int32_t firstRow, std::int32_t lastRow, std::int32_t *newRowId,
                 std::int32_t *objectsLeftOut, RowStream *stream) {
  if (newRowId) *newRowId = 0;
  if (!target) return 0;
  if (!AcquireTable(target)) return 0;
  if (source && ((target->tableType == kTableLayout) != (source->tableType == kTableLayout))) {
    PostError(4, kMsgTableNotUsable, target->name, nullptr);
    ReleaseTable(target);
    return 0;
  }
  if (source && !AcquireTable(source)) {
    ReleaseTable(target);
    return 0;
  }
  TableStorage *s = BaseStorage(target);
  TableOperationScope operation(kOperationInsert);
  RowOperation op{};
  op.table = target;
  op.target = s;
  op.assignments = assignments;
  op.assignmentCount = count;
  op.source = source;
  op.currentRow = source ? std::max<std::int32_t>(firstRow, 1) : 1;
  op.lastRow = source ? std::min(lastRow, GetTableRowCount(source)) : 1;
  op.progressText = kResInsertingRows;
  op.step = CopyRowStep;
  op.objectsLeftOut = objectsLeftOut;
  op.stream = stream;
  AssignmentWork work(assignments, count, s);
  op.work = &work;
  RowCursor cursor{};
  bool cursorOpen = false;
  int ok = 0;
  ValueBuffer buffer;
  CoordTransform transform;
  if (s && (stream || MarkTableEdited(s, kOperationInsert))) {
    buffer.columns = NewColumnBuffers(s, &buffer.count);
    op.values = buffer.columns;
    if (source && source->objectMember && target->objectMember && RowCursorOpen(&cursor, source)) {
      cursorOpen = true;
      op.cursor = &cursor;
      CoordSys from{}, to{};
      if (GetTableCoordSys(source, &from) && GetTableCoordSys(target, &to)) {
        InitCoordTransform(&transform, &from, &to);
        if (!TransformIsIdentity(&transform)) op.sourceTransform = &transform;
      }
    }
    const bool fits = !op.sourceTransform || objectsLeftOut ||
                      SourceObjectsFitTarget(source, target, op.sourceTransform);
    if (fits && (s->fieldCount == 0 || op.values))
      ok = op.lastRow < op.currentRow ? 1 : RunRowOperation(&op, kRowOperationThreshold);
  }
  if (op.rowObject) FreeObject(&op.rowObject);
  if (cursorOpen) RowCursorClose(&cursor);
  if (source) ReleaseTable(source);
  if (op.newRowId > 0) {
    // Rows streamed into a table being made are read once it is whole.
    if (!stream) FetchRow(target, kFetchRow, RowIdToRowNumber(target, op.newRowId, nullptr));
    if (newRowId) *newRowId = op.newRowId;
    TableEvents().storageRowsChanged.Notify(s);
  }
  ReleaseTable(target);
  return operation.End(ok);
}

int DeleteRows(int objectsOnly, TableRecord *t, std::int32_t row, const RowIdList *rows,
               int editMode) {
  if (!t) return 0;
  if ((!objectsOnly && t->access != kAccessWritable) ||
      (objectsOnly && (t->access & kAccessNoStructure))) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  TableStorage *s = BaseStorage(t);
  if (objectsOnly && (!t->objectMember || !s || !HasObjectStore(&s->objects) ||
                      s->objects.kind == kStoreBoundsOnly)) {
    PostError(4, kMsgTableHasNoObjects, nullptr, nullptr);
    return 0;
  }
  if (!AcquireTable(t)) return 1;
  TableOperationScope operation(editMode ? editMode : kOperationDelete);
  RowOperation op{};
  op.table = t;
  op.target = s;
  op.objectsOnly = objectsOnly;
  op.rows = rows;
  op.currentRow = row ? row : 1;
  op.lastRow = row ? row : GetTableRowCount(t);
  op.progressText = kResDeletingRows;
  op.step = DeleteRowStep;
  // Rows deleted through any table over the selection's storage (the selection's base
  // table, the Selection itself or another query over it) leave the selection.
  TableRecord *selectionBase = g_selectionHooks.selectionBaseTable ? g_selectionHooks.selectionBaseTable() : nullptr;
  const bool selectionTable = selectionBase && s && BaseStorage(selectionBase) == s;
  // So do they leave the editing target, also when deleted through a query over its table.
  TableRecord *targetTable = GetEditTargetTable();
  const bool targetRows = targetTable && s && BaseStorage(targetTable) == s;
  const bool keepList = (!objectsOnly && selectionTable) || targetRows;
  if (keepList) RowIdListCreate(&op.deletedRows);
  int ok = 0;
  if (s && MarkTableEdited(s, editMode ? editMode : kOperationDelete))
    ok = (!rows && op.lastRow < op.currentRow) ? 1 : RunRowOperation(&op, kRowOperationThreshold);
  if (op.deletedRows) {
    if (!objectsOnly && selectionTable && g_selectionHooks.deselectRows)
      g_selectionHooks.deselectRows(t, &op.deletedRows);
    if (targetRows) RemoveEditTargetRows(targetTable, &op.deletedRows);
    ffree2(&op.deletedRows);
  }
  if (op.changed) TableEvents().storageRowsChanged.Notify(s);
  ReleaseTable(t);
  return operation.End(ok);
}

int DeleteRow(TableRecord *t, std::int32_t row, int objectsOnly, int editMode) {
  return DeleteRows(objectsOnly, t, row, nullptr, editMode);
}

int DeleteRowList(TableRecord *t, const RowIdList *rows, int editMode) {
  return DeleteRows(0, t, 0, rows, editMode);
}

int DeleteBaseRows(TableStorage *s, std::int32_t row, int editMode) {
  TableRecord *owner = s ? GetOwnerTable(s) : nullptr;
  return owner ? DeleteRows(0, owner, row, nullptr, editMode) : 0;
}

int WriteBaseRowValues(TableStorage *s, std::int32_t row, const FieldDef *values, int kind) {
  if (!s || !MarkTableEdited(s, 0)) return 0;
  return ApplyRowEdit(s, row, kind == kEditAppendRow ? kEditAppendRow : kEditWriteRow, values,
                      nullptr);
}

}  // namespace cv

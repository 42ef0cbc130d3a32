// The object operations over table rows that work on whole groups of rows: Combine,
// Disaggregate, Offset and Move, Pline Split and Enclose. Each reads every object it
// needs first and computes its results; only then are rows written (and selected) and
// the rows consumed deleted, so that an unreadable row or a refused object ends the run
// with an error naming the row and the tables unchanged.
#include <cmath>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "objects/topology_session.h"
#include "foundation/message_ids.h"

namespace cv {

// ---- Rows ------------------------------------------------------------------------------------------

OperationRows::~OperationRows() {
  // The row list is owned here and freed with the struct; the table is only referred to and stays
  // open.
  if (rows) ffree2(&rows);
}

// Answers 1 only with a table and at least one row in hand. On a 0 the struct is emptied again, so
// a caller cannot go on with a table without rows, and a list left from an earlier call is freed
// first, so the struct can be filled again.
int GetSelectedOperationRows(OperationRows *out) {
  const EditSelectionHooks &h = GetEditSelectionHooks();
  if (out->rows) ffree2(&out->rows);
  out->table = nullptr;
  if (!h.selectedRows || !h.selectedRows(&out->table, &out->rows) || !out->table ||
      RowIdListCount(&out->rows) == 0) {
    if (out->rows) ffree2(&out->rows);
    out->table = nullptr;
    return 0;
  }
  return 1;
}

// Walks the row numbers 1 to n, turns each into a row id and keeps the ids whose row can be
// fetched. With five numbers of which the third cannot be fetched, the list holds four ids and the
// answer is 1. A table without a usable row answers 0 but leaves the table and an empty list in
// the struct, which its destructor frees.
int GetAllOperationRows(TableRecord *table, OperationRows *out) {
  if (out->rows) ffree2(&out->rows);
  out->table = table;
  if (!table || !RowIdListCreate(&out->rows)) return 0;
  const std::int32_t n = GetTableRowCount(table);
  for (std::int32_t r = 1; r <= n; ++r) {
    const std::int32_t id = RowNumberToRowId(table, r);
    if (id > 0 && FetchRowById(table, id)) RowIdListAdd(&out->rows, id);
  }
  return RowIdListCount(&out->rows) > 0;
}

// The ids are copied out before an operation starts, so that the loops run over a fixed list while
// rows are appended, deleted and selected. A null struct or a struct without a list gives an empty
// vector. An id below 1 ends the walk.
std::vector<std::int32_t> OperationRowIds(const OperationRows *rows) {
  std::vector<std::int32_t> ids;
  if (!rows || !rows->rows) return ids;
  RowIdCursor cursor{};
  for (std::int32_t id = RowIdListNext(&rows->rows, 1, &cursor); id > 0;
       id = RowIdListNext(&rows->rows, 0, &cursor))
    ids.push_back(id);
  return ids;
}

// Hands the row to the message as text, followed by the table's name, which is empty for a null
// table. Callers pass row 0 when the row that failed was a new one.
void PostRowError(unsigned id, std::int32_t row, const TableRecord *table) {
  const std::string text = std::to_string(row);
  PostError(4, id, text.c_str(), table ? table->name : "");
}

// Has three outcomes: a handle the caller must free; null with none set, for a row that was read
// and holds no object; null with none clear, for a row or an object that could not be read. A
// caller that passes no none pointer treats the last two alike.
ObjectHandle ReadRowObject(TableRecord *table, std::int32_t row, bool *none) {
  if (none) *none = false;
  if (!table || !FetchRowById(table, row)) return nullptr;
  char name[64];
  ObjectHandle copy = nullptr;
  ErrorStack *stack = GetErrorStack();
  // Entries already on the stack say nothing about this row, so only growth counts: two entries
  // before and two after mean an empty row, three after mean a failed read.
  const int before = stack ? stack->entryCount : 0;
  if (!GetRowObjectTypeName(table, name, sizeof name, &copy)) {
    // A failed call may still have handed over a copy, which nobody else would free.
    if (copy) FreeObject(&copy);
    // A row read without a word against it holds no object; a store that fails says so.
    if (none) *none = !(stack && stack->entryCount > before);
    return nullptr;
  }
  return copy;
}

// ---- Held objects ------------------------------------------------------------------------------------

HeldObject::~HeldObject() {
  // The object stays locked for as long as it is held, which keeps record usable; it is unlocked
  // before it is freed.
  if (handle) {
    UnlockObject(handle);
    FreeObject(&handle);
  }
}
// Takes over h and frees what was held before. Since that happens before h is locked, h must not
// be the handle already held. A null h leaves both members null, so testing record is enough to
// see whether an object is there.
void HeldObject::Reset(ObjectHandle h) {
  if (handle) {
    UnlockObject(handle);
    FreeObject(&handle);
  }
  handle = h;
  record = h ? LockObject(h) : nullptr;
}
// Gives the handle back unlocked and forgets it, so the destructor frees nothing and the caller
// becomes the owner.
ObjectHandle HeldObject::Release() {
  ObjectHandle h = handle;
  if (h) UnlockObject(h);
  handle = nullptr;
  record = nullptr;
  return h;
}

// ---- Writing -------------------------------------------------------------------------------------------

void TableTransform::Init(TableRecord *from, TableRecord *to) {
  CoordSys a{}, b{};
  GetTableCoordSys(from, &a);
  GetTableCoordSys(to, &b);
  // Equal parameters are not enough: tables of the same system with other bounds keep
  // their objects on other integer grids.
  active = from != to && !CoordSysIdentical(&a, &b);
  if (active) InitCoordTransform(&transform, &a, &b);
  // Set even when no transformation is needed, because Combine and Enclose open their topology
  // session in this system in either case.
  target = b;
}
// Changes the object in place, so it must run once per object and on a copy the operation owns.
// Null and an inactive transform change nothing.
void TableTransform::Apply(ObjectRecord *object) const {
  if (active && object) TransformObject(object, &transform);
}

// Turns the computed field values into constant assignments for the row functions. Entries with
// the weight role, without a value or without a column are passed over, so their columns are not
// assigned. A null list gives no assignments, which is how Enclose writes its rows.
static std::vector<ColumnAssignment> FieldAssignments(const FieldUpdateList *fields) {
  std::vector<ColumnAssignment> list;
  if (!fields) return list;
  for (const FieldUpdateEntry &e : fields->entries) {
    if (e.role == kRoleWeight || !e.hasValue || e.column < 0) continue;
    ColumnAssignment a{};
    a.column = e.column;
    a.kind = kAssignConstant;
    a.code = nullptr;
    a.value = e.value;
    list.push_back(a);
  }
  return list;
}

// The answer and *newRow must be read together. 1 means the row stands with its object; 0 with
// *newRow 0 means no row was added; 0 with *newRow set means a row was added whose object could
// not be stored. The row is selected last, so a row without its object is not selected here.
int WriteResultRow(TableRecord *table, const FieldUpdateList *fields, const ObjectRecord *object,
                   std::int32_t *newRow, int select) {
  *newRow = 0;
  std::vector<ColumnAssignment> a = FieldAssignments(fields);
  std::int32_t id = 0;
  if (!CopyRows(table, a.data(), static_cast<int>(a.size()), nullptr, 0, &id) || id < 1) return 0;
  *newRow = id;  // also when the object cannot be stored: the caller may take the row back
  if (!StoreRowObject(table, id, object, 0, nullptr, 0)) return 0;
  if (select) SelectRow(table, id, 1);
  return 1;
}

int UpdateResultRow(TableRecord *table, std::int32_t row, const FieldUpdateList *fields,
                    const ObjectRecord *object) {
  std::vector<ColumnAssignment> a = FieldAssignments(fields);
  // With no values to assign the row update is skipped, and only the object is stored. A null
  // object likewise leaves the one in the row alone.
  if (!a.empty() && !UpdateRows(table, GetTableSourceRecord(table), a.data(),
                                static_cast<int>(a.size()), row, 0, 0))
    return 0;
  if (object && !StoreRowObject(table, row, object, 0, nullptr, 0)) return 0;
  SelectRow(table, row, 1);
  return 1;
}

// The operations call this before they read a row, so a table that cannot be changed ends the run
// early. A null table answers 0 without a message.
int OutputTableWritable(TableRecord *table) {
  if (!table) return 0;
  if (table->access == kAccessWritable) return 1;
  PostTableNotChangeable(table);
  return 0;
}

// Every listed row goes, even when one of them cannot. The failures are named together
// in one message: the error stack keeps one entry per message, so a message per row
// would name only the first.
int DeleteConsumedRows(TableRecord *table, const std::vector<std::int32_t> &rows) {
  std::string failed;
  int count = 0;
  for (std::int32_t row : rows) {
    if (DeleteRow(table, row, 0, 0)) continue;
    // At most 20 rows are named: 23 failures give 20 ids followed by the dots, exactly 20 give the
    // ids alone.
    if (++count <= 20) failed += (failed.empty() ? "" : ", ") + std::to_string(row);
  }
  if (count == 0) return 1;
  if (count > 20) failed += ", ...";
  PostError(4, kMsgProcRowNotDeleted, failed.c_str(), table ? table->name : "");
  return 0;
}

// ---- Combine ---------------------------------------------------------------------------------------------

// A text's or a frame's row, which Combine's result replaces, would go with nothing of it
// kept; a union made as a new object would leave it out unsaid.
bool CombinableType(int type) {
  return CanConvertToPoly(type) || type == kObjPoint || type == kObjMultipoint || type == kObjCollection;
}

// Feeds the objects into one topology session, takes their union and writes it either over
// targetRow or, when targetRow is 0, into a new row. The target's own object goes in first, so it
// also gives the result its style; without a target the first source object does. Answers 1 also
// when the union is empty and nothing was written.
int RunCombineOperation(OperationRows *source, TableRecord *target, std::int32_t targetRow,
                        FieldUpdateList *fields) {
  if (!source || !source->table) return 0;
  TableRecord *out = target ? target : source->table;
  if (!OutputTableWritable(out)) return 0;
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  TableTransform transform;
  transform.Init(source->table, out);
  TopologySession *session = nullptr;
  // The session works in the output table's system, so source objects are transformed before they
  // are added. The extra one in the count is for the target row, which may come on top of the
  // source rows.
  if (!InitTopologySession(&session, 1, 0, &transform.target,
                           static_cast<std::int32_t>(ids.size()) + 1))
    return 0;
  ClearFieldUpdateValues(fields);
  std::int32_t fed = 0;
  // From here on an error clears ok and falls through instead of returning, so that the session is
  // freed in one place.
  int ok = 1;
  bool nothing = false;
  HeldObject first;
  if (targetRow) {
    HeldObject t(ReadRowObject(out, targetRow));
    if (!t.record) {
      PostRowError(kMsgProcRowUnreadable, targetRow, out);
      ok = 0;
    } else if (!CombinableType(t.record->type)) {
      PostError(4, kMsgCombineType, nullptr, nullptr);
      PostRowError(kMsgProcRowRefused, targetRow, out);
      ok = 0;
    } else {
      // The target row takes part with its own values: through the Data clause's
      // expressions in its own table, through its columns in another.
      if (out == source->table) CompileFieldUpdates(fields, 1);
      else if (FetchRowById(out, targetRow)) CompileFieldUpdatesFromColumns(fields, out, 1);
      ++fed;
      // A copy is kept because the object itself is freed at the end of its block, while its style
      // is needed once the union is made.
      first.Reset(DuplicateObject(t.record));
      if (!AddObjectToTopology(session, t.record, 0, 1, targetRow, 1, 0, nullptr)) {
        PostRowError(kMsgProcRowRefused, targetRow, out);
        ok = 0;
      }
    }
  }
  std::vector<std::int32_t> consumed;
  for (std::size_t i = 0; ok && i < ids.size(); ++i) {
    const std::int32_t row = ids[i];
    // The target has been fed already. Listed a second time it would count twice in the field
    // values, and as a consumed row it would be deleted with the result in it. With source rows 4,
    // 5 and 6 and target 5, the order fed is 5, 4, 6 and the rows consumed are 4 and 6. In another
    // table the same number is a different row.
    if (targetRow && out == source->table && row == targetRow) continue;
    bool none = false;
    HeldObject o(ReadRowObject(source->table, row, &none));
    if (!o.record && none) continue;  // nothing to combine: the row stays as it is
    if (!o.record) {
      PostRowError(kMsgProcRowUnreadable, row, source->table);
      ok = 0;
      break;
    }
    if (!CombinableType(o.record->type)) {
      PostError(4, kMsgCombineType, nullptr, nullptr);
      PostRowError(kMsgProcRowRefused, row, source->table);
      ok = 0;
      break;
    }
    // The flag marks the first contributor, which starts the values afresh. With a target row fed
    // is already 1 here, so the first source row adds to the target's values instead of replacing
    // them.
    CompileFieldUpdates(fields, fed == 0);
    ++fed;
    // The target row's object needs no such step, as it already lies in the output table's system.
    transform.Apply(o.record);
    if (!first.record) first.Reset(DuplicateObject(o.record));
    if (!AddObjectToTopology(session, o.record, 0, 1, row, 1, 0, nullptr)) {
      PostRowError(kMsgProcRowRefused, row, source->table);
      ok = 0;
      break;
    }
    // A row counts as consumed only once the session has taken its object; rows passed over above
    // are not deleted later.
    consumed.push_back(row);
  }
  HeldObject result;
  if (ok) {
    ObjectHandle h = nullptr;
    if (!GetTopologyResultObject(session, kTopoUnion, &h, 0) || !h) {
      if (h) FreeObject(&h);
      PostError(1, kMsgNothingProduced, nullptr, nullptr);
      nothing = true;
    } else {
      result.Reset(h);
      if (first.record) CopyObjectStyle(result.record, first.record);
    }
  }
  FreeTopologySession(&session);
  if (!ok) return 0;
  if (nothing) return 1;  // told, and no failure: the tables stay as they were
  // fed counts the rows that really contributed, the target included: three source rows, one of
  // them empty, and a target make 3.
  FinishFieldUpdates(fields, fed);
  // The selection is cleared only when a result is ready, so a run that ends before this point
  // leaves it as it was.
  ClearSelection();
  if (targetRow) {
    if (!UpdateResultRow(out, targetRow, fields, result.record)) {
      PostRowError(kMsgProcRowNotWritten, targetRow, out);
      return 0;
    }
  } else {
    std::int32_t id = 0;
    if (!WriteResultRow(out, fields, result.record, &id)) {
      PostRowError(kMsgProcRowNotWritten, 0, out);
      return 0;
    }
  }
  // The rows combined are replaced by the result when it went into their own table.
  if (out == source->table) return DeleteConsumedRows(source->table, consumed);
  return 1;
}

// ---- Disaggregate ----------------------------------------------------------------------------------------

namespace {

struct PartCollector {
  std::vector<ObjectHandle> parts;
};

std::uint16_t CollectPart(ObjectHandle handle, void *context) {
  // Each part is handed over: it is the collector's to free.
  auto *c = static_cast<PartCollector *>(context);
  if (handle) c->parts.push_back(handle);
  return 1;
}

bool DisaggregatableType(int type) {
  return CanConvertToPoly(type) || type == kObjPoint || type == kObjMultipoint ||
         type == kObjCollection;
}

}  // namespace

// Frees the objects the pending rows own and empties the list, so a second call finds nothing to
// free.
void FreePending(std::vector<PendingRow> *rows) {
  for (PendingRow &p : *rows)
    if (p.object) FreeObject(&p.object);
  rows->clear();
}

// Takes over the pending objects: on success, failure and a stop by the user they are freed here,
// and the caller must not touch them again. The consumed rows are deleted only after the last
// result is written, and only when the results went into the source table.
int WritePendingRows(OperationRows *source, TableRecord *out, FieldUpdateList *fields,
                     std::vector<PendingRow> *pending, const std::vector<std::int32_t> &consumed,
                     const TableTransform &transform, const OperationProgress *progress, double progressStart) {
  int ok = 1;
  ClearSelection();
  std::vector<std::int32_t> written;  // taken back when a later row fails
  const double count = static_cast<double>(pending->size());
  for (std::size_t k = 0; k < pending->size(); ++k) {
    PendingRow &p = (*pending)[k];
    // The user may stop the run until the first row is written; from then on the rows
    // go in to the end, so that a stopped run leaves the table exactly as it was (rows
    // taken back would stay in it as deleted rows).
    if (progress && progress->setPosition && k % 16 == 0) {
      // The writing fills what the earlier work left of the progress range, reported at every
      // sixteenth row. With a start of 0.5 and 64 rows, row 32 reports 0.5 + 0.5 * 32 / 64 = 0.75.
      const double at = progressStart + (1 - progressStart) * static_cast<double>(k) / count;
      if (!progress->setPosition(progress->context, at, 1.0) && k == 0) {
        FreePending(pending);
        return 0;
      }
    }
    ClearFieldUpdateValues(fields);
    // The source row is fetched anew for each result, since several results may come from one row
    // and the expressions are evaluated against the fetched row.
    if (FetchRowById(source->table, p.sourceRow)) CompileFieldUpdates(fields, 1);
    FinishFieldUpdates(fields, 1);
    // Scaling needs the finished values, so it comes after FinishFieldUpdates. A ratio of 1, as
    // Offset and Pline Split pass it, keeps values whole.
    ScaleProportionValues(fields, p.ratio);
    ObjectRecord *r = LockObject(p.object);
    transform.Apply(r);
    std::int32_t id = 0;
    const int done = WriteResultRow(out, fields, r, &id);
    UnlockObject(p.object);
    if (!done) {
      // A half-written result (some pieces next to the rows they came from) would count
      // twice: the rows this run appended are deleted again, and nothing is consumed.
      if (id > 0) written.push_back(id);
      PostRowError(kMsgProcRowsTakenBack, p.sourceRow, source->table);
      DeleteConsumedRows(out, written);
      ok = 0;
      break;
    }
    written.push_back(id);
  }
  FreePending(pending);
  if (!ok) return 0;
  if (progress && progress->setPosition) progress->setPosition(progress->context, 1.0, 1.0);
  if (out == source->table) return DeleteConsumedRows(source->table, consumed);
  return 1;
}


// Takes the objects apart into pending rows first and leaves the writing to WritePendingRows, so
// an unreadable row or a refused type ends the run before a table is touched. Rows without an
// object are neither taken apart nor deleted.
int RunDisaggregateOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                             const DisaggregateOptions &options) {
  if (!source || !source->table) return 0;
  TableRecord *out = output ? output : source->table;
  if (!OutputTableWritable(out)) return 0;
  TableTransform transform;
  transform.Init(source->table, out);
  CoordSys cs{};
  GetTableCoordSys(source->table, &cs);
  std::vector<PendingRow> pending;
  std::vector<std::int32_t> consumed;
  for (std::int32_t row : OperationRowIds(source)) {
    bool none = false;
    HeldObject o(ReadRowObject(source->table, row, &none));
    if (!o.record && none) continue;  // nothing to take apart: the row stays as it is
    if (!o.record) {
      PostRowError(kMsgProcRowUnreadable, row, source->table);
      FreePending(&pending);
      return 0;
    }
    if (!DisaggregatableType(o.record->type)) {
      PostError(4, kMsgProcDisaggregateType, nullptr, nullptr);
      FreePending(&pending);
      return 0;
    }
    PartCollector parts;
    if (options.collectionParts) {
      if (o.record->type != kObjCollection) {
        // Not a collection: stays as it is (copied when the results go elsewhere).
        if (out != source->table) parts.parts.push_back(DuplicateObject(o.record));
        else continue;
      } else {
        // A collection gives at most three rows, one for each kind of part it really has.
        for (int type : {kObjMultipoint, kObjPolyline, kObjRegion}) {
          ObjectHandle part = CopyCollectionPart(o.record, type);
          if (part) parts.parts.push_back(part);
        }
      }
    } else {
      ForEachSimpleObject(o.record, options.allParts, CollectPart, &parts);
    }
    int whole = 0;
    // Stays 0 for an object that is not an area, which keeps the ratios of its parts at 1.
    const double wholeArea =
        IsAreaObject(o.record->type) ? ComputeObjectArea(o.record, &cs, kUnitSqKilometer, 0, &whole) : 0;
    for (ObjectHandle h : parts.parts) {
      if (!h) continue;
      ObjectRecord *r = LockObject(h);
      double ratio = 1;
      if (wholeArea > 0 && IsAreaObject(r->type)) {
        int used = 0;
        // The part's share of the whole area, both measured in the source table's system and the
        // same unit, so the unit drops out. A part of 2 from a whole of 8 gets 0.25. Parts that
        // are not areas keep 1, and a whole area of 0 is not divided by.
        ratio = ComputeObjectArea(r, &cs, kUnitSqKilometer, 0, &used) / wholeArea;
      }
      CopyObjectStyle(r, o.record);
      UnlockObject(h);
      // The pending row now owns the handle; the collector frees nothing itself.
      pending.push_back({row, h, ratio});
    }
    consumed.push_back(row);
  }
  if (pending.empty()) {
    // Told, and no failure: the tables stay as they were.
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    return 1;
  }
  return WritePendingRows(source, out, fields, &pending, consumed, transform);
}

// ---- Offset and Move -------------------------------------------------------------------------------------

int RunOffsetOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                       const OffsetOptions &options) {
  if (!source || !source->table) return 0;
  TableRecord *out = output ? output : source->table;
  if (!OutputTableWritable(out)) return 0;
  // Moving the objects in their own rows is possible only when the output is the source table;
  // otherwise the moved objects go into new rows.
  const int inPlace = options.inPlace && out == source->table;
  CoordSys cs{};
  GetTableCoordSys(source->table, &cs);
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  std::vector<PendingRow> pending;
  IntRect bounds{};
  bool any = false;
  for (std::int32_t row : ids) {
    // No none pointer is passed, so a row without an object ends the run here, unlike in Combine
    // and Disaggregate.
    ObjectHandle h = ReadRowObject(source->table, row);
    if (!h) {
      PostRowError(kMsgProcRowUnreadable, row, source->table);
      FreePending(&pending);
      return 0;
    }
    ObjectRecord *r = LockObject(h);
    // The first object sets the bounds; merging it into the zeroed rectangle would pull the point
    // 0, 0 into them.
    if (!any) bounds = r->mbr;
    else {
      bounds.x1 = std::min(bounds.x1, r->mbr.x1);
      bounds.y1 = std::min(bounds.y1, r->mbr.y1);
      bounds.x2 = std::max(bounds.x2, r->mbr.x2);
      bounds.y2 = std::max(bounds.y2, r->mbr.y2);
    }
    any = true;
    UnlockObject(h);
    pending.push_back({row, h, 1});
  }
  if (!any) return 0;
  // One displacement for all: the one that moves the centre of their common bounds.
  HeldObject centre;
  {
    ObjectHandle h = nullptr;
    ObjectRecord *p = nullptr;
    if (!NewObject(&h, &p, kObjPoint, 0)) {
      FreePending(&pending);
      return 0;
    }
    // The sum is made in 64 bits because two valid coordinates can exceed 32: 2000000000 +
    // 1000000000 overflows, while the half, 1500000000, fits again.
    p->u.point.x = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.x1) + bounds.x2) / 2);
    p->u.point.y = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.y1) + bounds.y2) / 2);
    p->mbr = {p->u.point.x, p->u.point.y, p->u.point.x, p->u.point.y};
    UnlockObject(h);
    centre.Reset(h);
  }
  HeldObject moved(OffsetObjectCopy(centre.record, options.distance, options.angle, options.units,
                                    options.method, &cs));
  if (!moved.record) {
    FreePending(&pending);
    return 0;
  }
  // Distance, angle, units and method are applied to the centre only, and the difference in grid
  // units is used for the whole set. A centre going from 1000, 2000 to 1300, 1900 gives 300 and
  // -100 for each object, so shapes and the spaces between objects are kept.
  const std::int32_t dx = moved.record->u.point.x - centre.record->u.point.x;
  const std::int32_t dy = moved.record->u.point.y - centre.record->u.point.y;
  for (PendingRow &p : pending) {
    ObjectRecord *r = LockObject(p.object);
    OffsetObject(r, dx, dy);
    UnlockObject(p.object);
  }
  if (!inPlace) {
    TableTransform transform;
    transform.Init(source->table, out);
    // The empty consumed list keeps the original rows: the result is a set of moved copies.
    return WritePendingRows(source, out, fields, &pending, {}, transform);
  }
  int ok = 1;
  ClearSelection();
  for (PendingRow &p : pending) {
    ObjectRecord *r = LockObject(p.object);
    const int stored = StoreRowObject(source->table, p.sourceRow, r, 0, nullptr, 0);
    UnlockObject(p.object);
    if (!stored) {
      PostRowError(kMsgProcRowNotWritten, p.sourceRow, source->table);
      ok = 0;
      break;
    }
    SelectRow(source->table, p.sourceRow, 1);
  }
  FreePending(&pending);
  return ok;
}

// ---- Pline Split -----------------------------------------------------------------------------------------

int RunPlineSplitOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                           std::int32_t node) {
  if (!source || !source->table) return 0;
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  if (ids.size() != 1) {
    PostError(4, kMsgProcSplitOneRow, nullptr, nullptr);
    return 0;
  }
  TableRecord *out = output ? output : source->table;
  if (!OutputTableWritable(out)) return 0;
  HeldObject o(ReadRowObject(source->table, ids[0]));
  if (!o.record) {
    PostRowError(kMsgProcRowUnreadable, ids[0], source->table);
    return 0;
  }
  if (o.record->type != kObjPolyline) {
    PostError(4, kMsgProcSplitNotPline, nullptr, nullptr);
    return 0;
  }
  if (GetObjectSectionCount(o.record) != 1) {
    PostError(4, kMsgProcSplitSections, nullptr, nullptr);
    return 0;
  }
  ObjectSection *sections = LockObjectSections(o.record, 0);
  const std::int32_t n = sections ? sections[0].nodeCount : 0;
  UnlockObjectSections(o.record, 0);
  // Cutting at an end would leave a half with a single node. A line of two nodes has only ends, so
  // it cannot be split.
  if (node == 0 || node == n - 1) {
    PostError(4, kMsgProcSplitEndNode, nullptr, nullptr);
    return 0;
  }
  if (node < 0 || node >= n) {
    PostError(4, kMsgProcSplitNodeRange, nullptr, nullptr);
    return 0;
  }
  std::vector<PendingRow> pending;
  for (int half = 0; half < 2; ++half) {
    // The split node belongs to both halves, so they still meet. With six nodes and node 2, the
    // halves run from 0 to 2 and from 2 to 5, with three and four nodes.
    ObjectHandle h = half == 0 ? ExtractObjectNodes(o.record, 0, 0, node, 0)
                               : ExtractObjectNodes(o.record, 0, node, n - 1, 0);
    if (!h) {
      FreePending(&pending);
      return 0;
    }
    ObjectRecord *r = LockObject(h);
    CopyObjectStyle(r, o.record);
    UnlockObject(h);
    pending.push_back({ids[0], h, 1});
  }
  TableTransform transform;
  transform.Init(source->table, out);
  return WritePendingRows(source, out, fields, &pending, ids, transform);
}

// ---- Enclose ---------------------------------------------------------------------------------------------

namespace {

struct ResultCollector {
  std::vector<ObjectHandle> objects;
};

// Takes over the handed object and clears the caller's handle, so that it has one owner.
int CollectResult(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **) {
  auto *c = static_cast<ResultCollector *>(context);
  if (object && *object) {
    c->objects.push_back(*object);
    *object = nullptr;
  }
  return 1;
}

}  // namespace

// Builds polygons from the lines of the source rows and, with includeAreas, from the boundaries of
// areas. Unlike the other operations it only adds rows: the source rows stay, and the new rows get
// no field values.
int RunEncloseOperation(OperationRows *source, TableRecord *output, int includeAreas) {
  if (!source || !source->table) return 0;
  TableRecord *out = output ? output : source->table;
  if (!OutputTableWritable(out)) return 0;
  TableTransform transform;
  transform.Init(source->table, out);
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  TopologySession *session = nullptr;
  if (!InitTopologySession(&session, 1, 0, &transform.target, static_cast<std::int32_t>(ids.size())))
    return 0;
  int ok = 1;
  int added = 0;
  for (std::int32_t row : ids) {
    HeldObject o(ReadRowObject(source->table, row));
    if (!o.record) {
      PostRowError(kMsgProcRowUnreadable, row, source->table);
      ok = 0;
      break;
    }
    const int type = o.record->type;
    // Areas are passed over quietly when they are not wanted. Text is kept out of this branch and
    // must pass the test for linear objects like other types; failing it ends the run.
    if (IsAreaObject(type) && type != kObjText) {
      if (!includeAreas) continue;
    } else if (!IsLinearObject(type)) {
      PostError(1, kMsgProcEncloseType, nullptr, nullptr);
      ok = 0;
      break;
    }
    transform.Apply(o.record);
    // Declared outside the block below because input may point into it until the session has taken
    // the object.
    HeldObject line;
    const ObjectRecord *input = o.record;
    if (IsAreaObject(type)) {
      // An area encloses with its boundary.
      line.Reset(ConvertToPolyObjectDefault(o.record, 0));
      if (!line.record) continue;
      input = line.record;
    }
    if (!AddObjectToTopology(session, input, 0, 1, row, 1, 0, nullptr)) {
      PostRowError(kMsgProcRowRefused, row, source->table);
      ok = 0;
      break;
    }
    ++added;
  }
  ResultCollector results;
  // With nothing added the topology is not run, and the empty result is reported below like a run
  // that found no polygon.
  if (ok && added) {
    std::int32_t stats[3] = {0, 0, 0};
    if (!RunTopologyWithCallback(session, kTopoPolygons, CollectResult, &results, stats)) ok = 0;
  }
  FreeTopologySession(&session);
  if (ok && results.objects.empty()) {
    // Told, and no failure: the table stays as it was.
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    return 1;
  }
  if (ok) {
    ClearSelection();
    for (ObjectHandle h : results.objects) {
      ObjectRecord *r = LockObject(h);
      std::int32_t id = 0;
      const int written = WriteResultRow(out, nullptr, r, &id);
      UnlockObject(h);
      if (!written) {
        PostRowError(kMsgProcRowNotWritten, 0, out);
        ok = 0;
        break;
      }
    }
  }
  // Runs after a failure as well, since results may have been collected before the topology or a
  // write failed.
  for (ObjectHandle &h : results.objects) FreeObject(&h);
  return ok;
}

}  // namespace cv

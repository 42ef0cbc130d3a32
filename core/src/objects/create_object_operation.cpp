// Create Object As: one object made from the objects of a table's rows (every row, or
// the selected ones) by buffer, merge, union, intersection, convex hull or enclosing
// regions, written as a new row with the Data values of all the rows, or into an Object
// variable in the current coordinate system; with a Group By column, one object and one
// row per group. The source rows are never changed.
#include <algorithm>
#include <utility>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/lexer/keywords.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "dialogs/progress_meter.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "foundation/message_ids.h"
#include "platform/geometry/geometry_operations.h"
#include "objects/topology_session.h"

namespace cv {

namespace {

int CollectOne(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **) {
  auto *list = static_cast<std::vector<ObjectHandle> *>(context);
  if (object && *object) {
    list->push_back(*object);
    *object = nullptr;
  }
  return 1;
}

// Width of the row's buffer, from the width entry (evaluated for the current row).
int RowBufferWidth(const CreateObjectRequest &request, double *width) {
  FieldUpdateList *list = request.width;
  if (!list || list->entries.empty()) return 0;
  ClearFieldUpdateValues(list);
  CompileFieldUpdates(list, 1);
  const FieldUpdateEntry &e = list->entries[0];
  return e.hasValue && ValueToDouble(&e.value, width);
}

}  // namespace

namespace {

// The source rows split into groups: one group of all the rows, every row its own group,
// or the rows of each value of a column, the groups in the order of their values (as an
// index walk over the column would give them) and the rows of a group in source order.
int GroupOperationRows(TableRecord *table, const std::vector<std::int32_t> &ids, std::uint16_t groupColumn,
                       std::vector<std::vector<std::int32_t>> *groups) {
  groups->clear();
  if (groupColumn == 0) {
    groups->push_back(ids);
    return 1;
  }
  if (groupColumn == kGroupEachRow) {
    for (std::int32_t id : ids) groups->push_back({id});
    return 1;
  }
  const int column = groupColumn - 1;
  if (!table || !table->columns || column >= table->columnCount) {
    PostError(4, kMsgGroupDirection, nullptr, nullptr);
    return 0;
  }
  std::vector<Value> keys;
  auto freeKeys = [&keys] {
    for (Value &v : keys) FreeValue(&v);
  };
  for (std::int32_t id : ids) {
    Value v{};
    if (!FetchRowById(table, id) || !EvaluateColumnExpression(&table->columns[column], &v)) {
      PostRowError(kMsgProcRowUnreadable, id, table);
      freeKeys();
      return 0;
    }
    std::size_t g = 0;
    while (g < keys.size() && !ValuesEqual(&keys[g], &v)) ++g;
    if (g == keys.size()) {
      keys.push_back(v);
      groups->emplace_back();
    } else {
      FreeValue(&v);
    }
    (*groups)[g].push_back(id);
  }
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    int o = 0;
    return CompareValues(&keys[a], &keys[b], &o, 0) && o < 0;
  });
  std::vector<std::vector<std::int32_t>> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(std::move((*groups)[i]));
  *groups = std::move(sorted);
  freeKeys();
  return 1;
}

}  // namespace

bool TopologyObjectOf(const std::vector<ObjectHandle> &inputs, int code, const CoordSys &cs,
                      HeldObject *result) {
  TopologySession *session = nullptr;
  if (!InitTopologySession(&session, 1, 0, &cs, static_cast<std::int32_t>(inputs.size()))) return false;
  int ok = 1;
  for (std::size_t i = 0; i < inputs.size() && ok; ++i) {
    ObjectRecord *r = LockObject(inputs[i]);
    ok = AddObjectToTopology(session, r, 0, 1, static_cast<std::int32_t>(i + 1), 1, 0, nullptr);
    UnlockObject(inputs[i]);
  }
  std::vector<ObjectHandle> made;
  std::int32_t stats[3] = {0, 0, 0};
  if (ok) ok = RunTopologyWithCallback(session, code, CollectOne, &made, stats);
  FreeTopologySession(&session);
  for (ObjectHandle h : made) {
    ObjectRecord *r = LockObject(h);
    if (!result->record) {
      result->Reset(DuplicateObject(r));
    } else {
      ObjectHandle joined = CombineObjects(result->record, r, &cs);
      if (joined) result->Reset(joined);
    }
    UnlockObject(h);
  }
  for (ObjectHandle &h : made) FreeObject(&h);
  return ok != 0;
}

namespace {

// Whether the region is valid as outside readers of the table judge it (a ring that
// touches or crosses itself, or encloses nothing, is a fault to them).
bool IsValidRegion(const ObjectRecord *r, const CoordSys &cs) {
  geom::s2_geometry g;
  return ObjectToSpatialObjects(r, &cs, &g) && geom::GeomStrictInvalidReason(g).empty();
}

// The one object made from the rows of a group, with the Data values fed from those rows
// (*fed: how many). 1 made, 0 the group gave nothing, -1 failed (messages posted).
int MakeGroupObject(const CreateObjectRequest &request, TableRecord *table, const std::vector<std::int32_t> &ids,
                    const CoordSys &cs, FieldUpdateList *fields, std::int32_t *fed, HeldObject *result) {
  std::vector<ObjectHandle> inputs;  // the objects the engine works on
  auto freeInputs = [&inputs] {
    for (ObjectHandle &h : inputs)
      if (h) FreeObject(&h);
  };
  HeldObject firstStyle;
  // In a group of its own a buffer stands for its row: it keeps that region's centroid.
  IntPoint centroid{};
  bool keepCentroid = false;
  for (std::int32_t row : ids) {
    // A break (Ctrl+C, or the run ended from outside) stops the work between rows.
    if (PollUserBreak()) {
      PostError(4, kMsgOperationInterrupted, nullptr, nullptr);
      freeInputs();
      return -1;
    }
    HeldObject o(ReadRowObject(table, row));
    if (!o.record) continue;  // rows without objects only feed nothing
    CompileFieldUpdates(fields, *fed == 0);
    ++*fed;
    if (!firstStyle.record) firstStyle.Reset(DuplicateObject(o.record));
    if (request.operation == kKwBuffer) {
      double width = 0;
      if (!RowBufferWidth(request, &width) || (width == 0 && !IsAreaObject(o.record->type))) {
        PostError(4, kMsgBufferWidth, nullptr, nullptr);
        freeInputs();
        return -1;
      }
      // Restore the row the width was read from for the Data values of later rows.
      FetchRowById(table, row);
      ObjectHandle b = BufferObjectNative(o.record, width, request.units, request.method, request.resolution,
                                          &cs, nullptr);
      if (!b) {
        PostRowError(kMsgProcRowRefused, row, table);
        freeInputs();
        return -1;
      }
      if (request.groupColumn == kGroupEachRow && IsRegionObject(o.record))
        keepCentroid = GetObjectCentroid(o.record, &centroid) != 0;
      inputs.push_back(b);
      continue;
    }
    if (request.operation == kKwMerge && !IsRegionObject(o.record)) {
      PostError(4, kMsgProcMergeNotRegions, nullptr, nullptr);
      freeInputs();
      return -1;
    }
    if (request.operation == kKwEnclose) {
      if (!IsLinearObject(o.record->type)) continue;
    }
    inputs.push_back(o.Release());
  }
  if (inputs.empty()) return 0;

  if (request.operation == kKwMerge) {
    result->Reset(DuplicateObject(LockObject(inputs[0])));
    UnlockObject(inputs[0]);
    for (std::size_t i = 1; i < inputs.size() && result->record; ++i) {
      ObjectRecord *next = LockObject(inputs[i]);
      SavedErrors before;
      SaveErrors(&before);
      ObjectHandle merged = MergeObjectPair(result->record, next);
      if (!merged && HasError(kMsgMergeRevisited)) {
        // Where several rings of both objects meet at one node (slivers along a shared
        // border, a boundary touching itself where the other object meets it) the trace
        // cannot follow the shared runs. The pair is joined by the topology union instead,
        // which gives the area both cover, rather than the whole merge failing after all
        // the regions before it were joined or a part of one being lost.
        RestoreErrors(&before);
        merged = CombineObjects(result->record, next, &cs);
      }
      UnlockObject(inputs[i]);
      if (!merged) {
        freeInputs();
        return -1;
      }
      result->Reset(merged);
    }
    // Where many rings meet at one node (slivers between neighbours a few grid steps
    // wide), the trace of shared nodes can close rings that run back on themselves or
    // touch themselves: no reader takes such a region. The area all the regions cover is
    // then made by the topology union instead, whose rings are whole.
    if (result->record && inputs.size() > 1 && !IsValidRegion(result->record, cs)) {
      SavedErrors before;
      SaveErrors(&before);
      HeldObject united;
      if (TopologyObjectOf(inputs, kTopoUnion, cs, &united) && united.record &&
          IsValidRegion(united.record, cs)) {
        RestoreErrors(&before);
        result->Reset(united.Release());
      } else {
        RestoreErrors(&before);
      }
    }
  } else {
    int code = kTopoUnion;
    if (request.operation == kKwIntersect) code = kTopoIntersectAll;
    else if (request.operation == kKwConvexhull) code = kTopoConvexHull;
    else if (request.operation == kKwEnclose) code = kTopoPolygons;
    if (!TopologyObjectOf(inputs, code, cs, result)) {
      freeInputs();
      return -1;
    }
  }
  freeInputs();
  if (!result->record || IsObjectEmpty(result->record)) {
    result->Reset(nullptr);
    return 0;
  }
  if (firstStyle.record) CopyObjectStyle(result->record, firstStyle.record);
  if (keepCentroid) SetObjectCentroid(result->record, &centroid, 1);
  return 1;
}

// A union refuses what it cannot take (a text, a frame) rather than making its object
// without it: the statement fails naming the first such row, before any group is written.
int CheckUnionRows(TableRecord *table, const std::vector<std::int32_t> &ids) {
  for (std::int32_t row : ids) {
    bool none = false;
    HeldObject o(ReadRowObject(table, row, &none));
    if (o.record && !CombinableType(o.record->type)) {
      PostError(4, kMsgCombineType, nullptr, nullptr);
      PostRowError(kMsgProcRowRefused, row, table);
      return 0;
    }
  }
  return 1;
}

}  // namespace

int RunCreateObjectOperation(const CreateObjectRequest &request, OperationRows *source, TableRecord *output,
                             FieldUpdateList *fields, ObjectHandle *variableResult) {
  if (!source || !source->table) return 0;
  if (variableResult) *variableResult = nullptr;
  // A variable holds one object: groups would each make one.
  if (variableResult && request.groupColumn != 0) {
    PostError(4, kMsgProcIntoBoth, nullptr, nullptr);
    return 0;
  }
  TableRecord *out = output ? output : source->table;
  if (!variableResult && !OutputTableWritable(out)) return 0;
  CoordSys cs{};
  GetTableCoordSys(source->table, &cs);
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  if (request.operation == kKwUnion && !CheckUnionRows(source->table, ids)) return 0;
  std::vector<std::vector<std::int32_t>> groups;
  if (!GroupOperationRows(source->table, ids, request.groupColumn, &groups)) return 0;
  TableTransform transform;
  if (!variableResult) transform.Init(source->table, out);
  bool written = false;
  for (const std::vector<std::int32_t> &group : groups) {
    ClearFieldUpdateValues(fields);
    std::int32_t fed = 0;
    HeldObject result;
    const int made = MakeGroupObject(request, source->table, group, cs, fields, &fed, &result);
    if (made < 0) return 0;
    if (made == 0) continue;  // a group whose rows give nothing writes no row
    if (variableResult) {
      CoordSys current{};
      GetCurrentCoordSys(&current);
      if (!CoordSysIdentical(&cs, &current)) {  // equal systems may still differ in bounds
        CoordTransform t;
        InitCoordTransform(&t, &cs, &current);
        TransformObject(result.record, &t);
      }
      *variableResult = result.Release();
      return 1;
    }
    FinishFieldUpdates(fields, fed);
    transform.Apply(result.record);
    // The rows written become the selection.
    if (!written) ClearSelection();
    written = true;
    std::int32_t id = 0;
    if (!WriteResultRow(out, fields, result.record, &id)) {
      PostRowError(kMsgProcRowNotWritten, 0, out);
      return 0;
    }
  }
  if (!written) {
    // Nothing made is told, and is no failure: the table is left as it was. A variable
    // has no object to take, and the statement fails.
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    return variableResult ? 0 : 1;
  }
  return 1;
}

}  // namespace cv

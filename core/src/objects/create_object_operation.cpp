// Create Object As: one object made from the objects of a table's rows (every row, or
// the selected ones) by buffer, merge, union, intersection, convex hull or enclosing
// regions, written as a new row with the Data values of all the rows, or into an Object
// variable in the current coordinate system. The source rows are never changed.
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "keywords.h"
#include "object_operations.h"
#include "object_processing.h"
#include "object_processing_internal.h"
#include "open_tables.h"
#include "queries.h"
#include "row_fetch.h"
#include "topology_session.h"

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

// The one object the operation makes of the inputs (the caller frees them); 0 when the
// engine failed (an error posted). An empty result is no failure here.
int MakeResult(const CreateObjectRequest &request, const std::vector<ObjectHandle> &inputs, const CoordSys &cs,
               HeldObject *result) {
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
        // border) the trace cannot follow the shared runs. The pair is joined by the
        // topology union instead, which gives the area both cover, rather than the whole
        // merge failing after all the regions before it were joined.
        RestoreErrors(&before);
        merged = CombineObjects(result->record, next, &cs);
      }
      UnlockObject(inputs[i]);
      if (!merged) {
        return 0;
      }
      result->Reset(merged);
    }
  } else {
    int code = kTopoUnion;
    if (request.operation == kKwIntersect) code = kTopoIntersectAll;
    else if (request.operation == kKwConvexhull) code = kTopoConvexHull;
    else if (request.operation == kKwEnclose) code = kTopoPolygons;
    TopologySession *session = nullptr;
    if (!InitTopologySession(&session, 1, 0, &cs, static_cast<std::int32_t>(inputs.size()))) {
      return 0;
    }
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
    // Several results (enclosed regions) make one object.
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
    if (!ok) {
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
  TableRecord *out = output ? output : source->table;
  CoordSys cs{};
  GetTableCoordSys(source->table, &cs);
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  ClearFieldUpdateValues(fields);
  std::int32_t fed = 0;
  std::vector<ObjectHandle> inputs;  // the objects the engine works on
  std::vector<std::int32_t> inputRows;  // the row each input came from
  auto freeInputs = [&inputs] {
    for (ObjectHandle &h : inputs)
      if (h) FreeObject(&h);
  };
  HeldObject firstStyle;
  for (std::int32_t row : ids) {
    HeldObject o(ReadRowObject(source->table, row));
    if (!o.record) continue;  // rows without objects only feed nothing
    CompileFieldUpdates(fields, fed == 0);
    ++fed;
    if (!firstStyle.record) firstStyle.Reset(DuplicateObject(o.record));
    if (request.operation == kKwBuffer) {
      double width = 0;
      if (!RowBufferWidth(request, &width) || (width == 0 && !IsAreaObject(o.record->type))) {
        PostError(4, kMsgEngineFailed, nullptr, nullptr);
        freeInputs();
        return 0;
      }
      // Restore the row the width was read from for the Data values of later rows.
      FetchRowById(source->table, row);
      ObjectHandle b = BufferObjectNative(o.record, width, request.units, request.method, request.resolution,
                                          &cs, nullptr);
      if (!b) {
        PostRowError(kMsgProcRowRefused, row, source->table);
        freeInputs();
        return 0;
      }
      inputs.push_back(b);
      inputRows.push_back(row);
      continue;
    }
    if (request.operation == kKwMerge && !IsRegionObject(o.record)) {
      PostError(4, kMsgProcMergeNotRegions, nullptr, nullptr);
      freeInputs();
      return 0;
    }
    if (request.operation == kKwEnclose) {
      if (!IsLinearObject(o.record->type)) continue;
    }
    inputs.push_back(o.Release());
    inputRows.push_back(row);
  }
  if (inputs.empty()) {
    PostError(1, kMsgProcNothingMade, nullptr, nullptr);
    return 0;
  }

  if (request.groupByRow && !variableResult) {
    // One object for each row, with that row's Data values; all are made before the
    // first is written.
    std::vector<PendingRow> pending;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      HeldObject one;
      if (!MakeResult(request, {inputs[i]}, cs, &one)) {
        FreePending(&pending);
        freeInputs();
        return 0;
      }
      if (!one.record || IsObjectEmpty(one.record)) continue;
      ObjectRecord *style = LockObject(inputs[i]);
      CopyObjectStyle(one.record, style);
      UnlockObject(inputs[i]);
      pending.push_back(PendingRow{inputRows[i], one.Release(), 1.0});
    }
    freeInputs();
    if (pending.empty()) {
      PostError(1, kMsgProcNothingMade, nullptr, nullptr);
      return 0;
    }
    TableTransform transform;
    transform.Init(source->table, out);
    return WritePendingRows(source, out, fields, &pending, {}, transform);
  }

  HeldObject result;
  const int made = MakeResult(request, inputs, cs, &result);
  freeInputs();
  if (!made) return 0;
  if (!result.record || IsObjectEmpty(result.record)) {
    PostError(1, kMsgProcNothingMade, nullptr, nullptr);
    return 0;
  }
  if (firstStyle.record) CopyObjectStyle(result.record, firstStyle.record);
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
  TableTransform transform;
  transform.Init(source->table, out);
  transform.Apply(result.record);
  ClearSelection();
  std::int32_t id = 0;
  if (!WriteResultRow(out, fields, result.record, &id)) {
    PostRowError(kMsgProcRowNotWritten, 0, out);
    return 0;
  }
  return 1;
}

}  // namespace cv

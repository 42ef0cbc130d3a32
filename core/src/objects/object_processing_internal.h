// What the object operations over rows share: reading a row's object, writing result
// rows, deleting the rows consumed, and objects held for the length of a scope.
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "objects/topology_session.h"

namespace cv {

// An object handle locked for its record and freed at the end of the scope.
struct HeldObject {
  ObjectHandle handle = nullptr;
  ObjectRecord *record = nullptr;
  HeldObject() = default;
  explicit HeldObject(ObjectHandle h) { Reset(h); }
  HeldObject(const HeldObject &) = delete;
  HeldObject &operator=(const HeldObject &) = delete;
  ~HeldObject();
  void Reset(ObjectHandle h);
  ObjectHandle Release();
};

// Objects of one table brought into the coordinate system of another.
struct TableTransform {
  bool active = false;
  CoordTransform transform{};
  CoordSys target{};
  void Init(TableRecord *from, TableRecord *to);
  void Apply(ObjectRecord *object) const;
};

// The one object the topology session makes of the inputs by the operation code (several
// results, the regions Enclose finds, are joined into one). False when the session failed.
bool TopologyObjectOf(const std::vector<ObjectHandle> &inputs, int code, const CoordSys &cs, HeldObject *result);

// What a union takes: anything with nodes, points, multipoints and collections. A text
// or a frame has no geometry to give the union.
bool CombinableType(int type);

std::vector<std::int32_t> OperationRowIds(const OperationRows *rows);
// Posts the message with the row id and the table's name.
void PostRowError(unsigned id, std::int32_t row, const TableRecord *table);
// A copy of the row's object (the caller frees it); null when the row or its object
// cannot be read, and also when the row holds no object, which none (when given) tells
// apart. The row becomes the table's current row.
ObjectHandle ReadRowObject(TableRecord *table, std::int32_t row, bool *none = nullptr);
// Appends a row with the list's values and the object, and selects it (unless select is 0).
// newRow is the row appended, also when its object could not be stored (0: none).
int WriteResultRow(TableRecord *table, const FieldUpdateList *fields, const ObjectRecord *object,
                   std::int32_t *newRow, int select = 1);
// Writes the list's values and the object (when given) into the row, and selects it.
int UpdateResultRow(TableRecord *table, std::int32_t row, const FieldUpdateList *fields,
                    const ObjectRecord *object);
// Whether the table an operation writes takes rows: a table opened read-only (or one that
// is read-only for another reason) is refused, with the reason posted, before anything is
// worked out or changed.
int OutputTableWritable(TableRecord *table);
// Deletes each row; every failure is named and the others still go.
int DeleteConsumedRows(TableRecord *table, const std::vector<std::int32_t> &rows);

// A result waiting to be written: the source row whose values it takes, and its share
// of that row's area (Proportion).
struct PendingRow {
  std::int32_t sourceRow;
  ObjectHandle object;
  double ratio;
};
void FreePending(std::vector<PendingRow> *rows);
// Writes the results, each with the Data values of the row it came from (the source rows
// read through the list's expressions), then deletes the consumed rows when the results
// went into the source's own table. The results are freed. When a result cannot be
// written, the rows written before it are deleted again and nothing is consumed.
// With a progress, the bar goes from progressStart to the end as the rows are written;
// the user can stop the run until the first row is written (0, nothing written), not
// after it.
int WritePendingRows(OperationRows *source, TableRecord *out, FieldUpdateList *fields,
                     std::vector<PendingRow> *pending, const std::vector<std::int32_t> &consumed,
                     const TableTransform &transform, const OperationProgress *progress = nullptr,
                     double progressStart = 0);

}  // namespace cv

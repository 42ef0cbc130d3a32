// Filling a column of one table (the target) from another (the source): the Add Column
// statement. Each target row takes the value of the first matching source row, or an
// aggregate over all of them; source rows match by equal values of two columns, or by
// the spatial relation of their objects (the source object Within, Contains or
// Intersects the target row's object), optionally weighted by the share of area the
// objects have in common. A column that does not exist yet becomes a temporary column of
// the open table (temporary_columns.h): its values live beside the table, not in its
// files, until Commit Table makes it real; a dynamic one follows its source's changes. An
// existing column receives the values as pending edits, which the user commits or
// discards like any other edit. Add Column ... Values adds a real column to the files.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/structure/column_statistics.h"
#include "language/expressions/expression.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

// Aggregates by their keyword ids; 0 takes the first matching value.
enum ColumnAggregate : int {
  kColumnAggNone = 0,
  kColumnAggSum = 1288,
  kColumnAggMin = 1289,
  kColumnAggMax = 1290,
  kColumnAggAvg = 1291,
  kColumnAggCount = 1292,
  kColumnAggWtAvg = 1836,
};

// How source rows match a target row: equal column values, or a spatial relation of the
// source object to the target object (the expression operators Within, Contains,
// Intersects).
enum ColumnMatch : int {
  kMatchColumns = 1,
  kMatchWithin = 31,
  kMatchContains = 32,
  kMatchIntersects = 33,
};

struct ColumnUpdateRequest {
  TableRecord *target;
  TableRecord *source;
  const char *column;            // the target column (new or existing)
  unsigned type;                 // the type of a new column
  int width, decimals;
  const ExpressionCode *value;   // on the source rows (null for Count)
  const ExpressionCode *weight;  // WtAvg only
  int aggregate;                 // ColumnAggregate
  int proportional;              // weight by the shared area (spatial matches only)
  int match;                     // ColumnMatch
  int targetColumn, sourceColumn;  // kMatchColumns: 0-based column numbers
  int dynamic;                   // a new column follows the source's changes
  // The handles of value and weight: a dynamic column keeps them (the caller's are then
  // null); otherwise they stay the caller's.
  MemHandle *valueHandle, *weightHandle;
};

// The value of one target row (row numbers of a base table are its row ids).
struct ComputedValue {
  std::int32_t row;
  Value value;
};
void FreeComputedValues(std::vector<ComputedValue> *values);

// Computes the column for every row of the target and writes it. 1 on success; on failure
// the table's files and pending edits are as they were (980 or the cause).
int UpdateColumnFromTable(const ColumnUpdateRequest *request);

// Computes the value of every target row into out (appended; the caller frees them). The
// current rows of both tables are kept. 1 on success.
int ComputeColumnValues(const ColumnUpdateRequest *request, unsigned type,
                        std::vector<ComputedValue> *out);

// Adds the columns to the base table's files (a restructure) and saves the values of each
// (values[i] for columns[i], by the rows as numbered before; deleted rows are left out).
// The table is open again under its name afterwards. 1 on success; a failure leaves the
// files as they were.
int AddColumnsAndFill(TableRecord *table, const FieldDef *columns, int count,
                      const std::vector<ComputedValue> *values, std::int32_t rowCountBefore);

// Adds the column to the base table and writes the values into rows 1, 2, ... (rows past
// the last value stay empty; more values than rows are refused). The table is
// restructured and saved. 1 on success.
int AddColumnWithValues(TableRecord *table, const FieldDef *column, const Value *values, int count);

}  // namespace cv

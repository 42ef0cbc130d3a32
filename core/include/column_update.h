// Filling a column of one table (the target) from another (the source): the Add Column
// statement. Each target row takes the value of the first matching source row, or an
// aggregate over all of them; source rows match by equal values of two columns, or by
// the spatial relation of their objects (the source object Within, Contains or
// Intersects the target row's object), optionally weighted by the share of area the
// objects have in common. A column that does not exist yet is added to the table's files
// (a restructure) and its values saved with it; an existing column receives the values as
// pending edits, which the user commits or discards like any other edit.
#pragma once

#include <cstdint>

#include "column_statistics.h"
#include "expression.h"
#include "table_record.h"
#include "value.h"

namespace cv {

enum ColumnUpdateMessage : unsigned {
  kMsgColumnUpdateNotOpen = 418,      // (no argument)
  kMsgColumnUpdateExists = 757,       // ^0 column
  kMsgColumnUpdateValuesExisting = 758,  // ^0 column
  kMsgColumnUpdateNeedsNumber = 978,  // ^0 column
  kMsgColumnUpdateNotAdded = 979,     // ^0 column
  kMsgColumnUpdateFailed = 980,       // ^0 column
  // Our own.
  kMsgColumnUpdateTooManyValues = 52001,  // ^0 table
  kMsgColumnUpdateNoObjects = 52002,      // ^0 table
};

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
};

// Computes the column for every row of the target and writes it. 1 on success; on failure
// the table's files and pending edits are as they were (980 or the cause).
int UpdateColumnFromTable(const ColumnUpdateRequest *request);

// Adds the column to the base table and writes the values into rows 1, 2, ... (rows past
// the last value stay empty; more values than rows are refused). The table is
// restructured and saved. 1 on success.
int AddColumnWithValues(TableRecord *table, const FieldDef *column, const Value *values, int count);

}  // namespace cv

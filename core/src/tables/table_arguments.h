// A built-in function's table argument: a table's name, or its number among the open
// tables the user sees (0 the table opened last).
#pragma once

#include "language/builtins/builtin_table.h"
#include "tables/table_record.h"

namespace cv {

// The table, or null with 405 (not open) or 305 (argument 1 of the wrong type) posted;
// number (when given) takes its number among the open tables.
TableRecord *TableFromValue(const Value *v, const BuiltinFunctionRow *row, int *number);

}  // namespace cv

// An expression of a statement bound to a table's columns.
#pragma once

#include "foundation/memory_handle.h"

namespace cv {

struct TableRecord;

// An expression at the current token, its bare names bound to table's columns and
// alias.column to any open table; 0 (nothing kept) when it does not parse or bind. In
// compile mode it is only parsed (1, nothing kept).
int ParseBoundExpression(TableRecord *table, MemHandle *code);

}  // namespace cv

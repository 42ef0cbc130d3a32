// CopyRows (row_edit.h) over a range of the source's rows only: a copy made in parts.
#pragma once

#include <cstdint>

#include "tables/edits/row_edit.h"

namespace cv {

int CopyRowRange(TableRecord *target, const ColumnAssignment *assignments, int count, TableRecord *source,
                 std::int32_t firstRow, std::int32_t lastRow, std::int32_t *newRowId,
                 std::int32_t *objectsLeftOut = nullptr, RowStream *stream = nullptr);
// objectsLeftOut: given by a table copy (Commit Table As), which keeps a row whose object
// has no place in the copy's coordinate system without the object; each object so left out
// is counted there (added to what it holds), for the copy to tell the user. Without it (an
// Insert) such rows are refused before any is added. stream: the rows go straight into the files
// of a table being made (row_stream.h), not into its edit store.

}  // namespace cv

// CopyRows (row_edit.h) over a range of the source's rows only: a copy made in parts.
#pragma once

#include <cstdint>

#include "tables/edits/row_edit.h"

namespace cv {

int CopyRowRange(TableRecord *target, const ColumnAssignment *assignments, int count, TableRecord *source,
                 std::int32_t firstRow, std::int32_t lastRow, std::int32_t *newRowId,
                 int keepRowsOfUnplaceableObjects = 0, RowStream *stream = nullptr);
// keepRowsOfUnplaceableObjects: a table copy (Commit Table As) keeps a row whose object has
// no place in the copy's coordinate system, without the object and with a warning; an
// Insert refuses such rows before adding any. stream: the rows go straight into the files
// of a table being made (row_stream.h), not into its edit store.

}  // namespace cv

// Rows written straight into the files of a table being made (a copy under a name nobody
// opens): no edit store between the rows and the files, so the rows and their objects
// reach the data, map and row-position files as they come, and memory does not grow with
// them. Its maker removes every file of the table when anything fails. Plain points are
// the exception: while every object is one, they are kept (20 bytes each) and written at
// the end with the map file's index built from the leaves up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv {

struct RowStream;

// Opens the table's data file (and object store, when it has one) for appending. Null on
// failure (posted). The table must have no pending edits.
RowStream *BeginRowStream(TableStorage *storage);
// Appends a row of values (one FieldDef per column of the storage); *rowId receives its
// row id. 1 on success.
int StreamRowValues(RowStream *stream, const FieldDef *values, std::int32_t *rowId);
// Appends a deleted row (a record of empty values, marked deleted), as a save writes a
// row appended and deleted again; *rowId receives its row id. 1 on success.
int StreamDeletedRow(RowStream *stream, std::int32_t *rowId);
// Writes the object of a row the stream appended. 1 on success.
int StreamRowObject(RowStream *stream, std::int32_t rowId, const ObjectRecord *object);
// Closes the files; `finish` writes back what is cached of them (0: the table is given
// up, its files to be removed). 0 when a row or object did not reach the files (a write
// the system kept back until then included, when finishing).
int EndRowStream(RowStream *stream, int finish);
// How many plain points a stream's objects must all be for its map file's index to be
// built from the leaves up at the end (0: the default, 8192); fewer go in one by one.
void SetBottomUpIndexPoints(std::size_t points);

}  // namespace cv

// Rows kept in memory (source kind 11, the storages of drill-down tables): one node per
// row with its row id and a copy of every column value.
#pragma once

#include <cstdint>

#include "tables/table_record.h"

namespace cv {

int OpenMemorySource(TableSource *source, FieldDef *columns, int count);
// rowId 0 takes the next row number; the row given back in *row.
int AppendMemoryRecord(TableSource *source, std::int32_t rowId, FieldDef *columns,
                       std::int32_t *row);
int ReadMemoryRecord(TableSource *source, std::int32_t row, FieldDef *columns);
int WriteMemoryRecord(TableSource *source, std::int32_t row, FieldDef *columns);
int DeleteMemoryRecord(TableSource *source, std::int32_t row);
// Whether the row has values (a deleted row has none).
int MemoryRecordThere(TableSource *source, std::int32_t row);
void FreeMemoryHeader(TableSource *source);

}  // namespace cv

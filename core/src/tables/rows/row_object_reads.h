// Reads of the current row's object (GetRowObjectTypeName) in a scan that reads many
// rows' objects: inside a scope (they nest) one cursor stays open per table instead of one
// opened and closed per read. A table closed inside the scope drops its cursor first.
#pragma once

#include "tables/table_record.h"

namespace cv {

void BeginRowObjectReads();
void EndRowObjectReads();
void DropRowObjectReads(TableRecord *table);

}  // namespace cv

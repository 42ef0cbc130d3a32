// Appending many rows to a table with values in hand (a copy from a database server):
// the rows go into the table's edit store as an Insert puts them there, without a
// statement parsed and an operation run for each row. Values are converted to the
// columns' types as an Insert converts them; a value a column cannot hold refuses its row.
#pragma once

#include <cstdint>

#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

struct RowAppender {
  TableRecord *table = nullptr;
  TableStorage *storage = nullptr;
  FieldDef *columns = nullptr;   // the value buffer, one per column
  int count = 0;
  std::int32_t appended = 0;
};

// 1 when the table takes rows (an ordinary writable base table); its message otherwise.
int BeginRowAppend(RowAppender *a, TableRecord *table);
// One row: values[i] for column i (a value of tag kTagNone leaves the column empty).
int AppendRowValues(RowAppender *a, const Value *values, int count);
// Ends the appends (the table's windows hear of the new rows); always call it.
void EndRowAppend(RowAppender *a);

}  // namespace cv

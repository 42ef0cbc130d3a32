// The join dialog: how the rows of two tables match, by equal values of a column of each
// or, when both tables hold map objects, by a relation of their objects. The Update Column
// dialog runs it and builds its join from the answer.
#pragma once

#include <cstdint>

namespace cv {

struct TableRecord;

enum JoinMode : std::uint8_t {
  kJoinByColumns = 1,
  kJoinWithin = 2,     // the objects of table B within those of table A
  kJoinContains = 3,   // the objects of table B contain those of table A
  kJoinIntersects = 4,
};

struct JoinRecord {
  // On entry the dialog sets it to 1 when both tables are mappable, else 0; OK stores 1,
  // Cancel 0.
  std::int16_t accepted = 0;
  TableRecord *tableA = nullptr;   // null: the current selection's table
  TableRecord *tableB = nullptr;
  std::uint8_t mode = kJoinByColumns;
  std::int32_t columnA = 0, columnB = 0;   // indexes into the tables' columns
};

// Runs the dialog on a copy of the record (template 3650 when both tables are mappable,
// else 3660, which joins by columns only); the record takes the answer only on OK.
void RunJoinDialog(JoinRecord *record);
// The table's name, or "Selection" for none.
const char *TableNameOrSelection(const TableRecord *table);

}  // namespace cv

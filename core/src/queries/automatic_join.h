// How two tables' rows match when nobody said: the join the Update Column command and an
// Add Column without Where use.
//
// A few rows of table B are sampled; every value of each of B's columns is looked for
// among the values of each of A's indexed columns. The pair of columns with the most hits
// (at least 4) makes a key join. Without one, two mappable tables join by their objects:
// B's objects contained in A's when A holds mostly regions, B's objects containing A's
// when A holds more points than closed objects.
#pragma once

#include "tables/table_record.h"

namespace cv {

enum AutomaticJoinKind : int {
  kAutoJoinNone = 0,
  kAutoJoinColumns = 1,    // A's column = B's column
  kAutoJoinWithin = 2,     // B's object within A's
  kAutoJoinContains = 3,   // B's object contains A's
};

struct AutomaticJoin {
  int kind;
  int columnA, columnB;    // kAutoJoinColumns: 0-based column numbers
};

// 1 when a join was found (*out filled), 0 otherwise (kind 0). Errors posted on the way
// are dropped; the caller's own errors stay as they were.
int FindAutomaticJoin(TableRecord *a, TableRecord *b, AutomaticJoin *out);

}  // namespace cv

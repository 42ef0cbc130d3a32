// What the query statements share among themselves.
#pragma once

#include "table_record.h"

namespace cv {

// Parses the Select statement at the current token and, with create set, runs it.
// A subquery's result is registered but neither selected nor discarded when empty; it is
// given back in *result.
int ParseAndRunSelect(int create, int subquery, TableRecord **result);
int RunSelectStatement(int argument);

}  // namespace cv

// Statistics of one numeric column of a table: count, minimum, maximum, range, sum,
// mean, population variance and standard deviation of its values over every row that
// loads (deleted rows are left out). A row whose value is empty (a blank number) counts as
// 0; a row whose value cannot be evaluated is left out. The variance is accumulated with
// Welford's method, so a column of large values with a small spread keeps its precision.
#pragma once

#include <cstdint>

#include "tables/table_record.h"

namespace cv {

struct ColumnStatistics {
  std::int32_t count;
  double minimum, maximum, range, sum;
  // Set only when count is not 0.
  double mean, variance, deviation;
  std::int32_t skipped;  // rows whose value could not be evaluated
};

// The column is 0-based and must be numeric (Integer, SmallInt, LargeInt, Float,
// Decimal); 683 otherwise. 1 when the whole table was read.
int ComputeColumnStatistics(TableRecord *table, int column, ColumnStatistics *out);
// Whether the column's type is one the statistics take.
int IsNumericColumnType(unsigned type);

}  // namespace cv

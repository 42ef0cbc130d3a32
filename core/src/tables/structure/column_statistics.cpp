// Statistics of a numeric column: one pass over the table's rows through the row-fetch
// service, the column evaluated through its column expression. The mean and the sum of
// squared deviations are updated per value (Welford), never as sum of squares / n minus
// the squared mean, which loses every digit when the values are large and close together;
// the values are taken relative to the first one and the sum is compensated (Neumaier)
// for the same reason.
#include "tables/structure/column_statistics.h"

#include <cmath>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

int IsNumericColumnType(unsigned type) {
  return type == kTagInteger || type == kTagSmallInt || type == kTagLargeInt || type == kTagFloat ||
         type == kTagDecimal;
}

int ComputeColumnStatistics(TableRecord *table, int column, ColumnStatistics *out) {
  if (!table || !out) return 0;
  *out = ColumnStatistics{};
  if (column < 0 || column >= table->columnCount || !IsNumericColumnType(table->columns[column].type)) {
    PostError(4, kMsgTableNotUsable, table->name, nullptr);
    return 0;
  }
  if (!AcquireTable(table)) return 0;
  double shift = 0, mean = 0, m2 = 0, sum = 0, compensation = 0;
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (!FetchRow(table, kFetchRow, r)) continue;  // deleted rows do not load
    Value v{};
    double x = 0;
    // An empty value (a blank number of a dBASE file) is the number 0, as it is to the
    // query engine's Sum and Avg; a value that cannot be evaluated is left out.
    const bool evaluated = EvaluateColumnExpression(&table->columns[column], &v) != 0;
    if (evaluated && (!IsNumericColumnType(v.tag) || !ValueToDouble(&v, &x))) x = 0;
    FreeValue(&v);
    if (!evaluated || !std::isfinite(x)) {
      ++out->skipped;
      continue;
    }
    const std::int32_t n = ++out->count;
    if (n == 1 || x < out->minimum) out->minimum = x;
    if (n == 1 || x > out->maximum) out->maximum = x;
    const double t = sum + x;
    compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
    // The values are taken relative to the first one: close values then differ exactly,
    // and the running mean is kept on their own scale, not on that of their magnitude.
    if (n == 1) shift = x;
    const double y = x - shift;
    const double delta = y - mean;
    mean += delta / n;
    m2 += delta * (y - mean);
  }
  ReleaseTable(table);
  out->sum = sum + compensation;
  out->range = out->maximum - out->minimum;
  if (out->count > 0) {
    out->mean = shift + mean;
    out->variance = m2 > 0 ? m2 / out->count : 0;
    out->deviation = std::sqrt(out->variance);
  }
  return 1;
}

}  // namespace cv

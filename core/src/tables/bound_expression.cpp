// An expression read from the statement being parsed, its names bound to the open tables:
// what Update, Set Column, Add Column and Geocode read for a value of each row.
#include "tables/bound_expression.h"

#include <cstdint>
#include <vector>

#include "foundation/memory_handle.h"
#include "language/expressions/expression.h"
#include "language/expressions/name_binding.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"

namespace cv {

int ParseBoundExpression(TableRecord *table, MemHandle *code) {
  *code = nullptr;
  std::uint16_t cls = 0;
  if (!ParseExpressionCode(code, &cls) || !*code) {
    if (*code) ffree2(code);
    return 0;
  }
  if (IsCompileMode()) {
    // Only parsed: the tables it names may be opened by an earlier statement.
    ffree2(code);
    return 1;
  }
  // Bare names are the table's columns; alias.column may name any open table.
  std::vector<void *> tables;
  if (table) tables.push_back(table);
  for (TableRecord *o = FirstOpenTable(0); o; o = o->next)
    if (o != table) tables.push_back(o);
  if (!ResolveExpressionNames(static_cast<int>(tables.size()), tables.data(), code)) {
    ffree2(code);
    return 0;
  }
  return 1;
}

}  // namespace cv

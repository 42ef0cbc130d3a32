// The Fetch statement: Fetch (Next | Prev | First | Last | Rec n) From table positions the
// table on a row and loads it, so that table.column and table.Obj read that row.
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "tables/rows/row_fetch.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

int RunFetchStatement(int) {
  NextToken();  // past "fetch"
  int mode = 0;
  std::int32_t row = 0;
  if (IsKeyword(kKwNext)) {
    mode = kFetchNext;
  } else if (IsKeyword(kKwPrev)) {
    mode = kFetchPrev;
  } else if (IsKeyword(kKwFirst)) {
    mode = kFetchFirst;
  } else if (IsKeyword(kKwLast)) {
    mode = kFetchLast;
  } else if (IsKeyword(kKwRec)) {
    mode = kFetchRow;
  } else {
    return ExpectKeyword(kKwNext);  // says what was expected
  }
  NextToken();
  if (mode == kFetchRow && !ParseLongClause(&row)) return 0;
  if (!ExpectKeyword(kKwFrom)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (IsCompileMode()) return 1;
  return FetchTableRow(name, mode, row);
}

}  // namespace cv

// Shared between the Lexaform and SQL halves of the expression writer.
#pragma once

#include <string>

#include "language/builtins/builtin_table.h"
#include "language/expressions/expression_text.h"

namespace cv {

// One written argument of a call, as the SQL call writer sees it.
struct WrittenArgument {
  const std::string *text;
  const char *textConstant;  // the string constant's own text, null for anything else
};

// The SQL form of a built-in call (the row's alias and the special forms by function id).
// reference is the table behind the last column, object or subquery operand written
// since the previous call (null: none, the current coordinate system decides). 1 when
// written; 0 with 400 posted when the call has no SQL form here.
int WriteSqlFunctionCall(const BuiltinFunctionRow *row, const WrittenArgument *arguments,
                         int count, void *reference, std::string *out);
// The SQL word of a geographic operator, with its blanks.
const char *SqlGeographicOperatorText(unsigned op);
// Posts 400 at severity 1 (a construct SQL text mode cannot write); answers 0.
int PostNoSqlForm();

}  // namespace cv

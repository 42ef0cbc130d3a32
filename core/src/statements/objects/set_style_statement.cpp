// Set Style, which sets the current styles every new object starts from, and Set Node,
// which is read and checked and changes nothing. Also the rotation of text rectangles
// the Create Text statement uses.
#include <algorithm>
#include <cmath>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "statements/objects/object_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

// Reads style clauses into a copy of the current styles and stores the copy only after the whole
// statement has parsed, so a failure changes nothing. Set Node runs through its clauses purely as
// a syntax check. InstallObjectStatements registers both, together with the Create and Alter
// Object handlers.
int RunSetStyleStatement(int) {
  NextToken();  // past "style"
  ObjectStyleBlock work = *GetCurrentStyles();
  int read = 0;
  for (;; ++read) {
    int ok = 1;
    if (IsKeyword(kKwPen)) {
      // Pen sets the line and border pens together, so it is read once and copied to both. Clauses
      // apply in order: "Pen ... Borderpen ..." ends with different pens, while the reverse order
      // makes them equal again.
      PenStyle pen{};
      ok = ParsePenClause(&pen);
      if (ok) work.linePen = work.borderPen = pen;
    } else if (IsKeyword(kKwLinepen)) {
      ok = ParsePenClause(&work.linePen);
    } else if (IsKeyword(kKwBorderpen)) {
      ok = ParsePenClause(&work.borderPen);
    } else if (IsKeyword(kKwBrush)) {
      ok = ParseBrushClause(&work.brush);
    } else if (IsKeyword(kKwFont)) {
      ok = ParseFontClause(&work.font);
    } else if (IsKeyword(kKwSymbol)) {
      ok = ParseSymbolClause(&work.symbol);
    } else {
      break;
    }
    if (!ok) return 0;  // the current styles stay as they were
  }
  // The count tells a statement without any style clause from one whose clauses were all read.
  if (read == 0) {
    PostError(4, kMsgNoStyleClause, nullptr, nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  *GetCurrentStyles() = work;
  return 1;
}

int RunSetNodeStatement(int) {
  NextToken();  // past "node"
  if (IsKeyword(kKwWindow)) {
    NextToken();
    std::int32_t window = 0;
    if (!ParseLongClause(&window)) return 0;
  }
  for (;;) {
    if (IsKeyword(kKwWithin)) {
      NextToken();
      MemHandle code = nullptr;
      std::uint16_t expressionClass = 0;
      // The expression is compiled only to check it, and its code is freed at once. Without a
      // compiler installed the statement fails.
      ExpressionCompiler compile = GetExpressionCompiler();
      if (!compile || !compile(&code, &expressionClass)) return 0;
      ffree2(&code);
    } else if (IsKeyword(kKwLayer) || IsKeyword(kKwSnap)) {
      NextToken();
      // Layer and Snap each need one of these three words.
      if (!IsKeyword(kKwAll) && !IsKeyword(kKwNone) && !IsKeyword(kKwSame)) return ReportSyntaxError(kKwAll), 0;
      NextToken();
    } else {
      // The first other word ends the statement successfully, so Set Node with no clauses is
      // accepted too.
      return 1;
    }
  }
}

void InstallObjectStatements() {
  // Each parses its clauses without acting in compile mode.
  const int checked = kHandlerParsesInCompileMode;
  // One handler serves all these words, so a new shape word needs an entry here as well as support
  // in that handler.
  for (unsigned shape : {kKwPoint, kKwLine, kKwPline, kKwRegion, kKwArc, kKwText, kKwRect, kKwRoundrect,
                         kKwEllipse, kKwFrame, kKwMultipoint, kKwCollection})
    RegisterStatementHandler(kDispatchCreate, static_cast<std::uint16_t>(shape), RunCreateShapeStatement,
                             checked);
  RegisterStatementHandler(kDispatchCreate, kKwStyles, RunCreateStylesStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwStyle, RunSetStyleStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwNode, RunSetNodeStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwObject, RunAlterObjectStatement, checked);
}

}  // namespace cv

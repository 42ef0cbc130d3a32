// The one place where the statements and clause parsers reach the expression compiler,
// the evaluator and the statement-level variable store: clause code calls these small
// wrappers so the names it needs stay few and the compiler can be swapped for tests.
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "language/statements/variable_access.h"
#include "language/expressions/name_binding.h"

namespace cv {

namespace {

int NotAvailable() {
  PostError(4, kMsgNoExpressionCompiler, nullptr, nullptr);
  return 0;
}

}  // namespace

int EvaluateClauseExpression(Value *result, int noBinding) {
  return ParseExpressionValue(result, noBinding);
}

int CompileClauseExpression(void **code, std::uint16_t *expressionClass) {
  ExpressionCompiler compiler = GetExpressionCompiler();
  if (!compiler) return NotAvailable();
  MemHandle handle = nullptr;
  std::uint16_t cls = 0;
  int ok = compiler(&handle, &cls);
  if (!ok) {
    if (handle) ffree2(&handle);
    return 0;
  }
  *code = handle;
  if (expressionClass) *expressionClass = cls;
  return 1;
}

int EvaluateCompiledExpression(const void *code, Value *result) {
  return EvaluateExpression(static_cast<const ExpressionCode *>(code), result);
}

int SetClauseAdditiveOnly(int on) { return SetAdditiveOnlyMode(on); }

int ResolveClauseNames(void **code) {
  MemHandle handle = *code;
  int ok = ResolveExpressionNames(0, nullptr, &handle);
  *code = handle;
  return ok;
}

// ---- The statement-level variable store ----

int DeclareVariable(const char *name, unsigned tag, std::uint16_t *index) {
  return DeclareStatementVariable(name, tag, index);
}

int VariableCount() { return StatementVariableCount(); }

Value *VariableValues() { return StatementVariableValues(); }

const char *VariableName(int index) { return StatementVariableName(index); }

int FindVariable(const char *name, std::uint16_t *index) {
  return LookupVariable(name, index) == kOpStatementVariable ? 1 : 0;
}

int AssignVariable(std::uint16_t index, const Value *value) {
  return AssignVariableValue(VariableValues(), index, nullptr, 235, kOpStatementVariable,
                             value);
}

}  // namespace cv

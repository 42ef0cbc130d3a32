// The one place where the statements and clause parsers reach the expression compiler,
// the evaluator and the statement-level variable store. Until those are linked in, the
// references stay unresolved (weak) and every clause that needs an expression fails
// with a message instead of the whole library failing to load.
#include "error_stack.h"
#include "expression.h"
#include "interpreter.h"
#include "language/statements/statements_internal.h"
#include "language/statements/variable_access.h"
#include "name_binding.h"

namespace cv {

int ParseExpressionValue(Value *result, int noBinding) __attribute__((weak));
int EvaluateExpression(const ExpressionCode *code, Value *result) __attribute__((weak));
int SetAdditiveOnlyMode(int on) __attribute__((weak));
int ResolveExpressionNames(int count, void *const *tables, MemHandle *code)
    __attribute__((weak));
int DeclareStatementVariable(const char *name, unsigned tag, std::uint16_t *index)
    __attribute__((weak));
int StatementVariableCount() __attribute__((weak));
Value *StatementVariableValues() __attribute__((weak));
const char *StatementVariableName(int index) __attribute__((weak));
int LookupVariable(const char *name, std::uint16_t *index) __attribute__((weak));
int AssignVariableValue(Value *array, std::uint16_t index, void *programContext, int mode,
                        int kind, const Value *value) __attribute__((weak));

namespace {

int NotAvailable() {
  PostError(4, kMsgNoExpressionCompiler, nullptr, nullptr);
  return 0;
}

}  // namespace

int HasExpressionEvaluator() {
  return &ParseExpressionValue != nullptr && &EvaluateExpression != nullptr;
}

int EvaluateClauseExpression(Value *result, int noBinding) {
  if (!&ParseExpressionValue) return NotAvailable();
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
  if (!&EvaluateExpression) return NotAvailable();
  return EvaluateExpression(static_cast<const ExpressionCode *>(code), result);
}

int SetClauseAdditiveOnly(int on) {
  if (!&SetAdditiveOnlyMode) return 0;
  return SetAdditiveOnlyMode(on);
}

int ResolveClauseNames(void **code) {
  if (!&ResolveExpressionNames) return NotAvailable();
  MemHandle handle = *code;
  int ok = ResolveExpressionNames(0, nullptr, &handle);
  *code = handle;
  return ok;
}

// ---- The statement-level variable store ----

int HasVariableStore() {
  return &DeclareStatementVariable != nullptr && &StatementVariableCount != nullptr &&
         &StatementVariableValues != nullptr && &StatementVariableName != nullptr &&
         &LookupVariable != nullptr && &AssignVariableValue != nullptr;
}

int DeclareVariable(const char *name, unsigned tag, std::uint16_t *index) {
  if (!HasVariableStore()) return NotAvailable();
  return DeclareStatementVariable(name, tag, index);
}

int VariableCount() { return &StatementVariableCount ? StatementVariableCount() : 0; }

Value *VariableValues() { return &StatementVariableValues ? StatementVariableValues() : nullptr; }

const char *VariableName(int index) {
  return &StatementVariableName ? StatementVariableName(index) : "";
}

int FindVariable(const char *name, std::uint16_t *index) {
  if (!&LookupVariable) return 0;
  return LookupVariable(name, index) == kOpStatementVariable ? 1 : 0;
}

int AssignVariable(std::uint16_t index, const Value *value) {
  if (!&AssignVariableValue) return NotAvailable();
  return AssignVariableValue(VariableValues(), index, nullptr, 235, kOpStatementVariable,
                             value);
}

}  // namespace cv

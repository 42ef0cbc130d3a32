// Statements and expressions as the tests run them.
#include "statement_support.h"

#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cvtest {

namespace {
// Shared by every PrintValue call, which empties it before printing, so lines from an earlier call
// can't pass for this one's.
std::vector<std::string> g_printed;
// A null text is kept as an empty line, because a std::string can't be built from a null pointer.
void KeepPrinted(const char *text) { g_printed.push_back(text ? text : ""); }
}  // namespace

int RunText(const std::string &statement) { return cv::RunStatementQuiet(statement.c_str(), 0); }

int RunFresh(const std::string &statement) {
  cv::ClearErrors();
  return RunText(statement);
}

int RunStatement(const std::string &statement, unsigned *error, std::string *errorText) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  const cv::ErrorStack *stack = cv::GetErrorStack();
  // The entries are read only when something was posted; index 0 here and number 1 in
  // FetchErrorText mean the same error.
  if (error) *error = stack->postCount ? stack->entries[0].id : 0;
  if (errorText) {
    char text[1024] = "";
    if (stack->postCount) cv::FetchErrorText(1, text, sizeof text);
    *errorText = text;
  }
  // Clearing comes last: the id and text have to be copied out before the stack is emptied.
  cv::ClearErrors();
  return ok;
}

std::string FirstErrorText() {
  char buffer[2048] = "";
  if (!cv::GetLastErrorCode()) return "";
  cv::FetchErrorText(1, buffer, sizeof buffer);
  return buffer;
}

std::string EvalValue(const std::string &expression) {
  cv::MemHandle code = cv::ParseExpressionText(expression.c_str(), 0);
  if (!code) return "<no code>";
  // Zeroed so that FreeValue below has a defined value to work on even when name resolution fails
  // and evaluation never runs.
  cv::Value v{};
  std::string out = "<error>";
  // Resolving takes the handle's address and may change it, so code is cast for evaluation only
  // after that call; the && keeps this order.
  if (cv::ResolveExpressionNames(0, nullptr, &code) &&
      cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), &v)) {
    char buffer[1024];
    cv::ValueToTextCore(&v, buffer, sizeof buffer, -1, 0);
    out = buffer;
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  cv::FreeValue(&v);
  ffree2(&code);
  return out;
}

std::string EvalText(const std::string &expression) {
  cv::MemHandle code = cv::ParseExpressionText(expression.c_str(), 0);
  if (!code) return "<error>";
  char buffer[1024] = "";
  const bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
                  cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  // On failure whatever was written to the buffer is dropped.
  return ok ? std::string(buffer) : "<error>";
}

std::string EvalTextQuiet(const std::string &expression) {
  std::string text = EvalText(expression);
  cv::ClearErrors();
  return text;
}

std::string PrintValue(const std::string &expression) {
  g_printed.clear();
  const cv::MessageEchoSink previous = cv::SetMessageEchoSink(KeepPrinted);
  unsigned error = 0;
  const int ok = RunStatement("Print " + expression, &error);
  // Put back before the result is checked, so a failed Print also restores the earlier sink.
  cv::SetMessageEchoSink(previous);
  // RunStatement has already cleared the stack, so the id survives only in error: a first error of
  // 975 gives "error 975".
  if (!ok) return "error " + std::to_string(error);
  return g_printed.empty() ? "" : g_printed.back();
}

}  // namespace cvtest

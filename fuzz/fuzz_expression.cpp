// Expressions: the input is the text of one expression. It is compiled; code that
// compiles is evaluated, written back as text in both text modes, and that text compiled
// again. A few statement variables of each type stand ready for the input to name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "harness_support.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/value.h"

namespace {

void DeclareVariables() {
  struct Var {
    const char *name;
    unsigned tag;
  } vars[] = {{"i", cv::kTagInteger}, {"s", cv::kTagChar},   {"f", cv::kTagFloat},
              {"d", cv::kTagDate},    {"l", cv::kTagLogical}, {"n", cv::kTagSmallInt}};
  for (const Var &v : vars) {
    std::uint16_t index = 0;
    cv::DeclareStatementVariable(v.name, v.tag, &index);
  }
  cv::RunStatementQuiet("i = 42", 0);
  cv::RunStatementQuiet("s = \"Caf\xe9 au lait\"", 0);
  cv::RunStatementQuiet("f = -1.5e3", 0);
  cv::RunStatementQuiet("d = \"2024-02-29\"", 0);
  cv::RunStatementQuiet("l = 1 = 1", 0);
  cv::RunStatementQuiet("n = 7", 0);
}

void WriteAndCompileAgain(const cv::ExpressionCode *code, int sqlMode) {
  int previous = cv::SetSqlTextMode(sqlMode);
  static char text[cv::kExprTextArea + 64];
  unsigned type = 0;
  int width = 0;
  int ok = cv::ExpressionToText(code, &type, &width, text, sizeof text, 0);
  cv::SetSqlTextMode(previous);
  if (!ok || sqlMode) return;
  cv::MemHandle again = cv::ParseExpressionText(text, 0);
  if (again) ::ffree2(&again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static bool declared = false;
  if (!declared) {
    DeclareVariables();
    declared = true;
  }
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (code) {
    const auto *compiled = static_cast<const cv::ExpressionCode *>(code);
    cv::Value result{};
    cv::EvaluateExpression(compiled, &result);
    cv::FreeValue(&result);
    char shown[512];
    cv::EvaluateToText(compiled, shown, sizeof shown, 1);
    WriteAndCompileAgain(compiled, 0);
    WriteAndCompileAgain(compiled, 1);
    ::ffree2(&code);
  }
  cvfuzz::EndInput();
  return 0;
}

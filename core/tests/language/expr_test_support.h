// Helpers of the expression and built-in function tests: compile and evaluate text,
// read the error ids on the stack.
#pragma once

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "foundation/value.h"

namespace exprtest {

// The ids of the errors on the stack, separated by blanks ("" when none).
inline std::string ErrorIds() {
  const cv::ErrorStack *stack = cv::GetErrorStack();
  std::string out;
  if (!stack) return out;
  int n = stack->postCount < cv::kErrorEntries ? stack->postCount : cv::kErrorEntries;
  for (int i = 0; i < n; ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(stack->entries[i].id);
  }
  return out;
}

// A Value that frees itself.
struct Result {
  cv::Value v{};
  int ok = 0;
  bool compiled = false;
  Result() = default;
  Result(const Result &) = delete;
  Result &operator=(const Result &) = delete;
  ~Result() { cv::FreeValue(&v); }
  std::string Text() const {
    char buffer[512];
    cv::ValueToText(&v, buffer, sizeof buffer, -1);
    return buffer;
  }
};

// Compiles and evaluates; compiled is false when the text did not compile.
inline void Eval(const char *text, Result *r) {
  cv::MemHandle code = cv::ParseExpressionText(text, 0);
  r->compiled = code != nullptr;
  if (!code) return;
  r->ok = cv::EvaluateExpression(static_cast<cv::ExpressionCode *>(code), &r->v);
  ::ffree2(&code);
}

// The tokens of a compiled text, separated by blanks ("" when it does not compile):
// operators by their byte, operands as k<kind> (k10:"text", k39:n, k24:name), built-in
// calls as f<row>/<count>, lists as L<op>/<count>/<comparison>, variables as v<kind>.
inline std::string Tokens(const char *text, std::uint16_t *cls = nullptr) {
  cv::MemHandle handle = cv::ParseExpressionText(text, 0, cls);
  if (!handle) return "";
  auto *code = static_cast<const std::uint8_t *>(handle);
  const std::uint8_t *p = code;
  std::string out;
  for (;;) {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::uint8_t op = cv::ReadExpressionCode(&p, &byte, &word);
    if (op == cv::kOpEnd) break;
    if (!out.empty()) out += ' ';
    if (op == cv::kOpOperand) {
      out += "k" + std::to_string(byte);
      const std::uint8_t *data = code + word;
      if (byte == cv::kOperandText) out += ":\"" + std::string(reinterpret_cast<const char *>(data)) + "\"";
      if (byte == cv::kOperandName) out += ":" + std::string(reinterpret_cast<const char *>(data));
      if (byte == cv::kOperandLargeInt) {
        std::int64_t n;
        std::memcpy(&n, data, 8);
        out += ":" + std::to_string(n);
      }
    } else if (op == cv::kOpBuiltinCall) {
      out += "f" + std::to_string(word) + "/" + std::to_string(byte);
    } else if (op == cv::kOpAny || op == cv::kOpAll) {
      out += "L" + std::to_string(op) + "/" + std::to_string(word) + "/" + std::to_string(byte);
    } else if (cv::FindExpressionOp(op) && cv::FindExpressionOp(op)->family == cv::kOpFamilyVariable) {
      out += "v" + std::to_string(op);
    } else {
      out += std::to_string(op);
    }
  }
  ::ffree2(&handle);
  return out;
}

}  // namespace exprtest

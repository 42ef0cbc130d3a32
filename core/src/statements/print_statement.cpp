// The Print statement: the value of an expression, as the user reads it, appended to
// the message window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

MessageWindowSink g_sink = nullptr;
StatementHandler g_printFileHandler = nullptr;

constexpr int kPrintTextSize = 2048;

}  // namespace

MessageWindowSink SetMessageWindowSink(MessageWindowSink sink) {
  MessageWindowSink previous = g_sink;
  g_sink = sink;
  return previous;
}

StatementHandler SetPrintFileHandler(StatementHandler handler) {
  StatementHandler previous = g_printFileHandler;
  g_printFileHandler = handler;
  return previous;
}

void AppendMessageWindowText(const char *text) {
  if (!text) text = "";
  if (g_sink) {
    g_sink(text);
    return;
  }
  // Until the message window is routed to the terminal by the application, the line
  // goes to standard output (UTF-8 at the OS boundary).
  std::string utf8 = SystemToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void FormatPrintText(const Value *value, char *out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!value) return;
  // The display form in the user's locale (or the neutral forms a Set Format chose):
  // floats with 14 significant digits, dates in the locale's order, times on the clock.
  FormatValueForDisplay(value, out, size, -1, 1);
}

int RunPrintStatement(int) {
  NextToken();  // past Print
  if (IsKeyword(kKwHash)) {
    if (g_printFileHandler) return CallStatementHandler(g_printFileHandler, 0);
    PostError(4, kMsgStatementNotAvailable, "print #", nullptr);
    return 0;
  }
  Value v{};
  if (!EvaluateClauseExpression(&v, 0)) {
    FreeValue(&v);
    PostError(4, kMsgPrintFailed, nullptr, nullptr);
    return 0;
  }
  if (IsCompileMode()) {
    FreeValue(&v);
    return 1;
  }
  if (v.tag == kStackTagArray || v.tag == kStackTagRecord) {
    FreeValue(&v);
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  // A text prints whole, however long; every other value's text is short.
  std::size_t size = kPrintTextSize;
  if (const char *whole = GetValueString(&v)) size = std::max(size, std::strlen(whole) + 1);
  std::vector<char> text(size);
  FormatPrintText(&v, text.data(), static_cast<int>(text.size()));
  FreeValue(&v);
  AppendMessageWindowText(text.data());
  return 1;
}

void InstallPrintStatement() {
  RegisterStatementHandler(kDispatchMain, kKwPrint, RunPrintStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

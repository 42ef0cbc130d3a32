/*
 * Feeds statements and key events straight to the interpreter and windows; an expression is
 * evaluated by running it as a Print statement and reading the echoed text back from a shared
 * buffer.
 */
#include "browser_support.h"

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/registry/window_registry.h"

namespace {
std::vector<std::string> g_browserTestEcho;
void BrowserTestEcho(const char *text) { g_browserTestEcho.push_back(text); }
}  // namespace

// Runs a statement as typed; the first error posted goes to *error.
int BrowserTestRun(const std::string &text, unsigned *error) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  // Read before the errors are cleared again below; 0 means none was posted.
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string BrowserTestEval(const std::string &expression) {
  g_browserTestEcho.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(BrowserTestEcho);
  unsigned error = 0;
  const int ok = BrowserTestRun("Print " + expression, &error);
  // Restored ahead of the failure return, so both outcomes leave the earlier sink in place.
  cv::SetMessageEchoSink(previous);
  if (!ok) return "error " + std::to_string(error);
  // Of several echoed texts only the last is returned.
  return g_browserTestEcho.empty() ? "" : g_browserTestEcho.back();
}

void BrowserTestKey(cv::FwObject window, int key) {
  cv::WindowEvent e{};
  e.code = cv::kEvKey;
  e.param1 = static_cast<std::uintptr_t>(key);
  cv::DispatchWindowEvent(window, &e);
}

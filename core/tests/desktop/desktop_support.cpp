#include "desktop_support.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "app/app.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_display.h"
#include "test_support.h"

namespace desktoptest {

namespace {
std::function<void()> g_body;
bool g_ran = false;

void AtStep(int phase, const char *step) {
  // Once the start has made the frame, its menus and pads and opened the documents.
  if (phase != 0 || std::string(step) != "FinalReport" || g_ran) return;
  g_ran = true;
  // As once the start is over: its wait cursor is taken away (the last step does so too).
  cv::SetWaitCursor(0);
  if (g_body) g_body();
}
}  // namespace

int RunOnDesktop(const std::string &commandLine, const std::function<void()> &body) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_body = body;
  g_ran = false;
  int fds[2];
  if (::pipe(fds) != 0) return -99;
  // The statement that ends the run once the body is done: the desktop stays otherwise.
  const std::string end = "End Corvane\n";
  if (::write(fds[1], end.data(), end.size()) != static_cast<ssize_t>(end.size())) return -98;
  ::close(fds[1]);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver(&AtStep);
  const int rc = cv::VelMain(nullptr, nullptr, ("--desktop -nosplash " + commandLine).c_str(), 1);
  cv::FreeResourceDll();
  cv::SetExitGuard(0);
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  ::close(fds[0]);
  g_body = nullptr;
  return g_ran ? rc : -97;
}

const CvdOps *Display() { return cv::FwDisplay(); }

std::string Dump() {
  const CvdOps *d = Display();
  if (!d) return "<no display>";
  // What the loop does between two rounds: the posted events, then the display's sync.
  cv::ProcessPendingEvents();
  d->sync();
  return d->dump();
}

std::string Line(const std::string &dump, const std::string &start) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

int RunStatement(const std::string &statement) {
  cv::ClearErrors();
  const int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

void Click(CvdWindow window, int x, int y, int button) {
  const CvdOps *d = Display();
  CvdInput in{};
  in.x = x;
  in.y = y;
  in.button = button;
  in.kind = CVD_PRESS;
  d->sendInput(window, &in);
  in.kind = CVD_RELEASE;
  d->sendInput(window, &in);
}

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return out;
}

std::vector<std::string> LinesStarting(const std::string &dump, const std::string &start) {
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace desktoptest

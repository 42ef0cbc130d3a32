// Helpers of the window tests.
#include "window_support.h"

#include "foundation/error_stack.h"
#include "test_support.h"

namespace wintest {

using namespace cv;

namespace {
std::vector<Received> g_log;
std::vector<int> g_recorded;

// Logs the event before acting on it, so whatever closing the window sends here lands after the
// close entry. A close event really closes the window.
int Recorder(FwObject window, WindowEvent *e, void **) {
  Received r{window, e->code, e->param1, e->param2, 0, nullptr, 0};
  // Only a notification with a nonzero param2 is read through that pointer; otherwise notice,
  // table and row stay zero.
  if (e->code == kEvNotification && e->param2) {
    auto *n = reinterpret_cast<WindowNotification *>(e->param2);
    r.notice = n->notice;
    r.table = n->table;
    r.row = n->row;
  }
  g_log.push_back(r);
  if (e->code == kEvClose) CloseAppWindow(window);
  return 1;
}
}  // namespace

std::vector<Received> &Log() { return g_log; }

void Record(int type) {
  SetWindowTypeHandler(type, Recorder);
  g_recorded.push_back(type);
}

FwObject MakeWindow(int type, const char *title, int width, int height, int kind) {
  AppWindowCreate a;
  a.rect[2] = width;
  a.rect[3] = height;
  a.title = title;
  a.kind = kind;
  a.type = type;
  return CreateAppWindow(&a);
}

void ResetWindows() {
  // Windows close while their handlers are still installed; the log is cleared afterwards, so
  // entries made by this closing don't reach the next test.
  CloseAllAppWindows();
  for (int t : g_recorded) SetWindowTypeHandler(t, nullptr);
  g_recorded.clear();
  g_log.clear();
  SetWindowDispatchHooks(WindowDispatchHooks{});
  SetWindowTableHooks(WindowTableHooks{});
  SetModalState(false);
  SetDeferredDrawing(false);
  SetNextDocumentParent(0);
  SetNextDocumentStyle(0);
  for (int i = 0; i < kSingleWindowCount; ++i) SetSingleWindow(static_cast<SingleWindow>(i), 0);
  ClearErrors();
}

std::string ShownTitle(FwObject window) {
  // Starts empty, so a call that writes nothing yields an empty title.
  char text[256] = "";
  GetWinText(window, text, sizeof text);
  return text;
}

std::vector<std::string> &EchoedLines() {
  static std::vector<std::string> lines;
  return lines;
}

void EchoingTest::SetUp() {
  EchoedLines().clear();
  // The sink is a plain callback without captures, hence the lines live behind EchoedLines() and
  // not in the fixture.
  previous_ = SetMessageEchoSink([](const char *text) { EchoedLines().push_back(text); });
  SetErrorReportMode(2);
  ClearErrors();
}

void EchoingTest::TearDown() {
  // Restored before the windows close, so nothing echoed meanwhile is collected.
  SetMessageEchoSink(previous_);
  ResetWindows();
  SetErrorReportMode(1);
  ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace wintest

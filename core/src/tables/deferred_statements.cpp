// The queue of statements that wait until the statement in progress has ended, and of the
// statements and program messages that other applications send. The hidden application
// window's timer (and the loop, once it has served the session bus) runs them, quietly and
// in order, when no modal state holds.
#include "tables/deferred_statements.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/framework_app.h"

namespace cv {

namespace {

struct Deferred {
  long window;
  std::string text;
  void *program = nullptr;
};

std::vector<Deferred> &Queue() {
  static std::vector<Deferred> queue;
  return queue;
}

DeferredWindowHandler g_windowHandler = nullptr;
DeferredProgramHandler g_programHandler = nullptr;
bool g_running = false;

}  // namespace

int QueueDeferredStatement(long window, const char *text) {
  if (!text || !*text) return 0;
  Queue().push_back(Deferred{window, text});
  return 1;
}

int QueueProgramMessage(void *program, const char *text) {
  if (!program || !text) return 0;
  Queue().push_back(Deferred{0, text, program});
  return 1;
}

void SetDeferredProgramHandler(DeferredProgramHandler handler) { g_programHandler = handler; }

void DropProgramMessages(void *program) {
  auto &queue = Queue();
  for (auto it = queue.begin(); it != queue.end();)
    it = it->program == program ? queue.erase(it) : std::next(it);
}

int RunDeferredStatements() {
  if (g_running || Queue().empty()) return 0;
  // Nothing runs while a modal dialog or box waits for its answer or the application waits
  // to be activated: the queue waits for them.
  if (GetModalDepth() > 0 || IsFwModalStateActive() || IsWaitingForActivation()) return 0;
  g_running = true;
  // Statements queued while these run wait for the next call.
  std::vector<Deferred> batch;
  batch.swap(Queue());
  int n = 0;
  for (const Deferred &d : batch) {
    if (d.program) {
      if (g_programHandler) g_programHandler(d.program, d.text.c_str());
    } else if (d.window && g_windowHandler) g_windowHandler(d.window, d.text.c_str());
    else RunStatementQuiet(d.text.c_str(), 1);
    ++n;
  }
  g_running = false;
  return n;
}

int DeferredStatementCount() { return static_cast<int>(Queue().size()); }

const char *DeferredStatementText(int n) {
  if (n < 0 || n >= DeferredStatementCount()) return nullptr;
  return Queue()[static_cast<std::size_t>(n)].text.c_str();
}

void ClearDeferredStatements() { Queue().clear(); }

void SetDeferredWindowHandler(DeferredWindowHandler handler) { g_windowHandler = handler; }

}  // namespace cv

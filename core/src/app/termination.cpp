// The termination handshake. The signal handler only sets a flag; everything else happens
// on the user-interface thread at the idle tick, where a running dialog can be cancelled
// and the exit can save the session as any other exit does.
#include "app/termination.h"

#include <signal.h>

#include "app/app.h"
#include "app/close_prompts.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_interrupt.h"

namespace cv {

namespace {

volatile sig_atomic_t g_requested = 0;
volatile sig_atomic_t g_signal = 0;  // the signal that asked, 0 for a request from the code
struct sigaction g_previousTerm {}, g_previousHup {};
bool g_installed = false;

// The work running (a statement, a program) stops as for the user's break.
void OnSignal(int signal) {
  g_signal = signal;
  g_requested = 1;
  RaiseFwTermination();
}

}  // namespace

void RequestTermination() { g_requested = 1; }
bool IsTerminationRequested() { return g_requested != 0; }
const char *TerminationSignalName() { return g_signal == SIGHUP ? "SIGHUP" : g_signal == SIGTERM ? "SIGTERM" : ""; }

int HandleTerminationRequest() {
  if (!g_requested) return 0;
  if (GetModalDepth() > 0) {
    // The dialog goes first; the request is taken again at the next tick.
    CancelCurrentDialog();
    return 0;
  }
  g_requested = 0;
  const char *signal = g_signal ? TerminationSignalName() : nullptr;
  g_signal = 0;
  // Input left unrun makes the batch run fail, as a statement that failed does.
  if (IsTerminalInputLeft()) NoteAppError();
  // On the desktop nobody answers a save prompt put up as the session ends (a logout, a
  // kill): the exit would wait on it until the session killed the process. The edits still
  // pending are dropped at once, told on standard error, and no file is written; the exit
  // workspace keeps the session's tables and windows for the next start. A headless run asks
  // first: an answers file may hold the answer.
  if (GetFwFrame() && IsFwDisplayOpen()) SetDiscardWithoutPrompt(1, signal);
  RequestExit(0, nullptr);
  // A save prompt nobody answered does not keep the run going: as at the end of input,
  // the edits still pending are dropped, each with a message that says what ended the run.
  if (GetFwFrame()) {
    SetDiscardWithoutPrompt(1, signal);
    RequestExit(0, nullptr);
    SetDiscardWithoutPrompt(0);
  }
  return 1;
}

void InstallTerminationSignals() {
  if (g_installed) return;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // No restart, as for Ctrl+C: a call that waits (a write to a pipe nobody reads, a read
  // of the input) returns, and the run goes on to end. Reads and writes of files on disk
  // are not cut by a signal; the calls that can wait take the interruption as a retry or
  // as the end (FwWriteOutput).
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, &g_previousTerm);
  sigaction(SIGHUP, &action, &g_previousHup);
  g_installed = true;
}

void RestoreTerminationSignals() {
  if (!g_installed) return;
  sigaction(SIGTERM, &g_previousTerm, nullptr);
  sigaction(SIGHUP, &g_previousHup, nullptr);
  g_installed = false;
  g_requested = 0;
  ClearFwTermination();
}

}  // namespace cv

// Ctrl+C: a signal handler that only sets flags (and, on a second Ctrl+C during work or
// one while a batch run waits, gives the signal back its default action).
#include "platform/framework/fw_interrupt.h"

#include <signal.h>

#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

volatile sig_atomic_t g_waiting = 0;
volatile sig_atomic_t g_prompt = 0;
volatile sig_atomic_t g_promptInterrupt = 0;
volatile sig_atomic_t g_workInterrupts = 0;
volatile sig_atomic_t g_termination = 0;
bool g_installed = false;
struct sigaction g_previous {};

void EndAsUsual() {
  ::signal(SIGINT, SIG_DFL);
  ::raise(SIGINT);
}

void OnInterrupt(int) {
  if (g_waiting) {
    if (g_prompt) g_promptInterrupt = 1;
    else EndAsUsual();
    return;
  }
  if (g_workInterrupts >= 1) {
    EndAsUsual();
    return;
  }
  g_workInterrupts = 1;
  RaiseFwInterrupt();
}

}  // namespace

void InstallFwInterruptHandler() {
  if (g_installed) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;   // no restart: a wait for input wakes up
  if (::sigaction(SIGINT, &action, &g_previous) == 0) g_installed = true;
}

void RemoveFwInterruptHandler() {
  if (!g_installed) return;
  ::sigaction(SIGINT, &g_previous, nullptr);
  g_installed = false;
}

bool IsFwInterruptHandlerInstalled() { return g_installed; }

void SetFwWaitingForInput(bool waiting, bool prompt) {
  g_prompt = prompt ? 1 : 0;
  g_waiting = waiting ? 1 : 0;
}

int TakeFwPromptInterrupt() {
  if (!g_promptInterrupt) return 0;
  g_promptInterrupt = 0;
  return 1;
}

void BeginFwWork() { g_workInterrupts = 0; }

void RaiseFwTermination() {
  g_termination = 1;
  RaiseFwInterrupt();
}

bool IsFwTerminationRaised() { return g_termination != 0; }

void ClearFwTermination() { g_termination = 0; }

}  // namespace cv

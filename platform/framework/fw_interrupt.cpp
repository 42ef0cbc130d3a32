// Ctrl+C: a signal handler that only sets flags (and, on a second Ctrl+C during work or
// one while a batch run waits, gives the signal back its default action).
#include "platform/framework/fw_interrupt.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

volatile sig_atomic_t g_waiting = 0;
volatile sig_atomic_t g_prompt = 0;
volatile sig_atomic_t g_promptInterrupt = 0;
volatile sig_atomic_t g_workInterrupts = 0;
volatile sig_atomic_t g_termination = 0;
// The output's reader took nothing within the grace after the request to end: later
// writes of this run do not wait for it again.
bool g_outputAbandoned = false;
constexpr long kEndingGraceNs = 300L * 1000 * 1000;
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
int FwWorkInterrupts() { return g_workInterrupts; }

void RaiseFwTermination() {
  g_termination = 1;
  RaiseFwInterrupt();
}

bool IsFwTerminationRaised() { return g_termination != 0; }

void ClearFwTermination() {
  g_termination = 0;
  g_outputAbandoned = false;
}

namespace {

// The system's memory devices (/dev/null, /dev/zero, /dev/full: character devices of
// major 1) answer every write at once, taking the bytes or refusing them.
constexpr unsigned kMemoryDevicesMajor = 1;

// Whether the descriptor can keep a writer waiting (a pipe, a terminal, a socket); a
// regular file, a disk or a memory device takes its bytes without waiting for anyone (a
// run whose output is thrown away, `> /dev/null`, writes each line without a wait).
bool WriteMayWait(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return true;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return false;
  return !(S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryDevicesMajor);
}

// Waits until the descriptor takes bytes. The ending signals are blocked from the check
// of the request to the wait, which lets them in: one that arrives in between ends the
// wait instead of being missed. False when the run is ending and the reader took nothing
// within the grace (or took nothing before, this run: the grace is given once).
bool WaitWritable(int fd) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  bool ready = true;
  for (;;) {
    struct pollfd p {fd, POLLOUT, 0};
    struct timespec grace {0, g_outputAbandoned ? 0 : kEndingGraceNs};
    const int r = ::ppoll(&p, 1, g_termination ? &grace : nullptr, &previous);
    if (r == 0) {
      g_outputAbandoned = true;
      ready = false;
      break;
    }
    if (r < 0 && errno == EINTR) continue;  // the request, or Ctrl+C: looked at again
    break;  // writable, or a fault the write itself tells
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

}  // namespace

bool FwWriteOutput(int fd, const char *data, std::size_t size) {
  const bool mayWait = WriteMayWait(fd);
  std::size_t done = 0;
  while (done < size) {
    if (mayWait && !WaitWritable(fd)) {
      errno = EINTR;
      return false;
    }
    // After the wait a pipe takes this much without blocking.
    std::size_t chunk = size - done;
    if (mayWait && chunk > PIPE_BUF) chunk = PIPE_BUF;
    const ssize_t w = ::write(fd, data + done, chunk);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace cv

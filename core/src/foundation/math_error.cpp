// Floating-point failures as message ids.
//
// Computations are bracketed with ResetMathError and MathErrorCode. On Linux the
// floating-point traps are off, so the usual path is errno and the result itself; the
// signal handler stays for traps that do fire (integer division, or traps a library
// turned on). Returning from such a signal would run the faulting instruction again
// without end, so the handler latches and reports, then lets the default action end
// the process instead of hanging it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "error_stack.h"
#include "platform/framework/framework.h"
#include "res_string.h"

namespace cv {

namespace {
volatile sig_atomic_t g_latch = 0;
volatile sig_atomic_t g_checking = 0;

// The sub-codes of the floating-point signal, in the numbering the message table uses.
enum FpeSubCode {
  kFpeInvalid = 129, kFpeDenormal = 130, kFpeZeroDivide = 131, kFpeOverflow = 132,
  kFpeUnderflow = 133, kFpeInexact = 134, kFpeUnemulated = 135, kFpeSqrtNeg = 136,
  kFpeStackOverflow = 138, kFpeStackUnderflow = 139, kFpeExplicit = 140,
};

int MessageForSubCode(int sub) {
  switch (sub) {
    case kFpeInvalid: return 468;
    case kFpeDenormal: return 469;
    case kFpeZeroDivide: return 470;
    case kFpeOverflow: return 471;
    case kFpeInexact: return 472;
    case kFpeUnemulated: return 473;
    case kFpeSqrtNeg: return 474;
    case kFpeStackOverflow: return 475;
    case kFpeStackUnderflow: return 476;
    case kFpeExplicit: return 477;
    default: return 478;
  }
}

int SubCodeOfSiCode(int code) {
  switch (code) {
    case FPE_INTDIV:
    case FPE_FLTDIV: return kFpeZeroDivide;
    case FPE_INTOVF:
    case FPE_FLTOVF: return kFpeOverflow;
    case FPE_FLTUND: return kFpeUnderflow;
    case FPE_FLTRES: return kFpeInexact;
    case FPE_FLTINV: return kFpeInvalid;
    default: return kFpeExplicit;
  }
}

void OnSigFpe(int sig, siginfo_t *info, void *) {
  HandleFpeSignal(sig, SubCodeOfSiCode(info ? info->si_code : 0));
  // Returning re-executes the faulting instruction: let the default action take it.
  ::signal(SIGFPE, SIG_DFL);
}

}  // namespace

void ResetMathError() {
  errno = 0;
  g_latch = 0;
  g_checking = 1;
}

int MathErrorCode(double x) {
  g_checking = 0;
  if (g_latch) return g_latch;
  if (errno == EDOM) return kMsgMathDomain;
  if (errno == ERANGE) return kMsgMathRange;
  if (std::isinf(x)) return kMsgMathInfinite;
  return 0;
}

void HandleFpeSignal(int, int subCode) {
  g_latch = MessageForSubCode(subCode);
  if (g_checking) return;
  char text[1100];
  std::snprintf(text, sizeof text, LoadResString(kMsgFpeFormat), LoadResString(g_latch));
  ShowErrorBox(text);
}

void InstallFpeHandler() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnSigFpe;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
}

}  // namespace cv

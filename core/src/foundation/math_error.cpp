// Floating-point failures as message ids.
//
// Computations are bracketed with ResetMathError and MathErrorCode. On Linux the
// floating-point traps are off, so the usual path is errno and the result itself; the
// signal handler stays for traps that do fire (integer division, or traps a library
// turned on). A signal handler may do nothing that is not async-signal-safe, so it only
// latches the failure; a failure no computation was checking is shown afterwards, by
// ReportMathFault (ReportErrors calls it after each statement). Returning from a fault
// runs the faulting instruction again: a floating-point trap is therefore masked in the
// interrupted context, so that the instruction completes with its IEEE result, and an
// integer fault, which nothing can complete, ends the process after a note prepared in
// advance.
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"

namespace cv {

namespace {
volatile sig_atomic_t g_latch = 0;
volatile sig_atomic_t g_checking = 0;
volatile sig_atomic_t g_unreported = 0;  // latched while no computation was checking

// What the handler writes before an integer fault ends the process: formatted when the
// handler is installed, since nothing may be formatted inside it.
char g_fatalNote[2][600];
std::size_t g_fatalNoteLength[2];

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

std::string FaultText(int messageId) {
  char text[1100];
  std::snprintf(text, sizeof text, LoadResString(kMsgFpeFormat), LoadResString(messageId));
  return text;
}

// Masks the floating-point exceptions in the interrupted context, so that the faulting
// instruction, run again on return, completes with the IEEE default result (an
// infinity, a NaN) for MathErrorCode to see. False where that cannot be done.
bool MaskTrapsInContext(void *context) {
#if defined(__x86_64__) && defined(__linux__)
  auto *uc = static_cast<ucontext_t *>(context);
  if (!uc || !uc->uc_mcontext.fpregs) return false;
  uc->uc_mcontext.fpregs->mxcsr |= 0x1F80u;  // SSE: every exception masked
  uc->uc_mcontext.fpregs->cwd |= 0x003Fu;    // x87: likewise
  uc->uc_mcontext.fpregs->swd &= static_cast<unsigned short>(~0x80FFu);  // no x87 fault pending
  return true;
#else
  (void)context;
  return false;
#endif
}

void OnSigFpe(int sig, siginfo_t *info, void *context) {
  int code = info ? info->si_code : SI_USER;
  HandleFpeSignal(sig, SubCodeOfSiCode(code));
  // Sent by kill or raise: no instruction faulted, so returning is safe.
  if (code <= 0) return;
  bool integer = code == FPE_INTDIV || code == FPE_INTOVF;
  if (!integer && MaskTrapsInContext(context)) return;
  // Nothing can complete the faulting instruction. Only async-signal-safe calls here:
  // the prepared note, then the default action, which the instruction run again on
  // return triggers.
  int which = code == FPE_INTOVF ? 1 : 0;
  if (g_fatalNoteLength[which]) {
    ssize_t ignored = ::write(STDERR_FILENO, g_fatalNote[which], g_fatalNoteLength[which]);
    (void)ignored;
  }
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

// Runs inside the signal handler: it only stores. A checking computation reads the
// latch itself; any other failure waits for ReportMathFault.
void HandleFpeSignal(int, int subCode) {
  g_latch = MessageForSubCode(subCode);
  if (!g_checking) g_unreported = g_latch;
}

int ReportMathFault() {
  int id = g_unreported;
  if (!id) return 0;
  g_unreported = 0;
  ShowErrorBox(FaultText(id).c_str());
  return id;
}

void InstallFpeHandler() {
  const int notes[2] = {MessageForSubCode(kFpeZeroDivide), MessageForSubCode(kFpeOverflow)};
  for (int i = 0; i < 2; ++i) {
    std::string note = FaultText(notes[i]) + "\n";
    std::size_t n = note.size() < sizeof g_fatalNote[i] ? note.size() : sizeof g_fatalNote[i];
    std::memcpy(g_fatalNote[i], note.data(), n);
    g_fatalNoteLength[i] = n;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnSigFpe;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
}

}  // namespace cv

// The error stack: how every failure in the system reaches the user.
//
// A failing function posts an entry (severity, message id, up to two argument texts)
// and returns its own failure code; after the statement or command, ReportErrors turns
// the entries into one text and shows it, unless a running program's OnError handler
// takes them. Entries with the same id are posted once. Floating-point failures are
// read back as message ids with ResetMathError / MathErrorCode.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

constexpr int kErrorEntries = 30;
constexpr int kErrorTextArea = 9000;
constexpr int kErrorFormatArea = 1024;
constexpr std::uint16_t kErrorMarkerId = 65535;

struct ErrorEntry {
  std::int16_t severity;
  std::uint32_t id;  // message ids run above 65535
  std::uint16_t prefixOffset, prefixLength;
  std::uint16_t arg1Offset, arg1Length;
  std::uint16_t arg2Offset, arg2Length;
};

struct ErrorStack {
  std::uint16_t entryCount;     // posted since the last clear; counts past 30
  std::uint16_t readCursor;     // next entry FetchErrorText formats
  std::uint16_t postCount;      // stored since the last clear
  std::uint16_t postsSinceMark;
  std::uint16_t overflow;
  ErrorEntry entries[kErrorEntries];
  char text[kErrorTextArea];
  char format[kErrorFormatArea];
};

// What the stack needs to know of the interpreter when an error is posted. The
// language engine installs a provider; without one, everything runs as statement
// text in memory (mode 0, no file, no program).
struct ErrorContext {
  int runMode = 0;                    // 0 statement text, 2 running compiled program
  bool programTrapActive = false;     // the program's OnError handler is running
  bool hasFrame = false;              // a current call frame exists
  long frameLine = 0;
  const char *frameSourceName = nullptr;  // as stored in the program file
  bool readingFile = false;           // a statement file is being read (mode 0)
  const char *filePath = nullptr;
  long fileLine = 0;
};
using ErrorContextProvider = void (*)(ErrorContext *context);
void SetErrorContextProvider(ErrorContextProvider provider);
// Hands the pending errors to the running program's OnError handler; answers 1 when
// the program took them (ReportErrors with hand-over flag 0 in mode 2).
using ErrorHandOver = int (*)();
void SetErrorHandOver(ErrorHandOver handOver);

int InitErrorStack();
void FreeErrorStack();
ErrorStack *GetErrorStack();

// Severities: 4 an error, 1 a warning (something the user should know of; nothing failed).
constexpr int kSeverityWarning = 1;
// The text with the password of every address's user masked: "scheme://user:secret@host"
// shows as "scheme://user:****@host" (and "http:/user:secret@host", an address a path took
// in, as "http:/user:****@host"). Texts without such an address come back unchanged.
// PostError masks its texts with it, so no message shows such a password.
std::string MaskUrlPassword(const std::string &text);
void PostError(int severity, unsigned messageId, const char *arg1, const char *arg2);
// 1 when entries are posted and every one of them is a warning.
int OnlyWarningsPosted();
void ClearErrors();
// The stack and its count set aside around a probe whose own errors mean nothing to the
// caller (is this file locked, can it be written): restoring drops the probe's errors
// and gives back the caller's as they were.
struct SavedErrors {
  ErrorStack stack;
  unsigned count;
  bool valid;
};
void SaveErrors(SavedErrors *saved);
void RestoreErrors(const SavedErrors *saved);
// A name a writer gives a file it is making (a copy built under a working name beside its
// target) and the name the user knows it by: while the pair is pushed, the texts of the
// errors posted name the user's file instead. Pushed and popped in pairs.
void PushShownName(const char *working, const char *shown);
void PopShownName();
// How many errors (not warnings) were posted since start-up, repeats of a stored entry
// among them: two readings around a step tell whether it failed with an error or only
// passed something over (a deleted row) without one.
unsigned FailuresPosted();
int GetLastErrorCode();
int GetErrorCode();
int HasError(unsigned messageId);
int FetchErrorText(int restart, char *buffer, int bufferSize);
const char *FormatErrorEntry(const ErrorEntry *entry);
void PostPendingErrorMark();
// Shows the entries up to the first marker, one per line (a position prefix that only
// repeats the line above's is given once), and clears the stack; onlyShow 0 lets a
// running program's OnError handler take them instead.
int ReportErrors(int onlyShow);
int SetErrorReportMode(int mode);
int GetErrorReportMode();
// How many times ReportErrors has shown errors in this process (a batch run compares
// the count at its end with the one at its start: errors shown and cleared at once,
// such as a lexer's, still make the run fail). A report of warnings alone is shown as
// a warning and not counted.
unsigned ErrorReportsShown();

void ResetMathError();
int MathErrorCode(double x);
// The signal handler's part: latches the failure, nothing more (it runs inside the
// handler). A failure no computation was checking is shown by ReportMathFault.
void HandleFpeSignal(int signal, int subCode);
// Shows the floating-point failure latched while nothing was checking, once; answers
// its message id, or 0 when there was none. ReportErrors calls it first.
int ReportMathFault();
void InstallFpeHandler();

}  // namespace cv

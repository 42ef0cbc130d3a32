// The terminal as the statement window and the message window of a headless run. Each
// line of input runs as a statement typed into the statement window; Print output and
// statement-window text go to standard output; reported errors reach standard error
// through the framework's message boxes. The input is read between the loop's timers,
// so the one-second work goes on while the terminal waits. At the end of input the
// application ends through the normal exit.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/app.h"
#include "foundation/charset.h"
#include "app/close_prompts.h"
#include "app/desktop_session.h"
#include "foundation/error_stack.h"
#include "foundation/large_zero_data.h"
#include "app/input_event_lines.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_interrupt.h"
#include "platform/framework/fw_display.h"
#include "language/interpreter/following_statement.h"
#include "language/interpreter/interpreter.h"
#include "language/programs/programs.h"
#include "windows/lexaform_window.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_source.h"
#include "app/termination.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/info_window.h"

#ifdef CV_HAVE_READLINE
#include "foundation/message_ids.h"
#include "platform/line_editor/line_editor_library.h"
#endif

namespace cv {

namespace {

int g_inputFd = 0;
int g_interactiveSetting = -1;
bool g_active = false;
bool g_interactive = false;
bool g_promptShown = false;
bool g_errors = false;
unsigned g_reportsAtStart = 0;
bool g_readline = false;
bool g_lineEditorUsed = false;   // the line editor was opened and may hold history
std::string g_pending;
std::size_t g_scanned = 0;   // how much of the pending input holds no line end
bool g_dropping = false;     // the line coming is too long: dropped to its end
// Lines the line editor handed over, run once it has returned: a statement never runs
// inside the editor's callback, so a fatal error unwinding from it crosses no C frames.
std::string g_editedLine;
bool g_haveEditedLine = false;
MessageEchoSink g_previousEcho = nullptr;
ProgramControlHooks g_previousHooks;

constexpr const char *kPrompt = "> ";
// The name a batch run's errors give its input (with the line).
constexpr unsigned kResStandardInputName = 40234;
long g_inputLine = 0;  // lines of input taken so far
bool g_inputEnded = false;

// The reason the first write to standard output failed (0 while none has).
int g_outputError = 0;

void WriteOutput(const char *systemText, bool newline) {
  std::string utf8 = SystemToUtf8(systemText ? systemText : "");
  if (newline) utf8 += '\n';
  // Past what others wrote through the stream, in order; a reader that stalls after the
  // run was asked to end is left (the run ends as the request says, not as a failed write).
  std::fflush(stdout);
  errno = 0;
  if (!FwWriteOutput(STDOUT_FILENO, utf8.data(), utf8.size()) && !IsFwTerminationRaised() &&
      !g_outputError)
    g_outputError = errno ? errno : EIO;
}

void MessageWindowLine(const char *text) { WriteOutput(text, true); }
// Statement-window lines reach the terminal, and the statement window when it is open.
void StatementWindowLine(const char *text) {
  WriteOutput(text, true);
  AppendLexaformWindowText(text);
}
void EndStatementExit(int interactive) { RequestExitAfterPrograms(interactive ? 1 : 0); }

void EndOfInput() {
  g_inputEnded = true;
  bool interactive = g_interactive;
  // What Print wrote and could not reach its reader (a full disk, a pipe closed) fails the
  // run with a message of its own; standard error may still be written.
  errno = 0;
  if (!interactive && (std::fflush(stdout) != 0 || std::ferror(stdout) || g_outputError)) {
    const int error = g_outputError ? g_outputError : errno ? errno : EIO;
    PostError(4, kMsgStandardOutputFailed, std::strerror(error), nullptr);
    ReportErrors(1);
    NoteAppError();
    std::clearerr(stdout);
  }
  if (interactive) WriteOutput("", true);  // leave the prompt's line
  SetFwInputSource(nullptr, nullptr);
  // On the desktop the frame stays until the user closes it or a statement ends the run.
  if (IsDesktopSessionActive()) return;
  RequestExit(interactive ? 1 : 0, nullptr);
  // Input is over: a cancelled prompt cannot be answered again, so end without asking;
  // edits still pending are dropped, each with a message that says so.
  if (GetFwFrame()) {
    SetDiscardWithoutPrompt(1);
    RequestExit(0, nullptr);
    SetDiscardWithoutPrompt(0);
  }
}

// Where a line comes from: standard input, an events file (named with its line) or the
// desktop's statement window.
enum class LineOrigin { kInput, kFile, kWindow };

// A line of input, from standard input, an events file or the statement window. An event
// line ("@...") goes to the windows as a display's input would; any other line runs as a
// statement typed into the statement window.
void RunSourceLine(std::string line, LineOrigin origin, const char *file, long number) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // In a batch run an error names the line of the input it comes from. A line the user
  // typed into the window is no line of the input: it is not named, nor counted.
  const char *source = origin == LineOrigin::kFile ? file : LoadResString(kResStandardInputName);
  if (origin == LineOrigin::kInput) number = ++g_inputLine;
  const bool named = origin == LineOrigin::kFile || (origin == LineOrigin::kInput && !g_interactive);
  if (line.find('\0') != std::string::npos) {
    // The text after a zero byte would be lost without a word: the line is refused whole.
    if (named) SetStatementSource(source, number);
    PostError(4, kMsgTypedLineHasZeroByte, nullptr, nullptr);
    ReportErrors(1);
    NoteAppError();
    SetStatementSource(nullptr, 0);
    return;
  }
  // A character the system's set has no room for would become a stand-in: the line is
  // refused whole rather than run changed.
  std::string unheld;
  std::uint32_t codePoint = 0;
  if (FindUnheldCharacter(kCharsetUtf8, SystemCharset(), line.data(), line.size(), &unheld, &codePoint)) {
    if (named) SetStatementSource(source, number);
    char shown[16];
    std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(codePoint));
    PostError(4, kMsgTypedLineCharacterUnheld, shown, CharsetName(SystemCharset()));
    ReportErrors(1);
    NoteAppError();
    SetStatementSource(nullptr, 0);
    return;
  }
  std::string text = Utf8ToSystem(line.c_str());
  if (IsInputEventLine(text.c_str())) {
    SetFwWaitingForInput(false, false);
    if (named) SetStatementSource(source, number);
    BeginFwWork();
    RunInputEventLine(text.c_str());
    DropFwPendingKeys();
    SetStatementSource(nullptr, 0);
    SetFwWaitingForInput(true, g_interactive);
    return;
  }
  NoteNonEventLine();
  // A statement typed: the keyboard is in the statement window, not in the Info window's
  // box, and what was typed there is written before the statement reads, saves or closes
  // its table. A value there that cannot be written keeps the statement from running (it
  // would save or close the table without it): the error says why, the box keeps the value.
  if (const FwObject info = GetInfoWindow()) {
    DeliverFwFocusLost(info);
    if (InfoHoldsRefusedValue()) {
      if (named) SetStatementSource(source, number);
      PostError(4, kMsgInfoValueHoldsCommand, nullptr, nullptr);
      ReportErrors(1);
      NoteAppError();
      SetStatementSource(nullptr, 0);
      return;
    }
    ReportErrors(1);
  }
  // The terminal types into the statement window: an open one keeps every line run (a
  // password masked: the window's text may be saved or copied).
  AppendLexaformWindowText(MaskStatementSecrets(text.c_str()).c_str());
  // While the statement runs, Ctrl+C is the work's break; otherwise it is the prompt's.
  SetFwWaitingForInput(false, false);
  if (named) SetStatementSource(source, number);
  RunTypedStatement(text.c_str());
  SetStatementSource(nullptr, 0);
  SetFwWaitingForInput(true, g_interactive);
}

void RunLine(std::string line) { RunSourceLine(std::move(line), LineOrigin::kInput, nullptr, 0); }

// A buffered line of a batch run, told the line after it when that one is read already and
// nothing can run between the two: no program is loaded (no handler, no timer of its own),
// no events file has lines to put between, and no display is open (no user to act). A statement that claims it has it run now, before the loop's
// timers, posted events or the automation bus get a turn; the claim hears when it ran.
// The statements of a file the line runs (Run Application of a workspace) are told their
// file's next one for the same reason: its loop runs the two one after the other.
void RunBufferedLine(std::string line) {
  const std::size_t next = g_pending.find('\n');
  const bool quiet = !g_interactive && !IsDesktopSessionActive() && !IsFwDisplayOpen() && !HasEventsFileLines() &&
                     LoadedProgramCount() == 0;
  SetFileStatementsFollowed(quiet);
  if (quiet && next != std::string::npos) {
    std::string following = g_pending.substr(0, next);
    if (!following.empty() && following.back() == '\r') following.pop_back();
    if (following.find('\0') == std::string::npos) {
      const std::string text = Utf8ToSystem(following.c_str());
      if (!IsInputEventLine(text.c_str())) SetFollowingStatement(text.c_str());
    }
  }
  RunLine(std::move(line));
  const bool claimed = IsFollowingStatementClaimed();
  SetFollowingStatement(nullptr);
  const std::size_t nl = g_pending.find('\n');
  if (claimed && g_active && nl != std::string::npos) {
    std::string claimedLine = g_pending.substr(0, nl);
    g_pending.erase(0, nl + 1);
    g_scanned = 0;
    RunLine(std::move(claimedLine));
  }
  EndFollowingStatement();
  SetFileStatementsFollowed(false);
}

// A line of standard input longer than any statement can be: refused as it arrives, what
// comes of it dropped until its end, so that it costs neither memory nor time.
void RefuseLongLine() {
  ++g_inputLine;
  if (!g_interactive) SetStatementSource(LoadResString(kResStandardInputName), g_inputLine);
  PostError(4, kMsgInputLineTooLong, std::to_string(kMaxInputLineBytes).c_str(), nullptr);
  ReportErrors(1);
  NoteAppError();
  SetStatementSource(nullptr, 0);
}

#ifdef CV_HAVE_READLINE
void ReadlineLine(char *line) {
  if (!line) {
    LineEditor().rl_callback_handler_remove();
    g_readline = false;
    EndOfInput();
    return;
  }
  // The history may be recalled by anyone at the terminal: a password is kept masked.
  if (*line) LineEditor().add_history(MaskStatementSecrets(line).c_str());
  g_editedLine = line;
  g_haveEditedLine = true;
  std::free(line);
  // The editor shows its prompt again when the line has run (see TerminalInput).
  LineEditor().rl_callback_handler_remove();
}
#endif

// The wait includes the descriptors watched beside the input (the automation bus).
bool WaitReadable(int timeoutMs) { return WaitFwDescriptors(g_inputFd, timeoutMs); }

// Ctrl+C at the prompt abandons the line being typed and shows a fresh prompt.
bool AbandonLineOnInterrupt() {
  if (!TakeFwPromptInterrupt()) return false;
#ifdef CV_HAVE_READLINE
  if (g_readline) {
    const LineEditorFunctions &rl = LineEditor();
    rl.rl_replace_line("", 0);
    rl.rl_crlf();
    rl.rl_on_new_line();
    rl.rl_redisplay();
    return true;
  }
#endif
  std::size_t nl = g_pending.rfind('\n');
  g_pending.erase(nl == std::string::npos ? 0 : nl + 1);
  g_scanned = 0;
  g_dropping = false;
  WriteOutput("", true);
  g_promptShown = false;
  return true;
}

// What standard input holds now (at most 64 KB), added to the pending lines; the read's
// result. The buffer is static, among the large zero-filled data (whose pages are mapped
// only as a read fills them): in TerminalInput's frame it lay below every line the loop
// runs, and in this one the read still reached 64 KB below the loop, deeper than any
// statement's frames, each page a fault of its own. Only the terminal's loop reads, one
// chunk at a time.
__attribute__((noinline)) ssize_t ReadInputChunk() {
  CV_LARGE_ZERO_DATA static char buffer[65536];
  const ssize_t n = ::read(g_inputFd, buffer, sizeof buffer);
  if (n > 0) g_pending.append(buffer, static_cast<std::size_t>(n));
  return n;
}

void TerminalInput(int timeoutMs, void *) {
  if (!g_active) return;
  // The run is ending at a request from outside: no further line runs, and the run ends
  // now rather than at the next idle tick.
  if (IsTerminationRequested()) {
    HandleTerminationRequest();
    return;
  }
#ifdef CV_HAVE_READLINE
  if (g_readline) {
    if (AbandonLineOnInterrupt()) return;   // one that came while the loop was elsewhere
    bool ready = WaitReadable(timeoutMs);
    if (AbandonLineOnInterrupt()) return;
    if (ready) LineEditor().rl_callback_read_char();
    if (g_haveEditedLine) {
      g_haveEditedLine = false;
      RunLine(std::move(g_editedLine));
      g_editedLine.clear();
      if (g_active && g_readline) LineEditor().rl_callback_handler_install(kPrompt, &ReadlineLine);
    }
    return;
  }
#endif
  // The lines of the events files come first, as if typed before standard input.
  {
    std::string line, file;
    long number = 0;
    if (TakeEventsFileLine(&line, &file, &number)) {
      RunSourceLine(std::move(line), LineOrigin::kFile, file.c_str(), number);
      return;
    }
  }
  // One buffered line per call, so that timers and posted events run between statements.
  // The buffer is searched from where the last search ended: a long line costs its length.
  std::size_t nl = g_pending.find('\n', g_scanned);
  if (nl != std::string::npos) {
    std::string line = g_pending.substr(0, nl);
    g_pending.erase(0, nl + 1);
    g_scanned = 0;
    g_promptShown = false;
    if (g_dropping) {
      g_dropping = false;
      RefuseLongLine();
      return;
    }
    RunBufferedLine(std::move(line));
    return;
  }
  g_scanned = g_pending.size();
  if (g_dropping || g_pending.size() > kMaxInputLineBytes) {
    g_dropping = true;
    g_pending.clear();
    g_scanned = 0;
  }
  if (g_interactive && !g_promptShown) {
    WriteOutput(kPrompt, false);
    g_promptShown = true;
  }
  if (AbandonLineOnInterrupt()) return;
  bool ready = WaitReadable(timeoutMs);
  if (AbandonLineOnInterrupt() || !ready) return;
  const ssize_t n = ReadInputChunk();
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n > 0) return;
  // End of input: a last line without its line end still runs.
  if (g_dropping) {
    g_dropping = false;
    g_pending.clear();
    g_scanned = 0;
    RefuseLongLine();
    if (!g_active) return;
  } else if (!g_pending.empty()) {
    std::string line;
    line.swap(g_pending);
    RunBufferedLine(std::move(line));
    if (!g_active) return;
  }
  EndOfInput();
}

}  // namespace

void RunStatementWindowLine(const char *utf8) {
  RunSourceLine(utf8 ? utf8 : "", LineOrigin::kWindow, nullptr, 0);
}
int GetTerminalInputFd() { return g_inputFd; }
bool IsTerminalInputGiven() { return g_interactiveSetting >= 0; }

void SetTerminalInput(int fd, int interactive) {
  g_inputFd = fd;
  g_interactiveSetting = interactive;
}

bool IsBatchRun() {
  int interactive = g_interactiveSetting >= 0 ? g_interactiveSetting : ::isatty(g_inputFd);
  return interactive == 0;
}

void StartTerminalSession() {
  if (g_active) return;
  g_active = true;
  g_inputLine = 0;
  g_inputEnded = false;
  g_interactive = !IsBatchRun();
  g_promptShown = false;
  g_pending.clear();
  g_scanned = 0;
  g_dropping = false;
  ResetInputEventLines();
  // Print output goes to the message window, which hands every line to the terminal.
  g_previousEcho = SetMessageEchoSink(&MessageWindowLine);
  g_previousHooks = GetProgramControlHooks();
  ProgramControlHooks hooks = g_previousHooks;
  hooks.requestExit = &EndStatementExit;
  hooks.writeStatementWindow = &StatementWindowLine;
  SetProgramControlHooks(hooks);
#ifdef CV_HAVE_READLINE
  // A person at the terminal: the line editor is opened now (without it, the terminal's
  // own line editing serves).
  if (g_interactive && g_inputFd == 0 && LineEditorReady()) {
    SetLineEditorCatchesSignals(false);   // Ctrl+C is ours: the prompt's line, or the work's break
    LineEditor().rl_callback_handler_install(kPrompt, &ReadlineLine);
    g_readline = true;
    g_lineEditorUsed = true;
  }
#endif
  SetFwWaitingForInput(true, g_interactive);
  InstallFwInterruptHandler();
  SetFwInputSource(&TerminalInput, nullptr);
}

void StopTerminalSession() {
  if (!g_active) return;
  g_active = false;
#ifdef CV_HAVE_READLINE
  if (g_readline) {
    LineEditor().rl_callback_handler_remove();
    g_readline = false;
  }
  if (g_lineEditorUsed) LineEditor().clear_history();
  g_lineEditorUsed = false;
#endif
  SetFwInputSource(nullptr, nullptr);
  RemoveFwInterruptHandler();
  SetFwWaitingForInput(false, false);
  SetMessageEchoSink(g_previousEcho);
  SetProgramControlHooks(g_previousHooks);
  g_pending.clear();
  g_pending.shrink_to_fit();
  g_scanned = 0;
  g_dropping = false;
  ResetInputEventLines();
  ForgetEventsFiles();
}

bool IsTerminalSessionActive() { return g_active; }

bool IsTerminalInputLeft() {
  if (!g_active || g_inputEnded) return false;
  if (HasEventsFileLines()) return true;
  if (g_pending.find_first_not_of(" \t\r\n") != std::string::npos) return true;
  // Input not read yet: a statement waiting in the pipe is left unrun too.
  pollfd p{g_inputFd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
  char buffer[256];
  const ssize_t n = ::read(g_inputFd, buffer, sizeof buffer);
  return n > 0 && std::string(buffer, static_cast<std::size_t>(n)).find_first_not_of(" \t\r\n") !=
                      std::string::npos;
}

int RunTypedStatement(const char *text) {
  if (!text) return 1;
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return 1;  // an empty line is no statement
  BeginFwWork();
  int ok = RunStatementQuiet(text, 1);
  // A break the statement did not take belongs to it, not to the next one.
  DropFwPendingKeys();
  GetFwAsyncKeyPressed(27);
  GetFwAsyncKeyPressed(3);
  if (!ok) g_errors = true;
  return ok;
}

// Errors shown at once where they arise (a lexer's, an Include's) leave no failed
// statement behind: the count of shown reports tells about them.
bool AppErrorsReported() { return g_errors || ErrorReportsShown() != g_reportsAtStart; }
void NoteAppError() { g_errors = true; }
void ClearAppErrors() {
  g_errors = false;
  g_reportsAtStart = ErrorReportsShown();
}

}  // namespace cv

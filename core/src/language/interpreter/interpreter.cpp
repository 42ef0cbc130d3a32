// Running statements: the interpreter globals, their save and restore around nested runs,
// RunStatements over text, a statement file or the running program, and the compile of
// expression text with the state saved.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/vfile.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_display.h"
#include "language/interpreter/following_statement.h"
#include "language/interpreter/statement_source.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

std::int16_t g_pendingSyntaxVersion = 0;
ExpressionCompiler g_compiler = nullptr;
MenuRefreshHook g_menuRefresh = nullptr;
int g_runDepth = 0;  // statement texts running, one inside the other
// The run depth of the statement file whose statements are told the one after them (0:
// none); set for the run RunStatements starts next.
int g_followingFileDepth = 0;
bool g_nextFileRunTells = false;
bool g_providerInstalled = false;

void ProvideErrorContext(ErrorContext *context) {
  context->runMode = g_interp.runMode;
  StatementFileReader *reader = g_interp.reader;
  if (g_interp.runMode == kRunModeText && g_interp.fileReading && reader) {
    context->readingFile = true;
    if (reader->statementLine > 0 && !reader->scanning) {
      context->filePath = reader->statementPath;
      context->fileLine = reader->statementLine;
    } else {
      context->filePath = reader->path;
      context->fileLine = reader->line;
    }
  } else if (g_interp.runMode == kRunModeText && StatementSourceName()) {
    // A line of a batch run's input.
    context->readingFile = true;
    context->filePath = StatementSourceName();
    context->fileLine = StatementSourceLine();
  }
  const ProgramRuntimeHooks &program = GetProgramRuntimeHooks();
  if (program.frameContext) program.frameContext(context);
}

}  // namespace

void EnsureErrorContextProvider() {
  if (g_providerInstalled) return;
  g_providerInstalled = true;
  SetErrorContextProvider(ProvideErrorContext);
}

void InitInterpreter() {
  g_providerInstalled = false;
  EnsureErrorContextProvider();
}

// --- Globals ---------------------------------------------------------------------------

int GetRunMode() { return g_interp.runMode; }
void SetRunMode(int mode) {
  g_interp.runMode = static_cast<std::uint8_t>(mode == kRunModeProgram ? kRunModeProgram
                                                                      : kRunModeText);
}
int GetProgramRunState() { return g_interp.programRunState; }
void SetProgramRunState(int state) { g_interp.programRunState = static_cast<std::uint8_t>(state); }
int IsReadingStatementFile() { return g_interp.fileReading && g_interp.reader ? 1 : 0; }
StatementFileReader *CurrentStatementFileReader() { return g_interp.reader; }
std::int16_t SyntaxVersion() { return g_interp.syntaxVersion; }
void SetSyntaxVersion(std::int16_t version) { g_interp.syntaxVersion = version; }
void SetPendingSyntaxVersion(std::int16_t version) { g_pendingSyntaxVersion = version; }
std::int32_t *DefinitionBlock() { return g_interp.definition; }
const char *StatementTextStart() { return g_interp.textStart; }
const char *StatementTextPosition() { return g_interp.textPosition; }

namespace {
std::string g_nameBeforeParenthesis;
const char *g_parenthesisText = nullptr;      // the text and position just past the "("
const char *g_parenthesisPosition = nullptr;
}  // namespace

void NoteNameBeforeParenthesis(const char *name) {
  g_nameBeforeParenthesis = name ? name : "";
  g_parenthesisText = g_interp.textStart;
  g_parenthesisPosition = g_interp.textPosition;
}

int PostUnknownFunctionAtParenthesis() {
  const bool noted = g_parenthesisPosition && IsKeyword(kKwOpenParen) &&
                     g_interp.runMode == kRunModeText &&
                     g_interp.textStart == g_parenthesisText &&
                     g_interp.textPosition == g_parenthesisPosition;
  g_parenthesisText = g_parenthesisPosition = nullptr;
  if (!noted) return 0;
  PostError(4, kMsgUnknownFunction, g_nameBeforeParenthesis.c_str(), nullptr);
  return 1;
}

void SetMenuRefreshHook(MenuRefreshHook hook) { g_menuRefresh = hook; }
void SetExpressionCompiler(ExpressionCompiler compiler) { g_compiler = compiler; }
ExpressionCompiler GetExpressionCompiler() { return g_compiler; }

void SaveInterpreterState(InterpreterState *state) {
  *state = g_interp;
  state->captureHook = SetTokenCaptureHook(nullptr);
  g_interp.reader = nullptr;
  g_interp.readerHandle = nullptr;
  g_interp.textStart = nullptr;
  g_interp.textPosition = nullptr;
  g_interp.fileReading = 0;
  g_interp.currentToken = nullptr;
  g_interp.runMode = kRunModeText;
  g_interp.programRunState = kProgramMayGoOn;
  g_interp.syntaxVersion = kCurrentSyntaxVersion;
  std::memset(g_interp.definition, 0, sizeof g_interp.definition);
}

void RestoreInterpreterState(const InterpreterState *state) {
  g_interp = *state;
  SetTokenCaptureHook(state->captureHook);
  // The saved pointers refer to the globals themselves (the token record and buffer).
  if (g_interp.currentToken) g_interp.currentToken = &g_interp.token;
}

// --- Running ---------------------------------------------------------------------------

namespace {

// Set by RunOneStatementQuiet for the run it starts, never for the runs its statement starts.
bool g_oneStatementNext = false;

}  // namespace

int RunStatements(const char *text, int file, long line, std::int32_t *definition) {
  const bool oneStatement = g_oneStatementNext && text;
  g_oneStatementNext = false;
  EnsureErrorContextProvider();
  // Nothing runs while statements are only being checked (a handler that would run
  // statements acts only outside compile mode).
  if (IsCompileMode()) return 1;
  InterpreterState *saved = nullptr;
  if (!falloc2(sizeof(InterpreterState), &saved, nullptr) || !saved) return 0;
  SaveInterpreterState(saved);
  ++g_runDepth;

  if (definition) std::memcpy(g_interp.definition, definition, sizeof g_interp.definition);
  if (g_pendingSyntaxVersion) {
    g_interp.syntaxVersion = g_pendingSyntaxVersion;
    g_pendingSyntaxVersion = 0;
  }

  // A text or a statement file runs only when all of it parses. A table definition file
  // only describes the table being opened: it is run as it is read.
  const bool tellsFollowing = g_nextFileRunTells && file && !text && !definition;
  g_nextFileRunTells = false;
  const int outerFollowingDepth = g_followingFileDepth;
  if (tellsFollowing) g_followingFileDepth = g_runDepth;
  int ok = (text || file) && !definition ? CheckStatementsWhole(text, file, line, oneStatement) : 1;
  bool runProgram = false;
  if (!ok) {
    // Nothing of it runs.
  } else if (text) {
    g_interp.textStart = text;
    g_interp.textPosition = text;
    g_interp.runMode = kRunModeText;
    g_interp.fileReading = 0;
    NextToken();
  } else if (file) {
    StatementFileReader *reader = NewStatementFileReader(file, line, nullptr);
    if (!reader) {
      ok = 0;
    } else {
      g_interp.reader = reader;
      g_interp.readerHandle = reader;
      g_interp.runMode = kRunModeText;
      g_interp.fileReading = 1;
      NextToken();
    }
  } else {
    runProgram = true;
    g_interp.runMode = kRunModeProgram;
    g_interp.programRunState = kProgramMayGoOn;
    NextToken();
  }

  while (ok && g_interp.currentToken &&
         (g_interp.runMode != kRunModeProgram || g_interp.programRunState == kProgramMayGoOn)) {
    // A statement of the file that claimed the one after it has that one run now, as the
    // next of the loop, and hears once it ran.
    const bool owed = tellsFollowing && IsFollowingStatementClaimed();
    SetWaitCursor(1);
    ok = DispatchStatement();
    SetWaitCursor(0);
    if (owed) EndFollowingStatement();
    if (oneStatement && ok && g_interp.currentToken) {
      // The check ended before the first statement, which could not be checked: what
      // follows it is refused now.
      PostAnotherStatement(kMsgOneStatementRan);
      ok = 0;
    }
  }

  // The file's last statement (or one whose follower failed before it ran) claimed a
  // statement that will not run.
  if (tellsFollowing && IsFollowingStatementClaimed()) EndFollowingStatement();
  g_followingFileDepth = outerFollowingDepth;

  if (g_interp.reader) {
    StatementFileReader *reader = g_interp.reader;
    FreeStatementFileReader(&reader);
    g_interp.reader = nullptr;
    g_interp.readerHandle = nullptr;
  }

  const ProgramRuntimeHooks &program = GetProgramRuntimeHooks();
  void *endedProgram = nullptr;
  bool programEnded = false;
  if (runProgram || g_interp.runMode == kRunModeProgram) {
    if (g_interp.programRunState == kProgramEnded || !ok) {
      endedProgram = program.currentProgram ? program.currentProgram() : nullptr;
      if (program.endProgram) program.endProgram(1);
      programEnded = true;
    } else if (g_interp.programRunState == kProgramMayGoOn && program.checkResidency) {
      program.checkResidency();
    }
  }

  if (definition) std::memcpy(definition, g_interp.definition, sizeof g_interp.definition);
  RestoreInterpreterState(saved);
  ffree2(&saved);
  --g_runDepth;

  if (programEnded && program.currentProgram && endedProgram &&
      program.currentProgram() == endedProgram)
    g_interp.programRunState = kProgramEnded;

  // Warnings kept for the caller (keep mode) tell of statements that did their work.
  // The menus follow once the outermost text has run through (what a statement opened is
  // then whole).
  if (!ok || (GetLastErrorCode() && !OnlyWarningsPosted())) return 0;
  if (g_runDepth == 0 && g_menuRefresh) g_menuRefresh();
  return 1;
}

bool IsLastStatementOfOutermostText() {
  if (g_runDepth != 1 || g_interp.runMode != kRunModeText || g_interp.fileReading || IsCompileMode()) return false;
  // The rest of the text is read and the scanner's state put back (a copy of plain values),
  // as a gate's look at the next words does; the text parsed whole before it ran.
  const InterpreterState kept = g_interp;
  bool last = true;
  for (const Token *t = CurrentToken(); t && last; t = CurrentToken()) {
    last = t->tag == kTokenKeyword && static_cast<std::uint16_t>(t->u.integer) == kKwEndOfStatement;
    NextToken();
  }
  g_interp = kept;
  if (g_interp.currentToken) g_interp.currentToken = &g_interp.token;
  return last;
}

int NextFileRunTellsFollowing() {
  const int previous = g_nextFileRunTells ? 1 : 0;
  g_nextFileRunTells = true;
  return previous;
}

void RestoreFileRunFollowing(int previous) { g_nextFileRunTells = previous != 0; }

bool FollowingStatementOfFile(std::string *text) {
  StatementFileReader *reader = g_interp.reader;
  if (g_followingFileDepth == 0 || g_runDepth != g_followingFileDepth || g_interp.runMode != kRunModeText ||
      !g_interp.fileReading || !reader || reader->stopped || IsCompileMode() || IsTokenCaptureOn() ||
      LoadedProgramCount() != 0 || IsFwDisplayOpen())
    return false;
  for (const LinkedList &bucket : reader->macros)
    if (bucket.first) return false;
  // The token after the running statement begins the line the reader holds, whole.
  if (!g_interp.currentToken || !TokenBeginsLine() || reader->lineCut || g_interp.textStart != reader->lineBuffer)
    return false;
  char line[kLineBufferSize + 2];
  if (CopyCurrentTokenLine(line, sizeof line) || !line[0]) return false;
  // The statement ends with its line when the next line that is no comment begins a
  // statement (a clause would go on with it), or when the file ends there (not an included
  // one: the including file's next line would follow). The lines are read and the file
  // put back where it was; the keyword's look-up fills the token's buffer, put back too.
  const int file = reader->file;
  const long at = VFileStreamTell(file);
  if (at < 0) return false;
  const InterpreterState kept = g_interp;
  bool ends = false;
  char next[kLineBufferSize + 2];
  for (;;) {
    if (!VFileGetLine(next, sizeof next, file) || next[0] == 26) {
      ends = reader->includeStack.first == nullptr;
      break;
    }
    const std::size_t n = std::strlen(next);
    if (n == 0 || (next[n - 1] != '\n' && n >= static_cast<std::size_t>(kLineBufferSize))) break;
    if (next[0] == '!' || next[0] == '\'') continue;
    const char *p = SkipBlanks(next);
    if (!p || *p == '\'') continue;
    int length = 0;
    const int id = LookupKeyword(p, &length);
    ends = id > 1 && id != kKwInclude && id != kKwDefine &&
           IsKnownStatement(kDispatchMain, static_cast<std::uint16_t>(id));
    break;
  }
  g_interp = kept;
  if (g_interp.currentToken) g_interp.currentToken = &g_interp.token;
  if (VFileStreamSeek(file, at, SEEK_SET) != 0 || !ends) return false;
  *text = line;
  return true;
}

int RunStatementQuiet(const char *text, int reportFlag) {
  // SetErrorReportMode answers 1, not the mode it replaced: read that first, so that a
  // nested quiet run (Run Command inside Run Command) leaves the outer one keeping its
  // errors.
  int previous = GetErrorReportMode();
  SetErrorReportMode(reportFlag ? 1 : 2);
  int ok = RunStatements(text, 0, 0, nullptr);
  SetErrorReportMode(previous);
  return ok;
}

int RunOneStatementQuiet(const char *text) {
  g_oneStatementNext = true;
  const int ok = RunStatementQuiet(text, 0);
  g_oneStatementNext = false;
  return ok;
}

int CheckOneStatementText(const char *text) {
  if (!text || IsCompileMode()) return 0;
  InterpreterState *saved = nullptr;
  if (!falloc2(sizeof(InterpreterState), &saved, nullptr) || !saved) return 0;
  SaveInterpreterState(saved);
  const int mode = GetErrorReportMode();
  SetErrorReportMode(2);
  const int ok = CheckStatementsWhole(text, 0, 0, true, kMsgDialogOneStatement);
  SetErrorReportMode(mode);
  RestoreInterpreterState(saved);
  ffree2(&saved);
  return ok;
}

int RunStatementText(const char *text, int reportFlag) {
  EchoStatementText(text);
  return RunStatementQuiet(text, reportFlag);
}

// --- Expressions -------------------------------------------------------------------------

MemHandle ParseExpressionText(const char *text, int clearErrors, std::uint16_t *expressionClass) {
  if (expressionClass) *expressionClass = 0;
  if (!g_compiler) {
    PostError(4, kMsgNoExpressionCompiler, nullptr, nullptr);
    if (clearErrors) ClearErrors();
    return nullptr;
  }
  EnsureErrorContextProvider();
  InterpreterState *saved = nullptr;
  if (!falloc2(sizeof(InterpreterState), &saved, nullptr) || !saved) {
    if (clearErrors) ClearErrors();
    return nullptr;
  }
  SaveInterpreterState(saved);
  g_interp.textStart = text ? text : "";
  g_interp.textPosition = g_interp.textStart;
  g_interp.runMode = kRunModeText;
  const unsigned faultsBefore = LexicalFaultCount();
  NextToken();

  MemHandle code = nullptr;
  std::uint16_t cls = 0;
  int ok = g_compiler(&code, &cls);
  if (LexicalFaultCount() != faultsBefore) {
    // A text in quotes left open, a stray character: the expression is not the one meant.
    if (ok) PostLastLexicalFault();
    ok = 0;
    SetLexicalFaultCount(faultsBefore);
  }
  if (ok && g_interp.currentToken) {
    // Text left after the expression.
    if (!PostUnknownFunctionAtParenthesis()) {
      char found[33];
      TokenText(g_interp.currentToken, found, sizeof found);
      PostError(4, kMsgUnexpectedWord, found, nullptr);
    }
    ok = 0;
  }
  if (!ok && code) ffree2(&code);
  RestoreInterpreterState(saved);
  ffree2(&saved);
  if (clearErrors) ClearErrors();
  if (ok && expressionClass) *expressionClass = cls;
  return ok ? code : nullptr;
}

MemHandle TryParseExpressionText(const char *text, std::uint16_t *expressionClass) {
  return ParseExpressionText(text, 1, expressionClass);
}

}  // namespace cv

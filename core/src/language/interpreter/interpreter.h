// The statement interpreter: runs statement text, statement files and the running
// compiled program through one dispatcher.
//
// Menus, dialogs, workspace and definition files, the Lexaform window and automation all
// compose statements and hand them here. RunStatements runs a sequence of statements;
// DispatchStatement reads the first keyword of one statement and calls its handler from
// the handler tables below. Errors go to the error stack and are shown by ReportErrors
// after the failing statement, unless a running program's OnError handler takes them.
//
// Handler convention: a handler of the main table is called with the statement's first
// keyword current; a handler reached through Create, Set, Alter, Open, Close, Add or
// Remove is called with the word after that first keyword current. It reads its clauses
// through the current token, acts, and returns 1 for success or 0 for failure (with its
// errors posted). Handlers are registered by later subsystems; a known statement whose
// handler is not registered yet posts kMsgStatementNotAvailable.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "language/lexer/token.h"

namespace cv {

// Run modes: the run mode byte holds only these two values.
enum RunMode : std::uint8_t { kRunModeText = 0, kRunModeProgram = 2 };

// Program run states.
enum ProgramRunState : std::uint8_t {
  kProgramMayGoOn = 1,
  kProgramEnded = 2,     // ended, or stopped with an error
  kProgramHalted = 3,    // halted by Stop
};

constexpr int kDefinitionBlockWords = 15;
constexpr std::int16_t kCurrentSyntaxVersion = 9999;
constexpr int kStatementNameSize = 32;

// The snapshot of the interpreter globals, saved and restored around nested runs.
struct InterpreterState {
  StatementFileReader *reader;
  MemHandle readerHandle;
  const char *textStart;
  const char *textPosition;
  std::uint8_t fileReading;
  Token *currentToken;                  // null when there is no current token
  Token token;
  char tokenBuffer[kTokenBufferSize];
  std::uint16_t keywordIndex;
  std::uint8_t runMode;
  std::uint8_t programRunState;
  std::int16_t syntaxVersion;
  std::int32_t definition[kDefinitionBlockWords];
  // The hook that kept the words of the statement being read; text lexed while the state
  // is saved (a table's definition file, an expression made from a text) is not its words.
  TokenCaptureHook captureHook;
};

// --- Running statements ----------------------------------------------------------------------
// A handler gets the argument its table row carries (a flag, or the object keyword id of
// the Create object statements; 0 for most).
using StatementHandler = int (*)(int argument);

// Runs statement text (text non-null), a statement file (an open virtual file handle,
// starting line) or, with neither, continues the running compiled program. A definition
// block of 15 words may be lent (table definition files) and is copied back. 1 on
// success; 0 when a statement failed or any error is left pending. Text and statement
// files are checked whole in compile mode before any of their statements runs (below); a
// table definition file, which only describes the table being opened, is run as it is
// read.
int RunStatements(const char *text, int file, long line, std::int32_t *definition);
// Echoes the text to the statement window (EchoStatementText), then runs it as
// RunStatementQuiet does.
int RunStatementText(const char *text, int reportFlag);
// Runs text without echo: errors are shown when reportFlag is non-zero, else they stay on
// the error stack for the caller. The previous report mode is restored.
int RunStatementQuiet(const char *text, int reportFlag);
// Whether the statement running now is the last of the outermost text that runs (a text,
// not a statement file or a program, run inside no other): nothing of the text is left.
bool IsLastStatementOfOutermostText();
// The statement file that RunStatements runs next (a workspace run as a statements file)
// tells its statements the one that follows them (FollowingStatementOfFile). Answers what
// to give RestoreFileRunFollowing once that run is over (runs nest).
int NextFileRunTellsFollowing();
void RestoreFileRunFollowing(int previous);
// The text of the file's statement that follows the one running now, when the running
// one is a statement of such a file's own run (not of a Run Command or a file it runs),
// ends its line, and the next one stands on a line of its own: its line is read already,
// the line after it begins another statement (or the file ends there), and no Define of
// the file can change what the words mean. False otherwise (nothing is read then).
bool FollowingStatementOfFile(std::string *text);
// Runs text that is one statement, quietly as RunStatementQuiet (text, 0) does (the
// automation interface's Do: a client that builds the text from what it was given cannot
// have a second statement slipped in after a line break or a quote). A text holding another
// statement after its first fails whole (72300) and nothing of it runs; when the first
// statement is one that cannot be checked before it runs, the second is refused once the
// first has run (72301).
int RunOneStatementQuiet(const char *text);
// Checks that text is one statement whose clauses parse, running nothing (a dialog's
// composed statement before the dialog closes): 1 when it is; text after the statement
// posts 72302 naming the word it begins with. The errors of a failed check
// stay on the stack for the caller; the interpreter's state around it is kept.
int CheckOneStatementText(const char *text);
// Reads the current statement's first keyword and calls its handler.
int DispatchStatement();

// --- Compile mode ---------------------------------------------------------------------------
// A statement text, or a statement file, runs only when all of it parses: RunStatements
// first reads the whole of it in compile mode, and runs nothing when any statement fails
// there. Statements are a stream of tokens (a text may hold several, as copies of the
// statement window do), so a word that no clause of a statement takes begins the next
// statement; in compile mode that word is refused, naming it, before anything has run.
//
// In compile mode a handler reads every clause as it does when running, but evaluates
// nothing, looks nothing up (a table or window named may be opened by an earlier statement
// of the same text) and changes nothing; it answers 1 when its clauses parse. The shared
// clause parsers do their part: expressions are compiled and dropped, and their outputs
// are placeholders (zero, an empty text, no window) that a handler must not act on.
int IsCompileMode();
// 1 in compile mode while the first statement of the text is checked: nothing of the text
// runs before it, so the tables and windows it names are open or not as its run will find
// them, and a fault of its clauses may give way to the one its run would meet first.
int IsFirstCheckedStatement();
// Handlers that parse without acting in compile mode say so when they are registered
// (kHandlerParsesInCompileMode). A handler that does not is never called in compile mode:
// the check ends before its statement, and the text runs as checked so far.
enum HandlerFlags : int { kHandlerActsOnly = 0, kHandlerParsesInCompileMode = 1 };
// Calls a statement handler that a handler found by its own dispatch (the forms of Save
// ...), honouring the rule above: 1 without calling it when it cannot be checked.
int CallStatementHandler(StatementHandler handler, int argument);

void SaveInterpreterState(InterpreterState *state);
void RestoreInterpreterState(const InterpreterState *state);

// --- Expressions --------------------------------------------------------------------------------
// The expression compiler installs its entry here: it parses one expression from the
// current token into a new code block (*code), reports the expression class, and answers
// 1 on success.
using ExpressionCompiler = int (*)(MemHandle *code, std::uint16_t *expressionClass);
void SetExpressionCompiler(ExpressionCompiler compiler);
ExpressionCompiler GetExpressionCompiler();
// Compiles expression text with the interpreter state saved around the work; text left
// after the expression posts 301. The code block (free with ffree2) or null; with
// clearErrors the error stack is cleared at the end. The expression class is stored
// when asked for.
MemHandle ParseExpressionText(const char *text, int clearErrors,
                              std::uint16_t *expressionClass = nullptr);
MemHandle TryParseExpressionText(const char *text, std::uint16_t *expressionClass = nullptr);

// --- Interpreter globals ------------------------------------------------------------------------
int GetRunMode();
void SetRunMode(int mode);
int GetProgramRunState();
void SetProgramRunState(int state);
int IsReadingStatementFile();
StatementFileReader *CurrentStatementFileReader();
// The language version (times 100) of the statements being run; 9999 for typed ones.
std::int16_t SyntaxVersion();
void SetSyntaxVersion(std::int16_t version);
// Moved into SyntaxVersion at the start of the next RunStatements (workspace runner,
// program loader), then cleared (0 is "none").
void SetPendingSyntaxVersion(std::int16_t version);
std::int32_t *DefinitionBlock();
// Statement text being scanned (start, current position; null when used up).
const char *StatementTextStart();
const char *StatementTextPosition();

// --- Handler tables ------------------------------------------------------------------------------
enum DispatchTable : int {
  kDispatchMain = 0,
  kDispatchCreate,
  kDispatchSet,
  kDispatchAlter,
  kDispatchOpen,
  kDispatchClose,
  kDispatchAdd,
  kDispatchRemove,
  kDispatchTableCount
};
// Sets the handler of a keyword in a table and returns the previous one (null restores
// "not available yet"). A keyword the table does not know is added with argument 0.
// Answers null without change for a bad table. flags: HandlerFlags (the flag belongs to
// the handler, so a handler put back keeps it).
StatementHandler RegisterStatementHandler(DispatchTable table, std::uint16_t keyword,
                                          StatementHandler handler,
                                          int flags = kHandlerActsOnly);
StatementHandler FindStatementHandler(DispatchTable table, std::uint16_t keyword);
// 1 when the table has a row for the keyword (registered or not).
int IsKnownStatement(DispatchTable table, std::uint16_t keyword);

// --- Hooks of the layers above ------------------------------------------------------------------
// Statement-level variables: find answers an index or -1; assign runs the assignment
// statement with that variable, the name token current (the assignment statement's
// handler, installed with the program-control statements).
using StatementVariableFinder = int (*)(const char *name);
using StatementAssignment = int (*)(int index);
void SetStatementVariableHooks(StatementVariableFinder finder, StatementAssignment assign);

// The program runtime: ends the current program (close flag), applies the residency rule
// after a run, names the current program and fills the error context of its frame.
struct ProgramRuntimeHooks {
  void (*endProgram)(int close) = nullptr;
  void (*checkResidency)() = nullptr;
  void *(*currentProgram)() = nullptr;
  void (*frameContext)(ErrorContext *context) = nullptr;
};
void SetProgramRuntimeHooks(const ProgramRuntimeHooks &hooks);

// A filter asked before a statement's handler runs, with the statement's first keyword and
// the keyword of its row (the same for statements of the main table): 0 refuses the
// statement (the filter posts why). Files that only describe something (table definition
// files) are run under a filter, so that they cannot run other statements. Answers the
// previous filter; null lets every statement run.
using StatementFilter = int (*)(unsigned firstKeyword, unsigned keyword);
StatementFilter SetStatementFilter(StatementFilter filter);

// Called when the outermost statement text has run successfully (the menus follow what it
// opened and closed).
using MenuRefreshHook = void (*)();
void SetMenuRefreshHook(MenuRefreshHook hook);

// Reads an integer expression at the current token (the clause parsers install it);
// without it, a plain whole number is accepted.
using IntegerExpressionReader = int (*)(std::int32_t *out);
void SetIntegerExpressionReader(IntegerExpressionReader reader);

// --- Echo of composed statements ------------------------------------------------------------------
// Every statement shown to the user goes through EchoStatementText, which masks secrets
// (the value of a Password clause, any PWD= or PASSWORD= item of a connection string and
// the password of an address's user, http://user:****@host/) and hands the text to the
// sink (the statement window; nowhere until one is installed).
using StatementEchoSink = void (*)(const char *text);
StatementEchoSink SetStatementEchoSink(StatementEchoSink sink);  // returns the previous one
void EchoStatementText(const char *text);
std::string MaskStatementSecrets(const char *text);
// (MaskUrlPassword, which masks an address's password, is in error_stack.h.)

// The error context provider the interpreter installs on the error stack (called at
// start-up by InitInterpreter; harmless to call twice).
void InitInterpreter();

}  // namespace cv

// The program-control statements: Note, ?, Stop, Continue, End, Terminate, Error, Run,
// Event, Beep, Randomize, Reproject and cvdebug.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "dialogs/dialog_runner.h"
#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/clauses/clause_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_source.h"
#include "language/lexer/token.h"

extern char **environ;

namespace cv {

namespace {

ProgramControlHooks g_hooks;
void *g_haltedProgram = nullptr;
int g_eventReply = 0;
std::vector<pid_t> g_children;

constexpr int kMenuCommandStop = 110;
constexpr int kNoteTextSize = 301;
constexpr int kMaxRunCommandDepth = 64;
int g_runCommandDepth = 0;

// A statement whose subsystem is not part of this build yet fails and says so.
int NotAvailable(const char *words) {
  PostError(4, kMsgStatementNotAvailable, words, nullptr);
  return 0;
}

std::string CurrentWord() {
  char text[kMaxWordLength + 2];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Reads a text expression into a std::string.
int ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *out = text;
  ffree2(&text);
  return 1;
}

int RunNoteStatement(int) {
  NextToken();
  Value v{};
  if (!EvaluateClauseExpression(&v, 0)) {
    FreeValue(&v);
    return 0;
  }
  if (IsCompileMode()) {
    FreeValue(&v);
    return 1;
  }
  if (v.tag == 28 || v.tag == 29) {
    FreeValue(&v);
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  char text[kNoteTextSize];
  ValueToText(&v, text, sizeof text, -1);
  FreeValue(&v);
  ShowMessage("%s", text);
  return 1;
}

int RunPrintExpressionStatement(int) {
  NextToken();
  if (GetRunMode() == kRunModeProgram || !g_haltedProgram || !g_hooks.listVariables) {
    // Nothing to look at: the rest of the statement is not read, whatever it holds
    // (its first word may be Dim or Global, which also start statements).
    if (!IsCompileMode()) WriteStatementWindowLine(LoadResString(kMsgNoHaltedProgram));
    if (GetRunMode() != kRunModeProgram &&
        (IsKeyword(kKwDim) || IsKeyword(kKwGlobal) ||
         (CurrentToken() && !IsStatementStartToken(CurrentToken()))))
      NextToken();
    SkipToNextStatement();
    return 1;
  }
  int which = 2;
  char name[kMaxWordLength + 2] = "";
  if (IsKeyword(kKwDim)) {
    which = 0;
    NextToken();
  } else if (IsKeyword(kKwGlobal)) {
    which = 1;
    NextToken();
  } else {
    int previous = SetReservedWords(1);
    int named = IsKeyword(kKwAnyName);
    SetReservedWords(previous);
    if (!named) {
      ReportSyntaxError(kKwAnyName);
      return 0;
    }
    TokenText(CurrentToken(), name, sizeof name);
    NextToken();
  }
  if (IsCompileMode()) return 1;
  int listed = g_hooks.listVariables(g_haltedProgram, which, name);
  if (listed > 0) return 1;
  // Nothing could be shown: the window says why, and the statement fails (silently, the
  // line is its message), as a Print of an unknown name does, so a batch run that asked
  // for a variable it cannot see ends as failed.
  if (listed == 0) WriteStatementWindowLine(LoadResString(kMsgNoVariableNames));
  else WriteStatementWindowLine(FormatMessageText(kMsgVariableNotFound, name, nullptr).c_str());
  PostError(4, kMsgSilentFailure, nullptr, nullptr);
  return 0;
}

int RunStopStatement(int) {
  NextToken();
  if (GetRunMode() != kRunModeProgram || IsCompileMode()) return 1;
  if (g_hooks.otherProgramRunning && g_hooks.otherProgramRunning()) {
    ShowMessageFormatted(kMsgAnotherProgramRunning, nullptr, nullptr);
    PostError(4, kMsgSilentFailure, nullptr, nullptr);
    return 0;
  }
  if (g_hooks.mayHalt && !g_hooks.mayHalt()) {
    ShowMessageFormatted(kMsgCannotHalt, nullptr, nullptr);
    return 1;
  }
  void *program = g_hooks.currentProgram ? g_hooks.currentProgram() : nullptr;
  char source[260] = "";
  long line = 0;
  if (g_hooks.haltProgram) g_hooks.haltProgram(program, source, sizeof source, &line);
  SoundBeep();
  // The resource text is a printf format of the source name and the line.
  std::string format = LoadResString(kMsgHaltedAt);
  std::string text;
  {
    std::size_t s = format.find("%s"), l = format.find("%ld");
    if (s != std::string::npos && l != std::string::npos) {
      char number[24];
      std::snprintf(number, sizeof number, "%ld", line);
      if (s < l) {
        text = format.substr(0, s) + source + format.substr(s + 2, l - s - 2) + number +
               format.substr(l + 3);
      } else {
        text = format.substr(0, l) + number + format.substr(l + 3, s - l - 3) + source +
               format.substr(s + 2);
      }
    } else {
      text = format;
    }
  }
  WriteStatementWindowLine(text.c_str());
  SetProgramRunState(kProgramHalted);
  g_haltedProgram = program ? program : &g_haltedProgram;
  if (g_hooks.setMenuItemText) g_hooks.setMenuItemText(kMenuCommandStop, LoadResString(kMsgMenuContinue));
  return 1;
}

int RunContinueStatement(int) {
  NextToken();
  if (GetRunMode() == kRunModeProgram) {
    PostError(4, kMsgContinueInProgram, nullptr, nullptr);
    return 0;
  }
  if (!g_haltedProgram || IsCompileMode()) return 1;
  void *program = g_haltedProgram;
  g_haltedProgram = nullptr;
  if (g_hooks.setMenuItemText) g_hooks.setMenuItemText(kMenuCommandStop, LoadResString(kMsgMenuStop));
  // The runtime runs the program on and answers how that run went.
  if (!g_hooks.continueProgram) return 1;
  return g_hooks.continueProgram(program);
}

int RunEndStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwCorvane)) return 0;
  int interactive = 0;
  if (IsKeyword(kKwInteractive)) {
    interactive = 1;
    NextToken();
  }
  if (!g_hooks.requestExit) return NotAvailable("end corvane");
  if (IsCompileMode()) return 1;
  g_hooks.requestExit(interactive);
  return 1;
}

int RunTerminateStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwApplication)) return 0;
  std::string path;
  if (!ReadText(&path)) return 0;
  // Only the program runtime knows the loaded programs.
  if (!g_hooks.terminateProgram) return NotAvailable("terminate application");
  if (IsCompileMode()) return 1;
  g_hooks.terminateProgram(path.c_str());
  return 1;
}

int RunErrorStatement(int) {
  NextToken();
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  // The error is the statement's work: raised when it runs.
  if (IsCompileMode()) return 1;
  if (n > 0 && ResStringExists(static_cast<unsigned>(n))) {
    PostError(4, static_cast<unsigned>(n), nullptr, nullptr);
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    PostError(4, kMsgErrorNumber, text, nullptr);
  }
  return 0;
}

// Splits a command line into words: blanks separate them, double quotes group words
// (the quotes themselves are dropped).
std::vector<std::string> SplitCommandLine(const std::string &command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (const char *p = command.c_str(); *p;) {
    const char *next = NextChar(p);
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*p == ' ' || *p == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.append(p, static_cast<std::size_t>(next - p));
      inWord = true;
    }
    p = next;
  }
  if (inWord) words.push_back(word);
  return words;
}

void ReapChildren() {
  for (std::size_t i = 0; i < g_children.size();) {
    int status = 0;
    if (waitpid(g_children[i], &status, WNOHANG) != 0) {
      g_children.erase(g_children.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// Starts an outside program without a shell: the command text is split into an
// argument vector, so nothing in it is interpreted as shell syntax.
int StartProgram(const std::string &command) {
  ReapChildren();
  std::vector<std::string> words = SplitCommandLine(command);
  if (words.empty()) {
    PostError(4, kMsgRunProgramFailed, command.c_str(), nullptr);
    return 0;
  }
  std::vector<std::string> osWords;
  // The program's path may be written with "\\" separators.
  for (char *p = words[0].data(); *p; p = NextChar(p))
    if (*p == '\\') *p = '/';
  for (const std::string &w : words) osWords.push_back(SystemToUtf8(w.c_str()));
  std::vector<char *> argv;
  for (std::string &w : osWords) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    PostError(4, kMsgRunProgramFailed, command.c_str(), nullptr);
    return 0;
  }
  g_children.push_back(pid);
  return 1;
}

int RunRunStatement(int) {
  NextToken();
  if (IsKeyword(kKwCommand)) {
    NextToken();
    std::string text;
    if (!ReadText(&text)) return 0;
    if (IsCompileMode()) return 1;
    // A command that runs itself again would nest until the stack gives out.
    if (g_runCommandDepth >= kMaxRunCommandDepth) {
      PostError(4, kMsgRunCommandTooDeep, std::to_string(kMaxRunCommandDepth).c_str(), nullptr);
      return 0;
    }
    ++g_runCommandDepth;
    // A program's command text is named by the program's source file and line, not by
    // the input that started the program (nor the input that ran the program or file).
    const std::string outerName = StatementSourceName() ? StatementSourceName() : "";
    const bool outerNamed = StatementSourceName() != nullptr;
    const long outerLine = StatementSourceLine();
    const bool fromProgram = GetRunMode() == kRunModeProgram && GetProgramRuntimeHooks().frameContext;
    // A statement file's command text likewise by the file and the line of this statement.
    const StatementFileReader *reader = fromProgram ? nullptr : CurrentStatementFileReader();
    const bool fromFile = reader && IsReadingStatementFile() && reader->statementLine > 0;
    if (fromFile) SetStatementSource(reader->statementPath, reader->statementLine);
    if (fromProgram) {
      ErrorContext context;
      GetProgramRuntimeHooks().frameContext(&context);
      std::string name = context.frameSourceName ? context.frameSourceName : "";
      const std::size_t slash = name.find_last_of("/\\");
      if (slash != std::string::npos) name.erase(0, slash + 1);
      if (context.hasFrame && !name.empty()) SetStatementSource(name.c_str(), context.frameLine);
      else SetStatementSource(nullptr, 0);
    }
    // Errors of the inner statements stay on the stack and go out with this one.
    int ok = RunStatementQuiet(text.c_str(), 0);
    if (fromProgram || fromFile) SetStatementSource(outerNamed ? outerName.c_str() : nullptr, outerLine);
    --g_runCommandDepth;
    return ok;
  }
  if (IsKeyword(kKwApplication)) {
    NextToken();
    char *path = nullptr;
    if (!ParseFileNameClause(&path)) return 0;
    if (IsCompileMode()) {
      ffree2(&path);
      return 1;
    }
    int ok = RunWorkspaceFile(path, 0, nullptr, 0);
    ffree2(&path);
    return ok;
  }
  if (IsKeyword(kKwProgram)) {
    NextToken();
    std::string command;
    if (!ReadText(&command)) return 0;
    if (IsCompileMode()) return 1;
    return StartProgram(command);
  }
  if (IsKeyword(kKwMenu)) {
    NextToken();
    if (!ExpectKeyword(kKwCommand)) return 0;
    if (IsUserInterfaceSuppressed() && !IsCompileMode()) {
      PostError(4, kMsgMenuSuppressed, nullptr, nullptr);
      return 0;
    }
    if (IsKeyword(kKwId)) {
      NextToken();
      // The ID of a menu item or button: a number (or a text holding one).
      std::string name;
      const Token *t = CurrentToken();
      if (t && IsStringTag(t->tag)) {
        if (!ReadText(&name)) return 0;
      } else {
        std::int32_t n = 0;
        if (!ParseLongClause(&n)) return 0;
        name = std::to_string(n);
      }
      if (!g_hooks.runMenuCommandByName) return NotAvailable("run menu command id");
      if (IsCompileMode()) return 1;
      return g_hooks.runMenuCommandByName(name.c_str());
    }
    std::int32_t id = 0;
    if (!ParseLongClause(&id)) return 0;
    if (!g_hooks.runMenuCommand) return PostMenuCommandNotAvailable(id);
    if (IsCompileMode()) return 1;
    // A greyed command does nothing, as a click on its greyed item does; the statement
    // says why instead of passing for done.
    if (g_hooks.menuCommandRunnable && !g_hooks.menuCommandRunnable(id)) {
      PostError(4, kMsgMenuCommandGreyed, std::to_string(id).c_str(), nullptr);
      return 0;
    }
    return g_hooks.runMenuCommand(id);
  }
  PostError(4, kMsgUnknownWordAfter, CurrentWord().c_str(), KeywordText(kKwRun));
  SkipToNextStatement();
  return 0;
}

int RunEventStatement(int) {
  NextToken();
  int reply = 0;
  if (IsKeyword(kKwClear)) {
    reply = 2;
  } else if (IsKeyword(kKwPass)) {
    reply = 1;
  } else {
    PostError(4, kMsgBadEventWord, CurrentWord().c_str(), nullptr);
    return 0;
  }
  NextToken();
  if (GetRunMode() == kRunModeProgram && !IsCompileMode()) g_eventReply = reply;
  return 1;
}

int RunBeepStatement(int) {
  NextToken();
  if (IsCompileMode()) return 1;
  SoundBeep();
  return 1;
}

int RunRandomizeStatement(int) {
  NextToken();
  std::int32_t seed = 0;
  if (IsKeyword(kKwWith)) {
    NextToken();
    double d = 0;
    if (!ParseDoubleClause(&d)) return 0;
    // Only the last eight digits count; the sign does not.
    double kept = std::fmod(d < 0 ? -d : d, 100000000.0);
    seed = static_cast<std::int32_t>(kept);
  } else {
    seed = static_cast<std::int32_t>(GetTickHundredths() % 100000000u);
  }
  if (IsCompileMode()) return 1;
  SeedRandom(seed);
  return 1;
}

int RunReprojectStatement(int) {
  NextToken();
  while (CurrentToken() && !IsKeyword(kKwFrom) && !IsStatementStartToken(CurrentToken()))
    NextToken();
  if (!ExpectKeyword(kKwFrom)) return 0;
  if (!CurrentStringToken()) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  NextToken();
  return 1;
}

int RunCVDebugStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwMap)) return 0;
  if (IsKeyword(kKwStatistics) || IsKeyword(kKwStyles)) {
    NextToken();
    return 1;
  }
  ReportSyntaxError(kKwStatistics);
  return 0;
}

}  // namespace

void SetProgramControlHooks(const ProgramControlHooks &hooks) { g_hooks = hooks; }
const ProgramControlHooks &GetProgramControlHooks() { return g_hooks; }

int PostMenuCommandNotAvailable(long id) {
  PostError(4, kMsgMenuCommandNotAvailable, std::to_string(id).c_str(), nullptr);
  return 0;
}

namespace {

std::vector<int (*)(long)> &MenuCommandHandlers() {
  static std::vector<int (*)(long)> handlers;
  return handlers;
}

// How the command's dialogs ended, for the program that ran it (CommandInfo's dialog
// flag). A command the user cancelled in its dialog did what was asked, nothing: its
// handler's "not done" is no failure then, unless it left an error to say otherwise.
int EndMenuCommand(int result, std::uint32_t dialogMark) {
  const int outcome = DialogOutcomeSince(dialogMark);
  if (outcome < 0) return result;
  if (g_hooks.noteDialogOutcome) g_hooks.noteDialogOutcome(outcome);
  if (result == 0 && outcome == 0 && GetLastErrorCode() == 0) return 1;
  return result;
}

// The last handler added is asked first.
int RunMenuCommandChain(long id) {
  switch (MenuCommandStarting().Offer(id)) {
    case kMenuCommandGoesOn: break;
    case kMenuCommandDoneHere: return 1;
    default: return 0;
  }
  const std::vector<int (*)(long)> &handlers = MenuCommandHandlers();
  const std::uint32_t dialogMark = DialogOutcomeMark();
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    const int result = (*it)(id);
    if (result != kMenuCommandNotMine) return EndMenuCommand(result, dialogMark);
  }
  return PostMenuCommandNotAvailable(id);
}

}  // namespace

HandlerList<long> &MenuCommandStarting() {
  static HandlerList<long> handlers;
  return handlers;
}

void AddMenuCommandHandler(int (*handler)(long id)) {
  std::vector<int (*)(long)> &handlers = MenuCommandHandlers();
  if (handler && std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
    handlers.push_back(handler);
  if (g_hooks.runMenuCommand != RunMenuCommandChain) g_hooks.runMenuCommand = RunMenuCommandChain;
}

void WriteStatementWindowLine(const char *text) {
  if (g_hooks.writeStatementWindow) {
    g_hooks.writeStatementWindow(text);
    return;
  }
  std::string utf8 = SystemToUtf8(text ? text : "");
  std::fprintf(stdout, "%s\n", utf8.c_str());
  std::fflush(stdout);
}

void PrintVariableValue(const char *name, const Value *value, int depth) {
  char text[512];
  int indent = depth * 3;
  std::string line(static_cast<std::size_t>(indent), ' ');
  line += name ? name : "";
  line += " = ";
  if (value && (value->tag == 28 || value->tag == 29)) {
    // The program runtime lists elements and fields one level deeper.
    WriteStatementWindowLine(line.c_str());
    return;
  }
  if (value) {
    ValueToText(value, text, sizeof text, -1);
    if (IsStringTag(value->tag) || value->tag == kTagChar) {
      line += '"';
      line += text;
      line += '"';
    } else {
      line += text;
    }
  }
  WriteStatementWindowLine(line.c_str());
}

int GetEventReply() { return g_eventReply; }
void SetEventReply(int reply) { g_eventReply = reply; }
void *GetHaltedProgram() { return g_haltedProgram; }

void ForgetHaltedProgram(void *program) {
  if (!program || g_haltedProgram != program) return;
  g_haltedProgram = nullptr;
  if (g_hooks.setMenuItemText) g_hooks.setMenuItemText(kMenuCommandStop, LoadResString(kMsgMenuStop));
}

void InstallProgramControlHandlers() {
  const struct {
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kKwNote, RunNoteStatement},
      {kKwQuestion, RunPrintExpressionStatement},
      {kKwStop, RunStopStatement},
      {kKwContinue, RunContinueStatement},
      {kKwEnd, RunEndStatement},
      {kKwTerminate, RunTerminateStatement},
      {kKwError, RunErrorStatement},
      {kKwRun, RunRunStatement},
      {kKwEvent, RunEventStatement},
      {kKwBeep, RunBeepStatement},
      {kKwRandomize, RunRandomizeStatement},
      {kKwReproject, RunReprojectStatement},
      {kKwCvdebug, RunCVDebugStatement},
  };
  for (const auto &h : handlers)
    RegisterStatementHandler(kDispatchMain, h.keyword, h.handler, kHandlerParsesInCompileMode);
}

}  // namespace cv

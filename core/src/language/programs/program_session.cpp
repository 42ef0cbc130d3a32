// How the rest of the system reaches compiled programs: the statement-file runner loads
// and runs them (Run Application, the launcher's command line), Terminate Application
// ends them, handler procedures are called for events, and menu commands of 32000 and up
// run the procedures programs registered as custom commands.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "language/statements/statements_internal.h"
#include "platform/framework/framework.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kCustomCommandGrowth = 10;

struct CustomCommand {
  ProgramContext *owner = nullptr;
  std::uint32_t procedure = 0;
  int outside = 0;  // kOutsideCallbackDde or kOutsideCallbackOle: served by another application
  std::string first{}, second{};
  bool Free() const { return !owner && !outside; }
};
std::vector<CustomCommand> g_commands;
OutsideCallbackSender g_outsideSender = nullptr;

int LoadAndRun(int file, std::uint16_t startWord, const char *path) {
  long binaryStart = VFileStreamTell(file);
  std::int16_t version = 0;  // read from the header lines by the loader
  ProgramContext *p = nullptr;
  std::uint32_t main = 0;
  if (!LoadProgram(path, binaryStart, version, startWord, &p, &main)) return 0;
  // The runner set the file's set from its "!Charset" line: text constants are converted
  // from it when it is not the system's own.
  const int set = VFileGetCharset(file);
  if (set > 0 && set != SystemCharset() && CharsetCodePage(set) != SystemCodePage() &&
      IsConvertibleCharset(set))
    p->charset = set;
  if (!main) {
    // Nothing to run: a program without a main procedure stays only for its handlers.
    int before = LoadedProgramCount();
    SetCurrentProgram(p);
    bool resident = p->customCommands > 0;
    for (int k = 1; k < kHandlerSlots; ++k) resident = resident || p->handlerOffsets[k];
    SetCurrentProgram(nullptr);
    if (!resident) EndProgram(p, 1);
    return before > 0 ? 1 : 0;
  }
  RunProgram(p, main);
  return GetLastErrorCode() == 0 ? 1 : 0;
}

void *FindProgramHook(const char *path) { return FindProgramByPath(path); }
int IsCurrentHook(void *program) {
  return program && program == CurrentProgram() ? 1 : 0;
}
void EndProgramHook(void *program) { EndProgram(static_cast<ProgramContext *>(program), 1); }

int TerminateHook(const char *path) {
  std::string full = path ? path : "";
  ProgramContext *p = FindProgramByPath(full.c_str());
  if (!p && !full.empty()) {
    // A relative name stands for the file in the working folder (a loaded program knows
    // its file by its whole path).
    char whole[kMaxPath] = "";
    strcpyn(whole, full.c_str(), sizeof whole);
    for (char *c = whole; *c; c = NextChar(c))
      if (*c == '\\') *c = '/';
    if (full.size() < sizeof whole && NormalizePath(whole)) p = FindProgramByPath(whole);
  }
  if (!p) {
    // The name as given, or the name of a loaded program's file.
    for (ProgramContext *q : LoadedPrograms()) {
      const std::string &qp = q->path;
      std::size_t slash = qp.find_last_of('/');
      std::string name = slash == std::string::npos ? qp : qp.substr(slash + 1);
      if (StringsEqualNoCase(name.c_str(), full.c_str())) p = q;
    }
  }
  if (p) EndProgram(p, 1);
  return 1;
}

void *CurrentProgramHook() { return CurrentProgram(); }

}  // namespace

namespace {
void TellHandlerHeldBack(ProgramContext *p);
}  // namespace

// ---- Custom commands -------------------------------------------------------------------------

namespace {

// The first free entry of the table (grown when none is); false when the ids are used up.
bool TakeCommandSlot(std::size_t *slot) {
  *slot = g_commands.size();
  for (std::size_t i = 0; i < g_commands.size(); ++i) {
    if (g_commands[i].Free()) {
      *slot = i;
      return true;
    }
  }
  if (g_commands.size() + kCustomCommandGrowth > 65535 - kFirstCustomCommand) return false;
  g_commands.resize(g_commands.size() + kCustomCommandGrowth, CustomCommand{nullptr, 0});
  return true;
}

}  // namespace

int RegisterCustomCommand(ProgramContext *owner, std::uint32_t procedure, std::uint16_t *id) {
  std::size_t slot = 0;
  if (!TakeCommandSlot(&slot)) return 0;
  g_commands[slot] = CustomCommand{owner, procedure};
  if (owner) ++owner->customCommands;
  if (id) *id = static_cast<std::uint16_t>(kFirstCustomCommand + slot);
  return 1;
}

int RegisterOutsideCallback(int kind, const std::string &first, const std::string &second, std::uint16_t *id) {
  std::size_t slot = 0;
  if ((kind != kOutsideCallbackDde && kind != kOutsideCallbackOle) || !TakeCommandSlot(&slot)) return 0;
  CustomCommand c{nullptr, 0};
  c.outside = kind;
  c.first = first;
  c.second = second;
  g_commands[slot] = c;
  if (id) *id = static_cast<std::uint16_t>(kFirstCustomCommand + slot);
  return 1;
}

int GetOutsideCallback(int id, std::string *first, std::string *second) {
  if (id < kFirstCustomCommand) return 0;
  const std::size_t slot = static_cast<std::size_t>(id - kFirstCustomCommand);
  if (slot >= g_commands.size() || !g_commands[slot].outside) return 0;
  if (first) *first = g_commands[slot].first;
  if (second) *second = g_commands[slot].second;
  return g_commands[slot].outside;
}

void SetOutsideCallbackSender(OutsideCallbackSender sender) { g_outsideSender = sender; }

int GetCustomCommand(int id, ProgramContext **owner, std::uint32_t *procedure) {
  if (id < kFirstCustomCommand) return 0;
  std::size_t slot = static_cast<std::size_t>(id - kFirstCustomCommand);
  if (slot >= g_commands.size() || !g_commands[slot].owner) return 0;
  if (owner) *owner = g_commands[slot].owner;
  if (procedure) *procedure = g_commands[slot].procedure;
  return 1;
}

void RemoveProgramCustomCommands(ProgramContext *p) {
  for (CustomCommand &c : g_commands) {
    if (p && c.owner == p) c = CustomCommand{nullptr, 0};
  }
  if (p) p->customCommands = 0;
}

void FreeCustomCommands() {
  g_commands.clear();
  g_commands.shrink_to_fit();
}

// A menu command of a program: 1 when the id was one (and its procedure ran). One that
// another application serves is sent to it.
int RunCustomCommand(int id) {
  std::string first, second;
  if (const int kind = GetOutsideCallback(id, &first, &second)) {
    if (!g_outsideSender) {
      PostError(4, kMsgStatementNotAvailable, kind == kOutsideCallbackDde ? "Calling DDE" : "Calling OLE", nullptr);
      return 1;
    }
    g_outsideSender(kind, first, second);
    return 1;
  }
  ProgramContext *owner = nullptr;
  std::uint32_t procedure = 0;
  if (!GetCustomCommand(id, &owner, &procedure)) return 0;
  // While a program is halted by Stop no program's command runs: the user is told to go
  // on with the stopped program or end it first.
  if (GetHaltedProgram()) {
    ShowMessageFormatted(kMsgCommandWhileHalted, nullptr, nullptr);
    return 1;
  }
  RunProgram(owner, procedure);
  return 1;
}

int HoldBackWhileHalted(ProgramContext *context) {
  if (!GetHaltedProgram() || !IsProgramLoaded(context)) return 0;
  TellHandlerHeldBack(context);
  return 1;
}

int RunCustomToolCommand(int id) {
  ProgramContext *owner = nullptr;
  if (GetCustomCommand(id, &owner, nullptr) && HoldBackWhileHalted(owner)) return 1;
  return RunCustomCommand(id);
}

// ---- Handlers ----------------------------------------------------------------------------------

namespace {

bool AnyProgramHalted() {
  for (ProgramContext *p : LoadedPrograms())
    if (p->state == 3) return true;
  return false;
}

// A handler was due while a program is halted by Stop: nothing runs, and the statement
// window says which program's handler waited.
void TellHandlerHeldBack(ProgramContext *p) {
  char source[260] = "";
  CallFrame *f = CurrentFrame(p);
  if (f) GetProgramSourceName(p, f->fileNumber, source, sizeof source);
  if (!source[0]) {
    const std::size_t slash = p->path.find_last_of('/');
    strcpyn(source, slash == std::string::npos ? p->path.c_str() : p->path.c_str() + slash + 1,
            sizeof source);
  }
  std::string text = LoadResString(kMsgHandlerWhileHalted);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, source);
  SoundBeep();
  WriteStatementWindowLine(text.c_str());
}

}  // namespace

int CallProgramHandlers(int slot) {
  if (slot < 0 || slot >= kHandlerSlots) return 0;
  SetEventReply(0);
  int result = 0;
  // A handler may end programs or load others: walk a copy of the list.
  std::vector<ProgramContext *> programs = LoadedPrograms();
  for (ProgramContext *p : programs) {
    if (!IsProgramLoaded(p)) continue;
    std::uint32_t offset = ProgramHandlerOffset(p, slot);
    if (!offset) continue;
    // An event the handler causes itself (a selection handler that selects, a window
    // handler that zooms the map) does not call it again while it runs.
    if (p->handlerRunning[slot]) continue;
    if (AnyProgramHalted()) {
      TellHandlerHeldBack(p);
      return 1;
    }
    SetEventReply(0);
    p->handlerRunning[slot] = 1;
    HoldBusyFeedback(1);
    RunProgram(p, offset);
    HoldBusyFeedback(0);
    // The program may have ended in its handler.
    if (IsProgramLoaded(p)) p->handlerRunning[slot] = 0;
    int reply = GetEventReply();
    if (reply == 2) return 1;
    result = reply == 1 ? 0 : 1;
  }
  return result;
}

int AnyProgramHandlerEnabled(int slot) {
  if (slot < 0 || slot >= kHandlerSlots) return 0;
  for (ProgramContext *p : LoadedPrograms())
    if (IsProgramLoaded(p) && ProgramHandlerOffset(p, slot)) return 1;
  return 0;
}

// Set Handler name [On | Off]: switches one of the running program's handlers.
int RunSetHandlerStatement(int) {
  NextToken();
  Token *t = CurrentToken();
  char name[kMaxWordLength + 2] = "";
  TokenText(t, name, sizeof name);
  std::uint16_t slot = 0;
  if (!t || !FindHandlerSlot(name, &slot)) {
    PostError(4, kMsgUnknownHandler, name, nullptr);
    return 0;
  }
  NextToken();
  int on = 1;
  if (IsKeyword(kKwOn)) {
    NextToken();
  } else if (IsKeyword(kKwOff)) {
    on = 0;
    NextToken();
  }
  // Outside a running program the statement changes nothing.
  if (GetRunMode() == kRunModeProgram && CurrentProgram() && !IsCompileMode())
    SetProgramHandlerEnabled(CurrentProgram(), slot, on);
  return 1;
}

// Err() and Error$(): the error the running program's OnError handler took.
int EvalErr(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  ProgramContext *p = CurrentProgram();
  // This system's own messages are numbered beyond the small integers: their numbers are
  // given whole, as Integer.
  const int code = p ? p->errorCode : 0;
  return SetValueFromLong(code, code > 32767 ? kTagInteger : kTagSmallInt, slot);
}

int EvalErrorText(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  ProgramContext *p = CurrentProgram();
  return MakeValue(slot, kTagChar, p ? p->errorText.c_str() : "");
}

// UBound(array): the argument is the array variable itself, passed by reference.
int EvalUBound(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  ValueReference ref{};
  Value *array = nullptr;
  if (ReadReferenceValue(arg, &ref))
    array = FollowVariableReference(ref.array, ref.index, nullptr, nullptr);
  if (!array || array->tag != kStackTagArray) {
    PostError(4, kMsgNotAnArray, nullptr, nullptr);
    return 0;
  }
  AggregatePayload a = GetAggregate(array);
  *arg = Value{};
  return SetValueFromLong(a.count, BuiltinResultTag(row), arg);
}

void InstallProgramFileHooks() {
  const struct {
    const char *name;
    BuiltinHandler handler;
  } handlers[] = {{"Err", EvalErr}, {"Error$", EvalErrorText}, {"UBound", EvalUBound}};
  for (const auto &h : handlers)
    if (const int row = FindBuiltinRow(h.name); row >= 0) RegisterBuiltinHandler(row, h.handler);
  RegisterStatementHandler(kDispatchSet, kKwHandler, RunSetHandlerStatement,
                           kHandlerParsesInCompileMode);
  StatementFileHooks files = GetStatementFileHooks();
  files.findProgram = FindProgramHook;
  files.isCurrentProgram = IsCurrentHook;
  files.endProgram = EndProgramHook;
  files.loadAndRun = LoadAndRun;
  // While a program is halted no program file runs (only one can be halted).
  files.programHalted = [] { return GetHaltedProgram() ? 1 : 0; };
  SetStatementFileHooks(files);
  ProgramControlHooks control = GetProgramControlHooks();
  control.currentProgram = CurrentProgramHook;
  control.terminateProgram = TerminateHook;
  SetProgramControlHooks(control);
}

}  // namespace cv

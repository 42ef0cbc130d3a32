// The program runtime: the code window over the program file, call frames, the calls of
// procedures and functions, running one procedure on request, the end of programs and
// the rule that decides whether a program stays loaded. A program runs through the same
// RunStatements loop as statement text: its token source (program_stream.cpp) carries
// out the control codes and hands statement tokens to the ordinary handlers.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "byte_order.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"

namespace cv {

void DestroyProgramContext(ProgramContext *p);
void CloseProgramFiles(void *owner);

namespace {

constexpr std::size_t kMaxFrames = 10000;
// Values the locals of all frames may hold together (deep recursion of a procedure with
// large local arrays would otherwise take all memory).
constexpr std::uint64_t kMaxLocalValues = 1u << 22;

void FreeFrame(CallFrame *f) {
  if (!f) return;
  // A variable bound by address elsewhere must not outlive the procedure that owns it.
  ReportVariablesGone(f->locals, f->localCount);
  if (f->locals) FreeVariableArray(f->locals, f->localCount);
  FreeValue(&f->result);
  delete f;
}

void FreeAllFrames(ProgramContext *p) {
  for (CallFrame *f : p->frames) {
    p->localValues -= f->localValues;
    FreeFrame(f);
  }
  p->frames.clear();
}

}  // namespace

CallFrame *CurrentFrame(ProgramContext *p) {
  return p && !p->frames.empty() ? p->frames.back() : nullptr;
}

// ---- The code window -----------------------------------------------------------------------

int RefillCodeWindow(ProgramContext *p, CallFrame *f) {
  const std::uint32_t absolute = p->windowOffset + p->windowPosition;
  std::uint32_t start = absolute >= 1024 ? absolute - 1024 : 0;
  if (f && start < f->blockStart) start = f->blockStart;
  if (start > absolute) start = absolute;
  if (absolute >= p->fileLength) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  std::uint32_t length = std::min<std::uint32_t>(kCodeWindowSize, p->fileLength - start);
  std::uint32_t done = 0;
  while (done < length) {
    ssize_t got = pread(p->fd, p->window + done, length - done, static_cast<off_t>(start + done));
    if (got <= 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  if (done == 0) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  p->windowOffset = start;
  p->windowPosition = absolute - start;
  p->windowLength = done;
  return 1;
}

namespace {

int EnsureCode(ProgramContext *p, CallFrame *f, std::uint32_t n) {
  if (p->windowPosition + n <= p->windowLength) return 1;
  if (!RefillCodeWindow(p, f)) return 0;
  if (p->windowPosition + n <= p->windowLength) return 1;
  PostError(4, kMsgBadProgramCode, nullptr, nullptr);
  return 0;
}

}  // namespace

int ReadCodeByte(ProgramContext *p, CallFrame *f, std::uint8_t *out) {
  if (!EnsureCode(p, f, 1)) return 0;
  *out = p->window[p->windowPosition++];
  return 1;
}

int ReadCodeWord(ProgramContext *p, CallFrame *f, std::uint16_t *out) {
  if (!EnsureCode(p, f, 2)) return 0;
  *out = GetU16(p->window + p->windowPosition);
  p->windowPosition += 2;
  return 1;
}

int ReadCodeLong(ProgramContext *p, CallFrame *f, std::uint32_t *out) {
  if (!EnsureCode(p, f, 4)) return 0;
  *out = GetU32(p->window + p->windowPosition);
  p->windowPosition += 4;
  return 1;
}

int SetProgramPosition(ProgramContext *p, CallFrame *f, std::uint32_t offset) {
  p->windowOffset = f->blockStart + offset;
  p->windowPosition = 0;
  p->windowLength = 0;
  return RefillCodeWindow(p, f);
}

std::uint32_t GetProgramPosition(ProgramContext *p, CallFrame *f) {
  return static_cast<std::uint16_t>(p->windowOffset + p->windowPosition - f->blockStart);
}

// ---- Procedures ------------------------------------------------------------------------------

int EnterProcedure(ProgramContext *p, std::uint32_t descriptorOffset) {
  CallFrame *caller = CurrentFrame(p);
  if (p->frames.size() >= kMaxFrames) {
    PostError(4, kMsgProgramCallTooDeep, std::to_string(kMaxFrames).c_str(), nullptr);
    return 0;
  }
  auto *f = new CallFrame;
  auto fail = [&]() {
    FreeFrame(f);
    for (Value &v : p->pending)
      if (v.tag != kStackTagReference) FreeValue(&v);
    p->pending.clear();
    return 0;
  };
  if (!ReadProgramBytes(p, descriptorOffset, f->header, kProcedureHeaderSize, "procedure"))
    return fail();
  const std::uint32_t base = GetU32(f->header);
  const std::uint32_t code = GetU32(f->header + 4);
  const std::uint32_t constants = GetU32(f->header + 8);
  const std::uint32_t localsAt = GetU32(f->header + 12);
  const std::uint16_t constantSize = GetU16(f->header + 16);
  const std::uint16_t localCount = GetU16(f->header + 20);
  if (base > p->fileLength || code > p->fileLength - base) {
    PostDamaged(p, "procedure");
    return fail();
  }
  f->resultType = f->header[24];
  if (p->version >= 300) f->fileNumber = f->header[25];
  f->constants.resize(constantSize);
  if (constantSize &&
      !ReadProgramBytes(p, base + constants, f->constants.data(), constantSize, "constants"))
    return fail();
  if (!ReadVariableTable(p, base + localsAt, localCount, &f->locals, true)) return fail();
  f->localCount = localCount;
  f->localValues = localCount ? LastTableValues() : 0;
  if (p->localValues + f->localValues > kMaxLocalValues) {
    PostError(4, kMsgProgramCallTooDeep, std::to_string(p->frames.size()).c_str(), nullptr);
    return fail();
  }
  const std::uint16_t sharedCount = GetU16(f->header + 32);
  if (p->version >= 300 && sharedCount) {
    const std::uint32_t sharedAt = base + GetU32(f->header + 28);
    for (SharedTable &t : p->sharedTables)
      if (t.offset == sharedAt) f->shared = t.values;
    if (!f->shared) {
      Value *values = nullptr;
      if (!ReadVariableTable(p, sharedAt, sharedCount, &values)) return fail();
      p->sharedTables.push_back(SharedTable{sharedAt, values, sharedCount});
      f->shared = values;
    }
  }
  if (p->pending.size() > localCount) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return fail();
  }
  // The arguments become the first locals: a reference as it is, a value converted to
  // the declared type of its local.
  for (std::size_t k = 0; k < p->pending.size(); ++k) {
    Value *local = &f->locals[k];
    Value &arg = p->pending[k];
    if (arg.tag == kStackTagReference) {
      if (local->tag == kStackTagArray || local->tag == kStackTagRecord) {
        AggregatePayload a = GetAggregate(local);
        FreeVariableArray(a.items, a.count);
      } else {
        FreeValue(local);
      }
      *local = arg;
      arg = Value{};
      continue;
    }
    if (local->tag == kStackTagReference || local->tag == kStackTagArray ||
        local->tag == kStackTagRecord) {
      // An array or record local given a plain value: its own elements go first.
      AggregatePayload a = GetAggregate(local);
      FreeVariableArray(a.items, a.count);
      *local = arg;
    } else {
      Value converted{};
      converted.tag = local->tag;
      if (IsStringTag(local->tag) && local->tag != kTagFixedChar) {
        if (!DuplicateValue(&converted, &arg)) return fail();
      } else if (!CopyValue(&converted, &arg)) {
        return fail();
      }
      FreeValue(&arg);
      FreeValue(local);
      *local = converted;
    }
    arg = Value{};
  }
  // A parameter passed by reference that the call left out would name no variable: the
  // procedure would read and write nothing.
  for (std::size_t k = p->pending.size(); k < localCount; ++k) {
    if (f->locals[k].tag == kStackTagReference) {
      PostError(4, kMsgBadProgramCode, nullptr, nullptr);
      return fail();
    }
  }
  p->pending.clear();
  if (caller) caller->returnPosition = GetProgramPosition(p, caller);
  f->blockStart = base + code;
  p->frames.push_back(f);
  p->localValues += f->localValues;
  if (!SetProgramPosition(p, f, 0)) {
    p->frames.pop_back();
    p->localValues -= f->localValues;
    FreeFrame(f);
    if (caller) SetProgramPosition(p, caller, caller->returnPosition);
    return 0;
  }
  return 1;
}

int ReturnFromProcedure(ProgramContext *p) {
  CallFrame *f = CurrentFrame(p);
  if (!f) return 0;
  p->frames.pop_back();
  p->localValues -= f->localValues;
  if (f->resultType) {
    FreeValue(&p->functionResult);
    if (f->result.tag) {
      p->functionResult = f->result;
      f->result = Value{};
    } else {
      MakeEmptyVariable(&p->functionResult, f->resultType, 1);
    }
    p->functionResultType = f->resultType;
  }
  if (f->inHandler) p->errorTrap = 0;
  FreeFrame(f);
  CallFrame *caller = CurrentFrame(p);
  if (caller) SetProgramPosition(p, caller, caller->returnPosition);
  return p->frames.size() > p->stopDepth ? 1 : 0;
}

// ---- Running ---------------------------------------------------------------------------------

namespace {

void FinishEnd(ProgramContext *p, int close) {
  if (p->ending) return;
  p->ending = 1;
  ForgetHaltedProgram(p);
  FreeAllFrames(p);
  std::uint32_t endHandler = close ? ProgramHandlerOffset(p, 1) : 0;
  if (endHandler) {
    p->stopDepth = 0;
    ProgramContext *previous = CurrentProgram();
    SetCurrentProgram(p);
    ++p->runs;
    SetPendingSyntaxVersion(p->version);
    if (EnterProcedure(p, endHandler)) RunStatements(nullptr, 0, 0, nullptr);
    --p->runs;
    FreeAllFrames(p);
    SetCurrentProgram(previous == p ? nullptr : previous);
  }
  CloseProgramFiles(p);
  DestroyProgramContext(p);
}

}  // namespace

void EndProgram(ProgramContext *context, int close) {
  ProgramContext *p = context ? context : CurrentProgram();
  if (!p || !IsProgramLoaded(p)) return;
  if (p->runs > 0) {
    // A run of the program is in progress: it ends when that run is over.
    p->endRequested = 1;
    p->endClose |= close;
    if (p == CurrentProgram()) SetProgramRunState(kProgramEnded);
    return;
  }
  FinishEnd(p, close);
}

void EndProgramsAtRest() {
  // The most recently loaded first, as EndAllPrograms. A program whose run is in progress
  // (it asked for the end itself) ends as that run is over; one that an end handler loads
  // goes with the rest at the very end.
  const std::vector<ProgramContext *> loaded = LoadedPrograms();
  for (auto at = loaded.rbegin(); at != loaded.rend(); ++at) {
    ProgramContext *p = *at;
    if (IsProgramLoaded(p) && !p->ending && p->runs == 0) FinishEnd(p, 1);
  }
}

int AnyProgramRunning() {
  for (const ProgramContext *p : LoadedPrograms())
    if (p->runs > 0) return 1;
  return 0;
}

void EndAllPrograms() {
  while (!LoadedPrograms().empty()) {
    ProgramContext *p = LoadedPrograms().back();
    p->runs = 0;
    FinishEnd(p, 0);
  }
}

int RunProgram(ProgramContext *p, std::uint32_t offset) {
  // A program whose end was asked for runs nothing more: it ends as its run is over.
  if (!IsProgramRunnable(p)) return 0;
  ProgramContext *previous = CurrentProgram();
  // A program called while it is in the middle of a procedure (or halted there) is
  // suspended: its frames are set aside and given back afterwards.
  std::vector<CallFrame *> suspended;
  std::uint32_t suspendedPosition = 0;
  std::size_t suspendedStop = p->stopDepth;
  const std::uint8_t suspendedState = p->state;
  // Decided before the frames are swapped back: afterwards `suspended` holds the frames
  // of this run (freed), not those set aside.
  const bool setAside = !p->frames.empty();
  // The run set aside may be in its OnError handler: the error it took and its trap stay
  // with it, and the procedure called now traps its own errors.
  const std::uint16_t suspendedTrap = p->errorTrap;
  const int suspendedErrorCode = p->errorCode;
  std::string suspendedErrorText;
  const std::uint32_t suspendedCodeEnd = p->failedCodeEnd;
  const std::uint8_t suspendedCodeEndSet = p->failedCodeEndSet;
  if (setAside) {
    suspendedPosition = GetProgramPosition(p, CurrentFrame(p));
    suspended.swap(p->frames);
    p->framesAside.push_back(&suspended);
    ++p->suspendedRuns;
    p->state = 1;
    suspendedErrorText = p->errorText;
    p->errorTrap = 0;
    p->failedCodeEndSet = 0;
  }
  SetCurrentProgram(p);
  ++p->runs;
  p->stopDepth = 0;
  SetPendingSyntaxVersion(p->version);
  if (EnterProcedure(p, offset)) {
    RunStatements(nullptr, 0, 0, nullptr);
  } else {
    SetPendingSyntaxVersion(0);
    ReportErrors(1);
  }
  --p->runs;
  if (setAside) {
    // The run in between could not be halted (MayHalt): its frames all go.
    FreeAllFrames(p);
    p->stopDepth = suspendedStop;
    p->framesAside.erase(std::find(p->framesAside.begin(), p->framesAside.end(), &suspended));
    p->frames.swap(suspended);
    SetProgramPosition(p, CurrentFrame(p), suspendedPosition);
    --p->suspendedRuns;
    p->state = suspendedState;
    p->errorTrap = suspendedTrap;
    p->errorCode = suspendedErrorCode;
    p->errorText = suspendedErrorText;
    p->failedCodeEnd = suspendedCodeEnd;
    p->failedCodeEndSet = suspendedCodeEndSet;
  }
  FinishProgramRun(p, previous, setAside);
  return IsProgramLoaded(p);
}

void FinishProgramRun(ProgramContext *p, ProgramContext *previous, bool framesSetAside) {
  const bool halted = p->state == 3 && !p->endRequested;
  if (p->runs == 0) CloseEmbeddedSelectScopes();
  if (!halted && !framesSetAside) FreeAllFrames(p);
  if (p->endRequested && p->runs == 0) {
    int close = p->endClose;
    // Frames set aside belong to a run that ended with the program.
    FreeAllFrames(p);
    SetCurrentProgram(previous == p ? nullptr : previous);
    FinishEnd(p, close);
  } else {
    SetCurrentProgram(IsProgramLoaded(previous) ? previous : nullptr);
  }
}

int CallProgramFunction(ProgramContext *p, std::uint32_t descriptorOffset, Value *arguments,
                        int count, std::uint8_t resultTag, Value *result) {
  if (!IsProgramLoaded(p) || p->ending || p->endRequested) {
    PostError(4, kMsgProgramNotLoaded, nullptr, nullptr);
    return 0;
  }
  // Every call from an expression nests a run of the interpreter on the machine stack.
  if (p->callDepth >= kMaxProgramCallDepth) {
    PostError(4, kMsgProgramCallTooDeep, std::to_string(kMaxProgramCallDepth).c_str(), nullptr);
    return 0;
  }
  for (int k = 0; k < count; ++k) {
    Value v{};
    if (arguments[k].tag == kStackTagReference) {
      v = arguments[k];
    } else if (!DuplicateValue(&v, &arguments[k])) {
      return 0;
    }
    p->pending.push_back(v);
  }
  ProgramContext *previous = CurrentProgram();
  SetCurrentProgram(p);
  const std::size_t savedStop = p->stopDepth;
  p->stopDepth = p->frames.size();
  ++p->callDepth;
  ++p->runs;
  int ok = 0;
  FreeValue(&p->functionResult);
  p->functionResultType = 0;
  const int rebuildDepth = g_rebuildDepth, itemDepth = g_variableItemDepth;
  g_rebuildDepth = 0;
  g_variableItemDepth = 0;
  const unsigned reportsBefore = ErrorReportsShown();
  const bool entered = EnterProcedure(p, descriptorOffset) != 0;
  if (entered) {
    SetPendingSyntaxVersion(p->version);
    RunStatements(nullptr, 0, 0, nullptr);
    ok = !p->endRequested && p->frames.size() == p->stopDepth;
  }
  // Frames left by a run that stopped early.
  while (p->frames.size() > p->stopDepth) {
    CallFrame *f = p->frames.back();
    p->frames.pop_back();
    p->localValues -= f->localValues;
    FreeFrame(f);
  }
  CallFrame *caller = CurrentFrame(p);
  if (entered && caller) SetProgramPosition(p, caller, caller->returnPosition);
  g_rebuildDepth = rebuildDepth;
  g_variableItemDepth = itemDepth;
  --p->runs;
  --p->callDepth;
  p->stopDepth = savedStop;
  SetCurrentProgram(previous);
  if (ok) {
    *result = p->functionResult;
    p->functionResult = Value{};
    if (!result->tag) MakeEmptyVariable(result, resultTag, 1);
  }
  p->functionResultType = 0;
  // The error that ended the run inside the function was shown there: each caller up the
  // chain fails in its turn without telling of it again. End Program (or the user's break)
  // inside the function ends the program as it does anywhere else: the expressions that
  // waited for the result stop, and no error is told of.
  if (!ok && !GetLastErrorCode()) {
    const bool told = ErrorReportsShown() != reportsBefore || p->endRequested;
    PostError(4, told ? kMsgSilentFailure : kMsgProgramNotRunning, nullptr, nullptr);
  }
  return ok;
}

// ---- Hooks -------------------------------------------------------------------------------------

namespace {

void HookEndProgram(int close) { EndProgram(nullptr, close); }

void HookCheckResidency() {
  ProgramContext *p = CurrentProgram();
  if (!p || p->callDepth > 0 || p->ending) return;
  if (p->runs > 1) return;
  if (p->functionResultType) {
    p->functionResultType = 0;
    return;
  }
  if (p->customCommands > 0) return;
  for (int k = 1; k < kHandlerSlots; ++k)
    if (p->handlerOffsets[k]) return;
  EndProgram(p, 1);
}

void *HookCurrentProgram() { return CurrentProgram(); }

void HookFrameContext(ErrorContext *context) {
  ProgramContext *p = CurrentProgram();
  if (!p || GetRunMode() != kRunModeProgram) return;
  context->programTrapActive = p->errorTrap != 0;
  CallFrame *f = CurrentFrame(p);
  if (f) {
    context->hasFrame = true;
    context->frameLine = f->line;
    // The source file the line belongs to, as the program file names it; a file without
    // source names is named by its own path.
    // Reading the name of a damaged file posts, which asks here again: that inner post goes
    // without the name, and the reading leaves the posted errors as they were.
    static std::string source;
    static bool reading = false;
    if (reading) return;
    reading = true;
    SavedErrors saved;
    SaveErrors(&saved);
    char name[260] = "";
    GetProgramSourceName(p, f->fileNumber, name, sizeof name);
    RestoreErrors(&saved);
    reading = false;
    source = name[0] ? name : p->path;
    context->frameSourceName = source.c_str();
  }
}

// An error with an OnError label in force moves the program there.
int HookErrorHandOver() {
  ProgramContext *p = CurrentProgram();
  CallFrame *f = CurrentFrame(p);
  if (!f || !f->onErrorSet || p->errorTrap) return 0;
  // Error$ gives up to 2048 bytes of the errors' texts.
  char text[2048] = "";
  FetchErrorText(1, text, sizeof text);
  p->errorText = text;
  p->errorCode = GetErrorCode();
  ClearErrors();
  // After a failed statement the stream stands past it; after a control code that failed
  // half way, its end was found for us.
  f->errorOffset = p->failedCodeEndSet ? p->failedCodeEnd : GetProgramPosition(p, f);
  p->failedCodeEndSet = 0;
  p->errorTrap = 1;
  f->inHandler = 1;
  f->inStatement = 0;
  return SetProgramPosition(p, f, f->handlerOffset);
}

// The settings of the program that runs now: its coordinate system, units and formats
// (Set CoordSys, Set Units, Set Format, Set Date Window change those of the program, and
// the session's stay as they were).
ProgramContext *RunningProgram() {
  ProgramContext *p = CurrentProgram();
  return p && GetRunMode() == kRunModeProgram && !p->ending ? p : nullptr;
}
std::uint8_t *HookProgramCoordSys() {
  ProgramContext *p = RunningProgram();
  return p ? &p->coordSys : nullptr;
}
std::int16_t *HookProgramUnits() {
  ProgramContext *p = RunningProgram();
  return p ? p->units : nullptr;
}
FormatSettings *HookProgramFormats() {
  ProgramContext *p = RunningProgram();
  return p ? &p->formats : nullptr;
}

int HookIsLoaded(void *context) { return IsProgramLoaded(static_cast<ProgramContext *>(context)); }

int HookCall(std::uint8_t kind, const std::uint8_t *data, Value *arguments, int count,
             Value *result) {
  auto *p = static_cast<ProgramContext *>(ReadCodeRef(data));
  const std::uint8_t resultTag = data[kExprRefSize + 4];
  if (kind == kOpProgramCall)
    return CallProgramFunction(p, GetU32(data + kExprRefSize), arguments, count, resultTag,
                               result);
  return CallOutsideFunction(p, GetU16(data + kExprRefSize), GetU16(data + kExprRefSize + 2),
                             resultTag, arguments, count, result);
}

}  // namespace

void InstallProgramStreamHooks();
void InstallProgramFileHooks();
void InstallFileStatements();
void InstallProgramHaltHooks();

void InstallProgramRuntime() {
  ProgramRuntimeHooks runtime;
  runtime.endProgram = HookEndProgram;
  runtime.checkResidency = HookCheckResidency;
  runtime.currentProgram = HookCurrentProgram;
  runtime.frameContext = HookFrameContext;
  SetProgramRuntimeHooks(runtime);
  SetErrorHandOver(HookErrorHandOver);
  ProgramCallHooks calls;
  calls.isLoaded = HookIsLoaded;
  calls.call = HookCall;
  SetProgramCallHooks(calls);
  SetProgramCoordSysSlot(HookProgramCoordSys);
  SetProgramFormatSettingsProvider(HookProgramFormats);
  ClauseHooks clauses = GetClauseHooks();
  clauses.programUnits = HookProgramUnits;
  SetClauseHooks(clauses);
  InstallProgramStreamHooks();
  InstallProgramFileHooks();
  InstallFileStatements();
  InstallSaveStatements();
  InstallProgramHaltHooks();
}

}  // namespace cv

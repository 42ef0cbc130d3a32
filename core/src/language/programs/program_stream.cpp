// The code stream of a running program: the control codes carried out between
// statements (calls, assignments, jumps, conditions, error traps), the statement tokens
// handed to the ordinary handlers, the expression items rebuilt into compiled code, the
// variable items and the argument lists of calls.
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "byte_order.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "platform/framework/fw_interrupt.h"
#include "dialogs/progress_meter.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

int g_rebuildDepth = 0;       // expressions being rebuilt
int g_variableItemDepth = 0;  // variable items being resolved (their subscripts)
long g_stepBudget = 0;
long g_stepsLeft = 0;

namespace {
// Scopes opened for embedded Selects that ran outside a Select statement; their results
// stay open until the statement or control code that uses them is over.
int g_embeddedScopes = 0;
// The frame whose embedded Select statement is being read.
CallFrame *g_embeddedSelectFrame = nullptr;
}  // namespace

void CloseEmbeddedSelectScopes() {
  if (g_rebuildDepth > 0 || g_embeddedSelectFrame) return;
  const SubqueryHooks &h = GetSubqueryHooks();
  while (g_embeddedScopes > 0) {
    --g_embeddedScopes;
    if (h.leaveSelect) h.leaveSelect();
  }
}

void SetProgramStepBudget(long steps) {
  g_stepBudget = steps;
  g_stepsLeft = steps;
}

namespace {


void EndRun() {
  SetProgramRunState(kProgramEnded);
  SetHasCurrentToken(0);
}

// A failed control code: the OnError label takes it, or the program ends. The code may
// have failed half way through its items; the place Resume Next goes on from is the end
// of the whole code, found by reading it again from its first byte.
void RaiseError(ProgramContext *p, CallFrame *f, std::uint32_t codeStart) {
  p->failedCodeEndSet = 0;
  if (f == CurrentFrame(p) && f->onErrorSet && !p->errorTrap) {
    SavedErrors saved;
    SaveErrors(&saved);
    const std::uint32_t here = GetProgramPosition(p, f);
    std::uint32_t end = 0;
    if (FindControlCodeEnd(p, f, codeStart, &end)) {
      p->failedCodeEnd = end;
      p->failedCodeEndSet = 1;
    }
    SetProgramPosition(p, f, here);
    RestoreErrors(&saved);
  }
  // A code that failed without saying why (an expression the evaluator could not carry
  // out) must not end the program in silence, as if it had run to its end.
  if (!GetLastErrorCode()) PostError(4, kMsgBadProgramCode, nullptr, nullptr);
  if (ReportErrors(0)) return;
  p->failedCodeEndSet = 0;
  EndRun();
}

// A code the stream cannot hold: the program ends with 857.
void BadCode() {
  if (!GetLastErrorCode()) PostError(4, kMsgBadProgramCode, nullptr, nullptr);
  ReportErrors(1);
  EndRun();
}

int ConvertToTag(Value *out, const Value *in, unsigned tag) {
  *out = Value{};
  if (tag == 0 || tag == kStackTagArray || tag == kStackTagRecord || tag > kTagLast ||
      (IsStringTag(tag) && tag != kTagFixedChar) || tag == kTagChar) {
    return DuplicateValue(out, in);
  }
  out->tag = tag;
  if (!CopyValue(out, in)) {
    FreeValue(out);
    *out = Value{};
    return 0;
  }
  return 1;
}

// A constant of the current procedure: its bytes from the constant area.
const std::uint8_t *Constant(CallFrame *f, std::uint16_t offset, std::uint32_t size) {
  if (offset > f->constants.size() || size > f->constants.size() - offset) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return nullptr;
  }
  return f->constants.data() + offset;
}

// A text constant (ends at a zero byte inside the constant area), converted from the
// set the program's texts were compiled in to the system's. Converting here rather than
// in the constant area keeps every constant at the offset the code names.
int ConstantText(const ProgramContext *p, CallFrame *f, std::uint16_t offset, std::string *out) {
  if (offset >= f->constants.size()) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  const auto *start = reinterpret_cast<const char *>(f->constants.data() + offset);
  std::size_t room = f->constants.size() - offset;
  const void *zero = std::memchr(start, 0, room);
  if (!zero) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  out->assign(start, static_cast<const char *>(zero) - start);
  std::string converted;
  if (p && p->charset && !out->empty() &&
      ConvertCharsetCopy(p->charset, SystemCharset(), out->data(), out->size(), &converted))
    out->swap(converted);
  return 1;
}

int EvaluateStreamExpression(Value *out) {
  *out = Value{};
  return ParseExpressionValue(out, 0);
}

constexpr std::uint8_t kConstantColumnReference = 22;
// Table names of column references in expressions are cut to this many characters.
constexpr std::size_t kColumnReferenceNameLimit = 64;

// A column reference: the table's name from the constant area, then an expression in the
// stream giving the column's number; the name becomes "TABLE.COLn", which the name binding
// resolves against the open table when the expression or statement uses it.
int ColumnReferenceName(ProgramContext *p, CallFrame *f, std::uint16_t offset,
                        std::size_t nameLimit, std::string *out) {
  std::string table;
  if (!ConstantText(p, f, offset, &table)) return 0;
  if (nameLimit && table.size() > nameLimit) table.resize(nameLimit);
  // The number is an expression of its own: the statement or expression around it goes on
  // afterwards, so the reader must not move on to the next token when it ends.
  ++g_rebuildDepth;
  Value v{};
  int ok = EvaluateStreamExpression(&v);
  --g_rebuildDepth;
  std::int16_t number = 0;
  if (ok && !ValueToShort(&v, &number)) {
    if (!GetLastErrorCode()) PostError(4, kMsgBadColumnIndex, nullptr, nullptr);
    ok = 0;
  }
  FreeValue(&v);
  if (!ok) return 0;
  *out = table + ".COL" + std::to_string(number);
  return 1;
}

// Reads a variable item after its kind byte: access byte, index, selections.
int ReadVariableItem(ProgramContext *p, std::uint8_t kind, std::uint8_t *access, Value **array,
                     Value **slot, std::uint16_t *index, int lastSubscriptOpen) {
  CallFrame *f = CurrentFrame(p);
  if (!ReadCodeByte(p, f, access)) return 0;
  return ResolveProgramVariable(p, f, kind, array, slot, index, lastSubscriptOpen);
}

// Reads an argument list into the pending arguments.
int ReadArguments(ProgramContext *p) {
  CallFrame *f = CurrentFrame(p);
  std::uint16_t count = 0;
  if (!ReadCodeWord(p, f, &count)) return 0;
  for (Value &v : p->pending)
    if (v.tag != kStackTagReference) FreeValue(&v);
  p->pending.clear();
  for (std::uint16_t k = 0; k < count; ++k) {
    std::uint8_t type = 0;
    if (!ReadCodeByte(p, f, &type)) return 0;
    for (;;) {
      std::uint8_t c = 0;
      if (!ReadCodeByte(p, f, &c)) return 0;
      if (c == kCodeLine) {
        std::uint16_t line = 0;
        if (!ReadCodeWord(p, f, &line)) return 0;
        f->line = line;
        continue;
      }
      if (c == kCodeFileNumber) {
        if (!ReadCodeByte(p, f, &f->fileNumber)) return 0;
        continue;
      }
      if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
        std::uint8_t access = 0;
        Value *array = nullptr, *slot = nullptr;
        std::uint16_t index = 0;
        if (!ReadVariableItem(p, c, &access, &array, &slot, &index, 0)) return 0;
        Value ref{};
        MakeReferenceValue(&ref, array, index);
        p->pending.push_back(ref);
        break;
      }
      if (c == kCodeCondition) {
        Value v{};
        if (!EvaluateStreamExpression(&v)) {
          FreeValue(&v);
          return 0;
        }
        Value converted{};
        int ok = ConvertToTag(&converted, &v, type);
        FreeValue(&v);
        if (!ok) return 0;
        p->pending.push_back(converted);
        break;
      }
      PostError(4, kMsgBadProgramCode, nullptr, nullptr);
      return 0;
    }
  }
  return 1;
}

int FindBuiltinRow(std::uint16_t id, std::uint16_t *row) {
  for (int i = 0; i < kBuiltinRowCount; ++i) {
    const BuiltinFunctionRow *r = BuiltinRow(i);
    if (r && r->handler && BuiltinId(r) == id) {
      *row = static_cast<std::uint16_t>(i);
      return 1;
    }
  }
  return 0;
}

// A statement token from the stream (inside a statement). 1 when a token was made, 0
// when the run ends, -1 for a byte that makes no token (line markers).
int StatementToken(ProgramContext *p, CallFrame *f, std::uint8_t b) {
  Token *t = TokenRecord();
  *t = Token{};
  // The word buffer belongs to this token: handlers read a keyword's word from it (a
  // table name given as a word), and what the statement that started the program left
  // there is no word of the program.
  TokenBuffer()[0] = 0;
  switch (b) {
    case kCodeEndProgram:
    case kCodeEndCorvane:
      return 0;
    case kCodeLine: {
      std::uint16_t line = 0;
      if (!ReadCodeWord(p, f, &line)) return 0;
      f->line = line;
      return -1;
    }
    case kCodeFileNumber:
      return ReadCodeByte(p, f, &f->fileNumber) ? -1 : 0;
    case kCodeConstant: {
      std::uint8_t type = 0;
      std::uint16_t offset = 0;
      if (!ReadCodeByte(p, f, &type) || !ReadCodeWord(p, f, &offset)) return 0;
      if (type == kTagDecimal || type == kTagLargeInt) {
        const std::uint8_t *bytes = Constant(f, offset, 8);
        if (!bytes) return 0;
        t->tag = type;
        if (type == kTagDecimal) t->u.number = GetDouble(bytes);
        else t->u.largeInt = GetI64(bytes);
        return 1;
      }
      if (type == kConstantColumnReference) {
        std::string name;
        if (!ColumnReferenceName(p, f, offset, 0, &name)) return 0;
        strcpyn(TokenBuffer(), name.c_str(), kTokenBufferSize);
        t->tag = kTokenIdentifier;
        t->u.borrowed = TokenBuffer();
        return 1;
      }
      if (type == kTokenString || type == kTokenIdentifier) {
        std::string text;
        if (!ConstantText(p, f, offset, &text)) return 0;
        strcpyn(TokenBuffer(), text.c_str(), kTokenBufferSize);
        t->tag = type;
        t->u.borrowed = TokenBuffer();
        return 1;
      }
      t->tag = type;
      return 1;
    }
    case kCodeCondition:
      t->tag = kTokenKeyword;
      t->u.integer = kKwExpressionStart;
      return 1;
    case kCodeEndOfStatement:
      f->inStatement = 0;
      t->tag = kTokenKeyword;
      t->u.integer = kKwEndOfStatement;
      return 1;
    default:
      break;
  }
  t->tag = kTokenKeyword;
  if (b < 128) {
    std::uint8_t high = 0;
    if (!ReadCodeByte(p, f, &high)) return 0;
    t->u.integer = b + 256 * high;
  } else {
    t->u.integer = b;
  }
  strcpyn(TokenBuffer(), KeywordText(static_cast<unsigned>(t->u.integer)), kTokenBufferSize);
  return 1;
}

// One control code between statements. 1 to go on, 0 when the token is ready or the
// run is over.
int ControlCode(ProgramContext *p, CallFrame *f, std::uint8_t b) {
  const std::uint32_t codeStart = GetProgramPosition(p, f) - 1;
  auto RaiseError = [&]() { cv::RaiseError(p, f, codeStart); };
  switch (b) {
    case kCodeOutsideSub:
    case kCodeCall:
    case kCodeCallNear:
    case kCodeSetResult:
    case kCodeAssignConvert:
    case kCodeAssign:
    case kCodeStatement:
    case kCodeCondition:
      if (f->onErrorSet && !p->errorTrap)
        f->statementOffset = GetProgramPosition(p, f) - 1;
      break;
    default:
      break;
  }
  switch (b) {
    case kCodeEndProgram:
      if (p->errorTrap) ClearErrors();
      EndRun();
      return 0;
    case kCodeEndCorvane: {
      std::uint16_t word = 0;
      if (!ReadCodeWord(p, f, &word)) break;
      const ProgramControlHooks &hooks = GetProgramControlHooks();
      if (hooks.requestExit) hooks.requestExit(word == 1590);
      EndRun();
      return 0;
    }
    case kCodeOutsideSub: {
      std::uint16_t library = 0, function = 0;
      if (!ReadCodeWord(p, f, &library) || !ReadCodeWord(p, f, &function)) break;
      if (!ReadArguments(p)) {
        RaiseError();
        return 1;
      }
      std::vector<Value> args;
      args.swap(p->pending);
      Value result{};
      int ok = CallOutsideFunction(p, library, function, 0, args.data(),
                                   static_cast<int>(args.size()), &result);
      FreeValue(&result);
      for (Value &v : args)
        if (v.tag != kStackTagReference) FreeValue(&v);
      if (!ok) RaiseError();
      return 1;
    }
    case kCodeCall:
    case kCodeCallNear: {
      std::uint32_t offset = 0;
      if (!ReadCodeLong(p, f, &offset)) break;
      if (b == kCodeCallNear) offset += GetU32(f->header);
      if (!ReadArguments(p) || !EnterProcedure(p, offset)) RaiseError();
      return 1;
    }
    case kCodeSetResult: {
      Value v{};
      if (!EvaluateStreamExpression(&v)) {
        FreeValue(&v);
        RaiseError();
        return 1;
      }
      Value converted{};
      int ok = ConvertToTag(&converted, &v, f->resultType);
      FreeValue(&v);
      if (!ok) {
        RaiseError();
        return 1;
      }
      FreeValue(&f->result);
      f->result = converted;
      return 1;
    }
    case kCodeAssignConvert:
    case kCodeAssign: {
      std::uint8_t kind = 0, access = 0;
      Value *array = nullptr, *slot = nullptr;
      std::uint16_t index = 0;
      if (!ReadCodeByte(p, f, &kind)) break;
      if (kind != kOpSharedVariable && kind != kOpLocalVariable && kind != kOpGlobalVariable) {
        PostError(4, kMsgBadProgramCode, nullptr, nullptr);
        break;
      }
      int ok = ReadVariableItem(p, kind, &access, &array, &slot, &index, 0);
      Value v{};
      if (ok) {
        ok = EvaluateStreamExpression(&v);
      } else {
        // The expression is read all the same, so that the run can go on after it.
        MemHandle skipped = nullptr;
        if (ParseExpressionCode(&skipped, nullptr) && skipped) ffree2(&skipped);
      }
      if (ok && (slot->tag == kStackTagArray || slot->tag == kStackTagRecord)) {
        PostError(4, kMsgArrayUsedAsValue, nullptr, nullptr);
        ok = 0;
      }
      if (ok) ok = AssignVariableValue(array, index, p, b, kind, &v);
      FreeValue(&v);
      if (!ok) RaiseError();
      return 1;
    }
    case kCodeResume: {
      std::uint8_t mode = 0;
      if (!ReadCodeByte(p, f, &mode)) break;
      std::uint16_t target = 0;
      if (mode == 3 && !ReadCodeWord(p, f, &target)) break;
      if (!p->errorTrap || !f->inHandler) {
        PostError(4, kMsgResumeWithoutError, nullptr, nullptr);
        RaiseError();
        return 1;
      }
      std::uint32_t to = mode == 1 ? f->errorOffset : mode == 2 ? f->statementOffset : target;
      if (mode < 1 || mode > 3) break;
      p->errorTrap = 0;
      f->inHandler = 0;
      ClearErrors();
      if (!SetProgramPosition(p, f, to)) break;
      return 1;
    }
    case kCodeOnError: {
      std::uint8_t how = 0;
      if (!ReadCodeByte(p, f, &how)) break;
      if (how == kCodeJump) {
        std::uint16_t label = 0;
        if (!ReadCodeWord(p, f, &label)) break;
        f->onErrorSet = 1;
        f->handlerOffset = label;
        return 1;
      }
      if (how == kCodeGoToZero) {
        f->onErrorSet = 0;
        return 1;
      }
      PostError(4, kMsgBadProgramCode, nullptr, nullptr);
      break;
    }
    case kCodeJump:
    case kCodeJumpTrue:
    case kCodeJumpFalse: {
      std::uint16_t target = 0;
      if (!ReadCodeWord(p, f, &target)) break;
      bool go = b == kCodeJump || (b == kCodeJumpTrue ? p->conditionTrue : !p->conditionTrue);
      if (go && !SetProgramPosition(p, f, target)) break;
      return 1;
    }
    case kCodeCondition: {
      Value v{};
      int ok = EvaluateStreamExpression(&v);
      p->conditionTrue = ok && ValueToBool(&v) ? 1 : 0;
      FreeValue(&v);
      if (!ok) RaiseError();
      return 1;
    }
    case kCodeReturn:
      if (p->errorTrap && f->inHandler) ClearErrors();
      if (!ReturnFromProcedure(p)) {
        SetHasCurrentToken(0);
        return 0;
      }
      return 1;
    case kCodeLine: {
      std::uint16_t line = 0;
      if (!ReadCodeWord(p, f, &line)) break;
      f->line = line;
      return 1;
    }
    case kCodeFileNumber:
      if (!ReadCodeByte(p, f, &f->fileNumber)) break;
      return 1;
    case kCodeStatement:
      f->inStatement = 1;
      return 1;
    default:
      PostError(4, kMsgBadProgramCode, nullptr, nullptr);
      break;
  }
  BadCode();
  return 0;
}

// The break check, a few times a second: idle virtual files give back their handles, and
// Ctrl+Break (Ctrl+C in the terminal) asks the program to end; otherwise waiting paints
// are let through, unless the program holds events off or handles an error. It is made
// between statements only, so that no statement is cut off half read.
bool g_breakClockSet = false;
std::uint32_t g_lastBreakCheck = 0;
constexpr std::uint32_t kBreakCheckInterval = 30;  // hundredths of a second

bool BreakRequested(ProgramContext *p) {
  // A request from outside to end the run ends the program at once.
  if (IsFwTerminationRaised()) return true;
  const std::uint32_t now = GetTickHundredths();
  if (!g_breakClockSet) {
    g_breakClockSet = true;
    g_lastBreakCheck = now;
    return false;
  }
  if (now - g_lastBreakCheck <= kBreakCheckInterval) return false;
  VFileCloseIdle();
  bool stop = PollCtrlBreak() != 0;
  if (!stop && !p->eventSuppression && !p->errorTrap) ProcessPendingPaints();
  g_lastBreakCheck = GetTickHundredths();
  return stop;
}

}  // namespace

void NextProgramToken() {
  SetHasCurrentToken(0);
  ProgramContext *p = CurrentProgram();
  if (!p || GetProgramRunState() != kProgramMayGoOn) return;
  for (;;) {
    CallFrame *f = CurrentFrame(p);
    if (!f || p->frames.size() <= p->stopDepth) return;
    if (GetProgramRunState() != kProgramMayGoOn) return;
    // The program's end was asked for while this run waited for a statement (a handler
    // that ran inside it said End Program, or another program terminated it): the run
    // goes no further than that statement.
    if (p->endRequested && !p->ending && !f->inStatement) {
      EndRun();
      return;
    }
    if (g_stepBudget > 0 && --g_stepsLeft < 0) {
      g_stepsLeft = g_stepBudget;
      PostError(4, kMsgStepBudgetSpent, nullptr, nullptr);
      ReportErrors(1);
      EndRun();
      return;
    }
    std::uint8_t b = 0;
    // An embedded Select ends with its end code: what follows belongs to the expression.
    if (!f->inStatement && f == g_embeddedSelectFrame) return;
    // Results of embedded Selects are kept until the code that used them is over.
    if (!f->inStatement && g_rebuildDepth == 0 && p->callDepth == 0 && !g_embeddedSelectFrame)
      CloseEmbeddedSelectScopes();
    if (!f->inStatement && BreakRequested(p)) {
      // The user's break ends the program as End Program would. A request from outside
      // (a signal to the launcher) ends it too, but the run did not reach its end: that
      // is said, and makes the run fail.
      if (IsFwTerminationRaised()) {
        PostError(4, kMsgProgramStopped, p->path.c_str(), nullptr);
        ReportErrors(1);
      }
      ControlCode(p, f, kCodeEndProgram);
      return;
    }
    if (GetProgramRunState() != kProgramMayGoOn) return;
    if (!ReadCodeByte(p, f, &b)) {
      BadCode();
      return;
    }
    if (f->inStatement) {
      int made = StatementToken(p, f, b);
      if (made > 0) {
        SetHasCurrentToken(1);
        return;
      }
      if (made < 0) continue;
      if (b == kCodeEndProgram || b == kCodeEndCorvane) {
        f->inStatement = 0;
        ControlCode(p, f, b);
        return;
      }
      BadCode();
      return;
    }
    if (!ControlCode(p, f, b)) return;
    if (GetProgramRunState() != kProgramMayGoOn) {
      SetHasCurrentToken(0);
      return;
    }
  }
}

namespace {
// The subscript left open by the last resolution asked for one, as written (ReDim).
std::int32_t g_openSubscript = 0;
bool g_openSubscriptSeen = false;
}  // namespace

namespace {
// Reads past count selections of a variable item (fields and subscript expressions)
// without using them.
void SkipVariableSelections(ProgramContext *p, CallFrame *f, int count) {
  for (int k = 0; k < count; ++k) {
    std::uint8_t c = 0;
    for (;;) {
      if (!ReadCodeByte(p, f, &c)) return;
      if (c == kCodeLine) {
        std::uint16_t line = 0;
        if (!ReadCodeWord(p, f, &line)) return;
        continue;
      }
      if (c == kCodeFileNumber) {
        std::uint8_t number = 0;
        if (!ReadCodeByte(p, f, &number)) return;
        continue;
      }
      break;
    }
    if (c == kCodeField) {
      std::uint16_t number = 0;
      if (!ReadCodeWord(p, f, &number)) return;
    } else {
      p->windowPosition -= 1;
      MemHandle skipped = nullptr;
      const bool read = ParseExpressionCode(&skipped, nullptr) != 0;
      if (skipped) ffree2(&skipped);
      if (!read) return;
    }
  }
}
}  // namespace

int ResolveProgramVariable(ProgramContext *p, CallFrame *f, std::uint8_t kind, Value **arrayOut,
                           Value **slotOut, std::uint16_t *indexOut, int lastSubscriptOpen) {
  std::uint16_t index = 0;
  std::uint8_t count = 0;
  if (!ReadCodeWord(p, f, &index) || !ReadCodeByte(p, f, &count)) return 0;
  Value *array = nullptr;
  std::uint16_t size = 0;
  if (kind == kOpLocalVariable) {
    array = f->locals;
    size = f->localCount;
  } else if (kind == kOpGlobalVariable) {
    array = p->globals;
    size = p->globalCount;
  } else if (kind == kOpSharedVariable && f->shared) {
    array = f->shared;
    size = GetU16(f->header + 32);
  }
  if (!array) {
    PostError(4, kMsgVariableScopeMissing, nullptr, nullptr);
    return 0;
  }
  if (index >= size) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  Value *slot = FollowVariableReference(array, index, &array, &index);
  if (!slot) return 0;
  ++g_variableItemDepth;
  int ok = 1;
  for (std::uint8_t k = 0; k < count && ok; ++k) {
    std::uint8_t c = 0;
    std::int32_t selector = 0;
    bool field = false;
    // Line markers may stand between the selections.
    for (;;) {
      ok = ReadCodeByte(p, f, &c);
      if (!ok) break;
      if (c == kCodeLine) {
        std::uint16_t line = 0;
        ok = ReadCodeWord(p, f, &line);
        f->line = line;
        if (!ok) break;
        continue;
      }
      if (c == kCodeFileNumber) {
        ok = ReadCodeByte(p, f, &f->fileNumber);
        if (!ok) break;
        continue;
      }
      break;
    }
    if (!ok) break;
    if (c == kCodeField) {
      std::uint16_t number = 0;
      ok = ReadCodeWord(p, f, &number);
      selector = number;
      field = true;
    } else {
      // A subscript expression: its first item was read already.
      p->windowPosition -= 1;
      Value v{};
      ok = EvaluateStreamExpression(&v);
      if (ok) ok = ValueToLong(&v, &selector);
      FreeValue(&v);
    }
    if (!ok) break;
    AggregatePayload a = GetAggregate(slot);
    const bool last = k + 1 == count;
    if (slot->tag != kStackTagArray && slot->tag != kStackTagRecord) {
      PostError(4, kMsgNotArrayOrRecord, nullptr, nullptr);
      ok = 0;
      SkipVariableSelections(p, f, count - k - 1);
      break;
    }
    if (field != (slot->tag == kStackTagRecord)) {
      PostError(4, kMsgNotArrayOrRecord, nullptr, nullptr);
      ok = 0;
      SkipVariableSelections(p, f, count - k - 1);
      break;
    }
    if (last && lastSubscriptOpen) {
      index = static_cast<std::uint16_t>(selector);
      array = slot;
      g_openSubscript = selector;
      g_openSubscriptSeen = true;
      break;
    }
    if (selector < 1 || selector > a.count) {
      PostError(4, field ? kMsgFieldOutOfRange : kMsgSubscriptOutOfRange, nullptr, nullptr);
      ok = 0;
      // The selections after this one are read all the same, so that the code that
      // follows the item (the assigned expression) is read from its own start.
      SkipVariableSelections(p, f, count - k - 1);
      break;
    }
    array = a.items;
    index = static_cast<std::uint16_t>(selector - 1);
    slot = FollowVariableReference(array, index, &array, &index);
    if (!slot) ok = 0;
  }
  --g_variableItemDepth;
  if (!ok) return 0;
  if (arrayOut) *arrayOut = array;
  if (slotOut) *slotOut = lastSubscriptOpen ? array : slot;
  if (indexOut) *indexOut = index;
  return 1;
}

int ParseProgramVariableItem(Value **array, Value **slot, std::uint16_t *index,
                             int lastSubscriptOpen) {
  ProgramContext *p = CurrentProgram();
  CallFrame *f = CurrentFrame(p);
  if (!f) return 0;
  std::uint8_t kind = 0;
  do {
    if (!ReadCodeByte(p, f, &kind)) return 0;
    if (kind == kCodeLine) {
      std::uint16_t line = 0;
      if (!ReadCodeWord(p, f, &line)) return 0;
      f->line = line;
    } else if (kind == kCodeFileNumber) {
      if (!ReadCodeByte(p, f, &f->fileNumber)) return 0;
    }
  } while (kind == kCodeLine || kind == kCodeFileNumber);
  if (kind != kOpSharedVariable && kind != kOpLocalVariable && kind != kOpGlobalVariable)
    return 0;
  std::uint8_t access = 0;
  return ReadVariableItem(p, kind, &access, array, slot, index, lastSubscriptOpen);
}

namespace {

// A Select statement inside an expression: it runs now, its result must have one
// column, and an Any or All operator (with its count and comparison) follows, for which
// the result is the list of values.
int EmbeddedSelect(ProgramContext *p, CallFrame *f, ExpressionBuffer *b) {
  const SubqueryHooks &h = GetSubqueryHooks();
  if (!h.runSelect || !h.enterSelect || !h.leaveSelect) {
    PostError(4, kMsgSubqueryNotAvailable, nullptr, nullptr);
    return 0;
  }
  if (!h.selectActive || !h.selectActive()) {
    h.enterSelect();
    ++g_embeddedScopes;
  }
  // The statement's tokens come from the stream as a statement's do; the expressions in
  // it are rebuilt afresh, and the statement around this expression goes on afterwards.
  const std::uint8_t inStatement = f->inStatement;
  const int rebuildDepth = g_rebuildDepth, itemDepth = g_variableItemDepth;
  g_rebuildDepth = 0;
  g_variableItemDepth = 0;
  CallFrame *outerSelectFrame = g_embeddedSelectFrame;
  g_embeddedSelectFrame = f;
  f->inStatement = 1;
  NextProgramToken();
  void *query = nullptr;
  int ok = 1;
  if (!IsKeyword(kKwSelect)) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    ok = 0;
  } else {
    query = h.runSelect();
    if (!query) {
      if (!GetLastErrorCode()) PostError(4, kMsgNoSubqueryTable, nullptr, nullptr);
      ok = 0;
    }
  }
  // The statement ends with its end code; a Select that stopped early leaves the rest.
  if (ok && !IsKeyword(kKwEndOfStatement)) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    ok = 0;
  }
  g_embeddedSelectFrame = outerSelectFrame;
  g_rebuildDepth = rebuildDepth;
  g_variableItemDepth = itemDepth;
  f->inStatement = inStatement;
  if (!ok || CurrentFrame(p) != f || GetProgramRunState() != kProgramMayGoOn) return 0;
  int columns = 0;
  long rows = 0;
  if (h.shape) h.shape(query, &columns, &rows);
  if (columns != 1) {
    PostError(4, kMsgSubqueryColumnCount, nullptr, nullptr);
    return 0;
  }
  std::uint8_t op = 0, count = 0, comparison = 0;
  if (!ReadCodeByte(p, f, &op) || (op != kOpAny && op != kOpAll) ||
      !ReadCodeByte(p, f, &count) || !ReadCodeByte(p, f, &comparison)) {
    if (!GetLastErrorCode()) PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  return EmitExpressionOperand(b, kOperandSubquery, &query) && EmitExpressionByte(b, op) &&
         EmitExpressionByte(b, kSubqueryListCount) && EmitExpressionByte(b, comparison);
}

}  // namespace

int RebuildExpressionFromStream(ExpressionBuffer *b) {
  ProgramContext *p = CurrentProgram();
  CallFrame *f = CurrentFrame(p);
  if (!f) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  ++g_rebuildDepth;
  int ok = 1;
  for (;;) {
    std::uint8_t c = 0;
    if (!ReadCodeByte(p, f, &c)) {
      ok = 0;
      break;
    }
    if (c == kItemEnd) break;
    if (c == 0) {
      PostError(4, kMsgBadProgramCode, nullptr, nullptr);
      ok = 0;
      break;
    }
    const ExpressionOpInfo *info = FindExpressionOp(c);
    if (IsExpressionOperator(c)) {
      ok = EmitExpressionOperand(b, c, nullptr);
    } else if (info && info->family == kOpFamilyList) {
      std::uint8_t x = 0, y = 0;
      ok = ReadCodeByte(p, f, &x) && ReadCodeByte(p, f, &y) && EmitExpressionByte(b, c) &&
           EmitExpressionByte(b, x) && EmitExpressionByte(b, y);
    } else if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
      std::uint8_t access = 0;
      Value *array = nullptr, *slot = nullptr;
      std::uint16_t index = 0;
      ok = ReadVariableItem(p, c, &access, &array, &slot, &index, 0) &&
           EmitVariableReference(b, c, index, array, access);
    } else if (c == kOpOutsideCall || c == kOpProgramCall || c == 244) {
      std::uint16_t library = 0, function = 0;
      std::uint32_t offset = 0;
      std::uint8_t n = 0, resultTag = 0;
      std::uint8_t tags[256];
      if (c == kOpOutsideCall) {
        ok = ReadCodeWord(p, f, &library) && ReadCodeWord(p, f, &function);
      } else {
        ok = ReadCodeLong(p, f, &offset);
        if (c == 244) offset += GetU32(f->header);
      }
      ok = ok && ReadCodeByte(p, f, &n) && ReadCodeByte(p, f, &resultTag);
      for (int k = 0; ok && k < n; ++k) ok = ReadCodeByte(p, f, &tags[k]);
      if (ok && c == kOpOutsideCall &&
          (library >= p->libraries.size() ||
           function >= p->libraries[library].functions.size())) {
        PostError(4, kMsgBadProgramCode, nullptr, nullptr);
        ok = 0;
      }
      if (ok)
        ok = EmitExpressionCall(b, c == kOpOutsideCall ? kOpOutsideCall : kOpProgramCall, 0, p,
                                offset, library, function, n, resultTag, tags);
    } else if (c == kCodeConstant) {
      std::uint8_t type = 0;
      std::uint16_t offset = 0;
      ok = ReadCodeByte(p, f, &type) && ReadCodeWord(p, f, &offset);
      if (ok && (type == kTagDecimal || type == kTagLargeInt)) {
        const std::uint8_t *bytes = Constant(f, offset, 8);
        ok = bytes != nullptr;
        if (ok && type == kTagDecimal) {
          double d = GetDouble(bytes);
          ok = EmitExpressionOperand(b, kOperandDecimal, &d);
        } else if (ok) {
          std::int64_t n = GetI64(bytes);
          ok = EmitExpressionOperand(b, kOperandLargeInt, &n);
        }
      } else if (ok && type == kConstantColumnReference) {
        std::string name;
        ok = ColumnReferenceName(p, f, offset, kColumnReferenceNameLimit, &name) &&
             EmitExpressionOperand(b, kOperandName, name.c_str());
      } else if (ok) {
        std::string text;
        ok = ConstantText(p, f, offset, &text);
        if (ok) ok = EmitExpressionOperand(b, type == kTokenIdentifier ? kOperandName : kOperandText,
                                           text.c_str());
      }
    } else if (c == kOpBuiltinCall) {
      std::uint16_t id = 0, row = 0;
      std::uint8_t n = 0;
      ok = ReadCodeWord(p, f, &id) && ReadCodeByte(p, f, &n);
      if (ok && !FindBuiltinRow(id, &row)) {
        PostError(4, kMsgBadProgramCode, nullptr, nullptr);
        ok = 0;
      }
      if (ok) ok = EmitExpressionCall(b, kOpBuiltinCall, row, nullptr, 0, 0, 0, n, 0, nullptr);
    } else if (c == kCodeLine) {
      std::uint16_t line = 0;
      ok = ReadCodeWord(p, f, &line);
      f->line = line;
    } else if (c == kCodeFileNumber) {
      ok = ReadCodeByte(p, f, &f->fileNumber);
    } else if (c == kCodeStatement) {
      ok = EmbeddedSelect(p, f, b);
    } else if (c == kCodeCondition) {
      // nothing
    } else {
      ok = EmitExpressionByte(b, c);
    }
    if (!ok) break;
  }
  --g_rebuildDepth;
  if (ok && g_rebuildDepth == 0 && g_variableItemDepth == 0 && f->inStatement &&
      CurrentFrame(p) == f)
    NextProgramToken();
  return ok;
}

// ReDim variable(n): the current token is ReDim; the variable item follows in the code.
int RedimProgramArray() {
  ProgramContext *p = CurrentProgram();
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  g_openSubscriptSeen = false;
  if (!p || !ParseVariableRef(&array, &slot, &index, 1)) return 0;
  if (!g_openSubscriptSeen || !slot || slot->tag != kStackTagArray) {
    PostError(4, kMsgNotAnArray, nullptr, nullptr);
    return 0;
  }
  // Elements are counted in 16 bits; a size past what one array may hold is refused as
  // out of range rather than taken modulo.
  if (g_openSubscript < 0 || g_openSubscript > kMaxRedimElements) {
    PostError(4, kMsgSubscriptOutOfRange, nullptr, nullptr);
    return 0;
  }
  return ResizeProgramArray(p, slot, static_cast<std::uint16_t>(g_openSubscript));
}

void InstallProgramStreamHooks() {
  ProgramControlHooks control = GetProgramControlHooks();
  control.redimArray = RedimProgramArray;
  SetProgramControlHooks(control);
  SetProgramTokenSource(NextProgramToken);
  SetExpressionRebuilder(RebuildExpressionFromStream);
  ProgramVariableHooks hooks;
  hooks.currentProgram = []() -> void * { return CurrentProgram(); };
  hooks.parseVariableItem = ParseProgramVariableItem;
  SetProgramVariableHooks(hooks);
}

}  // namespace cv

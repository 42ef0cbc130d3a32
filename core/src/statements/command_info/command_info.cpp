// The CommandInfo slot store, the CommandInfo built-in function and the Set Command Info
// statement. The store lives for the whole process: a value stays until it is
// overwritten or cleared, so a program may read a slot long after its event.
#include "statements/command_info/command_info.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/lexer/token.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

// Holds the values that producers leave for a running program and hands out copies of them. Each
// slot owns its value: writers build or duplicate one and pass it to Store, while GetCommandInfo
// gives readers a duplicate. Click points take a detour: SetPendingClickPoints keeps them
// unconverted with their count in slot 0, and ResolvePendingClickPoints fills slots 1, 2, 5 and 6
// when one of these, or the whole list, is first read. InstallCommandInfo connects the function,
// the statement and the dialog hook.
struct Slot {
  Value value{};
  std::uint16_t set = 0;
};

Slot g_slots[kCommandInfoSlots];
Slot g_message;
DblPoint g_pendingPoints[2];
CoordSys g_pendingSystems[2];

Slot *SlotAt(int slot) {
  if (slot == kCommandInfoMessageSlot) return &g_message;
  if (slot >= 0 && slot < kCommandInfoSlots) return &g_slots[slot];
  return nullptr;
}

void Release(Slot *s) {
  FreeValue(&s->value);
  s->value = Value{};
  s->set = 0;
}

// Takes over the value.
void Store(Slot *s, const Value &v) {
  // The old value is freed first, so v must not share storage with it. Callers pass a freshly made
  // value and do not free it afterwards.
  FreeValue(&s->value);
  s->value = v;
  s->set = 1;
}

int EvalCommandInfo(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  Value *argument = BuiltinArgument(top, row, 1);
  std::int32_t slot = 0;
  if (!IsNumberTag(argument->tag) || !ValueToLong(argument, &slot)) return PostBadArgument(row, 1);
  Value out{};
  // Slot 0 is the internal click count and is refused to programs. A slot that is not set fails
  // with the same range error as a number that does not exist.
  if (slot == 0 || !GetCommandInfo(&out, slot)) {
    FreeValue(&out);
    // The one argument is the slot number.
    PostError(4, kMsgArgumentOutOfRange, row->name, ArgumentNumberTexts[1]);
    return 0;
  }
  Value *result = BuiltinResultSlot(top, row);
  FreeValue(result);
  *result = out;
  return 1;
}

int RunSetCommandStatement(int) {
  NextToken();  // past "command"
  if (!ExpectKeyword(kKwInfo)) return 0;
  for (;;) {
    std::int32_t slot = 0;
    if (!ParseLongClause(&slot)) return 0;
    // While compiling, the number is not checked, so it must not index g_slots; the value is only
    // freed then. At run time each pair is stored before the next is parsed, so earlier pairs stay
    // when a later one fails.
    if ((slot < 1 || slot > 31) && !IsCompileMode()) {
      PostError(4, kMsgBadCommandInfoSlot, nullptr, nullptr);
      return 0;
    }
    if (!ExpectKeyword(kKwTo)) return 0;
    Value v{};
    if (!EvaluateClauseValue(&v, 0)) return 0;
    if (IsCompileMode()) FreeValue(&v);
    else Store(&g_slots[slot], v);
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

}  // namespace

int SetCommandInfo(int slot, unsigned tag, ...) {
  Slot *s = SlotAt(slot);
  if (!s) return 0;
  va_list args;
  va_start(args, tag);
  Value v{};
  // The tag decides how the arguments are read, so their types must match it. On failure the slot
  // keeps its old value.
  const int ok = MakeValueV(&v, tag, args);
  va_end(args);
  if (!ok) {
    FreeValue(&v);
    return 0;
  }
  Store(s, v);
  return 1;
}

int SetCommandInfoValue(int slot, const Value *value) {
  Slot *s = SlotAt(slot);
  if (!s || !value) return 0;
  Value v{};
  if (!DuplicateValue(&v, value)) return 0;
  Store(s, v);
  return 1;
}

void SetHotlinkCommandInfo(std::int64_t windowId, const char *tableName, std::int32_t rowId, int layerId,
                           const char *target) {
  // Window ids are pointer-wide: an Integer while the id fits, as the window handlers give it.
  if (windowId >= INT32_MIN && windowId <= INT32_MAX) SetCommandInfo(17, kTagInteger, static_cast<int>(windowId));
  else SetCommandInfo(17, kTagLargeInt, windowId);
  char name[32] = "";
  if (tableName) std::strncpy(name, tableName, sizeof name - 1);
  SetCommandInfo(18, kTagChar, name);
  SetCommandInfo(19, kTagInteger, static_cast<int>(rowId));
  SetCommandInfo(20, kTagInteger, layerId);
  SetCommandInfo(21, kTagChar, target ? target : "");
}

void ClearCommandInfo() {
  for (int i = 1; i <= 15; ++i) Release(&g_slots[i]);
}

void ClearCommandInfoSlot(int slot) {
  if (slot == 0) return;
  if (Slot *s = SlotAt(slot)) Release(s);
}

// What out held is overwritten without being freed, so it must own nothing on entry; the caller
// frees the copy.
int GetCommandInfo(Value *out, int slot) {
  *out = Value{};
  Slot *s = SlotAt(slot);
  if (!s || slot == 0) return 0;
  if (slot == 1 || slot == 2 || slot == 5 || slot == 6) ResolvePendingClickPoints();
  if (s->value.tag != kTagNone && !DuplicateValue(out, &s->value)) return 0;
  return s->set;
}

void SetPendingClickPoints(int count, const DblPoint points[2], const CoordSys systems[2]) {
  if (count < 1 || count > 2) return;
  for (int i = 0; i < count; ++i) {
    g_pendingPoints[i] = points[i];
    g_pendingSystems[i] = systems[i];
  }
  SetCommandInfo(0, kTagInteger, count);
}

void ResolvePendingClickPoints() {
  const int count = g_slots[0].value.tag == kTagInteger ? g_slots[0].value.u.integer : 0;
  if (count != 1 && count != 2) return;
  CoordSys current;
  GetCurrentCoordSys(&current);
  for (int i = 0; i < count; ++i) {
    // Through the internal grid of the window's system and the transform between the two.
    IntPoint p;
    CoordsToIntPoints(&g_pendingPoints[i], &p, &g_pendingSystems[i], 1);
    CoordTransform t;
    InitCoordTransform(&t, &g_pendingSystems[i], &current);
    TransformPointsForward(&p, &p, &t, 1);
    DblPoint d;
    IntPointsToCoords(&p, &d, &current, 1);
    SetCommandInfo(i == 0 ? 1 : 5, kTagFloat, d.x);
    SetCommandInfo(i == 0 ? 2 : 6, kTagFloat, d.y);
  }
  // With the count back at 0 the points are converted once: a later change of the coordinate
  // system does not alter them, and a value written to slot 1 afterwards is not replaced.
  g_slots[0].value.u.integer = 0;
}

// Unset slots add their comma too, so position tells the slot: with only slots 1 and 3 set, to
// texts 7 and 9, the result is "7,,9" once trailing commas go.
void FormatCommandInfoList(char *buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  ResolvePendingClickPoints();
  int used = 0;
  for (int i = 1; i <= 15 && used < size - 1; ++i) {
    if (g_slots[i].set) {
      ValueToText(&g_slots[i].value, buffer + used, size - used, -1);
      used += static_cast<int>(std::strlen(buffer + used));
    }
    if (used < size - 1) {
      buffer[used++] = ',';
      buffer[used] = '\0';
    }
  }
  while (used > 0 && buffer[used - 1] == ',') buffer[--used] = '\0';
}

void FreeCommandInfo() {
  for (Slot &s : g_slots) Release(&s);
  Release(&g_message);
}

namespace {

// A menu command's dialog left with OK or Cancel: slot 1 says which, as after a Dialog
// statement (slot 0 holds no click points then).
void NoteMenuDialogOutcome(int accepted) {
  SetCommandInfo(1, kTagLogical, accepted ? 1 : 0);
  // A click count left in slot 0 would make the next read of slot 1 replace the outcome with a
  // coordinate.
  SetCommandInfo(0, kTagInteger, 0);
}

}  // namespace

void InstallCommandInfo() {
  // The hooks are read, changed and written back so that the other members keep their handlers.
  ProgramControlHooks hooks = GetProgramControlHooks();
  hooks.noteDialogOutcome = NoteMenuDialogOutcome;
  SetProgramControlHooks(hooks);
  const int row = FindBuiltinRow("CommandInfo");
  if (row >= 0) RegisterBuiltinHandler(row, EvalCommandInfo);
  RegisterStatementHandler(kDispatchSet, kKwCommand, RunSetCommandStatement,
                           kHandlerParsesInCompileMode);
}

}  // namespace cv

// The CommandInfo slots, the statement that lets a program write them (Set Command Info
// slot To value [, slot To value ...]) and the CommandInfo() function that reads them.
// Producers clear slots 1..15 when an event starts a fresh set, fill theirs, then call
// the programs' handlers; values stay until overwritten, so a program may read a slot
// long after the event.
#include <cstdarg>
#include <cstring>
#include <string>

#include "builtin_table.h"
#include "command_info.h"
#include "error_stack.h"
#include "expression.h"
#include "interpreter.h"
#include "keywords.h"
#include "clause_parsers.h"
#include "mbstring.h"
#include "token.h"

namespace cv {

namespace {

struct Slot {
  Value value{};
  int set = 0;
};
Slot g_slots[kCommandInfoSlots];
Slot g_special;
PendingPointResolver g_resolver = nullptr;

Slot *SlotOf(int slot) {
  if (slot >= 0 && slot < kCommandInfoSlots) return &g_slots[slot];
  if (slot == kCommandInfoSpecialSlot) return &g_special;
  return nullptr;
}

void Clear(Slot *s) {
  FreeValue(&s->value);
  s->value = Value{};
  s->set = 0;
}

void ResolvePendingPoints() {
  std::int32_t pending = 0;
  if (!g_slots[0].set || !ValueToLong(&g_slots[0].value, &pending) || pending <= 0) return;
  if (g_resolver) g_resolver();
}

// Set Command Info: the current token is Command.
int RunSetCommandInfoStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwInfo)) return 0;
  for (;;) {
    std::int32_t slot = 0;
    if (!ParseLongClause(&slot)) return 0;
    if (slot < 1 || slot >= kCommandInfoSlots) {
      PostError(4, kMsgBadCommandInfoSlot, std::to_string(slot).c_str(), nullptr);
      return 0;
    }
    if (!ExpectKeyword(kKwTo)) return 0;
    Value v{};
    if (!ParseExpressionValue(&v, 0)) return 0;
    SetCommandInfoValue(slot, &v);
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

// CommandInfo(slot): a copy of a slot that holds something.
int EvalCommandInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int16_t slot = 0;
  if (!ValueToShort(arg, &slot)) return PostBadArgument(row, 1);
  Value v{};
  if (slot == 0 || !GetCommandInfo(&v, slot)) {
    FreeValue(&v);
    return PostArgumentOutOfRange(row, 1);
  }
  FreeValue(arg);
  *arg = v;
  return 1;
}

}  // namespace

int SetCommandInfoValue(int slot, Value *value) {
  Slot *s = SlotOf(slot);
  if (!s || !value) {
    if (value) FreeValue(value);
    return 0;
  }
  Clear(s);
  s->value = *value;
  *value = Value{};
  s->set = 1;
  return 1;
}

int SetCommandInfo(int slot, unsigned tag, ...) {
  if (!SlotOf(slot)) return 0;
  Value v{};
  va_list args;
  va_start(args, tag);
  int ok = MakeValueV(&v, tag, args);
  va_end(args);
  if (!ok) return 0;
  return SetCommandInfoValue(slot, &v);
}

void ClearCommandInfo() {
  for (int i = 1; i <= 15; ++i) Clear(&g_slots[i]);
}

void ClearCommandInfoSlot(int slot) {
  if (slot == 0) return;
  if (Slot *s = SlotOf(slot)) Clear(s);
}

int GetCommandInfo(Value *out, int slot) {
  *out = Value{};
  if (slot <= 0) return 0;
  Slot *s = SlotOf(slot);
  if (!s) return 0;
  if (slot == 1 || slot == 2 || slot == 5 || slot == 6) ResolvePendingPoints();
  if (!s->set) return 0;
  if (!DuplicateValue(out, &s->value)) {
    *out = Value{};
    return 0;
  }
  return 1;
}

void FreeCommandInfo() {
  for (Slot &s : g_slots) Clear(&s);
  Clear(&g_special);
}

void SetPendingPointResolver(PendingPointResolver resolver) { g_resolver = resolver; }

void FormatCommandInfoList(char *buffer, int size) {
  if (!buffer || size <= 0) return;
  ResolvePendingPoints();
  std::string list;
  for (int i = 1; i <= 15; ++i) {
    if (g_slots[i].set) {
      char text[1024] = "";
      ValueToText(&g_slots[i].value, text, sizeof text, -1);
      list += text;
    }
    list += ',';
    if (list.size() >= static_cast<std::size_t>(size)) break;
  }
  while (!list.empty() && list.back() == ',') list.pop_back();
  strcpyn(buffer, list.c_str(), static_cast<std::size_t>(size));
}

void InstallCommandInfo() {
  RegisterStatementHandler(kDispatchSet, kKwCommand, RunSetCommandInfoStatement);
  int row = FindBuiltinRow("CommandInfo");
  if (row >= 0) RegisterBuiltinHandler(row, EvalCommandInfo);
}

}  // namespace cv

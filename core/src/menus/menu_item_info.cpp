// MenuItemInfoByHandler and MenuItemInfoByID: an item found by the command it sends (a
// command number or a program's procedure) or by its ID, and one of its nine attributes.
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "menus/menu_records.h"
#include "language/programs/programs.h"
#include "foundation/value.h"
#include "foundation/value_slot.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kRowMenuItemInfoByHandler = 141;
constexpr int kRowMenuItemInfoById = 142;

// The command a procedure name stands for: the running program's own, else any loaded
// program's.
bool CommandOfName(const char *name, std::uint32_t *command) {
  ProgramContext *running = CurrentProgram();
  int any = 0;
  for (int id = kFirstCustomCommand; id < 65535; ++id) {
    ProgramContext *owner = nullptr;
    std::uint32_t offset = 0;
    if (!GetCustomCommand(id, &owner, &offset)) continue;
    std::uint32_t named = 0;
    if (!FindProgramProcedure(owner, name, &named) || named != offset) continue;
    if (owner == running) {
      *command = static_cast<std::uint32_t>(id);
      return true;
    }
    if (!any) any = id;
  }
  if (!any) return false;
  *command = static_cast<std::uint32_t>(any);
  return true;
}

void Answer(Value *slot, const MenuItemRecord &item, int code) {
  char text[256];
  switch (code) {
    case 1: SlotLogical(slot, (item.flags & kMenuItemEnabled) != 0); break;
    case 2: SlotLogical(slot, (item.flags & kMenuItemChecked) != 0); break;
    case 3: SlotLogical(slot, (item.flags & (kMenuItemCheckable | kMenuItemToggleText)) != 0); break;
    case 4: SlotLogical(slot, (item.flags & kMenuItemToggleText) != 0); break;
    case 5: FormatAcceleratorText(item, text, 80); SlotText(slot, text); break;
    case 6: FormatMenuItemDefinition(item, text, sizeof text); SlotText(slot, text); break;
    case 7: GetMenuItemHelpText(item, text, 120); SlotText(slot, text); break;
    case 8: SlotInteger(slot, static_cast<std::int32_t>(item.commandId)); break;
    default: SlotInteger(slot, item.itemId); break;
  }
}

int EvalMenuItemInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  const bool byHandler = BuiltinRowIndex(row) == kRowMenuItemInfoByHandler;
  std::uint32_t id = 0;
  std::string shown;
  if (byHandler && IsStringTag(slot->tag)) {
    char name[32] = {};
    strcpyn(name, GetValueString(slot) ? GetValueString(slot) : "", sizeof name);
    std::string trimmed = name;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (!CommandOfName(trimmed.c_str(), &id)) {
      PostError(4, kMsgUnknownProcedure, trimmed.c_str(), nullptr);
      return 0;
    }
    shown = trimmed;
  } else {
    std::int32_t n = 0;
    if (!ValueToLong(slot, &n)) return PostBadArgument(row, 1);
    id = byHandler ? static_cast<std::uint32_t>(n) : static_cast<std::uint16_t>(n);
    shown = std::to_string(byHandler ? n : static_cast<std::uint16_t>(n));
  }
  if (code < 1 || code > 9) return PostArgumentOutOfRange(row, 2);
  const MenuRecord *record = nullptr;
  int position = -1;
  if (!FindMenuItem(byHandler ? 1 : 2, id, &record, &position)) {
    PostError(4, byHandler ? kMsgNoMenuItemWithHandler : kMsgNoMenuItemWithId, shown.c_str(), nullptr);
    return 0;
  }
  Answer(slot, record->items[static_cast<std::size_t>(position)], code);
  return 1;
}

}  // namespace

void InstallMenuItemInfo() {
  RegisterBuiltinHandler(kRowMenuItemInfoByHandler, EvalMenuItemInfo);
  RegisterBuiltinHandler(kRowMenuItemInfoById, EvalMenuItemInfo);
}

}  // namespace cv

// Shortcut menus: the menus 16..27 a window type shows on a right-click (16 standing in for
// a type whose own is not defined). Showing one numbers its items as a popup does (sub-menus
// continue the count, separators take none); choosing an item by its number sends its
// command to the front window as a menu-bar click would, with its item ID as CommandInfo 8.
#include <string>
#include <vector>

#include "statements/command_info/command_info.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "menus/menu_records.h"
#include "foundation/message_ids.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "foundation/res_string.h"
#include "menus/shortcut_menus.h"
#include "language/statements/statement_files.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

constexpr int kCommandInfoItemId = 8;

struct ShortcutState {
  std::uint32_t current = 0;  // the menu shown last
  std::vector<ShortcutEntry> shown;
  bool open = false;          // shown and neither chosen from nor dismissed yet
};

ShortcutState &Shortcuts() {
  static ShortcutState *s = new ShortcutState;
  return *s;
}

void Build(const MenuRecord *record, int depth, int *counter, std::vector<ShortcutEntry> *out) {
  if (!record || depth > 8) return;
  if (!record->items.empty() && (record->items[0].flags & kMenuItemSeparator)) return;
  for (const MenuItemRecord &item : record->items) {
    ShortcutEntry e;
    e.depth = depth;
    if (item.flags & kMenuItemSeparator) {
      e.separator = true;
      out->push_back(e);
      continue;
    }
    e.text = item.altShown ? item.text2 : item.text;
    e.help = item.help;
    e.popupItemId = (*counter)++;
    if (item.flags & kMenuItemSubMenu) {
      const MenuRecord *sub = FindMenuRecord(item.commandId);
      if (!sub) continue;
      e.subMenu = true;
      out->push_back(e);
      Build(sub, depth + 1, counter, out);
      continue;
    }
    e.command = item.commandId;
    e.itemId = item.itemId;
    // Built-in commands show their state now; programs' commands stay as defined.
    e.enabled = item.commandId >= kFirstCustomCommand ? (item.flags & kMenuItemEnabled) != 0
                                                        : IsMenuCommandShownEnabled(item.commandId) != 0;
    e.checked = (item.flags & (kMenuItemCheckable | kMenuItemToggleText)) && (item.flags & kMenuItemChecked);
    out->push_back(e);
  }
}

}  // namespace

std::uint32_t ShortcutMenuIdOfWindow(FwObject window) {
  int type = 0;
  if (!window || !GetWindowTypeAndData(window, &type, nullptr)) return 0;
  switch (type) {
    case kWinMap: return 17;
    case kWinBrowser: return 18;
    case kWinLayout: return 19;
    case kWinGraph: return 20;
    case kWinLexaform: return 21;
    case kWinCartLegend: return 23;
    case kWin3DMap: return 25;
    case 8: return 26;
    case kWinStatistics: return 27;
    default: return 0;
  }
}

void BuildShortcutMenus() {
  if (FindMenuRecord(kFirstShortcutMenuId) || !ResStringExists(kMsgBuiltinShortcutMenus)) return;
  RunStatementQuiet(LoadResString(kMsgBuiltinShortcutMenus), 0);
  ClearErrors();
}

const std::vector<ShortcutEntry> *ShowShortcutMenu(FwObject window) {
  ShortcutState &s = Shortcuts();
  s.shown.clear();
  s.current = 0;
  s.open = false;
  std::uint32_t id = ShortcutMenuIdOfWindow(window);
  if (!id) return nullptr;
  SyncMenuItemsWithCommands();
  if (!FindMenuRecord(id)) id = kFirstShortcutMenuId;
  const MenuRecord *record = FindMenuRecord(id);
  if (!record) return nullptr;
  int counter = 1;
  Build(record, 0, &counter, &s.shown);
  s.current = id;
  s.open = true;
  return &s.shown;
}

std::uint32_t CurrentShortcutMenu() { return Shortcuts().current; }

int ChooseShortcutItem(int popupItemId) {
  ShortcutState &s = Shortcuts();
  for (const ShortcutEntry &e : s.shown) {
    if (e.separator || e.subMenu || e.popupItemId != popupItemId) continue;
    if (!e.enabled) return 0;  // a greyed item cannot be chosen
    s.open = false;
    ClearCommandInfo();
    SetCommandInfo(kCommandInfoItemId, kTagSmallInt, static_cast<int>(e.itemId));
    const ProgramControlHooks hooks = GetProgramControlHooks();
    return hooks.runMenuCommand ? hooks.runMenuCommand(static_cast<long>(e.command))
                                : PostMenuCommandNotAvailable(static_cast<long>(e.command));
  }
  return 0;
}

bool IsShortcutMenuOpen() { return Shortcuts().open; }
const std::vector<ShortcutEntry> &ShortcutMenuEntries() { return Shortcuts().shown; }
void DismissShortcutMenu() { Shortcuts().open = false; }

int FindShortcutItem(const char *text) {
  if (!text) return 0;
  auto shown = [](const std::string &item) {
    std::string out;
    for (char c : item) {
      if (c == '\t') break;
      if (c != '&') out += c;
    }
    return out;
  };
  for (const ShortcutEntry &e : Shortcuts().shown)
    if (!e.separator && !e.subMenu && StringsEqualNoCase(shown(e.text).c_str(), text)) return e.popupItemId;
  return 0;
}

}  // namespace cv

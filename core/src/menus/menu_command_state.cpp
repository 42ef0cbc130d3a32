// Command states on the menu records: enabling, checking and retexting every item bound to
// a command (and the framework's record of the command, which ButtonPads and the windows'
// own menus read), the item finders of the menu queries, and Run Menu Command ID.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "menus/button_pads.h"
#include "statements/command_info/command_info.h"
#include "foundation/mbstring.h"
#include "tables/edits/edit_store.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "foundation/value.h"
#include "windows/tool_windows/info_window.h"

namespace cv {

namespace {
constexpr int kCommandInfoMenuItem = 8;  // the menu item chosen
}  // namespace


namespace {

bool BoundTo(const MenuItemRecord &item, std::uint32_t commandId) {
  return commandId && item.commandId == commandId && !(item.flags & kMenuItemSubMenu);
}

bool BoundToCommand(const MenuItemRecord &item) {
  return item.commandId && !(item.flags & kMenuItemSubMenu) && !(item.flags & kMenuItemSeparator);
}

void ApplyOp(MenuItemRecord &item, const char *text, int op) {
  switch (op) {
    case 1:
      if (IsMenuCommandAvailable(item.commandId)) item.flags |= kMenuItemEnabled;
      break;
    case 2: item.flags &= ~kMenuItemEnabled; break;
    case 3:
    case 4:
      if (item.flags & (kMenuItemCheckable | kMenuItemToggleText)) {
        if (op == 3) item.flags |= kMenuItemChecked;
        else item.flags &= ~kMenuItemChecked;
        if (item.flags & kMenuItemToggleText) item.altShown = op == 4 ? 1 : 0;
      }
      break;
    case 5: {
      char *shown = item.altShown ? item.text2 : item.text;
      strcpyn(shown, text ? text : "", 81);
      break;
    }
    default: break;
  }
}

// The enabled states given while the items' updates are held, in the order given (the
// last one per command holds).
bool g_deferEnabling = false;
std::vector<std::pair<std::uint32_t, bool>> g_deferredEnabling;

// The states commands were given while the menus wait for their first use, to be shown
// by the items and buttons once they exist: per command the last of each kind, with the
// order they were given in (a toggle item's text goes to the text shown when it came).
struct PendingCommandState {
  int enableAt = 0, checkAt = 0, textAt = 0, ellipsisAt = 0;  // 0: none given
  bool enabled = true, checked = false, ellipsis = false;
};

// The start and every table opened or closed give hundreds of states before the menus are
// used: the built-in commands find their entry by their number, the programs' by a hash.
struct PendingStates {
  static constexpr std::uint32_t kDirectCommands = 2600;
  std::vector<std::pair<std::uint32_t, PendingCommandState>> entries;
  std::vector<std::uint16_t> direct;  // entry + 1 per built-in command, 0: none
  std::unordered_map<std::uint32_t, std::size_t> others;
  // The texts given, by command (few commands are given one).
  std::unordered_map<std::uint32_t, std::string> texts;

  PendingCommandState &operator[](std::uint32_t commandId) {
    const bool isDirect = commandId < kDirectCommands;
    if (isDirect) {
      if (direct.empty()) direct.assign(kDirectCommands, 0);
      if (direct[commandId]) return entries[direct[commandId] - 1u].second;
    } else {
      auto it = others.find(commandId);
      if (it != others.end()) return entries[it->second].second;
    }
    const std::size_t at = entries.size();
    entries.emplace_back(commandId, PendingCommandState{});
    if (isDirect) direct[commandId] = static_cast<std::uint16_t>(at + 1);
    else others.emplace(commandId, at);
    return entries.back().second;
  }
  void clear() {
    for (const auto &entry : entries)
      if (entry.first < kDirectCommands) direct[entry.first] = 0;
    entries.clear();
    others.clear();
    texts.clear();
  }
};
PendingStates g_pending;
int g_pendingCount = 0;

PendingCommandState &Pending(std::uint32_t commandId) { return g_pending[commandId]; }

void ApplyMenuOp(std::uint32_t commandId, const char *text, int op) {
  ForEachMenuRecord(1, [&](MenuRecord *r) {
    for (MenuItemRecord &item : r->items)
      if (BoundTo(item, commandId)) ApplyOp(item, text, op);
  });
}

// The shown text of an item text written in the definition grammar.
std::string ShownText(const char *text) {
  MenuItemRecord parsed;
  ParseMenuItem(text ? text : "", &parsed, 0);
  return parsed.altShown ? parsed.text2 : parsed.text;
}

// The item with that ID: the running program's own first, else one without an owner (or
// any while no program runs); items of other programs are not seen.
bool FindById(std::uint16_t itemId, MenuRecord **record, int *position) {
  ProgramContext *running = CurrentProgram();
  MenuRecord *fallbackRecord = nullptr;
  int fallbackPosition = -1;
  for (int i = 0; i < kMenuSlotCount; ++i) {
    MenuRecord *r = GetMenuSlot(i);
    if (!r) continue;
    for (std::size_t k = 0; k < r->items.size(); ++k) {
      const MenuItemRecord &item = r->items[k];
      if (item.itemId != itemId || itemId == 0) continue;
      if (running && item.owner == running) {
        *record = r;
        *position = static_cast<int>(k);
        return true;
      }
      if (!fallbackRecord && (!item.owner || !running)) {
        fallbackRecord = r;
        fallbackPosition = static_cast<int>(k);
      }
    }
  }
  *record = fallbackRecord;
  *position = fallbackPosition;
  return fallbackRecord != nullptr;
}

}  // namespace

// The commands' states are kept by the framework (the window handlers set them there as
// their window comes to the front or changes); the items bound to a command show them.
void FollowUndoCommand() {
  // Undo follows the last table operation at once: enabled while it can be undone (or
  // redone), named after it ("Undo Update", "Redo Update"); and while values typed into the
  // Info window are not written yet, which it takes back from the boxes.
  const InfoWindowRecord *info = GetInfoRecord();
  const bool typed = info && InfoHoldsTypedValues(info->table);
  EnableFwMenuCommand(kUndoCommand, UndoCommandEnabled() || typed ? 1 : 0);
  // What Undo takes back then is the typing, not the table's last operation: the item says
  // so rather than naming an operation it leaves alone.
  char typedText[80] = "";
  if (typed) OperationStatusText(typedText, sizeof typedText, kOperationEdit, 0);
  const char *text = typed ? typedText : UndoCommandText();
  const char *shown = GetFwMenuCommandText(kUndoCommand);
  if (text && *text && (!shown || std::strcmp(shown, text) != 0)) SetFwMenuCommandText(kUndoCommand, text);
}

void SyncMenuItemsWithCommands() {
  FollowUndoCommand();
  RefreshWindowList();
  if (AreMenusPending()) return;
  RefreshRecentFilesItems();
  ForEachMenuRecord(1, [](MenuRecord *r) {
    for (MenuItemRecord &item : r->items) {
      if (!BoundToCommand(item)) continue;
      if (IsMenuCommandShownEnabled(item.commandId)) item.flags |= kMenuItemEnabled;
      else item.flags &= ~kMenuItemEnabled;
      // The window list's items carry their own check mark: the front window's.
      const bool listed = item.window != 0 || item.commandId == 614;
      if ((item.flags & (kMenuItemCheckable | kMenuItemToggleText)) && !listed) {
        const bool checked = IsFwMenuCommandChecked(item.commandId) != 0;
        if (checked) item.flags |= kMenuItemChecked;
        else item.flags &= ~kMenuItemChecked;
        if (item.flags & kMenuItemToggleText) item.altShown = checked ? 0 : 1;
      }
      const char *text = GetFwMenuCommandText(item.commandId);
      if (text && *text) strcpyn(item.altShown ? item.text2 : item.text, text, sizeof item.text);
    }
  });
}

// An item that joins the menus brings its command's state as written in its definition:
// "(" starts the command disabled, "!+" checked. When the menus are built on first use, a
// state given to the command since the start came later than the definition would have
// and stays.
void NoteItemCommandState(const MenuItemRecord &item) {
  if (!BoundToCommand(item)) return;
  if (!(item.flags & kMenuItemEnabled) && !WasFwMenuCommandEnableGiven(item.commandId))
    EnableFwMenuCommand(item.commandId, 0);
  if ((item.flags & (kMenuItemCheckable | kMenuItemToggleText)) && (item.flags & kMenuItemChecked) &&
      !WasFwMenuCommandCheckGiven(item.commandId))
    CheckFwMenuCommand(item.commandId, 1);
}

void NotePendingEllipsis(std::uint32_t commandId, int add) {
  PendingCommandState &p = Pending(commandId);
  p.ellipsisAt = ++g_pendingCount;
  p.ellipsis = add != 0;
}

void NotePendingCommandState(std::uint32_t commandId, int what, int state) {
  PendingCommandState &p = Pending(commandId);
  if (what == 2) {
    p.enableAt = ++g_pendingCount;
    p.enabled = state != 0;
  } else if (what == 1) {
    p.checkAt = ++g_pendingCount;
    p.checked = state != 0;
  }
}

void ApplyPendingCommandStates() {
  struct Step {
    int at;
    std::uint32_t command;
    int kind;  // 0 enable, 1 check, 2 text, 3 ellipsis
  };
  std::vector<Step> steps;
  for (const auto &[command, p] : g_pending.entries) {
    if (p.enableAt) steps.push_back({p.enableAt, command, 0});
    if (p.checkAt) steps.push_back({p.checkAt, command, 1});
    if (p.textAt) steps.push_back({p.textAt, command, 2});
    if (p.ellipsisAt) steps.push_back({p.ellipsisAt, command, 3});
  }
  std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.at < b.at; });
  for (const Step &step : steps) {
    const PendingCommandState &p = g_pending[step.command];
    const auto pad = static_cast<std::uint16_t>(step.command);
    switch (step.kind) {
      case 0:
        ApplyMenuOp(step.command, nullptr, p.enabled ? 1 : 2);
        EnablePadButtonsByCommand(pad, p.enabled ? 1 : 0);
        break;
      case 1:
        ApplyMenuOp(step.command, nullptr, p.checked ? 3 : 4);
        CheckPadButtonsByCommand(pad, p.checked ? 1 : 0);
        break;
      case 2: ApplyMenuOp(step.command, g_pending.texts[step.command].c_str(), 5); break;
      default: EditItemEllipsis(step.command, p.ellipsis ? 1 : 0); break;
    }
  }
  DropPendingCommandStates();
}

void DropPendingCommandStates() {
  g_pending.clear();
  g_pendingCount = 0;
}

void DeferItemEnabling(int on) {
  if (on) {
    g_deferEnabling = true;
    return;
  }
  g_deferEnabling = false;
  if (g_deferredEnabling.empty()) return;
  // By command, the last state given to each first among its equals.
  auto &given = g_deferredEnabling;
  std::stable_sort(given.begin(), given.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i + 1 < given.size() && given[i + 1].first == given[i].first) continue;
    given[kept++] = given[i];
  }
  given.resize(kept);
  // One walk over the items for every command given a state while held.
  ForEachMenuRecord(1, [&](MenuRecord *r) {
    for (MenuItemRecord &item : r->items) {
      if (!item.commandId || (item.flags & kMenuItemSubMenu)) continue;
      auto it = std::lower_bound(given.begin(), given.end(), item.commandId,
                                 [](const auto &e, std::uint32_t id) { return e.first < id; });
      if (it != given.end() && it->first == item.commandId) ApplyOp(item, nullptr, it->second ? 1 : 2);
    }
  });
  given.clear();  // the room stays for the next hold
}

void EnableMenuCommand(std::uint32_t commandId, int enabled) {
  if (AreMenusPending()) {
    PendingCommandState &p = Pending(commandId);
    p.enableAt = ++g_pendingCount;
    p.enabled = enabled != 0;
    EnableFwMenuCommand(commandId, enabled);
    return;
  }
  if (g_deferEnabling) {
    if (commandId) g_deferredEnabling.emplace_back(commandId, enabled != 0);
  } else {
    ApplyMenuOp(commandId, nullptr, enabled ? 1 : 2);
  }
  EnableFwMenuCommand(commandId, enabled);
  EnablePadButtonsByCommand(static_cast<std::uint16_t>(commandId), enabled);
}

void CheckMenuCommand(std::uint32_t commandId, int checked) {
  if (AreMenusPending()) {
    PendingCommandState &p = Pending(commandId);
    p.checkAt = ++g_pendingCount;
    p.checked = checked > 0;
    CheckFwMenuCommand(commandId, checked > 0 ? 1 : 0);
    return;
  }
  ApplyMenuOp(commandId, nullptr, checked > 0 ? 3 : 4);
  CheckFwMenuCommand(commandId, checked > 0 ? 1 : 0);
  CheckPadButtonsByCommand(static_cast<std::uint16_t>(commandId), checked > 0 ? 1 : 0);
}

void SetMenuItemText(std::uint32_t commandId, const char *text) {
  const std::string shown = ShownText(text);
  if (AreMenusPending()) {
    PendingCommandState &p = Pending(commandId);
    p.textAt = ++g_pendingCount;
    g_pending.texts[commandId] = shown;
    // A text replaces the one the dots were added to or taken from.
    p.ellipsisAt = 0;
    SetFwMenuCommandText(commandId, shown.c_str());
    return;
  }
  ApplyMenuOp(commandId, shown.c_str(), 5);
  SetFwMenuCommandText(commandId, shown.c_str());
}

int IsMenuCommandChecked(std::uint32_t commandId) {
  if (commandId && IsFwMenuCommandChecked(commandId)) return 1;
  int checked = 0;
  ForEachMenuRecord(1, [&](MenuRecord *r) {
    for (const MenuItemRecord &item : r->items)
      if (BoundTo(item, commandId) && (item.flags & kMenuItemChecked)) checked = 1;
  });
  return checked;
}

namespace {

// A program's Enable or Disable of a command (Alter Menu Item). A command with a place in
// the state table is enabled by its rules (tables open, the window in front): Disable
// greys it, and Enable gives back only what the rules gave, so that a program never makes
// a command that cannot run now clickable. Other commands take the program's state.
void ProgramEnableCommand(std::uint32_t command, int enable) {
  if (MenuCommandSlot(command) < 0) {
    EnableMenuCommand(command, enable);
    return;
  }
  int before = 0;
  const int off = IsFwMenuCommandProgramOff(command, &before);
  if (enable) {
    if (off) EnableMenuCommand(command, before);
    return;
  }
  if (!off) before = IsFwMenuCommandEnabled(command);
  EnableMenuCommand(command, 0);
  MarkFwMenuCommandProgramOff(command, before);
}

}  // namespace

int AlterMenuItemState(int mode, std::uint32_t id, const char *text, int op) {
  if (mode == 2) {
    MenuRecord *r = nullptr;
    int position = -1;
    if (!FindById(static_cast<std::uint16_t>(id), &r, &position)) return 0;
    MenuItemRecord &item = r->items[static_cast<std::size_t>(position)];
    // An item bound to a command shows the command's state: the state goes to the command.
    if (op >= 1 && op <= 4 && BoundToCommand(item)) {
      const std::uint32_t command = item.commandId;
      if (op <= 2) ProgramEnableCommand(command, op == 1);
      else CheckMenuCommand(command, op == 3);
      return 1;
    }
    if (op == 5) ApplyOp(item, ShownText(text).c_str(), 5);
    else ApplyOp(item, nullptr, op);
    return 1;
  }
  switch (op) {
    case 1: case 2: ProgramEnableCommand(id, op == 1); break;
    case 3: case 4: CheckMenuCommand(id, op == 3); break;
    case 5: SetMenuItemText(id, text); break;
    default: return 0;
  }
  return 1;
}

int FindMenuItem(int mode, std::uint32_t id, const MenuRecord **record, int *position) {
  SyncMenuItemsWithCommands();
  *record = nullptr;
  *position = -1;
  if (mode == 2) {
    MenuRecord *r = nullptr;
    if (!IsMenuBarShown() || !FindById(static_cast<std::uint16_t>(id), &r, position)) return 0;
    *record = r;
    return 1;
  }
  for (int i = 0; i < kMenuSlotCount; ++i) {
    const MenuRecord *r = GetMenuSlot(i);
    if (!r) continue;
    for (std::size_t k = 0; k < r->items.size(); ++k) {
      if (BoundTo(r->items[k], id)) {
        *record = r;
        *position = static_cast<int>(k);
        return 1;
      }
    }
  }
  return 0;
}

int RunMenuItemById(std::uint16_t itemId, int *result) {
  *result = 0;
  SyncMenuItemsWithCommands();
  MenuRecord *r = nullptr;
  int position = -1;
  if (!FindById(itemId, &r, &position)) return 0;
  const MenuItemRecord &item = r->items[static_cast<std::size_t>(position)];
  if (item.flags & kMenuItemSubMenu) return 0;
  // A disabled item does nothing, as a click on it does.
  if (!(item.flags & kMenuItemEnabled) || !IsMenuCommandShownEnabled(item.commandId)) {
    *result = 1;
    return 1;
  }
  // The handler hears which item was chosen (CommandInfo 8, the other places empty), as
  // from the shortcut menus.
  ClearCommandInfo();
  SetCommandInfo(kCommandInfoMenuItem, kTagSmallInt, static_cast<int>(item.itemId));
  const ProgramControlHooks hooks = GetProgramControlHooks();
  *result = hooks.runMenuCommand ? hooks.runMenuCommand(static_cast<long>(item.commandId))
                                 : PostMenuCommandNotAvailable(static_cast<long>(item.commandId));
  return 1;
}

}  // namespace cv

// The 96 menu slots and the operations on them: defining and restoring menus and the bar,
// finding menus by id and name, adding, removing and altering items. Slot 0 is the bar,
// slots 1..31 the menus of those ids, 32..95 every other id. Defaults are copies of all
// slots taken once after the menu definition file defined a bar; As Default restores them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "menus/menus_internal.h"
#include "app/recent_files_menu.h"
#include "foundation/res_string.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

// Menus created by name take ids from the top of the 16-bit range down, so that they never
// meet the command ids programs' handlers take from 32000 up: removing such a menu removes
// the items that open it and no handler's items.
constexpr std::uint32_t kFirstNamedMenuId = 65000;
constexpr std::uint32_t kLastNamedMenuId = 60000;
constexpr std::uint32_t kRecentFilesCommand = 150;

struct MenuState {
  std::unique_ptr<MenuRecord> slots[kMenuSlotCount];
  std::unique_ptr<MenuRecord> defaults[kMenuSlotCount];
  bool barBuilt = false;
  bool barShown = true;
  bool menusChanged = false;
  std::uint32_t recentFilesMenuId = 0;
  std::uint32_t windowListMenuId = 0;
  std::uint32_t nextNamedMenuId = kFirstNamedMenuId;
  bool defaultBarSet = false;
  std::string defaultBarText;
};

MenuState &Menus() {
  static MenuState *s = new MenuState;
  EnsureMenusBuilt();
  return *s;
}

std::unique_ptr<MenuRecord> Copy(const MenuRecord *r) {
  return r ? std::make_unique<MenuRecord>(*r) : nullptr;
}

// The slot a menu id lives in, or -1 when none is free.
int SlotOf(std::uint32_t menuId, bool forNew) {
  MenuState &s = Menus();
  if (menuId == 0) return 0;
  if (menuId >= 1 && menuId <= 31) return static_cast<int>(menuId);
  for (int i = 32; i < kMenuSlotCount; ++i)
    if (s.slots[i] && s.slots[i]->menuId == menuId) return i;
  if (!forNew) return -1;
  for (int i = 32; i < kMenuSlotCount; ++i)
    if (!s.slots[i]) return i;
  return -1;
}

// The recent-files sub-menu named by the placeholder: the list's entries as its items.
bool FillRecentFilesMenu(std::uint32_t subId) {
  MenuRecord *sub = FindMenuRecord(subId);
  if (!sub) return false;
  sub->items.clear();
  if (const RecentFilesMenu *recent = GetRecentFilesMenu()) {
    for (int i = 0; i < recent->count; ++i) {
      MenuItemRecord item;
      strcpyn(item.text, recent->items[i].text, sizeof item.text);
      strcpyn(item.help, recent->items[i].help, sizeof item.help);
      item.commandId = static_cast<std::uint32_t>(recent->items[i].command);
      item.flags = kMenuItemEnabled;
      sub->items.push_back(item);
    }
  }
  return true;
}

// Builds the record of a definition text, or null when the text defines nothing.
std::unique_ptr<MenuRecord> ParseMenuDefinition(const char *text, std::uint32_t menuId) {
  MenuState &s = Menus();
  if (!text || !*text || *text == ';') return nullptr;
  auto record = std::make_unique<MenuRecord>();
  MenuItemRecord title;
  const char *p = ParseMenuItem(text, &title, 1);
  strcpyn(record->name, title.text, sizeof record->name);
  record->menuId = menuId;
  const int count = CountMenuDefinitionItems(text);
  record->items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count && p; ++i) {
    MenuItemRecord item;
    p = ParseMenuItem(p, &item, 0);
    if (item.kind == kMenuItemRecentFiles) {
      if (s.recentFilesMenuId && s.recentFilesMenuId != menuId) continue;
      const char *name = ResStringExists(kMsgRecentFilesMenuName) ? LoadResString(kMsgRecentFilesMenuName)
                                                                   : "Recent Files";
      strcpyn(item.text, name, sizeof item.text);
      item.flags = (item.flags & ~kMenuItemEnabled) | kMenuItemSubMenu;
      item.commandId = FindMenuIdByName(name, 1);
      if (!item.commandId || !FillRecentFilesMenu(item.commandId)) {
        s.recentFilesMenuId = 0;
        continue;
      }
      s.recentFilesMenuId = menuId;
    } else if (item.kind == kMenuItemWindowList) {
      if (s.windowListMenuId && s.windowListMenuId != menuId) continue;
      s.windowListMenuId = menuId;
      item.flags &= ~kMenuItemSeparator;
    }
    NoteItemCommandState(item);
    record->items.push_back(item);
  }
  return record;
}

std::string DefaultBarText() {
  return ResStringExists(kMsgMenuDefinitionBar) ? LoadResString(kMsgMenuDefinitionBar) : "";
}

}  // namespace

void MarkMenuBarStale() { Menus().barBuilt = false; }

std::uint32_t WindowListMenuId() { return Menus().windowListMenuId; }

void RefreshRecentFilesItems() {
  if (AreMenusPending()) return;
  const MenuRecord *holder = FindMenuRecord(Menus().recentFilesMenuId);
  if (!holder) return;
  for (const MenuItemRecord &item : holder->items)
    if (item.kind == kMenuItemRecentFiles && (item.flags & kMenuItemSubMenu)) FillRecentFilesMenu(item.commandId);
}

MenuRecord *GetMenuSlot(int slot) {
  SettleMenuStates();
  if (slot < 0 || slot >= kMenuSlotCount) return nullptr;
  return Menus().slots[slot].get();
}

MenuRecord *FindMenuRecord(std::uint32_t menuId) {
  SettleMenuStates();
  if (menuId == kWindowSpecificMenuId) menuId = GetMenuWindow();
  if (menuId == 0) return nullptr;
  const int slot = SlotOf(menuId, false);
  if (slot < 0) return nullptr;
  MenuRecord *r = Menus().slots[slot].get();
  return r && r->menuId == menuId ? r : nullptr;
}

std::uint32_t FindMenuIdByName(const char *name, int create) {
  if (!name) return 0;
  if (StringsEqualNoCase(name, "WinSpecific")) return kWindowSpecificMenuId;
  MenuState &s = Menus();
  for (int i = 0; i < kMenuSlotCount; ++i) {
    const MenuRecord *r = s.slots[i].get();
    if (!r) continue;
    if (StringsEqualNoCase(r->name, name) || StringsEqualNoCase(StripMenuName(r->name).c_str(), name))
      return r->menuId;
  }
  if (!create) return 0;
  // A fresh id not held by any menu; the range is wide enough that wrapping never meets
  // a live one in practice, but a held id is skipped all the same.
  for (std::uint32_t tries = kFirstNamedMenuId - kLastNamedMenuId; tries > 0; --tries) {
    const std::uint32_t id = s.nextNamedMenuId;
    s.nextNamedMenuId = id == kLastNamedMenuId ? kFirstNamedMenuId : id - 1;
    if (FindMenuRecord(id)) continue;
    std::string text = name;
    if (!DefineMenu(id, text.c_str())) return 0;
    return id;
  }
  return 0;
}

MenuRecord *DefineMenu(std::uint32_t menuId, const char *text) {
  SettleMenuStates();
  MenuState &s = Menus();
  const int slot = SlotOf(menuId, true);
  if (slot < 0) return nullptr;
  std::unique_ptr<MenuRecord> record;
  if (text) {
    record = ParseMenuDefinition(text, menuId);
    s.menusChanged = true;
  }
  s.barBuilt = false;
  if (record) {
    if (menuId == s.recentFilesMenuId &&
        std::none_of(record->items.begin(), record->items.end(),
                     [](const MenuItemRecord &i) { return i.kind == kMenuItemRecentFiles; }))
      s.recentFilesMenuId = 0;
    s.slots[slot] = std::move(record);
    return s.slots[slot].get();
  }
  s.slots[slot].reset();
  if (menuId == s.recentFilesMenuId) s.recentFilesMenuId = 0;
  if (menuId == s.windowListMenuId) s.windowListMenuId = 0;
  if (menuId != 4 && menuId < kFirstCustomCommand) {
    s.slots[slot] = Copy(s.defaults[slot].get());
    return s.slots[slot].get();
  }
  // A menu of its own name goes, and so do the items that opened it.
  for (int i = 0; i < kMenuSlotCount; ++i) {
    MenuRecord *r = s.slots[i].get();
    if (!r) continue;
    const bool opens = std::any_of(r->items.begin(), r->items.end(), [&](const MenuItemRecord &item) {
      return item.commandId == menuId && (item.flags & kMenuItemSubMenu);
    });
    if (opens) RemoveMenuItems(r, menuId, 0);
  }
  return nullptr;
}

void RememberDefaultMenuBar(const char *text) {
  MenuState &s = Menus();
  if (s.defaultBarSet) return;
  s.defaultBarSet = true;
  s.defaultBarText = text ? text : "";
}

void DefineMenuBar(const char *text) {
  SettleMenuStates();
  MenuState &s = Menus();
  if (text) {
    s.slots[0] = ParseMenuDefinition(text, 0);
  } else {
    s.slots[0].reset();
    for (int i = 1; i < kMenuSlotCount; ++i) {
      if (!s.slots[i]) continue;
      s.slots[i] = Copy(s.defaults[i].get());
    }
    if (!s.defaultBarText.empty()) s.slots[0] = ParseMenuDefinition(s.defaultBarText.c_str(), 0);
    else s.slots[0] = Copy(s.defaults[0].get());
  }
  s.barBuilt = false;
  UpdateRecentFilesMenu();
}

int AddMenuItem(std::uint32_t menuId, const char *text) {
  SettleMenuStates();
  MenuState &s = Menus();
  MenuRecord *target = menuId == 0 ? s.slots[0].get() : FindMenuRecord(menuId);
  if (!target || !text || !*text) return 0;
  MenuItemRecord item;
  ParseMenuItem(text, &item, 0);
  // The parse may have made a sub-menu, which can move no slot but may fill one: look again.
  target = menuId == 0 ? s.slots[0].get() : FindMenuRecord(menuId);
  if (!target) return 0;
  if (menuId == 0 && item.commandId &&
      std::any_of(target->items.begin(), target->items.end(),
                  [&](const MenuItemRecord &i) { return i.commandId == item.commandId; }))
    return 1;
  if ((item.flags & kMenuItemSeparator) &&
      (target->items.empty() || (target->items.back().flags & kMenuItemSeparator)))
    return 1;
  NoteItemCommandState(item);
  target->items.push_back(item);
  s.barBuilt = false;
  return 1;
}

int RemoveMenuItems(MenuRecord *record, std::uint32_t id, int byItemId) {
  if (!record) return 0;
  auto &items = record->items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const MenuItemRecord &i) {
                               return byItemId ? i.itemId == static_cast<std::uint16_t>(id) : i.commandId == id;
                             }),
              items.end());
  // Separators left first, last, doubled or around a placeholder go too.
  for (std::size_t i = 0; i < items.size();) {
    const bool separator = items[i].flags & kMenuItemSeparator;
    const bool ordinary = items[i].kind == kMenuItemOrdinary;
    const bool nextSeparator = i + 1 < items.size() && (items[i + 1].flags & kMenuItemSeparator);
    const bool aroundPlaceholder = i + 2 < items.size() && items[i + 1].kind != kMenuItemOrdinary &&
                                   (items[i + 2].flags & kMenuItemSeparator);
    if (separator && ((ordinary && (i == 0 || i + 1 == items.size() || nextSeparator)) || aroundPlaceholder))
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  Menus().barBuilt = false;
  if (items.empty() && record->menuId != 0) DefineMenu(record->menuId, nullptr);
  return 1;
}

int RemoveMenuItem(std::uint32_t menuId, std::uint32_t id, int byItemId) {
  SettleMenuStates();
  if (id == 0) return 0;
  if (menuId != 0) return RemoveMenuItems(FindMenuRecord(menuId), id, byItemId);
  // Every menu: a removal may free or restore other slots, so each slot is looked at afresh.
  for (int i = 0; i < kMenuSlotCount; ++i)
    if (MenuRecord *r = Menus().slots[i].get()) RemoveMenuItems(r, id, byItemId);
  return 1;
}

int AlterMenuItem(std::uint32_t commandId, std::uint16_t itemId, const char *text) {
  SettleMenuStates();
  if ((!commandId && !itemId) || !text) return 0;
  MenuItemRecord parsed;
  ParseMenuItem(text, &parsed, 0);
  const char *shown = parsed.altShown ? parsed.text2 : parsed.text;
  MenuState &s = Menus();
  for (int i = 1; i < kMenuSlotCount; ++i) {
    MenuRecord *r = s.slots[i].get();
    if (!r) continue;
    for (MenuItemRecord &item : r->items) {
      if (!((commandId && item.commandId == commandId) || (itemId && item.itemId == itemId))) continue;
      const bool separatorDiffers = (item.flags & kMenuItemSeparator) != (parsed.flags & kMenuItemSeparator);
      if (shown[0] || separatorDiffers) {
        strcpyn(item.altShown ? item.text2 : item.text, shown, sizeof item.text);
        item.accelKey = parsed.accelKey;
        item.accelFlags = parsed.accelFlags;
      }
      if (parsed.commandId || separatorDiffers) {
        const std::uint32_t keep = kMenuItemSeparator | kMenuItemSubMenu;
        item.flags = (item.flags & ~keep) | (parsed.flags & keep);
        item.commandId = parsed.commandId;
      }
    }
  }
  s.barBuilt = false;
  return 1;
}

void RebuildMenuBar(int show) {
  MenuState &s = Menus();
  if (!s.slots[0]) return;
  s.barShown = show != 0;
  if (show) s.barBuilt = true;
  s.menusChanged = false;
}

void RefreshMenuBar() {
  SyncMenuItemsWithCommands();
  if (!Menus().barBuilt) RebuildMenuBar(Menus().barShown ? 1 : 0);
}

int IsMenuBarShown() { return Menus().barShown ? 1 : 0; }
int IsMenuBarBuilt() { return Menus().barBuilt ? 1 : 0; }

// The window handlers name their window's menu through the framework (9 for map windows):
// one record of it.
int SetMenuWindow(std::uint32_t menuId) {
  // Unbuilt menus take the window's menu when they are built.
  if (AreMenusPending()) return SetFwMenuWindow(menuId) != 0 ? 1 : 0;
  MenuState &s = Menus();
  const bool changed = SetFwMenuWindow(menuId) != 0;
  if (changed || !s.barBuilt) RebuildMenuBar(s.barShown ? 1 : 0);
  return changed ? 1 : 0;
}

std::uint32_t GetMenuWindow() { return GetFwMenuWindow(); }

// ---- Start-up and shutdown ---------------------------------------------------------------

void TakeMenuDefaults() {
  MenuState &s = Menus();
  for (int i = 0; i < kMenuSlotCount; ++i) s.defaults[i] = Copy(s.slots[i].get());
}

void DefineBuiltinMenus() {
  MenuState &s = Menus();
  for (auto &d : s.defaults) d.reset();
  if (ResStringExists(kMsgMenuDefinitionBuiltin)) DefineMenu(kBuiltinMenuId, LoadResString(kMsgMenuDefinitionBuiltin));
  const std::string bar = DefaultBarText();
  DefineMenuBar(bar.empty() ? nullptr : bar.c_str());
}

void FreeMenus() {
  ForgetPendingMenus();
  MenuState &s = Menus();
  for (int i = 0; i < kMenuSlotCount; ++i) {
    s.slots[i].reset();
    s.defaults[i].reset();
  }
  s = MenuState{};
}

}  // namespace cv

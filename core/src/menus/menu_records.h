// The application's menus as records: the menu bar, its pull-down menus and sub-menus, the
// window-specific menu and the shortcut menus, each built from a menu definition text
// ("Title;item;item..."). Menu statements, the menu definition file read at start-up and
// the built-in definitions all go through these operations; the records are what menu
// queries, Run Menu Command ID and the command states read and change.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace cv {

struct ProgramContext;

enum MenuItemFlag : std::uint32_t {
  kMenuItemEnabled = 1,
  kMenuItemChecked = 2,
  kMenuItemCheckable = 4,
  kMenuItemToggleText = 8,
  kMenuItemSeparator = 16,
  kMenuItemNewColumn = 32,
  kMenuItemSubMenu = 64,
};

enum MenuItemKind : int { kMenuItemOrdinary = 0, kMenuItemRecentFiles = 1, kMenuItemWindowList = 2 };

enum MenuAccelFlag : std::uint8_t {
  kAccelVirtualKey = 1,
  kAccelShift = 4,
  kAccelCtrl = 8,
  kAccelAlt = 16,
};

// Menu ids with a meaning of their own.
constexpr std::uint32_t kMenuBarId = 0;
constexpr std::uint32_t kBuiltinMenuId = 100;
constexpr std::uint32_t kWindowSpecificMenuId = 1000;
constexpr std::uint32_t kFirstShortcutMenuId = 16;
constexpr std::uint32_t kLastShortcutMenuId = 27;
constexpr int kMenuSlotCount = 96;

struct MenuItemRecord {
  int altShown = 0;        // 1 when text2 is the text shown (toggle-text items)
  char text[81] = {};
  char text2[81] = {};
  char help[122] = {};
  std::uint32_t accelKey = 0;
  std::uint32_t commandId = 0;  // the sub-menu's menu id for a sub-menu item
  std::uint16_t itemId = 0;
  ProgramContext *owner = nullptr;
  std::uint32_t flags = 0;
  int kind = kMenuItemOrdinary;
  std::uint8_t accelFlags = 0;
  std::intptr_t window = 0;  // window-list items: the window the item stands for
};

struct MenuRecord {
  char name[84] = {};
  std::uint32_t menuId = 0;
  std::vector<MenuItemRecord> items;
};

// Start-up and shutdown. InitMenus runs the menu definition file (corvane.MNU, found where
// the support files are); 1 when it defined the menu bar, 0 when the built-in definitions
// were used. FreeMenus forgets every record and default.
int InitMenus();
// The start's form: the menus are built when anything first reads or changes a menu, a
// ButtonPad or the toolbar rows; the table-dependent command states are set at once.
void InitMenusOnFirstUse();
void FreeMenus();
// Every menu as it stands becomes its default (start-up does this after the menu file).
void TakeMenuDefaults();

// One item of a definition text into *item (zeroed first): the rest of the text after the
// item's ';', or null when the text is empty. nameForm keeps the backslash escapes (titles).
const char *ParseMenuItem(const char *text, MenuItemRecord *item, int nameForm);

// Create Menu: defines (or, without a text, restores) the menu; the record or null.
MenuRecord *DefineMenu(std::uint32_t menuId, const char *text);
// Create Menu Bar As ... (text) or As Default (null).
void DefineMenuBar(const char *text);
// The first Create Menu Bar text since start-up, which As Default restores.
void RememberDefaultMenuBar(const char *text);
std::uint32_t FindMenuIdByName(const char *name, int create);
// 1000 stands for the window-specific menu; 0 and unknown ids give null.
MenuRecord *FindMenuRecord(std::uint32_t menuId);
MenuRecord *GetMenuSlot(int slot);  // null for an empty slot or one outside 0..95
int AddMenuItem(std::uint32_t menuId, const char *text);
int RemoveMenuItem(std::uint32_t menuId, std::uint32_t id, int byItemId);
int RemoveMenuItems(MenuRecord *record, std::uint32_t id, int byItemId);
int AlterMenuItem(std::uint32_t commandId, std::uint16_t itemId, const char *text);

// The menu bar shown or hidden (Menu Bar Show / Hide), and whether its template is up to date.
void RebuildMenuBar(int show);
void RefreshMenuBar();
int IsMenuBarShown();
int IsMenuBarBuilt();
// The menu the window-specific menu stands for (9 for map windows, 0 for none); 1 when it
// changed.
int SetMenuWindow(std::uint32_t menuId);
std::uint32_t GetMenuWindow();

// 0 for a menu command whose work is still being built: its items and buttons stay greyed
// (the menus list it all the same); 1 for every other command.
int IsMenuCommandBuilt(unsigned command);
// 0 also for a command that the front window does not carry out yet.
int IsMenuCommandAvailable(unsigned command);
// What items, buttons and clicks go by: the command's state (the framework's record, which
// the rules set) while its work is there.
int IsMenuCommandShownEnabled(unsigned command);

// Command states applied to every item bound to a command (and to the framework's record of
// the command): enable, check, shown text.
void EnableMenuCommand(std::uint32_t commandId, int enabled);
void CheckMenuCommand(std::uint32_t commandId, int checked);
void SetMenuItemText(std::uint32_t commandId, const char *text);
int IsMenuCommandChecked(std::uint32_t commandId);
// Alter Menu Item ... Check/Uncheck/Enable/Disable/Text: mode 1 by command id, mode 2 by item
// id; op 1 enable, 2 disable, 3 check, 4 uncheck, 5 text. 1 when an item was found.
int AlterMenuItemState(int mode, std::uint32_t id, const char *text, int op);

// The window list after the window-list placeholder: one numbered item per document window
// (commands 620..628), the tenth and later reached through the chooser item (614); the
// front window's item checked; the window commands 610..613 enabled while one is listed.
void RefreshWindowList();

// Item queries. mode 1: the first item (slot order, item order) bound to the command that is
// not a sub-menu item; mode 2: the item with that item ID, the running program's own first.
int FindMenuItem(int mode, std::uint32_t id, const MenuRecord **record, int *position);
// Run Menu Command ID: the command of the item with that item ID runs (as a click would:
// a disabled item does nothing) and *result is the command's; 0 when no item has the ID.
int RunMenuItemById(std::uint16_t itemId, int *result);

// Writing an item back as text (its definition, accelerator and help text).
void FormatMenuItemDefinition(const MenuItemRecord &item, char *buffer, int size);
void FormatAcceleratorText(const MenuItemRecord &item, char *buffer, int size);
void GetMenuItemHelpText(const MenuItemRecord &item, char *buffer, int size);
// Escapes ")", ";", "?" and "~" (help mode: also "/" and "<") with a backslash, copying
// existing escapes and double-byte characters whole; cut to the size.
void EscapeMenuText(const char *text, char *destination, int size, int helpMode);

}  // namespace cv

namespace cv {

// The menu bar as a display shows it: every menu and item in order, with its depth (0 the
// bar's own menus), the text shown, the command and its state as items show it, and the
// accelerator as "Ctrl+Shift+O".
struct MenuBarEntry {
  int depth = 0;
  bool subMenu = false, separator = false;
  std::string text;
  std::uint32_t command = 0;
  std::uint16_t itemId = 0;
  bool enabled = true, checked = false, checkable = false;
  std::string keys;
};
std::vector<MenuBarEntry> ListMenuBar();

}  // namespace cv

// The shortcut menus of the window types (menus 16..27, 16 standing in for a type without
// its own): showing one for a window gives its entries as a popup numbers them; choosing an
// entry sends its command as a click on a menu-bar item would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework.h"

namespace cv {

struct ShortcutEntry {
  int popupItemId = 0;       // from 1 in item order, sub-menus continuing the count
  int depth = 0;             // 0 for the menu's own items, 1 in a sub-menu ...
  std::string text;
  std::string help;          // the item's own HelpMsg, the status bar's text while highlighted
  std::uint32_t command = 0;
  std::uint16_t itemId = 0;
  bool enabled = true, checked = false, separator = false, subMenu = false;
};

// 17 map, 18 browser, 19 layout, 20 graph, 21 Lexaform window, 23 cartographic legend,
// 25 3D map, 27 statistics; 0 for a window without one.
std::uint32_t ShortcutMenuIdOfWindow(FwObject window);
// The built-in shortcut menus, when no menu 16 was defined.
void BuildShortcutMenus();
// The popup a right-click in the window shows (null when it shows none); it stays the
// current one until the next.
const std::vector<ShortcutEntry> *ShowShortcutMenu(FwObject window);
std::uint32_t CurrentShortcutMenu();
// The entry of that number in the current popup: its command runs (its item ID as
// CommandInfo 8); 0 when there is no such entry or it is greyed. The popup closes first.
int ChooseShortcutItem(int popupItemId);
// A popup shown stays open until an entry of it is chosen or it is dismissed (a click
// elsewhere, Esc); while it is open its entries can be chosen.
bool IsShortcutMenuOpen();
const std::vector<ShortcutEntry> &ShortcutMenuEntries();
void DismissShortcutMenu();
// The number of the entry of the open popup whose text, without its '&' marks and the
// accelerator after a tab, is the text (letter case aside); 0 when none is.
int FindShortcutItem(const char *text);

}  // namespace cv

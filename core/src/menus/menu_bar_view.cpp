// The menu bar as a display shows it: the records of the bar and of the menus its items
// open, in order, with the states the items show.
#include <string>

#include "menus/menu_records.h"
#include "menus/menus_internal.h"

namespace cv {

namespace {

// Virtual-key numbers of the accelerators the menu file names by number.
std::string KeyName(const MenuItemRecord &item) {
  const std::uint32_t key = item.accelKey;
  if (!(item.accelFlags & kAccelVirtualKey)) return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x7B) return "F" + std::to_string(key - 0x70 + 1);
  switch (key) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0D: return "Return";
    case 0x1B: return "Esc";
    case 0x21: return "PgUp";
    case 0x22: return "PgDown";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    case 0x2D: return "Ins";
    case 0x2E: return "Del";
    default: break;
  }
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  return {};
}

std::string Keys(const MenuItemRecord &item) {
  if (!item.accelKey) return {};
  const std::string key = KeyName(item);
  if (key.empty()) return {};
  std::string out;
  if (item.accelFlags & kAccelCtrl) out += "Ctrl+";
  if (item.accelFlags & kAccelShift) out += "Shift+";
  if (item.accelFlags & kAccelAlt) out += "Alt+";
  return out + key;
}

void AddMenu(const MenuRecord *menu, int depth, std::vector<MenuBarEntry> *out) {
  if (!menu || depth > 8) return;
  for (const MenuItemRecord &item : menu->items) {
    MenuBarEntry e;
    e.depth = depth;
    e.text = item.altShown && item.text2[0] ? item.text2 : item.text;
    e.itemId = item.itemId;
    if (item.flags & kMenuItemSeparator) {
      e.separator = true;
      out->push_back(e);
      continue;
    }
    if (item.flags & kMenuItemSubMenu) {
      e.subMenu = true;
      const MenuRecord *sub = FindMenuRecord(item.commandId);
      // The window-specific menu while no document window names one: nothing in the bar.
      if (!sub && item.commandId == kWindowSpecificMenuId) continue;
      // The bar's items name their menus; the menu's own name is its title.
      if (e.text.empty() && sub) e.text = UnescapeMenuName(sub->name);
      e.enabled = (item.flags & kMenuItemEnabled) != 0 || item.kind == kMenuItemRecentFiles;
      out->push_back(e);
      AddMenu(sub, depth + 1, out);
      continue;
    }
    e.command = item.commandId;
    e.enabled = (item.flags & kMenuItemEnabled) != 0 &&
                (item.commandId >= 32000 || IsMenuCommandShownEnabled(item.commandId) != 0);
    // A toggle-text item tells its state by the text it shows ("Hide Status Bar" while the
    // bar is shown): a check mark beside it as well would read as the opposite.
    e.checkable = (item.flags & kMenuItemCheckable) != 0 && (item.flags & kMenuItemToggleText) == 0;
    e.checked = e.checkable && (item.flags & kMenuItemChecked) != 0;
    e.keys = Keys(item);
    out->push_back(e);
  }
}

}  // namespace

std::vector<MenuBarEntry> ListMenuBar() {
  std::vector<MenuBarEntry> out;
  if (!IsMenuBarShown()) return out;
  SyncMenuItemsWithCommands();
  AddMenu(GetMenuSlot(0), 0, &out);
  return out;
}

}  // namespace cv

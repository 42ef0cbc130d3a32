// The keyboard accelerators of the menu bar ("Copy/W^C", "Clear/W%46"): a key with its
// modifiers runs the command of the first item that names it, as a click on the item would,
// when the command is enabled now.
#include <cctype>
#include <cstdint>

#include "statements/command_info/command_info.h"
#include "menus/menu_records.h"
#include "menus/menus_internal.h"
#include "language/programs/programs.h"
#include "windows/browser/browser_window.h"
#include "windows/tool_windows/info_window.h"
#include "windows/registry/window_registry.h"
#include "language/statements/statement_files.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kCommandInfoItemId = 8;
constexpr int kMaxMenuDepth = 8;
constexpr int kVirtualKeyF4 = 0x73;

// The first item of the record and its sub-menus whose accelerator is the key.
const MenuItemRecord *FindAccelerated(const MenuRecord *record, int virtualKey, std::uint8_t flags, int depth) {
  if (!record || depth > kMaxMenuDepth) return nullptr;
  for (const MenuItemRecord &item : record->items) {
    if (item.flags & kMenuItemSubMenu) {
      if (const MenuItemRecord *found = FindAccelerated(FindMenuRecord(item.commandId), virtualKey, flags, depth + 1))
        return found;
      continue;
    }
    if (!item.accelKey || (item.accelFlags & (kAccelShift | kAccelCtrl | kAccelAlt)) != flags) continue;
    const int key = (item.accelFlags & kAccelVirtualKey)
                        ? static_cast<int>(item.accelKey)
                        : std::toupper(static_cast<unsigned char>(item.accelKey));
    if (key == virtualKey) return &item;
  }
  return nullptr;
}

}  // namespace

bool RunMenuAccelerator(FwObject window, int virtualKey, int modifiers) {
  // A cell being edited takes the editing keys first, as an edit box would.
  if (OfferBrowserEditKey(window, virtualKey, modifiers)) return true;
  if (OfferInfoEditKey(window, virtualKey, modifiers)) return true;
  const std::uint8_t flags = static_cast<std::uint8_t>(((modifiers & 1) ? kAccelShift : 0) |
                                                        ((modifiers & 2) ? kAccelCtrl : 0) |
                                                        ((modifiers & 4) ? kAccelAlt : 0));
  FollowUndoCommand();
  const MenuItemRecord *item = FindAccelerated(GetMenuSlot(0), virtualKey, flags, 0);
  if (!item && virtualKey == kVirtualKeyF4 && flags == kAccelCtrl) {
    // The frame's own key: Ctrl+F4 closes the document window in front, as its close box.
    const FwObject front = GetFrontDocWindow();
    return front && CloseDocumentWindow(front, true, true);
  }
  if (!item || !item->commandId) return false;
  // A greyed command does nothing, as its item cannot be clicked; the key is taken all the same.
  if (item->commandId < kFirstCustomCommand ? !IsMenuCommandShownEnabled(item->commandId)
                                            : !(item->flags & kMenuItemEnabled))
    return true;
  SetCommandInfo(kCommandInfoItemId, kTagSmallInt, static_cast<int>(item->itemId));
  const ProgramControlHooks hooks = GetProgramControlHooks();
  if (hooks.runMenuCommand) hooks.runMenuCommand(static_cast<long>(item->commandId));
  else PostMenuCommandNotAvailable(static_cast<long>(item->commandId));
  return true;
}

}  // namespace cv

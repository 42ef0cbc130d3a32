// Menu help texts in the status bar: what the highlighted item does, read from the item's
// own record (its HelpMsg), shown as the status bar's message until the menus close.
#include "menus/menu_help_text.h"

#include <cstddef>

#include "dialogs/dialog_runner.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "menus/menu_records.h"
#include "menus/shortcut_menus.h"
#include "platform/framework/framework_app.h"
#include "windows/tool_windows/status_bar.h"

namespace cv {

namespace {

unsigned g_lastCommand = 0;
unsigned g_lastFlags = 0;

}  // namespace

void GetLastMenuSelect(unsigned *command, unsigned *flags) {
  if (command) *command = g_lastCommand;
  if (flags) *flags = g_lastFlags;
}

void ShowMenuItemHelpText(unsigned command) {
  const MenuRecord *record = nullptr;
  int position = -1;
  const char *help = nullptr;
  if (command != 0 && FindMenuItem(1, command, &record, &position) && record && position >= 0 &&
      position < static_cast<int>(record->items.size()))
    help = record->items[static_cast<std::size_t>(position)].help;
  if (help && help[0]) {
    SetStatusBarText(help);
    return;
  }
  if (!IsOrdinaryDialogRunning()) PaintStatusBar(0);
  else SetStatusBarText(LoadResString(kMsgDialogStatusText));
}

void ShowShortcutItemHelpText(int entry) {
  for (const ShortcutEntry &e : ShortcutMenuEntries()) {
    if (e.separator || e.subMenu || e.popupItemId != entry) continue;
    // The item's own help; an item defined without one says what the same command says
    // in the bar's menus.
    if (!e.help.empty()) SetStatusBarText(e.help.c_str());
    else ShowMenuItemHelpText(e.command);
    return;
  }
  PaintStatusBar(0);
}

void HandleMenuSelect(unsigned command, unsigned flags, bool menuOpen) {
  if (flags == kFwMenuSelectClosed || !menuOpen) {
    PaintStatusBar(0);
    return;
  }
  if (flags & kFwMenuSelectPopup) {
    g_lastFlags = kFwMenuSelectPopup;
    g_lastCommand = 0;
    PaintStatusBar(0);
    return;
  }
  g_lastFlags = flags;
  g_lastCommand = command;
  if (flags & kFwMenuSelectShortcut) ShowShortcutItemHelpText(static_cast<int>(command));
  else if (flags & kFwMenuSelectSeparator) SetStatusBarText("");
  else ShowMenuItemHelpText(command);
}

}  // namespace cv

// The status bar while the menus are open: the highlighted item's help text as the
// message, the panes painted again when the menus close or a sub-menu's title is
// highlighted.
#pragma once

#include <cstdint>

namespace cv {

// The frame's menu-select message (kFwMsgMenuSelect): the item's command (a shortcut
// menu's: its entry number), its flags, and whether a menu is open. Records the selection and shows what it calls for.
void HandleMenuSelect(unsigned command, unsigned flags, bool menuOpen);
// The help text of the command's menu item as the message; without one, the panes again
// (or, while an ordinary dialog runs, the dialog's hint).
void ShowMenuItemHelpText(unsigned command);
// The help text of the open shortcut menu's entry of that number (its own, else its
// command's in the bar's menus); the panes again for an entry without help or no entry.
void ShowShortcutItemHelpText(int entry);
// The last selection recorded: the item's command and the flags.
void GetLastMenuSelect(unsigned *command, unsigned *flags);

}  // namespace cv

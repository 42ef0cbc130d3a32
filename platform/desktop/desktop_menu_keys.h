// The letter keys of an open menu when a greyed item shares its letter with items that can
// be chosen: the toolkit counts the greyed item among those it cycles through and never
// highlights it, so the key would reach none of them (desktop_menu_keys.cpp).
#pragma once

class QKeyEvent;
class QMenu;

namespace cvd {

// Whether the key was taken for the menu: the letter of the items that can be chosen
// chooses the one item that has it (a sub-menu opens) or, when several have it, highlights
// the next of them; a letter only greyed items have does nothing. Keys the toolkit reads
// right (no greyed item has the letter, a key with Ctrl or Alt) are left to it.
bool TakeMenuLetterKey(QMenu *menu, const QKeyEvent *event);

}  // namespace cvd

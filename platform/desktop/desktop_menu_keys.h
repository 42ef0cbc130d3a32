// The letter keys of an open menu when several items share a letter, or a greyed item
// shares it with one that can be chosen (desktop_menu_keys.cpp). The toolkit counts a
// greyed item among those a letter cycles through but never highlights it, so the key would
// reach none of them; and of items sharing a letter it opens a sub-menu it only highlights,
// so that the next press goes into that sub-menu instead of to the next item.
#pragma once

class QKeyEvent;
class QMenu;

namespace cvd {

// Whether the key was taken for the menu: the letter of the items that can be chosen
// chooses the one item that has it (a sub-menu opens) or, when several have it, highlights
// the next of them (a sub-menu stays closed until Enter or Right); a letter only greyed
// items have does nothing. A letter one item alone has, and keys with Ctrl or Alt, are left
// to the toolkit.
bool TakeMenuLetterKey(QMenu *menu, const QKeyEvent *event);

}  // namespace cvd

// The menu state of the headless framework: no menu bar is drawn, but what the windows
// show in menus is kept so that it can be asked and tested: per command id a check mark,
// an enabled state and a text, and per window a system menu (its commands in order).
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"

namespace cv {

// System-menu commands.
enum FwSystemCommand : unsigned {
  kFwSysSize = 61440,
  kFwSysMove = 61456,
  kFwSysMinimize = 61472,
  kFwSysMaximize = 61488,
  kFwSysClose = 61536,
  kFwSysRestore = 61728,
};

// Commands: unchecked, enabled and without a text of their own until told otherwise.
void CheckFwMenuCommand(unsigned command, int checked);
int IsFwMenuCommandChecked(unsigned command);
void EnableFwMenuCommand(unsigned command, int enabled);
int IsFwMenuCommandEnabled(unsigned command);
// A program's Disable of a command keeps the state the command had (stateBefore), so that
// its Enable gives back no more than that; the next EnableFwMenuCommand forgets it.
void MarkFwMenuCommandProgramOff(unsigned command, int stateBefore);
// 1 while a program's Disable is in force; stateBefore receives the state it kept.
int IsFwMenuCommandProgramOff(unsigned command, int *stateBefore);
void SetFwMenuCommandText(unsigned command, const char *text);
// The command's own text; empty when none was set.
const char *GetFwMenuCommandText(unsigned command);
// Between Begin and End, whether a command was given an enabled or a checked state since
// the Begin (whatever the state it had) is noted: a definition read later that would have
// come first gives way to those states.
void BeginFwMenuCommandNotes();
void EndFwMenuCommandNotes();
int WasFwMenuCommandEnableGiven(unsigned command);
int WasFwMenuCommandCheckGiven(unsigned command);
// Told of every change of a command's checked (what 1) or enabled (what 2) state, so that
// what shows the command elsewhere (ButtonPad buttons) follows it; null: none.
using FwMenuCommandObserver = void (*)(unsigned command, int what, int state);
void SetFwMenuCommandObserver(FwMenuCommandObserver observer);
// Run before a command or group state is read or given while a refresh of the states is
// put off (the menus' layer installs it and says when one is): the refresh comes first, so
// that whoever looks at or changes a state finds it as if the refresh had run at once.
using FwMenuStateSettler = void (*)();
void SetFwMenuStateSettler(FwMenuStateSettler settler);
void SetFwMenuStatesUnsettled(int unsettled);
// Command groups: the commands of one hundred (801..821 are group 800's). Of each group
// only the first few commands have a state of their own (FwMenuGroupCommandCount: 21 for
// group 800, 0 for a group without such commands); switching a group gives each of them
// the state, as EnableFwMenuCommand does, so that whatever reads a command's state sees
// the group's. The group's own state is the last one given (enabled until told otherwise).
int FwMenuGroupCommandCount(unsigned group);
void EnableFwMenuGroup(unsigned group, int enabled);
int IsFwMenuGroupEnabled(unsigned group);
// While held, changes are collected and the menu bar is refreshed once at the release;
// holds nest. Answers the number of refreshes of the menu bar so far.
void HoldFwMenuUpdates(int hold);
unsigned GetFwMenuBarRefreshCount();
// The menu context in force: a number per kind of window (9 for map windows) to which the
// command states refer. Answers 1 when it changed; 0 until one is set.
int SetFwMenuWindow(unsigned kind);
unsigned GetFwMenuWindow();
void ResetFwMenuState();
// The menu highlight: an item of an open menu highlighted (its command and the flags of
// kFwMsgMenuSelect), or the menus closed (kFwMenuSelectClosed). Reaches the frame's raw
// window procedure as the display's menus would deliver it.
void SelectFwMenuItem(unsigned command, unsigned flags);

// A window's system menu: Restore, Move, Size, Minimize, Maximize and Close until
// items are deleted. Index from 0; -1 or 0 answered past the end.
int GetFwSystemMenuCount(FwObject window);
unsigned GetFwSystemMenuCommand(FwObject window, int index);
void DeleteFwSystemMenuItem(FwObject window, int index);
// The window goes: its system menu is forgotten.
void ReleaseFwSystemMenu(FwObject window);

}  // namespace cv

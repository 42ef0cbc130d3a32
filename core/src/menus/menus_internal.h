// Shared inside the menu layer: the slots, the definition-text helpers and the state the
// record operations and the command states both keep.
#pragma once

#include <memory>
#include <string>

#include "menus/menu_records.h"
#include "platform/framework/framework.h"

namespace cv {

int CountMenuDefinitionItems(const char *text);
// A menu's name as names compare: '&' gone, cut at the first tab.
std::string StripMenuName(const char *name);
// A sub-menu's name as a menu shows it: the backslash escapes gone.
std::string UnescapeMenuName(const char *name);

// The items bound to commands take the commands' states (enabled, checked, text).
void SyncMenuItemsWithCommands();
// The undo command's state and text as the last table operation leaves them.
void FollowUndoCommand();
// An item entering the menus sets its command's state from its definition.
void NoteItemCommandState(const MenuItemRecord &item);
// While the table-dependent rules hold the updates (on: 1), the items bound to a command
// take its enabled state once, when the hold ends (0), instead of one walk over every
// item per command.
void DeferItemEnabling(int on);

// Digitizing ends and every window lets the tablet go (the digitizer's shutdown).
void EndDigitizerMode();
// Binds the tablet fed by input events when no tablet library is bound (digitizer_state).
void AttachEventTablet();

// The recent-files sub-menu refilled from the recent-files list.
void RefreshRecentFilesItems();
// The menu holding the window-list placeholder (0 when none).
std::uint32_t WindowListMenuId();

// The table-dependent states: the front window is asked to set its own commands again;
// the tool commands go back to the select tool alone.
void SendFrontWindowRefresh();
void ResetToolCommandStates();

// The menus built on first use (menu_file.cpp). While pending nothing of them exists: the
// command states given meanwhile are kept by the framework and noted here, and the items
// and buttons show them once built. EnsureMenusBuilt builds them (not while a statement is
// only being checked); ForgetPendingMenus drops the build (shutdown).
int AreMenusPending();
void EnsureMenusBuilt();
void ForgetPendingMenus();
void ApplyPendingCommandStates();
void DropPendingCommandStates();
void NotePendingEllipsis(std::uint32_t commandId, int add);
// A command's state given straight to the framework while the menus wait (the tools a
// window allows): noted as EnableMenuCommand notes it, so that the pads built later take
// it and not an older one (what 2 enabled, 1 checked).
void NotePendingCommandState(std::uint32_t commandId, int what, int state);
// The items of the command get "..." (add 1) or lose it.
void EditItemEllipsis(std::uint32_t commandId, int add);
// The program that owns what menu and ButtonPad statements make: the current one, none
// while held (the menus the start makes belong to no program). Answers the previous hold.
int HoldMenuOwners(int hold);
ProgramContext *CurrentMenuOwner();

// The records' state changed: the bar is built again at the next refresh.
void MarkMenuBarStale();
// Calls fn(record) for each record in slot order (slot 0 first when withBar).
template <typename Fn>
void ForEachMenuRecord(int withBar, Fn fn) {
  for (int i = withBar ? 0 : 1; i < kMenuSlotCount; ++i)
    if (MenuRecord *r = GetMenuSlot(i)) fn(r);
}

// The framework's accelerator hook (fw_input.h): the menu bar's item for the key runs.
bool RunMenuAccelerator(FwObject window, int virtualKey, int modifiers);

}  // namespace cv

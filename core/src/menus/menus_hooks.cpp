// What the menu layer installs: the menu commands of programs' handlers (32000 and up) and
// Run Menu Command ID in the chain of menu commands, the menu item texts programs set, and
// the menu item functions.
#include <cstdlib>
#include <string>

#include "install_hooks.h"
#include "menus/button_pad_windows.h"
#include "menus/button_pads.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "foundation/message_ids.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_menus.h"
#include "tables/table_hooks.h"
#include "menus/tool_manager.h"
#include "menus/toolbars_dialog.h"
#include "windows/registry/window_registry.h"
#include "language/interpreter/interpreter.h"
#include "language/programs/programs.h"
#include "queries/queries.h"
#include "menus/shortcut_menus.h"
#include "language/statements/statement_files.h"

namespace cv {

void InstallMenuItemInfo();
int RunWindowListCommand(long command);
void InstallButtonPadInfo();

namespace {

int RunMenuCommandHook(long id) {
  const int windowCommand = RunWindowListCommand(id);
  if (windowCommand >= 0) return windowCommand;
  if (id == kToolManagerCommand) return RunToolManager();
  if (id == kToolbarsCommand) return RunToolbarsDialog();
  // A program's handler: its procedure runs, as a click on its item would run it.
  if (id >= kFirstCustomCommand && RunCustomCommand(static_cast<int>(id))) return 1;
  return kMenuCommandNotMine;
}

// Run Menu Command ID n: the item with that ID.
int RunMenuCommandByIdHook(const char *text) {
  char *end = nullptr;
  const long n = std::strtol(text ? text : "", &end, 10);
  int result = 0;
  const bool number = end && end != text && *end == 0 && n > 0 && n < 65536;
  // A menu item with the ID, else a button with it.
  if (number && (RunMenuItemById(static_cast<std::uint16_t>(n), &result) ||
                 PressButtonById(static_cast<std::uint16_t>(n), &result)))
    return result;
  PostError(4, kMsgNoMenuItemWithId, text ? text : "", nullptr);
  return 0;
}


// A program's buttons go with it; a pad left without buttons goes too. So do the menu
// items that call its procedures (their commands are still the program's here).
void ProgramGone(void *program) {
  auto *p = static_cast<ProgramContext *>(program);
  RemoveProgramButtons(p);
  for (int id = kFirstCustomCommand; p && id < 65535; ++id) {
    ProgramContext *owner = nullptr;
    if (GetCustomCommand(id, &owner, nullptr) && owner == p) RemoveMenuItem(0, static_cast<std::uint32_t>(id), 0);
  }
}

void ShowShortcutMenuHook(FwObject window) { ShowShortcutMenu(window); }

// The default handler of document windows passes the menus' refresh on here too: the
// states of no window apply only when none is open.
void NoDocumentWindowLeft() {
  if (!IsAnyDocumentWindowOpen()) SetMenusForNoWindow();
}


void SelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  FollowSelectionChange();
}

// A statement text ran: when it opened or closed windows, the rules that look at the
// windows (Find Address wants a map, Close All a layout or a table) run again. A refresh the
// tables it opened put off waits for whatever looks at the states next (the desktop reads
// them as it shows the menus and pads; a batch run may never).
void AfterStatements() {
  if (TakeWindowListChangedMark()) RefreshMenus();
}

// Run Menu Command n: a command a program greyed (Alter Menu Item Disable) does not run
// until the program enables it again. A command its rules grey (no table to work on, no
// window of its kind in front) goes on to its handler, which says why it cannot run now.
int MenuCommandRunnable(long id) {
  if (id < 0 || id > 0xffffffffL) return 1;
  const auto command = static_cast<std::uint32_t>(id);
  if (command >= kFirstCustomCommand) return IsFwMenuCommandEnabled(command);
  if (MenuCommandSlot(command) < 0) return 1;
  return IsFwMenuCommandProgramOff(command, nullptr) ? 0 : 1;
}

void SetMenuItemTextHook(int command, const char *text) {
  SetMenuItemText(static_cast<std::uint32_t>(command), text);
}

}  // namespace

void InstallMenuHooks() {
  AddMenuCommandHandler(RunMenuCommandHook);
  ProgramControlHooks hooks = GetProgramControlHooks();
  hooks.runMenuCommandByName = RunMenuCommandByIdHook;
  hooks.setMenuItemText = SetMenuItemTextHook;
  hooks.menuCommandRunnable = MenuCommandRunnable;
  SetProgramControlHooks(hooks);
  ProgramGoneListeners().Add(ProgramGone);
  SetFwMenuCommandObserver(PadButtonsFollowCommand);
  // The menu bar's accelerators take the keys typed with Ctrl or Alt and the function keys.
  SetFwAcceleratorHook(RunMenuAccelerator);
  InstallMenuItemInfo();
  InstallButtonPadInfo();
  InstallButtonPadWindows();
  // The digitizer: its setup and mode commands, and the tablet lines of dialog scripts.
  AddMenuCommandHandler(RunDigitizerSetupCommand);
  AddMenuCommandHandler(RunDigitizerModeCommand);
  SetFwDeviceHook(TakeTabletStep);
  // Digitizer mode: the map windows' tablet events and positions, the binding that follows
  // the front window, modal dialogs and closes.
  InstallDigitizerMode();
  // The table-dependent command states follow every change of the open tables, and the
  // states of no window follow the last document window.
  TableEngineHooks tables = GetTableEngineHooks();
  tables.refreshMenus = RefreshMenus;
  tables.menusStale = MarkMenusStale;
  SetTableEngineHooks(tables);
  SetFwMenuStateSettler(SettleStaleMenuStates);
  SetMenuRefreshHook(AfterStatements);
  // The commands on the selected rows follow the selection.
  SelectionChangeListeners().Add(SelectionChanged);
  WindowRegistryHooks windows = GetWindowRegistryHooks();
  windows.noWindowLeft = NoDocumentWindowLeft;
  windows.showShortcutMenu = ShowShortcutMenuHook;
  SetWindowRegistryHooks(windows);
}

}  // namespace cv

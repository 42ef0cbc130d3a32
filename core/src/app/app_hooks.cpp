// What the application shell installs for the layers below it: the default directory
// of each file kind and the search directories of tables, both kept in the preferences,
// and what the statement-file runner tells the shell (the last workspace, the recent
// files), and the save prompts before tables close.
#include <cstring>

#include "themes/cart_legend.h"
#include "windows/graph/graph_commands.h"
#include "output/printer_setup.h"
#include "windows/events/pan_scroll.h"
#include "windows/graph/graph_window.h"
#include "windows/map3d/map3d_window.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "app/new_browser_command.h"
#include "app/app.h"
#include "app/app_internal.h"
#include "app/user_setup.h"
#include "preference_dialogs/preference_dialogs.h"
#include "byte_order.h"
#include "app/close_prompts.h"
#include "coordsys/coordsys.h"
#include "settings/default_directories.h"
#include "menus/digitizer.h"
#include "app/dialog_answers.h"
#include "windows/map/map_window.h"
#include "statements/command_info/command_info.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "settings/preferences.h"
#include "app/recent_files_menu.h"
#include "settings/shell_integration.h"
#include "language/statements/statement_files.h"
#include "themes/theme_record.h"
#include "themes/theme_templates.h"
#include "commands/update_column_dialog.h"

namespace cv {

void InstallLayoutClosePrompt();
void InstallSelectionMenuCommands();

namespace {

// The table search directories of preference section 11 (";"-separated, with the flag
// that says the list is used), bounded by the size the search takes.
void SearchPathsFromPreferences(SearchPaths *paths) {
  char list[4097] = {};
  unsigned char flag[2] = {};
  if (!GetPreference(list, kPrefDirectories, 768, 4096) || !GetPreference(flag, kPrefDirectories, 4864, 2))
    return;
  list[4096] = 0;
  // A list longer than the search takes is cut at an entry's end, never inside one.
  std::size_t n = std::strlen(list);
  if (n >= sizeof paths->directories) {
    n = sizeof paths->directories - 1;
    while (n > 0 && list[n] != ';') --n;
    list[n] = 0;
  }
  strcpyn(paths->directories, list, sizeof paths->directories);
  paths->option = static_cast<std::int16_t>(GetU16(flag));
}

// The last workspace run or saved: section 7, which Quick Start offers.
void SetLastWorkspace(const char *path) {
  if (!path || !*path || std::strlen(path) >= 260) return;
  // Kept as a full path: Quick Start offers it from whatever folder the next run starts in.
  char field[kMaxPath * 2] = {};
  std::memcpy(field, path, std::strlen(path));
  NormalizePath(field);
  std::memset(field + std::strlen(field), 0, 260 - std::strlen(field));
  SetPreference(field, kPrefLastWorkspace, 0, 260);
}

void AddRecentFromRunner(const char *path, int kind) { NoteRecentFile(path, kind); }

// The coordinate-system layer's preferred systems are the clauses the map section of the
// preferences keeps: the table system's at 450, the session system's at 750.
int ReadPreferredSystemClause(int which, char *out, int size) {
  if (!out || size <= 0) return 0;
  char clause[kPreferredClauseSize + 1] = {};
  const int offset = which == kPreferredSessionSystem ? 750 : 450;
  if (!GetPreference(clause, kPrefMap, offset, kPreferredClauseSize) || !clause[0]) return 0;
  strcpyn(out, clause, static_cast<std::size_t>(size));
  return 1;
}

// A new ranged or individual-values theme replaces the objects' styles unless the map
// preferences' Style Replace word (section 4, offset 1104) says otherwise.
int ThemeStyleReplacePreference() {
  unsigned char word[2] = {};
  if (!GetPreference(word, kPrefMap, 1104, 2)) return 0;
  return GetU16(word);
}

}  // namespace

void InstallAppHooks() {
  SetDefaultDirectoryHook(&GetDefaultDirectoryOfKind);
  SetSearchPathsHook(&SearchPathsFromPreferences);
  SetPreferredClauseReader(&ReadPreferredSystemClause);
  StatementFileHooks files = GetStatementFileHooks();
  files.setLastWorkspace = &SetLastWorkspace;
  files.addRecentFile = &AddRecentFromRunner;
  SetStatementFileHooks(files);
  InstallClosePrompts();
  InstallGraphCommands();
  InstallCartLegendCommands();
  InstallCartLegendClosePrompt();
  InstallLayoutClosePrompt();
  InstallGraphWindowCommands();
  InstallMap3DCommands();
  InstallNewBrowserCommand();
  InstallPrinterSetupCommand();
  SetPanScrollTimerHolder(GetHiddenAppWindow);
  WorkgroupHooks workgroup;
  workgroup.path = GetWorkgroupPath;
  workgroup.store = StoreWorkgroupPath;
  SetWorkgroupHooks(workgroup);
  InstallShellMenuCommands();
  InstallHelpMenuCommands();
  InstallSelectionMenuCommands();
  // A map's HotLinks open documents and addresses through the desktop's opener.
  HotlinkLaunchHooks hotlinks;
  hotlinks.openTarget = &OpenWithShell;
  hotlinks.recordLaunch = &SetHotlinkCommandInfo;
  SetHotlinkLaunchHooks(hotlinks);
  // A batch run's answers file answers the modal dialogs, and a dialog cancelled for
  // want of an answer is told.
  InstallDialogAnswers();
  ThemeHooks themes = GetThemeHooks();
  themes.styleReplacePreference = &ThemeStyleReplacePreference;
  SetThemeHooks(themes);
  // The two-list chooser's joined-column entry makes its column with the Update Column
  // dialog.
  SetJoinedColumnDialog([](TableRecord *table, int kind, unsigned title, char *column, int size) {
    std::string name;
    if (!table || !RunUpdateColumnDialog(table->name, kind, &name, title)) return 0;
    strcpyn(column, name.c_str(), static_cast<std::size_t>(size));
    return 1;
  });
  // The legend wizard's "Update column" label item: any kind of value.
  SetCartLegendColumnChooser([](const char *table, std::string *column, unsigned title) {
    return RunUpdateColumnDialog(table, kValueAny, column, title);
  });
  // The template folder set up at start-up is the default folder of its file kind.
  SetTemplateFolderSetter(&SetDefaultDirectory);
  // The digitizer polls its tablet on the hidden application window's timer.
  DigitizerTimerHooks tablet;
  tablet.start = [] {
    if (GetHiddenAppWindow()) SetFwTimer(GetHiddenAppWindow(), kTabletTimerId, kTabletTimerInterval);
  };
  tablet.stop = [] {
    if (GetHiddenAppWindow()) KillFwTimer(GetHiddenAppWindow(), kTabletTimerId);
  };
  SetDigitizerTimerHooks(tablet);
}

}  // namespace cv

// The recent-files submenu of the File menu. Menus have no bar in this headless build,
// so the submenu is a record of its ten item slots (text, help text, command, enabled)
// that the start creates with the other menus; it is rebuilt from the list whenever
// the list changes through the menu's own operations, and its commands 150..159 open
// the entry again by kind.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "app/recent_files_menu.h"
#include "foundation/res_string.h"
#include "app/startup_documents.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

RecentFilesMenu g_menu;
bool g_menuExists = false;

void Fill(RecentFileMenuItem *item, const char *path, int number) {
  FormatRecentFileMenuText(path, number, 1, item->text, sizeof item->text);
  const char *help = ResStringExists(kMsgRecentFileHelp) ? LoadResString(kMsgRecentFileHelp) : "";
  strcpyn(item->help, help, sizeof item->help);
  item->command = kRecentFileFirstCommand + number - 1;
  item->enabled = 1;
}

}  // namespace

void CreateRecentFilesMenu() {
  g_menu = RecentFilesMenu{};
  g_menuExists = true;
  InitRecentFiles();
  UpdateRecentFilesMenu();
}

void DestroyRecentFilesMenu() {
  g_menu = RecentFilesMenu{};
  g_menuExists = false;
}

const RecentFilesMenu *GetRecentFilesMenu() { return g_menuExists ? &g_menu : nullptr; }

int UpdateRecentFilesMenu() {
  if (!g_menuExists) return 0;
  g_menu = RecentFilesMenu{};
  int count = GetRecentFileCount();
  g_menu.hasContent = count > 0 ? 1 : 0;
  for (int i = 0; i < count && i < kRecentFileCount; ++i) {
    char path[kRecentFilePathSize];
    int kind = 0;
    if (!GetRecentFile(i, path, &kind)) break;
    Fill(&g_menu.items[g_menu.count++], path, i + 1);
  }
  return 1;
}

int NoteRecentFile(const char *path, int kind) {
  // Without the submenu the list and the preferences stay as they are.
  if (!g_menuExists) return 0;
  if (!AddRecentFile(path, 1, 1, kind)) return 0;
  UpdateRecentFilesMenu();
  return 1;
}

int OpenRecentFile(int command) {
  char path[kRecentFilePathSize];
  int kind = 0;
  if (!GetRecentFile(command - kRecentFileFirstCommand, path, &kind)) {
    const std::string number = std::to_string(command - kRecentFileFirstCommand + 1);
    PostError(4, kMsgNoRecentFile, number.c_str(), nullptr);
    return 0;
  }
  RemoveRecentFile(path, 0);
  UpdateRecentFilesMenu();
  switch (kind) {
    case kRecentTable:
      // The table opens as one typed by the user: through the Open Table statement. The
      // next Open starts in its folder, as after a table chosen in the dialog.
      SetDefaultDirectory(kKindTable, path);
      QueueDeferredStatement(0, ComposeOpenTableStatement(path, 1).c_str());
      RunDeferredStatements();
      return 1;
    case kRecentWorkspace:
    case kRecentProgram:
      SetDefaultDirectory(kind == kRecentWorkspace ? kKindWorkspace : kKindProgram, path);
      return RunWorkspaceFile(path, 0, nullptr, 1);
    default:
      return 0;
  }
}

}  // namespace cv

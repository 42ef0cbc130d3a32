// File > Open, Open Workspace and Run Program: the Open dialog of the file kind, then one
// statement per chosen file. A table that opened is shown as the view choice says and put
// at the top of the recent files; a file that fails to open is reported by its statement
// and the next file is still opened.
#include "commands/file_open_command.h"

#include <cstdio>
#include <cstring>

#include "windows/browser/browser_window.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "commands/register_table_dialogs.h"
#include "webservices/dialogs/service_login.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "servers/server_layer.h"
#include "language/statements/statement_files.h"
#include "tables/table_hooks.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kTextOpenTable = 6227;   // "Open Table "
constexpr unsigned kTextRunFile = 6261;     // "Run Application "
constexpr unsigned kTextCloseTable = 6216;  // "Close Table "
constexpr unsigned kTextCommitAs = 6268;    // "Commit Table %s As "
constexpr unsigned kTextNewMap = 6263;      // "Map From %s"
constexpr unsigned kTextAddToMap = 6283;    // "Add Map Auto Layer %s"
constexpr unsigned kTitleOpen = 3030;
constexpr unsigned kTitleWorkspace = 3003;
constexpr unsigned kTitleProgram = 3189;
constexpr long kCommandOpen = 102;
constexpr long kCommandOpenDatabase = 116;
constexpr long kCommandOpenWorkspace = 108;
constexpr long kCommandRunProgram = 110;

int g_openKind = kKindTable;
std::uint16_t g_openView = kOpenViewAutomatic;
// The view last chosen in the Open dialog, which the next Open offers again: apart from
// the choice in force, which a multi-file open turns from a new map into the front map.
std::uint16_t g_dialogView = kOpenViewAutomatic;
// The Open dialog's copy box (a text or worksheet file saved as a native table and opened
// as that), offered as it was left.
std::uint16_t g_saveCopy = 0;

std::string Quoted(const char *path) {
  std::string out = "\"";
  for (const char *p = path; *p; ++p) {
    if (*p == '"') out += '"';
    out += *p;
  }
  return out + "\"";
}

std::string Formatted(unsigned id, const char *argument) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// The path the recent files keep for an open table: its table file.
std::string RecentPathOf(TableRecord *t, const char *given) {
  char path[kFilePathSize] = "";
  GetTableFileName(t, path, sizeof path);
  return path[0] ? std::string(path) : std::string(given);
}

void ShowOpenedTable(TableRecord *t) {
  const TableEngineHooks &h = GetTableEngineHooks();
  const bool mappable = IsMappableTable(t) != 0;
  int choice = g_openView;
  if (g_openView == kOpenViewAutomatic)
    choice = h.chooseTableView ? h.chooseTableView(t, mappable) : (mappable ? kOpenViewNewMap : kOpenViewBrowser);
  if (choice == kOpenViewFrontMap && mappable) {
    if (!GetTopWindowOfType(kWinMap)) {
      choice = kOpenViewNewMap;
    } else {
      if (RunStatementText(Formatted(kTextAddToMap, t->name).c_str(), 1) && h.applyDefaultTheme) h.applyDefaultTheme(t, 0);
      return;
    }
  }
  if (choice == kOpenViewNewMap && mappable) {
    // The next file of the same Open goes into the new window.
    if (g_openView == kOpenViewNewMap) g_openView = kOpenViewFrontMap;
    if (RunStatementText(Formatted(kTextNewMap, t->name).c_str(), 1) && h.applyDefaultTheme) h.applyDefaultTheme(t, 1);
    return;
  }
  if (g_openView != kOpenViewNone) BrowseTable(t->name);
}

int RunFilesByStatement(MemHandle *names, int kind) {
  char path[kFilePathSize];
  int ok = 1;
  for (int i = 0; NameListGetNth(names, i, path, sizeof path, nullptr, 0); ++i) {
    if (i == 0) SetDefaultDirectory(kind, path);
    const std::string statement = LoadResString(kTextRunFile) + Quoted(path);
    if (!RunStatementText(statement.c_str(), 1)) ok = 0;
  }
  return ok;
}

int FileOpenMenuCommand(long id) {
  switch (id) {
    case kCommandOpen: return RunFileOpenCommand(0, -1);
    case kCommandOpenDatabase: return RunFileOpenCommand(1, -1);
    case kCommandOpenWorkspace: return OpenFilesOfKindCommand(kTitleWorkspace, kKindWorkspace, 0);
    case kCommandRunProgram: return OpenFilesOfKindCommand(kTitleProgram, kKindProgram, 0);
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

std::uint16_t SetOpenViewChoice(std::uint16_t choice) { return g_openView = choice; }
void ShowOpenedTableInView(TableRecord *table) {
  if (table) ShowOpenedTable(table);
}
std::uint16_t GetOpenViewChoice() { return g_openView; }

std::string ComposeOpenTableCommand(const char *path, const char *password, bool hidden) {
  std::string statement = LoadResString(kTextOpenTable) + Quoted(path ? path : "");
  if (password && *password) statement += " Password " + Quoted(password);
  statement += hidden ? " Hide" : " Interactive";
  return statement;
}

int RunOpenTableCommand(const char *path, const char *password) {
  if (!path || !*path) return 0;
  const std::string statement = ComposeOpenTableCommand(path, password, false);
  // A password stays out of the echo and the record.
  const int ran = password && *password ? RunStatementQuiet(statement.c_str(), 0) : RunStatementText(statement.c_str(), 1);
  TableRecord *t = ran ? GetLastOpenedTable() : nullptr;
  if (!t) return 0;
  ShowOpenedTable(t);
  const std::string recent = RecentPathOf(t, path);
  AddRecentFile(recent.c_str(), 1, 1, kKindTable);
  return 1;
}

int OpenTableByPath(const char *path) { return RunOpenTableCommand(path, nullptr); }

int RunOpenTableCopyCommand(const char *path, const char *temporaryPath) {
  if (!path || !*path || !temporaryPath || !*temporaryPath) return 0;
  // The temporary registration, hidden, saved as the native table; then it goes.
  const std::string open = ComposeOpenTableCommand(temporaryPath, nullptr, true);
  TableRecord *t = RunStatementText(open.c_str(), 1) ? GetLastOpenedTable() : nullptr;
  if (!t) {
    RemoveFile(temporaryPath);
    return 0;
  }
  const std::string alias = t->name;
  const int saved = RunStatementText((Formatted(kTextCommitAs, alias.c_str()) + Quoted(path)).c_str(), 1);
  RunStatementText((LoadResString(kTextCloseTable) + alias).c_str(), 1);
  RemoveFile(temporaryPath);
  if (!saved) return 0;
  return RunOpenTableCommand(path, nullptr);
}

int RunFileOpenCommand(int fromDatabase, int kind) {
  if (fromDatabase) return OpenServerTableCommand();
  if (kind == -1) {
    // The type chosen last is offered again only for workspaces and programs; any other
    // Open starts on the native tables.
    if (g_openKind != kKindWorkspace && g_openKind != kKindProgram) g_openKind = kKindTable;
    kind = g_openKind;
  }
  char path[kFilePathSize] = "";
  GetDefaultDirectoryOfKind(kind, path, sizeof path);
  MemHandle names = nullptr;
  std::uint16_t view = g_openView = g_dialogView, check = g_saveCopy;
  const std::uint32_t result =
      ChooseFilesToOpen(&names, path, LoadResString(kTitleOpen), 0, &kind, &view, &check, nullptr, 0);
  g_openKind = kind;
  if (result != kFileDialogAccepted) {
    ffree2(&names);
    return 1;
  }
  g_openView = g_dialogView = view;
  g_saveCopy = check;
  // The copy is made of the text and worksheet files only.
  const bool copy = check != 0 && IsCopyableOpenKind(kind);
  int ok = 1;
  if (kind == kKindWorkspace || kind == kKindProgram) {
    ok = RunFilesByStatement(&names, kind);
  } else {
    char file[kFilePathSize];
    for (int i = 0; NameListGetNth(&names, i, file, sizeof file, nullptr, 0); ++i) {
      if (i == 0) SetDefaultDirectory(kKindTable, file);
      // A name typed with another listed type's extension opens as that type.
      const int fileKind = OpenKindOfChosenName(file, kind);
      if (fileKind == kKindWorkspace) {
        const std::string statement = LoadResString(kTextRunFile) + Quoted(file);
        if (!RunStatementText(statement.c_str(), 1)) ok = 0;
        continue;
      }
      if (fileKind != kKindTable) {
        // A foreign file is registered into a table file first, which is then opened.
        std::string tab, password, temporary;
        const auto posted = GetErrorStack()->postCount;
        const bool copyThis = copy && IsCopyableOpenKind(fileKind);
        if (!RunRegisterTableDialog(file, fileKind, &tab, &password, copyThis ? &temporary : nullptr)) {
          if (GetErrorStack()->postCount != posted) ok = 0;  // a cancelled dialog is no failure
          continue;
        }
        if (copyThis) {
          if (!RunOpenTableCopyCommand(tab.c_str(), temporary.c_str())) ok = 0;
          continue;
        }
        // An Access database's password, accepted when the table was registered, opens it.
        if (!RunOpenTableCommand(tab.c_str(), password.c_str())) ok = 0;
        WipeSecretText(&password);
        continue;
      }
      if (!RunOpenTableCommand(file, nullptr)) ok = 0;
    }
  }
  ffree2(&names);
  return ok;
}

int OpenFilesOfKindCommand(unsigned titleId, int kind, int multiple) {
  char path[kFilePathSize] = "";
  GetDefaultDirectoryOfKind(kind, path, sizeof path);
  MemHandle names = nullptr;
  std::uint32_t result = 0;
  if (multiple) {
    result = ChooseFilesToOpen(&names, path, LoadResString(titleId), 0, &kind, nullptr, nullptr, nullptr, 0);
  } else {
    result = ChooseFileToOpen(path, LoadResString(titleId), 0, &kind, nullptr);
    if (result == kFileDialogAccepted) NameListAdd(&names, path, nullptr, 0, 0);
  }
  int ok = 1;
  if (result == kFileDialogFailed) {
    PostError(4, kMsgOpenDialogFailed, nullptr, nullptr);
    ok = 0;
  } else if (result == kFileDialogAccepted) {
    ok = RunFilesByStatement(&names, kind);
  }
  ffree2(&names);
  return ok;
}

void InstallFileOpenCommands() {
  AddMenuCommandHandler(FileOpenMenuCommand);
}

}  // namespace cv

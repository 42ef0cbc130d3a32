// Close, save, revert, delete and rename tables: the chooser of the tables each command
// applies to, then the statement of each. Revert and Delete ask first, Rename asks each
// table's new file; the recent files follow a save, a confirmed delete and a rename.
#include "commands/table_file_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "commands/table_chooser.h"
#include "tables/table_hooks.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kCloseChooser = 2520;
constexpr unsigned kSaveChooser = 2530;
constexpr unsigned kRevertChooser = 2540;
constexpr unsigned kDeleteChooser = 2610;
constexpr unsigned kRenameChooser = 2630;
constexpr unsigned kTextCloseTable = 6216;    // "Close Table "
constexpr unsigned kTextInteractive = 6246;   // " Interactive"
constexpr unsigned kTextCommitTable = 6265;   // "Commit Table %s"
constexpr unsigned kTextRollbackTable = 6269; // "Rollback Table %s"
constexpr unsigned kTextDropTable = 6290;     // "Drop Table %s"
constexpr unsigned kTextRenameTable = 6295;   // "Rename Table %s As "
constexpr unsigned kTitleRenameTable = 3021;  // the title of the new file's dialog

std::string Formatted(unsigned id, const char *argument) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

bool ClosableTable(const TableRecord *t) { return t && t->tableType != kTableCosmetic; }

bool TableWithUnsavedEdits(const TableRecord *t) {
  const TableEngineHooks &h = GetTableEngineHooks();
  return t && h.hasUnsavedEdits && h.hasUnsavedEdits(const_cast<TableRecord *>(t));
}

// A table whose own edits Commit Table saves and Rollback Table discards: a base table of
// one source with edits pending. A query of an edited table (the selection among them) shows
// the table's edits but has none of its own; the choosers offer the table instead.
bool OwnUnsavedEdits(const TableRecord *t) {
  return t && t->storageClass == kClassBase && t->sourceTableCount < 2 && TableWithUnsavedEdits(t);
}

bool SavableTable(const TableRecord *t) { return OwnUnsavedEdits(t) && t->tableType == kTableOrdinary; }

bool RevertableTable(const TableRecord *t) { return OwnUnsavedEdits(t) && t->tableType != kTableSeamless; }

// Its files are the user's to remove or move: not opened read-only, not locked against
// edits, no edits pending.
bool DeletableTable(const TableRecord *t) {
  return t && t->tableType == kTableOrdinary && t->access == kAccessWritable && !t->noUserEdit &&
         !TableWithUnsavedEdits(t);
}

std::string TablePath(const char *name) {
  TableRecord *t = FindTable(name);
  char path[1024] = "";
  if (t) GetTableFileName(t, path, sizeof path);
  return path;
}

int TableFileMenuCommand(long id) {
  switch (id) {
    case 103: return RunCloseTablesCommand();
    case 105: return RunSaveTablesCommand();
    case 107: return RunRevertTableCommand();
    case 409: return RunDeleteTableCommand();
    case 410: return RunRenameTableCommand();
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

int RunCloseTablesCommand() {
  std::vector<std::string> names;
  if (!ChooseOpenTables(kCloseChooser, &ClosableTable, &names)) return 1;  // cancelled
  int ok = 1;
  for (const std::string &n : names) {
    const std::string statement = LoadResString(kTextCloseTable) + n + LoadResString(kTextInteractive);
    if (!RunStatementText(statement.c_str(), 1)) ok = 0;
  }
  return ok;
}

int SaveTableByName(const char *name) {
  return RunStatementText(Formatted(kTextCommitTable, name).c_str(), 1) ? 1 : 0;
}

int RunSaveTablesCommand() {
  std::vector<std::string> names;
  if (!ChooseNamedTables(kSaveChooser, &SavableTable, &names)) return 1;  // cancelled
  // One table that could not be saved fails the command, whichever tables saved after it.
  int ok = 1;
  for (const std::string &n : names) {
    if (!SaveTableByName(n.c_str())) {
      ok = 0;
      continue;
    }
    const std::string path = TablePath(n.c_str());
    if (!path.empty()) AddRecentFile(path.c_str(), 1, 1, kKindTable);
  }
  return ok;
}

int RunRevertTableCommand() {
  std::vector<std::string> names;
  if (!ChooseNamedTables(kRevertChooser, &RevertableTable, &names)) return 1;  // cancelled
  const std::string &name = names.front();
  if (ShowButtonMessage(LoadResString(kMsgDiscardButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                        Formatted(kMsgDiscardEdits, name.c_str()).c_str()) != 0)
    return 1;  // the edits kept, as asked
  return RunStatementText(Formatted(kTextRollbackTable, name.c_str()).c_str(), 1) ? 1 : 0;
}

int RunDeleteTableCommand() {
  std::vector<std::string> names;
  if (!ChooseOpenTables(kDeleteChooser, &DeletableTable, &names)) return 1;  // cancelled
  int ok = 1;
  for (const std::string &n : names) {
    const std::string path = TablePath(n.c_str());
    if (ShowButtonMessage(LoadResString(kMsgOkButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                          Formatted(kMsgDeleteTable, n.c_str()).c_str()) != 0)
      continue;
    if (!RunStatementText(Formatted(kTextDropTable, n.c_str()).c_str(), 1)) {
      ok = 0;
      continue;
    }
    if (!path.empty()) RemoveRecentFile(path.c_str(), 1);
  }
  return ok;
}

int RunRenameTableCommand() {
  std::vector<std::string> names;
  if (!ChooseOpenTables(kRenameChooser, &DeletableTable, &names)) return 1;  // cancelled
  int ok = 1;
  for (const std::string &n : names) {
    // The table's own file is proposed; the dialog asks where its files go.
    char path[kFilePathSize] = "";
    std::strncpy(path, TablePath(n.c_str()).c_str(), sizeof path - 1);
    int kind = kKindTable;
    if (ChooseFileToSave(path, LoadResString(kTitleRenameTable), 0, &kind, nullptr, nullptr) != kFileDialogAccepted)
      continue;
    std::string statement = Formatted(kTextRenameTable, n.c_str()) + "\"";
    for (const char *p = path; *p; ++p) {
      if (*p == '"') statement += '"';
      statement += *p;
    }
    statement += '"';
    if (!RunStatementText(statement.c_str(), 1)) ok = 0;
  }
  return ok;
}

void InstallTableFileCommands() {
  AddMenuCommandHandler(TableFileMenuCommand);
}

}  // namespace cv

// Save Copy As: the table chosen (template 2550), the file and its kind from the save
// dialog, then one Commit Table ... As statement. The saved file heads the recent files.
#include "commands/save_copy_commands.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "tables/structure/structure_statements.h"
#include "commands/table_chooser.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kSaveCopyChooser = 2550;
constexpr unsigned kSaveQueryChooser = 2552;
constexpr unsigned kTitleSaveQuery = 3880;
constexpr unsigned kTextCommitAs = 6268;     // "Commit Table %s As "
constexpr unsigned kTextInteractive = 6246;  // " Interactive"
constexpr unsigned kTextQueryType = 6608;    // "QUERY"
constexpr unsigned kTitleSaveCopy = 3031;
constexpr long kCommandSaveCopyAs = 106;
constexpr long kCommandSaveQuery = 117;
constexpr int kKindServerTable = 75;
constexpr std::uint32_t kSaveCopyFlags = 0x148, kServerOption = 0x400000;

ServerSaveCopy g_serverSaveCopy = nullptr;

std::string Quoted(const char *path) {
  std::string out = "\"";
  for (const char *p = path; *p; ++p) {
    if (*p == '"') out += '"';
    out += *p;
  }
  return out + "\"";
}

std::string CommitHead(const char *table, const char *path) {
  std::string text = LoadResString(kTextCommitAs);
  const std::size_t at = text.find("%s");
  // In quotes: a bare name would stand for the value of a program variable of that name.
  if (at != std::string::npos) text.replace(at, 2, Quoted(table));
  return text + Quoted(path);
}

// The save dialog's options: its Options button picks the coordinate system of the copy.
// The dialog reads the record's head as the part of it that it knows: no type position
// forced at set-up (the table kind, whose copy takes the version its columns need), the
// projection test of a change of type on the table's coordinate system.
struct SaveOptions {
  SaveOptionsRecord head{};
  CoordSys cs{};
  bool csChanged = false;
};
static_assert(std::is_standard_layout_v<SaveOptions>, "the dialog reads the head through the record's address");

void PrepareSaveOptions(TableRecord *t, SaveOptions *o) {
  if (t && GetTableCoordSys(t, &o->cs)) {
    o->head.coordSysTest = 1;
    o->head.projectionType = o->cs.projectionType;
  }
  o->head.sourceTable = t;
}

std::int16_t SaveOptionsProc(int operation, int, const char *, void *record) {
  auto *o = static_cast<SaveOptions *>(record);
  switch (operation) {
    case 1: return 1;
    case 2: {
      int changed = 0;
      if (PickCoordSys(&o->cs, 1, &changed) && changed) o->csChanged = true;
      return 1;
    }
    case 3: return 1;
    default: return 0;
  }
}

bool CopyableTable(const TableRecord *t) { return t && t->tableType != kTableCosmetic; }
bool SavableQuery(const TableRecord *t) { return TableHasQueryDefinition(t) != 0; }

// The file proposed for a copy: a base table's own file; a query (or the selection) is
// proposed under its name in the tables' folder (its base table's file is open already).
std::string ProposedPath(const std::string &table) {
  TableRecord *t = FindTable(table.c_str());
  char path[kFilePathSize] = "";
  if (t && table != "Selection" && t->storageClass == kClassBase && !t->special) GetTableFileName(t, path, sizeof path);
  std::string p = path;
  if (p.empty()) {
    char folder[kFilePathSize] = "";
    GetDefaultDirectoryOfKind(kKindTable, folder, sizeof folder);
    p = std::string(folder) + (folder[0] ? "/" : "") + table + ".tab";
  }
  return p;
}

int SaveCopyMenuCommand(long id) {
  if (id == kCommandSaveCopyAs) return RunSaveCopyAsCommand();
  if (id == kCommandSaveQuery) return RunSaveQueryCommand();
  return kMenuCommandNotMine;
}

}  // namespace

std::string ComposeSaveCopyStatement(const char *table, const char *path, int kind, const CoordSys *cs) {
  std::string statement = CommitHead(table, path);
  if (kind != kKindTable) statement += BuildTypeClause(kind, nullptr);
  if (cs) {
    char clause[2048] = "";
    CoordSysToText(cs, clause, sizeof clause, 1);
    statement += std::string(" ") + clause;
  }
  return statement + LoadResString(kTextInteractive);
}

std::string ComposeSaveQueryStatement(const char *table, const char *path) {
  return CommitHead(table, path) + " TYPE " + LoadResString(kTextQueryType);
}

int RunSaveCopyAsCommand() {
  std::vector<std::string> names;
  if (!ChooseOpenTables(kSaveCopyChooser, &CopyableTable, &names)) return 0;
  const std::string &table = names.front();
  TableRecord *t = FindTable(table.c_str());
  SaveOptions options;
  PrepareSaveOptions(t, &options);
  char path[kFilePathSize] = "";
  std::strncpy(path, ProposedPath(table).c_str(), sizeof path - 1);
  int kind = kKindTable;
  const std::uint32_t flags = kSaveCopyFlags | (g_serverSaveCopy ? kServerOption : 0);
  if (ChooseFileToSaveEx(path, LoadResString(kTitleSaveCopy), flags, &kind, &SaveOptionsProc, &options, 0) !=
      kFileDialogAccepted)
    return 0;
  // A server's table: the server layer asks where, and copies it.
  if (kind == kKindServerTable) return g_serverSaveCopy ? g_serverSaveCopy(table.c_str(), path, nullptr) : 0;
  const std::string statement =
      ComposeSaveCopyStatement(table.c_str(), path, kind, options.csChanged ? &options.cs : nullptr);
  SetDefaultDirectory(kKindTable, path);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  AddRecentFile(path, 1, 1, kKindTable);
  return 1;
}

int RunSaveQueryCommand() {
  bool any = false;
  for (const TableRecord *t = FirstOpenTable(0); t && !any; t = t->next) any = SavableQuery(t);
  if (!any) {
    PostError(4, kMsgNoQueryToSave, nullptr, nullptr);
    return 0;
  }
  std::vector<std::string> names;
  if (!ChooseOpenTables(kSaveQueryChooser, &SavableQuery, &names)) return 0;
  const std::string &table = names.front();
  char path[kFilePathSize] = "";
  std::strncpy(path, ProposedPath(table).c_str(), sizeof path - 1);
  int kind = kKindTable;
  SaveOptions options;
  PrepareSaveOptions(FindTable(table.c_str()), &options);
  if (ChooseFileToSave(path, LoadResString(kTitleSaveQuery), 0x48, &kind, &SaveOptionsProc, &options) !=
      kFileDialogAccepted)
    return 0;
  const std::string statement = ComposeSaveQueryStatement(table.c_str(), path);
  SetDefaultDirectory(kKindTable, path);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  if (kind == kKindTable || kind == kKindWorkspace) AddRecentFile(path, 1, 1, kKindTable);
  return 1;
}

void SetServerSaveCopy(ServerSaveCopy copy) { g_serverSaveCopy = copy; }
ServerSaveCopy GetServerSaveCopy() { return g_serverSaveCopy; }

void InstallSaveCopyCommands() {
  AddMenuCommandHandler(SaveCopyMenuCommand);
}

}  // namespace cv

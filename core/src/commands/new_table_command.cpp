// New Table: the dialog 2505 (check boxes 4 browse, 5 new map, 6 add to the front map; 7 new
// columns or 8 the columns of the table chosen in combo 9), the structure dialog, the save
// dialog, then the statements: Create Table (and Create Map for a table with objects, the
// indexes), and the view. The new file heads the recent files. A table of a database
// server (the save dialog's last type) is made empty in the working folder and copied to
// the server as Save Copy As copies one; the linked copy is then shown as chosen.
#include "commands/new_table_command.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "settings/default_directories.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "commands/structure_dialog.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"
#include "commands/save_copy_commands.h"

namespace cv {

namespace {

constexpr unsigned kNewTableDialog = 2505;
constexpr unsigned kTitleNewTable = 3008;
constexpr std::uint32_t kNewTableSaveFlags = 0x68, kServerOption = 0x400000;
constexpr int kKindServerTable = 75;
// The working table a new server table is made from, in the working folder.
constexpr const char *kWorkTableName = "NewServerTable";
constexpr unsigned kTextNewMap = 6263;     // "Map From %s"
constexpr unsigned kTextAddToMap = 6283;   // "Add Map Auto Layer %s"
constexpr long kCommandNewTable = 101;

enum NewTableControl : int {
  kCtlBrowse = 4, kCtlNewMap = 5, kCtlAddToMap = 6, kCtlNewColumns = 7, kCtlCopyColumns = 8, kCtlSource = 9,
  kCtlHelp = 10,
};

struct NewTableState {
  int view = kNewTableBrowse;
  std::string source;  // the table whose columns are copied; empty for new columns
  bool accepted = false;
};

std::string Formatted(unsigned id, const std::string &argument) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

bool StructureSource(const TableRecord *t) { return t && t->tableType == kTableOrdinary; }

int NewTableProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<NewTableState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject combo = GetDlgCtl(dialog, kCtlSource);
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
      if (StructureSource(t)) AddListItem(combo, -1, t->name);
    if (CountListItems(combo) > 0) SetListSel(combo, 0, 1);
    EnableWin(GetDlgCtl(dialog, kCtlCopyColumns), CountListItems(combo) > 0);
    // Adding to the front map needs a map window.
    const bool map = GetTopWindowOfType(kWinMap) != 0;
    if (!map) s->view &= ~kNewTableAddToMap;
    EnableWin(GetDlgCtl(dialog, kCtlAddToMap), map);
    SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), (s->view & kNewTableBrowse) != 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlNewMap), (s->view & kNewTableNewMap) != 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlAddToMap), (s->view & kNewTableAddToMap) != 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlNewColumns), 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      s->view = (IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) ? kNewTableBrowse : 0) |
                (IsCtlChecked(GetDlgCtl(dialog, kCtlNewMap)) ? kNewTableNewMap : 0) |
                (IsCtlChecked(GetDlgCtl(dialog, kCtlAddToMap)) ? kNewTableAddToMap : 0);
      s->source.clear();
      if (IsCtlChecked(GetDlgCtl(dialog, kCtlCopyColumns))) {
        FwObject combo = GetDlgCtl(dialog, kCtlSource);
        char name[64] = "";
        const int i = GetListSelIndex(combo);
        if (i >= 0) GetListItemText(combo, i, name, sizeof name);
        s->source = name;
      }
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// The table name of a file: its base name, made a valid name.
std::string NameOfPath(const char *path) {
  std::string base = path;
  const std::size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  char name[40] = "";
  std::strncpy(name, base.c_str(), 31);
  if (!IsValidName(name)) MakeValidName(name);
  return name;
}

int NewTableMenuCommand(long id) {
  if (id == kCommandNewTable) return RunNewTableCommand();
  return kMenuCommandNotMine;
}

}  // namespace

int RunNewTableCommand() {
  NewTableState s;
  std::int16_t preference = 0;
  if (GetPreference(&preference, 1, 0, 2) && preference) s.view = preference;
  RunDialog(kDialogKindModal, kNewTableDialog, kDialogStyle, NewTableProc, &s);
  if (!s.accepted) return 1;
  std::vector<FieldEditEntry> columns;
  int mappable = 1;
  CoordSys cs{};
  PreferredCoordSys(&cs);
  if (!s.source.empty()) {
    int sourceMappable = 0;
    if (!GetTableFieldList(s.source.c_str(), &columns, &sourceMappable)) {
      PostError(4, kMsgModelColumnsUnusable, s.source.c_str(), nullptr);
      return 0;
    }
    TableRecord *t = FindTable(s.source.c_str());
    if (sourceMappable && t) GetTableCoordSys(t, &cs);
    mappable = sourceMappable || (s.view & (kNewTableNewMap | kNewTableAddToMap)) ? 1 : 0;
  }
  if (!DesignNewTableStructure(&columns, &mappable, &cs)) return 1;
  char path[kFilePathSize] = "";
  GetDefaultDirectoryOfKind(kKindTable, path, sizeof path);
  if (path[0]) std::strncat(path, "/", sizeof path - std::strlen(path) - 1);
  std::strncat(path, "Untitled.tab", sizeof path - std::strlen(path) - 1);
  int kind = kKindTable;
  const ServerSaveCopy toServer = GetServerSaveCopy();
  const std::uint32_t flags = kNewTableSaveFlags | (toServer ? kServerOption : 0);
  if (ChooseFileToSave(path, LoadResString(kTitleNewTable), flags, &kind, nullptr, nullptr) != kFileDialogAccepted)
    return 1;
  std::string name;
  if (kind == kKindServerTable && toServer) {
    // A table on a server: made empty in the working folder, copied there (the copy is
    // linked under its own file), and the working table dropped again.
    const std::string work = std::string(kWorkTableName) + std::to_string(::getpid());
    const std::string file = std::string(GetTempFolder()) + "/" + work + ".tab";
    if (!RunCreateTableFromFields(file.c_str(), work.c_str(), columns, kKindTable, nullptr, -1, nullptr)) return 0;
    int made = mappable ? ApplyTableMapChoice(work.c_str(), 1, &cs) : 1;
    if (made) made = toServer(work.c_str(), path, &name);
    RunStatementText(("Drop Table " + work).c_str(), 0);
    if (!made) return 0;
    if (name.empty()) return 1;  // cancelled
  } else {
    name = NameOfPath(path);
    if (!RunCreateTableFromFields(path, name.c_str(), columns, kKindTable, nullptr, -1, nullptr)) return 0;
    if (mappable && !ApplyTableMapChoice(name.c_str(), 1, &cs)) return 0;
    if (!RunIndexChanges(name.c_str(), columns)) return 0;
    AddRecentFile(path, 1, 1, kKindTable);
    SetDefaultDirectory(kKindTable, path);
  }
  const std::string editable = "Set Map Layer 1 Editable On";
  if ((s.view & kNewTableAddToMap) && mappable && GetTopWindowOfType(kWinMap)) {
    if (RunStatementText(Formatted(kTextAddToMap, name).c_str(), 1)) RunStatementText(editable.c_str(), 1);
  }
  if (s.view & kNewTableBrowse) BrowseTable(name.c_str());
  if ((s.view & kNewTableNewMap) && mappable) {
    if (RunStatementText(Formatted(kTextNewMap, name).c_str(), 1)) RunStatementText(editable.c_str(), 1);
  }
  return 1;
}

int MakeTableShapedLike(TableRecord *source, TableRecord **made) {
  *made = nullptr;
  if (!source) return 0;
  std::vector<FieldEditEntry> columns;
  int mappable = 0;
  if (!GetTableFieldList(source->name, &columns, &mappable)) {
    PostError(4, kMsgModelColumnsUnusable, source->name, nullptr);
    return 0;
  }
  CoordSys cs{};
  if (mappable) GetTableCoordSys(source, &cs);
  else PreferredCoordSys(&cs);
  char path[kFilePathSize] = "";
  GetDefaultDirectoryOfKind(kKindTable, path, sizeof path);
  if (path[0]) std::strncat(path, "/", sizeof path - std::strlen(path) - 1);
  std::strncat(path, "Untitled.tab", sizeof path - std::strlen(path) - 1);
  int kind = kKindTable;
  if (ChooseFileToSave(path, LoadResString(kTitleNewTable), 0, &kind, nullptr, nullptr) != kFileDialogAccepted)
    return 0;
  const std::string name = NameOfPath(path);
  if (!RunCreateTableFromFields(path, name.c_str(), columns, kKindTable, nullptr, -1, nullptr)) return 0;
  // The results are objects: the new table is mappable in the source's system.
  if (!ApplyTableMapChoice(name.c_str(), 1, &cs)) return 0;
  AddRecentFile(path, 1, 1, kKindTable);
  SetDefaultDirectory(kKindTable, path);
  *made = FindTable(name.c_str());
  return *made ? 1 : 0;
}

void InstallNewTableCommand() {
  AddMenuCommandHandler(NewTableMenuCommand);
}

}  // namespace cv

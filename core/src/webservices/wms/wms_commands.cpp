// The WMS table commands: 118 makes a new WMS table (the dialog, then a Register Table
// statement run as typed, then the table opened in the chosen view) and 421 changes the
// settings of open WMS tables in place.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "tables/definition/table_definition.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "webservices/wms/wms_commands.h"
#include "webservices/wms/wms_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

constexpr int kCommandNewWmsTable = 118;
constexpr int kCommandWmsSettings = 421;
constexpr unsigned kTableChooser = 2640;

WmsTableDialogState &NewTableState() {
  static WmsTableDialogState state;
  return state;
}

// A quote inside the text is doubled so that it does not end the string literal of the statement:
// a"b becomes "a""b".
std::string Quoted(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Opens the registered table with the view the user chose.
void OpenWithView(const WmsTableDialogState &s) {
  if (!RunStatementText(("Open Table " + Quoted(s.tablePath)).c_str(), 1)) return;
  // The statement opens the table by its file, while the map statements below take a table name,
  // so the name is read from the record found through the path.
  TableRecord *t = FindOpenTableOfFile(s.tablePath.c_str());
  if (!t || s.viewMode == 0) return;
  const std::string name = t->name;
  // Mode 16 needs an existing window of type 1 to add to. Without one it falls through to a new
  // map, as modes 32 and 2 do.
  if (s.viewMode == 16 && GetTopWindowOfType(1)) RunStatementText(("Add Map Layer " + name).c_str(), 1);
  else RunStatementText(("Map From " + name).c_str(), 1);
}

// The chooser of open WMS tables (template 2640): the list's selected rows, in order.
struct Chooser {
  // List row i stands for names[i]; chosen stays empty when the dialog is cancelled, and the
  // caller then changes nothing.
  std::vector<std::string> names, chosen;
};

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *c = static_cast<Chooser *>(GetWinData(dialog));
  if (!c) return 0;
  if (event->code == kFwEventCreate) {
    for (const auto &n : c->names) AddListItem(GetDlgCtl(dialog, 4), -1, n.c_str());
    // The first row starts selected, so pressing OK at once picks a table.
    if (!c->names.empty()) SetListSel(GetDlgCtl(dialog, 4), 0, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    FwObject list = GetDlgCtl(dialog, 4);
    for (int i = 0; i < CountListItems(list); ++i)
      if (IsListItemSelected(list, i)) c->chosen.push_back(c->names[static_cast<std::size_t>(i)]);
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// Takes over the dialog's result step by step: later steps read what earlier ones stored, so the
// order matters.
void ApplySettings(TableRecord *table, const WmsTableDialogState &s) {
  TableStorage *storage = table->members[0];
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!storage || !record) return;
  // The reload comes first because the bounds and the background below are both read from
  // record->wms.
  ReloadWmsTable(s.descriptionPath.c_str(), &record->wms);
  CoordSys cs{};
  // The raster setup and the object store each hold the coordinate system and change together. If
  // the clause does not parse, the setup's present system serves for the bounds.
  if (CoordSysFromClauseText(&cs, s.coordSysClause.c_str(), 1) && record->setup) {
    record->setup->cs = cs;
    SetObjectStoreCoordSys(&storage->objects, &cs);
  } else {
    cs = record->setup ? record->setup->cs : cs;
  }
  DblRect bounds{};
  GetServiceLayerBounds(record->wms, &bounds, &cs);
  IntRect extent{};
  CoordsToIntRect(&bounds, &extent, &cs);
  SetObjectStoreExtent(&storage->objects, &extent);
  SetObjectStoreBounds(&storage->objects, &extent);
  RasterDisplaySettings &d = record->display;
  d.transparency = GetWmsBackground(record->wms, &d.transparentColour);
  d.colourSet = 1;
  d.pixelRequest = 0;
  // The file is written once the record and the object store hold the new values, and the change
  // is announced last.
  WriteTabFile(storage, nullptr);
  NotifyTableRowsChanged(storage, -1, -1);
}

// Returns 1 for its two commands even when the user cancels, since the command was still handled.
int WmsMenuCommand(long id) {
  if (id == kCommandNewWmsTable) {
    RunOpenWmsCommand();
    return 1;
  }
  if (id == kCommandWmsSettings) {
    RunWmsTableSettingsCommand();
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

int RunOpenWmsCommand() {
  WmsTableDialogState &s = NewTableState();
  s.settingsMode = false;
  // The state outlives the call, so a cancelled dialog must not leave its edited server address
  // for the next run.
  const std::string savedAddress = s.serverAddress;
  if (!RunWmsTableDialog(&s)) {
    s.serverAddress = savedAddress;
    return 0;
  }
  if (s.descriptionPath.empty() || s.coordSysClause.empty() || s.tablePath.empty()) return 0;
  // The clause goes in unquoted, being statement syntax, while both paths are quoted: ... "d.xml"
  // Type "WMS" <clause> Into "t.tab".
  const std::string statement = std::string(LoadResString(kMsgRegisterWords)) + " " + Quoted(s.descriptionPath) +
                                " Type \"WMS\" " + s.coordSysClause + " Into " + Quoted(s.tablePath);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  OpenWithView(s);
  return 1;
}

int RunWmsTableSettingsCommand() {
  Chooser c;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (!t->hidden && IsWmsTable(t)) c.names.push_back(t->name);
  if (c.names.empty()) return 0;
  // A single candidate needs no chooser.
  if (c.names.size() == 1) c.chosen = c.names;
  else RunDialog(kDialogKindModal, kTableChooser, kDialogStyle, ChooserProc, &c);
  for (const auto &name : c.chosen) {
    // Only names were kept, so each table is found and checked again before its dialog.
    TableRecord *table = FindTable(name.c_str());
    if (!table || !IsWmsTable(table) || !table->members[0]) continue;
    TableStorage *storage = table->members[0];
    char tab[kMaxPath] = "", description[kMaxPath] = "";
    VFileGetPath(storage->tabFile, tab);
    VFileGetPath(storage->source.file, description);
    // A fresh state for each table keeps one table's settings out of the next and out of the
    // new-table command's state.
    WmsTableDialogState s;
    s.descriptionPath = description;
    s.tablePath = tab;
    s.settingsMode = true;
    s.viewMode = 0;
    if (RunWmsTableDialog(&s)) ApplySettings(table, s);
  }
  return 1;
}

void InstallWmsMenuCommands() { AddMenuCommandHandler(WmsMenuCommand); }

}  // namespace cv

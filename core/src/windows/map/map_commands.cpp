// Menu commands of a map window: saving the cosmetic layer's objects into a table (a new
// one or an open one that takes objects) and clearing them, reached by the window's command
// event and by Run Menu Command while a map is the front window. Statements the commands
// need (creating the target, committing it, adding it to the map) are composed and run as
// a user would type them, so that they are echoed and recorded.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "windows/clipboard_copy.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/map/object_info_dialog.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "coordsys/object_extent.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "tables/structure/table_file_paths.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kSaveCosmeticDialog = 3590;

enum SaveControl : int { kCtlTarget = 4, kCtlAddLayer = 6, kCtlHelp = 7 };

struct SaveChoice {
  std::string table;  // empty: a new table
  std::string path;   // the new table's file
  bool addLayer = true;
  bool accepted = false;
};

// Open tables the objects can be written into: mappable, writable base tables of the
// user's (special tables such as another map's cosmetic layer are left out).
bool TakesObjects(const TableRecord *t) {
  return t && t->tableType == kTableOrdinary && IsMappableWritableBaseTable(t);
}

std::string Format(unsigned id, const char *a, const char *b = nullptr) {
  char text[1024];
  std::snprintf(text, sizeof text, LoadResString(id), a, b ? b : "");
  return text;
}

int SaveCosmeticProc(FwObject dialog, FwEvent *event) {
  auto *choice = static_cast<SaveChoice *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate: {
      NameArray names{};
      AppendNameToArray(&names, LoadResString(kMsgNewTableItem));
      for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
        if (TakesObjects(t)) AppendNameToArray(&names, t->name);
      FillComboFromArray(dialog, kCtlTarget, &names);
      SetComboSelection(dialog, kCtlTarget, 0);
      SetCtlChecked(GetDlgCtl(dialog, kCtlAddLayer), 1);
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kFwOk: {
          const int at = GetComboSelection(dialog, kCtlTarget);
          char name[kTableNameSize] = "";
          if (at > 0) GetComboItemText(dialog, kCtlTarget, at, name, sizeof name);
          choice->table = name;
          choice->addLayer = IsCtlChecked(GetDlgCtl(dialog, kCtlAddLayer)) != 0;
          if (at <= 0) {
            // A new table: its file is asked for now; Cancel there keeps this dialog.
            char path[kFilePathSize] = "";
            int kind = kKindTable;
            if (ChooseFileToSave(path, LoadResString(kMsgSaveTitle), 0, &kind, nullptr, nullptr) !=
                kFileDialogAccepted)
              break;
            choice->path = path;
          }
          choice->accepted = true;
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
      break;
    default:
      break;
  }
  return 0;
}

// The objects of the cosmetic table still there (deleted rows are not counted).
std::int32_t CountCosmeticObjects(TableRecord *table) {
  RowCursor cursor;
  if (!table || !RowCursorOpen(&cursor, table)) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  std::int32_t n = 0;
  if (NewObject(&handle, &object, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 0, object)) ++n;
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return n;
}

// The files a new target table gets: its definition as named (".tab" added to a name
// without an extension), the others beside it in the letter case of its extension.
std::vector<std::string> NewTargetFiles(const std::string &path) {
  const std::string tab = ExtensionOf(path).empty() ? path + ".tab" : path;
  bool upper = false, lower = false;
  for (const char c : ExtensionOf(tab)) {
    upper = upper || std::isupper(static_cast<unsigned char>(c));
    lower = lower || std::islower(static_cast<unsigned char>(c));
  }
  std::vector<std::string> files{tab};
  for (std::string ext : {".dat", ".map", ".id"}) {
    if (upper && !lower)
      for (char &c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    files.push_back(WithExtension(tab, ext));
  }
  return files;
}

// Makes the new target table in the map's own system (non-earth maps get bounds around
// what they show) by running the statements a user would type.
int NewCosmeticTargetTable(const MapWindowRecord *map, const std::string &path, std::string *name) {
  char table[kTableNameSize];
  MakeUniqueTableName(path.c_str(), table);
  const std::string quoted = "\"" + path + "\"";
  if (!RunStatementText(Format(kMsgCreateTarget, table, quoted.c_str()).c_str(), 1)) return 0;
  CoordSys cs{};
  GetMapCosmeticCoordSys(map, &cs);
  char clause[1024];
  if (!CoordSysToText(&cs, clause, sizeof clause, 1)) {
    PostError(4, kMsgSaveCosmeticFailed, table, nullptr);
    return 0;
  }
  if (!RunStatementText(Format(kMsgCreateMapFor, table, clause).c_str(), 1)) return 0;
  *name = table;
  return 1;
}

// Copies every cosmetic object into the target as a new row, converted into its system.
// Any failure stops the copy; the cosmetic objects are then kept.
int CopyCosmeticObjects(TableRecord *cosmetic, const CoordSys *from, TableRecord *target) {
  CoordSys to{};
  if (!GetTableCoordSys(target, &to)) return 0;
  CoordTransform transform;
  InitCoordTransform(&transform, from, &to);
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, cosmetic)) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  int ok = NewObject(&handle, &object, kObjPoint, 0);
  while (ok && RowCursorNext(&cursor, 1, object)) {
    // An object the target's projection has no place for, or that reaches past the
    // target's bounds, stops the copy (it would be stored at the corner or on the edge
    // of the grid).
    if (!ObjectFitsTable(target, object, &transform)) {
      ok = 0;
      break;
    }
    TransformObject(object, &transform);
    ok = StoreRowObject(target, 0, object, 1, nullptr, 0);
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return ok;
}

int CommandIdOf(const WindowEvent *event) {
  return event && event->param2 ? *reinterpret_cast<const std::int32_t *>(event->param2) : 0;
}

// The first layer of the map that shows the selection's table, or the table a query
// selection was made from; -1 when none does.
int SelectionLayerIndex(const MapWindowRecord *map) {
  TableRecord *selected = GetSelectionTable();
  if (!selected) return -1;
  const TableStorage *base = GetTableSourceRecord(selected);
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    const LayerRecord *l = GetMapLayer(map, i);
    if (l && l->table && (l->table == selected || (base && GetTableSourceRecord(l->table) == base))) return i;
  }
  return -1;
}

// The map commands that are statements run as typed (echoed, so they are recorded): Clone
// View, clipping on and off, the selection's layer (zoom to it, browse its table, make it
// editable) and the editing target. kMenuCommandNotMine for other ids or without a map in
// front.
int RunMapStatementCommand(long id) {
  FwObject front = GetFrontWindow();
  MapWindowRecord *map = GetMapRecord(front);
  if (!map) return kMenuCommandNotMine;
  std::string statement;
  switch (id) {
    case kMapCommandCloneView: return RunStatementQuiet("Run Command WindowInfo(FrontWindow(), 15)", 1) ? 1 : 0;
    case kMapCommandClipping:
      statement = IsMapClippingOn(map) ? "Set Map Clipping Off" : "Set Map Clipping On";
      break;
    case kMapCommandZoomToSelection: case kMapCommandBrowseSelection: case kMapCommandSelectionEditable: {
      const int index = SelectionLayerIndex(map);
      // Disabled without a selection shown in the map: then there is nothing to do.
      if (index < 0) return 1;
      const std::string n = std::to_string(index + 1);
      if (id == kMapCommandZoomToSelection) statement = "Set Map Window FrontWindow() Zoom Entire Layer " + n;
      else if (id == kMapCommandSelectionEditable) statement = "Set Map Window FrontWindow() Layer " + n + " Editable On";
      else statement = std::string("Select * From ") + GetMapLayer(map, index)->table->name;
      break;
    }
    case kMapCommandSetTarget: statement = "Set Target On"; break;
    case kMapCommandClearTarget: statement = "Set Target Off"; break;
    default: return kMenuCommandNotMine;
  }
  const int ok = RunStatementText(statement.c_str(), 1) ? 1 : 0;
  if (IsWindowInList(front)) UpdateMapWindowMenus(map, front);
  return ok;
}

constexpr long kMapCommandCut = 202, kMapCommandCopy = 203, kMapCommandPaste = 204;

// Run Menu Command for the map commands while a map is the front window; the others go on
// to whatever handled them before.

int MapMenuCommand(long id) {
  // A text being typed was stored as the command started (TextTypingBeforeMenuCommand).
  if (id == kMapCommandSaveCosmetic || id == kMapCommandClearCosmetic || id == kMapCommandOptions ||
      id == kMapCommandOptionsAlt || id == kMapCommandAutoscroll || id == kMapCommandPreviousView ||
      id == kMapCommandViewEntireLayer || id == kMapCommandAutoLabel || id == kMapCommandChangeView ||
      id == kMapCommandSetClipRegion) {
    FwObject front = GetFrontWindow();
    // The command ran when the user cancelled or was told there is nothing to do; it
    // failed only when something went wrong (an error is posted then).
    if (MapWindowRecord *map = GetMapRecord(front))
      return HandleMapCommand(front, static_cast<int>(id), map) != 0 || GetErrorCode() == 0;
    // These commands act on the front map and are disabled without one: say so rather
    // than that the command does not exist.
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  if (int done = RunMapStatementCommand(id); done != kMenuCommandNotMine) return done;
  // Select All: every row of the first selectable layer's table (the cosmetic layer's when
  // it is selectable); a seamless or grid layer has no rows of its own to select.
  if (id == kMapCommandSelectAll) {
    FwObject front = GetFrontWindow();
    MapWindowRecord *map = GetMapRecord(front);
    if (!map) return kMenuCommandNotMine;
    LayerRecord *layer = FirstSelectableLayer(map);
    if (!layer || !layer->table || layer->table->seamlessState || IsGridTable(layer->table)) return 1;
    return SelectAllRowsOf(layer->table) ? 1 : 0;
  }
  // Copy of a selection (a map with nothing selected copies itself: that is the
  // workspace writer's), and Cut: the copy, then Clear.
  if (id == kMapCommandCut || (id == kMapCommandCopy && GetSelectionTable() && SelectedRowCount() > 0)) {
    FwObject front = GetFrontWindow();
    if (!GetMapRecord(front)) return kMenuCommandNotMine;
    if (!CopyToClipboard(kCopyEveryFormat)) return 0;
    return id == kMapCommandCut ? RunMapClearCommand(front) > 0 : 1;
  }
  // Paste of copied objects or of text into the front map (a copied window is the
  // workspace writer's to make again).
  if (id == kMapCommandPaste && !HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) {
    FwObject front = GetFrontWindow();
    if (MapWindowRecord *map = GetMapRecord(front)) return PasteIntoMap(front, map);
  }
  // Clear and Reshape are the front map's when a map is in front; otherwise they go on.
  if (id == kMapCommandClear || id == kMapCommandClearObjects || id == kMapCommandReshape) {
    FwObject front = GetFrontWindow();
    if (MapWindowRecord *map = GetMapRecord(front)) return HandleMapCommand(front, static_cast<int>(id), map) > 0;
  }
  // Get Info: the selected object's dialog when a map is in front.
  if (id == kMapCommandGetInfo) {
    FwObject front = GetFrontWindow();
    if (MapWindowRecord *map = GetMapRecord(front))
      return HandleMapCommand(front, static_cast<int>(id), map) != 0 || GetErrorCode() == 0;
  }
  return kMenuCommandNotMine;
}

}  // namespace

bool MapHasCosmeticObjects(const MapWindowRecord *map) {
  return CountCosmeticObjects(GetMapCosmeticTable(map)) > 0;
}

int SaveCosmeticObjects(FwObject window, MapWindowRecord *map, int) {
  TableRecord *cosmetic = GetMapCosmeticTable(map);
  if (!cosmetic || CountCosmeticObjects(cosmetic) == 0) {
    ShowMessage("%s", LoadResString(kMsgNoCosmeticObjects));
    return 0;
  }
  SaveChoice choice;
  RunDialog(kDialogKindModal, kSaveCosmeticDialog, kDialogStyle, SaveCosmeticProc, &choice);
  if (!choice.accepted) return 0;
  std::string name = choice.table;
  const bool created = name.empty();
  // A new table is there only once it holds every object: its files are listed first, and
  // a run killed before its save leaves the list, by which the next open in the folder
  // removes them; a failure on the way removes the table at once. Never over a table's
  // files, as Create Table.
  std::string madeList;
  if (created) {
    const std::vector<std::string> files = NewTargetFiles(choice.path);
    for (const std::string &f : files)
      if (TableFileExists(f)) {
        PostError(4, kMsgCreateTableExists, f.c_str(), nullptr);
        return 0;
      }
    if (!BeginNewFiles(files, &madeList)) return 0;
  }
  auto fail = [&]() {
    if (created) {
      if (!name.empty() && FindTable(name.c_str())) DropTable(name.c_str());
      EndFileRenames(madeList);
    }
    return 0;
  };
  if (created && !NewCosmeticTargetTable(map, choice.path, &name)) {
    if (!choice.path.empty()) AddRecentFile(choice.path.c_str(), 1, 1, kKindTable);
    return fail();
  }
  TableRecord *target = FindTable(name.c_str());
  if (!TakesObjects(target)) {
    PostError(4, kMsgSaveCosmeticFailed, name.c_str(), nullptr);
    return fail();
  }
  if (!CopyCosmeticObjects(cosmetic, &map->cosmetic->tableCs, target)) {
    // What was stored into an open target stays pending there; the cosmetic objects stay.
    if (!GetErrorCode()) PostError(4, kMsgSaveCosmeticFailed, name.c_str(), nullptr);
    return fail();
  }
  if (created && !RunStatementText(Format(kMsgCommitTable, name.c_str()).c_str(), 1)) return fail();
  if (created && !EndFileRenames(madeList)) {
    PostError(4, kMsgSaveCosmeticFailed, name.c_str(), nullptr);
    return fail();
  }
  // Saved: the cosmetic layer is emptied.
  if (TableRecord *selected = GetSelectionTable(); selected == cosmetic) ClearSelection();
  if (TableStorage *s = GetTableSourceRecord(cosmetic)) RollbackTable(s);
  LayerRecord *shown = nullptr;
  for (int i = 0; i < GetMapLayerCount(map) && !shown; ++i) {
    LayerRecord *l = GetMapLayer(map, i);
    if (l && l->table == target && l->displayMode != kLayerDisplayOff) shown = l;
  }
  if (!shown && choice.addLayer) {
    char id[32];
    std::snprintf(id, sizeof id, "%ld", static_cast<long>(window));
    if (!RunStatementText(Format(kMsgAddLayer, id, name.c_str()).c_str(), 1)) return 0;
  }
  char path[300] = "";
  GetTableFileName(target, path, sizeof path);
  if (path[0]) AddRecentFile(path, 1, 1, kKindTable);
  if (IsWindowInList(window)) RedrawMapWindow(window);
  return 1;
}

int ClearCosmeticObjects(FwObject window, MapWindowRecord *map) {
  TableRecord *cosmetic = GetMapCosmeticTable(map);
  if (!cosmetic) return 1;
  if (ShowButtonMessage(LoadResString(kMsgDiscardButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                        LoadResString(kMsgDiscardCosmetic)) != 0)
    return 0;
  TableStorage *s = GetTableSourceRecord(cosmetic);
  if (GetSelectionTable() == cosmetic) ClearSelection();
  if (s) RollbackTable(s);
  cosmetic->currentRow = 0;
  RedrawMapWindow(window);
  return 1;
}

// The Autoscroll command runs the Set Window statement that turns it the other way, so the
// change is echoed and recorded; the check mark then follows the window's setting.
int ToggleAutoscroll(FwObject window, MapWindowRecord *map) {
  const bool on = IsAutoscrollOn(window) != 0;
  const std::string statement = std::string("Set Window FrontWindow() Autoscroll ") + (on ? "Off " : "On ");
  const int ok = RunStatementText(statement.c_str(), 1) ? 1 : 0;
  if (IsWindowInList(window)) UpdateMapWindowMenus(map, window);
  return ok;
}

int SetClipRegionFromSelection(FwObject window, MapWindowRecord *map) {
  const ObjectRecord *clip = nullptr;
  if (GetMapClipObject(map, &clip, nullptr) &&
      ShowButtonMessage(LoadResString(kMsgCancelButton), LoadResString(kMsgReplaceButton), nullptr, "%s",
                        LoadResString(kMsgReplaceClipRegion)) == 0)
    return 0;
  if (!RunStatementText("Fetch First From Selection", 1)) return 0;
  if (!RunStatementText("Set Map Clipping Object Selection.obj", 1)) return 0;
  // An object drawn for the purpose in the cosmetic layer may go once it clips the map.
  const EditSelectionHooks &selection = GetEditSelectionHooks();
  if (TableRecord *base = selection.selectionBaseTable ? selection.selectionBaseTable() : nullptr;
      base && base->tableType == kTableCosmetic &&
      ShowButtonMessage(LoadResString(kMsgOkButton), LoadResString(kMsgDiscardClipButton), nullptr, "%s",
                        LoadResString(kMsgKeepCosmeticClip)) == 1)
    RunStatementQuiet("Delete From Selection", 1);
  if (IsWindowInList(window)) UpdateMapWindowMenus(map, window);
  return 1;
}

int HandleMapCommand(FwObject window, int command, MapWindowRecord *map) {
  switch (command) {
    case kMapCommandAutoscroll: return ToggleAutoscroll(window, map);
    case kMapCommandPreviousView:
      // Disabled while there is no previous view: then it leaves the view as it is.
      if (!(map->previousView.x2 > map->previousView.x1 || map->previousView.y2 > map->previousView.y1))
        return 1;
      ShowPreviousMapView(window, map);
      return 1;
    case kMapCommandViewEntireLayer: return RunViewEntireLayerDialog(window, map);
    case kMapCommandSaveCosmetic: return SaveCosmeticObjects(window, map, 0);
    case kMapCommandClearCosmetic: return ClearCosmeticObjects(window, map);
    case kMapCommandOptions: case kMapCommandOptionsAlt: return MapOptionsDialog(window, map);
    case kMapCommandAutoLabel: return RunAutoLabelCommand(window, map);
    case kMapCommandClear: return RunMapClearCommand(window);
    case kMapCommandClearObjects: return RunMapClearObjectsCommand(window);
    case kMapCommandChangeView: return RunChangeViewDialog(window, map);
    case kMapCommandSetClipRegion: return SetClipRegionFromSelection(window, map);
    case kMapCommandReshape: return SetReshapeMode(window, !IsReshapeMode(map));
    case kMapCommandGetInfo: return ShowSelectedObjectInfo(window);
    default: return -1;
  }
}

int HandleMapCommandEvent(FwObject window, WindowEvent *event, MapWindowRecord *map) {
  // A text being typed is stored before the command runs, unless plain text is pasted
  // into it.
  EndTextTypingBefore(window, kEvCommand, CommandIdOf(event));
  return HandleMapCommand(window, CommandIdOf(event), map);
}

void InstallMapCommands() {
  AddMenuCommandHandler(MapMenuCommand);
  MenuCommandStarting().Add(TextTypingBeforeMenuCommand);
}

}  // namespace cv

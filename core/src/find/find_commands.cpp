// The Find command (Run Menu Command 407): the set-up dialog (template 3520) chooses the
// table and column to search and the refine table when none is remembered, the match
// dialog takes the address, and the place found is shown in a map window of the searched
// table: the map is centred on it and a symbol marks it in the map's cosmetic layer. Both
// are done with the statements a user could type (Set Map ... Center, Create Point Into
// Window), so they are checked and recorded like any other.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_controls.h"
#include "dialog_runner.h"
#include "error_stack.h"
#include "find_engine.h"
#include "interpreter.h"
#include "map_window.h"
#include "mbstring.h"
#include "open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "res_string.h"
#include "statement_files.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr long kCmdFind = 407;
constexpr unsigned kSetupDialog = 3520;
constexpr unsigned kMsgNoneItem = 2039;
enum SetupControl : int { kCtlTable = 4, kCtlColumn = 5, kCtlRefineTable = 6, kCtlRefineColumn = 7, kCtlMark = 23 };

struct SetupState {
  std::vector<TableRecord *> tables;
  std::vector<TableRecord *> refineTables;  // after the "none" entry
  std::vector<int> columns;                 // column indexes listed
  std::vector<int> refineColumns;
  int mark = 1;
  bool ok = false;
};

bool SearchableTable(const TableRecord *t) {
  return t && !t->hidden && t->tableType != kTableSeamless && GetTableSourceRecord(t) != nullptr;
}

void FillColumns(FwObject dialog, int control, TableRecord *table, std::vector<int> *listed, int chosen,
                 bool plainOnly) {
  NameArray names{};
  listed->clear();
  if (table) {
    for (int c = 0; c < table->columnCount; ++c) {
      if (plainOnly && table->storageClass != kClassBase) continue;
      AppendNameToArray(&names, table->columns[c].name);
      listed->push_back(c);
    }
  } else {
    AppendNameToArray(&names, LoadResString(kMsgNoneItem));
  }
  FillComboFromArray(dialog, control, &names);
  int at = 0;
  for (std::size_t i = 0; i < listed->size(); ++i)
    if ((*listed)[i] == chosen) at = static_cast<int>(i);
  SetComboSelection(dialog, control, at);
}

TableRecord *ChosenTable(FwObject dialog, const SetupState *s) {
  const int at = GetComboSelection(dialog, kCtlTable);
  return at >= 0 && at < static_cast<int>(s->tables.size()) ? s->tables[static_cast<std::size_t>(at)] : nullptr;
}

TableRecord *ChosenRefineTable(FwObject dialog, const SetupState *s) {
  const int at = GetComboSelection(dialog, kCtlRefineTable) - 1;
  return at >= 0 && at < static_cast<int>(s->refineTables.size()) ? s->refineTables[static_cast<std::size_t>(at)]
                                                                     : nullptr;
}

int SetupDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SetupState *>(GetWinData(dialog));
  const FindSettings &remembered = RememberedFindSettings();
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      NameArray tables{}, refine{};
      AppendNameToArray(&refine, LoadResString(kMsgNoneItem));
      int chosen = 0, chosenRefine = 0;
      for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
        if (!SearchableTable(t)) continue;
        if (StringsEqualNoCase(t->name, remembered.table)) chosen = static_cast<int>(s->tables.size());
        s->tables.push_back(t);
        AppendNameToArray(&tables, t->name);
        if (StringsEqualNoCase(t->name, remembered.refineTable)) chosenRefine = static_cast<int>(s->refineTables.size()) + 1;
        s->refineTables.push_back(t);
        AppendNameToArray(&refine, t->name);
      }
      FillComboFromArray(dialog, kCtlTable, &tables);
      SetComboSelection(dialog, kCtlTable, chosen);
      FillComboFromArray(dialog, kCtlRefineTable, &refine);
      SetComboSelection(dialog, kCtlRefineTable, chosenRefine);
      FillColumns(dialog, kCtlColumn, ChosenTable(dialog, s), &s->columns, remembered.column, true);
      FillColumns(dialog, kCtlRefineColumn, ChosenRefineTable(dialog, s), &s->refineColumns, remembered.refineColumn,
                  false);
      SetCtlChecked(GetControlWindow(dialog, kCtlMark), s->mark);
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kCtlTable:
          FillColumns(dialog, kCtlColumn, ChosenTable(dialog, s), &s->columns, -1, true);
          break;
        case kCtlRefineTable:
          FillColumns(dialog, kCtlRefineColumn, ChosenRefineTable(dialog, s), &s->refineColumns, -1, false);
          break;
        case 1: {
          TableRecord *table = ChosenTable(dialog, s);
          const int c = GetComboSelection(dialog, kCtlColumn);
          if (!table || c < 0 || c >= static_cast<int>(s->columns.size())) break;  // nothing to search: stays open
          FindSettings &r = RememberedFindSettings();
          strcpyn(r.table, table->name, sizeof r.table);
          r.column = s->columns[static_cast<std::size_t>(c)];
          TableRecord *refineTable = ChosenRefineTable(dialog, s);
          const int rc = GetComboSelection(dialog, kCtlRefineColumn);
          if (refineTable && refineTable != table && rc >= 0 && rc < static_cast<int>(s->refineColumns.size())) {
            strcpyn(r.refineTable, refineTable->name, sizeof r.refineTable);
            r.refineColumn = s->refineColumns[static_cast<std::size_t>(rc)];
          } else {
            r.refineTable[0] = '\0';
            r.refineColumn = -1;
          }
          s->mark = IsCtlChecked(GetControlWindow(dialog, kCtlMark));
          s->ok = true;
          CloseDialogWindow(dialog);
          break;
        }
        case 2: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return 0;
}

// The front map window that shows the table, or null.
FwObject MapShowingTable(const TableRecord *table) {
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    void *data = nullptr;
    if (!GetWindowTypeAndData(w, &type, &data) || type != kWinMap || !data) continue;
    auto *map = static_cast<MapWindowRecord *>(data);
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (layer && layer->table == table) return w;
    }
  }
  return 0;
}

}  // namespace

// Centres the map on the place found and marks it with the request's symbol.
int ShowFoundPlace(const FindRequest *r) {
  FwObject window = r->table ? MapShowingTable(r->table) : 0;
  if (!window) return 1;  // no map of the table: the place is reported, not shown
  DblPoint at{};
  FoundPointInCurrentCoords(r, &at);
  const long id = static_cast<long>(window);
  char statement[256];
  std::snprintf(statement, sizeof statement, "Set Map Window %ld Center (%.17g, %.17g)", id, at.x, at.y);
  if (!RunStatementText(statement, 1)) return 0;
  const SymbolStyle &s = r->symbol;
  std::snprintf(statement, sizeof statement, "Create Point Into Window %ld (%.17g, %.17g) Symbol (%d, %u, %d)", id,
                at.x, at.y, s.code, s.color, s.pointSize);
  return RunStatementText(statement, 1) ? 1 : 0;
}

int RunFindCommand() {
  FindRequest request;
  int mark = 1;
  if (!InitFindRequest(&request, 0)) {
    SetupState state;
    RunDialog(kDialogKindModal, kSetupDialog, kDialogStyle, SetupDialogProc, &state);
    if (!state.ok) return 1;  // cancelled: nothing to find
    mark = state.mark;
    request = FindRequest{};
    if (!InitFindRequest(&request, 0)) return 0;
  }
  request.matching = 2;
  request.statementMode = 0;
  request.step = 1;
  const int found = RunFindSearch(&request);
  int ok = 1;
  if (found && mark) ok = ShowFoundPlace(&request);
  FreeFindRequest(&request);
  return ok;
}

namespace {

int FindMenuCommand(long id) {
  if (id == kCmdFind) return RunFindCommand();
  return kMenuCommandNotMine;
}

}  // namespace

void InstallFindCommands() { AddMenuCommandHandler(FindMenuCommand); }

}  // namespace cv

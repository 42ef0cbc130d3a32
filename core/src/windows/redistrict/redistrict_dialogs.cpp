// The redistricting dialogs. New Redistricting (command 615, template 1100) composes a
// Create Redistricter statement from a layer of the front map, a district column and the
// items chosen for the district browser; Redistricting Options (command 709, template
// 6760) changes the district order, the base of the percentages, the browser's grid and
// the default order. Neither changes anything itself: on OK they run the statements a user
// could type, echoed as typed.
#include <cstdio>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "windows/redistrict/redistricter.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_text.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "windows/redistrict/redistrict_internal.h"

namespace cv {

namespace {

// Turns the user's choices in two modal dialogs into statement text and runs it. A menu command
// reaches DialogCommand, which picks a runner; the runner checks that its dialog can apply, fills
// a state struct on its own stack and passes it to the dialog. The dialog procedure finds that
// struct through GetWinData and marks it composed or accepted only on OK, so a cancelled dialog
// runs nothing. Only after the dialog has closed does the runner act on the struct. The
// redistricting session decides which dialog is available: the first needs none to exist, the
// second needs one.
constexpr long kCmdNewRedistricting = 615;
constexpr long kCmdRedistrictOptions = 709;
constexpr unsigned kNewDialog = 1100;
constexpr unsigned kOptionsDialog = 6760;

// kCtlFromColumn and kCtlFromRow must stay the two ends of one id range, because CheckRadioInGroup
// is given them as the bounds of the radio group.
enum NewControl : int {
  kCtlAvailable = 4, kCtlChosen = 5, kCtlAdd = 6, kCtlRemove = 7, kCtlUp = 8, kCtlDown = 9,
  kCtlLayer = 10, kCtlColumn = 11, kCtlFromColumn = 15, kCtlFromRow = 16, kCtlBase = 17,
};

// One entry of the two item lists: what the list shows and what the statement says.
struct ItemChoice {
  std::string shown;
  std::string statement;
};

// Lives on the stack of RunNewRedistrictingCommand for as long as the modal dialog runs. An item
// is moved between available and chosen, not copied, so each choice sits in one list at a time.
struct NewDialogState {
  FwObject map = 0;
  std::vector<int> layers;              // 0-based map layers offered, in the combo's order
  std::vector<ItemChoice> available, chosen;   // chosen[0] is the district column
  std::string statement;
  bool composed = false;
};

// Decides which columns are offered as Sum and Percent items and as the base of row percentages.
bool IsNumericColumn(unsigned type) {
  return type == kTagInteger || type == kTagSmallInt || type == kTagFloat || type == kTagDecimal;
}

// The numeric types plus character columns, since a district can be named by text as well as by a
// number.
bool CanBeDistrictColumn(unsigned type) {
  return type == kTagChar || type == kTagInteger || type == kTagSmallInt || type == kTagFloat || type == kTagDecimal;
}

// Goes from a position in the layer combo to the map layer and then to its table. The two
// numberings differ when layers were skipped: if map layer 0 is a theme, combo entry 0 stands for
// map layer 1. An index outside the list, including the negative one of no selection, gives null.
TableRecord *LayerTable(const NewDialogState &s, int index) {
  MapWindowRecord *map = GetMapRecord(s.map);
  if (!map || index < 0 || index >= static_cast<int>(s.layers.size())) return nullptr;
  const LayerRecord *layer = GetMapLayer(map, s.layers[static_cast<std::size_t>(index)]);
  return layer ? layer->table : nullptr;
}

// Rebuilds the whole list box from the vector, so list positions and vector indexes stay equal;
// the handlers rely on that when they use a selection index directly.
void ShowChoices(FwObject dialog, int id, const std::vector<ItemChoice> &items) {
  FwObject list = GetControlWindow(dialog, id);
  ClearList(list);
  for (const ItemChoice &c : items) AddListItem(list, -1, c.shown.c_str());
}

// The table of the layer chosen: its columns and the items offered for it.
void LoadItems(FwObject dialog, NewDialogState *s) {
  TableRecord *table = LayerTable(*s, GetListSelIndex(GetControlWindow(dialog, kCtlLayer)));
  // Both vectors are emptied before the table is tested, so nothing from the previous layer
  // survives a change of layer.
  s->available.clear();
  s->chosen.clear();
  FwObject columns = GetControlWindow(dialog, kCtlColumn), base = GetControlWindow(dialog, kCtlBase);
  ClearList(columns);
  ClearList(base);
  if (!table) return;
  std::string district;
  for (int c = 0; c < table->columnCount; ++c) {
    const ColumnInfo &col = table->columns[c];
    if (CanBeDistrictColumn(col.type)) {
      AddListItem(columns, -1, col.name);
      // The first eligible column becomes the district, matching entry 0 that is selected in the
      // column combo below.
      if (district.empty()) district = col.name;
    }
    if (!IsNumericColumn(col.type)) continue;
    AddListItem(base, -1, col.name);
    // Shown and statement text agree for sums but not for percentages: a column Pop is listed as
    // Pct(Pop) and written as Percent(Pop).
    s->available.push_back(ItemChoice{"Sum(" + std::string(col.name) + ")", "Sum(" + std::string(col.name) + ")"});
    s->available.push_back(ItemChoice{"Pct(" + std::string(col.name) + ")", "Percent(" + std::string(col.name) + ")"});
  }
  if (CountListItems(columns) > 0) SetListSel(columns, 0, 1);
  if (CountListItems(base) > 0) SetListSel(base, 0, 1);
  const ItemChoice brush{LoadResString(3158), "Brush"}, pen{LoadResString(3156), "Pen"},
      symbol{LoadResString(3155), "Symbol"};
  // The district entry has to be pushed first, because index 0 is what the other handlers treat as
  // fixed. For a table with a character column Name and an integer column Pop, whose dominant kind
  // is 2, chosen becomes Name, Count, Pen and available becomes Sum(Pop), Pct(Pop), Brush, Symbol.
  s->chosen.push_back(ItemChoice{district, district});
  s->chosen.push_back(ItemChoice{"Count", "Count"});
  // The style that suits the objects comes chosen, the two others are offered.
  switch (GetDominantObjectKind(table)) {
    case 1: s->chosen.push_back(symbol); s->available.push_back(pen); s->available.push_back(brush); break;
    case 2: s->chosen.push_back(pen); s->available.push_back(brush); s->available.push_back(symbol); break;
    default: s->chosen.push_back(brush); s->available.push_back(symbol); s->available.push_back(pen); break;
  }
  ShowChoices(dialog, kCtlAvailable, s->available);
  ShowChoices(dialog, kCtlChosen, s->chosen);
}

// The base column matters only for percentages taken from the row, so its combo follows that radio
// button. Call this after any change to the radio pair.
void EnableBase(FwObject dialog) {
  EnableWin(GetControlWindow(dialog, kCtlBase), IsCtlChecked(GetControlWindow(dialog, kCtlFromRow)) ? 1 : 0);
}

// The district column entry stays first: it is neither removed nor moved.
void MoveChosen(FwObject dialog, NewDialogState *s, int by) {
  const int at = GetListSelIndex(GetControlWindow(dialog, kCtlChosen));
  const int to = at + by;
  // Testing both ends guards the pinned entry: moving entry 1 up gives to = 0 and is refused, as
  // is moving the last entry down. No selection fails the first test.
  if (at < 1 || to < 1 || to >= static_cast<int>(s->chosen.size())) return;
  std::swap(s->chosen[static_cast<std::size_t>(at)], s->chosen[static_cast<std::size_t>(to)]);
  ShowChoices(dialog, kCtlChosen, s->chosen);
  // Refilling the list drops its selection, so the moved entry is selected again and repeated
  // clicks keep moving the same item.
  SetListSel(GetControlWindow(dialog, kCtlChosen), to, 1);
}

// Builds the statement from the controls and the chosen list, and returns false, leaving the state
// untouched, when there is no table or no column. With table Counties, column Region, chosen
// Region, Count, Brush, row percentages on Pop and map window 5, it gives: Create Redistricter
// Counties By Region With Count, Brush Percentage From Pop Window 5.
bool Compose(FwObject dialog, NewDialogState *s) {
  TableRecord *table = LayerTable(*s, GetListSelIndex(GetControlWindow(dialog, kCtlLayer)));
  char column[64] = "";
  GetListFirstSelText(GetControlWindow(dialog, kCtlColumn), column, sizeof column);
  if (!table || !*column) return false;
  std::string text = std::string("Create Redistricter ") + table->name + " By " + column;
  std::string with;
  // Starts at 1 because entry 0 is the district column, already written in the By clause. The
  // order of the list is the order of the items in the statement.
  for (std::size_t i = 1; i < s->chosen.size(); ++i) with += (with.empty() ? "" : ", ") + s->chosen[i].statement;
  if (!with.empty()) text += " With " + with;
  if (IsCtlChecked(GetControlWindow(dialog, kCtlFromRow))) {
    char base[260] = "";
    GetListFirstSelText(GetControlWindow(dialog, kCtlBase), base, sizeof base);
    if (*base) text += std::string(" Percentage From ") + base;
  }
  text += " Window " + std::to_string(static_cast<long long>(s->map));
  s->statement = text;
  return true;
}

// Keeps the controls and the state in step. The create event fills the dialog; after that only
// command events matter, and each one that changes a vector also redraws the lists showing it.
int NewDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<NewDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FwObject layers = GetControlWindow(dialog, kCtlLayer);
    MapWindowRecord *map = GetMapRecord(s->map);
    for (int i = 0; map && i < GetMapLayerCount(map); ++i) {
      const LayerRecord *l = GetMapLayer(map, i);
      // Only layers with an ordinary table of their own are offered; theme layers are passed over.
      if (!l || IsThemeLayer(l) || !l->table || l->table->tableType != kTableOrdinary) continue;
      char name[64] = "";
      GetLayerName(l, name, sizeof name);
      AddListItem(layers, -1, name);
      // Must be pushed together with the combo entry above, since LayerTable uses the combo
      // position as an index into this vector.
      s->layers.push_back(i);
    }
    if (CountListItems(layers) > 0) SetListSel(layers, 0, 1);
    SetCtlChecked(GetControlWindow(dialog, kCtlFromColumn), 1);
    // LoadItems reads the selected layer and EnableBase reads the radio buttons, so both come
    // after those controls are set.
    LoadItems(dialog, s);
    EnableBase(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlLayer: LoadItems(dialog, s); break;
    case kCtlColumn: {
      char column[64] = "";
      GetListFirstSelText(GetControlWindow(dialog, kCtlColumn), column, sizeof column);
      if (!s->chosen.empty() && *column) {
        // Only the district entry is replaced; the items already chosen and their order are kept.
        s->chosen[0] = ItemChoice{column, column};
        ShowChoices(dialog, kCtlChosen, s->chosen);
      }
      break;
    }
    case kCtlAdd: {
      const int at = GetListSelIndex(GetControlWindow(dialog, kCtlAvailable));
      if (at < 0 || at >= static_cast<int>(s->available.size())) break;
      s->chosen.push_back(s->available[static_cast<std::size_t>(at)]);
      s->available.erase(s->available.begin() + at);
      ShowChoices(dialog, kCtlAvailable, s->available);
      ShowChoices(dialog, kCtlChosen, s->chosen);
      break;
    }
    case kCtlRemove: {
      const int at = GetListSelIndex(GetControlWindow(dialog, kCtlChosen));
      // Index 0, the district column, cannot be removed, but Count at index 1 can.
      if (at < 1 || at >= static_cast<int>(s->chosen.size())) break;
      s->available.push_back(s->chosen[static_cast<std::size_t>(at)]);
      s->chosen.erase(s->chosen.begin() + at);
      ShowChoices(dialog, kCtlAvailable, s->available);
      ShowChoices(dialog, kCtlChosen, s->chosen);
      break;
    }
    case kCtlUp: MoveChosen(dialog, s, -1); break;
    case kCtlDown: MoveChosen(dialog, s, +1); break;
    case kCtlFromColumn:
    case kCtlFromRow:
      CheckRadioInGroup(dialog, event->param, kCtlFromColumn, kCtlFromRow);
      EnableBase(dialog);
      break;
    case kFwOk:
      // If nothing could be composed the dialog stays open, so the user can still pick a layer or
      // column.
      if (Compose(dialog, s)) {
        s->composed = true;
        CloseDialogWindow(dialog);
      }
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// Prefers the front window when it is a map, otherwise takes the topmost map; 0 when there is
// none.
FwObject FrontMap() {
  FwObject front = GetFrontWindow();
  if (GetMapRecord(front)) return front;
  return GetTopWindowOfType(kWinMap);
}

int RunNewRedistrictingCommand() {
  if (GetRedistrictSession()) {
    PostError(4, kMsgRedistrictExists, nullptr, nullptr);
    return 0;
  }
  NewDialogState s;
  s.map = FrontMap();
  if (!s.map) {
    PostError(4, kMsgRedistrictNoMap, nullptr, nullptr);
    return 0;
  }
  RunDialog(kDialogKindModal, kNewDialog, kDialogStyle, NewDialogProc, &s);
  // Cancelling counts as a command carried out, so it returns 1 and posts no error.
  if (!s.composed) return 1;
  return RunStatementText(s.statement.c_str(), 1) ? 1 : 0;
}

// The three order buttons follow the order values: button id = kCtlOrderRecent + order, so order 1
// is control 5. Renumbering either side breaks both the setup and the reading back.
enum OptionsControl : int {
  kCtlOrderRecent = 4, kCtlOrderName = 5, kCtlOrderCreated = 6, kCtlGrid = 7, kCtlSaveDefault = 8,
  kCtlPercentColumn = 10, kCtlPercentRow = 11,
};

// Carries the current settings into the dialog and the wanted ones out. The runner compares them
// with the live settings afterwards, so unchanged options run no statement.
struct OptionsState {
  int order = kOrderCreated;
  int grid = 1;
  int saveDefault = 0;
  int fromColumn = 1;
  bool rowBase = false;
  bool accepted = false;
};

int OptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetCtlChecked(GetControlWindow(dialog, kCtlOrderRecent + s->order), 1);
    SetCtlChecked(GetControlWindow(dialog, kCtlGrid), s->grid);
    SetCtlChecked(GetControlWindow(dialog, kCtlSaveDefault), 0);
    SetCtlChecked(GetControlWindow(dialog, s->fromColumn ? kCtlPercentColumn : kCtlPercentRow), 1);
    // Without a row percentage base there is no choice between column and row, so both buttons are
    // disabled and the current setting is read back unchanged.
    EnableWin(GetControlWindow(dialog, kCtlPercentColumn), s->rowBase ? 1 : 0);
    EnableWin(GetControlWindow(dialog, kCtlPercentRow), s->rowBase ? 1 : 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param >= kCtlOrderRecent && event->param <= kCtlOrderCreated)
    CheckRadioInGroup(dialog, event->param, kCtlOrderRecent, kCtlOrderCreated);
  if (event->param == kCtlPercentColumn || event->param == kCtlPercentRow)
    CheckRadioInGroup(dialog, event->param, kCtlPercentColumn, kCtlPercentRow);
  // The state is written only here, so clicks followed by Cancel leave it as the runner filled it.
  if (event->param == 1) {
    for (int i = 0; i < 3; ++i)
      if (IsCtlChecked(GetControlWindow(dialog, kCtlOrderRecent + i))) s->order = i;
    s->grid = IsCtlChecked(GetControlWindow(dialog, kCtlGrid)) ? 1 : 0;
    s->saveDefault = IsCtlChecked(GetControlWindow(dialog, kCtlSaveDefault)) ? 1 : 0;
    s->fromColumn = IsCtlChecked(GetControlWindow(dialog, kCtlPercentRow)) ? 0 : 1;
    s->accepted = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

int RunRedistrictOptionsCommand() {
  const FwObject browser = GetRedistrictSession();
  BrowserRecord *b = browser ? GetBrowserRecord(browser) : nullptr;
  TableRecord *districts = GetDistrictTable();
  if (!b || !districts) {
    PostError(4, kMsgRedistrictNone, nullptr, nullptr);
    return 0;
  }
  OptionsState s;
  s.order = GetRedistrictOrder();
  s.grid = b->gridLines ? 1 : 0;
  s.fromColumn = GetPercentFromColumn() ? 1 : 0;
  s.rowBase = HasRowPercentageBase();
  RunDialog(kDialogKindModal, kOptionsDialog, kDialogStyle, OptionsDialogProc, &s);
  if (!s.accepted) return 1;
  const std::string table = districts->name;
  int ok = 1;
  // The statements run one at a time, each only when its setting differs and the earlier ones
  // succeeded. Changing just the order from 2 to 1 runs a single Order statement; if it fails, the
  // percentage, grid and default steps are skipped.
  if (s.order != GetRedistrictOrder()) {
    char quoted[128] = "";
    // The order's name comes from the string resources, at the first order's id plus the order
    // value, and is quoted to stand as a literal in the statement.
    QuoteStatementLiteral(LoadResString(kResRedistrictOrderRecent + static_cast<unsigned>(s.order)), quoted,
                          sizeof quoted);
    ok = RunStatementText(("Set Redistricter " + table + " Order " + quoted).c_str(), 1);
  }
  if (ok && s.fromColumn != (GetPercentFromColumn() ? 1 : 0))
    ok = RunStatementText(("Set Redistricter " + table + " Percentage From " + (s.fromColumn ? "Column" : "Row")).c_str(), 1);
  if (ok && s.grid != (b->gridLines ? 1 : 0)) {
    char statement[96];
    std::snprintf(statement, sizeof statement, "Set Browse Window %ld Grid %s", static_cast<long>(browser),
                  s.grid ? "On" : "Off");
    ok = RunStatementText(statement, 1);
  }
  // The default is saved last and even when the order itself did not change, since the user may
  // want the current order kept for later. It is stored as a 16-bit value.
  if (ok && s.saveDefault) {
    const std::int16_t order = static_cast<std::int16_t>(s.order);
    SetPreference(&order, kPrefRedistrict, 0, 2);
  }
  return ok ? 1 : 0;
}

// Other ids are answered with kMenuCommandNotMine, which tells the menu chain that this handler
// did not take the command.
int DialogCommand(long id) {
  if (id == kCmdNewRedistricting) return RunNewRedistrictingCommand();
  if (id == kCmdRedistrictOptions) return RunRedistrictOptionsCommand();
  return kMenuCommandNotMine;
}

}  // namespace

void InstallRedistrictDialogs() { AddMenuCommandHandler(DialogCommand); }

}  // namespace cv

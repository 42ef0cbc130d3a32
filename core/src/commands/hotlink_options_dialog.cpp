// The HotLink options dialog (template 5040) over one working layer of Layer Control. The
// rows are edited in a list of their own; OK turns them into the layer's new HotLink list
// (Layer Control's apply writes it as the Activate clause of Set Map Layer), and with the
// defaults box checked stores them in the table's metadata as well.
//
// Controls: the rows (100), Add (101), Remove (102), Up (103), Down (104), the expression
// (combo 105: the table's character columns, "(none)" and, last, the expression dialog; a
// text typed there is the expression), Relative Path (106), opens on labels, objects or
// both (radios 107-109), save as the table's defaults (110), in use (111), the note shown
// instead of an empty list (1006), OK, Cancel and Help (9).
#include "commands/hotlink_options_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "windows/map/layer_hotlink_list.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kHotlinkDialog = 5040;
constexpr unsigned kTitleFormat = 2067;       // "HotLink Options - %s"
constexpr unsigned kTextNone = 2039;          // "(none)"
constexpr unsigned kTextExpression = 58110;   // "Expression..."
constexpr unsigned kTextNoExpression = 3458;  // a row without an expression
constexpr unsigned kTextModes = 3455;         // 3455 labels, 3456 objects, 3457 both
constexpr unsigned kTextRelativeOn = 3464;
constexpr unsigned kTextRelativeOff = 3465;
constexpr unsigned kTextOff = 58111;          // after a row that is not in use
// Where the rows' columns start (list units, 4 to a character), under the column titles
// the template sets above the list: the expression 175 template units wide, the objects it
// activates on 125, the path 100, then whether it is in use.
constexpr unsigned kTextColumnStops = 58113;

enum HotlinkControl : int {
  kCtlHelp = 9, kCtlRows = 100, kCtlAdd = 101, kCtlRemove = 102, kCtlUp = 103, kCtlDown = 104,
  kCtlExpression = 105, kCtlRelative = 106, kCtlLabels = 107, kCtlObjects = 108, kCtlBoth = 109,
  kCtlDefaults = 110, kCtlEnabled = 111, kCtlFirstTitle = 121, kCtlLastTitle = 123,
  kCtlPlaceholder = 1006,
};

struct HotlinkState {
  LayerRecord *layer = nullptr;
  TableRecord *table = nullptr;
  bool metadataWritable = false;
  bool storeDefaults = false;
  std::vector<MapHotlink> rows;
  std::vector<std::string> columns;  // the combo's column items, in order
  int current = -1;                  // the row shown in the editors
  bool filling = false;              // the editors are being set, not changed by the user
  bool accepted = false;
};

std::string RowText(const MapHotlink &h) {
  std::string text = h.expression[0] ? h.expression : LoadResString(kTextNoExpression);
  const int mode = h.mode >= 0 && h.mode <= 2 ? h.mode : 2;
  text += "\t";
  text += LoadResString(kTextModes + static_cast<unsigned>(mode));
  text += "\t";
  text += LoadResString(h.relative ? kTextRelativeOn : kTextRelativeOff);
  if (!h.enabled) text += LoadResString(kTextOff);
  return text;
}

void FillRows(FwObject dialog, HotlinkState *s) {
  FwObject list = GetDlgCtl(dialog, kCtlRows);
  SuspendListRedraw(list);
  ClearList(list);
  for (const MapHotlink &h : s->rows) AddListItem(list, -1, RowText(h).c_str());
  ResumeListRedraw(list);
  if (s->current >= 0 && s->current < static_cast<int>(s->rows.size())) SetListSel(list, s->current, 1);
}

// The editors show the current row; with no row they are cleared and disabled, and the
// note takes the list's place.
void ShowCurrent(FwObject dialog, HotlinkState *s) {
  const int n = static_cast<int>(s->rows.size());
  if (s->current >= n) s->current = n - 1;
  if (s->current < 0 && n > 0) s->current = 0;
  const bool any = s->current >= 0;
  s->filling = true;
  for (int id : {int{kCtlRemove}, int{kCtlExpression}, int{kCtlRelative}, int{kCtlLabels}, int{kCtlObjects},
                 int{kCtlBoth}, int{kCtlEnabled}})
    EnableWin(GetDlgCtl(dialog, id), any);
  EnableWin(GetDlgCtl(dialog, kCtlUp), any && s->current > 0);
  EnableWin(GetDlgCtl(dialog, kCtlDown), any && s->current + 1 < n);
  ShowDialogControl(dialog, kCtlRows, any ? 1 : 0);
  for (int id = kCtlFirstTitle; id <= kCtlLastTitle; ++id) ShowDialogControl(dialog, id, any ? 1 : 0);
  ShowDialogControl(dialog, kCtlPlaceholder, any ? 0 : 1);
  if (any) {
    const MapHotlink &h = s->rows[static_cast<std::size_t>(s->current)];
    int found = -1;
    for (std::size_t i = 0; i < s->columns.size() && found < 0; ++i)
      if (StringsEqualNoCase(s->columns[i].c_str(), h.expression)) found = static_cast<int>(i);
    if (!h.expression[0]) found = static_cast<int>(s->columns.size());  // "(none)"
    SetComboSelection(dialog, kCtlExpression, found);
    if (found < 0) SetDialogText(dialog, kCtlExpression, h.expression);
    SetCtlChecked(GetDlgCtl(dialog, kCtlRelative), h.relative != 0);
    SetCtlChecked(GetDlgCtl(dialog, kCtlEnabled), h.enabled != 0);
    CheckRadioInGroup(dialog, kCtlLabels + (h.mode >= 0 && h.mode <= 2 ? h.mode : 2), kCtlLabels, kCtlBoth);
  } else {
    SetComboSelection(dialog, kCtlExpression, -1);
    SetDialogText(dialog, kCtlExpression, "");
    for (int id : {int{kCtlRelative}, int{kCtlEnabled}, int{kCtlLabels}, int{kCtlObjects}, int{kCtlBoth}})
      SetCtlChecked(GetDlgCtl(dialog, id), 0);
  }
  s->filling = false;
}

void Refresh(FwObject dialog, HotlinkState *s) {
  FillRows(dialog, s);
  ShowCurrent(dialog, s);
}

MapHotlink *Current(HotlinkState *s) {
  return s->current >= 0 && s->current < static_cast<int>(s->rows.size()) ? &s->rows[static_cast<std::size_t>(s->current)]
                                                                           : nullptr;
}

void SetExpression(MapHotlink *h, const char *text) { strcpyn(h->expression, text, sizeof h->expression); }

// The combo: a column, "(none)", the expression dialog (last), or text typed in it.
void ExpressionChosen(FwObject dialog, HotlinkState *s, std::intptr_t how) {
  MapHotlink *h = Current(s);
  if (!h || s->filling) return;
  if (how == kFwNotifyChange) {
    char typed[sizeof h->expression] = "";
    GetComboText(dialog, kCtlExpression, typed, sizeof typed);
    SetExpression(h, typed);
    FillRows(dialog, s);
    return;
  }
  if (how != kFwNotifySelChange) return;
  const int at = GetComboSelection(dialog, kCtlExpression);
  const int columns = static_cast<int>(s->columns.size());
  if (at >= 0 && at < columns) {
    SetExpression(h, s->columns[static_cast<std::size_t>(at)].c_str());
  } else if (at == columns) {
    SetExpression(h, "");
  } else if (at == columns + 1) {
    char text[sizeof h->expression];
    strcpyn(text, h->expression, sizeof text);
    TableRecord *tables[1] = {s->table};
    if (EditExpression(text, sizeof text, tables, 1, 0))
      SetExpression(h, std::strcmp(text, "\"\"") == 0 ? "" : text);
  }
  Refresh(dialog, s);
}

void Move(FwObject dialog, HotlinkState *s, int by) {
  const int to = s->current + by;
  if (!Current(s) || to < 0 || to >= static_cast<int>(s->rows.size())) return;
  std::swap(s->rows[static_cast<std::size_t>(s->current)], s->rows[static_cast<std::size_t>(to)]);
  s->current = to;
  Refresh(dialog, s);
}

int HotlinkProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<HotlinkState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    char name[40] = "";
    GetLayerName(s->layer, name, 33);
    char title[160];
    std::snprintf(title, sizeof title, LoadResString(kTitleFormat), name);
    SetDialogTitle(dialog, title);
    SetListTabStops(dialog, kCtlRows, kTextColumnStops);
    for (const std::string &c : s->columns) FillComboList(dialog, kCtlExpression, c.c_str(), 0);
    FillComboList(dialog, kCtlExpression, LoadResString(kTextNone), 0);
    FillComboList(dialog, kCtlExpression, LoadResString(kTextExpression), 0);
    EnableWin(GetDlgCtl(dialog, kCtlDefaults), s->metadataWritable);
    SetCtlChecked(GetDlgCtl(dialog, kCtlDefaults), s->storeDefaults);
    s->current = s->rows.empty() ? -1 : 0;
    Refresh(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  MapHotlink *h = Current(s);
  switch (event->param) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    case kCtlRows:
      if (event->a == kFwNotifySelChange) {
        s->current = GetListSelIndex(GetDlgCtl(dialog, kCtlRows));
        ShowCurrent(dialog, s);
      }
      break;
    case kCtlAdd: {
      MapHotlink fresh{};
      if (!s->columns.empty()) SetExpression(&fresh, s->columns.front().c_str());
      fresh.mode = 0;
      fresh.relative = 0;
      fresh.enabled = 1;
      s->rows.push_back(fresh);
      s->current = static_cast<int>(s->rows.size()) - 1;
      Refresh(dialog, s);
      break;
    }
    case kCtlRemove:
      if (!h) break;
      s->rows.erase(s->rows.begin() + s->current);
      Refresh(dialog, s);
      if (s->rows.empty()) FocusDialogControl(dialog, kCtlAdd);
      break;
    case kCtlUp:
      Move(dialog, s, -1);
      if (s->current == 0) FocusDialogControl(dialog, kCtlDown);
      break;
    case kCtlDown:
      Move(dialog, s, 1);
      if (s->current + 1 == static_cast<int>(s->rows.size())) FocusDialogControl(dialog, kCtlUp);
      break;
    case kCtlExpression:
      ExpressionChosen(dialog, s, event->a);
      break;
    case kCtlRelative:
      if (h && !s->filling) {
        h->relative = IsCtlChecked(GetDlgCtl(dialog, kCtlRelative)) ? 1 : 0;
        FillRows(dialog, s);
      }
      break;
    case kCtlEnabled:
      if (h && !s->filling) {
        h->enabled = IsCtlChecked(GetDlgCtl(dialog, kCtlEnabled)) ? 1 : 0;
        FillRows(dialog, s);
      }
      break;
    case kCtlLabels: case kCtlObjects: case kCtlBoth:
      if (h && !s->filling) {
        h->mode = static_cast<std::int16_t>(event->param - kCtlLabels);
        CheckRadioInGroup(dialog, event->param, kCtlLabels, kCtlBoth);
        FillRows(dialog, s);
      }
      break;
    case kCtlDefaults:
      s->storeDefaults = IsCtlChecked(GetDlgCtl(dialog, kCtlDefaults)) != 0;
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int RunHotlinkOptions(LayerRecord *layer) {
  if (!layer || !layer->table) return 0;
  HotlinkState s;
  s.layer = layer;
  s.table = layer->table;
  s.metadataWritable = IsTableMetadataWritable(layer->table) != 0;
  for (int i = 0; i < GetLayerHotlinkCount(layer); ++i) s.rows.push_back(*GetLayerHotlink(layer, i));
  for (int i = 0; i < s.table->columnCount; ++i)
    if (s.table->columns[i].type == kTagChar) s.columns.emplace_back(s.table->columns[i].name);
  RunDialog(kDialogKindModal, kHotlinkDialog, kDialogStyle, HotlinkProc, &s);
  if (!s.accepted) return 0;
  SetLayerHotlinks(layer, NewLayerHotlinkList(s.rows));
  // The table's defaults are written at once, apart from Layer Control's apply; a table
  // whose metadata cannot be written had the box disabled.
  if (s.storeDefaults && s.metadataWritable) SaveLayerHotlinksToTable(layer);
  return 1;
}

}  // namespace cv

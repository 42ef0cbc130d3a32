// A dialog's lists taking the pointer and the keys of a batch run (dialog_list_input.h).
#include "dialogs/dialog_list_input.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "dialogs/controls/check_list.h"
#include "dialogs/palette_editor.h"
#include "dialogs/reference_grid.h"
#include "platform/framework/fw_controls.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_input.h"

namespace cv {

namespace {

// The height of a row: a line of the dialog's font, 8 dialog units or 16 pixels.
constexpr int kRowUnits = 8;
constexpr int kRowPixels = 16;

// Where a list of several selections stands: the anchor that a Shift-click or a key with
// Shift chooses the run from, the item that the last click or key went to, where the
// keys move from, and the items a Ctrl-click kept, which such a run adds to (a plain
// click or key keeps none). Keyed by dialog and control id; -1: none yet.
struct ListMark {
  int anchor = -1, caret = -1;
  std::vector<int> kept;
};
using MarkKey = std::pair<FwObject, int>;

std::map<MarkKey, ListMark> &Marks() {
  static auto *m = new std::map<MarkKey, ListMark>;
  return *m;
}

// The list's mark, its items held within the list (the first selected item before any).
ListMark &MarkOf(FwObject dialog, FwObject list) {
  ListMark &m = Marks()[MarkKey{dialog, GetDlgCtlId(list)}];
  const int count = CountListItems(list);
  if (m.caret >= count) m.caret = -1;
  if (m.anchor >= count) m.anchor = -1;
  if (m.caret < 0) m.caret = GetListSelIndex(list);
  if (m.anchor < 0) m.anchor = m.caret;
  return m;
}

// A list the framework shows as it is: not one whose face its own code draws (a check
// list, a grid of cells drawn in its place), which takes the pointer and the keys itself.
bool IsList(FwObject dialog, FwObject control) {
  const int kind = GetWinType(control);
  const int id = GetDlgCtlId(control);
  return (kind == kFwCtlListBox || kind == kFwCtlListView) && !HasFwControlProc(control) &&
         !IsCheckListAttached(control) && !IsReferenceGridControl(dialog, id) && !IsPaletteEditorGrid(dialog, id);
}

bool IsDropList(FwObject control) {
  const int kind = GetWinType(control);
  return (kind == kFwCtlComboBox || kind == kFwCtlPopupMenuControl) && !HasFwControlProc(control);
}

bool IsMultiple(FwObject list) { return (GetFwControlStyle(list) & kFwStyleMultiSelect) != 0; }

int RowHeight(FwObject dialog) { return IsFwDialogInDialogUnits(dialog) ? kRowUnits : kRowPixels; }

// How many rows the list shows (at least one).
int RowsShown(FwObject dialog, FwObject list) {
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(list, r);
  return std::max(1, (r[3] - r[1]) / RowHeight(dialog));
}

// The shown control of the dialog under a point of its client area (the last made on
// top) and its rectangle.
FwObject ControlAt(FwObject dialog, int x, int y, int r[4]) {
  FwObject found = 0;
  for (FwObject c : GetWinControls(dialog)) {
    if (!IsWinVisible(c)) continue;
    int at[4];
    GetWinOuterRect(c, at);
    if (x >= at[0] && x < at[2] && y >= at[1] && y < at[3]) {
      found = c;
      std::copy(at, at + 4, r);
    }
  }
  return found;
}

// The list of the dialog under a point of its client area and the item there (-1: below
// the last item).
FwObject ListItemAt(FwObject dialog, int x, int y, int *item) {
  int r[4] = {0, 0, 0, 0};
  const FwObject found = ControlAt(dialog, x, y, r);
  if (!found || !IsList(dialog, found)) return 0;
  const int row = GetListTopIndex(found) + (y - r[1]) / RowHeight(dialog);
  *item = row >= 0 && row < CountListItems(found) ? row : -1;
  return found;
}

std::vector<int> Selected(FwObject list) {
  std::vector<int> chosen;
  const int count = CountListItems(list);
  for (int i = 0; i < count; ++i)
    if (IsListItemSelected(list, i)) chosen.push_back(i);
  return chosen;
}

// The items from one to the other, both included.
std::vector<int> Run(int from, int to) {
  std::vector<int> run;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) run.push_back(i);
  return run;
}

// Keeps the item in the rows the list shows.
void ScrollTo(FwObject dialog, FwObject list, int item) {
  const int top = GetListTopIndex(list), rows = RowsShown(dialog, list);
  if (item < top) SetListTopIndex(list, item);
  else if (item >= top + rows) SetListTopIndex(list, item - rows + 1);
}

// The item chosen in a list of one selection, as the desktop's list tells it: only a
// change of the choice reaches the dialog.
void ChooseOne(FwObject dialog, FwObject list, int item) {
  if (GetListSelIndex(list) == item && CountSelectedListItems(list) == 1) return;
  DeliverFwDialogStep(dialog, FwSelect(GetDlgCtlId(list), item));
}

// The items chosen in a list of several selections.
void ChooseSeveral(FwObject dialog, FwObject list, std::vector<int> chosen) {
  const int count = CountListItems(list);
  chosen.erase(std::remove_if(chosen.begin(), chosen.end(), [count](int i) { return i < 0 || i >= count; }),
               chosen.end());
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  if (chosen == Selected(list)) return;
  DeliverFwListSelection(dialog, GetDlgCtlId(list), chosen);
}

// A press or a double click of the left button on an item: shift and ctrl as held.
void Click(FwObject dialog, FwObject list, int item, bool shift, bool ctrl) {
  if (!IsMultiple(list)) {
    ChooseOne(dialog, list, item);
    return;
  }
  ListMark &mark = MarkOf(dialog, list);
  const int anchor = mark.anchor;
  std::vector<int> chosen;
  if (shift && anchor >= 0) {
    chosen = mark.kept;
    const std::vector<int> run = Run(anchor, item);
    chosen.insert(chosen.end(), run.begin(), run.end());
  } else if (ctrl) {
    chosen = Selected(list);
    auto it = std::find(chosen.begin(), chosen.end(), item);
    const bool had = it != chosen.end();
    if (had) chosen.erase(it);
    mark.kept = chosen;
    if (!had) chosen.push_back(item);
  } else {
    mark.kept.clear();
    chosen.push_back(item);
  }
  // A Shift-click keeps the anchor where the run began.
  if (!shift || anchor < 0) mark.anchor = item;
  mark.caret = item;
  ChooseSeveral(dialog, list, chosen);
}

// The items a dropped list shows: as many as it holds up to ten, from the first, or ending
// with its choice when that lies further down.
constexpr int kDroppedRows = 10;

void DroppedRows(FwObject combo, int *top, int *rows) {
  const int count = CountListItems(combo);
  *rows = std::min(count, kDroppedRows);
  *top = std::clamp(GetListSelIndex(combo) - (*rows - 1), 0, std::max(0, count - *rows));
}

// A press while a drop-down list shows its items: one on an item chooses it, as the
// desktop's does (the program hears of it even when the item was the choice already), and
// any press closes them. Answers whether the press was taken: on an item or on the list
// itself; a press elsewhere goes on to what is there.
bool PressOnDropped(FwObject dialog, int x, int y) {
  // The drop-down list whose items are shown (one at a time, as on the desktop) is the
  // framework's to know: Esc and Enter close its items too.
  const int id = GetFwDroppedList(dialog);
  if (!id) return false;
  SetFwDroppedList(dialog, 0);
  const FwObject combo = GetDlgCtl(dialog, id);
  if (!combo || !IsWinVisible(combo) || !IsWinEnabled(combo)) return false;
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(combo, r);
  int top = 0, rows = 0;
  DroppedRows(combo, &top, &rows);
  const int height = RowHeight(dialog);
  if (x >= r[0] && x < r[2] && y >= r[3] && y < r[3] + rows * height) {
    DeliverFwDialogStep(dialog, FwSelect(id, top + (y - r[3]) / height));
    return true;
  }
  return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
}

bool Pointer(FwObject dialog, const FwEvent *event) {
  if ((event->param >> kFwInputButtonShift & 3) != 0) return false;
  const int x = static_cast<int>(event->a), y = static_cast<int>(event->b);
  if (PressOnDropped(dialog, x, y)) return true;
  int r[4] = {0, 0, 0, 0};
  if (const FwObject combo = ControlAt(dialog, x, y, r); combo && IsDropList(combo)) {
    // A press on a drop-down list shows its items below it.
    if (event->code == kFwEventMousePress && IsWinEnabled(combo) && CountListItems(combo) > 0)
      SetFwDroppedList(dialog, GetDlgCtlId(combo));
    return true;
  }
  int item = -1;
  const FwObject list = ListItemAt(dialog, x, y, &item);
  if (!list) return false;
  // A disabled list takes nothing; the pointer below its last item chooses nothing.
  if (!IsWinEnabled(list) || item < 0) return true;
  const bool shift = (event->param & kFwInputShift) != 0, ctrl = (event->param & kFwInputCtrl) != 0;
  Click(dialog, list, item, shift, ctrl);
  if (event->code == kFwEventDoubleClick && IsWinVisible(list))
    DeliverFwDialogStep(dialog, FwNotify(GetDlgCtlId(list), kFwNotifyDoubleClick));
  return true;
}

// The item a key moves the choice to from the item at (-1: none yet), not yet held within
// the list.
int MovedTo(int key, int at, int count, int page) {
  switch (key) {
    case kFwKeyUp: return at < 0 ? 0 : at - 1;
    case kFwKeyDown: return at + 1;
    case kFwKeyHome: case 307: return 0;
    case kFwKeyEnd: case 308: return count - 1;
    case kFwKeyPageUp: case 313: return at < 0 ? 0 : at - page;
    case kFwKeyPageDown: case 314: return at < 0 ? page : at + page;
    default: return at;
  }
}

bool IsMoveKey(int key) {
  switch (key) {
    case kFwKeyUp: case kFwKeyDown: case kFwKeyHome: case 307: case kFwKeyEnd: case 308:
    case kFwKeyPageUp: case 313: case kFwKeyPageDown: case 314: return true;
    default: return false;
  }
}

bool Key(FwObject dialog, const FwEvent *event) {
  const int key = event->param;
  const int modifiers = static_cast<int>(event->a);
  if (!IsMoveKey(key) || (modifiers & kFwModAlt)) return false;
  const FwObject focus = GetFwFocus();
  if (!focus || GetWinParent(focus) != dialog || !IsWinEnabled(focus) || !IsWinVisible(focus)) return false;
  const bool list = IsList(dialog, focus);
  if (!list && !IsDropList(focus)) return false;
  const int count = CountListItems(focus);
  if (count <= 0) return true;
  const bool multiple = list && IsMultiple(focus);
  ListMark *mark = multiple ? &MarkOf(dialog, focus) : nullptr;
  const int at = mark ? mark->caret : GetListSelIndex(focus);
  // A page is one row less than the list shows, so that a row stays in view.
  const int page = list ? std::max(1, RowsShown(dialog, focus) - 1) : 1;
  const int item = std::clamp(MovedTo(key, at, count, page), 0, count - 1);
  if (list) ScrollTo(dialog, focus, item);
  if (!mark) {
    ChooseOne(dialog, focus, item);
    return true;
  }
  // Shift chooses the run from the anchor to the item; Ctrl moves without choosing.
  mark->caret = item;
  if (modifiers & kFwModShift) {
    if (mark->anchor < 0) mark->anchor = item;
    std::vector<int> chosen = mark->kept;
    const std::vector<int> run = Run(mark->anchor, item);
    chosen.insert(chosen.end(), run.begin(), run.end());
    ChooseSeveral(dialog, focus, chosen);
  } else if (!(modifiers & kFwModCtrl)) {
    mark->anchor = item;
    mark->kept.clear();
    ChooseSeveral(dialog, focus, {item});
  }
  return true;
}

}  // namespace

bool DeliverDialogListInput(FwObject dialog, const FwEvent *event) {
  if (!dialog || !event) return false;
  switch (event->code) {
    case kFwEventMousePress:
    case kFwEventDoubleClick: return Pointer(dialog, event);
    case kFwEventKey: return Key(dialog, event);
    default: return false;
  }
}

void ForgetDialogListInput(FwObject dialog) {
  SetFwDroppedList(dialog, 0);
  auto &marks = Marks();
  for (auto it = marks.begin(); it != marks.end();) it = it->first.first == dialog ? marks.erase(it) : std::next(it);
}

}  // namespace cv

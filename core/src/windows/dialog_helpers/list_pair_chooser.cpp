// The two-list chooser: a source list of candidates and a target list of chosen items,
// moved between by Add, Remove and All and ordered by Up and Down. The chooser keeps no
// items of its own: the lists hold them, with each item's data (a column number as a
// rule) going along when an item is copied or moved; the dialog hears of each item added
// or removed through its callbacks and keeps what it needs beside them.
#include "windows/dialog_helpers/list_pair_chooser.h"

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/table_lists.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

constexpr unsigned kTextExpressionEntry = 2041;
constexpr unsigned kTextJoinEntry = 2038;
constexpr int kItemTextSize = 257;
constexpr int kJoinedNumericValue = 1;

// Null until SetJoinedColumnDialog is called; until then, choosing the joined-column entry only
// reports that it is not available.
JoinedColumnDialog g_joinedColumnDialog = nullptr;

// A failed read gives an empty string, which AddSelected skips as it would an item without text.
std::string ItemText(FwObject list, int index) {
  char text[kItemTextSize] = "";
  if (GetListItemText(list, index, text, sizeof text) < 0) return std::string();
  return text;
}

// Recognised by text rather than by item data, because an expression the user has made also
// carries -1 and must still count as an ordinary item.
bool IsSpecialText(const std::string &text) {
  return text == LoadResString(kTextExpressionEntry) || text == LoadResString(kTextJoinEntry);
}

// Indexes come out ascending. AddSelected and RemoveSelected rely on this when they delete from
// the back and when they take the first or last index.
std::vector<int> SelectedItems(FwObject list) {
  std::vector<int> out;
  const int n = CountListItems(list);
  for (int i = 0; i < n; ++i)
    if (IsListItemSelected(list, i)) out.push_back(i);
  return out;
}

// The index is clamped, so callers may pass one past the end or -1: in a list of 5, 7 selects item
// 4 and -1 selects item 0. An empty list is left without a selection.
void SelectAlone(FwObject list, int index) {
  SetListSel(list, -1, 0);
  const int n = CountListItems(list);
  if (n <= 0) return;
  if (index >= n) index = n - 1;
  if (index < 0) index = 0;
  SetListSel(list, index, 1);
}

// A special entry chosen in the source list: the Expression dialog for the expression
// entry, the Update Column dialog for the joined-column entry; the text either gives back
// (an expression, the new column's name) is appended to the source list and selected
// alone. True when an item was appended.
bool AddSpecialSourceItem(ListPairChooser *c) {
  const int index = GetListSelIndex(c->sourceList);
  if (index < 0) return false;
  const std::string text = ItemText(c->sourceList, index);
  char made[kItemTextSize] = "";
  // An expression belongs to no column and keeps -1, which later makes RemoveSelected drop it
  // instead of returning it to the source list.
  std::intptr_t data = -1;
  if (text == LoadResString(kTextExpressionEntry)) {
    TableRecord *tables[1] = {c->table};
    const int required = (c->flags & kListPairNumericExpression) ? 8 : 0;
    if (!EditExpression(made, sizeof made, tables, c->table ? 1 : 0, required)) return false;
  } else if (text == LoadResString(kTextJoinEntry)) {
    if (!c->table) return false;
    if (!g_joinedColumnDialog) {
      PostError(4, kMsgJoinedColumnNotAvailable, nullptr, nullptr);
      ReportErrors(1);
      return false;
    }
    // The count tells whether the dialog really added a column: going from 5 to 6 gives the item
    // data 5, the index of the last column. If the count has not grown, the data stays -1.
    const int columnsBefore = c->table->columnCount;
    if (!g_joinedColumnDialog(c->table, kJoinedNumericValue, c->joinDialogTitle, made, sizeof made)) return false;
    // The new column keeps its place among the table's columns when Remove returns it.
    if (c->table->columnCount > columnsBefore) data = c->table->columnCount - 1;
  } else {
    return false;
  }
  if (!made[0]) return false;
  const int at = AddListItem(c->sourceList, -1, made);
  if (at < 0) return false;
  SetListItemData(c->sourceList, at, data);
  // AddSelected works from the selection, so the new item has to be the only one selected for it
  // to be taken next.
  SelectAlone(c->sourceList, at);
  return true;
}

// With appended set, the item was put in the source list only on its way to the target, so it is
// taken out again even when the lists are not exclusive.
void AddSelected(ListPairChooser *c, bool appended) {
  const std::vector<int> chosen = SelectedItems(c->sourceList);
  std::vector<int> taken;
  for (int i : chosen) {
    const std::string text = ItemText(c->sourceList, i);
    if (text.empty() || IsSpecialText(text)) continue;
    // targetCount must have been refreshed by the caller, and taken stands for the items added
    // since. With 248 in the target and a maximum of 250, two of five selected items are taken and
    // the rest stay.
    if (c->targetCount + static_cast<int>(taken.size()) >= c->maximum) break;
    // Without this flag the chooser itself writes nothing to the target list; the added callback
    // is then what the dialog has to act on.
    if (c->flags & kListPairCopiesItems) {
      const int at = AddListItem(c->targetList, -1, text.c_str());
      if (at >= 0) SetListItemData(c->targetList, at, GetListItemData(c->sourceList, i));
    }
    // Called before anything is deleted from the source list, so the index still fits the list as
    // the user saw it.
    if (c->added) c->added(c->context, i, text.c_str());
    taken.push_back(i);
  }
  if (taken.empty()) return;
  int next = taken.back() + 1;
  if ((c->flags & kListPairExclusive) || appended) {
    // Deleting from the back keeps the remaining indexes valid. If 2, 4 and 5 were taken, next was
    // 6 and becomes 3, where the old item 6 now stands.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) RemoveListItem(c->sourceList, *it);
    next -= static_cast<int>(taken.size());
  }
  SelectAlone(c->sourceList, next);
  SelectAlone(c->targetList, CountListItems(c->targetList) - 1);
}

void RemoveSelected(ListPairChooser *c) {
  const std::vector<int> chosen = SelectedItems(c->targetList);
  if (chosen.empty()) return;
  // From the back again, which also serves the callback: a dialog that deletes the same index from
  // a list of its own stays in step.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const int i = *it;
    const std::string text = ItemText(c->targetList, i);
    const std::intptr_t data = GetListItemData(c->targetList, i);
    RemoveListItem(c->targetList, i);
    // Items with negative data have no place in the column order and are not returned.
    if ((c->flags & kListPairReturnsItems) && data >= 0) {
      const int at = AddListItem(c->sourceList, FindSortedItemPosition(c->sourceList, data), text.c_str());
      if (at >= 0) {
        SetListItemData(c->sourceList, at, data);
        // The first item to come back to an empty source list is selected, so that Add has
        // something to work on.
        if (CountListItems(c->sourceList) == 1) SetListSel(c->sourceList, at, 1);
      }
    }
    if (c->removed) c->removed(c->context, i);
  }
  SelectAlone(c->targetList, chosen.front() - 1);
  // With a table the source list is rebuilt from its columns, which replaces the items returned
  // above. This has to follow the deletions, since an exclusive chooser leaves out whatever the
  // target still holds.
  if (c->table) FillListPairSource(c);
}

// Works only on a single selected item and does nothing at either end of the list. Neither
// callback is told of a move, so a dialog that keeps data by target index must get the new order
// from the list itself.
void MoveSelected(ListPairChooser *c, int step) {
  const std::vector<int> chosen = SelectedItems(c->targetList);
  if (chosen.size() != 1) return;
  const int from = chosen[0];
  const int to = from + step;
  if (to < 0 || to >= CountListItems(c->targetList)) return;
  const std::string text = ItemText(c->targetList, from);
  const std::intptr_t data = GetListItemData(c->targetList, from);
  RemoveListItem(c->targetList, from);
  // The index is right for both directions because the item is already out: moving B down in A, B,
  // C leaves A, C, and inserting at 2 gives A, C, B.
  const int at = AddListItem(c->targetList, to, text.c_str());
  if (at >= 0) SetListItemData(c->targetList, at, data);
  SelectAlone(c->targetList, to);
}

void SelectEvery(FwObject list) {
  const int n = CountListItems(list);
  for (int i = 0; i < n; ++i) SetListSel(list, i, 1);
}

}  // namespace

void SetJoinedColumnDialog(JoinedColumnDialog dialog) { g_joinedColumnDialog = dialog; }

int FindSortedItemPosition(FwObject list, std::intptr_t data) {
  const int n = CountListItems(list);
  if (n <= 0) return -1;
  // Looks from the back for the last item with smaller data and goes right after it. For data 0,
  // 2, 5, a new 3 goes to index 2, a new 7 gives -1 for append, and an item smaller than all of
  // them goes to 0.
  for (int i = n - 1; i >= 0; --i) {
    if (GetListItemData(list, i) < data) return i == n - 1 ? -1 : i + 1;
  }
  return 0;
}

// The dialog, control ids, flags and table must be set beforehand. Both lists are looked up before
// the fill, because an exclusive fill also reads the target list.
void InitListPairChooser(ListPairChooser *c, unsigned addText, unsigned removeText, unsigned upText,
                         unsigned downText) {
  if (!c || !c->dialog) return;
  SetDialogText(c->dialog, c->addId, LoadResString(addText));
  SetDialogText(c->dialog, c->removeId, LoadResString(removeText));
  SetDialogText(c->dialog, c->upId, LoadResString(upText));
  SetDialogText(c->dialog, c->downId, LoadResString(downText));
  c->sourceCount = c->targetCount = 0;
  c->sourceList = GetDlgCtl(c->dialog, c->sourceId);
  c->targetList = GetDlgCtl(c->dialog, c->targetId);
  if (c->table) FillListPairSource(c);
}

void FillListPairSource(ListPairChooser *c) {
  if (!c || !c->sourceList) return;
  SuspendListRedraw(c->sourceList);
  ClearList(c->sourceList);
  // Without a table the list is still emptied and may still get the expression entry; the dialog
  // must add its own candidates after this call.
  if (c->table) {
    for (int i = 0; i < c->table->columnCount; ++i) {
      const ColumnInfo &column = c->table->columns[i];
      if (c->columnFilter && !c->columnFilter(column)) continue;
      const int at = AddListItem(c->sourceList, -1, column.name);
      // The data is the column's index in the table, not its place in the list: if the filter
      // rejects column 0, the first item carries 1.
      if (at >= 0) SetListItemData(c->sourceList, at, i);
    }
  }
  // A column from another table, when the table can take a new column and some other
  // open table could give it one.
  if ((c->flags & kListPairJoinEntry) && c->table && IsBaseTable(c->table) &&
      !FindFirstTable(IsOrdinaryNonJoinTable, nullptr, 0)) {
    const int at = AddListItem(c->sourceList, -1, LoadResString(kTextJoinEntry));
    if (at >= 0) SetListItemData(c->sourceList, at, -1);
  }
  if (c->flags & kListPairExpressionEntry) {
    const int at = AddListItem(c->sourceList, -1, LoadResString(kTextExpressionEntry));
    if (at >= 0) SetListItemData(c->sourceList, at, -1);
  }
  SelectAlone(c->sourceList, 0);
  if ((c->flags & kListPairExclusive) && c->targetList) {
    // Items are matched by text, and each target item takes out at most one source item with the
    // same name.
    for (int t = CountListItems(c->targetList) - 1; t >= 0; --t) {
      const std::string text = ItemText(c->targetList, t);
      const int n = CountListItems(c->sourceList);
      for (int s = 0; s < n; ++s) {
        if (ItemText(c->sourceList, s) == text) {
          RemoveListItem(c->sourceList, s);
          break;
        }
      }
    }
  }
  ResumeListRedraw(c->sourceList);
}

void UpdateListPairButtons(ListPairChooser *c) {
  if (!c || !c->dialog) return;
  // The lists are the only record of the items, so both counts are taken afresh before any button
  // is decided.
  c->sourceCount = CountListItems(c->sourceList);
  c->targetCount = CountListItems(c->targetList);
  const int sourceSelected = CountSelectedListItems(c->sourceList);
  const std::vector<int> targetSelected = SelectedItems(c->targetList);
  const bool one = targetSelected.size() == 1;
  // Add needs room for the whole selection: at 248 of 250, two selected items enable it and three
  // disable it. Up and Down below need exactly one selected item with a neighbour on that side.
  EnableWin(GetDlgCtl(c->dialog, c->addId),
            sourceSelected > 0 && c->targetCount + sourceSelected <= c->maximum ? 1 : 0);
  EnableWin(GetDlgCtl(c->dialog, c->removeId), c->targetCount > 0 && !targetSelected.empty() ? 1 : 0);
  EnableWin(GetDlgCtl(c->dialog, c->upId), c->targetCount >= 2 && one && targetSelected[0] > 0 ? 1 : 0);
  EnableWin(GetDlgCtl(c->dialog, c->downId),
            c->targetCount >= 2 && one && targetSelected[0] < c->targetCount - 1 ? 1 : 0);
  EnableWin(c->sourceList, c->targetCount < c->maximum ? 1 : 0);
}

// Id 0 marks a control the dialog does not have, such as a chooser without an All button, so it
// must never match.
bool IsListPairControl(const ListPairChooser *c, int id) {
  return c && id != 0 &&
         (id == c->sourceId || id == c->targetId || id == c->addId || id == c->removeId || id == c->upId ||
          id == c->downId || id == c->allId);
}

void HandleListPairCommand(ListPairChooser *c, int id, int doubleClick) {
  if (!c || !c->dialog) return;
  bool appended = false;
  // A plain click in the source list comes here too, so selecting a special entry opens its dialog
  // at once, without Add.
  if (id == c->addId || id == c->sourceId) appended = AddSpecialSourceItem(c);
  // A text just made goes on to the target in the same command, as does a double-clicked item. A
  // plain click on an ordinary item changes no list and only refreshes the buttons.
  if (id == c->sourceId && (appended || doubleClick)) id = c->addId;
  if (id == c->targetId && doubleClick) id = c->removeId;
  SuspendListRedraw(c->sourceList);
  SuspendListRedraw(c->targetList);
  // AddSelected measures the free room against this count, so it has to be current before the
  // branches run.
  c->targetCount = CountListItems(c->targetList);
  if (id == c->addId) {
    AddSelected(c, appended);
  } else if (id == c->removeId) {
    RemoveSelected(c);
  } else if (id == c->upId) {
    MoveSelected(c, -1);
  } else if (id == c->downId) {
    MoveSelected(c, 1);
  } else if (c->allId != 0 && id == c->allId) {
    // The target is emptied first, so that items it gives back are added again along with the
    // others, up to the maximum.
    SelectEvery(c->targetList);
    RemoveSelected(c);
    // Without this recount a target that had been full would still look full, and nothing would be
    // added.
    c->targetCount = CountListItems(c->targetList);
    SelectEvery(c->sourceList);
    AddSelected(c, false);
  }
  ResumeListRedraw(c->targetList);
  ResumeListRedraw(c->sourceList);
  UpdateListPairButtons(c);
}

}  // namespace cv

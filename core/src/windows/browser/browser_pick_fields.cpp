// The Pick Fields dialog (command 704): which columns a browser shows and in what order,
// chosen with the two-list chooser from the table's columns and typed expressions; each
// chosen column can be renamed and its expression edited. Every expression is checked
// against the table before the dialog moves on, so OK only ever builds columns that
// compile. On OK the browser's columns are replaced at once; with the save box ticked they
// also become the table's default browser columns.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kPickFieldsDialog = 3630;
enum PickFieldsControl : int {
  kPickSource = 4, kPickTarget = 5, kPickAdd = 6, kPickRemove = 7, kPickUp = 8, kPickDown = 9,
  kPickSelectedGroup = 10, kPickName = 11, kPickExpression = 12, kPickAssist = 13,
  kPickNameLabel = 14, kPickExpressionLabel = 15, kPickHelp = 16, kPickSave = 17, kPickAll = 18,
};
constexpr unsigned kTextAdd = 3736, kTextRemove = 3737, kTextUp = 3738, kTextDown = 3739;
constexpr int kPickMaximum = 250;

// A chosen column stays as text until OK, when BuildPickedColumns compiles it; its position in
// items is its position in the target list.
struct PickItem {
  std::string name;        // at most 32 characters
  std::string expression;  // at most 256
};

// One dialog run's state. It lives on the stack of RunPickFieldsDialog and reaches the event
// procedure through the window data. Index n in items and row n of the target list must name the
// same column, so whatever changes one has to change the other.
struct PickFieldsState {
  BrowserRecord *browser = nullptr;
  TableRecord *table = nullptr;
  std::vector<PickItem> items;   // in the target list's order
  ListPairChooser chooser;
  int editedItem = -1;           // the item whose expression text is being typed
  bool save = false;
  bool accepted = false;
  // Filled by BuildPickedColumns when OK is pressed. These own expression code, so they are either
  // moved into the browser or released with FreeBrowserColumns.
  std::vector<ColumnInfo> columns;
};

// A name as an expression: the table's own spelling of the column, or "COL" and its
// number when the name cannot stand as an identifier.
std::string ColumnExpression(const TableRecord *table, const char *text) {
  char out[257] = "";
  // A text that is no column's name is not an error here: it is a typed expression, so what the
  // lookup posted is cleared and the text goes on unchanged.
  if (FindQueryColumn(table, text, out, sizeof out)) return out;
  ClearErrors();
  return text;
}

void PickAdded(void *context, int, const char *text) {
  auto *s = static_cast<PickFieldsState *>(context);
  PickItem item;
  item.name = std::string(text).substr(0, kTableNameSize - 1);
  item.expression = ColumnExpression(s->table, text).substr(0, 256);
  s->items.push_back(item);
}

void PickRemoved(void *context, int index) {
  auto *s = static_cast<PickFieldsState *>(context);
  if (index >= 0 && index < static_cast<int>(s->items.size())) {
    // Items after the erased one move down by one, and the pending edit must follow its item: with
    // editedItem 3, removing index 1 makes it 2, while removing index 3 ends the edit.
    s->items.erase(s->items.begin() + index);
    if (s->editedItem == index) s->editedItem = -1;
    else if (s->editedItem > index) --s->editedItem;
  }
}

int SelectedTargetItem(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, kPickTarget);
  // With no row or several rows selected there is no single item to show or rename, so callers get
  // -1.
  if (CountSelectedListItems(list) != 1) return -1;
  return GetListSelIndex(list);
}

void ShowSelectedItem(FwObject dialog, PickFieldsState *s) {
  const int item = SelectedTargetItem(dialog);
  const bool one = item >= 0 && item < static_cast<int>(s->items.size());
  // Setting the texts sends change notices: the item is not being edited by them.
  const int edited = s->editedItem;
  SetDialogText(dialog, kPickName, one ? s->items[static_cast<std::size_t>(item)].name.c_str() : "");
  SetDialogText(dialog, kPickExpression, one ? s->items[static_cast<std::size_t>(item)].expression.c_str() : "");
  s->editedItem = edited;
  // The name and expression controls work only for a single selected item.
  for (int id : {kPickName, kPickExpression, kPickAssist, kPickNameLabel, kPickExpressionLabel, kPickSelectedGroup})
    EnableWin(GetDlgCtl(dialog, id), one ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, 1), CountListItems(GetDlgCtl(dialog, kPickTarget)) > 0 ? 1 : 0);
  SetCtlChecked(GetDlgCtl(dialog, kPickSave), s->save ? 1 : 0);
}

// A pending edit of the expression field is checked before anything else happens: a text
// that does not compile keeps the dialog on that item.
bool TakePendingExpression(FwObject dialog, PickFieldsState *s) {
  // No edit is pending, or its item no longer exists: there is nothing to check, and the caller
  // may go on.
  if (s->editedItem < 0 || s->editedItem >= static_cast<int>(s->items.size())) {
    s->editedItem = -1;
    return true;
  }
  TableRecord *tables[1] = {s->table};
  if (!CheckExpressionControl(dialog, kPickExpression, tables, 1, 0)) {
    ReportErrors(1);
    FwObject list = GetDlgCtl(dialog, kPickTarget);
    // The click that led here may already have moved the selection, so it is cleared and put back
    // on the faulty item alone; SelectedTargetItem accepts only a single selected row.
    SetListSel(list, -1, 0);
    SetListSel(list, s->editedItem, 1);
    char text[300] = "";
    GetDialogText(dialog, kPickExpression, text, sizeof text);
    const int end = static_cast<int>(std::strlen(text));
    SelectEditText(GetDlgCtl(dialog, kPickExpression), end, end);
    return false;
  }
  char text[258] = "";
  GetDialogText(dialog, kPickExpression, text, sizeof text);
  // The checked text is stored in the same form PickAdded gives it, so a bare column name gets the
  // table's own spelling here too.
  s->items[static_cast<std::size_t>(s->editedItem)].expression = ColumnExpression(s->table, text).substr(0, 256);
  s->editedItem = -1;
  return true;
}

// The columns of the items in order; false (nothing kept) when one cannot be made.
bool BuildPickedColumns(PickFieldsState *s) {
  void *tables[1] = {s->table};
  for (std::size_t i = 0; i < s->items.size(); ++i) {
    MemHandle code = ParseExpressionText(s->items[i].expression.c_str(), 0);
    ColumnInfo c{};
    // The steps run in order and stop at the first failure. MakeBrowserColumn sets code to null
    // when the new column takes it over; when it copies a matching table column instead, code is
    // still ours and is freed below.
    const bool made = code && ResolveExpressionNames(1, tables, &code) &&
                      MakeBrowserColumn(s->table, &code, s->items[i].name.c_str(), static_cast<int>(i) + 1, &c);
    if (code) ffree2(&code);
    if (!made) {
      // The columns made so far are released, so another press of OK starts again from an empty
      // vector.
      FreeBrowserColumns(&s->columns);
      return false;
    }
    s->columns.push_back(c);
  }
  return !s->columns.empty();
}

void OpenPickFields(FwObject dialog, PickFieldsState *s) {
  CenterDialog(dialog);
  LimitDialogText(dialog, kPickExpression, 256);
  LimitDialogText(dialog, kPickName, 31);
  s->save = false;
  // Only an ordinary base table can take these columns as its default; for others the box is
  // disabled and save stays false.
  EnableWin(GetDlgCtl(dialog, kPickSave),
            s->table->storageClass == kClassBase && s->table->tableType == kTableOrdinary ? 1 : 0);
  ListPairChooser &c = s->chooser;
  c.flags = kListPairExpressionEntry | kListPairCopiesItems;
  c.dialog = dialog;
  c.sourceId = kPickSource;
  c.targetId = kPickTarget;
  c.addId = kPickAdd;
  c.removeId = kPickRemove;
  c.upId = kPickUp;
  c.downId = kPickDown;
  c.allId = kPickAll;
  c.table = s->table;
  c.maximum = kPickMaximum;
  c.added = PickAdded;
  c.removed = PickRemoved;
  c.context = s;
  FwObject target = GetDlgCtl(dialog, kPickTarget);
  // The browser's present columns go into items and the list together, in the same order, which
  // gives both the same indexes from the start.
  for (const ColumnInfo &column : s->browser->columns) {
    PickItem item;
    item.name = column.name;
    item.expression = BrowserColumnExpressionText(column).substr(0, 256);
    s->items.push_back(item);
    AddListItem(target, -1, column.name);
  }
  InitListPairChooser(&c, kTextAdd, kTextRemove, kTextUp, kTextDown);
  s->editedItem = -1;
  UpdateListPairButtons(&c);
  ShowSelectedItem(dialog, s);
}

int PickFieldsProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<PickFieldsState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    OpenPickFields(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  // Using the chooser or pressing OK can move away from the item being typed, so its expression
  // must compile first. Cancel and Help skip the check, so a faulty expression never holds the
  // user in the dialog.
  const bool checked = IsListPairControl(&s->chooser, id) || id == 1;
  if (checked && !TakePendingExpression(dialog, s)) {
    ShowSelectedItem(dialog, s);
    return 0;
  }
  if (IsListPairControl(&s->chooser, id)) {
    // The chooser is given callbacks for adding and removing but none for moving, so items are
    // swapped here, before the list changes. Up on row 2 swaps 2 and 1; Up on row 0 gives to = -1
    // and swaps nothing.
    if (id == kPickUp || id == kPickDown) {
      const int from = SelectedTargetItem(dialog);
      const int to = from + (id == kPickUp ? -1 : 1);
      if (from >= 0 && to >= 0 && to < static_cast<int>(s->items.size()))
        std::swap(s->items[static_cast<std::size_t>(from)], s->items[static_cast<std::size_t>(to)]);
    }
    HandleListPairCommand(&s->chooser, id, event->a == kFwNotifyDoubleClick ? 1 : 0);
  } else {
    switch (id) {
      case kPickName:
        if (event->a == kFwNotifyChange) {
          const int item = SelectedTargetItem(dialog);
          if (item >= 0 && item < static_cast<int>(s->items.size())) {
            char text[kTableNameSize] = "";
            GetDialogText(dialog, kPickName, text, sizeof text);
            // ShowSelectedItem also sets this field and so raises change notices; an unchanged
            // name leaves the list alone.
            if (s->items[static_cast<std::size_t>(item)].name != text) {
              s->items[static_cast<std::size_t>(item)].name = text;
              FwObject list = GetDlgCtl(dialog, kPickTarget);
              // The row is removed and inserted again to show the new name, so its data is read
              // first and its data and selection are restored afterwards.
              const std::intptr_t data = GetListItemData(list, item);
              RemoveListItem(list, item);
              AddListItem(list, item, text);
              SetListItemData(list, item, data);
              SetListSel(list, item, 1);
            }
          }
        }
        return 0;
      case kPickExpression:
        if (event->a == kFwNotifyChange && SelectedTargetItem(dialog) >= 0) s->editedItem = SelectedTargetItem(dialog);
        return 0;
      case kPickAssist: {
        const int item = SelectedTargetItem(dialog);
        if (item < 0) return 0;
        char text[257] = "";
        GetDialogText(dialog, kPickExpression, text, sizeof text);
        TableRecord *tables[1] = {s->table};
        if (EditExpression(text, sizeof text, tables, 1, 0)) {
          SetDialogText(dialog, kPickExpression, text);
          // Text from the expression editor counts as a pending edit, stored only once
          // TakePendingExpression has checked it.
          s->editedItem = item;
        }
        return 0;
      }
      case kPickHelp: ShowHelpById(0, kPickFieldsDialog); return 0;
      case kPickSave: s->save = IsCtlChecked(GetDlgCtl(dialog, kPickSave)) != 0; break;
      case kFwOk:
        if (s->items.empty()) return 0;
        s->accepted = BuildPickedColumns(s);
        if (!s->accepted) {
          ReportErrors(1);
          // The dialog stays open with its items intact, so the user can correct the one that
          // failed.
          return 0;
        }
        CloseDialogWindow(dialog);
        return 0;
      case kFwCancel: CloseDialogWindow(dialog); return 0;
      default: return 0;
    }
  }
  UpdateListPairButtons(&s->chooser);
  ShowSelectedItem(dialog, s);
  return 0;
}

}  // namespace

int RunPickFieldsDialog(FwObject window, BrowserRecord *b) {
  if (!window || !b || !b->table) return 0;
  PickFieldsState s;
  s.browser = b;
  s.table = b->table;
  RunDialog(kDialogKindModal, kPickFieldsDialog, kDialogStyle, PickFieldsProc, &s);
  // Cancelling counts as handled and returns 1, with the browser untouched.
  if (!s.accepted) {
    FreeBrowserColumns(&s.columns);
    return 1;
  }
  // The dialog may have outlived the browser's table (closed by a program meanwhile).
  if (GetBrowserRecord(window) != b) {
    FreeBrowserColumns(&s.columns);
    return 0;
  }
  // A cell still being edited belongs to the old columns, so it is committed, or dropped when that
  // fails, before they are replaced.
  if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) EndCellEdit(window, b, 0);
  // The old columns' expression code must be released explicitly before the new vector is moved
  // in.
  FreeBrowserColumns(&b->columns);
  b->columns = std::move(s.columns);
  for (ColumnInfo &c : b->columns)
    if (c.displayWidth == 0) c.displayWidth = 1;
  // The new set may have fewer columns than the old scroll position, so the view starts again at
  // the first.
  b->firstColumn = 0;
  BindBrowserHotlinks(b);
  if (s.save) SaveDefaultBrowserColumns(b);
  LayoutBrowserToClient(window, b);
  InvalidateWindow(window, nullptr);
  RedrawBrowser(window);
  return 1;
}

}  // namespace cv

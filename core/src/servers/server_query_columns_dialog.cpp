// Dialog 7020: the columns a server table brings over. List 8 holds the columns not
// chosen (catalog order), list 14 the chosen ones in SELECT order, or the all-columns
// line alone when none is chosen. Cancel leaves the choices as they were.
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "platform/framework/framework_app.h"
#include "foundation/res_string.h"
#include "servers/server_query_builder.h"

namespace cv {

namespace {

constexpr unsigned kColumnsDialog = 7020;
constexpr int kCtlAvailable = 8;
constexpr int kCtlAdd = 9;
constexpr int kCtlAddAll = 10;
constexpr int kCtlRemove = 11;
constexpr int kCtlRemoveAll = 12;
constexpr int kCtlChosen = 14;
constexpr int kCtlUp = 15;
constexpr int kCtlDown = 16;
constexpr unsigned kResAllColumns = 6927;

struct ColumnsDialogRun {
  // Stays -1 unless OK sets it to 1, so a dialog closed in some other way counts as Cancel.
  int result = -1;
};

FwObject ColumnsCtl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

// Rebuilds both lists from the query state. q.order holds indexes into q.columns: with columns A,
// B, C and order {2, 0}, list 14 shows C, A and list 8 shows B. Clearing the lists loses their
// selection, so callers read it before the call and set it again after.
void FillColumnLists(FwObject dialog) {
  const ServerQueryState &q = CurrentServerQuery();
  FwObject available = ColumnsCtl(dialog, kCtlAvailable), chosen = ColumnsCtl(dialog, kCtlChosen);
  ClearList(available);
  ClearList(chosen);
  for (const ServerQueryColumn &column : q.columns)
    if (!column.chosen) AddListItem(available, -1, column.name.c_str());
  for (int index : q.order) AddListItem(chosen, -1, q.columns[static_cast<std::size_t>(index)].name.c_str());
  if (q.order.empty()) AddListItem(chosen, -1, LoadResString(kResAllColumns));
}

void EnableColumnButtons(FwObject dialog) {
  const ServerQueryState &q = CurrentServerQuery();
  FwObject available = ColumnsCtl(dialog, kCtlAvailable), chosen = ColumnsCtl(dialog, kCtlChosen);
  // The all-columns line is not a column. While it stands alone nothing counts as selected, which
  // keeps Remove, Up and Down off.
  const bool all = q.order.empty();
  const int selected = all ? 0 : CountSelectedListItems(chosen);
  const int at = all ? -1 : GetListSelIndex(chosen);
  EnableWin(ColumnsCtl(dialog, kCtlAdd), CountSelectedListItems(available) > 0);
  EnableWin(ColumnsCtl(dialog, kCtlAddAll), CountListItems(available) > 0);
  EnableWin(ColumnsCtl(dialog, kCtlRemove), selected > 0);
  EnableWin(ColumnsCtl(dialog, kCtlRemoveAll), !all);
  EnableWin(ColumnsCtl(dialog, kCtlUp), selected == 1 && at > 0);
  // Down needs a line below: with three chosen columns it is on at 0 and 1, and off at 2.
  EnableWin(ColumnsCtl(dialog, kCtlDown), selected == 1 && at >= 0 && at + 1 < static_cast<int>(q.order.size()));
}

// Returns copies of the texts, because the lists are cleared and refilled after the choices
// change.
std::vector<std::string> SelectedColumnTexts(FwObject list) {
  std::vector<std::string> texts;
  char text[256];
  for (int i = 0, n = CountListItems(list); i < n; ++i)
    if (IsListItemSelected(list, i) && GetListItemText(list, i, text, sizeof text) >= 0) texts.emplace_back(text);
  return texts;
}

void SelectColumnItem(FwObject list, int index) {
  const int n = CountListItems(list);
  SetListSel(list, -1, 0);
  if (n > 0) SetListSel(list, index < 0 ? 0 : (index >= n ? n - 1 : index), 1);
}

int ColumnsProc(FwObject dialog, FwEvent *event) {
  auto *run = static_cast<ColumnsDialogRun *>(GetWinData(dialog));
  if (!run) return 0;
  ServerQueryState &q = CurrentServerQuery();
  FwObject available = ColumnsCtl(dialog, kCtlAvailable), chosen = ColumnsCtl(dialog, kCtlChosen);
  if (event->code == kFwEventCreate) {
    FillColumnLists(dialog);
    SelectColumnItem(available, 0);
    if (!q.order.empty()) SelectColumnItem(chosen, 0);
    EnableColumnButtons(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  const bool doubleClick = event->a == kFwNotifyDoubleClick;
  if (id == kCtlAdd || (id == kCtlAvailable && doubleClick)) {
    // Taken before the refill. Adding B from A, B, C, D leaves A, C, D, and index 1 then selects
    // C, the next candidate.
    const int first = GetListSelIndex(available);
    for (const std::string &name : SelectedColumnTexts(available)) ChooseColumnByName(name, true);
    FillColumnLists(dialog);
    SelectColumnItem(available, first);
    // With nothing chosen this passes -1, which selects the all-columns line.
    SelectColumnItem(chosen, static_cast<int>(q.order.size()) - 1);
  } else if (id == kCtlAddAll || id == kCtlRemoveAll) {
    ChooseAllColumns(id == kCtlAddAll);
    FillColumnLists(dialog);
    SelectColumnItem(id == kCtlAddAll ? chosen : available, 0);
  } else if ((id == kCtlRemove || (id == kCtlChosen && doubleClick)) && !q.order.empty()) {
    const int first = GetListSelIndex(chosen);
    for (const std::string &name : SelectedColumnTexts(chosen)) ChooseColumnByName(name, false);
    FillColumnLists(dialog);
    SetListSel(available, -1, 0);
    // Selects the line before the first removed one: taking C out of A, B, C, D selects B.
    if (!q.order.empty()) SelectColumnItem(chosen, first > 0 ? first - 1 : 0);
  } else if ((id == kCtlUp || id == kCtlDown) && !q.order.empty() && CountSelectedListItems(chosen) == 1) {
    const int at = GetListSelIndex(chosen);
    // A refused move leaves the lists and their selection alone.
    if (MoveChosenColumn(at, id == kCtlUp ? -1 : 1)) {
      FillColumnLists(dialog);
      SelectColumnItem(chosen, at + (id == kCtlUp ? -1 : 1));
    }
  } else if (id == 1 || id == 2) {
    // Returns at once, since the buttons of a closed dialog need no update.
    run->result = id == 1 ? 1 : -1;
    CloseDialogWindow(dialog);
    return 0;
  }
  // Reached by plain selection changes in the lists too, so the buttons follow each click.
  EnableColumnButtons(dialog);
  return 0;
}

}  // namespace

int RunColumnsDialog() {
  ServerQueryState &q = CurrentServerQuery();
  // Must be read before LoadServerColumns. Cancel then knows whether to restore earlier choices or
  // to reset a query that was not loaded before the dialog.
  const bool wasLoaded = q.loaded;
  if (!LoadServerColumns(false)) {
    ShowServerQueryErrors();
    return -1;
  }
  // Cancel gives back the choices exactly as they were.
  const std::vector<ServerQueryColumn> columns = q.columns;
  // The dialog edits the shared state directly, so Cancel depends on these copies. Order and
  // columns go back together because the order indexes the columns.
  const std::vector<int> order = q.order;
  const bool haveText = q.haveText;
  const std::string text = q.queryText;
  ColumnsDialogRun run;
  RunDialog(kDialogKindModal, kColumnsDialog, kDialogStyle, ColumnsProc, &run);
  if (run.result == -1) {
    if (!wasLoaded) {
      ResetServerQuery();
    } else {
      q.columns = columns;
      q.order = order;
      q.haveText = haveText;
      q.queryText = text;
    }
  }
  return run.result;
}

}  // namespace cv

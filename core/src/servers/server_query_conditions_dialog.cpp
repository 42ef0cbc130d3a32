// Dialog 7040: up to four conditions on the columns of a server table, each a column, an
// operator of the builder's list for the column's type and a value, joined by "and" or
// "or". A row whose column is the "none" item is no condition. OK keeps the rows only
// when they make a WHERE clause (a number column needs a number); Cancel leaves the
// conditions as they were.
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

constexpr unsigned kConditionsDialog = 7040;
constexpr unsigned kResNoColumn = 3951;
constexpr int kConditionRowStep = 5;

int ConnectorCtl(int row) { return 7 + kConditionRowStep * row; }  // rows 1..3 only
int ColumnCtl(int row) { return 8 + kConditionRowStep * row; }
int OperatorCtl(int row) { return 9 + kConditionRowStep * row; }
// Ids 10, 15, 20 and 25 stay free: no row takes an object column's value list.
int ValueCtl(int row) { return 11 + kConditionRowStep * row; }

struct ConditionsDialogRun {
  int result = -1;
};

std::string SelectedConditionText(FwObject list) {
  char text[260] = "";
  const int at = GetListSelIndex(list);
  if (at < 0 || GetListItemText(list, at, text, sizeof text) < 0) return {};
  return text;
}

// Fills a list or combo and selects the item with the text (else the first).
void FillConditionList(FwObject list, const std::vector<std::string> &items, const std::string &selected) {
  ClearList(list);
  int at = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    AddListItem(list, -1, items[i].c_str());
    if (items[i] == selected) at = static_cast<int>(i);
  }
  if (!items.empty()) SetListSel(list, at, 1);
}

// Shows row `row` for the column chosen in its column combo, keeping the operator,
// connector and value shown so far when they still fit.
void ShowConditionRow(FwObject dialog, int row, const ServerQueryCondition &stored) {
  const std::string column = SelectedConditionText(GetDlgCtl(dialog, ColumnCtl(row)));
  const bool on = !column.empty() && column != LoadResString(kResNoColumn);
  if (row > 0) {
    FwObject connector = GetDlgCtl(dialog, ConnectorCtl(row));
    if (on) FillConditionList(connector, ConditionConnectors(), stored.connector);
    else ClearList(connector);
    EnableWin(connector, on);
  }
  FwObject op = GetDlgCtl(dialog, OperatorCtl(row));
  if (on) FillConditionList(op, ConditionOperators(ColumnTypeByName(column)), stored.op);
  else ClearList(op);
  EnableWin(op, on);
  SetDialogText(dialog, ValueCtl(row), on ? stored.value.c_str() : "");
  EnableWin(GetDlgCtl(dialog, ValueCtl(row)), on);
}

// What row `row` of the dialog says now.
ServerQueryCondition ReadConditionRow(FwObject dialog, int row) {
  ServerQueryCondition c;
  c.column = SelectedConditionText(GetDlgCtl(dialog, ColumnCtl(row)));
  if (c.column.empty() || c.column == LoadResString(kResNoColumn)) return ServerQueryCondition{};
  c.used = true;
  if (row > 0) c.connector = SelectedConditionText(GetDlgCtl(dialog, ConnectorCtl(row)));
  c.op = SelectedConditionText(GetDlgCtl(dialog, OperatorCtl(row)));
  char value[260] = "";
  GetDialogText(dialog, ValueCtl(row), value, sizeof value);
  c.value = value;
  return c;
}

int ConditionsProc(FwObject dialog, FwEvent *event) {
  auto *run = static_cast<ConditionsDialogRun *>(GetWinData(dialog));
  if (!run) return 0;
  ServerQueryState &q = CurrentServerQuery();
  if (event->code == kFwEventCreate) {
    // Conditions on binary and geometry columns are not offered.
    std::vector<std::string> names;
    for (const ServerQueryColumn &column : q.columns)
      if (column.type != kServerTypeBinary && column.type != kServerTypeUnknown) names.push_back(column.name);
    names.emplace_back(LoadResString(kResNoColumn));
    for (int row = 0; row < kServerQueryConditionRows; ++row) {
      const ServerQueryCondition &stored = q.conditions[row];
      FillConditionList(GetDlgCtl(dialog, ColumnCtl(row)), names,
                    stored.used ? stored.column : std::string(LoadResString(kResNoColumn)));
      ShowConditionRow(dialog, row, stored);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  for (int row = 0; row < kServerQueryConditionRows; ++row)
    if (id == ColumnCtl(row)) {
      ShowConditionRow(dialog, row, ReadConditionRow(dialog, row));
      return 0;
    }
  if (id == 1) {
    ServerQueryCondition before[kServerQueryConditionRows];
    for (int row = 0; row < kServerQueryConditionRows; ++row) {
      before[row] = q.conditions[row];
      q.conditions[row] = ReadConditionRow(dialog, row);
    }
    std::string where;
    if (!BuildWhereClause(&where)) {
      // The user corrects the value; the dialog stays.
      for (int row = 0; row < kServerQueryConditionRows; ++row) q.conditions[row] = before[row];
      ShowServerQueryErrors();
      return 0;
    }
    q.haveText = false;
    run->result = 5;
    CloseDialogWindow(dialog);
  } else if (id == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

int RunConditionsDialog() {
  if (!LoadServerColumns(false)) {
    ShowServerQueryErrors();
    return -1;
  }
  ConditionsDialogRun run;
  RunDialog(kDialogKindModal, kConditionsDialog, kDialogStyle, ConditionsProc, &run);
  return run.result;
}

}  // namespace cv

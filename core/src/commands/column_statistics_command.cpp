// The Calculate Statistics command: a chooser of a table and one of its numeric columns
// (dialog 3670), then the count, minimum, maximum, range, sum, mean, variance and standard
// deviation of the column's values (dialog 3680). The figures come from the statistics
// engine (column_statistics.h): empty values count as 0, the variance is Welford's.
#include <cstdio>
#include <string>
#include <vector>

#include "tables/structure/column_statistics.h"
#include "commands/column_statistics_command.h"
#include "commands/commands_internal.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "tables/open_tables.h"
#include "platform/framework/framework_app.h"

namespace cv {

namespace {

// Lets the user pick a table and a numeric column, has the engine compute the figures and shows
// them. RunColumnStatisticsCommand drives the steps: it lists the tables that qualify, runs the
// chooser, acquires the table, computes, releases it and opens the result dialog. Each dialog
// procedure works on a record on the command's stack, reached through the window data, so the
// chooser hands back names and a column number, not a table pointer. The column list and the OK
// handler both go through NumericColumns, which ties a list position to a table column.
constexpr unsigned kChooserDialog = 3670;
constexpr unsigned kResultDialog = 3680;
enum ChooserControl : int { kCtlTables = 4, kCtlColumns = 5, kCtlChooserHelp = 6 };
// Only the first id is written out; the rest count up from it, so kCtlCount is 6 and
// kCtlResultHelp is 14. An id put in the middle would move every later one off its control in the
// dialog.
enum ResultControl : int {
  kCtlTable = 4, kCtlColumn, kCtlCount, kCtlMinimum, kCtlMaximum, kCtlRange, kCtlSum, kCtlMean,
  kCtlVariance, kCtlDeviation, kCtlResultHelp
};

struct ChooserRecord {
  std::vector<std::string> tables;
  std::string table, column;
  int columnIndex = -1;  // in the table's columns
  // Stays 0 unless OK finds a valid column, so OK with nothing picked ends like Cancel.
  int ok = 0;
};

bool HasNumericColumn(const TableRecord *t) {
  for (int i = 0; i < t->columnCount; ++i)
    if (IsNumericColumnType(t->columns[i].type)) return true;
  return false;
}

// The numeric columns of the table: their names and numbers.
void NumericColumns(const std::string &name, std::vector<std::string> *names, std::vector<int> *numbers) {
  // Both lists are emptied before the lookup, so a table that is no longer open gives no columns.
  // Entry k of one belongs to entry k of the other: if columns 1 and 3 are the numeric ones,
  // numbers is {1, 3} and the second name is that of column 3.
  names->clear();
  numbers->clear();
  TableRecord *t = FindTable(name.c_str());
  if (!t) return;
  for (int i = 0; i < t->columnCount; ++i) {
    if (!IsNumericColumnType(t->columns[i].type)) continue;
    char column[kTableNameSize];
    MakeColumnName(t, i, column, sizeof column);
    names->push_back(column);
    numbers->push_back(i);
  }
}

void FillColumns(FwObject dialog, const std::string &table) {
  FwObject combo = GetDlgCtl(dialog, kCtlColumns);
  ClearList(combo);
  std::vector<std::string> names;
  std::vector<int> numbers;
  NumericColumns(table, &names, &numbers);
  for (const std::string &n : names) AddListItem(combo, -1, n.c_str());
  // The first column is selected at once, so OK works without a further choice.
  if (!names.empty()) SetListSel(combo, 0, 1);
}

std::string SelectedText(FwObject list) {
  char text[256] = "";
  const int i = GetListSelIndex(list);
  // No selection and a failed read both give an empty string, which the caller takes as no change
  // of table.
  if (i < 0 || GetListItemText(list, i, text, sizeof text) < 0) return std::string();
  return text;
}

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ChooserRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    FwObject tables = GetDlgCtl(dialog, kCtlTables);
    for (const std::string &t : rec->tables) AddListItem(tables, -1, t.c_str());
    if (!rec->tables.empty()) {
      SetListSel(tables, 0, 1);
      rec->table = rec->tables[0];
      FillColumns(dialog, rec->table);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlTables: {
      const std::string chosen = SelectedText(GetDlgCtl(dialog, kCtlTables));
      // Choosing the same table again must not refill the columns, since that would put the column
      // choice back to the first one.
      if (!chosen.empty() && chosen != rec->table) {
        rec->table = chosen;
        FillColumns(dialog, chosen);
      }
      break;
    }
    case kFwOk: {
      FwObject columns = GetDlgCtl(dialog, kCtlColumns);
      const int pick = GetListSelIndex(columns);
      std::vector<std::string> names;
      std::vector<int> numbers;
      // The list holds only numeric columns, so its position is not the table's column number. The
      // same lookup that filled it is repeated to translate one into the other: with numbers {1,
      // 3}, pick 1 gives columnIndex 3.
      NumericColumns(rec->table, &names, &numbers);
      if (pick >= 0 && pick < static_cast<int>(numbers.size())) {
        rec->column = names[static_cast<std::size_t>(pick)];
        rec->columnIndex = numbers[static_cast<std::size_t>(pick)];
        rec->ok = 1;
      }
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      rec->ok = 0;
      CloseDialogWindow(dialog);
      break;
    case kCtlChooserHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

struct ResultRecord {
  std::string table, column;
  ColumnStatistics stats;
};

// Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 shows as 0.3.
// From 1e15 on the text takes exponent form, 1e+15.
std::string Number(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", d);
  return text;
}

int ResultProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ResultRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  auto set = [&](int id, const std::string &text) { SetWinText(GetDlgCtl(dialog, id), text.c_str()); };
  if (event->code == kFwEventCreate) {
    // With a count of 0 the mean, variance and deviation are left blank, as they have no meaning
    // without values; the other figures are shown as they stand in the record.
    const ColumnStatistics &s = rec->stats;
    set(kCtlTable, rec->table);
    set(kCtlColumn, rec->column);
    set(kCtlCount, std::to_string(s.count));
    set(kCtlMinimum, Number(s.minimum));
    set(kCtlMaximum, Number(s.maximum));
    set(kCtlRange, Number(s.range));
    set(kCtlSum, Number(s.sum));
    set(kCtlMean, s.count ? Number(s.mean) : std::string());
    set(kCtlVariance, s.count ? Number(s.variance) : std::string());
    set(kCtlDeviation, s.count ? Number(s.deviation) : std::string());
    return 0;
  }
  if (event->code == kFwEventCommand) {
    if (event->param == 1 || event->param == 2) CloseDialogWindow(dialog);
    else if (event->param == kCtlResultHelp) ShowHelpById(1, GetCurrentDialogId());
  }
  return 0;
}

}  // namespace

int RunColumnStatisticsCommand(ColumnStatistics *out) {
  ChooserRecord chooser;
  chooser.tables = CommandTableChoices([](const TableRecord *t) { return HasNumericColumn(t) ? 1 : 0; });
  RunDialog(kDialogKindModal, kChooserDialog, kDialogStyle, ChooserProc, &chooser);
  if (!chooser.ok) {
    // A cancelled chooser is no failure, so nothing posted so far may surface later as an error.
    ClearErrors();
    return 0;
  }
  // The table is looked up by name only after the dialog has closed, and may be null by then.
  TableRecord *t = FindTable(chooser.table.c_str());
  ResultRecord result;
  result.table = chooser.table;
  result.column = chooser.column;
  int ok = t && AcquireTable(t);
  if (ok) {
    ok = ComputeColumnStatistics(t, chooser.columnIndex, &result.stats);
    // Released whether or not the computation succeeded, but only after a successful acquire. The
    // result dialog needs just the copied names and figures, so the table is not held while it is
    // open.
    ReleaseTable(t);
  }
  if (!ok) return 0;
  if (out) *out = result.stats;
  RunDialog(kDialogKindModal, kResultDialog, kDialogStyle, ResultProc, &result);
  return 1;
}

}  // namespace cv

// The Select dialog (template 3500) and the Append Rows dialog (template 2620). Both compose
// a statement from the choices and run it as typed, so it is echoed and recorded. The Select
// dialog remembers its last choices for the next use.
#include "commands/select_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "windows/browser/browser_window.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "dialogs/table_lists.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Two modal dialogs gather choices into a settings struct held as their window data, and the
// command that opened each one turns that struct into statement text after the dialog closes. The
// dialog procedures run no statement themselves: they fill lists, check fields and set an accepted
// flag, without which the command stops quietly. For Select, the table has to be chosen before the
// sort columns are listed, because those columns are read from the table currently selected. The
// query file chooser, the error display and the step that shows a result are not tied to one
// dialog's controls, so other query dialogs can call them too.
constexpr unsigned kSelectDialog = 3500;
constexpr unsigned kAppendDialog = 2620;
constexpr unsigned kTextNone = 2039;           // "(none)"
constexpr unsigned kTextInsertInto = 6291;     // "Insert Into %s"
constexpr unsigned kTextColumnRef = 6292;      // "COL%d"
constexpr unsigned kTextSelect = 6293;         // "Select "
constexpr unsigned kTextFrom = 6294;           // " From %s"
constexpr unsigned kTextLoadQueryTitle = 3881, kTextSaveQueryTitle = 3882;
constexpr long kCommandSelect = 301;
constexpr long kCommandAppendRows = 411;

enum SelectControl : int {
  kCtlTable = 4, kCtlWhere = 5, kCtlExpression = 6, kCtlInto = 7, kCtlOrder = 8, kCtlBrowse = 9,
  kCtlHelp = 10, kCtlSaveQuery = 11, kCtlLoadQuery = 12, kCtlFindInMap = 13,
};

// Written only when OK passes validation, so a cancelled dialog leaves the earlier choices in
// place. They are stored before the statement runs and therefore survive a statement that fails.
SelectSettings g_remembered;
bool g_haveRemembered = false;

// Replaces only the first "%s", by text substitution rather than printf, so percent signs in the
// argument are harmless. A resource without the marker comes back unchanged.
std::string Formatted(unsigned id, const std::string &argument) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// Trailing blanks are dropped so that a field holding only spaces counts as empty, which callers
// take to mean that the clause is left out.
std::string ControlText(FwObject dialog, int id) {
  char text[1024] = "";
  GetWinText(GetDlgCtl(dialog, id), text, sizeof text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An empty string stands for no selection as well as for an item that could not be read; callers
// test for that or let the table lookup fail.
std::string SelectedText(FwObject dialog, int id) {
  FwObject list = GetDlgCtl(dialog, id);
  char text[260] = "";
  const int i = GetListSelIndex(list);
  if (i < 0 || GetListItemText(list, i, text, sizeof text) < 0) return std::string();
  return text;
}

// Takes the first item that matches without regard to case. When nothing matches, the selection is
// left alone, so the caller decides on a fallback.
bool SelectByText(FwObject dialog, int id, const std::string &text) {
  FwObject list = GetDlgCtl(dialog, id);
  for (int i = 0; i < CountListItems(list); ++i) {
    char item[260] = "";
    GetListItemText(list, i, item, sizeof item);
    if (StringsEqualNoCase(item, text.c_str())) {
      SetListSel(list, i, 1);
      return true;
    }
  }
  return false;
}

bool SelectableTable(const TableRecord *t) { return t && t->tableType != kTableCosmetic; }

// Lists the named open tables that pass the filter, with the selection entry last if asked for.
// The first item is then selected, so the list has a choice unless it is empty.
void FillTables(FwObject dialog, int id, bool (*filter)(const TableRecord *), bool selection) {
  FwObject combo = GetDlgCtl(dialog, id);
  ClearList(combo);
  // A result not named yet is offered as "Selection" only; offering it makes no table.
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (t->name[0] && filter(t)) AddListItem(combo, -1, t->name);
  if (selection && SelectionQualifies(nullptr)) AddListItem(combo, -1, kSelectionName);
  if (CountListItems(combo) > 0) SetListSel(combo, 0, 1);
}

// Must run after each change of the chosen table. "(none)" goes in last and is selected, so an
// earlier sort choice is lost and has to be set again afterwards; with no open table chosen it is
// the only item.
void FillOrderColumns(FwObject dialog) {
  FwObject combo = GetDlgCtl(dialog, kCtlOrder);
  ClearList(combo);
  if (TableRecord *t = FindTable(SelectedText(dialog, kCtlTable).c_str()))
    for (int i = 0; i < t->columnCount; ++i) {
      char name[kTableNameSize] = "";
      MakeColumnName(t, i, name, sizeof name);
      AddListItem(combo, -1, name);
    }
  AddListItem(combo, -1, LoadResString(kTextNone));
  SetListSel(combo, CountListItems(combo) - 1, 1);
}

// The dialog written to a query file the user names: the table, the condition, the sort
// column, the result name and the browse box. The file is written whole or not at all.
void SaveSelectQuery(FwObject dialog) {
  std::string path;
  if (!ChooseQueryFile(true, &path)) return;
  QueryClauses q;
  // This dialog has no field for columns, so the query asks for all of them.
  q.fields = "*";
  q.tables = SelectedText(dialog, kCtlTable);
  q.where = ControlText(dialog, kCtlWhere);
  const std::string order = SelectedText(dialog, kCtlOrder);
  // The "(none)" item is a caption, not a column, and is stored as an empty clause.
  q.order = order == LoadResString(kTextNone) ? std::string() : order;
  q.into = ControlText(dialog, kCtlInto);
  q.browse = IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) != 0;
  if (!WriteQueryFile(path.c_str(), q)) ShowDialogErrors();
}

// A query file loaded into the dialog. A file that is not a query is refused and the
// dialog stays as it was; a table of the query that is not open is named and the table
// chosen stays, the other fields loaded all the same.
void LoadSelectQuery(FwObject dialog) {
  std::string path;
  if (!ChooseQueryFile(false, &path)) return;
  QueryClauses q;
  if (!ReadQueryFile(path.c_str(), &q)) {
    ShowDialogErrors();
    return;
  }
  // The dialog holds one table, so only the first name of the query's list is used: "World,
  // Cities" gives "World".
  std::size_t end = 0;
  while (end < q.tables.size() && q.tables[end] != ' ' && q.tables[end] != ',' && q.tables[end] != '\t') ++end;
  const std::string table = q.tables.substr(0, end);
  if (!SelectByText(dialog, kCtlTable, table)) {
    PostTableNotOpen(kMsgTableNotOpen, table.c_str());
    ShowDialogErrors();
  }
  // Refilled even when the query's table was not found, and before the sort column is chosen
  // below, since that choice needs the list of the table now selected.
  FillOrderColumns(dialog);
  SetWinText(GetDlgCtl(dialog, kCtlWhere), q.where.c_str());
  SetWinText(GetDlgCtl(dialog, kCtlInto), q.into.empty() ? kSelectionName : q.into.c_str());
  // A sort column that the chosen table lacks falls back to "(none)".
  if (q.order.empty() || !SelectByText(dialog, kCtlOrder, q.order))
    SelectByText(dialog, kCtlOrder, LoadResString(kTextNone));
  SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), q.browse != 0);
}

// Fills the settings field by field, so after a failure they may be half updated. The caller sets
// the accepted flag and remembers them only on success.
bool ValidateSelect(FwObject dialog, SelectSettings *s) {
  s->table = SelectedText(dialog, kCtlTable);
  TableRecord *t = FindTable(s->table.c_str());
  if (!t) return false;
  s->where = ControlText(dialog, kCtlWhere);
  // The condition is checked against a list of one table, which is why the address of the pointer
  // is passed. An empty condition is valid and skips the check.
  if (!s->where.empty() && !CheckExpressionControl(dialog, kCtlWhere, &t, 1, 0)) return false;
  s->into = ControlText(dialog, kCtlInto);
  // A bad result name is replaced in the field by a corrected one and validation still fails, so
  // the user sees the new name and has to press OK again to accept it.
  if (!s->into.empty() && !IsValidName(s->into.c_str())) {
    char name[40] = "";
    // At most 32 characters go into a zeroed buffer of 40, so the text stays terminated even when
    // strncpy adds no terminator.
    std::strncpy(name, s->into.c_str(), 32);
    MakeValidName(name);
    SetWinText(GetDlgCtl(dialog, kCtlInto), name);
    PostError(4, kMsgResultNameChanged, name, nullptr);
    // The end position lies far beyond any name the field accepts, so the whole name is selected,
    // ready to be typed over.
    SelectEditText(GetDlgCtl(dialog, kCtlInto), 0, 32767);
    return false;
  }
  const std::string order = SelectedText(dialog, kCtlOrder);
  s->orderBy = order == LoadResString(kTextNone) ? std::string() : order;
  s->browseResult = IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) != 0;
  s->findInMap = IsCtlChecked(GetDlgCtl(dialog, kCtlFindInMap)) != 0;
  return true;
}

int SelectProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SelectSettings *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FillTables(dialog, kCtlTable, &SelectableTable, true);
    // The default goes in first; a remembered empty result name does not replace it.
    SetWinText(GetDlgCtl(dialog, kCtlInto), kSelectionName);
    // 255 characters plus the terminator fit the 256-byte buffer handed to the expression editor
    // below.
    LimitEditText(GetDlgCtl(dialog, kCtlWhere), 255);
    LimitEditText(GetDlgCtl(dialog, kCtlInto), 31);
    if (g_haveRemembered) {
      SelectByText(dialog, kCtlTable, g_remembered.table);
      SetWinText(GetDlgCtl(dialog, kCtlWhere), g_remembered.where.c_str());
      if (!g_remembered.into.empty()) SetWinText(GetDlgCtl(dialog, kCtlInto), g_remembered.into.c_str());
    }
    // Runs after the remembered table is selected and before the remembered sort column is looked
    // up, as both steps depend on that order.
    FillOrderColumns(dialog);
    if (g_haveRemembered && !g_remembered.orderBy.empty()) SelectByText(dialog, kCtlOrder, g_remembered.orderBy);
    // The two check boxes come from the settings passed in, which the command has already seeded
    // with the remembered values.
    SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), s->browseResult);
    SetCtlChecked(GetDlgCtl(dialog, kCtlFindInMap), s->findInMap);
    // Offered once a map window has been in front: the one the results are shown in.
    EnableWin(GetDlgCtl(dialog, kCtlFindInMap), GetTopWindowOfType(kWinMap) ? 1 : 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      // Drops errors left from earlier steps, so that a failed check reports only its own.
      ClearErrors();
      if (ValidateSelect(dialog, s)) {
        s->accepted = true;
        g_remembered = *s;
        g_haveRemembered = true;
        CloseDialogWindow(dialog);
      } else {
        ReportErrors(1);
        ClearErrors();
      }
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlTable:
      FillOrderColumns(dialog);
      break;
    case kCtlExpression: {
      TableRecord *t = FindTable(SelectedText(dialog, kCtlTable).c_str());
      char text[256] = "";
      GetWinText(GetDlgCtl(dialog, kCtlWhere), text, sizeof text);
      if (t && EditExpression(text, sizeof text, &t, 1, 0)) SetWinText(GetDlgCtl(dialog, kCtlWhere), text);
      break;
    }
    case kCtlSaveQuery:
      SaveSelectQuery(dialog);
      break;
    case kCtlLoadQuery:
      LoadSelectQuery(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// Lives in the command that runs the dialog and is reached by the dialog procedure through the
// window data.
struct AppendState {
  std::string source, target;
  bool accepted = false;
};

// Rows can be added to a base table that is writable: not a query result (a view of some
// rows or a grouped result), not a table opened read-only, not a seamless table.
bool PlainBaseTable(const TableRecord *t) { return IsWritableBaseTable(t) != 0; }

// Control 4 is the source list and 5 the target; commands 1, 2 and 6 are OK, Cancel and Help. The
// source may be a query result, while the target list is limited to tables that take new rows.
int AppendProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<AppendState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FillTables(dialog, 4, &SelectableTable, true);
    FillTables(dialog, 5, &PlainBaseTable, false);
  } else if (event->code == kFwEventCommand) {
    if (event->param == 1) {
      s->source = SelectedText(dialog, 4);
      s->target = SelectedText(dialog, 5);
      // With no table to choose in either list, OK ends like Cancel and the command does nothing.
      s->accepted = !s->source.empty() && !s->target.empty();
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    } else if (event->param == 6) {
      ShowHelpById(1, GetCurrentDialogId());
    }
  }
  return 0;
}

// Ids other than these two return the "not mine" value, which tells a declined command apart from
// one that ran and returned 0 or 1.
int SelectMenuCommand(long id) {
  if (id == kCommandSelect) return RunSelectDialogCommand();
  if (id == kCommandAppendRows) return RunAppendRowsCommand();
  return kMenuCommandNotMine;
}

}  // namespace

bool ChooseQueryFile(bool save, std::string *path) {
  // One buffer carries the starting folder into the chooser and the chosen path out of it.
  char chosen[kFilePathSize] = "";
  GetDefaultDirectory(kKindQuery, chosen, sizeof chosen);
  int kind = kKindQuery;
  const int result = save ? ChooseFileToSave(chosen, LoadResString(kTextSaveQueryTitle), 0, &kind, nullptr, nullptr)
                          : ChooseFileToOpen(chosen, LoadResString(kTextLoadQueryTitle), 0, &kind, nullptr);
  if (result != kFileDialogAccepted || !chosen[0]) return false;
  *path = chosen;
  SetDefaultDirectory(kKindQuery, chosen);
  return true;
}

// The clause order is fixed by the statement's grammar. Table World, condition "Pop > 100" and
// result Big, with no sort column, give "select * from World where Pop > 100 into Big".
std::string ComposeSelectStatement(const SelectSettings &s) {
  std::string statement = "select * from " + s.table;
  if (!s.where.empty()) statement += " where " + s.where;
  if (!s.orderBy.empty()) statement += " order by " + s.orderBy;
  if (!s.into.empty()) statement += " into " + s.into;
  return statement;
}

// Returns 1 when the user cancels, since that is no failure, and 0 when the statement fails;
// otherwise the result of the display step.
int RunSelectDialogCommand() {
  SelectSettings s;
  // Only the check boxes are copied. Copying the whole struct would bring its accepted flag along,
  // and a cancelled dialog would then run the old statement.
  if (g_haveRemembered) {
    s.browseResult = g_remembered.browseResult;
    s.findInMap = g_remembered.findInMap;
  }
  RunDialog(kDialogKindModal, kSelectDialog, kDialogStyle, SelectProc, &s);
  if (!s.accepted) return 1;
  if (!RunStatementText(ComposeSelectStatement(s).c_str(), 1)) return 0;
  return ShowQueryDialogResult(s.browseResult, s.findInMap);
}

// Switches the report mode to 1 just for this report and puts the caller's mode back afterwards.
// The errors are cleared at the end so that they are not shown a second time.
void ShowDialogErrors() {
  const int mode = GetErrorReportMode();
  SetErrorReportMode(1);
  ReportErrors(1);
  SetErrorReportMode(mode);
  ClearErrors();
}

int ShowQueryDialogResult(bool browse, bool findInMap) {
  int ok = 1;
  if (browse) {
    // An empty result is closed by the Select (or kept empty when named) and selects
    // nothing: the table opened last before it is not what the user asked to see.
    TableRecord *result = SelectedRowCount() > 0 ? GetLastOpenedTable() : nullptr;
    // A result without a name yet can only be addressed as the selection, so that name is used for
    // both the lookup and the browse statement.
    const std::string name = result && result->name[0] ? result->name : kSelectionName;
    TableRecord *t = SelectedRowCount() > 0 ? FindTable(name.c_str()) : nullptr;
    if (!t || GetTableRowCount(t) == 0) {
      PostError(4, kMsgEmptyResult, nullptr, nullptr);
      ok = 0;
    } else {
      ok = RunStatementText(("browse * from " + name).c_str(), 1) ? 1 : 0;
    }
  }
  // The results shown in the map window in front last, zoomed to them.
  if (findInMap)
    if (FwObject map = GetTopWindowOfType(kWinMap)) ShowSelectionInMaps(map, 1);
  // Reflects the browse step alone: the map step runs even after an empty result and does not
  // alter the value.
  return ok;
}

std::string ComposeAppendRowsStatement(const char *source, const char *target) {
  TableRecord *from = FindTable(source), *to = FindTable(target);
  if (!from || !to) return std::string();
  // Columns are paired by position, not by name. A source with 5 columns and a target with 3 give
  // COL1,COL2,COL3, and the last two source columns are not copied.
  const int n = std::min(from->columnCount, to->columnCount);
  std::string columns;
  // Counts from 1 because the column references start at COL1.
  for (int i = 1; i <= n; ++i) {
    char ref[32];
    std::snprintf(ref, sizeof ref, LoadResString(kTextColumnRef), i);
    if (i > 1) columns += ",";
    columns += ref;
  }
  // The same column list serves both halves, the target's columns first and the source's after
  // "Select".
  return Formatted(kTextInsertInto, target) + " (" + columns + ") " + LoadResString(kTextSelect) + columns +
         Formatted(kTextFrom, source);
}

int RunAppendRowsCommand() {
  AppendState s;
  RunDialog(kDialogKindModal, kAppendDialog, kDialogStyle, AppendProc, &s);
  if (!s.accepted) return 1;
  const std::string statement = ComposeAppendRowsStatement(s.source.c_str(), s.target.c_str());
  if (statement.empty()) {
    PostTableNotOpen(kMsgTableNotOpen, s.source.c_str());
    return 0;
  }
  return RunStatementText(statement.c_str(), 1) ? 1 : 0;
}

void InstallSelectCommands() {
  AddMenuCommandHandler(SelectMenuCommand);
}

}  // namespace cv

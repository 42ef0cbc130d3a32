// The SQL Select dialog (template 3700): fields 4..9 for the clauses; the tables picker (10)
// adds a table to the tables field, the columns (11), operators (12), functions (13) and
// aggregates (16) pickers insert into the field last typed into, at its caret. The pickers
// are pop-up lists that keep their captions. Verify (14) checks the composed statement and
// says so; Save (19) and Load (20) write the fields to a query file and read them back.
// Clear (17) starts again. OK and Verify work only while every entry of the tables field
// names an open table. The composed statement runs as typed; its result is browsed when
// asked (15) and shown in the map window last in front when asked (21, offered once a map
// window has been in front). The fields are remembered.
#include "commands/sql_select_command.h"

#include <initializer_list>
#include <vector>

#include "commands/select_commands.h"
#include "windows/browser/browser_window.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "foundation/mbstring.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kSqlSelectDialog = 3700;
constexpr long kCommandSqlSelect = 302;
constexpr unsigned kFragments[6] = {6030, 6031, 6032, 6033, 6034, 6035};
constexpr unsigned kTextOperatorList = 6244;
constexpr unsigned kTextFunctionLists[] = {6276, 6277, 6278, 6279};
constexpr unsigned kTextEmptyArguments = 6036;   // "()"
constexpr unsigned kTextEveryRow = 6037;         // "(*)"
constexpr unsigned kTextWeightArguments = 6282;  // "(,)"
constexpr unsigned kTextWeightedAverage = 6281;  // "WtAvg"

enum SqlControl : int {
  kCtlColumns = 4, kCtlTables = 5, kCtlWhere = 6, kCtlGroup = 7, kCtlOrder = 8, kCtlInto = 9,
  kCtlTablePicker = 10, kCtlColumnPicker = 11, kCtlOperatorPicker = 12, kCtlFunctionPicker = 13,
  kCtlVerify = 14, kCtlBrowse = 15, kCtlAggregatePicker = 16, kCtlClear = 17, kCtlHelp = 18,
  kCtlSaveQuery = 19, kCtlLoadQuery = 20, kCtlFindInMap = 21,
};

struct SqlState {
  SqlSelectFields fields;
  bool browse = true;
  bool findInMap = false;
  bool accepted = false;
  int focus = kCtlTables;
  bool whereTyped = false;
  std::vector<std::string> tables;
};

SqlSelectFields g_remembered{"*", "", "", "", "", "Selection"};
bool g_rememberedBrowse = true, g_rememberedFindInMap = false;

std::string Field(FwObject dialog, int id) {
  char text[1025] = "";
  GetWinText(GetDlgCtl(dialog, id), text, sizeof text);
  std::string s = text;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

void AppendWithBlank(std::string *text, const std::string &fragment) {
  if (!text->empty() && text->back() != ' ') *text += ' ';
  *text += fragment;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The tables field read as a list of open tables (or Selection) parted by commas, at most
// ten: the tables read, in order, up to the first entry that is not an open table or text
// after an entry that is not a comma. `complete` tells whether the whole field was read
// and it ended right after an entry (so names at least one table).
std::vector<std::string> NamedTables(const std::string &field, bool *complete = nullptr) {
  std::vector<std::string> names;
  std::size_t i = 0;
  bool whole = false;
  for (;;) {
    while (i < field.size() && IsBlank(field[i])) ++i;
    std::size_t end = i;
    while (end < field.size() && field[end] != ',' && !IsBlank(field[end])) ++end;
    const std::string entry = field.substr(i, end - i);
    if (entry.empty() || names.size() == 10 ||
        (!FindTable(entry.c_str()) && !StringsEqualNoCase(entry.c_str(), kSelectionName)))
      break;
    names.push_back(entry);
    i = end;
    while (i < field.size() && IsBlank(field[i])) ++i;
    if (i == field.size()) {
      whole = true;
      break;
    }
    if (field[i] != ',') break;
    ++i;
  }
  if (complete) *complete = whole;
  return names;
}

// OK and Verify work on a list of tables that reads whole.
void EnableChecks(FwObject dialog, bool valid) {
  EnableWin(GetDlgCtl(dialog, kFwOk), valid ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kCtlVerify), valid ? 1 : 0);
}

void FillColumnPicker(FwObject dialog, const std::vector<std::string> &tables) {
  FwObject combo = GetDlgCtl(dialog, kCtlColumnPicker);
  ClearList(combo);
  for (const std::string &name : tables) {
    TableRecord *t = FindTable(name.c_str());
    for (int i = 0; t && i < t->columnCount; ++i) {
      char column[kTableNameSize] = "";
      MakeColumnName(t, i, column, sizeof column);
      AddListItem(combo, -1, (tables.size() > 1 ? name + "." + column : std::string(column)).c_str());
    }
  }
}

void TablesChanged(FwObject dialog, SqlState *s) {
  bool complete = false;
  const std::vector<std::string> now = NamedTables(Field(dialog, kCtlTables), &complete);
  EnableChecks(dialog, complete);
  if (now == s->tables) return;
  s->tables = now;
  FillColumnPicker(dialog, now);
  if (!s->whereTyped && Field(dialog, kCtlWhere).empty() && now.size() == 2) {
    const std::string join = ProposeJoinCondition(now[0].c_str(), now[1].c_str());
    if (!join.empty()) SetWinText(GetDlgCtl(dialog, kCtlWhere), join.c_str());
  }
}

// A field's text and its selection, kept within the text (a caret the field never set
// stands at the end).
struct FieldEdit {
  FwObject edit;
  std::string now;
  int start = 0, end = 0, length = 0;
};
FieldEdit ReadFieldEdit(FwObject dialog, int id) {
  FieldEdit f;
  f.edit = GetDlgCtl(dialog, id);
  char buffer[1025] = "";
  GetWinText(f.edit, buffer, sizeof buffer);
  f.now = buffer;
  GetEditSelection(f.edit, &f.start, &f.end);
  f.length = static_cast<int>(f.now.size());
  if (f.start < 0 || f.start > f.length) f.start = f.length;
  if (f.end < f.start || f.end > f.length) f.end = f.start;
  return f;
}

// The picked text put in place of the field's selection (at its caret), set off by the
// separator from a word before it (blanks already there give way to it; after "(" or at the
// start nothing goes between, after a list's comma one blank) and from a word after it.
// The caret ends caretBack characters before the end of the text; a field that takes the
// focus gets it.
void InsertIntoField(FwObject dialog, int id, const std::string &text, const char *separator, bool focus,
                     int caretBack = 0) {
  FieldEdit field = ReadFieldEdit(dialog, id);
  FwObject edit = field.edit;
  std::string &now = field.now;
  int start = field.start;
  const int end = field.end, length = field.length;
  std::string piece = text;
  int before = start;
  while (before > 0 && now[static_cast<std::size_t>(before - 1)] == ' ') --before;
  if (before > 0 && now[static_cast<std::size_t>(before - 1)] != '(') {
    piece = (now[static_cast<std::size_t>(before - 1)] == ',' ? std::string(" ") : std::string(separator)) + piece;
    start = before;
  }
  // Before a word the caret stood at, the separator goes after the insertion too.
  const char next = end < length ? now[static_cast<std::size_t>(end)] : ' ';
  const bool sepAfter = next != ' ' && next != ',' && next != ')';
  now.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
              sepAfter ? piece + separator : piece);
  SetWinText(edit, now.c_str());
  const int caret = start + static_cast<int>(piece.size()) - caretBack;
  SelectEditText(edit, caret, caret);
  if (focus) FocusDialogControl(dialog, id);
}

// An operator put in place of the field's selection, set off by a blank on each side where
// its neighbour is not one already, the caret after it; the empty parentheses go in as they
// stand, the caret between them.
void InsertOperator(FwObject dialog, int id, const std::string &op) {
  FieldEdit field = ReadFieldEdit(dialog, id);
  FwObject edit = field.edit;
  std::string &now = field.now;
  int start = field.start;
  const int end = field.end, length = field.length;
  std::string piece = op;
  int caretBack = 0;
  if (op == LoadResString(kTextEmptyArguments)) {
    caretBack = 1;
  } else {
    if (start > 0 && now[static_cast<std::size_t>(start - 1)] != ' ') piece.insert(piece.begin(), ' ');
    if (end >= length || now[static_cast<std::size_t>(end)] != ' ') piece.push_back(' ');
  }
  now.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
  SetWinText(edit, now.c_str());
  const int caret = start + static_cast<int>(piece.size()) - caretBack;
  SelectEditText(edit, caret, caret);
  FocusDialogControl(dialog, id);
}

// An aggregate with its arguments: Count of every row, WtAvg with the caret on its value
// (before the weight), any other with the caret between its parentheses.
std::string AggregateText(const std::string &name, int *caretBack) {
  if (StringsEqualNoCase(name.c_str(), LoadResString(kMsgCountOnly))) {
    *caretBack = 0;
    return name + LoadResString(kTextEveryRow);
  }
  if (StringsEqualNoCase(name.c_str(), LoadResString(kTextWeightedAverage))) {
    *caretBack = 2;
    return name + LoadResString(kTextWeightArguments);
  }
  *caretBack = 1;
  return name + LoadResString(kTextEmptyArguments);
}

std::vector<std::string> SplitList(const char *text) {
  std::vector<std::string> out;
  std::string item;
  for (const char *p = text ? text : ""; ; ++p) {
    if (*p == ';' || *p == 0) {
      if (!item.empty()) out.push_back(item);
      item.clear();
      if (*p == 0) break;
    } else {
      item.push_back(*p);
    }
  }
  return out;
}

void FillPicker(FwObject dialog, int id, std::initializer_list<unsigned> lists) {
  FwObject picker = GetDlgCtl(dialog, id);
  for (unsigned list : lists)
    for (const std::string &item : SplitList(LoadResString(list))) AddListItem(picker, -1, item.c_str());
}

std::string PickedText(FwObject dialog, int id) {
  FwObject combo = GetDlgCtl(dialog, id);
  char text[260] = "";
  const int i = GetListSelIndex(combo);
  if (i >= 0) GetListItemText(combo, i, text, sizeof text);
  return text;
}

void ShowFields(FwObject dialog, const SqlSelectFields &f) {
  const std::string *values[6] = {&f.columns, &f.tables, &f.where, &f.groupBy, &f.orderBy, &f.into};
  for (int i = 0; i < 6; ++i) SetWinText(GetDlgCtl(dialog, kCtlColumns + i), values[i]->c_str());
}


SqlSelectFields ReadFields(FwObject dialog) {
  return SqlSelectFields{Field(dialog, kCtlColumns), Field(dialog, kCtlTables), Field(dialog, kCtlWhere),
                         Field(dialog, kCtlGroup),   Field(dialog, kCtlOrder),  Field(dialog, kCtlInto)};
}

// The fields must make one Select that reads whole: a fault is posted (the caller shows it)
// and the fields stay as typed, to be mended.
bool CheckSqlSelect(const SqlSelectFields &f) {
  if (f.columns.empty()) {
    PostError(4, kMsgTableHasNoColumns, f.into.c_str(), nullptr);
    return false;
  }
  if (!CheckOneStatementText(ComposeSqlSelect(f).c_str())) {
    if (!GetErrorCode()) PostError(4, kMsgExpressionNotRead, nullptr, nullptr);
    return false;
  }
  return true;
}

// The fields and the browse box written to a query file the user names; the file is
// written whole or left as it was.
void SaveQueryFile(FwObject dialog) {
  std::string path;
  if (!ChooseQueryFile(true, &path)) return;
  const SqlSelectFields f = ReadFields(dialog);
  QueryClauses q;
  q.fields = f.columns;
  q.tables = f.tables;
  q.where = f.where;
  q.group = f.groupBy;
  q.order = f.orderBy;
  q.into = f.into;
  q.browse = IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) != 0;
  if (!WriteQueryFile(path.c_str(), q)) {
    ShowDialogErrors();
  }
}

// The fields of a query file the user picks; a file that is not a query (damaged, of
// another kind, or naming no table) is refused and the fields stay as they were. A table
// of the query that is not open is named, the fields loaded all the same.
void LoadQueryFile(FwObject dialog, SqlState *s) {
  std::string path;
  if (!ChooseQueryFile(false, &path)) return;
  QueryClauses q;
  const bool read = ReadQueryFile(path.c_str(), &q) != 0;
  if (!read || q.tables.empty()) {
    if (read) PostError(4, kMsgQueryFileWithoutTables, path.c_str(), nullptr);
    ShowDialogErrors();
    return;
  }
  ShowFields(dialog, SqlSelectFields{q.fields.empty() ? "*" : q.fields, q.tables, q.where, q.group, q.order,
                                     q.into.empty() ? kSelectionName : q.into});
  SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), q.browse != 0);
  s->whereTyped = !q.where.empty();
  s->focus = kCtlTables;
  TablesChanged(dialog, s);
  std::string entry;
  for (const char *p = q.tables.c_str();; ++p) {
    if (*p == ',' || *p == ' ' || *p == '\t' || *p == 0) {
      if (!entry.empty() && !FindTable(entry.c_str()) && !StringsEqualNoCase(entry.c_str(), kSelectionName)) {
        PostTableNotOpen(kMsgTableNotOpen, entry.c_str());
        ShowDialogErrors();
        break;
      }
      entry.clear();
      if (*p == 0) break;
    } else {
      entry += *p;
    }
  }
}

int SqlProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SqlState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject picker = GetDlgCtl(dialog, kCtlTablePicker);
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
      if (t->tableType != kTableCosmetic) AddListItem(picker, -1, t->name);
    FillPicker(dialog, kCtlOperatorPicker, {kTextOperatorList});
    FillPicker(dialog, kCtlFunctionPicker, {kTextFunctionLists[0], kTextFunctionLists[1], kTextFunctionLists[2],
                                            kTextFunctionLists[3]});
    FillPicker(dialog, kCtlAggregatePicker, {kMsgAggregates});
    ShowFields(dialog, s->fields);
    SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), s->browse);
    // Offered once a map window has been in front: the one the results are shown in.
    const bool haveMap = GetTopWindowOfType(kWinMap) != 0;
    SetCtlChecked(GetDlgCtl(dialog, kCtlFindInMap), haveMap && s->findInMap);
    EnableWin(GetDlgCtl(dialog, kCtlFindInMap), haveMap ? 1 : 0);
    s->whereTyped = !s->fields.where.empty();
    TablesChanged(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id >= kCtlColumns && id <= kCtlInto) {
    s->focus = id;
    if (id == kCtlWhere && event->a == kFwNotifyChange) s->whereTyped = true;
    if (id == kCtlTables) TablesChanged(dialog, s);
    return 0;
  }
  switch (id) {
    case kFwOk: {
      const SqlSelectFields f = ReadFields(dialog);
      if (!CheckSqlSelect(f)) {
        ShowDialogErrors();
        break;
      }
      s->fields = f;
      s->browse = IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) != 0;
      s->findInMap = IsCtlChecked(GetDlgCtl(dialog, kCtlFindInMap)) != 0;
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      ClearErrors();
      CloseDialogWindow(dialog);
      break;
    case kCtlTablePicker: {
      if (event->a != kFwNotifySelChange) break;
      const std::string t = PickedText(dialog, kCtlTablePicker);
      // A table goes into the tables field: at its caret when the user was there, else at
      // its end, the focus staying where it was.
      const bool there = s->focus == kCtlTables;
      if (!there) SelectEditText(GetDlgCtl(dialog, kCtlTables), -1, -1);
      if (!t.empty()) InsertIntoField(dialog, kCtlTables, t, ", ", there);
      TablesChanged(dialog, s);
      break;
    }
    case kCtlColumnPicker: {
      if (event->a != kFwNotifySelChange) break;
      const std::string c = PickedText(dialog, kCtlColumnPicker);
      const int focus = s->focus == kCtlTables ? kCtlColumns : s->focus;
      if (!c.empty()) InsertIntoField(dialog, focus, c, focus == kCtlWhere ? " " : ", ", true);
      s->focus = focus;
      break;
    }
    case kCtlOperatorPicker:
    case kCtlFunctionPicker:
    case kCtlAggregatePicker: {
      if (event->a != kFwNotifySelChange) break;
      const std::string picked = PickedText(dialog, id);
      if (picked.empty()) break;
      // Nothing of these belongs in the list of tables: an operator goes to the end of the
      // condition, a function or an aggregate to the end of the columns (the user's caret
      // is not in them).
      int focus = s->focus;
      if (focus == kCtlTables) {
        focus = id == kCtlOperatorPicker ? kCtlWhere : kCtlColumns;
        SelectEditText(GetDlgCtl(dialog, focus), -1, -1);
      }
      s->focus = focus;
      if (id == kCtlOperatorPicker) {
        InsertOperator(dialog, focus, picked);
        break;
      }
      int caretBack = 0;
      const std::string text =
          id == kCtlFunctionPicker ? CompleteFunctionTemplate(picked, &caretBack) : AggregateText(picked, &caretBack);
      InsertIntoField(dialog, focus, text, focus == kCtlWhere ? " " : ", ", true, caretBack);
      break;
    }
    case kCtlVerify:
      if (CheckSqlSelect(ReadFields(dialog))) PostError(0, kMsgExpressionValid, nullptr, nullptr);
      ShowDialogErrors();
      break;
    case kCtlSaveQuery:
      SaveQueryFile(dialog);
      break;
    case kCtlLoadQuery:
      LoadQueryFile(dialog, s);
      break;
    case kCtlClear:
      ShowFields(dialog, SqlSelectFields{"*", "", "", "", "", "Selection"});
      s->tables.clear();
      s->whereTyped = false;
      s->focus = kCtlTables;
      FillColumnPicker(dialog, {});
      EnableChecks(dialog, false);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

int SqlSelectMenuCommand(long id) {
  if (id == kCommandSqlSelect) return RunSqlSelectCommand();
  return kMenuCommandNotMine;
}

}  // namespace

std::string ComposeSqlSelect(const SqlSelectFields &f) {
  if (f.columns.empty()) return std::string();
  const std::string *values[6] = {&f.columns, &f.tables, &f.where, &f.groupBy, &f.orderBy, &f.into};
  std::string statement;
  for (int i = 0; i < 6; ++i) {
    if (i > 1 && values[i]->empty()) continue;
    AppendWithBlank(&statement, LoadResString(kFragments[i]));
    AppendWithBlank(&statement, *values[i]);
  }
  return statement;
}

std::string ProposeJoinCondition(const char *first, const char *second) {
  TableRecord *a = FindTable(first), *b = FindTable(second);
  if (!a || !b) return std::string();
  for (int i = 0; i < a->columnCount; ++i)
    for (int j = 0; j < b->columnCount; ++j) {
      char ca[kTableNameSize] = "", cb[kTableNameSize] = "";
      MakeColumnName(a, i, ca, sizeof ca);
      MakeColumnName(b, j, cb, sizeof cb);
      if (StringsEqualNoCase(ca, cb) && a->columns[i].type == b->columns[j].type)
        return std::string(first) + "." + ca + " = " + second + "." + cb;
    }
  if (!IsMappableTable(a) || !IsMappableTable(b)) return std::string();
  const int ka = GetDominantObjectKind(a), kb = GetDominantObjectKind(b);
  if (ka == 3 && kb != 3) return std::string(first) + ".Obj Contains " + second + ".Obj";
  if (kb == 3 && ka != 3) return std::string(first) + ".Obj Within " + second + ".Obj";
  return std::string();
}

int RunSqlSelectCommand() {
  SqlState s;
  s.fields = g_remembered;
  s.browse = g_rememberedBrowse;
  s.findInMap = g_rememberedFindInMap;
  RunDialog(kDialogKindModal, kSqlSelectDialog, kDialogStyle, SqlProc, &s);
  if (!s.accepted) return 1;
  g_remembered = s.fields;
  g_rememberedBrowse = s.browse;
  g_rememberedFindInMap = s.findInMap;
  if (!RunStatementText(ComposeSqlSelect(s.fields).c_str(), 1)) return 0;
  return ShowQueryDialogResult(s.browse, s.findInMap);
}

void InstallSqlSelectCommand() {
  AddMenuCommandHandler(SqlSelectMenuCommand);
}

}  // namespace cv

// The Update Column dialog (update_column_dialog.h); it asks how two tables match through
// the join dialog (cws/join_dialog.h).
//
// Modes: 0 values from an expression over the table itself (an Update statement), 1
// values from another table (an Add Column statement with its join and aggregate), 2 a
// table fixed by the caller that always gets a new column from another table. The mode
// follows the two tables chosen: the same table is mode 0, another is mode 1.
//
// What the dialog composes goes through ComposeUpdateColumn, so it is exactly what a user
// could type, and the statements' own checks apply.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "queries/automatic_join.h"
#include "commands/commands_internal.h"
#include "windows/browser/browser_window.h"
#include "cws/join_dialog.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/structure/structure_statements.h"
#include "dialogs/table_lists.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "commands/update_column_dialog.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Collects in one UpdateState what to update and from where, then hands it to RunUpdateColumn as
// an UpdateColumnChoice. UpdateProc changes the state on each event: RefreshTables rebuilds the
// lists and derives the mode after a table change, and AfterEvent then sets which controls can be
// seen and used. On OK, ReadChoices settles the column and ChooseJoin the join before the dialog
// may close. RunUpdateColumnDialog fills the state from the remembered choices beforehand, and
// runs and remembers the result afterwards.
constexpr unsigned kUpdateDialog = 6100;
enum Control : int {
  kCtlTable = 4, kCtlColumn = 5, kCtlSource = 6, kCtlJoin = 7, kCtlAggregate = 8, kCtlExpression = 9,
  kCtlAssist = 10, kCtlValue = 11, kCtlWeight = 12, kCtlBrowse = 13, kLblAggregate = 14, kLblValue = 15,
  kLblWeight = 16, kLblExpression = 17, kCtlFixedName = 18, kLblFixed = 19, kCtlHelp = 20, kCtlClear = 21,
  kLblTable = 22,
};

// The last accepted choices of the dialog without a fixed table. Tables are kept by name, not by
// pointer, because they may be closed before the dialog opens again.
struct Remembered {
  std::string table, source;
  int relation = 0, columnA = -1, columnB = -1;
  int columnIndex = 0;
  std::string value, weight;
};
Remembered &Memory() {
  // Allocated once at first use and never freed, so no destructor runs for it at exit.
  static Remembered *m = new Remembered;
  return *m;
}

// Everything one run of the dialog knows. A relation of 0 means no join is chosen yet, and columnA
// and columnB are -1 until a join by columns sets them. columnIndex is a position in the column
// combo, where the item after the last of targetColumns stands for a new column. aggregate is 0
// for a plain value, otherwise a keyword number, or -1 for a text that was not recognised.
struct UpdateState {
  int mode = 0;
  int ok = 0, browse = 1;
  int valueKind = kValueAny;
  int hasNumeric = 0, proportion = 0, newColumn = 0;
  std::string table, source, fixed;
  int relation = 0, columnA = -1, columnB = -1;
  std::string column;
  int columnIndex = 0;
  int aggregate = 0;
  std::string value, weight;
  unsigned title = 0;
  bool initialised = false;
  std::vector<std::string> targetColumns;  // combo 5 (the new-column item not included)
};

// Empty parts are kept: "a;b;" gives a, b and an empty string, and an empty text gives one empty
// string.
std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t semi = text.find(';', at);
    out.push_back(text.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return out;
}

std::string Selected(FwObject dialog, int id) {
  FwObject c = GetDlgCtl(dialog, id);
  char text[300] = "";
  const int i = GetListSelIndex(c);
  // No selection and a failed read both give an empty string, which the callers treat as nothing
  // chosen.
  if (i < 0 || GetListItemText(c, i, text, sizeof text) < 0) return std::string();
  return text;
}

// Falls back to the first item when no item matches, so a caller that needs the real selection has
// to read it back, as the create event does for the source table.
void SelectText(FwObject dialog, int id, const std::string &text) {
  FwObject c = GetDlgCtl(dialog, id);
  for (int i = 0; i < CountListItems(c); ++i) {
    char item[300] = "";
    GetListItemText(c, i, item, sizeof item);
    if (StringsEqualNoCase(item, text.c_str())) {
      SetListSel(c, i, 1);
      return;
    }
  }
  if (CountListItems(c) > 0) SetListSel(c, 0, 1);
}

std::string ColumnName(const TableRecord *t, int i) {
  char name[kTableNameSize] = "";
  MakeColumnName(t, i, name, sizeof name);
  return name;
}

// Stored columns a statement may write: the column is its own plain reference; of a
// query (the selection), the columns it writes through to its table.
bool IsEditableStoredColumn(const TableRecord *t, int i) {
  // Any class other than a base table relies on the column's own editable flag.
  if (t->storageClass != kClassBase) return t->columns && i < t->columnCount && t->columns[i].editable;
  const TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  // A base table's column counts as stored when it has the name of the field at the same position,
  // ignoring case. A column with another name at that place is not offered as a target.
  return s && i < s->fieldCount && StringsEqualNoCase(ColumnName(t, i).c_str(), s->fields[i].name);
}

// With kValueNumericOrDate a kTagDate column passes and a kTagChar column does not; with kValueAny
// every type passes.
bool ColumnFits(unsigned type, int kind) {
  const bool numeric = type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
                       type == kTagLargeInt;
  if (kind == kValueNumeric) return numeric;
  if (kind == kValueNumericOrDate) return numeric || type == kTagDate || type == kTagTime || type == kTagDateTime;
  return true;
}

// Columns that do not fit are left out, so a position in the combo is not a column number. The
// selected text is used instead. Without a table the list is only emptied.
void FillColumns(FwObject dialog, int id, const TableRecord *t, int kind) {
  FwObject c = GetDlgCtl(dialog, id);
  ClearList(c);
  if (!t) return;
  for (int i = 0; i < t->columnCount; ++i)
    if (ColumnFits(t->columns[i].type, kind)) AddListItem(c, -1, ColumnName(t, i).c_str());
  if (CountListItems(c) > 0) SetListSel(c, 0, 1);
}

void FillAggregates(FwObject dialog, const UpdateState &s) {
  FwObject c = GetDlgCtl(dialog, kCtlAggregate);
  ClearList(c);
  std::vector<std::string> items;
  // Without a numeric column in the source, Count is the only aggregate offered.
  if (s.hasNumeric) {
    items.push_back(LoadResString(kMsgValueChoice));
    for (const std::string &a : Split(LoadResString(kMsgAggregates))) items.push_back(a);
    for (const std::string &a : Split(LoadResString(kMsgProportionAggregates))) items.push_back(a);
  } else {
    // A caller that needs a numeric column gets no plain value here, because the source has no
    // numeric column to take it from.
    if (s.valueKind != kValueNumeric) items.push_back(LoadResString(kMsgValueChoice));
    items.push_back(LoadResString(kMsgCountOnly));
  }
  for (const std::string &i : items) AddListItem(c, -1, i.c_str());
  // Rebuilding always returns to the first item, which is why RefreshTables reads the aggregate
  // again straight afterwards.
  SetListSel(c, 0, 1);
}

void ShowByMode(FwObject dialog, const UpdateState &s) {
  const bool same = s.mode == 0;
  EnableWin(GetDlgCtl(dialog, kCtlJoin), !same);
  for (int id : {int{kCtlAggregate}, int{kLblAggregate}}) ShowWin(GetDlgCtl(dialog, id), !same);
  for (int id : {int{kCtlExpression}, int{kCtlAssist}, int{kLblExpression}}) ShowWin(GetDlgCtl(dialog, id), same);
  // Value and weight are only hidden here. When they are shown depends on the aggregate too, so
  // AfterEvent does that.
  if (same)
    for (int id : {int{kCtlValue}, int{kCtlWeight}, int{kLblValue}, int{kLblWeight}}) ShowWin(GetDlgCtl(dialog, id), 0);
}

void FillValueCombos(FwObject dialog, const UpdateState &s) {
  if (s.mode == 0) return;
  const TableRecord *src = FindTable(s.source.c_str());
  // An aggregate computes over numbers, so only numeric columns are listed; a plain value may have
  // any type the caller accepts.
  FillColumns(dialog, kCtlValue, src, s.aggregate ? kValueNumeric : s.valueKind);
  FillColumns(dialog, kCtlWeight, src, kValueNumeric);
}

// After a change of either table.
void RefreshTables(FwObject dialog, UpdateState *s) {
  TableRecord *src = FindTable(s->source.c_str());
  // The steps build on each other: hasNumeric decides the aggregate list, the list decides the
  // aggregate, and the mode and aggregate decide the controls and value lists at the end.
  s->hasNumeric = src && HasNumericColumn(src) ? 1 : 0;
  FillAggregates(dialog, *s);
  s->aggregate = ParseAggregateChoice(Selected(dialog, kCtlAggregate).c_str(), &s->proportion);
  // A join belongs to one pair of tables, so a change drops it. The first call comes before
  // initialised is set and thus keeps a remembered join.
  if (s->initialised) s->relation = 0;
  if (s->mode != 2) {
    const TableRecord *t = FindTable(s->table.c_str());
    FwObject c = GetDlgCtl(dialog, kCtlColumn);
    ClearList(c);
    s->targetColumns.clear();
    for (int i = 0; t && i < t->columnCount; ++i)
      if (IsEditableStoredColumn(t, i)) s->targetColumns.push_back(ColumnName(t, i));
    for (const std::string &n : s->targetColumns) AddListItem(c, -1, n.c_str());
    // A new column is offered only for values from another table; within one table an existing
    // column has to be chosen.
    const bool differ = !StringsEqualNoCase(s->table.c_str(), s->source.c_str());
    if (differ) AddListItem(c, -1, LoadResString(kMsgNewColumnItem));
    // If the table has 3 writable columns, index 3 is the new-column item. Choosing the table
    // itself as source removes that item, and the index goes back to 0.
    if (s->columnIndex < 0 || s->columnIndex >= CountListItems(c)) s->columnIndex = 0;
    if (CountListItems(c) > 0) SetListSel(c, s->columnIndex, 1);
    s->mode = differ ? 1 : 0;
  }
  ShowByMode(dialog, *s);
  FillValueCombos(dialog, *s);
}

void AfterEvent(FwObject dialog, const UpdateState &s) {
  if (s.mode == 0) {
    // Control 1 is OK; updating a table from itself needs an expression before it can be accepted.
    EnableWin(GetDlgCtl(dialog, 1), !s.value.empty());
  } else {
    EnableWin(GetDlgCtl(dialog, 1), 1);
    // Count needs no column, and a weight is used only by the weighted average, so the other
    // controls are hidden to match.
    const bool count = s.aggregate == kKwCount;
    ShowWin(GetDlgCtl(dialog, kCtlValue), !count);
    ShowWin(GetDlgCtl(dialog, kLblValue), !count);
    ShowWin(GetDlgCtl(dialog, kCtlWeight), s.aggregate == kKwWtavg);
    ShowWin(GetDlgCtl(dialog, kLblWeight), s.aggregate == kKwWtavg);
  }
  if (s.mode != 2) SetCtlChecked(GetDlgCtl(dialog, kCtlBrowse), s.browse);
}

std::string Trimmed(const char *text) {
  std::string t = text;
  while (!t.empty() && (static_cast<unsigned char>(t.back()) <= ' ')) t.pop_back();
  return t;
}

// The join: the default one, else the user's choice. False when the user cancelled.
bool ChooseJoin(UpdateState *s, bool askAlways) {
  TableRecord *a = FindTable(s->table.c_str()), *b = FindTable(s->source.c_str());
  if (!a || !b) return false;
  // The default is looked for only while no join is set. With askAlways, a default that was found
  // does not end the call but becomes the starting choice of the join dialog.
  if (!s->relation && FindDefaultJoin(a, b, s->proportion, &s->relation, &s->columnA, &s->columnB) && !askAlways)
    return true;
  if (!s->relation) ShowMessage("%s", LoadResString(kMsgNoJoin));
  // The column numbers the join dialog lists are those of every column of each table.
  JoinRecord j;
  j.tableA = a;
  j.tableB = b;
  j.mode = static_cast<std::uint8_t>(s->relation >= 1 && s->relation <= 4 ? s->relation : kJoinByColumns);
  // The join dialog gets a real column number, so an unset -1 becomes the first column.
  j.columnA = s->columnA < 0 ? 0 : s->columnA;
  j.columnB = s->columnB < 0 ? 0 : s->columnB;
  RunJoinDialog(&j);
  // A cancelled dialog leaves the columns and relation untouched. From the Join button the result
  // is false even where a join was already set.
  if (!j.accepted) return s->relation != 0 && !askAlways ? true : false;
  s->relation = j.mode;
  s->columnA = j.columnA;
  s->columnB = j.columnB;
  return true;
}

void ReadChoices(FwObject dialog, UpdateState *s) {
  if (s->mode != 0) {
    // Count has no value column, so the source table's name stands as the value.
    if (s->aggregate == kKwCount) s->value = s->source;
    else s->value = Selected(dialog, kCtlValue);
    if (s->aggregate == kKwWtavg) s->weight = Selected(dialog, kCtlWeight);
  }
  const int pick = s->mode == 2 ? -1 : GetListSelIndex(GetDlgCtl(dialog, kCtlColumn));
  // A pick inside targetColumns is an existing column. The item after them, or a fixed table,
  // leads to a new column with a composed name.
  if (s->mode != 2 && pick >= 0 && pick < static_cast<int>(s->targetColumns.size())) {
    s->column = s->targetColumns[static_cast<std::size_t>(pick)];
    s->newColumn = 0;
  } else if (s->mode != 0) {
    s->column = MakeAggregateColumnName(FindTable(s->table.c_str()), s->aggregate, s->proportion,
                                        s->aggregate == kKwCount ? "" : s->value.c_str());
    s->newColumn = 1;
  } else {
    // No writable column is selected in the table itself; the empty name makes OK leave the dialog
    // open.
    s->column.clear();
  }
}

// Each handled command changes the state and then passes through AfterEvent, except OK and Cancel,
// which return as soon as the dialog is closed.
int UpdateProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<UpdateState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetWinText(dialog, LoadResString(s->title ? s->title : kMsgUpdateColumnTitle));
    const bool fixed = s->mode == 2;
    for (int id : {int{kCtlTable}, int{kCtlColumn}, int{kCtlBrowse}, int{kLblTable}}) ShowWin(GetDlgCtl(dialog, id), !fixed);
    for (int id : {int{kCtlFixedName}, int{kLblFixed}}) ShowWin(GetDlgCtl(dialog, id), fixed);
    FwObject tables = GetDlgCtl(dialog, kCtlTable), sources = GetDlgCtl(dialog, kCtlSource);
    if (!fixed)
      for (const std::string &name : CommandTableChoices(IsObjectEditableTable)) AddListItem(tables, -1, name.c_str());
    for (const std::string &name : CommandTableChoices(IsMapObjectTable))
      if (!(fixed && StringsEqualNoCase(name.c_str(), s->fixed.c_str()))) AddListItem(sources, -1, name.c_str());
    if (fixed) SetWinText(GetDlgCtl(dialog, kCtlFixedName), s->fixed.c_str());
    else SelectText(dialog, kCtlTable, s->table);
    if (s->table.empty() && !fixed) s->table = Selected(dialog, kCtlTable);
    SelectText(dialog, kCtlSource, s->source.empty() ? s->table : s->source);
    // The remembered source may not be in the list, so the state takes what was really selected.
    s->source = Selected(dialog, kCtlSource);
    SetWinText(GetDlgCtl(dialog, kCtlExpression), s->value.substr(0, 255).c_str());
    RefreshTables(dialog, s);
    // Set only after the first RefreshTables, so that call can keep the remembered join.
    s->initialised = true;
    AfterEvent(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      if (s->mode == 0) {
        char text[300] = "";
        GetWinText(GetDlgCtl(dialog, kCtlExpression), text, sizeof text);
        s->value = Trimmed(text);
        if (s->value.empty()) break;
      }
      // ReadChoices comes before the join question, so a refused column never opens the join
      // dialog.
      ReadChoices(dialog, s);
      if (s->column.empty()) break;
      // Cancelling the join keeps the Update Column dialog open with its choices intact.
      if (s->mode != 0 && !s->relation && !ChooseJoin(s, false)) break;
      s->ok = 1;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    case kCtlTable: {
      const std::string chosen = Selected(dialog, kCtlTable);
      if (!chosen.empty() && chosen != s->table) {
        s->table = chosen;
        s->columnIndex = 0;
        // A new target starts as its own source, so the dialog returns to the expression mode
        // until another source is picked.
        s->source = chosen;
        SelectText(dialog, kCtlSource, chosen);
        RefreshTables(dialog, s);
      }
      break;
    }
    case kCtlColumn:
      s->columnIndex = GetListSelIndex(GetDlgCtl(dialog, kCtlColumn));
      break;
    case kCtlSource: {
      const std::string chosen = Selected(dialog, kCtlSource);
      if (!chosen.empty() && chosen != s->source) {
        s->source = chosen;
        RefreshTables(dialog, s);
      }
      break;
    }
    case kCtlJoin:
      if (s->mode != 0) ChooseJoin(s, true);
      break;
    case kCtlAggregate: {
      const int before = s->aggregate;
      s->aggregate = ParseAggregateChoice(Selected(dialog, kCtlAggregate).c_str(), &s->proportion);
      // The value list changes only between a plain value and an aggregate. Going from Sum to Min
      // keeps the lists, and with them the user's selected column.
      if ((before == 0) != (s->aggregate == 0)) FillValueCombos(dialog, *s);
      break;
    }
    case kCtlExpression: {
      char text[300] = "";
      GetWinText(GetDlgCtl(dialog, kCtlExpression), text, sizeof text);
      s->value = Trimmed(text);
      break;
    }
    case kCtlAssist: {
      // The Expression dialog over the table the values come from.
      TableRecord *src = FindTable(s->source.c_str());
      // The text is edited in a copy, so s->value keeps its old content unless EditExpression
      // reports success.
      char text[256];
      strcpyn(text, s->value.c_str(), sizeof text);
      if (src && EditExpression(text, sizeof text, &src, 1, 0)) {
        s->value = text;
        SetWinText(GetDlgCtl(dialog, kCtlExpression), text);
      }
      break;
    }
    case kCtlBrowse:
      // The box is in its new state when the dialog hears the click.
      s->browse = IsCtlChecked(GetDlgCtl(dialog, kCtlBrowse)) ? 1 : 0;
      break;
    case kCtlClear:
      s->value.clear();
      s->weight.clear();
      SetWinText(GetDlgCtl(dialog, kCtlExpression), "");
      // Also resets the aggregate to the first item and drops the chosen join, since the dialog is
      // initialised by now.
      RefreshTables(dialog, s);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  AfterEvent(dialog, *s);
  return 0;
}

// The type of a new column: Count an Integer, other aggregates a Float, a plain value
// the source column's own type (Char (254) for any other expression).
void NewColumnType(const UpdateState &s, UpdateColumnChoice *c) {
  // Starts from the Float that Sum, Min, Max, Avg and the weighted average share; Count and the
  // plain value replace it below.
  c->type = kTagFloat;
  c->width = 8;
  c->decimals = 0;
  if (s.aggregate == kKwCount) {
    c->type = kTagInteger;
    c->width = 4;
    return;
  }
  if (s.aggregate != 0) return;
  const TableRecord *src = FindTable(s.source.c_str());
  int i = -1;
  const TableStorage *st = src && src->storageClass == kClassBase && src->memberCount > 0 ? src->members[0] : nullptr;
  // The type is copied only from a stored field of a base table. An expression, or a source of
  // another class, gets the Char column below.
  if (src && st && FindColumn(src, s.value.c_str(), &i) && i >= 0 && i < st->fieldCount) {
    c->type = st->fields[i].type;
    c->width = st->fields[i].width;
    c->decimals = st->fields[i].decimals;
    return;
  }
  c->type = kTagChar;
  c->width = 254;
}

// Translates the dialog state into the choice that RunUpdateColumn takes. An update within one
// table leaves the source and join fields at their initial values.
int RunChoice(const UpdateState &s) {
  UpdateColumnChoice c{};
  c.table = s.table;
  c.column = s.column;
  c.newColumn = s.newColumn != 0;
  if (c.newColumn) NewColumnType(s, &c);
  c.aggregate = s.aggregate;
  c.proportion = s.proportion != 0;
  c.value = s.value;
  c.weight = s.weight;
  if (s.mode != 0) {
    c.source = s.source;
    c.relation = s.relation;
    const TableRecord *a = FindTable(s.table.c_str()), *b = FindTable(s.source.c_str());
    // Only relation 1 joins by columns. The numbers are checked against the tables as they are
    // now, and the names are passed on because a statement refers to columns by name.
    if (s.relation == 1 && a && b && s.columnA >= 0 && s.columnB >= 0 && s.columnA < a->columnCount &&
        s.columnB < b->columnCount) {
      c.targetColumn = ColumnName(a, s.columnA);
      c.sourceColumn = ColumnName(b, s.columnB);
    }
  }
  return RunUpdateColumn(c);
}

}  // namespace

int ParseAggregateChoice(const char *text, int *proportion) {
  if (proportion) *proportion = 0;
  std::string t = text ? text : "";
  const std::string word = KeywordText(kKwProportion);
  // The proportion keyword is cut off together with the one character after it, so the keyword, a
  // space and the Sum text give kKwSum with proportion set to 1.
  if (t.size() >= word.size() && StringsEqualNoCase(t.substr(0, word.size()).c_str(), word.c_str())) {
    if (proportion) *proportion = 1;
    t = t.size() > word.size() ? t.substr(word.size() + 1) : std::string();
  }
  if (StringsEqualNoCase(t.c_str(), LoadResString(kMsgValueChoice))) return 0;
  for (unsigned k : {kKwSum, kKwMin, kKwMax, kKwAvg, kKwCount, kKwWtavg})
    if (StringsEqualNoCase(t.c_str(), KeywordText(k))) return static_cast<int>(k);
  // Differs from 0, which is the plain value, so an unknown text is not taken for one.
  return -1;
}

// Joins the proportion word, the aggregate's word and the value into a name, makes it a valid
// column name of at most 31 bytes, and numbers it when the table already has such a column.
std::string MakeAggregateColumnName(const TableRecord *table, int aggregate, int proportion, const char *value) {
  std::string name;
  if (proportion) name += LoadResString(kMsgProportionWord);
  static const struct {
    int aggregate;
    unsigned text;
  } kWords[] = {{kKwSum, 3076}, {kKwMin, 3072}, {kKwMax, 3073}, {kKwAvg, 3074}, {kKwCount, 3075}, {kKwWtavg, 6281}};
  for (const auto &w : kWords)
    if (w.aggregate == aggregate) name += LoadResString(w.text);
  name += value ? value : "";
  // Letters, digits and underscores; a leading digit gets a letter before it.
  std::string clean;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // "Pop 2000" becomes "Pop_2000". Bytes from 0x80 up are kept, so letters outside ASCII are not
    // turned into underscores.
    clean += std::isalnum(c) || c == '_' || c >= 0x80 ? ch : '_';
  }
  // "2000Pop" becomes "C2000Pop", and an empty name becomes "C".
  if (clean.empty() || std::isdigit(static_cast<unsigned char>(clean[0]))) clean = "C" + clean;
  if (clean.size() > 31) clean.resize(31);
  char valid[kTableNameSize];
  strcpyn(valid, clean.c_str(), sizeof valid);
  MakeValidColumnName(valid, nullptr);
  std::string base = valid;
  std::string out = base;
  int index = -1;
  // A taken "SumPop" is tried as "SumPop_2", then "SumPop_3". Without a table there is nothing to
  // compare with and the name is returned as it is.
  for (int n = 2; table && FindColumn(table, out.c_str(), &index) && n < 10000; ++n) {
    const std::string suffix = std::string("_").append(std::to_string(n));
    // The base gives way to the suffix: from 31 characters, 29 are kept before "_2", so the length
    // stays at 31.
    out = base.substr(0, 31 - suffix.size()) + suffix;
  }
  return out;
}

int FindDefaultJoin(TableRecord *update, TableRecord *source, int proportion, int *relation, int *columnA,
                    int *columnB) {
  *relation = 0;
  *columnA = *columnB = -1;
  // True for a base table whose first member has an object store.
  auto mappable = [](const TableRecord *t) {
    return t && t->storageClass == kClassBase && t->memberCount > 0 && HasObjectStore(&t->members[0]->objects);
  };
  // Proportions are joined through the objects whenever both tables have them, without looking for
  // matching columns, so the column numbers stay -1.
  if (proportion && mappable(update) && mappable(source)) {
    *relation = 4;
    return 1;
  }
  AutomaticJoin j{};
  // Nothing was found; the caller sees relation 0 and both columns -1, as set at the top.
  if (!FindAutomaticJoin(update, source, &j)) return 0;
  *relation = j.kind == kAutoJoinColumns ? 1 : j.kind == kAutoJoinContains ? 3 : 2;
  *columnA = j.columnA;
  *columnB = j.columnB;
  return 1;
}

// The next dialog without a fixed table then starts with no table, join or expression filled in.
void ForgetUpdateColumnChoices() { Memory() = Remembered{}; }

// Returns 1 only when the dialog was accepted and its statement ran; a cancelled dialog and a
// failed statement both give 0.
int RunUpdateColumnDialog(const char *fixedTable, int valueKind, std::string *outColumn, unsigned titleId) {
  UpdateState s;
  s.title = titleId;
  Remembered &m = Memory();
  if (fixedTable) {
    s.mode = 2;
    s.valueKind = valueKind;
    s.table = s.fixed = fixedTable;
    // With a fixed table the Browse box is hidden, and the table is not browsed afterwards.
    s.browse = 0;
  } else {
    s.mode = 0;
    s.valueKind = kValueAny;
    // A remembered table that is no longer open is left empty, and the dialog then selects from
    // its own lists.
    if (FindTable(m.table.c_str())) s.table = m.table;
    if (FindTable(m.source.c_str())) s.source = m.source;
    s.columnIndex = m.columnIndex < 0 || s.source.empty() ? 0 : m.columnIndex;
    s.value = m.value;
    s.weight = m.weight;
    // The remembered join is restored only if both tables are still open and differ; otherwise it
    // would describe another pair.
    if (!s.table.empty() && !s.source.empty() && s.table != s.source) {
      s.mode = 1;
      s.relation = m.relation;
      s.columnA = m.columnA;
      s.columnB = m.columnB;
    }
  }
  RunDialog(kDialogKindModal, kUpdateDialog, kDialogStyle, UpdateProc, &s);
  if (!s.ok) return 0;
  const int ok = RunChoice(s);
  // Remembered even when the statement failed, so the user can open the dialog again and correct
  // the choices. A run with a fixed table leaves the memory alone.
  if (s.mode != 2) {
    m.table = s.table;
    m.source = s.source;
    m.relation = s.relation;
    m.columnA = s.columnA;
    m.columnB = s.columnB;
    m.columnIndex = s.columnIndex;
    m.value = s.value;
    m.weight = s.weight;
  }
  if (ok && s.browse && s.mode != 2) BrowseTable(s.table.c_str());
  // The caller's string is written only on success and holds the name of the column that was
  // updated or added.
  if (ok && outColumn) *outColumn = s.column;
  return ok;
}

}  // namespace cv

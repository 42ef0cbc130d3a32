// Alter Table and Add Column.
//
// Alter Table works on a copy of the table's column list: each clause (Add, Modify, Drop,
// Rename, Order; any number, in any order) changes the copy and remembers where every
// column came from. Nothing touches the table until the whole statement has parsed and the
// new list has no name twice; then the table engine rewrites the table (RestructureTable),
// which either succeeds whole or leaves every file as it was.
//
// The rewrite closes and reopens the table, which takes its layers out of every map
// window. With Interactive the user is asked first, once per such layer; Cancel ends the
// statement with every file and window as it was (the statement succeeds, and
// AlterTableCancelled says so).
//
// Add Column adds a column filled from a list of values, or fills a new or existing
// column from another table (column_update.h).
#include <cstring>
#include <string>
#include <vector>

#include "queries/automatic_join.h"
#include "language/clauses/clause_parsers.h"
#include "queries/column_update.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/structure/table_structure.h"
#include "queries/temporary_columns.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kTextOk = 5000, kTextCancel = 5001;

int g_alterCancelled = 0;
int g_alterResult = 0;

struct WorkingColumn {
  FieldDef field;
  int oldPosition;  // -1 for an added column
};

// In compile mode there is no table (it may be opened by an earlier statement of the
// text): the clauses are only read.
struct Working {
  TableRecord *table;
  std::vector<WorkingColumn> columns;
};

int FindWorkingColumn(const Working &w, const char *name) {
  for (std::size_t i = 0; i < w.columns.size(); ++i)
    if (StringsEqualNoCase(w.columns[i].field.name, name)) return static_cast<int>(i);
  return -1;
}

// A new column's name is acceptable. In compile mode a name the run computes (empty
// then) is the run's to check.
int NewColumnName(const char *name) {
  return (IsCompileMode() && !*name) || CheckNewColumnName(name);
}

// A column name of the list; 348 when there is none.
int ParseColumnName(char name[kTableNameSize]) {
  const Token *t = CurrentToken();
  // A word the reader refused (a number run on into letters, such as 3y) was named by the
  // reader already.
  if (!t && GetLastErrorCode()) return 0;
  if (!t || IsKeyword(kKwCloseParen) || IsKeyword(kKwComma)) {
    char word[40] = "";
    if (t) TokenText(t, word, sizeof word);
    PostError(4, kMsgBadColumnName, word, nullptr);
    return 0;
  }
  return ParseTableName(name);
}

// A column of the working list, or 319 (-1 in compile mode).
int ParseExistingColumn(const Working &w, int *index) {
  char name[kTableNameSize];
  if (!ParseColumnName(name)) return 0;
  *index = -1;
  if (!w.table) return 1;
  *index = FindWorkingColumn(w, name);
  if (*index < 0) {
    PostError(4, kMsgColumnNotFound, name, w.table->name);
    return 0;
  }
  return 1;
}

int ParseTypeInto(FieldDef *f) {
  std::uint8_t type = 0;
  std::int16_t width = 0, decimals = 0;
  if (!ParseColumnType(&type, &width, &decimals, true)) {
    if (!GetLastErrorCode()) ReportSyntaxError(kKwInteger);
    return 0;
  }
  f->type = type;
  f->width = width;
  f->decimals = decimals;
  return 1;
}

// One clause's list: items separated by commas.
template <typename Item>
int ParseList(Item item) {
  for (;;) {
    if (!item()) return 0;
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

int ParseClause(Working *w) {
  TableStorage *s = w->table ? w->table->members[0] : nullptr;
  const bool restricted = s && (s->access & kAccessNoRowEdit) != 0;
  auto refuseRestricted = [&]() {
    PostTableNotChangeable(w->table);
    return 0;
  };
  if (IsKeyword(kKwAdd)) {
    NextToken();
    if (restricted) return refuseRestricted();
    return ParseList([&]() {
      WorkingColumn c{};
      c.oldPosition = -1;
      if (!RefuseLongName() || !ParseColumnName(c.field.name) || !NewColumnName(c.field.name) || !ParseTypeInto(&c.field))
        return 0;
      w->columns.push_back(c);
      return 1;
    });
  }
  if (IsKeyword(kKwModify)) {
    NextToken();
    if (restricted) return refuseRestricted();
    return ParseList([&]() {
      int i = -1;
      if (!ParseExistingColumn(*w, &i)) return 0;
      FieldDef unused{};
      return ParseTypeInto(i < 0 ? &unused : &w->columns[static_cast<std::size_t>(i)].field);
    });
  }
  if (IsKeyword(kKwDrop)) {
    NextToken();
    if (restricted) return refuseRestricted();
    return ParseList([&]() {
      int i = -1;
      if (!ParseExistingColumn(*w, &i)) return 0;
      if (i >= 0) w->columns.erase(w->columns.begin() + i);
      return 1;
    });
  }
  if (IsKeyword(kKwRename)) {
    NextToken();
    return ParseList([&]() {
      int i = -1;
      char name[kTableNameSize];
      if (!ParseExistingColumn(*w, &i) || !RefuseLongName() || !ParseColumnName(name) || !NewColumnName(name)) return 0;
      if (i >= 0) strcpyn(w->columns[static_cast<std::size_t>(i)].field.name, name, kTableNameSize);
      return 1;
    });
  }
  if (IsKeyword(kKwOrder)) {
    NextToken();
    if (restricted) return refuseRestricted();
    std::size_t front = 0;
    return ParseList([&]() {
      int i = -1;
      if (!ParseExistingColumn(*w, &i)) return 0;
      // Named columns go to the front in the order named; naming one twice keeps its place.
      if (i >= 0 && static_cast<std::size_t>(i) >= front) {
        WorkingColumn c = w->columns[static_cast<std::size_t>(i)];
        w->columns.erase(w->columns.begin() + i);
        w->columns.insert(w->columns.begin() + static_cast<std::ptrdiff_t>(front), c);
        ++front;
      }
      return 1;
    });
  }
  ReportSyntaxError(kKwAdd);
  return 0;
}

TableRecord *FindAlterableTable(const char *name) {
  TableRecord *t = FindTable(name);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return nullptr;
  }
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0] || t->sourceTableCount > 0 || t->members[0]->dbmsLinked ||
      t->members[0]->wfsLinked || t->members[0]->source.kind == kSourceKindRemote) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return nullptr;
  }
  if (t->access == kAccessReadOnly || t->members[0]->access == kAccessReadOnly) {
    PostTableNotChangeable(t);
    return nullptr;
  }
  const EditStore *store = GetEditStore(t->members[0]);
  if (store && EditStoreEntryCount(store) > 0) {
    PostError(4, kMsgUnsavedEdits, t->name, nullptr);
    return nullptr;
  }
  return t;
}

// Asks about every map layer that shows the table; false when the user cancelled.
bool ConfirmLayersBeforeAlter(const TableRecord *t) {
  const std::string ok = LoadResString(kTextOk), cancel = LoadResString(kTextCancel);
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    MapWindowRecord *map = GetMapRecord(w);
    if (!map) continue;
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (!layer || layer->table != t) continue;
      char title[256] = "";
      GetWindowTitle(kWinMap, w, title, sizeof title);
      std::string text = LoadResString(kMsgLayerGoes);
      for (const auto &[mark, value] : {std::pair<std::string, std::string>{"^0", t->name}, {"^1", title}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, 2, value);
      }
      if (ShowButtonMessage(ok.c_str(), cancel.c_str(), nullptr, "%s", text.c_str()) != 0) return false;
    }
  }
  return true;
}

}  // namespace

int AlterTableCancelled() { return g_alterCancelled; }
void ClearAlterTableResult() {
  g_alterCancelled = 0;
  g_alterResult = 0;
}
int AlterTableResult() { return g_alterResult; }

int RunAlterTableStatement(int) {
  NextToken();  // past "table"
  g_alterCancelled = 0;
  g_alterResult = 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  const bool check = IsCompileMode();
  TableRecord *t = check ? nullptr : FindAlterableTable(name);
  if (!check && (!t || RefuseTemporaryColumns(name))) return 0;
  // A query scanning the table's rows (a program's function in its condition altering the
  // table it is called for) reads the columns and rows a new structure would free.
  if (t && IsTableInUse(t)) {
    PostError(4, kMsgTableStillInUse, t->name, nullptr);
    return 0;
  }
  Working w;
  w.table = t;
  TableStorage *s = t ? t->members[0] : nullptr;
  for (int i = 0; s && i < s->fieldCount; ++i) {
    WorkingColumn c{};
    strcpyn(c.field.name, s->fields[i].name, sizeof c.field.name);
    c.field.type = s->fields[i].type;
    c.field.width = s->fields[i].width;
    c.field.decimals = s->fields[i].decimals;
    c.oldPosition = i;
    w.columns.push_back(c);
  }
  while (!IsKeyword(kKwCloseParen)) {
    if (!HasCurrentToken()) {
      ReportSyntaxError(kKwCloseParen);
      return 0;
    }
    if (!ParseClause(&w)) return 0;
  }
  NextToken();  // past ")"
  bool interactive = false;
  if (IsKeyword(kKwInteractive)) {
    interactive = true;
    NextToken();
  }
  if (HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwInteractive);
    return 0;
  }
  if (check) return 1;
  for (std::size_t i = 0; i < w.columns.size(); ++i)
    for (std::size_t j = i + 1; j < w.columns.size(); ++j)
      if (StringsEqualNoCase(w.columns[i].field.name, w.columns[j].field.name)) {
        PostError(4, kMsgDuplicateColumn, w.columns[j].field.name, nullptr);
        return 0;
      }
  if (w.columns.empty()) {
    PostError(4, kMsgTableHasNoColumns, t->name, nullptr);
    return 0;
  }
  if (interactive && !ConfirmLayersBeforeAlter(t)) {
    g_alterCancelled = 1;
    return 1;
  }
  std::vector<FieldDef> fields;
  std::vector<int> positions;
  for (const WorkingColumn &c : w.columns) {
    fields.push_back(c.field);
    positions.push_back(c.oldPosition);
  }
  g_alterResult = RestructureTable(name, fields.data(), positions.data(), static_cast<int>(fields.size()));
  return g_alterResult;
}

namespace {

// "Values" expr ["," expr]...: each evaluated now, in the table's context.
int RunAddColumnValues(TableRecord *t, const FieldDef &column) {
  std::vector<Value> values;
  int ok = 1;
  while (ok) {
    MemHandle code = nullptr;
    ok = ParseBoundExpression(t, &code);
    if (!ok) break;
    if (IsCompileMode()) {
      if (!IsKeyword(kKwComma)) break;
      NextToken();
      continue;
    }
    Value v{};
    ok = EvaluateExpression(static_cast<const ExpressionCode *>(code), &v);
    ffree2(&code);
    if (ok) values.push_back(v);
    if (!ok || !IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (ok && HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwComma);
    ok = 0;
  }
  if (ok && IsCompileMode()) return 1;
  if (ok) ok = AddColumnWithValues(t, &column, values.data(), static_cast<int>(values.size()));
  for (Value &v : values) FreeValue(&v);
  return ok;
}

}  // namespace

int RunAddColumnStatement(int) {
  NextToken();  // past "column"
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  // In compile mode the tables may be opened by an earlier statement of the text: the
  // clauses are only read.
  const bool check = IsCompileMode();
  TableRecord *t = check ? nullptr : FindTable(name);
  if (!t && !check) {
    PostError(4, kMsgColumnUpdateNotOpen, nullptr, nullptr);
    return 0;
  }
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  FieldDef column{};
  const std::string typedName = CurrentWordAsTyped();
  if (!ParseColumnName(column.name)) return 0;
  int existing = -1;
  const bool exists = t && FindColumn(t, column.name, &existing) && existing >= 0 &&
                      existing < t->columnCount;
  // A new column's name is refused rather than cut; an existing one is found as before.
  if (!exists && !RefuseLongWord(typedName)) return 0;
  const bool typed = !IsKeyword(kKwCloseParen);
  if (typed) {
    if (exists) {
      PostError(4, kMsgColumnUpdateExists, column.name, nullptr);
      return 0;
    }
    if (!NewColumnName(column.name) || !ParseTypeInto(&column)) return 0;
  } else if (!exists) {
    if (!NewColumnName(column.name)) return 0;
    column.type = kTagFloat;
    column.width = 8;
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  if (IsKeyword(kKwValues)) {
    NextToken();
    if (exists) {
      PostError(4, kMsgColumnUpdateValuesExisting, column.name, nullptr);
      return 0;
    }
    return RunAddColumnValues(t, column);
  }
  if (!ExpectKeyword(kKwFrom)) return 0;
  char sourceName[kTableNameSize];
  if (!ParseTableName(sourceName)) return 0;
  TableRecord *source = check ? nullptr : FindTable(sourceName);
  if (!source && !check) {
    PostError(4, kMsgColumnUpdateNotOpen, nullptr, nullptr);
    return 0;
  }
  if (!ExpectKeyword(kKwSet) || !ExpectKeyword(kKwTo)) return 0;
  ColumnUpdateRequest r{};
  r.target = t;
  r.source = source;
  r.column = column.name;
  r.type = column.type;
  r.width = column.width;
  r.decimals = column.decimals;
  if (IsKeyword(kKwProportion)) {
    NextToken();
    r.proportional = 1;
  }
  MemHandle value = nullptr, weight = nullptr;
  auto cleanup = [&]() {
    if (value) ffree2(&value);
    if (weight) ffree2(&weight);
  };
  static const unsigned kAggregates[] = {kKwSum, kKwMin, kKwMax, kKwAvg, kKwWtavg, kKwCount};
  for (unsigned a : kAggregates)
    if (IsKeyword(a)) r.aggregate = static_cast<int>(a);
  if (r.aggregate) {
    NextToken();
    if (!ExpectKeyword(kKwOpenParen)) return 0;
    if (r.aggregate == kColumnAggCount) {
      if (!ExpectKeyword(kKwTimes)) return 0;
    } else if (!ParseBoundExpression(source, &value)) {
      return 0;
    }
    if (r.aggregate == kColumnAggWtAvg) {
      if (!ExpectKeyword(kKwComma) || !ParseBoundExpression(source, &weight)) {
        cleanup();
        return 0;
      }
    }
    if (!ExpectKeyword(kKwCloseParen)) {
      cleanup();
      return 0;
    }
  } else if (!ParseBoundExpression(source, &value)) {
    return 0;
  }
  r.value = static_cast<const ExpressionCode *>(value);
  r.weight = static_cast<const ExpressionCode *>(weight);
  int ok = 1;
  if (IsKeyword(kKwWhere)) {
    NextToken();
    if (IsKeyword(kKwWithin)) {
      r.match = kMatchWithin;
      NextToken();
    } else if (IsKeyword(kKwContains)) {
      r.match = kMatchContains;
      NextToken();
    } else if (IsKeyword(kKwIntersects)) {
      r.match = kMatchIntersects;
      NextToken();
    } else {
      // target-column = source-column
      char a[kTableNameSize], b[kTableNameSize];
      ok = ParseColumnName(a) && ExpectKeyword(kKwEqualSign) && ParseColumnName(b);
      if (check) {
        // Read only.
      } else if (ok && !FindColumn(t, a, &r.targetColumn)) {
        PostError(4, kMsgColumnNotFound, a, t->name);
        ok = 0;
      }
      if (ok && !check && !FindColumn(source, b, &r.sourceColumn)) {
        PostError(4, kMsgColumnNotFound, b, source->name);
        ok = 0;
      }
      if (ok && !check && (r.targetColumn < 0 || r.targetColumn >= t->columnCount || r.sourceColumn < 0 ||
                 r.sourceColumn >= source->columnCount)) {
        PostError(4, kMsgColumnNotFound, r.targetColumn < 0 ? a : b, t->name);
        ok = 0;
      }
      r.match = kMatchColumns;
    }
  } else if (!check) {
    // Without Where the rows match as the sampled values or the objects say.
    AutomaticJoin join{};
    if (!FindAutomaticJoin(t, source, &join)) {
      PostError(4, kMsgNoJoinFound, t->name, source->name);
      ok = 0;
    } else if (join.kind == kAutoJoinColumns) {
      r.match = kMatchColumns;
      r.targetColumn = join.columnA;
      r.sourceColumn = join.columnB;
    } else {
      r.match = join.kind == kAutoJoinContains ? kMatchContains : kMatchWithin;
    }
  }
  if (ok && IsKeyword(kKwDynamic)) {
    // The column keeps its join and expressions and follows the source's changes.
    NextToken();
    r.dynamic = 1;
    r.valueHandle = &value;
    r.weightHandle = &weight;
  }
  if (ok && HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwWhere);
    ok = 0;
  }
  if (ok && !check) ok = UpdateColumnFromTable(&r);
  cleanup();
  return ok;
}

}  // namespace cv

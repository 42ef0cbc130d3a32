// Subqueries: a Select inside a Where condition (x In (Select ...), Any, All, or a
// single value) runs at once while the condition is compiled. Its result is kept, hidden
// and unnamed, for the outer statement's scan, and closed when the outermost Select
// ends. A subquery that names a table of a Select around it (a correlated subquery) is
// kept as its parsed parts instead and run again whenever the outer tables' current rows
// differ from those of its last run.
#include <algorithm>
#include <new>
#include <vector>

#include "language/expressions/expression.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "statements/queries/query_statements_internal.h"

namespace cv {

namespace {

int g_depth = 0;

// A subquery of the statement being handled: its result table, and for a correlated one
// its parts and the outer rows its result was made for. The first column of every row
// is read once per result: reading a row loads the member storages, which the outer
// statement may be reading at the same time, so their rows are put back afterwards.
struct Subquery {
  TableRecord *table = nullptr;
  SelectParts *parts = nullptr;
  std::vector<std::int32_t> outerRows;
  bool loaded = false;
  std::vector<Value> values;
  std::vector<char> readable;
};
std::vector<Subquery *> g_subqueries;

int SelectActive() { return g_depth > 0; }

bool IsOpen(const TableRecord *t) {
  for (TableRecord *o = FirstOpenTable(0); o; o = o->next)
    if (o == t) return true;
  return false;
}

void FreeValues(Subquery *q) {
  for (Value &v : q->values) FreeValue(&v);
  q->values.clear();
  q->readable.clear();
  q->loaded = false;
}

void CloseResult(Subquery *q) {
  FreeValues(q);
  // Only a table still open (a close of its sources may have taken it already).
  if (q->table && IsOpen(q->table)) CloseTable(q->table);
  q->table = nullptr;
}

void *RunSubquery() {
  TableRecord *result = nullptr;
  SelectParts *parts = nullptr;
  if (!ParseAndRunSelect(1, 1, &result, nullptr, &parts) || (!result && !parts)) return nullptr;
  auto *q = new (std::nothrow) Subquery;
  if (!q) {
    if (result) CloseTable(result);
    FreeCorrelatedSelect(parts);
    return nullptr;
  }
  if (result) result->hidden = 1;
  q->table = result;
  q->parts = parts;
  g_subqueries.push_back(q);
  return q;
}

Subquery *Find(void *query) {
  for (Subquery *q : g_subqueries)
    if (q == query) return q;
  return nullptr;
}

int Shape(void *query, int *columns, long *rows) {
  Subquery *q = Find(query);
  if (columns) *columns = 0;
  if (rows) *rows = 0;
  if (!q) return 0;
  if (q->parts) {
    // Its rows are known only per outer row.
    if (columns) *columns = CorrelatedColumnCount(q->parts);
    if (rows) *rows = 1;
  } else {
    if (columns) *columns = q->table->columnCount;
    if (rows) *rows = GetTableRowCount(q->table);
  }
  return 1;
}

void OuterRows(const Subquery *q, std::vector<std::int32_t> *rows) {
  rows->clear();
  for (TableRecord *t : CorrelatedOuterTables(q->parts)) {
    rows->push_back(t->currentRow);
    for (int m = 0; m < t->memberCount; ++m) rows->push_back(t->members[m]->currentRowId);
  }
}

// The rows of every member storage of the tables, to be put back after a read.
struct SavedRows {
  std::vector<std::pair<TableStorage *, std::int32_t>> rows;
  std::vector<std::pair<TableRecord *, std::int32_t>> current;
  void Add(TableRecord *t) {
    current.emplace_back(t, t->currentRow);
    for (int m = 0; m < t->memberCount; ++m) rows.emplace_back(t->members[m], t->members[m]->currentRowId);
  }
  void Restore() {
    for (auto &[storage, id] : rows)
      if (id > 0 && storage->currentRowId != id) ReadRowValues(storage, id);
    for (auto &[table, row] : current) table->currentRow = row;
  }
};

int Load(Subquery *q) {
  if (q->parts) {
    std::vector<std::int32_t> now;
    OuterRows(q, &now);
    if (q->loaded && now == q->outerRows) return 1;
    CloseResult(q);
    SavedRows outer;
    for (TableRecord *t : CorrelatedOuterTables(q->parts)) outer.Add(t);
    q->table = RunCorrelatedSelect(q->parts);
    outer.Restore();
    if (!q->table) return 0;
    q->outerRows = now;
  } else if (q->loaded) {
    return 1;
  }
  TableRecord *t = q->table;
  SavedRows saved;
  saved.Add(t);
  const std::int32_t n = GetTableRowCount(t);
  for (std::int32_t r = 1; r <= n; ++r) {
    Value v{};
    // An object column gives a reference to the current row's object: it is read now,
    // while the row is there, since the rows are put back before the value is used.
    const bool ok = FetchRow(t, kFetchRow, r) && EvaluateColumnExpression(&t->columns[0], &v) &&
                    (v.tag != kTagRowObject || GetRowObjectValue(&v));
    if (!ok) {
      FreeValue(&v);
      v = Value{};
    }
    q->values.push_back(v);
    q->readable.push_back(ok ? 1 : 0);
  }
  // Aggregates without Group By over no row still give their one row: Count is 0, the
  // others are the empty value of their type.
  if (n == 0 && q->parts && CorrelatedIsPlainAggregate(q->parts) && t->columnCount > 0) {
    Value v{};
    const unsigned type = t->columns[0].type;
    if (type == kTagChar) {
      MakeValue(&v, kTagChar, "");
    } else if (type == kTagInteger) {
      v.tag = kTagInteger;
      v.u.integer = 0;
    } else {
      v.tag = kTagFloat;
      v.u.number = 0;
    }
    q->values.push_back(v);
    q->readable.push_back(1);
  }
  saved.Restore();
  q->loaded = true;
  return 1;
}

int RowValue(void *query, long row, int, Value *out) {
  Subquery *q = Find(query);
  if (!q || !Load(q) || !q->table || q->table->columnCount < 1) return 0;
  if (row < 1 || row > static_cast<long>(q->values.size())) return 3;
  const auto i = static_cast<std::size_t>(row - 1);
  if (!q->readable[i]) return 2;
  *out = Value{};
  return DuplicateValue(out, &q->values[i]) ? 1 : 0;
}

int IsSourceOf(void *query, void *reference) {
  Subquery *q = Find(query);
  if (!q || !reference) return 0;
  if (q->parts) {
    for (TableRecord *t : CorrelatedSources(q->parts)) {
      if (t == reference) return 1;
      for (int m = 0; m < t->memberCount; ++m)
        if (t->members[m] == reference) return 1;
    }
    return 0;
  }
  TableRecord *t = q->table;
  for (int i = 0; i < t->sourceTableCount; ++i)
    if (t->sourceTables[i] == reference) return 1;
  for (int i = 0; i < t->memberCount; ++i)
    if (t->members[i] == reference) return 1;
  return 0;
}

}  // namespace

int SelectDepth() { return g_depth; }
void EnterSelect() { ++g_depth; }

void LeaveSelect() {
  if (--g_depth > 0) return;
  g_depth = 0;
  std::vector<Subquery *> subqueries;
  subqueries.swap(g_subqueries);
  for (auto it = subqueries.rbegin(); it != subqueries.rend(); ++it) {
    CloseResult(*it);
    FreeCorrelatedSelect((*it)->parts);
    delete *it;
  }
}

void InstallSubqueryHooks() {
  SubqueryHooks h;
  h.selectActive = SelectActive;
  h.runSelect = RunSubquery;
  h.shape = Shape;
  h.rowValue = RowValue;
  h.isSourceOf = IsSourceOf;
  h.enterSelect = EnterSelect;
  h.leaveSelect = LeaveSelect;
  SetSubqueryHooks(h);
}

}  // namespace cv

// Subqueries: a Select inside a Where condition (x In (Select ...), Any, All, or a
// single value) runs at once while the condition is compiled. Its result is kept, hidden
// and unnamed, for the outer statement's scan, and closed when the outermost Select
// ends. A subquery that names a table of the statement around it (a correlated
// subquery) cannot be bound to its own tables and fails with the name it could not find.
#include <vector>

#include "expression.h"
#include "open_tables.h"
#include "row_fetch.h"
#include "statements/queries/query_statements_internal.h"

namespace cv {

namespace {

int g_depth = 0;
std::vector<TableRecord *> g_results;  // subquery results of the statement being handled

int SelectActive() { return g_depth > 0; }

void *RunSubquery() {
  TableRecord *result = nullptr;
  if (!ParseAndRunSelect(1, 1, &result, nullptr) || !result) return nullptr;
  result->hidden = 1;
  g_results.push_back(result);
  return result;
}

int Shape(void *query, int *columns, long *rows) {
  auto *t = static_cast<TableRecord *>(query);
  if (columns) *columns = t ? t->columnCount : 0;
  if (rows) *rows = t ? GetTableRowCount(t) : 0;
  return t != nullptr;
}

// The first column of every row of a result, read once: reading a row loads the
// member storages, which the outer statement may be reading at the same time, so their
// rows are put back afterwards.
struct CachedValues {
  TableRecord *table;
  std::vector<Value> values;
  std::vector<char> readable;
};
std::vector<CachedValues> g_cache;

void FreeCache() {
  for (CachedValues &c : g_cache)
    for (Value &v : c.values) FreeValue(&v);
  g_cache.clear();
}

CachedValues *ValuesOf(TableRecord *t) {
  for (CachedValues &c : g_cache)
    if (c.table == t) return &c;
  std::int32_t saved[kMaxTableMembers] = {};
  for (int m = 0; m < t->memberCount; ++m) saved[m] = t->members[m]->currentRowId;
  const std::int32_t savedRow = t->currentRow;
  CachedValues c{t, {}, {}};
  const std::int32_t n = GetTableRowCount(t);
  for (std::int32_t r = 1; r <= n; ++r) {
    Value v{};
    const bool ok = FetchRow(t, kFetchRow, r) && EvaluateColumnExpression(&t->columns[0], &v);
    if (!ok) {
      FreeValue(&v);
      v = Value{};
    }
    c.values.push_back(v);
    c.readable.push_back(ok ? 1 : 0);
  }
  for (int m = 0; m < t->memberCount; ++m)
    if (saved[m] > 0) ReadRowValues(t->members[m], saved[m]);
  t->currentRow = savedRow;
  g_cache.push_back(std::move(c));
  return &g_cache.back();
}

int RowValue(void *query, long row, int correlated, Value *out) {
  auto *t = static_cast<TableRecord *>(query);
  if (!t || t->columnCount < 1) return 0;
  if (row < 1 || row > GetTableRowCount(t)) return 3;
  CachedValues *c = ValuesOf(t);
  const auto i = static_cast<std::size_t>(row - 1);
  if (i >= c->values.size() || !c->readable[i]) return 2;
  *out = Value{};
  return DuplicateValue(out, &c->values[i]) ? 1 : 0;
}

int IsSourceOf(void *query, void *reference) {
  auto *t = static_cast<TableRecord *>(query);
  if (!t || !reference) return 0;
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
  FreeCache();
  std::vector<TableRecord *> results;
  results.swap(g_results);
  for (auto it = results.rbegin(); it != results.rend(); ++it) {
    // Only tables still open (a close of their sources may have taken them already).
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
      if (t == *it) {
        CloseTable(t);
        break;
      }
    }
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

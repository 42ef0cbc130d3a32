// The rows of a view read back through its row map: a row number gives one row id per
// member storage, whose rows are loaded into the members' column buffers; a member's
// row id gives the first view row that holds it.
#include <new>

#include "queries.h"
#include "queries/query_internal.h"
#include "row_fetch.h"
#include "table_hooks.h"

namespace cv {

QueryViewState *ViewStateOf(const TableRecord *table) {
  if (!table || table->storageClass != kClassView) return nullptr;
  return static_cast<QueryViewState *>(table->viewState);
}

namespace {

int MemberIndex(const TableRecord *t, const TableStorage *member) {
  if (!member) {
    int m = t->objectMember;
    if (m < 1 || m > t->memberCount) m = t->memberCount;
    return m - 1;
  }
  for (int i = 0; i < t->memberCount; ++i)
    if (t->members[i] == member) return i;
  return -1;
}

int FetchViewRow(TableRecord *t, std::int32_t position, std::int32_t *rowId) {
  QueryViewState *v = ViewStateOf(t);
  if (!v || position < 1 || position > t->viewRowCount) return 0;
  const std::size_t base = static_cast<std::size_t>(position - 1) * static_cast<std::size_t>(v->memberCount);
  for (int m = 0; m < v->memberCount && m < t->memberCount; ++m)
    if (!ReadRowValues(t->members[m], v->rowMap[base + static_cast<std::size_t>(m)])) return 0;
  const int key = MemberIndex(t, nullptr);
  if (rowId) *rowId = key >= 0 ? v->rowMap[base + static_cast<std::size_t>(key)] : position;
  return 1;
}

std::int32_t ViewRowNumber(TableRecord *t, TableStorage *member, std::int32_t rowId) {
  QueryViewState *v = ViewStateOf(t);
  const int m = v ? MemberIndex(t, member) : -1;
  if (m < 0) return 0;
  if (v->rowNumbers.size() != static_cast<std::size_t>(v->memberCount))
    v->rowNumbers.assign(static_cast<std::size_t>(v->memberCount), {});
  auto &numbers = v->rowNumbers[static_cast<std::size_t>(m)];
  if (numbers.empty()) {
    for (std::int32_t row = t->viewRowCount; row >= 1; --row)
      numbers[v->rowMap[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(v->memberCount) +
                        static_cast<std::size_t>(m)]] = row;
  }
  auto it = numbers.find(rowId);
  return it == numbers.end() ? 0 : it->second;
}

std::int32_t ViewRowId(TableRecord *t, TableStorage *member, std::int32_t row) {
  QueryViewState *v = ViewStateOf(t);
  const int m = v ? MemberIndex(t, member) : -1;
  if (m < 0 || row < 1 || row > t->viewRowCount) return 0;
  return v->rowMap[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(v->memberCount) +
                   static_cast<std::size_t>(m)];
}

int OpenRowMap(TableRecord *t) { return ViewStateOf(t) ? 1 : 0; }
void CloseRowMap(TableRecord *) {}

void FreeViewState(TableRecord *t) {
  if (!t) return;
  delete static_cast<QueryViewState *>(t->viewState);
  t->viewState = nullptr;
}

}  // namespace

void InstallQueryRowHooks() {
  RowShapeHooks shape;
  shape.fetchRow = FetchViewRow;
  shape.rowIdToRowNumber = ViewRowNumber;
  shape.rowNumberToRowId = ViewRowId;
  SetRowShapeHooks(shape);
  TableEngineHooks h = GetTableEngineHooks();
  h.openRowMap = OpenRowMap;
  h.closeRowMap = CloseRowMap;
  h.freeViewState = FreeViewState;
  SetTableEngineHooks(h);
}

}  // namespace cv

// Rows kept in memory (source kind 11): each row is a node of the in-memory node list
// (tables/rows/memory_node_list.h) with its row id and its own copies of the column
// values. When the table keeps its objects in memory too, its object store attaches to
// the same list, so a row's values and object share one node: deleting a row frees its
// values and removes the node only when no object is left in it.
#include "tables/sources/memory_source.h"

#include <new>

#include "tables/rows/memory_node_list.h"

namespace cv {

namespace {

MemoryNodeList *State(TableSource *s) {
  return static_cast<MemoryNodeList *>(s ? s->kindState : nullptr);
}

MemoryObjectNode *FindRow(MemoryNodeList *m, std::int32_t row) {
  if (!m) return nullptr;
  auto it = m->bySourceRow.find(row);
  return it == m->bySourceRow.end() ? nullptr : it->second;
}

int StoreValues(MemoryObjectNode *r, const FieldDef *columns, int count) {
  Value *values = nullptr;
  if (count > 0) {
    values = new (std::nothrow) Value[static_cast<std::size_t>(count)]();
    if (!values) return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!DuplicateValue(&values[i], &columns[i].value)) {
      for (int j = 0; j < i; ++j) FreeValue(&values[j]);
      delete[] values;
      return 0;
    }
  }
  FreeMemoryNodeValues(r);
  r->values = values;
  r->valueCount = count;
  return 1;
}

}  // namespace

int OpenMemorySource(TableSource *s, FieldDef *, int count) {
  if (!s) return 0;
  if (!s->kindState) {
    MemoryNodeList *m = NewMemoryNodeList();
    if (!m) return 0;
    s->kindState = m;
  }
  State(s)->columnCount = count;
  s->columnCount = count;
  return 1;
}

int AppendMemoryRecord(TableSource *s, std::int32_t rowId, FieldDef *columns,
                       std::int32_t *row) {
  MemoryNodeList *m = State(s);
  if (!m) return 0;
  if (rowId <= 0) rowId = m->highestSourceRow + 1;
  MemoryObjectNode *r = AppendMemoryNode(m);
  if (!r) return 0;
  r->shared = true;
  r->sourceRow = rowId;
  if (!StoreValues(r, columns, m->columnCount)) {
    FreeMemoryNode(m, r);
    return 0;
  }
  m->bySourceRow.emplace(rowId, r);  // a row id given twice: the first node answers
  if (m->highestSourceRow < rowId) m->highestSourceRow = rowId;
  s->rowCount = m->highestSourceRow;
  if (row) *row = rowId;
  return 1;
}

int ReadMemoryRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  MemoryNodeList *m = State(s);
  MemoryObjectNode *r = FindRow(m, row);
  if (!r || !r->values) return 0;
  for (int i = 0; i < r->valueCount && i < m->columnCount; ++i) {
    Value copy{};
    if (!DuplicateValue(&copy, &r->values[i])) return 0;
    FreeValue(&columns[i].value);
    columns[i].value = copy;
  }
  return 1;
}

int MemoryRecordThere(TableSource *s, std::int32_t row) {
  const MemoryObjectNode *r = FindRow(State(s), row);
  return r && r->values ? 1 : 0;
}

int WriteMemoryRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  MemoryNodeList *m = State(s);
  MemoryObjectNode *r = FindRow(m, row);
  if (!r) return 0;
  return StoreValues(r, columns, m->columnCount);
}

int DeleteMemoryRecord(TableSource *s, std::int32_t row) {
  MemoryNodeList *m = State(s);
  MemoryObjectNode *r = FindRow(m, row);
  if (!r) return 0;
  FreeMemoryNodeValues(r);
  if (!r->object) {
    auto it = m->bySourceRow.find(row);
    if (it != m->bySourceRow.end() && it->second == r) m->bySourceRow.erase(it);
    FreeMemoryNode(m, r);
  }
  return 1;
}

void FreeMemoryHeader(TableSource *s) {
  MemoryNodeList *m = State(s);
  if (!m) return;
  // The rows' values go; a node still holding an object stays for the object store, as
  // one of its own.
  MemoryObjectNode *n = m->first;
  while (n) {
    MemoryObjectNode *next = n->next;
    if (n->shared) {
      FreeMemoryNodeValues(n);
      n->shared = false;
      if (!n->object) FreeMemoryNode(m, n);
    }
    n = next;
  }
  m->bySourceRow.clear();
  m->highestSourceRow = 0;
  ReleaseMemoryNodeList(m);
  s->kindState = nullptr;
}

}  // namespace cv

// Rows kept in memory: a list of row nodes, each with its row id and its own copies of the
// column values. Rows are found by a linear search for their id.
#include "tables/sources/memory_source.h"

#include <cstring>

#include "linked_list.h"
#include "memory_handle.h"

namespace cv {

namespace {

struct MemoryRow {
  MemoryRow *next;
  std::int32_t rowId;
  std::int32_t count;
  Value *values;  // memory handle of count values
};

struct MemoryRows {
  LinkedList rows;
  std::int32_t highestRow;
  std::int32_t columnCount;
};

MemoryRows *State(TableSource *s) { return static_cast<MemoryRows *>(s->kindState); }

MemoryRow *FindRow(MemoryRows *m, std::int32_t row) {
  for (ListNode *n = m->rows.first; n; n = n->next) {
    auto *r = reinterpret_cast<MemoryRow *>(n);
    if (r->rowId == row) return r;
  }
  return nullptr;
}

void FreeValues(MemoryRow *r) {
  if (r->values)
    for (int i = 0; i < r->count; ++i) FreeValue(&r->values[i]);
  ffree2(&r->values);
  r->count = 0;
}

int StoreValues(MemoryRow *r, const FieldDef *columns, int count) {
  Value *values = nullptr;
  if (count > 0 &&
      !falloc2(static_cast<std::uint32_t>(count * sizeof(Value)), &values, nullptr))
    return 0;
  for (int i = 0; i < count; ++i) {
    if (!DuplicateValue(&values[i], &columns[i].value)) {
      for (int j = 0; j < i; ++j) FreeValue(&values[j]);
      ffree2(&values);
      return 0;
    }
  }
  FreeValues(r);
  r->values = values;
  r->count = count;
  return 1;
}

}  // namespace

int OpenMemorySource(TableSource *s, FieldDef *, int count) {
  if (!s) return 0;
  if (!s->kindState) {
    MemoryRows *m = nullptr;
    if (!falloc2(sizeof(MemoryRows), &m, nullptr)) return 0;
    ListInit(&m->rows);
    s->kindState = m;
  }
  State(s)->columnCount = count;
  s->columnCount = count;
  return 1;
}

int AppendMemoryRecord(TableSource *s, std::int32_t rowId, FieldDef *columns,
                       std::int32_t *row) {
  MemoryRows *m = s ? State(s) : nullptr;
  if (!m) return 0;
  if (rowId <= 0) rowId = m->highestRow + 1;
  MemoryRow *r = nullptr;
  if (!falloc2(sizeof(MemoryRow), &r, nullptr)) return 0;
  r->rowId = rowId;
  if (!StoreValues(r, columns, m->columnCount)) {
    ffree2(&r);
    return 0;
  }
  ListAdd(&m->rows, &r, 1);
  if (m->highestRow < rowId) m->highestRow = rowId;
  s->rowCount = m->highestRow;
  if (row) *row = rowId;
  return 1;
}

int ReadMemoryRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  MemoryRows *m = s ? State(s) : nullptr;
  MemoryRow *r = m ? FindRow(m, row) : nullptr;
  if (!r || !r->values) return 0;
  for (int i = 0; i < r->count && i < m->columnCount; ++i) {
    Value copy{};
    if (!DuplicateValue(&copy, &r->values[i])) return 0;
    FreeValue(&columns[i].value);
    columns[i].value = copy;
  }
  return 1;
}

int WriteMemoryRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  MemoryRows *m = s ? State(s) : nullptr;
  MemoryRow *r = m ? FindRow(m, row) : nullptr;
  if (!r) return 0;
  return StoreValues(r, columns, m->columnCount);
}

int DeleteMemoryRecord(TableSource *s, std::int32_t row) {
  MemoryRows *m = s ? State(s) : nullptr;
  MemoryRow *r = m ? FindRow(m, row) : nullptr;
  if (!r) return 0;
  FreeValues(r);
  ListRemove(&m->rows, &r);
  ffree2(&r);
  return 1;
}

void FreeMemoryHeader(TableSource *s) {
  MemoryRows *m = s ? State(s) : nullptr;
  if (!m) return;
  ListNode *n = m->rows.first;
  while (n) {
    ListNode *next = n->next;
    auto *r = reinterpret_cast<MemoryRow *>(n);
    FreeValues(r);
    ffree2(&r);
    n = next;
  }
  ffree2(&s->kindState);
}

}  // namespace cv

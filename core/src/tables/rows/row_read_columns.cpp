// The columns a scan reads of a native table's rows (see row_read_columns.h).
#include "tables/rows/row_read_columns.h"

#include <algorithm>
#include <utility>

#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"

namespace cv {

namespace {

const DbfSource *g_source = nullptr;
std::vector<bool> g_wanted;
bool g_narrowed = false;

}  // namespace

RowReadColumnsScope::RowReadColumnsScope(TableRecord *table, std::vector<bool> wanted) {
  if (g_source || !table || table->memberCount != 1 || !table->members[0] ||
      table->members[0]->source.kind != kSourceKindNative)
    return;
  table_ = table;
  g_source = &table->members[0]->source.dbf;
  g_wanted = std::move(wanted);
  // None wanted (a query of the objects alone): an empty list, which a read skips whole.
  if (std::find(g_wanted.begin(), g_wanted.end(), true) == g_wanted.end()) g_wanted.clear();
  g_narrowed = false;
}

RowReadColumnsScope::~RowReadColumnsScope() {
  if (!table_) return;
  const bool narrowed = g_narrowed;
  g_source = nullptr;
  g_wanted.clear();
  g_narrowed = false;
  // The last fetch again, whole: the same row, or the same miss.
  if (narrowed && table_->currentRow >= 1) FetchRow(table_, kFetchRow, table_->currentRow);
}

const std::vector<bool> *RowColumnsWanted(const DbfSource *source) {
  return source && source == g_source ? &g_wanted : nullptr;
}

void NoteNarrowedRead() { g_narrowed = true; }

}  // namespace cv

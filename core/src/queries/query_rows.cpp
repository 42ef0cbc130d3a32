// The rows of a view read back through its row map: a row number gives one row id per
// member storage, whose rows are loaded into the members' column buffers; a member's
// row id gives the first view row that holds it. A live view runs its query again when
// it is taken into use after its members' rows changed; a live grouped view (rows of its
// own in memory) likewise, after the rows of the storages it was made from changed.
#include <algorithm>
#include <new>
#include <utility>

#include "queries/queries.h"
#include "queries/query_internal.h"
#include "tables/rows/row_fetch.h"
#include "tables/sources/table_source.h"
#include "tables/open_tables.h"
#include "tables/table_hooks.h"

namespace cv {

QueryViewState *ViewStateOf(const TableRecord *table) {
  if (!table || table->storageClass != kClassView) return nullptr;
  return static_cast<QueryViewState *>(table->viewState);
}

namespace {

// A grouped result of Create View: a table of its own rows that keeps the query state.
bool IsLiveGrouped(const TableRecord *t) {
  return t && t->storageClass == kClassBase && t->viewState && IsQueryResultTable(t) &&
         t->memberCount == 1 && t->members[0] && t->members[0]->source.kind == kSourceKindMemory;
}

// The state of a view whose rows can be found again: a row map's or a grouped view's.
QueryViewState *LiveStateOf(const TableRecord *t) {
  if (IsLiveGrouped(t)) return static_cast<QueryViewState *>(t->viewState);
  return ViewStateOf(t);
}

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
  for (int m = 0; m < v->memberCount && m < t->memberCount; ++m) {
    const std::int32_t id = v->rowMap.At(base + static_cast<std::size_t>(m));
    // A row that went while the view was in use reads as gone until the use ends, even
    // when a new row took its number.
    if (static_cast<std::size_t>(m) < v->goneAbove.size() && id > v->goneAbove[static_cast<std::size_t>(m)])
      return 0;
    // A row left out by a save that renumbered its table's rows reads as gone likewise.
    if (id <= 0 || !ReadRowValues(t->members[m], id)) return 0;
  }
  const int key = MemberIndex(t, nullptr);
  if (rowId) *rowId = key >= 0 ? v->rowMap.At(base + static_cast<std::size_t>(key)) : position;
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
      numbers[v->rowMap.At(static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(v->memberCount) +
                           static_cast<std::size_t>(m))] = row;
  }
  auto it = numbers.find(rowId);
  return it == numbers.end() ? 0 : it->second;
}

std::int32_t ViewRowId(TableRecord *t, TableStorage *member, std::int32_t row) {
  QueryViewState *v = ViewStateOf(t);
  const int m = v ? MemberIndex(t, member) : -1;
  if (m < 0 || row < 1 || row > t->viewRowCount) return 0;
  return v->rowMap.At(static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(v->memberCount) +
                      static_cast<std::size_t>(m));
}

// The change stamps of the storages the view reads: its members, or for a grouped view
// the storages it was made from.
void MemberStamps(const TableRecord *t, std::vector<std::uint32_t> *stamps) {
  stamps->clear();
  if (t->storageClass == kClassBase) {
    for (int m = 0; m < t->extraStorageCount && m < kMaxExtraStorages; ++m)
      stamps->push_back(t->extraStorages[m] ? t->extraStorages[m]->changeStamp : 0);
    return;
  }
  for (int m = 0; m < t->memberCount; ++m) stamps->push_back(t->members[m] ? t->members[m]->changeStamp : 0);
}

// A grouped view takes the rows of its fresh run: the two in-memory row sets change places
// (same columns, same query), and whoever reads the view sees its rows changed.
int TakeGroupedRows(TableRecord *view, TableRecord *fresh) {
  if (!fresh || fresh->storageClass != kClassBase || fresh->memberCount != 1 || !fresh->members[0] ||
      fresh->members[0]->source.kind != kSourceKindMemory || fresh->columnCount != view->columnCount)
    return 0;
  TableSource &mine = view->members[0]->source;
  TableSource &theirs = fresh->members[0]->source;
  if (mine.columnCount != theirs.columnCount) return 0;
  std::swap(mine.kindState, theirs.kindState);
  std::swap(mine.rowCount, theirs.rowCount);
  // The objects of a spatial aggregate live beside the rows (their store shares the rows'
  // node list): they change places with them.
  ObjectStore &myObjects = view->members[0]->objects, &theirObjects = fresh->members[0]->objects;
  std::swap(myObjects, theirObjects);
  std::swap(myObjects.owner, theirObjects.owner);
  mine.currentRecord = 0;
  view->members[0]->currentRowId = 0;
  view->members[0]->changeStamp = NextTableChangeStamp();
  return 1;
}

// ---- Rows gone from the view's tables ----
// A view's rows name their members' rows by row id. When a member's rows beyond some count
// go (a rollback drops the rows added since the last save), the next rows added take those
// numbers again: the view's rows that held them must go with them, or the view would show
// rows it never found.

std::int32_t StorageRowCount(const TableStorage *s) {
  return SourceRowCount(&s->source) + s->appendedRows;
}

// The highest row id of each member, found once per row map.
const std::vector<std::int32_t> &HighestIds(const TableRecord *t, QueryViewState *v) {
  if (v->highestIds.size() == static_cast<std::size_t>(v->memberCount)) return v->highestIds;
  std::vector<std::int32_t> highest(static_cast<std::size_t>(v->memberCount), 0);
  const std::size_t members = static_cast<std::size_t>(v->memberCount);
  const std::size_t total = static_cast<std::size_t>(t->viewRowCount) * members;
  for (std::size_t i = 0; i < total && i < v->rowMap.size(); ++i)
    highest[i % members] = std::max(highest[i % members], v->rowMap.At(i));
  v->highestIds.swap(highest);
  return v->highestIds;
}

// Drops the rows that name a gone row of any member; keeps the others in their order.
// False (the view as it was, its gone rows still refused by FetchViewRow) when the new
// row map cannot be written.
bool DropGoneRows(TableRecord *t, QueryViewState *v) {
  if (v->goneAbove.empty() && !v->idsLeftOut) return true;
  const std::size_t members = static_cast<std::size_t>(v->memberCount);
  RowMapStore kept;
  std::vector<std::int32_t> ids(members);
  std::int32_t rows = 0;
  for (std::int32_t row = 0; row < t->viewRowCount; ++row) {
    bool gone = false;
    for (std::size_t m = 0; m < members; ++m) {
      ids[m] = v->rowMap.At(static_cast<std::size_t>(row) * members + m);
      if (m < v->goneAbove.size() && ids[m] > v->goneAbove[m]) gone = true;
      if (ids[m] <= 0) gone = true;
    }
    if (gone) continue;
    for (std::size_t m = 0; m < members; ++m)
      if (!kept.push_back(ids[m])) return false;
    ++rows;
  }
  v->rowMap.swap(kept);
  v->rowNumbers.clear();
  v->highestIds.clear();
  v->goneAbove.clear();
  v->idsLeftOut = false;
  t->viewRowCount = rows;
  if (t->currentRow > rows) t->currentRow = 0;
  return true;
}

// Told when a storage's rows changed: every view over it that holds one of its row ids
// beyond its row count now loses those rows, at once when nothing reads the view, else
// when its use ends. It is told before the windows, which then read the view anew.
void ViewsFollowGoneRows(TableStorage *s) {
  if (!s) return;
  const std::int32_t count = StorageRowCount(s);
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      QueryViewState *v = ViewStateOf(t);
      if (!v || v->memberCount <= 0) continue;
      const int m = MemberIndex(t, s);
      if (m < 0 || m >= v->memberCount) continue;
      if (HighestIds(t, v)[static_cast<std::size_t>(m)] <= count) continue;
      if (v->goneAbove.size() != static_cast<std::size_t>(v->memberCount))
        v->goneAbove.assign(static_cast<std::size_t>(v->memberCount), QueryViewState::kNoRowsGone);
      v->goneAbove[static_cast<std::size_t>(m)] = std::min(v->goneAbove[static_cast<std::size_t>(m)], count);
      if (!IsTableInUse(t)) DropGoneRows(t, v);
    }
  }
}

// Told when a save renumbered a storage's rows by leaving the rows `leftOut` (ascending)
// out: every view over it follows its rows to their new ids, and a row that named a row
// left out names none (id 0, read as gone) and goes, at once when nothing reads the view,
// else when its use ends. The view keeps its row count until then, so that no row moves
// under a scan.
void ViewsFollowRenumberedRows(TableStorage *s, const std::int32_t *leftOut, std::size_t count) {
  if (!s || !leftOut || !count) return;
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      QueryViewState *v = ViewStateOf(t);
      if (!v || v->memberCount <= 0) continue;
      const std::size_t members = static_cast<std::size_t>(v->memberCount);
      std::vector<bool> follows(members, false);
      bool any = false;
      for (std::size_t m = 0; m < members && m < static_cast<std::size_t>(t->memberCount); ++m)
        if (t->members[m] == s) follows[m] = any = true;
      if (!any) continue;
      RowMapStore moved;
      bool ok = true;
      const std::size_t total = static_cast<std::size_t>(t->viewRowCount) * members;
      for (std::size_t i = 0; i < total && ok; ++i) {
        std::int32_t id = v->rowMap.At(i);
        if (follows[i % members] && id > 0) {
          const std::int32_t *at = std::lower_bound(leftOut, leftOut + count, id);
          id = at != leftOut + count && *at == id ? 0 : id - static_cast<std::int32_t>(at - leftOut);
          if (id == 0) v->idsLeftOut = true;
        }
        ok = moved.push_back(id);
      }
      if (!ok) {
        // The ids cannot be kept: rather no rows than rows the view never found.
        moved.clear();
        t->viewRowCount = 0;
        t->currentRow = 0;
        v->idsLeftOut = false;
      }
      v->rowMap.swap(moved);
      v->rowNumbers.clear();
      v->highestIds.clear();
      if (!IsTableInUse(t)) DropGoneRows(t, v);
    }
  }
}

// A live view is brought up to date as it is taken into use, never in the middle of a
// use (rows would move under a scan or an Update going through it).
int OpenRowMap(TableRecord *t) {
  QueryViewState *v = ViewStateOf(t);
  if (v && !IsTableInUse(t)) DropGoneRows(t, v);
  if (!LiveStateOf(t)) return 0;
  RefreshLiveView(t);
  return 1;
}
void CloseRowMap(TableRecord *t) {
  QueryViewState *v = ViewStateOf(t);
  if (v && !IsTableInUse(t)) DropGoneRows(t, v);
}

void FreeViewState(TableRecord *t) {
  if (!t) return;
  auto *v = static_cast<QueryViewState *>(t->viewState);
  if (v && v->liveParts && v->freeParts) v->freeParts(v->liveParts);
  delete v;
  t->viewState = nullptr;
}

bool g_refreshing = false;

}  // namespace

int MakeViewLive(TableRecord *view, void *parts, LiveViewRerun rerun, void (*freeParts)(void *)) {
  if (!view || !parts || !rerun) return 0;
  // A grouped view gets its state here: it keeps no row map, only what runs it again.
  if (view->storageClass == kClassBase && !view->viewState && IsQueryResultTable(view) &&
      view->extraStorageCount > 0) {
    auto *state = new (std::nothrow) QueryViewState;
    if (!state) return 0;
    view->viewState = state;
    if (!IsLiveGrouped(view)) {
      delete state;
      view->viewState = nullptr;
      return 0;
    }
  }
  QueryViewState *v = LiveStateOf(view);
  if (!v || v->liveParts) return 0;
  v->liveParts = parts;
  v->rerun = rerun;
  v->freeParts = freeParts;
  MemberStamps(view, &v->stamps);
  return 1;
}

int RefreshLiveView(TableRecord *view) {
  QueryViewState *v = LiveStateOf(view);
  if (!v || !v->liveParts || g_refreshing) return 1;
  std::vector<std::uint32_t> now;
  MemberStamps(view, &now);
  if (now == v->stamps) return 1;
  g_refreshing = true;
  TableRecord *fresh = nullptr;
  // A run that fails keeps the rows found before, and says why.
  int ok = v->rerun(v->liveParts, &fresh);
  QueryViewState *f = fresh ? ViewStateOf(fresh) : nullptr;
  if (ok && IsLiveGrouped(view)) {
    ok = TakeGroupedRows(view, fresh);
    if (ok) {
      if (view->currentRow > GetTableRowCount(view)) view->currentRow = 0;
      v->stamps = now;
    }
  } else if (ok && f && f->memberCount == v->memberCount) {
    v->rowMap.swap(f->rowMap);
    v->rowNumbers.clear();
    v->highestIds.clear();
    v->goneAbove.clear();
    v->idsLeftOut = false;
    view->viewRowCount = fresh->viewRowCount;
    if (view->currentRow > view->viewRowCount) view->currentRow = 0;
    v->stamps = now;
  } else {
    ok = 0;
  }
  if (fresh) CloseTable(fresh);
  g_refreshing = false;
  return ok;
}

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
  TableEvents().storageRowsRenumbered.Add(ViewsFollowRenumberedRows);
  TableEvents().storageRowsChanged.Add(ViewsFollowGoneRows);
}

}  // namespace cv

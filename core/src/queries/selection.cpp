// The current selection: a set of row ids of one storage (the object member of the table
// through which the rows were selected), and that table. A Select makes its result the
// selection's table with all of its rows; rows selected one at a time leave the table
// standing for more rows than are selected, so the name "Selection" then makes a query
// table of exactly the selected rows. An unnamed result is named "Query<n>" the first
// time the selection is used by name, and closed when the selection moves on from it.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "dialogs/table_lists.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "queries/query_internal.h"
#include "queries/selected_rows.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "tables/table_hooks.h"

namespace cv {

namespace {

struct SelectionState {
  TableRecord *table = nullptr;
  TableStorage *base = nullptr;
  SelectedRows rows;
  bool stale = false;   // rows changed one by one since the table stood for them
};
SelectionState g_selection;
ListenerList<TableStorage *, TableStorage *, std::int32_t> g_changeListeners;
SelectionHandlersHook g_handlersHook = nullptr;
int g_changeNesting = 0;   // a change made inside another tells once, at the outer end

// What the programs' handlers hear of the change being made: the last rows that changed
// (code 0: no row changed). A replacement is a clearing and then a selection; the
// handlers hear of the selection, which is what the change leaves behind.
struct SelectionNotice {
  int code = 0;
  std::int32_t row = 0;
};
SelectionNotice g_notice;

// Rows that changed state: count of them and the first, selected or deselected.
// Rows dropped because their table is being closed are not told: the handlers would run
// while the table's record is half taken apart.
void NoteChangedRows(bool selected, std::uint32_t count, std::int32_t first) {
  if (count == 0 || TableCloseUnderway()) return;
  if (count == 1) g_notice = SelectionNotice{selected ? kSelectionOneSelected : kSelectionOneDeselected, first};
  else g_notice = SelectionNotice{selected ? kSelectionManySelected : kSelectionManyDeselected, 0};
}

// Brackets a change of the selection: the listeners hear of it once, when the outermost
// change ends: the windows with the storage selected before and after, then the
// programs' handlers with the rows that changed.
struct SelectionChange {
  TableStorage *before;
  std::int32_t row;
  explicit SelectionChange(std::int32_t changedRow = -1) : before(g_selection.base), row(changedRow) {
    if (g_changeNesting++ == 0) g_notice = SelectionNotice{};
  }
  ~SelectionChange() {
    if (--g_changeNesting != 0) return;
    g_changeListeners.Notify(before, g_selection.rows.Held() ? g_selection.base : nullptr, row);
    const SelectionNotice notice = g_notice;
    g_notice = SelectionNotice{};
    if (notice.code && g_handlersHook) g_handlersHook(notice.code, notice.row);
  }
  SelectionChange(const SelectionChange &) = delete;
  SelectionChange &operator=(const SelectionChange &) = delete;
};

TableStorage *ObjectMemberOf(const TableRecord *t) {
  if (!t || t->memberCount < 1) return nullptr;
  int m = t->objectMember;
  if (m < 1 || m > t->memberCount) m = t->memberCount;
  return t->members[m - 1];
}

void Forget() {
  if (g_selection.rows.Held()) NoteChangedRows(false, g_selection.rows.Count(), g_selection.rows.First());
  g_selection.rows.Free();
  g_selection.table = nullptr;
  g_selection.base = nullptr;
  g_selection.stale = false;
}

// A view of the selected rows of the selection's table.
TableRecord *MakeSelectionQuery() {
  TableRecord *owner = g_selection.table;
  if (!owner || !g_selection.base) return nullptr;
  TableRecord *q = nullptr;
  if (!falloc2(sizeof(TableRecord), &q, nullptr)) return nullptr;
  auto *state = new (std::nothrow) QueryViewState;
  if (!state) {
    ffree2(&q);
    return nullptr;
  }
  q->userOpen = 1;
  q->tableType = owner->tableType;
  q->access = owner->access;
  q->sourceTableCount = 1;
  q->sourceTables[0] = owner;
  q->memberCount = owner->memberCount;
  for (int m = 0; m < owner->memberCount; ++m) q->members[m] = owner->members[m];
  q->objectMember = owner->objectMember;
  state->memberCount = q->memberCount;
  // Each selected id of the base storage, with the other members of the first owner row
  // that holds it.
  SelectedRows::Cursor cursor;
  for (std::int32_t id = g_selection.rows.Next(true, &cursor); id >= 0; id = g_selection.rows.Next(false, &cursor)) {
    const std::int32_t row = RowIdToRowNumber(owner, id, g_selection.base);
    if (row < 1) continue;
    for (int m = 0; m < owner->memberCount; ++m) {
      std::int32_t memberId = id;
      if (owner->members[m] != g_selection.base)
        memberId = owner->storageClass == kClassView ? 0 : row;
      if (owner->storageClass == kClassView) {
        QueryViewState *v = ViewStateOf(owner);
        memberId = v->rowMap.At(static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(v->memberCount) +
                                static_cast<std::size_t>(m));
      }
      if (!state->rowMap.push_back(memberId)) {
        delete state;
        ffree2(&q);
        return nullptr;
      }
    }
  }
  q->viewState = state;
  q->viewRowCount = static_cast<std::int32_t>(state->rowMap.size() / static_cast<std::size_t>(state->memberCount ? state->memberCount : 1));
  q->storageClass = kClassView;
  q->evaluation = 2;
  if (owner->columnCount > 0 &&
      falloc2(static_cast<std::uint32_t>(owner->columnCount * sizeof(ColumnInfo)), &q->columns, nullptr)) {
    for (int c = 0; c < owner->columnCount; ++c)
      if (CopyColumnInfo(&q->columns[c], &owner->columns[c])) q->columnCount = c + 1;
  }
  MakeQueryTableName(q->name);
  if (!RegisterOpenTable(q)) {
    CloseTable(q);
    return nullptr;
  }
  return q;
}

TableRecord *SelectionTableHook() {
  if (!g_selection.table || !g_selection.rows.Held()) return nullptr;
  return ResolveSelectionTable();
}

void ClearSelectionOfStorageHook(TableStorage *storage) {
  if (g_selection.base && g_selection.base == storage) ClearSelection();
}

void SelectionTableClosingHook(TableRecord *table) {
  if (table && g_selection.table == table) Forget();
}

// The selection's part in edits and in the object operations: the base table its row
// ids belong to, and those rows.
TableRecord *SelectionBaseTableHook() {
  if (!g_selection.rows.Held() || !g_selection.base) return nullptr;
  return GetOwnerTable(g_selection.base);
}

void DeselectRowsHook(TableRecord *table, const RowIdList *rows) {
  if (!g_selection.rows.Held() || !rows || ObjectMemberOf(table) != g_selection.base) return;
  SelectionChange change;
  RowIdCursor cursor{};
  std::uint32_t removed = 0;
  std::int32_t first = 0;
  for (std::int32_t id = RowIdListNext(rows, 1, &cursor); id >= 0; id = RowIdListNext(rows, 0, &cursor)) {
    if (!g_selection.rows.Contains(id)) continue;
    g_selection.rows.Remove(id);
    if (removed++ == 0) first = id;
  }
  NoteChangedRows(false, removed, first);
  g_selection.stale = true;
}

// A save renumbered the rows of a storage by leaving the rows `leftOut` (ascending) out:
// the selected rows of that storage take their new ids, and those left out are deselected.
void SelectionFollowsRenumberedRows(TableStorage *storage, const std::int32_t *leftOut, std::size_t count) {
  if (!g_selection.rows.Held() || !storage || storage != g_selection.base || !leftOut || !count) return;
  SelectionChange change;
  std::vector<std::int32_t> kept;
  std::uint32_t removed = 0;
  std::int32_t first = 0;
  SelectedRows::Cursor cursor;
  for (std::int32_t id = g_selection.rows.Next(true, &cursor); id >= 0; id = g_selection.rows.Next(false, &cursor)) {
    const std::int32_t *at = std::lower_bound(leftOut, leftOut + count, id);
    if (at != leftOut + count && *at == id) {
      if (removed++ == 0) first = id;
      continue;
    }
    kept.push_back(id - static_cast<std::int32_t>(at - leftOut));
  }
  SelectedRows moved;
  if (!moved.Reset() || !moved.AddAscending(kept.data(), kept.size())) {
    // The new ids cannot be held: nothing selected rather than other rows.
    Forget();
    return;
  }
  g_selection.rows.Swap(&moved);
  NoteChangedRows(false, removed, first);
  if (removed) g_selection.stale = true;
}

int SelectedRowsHook(TableRecord **table, RowIdList *rows) {
  *table = SelectionBaseTableHook();
  *rows = nullptr;
  if (!*table) return 0;
  return g_selection.rows.CopyTo(rows) ? 1 : 0;
}

}  // namespace

TableRecord *GetSelectionTable() { return g_selection.rows.Held() ? g_selection.table : nullptr; }

std::uint32_t SelectedRowCount() { return g_selection.rows.Held() ? g_selection.rows.Count() : 0; }

int TableHoldsSelection(const TableRecord *table) {
  return table && g_selection.rows.Held() && g_selection.rows.Count() > 0 && ObjectMemberOf(table) == g_selection.base;
}

int IsRowSelected(const TableRecord *table, std::int32_t rowId) {
  if (!g_selection.rows.Held() || ObjectMemberOf(table) != g_selection.base) return 0;
  return g_selection.rows.Contains(rowId) ? 1 : 0;
}

ListenerList<TableStorage *, TableStorage *, std::int32_t> &SelectionChangeListeners() { return g_changeListeners; }
void SetSelectionHandlersHook(SelectionHandlersHook hook) { g_handlersHook = hook; }

void ClearSelection() {
  if (!g_selection.table && !g_selection.rows.Held()) return;
  SelectionChange change;
  TableRecord *old = g_selection.table;
  Forget();
  // A result that was never given a name goes with the selection.
  if (old && !old->name[0] && !TableCloseNesting()) CloseTable(old);
}

namespace {

// Adds the rows first..last of the storage that it has (run by run): a row deleted in its
// file or by its pending edits is not there to select. 0 when the list could not grow or
// the file could not be read.
int AddRowsThere(SelectedRows *list, TableStorage *storage, std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> gone;
  if (!ListRowsGone(storage, first, last, &gone)) return 0;
  std::int32_t run = first;
  for (const std::int32_t id : gone) {
    if (id > run && !list->AddRange(run, id - 1)) return 0;
    run = id + 1;
  }
  return run > last || list->AddRange(run, last);
}

}  // namespace

int SelectAllRowsOf(TableRecord *table) {
  if (!table) return 0;
  SelectionChange change;
  if (g_selection.table != table) ClearSelection();
  // The rows of the same table selected anew: the handlers hear of the new rows.
  g_selection.table = table;
  g_selection.base = ObjectMemberOf(table);
  if (!g_selection.rows.Reset()) return 0;
  const std::int32_t rows = GetTableRowCount(table);
  if (QueryViewState *v = ViewStateOf(table)) {
    int m = table->objectMember;
    if (m < 1 || m > table->memberCount) m = table->memberCount;
    // The ids in ascending order, added a block at a time: one id at a time in the row
    // map's order (an ordered result's is any order) would cost a move of the list for
    // each. A result that holds much of its table is put in order by marking each id in a
    // map of one bit per id, which takes no sort and no list of the result's ids; a few
    // rows of a large table are sorted instead, so that a map as large as the table is not
    // made for them. The map is then kept as the selection itself where it is smaller than
    // the list of the same ids (many ids in short runs: half the rows of a table, found
    // by a join in no order of theirs).
    const auto idAt = [&](std::int32_t r) {
      return v->rowMap.At(static_cast<std::size_t>(r) * static_cast<std::size_t>(v->memberCount) +
                          static_cast<std::size_t>(m - 1));
    };
    std::int32_t highest = -1;
    std::size_t count = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::int32_t id = idAt(r);
      if (id < 0) continue;
      ++count;
      highest = std::max(highest, id);
    }
    std::vector<std::int32_t> ids;
    if (highest >= 0 && static_cast<std::size_t>(highest) + 1 <= count * 8) {
      std::vector<std::uint64_t> marked(static_cast<std::size_t>(highest) / 64 + 1, 0);
      for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t id = idAt(r);
        if (id >= 0) marked[static_cast<std::size_t>(id) / 64] |= std::uint64_t{1} << (id % 64);
      }
      if (!g_selection.rows.TakeMarks(std::move(marked))) return 0;
    } else {
      ids.reserve(count);
      for (std::int32_t r = 0; r < rows; ++r)
        if (const std::int32_t id = idAt(r); id >= 0) ids.push_back(id);
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    if (!ids.empty() && !g_selection.rows.AddAscending(ids.data(), ids.size())) return 0;
  } else if (rows > 0) {
    AddRowsThere(&g_selection.rows, g_selection.base, 1, rows);
  }
  // A table with deleted rows stands for more rows than are selected: the Selection is
  // then made of the selected ones, as after rows selected one at a time.
  g_selection.stale = !ViewStateOf(table) && g_selection.rows.Count() != static_cast<std::uint32_t>(std::max(rows, 0));
  NoteChangedRows(true, g_selection.rows.Count(), g_selection.rows.First());
  return 1;
}

int InvertSelection() {
  if (!g_selection.rows.Held() || !g_selection.base) return 1;
  TableRecord *owner = GetOwnerTable(g_selection.base);
  if (!owner) return 1;
  const std::int32_t count = GetTableRowCount(owner);
  // Every row id of the base table that is not selected and not deleted, run by run
  // between the selected ones; the selection stays as it was when the list cannot be made.
  SelectedRows inverted;
  if (!inverted.Reset()) return 0;
  bool ok = true;
  std::int32_t next = 1;
  SelectedRows::Cursor cursor;
  for (std::int32_t id = g_selection.rows.Next(true, &cursor); ok && id >= 0 && next <= count;
       id = g_selection.rows.Next(false, &cursor)) {
    if (id > next) ok = AddRowsThere(&inverted, g_selection.base, next, std::min(id - 1, count)) != 0;
    next = std::max(next, id + 1);
  }
  if (ok && next <= count) ok = AddRowsThere(&inverted, g_selection.base, next, count) != 0;
  if (!ok) return 0;
  SelectionChange change;
  TableRecord *old = g_selection.table;
  NoteChangedRows(false, g_selection.rows.Count(), g_selection.rows.First());
  g_selection.rows.Swap(&inverted);
  inverted.Free();
  g_selection.table = owner;
  // The Selection table is made again from the rows when next asked for.
  g_selection.stale = true;
  NoteChangedRows(true, g_selection.rows.Count(), g_selection.rows.First());
  // A result that was never given a name went with the rows it stood for.
  if (old && old != owner && !old->name[0] && !TableCloseNesting()) CloseTable(old);
  return 1;
}

int SelectRow(TableRecord *table, std::int32_t rowId, int mode) {
  if (!table || rowId < 1) return 0;
  SelectionChange change(rowId);
  TableStorage *base = ObjectMemberOf(table);
  if (g_selection.base != base || !g_selection.rows.Held()) {
    ClearSelection();
    g_selection.table = table;
    g_selection.base = base;
    if (!g_selection.rows.Reset()) return 0;
  } else if (g_selection.table != table) {
    // A row added through another table than the one the selection stands on (which may be
    // the query of the rows selected until now, holding only those): the selection then
    // stands on the base table, which holds them all.
    TableRecord *owner = GetOwnerTable(base);
    g_selection.table = owner ? owner : table;
  }
  // A row already in the state asked for changes nothing the handlers hear of.
  const bool was = g_selection.rows.Contains(rowId);
  const int ok = (mode ? g_selection.rows.Add(rowId) : g_selection.rows.Remove(rowId)) ? 1 : 0;
  if (ok && was != (mode != 0)) NoteChangedRows(mode != 0, 1, rowId);
  g_selection.stale = true;
  return ok;
}

TableRecord *ResolveSelectionTable() {
  if (!g_selection.table || !g_selection.rows.Held()) return nullptr;
  if (!g_selection.stale) {
    if (!g_selection.table->name[0]) MakeQueryTableName(g_selection.table->name);
    return g_selection.table;
  }
  TableRecord *q = MakeSelectionQuery();
  if (!q) return nullptr;
  g_selection.table = q;
  g_selection.stale = false;
  // As every query result, the Selection starts at its first row (past its end when no
  // row is selected): its columns never read a row the rows changed left behind.
  FetchRow(q, kFetchRow, 1);
  return q;
}

namespace {

// Reads the selected rows through a cursor on the base table their ids belong to, handing
// each object read to fn until it answers false; rows the cursor does not give back
// (deleted ones) are skipped. Answers false when the cursor could not be opened.
template <typename Fn>
bool ForEachReadableSelectedRow(Fn fn) {
  TableRecord *owner = g_selection.base ? GetOwnerTable(g_selection.base) : nullptr;
  if (!owner || !g_selection.rows.Held()) return false;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, owner)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  if (!NewObject(&handle, &object, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return false;
  }
  SelectedRows::Cursor ids;
  for (std::int32_t id = g_selection.rows.Next(true, &ids); id >= 0; id = g_selection.rows.Next(false, &ids)) {
    if (id < 1 || !RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 0, object)) continue;
    if (!fn(object)) break;
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return true;
}

}  // namespace

int CountSelectedRowsCapped(int cap) {
  if (!g_selection.rows.Held() || cap <= 0) return 0;
  int count = 0;
  if (!ForEachReadableSelectedRow([&](const ObjectRecord *) { return ++count < cap; })) return 0;
  return count;
}

int GetSelectionSimpleFlag() {
  if (!g_selection.rows.Held() || g_selection.rows.Count() == 0) return 1;
  int count = 0;
  bool simple = false;
  if (!ForEachReadableSelectedRow([&](const ObjectRecord *o) {
        simple = o->type >= kObjPoint && o->type <= kObjRegion;
        return ++count < 2;
      }))
    return 0;
  // Nothing readable is selected (every selected row deleted): as nothing selected.
  if (count == 0) return 1;
  return count == 1 && simple ? 1 : 0;
}

namespace {

// A query result that holds exactly the rows it was made of: a view with a row map, one
// standing for all rows of its table, or a grouped result (a table of its own rows).
bool IsFixedQueryResult(const TableRecord *t) {
  return t->storageClass == kClassView || t->storageClass == kClassAllRows ||
         (t->storageClass == kClassBase && IsQueryResultTable(t));
}

// "Selection" in the dialogs' table lists: offered while rows of an ordinary table are
// selected, never for an emptied selection or one of a raster, seamless or special table.
// A named query result whose rows are still the ones selected is listed under its own
// name, and "Selection" would only be it again: it is offered once rows were picked or
// dropped one by one since, when it stands for a new query of those rows. Filling a list
// makes no table: the Selection is made of the rows when a statement names it.
DialogTable UsableSelectionForLists() {
  TableRecord *t = g_selection.table;
  if (!t || !g_selection.rows.Held() || g_selection.rows.Count() == 0) return nullptr;
  if (t->name[0] && !g_selection.stale && IsFixedQueryResult(t)) return nullptr;
  return t->tableType == kTableOrdinary ? t : nullptr;
}

}  // namespace

void InstallSelectionHooks() {
  TableListProvider lists = GetTableListProvider();
  lists.selectionTable = UsableSelectionForLists;
  SetTableListProvider(lists);
  TableEngineHooks h = GetTableEngineHooks();
  h.selectionTable = SelectionTableHook;
  h.clearSelectionOfStorage = ClearSelectionOfStorageHook;
  h.selectionTableClosing = SelectionTableClosingHook;
  SetTableEngineHooks(h);
  EditSelectionHooks e;
  e.selectionBaseTable = SelectionBaseTableHook;
  e.deselectRows = DeselectRowsHook;
  e.selectedRows = SelectedRowsHook;
  e.clearSelection = ClearSelection;
  SetEditSelectionHooks(e);
  TableEvents().storageRowsRenumbered.Add(SelectionFollowsRenumberedRows);
}

}  // namespace cv

// The row cursor: the one way the rest of the system walks the objects of a table's rows.
// It merges the object store of the table's storage with the object store of its pending
// edits: a changed or added row is read from the edit store, a deleted row is not
// returned, every other row comes from the main store. A scan returns the unedited rows in
// the main store's order, then the edited ones in the edit store's order.
#include <cstring>

#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

// Without an edit store or an installed hook each row counts as unedited, so the callers take it
// from the main store.
int EditState(const RowCursor *c, std::uint32_t rowId) {
  const EditRowHooks &h = GetEditRowHooks();
  if (!c->editStore || !h.rowEditState) return kRowUnedited;
  return h.rowEditState(c->editStore, rowId);
}

}  // namespace

// Returns 1 for a table without a storage too: no flag is set then, so reads find nothing and
// closing has nothing to undo. 0 means only that there was no cursor or that the use of the main
// store could not begin.
int InitRowCursor(RowCursor *c, TableRecord *table) {
  if (!c) return 0;
  std::memset(c, 0, sizeof *c);
  c->table = c->viewTable = table;
  if (!table) return 1;
  TableStorage *s = GetTableSourceRecord(table);
  if (!s) return 1;
  c->storage = c->storage2 = s;
  c->mainStore = &s->objects;
  if (s->editStore) {
    c->editStore = c->editStore2 = s->editStore;
    const EditRowHooks &h = GetEditRowHooks();
    if (h.editObjectStore) c->editObjects = h.editObjectStore(s->editStore);
  }
  if (!BeginObjectStoreUse(c->mainStore, 1)) return 0;
  // Set only once the use has begun, since RowCursorClose ends exactly what the flags record.
  c->flags |= kCursorStoreUsed;
  if (table->storageClass == kClassView) {
    c->flags |= kCursorView;
    c->viewRow = 0;
    if (AcquireTable(table)) c->flags |= kCursorTableHeld;
  }
  return 1;
}

namespace {

struct SearchArgs {
  long window = 0;
  int inflate = 0;
  const CoordTransform *display = nullptr;
};

}  // namespace

// Without a rectangle both stores are read whole; with one, both are searched with the same
// arguments. A step that fails closes the cursor here, so the caller has nothing left to close.
static int OpenSessions(RowCursor *c, TableRecord *table, const IntRect *rect,
                        const SearchArgs &a = SearchArgs{}) {
  if (!InitRowCursor(c, table)) {
    RowCursorClose(c);
    return 0;
  }
  if (c->mainStore) {
    int ok = rect ? BeginObjectSearchInWindow(&c->mainSession, c->mainStore, rect, a.window,
                                            a.inflate, a.display)
                  : BeginObjectRead(&c->mainSession, c->mainStore);
    if (!ok) {
      RowCursorClose(c);
      return 0;
    }
    c->flags |= kCursorMainRead;
  }
  if (c->editObjects) {
    int ok = rect ? BeginObjectSearchInWindow(&c->editSession, c->editObjects, rect, a.window,
                                            a.inflate, a.display)
                  : BeginObjectRead(&c->editSession, c->editObjects);
    if (!ok) {
      RowCursorClose(c);
      return 0;
    }
    c->flags |= kCursorEditRead;
  }
  return 1;
}

int RowCursorOpen(RowCursor *c, TableRecord *table) { return OpenSessions(c, table, nullptr); }

int RowCursorOpenSearch(RowCursor *c, TableRecord *table, const IntRect *rect) {
  // Returns before the cursor is touched: it is not cleared, so it must not be closed on the
  // strength of this call.
  if (!rect) return 0;
  return OpenSessions(c, table, rect);
}

int RowCursorOpenSearchInWindow(RowCursor *c, TableRecord *table, const IntRect *rect,
                                long window, int inflate, const CoordTransform *display) {
  if (!rect) return 0;
  return OpenSessions(c, table, rect, SearchArgs{window, inflate, display});
}

int RowCursorReadRow(RowCursor *c, std::uint32_t rowId, int withData, ObjectRecord *object) {
  if (!c || !object) return 0;
  int state = EditState(c, rowId);
  if (state == kRowEdited && (c->flags & kCursorEditRead))
    return ReadObjectOfRow(&c->editSession, rowId, withData, object);
  // A deleted row stops here, before the main store is asked for the object it may still keep.
  if (!(c->flags & kCursorMainRead) || state == kRowDeleted) return 0;
  return ReadObjectOfRow(&c->mainSession, rowId, withData, object);
}

// Example: the main store holds rows 1, 2 and 3, row 2 is edited and row 3 deleted. The calls
// return row 1, then row 2 from the edit store, then 0. Skipped rows are read into the object as
// well, so its contents mean nothing after a 0.
int RowCursorNext(RowCursor *c, int withData, ObjectRecord *object) {
  if (!c || !object) return 0;
  if (c->flags & kCursorView) {
    // The view's rows come from its row map through the query layer.
    TableRecord *view = c->viewTable;
    const std::int32_t rows = view ? GetTableRowCount(view) : 0;
    // viewRow starts at 0 and is raised before use, so the first row tried is 1. Rows without an
    // id or an object are passed over: of three rows with no object in the second, the calls give
    // 1, 3, then 0.
    while (++c->viewRow <= rows) {
      std::int32_t id = RowNumberToRowId(view, c->viewRow);
      if (id > 0 && RowCursorReadRow(c, static_cast<std::uint32_t>(id), withData, object)) return 1;
    }
    // Keeps the position one past the end, however often a finished scan is called again.
    c->viewRow = rows + 1;
    return 0;
  }
  if (c->flags & kCursorMainRead) {
    while (ReadNextObject(&c->mainSession, withData, object)) {
      if (EditState(c, object->rowId) == kRowUnedited) return 1;
    }
  }
  if (c->flags & kCursorEditRead) return ReadNextObject(&c->editSession, withData, object);
  return 0;
}

// Undoes the opening in reverse: the read sessions end before the use of the store they read. The
// final clearing drops all flags, so a second close does nothing.
void RowCursorClose(RowCursor *c) {
  if (!c) return;
  if (c->flags & kCursorEditRead) EndObjectRead(&c->editSession);
  if (c->flags & kCursorMainRead) EndObjectRead(&c->mainSession);
  if ((c->flags & kCursorStoreUsed) && c->mainStore) EndObjectStoreUse(c->mainStore);
  if ((c->flags & kCursorTableHeld) && c->viewTable) ReleaseTable(c->viewTable);
  std::memset(c, 0, sizeof *c);
}

// Looks at the stores' counters, not at the edit state of rows: an object whose row a pending edit
// deleted still counts while its store counts it. True therefore means that a scan may meet such
// objects, not that it will.
static bool Holds(const RowCursor *c, std::uint32_t (*count)(const ObjectStore *)) {
  if (!c) return false;
  return (c->mainStore && count(c->mainStore) > 0) || (c->editObjects && count(c->editObjects) > 0);
}

int RowCursorHoldsRegions(const RowCursor *c) { return Holds(c, GetStoreRegionCount); }
int RowCursorHoldsLines(const RowCursor *c) { return Holds(c, GetStoreLineCount); }
int RowCursorHoldsPoints(const RowCursor *c) { return Holds(c, GetStorePointCount); }

// Reaches only sessions already open, so it must follow a successful open; closing the cursor
// forgets the filter.
void RowCursorSetFilter(RowCursor *c, MapRectFilter filter, void *context) {
  if (!c) return;
  if (c->flags & kCursorMainRead) SetObjectReadFilter(&c->mainSession, filter, context);
  if (c->flags & kCursorEditRead) SetObjectReadFilter(&c->editSession, filter, context);
}

// The main session answers for both, as the setter gives them the same filter.
void RowCursorGetFilter(const RowCursor *c, MapRectFilter *filter, void **context) {
  if (filter) *filter = c ? c->mainSession.filter : nullptr;
  if (context) *context = c ? c->mainSession.filterContext : nullptr;
}

}  // namespace cv

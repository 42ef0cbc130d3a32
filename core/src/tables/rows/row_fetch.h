// Rows of open tables: the current row of a table, moved by FetchRow and read from the
// column buffers of its storages; row numbers of a table and row ids of its members; the
// engine of the Fetch statement with the running programs' bookmarks; the row cursor that
// walks the objects of a table's rows; and the binding of column names in expressions to
// the current row.
//
// Base tables are read here (a row number is the row id of the storage). Views and joins
// belong to the query layer, which installs how their rows are put together
// (RowShapeHooks); until then they fail with "not available yet". Pending edits are read
// through the edit-store interface (EditRowHooks); without an edit layer no row has one.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/table_record.h"

namespace cv {

struct StyleList;

// Edit states of a row.
enum RowEditState : int {
  kRowUnedited = 0,
  kRowEdited = 12,    // changed or added: its object is in the edit store
  kRowDeleted = 13,
};

// What the edit layer answers about pending edits. Null members: no edits.
struct EditRowHooks {
  // Reads the row from the storage's edit store into its column buffers: 1 the row was
  // read there, 0 it is deleted there, -1 the edit store does not know the row.
  int (*readEditStoreRow)(TableStorage *storage, std::int32_t rowId) = nullptr;
  // kRowUnedited, kRowEdited or kRowDeleted.
  int (*rowEditState)(void *editStore, std::uint32_t rowId) = nullptr;
  // The object store of the edit store, or null.
  ObjectStore *(*editObjectStore)(void *editStore) = nullptr;
};
void SetEditRowHooks(const EditRowHooks &hooks);
const EditRowHooks &GetEditRowHooks();

// What the query layer does for views and joins (storage classes 2 and 3). Null members:
// "not available yet".
struct RowShapeHooks {
  // Loads the row at the position into the member storages; *rowId the row id given back.
  int (*fetchRow)(TableRecord *table, std::int32_t position, std::int32_t *rowId) = nullptr;
  std::int32_t (*rowIdToRowNumber)(TableRecord *table, TableStorage *member,
                                   std::int32_t rowId) = nullptr;
  std::int32_t (*rowNumberToRowId)(TableRecord *table, TableStorage *member,
                                   std::int32_t row) = nullptr;
};
void SetRowShapeHooks(const RowShapeHooks &hooks);

// Modes of FetchRow.
enum FetchMode : int {
  kFetchNext = 1,
  kFetchPrev = 2,
  kFetchFirst = 3,   // before the first row
  kFetchLast = 4,    // after the last row
  kFetchRow = 5,
};

// Positions the table and loads the row. Outputs are optional and cleared first. Result
// nonzero when the row was loaded. Passing either end gives 0 and *pastEnd, never an
// error; the buffers are then cleared (modes 3 and 4 keep them).
int FetchRow(TableRecord *table, int mode, std::int32_t row, std::int32_t *rowId = nullptr,
             int *selected = nullptr, int *pastEnd = nullptr);
// Loads a row for a pass over a table's rows: 1 loaded; 0 a row with nothing to read (a
// deleted row), which the pass goes past; -1 a row whose read failed with an error (a
// damaged line of a text file, a record the file no longer has), which ends the pass, or
// what it makes (a copy, a result, inserted rows) would lack the row without a word.
int FetchRowOfPass(TableRecord *table, std::int32_t row);
int FetchRowById(TableRecord *table, std::int32_t rowId);
// The current row id of the table's object member (or last member), and that storage.
std::int32_t GetCurrentRowId(const TableRecord *table, TableStorage **storage);
std::int32_t RowNumberToRowId(TableRecord *table, std::int32_t row);
std::int32_t RowIdToRowNumber(TableRecord *table, std::int32_t rowId, TableStorage *member);
// Fills the storage's column buffers with the row (the edit store first).
int ReadRowValues(TableStorage *storage, std::int32_t rowId);
// Adds to `gone`, ascending, the rows first..last the storage does not have: deleted among
// its pending edits, or marked deleted in its local file or memory table (read without
// their values). The rows of other sources are theirs to tell, and count as there unless
// their edits deleted them. 0 when the file could not be read.
int ListRowsGone(TableStorage *storage, std::int32_t first, std::int32_t last, std::vector<std::int32_t> *gone);
void ClearMemberColumnValues(TableRecord *table);
int IsLiveRemoteBaseTable(const TableRecord *table);

// Queries (views and tables standing for all rows of one table) read their rows into the
// storages of their base tables, which every other table over the same storage reads into
// too: such a table's current row is its own, whatever its storages hold now.
int TableKeepsOwnRow(const TableRecord *table);
// The value of a column (0-based, kColumnRowId or kColumnObject) of the table at its own
// current row (none past either end: an empty value, RowID 0, no object). When the
// storages hold another row the table's row is read into buffers of this read alone: the
// storages keep their row. The object is a row object read when it is used (at the row
// the table stands on then), through the row source OwnRowObjectSource gives.
int ReadOwnRowValue(TableRecord *table, int column, Value *out);

// Row sources (what a row-object value reads): a table, whose object is that of the row
// its storages hold (a scan loads each row first), or a table's own-row source, whose
// object is that of the table's own current row (no object when it stands on no row).
void *OwnRowObjectSource(TableRecord *table);
// The table of a row source, and (ownRow, optional) whether it reads the table's own row.
TableRecord *RowSourceTable(void *source, bool *ownRow);
// The row id, in the table's object member, of the row whose object the source reads.
std::int32_t RowSourceObjectRowId(void *source);

// The type name of the object of the table's current row, and a copy when asked (the
// caller frees it with FreeObject). Nonzero when the row has an object.
int GetRowObjectTypeName(TableRecord *table, char *text, int size, ObjectHandle *copy);
// The same of the row a row source reads.
int GetRowSourceObjectTypeName(void *source, char *text, int size, ObjectHandle *copy);
// The position of the current row's object when it is a point, read into a record kept
// for these reads (no object is made); 0 when the row holds another kind, or none. With
// system, also the registry index of the system of the table's objects (see
// GetRowObjectSystem).
int GetRowObjectPoint(TableRecord *table, IntPoint *point, int hint = -1, int *system = nullptr);
int GetRowSourceObjectPoint(void *source, IntPoint *point, int hint = -1, int *system = nullptr);
// The registry index of the coordinate system of the table's objects (tried first at hint,
// where it was found before); within a scope of row-object reads looked up once per table.
// 0 when the table has no objects.
int GetRowObjectSystem(TableRecord *table, int hint, int *index);

// The Fetch statement: modes 1 Next, 2 Prev, 3 First, 4 Last, 5 Rec n. 405 for an
// unknown table; 404 when no row loaded and no end was passed.
int FetchTableRow(const char *name, int mode, std::int32_t row);
// Whether the last Fetch of the table passed an end (EOT).
int TableAtEnd(const TableRecord *table);

struct SavedRow {
  TableRecord *table;
  std::int32_t row;
};
void SaveCurrentRow(SavedRow *saved, TableRecord *table);
int RestoreCurrentRow(const SavedRow *saved);

// Bookmarks of running programs: each program (by its identity) keeps the row it left
// each table on, so that programs move through a table from where they left it.
void RestoreBookmarkedRows();
void DropTableBookmarks(TableRecord *table);
void DropProgramBookmarks(void *program);
// The bookmarks a program keeps (all programs' with null).
int ProgramBookmarkCount(void *program);
void SetRowOccurrence(std::int32_t value);

// ---- Row cursor --------------------------------------------------------------------------------

struct RowCursor {
  TableRecord *table;
  TableRecord *viewTable;
  TableStorage *storage;
  TableStorage *storage2;
  void *editStore;
  void *editStore2;
  ObjectStore *mainStore;
  ObjectStore *editObjects;
  ObjectReadSession mainSession;
  ObjectReadSession editSession;
  std::uint32_t flags;       // RowCursorFlags
  std::int32_t viewRow;
};
enum RowCursorFlags : std::uint32_t {
  kCursorStoreUsed = 1,
  kCursorTableHeld = 2,
  kCursorView = 4,
  kCursorMainRead = 8,
  kCursorEditRead = 16,
};

int InitRowCursor(RowCursor *cursor, TableRecord *table);
int RowCursorOpen(RowCursor *cursor, TableRecord *table);
int RowCursorOpenSearch(RowCursor *cursor, TableRecord *table, const IntRect *rect);
// A search of a window's layer: both scans widened as BeginObjectSearchInWindow does.
int RowCursorOpenSearchInWindow(RowCursor *cursor, TableRecord *table, const IntRect *rect,
                                long window, int inflate, const CoordTransform *display);
int RowCursorReadRow(RowCursor *cursor, std::uint32_t rowId, int withData, ObjectRecord *object);
int RowCursorNext(RowCursor *cursor, int withData, ObjectRecord *object);
void RowCursorClose(RowCursor *cursor);
int RowCursorHoldsRegions(const RowCursor *cursor);
int RowCursorHoldsLines(const RowCursor *cursor);
int RowCursorHoldsPoints(const RowCursor *cursor);
void RowCursorSetFilter(RowCursor *cursor, MapRectFilter filter, void *context);
void RowCursorGetFilter(const RowCursor *cursor, MapRectFilter *filter, void **context);

// Fills a style list with the distinct styles of the objects of the cursor's table (the
// cursor opened with RowCursorOpen and left open). A table without pending edits whose
// store's style tables stand for its objects, and a list that asks for no sample texts,
// are served from the style tables without reading objects; otherwise the objects are read
// under the progress meter. The list is finished; 1 when it holds entries.
int CollectTableStyles(RowCursor *cursor, StyleList *list);

// Installs the row fetch, the column binding of expressions and the row objects of values.
void InstallRowHooks();

}  // namespace cv

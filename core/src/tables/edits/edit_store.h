// The store of pending edits of a base table, and the undo of the last table operation.
//
// Every base table that is changed and not yet saved keeps its changes beside the table,
// never in the table's own files: changed and new rows are held in the store's own data
// (one record of column values per location), and a row-state index records, per row,
// whether it was written, deleted or appended and at which location its values lie.
// Objects of changed rows live in the store's own object store. Readers ask the store
// first (ReadRowValues and the row cursor go through EditRowHooks, which this layer
// installs), so every reader sees the table as the edits left it. Saving copies the store
// into the table's files (row_edit.h: SaveTableEdits); discarding drops it.
//
// The same machinery records the inverse of each change of the most recent table
// operation, bounded by a row budget and a byte budget, and RunUndo applies them; an undo
// records its own inverse, so running it again redoes the change.
//
// Row-state key: 5 bytes, the row number as a 32-bit big-endian number with its top bit
// inverted, then one state byte; keys sort by row, then by state.
#pragma once

#include <cstdint>

#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv {

struct EditStore;

// States of the row-state index.
enum RowEntryState : std::uint8_t {
  kEntryRowLowest = 1,     // search bound: the lowest state of a row
  kEntryRowWritten = 2,    // the row's new values are in the store
  kEntryRowDeleted = 3,
  kEntryRowAppended = 4,   // appended while the store exists
  kEntryObjectLowest = 11, // search bound below the object states
  kEntryObjectWritten = 12,
  kEntryObjectDeleted = 13,
  kEntryFreeLocation = 127,  // with row 0: a location of the data that can be reused
};

// Change kinds of ApplyRowEdit (the same numbers).
enum RowEditKind : int {
  kEditWriteRow = 2,
  kEditDeleteRow = 3,
  kEditAppendRow = 4,
  kEditStoreObject = 12,
  kEditDeleteObject = 13,
};

// Kinds of table operation: what the undo command names ("Undo Combine").
enum TableOperationKind : int {
  kOperationEdit = 1,
  kOperationUpdate = 2,
  kOperationDelete = 3,
  kOperationInsert = 4,
  kOperationReshape = 5,
  kOperationMove = 6,
  kOperationNewObject = 7,
  kOperationEraseOutside = 10,
  kOperationCombine = 11,
  kOperationOverlayNodes = 12,
  kOperationBuffer = 13,
  kOperationAddNode = 14,
  kOperationDeleteNode = 15,
  kOperationSplit = 16,
  kOperationErase = 17,
  kOperationClean = 18,
  kOperationSnap = 19,
  kOperationVoronoi = 20,
  kOperationDisaggregate = 21,
  kOperationPolylineSplit = 22,
  kOperationSmooth = 25,
  kOperationUnsmooth = 26,
  kOperationConvert = 27,
  kOperationAlign = 28,
};

constexpr int kRowStateKeySize = 5;
void MakeRowStateKey(std::uint32_t row, std::uint8_t state, std::uint8_t key[kRowStateKeySize]);
void ReadRowStateKey(const std::uint8_t key[kRowStateKeySize], std::uint32_t *row,
                     std::uint8_t *state);

// ---- The store --------------------------------------------------------------------------------

// Called before each change (operation kind 0: a change inside an operation already
// started, e.g. an undo). Creates the store when needed, starts the undo recording of
// the operation (unless the table's undo is off) and stamps the table changed.
int MarkTableEdited(TableStorage *storage, int operationKind);
// A table operation made of several changes (an Objects statement that deletes the rows
// it combined and appends their result, an Insert whose row gets an object) is one undo:
// the first change inside it starts the recording of the operation's kind, and every
// later change joins that recording whatever kind its own engine would start. A table in
// fast edit mode is saved once, when the outermost operation ends. Operations nest; only
// the outermost one counts. An operation that changes a second table keeps no undo at all:
// the undo of one of the tables would leave the other half changed.
void BeginTableOperation(int operationKind);
// Ends the operation begun last; `ok` is its result so far, the result is that and the
// fast-edit save.
int EndTableOperation(int ok);
// Whether a table operation is open (a change made now joins it).
int InTableOperation();
// A storage going away (its table closed) leaves the open operations and the undo status.
void ForgetStorageInOperations(TableStorage *storage);
class TableOperationScope {
 public:
  explicit TableOperationScope(int operationKind) { BeginTableOperation(operationKind); }
  ~TableOperationScope() {
    if (!ended_) EndTableOperation(1);
  }
  // Ends the operation with its result (the fast-edit save may still fail).
  int End(int ok) {
    ended_ = true;
    return EndTableOperation(ok);
  }
  TableOperationScope(const TableOperationScope &) = delete;
  TableOperationScope &operator=(const TableOperationScope &) = delete;

 private:
  bool ended_ = false;
};
// Records one change of a row (2 write, 4 append: the values are taken from `values`,
// one FieldDef per column of the storage, e.g. the storage's own buffers) or of its
// object (12: `object`, 13). 1 on success.
int ApplyRowEdit(TableStorage *storage, std::int32_t row, int kind, const FieldDef *values,
                 const ObjectRecord *object);
// The same change of a row's values (kind 2 or 4) given as one value a column, side by side
// (not owned: the store copies what it keeps).
int ApplyRowValues(TableStorage *storage, std::int32_t row, int kind, const Value *values);
// 0 when the row has no object entry, else 12 or 13 (13 also for a deleted row).
int GetRowEditState(const EditStore *store, std::uint32_t row);
// The row's entry state (2, 3 or 4), 0 when none.
int GetRowEntryState(const EditStore *store, std::uint32_t row);
int IsRowAppendedInStore(const EditStore *store, std::uint32_t row);
// The row number of the next appended row: the table's saved rows plus the appended ones
// plus 1.
std::int32_t NextNewRowId(const TableStorage *storage);
// Drops the store of the storage (ends its undo status); nothing when there is none.
void DiscardEditStore(TableStorage *storage);
EditStore *GetEditStore(const TableStorage *storage);
// The rows the table had when the store was made (rows above were appended in the store).
std::int32_t EditStoreSavedRows(const EditStore *store);
// Entries of the row-state index (free locations left out), and locations of the data.
std::int32_t EditStoreEntryCount(const EditStore *store);
std::int32_t EditStoreLocationCount(const EditStore *store);
// The location of the row's values (entry 2 or 4), -1 when none.
std::int32_t EditStoreRowLocation(const EditStore *store, std::uint32_t row);
// Free locations waiting for reuse.
std::int32_t EditStoreFreeLocations(const EditStore *store);
// Makes room at once for the records of a change of up to `rows` rows (rows edited before
// and free locations need none).
void ReserveEditStoreRows(EditStore *store, std::int32_t rows);
// The object part (null when the table has no objects).
ObjectStore *EditStoreObjects(EditStore *store);

// Visits the entries in key order (free locations left out): row, state and location.
// The callback answers 0 to stop; the result is 0 when it stopped.
using EditEntryVisitor = int (*)(std::uint32_t row, std::uint8_t state, std::int32_t location,
                                 void *context);
int ForEachEditEntry(const EditStore *store, EditEntryVisitor visit, void *context);
// Loads the values kept at a location into column buffers (one FieldDef per column).
int LoadEditStoreValues(const EditStore *store, std::int32_t location, FieldDef *columns);
// The values kept at a location, one per column, as the store holds them (null when the
// location holds no row); valid until the values of another location are asked for or the
// store changes (a record of plain values is kept packed and handed out unpacked).
const Value *EditStoreValues(const EditStore *store, std::int32_t location);

// ---- Undo ----------------------------------------------------------------------------------------

// Whether something can be undone (or redone), the table and the kind of the operation,
// and whether the command stands for a redo.
int HasUndoOperation();
TableStorage *UndoTable();
int UndoOperationKind();
int UndoIsRedo();
// The recorded inverse operations (tests and diagnostics).
int UndoQueueLength();
// Budgets left (row budget -1: recording given up).
std::int32_t UndoRowBudget(const EditStore *store);
std::int32_t UndoByteBudget(const EditStore *store);
// The undo budgets a new operation starts with (the preferences give them at start-up).
void SetUndoBudgets(std::int32_t rows, std::int32_t bytes);
// The most rows of an operation the undo keeps.
std::int32_t UndoRowsKept();
// The undo keeps the last operation of at most the row budget's rows (and bytes): past
// them the change goes on without it. A statement that knows how many rows it is about
// to change foretells it before it begins (1 when it will be said, 0 for a table whose
// undo is off or a change within the budget); until EndForetoldUndoLoss the recording
// then gives up without a word, and EndForetoldUndoLoss says it (a warning naming the
// table and the rows) when the statement changed anything: one refused before any row
// changed says nothing of an undo. Any other change that outgrows the budgets says once,
// when the recording gives up, that it cannot be undone.
int ForetellUndoLoss(TableStorage *storage, std::int32_t rows);
void EndForetoldUndoLoss();
// The changes of rows and objects recorded in edit stores so far (a count that only grows).
std::uint64_t RowEditsRecorded();
// "Undo %s" / "Redo %s" with the kind's text.
void OperationStatusText(char *buffer, int size, int kind, int redo);
void StartTableOperationStatus(TableStorage *storage, int kind);
// A change of a table whose undo is off begins: it records nothing and leaves the undo of
// the operation before as it was, but an undo asked for with nothing recorded names it.
void NoteUndoOffOperation(TableStorage *storage);
// Ends the status when it belongs to the storage (null: whatever it belongs to).
void EndTableOperationStatus(TableStorage *storage);
// Applies the recorded inverses; 1 on success, 0 when nothing was recorded or a step failed.
// A table in fast edit mode is saved again at once, and the inverses of the undo (the redo)
// are kept through that save as those of the operation were.
int RunUndo();
// The undo command of the menus (command 201): its text ("Undo", "Undo Update",
// "Redo Update" ...) and whether it is enabled. The menus read both when they refresh.
constexpr int kUndoCommand = 201;
const char *UndoCommandText();
int UndoCommandEnabled();
// What the command does: runs the undo (or redo). With nothing recorded the command is
// disabled: it is refused (kMsgNothingToUndo, or kMsgUndoTurnedOff when the last change
// was to a table whose undo is off) and changes nothing. 0 when it was refused
// or a step of the undo failed.
int RunUndoCommand();

// Sizes the budgets are charged with.
constexpr std::int32_t kUndoOperationBytes = 264;
constexpr std::int32_t kUndoValueBytes = 40;

// Installs the store's answers to the readers (EditRowHooks) and the table engine's edit
// hooks (rollback when a storage goes, unsaved-edit question).
void InstallEditStore();

}  // namespace cv

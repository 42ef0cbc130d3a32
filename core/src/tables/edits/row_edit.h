// Changing the rows of open tables: the update, insert and delete engine, the storing of
// objects into rows, saving (Commit) and discarding (Rollback) the pending edits, and the
// editing target of the object-processing commands.
//
// Every change goes into the edit store of the table's base storage (edit_store.h); only
// SaveTableEdits writes the table's files. A save is all or nothing: the files the save
// changes are first copied into a journal beside the table, the edits are applied, and
// the journal is dropped only when every file is written. A failure at any point puts the
// copies back (and a journal left by a crash is put back when the table next opens), and
// the pending edits stay so that the user can save again or roll back.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/row_id_list.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

struct RowStream;

// Messages (severity 4).
enum RowEditMessage : unsigned {
  // Resource texts of the progress meter.
  kResUpdatingRows = 3231,
  kResDeletingRows = 3232,
  kResInsertingRows = 3234,
  kResSavingEdits = 3227,
  // Our own.
  kResRemoteKind = 45700,            // kind names for 45502
  kResWebServiceKind = 45701,
};

// One column assignment: column number (kColumnObject for the object), and either an
// expression (kind 1, evaluated for each row) or a constant value (kind 2).
enum AssignmentKind : int { kAssignExpression = 1, kAssignConstant = 2 };
struct ColumnAssignment {
  int column;
  int kind;
  const ExpressionCode *code;
  Value value;
};

// ---- The row operation runner -------------------------------------------------------------------

struct CoordTransform;
struct RowOperation;
struct AssignmentWork;
using RowOperationStep = int (*)(RowOperation *op);
struct RowOperation {
  TableRecord *table;             // the rows visited (inserts: the target)
  TableStorage *target;           // the storage whose edit store takes the edits
  const ColumnAssignment *assignments;
  int assignmentCount;
  TableRecord *source;            // inserts copied from another table
  std::int32_t currentRow;        // rows visited, inclusive
  std::int32_t lastRow;
  const RowIdList *rows;          // or a list of row ids
  FieldDef *values;               // the target's value buffer (one per column)
  unsigned progressText;
  RowOperationStep step;          // 1 to go on
  int changed;
  int includeUnreadable;
  int insertKind;
  int objectsOnly;
  std::int32_t targetRowId;
  RowIdList deletedRows;
  std::int32_t newRowId;
  std::int32_t visited;           // rows the step was called for
  void *cursor;                   // the source's row cursor (inserts)
  // Inserts from a table in another coordinate system: the objects that travel with the
  // rows are converted by it (null: the same system).
  const CoordTransform *sourceTransform;
  std::int32_t *objectsLeftOut;  // copies: such a row is kept without its object, counted here
  // Inserts into a table being made: the rows go straight into its files (row_stream.h)
  // instead of its edit store (null: the edit store).
  RowStream *stream;
  // Inserts: the record the source rows' objects are read into, one after the other
  // (made on first use; the runner's caller frees it).
  ObjectHandle rowObject;
  ObjectRecord *rowObjectRecord;
  // What the steps keep of the assignments from one row to the next (null: nothing): the
  // value of each constant one once it was worked out, the columns assigned, the row's
  // values as written.
  AssignmentWork *work;
};
// Rows below the threshold run without the progress meter; the count is
// last - first + 1 (or the list's count).
constexpr int kRowOperationThreshold = 50;
int RunRowOperation(RowOperation *op, int threshold);
// Whether the last RunRowOperation ran under the progress meter (tests).
int LastRowOperationUsedProgress();

// ---- Update, insert, delete -------------------------------------------------------------------

// Assigns to the given row (0: every row). 1 on success.
int UpdateRows(TableRecord *table, TableStorage *target, const ColumnAssignment *assignments,
               int count, std::int32_t row, int interactive, int includeUnreadable);
int UpdateRowsCore(TableRecord *table, TableStorage *target, const ColumnAssignment *assignments,
                   int count, std::int32_t row, int interactive, int includeUnreadable,
                   int insertKind);
// Inserts into the target: every row of the source (each row fetched, then the
// assignments evaluated: expressions may name the source's columns), or without a
// source exactly one row made from the assignments. The new row becomes the target's
// current row; *newRowId the last row inserted. 1 on success.
int CopyRows(TableRecord *target, const ColumnAssignment *assignments, int count,
             TableRecord *source, int interactive, std::int32_t *newRowId);
// Deletes the row (row number, or 0 for every row, or the rows of the list), or only the
// objects. 1 on success.
int DeleteRows(int objectsOnly, TableRecord *table, std::int32_t row, const RowIdList *rows,
               int editMode);
int DeleteRow(TableRecord *table, std::int32_t row, int objectsOnly, int editMode);
int DeleteRowList(TableRecord *table, const RowIdList *rows, int editMode);
int DeleteBaseRows(TableStorage *storage, std::int32_t row, int editMode);
// The value as the column of the storage would hold it (its type, a text cut to its width,
// a Decimal rounded to its decimals) in *out, which the caller frees; 0 (posted, naming the
// value and the column) when the column cannot hold it.
int FitValueToColumn(const TableStorage *target, const FieldDef &column, const Value &value, Value *out);
// Writes values into a base storage's row (one FieldDef per column); kind 2 or 4.
int WriteBaseRowValues(TableStorage *storage, std::int32_t row, const FieldDef *values, int kind);

// ---- Objects of rows ------------------------------------------------------------------------------

// Stores a copy of the object into the row (row id 0: a new row). 1 when stored.
int StoreRowObject(TableRecord *table, std::int32_t rowId, const ObjectRecord *object,
                   int editFlag, const ObjectRecord *second, std::int32_t editExtra);
int StoreRowObjectEx(TableRecord *table, std::int32_t rowId, const ObjectRecord *object,
                     int editFlag, const ObjectRecord *second, std::int32_t editExtra,
                     int notifyMode);
int ClearRowObject(TableRecord *table, std::int32_t rowId, int editFlag);
// Whether an object of system t->first can be stored in the table (of system t->second)
// as it is: it has a place in the table's system and lies within the table's bounds,
// where the conversion does not move a node onto their edge. 0, posted, when not.
int ObjectFitsTable(const TableRecord *table, const ObjectRecord *object, const CoordTransform *t);
// Posts that an object reaching past the bounds of the table's system `cs` is not stored
// (the message that a node has no place in the table's system, with the bounds).
void PostObjectPastTableBounds(const TableRecord *table, const CoordSys *cs);

// ---- Save and discard -----------------------------------------------------------------------------

// Writes the pending edits into the table's files (native, dBASE and delimited tables).
int SaveTableEdits(TableStorage *storage, int saveMode);
// The same for the rows of a table being made (a copy, a rewrite): a failure posts no
// message about the user's changes, which are not these; the maker says what failed.
int SaveNewTableRows(TableStorage *storage);
// Drops the pending edits; 1 when there were some.
int RollbackTable(TableStorage *storage);
// A save left unfinished by a crash is put back: the table's files become what they were
// before that save. Called before a table is opened; 1 when nothing was left or it was
// put back.
int RecoverTableJournal(const char *tabPath);
// Runs a change of the table's definition and index file (Create Index, Drop Index) as a
// save runs its edits: under the table's lock, with both files journalled first (an index
// file that is not there yet is listed as absent), so that a failure, a stop or a process
// killed on the way leaves both as they were. `change` answers 1 when it is done; then
// the change takes effect. 1 when it did.
int JournalDefinitionChange(TableStorage *storage, int (*change)(void *context), void *context);
// Failure injection for tests: from the n-th write, copy or rename of a save on, `count`
// steps fail (0 turns it off). The number of such steps the last save went through is
// given back.
void SetSaveFailureStep(int step, int count = 1);
int LastSaveStepCount();
// Whether the last save of rows made the table's indexes anew from its rows (1) or kept
// them in line key by key (0).
int LastSaveMadeIndexesAnew();
// Whether the journal is forced to the disk before the table's files change (on unless a
// test turns it off for speed).
void SetSaveSync(int on);

// A linked copy's local save made while its server takes the same edits: the edits are
// written into the copy's files through the save's journal (its lock held, its marker and
// journals beside the files, so that a process killed meanwhile leaves a save the next
// open takes back), and take effect only at EndHeldLocalSave with `keep`, once the server
// committed; without it the files are put back as they were and the edits stay. Null when
// the files could not take the edits (the failure posted, the files as they were).
// EndHeldLocalSave answers 1 when it did what it was asked (0: the files are as they
// were, the failure posted).
struct HeldLocalSave;
HeldLocalSave *BeginHeldLocalSave(TableStorage *storage);
int EndHeldLocalSave(HeldLocalSave *save, int keep);
// Just before the server's COMMIT of the work a held save goes with: a note beside the
// save's marker naming that server transaction (`note`, text of the saver's own), on the
// disk before the COMMIT is sent. A process killed after the COMMIT and before the save
// took effect leaves the marker with its note: the next open or save of the table asks
// the server (RemoteSaverHooks::serverCommitOutcome) and makes the save take effect when
// the server kept the edits, or takes it back when it did not, and when the server
// cannot be asked leaves the files as they are and fails. 1 when the note is written.
int NoteHeldSaveServerCommit(HeldLocalSave *save, const char *note);

// What a saver of a table kept on a server answers: failed (the edits kept), saved on the
// server (a linked table's local copy is then saved after it), saved on both sides, or
// saved on the server with the local copy left behind it.
enum RemoteSaveResult {
  kRemoteSaveFailed = 0,
  kRemoteSaved = 1,
  kRemoteSavedWithLocalCopy = 2,
  kRemoteSavedLocalBehind = 3,
};

// The savers of tables kept on a server: tables linked to a database server and live
// remote tables (remote), and tables of a web feature service (wfs). Installed by the
// server layers; until then such a save says "not available yet" and keeps the edits.
struct RemoteSaverHooks {
  int (*saveRemote)(TableStorage *storage, int saveMode) = nullptr;
  int (*saveWfs)(TableStorage *storage, int saveMode) = nullptr;
  // Commit Table As ... Type ODBC: reads the rest of the Type clause (a new record of it
  // in *request, freed by freeServerCopy), then writes the table into a new server table
  // and opens that as a linked table kept in tabPath.
  int (*parseServerCopy)(void **request) = nullptr;
  int (*copyToServer)(TableRecord *table, void *request, const char *tabPath) = nullptr;
  void (*freeServerCopy)(void *request) = nullptr;
  // Register Table name Type ODBC ...: reads the rest of the Type clause (a new record
  // of it in *request, freed by freeServerRegistration), then writes the .TAB of a live
  // server table reading that server table.
  int (*parseServerRegistration)(void **request) = nullptr;
  int (*writeServerRegistration)(void *request, const char *serverTable, const char *tabPath) = nullptr;
  void (*freeServerRegistration)(void *request) = nullptr;
  // Update of every row of a server table: 1 done, 0 failed (message posted), -1 not
  // taken (the Update goes row by row).
  int (*updateAllRows)(TableRecord *table, TableStorage *storage, const ColumnAssignment *assignments,
                       int count) = nullptr;
  // The pending edits of a server table were rolled back.
  void (*editsDropped)(TableStorage *storage) = nullptr;
  // An Update of every row went row by row over a table that had no edits before it (a
  // linked copy's saver may send it to the server as one statement).
  void (*allRowsUpdated)(TableRecord *table, TableStorage *storage, const ColumnAssignment *assignments,
                         int count) = nullptr;
  // Whether the server kept the transaction a held local save's note names (the note's
  // text as NoteHeldSaveServerCommit wrote it): 1 committed, 0 not, -1 not known now (the
  // server not reached, or still ending it; why is posted).
  int (*serverCommitOutcome)(const char *note) = nullptr;
};
void SetRemoteSaverHooks(const RemoteSaverHooks &hooks);
// Writes the edits kept for the storage into its own files, through the journal, as a
// save does; the store stays for the caller (a WFS saver, once its server took them).
int SaveEditsToLocalFiles(TableStorage *storage);
// The files of an open table were replaced whole (a WFS table's refresh): what the storage
// holds of them is read again.
void RereadOpenTableFiles(TableStorage *storage);
const RemoteSaverHooks &GetRemoteSaverHooks();

// ---- The editing target ------------------------------------------------------------------------

int HasEditTarget();
std::int32_t GetEditTargetCount();
TableRecord *GetEditTargetTable();
TableRecord *GetEditTargetTableId();
const RowIdList *GetEditTargetRows();
int IsEditTargetRow(const TableRecord *table, std::int32_t rowId);
int AddEditTargetRows(TableRecord *table, const RowIdList *rows);
int RemoveEditTargetRows(TableRecord *table, const RowIdList *rows);
int ClearEditTarget(TableRecord *table);
// The rows of the list whose object the object-processing commands can work on (lines,
// arcs, polylines, regions, rectangles, ellipses, points, multipoints, collections).
int CollectTargetRows(TableRecord *table, const RowIdList *rows, RowIdList *out);
int CheckTargetCount(int severalAllowed, std::int32_t *count);
// Calls back with each target row's object; stops when the callback answers 0.
int ForEachTargetRow(int withData, int (*callback)(ObjectRecord *object, void *context),
                     void *context);

// ---- What the query layer provides ---------------------------------------------------------------
// The selection's part in edits: rows deleted from the selection's table are deselected,
// and Set Target takes the selected rows. Null members: no selection.
struct EditSelectionHooks {
  // The selection's base table, or null.
  TableRecord *(*selectionBaseTable)() = nullptr;
  // Deselects the rows of the list.
  void (*deselectRows)(TableRecord *table, const RowIdList *rows) = nullptr;
  // The selected rows (a new list the caller frees with ffree2); 0 when none.
  int (*selectedRows)(TableRecord **table, RowIdList *rows) = nullptr;
  void (*clearSelection)() = nullptr;
};
void SetEditSelectionHooks(const EditSelectionHooks &hooks);
const EditSelectionHooks &GetEditSelectionHooks();

}  // namespace cv

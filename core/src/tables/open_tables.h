// The open-table registry: every open table by name, shared by acquisition counts,
// opened from its .TAB file and closed with the tables that depend on it.
//
// Two lists hold the records: the ordinary list and the list of special tables
// (Cosmetic, Layout, Thematic). Names compare without regard to case; "Selection" is
// reserved for the current selection's query table. A table is really closed only when
// neither the user nor any component still holds it open; a closed record whose results
// other tables still use lives on, hidden, as "1_dependant_tbl".
//
// Everything runs on the one user-interface thread.
#pragma once

#include <cstdint>

#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

// Messages of the registry and the opening code (severity 4 unless noted).
enum OpenTableMessage : unsigned {
  kResLocateTableTitle = 3103,
  kResColumnTypeChar = 6301,
  kResColumnTypeDecimal = 6302,
  kResColumnTypeInteger = 6303,
  kResColumnTypeSmallInt = 6304,
  kResColumnTypeDate = 6305,
  kResColumnTypeLogical = 6306,
  kResColumnTypeFloat = 6308,
  kResColumnTypeMemo = 6309,
  kResColumnTypeTime = 6310,
  kResColumnTypeDateTime = 6311,
  kResColumnTypeLargeInt = 6312,
  // Our own.
  kResCopiesAsShapefiles = 41032,       // what kMsgTableKindNotAvailable names for a shapefile copy
};

// ---- Lookup and names ----------------------------------------------------------------------------
// Finds a table by name: "Selection" first, then the ordinary list, then the special list;
// internal tables only when includeInternal is set. current (may be null) receives the
// record too (the list entry is the record itself).
int FindTableEntry(const char *name, TableRecord **current, TableRecord **record,
                   int includeInternal);
int FindOpenTable(const char *name, TableRecord **current, TableRecord **record);
// The record of an open visible table, or null (no message).
TableRecord *FindTable(const char *name);
// A statement's table name that names no table it can use, told to the user: "Selection"
// (nothing selected, or no table could be made of the rows) as the warning that there is
// no selection to use as a table, any other name as messageId (an error) with the name.
// Only where a statement resolves a name: a dialog checking a field as it is typed posts
// nothing.
void PostTableNotOpen(unsigned messageId, const char *name);
int IsTableNameInUse(const char *name, int post);
// The name derived from a path, made unique: cut to 25 characters and "_2", "_3" ...
void MakeUniqueTableName(const char *path, char name[kTableNameSize]);
// "%s%u" of the prefix and the incremented counter until no open table has it.
void MakeNumberedTableName(char name[kTableNameSize], const char *prefix, unsigned *counter);
void MakeQueryTableName(char name[kTableNameSize]);
void ResetTableNameCounters();
// The next numbered name of a special table type (Cosmetic1, Layout1, Thematic1 ...).
void MakeSpecialTableName(int tableType, char name[kTableNameSize]);
int GetBaseTableName(const TableRecord *table, char name[kTableNameSize]);
void GetTableFileName(const TableRecord *table, char *path, int size);
int FindJoinTableOfFile(const char *path, char name[kTableNameSize]);
// The open ordinary table whose file is that path (compared without regard to case), or null.
TableRecord *FindOpenTableOfFile(const char *path);

// The lists: the first record of the ordinary (0) or special (1) list.
TableRecord *FirstOpenTable(int special);
int OpenTableCount(int includeHidden);
// The table most recently registered, opened or created (cleared by Open Table).
TableRecord *GetLastOpenedTable();
void SetLastOpenedTable(TableRecord *table);

// ---- Acquisition --------------------------------------------------------------------------------
int AcquireTable(TableRecord *table);
// Whether a query is scanning the table's rows now, or the rows of a table built on it at
// any depth (a program's function in its condition may run statements for each row). Such
// a table is not closed or changed in shape under the scan.
bool IsTableInUse(const TableRecord *table);
int AcquireTableForWriting(TableRecord *table);
void ReleaseTable(TableRecord *table);
std::int32_t GetTableRowCount(const TableRecord *table);
TableRecord *GetOwnerTable(const TableStorage *storage);
// The storage that holds the table's objects (the object member; for a seamless table
// its current member through the seamless layer), null when none.
TableStorage *GetTableSourceRecord(const TableRecord *table);
int GetBaseTableCoordSys(const TableStorage *storage, CoordSys *cs);
int GetTableCoordSys(const TableRecord *table, CoordSys *cs);
void UpdateObjectMembers(TableStorage *storage, int adding);
// Whether the table takes the datum (posting why not), without changing it; then the change.
int CheckTableDatum(const char *name, int datum);
int SetTableDatum(const char *name, int datum);

// ---- Registration and closing -----------------------------------------------------------------
int RegisterOpenTable(TableRecord *record);
int CloseTableByName(const char *name, int byProgram);
// Whether the user may close the table: a member that a seamless table holds open, and
// that the user never opened, is the seamless table's (1330 posted, 0 returned).
int CheckUserMayCloseTable(const TableRecord *record);
void CloseTable(TableRecord *record);
void CloseTableCore(TableRecord *record, int forced);
void ForgetTableReferences(TableRecord *record);
// Every row of a table that stays open is about to be replaced (its files read again):
// whatever holds one of its rows by number lets go of it as it would if the table closed.
// The tables built on it close (their windows with them); its selection, bookmarks,
// temporary indexes and editing target are cleared, and the windows hear
// tableRowsReplaced. Its own windows stay.
void ForgetTableRows(TableRecord *record);
// Nonzero while a close is forgetting its references (other code reads it).
int TableCloseNesting();
// Nonzero while any table is being closed (its record half taken apart).
int TableCloseUnderway();
// Closes every open table (special tables are left to their windows). 1 when all went.
int CloseAllTables();
// Moves a table a component keeps open for itself (hidden) from the ordinary list to the
// special list, so that closing every table leaves it to its holder. 1 when moved.
int HoldTableForComponent(TableRecord *record);
// Questions before an action: the user may go on (1) or stop (0). The first asks when the
// ordinary base table's source has memo fields (Access tables left out when asked); the
// second when the table's coordinate system carries Z and M values.
int AskContinueForMemoFields(unsigned messageId, const char *name, int skipAccess);
int AskContinueOpen(const char *name, unsigned messageId);
// The 23 remembered table choices of the dialogs.
constexpr int kRememberedTableSlots = 23;
void RememberTableChoice(int slot, TableRecord *table);
TableRecord *RememberedTableChoice(int slot);

// ---- Columns ------------------------------------------------------------------------------------------
// Index 0-based; kColumnObject for Object/Obj (only with objects), kColumnRowId for RowID.
int FindColumn(const TableRecord *table, const char *name, int *index);
int IsReservedColumnName(const char *name);
int CheckNewColumnName(const char *name);
// Whether CheckNewColumnName takes the name, nothing posted.
int IsUsableNewColumnName(const char *name);
// Cleans a name into a valid, unreserved column name; with a name list (mbstring.h's
// packed list) it is also made unique ("%s_%u" from 2) and added to the list.
void MakeValidColumnName(char name[kTableNameSize], MemHandle *nameList);
void MakeColumnName(const TableRecord *table, int column, char *name, int size);
int FindQueryColumn(const TableRecord *table, const char *name, char *out, int size);
int FindColumnNameForExpression(const TableRecord *table, const void *code, char *out,
                                int size);
int ResolveColumnReference(int tableCount, TableRecord *const *tables, char *text,
                           TableRecord **table, int *index);
int FormatColumnTypeText(unsigned type, int width, int decimals, char *text, int size);
// The width a column of the type shows (Char and Decimal: the field width).
int ColumnWidthForType(unsigned type, int fieldWidth);
void SetColumnDisplayWidth(ColumnInfo *column);
int InitColumnFromField(ColumnInfo *column, const TableRecord *record, TableStorage *storage,
                        const FieldDef *field, int index);
int EvaluateColumnExpression(const ColumnInfo *column, Value *out);
int EvaluateColumnAsNumber(const ColumnInfo *column, double *out);
int FormatColumnValue(const ColumnInfo *column, char *text, int size);
int FormatColumnValueEx(const ColumnInfo *column, char *text, int size, int flags);
void FreeExpressionColumn(ColumnInfo *column);
int CopyColumnInfo(ColumnInfo *target, const ColumnInfo *source);
int RemoveColumnInfo(ColumnInfo **columns, std::int32_t *count, int index);

// ---- Opening ------------------------------------------------------------------------------------------
// The options of one open.
struct OpenTableOptions {
  const char *alias;         // null or empty: derived from the path
  int hide;
  int interactive;
  int readOnly;
  int byProgram;
  const char *password;      // kept only as long as the source needs it, never written
  int noSave;
  int noIndex;
  int denyWrite;
  int gridKind;              // 0 none, 1 RAZora, 2 RAZedidu
  void *wfsSettings;
  void *wfsRuntime;
};
// Write permission by the mode bits as well as by the system: a read-only medium, file or
// folder is recognised even for a user the system lets write anywhere.
int IsWritableByMode(const char *path);
// The refusal of a change to a table that may not be changed (message 891), followed by
// why, when the table is read-only because it was opened so, its files cannot be written
// or its kind of file is only read (PostTableReadOnlyReason).
void PostTableNotChangeable(const TableRecord *table);
// Why a table is read-only, for a refusal already posted; nothing when no reason is known.
void PostTableReadOnlyReason(const TableRecord *table);
int OpenTableFile(const char *path, const OpenTableOptions *options);
int OpenTableByFile(const char *path, const char *alias, int hide, int interactive,
                    int readOnly, int byProgram);
// 0 proceed (name given), 1 already open (its name given), 2 failed.
int ResolveOpenTableName(char *path, int interactive, const char *alias,
                         char name[kTableNameSize]);

struct TableRecordOptions {
  void *rasterInfo;
  void *shapefileState;
  void *wfsState;
  void *fmeState;
  long window;
  int hide;
  int interactive;
  int readOnly;
  int byProgram;
  int noSave;
  int gridKind;
};
int CreateTableRecord(int tableType, TableStorage *storage, const TableRecordOptions *options,
                      TableRecord **out);
TableRecord *CreateSpecialTable(int tableType, long window);
void FreeTableStorage(TableStorage *storage);
void FreeFieldDefIndexes(FieldDef **fields, int count);
// A new zero-filled storage with its metadata tree unset; null (632 posted) on failure.
TableStorage *NewTableStorage();

// ---- Drill-down tables ------------------------------------------------------------------------------
struct DrilldownComponent {
  DrilldownComponent *next;
  TableRecord *table;
  char file[260];
  char levelId[32];
  std::int32_t featureIdColumn;
  std::int32_t featureCaptionColumn;
};
struct DrilldownMaps {
  LinkedList components;
  std::int16_t isLibrary;
  char hierarchyId[260];
  char initialLevel[32];
};
int BuildDrilldownMaps(TableRecord *record);
void FreeDrilldownMaps(TableRecord *record);

// ---- Process-wide change stamp ---------------------------------------------------------------------
// Advanced whenever a table's rows change; stamped on the changed storage.
std::uint32_t NextTableChangeStamp();
std::uint32_t CurrentTableChangeStamp();

}  // namespace cv

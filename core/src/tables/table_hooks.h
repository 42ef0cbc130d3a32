// What the open-table code needs of the layers built on it (rows, edits, queries,
// selection, windows, menus, rasters, remote and foreign sources, dialogs) and of a few
// built beside it (CoordSys clause text, the progress meter).
//
// Each hook has a safe default that the layer replaces when it is linked: questions answer
// "none" (no selection, no window, no edit store), and operations a user could reach
// through a statement fail with "not available yet". SetTableEngineHooks takes the whole
// set; a layer reads the set in force with GetTableEngineHooks, changes its own members and
// sets it back. What many layers hear (a table forgotten or closing, rows changed) goes
// through the listener lists of TableEvents instead, so that one layer's listener never
// stands in for another's.
#pragma once

#include <cstdint>
#include <cstddef>

#include "coordsys/coordsys.h"
#include "tables/table_record.h"
#include "foundation/listener_list.h"

namespace cv {

struct TableEngineHooks {
  // ---- Selection ----
  // The current selection's query table, or null when nothing is selected.
  TableRecord *(*selectionTable)() = nullptr;
  // Clears the selection when its rows belong to the storage.
  void (*clearSelectionOfStorage)(TableStorage *storage) = nullptr;
  // A table that is being closed or hidden may be the selection's table.
  void (*selectionTableClosing)(TableRecord *table) = nullptr;
  void (*recountSelection)() = nullptr;

  // ---- Windows and menus ----
  void (*refreshMenus)() = nullptr;
  // The open tables changed: the menus refresh once, before their states are next looked at.
  void (*menusStale)() = nullptr;
  // The editing target belongs to this storage: it is cleared.
  void (*clearEditTarget)(TableStorage *storage) = nullptr;

  // ---- Rows ----
  // Positions a table (mode 1 next, 2 previous, 3 first, 4 last, 5 the given row) and
  // loads its row. The default reads base tables straight from their source.
  int (*fetchRow)(TableRecord *table, int mode, std::int32_t row) = nullptr;
  // The row number in a table of a row id of one of its members (0 when none). The
  // default answers base tables.
  std::int32_t (*rowIdToRowNumber)(TableRecord *table, TableStorage *member,
                                   std::int32_t rowId) = nullptr;
  // Running programs forget their row bookmarks of a table.
  void (*dropTableBookmarks)(TableRecord *table) = nullptr;
  // The table's scan state is reset when its last acquisition ends.
  void (*resetScanState)(TableRecord *table) = nullptr;

  // ---- Views, joins and saved queries ----
  int (*openRowMap)(TableRecord *view) = nullptr;
  void (*closeRowMap)(TableRecord *view) = nullptr;
  int (*beginJoinIndexUses)(TableRecord *join) = nullptr;
  void (*endJoinIndexUses)(TableRecord *join) = nullptr;
  void (*freeJoinState)(TableRecord *join) = nullptr;
  void (*freeViewState)(TableRecord *view) = nullptr;
  void (*freeQueryDefinition)(QueryDefinition *query) = nullptr;
  // Whether a join's link uses an index record (such joins close when it is dropped).
  int (*joinUsesIndex)(TableRecord *join, IndexRecord *record) = nullptr;
  // Loads a saved query file into the storage (the Type clause of a saved query).
  int (*loadQueryDefinition)(TableStorage *storage, const char *path) = nullptr;
  // Opens a saved query (a .TAB naming a .QRY file) under the name: composes its
  // Select statement and runs it. Default: not available yet.
  int (*openSavedQuery)(TableStorage *storage, const char *name) = nullptr;

  // ---- Edits ----
  // Pending edits are rolled back (a storage freed while it has edits).
  void (*rollbackEdits)(TableStorage *storage) = nullptr;
  // The remote state of a linked table's edit store is dropped.
  void (*dropRemoteEditState)(TableStorage *storage) = nullptr;
  // Whether the table has edits that are not saved.
  int (*hasUnsavedEdits)(TableRecord *table) = nullptr;

  // ---- Seamless and drill-down tables ----
  int (*initSeamless)(TableRecord *table) = nullptr;
  void (*closeSeamlessMembers)(TableRecord *table) = nullptr;
  // The current member of a seamless table, or null.
  TableStorage *(*seamlessCurrentStorage)(const TableRecord *table) = nullptr;

  // ---- Rasters, remote and foreign sources ----
  // Opens the raster or WMS image of a definition: fills the description. Default: not
  // available yet.
  int (*openRaster)(TableStorage *storage, void **rasterInfo, const char *path) = nullptr;
  void (*freeRasterInfo)(void *rasterInfo) = nullptr;
  // 0 image, 1 grid, 2 WMS; -1 without a description.
  int (*rasterKind)(const void *rasterInfo) = nullptr;
  // The bounds an image on a NonEarth plane was registered with: 1 and out set, else 0
  // (none kept, an Earth system, no description). Default: 0.
  int (*rasterPlaneBounds)(const void *rasterInfo, DblRect *out) = nullptr;
  // An image file opened as a table: the .TAB beside it (registered first when there is
  // none) into tabPath. 1 open that; 0 failed or the registration was cancelled (posted);
  // -1 the file is no image. Default: -1.
  int (*imageTable)(const char *imagePath, char *tabPath, int size) = nullptr;
  // Prepares the remote database layer for a linked table (0: not available).
  int (*prepareDatabaseLayer)() = nullptr;
  void (*setUpRemoteLink)(TableStorage *storage) = nullptr;
  void (*freeLinkBlock)(TableStorage *storage) = nullptr;
  // The state a definition kept for a shapefile (1), WFS (2) or translator (3) table
  // (their objects are loaded by the kind's loader, SetForeignObjectsLoader).
  void (*freeForeignState)(int kind, void *state) = nullptr;

  // ---- Shell, dialogs, windows ----
  // After every successful open.
  void (*tableOpened)(const char *path, const char *name) = nullptr;
  // The view choice of View Automatic: 16 add to the front map, 2 new map, 1 browse,
  // anything else: no choice could be made.
  int (*chooseTableView)(TableRecord *table, int mappable) = nullptr;
  int (*browseTable)(const char *alias) = nullptr;
  // The name dialog of an interactive open whose name is taken: 1 with the name the
  // user accepted, 0 cancelled. Without a dialog the proposed name stands.
  int (*askTableName)(char name[kTableNameSize]) = nullptr;
  // The file dialog of an interactive open whose file is missing: 1 with the path
  // chosen, 0 when none was. Default: none.
  int (*locateTableFile)(const char *title, char *path, int size) = nullptr;
  // Whether a map window exists (Open Table's View Automatic).
  int (*hasMapWindow)() = nullptr;
  void (*applyDefaultTheme)(TableRecord *table, int newWindow) = nullptr;

  // ---- Neighbours ----
  // The CoordSys clause text of a system, and a system from clause text.
  int (*coordSysToText)(const CoordSys *cs, char *text, int size) = nullptr;
  int (*coordSysFromText)(const char *text, CoordSys *cs) = nullptr;
  // Runs a step function under the progress meter with a caption (name: the table its ^0
  // stands for, null for none): step answers 1 while work remains, 0 when done, -1 on
  // failure; the result is 1 when done, 0 when failed or cancelled. Default: the steps run
  // to the end.
  int (*runProgress)(unsigned caption, const char *name, int (*step)(void *context), void *context) = nullptr;
};

// What the layers above hear of tables. Each layer adds its listener as it is installed;
// the listeners of an event hear in the order they were added (ListenerList).
struct TableEngineEvents {
  // Every window forgets a table that is being hidden or closed.
  ListenerList<TableRecord *> forgetTableInWindows;
  // Map windows drop the layers of a storage that loses its objects.
  ListenerList<TableStorage *> removeStorageLayers;
  // The rows of a storage changed (on disk, or reloaded): windows redraw.
  ListenerList<TableStorage *> storageRowsChanged;
  // A save renumbered a storage's rows by leaving some out (a text file's deleted lines):
  // the ids left out, ascending, and their count; every other row moved up by the number
  // of those before it. Told before storageRowsChanged, while the old ids still mean
  // something to whoever keeps them.
  ListenerList<TableStorage *, const std::int32_t *, std::size_t> storageRowsRenumbered;
  // The record is being closed for good (not only hidden): whatever is kept beside it
  // (the temporary columns of Add Column) goes with it; told while it is still whole.
  ListenerList<TableRecord *> tableClosing;
  // Every row of a table that stays open is being replaced: what a window keeps of one of
  // its rows by number (a row shown, a cell being typed, rows counted in a tally) goes as
  // it goes when the table closes; the window itself stays and hears the new rows through
  // storageRowsChanged.
  ListenerList<TableRecord *> tableRowsReplaced;
  // The editing target was set, shrunk or cleared: the table it was in or is in now.
  ListenerList<TableRecord *> editTargetChanged;
  // The outermost table operation ended (its undo recorded, its tables whole): what must
  // change another table after a change of rows does it now, outside the operation.
  ListenerList<> tableOperationEnded;
};
TableEngineEvents &TableEvents();

void SetTableEngineHooks(const TableEngineHooks &hooks);
const TableEngineHooks &GetTableEngineHooks();
// How far the table work under the progress meter has come: told by its steps (done of
// total rows), read by the meter after each step; false while nothing was told.
void NoteTableWorkProgress(std::int64_t done, std::int64_t total);
bool GetTableWorkProgress(std::int64_t *done, std::int64_t *total);
// The defaults (what SetTableEngineHooks falls back to for every null member).
TableEngineHooks DefaultTableEngineHooks();

// ---- Source kinds of other layers -----------------------------------------------------------------
// The members of one source kind; a null member fails with "not available yet" (or, for
// writes, with 881 and 882).
struct SourceKindOps {
  int (*create)(TableSource *source, FieldDef *columns, int count) = nullptr;
  int (*openFile)(TableSource *source, FieldDef *columns, int count) = nullptr;
  int (*use)(TableSource *source, int mode) = nullptr;
  int (*release)(TableSource *source) = nullptr;
  int (*readColumns)(TableSource *source, FieldDef **columns, int *count) = nullptr;
  int (*readRecord)(TableSource *source, std::int32_t row, FieldDef *columns) = nullptr;
  // A kind whose rows are read from elsewhere (a server) and that keeps a row as it last
  // read it: that row's values without asking for it again; 0 when it keeps none. Null
  // for kinds whose reads are local.
  int (*readHeldRecord)(TableSource *source, std::int32_t row, FieldDef *columns) = nullptr;
  int (*append)(TableSource *source, std::int32_t *row, FieldDef *columns) = nullptr;
  int (*replace)(TableSource *source, std::int32_t row, FieldDef *columns) = nullptr;
  int (*remove)(TableSource *source, std::int32_t row) = nullptr;
  void (*freeHeader)(TableSource *source) = nullptr;
  // Kinds 2, 3 and 4: a nested open of the file for reading (Drop and Rename Table).
  int (*openForUse)(TableSource *source) = nullptr;
  int (*closeUse)(TableSource *source) = nullptr;
  // A kind that counts its rows only when they are first asked for (a server table's
  // COUNT(*), a pass over the table that a program may never need): makes rowCount, until
  // then the rows known, exact. Null for kinds whose rowCount always is.
  void (*settleRowCount)(TableSource *source) = nullptr;
};
// Installs the members of a kind that this layer does not build (2, 3, 4, 8, 10, 12).
void SetSourceKindOps(int kind, const SourceKindOps &ops);
const SourceKindOps *GetSourceKindOps(int kind);

// ---- Foreign tables by kind ---------------------------------------------------------------------
// The layer that reads a foreign kind registers what the engine asks of it for that kind, as
// it registers a source kind's members: one function a kind, whatever order the layers are
// installed in.
//
// The objects of a shapefile (1), WFS (2) or translator (3) table, loaded once its record
// exists. A kind without a loader fails with "not available yet".
enum ForeignObjectsKind : int { kForeignShapefile = 1, kForeignWfs = 2, kForeignTranslator = 3 };
using ForeignObjectsLoader = int (*)(TableRecord *table, void *state);
void SetForeignObjectsLoader(int kind, ForeignObjectsLoader loader);
int LoadForeignObjects(TableRecord *table, int kind, void *state);
// Before the engine opens the data of a storage: the preparer of its source kind when one is
// registered (a translator table makes its cache there); otherwise the registration of a
// foreign file (dBASE, delimited, worksheet) is brought up to date when the file changed.
// 0 (posted) stops the open.
using StoragePreparer = int (*)(TableStorage *storage);
void SetStoragePreparer(int sourceKind, StoragePreparer preparer);
int PrepareStorageForOpen(TableStorage *storage);

}  // namespace cv

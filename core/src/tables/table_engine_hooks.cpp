// The hooks of the layers built on the open-table code, with their defaults: nothing
// listens to notifications yet, questions answer "none", and operations a user could reach
// fail with "not available yet".
#include <cstring>

#include "foundation/error_stack.h"
#include "dialogs/progress_meter.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_interrupt.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"

namespace cv {

namespace {

// Supplies the callbacks the table engine calls into outer layers, with a fallback behind each
// one, so a call through the installed set needs no null check. SetTableEngineHooks completes a
// caller's set from DefaultTableEngineHooks and stores it in g_hooks, which GetTableEngineHooks
// exposes by reference. Most fallbacks do nothing, report none or post an error; row fetching, row
// numbering, freeing query blocks and running stepped work are real implementations. Event
// listeners, work progress and the loaders of foreign objects are kept apart from the set, so
// replacing the hooks leaves them as they were.
TableRecord *NoSelection() { return nullptr; }
void NoStorage(TableStorage *) {}
void NoTable(TableRecord *) {}
void Nothing() {}

// Base tables are read straight from their source: the row's values land in the
// storage's column buffers. Deleted rows are passed over when moving.
int FetchBaseRow(TableRecord *t, int mode, std::int32_t row) {
  // Without a first storage there is nothing to read: the fetch fails without posting and leaves
  // the current row alone.
  if (!t || t->memberCount < 1 || !t->members[0]) return 0;
  if (t->storageClass != kClassBase && t->storageClass != kClassAllRows) {
    PostError(4, kMsgTableKindNotAvailable, t->name, "views and joins");
    return 0;
  }
  TableStorage *s = t->members[0];
  std::int32_t count = GetTableRowCount(t);
  std::int32_t from = 0;
  int step = 1;
  // The mode picks a start row and a direction. With the current row at 5, mode 2 starts at 4 and
  // walks down; mode 5 has step 0, so it tries the given row alone.
  switch (mode) {
    case 1: from = t->currentRow + 1; break;
    case 2: from = t->currentRow - 1; step = -1; break;
    case 3: from = 1; break;
    case 4: from = count; step = -1; break;
    case 5: from = row; step = 0; break;
    default: return 0;
  }
  // The reader's zero result covers both a deleted row and a failed read. The entry count taken
  // here tells them apart: only a failure that posted an error raises it.
  ErrorStack *stack = GetErrorStack();
  int before = stack ? stack->entryCount : 0;
  // The bounds are tested before each read, so an empty table (count 0) reads nothing even though
  // mode 3 starts at 1.
  for (std::int32_t r = from; r >= 1 && r <= count; r += step) {
    if (ReadSourceRecord(&s->source, s->fields, r)) {
      // Table and storage positions move together, and only after a successful read; in a base
      // table the row id is the row number.
      t->currentRow = r;
      s->currentRowId = r;
      return 1;
    }
    // A deleted row is passed over; a row that could not be read ends the move.
    if (step == 0 || (stack && stack->entryCount > before)) break;
  }
  // A fetch without a row parks the position just outside the table. With 10 rows, a failed next
  // leaves 11, so a following previous starts at 10; a failed previous leaves 0, so a following
  // next starts at 1. A failed fetch of a given row also parks at 11.
  if (step >= 0) t->currentRow = count + 1;
  else t->currentRow = 0;
  return 0;
}

// Row ids and row numbers coincide here, so the id is only checked against the row count and
// handed back. It does not tell whether the row is deleted.
std::int32_t BaseRowNumber(TableRecord *t, TableStorage *, std::int32_t rowId) {
  if (!t || (t->storageClass != kClassBase && t->storageClass != kClassAllRows)) return 0;
  return rowId >= 1 && rowId <= GetTableRowCount(t) ? rowId : 0;
}

int NoRowMap(TableRecord *view) {
  PostError(4, kMsgTableKindNotAvailable, view ? view->name : "", "views");
  return 0;
}
int NoJoin(TableRecord *join) {
  PostError(4, kMsgTableKindNotAvailable, join ? join->name : "", "joins");
  return 0;
}
// Releases the blocks the definition points to, not the definition itself, which stays with the
// caller.
void FreeQueryBlocks(QueryDefinition *q) {
  if (!q) return;
  ffree2(&q->text);
  ffree2(&q->sourceFiles);
  ffree2(&q->tables);
  ffree2(&q->subFiles);
  ffree2(&q->subTables);
  ffree2(&q->valueStatements);
  ffree2(&q->valueRelease);
}
int NoQueryFile(TableStorage *storage, const char *) {
  PostError(4, kMsgTableKindNotAvailable, storage ? storage->name : "", "saved queries");
  return 0;
}
// The requested name is preferred in the message; the storage's name stands in when none was
// given.
int NoSavedQuery(TableStorage *storage, const char *name) {
  PostError(4, kMsgTableKindNotAvailable, name ? name : (storage ? storage->name : ""),
            "saved queries");
  return 0;
}
int NoEdits(TableRecord *) { return 0; }
int NoSeamless(TableRecord *t) {
  PostError(4, kMsgTableKindNotAvailable, t ? t->name : "", "seamless tables");
  return 0;
}
TableStorage *NoSeamlessMember(const TableRecord *) { return nullptr; }
int NoRaster(TableStorage *storage, void **, const char *) {
  PostError(4, kMsgTableKindNotAvailable, storage ? storage->name : "", "raster tables");
  return 0;
}
void NoRasterInfo(void *) {}
int NoRasterKind(const void *) { return -1; }
int NoRasterPlaneBounds(const void *, DblRect *) { return 0; }
// Answers -1 rather than 0, because 0 would tell the caller that an image was recognised and its
// failure already posted.
int NoImageTable(const char *, char *, int) { return -1; }
int NoDatabaseLayer() { return 0; }
int NoForeignObjects(TableRecord *t, int, void *) {
  PostError(4, kMsgTableKindNotAvailable, t ? t->name : "", "foreign objects");
  return 0;
}
void NoForeignState(int, void *) {}
void NoOpened(const char *, const char *) {}
int NoViewChoice(TableRecord *, int) { return -1; }
int NoBrowser(const char *alias) {
  PostError(4, kMsgTableKindNotAvailable, alias ? alias : "", "browser windows");
  return 0;
}
// Success with the buffer untouched is what makes the proposed name stand.
int KeepProposedName(char *) { return 1; }
int NoFileChosen(const char *, char *, int) { return 0; }
int NoJoinUse(TableRecord *, IndexRecord *) { return 0; }
int NoMapWindow() { return 0; }
void NoTheme(TableRecord *, int) {}
// The text is emptied before the error is posted, so a caller that uses the buffer despite the
// failure finds a terminated string.
int NoCoordSysText(const CoordSys *, char *text, int size) {
  if (text && size > 0) text[0] = 0;
  PostError(4, kMsgTableKindNotAvailable, "CoordSys", "clause text");
  return 0;
}
int NoCoordSysFromText(const char *, CoordSys *) { return 0; }
// Long work (a copy's rows, an index) runs step by step; a request from outside to end
// the run, or the user's break (Ctrl+C, also with the input from a pipe), stops it before
// each step (work done in parts, a copy's, is asked at each part), and the work fails as
// a cancelled one does; after the break the run goes on with its next line.
int RunToEnd(unsigned, const char *, int (*step)(void *), void *context) {
  // The stop test comes before the first step too, so a request already pending cancels the work
  // with no step run.
  for (;;) {
    if (IsFwTerminationRaised() || PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      return 0;
    }
    // The step's codes are turned round for the caller: 0 (finished) becomes 1, a negative value
    // becomes 0, and a positive one loops again. Nothing is posted here for a failing step.
    int r = step(context);
    if (r == 0) return 1;
    if (r < 0) return 0;
  }
}

// Filled during static initialization, whose order across source files is not fixed; install or
// read hooks only once that has finished.
TableEngineHooks g_hooks = DefaultTableEngineHooks();

// Both arguments must have exactly the same function pointer type, so pairing hooks of different
// signatures does not compile.
template <typename T>
void Fill(T &member, T fallback) {
  if (!member) member = fallback;
}

}  // namespace

// A new hook needs a line here and one in SetTableEngineHooks; without them a null pointer could
// reach callers.
TableEngineHooks DefaultTableEngineHooks() {
  TableEngineHooks h;
  h.selectionTable = NoSelection;
  h.clearSelectionOfStorage = NoStorage;
  h.selectionTableClosing = NoTable;
  h.recountSelection = Nothing;
  h.refreshMenus = Nothing;
  h.menusStale = Nothing;
  h.clearEditTarget = NoStorage;
  h.fetchRow = FetchBaseRow;
  h.rowIdToRowNumber = BaseRowNumber;
  h.dropTableBookmarks = NoTable;
  h.resetScanState = NoTable;
  h.openRowMap = NoRowMap;
  h.closeRowMap = NoTable;
  h.beginJoinIndexUses = NoJoin;
  h.endJoinIndexUses = NoTable;
  h.freeJoinState = NoTable;
  h.freeViewState = NoTable;
  h.freeQueryDefinition = FreeQueryBlocks;
  h.loadQueryDefinition = NoQueryFile;
  h.openSavedQuery = NoSavedQuery;
  h.rollbackEdits = NoStorage;
  h.dropRemoteEditState = NoStorage;
  h.hasUnsavedEdits = NoEdits;
  h.initSeamless = NoSeamless;
  h.closeSeamlessMembers = NoTable;
  h.seamlessCurrentStorage = NoSeamlessMember;
  h.openRaster = NoRaster;
  h.freeRasterInfo = NoRasterInfo;
  h.rasterKind = NoRasterKind;
  h.rasterPlaneBounds = NoRasterPlaneBounds;
  h.imageTable = NoImageTable;
  h.prepareDatabaseLayer = NoDatabaseLayer;
  h.setUpRemoteLink = NoStorage;
  h.freeLinkBlock = NoStorage;
  h.freeForeignState = NoForeignState;
  h.tableOpened = NoOpened;
  h.chooseTableView = NoViewChoice;
  h.browseTable = NoBrowser;
  h.askTableName = KeepProposedName;
  h.locateTableFile = NoFileChosen;
  h.joinUsesIndex = NoJoinUse;
  h.hasMapWindow = NoMapWindow;
  h.applyDefaultTheme = NoTheme;
  h.coordSysToText = NoCoordSysText;
  h.coordSysFromText = NoCoordSysFromText;
  h.runProgress = RunToEnd;
  return h;
}

namespace {
std::int64_t g_workDone = 0, g_workTotal = 0;
}  // namespace

// Passing a total of 0 returns to the state in which no progress is known.
void NoteTableWorkProgress(std::int64_t done, std::int64_t total) {
  g_workDone = done;
  g_workTotal = total;
}

// Both outputs are written even when the answer is false, so neither pointer may be null. After
// 250 of 1000 was noted it answers true.
bool GetTableWorkProgress(std::int64_t *done, std::int64_t *total) {
  *done = g_workDone;
  *total = g_workTotal;
  return g_workTotal > 0;
}

// A null member falls back to the default, not to the function installed before. A layer that
// starts from an empty set therefore undoes what other layers installed.
void SetTableEngineHooks(const TableEngineHooks &hooks) {
  TableEngineHooks d = DefaultTableEngineHooks();
  TableEngineHooks h = hooks;
  Fill(h.selectionTable, d.selectionTable);
  Fill(h.clearSelectionOfStorage, d.clearSelectionOfStorage);
  Fill(h.selectionTableClosing, d.selectionTableClosing);
  Fill(h.recountSelection, d.recountSelection);
  Fill(h.refreshMenus, d.refreshMenus);
  Fill(h.menusStale, d.menusStale);
  Fill(h.clearEditTarget, d.clearEditTarget);
  Fill(h.fetchRow, d.fetchRow);
  Fill(h.rowIdToRowNumber, d.rowIdToRowNumber);
  Fill(h.dropTableBookmarks, d.dropTableBookmarks);
  Fill(h.resetScanState, d.resetScanState);
  Fill(h.openRowMap, d.openRowMap);
  Fill(h.closeRowMap, d.closeRowMap);
  Fill(h.beginJoinIndexUses, d.beginJoinIndexUses);
  Fill(h.endJoinIndexUses, d.endJoinIndexUses);
  Fill(h.freeJoinState, d.freeJoinState);
  Fill(h.freeViewState, d.freeViewState);
  Fill(h.freeQueryDefinition, d.freeQueryDefinition);
  Fill(h.loadQueryDefinition, d.loadQueryDefinition);
  Fill(h.openSavedQuery, d.openSavedQuery);
  Fill(h.rollbackEdits, d.rollbackEdits);
  Fill(h.dropRemoteEditState, d.dropRemoteEditState);
  Fill(h.hasUnsavedEdits, d.hasUnsavedEdits);
  Fill(h.initSeamless, d.initSeamless);
  Fill(h.closeSeamlessMembers, d.closeSeamlessMembers);
  Fill(h.seamlessCurrentStorage, d.seamlessCurrentStorage);
  Fill(h.openRaster, d.openRaster);
  Fill(h.freeRasterInfo, d.freeRasterInfo);
  Fill(h.rasterKind, d.rasterKind);
  Fill(h.rasterPlaneBounds, d.rasterPlaneBounds);
  Fill(h.imageTable, d.imageTable);
  Fill(h.prepareDatabaseLayer, d.prepareDatabaseLayer);
  Fill(h.setUpRemoteLink, d.setUpRemoteLink);
  Fill(h.freeLinkBlock, d.freeLinkBlock);
  Fill(h.freeForeignState, d.freeForeignState);
  Fill(h.tableOpened, d.tableOpened);
  Fill(h.chooseTableView, d.chooseTableView);
  Fill(h.browseTable, d.browseTable);
  Fill(h.askTableName, d.askTableName);
  Fill(h.locateTableFile, d.locateTableFile);
  Fill(h.joinUsesIndex, d.joinUsesIndex);
  Fill(h.hasMapWindow, d.hasMapWindow);
  Fill(h.applyDefaultTheme, d.applyDefaultTheme);
  Fill(h.coordSysToText, d.coordSysToText);
  Fill(h.coordSysFromText, d.coordSysFromText);
  Fill(h.runProgress, d.runProgress);
  // Stored only once complete, so the set in force is never left with members still to be filled.
  g_hooks = h;
}

// The reference follows later installs; copy the set before changing members.
const TableEngineHooks &GetTableEngineHooks() { return g_hooks; }

// Built on the first call, so listeners can be added even during static initialization.
TableEngineEvents &TableEvents() {
  static TableEngineEvents events;
  return events;
}

namespace {
// Indexed directly by kind; kinds start at 1, so slot 0 stays empty.
ForeignObjectsLoader g_foreignLoaders[4] = {};
}  // namespace

// A kind outside 1 to 3 is ignored silently. A second loader replaces the first, and null removes
// it.
void SetForeignObjectsLoader(int kind, ForeignObjectsLoader loader) {
  if (kind > 0 && kind < 4) g_foreignLoaders[kind] = loader;
}

// An unknown kind and one without a loader end the same way: an error naming the table, and 0.
int LoadForeignObjects(TableRecord *table, int kind, void *state) {
  if (kind > 0 && kind < 4 && g_foreignLoaders[kind]) return g_foreignLoaders[kind](table, state);
  return NoForeignObjects(table, kind, state);
}

}  // namespace cv

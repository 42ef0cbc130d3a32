// The undo of the most recent table operation. While an operation records, every change
// of a row saves its inverse (old values, the row's removal, the old object) in the
// store's queue, charged against a row budget and a byte budget; when either runs out
// the recording is given up rather than grown. RunUndo applies the queue, and every
// change it makes records its own inverse, so the next run redoes what the undo took
// back. The status (which table, which kind, undo or redo) is one process-wide record.
//
// A table operation may be made of several engine calls (a Combine deletes rows, appends
// one and stores its object): the operation opened around them (BeginTableOperation)
// makes them one recording. A table in fast edit mode is saved when its operation ends;
// the inverses then outlive the edit store in the status record, as long as nothing else
// changed the table.
#include <cstdio>
#include <cstring>
#include <string>

#include "tables/edits/edit_store.h"
#include "tables/edits/edit_store_internal.h"
#include "foundation/error_stack.h"
#include "tables/edits/row_edit.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/row_id_list.h"
#include "foundation/res_string.h"
#include "tables/table_hooks.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kResUndo = 2099;
constexpr unsigned kResRedo = 2100;
constexpr unsigned kResUndoSuffix = 2101;

struct OperationStatus {
  TableStorage *storage = nullptr;
  int kind = 0;
  int redo = 0;
  // Fast edit: the inverses kept through the save, and the table's change stamp just
  // after it (another change of the table makes them stale).
  std::vector<UndoOperation> saved;
  std::uint32_t savedStamp = 0;
  // The inverses kept are those of an undo that left no pending edits (the table as saved,
  // not as a fast-edit save made it): they apply to an empty store as to the one dropped.
  bool savedExact = false;
  // The operation made the table's edit store (the table had no pending edits before it).
  bool madeStore = false;
};
OperationStatus g_status;

// The open table operations, outermost first: their kind, the tables they changed.
// How a table stood before the operation's first change of it: a failed operation takes
// its changes of a table that had no pending edits back by dropping the store it made,
// and those of a table with pending edits through the store's statement journal.
struct StorageBefore {
  bool hadStore = false;
  std::int16_t editFlag = 0;
  std::int32_t appendedRows = 0;
};
struct OperationGroup {
  int kind = 0;
  std::vector<TableStorage *> storages;
  std::vector<StorageBefore> before;  // one per storage
  bool spansTables = false;
};
std::vector<OperationGroup> g_groups;
std::int32_t g_rowBudget = 10;
std::int32_t g_byteBudget = 1000000;
char g_commandText[128] = "";
// Whether the user was told that the change under way keeps no undo: by the statement
// before it began (it knew its row count), or once by the recording when it gave up.
bool g_lossForetold = false;
// What a statement foretold: said once it changed something.
struct ForetoldLoss {
  std::string table;
  std::int32_t rows = 0;
  std::uint64_t editsBefore = 0;
} g_foretold;
bool g_lossTold = false;
// The table of the last change that recorded nothing because its undo is off (null once a
// recorded operation follows, or the table goes).
TableStorage *g_undoOffStorage = nullptr;

unsigned KindTextId(int kind) {
  switch (kind) {
    case 1: return 2113;
    case 2: return 2114;
    case 3: return 2106;
    case 4: return 2108;
    case 5: return 2107;
    case 6: return 2109;
    case 7: return 2115;
    case 10: return 2105;
    case 11: return 2102;
    case 12: return 2116;
    case 13: return 2110;
    case 14: return 2111;
    case 15: return 2112;
    case 16: return 2103;
    case 17: return 2104;
    case 18: return 2124;
    case 19: return 2125;
    case 20: return 2128;
    case 21: return 2117;
    case 22: return 2118;
    case 25: return 2121;
    case 26: return 2122;
    case 27: return 2123;
    case 28: return 2129;
    default: return 0;
  }
}

EditStore *StatusStore() {
  return g_status.storage ? static_cast<EditStore *>(g_status.storage->editStore) : nullptr;
}

void FreeQueue(std::vector<UndoOperation> *queue) {
  for (UndoOperation &op : *queue) FreeUndoOperation(&op);
  queue->clear();
}

bool SavedQueueValid() {
  return g_status.storage && !g_status.saved.empty() &&
         g_status.storage->changeStamp == g_status.savedStamp;
}

void RefreshMenus() {
  const TableEngineHooks &h = GetTableEngineHooks();
  if (h.refreshMenus) h.refreshMenus();
}

}  // namespace

void FreeUndoOperation(UndoOperation *op) {
  for (auto &[column, value] : op->values) FreeValue(&value);
  op->values.clear();
  if (op->object) FreeObject(&op->object);
}

void StopUndoRecording(EditStore *es) {
  if (!es) return;
  FreeUndoQueue(es);
  es->rowBudget = -1;
}

// ---- Operations of several changes -----------------------------------------------------------

void BeginTableOperation(int kind) {
  OperationGroup g;
  g.kind = kind;
  g_groups.push_back(std::move(g));
}

int InTableOperation() { return g_groups.empty() ? 0 : 1; }

void ForgetStorageInOperations(TableStorage *s) {
  for (OperationGroup &g : g_groups)
    for (auto it = g.storages.begin(); it != g.storages.end();) {
      if (*it == s) {
        // The operation changed a table that is gone: no undo can take it back whole.
        g.spansTables = true;
        g.before.erase(g.before.begin() + (it - g.storages.begin()));
        it = g.storages.erase(it);
      } else {
        ++it;
      }
    }
  if (g_undoOffStorage == s) g_undoOffStorage = nullptr;
  EndTableOperationStatus(s);
}

int EndTableOperation(int ok) {
  if (g_groups.empty()) return ok;
  if (g_groups.size() > 1) {
    // An inner operation: its changes stay part of the outer one.
    g_groups.pop_back();
    return ok;
  }
  OperationGroup g = std::move(g_groups.back());
  g_groups.pop_back();
  if (!ok) {
    // A statement that fails part way leaves its tables as they were: the changes it made
    // to a table without pending edits go with the store they made (a refused change
    // leaves the table unedited, rows inserted before a failing row are taken back); those
    // made to a table with pending edits are put back entry by entry from the statement's
    // journal, the earlier edits kept.
    for (std::size_t i = 0; i < g.storages.size(); ++i) {
      TableStorage *s = g.storages[i];
      const StorageBefore &b = g.before[i];
      if (!s->editStore) continue;
      const bool rowsMoved = s->appendedRows != b.appendedRows;
      bool changed = false;
      if (b.hadStore) {
        auto *es = static_cast<EditStore *>(s->editStore);
        changed = !es->journal.entries.empty();
        EndStatementJournal(es, 1);
        // The undo recorded the statement's half-made change: it is no operation to undo.
        if (changed) EndTableOperationStatus(s);
      } else {
        changed = EditStoreEntryCount(GetEditStore(s)) > 0;
        DiscardEditStore(s);
      }
      TableRecord *owner = GetOwnerTable(s);
      const unsigned told = g.kind == kOperationInsert   ? kMsgStatementInsertedNone
                            : g.kind == kOperationUpdate ? kMsgStatementUpdatedNone
                            : g.kind == kOperationDelete ? kMsgStatementDeletedNone
                                                         : 0;
      if (changed && told) PostError(4, told, owner ? owner->name : s->name, nullptr);
      s->appendedRows = b.appendedRows;
      s->editFlag = b.editFlag;
      s->changeStamp = NextTableChangeStamp();
      if (rowsMoved) TableEvents().storageRowsChanged.Notify(s);
    }
  }
  for (TableStorage *s : g.storages)
    if (s->editStore) EndStatementJournal(static_cast<EditStore *>(s->editStore), 0);
  if (g.spansTables && !g.storages.empty()) EndTableOperationStatus(g.storages.front());
  // Each table in fast edit mode is saved once, now that all of the operation is in (a
  // failed operation saves nothing: what it changed of a table with edits before stays
  // pending, as in any other mode).
  for (TableStorage *s : g.storages)
    if (ok && s->fastEdit && s->editStore && !SaveTableEdits(s, 1)) ok = 0;
  TableEvents().tableOperationEnded.Notify();
  return ok;
}

int JoinTableOperation(TableStorage *s, int kind) {
  if (g_groups.empty()) return kind;
  OperationGroup &g = g_groups.front();
  for (TableStorage *member : g.storages)
    if (member == s) return -1;  // joins the recording begun by the first change
  g.storages.push_back(s);
  g.before.push_back({s->editStore != nullptr, s->editFlag, s->appendedRows});
  // Edits pending before the operation are kept whatever becomes of it: what it changes
  // of them is noted, to be put back if it fails.
  if (s->editStore) BeginStatementJournal(static_cast<EditStore *>(s->editStore));
  if (g.storages.size() == 1) return g.kind ? g.kind : kind;
  g.spansTables = true;
  return -2;
}

void FreeUndoQueue(EditStore *es) {
  if (!es) return;
  for (UndoOperation &op : es->undo) FreeUndoOperation(&op);
  es->undo.clear();
  es->lastUndoRow = -1;
}

void ResetUndoBudgets(EditStore *es, int undoOn) {
  if (undoOn) {
    es->rowBudget = g_rowBudget;
    es->byteBudget = g_byteBudget;
  } else {
    es->rowBudget = 0;
    es->byteBudget = 1000000;
  }
  es->lastUndoRow = -1;
}

bool IsRecording(const EditStore *es) { return es && es->rowBudget >= 0; }

namespace {

// The recording of an operation on a table whose undo is on runs out of its budget: the
// change goes on, and the user hears, once, that it cannot be undone.
void TellUndoLost(const EditStore *es) {
  const TableStorage *s = es ? es->storage : nullptr;
  if (!s || s->undoOff || g_lossForetold || g_lossTold) return;
  g_lossTold = true;
  PostError(kSeverityWarning, kMsgUndoNotKept, s->name, nullptr);
}

}  // namespace

bool ChargeUndoRow(EditStore *es, std::uint32_t row) {
  if (!IsRecording(es)) return false;
  if (es->lastUndoRow == static_cast<std::int64_t>(row)) return true;
  es->lastUndoRow = row;
  if (--es->rowBudget < 0) {
    TellUndoLost(es);
    FreeUndoQueue(es);
    EndTableOperationStatus(es->storage);
    es->rowBudget = -1;
    return false;
  }
  return true;
}

int RecordUndoOperation(EditStore *es, UndoOperation &&op) {
  if (!IsRecording(es)) {
    FreeUndoOperation(&op);
    return 0;
  }
  es->byteBudget -= kUndoOperationBytes;
  if (es->byteBudget <= 0) {
    TellUndoLost(es);
    FreeUndoOperation(&op);
    FreeUndoQueue(es);
    es->byteBudget = 0;
    es->rowBudget = -1;
    EndTableOperationStatus(es->storage);
    return 0;
  }
  es->undo.push_back(std::move(op));
  return 1;
}

int ForetellUndoLoss(TableStorage *storage, std::int32_t rows) {
  if (!storage || storage->undoOff || rows <= g_rowBudget || InTableOperation()) return 0;
  g_foretold.table = storage->name;
  g_foretold.rows = rows;
  g_foretold.editsBefore = RowEditsRecorded();
  g_lossForetold = true;
  return 1;
}

void EndForetoldUndoLoss() {
  if (g_lossForetold && RowEditsRecorded() != g_foretold.editsBefore)
    PostError(kSeverityWarning, kMsgUndoRowsNotKept, g_foretold.table.c_str(), std::to_string(g_foretold.rows).c_str());
  g_lossForetold = false;
}

void SetUndoBudgets(std::int32_t rows, std::int32_t bytes) {
  g_rowBudget = rows;
  g_byteBudget = bytes;
}

std::int32_t UndoRowsKept() { return g_rowBudget; }

std::int32_t UndoRowBudget(const EditStore *es) { return es ? es->rowBudget : -1; }
std::int32_t UndoByteBudget(const EditStore *es) { return es ? es->byteBudget : 0; }

void OperationStatusText(char *buffer, int size, int kind, int redo) {
  if (!buffer || size < 1) return;
  const unsigned id = KindTextId(kind);
  const char *what = id ? LoadResString(id) : "";
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s %s%s",
                LoadResString(redo ? kResRedo : kResUndo), what ? what : "",
                LoadResString(kResUndoSuffix));
}

void StartTableOperationStatus(TableStorage *s, int kind) {
  // A new operation on any table replaces the one recorded before.
  if (g_status.storage && g_status.storage != s) {
    if (EditStore *old = StatusStore()) StopUndoRecording(old);
  }
  FreeQueue(&g_status.saved);
  g_status.savedExact = false;
  g_status.madeStore = false;
  g_status.storage = s;
  g_status.kind = kind;
  g_status.redo = 0;
  g_lossTold = false;
  g_undoOffStorage = nullptr;
  OperationStatusText(g_commandText, sizeof g_commandText, kind, 0);
  RefreshMenus();
}

void NoteUndoOffOperation(TableStorage *s) { g_undoOffStorage = s; }

void NoteOperationMadeStore(TableStorage *s) {
  if (s && s == g_status.storage) g_status.madeStore = true;
}

void EndTableOperationStatus(TableStorage *s) {
  if (s && s != g_status.storage) return;
  if (EditStore *es = StatusStore()) FreeUndoQueue(es);
  FreeQueue(&g_status.saved);
  g_status = OperationStatus{};
  strcpyn(g_commandText, LoadResString(kResUndo), sizeof g_commandText);
}

UndoThroughSave TakeUndoForSave(TableStorage *s) {
  UndoThroughSave out;
  EditStore *es = s ? static_cast<EditStore *>(s->editStore) : nullptr;
  if (!es || s != g_status.storage || !IsRecording(es) || es->undo.empty()) return out;
  out.queue.swap(es->undo);
  out.kind = g_status.kind;
  out.redo = g_status.redo;
  return out;
}

void KeepUndoAfterSave(TableStorage *s, UndoThroughSave &&undo) {
  if (!s || undo.queue.empty()) return;
  if (g_status.storage && g_status.storage != s) {
    // Another operation began meanwhile: these inverses are not the last operation's.
    FreeQueue(&undo.queue);
    return;
  }
  FreeQueue(&g_status.saved);
  g_status.storage = s;
  g_status.kind = undo.kind;
  g_status.redo = undo.redo;
  g_status.saved.swap(undo.queue);
  g_status.savedStamp = s->changeStamp;
  g_status.savedExact = false;
  OperationStatusText(g_commandText, sizeof g_commandText, g_status.kind, g_status.redo);
  RefreshMenus();
}

void FreeUndoThroughSave(UndoThroughSave *undo) {
  if (undo) FreeQueue(&undo->queue);
}

int HasUndoOperation() {
  EditStore *es = StatusStore();
  return (es && !es->undo.empty()) || SavedQueueValid();
}
TableStorage *UndoTable() { return g_status.storage; }
int UndoOperationKind() { return g_status.kind; }
int UndoIsRedo() { return g_status.redo; }
int UndoQueueLength() {
  EditStore *es = StatusStore();
  if (es && !es->undo.empty()) return static_cast<int>(es->undo.size());
  return SavedQueueValid() ? static_cast<int>(g_status.saved.size()) : 0;
}

namespace {

// Rows an undo deletes (an undone insert) leave the selection, and they and the rows whose
// objects it removes leave the editing target, as when a statement deletes them.
void LeaveSelectionAndTarget(TableStorage *s, const RowIdList *rows, const RowIdList *noObject) {
  const EditSelectionHooks &h = GetEditSelectionHooks();
  TableRecord *selection = h.selectionBaseTable ? h.selectionBaseTable() : nullptr;
  if (rows && selection && h.deselectRows && selection->memberCount > 0 && selection->members[0] == s)
    h.deselectRows(selection, rows);
  TableRecord *target = GetEditTargetTable();
  if (noObject && target && target->memberCount > 0 && target->members[0] == s)
    RemoveEditTargetRows(target, noObject);
}

}  // namespace

int RunUndo() {
  EditStore *es = StatusStore();
  TableStorage *s = g_status.storage;
  const int kind = g_status.kind;
  const int redo = g_status.redo;
  const bool madeStore = g_status.madeStore;
  // Whether the inverses apply to the store they were recorded in (or to an empty one over
  // the same table): a change made to a row the store held nothing of is then undone by
  // dropping its entry.
  bool exact = true;
  std::vector<UndoOperation> queue;
  if (es && !es->undo.empty()) {
    queue.swap(es->undo);
  } else if (SavedQueueValid()) {
    // Fast edit: the operation was saved; its undo is a change of the saved table.
    exact = g_status.savedExact;
    queue.swap(g_status.saved);
    if (!es) {
      if (!MarkTableEdited(s, 0)) {
        queue.swap(g_status.saved);
        return 0;
      }
      es = StatusStore();
    }
  } else {
    return 0;
  }
  if (!es) {
    for (UndoOperation &op : queue) FreeUndoOperation(&op);
    return 0;
  }
  ResetUndoBudgets(es, !s->undoOff);
  int count = 0;
  FieldDef *buffer = NewColumnBuffers(s, &count);
  int ok = 1;
  RowIdList gone = nullptr;      // rows the undo deletes (an undone insert)
  RowIdList noObject = nullptr;  // rows whose objects it removes, and the rows it deletes
  // The inverses were recorded in the order of the changes; the last change is undone
  // first so that a row changed twice ends with its first values.
  for (auto it = queue.rbegin(); it != queue.rend() && ok; ++it) {
    UndoOperation &op = *it;
    const auto row = static_cast<std::int32_t>(op.row);
    // A change of a row of the table that had no entry: the row reads from the table again.
    if (exact && op.noEntryBefore && row <= EditStoreSavedRows(es) &&
        (op.kind == kEditWriteRow || op.kind == kEditStoreObject || op.kind == kEditDeleteObject)) {
      ok = DropRowEntry(es, op.row, op.kind != kEditWriteRow);
      continue;
    }
    switch (op.kind) {
      case kEditWriteRow:
      case kEditAppendRow:
        // A table without columns (a layout's) has rows of no values: there is nothing to
        // read or to put back but the row itself.
        if (!buffer) {
          ok = s->fieldCount == 0 ? ApplyRowEdit(s, row, op.kind, nullptr, nullptr) : 0;
          break;
        }
        ReadMergedRow(es, op.row, buffer);
        for (auto &[column, value] : op.values)
          if (column >= 0 && column < count) LoadColumnValue(&buffer[column], value);
        ok = ApplyRowEdit(s, row, op.kind, buffer, nullptr);
        break;
      case kEditDeleteRow:
        ok = ApplyRowEdit(s, row, kEditDeleteRow, nullptr, nullptr);
        if (ok && (gone || RowIdListCreate(&gone))) RowIdListAdd(&gone, row);
        if (ok && (noObject || RowIdListCreate(&noObject))) RowIdListAdd(&noObject, row);
        break;
      case kEditStoreObject: {
        ObjectRecord *o = op.object ? LockObject(op.object) : nullptr;
        ok = o ? ApplyRowEdit(s, row, kEditStoreObject, nullptr, o) : 0;
        if (op.object) UnlockObject(op.object);
        break;
      }
      case kEditDeleteObject:
        ok = ApplyRowEdit(s, row, kEditDeleteObject, nullptr, nullptr);
        if (ok && (noObject || RowIdListCreate(&noObject))) RowIdListAdd(&noObject, row);
        break;
      default:
        break;
    }
  }
  FreeColumnBuffers(&buffer, count);
  for (UndoOperation &op : queue) FreeUndoOperation(&op);
  // Rows the undo took away that were new to a live server table leave its row count, as
  // they were not there before the operation that added them (the rows added before it
  // stay): such a row has no place on the server to keep. A file's table keeps the row
  // number taken, as a row deleted.
  while (gone && s->source.kind == kSourceKindRemote && s->appendedRows > 0) {
    const std::int32_t top = EditStoreSavedRows(es) + s->appendedRows;
    if (GetRowEntryState(es, static_cast<std::uint32_t>(top)) != 0 || !RowIdListContains(&gone, top)) break;
    --s->appendedRows;
  }
  LeaveSelectionAndTarget(s, gone ? &gone : nullptr, noObject ? &noObject : nullptr);
  if (gone) ffree2(&gone);
  if (noObject) ffree2(&noObject);
  // The inverses just recorded are the next run's queue; apply order is again reversed,
  // so put them back in the order of the changes they undo.
  std::vector<UndoOperation> inverses;
  const bool nothingLeft = ok && madeStore && !s->fastEdit && EditStoreEntryCount(es) == 0 && s->appendedRows == 0;
  if (nothingLeft) {
    // The operation made the store and the undo took all of it back: the table has no
    // pending edits again (a Commit sends nothing, a close asks nothing). The redo is kept
    // for as long as the table stays as it is.
    inverses.swap(es->undo);
    DiscardEditStore(s);
    s->editFlag = 0;
    s->changeStamp = NextTableChangeStamp();
  }
  g_status.storage = s;
  g_status.kind = kind;
  g_status.redo = !redo;
  g_status.madeStore = madeStore;
  FreeQueue(&g_status.saved);
  g_status.savedExact = false;
  if (nothingLeft) {
    g_status.saved.swap(inverses);
    g_status.savedStamp = s->changeStamp;
    g_status.savedExact = true;
  }
  OperationStatusText(g_commandText, sizeof g_commandText, kind, g_status.redo);
  TableEvents().storageRowsChanged.Notify(s);
  RefreshMenus();
  // A table in fast edit mode keeps no pending edits: the undo is saved like any change
  // (its own inverses, the redo, kept through the save).
  if (s->fastEdit && s->editStore && !SaveTableEdits(s, 1)) ok = 0;
  return ok;
}

const char *UndoCommandText() {
  if (!g_commandText[0]) strcpyn(g_commandText, LoadResString(kResUndo), sizeof g_commandText);
  return g_commandText;
}

int UndoCommandEnabled() { return HasUndoOperation(); }

int RunUndoCommand() {
  if (!HasUndoOperation()) {
    // The change the user means is the last one: when its table keeps no undo, saying only
    // that there is nothing to undo leaves them wondering why.
    const TableStorage *off = g_undoOffStorage && g_undoOffStorage->undoOff ? g_undoOffStorage : nullptr;
    const TableRecord *table = off ? GetOwnerTable(off) : nullptr;
    if (table) PostError(4, kMsgUndoTurnedOff, table->name, nullptr);
    else PostError(4, kMsgNothingToUndo, nullptr, nullptr);
    return 0;
  }
  TableStorage *s = g_status.storage;
  TableRecord *owner = s ? GetOwnerTable(s) : nullptr;
  char name[kTableNameSize] = "";
  strcpyn(name, owner ? owner->name : (s ? s->name : ""), sizeof name);
  const int ok = RunUndo();
  if (!ok && !GetLastErrorCode()) PostError(4, kMsgUndoFailed, name, nullptr);
  return ok;
}

}  // namespace cv

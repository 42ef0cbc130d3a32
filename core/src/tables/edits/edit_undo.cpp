// The undo of the most recent table operation. While an operation records, every change
// of a row saves its inverse (old values, the row's removal, the old object) in the
// store's queue, charged against a row budget and a byte budget; when either runs out
// the recording is given up rather than grown. RunUndo applies the queue, and every
// change it makes records its own inverse, so the next run redoes what the undo took
// back. The status (which table, which kind, undo or redo) is one process-wide record.
#include <cstdio>
#include <cstring>

#include "edit_store.h"
#include "edit_store_internal.h"
#include "mbstring.h"
#include "object_record.h"
#include "open_tables.h"
#include "res_string.h"
#include "table_hooks.h"

namespace cv {

namespace {

constexpr unsigned kResUndo = 2099;
constexpr unsigned kResRedo = 2100;
constexpr unsigned kResUndoSuffix = 2101;

struct OperationStatus {
  TableStorage *storage = nullptr;
  int kind = 0;
  int redo = 0;
};
OperationStatus g_status;
std::int32_t g_rowBudget = 10;
std::int32_t g_byteBudget = 1000000;
char g_commandText[128] = "";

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

}  // namespace

void FreeUndoOperation(UndoOperation *op) {
  for (auto &[column, value] : op->values) FreeValue(&value);
  op->values.clear();
  if (op->object) FreeObject(&op->object);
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

bool ChargeUndoRow(EditStore *es, std::uint32_t row) {
  if (!IsRecording(es)) return false;
  if (es->lastUndoRow == static_cast<std::int64_t>(row)) return true;
  es->lastUndoRow = row;
  if (--es->rowBudget < 0) {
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

void SetUndoBudgets(std::int32_t rows, std::int32_t bytes) {
  g_rowBudget = rows;
  g_byteBudget = bytes;
}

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
    if (EditStore *old = StatusStore()) {
      FreeUndoQueue(old);
      old->rowBudget = -1;
    }
  }
  g_status.storage = s;
  g_status.kind = kind;
  g_status.redo = 0;
  OperationStatusText(g_commandText, sizeof g_commandText, kind, 0);
  const TableEngineHooks &h = GetTableEngineHooks();
  if (h.refreshMenus) h.refreshMenus();
}

void EndTableOperationStatus(TableStorage *s) {
  if (s && s != g_status.storage) return;
  if (EditStore *es = StatusStore()) FreeUndoQueue(es);
  g_status = OperationStatus{};
  strcpyn(g_commandText, LoadResString(kResUndo), sizeof g_commandText);
}

int HasUndoOperation() {
  EditStore *es = StatusStore();
  return es && !es->undo.empty();
}
TableStorage *UndoTable() { return g_status.storage; }
int UndoOperationKind() { return g_status.kind; }
int UndoIsRedo() { return g_status.redo; }
int UndoQueueLength() {
  EditStore *es = StatusStore();
  return es ? static_cast<int>(es->undo.size()) : 0;
}

int RunUndo() {
  EditStore *es = StatusStore();
  if (!es || es->undo.empty()) return 0;
  TableStorage *s = g_status.storage;
  const int kind = g_status.kind;
  const int redo = g_status.redo;
  std::vector<UndoOperation> queue;
  queue.swap(es->undo);
  ResetUndoBudgets(es, !s->undoOff);
  int count = 0;
  FieldDef *buffer = NewColumnBuffers(s, &count);
  int ok = 1;
  // The inverses were recorded in the order of the changes; the last change is undone
  // first so that a row changed twice ends with its first values.
  for (auto it = queue.rbegin(); it != queue.rend() && ok; ++it) {
    UndoOperation &op = *it;
    const auto row = static_cast<std::int32_t>(op.row);
    switch (op.kind) {
      case kEditWriteRow:
      case kEditAppendRow:
        if (!buffer) {
          ok = 0;
          break;
        }
        ReadMergedRow(es, op.row, buffer);
        for (auto &[column, value] : op.values)
          if (column >= 0 && column < count) LoadColumnValue(&buffer[column], value);
        ok = ApplyRowEdit(s, row, op.kind, buffer, nullptr);
        break;
      case kEditDeleteRow:
        ok = ApplyRowEdit(s, row, kEditDeleteRow, nullptr, nullptr);
        break;
      case kEditStoreObject: {
        ObjectRecord *o = op.object ? LockObject(op.object) : nullptr;
        ok = o ? ApplyRowEdit(s, row, kEditStoreObject, nullptr, o) : 0;
        if (op.object) UnlockObject(op.object);
        break;
      }
      case kEditDeleteObject:
        ok = ApplyRowEdit(s, row, kEditDeleteObject, nullptr, nullptr);
        break;
      default:
        break;
    }
  }
  FreeColumnBuffers(&buffer, count);
  for (UndoOperation &op : queue) FreeUndoOperation(&op);
  // The inverses just recorded are the next run's queue; apply order is again reversed,
  // so put them back in the order of the changes they undo.
  g_status.storage = s;
  g_status.kind = kind;
  g_status.redo = !redo;
  OperationStatusText(g_commandText, sizeof g_commandText, kind, g_status.redo);
  const TableEngineHooks &h = GetTableEngineHooks();
  if (h.refreshMenus) h.refreshMenus();
  return ok;
}

const char *UndoCommandText() {
  if (!g_commandText[0]) strcpyn(g_commandText, LoadResString(kResUndo), sizeof g_commandText);
  return g_commandText;
}

int UndoCommandEnabled() { return HasUndoOperation(); }

int RunUndoCommand() {
  if (!HasUndoOperation()) return 1;
  return RunUndo();
}

}  // namespace cv

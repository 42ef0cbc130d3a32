// The distinct styles of a table's objects: from the style tables of its store where they
// stand for the objects, else by reading every object through the row cursor under the
// progress meter.
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "render/style_list.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr std::uint32_t kStepTicks = 200;   // hundredths of a second per step

struct Census {
  RowCursor *cursor;
  StyleList *list;
  ObjectRecord *object;
  int withData;
  bool failed;
};

// Counts one object's style into the list: an equal entry of its kind is raised by one,
// a new style is added with count 1 (and its sample text when the list asks for one).
void CountObject(Census *c) {
  StyleEntry probe;
  if (!StyleEntryFromObject(c->object, &probe)) return;
  StyleEntry *found = nullptr;
  if (FindStyleEntryOfKind(c->list, &probe, &found)) {
    AddStyleEntryCount(found, 1);
    return;
  }
  StyleEntry *e = NewStyleEntry(probe.kind);
  if (!e) {
    c->failed = true;
    return;
  }
  CopyStyleEntry(e, &probe);
  e->next = nullptr;
  if (StyleListSampleSource(c->list)) {
    TableRecord *table = c->cursor->table;
    const std::int32_t row = RowIdToRowNumber(table, static_cast<std::int32_t>(c->object->rowId), nullptr);
    if (row > 0 && FetchRow(table, kFetchRow, row)) FillStyleEntrySample(c->list, e->label, sizeof e->label);
  }
  AddStyleEntryOfKind(c->list, e, 1);
}

std::uint16_t CensusStep(ProgressState *state) {
  Census *c = static_cast<Census *>(state->operation);
  const std::uint32_t start = DialogTicks();
  std::int32_t read = 0;
  bool more = true;
  while (!c->failed) {
    if (!RowCursorNext(c->cursor, c->withData, c->object)) {
      more = false;
      break;
    }
    CountObject(c);
    ++read;
    if (DialogTicks() - start >= kStepTicks) break;
  }
  UpdateProgress(state, 1.0, read, 0);
  if (!more || c->failed) {
    state->complete = c->failed ? 0 : 1;
    return 0;
  }
  return IsProgressCancelled(state) ? 0 : 1;
}

}  // namespace

int CollectTableStyles(RowCursor *cursor, StyleList *list) {
  if (!cursor || !list) return 0;
  ObjectStore *main = cursor->mainStore;
  if (!StyleListSampleSource(list) && !cursor->editStore && !(cursor->flags & kCursorView) && main &&
      !StoreStylesNeedScan(main)) {
    CollectStoreStyles(main, list);
    FinishStyleList(list);
    return StyleListCount(list) > 0;
  }
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  if (!NewObject(&handle, &object, kObjPoint, 0)) return 0;
  Census census{cursor, list, object, 0, false};
  // Collections keep their parts' styles in their data.
  std::uint32_t total = 0;
  for (const ObjectStore *s : {static_cast<const ObjectStore *>(main), static_cast<const ObjectStore *>(cursor->editObjects)}) {
    if (!s) continue;
    total += s->kind == kStoreRemote ? 100 : GetStoreObjectCount(s);
    if (GetStoreOtherCount(s) > 0) census.withData = 1;
  }
  if (cursor->flags & kCursorView) census.withData = 1;
  const bool sampled = StyleListSampleSource(list) != nullptr;
  TableRecord *table = cursor->table;
  const bool held = sampled && table && AcquireTable(table);
  std::string caption = LoadResString(kMsgCollectingStyles);
  ProgressState state;
  InitProgressState(&state, &census, caption.c_str(), kProgressCancel,
                    static_cast<std::int32_t>(total > 0x7FFFFFu ? 0x7FFFFFu : total));
  RunProgressOperation(&state, CensusStep);
  if (held) ReleaseTable(table);
  FreeObject(&handle);
  // A row that could not be read is skipped; what it posted is not the census's outcome.
  ClearErrors();
  FinishStyleList(list);
  return StyleListCount(list) > 0;
}

}  // namespace cv

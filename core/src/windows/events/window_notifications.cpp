// Program notifications between windows: the record, the senders to one window, to every
// window, to the dependents of a window (links) and to the windows that show a table
// (routed through each window's list of shown tables, in two passes). Every walk of the
// window list keeps its index and the window it delivered to last, so a receiver that
// closes windows does not make the walk skip or repeat one.
#include <cstring>

#include "foundation/memory_handle.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "windows/windows_internal.h"
#include "windows/tool_windows/ruler_window.h"

namespace cv {

namespace {

// Each hook may be null, so the helpers below test it before the call and fall back to a default.
WindowTableHooks g_tableHooks;
// Set while NotifyTableEditState is sending, so that a receiver cannot start a second round from
// inside the first.
bool g_editStateRunning = false;

// The program event that carries a window notification to its receivers.
WindowEvent NotificationEvent(WindowNotification *n) {
  // Dispatch turns this into a plain kEvNotification by copying param1 over the code; param2 stays
  // the address of the record. The record must therefore outlive the dispatch, which is why the
  // senders can keep it on their stack.
  WindowEvent e{};
  e.code = kEvProgram;
  e.param1 = kEvNotification;
  e.param2 = reinterpret_cast<std::uintptr_t>(n);
  return e;
}

void Deliver(FwObject window, WindowNotification *n) {
  WindowEvent e = NotificationEvent(n);
  DispatchWindowEvent(window, &e);
}

void DeliverEvent(FwObject window, WindowEvent *event) {
  // The record is handed on as it is; dispatch rewrites code 18 in place, so it is
  // restored for the next receiver.
  WindowEvent copy = *event;
  // Only the event is copied. The notification behind param2 is shared, so what a receiver writes
  // there is seen by the next one.
  DispatchWindowEvent(window, &copy);
}

// Accepts the wrapped form and the form dispatch leaves after unwrapping. Any other event gives
// null, on which the senders return without delivering.
WindowNotification *NoticeOf(WindowEvent *event) {
  if (!event) return nullptr;
  bool isNotice = (event->code == kEvProgram && event->param1 == kEvNotification) ||
                  event->code == kEvNotification;
  return isNotice ? reinterpret_cast<WindowNotification *>(event->param2) : nullptr;
}

// Without the hook every table counts as visible, while AttachedShows below answers false, so the
// visibility tests of BroadcastTableEvent then let every matching table through.
bool ShowsVisibly(AppWindowRecord *r, TableRecord *t) {
  return g_tableHooks.showsVisibly ? g_tableHooks.showsVisibly(r, t) : true;
}
bool AttachedShows(AppWindowRecord *r, TableRecord *t) {
  return g_tableHooks.attachedLayerShows ? g_tableHooks.attachedLayerShows(r, t) : false;
}
bool BaseTable(const TableRecord *t) {
  return g_tableHooks.isBaseTable ? g_tableHooks.isBaseTable(t) : IsBaseTable(t) != 0;
}

// Chooses how BroadcastTableEvent matches tables to a storage. A notice listed here needs the
// table's own source record to be the storage; for another, such as kNoticeRowsChanged, it is
// enough that the storage is among the table's members.
bool StorageMatched(std::uint32_t notice) {
  return notice == kNoticeSelectionChanged || notice == kNoticeFoundArea ||
         notice == kNoticeFoundPoint || notice == kNoticeObjectsChanged ||
         notice == kNoticeObjectChanged || notice == kNoticeEditTargetChanged;
}

}  // namespace

void SetWindowTableHooks(const WindowTableHooks &hooks) { g_tableHooks = hooks; }

// ---- To chosen windows ------------------------------------------------------------------------

void SendWindowCommandArg(FwObject window, int notice, std::intptr_t argument) {
  WindowNotification n{};
  n.notice = static_cast<std::uint32_t>(notice);
  n.row = argument;
  WindowEvent e = NotificationEvent(&n);
  // Window 0 has to bypass DispatchWindowEvent, which would put the front window in its place; the
  // default handler receives the event with no window instead.
  if (window) DispatchWindowEvent(window, &e);
  else DocWindowDefaultEvent(0, &e, nullptr);
}

void SendWindowCommand(FwObject window, int notice) { SendWindowCommandArg(window, notice, 0); }
void SendFrontWindowCommand(int notice) { SendWindowCommand(GetFrontWindow(), notice); }

// The argument travels in source here, whereas SendWindowCommandArg puts it in row. Each window
// gets a newly filled record, so a receiver's changes do not reach the next.
void BroadcastToWindows(int notice, std::intptr_t argument) {
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    WindowNotification n{};
    // Only the low 16 bits of the notice count, and they are sign-extended: -1 becomes 0xFFFFFFFF,
    // and 0x18000 becomes 0xFFFF8000.
    n.notice = static_cast<std::uint32_t>(static_cast<std::int16_t>(notice));
    n.source = argument;
    Deliver(r->window, &n);
  }
}

void BroadcastWindowNotice(int notice) { BroadcastToWindows(notice, 0); }

void NotifyCartLegends(std::intptr_t argument, int notice) {
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (r->type != kWinCartLegend) continue;
    WindowNotification n{};
    n.notice = static_cast<std::uint32_t>(static_cast<std::int16_t>(notice));
    n.source = argument;
    Deliver(r->window, &n);
  }
}

// ---- Links ------------------------------------------------------------------------------------

int AddWindowLink(bool clearFirst, FwObject owner, FwObject dependent, std::intptr_t argument) {
  // Links a dependent to its owner. With clearFirst and no dependent the call just empties the
  // list and returns 1. Duplicates are not looked for: linking the same window twice stores two
  // entries and raises its dependencyCount twice, which FreeWindowLinks undoes entry by entry.
  AppWindowRecord *r = GetWindowRecord(owner);
  if (!r) return 0;
  // The old links go before the allocation, so a failure after this leaves the owner with none;
  // without clearFirst a failure leaves the list as it was.
  if (clearFirst) FreeWindowLinks(r);
  if (!dependent) return 1;
  AppWindowRecord::Link *grown = nullptr;
  // The array grows by one entry per call. With 3 links, room for 4 is allocated, 3 are copied and
  // the new one goes to index 3; the old array is freed only after the copy.
  if (!falloc2(static_cast<std::uint32_t>(sizeof(AppWindowRecord::Link) * (r->linkCount + 1)), &grown,
               nullptr))
    return 0;
  if (r->linkCount) std::memcpy(grown, r->links, sizeof(AppWindowRecord::Link) * r->linkCount);
  grown[r->linkCount] = AppWindowRecord::Link{dependent, argument};
  ffree2(&r->links);
  r->links = grown;
  ++r->linkCount;
  if (AppWindowRecord *d = GetWindowRecord(dependent)) ++d->dependencyCount;
  // Sent last, when the link is in place. The receiver runs inside this call and may close
  // windows, so r is not used afterwards.
  SendWindowCommand(dependent, kNoticeLinked);
  return 1;
}

void FreeWindowLinks(AppWindowRecord *r) {
  if (!r) return;
  for (int i = 0; i < r->linkCount; ++i) {
    // A dependent may have closed before its owner; its entry is then passed over, as there is no
    // count left to lower.
    if (!IsWindowInList(r->links[i].window)) continue;
    if (AppWindowRecord *d = GetWindowRecord(r->links[i].window))
      if (d->dependencyCount > 0) --d->dependencyCount;
  }
  ffree2(&r->links);
  r->linkCount = 0;
}

std::int32_t GetWindowDependencyCount(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return r ? r->dependencyCount : 0;
}

// Walks the window list rather than the links, and fetches the owner again for each window,
// because a receiver may close the owner or change its links. With links A(5), B(1), A(7), window
// A is told once, with row 5.
void NotifyDependents(FwObject window, WindowEvent *event) {
  WindowNotification *n = NoticeOf(event);
  if (!n) return;
  n->source = window;
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    AppWindowRecord *owner = GetWindowRecord(window);
    if (!owner) return;  // the owner went during a delivery
    for (int i = 0; i < owner->linkCount; ++i) {
      if (owner->links[i].window != r->window) continue;
      n->row = owner->links[i].argument;
      DeliverEvent(r->window, event);
      break;  // once per dependent, at its first link
    }
  }
}

namespace {
void SendWindowNotice(FwObject window, std::uint32_t notice, bool hooks) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  (void)hooks;
  WindowNotification n{};
  n.notice = notice;
  n.table = r->typeRecord;
  n.windowType = static_cast<std::uint32_t>(r->type);
  // A window without links in either direction is left here, which spares the walk over all
  // windows.
  if (r->dependencyCount == 0 && r->linkCount == 0) return;
  WindowEvent e = NotificationEvent(&n);
  NotifyDependents(window, &e);
}
}  // namespace

void RedrawWindowByEvent(FwObject window) {
  // The listeners (the programs among them) hear first that the window changed, then its
  // dependents.
  if (AppWindowRecord *r = GetWindowRecord(window)) WindowEvents().windowChanged.Notify(window, r->type);
  // The window is looked up again inside, so if a listener destroyed it nothing is sent to
  // dependents.
  SendWindowNotice(window, kNoticeSourceRedrew, true);
}
void NotifyWindowSettingsChanged(FwObject window) {
  if (window) SendWindowNotice(window, kNoticeSourceSettingsChanged, true);
}

void NotifyWindowClosing(FwObject window) {
  // A document window's closing is told to the programs while the window still stands,
  // so that their handlers may ask about it.
  if (AppWindowRecord *r = GetWindowRecord(window); r && IsDocumentWindowType(r->type)) {
    if (const WindowDispatchHooks &d = GetWindowDispatchHooks(); d.windowClosed)
      d.windowClosed(window);
  }
  // From here on the steps hold for every window type and use only the handle, since the program
  // handler above may have changed the window's record.
  WindowEvents().windowClosing.Notify(window);
  RulerTrackWindow(window, 0);
  SendWindowNotice(window, kNoticeSourceClosing, false);
}

// ---- Shown tables -----------------------------------------------------------------------------

int AddWindowTable(bool clearFirst, FwObject window, TableRecord *table) {
  // The list holds only the pointers; freeing it leaves the tables alone. A null table with
  // clearFirst empties it and returns 1. A table added twice is stored twice, and storage-matched
  // notices may then arrive twice.
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return 0;
  if (clearFirst) {
    ffree2(&r->shownTables);
    r->shownTableCount = 0;
  }
  if (!table) return 1;
  TableRecord **grown = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(sizeof(TableRecord *) * (r->shownTableCount + 1)), &grown,
               nullptr))
    return 0;
  if (r->shownTableCount)
    std::memcpy(grown, r->shownTables, sizeof(TableRecord *) * r->shownTableCount);
  grown[r->shownTableCount] = table;
  ffree2(&r->shownTables);
  r->shownTables = grown;
  ++r->shownTableCount;
  return 1;
}

// kSeamlessEntry is a marker in the shown-table lists, not a table, so it must be ruled out before
// the pointer is followed.
bool IsTableSourceRecord(const TableRecord *t, const TableStorage *s) {
  if (!t || t == kSeamlessEntry || !s) return false;
  return GetTableSourceRecord(t) == s;
}

bool TableContainsSourceRecord(const TableRecord *t, const TableStorage *s) {
  if (!t || t == kSeamlessEntry || !s) return false;
  for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i)
    if (t->members[i] == s) return true;
  return false;
}

void BroadcastTableEvent(TableStorage *s, WindowEvent *event) {
  WindowNotification *n = NoticeOf(event);
  if (!n || !s) return;
  bool byStorage = StorageMatched(n->notice);
  auto matches = [&](TableRecord *t) {
    return byStorage ? IsTableSourceRecord(t, s) : TableContainsSourceRecord(t, s);
  };
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (!r->shownTableCount || r->closing) continue;
    // The handle is kept because r may be stale after a delivery; later steps fetch the record
    // again through it.
    FwObject w = r->window;
    bool seamless = false, delivered = false;
    // The list is copied: a receiver may change it.
    int count = r->shownTableCount;
    TableRecord *tables[64];
    // The cap keeps the copy inside the array. Both passes use this count, so they see the list as
    // it stood before the first delivery.
    if (count > 64) count = 64;
    std::memcpy(tables, r->shownTables, sizeof(TableRecord *) * count);
    // First pass: a base table the window shows, once.
    for (int i = 0; i < count && !delivered; ++i) {
      if (tables[i] == kSeamlessEntry) {
        seamless = true;
        continue;
      }
      if (!matches(tables[i]) || !BaseTable(tables[i])) continue;
      AppWindowRecord *now = GetWindowRecord(w);
      if (!now) break;
      // An attached layer is enough here for any window type; the second pass accepts it only for
      // map windows.
      if (!ShowsVisibly(now, tables[i]) && !AttachedShows(now, tables[i])) continue;
      n->table = tables[i];
      DeliverEvent(w, event);
      delivered = true;
    }
    // Second pass: any matching table shown; storage-matched notices once per entry.
    if (!delivered) {
      for (int i = 0; i < count; ++i) {
        if (tables[i] == kSeamlessEntry) {
          seamless = true;
          continue;
        }
        if (!matches(tables[i])) continue;
        AppWindowRecord *now = GetWindowRecord(w);
        if (!now) break;
        if (!ShowsVisibly(now, tables[i]) && !(now->type == kWinMap && AttachedShows(now, tables[i])))
          continue;
        n->table = tables[i];
        DeliverEvent(w, event);
        delivered = true;
        // With two matching non-base tables visible, a selection change is delivered for both, a
        // row change only for the first.
        if (!byStorage) break;
      }
    }
    // Last resort for a window that received nothing but lists the seamless marker: a selection
    // change still reaches it, with the storage's owner table named.
    if (!delivered && seamless && n->notice == kNoticeSelectionChanged && GetWindowRecord(w)) {
      n->table = GetOwnerTable(s);
      DeliverEvent(w, event);
    }
  }
}

// Matches by pointer alone, without testing visibility or closing; the seamless marker counts as
// listing any table. Leaving the loop after a delivery keeps it to one per window and avoids
// reading a list the receiver may have changed.
void NotifyWindowsListingTable(TableRecord *table, WindowEvent *event) {
  WindowNotification *n = NoticeOf(event);
  if (!n || !table) return;
  n->table = table;
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    for (int i = 0; i < r->shownTableCount; ++i) {
      if (r->shownTables[i] == table || r->shownTables[i] == kSeamlessEntry) {
        DeliverEvent(r->window, event);
        break;
      }
    }
  }
}

void BroadcastTableRecordEvent(TableRecord *table, WindowEvent *event) {
  if (!table) return;
  // A table with a source record is matched through its storage, so windows showing other tables
  // on that storage hear too.
  if (TableStorage *s = GetTableSourceRecord(table)) BroadcastTableEvent(s, event);
  else NotifyWindowsListingTable(table, event);
}

void BroadcastTableNotice(TableRecord *table, std::uint32_t notice, std::intptr_t row) {
  if (!table) return;
  WindowNotification n{};
  n.notice = notice;
  n.row = row;
  WindowEvent e = NotificationEvent(&n);
  BroadcastTableRecordEvent(table, &e);
}

namespace {
void StorageNotice(TableStorage *s, WindowNotification *n) {
  WindowEvent e = NotificationEvent(n);
  BroadcastTableEvent(s, &e);
}
}  // namespace

namespace {
// Every object of the table changed, as its windows see it: maps draw again (their
// highlights in the styles now stored), browsers show their rows again.
void TableObjectsRedraw(TableRecord *table) { BroadcastTableNotice(table, kNoticeObjectsChanged, -1); }
}  // namespace

void NotifySelectionRedraw() { TableObjectsRedraw(GetSelectionTable()); }
// Without an edit target the null table makes BroadcastTableNotice return at once.
void NotifyTargetRedraw() { TableObjectsRedraw(HasEditTarget() ? GetEditTargetTable() : nullptr); }

void NotifyTableRowsChanged(TableStorage *s, std::intptr_t row, std::int32_t column) {
  WindowNotification n{};
  n.notice = kNoticeRowsChanged;
  n.row = row;
  n.column = column;
  StorageNotice(s, &n);
}

void NotifyTableEditState(TableStorage *s, std::uint16_t flag) {
  // A nested call is dropped, not queued, even when it concerns another storage or flag.
  if (g_editStateRunning) return;
  g_editStateRunning = true;
  WindowNotification n{};
  n.notice = kNoticeEditStateChanged;
  n.editFlag = flag;
  StorageNotice(s, &n);
  g_editStateRunning = false;
}

void NotifyTableRenamed(TableRecord *table) {
  WindowNotification n{};
  n.notice = kNoticeTableRenamed;
  WindowEvent e = NotificationEvent(&n);
  NotifyWindowsListingTable(table, &e);
}

// Must run while the windows' lists still hold the table, as they are searched for its pointer.
void NotifyTableRemoved(TableRecord *table) {
  WindowNotification n{};
  n.notice = kNoticeTableRemoved;
  WindowEvent e = NotificationEvent(&n);
  NotifyWindowsListingTable(table, &e);
}

// Matched by membership, so it has to be sent while the tables still have the storage among their
// members.
void NotifyStorageClosed(TableStorage *s) {
  WindowNotification n{};
  n.notice = kNoticeStorageClosed;
  StorageNotice(s, &n);
}

}  // namespace cv

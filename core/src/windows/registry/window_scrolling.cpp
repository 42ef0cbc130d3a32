// Scroll bars of the program's windows (the record's two controls, or the window's own
// bars) and cursor zones: rectangles of a window's client area with their cursors, kept
// smallest first so that nested zones resolve to the inner one.
#include <algorithm>

#include "foundation/memory_handle.h"
#include "platform/framework/fw_window_services.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

// The object and bar kind a bar number addresses; false when the control is missing.
bool Address(FwObject window, int bar, FwObject *obj, int *kind) {
  if (bar == 0 || bar == 1) {
    AppWindowRecord *r = GetWindowRecord(window);
    FwObject control = r ? (bar == 0 ? r->hScrollBar : r->vScrollBar) : 0;
    if (!control || !FwObjectExists(control)) return false;
    *obj = control;
    *kind = kFwBarControl;
    return true;
  }
  if (!window || !FwObjectExists(window)) return false;
  *obj = window;
  *kind = bar;
  return true;
}

int ShorterSide(const IntRect &r) {
  return std::min(r.x2 - r.x1, r.y2 - r.y1);
}

int CompareZones(const void *newNode, const void *listNode) {
  const auto *a = static_cast<const CursorZone *>(newNode);
  const auto *b = static_cast<const CursorZone *>(listNode);
  return ShorterSide(a->rect) - ShorterSide(b->rect);
}

}  // namespace

void SetWindowScrollPos(FwObject window, int bar, int position) {
  FwObject obj = 0;
  int kind = 0;
  if (Address(window, bar, &obj, &kind)) SetScrollBarPos(obj, kind, position);
}

int GetWindowScrollPos(FwObject window, int bar) {
  FwObject obj = 0;
  int kind = 0;
  return Address(window, bar, &obj, &kind) ? GetScrollBarPos(obj, kind) : 0;
}

void SetWindowScrollPage(FwObject window, int bar, int page) {
  FwObject obj = 0;
  int kind = 0;
  if (Address(window, bar, &obj, &kind)) SetScrollBarPage(obj, kind, page);
}

void SetWindowScrollRange(FwObject window, int bar, int minimum, int maximum) {
  FwObject obj = 0;
  int kind = 0;
  if (!Address(window, bar, &obj, &kind)) return;
  SetScrollBarRange(obj, kind, minimum, maximum);
  if (kind == kFwBarControl) EnableWin(obj, minimum < maximum ? 1 : 0);
}

void GetWindowScrollRange(FwObject window, int bar, int *minimum, int *maximum) {
  FwObject obj = 0;
  int kind = 0;
  if (minimum) *minimum = 0;
  if (maximum) *maximum = 0;
  if (Address(window, bar, &obj, &kind)) GetScrollBarRange(obj, kind, minimum, maximum);
}

bool IsWindowScrollBarEnabled(FwObject window, int bar) {
  FwObject obj = 0;
  int kind = 0;
  if (!Address(window, bar, &obj, &kind)) return false;
  if (kind == kFwBarControl) return GetWinAttr(obj, kFwAttrEnabled) != 0;
  int lo = 0, hi = 0;
  GetScrollBarRange(obj, kind, &lo, &hi);
  return lo < hi;
}

bool ShowWindowScrollBars(FwObject window, bool shown) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !FwObjectExists(window)) return false;
  const std::uint32_t hidden = kWinFlagHBarHidden | kWinFlagVBarHidden;
  const std::uint32_t before = r->flags & hidden;
  const bool had = (r->hScrollBar && FwObjectExists(r->hScrollBar)) || (r->vScrollBar && FwObjectExists(r->vScrollBar));
  if (shown) {
    // Made off the window's area, as at the window's creation, then laid out.
    for (FwObject *control : {&r->hScrollBar, &r->vScrollBar}) {
      if (*control && FwObjectExists(*control)) continue;
      *control = CreateFwObject(control == &r->hScrollBar ? kFwKindHScrollBar : kFwKindVScrollBar, window);
      if (!*control) return false;
      MoveWin(*control, -100, -100, -50, -50);
    }
  }
  if (shown) r->flags &= ~hidden;
  else r->flags |= hidden;
  LayoutScrollBars(window, nullptr);
  // Nothing shown or hidden: the client area is as it was.
  if (!had && !shown) return true;
  if (had && before == (r->flags & hidden)) return true;
  WindowEvent e{};
  e.code = kEvResize;
  DispatchWindowEvent(window, &e);
  return true;
}

void ScrollWindowContents(FwObject window, const int *rect, int dx, int dy) {
  if (!window || (dx == 0 && dy == 0)) return;
  InvalidateWindow(window, rect);
}

namespace {

// The bar's action as the window's control notification: the control (1 horizontal, 2
// vertical), the action and the thumb's position.
void DispatchBarControlEvent(FwObject window, int vertical, int action, int position) {
  WindowEvent e{};
  e.code = kEvControl;
  e.param1 = vertical ? 2 : 1;
  e.button = static_cast<std::uint32_t>(action);
  e.position = static_cast<std::uint16_t>(std::clamp(position, 0, 65535));
  DispatchWindowEvent(window, &e);
}

}  // namespace

int DeliverScrollBarAction(FwObject window, int vertical, int action, int position) {
  AppWindowRecord *r = GetWindowRecord(window);
  // A map's bar goes through the window's control notification, which lets a thumb being
  // dragged by until it is released: the map moves once, where the thumb was let go.
  if (r && r->type == kWinMap && action >= 1 && action <= 6) {
    const FwObject control = vertical ? r->vScrollBar : r->hScrollBar;
    if (!control || !FwObjectExists(control) || (r->flags & (vertical ? kWinFlagVBarHidden : kWinFlagHBarHidden)))
      return 0;
    DispatchBarControlEvent(window, vertical, action, position);
    return 1;
  }
  // The other windows follow a thumb being dragged.
  if (action == 6) action = 5;
  // The Info window scrolls its lines by its own vertical bar, the statistics window its
  // figures and a cartographic legend its frames by both of their bars: the window's
  // scroll event.
  // A cartographic legend scrolls over its frames by both bars while they are shown.
  const bool legendBar = r && r->type == kWinCartLegend && (vertical ? r->vScrollBar : r->hScrollBar) &&
                         !(r->flags & (vertical ? kWinFlagVBarHidden : kWinFlagHBarHidden));
  if (r && ((r->type == kWinInfo && vertical) || r->type == kWinStatistics || legendBar) && action >= 1 &&
      action <= 5) {
    WindowEvent e{};
    e.code = vertical ? kEvVScroll : kEvHScroll;
    e.param1 = static_cast<std::uint32_t>(action);
    e.param2 = static_cast<std::uint16_t>(std::clamp(position, 0, 65535));
    DispatchWindowEvent(window, &e);
    return 1;
  }
  // The browser's bars take every action.
  if (!r || r->type != kWinBrowser || action < 1 || action > 5 || !(vertical ? r->vScrollBar : r->hScrollBar))
    return 0;
  DispatchBarControlEvent(window, vertical, action, position);
  return 1;
}

bool AddCursorZone(LinkedList *list, int id, int cursor, int alternateCursor, const IntRect *rect) {
  if (!list || !rect) return false;
  CursorZone *z = nullptr;
  if (!falloc2(sizeof(CursorZone), &z, nullptr) || !z) return false;
  z->id = static_cast<std::uint16_t>(id);
  z->cursor = static_cast<std::uint16_t>(cursor);
  z->alternateCursor = static_cast<std::uint16_t>(alternateCursor);
  z->rect = *rect;
  ListInsertSorted(list, &z, CompareZones);
  return true;
}

int FindCursorZoneAt(const LinkedList *list, IntPoint point, CursorZone **node) {
  if (node) *node = nullptr;
  if (!list) return 0;
  for (auto *z = reinterpret_cast<CursorZone *>(list->first); z; z = z->next) {
    if (z->id != 0 && IsPointInRect(&z->rect, point)) {
      if (node) *node = z;
      return z->id;
    }
  }
  return 0;
}

int FindCursorZoneById(const LinkedList *list, int id, CursorZone **node) {
  if (node) *node = nullptr;
  if (!list) return 0;
  for (auto *z = reinterpret_cast<CursorZone *>(list->first); z; z = z->next) {
    if (z->id == static_cast<std::uint16_t>(id)) {
      if (node) *node = z;
      return 1;
    }
  }
  return 0;
}

void SetCursorForPoint(const LinkedList *list, FwObject window, IntPoint point,
                       int defaultCursor, bool alternate) {
  CursorZone *z = nullptr;
  if (FindCursorZoneAt(list, point, &z) && z)
    SetWinCursor(window, alternate ? z->alternateCursor : z->cursor);
  else
    SetWinCursor(window, defaultCursor);
}

void FreeCursorZones(LinkedList *list) {
  if (list) ListFreeAll(list);
}

}  // namespace cv

// Scroll bars of the program's windows and the cursor zones of a window's client area.
//
// Bar 0 is the window record's horizontal scroll bar control and bar 1 its vertical one;
// any other bar value addresses the window's own bar of that kind. Nothing happens when
// the addressed control does not exist. A bar whose range is empty (minimum not below
// maximum) is disabled.
#pragma once

#include <cstdint>

#include "foundation/linked_list.h"
#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

void SetWindowScrollPos(FwObject window, int bar, int position);
// The 16-bit position (0..65535); 0 when there is no such bar.
int GetWindowScrollPos(FwObject window, int bar);
void SetWindowScrollPage(FwObject window, int bar, int page);
void SetWindowScrollRange(FwObject window, int bar, int minimum, int maximum);
void GetWindowScrollRange(FwObject window, int bar, int *minimum, int *maximum);
bool IsWindowScrollBarEnabled(FwObject window, int bar);
// Shows or hides both of the window's scroll bars, making the controls a window made
// without them lacks; the client area gives the bars their strips (or takes them back) and
// the window hears of the new size as a resize. False when a control cannot be made.
bool ShowWindowScrollBars(FwObject window, bool shown);
// Scrolls the client contents by (dx, dy): the offscreen bitmap has no screen to copy
// from headless, so the rectangle (or the whole client area) is marked for repainting.
void ScrollWindowContents(FwObject window, const int *rect, int dx, int dy);
// A scroll bar of the window worked by the user (the display's bar, an event line): the
// window gets the bar's notification. Actions: 1 a line up or left, 2 a line down or
// right, 3 a page up or left, 4 a page down or right, 5 the thumb taken to the position,
// 6 the thumb being dragged there (a map waits for its release, 5; the other windows
// follow the thumb). 0 when the window has no such bar shown (only browsers' and maps'
// bars, the Info window's vertical one and the statistics window's take them) or the
// action is none of these.
int DeliverScrollBarAction(FwObject window, int vertical, int action, int position);

// Cursor zones, kept with the zone of the smaller shorter side first, so that a small
// zone inside a larger one is found first.
struct CursorZone {
  CursorZone *next;
  std::uint16_t id;
  std::uint16_t cursor;
  IntRect rect;
  std::uint16_t alternateCursor;
};
bool AddCursorZone(LinkedList *list, int id, int cursor, int alternateCursor, const IntRect *rect);
// The id of the first zone (non-zero id) holding the point, 0 when none.
int FindCursorZoneAt(const LinkedList *list, IntPoint point, CursorZone **node);
int FindCursorZoneById(const LinkedList *list, int id, CursorZone **node);
void SetCursorForPoint(const LinkedList *list, FwObject window, IntPoint point,
                       int defaultCursor, bool alternate);
void FreeCursorZones(LinkedList *list);

}  // namespace cv

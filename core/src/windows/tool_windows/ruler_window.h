// The ruler window (type 11): the small floating tool window that shows the distance
// measured with the ruler tool in a map window. It keeps the measured points (in the
// measured map's coordinate system), draws the measured path into the map so that
// drawing it again erases it, and shows two lines: the length of the path in progress
// and the running total, each in the map's distance unit and with the map's distance
// method (spherical or Cartesian). There is at most one ruler window; closing it only
// hides it and sets both distances back to 0.
//
// The ruler tool of map windows (tool 16) feeds it click by click: a press starts a
// measurement or adds a point, the pointer stretches the segment in progress, a
// double-click ends the path (its point is final), Backspace takes the last point off, and
// Esc ends the path and takes it off the map.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/linked_list.h"
#include "rect.h"
#include "render/style_records.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

// One measured point: map coordinates; final marks the end of a path.
struct RulerPoint {
  RulerPoint *next;
  DblPoint point;
  std::uint16_t final;
};

struct RulerWindowRecord {
  ToolWindowCommon common;
  FontStyle font;
  double current;             // the path in progress, with the stretched segment
  double total;               // the paths finished (up to the last final point)
  std::int32_t tab;           // where the values start (pixels)
  LinkedList points;          // RulerPoint, oldest first
  FwObject measured;          // the map window measured, 0 when none
  std::int32_t lineHeight;
  std::uint16_t drawPath;
  std::uint16_t stretching;   // the ruler tool stretches a segment from the last point
  IntPoint stretched;         // the pointer while stretching (device pixels of the map)
  std::uint16_t rubberDrawn;  // the stretched segment is drawn in the map now
  IntPoint rubberFrom, rubberTo;
};

// Made hidden at the position (pixels of the document area; null: the top right).
FwObject CreateRulerWindow(const IntPoint *position);
FwObject GetRulerWindow();
RulerWindowRecord *GetRulerRecord();
int HandleRulerEvent(FwObject window, WindowEvent *event, void **typeRecord);
// A new measurement in a map window (any other window: none is measured).
void RulerStart(FwObject window, int drawPath);
// mode 0: the window is closing; 1: it was activated.
void RulerTrackWindow(FwObject window, int mode);
// Adds a point in the measured map's coordinates; 0 without a ruler window or a measured
// window, or when memory runs out (nothing changes then).
int RulerAddPoint(const DblPoint *point, int final);
// Takes the last point off (erasing its segment); previous receives the new last point
// when at least two remain. Answers 0.
int RulerRemoveLastPoint(DblPoint *previous);
int RulerPointCount();
// Marks the last point final (the path ends there); 0 when there is none.
int RulerEndPath();
// The ruler tool's pointer: stretching from the last point to a device point, or not.
void RulerSetStretch(const IntPoint *device);
// Redraws the measured path into the window when it is the measured one (after the
// map's own paint).
void RulerDrawPath(FwObject window);
// Erases the drawn path and empties the point list.
void RulerClear();
// Esc: the path leaves the map (erased now, and a repaint of the map does not draw it
// again); the points stay, so the window goes on showing the measure taken until the next
// measurement starts.
void RulerTakePathOff();
// Whether the measured path is drawn in the measured map (0 once Esc took it off).
int RulerPathShown();
// Recomputes the distances and draws the two lines into the ruler window.
void RulerRedraw(FwObject window, RulerWindowRecord *record, int fromDraw);
// The measured map's settings may have changed (its distance method, unit or system): the
// window's lines are drawn again when what they say changed.
void RulerFollowMap(FwObject window);
// The two lines the window shows (system character set), as RulerRedraw drew them last.
void GetRulerLines(char *first, int firstSize, char *second, int secondSize);
void ReleaseRulerWindowRecord(AppWindowRecord *record);
// The two lines the window shows, recomputed now and joined by a line break: what
// WindowInfo gives for the ruler window (code 10). Empty while no window is measured.
std::string RulerText();

// The ruler tool's events in a map window (tool 16); 1 when it took the event.
int TrackRulerTool(FwObject window, WindowEvent *event);
// While the ruler window is shown, the gestures of the drawing and selection tools are
// measured too: a drag (multiClick 0) from its press to its release, a click-by-click
// tool (multiClick 1) from its first click to its double-click. 1 while it measured.
int TrackRulerForTool(FwObject window, WindowEvent *event, int tool, int multiClick);
int IsRulerTracking();
// The ruler's pressed cursor: shown while the ruler tool measures a path and while the
// ruler measures the drag of a shape tool (ellipse, rectangle, arc, rounded rectangle), the
// radius or marquee selection or a program's drag tool; the tool's own cursor comes back
// when the measurement ends. Meanwhile the window's pointer moves leave the cursor alone.
constexpr int kCursorRulerPressed = 136;
int RulerHoldsCursor(FwObject window);

}  // namespace cv

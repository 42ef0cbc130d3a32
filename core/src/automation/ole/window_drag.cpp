// Drag and drop of a window with the drag-window tool: a press in a map window starts the
// drag of that window, the release drops it where the pointer is. Dropped on another map
// window, the dragged map's content is added to that map (the statements ZarareVave gives
// with attribute 27); dropped on the document area, the window is recreated there (the
// statements of WindowInfo attribute 15); dropped on a layout window, a frame of the window is
// made there, its top left corner at the drop point; over the dragged window itself nothing
// is dropped.
// Released out of the frame, or over a part of it that another window covers, the window is
// offered to the frames of other processes (remote_drag.cpp); a window dragged from another process comes through the frame's drop
// target (frame_drop_target.cpp).
#include <algorithm>
#include <cstdio>

#include "automation/ole/ole_layer.h"
#include "language/interpreter/interpreter.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_window_services.h"
#include "windows/registry/window_registry.h"

namespace cv {
namespace {

FwObject g_dragged = 0;

bool Contains(FwObject window, IntPoint frameClient) {
  IntPoint p = frameClient;
  TranslateWinPoints(GetFwFrame(), window, &p, 1);
  int rect[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, rect);
  return p.x >= 0 && p.y >= 0 && p.x < rect[2] - rect[0] && p.y < rect[3] - rect[1];
}

int Run(const char *format, unsigned long id) {
  char statement[128];
  std::snprintf(statement, sizeof statement, format, id);
  return RunStatementQuiet(statement, 1);
}

// A frame of the dragged window in the layout, of the window's size on the screen (96 pixels
// to the inch), its top left corner where it was dropped; the session's coordinate system
// is put back after the frame is made in paper inches.
void DropOnLayout(FwObject dragged, FwObject layout, IntPoint frameClient) {
  IntPoint p = frameClient;
  TranslateWinPoints(GetFwFrame(), layout, &p, 1);
  DblPoint at{0, 0};
  if (!LayoutClientToInches(layout, p, &at)) return;
  int rect[4] = {0, 0, 0, 0};
  GetWindowClientRect(dragged, rect);
  const double width = std::max(1, rect[2] - rect[0]) / 96.0, height = std::max(1, rect[3] - rect[1]) / 96.0;
  char text[768];
  std::snprintf(text, sizeof text,
                "Dim dropCoordSysClause As String\n"
                "dropCoordSysClause = \"Set \" + SessionInfo(1)\n"
                "Set CoordSys Layout Units \"in\"\n"
                "Create Frame Into Window %lu (%.6f, %.6f) (%.6f, %.6f) From Window %lu\n"
                "Run Command dropCoordSysClause\n"
                "Undim dropCoordSysClause\n"
                "Set Window %lu Front\n",
                static_cast<unsigned long>(layout), at.x, at.y, at.x + width, at.y + height,
                static_cast<unsigned long>(dragged), static_cast<unsigned long>(layout));
  RunStatements(text, 0, 0, nullptr);
}

void Drop(FwObject dragged, IntPoint sourceClient) {
  IntPoint p = sourceClient;
  TranslateWinPoints(dragged, GetFwFrame(), &p, 1);
  int area[4] = {0, 0, 0, 0};
  GetDocumentArea(area);
  IntPoint screen = sourceClient;
  TranslateWinPoints(dragged, 0, &screen, 1);
  // Out of the frame, or over a part of it that another window covers (another copy's frame
  // raised over it): onto another process's frame, if one takes it.
  if (p.x < area[0] || p.y < area[1] || p.x >= area[2] || p.y >= area[3] ||
      !IsFwFrameOnTopAt(FwPointToDisplay(screen))) {
    DropOnAnotherProcess(dragged, screen);
    return;
  }
  const FwObject under = DocumentWindowAt(p);
  if (under == dragged) return;  // over itself: refused
  if (under && IsWindowType(under, kWinMap)) {
    ClearPendingDropPoint();
    if (Run("Set Window %lu Front", static_cast<unsigned long>(under)))
      Run("Run Command ZarareVave(%lu,27)", static_cast<unsigned long>(dragged));
    return;
  }
  if (under && IsWindowType(under, kWinLayout)) {
    DropOnLayout(dragged, under, p);
    return;
  }
  if (under) return;  // refused
  SetPendingDropPoint(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
  Run("Run Command WindowInfo(%lu,15)", static_cast<unsigned long>(dragged));
  ClearPendingDropPoint();
}

int Dispatch(FwObject window, WindowEvent *event) {
  const bool dragTool = GetCurrentMapTool() == kToolDragWindow && GetMapRecord(window);
  if (dragTool && event && event->code == kEvMouseDown && event->button == 0) {
    g_dragged = window;
    SetWinCursor(window, 143);
    return 1;
  }
  if (g_dragged && g_dragged == window && event && event->code == kEvMouseUp) {
    const FwObject dragged = g_dragged;
    g_dragged = 0;
    Drop(dragged, ToolEventPoint(event));
    return 1;
  }
  if (g_dragged && event && event->code == kEvRepeatTool) {  // Esc: the drag is cancelled
    g_dragged = 0;
    return 1;
  }
  return 0;
}

}  // namespace

FwObject DocumentWindowAt(IntPoint frameClient) {
  const FwObject front = GetFrontDocWindow();
  if (front && Contains(front, frameClient)) return front;
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(GetWindowList()->first)); r; r = r->next)
    if (IsDocumentWindowType(r->type) && Contains(r->window, frameClient)) return r->window;
  return 0;
}

void InstallWindowDrag() {
  MapToolHandlers().Add(&Dispatch);
}

}  // namespace cv

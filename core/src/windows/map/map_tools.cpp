// The map window's pointer, key and tool-cancel events go to the tools of map windows
// (selection, drawing, zoom and pan tools) through one seam. Of the tools only the ruler
// is built: it takes the events while it is the current tool; the others go to the
// dispatcher a later layer installs, and without one they do nothing. Leaving the window
// cancels a tool's drag.
#include "map_window.h"
#include "ruler_window.h"
#include "window_registry.h"

namespace cv {

namespace {
MapToolHooks g_toolHooks;
std::uint32_t g_lastMousePosition = 0;
int g_currentTool = 0;

int ToTools(FwObject window, WindowEvent *event) {
  if (g_currentTool == kMapToolRuler) return TrackRulerTool(window, event);
  return g_toolHooks.dispatch ? g_toolHooks.dispatch(window, event) : 0;
}
}  // namespace

void SetCurrentMapTool(int tool) {
  if (g_currentTool == kMapToolRuler && tool != kMapToolRuler) {
    // Leaving the ruler ends the path in progress.
    if (FwObject front = GetFrontDocWindow(); front && GetMapRecord(front)) {
      WindowEvent cancel{};
      cancel.code = kEvRepeatTool;
      TrackRulerTool(front, &cancel);
    }
  }
  g_currentTool = tool;
  if (tool == kMapToolRuler && !GetRulerWindow()) CreateRulerWindow(nullptr);
}
int GetCurrentMapTool() { return g_currentTool; }

void SetMapToolHooks(const MapToolHooks &hooks) { g_toolHooks = hooks; }
const MapToolHooks &GetMapToolHooks() { return g_toolHooks; }

int DispatchMapToolEvent(FwObject window, WindowEvent *event) {
  if (!event) return 0;
  switch (event->code) {
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick:
      g_lastMousePosition = event->position;
      break;
    case kEvActivate:
      // Deactivated: the current tool's drag or input is cancelled.
      if (event->param1 != 0) return 0;
      {
        WindowEvent cancel{};
        cancel.code = kEvRepeatTool;
        return ToTools(window, &cancel);
      }
    default:
      break;
  }
  return ToTools(window, event);
}

std::uint32_t LastMapMousePosition() { return g_lastMousePosition; }

}  // namespace cv

// The map window's pointer, key and tool-cancel events go to the tools of map windows
// (selection, drawing, zoom and pan tools) through one seam; the tools are not built yet,
// so without a dispatcher the events do nothing. Leaving the window cancels a tool's drag.
#include "map_window.h"
#include "window_registry.h"

namespace cv {

namespace {
MapToolHooks g_toolHooks;
std::uint32_t g_lastMousePosition = 0;
}  // namespace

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
        return g_toolHooks.dispatch ? g_toolHooks.dispatch(window, &cancel) : 0;
      }
    default:
      break;
  }
  return g_toolHooks.dispatch ? g_toolHooks.dispatch(window, event) : 0;
}

std::uint32_t LastMapMousePosition() { return g_lastMousePosition; }

}  // namespace cv

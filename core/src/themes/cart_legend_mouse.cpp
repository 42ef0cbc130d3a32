// The mouse in a cartographic legend window. With the select tool a press picks the frame
// under the pointer (the Remove Frame command follows the pick), dragging it moves the
// frame (the legend becomes custom, so a later change of the map does not arrange the
// frames again) and a double-click opens the frame's properties. Other tools pick
// nothing.
#include <cstdlib>

#include "themes/cart_legend.h"
#include "render/drawing.h"
#include "windows/map/map_tools.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kCmdFrameProperties = 1901;
constexpr unsigned kCmdRemoveFrame = 1904;
constexpr int kDragSlop = 2;   // pixels a press may wander and stay a click

double ScreenDpi() { return GetOutputDpi() > 0 ? GetOutputDpi() : 96.0; }

bool LeftButton(const WindowEvent *event) { return (event->button & 0xFFFF) == 0; }

}  // namespace

int HandleCartLegendMouse(FwObject legend, CartLegendRecord *r, WindowEvent *event) {
  if (!legend || !r || !event) return 0;
  const IntPoint p = ToolEventPoint(event);
  const bool selecting = GetCurrentMapTool() == kToolSelect;
  switch (event->code) {
    case kEvMouseDown: {
      if (!LeftButton(event)) return 0;
      const int was = r->selected;
      r->selected = selecting ? CartFrameAt(r, p.x, p.y) : -1;
      r->pressed = r->selected >= 0;
      r->pressX = r->dragX = p.x;
      r->pressY = r->dragY = p.y;
      EnableFwMenuCommand(kCmdRemoveFrame, r->selected >= 0 ? 1 : 0);
      if (was != r->selected) {
        UpdateCartLegendMenus(legend, r);
        RelayoutCartLegend(legend);
      }
      return 1;
    }
    case kEvMouseMove:
      if (!r->pressed) return 0;
      r->dragX = p.x;
      r->dragY = p.y;
      return 1;
    case kEvMouseUp: {
      if (!r->pressed) return 0;
      r->pressed = false;
      const int dx = p.x - r->pressX, dy = p.y - r->pressY;
      if (std::abs(dx) + std::abs(dy) <= kDragSlop) return 1;
      // A dragged frame stands where it was dropped, and the pick is let go.
      const int frame = r->selected;
      r->selected = -1;
      EnableFwMenuCommand(kCmdRemoveFrame, 0);
      UpdateCartLegendMenus(legend, r);
      const double dpi = ScreenDpi();
      MoveCartFrameBy(legend, frame, dx / dpi, -dy / dpi);
      return 1;
    }
    case kEvDoubleClick: {
      if (!LeftButton(event) || !selecting) return 0;
      r->pressed = false;
      r->selected = CartFrameAt(r, p.x, p.y);
      EnableFwMenuCommand(kCmdRemoveFrame, r->selected >= 0 ? 1 : 0);
      if (r->selected < 0) return 1;
      UpdateCartLegendMenus(legend, r);
      if (GetProgramControlHooks().runMenuCommand) GetProgramControlHooks().runMenuCommand(kCmdFrameProperties);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace cv

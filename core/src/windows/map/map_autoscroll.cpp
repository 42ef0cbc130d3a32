// Autoscroll of a map while a tool drags in it: a pointer that leaves the view shrunk by 2
// pixels on a side scrolls the map a 25th of the view that way for every move, so that a
// drag can go on beyond what was shown. The tool moves its anchor by the pixels scrolled.
// One autoscroll at a time; the view from before the drag becomes the previous view.
#include "windows/map/map_tools.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct Autoscroll {
  FwObject window = 0;
  IntRect inner{};
  DblRect savedView{};
  int stepX = 0, stepY = 0;
  int totalX = 0, totalY = 0;
} g_scroll;

}  // namespace

void BeginAutoscroll(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  g_scroll = Autoscroll{};
  if (!map || !IsAutoscrollOn(window)) return;
  IntRect view{};
  GetWindowViewRect(window, &view);
  g_scroll.window = window;
  g_scroll.inner = IntRect{view.x1 + 2, view.y1 + 2, view.x2 - 2, view.y2 - 2};
  g_scroll.savedView = map->view;
  g_scroll.stepX = (view.x2 - view.x1) / 25;
  g_scroll.stepY = (view.y2 - view.y1) / 25;
}

int IsAutoscrolling(FwObject window) { return window && g_scroll.window == window ? 1 : 0; }

int AutoscrollIfNeeded(FwObject window, const WindowEvent *event, int *dx, int *dy) {
  if (dx) *dx = 0;
  if (dy) *dy = 0;
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event || event->code != kEvMouseMove || g_scroll.window != window) return 0;
  const IntPoint p = ToolEventPoint(event);
  const IntRect &in = g_scroll.inner;
  int x = 0, y = 0;
  if (p.x < in.x1) x = g_scroll.stepX;
  else if (p.x >= in.x2) x = -g_scroll.stepX;
  if (p.y < in.y1) y = g_scroll.stepY;
  else if (p.y >= in.y2) y = -g_scroll.stepY;
  if (x == 0 && y == 0) return 0;
  // The map's content moves by (x, y) pixels: the view goes the other way.
  MoveMapViewByPixels(window, map, x, y, 1, 0);
  g_scroll.totalX += x;
  g_scroll.totalY += y;
  if (dx) *dx = x;
  if (dy) *dy = y;
  return 1;
}

void EndAutoscroll(FwObject window, int redraw) {
  if (!window || g_scroll.window != window) return;
  MapWindowRecord *map = GetMapRecord(window);
  if (map && (g_scroll.totalX != 0 || g_scroll.totalY != 0)) {
    // Going back to the previous view shows the map from before the drag.
    map->previousView = g_scroll.savedView;
    if (redraw) RedrawMapWindow(window);
  }
  g_scroll = Autoscroll{};
}

}  // namespace cv

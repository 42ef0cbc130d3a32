// The pan and zoom tools of map windows. The pan tool drags the map: at the release the
// view has moved by the pixels dragged (the view from before becomes the previous view),
// and Esc during the drag leaves it where it was. The zoom tools zoom a step (half or
// twice the width) about a click, or, for a drag of a tenth of an inch or more, to the
// rectangle dragged (zooming out, the view shrinks into it). During a pan the window's
// pixels follow the pointer; with Smart Pan the map is drawn anew at each move instead.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/fonts.h"
#include "windows/map/map_tools.h"
#include "platform/framework/fw_window_services.h"
#include "windows/map/tool_feedback.h"
#include "dialogs/window_painting.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct PanState {
  bool tracking = false;
  FwObject window = 0;
  IntPoint origin{}, current{};
  DblRect startView{}, startPrevious{};
} g_pan;

// The view moved so that what was at pixel (0, 0) comes to (dx, dy); 0 when it stopped
// short (a plane's edge).
int MoveViewByPixels(FwObject window, MapWindowRecord *map, int dx, int dy, int savePrevious, int redraw = 1) {
  return MoveMapViewByPixels(window, map, dx, dy, redraw, savePrevious);
}

struct ZoomState {
  bool tracking = false;
  FwObject window = 0;
  IntPoint anchor{};
  ToolOutline outline;
} g_zoom;

void EndZoomDrag() {
  if (g_zoom.window && IsWindowInList(g_zoom.window)) g_zoom.outline.Erase(g_zoom.window);
  g_zoom.outline.Clear();
  g_zoom.tracking = false;
  g_zoom.window = 0;
}

}  // namespace

int IsPanInProgress(FwObject window, int *dx, int *dy) {
  if (!g_pan.tracking || g_pan.window != window) return 0;
  if (dx) *dx = g_pan.current.x - g_pan.origin.x;
  if (dy) *dy = g_pan.current.y - g_pan.origin.y;
  return 1;
}

int HandlePanTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const IntPoint p = ToolEventPoint(event);
  switch (event->code) {
    case kEvMouseDown:
      g_pan.tracking = true;
      g_pan.window = window;
      g_pan.origin = g_pan.current = p;
      g_pan.startView = map->view;
      g_pan.startPrevious = map->previousView;
      CaptureFwMouse(window);
      return 1;
    case kEvMouseMove: {
      if (!g_pan.tracking || g_pan.window != window) return 1;
      const int dx = std::clamp(p.x - g_pan.current.x, -32768, 32767);
      const int dy = std::clamp(p.y - g_pan.current.y, -32768, 32767);
      if (dx == 0 && dy == 0) return 1;
      if (map->smartPan) {
        // Smart Pan draws the map anew at every move instead of scrolling its pixels.
        MoveViewByPixels(window, map, dx, dy, 0);
      } else {
        int c[4] = {0, 0, 0, 0};
        GetWindowClientRect(window, c);
        const int area[4] = {0, 0, c[2] - c[0], c[3] - c[1]};
        ScrollWindowArea(window, area, dx, dy, 0);
        // The picture drawn so far follows the hand; the rest is drawn at the release.
        ShowMapPictureMoved(window, g_pan.current.x + dx - g_pan.origin.x, g_pan.current.y + dy - g_pan.origin.y);
      }
      g_pan.current = IntPoint{g_pan.current.x + dx, g_pan.current.y + dy};
      return 1;
    }
    case kEvMouseUp: case kEvRepeatTool: {
      if (!g_pan.tracking || g_pan.window != window) return 1;
      const PanState pan = g_pan;
      g_pan = PanState{};
      ReleaseFwMouse();
      if (event->code == kEvRepeatTool) {
        // A cancel goes back to where the drag began; the previous view stays as it was.
        if (map->smartPan) SetMapViewRect(window, map, &pan.startView, 1, 0);
        else RedrawMapWindow(window);
        map->previousView = pan.startPrevious;
        return 1;
      }
      if (map->smartPan) {
        const int dx = p.x - pan.current.x, dy = p.y - pan.current.y;
        if (dx || dy) MoveViewByPixels(window, map, dx, dy, 0);
        if (p.x != pan.origin.x || p.y != pan.origin.y) map->previousView = pan.startView;
        return 1;
      }
      const int dx = p.x - pan.origin.x, dy = p.y - pan.origin.y;
      if (dx == 0 && dy == 0) return 1;
      // What stayed in view is kept: only the strips the drag uncovered are drawn.
      // A move stopped at a plane's edge is drawn whole: the picture moved less.
      if (MoveViewByPixels(window, map, dx, dy, 1, 0) && PanMapPicture(window, dx, dy)) RedrawWindowByEvent(window);
      else RedrawMapWindow(window);
      return 1;
    }
    default:
      return 0;
  }
}

int ZoomAboutPoint(FwObject window, int tool, IntPoint point, const IntPoint *end) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  const double factor = tool == kToolZoomOut ? 2.0 : 0.5;
  if (end) {
    DblPoint a{}, b{};
    MapPixelToCoords(map, point.x, point.y, &a);
    MapPixelToCoords(map, end->x, end->y, &b);
    DblRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!(r.x2 > r.x1) || !(r.y2 > r.y1)) return 0;
    if (tool == kToolZoomOut) {
      // The view shrinks into the rectangle: what was shown fills the rectangle's share.
      const DblRect &v = map->view;
      const double w = (v.x2 - v.x1) * (v.x2 - v.x1) / (r.x2 - r.x1);
      const double h = (v.y2 - v.y1) * (v.y2 - v.y1) / (r.y2 - r.y1);
      const double cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
      r = DblRect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    }
    if (!std::isfinite(r.x1) || !std::isfinite(r.x2) || !std::isfinite(r.y1) || !std::isfinite(r.y2)) return 0;
    KeepViewOnPlane(map, &r);
    SetMapViewRect(window, map, &r, 1, 1);
    return 1;
  }
  // The width changes by the factor about the point; the height follows the window.
  DblPoint centre{};
  MapPixelToCoords(map, point.x, point.y, &centre);
  double w = factor * (map->view.x2 - map->view.x1);
  if (!(w != 0) || !std::isfinite(w)) w = std::fabs(map->view.x1) * 1e-15;
  DblRect r{centre.x - w / 2, centre.y, centre.x + w / 2, centre.y};
  KeepViewOnPlane(map, &r);
  SetMapViewRect(window, map, &r, 1, 1);
  return 1;
}

int HandleZoomTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const IntPoint p = ToolEventPoint(event);
  const int tool = GetCurrentMapTool();
  switch (event->code) {
    case kEvMouseDown:
      if (g_zoom.tracking) EndZoomDrag();
      g_zoom.tracking = true;
      g_zoom.window = window;
      g_zoom.anchor = p;
      BeginAutoscroll(window);
      return 1;
    case kEvMouseMove: {
      if (!g_zoom.tracking || g_zoom.window != window) return 1;
      int dx = 0, dy = 0;
      g_zoom.outline.Erase(window);
      if (AutoscrollIfNeeded(window, event, &dx, &dy)) {
        g_zoom.anchor.x += dx;
        g_zoom.anchor.y += dy;
      }
      ToolOutline::Ring ring;
      const IntPoint a = g_zoom.anchor;
      ring.points = {a, IntPoint{p.x, a.y}, p, IntPoint{a.x, p.y}};
      ring.closed = true;
      g_zoom.outline.Clear();
      g_zoom.outline.rings.push_back(std::move(ring));
      g_zoom.outline.Show(window, IntPoint{0, 0});
      return 1;
    }
    case kEvMouseUp: {
      if (!g_zoom.tracking || g_zoom.window != window) return 1;
      const IntPoint a = g_zoom.anchor;
      EndZoomDrag();
      const double ppiX = ScreenResolutionX() > 0 ? ScreenResolutionX() : 96;
      const double ppiY = ScreenResolutionY() > 0 ? ScreenResolutionY() : 96;
      const bool small = std::abs(p.x - a.x) / ppiX < 0.1 && std::abs(p.y - a.y) / ppiY < 0.1;
      EndAutoscroll(window, 0);
      if (small) ZoomAboutPoint(window, tool, a, nullptr);
      else ZoomAboutPoint(window, tool, a, &p);
      return 1;
    }
    case kEvRepeatTool:
      if (g_zoom.tracking) {
        EndZoomDrag();
        EndAutoscroll(window, 1);
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv

// The tools programs put on ButtonPads (tool 27): the system draws the gesture the button's
// draw mode asks for (30 a circle from its centre, 31 an ellipse, 32 a rectangle, 33 a
// line: a drag; 34 a point: a click) and then has the procedure the button calls run with
// the points (the ButtonPads and CommandInfo are reached through hooks). The click-by-click
// modes (35 region, 36 polyline) collect nodes as the polygon and polyline tools do and, at
// the double-click, hand the procedure the object (a cancel calls nothing).
#include <cmath>
#include <cstdlib>

#include "foundation/error_stack.h"
#include "coordsys/display_transform.h"
#include "windows/map/map_tools.h"
#include "objects/object_record.h"
#include "windows/map/tool_feedback.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {


struct CustomDrag {
  bool tracking = false;
  FwObject window = 0;
  IntPoint anchor{};
  ToolOutline outline;
} g_custom;

unsigned g_customCommand = 0;
ProgramToolHooks g_programHooks;

bool FindToolButton(unsigned command, ProgramToolButton *out) {
  return command != 0 && g_programHooks.findButton && g_programHooks.findButton(command, out);
}

// The opposite corner of the drawn shape: a circle is drawn from its centre (the anchor).
IntPoint OppositeCorner(int mode, IntPoint a, IntPoint p) {
  if (mode != 30) return p;
  const int d = std::max(std::abs(p.x - a.x), std::abs(p.y - a.y));
  return IntPoint{a.x + (p.x >= a.x ? d : -d), a.y + (p.y >= a.y ? d : -d)};
}

void ShowFeedback(int mode, IntPoint p) {
  ToolOutline::Ring ring;
  IntPoint a = g_custom.anchor, b = OppositeCorner(mode, a, p);
  if (mode == 30) a = IntPoint{2 * a.x - b.x, 2 * a.y - b.y};
  if (mode == 33) {
    ring.points = {a, b};
  } else if (mode == 30 || mode == 31) {
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0, rx = std::abs(b.x - a.x) / 2.0,
                 ry = std::abs(b.y - a.y) / 2.0;
    for (int i = 0; i < 72; ++i) {
      const double t = 2 * M_PI * i / 72;
      ring.points.push_back(IntPoint{static_cast<int>(std::lround(cx + rx * std::cos(t))),
                                     static_cast<int>(std::lround(cy + ry * std::sin(t)))});
    }
    ring.closed = true;
  } else {
    ring.points = {a, IntPoint{b.x, a.y}, b, IntPoint{a.x, b.y}};
    ring.closed = true;
  }
  g_custom.outline.Erase(g_custom.window);
  g_custom.outline.Clear();
  g_custom.outline.rings.push_back(std::move(ring));
  g_custom.outline.Show(g_custom.window, IntPoint{0, 0});
}

void EndCustomDrag() {
  if (g_custom.window && IsWindowInList(g_custom.window)) g_custom.outline.Erase(g_custom.window);
  g_custom.outline.Clear();
  g_custom.tracking = false;
  g_custom.window = 0;
}

// Fills CommandInfo with the points (client pixels) and flags and runs the procedure.
int RunHandler(FwObject window, const ProgramToolButton &button, const IntPoint *points, int count,
               const WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !g_programHooks.runHandler) return 0;
  DblPoint coords[2]{};
  for (int i = 0; i < count; ++i) MapPixelToCoords(map, points[i].x, points[i].y, &coords[i]);
  return g_programHooks.runHandler(button, count, coords, map->cs, event->shift, event->control);
}

// The button of a click-by-click tool and the flags of its last event (the double-click).
ProgramToolButton g_polyButton;
int g_polyShift = 0, g_polyControl = 0;

// The double-click of a mode 35 or 36 tool: the region (at least 3 nodes) or polyline (at
// least 2) in the system of the map's layer for new objects goes to the procedure.
int FinishProgramPoly(FwObject window, int, const std::vector<IntPoint> &nodes, int) {
  MapWindowRecord *map = GetMapRecord(window);
  const bool region = g_polyButton.drawMode == 35;
  if (!map || nodes.size() < (region ? 3u : 2u) || !g_programHooks.runObjectHandler) return 0;
  LayerRecord *layer = GetMapDrawingTargetLayer(window, map);
  if (!layer) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  std::vector<IntPoint> w(nodes.size());
  DisplayToWorldPointsCopy(nodes.data(), w.data(), &ctx, static_cast<int>(nodes.size()));
  ObjectHandle handle = MakePolyObjectFromNodes(w.data(), static_cast<std::int32_t>(w.size()), region ? 1 : 0);
  if (!handle) return 0;
  ObjectRecord *o = LockObject(handle);
  SetObjectStyle(o, GetCurrentStyles());
  NormalizeObject(o, 1);
  const ProgramToolButton button = g_polyButton;
  const int ok = g_programHooks.runObjectHandler(button, o, layer->tableCs, g_polyShift, g_polyControl);
  UnlockObject(handle);
  FreeObject(&handle);
  return ok;
}

}  // namespace

void SetProgramToolHooks(const ProgramToolHooks &hooks) { g_programHooks = hooks; }

int ChooseProgramTool(unsigned command) {
  ProgramToolButton button;
  if (!FindToolButton(command, &button)) return 0;
  g_customCommand = command;
  return 1;
}

unsigned CurrentProgramToolCommand() { return g_customCommand; }

int CurrentProgramToolDrawMode() {
  ProgramToolButton button;
  return FindToolButton(g_customCommand, &button) ? button.drawMode : 0;
}

int HandleProgramTool(FwObject window, WindowEvent *event) {
  if (!GetMapRecord(window) || !event) return 0;
  ProgramToolButton button;   // a copy: the handler may change the pads
  if (!FindToolButton(g_customCommand, &button)) {
    if (g_custom.tracking) EndCustomDrag();
    return event->code == kEvMouseDown ? 1 : 0;
  }
  const int mode = button.drawMode;
  if (mode == 35 || mode == 36) {
    g_polyButton = button;
    g_polyShift = event->shift;
    g_polyControl = event->control;
    return HandlePointListToolAs(window, event, FinishProgramPoly, mode == 35 ? 1 : 0, 0);
  }
  const IntPoint p = ToolEventPoint(event);
  switch (event->code) {
    case kEvMouseDown:
      if (g_custom.tracking) EndCustomDrag();
      if (mode == 34) return RunHandler(window, button, &p, 1, event), 1;
      g_custom.tracking = true;
      g_custom.window = window;
      g_custom.anchor = p;
      BeginAutoscroll(window);
      return 1;
    case kEvMouseMove: {
      if (!g_custom.tracking || g_custom.window != window) return 1;
      int dx = 0, dy = 0;
      g_custom.outline.Erase(window);
      if (AutoscrollIfNeeded(window, event, &dx, &dy)) {
        g_custom.anchor.x += dx;
        g_custom.anchor.y += dy;
      }
      ShowFeedback(mode, p);
      return 1;
    }
    case kEvMouseUp: {
      if (!g_custom.tracking || g_custom.window != window) return 1;
      const IntPoint points[2] = {g_custom.anchor, OppositeCorner(mode, g_custom.anchor, p)};
      EndCustomDrag();
      EndAutoscroll(window, 1);
      // The handler runs even when the pointer did not move.
      RunHandler(window, button, points, 2, event);
      return 1;
    }
    case kEvRepeatTool:
      if (g_custom.tracking) {
        EndCustomDrag();
        EndAutoscroll(window, 1);
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv

// The ruler tool of map windows (tool 16): a press starts a measurement in the map (the
// ruler window shows itself) or adds the next point, moving the pointer stretches the
// segment from the last point, a double-click ends the path with a final point, Backspace
// takes the last point off, and a cancel (Esc, the window losing the front) ends the path
// where it stands; Esc also takes the path off the map, the measure staying in the ruler
// window. The ruler window keeps the points and computes the distances.
#include <cmath>
#include <cstdlib>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_window_services.h"
#include "windows/tool_windows/ruler_window.h"
#include "language/statements/statement_files.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEscape = 27;

bool g_active = false;
FwObject g_window = 0;

IntPoint PointerOf(const WindowEvent *event) {
  return IntPoint{static_cast<std::int32_t>(event->position & 0xFFFFu),
                  static_cast<std::int32_t>((event->position >> 16) & 0xFFFFu)};
}

// Run Menu Command 1710 chooses the ruler; other commands go on to whatever handled
// them before.

int RunMenuCommandHook(long id) {
  if (id == kMapToolRulerCommand) {
    SetCurrentMapTool(kMapToolRuler);
    return GetRulerWindow() != 0;
  }
  return kMenuCommandNotMine;
}

// In stream mode a pointer at least the stream distance from the last point adds it.
void StreamPoint(MapWindowRecord *map, IntPoint device, DblPoint point) {
  RulerWindowRecord *rec = GetRulerRecord();
  const auto *last = rec ? reinterpret_cast<const RulerPoint *>(rec->points.last) : nullptr;
  if (!IsStreamModeOn() || !last) return;
  double lx = 0, ly = 0;
  MapCoordsToPixel(map, &last->point, &lx, &ly);
  if (std::hypot(device.x - lx, device.y - ly) >= StreamDistancePixels()) RulerAddPoint(&point, 0);
}

void Finish() {
  g_active = false;
  RulerEndPath();
  RulerSetStretch(nullptr);
  if (g_window && IsWindowInList(g_window)) SetToolCursor(g_window, kMapToolRuler, 0);
}

}  // namespace

int TrackRulerTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  FwObject ruler = GetRulerWindow();
  if (!ruler) ruler = CreateRulerWindow(nullptr);
  if (!ruler) return 0;
  if (g_active && g_window != window) Finish();
  const IntPoint device = PointerOf(event);
  DblPoint point{};
  MapPixelToCoords(map, device.x, device.y, &point);
  switch (event->code) {
    case kEvMouseDown:
      if (!g_active) {
        g_active = true;
        g_window = window;
        RulerStart(window, 1);
        ShowToolWindow(ruler, 1);
        SetWinCursor(window, kCursorRulerPressed);
      }
      RulerAddPoint(&point, 0);
      RulerSetStretch(&device);
      break;
    case kEvMouseMove:
      if (!g_active) return 1;
      StreamPoint(map, device, point);
      RulerSetStretch(&device);
      break;
    case kEvDoubleClick: {
      if (!g_active) return 1;
      // The double-click stands for the second press: its point ends the path.
      RulerWindowRecord *rec = GetRulerRecord();
      const RulerPoint *last = rec ? reinterpret_cast<const RulerPoint *>(rec->points.last) : nullptr;
      double lx = 0, ly = 0;
      if (last) MapCoordsToPixel(map, &last->point, &lx, &ly);
      if (!last || std::abs(lx - device.x) > 0.5 || std::abs(ly - device.y) > 0.5) RulerAddPoint(&point, 1);
      Finish();
      break;
    }
    case kEvKey:
      if (event->param1 == kKeyBackspace) {
        // A path Esc took off is no longer there to take points from.
        if (RulerPointCount() == 0 || !RulerPathShown()) return 1;
        RulerRemoveLastPoint(nullptr);
        if (g_active) RulerSetStretch(&device);
      } else if (event->param1 == kKeyEscape) {
        // Also after the double-click that ended it: the path leaves the map.
        if (g_active) Finish();
        RulerTakePathOff();
      } else {
        return 0;
      }
      break;
    case kEvRepeatTool:
      if (g_active) Finish();
      break;
    default:
      return 0;
  }
  if (RulerWindowRecord *rec = GetRulerRecord()) RulerRedraw(ruler, rec, 0);
  return 1;
}

namespace {

// A measurement of another tool's gesture while the ruler window is shown.
struct RulerTracking {
  bool active = false;
  bool multiClick = false;   // ends at a double-click or cancel, not at the release
  FwObject window = 0;
  int tool = 0;
  bool holdsCursor = false;  // the ruler's pressed cursor is shown
} g_tracking;

// The tools whose drags show the ruler's pressed cursor while measured: the shapes drawn
// from corner to corner, the radius and marquee selections and a program's drag tools.
bool IsRulerCursorTool(int tool) {
  switch (tool) {
    case kToolEllipse: case kToolRect: case kToolArc: case kToolRoundRect: case kToolRadiusSelect:
    case kToolMarqueeSelect:
      return true;
    case kToolProgram: {
      const int mode = CurrentProgramToolDrawMode();
      return mode >= 30 && mode <= 32;
    }
    default:
      return false;
  }
}

void EndTracking() {
  if (!g_tracking.active) return;
  const FwObject window = g_tracking.window;
  const bool restore = g_tracking.holdsCursor;
  const int tool = g_tracking.tool;
  g_tracking = RulerTracking{};
  RulerSetStretch(nullptr);
  RulerEndPath();
  if (restore && window && IsWindowInList(window)) SetToolCursor(window, tool, 0);
}

}  // namespace

int TrackRulerForTool(FwObject window, WindowEvent *event, int tool, int multiClick) {
  MapWindowRecord *map = GetMapRecord(window);
  FwObject ruler = GetRulerWindow();
  if (!map || !event) return 0;
  // Only a ruler window the user has open measures the other tools.
  if (!ruler || !IsWindowShown(ruler)) {
    g_tracking = RulerTracking{};
    return 0;
  }
  if (!g_tracking.active && event->code != kEvMouseDown) return 0;
  if (g_tracking.active && g_tracking.window != window) EndTracking();
  const IntPoint device = PointerOf(event);
  DblPoint point{};
  MapPixelToCoords(map, device.x, device.y, &point);
  switch (event->code) {
    case kEvMouseDown:
      if (!g_tracking.active) {
        g_tracking.active = true;
        g_tracking.multiClick = multiClick != 0;
        g_tracking.window = window;
        g_tracking.tool = tool;
        g_tracking.holdsCursor = IsRulerCursorTool(tool);
        if (g_tracking.holdsCursor) SetWinCursor(window, kCursorRulerPressed);
        // The path is drawn for the drags of the cursor tools only: the polyline and polygon
        // tools draw their segments themselves, and the same segments drawn again by the
        // ruler (both drawn so that drawing again erases) would take them off the map.
        RulerStart(window, g_tracking.holdsCursor ? 1 : 0);
      }
      if (g_tracking.multiClick || RulerPointCount() == 0) RulerAddPoint(&point, 0);
      RulerSetStretch(&device);
      break;
    case kEvMouseMove:
      // Stream digitizing adds the nodes the polyline and polygon tools add.
      if (g_tracking.multiClick && (tool == 2 || tool == 3)) StreamPoint(map, device, point);
      RulerSetStretch(&device);
      break;
    case kEvMouseUp:
      if (!g_tracking.multiClick) EndTracking();
      break;
    case kEvDoubleClick:
      if (g_tracking.multiClick) EndTracking();
      break;
    case kEvKey:
      // Backspace takes the digitized node back: the measured point goes with it.
      if (event->param1 == kKeyBackspace && g_tracking.multiClick && RulerPointCount() > 1) {
        RulerRemoveLastPoint(nullptr);
        RulerSetStretch(&device);
      } else if (event->param1 == kKeyEscape) {
        // Esc drops what the tool was drawing: its measured path leaves the map with it.
        EndTracking();
        RulerTakePathOff();
      }
      break;
    case kEvRepeatTool:
      EndTracking();
      break;
    default:
      return 1;
  }
  if (RulerWindowRecord *rec = GetRulerRecord()) RulerRedraw(ruler, rec, 0);
  return 1;
}

int IsRulerTracking() { return g_tracking.active ? 1 : 0; }

int RulerHoldsCursor(FwObject window) {
  if (!window) return 0;
  if (g_active && g_window == window && GetCurrentMapTool() == kMapToolRuler) return 1;
  return g_tracking.active && g_tracking.holdsCursor && g_tracking.window == window ? 1 : 0;
}

void InstallRulerTool() {
  AddMenuCommandHandler(RunMenuCommandHook);
}

}  // namespace cv

// The dispatch of a map window's mouse and key events to the current tool: a right or
// middle press never reaches a tool, a press outside the view is ignored, the pointer's
// moves keep the cursor of the current tool inside the view (the arrow outside), and the
// keyboard commands of the window (nudging the selection, scrolling, zooming, snap mode,
// Clear) come first.
// Tools not built here go on to the dispatchers installed before this one.
#include <cctype>
#include <cmath>

#include "windows/map/hotlink_chooser.h"
#include "windows/tool_windows/info_window.h"
#include "windows/map/label_tool.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/map/object_tips.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/tool_windows/status_bar.h"
#include "foundation/res_string.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kResSnapKey = 2141;
constexpr unsigned kResCrosshairKey = 2148;
constexpr unsigned kResTraceKey = 2149;
constexpr unsigned kResStreamKey = 2151;

// Whether the key is the first letter of the resource text, in either case.
bool IsResourceKey(std::uintptr_t key, unsigned id) {
  const char *text = LoadResString(id);
  return text && text[0] && std::toupper(static_cast<unsigned char>(text[0])) == std::toupper(static_cast<int>(key));
}


bool IsMovementKey(std::uintptr_t key) {
  return (key >= 301 && key <= 304) || key == 313 || key == 314;
}

// A key scrolls the map by a tenth of its view, as a scroll bar's arrow does.
void ScrollByLine(FwObject window, MapWindowRecord *map, std::uintptr_t key) {
  const double w = map->clientWidth > 0 ? map->clientWidth : 1, h = map->clientHeight > 0 ? map->clientHeight : 1;
  switch (key) {
    case 301: MoveMapViewByPixels(window, map, 0, h / 10, 1, 1); break;
    case 302: MoveMapViewByPixels(window, map, 0, -h / 10, 1, 1); break;
    case 303: case 314: MoveMapViewByPixels(window, map, -w / 10, 0, 1, 1); break;
    default: MoveMapViewByPixels(window, map, w / 10, 0, 1, 1); break;
  }
}

int ToolHandler(FwObject window, MapWindowRecord *map, int tool, WindowEvent *event) {
  if (tool == kToolSelect)
    return IsReshapeMode(map) ? HandleReshapeTool(window, event) : HandleSelectTool(window, event);
  if (tool == kToolAddNode && IsReshapeMode(map)) return HandleReshapeTool(window, event);
  // The text tool takes presses and the cancel here; its keys come through the keyboard.
  if (tool == kToolText)
    return event->code == kEvMouseDown || event->code == kEvRepeatTool ? HandleTextTool(window, event) : 1;
  switch (tool) {
    case kToolPolyline: case kToolPolygon:
      return HandlePolylineTool(window, event);
    case kToolSymbol: case kToolLine: case kToolRect: case kToolRoundRect: case kToolEllipse: case kToolArc:
      return HandleShapeDrawingTool(window, event);
    case kToolMarqueeSelect: case kToolRadiusSelect: case kToolBoundarySelect: case kToolPolygonSelect:
      return HandleShapeSelectTool(window, event);
    case kToolPan:
      return HandlePanTool(window, event);
    case kToolZoomIn: case kToolZoomOut:
      return HandleZoomTool(window, event);
    case kToolProgram:
      return HandleProgramTool(window, event);
    case kToolInfo:
      return HandleInfoTool(window, event);
    case kToolLabel:
      return HandleLabelTool(window, event);
    case kToolHotlink: {
      // A click launches the HotLink of the object under it (after the user agreed); the
      // pointer's moves tell what a click would open.
      const IntPoint p = ToolEventPoint(event);
      if (event->code == kEvMouseMove) return HotlinkPointerFeedback(window, p.x, p.y), 1;
      if (event->code != kEvMouseDown) return 0;
      HotlinkClickAt(window, p.x, p.y);
      return 1;
    }
    default:
      return 0;  // not this layer's: the handlers added before it are offered it
  }
}

// The tools whose gestures the ruler window measures while it is shown; multi: the
// click-by-click ones.
bool RulerMeasures(int tool, bool *multi) {
  *multi = tool == kToolPolyline || tool == kToolPolygon || tool == kToolPolygonSelect;
  switch (tool) {
    case kToolPolyline: case kToolPolygon: case kToolLine: case kToolEllipse: case kToolRect: case kToolArc:
    case kToolRoundRect: case kToolRadiusSelect: case kToolMarqueeSelect: case kToolPolygonSelect:
      return true;
    case kToolProgram: {
      const int mode = CurrentProgramToolDrawMode();
      *multi = mode == 35 || mode == 36;
      return mode >= 30 && mode != 34;
    }
    default:
      return false;
  }
}

void MeasureForRuler(FwObject window, int tool, WindowEvent *event) {
  bool multi = false;
  if (RulerMeasures(tool, &multi)) TrackRulerForTool(window, event, tool, multi ? 1 : 0);
}

int Dispatch(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;  // not this layer's: the handlers added before it are offered it
  // A tool the map does not allow now (a drawing tool without a layer to take its objects,
  // the add-node tool outside reshape mode) acts as the select tool.
  const int current = GetCurrentMapTool();
  const int tool = IsToolAllowedInMap(map, current) ? current : kToolSelect;
  if (event->code == kEvKey) {
    if (IsRulerTracking() && (event->param1 == 8 || event->param1 == 27)) MeasureForRuler(window, tool, event);
    if (HandleDrawingWindowKey(window, map, event)) return 1;
    // Esc cancels what a drawing, selection, pan or zoom tool is dragging.
    if (event->param1 == 27 && (IsDrawingTool(tool) || tool == kToolMarqueeSelect || tool == kToolRadiusSelect ||
                                 tool == kToolBoundarySelect || tool == kToolPolygonSelect || tool == kToolPan ||
                                 tool == kToolZoomIn || tool == kToolZoomOut || tool == kToolProgram)) {
      WindowEvent cancel = *event;
      cancel.code = kEvRepeatTool;
      EraseSnapFeedback(window);
      return ToolHandler(window, map, tool, &cancel);
    }
    return ToolHandler(window, map, tool, event);
  }
  // A cancel (Esc, the window going to the back) takes the snap feedback away too.
  if (event->code == kEvRepeatTool) EraseSnapFeedback(window);
  // The pointer the tools see is the snapped one.
  if (event->code == kEvMouseDown || event->code == kEvMouseUp || event->code == kEvMouseMove ||
      event->code == kEvDoubleClick)
    SnapMousePoint(window, event);
  const IntPoint p = ToolEventPoint(event);
  if (event->code == kEvMouseMove) UpdateCrosshair(window, p);
  IntRect view{};
  GetWindowViewRect(window, &view);
  // The digitizer's puck may lie off the view: its presses are the tool's all the same.
  const MapDigitizerHooks &tablet = GetMapDigitizerHooks();
  const bool fromTablet = tablet.isDigitizingWindow && tablet.isDigitizingWindow(window);
  const bool inView = p.x >= view.x1 && p.x < view.x2 && p.y >= view.y1 && p.y < view.y2;
  const bool inside = fromTablet || inView;
  switch (event->code) {
    case kEvMouseDown: case kEvDoubleClick:
      // The right button opens the shortcut menu at the point, the middle one nothing:
      // neither is a tool's. A press outside the view is not the tool's either.
      if (event->button == 1) {
        if (GetWindowRegistryHooks().showShortcutMenu) GetWindowRegistryHooks().showShortcutMenu(window);
        return 1;
      }
      if (event->button != 0 || !inside) return 1;
      break;
    case kEvMouseUp:
      if (event->button == 1) return 1;
      break;
    case kEvMouseMove:
      // The puck's moves leave the mouse's cursor alone.
      if (!fromTablet && (!GetFwMouseCapture() || GetFwMouseCapture() == window)) {
        if (inside) {
          if (!IsSelectDragging() && !RulerHoldsCursor(window)) SetToolCursor(window, tool, 0);
          UpdateObjectTip(window, tool, event);
        } else {
          SetWinCursor(window, kCursorArrow);
        }
      }
      break;
    default:
      break;
  }
  MeasureForRuler(window, tool, event);
  return ToolHandler(window, map, tool, event);
}

}  // namespace

IntPoint ToolEventPoint(const WindowEvent *event) {
  if (!event) return IntPoint{};
  return IntPoint{static_cast<std::int16_t>(event->position & 0xFFFFu),
                  static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu)};
}

std::uint32_t PackToolPoint(int x, int y) {
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(x));
}

void GetWindowViewRect(FwObject window, IntRect *out) {
  if (!out) return;
  // The registration window's view is the image's part of it.
  const AppWindowRecord *record = window ? GetWindowRecord(window) : nullptr;
  if (record && record->type == kWinRasterRegistration && GetMapToolHooks().registrationViewRect &&
      GetMapToolHooks().registrationViewRect(out))
    return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  *out = IntRect{0, 0, c[2] - c[0], c[3] - c[1]};
}

int HandleDrawingWindowKey(FwObject window, MapWindowRecord *map, WindowEvent *event) {
  if (!map || !event || event->code != kEvKey) return 0;
  const std::uintptr_t key = event->param1;
  const int tool = GetCurrentMapTool();
  // Every key goes to the text being typed.
  if (tool == kToolText) return HandleTextTool(window, event);
  // Backspace and Esc go to a multi-point tool that has nodes.
  if ((key == 8 || key == 27) && PointListCount(window) > 0 &&
      (tool == kToolPolyline || tool == kToolPolygon || tool == kToolPolygonSelect))
    return HandlePointListTool(window, event, nullptr);
  if (IsMovementKey(key)) {
    const bool nudge = event->control && !IsReshapeMode(map) && SelectionEditLayer(window) &&
                       CountSelectedRowsCapped(1) >= 1 && !IsSelectDragging();
    if (nudge) {
      const int saved = GetCurrentMapTool();
      SetCurrentMapToolQuiet(kToolSelect);
      HandleSelectTool(window, event);
      SetCurrentMapToolQuiet(saved);
      return 1;
    }
    ScrollByLine(window, map, key);
    return 1;
  }
  // The first letter of the snap text switches snap mode of the window.
  if (key < 256 && key > ' ') {
    if (IsResourceKey(key, kResSnapKey)) {
      SetWindowSnapMode(window, !GetWindowSnapMode(window));
      return 1;
    }
    if (IsResourceKey(key, kResCrosshairKey)) {
      SetCrosshair(!IsCrosshairOn());
      return 1;
    }
    if (IsResourceKey(key, kResTraceKey)) {
      SetTraceMode(!IsTraceModeOn());
      RefreshMapStatusPanes(window);
      return 1;
    }
    if (IsResourceKey(key, kResStreamKey)) {
      SetStreamMode(!IsStreamModeOn());
      RefreshMapStatusPanes(window);
      return 1;
    }
  }
  // "+" and "-" zoom in and out a step about the view's centre.
  if (key == '+' || key == '-') {
    DblPoint centre{};
    double zoom = 0;
    GetMapCentreZoom(map, &centre, &zoom);
    zoom *= key == '+' ? 0.5 : 2.0;
    if (!(zoom > 0) || !std::isfinite(zoom)) return 1;
    SetMapViewCentreZoom(window, map, &centre, zoom, 1, 1);
    return 1;
  }
  // Backspace (without the nodes of a multi-point tool) and Delete clear: the selected nodes in
  // reshape mode, else the selected objects.
  if ((key == 8 && tool != kMapToolRuler) || key == 317 || key == 127) {
    RunMapClearCommand(window);
    return 1;
  }
  return 0;
}

void InstallMapToolDispatch() {
  MapToolHandlers().Add(Dispatch);
}

}  // namespace cv

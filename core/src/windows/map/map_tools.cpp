// The map window's pointer, key and tool-cancel events go to the tools of map windows
// (selection, drawing, zoom and pan tools) through one seam. The ruler takes the events
// while it is the current tool; the others go to the dispatchers installed on the seam
// (map_tool_dispatch.cpp), and without one they do nothing. Leaving the window
// cancels a tool's drag.
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/tool_windows/status_bar.h"
#include "tables/table_record.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {
MapToolHooks g_toolHooks;
std::uint32_t g_lastMousePosition = 0;
FwObject g_lastMouseWindow = 0;
int g_currentTool = 0;

int ToTools(FwObject window, WindowEvent *event) {
  if (g_currentTool == kMapToolRuler) return TrackRulerTool(window, event);
  return MapToolHandlers().Offer(window, event);
}
}  // namespace

void SetCurrentMapTool(int tool) {
  // Leaving the text tool stores the text being typed.
  if (g_currentTool == kToolText && tool != kToolText) FinishTextTyping(0);
  // The nodes clicked with a multi-point tool go with it.
  if (tool != g_currentTool) CancelPointList();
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
  if (FwObject front = GetFrontDocWindow(); front && GetMapRecord(front)) {
    // A tool that does not snap takes the snap feedback away; the front map shows the new
    // tool's cursor at once.
    if (!ToolSnaps(tool)) EraseSnapFeedback(front);
    SetToolCursor(front, tool, 0);
  }
  // The registration window offers the control-point tool while it is not current.
  if (FwObject registration = g_toolHooks.registrationWindow ? g_toolHooks.registrationWindow() : 0) {
    WindowEvent changed{};
    changed.code = kEvProgram;
    changed.param1 = kEvToolChanged;
    DispatchWindowEvent(registration, &changed);
  }
}
void SetCurrentMapToolQuiet(int tool) { g_currentTool = tool; }
int GetCurrentMapTool() { return g_currentTool; }

void SetMapToolHooks(const MapToolHooks &hooks) { g_toolHooks = hooks; }
const MapToolHooks &GetMapToolHooks() { return g_toolHooks; }

HandlerList<FwObject, WindowEvent *> &MapToolHandlers() {
  static HandlerList<FwObject, WindowEvent *> handlers;
  return handlers;
}

int DispatchMapToolEvent(FwObject window, WindowEvent *event) {
  if (!event) return 0;
  switch (event->code) {
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick:
      g_lastMousePosition = event->position;
      g_lastMouseWindow = window;
      // The status bar's cursor location follows the pointer.
      if (event->code == kEvMouseMove) {
        const MapWindowRecord *map = GetMapRecord(window);
        if (map && map->statusDisplay == 2) RefreshMapStatusPanes(window);
      }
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
FwObject LastMapMouseWindow() { return g_lastMouseWindow; }

namespace {

// Shape and text drawing needs a layer to take the new objects: the editable layer, when
// its table is not a view (the cosmetic layer before anything was drawn has no table yet
// and takes them).
bool EditableLayerTakesDrawing(const MapWindowRecord *map) {
  const LayerRecord *l = map->editable;
  if (!l || !(l->flags & kLayerEditable)) return false;
  if (!l->table) return (l->flags & kLayerCosmetic) != 0;
  return l->table->storageClass != kClassView;
}

bool ControlPointToolOpen() {
  const MapToolHooks &h = GetMapToolHooks();
  return h.controlPointToolOpen && h.controlPointToolOpen();
}

bool IsShapeDrawingCommand(unsigned c) { return c == 1709 || (c >= 1711 && c <= 1718); }

bool ToolCommandEnabled(const MapWindowRecord *map, unsigned c, bool drawing, bool selectable) {
  if (c == 1723) return map->nodeEditing == 1;
  if (c == 1730) return ControlPointToolOpen();
  if (c == 1719 || c == 1735) return false;
  if (c == 1736) return MapHasActiveHotlinks(map);
  if (c == 1731 || c == 1732 || (c >= 1724 && c <= 1729)) return false;
  if (!drawing && IsShapeDrawingCommand(c)) return false;
  if (c == 1703 || c == 1704 || c == 1722 || c == 1733) return selectable;
  return true;
}

}  // namespace

void UpdateMapToolCommands(MapWindowRecord *map, int drawingAllowed) {
  if (!map) return;
  const bool selectable = FirstSelectableLayer(map) != nullptr;
  const unsigned current = ToolToCommand(g_currentTool);
  bool currentGone = false;
  EnableFwMenuCommand(1701, 1);
  for (unsigned c = 1702; c <= 1737; ++c) {
    const bool on = ToolCommandEnabled(map, c, drawingAllowed != 0, selectable);
    EnableFwMenuCommand(c, on ? 1 : 0);
    if (c == current && !on) currentGone = true;
  }
  // A tool whose command went leaves the select tool current, with its check mark.
  if (currentGone) SetCurrentToolByCommand(1701);
}

void SetWindowToolCommands(bool (*allows)(unsigned command, const void *context), const void *context) {
  const unsigned current = ToolToCommand(g_currentTool);
  bool currentGone = false;
  EnableFwMenuCommand(1701, 1);
  for (unsigned c = 1702; c <= 1737; ++c) {
    const bool on = allows && allows(c, context);
    EnableFwMenuCommand(c, on ? 1 : 0);
    if (c == current && !on) currentGone = true;
  }
  if (currentGone || !current) SetCurrentToolByCommand(1701);
}

void ResetToolCommandsToSelect() { SetWindowToolCommands(nullptr, nullptr); }

int IsToolAllowedInMap(const MapWindowRecord *map, int tool) {
  if (!map) return 0;
  if (tool == kToolAddNode) return IsReshapeMode(map) ? 1 : 0;
  const unsigned c = ToolToCommand(tool);
  // The control-point tool runs while a registration window takes its points.
  if (c == 1730) return ControlPointToolOpen() ? 1 : 0;
  if (c == 1719 || c == 1723 || c == 1735) return 0;
  if (EditableLayerTakesDrawing(map)) return 1;
  return IsShapeDrawingCommand(c) ? 0 : 1;
}

}  // namespace cv

// The select tool of map windows (tool 0 while reshape mode is off). A click selects the
// object under the pointer (the top one; Ctrl+click steps to the one below it, Shift+click
// adds or removes it), a click on empty space clears the selection. A press on a selected
// object of the editable layer and a drag (once the drag threshold has passed since the
// press) moves the selected objects: their outline follows the pointer in XOR over the
// map and the release stores them moved, as one undo step. Ctrl with an arrow key nudges
// the selection by a pixel (ten with Shift).
#include <cmath>
#include <cstdlib>
#include <functional>

#include "coordsys/display_transform.h"
#include "coordsys/object_extent.h"
#include "tables/edits/row_edit.h"
#include "tables/edits/edit_store.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_tools.h"
#include "windows/map/object_info_dialog.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "windows/map/tool_feedback.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct SelectDrag {
  bool tracking = false;
  bool dragging = false;
  FwObject window = 0;
  IntPoint anchor{};
  std::uint32_t pressTick = 0;
  ToolOutline outline;
  // 5 moves the selection; 0..3 a corner handle resizes it, 6 the turning handle turns it.
  int mode = 5;
  IntRect box{};            // the selection's box in pixels at the press
  IntPoint grabOffset{};    // the press from the grabbed corner
  DblPoint centre{};        // of a turn
  int angle = 0;
  IntPoint fixed{}, pointer{};   // of a resize, as the last move gave them
  int lineType = 0;         // the one selected object's type
};
SelectDrag g_drag;

// A press on a selected label: a drag moves it.
struct LabelDrag {
  bool tracking = false;
  bool dragging = false;
  FwObject window = 0;
  const LayerRecord *layer = nullptr;
  std::int32_t row = 0;
  std::string member;   // the member table of a seamless layer's row
  IntPoint press{};
  std::uint32_t pressTick = 0;
};
LabelDrag g_labelDrag;

// A press of the select tool on a label the window shows: the label is selected (Shift
// adds it or takes it out), or, when it is selected already, a drag may move it. False
// when no label lies there.
bool PressOnLabel(FwObject window, MapWindowRecord *map, IntPoint p, bool shift) {
  const DblPoint pixel{static_cast<double>(p.x), static_cast<double>(p.y)};
  const PlacedLabel *label = FindShownLabelAt(map, pixel);
  if (!label) return false;
  if (!shift && IsMapLabelSelected(map, label->layer, label->row, PlacedLabelMember(*label))) {
    g_labelDrag = LabelDrag{};
    g_labelDrag.tracking = true;
    g_labelDrag.window = window;
    g_labelDrag.layer = label->layer;
    g_labelDrag.row = label->row;
    g_labelDrag.member = PlacedLabelMember(*label) ? PlacedLabelMember(*label) : "";
    g_labelDrag.press = p;
    g_labelDrag.pressTick = GetFwTickHundredths();
    return true;
  }
  SelectMapLabelAt(window, map, pixel, shift);
  if (IsWindowInList(window)) UpdateMapWindowMenus(map, window);
  return true;
}

void EndDrag(bool redrawCursor) {
  if (g_drag.window) {
    g_drag.outline.Erase(g_drag.window);
    if (redrawCursor) SetToolCursor(g_drag.window, kToolSelect, 0);
  }
  g_drag.outline.Clear();
  g_drag.tracking = false;
  g_drag.dragging = false;
  g_drag.window = 0;
  g_drag.mode = 5;
}

IntPoint CornerOf(const IntRect &r, int corner) {
  return IntPoint{corner == 1 || corner == 3 ? r.x2 : r.x1, corner == 2 || corner == 3 ? r.y2 : r.y1};
}

// The outline of a resize or a turn, in pixels, as the pointer has it now.
void BuildHandleOutline(IntPoint p, const WindowEvent *event) {
  ToolOutline::Ring ring;
  if (g_drag.mode == 6) {
    g_drag.angle = ComputeDragRotation(g_drag.centre, p, g_drag.anchor, 0, event->shift);
    const double a = g_drag.angle / 10.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (int corner : {0, 1, 3, 2}) {
      const IntPoint k = CornerOf(g_drag.box, corner);
      const double x = k.x - g_drag.centre.x, y = k.y - g_drag.centre.y;
      // Counter-clockwise on the screen, whose y grows downward.
      ring.points.push_back(IntPoint{static_cast<int>(std::lround(g_drag.centre.x + x * c + y * s)),
                                     static_cast<int>(std::lround(g_drag.centre.y - x * s + y * c))});
    }
    ring.closed = true;
  } else {
    ResizeRectFromHandle(g_drag.box, g_drag.mode, p, g_drag.grabOffset.x, g_drag.grabOffset.y, event->shift,
                         event->control, &g_drag.fixed, &g_drag.pointer);
    const IntPoint f = g_drag.fixed, q = g_drag.pointer;
    if (g_drag.lineType == kObjLine) {
      ring.points = {f, q};
    } else {
      ring.points = {f, IntPoint{q.x, f.y}, q, IntPoint{f.x, q.y}};
      ring.closed = true;
    }
  }
  g_drag.outline.Erase(g_drag.window);
  g_drag.outline.Clear();
  g_drag.outline.rings.push_back(std::move(ring));
  g_drag.outline.Show(g_drag.window, IntPoint{0, 0});
}

// A press on a handle of the selection starts a resize or a turn.
bool StartHandleDrag(FwObject window, IntPoint p) {
  SelectionHandle handle;
  if (!HitSelectionHandle(window, p, &handle) || (handle.kind > 3 && handle.kind != 6)) return false;
  IntRect box{};
  int type = 0;
  const int count = GetSelectionHandles(window, nullptr, &box, &type);
  if (count < 1) return false;
  g_drag.tracking = true;
  g_drag.dragging = false;
  g_drag.window = window;
  g_drag.anchor = p;
  g_drag.pressTick = GetFwTickHundredths();
  g_drag.outline.Clear();
  g_drag.box = box;
  g_drag.lineType = type;
  g_drag.mode = handle.kind;
  if (handle.kind == 6) {
    g_drag.centre = DblPoint{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
  } else {
    if (count > 1) {
      // For several objects the corner of their common box nearest the pointer.
      const bool right = std::abs(p.x - box.x2) <= std::abs(p.x - box.x1);
      const bool bottom = std::abs(p.y - box.y2) <= std::abs(p.y - box.y1);
      g_drag.mode = (bottom ? 2 : 0) + (right ? 1 : 0);
    }
    const IntPoint corner = CornerOf(box, g_drag.mode);
    g_drag.grabOffset = IntPoint{p.x - corner.x, p.y - corner.y};
  }
  SetToolCursor(window, kToolSelect, 1);
  BeginAutoscroll(window);
  return true;
}

}  // namespace


LayerRecord *SelectionEditLayer(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !map->editable || !map->editable->table) return nullptr;
  OperationRows rows;
  if (!GetSelectedOperationRows(&rows) || rows.table != map->editable->table) return nullptr;
  return map->editable;
}

int ForEachSelectedObject(LayerRecord *layer, const std::function<bool(const ObjectRecord *, std::int32_t)> &fn) {
  OperationRows rows;
  if (!layer || !GetSelectedOperationRows(&rows) || rows.table != layer->table) return 0;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, layer->table)) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return 0;
  }
  int count = 0;
  RowIdCursor ids{};
  for (std::int32_t id = RowIdListNext(&rows.rows, 1, &ids); id > 0; id = RowIdListNext(&rows.rows, 0, &ids)) {
    if (!RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 1, o)) continue;
    ++count;
    if (!fn(o, id)) break;
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return count;
}

int IsSelectDragging() { return g_drag.tracking && g_drag.dragging ? 1 : 0; }

int MoveSelectedObjects(FwObject window, const IntPoint *from, const IntPoint *to) {
  MapWindowRecord *map = GetMapRecord(window);
  LayerRecord *layer = SelectionEditLayer(window);
  if (!map || !layer || !from || !to) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  IntPoint a{}, b{};
  DisplayToWorldPointsCopy(from, &a, &ctx, 1);
  DisplayToWorldPointsCopy(to, &b, &ctx, 1);
  const std::int32_t dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return 0;
  // A move that takes an object past the table's bounds (or the pointer's place past
  // them, which the grid holds on their edge) moves none: each would be held on the edge.
  DblPoint target{};
  DisplayIntPointsToWorld(to, &target, &ctx, 1);
  bool held = GridPointsHeld(&target, 1);
  if (held)
    ForEachSelectedObject(layer, [&](const ObjectRecord *o, std::int32_t) {
      held = !IsMovedRectOutOfRange(&o->mbr, dx, dy);
      return held;
    });
  if (!held) {
    PostObjectPastTableBounds(layer->table, &layer->tableCs);
    return 0;
  }
  // Every object moved is one operation: one Undo Move takes them all back.
  TableOperationScope operation(kOperationMove);
  int ok = 1;
  const int count = ForEachSelectedObject(layer, [&](const ObjectRecord *o, std::int32_t) {
    ObjectHandle copy = DuplicateObject(o);
    if (!copy) return (ok = 0) != 0;
    ObjectRecord *r = LockObject(copy);
    OffsetObject(r, dx, dy);
    ok = StoreWindowObject(window, r, layer, kOperationMove);
    UnlockObject(copy);
    FreeObject(&copy);
    return ok != 0;
  });
  ok = operation.End(ok && count > 0);
  RedrawMapWindow(window);
  return ok;
}

int HandleSelectTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const IntPoint p = ToolEventPoint(event);
  switch (event->code) {
    case kEvMouseDown: {
      if (g_drag.tracking) EndDrag(true);
      g_labelDrag = LabelDrag{};
      if (StartHandleDrag(window, p)) return 1;
      // Labels lie over the objects: a click on one is the label's.
      if (PressOnLabel(window, map, p, event->shift)) return 1;
      if (!event->shift && CountSelectedMapLabels(map) > 0) {
        ClearMapLabelSelection(map);
        RedrawMapWindow(window);
        UpdateMapWindowMenus(map, window);
      }
      MapHit hit;
      if (!PickObjectAtPoint(window, &p, kHitSelectable | kHitObjects, event->control, event->code, &hit, nullptr)) {
        if (!event->shift) ClearSelection();
        return 1;
      }
      const bool selected = IsRowSelected(hit.table, hit.row) != 0;
      if (event->shift) {
        // Shift+click adds the row or takes it out.
        SelectRow(hit.table, hit.row, selected ? 0 : 1);
        return 1;
      }
      if (!selected) {
        // A click on an unselected object only selects it.
        ClearSelection();
        SelectRow(hit.table, hit.row, 1);
        return 1;
      }
      // A press on the selection keeps it whole (a click on one of several selected
      // objects narrows nothing): a drag moves them all, when they lie in the editable layer.
      LayerRecord *layer = SelectionEditLayer(window);
      if (!layer) return 1;
      g_drag.tracking = true;
      g_drag.dragging = false;
      g_drag.window = window;
      g_drag.anchor = p;
      g_drag.pressTick = GetFwTickHundredths();
      g_drag.outline.Clear();
      DisplayContext ctx;
      InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
      ForEachSelectedObject(layer, [&](const ObjectRecord *o, std::int32_t) {
        g_drag.outline.Add(o, &ctx);
        return true;
      });
      BeginAutoscroll(window);
      return 1;
    }
    case kEvMouseMove: {
      if (g_labelDrag.tracking && g_labelDrag.window == window) {
        if (!g_labelDrag.dragging &&
            GetFwTickHundredths() - g_labelDrag.pressTick > static_cast<std::uint32_t>(GetDragThreshold()))
          g_labelDrag.dragging = true;
        return 1;
      }
      if (!g_drag.tracking || g_drag.window != window) return 1;
      if (!g_drag.dragging) {
        // Movement within the drag threshold after the press is a shaky click.
        if (GetFwTickHundredths() - g_drag.pressTick <= static_cast<std::uint32_t>(GetDragThreshold())) return 1;
        g_drag.dragging = true;
        SetToolCursor(window, kToolSelect, 1);
      }
      int sx = 0, sy = 0;
      g_drag.outline.Erase(window);
      if (AutoscrollIfNeeded(window, event, &sx, &sy)) {
        // The map moved under the pointer: what was grabbed moved with it.
        g_drag.anchor.x += sx;
        g_drag.anchor.y += sy;
        OffsetIntRect(&g_drag.box, sx, sy);
        g_drag.centre.x += sx;
        g_drag.centre.y += sy;
        for (ToolOutline::Ring &ring : g_drag.outline.rings)
          for (IntPoint &q : ring.points) q = IntPoint{q.x + sx, q.y + sy};
      }
      if (g_drag.mode == 5) {
        g_drag.outline.Show(window, IntPoint{p.x - g_drag.anchor.x, p.y - g_drag.anchor.y});
      } else {
        BuildHandleOutline(p, event);
      }
      return 1;
    }
    case kEvMouseUp: {
      if (g_labelDrag.tracking && g_labelDrag.window == window) {
        const LabelDrag drag = g_labelDrag;
        g_labelDrag = LabelDrag{};
        if (drag.dragging) MoveMapLabel(window, map, drag.layer, drag.row, drag.press, p, drag.member.c_str());
        return 1;
      }
      if (!g_drag.tracking || g_drag.window != window) return 1;
      const bool moved = g_drag.dragging && (p.x != g_drag.anchor.x || p.y != g_drag.anchor.y);
      const IntPoint anchor = g_drag.anchor;
      const int mode = g_drag.mode;
      if (moved && mode != 5) BuildHandleOutline(p, event);
      const IntPoint grabbed = CornerOf(g_drag.box, mode), opposite = CornerOf(g_drag.box, 3 - mode);
      const IntPoint fixed = g_drag.fixed, pointer = g_drag.pointer;
      const DblPoint centre = g_drag.centre;
      const int angle = g_drag.angle;
      EndDrag(true);
      int applied = 0;
      if (moved && mode == 5) applied = MoveSelectedObjects(window, &anchor, &p);
      if (moved && mode >= 0 && mode <= 3) applied = ApplySelectionResize(window, grabbed, pointer, opposite, fixed);
      if (moved && mode == 6)
        applied = ApplySelectionRotation(
            window, IntPoint{static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y))}, angle);
      EndAutoscroll(window, !applied);
      return 1;
    }
    case kEvDoubleClick: {
      // The object's information dialog (the pick is kept for the next Ctrl+click).
      if (g_drag.tracking) EndDrag(true);
      ShowObjectInfoAt(window, p, event->control);
      return 1;
    }
    case kEvKey: {
      int step = event->shift ? 10 : 1;
      IntRect view{};
      GetWindowViewRect(window, &view);
      const IntPoint c{(view.x1 + view.x2) / 2, (view.y1 + view.y2) / 2};
      IntPoint to = c;
      switch (event->param1) {
        case 301: to.y -= step; break;
        case 302: to.y += step; break;
        case 304: case 313: to.x -= step; break;
        case 303: case 314: to.x += step; break;
        case 27:
          if (!g_drag.tracking) return 0;
          EndDrag(true);
          EndAutoscroll(window, 1);
          return 1;
        default: return 0;
      }
      MoveSelectedObjects(window, &c, &to);
      return 1;
    }
    case kEvRepeatTool:
      if (g_drag.tracking) {
        EndDrag(true);
        EndAutoscroll(window, 1);
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv

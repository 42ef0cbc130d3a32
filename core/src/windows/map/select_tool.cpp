// The select tool of map windows (tool 0 while reshape mode is off). A click selects the
// object under the pointer (the top one; Ctrl+click steps to the one below it, Shift+click
// adds or removes it), a click on empty space clears the selection. A press on a selected
// object of the editable layer and a drag (once the drag threshold has passed since the
// press) moves the selected objects: their outline follows the pointer in XOR over the
// map and the release stores them moved, as one undo step. Ctrl with an arrow key nudges
// the selection by a pixel (ten with Shift).
#include <cmath>

#include "display_transform.h"
#include "edit_store.h"
#include "map_tools.h"
#include "object_operations.h"
#include "object_processing.h"
#include "object_record.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"
#include "queries.h"
#include "row_fetch.h"
#include "row_id_list.h"
#include "statement_files.h"
#include "tool_feedback.h"
#include "window_registry.h"

namespace cv {

namespace {

struct SelectDrag {
  bool tracking = false;
  bool dragging = false;
  FwObject window = 0;
  IntPoint anchor{};
  std::uint32_t pressTick = 0;
  ToolOutline outline;
};
SelectDrag g_drag;

void EndDrag(bool redrawCursor) {
  if (g_drag.window) {
    g_drag.outline.Erase(g_drag.window);
    if (redrawCursor) SetToolCursor(g_drag.window, kToolSelect, 0);
  }
  g_drag.outline.Clear();
  g_drag.tracking = false;
  g_drag.dragging = false;
  g_drag.window = 0;
}

// Calls fn with each selected object of the layer (read into a scratch object).
template <typename Fn>
int ForEachSelectedInLayer(LayerRecord *layer, Fn fn) {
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
    if (!fn(o)) break;
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return count;
}

}  // namespace


LayerRecord *SelectionEditLayer(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !map->editable || !map->editable->table) return nullptr;
  OperationRows rows;
  if (!GetSelectedOperationRows(&rows) || rows.table != map->editable->table) return nullptr;
  return map->editable;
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
  // Every object moved is one operation: one Undo Move takes them all back.
  TableOperationScope operation(kOperationMove);
  int ok = 1;
  const int count = ForEachSelectedInLayer(layer, [&](const ObjectRecord *o) {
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
      // A press on the selection: a drag moves it, when it lies in the editable layer.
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
      ForEachSelectedInLayer(layer, [&](const ObjectRecord *o) {
        g_drag.outline.Add(o, &ctx);
        return true;
      });
      return 1;
    }
    case kEvMouseMove: {
      if (!g_drag.tracking || g_drag.window != window) return 1;
      if (!g_drag.dragging) {
        // Movement within the drag threshold after the press is a shaky click.
        if (GetFwTickHundredths() - g_drag.pressTick <= static_cast<std::uint32_t>(GetDragThreshold())) return 1;
        g_drag.dragging = true;
        SetToolCursor(window, kToolSelect, 1);
      }
      g_drag.outline.Show(window, IntPoint{p.x - g_drag.anchor.x, p.y - g_drag.anchor.y});
      return 1;
    }
    case kEvMouseUp: {
      if (!g_drag.tracking || g_drag.window != window) return 1;
      const bool moved = g_drag.dragging && (p.x != g_drag.anchor.x || p.y != g_drag.anchor.y);
      const IntPoint anchor = g_drag.anchor;
      EndDrag(true);
      if (moved) MoveSelectedObjects(window, &anchor, &p);
      return 1;
    }
    case kEvDoubleClick: {
      // The pick is kept for the next Ctrl+click; the object's information dialog is not
      // part of this build.
      MapHit hit;
      PickObjectAtPoint(window, &p, kHitSelectable | kHitObjects, event->control, event->code, &hit, nullptr);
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
          return 1;
        default: return 0;
      }
      MoveSelectedObjects(window, &c, &to);
      return 1;
    }
    case kEvRepeatTool:
      if (g_drag.tracking) EndDrag(true);
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv

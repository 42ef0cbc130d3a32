// Reshape mode of map windows: while it is on, the one selected point, line, arc, polyline
// or region of the editable layer shows every node as a small square. The select tool then
// picks nodes (Shift+click extends the range of consecutive nodes of one section, the
// shorter way round a region, with Ctrl the longer) and drags them; the add-node tool puts
// a node into the segment under the pointer; Clear deletes the picked nodes. Each edit is
// stored into the object's row as one undo step.
#include <algorithm>
#include <cmath>
#include <set>

#include "coordsys/display_transform.h"
#include "coordsys/object_extent.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_tools.h"
#include "windows/map/object_info_dialog.h"
#include "foundation/message_box.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_menus.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "windows/map/tool_feedback.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kResDeleteButton = 47011;
constexpr unsigned kResCancelButton = 47012;
constexpr unsigned kReshapeCommand = 1601;

// The node range, kept with the row it was picked in: a selection of another row forgets it.
struct RangeState {
  NodeRange range;
  const TableRecord *table = nullptr;
  std::int32_t row = 0;
  int direction = 0;   // 1: the first node is the fixed end of a Shift+click
} g_range;

struct NodeDrag {
  bool tracking = false;
  bool dragging = false;
  FwObject window = 0;
  IntPoint anchor{};
  IntPoint grabbed{};   // the node pressed on, in the layer's grid
  std::uint32_t pressTick = 0;
  ToolOutline outline;
} g_nodeDrag;

// The object being reshaped: the single selected row of the editable layer, when its
// object is a point, line, arc, polyline or region.
struct ReshapeObject {
  LayerRecord *layer = nullptr;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  DisplayContext ctx{};
  ReshapeObject() = default;
  ReshapeObject(const ReshapeObject &) = delete;
  ReshapeObject &operator=(const ReshapeObject &) = delete;
  ~ReshapeObject() {
    if (handle) {
      UnlockObject(handle);
      FreeObject(&handle);
    }
  }
  bool Open(FwObject window) {
    MapWindowRecord *map = GetMapRecord(window);
    layer = SelectionEditLayer(window);
    if (!map || !layer) return false;
    OperationRows rows;
    if (!GetSelectedOperationRows(&rows) || RowIdListCount(&rows.rows) != 1) return false;
    RowIdCursor ids{};
    const std::int32_t id = RowIdListNext(&rows.rows, 1, &ids);
    RowCursor cursor;
    if (id < 1 || !RowCursorOpen(&cursor, layer->table)) return false;
    ObjectHandle scratch = nullptr;
    ObjectRecord *o = nullptr;
    bool ok = NewObject(&scratch, &o, kObjPoint, 0) && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 1, o);
    RowCursorClose(&cursor);
    if (ok) handle = DuplicateObject(o);
    if (scratch) FreeObject(&scratch);
    if (!handle) return false;
    object = LockObject(handle);
    InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
    return object && object->type >= kObjPoint && object->type <= kObjRegion;
  }
};

bool IsClosed(const ObjectRecord *o) { return o->type == kObjRegion; }

bool RangeFor(const ObjectRecord *o, NodeRange *out) {
  if (g_range.range.section < 0 || static_cast<std::int32_t>(o->rowId) != g_range.row) return false;
  *out = g_range.range;
  return true;
}

bool NodeInRange(const ObjectRecord *o, std::int32_t section, std::int32_t node) {
  NodeRange r;
  if (!RangeFor(o, &r) || r.section != section) return false;
  if (node >= r.first && node <= r.last) return true;
  const std::int32_t n = GetSectionNodeCount(o, GetObjectNodeBlock(o), section);
  return IsClosed(o) && node + n >= r.first && node + n <= r.last;
}

// The node whose handle holds the client point, the nearest of those.
bool HitNode(const ReshapeObject &r, IntPoint p, std::int32_t *section, std::int32_t *node) {
  const int size = GetPickAperturePixels();
  const void *block = GetObjectNodeBlock(r.object);
  const int sections = std::max(1, GetObjectSectionCount(r.object));
  long best = -1;
  for (int s = 0; s < sections; ++s) {
    const std::int32_t n = GetSectionNodeCount(r.object, block, s);
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint w{};
      if (!GetObjectNode(r.object, block, s, i, &w)) break;
      const IntPoint px = WorldToToolPixel(w, &r.ctx);
      const IntRect box = NodeHandleRect(px, size);
      if (p.x < box.x1 || p.x >= box.x2 || p.y < box.y1 || p.y >= box.y2) continue;
      const long d = static_cast<long>(p.x - px.x) * (p.x - px.x) + static_cast<long>(p.y - px.y) * (p.y - px.y);
      if (best < 0 || d < best) {
        best = d;
        *section = s;
        *node = i;
      }
    }
  }
  return best >= 0;
}

// The segment under the client point: the index of its second node (the one a new node
// goes before).
bool HitSegment(const ReshapeObject &r, IntPoint p, std::int32_t *section, std::int32_t *index) {
  const double reach = GetPickAperturePixels() / 2.0 + 0.5;
  const void *block = GetObjectNodeBlock(r.object);
  const int sections = r.object->type == kObjLine ? 1 : GetObjectSectionCount(r.object);
  double best = -1;
  for (int s = 0; s < sections; ++s) {
    const std::int32_t n = GetSectionNodeCount(r.object, block, s);
    const std::int32_t segments = IsClosed(r.object) ? n : n - 1;
    for (std::int32_t i = 0; i < segments; ++i) {
      IntPoint a{}, b{};
      if (!GetObjectNode(r.object, block, s, i, &a) || !GetObjectNode(r.object, block, s, (i + 1) % n, &b)) break;
      const IntPoint pa = WorldToToolPixel(a, &r.ctx), pb = WorldToToolPixel(b, &r.ctx);
      const double vx = pb.x - pa.x, vy = pb.y - pa.y;
      const double len2 = vx * vx + vy * vy;
      double t = len2 > 0 ? ((p.x - pa.x) * vx + (p.y - pa.y) * vy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double d = std::hypot(pa.x + t * vx - p.x, pa.y + t * vy - p.y);
      if (d <= reach && (best < 0 || d < best)) {
        best = d;
        *section = s;
        *index = i + 1;
      }
    }
  }
  return best >= 0;
}

void SelectNodeRangeByClick(const ObjectRecord *o, const TableRecord *table, std::int32_t s, std::int32_t k,
                            int shift, int control) {
  NodeRange r;
  const bool have = RangeFor(o, &r) && g_range.table == table;
  if ((shift || control) && have && r.section == s && (o->type == kObjPolyline || o->type == kObjRegion)) {
    const void *block = GetObjectNodeBlock(o);
    const std::int32_t a = WrapNodeIndex(o, block, s, g_range.direction == 1 ? r.first : r.last);
    std::int32_t first = std::min(k, a), last = std::max(k, a);
    g_range.direction = a <= k ? 1 : 0;
    if (IsClosed(o)) {
      const std::int32_t n = GetSectionNodeCount(o, block, s);
      // Without Ctrl the shorter way round the ring, with Ctrl the longer.
      if ((last - first > n / 2) != (control != 0)) {
        const std::int32_t oldFirst = first;
        first = last;
        last = oldFirst + n;
        g_range.direction = g_range.direction ? 0 : 1;
      }
    }
    g_range.range = NodeRange{s, first, last};
    return;
  }
  if (have && NodeInRange(o, s, k)) return;   // a click inside the range keeps it
  g_range.range = NodeRange{s, k, k};
  g_range.table = table;
  g_range.row = static_cast<std::int32_t>(o->rowId);
  g_range.direction = 1;
}

void EndNodeDrag() {
  if (g_nodeDrag.window) {
    g_nodeDrag.outline.Erase(g_nodeDrag.window);
    SetToolCursor(g_nodeDrag.window, kToolSelect, 0);
  }
  g_nodeDrag.outline.Clear();
  g_nodeDrag.tracking = false;
  g_nodeDrag.dragging = false;
  g_nodeDrag.window = 0;
}

// The outline of the dragged nodes with the segments that join them to the fixed nodes
// beside the range: the range moves with the pointer, its neighbours stay.
void BuildNodeOutline(const ReshapeObject &r, const NodeRange &range) {
  ToolOutline &out = g_nodeDrag.outline;
  out.Clear();
  const void *block = GetObjectNodeBlock(r.object);
  const std::int32_t n = GetSectionNodeCount(r.object, block, range.section);
  if (n <= 0) return;
  ToolOutline::Ring ring;
  const bool closed = IsClosed(r.object);
  const bool whole = closed && range.last - range.first + 1 >= n;
  const std::int32_t from = whole ? range.first : (closed || range.first > 0 ? range.first - 1 : range.first);
  const std::int32_t to = whole ? range.first + n : (closed || range.last < n - 1 ? range.last + 1 : range.last);
  for (std::int32_t i = from; i <= to; ++i) {
    IntPoint w{};
    if (!GetObjectNode(r.object, block, range.section, i, &w)) break;
    ring.points.push_back(WorldToToolPixel(w, &r.ctx));
    ring.fixed.push_back(!whole && (i < range.first || i > range.last) ? 1 : 0);
  }
  if (r.object->type == kObjPoint) {
    // A point: a square round it moves.
    const IntPoint c = ring.points.empty() ? IntPoint{} : ring.points[0];
    ring.points = {{c.x - 4, c.y - 4}, {c.x + 4, c.y - 4}, {c.x + 4, c.y + 4}, {c.x - 4, c.y + 4}};
    ring.fixed.assign(4, 0);
    ring.closed = true;
  }
  out.rings.push_back(std::move(ring));
}

int CommitReshape(FwObject window, ReshapeObject &r, int kind) {
  NormalizeObject(r.object, 0);
  TableOperationScope operation(kind);
  const int ok = operation.End(StoreWindowObject(window, r.object, r.layer, kind));
  RedrawMapWindow(window);
  return ok;
}

// Moves the range by the pointer's movement; when the release snapped to a node of the
// same layer, the pressed node lands exactly on it.
int MoveNodes(FwObject window, IntPoint from, IntPoint to, IntPoint grabbed) {
  ReshapeObject r;
  NodeRange range;
  if (!r.Open(window) || !RangeFor(r.object, &range)) return 0;
  IntPoint a{}, b{};
  const LayerRecord *snapLayer = nullptr;
  // Past the table's bounds the grid would hold the nodes on their edge: the object keeps
  // its shape and the user is told. A node snapped to has its place on the grid.
  bool held = true;
  if (GetSnappedNode(window, &snapLayer, &b) && snapLayer == r.layer) {
    a = grabbed;
  } else {
    DisplayToWorldPointsCopy(&from, &a, &r.ctx, 1);
    DisplayToWorldPointsCopy(&to, &b, &r.ctx, 1);
    DblPoint target{};
    DisplayIntPointsToWorld(&to, &target, &r.ctx, 1);
    held = GridPointsHeld(&target, 1);
  }
  const std::int32_t dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return 0;
  void *block = GetObjectNodeBlock(r.object);
  const std::int32_t n = GetSectionNodeCount(r.object, block, range.section);
  std::set<std::int32_t> done;
  for (std::int32_t i = range.first; i <= range.last; ++i) {
    const std::int32_t k = WrapNodeIndex(r.object, block, range.section, i);
    if (!done.insert(k).second || static_cast<std::int32_t>(done.size()) > n) continue;
    IntPoint p{};
    if (!GetObjectNode(r.object, block, range.section, k, &p)) return 0;
    const IntRect at{p.x, p.y, p.x, p.y};
    if (!held || IsMovedRectOutOfRange(&at, dx, dy)) {
      PostObjectPastTableBounds(r.layer->table, &r.layer->tableCs);
      return 0;
    }
    OffsetIntPointsClamped(&p, 1, dx, dy);
    if (!SetObjectNode(r.object, block, range.section, k, &p)) return 0;
  }
  return CommitReshape(window, r, kOperationReshape);
}

int InsertNode(FwObject window, std::int32_t section, std::int32_t index, IntPoint pixel) {
  ReshapeObject r;
  if (!r.Open(window) || !(r.object->type == kObjLine || r.object->type == kObjPolyline || r.object->type == kObjRegion))
    return 0;
  IntPoint w{};
  DblPoint place{};
  DisplayIntPointsToWorld(&pixel, &place, &r.ctx, 1);
  if (!GridPointsHeld(&place, 1)) {
    PostObjectPastTableBounds(r.layer->table, &r.layer->tableCs);
    return 0;
  }
  DisplayToWorldPointsCopy(&pixel, &w, &r.ctx, 1);
  ObjectHandle made = r.object->type == kObjLine ? ConvertToPolyObjectDefault(r.object, 0) : DuplicateObject(r.object);
  if (!made) return 0;
  ObjectRecord *o = LockObject(made);
  o->rowId = r.object->rowId;
  int ok = InsertObjectNodes(o, section, index, &w, 1, nullptr, nullptr);
  if (ok) {
    NormalizeObject(o, 0);
    TableOperationScope operation(kOperationAddNode);
    ok = operation.End(StoreWindowObject(window, o, r.layer, kOperationAddNode));
    // The new node is the one picked now.
    if (ok) g_range.range = NodeRange{section, index, index};
  }
  UnlockObject(made);
  FreeObject(&made);
  RedrawMapWindow(window);
  return ok;
}

int DeleteSelectedRowsOf(LayerRecord *layer, int objectsOnly = 0) {
  OperationRows rows;
  if (!layer || !GetSelectedOperationRows(&rows) || rows.table != layer->table) return 0;
  return DeleteRows(objectsOnly, layer->table, 0, &rows.rows, kOperationDelete);
}

// Too few nodes are left for the object to stand: a polyline section of fewer than 2, a
// region ring of fewer than 3, or no section at all.
bool TooFewNodes(const ObjectRecord *o) {
  const int sections = GetObjectSectionCount(o);
  if (sections <= 0) return true;
  const void *block = GetObjectNodeBlock(o);
  for (int s = 0; s < sections; ++s)
    if (GetSectionNodeCount(o, block, s) < (IsClosed(o) ? 3 : 2)) return true;
  return false;
}

}  // namespace

IntRect NodeHandleRect(IntPoint pixel, int size) {
  const int x = pixel.x - size / 2, y = pixel.y - size / 2;
  return IntRect{x, y, x + size, y + size};
}

int IsReshapeMode(const MapWindowRecord *map) { return map && map->nodeEditing == 1 ? 1 : 0; }

int GetNodeRange(NodeRange *out) {
  if (g_range.range.section < 0) return 0;
  if (out) *out = g_range.range;
  return 1;
}

int GetNodeRangeOfRow(const TableRecord *table, std::int32_t rowId, NodeRange *out) {
  if (g_range.range.section < 0 || !table || g_range.table != table || g_range.row != rowId) return 0;
  if (out) *out = g_range.range;
  return 1;
}

void SetNodeRange(const NodeRange &range) { g_range.range = range; }

void ClearNodeRange() { g_range = RangeState{}; }

int SetReshapeMode(FwObject window, int on) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  if (on && !GetSelectionSimpleFlag()) {
    ShowMessage("%s", LoadResString(kMsgReshapeNeedsOneObject));
    return 0;
  }
  const std::int16_t mode = on ? 1 : 0;
  if (map->nodeEditing == mode) return 1;
  if (g_nodeDrag.tracking) EndNodeDrag();
  map->nodeEditing = mode;
  ClearNodeRange();
  CheckFwMenuCommand(kReshapeCommand, on ? 1 : 0);
  // The add-node tool goes with the mode.
  if (!on && GetCurrentMapTool() == kToolAddNode) SetCurrentMapTool(kToolSelect);
  RedrawMapHighlights(window);
  return 1;
}

namespace {

void DrawReshapeHandles(FwObject window, FwObject target) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!IsReshapeMode(map) || !target) return;
  ReshapeObject r;
  if (!r.Open(window)) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  FwPen none{1, 1, 0, 0};
  const int size = GetPickAperturePixels();
  const void *block = GetObjectNodeBlock(r.object);
  const int sections = std::max(1, GetObjectSectionCount(r.object));
  for (int s = 0; s < sections; ++s) {
    const std::int32_t n = GetSectionNodeCount(r.object, block, s);
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint w{};
      if (!GetObjectNode(r.object, block, s, i, &w)) break;
      IntRect box = NodeHandleRect(WorldToToolPixel(w, &r.ctx), size);
      SetPen(target, &none);
      FwBrush black{2, 0};
      if (NodeInRange(r.object, s, i)) {
        // A picked node: a frame a pixel outside and a pixel inside the plain square.
        IntRect outer{box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1};
        SetBrush(target, &black);
        DrawIntRect(target, &outer);
        IntRect inner{box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1};
        FwBrush white{2, 0xFFFFFF};
        SetBrush(target, &white);
        DrawIntRect(target, &inner);
      } else {
        SetBrush(target, &black);
        DrawIntRect(target, &box);
      }
    }
  }
  SetDrawTools(target, &saved);
}

}  // namespace

void DrawReshapeOverlay(FwObject window, FwObject target) {
  DrawReshapeHandles(window, target);
  DrawSelectionHandles(window, target);   // none in reshape mode
  // The XOR feedback last, over the handles, so that erasing it gives them back.
  RedrawSnapFeedback(window);
  if (GetMapDigitizerHooks().redrawCrosshair) GetMapDigitizerHooks().redrawCrosshair(window);
}

int HandleReshapeTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const IntPoint p = ToolEventPoint(event);
  const bool addNode = GetCurrentMapTool() == kToolAddNode;
  switch (event->code) {
    case kEvMouseDown: {
      if (g_nodeDrag.tracking) EndNodeDrag();
      {
        ReshapeObject r;
        if (r.Open(window)) {
          std::int32_t s = 0, k = 0;
          if (addNode) {
            if (HitSegment(r, p, &s, &k)) InsertNode(window, s, k, p);
            return 1;
          }
          if (HitNode(r, p, &s, &k)) {
            SelectNodeRangeByClick(r.object, r.layer->table, s, k, event->shift, event->control);
            RedrawMapHighlights(window);
            NodeRange range;
            if (!RangeFor(r.object, &range)) return 1;
            g_nodeDrag.tracking = true;
            g_nodeDrag.dragging = false;
            g_nodeDrag.window = window;
            g_nodeDrag.anchor = p;
            g_nodeDrag.pressTick = GetFwTickHundredths();
            GetObjectNode(r.object, GetObjectNodeBlock(r.object), s, k, &g_nodeDrag.grabbed);
            BuildNodeOutline(r, range);
            return 1;
          }
        }
      }
      if (addNode) return 1;
      // Not on a node: the click selects as the select tool's does.
      MapHit hit;
      if (!PickObjectAtPoint(window, &p, kHitSelectable | kHitObjects, event->control, event->code, &hit, nullptr)) {
        if (!event->shift) ClearSelection();
        ClearNodeRange();
        return 1;
      }
      if (!IsRowSelected(hit.table, hit.row)) {
        ClearSelection();
        SelectRow(hit.table, hit.row, 1);
        ClearNodeRange();
      }
      return 1;
    }
    case kEvDoubleClick: {
      // On the object's body (not a node) the double-click opens its information dialog.
      if (addNode) return 1;
      ReshapeObject r;
      std::int32_t s = 0, k = 0;
      if (r.Open(window) && HitNode(r, p, &s, &k)) return 1;
      ShowObjectInfoAt(window, p, event->control);
      return 1;
    }
    case kEvMouseMove:
      if (!g_nodeDrag.tracking || g_nodeDrag.window != window) return 1;
      if (!g_nodeDrag.dragging) {
        if (GetFwTickHundredths() - g_nodeDrag.pressTick <= static_cast<std::uint32_t>(GetDragThreshold())) return 1;
        g_nodeDrag.dragging = true;
        SetToolCursor(window, kToolSelect, 1);
      }
      g_nodeDrag.outline.Show(window, IntPoint{p.x - g_nodeDrag.anchor.x, p.y - g_nodeDrag.anchor.y});
      return 1;
    case kEvMouseUp: {
      if (!g_nodeDrag.tracking || g_nodeDrag.window != window) return 1;
      const bool moved = g_nodeDrag.dragging && (p.x != g_nodeDrag.anchor.x || p.y != g_nodeDrag.anchor.y);
      const IntPoint anchor = g_nodeDrag.anchor, grabbed = g_nodeDrag.grabbed;
      EndNodeDrag();
      if (moved) MoveNodes(window, anchor, p, grabbed);
      return 1;
    }
    case kEvKey:
      if (event->param1 != 27 || !g_nodeDrag.tracking) return 0;
      EndNodeDrag();
      return 1;
    case kEvRepeatTool:
      if (g_nodeDrag.tracking) EndNodeDrag();
      return 1;
    default:
      return 0;
  }
}

int DeleteSelectedNodes(FwObject window) {
  ReshapeObject r;
  NodeRange range;
  if (!r.Open(window) || !RangeFor(r.object, &range)) return 0;
  if (r.object->type == kObjPoint) {
    // A point's node is the point: its row goes, without a question.
    const int ok = DeleteSelectedRowsOf(r.layer);
    ClearNodeRange();
    RedrawMapWindow(window);
    return ok;
  }
  if (r.object->type != kObjPolyline && r.object->type != kObjRegion) {
    ShowMessage("%s", LoadResString(kMsgNodesNotEditable));
    return 0;
  }
  // The range's nodes, highest first so that each deletion leaves the others in place.
  void *block = GetObjectNodeBlock(r.object);
  std::set<std::int32_t, std::greater<>> nodes;
  for (std::int32_t i = range.first; i <= range.last; ++i)
    nodes.insert(WrapNodeIndex(r.object, block, range.section, i));
  int ok = 1;
  for (std::int32_t k : nodes)
    if (!DeleteObjectNodes(r.object, range.section, k, 1, 0)) ok = 0;
  if (!ok || TooFewNodes(r.object)) {
    // The object cannot stand without those nodes: delete it, or keep it as it was.
    if (ShowButtonMessage(LoadResString(kResDeleteButton), LoadResString(kResCancelButton), nullptr, "%s",
                          LoadResString(kMsgTooFewNodesLeft)) != 0)
      return 0;
    ok = DeleteSelectedRowsOf(r.layer);
    ClearNodeRange();
    RedrawMapWindow(window);
    return ok;
  }
  ClearNodeRange();
  return CommitReshape(window, r, kOperationDeleteNode);
}

int RunMapClearCommand(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return -1;
  if (IsReshapeMode(map)) return DeleteSelectedNodes(window);
  // Selected labels are hidden, the objects left alone.
  if (CountSelectedMapLabels(map) > 0) {
    const int hidden = HideSelectedMapLabels(window, map);
    if (IsWindowInList(window)) UpdateMapWindowMenus(map, window);
    return hidden;
  }
  // Nothing selected, nothing to clear: Delete pressed over such a map is no fault of the
  // table's (Clear is greyed in the menu then).
  OperationRows rows;
  if (!GetSelectedOperationRows(&rows) || RowIdListCount(&rows.rows) == 0) return 0;
  LayerRecord *layer = SelectionEditLayer(window);
  if (!layer) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  const int ok = DeleteSelectedRowsOf(layer);
  RedrawMapWindow(window);
  return ok;
}

int RunMapClearObjectsCommand(FwObject window) {
  if (!GetMapRecord(window)) return -1;
  LayerRecord *layer = SelectionEditLayer(window);
  if (!layer) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  // The rows stay selected: only their objects go, as one change that Undo takes back.
  const int ok = DeleteSelectedRowsOf(layer, 1);
  RedrawMapWindow(window);
  return ok;
}

}  // namespace cv

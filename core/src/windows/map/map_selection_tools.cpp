// The shape selection tools of map windows: the marquee (a dragged rectangle), the radius
// (a dragged circle), the boundary (a clicked region) and the polygon (clicked nodes, a
// double-click ends it). An object is inside when its centroid lies inside the shape; only
// the first table in layer order (the cosmetic layer first) that has an object inside is
// selected from. Without Shift the selection is cleared first, with it the rows are added.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "windows/map/map_tools.h"
#include "windows/map/seamless_layers.h"
#include "objects/object_record.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "windows/map/tool_feedback.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct SelectDragState {
  bool tracking = false;
  FwObject window = 0;
  int tool = 0;
  int shift = 0;
  IntPoint anchor{};
  ToolOutline outline;
  // The map's status display while a radius is dragged (it shows the radius), or -1.
  int savedStatus = -1;
} g_sel;

constexpr int kCircleSteps = 180;

// Even-odd: inside an odd number of the rings.
bool InsideRings(const std::vector<std::vector<DblPoint>> &rings, const DblPoint &p) {
  bool inside = false;
  for (const std::vector<DblPoint> &ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const DblPoint &a = ring[i], &b = ring[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

std::vector<DblPoint> CircleRing(IntPoint centre, IntPoint edge) {
  IntRect r{};
  CircleRectFromRadius(&r, centre, edge);
  std::vector<DblPoint> out;
  const double cx = centre.x, cy = centre.y, rx = (r.x2 - r.x1) / 2.0, ry = (r.y2 - r.y1) / 2.0;
  for (int i = 0; i < kCircleSteps; ++i) {
    const double t = 2 * M_PI * i / kCircleSteps;
    out.push_back(DblPoint{cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return out;
}

void ShowDragOutline(IntPoint p) {
  ToolOutline::Ring ring;
  ring.closed = true;
  const IntPoint a = g_sel.anchor;
  if (g_sel.tool == kToolRadiusSelect) {
    for (const DblPoint &d : CircleRing(a, p))
      ring.points.push_back(IntPoint{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y))});
  } else {
    ring.points = {a, IntPoint{p.x, a.y}, p, IntPoint{a.x, p.y}};
  }
  g_sel.outline.Erase(g_sel.window);
  g_sel.outline.Clear();
  g_sel.outline.rings.push_back(std::move(ring));
  g_sel.outline.Show(g_sel.window, IntPoint{0, 0});
}

// The status bar shows the radius from the anchor to the pointer, in the map's distance unit.
void ShowRadius(FwObject window, IntPoint p) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || g_sel.savedStatus < 0) return;
  DblPoint a{}, b{};
  MapPixelToCoords(map, g_sel.anchor.x, g_sel.anchor.y, &a);
  MapPixelToCoords(map, p.x, p.y, &b);
  const double d = ComputeDistance(&a, &b, &map->cs, GetMapDistanceUnit(map), CoordSysUnits(&map->cs),
                                   MapDistanceMethod(map), nullptr, 1);
  map->statusDistance = std::isfinite(d) ? d : 0;
  RefreshMapStatusPanes(window);
}

void EndSelectDrag() {
  if (g_sel.savedStatus >= 0 && g_sel.window && IsWindowInList(g_sel.window)) {
    if (MapWindowRecord *map = GetMapRecord(g_sel.window)) {
      map->statusDisplay = static_cast<std::uint8_t>(g_sel.savedStatus);
      map->statusDistance = 0;
      RefreshMapStatusPanes(g_sel.window);
    }
  }
  g_sel.savedStatus = -1;
  if (g_sel.window && IsWindowInList(g_sel.window)) g_sel.outline.Erase(g_sel.window);
  g_sel.outline.Clear();
  g_sel.tracking = false;
  g_sel.window = 0;
}

// The rings of an area object in display pixels of the map.
void ObjectRings(const ObjectRecord *o, const DisplayContext *ctx, std::vector<std::vector<DblPoint>> *rings) {
  if (o->type == kObjCollection) {
    ObjectHandle h = CopyCollectionPart(o, kPartRegion);
    if (!h) return;
    if (const ObjectRecord *r = LockObject(h); r && !IsObjectEmpty(r)) ObjectRings(r, ctx, rings);
    UnlockObject(h);
    FreeObject(&h);
    return;
  }
  ObjectHandle converted = nullptr;
  const ObjectRecord *poly = o;
  if (o->type != kObjRegion) {
    converted = ConvertToPolyObjectDefault(o, 1);
    if (!converted) return;
    poly = LockObject(converted);
  }
  const void *block = GetObjectNodeBlock(poly);
  for (int s = 0; poly && s < GetObjectSectionCount(poly); ++s) {
    std::vector<DblPoint> ring;
    const std::int32_t n = GetSectionNodeCount(poly, block, s);
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint w{};
      if (!GetObjectNode(poly, block, s, i, &w)) break;
      const DblPoint wd{static_cast<double>(w.x), static_cast<double>(w.y)};
      DblPoint d{};
      WorldToDisplayPointsF(&wd, &d, ctx, 1);
      ring.push_back(d);
    }
    if (ring.size() > 2) rings->push_back(std::move(ring));
  }
  if (converted) {
    UnlockObject(converted);
    FreeObject(&converted);
  }
}

}  // namespace

void CircleRectFromRadius(IntRect *out, IntPoint centre, IntPoint edge) {
  if (!out) return;
  const double px = ScreenResolutionX() > 0 ? ScreenResolutionX() : 96, py = ScreenResolutionY() > 0 ? ScreenResolutionY() : 96;
  const double aspect = py / px;
  const double r = std::sqrt(std::pow((centre.y - edge.y) / aspect, 2) + std::pow(centre.x - edge.x, 2));
  const int rx = static_cast<int>(std::lround(r)), ry = static_cast<int>(std::lround(r * aspect));
  *out = IntRect{centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry};
}

int SelectObjectsInShape(FwObject window, const std::vector<std::vector<DblPoint>> &rings, const TableRecord *excludedTable,
                         std::int32_t excludedRow, int shift, const IntPoint *memberPoint) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  if (!shift) ClearSelection();
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const auto &ring : rings)
    for (const DblPoint &p : ring) {
      x1 = std::min(x1, p.x);
      y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x);
      y2 = std::max(y2, p.y);
    }
  if (rings.empty() || !(x1 <= x2 && y1 <= y2)) return 0;
  auto clamp = [](double v) { return static_cast<int>(std::floor(std::fmax(-30000.0, std::fmin(30000.0, v)))); };
  const IntRect device{clamp(x1) - 1, clamp(y1) - 1, clamp(x2) + 2, clamp(y2) + 2};
  // A seamless layer's member under this point is searched before its other members.
  const IntPoint centre = memberPoint ? *memberPoint
                                      : IntPoint{static_cast<int>(std::lround((x1 + x2) / 2)),
                                                 static_cast<int>(std::lround((y1 + y2) / 2))};
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  TableRecord *found = nullptr;
  std::vector<std::int32_t> rows;
  // The rows of one searched layer inside the rings; true when it had any.
  auto search = [&](LayerRecord *layer) {
    DisplayContext ctx;
    InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
    IntRect rect{};
    RowCursor cursor;
    const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, &device, &rect);
    if (!(bounded ? RowCursorOpenSearch(&cursor, layer->table, &rect) : RowCursorOpen(&cursor, layer->table)))
      return false;
    while (RowCursorNext(&cursor, 1, o)) {
      const std::int32_t row = static_cast<std::int32_t>(o->rowId);
      if (layer->table == excludedTable && row == excludedRow) continue;
      IntPoint c{};
      if (!GetObjectCentroid(o, &c)) continue;
      const DblPoint cw{static_cast<double>(c.x), static_cast<double>(c.y)};
      DblPoint d{};
      WorldToDisplayPointsF(&cw, &d, &ctx, 1);
      if (!InsideRings(rings, d)) continue;
      if (IsRowSelected(layer->table, row)) continue;
      rows.push_back(row);
      found = layer->table;
    }
    RowCursorClose(&cursor);
    return found != nullptr;
  };
  const int layers = GetMapLayerCount(map);
  for (int i = -1; i < layers && !found; ++i) {
    LayerRecord *layer = i < 0 ? map->cosmetic : GetMapLayer(map, i);
    if (!layer || !layer->table || (layer->flags & kLayerNotDrawn)) continue;
    if (i < 0 ? layer->displayMode == kLayerDisplayOff : !IsLayerDisplayed(map, layer)) continue;
    if (!(layer->flags & kLayerSelectable)) continue;
    if (!IsSeamlessLayer(layer)) {
      search(layer);
      continue;
    }
    // The selection is of one table: of a seamless layer, of one member. The member with an
    // object under the shape's point is taken first, then the members in view in their
    // order, the first with an object inside giving the rows.
    DisplayContext ctx;
    InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
    IntRect catalogue{};
    const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, &device, &catalogue);
    std::vector<std::shared_ptr<LayerRecord>> members = SeamlessMemberLayers(layer, bounded ? &catalogue : nullptr);
    std::vector<MapHit> hits;
    CollectHitsAtPoint(window, &centre, kHitSelectable, &hits);
    for (const MapHit &h : hits) {
      if (h.layer != layer) continue;
      auto at = std::find_if(members.begin(), members.end(),
                             [&](const std::shared_ptr<LayerRecord> &m) { return m->table == h.table; });
      if (at != members.end()) std::rotate(members.begin(), at, at + 1);
      break;
    }
    for (const std::shared_ptr<LayerRecord> &member : members)
      if (search(member.get())) break;
  }
  FreeObject(&handle);
  if (!found) return 0;
  // Rows of another table selected before give way to these (a selection is of one table);
  // rows of the same table stay, whatever query of them the selection stands on now.
  if (SelectedRowCount() > 0 && !TableHoldsSelection(found)) ClearSelection();
  for (std::int32_t row : rows) SelectRow(found, row, 1);
  return static_cast<int>(rows.size());
}

int HandleShapeSelectTool(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const int tool = GetCurrentMapTool();
  const IntPoint p = ToolEventPoint(event);
  if (tool == kToolBoundarySelect) {
    if (event->code != kEvMouseDown) return event->code == kEvRepeatTool ? 1 : 0;
    const int shift = event->shift;
    if (!shift) ClearSelection();
    MapHit hit;
    ObjectHandle object = nullptr;
    if (!PickObjectAtPoint(window, &p, kHitSelectable, event->control, kEvMouseDown, &hit, &object)) return 1;
    const ObjectRecord *o = object ? LockObject(object) : nullptr;
    // Only an area serves as a boundary.
    if (o && o->type != kObjText && (IsAreaObject(o->type) || o->type == kObjCollection)) {
      // A seamless layer's hit is an object of a member, in the member's own system.
      CoordSys tableCs = hit.layer->tableCs;
      if (hit.table != hit.layer->table) GetTableCoordSys(hit.table, &tableCs);
      DisplayContext ctx;
      InitCoordTransform(&ctx, &map->cs, &tableCs);
      std::vector<std::vector<DblPoint>> rings;
      ObjectRings(o, &ctx, &rings);
      if (!rings.empty()) SelectObjectsInShape(window, rings, hit.table, hit.row, 1, &p);
    }
    if (object) {
      UnlockObject(object);
      FreeObject(&object);
    }
    return 1;
  }
  if (tool == kToolPolygonSelect) {
    return HandlePointListTool(window, event, [](FwObject w, int, const std::vector<IntPoint> &nodes, int shift) {
      if (nodes.size() < 3) return 0;
      std::vector<std::vector<DblPoint>> rings(1);
      for (const IntPoint &n : nodes) rings[0].push_back(DblPoint{static_cast<double>(n.x), static_cast<double>(n.y)});
      return SelectObjectsInShape(w, rings, nullptr, 0, shift, &nodes.front());
    });
  }
  // The marquee and the radius.
  switch (event->code) {
    case kEvMouseDown:
      if (g_sel.tracking) EndSelectDrag();
      g_sel.tracking = true;
      g_sel.window = window;
      g_sel.tool = tool;
      g_sel.shift = event->shift;
      g_sel.anchor = p;
      if (tool == kToolRadiusSelect) {
        g_sel.savedStatus = map->statusDisplay;
        map->statusDisplay = 3;
        ShowRadius(window, p);
      }
      BeginAutoscroll(window);
      return 1;
    case kEvMouseMove: {
      if (!g_sel.tracking || g_sel.window != window) return 1;
      int dx = 0, dy = 0;
      g_sel.outline.Erase(window);
      if (AutoscrollIfNeeded(window, event, &dx, &dy)) {
        g_sel.anchor.x += dx;
        g_sel.anchor.y += dy;
      }
      ShowDragOutline(p);
      ShowRadius(window, p);
      return 1;
    }
    case kEvMouseUp: {
      if (!g_sel.tracking || g_sel.window != window) return 1;
      const IntPoint a = g_sel.anchor;
      const int shift = g_sel.shift, shapeTool = g_sel.tool;
      EndSelectDrag();
      if (!shift) ClearSelection();
      if (a.x != p.x || a.y != p.y) {
        std::vector<std::vector<DblPoint>> rings(1);
        if (shapeTool == kToolRadiusSelect) {
          rings[0] = CircleRing(a, p);
        } else {
          rings[0] = {DblPoint{static_cast<double>(a.x), static_cast<double>(a.y)},
                      DblPoint{static_cast<double>(p.x), static_cast<double>(a.y)},
                      DblPoint{static_cast<double>(p.x), static_cast<double>(p.y)},
                      DblPoint{static_cast<double>(a.x), static_cast<double>(p.y)}};
        }
        // A circle's seamless member is the one at its centre; a rectangle's, at its middle.
        SelectObjectsInShape(window, rings, nullptr, 0, 1, shapeTool == kToolRadiusSelect ? &a : nullptr);
      }
      EndAutoscroll(window, 1);
      return 1;
    }
    case kEvRepeatTool:
      if (g_sel.tracking) {
        EndSelectDrag();
        EndAutoscroll(window, 1);
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv

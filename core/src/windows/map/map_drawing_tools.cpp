// The drawing tools of map windows. The symbol tool puts a point where it is clicked; the
// line, rectangle, rounded rectangle, ellipse and arc tools take a drag from one corner
// (or end) to the other, or from the centre out (the ellipse without Ctrl, the others with
// it), with the shape following the
// pointer in XOR; the polyline and polygon tools take a click for every node (snapped, and
// with the trace switch on the boundary between two snapped nodes of one object) and end
// with a double-click; Backspace takes the last node back and Esc drops them all. The
// object made goes into the map's drawing target (the editable layer, which may be the
// cosmetic one) in the current styles, as one Undo New Object.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "coordsys/display_transform.h"
#include "coordsys/object_extent.h"
#include "tables/edits/edit_store.h"
#include "render/fonts.h"
#include "foundation/error_stack.h"
#include "windows/map/map_tools.h"
#include "settings/preferences.h"
#include "objects/object_record.h"
#include "tables/edits/row_edit.h"
#include "windows/map/tool_feedback.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct ShapeDrag {
  bool tracking = false;
  FwObject window = 0;
  int tool = 0;
  IntPoint anchor{};
  ToolOutline outline;
} g_shape;

// The point list of the polyline, polygon and polygon-selection tools (pixels of the view
// as the clicks were, moved along by autoscroll and view changes through the map points).
struct PointList {
  FwObject window = 0;
  int tool = 0;
  std::vector<DblPoint> points;   // map coordinates
  int shift = 0;
  int regionKind = 0;             // the list makes a region (the close rule applies)
  IntPoint lastPress{};
  bool exact = false;             // nodes came from the digitizer's puck at its exact spot
  ToolOutline outline;
  ToolOutline rubber;             // the segment from the last node to the pointer
} g_list;
// The nodes of a list just finished at the puck's exact spots (fractional window pixels),
// for the finish to build from instead of the rounded pixels; empty otherwise.
std::vector<DblPoint> g_exactNodes;

int g_streamMode = 0;

// The shape kind of the list's object: a polyline, or a region for the polygon tools.
int ListObjectType() { return g_list.regionKind ? kObjRegion : kObjPolyline; }

constexpr int kEllipseSteps = 72;

IntPoint MapToPixel(MapWindowRecord *map, const DblPoint &p) {
  double x = 0, y = 0;
  MapCoordsToPixel(map, &p, &x, &y);
  auto c = [](double v) { return static_cast<int>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, v)))); };
  return IntPoint{c(x), c(y)};
}

// The ring of an ellipse inscribed in the rectangle of two pixels.
std::vector<IntPoint> EllipseRing(IntPoint a, IntPoint b, int steps = kEllipseSteps) {
  std::vector<IntPoint> out;
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0, rx = std::abs(b.x - a.x) / 2.0,
               ry = std::abs(b.y - a.y) / 2.0;
  for (int i = 0; i < steps; ++i) {
    const double t = 2 * M_PI * i / steps;
    out.push_back(IntPoint{static_cast<int>(std::lround(cx + rx * std::cos(t))),
                           static_cast<int>(std::lround(cy + ry * std::sin(t)))});
  }
  return out;
}

// The outline of the shape spanned by the corners (or ends) a and p.
void ShowShapeOutline(IntPoint a, IntPoint p) {
  ToolOutline::Ring ring;
  switch (g_shape.tool) {
    case kToolLine:
      ring.points = {a, p};
      break;
    case kToolEllipse:
      ring.points = EllipseRing(a, p);
      ring.closed = true;
      break;
    case kToolArc: {
      IntRect r{};
      ArcRectFromDrag(&r, a, p);
      for (const IntPoint &q : EllipseRing(IntPoint{r.x1, r.y1}, IntPoint{r.x2, r.y2})) {
        // The quarter between the two points.
        if (q.x >= std::min(a.x, p.x) && q.x <= std::max(a.x, p.x) && q.y >= std::min(a.y, p.y) &&
            q.y <= std::max(a.y, p.y))
          ring.points.push_back(q);
      }
      if (ring.points.empty()) ring.points = {a, p};
      break;
    }
    default:
      ring.points = {a, IntPoint{p.x, a.y}, p, IntPoint{a.x, p.y}};
      ring.closed = true;
      break;
  }
  g_shape.outline.Erase(g_shape.window);
  g_shape.outline.Clear();
  g_shape.outline.rings.push_back(std::move(ring));
  g_shape.outline.Show(g_shape.window, IntPoint{0, 0});
}

int ShapeObjectType(int tool) {
  switch (tool) {
    case kToolLine: return kObjLine;
    case kToolEllipse: return kObjEllipse;
    case kToolArc: return kObjArc;
    case kToolRoundRect: return kObjRoundrect;
    default: return kObjRect;
  }
}

// The two corners (or ends) of the shape dragged from the anchor a to the pointer p: Shift
// makes the shape square (a line horizontal, vertical or diagonal). An ellipse grows from
// its centre and Ctrl drags it from a corner; every other shape is the other way round.
// From the centre, the first corner is the pointer mirrored through the anchor.
void ShapeCorners(int tool, IntPoint a, IntPoint p, const WindowEvent *event, IntPoint *first, IntPoint *second) {
  if (event->shift) p = ConstrainDragPoint(ShapeObjectType(tool), a, p);
  const bool fromCentre = tool == kToolEllipse ? !event->control : event->control;
  *first = fromCentre ? IntPoint{2 * a.x - p.x, 2 * a.y - p.y} : a;
  *second = p;
}

void EndShapeDrag() {
  if (g_shape.window && IsWindowInList(g_shape.window)) g_shape.outline.Erase(g_shape.window);
  g_shape.outline.Clear();
  g_shape.tracking = false;
  g_shape.window = 0;
}

void ShowListOutline() {
  MapWindowRecord *map = GetMapRecord(g_list.window);
  g_list.outline.Erase(g_list.window);
  g_list.outline.Clear();
  if (!map || g_list.points.size() < 2) return;
  ToolOutline::Ring ring;
  for (const DblPoint &p : g_list.points) ring.points.push_back(MapToPixel(map, p));
  ring.closed = g_list.tool != kToolPolyline && g_list.points.size() > 2;
  g_list.outline.rings.push_back(std::move(ring));
  g_list.outline.Show(g_list.window, IntPoint{0, 0});
}

void EraseRubber() {
  if (g_list.window && IsWindowInList(g_list.window)) g_list.rubber.Erase(g_list.window);
  g_list.rubber.Clear();
}

// The rubber segment from the last node to the pointer, drawn anew.
void ShowRubber(MapWindowRecord *map, IntPoint pointer) {
  EraseRubber();
  if (!map || g_list.points.empty()) return;
  ToolOutline::Ring ring;
  ring.points = {MapToPixel(map, g_list.points.back()), pointer};
  g_list.rubber.rings.push_back(std::move(ring));
  g_list.rubber.Show(g_list.window, IntPoint{0, 0});
}

void ResetList() {
  EraseRubber();
  // A window closed meanwhile has nothing left to erase.
  if (g_list.window && IsWindowInList(g_list.window)) g_list.outline.Erase(g_list.window);
  g_list.outline.Clear();
  g_list.points.clear();
  g_list.window = 0;
  g_list.exact = false;
  ClearTraceStart();
}

// Adds the clicked point to the list; with the trace switch on and the pointer snapped to
// a node of the object the previous click snapped to, the boundary between the two first.
void AddListPoint(FwObject window, IntPoint p) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return;
  std::vector<IntPoint> traced;
  const LayerRecord *layer = nullptr;
  if (!g_list.points.empty() && TraceBetweenSnaps(window, 0, 0, &traced, &layer) && layer && traced.size() > 2) {
    DisplayContext ctx;
    InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
    // The nodes between the two ends (the first is the list's last point, the last is p).
    for (std::size_t i = 1; i + 1 < traced.size(); ++i) {
      DblPoint d{};
      const DblPoint w{static_cast<double>(traced[i].x), static_cast<double>(traced[i].y)};
      WorldToDisplayPointsF(&w, &d, &ctx, 1);
      DblPoint m{};
      MapPixelToCoords(map, d.x, d.y, &m);
      g_list.points.push_back(m);
    }
  }
  DblPoint m{};
  MapPixelToCoords(map, p.x, p.y, &m);
  g_list.points.push_back(m);
  SetTraceStartFromSnap(window);
  ShowListOutline();
}

// The pointer as the next node takes it: with Shift or Ctrl held (and snap mode off)
// constrained relative to the last node.
IntPoint ConstrainedListPoint(FwObject window, MapWindowRecord *map, IntPoint p, const WindowEvent *event) {
  if (g_list.points.empty() || (!event->shift && !event->control) || GetWindowSnapMode(window)) return p;
  double x = 0, y = 0;
  MapCoordsToPixel(map, &g_list.points.back(), &x, &y);
  const DblPoint p1{x, y};
  DblPoint p0 = p1;
  if (g_list.points.size() >= 2) {
    MapCoordsToPixel(map, &g_list.points[g_list.points.size() - 2], &x, &y);
    p0 = DblPoint{x, y};
  }
  const DblPoint c = ConstrainDrawPoint(ListObjectType(), event->shift, event->control, p0, p1,
                                        DblPoint{static_cast<double>(p.x), static_cast<double>(p.y)});
  return IntPoint{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))};
}

}  // namespace

void SetStreamMode(int on) { g_streamMode = on ? 1 : 0; }
int IsStreamModeOn() { return g_streamMode; }

int StreamDistancePixels() {
  std::int16_t value = 0;
  if (!GetPreference(&value, kPrefMap, 1102, 2)) {
    ClearErrors();
    value = 0;
  }
  return value > 0 ? value : 10;
}

void ArcRectFromDrag(IntRect *out, IntPoint p1, IntPoint p2) {
  if (!out) return;
  const int bx1 = std::min(p1.x, p2.x), by1 = std::min(p1.y, p2.y), bx2 = std::max(p1.x, p2.x),
            by2 = std::max(p1.y, p2.y);
  const int w = bx2 - bx1, h = by2 - by1;
  const int x1 = p1.y < p2.y ? bx1 : bx2 - 2 * w;
  const int y1 = p1.x < p2.x ? by2 - 2 * h : by1;
  *out = IntRect{x1, y1, x1 + 2 * w, y1 + 2 * h};
}

namespace {

// Whether every place a tool's pixels give (the nodes, a shape's corners, an arc's
// ellipse) lies within the grid of the table drawn into, before it is held on it.
bool DrawnPointsHeld(int tool, const std::vector<IntPoint> &pixels, const DisplayContext *ctx) {
  std::vector<IntPoint> at(pixels);
  if (tool == kToolArc && pixels.size() >= 2) {
    IntRect r{};
    ArcRectFromDrag(&r, pixels[0], pixels[1]);
    at.push_back({r.x1, r.y1});
    at.push_back({r.x2, r.y2});
  }
  std::vector<DblPoint> w(at.size());
  DisplayIntPointsToWorld(at.data(), w.data(), ctx, static_cast<int>(at.size()));
  if (!GridPointsHeld(w.data(), static_cast<int>(w.size()))) return false;
  if ((tool == kToolPolyline || tool == kToolPolygon) && g_exactNodes.size() == pixels.size()) {
    std::vector<DblPoint> exact(g_exactNodes.size());
    DisplayToWorldPointsF(g_exactNodes.data(), exact.data(), ctx, static_cast<int>(exact.size()));
    if (!GridPointsHeld(exact.data(), static_cast<int>(exact.size()))) return false;
  }
  return true;
}

}  // namespace

int MakeDrawnObject(FwObject window, int tool, const std::vector<IntPoint> &pixels) {
  MapWindowRecord *map = GetMapRecord(window);
  LayerRecord *layer = map ? GetMapDrawingTargetLayer(window, map) : nullptr;
  if (!layer || !layer->table || pixels.empty()) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  std::vector<IntPoint> w(pixels.size());
  DisplayToWorldPointsCopy(pixels.data(), w.data(), &ctx, static_cast<int>(pixels.size()));
  // A symbol placed with the digitizer's puck lies at the puck's exact position, not at
  // the pixel's; so do the nodes of a line drawn with it.
  if (tool == kToolSymbol) WindowToMapPoint(window, &pixels[0], &w[0], &ctx);
  if ((tool == kToolPolyline || tool == kToolPolygon) && g_exactNodes.size() == pixels.size()) {
    std::vector<DblPoint> exact(g_exactNodes.size());
    DisplayToWorldPointsF(g_exactNodes.data(), exact.data(), &ctx, static_cast<int>(exact.size()));
    for (std::size_t i = 0; i < exact.size(); ++i)
      w[i] = IntPoint{static_cast<std::int32_t>(std::lround(exact[i].x)), static_cast<std::int32_t>(std::lround(exact[i].y))};
  }
  if (!DrawnPointsHeld(tool, pixels, &ctx)) {
    // Past the table's bounds the grid would hold the nodes on their edge: the shape
    // drawn would be stored as another one.
    PostObjectPastTableBounds(layer->table, &layer->tableCs);
    return 0;
  }
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  const ObjectStyleBlock *styles = GetCurrentStyles();
  auto box = [&](const IntPoint &a, const IntPoint &b) {
    return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  switch (tool) {
    case kToolSymbol:
      if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
      SetPointObject(o, &w[0], &styles->symbol);
      break;
    case kToolLine:
      if (w.size() < 2 || !NewObject(&handle, &o, kObjLine, 0)) return 0;
      o->u.line = LineTail{w[0].x, w[0].y, w[1].x, w[1].y};
      o->mbr = box(w[0], w[1]);
      break;
    case kToolRect: case kToolRoundRect: case kToolEllipse: {
      const int type = tool == kToolRect ? kObjRect : tool == kToolRoundRect ? kObjRoundrect : kObjEllipse;
      if (w.size() < 2 || !NewObject(&handle, &o, type, 0)) return 0;
      o->mbr = box(w[0], w[1]);
      if (type == kObjRoundrect) {
        // Corners rounded an eighth of an inch on the screen.
        const std::int32_t d = std::abs(DisplayDistanceToWorldX(EighthInchPixels(), &ctx));
        o->u.roundrect.cornerWidth = o->u.roundrect.cornerHeight = d;
      }
      break;
    }
    case kToolArc: {
      if (w.size() < 2 || !NewObject(&handle, &o, kObjArc, 0)) return 0;
      IntRect r{};
      ArcRectFromDrag(&r, pixels[0], pixels[1]);
      IntPoint corners[2] = {{r.x1, r.y1}, {r.x2, r.y2}}, wc[2];
      DisplayToWorldPointsCopy(corners, wc, &ctx, 2);
      o->u.arc.ellipseRect = box(wc[0], wc[1]);
      // The angles of the two ends about the ellipse's centre, counter-clockwise in the
      // table's grid from the first end to the second the short way.
      const IntRect &e = o->u.arc.ellipseRect;
      const double cx = (static_cast<double>(e.x1) + e.x2) / 2, cy = (static_cast<double>(e.y1) + e.y2) / 2;
      const double a = std::max(1.0, (static_cast<double>(e.x2) - e.x1) / 2),
                   b = std::max(1.0, (static_cast<double>(e.y2) - e.y1) / 2);
      auto tenths = [&](const IntPoint &p) {
        double deg = std::atan2((p.y - cy) * a, (p.x - cx) * b) * 180 / M_PI;
        if (deg < 0) deg += 360;
        return static_cast<std::int16_t>(std::lround(deg * 10) % 3600);
      };
      std::int16_t s = tenths(w[0]), t = tenths(w[1]);
      if (((t - s + 3600) % 3600) > 1800) std::swap(s, t);
      o->u.arc.startAngle = s;
      o->u.arc.endAngle = t;
      ComputeArcBounds(o);
      break;
    }
    case kToolPolyline: case kToolPolygon: {
      const bool region = tool == kToolPolygon;
      if (w.size() < (region ? 3u : 2u)) return 0;
      handle = MakePolyObjectFromNodes(w.data(), static_cast<std::int32_t>(w.size()), region ? 1 : 0);
      if (!handle) return 0;
      o = LockObject(handle);
      break;
    }
    default:
      return 0;
  }
  SetObjectStyle(o, styles);
  NormalizeObject(o, 1);
  TableOperationScope operation(kOperationNewObject);
  const int ok = operation.End(StoreRowObject(layer->table, 0, o, kOperationNewObject, nullptr, -1));
  UnlockObject(handle);
  FreeObject(&handle);
  RedrawMapWindow(window);
  return ok;
}

int IsDrawingTool(int tool) {
  switch (tool) {
    case kToolSymbol: case kToolLine: case kToolRect: case kToolRoundRect: case kToolEllipse: case kToolArc:
    case kToolPolyline: case kToolPolygon:
      return 1;
    default:
      return 0;
  }
}

int HandleShapeDrawingTool(FwObject window, WindowEvent *event) {
  if (!GetMapRecord(window) || !event) return 0;
  const int tool = GetCurrentMapTool();
  IntPoint p = ToolEventPoint(event);
  switch (event->code) {
    case kEvMouseDown:
      if (g_shape.tracking) EndShapeDrag();
      if (tool == kToolSymbol) return MakeDrawnObject(window, tool, {p}), 1;
      g_shape.tracking = true;
      g_shape.window = window;
      g_shape.tool = tool;
      g_shape.anchor = p;
      BeginAutoscroll(window);
      return 1;
    case kEvMouseMove: {
      if (!g_shape.tracking || g_shape.window != window) return 1;
      int dx = 0, dy = 0;
      g_shape.outline.Erase(window);
      if (AutoscrollIfNeeded(window, event, &dx, &dy)) {
        g_shape.anchor.x += dx;
        g_shape.anchor.y += dy;
      }
      IntPoint first{}, second{};
      ShapeCorners(g_shape.tool, g_shape.anchor, p, event, &first, &second);
      ShowShapeOutline(first, second);
      return 1;
    }
    case kEvMouseUp: {
      if (!g_shape.tracking || g_shape.window != window) return 1;
      IntPoint a{};
      ShapeCorners(g_shape.tool, g_shape.anchor, p, event, &a, &p);
      const int shapeTool = g_shape.tool;
      EndShapeDrag();
      int made = 0;
      // A click without a drag makes nothing.
      if (a.x != p.x || a.y != p.y) made = MakeDrawnObject(window, shapeTool, {a, p});
      EndAutoscroll(window, !made);
      return 1;
    }
    case kEvRepeatTool:
      if (g_shape.tracking) {
        EndShapeDrag();
        EndAutoscroll(window, 1);
      }
      return 1;
    default:
      return 0;
  }
}

int HandlePointListTool(FwObject window, WindowEvent *event, int (*finish)(FwObject, int, const std::vector<IntPoint> &, int)) {
  return HandlePointListToolAs(window, event, finish, -1, 1);
}

int HandlePointListToolAs(FwObject window, WindowEvent *event,
                          int (*finish)(FwObject, int, const std::vector<IntPoint> &, int), int regionKind,
                          int streams) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event) return 0;
  const int tool = GetCurrentMapTool();
  const IntPoint p = ToolEventPoint(event);
  auto pixels = [&]() {
    std::vector<IntPoint> out;
    for (const DblPoint &d : g_list.points) out.push_back(MapToPixel(map, d));
    return out;
  };
  switch (event->code) {
    case kEvMouseDown: {
      if (g_list.window && (g_list.window != window || g_list.tool != tool)) ResetList();
      if (g_list.points.empty()) {
        g_list.window = window;
        g_list.tool = tool;
        g_list.shift = event->shift;
        g_list.regionKind = regionKind >= 0 ? regionKind : (tool == kToolPolygon || tool == kToolPolygonSelect);
      }
      g_list.lastPress = p;
      EraseRubber();
      const IntPoint q = ConstrainedListPoint(window, map, p, event);
      const std::size_t before = g_list.points.size();
      AddListPoint(window, q);
      // A node the puck put down unconstrained and untraced lies at its exact spot.
      DblPoint f{};
      const MapPointerSources &sources = GetMapPointerSources();
      if (before == 0) g_list.exact = true;
      const bool fromPuck = q.x == p.x && q.y == p.y && g_list.points.size() == before + 1 &&
                            sources.digitizerPointF && sources.digitizerPointF(window, &f);
      if (fromPuck) MapPixelToCoords(map, f.x, f.y, &g_list.points.back());
      else if (g_list.points.size() > before) g_list.exact = false;
      // A polygon's click back at its first node closes it: the point is not kept (the
      // finish closes the ring).
      if (g_list.regionKind && g_list.points.size() >= 4) {
        const IntPoint first = MapToPixel(map, g_list.points.front());
        const int tolerance = GetPickAperturePixels();
        if (std::abs(q.x - first.x) < tolerance && std::abs(q.y - first.y) < tolerance) {
          g_list.points.pop_back();
          ShowListOutline();
        }
      }
      return 1;
    }
    case kEvMouseMove: {
      if (g_list.window != window || g_list.points.empty()) return 0;
      const IntPoint q = ConstrainedListPoint(window, map, p, event);
      // Stream digitizing: the pointer's travel adds a node every stream distance.
      const bool stream = g_streamMode && streams;
      if (stream) {
        const IntPoint last = MapToPixel(map, g_list.points.back());
        const double d = std::hypot(static_cast<double>(q.x - last.x), static_cast<double>(q.y - last.y));
        if (d >= StreamDistancePixels()) {
          EraseRubber();
          g_list.lastPress = q;
          AddListPoint(window, q);
        }
      }
      // Between the clicks the segment from the last node follows the pointer.
      ShowRubber(map, q);
      return stream ? 1 : 0;
    }
    case kEvDoubleClick: {
      if (g_list.window != window) return 1;
      // The point of the double-click, unless its first press added it already.
      std::vector<IntPoint> nodes = pixels();
      if (nodes.empty() || g_list.lastPress.x != p.x || g_list.lastPress.y != p.y) {
        AddListPoint(window, p);
        nodes = pixels();
      }
      const int shift = g_list.shift;
      if (g_list.exact && nodes.size() == g_list.points.size()) {
        for (const DblPoint &d : g_list.points) {
          DblPoint px{};
          MapCoordsToPixel(map, &d, &px.x, &px.y);
          g_exactNodes.push_back(px);
        }
      }
      ResetList();
      if (finish) finish(window, tool, nodes, shift);
      g_exactNodes.clear();
      return 1;
    }
    case kEvKey:
      if (g_list.window != window || g_list.points.empty()) return 0;
      if (event->param1 == 8) {
        EraseRubber();
        g_list.points.pop_back();
        ClearTraceStart();
        ShowListOutline();
        return 1;
      }
      if (event->param1 == 27) {
        ResetList();
        return 1;
      }
      return 0;
    case kEvRepeatTool:
      if (g_list.window == window) ResetList();
      return 1;
    default:
      return 0;
  }
}

void CancelPointList() { ResetList(); }

int PointListCount(FwObject window) {
  return g_list.window == window ? static_cast<int>(g_list.points.size()) : 0;
}

int HandlePolylineTool(FwObject window, WindowEvent *event) {
  return HandlePointListTool(window, event, [](FwObject w, int tool, const std::vector<IntPoint> &nodes, int) {
    return MakeDrawnObject(w, tool, nodes);
  });
}

}  // namespace cv

// Snapping of map windows: while snap mode is on, every pointer position a snapping tool
// receives is replaced by the nearest node (of a polyline or region of a displayed layer)
// within the window's snap tolerance. A square of the tolerance follows the pointer while
// nothing is near, and a cross marks the node it snapped to; both are drawn in XOR over
// the map, so that drawing them again erases them, and drawn again after a repaint.
#include <algorithm>
#include <cmath>

#include "coordsys/display_transform.h"
#include "windows/map/map_tools.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"
#include "windows/tool_windows/status_bar.h"

namespace cv {

namespace {

constexpr int kCrossHalf = 24;   // a quarter of an inch each way at 96 pixels per inch

// The feedback on screen, for the one window that has it.
struct SnapFeedback {
  FwObject window = 0;
  bool boxDrawn = false;
  IntRect box{};
  bool crossDrawn = false;
  IntPoint cross{};
  // The node snapped to: the layer's table and its grid point.
  const LayerRecord *layer = nullptr;
  IntPoint node{};
} g_feedback;

struct XorPen {
  FwObject target = 0;
  FwDrawTools saved{};
  int smoothing = 0;
  explicit XorPen(FwObject window) {
    target = window && IsWindowInList(window) ? GetOffscreenTarget(window) : 0;
    if (!target) return;
    GetDrawTools(target, &saved);
    smoothing = SetSmoothingMode(target, 0);
    FwPen pen{1, 2, 0, 0xFFFFFF};
    SetPen(target, &pen);
    FwBrush brush{1, 0};
    SetBrush(target, &brush);
    SetRasterOp(target, kRopXorPen);
  }
  ~XorPen() {
    if (!target) return;
    SetSmoothingMode(target, smoothing);
    SetDrawTools(target, &saved);
  }
};

void DrawBox(FwObject window, const IntRect &r) {
  // Too small a square is not drawn.
  if (r.x2 - r.x1 < 3 || r.y2 - r.y1 < 3) return;
  XorPen pen(window);
  if (!pen.target) return;
  IntPoint ring[5] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x1, r.y1}};
  DrawPolyline(pen.target, ring, 5);
}

void DrawCross(FwObject window, IntPoint p) {
  XorPen pen(window);
  if (!pen.target) return;
  DrawLine(pen.target, p.x, p.y - kCrossHalf, p.x, p.y + kCrossHalf + 1);
  // The horizontal arm leaves out the centre pixel the vertical one has drawn.
  DrawLine(pen.target, p.x - kCrossHalf, p.y, p.x, p.y);
  DrawLine(pen.target, p.x + 1, p.y, p.x + kCrossHalf + 1, p.y);
}

void EraseBox() {
  if (g_feedback.boxDrawn) DrawBox(g_feedback.window, g_feedback.box);
  g_feedback.boxDrawn = false;
}
void EraseCross() {
  if (g_feedback.crossDrawn) DrawCross(g_feedback.window, g_feedback.cross);
  g_feedback.crossDrawn = false;
  g_feedback.layer = nullptr;
}

IntPoint Round(const DblPoint &d) {
  auto c = [](double v) { return static_cast<int>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, v)))); };
  return IntPoint{c(d.x), c(d.y)};
}

// The nearest node of a polyline or region (collections part by part) to the pointer,
// in display pixels; *best is the squared distance to beat.
void NearestNode(const ObjectRecord *o, const DisplayContext *ctx, const DblPoint &p, const IntRect &world,
                 double *best, IntPoint *node, DblPoint *pixel) {
  if (o->type == kObjCollection) {
    for (int part : {kPartRegion, kPartPolyline}) {
      ObjectHandle h = CopyCollectionPart(o, part);
      if (!h) continue;
      if (const ObjectRecord *r = LockObject(h); r && !IsObjectEmpty(r)) NearestNode(r, ctx, p, world, best, node, pixel);
      UnlockObject(h);
      FreeObject(&h);
    }
    return;
  }
  if (o->type != kObjPolyline && o->type != kObjRegion) return;
  const void *block = GetObjectNodeBlock(o);
  for (int s = 0; s < GetObjectSectionCount(o); ++s) {
    const std::int32_t n = GetSectionNodeCount(o, block, s);
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint w{};
      if (!GetObjectNode(o, block, s, i, &w)) break;
      if (w.x < world.x1 || w.x > world.x2 || w.y < world.y1 || w.y > world.y2) continue;
      const DblPoint wd{static_cast<double>(w.x), static_cast<double>(w.y)};
      DblPoint d{};
      WorldToDisplayPointsF(&wd, &d, ctx, 1);
      const double dist = (d.x - p.x) * (d.x - p.x) + (d.y - p.y) * (d.y - p.y);
      // Strictly nearer: of two at the same distance the first found stays.
      if (dist < *best) {
        *best = dist;
        *node = w;
        *pixel = d;
      }
    }
  }
}

}  // namespace

int GetWindowSnapMode(FwObject window) {
  int mode = 0;
  return QuerySnapMode(window, &mode) && mode ? 1 : 0;
}

void EraseSnapFeedback(FwObject window) {
  EraseCrosshair(window);
  if (g_feedback.window != window) return;
  EraseBox();
  EraseCross();
  SetSnapFound(window, 0);
  g_feedback.window = 0;
}

int SetWindowSnapMode(FwObject window, int on) {
  if (!GetMapRecord(window)) return 0;
  EraseSnapFeedback(window);
  SetSnapMode(window, on ? 1 : 0);
  if (!on) SetSnapFound(window, 0);
  // The status bar's SNAP pane follows the map in front.
  RefreshMapStatusPanes(window);
  return 1;
}

int SnapMousePoint(FwObject window, WindowEvent *event) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !event || !GetWindowSnapMode(window) || !ToolSnaps(GetCurrentMapTool())) return 0;
  if (g_feedback.window && g_feedback.window != window) EraseSnapFeedback(g_feedback.window);
  g_feedback.window = window;
  const IntPoint p = ToolEventPoint(event);
  int t = 0;
  GetSnapThreshold(window, &t);
  t = std::max(t, 0);
  IntRect view{};
  GetWindowViewRect(window, &view);
  const IntRect square{std::max(p.x - t, view.x1), std::max(p.y - t, view.y1), std::min(p.x + t + 1, view.x2),
                       std::min(p.y + t + 1, view.y2)};
  double best = static_cast<double>(t) * t + 1e-9;
  bool found = false;
  IntPoint node{};
  DblPoint pixel{};
  const LayerRecord *source = nullptr;
  if (square.x1 < square.x2 && square.y1 < square.y2) {
    const DblPoint pd{static_cast<double>(p.x), static_cast<double>(p.y)};
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      const int layers = GetMapLayerCount(map);
      for (int i = -1; i < layers; ++i) {
        LayerRecord *layer = i < 0 ? map->cosmetic : GetMapLayer(map, i);
        if (!layer || !layer->table || (layer->flags & kLayerNotDrawn)) continue;
        if (i < 0 ? layer->displayMode == kLayerDisplayOff : !IsLayerDisplayed(map, layer)) continue;
        DisplayContext ctx;
        InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
        IntRect search{};
        if (!SearchRectForLayer(&ctx, &layer->tableCs, &square, &search)) continue;
        RowCursor cursor;
        if (!RowCursorOpenSearch(&cursor, layer->table, &search)) continue;
        while (RowCursorNext(&cursor, 1, o)) {
          const double before = best;
          DblPoint at{};
          NearestNode(o, &ctx, pd, search, &best, &node, &at);
          if (best < before) {
            found = true;
            pixel = at;
            source = layer;
          }
        }
        RowCursorClose(&cursor);
      }
      FreeObject(&handle);
    }
  }
  if (found) {
    EraseBox();
    const IntPoint at = Round(pixel);
    if (!g_feedback.crossDrawn || g_feedback.layer != source || g_feedback.node.x != node.x ||
        g_feedback.node.y != node.y) {
      EraseCross();
      g_feedback.layer = source;
      g_feedback.node = node;
      g_feedback.cross = at;
      DrawCross(window, at);
      g_feedback.crossDrawn = true;
    }
    SetSnapFound(window, 1);
    SetSnapPoint(window, at);
    event->position = PackToolPoint(at.x, at.y);
    // The marks are drawn over the picture the screen shows, which takes them as they are.
    BlitOffscreen(window);
    return 1;
  }
  EraseCross();
  SetSnapFound(window, 0);
  const IntRect box{p.x - t, p.y - t, p.x + t, p.y + t};
  if (!(g_feedback.boxDrawn && g_feedback.box.x1 == box.x1 && g_feedback.box.y1 == box.y1 &&
        g_feedback.box.x2 == box.x2 && g_feedback.box.y2 == box.y2)) {
    EraseBox();
    g_feedback.box = box;
    DrawBox(window, box);
    g_feedback.boxDrawn = true;
  }
  BlitOffscreen(window);
  return 0;
}

int GetSnappedNode(FwObject window, const LayerRecord **layer, IntPoint *node) {
  if (g_feedback.window != window || !g_feedback.crossDrawn) return 0;
  if (layer) *layer = g_feedback.layer;
  if (node) *node = g_feedback.node;
  return 1;
}

void RedrawSnapFeedback(FwObject window) {
  // A repaint put the layers back under the feedback: it is drawn on them again.
  RedrawCrosshair(window);
  if (g_feedback.window != window) return;
  if (g_feedback.boxDrawn) DrawBox(window, g_feedback.box);
  if (g_feedback.crossDrawn) DrawCross(window, g_feedback.cross);
}

int ToolSnaps(int tool) { return tool != kToolText && tool != kToolPan && tool != kToolDragWindow ? 1 : 0; }
int CurrentToolSnaps() { return ToolSnaps(GetCurrentMapTool()); }

}  // namespace cv

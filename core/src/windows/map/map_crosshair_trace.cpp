// Two drawing aids of the map tools. The crosshair: a vertical and a horizontal line across
// the whole view through the pointer, drawn in XOR so that drawing them again erases them.
// The trace: between the node a digitizing tool snapped to first and the node the pointer
// snaps to now, the part of the polyline or region boundary that joins them, so that a new
// object can follow an existing boundary node by node.
#include <algorithm>
#include <cstdlib>

#include "windows/map/map_tools.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct Crosshair {
  bool on = false;
  FwObject window = 0;
  bool shown = false;
  IntPoint at{};
} g_cross;

struct TraceState {
  bool on = false;
  bool startSet = false;
  IntPoint start{};
  const LayerRecord *layer = nullptr;
} g_trace;

void DrawCrosshairLines(FwObject window, IntPoint p) {
  FwObject target = window && IsWindowInList(window) ? GetOffscreenTarget(window) : 0;
  if (!target) return;
  IntRect view{};
  GetWindowViewRect(window, &view);
  if (p.x < view.x1 || p.x >= view.x2 || p.y < view.y1 || p.y >= view.y2) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const int smoothing = SetSmoothingMode(target, 0);
  FwPen pen{1, 2, 0, 0xFFFFFF};
  SetPen(target, &pen);
  SetRasterOp(target, kRopXorPen);
  DrawLine(target, p.x, view.y1, p.x, view.y2);
  // The horizontal line leaves out the pixel the vertical one drew, so that each pixel is
  // flipped once and drawing the two again gives the map back.
  DrawLine(target, view.x1, p.y, p.x, p.y);
  DrawLine(target, p.x + 1, p.y, view.x2, p.y);
  SetSmoothingMode(target, smoothing);
  SetDrawTools(target, &saved);
  // Over the picture the screen shows, which takes it as it is.
  BlitOffscreen(window);
}

// The index of a node in a section (its nodes in order, a closed ring without the repeated
// first node); -1 when it is not there.
std::int32_t IndexOf(const std::vector<IntPoint> &ring, IntPoint node) {
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (ring[i].x == node.x && ring[i].y == node.y) return static_cast<std::int32_t>(i);
  return -1;
}

std::vector<IntPoint> SectionNodesOf(const ObjectRecord *o, const void *block, int s) {
  std::vector<IntPoint> out;
  const std::int32_t n = GetSectionNodeCount(o, block, s);
  for (std::int32_t i = 0; i < n; ++i) {
    IntPoint p{};
    if (!GetObjectNode(o, block, s, i, &p)) break;
    out.push_back(p);
  }
  // A closed ring that repeats its first node at the end counts it once.
  if (o->type == kObjRegion && out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
    out.pop_back();
  return out;
}

// The path from a to b along one section of o (collections part by part).
bool TraceInObject(const ObjectRecord *o, IntPoint a, IntPoint b, bool longer, bool force,
                   std::vector<IntPoint> *path) {
  if (o->type == kObjCollection) {
    for (int part : {kPartRegion, kPartPolyline}) {
      ObjectHandle h = CopyCollectionPart(o, part);
      if (!h) continue;
      const ObjectRecord *r = LockObject(h);
      const bool found = r && !IsObjectEmpty(r) && TraceInObject(r, a, b, longer, force, path);
      UnlockObject(h);
      FreeObject(&h);
      if (found) return true;
    }
    return false;
  }
  if (o->type != kObjPolyline && o->type != kObjRegion) return false;
  const void *block = GetObjectNodeBlock(o);
  for (int s = 0; s < GetObjectSectionCount(o); ++s) {
    const std::vector<IntPoint> ring = SectionNodesOf(o, block, s);
    std::int32_t i = IndexOf(ring, a), j = IndexOf(ring, b);
    if (i < 0 || j < 0) continue;
    if (i == j && !force) continue;
    bool swapped = false;
    if (i > j) {
      std::swap(i, j);
      swapped = true;
    }
    const std::int32_t n = static_cast<std::int32_t>(ring.size());
    path->clear();
    bool around = false;
    if (o->type == kObjRegion && longer != ((j - i) * 2 > n)) around = true;
    if (around) {
      // From j on round the end of the ring to i.
      for (std::int32_t k = j; k < n; ++k) path->push_back(ring[static_cast<std::size_t>(k)]);
      for (std::int32_t k = 0; k <= i; ++k) path->push_back(ring[static_cast<std::size_t>(k)]);
      swapped = !swapped;
    } else {
      for (std::int32_t k = i; k <= j; ++k) path->push_back(ring[static_cast<std::size_t>(k)]);
    }
    if (swapped) std::reverse(path->begin(), path->end());
    return true;
  }
  return false;
}

}  // namespace

void SetCrosshair(int on) {
  if ((on != 0) == g_cross.on) return;
  if (!on && g_cross.shown) EraseCrosshair(g_cross.window);
  g_cross.on = on != 0;
  if (g_cross.on) {
    // Shown at once where the pointer last was in the front map.
    FwObject front = GetFrontDocWindow();
    if (front && GetMapRecord(front) && CurrentToolSnaps()) {
      const std::uint32_t packed = LastMapMousePosition();
      UpdateCrosshair(front, IntPoint{static_cast<std::int16_t>(packed & 0xFFFFu),
                                      static_cast<std::int16_t>((packed >> 16) & 0xFFFFu)});
    }
  }
}

int IsCrosshairOn() { return g_cross.on ? 1 : 0; }

int UpdateCrosshair(FwObject window, IntPoint at) {
  if (!g_cross.on || !GetMapRecord(window) || !CurrentToolSnaps()) return 0;
  return ShowCrosshairAt(window, at);
}

int ShowCrosshairAt(FwObject window, IntPoint at) {
  if (!g_cross.on || !window) return 0;
  if (g_cross.shown && g_cross.window == window && g_cross.at.x == at.x && g_cross.at.y == at.y) return 1;
  if (g_cross.shown) EraseCrosshair(g_cross.window);
  g_cross.window = window;
  g_cross.at = at;
  g_cross.shown = true;
  DrawCrosshairLines(window, at);
  return 1;
}

void EraseCrosshair(FwObject window) {
  if (!g_cross.shown || g_cross.window != window) return;
  DrawCrosshairLines(window, g_cross.at);
  g_cross.shown = false;
  g_cross.window = 0;
}

int GetCrosshairPoint(FwObject window, IntPoint *at) {
  if (!g_cross.shown || g_cross.window != window) return 0;
  if (at) *at = g_cross.at;
  return 1;
}

// A repaint put the map back under the crosshair: drawn on it again.
void RedrawCrosshair(FwObject window) {
  if (g_cross.shown && g_cross.window == window) DrawCrosshairLines(window, g_cross.at);
}

void SetTraceMode(int on) { g_trace.on = on != 0; }
int IsTraceModeOn() { return g_trace.on ? 1 : 0; }

int SetTraceStartFromSnap(FwObject window) {
  const LayerRecord *layer = nullptr;
  IntPoint node{};
  if (!GetWindowSnapMode(window) || !GetSnappedNode(window, &layer, &node)) {
    ClearTraceStart();
    return 0;
  }
  g_trace.startSet = true;
  g_trace.start = node;
  g_trace.layer = layer;
  return 1;
}

void ClearTraceStart() {
  g_trace.startSet = false;
  g_trace.layer = nullptr;
}

int TraceBetweenSnaps(FwObject window, int longer, int force, std::vector<IntPoint> *nodes,
                      const LayerRecord **layerOut) {
  const LayerRecord *layer = nullptr;
  IntPoint node{};
  if (!nodes || !GetWindowSnapMode(window) || !g_trace.startSet || !GetSnappedNode(window, &layer, &node)) return 0;
  if (!g_trace.on && !longer && !force) return 0;
  // Both nodes come from one table's grid: nodes of different tables never share a boundary.
  if (!layer || layer != g_trace.layer || !layer->table) return 0;
  const IntPoint a = g_trace.start, b = node;
  const IntRect search{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  RowCursor cursor;
  int found = 0;
  if (RowCursorOpenSearch(&cursor, layer->table, &search)) {
    while (!found && RowCursorNext(&cursor, 1, o))
      if (TraceInObject(o, a, b, longer != 0, force != 0, nodes)) found = 1;
    RowCursorClose(&cursor);
  }
  FreeObject(&handle);
  if (found && layerOut) *layerOut = layer;
  return found;
}

}  // namespace cv

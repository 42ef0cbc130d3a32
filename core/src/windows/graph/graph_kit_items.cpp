// The items of a graph made with a template, worked with the mouse: a click selects the
// title, the subtitle, the footnote, the legend or the plot area (the frontmost that lies
// under the pointer); dragging a selected item moves it, dragging a handle of the legend
// or the plot area resizes it. The item is dropped where the pointer let go of it, kept
// inside the window and never smaller than 25 pixels across, and from then on it stands
// there (in world units, so that a bigger window or a saved image keeps the proportions)
// until Set Graph Frame ... Auto gives it back to the layout.
#include <algorithm>
#include <cmath>

#include "windows/graph/graph_window.h"
#include "platform/framework/framework.h"
#include "platform/graphics/graphics.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kKitHandleReach = 4;   // pixels around a handle's centre that catch it
constexpr int kKitHandleSize = 5;
constexpr int kKitMinimumSide = 25;  // the least width or height a resize leaves

enum KitEdge : int { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8 };

// One drag serves every graph window: it lives from button down to button up.
struct KitDrag {
  FwObject window = 0;
  int item = kKitNone;
  int edges = 0;        // a resize: the edges the handle moves; 0: a move
  IntRect rect{0, 0, 0, 0};    // device pixels, right and bottom inclusive
  IntRect client{0, 0, 0, 0};
  int offsetX = 0, offsetY = 0;  // a move: from the pointer to the rectangle's top left
  bool moved = false;
};
KitDrag g_kitDrag;

bool IsResizableKitItem(int item) { return item == kKitLegend || item == kKitPlot; }

IntRect KitDeviceRect(const GraphWindowRecord *g, const IntRect &world) {
  const IntPoint a = GraphToDevice(g, world.x1, world.y2), b = GraphToDevice(g, world.x2, world.y1);
  return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::int32_t KitWorldX(const GraphWindowRecord *g, int x) {
  const int w = std::max(1, g->device.x2 - g->device.x1);
  return static_cast<std::int32_t>(std::lround(static_cast<double>(x - g->device.x1) * kGraphWorld / w));
}

std::int32_t KitWorldY(const GraphWindowRecord *g, int y) {
  const int h = std::max(1, g->device.y2 - g->device.y1);
  return static_cast<std::int32_t>(std::lround(static_cast<double>(g->device.y2 - y) * kGraphWorld / h));
}

bool KitRectHas(const IntRect &r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The eight handles: 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 top
// middle, 5 right middle, 6 left middle, 7 bottom middle.
IntPoint KitHandlePoint(const IntRect &r, int handle) {
  const int mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
  switch (handle) {
    case 0: return IntPoint{r.x1, r.y1};
    case 1: return IntPoint{r.x2, r.y1};
    case 2: return IntPoint{r.x1, r.y2};
    case 3: return IntPoint{r.x2, r.y2};
    case 4: return IntPoint{mx, r.y1};
    case 5: return IntPoint{r.x2, my};
    case 6: return IntPoint{r.x1, my};
    default: return IntPoint{mx, r.y2};
  }
}

int KitHandleEdges(int handle) {
  static const int kEdges[8] = {kEdgeTop | kEdgeLeft, kEdgeTop | kEdgeRight, kEdgeBottom | kEdgeLeft,
                                kEdgeBottom | kEdgeRight, kEdgeTop, kEdgeRight, kEdgeLeft, kEdgeBottom};
  return kEdges[handle];
}

int KitHandleAt(const GraphWindowRecord *g, int x, int y) {
  if (!IsResizableKitItem(g->selectedItem)) return -1;
  const IntRect world = KitItemRect(g, g->selectedItem);
  if (world.x1 == world.x2 && world.y1 == world.y2) return -1;
  const IntRect r = KitDeviceRect(g, world);
  for (int h = 0; h < 8; ++h) {
    const IntPoint p = KitHandlePoint(r, h);
    if (std::abs(p.x - x) <= kKitHandleReach && std::abs(p.y - y) <= kKitHandleReach) return h;
  }
  return -1;
}

// The frontmost item under the point: the texts and the legend lie over the plot area.
int KitItemAt(const GraphWindowRecord *g, int x, int y) {
  for (int item : {kKitTitle, kKitSubtitle, kKitFootnote, kKitLegend, kKitPlot}) {
    const IntRect world = KitItemRect(g, item);
    if (world.x1 == world.x2 || world.y1 == world.y2) continue;
    if (KitRectHas(KitDeviceRect(g, world), x, y)) return item;
  }
  return kKitNone;
}

void KitClientRect(FwObject window, IntRect *client) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  *client = IntRect{c[0], c[1], c[2] - 1, c[3] - 1};
}

void KitDragTo(int x, int y) {
  KitDrag &d = g_kitDrag;
  IntRect r = d.rect;
  const IntRect &c = d.client;
  if (d.edges == 0) {
    const int w = r.x2 - r.x1, h = r.y2 - r.y1;
    r.x1 = std::clamp(x - d.offsetX, c.x1, std::max(c.x1, c.x2 - w));
    r.y1 = std::clamp(y - d.offsetY, c.y1, std::max(c.y1, c.y2 - h));
    r.x2 = r.x1 + w;
    r.y2 = r.y1 + h;
  } else {
    // Each moving edge follows the pointer inside the window and stops short of the
    // opposite edge.
    if (d.edges & kEdgeLeft) r.x1 = std::min(std::clamp(x, c.x1, c.x2), r.x2 - kKitMinimumSide);
    if (d.edges & kEdgeRight) r.x2 = std::max(std::clamp(x, c.x1, c.x2), r.x1 + kKitMinimumSide);
    if (d.edges & kEdgeTop) r.y1 = std::min(std::clamp(y, c.y1, c.y2), r.y2 - kKitMinimumSide);
    if (d.edges & kEdgeBottom) r.y2 = std::max(std::clamp(y, c.y1, c.y2), r.y1 + kKitMinimumSide);
  }
  if (r.x1 != d.rect.x1 || r.y1 != d.rect.y1 || r.x2 != d.rect.x2 || r.y2 != d.rect.y2) {
    d.rect = r;
    d.moved = true;
  }
}

// The dropped item stands where it was left: its frame in world units, the graph laid
// out again around it.
void KitDrop(FwObject window, GraphWindowRecord *g) {
  const KitDrag &d = g_kitDrag;
  GraphItemFrame &f = g->s.frames[d.item];
  f.placed = 1;
  f.rect = IntRect{KitWorldX(g, d.rect.x1), KitWorldY(g, d.rect.y2), KitWorldX(g, d.rect.x2), KitWorldY(g, d.rect.y1)};
  GraphSettingsChanged(window);
}

}  // namespace

bool IsKitGraph(const GraphWindowRecord *g) { return g && !g->templatePath.empty(); }

IntRect KitItemRect(const GraphWindowRecord *g, int item) {
  const GraphSettings &s = g->s;
  switch (item) {
    case kKitTitle: return s.title.text.empty() ? IntRect{0, 0, 0, 0} : s.title.rect;
    case kKitSubtitle: return s.subtitle.text.empty() ? IntRect{0, 0, 0, 0} : s.subtitle.rect;
    case kKitFootnote: return s.footnote.text.empty() ? IntRect{0, 0, 0, 0} : s.footnote.rect;
    case kKitLegend: return s.legendShown ? s.legendRect : IntRect{0, 0, 0, 0};
    case kKitPlot: return s.plotArea;
    default: return IntRect{0, 0, 0, 0};
  }
}

int HandleKitItemMouse(FwObject window, GraphWindowRecord *g, std::uint32_t code, int x, int y) {
  if (!IsKitGraph(g)) return 0;
  KitDrag &d = g_kitDrag;
  if (code == kEvMouseMove) {
    if (d.window != window || d.item == kKitNone) return 0;
    KitDragTo(x, y);
    return 1;
  }
  if (code == kEvMouseUp) {
    if (d.window != window || d.item == kKitNone) return 0;
    KitDragTo(x, y);
    if (d.moved) KitDrop(window, g);
    d = KitDrag{};
    return 1;
  }
  if (code != kEvMouseDown) return 0;
  d = KitDrag{};
  KitClientRect(window, &d.client);
  const int handle = KitHandleAt(g, x, y);
  if (handle >= 0) {
    d.window = window;
    d.item = g->selectedItem;
    d.edges = KitHandleEdges(handle);
    d.rect = KitDeviceRect(g, KitItemRect(g, d.item));
    return 1;
  }
  // A linked graph's bars, wedges and points select their rows; another graph's select
  // their series (for the series options), which stay where the data puts them.
  const int series = GraphSeriesAtPoint(g, x, y);
  if (series > 0 && !g->linked) {
    if (g->selectedItem != kKitSeries || g->selectedSeries != series) {
      g->selectedItem = kKitSeries;
      g->selectedSeries = series;
      RedrawGraph(window);
    }
    return 1;
  }
  const int item = series > 0 ? kKitNone : KitItemAt(g, x, y);
  if (item != g->selectedItem) {
    g->selectedItem = item;
    RedrawGraph(window);
  }
  if (item == kKitNone) return 0;
  d.window = window;
  d.item = item;
  d.rect = KitDeviceRect(g, KitItemRect(g, item));
  d.offsetX = x - d.rect.x1;
  d.offsetY = y - d.rect.y1;
  return 1;
}

void DrawKitSelection(GraphWindowRecord *g, FwObject target) {
  if (!IsKitGraph(g) || g->selectedItem == kKitNone) return;
  if (g->selectedItem == kKitSeries) {
    FwDrawTools tools{};
    GetDrawTools(target, &tools);
    const FwPen frame{1, 2, 0, 0x000000};
    const FwBrush hollow{1, 0x000000};
    bool any = false;
    for (const GraphItemShape &shape : g->items) {
      if (shape.series != g->selectedSeries || shape.outline.empty()) continue;
      SetPen(target, &frame);
      SetBrush(target, &hollow);
      DrawPolygon(target, shape.outline.data(), static_cast<int>(shape.outline.size()));
      any = true;
    }
    SetDrawTools(target, &tools);
    // A series the chart no longer shows is no longer selected.
    if (!any) g->selectedItem = kKitNone;
    return;
  }
  const IntRect world = KitItemRect(g, g->selectedItem);
  if (world.x1 == world.x2 && world.y1 == world.y2) {
    g->selectedItem = kKitNone;
    return;
  }
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const IntRect r = KitDeviceRect(g, world);
  const FwPen frame{1, 2, 0, 0x000000};
  const FwBrush hollow{1, 0x000000};
  SetPen(target, &frame);
  SetBrush(target, &hollow);
  const IntRect outline{r.x1, r.y1, r.x2 + 1, r.y2 + 1};
  DrawIntRect(target, &outline);
  if (IsResizableKitItem(g->selectedItem)) {
    const FwBrush solid{2, 0x000000};
    SetBrush(target, &solid);
    for (int h = 0; h < 8; ++h) {
      const IntPoint p = KitHandlePoint(r, h);
      const IntRect box{p.x - kKitHandleSize / 2, p.y - kKitHandleSize / 2, p.x + kKitHandleSize / 2 + 1,
                        p.y + kKitHandleSize / 2 + 1};
      DrawIntRect(target, &box);
    }
  }
  SetDrawTools(target, &tools);
}

}  // namespace cv

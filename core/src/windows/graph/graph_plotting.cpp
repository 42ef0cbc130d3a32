// Plotting a graph's data into its laid-out world space, one routine per chart type: line
// and area (with stacking, drop lines and depth for areas), bars (side by side, overlapped
// or stacked, with depth), pies and XY points. The routines work along the label axis and
// up the value axis; a rotated graph swaps the two at the end of each point. Every item
// plotted is kept with its outline in pixels, so that a click finds its row and the rows
// of the selection are outlined when the graph follows it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/drawing.h"
#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "render/symbols.h"
#include "render/text_output.h"

namespace cv {

namespace {

constexpr double kGraphPi = 3.14159265358979323846;
constexpr std::uint32_t kGraphHighlightColour = 0xFF0000;

// The frame of the plotting: where the label axis starts and how long it is, the same for
// the value axis, and the base line the values stand on.
struct GraphPlotFrame {
  std::int32_t labelStart = 0, labelLength = 0;
  std::int32_t valueStart = 0, valueLength = 0;
  std::int32_t base = 0;
  bool rotated = false;
};

GraphPlotFrame MakeGraphPlotFrame(const GraphWindowRecord *g) {
  const GraphAxisRecord &l = g->s.labelAxis, &v = g->s.valueAxis;
  GraphPlotFrame f;
  f.rotated = g->s.rotated != 0;
  if (!f.rotated) {
    f.labelStart = l.rect.x1;
    f.labelLength = l.rect.x2 - l.rect.x1;
    f.valueStart = v.rect.y1;
    f.valueLength = v.rect.y2 - v.rect.y1;
    f.base = l.rect.y1;
  } else {
    f.labelStart = l.rect.y1;
    f.labelLength = l.rect.y2 - l.rect.y1;
    f.valueStart = v.rect.x1;
    f.valueLength = v.rect.x2 - v.rect.x1;
    f.base = l.rect.x1;
  }
  return f;
}

// A point of the frame (along the label axis, up the value axis) in pixels.
IntPoint PlotDevice(const GraphWindowRecord *g, const GraphPlotFrame &f, std::int32_t l, std::int32_t v) {
  return f.rotated ? GraphToDevice(g, v, l) : GraphToDevice(g, l, v);
}

std::int32_t PlotPosition(std::int32_t start, std::int32_t length, double value, double minimum, double maximum) {
  const double range = maximum - minimum;
  if (range < kGraphEpsilon) return start;
  return start + static_cast<std::int32_t>(std::lround((value - minimum) / range * length));
}

std::int32_t PlotValueOffset(const GraphWindowRecord *g, const GraphPlotFrame &f, double value) {
  const GraphAxisRecord &a = g->s.valueAxis;
  const double range = a.maximum - a.minimum;
  if (range < kGraphEpsilon) return 0;
  // Past the axis's ends by far (a value the user's limits leave out) it stops well
  // outside the plot, which the clip cuts at its edge.
  const double offset = (value / range - a.cross / range) * f.valueLength;
  if (std::isnan(offset)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(offset, -8.0 * kGraphWorld, 8.0 * kGraphWorld)));
}

void UseGraphPen(FwObject target, const PenStyle &pen) {
  const FwPen p = PenStyleToFwPen(pen);
  SetPen(target, &p);
}

void FillGraphFace(FwObject target, const std::vector<IntPoint> &points, std::uint32_t colour) {
  const FwPen none{1, 1, 0, colour};
  const FwBrush solid{2, colour};
  SetPen(target, &none);
  SetBrush(target, &solid);
  DrawPolygon(target, points.data(), static_cast<int>(points.size()));
}

// Keeps an item of graph row `row` and series k: the table row it shows is the row, or
// with series in rows the series.
void KeepGraphItem(GraphWindowRecord *g, std::int32_t row, int k, std::vector<IntPoint> outline) {
  g->items.push_back(GraphItemShape{g->seriesInRows ? k : row, std::move(outline), k});
}

std::vector<IntPoint> GraphItemSquare(IntPoint p, int half) {
  return {IntPoint{p.x - half, p.y - half}, IntPoint{p.x + half, p.y - half}, IntPoint{p.x + half, p.y + half},
          IntPoint{p.x - half, p.y + half}};
}

// The rows the label axis shows: its minimum rounded up (at least 1) to its maximum
// rounded down (at most the row count).
void GraphRowSpan(const GraphWindowRecord *g, std::int32_t *first, std::int32_t *last) {
  const GraphAxisRecord &a = g->s.labelAxis;
  // Limits set far beyond the rows (or not numbers at all) are held to them before they
  // become whole numbers.
  const double top = g->rowCount + 1.0;
  const double low = std::ceil(a.minimum - 1e-9), high = std::floor(a.maximum + 1e-9);
  *first = static_cast<std::int32_t>(low >= 1 ? (low <= top ? low : top) : 1);
  *last = static_cast<std::int32_t>(high <= g->rowCount ? (high >= 0 ? high : 0) : g->rowCount);
}

std::int32_t GraphDataRow(const GraphWindowRecord *g, std::int32_t r) {
  return g->s.labelAxis.reversed ? g->rowCount - r + 1 : r;
}

void GraphDropAndSymbol(GraphWindowRecord *g, FwObject target, const GraphPlotFrame &f, const GraphSeriesRecord &s,
                   IntPoint point, IntPoint low, bool symbol, std::int32_t row, int k) {
  (void)f;
  const IntPoint d = GraphToDevice(g, point.x, point.y);
  if (g->s.droplines) {
    const IntPoint dl = GraphToDevice(g, low.x, low.y);
    UseGraphPen(target, s.line);
    if (s.line.pattern != 1) DrawLine(target, d.x, d.y, dl.x, dl.y);
  }
  if (symbol) DrawSymbolAtPoint(target, &d, &s.symbol);
  KeepGraphItem(g, row, k, GraphItemSquare(d, 5));
}

// A point of the frame in world units (rotated graphs swap).
IntPoint PlotWorld(const GraphPlotFrame &f, std::int32_t l, std::int32_t v) { return f.rotated ? IntPoint{v, l} : IntPoint{l, v}; }

// onlySeries: the one series to plot (0: every series in turn on each row).
void PlotLineOrArea(GraphWindowRecord *g, FwObject target, bool area, int onlySeries) {
  const GraphPlotFrame f = MakeGraphPlotFrame(g);
  const GraphAxisRecord &la = g->s.labelAxis;
  const int n = static_cast<int>(g->series.size());
  std::int32_t first = 0, last = 0;
  GraphRowSpan(g, &first, &last);
  for (GraphSeriesRecord &s : g->series) s.hasPrevious = false;
  const int valueSeries = n - 1;
  // Areas standing one behind the other are painted whole, the farthest first.
  if (area && g->s.show3d && !g->s.stacked && onlySeries == 0) {
    for (int k = 1; k < n; ++k) PlotLineOrArea(g, target, area, k);
    return;
  }
  // Depth of the areas of a 3D graph, and how far back each series stands.
  std::int32_t dx = 0, dy = 0;
  if (area && g->s.show3d && valueSeries > 0) {
    if (!f.rotated) {
      const std::int32_t d = f.labelLength / n;
      dx = (2 * d + 5) / 20;
      dy = (4 * d + 5) / 20;
    } else {
      const std::int32_t d = g->rowCount > 0 ? f.labelLength / g->rowCount : 0;
      dx = (4 * d + 5) / 20;
      dy = (2 * d + 5) / 20;
    }
  }
  for (std::int32_t r = first; r <= last; ++r) {
    const std::int32_t row = GraphDataRow(g, r);
    // A label axis of one place (from a row to itself) has its row in the middle.
    const std::int32_t l = la.maximum - la.minimum < kGraphEpsilon
                               ? f.labelStart + f.labelLength / 2
                               : PlotPosition(f.labelStart, f.labelLength, r, la.minimum, la.maximum);
    double running = 0;
    std::int32_t previousY = f.base;
    for (int k = 1; k < n; ++k) {
      if (onlySeries > 0 && k != onlySeries) continue;
      GraphSeriesRecord &s = g->series[static_cast<std::size_t>(k)];
      const double value = GraphValue(g, row, k);
      running = StackGraphValue(running, value);
      const std::int32_t v = f.base + PlotValueOffset(g, f, g->s.stacked ? running : value);
      const std::int32_t lowV = g->s.stacked ? previousY : f.base;
      previousY = v;
      // Unstacked 3D areas stand one behind the other.
      const std::int32_t back = (area && g->s.show3d && !g->s.stacked) ? (n - 1 - k) : 0;
      const IntPoint point = PlotWorld(f, l + back * dx, v + back * dy);
      const IntPoint low = PlotWorld(f, l + back * dx, lowV + back * dy);
      if (s.hasPrevious) {
        if (area) {
          const IntPoint a = GraphToDevice(g, s.previous.x, s.previous.y);
          const IntPoint b = GraphToDevice(g, point.x, point.y);
          const IntPoint c = GraphToDevice(g, low.x, low.y);
          const IntPoint d = GraphToDevice(g, s.previousLow.x, s.previousLow.y);
          if (g->s.show3d) {
            const IntPoint ad = GraphToDevice(g, s.previous.x + (f.rotated ? dy : dx), s.previous.y + (f.rotated ? dx : dy));
            const IntPoint bd = GraphToDevice(g, point.x + (f.rotated ? dy : dx), point.y + (f.rotated ? dx : dy));
            const IntPoint cd = GraphToDevice(g, low.x + (f.rotated ? dy : dx), low.y + (f.rotated ? dx : dy));
            FillGraphFace(target, {a, b, bd, ad}, 0x808080);
            FillGraphFace(target, {b, c, cd, bd}, 0xC0C0C0);
          }
          ApplyBrushStyle(target, s.brush);
          const FwPen none{1, 1, 0, 0};
          SetPen(target, &none);
          const std::vector<IntPoint> quad{a, b, c, d};
          DrawPolygon(target, quad.data(), 4);
          UseGraphPen(target, s.pen);
          if (s.pen.pattern != 1) DrawLine(target, a.x, a.y, b.x, b.y);
          KeepGraphItem(g, row, k, quad);
        } else {
          const IntPoint a = GraphToDevice(g, s.previous.x, s.previous.y);
          const IntPoint b = GraphToDevice(g, point.x, point.y);
          UseGraphPen(target, s.line);
          if (s.line.pattern != 1) DrawLine(target, a.x, a.y, b.x, b.y);
        }
        GraphDropAndSymbol(g, target, f, s, s.previous, s.previousLow, !area, GraphDataRow(g, r - 1), k);
      }
      s.previous = point;
      s.previousLow = low;
      s.hasPrevious = true;
      if (r == last) GraphDropAndSymbol(g, target, f, s, point, low, !area, row, k);
    }
  }
}

void PlotBars(GraphWindowRecord *g, FwObject target) {
  const GraphPlotFrame f = MakeGraphPlotFrame(g);
  const GraphAxisRecord &la = g->s.labelAxis;
  const int n = static_cast<int>(g->series.size());
  std::int32_t first = 0, last = 0;
  GraphRowSpan(g, &first, &last);
  if (last < first || n < 2) return;
  const double slot = static_cast<double>(f.labelLength) / (last - first + 1);
  const double group = slot * (100 - g->s.gutter) / 100.0;
  double bar = 0, step = 0, space = 0;
  if (!g->s.stacked) {
    bar = group / (n - 1);
    step = g->s.overlapped ? bar * (100 - g->s.overlap) / 100.0 : bar;
    space = slot - (n - 2) * step - bar;
  } else {
    bar = step = group;
    space = slot - group;
  }
  const std::int32_t b = static_cast<std::int32_t>(std::lround(bar));
  const std::int32_t dx = std::min((4 * b + 5) / 10, 1000), dy = std::min((7 * b + 5) / 10, 1000);
  const double labelRange = la.maximum - la.minimum + 1;
  for (std::int32_t r = first; r <= last; ++r) {
    const std::int32_t row = GraphDataRow(g, r);
    std::int32_t start = f.base;
    for (int i = 0; i < n - 1; ++i) {
      const int k = la.reversed ? n - 1 - i : i + 1;
      const GraphSeriesRecord &s = g->series[static_cast<std::size_t>(k)];
      const double value = GraphValue(g, row, k);
      double left = f.labelStart + std::round((r - la.minimum) / labelRange * f.labelLength) + space / 2;
      if (!g->s.stacked) left += i * step;
      const std::int32_t l1 = static_cast<std::int32_t>(std::lround(left));
      const std::int32_t l2 = l1 + b;
      const std::int32_t height = PlotValueOffset(g, f, value);
      const std::int32_t v1 = start, v2 = start + height;
      if (g->s.show3d) {
        const std::int32_t top = value > g->s.valueAxis.cross ? v2 : v1;
        FillGraphFace(target, {PlotDevice(g, f, l1, top), PlotDevice(g, f, l2, top), PlotDevice(g, f, l2 + dx, top + dy), PlotDevice(g, f, l1 + dx, top + dy)},
             0x808080);
        const std::int32_t lo = std::min(v1, v2), hi = std::max(v1, v2);
        FillGraphFace(target, {PlotDevice(g, f, l2, lo), PlotDevice(g, f, l2, hi), PlotDevice(g, f, l2 + dx, hi + dy), PlotDevice(g, f, l2 + dx, lo + dy)},
             0x404040);
      }
      const IntPoint a = PlotDevice(g, f, l1, v1), c = PlotDevice(g, f, l2, v2);
      const IntRect rect{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
      ApplyBrushStyle(target, s.brush);
      UseGraphPen(target, s.pen);
      DrawIntRect(target, &rect);
      KeepGraphItem(g, row, k, {IntPoint{rect.x1, rect.y1}, IntPoint{rect.x2, rect.y1}, IntPoint{rect.x2, rect.y2},
                    IntPoint{rect.x1, rect.y2}});
      if (g->s.stacked) start = v2;
    }
  }
}

void PlotPie(GraphWindowRecord *g, FwObject target) {
  if (g->series.size() < 2 || g->rowCount < 1) return;
  if (g->wedges.size() != static_cast<std::size_t>(g->rowCount)) MakeGraphWedges(g);
  const GraphSeriesRecord &s = g->series[1];
  if (s.absSum < kGraphEpsilon) return;
  // Each row's share, of the values scaled by the largest: a sum beyond the largest double
  // still divides the circle as the values stand to each other.
  double largest = 0;
  for (std::int32_t row = 1; row <= g->rowCount; ++row) {
    const double v = std::fabs(GraphValue(g, row, 1));
    if (std::isfinite(v)) largest = std::max(largest, v);
  }
  if (!(largest > 0)) return;
  double scaledSum = 0;
  for (std::int32_t row = 1; row <= g->rowCount; ++row) {
    const double v = std::fabs(GraphValue(g, row, 1));
    if (v >= kGraphEpsilon && std::isfinite(v)) scaledSum += v / largest;
  }
  if (!(scaledSum > 0)) return;
  const GraphAxisRecord &la = g->s.labelAxis;
  SelectFontStyle(target, &la.labels.font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  const IntRect &p = g->s.plot;
  // The pie stands inside the plot, the room of its labels around it. Long labels in a
  // small plot would leave it a dot (or nothing): it then keeps half of the plot's smaller
  // side, its labels running out of the plot as an axis's do.
  const std::int32_t labelsX = g->s.labelAxis.widestLabel + 960;
  const std::int32_t labelsY = GraphWorldHeight(g, ascent + descent) + 960;
  const IntPoint pa = GraphToDevice(g, p.x1, p.y2), pb = GraphToDevice(g, p.x2, p.y1);
  const int least = std::min(pb.x - pa.x, pb.y - pa.y) / 2;
  IntPoint a = GraphToDevice(g, p.x1 + labelsX, p.y2 - labelsY);
  IntPoint b = GraphToDevice(g, p.x2 - labelsX, p.y1 + labelsY);
  if (std::min(b.x - a.x, b.y - a.y) < least) {
    const std::int32_t sideX = std::min(labelsX, (p.x2 - p.x1) / 4), sideY = std::min(labelsY, (p.y2 - p.y1) / 4);
    a = GraphToDevice(g, p.x1 + sideX, p.y2 - sideY);
    b = GraphToDevice(g, p.x2 - sideX, p.y1 + sideY);
  }
  int w = b.x - a.x, h = b.y - a.y;
  if (w <= 1 || h <= 1) return;
  // Round at the device's resolution: the longer side shrinks to the shorter, centred.
  const int side = std::min(w, h);
  const double cx = a.x + w / 2.0, cy = a.y + h / 2.0;
  const double radius = side / 2.0;
  const double pixelsPerWorld = static_cast<double>(std::max(1, g->device.x2 - g->device.x1)) / kGraphWorld;
  double angle = 90.0 - g->s.angle;
  for (std::int32_t row = 1; row <= g->rowCount; ++row) {
    const double value = GraphValue(g, row, 1);
    if (std::fabs(value) < kGraphEpsilon || !std::isfinite(value)) continue;
    const double sweep = std::fabs(value) / largest / scaledSum * 360.0;
    const double end = angle - sweep;
    const double mid = (angle + end) / 2 * kGraphPi / 180.0;
    const GraphWedgeStyle &wedge = g->wedges[static_cast<std::size_t>(row - 1)];
    const double push = wedge.explode * pixelsPerWorld;
    const double ox = cx + std::cos(mid) * push, oy = cy - std::sin(mid) * push;
    const IntRect rect{static_cast<std::int32_t>(std::lround(ox - radius)), static_cast<std::int32_t>(std::lround(oy - radius)),
                       static_cast<std::int32_t>(std::lround(ox + radius)), static_cast<std::int32_t>(std::lround(oy + radius))};
    ApplyBrushStyle(target, wedge.brush);
    UseGraphPen(target, wedge.pen);
    const double t0 = end * kGraphPi / 180.0, t1 = angle * kGraphPi / 180.0;
    std::vector<IntPoint> outline;
    outline.push_back(IntPoint{static_cast<std::int32_t>(std::lround(ox)), static_cast<std::int32_t>(std::lround(oy))});
    const int steps = std::max(2, static_cast<int>(sweep / 5) + 1);
    for (int i = 0; i <= steps; ++i) {
      const double t = t0 + (t1 - t0) * i / steps;
      outline.push_back(IntPoint{static_cast<std::int32_t>(std::lround(ox + std::cos(t) * radius)),
                                 static_cast<std::int32_t>(std::lround(oy - std::sin(t) * radius))});
    }
    if (sweep >= 360.0 - 1e-9) {
      DrawEllipse(target, &rect);
    } else if (outline[1].x == outline.back().x && outline[1].y == outline.back().y) {
      // Both ends of the arc on one pixel of the rim: the pie primitive would take that
      // for the whole ellipse. The wedge is a sliver, a radius drawn in its pen.
      DrawLine(target, outline[0].x, outline[0].y, outline[1].x, outline[1].y);
    } else {
      DrawPie(target, &rect, outline[1].x, outline[1].y, outline.back().x, outline.back().y);
    }
    KeepGraphItem(g, row, 1, outline);
    // A tick from the rim outwards, then the row's label beyond it.
    const double c = std::cos(mid), sn = std::sin(mid);
    if (la.majorTick != kTickNone) {
      const double outer = radius + 720 * pixelsPerWorld;
      UseGraphPen(target, la.pen);
      DrawLine(target, static_cast<std::int32_t>(std::lround(ox + c * radius)), static_cast<std::int32_t>(std::lround(oy - sn * radius)),
               static_cast<std::int32_t>(std::lround(ox + c * outer)), static_cast<std::int32_t>(std::lround(oy - sn * outer)));
    }
    if (la.labelPlacement != 0) {
      const std::string label = GraphRowLabel(g, row);
      SelectFontStyle(target, &la.labels.font);
      const int tw = TextExtentEx(target, label.c_str(), static_cast<int>(label.size()));
      const int th = ascent + descent;
      const double at = radius + 960 * pixelsPerWorld;
      const double lx = ox + c * at + c * tw / 2.0, ly = oy - sn * at - sn * th / 2.0;
      DrawSystemText(target, static_cast<std::int32_t>(std::lround(lx - tw / 2.0)),
                     static_cast<std::int32_t>(std::lround(ly - th / 2.0)), label.c_str(), static_cast<int>(label.size()));
    }
    angle = end;
  }
}

void PlotXY(GraphWindowRecord *g, FwObject target) {
  const GraphPlotFrame f = MakeGraphPlotFrame(g);
  const GraphAxisRecord &la = g->s.labelAxis, &va = g->s.valueAxis;
  const int n = static_cast<int>(g->series.size());
  if (n < 3) return;
  for (std::int32_t row = 1; row <= g->rowCount; ++row) {
    const double x = GraphValue(g, row, 1);
    if (x < la.minimum - 1e-9 || x > la.maximum + 1e-9) continue;
    // A rotated graph runs its label axis from the top down, and its labels say so: the
    // X values run that way too.
    const double along = la.reversed ? la.minimum + la.maximum - x : x;
    const std::int32_t l = PlotPosition(f.labelStart, f.labelLength, along, la.minimum, la.maximum);
    double running = 0;
    std::int32_t previousY = f.base;
    for (int k = 2; k < n; ++k) {
      const GraphSeriesRecord &s = g->series[static_cast<std::size_t>(k)];
      const double y = GraphValue(g, row, k);
      running = StackGraphValue(running, y);
      const double shown = g->s.stacked ? running : y;
      if (shown < va.minimum - 1e-9 || shown > va.maximum + 1e-9) continue;
      const std::int32_t v = f.base + PlotValueOffset(g, f, shown);
      const std::int32_t low = g->s.stacked ? previousY : f.base;
      previousY = v;
      GraphDropAndSymbol(g, target, f, s, PlotWorld(f, l, v), PlotWorld(f, l, low), true, row, k);
    }
  }
}

bool InsideGraphItem(const std::vector<IntPoint> &poly, int x, int y) {
  if (poly.size() < 3) return false;
  std::int32_t x1 = poly[0].x, x2 = poly[0].x, y1 = poly[0].y, y2 = poly[0].y;
  for (const IntPoint &p : poly) {
    x1 = std::min(x1, p.x);
    x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y);
    y2 = std::max(y2, p.y);
  }
  if (x < x1 || x > x2 || y < y1 || y > y2) return false;
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const IntPoint &a = poly[i], &b = poly[j];
    if ((a.y > y) != (b.y > y)) {
      const double cross = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < cross) in = !in;
    }
  }
  // The outline itself counts (a thin bar or a point's square edge).
  return in || x == x1 || x == x2 || y == y1 || y == y2;
}

// The rows of the selection outlined.
void HighlightGraphRows(GraphWindowRecord *g, FwObject target) {
  if (!g->linked || !g->table) return;
  const FwPen pen{3, 2, 0, kGraphHighlightColour};
  const FwBrush hollow{1, 0xFFFFFF};
  for (const GraphItemShape &item : g->items) {
    if (item.row < 1 || item.row > static_cast<std::int32_t>(g->rowIds.size())) continue;
    if (!IsRowSelected(g->table, g->rowIds[static_cast<std::size_t>(item.row - 1)])) continue;
    SetPen(target, &pen);
    SetBrush(target, &hollow);
    DrawPolygon(target, item.outline.data(), static_cast<int>(item.outline.size()));
  }
}

// What the chart of a type with axes may cover: the plot rectangle, the depth 3D bars and
// areas reach behind it, and half of the largest symbol around points on its edges. Values
// beyond the limits the user gave an axis stop there instead of running over the title
// and the axis labels.
IntRect PlotClipRect(const GraphWindowRecord *g, FwObject target) {
  const IntRect &p = g->s.plot;
  const std::int32_t depth = g->s.show3d ? kGraphDepth : 0;
  const IntPoint a = GraphToDevice(g, p.x1, p.y2 + depth);
  const IntPoint b = GraphToDevice(g, p.x2 + depth, p.y1);
  int margin = 1;
  if (g->s.type == kGraphLine || g->s.type == kGraphXY)
    for (std::size_t k = 1; k < g->series.size(); ++k) {
      int height = 0, width = 0;
      SymbolPixelSize(target, &g->series[k].symbol, &height, &width);
      margin = std::max(margin, (std::max(height, width) + 1) / 2 + 1);
    }
  return IntRect{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin + 1,
                 std::max(a.y, b.y) + margin + 1};
}

}  // namespace

void PlotGraphData(GraphWindowRecord *g, FwObject target) {
  g->items.clear();
  if (g->series.size() < 2 || g->rowCount < 1) return;
  FwClipState saved{};
  const bool clipped = g->s.type != kGraphPie;
  if (clipped) {
    GetClipState(target, &saved);
    IntRect current{}, clip = PlotClipRect(g, target);
    GetClipRect(target, &current);
    if (!IntersectRects(&clip, &clip, &current)) clip = IntRect{0, 0, 0, 0};
    SetClipRect(target, &clip);
  }
  switch (g->s.type) {
    case kGraphArea: PlotLineOrArea(g, target, true, 0); break;
    case kGraphBar: PlotBars(g, target); break;
    case kGraphLine: PlotLineOrArea(g, target, false, 0); break;
    case kGraphPie: PlotPie(g, target); break;
    case kGraphXY: PlotXY(g, target); break;
    default: break;
  }
  HighlightGraphRows(g, target);
  if (clipped) SetClipState(target, &saved);
}

std::int32_t GraphRowAtPoint(FwObject, GraphWindowRecord *g, int x, int y) {
  // The last item drawn lies on top.
  for (auto it = g->items.rbegin(); it != g->items.rend(); ++it)
    if (InsideGraphItem(it->outline, x, y)) return it->row;
  return 0;
}

int GraphSeriesAtPoint(const GraphWindowRecord *g, int x, int y) {
  for (auto it = g->items.rbegin(); it != g->items.rend(); ++it)
    if (InsideGraphItem(it->outline, x, y)) return it->series;
  return 0;
}

}  // namespace cv

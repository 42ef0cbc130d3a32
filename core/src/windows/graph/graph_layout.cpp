// Laying a graph out in its world space of 20000 x 20000 units for a device rectangle: the
// title, the plot rectangle, the scaling of both axes (automatic minimum, maximum, units
// and crossing) with the fitting of their labels, and the places of the axes and their
// titles. Texts are measured on the target they will be drawn on and turned into world
// units, so that a small window and a large image both leave their labels room.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "platform/graphics/graphics.h"
#include "render/text_output.h"

namespace cv {

namespace {

int GraphDeviceWidth(const GraphWindowRecord *g) { return std::max(1, g->device.x2 - g->device.x1); }
int GraphDeviceHeight(const GraphWindowRecord *g) { return std::max(1, g->device.y2 - g->device.y1); }

int GraphTextPixels(FwObject target, const std::string &text) {
  return text.empty() ? 0 : TextExtentEx(target, text.c_str(), static_cast<int>(text.size()));
}

// Width and height of a text in world units; a vertical text stacks its characters.
void MeasureGraphText(GraphWindowRecord *g, FwObject target, GraphTextItem *item, bool vertical) {
  item->vertical = vertical ? 1 : 0;
  if (item->text.empty()) {
    item->rect = IntRect{0, 0, 0, 0};
    return;
  }
  SelectFontStyle(target, &item->font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  int width = 0, height = 0;
  if (vertical) {
    for (char c : item->text) width = std::max(width, GraphTextPixels(target, std::string(1, c)));
    height = (ascent + descent) * static_cast<int>(item->text.size());
  } else {
    width = GraphTextPixels(target, item->text);
    height = ascent + descent;
  }
  item->rect = IntRect{0, 0, std::max(0, GraphWorldWidth(g, width)), std::max(0, GraphWorldHeight(g, height))};
}

int GraphItemWidth(const GraphTextItem &t) { return t.rect.x2 - t.rect.x1; }
int GraphItemHeight(const GraphTextItem &t) { return t.rect.y2 - t.rect.y1; }

int GraphLineHeight(GraphWindowRecord *g, FwObject target, const FontStyle &font) {
  SelectFontStyle(target, &font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  return GraphWorldHeight(g, ascent + descent);
}

bool IsGraphRowAxis(const GraphWindowRecord *g) { return g->s.type != kGraphXY; }

// The range of the value series: lowest minimum and highest maximum, or of the running row
// sums when stacked. False when there is no value series.
bool GraphValueRange(const GraphWindowRecord *g, double *low, double *high) {
  const std::size_t first = g->s.type == kGraphXY ? 2 : 1;
  bool any = false;
  for (std::size_t k = first; k < g->series.size(); ++k) {
    const GraphSeriesRecord &r = g->series[k];
    const double lo = g->s.stacked ? r.minSum : r.minimum;
    const double hi = g->s.stacked ? r.maxSum : r.maximum;
    if (!any) {
      *low = lo;
      *high = hi;
      any = true;
    } else {
      *low = std::min(*low, lo);
      *high = std::max(*high, hi);
    }
  }
  if (!any) *low = *high = 0;
  return any;
}

// The widest of the labels an axis can show, in world units: the row labels, or the
// values from the lowest to the highest in a hundred steps; and the labels of the
// axis's major ticks as it is scaled (a bar's axis from zero, a widened flat range), so
// that the room kept for them holds every label drawn.
std::int32_t WidestGraphLabel(GraphWindowRecord *g, FwObject target, bool labelAxis) {
  const GraphAxisRecord &axis = labelAxis ? g->s.labelAxis : g->s.valueAxis;
  SelectFontStyle(target, &axis.labels.font);
  int widest = 0;
  if (labelAxis && IsGraphRowAxis(g)) {
    for (std::int32_t row = 1; row <= g->rowCount; ++row)
      widest = std::max(widest, GraphTextPixels(target, GraphRowLabel(g, row)));
    return GraphWorldWidth(g, widest);
  }
  double low = 0, high = 0;
  bool values = true;
  if (labelAxis) {
    values = g->series.size() >= 2;
    if (values) {
      low = g->series[1].minimum;
      high = g->series[1].maximum;
    }
  } else {
    GraphValueRange(g, &low, &high);
  }
  if (values && high - low >= kGraphEpsilon)
    for (int i = 0; i <= 100; ++i)
      widest = std::max(widest, GraphTextPixels(target, FormatGraphNumber(low + (high - low) * i / 100.0)));
  const double range = axis.maximum - axis.minimum;
  if (range >= kGraphEpsilon && axis.majorUnit > kGraphEpsilon && range / axis.majorUnit <= 1000)
    for (double v = axis.minimum; v <= axis.maximum + 1e-9; v += axis.majorUnit)
      widest = std::max(widest, GraphTextPixels(target, FormatGraphNumber(v)));
  return GraphWorldWidth(g, widest);
}

// Labels of a horizontal axis stagger on two rows when their spacing cannot hold them; a
// vertical axis doubles its automatic major unit while its labels would touch. The plot
// gives the labels room at its edge when the axis starts at its crossing, and also when
// the axis itself stands at the plot's edge (atEdge: the other axis crosses it at its
// start), where its labels would otherwise run over the axis's title or out of the
// picture.
void FitGraphLabels(GraphWindowRecord *g, FwObject target, GraphAxisRecord *axis, bool horizontal, std::int32_t widest,
                    bool atEdge) {
  IntRect &plot = g->s.plot;
  const double range = axis->maximum - axis->minimum;
  const std::int32_t labelHeight = GraphLineHeight(g, target, axis->labels.font);
  const bool automatic = (axis->autoFlags & kAxisAutoMajor) != 0;
  auto spacing = [&](int length) {
    return range < kGraphEpsilon ? 0L : std::lround(length * axis->majorUnit / range);
  };
  axis->vertical = horizontal ? 0 : 1;
  if (horizontal) {
    const int w = widest;
    long s = spacing(plot.x2 - plot.x1);
    std::int32_t height = labelHeight;
    if (range < kGraphEpsilon || s <= w) {
      axis->staggered = 1;
      height *= 2;
      if (automatic && range > kGraphEpsilon) {
        while (s > 0 && s <= w / 2) {
          axis->majorUnit *= 2;
          if (axis->autoFlags & kAxisAutoMinor) axis->minorUnit = axis->majorUnit / 2;
          s = spacing(plot.x2 - plot.x1);
        }
      }
    } else {
      axis->staggered = 0;
    }
    axis->labels.rect = IntRect{0, 0, w, height};
    if (axis->minimum == axis->cross || atEdge) plot.y1 = plot.y1 + kGraphLabelGap + height;
  } else {
    axis->staggered = 0;
    // Labels never take more than half the width from the plot: a longer one is drawn
    // shortened to the room (a small picture of long names still shows its data).
    const std::int32_t room = std::min(widest, std::max<std::int32_t>(0, (plot.x2 - plot.x1) / 2));
    axis->labels.rect = IntRect{0, 0, room, labelHeight};
    if (axis->minimum == axis->cross || atEdge) plot.x1 = plot.x1 + kGraphLabelGap + room;
    if (automatic && range > kGraphEpsilon) {
      long s = spacing(plot.y2 - plot.y1);
      while (s > 0 && s <= labelHeight) {
        axis->majorUnit *= 2;
        if (axis->autoFlags & kAxisAutoMinor) axis->minorUnit = axis->majorUnit / 2;
        s = spacing(plot.y2 - plot.y1);
      }
    }
  }
  plot.x2 = std::max(plot.x2, plot.x1);
  plot.y2 = std::max(plot.y2, plot.y1);
}

// A range of one value (one row, or rows all alike) leaves an axis no scale to show it
// on: its automatic ends move apart by one step of the value's own size (1 for zero)
// around it, never across zero, so the value keeps its place inside the scale. Ends the
// user fixed stay where they are.
void WidenFlatGraphAxis(GraphAxisRecord *a) {
  if (a->maximum - a->minimum >= kGraphEpsilon) return;
  const bool low = (a->autoFlags & kAxisAutoMin) != 0, high = (a->autoFlags & kAxisAutoMax) != 0;
  if (!low && !high) return;
  const double v = low ? a->maximum : a->minimum;
  const double size = std::fabs(v);
  const double step = size < kGraphEpsilon ? 1 : std::pow(10.0, std::floor(std::log10(size)));
  if (low && high && size < kGraphEpsilon) {
    a->minimum = 0;
    a->maximum = 1;
    return;
  }
  // The step is at most the value's size: the ends stay on the value's side of zero.
  if (low) a->minimum = v - step;
  if (high) a->maximum = v + step;
}

void ScaleGraphLabelAxis(GraphWindowRecord *g) {
  GraphAxisRecord &a = g->s.labelAxis;
  if (g->s.type == kGraphXY && g->series.size() >= 2) {
    if (a.autoFlags & kAxisAutoMin) a.minimum = g->series[1].minimum;
    if (a.autoFlags & kAxisAutoMax) a.maximum = g->series[1].maximum;
    WidenFlatGraphAxis(&a);
    ScaleGraphAxis(&a);
  } else {
    if (a.autoFlags & kAxisAutoMin) a.minimum = 1;
    if (a.autoFlags & kAxisAutoMax) a.maximum = g->rowCount;
    if (a.autoFlags & kAxisAutoMajor) a.majorUnit = 1;
    if (a.autoFlags & kAxisAutoMinor) a.minorUnit = 0;
    if (a.autoFlags & kAxisAutoCross) a.cross = a.minimum;
  }
  if (a.crossAtMaximum) a.cross = a.maximum;
}

void ScaleGraphValueAxis(GraphWindowRecord *g) {
  GraphAxisRecord &a = g->s.valueAxis;
  double low = 0, high = 0;
  GraphValueRange(g, &low, &high);
  // Bars stand on zero.
  if (g->s.type == kGraphBar && low > 0) low = 0;
  if (a.autoFlags & kAxisAutoMin) a.minimum = low;
  if (a.autoFlags & kAxisAutoMax) a.maximum = high;
  WidenFlatGraphAxis(&a);
  ScaleGraphAxis(&a);
  if (a.crossAtMaximum) a.cross = a.maximum;
}

// The other axis crosses this one at its start (or before it, or the range is flat): the
// other axis stands at the plot's edge.
bool GraphCrossesAtStart(const GraphAxisRecord &a) {
  return a.maximum - a.minimum < kGraphEpsilon || a.cross - a.minimum < kGraphEpsilon;
}

std::int32_t GraphCrossPosition(std::int32_t start, std::int32_t end, const GraphAxisRecord &a) {
  const double range = a.maximum - a.minimum;
  if (range < kGraphEpsilon) return start;
  return start + static_cast<std::int32_t>(std::lround((end - start) * (a.cross - a.minimum) / range));
}

// The room the kit items take from the plot at their automatic places: the subtitle
// under the title (top: the lowest edge of the two, -1 when the title rules), the
// footnote at the foot, the legend on the right. Items the user placed stand where they
// were put and take no room.
struct KitReserves {
  int top = -1, bottom = 0, right = 0;
  bool plotPlaced = false;
};

// A text item moved by the user keeps its measured size, its top left corner where it
// was put.
void PlaceKitText(GraphTextItem *item, const GraphItemFrame &frame) {
  if (!frame.placed) return;
  const int w = GraphItemWidth(*item), h = GraphItemHeight(*item);
  item->rect = IntRect{frame.rect.x1, frame.rect.y2 - h, frame.rect.x1 + w, frame.rect.y2};
}

void LayoutKitItems(GraphWindowRecord *g, FwObject target, KitReserves *kit) {
  GraphSettings &s = g->s;
  PlaceKitText(&s.title, s.frames[kKitTitle]);
  const int titleTop = s.frames[kKitTitle].placed || s.title.text.empty() ? kGraphTitleBaseline : s.title.rect.y1;
  MeasureGraphText(g, target, &s.subtitle, false);
  if (!s.subtitle.text.empty()) {
    const int w = GraphItemWidth(s.subtitle), h = GraphItemHeight(s.subtitle);
    const int x = (kGraphWorld - w) / 2;
    s.subtitle.rect = IntRect{x, titleTop - h, x + w, titleTop};
    PlaceKitText(&s.subtitle, s.frames[kKitSubtitle]);
    if (!s.frames[kKitSubtitle].placed) kit->top = s.subtitle.rect.y1;
  }
  if (kit->top < 0 && s.frames[kKitTitle].placed) kit->top = kGraphTitleBaseline;
  MeasureGraphText(g, target, &s.footnote, false);
  if (!s.footnote.text.empty()) {
    const int w = GraphItemWidth(s.footnote), h = GraphItemHeight(s.footnote);
    s.footnote.rect = IntRect{kGraphMargin, kGraphMargin, kGraphMargin + w, kGraphMargin + h};
    PlaceKitText(&s.footnote, s.frames[kKitFootnote]);
    if (!s.frames[kKitFootnote].placed) kit->bottom = h + kGraphMargin;
  }
  s.legendRect = IntRect{0, 0, 0, 0};
  s.legendRoom = 0;
  if (s.legendShown) {
    if (s.frames[kKitLegend].placed) {
      // A legend the user placed keeps the columns of its height.
      s.legendRect = s.frames[kKitLegend].rect;
      const double room = static_cast<double>(s.legendRect.y2 - s.legendRect.y1) * GraphDeviceHeight(g) / kGraphWorld;
      s.legendRoom = std::max(1, static_cast<int>(std::lround(room)));
    } else {
      // The legend stands between the margins under the title: what is taller goes on in
      // further columns rather than above the chart's top (its first entries unseen).
      const int top = kit->top >= 0 ? kit->top : titleTop;
      const double room = static_cast<double>(top - 2 * kGraphMargin) * GraphDeviceHeight(g) / kGraphWorld;
      s.legendRoom = std::max(1, static_cast<int>(room));
      int width = 0, height = 0;
      MeasureGraphLegend(target, g, &width, &height, s.legendRoom);
      // Its columns take half the chart's width at most: the plot keeps the other half,
      // and columns beyond are cut off.
      const int w = std::min(GraphWorldWidth(g, width), (kGraphWorld - 2 * kGraphMargin) / 2);
      const int h = GraphWorldHeight(g, height);
      const int x2 = kGraphWorld - kGraphMargin;
      const int y2 = std::max(kGraphMargin + h, top - kGraphMargin);
      s.legendRect = IntRect{std::max(0, x2 - w), y2 - h, x2, y2};
      kit->right = w + kGraphMargin;
    }
  }
  kit->plotPlaced = s.frames[kKitPlot].placed != 0;
}

}  // namespace

void ScaleGraphAxis(GraphAxisRecord *a) {
  const double range = a->maximum - a->minimum;
  if (range < kGraphEpsilon || !std::isfinite(range)) return;
  const double step = std::pow(10.0, std::floor(std::log10(range)));
  if (a->autoFlags & kAxisAutoMajor)
    a->majorUnit = step < kGraphEpsilon || range / step < 5 - 1e-9 ? step / 2 : step;
  if (a->autoFlags & kAxisAutoMinor) a->minorUnit = a->majorUnit / 2;
  if (a->minorUnit > kGraphEpsilon) {
    // Quotients a hair off a whole number (0.9 / 0.05) count as that number.
    // An end rounded out past the largest double stays where the values put it.
    const double low = std::floor(a->minimum / a->minorUnit + 1e-9) * a->minorUnit;
    const double high = std::ceil(a->maximum / a->minorUnit - 1e-9) * a->minorUnit;
    if ((a->autoFlags & kAxisAutoMin) && std::isfinite(low)) a->minimum = low;
    if ((a->autoFlags & kAxisAutoMax) && std::isfinite(high)) a->maximum = high;
  }
  if (a->autoFlags & kAxisAutoCross) a->cross = a->minimum <= 0 && 0 <= a->maximum ? 0 : a->minimum;
}

IntPoint GraphToDevice(const GraphWindowRecord *g, std::int32_t x, std::int32_t y) {
  const double sx = static_cast<double>(GraphDeviceWidth(g)) / kGraphWorld;
  const double sy = static_cast<double>(GraphDeviceHeight(g)) / kGraphWorld;
  return IntPoint{g->device.x1 + static_cast<std::int32_t>(std::lround(x * sx)),
                  g->device.y2 - static_cast<std::int32_t>(std::lround(y * sy))};
}

std::int32_t GraphWorldWidth(const GraphWindowRecord *g, int pixels) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(pixels) * kGraphWorld / GraphDeviceWidth(g)));
}

std::int32_t GraphWorldHeight(const GraphWindowRecord *g, int pixels) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(pixels) * kGraphWorld / GraphDeviceHeight(g)));
}

void LayoutGraph(GraphWindowRecord *g, FwObject target, const IntRect &device) {
  GraphSettings &s = g->s;
  g->device = device;
  s.labelAxis.reversed = s.rotated ? 1 : 0;
  // The scales first (they depend on the data and the settings alone), then the widest
  // labels they give: the plot's right edge leaves half of one room.
  if (s.type != kGraphPie) {
    ScaleGraphLabelAxis(g);
    ScaleGraphValueAxis(g);
  }
  s.labelAxis.widestLabel = WidestGraphLabel(g, target, true);
  s.valueAxis.widestLabel = WidestGraphLabel(g, target, false);
  // The title, centred at the top.
  MeasureGraphText(g, target, &s.title, false);
  if (s.title.text.empty()) {
    s.title.rect = IntRect{kGraphWorld, kGraphTitleBaseline, kGraphWorld, kGraphWorld};
  } else {
    const int w = GraphItemWidth(s.title), h = GraphItemHeight(s.title);
    const int x = (kGraphWorld - w) / 2;
    s.title.rect = IntRect{x, kGraphTitleBaseline - h, x + w, kGraphTitleBaseline};
  }
  KitReserves kit;
  if (IsKitGraph(g)) LayoutKitItems(g, target, &kit);
  const int titleTop = kit.top >= 0 ? kit.top : s.title.rect.y1;
  MeasureGraphText(g, target, &s.labelAxis.title, s.rotated != 0);
  MeasureGraphText(g, target, &s.valueAxis.title, s.rotated == 0);
  if (s.type == kGraphPie) {
    s.plot = IntRect{kGraphMargin, kGraphMargin + kit.bottom, kGraphTitleBaseline - kit.right,
                     std::max(kGraphMargin, titleTop - kGraphMargin)};
    s.plot.x2 = std::max(s.plot.x1, s.plot.x2);
    s.plot.y2 = std::max(s.plot.y1, s.plot.y2);
    if (kit.plotPlaced) s.plot = s.frames[kKitPlot].rect;
    s.plotArea = s.plot;
    return;
  }
  GraphAxisRecord &vertical = s.rotated ? s.labelAxis : s.valueAxis;
  GraphAxisRecord &horizontal = s.rotated ? s.valueAxis : s.labelAxis;
  IntRect &p = s.plot;
  p.x1 = std::max(0, GraphItemWidth(vertical.title) + kGraphTitleBand);
  p.y1 = std::max(0, GraphItemHeight(horizontal.title) + kGraphTitleBand) + kit.bottom;
  p.x2 = std::max(p.x1, kGraphRightEdge - kit.right);
  // Half of the last label stands out past the plot, but never more than a quarter of it.
  p.x2 = std::max(p.x1, std::min(p.x2, kGraphWorld - std::min(horizontal.widestLabel / 2, (p.x2 - p.x1) / 4)));
  p.y2 = std::max(p.y1, titleTop - kGraphMargin);
  if (s.show3d) {
    p.x2 = std::max(p.x1, p.x2 - kGraphDepth);
    p.y2 = std::max(p.y1, p.y2 - kGraphDepth);
  }
  if (kit.plotPlaced) p = s.frames[kKitPlot].rect;
  s.plotArea = p;
  // Each axis stands at the plot's edge when the other crosses it at its start.
  const GraphAxisRecord &otherOfLabel = s.valueAxis, &otherOfValue = s.labelAxis;
  // Each axis leaves the room of its own labels (a rotated XY graph's X labels stand
  // beside its plot, however narrow the values across are).
  FitGraphLabels(g, target, &s.labelAxis, s.rotated == 0, s.labelAxis.widestLabel, GraphCrossesAtStart(otherOfLabel));
  FitGraphLabels(g, target, &s.valueAxis, s.rotated != 0, s.valueAxis.widestLabel, GraphCrossesAtStart(otherOfValue));
  // The axes cross where the other axis's cross value lies.
  const std::int32_t y = GraphCrossPosition(p.y1, p.y2, vertical);
  horizontal.rect = IntRect{p.x1, y, p.x2, y};
  const std::int32_t x = GraphCrossPosition(p.x1, p.x2, horizontal);
  vertical.rect = IntRect{x, p.y1, x, p.y2};
  const int hw = GraphItemWidth(horizontal.title), hh = GraphItemHeight(horizontal.title);
  const int hx = p.x1 + (p.x2 - p.x1 - hw) / 2;
  horizontal.title.rect = IntRect{hx, kGraphMargin + kit.bottom, hx + hw, kGraphMargin + kit.bottom + hh};
  const int vw = GraphItemWidth(vertical.title), vh = GraphItemHeight(vertical.title);
  const int vy = p.y1 + (p.y2 - p.y1 - vh) / 2;
  vertical.title.rect = IntRect{kGraphMargin, vy, kGraphMargin + vw, vy + vh};
  // A plot area the user placed takes its axis titles along, at the layout's distance.
  if (kit.plotPlaced) {
    const IntRect &area = s.plotArea;
    const int gap = kGraphTitleBand - kGraphMargin;
    const int ty = std::max(0, area.y1 - gap - hh);
    horizontal.title.rect = IntRect{hx, ty, hx + hw, ty + hh};
    const int tx = std::max(0, area.x1 - gap - vw);
    vertical.title.rect = IntRect{tx, vy, tx + vw, vy + vh};
  }
}

}  // namespace cv

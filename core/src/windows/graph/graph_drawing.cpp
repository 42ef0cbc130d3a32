// Drawing a laid-out graph: the background, both axes with their ticks, tick labels, grid
// lines and titles, the data through the plotting routine of the chart's type, and the
// graph's title. Everything is placed in world units and turned into the target's pixels
// at the last moment.
#include <algorithm>
#include <cmath>
#include <string>

#include "render/drawing.h"
#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "foundation/mbstring.h"
#include "platform/graphics/graphics.h"
#include "render/text_output.h"

namespace cv {

namespace {

constexpr int kGraphTickLength = 240;
constexpr int kGraphTickLabelGap = 360;

void GraphWorldLine(const GraphWindowRecord *g, FwObject target, const PenStyle &pen, IntPoint a, IntPoint b) {
  if (pen.pattern == 1) return;
  const FwPen p = PenStyleToFwPen(pen);
  SetPen(target, &p);
  const IntPoint da = GraphToDevice(g, a.x, a.y), db = GraphToDevice(g, b.x, b.y);
  DrawLine(target, da.x, da.y, db.x, db.y);
}

// A text whose baseline starts at the world point.
void GraphWorldText(const GraphWindowRecord *g, FwObject target, std::int32_t x, std::int32_t baseline, const std::string &text) {
  if (text.empty()) return;
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  const IntPoint d = GraphToDevice(g, x, baseline);
  DrawSystemText(target, d.x, d.y - ascent, text.c_str(), static_cast<int>(text.size()));
}

void DrawGraphTextItem(const GraphWindowRecord *g, FwObject target, const GraphTextItem &item) {
  if (item.text.empty()) return;
  SelectFontStyle(target, &item.font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  const std::int32_t a = GraphWorldHeight(g, ascent);
  if (item.vertical) {
    const std::int32_t line = GraphWorldHeight(g, ascent + descent);
    const std::int32_t centre = (item.rect.x1 + item.rect.x2) / 2;
    std::int32_t y = item.rect.y2 - a;
    for (char c : item.text) {
      const std::string one(1, c);
      const std::int32_t w = GraphWorldWidth(g, TextExtentEx(target, one.c_str(), 1));
      GraphWorldText(g, target, centre - w / 2, y, one);
      y -= line;
    }
  } else {
    GraphWorldText(g, target, item.rect.x1, item.rect.y2 - a, item.text);
  }
}

std::string GraphAxisLabel(const GraphWindowRecord *g, double value, bool labelAxis) {
  if (labelAxis && g->s.type != kGraphXY) {
    const double row = std::floor(value + 1e-9);
    if (row >= 1 && row <= g->rowCount) return GraphRowLabel(g, static_cast<std::int32_t>(row));
  }
  return FormatGraphNumber(value);
}

// The label cut (between whole characters) so that it and "..." fit the world width.
std::string ShortenedGraphLabel(const GraphWindowRecord *g, FwObject target, const std::string &label, std::int32_t room) {
  const std::string mark = "...";
  std::size_t keep = label.size();
  std::string text;
  do {
    keep = keep ? static_cast<std::size_t>(PrevChar(label.c_str(), label.c_str() + keep) - label.c_str()) : 0;
    text = label.substr(0, keep) + mark;
  } while (keep > 0 && GraphWorldWidth(g, TextExtentEx(target, text.c_str(), static_cast<int>(text.size()))) > room);
  return text;
}

struct GraphTickGeometry {
  IntPoint point;
  IntPoint offset;
};

GraphTickGeometry GraphTickAt(const GraphAxisRecord &axis, int length, double fraction) {
  const IntRect &r = axis.rect;
  if (axis.vertical)
    return {IntPoint{r.x1, r.y1 + static_cast<std::int32_t>(std::lround((r.y2 - r.y1) * fraction))}, IntPoint{length, 0}};
  return {IntPoint{r.x1 + static_cast<std::int32_t>(std::lround((r.x2 - r.x1) * fraction)), r.y1}, IntPoint{0, length}};
}

// A major tick's label as it is drawn: cut to the room of a vertical axis, its baseline
// start and the box it covers.
void PlaceGraphTickLabel(const GraphWindowRecord *g, FwObject target, const GraphAxisRecord &axis, GraphAxisTick *tick) {
  SelectFontStyle(target, &axis.labels.font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  std::string &label = tick->label;
  std::int32_t w = GraphWorldWidth(g, TextExtentEx(target, label.c_str(), static_cast<int>(label.size())));
  const std::int32_t room = axis.labels.rect.x2 - axis.labels.rect.x1;
  if (axis.vertical && room > 0 && w > room) {
    // A label wider than the axis's room is cut to it, its end marked.
    label = ShortenedGraphLabel(g, target, label, room);
    w = GraphWorldWidth(g, TextExtentEx(target, label.c_str(), static_cast<int>(label.size())));
  }
  const std::int32_t a = GraphWorldHeight(g, ascent);
  const std::int32_t h = GraphWorldHeight(g, ascent + descent);
  const GraphTickGeometry lt = GraphTickAt(axis, kGraphTickLabelGap, tick->fraction);
  if (axis.vertical) {
    tick->labelAt = IntPoint{lt.point.x - kGraphTickLabelGap - w, lt.point.y + h / 2 - a};
  } else {
    std::int32_t y = lt.point.y - kGraphTickLabelGap - a;
    if (tick->secondRow) y -= h;
    tick->labelAt = IntPoint{lt.point.x - w / 2, y};
  }
  tick->labelBox = IntRect{tick->labelAt.x, tick->labelAt.y - (h - a), tick->labelAt.x + w, tick->labelAt.y + a};
}

void DrawGraphTick(const GraphWindowRecord *g, FwObject target, const GraphAxisRecord &axis, const GraphAxisTick &tick) {
  const GraphTickGeometry t = GraphTickAt(axis, kGraphTickLength, tick.fraction);
  // The grid line runs across the plot, never at the crossing value nor (unless the frame
  // asks for it) at the far end.
  const std::uint16_t grid = tick.major ? axis.majorGrid : axis.minorGrid;
  if (grid && tick.fraction > kGraphEpsilon && std::fabs(tick.value - axis.cross) >= kGraphEpsilon &&
      (std::fabs(tick.fraction - 1) >= kGraphEpsilon || g->s.border2.pattern == 1)) {
    const PenStyle &pen = tick.major ? axis.majorGridPen : axis.minorGridPen;
    const IntRect &p = g->s.plot;
    if (axis.vertical) GraphWorldLine(g, target, pen, IntPoint{p.x1, t.point.y}, IntPoint{p.x2, t.point.y});
    else GraphWorldLine(g, target, pen, IntPoint{t.point.x, p.y1}, IntPoint{t.point.x, p.y2});
  }
  const std::uint8_t style = tick.major ? axis.majorTick : axis.minorTick;
  const int k = tick.secondRow ? 2 : 1;
  const IntPoint o = t.offset;
  switch (style) {
    case kTickInside:
      GraphWorldLine(g, target, axis.pen, t.point, IntPoint{t.point.x + o.x, t.point.y + o.y});
      break;
    case kTickOutside:
      GraphWorldLine(g, target, axis.pen, IntPoint{t.point.x - k * o.x, t.point.y - k * o.y}, t.point);
      break;
    case kTickCross:
      GraphWorldLine(g, target, axis.pen, IntPoint{t.point.x - k * o.x, t.point.y - k * o.y},
                IntPoint{t.point.x + o.x, t.point.y + o.y});
      break;
    default:
      break;
  }
  if (tick.label.empty()) return;
  SelectFontStyle(target, &axis.labels.font);
  GraphWorldText(g, target, tick.labelAt.x, tick.labelAt.y, tick.label);
}

void DrawGraphAxis(GraphWindowRecord *g, FwObject target, bool labelAxis) {
  const GraphAxisRecord &axis = labelAxis ? g->s.labelAxis : g->s.valueAxis;
  GraphWorldLine(g, target, axis.pen, IntPoint{axis.rect.x1, axis.rect.y1}, IntPoint{axis.rect.x2, axis.rect.y2});
  for (const GraphAxisTick &tick : GraphAxisTicks(g, target, labelAxis)) DrawGraphTick(g, target, axis, tick);
  DrawGraphTextItem(g, target, axis.title);
}

}  // namespace

std::vector<GraphAxisTick> GraphAxisTicks(const GraphWindowRecord *g, FwObject target, bool labelAxis) {
  std::vector<GraphAxisTick> ticks;
  const GraphAxisRecord &axis = labelAxis ? g->s.labelAxis : g->s.valueAxis;
  double low = axis.minimum, high = axis.maximum, span = high - low, offset = 0;
  const bool reversed = labelAxis && axis.reversed;
  // The rows of a bar chart stand in the middle of their places; so does the one place
  // of a label axis of rows that runs from a row to itself (a graph of one row).
  if (labelAxis && (g->s.type == kGraphBar || (g->s.type != kGraphXY && span < kGraphEpsilon))) {
    if (reversed) low -= 0.5;
    else high += 0.5;
    span += 1;
    offset = 0.5;
  }
  const double major = axis.majorUnit, minor = axis.minorUnit;
  auto fractionOf = [&](double v) { return ((reversed ? high - v : v - low) + offset) / span; };
  if (major > kGraphEpsilon && span > kGraphEpsilon && axis.majorTick != kTickNone) {
    bool alternate = false;
    // A guard against a unit so small that the loop would never end.
    const double count = span / major;
    if (count < 100000) {
      // Both ends of the axis get their tick and label, whichever way the axis runs (the
      // last row of a line graph, the top value of a value axis).
      for (double v = reversed ? high : low; reversed ? v >= low - 1e-9 : v <= high + 1e-9; v += reversed ? -major : major) {
        GraphAxisTick tick;
        tick.value = v;
        tick.fraction = fractionOf(v);
        tick.major = true;
        tick.secondRow = alternate && axis.staggered;
        if (axis.labelPlacement == 1) {
          tick.label = GraphAxisLabel(g, v, labelAxis);
          PlaceGraphTickLabel(g, target, axis, &tick);
        }
        ticks.push_back(std::move(tick));
        alternate = !alternate;
      }
    }
  }
  if (minor > kGraphEpsilon && span > kGraphEpsilon && axis.minorTick != kTickNone && span / minor < 100000) {
    for (double v = reversed ? high - minor : low + minor; reversed ? v >= low - 1e-9 : v < high - 1e-9;
         v += reversed ? -minor : minor) {
      if (major > kGraphEpsilon) {
        const double q = std::fabs(v - (reversed ? high : low)) / major;
        const double fraction = q - std::floor(q);
        if (fraction < kGraphEpsilon || 1 - fraction < kGraphEpsilon) continue;
      }
      GraphAxisTick tick;
      tick.value = v;
      tick.fraction = fractionOf(v);
      ticks.push_back(std::move(tick));
    }
  }
  return ticks;
}

void DrawGraph(GraphWindowRecord *g, FwObject target) {
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const IntRect &d = g->device;
  const FwPen none{1, 1, 0, g->s.background};
  const FwBrush fill{2, g->s.background};
  SetPen(target, &none);
  SetBrush(target, &fill);
  const IntRect whole{d.x1, d.y1, d.x2 + 1, d.y2 + 1};
  DrawIntRect(target, &whole);
  const IntRect &p = g->s.plot;
  if (p.x1 != p.x2 && p.y1 != p.y2) {
    if (g->s.type != kGraphPie) {
      DrawGraphAxis(g, target, true);
      DrawGraphAxis(g, target, false);
    }
    PlotGraphData(g, target);
  }
  DrawGraphTextItem(g, target, g->s.title);
  if (IsKitGraph(g)) {
    DrawGraphTextItem(g, target, g->s.subtitle);
    DrawGraphTextItem(g, target, g->s.footnote);
    const IntRect &l = g->s.legendRect;
    if (g->s.legendShown && l.x2 > l.x1) {
      // Inside its rectangle: columns of a legend wider than it are cut off there.
      const IntPoint at = GraphToDevice(g, l.x1, l.y2), end = GraphToDevice(g, l.x2, l.y1);
      FwClipState saved{};
      GetClipState(target, &saved);
      IntRect inside{at.x, at.y, end.x + 1, end.y + 1}, clip{};
      GetClipRect(target, &clip);
      inside = IntRect{std::max(inside.x1, clip.x1), std::max(inside.y1, clip.y1), std::min(inside.x2, clip.x2),
                       std::min(inside.y2, clip.y2)};
      SetClipRect(target, &inside);
      DrawGraphLegend(target, g, at.x, at.y, g->s.legendRoom, end.x - at.x + 1);
      SetClipState(target, &saved);
    }
  }
  SetDrawTools(target, &tools);
}

}  // namespace cv

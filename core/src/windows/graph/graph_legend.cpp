// The legend of a graph: its title and subtitle, then one entry per value series (per row
// for a pie), each a swatch in the series' (or wedge's) style and its title. Measured and
// drawn into any target in its pixels, for the window that shows legends; inside a chart,
// entries beyond the chart's height go on in further columns.
#include <algorithm>
#include <string>
#include <vector>

#include "render/drawing.h"
#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "render/text_output.h"

namespace cv {

namespace {

struct GraphLegendEntry {
  std::string label;
  const GraphSeriesRecord *series = nullptr;
  const GraphWedgeStyle *wedge = nullptr;
};

struct GraphFontLine {
  int leading = 0, ascent = 0, descent = 0;
  int Height() const { return leading + ascent + descent; }
};

GraphFontLine SelectGraphLegendFont(FwObject target, const FontStyle &font) {
  SelectFontStyle(target, &font);
  GraphFontLine f;
  GetFontMetricsEx(target, &f.leading, &f.ascent, &f.descent);
  return f;
}

int GraphLegendWidth(FwObject target, const std::string &text) {
  return text.empty() ? 0 : TextExtentEx(target, text.c_str(), static_cast<int>(text.size()));
}

int GraphLegendPoints(double points) { return static_cast<int>(points * ScreenResolutionY() / 72.0 + 0.5); }

std::vector<GraphLegendEntry> GraphLegendEntries(const GraphWindowRecord *g) {
  std::vector<GraphLegendEntry> out;
  if (g->s.type == kGraphPie) {
    for (std::int32_t row = 1; row <= g->rowCount; ++row) {
      GraphLegendEntry e;
      e.label = GraphRowLabel(g, row);
      if (static_cast<std::size_t>(row) <= g->wedges.size()) e.wedge = &g->wedges[static_cast<std::size_t>(row - 1)];
      out.push_back(e);
    }
    return out;
  }
  const std::size_t first = g->s.type == kGraphXY ? 2 : 1;
  for (std::size_t k = first; k < g->series.size(); ++k) {
    GraphLegendEntry e;
    e.label = g->series[k].text.text;
    e.series = &g->series[k];
    out.push_back(e);
  }
  return out;
}

bool GraphLegendShowsSymbols(const GraphWindowRecord *g) { return g->s.type == kGraphLine || g->s.type == kGraphXY; }

// An entry's height and its swatch's width: a line of the entry font, at least the
// symbol's size where symbols show.
void GraphLegendEntrySize(FwObject target, const GraphWindowRecord *g, const GraphLegendEntry &e, const GraphFontLine &f, int swatch,
               int *height, int *width) {
  *height = f.Height();
  *width = swatch;
  if (GraphLegendShowsSymbols(g) && e.series) {
    int sh = 0, sw = 0;
    SymbolPixelSize(target, &e.series->symbol, &sh, &sw);
    *height = std::max(*height, sh);
    *width = std::max(*width, sw);
  }
}

// The height of the legend's title and subtitle with the space under them.
int GraphLegendHeadHeight(FwObject target, const GraphWindowRecord *g, int *width) {
  int h = 0;
  const bool titled = !g->s.legendTitle.empty(), subtitled = !g->s.legendSubtitle.empty();
  if (titled) {
    const GraphFontLine f = SelectGraphLegendFont(target, g->s.legendTitleFont);
    h += f.Height();
    *width = std::max(*width, GraphLegendWidth(target, g->s.legendTitle));
  }
  if (subtitled) {
    const GraphFontLine f = SelectGraphLegendFont(target, g->s.legendSubtitleFont);
    h += f.Height();
    *width = std::max(*width, GraphLegendWidth(target, g->s.legendSubtitle));
  }
  if (titled || subtitled) h += GraphLegendPoints(6);
  return h;
}

// The entries in columns: each column's first entry and width, and the tallest column's
// height. One column unless a room is given that the entries overrun (a column holds one
// entry at least).
struct GraphLegendColumns {
  std::vector<std::size_t> first;
  std::vector<int> width;
  int height = 0;
  int Width() const {
    int w = 0;
    for (int c : width) w += c;
    return w;
  }
};

GraphLegendColumns FlowGraphLegend(FwObject target, const GraphWindowRecord *g, const std::vector<GraphLegendEntry> &entries,
                                   int room) {
  GraphLegendColumns out;
  const GraphFontLine f = SelectGraphLegendFont(target, g->s.legendEntryFont);
  const int blank = GraphLegendWidth(target, " "), swatch = GraphLegendWidth(target, "W");
  int columnHeight = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    int eh = 0, ew = 0;
    GraphLegendEntrySize(target, g, entries[i], f, swatch, &eh, &ew);
    if (out.first.empty() || (room > 0 && columnHeight > 0 && columnHeight + eh > room)) {
      out.first.push_back(i);
      out.width.push_back(0);
      columnHeight = 0;
    }
    columnHeight += eh;
    out.height = std::max(out.height, columnHeight);
    out.width.back() = std::max(out.width.back(), blank + ew + blank + GraphLegendWidth(target, entries[i].label));
  }
  return out;
}

}  // namespace

void MeasureGraphLegend(FwObject target, const GraphWindowRecord *g, int *width, int *height, int room) {
  *width = *height = 0;
  if (!g) return;
  int w = 0;
  const int head = GraphLegendHeadHeight(target, g, &w);
  const GraphLegendColumns columns = FlowGraphLegend(target, g, GraphLegendEntries(g), room > 0 ? room - head : 0);
  w = std::max(w, columns.Width());
  *height = head + columns.height + GraphLegendPoints(4);
  *width = w + 2 * GraphLegendPoints(8);
}

void DrawGraphLegend(FwObject target, const GraphWindowRecord *g, int x, int y, int room, int shown) {
  if (!g) return;
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  int width = 0, height = 0;
  MeasureGraphLegend(target, g, &width, &height, room);
  // Cut to the width shown, the titles centre over what is seen.
  if (shown > 0 && shown + 2 < width) width = shown;
  int top = y;
  auto centred = [&](const std::string &text, const FontStyle &font) {
    const GraphFontLine f = SelectGraphLegendFont(target, font);
    const int w = GraphLegendWidth(target, text);
    DrawSystemText(target, x + (width - w) / 2, top + f.leading, text.c_str(), static_cast<int>(text.size()));
    top += f.Height();
  };
  if (!g->s.legendTitle.empty()) centred(g->s.legendTitle, g->s.legendTitleFont);
  if (!g->s.legendSubtitle.empty()) centred(g->s.legendSubtitle, g->s.legendSubtitleFont);
  if (!g->s.legendTitle.empty() || !g->s.legendSubtitle.empty()) top += GraphLegendPoints(6);
  int headWidth = 0;
  const std::vector<GraphLegendEntry> entries = GraphLegendEntries(g);
  const GraphLegendColumns columns =
      FlowGraphLegend(target, g, entries, room > 0 ? room - GraphLegendHeadHeight(target, g, &headWidth) : 0);
  const GraphFontLine f = SelectGraphLegendFont(target, g->s.legendEntryFont);
  const int blank = GraphLegendWidth(target, " "), swatch = GraphLegendWidth(target, "W");
  // The entries stand as a block, centred; its columns side by side.
  const int entriesTop = top;
  int left = x + std::max(0, width - columns.Width()) / 2;
  std::size_t column = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (column + 1 < columns.first.size() && i == columns.first[column + 1]) {
      left += columns.width[column];
      ++column;
      top = entriesTop;
    }
    const GraphLegendEntry &e = entries[i];
    int eh = 0, ew = 0;
    GraphLegendEntrySize(target, g, e, f, swatch, &eh, &ew);
    const int textHeight = f.ascent + f.descent;
    if (GraphLegendShowsSymbols(g) && e.series) {
      // A line through the middle (line graphs), the symbol at the centre.
      const int mid = top + eh / 2;
      const int x1 = left + blank / 2, x2 = left + blank + ew + blank / 2;
      if (g->s.type == kGraphLine && e.series->line.pattern != 1) {
        const FwPen pen = PenStyleToFwPen(e.series->line);
        SetPen(target, &pen);
        DrawLine(target, x1, mid, x2, mid);
      }
      const IntPoint centre{(x1 + x2) / 2, mid};
      DrawSymbolAtPoint(target, &centre, &e.series->symbol);
    } else if (e.wedge || e.series) {
      const int sy = top + f.leading + textHeight / 5;
      const IntRect r{left + blank, sy, left + blank + swatch, sy + textHeight * 3 / 5};
      const BrushStyle &brush = e.wedge ? e.wedge->brush : e.series->brush;
      const PenStyle &pen = e.wedge ? e.wedge->pen : e.series->pen;
      ApplyBrushStyle(target, brush);
      const FwPen p = PenStyleToFwPen(pen);
      SetPen(target, &p);
      DrawIntRect(target, &r);
    }
    SelectFontStyle(target, &g->s.legendEntryFont);
    DrawSystemText(target, left + blank + ew + blank, top + (eh - textHeight) / 2, e.label.c_str(),
                   static_cast<int>(e.label.size()));
    top += eh;
  }
  SetDrawTools(target, &tools);
}

}  // namespace cv

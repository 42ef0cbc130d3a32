// Thumbnails of graph templates: the chart a template makes (its type and the Stacked,
// Overlapped, Rotated and Show3D flags) drawn over a small fixed sample of data, three
// series over four groups, with no texts, so that charts of one kind look alike whatever
// table they will be given.
#include <algorithm>
#include <string>

#include "render/fonts.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "platform/graphics/graphics.h"
#include "foundation/series_style.h"
#include "render/style_records.h"

namespace cv {

namespace {
namespace graph_thumbnail {

constexpr int kSeries = 3, kGroups = 4;
// Values by group, then series: every series rises and falls somewhere, none is zero.
constexpr double kSample[kGroups][kSeries] = {{3, 5, 2}, {6, 3, 4}, {4, 7, 3}, {8, 4, 6}};

void FillSample(GraphWindowRecord *g) {
  g->series.clear();
  g->series.resize(kSeries + 1);
  for (int k = 1; k <= kSeries; ++k) {
    GraphSeriesRecord &r = g->series[static_cast<std::size_t>(k)];
    r.column = k;
    StyleSet styles{};
    DefaultStyleForIndex(k + 1, &styles, 1);
    r.line = styles.linePen;
    r.pen = styles.borderPen;
    r.brush = styles.brush;
    r.symbol = styles.symbol;
    r.noValue = false;
  }
  g->rowCount = kGroups;
  g->values.clear();
  g->rowLabels.clear();
  std::vector<double> running(kGroups, 0);
  for (int row = 0; row < kGroups; ++row) {
    g->rowLabels.push_back(std::string(1, static_cast<char>('A' + row)));
    g->rowIds.push_back(row + 1);
    g->values.push_back(row);
    for (int k = 1; k <= kSeries; ++k) {
      const double v = kSample[row][k - 1];
      g->values.push_back(v);
      running[static_cast<std::size_t>(row)] += v;
      GraphSeriesRecord &r = g->series[static_cast<std::size_t>(k)];
      const double sum = running[static_cast<std::size_t>(row)];
      if (row == 0) {
        r.minimum = r.maximum = v;
        r.minSum = r.maxSum = sum;
      } else {
        r.minimum = std::min(r.minimum, v);
        r.maximum = std::max(r.maximum, v);
        r.minSum = std::min(r.minSum, sum);
        r.maxSum = std::max(r.maxSum, sum);
      }
      r.absSum += v;
    }
  }
}

}  // namespace graph_thumbnail
}  // namespace

int DrawGraphThumbnail(FwObject target, const GraphSettings &chart) {
  using namespace graph_thumbnail;
  if (!target) return 0;
  int width = 0, height = 0;
  GetDrawTargetSize(target, &width, &height);
  if (width < 8 || height < 8) return 0;
  GraphWindowRecord g;
  SetGraphDefaults(&g);
  g.s.type = chart.type;
  g.s.stacked = chart.stacked;
  g.s.overlapped = chart.overlapped;
  g.s.rotated = chart.rotated;
  g.s.show3d = chart.show3d;
  // No texts: no title, no axis titles or labels, ticks only where the axes cross.
  g.s.title.text.clear();
  for (GraphAxisRecord *axis : {&g.s.labelAxis, &g.s.valueAxis}) {
    axis->title.text.clear();
    axis->labelPlacement = 0;
    axis->minorTick = kTickNone;
  }
  FillSample(&g);
  // A pie shows the first series, a wedge per group.
  if (g.s.type == kGraphPie) MakeGraphWedges(&g);
  ClearDrawTarget(target, 0xFFFFFF);
  LayoutGraph(&g, target, IntRect{0, 0, width, height});
  DrawGraph(&g, target);
  ForgetWindowFont(target);
  return 1;
}

int DrawGraphTemplateThumbnail(FwObject target, const std::string &path) {
  GraphSettings chart;
  if (!GraphTemplateChart(path, &chart)) return 0;
  return DrawGraphThumbnail(target, chart);
}

}  // namespace cv

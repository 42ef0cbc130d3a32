// Chart types of graphs made with a template, as the template format and the graph
// commands number them: a major family and a minor form. Our chart kinds (GraphType with
// the Stacked, Overlapped, Rotated and Show3D flags) map onto them, and the rules that
// depend on a chart's type (which data shapes it can show, whether its items follow the
// table's selection, which kit commands apply, the name a saved template is proposed
// under) are answered from the type numbers.
//
// Families: 0 three-dimensional charts (minor 0 bars side by side, 1 stacked bars,
// 2 overlapped bars, 8 area, 11 line, 13-15 surfaces), 1 area (minor 0, 1 stacked),
// 2 bars (minor 0 side by side, 1 stacked, 2 overlapped; horizontal when rotated),
// 3 line (minor 0, 1 stacked), 4 polar charts, 5 special charts (minor 0 a pie, 1 XY
// points over the label column, 3 and 4 XY points from two value columns, 17 bubbles).
// Polar charts, surfaces, bubbles and XY from value columns are drawn by no chart kind
// of ours: a type of theirs has no kind.
#pragma once

#include "windows/graph/graph_window.h"

namespace cv {

struct KitChartType {
  int major = 2;
  int minor = 0;
  bool operator==(const KitChartType &) const = default;
};

// The kit type of a chart's settings; *horizontal (may be null) tells a bar chart drawn
// across (the rotated bars).
KitChartType KitTypeOfChart(const GraphSettings &s, bool *horizontal = nullptr);
// Our chart kind for a kit type: the type and its flags set in *s. False (nothing set)
// for a type no kind of ours draws.
bool ChartKindOfKitType(KitChartType t, bool horizontal, GraphSettings *s);

// Whether a chart of the type can show series x groups: 0 when it can, else the message
// that says why (1479-1486).
unsigned KitGraphShapeMessage(KitChartType t, int series, int groups);
// The same check; with report set, a failure is posted. 1 when the shape fits.
int ValidateKitGraphShape(KitChartType t, int series, int groups, bool report);
// Whether items of a chart of the type select table rows (pies and surfaces do not).
bool KitTypeLinksSelection(KitChartType t);
// XY charts from two value columns and bubbles read each row as one item: they take the
// series in rows whatever the Graph statement asked.
bool KitTypeNeedsSeriesInRows(KitChartType t);
// Whether a kit command (2002-2008) applies to a chart of the type: series options
// (2003) not to surfaces, grid and scale (2004) not to polar charts, the 3D view (2006)
// only to three-dimensional charts.
bool KitCommandApplies(KitChartType t, long command);
// The resource text of the name a template of the type is proposed under (4211-4220).
unsigned KitTemplateNameText(KitChartType t, bool horizontal);

}  // namespace cv

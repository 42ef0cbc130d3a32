// The graph window (type 4): the rows of one open table as a chart. The window keeps the
// chart settings (type, flags, titles, two axes, series styles, pie wedges, legend texts),
// the data read from the table (one row of series values per table row, the row labels,
// per-series statistics) and a layout in a world space of 20000 x 20000 units that is
// mapped onto whatever rectangle it is drawn into (the window, a saved image, a page).
//
// Column 0 of the graph gives the labels (for an XY graph the X values); every numeric
// column after it is a value series. The table's changes make the data stale; it is read
// again on the next drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework_app.h"
#include "rect.h"
#include "render/style_records.h"
#include "tables/table_record.h"

namespace cv {

enum GraphType : std::int16_t {
  kGraphArea = 0,
  kGraphBar = 1,
  kGraphLine = 2,
  kGraphPie = 3,
  kGraphXY = 4,
};

enum GraphTickStyle : std::uint8_t { kTickNone = 0, kTickInside = 1, kTickOutside = 2, kTickCross = 3 };

enum GraphAxisAuto : std::uint16_t {
  kAxisAutoMin = 1,
  kAxisAutoMax = 2,
  kAxisAutoMajor = 4,
  kAxisAutoMinor = 8,
  kAxisAutoCross = 16,
  kAxisAutoAll = 31,
};

// The world space every graph is laid out in.
constexpr int kGraphWorld = 20000;
constexpr int kGraphMargin = 666;
constexpr int kGraphTitleBand = 1332;
constexpr int kGraphLabelGap = 240;
constexpr int kGraphTitleBaseline = 19334;
constexpr int kGraphRightEdge = 18668;
constexpr int kGraphDepth = 1332;
constexpr double kGraphEpsilon = 1e-5;
// Most values (rows x series, the label series included) a graph holds.
constexpr int kGraphMaxValues = 6144;

struct GraphTextItem {
  FontStyle font{};
  std::uint16_t vertical = 0;   // characters stacked one per line
  IntRect rect{0, 0, 0, 0};     // world units, set by the layout
  std::string text;             // titles only (at most 255 characters)
};

struct GraphAxisRecord {
  double minimum = 0, maximum = 0, majorUnit = 0, minorUnit = 0, cross = 0;
  std::uint16_t autoFlags = kAxisAutoAll;
  std::uint16_t reversed = 0;
  std::uint16_t crossAtMaximum = 0;
  std::uint8_t majorTick = kTickOutside;
  std::uint8_t minorTick = kTickNone;
  std::uint8_t labelPlacement = 1;   // 0 None, 1 At Axis, 2 Low, 3 High
  PenStyle pen{1, 2, 0, 0x000000};
  GraphTextItem labels;
  GraphTextItem title;
  std::uint16_t majorGrid = 0;
  PenStyle majorGridPen{1, 2, 0, 0x000000};
  std::uint16_t minorGrid = 0;
  PenStyle minorGridPen{1, 2, 0, 0x000000};
  IntRect rect{0, 0, 0, 0};
  std::uint16_t staggered = 0;
  std::uint16_t vertical = 0;
  std::int32_t widestLabel = 0;      // world units
};

struct GraphSeriesRecord {
  std::int32_t column = 0;           // index into the graph's columns
  double minimum = 0, maximum = 0, minSum = 0, maxSum = 0, absSum = 0;
  PenStyle line{};
  PenStyle pen{};
  BrushStyle brush{};
  SymbolStyle symbol{};
  bool hasPrevious = false;          // plotting: the series' previous point
  IntPoint previous{0, 0};
  IntPoint previousLow{0, 0};
  bool noValue = true;               // reading: no value seen yet
  GraphTextItem text;                // its title
  std::string defaultTitle;          // the title it starts with (its column's or row's name)
};

struct GraphWedgeStyle {
  BrushStyle brush{};
  PenStyle pen{};
  std::int32_t explode = 0;
};

// The items of a graph made with a template that the user selects, moves and resizes
// with the mouse (the charting kit's items): each lies where the layout puts it until
// the user places it, and then where it was put (world units), in workspaces and
// templates too (Set Graph Frame).
enum GraphKitItem : int {
  kKitNone = 0,
  kKitTitle = 1,
  kKitSubtitle = 2,
  kKitFootnote = 3,
  kKitLegend = 4,
  kKitPlot = 5,
  kKitItemCount = 6,
  kKitSeries = 100,   // a series of the chart (GraphWindowRecord::selectedSeries), never placed
};
struct GraphItemFrame {
  std::uint16_t placed = 0;
  IntRect rect{0, 0, 0, 0};
};

// The chart settings: what Set Graph changes and a workspace writes.
struct GraphSettings {
  std::int16_t type = kGraphBar;
  std::int16_t stacked = 0, overlapped = 0, droplines = 0, rotated = 1, show3d = 0;
  std::int32_t overlap = 30, gutter = 10, angle = 0;
  GraphTextItem title;
  BrushStyle fill1{2, 0xFFFFFF, 0xFFFFFF, 0};
  PenStyle border1{1, 1, 0, 0};
  BrushStyle fill2{2, 0xFFFFFF, 0xFFFFFF, 0};
  PenStyle border2{1, 1, 0, 0};
  std::uint32_t background = 0xFFFFFF;
  GraphAxisRecord labelAxis;
  GraphAxisRecord valueAxis;
  std::string legendTitle, legendSubtitle;
  FontStyle legendTitleFont{}, legendSubtitleFont{}, legendEntryFont{};
  IntRect plot{0, 0, 0, 0};
  // Graphs made with a template only: a subtitle under the title, a footnote at the foot,
  // the legend inside the chart (laid out in legendRect, world units), and the places the
  // user gave the items (index: GraphKitItem).
  GraphTextItem subtitle, footnote;
  std::int16_t legendShown = 0;
  IntRect legendRect{0, 0, 0, 0};
  // The pixels of height the automatic legend's entries have (0: as many as they take):
  // entries beyond flow into further columns.
  int legendRoom = 0;
  // The plot with the room of its axis labels (world units): the item the user moves.
  IntRect plotArea{0, 0, 0, 0};
  GraphItemFrame frames[kKitItemCount];
};

// A plotted item (a bar, a wedge, a point) as the target shows it, for hit-testing and
// the highlight of selected rows: the graph row it shows and its outline in pixels.
struct GraphItemShape {
  std::int32_t row = 0;              // the table row (1-based) the item shows
  std::vector<IntPoint> outline;
  std::int32_t series = 0;           // the series (index into the series) it belongs to
};

struct GraphWindowRecord {
  GraphSettings s;
  // Data: rowCount x series values, row by row; series 0 holds the row's label position.
  std::vector<double> values;
  std::vector<std::string> rowLabels;
  std::vector<std::int32_t> rowIds;  // the table's row id of each graph row
  std::vector<GraphSeriesRecord> series;
  std::vector<GraphWedgeStyle> wedges;
  std::int16_t seriesColourMode = 1;
  std::int16_t wedgeColourMode = 1;
  TableRecord *table = nullptr;
  std::vector<ColumnInfo> columns;   // owned
  std::vector<std::int32_t> valueColumns;  // the numeric columns after the first
  std::int32_t rowCount = 0;
  std::uint16_t stale = 0;
  std::uint16_t readOnly = 0;
  std::uint16_t linked = 0;          // Link Selection: graph items and table rows select together
  // Each table row a series and each value column a place along the label axis (a graph
  // made with a template without Series In Columns); else each value column a series.
  std::uint16_t seriesInRows = 0;
  // Made for a template: the rows it takes are counted as a template's chart counts them
  // (GraphDataFits), not as the values of a plain graph.
  std::uint16_t templateData = 0;
  std::string templatePath;
  // The device rectangle the world space is mapped onto.
  IntRect device{0, 0, 1, 1};
  // The items of the last plotting into the window.
  std::vector<GraphItemShape> items;
  // The kit item the user selected (its handles drawn in the window), kKitNone for none.
  int selectedItem = kKitNone;
  int selectedSeries = 0;   // with kKitSeries: its index into the series
};

enum GraphMessage : unsigned {
  kTextGraphTitlePrefix = 3104,
};

// What a graph is made for: a plain graph, or a template's chart with a series for each
// row or for each value column.
enum GraphDataShape : int { kGraphPlainData = 0, kGraphTemplateRowSeries = 1, kGraphTemplateColumnSeries = 2 };
// The most rows a template's chart takes with a series for each row, and for each column.
constexpr std::int32_t kGraphMostRowSeries = 1000;
constexpr std::int32_t kGraphMostColumnRows = 8000;

// Makes a graph window over the columns (ownership passes, also on failure; column 0 the
// labels). rect: pixels or null for the default place and size. Posts 430 without a value
// series or rows; a plain graph posts 429 beyond kGraphMaxValues, a template's 1487 or
// 1488 beyond its rows (GraphDataFits). 0 when no window was made.
FwObject CreateGraphWindow(TableRecord *table, std::vector<ColumnInfo> *columns, const int *rect,
                           GraphDataShape shape = kGraphPlainData);
// Whether `rows` rows of the graph's columns may be charted: a plain graph holds at most
// kGraphMaxValues values (its label column counted), a template's chart kGraphMostRowSeries
// rows with a series for each, kGraphMostColumnRows with Series In Columns. With report the
// refusal is posted.
bool GraphDataFits(const GraphWindowRecord *g, std::int32_t rows, bool report);
GraphWindowRecord *GetGraphRecord(FwObject window);
// The front graph window, 0 when none.
FwObject FrontGraphWindow();

// Counts the series of the columns and gives each its default style and title.
void SetGraphDefaults(GraphWindowRecord *g);
// Reads the table's rows again (the data and the series statistics).
void ReadGraphData(GraphWindowRecord *g);
// The automatic styles of the pie wedges, one per row (kept styles stay).
void MakeGraphWedges(GraphWindowRecord *g);
// A row's label text, or the value formatted.
std::string GraphRowLabel(const GraphWindowRecord *g, std::int32_t row);
double GraphValue(const GraphWindowRecord *g, std::int32_t row, int series);
// A stack's running sum with one more value on it, held within the largest double either
// way: values whose sum passes it stand at the end of their axis, never at infinity.
double StackGraphValue(double running, double value);
std::string FormatGraphNumber(double value);

// Layout for a drawing target over a device rectangle (right and bottom exclusive).
void LayoutGraph(GraphWindowRecord *g, FwObject target, const IntRect &device);
// Automatic scaling of one axis over minimum..maximum (the axis's automatic values only).
void ScaleGraphAxis(GraphAxisRecord *axis);

// World units to device pixels (y up in the world, down on the device).
IntPoint GraphToDevice(const GraphWindowRecord *g, std::int32_t x, std::int32_t y);
std::int32_t GraphWorldWidth(const GraphWindowRecord *g, int pixels);
std::int32_t GraphWorldHeight(const GraphWindowRecord *g, int pixels);

// A tick of an axis as the laid-out graph draws it into a target: its value, where it
// stands along the axis (0 at the axis's start, 1 at its end), and for a major tick of an
// axis whose labels show, the label's text (cut to the axis's room), the start of its
// baseline and the box it covers (world units).
struct GraphAxisTick {
  double value = 0;
  double fraction = 0;
  bool major = false;
  bool secondRow = false;            // staggered labels: the lower row
  std::string label;
  IntPoint labelAt{0, 0};
  IntRect labelBox{0, 0, 0, 0};
};
std::vector<GraphAxisTick> GraphAxisTicks(const GraphWindowRecord *g, FwObject target, bool labelAxis);

// Draws the laid-out graph into a target.
void DrawGraph(GraphWindowRecord *g, FwObject target);
void PlotGraphData(GraphWindowRecord *g, FwObject target);
// The window's own picture drawn again (data read again first when stale).
void RedrawGraph(FwObject window);
// The settings changed: laid out again and redrawn.
void GraphSettingsChanged(FwObject window);

// The graph's legend (title, subtitle, an entry per value series or, for a pie, per row)
// in a target's pixels: its size, and drawn with its top left corner at (x, y). With a
// room (pixels of height, 0 none) the entries that would reach below it go on in further
// columns side by side; drawn cut to a width (pixels, 0 none), the titles centre over it.
void MeasureGraphLegend(FwObject target, const GraphWindowRecord *g, int *width, int *height, int room = 0);
void DrawGraphLegend(FwObject target, const GraphWindowRecord *g, int x, int y, int room = 0, int shown = 0);
// A text of a graph statement in double quotes (each double quote doubled, a line break a
// blank), and a font as its Font clause.
std::string GraphQuotedText(const std::string &text);
std::string GraphFontText(const FontStyle &font);
// The legend dialog of a graph made without a template (its title, subtitle and fonts),
// run on the graph of the window; OK runs the Set Graph statement that makes the change.
// 1 when it ran (cancelled included), 0 for a window that is no such graph.
int RunGraphLegendDialog(FwObject window);

// A graph made with a template: its items (GraphKitItem) can be selected, moved and
// resized, and it shows a subtitle, a footnote and its legend.
bool IsKitGraph(const GraphWindowRecord *g);
// The world rectangle of a kit item as last laid out (empty for an item not shown).
IntRect KitItemRect(const GraphWindowRecord *g, int item);
// Mouse events of a kit graph's window (button down, move, up; x, y in pixels): 1 when
// the kit took the event (an item or a handle under the pointer, a drag going on).
int HandleKitItemMouse(FwObject window, GraphWindowRecord *g, std::uint32_t code, int x, int y);
// The selected item's handles (or frame) drawn into the window's picture.
void DrawKitSelection(GraphWindowRecord *g, FwObject target);

// Graph rows under a device point of the window (a bar, a pie wedge, a point): the row
// (1-based), 0 when nothing is hit.
std::int32_t GraphRowAtPoint(FwObject window, GraphWindowRecord *g, int x, int y);
// The series (index into the series) of the item under the point, 0 when nothing is hit.
int GraphSeriesAtPoint(const GraphWindowRecord *g, int x, int y);

// The statements that recreate the graph (a workspace): Graph ... From with its place
// and size, then Set Graph for the settings. 1 done.
int WriteGraphWindowStatements(FwObject window, std::string *out, int showState);
// The Set Graph clauses of the settings alone (a template file holds them).
std::string GraphSettingsStatements(const GraphWindowRecord *g, const char *windowClause);

// Copy (command 203) of a graph window: the statements that recreate it (the window copy
// that Paste turns into a new graph) and a picture of it (kClipFormatGraphPicture: width
// and height as two 32-bit words, then the pixels, 0x00RRGGBB, row by row). 1 done.
inline constexpr const char *kClipFormatGraphPicture = "Corvane Graph Picture";
int CopyGraphWindow(FwObject window, GraphWindowRecord *g);
// The menus while the graph is the front window.
void UpdateGraphMenus(FwObject window, GraphWindowRecord *g);
// The menu bar of a graph come to the front: a graph made from a chart template has the
// template graph's menu; then its items' states.
void ShowGraphMenus(FwObject window, GraphWindowRecord *g);
// Copy with a graph in front, in the chain of menu commands.
void InstallGraphWindowCommands();

void InstallGraphWindow();

}  // namespace cv

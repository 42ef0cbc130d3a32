// Chart and graduated symbol objects. Bar chart, pie chart and graduated symbol themes do
// not restyle their base table's objects: each row gets an object of its own at its
// object's centroid (a pie, a set of bars or a sized point symbol), built for the display
// it is drawn through and drawn over the base layer, larger objects first so that smaller
// ones stay visible on top.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/framework_app.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct ThemeRecord;
struct TableRecord;
struct CoordTransform;
using DisplayContext = CoordTransform;

enum ChartObjectKind : std::uint8_t {
  kChartPointSymbol = 1,
  kChartPie = 11,
  kChartBars = 12,
};

// A wedge: the unit vectors (x 10000) of its start and end angle, its sweep in tenths of
// a degree (negative for clockwise pies) and the expression whose brush fills it.
struct ChartWedge {
  std::int16_t startX, startY, endX, endY;
  std::int16_t sweep;
  std::int16_t expr;
};

// A bar: its height in world units, the value it shows and whether that was negative.
struct ChartBar {
  std::int32_t height;
  double value;
  std::int16_t negative;
};

// One row's chart or graduated symbol; world coordinates are the base table's grid.
struct ChartObject {
  std::uint8_t kind = 0;          // ChartObjectKind
  std::int32_t rowId = 0;
  IntPoint centroid{};
  IntRect box{};
  PenStyle border{};
  std::uint8_t half = 0;          // pies: a half pie
  std::int32_t barWidth = 0;      // bars: the whole width in world units
  SymbolStyle symbol{};           // graduated symbols
  std::vector<ChartWedge> wedges; // pies: sorted by absolute sweep, smallest first
  std::vector<ChartBar> bars;     // bars: in expression order
};

// The size (pixels) a value gets: kind 1 bars, 2 pies, 3 graduated symbols, by the
// theme's graduation ("SQRT", "CONST", "LOG") against its At Value.
std::int32_t ThemeSizeForValue(const ThemeRecord *theme, int kind, double total, double value);
// The size (points) of a graduated symbol whose value is the ratio (its absolute value) of
// the At Value, by the theme's graduation: what the map gives that value, and what a legend
// sample of that fraction shows.
std::int32_t GraduatedSizeForRatio(const ThemeRecord *theme, double ratio);
// log10 of v, with values up to 1.1 taken as 1.1.
double LogAtLeast(double v);
// The world length of |d| pixels measured from a world point along x or y.
std::int32_t PixelsToWorldX(const IntPoint *point, double d, const DisplayContext *ctx);
std::int32_t PixelsToWorldY(const IntPoint *point, double d, const DisplayContext *ctx);

// The object of one row from its expression values (values[0..exprCount-1]) and their
// total, at the centroid (world). 1 on success.
int BuildPieObject(const ThemeRecord *theme, const double *values, double total, const IntPoint *centroid,
                   const DisplayContext *ctx, ChartObject *out);
int BuildBarObject(const ThemeRecord *theme, const double *values, double total, const IntPoint *centroid,
                   const DisplayContext *ctx, ChartObject *out);
int BuildGraduatedSymbol(const ThemeRecord *theme, double value, const IntPoint *centroid, ChartObject *out);
// Places the bars again from their heights (after the heights changed).
void PlaceBars(const ThemeRecord *theme, const DisplayContext *ctx, ChartObject *bars);

// Width x height of a chart's box; the size of a point symbol.
double ChartObjectArea(const ChartObject &object);
// Appends, or with sorted before the first object whose area is smaller.
void InsertChartObject(std::vector<ChartObject> *objects, int sorted, ChartObject &&object);

// Builds the objects of every row of the table (the theme's base table when table is
// null) for a display: rows outside the theme's selection rows are skipped, expression
// errors count as 0, a row whose total is the Ignore value gets none. Bars scaled per
// expression get their heights in a second pass. 1 on success, 0 when the rows cannot be
// read.
int BuildThemeChartObjects(const ThemeRecord *theme, TableRecord *table, const DisplayContext *ctx,
                           std::vector<ChartObject> *out);

// Draws pies (larger first, as given) in the order given wherever they overlap, pies
// that overlap none before them together; answers the pies drawn.
int DrawPieCharts(FwObject target, const ChartObject *const *pies, int count, const DisplayContext *ctx,
                  const ThemeRecord *theme);
// Draws a pie or bars object (device coordinates through ctx); a graduated symbol is a
// point object and drawn as one. 1 when something was drawn.
int DrawChartObject(FwObject target, const ChartObject &object, const DisplayContext *ctx,
                    const ThemeRecord *theme);

}  // namespace cv

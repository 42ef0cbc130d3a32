// The grid part of a grid theme (theme type 6): how the grid's cells are coloured (the
// colour inflections, each a stop at a value or at a percentage of the grid's span, and
// how they are spread), its display (contrast, brightness, greyscale; translucency is the
// theme's alpha) and its relief shading. The grid engine that computes and draws grids
// comes with rasters; until then the part lives on the theme record, where the grid styles
// dialog edits it and from where the grid display statement is written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cv {

struct LayerRecord;
struct ThemeRecord;

constexpr int kGridMinInflections = 2;
constexpr int kGridMaxInflections = 255;

struct GridInflection {
  double value = 0;     // in the grid's units
  double percent = 0;   // of the span from the grid's minimum to its maximum
  std::uint32_t color = 0;   // 0xRRGGBB
};

struct GridThemePart {
  std::string interpolatorName;
  // How the grid is made (the interpolator properties dialog edits them): the plug-in's
  // version, its parameters (names upper-cased; SEARCH RADIUS and BORDER in cells), the
  // cells along the grid's shorter side and the cells added around the points' extent.
  std::string interpolatorVersion;
  std::map<std::string, double> interpolatorParameters;
  std::int32_t cellMin = 0;
  std::int32_t border = 0;
  double minValue = 0;
  double maxValue = 0;
  // 0 and 2 spread by percent, 1 and 3 by value; 2 and 3 once an inflection was edited.
  std::uint8_t inflectionMethod = 0;
  std::vector<GridInflection> inflections;
  std::int16_t contrast = 50;     // 0..100
  std::int16_t brightness = 50;   // 0..100
  bool grayscale = false;
  bool reliefOn = false;
  double reliefHorizontal = 135;  // 0..360
  double reliefVertical = 45;     // 0..360
  double reliefScale = 50;        // 0..100
  // What the grid engine says of the grid: it can compute relief shading for it, or its
  // file carries relief already. Neither: relief shading cannot be switched on.
  bool reliefComputable = false;
  bool reliefFile = false;
  std::string clipLayer;          // the layer whose regions clip the grid (empty: none)
  // The file a new grid is written into.
  std::string outputFile;
  // The inflections' values are those of a grid that exists (read from it), not yet to be
  // made: its legend shows them rather than percentages.
  bool valuesKnown = false;
};

// The part of a grid theme, made when missing (null for another kind of theme or memory).
GridThemePart *GetGridPart(ThemeRecord *theme);
const GridThemePart *GetGridPart(const ThemeRecord *theme);
// A new grid theme with a part of five grey inflections over 0..100.
ThemeRecord *NewGridTheme();
// A map layer of an open grid table: the grid theme the layer shows.
bool IsGridThemeLayer(const LayerRecord *layer);
// The grid theme a grid layer shows (its inflections, spread, display and relief), its
// table the grid's; null for another layer or a grid that cannot be read.
ThemeRecord *LoadGridThemeFromLayer(const LayerRecord *layer);
// A new grid theme with a grid template's settings.
struct GridTemplateSettings;
ThemeRecord *NewGridThemeFromTemplate(const GridTemplateSettings &settings);
// The themes layer's hooks for freeing, copying and counting grid parts (installed when
// no other layer installed its own).
void InstallGridThemePart();

bool IsPercentMethod(int method);
// The colour at a percentage or a value between the inflections (linear in each of red,
// green and blue; the end colours beyond the ends).
std::uint32_t GridColorAtPercent(const GridThemePart &part, double percent);
std::uint32_t GridColorAtValue(const GridThemePart &part, double value);
// The inflections anew for count stops (clamped to 2..255), evenly spread over the span
// by the part's method, each taking the colour the old inflections gave its place; values
// rounded to roundTo (0: not rounded).
void RefreshGridInflections(GridThemePart *part, int count, double roundTo);
// The inflection count changed to n as the part's spread method says: methods 0 and 1
// spread every stop evenly (percentages rounded to whole ones, values to roundTo), 2 and 3
// place only the added stops between the last two (their colours blended between those
// two's, the last keeping the old last colour); a smaller count keeps the first n stops.
// With fewer than two stops to spread between, 2 and 3 spread evenly as 0 and 1 do. A
// count outside 1..255 (what the grid file's inflection block holds) is refused: 0 and
// the part unchanged.
int ChangeGridInflectionCount(GridThemePart *part, int n, double roundTo);
// Puts the inflections in order after one was edited: by value for value methods (their
// percentages computed again), else by percent (their values computed again).
void NormaliseGridInflections(GridThemePart *part);
// Inflection i takes the colour inflection count-1-i had.
void ReverseGridInflectionColors(GridThemePart *part);
// The theme's legend rows: one bin (0 .. count-1) a colour inflection, shown, labelled
// with its value as a range bound rounded by the theme's step (its percentage and "%" for
// percent methods while the grid's values are not known); the legend title is the grid table's name unless one was set.
int UpdateGridThemeBins(ThemeRecord *theme);
// The colour the grid is drawn with at inflection i's value: the inflections' colour there,
// through the display's grey-scale (0.3 R + 0.59 G + 0.11 B, halves to the even), contrast
// (each channel times tan (contrast * 0.015708), truncated; 100 makes it 255) and
// brightness ((brightness - 50) * 256 / 50 added), clamped to 0..255.
std::uint32_t GridInflectionDisplayColor(const ThemeRecord *theme, int i);
// Another grid theme's settings (a template's) over this one's grid: the spread method,
// the inflections' colours and, by the method, their percentages (0, 2: values computed
// over this grid's range) or values (3; 1 spreads them evenly over the range), the
// interpolator when this theme has one, contrast, brightness, alpha, grey-scale and the
// relief angles and scale. 0 without both grid parts.
int CopyGridThemeSettings(ThemeRecord *to, const ThemeRecord *from);
// Translucency in percent, (255 - alpha) / 2.55, and back.
int GetGridTranslucency(const ThemeRecord *theme);
void SetGridTranslucency(ThemeRecord *theme, int percent);

// The Set Map statement that shows a grid theme on layer number layer (1-based; prev
// writes "Prev" and leaves the inflections out): its inflections, contrast, brightness,
// alpha, greyscale and relief. window 0 names no window. Empty without a grid part.
std::string WriteGridDisplayClause(std::uintptr_t window, const ThemeRecord *theme, int layer, bool prev);
// The Create Grid statement that makes the theme's grid anew: the points of the theme's
// table, its expression and ignore value, into the part's output file through the
// engine's default writer, in the map's CoordSys (the clause given, may be empty), clipped
// by the clip layer, with the inflections, Cell Min, the border and the interpolator with
// its parameters. Empty without a part, a table, an expression or an output file.
std::string WriteGridInterpolationStatement(std::uintptr_t window, const ThemeRecord *theme,
                                            const std::string &coordSysClause);
// The Add Map statement that shows the grid of the part's output file on the map.
std::string WriteGridThemeSource(std::uintptr_t window, const ThemeRecord *theme);
// The Relief Shade statement of the grid table named.
std::string WriteReliefShadeStatement(const ThemeRecord *theme, const char *tableName);

}  // namespace cv

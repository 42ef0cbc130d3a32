// Theme legends: the legend of one theme measured and drawn (title and subtitle, a chart
// sample, one row per shown bin with its swatch, its label aligned on its numbers and its
// row count, in one or more columns), and the theme legend windows that show the legends of
// a map's thematic layers: the one floating Theme Legend window that follows the front map,
// and the windows of Create Legend, each bound to one map (embedded in it when it was made
// as the map's child), which follow that map's themes and layers and close with it.
//
// All sizes are pixels of the current output (the screen, a printer or an export), so that
// a legend measured for an export has the proportions it has on screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/framework_app.h"
#include "rect.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

struct ThemeRecord;
struct LayerRecord;

// Positions of one legend column, relative to the legend's left edge: [0] label start,
// [1] [2] decimal position of a label's first number, [3] start of the text after it,
// [4] [5] decimal position of the second number, [6] [7] [8] swatch start, [9] end of the
// symbol column, [10] right edge of the count text.
struct LegendColumnLayout {
  std::int32_t at[11];
};

// What measuring a legend answers. Measuring never changes the theme: a legend asking for
// more columns than it has rows is laid out in as many columns as rows, here only.
struct ThemeLegendMeasure {
  int width = 0, height = 0;
  int widestColumn = 0;
  int columns = 1;                           // the columns actually laid out
  std::vector<LegendColumnLayout> layouts;   // one per column
  std::vector<IntPoint> columnSizes;         // {width with its gap, height}
  std::vector<int> rowsPerColumn;
};

// Measures the legend of theme for target (its fonts selected into target on the way).
// sizeScale: the map's scale for charts whose sizes follow the map (0: none). 0 without a
// theme or a target.
int MeasureThemeLegend(FwObject target, const ThemeRecord *theme, double sizeScale,
                       ThemeLegendMeasure *out);

// Draws the legend of theme into target with its top-left at position (pixels); on
// return position->y lies below it. 1 when drawn.
int DrawThemeLegend(FwObject target, const ThemeRecord *theme, double sizeScale,
                    IntPoint *position);

// The numbers of a legend label: parts gets the lengths of the plain label [0], the first
// number's integer and fraction parts [1] [2], the text between the numbers or after the
// only one [3], and the second number's integer and fraction parts [4] [5]. Answers how
// many numbers were found (0, 1 or 2); charts and individual values never split.
int SplitLegendLabel(const char *label, int themeType, int parts[6]);

// Rows per column for rows shown in columns (3 columns of 10 rows: 4, 4, 2).
void LegendRowsPerColumn(int rows, int columns, std::vector<int> *out);

// ---- Theme legend windows --------------------------------------------------------------------

constexpr int kThemeLegendEntries = 512;

struct ThemeLegendWindowRecord {
  ToolWindowCommon common{};     // first: the tool windows' shared part
  FwObject source = 0;           // the map whose legends show; 0 none
  std::int32_t widestColumn = 0;
  struct Entry {
    std::int32_t bottom;         // content y below this legend
    const LayerRecord *layer;
  } entries[kThemeLegendEntries]{};
  std::int32_t entryCount = 0;
  std::uint16_t embedded = 0;    // made inside its map (a child window)
  std::uint16_t noDoubleClick = 0;
  std::uint16_t placement = 0;
  bool floating = false;         // the one Theme Legend window
};

// The floating Theme Legend window, made hidden on first use.
FwObject CreateThemeLegendWindow();
// The window of Create Legend for a map: embedded when the map is the next document's
// parent; shown unless hide. 0 when it cannot be made.
FwObject CreateMapLegendWindow(FwObject source, int hide);
ThemeLegendWindowRecord *GetThemeLegendRecord(FwObject window);
// Measures the legends of the window's map into its record (content size, entries).
void LayoutThemeLegendWindow(FwObject window, ThemeLegendWindowRecord *record);
// Draws the window's content into target with its top-left at origin.
void PaintThemeLegendContent(FwObject target, ThemeLegendWindowRecord *record,
                             const IntPoint *origin);
// Brings every legend window following source up to date (source 0: all of them).
void UpdateLegendWindows(FwObject source);
// A map window with at least one thematic layer whose legend shows.
int WindowHasThemeLegend(FwObject window);

void InstallThemeLegendWindows();
void InstallThemeLegendWorkspace();

}  // namespace cv

// Themes on map layers: a theme becomes visible as a thematic layer (LayerRecord::theme)
// placed above its base layer. Where such a layer goes in the map's list, how it is found
// and removed, the defaults a theme kind takes before the Shade statement's clauses, and
// the unit context that keeps chart sizes in step with the map.
#pragma once

#include <cstdint>

#include "windows/map/map_window.h"

namespace cv {

struct ThemeRecord;

// Rank of a layer for the placing of thematic layers: a plain layer the highest; charts
// and graduated symbols 30, dot density 20, ranges and individual values 10 when they
// apply every style part, 15 otherwise.
int ThemeLayerRank(const LayerRecord *layer);

// A new thematic layer over the base layer's table with the theme (taken over by the
// layer; freed with it). Display, zoom range and transform are the base layer's; the layer
// is not selectable. Null when memory fails (the theme is then still the caller's).
LayerRecord *NewThemeLayer(const LayerRecord *base, ThemeRecord *theme);

// Inserts the layer, starting just above index (its base) and passing upward every layer
// whose rank is not above its own; answers the 0-based position it took.
int FindThemeInsertPosition(MapWindowRecord *map, int index, LayerRecord *layer);

// Attaches a thematic layer: a new theme (replace 0) is inserted above its base at
// baseIndex; a replacing one (replace 1) stays where it is. The bins are fitted to the
// kind (charts one per expression, graduated symbols seven), ranges sorted, and the map is
// updated and redrawn. 1 on success; 0 (nothing inserted) when the bins cannot be sized.
int AttachThemeLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer, int baseIndex, int replace);

// Frees the layer's theme; unless keepInList, the layer is taken out of the map and freed.
void RemoveMapTheme(FwObject window, MapWindowRecord *map, LayerRecord *layer, int keepInList);

// The 1-based number of the layer last made thematic (0 none yet); Set Map Layer Prev and
// Set Legend Layer Prev name it. A grid's layer added to a map counts as one.
int GetLastThemeLayer();
void SetLastThemeLayer(int number);

// The defaults a kind takes before the Shade statement's clauses apply (ranges: equal
// count, rounding 1, descending; values: ascending; graduated symbols: red and blue
// symbols of size 36 by square root; pies and bars: automatic brushes, centred, the default
// chart size; dot density: square dots of 1 pixel, value 1, black).
void ResetThemeClauses(ThemeRecord *theme, int kind);
// The default size of charts in the paper units in force (20 mm, 2 cm, 72 pt, 6 picas, 1
// of any other unit).
void DefaultChartSize(double *value, int *unit);
// The pixel sizes of bars and charts from their sizes (screen resolution).
void ScaleThemeSizes(ThemeRecord *theme);

// Carries the settings of from onto to (the same kind; to keeps its table, expressions and
// data): ranges their count, method, spread and styles (bounds too for custom ranges),
// charts their brushes, border, positions, kind bits and sizes, graduated symbols their
// symbols, dot density its dots, individual values the styles of matching values (by
// value when the source keeps template values, else by position) and the custom order.
// 1 when every part was copied; 0 (what was copied stays) on a failure or another kind.
int ApplyThemeSettings(ThemeRecord *to, const ThemeRecord *from);
// The source's custom legend order, when it is an individual-values theme keeping its
// template values with as many values as the target. 0 when an entry cannot be stored.
int CopyCustomOrder(ThemeRecord *to, const ThemeRecord *from);

// The unit context of chart sizes: the map's zoom (in its distance unit) and the unit
// sizes are given in.
struct ThemeUnitContext {
  double refValue;
  std::uint16_t refUnit;
  std::uint16_t sizeUnit;
};
void GetMapUnitContext(const MapWindowRecord *map, ThemeUnitContext *context);
// Brings the theme to the context: bar width and chart size scaled by the old zoom over
// the new (converted into the new zoom's unit), so charts keep their size against the map;
// the pixel sizes follow.
void SetThemeUnitContext(const ThemeUnitContext *context, ThemeRecord *theme);

// The display name of a thematic layer: its table's name with the kind of theme.
int ThemeLayerName(const LayerRecord *layer, char *buffer, int size);

// The map's hooks for thematic layers (freeing the theme, its name, the workspace text).
void InstallThemeLayers();

}  // namespace cv

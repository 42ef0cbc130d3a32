// Thematic drawing of map layers. A ranges or individual-values theme layer is not drawn
// by itself: it lies directly above the layer it restyles (the base layer), and while the
// base layer draws, each of its rows takes the styles of the bins the displayed themes
// above give its value. Chart, graduated symbol and dot density theme layers draw their
// own marks for the rows of their table (the base table) over the layers below them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"
#include "themes/theme_row_cache.h"

namespace cv {

struct ThemeRecord;
struct TableRecord;
struct ObjectRecord;
struct LayerRecord;
struct MapWindowRecord;
struct CoordTransform;
using DisplayContext = CoordTransform;
struct CoordSys;
struct Value;

// How a layer is drawn: 0 cosmetic, 1 own styles, 2 the layer's global style, 3 charts,
// 4 graduated symbols, 5 dot density, 6 a restyling (ranges or individual-values) theme,
// 7 a grid theme; -1 for no layer.
int GetLayerKindCode(const LayerRecord *layer);

// Whether the theme styles the row (made current in table): not outside the theme's
// selection rows, its value evaluated without error and not the Ignore value, and without
// an Ignore value not a missing date or time. The value (owned by the caller, freed with
// FreeValue) is kept in *value.
bool EvaluateThemeForRow(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId, Value *value);
// Overlays the styles of the bin of value onto styles, by the object's kinds of style.
void ApplyThemeBinStyle(const ThemeRecord *theme, const ObjectRecord *object, const Value *value, StyleSet *styles);
// The same for a bin already found (nothing for one outside 0..rangeCount).
void ApplyThemeBin(const ThemeRecord *theme, const ObjectRecord *object, int bin, StyleSet *styles);

// The restyling themes over one base layer: the displayed ranges and individual-values
// themes of the run of theme layers directly above it, nearest first.
struct ThemeRestyle {
  std::vector<const ThemeRecord *> themes;
  std::vector<int> alphas;               // the alpha of each theme's layer

  TableRecord *table = nullptr;
  // What each theme gives the rows, for the paint (made when first needed).
  std::vector<ThemeRowBins> bins;
};
// Collects the run above the layer at index (0 top); answers whether any is displayed.
bool BeginThemeRestyle(const MapWindowRecord *map, int index, ThemeRestyle *restyle);
// The styles of one row of the base layer (styles holds the base style on entry): each
// theme whose bin applies overlays it; one that does not apply while it replaces styles
// puts the base style back. Answers whether the object is drawn (some theme applied).
bool ResolveThemeStyles(ThemeRestyle &restyle, const ObjectRecord *object, StyleSet *styles);
// The same from theme `first` on (the themes nearer the base left out): what the pass of a
// translucent theme draws, after the pass has found that its own theme styles the row.
bool ResolveThemeStylesFrom(ThemeRestyle &restyle, std::size_t first, const ObjectRecord *object, StyleSet *styles);

// Draws a chart, graduated symbol or dot density layer for the device rectangle; answers
// the number of marks drawn, -1 when the rows cannot be read. clip: the map's clip outline
// in target pixels, or null.
int DrawThemeLayer(FwObject target, LayerRecord *layer, const CoordSys *display, const IntRect *device,
                   FwRegion clip);

// Hands the map window's drawing the thematic paths above (map_theme_drawing.h).
void InstallThemeDrawing();

}  // namespace cv

// The writer of map windows into CWS documents, in its parts: the map window and its
// layers (cws_map_writer.cpp), layer styles (cws_layer_styles.cpp), labels
// (cws_labels.cpp), themes drawn on their base layer (cws_themes.cpp) and chart themes
// with the theme legends (cws_chart_themes.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cws/cws_document.h"
#include "windows/map/map_window.h"

namespace cv {

struct ThemeRecord;
struct Value;

// A thematic layer waiting for its base layer (themes that recolour their base's objects
// are written inside the base's layer object).
struct CwsPendingTheme {
  LayerRecord *theme;
  LayerRecord *base;
};
struct CwsControlItem {
  const LayerRecord *layer;
  int item;
};

// What one map window's writing keeps while it walks its layers.
struct CwsWindowState {
  FwObject window = 0;
  MapWindowRecord *map = nullptr;
  std::vector<CwsPendingTheme> pending;
  std::vector<CwsControlItem> control;
  bool groupsEnabled = false;
};

struct CwsZoomRange {
  bool shown = false;
  bool layering = false;
  double minimum = 0, maximum = 0;
};

// ---- Map window and layers ----
bool WriteCwsMapWindow(CwsDocument *document, FwObject window);
bool IsLayerWrittenToCws(const LayerRecord *layer);
bool AddCwsLayerTable(CwsDocument *document, const LayerRecord *layer);
bool SetCwsZoomRange(CwsObject *object, const LayerRecord *layer, const CwsZoomRange *zoom);
CwsZoomRange MakeCwsZoomRange(const LayerRecord *layer);
std::optional<CwsZoomRange> MergeCwsZoomRange(const CwsWindowState &state, const LayerRecord *layer);
bool IsShownAtAllZooms(const LayerRecord *layer);
// The base layer of a thematic layer: the first plain layer below it that shows the
// theme's table (else the first plain layer below it); null when there is none.
LayerRecord *FindThemeBaseLayer(const MapWindowRecord *map, const LayerRecord *thematic);
// The name the document gives a theme and its legend: "Theme" and the layer's position.
std::string CwsThemeId(const MapWindowRecord *map, const LayerRecord *thematic);

// ---- Styles ----
bool WriteCwsGlobalStyles(CwsLayer *object, const LayerRecord *layer);
bool WriteCwsGridDisplay(CwsLayer *object, const LayerRecord *layer);
// An image layer's own display settings in a style set of their own (nothing without them).
bool WriteCwsRasterDisplay(CwsLayer *object, const LayerRecord *layer);

// ---- Labels ----
bool WriteCwsLabels(const CwsWindowState &state, const LayerRecord *layer, const char *table,
                    CwsLabelGroup *group);
bool SetCwsLabelZoomRange(const MapWindowRecord *map, const LayerRecord *layer, CwsLabelGroup *group);
const char *CwsLabelLineText(int kind);

// ---- Themes on their base layer ----
bool WriteCwsLayerThemes(CwsWindowState *state, CwsLayer *object, const LayerRecord *base);
int CwsValueKind(unsigned tag);
std::string FormatCwsValueText(const Value *value);
// The expression i of a theme as text, with its single-column flag; false without text.
bool CwsThemeExpression(const ThemeRecord *theme, int i, std::string *text, bool *singleColumn);

// ---- Chart themes and legends ----
bool WriteCwsOverlayTheme(const CwsWindowState &state, CwsMap *map, const LayerRecord *thematic,
                          const LayerRecord *base);
void WriteCwsThemeLegends(const CwsWindowState &state, CwsMap *map);

}  // namespace cv

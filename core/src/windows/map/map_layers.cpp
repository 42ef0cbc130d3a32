// Layer records: one open table shown in a map, with its display mode, style override,
// zoom-layering range and the transform from the table's system into the map's display
// system. Layers are made for a table, freed singly or as a whole list, and tested for
// whether the current view shows them.
#include <cmath>
#include <cstdlib>

#include "map_window.h"
#include "layer_styles.h"
#include "open_tables.h"
#include "style_clause.h"
#include "units.h"

namespace cv {

bool IsTableMappable(const TableRecord *table) {
  if (!table) return false;
  switch (table->tableType) {
    case kTableOrdinary: case kTableCosmetic: case kTableRaster: case kTableSeamless: break;
    default: return false;
  }
  return GetTableSourceRecord(table) != nullptr;
}

LayerRecord *NewLayerForTable(TableRecord *table) {
  auto *layer = static_cast<LayerRecord *>(std::calloc(1, sizeof(LayerRecord)));
  if (!layer) return nullptr;
  layer->table = table;
  layer->displayMode = kLayerDisplayGraphic;
  layer->flags = kLayerSelectable;
  layer->global = InitialStyles();
  layer->zoomMin = 0;
  layer->zoomMax = 100000;
  layer->zoomUnit = kUnitMile;
  layer->mostRowsDrawn = -1;
  layer->alpha = 255;
  if (!table || !GetTableCoordSys(table, &layer->tableCs)) SetUnitNonEarthCoordSys(&layer->tableCs);
  return layer;
}

void FreeLayer(LayerRecord *layer) {
  if (!layer) return;
  FreeLayerStyleList(layer);
  FreeLayerHotlinks(layer);
  std::free(layer);
}

void FreeLayerList(LinkedList *layers) {
  if (!layers) return;
  LayerRecord *layer = nullptr;
  while (ListRemoveEnd(layers, &layer, 0)) FreeLayer(layer);
  ListInit(layers);
}

bool IsLayerDisplayed(const MapWindowRecord *map, const LayerRecord *layer) {
  if (!layer || layer->displayMode == kLayerDisplayOff) return false;
  if (!(layer->flags & kLayerZoomLayering)) return true;
  double zoom = map->layeringZoom;
  // Compare at the precision the map shows distances with, so that a range ending at 10
  // miles still shows the layer at a zoom displayed as 10 miles.
  zoom = std::nearbyint(zoom * 1e6) / 1e6;
  ConvertUnits(&zoom, layer->zoomUnit, zoom, map->distanceFormat.unit);
  const double eps = 1e-9 * (layer->zoomMax > 1 ? layer->zoomMax : 1);
  return zoom >= layer->zoomMin - eps && zoom <= layer->zoomMax + eps;
}

}  // namespace cv

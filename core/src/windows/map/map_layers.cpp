// Layer records: one open table shown in a map, with its display mode, style override,
// zoom-layering range and the transform from the table's system into the map's display
// system. Layers are made for a table, freed singly or as a whole list, and tested for
// whether the current view shows them.
#include <cmath>
#include <cstdlib>

#include "windows/map/label_settings.h"
#include "windows/map/map_raster_drawing.h"
#include "windows/map/map_window.h"
#include "windows/map/seamless_layers.h"
#include "tables/seamless_tables.h"
#include "windows/map/layer_styles.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "rasters/raster_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"
#include "foundation/units.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

bool IsTableMappable(const TableRecord *table) {
  if (!table) return false;
  switch (table->tableType) {
    case kTableOrdinary: case kTableCosmetic: case kTableRaster: case kTableSeamless: break;
    default: return false;
  }
  return GetTableSourceRecord(table) != nullptr;
}

namespace {
// Whether a new layer of its table starts selectable.
bool LayerStartsSelectable(LayerRecord *layer) {
  const TableRecord *table = layer->table;
  if (!table) return true;
  // An image has no objects to pick: its layer starts with Selectable off.
  if (IsImageRasterTable(table)) return false;
  // A web map layer starts selectable when its server answers feature information for it.
  if (IsWmsTable(table)) return GetWmsTableHooks().layerState(layer) != 0;
  return true;
}
}  // namespace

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
  if (!LayerStartsSelectable(layer)) layer->flags &= ~kLayerSelectable;
  // The HotLinks the table keeps travel with it into every map.
  LoadLayerHotlinksFromTable(layer);
  InitLayerLabels(layer);
  return layer;
}

namespace {
MapThemeHooks g_themeHooks;
}  // namespace

void SetMapThemeHooks(const MapThemeHooks &hooks) { g_themeHooks = hooks; }
const MapThemeHooks &GetMapThemeHooks() { return g_themeHooks; }

void FreeLayer(LayerRecord *layer) {
  if (!layer) return;
  if (layer->theme && g_themeHooks.freeTheme) g_themeHooks.freeTheme(layer->theme);
  layer->theme = nullptr;
  FreeLayerStyleList(layer);
  FreeLayerHotlinks(layer);
  FreeLabelSettings(&layer->labels);
  if (layer->rasterMesh && GetMapRasterDrawHooks().freeLayerDrawing) GetMapRasterDrawHooks().freeLayerDrawing(layer);
  // A web-map layer's fetched image is a temporary file of its own: it goes with the layer
  // (the table, still open while its layers go, would keep it until it closes).
  if (layer->table && IsWmsTable(layer->table)) GetWmsTableHooks().releaseLayer(layer);
  FreeLayerRasterDisplay(layer);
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

namespace cv {

namespace {

const TableStorage *SelectionBase(TableRecord *selection) { return GetTableSourceRecord(selection); }

// A plain vector layer that is not derived: not cosmetic, not a raster, grid or WMS.
bool IsEditableVectorLayer(const LayerRecord *l) {
  return l->table && !l->theme && !(l->flags & kLayerCosmetic) && !IsRasterOrGridTable(l->table) && !IsWmsTable(l->table);
}

}  // namespace

bool CanLayerBeEditable(const LayerRecord *layer) {
  if (!layer) return false;
  if (layer->flags & kLayerCosmetic) return true;
  if (!IsEditableVectorLayer(layer)) return false;
  const TableRecord *t = layer->table;
  if (t->tableType != kTableOrdinary) return false;
  return !(t->access & kAccessNoRowEdit);
}

LayerRecord *FirstSelectableLayer(const MapWindowRecord *map) {
  if (!map) return nullptr;
  if (map->cosmetic && (map->cosmetic->flags & kLayerSelectable)) return map->cosmetic;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (l->flags & kLayerSelectable) return l;
  return nullptr;
}

LayerRecord *GetEditableLayer(FwObject, MapWindowRecord *map) {
  TableRecord *selection = GetSelectionTable();
  if (!map || !selection || SelectedRowCount() == 0) return nullptr;
  const TableStorage *base = SelectionBase(selection);
  if (TableRecord *cosmetic = GetMapCosmeticTable(map);
      cosmetic && (cosmetic == selection || TableContainsSourceRecord(cosmetic, base)))
    return map->cosmetic;
  const TableRecord *baseOwner = base ? GetOwnerTable(base) : nullptr;
  LayerRecord *candidate = nullptr;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next) {
    // A seamless layer whose member holds the selection shows it; it is only a candidate,
    // its own rows being the catalogue.
    if (IsSeamlessLayer(l) && baseOwner && GetSeamlessOwnerOfMember(baseOwner) == l->table) {
      if (!candidate) candidate = l;
      continue;
    }
    if (!IsEditableVectorLayer(l)) continue;
    if (l->table != selection && !TableContainsSourceRecord(l->table, base)) continue;
    if (l->flags & kLayerEditable) return l;
    if (!candidate || l->table == baseOwner) candidate = l;
  }
  return candidate;
}

bool LayerHasRegions(const LayerRecord *layer) {
  if (!layer || !layer->table) return false;
  const bool cosmetic = (layer->flags & kLayerCosmetic) != 0;
  if (!cosmetic && (IsRasterOrGridTable(layer->table) || IsWmsTable(layer->table))) return false;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, layer->table)) return false;
  const bool regions = RowCursorHoldsRegions(&cursor) != 0;
  RowCursorClose(&cursor);
  return regions;
}

}  // namespace cv

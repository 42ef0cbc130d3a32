// Drawing the layer of a raster table in a map window: the part of the image the painted
// device rectangle shows, clipped to the image; where that part lands on the device; the
// display settings the layer draws with; and, when the image's system is not the map's, the
// warp mesh that carries every device pixel to its image position. The raster engine draws
// the pixels (raster_images.h).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

namespace {

// The settings' colour as the engine compares it: lowest and third bytes exchanged.
std::uint32_t EngineColour(std::uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

int DrawRasterLayerIn(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                      LayerRecord *layer) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !device || !target || !layer || !layer->table) return 0;
  RasterTableRecord *record = GetTableRasterRecord(layer->table);
  if (!record) return 0;
  if (record->kind == kRasterWms) return GetWmsTableHooks().draw(window, display, device, target, layer);
  if (!record->image) return 0;
  const RasterDisplaySettings *settings = LayerRasterDisplay(layer);
  DisplayContext ctx;
  InitCoordTransform(&ctx, display ? display : &map->cs, &layer->tableCs);
  RasterLayerPlan plan;
  if (!PlanRasterLayerDrawing(&ctx, record->width, record->height, device, &plan)) return 1;

  SetRasterTransparency(record->image, settings ? settings->transparency : 0,
                        settings ? settings->transparentColour : 0);
  RasterWarpMesh *identity = nullptr;
  IntRect destination = plan.destination;
  const RasterWarpMesh *mesh = ChooseRasterLayerMesh(&ctx, plan, map->rasterReprojection, map->rasterResampling,
                                                     device, layer, &identity, &destination);
  if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) {
    DeleteRasterWarpMesh(identity);
    return 1;
  }
  const int ok = DrawRasterImage(record->image, &plan.source, window, target, &destination, 0,
                                 EngineColour(settings ? settings->transparentColour : 0), mesh,
                                 RasterWarpMeshVertices(mesh), settings ? settings->grey : 0,
                                 GetRasterContrast(settings), GetRasterBrightness(settings),
                                 GetRasterAlpha(settings));
  DeleteRasterWarpMesh(identity);
  return ok ? 1 : 0;
}

int DrawRasterLayer(FwObject window, const IntRect *device, FwObject target, LayerRecord *layer) {
  return DrawRasterLayerIn(window, nullptr, device, target, layer);
}

}  // namespace cv

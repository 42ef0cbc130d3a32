// Drawing a WMS layer in a map window: the part of the layer's bounds the painted device
// rectangle shows is fetched as one image of as many device pixels as that part covers (or
// reused when the layer's last image was fetched for exactly that extent and size) and drawn
// over it by the raster engine with the layer's display settings. In the map of the table's
// own system the image lands pixel for pixel; in a map of another system it goes through the
// warp mesh raster layers are drawn with, the fetched image's pixels standing for the image
// pixels of a raster table.
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "tables/table_record.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "webservices/wms/wms_runtime.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

namespace {

// The settings' colour as the engine compares it: lowest and third bytes exchanged.
std::uint32_t EngineColour(std::uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

struct FetchedImage {
  RasterTableRecord *record;
  RasterImageState *saved;
  ~FetchedImage() {
    if (record->image) CloseRasterImage(record);
    record->image = saved;
  }
};

}  // namespace

int DrawWmsLayer(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                 LayerRecord *layer) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !device || !target || !layer || !layer->table) return 0;
  RasterTableRecord *record = GetTableRasterRecord(layer->table);
  WmsRuntime *runtime = record && record->kind == kRasterWms ? record->wms : nullptr;
  // A table whose request did not load (a failed reload of its settings) draws nothing until
  // it is opened again; that is no failure of the drawing.
  if (!runtime || !runtime->request) return 1;
  const CoordSys &cs = layer->tableCs;
  const CoordSys &shown = display ? *display : map->cs;
  WmsImageFrame frame;
  if (!PlanWmsImageFrame(&shown, &cs, runtime, device, &frame)) return 1;
  const DblRect view = frame.extent;
  IntRect destination = frame.destination;
  const bool warped = frame.warped;
  char path[kMaxPath];
  if (!SetWmsLayerRequest(layer, runtime, path, sizeof path)) return 0;
  int width = destination.x2 - destination.x1, height = destination.y2 - destination.y1;
  if (!FetchWmsImage(layer, path, &view, width, height, &width, &height)) return 0;
  if (width <= 0 || height <= 0) return 1;
  FetchedImage fetched{record, record->image};
  record->image = nullptr;
  if (!OpenRasterImage(path, record)) return 0;
  const RasterDisplaySettings *settings = LayerRasterDisplay(layer);
  SetRasterTransparency(record->image, settings ? settings->transparency : 0,
                        settings ? settings->transparentColour : 0);
  IntRect source{0, 0, width, height};
  const RasterWarpMesh *mesh = nullptr;
  RasterWarpMesh *identity = nullptr;
  if (warped) {
    // The image's pixels placed as a raster table's are: the same plan, the same mesh.
    const CoordSys image = FetchedImageSystem(cs, view, width, height);
    DisplayContext imageCtx;
    InitCoordTransform(&imageCtx, &shown, &image);
    RasterLayerPlan plan;
    if (!PlanRasterLayerDrawing(&imageCtx, width, height, device, &plan)) return 1;
    mesh = ChooseRasterLayerMesh(&imageCtx, plan, map->rasterReprojection, map->rasterResampling, device, layer,
                                 &identity, &destination);
    if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) {
      DeleteRasterWarpMesh(identity);
      return 1;
    }
    source = plan.source;
  }
  const int ok = DrawRasterImage(record->image, &source, window, target, &destination, 0,
                                 EngineColour(settings ? settings->transparentColour : 0), mesh,
                                 RasterWarpMeshVertices(mesh), settings ? settings->grey : 0,
                                 GetRasterContrast(settings), GetRasterBrightness(settings),
                                 GetRasterAlpha(settings));
  DeleteRasterWarpMesh(identity);
  return ok ? 1 : 0;
}

}  // namespace cv

// Drawing a WMS layer in a map window: the part of the layer's bounds the painted device
// rectangle shows is fetched as one image of that many device pixels (or reused when the
// layer's last image was fetched for exactly that extent and size) and drawn over it by the
// raster engine with the layer's display settings.
#include "display_transform.h"
#include "error_stack.h"
#include "table_record.h"
#include "map_window.h"
#include "raster_drawing.h"
#include "raster_images.h"
#include "raster_tables.h"
#include "wms_runtime.h"
#include "wms_tables.h"

namespace cv {

namespace {

constexpr unsigned kMsgWmsNotReprojected = 59631;  // ^0 the table

// The settings' colour as the engine compares it: lowest and third bytes exchanged.
std::uint32_t EngineColour(std::uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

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
  DisplayContext ctx;
  InitCoordTransform(&ctx, display ? display : &map->cs, &cs);
  // The image is fetched in the table's own system; warping it into another is not built
  // yet, and drawing it unwarped would put it in the wrong place.
  if (!CoordSysNeedsNoTransform(&ctx.first, &ctx.second, 0, 0)) {
    PostError(4, kMsgWmsNotReprojected, layer->table->name, nullptr);
    return 0;
  }
  IntRect world{};
  DisplayToWorldRect(device, &world, &ctx);
  DblRect view{};
  IntRectToCoords(&world, &view, &cs);
  DblRect bounds{};
  GetServiceLayerBounds(runtime, &bounds, &cs);
  IntersectDblRect(&view, &bounds);
  if (IsDblRectEmpty(&view)) return 1;
  IntRect back{};
  CoordsToIntRect(&view, &back, &cs);
  IntRect destination{};
  WorldToDisplayRect(&back, &destination, &ctx);
  IntersectIntRect(&destination, device);
  if (destination.x2 <= destination.x1 || destination.y2 <= destination.y1) return 1;
  char path[kMaxPath];
  if (!SetWmsLayerRequest(layer, runtime, path, sizeof path)) return 0;
  int width = destination.x2 - destination.x1, height = destination.y2 - destination.y1;
  if (!FetchWmsImage(layer, path, &view, width, height, &width, &height)) return 0;
  RasterImageState *saved = record->image;
  record->image = nullptr;
  if (!OpenRasterImage(path, record)) {
    record->image = saved;
    return 0;
  }
  const RasterDisplaySettings *settings = LayerRasterDisplay(layer);
  SetRasterTransparency(record->image, settings ? settings->transparency : 0,
                        settings ? settings->transparentColour : 0);
  const IntRect source{0, 0, width, height};
  const int ok = DrawRasterImage(record->image, &source, window, target, &destination, 0,
                                 EngineColour(settings ? settings->transparentColour : 0), nullptr, nullptr,
                                 settings ? settings->grey : 0, GetRasterContrast(settings),
                                 GetRasterBrightness(settings), GetRasterAlpha(settings));
  CloseRasterImage(record);
  record->image = saved;
  return ok ? 1 : 0;
}

}  // namespace cv

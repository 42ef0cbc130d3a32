// What the map window's drawing needs of the raster layer above it: drawing the layer of a
// raster table (an image, a grid or a web map) and freeing what such a layer keeps. Without
// the hooks a raster layer draws nothing and its drawing counts as failed.
#pragma once

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

struct CoordSys;
struct LayerRecord;

struct MapRasterDrawHooks {
  // Draws the layer into target over the device rectangle through the display system (the
  // map's view fitted into the target): 1 drawn or nothing to draw, 0 failed.
  int (*drawRasterLayer)(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                         LayerRecord *layer) = nullptr;
  // Frees what the layer keeps of its drawing (its warp mesh) when the layer is freed.
  void (*freeLayerDrawing)(LayerRecord *layer) = nullptr;
};
void SetMapRasterDrawHooks(const MapRasterDrawHooks &hooks);
const MapRasterDrawHooks &GetMapRasterDrawHooks();
// Whether the layer shows a raster table.
bool IsRasterLayer(const LayerRecord *layer);

}  // namespace cv

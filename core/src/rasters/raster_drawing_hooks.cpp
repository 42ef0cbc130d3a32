// What raster layer drawing installs: the map window's drawing of raster layers and the
// freeing of a layer's warp mesh with the layer.
#include "windows/map/map_raster_drawing.h"
#include "rasters/raster_drawing.h"

namespace cv {

void InstallRasterDrawingHooks() {
  MapRasterDrawHooks hooks;
  hooks.drawRasterLayer = &DrawRasterLayerIn;
  hooks.freeLayerDrawing = &FreeRasterWarpMesh;
  SetMapRasterDrawHooks(hooks);
}

}  // namespace cv

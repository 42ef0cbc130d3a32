// Which handler serves a grid file. The grid engine reports, for each grid it opens, the file
// name of the module whose code reads it (CvGridRaster.handler); the engine's own module name
// (CV_GRID_ENGINE_MODULE_NAME, "cvgrid.so") stands where the grid engine's native handler's
// name stood, and compares without regard to letter case. Grids read through GDAL's drivers
// name GDAL's library, so every grid GDAL opens counts as served by another handler.
#include <cstring>
#include <string>

#include "rasters/grid_engine.h"
#include "foundation/mbstring.h"
#include "rasters/raster_images.h"

namespace cv {

int CompareGridHandlerName(const char *moduleFileName) {
  if (!moduleFileName) return 1;
  // The file name alone: base name and extension.
  const char *slash = std::strrchr(moduleFileName, '/');
  const char *name = slash ? slash + 1 : moduleFileName;
  const int c = CompareNoCase(name, kGridEngineLibraryName);
  // Only the low 16 bits answer; a difference must not vanish in them.
  if (c == 0) return 0;
  return c < 0 ? -1 : 1;
}

int IsGridOfOtherHandler(const char *path) {
  GridEngine *engine = GetGridEngine();
  if (!engine || !path || !path[0]) return 0;
  CvGridHandle handle = nullptr;
  if (!engine->ops->openGrid(path, nullptr, &handle) || !handle) return 0;
  CvGridRaster *raster = nullptr;
  int result = 0;
  if (engine->ops->getRasterHandle(handle, &raster) && raster)
    result = static_cast<std::int16_t>(CompareGridHandlerName(raster->handler));
  engine->ops->closeGrid(&handle);
  return result;
}

}  // namespace cv

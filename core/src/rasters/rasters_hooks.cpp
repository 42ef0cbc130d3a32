// What the raster layer installs: the open dialog's raster and grid patterns, from the
// raster engine's supported formats; the raster tables' hooks (raster_table_hooks.cpp); the
// map window's drawing of raster layers (raster_drawing_hooks.cpp); the Info tool's grid
// cell values (grid_info_values.cpp); the Relief Shade statement (relief_shade_statement.cpp).
#include "dialogs/file_dialogs.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/relief_shading.h"

namespace cv {

void InstallRastersHooks();
// The image registration and adjustment windows and menu commands 413 and 414.
void InstallImageWindows();
void InstallRasterDrawingHooks();
// The Info tool's grid cell values (grid_info_values.cpp).
void InstallGridInfoValues();

namespace {

// Quiet: without an engine the dialog falls back to its own list.
bool EnginePatterns(int grids, char *buffer, int size) {
  RasterEngine *e = GetRasterEngine();
  if (!e || !e->ops || !e->ops->fileFilter || !buffer || size <= 0) return false;
  return e->ops->fileFilter(grids, buffer, size < CV_RASTER_FILTER_MAX ? size : CV_RASTER_FILTER_MAX) != 0;
}

}  // namespace

void InstallRastersHooks() {
  SetRasterPatternSource(EnginePatterns);
  InstallRasterTableHooks();
  InstallImageWindows();
  InstallRasterDrawingHooks();
  InstallReliefShadeStatement();
  InstallGridInfoValues();
}

}  // namespace cv

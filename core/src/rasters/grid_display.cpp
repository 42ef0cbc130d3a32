// How a grid table shows: its cells without value (kept in the table's display block and
// handed to the grid engine, whose change the table's image then takes), its colouring mode
// and its relief shading.
#include "rasters/grid_engine.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"

namespace cv {

int ApplyGridNullDisplay(RasterTableRecord *record, int transparent, std::uint32_t gridColour) {
  if (!record) return 0;
  // The grid engine's colours are colour numbers already (0x00RRGGBB): kept as they are.
  record->display.transparentColour = gridColour & 0xFFFFFFu;
  record->display.colourSet = 1;
  if (!transparent) {
    record->display.transparency = 0;
    SetGridNullColor(record->image, gridColour);
  } else {
    record->display.transparency = 1;
    SetGridNullTransparent(record->image);
  }
  return 1;
}

// A new colouring mode draws the grid's own colours as they are: the display block's
// adjustments go back to their defaults.
int SetTableGridDisplayMode(TableRecord *table, int mode) {
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record) return 0;
  const int ok = SetGridDisplayMode(record->image, mode);
  record->display.grey = 0;
  record->display.brightness = 50;
  record->display.contrast = 50;
  record->display.alpha = 255;
  return ok;
}

int ShowTableGridHillshade(TableRecord *table, int flag) {
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record) return 0;
  // Kept also while the grid has no shades yet, for the Relief Shade that makes them.
  record->reliefAsked = flag != 0;
  return ShowGridHillshade(record->image, flag);
}

bool IsTableGridHillshadeShown(TableRecord *table) {
  GridEngine *engine = GetGridEngine();
  const CvGridHandle grid = table ? GetTableGridHandle(table) : nullptr;
  CvGridRaster *raster = nullptr;
  return engine && engine->ops && grid && engine->ops->getRasterHandle(grid, &raster) && raster &&
         raster->showHillshade;
}

bool IsTableGridReliefAsked(TableRecord *table) {
  const RasterTableRecord *record = table ? GetTableRasterRecord(table) : nullptr;
  return record && record->kind == kRasterGrid && (record->reliefAsked || IsTableGridHillshadeShown(table));
}

}  // namespace cv

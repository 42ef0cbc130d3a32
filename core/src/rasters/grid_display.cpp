// The display of a grid table's cells without value: kept in the table's display block and
// handed to the grid engine, whose change the table's image then takes.
#include "grid_engine.h"
#include "raster_tables.h"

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

}  // namespace cv

// The Inflect clause a workspace writes for a grid layer: the grid's colour inflections as
// the grid engine holds them (those of the file, or those a Set Map Layer ... Inflect gave),
// by value, so that running the workspace draws the same colours.
#include <cstdio>
#include <cstring>
#include <string>

#include "rasters/grid_engine.h"
#include "rasters/raster_tables.h"
#include "tables/table_versions.h"
#include "windows/map/map_window_writer.h"

namespace cv {

bool BuildGridInflectClause(TableRecord *table, std::string *out) {
  if (!table || !out || !IsGridTable(table)) return false;
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record || !record->image) return false;
  unsigned char block[kGridBlockSize] = {};
  if (!GetGridInflectionBlock(record->image, block)) return false;
  std::uint16_t count = 0;
  std::memcpy(&count, block, 2);
  if (count == 0 || count > kGridBlockMaxInflections) return false;
  std::string text = "    Inflect " + std::to_string(count) + " At\n";
  for (int i = 0; i < count; ++i) {
    double value = 0;
    std::memcpy(&value, block + 8 + 8 * i, 8);
    const unsigned char *bgr = block + kGridBlockColoursAt + 4 * i;
    char line[96];
    std::snprintf(line, sizeof line, "      RGB(%d, %d, %d) : %.17g\n", bgr[2], bgr[1], bgr[0], value);
    text += line;
  }
  text += "    Round 0 # Use 3 #\n";
  RequireWorkspaceVersion(550);
  *out = text;
  return true;
}

}  // namespace cv

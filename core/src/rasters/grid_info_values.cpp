// The Info tool's value of a grid layer's cell: the click through the layer's transform gives
// the grid's pixel, whose cell the table's kept grid reads.
#include <cmath>
#include <cstdio>

#include "coordsys/display_transform.h"
#include "rasters/grid_files.h"
#include "windows/tool_windows/info_window.h"
#include "windows/map/map_window.h"
#include "tables/table_versions.h"
#include "foundation/value.h"

namespace cv {

namespace {

int GridCellTextAt(FwObject window, LayerRecord *layer, const IntPoint *point, char *text, int size) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !layer || !layer->table || !point || !text || size <= 0 || !IsGridTable(layer->table)) return -1;
  CCVReadOnlyGrid *grid = TableOpenGrid(layer->table);
  if (!grid) return -1;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  // The pixel's centre of the client point; the grid's pixels are its cells.
  DblPoint at{point->x + 0.5, point->y + 0.5};
  DisplayToWorldPointsF(&at, &at, &ctx, 1);
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return 0;
  const double column = std::floor(at.x), row = std::floor(at.y);
  if (column < 0 || row < 0 || column >= grid->Columns() || row >= grid->Rows()) return 0;
  Value v{};
  if (!grid->GetCellValue(static_cast<int>(column), static_cast<int>(row), &v)) return 0;
  ValueToTextCore(&v, text, size, -1, 1);
  return 1;
}

}  // namespace

void InstallGridInfoValues() { SetInfoGridCellText(GridCellTextAt); }

}  // namespace cv

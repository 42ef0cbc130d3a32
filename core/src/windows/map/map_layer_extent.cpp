// The extent of a layer's objects in the map's coordinates, for Zoom Entire and the map's
// first view. A layer in the map's own system answers its table's bounds. A layer
// reprojected on the fly answers the bounds of its objects' converted nodes (the
// coordinate-system layer's converted extent, object_extent.h): the converted outline of
// the table's bounds can be far larger than the objects, and the view should fit what is
// drawn. The nodes are what the drawing converts too, so this costs no more than one
// drawing of the layer.
//
// A world map in a cylinder or a pseudo-cylinder spans one turn about its central meridian
// and draws a longitude/latitude object there, moved by whole turns, and one that passes the
// meridian opposite the central one on both sides of it: the extent is of the objects as
// drawn, within the map's turn.
#include "windows/map/map_window.h"

#include <cmath>

#include "coordsys/object_extent.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "render/object_drawing.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

// The turn of longitude in a longitude/latitude table's grid, negative when the grid runs
// west; 0 when the table is not in longitude and latitude.
std::int64_t GridTurn(const CoordSys *tableCs) {
  if (tableCs->projectionType != kProjLongLat) return 0;
  const DblPoint degrees[2] = {{0, 0}, {90, 0}};
  IntPoint grid[2];
  CoordsToIntPoints(degrees, grid, tableCs, 2);
  return 4 * (std::int64_t(grid[1].x) - grid[0].x);
}

}  // namespace

bool ReprojectedObjectsExtent(const MapWindowRecord *map, TableRecord *table, const CoordSys *tableCs,
                              DblRect *out) {
  RowCursor cursor;
  if (!table || !RowCursorOpen(&cursor, table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return false;
  }
  const std::int64_t turn = MapMovesObjectsOntoItsTurn(map->cs.projectionType) ? GridTurn(tableCs) : 0;
  const double lon0 = map->cs.originLongitude;
  DblRect box{};
  SetEmptyDblRect(&box);
  bool found = false, acrossTheCut = false;
  ConvertedExtentScratch scratch;
  while (RowCursorNext(&cursor, 1, o)) {
    if (turn && std::isfinite(lon0)) {
      // The turns the object lies away from the map's, and whether it passes the cut.
      const IntPoint corners[2] = {{o->mbr.x1, o->mbr.y1}, {o->mbr.x2, o->mbr.y2}};
      DblPoint at[2];
      IntPointsToCoords(corners, at, tableCs, 2);
      const double west = std::min(at[0].x, at[1].x), east = std::max(at[0].x, at[1].x);
      const double k = std::floor((west - (lon0 - 180)) / 360);
      const std::int64_t dx = std::int64_t(k) * std::llabs(turn);
      if (k != 0 && std::fabs(k) < 4 && dx > INT32_MIN && dx < INT32_MAX)
        OffsetObject(o, std::int32_t(turn > 0 ? -dx : dx), 0);
      if (east - 360 * k > lon0 + 180 + 1e-7) acrossTheCut = true;
    }
    if (ExtendConvertedObjectExtent(o, tableCs, &map->cs, 0, &box, &scratch)) found = true;
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  if (found && acrossTheCut) {
    // An object drawn on both sides of the cut: the map's whole turn, no more.
    DblPoint edges[2] = {{lon0 - 180, 0}, {lon0 + 180, 0}};
    GeographicToPreAffine(edges, edges, &map->cs, 2, &tableCs->params.datum);
    if (std::isfinite(edges[0].x) && std::isfinite(edges[1].x)) {
      box.x1 = std::min(edges[0].x, edges[1].x);
      box.x2 = std::max(edges[0].x, edges[1].x);
    }
  }
  if (found) *out = box;
  return found;
}

}  // namespace cv

// The extent of a layer's objects in the map's coordinates, for Zoom Entire and the map's
// first view. A layer in the map's own system answers its table's bounds. A layer
// reprojected on the fly answers the bounds of its objects' converted nodes (the
// coordinate-system layer's converted extent, object_extent.h): the converted outline of
// the table's bounds can be far larger than the objects, and the view should fit what is
// drawn. The nodes are what the drawing converts too, so this costs no more than one
// drawing of the layer.
#include "windows/map/map_window.h"
#include "coordsys/object_extent.h"
#include "objects/object_record.h"
#include "tables/rows/row_fetch.h"

namespace cv {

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
  DblRect box{};
  SetEmptyDblRect(&box);
  bool found = false;
  ConvertedExtentScratch scratch;
  while (RowCursorNext(&cursor, 1, o))
    if (ExtendConvertedObjectExtent(o, tableCs, &map->cs, 0, &box, &scratch)) found = true;
  FreeObject(&handle);
  RowCursorClose(&cursor);
  if (found) *out = box;
  return found;
}

}  // namespace cv

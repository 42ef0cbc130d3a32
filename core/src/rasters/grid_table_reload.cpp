// A grid table open while its grid is made again: the new grid and .TAB, written whole under
// the names of a table's replacement files, take the place of the old ones as a table copy's
// do, and the table reads its grid anew, its layers kept. A failure at any step leaves the
// old files and the table as they were; a kill leaves what the next open makes whole.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_files.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/mbstring.h"
#include "tables/table_record.h"
#include "tables/structure/table_structure.h"
#include "foundation/vfile.h"

namespace cv {

TableRecord *FindOpenTableOfFile(const char *gridPath, const char *tabPath) {
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      for (int m = 0; m < t->memberCount; ++m) {
        TableStorage *s = t->members[m];
        if (!s) continue;
        char p[kMaxPath];
        if (s->tabFile && VFileGetPath(s->tabFile, p) >= 0 && StringsEqualNoCase(p, tabPath)) return t;
        if (s->source.file && VFileGetPath(s->source.file, p) >= 0 && StringsEqualNoCase(p, gridPath)) return t;
      }
    }
  }
  return nullptr;
}

int ReloadOpenGridTable(TableRecord *table, const std::vector<std::string> &news,
                        const std::vector<std::string> &goes, const char *gridPath, const char *tabPath,
                        const CoordSys &cs, const ControlPoint *corners, int count) {
  // Refused before any move: the new files go.
  auto refuse = [&news]() {
    for (const std::string &n : news) std::remove(n.c_str());
    return 0;
  };
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record || record->kind != kRasterGrid || table->memberCount < 1 || !table->members[0] || count < 3)
    return refuse();
  TableStorage *storage = table->members[0];
  // The new cells' tie to the coordinates, checked before anything changes.
  ControlPointSetup *setup = NewControlPointSetup();
  if (!setup) return refuse();
  setup->points = new ControlPoint[count];
  std::memcpy(static_cast<void *>(setup->points), corners, sizeof(ControlPoint) * count);
  setup->count = static_cast<std::int16_t>(count);
  setup->cs = cs;
  setup->flags = record->setup ? (record->setup->flags & kControlPointsDegrees) : 0;
  UpdateControlPointTransform(setup);
  if (!(setup->flags & kControlPointsTransformValid)) {
    FreeControlPointSetup(setup);
    return refuse();
  }
  const std::string grid = gridPath;
  ReleaseRasterRecordGrid(record);
  CloseRasterImage(record);
  // The old files aside, the new ones in their place, the .TAB last: a process killed on the
  // way leaves what the next open of the table makes whole again.
  const bool moved = MoveInTableFiles(tabPath, news, goes) != 0;
  RasterImageInfo info;
  if (moved && OpenRasterImage(grid.c_str(), record) && GetRasterImageInfo(record->image, &info)) {
    FinishTableFileMove(tabPath, news, 1);
    FreeControlPointSetup(record->setup);
    record->setup = setup;
    record->width = info.width;
    record->height = info.height;
    record->bits = info.bitsPerPixel;
    const IntRect pixels{0, 0, info.width, info.height};
    SetObjectStoreCoordSys(&storage->objects, &setup->cs);
    SetObjectStoreExtent(&storage->objects, &pixels);
    SetObjectStoreBounds(&storage->objects, &pixels);
    return 1;
  }
  // The old grid back in its place and open again.
  if (record->image) CloseRasterImage(record);
  if (moved) FinishTableFileMove(tabPath, news, 0);
  FreeControlPointSetup(setup);
  ClearErrors();
  OpenRasterImage(grid.c_str(), record);
  return 0;
}

}  // namespace cv

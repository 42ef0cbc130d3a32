// Opening and closing the image of a raster table (raster_tables.h).
#include "error_stack.h"
#include "open_tables.h"
#include "raster_tables.h"
#include "table_record.h"

namespace cv {

int OpenRasterTableData(const char *path, TableStorage *storage, RasterTableRecord *record) {
  (void)path;
  (void)record;
  PostError(4, kMsgTableKindNotAvailable, storage ? storage->name : "", "raster images");
  return 0;
}

void CloseRasterTableData(RasterTableRecord *record) {
  if (!record) return;
  FreeControlPointSetup(record->setup);
  delete record;
}

}  // namespace cv

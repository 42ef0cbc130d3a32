// Opening and closing the image of a raster table (raster_tables.h). A raster table's
// object coordinates are image pixels: its object store holds no objects and has the pixel
// rectangle as extent and bounds, in the coordinate system whose affine part maps pixels
// to coordinates.
#include "foundation/error_stack.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "tables/table_record.h"
#include "webservices/wms/wms_tables.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The pixel of a RasterStyle 5 request: x in the low half of the value, y in the high half.
IntPoint RequestedPixel(std::int32_t position) {
  const auto v = static_cast<std::uint32_t>(position);
  return IntPoint{static_cast<std::int32_t>(v & 0xFFFFu), static_cast<std::int32_t>(v >> 16)};
}

// A WMS table: its runtime loads the description file; its object store holds the layer's
// bounds in the table's coordinate system (no pixels: the image changes with every view).
int OpenWmsTableData(const char *path, TableStorage *storage, RasterTableRecord *record) {
  const WmsTableHooks &wms = GetWmsTableHooks();
  if (!wms.connect(path, &record->wms)) {
    wms.close(&record->wms);
    return 0;
  }
  CoordSys cs = record->setup->cs;
  cs.flags &= ~(kCsHasRecordAffine | kCsDisplay);
  record->setup->cs = cs;
  DblRect bounds{};
  wms.bounds(record->wms, &bounds, &cs);
  IntRect extent{};
  CoordsToIntRect(&bounds, &extent, &cs);
  if (!InitObjectStore(&storage->objects, kStoreBoundsOnly, storage, &cs, 0, 0, nullptr)) {
    wms.close(&record->wms);
    return 0;
  }
  SetObjectStoreExtent(&storage->objects, &extent);
  SetObjectStoreBounds(&storage->objects, &extent);
  RasterDisplaySettings &d = record->display;
  d.transparency = wms.background(record->wms, &d.transparentColour);
  d.colourSet = 1;
  d.pixelRequest = 0;
  record->width = extent.x2 - extent.x1;
  record->height = extent.y2 - extent.y1;
  record->bits = 24;
  return 1;
}

}  // namespace

int OpenRasterTableData(const char *path, TableStorage *storage, RasterTableRecord *record) {
  if (!path || !storage || !record || !record->setup) return 0;
  if (record->kind == kRasterWms) return OpenWmsTableData(path, storage, record);
  if (!OpenRasterImage(path, record)) return 0;
  RasterImageInfo info;
  if (!GetRasterImageInfo(record->image, &info)) {
    CloseRasterImage(record);
    return 0;
  }
  record->width = info.width;
  record->height = info.height;
  record->bits = info.bitsPerPixel;
  RasterDisplaySettings &d = record->display;
  if (d.pixelRequest && !d.colourSet) {
    const IntPoint at = RequestedPixel(d.pixelPosition);
    std::uint32_t colour = 0;
    if (at.x < info.width && at.y < info.height && GetRasterPixelColor(record->image, &at, &colour)) {
      d.transparentColour = colour;
      d.colourSet = 1;
      d.pixelRequest = 0;
    }
  }
  const ControlPointSetup *setup = record->setup;
  unsigned message = 0;
  if (setup->count < 3) message = kMsgRasterTooFewPoints;
  else if (!(setup->flags & kControlPointsTransformValid)) message = kMsgRasterNoTransform;
  if (message) {
    PostError(4, message, storage->name, nullptr);
    CloseRasterImage(record);
    return 0;
  }
  const IntRect pixels{0, 0, info.width, info.height};
  if (!InitObjectStore(&storage->objects, kStoreBoundsOnly, storage, &setup->cs, 0, 0, nullptr)) {
    CloseRasterImage(record);
    return 0;
  }
  SetObjectStoreExtent(&storage->objects, &pixels);
  SetObjectStoreBounds(&storage->objects, &pixels);
  return 1;
}

void CloseRasterTableData(RasterTableRecord *record) {
  if (!record) return;
  if (record->kind == kRasterWms) GetWmsTableHooks().close(&record->wms);
  else if (record->image) CloseRasterImage(record);
  FreeControlPointSetup(record->setup);
  delete record;
}

}  // namespace cv

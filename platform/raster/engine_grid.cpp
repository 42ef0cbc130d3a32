// Grid images: the grid engine's raster object made into an image of this engine. The grid's
// file is opened here again for its values (read-only); its colours come from the record's
// inflections, taken at each prepare, so drawing never touches the grid engine's record.
#include "platform/raster/engine_grid.h"

#include <gdal.h>

#include <set>

#include "platform/raster/engine_image.h"
#include "platform/raster/raster_engine_abi.h"

namespace cv::raster {

namespace {

const std::int32_t kProvider = CV_RASTER_GRID_PROVIDER_TAG;

std::set<const void *> &Attached() {
  static std::set<const void *> images;
  return images;
}

int g_gridError = CV_RASTER_OK;

EngineImage *AttachedImage(void **slot) {
  if (!slot || !IsGridImage(*slot)) {
    g_gridError = CV_RASTER_ERROR_ARGUMENT;
    return nullptr;
  }
  return static_cast<EngineImage *>(*slot);
}

}  // namespace

bool IsGridImage(const void *image) { return image && Attached().count(image) != 0; }

int LastGridError() { return g_gridError; }

int32_t GridProvider(void **provider) {
  if (!provider) return 0;
  *provider = const_cast<std::int32_t *>(&kProvider);
  return 1;
}

int32_t AttachGrid(void **slot) {
  g_gridError = CV_RASTER_ERROR_ARGUMENT;
  if (!slot || !*slot || IsGridImage(*slot)) return 0;
  const auto *raster = static_cast<const CvGridRaster *>(*slot);
  if (raster->tag != CV_GRID_RASTER_TAG || raster->columns <= 0 || raster->rows <= 0) return 0;
  int error = CV_RASTER_OK;
  EngineImage *im = OpenEngineImage(raster->path, &error);
  if (!im) {
    g_gridError = error;
    return 0;
  }
  if (im->width != raster->columns || im->height != raster->rows) {
    // Not the file the grid engine read.
    CloseEngineImage(im);
    g_gridError = CV_RASTER_ERROR_OPEN;
    return 0;
  }
  // The first band's numbers, whatever the file's own colours say.
  im->grid = true;
  im->gridRaster = raster;
  im->type = CV_RASTER_TYPE_RGB;
  im->stretch = true;
  im->readCount = 1;
  im->bandMap[0] = im->bandMap[1] = im->bandMap[2] = 1;
  im->bandMap[3] = 0;
  im->palette = im->palette && raster->type == CV_GRID_CLASSIFIED;
  im->gridColouring.float32 = GDALGetRasterDataType(GDALGetRasterBand(im->dataset, 1)) == GDT_Float32;
  try {
    Attached().insert(im);
  } catch (...) {
    CloseEngineImage(im);
    g_gridError = CV_RASTER_ERROR_TOO_LARGE;
    return 0;
  }
  *slot = im;
  g_gridError = CV_RASTER_OK;
  return 1;
}

int32_t PrepareGrid(void **slot) {
  EngineImage *im = AttachedImage(slot);
  if (!im) return 0;
  if (!im->gridRaster || !im->dataset) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  const CvGridRaster &r = *im->gridRaster;
  double low = r.minimum, high = r.maximum;
  if (!r.rangeValid) {
    // A grid too large for the grid engine's scan: GDAL's estimate serves the default colours.
    QuietGdal quiet;
    double mm[2] = {0, 0};
    if (GDALComputeRasterMinMax(GDALGetRasterBand(im->dataset, 1), TRUE, mm) == CE_None) {
      low = mm[0];
      high = mm[1];
    } else {
      low = high = 0;
    }
  }
  // The shading while it is shown, taken again at each prepare (a new run rewrites its file).
  if (im->shadeDataset) {
    QuietGdal quiet;
    GDALClose(im->shadeDataset);
    im->shadeDataset = nullptr;
  }
  if (r.showHillshade && r.shadePath[0]) {
    QuietGdal quiet;
    im->shadeDataset = GDALOpenEx(r.shadePath, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (im->shadeDataset && (GDALGetRasterXSize(im->shadeDataset) != im->width ||
                             GDALGetRasterYSize(im->shadeDataset) != im->height ||
                             GDALGetRasterCount(im->shadeDataset) < 1)) {
      GDALClose(im->shadeDataset);
      im->shadeDataset = nullptr;
    }
  }
  try {
    im->gridColouring.Take(r, low, high);
  } catch (...) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return 0;
  }
  im->lastError = CV_RASTER_OK;
  return 1;
}

int32_t BeginGridChange(void **slot) { return AttachedImage(slot) ? 1 : 0; }
int32_t EndGridChange(void **slot) { return AttachedImage(slot) ? 1 : 0; }

int32_t ReleaseGrid(void **slot) {
  EngineImage *im = AttachedImage(slot);
  if (!im) return 0;
  im->gridRaster = nullptr;
  if (im->shadeDataset) {
    QuietGdal quiet;
    GDALClose(im->shadeDataset);
    im->shadeDataset = nullptr;
  }
  if (im->dataset) {
    QuietGdal quiet;
    GDALClose(im->dataset);
    im->dataset = nullptr;
  }
  return 1;
}

int32_t DetachGrid(void *image) {
  if (!IsGridImage(image)) {
    g_gridError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  Attached().erase(image);
  CloseEngineImage(static_cast<EngineImage *>(image));
  return 1;
}

}  // namespace cv::raster

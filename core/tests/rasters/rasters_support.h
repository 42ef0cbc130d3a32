// Helpers of the raster image tests: the test images and references, and the engine's
// own table of operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/raster_engine_abi.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"

namespace rastertest {

// A file of core/tests/rasters/data.
std::string DataPath(const std::string &name);
// The words of each line of a reference list in data/.
std::vector<std::vector<std::string>> ReferenceLines(const std::string &name);
// The raster engine library's operations (the engine is loaded through the binding).
const CvRasterEngine *EngineOps();

// An image opened through the binding, closed at the end of the scope.
struct OpenImage {
  cv::RasterTableRecord record;
  int result = 0;
  explicit OpenImage(const std::string &path, int mode = 0);
  ~OpenImage();
  OpenImage(const OpenImage &) = delete;
  OpenImage &operator=(const OpenImage &) = delete;
  cv::RasterImageState *state() const { return record.image; }
};

// The image drawn by the engine: source rectangle into w x h ARGB pixels.
std::vector<std::uint32_t> Render(cv::RasterImageState *state, CvRasterRect source, int w, int h,
                                  int resampling = CV_RASTER_NEAREST, int *result = nullptr);

}  // namespace rastertest

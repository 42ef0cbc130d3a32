// Grid images of the raster engine: the operations 21..26 and 31 (raster_engine_abi.h).
#pragma once

#include <cstdint>

namespace cv::raster {

struct EngineImage;

int32_t GridProvider(void **provider);
int32_t AttachGrid(void **slot);
int32_t ReleaseGrid(void **slot);
int32_t PrepareGrid(void **slot);
int32_t BeginGridChange(void **slot);
int32_t EndGridChange(void **slot);
int32_t DetachGrid(void *image);
// True for an image handle attached as a grid and not yet detached.
bool IsGridImage(const void *image);
// The error of the last grid operation that had no image to keep it.
int LastGridError();

}  // namespace cv::raster

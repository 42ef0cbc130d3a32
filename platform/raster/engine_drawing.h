// Drawing an image of the raster engine into a caller's ARGB buffer.
#pragma once

#include "platform/raster/engine_image.h"

namespace cv::raster {

// 1 when drawn; 0 with the image's last error set (CV_RASTER_ERROR_STOPPED when the break
// callback stopped it; what was drawn so far stays in the buffer).
int DrawEngineImage(EngineImage *image, const CvRasterDrawRequest *request);

}  // namespace cv::raster

// Drawing an image of the raster engine into a caller's ARGB buffer.
#pragma once

#include "platform/raster/engine_image.h"

namespace cv::raster {

// 1 when drawn; 0 with the image's last error set (CV_RASTER_ERROR_STOPPED when the break
// callback stopped it; what was drawn so far stays in the buffer).
int DrawEngineImage(EngineImage *image, const CvRasterDrawRequest *request);

// The image position (x, y, in image pixels) of the device point (px, py) through the mesh;
// false outside the mesh.
bool MeshSourcePoint(const CvRasterWarpMesh &mesh, const double *vertices, double px, double py,
                     double *x, double *y);

}  // namespace cv::raster

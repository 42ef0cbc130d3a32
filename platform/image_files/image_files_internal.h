// Inside the image file layer only: the writers WriteImageFile chooses among.
#pragma once

#include "platform/image_files/image_files.h"

namespace cv {

// PNG through libpng (RGB, or RGBA for pixels with their opacity; eight bits a sample, the
// resolution in the pHYs chunk);
// kImageLibraryMissing in *libraryError when libpng cannot be opened (PngFailure says why).
int WritePngFile(const char *path, const ImagePixels &image, int *libraryError);
const char *PngFailure();
// Photoshop files, written here.
int WritePsdFile(const char *path, const ImagePixels &image);
// The formats of GDAL's raster drivers; kImageLibraryMissing in *libraryError when GDAL
// cannot be opened (GdalFailure says why).
int WriteGdalImageFile(const char *path, ImageFileFormat format, const ImagePixels &image,
                       const ImageGeoreference *geo, int *libraryError);
const char *GdalFailure();

// Resolutions the GDAL drivers of these formats leave out, stamped into the written file.
int StampJpegResolution(const char *path, double x, double y);
int StampBmpResolution(const char *path, double x, double y);

}  // namespace cv

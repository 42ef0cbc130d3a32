// The choice of writer by format: PNG and Photoshop files are written without GDAL, so
// the commonest save never opens GDAL's tree of libraries.
#include "platform/image_files/image_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/image_files/image_files_internal.h"

namespace cv {

namespace {
// The writer whose library was missing last.
const char *(*g_missingLibrary)() = &GdalFailure;
}  // namespace

int WriteImageFile(const char *path, ImageFileFormat format, const ImagePixels &image,
                   const ImageGeoreference *geo, int *libraryError) {
  int error = 0;
  if (libraryError) *libraryError = 0;
  if (!path || !*path || !image.pixels || image.width < 1 || image.height < 1) return 0;
  if (image.alpha && format != kImagePng) return 0;
  if (format == kImagePsd) return WritePsdFile(path, image);
  const int ok = format == kImagePng ? WritePngFile(path, image, &error)
                                     : WriteGdalImageFile(path, format, image, geo, &error);
  if (error == kImageLibraryMissing) g_missingLibrary = format == kImagePng ? &PngFailure : &GdalFailure;
  if (libraryError) *libraryError = error;
  return ok;
}

const char *ImageLibraryFailure() { return g_missingLibrary(); }

void RemoveFailedImage(const char *path) {
  struct stat st;
  if (path && ::lstat(path, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path);
}

}  // namespace cv

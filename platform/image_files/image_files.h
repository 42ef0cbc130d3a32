// Raster image files written from pixels: BMP, GIF, the TIFF family (plain, LZW, CCITT G4,
// CMYK, GeoTIFF), JPEG and JPEG 2000 through GDAL's raster drivers (GDAL is opened on the
// first such write), PNG through libpng, and Photoshop files written here. The pixels are
// 0x00RRGGBB words, row after row (0xAARRGGBB for a PNG with transparency).
#pragma once

#include <cstdint>
#include <vector>

namespace cv {

enum ImageFileFormat : int {
  kImageBmp = 1,
  kImageGif,
  kImageTiff,
  kImageTiffLzw,
  kImageTiffG4,
  kImageTiffCmyk,
  kImageGeoTiff,
  kImageJpeg,
  kImageJp2,
  kImagePng,
  kImagePsd,
};

// Georeference of a GeoTIFF: either a pixel scale and one tie point, or three tie points;
// the coordinate system by its EPSG code (geographic or projected), 0 for none.
struct ImageGeoreference {
  bool threePoints = false;
  double pixel[3][2] = {};   // image pixel (i, j) of each tie point
  double world[3][2] = {};   // its map coordinates (x, y)
  int epsg = 0;
  bool geographic = false;
  char citation[304] = "";
};

// How the colours of a picture become an 8-bit palette image. The picture's own colours
// make the palette when there are at most 256 of them (nothing is dithered then); more are
// taken to a colour cube of 6 x 7 x 6 levels, the nearest level of each channel, or mixed
// from the levels around by an ordered (halftone) pattern or by error diffusion.
enum ImagePalette : int {
  kImagePaletteNone = 0,   // true colour where the format has it (GIF: nearest)
  kImagePaletteNearest,
  kImagePaletteHalftone,
  kImagePaletteErrorDiffusion,
};

struct ImagePixels {
  int width = 0, height = 0;
  const std::uint32_t *pixels = nullptr;  // width x height words, 0x00RRGGBB
  int strideWords = 0;                   // words from one row to the next
  double xResolution = 0, yResolution = 0;  // pixels per inch; 0 writes none
  // The words' top byte is each pixel's opacity (0 clear to 255 opaque, the colour not
  // premultiplied): PNG writes it as RGBA; the other formats have no such form and refuse it.
  bool alpha = false;
  // Other than none: the formats that hold palettes (BMP, GIF, PNG and the TIFFs but CMYK
  // and CCITT G4) are written as 8-bit palette images, reduced so. JPEG, JPEG 2000 and
  // Photoshop files stay true colour. GIF, which has only palettes, is reduced to the
  // nearest colours when none is asked.
  ImagePalette palette = kImagePaletteNone;
};

// The 8-bit palette image of the pixels: an index a pixel, row after row (width a row),
// and the palette's colours (at most 256, 0x00RRGGBB).
void ReducePalette(const ImagePixels &image, ImagePalette method, std::vector<std::uint8_t> *index,
                   std::vector<std::uint32_t> *palette);

// The library error of a write whose library could not be opened.
constexpr int kImageLibraryMissing = -1;

// Writes the image; 1 on success. On failure the file written is removed (a name that
// is no regular file, a device, never is) and *libraryError (when given) holds the
// library's error number (0 for none), or kImageLibraryMissing when the format's library
// could not be opened (ImageLibraryFailure says why). Callers that must keep what the
// name held before write to a new file of their own and put it in place afterwards.
int WriteImageFile(const char *path, ImageFileFormat format, const ImagePixels &image,
                   const ImageGeoreference *geo = nullptr, int *libraryError = nullptr);
// Why the library of the last write that failed with kImageLibraryMissing could not be
// opened: its name and the loader's reason.
const char *ImageLibraryFailure();
// Removes what a failed write left under the name, when it is a regular file.
void RemoveFailedImage(const char *path);

// The pixels of an image draw target of the drawing layer (cleared on failure).
int ReadDrawTargetPixels(std::intptr_t target, std::vector<std::uint32_t> *pixels, int *width,
                         int *height);

}  // namespace cv

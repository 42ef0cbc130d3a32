// An open image of the raster engine: the GDAL dataset, how its bands make colours, the
// image's own display values, and the reading of a window of it as ARGB pixels.
#pragma once

#include <gdal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/grid_colouring.h"
#include "platform/raster/raster_engine_abi.h"

namespace cv::raster {

// The window and density of the decimated picture an image keeps from its last drawing.
struct PictureKey {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
  bool operator==(const PictureKey &o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && width == o.width && height == o.height;
  }
};

struct EngineImage {
  GDALDatasetH dataset = nullptr;
  std::string path;
  int width = 0, height = 0;
  int type = CV_RASTER_TYPE_GREY;
  // The bands that give red, green, blue (all three the same for grey) and alpha (0: none).
  int bandMap[4] = {1, 1, 1, 0};
  int readCount = 1;              // distinct bands read: 1 (grey/palette), 2 (grey+alpha), 3, 4
  bool palette = false;
  std::uint32_t paletteArgb[256] = {};
  // Numbers other than bytes: min..max stretched to grey, or for colour bands their common
  // min..max stretched to bytes alike (so that their hues stay).
  bool stretch = false;
  double low = 0, high = 255;
  double alphaHigh = 255;          // a stretched image's alpha that is fully opaque
  bool hasNodata = false;
  double nodata = 0;
  int colourMode = 1;              // 1 colour, 2 grey
  int contrast = 50, brightness = 50;
  int lastError = CV_RASTER_OK;
  std::string errorText;           // GDAL's reason for the last failed read ("" none)
  std::int64_t blockBytesHeld = 0; // what the reads since GDAL last let go of its blocks touched
  int heldBlockRow0 = 0, heldBlockRow1 = 0;   // the rows of blocks those reads touched
  // The picture of the last sampled drawing (engine_drawing.cpp), its rows not read left 0.
  PictureKey pictureKey;
  std::vector<std::uint32_t> picture;
  // A grid image (attachGrid): cells coloured by gridColouring (classified grids with a colour
  // table through the palette); gridRaster is the grid engine's record until releaseGrid.
  bool grid = false;
  const CvGridRaster *gridRaster = nullptr;
  GridColouring gridColouring;
  // The grid's relief shading while it is shown (the grid engine's shading file, one shade
  // -255..255 a cell, of the grid's size): the cells' colours are lit by it.
  GDALDatasetH shadeDataset = nullptr;
};

// A colour (0xAARRGGBB) lit by a cell's shade: the shade of level ground (52) keeps it, each
// channel scales by (shade + 255) / 307, so slopes facing the light brighten and the others
// darken, black at -255.
std::uint32_t LightColour(std::uint32_t argb, int shade);

// Opens the file as an image; null with *error set when it is none the engine can draw.
// Why the last OpenEngineImage failed (GDAL's message, or the engine's reason for refusing
// a damaged file), "" when it did not.
std::string &OpenFailureText();
// A read GDAL failed: the image's error is a read error with GDAL's message.
void NoteReadFailure(EngineImage *im);
// The rows of the image's blocks (of its first band).
int ImageBlockRows(const EngineImage *im);
EngineImage *OpenEngineImage(const char *path, int *error);
void CloseEngineImage(EngineImage *image);

// Reads the image window (x, y, w, h in image pixels, fractions allowed) resampled to
// bufferWidth x bufferHeight into out (rows stride pixels apart) as 0xAARRGGBB, nodata and
// alpha-band pixels transparent. The window must lie inside the image. False (with the
// image's last error set) when the data cannot be read or needs more memory than allowed.
bool ReadImageArgb(EngineImage *image, double x, double y, double w, double h, int bufferWidth,
                   int bufferHeight, bool cubic, std::uint32_t *out, int stride);

// The largest number of bytes one read may allocate (the image cache size).
void SetImageReadLimit(std::int64_t bytes);
std::int64_t ImageReadLimit();

// Keeps GDAL's messages off the terminal for the lifetime of the object.
class QuietGdal {
 public:
  QuietGdal();
  ~QuietGdal();
  QuietGdal(const QuietGdal &) = delete;
  QuietGdal &operator=(const QuietGdal &) = delete;
};

}  // namespace cv::raster

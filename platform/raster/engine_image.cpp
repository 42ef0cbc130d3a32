// Opening an image file through GDAL and reading windows of it as ARGB pixels.
#include "platform/raster/engine_image.h"
#include "platform/raster/raster_block_bounds.h"
#include "platform/raster/text_grid_body.h"

#include <cpl_error.h>
#include <gdal.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace cv::raster {

namespace {

// A block GDAL would allocate whole to read one pixel: larger than this is refused at open,
// so a forged header cannot make a read allocate gigabytes.
constexpr std::int64_t kLargestBlockBytes = std::int64_t{256} << 20;
// The decoded blocks a drawing lets GDAL keep before it drops those of the image it reads.
constexpr GIntBig kKeptBlockBytes = GIntBig{8} << 20;
// The largest colour image whose range is found from every pixel rather than a sample.
constexpr std::int64_t kExactRangePixels = std::int64_t{16} << 20;

std::int64_t g_readLimit = std::int64_t{307200} * 1024;

bool IsAlpha(GDALRasterBandH band) { return GDALGetRasterColorInterpretation(band) == GCI_AlphaBand; }

int BandOf(GDALDatasetH ds, int count, GDALColorInterp interp, int fallback) {
  for (int i = 1; i <= count; ++i)
    if (GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, i)) == interp) return i;
  return fallback;
}

// Decides how the bands make colours.
bool DescribeBands(EngineImage *im) {
  GDALDatasetH ds = im->dataset;
  const int count = GDALGetRasterCount(ds);
  if (count < 1) return false;
  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  const GDALDataType dt = GDALGetRasterDataType(first);
  int hasNodata = 0;
  const double nodata = GDALGetRasterNoDataValue(first, &hasNodata);
  im->hasNodata = hasNodata != 0 && !std::isnan(nodata);
  im->nodata = nodata;
  if (count >= 3) {
    im->type = CV_RASTER_TYPE_RGB;
    im->bandMap[0] = BandOf(ds, count, GCI_RedBand, 1);
    im->bandMap[1] = BandOf(ds, count, GCI_GreenBand, 2);
    im->bandMap[2] = BandOf(ds, count, GCI_BlueBand, 3);
    im->bandMap[3] = BandOf(ds, count, GCI_AlphaBand, 0);
    im->readCount = im->bandMap[3] ? 4 : 3;
    // Samples wider than a byte (16-bit photographs and scans): one stretch for the three
    // colour bands, from the smallest to the largest of their values; the alpha band by
    // the range of its type.
    if (dt != GDT_Byte) {
      im->stretch = true;
      double low = 0, high = 0;
      bool known = false;
      // Exact for an image of a size read at once; sampled beyond.
      const int approx = std::int64_t{GDALGetRasterXSize(ds)} * GDALGetRasterYSize(ds) > kExactRangePixels;
      for (int i = 0; i < 3; ++i) {
        double mm[2] = {0, 0};
        if (GDALComputeRasterMinMax(GDALGetRasterBand(ds, im->bandMap[i]), approx, mm) != CE_None ||
            !std::isfinite(mm[0]) || !std::isfinite(mm[1]))
          continue;
        low = known ? std::min(low, mm[0]) : mm[0];
        high = known ? std::max(high, mm[1]) : mm[1];
        known = true;
      }
      im->low = known ? low : 0;
      im->high = known ? high : 255;
      if (im->bandMap[3]) {
        const GDALDataType at = GDALGetRasterDataType(GDALGetRasterBand(ds, im->bandMap[3]));
        const int bits = GDALGetDataTypeSizeBits(at);
        if (!GDALDataTypeIsFloating(at) && !GDALDataTypeIsSigned(at) && bits > 8 && bits <= 32)
          im->alphaHigh = static_cast<double>((std::uint64_t{1} << bits) - 1);
      }
    }
    return true;
  }
  im->bandMap[0] = im->bandMap[1] = im->bandMap[2] = 1;
  im->bandMap[3] = count == 2 && IsAlpha(GDALGetRasterBand(ds, 2)) ? 2 : 0;
  im->readCount = im->bandMap[3] ? 2 : 1;
  GDALColorTableH table = GDALGetRasterColorTable(first);
  const char *nbits = GDALGetMetadataItem(first, "NBITS", "IMAGE_STRUCTURE");
  if (table && dt == GDT_Byte) {
    im->palette = true;
    im->type = nbits && std::atoi(nbits) == 1 ? CV_RASTER_TYPE_BITMAP : CV_RASTER_TYPE_PALETTE;
    const int n = std::min(GDALGetColorEntryCount(table), 256);
    for (int i = 0; i < n; ++i) {
      GDALColorEntry e;
      if (!GDALGetColorEntryAsRGB(table, i, &e)) continue;
      im->paletteArgb[i] = (static_cast<std::uint32_t>(std::clamp<short>(e.c4, 0, 255)) << 24) |
                           (static_cast<std::uint32_t>(std::clamp<short>(e.c1, 0, 255)) << 16) |
                           (static_cast<std::uint32_t>(std::clamp<short>(e.c2, 0, 255)) << 8) |
                           static_cast<std::uint32_t>(std::clamp<short>(e.c3, 0, 255));
    }
    return true;
  }
  if (nbits && std::atoi(nbits) == 1) {
    // One bit a pixel: 0 black, 1 white.
    im->type = CV_RASTER_TYPE_BITMAP;
    im->stretch = true;
    im->low = 0;
    im->high = 1;
    return true;
  }
  im->type = CV_RASTER_TYPE_GREY;
  if (dt != GDT_Byte) {
    im->stretch = true;
    double mm[2] = {0, 255};
    if (GDALComputeRasterMinMax(first, TRUE, mm) != CE_None || !std::isfinite(mm[0]) ||
        !std::isfinite(mm[1])) {
      mm[0] = 0;
      mm[1] = 255;
    }
    im->low = mm[0];
    im->high = mm[1];
  }
  return true;
}

// Every band's blocks within the engine's ceiling and not far larger than the image (a
// damaged header would cost a whole such block at each read); the reason goes to `why`.
bool BlocksAreSane(GDALDatasetH ds, std::string *why) {
  const int count = GDALGetRasterCount(ds);
  const int columns = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
  for (int i = 1; i <= count; ++i) {
    GDALRasterBandH b = GDALGetRasterBand(ds, i);
    int bx = 0, by = 0;
    GDALGetBlockSize(b, &bx, &by);
    // The first band's blocks stand for all of them: one read takes a block of each band.
    const std::int64_t cell = std::int64_t{std::max(GDALGetDataTypeSizeBytes(GDALGetRasterDataType(b)), 1)} *
                              (i == 1 ? count : 1);
    if (!raster_blocks::BlockFitsRaster(bx, by, cell, columns, rows, kLargestBlockBytes)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "its header is damaged: it declares blocks of %d x %d pixels for an image of %d x %d pixels", bx, by,
                    columns, rows);
      *why = text;
      return false;
    }
  }
  return true;
}

// The bytes of the blocks of every band that a read of the window [x0, x1) x [y0, y1) makes
// GDAL decode and keep (the window rounded out to whole blocks).
std::int64_t BlockBytesTouched(const EngineImage *im, int x0, int y0, int x1, int y1) {
  std::int64_t bytes = 0;
  for (int i = 1; i <= GDALGetRasterCount(im->dataset); ++i) {
    GDALRasterBandH b = GDALGetRasterBand(im->dataset, i);
    int bx = 1, by = 1;
    GDALGetBlockSize(b, &bx, &by);
    bx = std::max(bx, 1);
    by = std::max(by, 1);
    const std::int64_t columns = (std::int64_t{x1 + bx - 1} / bx - x0 / bx) * bx;
    const std::int64_t rows = (std::int64_t{y1 + by - 1} / by - y0 / by) * by;
    bytes += columns * rows * std::max(GDALGetDataTypeSizeBytes(GDALGetRasterDataType(b)), 1);
  }
  return bytes;
}

// GDAL lets go of every band's blocks that lie wholly in the image rows [row0, row1).
void FlushBlockRows(EngineImage *im, int row0, int row1) {
  for (int i = 1; i <= GDALGetRasterCount(im->dataset); ++i) {
    GDALRasterBand *band = GDALRasterBand::FromHandle(GDALGetRasterBand(im->dataset, i));
    int bx = 1, by = 1;
    band->GetBlockSize(&bx, &by);
    bx = std::max(bx, 1);
    by = std::max(by, 1);
    const int columns = (im->width + bx - 1) / bx;
    for (int r = (row0 + by - 1) / by; (r + 1) * by <= row1; ++r)
      for (int c = 0; c < columns; ++c) band->FlushBlock(c, r, FALSE);
  }
}

}  // namespace

int ImageBlockRows(const EngineImage *im) {
  int bx = 1, by = 1;
  if (im && im->dataset) GDALGetBlockSize(GDALGetRasterBand(im->dataset, 1), &bx, &by);
  return std::max(by, 1);
}

namespace {

std::uint8_t StretchToByte(const EngineImage *im, double v) {
  if (im->high <= im->low) return v >= im->high ? 255 : 0;
  const double t = (v - im->low) / (im->high - im->low) * 255.0;
  return static_cast<std::uint8_t>(std::clamp(std::lround(t), 0L, 255L));
}

}  // namespace

QuietGdal::QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
QuietGdal::~QuietGdal() {
  CPLPopErrorHandler();
  CPLErrorReset();
}

void SetImageReadLimit(std::int64_t bytes) { g_readLimit = std::max<std::int64_t>(bytes, 1 << 20); }
std::int64_t ImageReadLimit() { return g_readLimit; }

std::string &OpenFailureText() {
  static std::string why;
  return why;
}

void NoteReadFailure(EngineImage *im) {
  im->lastError = CV_RASTER_ERROR_READ;
  const char *gdal = CPLGetLastErrorMsg();
  im->errorText = gdal && gdal[0] ? gdal : "its pixels could not be read";
}

EngineImage *OpenEngineImage(const char *path, int *error) {
  *error = CV_RASTER_ERROR_OPEN;
  OpenFailureText().clear();
  if (!path || !path[0]) return nullptr;
  QuietGdal quiet;
  GDALDatasetH ds = GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) {
    const char *gdal = CPLGetLastErrorMsg();
    OpenFailureText() = gdal && gdal[0] ? gdal : "it is no image GDAL reads";
    return nullptr;
  }
  const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  if (w <= 0 || h <= 0 || GDALGetRasterCount(ds) < 1) {
    OpenFailureText() = "the file holds no pixels";
    GDALClose(ds);
    return nullptr;
  }
  if (!BlocksAreSane(ds, &OpenFailureText())) {
    *error = CV_RASTER_ERROR_TOO_LARGE;
    GDALClose(ds);
    return nullptr;
  }
  const char *driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
  if (driver && (std::strcmp(driver, "AAIGrid") == 0 || std::strcmp(driver, "GRASSASCIIGrid") == 0) &&
      !text_grids::TextGridBodyIsWhole(path, &OpenFailureText())) {
    GDALClose(ds);
    return nullptr;
  }
  auto *im = new (std::nothrow) EngineImage;
  if (!im) {
    GDALClose(ds);
    return nullptr;
  }
  im->dataset = ds;
  im->path = path;
  im->width = w;
  im->height = h;
  if (!DescribeBands(im)) {
    CloseEngineImage(im);
    return nullptr;
  }
  *error = CV_RASTER_OK;
  return im;
}

void CloseEngineImage(EngineImage *image) {
  if (image && image->shadeDataset) {
    QuietGdal quiet;
    GDALClose(image->shadeDataset);
    image->shadeDataset = nullptr;
  }
  if (!image) return;
  if (image->dataset) {
    QuietGdal quiet;
    GDALClose(image->dataset);
  }
  delete image;
}

std::uint32_t LightColour(std::uint32_t argb, int shade) {
  constexpr int kLevel = 52 + 255;
  const int factor = std::clamp(shade, -255, 255) + 255;
  std::uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = static_cast<int>((argb >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(std::min(255, (c * factor + kLevel / 2) / kLevel)) << shift;
  }
  return out;
}

bool ReadImageArgb(EngineImage *im, double x, double y, double w, double h, int bw, int bh, bool cubic,
                   std::uint32_t *out, int stride) {
  if (bw <= 0 || bh <= 0) return true;
  if (!im->dataset) {   // a grid image whose grid was released
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return false;
  }
  if (!(w > 0) || !(h > 0) || x < 0 || y < 0 || x + w > im->width + 1e-6 || y + h > im->height + 1e-6) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return false;
  }
  const std::int64_t pixels = std::int64_t{bw} * bh;
  const int sampleBytes = im->stretch ? 8 : 1;
  if (pixels * im->readCount * sampleBytes > g_readLimit) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return false;
  }
  // The integer window enclosing the fractional one.
  const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, im->width - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, im->height - 1);
  const int x1 = std::clamp(static_cast<int>(std::ceil(x + w)), x0 + 1, im->width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(y + h)), y0 + 1, im->height);
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = cubic ? GRIORA_Cubic : GRIORA_NearestNeighbour;
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = x;
  extra.dfYOff = y;
  extra.dfXSize = std::min(w, im->width - x);
  extra.dfYSize = std::min(h, im->height - y);

  // The distinct bands, in the order red, green, blue, alpha (grey: one, grey+alpha: two).
  int bands[4];
  if (im->readCount >= 3) {
    for (int i = 0; i < im->readCount; ++i) bands[i] = im->bandMap[i];
  } else {
    bands[0] = im->bandMap[0];
    bands[1] = im->bandMap[3];
  }
  QuietGdal quiet;
  // GDAL keeps every block it decoded (the whole image, for a drawing that shrinks it): once
  // the blocks this image's reads have touched pass a few megabytes, they go before its next
  // read, so that a drawing holds the blocks of a band of rows, not those of all the image.
  // A drawing reads down the image (band after band of its rows): the rows of blocks above
  // this read go first, so that the blocks this read shares with the one before it are not
  // decoded again; all of them go when that is not enough.
  const std::int64_t touched = BlockBytesTouched(im, x0, y0, x1, y1);
  const std::int64_t keep = std::max<std::int64_t>(kKeptBlockBytes, 2 * touched);
  const int blockRows = ImageBlockRows(im);
  const int firstRow = y0 / blockRows, endRow = (y1 - 1) / blockRows + 1;
  if (im->blockBytesHeld > 0 && im->blockBytesHeld + touched > keep && firstRow > im->heldBlockRow0 &&
      firstRow < im->heldBlockRow1) {
    FlushBlockRows(im, im->heldBlockRow0 * blockRows, firstRow * blockRows);
    // What is left lies within this read (counted in what it touches), or partly below it.
    im->blockBytesHeld = im->heldBlockRow1 <= endRow ? 0
                                                     : im->blockBytesHeld * (im->heldBlockRow1 - firstRow) /
                                                           (im->heldBlockRow1 - im->heldBlockRow0);
    im->heldBlockRow0 = firstRow;
  }
  if (im->blockBytesHeld > 0 && im->blockBytesHeld + touched > keep) {
    for (int i = 1; i <= GDALGetRasterCount(im->dataset); ++i) GDALFlushRasterCache(GDALGetRasterBand(im->dataset, i));
    if (im->shadeDataset) GDALFlushRasterCache(GDALGetRasterBand(im->shadeDataset, 1));
    im->blockBytesHeld = 0;
  }
  if (im->blockBytesHeld == 0 && im->heldBlockRow0 != firstRow) {
    im->heldBlockRow0 = firstRow;
    im->heldBlockRow1 = endRow;
  } else {
    im->heldBlockRow0 = std::min(im->heldBlockRow0, firstRow);
    im->heldBlockRow1 = std::max(im->heldBlockRow1, endRow);
  }
  im->blockBytesHeld += touched;
  // Byte samples go to a buffer the thread keeps between reads (a drawing reads block after
  // block of the same size), so no read clears or maps fresh memory; a read larger than the
  // kept size has a buffer of its own.
  constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
  thread_local std::vector<std::uint8_t> kept;
  std::vector<std::uint8_t> own;
  std::uint8_t *bytes = nullptr;
  std::vector<double> numbers;
  CPLErr err;
  try {
    if (im->stretch) {
      numbers.resize(static_cast<std::size_t>(pixels) * im->readCount);
      err = GDALDatasetRasterIOEx(im->dataset, GF_Read, x0, y0, x1 - x0, y1 - y0, numbers.data(), bw, bh,
                                  GDT_Float64, im->readCount, bands, 8, 8 * std::int64_t{bw},
                                  8 * pixels, &extra);
    } else {
      const std::size_t need = static_cast<std::size_t>(pixels) * im->readCount;
      std::vector<std::uint8_t> &buffer = need <= kKeptBytes ? kept : own;
      if (buffer.size() < need) buffer.resize(need);
      bytes = buffer.data();
      err = GDALDatasetRasterIOEx(im->dataset, GF_Read, x0, y0, x1 - x0, y1 - y0, bytes, bw, bh,
                                  GDT_Byte, im->readCount, bands, 1, bw, pixels, &extra);
    }
  } catch (const std::bad_alloc &) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return false;
  }
  if (err != CE_None) {
    NoteReadFailure(im);
    return false;
  }
  // The shades of the same window, read the way the values were.
  std::vector<std::int16_t> shades;
  if (im->grid && im->shadeDataset) {
    try {
      shades.resize(static_cast<std::size_t>(pixels));
    } catch (const std::bad_alloc &) {
      im->lastError = CV_RASTER_ERROR_TOO_LARGE;
      return false;
    }
    if (GDALRasterIOEx(GDALGetRasterBand(im->shadeDataset, 1), GF_Read, x0, y0, x1 - x0, y1 - y0, shades.data(),
                       bw, bh, GDT_Int16, 2, 2 * std::int64_t{bw}, &extra) != CE_None) {
      NoteReadFailure(im);
      return false;
    }
  }
  const bool byteNodata = im->hasNodata && !im->stretch && im->nodata >= 0 && im->nodata <= 255 &&
                          im->nodata == std::floor(im->nodata);
  const auto nodataByte = static_cast<std::uint8_t>(byteNodata ? im->nodata : 0);
  if (!im->grid && !im->stretch && im->readCount >= 3 && !byteNodata) {
    // Plain colour bands (a map server's pictures, photographs): one pass without choices.
    const std::uint8_t *red = bytes, *green = bytes + pixels, *blue = bytes + 2 * pixels;
    const std::uint8_t *alpha = im->readCount == 4 ? bytes + 3 * pixels : nullptr;
    for (int row = 0; row < bh; ++row) {
      std::uint32_t *o = out + static_cast<std::ptrdiff_t>(row) * stride;
      const std::size_t base = static_cast<std::size_t>(row) * bw;
      for (int col = 0; col < bw; ++col) {
        const std::size_t i = base + col;
        const std::uint32_t a = alpha ? alpha[i] : 255u;
        o[col] = (a << 24) | (std::uint32_t{red[i]} << 16) | (std::uint32_t{green[i]} << 8) | blue[i];
      }
    }
    return true;
  }
  for (int row = 0; row < bh; ++row) {
    std::uint32_t *o = out + static_cast<std::ptrdiff_t>(row) * stride;
    const std::size_t base = static_cast<std::size_t>(row) * bw;
    for (int col = 0; col < bw; ++col) {
      const std::size_t i = base + col;
      std::uint32_t argb;
      if (im->grid) {
        const double v = numbers[i];
        if (im->palette && !im->gridColouring.IsNull(v) && v >= 0 && v <= 255 && v == std::floor(v))
          argb = im->paletteArgb[static_cast<int>(v)];
        else
          argb = im->gridColouring.Argb(v);
        if (!shades.empty() && !im->gridColouring.IsNull(v)) argb = LightColour(argb, shades[i]);
      } else if (im->stretch && im->readCount >= 3) {
        const double r = numbers[i], g = numbers[pixels + i], b = numbers[2 * pixels + i];
        if ((im->hasNodata && r == im->nodata && g == im->nodata && b == im->nodata) || std::isnan(r) ||
            std::isnan(g) || std::isnan(b)) {
          argb = 0;
        } else {
          std::uint32_t a = 255;
          if (im->readCount == 4) {
            const double alpha = numbers[3 * static_cast<std::size_t>(pixels) + i];
            a = std::isnan(alpha) ? 0u
                                  : static_cast<std::uint32_t>(std::clamp(std::lround(alpha / im->alphaHigh * 255.0), 0L, 255L));
          }
          argb = (a << 24) | (std::uint32_t{StretchToByte(im, r)} << 16) | (std::uint32_t{StretchToByte(im, g)} << 8) |
                 StretchToByte(im, b);
        }
      } else if (im->stretch) {
        const double v = numbers[i];
        if ((im->hasNodata && v == im->nodata) || std::isnan(v)) {
          argb = 0;
        } else {
          const std::uint32_t g = StretchToByte(im, v);
          argb = 0xFF000000u | (g << 16) | (g << 8) | g;
          if (im->readCount == 2) {
            const double a = numbers[static_cast<std::size_t>(pixels) + i];
            argb = (argb & 0xFFFFFFu) | (static_cast<std::uint32_t>(std::clamp(a, 0.0, 255.0)) << 24);
          }
        }
      } else if (im->readCount >= 3) {
        const std::uint8_t r = bytes[i], g = bytes[pixels + i], b = bytes[2 * pixels + i];
        const std::uint32_t a = im->readCount == 4 ? bytes[3 * pixels + i] : 255u;
        argb = (a << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        if (byteNodata && r == nodataByte && g == nodataByte && b == nodataByte) argb = 0;
      } else {
        const std::uint8_t v = bytes[i];
        if (byteNodata && v == nodataByte) {
          argb = 0;
        } else if (im->palette) {
          argb = im->paletteArgb[v];
        } else {
          argb = 0xFF000000u | (std::uint32_t{v} << 16) | (std::uint32_t{v} << 8) | v;
        }
        if (im->readCount == 2 && argb) {
          const std::uint32_t a = bytes[pixels + i];
          argb = (argb & 0xFFFFFFu) | (a << 24);
        }
      }
      o[col] = argb;
    }
  }
  return true;
}

}  // namespace cv::raster

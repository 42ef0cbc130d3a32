// Raster image files through GDAL: the pixels go into an in-memory dataset with the bands
// the format wants (RGB, CMYK, one palette band, one bilevel band), which the format's
// driver copies into the file. Resolutions travel as the TIFF resolution tags, which the
// JPEG and TIFF drivers store in their own way. GDAL, with its tree of format libraries,
// is opened the first time a file is written through it. A failed write leaves no file.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_files/image_files.h"
#include "platform/image_files/image_files_internal.h"
#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

namespace {

// The one list of GDAL functions this writer may call: the macro below turns it into the members
// of GdalRasterFunctions, and every GDAL call goes through the gdal object. A new call needs its
// name added here first.
#define CV_GDAL_RASTER_FUNCTIONS(X)                                                             \
  X(GDALAllRegister) X(CPLSetConfigOption) X(CSLDestroy) X(CSLSetNameValue)                     \
  X(GDALGetDriverByName) X(GDALCreate) X(GDALRasterIO) X(GDALGetRasterBand)                    \
  X(GDALCreateColorTable) X(GDALSetColorEntry) X(GDALSetRasterColorTable)                      \
  X(GDALDestroyColorTable) X(OSRNewSpatialReference) X(OSRSetAxisMappingStrategy)              \
  X(OSRImportFromEPSG) X(OSRExportToWkt) X(OSRDestroySpatialReference) X(GDALSetGeoTransform)  \
  X(GDALSetProjection) X(GDALInitGCPs) X(GDALSetGCPs) X(GDALDeinitGCPs) X(VSIFree)             \
  X(CPLPushErrorHandler) X(CPLPopErrorHandler) X(CPLQuietErrorHandler) X(CPLErrorReset)        \
  X(CPLGetLastErrorType) X(CPLGetLastErrorNo) X(GDALSetMetadataItem) X(GDALCreateCopy)         \
  X(GDALClose)
CV_DEFERRED_FUNCTIONS(GdalRasterFunctions, CV_GDAL_RASTER_FUNCTIONS);

// Shared by all writes and filled by OpenGdal, which must have succeeded before any helper below
// runs.
GdalRasterFunctions gdal;
DeferredLibrary gdalLibrary(CV_GDAL_SONAME);

// GDAL opened and its drivers registered, once.
bool OpenGdal() {
  return gdalLibrary.Open([](DeferredLibrary &library) {
    // The pointers come first, since the two calls that follow go through them.
    if (!gdal.Fill(library)) return false;
    gdal.GDALAllRegister();
    // No side files: what the format cannot hold is not kept beside it.
    gdal.CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    return true;
  });
}

// Owns the creation options handed to the driver. The destructor frees the list through gdal, so
// an Options may only be made once OpenGdal has succeeded; early returns then free it too.
struct Options {
  char **list = nullptr;
  ~Options() { gdal.CSLDestroy(list); }
  // Setting a name may move the list, so the returned pointer replaces the old one.
  void Set(const char *name, const char *value) { list = gdal.CSLSetNameValue(list, name, value); }
};

std::uint32_t Pixel(const ImagePixels &im, int x, int y) {
  // Rows are strideWords apart, which may differ from width; the index is computed in size_t so
  // that large pictures don't overflow int.
  return im.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(im.strideWords) + x];
}

// Null when the driver or the dataset is not to be had; otherwise the caller closes it.
GDALDatasetH MemoryDataset(int width, int height, int bands) {
  GDALDriverH mem = gdal.GDALGetDriverByName("MEM");
  return mem ? gdal.GDALCreate(mem, "", width, height, bands, GDT_Byte, nullptr) : nullptr;
}

// Bands count from 1. The plane must hold w x h bytes without row padding, which is what the two
// zero spacings tell GDAL.
int WriteBand(GDALDatasetH ds, int band, std::vector<std::uint8_t> &plane, int w, int h) {
  return gdal.GDALRasterIO(gdal.GDALGetRasterBand(ds, band), GF_Write, 0, 0, w, h, plane.data(), w, h,
                      GDT_Byte, 0, 0) == CE_None;
}

// Whether the picture goes into the file as an 8-bit palette image: GIF always, BMP and
// the RGB TIFFs when a palette is asked.
bool HoldsPalette(const ImagePixels &im, ImageFileFormat format) {
  if (format == kImageGif) return true;
  if (im.palette == kImagePaletteNone) return false;
  return format == kImageBmp || format == kImageTiff || format == kImageTiffLzw || format == kImageGeoTiff;
}

// The dataset of the picture in the bands the format writes.
GDALDatasetH Fill(const ImagePixels &im, ImageFileFormat format) {
  // Null means no dataset could be made. A failed band write still returns the dataset, so that
  // the caller can close it; the caller learns of the failure from GDAL's last error.
  const int w = im.width, h = im.height;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<std::uint8_t> plane(n);
  if (HoldsPalette(im, format)) {
    std::vector<std::uint32_t> palette;
    // A GIF with no palette asked reaches here with kImagePaletteNone and takes the nearest
    // colours.
    ReducePalette(im, im.palette == kImagePaletteNone ? kImagePaletteNearest : im.palette, &plane, &palette);
    GDALDatasetH ds = MemoryDataset(w, h, 1);
    if (!ds || !WriteBand(ds, 1, plane, w, h)) return ds;
    GDALColorTableH table = gdal.GDALCreateColorTable(GPI_RGB);
    for (std::size_t i = 0; i < palette.size(); ++i) {
      GDALColorEntry e{static_cast<short>((palette[i] >> 16) & 255),
                       static_cast<short>((palette[i] >> 8) & 255),
                       static_cast<short>(palette[i] & 255), 255};
      gdal.GDALSetColorEntry(table, static_cast<int>(i), &e);
    }
    gdal.GDALSetRasterColorTable(gdal.GDALGetRasterBand(ds, 1), table);
    // The band keeps its own copy of the table, so this one can go.
    gdal.GDALDestroyColorTable(table);
    return ds;
  }
  if (format == kImageTiffG4) {
    // Bilevel: dark pixels black (0), the rest white (1).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t p = Pixel(im, x, y);
        // The weights add up to 1000, so lum stays within 0..255. Pure red gives 299 * 255 / 1000
        // = 76 and turns black; pure green gives 149 and turns white.
        int lum = (299 * ((p >> 16) & 255) + 587 * ((p >> 8) & 255) + 114 * (p & 255)) / 1000;
        plane[static_cast<std::size_t>(y) * w + x] = lum < 128 ? 0 : 1;
      }
    GDALDatasetH ds = MemoryDataset(w, h, 1);
    if (ds) WriteBand(ds, 1, plane, w, h);
    return ds;
  }
  const bool cmyk = format == kImageTiffCmyk;
  const int bands = cmyk ? 4 : 3;
  GDALDatasetH ds = MemoryDataset(w, h, bands);
  if (!ds) return ds;
  // The one plane is refilled for each band, so it must be written out before the next round.
  for (int band = 0; band < bands; ++band) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t p = Pixel(im, x, y);
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        int v;
        if (!cmyk) {
          v = band == 0 ? r : band == 1 ? g : b;
        } else {
          // Black takes the part common to all three inks, and the rest is scaled to what black
          // leaves. For r 200, g 100, b 50: k = 55, c = 0, m = 100 * 255 / 200 = 127, yy = 150 *
          // 255 / 200 = 191. Pure black has k = 255, where the divisor would be zero, so the other
          // inks are set to 0.
          int k = 255 - std::max({r, g, b});
          int c = k == 255 ? 0 : (255 - r - k) * 255 / (255 - k);
          int m = k == 255 ? 0 : (255 - g - k) * 255 / (255 - k);
          int yy = k == 255 ? 0 : (255 - b - k) * 255 / (255 - k);
          v = band == 0 ? c : band == 1 ? m : band == 2 ? yy : k;
        }
        plane[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v);
      }
    if (!WriteBand(ds, band + 1, plane, w, h)) return ds;
  }
  return ds;
}

void SetGeoreference(GDALDatasetH ds, const ImageGeoreference &geo) {
  OGRSpatialReferenceH srs = nullptr;
  char *wkt = nullptr;
  if (geo.epsg > 0) {
    srs = gdal.OSRNewSpatialReference(nullptr);
    // Keeps x as easting or longitude and y as northing or latitude, as in geo.world, even for
    // systems whose EPSG definition puts latitude first.
    gdal.OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    // wkt stays null when the code is 0 or unknown; the position is then written without a
    // coordinate system.
    if (gdal.OSRImportFromEPSG(srs, geo.epsg) == OGRERR_NONE) gdal.OSRExportToWkt(srs, &wkt);
  }
  if (!geo.threePoints) {
    // Point 1 gives the x scale and point 2 the y scale, so they must differ from point 0 in pixel
    // column and row respectively. If 100 rows down takes the map y from 900 to 700, sy is -2:
    // rows run down while y runs up. World point 0 becomes the map position of the image's top
    // left corner.
    const double sx = (geo.world[1][0] - geo.world[0][0]) / (geo.pixel[1][0] - geo.pixel[0][0]);
    const double sy = (geo.world[2][1] - geo.world[0][1]) / (geo.pixel[2][1] - geo.pixel[0][1]);
    double transform[6] = {geo.world[0][0], sx, 0, geo.world[0][1], 0, sy};
    gdal.GDALSetGeoTransform(ds, transform);
    if (wkt) gdal.GDALSetProjection(ds, wkt);
  } else {
    GDAL_GCP gcps[3];
    // Init allocates the strings inside each point; GDALDeinitGCPs frees them after the dataset
    // has taken its copy.
    gdal.GDALInitGCPs(3, gcps);
    for (int i = 0; i < 3; ++i) {
      gcps[i].dfGCPPixel = geo.pixel[i][0];
      gcps[i].dfGCPLine = geo.pixel[i][1];
      gcps[i].dfGCPX = geo.world[i][0];
      gcps[i].dfGCPY = geo.world[i][1];
    }
    gdal.GDALSetGCPs(ds, 3, gcps, wkt ? wkt : "");
    gdal.GDALDeinitGCPs(3, gcps);
  }
  // GDAL allocated the text, so GDAL's own free releases it.
  gdal.VSIFree(wkt);
  if (srs) gdal.OSRDestroySpatialReference(srs);
}

}  // namespace

const char *GdalFailure() { return gdalLibrary.failure().c_str(); }

int WriteGdalImageFile(const char *path, ImageFileFormat format, const ImagePixels &image,
                       const ImageGeoreference *geo, int *libraryError) {
  if (!OpenGdal()) {
    *libraryError = kImageLibraryMissing;
    return 0;
  }
  const char *driverName = nullptr;
  Options options;
  switch (format) {
    case kImageBmp: driverName = "BMP"; break;
    case kImageGif: driverName = "GIF"; break;
    case kImageTiff: driverName = "GTiff"; break;
    case kImageGeoTiff: driverName = "GTiff"; break;
    case kImageTiffLzw:
      driverName = "GTiff";
      options.Set("COMPRESS", "LZW");
      break;
    case kImageTiffG4:
      driverName = "GTiff";
      // One bit a sample, with 0 as black, matches the 0 and 1 that Fill puts in the bilevel band.
      options.Set("NBITS", "1");
      options.Set("COMPRESS", "CCITTFAX4");
      options.Set("PHOTOMETRIC", "MINISBLACK");
      break;
    case kImageTiffCmyk:
      driverName = "GTiff";
      options.Set("PHOTOMETRIC", "CMYK");
      break;
    case kImageJpeg:
      driverName = "JPEG";
      options.Set("QUALITY", "90");
      break;
    case kImageJp2:
      driverName = "JP2OpenJPEG";
      // Both options together ask for lossless JPEG 2000.
      options.Set("REVERSIBLE", "YES");
      options.Set("QUALITY", "100");
      break;
    default: return 0;
  }
  // A palette image's TIFF is photometric palette, which the driver writes for a band
  // with a colour table.
  if ((format == kImageTiff || format == kImageTiffLzw || format == kImageGeoTiff) && !HoldsPalette(image, format))
    options.Set("PHOTOMETRIC", "RGB");
  GDALDriverH driver = gdal.GDALGetDriverByName(driverName);
  if (!driver) return 0;
  // Errors are kept off stderr but still recorded, and the checks below read that record. The
  // reset keeps an error from an earlier write from failing this one. Every path from here must
  // reach the pop.
  gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
  gdal.CPLErrorReset();
  GDALDatasetH source = Fill(image, format);
  int ok = 0;
  if (source && gdal.CPLGetLastErrorType() < CE_Failure) {
    if (image.xResolution > 0 && image.yResolution > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "%.6g", image.xResolution);
      gdal.GDALSetMetadataItem(source, "TIFFTAG_XRESOLUTION", text, nullptr);
      std::snprintf(text, sizeof text, "%.6g", image.yResolution);
      gdal.GDALSetMetadataItem(source, "TIFFTAG_YRESOLUTION", text, nullptr);
      // Unit 2 is the inch in TIFF, matching the pixels per inch of ImagePixels.
      gdal.GDALSetMetadataItem(source, "TIFFTAG_RESOLUTIONUNIT", "2", nullptr);
    }
    if (format == kImageGeoTiff && geo) SetGeoreference(source, *geo);
    // FALSE lets the driver drop or adapt what its format can't hold instead of refusing the copy.
    GDALDatasetH out = gdal.GDALCreateCopy(driver, path, source, FALSE, options.list, nullptr, nullptr);
    if (out) {
      // Closing flushes the file, so a full disk may show only now; success is judged after it.
      gdal.GDALClose(out);
      ok = gdal.CPLGetLastErrorType() < CE_Failure;
    }
  }
  // Read before the source is closed, as later GDAL calls could change the last error.
  if (!ok) *libraryError = gdal.CPLGetLastErrorNo();
  if (source) gdal.GDALClose(source);
  gdal.CPLPopErrorHandler();
  // The stamps edit the finished file, so they come after the close. A failed stamp fails the
  // whole write but leaves *libraryError as it was.
  if (ok && image.xResolution > 0 && image.yResolution > 0) {
    const double x = image.xResolution, y = image.yResolution;
    if (format == kImageJpeg) ok = StampJpegResolution(path, x, y);
    else if (format == kImageBmp) ok = StampBmpResolution(path, x, y);
  }
  // Also reached when the failure came before the copy, so a regular file already under the name
  // is removed as well.
  if (!ok) RemoveFailedImage(path);
  return ok;
}

}  // namespace cv

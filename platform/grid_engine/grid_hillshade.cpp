// Relief shading of a grid: kept in a file of its own beside the grid, one 16-bit shade value
// (-255..255) per cell in a GeoTIFF that shares the grid's place, named
// "<grid file>.shade.tif" unless a name was given (GE_SetNameOfOptionalHillshadeFile). A
// grid "contains" shading when that file is there with the grid's size. Adding shading
// (GE_OpenToAddHillshade ... GE_CloseForHillshade) writes the values into a working file as
// they are set, a band of rows at a time, and renames it to the shading file at the close,
// so that the file is whole or absent and the shades are never all in memory; a close
// without any value set writes nothing.
#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include <cpl_string.h>
#include <geotiff/xtiffio.h>

#include "grid_internal.h"

namespace cv::grid {
namespace {

std::string ShadePath(const CvGrid *grid) {
  return grid->raster.shadePath[0] ? std::string(grid->raster.shadePath)
                                   : DefaultShadePath(grid->raster.path);
}

bool ShadeFileFits(const CvGrid *grid) {
  const std::string path = ShadePath(grid);
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return false;
  QuietErrors quiet;
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) return false;
  const bool fits = GDALGetRasterXSize(ds) == grid->raster.columns &&
                    GDALGetRasterYSize(ds) == grid->raster.rows && GDALGetRasterCount(ds) >= 1;
  GDALClose(ds);
  return fits;
}

}  // namespace
}  // namespace cv::grid

using cv::CvGrid;
using cv::CvGridHandle;
using namespace cv;

CV_GRID_EXPORT int32_t GE_OpenToAddHillshade(const char *file, int32_t zero, CvGridHandle *out) {
  if (!out) return 0;
  *out = nullptr;
  CvGrid *g = grid::OpenGridFile(file);
  if (!g) return 0;
  const std::size_t cells = static_cast<std::size_t>(g->raster.columns) * g->raster.rows;
  if (cells > (std::size_t{1} << 28)) {
    grid::CloseGridFile(g);
    return 0;
  }
  g->role = CvGrid::kShade;
  *out = g;
  return 1;
}

namespace {

constexpr std::uint16_t kRasterTypeKey = 1025, kPixelIsArea = 1;

// The count of a tag's values as libtiff hands it over: 32 bits for tags of very many.
template <typename T>
bool GetTagValues(TIFF *tiff, std::uint32_t tag, std::vector<T> *out) {
  const TIFFField *field = TIFFFieldWithTag(tiff, tag);
  if (!field) return false;
  T *values = nullptr;
  std::uint32_t count = 0;
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    if (!TIFFGetField(tiff, tag, &count, &values)) return false;
  } else {
    std::uint16_t shortCount = 0;
    if (!TIFFGetField(tiff, tag, &shortCount, &values)) return false;
    count = shortCount;
  }
  if (!values && count) return false;
  out->assign(values, values + count);
  return true;
}

// The grid's GeoTIFF keys, kept for the shading file, when the grid is a GeoTIFF whose keys
// say its cells are areas (as GDAL writes the place; a grid of points goes through GDAL,
// which moves the place by half a cell) and are whole, and no auxiliary file beside it may
// give it another system.
bool ReadGridKeys(CvGrid *g) {
  g->shadeKeys.clear();
  g->shadeKeyNumbers.clear();
  g->shadeKeyTexts.clear();
  GDALDriverH driver = GDALGetDatasetDriver(g->dataset);
  if (!driver || std::strcmp(GDALGetDriverShortName(driver), "GTiff") != 0) return false;
  VSIStatBufL st;
  if (VSIStatL((std::string(g->raster.path) + ".aux.xml").c_str(), &st) == 0) return false;
  TIFF *tiff = XTIFFOpen(g->raster.path, "r");
  if (!tiff) return false;
  std::vector<std::uint16_t> keys;
  std::vector<double> numbers;
  char *texts = nullptr;
  bool ok = GetTagValues(tiff, TIFFTAG_GEOKEYDIRECTORY, &keys) && keys.size() >= 4;
  if (ok && TIFFFieldWithTag(tiff, TIFFTAG_GEODOUBLEPARAMS) &&
      !GetTagValues(tiff, TIFFTAG_GEODOUBLEPARAMS, &numbers))
    numbers.clear();
  if (ok && TIFFFieldWithTag(tiff, TIFFTAG_GEOASCIIPARAMS) && TIFFGetField(tiff, TIFFTAG_GEOASCIIPARAMS, &texts) &&
      texts)
    g->shadeKeyTexts = texts;
  XTIFFClose(tiff);
  // The directory: four numbers, then four for each key (its number, where its value is,
  // how many, the value itself or where it starts).
  const std::size_t count = ok ? keys[3] : 0;
  ok = ok && keys.size() >= 4 + 4 * count;
  for (std::size_t k = 0; ok && k < count; ++k) {
    const std::uint16_t *key = &keys[4 + 4 * k];
    if (key[0] == kRasterTypeKey) ok = key[1] == 0 && key[3] == kPixelIsArea;
    else if (key[1] == TIFFTAG_GEODOUBLEPARAMS) ok = std::size_t{key[2]} + key[3] <= numbers.size();
    else if (key[1] == TIFFTAG_GEOASCIIPARAMS) ok = std::size_t{key[2]} + key[3] <= g->shadeKeyTexts.size();
    else ok = key[1] == 0;
  }
  if (!ok || count == 0) {
    g->shadeKeyTexts.clear();
    return false;
  }
  g->shadeKeys = std::move(keys);
  g->shadeKeyNumbers = std::move(numbers);
  return true;
}

// Writes the grid's keys into the closed shading file under its working name.
bool WriteGridKeys(const CvGrid *g, const std::string &path) {
  if (g->shadeKeys.empty()) return true;
  TIFF *tiff = XTIFFOpen(path.c_str(), "r+");
  if (!tiff) return false;
  bool ok = TIFFSetField(tiff, TIFFTAG_GEOKEYDIRECTORY, static_cast<int>(g->shadeKeys.size()),
                         g->shadeKeys.data()) == 1;
  if (g->shadeKeyNumbers.empty()) TIFFUnsetField(tiff, TIFFTAG_GEODOUBLEPARAMS);
  else
    ok = ok && TIFFSetField(tiff, TIFFTAG_GEODOUBLEPARAMS, static_cast<int>(g->shadeKeyNumbers.size()),
                            g->shadeKeyNumbers.data()) == 1;
  if (g->shadeKeyTexts.empty()) TIFFUnsetField(tiff, TIFFTAG_GEOASCIIPARAMS);
  else ok = ok && TIFFSetField(tiff, TIFFTAG_GEOASCIIPARAMS, g->shadeKeyTexts.c_str()) == 1;
  ok = ok && TIFFRewriteDirectory(tiff) == 1;
  XTIFFClose(tiff);
  return ok;
}

// The shading file being written, made at the first value set: a 16-bit GeoTIFF of the
// grid's size and place under the working name for the shading file, its cells 0 until set.
GDALRasterBandH ShadeBand(CvGrid *g) {
  if (!g->shadeFile) {
    grid::QuietErrors quiet;
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    g->shadeFor = grid::ShadePath(g);
    const std::string temp = grid::WorkingPathFor(g->shadeFor);
    g->shadeFile = gtiff ? GDALCreate(gtiff, temp.c_str(), g->raster.columns, g->raster.rows, 1, GDT_Int16, nullptr)
                         : nullptr;
    if (!g->shadeFile) return nullptr;
    double transform[6];
    if (GDALGetGeoTransform(g->dataset, transform) == CE_None) GDALSetGeoTransform(g->shadeFile, transform);
    // A GeoTIFF grid's coordinate system goes over as its keys; rebuilding it through GDAL
    // would open the projection database only to write the same keys again.
    if (!ReadGridKeys(g))
      if (OGRSpatialReferenceH srs = GDALGetSpatialRef(g->dataset)) GDALSetSpatialRef(g->shadeFile, srs);
  }
  return GDALGetRasterBand(g->shadeFile, 1);
}

}  // namespace

CV_GRID_EXPORT int32_t GE_SetHillshade(CvGridHandle h, int32_t column, int32_t row, int32_t shade) {
  if (!h || h->role != CvGrid::kShade || column < 0 || row < 0 || column >= h->raster.columns ||
      row >= h->raster.rows || shade < -255 || shade > 255)
    return 0;
  GDALRasterBandH band = ShadeBand(h);
  std::int16_t value = static_cast<std::int16_t>(shade);
  grid::QuietErrors quiet;
  return band && GDALRasterIO(band, GF_Write, column, row, 1, 1, &value, 1, 1, GDT_Int16, 0, 0) == CE_None ? 1 : 0;
}

CV_GRID_EXPORT int32_t GE_SetHillshadeRows(CvGridHandle h, int32_t row, int32_t count, const int16_t *shades) {
  if (!h || h->role != CvGrid::kShade || !shades || row < 0 || count <= 0 || row >= h->raster.rows ||
      count > h->raster.rows - row)
    return 0;
  const std::size_t columns = static_cast<std::size_t>(h->raster.columns);
  const std::size_t cells = columns * static_cast<std::size_t>(count);
  // Every shade is looked at, without a branch a cell (a run of rows is refused whole): a
  // shade is within -255..255 when it is at most 510 above -255, counted without sign, which
  // the compiler checks many shades a step.
  unsigned outside = 0;
  for (std::size_t i = 0; i < cells; ++i)
    outside |= static_cast<unsigned>(static_cast<std::uint16_t>(shades[i] + 255) > 510);
  if (outside) return 0;
  GDALRasterBandH band = ShadeBand(h);
  grid::QuietErrors quiet;
  if (!band || GDALRasterIO(band, GF_Write, 0, row, h->raster.columns, count, const_cast<int16_t *>(shades),
                            h->raster.columns, count, GDT_Int16, 0, 0) != CE_None)
    return 0;
  // The rows go to the file a band of about a megabyte at a time, at the end of a row of its
  // blocks, so that the file's blocks held are never more than that (shading is written in
  // order; a block written again later is read back).
  h->shadeRowsPending += count;
  int bx = 0, by = 1;
  GDALGetBlockSize(band, &bx, &by);
  const std::int64_t pending = std::int64_t{h->shadeRowsPending} * h->raster.columns * 2;
  if (pending >= (std::int64_t{1} << 20) && (row + count) % std::max(by, 1) == 0) {
    if (GDALFlushRasterCache(band) != CE_None) return 0;
    h->shadeRowsPending = 0;
  }
  return 1;
}

namespace {

// Closes a grid being shaded: its shades (when any was set) become the shading file, or,
// given `into`, that file; written under a working name as they were set, they are renamed
// to it at the close, so the file is whole or absent.
int32_t CloseShading(CvGridHandle *handle, const std::string *into) {
  if (!handle || !*handle || (*handle)->role != CvGrid::kShade) return 0;
  CvGrid *g = *handle;
  *handle = nullptr;
  // No shade set: no file is made.
  bool ok = true;
  if (g->shadeFile) {
    GDALDatasetH written = g->shadeFile;
    g->shadeFile = nullptr;
    ok = grid::MoveWrittenDataset(written, g->shadeFor, into ? *into : g->shadeFor,
                                  [g](const std::string &path) { return WriteGridKeys(g, path); });
  }
  grid::CloseGridFile(g);
  return ok ? 1 : 0;
}

}  // namespace

CV_GRID_EXPORT int32_t GE_CloseForHillshade(CvGridHandle *handle) { return CloseShading(handle, nullptr); }

CV_GRID_EXPORT int32_t GE_CloseForHillshadeInto(CvGridHandle *handle, const char *file) {
  if (!file || !file[0] || std::strlen(file) >= CV_GRID_PATH_SIZE) {
    // The grid is closed all the same: nothing is written.
    if (handle && *handle && (*handle)->role == CvGrid::kShade) {
      grid::CloseGridFile(*handle);
      *handle = nullptr;
    }
    return 0;
  }
  const std::string into = file;
  return CloseShading(handle, &into);
}

CV_GRID_EXPORT int32_t GE_ContainHillshade(CvGridHandle h, int32_t *present) {
  if (!h || !present || h->raster.tag != CV_GRID_RASTER_TAG || !h->raster.path[0]) return 0;
  *present = grid::ShadeFileFits(h) ? 1 : 0;
  return 1;
}

CV_GRID_EXPORT int32_t GE_DisplayHillshade(CvGridHandle h, int32_t flag) {
  if (!h || h->role != CvGrid::kRead) return 0;
  if (flag && !grid::ShadeFileFits(h)) return 0;
  h->raster.showHillshade = flag ? 1 : 0;
  if (flag) std::snprintf(h->raster.shadePath, sizeof h->raster.shadePath, "%s", grid::ShadePath(h).c_str());
  return 1;
}

CV_GRID_EXPORT int32_t GE_SetNameOfOptionalHillshadeFile(CvGridHandle h, const char *file) {
  if (!h || !file || std::strlen(file) >= CV_GRID_PATH_SIZE) return 0;
  std::snprintf(h->raster.shadePath, sizeof h->raster.shadePath, "%s", file);
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetNameOfHillshadeFile(CvGridHandle h, char *file, int32_t size) {
  if (!h || !file || size <= 0 || !h->raster.path[0]) return 0;
  const std::string path = grid::ShadePath(h);
  if (path.size() >= static_cast<std::size_t>(size)) return 0;
  std::memcpy(file, path.c_str(), path.size() + 1);
  return 1;
}

// Relief shading of a grid: kept in a file of its own beside the grid, one 16-bit shade value
// (-255..255) per cell in a GeoTIFF that shares the grid's place, named
// "<grid file>.shade.tif" unless a name was given (GE_SetNameOfOptionalHillshadeFile). A
// grid "contains" shading when that file is there with the grid's size. Adding shading
// (GE_OpenToAddHillshade ... GE_CloseForHillshade) writes the file whole at the close; a
// close without any value set writes nothing.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <cpl_string.h>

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

CV_GRID_EXPORT int32_t GE_SetHillshade(CvGridHandle h, int32_t column, int32_t row, int32_t shade) {
  if (!h || h->role != CvGrid::kShade || column < 0 || row < 0 || column >= h->raster.columns ||
      row >= h->raster.rows || shade < -255 || shade > 255)
    return 0;
  // Held from the first value set: an open only to ask whether shading can be added costs nothing.
  if (h->shade.empty()) h->shade.assign(static_cast<std::size_t>(h->raster.columns) * h->raster.rows, 0);
  h->shade[static_cast<std::size_t>(row) * h->raster.columns + column] = static_cast<std::int16_t>(shade);
  return 1;
}

CV_GRID_EXPORT int32_t GE_SetHillshadeRows(CvGridHandle h, int32_t row, int32_t count, const int16_t *shades) {
  if (!h || h->role != CvGrid::kShade || !shades || row < 0 || count <= 0 || row >= h->raster.rows ||
      count > h->raster.rows - row)
    return 0;
  const std::size_t columns = static_cast<std::size_t>(h->raster.columns);
  const std::size_t cells = columns * static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < cells; ++i)
    if (shades[i] < -255 || shades[i] > 255) return 0;
  if (h->shade.empty()) h->shade.assign(columns * h->raster.rows, 0);
  std::memcpy(h->shade.data() + static_cast<std::size_t>(row) * columns, shades, cells * sizeof(std::int16_t));
  return 1;
}

namespace {

// Closes a grid being shaded, writing its shades (when any was set) into `path`: whole under
// a temporary name of the engine's own, or, `direct`, straight into the file.
int32_t CloseShading(CvGridHandle *handle, const std::string *into) {
  if (!handle || !*handle || (*handle)->role != CvGrid::kShade) return 0;
  CvGrid *g = *handle;
  *handle = nullptr;
  // No shade set: no file is made.
  bool ok = g->shade.empty();
  if (!ok) {
    grid::QuietErrors quiet;
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = mem ? GDALCreate(mem, "", g->raster.columns, g->raster.rows, 0, GDT_Int16, nullptr) : nullptr;
    if (ds) {
      // The band is the shades themselves, not a copy of them.
      char pointer[64];
      std::snprintf(pointer, sizeof pointer, "DATAPOINTER=%p", static_cast<void *>(g->shade.data()));
      char *options[] = {pointer, nullptr};
      ok = GDALAddBand(ds, GDT_Int16, options) == CE_None;
      double transform[6];
      if (GDALGetGeoTransform(g->dataset, transform) == CE_None) GDALSetGeoTransform(ds, transform);
      if (OGRSpatialReferenceH srs = GDALGetSpatialRef(g->dataset)) GDALSetSpatialRef(ds, srs);
      GDALDriverH gtiff = GDALGetDriverByName("GTiff");
      if (ok && into) {
        GDALDatasetH written = gtiff ? GDALCreateCopy(gtiff, into->c_str(), ds, FALSE, nullptr, nullptr, nullptr)
                                     : nullptr;
        GDALClose(ds);
        CPLErrorReset();
        if (written) GDALClose(written);
        ok = written && CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
        if (!ok) VSIUnlink(into->c_str());
      } else if (ok) {
        ok = grid::WriteDatasetWhole(ds, gtiff, grid::ShadePath(g));
      } else {
        GDALClose(ds);
      }
    }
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

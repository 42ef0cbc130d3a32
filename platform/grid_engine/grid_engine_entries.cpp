// The grid engine's entry points for open grids, and the engine object that the program
// reaches by slot (CreateGridEngine). Every entry checks its handle and arguments and
// answers 0 when it cannot do what it is asked.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include "grid_internal.h"

using cv::CvGrid;
using cv::CvGridHandle;
using namespace cv;

namespace {

// Only a grid opened for reading passes; one opened for shading or being written is refused even
// when it has a band.
bool Readable(const CvGrid *h) { return h && h->role == CvGrid::kRead && h->band; }
// A grid opened for shading is read too: the shades come from its values.
bool ValuesReadable(const CvGrid *h) {
  return h && (h->role == CvGrid::kRead || h->role == CvGrid::kShade) && h->band;
}

}  // namespace

// On failure the caller's handle is overwritten with null. When GDAL refuses the file or its
// contents are unusable, the reason can be fetched with GE_GetOpenFailure until the next open
// clears it.
CV_GRID_EXPORT int32_t GE_OpenGrid(const char *file, int32_t flags, CvGridHandle *out) {
  if (!out) return 0;
  *out = grid::OpenGridFile(file);
  return *out ? 1 : 0;
}

// Closes a grid opened for reading; a grid being written is abandoned: nothing of it
// reaches the disk (its close, GE_CloseContinuousGrid, is what writes it).
CV_GRID_EXPORT int32_t GE_CloseGrid(CvGridHandle *handle) {
  if (!handle || !*handle) return 0;
  CvGrid *g = *handle;
  if (g->role == CvGrid::kWriteContinuous || g->role == CvGrid::kWriteClassified) {
    *handle = nullptr;
    delete g;
    return 1;
  }
  // A grid opened for shading is refused here and its handle stays set, since it still has to be
  // closed through the hillshade calls.
  if (g->role != CvGrid::kRead) return 0;
  grid::CloseGridFile(g);
  *handle = nullptr;
  return 1;
}

CV_GRID_EXPORT int32_t GE_SetInflections(CvGridHandle h, const unsigned char *block) {
  if (!h || !block) return 0;
  std::uint16_t count = 0;
  // The block's first two bytes are its count; they are copied out because a byte pointer promises
  // no alignment for a 16-bit read.
  std::memcpy(&count, block, 2);
  if (count > CV_GRID_MAX_INFLECTIONS) return 0;
  std::memcpy(h->inflections, block, CV_GRID_INFLECTION_BLOCK_SIZE);
  // Marks the block as settled, so that a later LoadInflections returns at once instead of
  // replacing it with the file's inflections or the defaults.
  h->inflectionsRead = true;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetInflections(CvGridHandle h, unsigned char *block) {
  if (!h || !block) return 0;
  // Only a reading grid loads on demand. If it has no stored inflections and no value range
  // either, the block comes back zeroed, with a count of 0, and the call still answers 1.
  if (h->role == CvGrid::kRead) grid::LoadInflections(h);
  std::memcpy(block, h->inflections, CV_GRID_INFLECTION_BLOCK_SIZE);
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetRasterHandle(CvGridHandle h, CvGridRaster **out) {
  if (!Readable(h) || !out) return 0;
  // The range (and the default inflections made from it) of grids that can be scanned while a
  // user waits; larger ones are scanned when their range is asked for.
  if (static_cast<std::int64_t>(h->raster.columns) * h->raster.rows <= grid::kMaxEagerRangeCells) {
    // The result is ignored on purpose: a grid without a range still gives its raster, with
    // rangeValid left unset. The pointer handed out lies inside the grid and dies with it at
    // GE_CloseGrid.
    grid::ComputeValueRange(h);
    grid::LoadInflections(h);
  }
  *out = &h->raster;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetCoordSysInfo(CvGridHandle h, char *wkt, int32_t size, double *minX,
                                          double *minY, double *maxX, double *maxY) {
  if (!Readable(h) || !wkt || size <= 0) return 0;
  wkt[0] = 0;
  grid::QuietErrors quiet;
  // Without a transform in the file the bounds stay in cells: 0 to columns and 0 to rows.
  double t[6] = {0, 1, 0, 0, 0, 1};
  const double columns = h->raster.columns, rows = h->raster.rows;
  double x0 = 0, y0 = 0, x1 = columns, y1 = rows;
  if (GDALGetGeoTransform(h->dataset, t) == CE_None) {
    // The four corners through the transform; the bounds are their extremes.
    const double xs[4] = {t[0], t[0] + columns * t[1], t[0] + rows * t[2], t[0] + columns * t[1] + rows * t[2]};
    const double ys[4] = {t[3], t[3] + columns * t[4], t[3] + rows * t[5], t[3] + columns * t[4] + rows * t[5]};
    // Taking extremes keeps minimum below maximum for rotated or north-up grids. With t = {100,
    // 10, 0, 500, 0, -10}, 4 columns and 3 rows, x runs from 100 to 140 and y from 470 to 500,
    // although the origin row is at 500.
    x0 = x1 = xs[0];
    y0 = y1 = ys[0];
    for (int i = 1; i < 4; ++i) {
      x0 = std::fmin(x0, xs[i]);
      x1 = std::fmax(x1, xs[i]);
      y0 = std::fmin(y0, ys[i]);
      y1 = std::fmax(y1, ys[i]);
    }
  }
  // The reference belongs to the dataset and is not released here. A grid without one succeeds
  // with an empty wkt.
  if (OGRSpatialReferenceH srs = GDALGetSpatialRef(h->dataset)) {
    char *text = nullptr;
    if (OSRExportToWkt(srs, &text) == OGRERR_NONE && text) {
      const std::size_t n = std::strlen(text);
      // The terminator needs room too: 99 characters fit a size of 100, 100 do not. Text that does
      // not fit is refused whole, never cut, and the bounds are then left unwritten.
      if (n >= static_cast<std::size_t>(size)) {
        CPLFree(text);
        return 0;
      }
      std::memcpy(wkt, text, n + 1);
    }
    CPLFree(text);
  }
  if (minX) *minX = x0;
  if (minY) *minY = y0;
  if (maxX) *maxX = x1;
  if (maxY) *maxY = y1;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetContinuousValue(CvGridHandle h, int32_t column, int32_t row, double *value,
                                             uint8_t *noValue) {
  if (!ValuesReadable(h)) return 0;
  double v = 0;
  bool none = true;
  // A cell without value is a success: the value is 0 and only noValue tells it from a real 0.
  if (!grid::ReadCell(h, column, row, &v, &none)) return 0;
  if (value) *value = v;
  if (noValue) *noValue = none ? 1 : 0;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetContinuousRows(CvGridHandle h, int32_t row, int32_t count, double *values,
                                            uint8_t *noValue) {
  if (!ValuesReadable(h) || !values || !noValue) return 0;
  // Both arrays must hold count times columns cells. After a 0 their contents mean nothing, as
  // bands other than Float32 are read straight into values.
  return grid::ReadRows(h, row, count, values, noValue) ? 1 : 0;
}

CV_GRID_EXPORT int32_t GE_GetOpenFailure(char *text, int32_t size) {
  if (!text || size <= 0) return 0;
  // Text too long is cut to size - 1 characters and still terminated. The reason is one string
  // shared by all grids, and a failed range scan writes it as well.
  std::snprintf(text, static_cast<std::size_t>(size), "%s", grid::OpenFailure().c_str());
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetDimensions(CvGridHandle h, int32_t *columns, int32_t *rows) {
  if (!h || h->raster.tag != CV_GRID_RASTER_TAG) return 0;
  if (columns) *columns = h->raster.columns;
  if (rows) *rows = h->raster.rows;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetContinuousMinMax(CvGridHandle h, double *minimum, double *maximum) {
  // The first call may read every cell; later ones reuse the remembered range or failure.
  if (!ValuesReadable(h) || !grid::ComputeValueRange(h)) return 0;
  if (minimum) *minimum = h->raster.minimum;
  if (maximum) *maximum = h->raster.maximum;
  return 1;
}

CV_GRID_EXPORT int32_t GE_SetNullColor(CvGridHandle h, uint32_t colour) {
  if (!Readable(h)) return 0;
  // Keeps the low 24 bits, so 0xFF102030 is stored as 0x102030. Choosing a colour also ends
  // transparency.
  h->raster.nullColour = colour & 0xFFFFFF;
  h->raster.nullTransparent = 0;
  return 1;
}

CV_GRID_EXPORT int32_t GE_SetNullTransparent(CvGridHandle h) {
  if (!Readable(h)) return 0;
  // The colour is kept, and GE_GetNullColor still reports it.
  h->raster.nullTransparent = 1;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetNullColor(CvGridHandle h, int32_t *transparent, uint32_t *colour) {
  if (!Readable(h)) return 0;
  if (transparent) *transparent = h->raster.nullTransparent;
  if (colour) *colour = h->raster.nullColour;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetClassifiedValue(CvGridHandle h, int32_t column, int32_t row, int32_t *value,
                                             uint8_t *noValue) {
  if (!Readable(h) || h->raster.type != CV_GRID_CLASSIFIED) return 0;
  double v = 0;
  bool none = true;
  if (!grid::ReadCell(h, column, row, &v, &none)) return 0;
  if (value) *value = none ? 0 : static_cast<int32_t>(v);
  if (noValue) *noValue = none ? 1 : 0;
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetGridType(CvGridHandle h, int32_t *type) {
  if (!h || !type || h->raster.tag != CV_GRID_RASTER_TAG) return 0;
  *type = h->raster.type;
  return 1;
}

CV_GRID_EXPORT int32_t GE_StartRead(CvGridHandle h) {
  if (!ValuesReadable(h)) return 0;
  // Reads nest: after two starts, the first end leaves the cached row in place and the second
  // drops it.
  ++h->readDepth;
  return 1;
}

CV_GRID_EXPORT int32_t GE_EndRead(CvGridHandle h) {
  if (!ValuesReadable(h) || h->readDepth <= 0) return 0;
  if (--h->readDepth == 0) {
    // Must go together with the clearing below: ReadCell trusts cachedRow and would otherwise
    // index an empty vector.
    h->cachedRow = -1;
    h->rowValues.clear();
    // Clearing alone would keep the memory allocated.
    h->rowValues.shrink_to_fit();
  }
  return 1;
}

namespace {

int32_t AbiVersion() { return CV_GRID_ENGINE_ABI_VERSION; }

// The engine's open takes a provider of the raster engine's for the grid's drawing; the grid
// is read here the same way with or without one.
int32_t OpenWithProvider(const char *file, void *provider, CvGridHandle *out) {
  return GE_OpenGrid(file, CV_GRID_OPEN_VALUES, out);
}

int32_t SetDisplayMode(CvGridHandle h, int32_t mode) {
  if (!Readable(h)) return 0;
  h->raster.displayMode = mode;
  return 1;
}

// Slots are filled by position, so the order must match CvGridEngine. Entries of the same
// signature, such as GE_StartRead and GE_EndRead, could be swapped without any compile error.
CvGridEngine g_engine = {
    AbiVersion,          OpenWithProvider,         GE_CloseGrid,           SetDisplayMode,
    GE_GetInflections,   GE_GetRasterHandle,       GE_GetCoordSysInfo,     GE_GetContinuousValue,
    GE_GetDimensions,    GE_SetInflections,        GE_GetContinuousMinMax, GE_SetNullColor,
    GE_SetNullTransparent, GE_GetNullColor,        GE_GetGridType,         GE_StartRead,
    GE_EndRead,          GE_GetDefaultWriteHandler, GE_CreateContinuousGrid, GE_WriteContinuousValue,
    GE_WriteNull,        GE_CloseContinuousGrid,   GE_CreateClassifiedGrid, GE_WriteClassifiedValue,
    GE_CloseClassifiedGrid, GE_CountWriteHandlers, GE_FindWriteHandlers,   GE_GetHandlerInfo,
    GE_GetDefaultFileExtension, GE_OpenToAddHillshade, GE_CloseForHillshade, GE_SetHillshade,
    GE_ContainHillshade, GE_DisplayHillshade,      GE_SetNameOfOptionalHillshadeFile,
    GE_GetNameOfHillshadeFile, GE_GetContinuousRows, GE_SetHillshadeRows, GE_CloseForHillshadeInto,
    GE_GetOpenFailure,
};

}  // namespace

// Every call gives the same static object, which the caller must not free.
CV_GRID_EXPORT CvGridEngine *CreateGridEngine() { return &g_engine; }

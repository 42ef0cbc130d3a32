// Reading grids: a grid is the first band of any raster GDAL opens (ASCII grids, GeoTIFF,
// ERDAS Imagine, Surfer and the other ".grd" formats GDAL knows). Values are read as doubles
// a row at a time; a cell without value is the band's no-value number or NaN.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <mutex>

#include <cpl_error.h>
#include <cpl_string.h>

#include "grid_internal.h"
#include "platform/raster/raster_block_bounds.h"
#include "platform/raster/text_grid_body.h"

namespace cv::grid {

namespace {

void CopyText(char *to, std::size_t size, const char *from) {
  std::snprintf(to, size, "%s", from ? from : "");
}

void SetColour(unsigned char *block, int index, std::uint32_t colour) {
  unsigned char *c = block + CV_GRID_INFLECTION_COLOURS_AT + index * 4;
  c[0] = static_cast<unsigned char>(colour & 0xFF);          // blue
  c[1] = static_cast<unsigned char>((colour >> 8) & 0xFF);   // green
  c[2] = static_cast<unsigned char>((colour >> 16) & 0xFF);  // red
  c[3] = 0;
}

// A Float32 band's no-value is the float nearest the number the file states (-3.4e38 is
// stored as -3.39999995e38), as GDAL itself compares.
inline bool IsNoValue(const CvGrid *grid, double v) {
  if (std::isnan(v)) return true;
  if (!grid->raster.hasNoValue) return false;
  if (grid->noValueAsFloat) return static_cast<float>(v) == static_cast<float>(grid->raster.noValue);
  return v == grid->raster.noValue;
}

// Whether the file can be read as its header describes it: GDAL reads a band a whole
// block at a time, and a block far larger than the grid (a damaged header) would be
// allocated whole at the first cell read, and again at every read that fails. The reason
// goes to `why` when it cannot.
bool HasReadableBlocks(GDALRasterBandH band, int columns, int rows, std::string *why) {
  int blockX = 0, blockY = 0;
  GDALGetBlockSize(band, &blockX, &blockY);
  const std::int64_t cellBytes = std::max(1, GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)));
  if (raster_blocks::BlockFitsRaster(blockX, blockY, cellBytes, columns, rows, kMaxBlockBytes)) return true;
  char text[200];
  std::snprintf(text, sizeof text, "its header is damaged: it declares blocks of %d x %d cells for a grid of %d x %d cells",
                blockX, blockY, columns, rows);
  *why = text;
  return false;
}

// Text grids are found row by row: GDAL looks for a row whose start it does not know by
// reading the rows before it, again at every read when one of them is damaged or missing
// (a cut file), in a time that doubles with each row. Their rows are read in order up to
// the one asked for, once, and a row that cannot be read ends the grid there.
bool IsTextGrid(GDALDatasetH ds) {
  const char *driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
  return driver && (std::strcmp(driver, "AAIGrid") == 0 || std::strcmp(driver, "GRASSASCIIGrid") == 0);
}

bool RowsReadable(CvGrid *grid, std::int32_t lastRow) {
  if (!grid->rowsInOrder || lastRow < grid->rowsChecked) return true;
  if (grid->rowsCut) return false;
  QuietErrors quiet;
  for (; grid->rowsChecked <= lastRow; ++grid->rowsChecked) {
    double v = 0;
    if (GDALRasterIO(grid->band, GF_Read, 0, grid->rowsChecked, 1, 1, &v, 1, 1, GDT_Float64, 0, 0) != CE_None) {
      grid->rowsCut = true;
      return false;
    }
  }
  return true;
}

}  // namespace

const char *const kInflectionsMetadataKey = "CORVANE_INFLECTIONS";

std::string &OpenFailure() {
  static std::string why;
  return why;
}

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

QuietErrors::QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
QuietErrors::~QuietErrors() {
  CPLPopErrorHandler();
  CPLErrorReset();
}

const char *ReadingModuleName() {
  static char name[CV_GRID_HANDLER_NAME_SIZE] = "";
  if (!name[0]) {
    Dl_info info{};
    const char *file = "libgdal.so";
    if (dladdr(reinterpret_cast<void *>(&GDALOpenEx), &info) && info.dli_fname) file = info.dli_fname;
    const char *slash = std::strrchr(file, '/');
    CopyText(name, sizeof name, slash ? slash + 1 : file);
  }
  return name;
}

std::string DefaultShadePath(const std::string &gridPath) { return gridPath + ".shade.tif"; }

CvGrid *OpenGridFile(const char *file) {
  OpenFailure().clear();
  if (!file || !file[0] || std::strlen(file) >= CV_GRID_PATH_SIZE) return nullptr;
  EnsureGdal();
  QuietErrors quiet;
  GDALDatasetH ds = GDALOpenEx(file, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) {
    OpenFailure() = CPLGetLastErrorMsg();
    return nullptr;
  }
  const int columns = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
  if (GDALGetRasterCount(ds) < 1 || columns <= 0 || rows <= 0) {
    OpenFailure() = "the file holds no cells";
    GDALClose(ds);
    return nullptr;
  }
  if (!HasReadableBlocks(GDALGetRasterBand(ds, 1), columns, rows, &OpenFailure())) {
    GDALClose(ds);
    return nullptr;
  }
  auto *grid = new CvGrid{};
  grid->dataset = ds;
  grid->band = GDALGetRasterBand(ds, 1);
  grid->rowsInOrder = IsTextGrid(ds);
  CvGridRaster &r = grid->raster;
  r.tag = CV_GRID_RASTER_TAG;
  r.columns = columns;
  r.rows = rows;
  int has = 0;
  const double noValue = GDALGetRasterNoDataValue(grid->band, &has);
  r.hasNoValue = has ? 1 : 0;
  r.noValue = has ? noValue : 0.0;
  const GDALDataType type = GDALGetRasterDataType(grid->band);
  grid->noValueAsFloat = type == GDT_Float32 && std::fabs(r.noValue) <= std::numeric_limits<float>::max();
  const bool integral = type == GDT_Byte || type == GDT_UInt16 || type == GDT_Int16 ||
                        type == GDT_UInt32 || type == GDT_Int32;
  char **categories = GDALGetRasterCategoryNames(grid->band);
  const bool classified = integral && (GDALGetRasterColorTable(grid->band) != nullptr ||
                                       (categories && categories[0]));
  r.type = classified ? CV_GRID_CLASSIFIED : CV_GRID_CONTINUOUS;
  r.nullTransparent = 1;
  r.nullColour = 0xFFFFFF;
  r.inflections = grid->inflections;
  CopyText(r.path, sizeof r.path, file);
  CopyText(r.handler, sizeof r.handler, ReadingModuleName());
  CopyText(r.driver, sizeof r.driver, GDALGetDriverShortName(GDALGetDatasetDriver(ds)));
  return grid;
}

void CloseGridFile(CvGrid *grid) {
  if (!grid) return;
  if (grid->shadeFile) {
    // Shading never finished: its working file goes.
    QuietErrors quiet;
    GDALClose(grid->shadeFile);
    const std::string temp = WorkingPathFor(grid->shadeFor);
    VSIUnlink(temp.c_str());
    VSIUnlink((temp + ".aux.xml").c_str());
  }
  if (grid->dataset) {
    QuietErrors quiet;
    GDALClose(grid->dataset);
  }
  delete grid;
}

bool ReadCell(CvGrid *grid, std::int32_t column, std::int32_t row, double *value, bool *noValue) {
  if (!grid || !grid->band || column < 0 || row < 0 || column >= grid->raster.columns ||
      row >= grid->raster.rows)
    return false;
  // A stretch of at most kRowStretch cells of the row, so that a file that claims rows of
  // millions of cells costs no more than a grid of ordinary rows.
  const std::int32_t start = column - column % kRowStretch;
  if (grid->cachedRow != row || grid->cachedStart != start) {
    // A stretch GDAL could not read is not asked for again cell after cell (each try would
    // allocate and read its blocks anew).
    if (grid->failedRow == row && grid->failedStart == start) return false;
    if (!RowsReadable(grid, row)) return false;
    const int width = std::min(kRowStretch, grid->raster.columns - start);
    grid->rowValues.resize(static_cast<std::size_t>(width));
    QuietErrors quiet;
    if (GDALRasterIO(grid->band, GF_Read, start, row, width, 1, grid->rowValues.data(), width, 1,
                     GDT_Float64, 0, 0) != CE_None) {
      grid->cachedRow = -1;
      grid->failedRow = row;
      grid->failedStart = start;
      return false;
    }
    grid->cachedRow = row;
    grid->cachedStart = start;
  }
  const double v = grid->rowValues[static_cast<std::size_t>(column - start)];
  const bool none = IsNoValue(grid, v);
  if (value) *value = none ? 0.0 : v;
  if (noValue) *noValue = none;
  return true;
}

bool ReadRows(CvGrid *grid, std::int32_t row, std::int32_t count, double *values, std::uint8_t *noValue) {
  if (!grid || !grid->band || !values || !noValue || row < 0 || count <= 0 || row >= grid->raster.rows ||
      count > grid->raster.rows - row)
    return false;
  if (!RowsReadable(grid, row + count - 1)) return false;
  const int columns = grid->raster.columns;
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(count);
  // A Float32 band is read as floats and widened below, as each cell is marked: GDAL would
  // otherwise widen every cell into the doubles, and the marking read them all again.
  const bool asFloat = GDALGetRasterDataType(grid->band) == GDT_Float32;
  if (asFloat) {
    try {
      if (grid->rowFloats.size() < cells) grid->rowFloats.resize(cells);
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  QuietErrors quiet;
  if (GDALRasterIO(grid->band, GF_Read, 0, row, columns, count,
                   asFloat ? static_cast<void *>(grid->rowFloats.data()) : static_cast<void *>(values), columns, count,
                   asFloat ? GDT_Float32 : GDT_Float64, 0, 0) != CE_None)
    return false;
  // Whole rows are read in order (shading, calculation): once a read ends where a row of the
  // file's blocks ends, GDAL lets its blocks go instead of keeping the whole grid decoded.
  int bx = 0, by = 1;
  GDALGetBlockSize(grid->band, &bx, &by);
  if ((row + count) % std::max(by, 1) == 0 || row + count == grid->raster.rows) GDALFlushRasterCache(grid->band);
  // IsNoValue cell by cell, its tests of the grid taken once: each loop has no branch, so
  // the compiler runs it two cells a step.
  const double noValueAsDouble = grid->raster.noValue;
  const float noValueAsFloat = static_cast<float>(grid->raster.noValue);
  auto mark = [&](const auto *read, auto isNoValue) {
    for (std::size_t i = 0; i < cells; ++i) {
      const double v = read[i];
      const bool none = std::isnan(v) || isNoValue(v);
      noValue[i] = none ? 1 : 0;
      values[i] = none ? 0.0 : v;
    }
  };
  auto markFrom = [&](const auto *read) {
    if (!grid->raster.hasNoValue) mark(read, [](double) { return false; });
    else if (grid->noValueAsFloat) mark(read, [&](double v) { return static_cast<float>(v) == noValueAsFloat; });
    else mark(read, [&](double v) { return v == noValueAsDouble; });
  };
  if (asFloat) markFrom(static_cast<const float *>(grid->rowFloats.data()));
  else markFrom(static_cast<const double *>(values));
  return true;
}

namespace {

// The extremes of Float32 cells eight at a time, the cells without value (NaN, or the band's
// no-value when it has one) passed over: each of the eight lanes keeps the first of its equal
// extremes, as one pass in order would, so the lanes' extremes are those of the pass in order
// unless they are zeros of both signs (the only equal numbers that differ), and then false
// says the cells are to be gone through in order. The cells past the last eight are left to
// the caller, taken in order after these.
typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Masks4 __attribute__((vector_size(16)));

template <bool kNoValue>
bool FloatExtremes(const float *cells, std::size_t count, float noValue, float *low, float *high) {
  const float inf = std::numeric_limits<float>::infinity();
  // Two vectors of four lanes, so that each step's two comparisons do not wait on each other.
  Floats4 l0 = {inf, inf, inf, inf}, u0 = -l0, l1 = l0, u1 = u0;
  const Floats4 none = {noValue, noValue, noValue, noValue};
  for (std::size_t i = 0; i + 8 <= count; i += 8) {
    Floats4 v0, v1;
    std::memcpy(&v0, cells + i, sizeof v0);
    std::memcpy(&v1, cells + i + 4, sizeof v1);
    Masks4 skip0 = v0 != v0, skip1 = v1 != v1;
    if (kNoValue) {
      skip0 |= v0 == none;
      skip1 |= v1 == none;
    }
    const Masks4 less0 = (v0 < l0) & ~skip0, less1 = (v1 < l1) & ~skip1;
    const Masks4 more0 = (u0 < v0) & ~skip0, more1 = (u1 < v1) & ~skip1;
    l0 = less0 ? v0 : l0;
    l1 = less1 ? v1 : l1;
    u0 = more0 ? v0 : u0;
    u1 = more1 ? v1 : u1;
  }
  const float l[8] = {l0[0], l1[0], l0[1], l1[1], l0[2], l1[2], l0[3], l1[3]};
  const float u[8] = {u0[0], u1[0], u0[1], u1[1], u0[2], u1[2], u0[3], u1[3]};
  float lo = *low, hi = *high;
  for (int k = 0; k < 8; ++k) {
    lo = l[k] < lo ? l[k] : lo;
    hi = hi < u[k] ? u[k] : hi;
  }
  bool zeroLow[2] = {false, false}, zeroHigh[2] = {false, false};
  for (int k = 0; k < 8; ++k) {
    if (lo == 0 && l[k] == 0) zeroLow[std::signbit(l[k]) ? 1 : 0] = true;
    if (hi == 0 && u[k] == 0) zeroHigh[std::signbit(u[k]) ? 1 : 0] = true;
  }
  if ((zeroLow[0] && zeroLow[1]) || (zeroHigh[0] && zeroHigh[1])) return false;
  *low = lo;
  *high = hi;
  return true;
}

// The extremes of the cells with values, read in windows of about a quarter of a million
// cells (whole rows where they are narrower than that) as T: a Float32 band is read as
// floats, without a conversion of every cell; other bands as doubles.
template <typename T>
bool ScanValueRange(CvGrid *grid, GDALDataType bufferType, double *minimum, double *maximum) {
  const std::int64_t columns = grid->raster.columns, rows = grid->raster.rows;
  const std::int64_t width = std::min<std::int64_t>(columns, 1 << 18);
  std::int64_t height = std::max<std::int64_t>(1, (1 << 18) / width);
  // Windows of whole rows end where a row of the file's blocks ends, so that the blocks read
  // for a window are let go after it (GDAL would keep the whole grid decoded until the end):
  // fewer pages touched, and the grid's bytes never all held at once. Rows of blocks of more
  // than a million cells (a file of one strip, say) keep the windows of a quarter of a million
  // cells, so that the window is never that large as well.
  int blockX = 0, blockY = 1;
  GDALGetBlockSize(grid->band, &blockX, &blockY);
  const std::int64_t blockRows = std::max(blockY, 1);
  const bool byBlockRows = width == columns && blockRows * columns <= std::int64_t{1} << 20;
  if (byBlockRows) height = std::max<std::int64_t>(1, height / blockRows) * blockRows;
  std::vector<T> buffer(static_cast<std::size_t>(width * std::min(height, rows)));
  const double noValueAsDouble = grid->raster.noValue;
  const float noValueAsFloat = static_cast<float>(grid->raster.noValue);
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  QuietErrors quiet;
  for (std::int64_t y = 0; y < rows; y += height) {
    const int h = static_cast<int>(std::min(height, rows - y));
    for (std::int64_t x = 0; x < columns; x += width) {
      const int w = static_cast<int>(std::min(width, columns - x));
      // A cut or damaged file says where its cells stop, for the message of whoever asked.
      if (!RowsReadable(grid, static_cast<std::int32_t>(y + h - 1))) {
        // A text grid's body says best what is wrong with it (too few values, a word that is
        // no number); other files say only where their rows stop.
        std::string why;
        if (grid->rowsInOrder && !text_grids::TextGridBodyIsWhole(grid->raster.path, &why))
          OpenFailure() = why;
        else
          OpenFailure() = "its rows stop before row " + std::to_string(grid->rowsChecked + 1);
        return false;
      }
      if (GDALRasterIO(grid->band, GF_Read, static_cast<int>(x), static_cast<int>(y), w, h, buffer.data(), w, h,
                       bufferType, 0, 0) != CE_None) {
        const char *why = CPLGetLastErrorMsg();
        OpenFailure() = std::string("some of its cells cannot be read") +
                        (why && why[0] ? std::string(": ") + why : std::string());
        return false;
      }
      const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
      T l = std::numeric_limits<T>::infinity(), u = -l;
      // IsNoValue with its tests of the grid taken once, and the extremes kept by selects:
      // the loop has no branch a cell.
      auto extremes = [&](auto isNoValue) {
        std::size_t i = 0;
        if constexpr (std::is_same_v<T, float>) {
          // Eight cells a step where the no-value is compared as a float (or there is none).
          const bool eight = !grid->raster.hasNoValue
                                 ? FloatExtremes<false>(buffer.data(), cells, 0.0f, &l, &u)
                                 : grid->noValueAsFloat &&
                                       FloatExtremes<true>(buffer.data(), cells, noValueAsFloat, &l, &u);
          if (eight) i = cells - cells % 8;
        }
        for (; i < cells; ++i) {
          const T v = buffer[i];
          const bool none = std::isnan(v) | isNoValue(v);
          l = none ? l : (v < l ? v : l);
          u = none ? u : (u < v ? v : u);
        }
      };
      if (!grid->raster.hasNoValue) extremes([](T) { return false; });
      else if (grid->noValueAsFloat) extremes([&](T v) { return static_cast<float>(v) == noValueAsFloat; });
      else extremes([&](T v) { return static_cast<double>(v) == noValueAsDouble; });
      lo = std::min(lo, static_cast<double>(l));
      hi = std::max(hi, static_cast<double>(u));
    }
    if (byBlockRows) GDALFlushRasterCache(grid->band);
  }
  // The scan read every block once: none is kept decoded for it.
  GDALFlushRasterCache(grid->band);
  *minimum = lo;
  *maximum = hi;
  // Every cell without value: there is no range to give, and whoever asked says why.
  if (!(lo <= hi)) OpenFailure() = "none of its cells has a value";
  return lo <= hi;
}

}  // namespace

bool ComputeValueRange(CvGrid *grid) {
  if (!grid || !grid->band) return false;
  if (grid->rangeDone) {
    if (!grid->rangeValid) OpenFailure() = grid->rangeFailure;
    return grid->rangeValid;
  }
  grid->rangeDone = true;
  const std::int64_t columns = grid->raster.columns, rows = grid->raster.rows;
  if (columns * rows > kMaxRangeCells) {
    // Every cell would be read for the extremes: more than a grid may have for that.
    OpenFailure() = "it has " + std::to_string(columns * rows) + " cells, and the range of values is read for at most " +
                    std::to_string(kMaxRangeCells) + " cells";
    grid->rangeFailure = OpenFailure();
    return false;
  }
  double lo = 0, hi = 0;
  const bool scanned = GDALGetRasterDataType(grid->band) == GDT_Float32
                           ? ScanValueRange<float>(grid, GDT_Float32, &lo, &hi)
                           : ScanValueRange<double>(grid, GDT_Float64, &lo, &hi);
  if (!scanned) {
    grid->rangeFailure = OpenFailure();
    return false;
  }
  grid->raster.minimum = lo;
  grid->raster.maximum = hi;
  grid->raster.rangeValid = 1;
  grid->rangeValid = true;
  return true;
}

std::string InflectionsToText(const unsigned char *block) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(CV_GRID_INFLECTION_BLOCK_SIZE * 2);
  for (int i = 0; i < CV_GRID_INFLECTION_BLOCK_SIZE; ++i) {
    text += digits[block[i] >> 4];
    text += digits[block[i] & 15];
  }
  return text;
}

bool InflectionsFromText(const char *text, unsigned char *block) {
  if (!text || std::strlen(text) != CV_GRID_INFLECTION_BLOCK_SIZE * 2) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  unsigned char out[CV_GRID_INFLECTION_BLOCK_SIZE];
  for (int i = 0; i < CV_GRID_INFLECTION_BLOCK_SIZE; ++i) {
    const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  std::uint16_t count = 0;
  std::memcpy(&count, out, 2);
  if (count > CV_GRID_MAX_INFLECTIONS) return false;
  std::memcpy(block, out, sizeof out);
  return true;
}

void LoadInflections(CvGrid *grid) {
  if (grid->inflectionsRead) return;
  grid->inflectionsRead = true;
  std::memset(grid->inflections, 0, sizeof grid->inflections);
  QuietErrors quiet;
  if (grid->dataset &&
      InflectionsFromText(GDALGetMetadataItem(grid->dataset, kInflectionsMetadataKey, nullptr),
                          grid->inflections))
    return;
  if (!ComputeValueRange(grid)) return;
  const std::uint16_t count = 2;
  std::memcpy(grid->inflections, &count, 2);
  std::memcpy(grid->inflections + 8, &grid->raster.minimum, 8);
  std::memcpy(grid->inflections + 16, &grid->raster.maximum, 8);
  SetColour(grid->inflections, 0, 0x0000FF);
  SetColour(grid->inflections, 1, 0xFF0000);
}

}  // namespace cv::grid

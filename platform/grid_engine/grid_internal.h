// The grid engine's own records: one open grid (read, written or shaded) behind each handle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gdal.h>

#include "platform/grid_engine/grid_engine_abi.h"

#define CV_GRID_EXPORT extern "C" __attribute__((visibility("default")))

// What the handle points at (the ABI declares it without its fields).
struct cv::CvGrid {
  enum Role { kRead, kWriteContinuous, kWriteClassified, kShade } role = kRead;
  GDALDatasetH dataset = nullptr;
  GDALRasterBandH band = nullptr;
  cv::CvGridRaster raster{};
  unsigned char inflections[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
  bool inflectionsRead = false;
  bool rangeDone = false;
  bool rangeValid = false;
  // Why the range could not be read, given again at every later ask.
  std::string rangeFailure;
  int readDepth = 0;
  // A Float32 band's no-value is compared as a float (IsNoValue).
  bool noValueAsFloat = false;
  // The stretch of a row last read (values as doubles), for reads cell by cell.
  std::int32_t cachedRow = -1;
  std::int32_t cachedStart = 0;
  std::vector<double> rowValues;
  // Whole rows of a Float32 band as read, before they are widened (ReadRows).
  std::vector<float> rowFloats;
  // The stretch whose read failed last (-1: none).
  std::int32_t failedRow = -1;
  std::int32_t failedStart = 0;
  // A text grid's rows are read in order: those known readable, and whether one was not.
  bool rowsInOrder = false;
  bool rowsCut = false;
  std::int32_t rowsChecked = 0;
  // A grid being written: every cell in memory until the close writes the file whole.
  std::string finalPath, driver, wkt;
  cv::CvGridDefinition definition{};
  std::vector<double> values;
  std::vector<std::uint8_t> noValue;
  std::vector<cv::CvGridClass> classes;
  std::uint32_t writeNullColour = 0;
  // Relief shading being added: one value -255..255 per cell, written as it is set into
  // shadeFile under the working name for shadeFor, the rows written since its blocks last
  // went to the file.
  GDALDatasetH shadeFile = nullptr;
  std::string shadeFor;
  std::int32_t shadeRowsPending = 0;
  // The grid's own GeoTIFF keys (directory, numbers, texts), copied into the shading file at
  // its close in place of a coordinate system rebuilt from them; empty when the grid's
  // system goes through GDAL instead.
  std::vector<std::uint16_t> shadeKeys;
  std::vector<double> shadeKeyNumbers;
  std::string shadeKeyTexts;
};

// The exported entry points (grid_engine_abi.h gives their order and arguments).
#define CV_GRID_DECLARE_ENTRY(word, name, parameters) CV_GRID_EXPORT std::int32_t name parameters;
using cv::CvGridHandle;
using cv::CvGridRaster;
using cv::CvGridDefinition;
using cv::CvGridClass;
using cv::CvGridHandlerEntry;
CV_GRID_ENGINE_ENTRY_POINTS(CV_GRID_DECLARE_ENTRY)
#undef CV_GRID_DECLARE_ENTRY
CV_GRID_EXPORT cv::CvGridEngine *CreateGridEngine();

namespace cv::grid {

// The longest stretch of a row read for single cells.
inline constexpr std::int32_t kRowStretch = 4096;
// Grids of more cells than this have no computed value range (a scan of them would not end in
// any time a user waits).
inline constexpr std::int64_t kMaxRangeCells = std::int64_t{1} << 32;
// The largest block of a band a grid is read in (GDAL allocates a block whole): 256 MB,
// far beyond the blocks of real grids, which are rows or tiles of a few megabytes.
inline constexpr std::int64_t kMaxBlockBytes = std::int64_t{256} << 20;
// The range is computed when the raster object is first asked for up to this many cells.
inline constexpr std::int64_t kMaxEagerRangeCells = std::int64_t{1} << 28;

// GDAL registered and quiet (errors are results here, never printed).
void EnsureGdal();
struct QuietErrors {
  QuietErrors();
  ~QuietErrors();
};

// Opens the grid file's first band; null when it is no grid GDAL reads (OpenFailure says why).
CvGrid *OpenGridFile(const char *file);
// Why the last open failed (GDAL's message or the engine's own reason), "" when it did not.
std::string &OpenFailure();
void CloseGridFile(CvGrid *grid);
// Exact minimum and maximum of the cells with values, computed once; false when no cell has
// one or the file cannot be read.
bool ComputeValueRange(CvGrid *grid);
// One cell; false outside the grid or when the file cannot be read.
bool ReadCell(CvGrid *grid, std::int32_t column, std::int32_t row, double *value, bool *noValue);
// Whole rows [row, row + count): values as doubles (0 for a cell without value) and the
// no-value flags; false outside the grid or when the file cannot be read.
bool ReadRows(CvGrid *grid, std::int32_t row, std::int32_t count, double *values, std::uint8_t *noValue);
// The default inflections (minimum blue, maximum red) or those stored in the file.
void LoadInflections(CvGrid *grid);
// The inflection block as text for the file's metadata, and back.
std::string InflectionsToText(const unsigned char *block);
bool InflectionsFromText(const char *text, unsigned char *block);
extern const char *const kInflectionsMetadataKey;
// The relief shading file of a grid when no name was given: "<grid>.shade.tif".
std::string DefaultShadePath(const std::string &gridPath);
// The file name of the library whose code reads the grids (GDAL's).
const char *ReadingModuleName();

// Writes a finished data set to path whole: made under a temporary name in the same folder
// with every file of its own, then renamed, the named file last. The data set is closed.
bool WriteDatasetWhole(GDALDatasetH memory, GDALDriverH driver, const std::string &path);
// The working name beside `path` a data set on its way to `path` is written under.
std::string WorkingPathFor(const std::string &path);
// Closes a data set written under the working name for `madeFor` (in the folder of `path`)
// and renames its files to `path`'s, the named file last; false (and nothing left under
// either name) when its close or a rename failed. `finish`, when given, completes the closed
// file under its working name before the renames; false from it fails the move.
bool MoveWrittenDataset(GDALDatasetH written, const std::string &madeFor, const std::string &path,
                        const std::function<bool(const std::string &)> &finish = {});

// A writing driver by short name (one that makes files and takes floating-point values).
GDALDriverH FindWriteDriver(const char *name);

}  // namespace cv::grid

// The read-only grid: what a grid theme and the grid built-ins read of a grid file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "rasters/grid_file_entries.h"
#include "rasters/grid_files.h"
#include "windows/lexaform_window.h"
#include "foundation/numbers.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "foundation/system_services.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/value.h"

namespace cv {

namespace {
// Loads a grid file's description through the engine's entry points and answers cell queries. Open
// copies the range, size, bounds, coordinate system, inflections and a sampled histogram into the
// object, then closes the file. GetCellValue checks a cell against the stored size, then reopens
// the file by its stored name or uses the handle KeepOpen left. handle_ and keptOpen_ carry that
// state between calls, and Close ends it.
constexpr std::int32_t kOpenForValues = CV_GRID_OPEN_VALUES;
constexpr std::uint32_t kFeedbackTiming = 0x400000;

std::uint32_t FeedbackSetting() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "Feedback", kRegReadNumber);
  return ReadRegistryValue(nullptr, 0);
}
}  // namespace

CCVReadOnlyGrid::CCVReadOnlyGrid() = default;

// The engine handle and keptOpen_ are not copied, so the copy starts closed and opens the file for
// itself. Histogram and inflections are duplicated because each grid owns its own; the table
// pointer is shared, as no grid owns it.
CCVReadOnlyGrid::CCVReadOnlyGrid(const CCVReadOnlyGrid &other) : CCVContinuousGrid() {
  std::memcpy(fileName_, other.fileName_, sizeof fileName_);
  minimum_ = other.minimum_;
  maximum_ = other.maximum_;
  forward_ = other.forward_;
  haveForward_ = other.haveForward_;
  cellMin_ = other.cellMin_;
  border_ = other.border_;
  coordSys_ = other.coordSys_;
  bounds_ = other.bounds_;
  rows_ = other.rows_;
  columns_ = other.columns_;
  transformPoints_ = other.transformPoints_;
  table_ = other.table_;
  inflections_ = new GridInflectionBlock{};
  if (other.inflections_) *inflections_ = *other.inflections_;
  std::memcpy(interpolatorName_, other.interpolatorName_, sizeof interpolatorName_);
  std::memcpy(interpolatorVersion_, other.interpolatorVersion_, sizeof interpolatorVersion_);
  std::memcpy(clipTableName_, other.clipTableName_, sizeof clipTableName_);
  std::memcpy(outputFileName_, other.outputFileName_, sizeof outputFileName_);
  if (other.histogram_) histogram_ = new GridHistogram(*other.histogram_);
  if (other.holder_) holder_ = NewGridEngineHolder();
}

CCVReadOnlyGrid::~CCVReadOnlyGrid() {
  Close();
  delete inflections_;
  inflections_ = nullptr;
}

bool CCVReadOnlyGrid::AllocInflections() {
  if (!inflections_) inflections_ = new GridInflectionBlock{};
  return true;
}

void CCVReadOnlyGrid::GetInflectionTable(unsigned char *destination) const {
  if (!destination) return;
  // A zeroed block reads as an inflection count of 0. The destination must have room for 3072
  // bytes.
  if (inflections_)
    std::memcpy(destination, inflections_->bytes, kGridInflectionBlockSize);
  else
    std::memset(destination, 0, kGridInflectionBlockSize);
}

// A read-only grid's file is open only inside a call, or while kept open for a table.
void CCVReadOnlyGrid::Close() {
  if (holder_ && handle_) {
    // Only KeepOpen leaves a read started, so only then is there one to end before the handle is
    // closed.
    if (keptOpen_)
      if (auto end = CV_GRID_ENTRY(holder_, GE_EndRead)) end(handle_);
    if (auto close = CV_GRID_ENTRY(holder_, GE_CloseGrid)) close(&handle_);
  }
  handle_ = nullptr;
  keptOpen_ = false;
}

// Overwrites handle_, so callers must hold no open handle and must have bound the holder first.
bool CCVReadOnlyGrid::ReadOpen() {
  auto open = CV_GRID_ENTRY(holder_, GE_OpenGrid);
  return open && open(fileName_, kOpenForValues, &handle_) && handle_;
}

bool CCVReadOnlyGrid::BuildHistogram() {
  std::int32_t columns = 0, rows = 0;
  double minimum = 0, maximum = 0;
  if (!CV_GRID_ENTRY(holder_, GE_GetDimensions)(handle_, &columns, &rows)) return false;
  if (!CV_GRID_ENTRY(holder_, GE_GetContinuousMinMax)(handle_, &minimum, &maximum)) return false;
  if (!histogram_) histogram_ = new GridHistogram(minimum, maximum);
  histogram_->Reset(minimum, maximum);
  const bool feedback = (FeedbackSetting() & kFeedbackTiming) != 0;
  const auto started = std::chrono::steady_clock::now();
  // Rows alone set the step, which applies in both directions. A grid of 4096 rows by 2048 columns
  // gets step 4 and is sampled at 1024 by 512 cells; up to 1024 rows every cell is read, however
  // many columns there are.
  const std::int32_t step = rows <= 1024 ? 1 : std::max(1, RoundToInt(rows / 1024.0));
  auto get = CV_GRID_ENTRY(holder_, GE_GetContinuousValue);
  CV_GRID_ENTRY(holder_, GE_StartRead)(handle_);
  for (std::int32_t row = 0; row < rows; row += step)
    for (std::int32_t column = 0; column < columns; column += step) {
      double v = 0;
      std::uint8_t none = 1;
      // Cells without a value stay out, so percentages taken from the histogram are shares of
      // valued cells.
      if (get(handle_, column, row, &v, &none) && !none) histogram_->Add(v);
    }
  CV_GRID_ENTRY(holder_, GE_EndRead)(handle_);
  if (feedback) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    std::snprintf(line, sizeof line, "Histogram for %ld X %ld grid took %.3f second(s), skipping every %d cells.",
                  static_cast<long>(rows), static_cast<long>(columns), seconds, step - 1);
    AppendLexaformWindowText(line);
  }
  return true;
}

bool CCVReadOnlyGrid::Open(const char *fileName) {
  Close();
  std::snprintf(fileName_, sizeof fileName_, "%s", fileName ? fileName : "");
  if (!EnsureHolder()) return false;
  // Later steps run only while ok holds. A failure falls through to the close near the end,
  // because an early return would leave the file open.
  bool ok = ReadOpen() && BuildHistogram();
  if (ok) {
    AllocInflections();
    ok = CV_GRID_ENTRY(holder_, GE_GetInflections)(handle_, inflections_->bytes) != 0;
  }
  double minimum = 0, maximum = 0;
  if (ok) ok = CV_GRID_ENTRY(holder_, GE_GetContinuousMinMax)(handle_, &minimum, &maximum) != 0;
  if (ok) {
    SetValueRange(minimum, maximum);
    ok = CV_GRID_ENTRY(holder_, GE_GetDimensions)(handle_, &columns_, &rows_) != 0;
    cellMin_ = std::min(rows_, columns_);
  }
  if (ok) {
    std::string wkt(16384, '\0');
    ok = CV_GRID_ENTRY(holder_, GE_GetCoordSysInfo)(handle_, wkt.data(), static_cast<std::int32_t>(wkt.size()),
                                                    &bounds_.x1, &bounds_.y1, &bounds_.x2, &bounds_.y2) != 0;
    char clause[600] = {};
    const int length = static_cast<int>(std::strlen(wkt.c_str()));
    // Missing or unconvertible text does not fail Open: the grid keeps the coordinate system it
    // had.
    if (ok && length > 0 && SpatialReferenceToClause(wkt.c_str(), length, clause, sizeof clause))
      CoordSysFromClauseText(&coordSys_, clause, 0);
  }
  // The table must be attached before Open for its hillshade file to be picked up here.
  if (ok && table_) {
    char shade[260] = {};
    if (GetTableMetadata(table_, "\\Grid\\Hillshade File", 260, shade) && shade[0])
      SetGridHillshadeFile(table_, shade);
  }
  if (handle_) CV_GRID_ENTRY(holder_, GE_CloseGrid)(&handle_);
  handle_ = nullptr;
  return ok;
}

// Needs the file name that Open stored. The started read stays in force until Close, which lets
// GetCellValue skip its own open and close.
bool CCVReadOnlyGrid::KeepOpen() {
  if (keptOpen_ && handle_) return true;
  if (!fileName_[0] || !EnsureHolder() || !ReadOpen()) return false;
  CV_GRID_ENTRY(holder_, GE_StartRead)(handle_);
  keptOpen_ = true;
  return true;
}

bool CCVReadOnlyGrid::GetCellValue(int column, int row, Value *value) {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return false;
  if (!EnsureHolder()) return false;
  const bool perCall = !keptOpen_;
  if (perCall) {
    if (!ReadOpen()) {
      handle_ = nullptr;
      return false;
    }
    CV_GRID_ENTRY(holder_, GE_StartRead)(handle_);
  }
  double v = 0;
  std::uint8_t none = 1;
  const bool read = CV_GRID_ENTRY(holder_, GE_GetContinuousValue)(handle_, column, row, &v, &none) != 0;
  // The value is stored even when the cell turns out to hold none, so callers must go by the
  // result. With a null pointer the call just tests whether the cell has a value.
  if (read && value) SetValueFromDouble(v, kTagDecimal, value);
  if (perCall) {
    CV_GRID_ENTRY(holder_, GE_EndRead)(handle_);
    if (handle_) CV_GRID_ENTRY(holder_, GE_CloseGrid)(&handle_);
    handle_ = nullptr;
  }
  return read && !none;
}

void CCVReadOnlyGrid::SetInterpolatorName(const char *name) {
  std::snprintf(interpolatorName_, sizeof interpolatorName_, "%s", name ? name : "");
}
// The field holds three characters and a terminator, so a version such as 1.25 is kept as 1.2.
// Null clears it.
void CCVReadOnlyGrid::SetInterpolatorVersion(const char *version) {
  std::snprintf(interpolatorVersion_, sizeof interpolatorVersion_, "%s", version ? version : "");
}
void CCVReadOnlyGrid::SetClipTableNameField(const char *name) {
  std::snprintf(clipTableName_, sizeof clipTableName_, "%s", name ? name : "");
}
void CCVReadOnlyGrid::SetOutputFileName(const char *name) {
  std::snprintf(outputFileName_, sizeof outputFileName_, "%s", name ? name : "");
}

}  // namespace cv

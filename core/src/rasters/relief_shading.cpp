// Relief shading: each cell lit from the settings' direction by the slope its four neighbours
// make, stored through the grid engine's hillshade entry points. The rows come from the engine
// in bands of whole rows (a call per band, never per cell) and the shades go back a row a call.
#include "rasters/relief_shading.h"

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <cctype>
#include <filesystem>
#include <string>

#include "windows/lexaform_window.h"
#include "foundation/numbers.h"
#include "dialogs/progress_meter.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "tables/metadata/table_metadata.h"
#include "tables/structure/table_structure.h"

namespace cv {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::uint32_t kReliefFeedbackTiming = 0x400000;
constexpr int kSliceHundredths = 199;
constexpr const char *kHillshadeFileKey = "\\Grid\\Hillshade File";
constexpr int kHillshadeFileSize = 260;
constexpr int kMetadataValueSize = 32;

struct ReliefRun {
  ReliefShadingSettings *settings;
  std::int32_t row = 0;
  bool failed = false;
};

template <typename Fn>
Fn Entry(const ReliefShadingSettings *s, int word) {
  return BoundGridEntry<Fn>(s->holder, word);
}

// The most cells a band of rows holds (whole rows, three at least).
constexpr std::size_t kBandCells = std::size_t{1} << 16;

// Makes the band hold rows r - 1 .. r + 1 (clamped to the grid), reading whole rows from the
// engine in one call each time the run passes the band's end (the rows it shares with the
// band before kept). False when a read failed.
bool BandHolds(ReliefShadingSettings *s, std::int32_t r) {
  const std::int32_t from = std::max(r - 1, 0), to = std::min(r + 1, s->rows - 1);
  if (s->windowCount > 0 && from >= s->windowFirst && to < s->windowFirst + s->windowCount) return true;
  auto read = Entry<GE_GetContinuousRows_Fn>(s, kGridWord_GE_GetContinuousRows);
  if (!read) return false;
  const std::size_t columns = static_cast<std::size_t>(s->columns);
  const std::int32_t capacity = static_cast<std::int32_t>(s->windowValues.size() / columns);
  const std::int32_t count = std::min(capacity, s->rows - from);
  // The rows of the band before that this one starts with (the row above the next to shade,
  // and that row) move to its front instead of being read again.
  std::int32_t kept = 0;
  if (s->windowCount > 0 && from >= s->windowFirst && from < s->windowFirst + s->windowCount) {
    kept = std::min(s->windowFirst + s->windowCount - from, count);
    const std::size_t at = static_cast<std::size_t>(from - s->windowFirst) * columns;
    const std::size_t cells = static_cast<std::size_t>(kept) * columns;
    std::memmove(s->windowValues.data(), s->windowValues.data() + at, cells * sizeof(double));
    std::memmove(s->windowNulls.data(), s->windowNulls.data() + at, cells);
  }
  s->windowCount = 0;
  const std::size_t keptCells = static_cast<std::size_t>(kept) * columns;
  if (count < to - from + 1 ||
      (count > kept && !read(s->source ? s->source : s->grid, from + kept, count - kept,
                             s->windowValues.data() + keptCells, s->windowNulls.data() + keptCells)))
    return false;
  s->windowFirst = from;
  s->windowCount = count;
  return true;
}

std::uint16_t ReliefStep(ProgressState *state) {
  auto *run = static_cast<ReliefRun *>(state->operation);
  const std::uint32_t start = GetTickHundredths();
  for (;;) {
    int finished = 0;
    const bool shaded = ComputeReliefRow(run->settings, run->row, &finished);
    ++run->row;
    if (finished) {
      SetProgressComplete(state, 1);
      return 0;
    }
    if (!shaded) {
      run->failed = true;
      SetProgressComplete(state, 1);
      return 0;
    }
    UpdateProgress(state, 1.0, 1, 0);
    if (IsProgressCancelled(state)) return 0;
    if (GetTickHundredths() - start > kSliceHundredths) return 1;
  }
}

std::uint32_t ReliefFeedbackSetting() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "Feedback", kRegReadNumber);
  return ReadRegistryValue(nullptr, 0);
}

bool ReadMetadataDouble(TableRecord *table, const char *key, double *out) {
  char text[kMetadataValueSize] = "";
  if (!GetTableMetadata(table, key, sizeof text, text)) return false;
  double v = 0;
  if (!ParseDouble(text, &v)) return false;
  *out = v;
  return true;
}


// The table's open grid when it shows the file being shaded and has scanned its range.
CvGridHandle TableGrid(TableRecord *table, const char *gridFile, double *minimum, double *maximum) {
  GridEngine *engine = table ? GetGridEngine() : nullptr;
  CvGridHandle grid = table ? GetTableGridHandle(table) : nullptr;
  CvGridRaster *raster = nullptr;
  if (!engine || !engine->ops || !grid || !engine->ops->getRasterHandle(grid, &raster) || !raster ||
      !raster->rangeValid || std::strcmp(raster->path, gridFile) != 0)
    return nullptr;
  *minimum = raster->minimum;
  *maximum = raster->maximum;
  return grid;
}

// The shade of a cell from its four neighbours, with k the factor over the grid's range. The
// clamps are selects, so that a loop over a row's cells has no branch.
inline std::int16_t ShadeOf(double east, double west, double north, double south, double k, double kx,
                            double ky, double kz) {
  const double p = 0.5 * (east - west) * k;
  const double q = 0.5 * (north - south) * k;
  double shade = 255.0 * ((1.0 + kx * p + ky * q) / (kz * std::sqrt(1.0 + p * p + q * q)) - 0.5);
  shade = shade >= -255.0 ? shade : -255.0;  // also a result that is no number
  shade = shade > 255.0 ? 255.0 : shade;
  return static_cast<std::int16_t>(static_cast<std::int32_t>(shade));
}

}  // namespace

void InitReliefShading(ReliefShadingSettings *settings) {
  if (settings) *settings = ReliefShadingSettings{};
}

void CopyReliefShading(ReliefShadingSettings *settings, const ReliefShadingSettings *source) {
  if (!settings || !source) return;
  ReliefShadingSettings copy;
  copy.horizontalAngle = source->horizontalAngle;
  copy.verticalAngle = source->verticalAngle;
  copy.scaleFactor = source->scaleFactor;
  copy.on = source->on;
  *settings = std::move(copy);
}

void ReleaseReliefShading(ReliefShadingSettings *settings) {
  if (!settings) return;
  if (settings->grid) {
    if (auto close = Entry<GE_CloseForHillshade_Fn>(settings, kGridWord_GE_CloseForHillshade))
      close(&settings->grid);
    settings->grid = nullptr;
  }
  FreeGridEngineHolder(settings->holder);
  settings->holder = nullptr;
  settings->windowValues = {};
  settings->windowNulls = {};
  settings->rowShades = {};
  settings->source = nullptr;
  settings->windowFirst = settings->windowCount = 0;
}

std::int32_t ReliefShade(const ReliefShadingSettings *s, double east, double west, double north,
                         double south) {
  // Heights normalised to the grid's range times the factor; a flat grid has no slope.
  const double k = s->range > 0 ? s->scaleFactor / s->range : 0;
  return ShadeOf(east, west, north, south, k, s->kx, s->ky, s->kz);
}

namespace {

// Shades a row from the rows above and below it. A cell without value keeps the shade of
// level ground unset (0); a neighbour without value, or beyond the edge, counts as the cell's
// own height. The first and last cells are shaded apart, so the loop over the cells between
// them has no test of the edge and the compiler runs it two cells a step (this file is
// compiled without errno for the square roots, which are of numbers at least 1). Where the
// processor has AVX2 a copy made for it runs four cells a step; it has no fused multiply-add,
// so its shades are the same numbers. The copy is chosen at the first row shaded (ProcessorHasAvx2),
// not by the compiler's own choice among clones: that brought the runtime's survey of the
// processor into every start, a few dozen CPUID instructions that each leave a virtual machine
// for its host, a fiftieth of a short run that shades nothing.
__attribute__((always_inline)) inline void ShadeRowCells(const ReliefShadingSettings *s, const double *row,
                                                         const double *north, const double *south,
                                                         const std::uint8_t *rowNull, const std::uint8_t *northNull,
                                                         const std::uint8_t *southNull, std::int16_t *shades) {
  const double k = s->range > 0 ? s->scaleFactor / s->range : 0;
  const double kx = s->kx, ky = s->ky, kz = s->kz;
  const std::int32_t last = s->columns - 1;
  auto edge = [&](std::int32_t c) {
    const double z = row[c];
    const std::int32_t e = std::min(c + 1, last), w = std::max(c - 1, 0);
    const std::int16_t shade = ShadeOf(rowNull[e] ? z : row[e], rowNull[w] ? z : row[w],
                                       northNull[c] ? z : north[c], southNull[c] ? z : south[c], k, kx, ky, kz);
    shades[c] = rowNull[c] ? std::int16_t{0} : shade;
  };
  edge(0);
  if (last <= 0) return;
  // Rows whose cells all hold values (the usual case) take the loop without the choices.
  unsigned nulls = 0;
  for (std::int32_t c = 0; c <= last; ++c) nulls |= rowNull[c] | northNull[c] | southNull[c];
  if (nulls == 0) {
    for (std::int32_t c = 1; c < last; ++c)
      shades[c] = ShadeOf(row[c + 1], row[c - 1], north[c], south[c], k, kx, ky, kz);
  } else {
    for (std::int32_t c = 1; c < last; ++c) {
      // Every height is loaded before the choice, so that the choice is a select.
      const double z = row[c], east = row[c + 1], west = row[c - 1], up = north[c], down = south[c];
      const std::int16_t shade = ShadeOf(rowNull[c + 1] ? z : east, rowNull[c - 1] ? z : west,
                                         northNull[c] ? z : up, southNull[c] ? z : down, k, kx, ky, kz);
      shades[c] = rowNull[c] ? std::int16_t{0} : shade;
    }
  }
  edge(last);
}

__attribute__((target("avx2"))) void ShadeRowAvx2(const ReliefShadingSettings *s, const double *row,
                                                  const double *north, const double *south,
                                                  const std::uint8_t *rowNull, const std::uint8_t *northNull,
                                                  const std::uint8_t *southNull, std::int16_t *shades) {
  ShadeRowCells(s, row, north, south, rowNull, northNull, southNull, shades);
}

void ShadeRowPlain(const ReliefShadingSettings *s, const double *row, const double *north, const double *south,
                   const std::uint8_t *rowNull, const std::uint8_t *northNull, const std::uint8_t *southNull,
                   std::int16_t *shades) {
  ShadeRowCells(s, row, north, south, rowNull, northNull, southNull, shades);
}

// Whether the processor runs AVX2 and the system keeps its registers across switches: the
// processor's feature bits for AVX (with XSAVE enabled by the system) and AVX2, and the
// system's own word (XGETBV) that it saves the SSE and AVX state.
bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool osxsave = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
  if (!osxsave || !avx) return false;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6u) != 6u) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & (1u << 5)) != 0;
#else
  return false;
#endif
}

void ShadeRow(const ReliefShadingSettings *s, const double *row, const double *north, const double *south,
              const std::uint8_t *rowNull, const std::uint8_t *northNull, const std::uint8_t *southNull,
              std::int16_t *shades) {
  static const bool avx2 = ProcessorHasAvx2();
  (avx2 ? ShadeRowAvx2 : ShadeRowPlain)(s, row, north, south, rowNull, northNull, southNull, shades);
}

}  // namespace

bool ComputeReliefRow(ReliefShadingSettings *s, std::int32_t r, int *finished) {
  if (finished) *finished = 0;
  if (!s || !s->grid) return false;
  if (r >= s->rows || r < 0) {
    if (finished) *finished = 1;
    return false;
  }
  if (r == 0) {
    s->range = s->maximum - s->minimum;
    const double h = s->horizontalAngle * kPi / 180.0;
    const double v = s->verticalAngle * kPi / 180.0;
    s->kx = -std::cos(h) * std::tan(v);
    s->ky = -std::sin(h) * std::tan(v);
    s->kz = std::sqrt(1.0 + s->kx * s->kx + s->ky * s->ky);
    const std::size_t columns = static_cast<std::size_t>(s->columns);
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(s->rows),
                                                   std::max<std::size_t>(3, kBandCells / columns));
    try {
      s->windowValues.assign(rows * columns, 0.0);
      s->windowNulls.assign(rows * columns, 1);
      s->rowShades.assign(columns, 0);
    } catch (const std::bad_alloc &) {
      return false;
    }
    s->windowFirst = s->windowCount = 0;
  }
  auto set = Entry<GE_SetHillshadeRows_Fn>(s, kGridWord_GE_SetHillshadeRows);
  if (!set || s->rowShades.size() != static_cast<std::size_t>(s->columns) || !BandHolds(s, r)) return false;
  const std::size_t n = static_cast<std::size_t>(s->columns);
  const std::size_t here = static_cast<std::size_t>(r - s->windowFirst);
  const std::size_t above = static_cast<std::size_t>(std::max(r - 1, 0) - s->windowFirst);
  const std::size_t below = static_cast<std::size_t>(std::min(r + 1, s->rows - 1) - s->windowFirst);
  const double *row = s->windowValues.data() + here * n, *north = s->windowValues.data() + above * n,
               *south = s->windowValues.data() + below * n;
  const std::uint8_t *rowNull = s->windowNulls.data() + here * n,
                     *northNull = s->windowNulls.data() + above * n,
                     *southNull = s->windowNulls.data() + below * n;
  std::int16_t *shades = s->rowShades.data();
  ShadeRow(s, row, north, south, rowNull, northNull, southNull, shades);
  if (!set(s->grid, r, 1, shades)) return false;
  return true;
}

bool TableShadingFileName(TableRecord *table, const char *gridFile, char *name, int size) {
  if (!table || !gridFile || !gridFile[0] || !name || size <= 0) return false;
  name[0] = 0;
  if (!GetTableMetadata(table, kHillshadeFileKey, size, name) || !name[0]) return false;
  // A table's definition is a file anyone may hand over: the shading it names is written
  // only beside the grid, never over a file elsewhere, over the grid or over a file that is
  // no picture of shading.
  const std::filesystem::path grid = std::filesystem::path(gridFile).lexically_normal();
  const std::filesystem::path given(name);
  const std::filesystem::path shade = given.lexically_normal();
  std::string extension = shade.extension().string();
  for (char &ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool usable = given.is_absolute() && shade.has_filename() && shade.parent_path() == grid.parent_path() &&
                      shade != grid && (extension == ".tif" || extension == ".tiff");
  if (!usable) name[0] = 0;
  return usable;
}

bool SetOptionalHillshadeFile(ReliefShadingSettings *settings, TableRecord *table, const char *gridFile) {
  if (!settings || !table || !settings->holder) return true;
  char name[kHillshadeFileSize] = "";
  if (!GetTableMetadata(table, kHillshadeFileKey, sizeof name, name) || !name[0]) return true;
  // A name the shading may not be written under fails the run: nothing is written elsewhere.
  if (!TableShadingFileName(table, gridFile, name, sizeof name)) return false;
  if (auto setName = Entry<GE_SetNameOfOptionalHillshadeFile_Fn>(settings, kGridWord_GE_SetNameOfOptionalHillshadeFile))
    setName(settings->grid, name);
  return true;
}

bool RunReliefShading(ReliefShadingSettings *s, const char *gridFile, TableRecord *table, const char *tabPath,
                      std::string *made) {
  if (made) made->clear();
  if (!s || !gridFile) return false;
  bool ok = false;
  std::string into;
  ReleaseReliefShading(s);
  s->holder = NewGridEngineHolder();
  if (IsGridEngineBound(s->holder)) {
    auto open = Entry<GE_OpenToAddHillshade_Fn>(s, kGridWord_GE_OpenToAddHillshade);
    auto type = Entry<GE_GetGridType_Fn>(s, kGridWord_GE_GetGridType);
    auto dims = Entry<GE_GetDimensions_Fn>(s, kGridWord_GE_GetDimensions);
    auto range = Entry<GE_GetContinuousMinMax_Fn>(s, kGridWord_GE_GetContinuousMinMax);
    auto startRead = Entry<GE_StartRead_Fn>(s, kGridWord_GE_StartRead);
    auto endRead = Entry<GE_EndRead_Fn>(s, kGridWord_GE_EndRead);
    std::int32_t gridType = 0;
    if (open(gridFile, 0, &s->grid) && s->grid && type(s->grid, &gridType)) {
      if (!SetOptionalHillshadeFile(s, table, gridFile)) {
        // The definition names a file the shading may not go to.
      } else if (dims(s->grid, &s->columns, &s->rows) && s->columns > 0 && s->rows > 0) {
        s->minimum = s->maximum = 0;
        // The range the table's grid already scanned, and its heights, else one scan here.
        s->source = TableGrid(table, gridFile, &s->minimum, &s->maximum);
        if (!s->source) range(s->grid, &s->minimum, &s->maximum);
        const std::uint32_t feedback = ReliefFeedbackSetting();
        const auto started = std::chrono::steady_clock::now();
        ReliefRun run{s};
        ProgressState state;
        InitProgressState(&state, &run, LoadResString(kTextReliefShadingProgress), kProgressCancel,
                          s->rows - 1);
        startRead(s->grid);
        const std::uint32_t done = RunProgressOperation(&state, ReliefStep);
        endRead(s->grid);
              ok = done && !run.failed && run.row > s->rows - 1;
        if (feedback & kReliefFeedbackTiming) {
          const double seconds =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          char line[64];
          std::snprintf(line, sizeof line, "Relief shading took %.3f second(s)", seconds);
          AppendLexaformWindowText(line);
        }
      }
    }
    if (s->grid) {
      // A shading file of the table's own name (beside its .TAB, its name with more
      // extensions) is written under the table's replacement name, for the caller to move in
      // with the .TAB; any other is written whole by the engine under its own name.
      char target[CV_GRID_PATH_SIZE] = "";
      auto name = Entry<GE_GetNameOfHillshadeFile_Fn>(s, kGridWord_GE_GetNameOfHillshadeFile);
      if (ok && made && tabPath && std::strlen(tabPath) > 4 && name(s->grid, target, sizeof target)) {
        const std::string stem = std::string(tabPath, std::strlen(tabPath) - 4);
        const std::string shade = target;
        if (shade.size() > stem.size() + 1 && shade.compare(0, stem.size() + 1, stem + ".") == 0 &&
            shade.find('/', stem.size()) == std::string::npos)
          into = TableReplacementName(tabPath, shade.c_str() + stem.size());
      }
      if (!into.empty()) {
        auto closeInto = Entry<GE_CloseForHillshadeInto_Fn>(s, kGridWord_GE_CloseForHillshadeInto);
        if (!closeInto(&s->grid, into.c_str())) ok = false;
        if (ok) *made = into;
        else std::remove(into.c_str());
      } else {
        // The shades are written whole at the close.
        auto close = Entry<GE_CloseForHillshade_Fn>(s, kGridWord_GE_CloseForHillshade);
        if (!close(&s->grid)) ok = false;
      }
      s->grid = nullptr;
    }
  }
  ReleaseReliefShading(s);
  return ok;
}

bool WriteReliefShadingMetadata(const ReliefShadingSettings *s, TableRecord *table, const char *definitionPath,
                                MetadataNode **before) {
  if (before) *before = nullptr;
  if (!s || !table) return false;
  char texts[3][kMetadataValueSize];
  std::snprintf(texts[0], sizeof texts[0], "%g", s->horizontalAngle);
  std::snprintf(texts[1], sizeof texts[1], "%g", s->verticalAngle);
  std::snprintf(texts[2], sizeof texts[2], "%g", s->scaleFactor);
  const char *const keys[] = {kReliefHorizontalKey, kReliefVerticalKey, kReliefScaleKey};
  const char *const values[] = {texts[0], texts[1], texts[2]};
  return SetTableMetadataValues(table, keys, values, 3, definitionPath, before) != 0;
}

bool ReadReliefShadingMetadata(ReliefShadingSettings *s, TableRecord *table) {
  if (!s || !table) return false;
  return ReadMetadataDouble(table, kReliefHorizontalKey, &s->horizontalAngle) &&
         ReadMetadataDouble(table, kReliefVerticalKey, &s->verticalAngle) &&
         ReadMetadataDouble(table, kReliefScaleKey, &s->scaleFactor);
}

int ReliefSettingsDiffer(const ReliefShadingSettings *s, TableRecord *table) {
  if (!s) return 1;
  ReliefShadingSettings stored;
  if (!ReadReliefShadingMetadata(&stored, table)) return 1;
  return stored.horizontalAngle == s->horizontalAngle && stored.verticalAngle == s->verticalAngle &&
                 stored.scaleFactor == s->scaleFactor
             ? 0
             : 1;
}

int ShowReliefShading(const ReliefShadingSettings *s, TableRecord *table) {
  if (!s || !table) return 0;
  return ShowTableGridHillshade(table, s->on ? 1 : 0);
}

int GridHasHillshade(const char *gridFile, TableRecord *table) {
  if (!gridFile) return 0;
  GridEngineHolder *holder = NewGridEngineHolder();
  std::int32_t present = 0;
  if (IsGridEngineBound(holder)) {
    auto open = BoundGridEntry<GE_OpenGrid_Fn>(holder, kGridWord_GE_OpenGrid);
    auto close = BoundGridEntry<GE_CloseGrid_Fn>(holder, kGridWord_GE_CloseGrid);
    auto contains = BoundGridEntry<GE_ContainHillshade_Fn>(holder, kGridWord_GE_ContainHillshade);
    auto setName = BoundGridEntry<GE_SetNameOfOptionalHillshadeFile_Fn>(holder, kGridWord_GE_SetNameOfOptionalHillshadeFile);
    CvGridHandle grid = nullptr;
    if (open(gridFile, 0, &grid) && grid) {
      char name[kHillshadeFileSize] = "";
      if (table && GetTableMetadata(table, kHillshadeFileKey, sizeof name, name) && name[0]) setName(grid, name);
      if (!contains(grid, &present)) present = 0;
    }
    if (grid) close(&grid);
  }
  FreeGridEngineHolder(holder);
  return present;
}

}  // namespace cv

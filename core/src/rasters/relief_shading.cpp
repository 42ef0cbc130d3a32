// Relief shading: each cell lit from the settings' direction by the slope its four neighbours
// make, stored through the grid engine's hillshade entry points. A cell's neighbours come from
// a window of three rows, each row read from the engine once, so a cell costs one read.
#include "relief_shading.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>

#include "lexaform_window.h"
#include "numbers.h"
#include "progress_meter.h"
#include "raster_tables.h"
#include "res_string.h"
#include "system_services.h"
#include "table_metadata.h"
#include "table_structure.h"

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

// The slot holding grid row r, read on first need.
int WindowRow(ReliefShadingSettings *s, std::int32_t r) {
  const int slot = r % 3;
  if (s->windowRow[slot] == r) return slot;
  auto read = Entry<GE_GetContinuousValue_Fn>(s, kGridWord_GE_GetContinuousValue);
  if (!read) return -1;
  double *values = s->windowValues.data() + static_cast<std::size_t>(slot) * s->columns;
  std::uint8_t *nulls = s->windowNulls.data() + static_cast<std::size_t>(slot) * s->columns;
  s->windowRow[slot] = -1;
  for (std::int32_t c = 0; c < s->columns; ++c) {
    if (!read(s->grid, c, r, values + c, nulls + c)) return -1;
  }
  s->windowRow[slot] = r;
  return slot;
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

}  // namespace

namespace {

// The name the shades of an open run go to when the shade file lies beside the table under
// the table's name ("dem.asc.shade.tif" beside "dem.TAB" is written as
// "dem.~cv<process>.new.asc.shade.tif", moved in with the new definition); "" otherwise.
std::string ShadeReplacementName(ReliefShadingSettings *s, const char *tab) {
  auto getName = Entry<GE_GetNameOfHillshadeFile_Fn>(s, kGridWord_GE_GetNameOfHillshadeFile);
  auto setName = Entry<GE_SetNameOfOptionalHillshadeFile_Fn>(s, kGridWord_GE_SetNameOfOptionalHillshadeFile);
  char shade[kHillshadeFileSize] = "";
  if (!getName || !setName || !getName(s->grid, shade, sizeof shade)) return {};
  const std::string tabPath = tab, shadePath = shade;
  const std::size_t dot = tabPath.rfind('.'), slash = tabPath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const std::string stem = tabPath.substr(0, dot + 1);
  if (shadePath.size() <= stem.size() || shadePath.compare(0, stem.size(), stem) != 0 ||
      shadePath.find('/', stem.size()) != std::string::npos)
    return {};
  const std::string name = TableReplacementName(tab, shadePath.substr(dot).c_str());
  if (name.empty() || !setName(s->grid, name.c_str())) return {};
  return name;
}

// What the moves of a shading need: the table's .TAB and the new files.
struct ShadeMove {
  const char *tab;
  std::vector<std::string> news, goes;
};

int PlaceShadeFiles(void *context) {
  auto *m = static_cast<ShadeMove *>(context);
  // The old definition and shades aside, the new ones in, the .TAB last.
  if (!MoveInTableFiles(m->tab, m->news, m->goes)) return 0;
  FinishTableFileMove(m->tab, m->news, 1);
  return 1;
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
}

std::int32_t ReliefShade(const ReliefShadingSettings *s, double east, double west, double north,
                         double south) {
  // Heights normalised to the grid's range times the factor; a flat grid has no slope.
  const double k = s->range > 0 ? s->scaleFactor / s->range : 0;
  const double p = 0.5 * (east - west) * k;
  const double q = 0.5 * (north - south) * k;
  double shade = 255.0 * ((1.0 + s->kx * p + s->ky * q) / (s->kz * std::sqrt(1.0 + p * p + q * q)) - 0.5);
  if (!(shade >= -255.0)) shade = -255.0;  // also a result that is no number
  if (shade > 255.0) shade = 255.0;
  return static_cast<std::int32_t>(shade);
}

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
    const std::size_t cells = static_cast<std::size_t>(s->columns) * 3;
    if (s->windowValues.size() != cells) {
      try {
        s->windowValues.assign(cells, 0.0);
        s->windowNulls.assign(cells, 1);
      } catch (const std::bad_alloc &) {
        return false;
      }
    }
    s->windowRow[0] = s->windowRow[1] = s->windowRow[2] = -1;
  }
  auto set = Entry<GE_SetHillshade_Fn>(s, kGridWord_GE_SetHillshade);
  if (!set) return false;
  const int here = WindowRow(s, r);
  const int above = WindowRow(s, std::max(r - 1, 0));
  const int below = WindowRow(s, std::min(r + 1, s->rows - 1));
  if (here < 0 || above < 0 || below < 0) return false;
  const std::size_t n = static_cast<std::size_t>(s->columns);
  const double *row = s->windowValues.data() + here * n, *north = s->windowValues.data() + above * n,
               *south = s->windowValues.data() + below * n;
  const std::uint8_t *rowNull = s->windowNulls.data() + here * n,
                     *northNull = s->windowNulls.data() + above * n,
                     *southNull = s->windowNulls.data() + below * n;
  const std::int32_t last = s->columns - 1;
  for (std::int32_t c = 0; c < s->columns; ++c) {
    if (rowNull[c]) continue;
    const double z = row[c];
    const std::int32_t e = std::min(c + 1, last), w = std::max(c - 1, 0);
    const double east = rowNull[e] ? z : row[e];
    const double west = rowNull[w] ? z : row[w];
    const double n1 = northNull[c] ? z : north[c];
    const double s1 = southNull[c] ? z : south[c];
    if (!set(s->grid, c, r, ReliefShade(s, east, west, n1, s1))) return false;
  }
  return true;
}

void SetOptionalHillshadeFile(ReliefShadingSettings *settings, TableRecord *table) {
  if (!settings || !table || !settings->holder) return;
  char name[kHillshadeFileSize] = "";
  if (!GetTableMetadata(table, kHillshadeFileKey, sizeof name, name) || !name[0]) return;
  if (auto setName = Entry<GE_SetNameOfOptionalHillshadeFile_Fn>(settings, kGridWord_GE_SetNameOfOptionalHillshadeFile))
    setName(settings->grid, name);
}

bool RunReliefShading(ReliefShadingSettings *s, const char *gridFile, TableRecord *table, const char *besideTab,
                      std::string *written) {
  if (!s || !gridFile) return false;
  if (written) written->clear();
  bool ok = false;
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
      SetOptionalHillshadeFile(s, table);
      if (besideTab && written) *written = ShadeReplacementName(s, besideTab);
      if (dims(s->grid, &s->columns, &s->rows) && s->columns > 0 && s->rows > 0) {
        s->minimum = s->maximum = 0;
        range(s->grid, &s->minimum, &s->maximum);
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
      // The shades are written whole at the close.
      auto close = Entry<GE_CloseForHillshade_Fn>(s, kGridWord_GE_CloseForHillshade);
      if (!close(&s->grid)) ok = false;
      s->grid = nullptr;
    }
  }
  ReleaseReliefShading(s);
  return ok;
}

bool WriteReliefShadingMetadata(const ReliefShadingSettings *s, TableRecord *table, const char *tabPath,
                                const std::string &written) {
  if (!s || !table) return false;
  char texts[3][kMetadataValueSize];
  const double values[3] = {s->horizontalAngle, s->verticalAngle, s->scaleFactor};
  for (int i = 0; i < 3; ++i) std::snprintf(texts[i], sizeof texts[i], "%g", values[i]);
  const char *paths[3] = {kReliefHorizontalKey, kReliefVerticalKey, kReliefScaleKey};
  const char *given[3] = {texts[0], texts[1], texts[2]};
  if (!tabPath) return SetTableMetadataKeys(table, paths, given, 3) != 0;
  const std::string into = TableReplacementName(tabPath, ".TAB");
  ShadeMove move{tabPath, {}, {}};
  bool ok = !into.empty();
  if (ok) {
    if (!written.empty()) {
      move.news.push_back(written);
      // An old auxiliary file of the shades would describe other cells.
      const std::string aux = std::string(tabPath).substr(0, std::string(tabPath).rfind('.')) +
                              written.substr(written.find(".new.") + 4) + ".aux.xml";
      move.goes.push_back(aux);
    }
    move.news.push_back(into);
    ok = SetTableMetadataKeys(table, paths, given, 3, into.c_str(), PlaceShadeFiles, &move) != 0;
  }
  if (!ok) {
    // Nothing of the new files stays under the replacement names.
    for (const std::string &f : TableReplacementFiles(tabPath)) std::remove(f.c_str());
  }
  return ok;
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

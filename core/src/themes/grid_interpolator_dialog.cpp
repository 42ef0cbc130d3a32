// The interpolator properties dialog of grid themes and the default interpolator of a new
// grid theme. The dialog is the plug-in's: it edits a copy of the theme's parameters, in
// which SEARCH RADIUS and BORDER are counts of cells; the plug-in sees them as distances
// in the map's unit (times CELL SIZE), with the bounds the point table's extents allow.
#include "themes/grid_interpolator_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "rasters/grid_files.h"
#include "rasters/grid_interpolation.h"
#include "themes/grid_theme_part.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr const char *kCellSize = "CELL SIZE";
constexpr const char *kSearchRadius = "SEARCH RADIUS";
constexpr const char *kBorder = "BORDER";
constexpr const char *kReadOnly = "READ ONLY";

// What the dialog holds and frees on every path.
struct DialogRun {
  CvInterpolator *plugin = nullptr;
  ParameterList *list = nullptr;
  GridCalculator *calc = nullptr;
  ~DialogRun() {
    ReleaseInterpolator(&plugin);
    FreeParameterList(&list);
    FreeGridCalculator(&calc);
  }
};

CvParameterList *Base(ParameterList *list) { return &list->base; }

bool GetParameter(ParameterList *list, const char *name, double *value) {
  return list->base.ops->get(&list->base, name, value) != 0;
}

// The table the grid is made from: the theme's own unless that is a grid table, else the
// one the grid's metadata names. Null when there is none.
TableRecord *SourceTable(ThemeRecord *theme, TableRecord **gridTable) {
  TableRecord *table = GetBaseTable(theme);
  *gridTable = nullptr;
  if (table && !IsGridTable(table)) return table;
  *gridTable = table;
  CCVReadOnlyGrid *grid = table ? TableOpenGrid(table) : nullptr;
  TableRecord *source = grid ? grid->OpenInterpolatorSourceTable() : nullptr;
  return source == table ? nullptr : source;
}

// A grid table opened read-only, or whose files cannot be written; true without a table.
bool TableWritable(const TableRecord *gridTable) {
  if (!gridTable) return true;
  const TableStorage *s = GetTableSourceRecord(gridTable);
  return !gridTable->openedReadOnly && (!s || s->access != kAccessReadOnly);
}

}  // namespace

void SetDefaultInterpolator(ThemeRecord *theme) {
  GridThemePart *part = GetGridPart(theme);
  if (!part) return;
  part->interpolatorName = "IDW";
  part->interpolatorVersion = "100";
  part->cellMin = 100;
  part->interpolatorParameters["EXPONENT"] = 2;
  part->interpolatorParameters["SEARCH RADIUS"] = 50;
}

void ScaleParameter(CvParameterList *list, const char *name, double cellSize) {
  double v = 0;
  if (list && list->ops->get(list, name, &v)) list->ops->set(list, name, v * cellSize);
}

void UnscaleParameter(CvParameterList *list, const char *name, double cellSize) {
  double v = 0;
  if (!list || !list->ops->get(list, name, &v)) return;
  list->ops->set(list, name, RoundToInt(v / cellSize));
}

bool RunGridPropertiesDialog(FwObject window, ThemeRecord *theme) {
  GridThemePart *part = GetGridPart(theme);
  if (!part || part->interpolatorName.empty()) return false;
  DialogRun run;
  run.plugin = FindInterpolatorPlugin(part->interpolatorName.c_str());
  if (!run.plugin) return false;
  run.list = NewParameterList();
  if (!run.list) return false;
  for (const auto &[name, value] : part->interpolatorParameters) run.list->base.ops->set(Base(run.list), name.c_str(), value);

  TableRecord *gridTable = nullptr;
  TableRecord *source = SourceTable(theme, &gridTable);
  if (!source) {
    ShowMessage("%s", LoadResString(kMsgGridSourceTableMissing));
    return false;
  }
  // The map's system and distance unit; without a map, the points' own.
  CoordSys cs{};
  int unit = 0;
  if (const MapWindowRecord *map = window ? GetMapRecord(window) : nullptr) {
    cs = map->cs;
    unit = GetMapDistanceUnit(map);
  } else {
    if (!GetTableCoordSys(source, &cs)) return false;
    unit = CoordSysUnits(&cs);
  }

  double cellSize = 0;
  if (!GetParameter(run.list, kCellSize, &cellSize)) {
    if (GetGridCellSize(source, &cs, part->cellMin, unit, &cellSize)) cellSize = RoundSignificant(cellSize, 3, 1);
    Base(run.list)->ops->set(Base(run.list), kCellSize, cellSize);
  }
  double border = 0;
  if (!GetParameter(run.list, kBorder, &border)) Base(run.list)->ops->set(Base(run.list), kBorder, 0);

  run.calc = NewGridCalculator(source, &cs, unit);
  if (!run.calc) return false;
  double xExtent = 0, yExtent = 0;
  if (GetGridDataExtents(source, &cs, unit, &xExtent, &yExtent)) {
    const double smaller = std::min(xExtent, yExtent), larger = std::max(xExtent, yExtent);
    SetGridCalculatorRange(run.calc, kCellSize, RoundSignificant(smaller / 1024, 3, 0), RoundSignificant(smaller / 10, 3, 1));
    SetGridCalculatorRange(run.calc, kSearchRadius, 0, larger);
    SetGridCalculatorRange(run.calc, kBorder, 0, larger);
  }
  // Without a cell size (a table without extent) the counts are shown as they are.
  const bool scaled = cellSize > 0;
  if (scaled) {
    ScaleParameter(Base(run.list), kSearchRadius, cellSize);
    ScaleParameter(Base(run.list), kBorder, cellSize);
  }
  const bool readOnly = !TableWritable(gridTable);
  if (readOnly) Base(run.list)->ops->set(Base(run.list), kReadOnly, 1);

  char help[300];
  std::snprintf(help, sizeof help, "%s.chm", part->interpolatorName.c_str());
  if (run.plugin->ops->setHelpFile && LocateSupportFile(help, 0, 0)) run.plugin->ops->setHelpFile(run.plugin, help);

  if (!run.plugin->ops->showProperties ||
      !run.plugin->ops->showProperties(run.plugin, InterpolatorDialogHost(), Base(run.list), &run.calc->base))
    return false;

  // Back to cells of the cell size the user confirmed.
  if (scaled && GetParameter(run.list, kCellSize, &cellSize) && cellSize > 0) {
    UnscaleParameter(Base(run.list), kSearchRadius, cellSize);
    UnscaleParameter(Base(run.list), kBorder, cellSize);
  }
  if (readOnly) Base(run.list)->ops->remove(Base(run.list), kReadOnly);
  part->interpolatorParameters = run.list->entries;
  if (GetParameter(run.list, kCellSize, &cellSize)) {
    std::int32_t rows = 0, columns = 0;
    if (GetGridCellCounts(source, &cs, cellSize, unit, &rows, &columns)) part->cellMin = std::min(rows, columns);
  }
  if (GetParameter(run.list, kBorder, &border)) part->border = static_cast<std::int32_t>(border);
  return true;
}

}  // namespace cv

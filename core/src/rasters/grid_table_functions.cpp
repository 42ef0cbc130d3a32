// The built-in functions of grid tables: GridTableInfo (table, attribute), IsGridCellNull and
// GetGridCellValue (table, column, row); and the open grid each grid table keeps for them (and
// for the Info tool) from its first query until the table closes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "rasters/grid_files.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/relief_shading.h"
#include "tables/table_arguments.h"
#include "tables/table_versions.h"
#include "foundation/value.h"
#include "foundation/value_slot.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct KeptGrid {
  const RasterTableRecord *record;
  CCVReadOnlyGrid *grid;
};
std::vector<KeptGrid> g_keptGrids;

// The grid file the table's raster record opened.
bool TableGridPath(TableRecord *table, char *path, int size) {
  CvGridHandle handle = GetTableGridHandle(table);
  GridEngine *engine = handle ? GetGridEngine() : nullptr;
  CvGridRaster *raster = nullptr;
  if (!engine || !engine->ops->getRasterHandle || !engine->ops->getRasterHandle(handle, &raster) || !raster)
    return false;
  std::snprintf(path, static_cast<size_t>(size), "%s", raster->path);
  return path[0] != 0;
}

// Argument 1 as a grid table with its grid open; posts what is wrong.
CCVReadOnlyGrid *GridArgument(Value *slot, const BuiltinFunctionRow *row) {
  TableRecord *t = TableFromValue(slot, row, nullptr);
  if (!t) return nullptr;
  if (!IsGridTable(t)) {
    PostError(4, kMsgNotRasterOrGridTable, row->name, nullptr);
    return nullptr;
  }
  CCVReadOnlyGrid *grid = TableOpenGrid(t);
  if (grid) return grid;
  // The table is a grid table: what failed is its file, which the engine says why of.
  char path[CV_GRID_PATH_SIZE] = {}, reason[512] = {};
  GridEngine *engine = GetGridEngine();
  if (engine && engine->ops && engine->ops->getOpenFailure) engine->ops->getOpenFailure(reason, sizeof reason);
  if (reason[0] && TableGridPath(t, path, sizeof path))
    PostError(4, kMsgRasterFileUnreadable, path, reason);
  else
    PostBadArgument(row, 1);
  return nullptr;
}

int EvalGridTableInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  CCVReadOnlyGrid *grid = GridArgument(slot, row);
  if (!grid) return 0;
  switch (code) {
    case 1: SlotFloat(slot, grid->Minimum()); return 1;
    case 2: SlotFloat(slot, grid->Maximum()); return 1;
    case 3:
      // Whether the grid has its relief shading: the file its table names, else the
      // engine's own beside the grid.
      SlotLogical(slot, GridHasHillshade(grid->FileName(), grid->Table()) != 0);
      return 1;
    default: return PostArgumentOutOfRange(row, 2);
  }
}

// Column and row of arguments 2 and 3 inside the grid; the cell read.
int ReadCellArguments(Value **top, const BuiltinFunctionRow *row, bool *none, double *value) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int32_t column = 0, line = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 2), &column)) return PostBadArgument(row, 2);
  if (!ValueToLong(BuiltinArgument(*top, row, 3), &line)) return PostBadArgument(row, 3);
  CCVReadOnlyGrid *grid = GridArgument(slot, row);
  if (!grid) return 0;
  if (column < 0 || column >= grid->Columns()) return PostArgumentOutOfRange(row, 2);
  if (line < 0 || line >= grid->Rows()) return PostArgumentOutOfRange(row, 3);
  Value v{};
  *none = !grid->GetCellValue(column, line, &v);
  *value = *none ? 0 : v.u.number;
  return 1;
}

int EvalIsGridCellNull(Value **top, const BuiltinFunctionRow *row) {
  bool none = false;
  double value = 0;
  if (!ReadCellArguments(top, row, &none, &value)) return 0;
  SlotLogical(BuiltinArgument(*top, row, 1), none);
  return 1;
}

int EvalGetGridCellValue(Value **top, const BuiltinFunctionRow *row) {
  bool none = false;
  double value = 0;
  if (!ReadCellArguments(top, row, &none, &value)) return 0;
  if (none) return PostBadArgument(row, 2);
  SlotFloat(BuiltinArgument(*top, row, 1), value);
  return 1;
}

void ReleaseKept(std::size_t i) {
  delete g_keptGrids[i].grid;
  g_keptGrids.erase(g_keptGrids.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

CCVReadOnlyGrid *TableOpenGrid(TableRecord *table) {
  if (!table || !IsGridTable(table)) return nullptr;
  const RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record) return nullptr;
  for (const KeptGrid &k : g_keptGrids)
    if (k.record == record) return k.grid;
  char path[CV_GRID_PATH_SIZE] = {};
  if (!TableGridPath(table, path, sizeof path)) return nullptr;
  auto *grid = new CCVReadOnlyGrid();
  grid->AllocInflections();
  grid->AttachTable(table);
  if (!grid->Open(path) || !grid->KeepOpen()) {
    delete grid;
    return nullptr;
  }
  g_keptGrids.push_back({record, grid});
  return grid;
}

void ReleaseTableOpenGrid(TableRecord *table) {
  const RasterTableRecord *record = table ? GetTableRasterRecord(table) : nullptr;
  if (record) ReleaseRasterRecordGrid(record);
}

void ReleaseRasterRecordGrid(const RasterTableRecord *record) {
  for (std::size_t i = 0; i < g_keptGrids.size(); ++i)
    if (g_keptGrids[i].record == record) {
      ReleaseKept(i);
      return;
    }
}

void ReleaseAllTableOpenGrids() {
  while (!g_keptGrids.empty()) ReleaseKept(g_keptGrids.size() - 1);
}

int CountTableOpenGrids() { return static_cast<int>(g_keptGrids.size()); }

void InstallGridTableFunctions() {
  const struct {
    const char *name;
    BuiltinHandler handler;
  } rows[] = {{"GridTableInfo", EvalGridTableInfo},
              {"IsGridCellNull", EvalIsGridCellNull},
              {"GetGridCellValue", EvalGetGridCellValue}};
  for (const auto &r : rows) {
    const int index = FindBuiltinRow(r.name);
    if (index >= 0) RegisterBuiltinHandler(index, r.handler);
  }
}

}  // namespace cv

// What raster tables install in the layers below them: the table engine's raster open,
// free and kind hooks, the raster facts of the table predicates, the raster section of
// the .TAB writer, the built-in functions RasterTableInfo and ControlPointInfo and those of
// grid tables (whose kept grids go with the table's raster record).
#include "rasters/grid_files.h"
#include "rasters/raster_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

void InstallRasterTableFunctions();

namespace {

int OpenRaster(TableStorage *storage, void **rasterInfo, const char *path) {
  if (!storage || !rasterInfo || !*rasterInfo) return 0;
  return OpenRasterTableData(path, storage, static_cast<RasterTableRecord *>(*rasterInfo));
}

void FreeRaster(void *rasterInfo) {
  auto *record = static_cast<RasterTableRecord *>(rasterInfo);
  ReleaseRasterRecordGrid(record);
  CloseRasterTableData(record);
}

int RasterKindOf(const void *rasterInfo) {
  return rasterInfo ? static_cast<const RasterTableRecord *>(rasterInfo)->kind : -1;
}

int RasterFacts(const void *rasterInfo, RasterDescriptionFacts *facts) {
  auto *r = static_cast<const RasterTableRecord *>(rasterInfo);
  if (!r || !facts) return 0;
  facts->kind = r->kind;
  facts->depth = r->bits;
  facts->gridFlag = r->classified == 2;
  facts->style4 = r->display.transparency != 0;
  facts->style8 = r->display.alpha;
  return 1;
}

int RasterPlaneBounds(const void *rasterInfo, DblRect *out) {
  const auto *r = static_cast<const RasterTableRecord *>(rasterInfo);
  return r && r->kind != kRasterWms ? GetControlPointPlaneBounds(r->setup, out) : 0;
}

}  // namespace

void InstallRasterTableHooks() {
  TableEngineHooks engine = GetTableEngineHooks();
  engine.openRaster = OpenRaster;
  engine.freeRasterInfo = FreeRaster;
  engine.rasterKind = RasterKindOf;
  engine.rasterPlaneBounds = RasterPlaneBounds;
  SetTableEngineHooks(engine);
  TablePredicateHooks predicates = GetTablePredicateHooks();
  predicates.rasterFacts = RasterFacts;
  SetTablePredicateHooks(predicates);
  TabMetadataWriters writers = GetTabMetadataWriters();
  writers.rasterRegistration = WriteRasterSection;
  SetTabMetadataWriters(writers);
  InstallRasterTableFunctions();
  InstallGridTableFunctions();
}

}  // namespace cv

// The Relief Shade statement:
//   Relief Shade Grid table Horizontal h Vertical v Scale s
// shades the open grid table's file with the light from h degrees at an elevation of v
// degrees, heights exaggerated by s, and keeps the three values in the table's metadata.
#include <cstdint>
#include <cstdio>
#include <string>

#include "clause_parsers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "open_tables.h"
#include "raster_images.h"
#include "raster_tables.h"
#include "relief_shading.h"
#include "table_record.h"
#include "paths.h"
#include "table_structure.h"
#include "token.h"
#include "vfile.h"

namespace cv {

namespace {

// The grid file the table shows, as the open grid holds it; null when the table has no grid.
const char *GridTableFile(TableRecord *table) {
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record || record->kind != kRasterGrid) return nullptr;
  GridEngine *engine = GetGridEngine();
  CvGridHandle grid = GetTableGridHandle(table);
  CvGridRaster *raster = nullptr;
  if (!engine || !engine->ops || !grid || !engine->ops->getRasterHandle(grid, &raster) || !raster ||
      !raster->path[0])
    return nullptr;
  return raster->path;
}

int RunReliefShadeStatement(int) {
  // "relief" is current: "shade grid" must follow.
  NextToken();
  if (!ExpectKeyword(kKwShade) || !ExpectKeyword(kKwGrid)) return 0;
  char name[32] = "";
  if (!ParseNameClause(name)) return 0;
  std::int16_t horizontal = 0, vertical = 0;
  double scale = 0;
  if (!ExpectKeyword(kKwHorizontal) || !ParseShortClause(&horizontal)) return 0;
  if (!ExpectKeyword(kKwVertical) || !ParseShortClause(&vertical)) return 0;
  if (!ExpectKeyword(kKwScale) || !ParseDoubleClause(&scale)) return 0;
  if (IsCompileMode()) return 1;

  ReliefShadingSettings settings;
  InitReliefShading(&settings);
  settings.horizontalAngle = horizontal;
  settings.verticalAngle = vertical;
  settings.scaleFactor = scale;

  TableRecord *current = nullptr, *table = nullptr;
  if (!FindOpenTable(name, &current, &table) || !table) {
    PostError(4, kMsgReliefTableNotOpen, name, nullptr);
    return 0;
  }
  const char *gridFile = GridTableFile(table);
  if (!gridFile) {
    PostError(4, kMsgReliefNotGrid, name, nullptr);
    return 0;
  }
  // The shades and the definition's keys are written under the table's replacement names
  // and move in together: a failed, stopped or killed run leaves the old ones whole.
  char tab[kMaxPath] = "";
  if (table->memberCount < 1 || !table->members[0] || !table->members[0]->tabFile ||
      VFileGetPath(table->members[0]->tabFile, tab) < 0)
    tab[0] = 0;
  const char *tabPath = tab[0] ? tab : nullptr;
  std::string written;
  const bool shaded = RunReliefShading(&settings, gridFile, table, tabPath, &written);
  ReleaseReliefShading(&settings);
  if (!shaded) {
    if (tabPath)
      for (const std::string &f : TableReplacementFiles(tabPath)) std::remove(f.c_str());
    PostError(4, kMsgReliefShadingFailed, name, nullptr);
    return 0;
  }
  if (!WriteReliefShadingMetadata(&settings, table, tabPath, written)) return 0;
  // A table that shows its shading shows the new shades.
  RasterTableRecord *record = GetTableRasterRecord(table);
  GridEngine *engine = GetGridEngine();
  CvGridRaster *raster = nullptr;
  if (record && engine && engine->ops && engine->ops->getRasterHandle(GetTableGridHandle(table), &raster) && raster &&
      raster->showHillshade)
    ShowGridHillshade(record->image, 1);
  return 1;
}

}  // namespace

void InstallReliefShadeStatement() {
  RegisterStatementHandler(kDispatchMain, kKwRelief, RunReliefShadeStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

// The Relief Shade statement:
//   Relief Shade Grid table Horizontal h Vertical v Scale s
// shades the open grid table's file with the light from h degrees at an elevation of v
// degrees, heights exaggerated by s, and keeps the three values in the table's metadata.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "tables/open_tables.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/relief_shading.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/structure/table_structure.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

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

// The path of the table's .TAB; "" when it has none.
std::string TableDefinitionPath(TableRecord *table) {
  if (!table || !table->ownsMembers || table->memberCount < 1 || !table->members[0] || !table->members[0]->tabFile)
    return {};
  char path[kMaxPath];
  if (VFileGetPath(table->members[0]->tabFile, path) < 0) return {};
  const std::string tab = path;
  if (tab.size() < 5 || strcasecmp(tab.c_str() + tab.size() - 4, ".tab") != 0) return {};
  return tab;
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
    PostTableNotOpen(kMsgTableNotOpenToUse, name);
    return 0;
  }
  const char *gridFile = GridTableFile(table);
  if (!gridFile) {
    PostError(4, kMsgReliefNotGrid, name, nullptr);
    return 0;
  }
  // The shades and the .TAB with the three settings are written under the table's
  // replacement names and moved in together, the .TAB last: a failure or a kill leaves the
  // old shading with its settings, or the new ones, never one without the other.
  const std::string tab = TableDefinitionPath(table);
  if (tab.empty()) {
    PostError(4, kMsgReliefShadingFailed, name, nullptr);
    return 0;
  }
  // A table opened read-only (or whose files cannot be written) keeps its files: the shades
  // and the settings are written beside them under other names first, which would pass by
  // the check the .TAB's own writer makes.
  if (table->access == kAccessReadOnly || table->members[0]->access == kAccessReadOnly) {
    PostTableNotChangeable(table);
    return 0;
  }
  RecoverTableCopy(tab.c_str());
  std::string shadeMade;
  const bool shaded = RunReliefShading(&settings, gridFile, table, tab.c_str(), &shadeMade);
  ReleaseReliefShading(&settings);
  std::vector<std::string> news;
  if (!shadeMade.empty()) news.push_back(shadeMade);
  auto dropNews = [&news]() {
    for (const std::string &n : news) std::remove(n.c_str());
  };
  if (!shaded) {
    dropNews();
    PostError(4, kMsgReliefShadingFailed, name, nullptr);
    return 0;
  }
  const std::string tabMade = TableReplacementName(tab.c_str(), tab.substr(tab.size() - 4).c_str());
  MetadataNode *before = nullptr;
  if (!WriteReliefShadingMetadata(&settings, table, tabMade.c_str(), &before)) {
    std::remove(tabMade.c_str());
    dropNews();
    return 0;
  }
  news.push_back(tabMade);
  if (!MoveInTableFiles(tab.c_str(), news)) {
    RestoreTableMetadata(table, before);
    dropNews();
    PostError(4, kMsgReliefShadingFailed, name, nullptr);
    return 0;
  }
  FinishTableFileMove(tab.c_str(), news, 1);
  FreeMetadataTree(before);
  // A table that shows its shading, or was asked to (Relief On before it had shades), shows
  // the new shades.
  RasterTableRecord *record = GetTableRasterRecord(table);
  GridEngine *engine = GetGridEngine();
  CvGridRaster *raster = nullptr;
  if (record && engine && engine->ops && engine->ops->getRasterHandle(GetTableGridHandle(table), &raster) && raster &&
      (raster->showHillshade || record->reliefAsked))
    ShowGridHillshade(record->image, 1);
  return 1;
}

}  // namespace

void InstallReliefShadeStatement() {
  RegisterStatementHandler(kDispatchMain, kKwRelief, RunReliefShadeStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

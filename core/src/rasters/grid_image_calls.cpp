// The grid calls of raster images: each gets the grid engine (1956 when it cannot be loaded),
// checks the image state and its grid (1955), and makes the engine call; the engine's result
// is the result.
#include <cstring>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

GridEngine *EngineOrPost() {
  GridEngine *engine = GetGridEngine();
  if (!engine) PostError(4, kMsgRasterEngineUnavailable, nullptr, nullptr);
  return engine;
}

CvGridHandle StateGrid(RasterImageState *state) {
  if (!state || !state->grid) {
    PostError(4, kMsgNoRasterImage, nullptr, nullptr);
    return nullptr;
  }
  return static_cast<CvGridHandle>(state->grid);
}

// The raster engine for a grid image's drawing steps (1956 when it cannot be loaded).
const CvRasterEngine *RasterOpsOrPost() {
  RasterEngine *engine = GetRasterEngine();
  if (!engine || !engine->ops) {
    PostError(4, kMsgRasterEngineUnavailable, nullptr, nullptr);
    return nullptr;
  }
  return engine->ops;
}

// A change of a grid image made through the grid engine: the change on the grid, then the
// raster engine prepares the image again (inside its change bracket when asked).
template <class Change>
int ChangeGridImage(RasterImageState *state, bool bracket, Change change) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  const CvRasterEngine *raster = RasterOpsOrPost();
  if (!raster) return 0;
  if (bracket) raster->beginGridChange(&state->image);
  const int result = change(engine, grid);
  raster->prepareGrid(&state->image);
  if (bracket) raster->endGridChange(&state->image);
  return result;
}

}  // namespace

CvGridHandle GetTableGridHandle(TableRecord *table) {
  if (!table) {
    PostError(4, kMsgNoRasterImage, nullptr, nullptr);
    return nullptr;
  }
  TableStorage *storage = GetTableSourceRecord(table);
  if (!storage && table->memberCount > 0) storage = table->members[0];
  if (!storage || !storage->rasterInfo) return nullptr;
  auto *record = static_cast<RasterTableRecord *>(storage->rasterInfo);
  if (record->kind != kRasterGrid || !record->image) return nullptr;
  return static_cast<CvGridHandle>(record->image->grid);
}

int GetGridHillshadeFlag(RasterImageState *state, int *flag) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  std::int32_t present = 0;
  const int ok = engine->ops->containHillshade(grid, &present);
  if (flag) *flag = present;
  return ok;
}

int GetGridValueRange(RasterImageState *state, double *minimum, double *maximum) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  if (engine->ops->getValueRange(grid, minimum, maximum)) return 1;
  // The grid's file and why its range cannot be read (a grid without any value, one too
  // large to scan, cells that cannot be read).
  char reason[512] = {};
  CvGridRaster *raster = nullptr;
  if (engine->ops->getOpenFailure) engine->ops->getOpenFailure(reason, sizeof reason);
  if (reason[0] && engine->ops->getRasterHandle && engine->ops->getRasterHandle(grid, &raster) && raster)
    PostError(4, kMsgRasterFileUnreadable, raster->path, reason);
  return 0;
}

int ReadGridCell(RasterImageState *state, int column, int row, double *value, int *noValue) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  if (!engine->ops->startRead(grid)) return 0;
  double v = 0;
  std::uint8_t none = 1;
  const int ok = engine->ops->getContinuousValue(grid, column, row, &v, &none);
  engine->ops->endRead(grid);
  if (ok) {
    if (value) *value = v;
    if (noValue) *noValue = none ? 1 : 0;
  }
  return ok;
}

int CountGridWriteHandlers(int kind, int *count) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  std::int32_t n = 0;
  const int ok = engine->ops->countWriteHandlers(kind, &n);
  if (ok && count) *count = n;
  return ok;
}

int FindGridWriteHandlers(int kind, CvGridHandlerEntry *entries, int count) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  return engine->ops->findWriteHandlers(kind, entries, count);
}

int GetGridDefaultExtension(int kind, const char *handler, char *extension) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  return engine->ops->getDefaultFileExtension(kind, handler, extension);
}

int GetGridDefaultWriteHandler(int kind, char *name) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  return engine->ops->getDefaultWriteHandler(kind, name);
}

int SetGridHillshadeFile(TableRecord *table, const char *name) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = GetTableGridHandle(table);
  if (!grid) return 0;
  return engine->ops->setHillshadeFile(grid, name);
}

int CanAddGridHillshade(TableRecord *table) {
  if (!table) return 1;
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = GetTableGridHandle(table);
  if (!grid) return 0;
  // A table opened read-only takes no shading (Relief Shade refuses it).
  if (table->access == kAccessReadOnly) return 0;
  // The grid's file as the open grid holds it.
  CvGridRaster *raster = nullptr;
  if (!engine->ops->getRasterHandle(grid, &raster) || !raster) return 0;
  CvGridHandle shading = nullptr;
  if (!engine->ops->openToAddHillshade(raster->path, 0, &shading) || !shading) return 0;
  // Only asked whether it could: nothing is written when no shade was set.
  engine->ops->closeForHillshade(&shading);
  return 1;
}

int SetGridDisplayMode(RasterImageState *state, int mode) {
  return ChangeGridImage(state, true, [&](GridEngine *e, CvGridHandle g) { return e->ops->setDisplayMode(g, mode); });
}

int SetGridInflectionBlock(RasterImageState *state, const unsigned char *block) {
  return ChangeGridImage(state, true, [&](GridEngine *e, CvGridHandle g) { return e->ops->setInflections(g, block); });
}

int GetGridInflectionBlock(RasterImageState *state, unsigned char *block) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  return engine->ops->getInflections(grid, block);
}

int ShowGridHillshade(RasterImageState *state, int flag) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid) return 0;
  std::int32_t present = 0;
  if (!engine->ops->containHillshade(grid, &present)) return 0;
  if (!present) return 1;
  // The image takes the shading (or drops it) inside the change bracket.
  return ChangeGridImage(state, true, [&](GridEngine *e, CvGridHandle g) { return e->ops->displayHillshade(g, flag); });
}

int SetGridNullTransparent(RasterImageState *state) {
  return ChangeGridImage(state, false, [](GridEngine *e, CvGridHandle g) { return e->ops->setNullTransparent(g); });
}

int SetGridNullColor(RasterImageState *state, std::uint32_t colour) {
  return ChangeGridImage(state, false, [&](GridEngine *e, CvGridHandle g) { return e->ops->setNullColour(g, colour); });
}

int GetGridCoordSysClause(RasterImageState *state, char *clause, int size, double bounds[4]) {
  GridEngine *engine = EngineOrPost();
  if (!engine) return 0;
  CvGridHandle grid = StateGrid(state);
  if (!grid || !clause || size <= 0) return 0;
  clause[0] = 0;
  std::string wkt(16384, '\0');
  double b[4] = {0, 0, 0, 0};
  if (!engine->ops->getCoordSysInfo(grid, wkt.data(), static_cast<std::int32_t>(wkt.size()), &b[0], &b[1],
                                    &b[2], &b[3]))
    return 0;
  if (bounds) std::memcpy(bounds, b, sizeof b);
  const int length = static_cast<int>(std::strlen(wkt.c_str()));
  if (length > 0 && !SpatialReferenceToClause(wkt.c_str(), length, clause, size)) clause[0] = 0;
  return 1;
}

}  // namespace cv

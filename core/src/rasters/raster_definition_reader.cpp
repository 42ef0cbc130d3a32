// The raster section of a table definition, after Type "RASTER":
//
//   (x, y) (px, py) Label "Pt 1", ...      control points: map position and image pixel
//   CoordSys ...                           the image's coordinate system (bounds: NonEarth only)
//   Units "m"                              the units the points are given in
//   RasterStyle code value [, code value] ...
//
// RasterStyle codes: 1 brightness and 2 contrast (0..100), 3 grey-scale, 4 transparency,
// 5 take the transparent colour from a pixel at open, 6 a grid, 7 the transparent colour,
// 8 alpha (0..255). Values out of range are read and ignored.
#include <cstring>
#include <new>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "rasters/control_point_reader.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct StyleValues {
  RasterDisplaySettings display;
  int kind = kRasterImage;
};

// One code and its value: "code value" as the writer puts it, or "code, value".
int ReadStylePair(StyleValues *v) {
  std::int32_t code = 0, value = 0;
  if (!ParseLongClause(&code)) return 0;
  if (IsKeyword(kKwComma)) NextToken();
  if (!ParseLongClause(&value)) return 0;
  RasterDisplaySettings &d = v->display;
  switch (code) {
    case 1:
      if (value < 101) d.brightness = value;
      break;
    case 2:
      if (value < 101) d.contrast = value;
      break;
    case 3:
      d.grey = value != 0;
      break;
    case 4:
      d.transparency = 1;
      break;
    case 5:
      d.pixelRequest = 1;
      d.pixelPosition = value;
      break;
    case 6:
      v->kind = kRasterGrid;
      break;
    case 7:
      d.colourSet = 1;
      d.transparentColour = static_cast<std::uint32_t>(value);
      break;
    case 8:
      if (value < 256) d.alpha = value;
      break;
    default:
      break;
  }
  return 1;
}

int ReadStyles(StyleValues *v) {
  while (IsKeyword(kKwRasterstyle)) {
    NextToken();
    for (;;) {
      if (!ReadStylePair(v)) return 0;
      if (!IsKeyword(kKwComma)) break;
      NextToken();
      if (IsKeyword(kKwRasterstyle)) break;
    }
  }
  return 1;
}

// The set-up of the points read: positions in the system's units and in degrees, the
// transform they give, and whether they were given in degrees.
ControlPointSetup *MakeSetup(const ControlPointClauses &read) {
  ControlPointSetup *setup = NewControlPointSetup();
  if (!setup) return nullptr;
  const int count = static_cast<int>(read.points.size());
  if (count > 0x7fff) {
    PostError(4, kMsgRasterTooManyPoints, std::to_string(count).c_str(), nullptr);
    FreeControlPointSetup(setup);
    return nullptr;
  }
  if (count > 0) {
    setup->points = new (std::nothrow) ControlPoint[static_cast<std::size_t>(count)]();
    if (!setup->points) {
      FreeControlPointSetup(setup);
      return nullptr;
    }
  }
  setup->count = static_cast<std::int16_t>(count);
  setup->cs = read.cs;
  setup->planeBounds = read.planeBounds;
  if (!read.coordSysGiven) SetDefaultLongLat(&setup->cs);
  for (int i = 0; i < count; ++i) {
    const ReadControlPoint &p = read.points[static_cast<std::size_t>(i)];
    ControlPoint &c = setup->points[i];
    DblPoint map{}, degrees{};
    ControlPointPositions(read, i, &map, &degrees);
    c.mapX = map.x;
    c.mapY = map.y;
    c.displayX = degrees.x;
    c.displayY = degrees.y;
    c.pixelX = p.u;
    c.pixelY = p.v;
    strcpyn(c.label, p.name.c_str(), sizeof c.label);
  }
  if (read.statementUnits == kUnitDegree) setup->flags |= kControlPointsDegrees;
  UpdateControlPointTransform(setup);
  return setup;
}

bool IsGridFile(const char *path) {
  const char *slash = std::strrchr(path, '/');
  const char *dot = std::strrchr(slash ? slash : path, '.');
  return dot && StringsEqualNoCase(dot + 1, "grd");
}

}  // namespace

int ReadRasterDefinition(OpenContext *ctx) {
  ControlPointClauses read;
  if (!ReadControlPointClauses(&read, kControlPointsDefinition)) return 0;
  StyleValues styles;
  if (!ReadStyles(&styles)) return 0;
  if (IsCompileMode()) return 1;
  if (!ctx) return 0;
  // A .grd file is read by the grid handler that serves it: when one does, the table's grid
  // open mode says whether it opens as a grid (1) or as an image (2); otherwise it has none.
  int gridFromHandler = -1;
  if (ctx->dataFile && IsGridFile(ctx->dataFile)) {
    char path[kMaxPath];
    strcpyn(path, ctx->dataFile, kMaxPath);
    if (!std::strchr(path, '/')) ResolvePathRelativeToFile(path, ctx->tabFile);
    if (IsGridOfOtherHandler(path)) {
      if (ctx->gridKind == 1) gridFromHandler = kRasterGrid;
      else if (ctx->gridKind == 2) gridFromHandler = kRasterImage;
    } else {
      ctx->gridKind = 0;
    }
  }
  RasterTableRecord *record = NewRasterTableRecord();
  if (!record) return 0;
  record->setup = MakeSetup(read);
  if (!record->setup) {
    delete record;
    return 0;
  }
  record->display = styles.display;
  record->kind = gridFromHandler >= 0 ? gridFromHandler : styles.kind;
  if (ctx->rasterInfo) GetTableEngineHooks().freeRasterInfo(ctx->rasterInfo);
  ctx->rasterInfo = record;
  ctx->stage = 3;
  ctx->result = kDefinitionRaster;
  return 1;
}

}  // namespace cv

// Create Grid From table With expression [Ignore value] Into file [Type handler]
//   [CoordSys ...] [Clipping {Object obj | Table t}...] Inflect n [[By Percent] At colour :
//   value [colour : value]... [Round step] [# [Use m]... [#]]] Cell {Size s [Units u] | Min n}
//   [Border cells] Interpolate With name [Version text] Using count name : value [...]
// interpolates a grid from the table's points with an interpolator plug-in, writes it
// through the grid engine (whole or not at all) and registers it as a grid table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "foundation/file_kinds.h"
#include "tables/sources/foreign_registration.h"
#include "rasters/grid_engine.h"
#include "rasters/grid_files.h"
#include "rasters/grid_interpolation.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/locale_format.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "objects/object_values.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kMaxInflections = 255;
constexpr int kMaxParameters = 64;

struct CreateGridRequest {
  char table[kTableNameSize] = "";
  MemHandle expression = nullptr;
  bool ignore = false;
  Value ignoreValue{};
  char *file = nullptr;
  char *type = nullptr;
  bool coordSysGiven = false;
  CoordSys coordSys{};
  bool clipping = false;
  // The last Clipping Object and the last Clipping Table (the table wins when both are given).
  bool clipObjectGiven = false;
  Value clipObject{};
  char clipTable[kTableNameSize] = "";
  int inflectionCount = 0;
  bool byPercent = false;
  double inflectionValues[kMaxInflections] = {};
  std::uint32_t inflectionColours[kMaxInflections] = {};
  double rounding = 0;
  int spreadMethod = 0;
  bool spreadGiven = false;  // a Use clause named the spread method
  bool cellMin = false;
  double cellSize = 0;
  std::int16_t cellUnits = -1;
  std::int32_t minCells = 0;
  std::int32_t border = 0;
  char *interpolator = nullptr;
  char *version = nullptr;
  std::vector<std::pair<std::string, std::string>> parameters;
  ~CreateGridRequest() {
    ffree2(&expression);
    if (ignore) FreeValue(&ignoreValue);
    if (clipObjectGiven) FreeValue(&clipObject);
    ffree2(&file);
    ffree2(&type);
    ffree2(&interpolator);
    ffree2(&version);
  }
};

// A text handle clause into a std::string.
bool ParseGridParameterText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return false;
  *out = text ? text : "";
  ffree2(&text);
  return true;
}

int ParseGridInflections(CreateGridRequest *r) {
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  r->inflectionCount = n < 0 ? 0 : (n > kMaxInflections ? kMaxInflections : n);
  if (r->inflectionCount == 0) return 1;
  if (IsKeyword(kKwBy)) {
    NextToken();
    if (!ExpectKeyword(kKwPercent)) return 0;
    r->byPercent = true;
  }
  if (!ExpectKeyword(kKwAt)) return 0;
  for (int i = 0; i < r->inflectionCount; ++i) {
    std::int32_t colour = 0;
    if (!ParseLongClause(&colour) || !ExpectKeyword(kKwColon) || !ParseDoubleClause(&r->inflectionValues[i]))
      return 0;
    r->inflectionColours[i] = static_cast<std::uint32_t>(colour) & 0xFFFFFF;
  }
  if (IsKeyword(kKwRound)) {
    NextToken();
    if (!ParseDoubleClause(&r->rounding)) return 0;
  }
  if (IsKeyword(kKwHash)) {
    NextToken();
    while (IsKeyword(kKwUse)) {
      NextToken();
      std::int32_t m = 0;
      if (!ParseLongClause(&m)) return 0;
      r->spreadMethod = m & 0xFF;
      r->spreadGiven = true;
    }
    if (IsKeyword(kKwHash)) NextToken();
  }
  return 1;
}

int ParseCreateGrid(CreateGridRequest *r) {
  if (!ExpectKeyword(kKwFrom) || !ParseTableName(r->table)) return 0;
  if (!ExpectKeyword(kKwWith) || !ParseExpressionCode(&r->expression, nullptr)) return 0;
  if (IsKeyword(kKwIgnore)) {
    NextToken();
    if (!ParseExpressionValue(&r->ignoreValue, 0)) return 0;
    r->ignore = true;
  }
  if (!ExpectKeyword(kKwInto) || !ParseTextHandle(&r->file)) return 0;
  if (IsKeyword(kKwType)) {
    NextToken();
    if (!ParseTextHandle(&r->type)) return 0;
  }
  if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    DblRect bounds{};
    if (!ParseCoordSysClause(&projection, &r->coordSys, &bounds)) return 0;
    r->coordSysGiven = true;
  }
  if (IsKeyword(kKwClipping)) {
    NextToken();
    r->clipping = true;
    while (IsKeyword(kKwObject) || IsKeyword(kKwTable)) {
      const bool object = IsKeyword(kKwObject);
      NextToken();
      if (object) {
        Value clip{};
        if (!ParseExpressionValue(&clip, 0)) return 0;
        if (r->clipObjectGiven) FreeValue(&r->clipObject);
        r->clipObject = clip;
        r->clipObjectGiven = true;
      } else if (!ParseTableName(r->clipTable)) {
        return 0;
      }
    }
  }
  if (!ExpectKeyword(kKwInflect) || !ParseGridInflections(r)) return 0;
  if (!ExpectKeyword(kKwCell)) return 0;
  if (IsKeyword(kKwMin)) {
    NextToken();
    if (!ParseLongClause(&r->minCells)) return 0;
    r->cellMin = true;
  } else {
    if (!ExpectKeyword(kKwSize) || !ParseDoubleClause(&r->cellSize)) return 0;
    if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &r->cellUnits)) return 0;
  }
  if (IsKeyword(kKwBorder)) {
    NextToken();
    if (!ParseLongClause(&r->border)) return 0;
  }
  if (!ExpectKeyword(kKwInterpolate) || !ExpectKeyword(kKwWith) || !ParseTextHandle(&r->interpolator)) return 0;
  if (IsKeyword(kKwVersion)) {
    NextToken();
    if (!ParseTextHandle(&r->version)) return 0;
  }
  if (!ExpectKeyword(kKwUsing)) return 0;
  std::int32_t count = 0;
  if (!ParseLongClause(&count)) return 0;
  count = count < 0 ? 0 : (count > kMaxParameters ? kMaxParameters : count);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name, value;
    if (!ParseGridParameterText(&name) || !ExpectKeyword(kKwColon) || !ParseGridParameterText(&value)) return 0;
    r->parameters.emplace_back(std::move(name), std::move(value));
  }
  return 1;
}

// A parameter's value text as a number: the whole text, blanks about it allowed (what the
// number may be is the interpolator's to say).
bool ParameterNumber(const std::string &text, double *value) {
  const char *start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  char *end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

bool IsNumericGridValue(unsigned type) {
  return type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
         type == kTagLargeInt;
}

// The table's points: each row's object centroid in the table's coordinates and the value of
// the expression for the row (rows whose value fails or equals the ignore value are left out).
struct SamplePoint {
  double x, y, value;
};
// bounds gets the extent of every row's centroid, ignored or not.
struct Extent {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y) {
    if (!any) minX = maxX = x, minY = maxY = y;
    any = true;
    minX = std::min(minX, x); maxX = std::max(maxX, x);
    minY = std::min(minY, y); maxY = std::max(maxY, y);
  }
};
// The points are in the grid's system: toGrid (when given) takes them there from the table's.
bool ReadSamplePoints(TableRecord *table, const CoordSys *cs, const CoordTransform *toGrid,
                      const CreateGridRequest &r, std::vector<SamplePoint> *out, Extent *bounds) {
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return false;
  }
  const auto *code = static_cast<const ExpressionCode *>(r.expression);
  std::uint32_t read = 0;
  bool stopped = false;
  while (RowCursorNext(&cursor, 1, o)) {
    // The user's break, or a request from outside to end the run, stops the reading of a
    // large table too (every few hundred rows): nothing is written.
    if (++read % 256 == 0 && PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      stopped = true;
      break;
    }
    const auto rowId = static_cast<std::int32_t>(o->rowId);
    IntPoint centroid{};
    if (!GetObjectCentroid(o, &centroid) || !FetchRowById(table, rowId)) continue;
    if (toGrid) {
      IntPoint moved = centroid;
      TransformPointsForward(&centroid, &moved, toGrid, 1);
      centroid = moved;
    }
    DblPoint p{};
    IntPointsToCoords(&centroid, &p, cs, 1);
    bounds->Add(p.x, p.y);
    Value v{};
    double d = 0;
    bool keep = EvaluateExpression(code, &v) != 0;
    if (!keep) ClearErrors();
    if (keep && r.ignore) {
      int order = 1;
      if (CompareValues(&v, &r.ignoreValue, &order, 0) && order == 0) keep = false;
      ClearErrors();
    }
    if (keep && ValueToDouble(&v, &d) && std::isfinite(d)) out->push_back({p.x, p.y, d});
    FreeValue(&v);
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return !stopped;
}

// The clip of the grid: regions in the grid's system; a cell whose centre is in none of them
// gets no value.
struct GridClip {
  std::vector<ObjectHandle> regions;
  CoordSys cs{};
  GridFrame frame;
  ~GridClip() {
    for (ObjectHandle &h : regions) FreeObject(&h);
  }
  bool Contains(std::int32_t column, std::int32_t row) const {
    const double w = (frame.maxX - frame.minX) / frame.columns, h = (frame.maxY - frame.minY) / frame.rows;
    const DblPoint centre{frame.minX + (column + 0.5) * w, frame.maxY - (row + 0.5) * h};
    IntPoint p{};
    CoordsToIntPoints(&centre, &p, &cs, 1);
    for (ObjectHandle region : regions)
      if (IsPointInRegion(&p, region)) return true;
    return false;
  }
};

// A region of the object taken into the grid's system, added to the clip; false when the
// object cannot bound a region.
bool AddClipRegion(GridClip *clip, const ObjectRecord *object, const CoordSys &from) {
  ObjectHandle region = MakeMapClipRegion(object, &from);
  if (!region) return false;
  CoordTransform toGrid{};
  InitCoordTransform(&toGrid, &from, &clip->cs);
  TransformObject(region, &toGrid);
  clip->regions.push_back(region);
  return true;
}

// The clip table's regions, rectangles and ellipses (its other objects are passed over).
bool AddClipTable(GridClip *clip, TableRecord *table) {
  CoordSys cs{};
  if (!GetTableCoordSys(table, &cs)) return false;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  bool ok = NewObject(&handle, &o, kObjPoint, 0) != 0;
  while (ok && RowCursorNext(&cursor, 1, o)) {
    if (o->type != kObjRegion && o->type != kObjRect && o->type != kObjRoundrect && o->type != kObjEllipse) continue;
    ok = AddClipRegion(clip, o, cs);
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return ok;
}

// The grid file being written, cell by cell, through the grid engine.
struct GridWriteTarget {
  GridEngineHolder *holder = nullptr;
  CvGridHandle grid = nullptr;
  const GridClip *clip = nullptr;
  GridHistogram *written = nullptr;  // the values of the cells written, when asked for
  double minimum = 0, maximum = 0;
  std::int64_t valued = 0;           // the cells given a value
};
int WriteGridCell(void *target, std::int32_t column, std::int32_t row, double value) {
  auto *t = static_cast<GridWriteTarget *>(target);
  // Every cell starts without value: one outside the clip is left so.
  if (t->clip && !t->clip->Contains(column, row)) return 1;
  if (std::isnan(value))
    return BoundGridEntry<GE_WriteNull_Fn>(t->holder, kGridWord_GE_WriteNull)(t->grid, column, row);
  const int written = BoundGridEntry<GE_WriteContinuousValue_Fn>(t->holder, kGridWord_GE_WriteContinuousValue)(
      t->grid, column, row, value);
  if (written) ++t->valued;
  if (written && t->written) t->written->Add(std::clamp(value, t->minimum, t->maximum));
  return written;
}

// Inflections given by percent stand at the values below which that share of the grid's
// cells with a value lie (to the histogram's bin), rounded to the statement's step.
bool SetInflectionsByPercent(const CreateGridRequest &r, const GridHistogram &written, const GridWriteTarget &target,
                             unsigned char *block) {
  for (int i = 0; i < r.inflectionCount; ++i) {
    const double value = RoundToMultiple(written.ValueAtPercent(r.inflectionValues[i]), r.rounding);
    std::memcpy(block + 8 + 8 * i, &value, 8);
  }
  return BoundGridEntry<GE_SetInflections_Fn>(target.holder, kGridWord_GE_SetInflections)(target.grid, block) != 0;
}

// The inflection block of the grid engine: count, values, colours blue-green-red.
void MakeInflectionBlock(const CreateGridRequest &r, double minimum, double maximum,
                         unsigned char block[CV_GRID_INFLECTION_BLOCK_SIZE]) {
  std::memset(block, 0, CV_GRID_INFLECTION_BLOCK_SIZE);
  const std::int16_t count = static_cast<std::int16_t>(r.inflectionCount);
  std::memcpy(block, &count, 2);
  for (int i = 0; i < r.inflectionCount; ++i) {
    double value = r.inflectionValues[i];
    if (r.byPercent) value = minimum + (maximum - minimum) * value / 100.0;
    if (r.rounding > 0) value = std::round(value / r.rounding) * r.rounding;
    std::memcpy(block + 8 + 8 * i, &value, 8);
    unsigned char *c = block + CV_GRID_INFLECTION_COLOURS_AT + 4 * i;
    c[0] = static_cast<unsigned char>(r.inflectionColours[i] & 0xFF);
    c[1] = static_cast<unsigned char>((r.inflectionColours[i] >> 8) & 0xFF);
    c[2] = static_cast<unsigned char>((r.inflectionColours[i] >> 16) & 0xFF);
  }
}

// How the grid was made, in its table's metadata; false at the first write that fails.
bool WriteCreateGridMetadata(TableRecord *grid, TableRecord *source, TableRecord *clipTable,
                             const CreateGridRequest &r, CvParameterList *list) {
  CCVWriteableGrid meta;
  meta.SetMetadataTable(grid);
  std::vector<GridParameter> parameters;
  char name[64];
  double value = 0;
  for (int first = 1; list->ops->enumerate(list, first, name, sizeof name, &value); first = 0)
    parameters.push_back({name, value});
  unsigned type = 0;
  int width = 0;
  char expression[257] = "";
  if (!WriteExpressionText(static_cast<const ExpressionCode *>(r.expression), &type, &width, expression,
                           sizeof expression))
    return false;
  if (!meta.WriteInterpolatorMetadata(parameters, r.interpolator ? r.interpolator : "", r.version) ||
      !meta.WriteInterpolatorSourceMetadata(source, expression, static_cast<int>(type), width, 0,
                                            r.ignore ? &r.ignoreValue : nullptr, r.type))
    return false;
  if (clipTable && !meta.WriteClipTableMetadata(clipTable)) return false;
  if (r.coordSysGiven && !meta.WriteGridCoordSysMetadata(r.coordSys)) return false;
  // Without a Use clause the method says how the inflections were given: by percent (0) or
  // by value (1), so that a theme of the grid reads them as what they are.
  const int method = r.spreadGiven ? r.spreadMethod : r.byPercent ? 0 : 1;
  return meta.WriteInflectionMetadata(method, r.rounding);
}

struct RunResources {
  CvInterpolator *interpolator = nullptr;
  ParameterList *parameters = nullptr;
  GridPointSource *source = nullptr;
  GridWriteTarget target;
  ~RunResources() {
    // A grid not closed whole (a failed or cancelled run) is abandoned: nothing of it is
    // written.
    if (target.grid) BoundGridEntry<GE_CloseGrid_Fn>(target.holder, kGridWord_GE_CloseGrid)(&target.grid);
    FreeGridPointSource(&source);
    FreeParameterList(&parameters);
    ReleaseInterpolator(&interpolator);
  }
};

// The lines of cell edges (0..count) a grid's table ties to coordinates: its first and last,
// or, in degrees, the outermost whose positions are degrees (a grid that reaches past a
// pole: a tie beyond it would be taken as the pole).
void TieLines(double first, double step, std::int32_t count, double limit, std::int32_t *from,
              std::int32_t *to) {
  *from = 0;
  *to = count;
  if (limit <= 0) return;
  while (*from < count && std::fabs(first + step * *from) > limit) ++*from;
  while (*to > *from && std::fabs(first + step * *to) > limit) --*to;
  if (*to <= *from) *from = 0, *to = count;  // no two within: the corners after all
}

void GridTiePoints(const GridFrame &frame, bool degrees, ControlPoint corners[3]) {
  const double w = (frame.maxX - frame.minX) / frame.columns, h = (frame.maxY - frame.minY) / frame.rows;
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
  TieLines(frame.minX, w, frame.columns, degrees ? 360 : 0, &left, &right);
  TieLines(frame.maxY, -h, frame.rows, degrees ? 90 : 0, &top, &bottom);
  const std::int32_t px[3] = {left, right, left}, py[3] = {top, top, bottom};
  for (int i = 0; i < 3; ++i) {
    corners[i].mapX = corners[i].displayX = frame.minX + w * px[i];
    corners[i].mapY = corners[i].displayY = frame.maxY - h * py[i];
    corners[i].pixelX = px[i];
    corners[i].pixelY = py[i];
  }
}

// The files of the grid written under the replacement names of its table, removed unless
// they took their places.
struct TemporaryFiles {
  std::string tab;
  bool placed = false;
  ~TemporaryFiles() {
    if (placed || tab.empty()) return;
    for (const std::string &f : TableReplacementFiles(tab.c_str())) std::remove(f.c_str());
  }
};

// The path of the grid file: the Into name made whole, with the writer's extension when
// it has none (a ".tab" name is the grid's table's: the grid takes the writer's extension
// beside it); its table is the same name with ".TAB" for the extension. False when the
// name cannot be made whole.
bool GridFilePaths(const char *into, GridEngineHolder *holder, const char *handler, std::string *grid,
                   std::string *tab) {
  char whole[kMaxPath];
  strcpyn(whole, into ? into : "", sizeof whole);
  if (!whole[0] || !NormalizePath(whole)) return false;
  std::string path = whole;
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (dot <= name || strcasecmp(path.c_str() + dot, ".tab") == 0)) {
    if (dot > name) path.resize(dot);
    dot = std::string::npos;
  }
  if (dot == std::string::npos) {
    char extension[64] = "";
    if (BoundGridEntry<GE_GetDefaultFileExtension_Fn>(holder, kGridWord_GE_GetDefaultFileExtension)(
            CV_GRID_KIND_CONTINUOUS, handler, extension) && *extension)
      path += std::string(".") + extension;
    dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name) return false;
  }
  *grid = path;
  *tab = path.substr(0, dot) + ".TAB";
  return true;
}

// The relief shading of the grid file being replaced when it is one of its table's files
// (beside the .TAB, named as the table with more extensions, as Relief Shade writes it):
// it shades the old cells, so it goes with them. Empty when there is none.
std::string OldGridShadingFile(const std::string &grid, const std::string &tab, TableRecord *openGrid) {
  if (tab.size() <= 4) return "";
  GridEngineHolder *h = ProcessGridEngineHolder();
  auto open = BoundGridEntry<GE_OpenGrid_Fn>(h, kGridWord_GE_OpenGrid);
  auto close = BoundGridEntry<GE_CloseGrid_Fn>(h, kGridWord_GE_CloseGrid);
  auto name = BoundGridEntry<GE_GetNameOfHillshadeFile_Fn>(h, kGridWord_GE_GetNameOfHillshadeFile);
  if (!open || !close || !name) return "";
  char shade[CV_GRID_PATH_SIZE] = "";
  if (CvGridHandle handle = openGrid ? GetTableGridHandle(openGrid) : nullptr) {
    if (!name(handle, shade, sizeof shade)) shade[0] = 0;
  } else if (std::error_code e; std::filesystem::is_regular_file(grid, e)) {
    CvGridHandle own = nullptr;
    if (open(grid.c_str(), 0, &own) && own) {
      if (!name(own, shade, sizeof shade)) shade[0] = 0;
      close(&own);
    }
  }
  const std::string stem = tab.substr(0, tab.size() - 4), file = shade;
  if (file.size() <= stem.size() + 1 || file.compare(0, stem.size() + 1, stem + ".") != 0 ||
      file.find('/', stem.size()) != std::string::npos)
    return "";
  return file;
}

int ExecuteCreateGrid(CreateGridRequest *r) {
  if (!CheckFileNameForWriting(r->file)) return 0;
  TableRecord *table = nullptr;
  if (!FindOpenTable(r->table, nullptr, &table) || !table) {
    ClearErrors();
    PostTableNotOpen(kMsgTableNotOpenToUse, r->table);
    return 0;
  }
  void *tables[1] = {table};
  if (!ResolveExpressionNames(1, tables, &r->expression)) return 0;
  unsigned type = 0;
  int width = 0;
  if (!ExpressionToText(static_cast<const ExpressionCode *>(r->expression), &type, &width, nullptr, 0, 0) ||
      !IsNumericGridValue(type)) {
    ClearErrors();
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  TableRecord *clipTable = nullptr;
  if (r->clipping && r->clipTable[0] && (!FindOpenTable(r->clipTable, nullptr, &clipTable) || !clipTable)) {
    ClearErrors();
    PostError(4, kMsgGridClipFailed, nullptr, nullptr);
    return 0;
  }
  TemporaryFiles scratch;  // after the run's grid is abandoned
  RunResources run;
  run.interpolator = FindInterpolatorPlugin(r->interpolator);
  if (!run.interpolator) {
    PostError(4, kMsgInterpolatorNotFound, r->interpolator, nullptr);
    return 0;
  }
  // Each parameter's value is a number: a text that is none (an exponent of "abc") would
  // be taken as 0 and make another grid than the one asked for.
  std::vector<double> values;
  for (const auto &p : r->parameters) {
    double value = 0;
    if (!ParameterNumber(p.second, &value)) {
      PostError(4, kMsgGridParameterNotNumber, p.first.c_str(), p.second.c_str());
      return 0;
    }
    values.push_back(value);
  }
  run.target.holder = ProcessGridEngineHolder();
  if (!IsGridEngineBound(run.target.holder)) {
    PostError(4, kMsgRasterEngineUnavailable, nullptr, nullptr);
    return 0;
  }
  // The grid file and its table, and whether the table is open: a grid open as a table
  // is made again in its place (the table reads it anew); another table of those files is
  // not written over.
  char handler[CV_GRID_HANDLER_NAME_SIZE] = "";
  if (r->type && *r->type) std::snprintf(handler, sizeof handler, "%s", r->type);
  else BoundGridEntry<GE_GetDefaultWriteHandler_Fn>(run.target.holder, kGridWord_GE_GetDefaultWriteHandler)(CV_GRID_KIND_CONTINUOUS, handler);
  std::string path, tab;
  if (!GridFilePaths(r->file, run.target.holder, handler, &path, &tab)) {
    PostError(4, kMsgGridFileNotCreated, r->file, nullptr);
    return 0;
  }
  TableRecord *openGrid = nullptr;
  if (IsOpenAsTable(path.c_str()) || IsOpenAsTable(tab.c_str())) {
    openGrid = FindOpenTableOfFile(path.c_str(), tab.c_str());
    const RasterTableRecord *record = openGrid ? GetTableRasterRecord(openGrid) : nullptr;
    // The open grid's own .TAB must be the one its new files replace.
    char openTab[kMaxPath] = "";
    const TableStorage *storage = openGrid && openGrid->memberCount > 0 ? openGrid->members[0] : nullptr;
    if (!storage || !storage->tabFile || VFileGetPath(storage->tabFile, openTab) < 0) openTab[0] = 0;
    if (!record || record->kind != kRasterGrid || !StringsEqualNoCase(openTab, tab.c_str())) {
      PostError(4, kMsgFileOpenAsTable, openTab[0] ? openTab : IsOpenAsTable(tab.c_str()) ? tab.c_str() : path.c_str(),
                nullptr);
      return 0;
    }
  }
  // The grid's system: the CoordSys clause's, else the table's.
  CoordSys cs{};
  if (!GetTableCoordSys(table, &cs)) return 0;
  CoordTransform toGrid{};
  if (r->coordSysGiven) {
    InitCoordTransform(&toGrid, &cs, &r->coordSys);
    cs = r->coordSys;
  }
  std::vector<SamplePoint> samples;
  Extent extent;
  if (!ReadSamplePoints(table, &cs, r->coordSysGiven ? &toGrid : nullptr, *r, &samples, &extent)) return 0;
  // The extent of the data: of the rows' centroids.
  const double width0 = extent.maxX - extent.minX, height0 = extent.maxY - extent.minY;
  if (!extent.any || width0 <= 0 || height0 <= 0) {
    PostError(4, kMsgGridBoundsEmpty, r->table, nullptr);
    return 0;
  }
  double cell = r->cellSize;
  if (r->cellMin) {
    cell = r->minCells > 0 ? std::min(width0, height0) / r->minCells : 0;
  } else if (r->cellUnits >= 0) {
    ConvertUnits(&cell, CoordSysUnits(&cs), r->cellSize, r->cellUnits);
  }
  if (!(cell > 0) || !std::isfinite(cell)) {
    PostError(4, kMsgGridFileNotCreated, r->file, nullptr);
    return 0;
  }
  // The cells are squares of the cell size from the top-left corner of the data: so many
  // that the points of the right and bottom edges are inside (the extent over the cell
  // size, plus one half, rounded); a Border adds its cells on every side.
  // (Rounded as doubles: counts past what an integer holds are told as they are.)
  const double columns = std::round(width0 / cell + 0.5) + 2.0 * r->border;
  const double rows = std::round(height0 / cell + 0.5) + 2.0 * r->border;
  if (!(columns >= 1) || !(rows >= 1)) {
    PostError(4, kMsgGridFileNotCreated, r->file, nullptr);
    return 0;
  }
  if (columns * rows > static_cast<double>(CV_GRID_MAX_WRITE_CELLS)) {
    char size[96], most[32];
    std::snprintf(size, sizeof size, "%.15g x %.15g", rows, columns);
    std::snprintf(most, sizeof most, "%d", static_cast<int>(CV_GRID_MAX_WRITE_CELLS));
    PostError(4, kMsgSuppressedBox, ExpandResText(kTextGridTooLarge, {size, most}).c_str(), nullptr);
    return 0;
  }
  GridFrame frame;
  frame.columns = static_cast<std::int32_t>(columns);
  frame.rows = static_cast<std::int32_t>(rows);
  frame.minX = extent.minX - cell * r->border;
  frame.maxY = extent.maxY + cell * r->border;
  frame.maxX = frame.minX + cell * frame.columns;
  frame.minY = frame.maxY - cell * frame.rows;

  // The clip, made before anything is written.
  GridClip clip;
  clip.cs = cs;
  clip.frame = frame;
  if (clipTable) {
    if (!AddClipTable(&clip, clipTable) || clip.regions.empty()) {
      ClearErrors();
      PostError(4, kMsgGridClipFailed, nullptr, nullptr);
      return 0;
    }
  } else if (r->clipping && r->clipObjectGiven) {
    ObjectHandle object = nullptr;
    CoordSys objectCs{};
    int index = 0;
    if (ObjectFromValue(&r->clipObject, &object, &objectCs, &index)) {
      ClearErrors();
      PostError(4, kMsgGridClipFailed, nullptr, nullptr);
      return 0;
    }
    const bool made = AddClipRegion(&clip, object, objectCs);
    FreeObject(&object);
    if (!made) {
      ClearErrors();
      PostError(4, kMsgClipObjectUnsuitable, nullptr, nullptr);
      return 0;
    }
  }
  if (!clip.regions.empty()) run.target.clip = &clip;

  run.parameters = NewParameterList();
  CvParameterList *list = &run.parameters->base;
  for (std::size_t i = 0; i < r->parameters.size(); ++i) list->ops->set(list, r->parameters[i].first.c_str(), values[i]);
  list->ops->set(list, "Grid Height", frame.rows);
  list->ops->set(list, "Grid Width", frame.columns);
  double aggregation = 0;
  list->ops->get(list, "Aggregation Method", &aggregation);
  run.source = NewGridPointSource();
  for (const auto &s : samples) {
    CvGridPoint p{0, 0, s.value};
    GridPositionToCell(frame, s.x, s.y, &p.column, &p.row);
    run.source->points.push_back(p);
  }
  if (!AggregateGridPoints(run.source, static_cast<std::uint8_t>(RoundToInt(aggregation)))) {
    PostError(4, kMsgGridNoPoints, nullptr, nullptr);
    return 0;
  }

  // The grid and its table are written under the table's replacement names (what a
  // killed run left of them is taken back first) and take the places of the old ones only
  // when whole: a failed, cancelled or killed run leaves the old files as they were.
  RecoverTableCopy(tab.c_str());
  scratch.tab = tab;
  const std::string writeGrid = TableReplacementName(tab.c_str(), path.substr(path.rfind('.')).c_str());
  const std::string writeTab = TableReplacementName(tab.c_str(), ".TAB");
  std::vector<unsigned char> block(CV_GRID_INFLECTION_BLOCK_SIZE);
  MakeInflectionBlock(*r, run.source->minimum, run.source->maximum, block.data());
  CvGridDefinition definition{};
  definition.tag = CV_GRID_DEFINITION_TAG;
  definition.columns = frame.columns;
  definition.rows = frame.rows;
  definition.wkt = nullptr;
  definition.minX = frame.minX;
  definition.maxX = frame.maxX;
  definition.minY = frame.minY;
  definition.maxY = frame.maxY;
  if (!BoundGridEntry<GE_CreateContinuousGrid_Fn>(run.target.holder, kGridWord_GE_CreateContinuousGrid)(
          handler, writeGrid.c_str(), r->inflectionCount > 0 ? block.data() : nullptr, 1, 0xFFFFFF, &definition,
          run.source->minimum, run.source->maximum, &run.target.grid) ||
      !run.target.grid) {
    PostError(4, kMsgGridFileNotCreated, path.c_str(), nullptr);
    return 0;
  }
  // Every cell starts without value; the interpolator writes those it reaches.
  run.source->writer = WriteGridCell;
  run.source->target = &run.target;
  const bool byPercent = r->inflectionCount > 0 && r->byPercent;
  GridHistogram written(run.source->minimum, run.source->maximum);
  if (byPercent) {
    run.target.written = &written;
    run.target.minimum = std::min(run.source->minimum, run.source->maximum);
    run.target.maximum = std::max(run.source->minimum, run.source->maximum);
  }
  bool stepFailed = false;
  if (!RunGridInterpolation(list, &run.source->base, run.interpolator, &stepFailed)) {
    if (stepFailed) PostError(4, kMsgGridFileNotCreated, path.c_str(), nullptr);
    return 0;
  }
  run.target.written = nullptr;
  // Points the interpolator could give no cell a value from (a triangulation of points on
  // one line has no triangle): a grid of no values is no grid to open, nothing is written.
  if (run.target.valued == 0) {
    PostError(4, kMsgGridNoCellValued, nullptr, nullptr);
    return 0;
  }
  if (byPercent && !SetInflectionsByPercent(*r, written, run.target, block.data())) {
    PostError(4, kMsgGridFileNotCreated, path.c_str(), nullptr);
    return 0;
  }
  list->ops->remove(list, "Grid Height");
  list->ops->remove(list, "Grid Width");
  if (!BoundGridEntry<GE_CloseContinuousGrid_Fn>(run.target.holder, kGridWord_GE_CloseContinuousGrid)(&run.target.grid)) {
    PostError(4, kMsgGridFileNotCreated, path.c_str(), nullptr);
    return 0;
  }
  // The account of how the grid was made goes into its new .TAB, written whole with it:
  // the table's files change in one step, with their metadata.
  struct Described {
    TableRecord record{};
    ~Described() { FreeMetadataTree(record.ownMetadata); }
  } described;
  TableNameFromPath(tab.c_str(), described.record.name);
  described.record.ownMetadata = NewMetadataNode();
  if (!described.record.ownMetadata || !WriteCreateGridMetadata(&described.record, table, clipTable, *r, list)) {
    ClearErrors();
    PostError(4, kMsgGridMetadataFailed, nullptr, nullptr);
    return 0;
  }
  // The grid's table: three of its cells' corners tie the cells to the table's coordinate
  // system.
  ControlPoint corners[3];
  GridTiePoints(frame, CoordSysUnits(&cs) == kUnitDegree, corners);
  if (!WriteRasterTableFile(path.c_str(), writeTab.c_str(), kRasterGrid, 0, &cs, corners, 3, 0, writeGrid.c_str(),
                            described.record.ownMetadata))
    return 0;
  // Every file the writer made (an ASCII grid's ".aux.xml" keeps its inflections), the
  // .TAB last; an old grid's ".aux.xml" that the new one lacks would describe other cells.
  const std::vector<std::string> news = TableReplacementFiles(tab.c_str());
  std::vector<std::string> goes;
  const std::string oldAux = path + ".aux.xml";
  if (std::none_of(news.begin(), news.end(), [](const std::string &n) { return n.size() > 8 && n.compare(n.size() - 8, 8, ".aux.xml") == 0; }))
    goes.push_back(oldAux);
  const std::string oldShading = OldGridShadingFile(path, tab, openGrid);
  if (!oldShading.empty()) goes.push_back(oldShading);
  // From here the moves account for the new files (they remove them, or list them for
  // the next open to take back).
  scratch.placed = true;
  TableRecord *grid = openGrid;
  if (openGrid) {
    if (!ReloadOpenGridTable(openGrid, news, goes, path.c_str(), tab.c_str(), cs, corners, 3)) {
      PostError(4, kMsgGridFileNotCreated, path.c_str(), nullptr);
      return 0;
    }
  } else {
    if (!MoveInTableFiles(tab.c_str(), news, goes)) return 0;
    FinishTableFileMove(tab.c_str(), news, 1);
    // The new grid opens as a table of the user's (workspaces reopen it), which keeps how
    // it was made.
    if (!OpenTableByFile(tab.c_str(), nullptr, 0, 0, 0, 0)) return 0;
    grid = FindOpenTableOfFile(path.c_str(), tab.c_str());
  }
  if (!grid) return 0;
  // A grid table open before keeps its files' metadata in memory too.
  if (openGrid && openGrid->memberCount > 0 && openGrid->members[0]) {
    TableStorage *storage = openGrid->members[0];
    int copied = 1;
    MetadataNode *tree = NewMetadataNode();
    if (tree) tree->firstChild = CopyMetadataNodes(described.record.ownMetadata->firstChild, &copied);
    if (!tree || !copied) {
      FreeMetadataTree(tree);
      return 0;
    }
    FreeMetadataTree(storage->metadata);
    storage->metadata = tree;
  }
  return 1;
}

}  // namespace

int RunCreateGridStatement(int) {
  NextToken();  // past Grid
  CreateGridRequest request;
  if (!ParseCreateGrid(&request)) return 0;
  if (IsCompileMode()) return 1;
  return ExecuteCreateGrid(&request);
}

void InstallCreateGridStatement() {
  RegisterStatementHandler(kDispatchCreate, kKwGrid, RunCreateGridStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

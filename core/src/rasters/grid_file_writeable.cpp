// The writeable grid: a grid file made cell by cell, whole on disk at its Close.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "coordsys/display_transform.h"
#include "rasters/grid_file_entries.h"
#include "rasters/grid_files.h"
#include "foundation/numbers.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {
// Builds a grid file cell by cell, in a set order of calls. SetGeometry fixes the bounds and size
// that Create hands to the engine. SetClipRegion comes after Create, which frees any earlier
// region, and uses the same bounds to turn the region into cell coordinates. WriteValue clamps,
// clips, writes and counts cells, and WriteInflections turns percentages into values from those
// counts while the file is still open. MergeClipObjects prepares a clip region from a table's
// rows.
constexpr std::int32_t kGridDefinitionTag = 13124;
constexpr std::uint32_t kWriterNullColour = 0x00FEFFFF;  // red 254, green 255, blue 255
// The clip region's coordinates are cell positions times this: an edge between two cell
// centres stays between them instead of rounding onto one.
constexpr std::int32_t kClipSubdivision = 256;

// The display system whose multiples of kClipSubdivision are the cells' centres: the centres of
// the corner cells (half a cell inside the bounds) on the corners of the device, row 0 on top.
void MakeCellCoordSys(const CoordSys &grid, const DblRect &bounds, int rows, int columns, CoordSys *cells) {
  *cells = grid;
  const double hw = columns > 0 ? (bounds.x2 - bounds.x1) / columns / 2 : 0;
  const double hh = rows > 0 ? (bounds.y2 - bounds.y1) / rows / 2 : 0;
  const DblRect centres{bounds.x1 + hw, bounds.y1 + hh, bounds.x2 - hw, bounds.y2 - hh};
  // With 4 columns over x 0 to 40 the centres run from 5 to 35 and the device from 0 to 768, so
  // column 2, centred at 25, falls on 512, twice 256. The max keeps a single row or column from
  // giving a device without extent.
  const IntRect device{0, 0, std::max(columns - 1, 1) * kClipSubdivision, std::max(rows - 1, 1) * kClipSubdivision};
  SetDisplayCoordSys(cells, &device, &centres);
}
}  // namespace

CCVWriteableGrid::CCVWriteableGrid() = default;

CCVWriteableGrid::~CCVWriteableGrid() {
  Close();
  FreeObject(&clip_);
}

void CCVWriteableGrid::SetGeometry(const CoordSys &source, const CoordSys &grid, const IntRect &sourceRect,
                                   int rows, int columns, double cellSize) {
  IntPoint corners[4];
  IntRectToPolygon(&sourceRect, corners);
  DblPoint c[4];
  IntPointsToCoords(corners, c, &source, 4);
  DblRect b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const DblPoint &p : c) {
    b.x1 = std::min(b.x1, p.x);
    b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x);
    b.y2 = std::max(b.y2, p.y);
  }
  // The top-left corner stays and the other two edges move to fit whole cells. Corners spanning x
  // 0 to 105 and y 0 to 52, with 6 rows and 11 columns of size 10, give x 0 to 110 and y -8 to 52.
  b.y1 = b.y2 - rows * cellSize;
  b.x2 = b.x1 + columns * cellSize;
  bounds_ = b;
  coordSys_ = grid;
  InitCoordTransform(&forward_, &source, &coordSys_);
  haveForward_ = true;
  rows_ = rows;
  columns_ = columns;
}

bool CCVWriteableGrid::SetClipRegion(ObjectRecord *region, int csIndex) {
  if (!region) return false;
  CoordSys from{};
  if (!GetCoordSysRecord(csIndex, &from)) return false;
  CoordTransform toGrid{};
  InitCoordTransform(&toGrid, &from, &coordSys_);
  TransformObject(region, &toGrid);
  CoordSys cells{};
  MakeCellCoordSys(coordSys_, bounds_, rows_, columns_, &cells);
  CoordTransform toCells{};
  InitCoordTransform(&toCells, &coordSys_, &cells);
  TransformObjectToDisplay(region, &toCells);
  // A region already held must not be freed here, since it is kept just below.
  if (clip_ != region) FreeObject(&clip_);
  clip_ = region;
  return true;
}

bool CCVWriteableGrid::MergeClipObjects(TableRecord *table, GridClipRecord *clip) {
  if (!table || !clip) return false;
  CoordSys cs{};
  int index = 0;
  // Finding or adding the table's system yields the index by which SetClipRegion later looks it
  // up.
  if (!GetTableCoordSys(table, &cs) || !FindOrAddCoordSys(&cs, &index)) return false;
  ObjectHandle row = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&row, &o, kObjPoint, 0)) return false;
  RowCursor cursor;
  ObjectHandle merged = nullptr;
  bool ok = RowCursorOpen(&cursor, table) != 0;
  if (ok) {
    while (ok && RowCursorNext(&cursor, 1, o)) {
      if (o->type != kObjRegion) continue;
      // Rows are fetched into the same o, so the first region is duplicated to outlive the next
      // fetch. Later ones are combined into a new object and the old union is freed.
      ObjectHandle next = merged ? CombineObjects(merged, o, &cs) : DuplicateObject(o);
      if (!next) ok = false;
      FreeObject(&merged);
      merged = next;
    }
    RowCursorClose(&cursor);
  }
  FreeObject(&row);
  if (!ok || !merged) {
    FreeObject(&merged);
    return false;
  }
  FreeObject(&clip->object);
  clip->object = merged;
  clip->csIndex = index;
  return true;
}

bool CCVWriteableGrid::Create(const char *fileName, const char *handler, double minimum, double maximum,
                              const unsigned char *inflections) {
  Close();
  std::snprintf(fileName_, sizeof fileName_, "%s", fileName ? fileName : "");
  FreeObject(&clip_);
  DropHolder();
  if (!EnsureHolder()) return false;
  char writer[CV_GRID_HANDLER_NAME_SIZE] = {};
  CvGridHandlerEntry info{};
  // A handler name the engine does not know falls back to its default writer; without a default,
  // Create fails.
  if (handler && handler[0] && CV_GRID_ENTRY(holder_, GE_GetHandlerInfo)(1, handler, &info))
    std::snprintf(writer, sizeof writer, "%s", handler);
  else if (!CV_GRID_ENTRY(holder_, GE_GetDefaultWriteHandler)(1, writer))
    writer[0] = 0;
  if (!writer[0]) return false;
  SetValueRange(minimum, maximum);
  CvGridDefinition definition{};
  definition.tag = kGridDefinitionTag;
  definition.columns = columns_;
  definition.rows = rows_;
  // The engine takes well-known text, which the program does not write: the grid's system is
  // kept in its table's .TAB (Register Table) and in its metadata.
  definition.wkt = nullptr;
  definition.minX = bounds_.x1;
  definition.maxX = bounds_.x2;
  definition.minY = bounds_.y1;
  definition.maxY = bounds_.y2;
  GridInflectionBlock none{};
  if (!CV_GRID_ENTRY(holder_, GE_CreateContinuousGrid)(writer, fileName_, inflections ? inflections : none.bytes, 1,
                                                       kWriterNullColour, &definition, minimum, maximum, &handle_) ||
      !handle_) {
    handle_ = nullptr;
    return false;
  }
  delete histogram_;
  histogram_ = new GridHistogram(minimum, maximum);
  return true;
}

int CCVWriteableGrid::WriteValue(int column, int row, double value) {
  if (!handle_) return 0;
  // std::clamp needs its low bound first; the min and max let the range come in either order. With
  // 10 to 200, a value of 250 is written as 200.
  const double v = std::clamp(value, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
  if (clip_) {
    const IntPoint cell{column * kClipSubdivision, row * kClipSubdivision};
    // The cell's centre is tested, scaled as the region was: column 3, row 2 is the point (768,
    // 512). Cells outside stay out of the histogram too.
    if (!IsPointInRegion(&cell, clip_)) return 1;
  }
  const int result = CV_GRID_ENTRY(holder_, GE_WriteContinuousValue)(handle_, column, row, v);
  if (histogram_) histogram_->Add(v);
  return result;
}

bool CCVWriteableGrid::WriteInflections(unsigned char *table, double roundBy) {
  if (!table || !handle_ || !histogram_) return false;
  const int count = GetInflectionCount(table);
  for (int i = 0; i < count; ++i) {
    // The table is changed in place, so a second call would take values for percentages. A 50
    // becomes the value at the middle of the written cells; if that is 437.2 and roundBy is 5, 435
    // is stored.
    const double value = histogram_->ValueAtPercent(GetInflectionValue(table, i));
    SetInflectionValue(table, i, RoundToMultiple(value, roundBy));
  }
  return CV_GRID_ENTRY(holder_, GE_SetInflections)(handle_, table) != 0;
}

}  // namespace cv

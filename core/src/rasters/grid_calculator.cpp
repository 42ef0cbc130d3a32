// The grid calculator an interpolator's properties dialog asks (the distance unit, the
// bounds of parameters, the cells a cell size gives), and the grid geometry of a point
// table it rests on: the table's data extents in a coordinate system and a unit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "rasters/grid_interpolation.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

// Keys for the range map, so that names match whatever their letter case. A null name becomes the
// empty key, and the cast to unsigned char keeps bytes above 127 from reaching CharToUpper as
// negative numbers.
std::string UpperName(const char *name) {
  std::string key = name ? name : "";
  for (char &c : key) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
  return key;
}

// The handle given to callers is the address of the GridCalculator itself, so base has to stay at
// the very start of the structure for this cast to hold.
GridCalculator *CalcOf(CvGridCalculator *calc) { return reinterpret_cast<GridCalculator *>(calc); }

void Destroy(CvGridCalculator *calc) { delete CalcOf(calc); }

void UnitNameOf(CvGridCalculator *calc, char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  UnitAbbreviation(CalcOf(calc)->unit, buffer, static_cast<std::size_t>(size));
}

// For an unknown name it returns 0 and leaves both outputs as they were. Either output may be null
// when the caller wants only one bound.
int32_t RangeOf(CvGridCalculator *calc, const char *name, double *lower, double *upper) {
  const auto &ranges = CalcOf(calc)->ranges;
  auto it = ranges.find(UpperName(name));
  if (it == ranges.end()) return 0;
  if (lower) *lower = it->second.first;
  if (upper) *upper = it->second.second;
  return 1;
}

void CellCountOf(CvGridCalculator *calc, double cellSize, int32_t *rows, int32_t *columns) {
  GridCalculator *self = CalcOf(calc);
  // The nearest whole counts (Create Grid's own sizing rounds up from a half instead).
  std::int32_t r = 0, c = 0;
  double x = 0, y = 0;
  // The counts stay 0 when the cell size is zero or the extents can't be had, and the outputs are
  // written in either case. An extent of 1040 with cells of 100 gives 10.
  if (cellSize != 0 && GetGridDataExtents(self->table, &self->cs, self->unit, &x, &y)) {
    r = RoundToInt(y / cellSize);
    c = RoundToInt(x / cellSize);
  }
  if (rows) *rows = r;
  if (columns) *columns = c;
}

const CvGridCalculatorOps kCalcOps = {Destroy, UnitNameOf, RangeOf, CellCountOf};

}  // namespace

// Takes the bounding box of the table's objects in its integer coordinates, carries its corners
// into cs and measures the spans of the result in the given unit. On false the outputs are
// untouched.
bool GetGridDataExtents(TableRecord *table, const CoordSys *cs, int unit, double *xExtent, double *yExtent) {
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  CoordSys tableCs{};
  IntRect box{};
  if (!s || !cs || !GetTableCoordSys(table, &tableCs) || !GetObjectStoreBounds(&s->objects, &box) ||
      box.x1 > box.x2 || box.y1 > box.y2)
    return false;
  // All four corners are carried over, because a change of projection or an affine transform can
  // turn the box, and two opposite corners would then no longer give its extremes.
  const IntPoint corners[4] = {{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}};
  DblPoint p[4];
  // With equal systems the corners convert directly; otherwise they go through degrees, and both
  // steps are given the same datum block.
  if (CoordSysEqualWithAffine(&tableCs, cs, 0)) {
    IntPointsToCoords(corners, p, &tableCs, 4);
  } else {
    DblPoint g[4];
    DatumBlock datum{};
    IntPointsToGeographic(corners, g, &tableCs, 4, &datum);
    GeographicToCoordsDatum(g, p, cs, 4, &datum);
  }
  double x1 = p[0].x, x2 = p[0].x, y1 = p[0].y, y2 = p[0].y;
  for (const DblPoint &q : p) {
    x1 = std::min(x1, q.x);
    x2 = std::max(x2, q.x);
    y1 = std::min(y1, q.y);
    y2 = std::max(y2, q.y);
  }
  const int from = CoordSysUnits(cs);
  double x = x2 - x1, y = y2 - y1;
  ConvertUnits(&x, unit, x2 - x1, from);
  ConvertUnits(&y, unit, y2 - y1, from);
  // A corner that can't be projected may come out infinite or not a number; such spans must not
  // reach the callers, which divide them and round to integers.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (xExtent) *xExtent = x;
  if (yExtent) *yExtent = y;
  return true;
}

bool GetGridCellCounts(TableRecord *table, const CoordSys *cs, double cellSize, int unit, std::int32_t *rows,
                       std::int32_t *columns) {
  *rows = 0;
  *columns = 0;
  double x = 0, y = 0;
  // Written as a negated comparison so that a cell size that is not a number is refused along with
  // zero and negative ones.
  if (!(cellSize > 0) || !GetGridDataExtents(table, cs, unit, &x, &y)) return false;
  *rows = RoundToInt(y / cellSize + 0.5);
  *columns = RoundToInt(x / cellSize + 0.5);
  return true;
}

// The shorter side is divided into cellCount cells: extents of 1000 by 600 with 30 cells give a
// size of 20. cellSize is written only on success.
bool GetGridCellSize(TableRecord *table, const CoordSys *cs, int cellCount, int unit, double *cellSize) {
  double x = 0, y = 0;
  if (cellCount <= 0 || !GetGridDataExtents(table, cs, unit, &x, &y)) return false;
  *cellSize = std::min(x, y) / cellCount;
  return true;
}

// Copies the coordinate system but keeps the table by pointer, so the table must stay open for as
// long as cell counts are asked of the calculator. Returns null when memory runs out.
GridCalculator *NewGridCalculator(TableRecord *table, const CoordSys *cs, int unit) {
  auto *calc = new (std::nothrow) GridCalculator;
  if (!calc) return nullptr;
  calc->base.ops = &kCalcOps;
  calc->table = table;
  if (cs) calc->cs = *cs;
  calc->unit = unit;
  return calc;
}

// Does the same delete as the Destroy operation, so a calculator is given up through one of them,
// not both. Clearing the caller's pointer makes a second call here harmless.
void FreeGridCalculator(GridCalculator **calc) {
  if (!calc || !*calc) return;
  delete *calc;
  *calc = nullptr;
}

// A second range under the same name, in any letter case, replaces the first. The bounds are
// stored as given, without a check of their order.
bool SetGridCalculatorRange(GridCalculator *calc, const char *name, double lower, double upper) {
  if (!calc || !name) return false;
  calc->ranges[UpperName(name)] = {lower, upper};
  return true;
}

}  // namespace cv

// The built-in functions that describe a raster table and its control points:
// RasterTableInfo (table, code) and ControlPointInfo (table, point, code).
#include <cmath>
#include <cstdint>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "tables/table_arguments.h"
#include "tables/table_versions.h"
#include "foundation/value_slot.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The table of argument 1 when it is a raster or grid table with its raster record.
RasterTableRecord *RasterArgument(Value *slot, const BuiltinFunctionRow *row, TableRecord **table) {
  TableRecord *t = TableFromValue(slot, row, nullptr);
  if (!t) return nullptr;
  if (!IsRasterOrGridTable(t)) {
    PostError(4, kMsgNotRasterOrGridTable, row->name, nullptr);
    return nullptr;
  }
  RasterTableRecord *r = GetTableRasterRecord(t);
  // A table that passes the predicate but has no raster record in its first member is reported as
  // a bad argument 1. The null result is what makes both callers return 0 without a value.
  if (!r) PostBadArgument(row, 1);
  if (table) *table = t;
  return r;
}

// The result is written into the slot of argument 1, so that slot is both input and output.
// Nothing may be stored there until the table has been read from it.
int EvalRasterTableInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  TableRecord *t = nullptr;
  const RasterTableRecord *r = RasterArgument(slot, row, &t);
  if (!r) return 0;
  // This check lets the switch use its default branch for 13: no other value can reach it.
  if (code < 1 || code > 13) return PostArgumentOutOfRange(row, 2);
  const RasterDisplaySettings &d = r->display;
  switch (code) {
    case 1: {
      char path[kMaxPath] = "";
      // The index needs no test here, since GetTableRasterRecord returns a record only when the
      // first member exists.
      const TableStorage *s = t->members[0];
      if (s->source.file) VFileGetPath(s->source.file, path);
      SlotText(slot, path);
      break;
    }
    case 2: SlotInteger(slot, r->width); break;
    case 3: SlotInteger(slot, r->height); break;
    case 4: SlotSmall(slot, r->kind); break;
    case 5: SlotSmall(slot, r->bits); break;
    // With no open image the answer is 0, and the next case does the same for a missing set-up.
    case 6: SlotSmall(slot, r->image ? r->image->colourKind : 0); break;
    case 7: SlotSmall(slot, r->setup ? r->setup->count : 0); break;
    case 8: SlotSmall(slot, d.brightness); break;
    case 9: SlotSmall(slot, d.contrast); break;
    case 10: SlotLogical(slot, d.grey != 0); break;
    case 11: SlotLogical(slot, d.transparency != 0); break;
    // The colour is unsigned but the result is signed, so a value with its top bit set would come
    // out negative.
    case 12: SlotInteger(slot, static_cast<std::int32_t>(d.transparentColour)); break;
    default: SlotSmall(slot, d.alpha); break;   // 13
  }
  return 1;
}

int EvalControlPointInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t number = 0, code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &number)) return PostBadArgument(row, 2);
  if (!ValueToShort(BuiltinArgument(*top, row, 3), &code)) return PostBadArgument(row, 3);
  const RasterTableRecord *r = RasterArgument(slot, row, nullptr);
  if (!r) return 0;
  const ControlPointSetup *setup = r->setup;
  // A raster table without control points fails on argument 1, whatever point number was asked
  // for.
  if (!setup || setup->count < 1) return PostBadArgument(row, 1);
  // Point numbers start at 1: with three points, 3 reads points[2] and 4 is refused.
  if (number < 1 || number > setup->count) return PostArgumentOutOfRange(row, 2);
  if (code < 1 || code > 6) return PostArgumentOutOfRange(row, 3);
  const ControlPoint &p = setup->points[number - 1];
  switch (code) {
    case 1: SlotInteger(slot, p.pixelX); break;
    case 2: SlotInteger(slot, p.pixelY); break;
    case 3:
    case 4: {
      // In the current coordinate system, through geographic coordinates when it is another.
      CoordSys plain = setup->cs;
      // The map position is already in coordinates, so the pixel affine part must not take part in
      // the comparison or the conversion. Only this local copy loses the flags; the table's own
      // system keeps them.
      plain.flags &= ~(kCsHasRecordAffine | kCsDisplay);
      DblPoint at{p.mapX, p.mapY};
      CoordSys current{};
      // With no current system, or an equal one, the stored position stands, and codes 3 and 4
      // give the same values as 5 and 6.
      if (GetCurrentCoordSys(&current) && !CoordSysEqual(&plain, &current, 0)) {
        DblPoint g{};
        DatumBlock datum{};
        CoordsToGeographicDatum(&at, &g, &plain, 1, &datum);
        GeographicToCoordsDatum(&g, &at, &current, 1, &datum);
        // A place the current system cannot show (a plane's point in a projection) has
        // no coordinates there.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
          PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
          return 0;
        }
      }
      // Both ordinates were tested above, so a point with one unusable ordinate fails for either
      // code.
      SlotFloat(slot, code == 3 ? at.x : at.y);
      break;
    }
    case 5: SlotFloat(slot, p.mapX); break;
    default: SlotFloat(slot, p.mapY); break;   // 6
  }
  return 1;
}

}  // namespace

void InstallRasterTableFunctions() {
  // A negative index means there is no row of that name, and its handler is then not registered.
  const int info = FindBuiltinRow("RasterTableInfo");
  if (info >= 0) RegisterBuiltinHandler(info, EvalRasterTableInfo);
  const int points = FindBuiltinRow("ControlPointInfo");
  if (points >= 0) RegisterBuiltinHandler(points, EvalControlPointInfo);
}

}  // namespace cv

/*
 * Builds SQL text and runs it through the connection to create, register, index and drop layer
 * tables, and decides whether a map object fits a spatial column. Names go into statements through
 * the connection's own quote character, while values go in as text literals. Registration and
 * indexing are separate calls that share nothing but the connection: one writes the layer's
 * bounds, tolerances and SRID, the other picks its index form from the server version. The object
 * check at the end sends no SQL; its state lives in the caller's fit record, which carries the
 * user's answers from one object to the next.
 */
#include "servers/oracle/oracle_tables.h"

#include <cstdio>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "servers/oracle/oracle_spatial.h"
#include "servers/oracle/server_query.h"
#include "foundation/units.h"
#include "foundation/value.h"

namespace cv {

namespace {
namespace oracle_tables {

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

// Falls back to the double quote when there is no connection or it reports no quote character, so
// a name is still quoted.
std::string QuoteOf(const DbmsConnection *c) { return c && c->quote[0] ? std::string(c->quote) : "\""; }

std::string Qualified(const DbmsConnection *c, const std::string &owner, const std::string &table) {
  const std::string q = QuoteOf(c);
  return owner.empty() ? Quoted(q, table) : Quoted(q, owner) + "." + Quoted(q, table);
}

std::string Format(const char *format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

}  // namespace oracle_tables
}  // namespace

using namespace oracle_tables;

std::string BuildOracleCreateTable(const std::string &owner, const std::string &table,
                                   const std::vector<ServerColumnSpec> &columns, const std::string &quote) {
  std::string out = "create table " + (owner.empty() ? "" : Quoted(quote, owner) + ".") + Quoted(quote, table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ServerColumnSpec &c = columns[i];
    if (i) out += ",";
    out += Quoted(quote, c.name);
    switch (c.tag) {
      case kTagChar: out += " VARCHAR2(" + std::to_string(c.width) + ")"; break;
      case kTagDecimal: {
        // The width counts the decimal point, which NUMBER precision does not: width 10 with 2
        // decimals becomes NUMBER(9,2), while width 10 with none stays NUMBER(10,0).
        const int precision = c.width != 0 && c.decimals > 0 ? c.width - 1 : c.width;
        out += " NUMBER(" + std::to_string(precision) + "," + std::to_string(c.decimals) + ")";
        break;
      }
      case kTagInteger: out += " NUMBER(10)"; break;
      case kTagSmallInt: out += " NUMBER(5)"; break;
      case kTagLargeInt: out += " NUMBER(19)"; break;
      case kTagDate: out += " DATE"; break;
      case kTagLogical: out += " CHAR"; break;
      case kTagFloat: out += " NUMBER"; break;
      case kTagObject: out += " mdsys.sdo_geometry"; break;
      case 18: out += " NUMBER(10) PRIMARY KEY NOT DEFERRABLE"; break;
      case 19: out += " VARCHAR2(254)"; break;
      case kTagTime:
      case kTagDateTime: out += " TIMESTAMP(3)"; break;
      default: break;
    }
  }
  return out + ")";
}

// Turns the grid points (0,0), (1,0) and (0,1) into coordinates and measures from the first to
// each of the others. If one grid step is 0.01 units long, the tolerance is 0.001, finer than
// stored objects can resolve.
void ComputeCoordSysTolerance(const CoordSys *cs, int units, double *xTolerance, double *yTolerance) {
  const IntPoint grid[3] = {{0, 0}, {1, 0}, {0, 1}};
  DblPoint p[3];
  IntPointsToCoords(grid, p, cs, 3);
  const int own = CoordSysUnits(cs);
  const int out = units < 0 ? own : units;
  int method = 0;
  *xTolerance = ComputeDistance(&p[0], &p[1], cs, out, own, 1, &method, 0) / 10;
  *yTolerance = ComputeDistance(&p[0], &p[2], cs, out, own, 1, &method, 0) / 10;
}

// Bounds are written with 12 significant digits and tolerances with 10 decimals, so a tolerance
// below about 0.00000000005 would be written as zero. An SRID of 0 is written as NULL just as -1
// is.
std::string OracleMetadataInsertText(DbmsConnection *c, const std::string &table, const std::string &column,
                                     const DblRect &b, double xTolerance, double yTolerance, std::int32_t srid) {
  return "insert into user_sdo_geom_metadata values (" + QuoteSqlText(c, table) + ", " + QuoteSqlText(c, column) +
         ", mdsys.sdo_dim_array \t(mdsys.sdo_dim_element( 'X', " + Format("%.12g", b.x1) + ", " +
         Format("%.12g", b.x2) + ", " + Format("%21.10f", xTolerance) + "), mdsys.sdo_dim_element( 'Y', " +
         Format("%.12g", b.y1) + ", " + Format("%.12g", b.y2) + ", " + Format("%21.10f", yTolerance) + ") ), " +
         (srid > 0 ? std::to_string(srid) : std::string("NULL")) + ")";
}

// The old row goes first, so registering a layer again does not leave two rows for one column. The
// result of the delete is ignored, and nothing is committed until the new row is in.
int RegisterOracleLayerMetadata(DbmsConnection *c, const std::string &table, const std::string &column,
                                const CoordSys *cs) {
  RunServerCommand(c,
                   "delete from user_sdo_geom_metadata where table_name = " + QuoteSqlText(c, table) +
                       " and column_name = " + QuoteSqlText(c, column),
                   true);
  const bool modern = CompareOracleVersions(OracleSpatialVersion(c), "8.1.7") > 0;
  // Newer servers know WGS 84 by its own ellipsoid number, not the default datum's.
  CoordSys lookup = *cs;
  // The swap is made on the copy that serves the SRID lookup; bounds and tolerances below still
  // come from the caller's system.
  const DatumBlock &d = lookup.params.datum;
  if (modern && lookup.projectionType == 1 && d.ellipsoid == 29 && d.dX == 0 && d.dY == 0 && d.dZ == 0)
    lookup.params.datum.ellipsoid = 28;
  std::int32_t srid = 0;
  // Having no SRID is not an error. Zero makes the insert write NULL and also makes the geodetic
  // test below false without asking the server.
  if (!FindOracleSridForCoordSys(&lookup, &srid)) srid = 0;
  DblRect bounds{};
  GetCoordSysBoundsInUnits(cs, &bounds, CoordSysUnits(cs));
  double xt = 0, yt = 0;
  ComputeCoordSysTolerance(cs, -1, &xt, &yt);
  if (modern && IsOracleGeodeticSrid(srid, c)) {
    // Geodetic layers measure their tolerance in metres over the whole globe.
    ComputeCoordSysTolerance(cs, kUnitMeter, &xt, &yt);
    // A geodetic layer whose system is of another projection type keeps the bounds computed above
    // and takes just the metre tolerances.
    if (cs->projectionType == 1) bounds = DblRect{-180, -90, 180, 90};
  }
  if (!RunServerCommand(c, OracleMetadataInsertText(c, table, column, bounds, xt, yt, srid), false)) return 0;
  return ServerCommit(c) ? 1 : 0;
}

// For example 2499 rows give level 6, 2500 give 8, and 7500 give 0, which sends the caller to the
// server's estimate.
int OracleTilingLevelForRows(std::int64_t rows) {
  if (rows < 2500) return 6;
  if (rows < 7500) return 8;
  return 0;
}

int CreateOracleSpatialIndex(DbmsConnection *c, const std::string &owner, const std::string &table,
                             const std::string &column) {
  const std::string q = QuoteOf(c);
  const std::string head = "create index " + (owner.empty() ? "" : Quoted(q, owner) + ".") + Quoted(q, table + "_SX") +
                           " on " + Qualified(c, owner, table) + " (" + Quoted(q, column) +
                           ") indextype is mdsys.spatial_index";
  // The plain statement is enough here; the row count and tiling level below matter just to the
  // quadtree of older servers.
  if (c->dbmsVersion > 8.1) return RunServerCommand(c, head, false) ? 1 : 0;
  std::vector<ServerQueryRow> rows;
  // Stays -1 when the count cannot be read. That is treated as an empty table for the level,
  // giving 6, and also skips the statistics step.
  std::int64_t count = -1;
  if (RunServerQuery(c, "Select count(*) from " + Qualified(c, owner, table), &rows, true) && !rows.empty() &&
      rows[0][0].IsNumeric())
    count = static_cast<std::int64_t>(rows[0][0].number);
  int level = OracleTilingLevelForRows(count < 0 ? 0 : count);
  if (level == 0) {
    // Level 4 is kept when the estimate fails, is not a number or is not above zero.
    level = 4;
    const std::string estimate = "select mdsys.sdo_tune.estimate_tiling_level(" +
                                 QuoteSqlText(c, (owner.empty() ? "" : owner + ".") + table) + ", " +
                                 QuoteSqlText(c, column) + ", 10000,'ALL_GID_EXTENT') from dual";
    if (RunServerQuery(c, estimate, &rows, true) && !rows.empty() && rows[0][0].IsNumeric() && rows[0][0].number > 0)
      level = static_cast<int>(rows[0][0].number);
  }
  if (!RunServerCommand(c, head + " parameters ('SDO_LEVEL=" + std::to_string(level) + ", SDO_NUMTILES=4')", false))
    return 0;
  // Statistics are an extra: the index already exists, so neither a failed lookup nor a failed
  // ANALYZE changes the result of 1. An empty table has nothing to measure.
  if (count > 0) {
    std::string upper = table;
    for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The column is looked for both with double quotes around it and bare, so a match does not
    // depend on which way the index metadata stores the name.
    const std::string lookup =
        "select SDO_INDEX_TABLE from all_sdo_index_metadata A, all_indexes B where B.table_name = " +
        QuoteSqlText(c, upper) + " and B.OWNER = " + QuoteSqlText(c, owner) + " and A.SDO_INDEX_OWNER= " +
        QuoteSqlText(c, owner) + " and (SDO_COLUMN_NAME = " + QuoteSqlText(c, Quoted("\"", column)) +
        " or SDO_COLUMN_NAME = " + QuoteSqlText(c, column) + ") and SDO_INDEX_NAME = INDEX_NAME";
    if (RunServerQuery(c, lookup, &rows, true) && !rows.empty() && rows[0][0].IsText() && !rows[0][0].isNull)
      RunServerCommand(c, "ANALYZE table " + Quoted(q, rows[0][0].text.substr(0, 32)) + " compute statistics", true);
  }
  return 1;
}

int DropOracleTable(DbmsConnection *c, const std::string &owner, const std::string &table) {
  return RunServerCommand(c, "drop table " + Qualified(c, owner, table), false) ? 1 : 0;
}

// The result is both verdict and conversion kind. An ellipse gives 2 for restrictions 2 and 3 but
// -1 for lines, and a rectangle gives 2 there just when the spatial type is 13. No object at all
// and text objects pass for restrictions 0 to 3.
int ClassifyObjectForColumn(int restriction, int spatialType, int objectType) {
  const bool rectsToRegions = spatialType == 13;
  switch (restriction) {
    case 0:
      return objectType == kObjNone || objectType == kObjPoint || objectType == kObjText ||
                     objectType == kObjMultipoint
                 ? 0
                 : -1;
    case 1:
      if (objectType == kObjNone || objectType == kObjLine || objectType == kObjPolyline || objectType == kObjText)
        return 0;
      return objectType == kObjArc ? 1 : -1;
    case 2:
      if (objectType == kObjNone || objectType == kObjRegion || objectType == kObjText) return 0;
      if (objectType == kObjRoundrect || objectType == kObjEllipse) return 2;
      return objectType == kObjRect && rectsToRegions ? 2 : -1;
    case 3:
      switch (objectType) {
        case kObjNone: case kObjPoint: case kObjLine: case kObjPolyline: case kObjRegion: case kObjText:
        case kObjMultipoint: case kObjCollection:
          return 0;
        case kObjArc: return 1;
        case kObjRoundrect: case kObjEllipse: return 2;
        case kObjRect: return rectsToRegions ? 2 : -1;
        default: return -1;
      }
    default:
      return -1;
  }
}

int CheckObjectForServerColumn(ServerColumnFit *fit, ObjectHandle *object) {
  if (!fit || !object) return 0;
  // An empty handle counts as an object of no type, so a row without geometry is accepted.
  const int type = *object ? static_cast<int>((*object)->type) : static_cast<int>(kObjNone);
  const int how = ClassifyObjectForColumn(fit->restriction, fit->spatialType, type);
  if (how < 0) return 0;
  if (how == 0) return 1;
  // The index is within the array: a conversion verdict comes back for restrictions 1 to 3 alone,
  // and other values have returned by now.
  int &answer = fit->answers[fit->restriction];
  if (fit->setting < 0 || fit->setting > 2 || answer < 0 || answer > 2) return 0;
  // Asks just while the answer is still 0. A yes is stored as 1 and a no as 2, so the next object
  // with this restriction is settled without a dialog.
  if (fit->setting == 0 && answer == 0) {
    unsigned question = kResConvertAny;
    const bool rect13 = fit->spatialType == 13;
    if (fit->restriction == 1) question = kResConvertArcLine;
    else if (fit->restriction == 2) question = rect13 ? kResConvertRegionRect : kResConvertRegion;
    else question = rect13 ? kResConvertAnyRect : kResConvertAny;
    answer = AskTwoButtonQuestion(LoadResString(5000), LoadResString(5001), nullptr, LoadResString(question)) ? 1 : 2;
  }
  // Setting 1 passes without an answer. With setting 0 the answer must be 1, so a refusal ends
  // here and leaves the object untouched.
  if (fit->setting != 1 && answer != 1) {
    if (fit->setting == 2 && answer == 0) answer = 2;
    return 0;
  }
  // The second argument is 1 for a region and 0 for a polyline. The old object is freed only after
  // the conversion has succeeded, so on failure the caller still owns a valid one.
  ObjectHandle converted = ConvertToPolyObjectDefault(*object, how == 2 ? 1 : 0);
  if (!converted) return 0;
  FreeObject(object);
  *object = converted;
  return 1;
}

}  // namespace cv

// Tables on Oracle Spatial: the CREATE TABLE text with Oracle's column types, the layer's
// row in user_sdo_geom_metadata, its spatial index and dropping a table again; and,
// whatever the server, whether a server spatial column takes an object as it is, converted
// (with the user's consent) or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_record.h"
#include "servers/spatial/sf_dialect.h"

namespace cv {

struct CoordSys;
struct DbmsConnection;

enum OracleTableText : unsigned {
  kResConvertAny = 4600,         // arc, rounded rectangle or ellipse into an any-geometry column
  kResConvertArcLine = 4601,     // arc into a line column
  kResConvertRegion = 4602,      // rounded rectangle or ellipse into a region column
  kResConvertAnyRect = 4603,     // the same with rectangles, on a layer of type 13
  kResConvertRegionRect = 4604,  // rectangles too, region column of a layer of type 13
};

// "create table owner.table (...)" with every name quoted with `quote`. Column tags: the
// value tags, 18 the generated key column, 19 a 254-character style column. LargeInt is
// NUMBER(19); a tag without an Oracle type gets none (the server then refuses the text).
std::string BuildOracleCreateTable(const std::string &owner, const std::string &table,
                                   const std::vector<ServerColumnSpec> &columns, const std::string &quote);

// One tenth of the length, in `units` (the system's own when < 0), of one step of the
// object grid along x and along y.
void ComputeCoordSysTolerance(const CoordSys *cs, int units, double *xTolerance, double *yTolerance);

// Replaces the layer's row in user_sdo_geom_metadata: its bounds and tolerances from the
// system, its SRID from the Oracle SRID table (NULL when none); then commits. 1 when the
// insert and the commit went through (the driver's message posted otherwise).
int RegisterOracleLayerMetadata(DbmsConnection *c, const std::string &table, const std::string &column,
                                const CoordSys *cs);
// The text of the metadata row, for the given SRID (-1 NULL), bounds and tolerances.
std::string OracleMetadataInsertText(DbmsConnection *c, const std::string &table, const std::string &column,
                                     const DblRect &bounds, double xTolerance, double yTolerance,
                                     std::int32_t srid);

// The spatial index TABLE_SX of the column: a plain R-tree on servers above 8.1, a
// quadtree whose level follows the row count on older ones. 1, or 0 when CREATE INDEX
// failed (message posted).
int CreateOracleSpatialIndex(DbmsConnection *c, const std::string &owner, const std::string &table,
                             const std::string &column);
// The quadtree level of a table of `rows` rows (0: ask the server's estimate).
int OracleTilingLevelForRows(std::int64_t rows);

// Drops owner.table: 1 when the server dropped it, 0 with its message posted.
int DropOracleTable(DbmsConnection *c, const std::string &owner, const std::string &table);

// ---- Objects for server spatial columns ---------------------------------------------------------
// What a column takes: its restriction digit (0 points, 1 lines, 2 regions, 3 any; above 3
// nothing), the layer's spatial type (rectangles become regions on type 13 only), the
// conversion setting (0 ask, 1 always, 2 never) and the answers remembered per
// restriction 1..3 (0 not asked, 1 convert, 2 do not).
struct ServerColumnFit {
  int restriction = 3;
  int spatialType = 13;
  int setting = 0;
  int answers[4] = {0, 0, 0, 0};
};
// 0 taken as it is, 1 taken as a polyline, 2 taken as a region, -1 refused.
int ClassifyObjectForColumn(int restriction, int spatialType, int objectType);
// 1 when the object may be written (converted in place where needed and agreed), 0 when
// not. Asks once per restriction when the setting says so; the answer is remembered.
int CheckObjectForServerColumn(ServerColumnFit *fit, ObjectHandle *object);

}  // namespace cv

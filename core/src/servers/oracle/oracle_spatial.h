// Oracle Spatial: how a connection is recognised as Oracle Spatial and which Spatial
// version it runs, which columns hold SDO_GEOMETRY or annotation text, a layer's metadata
// (its dimensions, SRID and extent), Oracle SRIDs and coordinate systems, the window
// predicate of a search, and the table-or-synonym probe. Every name and value put into
// these queries is a quoted literal.
#pragma once

#include <cstdint>
#include <string>

#include "rect.h"

namespace cv {

struct CoordSys;
struct DbmsConnection;

// The name the connection gets when the Spatial option is found.
inline constexpr const char *kOracleSpatialName = "Oracle_Spatial";

// Compares dotted version texts by their numbers ("10.2.0.1" is above "9.2.0", "8.1.7.0.0"
// above "8.1.5"); missing parts count 0. -1, 0 or 1.
int CompareOracleVersions(const std::string &a, const std::string &b);

// After every connect: on a connection of the Oracle client's toolkit (ORAINET...), the
// Spatial option (the DBMS name becomes "Oracle_Spatial", the Spatial version text kept as
// the extension version). 1 when the option was found. Nothing it probes stays posted.
int DetectOracleSpatial(DbmsConnection *c);
bool IsOracleSpatialServer(const DbmsConnection *c);
bool IsOracleConnection(const DbmsConnection *c);
// Oracle Spatial with a server version number of 9 (10) or more.
bool IsOracle9Connection(const DbmsConnection *c);
bool IsOracle10Connection(const DbmsConnection *c);
// The Spatial version text ("" when unknown), and whether it is 8.1.5, whose layers keep
// their metadata in the owner's own sdo_geom_metadata and use fixed-size index tiles.
std::string OracleSpatialVersion(const DbmsConnection *c);
bool IsOracleOldTiling(const DbmsConnection *c);

// Column type codes of the driver: SDO_GEOMETRY (90, 108) and ST_ANNOTATION_TEXT (92, 108).
bool IsOracleSpatialColumnType(int code);
bool IsOracleAnnotationColumnType(int code);
// Whether all_tab_columns lists a column of the type for owner.table.
bool TableHasSdoGeometryColumn(DbmsConnection *c, const std::string &owner, const std::string &table);
bool TableHasAnnotationColumn(DbmsConnection *c, const std::string &owner, const std::string &table);

// The Oracle facts of one layer.
struct OracleLayer {
  std::string owner, table, column;
  double spatialNumber = 13;       // 16.0: an annotation text layer
  std::int32_t maxTiles = 25000;
  std::int32_t dimensions = 0;     // DIMINFO elements
  std::int32_t level = 0;          // SDO_LEVEL of an old tiled index
  double tileWidth = 0, tileHeight = 0;
  std::int32_t srid = 0;
  bool sridNull = true;
};
// Reads the layer's dimension count and SRID (and, on old-tiling servers, its index level
// and tile size). Nothing it probes stays posted.
void ProbeOracleLayer(DbmsConnection *c, OracleLayer *layer);
// The layer's DIMINFO rectangle and SRID (-1 when NULL): 1, or 0 with 1592 posted when
// the layer has no metadata row (the driver's message when the query fails).
int ReadOracleLayerExtent(DbmsConnection *c, const std::string &owner, const std::string &table,
                          const std::string &column, DblRect *extent, std::int32_t *srid);
// The layer's coordinate system from its SRID, bounded by its extent: 1, or 0 (1593 for an
// SRID without a row).
int ReadOracleLayerCoordSys(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, CoordSys *cs);

// The Oracle SRID table: the first row whose clause equals the system's gives its SRID.
int FindOracleSridForCoordSys(const CoordSys *cs, std::int32_t *srid);
// The clause of the first row of an SRID; "" for none.
std::string OracleSridClause(std::int32_t srid);
// 1 when a row of the SRID matches the system (1586 posted on a definite mismatch).
int CheckOracleSridForCoordSys(std::int32_t srid, const CoordSys *cs);
// Whether the server lists the SRID as geodetic. SRIDs of 0 and below are never geodetic
// (no system), and are not asked.
bool IsOracleGeodeticSrid(std::int32_t srid, DbmsConnection *c);

// The window predicate of a search on a layer, appended to *where. With a bound search
// object the relate form of the operator (1 any interaction, 2 inside, 3 disjoint) with its
// ? marker; without one the filter form of the rectangle x1..y2 (texts in the layer's
// units). A window of more tiles than the layer allows appends " 1=1" and sets
// *filterLocally. False (nothing appended) for an operator without a form.
bool BuildOracleSpatialPredicate(const OracleLayer &layer, const std::string &alias, bool boundObject,
                                 const std::string &x1, const std::string &y1, const std::string &x2,
                                 const std::string &y2, const std::string &quote, int op,
                                 const std::string &spatialVersion, std::string *where, bool *filterLocally);

// Whether owner.table (or a synonym of that name) is a table the user can read. Nothing it
// probes stays posted.
bool OracleTableOrSynonymExists(DbmsConnection *c, const std::string &owner, const std::string &table);

}  // namespace cv

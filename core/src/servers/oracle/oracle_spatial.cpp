/*
 * Recognises Oracle Spatial connections, reads what the catalog says of a layer, and writes the
 * condition that restricts a query to a window. DetectOracleSpatial comes first: it stores the
 * server name and version in the connection, and the version tests and the choice of metadata view
 * read them from there. ProbeOracleLayer then fills an OracleLayer with dimensions, SRID and, on
 * the old tiling servers, tile sizes, which BuildOracleSpatialPredicate turns into SQL. One fixed
 * table links SRIDs and coordinate system clauses in both directions.
 */
#include "servers/oracle/oracle_spatial.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/oracle/server_query.h"

namespace cv {

namespace {
namespace oracle_spatial {

struct SridRow {
  std::int32_t srid;
  const char *clause;
};

// Oracle SRIDs and the clauses of their systems, looked up in this order (the first match
// wins): 8265 and 294912 have two rows, the second reached only where the first does not
// fit. Rows without the CoordSys word never equal a clause the system writes.
const SridRow kSridRows[] = {
    {8192, "CoordSys Earth Projection 1, 0"},
    {8265, "CoordSys Earth Projection 1, 33"},
    {8265, "CoordSys Earth Projection 1, 74"},
    {8307, "CoordSys Earth Projection 1, 104"},
    {4326, "CoordSys Earth Projection 1, 104"},
    {4269, "CoordSys Earth Projection 1, 74"},
    {4267, "CoordSys Earth Projection 1, 62"},
    {81989, "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000"},
    {262144, "CoordSys NonEarth Units \"cm\""},
    {262145, "CoordSys NonEarth Units \"ft\""},
    {262146, "CoordSys NonEarth Units \"in\""},
    {262147, "CoordSys NonEarth Units \"km\""},
    {262148, "CoordSys NonEarth Units \"m\""},
    {262149, "CoordSys NonEarth Units \"mi\""},
    {262150, "CoordSys NonEarth Units \"mm\""},
    {262151, "CoordSys NonEarth Units \"yd\""},
    {2000003, "Earth Projection 1, 97"},
};

std::string Text(DbmsConnection *c, const std::string &value) { return QuoteSqlText(c, value); }

// Gives an empty text for a null system or one that cannot be written; no row of the table has an
// empty clause, so such a system matches nothing.
std::string ClauseOf(const CoordSys *cs) {
  char text[512] = "";
  if (!cs || !CoordSysToText(cs, text, 255, 0)) return std::string();
  return text;
}

std::string QuotedName(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

// The metadata view and its owner condition for a layer.
void MetadataSource(DbmsConnection *c, const std::string &owner, std::string *table, std::string *condition) {
  // The old servers are read through a view in the owner's own schema, so the owner is part of the
  // table name and needs no condition. Elsewhere one view covers all owners and the condition
  // picks one; it begins with " and", so it can only follow an existing WHERE test.
  if (IsOracleOldTiling(c)) {
    std::string quoted;
    if (!QuoteSqlIdentifier(c, owner, &quoted)) quoted = QuotedName("\"", owner);
    *table = quoted + ".sdo_geom_metadata";
    condition->clear();
  } else {
    *table = "all_sdo_geom_metadata";
    *condition = " and owner = " + Text(c, owner);
  }
}

// The type name goes into the SQL as it stands, so it has to be a literal such as those of the two
// callers; owner and table are quoted as texts. A failed query counts as no such column.
bool HasColumnOfType(DbmsConnection *c, const std::string &owner, const std::string &table, const char *type) {
  std::vector<ServerQueryRow> rows;
  const std::string sql = std::string("select column_name from all_tab_columns where data_type = '") + type +
                          "' and owner = " + Text(c, owner) + " and table_name = " + Text(c, table);
  return RunServerQuery(c, sql, &rows, true) && !rows.empty();
}

}  // namespace oracle_spatial
}  // namespace

using namespace oracle_spatial;

int CompareOracleVersions(const std::string &a, const std::string &b) {
  const char *p = a.c_str(), *q = b.c_str();
  while (*p || *q) {
    char *endP = nullptr, *endQ = nullptr;
    // The digit test keeps strtol from accepting blanks or a sign. A side that has run out leaves
    // its end pointer null and stays where it is.
    const long x = std::isdigit(static_cast<unsigned char>(*p)) ? std::strtol(p, &endP, 10) : 0;
    const long y = std::isdigit(static_cast<unsigned char>(*q)) ? std::strtol(q, &endQ, 10) : 0;
    if (x != y) return x < y ? -1 : 1;
    p = endP ? endP : p;
    q = endQ ? endQ : q;
    // Past the separator; anything that is not a number part ends that side.
    if (*p == '.') ++p;
    else if (*p && !std::isdigit(static_cast<unsigned char>(*p))) p = "";
    if (*q == '.') ++q;
    else if (*q && !std::isdigit(static_cast<unsigned char>(*q))) q = "";
  }
  return 0;
}

bool IsOracleSpatialServer(const DbmsConnection *c) { return c && StringsEqualNoCase(c->dbmsName, kOracleSpatialName); }

// A prefix test, wider than the Spatial one: it also accepts "Oracle SDO Server", the name the
// relational layers look for.
bool IsOracleConnection(const DbmsConnection *c) { return c && std::strncmp(c->dbmsName, "Oracle", 6) == 0; }

bool IsOracle9Connection(const DbmsConnection *c) {
  return c && std::strcmp(c->dbmsName, kOracleSpatialName) == 0 && c->dbmsVersion >= 9.0;
}

bool IsOracle10Connection(const DbmsConnection *c) {
  return c && std::strcmp(c->dbmsName, kOracleSpatialName) == 0 && c->dbmsVersion >= 10.0;
}

// Empty both for other servers and for a Spatial server whose version could not be read.
std::string OracleSpatialVersion(const DbmsConnection *c) {
  return IsOracleSpatialServer(c) ? std::string(c->extensionVersion) : std::string();
}

// An exact text match, so only this one release takes the old path; an unread version does not.
bool IsOracleOldTiling(const DbmsConnection *c) { return OracleSpatialVersion(c) == "8.1.5.0.0"; }

int DetectOracleSpatial(DbmsConnection *c) {
  if (!c || std::strncmp(c->toolkit, "ORAINET", 7) != 0) return 0;
  // Changes the connection itself, and does so before the Spatial query, so the name is in
  // capitals even when 0 is returned.
  for (char *p = c->userName; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  std::vector<ServerQueryRow> rows;
  if (!RunServerQuery(c, "select value from v$option where parameter='Spatial'", &rows, true) || rows.empty())
    return 0;
  // From here on IsOracleSpatialServer holds for this connection, as do the tests built on it.
  std::snprintf(c->dbmsName, sizeof c->dbmsName, "%s", kOracleSpatialName);
  std::snprintf(c->extensionName, sizeof c->extensionName, "%s", "Oracle Spatial");
  // Cleared first, so that a version that cannot be read stays empty. Spatial still counts as
  // found then, and an empty version compares as 0, below 8.2.
  c->extensionVersion[0] = '\0';
  if (!RunServerQuery(c, "select sdo_version() from dual", &rows, true) &&
      !RunServerQuery(c, "select sdo_admin.sdo_version() from dual", &rows, true))
    return 1;
  if (!rows.empty() && !rows[0].empty() && rows[0][0].IsText() && rows[0][0].type != kServerTypeBinary)
    std::snprintf(c->extensionVersion, sizeof c->extensionVersion, "%.31s", rows[0][0].text.c_str());
  return 1;
}

// A named object code passes both this test and the annotation one, so the code alone cannot tell
// the two apart; the catalog queries below can, by the type's name.
bool IsOracleSpatialColumnType(int code) { return code == kServerTypeSdoGeometry || code == kServerTypeNamedObject; }
bool IsOracleAnnotationColumnType(int code) {
  return code == kServerTypeAnnotationText || code == kServerTypeNamedObject;
}

bool TableHasSdoGeometryColumn(DbmsConnection *c, const std::string &owner, const std::string &table) {
  return HasColumnOfType(c, owner, table, "SDO_GEOMETRY");
}

bool TableHasAnnotationColumn(DbmsConnection *c, const std::string &owner, const std::string &table) {
  return HasColumnOfType(c, owner, table, "ST_ANNOTATION_TEXT");
}

// Fills the layer step by step and reports no failure. The caller sets owner, table, column and
// spatialNumber beforehand and should give the other fields usable starting values, since a query
// that fails leaves its fields alone.
void ProbeOracleLayer(DbmsConnection *c, OracleLayer *layer) {
  std::string metadata, condition;
  MetadataSource(c, layer->owner, &metadata, &condition);
  // An annotation layer describes its text's private envelope.
  const std::string column = layer->spatialNumber == 16.0 ? layer->column + ".PRIVATEENVELOPE" : layer->column;
  std::vector<ServerQueryRow> rows;
  // Zero stands for unknown. If the count fails it remains, and BuildOracleSpatialPredicate then
  // refuses to write a coordinate window.
  layer->dimensions = 0;
  const std::string count = "select count(1) from " + metadata +
                            " asgm, TABLE(asgm.DIMINFO) t WHERE (asgm.TABLE_NAME=" + Text(c, layer->table) +
                            ") AND (asgm.COLUMN_NAME=" + Text(c, column) + ")" + condition;
  // TABLE(DIMINFO) yields a row per dimension, so the count is the number of dimensions. Without
  // it, SRID and tiling are not asked for either.
  if (!RunServerQuery(c, count, &rows, true)) return;
  if (!rows.empty() && rows[0][0].IsNumeric() && !rows[0][0].isNull)
    layer->dimensions = static_cast<std::int32_t>(rows[0][0].number);
  const std::string srid = "select SRID from " + metadata + " where table_name = " + Text(c, layer->table) +
                           " and column_name = " + Text(c, layer->column) + condition;
  if (RunServerQuery(c, srid, &rows, true) && !rows.empty()) {
    layer->sridNull = rows[0][0].isNull;
    // A NULL SRID is kept as a flag with srid 0, whereas ReadOracleLayerExtent reports the same
    // case as -1.
    layer->srid = layer->sridNull ? 0 : static_cast<std::int32_t>(rows[0][0].number);
  }
  // Elsewhere the tile sizes are not set here, and a size of 0 makes the predicate skip its tile
  // limit.
  if (IsOracleOldTiling(c) && layer->dimensions > 1) {
    const std::string level =
        "select SDO_LEVEL from sdo_index_metadata A, all_indexes B where B.table_name = " + Text(c, layer->table) +
        " and B.OWNER = " + Text(c, layer->owner) + " and (SDO_COLUMN_NAME = " +
        Text(c, QuotedName("\"", layer->column)) + " or SDO_COLUMN_NAME = " + Text(c, layer->column) +
        ") and SDO_INDEX_NAME = INDEX_NAME";
    if (RunServerQuery(c, level, &rows, true) && !rows.empty() && rows[0][0].IsNumeric()) {
      layer->level = static_cast<std::int32_t>(rows[0][0].number);
      const std::string dims = "select t.SDO_LB, t.SDO_UB from " + metadata +
                               " m, TABLE(m.DIMINFO) t where m.table_name = " + Text(c, layer->table) +
                               " AND m.column_name = " + Text(c, layer->column);
      if (RunServerQuery(c, dims, &rows, true, 2) && rows.size() == 2 && rows[0].size() >= 2) {
        // Each axis is halved once per level, giving 2^level tiles: bounds of -180 and 180 at
        // level 3 make 8 tiles, each 45 wide. fabs makes the order of the bounds irrelevant.
        const double tiles = std::ldexp(1.0, layer->level);
        layer->tileWidth = std::fabs((rows[0][0].number - rows[0][1].number) / tiles);
        layer->tileHeight = std::fabs((rows[1][0].number - rows[1][1].number) / tiles);
      }
    }
  } else if (!layer->sridNull) {
    // The layer's coordinate system is the catalog's business; nothing to compare here.
  }
}

int ReadOracleLayerExtent(DbmsConnection *c, const std::string &owner, const std::string &table,
                          const std::string &column, DblRect *extent, std::int32_t *srid) {
  // The dimensions come as rows (lower bound, upper bound), X first, with the SRID beside.
  std::vector<ServerQueryRow> rows;
  const std::string sql =
      "SELECT t.SDO_LB, t.SDO_UB, m.SRID FROM MDSYS.ALL_SDO_GEOM_METADATA m, TABLE(m.DIMINFO) t WHERE m.OWNER = " +
      Text(c, owner) + " AND m.TABLE_NAME = " + Text(c, table) + " AND m.COLUMN_NAME = " + Text(c, column);
  if (!RunServerQuery(c, sql, &rows, false, 4)) return 0;
  // Both an x and a y row are needed. With fewer, the error names the column and owner.table, and
  // neither output is written.
  if (rows.size() < 2 || rows[0].size() < 3) {
    const std::string name = owner + "." + table;
    PostError(4, kMsgOracleNoLayer, column.c_str(), name.c_str());
    return 0;
  }
  *extent = DblRect{rows[0][0].number, rows[1][0].number, rows[0][1].number, rows[1][1].number};
  *srid = rows[0][2].isNull ? -1 : static_cast<std::int32_t>(rows[0][2].number);
  return 1;
}

// Gives the first row's clause for an SRID listed twice, so 8265 reads as "CoordSys Earth
// Projection 1, 33". An unlisted SRID gives an empty text.
std::string OracleSridClause(std::int32_t srid) {
  for (const SridRow &row : kSridRows)
    if (row.srid == srid) return row.clause;
  return std::string();
}

// Returns 1 once cs is set. The extent serves twice: as the Bounds part of a clause that cannot be
// read without one, and as the bounds of the finished system.
int ReadOracleLayerCoordSys(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, CoordSys *cs) {
  DblRect extent{};
  std::int32_t srid = 0;
  if (!ReadOracleLayerExtent(c, owner, table, column, &extent, &srid)) return 0;
  const std::string clause = OracleSridClause(srid);
  // A NULL SRID ends here too: it arrives as -1, which is in no row, and the error then shows
  // "-1".
  if (clause.empty()) {
    const std::string text = std::to_string(srid);
    PostError(4, kMsgOracleUnknownSrid, text.c_str(), nullptr);
    return 0;
  }
  if (!CoordSysFromClauseText(cs, clause.c_str(), 1)) {
    // A NonEarth system is bounded by the layer's extent.
    if (clause.find("NonEarth") == std::string::npos || !(extent.x1 < extent.x2 && extent.y1 < extent.y2)) return 0;
    char bounds[160];
    // Seventeen significant digits carry a double through text without loss, so the bounds are
    // read back exactly as the catalog holds them.
    std::snprintf(bounds, sizeof bounds, " Bounds (%.17g, %.17g) (%.17g, %.17g)", extent.x1, extent.y1, extent.x2,
                  extent.y2);
    return CoordSysFromClauseText(cs, (clause + bounds).c_str(), 1) ? 1 : 0;
  }
  if (cs->projectionType == 1) {
    // A whole-world longitude/latitude layer keeps the system's own bounds.
    if (extent.x1 == -180 && extent.y1 == -90 && extent.x2 == 180 && extent.y2 == 90) return 1;
  }
  // An empty or reversed extent is not used; the system then keeps the bounds it came with.
  if (extent.x1 < extent.x2 && extent.y1 < extent.y2) SetCoordSysBounds(cs, &extent);
  return 1;
}

// Where several SRIDs share a clause the earlier row wins: "Earth Projection 1, 74" gives 8265,
// not 4269, and "1, 104" gives 8307, not 4326. Reordering the table would change which SRID is
// returned. The comparison is exact, including case.
int FindOracleSridForCoordSys(const CoordSys *cs, std::int32_t *srid) {
  *srid = 0;
  const std::string clause = ClauseOf(cs);
  if (clause.empty()) return 0;
  for (const SridRow &row : kSridRows) {
    if (clause == row.clause) {
      *srid = row.srid;
      return 1;
    }
  }
  return 0;
}

// Asks whether a known SRID describes this system, ignoring case. Two outcomes give 0: an SRID
// outside the table returns quietly, while a listed one whose rows all differ also posts the
// mismatch error.
int CheckOracleSridForCoordSys(std::int32_t srid, const CoordSys *cs) {
  const std::string clause = ClauseOf(cs);
  for (const SridRow &row : kSridRows) {
    if (row.srid != srid) continue;
    if (StringsEqualNoCase(clause.c_str(), row.clause)) return 1;
    // A later row of the same SRID may fit where this one does not.
    bool later = false;
    // The error waits for the last row of the SRID. For 8265 and "Earth Projection 1, 74" the
    // first row differs, a later one exists, and that one matches.
    for (const SridRow *r = &row + 1; r != std::end(kSridRows); ++r) later = later || r->srid == srid;
    if (later) continue;
    PostError(4, kMsgOracleSridMismatch, nullptr, nullptr);
    return 0;
  }
  return 0;
}

// The server's own list decides here, not the table above. Zero and negative values, which stand
// for a NULL SRID, are answered without a query.
bool IsOracleGeodeticSrid(std::int32_t srid, DbmsConnection *c) {
  if (srid <= 0 || !c) return false;
  std::vector<ServerQueryRow> rows;
  if (!RunServerQuery(c, "select SRID from MDSYS.GEODETIC_SRIDS where SRID = " + std::to_string(srid), &rows, true))
    return false;
  return !rows.empty() && rows[0][0].IsNumeric() && !rows[0][0].isNull &&
         static_cast<std::int32_t>(rows[0][0].number) == srid;
}

// Appends one condition to *where and adds no AND, so the caller joins it to earlier text. When
// false is returned nothing has been appended. *filterLocally is only ever set to true, so the
// caller must start it at false.
bool BuildOracleSpatialPredicate(const OracleLayer &layer, const std::string &alias, bool boundObject,
                                 const std::string &x1, const std::string &y1, const std::string &x2,
                                 const std::string &y2, const std::string &quote, int op,
                                 const std::string &spatialVersion, std::string *where, bool *filterLocally) {
  const double width = std::fabs(std::atof(x2.c_str()) - std::atof(x1.c_str()));
  const double height = std::fabs(std::atof(y2.c_str()) - std::atof(y1.c_str()));
  // Tiles the window would touch: 100 by 50 over tiles of 45 by 45 gives ceil(2.2) = 3 across and
  // ceil(1.1) = 2 down, so 6. Above maxTiles the server is asked for every row and the caller must
  // test the objects itself. An unknown tile size gives 0.
  const double across = layer.tileWidth > 0 ? std::ceil(width / layer.tileWidth) : 0;
  const double down = layer.tileHeight > 0 ? std::ceil(height / layer.tileHeight) : 0;
  if (across * down > layer.maxTiles) {
    *where += " 1=1";
    if (filterLocally) *filterLocally = true;
    return true;
  }
  const std::string column = alias + "." + QuotedName(quote, layer.column);
  // The window is a geometry bound to the "?" by the caller, so neither the corner texts nor the
  // layer's dimensions enter the SQL. op picks the mask: 1 any contact, 2 inside or covered, 3
  // disjoint; index 0 is only a filler.
  if (boundObject) {
    static const char *const kMasks[] = {nullptr, "ANYINTERACT", "(INSIDE+COVEREDBY)", "DISJOINT"};
    if (op < 1 || op > 3) return false;
    *where += "mdsys.sdo_relate(" + column + ", ?, 'mask=" + kMasks[op] + " querytype=WINDOW') = 'TRUE'";
    return true;
  }
  const std::string srid = layer.sridNull ? "NULL" : std::to_string(layer.srid);
  // Servers from 8.2 on transform the window into the layer's system themselves.
  const bool modern = !layer.sridNull && layer.srid > 0 && CompareOracleVersions(spatialVersion, "8.2") >= 0;
  std::string box;
  // The box is given by two opposite corners. A layer of three dimensions needs three ordinates
  // per corner, and NULL fills the third since the window has only x and y.
  if (layer.dimensions == 2) box = x1 + "," + y1 + "," + x2 + "," + y2;
  else if (layer.dimensions == 3) box = x1 + "," + y1 + ",NULL," + x2 + "," + y2 + ",NULL";
  else return false;
  // The first digit of the geometry type is its number of dimensions, so it must agree with the
  // ordinates written above.
  const std::string gtype = layer.dimensions == 2 ? "2003" : "3003";
  // The newer form gives the window SRID 0 and passes the layer's SRID to the transform; the older
  // one puts the layer's SRID, or NULL, straight into the window geometry.
  if (modern) {
    *where += "mdsys.sdo_filter(" + column + ", SDO_CS.VIEWPORT_TRANSFORM(mdsys.sdo_geometry(" + gtype +
              ",0,NULL, mdsys.sdo_elem_info_array(1,1003,3),mdsys.sdo_ordinate_array(" + box + "))," + srid +
              "), 'querytype=WINDOW') = 'TRUE'";
  } else {
    *where += "mdsys.sdo_filter(" + column + ", mdsys.sdo_geometry(" + gtype + "," + srid +
              ",NULL, mdsys.sdo_elem_info_array(1,3,3),mdsys.sdo_ordinate_array(" + box +
              ")), 'querytype=WINDOW') = 'TRUE'";
  }
  return true;
}

bool OracleTableOrSynonymExists(DbmsConnection *c, const std::string &owner, const std::string &table) {
  // Looks for a table or view of exactly this name; with an empty owner, one in any schema visible
  // to the user will do.
  auto probe = [&](const std::string &o, const std::string &t) {
    std::vector<ServerQueryRow> rows;
    std::string sql = "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('TABLE', 'VIEW') AND OBJECT_NAME = " +
                      Text(c, t);
    if (!o.empty()) sql += " AND OWNER = " + Text(c, o);
    return RunServerQuery(c, sql, &rows, true) && !rows.empty();
  };
  if (probe(owner, table)) return true;
  std::vector<ServerQueryRow> rows;
  std::string sql = "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = " + Text(c, table);
  // PUBLIC is accepted beside the owner because a public synonym can be used from every schema.
  if (!owner.empty()) sql += " AND (OWNER = " + Text(c, owner) + " OR OWNER = 'PUBLIC')";
  if (!RunServerQuery(c, sql, &rows, true) || rows.empty() || rows[0].size() < 2 || !rows[0][1].IsText()) return false;
  // Follows a synonym one step: its target has to be a table or view, so a synonym that leads to
  // another synonym gives false. A target without an owner text is looked for under any owner.
  return probe(rows[0][0].IsText() ? rows[0][0].text : std::string(), rows[0][1].text.substr(0, 128));
}

}  // namespace cv

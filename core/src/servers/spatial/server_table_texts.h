// The SQL texts of server tables that hold objects: CREATE TABLE per server dialect, the
// spatial column values of INSERT and UPDATE (X/Y columns with or without a spatial key
// code, or a PostGIS geometry), and the INSERT, UPDATE and DELETE statements around them.
// Names are quoted with the caller's identifier quote; values come through the callers'
// literal writers, so no outside text ever changes what a statement does.
#pragma once

#include <string>
#include <vector>

#include "objects/object_record.h"
#include "rect.h"
#include "servers/spatial/sf_dialect.h"

namespace cv {

struct CoordSys;

// The SRID of the common Earth systems (WGS 84, NAD 83, NAD 27 longitude/latitude); 0,
// unknown to the column, for any other.
int SridOfCoordSys(const CoordSys &cs);

std::string BuildSqlServerCreateTable(const std::string &owner, const std::string &table,
                                      const std::vector<ServerColumnSpec> &columns, const std::string &quote);
std::string BuildAccessCreateTable(const std::string &table, const std::vector<ServerColumnSpec> &columns,
                                   const std::string &quote);
std::string AccessDropTableText(const std::string &table, const std::string &quote);
// PostgreSQL with PostGIS: names quoted, the object column a geometry column of the SRID.
std::string BuildPostgisCreateTable(const std::string &schema, const std::string &table,
                                    const std::vector<ServerColumnSpec> &columns, int srid);
// SQLite: names quoted, the object column a BLOB of object blobs.
std::string BuildSqliteCreateTable(const std::string &table, const std::vector<ServerColumnSpec> &columns);
std::string PostgisSpatialIndexText(const std::string &schema, const std::string &table, const std::string &column);

// The columns and values of X/Y tables (with the key code column when `keyColumn` is not
// empty, the code computed over `frame`). No object gives NULLs; an object that is not a
// point is refused (0, message posted).
int BuildXYInsertValues(const std::string &xColumn, const std::string &yColumn, const std::string &keyColumn,
                        const DblRect &frame, const std::string &quote, const ObjectRecord *object,
                        const CoordSys *cs, std::string *columns, std::string *values);
int BuildXYUpdateSet(const std::string &xColumn, const std::string &yColumn, const std::string &keyColumn,
                     const DblRect &frame, const std::string &quote, const ObjectRecord *object, const CoordSys *cs,
                     std::string *set);

// The value text of an object in a PostGIS geometry column: "NULL" without an object, else
// its binary value as a geometry literal. 0 when the object has no server form.
int PostgisGeometryValue(const ObjectRecord *object, const CoordSys *cs, int srid, std::string *value);

// "INSERT INTO t (cols) VALUES (vals)", "UPDATE t SET set WHERE key", "DELETE FROM t WHERE key".
std::string InsertRowText(const std::string &table, const std::string &columns, const std::string &values);
std::string UpdateRowText(const std::string &table, const std::string &set, const std::string &keyCondition);
std::string DeleteRowText(const std::string &table, const std::string &keyCondition);

}  // namespace cv

// Server table texts. Column names of CREATE TABLE are written as the dialects expect
// them (unquoted on SQL Server and Access, where the callers pass checked names).
#include "servers/spatial/server_table_texts.h"

#include <cstdio>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/spatial/server_geometry.h"
#include "servers/spatial/spatial_key_codes.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Each type text starts with a blank because the builder appends it straight to the column name. A
// tag without a case gives an empty text, which leaves the name standing alone in the column list.
std::string SqlServerType(const ServerColumnSpec &c) {
  switch (c.tag) {
    case kTagChar: return " VARCHAR(" + std::to_string(c.width) + ")";
    case kTagDecimal: {
      // Precision counts digits, so one is taken off the width when there are decimals: width 10
      // with 2 decimals gives DECIMAL(9,2), while width 10 with none stays DECIMAL(10,0).
      const int precision = c.width > 0 && c.decimals > 0 ? c.width - 1 : c.width;
      return " DECIMAL(" + std::to_string(precision) + "," + std::to_string(c.decimals) + ")";
    }
    case kTagInteger: return " INT";
    case kTagSmallInt: case kTagLogical: return " SMALLINT";
    case kTagDate: case kTagTime: case kTagDateTime: return " DATETIME";
    case kTagFloat: return " FLOAT";
    case kTagObject: return " ST_SPATIAL";
    // IDENTITY makes the server number the rows itself, so an ordinary INSERT leaves this column
    // out.
    case 18: return " INT PRIMARY KEY IDENTITY";
    case 19: return " VARCHAR(254)";
    default: return std::string();
  }
}

// Decimals and floats both become DOUBLE here, so a column's width and decimals are not kept in
// the table.
std::string AccessType(const ServerColumnSpec &c) {
  switch (c.tag) {
    case kTagChar: return " VARCHAR(" + std::to_string(c.width) + ")";
    case kTagDecimal: case kTagFloat: case kTagObject: return " DOUBLE";
    case kTagInteger: return " INTEGER";
    case kTagSmallInt: case kTagLogical: return " SMALLINT";
    case kTagDate: case kTagTime: case kTagDateTime: return " DATETIME";
    case 18: return " INTEGER PRIMARY KEY";
    case 19: return " VARCHAR(254)";
    default: return std::string();
  }
}

// Doubling an embedded quote keeps it inside the identifier: a"b becomes "a""b". Quoting also
// makes PostgreSQL keep the case of the name, so later statements must quote it with the same
// spelling.
std::string PgQuote(const std::string &name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  return out + "\"";
}

// Unlike the SQL Server and Access versions, an unlisted tag falls back to text, so a column never
// ends up without a type. The srid matters to the object column alone.
std::string PostgisType(const ServerColumnSpec &c, int srid) {
  switch (c.tag) {
    case kTagChar: return " varchar(" + std::to_string(c.width) + ")";
    // The width goes in unreduced: 10 with 2 decimals is numeric(10,2) here but DECIMAL(9,2) on
    // SQL Server.
    case kTagDecimal: return " numeric(" + std::to_string(c.width) + "," + std::to_string(c.decimals) + ")";
    case kTagInteger: return " integer";
    case kTagSmallInt: return " smallint";
    case kTagLogical: return " boolean";
    case kTagDate: return " date";
    case kTagTime: return " time";
    case kTagDateTime: return " timestamp";
    case kTagFloat: return " double precision";
    // PostGIS refuses values whose SRID differs from the column's, so PostgisGeometryValue has to
    // be given the same srid as the table was created with.
    case kTagObject: return " geometry(Geometry, " + std::to_string(srid) + ")";
    case 18: return " serial PRIMARY KEY";
    case 19: return " varchar(254)";
    default: return " text";
  }
}

// Fixed notation with eight decimals, never an exponent: 0.5 becomes 0.50000000, and a magnitude
// below half of the last place is written as zero.
std::string Number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", v);
  return buffer;
}

// The point's coordinates and code; false (message posted) for anything but a point.
bool PointValues(const ObjectRecord *object, const CoordSys *cs, const DblRect &frame, bool withKey, std::string *x,
                 std::string *y, std::string *code) {
  // Tested before any output is written, so on failure the caller's texts keep their earlier
  // contents.
  if (object->type != kObjPoint) {
    const std::string type = std::to_string(object->type);
    PostError(2, kMsgPointTableObject, type.c_str(), nullptr);
    return false;
  }
  IntPoint p{object->u.point.x, object->u.point.y};
  DblPoint d;
  IntPointsToCoords(&p, &d, cs, 1);
  *x = Number(d.x);
  *y = Number(d.y);
  // The key code is made from a rectangle of no size at the point, using the unrounded coordinates
  // rather than the eight-decimal texts.
  if (withKey) *code = MakeSpatialKeyCode(frame, DblRect{d.x, d.y, d.x, d.y});
  return true;
}

}  // namespace

std::string BuildSqlServerCreateTable(const std::string &owner, const std::string &table,
                                      const std::vector<ServerColumnSpec> &columns, const std::string &quote) {
  std::string out = "create table " + quote + owner + quote + "." + quote + table + quote + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i].name + SqlServerType(columns[i]);
  return out + ")";
}

std::string BuildAccessCreateTable(const std::string &table, const std::vector<ServerColumnSpec> &columns,
                                   const std::string &quote) {
  std::string out = "create table " + quote + table + quote + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i].name + AccessType(columns[i]);
  return out + ")";
}

std::string AccessDropTableText(const std::string &table, const std::string &quote) {
  return "drop table " + quote + table + quote;
}

// An empty schema drops the prefix together with its dot, which leaves the choice of schema to the
// connection's search path.
std::string BuildPostgisCreateTable(const std::string &schema, const std::string &table,
                                    const std::vector<ServerColumnSpec> &columns, int srid) {
  std::string out = "CREATE TABLE " + (schema.empty() ? std::string() : PgQuote(schema) + ".") + PgQuote(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i)
    out += (i ? ", " : "") + PgQuote(columns[i].name) + PostgisType(columns[i], srid);
  return out + ")";
}

// Borrows the PostGIS types except where SQLite needs its own: geometry is kept as a BLOB and
// logicals as small integers.
std::string BuildSqliteCreateTable(const std::string &table, const std::vector<ServerColumnSpec> &columns) {
  std::string out = "CREATE TABLE " + PgQuote(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ServerColumnSpec &c = columns[i];
    std::string type;
    switch (c.tag) {
      case kTagObject: type = " BLOB"; break;
      // SQLite makes a column the alias of its rowid, and so fills it by itself, when the type is
      // spelled exactly INTEGER; the serial of PostgisType would not do that.
      case 18: type = " INTEGER PRIMARY KEY"; break;
      case kTagLogical: type = " smallint"; break;
      // The srid of 0 never reaches the text, since the object tag that would use it is handled
      // above.
      default: type = PostgisType(c, 0); break;
    }
    out += (i ? ", " : "") + PgQuote(c.name) + type;
  }
  return out + ")";
}

// The index name is joined first and quoted as a whole: table roads with column geom gives
// "roads_geom_gix". It carries no schema, as PostgreSQL puts an index in the schema of its table.
std::string PostgisSpatialIndexText(const std::string &schema, const std::string &table, const std::string &column) {
  return "CREATE INDEX " + PgQuote(table + "_" + column + "_gix") + " ON " +
         (schema.empty() ? std::string() : PgQuote(schema) + ".") + PgQuote(table) + " USING GIST (" +
         PgQuote(column) + ")";
}

// Fills the two lists that InsertRowText takes, in matching order: x, y, then the key when a key
// column is named. A null object gives NULL for each of them; an object other than a point gives 0
// with both lists untouched.
int BuildXYInsertValues(const std::string &xColumn, const std::string &yColumn, const std::string &keyColumn,
                        const DblRect &frame, const std::string &quote, const ObjectRecord *object,
                        const CoordSys *cs, std::string *columns, std::string *values) {
  const bool withKey = !keyColumn.empty();
  std::string x = "NULL", y = "NULL", code;
  if (object && !PointValues(object, cs, frame, withKey, &x, &y, &code)) return 0;
  *columns = quote + xColumn + quote + ", " + quote + yColumn + quote;
  *values = x + ", " + y;
  if (withKey) {
    *columns += ", " + quote + keyColumn + quote;
    *values += object ? ", '" + code + "'" : ", NULL";
  }
  return 1;
}

// The same values as for an insert, but paired for UpdateRowText, as in "X"=1.50000000,
// "Y"=2.00000000. A null object writes NULLs, so a row that loses its object also loses its old
// position and key.
int BuildXYUpdateSet(const std::string &xColumn, const std::string &yColumn, const std::string &keyColumn,
                     const DblRect &frame, const std::string &quote, const ObjectRecord *object, const CoordSys *cs,
                     std::string *set) {
  const bool withKey = !keyColumn.empty();
  std::string x = "NULL", y = "NULL", code;
  if (object && !PointValues(object, cs, frame, withKey, &x, &y, &code)) return 0;
  *set = quote + xColumn + quote + "=" + x + ", " + quote + yColumn + quote + "=" + y;
  if (withKey) *set += ", " + quote + keyColumn + quote + "=" + (object ? "'" + code + "'" : std::string("NULL"));
  return 1;
}

// A missing object and one of type kObjNone both count as success and store NULL. Otherwise the
// value is the hexadecimal binary form cast to geometry, carrying the SRID when srid is above 0.
int PostgisGeometryValue(const ObjectRecord *object, const CoordSys *cs, int srid, std::string *value) {
  if (!object || object->type == kObjNone) {
    *value = "NULL";
    return 1;
  }
  std::vector<std::uint8_t> wkb;
  // The conversion has already posted its error for objects without a binary form, such as text,
  // so nothing is added here and the value stays as it was.
  if (!ObjectToWkb(object, cs, srid, &wkb)) return 0;
  *value = "'" + BytesToHex(wkb) + "'::geometry";
  return 1;
}

// The parts are joined exactly as given, here and in the two functions below, so names must arrive
// quoted and values already written as SQL literals.
std::string InsertRowText(const std::string &table, const std::string &columns, const std::string &values) {
  return "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
}

// WHERE is written even for an empty condition; the server then rejects the statement as
// incomplete instead of changing every row.
std::string UpdateRowText(const std::string &table, const std::string &set, const std::string &keyCondition) {
  return "UPDATE " + table + " SET " + set + " WHERE " + keyCondition;
}

std::string DeleteRowText(const std::string &table, const std::string &keyCondition) {
  return "DELETE FROM " + table + " WHERE " + keyCondition;
}

}  // namespace cv

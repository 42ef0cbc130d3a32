// Map catalog rows. The catalog's own columns are fixed; the rendition columns and the row
// count are part of every catalog this system makes.
#include "servers/spatial/map_catalog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr const char *kCatalogSchema = "corvane";
constexpr const char *kCatalogTable = "corvane_mapcatalog";

std::string Ident(const DbmsConnection *c, const std::string &name) {
  std::string out;
  if (!QuoteSqlIdentifier(c, name, &out)) out = name;
  return out;
}

std::string Number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.12g", v);
  return buffer;
}

bool Run(DbmsConnection *c, const std::string &sql) {
  ServerStatement *s = ServerExecute(c, sql.c_str());
  if (!s) return false;
  ServerCloseStatement(c, s);
  return true;
}

// The row condition of a table: by owner and name, or by name alone without an owner.
std::string RowCondition(const DbmsConnection *c, const std::string &owner, const std::string &table) {
  std::string where = " WHERE TABLENAME = " + QuoteSqlText(c, table);
  if (!owner.empty()) where += " AND OWNERNAME = " + QuoteSqlText(c, owner);
  return where;
}

// The owner a catalog row stands for when a table is named without one: the one stored
// for tables that have none.
constexpr const char *kNoOwner = "OWNER";

// The schema of the table a name without one means on PostgreSQL: the first schema of
// the session's search path that has it ("" elsewhere, or when no schema has it). Asked
// quietly: a table that is not there is an answer.
std::string TableSchema(DbmsConnection *c, const std::string &table) {
  if (!IsPostgresConnection(c)) return "";
  std::string quoted;
  if (!QuoteSqlIdentifier(c, table, &quoted)) return "";
  SavedErrors saved;
  SaveErrors(&saved);
  const std::string sql = "SELECT n.nspname FROM pg_catalog.pg_class r JOIN pg_catalog.pg_namespace n ON "
                          "n.oid = r.relnamespace WHERE r.oid = to_regclass(" + QuoteSqlText(c, quoted) + ")";
  std::string schema;
  if (ServerStatement *s = ServerExecute(c, sql.c_str())) {
    if (ServerFetch(c, s, -1) && !IsStatementAtEnd(s)) {
      Value v{};
      if (GetFetchedColumnValue(c, s, &v, 1) && v.tag == kTagChar && GetValueString(&v)) schema = GetValueString(&v);
      FreeValue(&v);
    }
    ServerCloseStatement(c, s);
  }
  while (!schema.empty() && schema.back() == ' ') schema.pop_back();
  RestoreErrors(&saved);
  return schema;
}

std::string ColumnText(DbmsConnection *c, ServerStatement *s, int column, bool *isNull) {
  Value v{};
  std::string out;
  *isNull = true;
  if (GetFetchedColumnValue(c, s, &v, column)) {
    if (v.tag == kTagChar) {
      const char *p = GetValueString(&v);
      if (p) {
        out = p;
        *isNull = false;
      }
    } else if (v.tag != 0) {
      char buffer[64] = "";
      ValueToText(&v, buffer, sizeof buffer, -1);
      out = buffer;
      *isNull = false;
    }
  }
  FreeValue(&v);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

double ColumnNumber(DbmsConnection *c, ServerStatement *s, int column, bool *ok) {
  Value v{};
  double out = 0;
  *ok = false;
  if (GetFetchedColumnValue(c, s, &v, column)) {
    switch (v.tag) {
      case kTagFloat: case kTagDecimal: out = v.u.number; *ok = true; break;
      case kTagInteger: out = v.u.integer; *ok = true; break;
      case kTagSmallInt: out = v.u.smallInt; *ok = true; break;
      case kTagChar: {
        const char *p = GetValueString(&v);
        char *end = nullptr;
        out = p ? std::strtod(p, &end) : 0;
        *ok = p && end != p;
        break;
      }
      default: break;
    }
  }
  FreeValue(&v);
  return out;
}

}  // namespace

std::string MapCatalogName(const DbmsConnection *c) {
  if (IsSqliteConnection(c)) return Ident(c, kCatalogTable);
  return Ident(c, kCatalogSchema) + "." + Ident(c, kCatalogTable);
}

bool MapCatalogExists(DbmsConnection *c) {
  SavedErrors saved;
  SaveErrors(&saved);
  const bool there = Run(c, "SELECT 1 FROM " + MapCatalogName(c));
  // The probe leaves nothing on the error stack.
  RestoreErrors(&saved);
  return there;
}

std::string CatalogCoordSysText(const CoordSys &cs) {
  char text[512] = "";
  CoordSysToText(&cs, text, sizeof text, 1);
  std::string clause = text;
  if (strncasecmp(clause.c_str(), "CoordSys", 8) == 0) clause = clause.substr(8);
  while (!clause.empty() && clause.front() == ' ') clause.erase(clause.begin());
  return clause;
}

int CreateMapCatalog(DbmsConnection *c) {
  const std::string sql =
      "CREATE TABLE " + MapCatalogName(c) +
      " (SPATIALTYPE float, TABLENAME varchar(128), OWNERNAME varchar(128), SPATIALCOLUMN varchar(128), "
      "DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM varchar(254), "
      "SYMBOL varchar(254), XCOLUMNNAME varchar(128), YCOLUMNNAME varchar(128), RENDITIONTYPE integer, "
      "RENDITIONCOLUMN varchar(128), RENDITIONTABLE varchar(128), NUMBER_ROWS integer)";
  // Another session may make the schema or the catalog between our look and our making
  // (PostgreSQL then refuses even CREATE SCHEMA IF NOT EXISTS with a duplicate key): a
  // failure after which the catalog is there is that session's success, and a schema made
  // meanwhile by the other is taken as it is on the next try. Made at last, the failures
  // before leave no error; failing every time, the first try's errors are the ones told.
  constexpr int kTries = 3;
  SavedErrors before, firstFailure;
  SaveErrors(&before);
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (MapCatalogExists(c) ||
        ((IsSqliteConnection(c) || Run(c, "CREATE SCHEMA IF NOT EXISTS " + Ident(c, kCatalogSchema))) && Run(c, sql))) {
      RestoreErrors(&before);
      return 1;
    }
    if (attempt == 1) SaveErrors(&firstFailure);
  }
  RestoreErrors(&firstFailure);
  return 0;
}

int CatalogObjectMask(double number) {
  const double whole = std::floor(number);
  // The server's number: one out of the types' range is none (never cast as it stands).
  if (!(whole >= 1 && whole <= 16)) return 0;
  const int type = static_cast<int>(whole);
  if (type < 1 || type > 16 || type == 2 || type == 3) return 0;
  if (number == 16.0) return 16;
  const int digit = static_cast<int>((number - whole) * 10 + 1e-14);
  switch (digit) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    default: return 0;
  }
}

bool MapCatalogNames(DbmsConnection *c, const std::string &ownerGiven, const std::string &table) {
  if (!MapCatalogExists(c)) return false;
  const std::string owner = ownerGiven.empty() ? TableSchema(c, table) : ownerGiven;
  MapCatalogEntry existing;
  if (!ReadMapCatalogEntry(c, owner, table, &existing)) return false;
  PostError(2, kMsgCatalogRowExists, table.c_str(), nullptr);
  return true;
}

int InsertMapCatalogRow(DbmsConnection *c, const MapCatalogEntry &given) {
  // A table named without its schema is catalogued under the schema it is in, as one
  // chosen from the server's lists is: whichever way it is named later, its row is found.
  MapCatalogEntry row = given;
  if (row.owner.empty()) row.owner = TableSchema(c, row.table);
  const DblRect &b = row.extents;
  if (!(b.x2 >= b.x1 && b.y2 >= b.y1)) {
    PostError(2, kMsgCatalogBounds, nullptr, nullptr);
    return 0;
  }
  MapCatalogEntry existing;
  if (ReadMapCatalogEntry(c, row.owner, row.table, &existing)) {
    PostError(2, kMsgCatalogRowExists, row.table.c_str(), nullptr);
    return 0;
  }
  auto text = [&](const std::string &v, const char *none) { return QuoteSqlText(c, v.empty() ? none : v); };
  char type[32];
  std::snprintf(type, sizeof type, "%.2f", row.spatialNumber);
  std::string sql = "INSERT INTO " + MapCatalogName(c) +
                    " (SPATIALTYPE, TABLENAME, OWNERNAME, SPATIALCOLUMN, DB_X_LL, DB_Y_LL, DB_X_UR, DB_Y_UR, "
                    "COORDINATESYSTEM, SYMBOL, XCOLUMNNAME, YCOLUMNNAME, RENDITIONTYPE, RENDITIONCOLUMN, "
                    "RENDITIONTABLE) VALUES (" + std::string(type) + "," + QuoteSqlText(c, row.table) + "," +
                    text(row.owner, kNoOwner) + "," + text(row.spatialColumn, "NO_COLUMN") + "," + Number(b.x1) +
                    "," + Number(b.y1) + "," + Number(b.x2) + "," + Number(b.y2) + "," +
                    QuoteSqlText(c, row.coordSys) + "," + QuoteSqlText(c, row.symbol) + "," +
                    text(row.xColumn, "NO_COLUMN") + "," + text(row.yColumn, "NO_COLUMN") + "," +
                    (row.renditionColumn.empty() ? "0,NULL,NULL)" : "1," + QuoteSqlText(c, row.renditionColumn) + ",NULL)");
  return Run(c, sql) ? 1 : 0;
}

namespace {

// The catalog's row of the table; `read` (when given) says whether the catalog could be
// read at all (a database without one fails the statement).
bool ReadCatalogRow(DbmsConnection *c, const std::string &owner, const std::string &table, MapCatalogEntry *entry,
                    bool *read = nullptr) {
  *entry = MapCatalogEntry();
  SavedErrors saved;
  SaveErrors(&saved);
  const std::string sql = "SELECT SPATIALTYPE, TABLENAME, OWNERNAME, SPATIALCOLUMN, DB_X_LL, DB_Y_LL, DB_X_UR, "
                          "DB_Y_UR, COORDINATESYSTEM, SYMBOL, XCOLUMNNAME, YCOLUMNNAME, RENDITIONTYPE, "
                          "RENDITIONCOLUMN, NUMBER_ROWS FROM " + MapCatalogName(c) + RowCondition(c, owner, table);
  // (The catalog holds a row or so for a table.)
  ServerStatement *s = ServerExecuteFew(c, sql);
  if (read) *read = s != nullptr;
  bool ok = s && ServerFetch(c, s, -1) && !IsStatementAtEnd(s);
  if (ok) {
    bool isNull = false, number = false;
    entry->spatialNumber = ColumnNumber(c, s, 1, &number);
    entry->objectMask = number ? CatalogObjectMask(entry->spatialNumber) : 0;
    entry->spatialType = entry->objectMask ? static_cast<int>(std::floor(entry->spatialNumber)) : 0;
    entry->table = ColumnText(c, s, 2, &isNull);
    entry->owner = ColumnText(c, s, 3, &isNull);
    entry->spatialColumn = ColumnText(c, s, 4, &isNull);
    bool e[4];
    entry->extents = DblRect{ColumnNumber(c, s, 5, &e[0]), ColumnNumber(c, s, 6, &e[1]), ColumnNumber(c, s, 7, &e[2]),
                             ColumnNumber(c, s, 8, &e[3])};
    entry->coordSys = ColumnText(c, s, 9, &isNull);
    entry->symbol = ColumnText(c, s, 10, &isNull);
    entry->xColumn = ColumnText(c, s, 11, &isNull);
    entry->yColumn = ColumnText(c, s, 12, &isNull);
    bool r = false;
    entry->renditionType = static_cast<int>(ColumnNumber(c, s, 13, &r));
    entry->renditionColumn = ColumnText(c, s, 14, &isNull);
    bool hasRows = false;
    const double rows = ColumnNumber(c, s, 15, &hasRows);
    entry->rows = hasRows ? rows : -1;
    ok = entry->objectMask != 0 && e[0] && e[1] && e[2] && e[3];
  }
  if (s) ServerCloseStatement(c, s);
  entry->valid = ok;
  // A table without a row is an answer, not an error.
  RestoreErrors(&saved);
  return ok;
}

}  // namespace

bool ReadMapCatalogEntry(DbmsConnection *c, const std::string &owner, const std::string &table,
                         MapCatalogEntry *entry) {
  bool read = false;
  if (ReadCatalogRow(c, owner, table, entry, &read) || owner.empty() || owner == kNoOwner) return entry->valid;
  // A row stored without an owner (a catalog written before rows took the table's
  // schema) describes the table that the bare name finds. (A catalog that could not be
  // read has no such row either: it is not asked twice.)
  MapCatalogEntry unowned;
  if (!read || !entry->table.empty() || !ReadCatalogRow(c, kNoOwner, table, &unowned) || TableSchema(c, table) != owner)
    return false;
  *entry = unowned;
  return true;
}

int UpdateMapCatalogBounds(DbmsConnection *c, const std::string &owner, const std::string &table,
                           const DblRect &b, double rows) {
  std::string sql = "UPDATE " + MapCatalogName(c) + " SET DB_X_LL=" + Number(b.x1) + ", DB_Y_LL=" + Number(b.y1) +
                    ", DB_X_UR=" + Number(b.x2) + ", DB_Y_UR=" + Number(b.y2);
  if (rows >= 0) sql += ", NUMBER_ROWS=" + Number(rows);
  return Run(c, sql + RowCondition(c, owner, table)) ? 1 : 0;
}

int SetMapCatalogStyle(DbmsConnection *c, const std::string &owner, const std::string &table,
                       const std::string &symbol) {
  // The row the table's look-up finds, under the owner it is stored with.
  MapCatalogEntry entry;
  const std::string stored = ReadMapCatalogEntry(c, owner, table, &entry) ? entry.owner : owner;
  return Run(c, "UPDATE " + MapCatalogName(c) + " SET SYMBOL=" + QuoteSqlText(c, symbol) +
                    RowCondition(c, stored, table))
             ? 1
             : 0;
}

int DeleteMapCatalogRow(DbmsConnection *c, const std::string &given, const std::string &table) {
  // The row the table was catalogued with: under its schema when it is named without one.
  const std::string owner = given.empty() ? TableSchema(c, table) : given;
  MapCatalogEntry entry;
  if (!ReadMapCatalogEntry(c, owner, table, &entry) && entry.table.empty()) {
    // No row to delete (or no catalog): the caller learns it, where it used to hear success.
    PostError(2, kMsgCatalogNoRow, table.c_str(), nullptr);
    return 0;
  }
  return Run(c, "DELETE FROM " + MapCatalogName(c) + RowCondition(c, entry.owner.empty() ? owner : entry.owner, table))
             ? 1
             : 0;
}

}  // namespace cv

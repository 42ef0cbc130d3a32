// Server n Create Table: a table made on the server from a column list, with an object
// column, a style column and a key column when asked, in the dialect of the connection.
// Every clause is read before anything is done; in compile mode only read.
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/oracle/oracle_spatial.h"
#include "servers/oracle/oracle_tables.h"
#include "servers/spatial/server_table_texts.h"
#include "servers/spatial/sf_dialect.h"
#include "language/lexer/token.h"
#include "foundation/value.h"

namespace cv {

namespace {

enum CreateTableMessage : unsigned {
  kTextTimeColumns = 5210,
  kTextDateColumns = 5205,
};

bool ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return false;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return true;
}

bool ReadName(std::string *out) {
  char name[32] = "";
  if (!ParseNameClause(name)) return false;
  *out = name;
  return true;
}

bool StartsWith(const char *text, const char *prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// The SRID of the common Earth systems; 0 (unknown to the column) otherwise.
int SridOfCoordSys(const CoordSys &cs) {
  char text[512] = "";
  CoordSysToText(&cs, text, sizeof text, 0);
  struct Known {
    const char *clause;
    int srid;
  } const known[] = {{"CoordSys Earth Projection 1, 104", 4326}, {"CoordSys Earth Projection 1, 74", 4269},
                     {"CoordSys Earth Projection 1, 62", 4267}};
  for (const Known &k : known) {
    const std::size_t n = std::strlen(k.clause);
    if (std::strncmp(text, k.clause, n) == 0 && (text[n] == 0 || text[n] == ' ')) return k.srid;
  }
  return 0;
}


// After Server n Create: Table name (column type, ...) and the clauses.
int RunServerCreateTable(std::int32_t number) {
  if (!ExpectKeyword(kKwTable)) return 0;
  std::string name;
  if (!ReadText(&name) || !ExpectKeyword(kKwOpenParen)) return 0;
  std::vector<ServerColumnSpec> columns;
  do {
    ServerColumnSpec column;
    if (!ReadName(&column.name)) return 0;
    std::uint8_t type = 0;
    std::int16_t width = 0, decimals = 0;
    if (!ParseColumnType(&type, &width, &decimals)) {
      ReportSyntaxError(kKwInteger);
      return 0;
    }
    column.tag = type;
    column.width = width;
    column.decimals = decimals;
    columns.push_back(column);
  } while (IsKeyword(kKwComma) && (NextToken(), true));
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  std::string objectColumn, styleColumn, keyColumn;
  CoordSys cs{};
  bool haveCoordSys = false;
  for (;;) {
    if (IsKeyword(kKwObjectcolumn)) {
      NextToken();
      if (!ReadName(&objectColumn)) return 0;
    } else if (IsKeyword(kKwStylecolumn)) {
      NextToken();
      if (!ReadName(&styleColumn)) return 0;
    } else if (IsKeyword(kKwKeycolumn)) {
      NextToken();
      if (!ReadName(&keyColumn)) return 0;
    } else if (IsKeyword(kKwCoordsys)) {
      NextToken();
      std::int16_t projection = 0;
      DblRect bounds{0, 0, 0, 0};
      if (!ParseCoordSysClause(&projection, &cs, &bounds)) return 0;
      haveCoordSys = true;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = StatementConnection(number);
  if (!c || !CheckConnectionHandle(layer, c)) return 0;
  const bool sqlServer = StartsWith(c->dbmsName, "SQL Server SF") || StartsWith(c->dbmsName, "Microsoft SQL Server");
  const bool access = StartsWith(c->dbmsName, "ACCESS");
  const bool informix = strcasecmp(c->dbmsName, "IUS") == 0;
  const bool sqlite = IsSqliteConnection(c);
  const bool postgis = IsPostgisConnection(c);
  const bool oracle = IsOracleSpatialServer(c);
  // Servers whose tables can hold objects: PostGIS, SQLite (as object blobs) and the
  // extension's servers.
  const bool spatial = postgis || sqlite || informix || oracle || StartsWith(c->dbmsName, "SQL Server SF");
  for (const ServerColumnSpec &column : columns) {
    if (column.tag == kTagTime && !oracle) {
      ClearErrors();
      PostError(4, kMsgColumnTypeNotOnServer, column.name.c_str(), nullptr);
      return 0;
    }
    if (column.tag == kTagDate && (sqlServer || access)) {
      ClearErrors();
      PostError(4, kMsgColumnTypeNotOnServer, column.name.c_str(), nullptr);
      return 0;
    }
  }
  if (!objectColumn.empty()) {
    if (!spatial) {
      ClearErrors();
      PostError(4, kMsgNotSpatialServer, nullptr, nullptr);
      return 0;
    }
    columns.push_back(ServerColumnSpec{objectColumn, kTagObject, 0, 0});
  }
  if (!styleColumn.empty()) columns.push_back(ServerColumnSpec{styleColumn, 19, 0, 0});
  if (!keyColumn.empty()) columns.push_back(ServerColumnSpec{keyColumn, 18, 0, 0});
  std::string owner, table = name;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    owner = name.substr(0, dot);
    table = name.substr(dot + 1);
  }
  std::string quote = c->quote;
  std::string sql;
  const int srid = haveCoordSys ? SridOfCoordSys(cs) : 0;
  if (oracle) sql = BuildOracleCreateTable(owner, table, columns, quote.empty() ? "\"" : quote);
  else if (postgis || IsPostgresConnection(c)) sql = BuildPostgisCreateTable(owner, table, columns, srid);
  else if (sqlite) sql = BuildSqliteCreateTable(table, columns);
  else if (sqlServer) sql = BuildSqlServerCreateTable(owner.empty() ? "dbo" : owner, table, columns, quote);
  else if (access) sql = BuildAccessCreateTable(table, columns, quote);
  else if (informix) sql = BuildInformixCreateTable(owner, table, columns, quote);
  else sql = BuildSqliteCreateTable(table, columns);
  ServerStatement *s = ServerExecute(c, sql.c_str());
  if (!s) return 0;
  ServerCloseStatement(c, s);
  if (oracle && !objectColumn.empty()) {
    // The layer's metadata row and its spatial index; a table left without them could not
    // be searched, so it is dropped again.
    CoordSys layerCs = cs;
    if (!haveCoordSys) SetDefaultLongLat(&layerCs);
    if (!RegisterOracleLayerMetadata(c, table, objectColumn, &layerCs) ||
        !CreateOracleSpatialIndex(c, owner, table, objectColumn)) {
      SavedErrors saved{};
      SaveErrors(&saved);
      DropOracleTable(c, owner, table);
      RestoreErrors(&saved);
      return 0;
    }
    return 1;
  }
  if (postgis && !objectColumn.empty()) {
    // The object column is indexed so that window searches of the table use the index.
    const std::string index = PostgisSpatialIndexText(owner, table, objectColumn);
    s = ServerExecute(c, index.c_str());
    if (!s) return 0;
    ServerCloseStatement(c, s);
  }
  return 1;
}

}  // namespace cv

// Server kinds: what sits behind a new connection. The driver reports the DBMS name
// ("PostgreSQL", "SQLite"); a probe then tells a PostgreSQL database with the PostGIS
// extension from one without it. Probes that fail are how a kind is ruled out: their
// messages are taken off the error stack again.
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "servers/oracle/oracle_spatial.h"

namespace cv {

namespace {

// The first column of the first row of a query as text; false when the query fails or
// gives no row. Nothing it posts stays on the error stack.
bool ProbeText(DbmsConnection *c, const char *sql, std::string *out) {
  SavedErrors saved{};
  SaveErrors(&saved);
  ServerStatement *s = ServerExecuteFew(c, sql);
  bool ok = false;
  if (s) {
    Value v{};
    if (ServerFetch(c, s, -1) && !IsStatementAtEnd(s) && GetFetchedColumnValue(c, s, &v, 1)) {
      char text[256] = "";
      ValueToText(&v, text, sizeof text, -1);
      *out = text;
      ok = true;
    }
    FreeValue(&v);
    ServerCloseStatement(c, s);
  }
  RestoreErrors(&saved);
  return ok;
}

void Copy(char *out, std::size_t size, const std::string &text) {
  std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// PostgreSQL: PostGIS answers its version function only where the extension is made
// in the database. (The version is read as a cast, a value that is no column of a table:
// PostgreSQL's driver describes a table's column by reading the catalog first, two
// statements more on every connection.)
void DetectPostgis(DbmsConnection *c) {
  if (!IsPostgresConnection(c)) return;
  std::string version;
  if (!ProbeText(c, "SELECT extversion::varchar FROM pg_catalog.pg_extension WHERE extname = 'postgis'", &version))
    return;
  Copy(c->extensionName, sizeof c->extensionName, "PostGIS");
  Copy(c->extensionVersion, sizeof c->extensionVersion, version);
}

}  // namespace

bool IsPostgresConnection(const DbmsConnection *c) {
  return c && StringsEqualNoCaseN(c->dbmsName, "PostgreSQL", 10);
}

bool IsPostgisConnection(const DbmsConnection *c) {
  return IsPostgresConnection(c) && std::strcmp(c->extensionName, "PostGIS") == 0;
}

bool IsSqliteConnection(const DbmsConnection *c) {
  return c && StringsEqualNoCaseN(c->dbmsName, "SQLite", 6);
}

void InitConnectionSettings(DbmsConnection *c) {
  c->extensionName[0] = '\0';
  c->extensionVersion[0] = '\0';
  c->extensionLevel = 0;
  DetectPostgis(c);
  DetectOracleSpatial(c);
}

}  // namespace cv

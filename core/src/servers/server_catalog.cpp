// The server's catalog through the driver: the owners (schemas), the tables of an owner,
// the columns of a table and its key columns. The walks go through the driver's three
// iteration entries (phase 1 begins, 2 gives the next, 3 ends); a driver failure posts
// the driver's message, an end without one is simply the end.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "servers/server_text_charset.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kNameSize = 129;
constexpr int kKeyEntrySize = 132;
constexpr int kKeyEntries = 10;

// Runs a walk to its end; the driver is told to end it whatever happened.
template <typename Step, typename End>
bool Walk(DbmsConnection *c, Step step, End end) {
  c->messageId = 0;
  for (int phase = 1;; phase = 2) {
    if (!step(phase)) break;
  }
  bool failed = c->messageId != 0;
  if (failed) PostServerError(c);
  // Ending never fails for the program: whatever it says, the walk is over.
  std::uint16_t id = c->messageId;
  end();
  c->messageId = id;
  return !failed;
}

}  // namespace

bool ListServerOwners(DbmsConnection *c, std::vector<std::string> *owners) {
  owners->clear();
  char name[kNameSize];
  return Walk(
      c,
      [&](int phase) {
        name[0] = '\0';
        if (!CV_SERVER_CALL(c, SrvIterateOwners, c, phase, name, sizeof name)) return false;
        owners->push_back(ServerTextIn(name));
        return true;
      },
      [&] { CV_SERVER_CALL(c, SrvIterateOwners, c, 3, name, sizeof name); });
}

bool ListServerTables(DbmsConnection *c, const std::string &owner, std::vector<std::string> *tables) {
  tables->clear();
  char name[kNameSize];
  const std::string serverOwner = ServerTextOut(owner.c_str());
  return Walk(
      c,
      [&](int phase) {
        name[0] = '\0';
        if (!CV_SERVER_CALL(c, SrvIterateTables, c, phase, serverOwner.c_str(), name, sizeof name)) return false;
        tables->push_back(ServerTextIn(name));
        return true;
      },
      [&] { CV_SERVER_CALL(c, SrvIterateTables, c, 3, serverOwner.c_str(), name, sizeof name); });
}

bool ListServerColumns(DbmsConnection *c, const std::string &owner, const std::string &table,
                       std::vector<ServerColumnDescription> *columns) {
  columns->clear();
  // The table goes to the driver as a qualified name between the server's quotes.
  std::string qualified, part;
  if (!owner.empty()) {
    if (!QuoteSqlIdentifier(c, owner, &part)) return false;
    qualified = part + ".";
  }
  if (!QuoteSqlIdentifier(c, table, &part)) return false;
  qualified = ServerTextOut((qualified + part).c_str());
  if (qualified.size() >= 512) return false;
  char buffer[513];
  return Walk(
      c,
      [&](int phase) {
        if (phase == 1) std::strcpy(buffer, qualified.c_str());
        std::int32_t type = 0, width = 0;
        if (!CV_SERVER_CALL(c, SrvIterateColumns, c, phase, buffer, &type, &width)) return false;
        columns->push_back({ServerTextIn(buffer), static_cast<std::uint8_t>(type), width});
        return true;
      },
      [&] { CV_SERVER_CALL(c, SrvIterateColumns, c, 3, buffer, nullptr, nullptr); });
}

namespace {

// The key columns of a PostgreSQL table named with its schema, in the key's order, read
// from the server's catalog in one small query (the driver's own catalog query joins six
// catalog tables: a few milliseconds on a new connection, at every Open Table of a live
// table). The table is found by its name as the server resolves it (to_regclass, which
// gives none for a table or schema that is not there), not by joining the catalog's lists
// of tables and schemas: a millisecond less on a new connection. False, with nothing
// posted, when the query fails.
bool ReadPostgresTableKey(DbmsConnection *c, const std::string &owner, const std::string &table,
                          std::vector<std::string> *keys) {
  // (Each part of the name between double quotes: taken exactly as it is.)
  const std::string qualified = QuoteNameWith("\"", owner) + "." + QuoteNameWith("\"", table);
  SavedErrors saved;
  SaveErrors(&saved);
  const std::string sql =
      "SELECT a.attname::text FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a ON "
      "a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) WHERE i.indrelid = pg_catalog.to_regclass(" +
      QuoteSqlText(c, qualified) +
      ") AND i.indisprimary AND NOT a.attisdropped ORDER BY array_position(i.indkey::int2[], a.attnum)";
  ServerStatement *st = ServerExecuteFew(c, sql);
  bool ok = st != nullptr;
  while (ok && (ok = ServerFetch(c, st, -1)) && !IsStatementAtEnd(st)) {
    Value name{};
    ok = GetFetchedColumnValue(c, st, &name, 1) && name.tag == kTagChar && GetValueString(&name);
    if (ok && keys->size() < static_cast<std::size_t>(kKeyEntries)) keys->push_back(GetValueString(&name));
    FreeValue(&name);
  }
  if (st) ServerCloseStatement(c, st);
  RestoreErrors(&saved);
  if (!ok) keys->clear();
  return ok;
}

}  // namespace

bool ReadServerTableKey(DbmsConnection *c, const std::string &owner, const std::string &table,
                        std::vector<std::string> *keys) {
  keys->clear();
  // (A table without a primary key of its own is the driver's to answer: it also takes the
  // index named after the table's key, "<table>_pkey", which a versioned table's view
  // keeps from the table it was made of.)
  if (!owner.empty() && IsPostgresConnection(c) && ReadPostgresTableKey(c, owner, table, keys) && !keys->empty())
    return true;
  keys->clear();
  std::vector<char> entries(kKeyEntrySize * kKeyEntries, '\0');
  int found = 0;
  const std::string serverOwner = ServerTextOut(owner.c_str()), serverTable = ServerTextOut(table.c_str());
  if (!CV_SERVER_CALL(c, SrvTableInfo, c, "", serverOwner.c_str(), serverTable.c_str(), entries.data(), &found)) {
    PostServerError(c);
    return false;
  }
  for (int i = 0; i < found && i < kKeyEntries; ++i) {
    const char *entry = entries.data() + i * kKeyEntrySize;
    keys->push_back(ServerTextIn(std::string(entry, strnlen(entry, kKeyEntrySize)).c_str()));
  }
  return true;
}

}  // namespace cv

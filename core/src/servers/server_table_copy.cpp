// Commit Table t As "path" Type ODBC Connection n Table "server table", then any of, in
// any order: ConvertDateTime On | Off | Interactive; KeyColumn name | KeyColumn Off;
// ObjectColumn name | ObjectColumn (x, y); Symbol ...; LineStyle Pen ...; RegionStyle Pen ... Brush ...;
// Register [Cache On | Off]. The table's columns and rows as it gives them (a query's own)
// are written into a new table on the server, which is then linked (kept in path) so that
// it opens, edits and saves like any linked table, or, with Register, opened live from a
// table file written at path (its rows read from the server as they are asked for, kept
// in a cache unless Cache Off). The new server table's key is the KeyColumn: a SmallInt,
// Integer or LargeInt column of the table of that name, or a new one numbered by the
// server (SF_MEMBER without the clause, when the table has no column of that name: one
// it has is the key whatever its type); KeyColumn Off makes a table without a key, whose
// linked copy is read-only (its edits could not find their rows). A table with objects
// keeps them in a geometry column of the server's own kind named by ObjectColumn ("geom"
// without it), or, with ObjectColumn (x, y), its points in two number columns (another
// kind of object is refused), and is made mappable in the map catalog, whose row takes
// the styles given (the current styles where none is). A server table of that name that exists already is
// refused (1940) and nothing is made, unless a copy of ours that was killed before its
// local table was made left it (its comment tells, on PostgreSQL; on SQLite a row of a
// small table of ours that names the copies being made): that one is replaced. Every
// clause is checked before anything goes to the server, and the copy is whole or absent:
// the server's part is one transaction, and a local half that cannot be made takes the
// server table back.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "render/style_records.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/process_liveness.h"
#include "dialogs/progress_meter.h"
#include "tables/edits/row_edit.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/server_row_values.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/map_catalog.h"
#include "objects/object_record.h"
#include "coordsys/coordsys.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "tables/sources/table_source.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr const char *kKeyColumn = "SF_MEMBER";
constexpr int kRowsPerInsert = 200;

struct ServerCopyRequest {
  std::int32_t connection = 0;
  std::string table;
  int convertDateTime = 1;
  bool leftover = false;  // the server table is one a killed copy left: it is replaced
  std::string keyColumn = kKeyColumn;  // empty: KeyColumn Off
  bool keyGiven = false;               // by a KeyColumn clause
  std::string objectColumn;            // empty: the geometry's own default name
  std::string xColumn, yColumn;        // ObjectColumn (x, y): points kept as two numbers
  StyleSet styles{};                   // the catalog row's default styles
  bool registered = false;             // Register: opened live, not linked
  bool cache = true;
};

void SplitName(const std::string &name, std::string *owner, std::string *table) {
  std::size_t dot = name.rfind('.');
  *owner = dot == std::string::npos ? "" : name.substr(0, dot);
  *table = dot == std::string::npos ? name : name.substr(dot + 1);
}

DbmsConnection *NumberedConnection(std::int32_t number) {
  DbmsConnection *c = StatementConnection(number);
  return c && CheckConnectionHandle(GetDbmsLayer(), c) ? c : nullptr;
}

// The comment a server table carries while a copy makes it: the copy's host, process and
// local file.
constexpr const char *kCopyMarkerLead = "Corvane copy being made: host ";

std::string HostName() {
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0) return "";
  return host;
}

std::string CopyMarker(const char *tabPath) {
  const std::string host = HostName();
  if (host.empty() || host.find(' ') != std::string::npos) return "";
  std::string full = tabPath ? tabPath : "";
  if (full.empty()) return "";
  if (full[0] != '/') {
    char folder[kMaxPath] = "";
    if (!GetCurrentDirectorySlash(folder)) return "";
    full = folder + full;
  }
  return std::string(kCopyMarkerLead) + host + " process " + std::to_string(::getpid()) + " file " + full;
}

// SQLite keeps no comments on tables: the copies being made are named in a small table of
// ours beside them, a row per copy (the server table's name as the statement gave it, and
// the marker). Its row goes in the transaction that makes the copy's table and is taken
// out once the local half is made; the table goes with its last row.
constexpr const char *kSqliteCopiesTable = "corvane_copies_being_made";

// The first column of the first row the query answers ("" when none, or when it fails:
// its errors are not kept).
std::string FirstValue(DbmsConnection *c, const std::string &sql) {
  SavedErrors saved;
  SaveErrors(&saved);
  std::string value;
  if (ServerStatement *s = ServerExecute(c, sql.c_str())) {
    if (ServerFetch(c, s, -1) && !s->atEnd && s->columns && s->columns[0].length > 0 && s->columns[0].data)
      value.assign(s->columns[0].data, static_cast<std::size_t>(s->columns[0].length));
    ServerCloseStatement(c, s);
  }
  RestoreErrors(&saved);
  return value;
}

// The marker a copy left on the server table: its comment (PostgreSQL), its row of the
// copies' table (SQLite).
std::string CopyMarkerOf(DbmsConnection *c, const std::string &table) {
  if (IsPostgresConnection(c))
    return FirstValue(c, "SELECT obj_description(to_regclass(" + QuoteSqlText(c, table) + "), 'pg_class')");
  if (IsSqliteConnection(c))
    return FirstValue(c, std::string("SELECT maker FROM ") + kSqliteCopiesTable +
                             " WHERE name = " + QuoteSqlText(c, table));
  return "";
}

bool Execute(DbmsConnection *c, const std::string &sql);

// The marker put on the copy's new table, in the copy's transaction.
bool MarkCopy(DbmsConnection *c, const std::string &quotedName, const std::string &table, const std::string &marker) {
  if (marker.empty()) return true;
  if (IsPostgresConnection(c)) return Execute(c, "COMMENT ON TABLE " + quotedName + " IS " + QuoteSqlText(c, marker));
  return Execute(c, std::string("CREATE TABLE IF NOT EXISTS ") + kSqliteCopiesTable +
                        " (name text PRIMARY KEY, maker text NOT NULL)") &&
         Execute(c, std::string("INSERT OR REPLACE INTO ") + kSqliteCopiesTable + " (name, maker) VALUES (" +
                        QuoteSqlText(c, table) + ", " + QuoteSqlText(c, marker) + ")");
}

// The marker taken off once the copy is whole (or its server table taken back).
void UnmarkCopy(DbmsConnection *c, const std::string &quotedName, const std::string &table, const std::string &marker) {
  if (marker.empty()) return;
  SavedErrors saved;
  SaveErrors(&saved);
  if (IsPostgresConnection(c)) {
    Execute(c, "COMMENT ON TABLE " + quotedName + " IS NULL");
  } else if (Execute(c, std::string("DELETE FROM ") + kSqliteCopiesTable + " WHERE name = " + QuoteSqlText(c, table)) &&
             FirstValue(c, std::string("SELECT CASE WHEN EXISTS (SELECT 1 FROM ") + kSqliteCopiesTable +
                               ") THEN 'some' ELSE 'none' END") == "none") {
    Execute(c, std::string("DROP TABLE ") + kSqliteCopiesTable);
  }
  RestoreErrors(&saved);
}

// Whether the server table is one a copy of this host made and left when it was killed
// before its local table was made: its marker names a process that no longer runs and a
// file that holds no table.
bool LeftByAKilledCopy(DbmsConnection *c, const std::string &table) {
  if (!IsPostgresConnection(c) && !IsSqliteConnection(c)) return false;
  const std::string comment = CopyMarkerOf(c, table);
  const std::string lead = std::string(kCopyMarkerLead) + HostName() + " process ";
  if (comment.compare(0, lead.size(), lead) != 0) return false;
  char *end = nullptr;
  const long pid = std::strtol(comment.c_str() + lead.size(), &end, 10);
  if (pid <= 0 || !end || std::strncmp(end, " file ", 6) != 0) return false;
  const std::string file = end + 6;
  if (pid == static_cast<long>(::getpid()) || ProcessRuns(pid)) return false;
  return CheckFileAccess(file.c_str(), 0) != 0;
}

bool ReadName(std::string *out) {
  char name[32] = "";
  if (!ParseNameClause(name)) return false;
  *out = name;
  return true;
}

// One clause after the server table's name at the token: 1 read, 0 none stands there,
// -1 it failed (its message posted).
int ParseCopyClause(ServerCopyRequest *request) {
  if (IsKeyword(kKwConvertdatetime)) {
    NextToken();
    if (IsKeyword(kKwOn)) request->convertDateTime = 1;
    else if (IsKeyword(kKwOff)) request->convertDateTime = 2;
    else if (IsKeyword(kKwInteractive)) request->convertDateTime = 0;
    else return ExpectKeyword(kKwOn) ? 1 : -1;
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwKeycolumn)) {
    NextToken();
    request->keyGiven = true;
    if (IsKeyword(kKwOff)) {
      NextToken();
      request->keyColumn.clear();
      return 1;
    }
    return ReadName(&request->keyColumn) ? 1 : -1;
  }
  if (IsKeyword(kKwObjectcolumn)) {
    NextToken();
    request->objectColumn.clear();
    request->xColumn.clear();
    request->yColumn.clear();
    if (!IsKeyword(kKwOpenParen)) return ReadName(&request->objectColumn) ? 1 : -1;
    NextToken();
    return ReadName(&request->xColumn) && ExpectKeyword(kKwComma) && ReadName(&request->yColumn) &&
                   ExpectKeyword(kKwCloseParen)
               ? 1
               : -1;
  }
  if (IsKeyword(kKwSymbol)) return ParseSymbolClause(&request->styles.symbol) ? 1 : -1;
  if (IsKeyword(kKwLinestyle)) {
    NextToken();
    return ParsePenClause(&request->styles.linePen) ? 1 : -1;
  }
  if (IsKeyword(kKwRegionstyle)) {
    NextToken();
    if (!ParsePenClause(&request->styles.borderPen)) return -1;
    return ParseBrushClause(&request->styles.brush) ? 1 : -1;
  }
  if (IsKeyword(kKwRegister)) {
    NextToken();
    request->registered = true;
    return 1;
  }
  if (IsKeyword(kKwCache)) {
    NextToken();
    if (IsKeyword(kKwOff)) request->cache = false;
    else if (IsKeyword(kKwOn)) request->cache = true;
    else return ExpectKeyword(kKwOn) ? 1 : -1;
    NextToken();
    return 1;
  }
  return 0;
}

int ParseServerCopy(void **out) {
  auto *request = new ServerCopyRequest;
  *out = request;
  request->styles = CurrentStyles();
  if (!ExpectKeyword(kKwConnection)) return 0;
  if (!ParseLongClause(&request->connection)) return 0;
  if (!ExpectKeyword(kKwTable)) return 0;
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return 0;
  request->table = text ? text : "";
  if (text) ffree2(&text);
  for (;;) {
    const int read = ParseCopyClause(request);
    if (read < 0) return 0;
    if (read == 0) break;
  }
  // A live table finds its rows by their key; one without a key is only linked.
  if (request->registered && request->keyColumn.empty()) {
    PostError(4, kMsgServerCopyLiveNeedsKey, nullptr, nullptr);
    return 0;
  }
  // The columns the clauses name must differ.
  const std::string *named[] = {&request->keyColumn, &request->objectColumn, &request->xColumn, &request->yColumn};
  for (std::size_t i = 1; i < 4; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (!named[i]->empty() && StringsEqualNoCase(named[i]->c_str(), named[j]->c_str())) {
        PostError(4, kMsgServerCopyColumnTwice, named[i]->c_str(), nullptr);
        return 0;
      }
  if (IsCompileMode()) return 1;
  DbmsConnection *c = NumberedConnection(request->connection);
  if (!c) return 0;
  std::string owner, table;
  SplitName(request->table, &owner, &table);
  if (table.empty()) {
    PostError(4, kMsgServerNoQuery, nullptr, nullptr);
    return 0;
  }
  SavedErrors saved;
  SaveErrors(&saved);
  const bool exists = ServerTableExists(c, owner.empty() ? nullptr : owner.c_str(), table.c_str());
  RestoreErrors(&saved);
  if (exists && !(request->leftover = LeftByAKilledCopy(c, request->table))) {
    ClearErrors();
    PostError(4, kMsgServerTableExists, request->table.c_str(), nullptr);
    return 0;
  }
  return 1;
}

void FreeServerCopy(void *request) { delete static_cast<ServerCopyRequest *>(request); }

// The server's name of a column type.
std::string ServerType(const DbmsConnection *c, const FieldDef &f) {
  const bool lite = IsSqliteConnection(c);
  switch (f.type) {
    case kTagChar:
    case kTagFixedChar: return "varchar(" + std::to_string(f.width < 1 ? 1 : f.width) + ")";
    case kTagInteger: return "integer";
    case kTagSmallInt: return "smallint";
    case kTagLargeInt: return "bigint";
    case kTagFloat: return lite ? "real" : "double precision";
    case kTagDecimal: return "numeric(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case kTagDate: return "date";
    case kTagLogical: return lite ? "integer" : "boolean";
    case kTagDateTime: return "timestamp";
    case kTagTime: return "time";
    default: return "";
  }
}

bool Execute(DbmsConnection *c, const std::string &sql) {
  ServerStatement *s = ServerExecute(c, sql.c_str());
  if (!s) return false;
  ServerCloseStatement(c, s);
  return true;
}

// A column of the copy: the table's result column (a query's own columns, not its base
// table's), named as a copy of the table would name it.
struct CopyColumn {
  FieldDef field{};
  const ExpressionCode *code = nullptr;
};

bool CopyColumns(TableRecord *t, std::vector<CopyColumn> *out) {
  const TableStorage *base = t->memberCount > 0 ? t->members[0] : nullptr;
  MemHandle names = nullptr;
  std::vector<int> renamed;
  out->resize(static_cast<std::size_t>(t->columnCount));
  for (int i = 0; i < t->columnCount; ++i) {
    CopyColumn &c = (*out)[static_cast<std::size_t>(i)];
    const ColumnInfo &info = t->columns[i];
    MakeColumnName(t, i, c.field.name, sizeof c.field.name);
    if (!StringsEqual(c.field.name, info.name)) renamed.push_back(i);
    c.field.type = info.type;
    c.field.width = info.width;
    c.field.decimals = info.decimals;
    // A base table's columns keep their fields' own widths.
    if (base && t->storageClass == kClassBase && i < base->fieldCount) {
      c.field.width = base->fields[i].width;
      c.field.decimals = base->fields[i].decimals;
    }
    c.code = static_cast<const ExpressionCode *>(info.code);
  }
  if (!renamed.empty()) {
    for (int i = 0; i < t->columnCount; ++i)
      if (std::find(renamed.begin(), renamed.end(), i) == renamed.end())
        NameListAdd(&names, (*out)[static_cast<std::size_t>(i)].field.name, nullptr, 0, 0);
    for (int i : renamed) {
      FieldDef &f = (*out)[static_cast<std::size_t>(i)].field;
      strcpyn(f.name, t->columns[i].name, sizeof f.name);
      MakeValidColumnName(f.name, &names);
    }
    ffree2(&names);
  }
  return true;
}

// The tuple of the table's current row ("(v1, v2, ...", without its closing parenthesis).
bool RowTuple(const DbmsConnection *c, const std::vector<CopyColumn> &columns, std::string *tuple) {
  tuple->clear();
  for (const CopyColumn &column : columns) {
    Value v{};
    std::string literal;
    const bool ok = column.code && EvaluateExpression(column.code, &v) && SqlValueText(c, v, &literal);
    FreeValue(&v);
    if (!ok) return false;
    *tuple += (tuple->empty() ? "(" : ", ") + literal;
  }
  if (tuple->empty()) *tuple = "(";
  return true;
}

int CopyToServer(TableRecord *t, void *data, const char *tabPath) {
  auto *request = static_cast<ServerCopyRequest *>(data);
  for (int m = 0; m < t->memberCount; ++m) {
    const TableStorage *s = t->members[m];
    if (!s || s->editStore || s->dbmsLinked) {
      // The copy is of the saved rows of the tables it reads: unsaved edits (and a server
      // table's own rows) would be left behind.
      PostError(4, kMsgTableNotUsable, t->name, nullptr);
      return 0;
    }
  }
  if (t->columnCount < 1) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  DbmsConnection *c = NumberedConnection(request->connection);
  if (!c) return 0;
  // The local file the link keeps is checked before anything goes to the server: a copy
  // the link would then refuse is never made.
  {
    char alias[kTableNameSize] = "";
    TableNameFromPath(tabPath, alias);
    std::string file = tabPath;
    if (!LinkedTableFileFree(alias, &file)) return 0;
  }
  std::string owner, table, name, part;
  SplitName(request->table, &owner, &table);
  if (!owner.empty()) {
    if (!QuoteSqlIdentifier(c, owner, &part)) return 0;
    name = part + ".";
  }
  if (!QuoteSqlIdentifier(c, table, &part)) return 0;
  name += part;
  std::vector<CopyColumn> copyColumns;
  if (!CopyColumns(t, &copyColumns)) return 0;
  const bool keyed = !request->keyColumn.empty();
  bool ownKey = false;
  std::string columns, names, key;
  if (keyed && !QuoteSqlIdentifier(c, request->keyColumn, &key)) return 0;
  for (const CopyColumn &column : copyColumns) {
    const FieldDef &f = column.field;
    std::string quoted, type = ServerType(c, f);
    if (!QuoteSqlIdentifier(c, f.name, &quoted)) return 0;
    if (type.empty()) {
      PostError(4, kMsgTableNotUsable, t->name, nullptr);
      return 0;
    }
    if (keyed && StringsEqualNoCase(f.name, request->keyColumn.c_str())) {
      // A column of the table named as the key must number the rows (a table's own
      // SF_MEMBER column, without the clause, is its key as it is).
      if (request->keyGiven && f.type != kTagSmallInt && f.type != kTagInteger && f.type != kTagLargeInt) {
        PostError(4, kMsgServerCopyKeyType, f.name, nullptr);
        return 0;
      }
      ownKey = true;
      type += " PRIMARY KEY";
    }
    for (const std::string *own : {&request->objectColumn, &request->xColumn, &request->yColumn})
      if (!own->empty() && StringsEqualNoCase(f.name, own->c_str())) {
        PostError(4, kMsgServerCopyObjectColumnTaken, f.name, nullptr);
        return 0;
      }
    columns += (columns.empty() ? "" : ", ") + quoted + " " + type;
    names += (names.empty() ? "" : ", ") + quoted;
  }
  // The objects go into a geometry column of the server's own kind.
  CoordSys cs{};
  CopiedGeometry geometry;
  if (!request->objectColumn.empty()) geometry.column = request->objectColumn;
  std::string geometryColumn;
  const bool withObjects = t->objectMember && GetTableCoordSys(t, &cs);
  // Or, with ObjectColumn (x, y), points in two number columns.
  const bool xy = withObjects && !request->xColumn.empty();
  std::string xColumn, yColumn;
  if (xy) {
    if (!QuoteSqlIdentifier(c, request->xColumn, &xColumn) || !QuoteSqlIdentifier(c, request->yColumn, &yColumn))
      return 0;
    const std::string number = IsSqliteConnection(c) ? " real" : " double precision";
    columns += (columns.empty() ? "" : ", ") + xColumn + number + ", " + yColumn + number;
  } else if (withObjects) {
    std::string definition;
    if (!CopiedGeometryColumn(c, cs, &geometry, &definition)) return 0;
    if (!definition.empty()) {
      if (!QuoteSqlIdentifier(c, geometry.column, &geometryColumn)) return 0;
      columns += (columns.empty() ? "" : ", ") + definition;
    }
  }
  const bool catalogued = xy || !geometryColumn.empty();
  if (keyed && !ownKey) {
    columns = key + (IsSqliteConnection(c) ? " integer PRIMARY KEY" : " integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY") +
              (columns.empty() ? "" : ", ") + columns;
  }
  if (IsInServerTransaction(c)) {
    // Ending the copy's transaction would end the one a program began.
    PostError(4, kMsgLinkNotSaveable, t->name, "its connection has a transaction open: commit or roll it back first");
    return 0;
  }
  if (!ServerBeginTransaction(c)) return 0;
  bool ok = true;
  // A table a copy of ours left when it was killed before its local half was made goes
  // first, in the same transaction (with its catalog row).
  if (request->leftover) {
    // Its catalog row is ours to remove, not a refusal: the check's notice is not kept.
    SavedErrors saved;
    SaveErrors(&saved);
    const bool listed = MapCatalogNames(c, owner, table);
    RestoreErrors(&saved);
    if (listed) ok = DeleteMapCatalogRow(c, owner, table) != 0;
    ok = ok && Execute(c, "DROP TABLE " + name);
  }
  ok = ok && Execute(c, "CREATE TABLE " + name + " (" + columns + ")");
  // Until its local half is made, the table says which copy makes it, so that a later copy
  // of the same name knows a table whose maker was killed on the way.
  const std::string marker =
      IsPostgresConnection(c) || IsSqliteConnection(c) ? CopyMarker(tabPath) : std::string();
  if (ok) ok = MarkCopy(c, name, request->table, marker);
  // A table the map catalog names already is refused before any row goes: the catalog row
  // it would be given at the end could not be made.
  if (ok && catalogued) ok = !MapCatalogNames(c, owner, table);
  DblRect bounds{0, 0, 0, 0};
  bool haveBounds = false;
  int objectMask = 0;
  const std::string objectNames = xy ? xColumn + ", " + yColumn : geometryColumn;
  const std::string insertNames = names + (objectNames.empty() ? "" : (names.empty() ? "" : ", ") + objectNames);
  if (ok) {
    // The rows as the table gives them (a query's rows through its base tables).
    SavedRow saved{};
    SaveCurrentRow(&saved, t);
    const std::int32_t rows = GetTableRowCount(t);
    std::string values;
    int pending = 0;
    auto flush = [&]() {
      if (pending == 0) return true;
      bool sent = Execute(c, "INSERT INTO " + name + " (" + insertNames + ") VALUES " + values);
      values.clear();
      pending = 0;
      return sent;
    };
    for (std::int32_t r = 1; ok && r <= rows; ++r) {
      if (r % 256 == 0 && PollUserBreak()) {
        PostError(4, kMsgOperationCancelled, nullptr, nullptr);
        ok = false;
        break;
      }
      if (!FetchRow(t, kFetchRow, r)) {
        if (GetLastErrorCode()) ok = false;
        continue;  // a deleted row
      }
      std::string tuple;
      if (!RowTuple(c, copyColumns, &tuple)) {
        if (!GetErrorCode()) PostError(4, kMsgTableNotUsable, t->name, nullptr);
        ok = false;
        break;
      }
      if (catalogued) {
        // The row's object as its geometry (NULL for a row without one).
        ObjectHandle object = nullptr;
        char typeName[64];
        const bool has = GetRowObjectTypeName(t, typeName, sizeof typeName, &object) && object &&
                         object->type != kObjNone;
        std::string literal;
        if (xy) {
          // X and Y columns keep points only: another object cannot be copied into them.
          if (has && object->type != kObjPoint) {
            PostError(4, kMsgServerCopyNotPoint, std::to_string(r).c_str(), nullptr);
            ok = false;
          } else if (has) {
            DblRect at{0, 0, 0, 0};
            IntRectToCoords(&object->mbr, &at, &cs);
            char text[80];
            std::snprintf(text, sizeof text, "%.17g, %.17g", at.x1, at.y1);
            literal = text;
          } else {
            literal = "NULL, NULL";
          }
        } else {
          ok = CopiedGeometryValue(geometry, has ? object : nullptr, cs, &literal);
        }
        if (!ok && !GetErrorCode()) PostError(4, kMsgTableNotUsable, t->name, nullptr);
        tuple += ", " + literal;
        if (ok && has) {
          DblRect b{0, 0, 0, 0};
          IntRectToCoords(&object->mbr, &b, &cs);
          if (!haveBounds) bounds = b;
          else bounds = DblRect{std::min(bounds.x1, b.x1), std::min(bounds.y1, b.y1), std::max(bounds.x2, b.x2),
                                std::max(bounds.y2, b.y2)};
          haveBounds = true;
          const int cls = ObjectCountClass(object->type);
          objectMask |= cls == 0 ? 1 : cls == 1 ? 2 : cls == 2 ? 4 : 8;
        }
        FreeObject(&object);
      }
      values += (values.empty() ? "" : ", ") + tuple + ")";
      if (ok && ++pending == kRowsPerInsert) ok = flush();
    }
    if (ok) ok = flush();
    RestoreCurrentRow(&saved);
  }
  // The table becomes mappable in the same transaction: its catalog row and its index.
  if (ok && xy) ok = RegisterCopiedPoints(c, owner, table, request->xColumn, request->yColumn, cs, bounds, request->styles);
  else if (ok && !geometryColumn.empty())
    ok = RegisterCopiedGeometry(c, geometry, owner, table, cs, bounds, objectMask ? objectMask : 8, request->styles);
  // The last moment a stop takes the copy back; a stop says so, whatever server statement
  // it cut short.
  if (PollUserBreak()) {
    ClearErrors();
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    ok = false;
  }
  if (!ok) {
    ServerRollback(c);
    return 0;
  }
  if (!ServerCommit(c)) return 0;
  // The new server table, linked under the file's name (or opened live from it).
  LinkTableRequest r;
  // In the order of the key the rows were numbered with: a server keeps no order of its
  // own (PostgreSQL moves long rows to later pages), and the copy's rows must stay the
  // rows they were.
  const bool generatedKey = keyed && !ownKey;
  r.query = "SELECT " + (generatedKey ? key + (names.empty() ? "" : ", ") : std::string()) + names + " FROM " + name;
  if (generatedKey) r.query += " ORDER BY " + key;
  r.connectionString = c->connectionString;
  r.toolkit = c->toolkit;
  // Without a key the link's edits could not find their rows on the server.
  r.readOnly = !keyed;
  char alias[kTableNameSize] = "";
  TableNameFromPath(tabPath, alias);
  r.alias = alias;
  r.file = tabPath;
  bool opened = false;
  if (request->registered) {
    // A live table reads the server's rows as they are asked for: its objects come
    // through the catalog row, its key through the server.
    const std::string live = "SELECT * FROM " + name;
    if (WriteLiveServerTableFile(live, c, request->cache, tabPath)) {
      opened = OpenTableByFile(tabPath, alias, 0, 0, 0, 0) != 0;
      if (!opened) {
        SavedErrors kept;
        SaveErrors(&kept);
        RemoveFile(tabPath);
        RestoreErrors(&kept);
      }
    }
  } else {
    opened = LinkServerTable(r);
  }
  if (opened) {
    // The table is whole on both sides: it is no longer a copy being made.
    UnmarkCopy(c, name, request->table, marker);
    return 1;
  }
  // The copy is whole or absent: a server table that could not be linked (its file cannot
  // be made, its name is in use, the run is ending) is taken off the server again, with
  // its catalog row.
  SavedErrors saved;
  SaveErrors(&saved);
  if (ServerBeginTransaction(c)) {
    // The catalog row first: it is found by the table's schema while the table is there.
    bool dropped = !catalogued || DeleteMapCatalogRow(c, owner, table) != 0;
    dropped = dropped && Execute(c, "DROP TABLE " + name);
    if (dropped) ServerCommit(c);
    else ServerRollback(c);
    if (dropped && IsSqliteConnection(c)) UnmarkCopy(c, name, request->table, marker);
  }
  RestoreErrors(&saved);
  return 0;
}

}  // namespace

void InstallServerTableCopy() {
  RemoteSaverHooks h = GetRemoteSaverHooks();
  h.parseServerCopy = ParseServerCopy;
  h.copyToServer = CopyToServer;
  h.freeServerCopy = FreeServerCopy;
  SetRemoteSaverHooks(h);
}

}  // namespace cv

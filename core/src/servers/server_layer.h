// The remote-database layer: the server drivers loaded from the program's folder, the
// connections made through them, and the statements run on those connections. The
// records are those of server_driver_abi.h, shared with the drivers. Connections and
// statements are numbered; the Server statements and functions of the language address
// them by number. Failures post their messages (the driver's own message id and texts
// for a driver failure) and return null or 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/server_driver_abi.h"
#include "tables/formats/dbase/dbase_source.h"
#include "foundation/value.h"

namespace cv {

enum : unsigned {
  kResNoResultColumns = 3700,
  kResFetchState = 3703,
  kResNoDataSources = 3704,
  kResDriverFile = 6992,
  kResOracleDriverFile = 6996,
  kResScriptedDriverFile = 6993,
  kResToolkitDefaultWord = 6997,
  kResDefaultToolkit = 6998,
  kResLoginToolkit = 6999,
};

struct DbmsLayer {
  DbmsConnection *connections = nullptr;
  ServerStatement *statements = nullptr;
};

// --- Drivers ----------------------------------------------------------------------------
// Creates the layer and loads the drivers when it does not exist yet; false when no driver
// could be loaded (the layer is then not created, and the next request tries again).
bool InitDbmsLayer();
DbmsLayer *GetDbmsLayer();
// Closes every connection, unloads every driver and forgets the layer (shutdown, tests).
void UnloadServerDrivers();
int CountServerDrivers();
bool GetDriverName(int index, std::string *name);
bool IsServerDriverLoaded(const char *toolkit);
const void *const *GetDriverEntryTable(const char *toolkit);
// The data sources the named driver lists (958 without such a driver, 959 when it has none).
bool GetDriverSources(const char *toolkit, std::string *sources);
// The folder drivers are loaded from (the program's own by default); tests may point it
// elsewhere before the layer is made. Empty: the program's folder.
void SetServerDriverFolder(const std::string &folder);
// Posts the connection's driver message (its id and two texts), severity 4.
void PostServerError(const DbmsConnection *c);

// --- Connections ------------------------------------------------------------------------
DbmsConnection *ConnectServer(const char *toolkit, const char *connectionString);
DbmsConnection *FindConnection(DbmsLayer *layer, std::int32_t number);
bool CheckConnectionHandle(DbmsLayer *layer, const DbmsConnection *c);
// Whether an open live table reads and writes through the connection.
bool IsConnectionInUse(const DbmsConnection *c);
// The connection a statement names by number, or null with 1577 (no connections), 1578
// (no such number) or the handle check's error posted; the statements' own checks follow.
DbmsConnection *StatementConnection(std::int32_t number);
std::int32_t NextConnectionNumber(DbmsLayer *layer);
bool ServerDisconnect(DbmsConnection *c, bool checkInUse);
bool DisconnectServer(DbmsConnection *c, bool checkInUse);
bool ServerBeginTransaction(DbmsConnection *c);
bool ServerCommit(DbmsConnection *c);
bool ServerRollback(DbmsConnection *c);
// A transaction begun on the connection and not yet committed or rolled back.
bool IsInServerTransaction(const DbmsConnection *c);
// The connection string with its password items (PWD, UPWD, PASSWORD and the like) left
// out: the only form of it that is ever shown, stored or written.
std::string ConnectionStringWithoutPasswords(const std::string &text);
bool IsPasswordItemKey(const std::string &key);
// The first item of a connection string that names a file for the driver manager (a
// driver library by its path, a DSN file read or written: Driver=/path, FileDSN, SaveFile),
// without passwords; "" when none does. A string read from a table's files may not name
// one: opening a file would load the code or write the file it chose.
std::string ConnectionFileItem(const std::string &text);

// --- The login prompt ------------------------------------------------------------------------
// The parts of a connection string the login prompt and dialog 7230 ask for, and the
// string they leave. Holds a password: wiped (WipeConnectionParts) when done with.
struct ConnectionParts {
  std::uint16_t ok;
  char server[32];
  char user[128];
  char password[128];
  char connectionString[1026];
};
// The SRVR=, UID= and PWD= pieces of a string (case ignored; a later piece wins).
void ParseConnectionString(const std::string &text, ConnectionParts *parts);
void WipeConnectionParts(ConnectionParts *parts);
// Dialog 7230 on the record: server, user and password; on OK the record's connection
// string is "SRVR=...;UID=...;PWD=...;". False when cancelled.
bool RunConnectionStringDialog(ConnectionParts *parts);
// The login prompt of a failed connect: dialog 7230 filled from the string; on OK the
// record's connection string is the given one with the user's server, user and password.
bool RunServerLoginDialog(const std::string &connectionString, ConnectionParts *parts);

// --- Server kinds -------------------------------------------------------------------------
// Runs the classifiers on a new connection: PostgreSQL with or without PostGIS, SQLite.
void InitConnectionSettings(DbmsConnection *c);
bool IsPostgresConnection(const DbmsConnection *c);
bool IsPostgisConnection(const DbmsConnection *c);
bool IsSqliteConnection(const DbmsConnection *c);

// --- Statements ---------------------------------------------------------------------------
ServerStatement *GetStatementRecord(DbmsLayer *layer, DbmsConnection *c, std::int32_t number);
bool CheckStatementHandle(DbmsLayer *layer, const ServerStatement *s);
void FreeStatementRecord(DbmsLayer *layer, ServerStatement *s);
ServerStatement *ServerExecute(DbmsConnection *c, const char *sql);
// The rows a statement of a few rows may give: as many as the PostgreSQL driver fetches at
// once through its cursor.
constexpr std::int32_t kServerFewRows = 10000;
// A query whose rows are known to be few (at most kServerFewRows) read in one exchange with
// the server: PostgreSQL's driver reads a query through a cursor of its own (a transaction
// begun, the cursor declared and fetched from, then closed and the transaction ended: two
// exchanges), and runs a text that does not begin with a query as it is, reading its rows
// whole, in the transaction open on the connection if there is one. Elsewhere the same as
// ServerExecute.
ServerStatement *ServerExecuteFew(DbmsConnection *c, const std::string &sql);
// Directions: -1 next, -2 previous, -3 first, -4 last, n > 0 that row.
bool ServerFetch(DbmsConnection *c, ServerStatement *s, std::int32_t direction);
bool IsStatementAtEnd(const ServerStatement *s);
bool ServerCloseStatement(DbmsConnection *c, ServerStatement *s);
std::int32_t ServerNumColumns(DbmsConnection *c, ServerStatement *s);
std::string ServerColumnName(DbmsConnection *c, ServerStatement *s, int column);
std::string ServerColumnAlias(DbmsConnection *c, ServerStatement *s, int column);
std::uint8_t ServerColumnType(DbmsConnection *c, ServerStatement *s, int column);
// Message 960 naming the result column: its type is none a table's column can take.
void PostColumnTypeRefused(DbmsConnection *c, ServerStatement *s, int column);
std::int32_t ServerColumnWidth(DbmsConnection *c, ServerStatement *s, int column);
std::int32_t ServerColumnPrecision(DbmsConnection *c, ServerStatement *s, int column);
std::int32_t ServerColumnScale(DbmsConnection *c, ServerStatement *s, int column);
bool GetFetchedColumnValue(DbmsConnection *c, ServerStatement *s, Value *target, int column);
// A numeric column of the fetched row: *isNull for NULL (*out 0); false when it is no number.
bool GetFetchedColumnDouble(DbmsConnection *c, ServerStatement *s, int column, double *out, bool *isNull);
std::int32_t GetFetchedColumnLength(DbmsConnection *c, ServerStatement *s, int column);
// Two upper-case hexadecimal digits a byte; destination may be the source (in place).
void FormatBinaryAsHex(char *destination, const char *source, std::int32_t count);
bool ServerTableExists(DbmsConnection *c, const char *owner, const char *table);
// Fetch Into: the whole result into a new local table (the statement's fetch table). The
// last `objectColumns` result columns make no column: they carry the rows' objects.
bool BuildCreateTableForResult(DbmsConnection *c, ServerStatement *s, int objectColumns = 0);
bool FetchIntoTable(DbmsConnection *c, ServerStatement *s);

// The objects of appended rows: made from the result's last `columns` columns (from
// result column `first`); *out stays null for a row without one.
struct ServerRowObjects {
  int columns = 0;
  bool (*make)(void *context, DbmsConnection *c, ServerStatement *s, int first, struct ObjectRecord **out) = nullptr;
  void *context = nullptr;
};
// Appends the statement's remaining rows to the open table of that name (its columns in
// the order of the result's, and with objects each row's object), saved in parts; the
// rows copied so far stay on failure unless `keepOnFailure` is false (the caller drops
// the table then). A native table's 2 GiB data file limit is told by name, before any
// row is read where the driver counted the result's rows.
bool AppendServerRows(DbmsConnection *c, ServerStatement *s, const std::string &table,
                      const ServerRowObjects *objects = nullptr, bool keepOnFailure = true);

// --- Linked tables -------------------------------------------------------------------------
// Server Link Table: the query's rows copied into a new local table, with the link
// (connection string without passwords, toolkit, query) in its metadata.
struct LinkTableRequest {
  std::string query;
  std::string connectionString;
  std::string toolkit;
  std::string alias;
  std::string file;      // the .TAB path; empty: the default place
  bool readOnly = false;
  // A versioned server table read and saved in a workspace (empty: LIVE).
  bool versioned = false;
  std::string workspace;
  std::string parentWorkspace;
};
bool LinkServerTable(const LinkTableRequest &request);
// The .TAB of a live server table of the query on the connection (as Register Table ...
// Type ODBC writes it: the connection string without its passwords), written whole; false
// with the reason posted.
bool WriteLiveServerTableFile(const std::string &query, const DbmsConnection *c, bool cache, const char *tabPath);
// The .TAB path a link of the alias keeps its copy in (the file given, ".TAB" added when it
// has no extension, from the working folder when it is relative; the working folder's
// alias.TAB when none is given), when no open table has it, no table's file is there and
// its folder can take a table: else false, with the reason posted.
bool LinkedTableFileFree(const char *alias, std::string *file);
// A path as the working folder names it (a path that begins with "/" as it is).
std::string PathFromWorkingFolder(const std::string &path);
// The name a new table of the file is made under beside it, which no user opens
// ("x.~cv<process>.new.TAB"), and the move of that table, whole and closed, to the file's
// name, where it opens again under its alias.
std::string LinkedCopyWorkName(const std::string &file);
bool MoveLinkedCopyIn(const char *alias, const std::string &file);
// Server Refresh: the linked table's rows read again from the server (311, 683, 1992).
bool RefreshLinkedTable(const char *name);
// Unlink: the link dropped; the rows stay as an ordinary table (311, 683, 761).
bool UnlinkTable(const char *name);
// The connection of a linked table: an open one with its stored string and toolkit, or a
// new one (*mine set: the caller disconnects it). Null with the error posted.
DbmsConnection *OpenLinkedTableConnection(struct TableRecord *table, bool *mine);
// The server's name of a linked table's column whose name here differs from it, as the link
// keeps it (false: the name here is the server's, as in tables linked before it was kept).
bool LinkedServerColumnName(struct TableRecord *table, const char *column, std::string *name);

// --- Row conflicts --------------------------------------------------------------------------
// Column states of a row compared three ways (as read, as edited here, as the server holds
// it now), and the decisions they become.
enum ConflictState : int {
  kConflictUnchanged = 10,  // nobody changed it
  kConflictServer = 11,     // changed on the server only
  kConflictBoth = 12,       // changed on both sides
  kConflictLocal = 13,      // changed here only
};
enum ConflictDecision : int { kDecisionLocal = 0, kDecisionServer = 1, kDecisionNothing = 2 };
// Fills states (one per column); the number of columns the server changed (0: no
// collision). A missing row (null) differs in every column.
int CompareServerRow(const DbfColumn *before, const DbfColumn *now, const DbfColumn *server, int *states,
                     int count);
// Equal as the language compares them, a float's NaN equal to a NaN: a column whose
// value is so is unchanged.
bool SameColumnValue(const Value &a, const Value &b);
// Equal once both are rounded to the column's decimals (Decimal values only).
bool NumbersEqualAtScale(int decimals, const Value &a, const Value &b);
// States into decisions by a collision mode (1 ask, 3 local values win, 4 server's win).
// A column changed on the server alone keeps the server's value in every mode: only what
// was edited here is ever sent over another client's change.
void MapColumnStatesByMode(int mode, int *states, int count);
// The row's object as the conflict dialog shows it, as read, as edited here and as the
// server holds it (its kind, a point's position; "NULL" for none).
struct ConflictObject {
  std::string oldText, newText, serverText;
  bool hasNew = false, hasServer = false;
};
// Dialog 7300 over the states, which become decisions; the answer: 1 OK (the choices),
// 2 cancelled, 3 the local values for this and the remaining rows, 4 the server's. With
// an object, states[count] is the object's state and becomes its decision.
int RunConflictDialog(const DbfColumn *before, const DbfColumn *now, const DbfColumn *server, int *states, int count,
                      int keyColumn, const ConflictObject *object = nullptr);

// --- Bound result columns ----------------------------------------------------------------
// A variable a column is bound to: a statement-level variable by name, or a program's
// slot (array and index, and the program it belongs to).
struct BoundVariable {
  const char *name = nullptr;
  Value *array = nullptr;
  std::uint16_t index = 0;
  void *program = nullptr;
};
// Binds result column `column` (from 1) of the statement to a value and a length variable.
bool ServerBindColumn(DbmsConnection *c, ServerStatement *s, int column, const BoundVariable &value,
                      const BoundVariable &indicator);
// After a fetch into variables: the bound columns' values and lengths stored (false when
// a column's type or a variable failed; the others are stored all the same).
bool StoreBoundColumns(DbmsConnection *c, ServerStatement *s);
void ForgetBoundColumns(const ServerStatement *s);

// --- Connection dialogs ---------------------------------------------------------------------
// Dialog 7231: a data source asked for and connected to (null: cancelled or refused).
DbmsConnection *OpenServerConnectionDialog();
// Dialog 7245: one of the open connections chosen (9 opens a new one first); null when
// cancelled.
DbmsConnection *RunChooseConnectionDialog();
// The connection a server command works on: one of the open ones chosen (7245), or, with
// none open, a new one asked for (7231). Null when cancelled.
DbmsConnection *ChooseOrOpenServerConnection();
// File > Open of a database table (menu command 116): a connection, a table of it and the
// .TAB file chosen, the table linked or opened live and shown in a browser. 1 also when
// the user cancels.
int OpenServerTableCommand();

// --- The server's catalog -----------------------------------------------------------------
struct ServerColumnDescription {
  std::string name;
  std::uint8_t type;     // the type code a result column of it has (kServerType*)
  std::int32_t width;    // and its width
};
// The owners (schemas) of the server; its tables and views (of one owner, or all for an
// empty owner); the columns of a table; its key columns in key order (none for a table
// without a primary key). False with the driver's message posted when the server fails.
bool ListServerOwners(DbmsConnection *c, std::vector<std::string> *owners);
bool ListServerTables(DbmsConnection *c, const std::string &owner, std::vector<std::string> *tables);
bool ListServerColumns(DbmsConnection *c, const std::string &owner, const std::string &table,
                       std::vector<ServerColumnDescription> *columns);
bool ReadServerTableKey(DbmsConnection *c, const std::string &owner, const std::string &table,
                        std::vector<std::string> *keys);

// --- SQL literals and quoting -------------------------------------------------------------
// An identifier between the connection's quote characters, a quote inside it doubled
// (no quote character: the name as it stands when it is a plain word, else refused).
bool QuoteSqlIdentifier(const DbmsConnection *c, const std::string &name, std::string *out);
// A name between the given quote characters, a quote inside doubled; without quotes the
// name as it is (dialect texts built before a connection answers its quote).
std::string QuoteNameWith(const std::string &quote, const std::string &name);
// A text literal for the server: between single quotes, a single quote doubled; on
// PostgreSQL a backslash stays itself (standard strings are forced by an E-less literal).
std::string QuoteSqlText(const DbmsConnection *c, const std::string &text);
// A number as SQL text (round-trip, never in a locale's form); a date as the server's
// DATE literal, a time and a date-time likewise.
std::string SqlNumber(double value);
// The same text appended to *out.
void AppendSqlNumber(double value, std::string *out);
std::string SqlDate(const DbmsConnection *c, const DateRec &date);
std::string SqlDateTime(const DbmsConnection *c, const DateTimeRec &dateTime);
std::string SqlTime(const DbmsConnection *c, const TimeRec &time);

}  // namespace cv

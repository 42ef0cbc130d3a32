// Live server tables: tables whose rows stay on the server and are read on demand
// (source kind 10). The .TAB names a query on one server table with a numeric key, the
// connection string (never its password) and the toolkit, as metadata. Rows are
// numbered by the key map (live_key_map.h), whose keys are scanned in blocks; a row is
// read with the rows around it in one keyed range query, so that a browser or a scan
// costs one statement per block, not one per row.
//
// Objects of live tables come from the spatial layer through LiveObjectHooks; until it
// installs them a live table has no objects (Map From says the table is not mappable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/server_layer.h"
#include "servers/live_table_update.h"
#include "tables/table_record.h"

namespace cv {

struct LinkedObjects;

struct LiveSource;

// An open connection with the same string (passwords aside) and toolkit, or a new one
// (*mine set: the caller disconnects it).
DbmsConnection *ConnectLinkedTable(const std::string &connectionString, const std::string &toolkit, bool *mine);

// The live source of a storage (null for any other).
LiveSource *GetLiveSource(TableStorage *storage);
// The row as it was first read since the last save (the state an edit started from):
// false when this program never read it.
bool LiveOriginalRow(LiveSource *live, std::int32_t row, FieldDef *columns);
// The same values themselves, one per column (null when this program never read it);
// valid until the table reads rows again or is saved.
const Value *LiveOriginalValues(LiveSource *live, std::int32_t row);
// The server's key of row n (as a number), false when the row has none.
bool LiveRowKey(LiveSource *live, std::int32_t row, Value *key);
// The server's name of the table's column (0-based) as the server described it: a
// column's local name is made a valid name, the server's is any text.
bool LiveServerColumnName(const LiveSource *live, int column, std::string *name);
// The column (0-based) of the server table's key the table's rows are known by (-1: none).
int LiveKeyColumn(const LiveSource *live);
// After a save committed on the server: deleted rows read as deleted, new rows take
// their numbers with the keys the server gave them, and every row is read afresh.
void LiveRowDeleted(LiveSource *live, std::int32_t row);
void LiveRowInserted(LiveSource *live, std::int32_t row, const Value &key);
void LiveSaveDone(LiveSource *live);
// An Update of every row waiting for the table's Commit (live_table_update.h): the rows
// read from now on show its new values. Set forgets what was read of the rows before;
// End drops it (its copy on the server too) and reads the rows afresh.
void SetLivePendingUpdate(LiveSource *live, std::unique_ptr<LiveUpdate> update);
const LiveUpdate *LivePendingUpdate(const LiveSource *live);
LiveUpdate *ChangeLivePendingUpdate(LiveSource *live);
void EndLivePendingUpdate(LiveSource *live);
// Whether the table's rows are still to be counted (Open Table leaves the server's count
// until the count is asked for), and the count learnt another way (the rows of a copy the
// server made of the table's query): the table's count from then on, as the server's
// COUNT(*) would have given it.
bool LiveRowCountPending(const LiveSource *live);
void LiveRowsCounted(LiveSource *live, std::int64_t rows);
// The row of a key of the server table, numbered now when the table has not met it yet;
// 0 when it has none.
std::int32_t LiveRowOfKey(LiveSource *live, double key);
// Keeps the values (one per column) as the row as read, that its edit starts from.
void LiveKeepOriginalRow(LiveSource *live, std::int32_t row, std::vector<Value> values);
// Reads the keys again from the first (Server Refresh of a live table).
bool RefreshLiveTable(TableStorage *storage);

// What the table has cost the server so far: key-scan statements and keys read, row
// statements and rows read. For the checks that a large table reads only what is asked.
struct LiveFetchCounts {
  std::int64_t keyStatements = 0;
  std::int64_t keysRead = 0;
  std::int64_t rowStatements = 0;
  std::int64_t rowsRead = 0;
};
LiveFetchCounts GetLiveFetchCounts(TableStorage *storage);

// The rows whose objects meet a rectangle of the table's coordinates, read by the spatial
// layer's condition for that rectangle (a condition of the server's own SQL): the rows
// come in key order with their numbers, and only those rows are read. The rectangle
// asked last is kept with its rows, so that a map redrawn over the same window reads
// nothing again.
struct LiveObjectHooks {
  // The SQL condition selecting the rows in the rectangle; false when the table has no
  // objects the layer can read.
  bool (*rectangleCondition)(TableStorage *storage, DbmsConnection *c, double x1, double y1, double x2,
                             double y2, std::string *condition) = nullptr;
  // Called once the columns of an opening table are known: sets up the table's objects
  // when the server's map catalog describes them (a table it does not describe has
  // none). `described` is what columnsQuery read of them for this opening (null when it
  // read nothing: they are read here). False fails the opening (message posted).
  bool (*openObjects)(TableStorage *storage, DbmsConnection *c, const std::string &query,
                      const LinkedObjects *described) = nullptr;
  // The query the table reads its columns with (its stored query without the columns its
  // objects are made from, which come with each row's object), and what it read of the
  // table's objects into *described, for openObjects: one reading of the map catalog an
  // opening. False fails the opening (message posted).
  bool (*columnsQuery)(DbmsConnection *c, const std::string &query, std::string *out,
                       std::shared_ptr<LinkedObjects> *described) = nullptr;
};
void SetLiveObjectHooks(const LiveObjectHooks &hooks);
const LiveObjectHooks &GetLiveObjectHooks();
// Calls visit(row) for each row in the rectangle; false on a server error, or with
// "not available yet" when no layer gives conditions.
bool ForEachLiveRowInRectangle(TableStorage *storage, double x1, double y1, double x2, double y2,
                               bool (*visit)(std::int32_t row, void *context), void *context);

// The rows meeting a condition of the server's SQL ("" every row), each with the select
// items given read after the key: visit(row, statement, context) sees the key in result
// column 1 and the items from column 2. Rows come in key order; a key not numbered yet
// takes the next number. False on a server error or when visit answers false.
using LiveFetchedRowVisitor = bool (*)(std::int32_t row, DbmsConnection *c, ServerStatement *st, void *context);
bool ForEachLiveRowWhere(TableStorage *storage, const std::string &condition, const std::vector<std::string> &items,
                         LiveFetchedRowVisitor visit, void *context);
// The same for a SELECT of the caller's whose first column is the table's key (rows of
// one key may come one after the other: each is visited with the key's number).
bool ForEachLiveRowOfSql(TableStorage *storage, const std::string &sql, LiveFetchedRowVisitor visit, void *context);
// The table's stored query and its key column as SQL (quoted); false for a table that is
// not live.
bool LiveQueryAndKey(TableStorage *storage, std::string *query, std::string *key);
// The condition selecting the numbered rows from `first` (at most `count` of them) by key;
// "" when none of them has a key. *last: the last row it covers.
std::string LiveRowsCondition(TableStorage *storage, std::int32_t first, std::int32_t count, std::int32_t *last);
// Moves on each save and refresh: what was read of the rows before is stale.
std::uint32_t LiveGeneration(TableStorage *storage);
// The table's connection (opened again when a program closed it), or null.
DbmsConnection *LiveConnection(TableStorage *storage);

void InstallLiveRemoteSource();

}  // namespace cv

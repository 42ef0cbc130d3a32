// An Update of every row of a live PostgreSQL table, sent to the server as one UPDATE at
// the table's Commit instead of row by row. It is taken when its Set expressions are made
// of what the server computes alike (float columns of the table, numbers, + - * and
// division by a number other than 0) and the Update would keep no undo anyway (more rows
// than the undo keeps, or the table's undo off); any other Update goes row by row.
//
// At the Update the server copies the rows as they are into a temporary table of the
// connection, with the snapshot it was read in (nothing is read by the program); the rows
// the table reads until Commit or Rollback show the Update's new values, computed here from
// the row as read. Commit sends one UPDATE of the rows no transaction changed since that
// snapshot (their row versions are those the copy read: no join with the copy is needed);
// a row of the copy it did not update (another client changed or deleted it meanwhile)
// becomes an edit of its own from its copied values, which the saver compares with the
// server's row and settles by the Commit's collision mode as any other edited row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "servers/server_layer.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

struct LiveSource;

struct LiveUpdate {
  // One step of a Set expression in postfix order.
  struct Term {
    enum Kind : std::uint8_t { kColumn, kNumber, kLargeInt, kOperator } kind = kNumber;
    int column = 0;         // kColumn: the table's column (0-based)
    double number = 0;      // kNumber
    std::int64_t whole = 0;  // kLargeInt
    std::uint8_t op = 0;    // kOperator: an ExpressionOp (+ - * / or the sign)
  };
  struct Assignment {
    int column = 0;
    std::vector<Term> terms;
  };
  std::vector<Assignment> sets;
  std::string copy;      // the temporary table of the rows as the Update found them
  std::string snapshot;  // the session setting holding the snapshot the copy was read in
                         // (its name as an SQL text)
  std::string setSql;    // the SET list over the server table's columns
  bool whole = false;    // the table's query reads every row of its server table
  std::int64_t rows = 0;  // rows of the copy
  std::string copySql;   // the statement that makes the copy
  // An Update whose table's Commit follows it at once (nothing can run between) runs the
  // server's UPDATE itself, in a transaction of the connection left open for that Commit,
  // and makes no copy: the rows read meanwhile are the server's, updated. The transaction
  // is repeatable read, and the UPDATE runs inside `savepoint` (its name): taken back to
  // it, the transaction still reads the rows as the Update found them, and the copy made
  // then is the one the Update would have made.
  bool fused = false;
  std::string savepoint;  // "" once released
  std::string unmadeCopy;  // the copy's name, while none is made
};

// The row's new values, from the row as read (one value per column of `fields`); false,
// with the message posted, when an expression fails.
bool ApplyLiveUpdate(const LiveUpdate &update, const FieldDef *fields, std::vector<Value> *row);
// Drops the update's copy on the server (what fails is not told: the copy goes with the
// connection anyway).
void DropLiveUpdateCopy(DbmsConnection *c, const LiveUpdate &update);

// The Commit of a fused Update: the open transaction's deferred checks made now and its
// savepoint released; true when the transaction holds the UPDATE, to be committed. False
// (nothing posted) when a check failed or the transaction was lost: the Update is then
// unfused, as below, and the Commit sends it as an Update made apart.
bool FinishFusedLiveUpdate(DbmsConnection *c, LiveUpdate *update);
// A fused Update taken back to its savepoint and given the copy of the rows as it found
// them, in the snapshot it read them in, its transaction then committed: the table is as
// the Update made apart leaves it. (Without the savepoint, gone with a failed COMMIT, the
// copy is of the rows as they are now.) Nothing is posted.
void UnfuseLiveUpdate(DbmsConnection *c, LiveUpdate *update);
// A live source's pending Update ends (committed, rolled back or the table closed).
void LiveUpdateEnded(const LiveSource *live);

// The PostgreSQL types of a server table's columns (the table quoted), by column name;
// false (no message) when they cannot be read.
bool ReadServerColumnTypes(DbmsConnection *c, const std::string &table, std::map<std::string, std::string> *byName);

// A linked copy of a whole PostgreSQL table keeps the snapshot its rows were read in (at
// the link or its refresh). An Update of every row of the copy, when it is the copy's only
// edit and its Set is one the server computes alike, is kept here; the copy's Commit then
// sends it as one UPDATE of the rows whose versions are older than that snapshot's first
// running transaction (no client changed them since the copy read them), and only when it
// updates every row of the copy is it kept: else it is taken back and the rows go the way
// of checked batches, each compared with the server's.
//
// The Set of the Update of every row that is the copy's only edit since it was made (null
// when there is none, or any other change was recorded since).
const std::vector<LiveUpdate::Assignment> *LinkedCopyWholeUpdate(const TableStorage *s);
// The SET list of those assignments over the server's quoted column names.
std::string LiveUpdateSetSql(const std::vector<LiveUpdate::Assignment> &sets, const std::vector<std::string> &names);
// Whether a link's query reads every row of its one server table ("SELECT ... FROM t").
bool LinkQueryReadsWholeTable(const std::string &query);
// A link's query `run` wrapped so that the server keeps the snapshot it reads the rows in
// (the setting's name, quoted, into *setting); "" when the connection or the query cannot.
std::string SnapshotKeepingQuery(DbmsConnection *c, const std::string &query, const std::string &run,
                                 std::string *setting);
// The snapshot the wrapped query kept (false, no message, when there is none).
bool KeptSnapshot(DbmsConnection *c, const std::string &setting, std::string *snapshot);
// Whether a text is a snapshot as the server writes one ("xmin:xmax:xip,...").
bool IsSnapshotText(const std::string &text);

void InstallLiveTableUpdate();

}  // namespace cv

// The SQL a live server table runs: its stored query with conditions added, the scan of
// its key column in key order (in blocks, continued after the last key read), the read
// of rows by key and the count of its rows. Pure text work, no server involved.
#pragma once

#include <string>

namespace cv {

// Whether a stored query is one statement that only reads: a SELECT or a WITH (in
// brackets or not) without a second statement after a ";" and without a part that
// inserts, updates, deletes, merges or makes a table (SELECT INTO); quoted texts, quoted
// names and comments are skipped. A table's file may come from anyone: its query is run
// only when it is such a query.
bool IsOneReadingQuery(const std::string &query);
// The position of the first token WORD (blanks, tabs, line ends and ";" separate
// tokens; letter case ignored; quoted texts and names skipped), or npos.
std::size_t FindSqlToken(const std::string &statement, const char *word);
// Where the GROUP BY or ORDER BY tail of a statement begins (its first word), or npos.
std::size_t FindGroupOrOrderTail(const std::string &statement);
// The statement with one more condition: appended as its WHERE clause, or joined to the
// old condition as "(old) AND new"; a GROUP BY or ORDER BY tail stays at the end.
std::string AddWhereCondition(const std::string &statement, const std::string &condition);
// The FROM part of a query without its GROUP BY or ORDER BY tail ("" when it has none).
std::string QueryFromPart(const std::string &query);
// The one table a query reads (owner and table, unquoted), false when it reads none or
// more than one (a join, a list of tables, a subquery).
bool QueryServerTable(const std::string &query, std::string *owner, std::string *table);

// The key scan: keys of the query's rows in ascending key order, after the key whose
// literal is given (empty: from the first), at most `limit` keys (0: no limit; the
// LIMIT clause is written only when `withLimit`). The query's own ORDER BY gives way to
// the key order, in the first block and in every continuation alike, so that row numbers
// never depend on which block a key came in.
std::string KeyScanSql(const std::string &query, const std::string &key, const std::string &afterKey,
                       long limit, bool withLimit);
// The rows whose keys lie from `first` to `last` (literals), in key order.
std::string RowsByKeyRangeSql(const std::string &query, const std::string &key, const std::string &first,
                              const std::string &last);
// The query's rows after the key `afterKey` (a literal; none: from the first), in key
// order, at most `limit`: the key scan and the rows' reading in one statement.
std::string RowsAfterKeySql(const std::string &query, const std::string &key, const std::string &afterKey,
                            long limit);
// The row of one key.
std::string RowByKeySql(const std::string &query, const std::string &key, const std::string &literal);
// The number of the query's rows.
std::string RowCountSql(const std::string &query);
// The query's columns without any row (to describe them).
std::string NoRowsSql(const std::string &query);

}  // namespace cv

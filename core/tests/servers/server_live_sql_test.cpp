// The SQL of live server tables and their key map, without a server: conditions added to
// stored queries, the key scan and its continuation, the one table a query reads, and
// row numbers given to keys.
#include <gtest/gtest.h>

#include <string>

#include "servers/live_key_map.h"
#include "servers/live_table_sql.h"

namespace {

namespace server_live_sql_test {

TEST(LiveTableSql, AddWhereConditionKeepsTheTail) {
  struct Case {
    const char *statement;
    const char *result;
  } cases[] = {
      {"SELECT * FROM t", "SELECT * FROM t WHERE k = 1"},
      {"SELECT * FROM t WHERE a > 2", "SELECT * FROM t WHERE (a > 2) AND k = 1"},
      {"SELECT * FROM t WHERE a > 2 OR b < 1 ORDER BY name", "SELECT * FROM t WHERE (a > 2 OR b < 1) AND k = 1 ORDER BY name"},
      {"select a, count(*) from t group by a order by a", "select a, count(*) from t WHERE k = 1 group by a order by a"},
      // Words inside quotes, names and brackets are not clauses of the statement.
      {"SELECT 'where' AS w FROM \"order\" WHERE (x IN (SELECT y FROM u WHERE z = 1))",
       "SELECT 'where' AS w FROM \"order\" WHERE ((x IN (SELECT y FROM u WHERE z = 1))) AND k = 1"},
      {"SELECT *\nFROM t\nWHERE a = 'x; y'\nORDER BY a DESC", "SELECT *\nFROM t\nWHERE (a = 'x; y') AND k = 1 ORDER BY a DESC"},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::AddWhereCondition(c.statement, "k = 1"), c.result) << c.statement;
}

// The scan reads keys in key order whatever the query's own order: the first block and
// every continuation alike, and keys below zero are keys like the others.
TEST(LiveTableSql, KeyScanKeepsKeyOrderInEveryBlock) {
  const std::string query = "SELECT id, name FROM s.towns WHERE pop > 10 ORDER BY name";
  EXPECT_EQ(cv::KeyScanSql(query, "\"id\"", "", 50, true),
            "SELECT \"id\" FROM s.towns WHERE pop > 10 ORDER BY \"id\" LIMIT 50");
  EXPECT_EQ(cv::KeyScanSql(query, "\"id\"", "-7", 120, true),
            "SELECT \"id\" FROM s.towns WHERE (pop > 10) AND \"id\" > -7 ORDER BY \"id\" LIMIT 120");
  EXPECT_EQ(cv::KeyScanSql("SELECT * FROM t", "k", "3", 0, false), "SELECT k FROM t WHERE k > 3 ORDER BY k");
  EXPECT_EQ(cv::RowCountSql(query), "SELECT COUNT(*) FROM s.towns WHERE pop > 10");
  // The rows after a key, read with their keys by one statement: the query's own order
  // gives way to the key's.
  EXPECT_EQ(cv::RowsAfterKeySql(query, "\"id\"", "-7", 120),
            "SELECT id, name FROM s.towns WHERE (pop > 10) AND \"id\" > -7 ORDER BY \"id\" LIMIT 120");
  EXPECT_EQ(cv::RowsAfterKeySql("SELECT * FROM t", "k", "", 50), "SELECT * FROM t ORDER BY k LIMIT 50");
  EXPECT_EQ(cv::RowByKeySql(query, "k", "-1"), "SELECT id, name FROM s.towns WHERE (pop > 10) AND k = -1 ORDER BY name");
}

TEST(LiveTableSql, TheOneTableAQueryReads) {
  struct Case {
    const char *query;
    bool one;
    const char *owner;
    const char *table;
  } cases[] = {
      {"SELECT * FROM towns", true, "", "towns"},
      {"select a from \"My Schema\".\"Odd \"\"Name\"\"\" where a > 1", true, "My Schema", "Odd \"Name\""},
      {"SELECT a FROM s.t ORDER BY a", true, "s", "t"},
      {"SELECT a FROM s.t, u", false, "", ""},
      {"SELECT a FROM s.t JOIN u ON t.a = u.a", false, "", ""},
      {"SELECT a FROM (SELECT a FROM t) q", false, "", ""},
      {"SELECT a FROM t WHERE a IN (SELECT b FROM u)", false, "", ""},
      {"SELECT 1", false, "", ""},
      {"SELECT a FROM d.s.t", false, "", ""},
  };
  for (const Case &c : cases) {
    std::string owner = "?", table = "?";
    EXPECT_EQ(cv::QueryServerTable(c.query, &owner, &table), c.one) << c.query;
    if (c.one) {
      EXPECT_EQ(owner, c.owner) << c.query;
      EXPECT_EQ(table, c.table) << c.query;
    }
  }
}

// A query of a table's file runs only when it is one statement that only reads; the
// texts, names and comments it holds are no statement of their own.
TEST(LiveTableSql, OneReadingQuery) {
  const struct {
    const char *query;
    bool reads;
  } cases[] = {
      {"SELECT * FROM towns", true},
      {"SELECT * FROM towns;", true},
      {"  (SELECT a FROM t) ORDER BY a ; ;", true},
      {"WITH w AS (SELECT a FROM t) SELECT a FROM w", true},
      {"SELECT a FROM t WHERE name = 'x; DELETE FROM v' AND \"odd;\"\"name\" = 1 -- ; DROP\n", true},
      {"SELECT a FROM t WHERE b = 'it''s' /* ; DELETE */", true},
      {"SELECT a FROM t FOR UPDATE", true},
      {"SELECT a FROM t FOR NO KEY UPDATE", true},
      {"SELECT $$;$$, $tag$ ' $tag$, $1 FROM t", true},
      {"exec sp_spatial_query 'SELECT * FROM t; x'", true},
      {"SELECT * FROM towns; DELETE FROM victim", false},
      {"SELECT * FROM towns;DROP TABLE victim;", false},
      {"DELETE FROM victim", false},
      {"UPDATE victim SET a = 1", false},
      {"WITH d AS (DELETE FROM victim RETURNING a) SELECT a FROM d", false},
      {"WITH u AS (UPDATE victim SET a = 1 RETURNING a) SELECT a FROM u", false},
      {"SELECT a INTO copy FROM t", false},
      {"SELECT 'unended", false},
      {"SELECT 1 /* unended", false},
      // Where the server reads a text's end differently, the query is refused.
      {"SELECT a FROM t WHERE a LIKE'\\'; DELETE FROM v; --'", false},
      {"SELECT E'\\'; DELETE FROM v; --'", true},
      {"SELECT $$ ' $$; DELETE FROM v; -- '", false},
      {"exec sp_spatial_query 'SELECT 1'; DELETE FROM v", false},
      {"exec xp_cmdshell 'x'", false},
      {"", false},
      {";", false},
  };
  for (const auto &c : cases) EXPECT_EQ(cv::IsOneReadingQuery(c.query), c.reads) << c.query;
}

TEST(LiveKeyMap, RowsNumberedInKeyOrder) {
  cv::LiveKeyMap map;
  for (double key : {-20.0, -3.0, 0.0, 5.0}) map.AddScannedKey(key);
  EXPECT_EQ(map.Known(), 4);
  EXPECT_EQ(map.RowOfKey(-3), 2);
  double key = 0;
  ASSERT_TRUE(map.KeyOfRow(1, &key));
  EXPECT_EQ(key, -20);
  // A key met again by a later block is never numbered twice.
  EXPECT_EQ(map.AddScannedKey(5), 0);
  EXPECT_EQ(map.Known(), 4);
  // A key a rectangle met first keeps its number; the scan passes it by and goes on.
  EXPECT_EQ(map.AddMetKey(90), 5);
  EXPECT_EQ(map.AddScannedKey(40), 6);
  EXPECT_EQ(map.AddScannedKey(90), 0);
  EXPECT_EQ(map.AddScannedKey(95), 7);
  ASSERT_TRUE(map.LastScannedKey(&key));
  EXPECT_EQ(key, 95);
  // Rows saved here take the next numbers only when the map is whole up to them.
  map.AddSavedKey(9, 120);
  EXPECT_EQ(map.RowOfKey(120), 0);
  map.AddSavedKey(8, 120);
  EXPECT_EQ(map.RowOfKey(120), 8);
  // A deleted row keeps its number and has no key any more.
  map.MarkDeleted(2);
  EXPECT_FALSE(map.KeyOfRow(2, &key));
  EXPECT_EQ(map.Known(), 8);
}

}  // namespace server_live_sql_test

}  // namespace

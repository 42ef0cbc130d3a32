// A statement that changes rows and returns some (a WITH holding INSERT, UPDATE or
// DELETE, or an INSERT/UPDATE ... RETURNING) runs and gives its rows on a PostgreSQL
// connection that reads its query results through a cursor, inside the connection's
// transaction; a plain query whose text only names those words still reads through one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/server_parameters.h"

namespace {

namespace server_modifying_with_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

// The first column of a statement's first row ("<error>" when it does not run).
std::string FirstValue(int c, const std::string &sql) {
  const std::string s = ServerEval("Server_Execute(" + std::to_string(c) + ", \"" + sql + "\")");
  if (s == "<error>") return s;
  std::string value = "<no row>";
  if (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
    value = ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
  ServerRun("Server " + s + " Close");
  return value;
}

struct Connection {
  Connection() : c(cvtest::ServerConnect(cvtest::PostgresConnectionString())), n(std::to_string(c)) {}
  ~Connection() {
    ServerRun("Server " + n + " Disconnect");
    cv::ClearErrors();
  }
  int c;
  std::string n;
};

TEST(ServerModifyingWith, RowsChangedAndReturnedAreFetched) {
  Connection k;
  ASSERT_GT(k.c, 0);
  const std::string t = cvtest::ServerTestSchema() + ".modwith";
  ASSERT_NE(FirstValue(k.c, "CREATE TABLE " + t + " (id integer, a integer)"), "<error>");
  ASSERT_NE(FirstValue(k.c, "INSERT INTO " + t + " VALUES (1, 0), (2, 0)"), "<error>");
  struct Case {
    const char *sql;  // $ stands for the table
    const char *first;
  };
  const Case cases[] = {
      {"WITH u AS (UPDATE $ SET a = 1 RETURNING id) SELECT count(*) FROM u", "2"},
      {"with u as (update $ set a = a + 1 returning a) select sum(a) from u", "4"},
      {"  /* leading */ WITH d AS (DELETE FROM $ WHERE id = 2 RETURNING id) SELECT max(id) FROM d", "2"},
      {"WITH x AS (SELECT 3 AS id) INSERT INTO $ SELECT id, 7 FROM x RETURNING id", "3"},
      {"WITH RECURSIVE x(id) AS (SELECT 4) INSERT INTO $ SELECT id, 0 FROM x RETURNING a + 10", "10"},
      {"INSERT INTO $ VALUES (5, 5) RETURNING id * 2", "10"},
      {"UPDATE $ SET a = 9 WHERE id = 5 RETURNING a", "9"},
      {"WITH s AS (SELECT 'it''s' AS q) SELECT count(*) FROM $", "4"},
  };
  for (const Case &cs : cases) {
    std::string sql = cs.sql;
    sql.replace(sql.find('$'), 1, t);
    EXPECT_EQ(FirstValue(k.c, sql), cs.first) << sql;
    cv::ClearErrors();
  }
  // A data-modifying WITH returning no rows runs too.
  EXPECT_NE(FirstValue(k.c, "WITH x AS (SELECT 6 AS id) INSERT INTO " + t + " SELECT id, 0 FROM x"), "<error>");
  EXPECT_EQ(FirstValue(k.c, "SELECT count(*) FROM " + t), "5");
}

TEST(ServerModifyingWith, ChangesStayInTheConnectionsTransaction) {
  Connection k;
  ASSERT_GT(k.c, 0);
  const std::string t = cvtest::ServerTestSchema() + ".modwithtx";
  ASSERT_NE(FirstValue(k.c, "CREATE TABLE " + t + " (id integer, a integer)"), "<error>");
  ASSERT_NE(FirstValue(k.c, "INSERT INTO " + t + " VALUES (1, 0)"), "<error>");
  ASSERT_TRUE(ServerRun("Server " + k.n + " Begin Transaction"));
  EXPECT_EQ(FirstValue(k.c, "WITH u AS (UPDATE " + t + " SET a = 1 RETURNING id) SELECT count(*) FROM u"), "1");
  EXPECT_EQ(FirstValue(k.c, "SELECT a FROM " + t), "1");
  ASSERT_TRUE(ServerRun("Server " + k.n + " Rollback"));
  EXPECT_EQ(FirstValue(k.c, "SELECT a FROM " + t), "0");
}

// A program's edits send their values bound: a prepared data-modifying WITH runs too.
TEST(ServerModifyingWith, BoundValuesReachAPreparedStatement) {
  Connection k;
  ASSERT_GT(k.c, 0);
  cv::DbmsConnection *c = cv::FindConnection(cv::GetDbmsLayer(), k.c);
  ASSERT_TRUE(c);
  const std::string t = cvtest::ServerTestSchema() + ".modwithbound";
  ASSERT_NE(FirstValue(k.c, "CREATE TABLE " + t + " (id integer, a double precision)"), "<error>");
  ASSERT_NE(FirstValue(k.c, "INSERT INTO " + t + " VALUES (1, 0), (2, 0)"), "<error>");
  std::vector<cv::ServerParameter> p = {cv::ServerParameter::Number(2.5, cv::kParameterIn)};
  cv::ServerStatement *st =
      cv::ServerExecuteBound(c, "WITH u AS (UPDATE " + t + " SET a = ? WHERE id = 2 RETURNING id) SELECT count(*) FROM u", &p);
  ASSERT_TRUE(st);
  cv::ServerCloseStatement(c, st);
  EXPECT_EQ(FirstValue(k.c, "SELECT a FROM " + t + " WHERE id = 2"), "2.5");
}

// A query whose strings, quoted names or comments name INSERT/UPDATE/DELETE changes
// nothing: it still reads through a cursor.
TEST(ServerModifyingWith, PlainQueriesStillReadThroughACursor) {
  Connection k;
  ASSERT_GT(k.c, 0);
  const char *queries[] = {
      "WITH s AS (SELECT 'update' AS w) SELECT i FROM generate_series(1, 30000) i, s",
      "WITH s AS (SELECT 1 AS \"\"delete\"\") SELECT i FROM generate_series(1, 30000) i, s",
      "WITH s AS (SELECT $q$ insert $q$ AS w /* delete */) SELECT i FROM generate_series(1, 30000) i, s",
      "WITH s AS (SELECT 1 AS update_count) SELECT i FROM generate_series(1, 30000) i, s",
  };
  for (const char *q : queries) {
    const std::string big = ServerEval("Server_Execute(" + k.n + ", \"" + q + "\")");
    ASSERT_NE(big, "<error>") << q;
    EXPECT_TRUE(ServerRun("Server " + big + " Fetch Next"));
    EXPECT_EQ(FirstValue(k.c, "SELECT count(*)::integer FROM pg_cursors"), "2") << q;
    ServerRun("Server " + big + " Close");
  }
}

}  // namespace server_modifying_with_test

}  // namespace

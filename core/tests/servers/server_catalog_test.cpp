// The server's catalog through the driver: owners, tables, columns and key columns, on
// PostgreSQL and on a SQLite file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;

bool CatalogHas(const std::vector<std::string> &list, const std::string &name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

cv::DbmsConnection *CatalogConnect(const std::string &text) {
  int n = cvtest::ServerConnect(text);
  return n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
}

std::string CatalogColumns(const std::vector<cv::ServerColumnDescription> &columns) {
  std::string out;
  for (const auto &k : columns)
    out += k.name + ":" + std::to_string(k.type) + ":" + std::to_string(k.width) + " ";
  return out;
}

TEST(ServerCatalog, PostgresOwnersTablesColumnsAndKeys) {
  // A schema of the test's own: its tables are listed whole, and the process's schema holds
  // those of the tests run before it too.
  const std::string schema = cvtest::OwnServerTestSchema("catalog");
  cv::DbmsConnection *c = CatalogConnect(cvtest::PostgresConnectionString());
  ASSERT_TRUE(c);
  // "a_b" and "axb": a name is never read as a pattern, so each lists only its own columns.
  const std::string sql[] = {
      "CREATE TABLE " + schema + ".a_b (k2 integer, k1 varchar(10), v double precision, d date, "
      "PRIMARY KEY (k1, k2))",
      "CREATE TABLE " + schema + ".axb (other smallint)",
      "CREATE VIEW " + schema + ".a_view AS SELECT v FROM " + schema + ".a_b",
      "CREATE TABLE " + schema + ".\"Odd \"\"Name\" (n numeric(8,2))",
  };
  for (const std::string &q : sql) {
    cv::ServerStatement *s = cv::ServerExecute(c, q.c_str());
    ASSERT_TRUE(s) << q;
    cv::ServerCloseStatement(c, s);
  }
  std::vector<std::string> owners;
  ASSERT_TRUE(cv::ListServerOwners(c, &owners));
  EXPECT_TRUE(CatalogHas(owners, schema));
  EXPECT_TRUE(CatalogHas(owners, "public"));
  std::vector<std::string> tables;
  ASSERT_TRUE(cv::ListServerTables(c, schema, &tables));
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"Odd \"Name", "a_b", "a_view", "axb"}));
  std::vector<cv::ServerColumnDescription> columns;
  ASSERT_TRUE(cv::ListServerColumns(c, schema, "a_b", &columns));
  EXPECT_EQ(CatalogColumns(columns), "k2:3:4 k1:1:10 v:8:8 d:5:4 ");
  ASSERT_TRUE(cv::ListServerColumns(c, schema, "Odd \"Name", &columns));
  EXPECT_EQ(CatalogColumns(columns), "n:2:10 ");
  std::vector<std::string> keys;
  ASSERT_TRUE(cv::ReadServerTableKey(c, schema, "a_b", &keys));
  EXPECT_EQ(keys, (std::vector<std::string>{"k1", "k2"}));
  ASSERT_TRUE(cv::ReadServerTableKey(c, schema, "axb", &keys));
  EXPECT_TRUE(keys.empty());
  // A table that is not there has no columns and no key, and no error.
  ASSERT_TRUE(cv::ListServerColumns(c, schema, "nothing_here", &columns));
  EXPECT_TRUE(columns.empty());
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
  // A walk may be run again at once (the driver ended the last one).
  ASSERT_TRUE(cv::ListServerTables(c, schema, &tables));
  EXPECT_EQ(tables.size(), 4u);
  EXPECT_TRUE(cv::DisconnectServer(c, true));
}

// The key of a PostgreSQL table named with its schema, read from the server's catalog: its
// columns in the key's order (not the table's), names taken exactly as given (quoted,
// mixed case), a column dropped before the key's not counted, and no key for a table
// with only a unique index or of another schema.
TEST(ServerCatalog, PostgresKeysAreTheServersPrimaryKeyInItsOrder) {
  const std::string schema = cvtest::OwnServerTestSchema("catalogkeys");
  cv::DbmsConnection *c = CatalogConnect(cvtest::PostgresConnectionString());
  ASSERT_TRUE(c);
  const std::string sql[] = {
      "CREATE TABLE " + schema + ".\"Mixed Case\" (gone integer, \"Key Col\" integer, v integer)",
      "ALTER TABLE " + schema + ".\"Mixed Case\" DROP COLUMN gone",
      "ALTER TABLE " + schema + ".\"Mixed Case\" ADD PRIMARY KEY (\"Key Col\")",
      "CREATE TABLE " + schema + ".three (a integer, b integer, c integer, PRIMARY KEY (c, a, b))",
      "CREATE TABLE " + schema + ".uniq (u integer UNIQUE, v integer)",
  };
  for (const std::string &q : sql) {
    cv::ServerStatement *s = cv::ServerExecute(c, q.c_str());
    ASSERT_TRUE(s) << q;
    cv::ServerCloseStatement(c, s);
  }
  struct Case {
    std::string owner, table;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {schema, "Mixed Case", {"Key Col"}},
      {schema, "mixed case", {}},
      {schema, "three", {"c", "a", "b"}},
      {schema, "uniq", {}},
      {"public", "three", {}},
      {schema, "it's not there", {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.owner + "." + k.table);
    std::vector<std::string> keys{"left from before"};
    ASSERT_TRUE(cv::ReadServerTableKey(c, k.owner, k.table, &keys));
    EXPECT_EQ(keys, k.keys);
  }
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
  EXPECT_TRUE(cv::DisconnectServer(c, true));
}

TEST(ServerCatalog, SqliteTablesColumnsAndKeys) {
  cv::DbmsConnection *c =
      CatalogConnect(cvtest::SqliteConnectionString(cvtest::FreshFolder("catalog-sqlite") + "/c.db"));
  ASSERT_TRUE(c);
  for (const char *q : {"CREATE TABLE towns (id integer PRIMARY KEY, name varchar(20), pop real)",
                        "CREATE TABLE notes (body text)"}) {
    cv::ServerStatement *s = cv::ServerExecute(c, q);
    ASSERT_TRUE(s) << q;
    cv::ServerCloseStatement(c, s);
  }
  std::vector<std::string> tables;
  ASSERT_TRUE(cv::ListServerTables(c, "", &tables));
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"notes", "towns"}));
  std::vector<cv::ServerColumnDescription> columns;
  ASSERT_TRUE(cv::ListServerColumns(c, "", "towns", &columns));
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "id");
  EXPECT_EQ(columns[1].name, "name");
  EXPECT_EQ(columns[1].type, cv::kServerTypeChar);
  EXPECT_EQ(columns[2].type, cv::kServerTypeFloat);
  std::vector<std::string> keys;
  ASSERT_TRUE(cv::ReadServerTableKey(c, "", "towns", &keys));
  EXPECT_EQ(keys, std::vector<std::string>{"id"});
  EXPECT_TRUE(cv::DisconnectServer(c, true));
}

}  // namespace

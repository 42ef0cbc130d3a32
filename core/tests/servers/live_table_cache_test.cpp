// A live table registered with Cache Off keeps no rows of its own: each row read is one
// statement to the server, so a row another client changed reads as the server holds it.
// With the cache, rows come in blocks and a row read again comes from the block.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "test_support.h"

namespace {
namespace live_table_cache_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

class LiveTableCache : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Sql(const std::string &n, const std::string &sql) {
    const std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  }
};

TEST_F(LiveTableCache, WithoutTheCacheEveryRowReadAsksTheServer) {
  const std::string folder = cvtest::FreshFolder("live-cache");
  const int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(folder + "/live.db"));
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  Sql(n, "CREATE TABLE towns (id integer PRIMARY KEY, name varchar(20))");
  Sql(n, "INSERT INTO towns VALUES (1, 'Ash'), (2, 'Birch'), (3, 'Cedar')");
  const struct {
    const char *clause;
    std::int64_t statementsAfterOpen;  // opening read row 1 already
    const char *rowOneAfterTheChange;
  } cases[] = {{"", 0, "Ash"}, {" Cache Off", 2, "Aspen"}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.clause);
    Sql(n, "UPDATE towns SET name = 'Ash' WHERE id = 1");
    const std::string tab = folder + "/towns" + std::to_string(k.statementsAfterOpen) + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"towns\" Type ODBC Table \"SELECT id, name FROM towns\" Connection Handle " +
                          n + k.clause + " Into \"" + tab + "\""));
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As t"));
    cv::TableRecord *t = cv::FindTable("t");
    ASSERT_TRUE(t && t->memberCount > 0);
    const std::int64_t before = cv::GetLiveFetchCounts(t->members[0]).rowStatements;
    std::string names;
    for (int row = 1; row <= 3; ++row) {
      ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From t"));
      names += ServerEval("t.name") + " ";
    }
    EXPECT_EQ(names, "Ash Birch Cedar ");
    EXPECT_EQ(cv::GetLiveFetchCounts(t->members[0]).rowStatements - before, k.statementsAfterOpen);
    // Another client renames row 1 while row 3 is the one read last.
    Sql(n, "UPDATE towns SET name = 'Aspen' WHERE id = 1");
    ASSERT_TRUE(ServerRun("Fetch Rec 1 From t"));
    EXPECT_EQ(ServerEval("t.name"), k.rowOneAfterTheChange);
    ASSERT_TRUE(ServerRun("Close Table t"));
  }
}

}  // namespace live_table_cache_test
}  // namespace

// An index on a live server table lives in a temporary file of its own: making it keeps
// the table's .TAB, queries use it, and Drop Table afterwards removes the table's files and
// says so (it used to write the index over the .TAB and then report every file kept).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace live_table_index_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

class LiveTableIndex : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(LiveTableIndex, IndexKeepsTheDefinitionAndDropRemovesIt) {
  const std::string folder = cvtest::FreshFolder("live-index");
  const int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(folder + "/live.db"));
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  for (const char *sql : {"CREATE TABLE towns (id integer PRIMARY KEY, name varchar(20))",
                          "INSERT INTO towns VALUES (1, 'Ash'), (2, 'Birch'), (3, 'Cedar')"}) {
    const std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  }
  const std::string tab = folder + "/towns.tab";
  ASSERT_TRUE(ServerRun("Register Table \"towns\" Type ODBC Table \"SELECT id, name FROM towns\" Connection Handle " +
                        n + " Into \"" + tab + "\""));
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As t"));
  ASSERT_TRUE(ServerRun("Create Index On t (name)"));
  EXPECT_TRUE(std::filesystem::exists(tab)) << "making the index removed the table's definition";
  ASSERT_TRUE(ServerRun("Select * From t Where name = \"Birch\" Into q"));
  EXPECT_EQ(ServerEval("TableInfo(q, 8)"), "1");
  EXPECT_EQ(ServerEval("q.id"), "2");
  ASSERT_TRUE(ServerRun("Close Table q"));
  EXPECT_TRUE(ServerRun("Drop Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_FALSE(std::filesystem::exists(tab));
  // The server's rows are the server's: dropping the registration leaves them.
  const std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT count(*) FROM towns\")");
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "3");
  ServerRun("Server " + s + " Close");
}

}  // namespace live_table_index_test
}  // namespace

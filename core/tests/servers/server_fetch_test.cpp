// Connections, statements and fetching against the test PostgreSQL server and a SQLite
// file, through the Server statements and functions as a program uses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string FetchN(int c) { return std::to_string(c); }

// A statement number from Server_Execute on connection c, or "<error>".
std::string FetchExecute(int c, const std::string &sql) {
  return ServerEval("Server_Execute(" + FetchN(c) + ", \"" + sql + "\")");
}

TEST(ServerFetch, WalksTheRowsInEveryDirection) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string s = FetchExecute(c, "SELECT g AS n, 'row ' || g AS label FROM generate_series(1, 5) g ORDER BY g");
  ASSERT_NE(s, "<error>");
  EXPECT_EQ(ServerEval("Server_NumCols(" + s + ")"), "2");
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 1)"), "n");
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 8)"), "label");
  struct Step {
    const char *fetch;
    const char *n;
    const char *eot;
  };
  const Step steps[] = {{"Next", "1", "F"},  {"Next", "2", "F"},  {"Last", "5", "F"},
                        {"Prev", "4", "F"},  {"First", "1", "F"}, {"Rec 3", "3", "F"},
                        {"4", "4", "F"}};
  for (const Step &step : steps) {
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch " + step.fetch)) << step.fetch;
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), step.n) << step.fetch;
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 6)"), std::string("row ") + step.n) << step.fetch;
    EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), step.eot) << step.fetch;
  }
  // Row numbers count from 1.
  for (const char *bad : {"Rec 0", "-3"}) {
    EXPECT_FALSE(ServerRun("Server " + s + " Fetch " + bad)) << bad;
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{45651u}) << bad;
  }
  // Past the last row: the end, once, and no error.
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Last"));
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), "T");
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
  // Column numbers outside the result are refused.
  for (const char *column : {"3", "0"}) {
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", " + column + ", 1)"), "<error>");
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerColumnRange}) << column;
  }
  EXPECT_TRUE(ServerRun("Server " + s + " Close"));
  EXPECT_EQ(ServerEval("Server_NumCols(" + s + ")"), "<error>");
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerNoStatement});
  EXPECT_TRUE(ServerRun("Server " + FetchN(c) + " Disconnect"));
  EXPECT_EQ(ServerEval("Server_ConnectInfo(" + FetchN(c) + ", 1)"), "<error>");
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerNoConnection});
}

TEST(ServerFetch, NumbersAreTheLowestFreeOnes) {
  std::string text = cvtest::PostgresConnectionString();
  int a = cvtest::ServerConnect(text), b = cvtest::ServerConnect(text), d = cvtest::ServerConnect(text);
  ASSERT_TRUE(a && b && d);
  EXPECT_EQ(b, a + 1);
  ASSERT_TRUE(ServerRun("Server " + FetchN(b) + " Disconnect"));
  int again = cvtest::ServerConnect(text);
  EXPECT_EQ(again, b);
  std::string s1 = FetchExecute(a, "SELECT 1"), s2 = FetchExecute(a, "SELECT 2");
  ASSERT_TRUE(ServerRun("Server " + s1 + " Close"));
  EXPECT_EQ(FetchExecute(d, "SELECT 3"), s1);
  // A disconnect closes the connection's statements with it.
  for (int c : {a, again, d}) ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Disconnect"));
  EXPECT_EQ(ServerEval("Server_NumCols(" + s2 + ")"), "<error>");
  cv::ClearErrors();
}

TEST(ServerFetch, ServerErrorsAreShownWithTheServersMessage) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  cv::ClearErrors();
  EXPECT_EQ(FetchExecute(c, "SELECT * FROM no_such_table_here"), "<error>");
  std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].id, cv::kMsgServerError);
  EXPECT_NE(errors[0].arg1.find("no_such_table_here"), std::string::npos) << errors[0].arg1;
  EXPECT_EQ(errors[0].arg2, "42P01");
  cv::ClearErrors();
  // The failed statement left nothing behind: the next one gets the first number.
  EXPECT_EQ(FetchExecute(c, "SELECT 1"), "1");
  // A statement without a result: every fetch finds the end at once.
  std::string s = FetchExecute(c, "SET search_path TO public");
  ASSERT_NE(s, "<error>");
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch First"));
  EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), "T");
  EXPECT_TRUE(ServerRun("Server " + FetchN(c) + " Disconnect"));
  // A wrong connection string: the driver's message, no connection left. (It gives a
  // password: a string without one would get the login prompt first.)
  EXPECT_EQ(ServerEval("Server_Connect(\"ODBC\", \"DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;UID=x;PWD=y\")"),
            "<error>");
  errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().id, cv::kMsgServerError);
  cv::ClearErrors();
  EXPECT_EQ(ServerEval("Server_Connect(\"ORAINET\", \"UID=x\")"), "<error>");
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerNoDriver});
}

TEST(ServerFetch, TransactionsCommitAndRollBack) {
  std::string schema = cvtest::ServerTestSchema();
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string t = schema + ".tx";
  ASSERT_NE(FetchExecute(c, "CREATE TABLE " + t + " (n integer)"), "<error>");
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Begin Transaction"));
  ASSERT_NE(FetchExecute(c, "INSERT INTO " + t + " VALUES (1)"), "<error>");
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Rollback"));
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Begin Transaction"));
  ASSERT_NE(FetchExecute(c, "INSERT INTO " + t + " VALUES (2)"), "<error>");
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Commit"));
  // What a second connection sees is what was committed.
  int other = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  std::string s = FetchExecute(other, "SELECT count(*), sum(n) FROM " + t);
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "1");
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 6)"), "2");
  // A disconnect in an open transaction rolls it back.
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Begin Transaction"));
  ASSERT_NE(FetchExecute(c, "INSERT INTO " + t + " VALUES (3)"), "<error>");
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Disconnect"));
  s = FetchExecute(other, "SELECT count(*) FROM " + t);
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "1");
  ASSERT_TRUE(ServerRun("Server " + FetchN(other) + " Disconnect"));
}

TEST(ServerFetch, SqliteFileIsAServerToo) {
  std::string file = cvtest::FreshFolder("sqlite") + "/db.sqlite";
  int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(file));
  ASSERT_GT(c, 0);
  EXPECT_EQ(ServerEval("Server_ConnectInfo(" + FetchN(c) + ", 2)"), "SQLite");
  ASSERT_NE(FetchExecute(c, "CREATE TABLE t (n integer, name varchar(20))"), "<error>");
  ASSERT_NE(FetchExecute(c, "INSERT INTO t VALUES (7, 'seven')"), "<error>");
  std::string s = FetchExecute(c, "SELECT n, name FROM t");
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "7");
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 6)"), "seven");
  ASSERT_TRUE(ServerRun("Server " + FetchN(c) + " Disconnect"));
}

// Every driver answers for its data sources: a list, or an error that says it has none;
// never an error without a word (the test machine's driver managers list no source).
TEST(ServerFetch, DriversTellTheirDataSources) {
  cv::ClearErrors();
  const int drivers = std::atoi(ServerEval("Server_NumDrivers()").c_str());
  ASSERT_GT(drivers, 0);
  for (int d = 1; d <= drivers; ++d) {
    const std::string name = ServerEval("Server_DriverInfo(" + std::to_string(d) + ", 1)");
    const std::string sources = ServerEval("Server_DriverInfo(" + std::to_string(d) + ", 3)");
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    cv::ClearErrors();
    if (sources != "<error>") {
      EXPECT_FALSE(sources.empty()) << name;
      continue;
    }
    ASSERT_EQ(posted.size(), 1u) << name;
    EXPECT_EQ(posted[0].id, 959u) << name;
    EXPECT_FALSE(posted[0].arg1.empty()) << name;
  }
}

TEST(ServerFetch, StatementsCheckEveryClauseBeforeRunning) {
  // Parsed whole first: a wrong clause anywhere runs nothing.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server 1 Fetch Sideways"));
  EXPECT_FALSE(ServerRun("Server 1 Begin"));
  cv::ClearErrors();
  // Unknown numbers.
  EXPECT_FALSE(ServerRun("Server 99 Fetch Next"));
  EXPECT_FALSE(ServerRun("Server 99 Commit"));
  EXPECT_EQ(cvtest::TakeServerErrors(),
            (std::vector<unsigned>{cv::kMsgServerNoStatement, cv::kMsgServerNoConnection}));
  // A workspace merge of a table that is not open fails and says which.
  EXPECT_FALSE(ServerRun("Server Workspace Merge Table x"));
  std::vector<unsigned> ids = cvtest::TakeServerErrors();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids[0], 311u);
  EXPECT_EQ(ServerEval("Server_GetQEHConn(1)"), "<error>");
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgObsoleteFunction});
}

}  // namespace

// A PostgreSQL result is read through a cursor in parts: the driver holds a part of a
// large result, not all of it, and the server lists the statement's cursor while it is
// open. A connection string that says how to fetch keeps its own way.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"

namespace {

namespace server_result_cursor_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

// The count of the session's open cursors while a large result is being read.
std::string CursorsWhileReading(const std::string &connection) {
  const int c = cvtest::ServerConnect(connection);
  EXPECT_GT(c, 0);
  const std::string n = std::to_string(c);
  const std::string big = ServerEval("Server_Execute(" + n + ", \"SELECT i FROM generate_series(1, 30000) i\")");
  EXPECT_TRUE(ServerRun("Server " + big + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + big + ", 1, 6)"), "1");
  const std::string count = ServerEval("Server_Execute(" + n + ", \"SELECT count(*)::integer FROM pg_cursors\")");
  EXPECT_TRUE(ServerRun("Server " + count + " Fetch Next"));
  const std::string cursors = ServerEval("Server_ColumnInfo(" + count + ", 1, 6)");
  // The rest of the result still reads to its end.
  int rows = 1;
  while (ServerRun("Server " + big + " Fetch Next") && ServerEval("Server_EOT(" + big + ")") == "F") ++rows;
  EXPECT_EQ(rows, 30000);
  ServerRun("Server " + count + " Close");
  ServerRun("Server " + big + " Close");
  ServerRun("Server " + n + " Disconnect");
  cv::ClearErrors();
  return cursors;
}

TEST(ServerResultCursor, LargeResultsAreReadThroughACursor) {
  // The cursors of both open statements, the large one's and the count's.
  EXPECT_EQ(CursorsWhileReading(cvtest::PostgresConnectionString()), "2");
  EXPECT_EQ(CursorsWhileReading(cvtest::PostgresConnectionString() + ";UseDeclareFetch=0"), "0");
}

}  // namespace server_result_cursor_test

}  // namespace

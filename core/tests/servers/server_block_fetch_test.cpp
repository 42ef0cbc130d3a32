// Rows fetched forward come from the driver in blocks; every other direction, taken at
// any point of a forward walk, still lands on the row it names, and a result copied
// into a table comes whole across the blocks.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

// The value of column 1 of the row fetched last ("end" at the end).
std::string BlockRowAfter(cv::DbmsConnection *c, cv::ServerStatement *s, std::int32_t direction) {
  if (!cv::ServerFetch(c, s, direction)) return "<error>";
  if (cv::IsStatementAtEnd(s)) return "end";
  cv::Value v{};
  std::string out = "<error>";
  if (cv::GetFetchedColumnValue(c, s, &v, 1)) {
    char text[64] = "";
    cv::ValueToText(&v, text, sizeof text, -1);
    out = text;
  }
  cv::FreeValue(&v);
  return out;
}

TEST(ServerBlockFetch, EveryDirectionAfterForwardBlocks) {
  struct Server {
    const char *name;
    std::string connection;
    const char *sql;
  };
  const Server servers[] = {
      {"postgres", cvtest::PostgresConnectionString(),
       "SELECT g, 'r' || g FROM generate_series(1, 1500) g ORDER BY g"},
      {"sqlite", cvtest::SqliteConnectionString(cvtest::FreshFolder("block-sqlite") + "/b.db"),
       "WITH RECURSIVE t(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM t WHERE g < 1500) SELECT g, 'r' || g FROM t"},
  };
  for (const Server &server : servers) {
    int n = cvtest::ServerConnect(server.connection);
    ASSERT_GT(n, 0) << server.name;
    cv::DbmsConnection *c = cv::FindConnection(cv::GetDbmsLayer(), n);
    struct Step {
      std::int32_t direction;  // -1 next, -2 previous, -3 first, -4 last, n that row
      int times;
      const char *row;
    };
    const Step walks[][6] = {
        // Forward past a block or two, then back, forward again, by number, and on.
        {{-1, 700, "700"}, {-2, 1, "699"}, {-1, 1, "700"}, {1200, 1, "1200"}, {-1, 1, "1201"}, {-4, 1, "1500"}},
        // To the end, then back from past the end.
        {{-1, 1500, "1500"}, {-1, 1, "end"}, {-2, 1, "1500"}, {-3, 1, "1"}, {-1, 2, "3"}, {-2, 1, "2"}},
        // Back from the first row: nothing before it, then forward from the start.
        {{-1, 1, "1"}, {-2, 1, "end"}, {-1, 1, "1"}, {-1, 1, "2"}, {3, 1, "3"}, {-1, 1, "4"}},
    };
    for (const auto &walk : walks) {
      cv::ServerStatement *s = cv::ServerExecute(c, server.sql);
      ASSERT_TRUE(s) << server.name;
      for (const Step &step : walk) {
        std::string got;
        for (int i = 0; i < step.times; ++i) got = BlockRowAfter(c, s, step.direction);
        EXPECT_EQ(got, step.row) << server.name << " direction " << step.direction;
        if (std::string(step.row) != "end") {
          cv::Value v{};
          ASSERT_TRUE(cv::GetFetchedColumnValue(c, s, &v, 2));
          char text[64] = "";
          cv::ValueToText(&v, text, sizeof text, -1);
          EXPECT_EQ(std::string(text), std::string("r") + step.row) << server.name;
          cv::FreeValue(&v);
        }
      }
      cv::ServerCloseStatement(c, s);
    }
    EXPECT_TRUE(cvtest::TakeServerErrors().empty()) << server.name;
    EXPECT_TRUE(cv::DisconnectServer(c, true));
  }
}

TEST(ServerBlockFetch, FetchIntoTableCopiesEveryBlock) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  // Nulls and long texts scattered over blocks of rows.
  std::string s = ServerEval("Server_Execute(" + n +
                             ", \"SELECT g AS id, CASE WHEN g % 7 = 0 THEN NULL ELSE repeat('x', g % 40) END AS t, "
                             "CASE WHEN g % 5 = 0 THEN NULL ELSE g * 0.5 END AS h, "
                             "CASE WHEN g % 3 = 0 THEN NULL ELSE DATE '2020-01-01' + g END AS d "
                             "FROM generate_series(1, 2345) g ORDER BY g\")");
  ASSERT_NE(s, "<error>");
  std::string file = cvtest::FreshFolder("block-into") + "/blocks";
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Into Blocks File \"" + file + "\""));
  EXPECT_EQ(ServerEval("TableInfo(Blocks, 8)"), "2345");
  struct Row {
    int id;
    const char *t, *h, *d;
  };
  const Row rows[] = {{1, "x", "0.5", "20200102"}, {7, "", "3.5", "20200108"}, {15, "xxxxxxxxxxxxxxx", "0", ""},
                      {1000, "", "0", "20220927"}, {1001, "", "500.5", "20220928"}, {2345, "", "0", "20260603"}};
  for (const Row &r : rows) {
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(r.id) + " From Blocks"));
    EXPECT_EQ(ServerEval("Blocks.id"), std::to_string(r.id));
    EXPECT_EQ(ServerEval("Blocks.t"), r.t) << r.id;
    EXPECT_EQ(ServerEval("Blocks.h"), r.h) << r.id;
    EXPECT_EQ(ServerEval("Blocks.d"), r.d) << r.id;
  }
  ServerRun("Close Table Blocks");
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

}  // namespace

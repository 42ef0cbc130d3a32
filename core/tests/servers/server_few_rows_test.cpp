// A query of a few rows on PostgreSQL is run by the server as the program wrote it, in one
// exchange (the driver reads other queries through a cursor it declares, fetches from and
// closes), gives all its rows, runs inside the connection's transaction when one is open,
// and fails as any statement does. The live table's small reads go that way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"

namespace {

namespace server_few_rows_test {

// The first column of each row of a few rows' query ("<error>" alone when it fails).
std::vector<std::string> FewRows(cv::DbmsConnection *c, const std::string &sql) {
  cv::ServerStatement *st = cv::ServerExecuteFew(c, sql);
  if (!st) return {"<error>"};
  std::vector<std::string> rows;
  while (cv::ServerFetch(c, st, -1) && !cv::IsStatementAtEnd(st)) {
    cv::Value v{};
    char text[512] = "";
    if (cv::GetFetchedColumnValue(c, st, &v, 1)) cv::ValueToText(&v, text, sizeof text, -1);
    cv::FreeValue(&v);
    rows.emplace_back(text);
  }
  cv::ServerCloseStatement(c, st);
  return rows;
}

class ServerFewRows : public cvtest::PostgresTest {};

TEST_F(ServerFewRows, TheServerRunsTheQueryItselfAndGivesEveryRow) {
  // The text the server ran is the query's, not a cursor's declaration and fetch.
  const std::vector<std::string> ran = FewRows(c_, "SELECT current_query()");
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].find("declare"), std::string::npos) << ran[0];
  EXPECT_NE(ran[0].find("SELECT current_query()"), std::string::npos) << ran[0];
  // As many rows as the driver's cursor fetches at once, every one of them, in order.
  const std::vector<std::string> rows =
      FewRows(c_, "SELECT i FROM generate_series(1, " + std::to_string(cv::kServerFewRows) + ") i ORDER BY i");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(cv::kServerFewRows));
  EXPECT_EQ(rows.front(), "1");
  EXPECT_EQ(rows.back(), std::to_string(cv::kServerFewRows));
  EXPECT_TRUE(FewRows(c_, "SELECT 1 WHERE false").empty());
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
}

TEST_F(ServerFewRows, ItRunsInTheConnectionsTransactionAndFailsAsAStatementDoes) {
  const std::string t = schema_ + ".few";
  ASSERT_TRUE(Sql("CREATE TABLE " + t + " (id integer)"));
  ASSERT_TRUE(cv::ServerBeginTransaction(c_));
  ASSERT_TRUE(Sql("INSERT INTO " + t + " VALUES (1), (2)"));
  // The transaction's own rows are seen, and it goes on after the read.
  EXPECT_EQ(FewRows(c_, "SELECT count(*) FROM " + t), std::vector<std::string>{"2"});
  EXPECT_TRUE(cv::IsInServerTransaction(c_));
  ASSERT_TRUE(cv::ServerRollback(c_));
  EXPECT_EQ(FewRows(c_, "SELECT count(*) FROM " + t), std::vector<std::string>{"0"});
  // A query the server refuses fails with the server's message, and the connection goes on.
  EXPECT_EQ(FewRows(c_, "SELECT * FROM " + t + "_not_there"), std::vector<std::string>{"<error>"});
  EXPECT_FALSE(cvtest::TakeServerErrors().empty());
  EXPECT_EQ(FewRows(c_, "SELECT 7"), std::vector<std::string>{"7"});
}

}  // namespace server_few_rows_test

}  // namespace

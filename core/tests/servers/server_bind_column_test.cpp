// Result columns bound to variables: each fetch into variables stores the bound columns'
// values (converted to the variables' types) and their lengths.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

class ServerBindColumn : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Undim bcN\nUndim bcLabel\nUndim bcLen1\nUndim bcLen2\nUndim bcText\nUndim bcLater");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(ServerBindColumn, EveryFetchStoresTheBoundColumns) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string s = ServerEval("Server_Execute(" + std::to_string(c) +
                             ", \"SELECT g AS n, CASE WHEN g = 3 THEN NULL ELSE 'row ' || g END AS label "
                             "FROM generate_series(1, 5) g ORDER BY g\")");
  ASSERT_NE(s, "<error>");
  // The number goes into a text variable and the text into... a text: each converted to
  // the variable's own type.
  ASSERT_TRUE(ServerRun("Dim bcN As String\nDim bcLabel As String\nDim bcLen1 As Integer\nDim bcLen2 As Integer"));
  ASSERT_TRUE(ServerRun("Server " + s + " Bind Column 1 To bcN, bcLen1"));
  ASSERT_TRUE(ServerRun("Server " + s + " Bind Column 2 To bcLabel, bcLen2"));
  // Variables made after the binding move the store: the bound ones are still found.
  ASSERT_TRUE(ServerRun("Dim bcLater As Float"));
  struct Step {
    const char *fetch;
    const char *n;
    const char *label;
    const char *length;
  };
  const Step steps[] = {{"Next", "1", "row 1", "5"},
                        {"Last", "5", "row 5", "5"},
                        {"Rec 3", "3", "", "-1"},  // a null: empty, length -1
                        {"Prev", "2", "row 2", "5"}};
  for (const Step &step : steps) {
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch " + step.fetch)) << step.fetch;
    EXPECT_EQ(ServerEval("bcN"), step.n) << step.fetch;
    EXPECT_EQ(ServerEval("bcLabel"), step.label) << step.fetch;
    EXPECT_EQ(ServerEval("bcLen2"), step.length) << step.fetch;
  }
  // Past the end: the variables keep the last row.
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Last\nServer " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), "T");
  EXPECT_EQ(ServerEval("bcN"), "5");
  // A bound variable that went away: the fetch says so, and the other column is stored.
  ASSERT_TRUE(ServerRun("Undim bcLabel"));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server " + s + " Fetch First"));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerBoundVariableGone});
  EXPECT_EQ(ServerEval("bcN"), "1");
}

TEST_F(ServerBindColumn, WrongBindingsAreRefused) {
  int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(cvtest::FreshFolder("bind-sqlite") + "/b.db"));
  ASSERT_GT(c, 0);
  std::string s = ServerEval("Server_Execute(" + std::to_string(c) + ", \"SELECT 1, 'x'\")");
  ASSERT_NE(s, "<error>");
  ASSERT_TRUE(ServerRun("Dim bcText As String\nDim bcLen1 As Integer"));
  cv::ClearErrors();
  struct Case {
    std::string statement;
    unsigned message;
  };
  const Case cases[] = {
      {"Server " + s + " Bind Column 3 To bcText, bcLen1", cv::kMsgServerBindColumnRange},
      {"Server " + s + " Bind Column 0 To bcText, bcLen1", cv::kMsgServerBindColumnRange},
      {"Server 77 Bind Column 1 To bcText, bcLen1", cv::kMsgServerNoStatement},
      {"Server " + s + " Bind Column 1 To bcNoSuch, bcLen1", 580u},
  };
  for (const Case &k : cases) {
    EXPECT_FALSE(ServerRun(k.statement)) << k.statement;
    std::vector<unsigned> ids = cvtest::TakeServerErrors();
    ASSERT_FALSE(ids.empty()) << k.statement;
    EXPECT_EQ(ids[0], k.message) << k.statement;
  }
  // Nothing was bound by the refusals: a fetch stores nothing.
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("bcText"), "");
  // A column bound again goes to its new variables only.
  ASSERT_TRUE(ServerRun("Dim bcLater As Float"));
  ASSERT_TRUE(ServerRun("Server " + s + " Bind Column 1 To bcText, bcLen1"));
  ASSERT_TRUE(ServerRun("Server " + s + " Bind Column 1 To bcLater, bcLen1"));
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch First"));
  EXPECT_EQ(ServerEval("bcText"), "");
  EXPECT_EQ(ServerEval("bcLater"), "1");
}

}  // namespace

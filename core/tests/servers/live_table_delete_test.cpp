// Deleting rows of a live PostgreSQL table: the rows a statement or the user read already
// are deleted as they were read, without reading them from the server again (with Cache
// Off each such read is a statement of its own). The undo gives them back as they were
// read, and another client's change made after that reading is still caught at Commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/live_remote_source.h"
#include "server_test_support.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {
namespace live_table_delete_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

class LiveTableDelete : public cvtest::PostgresTest {};

TEST_F(LiveTableDelete, RowsReadAlreadyAreDeletedWithoutAskingTheServerAgain) {
  const std::string folder = cvtest::FreshFolder("live-delete");
  int n = 0;
  for (const char *cache : {"", " Cache Off"}) {
    SCOPED_TRACE(cache);
    const std::string name = "towns" + std::to_string(++n);
    const std::string t = schema_ + "." + name;
    ASSERT_TRUE(Sql("CREATE TABLE " + t + " (id integer PRIMARY KEY, name varchar(20))"));
    ASSERT_TRUE(Sql("INSERT INTO " + t + " SELECT i, 'n' || i FROM generate_series(1, 120) i"));
    const std::string tab = folder + "/" + name + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"" + t + "\" Type ODBC Table \"SELECT * FROM " + t +
                          "\" Connection Handle " + n_ + cache + " Into \"" + tab + "\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As towns")) << Errors();
    cv::TableRecord *table = cv::FindTable("towns");
    ASSERT_TRUE(table && table->memberCount > 0);
    ASSERT_TRUE(ServerRun("Select * From towns Where id <= 10 Into near")) << Errors();
    const cv::LiveFetchCounts before = cv::GetLiveFetchCounts(table->members[0]);
    ASSERT_TRUE(ServerRun("Delete From Selection")) << Errors();
    const cv::LiveFetchCounts after = cv::GetLiveFetchCounts(table->members[0]);
    EXPECT_EQ(after.rowStatements, before.rowStatements);
    EXPECT_EQ(after.rowsRead, before.rowsRead);
    // Undone, the rows come back with their values; deleted again, they go on the server.
    ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
    ASSERT_TRUE(ServerRun("Fetch Rec 4 From towns")) << Errors();
    EXPECT_EQ(ServerEval("towns.name"), "n4");
    ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
    ASSERT_TRUE(ServerRun("Commit Table towns")) << Errors();
    EXPECT_EQ(Rows("SELECT count(*)::text FROM " + t + " WHERE id <= 10"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("SELECT count(*)::text FROM " + t), std::vector<std::string>{"110"});

    // Read by a Select, changed by another client, then deleted here: the save stops.
    ASSERT_TRUE(ServerRun("Select * From towns Where id = 20 Into near")) << Errors();
    ASSERT_TRUE(Sql("UPDATE " + t + " SET name = 'theirs' WHERE id = 20"));
    ASSERT_TRUE(ServerRun("Delete From Selection")) << Errors();
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Commit Table towns"));
    EXPECT_TRUE(cv::HasError(762)) << Errors();
    EXPECT_EQ(Rows("SELECT name FROM " + t + " WHERE id = 20"), std::vector<std::string>{"theirs"});
    cv::ClearErrors();
    ASSERT_TRUE(ServerRun("Rollback Table towns")) << Errors();
    ASSERT_TRUE(ServerRun("Close All")) << Errors();
  }
}

}  // namespace live_table_delete_test
}  // namespace

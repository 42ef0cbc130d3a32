// Live tables over versioned server tables on the test PostgreSQL server: a live table
// registered in a workspace reads that workspace's rows, its saves go to the workspace and
// never to LIVE, it keeps reading its own workspace while other tables and programs use
// the same connection elsewhere, and a merge or refresh of it reads its rows again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"
#include "versioned_server_fixture.h"

namespace {
namespace versioned_live_tables_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

class VersionedLiveTables : public cvtest::VersionedServerTest {
 protected:
  VersionedLiveTables() : VersionedServerTest("versioned-live") {}
  // A table's column read through the language, in row order (deleted rows skipped).
  std::string Local(const std::string &table, const std::string &column) {
    std::string all;
    if (!ServerRun("Fetch First From " + table)) return "<error>";
    for (int guard = 0; guard < 100 && ServerEval("EOT(" + table + ")") == "F"; ++guard) {
      all += (all.empty() ? "" : " ") + ServerEval(table + "." + column);
      if (!ServerRun("Fetch Next From " + table)) return "<error>";
    }
    return all;
  }
  // A versioned table of three rows (areas 10 20 30), a workspace under LIVE in which
  // row 1 is 100, and its live table registered (not opened) in the file name.tab.
  void VersionedLive(const std::string &table, const std::string &workspace, const std::string &clauses) {
    Sql(a_, "CREATE TABLE " + table + " (id serial PRIMARY KEY, name varchar(20), area integer)");
    Sql(a_, "INSERT INTO " + table + " (name, area) VALUES ('a', 10), ('b', 20), ('c', 30)");
    ASSERT_TRUE(ServerRun("Server " + a_ + " Versioning On Table " + table))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"" + workspace + "\""));
    Sql(b_, "SELECT set_config('corvane.workspace', '" + workspace + "', false)");
    Sql(b_, "UPDATE " + table + " SET area = 100 WHERE id = 1");
    Sql(b_, "SELECT set_config('corvane.workspace', 'LIVE', false)");
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name, area FROM " + table +
                          "\" Connection Handle " + a_ + clauses + " Into \"" + Tab(table) + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
  }
  std::string Tab(const std::string &table) { return folder_ + "/" + table + ".tab"; }
};

TEST_F(VersionedLiveTables, ReadsTheRowsOfItsWorkspace) {
  struct Case {
    const char *clauses;
    const char *areas;
  };
  const Case cases[] = {
      {" Versioned On Workspace \"lvr1\"", "100 20 30"},
      // Without Versioned the workspace clause says nothing: LIVE's rows.
      {" Workspace \"lvr2\"", "10 20 30"},
      {" Versioned On", "10 20 30"},
      {" Versioned Off Workspace \"lvr4\"", "10 20 30"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string table = "lvread" + std::to_string(++n);
    VersionedLive(table, "lvr" + std::to_string(n), c.clauses);
    ASSERT_TRUE(ServerRun("Open Table \"" + Tab(table) + "\" As t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(Local("t", "area"), c.areas);
    EXPECT_EQ(ServerEval("TableInfo(t, 8)"), "3");
    ASSERT_TRUE(ServerRun("Close Table t"));
  }
}

TEST_F(VersionedLiveTables, EditsGoToTheWorkspaceNotToLive) {
  VersionedLive("lvedited", "lve", " Versioned On Workspace \"lve\"");
  ASSERT_TRUE(ServerRun("Open Table \"" + Tab("lvedited") + "\" As t"));
  ASSERT_TRUE(ServerRun("Update t Set area = 222 Where RowID = 2"));
  ASSERT_TRUE(ServerRun("Delete From t Where RowID = 3"));
  ASSERT_TRUE(ServerRun("Insert Into t (id, name, area) Values (9, \"n\", 90)"));
  ASSERT_TRUE(ServerRun("Commit Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  // The base table and LIVE are as they were; the workspace holds the edits.
  EXPECT_EQ(Column(b_, "", "SELECT area FROM lvedited_lt ORDER BY id"), "10 20 30");
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM lvedited ORDER BY id"), "10 20 30");
  EXPECT_EQ(Column(b_, "lve", "SELECT area FROM lvedited ORDER BY id"), "100 222 90");
  // The table reads the rows again from its workspace, and the connection it shares with
  // programs stands in LIVE afterwards.
  EXPECT_EQ(Local("t", "area"), "100 222 90");
  EXPECT_EQ(Column(a_, "", "SELECT area FROM lvedited ORDER BY id"), "10 20 30");
}

TEST_F(VersionedLiveTables, KeepsItsWorkspaceWhileOthersShareTheConnection) {
  VersionedLive("lvshared", "lvs", " Versioned On Workspace \"lvs\"");
  ASSERT_TRUE(ServerRun("Register Table \"lvshared\" Type ODBC Table \"SELECT id, name, area FROM lvshared\" "
                        "Connection Handle " + a_ + " Cache Off Into \"" + folder_ + "/lvshared_live.tab\""));
  ASSERT_TRUE(ServerRun("Open Table \"" + Tab("lvshared") + "\" As inws"));
  ASSERT_TRUE(ServerRun("Open Table \"" + folder_ + "/lvshared_live.tab\" As inlive"));
  // Reads of the two tables interleaved, with a program's query on the connection between
  // them: each sees its own workspace's row 1.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(ServerRun("Fetch Rec 1 From inlive"));
    EXPECT_EQ(ServerEval("inlive.area"), "10");
    EXPECT_EQ(Column(a_, "", "SELECT area FROM lvshared WHERE id = 1"), "10");
    ASSERT_TRUE(ServerRun("Fetch Rec 1 From inws"));
    EXPECT_EQ(ServerEval("inws.area"), "100");
    EXPECT_EQ(Column(a_, "", "SELECT area FROM lvshared WHERE id = 1"), "10");
  }
  // Another client changes row 2 in LIVE: the table without a cache reads it at once, the
  // workspace sees LIVE's rows it did not change itself.
  Sql(b_, "UPDATE lvshared SET area = 21 WHERE id = 2");
  ASSERT_TRUE(ServerRun("Fetch Rec 2 From inlive"));
  EXPECT_EQ(ServerEval("inlive.area"), "21");
  ASSERT_TRUE(ServerRun("Server Refresh inws"));
  EXPECT_EQ(Local("inws", "area"), "100 21 30");
}

TEST_F(VersionedLiveTables, MergeAndRefreshReadTheRowsAgain) {
  VersionedLive("lvmerged", "lvm", " Versioned On Workspace \"lvm\"");
  ASSERT_TRUE(ServerRun("Open Table \"" + Tab("lvmerged") + "\" As t"));
  EXPECT_EQ(Local("t", "area"), "100 20 30");
  // LIVE changes row 2 and deletes row 3; the refresh brings both into the workspace.
  Sql(b_, "UPDATE lvmerged SET area = 21 WHERE id = 2");
  Sql(b_, "DELETE FROM lvmerged WHERE id = 3");
  ASSERT_TRUE(ServerRun("Server Workspace Refresh Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Local("t", "area"), "100 21");
  ASSERT_TRUE(ServerRun("Update t Set area = 200 Where RowID = 2"));
  ASSERT_TRUE(ServerRun("Commit Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  // A table with unsaved edits is refused.
  ASSERT_TRUE(ServerRun("Update t Set area = 1 Where RowID = 1"));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Workspace Merge Table t"));
  EXPECT_EQ(cvtest::TakeServerErrors(), (std::vector<unsigned>{683, 1152}));
  ASSERT_TRUE(ServerRun("Rollback Table t"));
  ASSERT_TRUE(ServerRun("Server Workspace Merge Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM lvmerged ORDER BY id"), "100 200");
  EXPECT_EQ(Local("t", "area"), "100 200");
}

TEST_F(VersionedLiveTables, RefusesWhatItCannotOpen) {
  Sql(a_, "CREATE TABLE lvplain (id integer PRIMARY KEY, area integer)");
  Sql(a_, "INSERT INTO lvplain VALUES (1, 5)");
  struct Case {
    std::string statement;
    std::vector<unsigned> messages;
  };
  const Case refused[] = {
      // A workspace name too long to be one.
      {"Register Table \"lvplain\" Type ODBC Table \"lvplain\" Connection Handle " + a_ +
           " Versioned On Workspace \"" + std::string(32, 'w') + "\" Into \"" + Tab("long") + "\"",
       {46801}},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun(c.statement));
    EXPECT_EQ(cvtest::TakeServerErrors(), c.messages);
  }
  // A workspace that does not exist: the table does not open (it would show LIVE's rows
  // as the workspace's).
  ASSERT_TRUE(ServerRun("Register Table \"lvplain\" Type ODBC Table \"lvplain\" Connection Handle " + a_ +
                        " Versioned On Workspace \"nosuch\" Into \"" + Tab("nosuch") + "\""));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Open Table \"" + Tab("nosuch") + "\" As t"));
  const std::vector<unsigned> ids = cvtest::TakeServerErrors();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 46800u) << ::testing::PrintToString(ids);
  // A live table of a table that is not versioned cannot be merged.
  ASSERT_TRUE(ServerRun("Register Table \"lvplain\" Type ODBC Table \"lvplain\" Connection Handle " + a_ +
                        " Into \"" + Tab("lvplain") + "\""));
  ASSERT_TRUE(ServerRun("Open Table \"" + Tab("lvplain") + "\" As p"));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Workspace Merge Table p"));
  EXPECT_EQ(cvtest::TakeServerErrors(), (std::vector<unsigned>{1166, 1152}));
}

}  // namespace versioned_live_tables_test
}  // namespace

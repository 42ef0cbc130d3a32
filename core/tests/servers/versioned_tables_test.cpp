// Versioned tables on the test PostgreSQL server: a linked table edited in a workspace,
// another client changing the same rows in LIVE, and the merge or refresh settling the
// conflicts the way the statement says, with the server holding the chosen rows after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/versioning/conflict_row_dialog.h"
#include "test_support.h"
#include "versioned_server_fixture.h"

namespace {
namespace versioned_tables_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

class VersionedTables : public cvtest::VersionedServerTest {
 protected:
  VersionedTables() : VersionedServerTest("versioned") {}
  // The workspace connection n stands in, as the server has it.
  std::string Setting(const std::string &n) {
    std::string s = ServerEval("Server_Execute(" + n +
                               ", \"SELECT coalesce(nullif(current_setting('corvane.workspace', true), ''), 'LIVE')\")");
    if (s == "<error>" || !ServerRun("Server " + s + " Fetch Next")) return "<error>";
    const std::string value = ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
    ServerRun("Server " + s + " Close");
    return value;
  }
  // The local linked table's column, in row order.
  std::string Local(const std::string &column) {
    std::string all;
    const int rows = std::atoi(ServerEval("TableInfo(t, 8)").c_str());
    for (int row = 1; row <= rows && ServerRun("Fetch Rec " + std::to_string(row) + " From t"); ++row)
      all += (all.empty() ? "" : " ") + ServerEval("t." + column);
    return all;
  }
  // A versioned table of three rows, a workspace under LIVE, and t linked in it.
  void Versioned(const std::string &table, const std::string &workspace) {
    Sql(a_, "CREATE TABLE " + table + " (id serial PRIMARY KEY, name varchar(20), area integer)");
    Sql(a_, "INSERT INTO " + table + " (name, area) VALUES ('a', 10), ('b', 20), ('c', 30)");
    ASSERT_TRUE(ServerRun("Server " + a_ + " Versioning On Table " + table))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"" + workspace + "\" Description \"edits\""));
    ASSERT_TRUE(ServerRun("Server " + a_ + " Link Table \"SELECT id, name, area FROM " + table +
                          " ORDER BY id\" Into t File \"" + folder_ + "/" + table + ".tab\" Versioned On Workspace \"" +
                          workspace + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
  }
};

TEST_F(VersionedTables, MergeSettlesConflictsByMode) {
  struct Case {
    const char *clauses;
    bool merged;
    const char *live;   // LIVE's areas after the merge
    const char *local;  // the linked table's, read again after a merge
  };
  const Case cases[] = {
      {"", false, "555 20 30", "100 200 30"},
      {" Automatic StopOnConflict", false, "555 20 30", "100 200 30"},
      {" Automatic UseCurrent", true, "100 200 30", "100 200 30"},
      {" Automatic UseParent", true, "555 200 30", "555 200 30"},
      {" Automatic RevertToBase", true, "10 200 30", "10 200 30"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string table = "merged" + std::to_string(++n), workspace = "w" + std::to_string(n);
    Versioned(table, workspace);
    ASSERT_TRUE(ServerRun("Update t Set area = 100 Where RowID = 1"));
    ASSERT_TRUE(ServerRun("Update t Set area = 200 Where RowID = 2"));
    ASSERT_TRUE(ServerRun("Commit Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    // The edits are the workspace's: LIVE does not see them; another client's do.
    Sql(b_, "UPDATE " + table + " SET area = 555 WHERE id = 1");
    EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM " + table + " ORDER BY id"), "555 20 30");
    EXPECT_EQ(Column(b_, workspace, "SELECT area FROM " + table + " ORDER BY id"), "100 200 30");

    cv::ClearErrors();
    EXPECT_EQ(ServerRun(std::string("Server Workspace Merge Table t") + c.clauses), c.merged);
    if (!c.merged) {
      EXPECT_EQ(cvtest::TakeServerErrors(), (std::vector<unsigned>{1162, 1152}));
    }
    EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM " + table + " ORDER BY id"), c.live);
    EXPECT_EQ(Local("area"), c.local);
    ServerRun("Close Table t");
  }
}

TEST_F(VersionedTables, RefreshTakesTheParentsRowsThenMergeHasNoConflict) {
  Versioned("refreshed", "wr");
  ASSERT_TRUE(ServerRun("Update t Set area = 100 Where RowID = 1"));
  ASSERT_TRUE(ServerRun("Update t Set area = 200 Where RowID = 2"));
  ASSERT_TRUE(ServerRun("Commit Table t"));
  // The save went to the workspace; the connection is back in LIVE for whatever else
  // reads through it.
  EXPECT_EQ(Setting(a_), "LIVE");
  Sql(b_, "UPDATE refreshed SET area = 555 WHERE id = 1");
  Sql(b_, "DELETE FROM refreshed WHERE id = 3");
  ASSERT_TRUE(ServerRun("Server Workspace Refresh Table t Automatic UseParent"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  // The parent's row 1 and deletion reach the workspace; its own change of row 2 stays.
  EXPECT_EQ(Local("area"), "555 200");
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM refreshed ORDER BY id"), "555 20");
  ASSERT_TRUE(ServerRun("Server Workspace Merge Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM refreshed ORDER BY id"), "555 200");
}

TEST_F(VersionedTables, InteractiveResolutionPicksTextKeysQuoted) {
  Sql(a_, "CREATE TABLE coded (code varchar(10) PRIMARY KEY, label varchar(20))");
  Sql(a_, "INSERT INTO coded VALUES ('a''b', 'one'), ('x', 'two'), ('z', 'three')");
  ASSERT_TRUE(ServerRun("Server " + a_ + " Versioning On Table coded"));
  ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace wc"));
  ASSERT_TRUE(ServerRun("Server " + a_ + " Link Table \"SELECT code, label FROM coded\" Into t File \"" + folder_ +
                        "/coded.tab\" Versioned On Workspace \"wc\""));
  ASSERT_TRUE(ServerRun("Update t Set label = label + \"-w\""));
  ASSERT_TRUE(ServerRun("Commit Table t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  Sql(b_, "UPDATE coded SET label = label || '-L' WHERE code IN ('a''b', 'x')");

  // Two conflicts in key order: the quoted key keeps the parent's row, x the child's.
  cv::PushScriptedDialog({12180, {cv::FwValue(6, "on"), cv::FwPress(1)}});
  cv::PushScriptedDialog({12180, {cv::FwValue(7, "on"), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Server Workspace Merge Table t Interactive"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Column(b_, "LIVE", "SELECT label FROM coded ORDER BY code"), "one-L two-w three-w");
}

TEST_F(VersionedTables, CancellingTheSecondConflictCommitsOnlyTheFirst) {
  Versioned("cancelled", "wx");
  ASSERT_TRUE(ServerRun("Update t Set area = area + 1"));
  ASSERT_TRUE(ServerRun("Commit Table t"));
  Sql(b_, "UPDATE cancelled SET area = area * 10");
  cv::PushScriptedDialog({12180, {cv::FwValue(6, "on"), cv::FwPress(1)}});
  cv::PushScriptedDialog({12180, {cv::FwPress(2)}});
  cv::PushScriptedAnswer(0);  // the closing question: commit the resolved row
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Workspace Merge Table t Interactive"));
  const std::vector<unsigned> ids = cvtest::TakeServerErrors();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 1163u), ids.end()) << ::testing::PrintToString(ids);
  EXPECT_EQ(ids.back(), 1152u);
  // Nothing merged; row 1 was settled for the parent, rows 2 and 3 still conflict.
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM cancelled ORDER BY id"), "100 200 300");
  EXPECT_EQ(Column(b_, "wx", "SELECT area FROM cancelled ORDER BY id"), "100 21 31");
}

TEST_F(VersionedTables, WorkspacesAndVersioningRefuseWhatWouldLoseRows) {
  Versioned("guarded", "wg");
  ASSERT_TRUE(ServerRun("Update t Set area = 1 Where RowID = 1"));
  ASSERT_TRUE(ServerRun("Commit Table t"));
  struct Case {
    std::string statement;
    std::vector<unsigned> messages;
  };
  const Case refused[] = {
      {"Server " + a_ + " Create Workspace \"child\" Parent \"nosuch\"", {46800, 1157}},
      {"Server " + a_ + " Create Workspace \"wg\"", {46806, 1157}},
      {"Server " + a_ + " Create Workspace \"this name is longer than thirty-one\"", {46801}},
      {"Server " + a_ + " Remove Workspace \"wg\"", {1159}},
      {"Server " + a_ + " Remove Workspace \"LIVE\"", {46805, 1156}},
      {"Server " + a_ + " Versioning Off Table guarded", {46808, 1154}},
      {"Server " + a_ + " Versioning On Table guarded", {46803, 1155}},
      {"Server Workspace Merge Table t Where \"id = 1; DROP TABLE guarded_lt\"", {46802, 1152}},
      {"Server Workspace Merge Table nosuch", {311, 1152}},
      {"Server 9 Remove Workspace \"wg\"", {1578}},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun(c.statement));
    EXPECT_EQ(cvtest::TakeServerErrors(), c.messages);
  }
  EXPECT_EQ(Column(b_, "wg", "SELECT area FROM guarded ORDER BY id"), "1 20 30");
  // A workspace name is a literal to the server, quotes and all.
  ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"it's\" Parent \"wg\""));
  EXPECT_EQ(Column(b_, "LIVE", "SELECT parent_workspace FROM corvane_wm_workspaces WHERE workspace = 'it''s'"), "wg");
  cv::ClearErrors();
  ServerRun("Close Table t");
  // A workspace with children stays; the child first, then it goes.
  EXPECT_FALSE(ServerRun("Server " + a_ + " Remove Workspace \"wg\""));
  EXPECT_EQ(cvtest::TakeServerErrors(), (std::vector<unsigned>{46804, 1156}));
  EXPECT_TRUE(ServerRun("Server " + a_ + " Remove Workspace \"it's\""));
  EXPECT_TRUE(ServerRun("Server " + a_ + " Remove Workspace \"wg\""));
  // Its rows went with it; forced off, the table is a table again with LIVE's rows.
  EXPECT_TRUE(ServerRun("Server " + a_ + " Versioning Off Force On Table guarded"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM guarded ORDER BY id"), "10 20 30");
  EXPECT_EQ(Column(b_, "LIVE", "SELECT relkind FROM pg_class WHERE relname = 'guarded' AND relnamespace = '" + schema_ +
                                   "'::regnamespace"),
            "r");
}

TEST_F(VersionedTables, StatementsAreReadWholeBeforeAnythingRuns) {
  const std::string bad[] = {
      "Server " + a_ + " Create Workspace \"w\" Parent",
      "Server " + a_ + " Versioning On History Table parsed",
      "Server " + a_ + " Versioning Off Force Maybe Table parsed",
      "Server " + a_ + " Remove Workspace",
      "Server " + a_ + " Remove \"w\"",
      "Server Workspace Merge Table t Automatic Sometimes",
      "Server Workspace Refresh Table t RemoveData On",
      "Server Workspace Merge t",
  };
  Sql(a_, "CREATE TABLE parsed (id integer PRIMARY KEY)");
  ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"kept\""));
  for (const std::string &statement : bad) {
    SCOPED_TRACE(statement);
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun(statement));
  }
  cv::ClearErrors();
  // Nothing of them ran: the table is not versioned and no workspace w was made.
  EXPECT_EQ(Column(b_, "LIVE", "SELECT relkind FROM pg_class WHERE relname = 'parsed' AND relnamespace = '" + schema_ +
                                   "'::regnamespace"),
            "r");
  EXPECT_EQ(Column(b_, "LIVE", "SELECT count(*) FROM corvane_wm_workspaces WHERE workspace = 'w'"), "0");
  // A server without versioning says so.
  const std::string sqlite = std::to_string(cvtest::ServerConnect(cvtest::SqliteConnectionString(folder_ + "/v.db")));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server " + sqlite + " Create Workspace \"w\""));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{1150});
}

TEST_F(VersionedTables, MergeCommandRunsTheStatementItsDialogMeans) {
  Versioned("commanded", "wm");
  ASSERT_TRUE(ServerRun("Update t Set area = area * 10"));
  ASSERT_TRUE(ServerRun("Commit Table t"));
  Sql(b_, "UPDATE commanded SET area = 555 WHERE id = 1");
  // Rows 1 and 2 only, conflicts settled for the parent.
  cv::PushScriptedDialog({12160, {cv::FwValue(9, "id <= 2"), cv::FwValue(13, "on"), cv::FwValue(15, "on"),
                                  cv::FwPress(1)},
                          true});
  ASSERT_TRUE(ServerRun("Run Menu Command 1808")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Column(b_, "LIVE", "SELECT area FROM commanded ORDER BY id"), "555 200 30");
  EXPECT_EQ(Column(b_, "wm", "SELECT area FROM commanded ORDER BY id"), "555 200 300");
  EXPECT_EQ(Local("area"), "555 200 300");
}

TEST_F(VersionedTables, VersioningCommandsSwitchTheChosenTables) {
  // One versioning connection: no connection chooser.
  ASSERT_TRUE(ServerRun("Server " + b_ + " Disconnect"));
  Sql(a_, "CREATE TABLE chosen (id integer PRIMARY KEY, v integer)");
  Sql(a_, "INSERT INTO chosen VALUES (1, 1)");
  const std::string kind = "SELECT relkind FROM pg_class WHERE relname = 'chosen' AND relnamespace = '" + schema_ +
                           "'::regnamespace";
  cv::PushScriptedDialog({12000, {cv::FwValue(4, "chosen"), cv::FwValue(7, "View with overwrite"), cv::FwPress(1)},
                          true});
  ASSERT_TRUE(ServerRun("Run Menu Command 1806")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(a_, "LIVE", kind), "v");
  EXPECT_EQ(Column(a_, "LIVE", "SELECT history FROM corvane_wm_tables WHERE table_name = 'chosen'"),
            "VIEW_W_OVERWRITE");
  // The versioned table is no longer offered for versioning: the strict script fails.
  cv::PushScriptedDialog({12000, {cv::FwValue(4, "chosen"), cv::FwPress(1)}, true});
  cv::ClearErrors();
  ServerRun("Run Menu Command 1806");
  EXPECT_FALSE(cv::HasError(1155));  // no statement ran for it
  cv::ClearErrors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // Off, forced: the question is answered OK.
  cv::PushScriptedDialog({12000, {cv::FwValue(4, "chosen"), cv::FwValue(6, "on"), cv::FwPress(1)}, true});
  cv::PushScriptedAnswer(0);
  ASSERT_TRUE(ServerRun("Run Menu Command 1807")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(a_, "LIVE", kind), "r");
}

TEST_F(VersionedTables, WorkspaceCommandsCreateUnderTheChosenParentAndRemove) {
  ASSERT_TRUE(ServerRun("Server " + b_ + " Disconnect"));
  ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"top\""));
  // Under top: the list shows it indented below LIVE.
  cv::PushScriptedDialog({12040, {cv::FwValue(4, "  top"), cv::FwPress(1), cv::FwPress(2)}, true});
  cv::PushScriptedDialog({12060, {cv::FwValue(4, "made"), cv::FwValue(5, "by the dialog"), cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 1804")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Column(a_, "LIVE", "SELECT parent_workspace || ':' || description FROM corvane_wm_workspaces WHERE "
                               "workspace = 'made'"),
            "top:by the dialog");
  // A workspace with a child is not removed; its child is, once the question is answered.
  cv::PushScriptedDialog({12040, {cv::FwValue(4, "top"), cv::FwPress(1), cv::FwValue(4, "  made"), cv::FwPress(1),
                                  cv::FwPress(2)},
                          true});
  cv::PushScriptedAnswer(0);
  ASSERT_TRUE(ServerRun("Run Menu Command 1805")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(Column(a_, "LIVE", "SELECT string_agg(workspace, ' ' ORDER BY workspace) FROM corvane_wm_workspaces "
                               "WHERE workspace IN ('top', 'made')"),
            "top");
}

// Another session making the versioning model (psql here, taking the model's lock as every
// session of ours does) holds its transaction open while a workspace is created: the
// creation waits for it and then finds the table it made, instead of failing on the
// duplicate name once the other commits.
TEST(VersioningModel, MadeOnceWhenTwoSessionsMakeItAtOnce) {
  const std::string schema = cvtest::ServerTestSchema() + "_model";
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  const char *database = std::getenv("CV_PG_DATABASE");
  ASSERT_TRUE(database);
  ASSERT_TRUE(cvtest::ServerSql(c, "DROP SCHEMA IF EXISTS " + schema + " CASCADE"));
  ASSERT_TRUE(cvtest::ServerSql(c, "CREATE SCHEMA " + schema));
  ASSERT_TRUE(cvtest::ServerSql(c, "SET search_path TO " + schema));
  const int other = cvtest::StartOtherSession(
      database,
      "SET search_path TO " + schema + "; BEGIN; SELECT pg_advisory_xact_lock(726572960); "
      "CREATE TABLE corvane_wm_workspaces (workspace varchar(31) PRIMARY KEY, parent_workspace varchar(31), "
      "description text); SELECT pg_sleep(1.5); COMMIT;");
  // (Found by the schema its script names: another process's test may sleep as long.)
  EXPECT_TRUE(cvtest::WaitForOtherSession(c, database, "SET search_path TO " + schema + ";"));
  cv::ClearErrors();
  EXPECT_TRUE(ServerRun("Server " + std::to_string(n) + " Create Workspace \"early\""))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_TRUE(cvtest::OtherSessionEnded(other));
  EXPECT_EQ(cvtest::ServerRows(c, "SELECT workspace::text FROM corvane_wm_workspaces ORDER BY workspace"),
            (std::vector<std::string>{"LIVE", "early"}));
  cv::ClearErrors();
  EXPECT_TRUE(cvtest::ServerSql(c, "DROP SCHEMA " + schema + " CASCADE"));
  ServerRun("Server " + std::to_string(n) + " Disconnect");
}

TEST(VersionedConflictDialog, LinesShowTheThreeVersions) {
  cv::ConflictRow row;
  row.key = "7";
  row.parent = {"LIVE", "NO", {"7", "a", "10"}};
  row.base = {"BASE", "NE", {"", "", ""}};
  row.child = {"W1", "YES", {"7", "a", "11"}};
  cv::ConflictRowDialogState state;
  state.keyColumn = "ID";
  state.columns = {"id", "name", "area"};
  state.row = &row;
  const std::vector<std::string> lines = cv::ConflictRowLines(state);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Column\tParent (LIVE)\tChild (W1)\tBase");
  EXPECT_EQ(lines[1], "name\ta\t(deleted)\t");
  EXPECT_EQ(lines[2], "area\t10\t(deleted)\t");
}

}  // namespace versioned_tables_test
}  // namespace

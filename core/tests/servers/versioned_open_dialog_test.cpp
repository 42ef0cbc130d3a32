// File > Open of a database table (116) for versioned tables and server-generated keys:
// dialog 7001 offers Versioned only for a table the server versions, and then the
// connection's workspaces (a new one made there too); the table file takes the
// workspace's name, and the table opens live or linked in that workspace. Autokey is
// offered on Oracle connections only, and a registration on Oracle keeps it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace versioned_open_dialog_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : "<missing>";
}

class VersionedOpenDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    schema_ = cvtest::ServerTestSchema();
    // One connection: the command takes it without asking which.
    a_ = std::to_string(cvtest::ServerConnect(cvtest::PostgresConnectionString()));
    // A connection number of 0 means the connect failed; stopping here keeps the test body from
    // running without a server.
    ASSERT_NE(a_, "0");
    // Lets the tests name their tables without a schema and still stay inside the test schema.
    Sql("SET search_path TO " + schema_);
    folder_ = cvtest::FreshFolder("versioned-open");
  }
  // Tables are closed before the connections they read from. Dialog answers left in the queue are
  // dropped, or they would answer the next test's dialogs, and disconnecting goes on until the
  // list is empty, so the next test again has just one connection.
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearScriptedDialogs();
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on. The statement is put
  // between double quotes as it is, so it must not contain any.
  void Sql(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + a_ + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql << ::testing::PrintToString(cvtest::TakeServerErrors());
    ServerRun("Server " + s + " Close");
  }
  // Joins the first column's values with blanks, so rows 1 and 2 give "1 2". A failed fetch ends
  // the loop just as the end of the rows does.
  std::string Column(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + a_ + ", \"" + sql + "\")");
    if (s == "<error>") return "<error>";
    std::string all;
    while (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
      all += (all.empty() ? "" : " ") + ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
    ServerRun("Server " + s + " Close");
    return all;
  }
  // The guard stops after 100 rows, so a table that never reaches its end cannot hang the test.
  std::string Local(const std::string &table, const std::string &column) {
    std::string all;
    if (!ServerRun("Fetch First From " + table)) return "<error>";
    for (int guard = 0; guard < 100 && ServerEval("EOT(" + table + ")") == "F"; ++guard) {
      all += (all.empty() ? "" : " ") + ServerEval(table + "." + column);
      if (!ServerRun("Fetch Next From " + table)) return "<error>";
    }
    return all;
  }
  // A versioned table of three rows and a workspace under LIVE in which row 1 is 100.
  void Versioned(const std::string &table, const std::string &workspace) {
    Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, area integer)");
    Sql("INSERT INTO " + table + " VALUES (1, 10), (2, 20), (3, 30)");
    ASSERT_TRUE(ServerRun("Server " + a_ + " Versioning On Table " + table));
    ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"" + workspace + "\""));
    // The false makes the setting last for the session rather than the transaction. It must go
    // back to LIVE afterwards, because the command under test uses this same connection.
    Sql("SELECT set_config('corvane.workspace', '" + workspace + "', false)");
    Sql("UPDATE " + table + " SET area = 100 WHERE id = 1");
    Sql("SELECT set_config('corvane.workspace', 'LIVE', false)");
  }
  std::string Label(const std::string &table) { return schema_ + "." + table; }
  std::string schema_, a_, folder_;
};

TEST_F(VersionedOpenDialog, AVersionedTableOpensLiveInTheChosenWorkspace) {
  Versioned("vdparcels", "vdw");
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  // The answers are given in order: 60 must be ticked before 76 has workspaces to choose from. The
  // two blanks belong to the entry of a workspace under LIVE.
  cv::PushScriptedDialog({7001,
                          {cv::FwValue(70, Label("vdparcels")), cv::FwType(50, folder_ + "/parcels.tab"),
                           cv::FwValue(58, "on"), cv::FwValue(60, "on"), cv::FwValue(76, "  vdw"), cv::FwPress(1)},
                          true});
  ASSERT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // The file is named after the workspace, which its link metadata keeps.
  const std::string tab = ReadWhole(folder_ + "/parcels_vdw.tab");
  EXPECT_NE(tab.find("\"\\DBMS\\Workspace\" = \"vdw\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"\\DBMS\\ParentWorkspace\" = \"LIVE\""), std::string::npos) << tab;
  // Autokey is not offered on PostgreSQL: the file keeps no such switch.
  EXPECT_EQ(tab.find("AutoKey"), std::string::npos) << tab;
  cv::TableRecord *t = cv::FindTable("parcels_vdw");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(cv::GetLiveSource(t->members[0]), nullptr);
  EXPECT_EQ(Local("parcels_vdw", "area"), "100 20 30");
}

TEST_F(VersionedOpenDialog, ANewWorkspaceIsMadeThereAndTheTableLinkedInIt) {
  Versioned("vdlinked", "vdl");
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  // Control 57 in place of 58 links the table instead of opening it live, hence the null live
  // source below.
  cv::PushScriptedDialog({7001,
                          {cv::FwValue(70, Label("vdlinked")), cv::FwType(50, folder_ + "/lots.tab"),
                           cv::FwValue(57, "on"), cv::FwValue(60, "on"), cv::FwValue(76, "  vdl"), cv::FwPress(77),
                           cv::FwPress(1)},
                          true});
  // The quotes in the description must reach the server unchanged; the query below reads them
  // back.
  cv::PushScriptedDialog({12060, {cv::FwType(4, "vdchild"), cv::FwType(5, "made \"here\""), cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // The new workspace stands under the one chosen, and the table was linked in it.
  EXPECT_EQ(Column("SELECT parent_workspace || ':' || description FROM corvane_wm_workspaces WHERE workspace = "
                   "'vdchild'"),
            "vdl:made \"here\"");
  cv::TableRecord *t = cv::FindTable("lots_vdchild");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cv::GetLiveSource(t->members[0]), nullptr);
  // Sorting by id keeps the expected text independent of the order in which the linked rows were
  // stored.
  ASSERT_TRUE(ServerRun("Select area From lots_vdchild Order By id Into sorted NoSelect"));
  // Nothing was changed in vdchild itself, so the 100 in row 1 comes from its parent vdl; LIVE
  // would give 10.
  EXPECT_EQ(Local("sorted", "area"), "100 20 30");
  const std::string tab = ReadWhole(folder_ + "/lots_vdchild.tab");
  EXPECT_NE(tab.find("\"\\DBMS\\Workspace\" = \"vdchild\""), std::string::npos) << tab;
}

TEST_F(VersionedOpenDialog, ChoicesTheTableOrServerDoesNotHaveAreNotOffered) {
  Versioned("vdoffered", "vdo");
  Sql("CREATE TABLE vdplain (id integer PRIMARY KEY, area integer)");
  struct Case {
    std::string table;
    int control;  // a box that must not take the answer
  };
  const Case cases[] = {
      {"vdplain", 60},    // not versioned
      {"vdoffered", 80},  // Autokey on PostgreSQL
      {"vdoffered", 76},  // the workspaces before Versioned is ticked
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table + " " + std::to_string(c.control));
    cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
    // All answers but the one for c.control suit both tables, so that one is what keeps the table
    // from opening.
    cv::PushScriptedDialog({7001,
                            {cv::FwValue(70, Label(c.table)), cv::FwType(50, folder_ + "/refused.tab"),
                             cv::FwValue(58, "on"), cv::FwValue(c.control, c.control == 76 ? "LIVE" : "on"),
                             cv::FwPress(1)},
                            true});
    // The command's own result is not checked; what counts is that no table is open and no file
    // was written.
    ServerRun("Run Menu Command 116");
    cv::ClearErrors();
    cv::ClearScriptedDialogs();
    EXPECT_EQ(ServerEval("NumTables()"), "0");
    EXPECT_EQ(ReadWhole(folder_ + "/refused.tab"), "<missing>");
  }
}

TEST(VersionedOpenAutokey, AnOracleRegistrationKeepsTheSwitch) {
  cvtest::ScriptedServer s("ORAINET", "dbms Oracle\nversion 10.2.0.1.0\nuser scott\n");
  ASSERT_TRUE(s.connection());
  const std::string folder = cvtest::FreshFolder("versioned-open-autokey");
  struct Case {
    const char *clause;
    const char *value;
  };
  // The last case has no clause and still expects OFF: the switch is written to the file even when
  // the statement does not mention it.
  const Case cases[] = {{" Autokey On", "ON"}, {" Autokey Off", "OFF"}, {"", "OFF"}};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clause);
    const std::string path = folder + "/parcels" + std::to_string(++n) + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"PARCELS\" Type ODBC Table \"PARCELS\" Connection Handle " +
                          std::to_string(s.number()) + c.clause + " Into \"" + path + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_NE(ReadWhole(path).find(std::string("\"\\DBMS\\AutoKey\" = \"") + c.value + "\""), std::string::npos)
        << ReadWhole(path);
  }
}

}  // namespace versioned_open_dialog_test
}  // namespace

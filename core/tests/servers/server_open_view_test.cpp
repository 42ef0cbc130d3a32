// How File > Open of a database table shows the table it opened: as File > Open shows any
// table, so a server table the map catalog describes (one copied to the server with its
// objects) opens in a map window, linked or live, and a table without objects in a
// browser. Against the local PostgreSQL and a SQLite file.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace server_open_view_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

class ServerOpenView : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ClearScriptedDialogs();
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Sql(int n, const std::string &sql) {
    const std::string s = ServerEval("Server_Execute(" + std::to_string(n) + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql << Errors();
    ServerRun("Server " + s + " Close");
  }
};

TEST_F(ServerOpenView, AMappableTableOpensInAMapAndAnyOtherInABrowser) {
  for (const bool postgres : {true, false}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
    const std::string folder = cvtest::FreshFolder("open-view");
    const int n = cvtest::ServerConnect(postgres ? cvtest::PostgresConnectionString()
                                                 : cvtest::SqliteConnectionString(folder + "/v.db"));
    ASSERT_GT(n, 0);
    // The test's own schema on PostgreSQL (its map catalog rows are its own too).
    const std::string owner = postgres ? cvtest::ServerTestSchema() + "." : "";
    Sql(n, "DROP TABLE IF EXISTS " + owner + "ov_plain");
    Sql(n, "CREATE TABLE " + owner + "ov_plain (id integer PRIMARY KEY, name varchar(10))");
    Sql(n, "INSERT INTO " + owner + "ov_plain VALUES (1, 'one')");
    const std::string native = cvtest::CopyFixtureTable("us/states", cvtest::FreshFolder("open-view-native"));
    ASSERT_TRUE(ServerRun("Open Table \"" + native + "\" As native")) << Errors();
    ASSERT_TRUE(ServerRun("Commit Table native As \"" + folder + "/copy.tab\" Type ODBC Connection " +
                          std::to_string(n) + " Table \"" + owner + "ov_states\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Close All")) << Errors();
    const struct Case {
      const char *table;
      int mode;            // 57 linked, 58 live
      const char *window;  // WindowInfo(FrontWindow(), 3): 1 map, 2 browser
    } cases[] = {
        {"ov_states", 57, "1"},
        {"ov_states", 58, "1"},
        {"ov_plain", 57, "2"},
        {"ov_plain", 58, "2"},
    };
    int k = 0;
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.mode));
      cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
      cv::PushScriptedDialog({7001,
                              {cv::FwValue(70, owner + c.table),
                               cv::FwType(50, folder + "/open" + std::to_string(++k) + ".tab"),
                               cv::FwValue(c.mode, "on"), cv::FwPress(1)},
                              true});
      ASSERT_TRUE(ServerRun("Run Menu Command 116")) << Errors();
      EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
      EXPECT_EQ(ServerEval("WindowInfo(FrontWindow(), 3)"), c.window);
      ASSERT_TRUE(ServerRun("Close All")) << Errors();
    }
    TearDown();
  }
}

}  // namespace server_open_view_test
}  // namespace

// The Merge and Refresh menu commands (1808, 1809) over versioned tables on the test
// PostgreSQL server: the menu refresh enables them exactly while a linked or live table of
// a versioned server table is open, and Merge works on a live table through its options
// dialog as on a linked one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "menus/menu_refresh.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"
#include "versioned_server_fixture.h"

namespace {
namespace versioned_table_commands_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

class VersionedTableCommands : public cvtest::VersionedServerTest {
 protected:
  VersionedTableCommands() : VersionedServerTest("versioned-commands") {}
  // The first column of a query as the other client reads it in LIVE.
  std::string Live(const std::string &sql) { return Column(b_, "", sql); }
  // A versioned table of three rows and a workspace in which row 2 is 200.
  void Versioned(const std::string &table, const std::string &workspace) {
    Sql(a_, "CREATE TABLE " + table + " (id integer PRIMARY KEY, area integer)");
    Sql(a_, "INSERT INTO " + table + " VALUES (1, 10), (2, 20), (3, 30)");
    ASSERT_TRUE(ServerRun("Server " + a_ + " Versioning On Table " + table));
    ASSERT_TRUE(ServerRun("Server " + a_ + " Create Workspace \"" + workspace + "\""));
    Sql(b_, "SELECT set_config('corvane.workspace', '" + workspace + "', false)");
    Sql(b_, "UPDATE " + table + " SET area = 200 WHERE id = 2");
    Sql(b_, "SELECT set_config('corvane.workspace', 'LIVE', false)");
  }
  std::string Register(const std::string &table, const std::string &clauses, const std::string &file) {
    const std::string tab = folder_ + "/" + file + ".tab";
    EXPECT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"" + table + "\" Connection Handle " + a_ +
                          clauses + " Into \"" + tab + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    return tab;
  }
};

TEST_F(VersionedTableCommands, MergeAndRefreshAreEnabledByAVersionedTable) {
  Versioned("vcstate", "vcs");
  struct Case {
    std::string open;  // what is opened as t
    bool enabled;
  };
  const Case cases[] = {
      {"Open Table \"" + Register("vcstate", " Versioned On Workspace \"vcs\"", "inws") + "\" As t", true},
      {"Open Table \"" + Register("vcstate", "", "inlive") + "\" As t", false},
      {"Server " + a_ + " Link Table \"SELECT id, area FROM vcstate\" Into t File \"" + folder_ +
           "/linked.tab\" Versioned On Workspace \"vcs\"",
       true},
      {"Server " + a_ + " Link Table \"SELECT id, area FROM vcstate\" Into t File \"" + folder_ + "/plain.tab\"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.open);
    cv::RefreshMenus();
    EXPECT_FALSE(cv::IsCommandEnabled(1808));
    ASSERT_TRUE(ServerRun(c.open)) << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::RefreshMenus();
    EXPECT_EQ(cv::IsCommandEnabled(1808) != 0, c.enabled);
    EXPECT_EQ(cv::IsCommandEnabled(1809) != 0, c.enabled);
    ASSERT_TRUE(ServerRun("Close Table t"));
    cv::RefreshMenus();
    EXPECT_FALSE(cv::IsCommandEnabled(1808));
  }
}

TEST_F(VersionedTableCommands, MergeCommandMergesALiveTable) {
  Versioned("vcmerge", "vcm");
  ASSERT_TRUE(ServerRun("Open Table \"" + Register("vcmerge", " Versioned On Workspace \"vcm\"", "vcmerge") + "\" As t"));
  Sql(b_, "UPDATE vcmerge SET area = 555 WHERE id = 2");
  // The only versioned table is taken without the chooser; the conflict of row 2 is
  // settled for the workspace.
  cv::PushScriptedDialog({12160, {cv::FwValue(13, "on"), cv::FwValue(14, "on"), cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 1808")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Live("SELECT area FROM vcmerge ORDER BY id"), "10 200 30");
  ASSERT_TRUE(ServerRun("Fetch Rec 2 From t"));
  EXPECT_EQ(ServerEval("t.area"), "200");
}

}  // namespace versioned_table_commands_test
}  // namespace

// Row-by-row resolution of a workspace's conflicts on Oracle, through the scripted driver:
// the conflict view table_CONF is counted and read with every name quoted, its three
// versions of each row are told apart by what WM_WORKSPACE says (not by their order),
// the conflict dialog is fed from them, and each row is resolved by its quoted key inside
// one resolve bracket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/framework.h"
#include "scripted_server_support.h"
#include "server_test_support.h"
#include "servers/versioning/conflict_row_dialog.h"
#include "servers/versioning/workspace_merge.h"
#include "servers/versioning/workspace_operations.h"
#include "test_support.h"

namespace {
namespace oracle_conflict_view_test {

// A versioned table "LOTS-A" (mixed case: a quoted name) keyed by the text column CODE;
// two rows conflict. The view answers each row's versions in a different order.
const char kScript[] =
    "dbms Oracle\nversion 10.2.0.1.0\nuser scott\n"
    "when SELECT COUNT(DISTINCT(CODE)) FROM \"LOTS-A_CONF\" where (AREA > 2)\n"
    "columns N integer\nrow 2\n"
    "when select * from \"LOTS-A_CONF\" where (AREA > 2) order by CODE\n"
    "columns CODE char 10, LABEL char 20, AREA integer, WM_WORKSPACE char 30, WM_DELETED char 3\n"
    "row a'b | parent label | 5 | LIVE | NO\n"
    "row a'b | base label | 3 | BASE | NO\n"
    "row a'b | child label | 7 | W1 | NO\n"
    "row x | NULL | NULL | W1 | YES\n"
    "row x | NULL | NULL | BASE | NE\n"
    "row x | new | 9 | LIVE | NO\n";

class OracleConflictView : public ::testing::Test {
 protected:
  void TearDown() override {
    cvtest::ServerRun("Close All");
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ClearErrors();
  }
};

TEST_F(OracleConflictView, VersionsAreToldApartByTheirWorkspace) {
  cvtest::ScriptedServer s("ORAINET", kScript);
  ASSERT_TRUE(s.connection());
  auto ops = cv::MakeWorkspaceOperations(s.connection());
  ASSERT_TRUE(ops);
  std::vector<std::string> columns;
  std::vector<cv::ConflictRow> rows;
  ASSERT_TRUE(ops->ReadConflictRows("W1", "LOTS-A", "AREA > 2", "CODE", &columns, &rows))
      << ::testing::PrintToString(cv::GetErrorCode());
  EXPECT_EQ(columns, (std::vector<std::string>{"CODE", "LABEL", "AREA"}));
  ASSERT_EQ(rows.size(), 2u);

  cv::ConflictRowDialogState state;
  state.table = "LOTS-A";
  state.keyColumn = "CODE";
  state.columns = columns;
  struct Case {
    std::string key;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a'b",
       {"Column\tParent (LIVE)\tChild (W1)\tBase", "LABEL\tparent label\tchild label\tbase label",
        "AREA\t5\t7\t3"}},
      // The child deleted the row the parent added: no base, a deleted child.
      {"x", {"Column\tParent (LIVE)\tChild (W1)\tBase", "LABEL\tnew\t(deleted)\t", "AREA\t9\t(deleted)\t"}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(rows[i].key, cases[i].key);
    EXPECT_FALSE(rows[i].numericKey);
    state.row = &rows[i];
    EXPECT_EQ(cv::ConflictRowLines(state), cases[i].lines);
  }
  EXPECT_EQ(s.Sent(), (std::vector<std::string>{
                          "SELECT COUNT(DISTINCT(CODE)) FROM \"LOTS-A_CONF\" where (AREA > 2)",
                          "select * from \"LOTS-A_CONF\" where (AREA > 2) order by CODE",
                      }));
}

TEST_F(OracleConflictView, EachRowIsResolvedByItsQuotedKeyInOneBracket) {
  cvtest::ScriptedServer s("ORAINET", kScript);
  ASSERT_TRUE(s.connection());
  auto ops = cv::MakeWorkspaceOperations(s.connection());
  ASSERT_TRUE(ops);
  // The first row keeps the parent's version, the second the child's.
  cv::PushScriptedDialog({12180, {cv::FwValue(6, "on"), cv::FwPress(1)}});
  cv::PushScriptedDialog({12180, {cv::FwValue(7, "on"), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);  // the closing question: commit
  EXPECT_EQ(cv::ResolveWorkspaceConflicts(ops.get(), cv::VersioningServer::kOracle, s.connection(), "AREA > 2",
                                          "LOTS-A", "CODE", cv::kResolveInteractive, "W1"),
            2);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::vector<std::string> sent = s.Sent();
  const std::vector<std::string> expected = {
      "SELECT COUNT(DISTINCT(CODE)) FROM \"LOTS-A_CONF\" where (AREA > 2)",
      "select * from \"LOTS-A_CONF\" where (AREA > 2) order by CODE",
      "BEGIN DBMS_WM.BeginResolve('W1'); END;",
      "BEGIN DBMS_WM.ResolveConflicts('W1','LOTS-A','CODE = ''a''''b''','PARENT'); END;",
      "-- commit",
      "BEGIN DBMS_WM.ResolveConflicts('W1','LOTS-A','CODE = ''x''','CHILD'); END;",
      "-- commit",
      "BEGIN DBMS_WM.CommitResolve('W1'); END;",
  };
  EXPECT_EQ(sent, expected);
}

TEST_F(OracleConflictView, AViewThatIsNotThreeVersionsARowIsRefused) {
  struct Case {
    const char *rows;
    const char *why;
  };
  const Case cases[] = {
      {"row a | l | 1 | LIVE | NO\nrow a | l | 1 | BASE | NO\n", "three versions"},
      {"row a | l | 1 | LIVE | NO\nrow a | l | 1 | LIVE | NO\nrow a | l | 1 | W1 | NO\n", "two versions"},
      {"row a | l | 1 | LIVE | NO\nrow b | l | 1 | BASE | NO\nrow a | l | 1 | W1 | NO\n", "three versions"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    cvtest::ScriptedServer s("ORAINET", std::string("dbms Oracle\nversion 11.2.0.1.0\nuser scott\n"
                                                    "when SELECT COUNT(DISTINCT(CODE)) FROM PARCELS_CONF\n"
                                                    "columns N integer\nrow 1\n"
                                                    "when select * from PARCELS_CONF order by CODE\n"
                                                    "columns CODE char 10, LABEL char 20, AREA integer, "
                                                    "WM_WORKSPACE char 30, WM_DELETED char 3\n") +
                                            c.rows);
    ASSERT_TRUE(s.connection());
    auto ops = cv::MakeWorkspaceOperations(s.connection());
    std::vector<std::string> columns;
    std::vector<cv::ConflictRow> rows;
    cv::ClearErrors();
    EXPECT_FALSE(ops->ReadConflictRows("W1", "PARCELS", "", "CODE", &columns, &rows));
    EXPECT_TRUE(cv::HasError(46860));
    // Nothing resolved on rows that could not be read: no bracket is begun.
    cv::ClearErrors();
    s.Forget();
    EXPECT_EQ(cv::ResolveWorkspaceConflicts(ops.get(), cv::VersioningServer::kOracle, s.connection(), "", "PARCELS",
                                            "CODE", cv::kResolveInteractive, "W1"),
              3);
    for (const std::string &text : s.Sent()) EXPECT_EQ(text.find("BeginResolve"), std::string::npos) << text;
  }
}

// The whole statement on a linked table: the conflicts found, read from the view into
// the dialog, resolved by the quoted key, committed, then the merge and the table read
// again, in that order.
TEST_F(OracleConflictView, InteractiveMergeOfALinkedTable) {
  const std::string folder = cvtest::FreshFolder("oracle-conflict-merge");
  cvtest::ScriptedServer s("ORAINET",
                           "dbms Oracle\nversion 10.2.0.1.0\nuser scott\nkey LOTS CODE\n"
                           "when SELECT CODE, LABEL FROM LOTS\ncolumns CODE char 10, LABEL char 20\n"
                           "row a'b | child\nrow x | other\n"
                           "when select CONFLICT from all_wm_versioned_tables where TABLE_NAME = 'LOTS'\n"
                           "columns CONFLICT char 3\nrow YES\n"
                           "when SELECT COUNT(DISTINCT(CODE)) FROM LOTS_CONF\ncolumns N integer\nrow 1\n"
                           "when select * from LOTS_CONF order by CODE\n"
                           "columns CODE char 10, LABEL char 20, WM_WORKSPACE char 30, WM_DELETED char 3\n"
                           "row a'b | base | BASE | NO\nrow a'b | child | W1 | NO\nrow a'b | parent | LIVE | NO\n");
  ASSERT_TRUE(s.connection());
  const std::string n = std::to_string(s.number());
  ASSERT_TRUE(cvtest::ServerRun("Server " + n + " Link Table \"SELECT CODE, LABEL FROM LOTS\" Into lots File \"" +
                                folder + "/lots.tab\" Versioned On Workspace \"W1\""))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  s.Forget();
  // The base version is kept; the versions came in another order than parent, base, child.
  cv::PushScriptedDialog({12180, {cv::FwValue(8, "on"), cv::FwPress(1)}, true});
  cv::PushScriptedAnswer(0);  // the closing question: commit
  ASSERT_TRUE(cvtest::ServerRun("Server Workspace Merge Table lots Interactive"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::vector<std::string> wanted = {
      "BEGIN DBMS_WM.SetConflictWorkspace('W1'); END;",
      "select CONFLICT from all_wm_versioned_tables where TABLE_NAME = 'LOTS'",
      "SELECT COUNT(DISTINCT(CODE)) FROM LOTS_CONF",
      "select * from LOTS_CONF order by CODE",
      "BEGIN DBMS_WM.BeginResolve('W1'); END;",
      "BEGIN DBMS_WM.ResolveConflicts('W1','LOTS','CODE = ''a''''b''','BASE'); END;",
      "-- commit",
      "BEGIN DBMS_WM.CommitResolve('W1'); END;",
      "BEGIN DBMS_WM.MergeTable('W1', 'LOTS', '', FALSE, FALSE, TRUE); END;",
      "SELECT CODE, LABEL FROM LOTS",
  };
  // In this order among what was sent (the link's own probes aside).
  const std::vector<std::string> sent = s.Sent();
  std::size_t at = 0;
  for (const std::string &text : sent)
    if (at < wanted.size() && text == wanted[at]) ++at;
  EXPECT_EQ(at, wanted.size()) << "missing: " << (at < wanted.size() ? wanted[at] : "") << "\n"
                               << ::testing::PrintToString(sent);
  // No workspace is entered again: the connection stands in W1 already.
  for (const std::string &text : sent) EXPECT_EQ(text.find("GotoWorkspace"), std::string::npos) << text;
}

}  // namespace oracle_conflict_view_test
}  // namespace

// The Workspace Manager's PL/SQL for an Oracle connection, checked as text: every name,
// workspace and WHERE text goes in as a quoted literal, and the operations send exactly
// the blocks the server's state calls for (no go-to to the workspace it is in, LIVE first
// when the current workspace is removed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_merge.h"
#include "servers/versioning/workspace_operations.h"

namespace {
namespace workspace_manager_calls_test {

// Records what is sent; queries answer from a script (first column of each row).
class Recorder : public cv::WorkspaceSqlRunner {
 public:
  bool Run(const std::string &text) override {
    sent.push_back(text);
    return failing.empty() || text.find(failing) == std::string::npos;
  }
  bool Query(const std::string &text, std::vector<std::string> *rows, bool) override {
    sent.push_back(text);
    if (!failing.empty() && text.find(failing) != std::string::npos) return false;
    *rows = answers.empty() ? std::vector<std::string>{} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return true;
  }
  std::vector<std::string> sent;
  std::vector<std::vector<std::string>> answers;
  std::string failing;  // a text whose block fails
};

TEST(WorkspaceManagerCalls, BlocksQuoteEveryArgument) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {cv::WmEnableVersioningText("PARCELS", "VIEW_W_OVERWRITE"),
       "BEGIN DBMS_WM.EnableVersioning('PARCELS', 'VIEW_W_OVERWRITE'); END;"},
      {cv::WmDisableVersioningText("PARCELS", true), "BEGIN DBMS_WM.DisableVersioning('PARCELS', TRUE); END;"},
      {cv::WmDisableVersioningText("PARCELS", false), "BEGIN DBMS_WM.DisableVersioning('PARCELS', FALSE); END;"},
      {cv::WmGotoWorkspaceText(""), "BEGIN DBMS_WM.GotoWorkspace('LIVE'); END;"},
      {cv::WmMergeTableText("W1", "PARCELS", "", true),
       "BEGIN DBMS_WM.MergeTable('W1', 'PARCELS', '', FALSE, TRUE, TRUE); END;"},
      {cv::WmRefreshTableText("W1", "PARCELS", "NAME = 'O''Hara'"),
       "BEGIN DBMS_WM.RefreshTable('W1', 'PARCELS', 'NAME = ''O''''Hara''', TRUE); END;"},
      {cv::WmCreateWorkspaceText("W2", ""), "BEGIN DBMS_WM.CreateWorkspace('W2', FALSE, '', TRUE); END;"},
      {cv::WmRemoveWorkspaceText("W2"), "BEGIN DBMS_WM.RemoveWorkspace('W2', TRUE); END;"},
      {cv::WmResolveConflictsText("W1", "PARCELS", "ID = 3", "PARENT"),
       "BEGIN DBMS_WM.ResolveConflicts('W1','PARCELS','ID = 3','PARENT'); END;"},
      {cv::WmConflictFlagQuery("PARCELS"), "select CONFLICT from all_wm_versioned_tables where TABLE_NAME = 'PARCELS'"},
      {cv::WmCountDistinctQuery("ID", "PARCELS_CONF", "AREA > 2"),
       "SELECT COUNT(DISTINCT(ID)) FROM PARCELS_CONF where (AREA > 2)"},
      {cv::WmOrderedRowsQuery("PARCELS_CONF", "", "ID"), "select * from PARCELS_CONF order by ID"},
      {cv::WmModifiedTableWorkspacesQuery("SCOTT", "PARCELS"),
       "select distinct TABLE_NAME, WORKSPACE from USER_WM_MODIFIED_TABLES where TABLE_NAME='SCOTT.PARCELS'"},
      {cv::WmModifiedTableWorkspacesQuery("", "PARCELS"),
       "select distinct TABLE_NAME, WORKSPACE from USER_WM_MODIFIED_TABLES"},
      // A name that would end the literal stays inside it.
      {cv::WmCreateWorkspaceText("x'); DROP TABLE t; --", "it's"),
       "BEGIN DBMS_WM.CreateWorkspace('x''); DROP TABLE t; --', FALSE, 'it''s', TRUE); END;"},
      {cv::WmIsVersionedTableQuery("A'B"), "Select TABLE_NAME from USER_WM_VERSIONED_TABLES where TABLE_NAME='A''B'"},
      {cv::WmWorkspaceChildrenQuery("W'1"), "select WORKSPACE from USER_WORKSPACES where PARENT_WORKSPACE = 'W''1'"},
      // Identifiers that are not plain words go between double quotes.
      {cv::WmCountDistinctQuery("my key", "Scott.My\"T", ""),
       "SELECT COUNT(DISTINCT(\"my key\")) FROM Scott.\"My\"\"T\""},
  };
  for (const Case &c : cases) EXPECT_EQ(c.text, c.expected);
  EXPECT_STREQ(cv::VersioningHistoryOption(1), "VIEW_W_OVERWRITE");
  EXPECT_STREQ(cv::VersioningHistoryOption(2), "VIEW_WO_OVERWRITE");
  EXPECT_STREQ(cv::VersioningHistoryOption(3), "NONE");
}

TEST(WorkspaceManagerCalls, OneRowIsPickedByItsQuotedKey) {
  // A text key compared unquoted is read as a column name (or as more SQL).
  EXPECT_EQ(cv::KeyEqualsCondition("CODE", "AB12", false), "CODE = 'AB12'");
  EXPECT_EQ(cv::KeyEqualsCondition("CODE", "x' OR '1'='1", false), "CODE = 'x'' OR ''1''=''1'");
  EXPECT_EQ(cv::KeyEqualsCondition("ID", "42", true), "ID = 42");
  EXPECT_EQ(cv::KeyEqualsCondition("ID", "42 OR 1=1", true), "ID = '42 OR 1=1'");
}

TEST(WorkspaceManagerCalls, AWhereTextIsOneCondition) {
  struct Case {
    const char *where;
    bool single;
  };
  const Case cases[] = {
      {"ID = 3", true},
      {"NAME = 'a;b' AND (AREA > 2)", true},
      {"NAME = 'it''s -- fine'", true},
      {"ID = 3; DROP TABLE T", false},
      {"ID = 3 -- comment", false},
      {"ID = 3 /* c */", false},
      {"(ID = 3", false},
      {"ID = 3) OR (1 = 1", false},
      {"NAME = 'open", false},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::IsSingleCondition(c.where), c.single) << c.where;
}

TEST(WorkspaceManagerCalls, OperationsSendOnlyWhatTheStateNeeds) {
  Recorder r;
  std::string current = "W1";
  auto ops = cv::MakeOracleWorkspaceOperations(&r, 10.2, &current);
  // Refreshing in the workspace the connection is in: no go-to.
  ASSERT_TRUE(ops->RefreshTable("W1", "PARCELS", ""));
  EXPECT_EQ(r.sent, std::vector<std::string>{"BEGIN DBMS_WM.RefreshTable('W1', 'PARCELS', '', TRUE); END;"});

  // Creating without a parent: the server's workspace asked, then LIVE, then the block.
  r.sent.clear();
  r.answers = {{"W1"}};
  ASSERT_TRUE(ops->CreateWorkspace("W2", "two", ""));
  EXPECT_EQ(r.sent, (std::vector<std::string>{"select DBMS_WM.GetWorkspace from dual",
                                              "BEGIN DBMS_WM.GotoWorkspace('LIVE'); END;",
                                              "BEGIN DBMS_WM.CreateWorkspace('W2', FALSE, 'two', TRUE); END;"}));
  EXPECT_EQ(current, "LIVE");

  // Removing the current workspace moves to LIVE first; removing another does not.
  r.sent.clear();
  r.answers = {{"W2"}};
  ASSERT_TRUE(ops->RemoveWorkspace("W2"));
  EXPECT_EQ(r.sent, (std::vector<std::string>{"select DBMS_WM.GetWorkspace from dual",
                                              "BEGIN DBMS_WM.GotoWorkspace('LIVE'); END;",
                                              "BEGIN DBMS_WM.RemoveWorkspace('W2', TRUE); END;"}));
  r.sent.clear();
  r.answers = {{"LIVE"}};
  ASSERT_TRUE(ops->RemoveWorkspace("W1"));
  EXPECT_EQ(r.sent, (std::vector<std::string>{"select DBMS_WM.GetWorkspace from dual",
                                              "BEGIN DBMS_WM.RemoveWorkspace('W1', TRUE); END;"}));

  // A failed go-to leaves the remembered workspace as it was.
  r.sent.clear();
  r.failing = "GotoWorkspace";
  EXPECT_FALSE(ops->RefreshTable("W3", "PARCELS", ""));
  EXPECT_EQ(current, "LIVE");
  r.failing.clear();
  cv::ClearErrors();
}

TEST(WorkspaceManagerCalls, ConflictsAreAskedByVersion) {
  struct Case {
    double version;
    std::string where;
    std::vector<std::vector<std::string>> answers;
    bool conflict;
    std::size_t sent;  // blocks and queries after the go-to
  };
  const Case cases[] = {
      // Oracle 10 with a WHERE text counts the conflicting keys it picks.
      {10.2, "AREA > 2", {{"3"}}, true, 2},
      {10.2, "AREA > 2", {{"0"}}, false, 2},
      // Oracle 9, or no WHERE text: the table's conflict flag only.
      {9.2, "AREA > 2", {{"YES"}}, true, 2},
      {10.2, "", {{"NO"}}, false, 2},
      {10.2, "", {}, false, 2},
  };
  for (const Case &c : cases) {
    Recorder r;
    r.answers = c.answers;
    std::string current = "W1";
    auto ops = cv::MakeOracleWorkspaceOperations(&r, c.version, &current);
    EXPECT_EQ(ops->HasConflicts("W1", "PARCELS", c.where, "ID"), c.conflict) << c.version << " " << c.where;
    ASSERT_EQ(r.sent.size(), c.sent);
    EXPECT_EQ(r.sent[0], "BEGIN DBMS_WM.SetConflictWorkspace('W1'); END;");
    EXPECT_EQ(r.sent[1], c.version >= 10 && !c.where.empty()
                             ? "SELECT COUNT(DISTINCT(ID)) FROM PARCELS_CONF where (AREA > 2)"
                             : "select CONFLICT from all_wm_versioned_tables where TABLE_NAME = 'PARCELS'");
  }
}

TEST(WorkspaceManagerCalls, AutomaticResolutionIsOneBracket) {
  struct Case {
    int mode;
    std::string failing;
    int result;
    std::vector<std::string> sent;
    unsigned message;
  };
  const std::string begin = "BEGIN DBMS_WM.BeginResolve('W1'); END;";
  const std::string commit = "BEGIN DBMS_WM.CommitResolve('W1'); END;";
  const std::string rollback = "BEGIN DBMS_WM.RollbackResolve('W1'); END;";
  const std::string resolve = "BEGIN DBMS_WM.ResolveConflicts('W1','PARCELS','AREA > 2','";
  const Case cases[] = {
      {cv::kResolveRevertToBase, "", 2, {begin, resolve + "BASE'); END;", "COMMIT", commit}, 0},
      {cv::kResolveUseParent, "", 2, {begin, resolve + "PARENT'); END;", "COMMIT", commit}, 0},
      {cv::kResolveUseCurrent, "", 2, {begin, resolve + "CHILD'); END;", "COMMIT", commit}, 0},
      // A failed resolve rolls the bracket back; a failed begin or commit is a failure.
      {cv::kResolveUseParent, "ResolveConflicts", 0, {begin, resolve + "PARENT'); END;", rollback}, 0},
      {cv::kResolveUseParent, "BeginResolve", 3, {begin}, 0},
      {cv::kResolveUseParent, "CommitResolve", 3, {begin, resolve + "PARENT'); END;", "COMMIT", commit}, 0},
      {7, "", 0, {}, 1164},
  };
  for (const Case &c : cases) {
    Recorder r;
    r.failing = c.failing;
    std::string current = "W1";
    auto ops = cv::MakeOracleWorkspaceOperations(&r, 10.2, &current);
    EXPECT_EQ(cv::ResolveWorkspaceConflicts(ops.get(), cv::VersioningServer::kOracle, nullptr, "AREA > 2", "PARCELS",
                                            "ID", c.mode, "W1"),
              c.result)
        << c.mode << " " << c.failing;
    EXPECT_EQ(r.sent, c.sent) << c.mode << " " << c.failing;
    if (c.message) {
      EXPECT_TRUE(cv::HasError(c.message));
    }
    cv::ClearErrors();
  }
  // Row by row needs Oracle 10: on 9.2 nothing is sent.
  Recorder r;
  std::string current = "W1";
  auto ops = cv::MakeOracleWorkspaceOperations(&r, 9.2, &current);
  EXPECT_EQ(cv::ResolveWorkspaceConflicts(ops.get(), cv::VersioningServer::kOracle, nullptr, "", "PARCELS", "ID",
                                          cv::kResolveInteractive, "W1"),
            0);
  EXPECT_TRUE(cv::HasError(1167));
  EXPECT_TRUE(r.sent.empty());
  cv::ClearErrors();
}

TEST(WorkspaceManagerCalls, ManagerTablesAndWorkspaceNames) {
  EXPECT_TRUE(cv::IsWorkspaceManagerTableName("PARCELS_LT"));
  EXPECT_TRUE(cv::IsWorkspaceManagerTableName("PARCELS_RI$B"));
  EXPECT_FALSE(cv::IsWorkspaceManagerTableName("PARCELS"));
  EXPECT_FALSE(cv::IsWorkspaceManagerTableName("_LT"));
  EXPECT_EQ(cv::AppendWorkspaceToName("parcels", "W1", 260), "parcels_W1");
  EXPECT_EQ(cv::AppendWorkspaceToName("parcels", "LIVE", 260), "parcels");
  EXPECT_EQ(cv::AppendWorkspaceToName("parcels", "", 260), "parcels");
  EXPECT_EQ(cv::AppendWorkspaceToName("parcels", "W1", 10), "parcels");
}

}  // namespace workspace_manager_calls_test
}  // namespace

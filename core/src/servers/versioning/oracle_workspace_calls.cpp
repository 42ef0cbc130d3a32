// The versioning operations on an Oracle server: each one DBMS_WM block or query (see
// workspace_manager_texts.h), run through a runner. The connection's current workspace
// is a cache of the server's state: a go-to is sent only when the wanted workspace differs
// from it, and it changes only after a go-to that ran.
#include <cstring>
#include <map>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_operations.h"

namespace cv {

namespace {

// Carries out each versioning operation by building a DBMS_WM text and sending it through the
// runner, with refusals and failures returned as false. The current workspace is a string shared
// with the caller: EnterWorkspace moves it, while CreateWorkspace and RemoveWorkspace first set it
// from the server's answer. ReadConflictRows neither enters a workspace nor chooses the one whose
// conflicts the view shows; HasConflicts does both, so it has to run first for the same workspace.
class OracleOperations : public WorkspaceOperations {
 public:
  OracleOperations(WorkspaceSqlRunner *runner, double version, std::string *current)
      : runner_(runner), version_(version), current_(current) {}

  bool EnableVersioning(const std::string &table, const std::string &history) override {
    return runner_->Run(WmEnableVersioningText(table, history));
  }
  bool DisableVersioning(const std::string &table, bool force) override {
    return runner_->Run(WmDisableVersioningText(table, force));
  }
  // Asks the server and leaves the cached name alone; callers that want the cache renewed assign
  // it themselves. An answer without rows is a failure.
  bool GetWorkspace(std::string *name) override {
    std::vector<std::string> rows;
    if (!runner_->Query(WmGetWorkspaceQuery(), &rows, true) || rows.empty()) return false;
    *name = rows[0];
    return true;
  }
  bool EnterWorkspace(const std::string &name) override {
    // An empty name means the live workspace, so entering "" while already live sends nothing.
    const std::string wanted = name.empty() ? kLiveWorkspace : name;
    if (wanted == *current_) return true;
    if (!runner_->Run(WmGotoWorkspaceText(wanted))) return false;
    *current_ = wanted;
    return true;
  }
  bool CreateWorkspace(const std::string &name, const std::string &description,
                       const std::string &parent) override {
    std::string now;
    // The cache is renewed first because EnterWorkspace trusts it: with a stale name the go-to
    // could be skipped and the new workspace made under the wrong parent.
    if (!GetWorkspace(&now)) return false;
    *current_ = now;
    if (!EnterWorkspace(parent.empty() ? kLiveWorkspace : parent)) return false;
    // The text names no parent, since the server puts a new workspace under the session's current
    // one. The session stays in the parent afterwards.
    return runner_->Run(WmCreateWorkspaceText(name, description));
  }
  bool RemoveWorkspace(const std::string &name) override {
    std::string now;
    if (!GetWorkspace(&now)) return false;
    *current_ = now;
    // The session leaves the workspace before it is removed. If the removal then fails, the
    // session remains in the live one.
    if (name == *current_ && !EnterWorkspace(kLiveWorkspace)) return false;
    return runner_->Run(WmRemoveWorkspaceText(name));
  }
  bool HasConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                    const std::string &keyColumn) override {
    if (!EnterWorkspace(workspace)) return false;
    if (!runner_->Run(WmSetConflictWorkspaceText(workspace))) return false;
    // Only this branch looks at the condition. Without one, or below 10.0, the flag query answers
    // for the whole table, so on 9.2 a conflict outside the condition counts as well.
    if (!where.empty() && version_ >= 10.0) {
      // A failed count fails the asking (its error stays posted): nothing is merged on a guess.
      return CountDistinct(table + "_CONF", where, keyColumn) > 0;
    }
    // The flag query's errors are kept away from the caller's, and a failed query reads as no
    // conflict.
    SavedErrors saved{};
    SaveErrors(&saved);
    std::vector<std::string> rows;
    const bool ok = runner_->Query(WmConflictFlagQuery(table), &rows, true);
    RestoreErrors(&saved);
    return ok && !rows.empty() && rows[0].compare(0, 3, "YES") == 0;
  }
  bool MergeTable(const std::string &workspace, const std::string &table, const std::string &where,
                  bool removeData) override {
    return runner_->Run(WmMergeTableText(workspace, table, where, removeData));
  }
  bool RefreshTable(const std::string &workspace, const std::string &table, const std::string &where) override {
    // Unlike a merge, which names its workspace in the block alone, a refresh is sent only once
    // the session is in the workspace.
    return EnterWorkspace(workspace) && runner_->Run(WmRefreshTableText(workspace, table, where));
  }
  bool BeginResolve(const std::string &workspace) override { return runner_->Run(WmBeginResolveText(workspace)); }
  bool CommitResolve(const std::string &workspace) override { return runner_->Run(WmCommitResolveText(workspace)); }
  bool RollbackResolve(const std::string &workspace) override {
    return runner_->Run(WmRollbackResolveText(workspace));
  }
  bool ResolveConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                        const std::string &keep) override {
    // The server commits the resolved rows itself (the block's last step).
    return runner_->Run(WmResolveConflictsText(workspace, table, where, keep)) && runner_->Run("COMMIT");
  }
  // The conflict view table_CONF holds each conflicting row three times (the parent's,
  // the base and the child's version; WM_WORKSPACE says which, WM_DELETED whether the
  // version is deleted or never existed), in key order.
  bool ReadConflictRows(const std::string &workspace, const std::string &table, const std::string &where,
                        const std::string &keyColumn, std::vector<std::string> *columns,
                        std::vector<ConflictRow> *rows) override {
    columns->clear();
    rows->clear();
    const std::string view = table + "_CONF";
    // Counting first separates the outcomes: a negative count is a failed query, and zero is a
    // success with both lists empty.
    const int count = CountDistinct(view, where, keyColumn);
    if (count < 0) return false;
    if (count == 0) return true;
    WorkspaceSqlRunner::Table conflicts;
    if (!runner_->QueryTable(WmOrderedRowsQuery(view, where, keyColumn), &conflicts))
      return Unreadable(table, "the conflict view could not be read");
    int keyAt = -1, workspaceAt = -1, deletedAt = -1;
    // Positions of the columns handed out, in the order of *columns. With ID, NAME, WM_WORKSPACE
    // and WM_DELETED it holds 0 and 1, and each version's values follow that order.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < conflicts.names.size(); ++i) {
      const char *name = conflicts.names[i].c_str();
      if (StringsEqualNoCase(name, "WM_WORKSPACE")) {
        workspaceAt = static_cast<int>(i);
        continue;
      }
      if (StringsEqualNoCase(name, "WM_DELETED")) {
        deletedAt = static_cast<int>(i);
        continue;
      }
      // No continue here: the key is remembered and also stays among the shown columns.
      if (StringsEqualNoCase(name, keyColumn.c_str())) keyAt = static_cast<int>(i);
      shown.push_back(i);
      columns->push_back(conflicts.names[i]);
    }
    // The loop below casts these positions to unsigned, so none may still be -1.
    if (keyAt < 0 || workspaceAt < 0 || deletedAt < 0)
      return Unreadable(table, "the conflict view lacks the key, WM_WORKSPACE or WM_DELETED column");
    // Six lines make two conflicts; seven are refused before any row is built.
    if (conflicts.rows.size() % 3 != 0) return Unreadable(table, "a conflicting row is not there in three versions");
    for (std::size_t at = 0; at < conflicts.rows.size(); at += 3) {
      ConflictRow row;
      row.key = conflicts.rows[at][static_cast<std::size_t>(keyAt)];
      row.numericKey = conflicts.numeric[static_cast<std::size_t>(keyAt)];
      // Each version by what WM_WORKSPACE says it is, not by its place among the three.
      bool have[3] = {false, false, false};
      for (std::size_t k = at; k < at + 3; ++k) {
        const std::vector<std::string> &line = conflicts.rows[k];
        // The steps of three rely on the key order of the query, so a line with another key means
        // a group is incomplete.
        if (line[static_cast<std::size_t>(keyAt)] != row.key)
          return Unreadable(table, "a conflicting row is not there in three versions");
        const std::string &from = line[static_cast<std::size_t>(workspaceAt)];
        // The parent's name is not passed in, so whatever is neither BASE nor the workspace counts
        // as the parent. For workspace W1, lines from LIVE, BASE and W1 give 0, 1 and 2.
        const int which = StringsEqualNoCase(from.c_str(), "BASE") ? 1
                          : StringsEqualNoCase(from.c_str(), workspace.c_str()) ? 2
                                                                                : 0;
        // Three lines without a repeat fill all three versions, so no separate test for a missing
        // one is needed. A refusal here leaves the rows already finished in *rows.
        if (have[which]) return Unreadable(table, "a conflicting row has two versions of one workspace");
        have[which] = true;
        ConflictVersion &v = which == 0 ? row.parent : which == 1 ? row.base : row.child;
        v.workspace = from;
        // Kept as the server's text; the dialog tests it for YES and NE.
        v.state = line[static_cast<std::size_t>(deletedAt)];
        for (std::size_t i : shown) v.values.push_back(line[i]);
      }
      rows->push_back(std::move(row));
    }
    return true;
  }
  bool CanResolveInteractively() override { return version_ >= 10.0; }
  bool IsVersionedTable(const std::string &table) override {
    // Names shorter than two characters are answered without asking the server.
    if (table.size() < 2) return false;
    SavedErrors saved{};
    SaveErrors(&saved);
    std::vector<std::string> rows;
    const bool ok = runner_->Query(WmIsVersionedTableQuery(table), &rows, false);
    RestoreErrors(&saved);
    return ok && !rows.empty();
  }
  bool VersionedTables(std::vector<std::string> *tables) override {
    return runner_->Query(WmVersionedTablesQuery(), tables, true);
  }
  bool WorkspaceHasChildren(const std::string &workspace) override {
    if (workspace.empty()) return false;
    std::vector<std::string> rows;
    // A failed query gives the same false as a workspace without children.
    return runner_->Query(WmWorkspaceChildrenQuery(workspace), &rows, false) && !rows.empty();
  }
  bool ReadWorkspaceTree(std::vector<std::pair<std::string, std::string>> *) override { return false; }
  bool VersionedTableKey(const std::string &, std::string *) override { return false; }

 private:
  // The number of distinct keys; -1 when asking fails.
  int CountDistinct(const std::string &table, const std::string &where, const std::string &column) {
    std::vector<std::string> rows;
    if (!runner_->Query(WmCountDistinctQuery(column, table, where), &rows, false)) return -1;
    if (rows.empty()) return 0;
    char *end = nullptr;
    const long n = std::strtol(rows[0].c_str(), &end, 10);
    // Text that does not start with a number counts as 0, as does an answer without rows; only a
    // failed query gives -1.
    return end && end != rows[0].c_str() ? static_cast<int>(n) : 0;
  }

  // Returns false so that a caller can post the reason and leave in one statement.
  bool Unreadable(const std::string &table, const char *why) {
    PostError(4, kMsgConflictRowsUnreadable, table.c_str(), why);
    return false;
  }

  WorkspaceSqlRunner *runner_;
  double version_;
  std::string *current_;
};

}  // namespace

// Both pointers are stored as given and not freed here, so the runner and the name must outlive
// the returned object.
std::unique_ptr<WorkspaceOperations> MakeOracleWorkspaceOperations(WorkspaceSqlRunner *runner, double version,
                                                                   std::string *current) {
  return std::make_unique<OracleOperations>(runner, version, current);
}

}  // namespace cv

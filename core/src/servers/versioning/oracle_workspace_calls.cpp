// The versioning operations on an Oracle server: each one DBMS_WM block or query (see
// workspace_manager_texts.h), run through a runner. The connection's current workspace
// is a cache of the server's state: a go-to is sent only when the wanted workspace differs
// from it, and it changes only after a go-to that ran.
#include <cstring>
#include <map>

#include "error_stack.h"
#include "mbstring.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_operations.h"

namespace cv {

namespace {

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
  bool GetWorkspace(std::string *name) override {
    std::vector<std::string> rows;
    if (!runner_->Query(WmGetWorkspaceQuery(), &rows, true) || rows.empty()) return false;
    *name = rows[0];
    return true;
  }
  bool EnterWorkspace(const std::string &name) override {
    const std::string wanted = name.empty() ? kLiveWorkspace : name;
    if (wanted == *current_) return true;
    if (!runner_->Run(WmGotoWorkspaceText(wanted))) return false;
    *current_ = wanted;
    return true;
  }
  bool CreateWorkspace(const std::string &name, const std::string &description,
                       const std::string &parent) override {
    std::string now;
    if (!GetWorkspace(&now)) return false;
    *current_ = now;
    if (!EnterWorkspace(parent.empty() ? kLiveWorkspace : parent)) return false;
    return runner_->Run(WmCreateWorkspaceText(name, description));
  }
  bool RemoveWorkspace(const std::string &name) override {
    std::string now;
    if (!GetWorkspace(&now)) return false;
    *current_ = now;
    if (name == *current_ && !EnterWorkspace(kLiveWorkspace)) return false;
    return runner_->Run(WmRemoveWorkspaceText(name));
  }
  bool HasConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                    const std::string &keyColumn) override {
    if (!EnterWorkspace(workspace)) return false;
    if (!runner_->Run(WmSetConflictWorkspaceText(workspace))) return false;
    if (!where.empty() && version_ >= 10.0) {
      const int count = CountDistinct(table + "_CONF", where, keyColumn);
      if (count > 0) return true;
      if (count == 0) return false;
    }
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
  bool ReadConflictRows(const std::string &, const std::string &, const std::string &, const std::string &,
                        std::vector<std::string> *, std::vector<ConflictRow> *) override {
    // The conflict view is read by the connection's own reader (ReadOracleConflictRows).
    return false;
  }
  bool CanResolveInteractively() override { return version_ >= 10.0; }
  bool IsVersionedTable(const std::string &table) override {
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
    return runner_->Query(WmWorkspaceChildrenQuery(workspace), &rows, false) && !rows.empty();
  }
  bool ReadWorkspaceTree(std::vector<std::pair<std::string, std::string>> *) override { return false; }
  bool VersionedTableKey(const std::string &, std::string *) override { return false; }

 private:
  int CountDistinct(const std::string &table, const std::string &where, const std::string &column) {
    std::vector<std::string> rows;
    if (!runner_->Query(WmCountDistinctQuery(column, table, where), &rows, false) || rows.empty()) return 0;
    char *end = nullptr;
    const long n = std::strtol(rows[0].c_str(), &end, 10);
    return end && end != rows[0].c_str() ? static_cast<int>(n) : 0;
  }

  WorkspaceSqlRunner *runner_;
  double version_;
  std::string *current_;
};

}  // namespace

std::unique_ptr<WorkspaceOperations> MakeOracleWorkspaceOperations(WorkspaceSqlRunner *runner, double version,
                                                                   std::string *current) {
  return std::make_unique<OracleOperations>(runner, version, current);
}

}  // namespace cv

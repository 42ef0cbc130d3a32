// Versioned tables and their workspaces on a connection. Oracle servers with the
// Workspace Manager do the work themselves (DBMS_WM blocks); on PostgreSQL a versioning
// model of ours in the connection's schema stands in for it: the table's rows move to
// name_lt, the table's name becomes a view that shows the rows of the session's workspace,
// and the rows a workspace changed are kept, with the version they started from, in
// corvane_wm_rows (see postgres_versioning_model.cpp).
//
// Every operation fails with the server's message posted and returns false (or -1 for a
// count) on failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "servers/server_layer.h"

namespace cv {

constexpr const char *kLiveWorkspace = "LIVE";
// Workspace names are kept to this many characters; a longer one is refused.
constexpr std::size_t kWorkspaceNameLimit = 31;

enum class VersioningServer { kNone, kOracle, kPostgres };
// Oracle 9 or later with the Workspace Manager, or PostgreSQL (our model); else kNone.
VersioningServer VersioningServerOf(const DbmsConnection *c);
inline bool IsVersioningConnection(const DbmsConnection *c) {
  return c && c->connected && VersioningServerOf(c) != VersioningServer::kNone;
}

// What the texts of an Oracle connection go through: run a block (its statement closed at
// once), or read the first column of each row of a query as text. Tests record them.
class WorkspaceSqlRunner {
 public:
  virtual ~WorkspaceSqlRunner() = default;
  virtual bool Run(const std::string &text) = 0;
  // False when the query fails; rows with a non-character first column give false too
  // when textOnly is set.
  virtual bool Query(const std::string &text, std::vector<std::string> *firstColumn, bool textOnly) = 0;
  // Every column of a query's rows as text, with the columns' names and whether each is
  // a number column. A runner that reads no more than first columns answers false.
  struct Table {
    std::vector<std::string> names;
    std::vector<bool> numeric;
    std::vector<std::vector<std::string>> rows;
  };
  virtual bool QueryTable(const std::string &text, Table *out) {
    (void)text;
    (void)out;
    return false;
  }
};

// One conflicting row in its three versions, as the conflict-row dialog shows them.
struct ConflictVersion {
  std::string workspace;            // the workspace the version is of ("BASE" for the base)
  std::string state;                // "NO" present, "YES" deleted, "NE" not existing
  std::vector<std::string> values;  // one text per column
};
struct ConflictRow {
  std::string key;          // the key's value as text
  bool numericKey = false;
  ConflictVersion parent, base, child;
};

class WorkspaceOperations {
 public:
  virtual ~WorkspaceOperations() = default;
  virtual bool EnableVersioning(const std::string &table, const std::string &history) = 0;
  virtual bool DisableVersioning(const std::string &table, bool force) = 0;
  // The workspace the connection is in, asked of the server.
  virtual bool GetWorkspace(std::string *name) = 0;
  // Moves the connection to the workspace (empty: LIVE) unless it is there already.
  virtual bool EnterWorkspace(const std::string &name) = 0;
  // Without a parent the new workspace is a child of LIVE.
  virtual bool CreateWorkspace(const std::string &name, const std::string &description,
                               const std::string &parent) = 0;
  virtual bool RemoveWorkspace(const std::string &name) = 0;
  // Is there a conflict between the workspace and its parent for the table's rows (the
  // WHERE text restricts the rows looked at)? False also when asking fails.
  virtual bool HasConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                            const std::string &keyColumn) = 0;
  virtual bool MergeTable(const std::string &workspace, const std::string &table, const std::string &where,
                          bool removeData) = 0;
  virtual bool RefreshTable(const std::string &workspace, const std::string &table, const std::string &where) = 0;
  virtual bool BeginResolve(const std::string &workspace) = 0;
  virtual bool CommitResolve(const std::string &workspace) = 0;
  virtual bool RollbackResolve(const std::string &workspace) = 0;
  // keep: "BASE", "PARENT" or "CHILD" for the conflicting rows the WHERE text picks.
  virtual bool ResolveConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                                const std::string &keep) = 0;
  // The conflicting rows (restricted by the WHERE text) in key order, with the names of
  // the columns their values are of; false when reading fails.
  virtual bool ReadConflictRows(const std::string &workspace, const std::string &table, const std::string &where,
                                const std::string &keyColumn, std::vector<std::string> *columns,
                                std::vector<ConflictRow> *rows) = 0;
  // Row-by-row resolution needs Oracle 10 or later (always there on our model).
  virtual bool CanResolveInteractively() = 0;
  virtual bool IsVersionedTable(const std::string &table) = 0;
  virtual bool VersionedTables(std::vector<std::string> *tables) = 0;
  virtual bool WorkspaceHasChildren(const std::string &workspace) = 0;
  // Pairs of workspace and parent.
  virtual bool ReadWorkspaceTree(std::vector<std::pair<std::string, std::string>> *entries) = 0;
  // The key column of a versioned table (the view of our model has no key of its own).
  virtual bool VersionedTableKey(const std::string &table, std::string *keyColumn) = 0;
};

// The operations of the connection's server (null, with 1150 not posted, for a
// connection that has no versioning).
std::unique_ptr<WorkspaceOperations> MakeWorkspaceOperations(DbmsConnection *c);
// The Oracle operations over a runner (tests), for a server of that version; the current
// workspace is kept in *current, as the connection keeps it.
std::unique_ptr<WorkspaceOperations> MakeOracleWorkspaceOperations(WorkspaceSqlRunner *runner, double version,
                                                                   std::string *current);
std::unique_ptr<WorkspaceOperations> MakePostgresWorkspaceOperations(DbmsConnection *c);

// The connection a versioning command works on: the one versioning connection, or the one
// the user chooses among several; null (a message shown) when there is none or the user
// cancels.
DbmsConnection *ChooseVersioningConnection();

// A name of at most kWorkspaceNameLimit characters, not empty.
bool IsUsableWorkspaceName(const std::string &name);

}  // namespace cv

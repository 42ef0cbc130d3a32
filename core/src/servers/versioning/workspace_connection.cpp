// Which server a connection's versioning goes to, and the runner that sends an Oracle
// connection's Workspace Manager texts. The current workspace of an Oracle connection is
// kept here by connection (the server's state mirrored; see oracle_workspace_calls.cpp).
#include <map>
#include <tuple>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"

namespace cv {

namespace {

// Decides from a connection's server name and version which versioning implementation it gets, and
// builds that implementation. MakeWorkspaceOperations returns an OwningOracle, the PostgreSQL
// operations, or null. An OwningOracle holds a ConnectionRunner, which executes texts on the
// connection, and forwards its calls to inner operations that were given this runner. The current
// workspace name sits in a map that outlives these objects, so operations made later for the same
// connection continue with the same name.
bool IsOracleServer(const DbmsConnection *c) { return c && StringsEqualNoCaseN(c->dbmsName, "Oracle", 6); }

// Holds the connection without owning it, so the connection must outlive the runner. A statement
// opened here is closed before the method returns, also when reading a row fails.
class ConnectionRunner : public WorkspaceSqlRunner {
 public:
  explicit ConnectionRunner(DbmsConnection *c) : c_(c) {}
  bool Run(const std::string &text) override {
    // A commit goes through the connection's own call and not as statement text. The match is
    // exact, so "commit" or "COMMIT;" would be executed as a statement.
    if (text == "COMMIT") return ServerCommit(c_);
    ServerStatement *s = ServerExecute(c_, text.c_str());
    if (!s) return false;
    ServerCloseStatement(c_, s);
    return true;
  }
  // Collects column 1 of each row as text. With textOnly a value that is not of character type
  // ends the reading with false; firstColumn then still holds the rows read before it, so callers
  // must look at the result first.
  bool Query(const std::string &text, std::vector<std::string> *firstColumn, bool textOnly) override {
    firstColumn->clear();
    ServerStatement *s = ServerExecute(c_, text.c_str());
    if (!s) return false;
    bool ok = true;
    while (ok && ServerFetch(c_, s, -1) && !IsStatementAtEnd(s)) {
      Value v{};
      ok = GetFetchedColumnValue(c_, s, &v, 1) && (!textOnly || v.tag == kTagChar);
      // Hides the parameter of the same name, which is no longer needed once the statement has
      // been executed.
      char text[2049] = "";
      if (ok) ValueToText(&v, text, sizeof text, -1);
      FreeValue(&v);
      if (ok) firstColumn->push_back(text);
    }
    ServerCloseStatement(c_, s);
    return ok;
  }
  // names and numeric run parallel, one entry per column, and each stored row has one cell per
  // column. A statement that yields no columns gives false.
  bool QueryTable(const std::string &text, Table *out) override {
    *out = Table{};
    ServerStatement *s = ServerExecute(c_, text.c_str());
    if (!s) return false;
    const int n = ServerNumColumns(c_, s);
    for (int i = 1; i <= n; ++i) {
      out->names.push_back(ServerColumnName(c_, s, i));
      // The columns array counts from 0 while the server calls count from 1, hence i - 1.
      const std::uint8_t type = s->columns[i - 1].type;
      out->numeric.push_back(type == kServerTypeDecimal || type == kServerTypeInteger ||
                             type == kServerTypeSmallInt || type == kServerTypeFloat);
    }
    bool ok = n > 0;
    while (ok && ServerFetch(c_, s, -1) && !IsStatementAtEnd(s)) {
      std::vector<std::string> row;
      for (int i = 1; i <= n && ok; ++i) {
        const std::uint8_t type = s->columns[i - 1].type;
        // An object is named, not shown: its value has no text of its own.
        if (type == kServerTypeSdoGeometry || type == kServerTypeAnnotationText || type == kServerTypeNamedObject) {
          // The placeholder still fills a cell, so the cells after it stay under their own column
          // names.
          row.push_back(LoadResString(kResConflictObjectValue));
          continue;
        }
        Value v{};
        ok = GetFetchedColumnValue(c_, s, &v, i);
        char value[2049] = "";
        if (ok) ValueToText(&v, value, sizeof value, -1);
        FreeValue(&v);
        // After a failed read this adds an empty cell, but the unfinished row is dropped below and
        // the loop ends.
        row.push_back(value);
      }
      if (ok) out->rows.push_back(std::move(row));
    }
    ServerCloseStatement(c_, s);
    return ok;
  }

 private:
  DbmsConnection *c_;
};


// Allocated once and not deleted, so it stays usable while other static objects are destroyed at
// exit. The number is part of the key, so a connection that reuses an old address under another
// number gets its own entry.
std::map<std::tuple<const DbmsConnection *, std::int32_t>, std::string> &CurrentWorkspaces() {
  static auto *map = new std::map<std::tuple<const DbmsConnection *, std::int32_t>, std::string>();
  return *map;
}

// The operations of an Oracle connection own their runner.
class OwningOracle : public WorkspaceOperations {
 public:
  explicit OwningOracle(DbmsConnection *c) : runner_(c) {
    // The address of this string is handed to the inner operations. That works because a std::map
    // does not move its elements when others are inserted.
    std::string &current = CurrentWorkspaces()[{c, c->number}];
    // An empty string is an entry just created by the lookup above: a connection starts in the
    // live workspace.
    if (current.empty()) current = kLiveWorkspace;
    inner_ = MakeOracleWorkspaceOperations(&runner_, c->dbmsVersion, &current);
  }
  bool EnableVersioning(const std::string &t, const std::string &h) override { return inner_->EnableVersioning(t, h); }
  bool DisableVersioning(const std::string &t, bool f) override { return inner_->DisableVersioning(t, f); }
  bool GetWorkspace(std::string *n) override { return inner_->GetWorkspace(n); }
  bool EnterWorkspace(const std::string &n) override { return inner_->EnterWorkspace(n); }
  bool CreateWorkspace(const std::string &n, const std::string &d, const std::string &p) override {
    return inner_->CreateWorkspace(n, d, p);
  }
  bool RemoveWorkspace(const std::string &n) override { return inner_->RemoveWorkspace(n); }
  bool HasConflicts(const std::string &w, const std::string &t, const std::string &c, const std::string &k) override {
    return inner_->HasConflicts(w, t, c, k);
  }
  bool MergeTable(const std::string &w, const std::string &t, const std::string &c, bool r) override {
    return inner_->MergeTable(w, t, c, r);
  }
  bool RefreshTable(const std::string &w, const std::string &t, const std::string &c) override {
    return inner_->RefreshTable(w, t, c);
  }
  bool BeginResolve(const std::string &w) override { return inner_->BeginResolve(w); }
  bool CommitResolve(const std::string &w) override { return inner_->CommitResolve(w); }
  bool RollbackResolve(const std::string &w) override { return inner_->RollbackResolve(w); }
  bool ResolveConflicts(const std::string &w, const std::string &t, const std::string &c,
                        const std::string &k) override {
    return inner_->ResolveConflicts(w, t, c, k);
  }
  bool ReadConflictRows(const std::string &w, const std::string &t, const std::string &c, const std::string &k,
                        std::vector<std::string> *columns, std::vector<ConflictRow> *rows) override {
    return inner_->ReadConflictRows(w, t, c, k, columns, rows);
  }
  bool CanResolveInteractively() override { return inner_->CanResolveInteractively(); }
  bool IsVersionedTable(const std::string &t) override { return inner_->IsVersionedTable(t); }
  bool VersionedTables(std::vector<std::string> *t) override { return inner_->VersionedTables(t); }
  bool WorkspaceHasChildren(const std::string &w) override { return inner_->WorkspaceHasChildren(w); }
  bool ReadWorkspaceTree(std::vector<std::pair<std::string, std::string>> *e) override {
    return inner_->ReadWorkspaceTree(e);
  }
  bool VersionedTableKey(const std::string &t, std::string *k) override { return inner_->VersionedTableKey(t, k); }

 private:
  // Must stay declared before inner_: members are destroyed in reverse order, so the runner
  // outlasts the operations that were given its address.
  ConnectionRunner runner_;
  std::unique_ptr<WorkspaceOperations> inner_;
};

}  // namespace

// Oracle counts from version 9.0 on, so 8.1 gives kNone and 9.2 gives kOracle. For PostgreSQL no
// version is tested here.
VersioningServer VersioningServerOf(const DbmsConnection *c) {
  if (!c) return VersioningServer::kNone;
  if (IsOracleServer(c)) return c->dbmsVersion >= 9.0 ? VersioningServer::kOracle : VersioningServer::kNone;
  if (IsPostgresConnection(c)) return VersioningServer::kPostgres;
  return VersioningServer::kNone;
}

// The caller owns the result. It is null for a connection without versioning, so it must be tested
// unless the connection has been checked before.
std::unique_ptr<WorkspaceOperations> MakeWorkspaceOperations(DbmsConnection *c) {
  switch (VersioningServerOf(c)) {
    case VersioningServer::kOracle: return std::make_unique<OwningOracle>(c);
    case VersioningServer::kPostgres: return MakePostgresWorkspaceOperations(c);
    case VersioningServer::kNone: break;
  }
  return nullptr;
}

// The limit counts bytes, so a multibyte character uses up more than one. A zero byte is refused
// because the name would end there wherever it is passed as a C string.
bool IsUsableWorkspaceName(const std::string &name) {
  return !name.empty() && name.size() <= kWorkspaceNameLimit && name.find('\0') == std::string::npos;
}

}  // namespace cv

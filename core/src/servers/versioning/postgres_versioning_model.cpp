// Versioned tables on PostgreSQL: a versioning model of ours standing in for a workspace
// manager, in the connection's schema (tables of the search path's first schema; names
// are given without their schema).
//
//   corvane_wm_workspaces (workspace, parent_workspace, description): the tree, LIVE its root.
//   corvane_wm_tables (table_name, live_table, key_column, history): the versioned tables.
//   corvane_wm_rows (table_name, workspace, key_text, deleted, row_data, base_data): each
//     row a workspace changed, as that workspace holds it (row_data, or deleted) and as
//     its parent held it when the workspace first changed it (base_data; null: no row).
//
// Versioning a table T moves its rows to T_lt (the LIVE rows) and makes T a view that
// shows, for the session's workspace (the setting corvane.workspace; LIVE when unset),
// each row as the nearest workspace up the tree that changed it holds it, else as LIVE
// holds it. Writes to the view go through a trigger into T_lt (in LIVE) or into
// corvane_wm_rows (elsewhere). So linked tables read and save T with plain SQL once their
// connection is in their workspace.
//
// A row conflicts between a workspace and its parent when the workspace changed it and the
// parent's version is no longer the one the change started from. Merging writes the
// workspace's rows into the parent and drops them from the workspace (which then sees the
// parent's, now the same); refreshing takes the parent's current versions as the new
// starting points. A workspace sees the rows it did not change as its parent holds them
// now, so a refresh has only the rows both changed to settle.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_operations.h"

namespace cv {

namespace {

// The lock under which a session makes the versioning model (any number of ours serves,
// as long as every session takes the same one).
constexpr const char *kModelLock = "726572960";

// The model's functions: the version of a row as a workspace sees it, the write of a row
// into a workspace, and the trigger of the views. Their names and the table's names reach
// the dynamic SQL only through format's %I and %L.
constexpr const char *kVersionFunction = R"SQL(
CREATE OR REPLACE FUNCTION corvane_wm_version(tname text, ws text, k text) RETURNS jsonb
LANGUAGE plpgsql STABLE AS $cvwm$
DECLARE
  r record;
  lt text;
  keycol text;
  result jsonb;
  depth int := 0;
BEGIN
  SELECT t.live_table, t.key_column INTO lt, keycol FROM corvane_wm_tables t WHERE t.table_name = tname;
  WHILE ws IS NOT NULL AND ws <> 'LIVE' AND depth < 64 LOOP
    SELECT v.deleted, v.row_data INTO r FROM corvane_wm_rows v
      WHERE v.table_name = tname AND v.workspace = ws AND v.key_text = k;
    IF FOUND THEN
      IF r.deleted THEN RETURN NULL; END IF;
      RETURN r.row_data;
    END IF;
    SELECT w.parent_workspace INTO ws FROM corvane_wm_workspaces w WHERE w.workspace = ws;
    depth := depth + 1;
  END LOOP;
  EXECUTE format('SELECT to_jsonb(t) FROM %I t WHERE to_jsonb(t) ->> %L = $1', lt, keycol) INTO result USING k;
  RETURN result;
END $cvwm$)SQL";

constexpr const char *kPutFunction = R"SQL(
CREATE OR REPLACE FUNCTION corvane_wm_put(tname text, ws text, k text, newrow jsonb) RETURNS void
LANGUAGE plpgsql AS $cvwm$
BEGIN
  IF k IS NULL THEN RAISE EXCEPTION 'a row of % has no key', tname; END IF;
  INSERT INTO corvane_wm_rows (table_name, workspace, key_text, deleted, row_data, base_data)
  VALUES (tname, ws, k, newrow IS NULL, newrow,
          corvane_wm_version(tname, (SELECT w.parent_workspace FROM corvane_wm_workspaces w WHERE w.workspace = ws), k))
  ON CONFLICT (table_name, workspace, key_text)
  DO UPDATE SET deleted = EXCLUDED.deleted, row_data = EXCLUDED.row_data;
END $cvwm$)SQL";

constexpr const char *kWriteFunction = R"SQL(
CREATE OR REPLACE FUNCTION corvane_wm_write() RETURNS trigger
LANGUAGE plpgsql AS $cvwm$
DECLARE
  ws text := coalesce(nullif(current_setting('corvane.workspace', true), ''), 'LIVE');
  lt text := TG_ARGV[0];
  keycol text := TG_ARGV[1];
  cols text;
  newrow jsonb;
  oldrow jsonb;
BEGIN
  IF TG_OP <> 'DELETE' THEN newrow := to_jsonb(NEW); END IF;
  IF TG_OP <> 'INSERT' THEN oldrow := to_jsonb(OLD); END IF;
  IF ws = 'LIVE' THEN
    IF TG_OP = 'INSERT' THEN
      EXECUTE format('INSERT INTO %I SELECT * FROM jsonb_populate_record(NULL::%I, $1)', lt, lt) USING newrow;
    ELSIF TG_OP = 'DELETE' THEN
      EXECUTE format('DELETE FROM %1$I WHERE %2$I = (jsonb_populate_record(NULL::%1$I, $1)).%2$I', lt, keycol)
        USING oldrow;
    ELSE
      SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols FROM pg_attribute a
        WHERE a.attrelid = format('%I', lt)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
      EXECUTE format('UPDATE %1$I SET (%2$s) = (SELECT %2$s FROM jsonb_populate_record(NULL::%1$I, $1)) '
                     'WHERE %3$I = (jsonb_populate_record(NULL::%1$I, $2)).%3$I', lt, cols, keycol)
        USING newrow, oldrow;
    END IF;
  ELSE
    IF TG_OP <> 'INSERT' THEN PERFORM corvane_wm_put(TG_TABLE_NAME, ws, oldrow ->> keycol, NULL); END IF;
    IF TG_OP <> 'DELETE' THEN PERFORM corvane_wm_put(TG_TABLE_NAME, ws, newrow ->> keycol, newrow); END IF;
  END IF;
  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
  RETURN NEW;
END $cvwm$)SQL";

class PostgresModel : public WorkspaceOperations {
 public:
  explicit PostgresModel(DbmsConnection *c) : c_(c) {}

  bool EnableVersioning(const std::string &table, const std::string &history) override {
    std::string why;
    if (!UsableTableName(table, &why)) return Refuse(kMsgVersioningTableRefused, table, why);
    std::vector<std::string> keys;
    if (!ReadServerTableKey(c_, "", table, &keys)) return false;
    if (keys.size() != 1) return Refuse(kMsgVersioningTableRefused, table, "it has no primary key of one column");
    const std::string lt = table + "_lt", key = keys[0];
    return InTransaction([&] {
      if (!EnsureModel()) return false;
      std::vector<std::string> rows;
      if (!Texts("SELECT table_name FROM corvane_wm_tables WHERE table_name = " + Lit(table), &rows)) return false;
      if (!rows.empty()) return Refuse(kMsgVersioningTableRefused, table, "it is versioned already");
      if (!Exec("ALTER TABLE " + Id(table) + " RENAME TO " + Id(lt))) return false;
      if (!Exec("INSERT INTO corvane_wm_tables (table_name, live_table, key_column, history) VALUES (" + Lit(table) +
                ", " + Lit(lt) + ", " + Lit(key) + ", " + Lit(history) + ")"))
        return false;
      if (!Exec(ViewSql(table, lt, key))) return false;
      // New rows through the view take the defaults (generated keys) of the table's own.
      std::vector<std::vector<std::string>> defaults;
      if (!Rows("SELECT a.attname, pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a ON "
                "a.attrelid = d.adrelid AND a.attnum = d.adnum WHERE d.adrelid = to_regclass(" +
                    Lit(Id(lt)) + ")",
                2, &defaults))
        return false;
      for (const auto &d : defaults)
        if (!Exec("ALTER VIEW " + Id(table) + " ALTER COLUMN " + Id(d[0]) + " SET DEFAULT " + d[1])) return false;
      return Exec("CREATE TRIGGER corvane_wm_write INSTEAD OF INSERT OR UPDATE OR DELETE ON " + Id(table) +
                  " FOR EACH ROW EXECUTE FUNCTION corvane_wm_write(" + Lit(lt) + ", " + Lit(key) + ")");
    });
  }

  bool DisableVersioning(const std::string &table, bool force) override {
    std::string lt, key;
    if (!TableInfo(table, &lt, &key)) return false;
    return InTransaction([&] {
      std::vector<std::string> rows;
      if (!Texts("SELECT key_text FROM corvane_wm_rows WHERE table_name = " + Lit(table) + " LIMIT 1", &rows))
        return false;
      // Rows changed in workspaces would be lost with the versioning: only when forced.
      if (!rows.empty() && !force) return Refuse(kMsgVersioningRowsLeft, table, "");
      return Exec("DROP VIEW " + Id(table)) && Exec("ALTER TABLE " + Id(lt) + " RENAME TO " + Id(table)) &&
             Exec("DELETE FROM corvane_wm_rows WHERE table_name = " + Lit(table)) &&
             Exec("DELETE FROM corvane_wm_tables WHERE table_name = " + Lit(table));
    });
  }

  bool GetWorkspace(std::string *name) override {
    std::vector<std::string> rows;
    if (!Texts("SELECT coalesce(nullif(current_setting('corvane.workspace', true), ''), 'LIVE')", &rows) ||
        rows.empty())
      return false;
    *name = rows[0];
    return true;
  }

  bool EnterWorkspace(const std::string &name) override {
    const std::string wanted = name.empty() ? kLiveWorkspace : name;
    std::vector<std::string> rows;
    if (wanted == kLiveWorkspace)
      return Texts("SELECT set_config('corvane.workspace', 'LIVE', false)", &rows);
    if (!ModelExists()) return Refuse(kMsgWorkspaceMissing, wanted, "");
    // Only a workspace of the tree: an unknown name would show the LIVE rows under it.
    if (!Texts("SELECT set_config('corvane.workspace', w.workspace, false) FROM corvane_wm_workspaces w "
               "WHERE w.workspace = " + Lit(wanted),
               &rows))
      return false;
    if (rows.empty()) return Refuse(kMsgWorkspaceMissing, wanted, "");
    return true;
  }

  bool CreateWorkspace(const std::string &name, const std::string &description,
                       const std::string &parent) override {
    const std::string under = parent.empty() ? kLiveWorkspace : parent;
    return InTransaction([&] {
      if (!EnsureModel()) return false;
      std::vector<std::string> rows;
      if (!Texts("SELECT workspace FROM corvane_wm_workspaces WHERE workspace = " + Lit(under), &rows))
        return false;
      if (rows.empty()) return Refuse(kMsgWorkspaceMissing, under, "");
      if (!Texts("SELECT workspace FROM corvane_wm_workspaces WHERE workspace = " + Lit(name), &rows)) return false;
      if (!rows.empty()) return Refuse(kMsgWorkspaceExists, name, "");
      return Exec("INSERT INTO corvane_wm_workspaces (workspace, parent_workspace, description) VALUES (" +
                  Lit(name) + ", " + Lit(under) + ", " + Lit(description) + ")");
    });
  }

  bool RemoveWorkspace(const std::string &name) override {
    if (name == kLiveWorkspace) return Refuse(kMsgWorkspaceIsLive, name, "");
    if (!ModelExists()) return Refuse(kMsgWorkspaceMissing, name, "");
    std::vector<std::string> rows;
    if (!Texts("SELECT workspace FROM corvane_wm_workspaces WHERE workspace = " + Lit(name), &rows)) return false;
    if (rows.empty()) return Refuse(kMsgWorkspaceMissing, name, "");
    if (WorkspaceHasChildren(name)) return Refuse(kMsgWorkspaceHasChildren, name, "");
    std::string now;
    if (!GetWorkspace(&now)) return false;
    if (now == name && !EnterWorkspace(kLiveWorkspace)) return false;
    return InTransaction([&] {
      return Exec("DELETE FROM corvane_wm_rows WHERE workspace = " + Lit(name)) &&
             Exec("DELETE FROM corvane_wm_workspaces WHERE workspace = " + Lit(name));
    });
  }

  bool HasConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                    const std::string &) override {
    std::string parent, lt, key;
    if (!Parent(workspace, &parent) || !TableInfo(table, &lt, &key)) return false;
    std::vector<std::string> rows;
    return Texts("SELECT x.key_text FROM corvane_wm_rows x WHERE " + ConflictCondition(workspace, parent, table, lt, where) +
                     " LIMIT 1",
                 &rows) &&
           !rows.empty();
  }

  bool MergeTable(const std::string &workspace, const std::string &table, const std::string &where,
                  bool) override {
    std::string parent, lt, key;
    if (!Parent(workspace, &parent) || !TableInfo(table, &lt, &key)) return false;
    // The workspace's rows the WHERE text picks; read before any of them is moved.
    const std::string picked = "SELECT x.key_text FROM corvane_wm_rows x WHERE " +
                               OwnRows(workspace, table, lt, where);
    return InTransaction([&] {
      if (parent == kLiveWorkspace) {
        if (!Exec("DELETE FROM " + Id(lt) + " t WHERE to_jsonb(t) ->> " + Lit(key) + " IN (" + picked + ")") ||
            !Exec("INSERT INTO " + Id(lt) + " SELECT p.* FROM corvane_wm_rows x CROSS JOIN LATERAL "
                  "jsonb_populate_record(NULL::" + Id(lt) + ", x.row_data) p WHERE NOT x.deleted AND " +
                  OwnRows(workspace, table, lt, where)))
          return false;
      } else if (!Exec("INSERT INTO corvane_wm_rows (table_name, workspace, key_text, deleted, row_data, base_data) "
                       "SELECT x.table_name, " + Lit(parent) + ", x.key_text, x.deleted, x.row_data, "
                       "corvane_wm_version(x.table_name, (SELECT w.parent_workspace FROM corvane_wm_workspaces w "
                       "WHERE w.workspace = " + Lit(parent) + "), x.key_text) FROM corvane_wm_rows x WHERE " +
                       OwnRows(workspace, table, lt, where) +
                       " ON CONFLICT (table_name, workspace, key_text) DO UPDATE SET deleted = EXCLUDED.deleted, "
                       "row_data = EXCLUDED.row_data")) {
        return false;
      }
      // The workspace sees the parent's rows again: they are its own now.
      return Exec("DELETE FROM corvane_wm_rows x WHERE " + OwnRows(workspace, table, lt, where));
    });
  }

  bool RefreshTable(const std::string &workspace, const std::string &table, const std::string &where) override {
    std::string parent, lt, key;
    if (!Parent(workspace, &parent) || !TableInfo(table, &lt, &key)) return false;
    return InTransaction([&] {
      return Exec("UPDATE corvane_wm_rows x SET base_data = corvane_wm_version(x.table_name, " + Lit(parent) +
                  ", x.key_text) WHERE " + OwnRows(workspace, table, lt, where));
    });
  }

  bool BeginResolve(const std::string &) override {
    // The resolution is one transaction of its own: a program's open one would be ended.
    if (IsInServerTransaction(c_)) return Refuse(kMsgResolveInTransaction, "", "");
    return ServerBeginTransaction(c_);
  }
  bool CommitResolve(const std::string &) override { return ServerCommit(c_); }
  bool RollbackResolve(const std::string &) override { return ServerRollback(c_); }

  bool ResolveConflicts(const std::string &workspace, const std::string &table, const std::string &where,
                        const std::string &keep) override {
    std::string parent, lt, key;
    if (!Parent(workspace, &parent) || !TableInfo(table, &lt, &key)) return false;
    const std::string conflicts = ConflictCondition(workspace, parent, table, lt, where);
    const std::string parentVersion = "corvane_wm_version(x.table_name, " + Lit(parent) + ", x.key_text)";
    if (keep == "CHILD")
      return Exec("UPDATE corvane_wm_rows x SET base_data = " + parentVersion + " WHERE " + conflicts);
    if (keep == "PARENT") return Exec("DELETE FROM corvane_wm_rows x WHERE " + conflicts);
    if (keep == "BASE")
      return Exec("UPDATE corvane_wm_rows x SET row_data = x.base_data, deleted = x.base_data IS NULL, base_data = " +
                  parentVersion + " WHERE " + conflicts);
    return false;
  }

  bool ReadConflictRows(const std::string &workspace, const std::string &table, const std::string &where,
                        const std::string &keyColumn, std::vector<std::string> *columns,
                        std::vector<ConflictRow> *rows) override {
    std::string parent, lt, key;
    if (!Parent(workspace, &parent) || !TableInfo(table, &lt, &key)) return false;
    (void)keyColumn;
    const std::string conflicts = ConflictCondition(workspace, parent, table, lt, where);
    const std::string parentVersion = "corvane_wm_version(x.table_name, " + Lit(parent) + ", x.key_text)";
    // Three lines a conflicting row, in key order: the parent's, the base and the child's.
    const std::string sql =
        "SELECT v.key_text, v.wm_state, jsonb_typeof(v.wm_row -> " + Lit(key) + ") = 'number', p.* FROM ("
        "SELECT x.key_text, 1 AS wm_order, " + parentVersion + " AS wm_row, CASE WHEN " + parentVersion +
        " IS NOT NULL THEN 'NO' WHEN x.base_data IS NOT NULL THEN 'YES' ELSE 'NE' END AS wm_state "
        "FROM corvane_wm_rows x WHERE " + conflicts +
        " UNION ALL SELECT x.key_text, 2, x.base_data, CASE WHEN x.base_data IS NULL THEN 'NE' ELSE 'NO' END "
        "FROM corvane_wm_rows x WHERE " + conflicts +
        " UNION ALL SELECT x.key_text, 3, x.row_data, CASE WHEN x.deleted THEN 'YES' ELSE 'NO' END "
        "FROM corvane_wm_rows x WHERE " + conflicts +
        ") v CROSS JOIN LATERAL jsonb_populate_record(NULL::" + Id(lt) + ", v.wm_row) p "
        "ORDER BY v.key_text, v.wm_order";
    ServerStatement *s = ServerExecute(c_, sql.c_str());
    if (!s) return false;
    const int n = ServerNumColumns(c_, s);
    columns->clear();
    for (int i = 4; i <= n; ++i) columns->push_back(ServerColumnName(c_, s, i));
    bool ok = n >= 4;
    int line = 0;
    while (ok && ServerFetch(c_, s, -1) && !IsStatementAtEnd(s)) {
      std::vector<std::string> texts;
      for (int i = 1; i <= n && ok; ++i) {
        Value v{};
        ok = GetFetchedColumnValue(c_, s, &v, i);
        char text[2049] = "";
        if (ok) ValueToText(&v, text, sizeof text, -1);
        FreeValue(&v);
        texts.push_back(text);
      }
      if (!ok) break;
      if (line % 3 == 0) {
        rows->emplace_back();
        rows->back().key = texts[0];
      }
      ConflictRow &r = rows->back();
      ConflictVersion &version = line % 3 == 0 ? r.parent : line % 3 == 1 ? r.base : r.child;
      version.workspace = line % 3 == 0 ? parent : line % 3 == 1 ? "BASE" : workspace;
      version.state = texts[1];
      if (texts[2] == "T" || texts[2] == "1" || texts[2] == "true") r.numericKey = true;
      version.values.assign(texts.begin() + 3, texts.end());
      ++line;
    }
    ServerCloseStatement(c_, s);
    return ok && line % 3 == 0;
  }

  bool CanResolveInteractively() override { return true; }

  bool IsVersionedTable(const std::string &table) override {
    if (table.size() < 2 || !ModelExists()) return false;
    std::vector<std::string> rows;
    return Texts("SELECT table_name FROM corvane_wm_tables WHERE table_name = " + Lit(table), &rows) && !rows.empty();
  }

  bool VersionedTables(std::vector<std::string> *tables) override {
    tables->clear();
    if (!ModelExists()) return true;
    return Texts("SELECT table_name FROM corvane_wm_tables ORDER BY table_name", tables);
  }

  bool WorkspaceHasChildren(const std::string &workspace) override {
    if (workspace.empty() || !ModelExists()) return false;
    std::vector<std::string> rows;
    return Texts("SELECT workspace FROM corvane_wm_workspaces WHERE parent_workspace = " + Lit(workspace), &rows) &&
           !rows.empty();
  }

  bool ReadWorkspaceTree(std::vector<std::pair<std::string, std::string>> *entries) override {
    entries->clear();
    if (!ModelExists()) return true;
    std::vector<std::vector<std::string>> rows;
    if (!Rows("SELECT workspace, parent_workspace FROM corvane_wm_workspaces WHERE workspace <> 'LIVE' "
              "ORDER BY workspace",
              2, &rows))
      return false;
    for (const auto &r : rows) entries->emplace_back(r[0], r[1]);
    return true;
  }

  bool VersionedTableKey(const std::string &table, std::string *keyColumn) override {
    std::string lt;
    if (!ModelExists()) return false;
    SavedErrors saved{};
    SaveErrors(&saved);
    const bool ok = TableInfo(table, &lt, keyColumn);
    RestoreErrors(&saved);
    return ok;
  }

 private:
  std::string Lit(const std::string &text) const { return QuoteSqlText(c_, text); }
  std::string Id(const std::string &name) const {
    std::string out;
    QuoteSqlIdentifier(c_, name, &out);
    return out;
  }

  bool Refuse(unsigned message, const std::string &a, const std::string &b) {
    PostError(4, message, a.c_str(), b.empty() ? nullptr : b.c_str());
    return false;
  }

  bool UsableTableName(const std::string &table, std::string *why) {
    std::string quoted;
    if (table.find('.') != std::string::npos) *why = "give its name without the schema";
    else if (table.size() > 60) *why = "its name is longer than 60 characters";
    else if (!QuoteSqlIdentifier(c_, table, &quoted)) *why = "its name cannot be quoted";
    else return true;
    return false;
  }

  bool Exec(const std::string &sql) {
    ServerStatement *s = ServerExecute(c_, sql.c_str());
    if (!s) return false;
    ServerCloseStatement(c_, s);
    return true;
  }

  bool Rows(const std::string &sql, int columns, std::vector<std::vector<std::string>> *out) {
    out->clear();
    ServerStatement *s = ServerExecute(c_, sql.c_str());
    if (!s) return false;
    bool ok = true;
    while (ok && ServerFetch(c_, s, -1) && !IsStatementAtEnd(s)) {
      std::vector<std::string> row;
      for (int i = 1; i <= columns && ok; ++i) {
        Value v{};
        ok = GetFetchedColumnValue(c_, s, &v, i);
        char text[2049] = "";
        if (ok) ValueToText(&v, text, sizeof text, -1);
        FreeValue(&v);
        row.push_back(text);
      }
      if (ok) out->push_back(row);
    }
    ServerCloseStatement(c_, s);
    return ok;
  }

  bool Texts(const std::string &sql, std::vector<std::string> *out) {
    std::vector<std::vector<std::string>> rows;
    if (!Rows(sql, 1, &rows)) return false;
    out->clear();
    for (auto &r : rows) out->push_back(r[0]);
    return true;
  }

  // The operation's statements in one transaction (inside a program's own when one is open).
  template <typename Fn>
  bool InTransaction(Fn fn) {
    if (IsInServerTransaction(c_)) return fn();
    if (!ServerBeginTransaction(c_)) return false;
    if (fn() && ServerCommit(c_)) return true;
    ServerRollback(c_);
    return false;
  }

  bool ModelExists() {
    SavedErrors saved{};
    SaveErrors(&saved);
    std::vector<std::string> rows;
    const bool ok = Texts("SELECT to_regclass('corvane_wm_rows') IS NOT NULL AND "
                          "to_regclass('corvane_wm_tables') IS NOT NULL AND "
                          "to_regclass('corvane_wm_workspaces') IS NOT NULL",
                          &rows);
    RestoreErrors(&saved);
    return ok && !rows.empty() && (rows[0] == "T" || rows[0] == "1" || rows[0] == "true");
  }

  // Made inside the operation's transaction. Two sessions making the model at once would
  // each find no table and the second's CREATE, held until the first commits, would then be
  // refused with a duplicate key: the model is made under a lock of its own, held until the
  // transaction ends, so that a session waiting for it finds what the other made.
  bool EnsureModel() {
    return Exec("SELECT pg_advisory_xact_lock(" + std::string(kModelLock) + ")") &&
           Exec("CREATE TABLE IF NOT EXISTS corvane_wm_workspaces (workspace varchar(31) PRIMARY KEY, "
                "parent_workspace varchar(31), description text)") &&
           Exec("INSERT INTO corvane_wm_workspaces (workspace, parent_workspace, description) "
                "VALUES ('LIVE', NULL, '') ON CONFLICT DO NOTHING") &&
           Exec("CREATE TABLE IF NOT EXISTS corvane_wm_tables (table_name text PRIMARY KEY, live_table text NOT NULL, "
                "key_column text NOT NULL, history text NOT NULL)") &&
           Exec("CREATE TABLE IF NOT EXISTS corvane_wm_rows (table_name text NOT NULL, workspace varchar(31) NOT NULL, "
                "key_text text NOT NULL, deleted boolean NOT NULL, row_data jsonb, base_data jsonb, "
                "PRIMARY KEY (table_name, workspace, key_text))") &&
           Exec(kVersionFunction) && Exec(kPutFunction) && Exec(kWriteFunction);
  }

  std::string ViewSql(const std::string &table, const std::string &lt, const std::string &key) {
    return "CREATE VIEW " + Id(table) +
           " AS WITH RECURSIVE chain(ws, depth) AS ("
           "SELECT coalesce(nullif(current_setting('corvane.workspace', true), ''), 'LIVE')::text, 0 "
           "UNION ALL SELECT w.parent_workspace::text, c.depth + 1 FROM chain c JOIN corvane_wm_workspaces w "
           "ON w.workspace = c.ws WHERE c.ws <> 'LIVE' AND c.depth < 64), "
           "versions AS (SELECT DISTINCT ON (v.key_text) v.key_text, v.deleted, v.row_data "
           "FROM corvane_wm_rows v JOIN chain c ON c.ws = v.workspace WHERE v.table_name = " + Lit(table) +
           " ORDER BY v.key_text, c.depth) "
           "SELECT t.* FROM " + Id(lt) + " t WHERE NOT EXISTS (SELECT 1 FROM versions v WHERE v.key_text = "
           "to_jsonb(t) ->> " + Lit(key) + ") "
           "UNION ALL SELECT p.* FROM versions v CROSS JOIN LATERAL jsonb_populate_record(NULL::" + Id(lt) +
           ", v.row_data) p WHERE NOT v.deleted";
  }

  bool TableInfo(const std::string &table, std::string *lt, std::string *key) {
    std::vector<std::vector<std::string>> rows;
    if (ModelExists() && Rows("SELECT live_table, key_column FROM corvane_wm_tables WHERE table_name = " + Lit(table),
                              2, &rows) &&
        !rows.empty()) {
      *lt = rows[0][0];
      *key = rows[0][1];
      return true;
    }
    return Refuse(kMsgTableNotVersioned, table, "");
  }

  bool Parent(const std::string &workspace, std::string *parent) {
    std::vector<std::string> rows;
    if (ModelExists() &&
        Texts("SELECT parent_workspace FROM corvane_wm_workspaces WHERE workspace = " + Lit(workspace) +
                  " AND parent_workspace IS NOT NULL",
              &rows) &&
        !rows.empty()) {
      *parent = rows[0];
      return true;
    }
    return Refuse(kMsgWorkspaceMissing, workspace, "");
  }

  // The rows of corvane_wm_rows x the workspace changed in the table, restricted by the
  // user's condition over the row's columns (as the workspace holds it, or held it before
  // deleting it). The condition was checked to be one condition; it stands in parentheses.
  std::string OwnRows(const std::string &workspace, const std::string &table, const std::string &lt,
                      const std::string &where) {
    std::string sql = "x.table_name = " + Lit(table) + " AND x.workspace = " + Lit(workspace);
    if (!where.empty())
      sql += " AND x.key_text IN (SELECT y.key_text FROM corvane_wm_rows y CROSS JOIN LATERAL "
             "jsonb_populate_record(NULL::" + Id(lt) + ", coalesce(y.row_data, y.base_data)) AS " + Id(table) +
             " WHERE y.table_name = " + Lit(table) + " AND y.workspace = " + Lit(workspace) + " AND (" + where + "))";
    return sql;
  }

  std::string ConflictCondition(const std::string &workspace, const std::string &parent, const std::string &table,
                                const std::string &lt, const std::string &where) {
    return OwnRows(workspace, table, lt, where) + " AND corvane_wm_version(x.table_name, " + Lit(parent) +
           ", x.key_text) IS DISTINCT FROM x.base_data";
  }

  DbmsConnection *c_;
};

}  // namespace

std::unique_ptr<WorkspaceOperations> MakePostgresWorkspaceOperations(DbmsConnection *c) {
  return std::make_unique<PostgresModel>(c);
}

}  // namespace cv

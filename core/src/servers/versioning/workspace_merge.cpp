// Workspace merge and refresh: the table's connection moved into the table's workspace,
// the conflicts with the parent looked for, settled by the mode (or the operation stopped),
// then the merge or refresh; afterwards the linked or live table reads its rows again.
#include "servers/versioning/workspace_merge.h"

#include <cstring>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "servers/live_remote_source.h"
#include "servers/versioning/conflict_row_dialog.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

// Declared by hand, so the signature must stay in step with the definition. FindTarget passes the
// link query and takes the owner and server table from it.
bool LinkQueryServerTable(const std::string &query, std::string *owner, std::string *table);

namespace {

// Id of the resource string that names the metadata entry LinkQuery reads.
constexpr unsigned kResMergeLinkQuery = 6093;

// Returns an empty text when the table has no such entry. The error state is saved and restored
// around the lookup, because callers later decide by GetErrorCode and must not see an error that
// belongs to this probe.
std::string LinkQuery(TableRecord *t) {
  SavedErrors saved{};
  SaveErrors(&saved);
  const int size = GetMetadataValueSize(t, LoadResString(kResMergeLinkQuery));
  std::string query;
  if (size > 0) {
    query.assign(static_cast<std::size_t>(size) + 1, '\0');
    GetTableMetadata(t, LoadResString(kResMergeLinkQuery), size + 1, query.data());
    // The buffer was filled with NULs to size + 1; this cuts it to the text actually written.
    query.resize(std::strlen(query.c_str()));
  }
  RestoreErrors(&saved);
  return query;
}

// The WHERE text that picks one row by its key, in the server's own quoting.
std::string ConflictRowCondition(DbmsConnection *c, VersioningServer server, const std::string &keyColumn,
                         const ConflictRow &row) {
  // This branch never touches the connection, which is why c may be null for Oracle.
  if (server == VersioningServer::kOracle) return KeyEqualsCondition(keyColumn, row.key, row.numericKey);
  std::string column;
  // An empty result means failure. The caller must not pass it on, since an empty condition would
  // no longer pick a single row.
  if (!QuoteSqlIdentifier(c, keyColumn, &column)) return "";
  if (row.numericKey && IsPlainNumber(row.key)) return column + " = " + row.key;
  return column + " = " + QuoteSqlText(c, row.key);
}

// Returns the codes of ResolveWorkspaceConflicts. The rows are read before BeginResolve, so the
// first two exits have nothing to roll back; after it, each path ends in a commit or a rollback.
int ResolveInteractively(WorkspaceOperations *ops, VersioningServer server, DbmsConnection *c,
                         const std::string &where, const std::string &table, const std::string &keyColumn,
                         const std::string &workspace) {
  std::vector<std::string> columns;
  std::vector<ConflictRow> rows;
  if (!ops->ReadConflictRows(workspace, table, where, keyColumn, &columns, &rows)) return 3;
  if (rows.empty()) return 0;
  if (!ops->BeginResolve(workspace)) return 3;
  ConflictRowDialogState state;
  state.table = table;
  state.keyColumn = keyColumn;
  state.columns = columns;
  state.count = static_cast<int>(rows.size());
  // resolved counts settled rows and shown counts dialogs opened. They differ once one answer is
  // applied to all the rest.
  int resolved = 0, shown = 0;
  bool cancelled = false, failed = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    state.row = &rows[i];
    state.number = static_cast<int>(i) + 1;
    // state outlives the loop, so once applyToAll is set the last choice in state.keep serves the
    // remaining rows without a dialog.
    if (!state.applyToAll) {
      ++shown;
      if (!RunConflictRowDialog(&state)) {
        cancelled = true;
        break;
      }
    }
    const std::string condition = ConflictRowCondition(c, server, keyColumn, rows[i]);
    if (condition.empty() || !ops->ResolveConflicts(workspace, table, condition, ConflictKeepWord(state.keep))) {
      failed = true;
      break;
    }
    ++resolved;
  }
  // A failure undoes the rows already settled too. Cancelling the very first dialog leaves nothing
  // to keep, so it rolls back without a question. Cancelling the third of five dialogs goes on to
  // ask about the 2 rows resolved out of 5.
  if (failed || (cancelled && shown <= 1)) {
    ops->RollbackResolve(workspace);
    return 0;
  }
  const std::string question =
      ExpandResText(cancelled ? kResConflictCancelled : kResConflictDone,
                    {std::to_string(resolved), std::to_string(rows.size()), table});
  const std::string commit = LoadResString(kResConflictCommit), rollback = LoadResString(kResConflictRollback);
  // Only 0, the first button, commits; any other answer rolls back.
  if (ShowButtonMessage(commit.c_str(), rollback.c_str(), nullptr, "%s", question.c_str()) != 0) {
    ops->RollbackResolve(workspace);
    return 0;
  }
  if (!ops->CommitResolve(workspace)) return 3;
  // After a commit, 2 lets the merge or refresh go ahead, while 1 makes MergeOrRefresh stop
  // although the settled rows stay settled.
  return resolved == static_cast<int>(rows.size()) ? 2 : 1;
}

// The table, its connection and the names the operation needs; false with the message
// posted.
struct VersionedTarget {
  TableRecord *table = nullptr;
  DbmsConnection *c = nullptr;
  bool mine = false;
  std::string serverTable, keyColumn, workspace;
  // Runs on every exit of MergeOrRefresh, including a failed FindTarget. A connection opened for
  // the work is closed; a live table's own connection stays open and only leaves the workspace. A
  // copy of this struct would release the connection a second time, so it is passed by pointer.
  ~VersionedTarget() {
    if (c && !mine) LeaveTableWorkspace(c);
    if (c && mine) DisconnectServer(c, false);
  }
};

// Fills the target step by step. A failure after the connection is set leaves it in the target,
// whose destructor releases it.
bool FindTarget(const char *name, VersionedTarget *target) {
  TableRecord *t = FindTable(name);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return false;
  }
  // Only a base table with at least one member has storage to work on; anything else gives null
  // and is refused below.
  TableStorage *s = IsBaseTable(t) && t->memberCount > 0 ? t->members[0] : nullptr;
  if (!s || s->editStore) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return false;
  }
  const bool live = GetLiveSource(s) != nullptr;
  if (!live && !s->dbmsLinked) {
    PostError(4, kMsgNotVersioningConnection, name, nullptr);
    return false;
  }
  target->table = t;
  // A live table works through its own connection; a linked one is connected for the work.
  target->c = live ? LiveConnection(s) : OpenLinkedTableConnection(t, &target->mine);
  if (!target->c) {
    PostError(4, kMsgLinkNotSaveable, name, "");
    return false;
  }
  if (!IsVersioningConnection(target->c)) {
    PostError(4, kMsgNotVersioningConnection, name, nullptr);
    return false;
  }
  const TableWorkspace w = ReadTableWorkspace(t);
  std::string owner;
  // The order matters: the link query is read and parsed only for a versioned table, and
  // serverTable is needed by the key lookup below.
  if (!w.versioned || !LinkQueryServerTable(LinkQuery(t), &owner, &target->serverTable)) {
    PostError(4, kMsgTableNotVersioned, name, nullptr);
    return false;
  }
  target->workspace = w.workspace.empty() ? kLiveWorkspace : w.workspace;
  // When the versioning side gives no key column, the server table's own key is used. It must be
  // exactly one column, because a conflicting row is picked by comparing a single column with its
  // key.
  if (!VersionedTableKeyColumn(target->c, target->serverTable, &target->keyColumn)) {
    std::vector<std::string> keys;
    if (!ReadServerTableKey(target->c, owner, target->serverTable, &keys) || keys.size() != 1) {
      PostError(4, kMsgTableNotVersioned, name, nullptr);
      return false;
    }
    target->keyColumn = keys[0];
  }
  return true;
}

// Common path of both statements. The condition is checked before a connection is opened; an empty
// one means no restriction on the rows.
bool MergeOrRefresh(const char *name, const std::string &where, bool removeData, int mode, bool merge) {
  if (!where.empty() && !IsSingleCondition(where)) {
    PostError(4, kMsgWhereNotOneCondition, where.c_str(), nullptr);
    return false;
  }
  VersionedTarget target;
  if (!FindTarget(name, &target)) return false;
  // Declared after target, so it is destroyed first and never outlives the connection it works on.
  auto ops = MakeWorkspaceOperations(target.c);
  if (!ops || !ops->EnterWorkspace(target.workspace)) return false;
  bool ok = false;
  // False can mean either no conflicts or a failed query; the error code tells them apart.
  if (!ops->HasConflicts(target.workspace, target.serverTable, where, target.keyColumn)) {
    if (GetErrorCode()) return false;  // asking failed: nothing is merged on a guess
    ok = true;
  } else if (mode == kResolveStop) {
    PostError(4, kMsgConflictsLeft, name, nullptr);
    return false;
  } else {
    const int result = ResolveWorkspaceConflicts(ops.get(), VersioningServerOf(target.c), target.c, where, target.serverTable,
                                                 target.keyColumn, mode, target.workspace);
    if (result == 2) {
      ok = true;
    } else {
      // A result of 0 with an error already posted keeps that more exact reason. Otherwise the
      // message is chosen by the result.
      if (!GetErrorCode() || result != 0)
        PostError(4, result == 1 ? kMsgConflictsPartly : result == 3 ? kMsgResolveFailed : kMsgConflictsLeft, name,
                  nullptr);
      return false;
    }
  }
  ok = merge ? ops->MergeTable(target.workspace, target.serverTable, where, removeData)
             : ops->RefreshTable(target.workspace, target.serverTable, where);
  if (!ok) return false;
  // The operations object goes before the table is read again, while target keeps the connection,
  // and for a live table its workspace, until the return value is computed.
  ops.reset();
  // The table shows what the server holds now.
  const std::string refresh = std::string(LoadResString(kResLinkRefreshStatement)) + " " + name;
  return RunStatementQuiet(refresh.c_str(), 0) != 0;
}

}  // namespace

// Errors are cleared first so that the caller's GetErrorCode test sees only what this resolution
// posts. The three fixed modes settle all rows picked by where in one call; mode 3, for instance,
// keeps PARENT.
int ResolveWorkspaceConflicts(WorkspaceOperations *ops, VersioningServer server, DbmsConnection *c,
                              const std::string &where, const std::string &table, const std::string &keyColumn,
                              int mode, const std::string &workspace) {
  ClearErrors();
  if (mode == kResolveRevertToBase || mode == kResolveUseParent || mode == kResolveUseCurrent) {
    const char *keep = mode == kResolveRevertToBase ? "BASE" : mode == kResolveUseParent ? "PARENT" : "CHILD";
    if (!ops->BeginResolve(workspace)) return 3;
    if (!ops->ResolveConflicts(workspace, table, where, keep)) {
      // BeginResolve has succeeded by now, so the open resolution must be ended before leaving.
      ops->RollbackResolve(workspace);
      return 0;
    }
    return ops->CommitResolve(workspace) ? 2 : 3;
  }
  if (mode == kResolveInteractive) {
    if (!ops->CanResolveInteractively()) {
      // Drops whatever the check posted, so the message below is the one reported.
      ClearErrors();
      PostError(4, kMsgInteractiveNeedsOracle10, nullptr, nullptr);
      return 0;
    }
    return ResolveInteractively(ops, server, c, where, table, keyColumn, workspace);
  }
  // kResolveStop also ends here, but MergeOrRefresh deals with it before calling.
  PostError(4, kMsgResolveModeRange, nullptr, nullptr);
  return 0;
}

bool ServerMergeTable(const char *table, const std::string &where, bool removeData, int mode) {
  return MergeOrRefresh(table, where, removeData, mode, true);
}

// A refresh removes no data, so removeData is passed as false and goes unused on that path.
bool ServerRefreshTable(const char *table, const std::string &where, int mode) {
  return MergeOrRefresh(table, where, false, mode, false);
}

}  // namespace cv

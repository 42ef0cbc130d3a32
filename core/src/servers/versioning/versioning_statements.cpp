// The Server statements of versioned tables and workspaces. Every clause is read before
// anything is done; in compile mode only read.
//
//   Server n Versioning [On [History k] | Off [Force [On|Off]]] Table name
//   Server n Create Workspace name [Description text] [Parent text]   (either order)
//   Server n Remove Workspace name
//   Server Workspace Merge Table name [Where text] [Interactive]
//          [Automatic StopOnConflict|RevertToBase|UseParent|UseCurrent] [RemoveData [On|Off]]
//   Server Workspace Refresh Table name [Where text] [Interactive] [Automatic ...]
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_merge.h"
#include "servers/versioning/workspace_operations.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// A text, or a bare name as its own text.
bool ReadStatementText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 1)) return false;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return true;
}

// The connection of the number, or null with 1577, 1578, 961 or 1150 posted.
DbmsConnection *VersioningConnection(std::int32_t number) {
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = StatementConnection(number);
  if (!c) return nullptr;
  if (!c->connected || !CheckConnectionHandle(layer, c)) {
    ClearErrors();
    PostError(4, kMsgServerNoConnection, nullptr, nullptr);
    return nullptr;
  }
  if (!IsVersioningConnection(c)) {
    ClearErrors();
    PostError(4, kMsgNotVersioningConnection, std::to_string(number).c_str(), nullptr);
    return nullptr;
  }
  return c;
}

bool CheckWorkspaceName(const std::string &name) {
  if (IsUsableWorkspaceName(name)) return true;
  PostError(4, kMsgWorkspaceName, name.c_str(), nullptr);
  return false;
}

}  // namespace

// After Versioning.
int RunServerVersioningStatement(std::int32_t number) {
  bool on = true, force = false;
  std::int32_t history = 0;
  if (IsKeyword(kKwOff)) {
    NextToken();
    on = false;
    if (IsKeyword(kKwForce)) {
      NextToken();
      force = true;
      if (IsKeyword(kKwOff)) {
        NextToken();
        force = false;
      } else if (IsKeyword(kKwOn)) {
        NextToken();
      }
    }
  } else {
    if (IsKeyword(kKwOn)) NextToken();
    if (IsKeyword(kKwHistory)) {
      NextToken();
      if (!ParseLongClause(&history)) return 0;
    }
  }
  if (!ExpectKeyword(kKwTable)) return 0;
  std::string table;
  if (!ReadStatementText(&table)) return 0;
  if (IsCompileMode()) return 1;
  DbmsConnection *c = VersioningConnection(number);
  if (!c) return 0;
  auto ops = MakeWorkspaceOperations(c);
  const bool ok = on ? ops->EnableVersioning(table, VersioningHistoryOption(history))
                     : ops->DisableVersioning(table, force);
  if (!ok) PostError(4, on ? kMsgEnableVersioningFailed : kMsgDisableVersioningFailed, table.c_str(), nullptr);
  return ok ? 1 : 0;
}

// After Create Workspace.
int RunServerCreateWorkspaceStatement(std::int32_t number) {
  std::string name, description, parent;
  if (!ReadStatementText(&name)) return 0;
  bool haveDescription = false, haveParent = false;
  for (;;) {
    if (IsKeyword(kKwDescription) && !haveDescription) {
      NextToken();
      if (!ReadStatementText(&description)) return 0;
      haveDescription = true;
    } else if (IsKeyword(kKwParent) && !haveParent) {
      NextToken();
      if (!ReadStatementText(&parent)) return 0;
      haveParent = true;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (!CheckWorkspaceName(name) || (!parent.empty() && !CheckWorkspaceName(parent))) return 0;
  DbmsConnection *c = VersioningConnection(number);
  if (!c) return 0;
  if (!MakeWorkspaceOperations(c)->CreateWorkspace(name, description, parent)) {
    PostError(4, kMsgCreateWorkspaceFailed, name.c_str(), nullptr);
    return 0;
  }
  return 1;
}

// After Remove Workspace.
int RunServerRemoveWorkspaceStatement(std::int32_t number) {
  std::string name;
  if (!ReadStatementText(&name)) return 0;
  if (IsCompileMode()) return 1;
  if (!CheckWorkspaceName(name)) return 0;
  DbmsConnection *c = VersioningConnection(number);
  if (!c) return 0;
  // A table open in the workspace would lose the rows it reads and saves.
  if (IsWorkspaceInUse(c, name)) {
    PostError(4, kMsgWorkspaceInUse, name.c_str(), nullptr);
    return 0;
  }
  if (!MakeWorkspaceOperations(c)->RemoveWorkspace(name)) {
    PostError(4, kMsgRemoveWorkspaceFailed, name.c_str(), nullptr);
    return 0;
  }
  return 1;
}

// After Workspace: Merge or Refresh and their clauses.
int RunServerWorkspaceStatement() {
  bool merge;
  if (IsKeyword(kKwMerge)) merge = true;
  else if (IsKeyword(kKwRefresh)) merge = false;
  else return ExpectKeyword(kKwMerge);  // names the word that was wanted
  NextToken();
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[32] = "";
  if (!ParseNameClause(name)) return 0;
  std::string where;
  bool removeData = false;
  int mode = kResolveStop;
  for (;;) {
    if (IsKeyword(kKwWhere)) {
      NextToken();
      if (!ReadStatementText(&where)) return 0;
    } else if (IsKeyword(kKwInteractive)) {
      NextToken();
      mode = kResolveInteractive;
    } else if (IsKeyword(kKwAutomatic)) {
      NextToken();
      if (IsKeyword(kKwStoponconflict)) mode = kResolveStop;
      else if (IsKeyword(kKwReverttobase)) mode = kResolveRevertToBase;
      else if (IsKeyword(kKwUseparent)) mode = kResolveUseParent;
      else if (IsKeyword(kKwUsecurrent)) mode = kResolveUseCurrent;
      else {
        ExpectKeyword(kKwStoponconflict);  // names the word that was wanted
        return 0;
      }
      NextToken();
      break;  // Automatic ends the clauses
    } else if (merge && IsKeyword(kKwRemovedata)) {
      NextToken();
      removeData = true;
      if (IsKeyword(kKwOff)) {
        NextToken();
        removeData = false;
      } else if (IsKeyword(kKwOn)) {
        NextToken();
      }
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  const bool ok = merge ? ServerMergeTable(name, where, removeData, mode) : ServerRefreshTable(name, where, mode);
  if (!ok) PostError(4, merge ? kMsgMergeFailed : kMsgRefreshFromParentFailed, name, nullptr);
  return ok ? 1 : 0;
}

}  // namespace cv

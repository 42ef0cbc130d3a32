// The statements of linked server tables: Server [n] Link Table, Server Refresh and
// Unlink. Every clause is read before anything is done; in compile mode only read.
//
//   Server n Link Table query [Toolkit text] Into name [clauses]
//   Server Link Table query Using connection-string [Toolkit text] Into name [clauses]
//   clauses, in any order: File path | ReadOnly | Versioned [On|Off] | Workspace text |
//                          ParentWorkspace text | Autokey [On|Off]
//
// Versioned On with Workspace links a versioned server table as its workspace holds it
// (refused on a connection without versioning); generated keys belong to servers with
// sequences of their own and change nothing here.
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "tables/table_hooks.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {


bool ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return false;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return true;
}

// On | Off after a switch word (On when neither follows).
bool ReadSwitch() {
  if (IsKeyword(kKwOff)) {
    NextToken();
    return false;
  }
  if (IsKeyword(kKwOn)) NextToken();
  return true;
}

// The connection string of connection n, or false with 1576, 1577 or 1578 posted alone.
bool NumberedConnectionString(std::int32_t number, std::string *text, std::string *toolkit) {
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = StatementConnection(number);
  if (!c) return false;
  if (!c->connected) {
    PostError(4, kMsgServerNotConnected, nullptr, nullptr);
    return false;
  }
  if (!CheckConnectionHandle(layer, c)) return false;
  *text = c->connectionString;
  *toolkit = c->toolkit;
  return true;
}

}  // namespace

// After Link: Table and the rest. number -1: the connection-string form.
int RunServerLinkTable(std::int32_t number) {
  if (!ExpectKeyword(kKwTable)) return 0;
  LinkTableRequest r;
  if (!ReadText(&r.query)) return 0;
  bool haveToolkit = false;
  if (number < 0) {
    if (!ExpectKeyword(kKwUsing)) return 0;
    if (!ReadText(&r.connectionString)) return 0;
  }
  if (IsKeyword(kKwToolkit)) {
    NextToken();
    if (!ReadText(&r.toolkit)) return 0;
    haveToolkit = true;
  }
  if (!ExpectKeyword(kKwInto)) return 0;
  char alias[32] = "";
  if (!ParseNameClause(alias)) return 0;
  r.alias = alias;
  for (;;) {
    if (IsKeyword(kKwFile)) {
      NextToken();
      char *path = nullptr;
      if (!ParseFileNameClause(&path)) return 0;
      r.file = path ? path : "";
      if (path) ffree2(&path);
    } else if (IsKeyword(kKwReadonly)) {
      NextToken();
      r.readOnly = true;
    } else if (IsKeyword(kKwVersioned)) {
      NextToken();
      r.versioned = ReadSwitch();
    } else if (IsKeyword(kKwWorkspace) || IsKeyword(kKwParentworkspace)) {
      const bool parent = IsKeyword(kKwParentworkspace);
      NextToken();
      if (!ReadText(parent ? &r.parentWorkspace : &r.workspace)) return 0;
    } else if (IsKeyword(kKwAutokey)) {
      NextToken();
      ReadSwitch();
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (!r.file.empty() && !CheckFileNameForWriting(r.file.c_str())) return 0;
  std::string toolkit;
  if (number >= 0 && !NumberedConnectionString(number, &r.connectionString, &toolkit)) return 0;
  if (!haveToolkit) r.toolkit = toolkit.empty() ? LoadResString(kResDefaultToolkit) : toolkit;
  return LinkServerTable(r) ? 1 : 0;
}

// After Refresh: the table's name.
int RunServerRefresh() {
  char name[32] = "";
  if (!ParseNameClause(name)) return 0;
  if (IsCompileMode()) return 1;
  return RefreshLinkedTable(name) ? 1 : 0;
}

namespace {

int RunUnlinkStatement(int) {
  NextToken();
  char name[32] = "";
  if (!ParseNameClause(name)) return 0;
  if (IsCompileMode()) return 1;
  return UnlinkTable(name) ? 1 : 0;
}

}  // namespace

void InstallLinkedTableSaver();
void InstallServerTableCopy();
void InstallLinkedTableCommands();

void InstallServerLinkStatements() {
  InstallLinkedTableSaver();
  InstallServerTableCopy();
  InstallLinkedTableCommands();
  // A linked table opened from its file stays writable once the server layer can be made.
  TableEngineHooks h = GetTableEngineHooks();
  h.prepareDatabaseLayer = [] { return InitDbmsLayer() ? 1 : 0; };
  SetTableEngineHooks(h);
  RegisterStatementHandler(kDispatchMain, kKwUnlink, RunUnlinkStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

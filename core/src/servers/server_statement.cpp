// The Server statement: Server n followed by a verb drives a connection (Disconnect,
// Begin Transaction, Commit, Rollback) or a statement (Fetch, Close, Break) by its number;
// Link Table and Refresh go to the linked tables (server_link_statements.cpp). Every
// clause is read before anything is done; in compile mode only read. Versioning and
// workspaces are in versioning/; Create Table, Create Map and Set Map are in spatial/.
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "servers/server_layer.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

int RunServerLinkTable(std::int32_t number);
int RunServerRefresh();
int RunServerCreateMap(std::int32_t number);
int RunServerSetMap(std::int32_t number);
int RunServerCreateTable(std::int32_t number);
int RunServerVersioningStatement(std::int32_t number);
int RunServerCreateWorkspaceStatement(std::int32_t number);
int RunServerRemoveWorkspaceStatement(std::int32_t number);
int RunServerWorkspaceStatement();

namespace {

enum class Verb { kDisconnect, kBegin, kCommit, kRollback, kFetch, kClose, kBind };

int NotAvailable(const char *what) {
  PostError(4, kMsgStatementNotAvailable, what, nullptr);
  return 0;
}

DbmsConnection *LiveConnection(std::int32_t number) {
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = FindConnection(layer, number);
  return CheckConnectionHandle(layer, c) ? c : nullptr;
}

ServerStatement *LiveStatement(std::int32_t number) {
  DbmsLayer *layer = GetDbmsLayer();
  if (!layer) {
    PostError(4, kMsgServerNoStatement, nullptr, nullptr);
    return nullptr;
  }
  ServerStatement *s = GetStatementRecord(layer, nullptr, number);
  return s && CheckStatementHandle(layer, s) ? s : nullptr;
}

std::string WithTabExtension(std::string path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".TAB";
  return path;
}

// Fetch Next | Prev | First | Last | Rec n | n | Into name [File path]
int ParseFetch(std::int32_t *direction, std::string *table, std::string *file, bool *into) {
  *into = false;
  if (IsKeyword(kKwNext)) { NextToken(); *direction = -1; return 1; }
  if (IsKeyword(kKwPrev)) { NextToken(); *direction = -2; return 1; }
  if (IsKeyword(kKwFirst)) { NextToken(); *direction = -3; return 1; }
  if (IsKeyword(kKwLast)) { NextToken(); *direction = -4; return 1; }
  if (IsKeyword(kKwInto)) {
    NextToken();
    char name[32] = "";
    if (!ParseNameClause(name)) return 0;
    *table = name;
    *into = true;
    if (IsKeyword(kKwFile)) {
      NextToken();
      char *path = nullptr;
      if (!ParseFileNameClause(&path)) return 0;
      *file = path ? path : "";
      if (path) ffree2(&path);
    }
    return 1;
  }
  if (IsKeyword(kKwRec)) NextToken();
  if (!ParseLongClause(direction)) return 0;
  // A row number counts from 1; the directions above are words, never numbers.
  if (*direction < 1) *direction = 0;
  return 1;
}

int RunFetch(std::int32_t number, std::int32_t direction, bool into, std::string table, std::string file) {
  ServerStatement *s = LiveStatement(number);
  if (!s) return 0;
  if (into) {
    if (StringsEqualNoCase(table.c_str(), "Selection")) {
      char name[kTableNameSize];
      MakeQueryTableName(name);
      table = name;
    }
    if (!file.empty()) {
      if (!CheckFileNameForWriting(file.c_str())) return 0;
      file = WithTabExtension(file);
      if (!CheckFileNameForWriting(file.c_str())) return 0;
      // (Named from the working folder, an open table's file is that table's all the same.)
      if (FindOpenTableOfFile(PathFromWorkingFolder(file).c_str())) {
        PostError(4, kMsgFileAlreadyOpen, file.c_str(), nullptr);
        return 0;
      }
    }
    delete[] s->fetchTable;
    delete[] s->fetchFile;
    s->fetchTable = new char[table.size() + 1];
    std::memcpy(s->fetchTable, table.c_str(), table.size() + 1);
    s->fetchFile = nullptr;
    if (!file.empty()) {
      s->fetchFile = new char[file.size() + 1];
      std::memcpy(s->fetchFile, file.c_str(), file.size() + 1);
    }
    bool ok = ServerFetch(s->connection, s, -1);
    // The statement fetches into variables again afterwards.
    delete[] s->fetchTable;
    delete[] s->fetchFile;
    s->fetchTable = s->fetchFile = nullptr;
    return ok ? 1 : 0;
  }
  if (direction == 0) {
    PostError(4, kMsgServerNoRow, nullptr, nullptr);
    return 0;
  }
  return ServerFetch(s->connection, s, direction) ? 1 : 0;
}

// A variable target of Bind Column: the current token is the word before it.
bool ParseBoundVariable(BoundVariable *out, std::string *name) {
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  bool program = GetRunMode() == kRunModeProgram;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return false;
  if (!program) {
    // Found again by name at each fetch (compile mode only reads).
    if (!IsCompileMode()) *name = StatementVariableName(index);
  } else {
    const ProgramControlHooks &h = GetProgramControlHooks();
    out->array = array;
    out->index = index;
    out->program = h.currentProgram ? h.currentProgram() : nullptr;
  }
  return true;
}

// Bind Column n To value-variable , length-variable
int ParseBind(std::int32_t *column, BoundVariable *value, BoundVariable *indicator, std::string *valueName,
              std::string *indicatorName) {
  if (!ExpectKeyword(kKwColumn)) return 0;
  if (!ParseLongClause(column)) return 0;
  if (!CheckKeyword(kKwTo)) return 0;
  if (!ParseBoundVariable(value, valueName)) return 0;
  if (!CheckKeyword(kKwComma)) return 0;
  return ParseBoundVariable(indicator, indicatorName) ? 1 : 0;
}

int RunServerStatement(int) {
  NextToken();
  if (IsKeyword(kKwLink)) {
    NextToken();
    return RunServerLinkTable(-1);
  }
  if (IsKeyword(kKwRefresh)) {
    NextToken();
    return RunServerRefresh();
  }
  if (IsKeyword(kKwWorkspace)) {
    NextToken();
    return RunServerWorkspaceStatement();
  }
  std::int32_t number = 0;
  if (!ParseLongClause(&number)) return 0;
  if (IsKeyword(kKwLink)) {
    NextToken();
    return RunServerLinkTable(number);
  }
  Verb verb;
  std::int32_t direction = -1;
  std::string table, file;
  bool into = false;
  std::int32_t column = 0;
  BoundVariable value, indicator;
  std::string valueName, indicatorName;
  if (IsKeyword(kKwDisconnect)) {
    NextToken();
    verb = Verb::kDisconnect;
  } else if (IsKeyword(kKwBegin)) {
    NextToken();
    if (!ExpectKeyword(kKwTransaction)) return 0;
    verb = Verb::kBegin;
  } else if (IsKeyword(kKwCommit)) {
    NextToken();
    verb = Verb::kCommit;
  } else if (IsKeyword(kKwRollback)) {
    NextToken();
    verb = Verb::kRollback;
  } else if (IsKeyword(kKwFetch)) {
    NextToken();
    if (!ParseFetch(&direction, &table, &file, &into)) return 0;
    verb = Verb::kFetch;
  } else if (IsKeyword(kKwClose) || IsKeyword(kKwBreak)) {
    NextToken();
    verb = Verb::kClose;
  } else if (IsKeyword(kKwBind)) {
    NextToken();
    if (!ParseBind(&column, &value, &indicator, &valueName, &indicatorName)) return 0;
    verb = Verb::kBind;
  } else if (IsKeyword(kKwCreate) || IsKeyword(kKwSet)) {
    // Creating server tables and the map catalog statements (spatial/).
    const bool create = IsKeyword(kKwCreate);
    NextToken();
    if (IsKeyword(kKwMap)) return create ? RunServerCreateMap(number) : RunServerSetMap(number);
    if (create && IsKeyword(kKwTable)) return RunServerCreateTable(number);
    if (create && IsKeyword(kKwWorkspace)) {
      NextToken();
      return RunServerCreateWorkspaceStatement(number);
    }
    return NotAvailable("Server");
  } else if (IsKeyword(kKwVersioning)) {
    NextToken();
    return RunServerVersioningStatement(number);
  } else if (IsKeyword(kKwRemove)) {
    NextToken();
    if (!ExpectKeyword(kKwWorkspace)) return 0;
    return RunServerRemoveWorkspaceStatement(number);
  } else if (IsKeyword(kKwWorkspace)) {
    // Merge and Refresh name their table, whose own connection they use: a number given
    // here would say nothing, and the statement is refused with the form it takes.
    PostError(4, kMsgWorkspaceTakesTable, nullptr, nullptr);
    SkipToNextStatement();
    return 0;
  } else {
    char word[33] = "";
    TokenText(CurrentToken(), word, sizeof word);
    PostError(4, kMsgServerUnknownVerb, word, nullptr);
    SkipToNextStatement();
    return 0;
  }
  if (IsCompileMode()) return 1;
  switch (verb) {
    case Verb::kDisconnect: {
      DbmsConnection *c = LiveConnection(number);
      return c && DisconnectServer(c, true) ? 1 : 0;
    }
    case Verb::kBegin: {
      DbmsConnection *c = LiveConnection(number);
      return c && ServerBeginTransaction(c) ? 1 : 0;
    }
    case Verb::kCommit: {
      DbmsConnection *c = LiveConnection(number);
      return c && ServerCommit(c) ? 1 : 0;
    }
    case Verb::kRollback: {
      DbmsConnection *c = LiveConnection(number);
      return c && ServerRollback(c) ? 1 : 0;
    }
    case Verb::kFetch: return RunFetch(number, direction, into, table, file);
    case Verb::kClose: {
      ServerStatement *s = LiveStatement(number);
      return s && ServerCloseStatement(s->connection, s) ? 1 : 0;
    }
    case Verb::kBind: {
      ServerStatement *s = LiveStatement(number);
      if (!s) return 0;
      if (!valueName.empty()) value.name = valueName.c_str();
      if (!indicatorName.empty()) indicator.name = indicatorName.c_str();
      return ServerBindColumn(s->connection, s, column, value, indicator) ? 1 : 0;
    }
  }
  return 0;
}

}  // namespace

void InstallServerStatement() {
  RegisterStatementHandler(kDispatchMain, kKwServer, RunServerStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

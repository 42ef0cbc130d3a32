// The DDE statements of programs: DDEExecute, DDEPoke, DDETerminate and DDETerminateAll.
// The conversations themselves (opened by DDEInitiate) belong to the automation layer,
// reached through the DDE client hooks; the statements parse and check their arguments
// first, so a wrong statement is reported as such, and then fail with "not available yet"
// while no automation layer has installed the hooks, never pretending a transaction went.
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "language/programs/programs.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A text expression, copied out of its handle.
int ParseText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  out->assign(text ? text : "");
  if (text) ffree2(&text);
  return 1;
}

// The client layer with the hook the statement needs, or 9601 with the statement's name.
const DdeClientHooks *ClientFor(bool present, const char *statement) {
  if (!present) {
    PostError(4, kMsgStatementNotAvailable, statement, nullptr);
    return nullptr;
  }
  return &GetDdeClientHooks();
}

// 696 unless the number is an open conversation.
int OpenConversation(const DdeClientHooks *h, std::int32_t channel, const char *statement) {
  if (h->isConversation && h->isConversation(channel)) return 1;
  PostError(4, kMsgNoDdeChannel, statement, nullptr);
  return 0;
}

// The owner of conversations a statement ends: the running program's file name up to its
// first full stop, or INTERPRET for statements typed or run from a workspace.
std::string ConversationOwner() {
  ProgramContext *p = CurrentProgram();
  if (!p || GetRunMode() != kRunModeProgram) return "INTERPRET";
  std::string name = ProgramPath(p);
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// DDEExecute channel, command
int RunDDEExecuteStatement(int) {
  NextToken();
  std::int32_t channel = 0;
  std::string command;
  if (!ParseLongClause(&channel) || !ExpectKeyword(kKwComma) || !ParseText(&command)) return 0;
  const DdeClientHooks &hooks = GetDdeClientHooks();
  const DdeClientHooks *h = ClientFor(hooks.isConversation && hooks.execute, "DDEExecute");
  if (!h) return 0;
  if (IsCompileMode()) return 1;  // the conversation may begin earlier in the text
  if (!OpenConversation(h, channel, "DDEExecute")) return 0;
  // The command goes without its terminating zero.
  if (!h->execute(channel, command.c_str(), command.size())) {
    PostError(4, kMsgDdeExecuteFailed, "DDEExecute", nullptr);
    return 0;
  }
  return 1;
}

// DDEPoke channel, item, data
int RunDDEPokeStatement(int) {
  NextToken();
  std::int32_t channel = 0;
  std::string item, data;
  if (!ParseLongClause(&channel) || !ExpectKeyword(kKwComma) || !ParseText(&item) ||
      !ExpectKeyword(kKwComma) || !ParseText(&data))
    return 0;
  const DdeClientHooks &hooks = GetDdeClientHooks();
  const DdeClientHooks *h = ClientFor(hooks.isConversation && hooks.poke, "DDEPoke");
  if (!h) return 0;
  if (IsCompileMode()) return 1;  // the conversation may begin earlier in the text
  if (!OpenConversation(h, channel, "DDEPoke")) return 0;
  // The data goes with its terminating zero.
  if (!h->poke(channel, item.c_str(), data.c_str(), data.size() + 1)) {
    PostError(4, kMsgDdeTransactionFailed, "DDEPoke", nullptr);
    return 0;
  }
  return 1;
}

// DDETerminate channel
int RunDDETerminateStatement(int) {
  NextToken();
  std::int32_t channel = 0;
  if (!ParseLongClause(&channel)) return 0;
  const DdeClientHooks &hooks = GetDdeClientHooks();
  const DdeClientHooks *h =
      ClientFor(hooks.isConversation && hooks.terminate, "DDETerminate");
  if (!h) return 0;
  if (IsCompileMode()) return 1;  // the conversation may begin earlier in the text
  if (!OpenConversation(h, channel, "DDETerminate")) return 0;
  if (!h->terminate(channel)) {
    PostError(4, kMsgDdeTransactionFailed, "DDETerminate", nullptr);
    return 0;
  }
  return 1;
}

// DDETerminateAll: every conversation the current program (or the typed statements)
// opened.
int RunDDETerminateAllStatement(int) {
  NextToken();
  const DdeClientHooks &hooks = GetDdeClientHooks();
  const DdeClientHooks *h = ClientFor(hooks.terminateAll != nullptr, "DDETerminateAll");
  if (!h) return 0;
  if (IsCompileMode()) return 1;
  h->terminateAll(ConversationOwner().c_str());
  return 1;
}

}  // namespace

void InstallDdeStatements() {
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwDdeexecute, RunDDEExecuteStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwDdepoke, RunDDEPokeStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwDdeterminate, RunDDETerminateStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwDdeterminateall, RunDDETerminateAllStatement, checked);
}

}  // namespace cv

// Save CWS Window (w1[, w2 ...]) Default w As "file": the map windows written into a CWS
// document. Every clause is read, and every window checked to be a map window, before
// anything is written.
#include <cstdio>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "cws/cws_save.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/memory_handle.h"
#include "language/programs/programs.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

bool ReadWindowId(long *id) {
  std::int32_t value = 0;
  if (!ParseLongClause(&value)) return false;
  *id = value;
  return true;
}

bool CheckMapWindow(long id) {
  if (IsCompileMode()) return true;
  const ClauseHooks &hooks = GetClauseHooks();
  char text[24];
  std::snprintf(text, sizeof text, "%ld", id);
  if (!hooks.isWindowInList || !hooks.isWindowInList(id)) {
    PostError(4, kMsgBadWindowHandle, text, nullptr);
    return false;
  }
  if (!hooks.windowType || hooks.windowType(id) != kWinMap) {
    PostError(4, kMsgCwsNotMapWindow, text, nullptr);
    return false;
  }
  return true;
}

// The current token is CWS.
int RunSaveCwsStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwWindow) || !ExpectKeyword(kKwOpenParen)) return 0;
  std::vector<long> windows;
  for (;;) {
    long id = 0;
    if (!ReadWindowId(&id)) return 0;
    windows.push_back(id);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (!ExpectKeyword(kKwCloseParen) || !ExpectKeyword(kKwDefault)) return 0;
  long defaultWindow = 0;
  if (!ReadWindowId(&defaultWindow) || !ExpectKeyword(kKwAs)) return 0;
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  const std::string file = text ? text : "";
  ffree2(&text);
  // In compile mode the clauses are only read: the windows are the run's to know.
  if (IsCompileMode()) return 1;
  if (!CheckFileNameForWriting(file.c_str())) return 0;
  for (long id : windows)
    if (!CheckMapWindow(id)) return 0;
  if (!CheckMapWindow(defaultWindow)) return 0;
  return SaveCwsDocument(windows.data(), static_cast<int>(windows.size()), defaultWindow, file.c_str());
}

}  // namespace

void InstallSaveCwsStatement() {
  RegisterSaveForm(kKwCws, RunSaveCwsStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv

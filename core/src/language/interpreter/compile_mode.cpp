// Compile mode: a statement text or a statement file is parsed whole, acting on nothing,
// before any of it runs. A text may hold several statements, and a word that no clause of
// a statement takes starts the next one: run at once, the statement before it would already
// have done its work (a Delete without its Where deletes every row) when the stray word
// is refused. Checked first, the text fails whole and the user loses nothing.
//
// Statement-level variables declared by a Dim of the text exist only once it runs: the
// check keeps the names its own Dim and Undim statements declare and remove, so that a
// later assignment to them parses as one.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

bool g_compileMode = false;
bool g_checkEnded = false;
int g_statementsChecked = 0;
// The handlers that parse in compile mode: every start marks some hundred and fifty, and
// a check asks after them only when a text is checked. Kept as they come and sorted at the
// first question (a set's nodes and rehashes were a hundredth of a short run).
std::vector<StatementHandler> g_checkedHandlers;
bool g_checkedHandlersSorted = true;
std::unordered_map<std::string, bool> g_compileVariables;  // upper-case name: declared

std::string FoldedName(const char *name) {
  std::string folded = name ? name : "";
  StringToUpper(folded.data());
  return folded;
}

// Parses every statement of the source set up in the interpreter globals. Where the
// parse ends early (a statement that cannot be checked), the rest is still scanned: a
// lexical fault anywhere (a text in quotes left open, a number too large, a stray
// character) fails the whole text, since the statements before it would otherwise run.
//
// With oneStatement, a checked first statement that is followed by anything but blanks
// fails the text, naming the word the next statement begins with.
int CheckCurrentSource(bool oneStatement, unsigned anotherMessage) {
  const unsigned faultsBefore = LexicalFaultCount();
  const unsigned reportsBefore = ErrorReportsShown();
  int ok = 1;
  NextToken();
  while (ok && g_interp.currentToken && !g_checkEnded) {
    ok = DispatchStatement();
    if (oneStatement && ok && g_interp.currentToken && !g_checkEnded) {
      PostAnotherStatement(anotherMessage);
      ok = 0;
    }
  }
  if (ok && g_interp.currentToken && LexicalFaultCount() == faultsBefore) {
    // What else the scan alone meets there (a Define that loops, a zero byte) is the
    // run's to report, where it reaches it, as before.
    SavedErrors before;
    SaveErrors(&before);
    StatementFileReader *reader = g_interp.fileReading ? g_interp.reader : nullptr;
    while (g_interp.currentToken && LexicalFaultCount() == faultsBefore) {
      // Definitions expand within a budget for each statement, as when they run.
      if (reader && TokenBeginsLine() && IsStatementStartToken(g_interp.currentToken))
        reader->statementExpansions = 0;
      NextToken();
    }
    if (LexicalFaultCount() == faultsBefore) RestoreErrors(&before);
  }
  if (LexicalFaultCount() != faultsBefore) {
    // The fault's own message, unless the check posted it already or the failed
    // statement's report showed it.
    if (!GetLastErrorCode() && ErrorReportsShown() == reportsBefore) PostLastLexicalFault();
    ok = 0;
  }
  return ok;
}

}  // namespace

int IsCompileMode() { return g_compileMode ? 1 : 0; }

int IsFirstCheckedStatement() { return g_compileMode && g_statementsChecked == 1 ? 1 : 0; }

void NoteCheckedStatement() {
  if (g_compileMode) ++g_statementsChecked;
}

void MarkCheckedHandler(StatementHandler handler) {
  if (!handler) return;
  g_checkedHandlers.push_back(handler);
  g_checkedHandlersSorted = false;
}

int IsCheckedHandler(StatementHandler handler) {
  if (!handler) return 0;
  if (!g_checkedHandlersSorted) {
    std::sort(g_checkedHandlers.begin(), g_checkedHandlers.end(), std::less<StatementHandler>());
    g_checkedHandlers.erase(std::unique(g_checkedHandlers.begin(), g_checkedHandlers.end()), g_checkedHandlers.end());
    g_checkedHandlersSorted = true;
  }
  return std::binary_search(g_checkedHandlers.begin(), g_checkedHandlers.end(), handler,
                            std::less<StatementHandler>())
             ? 1
             : 0;
}

int CallStatementHandler(StatementHandler handler, int argument) {
  if (g_compileMode && handler && !IsCheckedHandler(handler)) {
    // It would act: the check ends before this statement, the run goes on unchecked.
    g_checkEnded = true;
    return 1;
  }
  return handler ? handler(argument) : 0;
}

void DeclareCompileVariable(const char *name) { g_compileVariables[FoldedName(name)] = true; }

void RemoveCompileVariable(const char *name) { g_compileVariables[FoldedName(name)] = false; }

int CompileVariableState(const char *name) {
  auto it = g_compileVariables.find(FoldedName(name));
  if (it == g_compileVariables.end()) return -1;
  return it->second ? 1 : 0;
}

void PostAnotherStatement(unsigned id) {
  char found[33] = {};
  const Token *t = g_interp.currentToken;
  if (t) TokenText(t, found, sizeof found);
  // A keyword is named as it was typed ("Note", not the keyword table's "note").
  if (t && t->tag == kTokenKeyword && std::isalpha(static_cast<unsigned char>(TokenBuffer()[0])))
    strcpyn(found, TokenBuffer(), sizeof found);
  PostError(4, id, found, nullptr);
}

int CheckStatementsWhole(const char *text, int file, long line, bool oneStatement, unsigned anotherMessage) {
  if (!text && !file) return 1;
  // Errors left pending by the caller belong to its report, not to this check.
  SavedErrors *pending = nullptr;
  if (GetLastErrorCode()) {
    if (!falloc2(sizeof(SavedErrors), &pending, nullptr) || !pending) return 0;
    SaveErrors(pending);
    ClearErrors();
  }
  g_compileMode = true;
  g_checkEnded = false;
  g_statementsChecked = 0;
  g_compileVariables.clear();

  int ok = 1;
  long start = 0;
  if (text) {
    g_interp.textStart = text;
    g_interp.textPosition = text;
    g_interp.fileReading = 0;
    ok = CheckCurrentSource(oneStatement, anotherMessage);
  } else {
    start = VFileStreamTell(file);
    StatementFileReader *reader = NewStatementFileReader(file, line, nullptr);
    if (!reader) {
      ok = 0;
    } else {
      g_interp.reader = reader;
      g_interp.readerHandle = reader;
      g_interp.fileReading = 1;
      ok = CheckCurrentSource(false, anotherMessage);
      g_interp.reader = nullptr;
      g_interp.readerHandle = nullptr;
      g_interp.fileReading = 0;
      FreeStatementFileReader(&reader);
    }
    // The run reads the file again from where the check began.
    VFileStreamSeek(file, start, SEEK_SET);
  }
  if (ok && GetLastErrorCode()) ok = 0;
  // A failed check's errors are reported now, where they arose; left on the stack they
  // would be shown with the next statement, as if it had failed.
  if (!ok && GetLastErrorCode() && GetErrorReportMode() != 2) ReportErrors(0);

  g_compileMode = false;
  g_checkEnded = false;
  g_statementsChecked = 0;
  g_compileVariables.clear();
  g_interp.reader = nullptr;
  g_interp.readerHandle = nullptr;
  g_interp.textStart = nullptr;
  g_interp.textPosition = nullptr;
  g_interp.fileReading = 0;
  g_interp.currentToken = nullptr;

  if (pending) {
    // Put back what the caller had pending; a failed check's own report stays first.
    if (ok || GetLastErrorCode() == 0) RestoreErrors(pending);
    ffree2(&pending);
  }
  return ok;
}

}  // namespace cv

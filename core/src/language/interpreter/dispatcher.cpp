// The statement dispatcher: the first keyword of a statement chooses its handler; Create,
// Set, Alter, Open, Close, Add and Remove choose by their second word. Handlers are
// registered by the subsystems that build them; a known statement without a handler yet
// says so instead of calling a valid statement unknown.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/lexer/lexer_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/locale_format.h"
#include "language/interpreter/statement_gate.h"
#include "language/interpreter/statement_source.h"
#include "foundation/mbstring.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

enum RowFlags : std::uint8_t {
  kRowOnlyOldSyntax = 1,  // only while SyntaxVersion is below 200
  kRowChecked = 2,        // the dispatcher's own handler, which parses in compile mode
};

struct HandlerRow {
  std::uint16_t keyword;
  std::int16_t argument;
  std::uint8_t flags;
  StatementHandler handler;
};

using Table = std::vector<HandlerRow>;

ProgramRuntimeHooks g_programHooks;
StatementVariableFinder g_variableFinder = nullptr;
StatementAssignment g_assignment = nullptr;
IntegerExpressionReader g_integerReader = nullptr;

int DispatchCreateStatement(int);
int DispatchSetStatement(int);
int DispatchAlterStatement(int);
int DispatchOpenStatement(int);
int DispatchCloseStatement(int);
int DispatchAddStatement(int);
int DispatchRemoveStatement(int);
int RunSetFileStatement(int);

Table MakeTable(std::initializer_list<HandlerRow> rows) { return Table(rows); }

std::vector<Table> &Tables() {
  static std::vector<Table> tables = [] {
    std::vector<Table> t(kDispatchTableCount);
    t[kDispatchMain] = MakeTable({
        {kKwContinue, 0, 0, nullptr},      {kKwFind, 0, 0, nullptr},
        {kKwShade, 0, 0, nullptr},         {kKwAdd, 0, kRowChecked, DispatchAddStatement},
        {kKwAlter, 0, kRowChecked, DispatchAlterStatement},
        {kKwBrowse, 0, 0, nullptr},        {kKwClose, 0, kRowChecked, DispatchCloseStatement},
        {kKwCreate, 0, kRowChecked, DispatchCreateStatement},
        {kKwDrop, 0, 0, nullptr},          {kKwFetch, 0, 0, nullptr},
        {kKwGraph, 0, 0, nullptr},         {kKwInsert, 0, 0, nullptr},
        {kKwOpen, 0, kRowChecked, DispatchOpenStatement},
        {kKwRename, 0, 0, nullptr},        {kKwSelect, 1, 0, nullptr},
        {kKwSet, 0, kRowChecked, DispatchSetStatement},
        {kKwUpdate, 0, 0, nullptr},        {kKwMenu, 0, 0, nullptr},
        {kKwNote, 0, 0, nullptr},          {kKwLine, 1, 0, nullptr},
        {kKwDelete, 0, 0, nullptr},        {kKwShow, 1, kRowOnlyOldSyntax, nullptr},
        {kKwHide, 0, kRowOnlyOldSyntax, nullptr},
        {kKwCommit, 0, 0, nullptr},        {kKwRollback, 0, 0, nullptr},
        {kKwAutolabel, 0, 0, nullptr},
        {kKwRemove, 0, kRowChecked, DispatchRemoveStatement},
        {kKwDim, 0, 0, nullptr},           {kKwMap, 0, 0, nullptr},
        {kKwImport, 0, 0, nullptr},        {kKwDialog, 0, 0, nullptr},
        {kKwEnd, 0, 0, nullptr},           {kKwEvent, 0, 0, nullptr},
        {kKwRegister, 0, 0, nullptr},      {kKwLayout, 0, 0, nullptr},
        {kKwRedim, 0, 0, nullptr},         {kKwUndim, 0, 0, nullptr},
        {kKwQuestion, 0, 0, nullptr},      {kKwExport, 0, 0, nullptr},
        {kKwRun, 0, 0, nullptr},           {kKwProgressbar, 0, 0, nullptr},
        {kKwError, 0, 0, nullptr},         {kKwGet, 0, 0, nullptr},
        {kKwPut, 0, 0, nullptr},           {kKwInput, 0, 0, nullptr},
        {kKwStop, 0, 0, nullptr},          {kKwSave, 0, 0, nullptr},
        {kKwDdeexecute, 0, 0, nullptr},    {kKwDdepoke, 0, 0, nullptr},
        {kKwDdeterminate, 0, 0, nullptr},  {kKwDdeterminateall, 0, 0, nullptr},
        {kKwSeek, 0, 0, nullptr},          {kKwPrintwin, 0, 0, nullptr},
        {kKwPrint, 0, 0, nullptr},         {kKwWrite, 1, 0, nullptr},
        {kKwKill, 0, 0, nullptr},          {kKwRandomize, 0, 0, nullptr},
        {kKwServer, 0, 0, nullptr},        {kKwTerminate, 0, 0, nullptr},
        {kKwReload, 0, 0, nullptr},        {kKwDefinition, 0, 0, nullptr},
        {kKwStatusbar, 0, 0, nullptr},     {kKwCvdebug, 0, 0, nullptr},
        {kKwPack, 0, 0, nullptr},          {kKwObjects, 0, 0, nullptr},
        {kKwBeep, 0, 0, nullptr},          {kKwBeginMetadata, 0, 0, nullptr},
        {kKwUnlink, 0, 0, nullptr},        {kKwMetadata, 0, 0, nullptr},
        {kKwReproject, 0, 0, nullptr},     {kKwRelief, 0, 0, nullptr},
        {kKwWfs, 0, 0, nullptr},           {kKwNearest, 1, 0, nullptr},
        {kKwFarthest, 0, 0, nullptr},      {kKwGeocode, 0, 0, nullptr},
        {kKwFme, 0, 0, nullptr},
    });
    t[kDispatchCreate] = MakeTable({
        {kKwIndex, 0, 0, nullptr},        {kKwTable, 0, 0, nullptr},
        {kKwView, 0, 0, nullptr},         {kKwMenu, 0, 0, nullptr},
        {kKwGrid, 0, 0, nullptr},         {kKwLine, kKwLine, 0, nullptr},
        {kKwPoint, kKwPoint, 0, nullptr}, {kKwPline, kKwPline, 0, nullptr},
        {kKwRegion, kKwRegion, 0, nullptr}, {kKwArc, kKwArc, 0, nullptr},
        {kKwText, kKwText, 0, nullptr},   {kKwRect, kKwRect, 0, nullptr},
        {kKwRoundrect, kKwRoundrect, 0, nullptr},
        {kKwEllipse, kKwEllipse, 0, nullptr},
        {kKwFrame, kKwFrame, 0, nullptr},
        {kKwMultipoint, kKwMultipoint, 0, nullptr},
        {kKwCollection, kKwCollection, 0, nullptr},
        {kKwRanges, 0, 0, nullptr},       {kKwMap, 0, 0, nullptr},
        {kKwLegend, 0, 0, nullptr},       {kKwObject, 0, 0, nullptr},
        {kKwReport, 0, 0, nullptr},       {kKwButtonpad, 0, 0, nullptr},
        {kKwButtonpads, 0, 0, nullptr},   {kKwStyles, 0, 0, nullptr},
        {kKwRedistricter, 0, 0, nullptr}, {kKwCartographic, 0, 0, nullptr},
        {kKwMap3d, 0, 0, nullptr},        {kKwPrismmap, 0, 0, nullptr},
        {kKwCutter, 0, 0, nullptr},
    });
    t[kDispatchSet] = MakeTable({
        {kKwShade, 1, 0, nullptr},        {kKwBrowse, 0, 0, nullptr},
        {kKwDate, 0, 0, nullptr},         {kKwFile, 0, kRowChecked, RunSetFileStatement},
        {kKwGraph, 0, 0, nullptr},        {kKwNext, 0, 0, nullptr},
        {kKwTable, 0, 0, nullptr},        {kKwArea, kKwArea, 0, nullptr},
        {kKwWindow, 0, 0, nullptr},       {kKwCommand, 0, 0, nullptr},
        {kKwMap, 0, 0, nullptr},          {kKwNode, 0, 0, nullptr},
        {kKwResolution, 0, 0, nullptr},   {kKwLegend, 0, 0, nullptr},
        {kKwEvent, 0, 0, nullptr},        {kKwLayout, 0, 0, nullptr},
        {kKwApplication, 0, 0, nullptr},  {kKwBuffer, 0, 0, nullptr},
        {kKwDigitizer, 0, 0, nullptr},    {kKwCoordsys, 0, 0, nullptr},
        {kKwDistance, kKwDistance, 0, nullptr},
        {kKwStyle, 0, 0, nullptr},        {kKwPaper, kKwPaper, 0, nullptr},
        {kKwAutopost, 0, 0, nullptr},     {kKwProgressbars, 0, 0, nullptr},
        {kKwRedistricter, 0, 0, nullptr}, {kKwFormat, 0, 0, nullptr},
        {kKwCombine, 0, 0, nullptr},      {kKwTarget, 0, 0, nullptr},
        {kKwDrag, 0, 0, nullptr},         {kKwHandler, 0, 0, nullptr},
        {kKwConnection, 0, 0, nullptr},   {kKwCartographic, 0, 0, nullptr},
        {kKwMap3d, 0, 0, nullptr},        {kKwPrismmap, 0, 0, nullptr},
        {kKwDatum, 0, 0, nullptr},
    });
    t[kDispatchAlter] = MakeTable({
        {kKwTable, 0, 0, nullptr},        {kKwMenu, 0, 0, nullptr},
        {kKwObject, 0, 0, nullptr},       {kKwControl, 0, 0, nullptr},
        {kKwButton, 0, 0, nullptr},       {kKwButtonpad, 0, 0, nullptr},
        {kKwCorvanedialog, 0, 0, nullptr}, {kKwCartographic, 0, 0, nullptr},
    });
    t[kDispatchOpen] = MakeTable({
        {kKwTable, 0, 0, nullptr},      {kKwWindow, 0, 0, nullptr},
        {kKwReport, 0, 0, nullptr},     {kKwConnection, 0, 0, nullptr},
        {kKwFile, 0, 0, nullptr},
    });
    t[kDispatchClose] = MakeTable({
        {kKwTable, 0, 0, nullptr},      {kKwWindow, 0, 0, nullptr},
        {kKwAll, 0, 0, nullptr},        {kKwConnection, 0, 0, nullptr},
        {kKwFile, 0, 0, nullptr},
    });
    t[kDispatchAdd] = MakeTable({
        {kKwColumn, 0, 0, nullptr},     {kKwMap, 0, 0, nullptr},
        {kKwCartographic, 0, 0, nullptr},
    });
    t[kDispatchRemove] = MakeTable({
        {kKwMap, 0, 0, nullptr},        {kKwCartographic, 0, 0, nullptr},
    });
    return t;
  }();
  return tables;
}

HandlerRow *FindRow(DispatchTable table, unsigned keyword) {
  if (table < 0 || table >= kDispatchTableCount) return nullptr;
  for (HandlerRow &row : Tables()[table])
    if (row.keyword == keyword) return &row;
  return nullptr;
}

bool RowApplies(const HandlerRow &row) {
  return !(row.flags & kRowOnlyOldSyntax) || SyntaxVersion() < 200;
}

StatementFilter g_filter = nullptr;

// The statement's text an error shows: its first line, at most this long.
constexpr int kShownStatementText = 200;

// Calls a row's handler, or tells the user that the statement is not built yet.
int CallRow(const HandlerRow &row, unsigned firstKeyword) {
  if (g_filter && !g_filter(firstKeyword, row.keyword)) return 0;
  if (row.handler && (row.flags & kRowChecked)) return row.handler(row.argument);
  if (row.handler) return CallStatementHandler(row.handler, row.argument);
  std::string words = KeywordText(firstKeyword);
  if (firstKeyword != row.keyword) {
    words += ' ';
    words += KeywordText(row.keyword);
  }
  PostError(4, kMsgStatementNotAvailable, words.c_str(), nullptr);
  return 0;
}

int SubDispatch(DispatchTable table, unsigned firstKeyword) {
  NextToken();  // past the first keyword
  const Token *t = CurrentToken();
  if (t && t->tag == kTokenKeyword) {
    const HandlerRow *row = FindRow(table, static_cast<std::uint16_t>(t->u.integer));
    if (row && RowApplies(*row)) return CallRow(*row, firstKeyword);
  }
  if (table == kDispatchOpen || table == kDispatchClose) {
    if (!CheckKeyword(kKwFile)) return 0;
    const HandlerRow *row = FindRow(table, kKwFile);
    return row ? CallRow(*row, firstKeyword) : 0;
  }
  char word[33];
  TokenText(t, word, sizeof word);
  if (table == kDispatchAlter)
    PostError(4, kMsgUnexpectedWord, word, nullptr);
  else
    PostError(4, kMsgUnknownWordAfter, word, KeywordText(firstKeyword));
  return 0;
}

int DispatchCreateStatement(int) { return SubDispatch(kDispatchCreate, kKwCreate); }
int DispatchSetStatement(int) { return SubDispatch(kDispatchSet, kKwSet); }
int DispatchAlterStatement(int) { return SubDispatch(kDispatchAlter, kKwAlter); }
int DispatchOpenStatement(int) { return SubDispatch(kDispatchOpen, kKwOpen); }
int DispatchCloseStatement(int) { return SubDispatch(kDispatchClose, kKwClose); }
int DispatchAddStatement(int) { return SubDispatch(kDispatchAdd, kKwAdd); }
int DispatchRemoveStatement(int) { return SubDispatch(kDispatchRemove, kKwRemove); }

// Set File Timeout n.
int RunSetFileStatement(int) {
  NextToken();  // past "file"
  if (!ExpectKeyword(kKwTimeout)) return 0;
  std::int32_t seconds = 0;
  if (g_integerReader) {
    if (!g_integerReader(&seconds)) return 0;
  } else {
    const Token *t = CurrentToken();
    if (!t || t->tag != kTokenLargeInt || t->u.largeInt > INT32_MAX) {
      ReportSyntaxError(kKwAnyNumber);
      return 0;
    }
    seconds = static_cast<std::int32_t>(t->u.largeInt);
    NextToken();
  }
  if (IsCompileMode()) return 1;
  ApplyFileTimeout(seconds);
  return 1;
}

void ResetNumbersToPoint() { ResetNumericLocale(); }

// After a statement: done when it succeeded cleanly; otherwise resynchronise, make sure
// the failure says something, and report (or hand the errors to the program's OnError).
// firstLine: for a word the statement before left on its line, that statement's first line.
int FinishStatement(int ok, const char *text = nullptr, long firstLine = 0) {
  // A statement of a file: its error shows all the lines it took.
  char whole[kStatementTextSize];
  whole[0] = 0;
  StatementFileReader *reader = CurrentStatementFileReader();
  if (text && reader && IsReadingStatementFile()) {
    EndStatementText(reader, whole, sizeof whole);
    if (whole[0]) text = whole;
    // The word's error named its own line; the statement is shown from where it began.
    if (firstLine > 0) reader->statementLine = firstLine;
  }
  if (ok && GetLastErrorCode() == 0) return 1;
  if (ok && OnlyWarningsPosted()) {
    // A statement that did its work and has something to tell: the warnings are shown
    // (never handed to a program's error handler) and the statement succeeded.
    ReportErrors(1);
    return 1;
  }
  SkipToNextStatement();
  if (GetLastErrorCode() == 0) PostError(4, kMsgStatementFailed, nullptr, nullptr);
  if (GetErrorCode() == kMsgSilentFailure) {
    // A cancelled statement stops the run without a message. When errors are being
    // shown, nobody else will clear it: left on the stack, it would make every later
    // statement fail silently too.
    if (GetErrorReportMode() != 2) ClearErrors();
    return 0;
  }
  // A statement of a file or of a batch run's input: the error names its text too.
  if (text && *text && (IsReadingStatementFile() || StatementSourceName()))
    PostError(4, kMsgFailedStatementText, MaskStatementSecrets(text).c_str(), nullptr);
  return ReportErrors(0);
}

// A word that names a variable of the statements (an assignment follows).
bool IsVariableName(const Token *t) {
  if (!g_variableFinder || !t) return false;
  char name[kStatementNameSize];
  TokenText(t, name, sizeof name);
  return *name && g_variableFinder(name) >= 0;
}

// A statement that starts with no statement keyword.
int DispatchUnknown() {
  const Token *t = CurrentToken();
  char name[kStatementNameSize];
  TokenText(t, name, sizeof name);
  if (GetRunMode() == kRunModeText) {
    if (g_variableFinder && g_assignment && *name) {
      int index = g_variableFinder(name);
      if (index >= 0) return CallStatementHandler(g_assignment, index);
    }
    // After other words of its line, the word is one the statement before did not take.
    const bool stray = IsCompileMode() && !TokenBeginsLine();
    // "Foo(" where Foo is no function: the expression before ended at the name.
    if (stray && PostUnknownFunctionAtParenthesis()) {
      SkipToNextStatement();
      return 0;
    }
    // A word that is a keyword of other statements is named as it was typed ("Do", not
    // the keyword table's "do").
    if (t && t->tag == kTokenKeyword && std::isalpha(static_cast<unsigned char>(TokenBuffer()[0])))
      strcpyn(name, TokenBuffer(), sizeof name);
    NextToken();
    if (IsKeyword(kKwEqualSign)) {
      PostError(4, kMsgUnknownVariable, name, nullptr);
    } else {
      PostError(4, stray ? kMsgUnexpectedWord : kMsgUnknownStatement, name, nullptr);
    }
    SkipToNextStatement();
    return 0;
  }
  if (!*name && t && t->tag == kTokenKeyword)
    strcpyn(name, KeywordText(static_cast<std::uint16_t>(t->u.integer)), sizeof name);
  PostError(4, kMsgUnknownStatement, name, nullptr);
  if (IsStatementStartToken(CurrentToken())) NextToken();
  SkipToNextStatement();
  return 0;
}

}  // namespace

const ProgramRuntimeHooks &GetProgramRuntimeHooks() { return g_programHooks; }
void SetProgramRuntimeHooks(const ProgramRuntimeHooks &hooks) { g_programHooks = hooks; }

void SetStatementVariableHooks(StatementVariableFinder finder, StatementAssignment assign) {
  g_variableFinder = finder;
  g_assignment = assign;
}

void SetIntegerExpressionReader(IntegerExpressionReader reader) { g_integerReader = reader; }

namespace {
bool g_lineStartEndsExpression = true;
}  // namespace

bool SetLineStartEndsExpression(bool on) {
  const bool previous = g_lineStartEndsExpression;
  g_lineStartEndsExpression = on;
  return previous;
}

bool LineStartEndsExpression() { return g_lineStartEndsExpression; }

StatementFilter SetStatementFilter(StatementFilter filter) {
  StatementFilter previous = g_filter;
  g_filter = filter;
  return previous;
}

void ApplyFileTimeout(std::int32_t seconds) {
  SetFileTimeout(seconds);
}

StatementHandler RegisterStatementHandler(DispatchTable table, std::uint16_t keyword,
                                          StatementHandler handler, int flags) {
  if (table < 0 || table >= kDispatchTableCount) return nullptr;
  if (flags & kHandlerParsesInCompileMode) MarkCheckedHandler(handler);
  HandlerRow *row = FindRow(table, keyword);
  if (!row) {
    Tables()[table].push_back(HandlerRow{keyword, 0, 0, handler});
    return nullptr;
  }
  StatementHandler old = row->handler;
  row->handler = handler;
  row->flags = static_cast<std::uint8_t>(row->flags & ~kRowChecked);
  return old;
}

StatementHandler FindStatementHandler(DispatchTable table, std::uint16_t keyword) {
  const HandlerRow *row = FindRow(table, keyword);
  return row ? row->handler : nullptr;
}

int IsKnownStatement(DispatchTable table, std::uint16_t keyword) {
  return FindRow(table, keyword) ? 1 : 0;
}

namespace {
const char *g_gateText = nullptr;
StatementGate g_gate = nullptr;
void *g_gateData = nullptr;
}  // namespace

void SetStatementGate(const char *text, StatementGate gate, void *data) {
  g_gateText = gate ? text : nullptr;
  g_gate = text ? gate : nullptr;
  g_gateData = data;
}

int PeekStatementWords(char *first, int firstSize, char *second, int secondSize) {
  if (first && firstSize > 0) first[0] = 0;
  if (second && secondSize > 0) second[0] = 0;
  const Token *t = CurrentToken();
  if (!t) return 0;
  if (first) TokenText(t, first, firstSize);
  // The scanner's whole state is a copy of plain values: the word after is read and the
  // state put back, so the statement is read from its first word as before.
  const InterpreterState kept = g_interp;
  NextToken();
  if (second && CurrentToken()) TokenText(CurrentToken(), second, secondSize);
  g_interp = kept;
  if (g_interp.currentToken) g_interp.currentToken = &g_interp.token;
  return 1;
}

int DispatchStatement() {
  ResetNumbersToPoint();
  const Token *t = CurrentToken();
  if (!t) return 1;
  // The statements of a text run under a gate (a pasted window copy) are asked for first,
  // when checked and again when run; statements other texts run on their behalf are not.
  if (g_gate && g_gateText && g_interp.textStart == g_gateText &&
      !(t->tag == kTokenKeyword && static_cast<std::uint16_t>(t->u.integer) == kKwEndOfStatement) &&
      !g_gate(g_gateData))
    return FinishStatement(0);
  // The statement as written, for its error (its first line).
  char text[kShownStatementText];
  const int cut = CopyCurrentTokenLine(text, sizeof text);
  const HandlerRow *row = nullptr;
  if (t->tag == kTokenKeyword) {
    row = FindRow(kDispatchMain, static_cast<std::uint16_t>(t->u.integer));
    if (row && !RowApplies(*row)) row = nullptr;
  }
  StatementFileReader *reader = CurrentStatementFileReader();
  long firstLine = 0;
  if (reader && IsReadingStatementFile()) {
    // A word no statement starts with, after the statement before on its line, is one
    // that statement did not take (the check tells it as unexpected): its error shows
    // that statement, from its first line, with the word.
    const bool stray = !row && IsCompileMode() && !TokenBeginsLine() && reader->statementLine > 0 &&
                       !(t->tag == kTokenKeyword &&
                         static_cast<std::uint16_t>(t->u.integer) == kKwEndOfStatement) &&
                       !IsVariableName(t);
    if (stray && StringsEqual(reader->statementPath, reader->path)) {
      firstLine = reader->statementLine;
      reader->collectingStatement = 1;
    } else {
      strcpyt(reader->statementPath, reader->path, sizeof reader->statementPath);
      // The text begins at this statement's first line (a cut in it is told there).
      reader->statementLine = reader->tokenLine;
      BeginStatementText(reader, text, cut);
    }
    // The statement's first token was the last one scanned: its line and file are the
    // ones an error of this statement names.
    reader->statementLine = reader->tokenLine;
    reader->statementExpansions = 0;
  }
  // A line longer than an error shows says that it was cut.
  if (cut) MarkStatementTextCut(text, sizeof text);
  if (!(t->tag == kTokenKeyword && static_cast<std::uint16_t>(t->u.integer) == kKwEndOfStatement))
    NoteCheckedStatement();
  if (t->tag == kTokenKeyword) {
    unsigned id = static_cast<std::uint16_t>(t->u.integer);
    if (id == kKwEndOfStatement) {
      NextToken();
      return 1;
    }
    if (row) return FinishStatement(CallRow(*row, id), text);
  }
  return FinishStatement(DispatchUnknown(), text, firstLine);
}

}  // namespace cv

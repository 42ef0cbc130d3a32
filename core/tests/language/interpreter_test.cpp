// The statement interpreter: running text, the dispatcher and its tables, the error
// flow after a statement, nested runs, expression text and the echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {
// The language layer's installer of Dim, Undim, ReDim and the statement variables' hooks.
void InstallVariableStatements();
}  // namespace cv

namespace {
namespace interpreter_test {

using namespace cv;

std::vector<std::string> g_log;

std::string CurrentText() {
  char text[64];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Consumes the rest of a statement: up to the next statement word.
void SkipRest() {
  NextToken();
  while (CurrentToken() && !IsStatementStartToken(CurrentToken())) NextToken();
}

int NoteHandler(int) {
  NextToken();
  g_log.push_back("note " + CurrentText());
  while (CurrentToken() && !IsStatementStartToken(CurrentToken())) NextToken();
  return 1;
}

int SilentFailHandler(int) {
  g_log.push_back("beep");
  SkipRest();
  return 0;
}

int PostingFailHandler(int) {
  g_log.push_back("print");
  PostError(4, 1541, "boom", nullptr);
  SkipRest();
  return 0;
}

int CancelHandler(int) {
  g_log.push_back("stop");
  PostError(4, kMsgSilentFailure, nullptr, nullptr);
  return 0;
}

int NestedHandler(int) {
  // A statement that runs statements: the outer current token must survive.
  int inner = RunStatementText("note inner\nbeep", 1);
  g_log.push_back("inner result " + std::to_string(inner));
  g_log.push_back("outer token " + CurrentText());
  SkipRest();
  return 1;
}

int CreateHandler(int argument) {
  g_log.push_back("create " + CurrentText() + " " + std::to_string(argument));
  SkipRest();
  return 1;
}

int DefinitionHandler(int) {
  DefinitionBlock()[3] += 77;
  g_log.push_back("definition " + std::to_string(SyntaxVersion()));
  SkipRest();
  return 1;
}

struct Registration {
  DispatchTable table;
  std::uint16_t keyword;
  StatementHandler handler;
};

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
    const Registration regs[] = {
        {kDispatchMain, kKwNote, NoteHandler},
        {kDispatchMain, kKwBeep, SilentFailHandler},
        {kDispatchMain, kKwPrint, PostingFailHandler},
        {kDispatchMain, kKwStop, CancelHandler},
        {kDispatchMain, kKwRun, NestedHandler},
        {kDispatchMain, kKwDefinition, DefinitionHandler},
        {kDispatchCreate, kKwTable, CreateHandler},
        {kDispatchCreate, kKwPoint, CreateHandler},
    };
    for (const Registration &r : regs) {
      saved_.push_back({r.table, r.keyword, RegisterStatementHandler(r.table, r.keyword, r.handler)});
    }
  }
  void TearDown() override {
    for (const Registration &r : saved_) RegisterStatementHandler(r.table, r.keyword, r.handler);
    InstallVariableStatements();   // the statement variables' hooks the core installed, back
    ClearErrors();
  }
  // The ids and arguments of the errors left on the stack.
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    ErrorStack *s = GetErrorStack();
    for (int i = 0; i < s->postCount && i < kErrorEntries; ++i) {
      const ErrorEntry &e = s->entries[i];
      std::string item = std::to_string(e.id);
      if (e.arg1Length || e.arg2Length)
        item += " " + std::string(e.arg1Length ? s->text + e.arg1Offset : "");
      if (e.arg2Length) item += " / " + std::string(e.arg2Length ? s->text + e.arg2Offset : "");
      out.push_back(item);
    }
    return out;
  }
  std::vector<Registration> saved_;
};

TEST_F(Interpreter, EmptyTextRunsNothing) {
  EXPECT_EQ(RunStatementText("", 1), 1);
  EXPECT_EQ(RunStatementText("  \n ' only a comment", 1), 1);
  EXPECT_TRUE(g_log.empty());
}

int g_menuRefreshes = 0;

TEST_F(Interpreter, StatementsRunInOrder) {
  g_menuRefreshes = 0;
  SetMenuRefreshHook([] { ++g_menuRefreshes; });
  EXPECT_EQ(RunStatementText("Note a\nNOTE b note c", 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"note a", "note b", "note c"}));
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  // The menus are brought up to date after a successful run only.
  EXPECT_EQ(RunStatementText("beep", 1), 0);
  SetMenuRefreshHook(nullptr);
  EXPECT_EQ(g_menuRefreshes, 1);
}

TEST_F(Interpreter, FailureStopsTheTextAndIsReportedOnce) {
  EXPECT_EQ(RunStatementText("note a\nprint x\nnote b", 1), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"note a", "print"}));
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("boom"), std::string::npos);
  EXPECT_EQ(shown.find("boom"), shown.rfind("boom"));
  EXPECT_EQ(shown.find(LoadResString(kMsgStatementFailed)), std::string::npos);
  EXPECT_EQ(GetLastErrorCode(), 0);  // shown and cleared
}

TEST_F(Interpreter, SilentFailureGetsAGenericMessage) {
  EXPECT_EQ(RunStatementText("beep\nnote b", 1), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"beep"}));
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgStatementFailed)),
            std::string::npos);
}

TEST_F(Interpreter, CancelStopsWithoutAMessage) {
  EXPECT_EQ(RunStatementText("stop\nnote b", 1), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  // The cancel does not stay behind to fail the next statement.
  EXPECT_EQ(RunStatementText("note c", 1), 1);
  // A caller that keeps the errors gets it.
  EXPECT_EQ(RunStatementQuiet("stop", 0), 0);
  EXPECT_TRUE(HasError(kMsgSilentFailure));
}

TEST_F(Interpreter, QuietRunLeavesErrorsForTheCaller) {
  SetErrorReportMode(1);
  EXPECT_EQ(RunStatementQuiet("frobnicate now", 0), 0);
  EXPECT_EQ(GetErrorReportMode(), 1);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"599 frobnicate"}));
  // Errors left pending make a later run fail even when its statements succeed.
  EXPECT_EQ(RunStatementQuiet("note a", 0), 0);
  ClearErrors();
  EXPECT_EQ(RunStatementQuiet("note a", 0), 1);
}

TEST_F(Interpreter, UnknownStatementsAndWords) {
  struct Case {
    const char *text;
    std::vector<std::string> errors;
  } cases[] = {
      {"frobnicate x", {"599 frobnicate"}},
      {"x = 3", {"580 x"}},
      {"Create Foo", {"851 Foo / create"}},
      {"Set", {"851  / set"}},
      {"Add Table t", {"851 table / add"}},
      {"Alter Foo", {"301 Foo"}},
      {"Open Foo", {"615 Foo / file"}},
      {"Close \"x\"", {"615 x / file"}},
      // Built: a table that is not open is named.
      {"Graph a From t", {"311 t"}},
      {"Browse * From t", {"311 t"}},
      // Built: outside a program it says it runs only in programs.
      {"Open File \"x\" For Input", {"592 open"}},
      // Built: the words it needs are named.
      {"Set Datum", {"615 the end of the statement / transform"}},
      // Built: its clauses are read.
      {"Create Report", {"615 the end of the statement / from"}},
      {"If x Then", {"599 If"}},  // the word as typed
      {"Show Window 3", {"599 Show"}},  // only older statements know Show
      // Where the text has ended, the error says so.
      {"Set File Timeout", {"615 the end of the statement / a number"}},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet(c.text, 0), 0) << c.text;
    EXPECT_EQ(Errors(), c.errors) << c.text;
  }
}

TEST_F(Interpreter, SubStatementsReachTheirHandlers) {
  EXPECT_EQ(RunStatementText("Create Table t (a Integer)\nCreate Point Into Variable o", 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"create table 0", "create point 1324"}));
}

TEST_F(Interpreter, AssignmentToAStatementVariable) {
  SetStatementVariableHooks(
      [](const char *name) { return std::string(name) == "x" ? 4 : -1; },
      [](int index) {
        g_log.push_back("assign " + std::to_string(index) + " " + CurrentText());
        SkipRest();
        return 1;
      });
  EXPECT_EQ(RunStatementText("x = 3\nnote done", 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"assign 4 x", "note done"}));
  EXPECT_EQ(RunStatementQuiet("y = 3", 0), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"580 y"}));
}

TEST_F(Interpreter, NestedRunRestoresTheOuterState) {
  EXPECT_EQ(RunStatementText("run it\nnote after", 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"note inner", "beep", "inner result 0",
                                             "outer token run", "note after"}));
  // The inner failure was shown by the inner run and does not fail the outer one.
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgStatementFailed)),
            std::string::npos);
}

TEST_F(Interpreter, SyntaxVersionAndDefinitionBlock) {
  std::int32_t block[kDefinitionBlockWords] = {0};
  block[3] = 1;
  SetPendingSyntaxVersion(300);
  EXPECT_EQ(RunStatements("definition table", 0, 0, block), 1);
  EXPECT_EQ(block[3], 78);
  EXPECT_EQ(DefinitionBlock()[3], 0);
  EXPECT_EQ(SyntaxVersion(), kCurrentSyntaxVersion);
  // The pending version is used once.
  EXPECT_EQ(RunStatements("definition table", 0, 0, nullptr), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"definition 300", "definition 9999"}));

  // Older statements still know Show and Hide: the Show handler itself refuses a window
  // it has no form for.
  SetPendingSyntaxVersion(100);
  EXPECT_EQ(RunStatementQuiet("Show Window 3", 0), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"609 Window"}));
}

TEST_F(Interpreter, SetFileTimeout) {
  EXPECT_EQ(RunStatementText("Set File Timeout 30", 1), 1);
  EXPECT_EQ(GetFileTimeout(), 30);
  EXPECT_EQ(RunStatementQuiet("Set File Size 30", 0), 0);
  EXPECT_EQ(Errors()[0].rfind("615 size / timeout", 0), 0u);
}

TEST_F(Interpreter, RegistrationApi) {
  EXPECT_TRUE(IsKnownStatement(kDispatchMain, kKwSelect));
  EXPECT_TRUE(IsKnownStatement(kDispatchSet, kKwDatum));
  EXPECT_FALSE(IsKnownStatement(kDispatchMain, kKwIf));
  EXPECT_EQ(FindStatementHandler(kDispatchMain, kKwNote), NoteHandler);
  EXPECT_EQ(RegisterStatementHandler(static_cast<DispatchTable>(99), kKwNote, NoteHandler),
            nullptr);
  // A later subsystem may add a statement word of its own.
  EXPECT_EQ(RegisterStatementHandler(kDispatchMain, kKwDictionary, NoteHandler), nullptr);
  EXPECT_EQ(RunStatementText("dictionary words", 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"note words"}));
  RegisterStatementHandler(kDispatchMain, kKwDictionary, nullptr);
  EXPECT_EQ(RunStatementQuiet("dictionary words", 0), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"9601 dictionary"}));
}

// --- Expression text ---------------------------------------------------------------------

int CompileOneToken(MemHandle *code, std::uint16_t *cls) {
  if (!CurrentToken()) {
    PostError(4, kMsgSyntaxError, "", "");
    return 0;
  }
  NextToken();
  *cls = 2;
  return falloc2(16, code, nullptr);
}

TEST_F(Interpreter, ParseExpressionText) {
  SetExpressionCompiler(nullptr);
  EXPECT_EQ(ParseExpressionText("1", 0), nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"9604"}));
  ClearErrors();
  EXPECT_EQ(TryParseExpressionText("1"), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0);

  SetExpressionCompiler(CompileOneToken);
  std::uint16_t cls = 0;
  MemHandle code = ParseExpressionText("1", 0, &cls);
  EXPECT_NE(code, nullptr);
  EXPECT_EQ(cls, 2);
  ffree2(&code);

  EXPECT_EQ(ParseExpressionText("1 )", 0), nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"301 )"}));
  ClearErrors();
  EXPECT_EQ(ParseExpressionText("1 )", 1), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0);
  EXPECT_EQ(TryParseExpressionText(""), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0);
  SetExpressionCompiler(nullptr);
}

// --- Running program ------------------------------------------------------------------------

std::vector<Token> g_stream;
size_t g_streamPos = 0;
int g_ended = 0, g_resident = 0;
int g_program = 7;

void StreamToken() {
  if (g_streamPos >= g_stream.size()) {
    SetHasCurrentToken(0);
    return;
  }
  *TokenRecord() = g_stream[g_streamPos++];
  SetHasCurrentToken(1);
}

Token Keyword(unsigned id) {
  Token t{};
  t.tag = kTokenKeyword;
  t.u.integer = static_cast<std::int32_t>(id);
  return t;
}

TEST_F(Interpreter, RunningProgramStatements) {
  SetProgramTokenSource(StreamToken);
  ProgramRuntimeHooks hooks;
  hooks.endProgram = [](int close) { g_ended += close; };
  hooks.checkResidency = [] { ++g_resident; };
  hooks.currentProgram = []() -> void * { return &g_program; };
  SetProgramRuntimeHooks(hooks);

  g_stream = {Keyword(kKwNote), Keyword(kKwEndOfStatement), Keyword(kKwEndOfStatement),
              Keyword(kKwNote), Keyword(kKwEndOfStatement)};
  g_streamPos = 0;
  g_ended = g_resident = 0;
  EXPECT_EQ(RunStatements(nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_ended, 0);
  EXPECT_EQ(g_resident, 1);
  EXPECT_EQ(GetRunMode(), kRunModeText);  // restored

  // A failing statement ends the program; the errors are shown.
  g_log.clear();
  g_stream = {Keyword(kKwBeep), Keyword(kKwEndOfStatement), Keyword(kKwNote)};
  g_streamPos = 0;
  EXPECT_EQ(RunStatements(nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"beep"}));
  EXPECT_EQ(g_ended, 1);
  EXPECT_EQ(GetProgramRunState(), kProgramEnded);
  SetProgramRunState(kProgramMayGoOn);
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgStatementFailed)),
            std::string::npos);

  SetProgramTokenSource(nullptr);
  SetProgramRuntimeHooks(ProgramRuntimeHooks{});
}

// --- Echo -----------------------------------------------------------------------------------

std::vector<std::string> g_echo;

TEST_F(Interpreter, EchoMasksSecrets) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"Open Table \"a.tab\" Password \"s3cret\" Interactive",
       "Open Table \"a.tab\" Password \"****\" Interactive"},
      {"open table \"p\" PASSWORD = \"a\"\"b\"", "open table \"p\" PASSWORD = \"****\""},
      {"Server Connect \"ODBC\" \"DSN=x;UID=me;PWD=top;Port=1\"",
       "Server Connect \"ODBC\" \"DSN=x;UID=me;PWD=****;Port=1\""},
      {"x = \"pwd = abc\"", "x = \"pwd =****\""},
      {"Print \"Password\"", "Print \"Password\""},
      {"Passwords \"kept\"", "Passwords \"kept\""},
      {"Open Connection \"x; password=zz\"", "Open Connection \"x; password=****\""},
      {"note \"PWD=zz", "note \"PWD=****"},
      // The password of an address's user.
      {"Open Connection Service Geocode URL \"http://bob:s3cret@host:81/a?b=c@d\" Into n",
       "Open Connection Service Geocode URL \"http://bob:****@host:81/a?b=c@d\" Into n"},
      {"x = \"https://u:p@q:r@h/ and ftp://me@h/ and http://h/@x\"",
       "x = \"https://u:****@h/ and ftp://me@h/ and http://h/@x\""},
  };
  for (const Case &c : cases) EXPECT_EQ(MaskStatementSecrets(c.in), c.out) << c.in;
  EXPECT_EQ(MaskUrlPassword("The server could not be reached: http://a:b@h:1/s (x)"),
            "The server could not be reached: http://a:****@h:1/s (x)");
  EXPECT_EQ(MaskUrlPassword("no address here: a:b@c"), "no address here: a:b@c");

  g_echo.clear();
  StatementEchoSink previous =
      SetStatementEchoSink([](const char *text) { g_echo.push_back(text); });
  RunStatementText("note Password \"hidden\"", 1);
  RunStatementQuiet("note quiet", 1);
  SetStatementEchoSink(previous);
  EXPECT_EQ(g_echo, (std::vector<std::string>{"note Password \"****\""}));
}

}  // namespace interpreter_test
}  // namespace

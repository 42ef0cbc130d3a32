// A statement text runs only when all of it parses: the whole text (or statement file) is
// read in compile mode first, and a word that no statement takes stops it before anything
// has run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace {

using namespace cv;

std::vector<std::string> g_log;
std::vector<std::string> g_printed;

void CapturePrint(const char *text) { g_printed.push_back(text); }

std::string CurrentText() {
  char text[64];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// "Note word": takes exactly one word, and says whether it was checked or run.
int OneWordNote(int) {
  NextToken();
  const std::string word = CurrentText();
  if (!CurrentToken()) return ExpectKeyword(kKwAnyName);
  NextToken();
  g_log.push_back((IsCompileMode() ? "check " : "run ") + word);
  return 1;
}

// A handler that does not say it parses in compile mode: it is never called then.
int ActingBeep(int) {
  g_log.push_back(IsCompileMode() ? "beep checked" : "beep");
  NextToken();
  return 1;
}

std::string Log() {
  std::string out;
  for (const std::string &l : g_log) out += (out.empty() ? "" : ", ") + l;
  return out;
}

class CompileCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_printed.clear();
    SetErrorReportMode(2);
    ClearErrors();
    previousSink_ = SetMessageWindowSink(CapturePrint);
  }
  void TearDown() override {
    if (noteChanged_) RegisterStatementHandler(kDispatchMain, kKwNote, oldNote_);
    if (beepChanged_) RegisterStatementHandler(kDispatchMain, kKwBeep, oldBeep_);
    SetMessageWindowSink(previousSink_);
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
  void UseOneWordNote() {
    oldNote_ = RegisterStatementHandler(kDispatchMain, kKwNote, OneWordNote,
                                        kHandlerParsesInCompileMode);
    noteChanged_ = true;
  }
  void UseActingBeep() {
    oldBeep_ = RegisterStatementHandler(kDispatchMain, kKwBeep, ActingBeep);
    beepChanged_ = true;
  }
  // Runs the text with the error stack cleared first.
  int Run(const std::string &text) {
    g_log.clear();
    g_printed.clear();
    ClearErrors();
    return RunStatementText(text.c_str(), 0);
  }
  // The first error posted, with its arguments: "id arg1 / arg2".
  static std::string FirstError() {
    std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    if (posted.empty()) return "";
    return std::to_string(posted[0].id) + " " + posted[0].arg1 + " / " + posted[0].arg2;
  }

  StatementHandler oldNote_ = nullptr, oldBeep_ = nullptr;
  bool noteChanged_ = false, beepChanged_ = false;
  MessageWindowSink previousSink_ = nullptr;
};

TEST_F(CompileCheck, ATextRunsOnlyWhenAllOfItParses) {
  UseOneWordNote();
  struct Case {
    const char *text;
    int result;
    const char *log;
    const char *error;
  } cases[] = {
      // Several statements in one text, as copies of the statement window hold them.
      {"Note a Note b", 1, "check a, check b, run a, run b", ""},
      {"Note a\nNote b\n", 1, "check a, check b, run a, run b", ""},
      // A word no statement takes, after a statement on its line: named, nothing runs.
      {"Note a Note b Wher", 0, "check a, check b", "301 Wher / "},
      {"Note a Note b Wher c = 1", 0, "check a, check b", "301 Wher / "},
      // First on its line, it is a statement nobody knows.
      {"Note a\nWher b\n", 0, "check a", "599 Wher / "},
      // A word that is a keyword of other statements is named as it was typed.
      {"Note a Contrast 50", 0, "check a", "301 Contrast / "},
      // An assignment to a variable that no Dim declared.
      {"Note a\nnodim42 = 1", 0, "check a", "580 nodim42 / "},
      // A clause that does not parse stops the check too.
      {"Note a Note", 0, "check a", "615"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.text), c.result) << c.text;
    EXPECT_EQ(Log(), c.log) << c.text;
    EXPECT_EQ(FirstError().substr(0, std::string(c.error).size()), c.error) << c.text;
  }
}

// A handler that has no compile-mode path is never called while checking: the check ends
// before its statement, and the text runs as far as it was checked and on.
TEST_F(CompileCheck, AHandlerThatCannotBeCheckedEndsTheCheck) {
  UseOneWordNote();
  UseActingBeep();
  EXPECT_EQ(Run("Note a Beep Note b"), 1);
  EXPECT_EQ(Log(), "check a, run a, beep, run b");
  // A stray word before it is still found.
  EXPECT_EQ(Run("Note a Wher Beep"), 0);
  EXPECT_EQ(Log(), "check a");
}

// A lexical fault anywhere in a text fails all of it, also after a statement that ends
// the check: the scan goes on to the end of the text.
TEST_F(CompileCheck, ALexicalFaultAnywhereRunsNothing) {
  UseOneWordNote();
  UseActingBeep();
  struct Case {
    const char *text;
    unsigned error;
  } cases[] = {
      {"Note a Beep Note b Print \"open", kMsgUnterminatedString},
      {"Note a Beep\nPrint \"x\" | 2", kMsgUnexpectedCharacter},
      {"Note a Beep\nPrint 1e400", kMsgNumberLiteralTooLarge},
      {"Beep Print \"\x01\"\x01", kMsgUnexpectedCharacter},
      {"Note a Print \"open", kMsgUnterminatedString},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.text), 0) << c.text;
    EXPECT_EQ(Log(), c.text[0] == 'N' ? "check a" : "") << c.text;
    EXPECT_TRUE(g_printed.empty()) << c.text;
    ASSERT_FALSE(cvtest::PostedErrors().empty()) << c.text;
    EXPECT_EQ(cvtest::PostedErrors()[0].id, c.error) << c.text;
  }
  // The same text whole runs; a damaged expression text compiled on the side fails alone.
  EXPECT_EQ(Run("Note a Beep Note b Print \"closed\""), 1) << FirstError();
  EXPECT_EQ(g_printed, std::vector<std::string>{"closed"});
  EXPECT_EQ(TryParseExpressionText("\"open", nullptr), nullptr);
  EXPECT_EQ(TryParseExpressionText("1 | 2", nullptr), nullptr);
  EXPECT_EQ(Run("Note a Beep"), 1);
}

// Dim declares for the statements after it in the same text; Undim takes the name away.
TEST_F(CompileCheck, VariablesDeclaredEarlierInTheText) {
  ASSERT_EQ(Run("Dim cc1 As Integer cc1 = 4 Print cc1 * 10"), 1) << FirstError();
  EXPECT_EQ(g_printed, std::vector<std::string>{"40"});
  // After Undim in the same text the name is no variable: nothing of the text runs.
  EXPECT_EQ(Run("Print 1 Undim cc1 cc1 = 5"), 0);
  EXPECT_EQ(FirstError(), "580 cc1 / ");
  EXPECT_TRUE(g_printed.empty());
  ASSERT_EQ(Run("Print cc1"), 1);
  EXPECT_EQ(g_printed, std::vector<std::string>{"4"});
  EXPECT_EQ(Run("Undim cc1"), 1);
  // A second Dim of a name declared earlier in the text is refused before the first runs.
  EXPECT_EQ(Run("Dim cc2 As Integer Dim cc2 As Float"), 0);
  EXPECT_EQ(Run("Print cc2"), 0);
}

// The texts that statements run (Run Command) and statement files are checked whole too.
TEST_F(CompileCheck, NestedTextsAndStatementFilesAreCheckedWhole) {
  EXPECT_EQ(Run("Run Command \"Print 1 Print 2 Wher\""), 0);
  EXPECT_TRUE(g_printed.empty());
  EXPECT_EQ(FirstError(), "301 Wher / ");
  EXPECT_EQ(Run("Print 0 Run Command \"Print 1\" Print 2"), 1);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"0", "1", "2"}));

  const std::string path = cvtest::FreshFolder("compile-check") + "/typo.wor";
  std::ofstream(path) << "!Workspace\n!Version 950\nPrint 1\nPrint 2\n  Prnt 3\nPrint 4\n";
  g_printed.clear();
  ClearErrors();
  EXPECT_EQ(RunWorkspaceFile(path.c_str(), 0, nullptr, 0), 0);
  EXPECT_TRUE(g_printed.empty());
  std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].id, kMsgUnknownStatement);
  EXPECT_EQ(posted[0].arg1, "Prnt");
  // The error names the line of the word.
  char text[512] = "";
  FetchErrorText(1, text, sizeof text);
  EXPECT_NE(std::string(text).find("typo.wor:5)"), std::string::npos) << text;
}

// A statement may go on over several lines, but an operator, an open parenthesis or a
// comma left at the end of a line does not take the next statement's first word as its
// operand: the value is missing at the end of the line, and the error names that line.
TEST_F(CompileCheck, AnExpressionLeftOpenEndsWithItsLine) {
  struct Case {
    const char *first;    // the first statement's line
    const char *expected; // what the error says was expected there
  } cases[] = {
      {"Print 1 +", "a value"},
      {"Print 2 * (3 -", "a value"},
      {"Print (1 +", "a value"},
      {"Print Format$(1,", "a value"},
      {"Print Left$(\"abc\", 1 &", "a value"},
      {"Print (1", ")"},
  };
  const std::string end = LoadResString(kMsgFoundEndOfStatement);
  const std::string folder = cvtest::FreshFolder("compile-check-open-end");
  int serial = 0;
  for (const Case &c : cases) {
    const std::string text = std::string(c.first) + "\nPrint 2\n";
    EXPECT_EQ(Run(text), 0) << c.first;
    EXPECT_TRUE(g_printed.empty()) << c.first;
    EXPECT_EQ(FirstError(), std::to_string(kMsgSyntaxError) + " " + end + " / " + c.expected)
        << c.first;

    // In a file the error names the first statement's line, not the next one's.
    const std::string path = folder + "/open" + std::to_string(++serial) + ".wor";
    std::ofstream(path) << "!Workspace\n!Version 950\n" << text;
    g_printed.clear();
    ClearErrors();
    EXPECT_EQ(RunWorkspaceFile(path.c_str(), 0, nullptr, 0), 0) << c.first;
    EXPECT_TRUE(g_printed.empty()) << c.first;
    EXPECT_EQ(FirstError(), std::to_string(kMsgSyntaxError) + " " + end + " / " + c.expected)
        << c.first;
    char message[512] = "";
    FetchErrorText(1, message, sizeof message);
    EXPECT_NE(std::string(message).find(".wor:3)"), std::string::npos) << c.first << ": " << message;
  }
  // What follows on the next line is still the operand when it starts no statement.
  ASSERT_EQ(Run("Print 1 +\n  2\nPrint (3 *\n  4)\nPrint Format$(5,\n \"0.0\")"), 1) << FirstError();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"3", "12", "5.0"}));
}

// A text that must be one statement (what an automation client's Do gives): another
// statement after the first, on its line or the next, fails the text before anything runs.
TEST_F(CompileCheck, AOneStatementTextHoldingAnotherRunsNothing) {
  UseOneWordNote();
  UseActingBeep();
  struct Case {
    const char *text;
    int result;
    const char *log;
    const char *error;
  } cases[] = {
      {"Note a", 1, "check a, run a", ""},
      {"\r\n  Note a  \r\n\n", 1, "check a, run a", ""},
      {"Note a\nNote b", 0, "check a", "72300 Note / "},
      {"Note a\r\nNote b\n", 0, "check a", "72300 Note / "},
      {"Note a Note b", 0, "check a", "72300 Note / "},
      {"Note a\nnodim42 = 1", 0, "check a", "72300 nodim42 / "},
      // The first statement's own faults are told as they are.
      {"Note", 0, "", "615"},
      {"Note a Wher", 0, "check a", "72300 Wher / "},
      // A statement that cannot be checked runs alone; what follows it is refused.
      {"Beep", 1, "beep", ""},
      {"Beep\nNote b", 0, "beep", "72301 Note / "},
  };
  for (const Case &c : cases) {
    g_log.clear();
    ClearErrors();
    EXPECT_EQ(RunOneStatementQuiet(c.text), c.result) << c.text;
    EXPECT_EQ(Log(), c.log) << c.text;
    EXPECT_EQ(FirstError().substr(0, std::string(c.error).size()), c.error) << c.text;
  }
  // The statements a statement runs are not held to it.
  g_log.clear();
  ClearErrors();
  EXPECT_EQ(RunOneStatementQuiet("Run Command \"Note a Note b\""), 1) << FirstError();
  EXPECT_EQ(Log(), "check a, check b, run a, run b");
}

}  // namespace

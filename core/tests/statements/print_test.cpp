// The Print statement: the display text of values, its errors, and a workspace of
// declarations, assignments and prints run from a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "test_support.h"

namespace {
namespace print_test {

using namespace cv;

// The sink is a plain function with no context argument, so the lines it receives collect in this
// shared vector, which SetUp empties before each test.
std::vector<std::string> g_lines;

void Capture(const char *text) { g_lines.push_back(text); }

std::vector<unsigned> ErrorIds() {
  std::vector<unsigned> ids;
  ErrorStack *s = GetErrorStack();
  // Both bounds matter: the post count limits the loop to entries in use, and kErrorEntries keeps
  // a larger count from reading past the array.
  for (int i = 0; i < s->postCount && i < kErrorEntries; ++i) ids.push_back(s->entries[i].id);
  return ids;
}

class Print : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    ClearErrors();
    // A neutral locale and default-constructed session formats make the expected texts independent
    // of the machine and of settings left by an earlier test.
    SetLocaleSettings(NeutralLocaleSettings());
    *GetSessionFormatSettings() = FormatSettings{};
  }
  void TearDown() override {
    SetMessageWindowSink(previous_);
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
  MessageWindowSink previous_ = nullptr;
};

// In double arithmetic 0.1 + 0.2 is 0.30000000000000004, so the expected "0.3" shows that Print
// rounds; 1 / 3 keeps fourteen decimals. A doubled quote inside a literal prints as one, and
// comparisons print as T or F.
TEST_F(Print, ValuesInTheirDisplayForm) {
  struct Case {
    const char *expression;
    const char *text;
  } cases[] = {
      {"1 + 2", "3"},
      {"1 / 3", "0.33333333333333"},
      {"0.1 + 0.2", "0.3"},
      {"\"a \"\"quoted\"\" text\"", "a \"quoted\" text"},
      {"1 = 1", "T"},
      {"2 < 1", "F"},
  };
  for (const Case &c : cases) {
    // Emptied for each case so that the size check counts the lines of this statement alone.
    g_lines.clear();
    std::string statement = std::string("Print ") + c.expression;
    EXPECT_EQ(RunStatementQuiet(statement.c_str(), 0), 1) << statement;
    ASSERT_EQ(g_lines.size(), 1u) << statement;
    EXPECT_EQ(g_lines[0], c.text) << statement;
  }
}

TEST_F(Print, FailedExpressionPosts720AndPrintsNothing) {
  EXPECT_EQ(RunStatementQuiet("Print 1 +", 0), 0);
  std::vector<unsigned> ids = ErrorIds();
  // The id is searched for in the whole stack, so the test holds even if the expression's own
  // error is posted beside it.
  EXPECT_NE(std::find(ids.begin(), ids.end(), kMsgPrintFailed), ids.end());
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(Print, UnknownNamePosts720) {
  EXPECT_EQ(RunStatementQuiet("Print no_such_variable_here", 0), 0);
  std::vector<unsigned> ids = ErrorIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), kMsgPrintFailed), ids.end());
  EXPECT_TRUE(g_lines.empty());
}

// A long text prints whole: nothing is cut at a buffer's end without a word.
TEST_F(Print, LongTextsPrintWhole) {
  std::string statements = "Dim s As String\ns = \"0123456789\"\n";
  for (int i = 0; i < 10; ++i) statements += "s = s + s\n";  // 10240 characters
  statements += "Print s\nPrint \"<\" + s + \">\"";
  ASSERT_EQ(RunStatementQuiet(statements.c_str(), 0), 1);
  std::string expected;
  // Ten doublings of ten characters give 10 * 2^10, the same length as 1024 copies of the digits.
  for (int i = 0; i < 1024; ++i) expected += "0123456789";
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].size(), expected.size());
  // Compared inside EXPECT_TRUE, so a failure does not write out both long texts; the size check
  // before it tells whether characters were lost.
  EXPECT_TRUE(g_lines[0] == expected);
  EXPECT_EQ(g_lines[1].size(), expected.size() + 2);
  EXPECT_TRUE(g_lines[1] == "<" + expected + ">");
}

TEST_F(Print, WorkspaceOfDeclarationsAssignmentsAndPrints) {
  std::string path = cvtest::TempDir() + "/prints.wor";
  {
    // Binary mode keeps each \r\n exactly as written on platforms that translate line ends.
    std::ofstream f(path, std::ios::binary);
    // The fixed-length code pads "AB" with three spaces to five characters. Assigning the text
    // "12" to the Integer n converts it, so n + 1 prints 13 and not a joined text. The byte \xe9
    // is an accented e in the declared charset and must come back unchanged.
    f << "!Workspace\r\n!Version 950\r\n!Charset WindowsLatin1\r\n"
         "Dim n As Integer, total As Float\r\n"
         "Dim label As String\r\n"
         "Dim code As String * 5\r\n"
         "n = 7\r\n"
         "total = n * 2.5\r\n"
         "label = \"Caf\xe9\" + \" \" + \"au lait\"\r\n"
         "code = \"AB\"\r\n"
         "Print n\r\n"
         "Print total\r\n"
         "Print label\r\n"
         "Print \"[\" + code + \"]\"\r\n"
         "n = \"12\"\r\n"
         "Print n + 1\r\n";
  }
  int ok = RunWorkspaceFile(path.c_str(), 0, nullptr, 0);
  char errors[2048] = "";
  // Fetched before the assertion so that a failed run shows its error text; the buffer starts
  // empty in case there is none.
  FetchErrorText(1, errors, sizeof errors);
  ASSERT_EQ(ok, 1) << errors;
  std::vector<std::string> expected = {"7", "17.5", "Caf\xe9 au lait", "[AB   ]", "13"};
  EXPECT_EQ(g_lines, expected);
}

}  // namespace print_test
}  // namespace

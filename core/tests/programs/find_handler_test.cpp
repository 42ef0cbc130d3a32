// A resident program's FindHandler corrects what the user typed into the Find match
// dialog: the dialog hands it the address and refine text, and searches what it gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/interpreter/interpreter.h"
#include "program_print_support.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"

namespace {
namespace find_handler_test {

std::vector<std::string> &g_lines = cvtest::ProgramPrints();

// Prints the address it was handed and gives back the country's right name.
const char *kCorrector = R"(
proc Main
  code 248
endproc
proc FindHandler
  code 252 kw:Print 253 "asked " #2 245 fn:CommandInfo 1 37 255 254
       252 kw:Set kw:Command kw:Info 253 #2 255 kw:To 253 "Canada" 255 254 248
endproc
)";

class FindHandler : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    ASSERT_EQ(Line("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly"), 1);
    ASSERT_EQ(Line("Find Using places(name)"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    ProgramPrintTest::TearDown();
  }
  static int Line(const std::string &statement) { return cv::RunStatementQuiet(statement.c_str(), 0); }
  static std::string Printed(const std::string &expression) {
    g_lines.clear();
    EXPECT_EQ(Line("Print " + expression), 1) << Errors();
    return g_lines.empty() ? "" : g_lines.back();
  }
};

TEST_F(FindHandler, MatchDialogSearchesWhatTheHandlerGivesBack) {
  // What the name finds when typed right in the first place.
  ASSERT_EQ(Line("Find \"Canada\""), 1) << Errors();
  const std::string plain = Printed("CommandInfo(3)");
  ASSERT_EQ(Printed("CommandInfo(3) < 100"), "T");
  ASSERT_EQ(Run("corrector.lxx", kCorrector), 1) << Errors();
  g_lines.clear();
  // Strict: the button is there and shown while a program has a handler.
  cv::PushScriptedDialog({2202, {cv::FwType(5, "Kanada"), cv::FwPress(16)}, true});
  ASSERT_EQ(Line("Find \"Canadx\" Interactive"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_FALSE(g_lines.empty());
  // The handler heard the address as the user left it in the dialog.
  EXPECT_EQ(g_lines.front(), "asked Kanada");
  // Found by the name the handler gave, marked as respecified.
  EXPECT_EQ(Printed("CommandInfo(4)"), "4");
  EXPECT_EQ(Printed("CommandInfo(3) - 1000000"), plain);
}

TEST_F(FindHandler, WithoutAHandlerTheButtonDoesNothing) {
  // No program: the button is hidden, and pressing it leaves the dialog to the user.
  cv::PushScriptedDialog({2202, {cv::FwPress(16), cv::FwPress(2)}});
  ASSERT_EQ(Line("Find \"Canadx\" Interactive"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(Printed("CommandInfo(3)").substr(0, 1), "1");
}

}  // namespace find_handler_test
}  // namespace

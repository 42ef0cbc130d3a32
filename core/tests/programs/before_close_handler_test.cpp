// A running program's BeforeCloseHandler answers the save prompts: it learns the table's
// name in CommandInfo(1) and sets CommandInfo(2) to 2 (save), 3 (discard) or leaves 1
// (ask as usual). During Close All its answer stands for every further table; a single
// Close Table Interactive still asks the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/statements/statement_files.h"
#include "tables/open_tables.h"
#include "language/programs/programs.h"
#include "tables/table_hooks.h"
#include "statement_support.h"
#include "test_support.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

using cvtest::ReadWhole;

std::string CopyPlaces(const std::string &name) {
  const std::string tab = cvtest::CopyFixtureTable("world/places", cvtest::FreshFolder(name));
  return tab.substr(0, tab.size() - 4);
}

using cvtest::RunText;

// The handler prints the name it was asked about and answers `answer`.
std::string Listing(int answer) {
  return R"(
proc Main
  code 248
endproc
proc BeforeCloseHandler
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Set kw:Command kw:Info 253 #2 255 kw:To 253 #)" +
         std::to_string(answer) + R"( 255 254 248
endproc
)";
}

class BeforeCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    previous_ = cv::SetMessageWindowSink(Capture);
    a_ = CopyPlaces("veto-a");
    b_ = CopyPlaces("veto-b");
    aBytes_ = ReadWhole(a_ + ".dat");
    bBytes_ = ReadWhole(b_ + ".dat");
    ASSERT_EQ(RunText("Open Table \"" + a_ + ".tab\" As a"), 1);
    ASSERT_EQ(RunText("Open Table \"" + b_ + ".tab\" As b"), 1);
    ASSERT_EQ(RunText("Update a Set name = \"Qzalpha\" Where RowID = 2"), 1);
    ASSERT_EQ(RunText("Update b Set name = \"Qzbeta\" Where RowID = 2"), 1);
  }
  void TearDown() override {
    cv::CloseAllTables();
    cv::EndAllPrograms();
    cv::SetMessageWindowSink(previous_);
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ClearErrors();
  }
  int Load(int answer) {
    std::string path = cvtest::WriteProgram("veto.lxx", Listing(answer));
    return RunText("Run Application \"" + path + "\"");
  }
  std::string a_, b_, aBytes_, bBytes_;
  cv::MessageWindowSink previous_ = nullptr;
};

// Discard from the program: Close All closes every table without a prompt, edits dropped.
TEST_F(BeforeCloseTest, DiscardAnswerClosesEveryTableWithoutAPrompt) {
  ASSERT_EQ(Load(3), 1);
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunText("Close All Interactive"), 1);
  EXPECT_EQ(cv::FindTable("a"), nullptr);
  EXPECT_EQ(cv::FindTable("b"), nullptr);
  EXPECT_EQ(ReadWhole(a_ + ".dat"), aBytes_);
  EXPECT_EQ(ReadWhole(b_ + ".dat"), bBytes_);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  // Asked once per table, by name.
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], "a");
  EXPECT_EQ(g_lines[1], "b");
}

TEST_F(BeforeCloseTest, SaveAnswerSavesEveryTable) {
  ASSERT_EQ(Load(2), 1);
  EXPECT_EQ(RunText("Close All Interactive"), 1);
  EXPECT_EQ(cv::FindTable("a"), nullptr);
  EXPECT_NE(ReadWhole(a_ + ".dat").find("Qzalpha"), std::string::npos);
  EXPECT_NE(ReadWhole(b_ + ".dat").find("Qzbeta"), std::string::npos);
}

// A single Close Table still asks the user, whatever the program said.
TEST_F(BeforeCloseTest, SingleCloseStillAsksTheUser) {
  ASSERT_EQ(Load(3), 1);
  cv::PushScriptedAnswer(2);  // Cancel
  EXPECT_EQ(RunText("Close Table a Interactive"), 1);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  ASSERT_NE(cv::FindTable("a"), nullptr);
  EXPECT_TRUE(cv::GetTableEngineHooks().hasUnsavedEdits(cv::FindTable("a")));
}

// Answer 1 leaves the choice to the user: the several-tables dialog is asked.
TEST_F(BeforeCloseTest, AskAsUsualLeavesTheChoiceToTheUser) {
  ASSERT_EQ(Load(1), 1);
  cv::PushScriptedDialog({cv::kDialogSaveSeveral, {cv::FwPress(cv::kChoiceCancel)}});
  EXPECT_EQ(RunText("Close All Interactive"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cv::FindTable("a"), nullptr);
  EXPECT_NE(cv::FindTable("b"), nullptr);
}

}  // namespace

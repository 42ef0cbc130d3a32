// Close, save, revert and delete tables chosen in their choosers: the statement of each
// and its effect; Revert and Delete change nothing unless the user agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands_support.h"
#include "platform/framework/framework.h"
#include "table_file_commands.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class TableFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    for (const char *n : {"t_one", "t_two"}) {
      paths_.push_back(CreateTable(n, false));
      ASSERT_NE(paths_.back(), "");
    }
  }
  void TearDown() override {
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  std::string Rows(const char *table) { return Eval(std::string("TableInfo(") + table + ", 8)"); }
  std::vector<std::string> paths_;
};

TEST_F(TableFileCommands, CloseClosesTheChosenTable) {
  Script(2520, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  EXPECT_EQ(RunText("Run Menu Command 103"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Eval("TableInfo(t_one, 1)"), "t_one");
  EXPECT_NE(Eval("TableInfo(t_two, 1)"), "t_two");
}

TEST_F(TableFileCommands, SaveCommitsAndRevertAsksFirst) {
  ASSERT_EQ(RunText("Insert Into t_one (n) Values (7)"), 1);
  ASSERT_EQ(Rows("t_one"), "1");
  // Revert, answered Cancel: the edit stays.
  Script(2540, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  cv::PushScriptedAnswer(1);
  EXPECT_EQ(RunText("Run Menu Command 107"), 0);
  EXPECT_EQ(Rows("t_one"), "1");
  // Save: the row is in the file once the table is opened again.
  Script(2530, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  EXPECT_EQ(RunText("Run Menu Command 105"), 1);
  ASSERT_EQ(RunText("Close Table t_one"), 1);
  ASSERT_EQ(RunText("Open Table \"" + paths_[0] + "\""), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  // Revert, answered Discard: the new edit goes.
  ASSERT_EQ(RunText("Insert Into t_one (n) Values (8)"), 1);
  Script(2540, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(RunText("Run Menu Command 107"), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

TEST_F(TableFileCommands, DeleteRemovesTheFilesOnlyWhenConfirmed) {
  Script(2610, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  cv::PushScriptedAnswer(1);  // Cancel
  RunText("Run Menu Command 409");
  EXPECT_TRUE(std::filesystem::exists(paths_[1]));
  EXPECT_EQ(Eval("TableInfo(t_two, 1)"), "t_two");
  Script(2610, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  cv::PushScriptedAnswer(0);  // OK
  EXPECT_EQ(RunText("Run Menu Command 409"), 1);
  EXPECT_FALSE(std::filesystem::exists(paths_[1]));
  EXPECT_TRUE(std::filesystem::exists(paths_[0]));
}

}  // namespace

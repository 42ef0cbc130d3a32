// Pack Table: the statement the choices mean, and deleted rows gone from the data file; a
// table without objects offers only its data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands_support.h"
#include "commands/pack_table_command.h"
#include "platform/framework/framework.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class PackTableCommand : public ::testing::Test {
 protected:
  void SetUp() override { PrepareDrawing(); }
  void TearDown() override { CloseAll(); }
};

TEST_F(PackTableCommand, TheStatementNamesWhatIsPacked) {
  EXPECT_EQ(cv::ComposePackStatement("t", true, false), "Pack Table t Data Interactive");
  EXPECT_EQ(cv::ComposePackStatement("t", false, true), "Pack Table t Graphic Interactive");
  EXPECT_EQ(cv::ComposePackStatement("t", true, true), "Pack Table t Graphic Data Interactive");
}

TEST_F(PackTableCommand, DeletedRowsLeaveTheDataFile) {
  const std::string tab = CreateTable("packed", false);
  ASSERT_NE(tab, "");
  for (int i = 0; i < 20; ++i) ASSERT_EQ(RunStatement("Insert Into packed (n) Values (" + std::to_string(i) + ")"), 1);
  ASSERT_EQ(RunStatement("Commit Table packed"), 1);
  ASSERT_EQ(RunStatement("Select * From packed Where n > 4"), 1);
  ASSERT_EQ(RunStatement("Delete From Selection"), 1);
  ASSERT_EQ(RunStatement("Commit Table packed"), 1);
  const std::string dat = tab.substr(0, tab.size() - 4) + ".dat";
  const auto before = std::filesystem::file_size(dat);
  // Without objects, only the data can be packed: the object buttons are disabled.
  Script(3730, {cv::FwValue(4, "packed"), cv::FwCheck(6, 1), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 403"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(std::filesystem::file_size(dat), before);
  Script(3730, {cv::FwValue(4, "packed"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 403"), 1);
  EXPECT_LT(std::filesystem::file_size(dat), before);
  EXPECT_EQ(PrintValue("TableInfo(packed, 8)"), "5");
}

// Edits not yet saved are saved or dropped before the pack, as the user answers; Cancel
// packs nothing and keeps the edits pending.
TEST_F(PackTableCommand, UnsavedEditsAreSavedOrDroppedFirst) {
  const std::string tab = CreateTable("edited", false);
  ASSERT_NE(tab, "");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RunStatement("Insert Into edited (n) Values (" + std::to_string(i) + ")"), 1);
  ASSERT_EQ(RunStatement("Commit Table edited"), 1);
  const std::string dat = tab.substr(0, tab.size() - 4) + ".dat";
  const auto saved = std::filesystem::file_size(dat);
  const struct {
    int answer;  // Save, Discard, Cancel
    const char *rows;  // TableInfo counts deleted rows until a pack takes them out
    bool pending;
  } cases[] = {{2, "10", true}, {1, "10", false}, {0, "5", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    if (!cv::HasEditStore(cv::FindTable("edited"))) {
      ASSERT_EQ(RunStatement("Select * From edited Where n >= 5"), 1);
      ASSERT_EQ(RunStatement("Delete From Selection"), 1);
    }
    Script(3730, {cv::FwValue(4, "edited"), cv::FwPress(1)});
    cv::PushScriptedAnswer(c.answer);
    EXPECT_EQ(RunStatement("Run Menu Command 403"), 1);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
    EXPECT_EQ(PrintValue("TableInfo(edited, 8)"), c.rows);
    EXPECT_EQ(cv::HasEditStore(cv::FindTable("edited")) != 0, c.pending);
    if (c.pending) {
      EXPECT_EQ(std::filesystem::file_size(dat), saved);
    }
  }
  // Saved, then packed: the five rows deleted are gone from the file too.
  EXPECT_LT(std::filesystem::file_size(dat), saved);
  cv::ClearScriptedAnswers();
}

}  // namespace

// Close, save, revert and delete tables chosen in their choosers: the statement of each
// and its effect; Revert and Delete change nothing unless the user agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands_support.h"
#include "platform/framework/framework.h"
#include "platform/resources/resources.h"
#include "commands/table_file_commands.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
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
  std::string Rows(const char *table) { return PrintValue(std::string("TableInfo(") + table + ", 8)"); }
  std::vector<std::string> paths_;
};

TEST_F(TableFileCommands, CloseClosesTheChosenTable) {
  Script(2520, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 103"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(t_one, 1)"), "t_one");
  EXPECT_NE(PrintValue("TableInfo(t_two, 1)"), "t_two");
}

TEST_F(TableFileCommands, SaveCommitsAndRevertAsksFirst) {
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (7)"), 1);
  ASSERT_EQ(Rows("t_one"), "1");
  // Revert, answered Cancel: the edit stays, and the command that the user called off
  // has not failed.
  Script(2540, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  cv::PushScriptedAnswer(1);
  EXPECT_EQ(RunStatement("Run Menu Command 107"), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  // Save: the row is in the file once the table is opened again.
  Script(2530, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 105"), 1);
  ASSERT_EQ(RunStatement("Close Table t_one"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + paths_[0] + "\""), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  // Revert, answered Discard: the new edit goes.
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (8)"), 1);
  Script(2540, {cv::FwValue(4, "t_one"), cv::FwPress(1)});
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(RunStatement("Run Menu Command 107"), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// A query of an edited table (the selection) has the table's edits but none of its own to
// save or discard: Save and Revert offer the table itself, so that the dialog answered as it
// comes up (OK on the first item) saves or discards the table's edits.
TEST_F(TableFileCommands, SaveAndRevertOfferTheEditedTableNotItsQueries) {
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (7)"), 1);
  ASSERT_EQ(RunStatement("Select * From t_one Where n = 7"), 1);
  ASSERT_EQ(PrintValue("SelectionInfo(3)"), "1");
  Script(2530, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 105"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Close Table t_one"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + paths_[0] + "\""), 1);
  EXPECT_EQ(Rows("t_one"), "1");
  // Rows of the table itself selected (a click in its browser or map): no "Selection" to
  // choose either.
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (8)"), 1);
  cv::TableRecord *table = cv::FindTable("t_one");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(cv::SelectRow(table, 2, 1), 1);
  Script(2530, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 105"), 1);
  ASSERT_EQ(RunStatement("Close Table t_one"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + paths_[0] + "\""), 1);
  EXPECT_EQ(Rows("t_one"), "2");
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (9)"), 1);
  ASSERT_EQ(RunStatement("Select * From t_one Where n = 9"), 1);
  Script(2540, {cv::FwPress(1)});
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(RunStatement("Run Menu Command 107"), 1);
  EXPECT_EQ(Rows("t_one"), "2");
  table = cv::FindTable("t_one");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (10)"), 1);
  ASSERT_EQ(cv::SelectRow(table, 1, 1), 1);
  Script(2540, {cv::FwPress(1)});
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(RunStatement("Run Menu Command 107"), 1);
  EXPECT_EQ(Rows("t_one"), "2");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

TEST_F(TableFileCommands, DeleteRemovesTheFilesOnlyWhenConfirmed) {
  Script(2610, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  cv::PushScriptedAnswer(1);  // Cancel
  EXPECT_EQ(RunStatement("Run Menu Command 409"), 1);
  EXPECT_TRUE(std::filesystem::exists(paths_[1]));
  EXPECT_EQ(PrintValue("TableInfo(t_two, 1)"), "t_two");
  Script(2610, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  cv::PushScriptedAnswer(0);  // OK
  EXPECT_EQ(RunStatement("Run Menu Command 409"), 1);
  EXPECT_FALSE(std::filesystem::exists(paths_[1]));
  EXPECT_TRUE(std::filesystem::exists(paths_[0]));
}

// Revert's and Delete's questions name their buttons in the interface's own words: a
// resource file that words them otherwise is what the user reads on the buttons.
TEST_F(TableFileCommands, QuestionsTakeTheirButtonTextsFromTheResources) {
  std::string texts;
  {
    std::ifstream in(cv::DefaultResourcePath());
    for (std::string line; std::getline(in, line);) {
      // The file's index would not fit the lines changed.
      if (line.rfind("#T ", 0) == 0 || line.rfind("#B ", 0) == 0 || line.rfind("#I ", 0) == 0) continue;
      if (line.rfind("59501 ", 0) == 0) line = "59501 Verwerfen";
      if (line.rfind("41540 ", 0) == 0) line = "41540 Abbrechen";
      if (line.rfind("5000 ", 0) == 0) line = "5000 Gut";
      texts += line + "\n";
    }
  }
  ASSERT_FALSE(texts.empty());
  const std::string path = cvtest::TempDir() + "/worded_buttons.txt";
  {
    std::ofstream(path) << texts;
  }
  std::string captions;
  // The shipped texts and the plain sink come back however the test ends.
  struct Worded {
    cv::ResourceModule *module;
    ~Worded() {
      cv::SetMessageSink(nullptr, nullptr);
      cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule, 0);
      if (module) cv::FreeResourceModule(module);
    }
  } worded{cv::LoadResourceModule(path.c_str())};
  ASSERT_NE(worded.module, nullptr);
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule, reinterpret_cast<std::intptr_t>(worded.module));
  cv::SetMessageSink(
      [](const char *caption, const char *, void *context) {
        if (caption && *caption) *static_cast<std::string *>(context) += std::string(caption) + "\n";
      },
      &captions);
  ASSERT_EQ(RunStatement("Insert Into t_one (n) Values (7)"), 1);
  const struct {
    const char *command;
    unsigned chooser;
    const char *table, *buttons;
  } cases[] = {{"107", 2540, "t_one", "Verwerfen | Abbrechen"}, {"409", 2610, "t_two", "Gut | Abbrechen"}};
  for (const auto &c : cases) {
    captions.clear();
    Script(c.chooser, {cv::FwValue(4, c.table), cv::FwPress(1)});
    cv::PushScriptedAnswer(1);  // the second button: nothing happens
    RunStatement(std::string("Run Menu Command ") + c.command);
    EXPECT_EQ(captions, std::string(c.buttons) + "\n") << c.command;
  }
  EXPECT_EQ(Rows("t_one"), "1");
  EXPECT_TRUE(std::filesystem::exists(paths_[1]));
}

namespace table_file_commands_test {

// Rename Table moves the chosen table's files to the path asked and keeps it open under
// the new name; a cancelled file dialog leaves it as it was.
TEST_F(TableFileCommands, RenameMovesTheFilesToThePathAsked) {
  const std::filesystem::path old(paths_[1]);
  const std::string moved = (old.parent_path() / "t_moved.tab").string();
  Script(2630, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  Script(0, {cv::FwPress(2)});
  RunStatement("Run Menu Command 410");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(old));
  EXPECT_EQ(PrintValue("TableInfo(t_two, 1)"), "t_two");
  Script(2630, {cv::FwValue(4, "t_two"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, moved), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 410"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(moved));
  EXPECT_EQ(PrintValue("TableInfo(t_moved, 1)"), "t_moved");
  EXPECT_TRUE(std::filesystem::exists(paths_[0]));
}

// A table opened read-only is not the user's to delete, move or pack: the choosers do not
// offer it, so OK on the first item asks nothing and leaves its files where they are.
TEST_F(TableFileCommands, ReadOnlyTablesAreNotOffered) {
  ASSERT_EQ(RunStatement("Close Table t_one"), 1);
  ASSERT_EQ(RunStatement("Close Table t_two"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + paths_[1] + "\" ReadOnly"), 1);
  const std::string moved = (std::filesystem::path(paths_[1]).parent_path() / "t_moved.tab").string();
  const struct {
    const char *command;
    unsigned chooser;
  } cases[] = {{"Run Menu Command 409", 2610}, {"Run Menu Command 410", 2630}, {"Run Menu Command 403", 3730}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    Script(c.chooser, {cv::FwPress(1)});
    Script(0, {cv::FwType(1152, moved), cv::FwPress(1)});  // a new path, were one asked
    cv::PushScriptedAnswer(0);                              // OK, were deleting asked
    EXPECT_EQ(RunStatement(c.command), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 1u);
    EXPECT_TRUE(std::filesystem::exists(paths_[1]));
    EXPECT_FALSE(std::filesystem::exists(moved));
    EXPECT_EQ(PrintValue("TableInfo(t_two, 1)"), "t_two");
  }
  cv::ClearScriptedDialogs();
}

}  // namespace table_file_commands_test
}  // namespace

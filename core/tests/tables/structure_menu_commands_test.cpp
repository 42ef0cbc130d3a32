// The table-structure commands reached by their menu ids through Run Menu Command, with
// scripted dialog answers on copies of the world fixtures: 404 Modify Table Structure
// (the new column in the definition file), 405 Update Column (an expression over the
// table itself), 309 column statistics (the figures the command shows when called
// directly). Ids no layer handles still say "not available yet".
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/column_statistics_command.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "open_table_support.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "commands/update_column_dialog.h"

namespace {
namespace structure_menu_commands_test {

std::map<int, std::string> g_shown;

void Closing(cv::FwObject dialog, int) {
  if (cv::GetDlgCtlId(cv::GetDlgCtl(dialog, 13)) != 13) return;
  for (int id = 4; id <= 13; ++id) {
    char text[128] = "";
    cv::GetWinText(cv::GetDlgCtl(dialog, id), text, sizeof text);
    g_shown[id] = text;
  }
}

class StructureMenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("structure_menu_commands");
    cvtest::CopyFixtureTable("world/places", folder);
    cvtest::CopyFixtureTable("world/countries", folder);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  }
  void TearDown() override {
    cv::SetFwDialogObservers(nullptr, nullptr);
    cv::ClearScriptedDialogs();
    cv::ForgetUpdateColumnChoices();
    cvtest::CloseEverything();
  }
  std::string folder;
};

TEST_F(StructureMenuCommands, ModifyTableStructure) {
  // The chooser lists places, countries; countries' second column is renamed.
  cv::PushScriptedDialog({2560, {cv::FwSelect(4, 1), cv::FwPress(1)}});
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 1), cv::FwType(11, "title"), cv::FwPress(1)}});
  ASSERT_EQ(cvtest::RunText("Run Menu Command 404"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::ReadWhole(folder + "/countries.tab").find("    title Char (40) ;"), std::string::npos);
}

TEST_F(StructureMenuCommands, UpdateColumn) {
  const auto doubled = cvtest::TableRows("places", {"pop * 2"});
  cv::PushScriptedDialog({6100,
                          {cv::FwSelect(4, 0), cv::FwSelect(5, 2), cv::FwType(9, "pop * 2  "), cv::FwCheck(13, 0),
                           cv::FwPress(1)}});
  ASSERT_EQ(cvtest::RunText("Run Menu Command 405"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cvtest::TableRows("places", {"pop"}), doubled);
  // Ids no layer handles still say so, naming the command.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Run Menu Command 39999"), 0);
  const auto errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().id, 9605u);
  EXPECT_EQ(errors.front().arg1, "39999");
}

TEST_F(StructureMenuCommands, ColumnStatistics) {
  cv::SetFwDialogObservers(nullptr, Closing);
  // The chooser's tables with a number column: places, countries; places' pop is its
  // second number column.
  auto run = [](const std::function<int()> &command) {
    g_shown.clear();
    cv::PushScriptedDialog({3670, {cv::FwSelect(4, 0), cv::FwSelect(5, 1), cv::FwPress(1)}});
    cv::PushScriptedDialog({3680, {cv::FwPress(1)}});
    EXPECT_EQ(command(), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return g_shown;
  };
  const auto direct = run([] { return cv::RunColumnStatisticsCommand(nullptr); });
  const auto menu = run([] { return cvtest::RunText("Run Menu Command 309"); });
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(menu, direct);
}

}  // namespace structure_menu_commands_test
}  // namespace

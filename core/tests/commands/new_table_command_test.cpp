// New Table: the columns designed (or copied from an open table), the file chosen, and the
// table made there, shown as asked: in a new map window, editable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands_support.h"
#include "windows/map/map_window.h"
#include "commands/new_table_command.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

// Each test queues the answers to its dialogs, keyed by dialog number, before it runs menu command
// 101, which uses them up. The tests then check the file on disk and query the new table by the
// alias its file name gives. A queue left empty shows that each scripted dialog came up.
class NewTableCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("new");
  }
  void TearDown() override { CloseAll(); }
  std::string folder_;
};

TEST_F(NewTableCommand, ANewTableWithItsColumnsInANewMap) {
  const std::string path = folder_ + "/parcels.tab";
  Script(2505, {cv::FwCheck(4, 0), cv::FwCheck(5, 1), cv::FwPress(1)});
  Script(2600, {cv::FwPress(17), cv::FwType(11, "id"), cv::FwValue(12, "Integer"), cv::FwPress(17),
                cv::FwType(11, "owner"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, path), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 101"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Button 17 was pressed twice, with a name typed after each press, so the table has 2 columns.
  EXPECT_EQ(PrintValue("TableInfo(parcels, 4)"), "2");
  EXPECT_EQ(LayerNames(), "parcels");
  cv::MapWindowRecord *map = FrontMapRecord();
  // Stops the test here when there is no front map, since the next line reads through the pointer.
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->editable, cv::GetMapLayer(map, 0));
}

TEST_F(NewTableCommand, TheColumnsOfAnOpenTableAndCancel) {
  // The states table must be open, as the script picks it by name and its column count is the
  // expected value.
  OpenFixtureTables();
  const std::string path = folder_ + "/like_states.tab";
  Script(2505, {cv::FwCheck(4, 0), cv::FwCheck(5, 0), cv::FwCheck(8, 1), cv::FwValue(9, "states"), cv::FwPress(1)});
  Script(2600, {cv::FwPress(1)});
  Script(0, {cv::FwType(1152, path), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 101"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(like_states, 4)"), PrintValue("TableInfo(states, 4)"));
  // Only the structure is copied, so the new table has no rows.
  EXPECT_EQ(PrintValue("TableInfo(like_states, 8)"), "0");
  // Cancel in the structure dialog makes nothing.
  const std::string none = folder_ + "/none.tab";
  Script(2505, {cv::FwPress(1)});
  // A column is added before the cancel, and no file dialog is scripted because the command ends
  // here.
  Script(2600, {cv::FwPress(17), cv::FwPress(2)});
  // Cancelling still returns 1, as a completed command does.
  EXPECT_EQ(RunStatement("Run Menu Command 101"), 1);
  EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace

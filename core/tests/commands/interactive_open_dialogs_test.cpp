// An interactive open asks: a second table of a name in use is opened under the name the
// user gives (a name that is taken is asked again), a missing file is looked for where the
// user points; cancelling either opens nothing.
#include <gtest/gtest.h>

#include <string>

#include "commands_support.h"
#include "commands/interactive_open_dialogs.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class InteractiveOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    first_ = cvtest::CopyFixtureTable("us/states", cvtest::FreshFolder("a"));
    second_ = cvtest::CopyFixtureTable("us/states", cvtest::FreshFolder("b"));
    ASSERT_EQ(RunStatement("Open Table \"" + first_ + "\""), 1);
  }
  void TearDown() override { CloseAll(); }
  std::string first_, second_;
};

TEST_F(InteractiveOpen, ATakenNameIsAskedFor) {
  // The first answer is taken too: the dialog asks again.
  Script(2515, {cv::FwType(4, "states"), cv::FwPress(1)});
  Script(2515, {cv::FwType(4, "states_west"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Open Table \"" + second_ + "\" Interactive"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(states_west, 8)"), PrintValue("TableInfo(states, 8)"));
  CloseAll();
  ASSERT_EQ(RunStatement("Open Table \"" + first_ + "\""), 1);
  Script(2515, {cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Open Table \"" + second_ + "\" Interactive"), 0);
  EXPECT_NE(PrintValue("TableInfo(states_2, 1)"), "states_2");
}

TEST_F(InteractiveOpen, AMissingFileIsLookedFor) {
  const std::string missing = cvtest::TempDir() + "/gone/roads.tab";
  Script(0, {cv::FwType(1152, second_), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Open Table \"" + missing + "\" Interactive"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // The table keeps the name of the file it was asked for.
  EXPECT_EQ(PrintValue("TableInfo(roads, 8)"), PrintValue("TableInfo(states, 8)"));
  // Not looked for: nothing opens.
  Script(0, {cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Open Table \"" + missing + "\" Interactive"), 0);
}

}  // namespace

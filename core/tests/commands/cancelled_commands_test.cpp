// A menu command whose dialog the user cancels does nothing and says nothing: the
// statement that ran it succeeds, CommandInfo's dialog flag (1) is false, and the open
// tables, the windows and the selection are as they were. OK sets the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "platform/framework/framework.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class CancelledCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  }
  void TearDown() override { CloseAll(); }

  // What a cancelled command must leave as it was.
  static std::string State() {
    std::string s = PrintValue("NumTables()") + "|" + PrintValue("NumWindows()") + "|" +
                    PrintValue("SelectionInfo(3)") + "|" + PrintValue("SelectionInfo(2)");
    for (int i = 1; i <= 8; ++i) s += "|" + PrintValue("TableInfo(" + std::to_string(i) + ", 1)");
    return s;
  }
};

TEST_F(CancelledCommands, CancelRunsNothingAndSaysNothing) {
  const struct {
    long command;
    unsigned dialog;
    std::vector<cv::FwScriptStep> steps;
  } cases[] = {
      {405, 6100, {cv::FwPress(cv::kFwCancel)}},                           // Table > Update Column
      {404, 2560, {cv::FwPress(cv::kFwCancel)}},                           // Table Structure
      {309, 3670, {cv::FwPress(cv::kFwCancel)}},                           // Calculate Statistics
      {1606, 1910, {cv::FwPress(cv::kFwCancel)}},                          // Objects > Buffer
      {301, 3500, {cv::FwType(5, "fips > 40"), cv::FwPress(cv::kFwCancel)}},  // Query > Select
      {1625, 0, {}},                                                       // Objects > Rotate
      {413, 6410, {cv::FwPress(cv::kFwCancel)}},                           // Raster > Modify Registration
  };
  // Two images, so that the raster command asks which one.
  const std::string folder = cvtest::FreshFolder("cancelled_images");
  for (const char *name : {"one", "two"}) {
    const std::string image = folder + "/" + name + ".tif";
    cvtest::WriteWhole(image, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grey.tif"));
    ASSERT_EQ(RunStatement("Register Table \"" + image + "\" Type \"Raster\" ControlPoints (0, 0) (0, 0), (10, 0) (10, 0), "
                           "(0, 10) (0, 10) CoordSys Earth Projection 1, 104 Into \"" + folder + "/" + name + ".tab\""),
              1);
    ASSERT_EQ(RunStatement("Open Table \"" + folder + "/" + name + ".tab\""), 1);
  }
  const std::string before = State();
  for (const auto &c : cases) {
    SCOPED_TRACE("Run Menu Command " + std::to_string(c.command));
    // Cancelled by the user: Cancel pressed, or the dialog closed with no answer.
    if (c.dialog) Script(c.dialog, c.steps);
    ASSERT_EQ(RunStatement("Set Command Info 1 To \"not set\""), 1) << "the flag is this command's";
    unsigned error = 0;
    std::string text;
    EXPECT_EQ(RunStatement("Run Menu Command " + std::to_string(c.command), &error, &text), 1);
    EXPECT_EQ(error, 0u) << text;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    EXPECT_EQ(PrintValue("CommandInfo(1)"), "F");
    EXPECT_EQ(State(), before);
    cvtest::TakeShownMessages();
  }
}

TEST_F(CancelledCommands, OkSetsTheDialogFlag) {
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips > 40"), cv::FwCheck(9, 0), cv::FwPress(cv::kFwOk)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("CommandInfo(1)"), "T");
}

}  // namespace

// File > Open of an Access database: its tables listed in the chooser (7250), the one
// chosen registered beside the database under its own name and opened; Cancel writes
// nothing and is no failure; a file that is no database says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands_support.h"
#include "commands/file_open_command.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace access_table_dialog_test {

const std::string kSample = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/sample.mdb";

class AccessTableDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("access_dialog");
    database_ = folder_ + "/sample.mdb";
    cvtest::WriteWhole(database_, cvtest::ReadWhole(kSample));
  }
  void TearDown() override {
    // The Open dialog remembers the type last chosen: the next suites expect tables.
    CloseAll();
    const std::string tab = cvtest::CopyFixtureTable("us/states", folder_);
    Script(0, {cv::FwValue(1136, "Corvane Tables"), cv::FwType(1152, "\"" + tab + "\""),
               cv::FwValue(514, "New Browser"), cv::FwPress(1)});
    RunStatement("Run Menu Command 102");
    cv::SetOpenViewChoice(cv::kOpenViewAutomatic);
    cv::ClearScriptedDialogs();
    CloseAll();
  }
  int Open(const std::string &file, const std::vector<cv::FwScriptStep> &chooser, unsigned *error = nullptr) {
    Script(0, {cv::FwValue(1136, "Microsoft Access Databases"), cv::FwType(1152, "\"" + file + "\""),
               cv::FwValue(514, "New Browser"), cv::FwPress(1)});
    Script(7250, chooser);
    return RunStatement("Run Menu Command 102", error);
  }
  std::string folder_, database_;
};

TEST_F(AccessTableDialog, TheChosenTableIsRegisteredAndOpened) {
  EXPECT_EQ(Open(database_, {cv::FwValue(5, "places"), cv::FwPress(1)}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/places.TAB"));
  EXPECT_EQ(PrintValue("TableInfo(places, 8)"), "177");
  EXPECT_EQ(PrintValue("NumCols(places)"), "7");
  RunStatement("Close Table places");
  // The first table is the one chosen to begin with.
  EXPECT_EQ(Open(database_, {cv::FwPress(1)}), 1);
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), "56");
}

TEST_F(AccessTableDialog, CancelAndFilesThatAreNoDatabase) {
  EXPECT_EQ(Open(database_, {cv::FwPress(2)}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/states.TAB"));
  const std::string bad = folder_ + "/bad.mdb";
  cvtest::WriteWhole(bad, std::string(8192, 'x'));
  unsigned error = 0;
  Script(0, {cv::FwValue(1136, "Microsoft Access Databases"), cv::FwType(1152, "\"" + bad + "\""), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 102", &error), 0);
  EXPECT_EQ(error, 1342u);
  cv::ClearScriptedDialogs();
}

}  // namespace access_table_dialog_test
}  // namespace

// File > Open of an Access database with a password: the password dialog (7260) comes
// before the table chooser, a wrong password shows 4003 and keeps it open, the table is
// registered and opened with the password accepted, which the .TAB does not keep;
// Cancel writes nothing and is no failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/access_password_dialog.h"
#include "commands_support.h"
#include "commands/file_open_command.h"
#include "platform/framework/framework.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace access_password_dialog_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/";

class AccessPasswordDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("access_password_dialog");
    database_ = folder_ + "/protected.mdb";
    cvtest::WriteWhole(database_, cvtest::ReadWhole(kData + "protected.mdb"));
    cvtest::WriteWhole(folder_ + "/sample.mdb", cvtest::ReadWhole(kData + "sample.mdb"));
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
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  int Open(const std::vector<cv::FwScriptStep> &password) {
    Script(0, {cv::FwValue(1136, "Microsoft Access Databases"), cv::FwType(1152, "\"" + database_ + "\""),
               cv::FwValue(514, "New Browser"), cv::FwPress(1)});
    Script(7260, password);
    Script(7250, {cv::FwPress(1)});
    return RunStatement("Run Menu Command 102");
  }
  std::string folder_, database_;
};

TEST_F(AccessPasswordDialog, TheRightPasswordRegistersAndOpensTheTable) {
  cv::PushScriptedAnswer(cv::kFwOk);  // the box of message 4003
  EXPECT_EQ(Open({cv::FwValue(5, "Open Sesame"), cv::FwPress(1), cv::FwValue(5, "Open Sesame 42!"), cv::FwPress(1)}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(plain, 8)"), "3");
  const std::string tab = cvtest::ReadWhole(folder_ + "/plain.TAB");
  EXPECT_EQ(tab.find("Sesame"), std::string::npos) << tab;
}

TEST_F(AccessPasswordDialog, CancelWritesNothing) {
  EXPECT_EQ(Open({cv::FwPress(2)}), 1);
  cv::ClearScriptedDialogs();  // the chooser never opened
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/plain.TAB"));
}

TEST_F(AccessPasswordDialog, EnsureAsksOnlyWhenTheDatabaseHasAPassword) {
  std::string password = "stale";
  int version = -1;
  // No password: nothing asked, an empty password and the format found.
  EXPECT_EQ(cv::EnsureAccessPassword((folder_ + "/sample.mdb").c_str(), &password, &version), 1);
  EXPECT_EQ(password, "");
  EXPECT_EQ(version, 5);
  // A file still to be made needs none.
  EXPECT_EQ(cv::EnsureAccessPassword((folder_ + "/new.mdb").c_str(), &password, &version), 1);
  EXPECT_EQ(version, 0);
  cv::PushScriptedDialog({7260, {cv::FwValue(5, "Open Sesame 42!"), cv::FwPress(1)}});
  EXPECT_EQ(cv::EnsureAccessPassword(database_.c_str(), &password, &version), 1);
  EXPECT_EQ(password, "Open Sesame 42!");
  EXPECT_EQ(version, 5);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace access_password_dialog_test
}  // namespace

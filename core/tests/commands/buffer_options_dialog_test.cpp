// The Buffer Objects options dialog from the Objects menu, answered as a batch run answers
// it: a width that is no number, or one beyond what the statement takes, shows the range
// and keeps the dialog (nothing runs); a width it takes goes into the statement as typed.
#include <gtest/gtest.h>

#include <string>

#include "app/dialog_answers.h"
#include "commands/object_processing_commands.h"
#include "commands_support.h"
#include "objects/data_aggregation_dialog.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace buffer_options_dialog_test {

class BufferOptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    folder_ = cvtest::FreshFolder("buffer_options");
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::ForgetObjectCommandOptions();
    cv::ForgetDataAggregationChoices();
    cvtest::TakeShownMessages();
    CloseAll();
  }
  // Buffer from the menu with the width typed; the statement it ran ("" for none).
  std::string Buffer(const std::string &width) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, "dialog \"Buffer Objects\"\nset 4 " + width +
                                 "\nset 6 24\nok\ndialog 6280\nset 5 on\nok\n");
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    // Each run as the first Buffer of the session (no options remembered from the last).
    cv::ForgetObjectCommandOptions();
    cv::ForgetDataAggregationChoices();
    EXPECT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
    RunStatement("Run Menu Command 1606");
    cv::ForgetDialogAnswers();
    const std::string statement = cv::LastObjectCommandStatement();
    RunStatement("Rollback Table states");
    return statement;
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(BufferOptionsDialog, AWidthTheStatementCannotTakeKeepsTheDialog) {
  const std::string range = "Enter a number from -2.14748e+09 to 2.14748e+09.";
  for (const char *width : {"abc", "\"\"", "1e999", "1e300", "-3e9"}) {
    SCOPED_TRACE(width);
    cvtest::TakeShownMessages();
    EXPECT_EQ(Buffer(width), "");
    EXPECT_NE(cvtest::TakeShownMessages().find(range), std::string::npos);
    EXPECT_EQ(PrintValue("TableInfo(states, 8)"), "56");
  }
}

TEST_F(BufferOptionsDialog, AWidthItTakesGoesIntoTheStatement) {
  const struct {
    const char *typed, *clause;
  } cases[] = {{"50", "Width 50 "}, {"2.5", "Width 2.5 "}, {"-5", "Width -5 "}, {"0", "Width 0 "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string statement = Buffer(c.typed);
    EXPECT_NE(statement.find(c.clause), std::string::npos) << statement;
  }
}

// The options chosen go with the source to its next Buffer, unless a dialog of the run was
// cancelled: the next run then starts from what was kept before.
TEST_F(BufferOptionsDialog, OptionsAreKeptUnlessADialogWasCancelled) {
  const struct {
    const char *name, *dataAnswer, *next;
  } cases[] = {{"data step taken", "ok", "Width 50 "}, {"data step cancelled", "cancel", "Width 1 "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ForgetObjectCommandOptions();
    cv::ForgetDataAggregationChoices();
    const std::string path = folder_ + "/kept" + std::to_string(++count_) + ".txt";
    // The second run takes the options dialog as it opens.
    cvtest::WriteWhole(path, std::string("dialog 1910\nset 4 50\nok\ndialog 6280\nset 5 on\n") + c.dataAnswer +
                                 "\ndialog 1910\nok\ndialog 6280\nset 5 on\nok\n");
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
      RunStatement("Run Menu Command 1606");
      RunStatement("Rollback Table states");
    }
    cv::ForgetDialogAnswers();
    const std::string statement = cv::LastObjectCommandStatement();
    EXPECT_NE(statement.find(c.next), std::string::npos) << statement;
  }
}

// The column choices remembered from a Buffer are for its grouping: with the other
// grouping the next run starts from that grouping's defaults (sums for one buffer of all,
// the row's own values for one buffer each).
TEST_F(BufferOptionsDialog, AnotherGroupingStartsTheColumnsAfresh) {
  cv::ForgetObjectCommandOptions();
  cv::ForgetDataAggregationChoices();
  const std::string path = folder_ + "/grouping.txt";
  cvtest::WriteWhole(path,
                     "dialog 1910\nset 4 50\nset 10 on\nok\ndialog 6280\nok\n"
                     "dialog 1910\nset 11 on\nok\ndialog 6280\nok\n"
                     "dialog 1910\nset 10 on\nok\ndialog 6280\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  const struct {
    const char *name, *grouping, *data;
  } runs[] = {{"each", " Group by Rowid", "fips=fips"},
              {"all", "", "fips=sum(fips)"},
              {"each again", " Group by Rowid", "fips=fips"}};
  for (const auto &run : runs) {
    SCOPED_TRACE(run.name);
    EXPECT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
    RunStatement("Run Menu Command 1606");
    const std::string statement = cv::LastObjectCommandStatement();
    RunStatement("Rollback Table states");
    EXPECT_NE(statement.find(run.data), std::string::npos) << statement;
    EXPECT_EQ(statement.find(" Group by Rowid") != std::string::npos, run.grouping[0] != 0) << statement;
  }
  cv::ForgetDialogAnswers();
}

}  // namespace buffer_options_dialog_test
}  // namespace

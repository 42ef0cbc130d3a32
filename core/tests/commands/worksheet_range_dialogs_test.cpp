// File > Open of a worksheet: the range dialog offers each sheet whole, the named ranges
// and another range typed in its own dialog (checked against the file before it is taken);
// the choice and the titles box become the Range and Titles of the Register Table
// statement, and the table opens with those cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands_support.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace worksheet_range_dialogs_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/worksheets/";

class WorksheetRangeDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("ranges");
  }
  void TearDown() override { CloseAll(); }
  std::string CopyBook(const std::string &name, const std::string &as) {
    const std::string to = folder_ + "/" + as;
    cvtest::WriteWhole(to, cvtest::ReadWhole(kData + name));
    return to;
  }
  int Open(const std::string &file, const char *kind,
           const std::vector<std::pair<unsigned, std::vector<cv::FwScriptStep>>> &then) {
    Script(0, {cv::FwValue(1136, kind), cv::FwType(1152, "\"" + file + "\""), cv::FwValue(514, "New Browser"),
               cv::FwPress(1)});
    for (const auto &d : then) Script(d.first, d.second);
    return RunStatement("Run Menu Command 102");
  }
  std::string folder_;
};

TEST_F(WorksheetRangeDialogs, SheetsNamesAndTypedRanges) {
  // A sheet whole, with titles: the sheet's used cells.
  const std::string rivers = CopyBook("cells.xls", "rivers.xls");
  EXPECT_EQ(Open(rivers, "Microsoft Excel",
                 {{2730, {cv::FwValue(4, "Entire sheet Rivers"), cv::FwCheck(6, 1), cv::FwPress(1)}}}),
            1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/rivers.TAB").find("Titles Range \"Rivers\""), std::string::npos);
  EXPECT_EQ(PrintValue("TableInfo(rivers, 8)"), "3");
  EXPECT_EQ(PrintValue("ColumnInfo(rivers, \"COL1\", 1)"), "River");
  RunStatement("Close Table rivers");

  // A named range, no titles.
  const std::string capitals = CopyBook("cells.xls", "capitals.xls");
  EXPECT_EQ(Open(capitals, "Microsoft Excel", {{2730, {cv::FwValue(4, "Capitals"), cv::FwPress(1)}}}), 1);
  EXPECT_EQ(PrintValue("TableInfo(capitals, 8)"), "5");
  RunStatement("Close Table capitals");

  // Another range: one that is not the file's is refused and the dialog stays; a good
  // one is taken.
  const std::string typed = CopyBook("cells.xls", "typed.xls");
  cvtest::TakeShownMessages();
  EXPECT_EQ(Open(typed, "Microsoft Excel",
                 {{2730, {cv::FwValue(4, "Other range..."), cv::FwCheck(6, 1), cv::FwPress(1)}},
                  {2735, {cv::FwType(4, "Points!C1:A3"), cv::FwPress(1), cv::FwType(4, "Points!A1:IQ3"),
                          cv::FwPress(1), cv::FwType(4, "Points!A1:C3"), cv::FwPress(1)}}}),
            1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("Points!C1:A3 is not a range"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Points!A1:IQ3 is not a range"), std::string::npos) << shown;
  EXPECT_EQ(PrintValue("TableInfo(typed, 8)"), "2");
  EXPECT_EQ(PrintValue("ColumnInfo(typed, \"COL3\", 1)"), "Y");
}

TEST_F(WorksheetRangeDialogs, CancelWritesNothing) {
  const std::string book = CopyBook("points.xls", "points.xls");
  EXPECT_EQ(Open(book, "Microsoft Excel", {{2730, {cv::FwPress(2)}}}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/points.TAB"));
  // The whole sheet of a one-sheet workbook is no Range at all.
  EXPECT_EQ(Open(book, "Microsoft Excel", {{2730, {cv::FwCheck(6, 1), cv::FwPress(1)}}}), 1);
  const std::string tab = cvtest::ReadWhole(folder_ + "/points.TAB");
  EXPECT_EQ(tab.find("Range"), std::string::npos) << tab;
  EXPECT_EQ(PrintValue("TableInfo(points, 8)"), "4");
}

// Registered with Interactive, an Excel range shows the columns it found in the column
// definition dialog: Cancel registers nothing (1825); OK registers the columns as
// corrected, and their cells read into the new types.
TEST_F(WorksheetRangeDialogs, InteractiveRegistrationReviewsTheColumns) {
  const std::string book = CopyBook("points.xls", "review.xls");
  const std::string tab = folder_ + "/review.tab";
  const std::string statement = "Register Table \"" + book + "\" Type XLS Titles Interactive Into \"" + tab + "\"";
  unsigned error = 0;
  Script(2670, {cv::FwPress(2)});
  EXPECT_EQ(RunStatement(statement, &error), 0);
  EXPECT_EQ(error, 1825u);
  EXPECT_FALSE(std::filesystem::exists(tab));
  // X becomes Lon; Y becomes a text of 7 characters (a narrowing, confirmed).
  cv::PushScriptedAnswer(0);
  Script(2670, {cv::FwSelect(4, 1), cv::FwType(11, "Lon"), cv::FwSelect(4, 2), cv::FwSelect(12, 0),
                cv::FwType(14, "7"), cv::FwPress(1)});
  ASSERT_EQ(RunStatement(statement), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  const std::string definition = cvtest::ReadWhole(tab);
  EXPECT_NE(definition.find("Lon Float"), std::string::npos) << definition;
  EXPECT_NE(definition.find("Y Char (7)"), std::string::npos) << definition;
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As review"), 1);
  RunStatement("Fetch First From review");
  EXPECT_EQ(PrintValue("review.Lon"), "2.3522");
  EXPECT_EQ(PrintValue("review.Y"), "48.8566");
  RunStatement("Close Table review");
  // Without Interactive nothing is asked.
  ASSERT_EQ(RunStatement("Register Table \"" + book + "\" Type XLS Titles Into \"" + folder_ + "/plain.tab\""), 1);
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/plain.tab").find("X Float"), std::string::npos);
}

// A registered range the workbook no longer has: the open asks (567); Cancel fails as
// before (528), OK runs the range dialog, whose choice opens the table (a range of as
// many columns), and a Cancel there fails too.
TEST_F(WorksheetRangeDialogs, ARegisteredRangeThatIsGoneIsAskedFor) {
  const std::string book = CopyBook("cells.xls", "book.xls");
  const std::string tab = folder_ + "/caps.tab";
  ASSERT_EQ(RunStatement("Register Table \"" + book + "\" Type XLS Range \"Capitals\" Into \"" + tab + "\""), 1)
     ;
  // The workbook is replaced by one without the name.
  cvtest::WriteWhole(book, cvtest::ReadWhole(kData + "points.xls"));
  const std::string open = "Open Table \"" + tab + "\" As caps";
  struct Case {
    int answer;                              // to the question: 0 OK, 1 Cancel
    std::vector<cv::FwScriptStep> dialog;    // the range dialog's steps (none: not opened)
    int result;
    unsigned error;
  } cases[] = {
      {1, {}, 0, 528},
      {0, {cv::FwPress(2)}, 0, 0},
      {0, {cv::FwCheck(6, 1), cv::FwPress(1)}, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer * 10 + static_cast<int>(c.dialog.size()));
    cvtest::TakeShownMessages();
    cv::PushScriptedAnswer(c.answer);
    if (!c.dialog.empty()) Script(2730, c.dialog);
    unsigned error = 0;
    EXPECT_EQ(RunStatement(open, &error), c.result);
    if (c.error) { EXPECT_EQ(error, c.error); }
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find("has no range Capitals any more"), std::string::npos) << shown;
  }
  // Opened over the whole sheet with titles: the four cities.
  EXPECT_EQ(PrintValue("TableInfo(caps, 8)"), "4");
  RunStatement("Fetch First From caps");
  EXPECT_EQ(PrintValue("caps.COL1"), "Paris");
}

}  // namespace worksheet_range_dialogs_test
}  // namespace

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
    return RunText("Run Menu Command 102");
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
  EXPECT_EQ(Eval("TableInfo(rivers, 8)"), "3");
  EXPECT_EQ(Eval("ColumnInfo(rivers, \"COL1\", 1)"), "River");
  RunText("Close Table rivers");

  // A named range, no titles.
  const std::string capitals = CopyBook("cells.xls", "capitals.xls");
  EXPECT_EQ(Open(capitals, "Microsoft Excel", {{2730, {cv::FwValue(4, "Capitals"), cv::FwPress(1)}}}), 1);
  EXPECT_EQ(Eval("TableInfo(capitals, 8)"), "5");
  RunText("Close Table capitals");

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
  EXPECT_EQ(Eval("TableInfo(typed, 8)"), "2");
  EXPECT_EQ(Eval("ColumnInfo(typed, \"COL3\", 1)"), "Y");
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
  EXPECT_EQ(Eval("TableInfo(points, 8)"), "4");
}

}  // namespace worksheet_range_dialogs_test
}  // namespace

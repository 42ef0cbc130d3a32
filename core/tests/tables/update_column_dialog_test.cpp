// The Update Column dialog with scripted answers on copies of the world fixtures: an
// expression over the table itself, an aggregate from another table joined by objects
// (the sums checked against the outside reader's reference table), a Count into a new
// column of a table fixed by the caller, the join dialog when nothing joins by itself,
// and Cancel running nothing. The column names it makes stay valid and unique.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "language/lexer/keywords.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "commands/update_column_dialog.h"

namespace {
namespace update_column_dialog_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/";

class UpdateColumnDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("update_column_dialog");
    cvtest::CopyFixtureTable("world/places", folder);
    cvtest::CopyFixtureTable("world/countries", folder);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ForgetUpdateColumnChoices();
    cvtest::CloseEverything();
  }
  std::string folder;
};

// Column i of the reference table column_update_within.csv (row, n, s, lo, hi, mean).
std::vector<std::string> ReferenceColumn(int i) {
  std::ifstream in(kData + "column_update_within.csv");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> out;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
      cells.push_back(line.substr(at, comma - at));
    cells.push_back(line.substr(at));
    std::string cell = cells.at(static_cast<std::size_t>(i));
    if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
    out.push_back(cell);
  }
  return out;
}

TEST_F(UpdateColumnDialog, AnExpressionOverTheTableItself) {
  std::vector<std::string> doubled;
  for (const std::string &v : cvtest::TableRows("places", {"pop * 2"})) doubled.push_back(v);
  // Combo 4 lists places then countries; the source follows the table (mode 0).
  cv::PushScriptedDialog({6100,
                          {cv::FwSelect(4, 0), cv::FwSelect(5, 2), cv::FwType(9, "pop * 2  "), cv::FwCheck(13, 0),
                           cv::FwPress(1)}});
  std::string column;
  ASSERT_EQ(cv::RunUpdateColumnDialog(nullptr, 0, &column, 0), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(column, "pop");
  EXPECT_EQ(cvtest::TableRows("places", {"pop"}), doubled);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// Assist opens the Expression dialog over the table: what it accepts becomes the value.
TEST_F(UpdateColumnDialog, AssistBuildsTheExpression) {
  std::vector<std::string> tripled;
  for (const std::string &v : cvtest::TableRows("places", {"pop * 3"})) tripled.push_back(v);
  cv::PushScriptedDialog({6100, {cv::FwSelect(4, 0), cv::FwSelect(5, 2), cv::FwPress(10), cv::FwCheck(13, 0),
                                 cv::FwPress(1)}});
  cv::PushScriptedDialog({3570, {cv::FwType(7, "pop * 3"), cv::FwPress(1)}});
  std::string column;
  ASSERT_EQ(cv::RunUpdateColumnDialog(nullptr, 0, &column, 0), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"pop"}), tripled);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

TEST_F(UpdateColumnDialog, AnAggregateFromAnotherTableJoinedByObjects) {
  // countries: its six columns, then the new-column item; Sum of places' pop.
  cv::PushScriptedDialog({6100,
                          {cv::FwSelect(4, 1), cv::FwSelect(6, 0), cv::FwSelect(5, 6), cv::FwSelect(8, 1),
                           cv::FwSelect(11, 1), cv::FwCheck(13, 0), cv::FwPress(1)}});
  std::string column;
  ASSERT_EQ(cv::RunUpdateColumnDialog(nullptr, 0, &column, 0), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(column, "Sumpop");
  const auto sums = cvtest::TableRows("countries", {"Sumpop"});
  const auto want = ReferenceColumn(2);
  ASSERT_EQ(sums.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].empty()) EXPECT_EQ(std::stod("0" + sums[i]), 0.0) << i;
    else EXPECT_NEAR(std::stod(sums[i]), std::stod(want[i]), 0.005) << i;
  }
}

TEST_F(UpdateColumnDialog, CountIntoANewColumnOfAFixedTable) {
  // The fixed table is not offered as a source: places is the only one.
  cv::PushScriptedDialog({6100, {cv::FwSelect(6, 0), cv::FwSelect(8, 6), cv::FwPress(1)}});
  std::string column;
  ASSERT_EQ(cv::RunUpdateColumnDialog("countries", 1, &column, 0), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(column, "Count");
  std::vector<std::string> counts;
  for (const std::string &n : ReferenceColumn(1)) counts.push_back(n.empty() ? "0" : n);
  EXPECT_EQ(cvtest::TableRows("countries", {"Count"}), counts);
  // The new column is temporary until Commit Table writes it into the files.
  EXPECT_EQ(cvtest::ReadWhole(folder + "/countries.tab").find("    Count Integer ;"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Commit Table countries"), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder + "/countries.tab").find("    Count Integer ;"), std::string::npos);
}

// Tables that join neither by an indexed column nor by objects: message 351, then the
// join dialog's answer; Cancel runs nothing and changes no file.
TEST_F(UpdateColumnDialog, TheJoinDialogWhenNothingJoinsByItself) {
  ASSERT_EQ(cvtest::RunText("Create Table xa (a Integer) File \"" + folder + "/xa.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Create Table xb (b Integer, label Char (8)) File \"" + folder + "/xb.tab\""), 1);
  for (const char *s : {"Insert Into xa (a) Values (1)", "Insert Into xa (a) Values (2)",
                        "Insert Into xb (b, label) Values (2, \"two\")", "Insert Into xb (b, label) Values (3, \"three\")",
                        "Commit Table xa", "Commit Table xb"})
    ASSERT_EQ(cvtest::RunText(s), 1) << s << cvtest::FirstErrorText();
  const std::string before = cvtest::ReadWhole(folder + "/xa.dat");
  cv::PushScriptedDialog({6100, {cv::FwSelect(6, 0), cv::FwPress(2)}});
  EXPECT_EQ(cv::RunUpdateColumnDialog("xa", 3, nullptr, 0), 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/xa.dat"), before);
  cvtest::TakeShownMessages();
  // Sources offered for xa: places, countries, xb (the open order).
  cv::PushScriptedDialog({6100, {cv::FwSelect(6, 2), cv::FwSelect(8, 0), cv::FwSelect(11, 1), cv::FwPress(1)}});
  cv::PushScriptedDialog({3660, {cv::FwSelect(6, 0), cv::FwSelect(7, 0), cv::FwPress(1)}});
  std::string column;
  ASSERT_EQ(cv::RunUpdateColumnDialog("xa", 3, &column, 0), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::TakeShownMessages().find("choose how their rows match"), std::string::npos);
  EXPECT_EQ(column, "label");
  EXPECT_EQ(cvtest::TableRows("xa", {"a", "label"}), (std::vector<std::string>{"1|", "2|two"}));
  ASSERT_EQ(cvtest::RunText("Commit Table xa"), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder + "/xa.tab").find("    label Char (8) ;"), std::string::npos);
  EXPECT_EQ(cvtest::TableRows("xa", {"a", "label"}), (std::vector<std::string>{"1|", "2|two"}));
}

TEST(UpdateColumnNames, ChoicesAndNewColumnNames) {
  const struct {
    const char *text;
    int aggregate, proportion;
  } choices[] = {{"Value", 0, 0},       {"Sum", cv::kKwSum, 0}, {"Proportion Avg", cv::kKwAvg, 1},
                 {"count", cv::kKwCount, 0}, {"WtAvg", cv::kKwWtavg, 0}, {"Median", -1, 0}};
  for (const auto &c : choices) {
    int proportion = 9;
    EXPECT_EQ(cv::ParseAggregateChoice(c.text, &proportion), c.aggregate) << c.text;
    EXPECT_EQ(proportion, c.proportion) << c.text;
  }
  EXPECT_EQ(cv::MakeAggregateColumnName(nullptr, cv::kKwSum, 1, "pop"), "ProportionSumpop");
  EXPECT_EQ(cv::MakeAggregateColumnName(nullptr, cv::kKwAvg, 0, "pop * 2 / area"), "Avgpop___2___area");
  const std::string longer = cv::MakeAggregateColumnName(nullptr, cv::kKwWtavg, 1,
                                                         "a_very_long_expression_that_does_not_fit");
  EXPECT_EQ(longer.size(), 31u);
  EXPECT_EQ(longer, "ProportionWtAvga_very_long_expr");
}

TEST_F(UpdateColumnDialog, NewNamesAreUniqueInTheTable) {
  ASSERT_EQ(cvtest::RunText("Alter Table places (Add Sumpop Float, ProportionWtAvga_very_long_expr Float)"), 1)
      << cvtest::FirstErrorText();
  const cv::TableRecord *t = cv::FindTable("places");
  EXPECT_EQ(cv::MakeAggregateColumnName(t, cv::kKwSum, 0, "pop"), "Sumpop_2");
  EXPECT_EQ(cv::MakeAggregateColumnName(t, cv::kKwWtavg, 1, "a_very_long_expression_that_does_not_fit"),
            "ProportionWtAvga_very_long_ex_2");
}

}  // namespace update_column_dialog_test
}  // namespace

// The redistricting dialogs answered as a batch run answers them: New Redistricting
// composes the Create Redistricter statement of the items chosen, and Redistricting
// Options changes the order and the base of the percentages through Set Redistricter.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/rows/row_fetch.h"
#include "redistrict_support.h"
#include "windows/redistrict/redistricter.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace redistrict_dialogs_test {

using redistricttest::BrowserContents;
using redistricttest::RunStatement;

class RedistrictDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    folder_ = cvtest::FreshFolder("redistrict-dialogs");
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As counties"), 1);
    ASSERT_EQ(RunStatement("Map From counties"), 1);
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::EndRedistricter();
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = RunStatement("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  int count_ = 0;
};

std::vector<std::string> ItemTexts() {
  std::vector<std::string> out;
  for (const cv::DistrictItem &item : cv::GetDistrictItems()) {
    switch (item.kind) {
      case cv::kDistrictColumn: out.push_back("district"); break;
      case cv::kDistrictCount: out.push_back("Count"); break;
      case cv::kDistrictSum: out.push_back("Sum(" + item.text + ")"); break;
      case cv::kDistrictPercent: out.push_back("Percent(" + item.text + ")"); break;
      case cv::kDistrictBrush: out.push_back("Brush"); break;
      case cv::kDistrictPen: out.push_back("Pen"); break;
      default: out.push_back("Symbol"); break;
    }
  }
  return out;
}

TEST_F(RedistrictDialogs, NewRedistrictingStartsTheItemsChosen) {
  struct Case {
    std::string answers;
    std::vector<std::string> items;
    bool fromColumn;
  } cases[] = {
      // As offered: the district column, Count and the style of regions.
      {"dialog 1100\nset 11 state_fips\nok\n", {"district", "Count", "Brush"}, true},
      // A sum and a percentage added, Count taken out, the brush moved last; percentages
      // of each district's own total of fips.
      {"dialog 1100\nset 11 state_fips\nset 4 \"Sum(area_sqdeg)\"\npress 6\nset 4 \"Pct(area_sqdeg)\"\npress 6\n"
       "set 5 Count\npress 7\nset 5 Brush\npress 9\npress 9\nset 16 on\nset 17 fips\nok\n",
       {"district", "Sum(area_sqdeg)", "Percent(area_sqdeg)", "Brush"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    ASSERT_EQ(Answer(c.answers, 615), 1);
    ASSERT_NE(cv::GetRedistrictSession(), 0);
    EXPECT_EQ(ItemTexts(), c.items);
    EXPECT_EQ(cv::GetPercentFromColumn(), c.fromColumn);
    EXPECT_EQ(cv::GetRedistrictDistrictColumn(), "state_fips");
    cv::EndRedistricter();
  }
  // Cancelled, nothing starts.
  ASSERT_EQ(Answer("dialog 1100\ncancel\n", 615), 1);
  EXPECT_EQ(cv::GetRedistrictSession(), 0);
}

TEST_F(RedistrictDialogs, OptionsChangeOrderAndPercentages) {
  ASSERT_EQ(RunStatement("Create Redistricter counties By state_fips With Count, Percent(area_sqdeg) "
                    "Percentage From fips Order \"As Created\""),
            1);
  const auto pct = [] { return BrowserContents().rows.at("6")[1]; };
  const double ofBase = pct();
  ASSERT_EQ(Answer("dialog 6760\nset 5 on\nset 10 on\nok\n", 709), 1);
  EXPECT_EQ(cv::GetRedistrictOrder(), cv::kOrderName);
  EXPECT_TRUE(cv::GetPercentFromColumn());
  EXPECT_EQ(BrowserContents().order.front(), "0");
  const double ofColumn = pct();
  EXPECT_NE(ofBase, ofColumn);
  // California's area over all the counties' area.
  ASSERT_EQ(RunStatement("Select Sum(area_sqdeg) From counties Into total NoSelect"), 1);
  ASSERT_EQ(RunStatement("Select Sum(area_sqdeg) From counties Where state_fips = 6 Into ca NoSelect"), 1);
  redistricttest::Bound all("COL1", cv::FindTable("total")), ca("COL1", cv::FindTable("ca"));
  ASSERT_TRUE(cv::FetchRowById(cv::FindTable("total"), 1));
  const double total = all.Number();
  ASSERT_TRUE(cv::FetchRowById(cv::FindTable("ca"), 1));
  // Both taken to the hundredth before they are divided.
  auto hundredths = [](double d) { return std::round(d * 100) / 100; };
  EXPECT_NEAR(ofColumn, hundredths(ca.Number()) * 100 / hundredths(total), 1e-9);
  // Of the base: California's area over the sum of its counties' fips.
  ASSERT_EQ(RunStatement("Select Sum(fips) From counties Where state_fips = 6 Into cabase NoSelect"), 1);
  redistricttest::Bound base("COL1", cv::FindTable("cabase"));
  ASSERT_TRUE(cv::FetchRowById(cv::FindTable("cabase"), 1));
  const double caBase = base.Number();
  ASSERT_TRUE(cv::FetchRowById(cv::FindTable("ca"), 1));
  EXPECT_NEAR(ofBase, hundredths(ca.Number()) * 100 / hundredths(caBase), 1e-12);
  // Back to the base, and the grid off.
  ASSERT_EQ(Answer("dialog 6760\nset 11 on\nset 7 off\nok\n", 709), 1);
  EXPECT_FALSE(cv::GetPercentFromColumn());
  EXPECT_EQ(pct(), ofBase);
  EXPECT_EQ(cv::GetBrowserRecord(cv::GetRedistrictSession())->gridLines, 0);
}

}  // namespace redistrict_dialogs_test
}  // namespace

// The statistics window through Open Window Statistics: the sums and averages of the
// selection's numeric columns, following the selection while shown, its message when
// nothing can be summed, and the copied text.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/edit_box.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "windows/statistics/statistics_window.h"
#include "test_support.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"

namespace {

int StatisticsTestRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

class StatisticsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    folder_ = cvtest::FreshFolder("statistics");
    const std::string path = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(StatisticsTestRun("Open Table \"" + path + "\" As countries"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
  }
  std::string folder_;
};

TEST_F(StatisticsWindow, ShowsTheSumsAndAveragesOfTheSelection) {
  ASSERT_EQ(StatisticsTestRun("Select * From countries Where RowID <= 3"), 1);
  ASSERT_EQ(StatisticsTestRun("Open Window Statistics"), 1);
  cv::FwObject w = cv::GetSingleWindow(cv::kSingleStatistics);
  cv::StatisticsRecord *s = cv::GetStatisticsRecord(w);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cv::IsWindowShown(w), 1);
  EXPECT_EQ(s->rowCount, 3);
  // code, area_deg and parts are the numeric columns.
  ASSERT_EQ(s->names.size(), 3u);
  EXPECT_EQ(s->names[0], "code");
  EXPECT_EQ(s->names[2], "parts");
  // Rows 1 to 3 have the codes 242, 834 and 732.
  EXPECT_DOUBLE_EQ(s->sums[0], 242 + 834 + 732);
  EXPECT_EQ(s->counts[0], 3);
  // The selection grows: the figures follow.
  ASSERT_EQ(StatisticsTestRun("Select * From countries Where RowID <= 4"), 1);
  EXPECT_EQ(s->rowCount, 4);
  const std::string text = cv::StatisticsText(s);
  EXPECT_NE(text.find("Rows selected: 4\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Column\tSum\tAverage\r\n"), std::string::npos) << text;
  // Three heading lines and one line per numeric column.
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 3u + 3u);
  // Closing only hides it; nothing selected, it says so.
  ASSERT_EQ(StatisticsTestRun("Close Window Statistics"), 1);
  EXPECT_EQ(cv::IsWindowShown(w), 0);
  EXPECT_EQ(cv::GetSingleWindow(cv::kSingleStatistics), w);
  ASSERT_EQ(StatisticsTestRun("Select * From countries Where RowID < 0"), 1);
  ASSERT_EQ(StatisticsTestRun("Open Window Statistics"), 1);
  EXPECT_EQ(cv::StatisticsText(s), "No rows are selected.");
  EXPECT_EQ(cv::CopyStatisticsToClipboard(w), 1);
  EXPECT_STREQ(cv::GetClipboardText(), "No rows are selected.");
}

}  // namespace

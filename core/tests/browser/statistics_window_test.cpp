// The statistics window through Open Window Statistics: the sums and averages of the
// selection's numeric columns, following the selection while shown, its message when
// nothing can be summed, and the copied text.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "windows/registry/window_scrolling.h"
#include "platform/graphics/graphics.h"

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

// Figures taller than the window (three numeric columns in a window made 88 pixels high)
// scroll by its vertical bar as the user works it (the @scroll lines and the desktop's bar
// reach the window the same way): a line, a page, the thumb past the end, back to the top.
// Scrolled to the end, the rule that closes the last row shows at the foot of the picture.
TEST_F(StatisticsWindow, FiguresTallerThanTheWindowScrollByItsBar) {
  ASSERT_EQ(StatisticsTestRun("Select * From countries Where RowID <= 3"), 1);
  ASSERT_EQ(StatisticsTestRun("Open Window Statistics"), 1);
  cv::FwObject w = cv::GetSingleWindow(cv::kSingleStatistics);
  cv::StatisticsRecord *s = cv::GetStatisticsRecord(w);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->names.size(), 3u);
  const int view = s->common.viewHeight, last = s->common.contentHeight - view;
  ASSERT_GT(view, 0);
  ASSERT_GT(last, 0) << s->common.contentHeight;
  const struct {
    int action, position, expected;
  } steps[] = {
      {2, 0, std::min(last, view / 5)},   // the lower arrow
      {1, 0, 0},                          // the upper arrow
      {4, 0, std::min(last, view * 9 / 10)},
      {5, 65535, last},                   // the thumb past the end stops there
      {3, 0, std::max(0, last - view * 9 / 10)},
      {5, last, last},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.action);
    ASSERT_EQ(cv::DeliverScrollBarAction(w, 1, step.action, step.position), 1);
    EXPECT_EQ(s->common.scrollY, step.expected);
  }
  cv::UpdateWindowNow(w);
  cv::FwObject picture = cv::GetOffscreenTarget(w);
  ASSERT_NE(picture, 0);
  int width = 0, height = 0;
  cv::GetDrawTargetSize(picture, &width, &height);
  ASSERT_GE(height, view);
  // The closing rule, two pixels of black across the table, ends at the view's foot.
  int ink = 0;
  for (int x = 0; x < std::min(width, s->common.contentWidth); ++x)
    if ((cv::GetDrawPixel(picture, x, view - 1) & 0xFFFFFF) == 0) ++ink;
  EXPECT_GT(ink, s->common.contentWidth / 2);
  // The message of an empty selection fits: the figures scroll back and stay.
  ASSERT_EQ(StatisticsTestRun("Select * From countries Where RowID < 0"), 1);
  EXPECT_EQ(s->common.scrollY, 0);
  EXPECT_LE(s->common.contentHeight, s->common.viewHeight);
  EXPECT_EQ(cv::DeliverScrollBarAction(w, 1, 2, 0), 1);
  EXPECT_EQ(s->common.scrollY, 0);
}

}  // namespace

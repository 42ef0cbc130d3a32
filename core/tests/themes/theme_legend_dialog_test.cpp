// The theme legend settings dialog answered by scripts: OK stores the edited title and
// range labels (trimmed) into the theme, Cancel leaves the theme as it was, and the record
// count text follows the selected range's own count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "themes/theme_legend_dialog.h"
#include "themes/theme_record.h"

namespace {

constexpr unsigned kThemeLegendDlg = 6030;

// Each test builds its own theme, so edits made by one dialog run can't reach another test. Bin 0
// holds "all others" and bins 1 to 3 hold the values, which is why the loops start at different
// indexes.
struct LegendDialogTestHolder {
  cv::ThemeRecord *theme = nullptr;
  LegendDialogTestHolder() {
    theme = cv::NewValuesTheme();
    EXPECT_TRUE(cv::ResizeThemeBins(theme, 3));
    const char *values[] = {"north", "south", "west"};
    for (int i = 1; i <= 3; ++i) {
      cv::SetBinText(theme, i, values[i - 1]);
      cv::SetThemeRangeLabel(theme, i, values[i - 1], 0);
    }
    for (int i = 0; i <= 3; ++i) cv::SetBinShown(theme, i, 1);
    cv::SetThemeRangeLabel(theme, 0, "all others", 0);
    // The trailing 0 stores the title as not explicit. The OK test expects that flag to turn to 1
    // and the Cancel test expects it to stay 0.
    cv::SetLegendTitle(theme, "Regions", 0);
  }
  ~LegendDialogTestHolder() {
    // Drops a script that no dialog took, so it can't answer a dialog opened by a later test.
    cv::ClearScriptedDialogs();
    cv::FreeThemeHandle(&theme);
  }
  // The script is queued before the call because the dialog takes its answers from that queue
  // while it runs. The result is 1 when the steps end with press 1 (OK) and 0 with press 2
  // (Cancel).
  int Run(const std::vector<cv::FwScriptStep> &steps) {
    cv::FwDialogScript script{kThemeLegendDlg, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    const int result = cv::RunThemeLegendDialog(theme, false);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    return result;
  }
};

TEST(ThemeLegendDialog, OkStoresTheEditedTitleAndLabels) {
  LegendDialogTestHolder h;
  // The dialog's list is picked by legend position but labels are stored by bin, so row 1 has to
  // be mapped to its bin before checking.
  const int bin = cv::LegendPositionToRange(h.theme, 1);
  ASSERT_GE(bin, 0);
  // Row 1 is selected before box 13 and check 15 are worked, since those two act on the selected
  // range.
  ASSERT_EQ(h.Run({cv::FwType(5, "Sales regions"), cv::FwSelect(12, 1), cv::FwType(13, "  Renamed  "),
                   cv::FwCheck(15, 0), cv::FwCheck(10, 1), cv::FwPress(1)}),
            1);
  int explicitTitle = 0;
  EXPECT_STREQ(cv::GetLegendTitle(h.theme, &explicitTitle), "Sales regions");
  EXPECT_EQ(explicitTitle, 1);
  int userSet = 0;
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, bin, &userSet), "Renamed");
  EXPECT_EQ(userSet, 1);
  EXPECT_FALSE(cv::GetBinShown(h.theme, bin));
  EXPECT_TRUE(cv::GetLegendCount(h.theme));
  // The other ranges keep their labels.
  const char *values[] = {"north", "south", "west"};
  for (int i = 1; i <= 3; ++i)
    if (i != bin) { EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, i, nullptr), values[i - 1]) << i; }
}

TEST(ThemeLegendDialog, CancelLeavesTheThemeAsItWas) {
  LegendDialogTestHolder h;
  const int bin = cv::LegendPositionToRange(h.theme, 1);
  const std::string before = cv::GetThemeRangeLabel(h.theme, bin, nullptr);
  EXPECT_EQ(h.Run({cv::FwType(5, "Changed"), cv::FwSelect(12, 1), cv::FwType(13, "Other"), cv::FwCheck(15, 0),
                   cv::FwPress(2)}),
            0);
  // Starts at the opposite of the expected 0, so the check passes only if the call writes it.
  int explicitTitle = 1;
  EXPECT_STREQ(cv::GetLegendTitle(h.theme, &explicitTitle), "Regions");
  EXPECT_EQ(explicitTitle, 0);
  EXPECT_EQ(cv::GetThemeRangeLabel(h.theme, bin, nullptr), before);
  EXPECT_TRUE(cv::GetBinShown(h.theme, bin));
}

TEST(ThemeLegendDialog, TheCountTextFollowsTheSelectedRange) {
  LegendDialogTestHolder h;
  struct Case {
    int othersCount, selectedCount;
    // The first two cases give bin 0 and bin 2 different counts: with 1 and 5, text read from bin
    // 0 would say "1 record" instead of "5 records". Zero takes the plural.
    const char *text;
  } cases[] = {{1, 5, "5 records"}, {5, 1, "1 record"}, {1, 1, "1 record"}, {0, 0, "0 records"}};
  for (const Case &c : cases) {
    h.theme->bins[0].rowCount = c.othersCount;
    h.theme->bins[2].rowCount = c.selectedCount;
    EXPECT_EQ(cv::LegendCountText(h.theme, 2), c.text) << c.othersCount << " " << c.selectedCount;
  }
}

}  // namespace

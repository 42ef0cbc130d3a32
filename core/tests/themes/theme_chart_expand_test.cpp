// The chart styles dialogs' advanced controls: the More/Less button hides and shows them,
// the choice holds for the next dialog of either kind, and values set while they were
// shown are kept when they are hidden before OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {

int ChartExpandRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

class ChartStylesExpand : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    cv::SetChartStylesExpanded(true);
    ASSERT_EQ(ChartExpandRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
    ASSERT_EQ(ChartExpandRun("Map From states"), 1);
  }
  void TearDown() override {
    cv::SetChartStylesExpanded(true);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::ThemeRecord *Shade(const std::string &clauses) {
    cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
    if (cv::GetMapLayer(map, 0)->theme) { EXPECT_EQ(ChartExpandRun("Remove Map Layer 1"), 1); }
    EXPECT_EQ(ChartExpandRun("Shade 1 With area_sqdeg, fips " + clauses), 1);
    cv::LayerRecord *layer = cv::GetMapLayer(map, 0);
    return layer ? layer->theme : nullptr;
  }
  // Runs the dialog with a strict script on a copy; the copy's position after it, or -1
  // when the dialog did not accept.
  int Run(cv::ThemeRecord *theme, unsigned dialog, const std::vector<cv::FwScriptStep> &steps, int *h) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(theme);
    EXPECT_NE(copy, nullptr);
    cv::FwDialogScript script{dialog, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    const int ok = cv::RunChartStylesDialog(copy);
    int v = 0;
    cv::GetChartPosition(copy, h, &v);
    cv::FreeThemeHandle(&copy);
    cv::ClearScriptedDialogs();
    return ok;
  }
};

TEST_F(ChartStylesExpand, LessHidesTheAdvancedControlsUntilMore) {
  cv::ThemeRecord *bar = Shade("Bar Max Size 1 Units \"in\" At Value 7 Width 0.2 Units \"in\" Position Left Center");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->themeType, cv::kThemeBar);
  int h = 0;
  // Shown: the position button is there to press; Less then hides it, and OK keeps it.
  EXPECT_EQ(Run(bar, 6060, {cv::FwValue(25, "on"), cv::FwPress(17), cv::FwPress(1)}, &h), 1);
  EXPECT_EQ(h, 2);   // right
  // The next dialog opens with them hidden: pressing a position is refused (the strict
  // script cancels the dialog).
  EXPECT_EQ(Run(bar, 6060, {cv::FwValue(25, "on"), cv::FwPress(1)}, &h), 0);
  EXPECT_EQ(Run(bar, 6060, {cv::FwPress(1)}, &h), 1);
  // The pie dialog follows the same choice; More shows them again.
  cv::ThemeRecord *pie = Shade("Pie Angle 45 Max Size 1 Units \"in\" At Value 500 Position Left Center");
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(Run(pie, 6590, {cv::FwType(26, "90"), cv::FwPress(1)}, &h), 0);
  EXPECT_EQ(Run(pie, 6590, {cv::FwPress(15), cv::FwValue(19, "on"), cv::FwPress(1)}, &h), 1);
  EXPECT_EQ(h, 2);
  bar = Shade("Bar Max Size 1 Units \"in\" At Value 7 Width 0.2 Units \"in\" Position Left Center");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Run(bar, 6060, {cv::FwValue(25, "on"), cv::FwPress(1)}, &h), 1);
}

}  // namespace

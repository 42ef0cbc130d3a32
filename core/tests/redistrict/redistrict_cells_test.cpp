// The district browser's cells as a user works them: a name typed over a district's name
// cell renames the district (its counties, its row and its theme value follow; the
// unassigned district and a name taken are refused), a district added from the menu opens
// its name cell, a press on a style cell opens the
// picker on the district's own style and gives the district what is chosen, counts are
// not edited; and a redistricter of the unassigned district alone sets its theme again to
// the value no row holds, with the theme's own default style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/fw_dialogs.h"
#include "redistrict_support.h"
#include "windows/redistrict/redistricter.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_bins.h"
#include "themes/theme_record.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace {
namespace redistrict_cells_test {

using redistricttest::BrowserContents;
using redistricttest::ExpectBrowserMatches;
using redistricttest::RunStatement;

const cv::ThemeRecord *DistrictTheme() {
  cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetRedistrictMap());
  for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i) {
    const cv::LayerRecord *layer = cv::GetMapLayer(map, i);
    if (cv::IsRedistrictThemeLayer(layer)) return layer->theme;
  }
  return nullptr;
}

// The brush the district theme gives a district value (its bin's; none: the default bin's).
cv::BrushStyle DistrictBrush(int value, bool *ownBin = nullptr) {
  const cv::ThemeRecord *t = DistrictTheme();
  EXPECT_NE(t, nullptr);
  if (!t) return cv::BrushStyle{};
  cv::Value v{};
  cv::SetValueFromDouble(value, cv::kTagInteger, &v);
  const std::int32_t bin = cv::FindThemeRange(t->bins, t->rangeCount, &v, 1);
  cv::FreeValue(&v);
  if (ownBin) *ownBin = bin > 0;
  return t->bins[bin > 0 ? bin : 0].styles.brush;
}

void Mouse(cv::FwObject window, int x, int y) {
  for (std::uint32_t code : {cv::kEvMouseDown, cv::kEvMouseUp}) {
    cv::WindowEvent e{};
    e.code = code;
    e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
    cv::DispatchWindowEvent(window, &e);
  }
}

void Type(cv::FwObject window, const std::string &text) {
  for (unsigned char c : text + "\r") {
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = c;
    cv::DispatchWindowEvent(window, &e);
  }
}

class RedistrictCells : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    folder_ = cvtest::FreshFolder("redistrict-cells");
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As counties"), 1);
    ASSERT_EQ(RunStatement("Map From counties"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::EndRedistricter();
    cv::CloseAllAppWindows();
    RunStatement("Rollback Table counties");
    RunStatement("Close All");
    cv::ClearErrors();
  }
  void Create() {
    ASSERT_EQ(RunStatement("Create Redistricter counties By state_fips With Count, Sum(area_sqdeg), "
                      "Percent(area_sqdeg), Brush Order \"Alphabetical\""),
              1);
    window_ = cv::GetRedistrictSession();
    b_ = cv::GetBrowserRecord(window_);
    ASSERT_NE(b_, nullptr);
  }
  // Presses the cell of a district's line in a browser column (scrolled into view first).
  void Press(const std::string &district, int column) {
    const std::vector<std::string> order = BrowserContents().order;
    const auto at = std::find(order.begin(), order.end(), district);
    ASSERT_NE(at, order.end()) << district;
    const int line = static_cast<int>(at - order.begin()) + 1;
    cv::ScrollBrowserTo(window_, b_, column, line);
    ASSERT_LE(column, b_->lastColumn) << "column " << column << " out of view";
    const int index = column - b_->firstColumn;
    const int x = static_cast<int>((b_->columnX[static_cast<std::size_t>(index)] +
                                    b_->columnX[static_cast<std::size_t>(index) + 1]) /
                                   2);
    const int y = b_->grid.y1 + static_cast<int>((line - b_->firstRow + 0.5) * b_->rowHeight);
    Mouse(window_, x, y);
  }
  std::string Target() const {
    return cv::GetDistricts()[static_cast<std::size_t>(cv::GetTargetDistrict() - 1)].name;
  }
  std::string folder_;
  cv::FwObject window_ = 0;
  cv::BrowserRecord *b_ = nullptr;
};

TEST_F(RedistrictCells, ANameTypedInItsCellRenamesTheDistrict) {
  Create();
  bool own = false;
  const std::uint32_t colour = DistrictBrush(12, &own).foreColor;
  ASSERT_TRUE(own);
  Press("12", 0);
  EXPECT_EQ(Target(), "12");
  ASSERT_TRUE(cv::IsCellEditOpen(b_));
  EXPECT_EQ(b_->editText, "12");
  Type(window_, "77");
  EXPECT_FALSE(cv::IsCellEditOpen(b_));
  EXPECT_EQ(cv::FindDistrictByName("12"), 0);
  ASSERT_NE(cv::FindDistrictByName("77"), 0);
  EXPECT_EQ(Target(), "77");
  // The counties of the district carry its new name, and its theme value its colour.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 12 Into gone NoSelect"), 1);
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 77 Into renamed NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("gone")), 0);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("renamed")), 67);
  EXPECT_EQ(DistrictBrush(77, &own).foreColor, colour);
  EXPECT_TRUE(own);
  ExpectBrowserMatches("renamed in its cell");

  // Refused: the name of another district (the edit closes, nothing changes), and any new
  // name of the unassigned district.
  Press("77", 0);
  Type(window_, "13");
  cv::ClearErrors();
  EXPECT_NE(cv::FindDistrictByName("77"), 0);
  EXPECT_NE(cv::FindDistrictByName("13"), 0);
  Press("0", 0);
  Type(window_, "3");
  cv::ClearErrors();
  EXPECT_NE(cv::FindDistrictByName("0"), 0);
  EXPECT_EQ(cv::FindDistrictByName("3"), 0);
  ExpectBrowserMatches("refused renames");
  // A count is not edited by hand.
  Press("13", 1);
  EXPECT_FALSE(cv::IsCellEditOpen(b_));
  EXPECT_EQ(Target(), "13");
}

TEST_F(RedistrictCells, ADistrictAddedFromTheMenuIsNamedInItsCell) {
  Create();
  const std::size_t before = cv::GetDistricts().size();
  ASSERT_EQ(RunStatement("Run Menu Command 707"), 1);
  ASSERT_EQ(cv::GetDistricts().size(), before + 1);
  ASSERT_TRUE(cv::IsCellEditOpen(b_));
  EXPECT_EQ(b_->editText, cv::GetDistricts().back().name);
  Type(window_, "88");
  EXPECT_FALSE(cv::IsCellEditOpen(b_));
  EXPECT_EQ(cv::GetDistricts().back().name, "88");
  bool own = false;
  DistrictBrush(88, &own);
  EXPECT_TRUE(own);
  ExpectBrowserMatches("added and named");
}

TEST_F(RedistrictCells, AStyleCellOpensThePickerOnTheDistrictsStyle) {
  Create();
  const cv::BrushStyle before = DistrictBrush(12);
  // OK at once: the picker showed the district's own brush, which it keeps.
  cv::PushScriptedDialog({cv::kFillStyleDialogId, {cv::FwPress(1)}});
  Press("12", 4);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(cv::IsCellEditOpen(b_));
  const cv::BrushStyle kept = DistrictBrush(12);
  EXPECT_EQ(kept.foreColor, before.foreColor);
  EXPECT_EQ(kept.pattern, before.pattern);
  // Cancelled: nothing changes; the background turned off: the district's brush has none.
  cv::PushScriptedDialog({cv::kFillStyleDialogId, {cv::FwPress(2)}});
  Press("12", 4);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::PushScriptedDialog({cv::kFillStyleDialogId, {cv::FwCheck(12, 0), cv::FwPress(1)}});
  Press("13", 4);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(DistrictBrush(13).transparent, 1);
  EXPECT_EQ(DistrictBrush(12).transparent, before.transparent);
}

TEST_F(RedistrictCells, TheUnassignedDistrictAloneTakesTheThemesDefaultStyle) {
  ASSERT_EQ(RunStatement("Update counties Set state_fips = 0"), 1);
  Create();
  ASSERT_EQ(cv::GetDistricts().size(), 1u);
  const cv::ThemeRecord *t = DistrictTheme();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rangeCount, 1);
  // The one value no row holds.
  bool own = false;
  DistrictBrush(9999, &own);
  EXPECT_TRUE(own);
  // The counties are drawn in the theme's default style, not the blank white of the
  // creation's Default clause: what a values theme of 9999 alone gives it.
  const cv::BrushStyle unassigned = t->bins[0].styles.brush;
  ASSERT_EQ(RunStatement("Map From counties"), 1);
  cv::FwObject other = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_EQ(RunStatement("Shade Window " + std::to_string(static_cast<long long>(other)) +
                    " 1 With state_fips Values 9999"),
            1);
  const cv::MapWindowRecord *map = cv::GetMapRecord(other);
  const cv::LayerRecord *plain = nullptr;
  for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i)
    if (cv::IsThemeLayer(cv::GetMapLayer(map, i))) plain = cv::GetMapLayer(map, i);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(unassigned.foreColor, plain->theme->bins[0].styles.brush.foreColor);
  EXPECT_EQ(unassigned.pattern, plain->theme->bins[0].styles.brush.pattern);
  EXPECT_FALSE(unassigned.foreColor == 0xFFFFFFu && unassigned.backColor == 0xFFFFFFu && unassigned.pattern == 2);
}

// The grid ends at the last district listed: a district added or removed while the end of
// the list is on show leaves no empty line under it, and none missing.
TEST_F(RedistrictCells, TheGridFollowsDistrictsAddedAndRemoved) {
  Create();
  struct Step {
    const char *statement;
    int change;  // of the number of lines
  };
  const Step steps[] = {
      {"Set Redistricter Redistricting Add 90", 1},
      {"Set Redistricter Redistricting Add 91", 1},
      {"Set Redistricter Redistricting Remove 91", -1},
      {"Run Menu Command 708", -1},  // the target: 90, made so below
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.statement);
    cv::ScrollBrowserTo(window_, b_, 0, b_->rowCount);
    ASSERT_EQ(b_->lastRow, b_->rowCount);
    const std::int32_t before = b_->rowCount;
    if (std::string(step.statement) == "Run Menu Command 708") {
      ASSERT_TRUE(cv::SetTargetDistrict(cv::FindDistrictByName("90")));
    }
    ASSERT_EQ(RunStatement(step.statement), 1);
    cvtest::TakeShownMessages();
    EXPECT_EQ(b_->rowCount, before + step.change);
    EXPECT_EQ(b_->lastRow, b_->rowCount);
    const int shown = b_->lastRow - b_->firstRow + 1;
    EXPECT_EQ(b_->grid.y2, b_->grid.y1 + static_cast<int>(shown * b_->rowHeight));
  }
  ExpectBrowserMatches("added and removed");
}

}  // namespace redistrict_cells_test
}  // namespace

// Settings carried from one theme onto another of the same kind, the unit context that
// keeps chart sizes in step with the map's zoom, and the chart size a pie starts from.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace {

// Returns the interpreter's result, 1 for a statement that ran. The error stack is emptied before
// and after, so a failed statement leaves no entries behind for the next one.
int TransferRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

// The index counts from 0 at the top of the front map, while Shade statements count layers from 1:
// index 0 is layer 1. Null when there is no such layer or the layer carries no theme, as the base
// does.
cv::ThemeRecord *TransferTheme(int index) {
  cv::LayerRecord *layer = cv::GetMapLayer(cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap)), index);
  return layer ? layer->theme : nullptr;
}

// Each test starts from a map with the single layer countries. Every theme made goes above that
// base and pushes it down by one, which is why successive Shade statements name layers 1, 2, 3 and
// 4.
class ThemeSettingsTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    // The resolution is fixed because chart sizes in pixels are checked against it.
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    ASSERT_EQ(TransferRun("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\""), 1);
    ASSERT_EQ(TransferRun("Map From countries"), 1);
  }
  void TearDown() override {
    // The zoom test changes the paper unit, which closing windows and tables is not relied on to
    // undo; left at centimetres it could alter the default sizes in later tests.
    TransferRun("Set Paper Units \"in\"");
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

// A template of six ranges on a theme of four: six ranges with the template's styles and,
// custom as the template is, its bounds.
TEST_F(ThemeSettingsTransfer, RangesTakeTheTemplatesCountStylesAndBounds) {
  ASSERT_EQ(TransferRun("Shade 1 With area_deg Ranges 0 : 1 Brush (2, 255, 0), 1 : 2 Brush (2, 65280, 0), "
                        "2 : 3 Brush (2, 16711680, 0), 3 : 4 Brush (2, 65535, 0), 4 : 5 Brush (2, 16776960, 0), "
                        "5 : 6 Brush (2, 16711935, 0)"),
            1);
  // The newer ranges go on top, so the four-range target is at index 0 and the six-range template
  // at index 1.
  ASSERT_EQ(TransferRun("Shade 2 With area_deg Ranges 0 : 10 Brush (2, 0, 0), 10 : 20, 20 : 30, 30 : 40"), 1);
  cv::ThemeRecord *to = TransferTheme(0);
  const cv::ThemeRecord *from = TransferTheme(1);
  ASSERT_NE(to, nullptr);
  ASSERT_NE(from, nullptr);
  ASSERT_EQ(to->rangeCount, 4);
  ASSERT_EQ(from->rangeCount, 6);
  ASSERT_EQ(cv::ApplyThemeSettings(to, from), 1);
  ASSERT_EQ(to->rangeCount, 6);
  // Bins are used from 1: bin i must hold the template's i - 1 to i, so bin 1 ends at 1 and not at
  // the target's old 10.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(to->bins[i].styles.brush.foreColor, from->bins[i].styles.brush.foreColor) << i;
    // No expected bound is -1, so a conversion that writes nothing fails the checks.
    double lo = -1, hi = -1;
    cv::ValueToDouble(&to->bins[i].maxValue, &hi);
    cv::ValueToDouble(&to->bins[i].minValue, &lo);
    EXPECT_EQ(lo, i - 1);
    EXPECT_EQ(hi, i);
  }
  // Another kind is refused.
  ASSERT_EQ(TransferRun("Shade 3 With area_deg Pie Max Size 1"), 1);
  // The pie now stands at index 0, so a ranges record is offered to a pie.
  EXPECT_EQ(cv::ApplyThemeSettings(TransferTheme(0), to), 0);
}

TEST_F(ThemeSettingsTransfer, ChartsAndDotsTakeTheirSettings) {
  ASSERT_EQ(TransferRun("Shade 1 With area_deg, parts Pie Angle 30 Counter Max Size 2 Units \"cm\" "
                        "Border Pen (1, 2, 255) Position Left Above Style Brush (2, 255, 0), Brush (2, 65280, 0)"),
            1);
  // The target differs from the template in expression count (one against two) and in size unit.
  ASSERT_EQ(TransferRun("Shade 2 With area_deg Pie Max Size 1 Units \"in\""), 1);
  cv::ThemeRecord *to = TransferTheme(0);
  const cv::ThemeRecord *from = TransferTheme(1);
  ASSERT_EQ(cv::ApplyThemeSettings(to, from), 1);
  EXPECT_EQ(to->pieAngle, 30);
  EXPECT_FALSE(to->chartFlags & cv::kChartClockwise);
  EXPECT_EQ(to->chartFlags & 0xF, 1u | (1u << 2));
  EXPECT_EQ(to->chartBorderPen.color, 255u);
  EXPECT_EQ(to->exprs[0].brush.foreColor, 255u) << "only as many brushes as the target has expressions";
  EXPECT_EQ(to->exprCount, 1);
  // 2 cm / 2.54 = 0.787 in, and at 96 pixels to the inch that is 75.6, rounded to 76.
  EXPECT_NEAR(to->chartMaxSize, 2 / 2.54, 1e-9) << "converted into the target's size unit";
  EXPECT_EQ(to->maxSizePixels, 76);
  ASSERT_EQ(TransferRun("Shade 3 With area_deg Density 5 Circle Width 4 Color 255"), 1);
  ASSERT_EQ(TransferRun("Shade 4 With area_deg Density 9 : 1"), 1);
  // Each density layer stacks above the older one, below the pies.
  to = TransferTheme(2);
  ASSERT_EQ(to->themeType, cv::kThemeDensity);
  // Two pies hold indexes 0 and 1, the newer density theme 2 and the older 3, so the circle
  // settings go onto the theme with dot value 9.
  ASSERT_EQ(cv::ApplyThemeSettings(to, TransferTheme(3)), 1);
  EXPECT_EQ(to->dotShape, 0);
  EXPECT_EQ(to->dotSize, 4u);
  EXPECT_EQ(to->dotColor, 255u);
  EXPECT_EQ(to->dotValue, 9) << "the dot value is the theme's own";
}

// Zooming in to half the width doubles chart sizes; a pie made while the paper unit is the
// centimetre starts at 2 cm.
TEST_F(ThemeSettingsTransfer, UnitContextFollowsTheZoom) {
  ASSERT_EQ(TransferRun("Set Paper Units \"cm\""), 1);
  ASSERT_EQ(TransferRun("Shade 1 With area_deg, parts Bar Max Size 2 Units \"cm\" Width 0.5 Units \"cm\""), 1);
  ASSERT_EQ(TransferRun("Shade 2 With area_deg Pie"), 1);
  cv::ThemeRecord *pie = TransferTheme(0);
  ASSERT_EQ(pie->themeType, cv::kThemePie);
  // The Shade statement gave no size, so both size and unit come from the paper unit set above.
  EXPECT_EQ(pie->chartMaxSize, 2);
  EXPECT_EQ(pie->sizeUnit, 6);
  cv::ThemeRecord *bar = TransferTheme(1);
  ASSERT_EQ(bar->themeType, cv::kThemeBar);
  cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
  cv::ThemeUnitContext context{};
  cv::GetMapUnitContext(map, &context);
  // The baseline sizes are read only after the bar has been given the map's present context, so
  // the halving below is the only change measured.
  cv::SetThemeUnitContext(&context, bar);
  const double size = bar->chartMaxSize, width = bar->barWidth;
  context.refValue /= 2;
  cv::SetThemeUnitContext(&context, bar);
  EXPECT_DOUBLE_EQ(bar->chartMaxSize, 2 * size);
  EXPECT_DOUBLE_EQ(bar->barWidth, 2 * width);
  // The same zoom in another unit changes nothing.
  cv::ThemeUnitContext km = context;
  km.refUnit = cv::kUnitKilometer;
  // The halved reference length is restated in kilometres: another number for the same distance.
  // Comparing raw numbers without their units would rescale the bar here. The check allows a
  // tolerance for rounding in the conversion.
  cv::ConvertUnits(&km.refValue, cv::kUnitKilometer, context.refValue, context.refUnit);
  cv::SetThemeUnitContext(&km, bar);
  EXPECT_NEAR(bar->chartMaxSize, 2 * size, 1e-9);
}

}  // namespace

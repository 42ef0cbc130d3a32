// The selection stays marked on a map whose layer a theme restyles: the rows stay selected
// when the Map menu's wizard makes the theme, and the selection's hatch shows over the
// theme's fills, even over a fill of the hatch's own red (there the marks invert the
// pixels beneath).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "settings/default_directories.h"
#include "statement_support.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

namespace {

using cvtest::PrintValue;
using cvtest::RunStatement;

constexpr std::uint32_t kRed = 0xFF0000, kCyan = 0x00FFFF;

long CountColour(cv::FwObject target, std::uint32_t colour) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += (cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) == colour;
  return n;
}

class ThemeSelectionHighlight : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    const std::string folder = cvtest::FreshFolder("theme-selection-highlight");
    const std::string path = cvtest::CopyFixtureTable("us/states", folder);
    ASSERT_EQ(RunStatement("Open Table \"" + path + "\""), 1);
    ASSERT_EQ(RunStatement("Map From states"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::FwObject Map() { return cv::GetTopWindowOfType(cv::kWinMap); }
  // The window's picture as a paint leaves it.
  cv::FwObject Painted() {
    cv::PaintMapWindow(Map());
    return cv::GetOffscreenTarget(Map());
  }
};

// The wizard (ranges of area_sqdeg) leaves Texas selected, and the map draws its hatch
// over the theme as before it.
TEST_F(ThemeSelectionHighlight, TheSelectionOutlivesTheWizardsThemeAndStaysDrawn) {
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
  const long before = CountColour(Painted(), kRed);
  ASSERT_GT(before, 100);
  cv::PushScriptedDialog(cv::FwDialogScript{5050, {cv::FwValue(8, "on"), cv::FwPress(5)}});
  cv::PushScriptedDialog(cv::FwDialogScript{5060, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}});
  cv::PushScriptedDialog(cv::FwDialogScript{5080, {cv::FwPress(1)}});
  ASSERT_EQ(RunStatement("Run Menu Command 307"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::LayerRecord *top = cv::GetMapLayer(cv::GetMapRecord(Map()), 0);
  ASSERT_TRUE(top && top->theme) << "the wizard made no theme layer";
  EXPECT_EQ(PrintValue("SelectionInfo(1)"), "states");
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), "1");
  EXPECT_GE(CountColour(Painted(), kRed), before * 9 / 10);
}

// Ranges filled in the hatch's own red, in another colour, and in a red a little off: the
// marks show on each, in red where they stand out and inverted where they would not.
TEST_F(ThemeSelectionHighlight, TheHatchShowsOverAnyFill) {
  const struct {
    std::uint32_t fill;
    bool inverted;  // the marks drawn in the fill's inverse rather than in red
  } cases[] = {{kRed, true}, {0xF02020, true}, {0xFFFF00, false}, {0x0000FF, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fill);
    const std::string brush = "Brush (2, " + std::to_string(c.fill) + ", 16777215)";
    ASSERT_EQ(RunStatement("Select * From states Where name = \"Nowhere\""), 1);
    // Every state in one range of the one fill.
    ASSERT_EQ(RunStatement("Shade 1 With area_sqdeg Ranges 0 : 100000 " + brush), 1);
    const std::uint32_t inverse = ~c.fill & 0xFFFFFFu;
    const long unmarked = CountColour(Painted(), inverse);
    ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
    cv::FwObject picture = Painted();
    if (c.inverted) {
      EXPECT_GT(CountColour(picture, inverse) - unmarked, 100) << "no marks over the fill";
    } else {
      EXPECT_GT(CountColour(picture, kRed), 100) << "no red marks";
      EXPECT_EQ(CountColour(picture, inverse), unmarked) << "marks inverted over a fill they show on";
    }
    ASSERT_EQ(RunStatement("Remove Map Layer 1"), 1);
  }
}

}  // namespace

// Raster display settings: defaults and accessors on a missing record, the layer display
// clause in its two forms, the image reprojection clause, and Set Map Layer's image clauses
// on a layer that is not an image.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window_writer.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "test_support.h"

namespace {
namespace raster_display_settings_test {

// Null is an accepted record here. The getters answer with the neutral values, the setter returns
// without effect, and the init and copy calls report 0. The text is seeded first to show that a
// refused build leaves the caller's string as it was instead of emptying it.
TEST(RasterDisplaySettingsTest, AMissingRecordGivesTheDefaults) {
  EXPECT_EQ(cv::GetRasterBrightness(nullptr), 50);
  EXPECT_EQ(cv::GetRasterContrast(nullptr), 50);
  EXPECT_EQ(cv::GetRasterAlpha(nullptr), 255);
  EXPECT_EQ(cv::GetRasterTransparencyFlag(nullptr), 0);
  cv::SetRasterBrightness(nullptr, 10);  // nothing to set, nothing happens
  std::string text = "unchanged";
  EXPECT_FALSE(cv::BuildRasterDisplayClause(nullptr, 0, &text));
  EXPECT_EQ(text, "unchanged");
  cv::RasterDisplaySettings s;
  EXPECT_EQ(cv::InitRasterDisplaySettings(&s, nullptr), 0);
  EXPECT_EQ(cv::CopyRasterDisplaySettings(&s, nullptr), 0);
}

TEST(RasterDisplaySettingsTest, TheLayerClauseInBothForms) {
  cv::RasterDisplaySettings *s = cv::NewRasterDisplaySettings();
  ASSERT_NE(s, nullptr);
  std::string text;
  // The second argument picks the form. With 0 the items share one line that begins and ends with
  // a blank, and both blanks are part of the expected text.
  ASSERT_TRUE(cv::BuildRasterDisplayClause(s, 0, &text));
  EXPECT_EQ(text, " Contrast 50 Brightness 50 Alpha 255 Transparency Off Color 0 GrayScale Off ");
  cv::SetRasterContrast(s, 70);
  cv::SetRasterBrightness(s, 20);
  cv::SetRasterAlpha(s, 128);
  cv::SetRasterTransparencyFlag(s, 3);  // any positive flag is On
  cv::SetRasterTransparentColor(s, 16711680);
  cv::SetRasterGreyFlag(s, 1);
  // The required version outlives a single call, so it is reset just before the build; the 650
  // read below then comes from this clause.
  cv::ResetRequiredWorkspaceVersion();
  ASSERT_TRUE(cv::BuildRasterDisplayClause(s, 1, &text));
  EXPECT_EQ(text,
            "  Contrast 70\n  Brightness 20\n  Alpha 128\n    Transparency On\n  Color 16711680\n    GrayScale On\n");
  EXPECT_EQ(cv::GetRequiredWorkspaceVersion(), 650);
  // The copy lives on the stack and needs no freeing, while the record from
  // NewRasterDisplaySettings is handed back to FreeRasterDisplaySettings at the end.
  cv::RasterDisplaySettings copy;
  ASSERT_EQ(cv::CopyRasterDisplaySettings(&copy, s), 1);
  EXPECT_EQ(cv::GetRasterAlpha(&copy), 128);
  cv::FreeRasterDisplaySettings(s);
}

// Modes 0, 1 and 2 select None, Always and Auto. Resampling 5 has no name, so the clause stops
// after the word Resampling, and the build still succeeds.
TEST(RasterDisplaySettingsTest, TheImageReprojectionClause) {
  struct Case {
    int mode, resampling;
    const char *text;
  } cases[] = {
      {0, 0, "  Image Reprojection None Resampling CubicConvolution\n"},
      {1, 1, "  Image Reprojection Always Resampling NearestNeighbor\n"},
      {2, 5, "  Image Reprojection Auto Resampling\n"},
  };
  for (const Case &c : cases) {
    cv::ResetRequiredWorkspaceVersion();
    std::string text;
    ASSERT_TRUE(cv::BuildImageReprojectionClause(c.mode, c.resampling, &text));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(cv::GetRequiredWorkspaceVersion(), 850);
  }
}

TEST(RasterDisplaySettingsTest, ImageClausesOnAVectorLayerAreNotedAndTheStatementGoesOn) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As rdc"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From rdc"), 1) << cvtest::FirstErrorText();
  // Errors and messages from opening and mapping the table are dropped, so the search below sees
  // only what Set Map Layer says.
  cv::ClearErrors();
  cvtest::TakeShownMessages();
  EXPECT_EQ(cv::RunStatementQuiet("Set Map Layer 1 Contrast 60 Alpha 100", 1), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("Contrast does not apply"), std::string::npos);
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 39)"), "100");  // the layer's own alpha
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 24)"), "0");
  // Out of range: the statement fails and nothing changes.
  EXPECT_EQ(cvtest::RunText("Set Map Layer 1 Alpha 200 Brightness 101"), 0);
  // Alpha 200 is acceptable by itself and stands before the failing Brightness 101. Reading 100
  // shows that no clause takes effect when a later one fails; applying them one by one would give
  // 200.
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 39)"), "100");
  cvtest::RunText("Close All");
}

}  // namespace raster_display_settings_test
}  // namespace

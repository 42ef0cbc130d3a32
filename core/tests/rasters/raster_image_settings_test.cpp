// An open image's own display values, working copies, palettes and grids, through the
// binding and the engine library.
#include <gtest/gtest.h>

#include "foundation/error_stack.h"
#include "platform/graphics/graphics.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace raster_image_settings_test {

using rastertest::DataPath;
using rastertest::OpenImage;
using rastertest::Render;

// Pixel (30, 20) of rgb.tif is (232, 164, 16).
std::uint32_t PixelOfRgb(cv::RasterImageState *s) { return Render(s, {30, 20, 31, 21}, 1, 1)[0]; }

TEST(RasterImageSettings, AnImagesOwnGreyAndContrastApplyWhenTheDrawingAsksNone) {
  OpenImage im(DataPath("rgb.tif"));
  EXPECT_EQ(PixelOfRgb(im.state()), 0xFFE8A410u);
  ASSERT_EQ(cv::SetRasterColorMode(im.state(), 0), 1);
  EXPECT_EQ(PixelOfRgb(im.state()), 0xFFA7A7A7u);
  ASSERT_EQ(cv::SetRasterColorMode(im.state(), 1), 1);
  ASSERT_EQ(cv::SetRasterBrightnessContrast(im.state(), 0, 50), 1);
  EXPECT_EQ(PixelOfRgb(im.state()), 0xFF808080u);
  // Out of range: the engine refuses, the binding reports its code.
  EXPECT_EQ(cv::SetRasterBrightnessContrast(im.state(), 101, 50), 0);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, 1957u);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg1, std::to_string(CV_RASTER_ERROR_ARGUMENT));
}

TEST(RasterImageSettings, AdjustedColoursComeFromTheEngine) {
  OpenImage im(DataPath("rgb.tif"));
  const std::uint8_t rgb[3] = {232, 164, 16};
  std::uint32_t colour = 0;
  ASSERT_EQ(cv::AdjustRasterColor(im.state(), rgb, 1, 50, 50, &colour), 1);
  EXPECT_EQ(colour, 0xA7A7A7u);
  ASSERT_EQ(cv::AdjustRasterColor(im.state(), rgb, 0, 50, 100, &colour), 1);
  EXPECT_EQ(colour, 0xFFFFFFu);
}

TEST(RasterImageSettings, AWorkingCopyDrawsAsItsOriginalAndEndsBackOnIt) {
  OpenImage im(DataPath("rgb.tif"));
  cv::RasterImageState *original = im.state();
  cv::RasterImageState *ref = original;
  ASSERT_EQ(cv::CloneRasterImage(&ref), 1);
  ASSERT_NE(ref, original);
  EXPECT_NE(ref->image, original->image);
  EXPECT_EQ(ref->width, 120);
  EXPECT_EQ(PixelOfRgb(ref), PixelOfRgb(original));
  ASSERT_EQ(cv::SetRasterColorMode(ref, 0), 1);     // changes the copy only
  EXPECT_EQ(PixelOfRgb(ref), 0xFFA7A7A7u);
  EXPECT_EQ(PixelOfRgb(original), 0xFFE8A410u);
  ASSERT_EQ(cv::EndRasterImageClone(&ref), 1);
  EXPECT_EQ(ref, original);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

TEST(RasterImageSettings, TrueColourNeedsNoPalette) {
  OpenImage im(DataPath("palette.png"));
  EXPECT_EQ(cv::GetRasterPalette(0), nullptr);
  EXPECT_EQ(cv::RealizeRasterPalette(0), 0);
  EXPECT_EQ(cv::BeginRasterPaletteSet(0), 1);
  EXPECT_EQ(cv::AddRasterImageToWindow(im.state()->image, 0), 1);
  EXPECT_EQ(cv::EndRasterPaletteSet(0), 1);
  EXPECT_EQ(cv::ForgetRasterWindow(0), 1);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

TEST(RasterImageSettings, GridsAreTheGridEnginesToOpen) {
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  ASSERT_EQ(cv::OpenRasterImage(DataPath("area.asc").c_str(), &record), 1);
  ASSERT_NE(record.image, nullptr);
  // The grid engine's handle beside the raster engine's image.
  EXPECT_NE(record.image->grid, nullptr);
  EXPECT_NE(record.image->image, nullptr);
  EXPECT_EQ(cv::CloseRasterImage(&record), 1);
  EXPECT_EQ(record.image, nullptr);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

TEST(RasterImageSettings, APickedColourBecomesTheStatesTransparentColour) {
  OpenImage im(DataPath("rgb.tif"));
  cv::RasterImageState *s = im.state();
  ASSERT_EQ(cv::SetRasterTransparency(s, 1, 0), 1);
  // The whole image drawn at twice its size: screen (61, 41) shows pixel (30, 20).
  const cv::IntRect source{0, 0, 120, 80}, device{0, 0, 240, 160};
  const cv::IntPoint screen{61, 41};
  std::uint32_t colour = 0;
  ASSERT_EQ(cv::SetTransparencyFromPoint(0, s, &screen, 1, &colour, &source, &device), 1);
  EXPECT_EQ(colour, 0xE8A410u);   // (232, 164, 16)
  // Drawn with that colour (passed as the drawing layer numbers it, its first and third
  // bytes exchanged), the pixel leaves the target as it was.
  colour = 0x10A4E8u;
  cv::FwObject target = cv::CreateImageDrawTarget(2, 1);
  const cv::IntRect picked{30, 20, 31, 21}, other{60, 40, 61, 41};
  const cv::IntRect left{0, 0, 1, 1}, right{1, 0, 2, 1};
  EXPECT_EQ(cv::DrawRasterImage(s, &picked, 0, target, &left, 1, colour, nullptr, nullptr, 0, 50, 50, 255), 1);
  EXPECT_EQ(cv::DrawRasterImage(s, &other, 0, target, &right, 1, colour, nullptr, nullptr, 0, 50, 50, 255), 1);
  EXPECT_EQ(cv::GetDrawPixel(target, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(cv::GetDrawPixel(target, 1, 0), 0xF0C80Au);
  cv::DestroyDrawTarget(target);
}

}  // namespace raster_image_settings_test
}  // namespace

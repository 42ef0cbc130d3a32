// Colour and size spreads: quantised packing, the HSV conversions both ways, RGB and HSV
// spreads with and without an inflection, and the three size gradings.
#include <gtest/gtest.h>

#include <cmath>

#include "themes/style_spread.h"

namespace {

TEST(StyleSpread, PackingAndHsvConversions) {
  // Each component goes to the nearest multiple of 16, held to 255: 7 drops to 0, 8 rises to 16,
  // and 250 would reach 256 and becomes 255.
  EXPECT_EQ(cv::PackRGBQuantized(250, 7, 8), 0xFF0010u);
  EXPECT_EQ(cv::PackRGBQuantized(255, 255, 255), 0xFFFFFFu);
  double h = 0, s = 0, v = 0;
  // Red 32, green 128, blue 64: the spread is 96, so the saturation is 96 / 128 and the hue 120 +
  // 60 * (64 - 32) / 96 = 140.
  cv::ColorToHsv(0x208040, &h, &s, &v);
  EXPECT_NEAR(h, 140, 1e-9);
  EXPECT_NEAR(s, 0.75, 1e-9);
  EXPECT_NEAR(v, 128 / 255.0, 1e-9);
  cv::ColorToHsv(0xFF0000, &h, &s, &v);
  EXPECT_NEAR(h, 360, 1e-9) << "pure red sits at 360";
  // Black has neither hue nor saturation; h and s still hold red's values here, so the zeros must
  // have been written by this call.
  cv::ColorToHsv(0, &h, &s, &v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  struct Case {
    double hue;
    std::uint32_t colour;
  } cases[] = {{0, 0xFF0000}, {120, 0x00FF00}, {240, 0x0000FF}, {300, 0xFF00FF}, {360, 0xFF0000}, {60, 0xFFFF00}};
  for (const Case &c : cases) {
    // Starts at a value that is no expected colour, so an output left untouched fails.
    std::uint32_t out = 1;
    cv::HsvToRgb(c.hue, 1, 1, &out);
    EXPECT_EQ(out, c.colour) << c.hue;
  }
}

TEST(StyleSpread, ColoursSpreadBetweenExactEnds) {
  cv::StyleSet first{}, last{}, middle{};
  first.symbol.color = 0x000000;
  last.symbol.color = 0xFFFFFF;
  cv::StyleSet out[5]{};
  ASSERT_EQ(cv::SpreadColors(&first, &last, nullptr, 14, 5, cv::kSpreadRgb, 0, 0, out), 1);
  // Four gaps over 255 give a step of 63; 63, 126 and 189 pack to 0x40, 0x80 and 0xC0, while the
  // last entry is the exact end colour.
  const std::uint32_t rgb[5] = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k].symbol.color, rgb[k]) << k;
  // Falling components step down (the step truncated toward zero).
  ASSERT_EQ(cv::SpreadColors(&last, &first, nullptr, 14, 5, cv::kSpreadRgb, 0, 0, out), 1);
  EXPECT_EQ(out[1].symbol.color, 0xC0C0C0u);
  EXPECT_EQ(out[4].symbol.color, 0u);
  // A hue spread from red to blue runs the shorter way, through magenta.
  first.linePen.color = 0xFF0000;
  last.linePen.color = 0x0000FF;
  // Red counts as 360 and blue as 240, so the middle hue is 300; starting red at 0 would pass
  // through green instead.
  ASSERT_EQ(cv::SpreadColors(&first, &last, nullptr, 11, 3, cv::kSpreadHsv, 0, 0, out), 1);
  EXPECT_EQ(out[1].linePen.color, 0xFF00FFu);
  // An inflection through green: the first segment runs from the first colour to green.
  middle.brush.foreColor = 0x00FF00;
  first.brush.foreColor = 0;
  last.brush.foreColor = 0xFFFFFF;
  // Three steps of 85 lead up to green and two of 127 go on to white. Green itself is not among
  // the results: out[2] is 170 packed to 0xB0, and out[3] is already one step past green.
  ASSERT_EQ(cv::SpreadColors(&first, &last, &middle, 12, 5, cv::kSpreadRgb, 0, 3, out), 1);
  EXPECT_EQ(out[1].brush.foreColor, 0x005000u) << "85 of 255 green, quantised";
  EXPECT_EQ(out[2].brush.foreColor, 0x00B000u);
  EXPECT_EQ(out[3].brush.foreColor, 0x80FF80u);
  EXPECT_EQ(out[4].brush.foreColor, 0xFFFFFFu);
  // The back colour of a brush, which makes it opaque.
  first.brush.transparent = 1;
  first.brush.backColor = 0;
  last.brush.backColor = 0xFF0000;
  // The fore colours still differ, black to white, so a fore colour of 0 in the middle entry shows
  // that only the back colour was spread.
  ASSERT_EQ(cv::SpreadColors(&first, &last, nullptr, 12, 3, cv::kSpreadRgb, 2, 0, out), 1);
  EXPECT_EQ(out[1].brush.backColor, 0x800000u);
  EXPECT_EQ(out[1].brush.transparent, 0);
  EXPECT_EQ(out[1].brush.foreColor, 0u) << "the fore colour stays the first's";
  EXPECT_EQ(cv::SpreadColors(&first, &last, nullptr, 13, 3, cv::kSpreadRgb, 0, 0, out), 0) << "objects have no colour";
  // A count of zero is refused with 0 as well.
  EXPECT_EQ(cv::SpreadColors(&first, &last, nullptr, 11, 0, cv::kSpreadRgb, 0, 0, out), 0);
}

TEST(StyleSpread, SizesGradeEvenlyBySquareRootOrLogarithm) {
  cv::StyleSet first{}, last{};
  first.symbol.pointSize = 2;
  last.symbol.pointSize = 10;
  cv::StyleSet out[5]{};
  ASSERT_EQ(cv::SpreadSizes(&first, &last, 14, 5, cv::kSpreadSizeEven, out), 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k].symbol.pointSize, 2 + 2 * k) << k;
  ASSERT_EQ(cv::SpreadSizes(&first, &last, 14, 5, cv::kSpreadSizeSqrt, out), 1);
  for (int k = 1; k < 5; ++k) {
    // The weight runs from 0 at k = 0 to 1 at k = 4, which gives sizes 2, 5, 7, 8, 10. For k = 1
    // it is 0.414 / 1.236, so 4.68 rounds to 5.
    const double want = 2 + 8 * (std::sqrt(k + 1.0) - 1) / (std::sqrt(5.0) - 1);
    EXPECT_EQ(out[k].symbol.pointSize, std::lround(want)) << k;
  }
  EXPECT_GT(out[1].symbol.pointSize - out[0].symbol.pointSize, out[4].symbol.pointSize - out[3].symbol.pointSize)
      << "square-root steps shrink";
  ASSERT_EQ(cv::SpreadSizes(&first, &last, 14, 5, cv::kSpreadSizeLog, out), 1);
  EXPECT_EQ(out[4].symbol.pointSize, 10);
  // The logarithm is taken of 10 + k, so the first entry weighs 0 and the fifth 1; for k = 1 the
  // size is about 4.27, rounded to 4.
  const double want = 2 + 8 * (std::log10(11.0) - 1) / (std::log10(14.0) - 1);
  EXPECT_EQ(out[1].symbol.pointSize, std::lround(want));
  // Pen widths; brushes have no size.
  first.linePen.lineWidth = 1;
  last.linePen.lineWidth = 7;
  // Four entries have three gaps, so the width grows by 6 / 3 = 2 each time.
  ASSERT_EQ(cv::SpreadSizes(&first, &last, 11, 4, cv::kSpreadSizeEven, out), 1);
  EXPECT_EQ(out[1].linePen.lineWidth, 3);
  EXPECT_EQ(out[2].linePen.lineWidth, 5);
}

}  // namespace

// Widths of measured texts are kept: a width found again must be the one a fresh layout
// gives, for every font a text was measured in (a kept width of another size, weight,
// slant or face would move and clip labels).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "platform/graphics/text_widths.h"

namespace {

cv::FwLogFont TextWidthsFont(int height, int weight, int italic, const char *face) {
  cv::FwLogFont f{};
  f.height = height;
  f.weight = weight;
  f.italic = static_cast<std::uint8_t>(italic);
  std::strncpy(f.faceName, face, sizeof f.faceName - 1);
  return f;
}

int TextWidthsMeasure(cv::FwObject target, const cv::FwLogFont &font, const char *text) {
  cv::SelectWinFont(target, &font, 0, 0xFFFFFF, 0);
  int width = -1;
  EXPECT_EQ(cv::GetWinTextExtent(target, text, -1, &width, nullptr), 1);
  return width;
}

TEST(TextWidths, KeptWidthsAreThoseOfAFreshLayoutForEachFont) {
  const std::vector<cv::FwLogFont> fonts = {
      TextWidthsFont(-12, 400, 0, "Sans"), TextWidthsFont(-24, 400, 0, "Sans"),
      TextWidthsFont(-12, 700, 0, "Sans"), TextWidthsFont(-12, 400, 1, "Sans"),
      TextWidthsFont(-12, 400, 0, "Serif"), TextWidthsFont(-12, 400, 0, "Monospace"),
  };
  const char *text = "Washington County";
  cv::FwObject a = cv::CreateImageDrawTarget(64, 64), b = cv::CreateImageDrawTarget(32, 32);
  // Fresh layouts first, then the same texts again (kept), on another target too.
  std::vector<int> fresh;
  for (const auto &f : fonts) {
    cv::ForgetMeasuredTextWidths();
    fresh.push_back(TextWidthsMeasure(a, f, text));
  }
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < fonts.size(); ++i)
      EXPECT_EQ(TextWidthsMeasure(round ? b : a, fonts[i], text), fresh[i]) << i;
  // The fonts do measure differently: a width kept for one would show.
  EXPECT_GT(fresh[1], fresh[0] * 3 / 2);
  EXPECT_NE(fresh[2], fresh[0]);
  EXPECT_NE(fresh[5], fresh[0]);
  // Another text in a kept font is measured on its own.
  EXPECT_LT(TextWidthsMeasure(a, fonts[0], "Washington"), fresh[0]);
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

}  // namespace

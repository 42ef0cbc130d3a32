// Widths of measured texts are kept: a width found again must be the one a fresh layout
// gives, for every font a text was measured in (a kept width of another size, weight,
// slant or face would move and clip labels).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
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

// Plain texts are measured from their characters and pairs: every width must be the one a
// layout of the whole text gives, in every font, for kerned pairs (AV, To, Yo ...), blanks
// and punctuation, and for texts of every printable character in a fixed pseudo-random
// mix. Texts with a ligature of f are laid out whole. An underlined font is always laid
// out whole, and underlining changes no advance: it gives the whole layout's width.
TEST(TextWidths, SummedWidthsOfPlainTextsAreThoseOfAWholeLayout) {
  const std::vector<cv::FwLogFont> fonts = {
      TextWidthsFont(-13, 400, 0, "Arial"), TextWidthsFont(-40, 400, 0, "Sans"),
      TextWidthsFont(-12, 700, 0, "Sans"), TextWidthsFont(-15, 400, 1, "Serif"),
      TextWidthsFont(-11, 400, 0, "Monospace"), TextWidthsFont(-17, 700, 1, "Times New Roman"),
  };
  std::vector<std::string> texts = {"Washington County", "AVATAR", "To Yo Wa", "LT Vy", "St. Louis",
                                    "  two  blanks ", "O'Brien", "Prince George's", "x", "fi fl ff office",
                                    "(1,234.50) -7%", "Y.A.W."};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const int n = 2 + static_cast<int>(seed % 23);
    for (int k = 0; k < n; ++k) {
      seed = seed * 1664525u + 1013904223u;
      text += static_cast<char>(0x20 + (seed >> 24) % 95);
    }
    texts.push_back(text);
  }
  cv::FwObject target = cv::CreateImageDrawTarget(64, 64);
  for (const auto &f : fonts) {
    cv::ForgetMeasuredTextWidths();
    cv::FwLogFont whole = f;
    whole.underline = 1;
    for (const std::string &text : texts) {
      const int summed = TextWidthsMeasure(target, f, text.c_str());
      EXPECT_EQ(summed, TextWidthsMeasure(target, whole, text.c_str())) << f.faceName << " " << f.height << " [" << text << "]";
    }
  }
  cv::DestroyDrawTarget(target);
}

}  // namespace

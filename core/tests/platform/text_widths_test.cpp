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

// Every character and every pair of printable characters (blanks, digits and punctuation,
// which are of no script of their own, beside letters) measures as a layout of it measures,
// in a face with kerned pairs and in a monospaced one: the advances a text's width is
// summed from must be those of its own layout.
TEST(TextWidths, EveryCharacterAndPairMeasuresAsItsOwnLayout) {
  const std::vector<cv::FwLogFont> fonts = {TextWidthsFont(-13, 400, 0, "Arial"),
                                            TextWidthsFont(-21, 700, 1, "Serif"),
                                            TextWidthsFont(-11, 400, 0, "Monospace")};
  cv::FwObject target = cv::CreateImageDrawTarget(64, 64);
  for (const auto &f : fonts) {
    cv::ForgetMeasuredTextWidths();
    cv::FwLogFont whole = f;
    whole.underline = 1;
    int differing = 0;
    auto check = [&](const char *text) {
      if (TextWidthsMeasure(target, f, text) != TextWidthsMeasure(target, whole, text) &&
          ++differing < 10)
        ADD_FAILURE() << f.faceName << " " << f.height << " [" << text << "]";
    };
    for (int c = 0x20; c <= 0x7E; ++c) {
      const char one[2] = {static_cast<char>(c), 0};
      check(one);
      for (int d = 0x20; d <= 0x7E; ++d) {
        if (c == 'f' && std::strchr("fijlt", d)) continue;   // ligatures: laid out whole
        const char two[3] = {static_cast<char>(c), static_cast<char>(d), 0};
        check(two);
      }
    }
    EXPECT_EQ(differing, 0) << f.faceName;
  }
  cv::DestroyDrawTarget(target);
}

// A font's size and metrics are kept once Pango was asked for them: selected again after
// other fonts, on another target too, a font must give the metrics and widths it gave
// when it was first made, for character heights (negative) and cell heights (positive,
// whose size is fitted to the cell).
TEST(TextWidths, KeptFontMetricsAreThoseOfAFreshFont) {
  const std::vector<cv::FwLogFont> fonts = {
      TextWidthsFont(-12, 400, 0, "Sans"), TextWidthsFont(12, 400, 0, "Sans"),
      TextWidthsFont(-31, 700, 0, "Sans"), TextWidthsFont(31, 400, 1, "Serif"),
      TextWidthsFont(-9, 400, 0, "Monospace"), TextWidthsFont(200, 700, 1, "Sans"),
  };
  struct Measured {
    int leading, ascent, descent, width;
  };
  const char *text = "Prince George's";
  auto measure = [&](cv::FwObject target, const cv::FwLogFont &f) {
    Measured m{-1, -1, -1, -1};
    m.width = TextWidthsMeasure(target, f, text);
    EXPECT_EQ(cv::GetWinFontMetrics(target, &m.leading, &m.ascent, &m.descent), 1);
    return m;
  };
  cv::FwObject a = cv::CreateImageDrawTarget(64, 64), b = cv::CreateImageDrawTarget(32, 32);
  std::vector<Measured> fresh;
  for (const auto &f : fonts) {
    cv::ForgetMeasuredTextWidths();
    fresh.push_back(measure(a, f));
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      const Measured m = measure(round ? b : a, fonts[i]);
      EXPECT_EQ(m.leading, fresh[i].leading) << i;
      EXPECT_EQ(m.ascent, fresh[i].ascent) << i;
      EXPECT_EQ(m.descent, fresh[i].descent) << i;
      EXPECT_EQ(m.width, fresh[i].width) << i;
    }
  }
  // The fonts do differ, so metrics kept for the wrong one would show.
  EXPECT_NE(fresh[0].ascent + fresh[0].descent, fresh[1].ascent + fresh[1].descent);
  EXPECT_GT(fresh[2].ascent, fresh[0].ascent);
  EXPECT_NE(fresh[3].width, fresh[5].width);
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

}  // namespace

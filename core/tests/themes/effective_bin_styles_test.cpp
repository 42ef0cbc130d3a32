// Effective range styles: which parts of a bin's styles reach an object by the theme's
// object kind and its Apply and Use settings, the swatch colour of a bin, and the spread
// of colours and sizes over the ranges.
#include <gtest/gtest.h>

#include "themes/effective_bin_styles.h"
#include "themes/theme_record.h"

namespace {

// Owns a ranges theme for one test. Bin 0 holds the style for all others and the ranges are bins 1
// to the count given, so three ranges make index 3 the last valid one. The constructor uses EXPECT
// because the ASSERT macros return from the function, which a constructor does not allow.
struct EffStylesTheme {
  cv::ThemeRecord *theme = nullptr;
  explicit EffStylesTheme(int ranges) {
    theme = cv::NewRangesTheme();
    EXPECT_NE(theme, nullptr);
    EXPECT_EQ(cv::ResizeThemeBins(theme, ranges), 1);
  }
  ~EffStylesTheme() { cv::FreeThemeHandle(&theme); }
  cv::ThemeBin &Bin(int i) { return theme->bins[i]; }
};

TEST(EffectiveBinStyles, RegionBrushByApplyAndUse) {
  EffStylesTheme t(3);
  t.theme->objectKind = 3;
  // The pattern and both colours differ between the bin 2 brush, the model brush and the object's
  // own, so a mixed result shows where each part came from. With Apply All and Use Color, bin 2
  // gives pattern 7 and back colour 0x445566 from useBrush, but fore colour 0x0000FF from the bin.
  t.Bin(0).styles.brush = cv::BrushStyle{2, 0x00FF00, 0xFFFFFF, 1};
  t.Bin(2).styles.brush = cv::BrushStyle{5, 0x0000FF, 0x112233, 0};
  t.Bin(3).styles.brush = cv::BrushStyle{1, 0xFF0000, 0xFFFFFF, 1};
  t.theme->useBrush = cv::BrushStyle{7, 0xABCDEF, 0x445566, 0};
  const cv::BrushStyle own{3, 0x101010, 0x202020, 1};
  struct Case {
    int applyWhat, useWhat, bin;
    cv::BrushStyle expected;
    const char *why;
  } cases[] = {
      {cv::kApplyColor, 0, 2, {3, 0x0000FF, 0x202020, 1}, "colour only: the object's pattern stays"},
      {cv::kApplyColor, 0, 3, own, "a range without fill leaves the region's brush alone"},
      {cv::kApplyAll, 0, 2, {5, 0x0000FF, 0x112233, 0}, "the whole range brush"},
      {cv::kApplyAll, 1, 2, {7, 0x0000FF, 0x445566, 0}, "Use Color: the model brush in the range's colour"},
      {cv::kApplyAll, 2, 2, own, "Use Size: brushes have no size"},
      {cv::kApplyAll, 1, 0, {2, 0x00FF00, 0xFFFFFF, 1}, "all others: always its whole brush"},
      {cv::kApplySize, 0, 2, own, "size only: brushes have none"},
  };
  for (const Case &c : cases) {
    t.theme->applyWhat = static_cast<std::uint8_t>(c.applyWhat);
    t.theme->useWhat = static_cast<std::uint8_t>(c.useWhat);
    // The brush passed in is both input and output: it starts as the object's own, and whatever
    // the settings do not cover must come back unchanged.
    cv::BrushStyle b = own;
    cv::GetEffectiveBinBrush(t.theme, c.bin, &b);
    EXPECT_EQ(b.pattern, c.expected.pattern) << c.why;
    EXPECT_EQ(b.foreColor, c.expected.foreColor) << c.why;
    EXPECT_EQ(b.backColor, c.expected.backColor) << c.why;
    EXPECT_EQ(b.transparent, c.expected.transparent) << c.why;
  }
  // A bin outside the ranges changes nothing.
  cv::BrushStyle b = own;
  cv::GetEffectiveBinBrush(t.theme, 4, &b);
  EXPECT_EQ(b.foreColor, own.foreColor);
}

TEST(EffectiveBinStyles, PointsAndLinesTakeColourOrSize) {
  EffStylesTheme t(2);
  t.theme->objectKind = 1;
  // The codes 40, 34 and 35 mark the bin's symbol, the model symbol and the object's own; their
  // colours and sizes differ as well.
  t.Bin(1).styles.symbol.code = 40;
  t.Bin(1).styles.symbol.color = 0xFF0000;
  t.Bin(1).styles.symbol.pointSize = 20;
  t.theme->useSymbol.code = 34;
  t.theme->useSymbol.color = 0x000000;
  t.theme->useSymbol.pointSize = 9;
  cv::SymbolStyle own{};
  own.code = 35;
  own.color = 0x00FF00;
  own.pointSize = 12;
  t.theme->applyWhat = cv::kApplyAll;
  t.theme->useWhat = 2;
  cv::SymbolStyle s = own;
  cv::GetEffectiveBinSymbol(t.theme, 1, &s);
  EXPECT_EQ(s.code, 34) << "Use Size draws the model symbol";
  EXPECT_EQ(s.pointSize, 20) << "at the range's size";
  EXPECT_EQ(s.color, 0x000000u);
  // useWhat is still 2 here, yet neither the model symbol nor the range's size arrives: with Apply
  // Color the Use setting has no say, and code 35 and size 12 stay the object's own.
  t.theme->applyWhat = cv::kApplyColor;
  s = own;
  cv::GetEffectiveBinSymbol(t.theme, 1, &s);
  EXPECT_EQ(s.code, 35);
  EXPECT_EQ(s.color, 0xFF0000u);
  EXPECT_EQ(s.pointSize, 12);

  t.theme->objectKind = 2;
  t.Bin(1).styles.linePen = cv::PenStyle{5, 9, 0, 0x00FFFF};
  t.theme->applyWhat = cv::kApplySize;
  cv::PenStyle p{1, 2, 0, 0x123456};
  // Apply Size takes the width 5 from the bin and leaves the pattern 2 and the colour of the
  // object's pen.
  cv::GetEffectiveBinLinePen(t.theme, 1, &p);
  EXPECT_EQ(p.lineWidth, 5);
  EXPECT_EQ(p.pattern, 2);
  EXPECT_EQ(p.color, 0x123456u);
  // A point under a line theme: the bin sets no symbol, so only its colour comes.
  t.Bin(1).binFlags &= ~cv::kBinSymbolSet;
  // Apply Size is still in force from the pen check, but for a symbol under a line theme the bin's
  // flag decides: without it the colour comes alone, with it the whole symbol.
  s = own;
  cv::GetEffectiveBinSymbol(t.theme, 1, &s);
  EXPECT_EQ(s.code, 35);
  EXPECT_EQ(s.color, 0xFF0000u);
  t.Bin(1).binFlags |= cv::kBinSymbolSet;
  s = own;
  cv::GetEffectiveBinSymbol(t.theme, 1, &s);
  EXPECT_EQ(s.code, 40) << "a symbol the bin sets comes whole";
  // The border pen comes only with Apply All.
  t.Bin(1).styles.borderPen = cv::PenStyle{3, 2, 0, 0xFF00FF};
  // The first call runs under Apply Size and must leave the pen alone. The second differs just in
  // Apply All, with useWhat still 2, so Use Size does not hold the border pen back.
  cv::PenStyle border{1, 2, 0, 0};
  cv::GetEffectiveBinBorderPen(t.theme, 1, &border);
  EXPECT_EQ(border.color, 0u);
  t.theme->applyWhat = cv::kApplyAll;
  cv::GetEffectiveBinBorderPen(t.theme, 1, &border);
  EXPECT_EQ(border.color, 0xFF00FFu);
}

TEST(EffectiveBinStyles, SwatchColourByObjectKind) {
  EffStylesTheme t(1);
  t.theme->applyWhat = cv::kApplyAll;
  t.Bin(1).styles.symbol.color = 0x111111;
  t.Bin(1).styles.linePen.color = 0x222222;
  t.Bin(1).styles.brush = cv::BrushStyle{2, 0x333333, 0xFFFFFF, 1};
  // Each style of the bin has its own colour, so the answer tells which one was read. Kinds 2 and
  // 4 both read the line pen, and kind 0 has no style to read and gives 0.
  const struct {
    int kind;
    std::uint32_t colour;
  } cases[] = {{1, 0x111111}, {2, 0x222222}, {4, 0x222222}, {3, 0x333333}, {0, 0}};
  for (const auto &c : cases) {
    t.theme->objectKind = static_cast<std::uint8_t>(c.kind);
    EXPECT_EQ(cv::GetBinSwatchColor(t.theme, 1), c.colour) << c.kind;
  }
}

TEST(EffectiveBinStyles, SpreadColoursAndSizesOverTheRanges) {
  EffStylesTheme t(5);
  t.theme->objectKind = 1;
  t.theme->useWhat = 1;
  t.theme->spreadBy = 0;
  // The first and last ranges are the input of the spread. The middle ones get an unrelated
  // colour, so one the spread missed would show.
  t.Bin(1).styles.symbol.color = 0x000000;
  t.Bin(5).styles.symbol.color = 0xFFFFFF;
  for (int i = 2; i <= 4; ++i) t.Bin(i).styles.symbol.color = 0x123456;
  ASSERT_EQ(cv::SpreadRangeStyles(t.theme), 1);
  // Each channel rises in steps of 64: 0x40, 0x80, 0xC0. The exact step is 255 / 4 = 63.75, and
  // three of those rounded at the end would give 0xBF, not 0xC0. The last range keeps its own
  // 0xFF.
  const std::uint32_t expected[] = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(t.Bin(i).styles.symbol.color, expected[i - 1]) << i;
    EXPECT_TRUE(t.Bin(i).binFlags & cv::kBinSymbolSet) << i;
  }
  // Sizes: evenly from 2 to 10, colours untouched.
  t.theme->useWhat = 2;
  t.theme->spreadBy = 16;
  t.Bin(1).styles.symbol.pointSize = 2;
  t.Bin(5).styles.symbol.pointSize = 10;
  ASSERT_EQ(cv::SpreadRangeStyles(t.theme), 1);
  for (int i = 1; i <= 5; ++i) {
    // From 2 to 10 in four steps is 2 a step, so range i gets 2 * i.
    EXPECT_EQ(t.Bin(i).styles.symbol.pointSize, 2 * i) << i;
    EXPECT_EQ(t.Bin(i).styles.symbol.color, expected[i - 1]) << i;
  }
  // A size spread over a region theme has nothing to spread and must not repaint the
  // middle ranges in the first range's colour.
  t.theme->objectKind = 3;
  // Every range gets a different colour, from 0x100000 to 0x500000, so any repainting shows. The
  // call still answers 1 although it changes nothing.
  for (int i = 1; i <= 5; ++i) t.Bin(i).styles.brush = cv::BrushStyle{2, 0x100000u * static_cast<unsigned>(i), 0, 1};
  ASSERT_EQ(cv::SpreadRangeStyles(t.theme), 1);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.Bin(i).styles.brush.foreColor, 0x100000u * static_cast<unsigned>(i)) << i;
  // A colour spread over regions reaches the brushes' fore colour.
  t.theme->useWhat = 1;
  t.theme->spreadBy = 0;
  // The ends are set anew because the block above left 0x100000 and 0x500000 there. Range 3 lies
  // halfway, hence 0x80 in each channel.
  t.Bin(1).styles.brush.foreColor = 0;
  t.Bin(5).styles.brush.foreColor = 0xFFFFFF;
  ASSERT_EQ(cv::SpreadRangeStyles(t.theme), 1);
  EXPECT_EQ(t.Bin(3).styles.brush.foreColor, 0x808080u);
  t.theme->objectKind = 0;
  EXPECT_EQ(cv::SpreadRangeStyles(t.theme), 0) << "no kind, no style to spread";
}

}  // namespace

/*
 * Checks the default pens, brush, font and symbol given to a series by its number, and the choice
 * between colour and monochrome output. The fixture installs hooks that answer from two globals
 * and fixed values, so results do not depend on the machine's screen or settings. A test changes
 * the globals between calls to steer IsColorOutput, while DefaultStyleForIndex is told the mode by
 * its last argument.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/series_style.h"

using namespace cv;

namespace {

int g_preference = 0;
int g_bits = 24;

class SeriesStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_preference = 0;
    g_bits = 24;
    SeriesStyleHooks hooks;
    hooks.colorModePreference = [] { return g_preference; };
    hooks.colorBits = [](void *) { return g_bits; };
    hooks.brushPatternCount = [] { return 20; };
    hooks.defaultFont = [](FontStyle *f) {
      std::memset(f, 0, sizeof *f);
      std::strcpy(f->faceName, "Arial");
      f->pointSize = 9;
    };
    SetSeriesStyleHooks(hooks);
  }
  // Default hooks replace the fixture's, so later tests do not run on its answers.
  void TearDown() override { SetSeriesStyleHooks(SeriesStyleHooks{}); }
};

}  // namespace

TEST_F(SeriesStyleTest, ColourMembers) {
  // Numbers 36 apart share a colour, as 1 and 37 do here; 13 and 25 are paler tints of the same
  // red.
  struct Case { int n; std::uint32_t color; } cases[] = {
      {1, 0xFF0000}, {2, 0x00FF00}, {12, 0x008080}, {13, 0xFF8080},
      {25, 0xFFBFBF}, {37, 0xFF0000}, {19, 0x804040},
  };
  for (const auto &c : cases) {
    StyleSet s;
    DefaultStyleForIndex(c.n, &s, 1);
    EXPECT_EQ(s.linePen.color, c.color) << c.n;
    EXPECT_EQ(s.brush.foreColor, c.color) << c.n;
    EXPECT_EQ(s.brush.pattern, 2) << c.n;
    EXPECT_EQ(s.font.foreColor, c.color) << c.n;
    EXPECT_EQ(s.symbol.color, c.color) << c.n;
    EXPECT_STREQ(s.font.faceName, "Arial");
    EXPECT_EQ(s.borderPen.color, 0u);
    EXPECT_EQ(s.symbol.code, 34);
    EXPECT_EQ(s.symbol.pointSize, 12);
  }
}

TEST_F(SeriesStyleTest, MonochromeMembers) {
  // Shapes repeat every three numbers, while the symbol's grey changes every six: 21 gives (21 -
  // 1) / 6 = 3, the fourth grey, 0xC0C0C0. After five greys it starts again, so 31 is black like
  // 1.
  struct Case { int n, pattern; std::uint32_t line; int shape; std::uint32_t symbol; } cases[] = {
      {1, 11, 0x000000, 32, 0x000000}, {7, 17, 0x808080, 32, 0x404040},
      {8, 18, 0xC0C0C0, 34, 0x404040}, {9, 19, 0x000000, 33, 0x404040},
      {21, 19, 0x000000, 33, 0xC0C0C0}, {31, 29, 0x808080, 32, 0x000000},
      {25, 23, 0x000000, 32, 0xFFFFFF},
  };
  for (const auto &c : cases) {
    StyleSet s;
    DefaultStyleForIndex(c.n, &s, 0);
    EXPECT_EQ(s.brush.pattern, c.pattern) << c.n;
    EXPECT_EQ(s.brush.foreColor, 0u);
    EXPECT_EQ(s.brush.backColor, 0xFFFFFFu);
    EXPECT_EQ(s.linePen.color, c.line) << c.n;
    EXPECT_EQ(s.symbol.code, c.shape) << c.n;
    EXPECT_EQ(s.symbol.color, c.symbol) << c.n;
  }
  StyleSet none;
  // Number 0 belongs to no series and gets a neutral style even in colour mode.
  DefaultStyleForIndex(0, &none, 1);
  EXPECT_EQ(none.brush.pattern, 1);
  EXPECT_EQ(none.brush.foreColor, 0u);
  EXPECT_EQ(none.symbol.code, 40);
}

TEST_F(SeriesStyleTest, ColourOutput) {
  // Preferences 1 and 2 force the answer whatever the screen depth; 0 leaves it to the depth,
  // where one bit means monochrome.
  g_preference = 1;
  EXPECT_FALSE(IsColorOutput(nullptr));   // monochrome even on a colour screen
  g_preference = 2;
  g_bits = 1;
  EXPECT_TRUE(IsColorOutput(nullptr));
  g_preference = 0;
  EXPECT_FALSE(IsColorOutput(nullptr));
  g_bits = 8;
  EXPECT_TRUE(IsColorOutput(nullptr));
}

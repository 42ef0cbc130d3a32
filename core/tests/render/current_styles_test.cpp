// The current default styles: their start values, with no set-up call before, and the
// reset to them.
#include <gtest/gtest.h>

#include <cstring>

#include "objects/object_record.h"
#include "render/style_clause.h"

namespace {

using namespace cv;

void ExpectStartValues(const StyleSet &s) {
  for (const PenStyle *pen : {&s.linePen, &s.borderPen}) {
    EXPECT_EQ(pen->lineWidth, 1);
    EXPECT_EQ(pen->pattern, 2);
    EXPECT_EQ(pen->color, 0u);
  }
  EXPECT_EQ(s.brush.pattern, 2);
  EXPECT_EQ(s.brush.foreColor, 0xFFFFFFu);
  EXPECT_EQ(s.brush.backColor, 0xFFFFFFu);
  EXPECT_EQ(s.symbol.code, 35);
  EXPECT_EQ(s.symbol.color, 0u);
  EXPECT_EQ(s.symbol.pointSize, 12);
  static const FontStyle kZeroFont{};
  EXPECT_EQ(std::memcmp(&s.font, &kZeroFont, sizeof kZeroFont), 0);
}

// Runs first in this process: nothing has touched the styles yet.
TEST(CurrentStyles, StartWithTheirInitialValues) {
  ExpectStartValues(CurrentStyles());
  // A new object takes them as they are, with no patching on the way.
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  ASSERT_EQ(NewObject(&h, &r, kObjPoint, 0), 1);
  SymbolStyle symbol{};
  ASSERT_TRUE(GetObjectSymbol(r, &symbol));
  EXPECT_EQ(symbol.code, 35);
  EXPECT_EQ(symbol.pointSize, 12);
  FreeObject(&h);
  EXPECT_EQ(GetCurrentStyles(), &CurrentStyles());
}

TEST(CurrentStyles, ResetBringsBackTheInitialValues) {
  CurrentStyles().brush.pattern = 5;
  CurrentStyles().symbol.code = 40;
  std::strcpy(CurrentStyles().font.faceName, "Arial");
  ResetCurrentStyleSet();
  ExpectStartValues(CurrentStyles());
  ExpectStartValues(InitialStyles());
  // Everything a style dialog merges with a full mask lands in the current set.
  StyleSet wanted = InitialStyles();
  wanted.brush.foreColor = 0xFF0000;
  ApplyDefaultStyleChanges(&wanted, ~StyleChangeMask{0});
  EXPECT_EQ(CurrentStyles().brush.foreColor, 0xFF0000u);
  ResetCurrentStyles();
  EXPECT_EQ(CurrentStyles().brush.foreColor, 0xFFFFFFu);
}

}  // namespace

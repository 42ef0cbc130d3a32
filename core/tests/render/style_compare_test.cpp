// Equality rules of the styles and the change-mask merges.
#include <gtest/gtest.h>

#include <cstring>

#include "render/style_clause.h"

using namespace cv;

namespace {

// Checks when two styles count as equal and what the masked merges copy from a source style into a
// destination. Equality follows what is visible, so fields that a pattern or kind ignores do not
// matter. The merges write the fields picked by the mask bits and return 1 only if the style
// changed in that sense, so 0 can still mean that fields were written. Many tests apply several
// merges to the same destination, so each step starts from the result of the one before. The last
// test works on the shared current styles and must restore them.
SymbolStyle FontSymbol(const char *face) {
  SymbolStyle s{};
  s.kind = kSymbolFont;
  s.code = 65;
  s.pointSize = 12;
  s.color = 0xFF;
  CopyFontName(face, s.font.faceName);
  return s;
}

// The struct is zeroed first, so a test that needs a code, colour or flags sets them itself.
SymbolStyle BitmapSymbol(const char *name) {
  SymbolStyle s{};
  s.kind = kSymbolBitmap;
  s.pointSize = 24;
  SetBitmapSymbolName(&s, name);
  return s;
}

TEST(StyleCompare, Pens) {
  PenStyle a{3, 1, 0, 0xFF}, b{7, 1, 5, 0x00};
  EXPECT_TRUE(PenStylesEqual(a, b));   // both invisible
  a = {2, 2, 0, 0xFF};
  b = {2, 2, 0, 0x010000FF};
  EXPECT_TRUE(PenStylesEqual(a, b));   // the top byte is not compared
  b.lineStyle = 1;
  EXPECT_FALSE(PenStylesEqual(a, b));
  b = a;
  // Bit 7 is the interleave flag. PenStylesEqual compares it, while PenStylesMatch leaves it out,
  // so 0x82 matches 2 without being equal to it.
  b.pattern = 2 | 0x80;
  EXPECT_FALSE(PenStylesEqual(a, b));
  EXPECT_TRUE(PenStylesMatch(a, b));
  b.lineWidth = 3;
  EXPECT_FALSE(PenStylesMatch(a, b));
  // The flag has to be masked off before the test for an invisible pattern: 0x81 becomes 1, and
  // width and colour then no longer count.
  PenStyle invisibleInterleaved{4, 0x81, 0, 9};
  EXPECT_TRUE(PenStylesMatch(invisibleInterleaved, PenStyle{1, 1, 0, 0}));
}

// What is compared depends on the pattern: nothing more for 1, the fore colour for 2, and for
// others also the flag and, if opaque, the back colour.
TEST(StyleCompare, Brushes) {
  BrushStyle a{2, 0xFF0000, 0xFFFFFF, 0}, b{2, 0xFF0000, 0x000000, 1};
  EXPECT_TRUE(BrushStylesEqual(a, b));   // solid: fore colour only
  a.pattern = b.pattern = 8;
  EXPECT_FALSE(BrushStylesEqual(a, b));  // transparent flag differs
  a.transparent = 1;
  EXPECT_TRUE(BrushStylesEqual(a, b));   // transparent: back colour ignored
  a.transparent = b.transparent = 0;
  EXPECT_FALSE(BrushStylesEqual(a, b));
  b.backColor = 0xFFFFFF;
  EXPECT_TRUE(BrushStylesEqual(a, b));
  BrushStyle none1{1, 1, 2, 0}, none2{1, 3, 4, 1};
  EXPECT_TRUE(BrushStylesEqual(none1, none2));
  EXPECT_FALSE(BrushStylesEqual(none1, a));
}

TEST(StyleCompare, Symbols) {
  SymbolStyle a{}, b{};
  a.code = b.code = 35;
  a.pointSize = b.pointSize = 12;
  a.color = 0xFF;
  b.color = 0x050000FF;
  EXPECT_TRUE(SymbolStylesEqual(a, b));   // vector: 24-bit colour
  SymbolStyle f = FontSymbol("Wingdings"), g = FontSymbol("Wingdings");
  EXPECT_TRUE(SymbolStylesEqual(f, g));
  g.color |= 0x01000000;
  EXPECT_FALSE(SymbolStylesEqual(f, g));  // font symbols compare all 32 bits
  g = f;
  // The name takes bytes 0 to 8 and the NUL byte 9, so byte 20 is past its end. The whole array is
  // compared, which means that leftovers of a longer name make two symbols differ.
  g.font.faceName[20] = 'x';              // bytes after the NUL count
  EXPECT_FALSE(SymbolStylesEqual(f, g));
  g = f;
  g.rotation = 10;
  EXPECT_FALSE(SymbolStylesEqual(f, g));
  // Bitmap names are compared without regard to case.
  SymbolStyle x = BitmapSymbol("Pin.BMP"), y = BitmapSymbol("pin.bmp");
  EXPECT_TRUE(SymbolStylesEqual(x, y));
  y.bitmapFlags |= kBitmapRasterDrawn | kBitmapCustomSize;   // not compared
  EXPECT_TRUE(SymbolStylesEqual(x, y));
  y.bitmapFlags |= kBitmapNativeSize;
  EXPECT_FALSE(SymbolStylesEqual(x, y));
  EXPECT_FALSE(SymbolStylesEqual(a, f));
  // A symbol of unknown kind is not even equal to itself, so code that looks for changes sees one
  // every time.
  SymbolStyle odd = a;
  odd.kind = 3;
  EXPECT_FALSE(SymbolStylesEqual(odd, odd));
}

TEST(StyleCompare, Fonts) {
  FontStyle a{}, b{};
  CopyFontName("Arial", a.faceName);
  CopyFontName("Arial", b.faceName);
  a.pointSize = b.pointSize = 10;
  a.backColor = 0xFF;
  EXPECT_TRUE(FontStylesEqual(a, b));   // no box, no halo: back colour ignored
  a.halo = b.halo = 1;
  EXPECT_FALSE(FontStylesEqual(a, b));
  a.halo = b.halo = 0;
  a.opaque = b.opaque = 1;
  EXPECT_FALSE(FontStylesEqual(a, b));
  // Only the low 24 bits of the back colour are compared, and only when a box or halo makes that
  // colour visible.
  b.backColor = 0x7F0000FF;
  EXPECT_TRUE(FontStylesEqual(a, b));
  b.sizeFraction = 0.5;
  EXPECT_FALSE(FontStylesEqual(a, b));
  b.sizeFraction = 0;
  b.style = 0x100;   // bits above 7 take part
  EXPECT_FALSE(FontStylesEqual(a, b));
}

// Pattern and interleave have separate mask bits for line pens. The source pattern 0x05 first
// joins the kept bit 7 to give 0x85, then the interleave bit copies the source's clear flag and
// leaves 0x05.
TEST(StyleChanges, Pens) {
  PenStyle d{1, 0x82, 7, 0}, s{5, 0x05, 9, 0xFF};
  EXPECT_EQ(ApplyPenStyleChanges(&d, s, 0), 0);
  EXPECT_EQ(ApplyPenStyleChanges(&d, s, kChangePenPattern), 1);
  EXPECT_EQ(d.pattern, 0x85);   // the destination's bit 7 kept
  EXPECT_EQ(ApplyPenStyleChanges(&d, s, kChangePenInterleave), 1);
  EXPECT_EQ(d.pattern, 0x05);
  EXPECT_EQ(ApplyPenStyleChanges(&d, s, kChangeWholeLinePen), 1);
  EXPECT_EQ(d.lineWidth, 5);
  EXPECT_EQ(d.color, 0xFFu);
  EXPECT_EQ(d.lineStyle, 7u);   // never merged
  // The same merge a second time finds nothing to change and reports 0.
  EXPECT_EQ(ApplyPenStyleChanges(&d, s, kChangeWholeLinePen), 0);

  PenStyle border{1, 0x82, 0, 0};
  // Border pens have mask bits of their own, so the line pen bits do nothing here.
  EXPECT_EQ(ApplyBorderPenStyleChanges(&border, s, kChangeWholeLinePen), 0);
  EXPECT_EQ(ApplyBorderPenStyleChanges(&border, s, kChangeBorderPattern), 1);
  EXPECT_EQ(border.pattern, 0x05);   // all bits
  ApplyBorderPenStyleChanges(&border, s, kChangeWholeBorderPen);
  EXPECT_TRUE(PenStylesEqual(PenStyle{5, 5, 0, 0xFF}, border));

  // Changing only what an invisible pen ignores reports no change.
  PenStyle inv{1, 1, 0, 0};
  EXPECT_EQ(ApplyPenStyleChanges(&inv, PenStyle{4, 1, 0, 9}, kChangePenWidth | kChangePenColor), 0);
  // The width was stored in spite of the 0 returned, so that result does not mean the destination
  // is untouched.
  EXPECT_EQ(inv.lineWidth, 4);
}

TEST(StyleChanges, Brushes) {
  BrushStyle d{2, 0, 0, 0}, s{8, 0xFF, 0xFFFF, 1};
  // The shift binds tighter than the bitwise or, so every bit set here lies above the low byte and
  // the brush merge ignores them all.
  EXPECT_EQ(ApplyBrushStyleChanges(&d, s, 0x100 | kChangeWholeBrush << 8), 0);   // low byte only
  EXPECT_EQ(ApplyBrushStyleChanges(&d, s, kChangeBrushBackColor), 0);   // solid ignores back
  // The back colour bit also carries the transparent flag, so the two stay together.
  EXPECT_EQ(d.transparent, 1);
  EXPECT_EQ(d.backColor, 0xFFFFu);
  EXPECT_EQ(ApplyBrushStyleChanges(&d, s, kChangeWholeBrush), 1);
  EXPECT_TRUE(BrushStylesEqual(d, s));
}

TEST(StyleChanges, SymbolKindChangeKeepsFaceUnlessAsked) {
  SymbolStyle d{};
  d.code = 35;
  d.pointSize = 12;
  CopyFontName("Old Face", d.font.faceName);
  d.font.style = 0xFF;
  d.font.allCaps = 1;
  SymbolStyle s = FontSymbol("Wingdings");
  s.rotation = 450;
  s.font.style = kFontBold | kFontBorder;
  s.font.halo = 1;
  // Turning a vector symbol into a font symbol clears the font style, all caps and rotation, since
  // the old values would otherwise start to show. The code and face stay, and the source's own
  // values are not taken over without their bits.
  EXPECT_EQ(ApplySymbolStyleChanges(&d, s, kChangeSymbolKind), 1);
  EXPECT_EQ(d.kind, kSymbolFont);
  EXPECT_STREQ(d.font.faceName, "Old Face");
  EXPECT_EQ(d.font.style, 0u);
  EXPECT_EQ(d.font.allCaps, 0);
  EXPECT_EQ(d.rotation, 0);
  EXPECT_EQ(d.code, 35);
  ApplySymbolStyleChanges(&d, s, kChangeSymbolFontName | kChangeSymbolShape |
                                     kChangeSymbolRotation | kChangeSymbolFontBorder);
  EXPECT_STREQ(d.font.faceName, "Wingdings");
  EXPECT_EQ(d.code, 65);
  EXPECT_EQ(d.rotation, 450);
  // The border bit brings over the border flag and the halo but not the source's bold, which waits
  // for the whole-symbol merge below.
  EXPECT_EQ(d.font.style, static_cast<std::uint32_t>(kFontBorder));
  EXPECT_EQ(d.font.halo, 1);
  EXPECT_EQ(ApplySymbolStyleChanges(&d, s, kChangeWholeSymbol), 1);
  EXPECT_TRUE(SymbolStylesEqual(d, s));
  EXPECT_EQ(ApplySymbolStyleChanges(&d, s, kChangeWholeSymbol), 0);
}

TEST(StyleChanges, BitmapSymbols) {
  SymbolStyle d = BitmapSymbol("old.bmp");
  d.code = 40;
  d.bitmapFlags = kBitmapNativeSize | kBitmapRasterDrawn;
  SymbolStyle s = BitmapSymbol("new.bmp");
  s.color = 0xFF0000;
  s.pointSize = 36;
  s.bitmapFlags = kBitmapShowBackground;
  // The flags follow from the mask, not from the source, which has neither of them set. Taking a
  // colour switches the override on, taking a size switches native size off, and the raster flag
  // is left alone.
  EXPECT_EQ(ApplySymbolStyleChanges(&d, s, kChangeSymbolColor | kChangeSymbolSize), 1);
  EXPECT_EQ(d.bitmapFlags, static_cast<std::uint32_t>(kBitmapOverrideColor | kBitmapRasterDrawn));
  ApplySymbolStyleChanges(&d, s, kChangeSymbolShowBackground | kChangeSymbolShape);
  EXPECT_STREQ(d.bitmapName, "new.bmp");
  // The shape of a bitmap symbol is its file name, so the old code 40 is cleared.
  EXPECT_EQ(d.code, 0);
  EXPECT_TRUE(d.bitmapFlags & kBitmapShowBackground);

  // A vector destination turned into a bitmap symbol by the shape bit alone.
  SymbolStyle v{};
  v.code = 35;
  v.bitmapFlags = kBitmapOverrideColor;
  ApplySymbolStyleChanges(&v, s, kChangeSymbolShape);
  // The kind changes without its own mask bit, because a file name has no meaning in a vector
  // symbol.
  EXPECT_EQ(v.kind, kSymbolBitmap);
  EXPECT_EQ(v.code, 0);
  SymbolStyle w{};
  w.bitmapFlags = kBitmapOverrideColor | kBitmapCustomSize;
  ApplySymbolStyleChanges(&w, s, kChangeSymbolKind);
  // A change of kind drops the colour override but keeps the custom size flag.
  EXPECT_EQ(w.bitmapFlags, static_cast<std::uint32_t>(kBitmapCustomSize));
}

TEST(StyleChanges, Fonts) {
  FontStyle d{}, s{};
  CopyFontName("Arial", d.faceName);
  d.sizeFraction = 0.5;
  CopyFontName("Courier New", s.faceName);
  s.pointSize = 14;
  s.sizeFraction = 0.25;
  s.style = kFontBold | kFontItalic | kFontUnderline | kFontStrikeout | kFontShadow;
  s.halo = 1;
  s.backColor = 0xFF;
  EXPECT_EQ(ApplyFontStyleChanges(&d, s, kChangeFontName), 1);
  EXPECT_STREQ(d.faceName, "Courier New");
  // A new face resets the size fraction, even though the size bit was not given. The source's 0.25
  // arrives only with the size merge that follows.
  EXPECT_EQ(d.sizeFraction, 0.0);
  ApplyFontStyleChanges(&d, s, kChangeFontSize | kChangeFontBold | kChangeFontShadow);
  EXPECT_EQ(d.pointSize, 14);
  EXPECT_EQ(d.sizeFraction, 0.25);
  EXPECT_EQ(d.style, static_cast<std::uint32_t>(kFontBold | kFontShadow));
  ApplyFontStyleChanges(&d, s, kChangeTextStyle);
  EXPECT_EQ(d.style, s.style & ~static_cast<std::uint32_t>(kFontStrikeout));   // no strikeout bit
  EXPECT_EQ(d.halo, 1);
  EXPECT_EQ(d.backColor, 0xFFu);
  EXPECT_EQ(ApplyFontStyleChanges(&d, s, 0), 0);
}

TEST(StyleChanges, CurrentDefaults) {
  // Takes a copy, while CurrentStyles itself gives access to the shared object.
  StyleSet saved = CurrentStyles();
  StyleSet src{};
  src.linePen = {3, 2, 0, 0xFF};
  src.borderPen = {4, 2, 0, 0xFF00};
  src.brush = {2, 0xFF0000, 0, 1};
  CopyFontName("Arial", src.font.faceName);
  src.symbol.code = 40;
  // A null source is accepted even with all mask bits set, and a zero mask changes nothing. The
  // byte comparison below covers both calls at once.
  ApplyDefaultStyleChanges(nullptr, 0xFFFFFFFF);
  ApplyDefaultStyleChanges(&src, 0);
  EXPECT_EQ(std::memcmp(&CurrentStyles(), &saved, sizeof saved), 0);
  // The region bits cover the border pen and the brush. The line pen and symbol of src differ from
  // the defaults only as bait and must not come through.
  ApplyDefaultStyleChanges(&src, kChangeRegionStyle);
  EXPECT_TRUE(PenStylesEqual(CurrentStyles().borderPen, src.borderPen));
  EXPECT_TRUE(BrushStylesEqual(CurrentStyles().brush, src.brush));
  EXPECT_TRUE(PenStylesEqual(CurrentStyles().linePen, saved.linePen));
  EXPECT_EQ(CurrentStyles().symbol.code, saved.symbol.code);
  // The checks above are EXPECTs, which carry on after a failure, so the shared styles are
  // restored for later tests either way.
  CurrentStyles() = saved;
}

}  // namespace

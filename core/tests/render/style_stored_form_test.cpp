// Stored byte forms of the style records: golden bytes, round trips, the edge cases of
// the width and size encodings, and the styles of a map file written by another program.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/style_clause.h"
#include "render/style_records.h"
#include "test_support.h"

using namespace cv;

namespace {

template <std::size_t N>
std::vector<int> Bytes(const std::uint8_t (&b)[N]) {
  return std::vector<int>(b, b + N);
}

PenStyle Pen(int width, int pattern, std::uint32_t color) {
  PenStyle p{};
  p.lineWidth = static_cast<std::int16_t>(width);
  p.pattern = pattern;
  p.color = color;
  return p;
}

FontStyle Font(const char *face, std::uint32_t style, int size) {
  FontStyle f{};
  CopyFontName(face, f.faceName);
  f.style = style;
  f.pointSize = static_cast<std::int16_t>(size);
  return f;
}

TEST(StoredPen, GoldenBytes) {
  struct Case {
    int width, pattern;
    std::uint32_t color;
    std::vector<int> bytes;
  } cases[] = {
      {2, 2, 0x0000FF, {2, 2, 0, 0, 0, 255}},
      {3, 5, 0x008000, {3, 5, 0, 0, 128, 0}},
      {1, 2, 0xFF8040, {1, 2, 0, 0xFF, 0x80, 0x40}},
      {9, 2, 0, {1, 2, 0, 0, 0, 0}},            // pixel width 9 keeps only 9 & 7
      {10, 2, 0, {1, 2, 0, 0, 0, 0}},           // 0 points: readers see 1 pixel
      {11, 2, 0, {1, 2, 1, 0, 0, 0}},           // 0.1 pt
      {265, 130, 0, {1, 130, 255, 0, 0, 0}},    // v = 255, no high bits
      {266, 2, 0, {9, 2, 0, 0, 0, 0}},          // v = 256
      {2047, 2, 0x123456, {15, 2, 0xF5, 0x12, 0x34, 0x56}},
  };
  for (const Case &c : cases) {
    StoredPen s;
    PackPen(Pen(c.width, c.pattern, c.color), &s);
    EXPECT_EQ(Bytes(s.bytes), c.bytes) << "width " << c.width;
  }
}

TEST(StoredPen, WidthCodesRoundTrip) {
  for (int code = 0; code <= kMaxPenWidthCode; ++code) {
    if (code == 8 || code == 9) continue;   // never produced
    StoredPen s;
    PackPen(Pen(code, 2, 0), &s);
    PenStyle back{};
    back.lineStyle = 77;
    UnpackPen(s, &back);
    int expected = code == 10 ? 1 : code;   // 0 points reads back as 1 pixel
    ASSERT_EQ(back.lineWidth, expected) << "code " << code;
    EXPECT_EQ(back.lineStyle, 0u);
    EXPECT_EQ(StoredPenWidthCode(s), expected);
    EXPECT_EQ(IsStoredPenInPixels(s), expected < 10) << "code " << code;
  }
  // 512 and 1024: (code - 10) has a low byte of 246 / 246... of 0xF6 and 0xF6.
  for (int code : {512, 1024, 256, 265, 266}) {
    StoredPen s;
    PackPen(Pen(code, 2, 0), &s);
    PenStyle back{};
    UnpackPen(s, &back);
    EXPECT_EQ(back.lineWidth, code);
  }
}

TEST(StoredPen, PixelQueries) {
  StoredPen s;
  PackPen(Pen(5, 2, 0), &s);
  EXPECT_TRUE(IsStoredPenInPixels(s));
  EXPECT_EQ(StoredPenPixelWidth(s), 5);
  PackPen(Pen(300, 2, 0), &s);
  EXPECT_FALSE(IsStoredPenInPixels(s));
  EXPECT_EQ(StoredPenWidthCode(s), 300);
}

TEST(StoredBrush, GoldenBytesAndRoundTrip) {
  BrushStyle b{};
  b.pattern = 8;
  b.foreColor = 0x0000FF;
  b.backColor = 0xFFFFFF;
  b.transparent = 0;
  StoredBrush s;
  PackBrush(b, &s);
  EXPECT_EQ(Bytes(s.bytes), (std::vector<int>{8, 0, 0, 0, 255, 255, 255, 255}));
  b.pattern = 2;
  b.foreColor = 0xFFFF00;
  b.backColor = 0x102030;
  b.transparent = 1;
  PackBrush(b, &s);
  EXPECT_EQ(Bytes(s.bytes), (std::vector<int>{2, 1, 255, 255, 0, 0x10, 0x20, 0x30}));
  BrushStyle back{};
  UnpackBrush(s, &back);
  EXPECT_EQ(back.pattern, 2);
  EXPECT_EQ(back.transparent, 1);
  EXPECT_EQ(back.foreColor, 0xFFFF00u);
  EXPECT_EQ(back.backColor, 0x102030u);
}

TEST(StoredSymbolHead, GoldenBytesKeepKindAndVariant) {
  SymbolStyle s{};
  s.code = 35;
  s.pointSize = 12;
  s.color = 0xFF0000;
  StoredSymbolHead h;
  PackSymbolHead(s, &h);
  EXPECT_EQ(Bytes(h.bytes), (std::vector<int>{35, 0, 12, 0, 0, 255, 0, 0}));
  SymbolStyle d{};
  d.kind = kSymbolFont;
  d.rotation = 450;
  h.bytes[4] = 0x99;   // ignored on reading
  UnpackSymbolHead(h, &d);
  EXPECT_EQ(d.code, 35);
  EXPECT_EQ(d.pointSize, 12);
  EXPECT_EQ(d.color, 0xFF0000u);
  EXPECT_EQ(d.kind, kSymbolFont);
  EXPECT_EQ(d.rotation, 450);
}

TEST(StoredFontFlags, GoldenBytesAndPartialUnpack) {
  FontStyle f = Font("Arial", kFontBold | kFontShadow | 0x100, 12);
  f.opaque = 1;
  f.allCaps = 1;
  f.foreColor = 0x0000FF;
  f.backColor = 0xFFFF00;
  StoredFontFlags s;
  PackFontFlags(f, &s);
  EXPECT_EQ(Bytes(s.bytes), (std::vector<int>{0x21, 0x05, 0, 0, 255, 255, 255, 0}));

  FontStyle d = Font("Keep", 0xAB00 | kFontItalic, 30);
  d.sizeFraction = 0.5;
  d.halo = 1;
  UnpackFontFlags(s, &d);
  EXPECT_EQ(d.style, 0xAB00u | 0x21u);   // bits above 7 kept
  EXPECT_EQ(d.opaque, 1);
  EXPECT_EQ(d.halo, 0);
  EXPECT_EQ(d.allCaps, 1);
  EXPECT_EQ(d.expanded, 0);
  EXPECT_EQ(d.pointSize, 0);
  EXPECT_EQ(d.sizeFraction, 0.0);
  EXPECT_STREQ(d.faceName, "Keep");
}

TEST(StoredFont, GoldenBytesAndRoundTrip) {
  FontStyle f = Font("Arial", kFontBold, 12);
  f.halo = 1;
  f.expanded = 1;
  f.foreColor = 0x112233;
  f.backColor = 0x445566;
  f.sizeFraction = 0.25;
  StoredFont s;
  std::memset(s.bytes, 0xEE, sizeof s.bytes);
  PackFont(f, &s);
  std::vector<int> expected(42, 0);
  int head[] = {1, 0x0A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 12, 0, 'A', 'r', 'i', 'a', 'l'};
  for (std::size_t i = 0; i < std::size(head); ++i) expected[i] = head[i];
  EXPECT_EQ(Bytes(s.bytes), expected);

  FontStyle back = Font("junk", 0xFF00, 99);
  back.opaque = 1;
  UnpackFont(s, &back);
  FontStyle want = f;
  want.sizeFraction = 0;   // no stored form keeps it
  EXPECT_TRUE(FontStylesEqual(back, want));
  EXPECT_EQ(back.style, 1u);   // UnpackFont clears the whole destination
}

// A size above 255 keeps its low byte where readers of the original form look, and
// reads back whole here.
TEST(StoredFont, LargeSizesSurvive) {
  for (int size : {255, 256, 300, 999, 4000, 32767}) {
    FontStyle f = Font("Arial", 0, size);
    StoredFont s;
    PackFont(f, &s);
    EXPECT_EQ(s.bytes[8], size & 0xFF);
    EXPECT_EQ((s.bytes[1] & kStoredFontSizeHigh) != 0, size > 255);
    FontStyle back{};
    UnpackFont(s, &back);
    EXPECT_EQ(back.pointSize, size);
    EXPECT_EQ(back.opaque, 0);   // the marker is not an effect
    StoredFontFlags flags;
    std::memcpy(flags.bytes, s.bytes, 8);
    FontStyle flagsOnly{};
    UnpackFontFlags(flags, &flagsOnly);
    EXPECT_EQ(flagsOnly.opaque + flagsOnly.halo + flagsOnly.allCaps + flagsOnly.expanded, 0);
  }
  // A stored font from a writer that left byte 9 unset reads the size byte alone.
  StoredFont old;
  PackFont(Font("Arial", 0, 44), &old);
  old.bytes[9] = 0x7F;
  FontStyle back{};
  UnpackFont(old, &back);
  EXPECT_EQ(back.pointSize, 44);
}

TEST(StoredFont, FullWidthFaceNameIsBounded) {
  StoredFont s;
  PackFont(Font("x", 0, 10), &s);
  std::memset(s.bytes + 10, 'Q', 32);   // no NUL in the name field
  FontStyle back{};
  UnpackFont(s, &back);
  EXPECT_EQ(std::strlen(back.faceName), 31u);
}

namespace {
void SubstituteArial(const char *name, char result[kFaceNameSize]) {
  CopyFontName(std::strcmp(name, "Missing Face") == 0 ? "Arial" : name, result);
}
}  // namespace

TEST(StoredFont, FaceIsSubstituted) {
  SetFontNameSubstitute(SubstituteArial);
  StoredFont s;
  PackFont(Font("Missing Face", 0, 10), &s);
  FontStyle back{};
  UnpackFont(s, &back);
  SetFontNameSubstitute(nullptr);
  EXPECT_STREQ(back.faceName, "Arial");
}

TEST(StoredSymbol, GoldenBytesOfEachKind) {
  SymbolStyle v{};
  v.code = 34;
  v.pointSize = 10;
  v.color = 0x0000FF;
  StoredSymbol s;
  std::memset(s.bytes, 0xEE, sizeof s.bytes);
  PackSymbol(v, &s);
  std::vector<int> expected(46, 0);
  int vhead[] = {34, 0, 10, 0, 0, 0, 0, 255, 0};
  for (std::size_t i = 0; i < std::size(vhead); ++i) expected[i] = vhead[i];
  EXPECT_EQ(Bytes(s.bytes), expected);

  SymbolStyle f{};
  f.kind = kSymbolFont;
  f.code = 0x41;
  f.pointSize = 300;
  f.color = 0x00FF00;
  f.rotation = 3599;
  CopyFontName("Wingdings", f.font.faceName);
  f.font.style = kFontBold | kFontShadow | kFontItalic;   // italic is not a symbol effect
  f.font.halo = 1;
  PackSymbol(f, &s);
  expected.assign(46, 0);
  int fhead[] = {0x41, 0, 0x2C, 0x01, 0, 0, 255, 0, 1, 0, 0x0F, 0x0E};
  for (std::size_t i = 0; i < std::size(fhead); ++i) expected[i] = fhead[i];
  const char *w = "Wingdings";
  for (int i = 0; w[i]; ++i) expected[12 + i] = w[i];
  expected[44] = 0x21;
  expected[45] = 0x01;
  EXPECT_EQ(Bytes(s.bytes), expected);

  SymbolStyle b{};
  b.kind = kSymbolBitmap;
  b.pointSize = 24;
  b.color = 0xFF0000;
  SetBitmapSymbolName(&b, "PIN1-32.BMP");
  b.bitmapFlags = kBitmapShowBackground | kBitmapNativeSize | kBitmapCustomSize;
  PackSymbol(b, &s);
  expected.assign(46, 0);
  int bhead[] = {0, 0, 24, 0, 0, 255, 0, 0, 2};
  for (std::size_t i = 0; i < std::size(bhead); ++i) expected[i] = bhead[i];
  const char *n = "PIN1-32.BMP";
  for (int i = 0; n[i]; ++i) expected[10 + i] = n[i];
  expected[42] = 5;   // ShowBackground 1 + NativeSize 4
  EXPECT_EQ(Bytes(s.bytes), expected);
}

TEST(StoredSymbol, RoundTripAndClearing) {
  SymbolStyle f{};
  f.kind = kSymbolFont;
  f.code = 66;
  f.pointSize = 18;
  f.color = 0x808080;
  f.rotation = 900;
  CopyFontName("Wingdings", f.font.faceName);
  f.font.style = kFontBorder;
  f.font.halo = 1;
  StoredSymbol s;
  PackSymbol(f, &s);
  SymbolStyle back{};
  back.bitmapFlags = 31;
  UnpackSymbol(s, &back);
  EXPECT_TRUE(SymbolStylesEqual(back, f));
  EXPECT_EQ(back.bitmapFlags, 0u);   // the whole record was cleared

  SymbolStyle b{};
  b.kind = kSymbolBitmap;
  b.pointSize = 12;
  b.color = 0x0000FF;
  SetBitmapSymbolName(&b, "flag.bmp");
  SetBitmapSymbolFlags(&b, 7);
  PackSymbol(b, &s);
  UnpackSymbol(s, &back);
  EXPECT_TRUE(SymbolStylesEqual(back, b));
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(GetBitmapSymbolFlags(back), 7);
}

TEST(StoredSymbol, VectorAndUnknownKindsLeaveVariantZero) {
  const SymbolStyle zero{};
  for (std::uint8_t kind : {0, 3}) {
    StoredSymbol s;
    std::memset(s.bytes, 0x5A, sizeof s.bytes);
    s.bytes[8] = kind;
    SymbolStyle back;
    std::memset(&back, 0x77, sizeof back);
    UnpackSymbol(s, &back);
    EXPECT_EQ(back.kind, kind);
    EXPECT_EQ(back.code, 0x5A5A);
    EXPECT_EQ(std::memcmp(&back.font, &zero.font, sizeof zero.font), 0);
    EXPECT_EQ(back.rotation, 0);
    EXPECT_EQ(back.bitmapName[0], 0);
    EXPECT_EQ(back.bitmapFlags, 0u);
  }
}

TEST(StoredStyleSet, GoldenLayoutAndPresence) {
  StyleSet set{};
  set.linePen = Pen(2, 2, 0x0000FF);
  set.borderPen = Pen(3, 5, 0x008000);
  set.brush.pattern = 2;
  set.brush.foreColor = 0xFFFF00;
  set.brush.transparent = 1;
  set.font = Font("Arial", kFontBold, 300);
  set.symbol.code = 35;
  set.symbol.pointSize = 12;
  set.symbol.color = 0xFF0000;
  StoredStyleSet s;
  PackStyleSet(set, &s);
  EXPECT_EQ(s.bytes[108], 31);
  EXPECT_EQ(std::vector<int>(s.bytes, s.bytes + 9),
            (std::vector<int>{35, 0, 12, 0, 0, 255, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(s.bytes + 46, s.bytes + 54),
            (std::vector<int>{2, 1, 255, 255, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(s.bytes + 54, s.bytes + 60),
            (std::vector<int>{3, 5, 0, 0, 128, 0}));
  EXPECT_EQ(std::vector<int>(s.bytes + 60, s.bytes + 66),
            (std::vector<int>{2, 2, 0, 0, 0, 255}));
  EXPECT_EQ(s.bytes[66], 1);
  EXPECT_EQ(s.bytes[66 + 8], 300 & 0xFF);
  EXPECT_EQ(s.bytes[76], 'A');

  StyleSet back{};
  UnpackStyleSet(s, &back);
  EXPECT_TRUE(PenStylesEqual(back.linePen, set.linePen));
  EXPECT_TRUE(PenStylesEqual(back.borderPen, set.borderPen));
  EXPECT_TRUE(BrushStylesEqual(back.brush, set.brush));
  EXPECT_TRUE(FontStylesEqual(back.font, set.font));
  EXPECT_EQ(back.font.pointSize, 300);
  EXPECT_TRUE(SymbolStylesEqual(back.symbol, set.symbol));

  // Only the parts whose presence bit is set are filled.
  StyleSet untouched{};
  untouched.linePen = Pen(7, 3, 0x010203);
  untouched.font = Font("Courier", 0, 9);
  s.bytes[108] = 0;
  StyleSet dest = untouched;
  UnpackStyleSet(s, &dest);
  EXPECT_EQ(std::memcmp(&dest, &untouched, sizeof dest), 0);
  s.bytes[108] = kStoredBorderPen;
  UnpackStyleSet(s, &dest);
  EXPECT_TRUE(PenStylesEqual(dest.borderPen, set.borderPen));
  EXPECT_TRUE(PenStylesEqual(dest.linePen, untouched.linePen));
  EXPECT_STREQ(dest.font.faceName, "Courier");
}

TEST(StyleWords, FontAndSymbolFontWords) {
  FontStyle f{};
  f.style = 0x1FF;
  f.halo = 1;
  f.expanded = 1;
  EXPECT_EQ(PackFontStyleBits(f), 0x5FF);
  FontStyle d{};
  d.style = 0x300;
  EXPECT_EQ(UnpackFontStyleBits(0x6A5, &d), 1);
  EXPECT_EQ(d.style, 0x3A5u);
  EXPECT_EQ(d.halo, 0);
  EXPECT_EQ(d.allCaps, 1);
  EXPECT_EQ(d.expanded, 1);
  EXPECT_EQ(UnpackFontStyleBits(0x100, &d), 0);

  SymbolStyle s{};
  s.font.style = kFontBold | kFontItalic | kFontBorder | kFontShadow;
  s.font.halo = 1;
  EXPECT_EQ(PackSymbolFontStyle(s), 256 + 32 + 16 + 1);
  FontStyle part{};
  part.style = 0xFF;
  part.allCaps = 1;
  part.expanded = 1;
  UnpackSymbolFontStyle(&part, 0xFFFF);
  EXPECT_EQ(part.style, 0x31u);
  EXPECT_EQ(part.halo, 1);
  EXPECT_EQ(part.allCaps + part.expanded, 0);
}

TEST(BitmapSymbol, FlagsAndName) {
  SymbolStyle s{};
  s.code = 40;
  s.bitmapFlags = kBitmapRasterDrawn | kBitmapCustomSize;
  EXPECT_EQ(SetBitmapSymbolFlags(&s, 7), 3);
  EXPECT_EQ(s.bitmapFlags, 31u);
  EXPECT_EQ(GetBitmapSymbolFlags(s), 7);
  SetBitmapSymbolFlags(&s, 0);
  EXPECT_EQ(s.bitmapFlags, static_cast<std::uint32_t>(kBitmapRasterDrawn | kBitmapCustomSize));
  SetBitmapSymbolName(&s, "a-very-long-bitmap-file-name-that-does-not-fit.bmp");
  EXPECT_EQ(s.code, 0);
  char buf[64];
  GetBitmapSymbolName(s, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), "a-very-long-bitmap-file-name-th");
  char small[5];
  GetBitmapSymbolName(s, small, sizeof small);
  EXPECT_STREQ(small, "a-ve");
}

// ---- A map file written by another program ----
//
// The style table block of a map file holds definitions of a type byte (1 pen, 2 brush,
// 3 font, 4 symbol), a 4-byte use count and the stored form (the font entry keeps only
// the face name). shapes.cvf gives the same styles as clauses.
struct ToolEntry {
  int type;
  std::vector<std::uint8_t> bytes;
};

std::vector<ToolEntry> ReadToolBlock(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  std::vector<ToolEntry> out;
  for (std::size_t block = 512; block + 512 <= d.size(); block += 512) {
    if (d[block] != 5 || d[block + 1] != 0) continue;   // block type 5: style definitions
    std::size_t used = d[block + 2] | (d[block + 3] << 8);
    std::size_t p = block + 8, end = block + 8 + used;
    while (p < end && p < block + 512) {
      int type = d[p];
      std::size_t size = type == 1 ? 6 : type == 2 ? 8 : type == 3 ? 32 : type == 4 ? 8 : 0;
      if (size == 0) break;
      out.push_back({type, std::vector<std::uint8_t>(d.begin() + p + 5,
                                                     d.begin() + p + 5 + size)});
      p += 5 + size;
    }
    break;
  }
  return out;
}

TEST(ForeignMapFile, StylesMatchTheInterchangeClauses) {
  std::vector<ToolEntry> tools = ReadToolBlock(cvtest::FixturePath("shapes/shapes.map"));
  ASSERT_FALSE(tools.empty());
  std::vector<PenStyle> pens;
  std::vector<BrushStyle> brushes;
  std::vector<SymbolStyle> symbols;
  std::vector<std::string> faces;
  for (const ToolEntry &t : tools) {
    if (t.type == 1) {
      StoredPen s;
      std::memcpy(s.bytes, t.bytes.data(), 6);
      PenStyle p{};
      UnpackPen(s, &p);
      pens.push_back(p);
      StoredPen again;
      PackPen(p, &again);
      EXPECT_EQ(std::vector<std::uint8_t>(again.bytes, again.bytes + 6), t.bytes);
    } else if (t.type == 2) {
      StoredBrush s;
      std::memcpy(s.bytes, t.bytes.data(), 8);
      BrushStyle b{};
      UnpackBrush(s, &b);
      brushes.push_back(b);
      StoredBrush again;
      PackBrush(b, &again);
      EXPECT_EQ(std::vector<std::uint8_t>(again.bytes, again.bytes + 8), t.bytes);
    } else if (t.type == 4) {
      StoredSymbolHead s;
      std::memcpy(s.bytes, t.bytes.data(), 8);
      SymbolStyle sym{};
      UnpackSymbolHead(s, &sym);
      symbols.push_back(sym);
    } else if (t.type == 3) {
      faces.emplace_back(reinterpret_cast<const char *>(t.bytes.data()));
    }
  }
  // Every clause of the interchange file must be among the map file's definitions.
  auto hasPen = [&](const char *clause) {
    PenStyle want{};
    EXPECT_EQ(ParsePenClause(clause, &want), 1) << clause;
    for (const PenStyle &p : pens)
      if (PenStylesEqual(p, want)) return true;
    return false;
  };
  EXPECT_TRUE(hasPen("Pen (2,2,255)"));       // blue: bytes 0, 0, 255
  EXPECT_TRUE(hasPen("Pen (3,5,32768)"));
  EXPECT_TRUE(hasPen("Pen (1,2,0)"));
  auto hasBrush = [&](const char *clause) {
    BrushStyle want{};
    EXPECT_EQ(ParseBrushClause(clause, &want), 1) << clause;
    for (const BrushStyle &b : brushes)
      if (BrushStylesEqual(b, want)) return true;
    return false;
  };
  // (The collection's red brush did not survive the other program's conversion.)
  for (const char *c : {"Brush (2,16776960,0)", "Brush (8,255,16777215)", "Brush (2,65280,0)",
                        "Brush (2,8421504,0)", "Brush (2,12632256,0)"})
    EXPECT_TRUE(hasBrush(c)) << c;
  SymbolStyle red{};
  ASSERT_EQ(ParseSymbolClause("Symbol (35,16711680,12)", &red), 1);
  bool found = false;
  for (const SymbolStyle &s : symbols) found = found || SymbolStylesEqual(s, red);
  EXPECT_TRUE(found);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0], "Arial");
}

}  // namespace

// Style clauses: the exact text of each writer, parsing it back, and the clauses of an
// interchange file written by another program.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"
#include "test_support.h"

using namespace cv;

namespace {

// Checks that style structs turn into the exact clause text expected and that the clause text
// turns back into equal structs. Five small helpers run a writer into a local buffer of
// kStyleClauseSize bytes and return a std::string, so the tests can compare text directly. The
// writer tests fix the literal output, the round trip feeds that output to the parsers, and
// further tests cover lenient input, rejected input and a fixture file. Parsers return 1 or 0 and
// report failures through the shared error stack, which has to be cleared between bad cases.
std::string PenText(const PenStyle &p) {
  char b[kStyleClauseSize];
  FormatPenClause(p, b, sizeof b);
  return b;
}
// The Line form differs from the Pen form in that it can carry lineStyle, which goes before the
// colour and only when it is not 0.
std::string LineText(const PenStyle &p) {
  char b[kStyleClauseSize];
  FormatLineClause(p, b, sizeof b);
  return b;
}
std::string BrushText(const BrushStyle &v) {
  char b[kStyleClauseSize];
  FormatBrushClause(v, b, sizeof b);
  return b;
}
std::string SymbolText(const SymbolStyle &v) {
  char b[kStyleClauseSize];
  FormatSymbolClause(v, b, sizeof b);
  return b;
}
std::string FontText(const FontStyle &v) {
  char b[kStyleClauseSize];
  FormatFontClause(v, b, sizeof b);
  return b;
}

// The expected strings are part of the file format, down to the blank after the closing bracket.
// Pen, Line, Brush and Symbol end with that blank, while Font does not.
TEST(StyleClauseWriters, ExactText) {
  PenStyle pen{1, 2, 0, 0};
  EXPECT_EQ(PenText(pen), "Pen (1,2,0) ");
  pen = {2, 2, 0, 0xFF0000FF};   // the top byte is not written
  EXPECT_EQ(PenText(pen), "Pen (2,2,255) ");
  EXPECT_EQ(LineText(pen), "Line (2,2,255) ");
  pen = {1, 2, 3, 0};
  EXPECT_EQ(LineText(pen), "Line (1,2,3,0) ");
  EXPECT_EQ(PenText(pen), "Pen (1,2,0) ");

  BrushStyle brush{2, 0xFF0000, 0xFFFFFF, 1};
  // A transparent brush leaves its back colour out, so the number of values in the brackets is
  // what tells the parser about transparency.
  EXPECT_EQ(BrushText(brush), "Brush (2,16711680) ");
  brush.transparent = 0;
  EXPECT_EQ(BrushText(brush), "Brush (2,16711680,16777215) ");

  SymbolStyle sym{};
  sym.code = 35;
  sym.color = 0xFF0000;
  sym.pointSize = 12;
  EXPECT_EQ(SymbolText(sym), "Symbol (35,16711680,12) ");
  sym.kind = kSymbolFont;
  sym.code = 65;
  // Rotation is held in tenths of a degree: 455 is written as 45.5, and 0 as a plain 0.
  sym.rotation = 455;
  CopyFontName("Wingdings", sym.font.faceName);
  sym.font.style = kFontBold | kFontBorder;
  // The halo is a separate field in the struct but shares the style number in the text: bold 1,
  // border 16 and halo 256 add up to 273.
  sym.font.halo = 1;
  EXPECT_EQ(SymbolText(sym), "Symbol (65,16711680,12,\"Wingdings\",273,45.5) ");
  sym.rotation = 0;
  EXPECT_EQ(SymbolText(sym), "Symbol (65,16711680,12,\"Wingdings\",273,0) ");
  sym.kind = kSymbolBitmap;
  SetBitmapSymbolName(&sym, "PIN1-32.BMP");
  sym.bitmapFlags = kBitmapOverrideColor | kBitmapNativeSize;
  EXPECT_EQ(SymbolText(sym), "Symbol (\"PIN1-32.BMP\",16711680,12,6) ");
  // A kind other than vector, font or bitmap gives an empty string rather than a partial clause.
  sym.kind = 3;
  EXPECT_EQ(SymbolText(sym), "");

  FontStyle font{};
  CopyFontName("Arial", font.faceName);
  font.style = kFontBold;
  // With neither halo nor box the back colour is dropped, although the field is set.
  font.pointSize = 0;
  font.backColor = 0x123456;
  EXPECT_EQ(FontText(font), "Font (\"Arial\",1,0,0)");
  font.halo = 1;
  // All caps adds 512 to the written style, so bold, halo and all caps give 1 + 256 + 512 = 769.
  // The halo also brings in the back colour, 0x123456 = 1193046.
  font.allCaps = 1;
  font.pointSize = 10;
  EXPECT_EQ(FontText(font), "Font (\"Arial\",769,10,0,1193046)");
  font.halo = 0;
  font.allCaps = 0;
  // A box has no bit in the style number. Only the presence of the fifth value shows it, so the
  // style stays at 1 here.
  font.opaque = 1;
  EXPECT_EQ(FontText(font), "Font (\"Arial\",1,10,0,1193046)");
}

// Positions run from 0 to 8. A value on either side of that range still writes the keyword and its
// blank, but no position name.
TEST(StyleClauseWriters, SmallClauses) {
  char b[64];
  struct {
    int pos;
    const char *text;
  } cases[] = {{0, " Position Center"}, {3, " Position Above Right"},
               {8, " Position Below Right"}, {9, " Position "}, {-1, " Position "}};
  for (auto &c : cases) {
    FormatLabelPosition(c.pos, b, sizeof b);
    EXPECT_STREQ(b, c.text);
  }
  FormatAlphaClause(-5, b, sizeof b);
  EXPECT_STREQ(b, " Alpha -5");
  FormatLabelAlphaClause(255, b, sizeof b);
  EXPECT_STREQ(b, " LabelAlpha 255");
  // The first two results equal the first argument plus twice the second plus 2, as in 22 + 6 + 2
  // = 30. For 4 and 1 that sum would be 8, yet 14 is expected, so the sum alone is not the rule
  // for small sizes.
  EXPECT_EQ(ButtonPadStripThickness(22, 3), 30);
  EXPECT_EQ(ButtonPadStripThickness(30, 5), 42);
  EXPECT_EQ(ButtonPadStripThickness(4, 1), 14);
}

TEST(StyleClauseWriters, ShortBufferIsCutNotOverrun) {
  PenStyle pen{1, 2, 0, 16711680};
  char b[8];
  std::memset(b, 'X', sizeof b);
  // The return value is the length of the full text, not of what was stored. A size of 6 leaves
  // room for five characters and the NUL, so a caller can detect a cut by comparing the result
  // with the size.
  EXPECT_EQ(FormatPenClause(pen, b, 6), 19);   // "Pen (1,2,16711680) "
  EXPECT_STREQ(b, "Pen (");
  EXPECT_EQ(b[6], 'X');
}

// A quote inside a name is doubled, as the language's string literals want it, so the
// clause cannot end the string early; the parser makes it single again.
TEST(StyleClauseWriters, QuoteInNameIsDoubled) {
  SymbolStyle sym{};
  sym.kind = kSymbolBitmap;
  sym.pointSize = 12;
  SetBitmapSymbolName(&sym, "a\"b.bmp");
  std::string text = SymbolText(sym);
  EXPECT_EQ(text, "Symbol (\"a\"\"b.bmp\",0,12,0) ");
  SymbolStyle back{};
  ASSERT_EQ(ParseSymbolClause(text.c_str(), &back), 1);
  EXPECT_STREQ(back.bitmapName, "a\"b.bmp");
}

// Only values that the text can carry survive the trip. The pens therefore have lineStyle 0, and
// the brush without a written back colour uses the same colour that is passed to the parser as the
// default.
TEST(StyleClauseParsers, RoundTripOfEveryWriter) {
  PenStyle pens[] = {{1, 2, 0, 0}, {2, 2, 0, 255}, {3, 5, 0, 32768}, {7, 1, 0, 0xFFFFFF},
                     {2047, 130, 0, 0x808080}, {15, 63, 0, 12}};
  for (const PenStyle &p : pens) {
    PenStyle back{};
    ASSERT_EQ(ParsePenClause(PenText(p).c_str(), &back), 1) << PenText(p);
    EXPECT_TRUE(PenStylesEqual(back, p)) << PenText(p);
    // PenStylesEqual ignores width and colour for invisible pens, so the pattern is checked
    // separately. 130 is 0x82, a pattern with bit 7 set, which must come back as well.
    EXPECT_EQ(back.pattern, p.pattern);
    ASSERT_EQ(ParsePenClause(LineText(p).c_str(), &back), 1);
    EXPECT_TRUE(PenStylesEqual(back, p));
  }
  BrushStyle brushes[] = {{2, 0xFF0000, 0xFFFFFF, 1}, {8, 255, 0xFFFFFF, 0}, {1, 0, 0, 0},
                          {71, 0x102030, 0x405060, 0}};
  for (const BrushStyle &b : brushes) {
    BrushStyle back{};
    ASSERT_EQ(ParseBrushClause(BrushText(b).c_str(), &back, nullptr, 0xFFFFFF), 1);
    EXPECT_TRUE(BrushStylesEqual(back, b)) << BrushText(b);
    // Equality skips the transparent flag for solid and empty brushes, so a lost flag would go
    // unnoticed without this check.
    EXPECT_EQ(back.transparent, b.transparent);
  }
  SymbolStyle v{};
  v.code = 34;
  v.color = 255;
  v.pointSize = 10;
  SymbolStyle f{};
  f.kind = kSymbolFont;
  f.code = 66;
  f.color = 0x00FF00;
  f.pointSize = 24;
  // 1235 tenths is written as 123.5, so the fraction has to be read back exactly.
  f.rotation = 1235;
  CopyFontName("Wingdings", f.font.faceName);
  f.font.style = kFontShadow;
  f.font.halo = 1;
  SymbolStyle b{};
  b.kind = kSymbolBitmap;
  b.color = 0xFF;
  b.pointSize = 18;
  SetBitmapSymbolName(&b, "flag.bmp");
  SetBitmapSymbolFlags(&b, 5);
  for (const SymbolStyle &s : {v, f, b}) {
    SymbolStyle back{};
    ASSERT_EQ(ParseSymbolClause(SymbolText(s).c_str(), &back), 1) << SymbolText(s);
    EXPECT_TRUE(SymbolStylesEqual(back, s)) << SymbolText(s);
  }
  FontStyle font{};
  CopyFontName("Times New Roman", font.faceName);
  font.style = kFontItalic | kFontUnderline;
  font.expanded = 1;
  font.pointSize = 14;
  font.foreColor = 0x0000FF;
  font.backColor = 0xFFFF00;
  font.opaque = 1;
  FontStyle back{};
  ASSERT_EQ(ParseFontClause(FontText(font).c_str(), &back), 1);
  EXPECT_TRUE(FontStylesEqual(back, font)) << FontText(font);
  font.opaque = 0;
  font.halo = 1;
  // back still holds the result of the first parse, where the box was on, so the parser must reset
  // opaque and not merely leave it unset.
  ASSERT_EQ(ParseFontClause(FontText(font).c_str(), &back), 1);
  EXPECT_TRUE(FontStylesEqual(back, font)) << FontText(font);
  EXPECT_EQ(back.opaque, 0);   // a halo's colour is no box
}

TEST(StyleClauseParsers, LanguageRules) {
  PenStyle pen{};
  const char *end = nullptr;
  // The keyword is matched without regard to case, and blanks are allowed before it and after
  // commas but not required before the bracket. end is left right behind the closing bracket, so a
  // caller can go on with the next clause.
  ASSERT_EQ(ParsePenClause("  pen(0, 5, 16711680) Brush", &pen, &end), 1);
  EXPECT_EQ(pen.lineWidth, 1);   // width 0 with a visible pattern becomes 1, solid
  EXPECT_EQ(pen.pattern, 2);
  EXPECT_STREQ(end, " Brush");
  // Pattern 1 is invisible, and here the width is kept as given.
  ASSERT_EQ(ParsePenClause("Pen (10,1,0)", &pen), 1);
  EXPECT_EQ(pen.lineWidth, 10);
  EXPECT_EQ(pen.pattern, 1);
  // The style number 3 is read past and not stored, so a Line clause with a style does not round
  // trip through PenStyle.
  ASSERT_EQ(ParsePenClause("LINE (1,2,3,255)", &pen), 1);   // fourth number is the colour
  EXPECT_EQ(pen.color, 255u);
  EXPECT_EQ(pen.lineStyle, 0u);

  BrushStyle brush{};
  // Two numbers mean a transparent brush, and the back colour then comes from the last argument.
  ASSERT_EQ(ParseBrushClause("Brush (2,255)", &brush, nullptr, 0xC0C0C0), 1);
  EXPECT_EQ(brush.transparent, 1);
  EXPECT_EQ(brush.backColor, 0xC0C0C0u);

  SymbolStyle sym{};
  ASSERT_EQ(ParseSymbolClause("Symbol (65,0,12,\"Wingdings\",0,-90)", &sym), 1);
  EXPECT_EQ(sym.rotation, 2700);   // negative angles wrap into 0..3600
  // Whole turns are removed first: 720.25 leaves 0.25 degrees, which is 2.5 tenths.
  ASSERT_EQ(ParseSymbolClause("Symbol (65,0,12,\"Wingdings\",0,720.25)", &sym), 1);
  EXPECT_EQ(sym.rotation, 3);   // 2.5 tenths rounds away from zero
  // An angle that rounds up to a whole turn is no turn (3600 tenths lie outside 0..3599).
  for (const char *clause : {"Symbol (65,0,12,\"Wingdings\",0,359.96)", "Symbol (65,0,12,\"Wingdings\",0,-0.04)",
                             "Symbol (65,0,12,\"Wingdings\",0,-359.96)"}) {
    // 359.96 degrees is 3599.6 tenths and rounds to 3600, which must become 0. sym still holds 3
    // from the clause above, so a parser that skipped the rotation would fail on the first clause.
    ASSERT_EQ(ParseSymbolClause(clause, &sym), 1);
    EXPECT_EQ(sym.rotation, 0) << clause;
  }

  FontStyle font{};
  ASSERT_EQ(ParseFontClause("Font (\"Arial\",0,9,0,-1)", &font), 1);
  EXPECT_EQ(font.opaque, 0);   // back colour -1 is no box
  ASSERT_EQ(ParseFontClause("Font (\"Arial\",1,9,0,255)", &font), 1);
  EXPECT_EQ(font.opaque, 1);
  // Style 256 is the halo bit. The fifth value now belongs to the halo, and the box left by the
  // previous parse is switched off.
  ASSERT_EQ(ParseFontClause("Font (\"Arial\",256,9,0,255)", &font), 1);
  EXPECT_EQ(font.opaque, 0);
  EXPECT_EQ(font.halo, 1);
}

// A bad number, such as a fraction or a value out of bounds, gives the range message. Missing
// values, brackets or quotes give the syntax message, and a wrong or absent keyword gives the
// expected-clause message.
TEST(StyleClauseParsers, BadTextFailsAndLeavesResult) {
  struct Case {
    int which;   // 0 pen, 1 brush, 2 symbol, 3 font
    const char *text;
    unsigned message;
  } cases[] = {
      {0, "Pen (1,256,0)", kMsgArgumentRange},
      {0, "Pen (-1,2,0)", kMsgArgumentRange},
      {0, "Pen (1.5,2,0)", kMsgArgumentRange},
      {0, "Pen (1,2)", kMsgStyleClauseSyntax},
      {0, "Pen (1,2,0", kMsgStyleClauseSyntax},
      {0, "Pen 1,2,0", kMsgStyleClauseSyntax},
      {0, "Brush (1,2,0)", kMsgStyleClauseExpected},
      {0, "", kMsgStyleClauseExpected},
      {1, "Brush (300,0)", kMsgArgumentRange},
      {1, "Brush (2,x)", kMsgStyleClauseSyntax},
      {2, "Symbol (40000,0,12)", kMsgArgumentRange},
      {2, "Symbol (\"a.bmp\",0,12,40000)", kMsgArgumentRange},
      {2, "Symbol (\"a.bmp,0,12,1)", kMsgStyleClauseSyntax},
      {2, "Symbol (35,0,12,\"Wingdings\",0)", kMsgStyleClauseSyntax},
      {3, "Font (Arial,0,9,0)", kMsgStyleClauseSyntax},
      {3, "Font (\"Arial\",0,99999,0)", kMsgArgumentRange},
  };
  for (const Case &c : cases) {
    // Without this an error from the previous case could satisfy HasError for the current one.
    ClearErrors();
    // The 9s are markers: a parser that stored values before it had accepted the whole clause
    // would overwrite them. Only the struct chosen by which is passed to a parser.
    PenStyle pen{9, 9, 9, 9};
    BrushStyle brush{9, 9, 9, 9};
    SymbolStyle sym{};
    sym.code = 9;
    FontStyle font{};
    font.pointSize = 9;
    int ok = c.which == 0   ? ParsePenClause(c.text, &pen)
             : c.which == 1 ? ParseBrushClause(c.text, &brush)
             : c.which == 2 ? ParseSymbolClause(c.text, &sym)
                            : ParseFontClause(c.text, &font);
    EXPECT_EQ(ok, 0) << c.text;
    EXPECT_TRUE(HasError(c.message)) << c.text;
    EXPECT_EQ(pen.lineWidth, 9);
    EXPECT_EQ(brush.pattern, 9);
    EXPECT_EQ(sym.code, 9);
    EXPECT_EQ(font.pointSize, 9);
  }
  // Leaves the shared stack empty for the tests that run afterwards.
  ClearErrors();
}

// Every style clause of an interchange file written by another program parses, and
// writing it again gives the same text (the Font clause of the file has no blank at the
// end, like ours).
TEST(StyleClauseParsers, InterchangeFileClauses) {
  std::ifstream in(cvtest::FixturePath("shapes/shapes.cvf"));
  ASSERT_TRUE(in.good());
  std::string line;
  int clauses = 0;
  while (std::getline(in, line)) {
    // getline removes only the newline, so a file with CRLF line ends would leave a carriage
    // return that breaks the final comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    std::string clause = line.substr(start);
    // The word is matched exactly, so a keyword in other case or without a blank behind it is
    // skipped as a line that holds no clause.
    std::string word = clause.substr(0, clause.find(' '));
    std::string again;
    if (word == "Pen") {
      PenStyle p{};
      ASSERT_EQ(ParsePenClause(clause.c_str(), &p), 1) << clause;
      again = PenText(p);
    } else if (word == "Brush") {
      BrushStyle b{};
      ASSERT_EQ(ParseBrushClause(clause.c_str(), &b), 1) << clause;
      again = BrushText(b);
    } else if (word == "Symbol") {
      SymbolStyle s{};
      ASSERT_EQ(ParseSymbolClause(clause.c_str(), &s), 1) << clause;
      again = SymbolText(s);
    } else if (word == "Font") {
      FontStyle f{};
      ASSERT_EQ(ParseFontClause(clause.c_str(), &f), 1) << clause;
      again = FontText(f);
    } else {
      continue;
    }
    // Counted only after a successful parse, since a failed ASSERT leaves the test at once.
    ++clauses;
    while (!again.empty() && again.back() == ' ') again.pop_back();
    EXPECT_EQ(again, clause);
  }
  // Guards against a pass in which no line was recognised and nothing was compared.
  EXPECT_GE(clauses, 10);
}

}  // namespace

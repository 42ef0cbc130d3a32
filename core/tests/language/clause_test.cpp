// The shared clause parsers, run on statement text through a test statement whose
// handler calls one parser.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/units.h"

namespace {

using namespace cv;

// Runs the clause parsers inside a real statement. Parse stores a lambda in g_parse and runs
// "reproject <text>"; the fixture has put ClauseHandler in place of that keyword's handler, so the
// interpreter calls it, and it calls the lambda and leaves the answer in g_result for Parse to
// return. Parsers answer 1 or 0 and write their output through pointers to the test's own
// variables, while their messages stay on the error stack for LastError. Handler, hooks and error
// mode outlive a test, so TearDown puts them back.
std::function<int()> g_parse;
int g_result = -1;

int ClauseHandler(int) {
  NextToken();  // past the statement word
  // The answer is stored before the loop below drains the tokens the parser left, such as "Width
  // 5" after a Units clause that was not given.
  g_result = g_parse();
  while (CurrentToken()) NextToken();
  // An answer of 0 fails the statement, and the interpreter then posts its own
  // kMsgStatementFailed. That comes after any message of the parser, so LastError still finds the
  // parser's message first.
  return g_result;
}

class Clause : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrors();
    SetErrorReportMode(2);
    old_ = RegisterStatementHandler(kDispatchMain, kKwReproject, ClauseHandler);
  }
  void TearDown() override {
    RegisterStatementHandler(kDispatchMain, kKwReproject, old_);
    // Default hooks replace those a test installed, so the next test does not see its windows,
    // layers or procedures.
    SetClauseHooks(ClauseHooks{});
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
  // Runs "reproject <text>" with the parser; answers its result (the errors stay).
  int Parse(const std::string &text, std::function<int()> parse) {
    ClearErrors();
    // The lambda usually refers to locals of the test, so it is only good while that test runs;
    // each call replaces it before the statement starts.
    g_parse = std::move(parse);
    // Parsers answer 0 or 1, so a -1 that comes back means the handler was never reached, and it
    // fails expectations of success and of refusal alike.
    g_result = -1;
    RunStatementQuiet(("reproject " + text).c_str(), 0);
    return g_result;
  }
  StatementHandler old_ = nullptr;
};

// The first message posted since the last clear.
unsigned LastError() {
  // Entry 0 is read only when something was posted; 0 stands for no message.
  ErrorStack *s = GetErrorStack();
  return s->postCount ? s->entries[0].id : 0;
}

TEST_F(Clause, PenLiteralForms) {
  PenStyle pen{};
  auto parse = [&] { return ParsePenClause(&pen); };
  // Width 0 is raised to 1 for a pattern that draws a line, while the pattern for no line leaves
  // the width as written. "Line" is accepted in place of "Pen", and a fourth value replaces the
  // third as the colour: 255 and then 16711680 gives 16711680.
  ASSERT_EQ(Parse("Pen (0, 2, 255)", parse), 1);
  EXPECT_EQ(pen.lineWidth, 1);
  EXPECT_EQ(pen.pattern, 2);
  EXPECT_EQ(pen.color, 255u);
  ASSERT_EQ(Parse("Pen (1, 2, 255, 16711680)", parse), 1);
  EXPECT_EQ(pen.color, 16711680u);
  ASSERT_EQ(Parse("Line (2048, 2, 0)", parse), 1);
  EXPECT_EQ(pen.lineWidth, 2048);
  ASSERT_EQ(Parse("Pen (10, 1, 0)", parse), 1);  // no line keeps its width
  EXPECT_EQ(pen.lineWidth, 10);
  EXPECT_EQ(pen.pattern, 1);

  // The refused clauses below must not write to pen, even when they fail late: "Pen (1, 2, 3" has
  // all its values and lacks only the closing bracket, yet the colour must stay 0 and the width
  // 10.
  PenStyle kept = pen;
  EXPECT_EQ(Parse("Pen (1, 256, 0)", parse), 0);
  EXPECT_EQ(LastError(), kMsgArgumentRange);
  EXPECT_EQ(Parse("Pen (40000, 2, 0)", parse), 0);
  EXPECT_EQ(LastError(), kMsgArgumentRange);
  EXPECT_EQ(Parse("Pen (1.5, 2, 0)", parse), 0);
  EXPECT_EQ(Parse("Pen (1, 2 0)", parse), 0);  // a missing comma is a syntax error
  EXPECT_EQ(Parse("Pen (1, 2, 3", parse), 0);
  EXPECT_EQ(pen.color, kept.color);           // failures leave the result alone
  EXPECT_EQ(pen.lineWidth, kept.lineWidth);
}

TEST_F(Clause, BrushBackgroundAndTransparency) {
  BrushStyle brush{};
  ClauseHooks hooks;
  // This colour is the background of a brush that names none, as in "Brush (2, 255)", which is
  // also transparent. A background of -1 is different: the brush is not transparent and the colour
  // has all its bits set.
  hooks.windowBackColor = [] { return 0xABCDEFu; };
  SetClauseHooks(hooks);
  auto parse = [&] { return ParseBrushClause(&brush); };
  ASSERT_EQ(Parse("Brush (2, 255)", parse), 1);
  EXPECT_EQ(brush.backColor, 0xABCDEFu);
  EXPECT_EQ(brush.transparent, 1);
  ASSERT_EQ(Parse("Brush (2, 255, -1)", parse), 1);
  EXPECT_EQ(brush.transparent, 0);
  EXPECT_EQ(brush.backColor, 0xFFFFFFFFu);
  EXPECT_EQ(Parse("Brush (300, 1)", parse), 0);
  EXPECT_EQ(LastError(), kMsgArgumentRange);
}

TEST_F(Clause, SymbolForms) {
  SymbolStyle symbol{};
  auto parse = [&] { return ParseSymbolClause(&symbol); };
  // The arguments choose the kind of symbol: three numbers give a vector symbol, a font name in
  // fourth place gives a font symbol, and a text in first place gives a bitmap.
  ASSERT_EQ(Parse("Symbol (35, 16711680, 12)", parse), 1);
  EXPECT_EQ(symbol.kind, kSymbolVector);
  EXPECT_EQ(symbol.code, 35);
  EXPECT_EQ(symbol.pointSize, 12);
  ASSERT_EQ(Parse("Symbol (65, 255, 18, \"Wingdings\", 1, -90)", parse), 1);
  EXPECT_EQ(symbol.kind, kSymbolFont);
  // Rotation is kept in tenths of a degree, from 0 upwards: -90 becomes 270 degrees, stored as
  // 2700. In the next case 45.04 degrees is 450.4 tenths, kept as 450.
  EXPECT_EQ(symbol.rotation, 2700);
  EXPECT_STREQ(symbol.font.faceName, "Wingdings");
  ASSERT_EQ(Parse("Symbol (65, 255, 18, \"Wingdings\", 0, 45.04)", parse), 1);
  EXPECT_EQ(symbol.rotation, 450);
  ASSERT_EQ(Parse("Symbol (\"pin.bmp\", 255, 24, 2)", parse), 1);
  EXPECT_EQ(symbol.kind, kSymbolBitmap);
  EXPECT_STREQ(symbol.bitmapName, "pin.bmp");
  EXPECT_EQ(symbol.pointSize, 24);
  EXPECT_EQ(Parse("Symbol (35, 0, 40000)", parse), 0);
  EXPECT_EQ(LastError(), kMsgArgumentRange);
}

TEST_F(Clause, FontBackground) {
  FontStyle font{};
  auto parse = [&] { return ParseFontClause(&font); };
  ASSERT_EQ(Parse("Font (\"Arial\", 256, 10, 0, 255)", parse), 1);
  EXPECT_EQ(font.opaque, 0);  // style bit 8: a halo, not a box
  EXPECT_EQ(font.pointSize, 10);
  EXPECT_STREQ(font.faceName, "Arial");
  ASSERT_EQ(Parse("Font (\"Arial\", 1, 9, 0, 255)", parse), 1);
  EXPECT_EQ(font.opaque, 1);
  EXPECT_EQ(font.style & kFontBold, 1u);
  // For a font, a background of -1 means no box, so opaque is 0 just as it is with the halo.
  ASSERT_EQ(Parse("Font (\"Arial\", 0, 9, 0, -1)", parse), 1);
  EXPECT_EQ(font.opaque, 0);
}

TEST_F(Clause, StyleExpressionsMustHaveTheirType) {
  PenStyle pen{};
  // Without a bracket after the word, the clause takes an expression, whose value must be of the
  // style's own type; a number is no pen and a text is no brush.
  EXPECT_EQ(Parse("Pen 5", [&] { return ParsePenClause(&pen); }), 0);
  EXPECT_EQ(LastError(), kMsgPenRequired);
  BrushStyle brush{};
  EXPECT_EQ(Parse("Brush \"x\"", [&] { return ParseBrushClause(&brush); }), 0);
  EXPECT_EQ(LastError(), kMsgBrushRequired);
}

TEST_F(Clause, StyleSequences) {
  ClauseStyleSet set{};
  auto parse = [&] { return ParseStyleClauses(&set); };
  ASSERT_EQ(Parse("Pen (1, 2, 0) Brush (2, 255, 0) Pen (3, 2, 7) Symbol (35, 0, 12)", parse),
            1);
  EXPECT_EQ(set.pen.lineWidth, 3);  // the later Pen replaces the earlier one
  // There is one bit for each kind of clause that was given, here Pen, Brush and Symbol. The
  // second Pen sets the same bit again, so the sum is 22.
  EXPECT_EQ(set.given, 2 | 4 | 16);
  set = ClauseStyleSet{};
  EXPECT_EQ(Parse("Title \"x\"", parse), 0);
  // No style clause: no message of its own (only the interpreter's "failed").
  EXPECT_EQ(LastError(), kMsgStatementFailed);
}

TEST_F(Clause, ColumnTypes) {
  std::uint8_t type = 0;
  std::int16_t width = 0, decimals = 0;
  auto parse = [&] { return ParseColumnType(&type, &width, &decimals); };
  struct Case {
    const char *text;
    int type, width, decimals;
  } cases[] = {
      {"Decimal (25, 30)", 2, 20, 18}, {"Decimal (1, 1)", 2, 1, 0},
      {"Char (0)", 1, 1, 0},           {"Char (300)", 1, 254, 0},
      {"Integer", 3, -1, -1},          {"SmallInt", 4, -1, -1},
      {"LargeInt", 39, -1, -1},        {"DateTime", 38, -1, -1},
      {"Time", 37, -1, -1},            {"Logical", 6, -1, -1},
  };
  // Sizes out of range are pulled in, not refused. Decimal (25, 30) gets width 20 and then 18
  // decimals, two fewer than the width; Decimal (1, 1) is left with 0 decimals. Char is held
  // between 1 and 254.
  for (const Case &c : cases) {
    // Types without a size must leave both outputs alone, which shows only if they hold -1
    // beforehand.
    width = decimals = -1;
    ASSERT_EQ(Parse(c.text, parse), 1) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
  }
  EXPECT_EQ(Parse("Object", parse), 0);
  // Unlike the style clauses, this refusal does write: type held 6 from the Logical case and is
  // now 0.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(LastError(), kMsgStatementFailed);
}

TEST_F(Clause, OnOffAndDistanceType) {
  int value = -1;
  // ParseOnOff answers a value and not success, so the lambda returns 1 itself. Any other word
  // gives the default passed in; 5 is used because neither On nor Off can produce it.
  Parse("On", [&] { value = ParseOnOff(5); return 1; });
  EXPECT_EQ(value, 1);
  Parse("Off", [&] { value = ParseOnOff(5); return 1; });
  EXPECT_EQ(value, 0);
  Parse("Maybe", [&] { value = ParseOnOff(5); return 1; });
  EXPECT_EQ(value, 5);
  std::int16_t type = 0;
  EXPECT_EQ(Parse("Type Cartesian", [&] { return ParseDistanceTypeClause(&type); }), 1);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(Parse("Type Flat", [&] { return ParseDistanceTypeClause(&type); }), 0);
}

TEST_F(Clause, FileNames) {
  char *name = nullptr;
  auto parse = [&] {
    // The parser hands over a name it allocated and the caller must free it, so the name from the
    // previous call goes before the next is made.
    if (name) ffree2(&name);
    return ParseFileNameClause(&name);
  };
  // Blanks in front of the extension are dropped. The dot in "my.folder/plain  " belongs to the
  // folder, so that name has no extension and loses the blanks at its end instead.
  ASSERT_EQ(Parse("\"data/roads   .tab\"", parse), 1);
  EXPECT_STREQ(name, "data/roads.tab");
  ASSERT_EQ(Parse("\"roads.tab  \"", parse), 1);
  EXPECT_STREQ(name, "roads.tab  ");  // blanks after the extension stay
  ASSERT_EQ(Parse("\"my.folder/plain  \"", parse), 1);
  EXPECT_STREQ(name, "my.folder/plain");
  EXPECT_EQ(Parse("\"\"", parse), 0);
  EXPECT_EQ(LastError(), kMsgEmptyFileName);
  // Names as long as the system takes are kept whole (longer ones, past any text in quotes,
  // are refused with kMsgFileNameTooLong: see the long path tests of the tables).
  ASSERT_EQ(Parse("\"" + std::string(1000, 'a') + "\"", parse), 1);
  EXPECT_EQ(std::strlen(name), 1000u);
  EXPECT_EQ(Parse("12", parse), 0);
  EXPECT_EQ(LastError(), kMsgTextRequired);
  if (name) ffree2(&name);
  // A table file without an extension gets ".TAB". This lambda does not free an earlier name,
  // which is why that is done just before.
  ASSERT_EQ(Parse("\"roads\"", [&] { return ParseTableFileClause(&name); }), 1);
  EXPECT_STREQ(name, "roads.TAB");
  ffree2(&name);
}

TEST_F(Clause, Names) {
  char name[32] = "";
  char qualified[64] = "";
  ASSERT_EQ(Parse("States", [&] { return ParseNameClause(name); }), 1);
  EXPECT_STREQ(name, "States");
  // A name may be a bare word or a text expression, and the rules for names are applied to the
  // text that results.
  ASSERT_EQ(Parse("\"Sta\" + \"tes\"", [&] { return ParseNameClause(name); }), 1);
  EXPECT_STREQ(name, "States");
  EXPECT_EQ(Parse("\"two words\"", [&] { return ParseNameClause(name); }), 0);
  EXPECT_EQ(LastError(), kMsgBadName);
  ASSERT_EQ(Parse("\"States.Name\"", [&] { return ParseQualifiedNameClause(qualified); }), 1);
  EXPECT_STREQ(qualified, "States.Name");
  EXPECT_EQ(Parse("\"States.\"", [&] { return ParseQualifiedNameClause(qualified); }), 0);
  // A text that is no name is named in the message that refuses it.
  const struct {
    const char *clause;
    bool qualified;
    const char *text;
  } refused[] = {
      {"\"two words\"", false, "two words"},
      {"\"near.tab\"", false, "near.tab"},
      {"\"States.\"", true, "States."},
      {"\"a\" + \"-b\"", false, "a-b"},
  };
  for (const auto &r : refused) {
    EXPECT_EQ(Parse(r.clause, [&] { return r.qualified ? ParseQualifiedNameClause(qualified) : ParseNameClause(name); }),
              0)
        << r.clause;
    bool named = false;
    // The whole list is searched because LastError sees only the first message, which for "two
    // words" is kMsgBadName. The argument must be the evaluated text: "a" + "-b" is reported as
    // a-b.
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      if (e.id == kMsgNotAName && e.arg1 == r.text) named = true;
    EXPECT_TRUE(named) << r.clause;
  }
}

TEST_F(Clause, Units) {
  std::int16_t unit = -1;
  ASSERT_EQ(Parse("\"km\"", [&] { return ParseUnitName(kUnitKindDistance, &unit, 0); }), 1);
  EXPECT_EQ(unit, kUnitKilometer);
  // A known unit of the wrong kind gets the message of the kind that was wanted, while a word that
  // is no unit at all gets kMsgUnknownUnit.
  EXPECT_EQ(Parse("\"km\"", [&] { return ParseUnitName(kUnitKindArea, &unit, 0); }), 0);
  EXPECT_EQ(LastError(), kMsgNotAreaUnit);
  EXPECT_EQ(Parse("\"sq km\"", [&] { return ParseUnitName(kUnitKindDistance, &unit, 0); }), 0);
  EXPECT_EQ(LastError(), kMsgNotLinearUnit);
  EXPECT_EQ(Parse("\"furlongs\"", [&] { return ParseUnitName(kUnitKindDistance, &unit, 0); }), 0);
  EXPECT_EQ(LastError(), kMsgUnknownUnit);
  // Optional: without Units the current unit of the kind.
  SetUnitsInForce(kUnitKindDistance, kUnitFoot);
  unit = -1;
  // "Width" does not begin a Units clause, yet the parser succeeds and fills in the unit in force.
  // Setting unit to -1 first proves that the foot came from this call.
  ASSERT_EQ(Parse("Width 5", [&] { return ParseUnitsClause(kUnitKindDistance, &unit); }), 1);
  EXPECT_EQ(unit, kUnitFoot);
  ASSERT_EQ(Parse("Units \"mi\"", [&] { return ParseUnitsClause(kUnitKindDistance, &unit); }), 1);
  EXPECT_EQ(unit, kUnitMile);
  // The unit in force is not part of the fixture, so the test sets the mile again for those that
  // follow.
  SetUnitsInForce(kUnitKindDistance, kUnitMile);
}

TEST_F(Clause, TableTypes) {
  TableTypeRecord record{};
  int first = -1, second = -1;
  auto parse = [&](int mode) {
    // The mode is captured by value because the parameter is gone once the outer lambda returns;
    // the record and the two flags are captured by reference.
    return [&, mode] { return ParseTableTypeClause(&record, mode, &first, &second); };
  };
  ASSERT_EQ(Parse("NATIVE Charset \"WindowsLatin1\"", parse(0)), 1);
  EXPECT_EQ(record.kind, 5);
  EXPECT_EQ(record.options.charset, kCharsetWindowsLatin1);
  // The type may also be a quoted text in any case, and the options after it are read one after
  // another.
  ASSERT_EQ(Parse("\"ascii\" Delimiter \";\" Titles Charset \"WindowsLatin2\"", parse(0)), 1);
  EXPECT_EQ(record.kind, 3);
  EXPECT_EQ(record.options.delimiter, ';');
  EXPECT_EQ(record.options.titles, 1);
  EXPECT_EQ(record.options.charset, kCharsetWindowsLatin2);
  ASSERT_EQ(Parse("ASCII Delimiter \"\"", parse(0)), 1);
  EXPECT_EQ(record.options.delimiter, '\t');
  ASSERT_EQ(Parse("SHAPEFILE", parse(0)), 1);
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.options.alternateFormat, 1);
  // LINKED and WFS are reported through the two flags, first for LINKED and second for WFS. Mode 2
  // refuses LINKED, which mode 0 accepts.
  ASSERT_EQ(Parse("LINKED", parse(0)), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(Parse("LINKED", parse(2)), 0);
  EXPECT_EQ(LastError(), kMsgUnknownTableType);
  ASSERT_EQ(Parse("WFS", parse(0)), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(Parse("ACCESS Database \"a.mdb\" Version 4 Table \"T\" Password \"pw\"", parse(2)),
            1);
  EXPECT_EQ(record.kind, 8);
  // The version kept is not the number written: 4 is stored as 5. Version 7 is refused below.
  EXPECT_EQ(record.options.fileVersion, 5);
  EXPECT_STREQ(record.options.tableName, "T");
  EXPECT_STREQ(record.options.password, "pw");
  EXPECT_EQ(Parse("ACCESS Database \"a.mdb\" Version 7 Table \"T\"", parse(2)), 0);
  EXPECT_EQ(LastError(), kMsgBadDatabaseVersion);
  EXPECT_EQ(Parse("SPREADSHEET", parse(0)), 0);
  EXPECT_EQ(LastError(), kMsgUnknownTableType);
  EXPECT_EQ(Parse("NATIVE Charset \"Klingon\"", parse(0)), 0);
  EXPECT_EQ(LastError(), kMsgUnknownCharset);
}

TEST_F(Clause, CoordSysEarthForms) {
  std::int16_t type = -1;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = -1;
  auto parse = [&] { return ParseCoordSysParams(&type, &params, &bounds, &hasBounds); };
  ASSERT_EQ(Parse("Earth Projection 1, 104", parse), 1);
  EXPECT_EQ(type, kProjLongLat);
  EXPECT_EQ(params.datum.datumNumber, 104);
  EXPECT_EQ(hasBounds, 0);
  EXPECT_LT(bounds.x1, bounds.x2);  // the default bounds of the projection

  // The Albers system of the fixture's states, with bounds given backwards.
  ASSERT_EQ(Parse("Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0 "
                  "Bounds (1000, 2000) (-1000, -2000)",
                  parse),
            1);
  EXPECT_EQ(type, kProjAlbersConic);
  EXPECT_EQ(params.units, kUnitMeter);
  // The values after the unit fill proj in the order written, so index 0 is -96 and index 3 is
  // 45.5.
  EXPECT_DOUBLE_EQ(params.proj[0], -96);
  EXPECT_DOUBLE_EQ(params.proj[3], 45.5);
  EXPECT_EQ(hasBounds, 1);
  // The corners are sorted: (1000, 2000) and (-1000, -2000) give x1 = -1000 and y2 = 2000.
  EXPECT_DOUBLE_EQ(bounds.x1, -1000);
  EXPECT_DOUBLE_EQ(bounds.y2, 2000);

  // The number of values depends on the projection. Number 9 was given six after its unit above,
  // so two are too few; number 1 takes none after its datum, so the 7 is one too many.
  EXPECT_EQ(Parse("Earth Projection 9, 74, \"m\", -96, 23", parse), 0);
  EXPECT_EQ(LastError(), kMsgTooFewProjectionValues);
  EXPECT_EQ(Parse("Earth Projection 1, 104, 7", parse), 0);
  EXPECT_EQ(LastError(), kMsgTooManyProjectionValues);

  ASSERT_EQ(Parse("Earth Projection 1, 104 Affine Units \"m\", 2, 0, 10, 0, 2, 20 SupportMZ",
                  parse),
            1);
  EXPECT_EQ(params.affineFlags & 1, 1u);
  EXPECT_EQ(params.supportMZ, 1);
  // The six numbers form two rows, (1, 1, 0) and (1, 1, 0), and 1 * 1 - 1 * 1 = 0 means the
  // transform has no inverse. The accepted one above has 2 * 2 - 0 * 0 = 4.
  EXPECT_EQ(Parse("Earth Projection 1, 104 Affine Units \"m\", 1, 1, 0, 1, 1, 0", parse), 0);
  EXPECT_EQ(LastError(), kMsgAffineNotInvertible);
}

TEST_F(Clause, CoordSysFromTheFixture) {
  // The CoordSys clause that an independent program wrote into an interchange file.
  std::ifstream f(cvtest::FixturePath("interchange/states.cvf"), std::ios::binary);
  ASSERT_TRUE(f.good());
  std::string line, clause;
  while (std::getline(f, line)) {
    // The file is opened as binary, so a carriage return before the line feed is still there and
    // has to be cut off before the text becomes part of a statement.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = line.find("CoordSys ");
    if (at != std::string::npos) {
      // The parser is called past the keyword, so the nine characters of "CoordSys " are skipped.
      clause = line.substr(at + 9);
      break;
    }
  }
  ASSERT_FALSE(clause.empty());
  std::int16_t type = -1;
  CoordSys cs{};
  DblRect bounds{};
  ASSERT_EQ(Parse(clause, [&] { return ParseCoordSysClause(&type, &cs, &bounds); }), 1)
      << clause;
  EXPECT_EQ(type, kProjAlbersConic) << clause;
  // The projection is also read back from the finished coordinate system, not only from the type
  // that the parser reported.
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjAlbersConic);
}

TEST_F(Clause, CoordSysOtherForms) {
  std::int16_t type = -1;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  auto parse = [&] { return ParseCoordSysParams(&type, &params, &bounds, &hasBounds); };
  ASSERT_EQ(Parse("NonEarth Units \"m\" Bounds (0, 0) (100, 50)", parse), 1);
  EXPECT_EQ(type, kProjNonEarth);
  EXPECT_EQ(NonEarthUnits(&params), kUnitMeter);
  EXPECT_DOUBLE_EQ(bounds.x2, 100);
  EXPECT_EQ(Parse("NonEarth Units \"m\"", parse), 0);  // bounds wanted, none given
  ASSERT_EQ(Parse("Layout Units \"in\"", parse), 1);
  // In quadrant 4 y is negative going down the page, so the default bounds run right to +expected
  // and down to -expected.
  EXPECT_EQ(NonEarthAxisQuadrant(&params), 4);
  double expected = 0;
  ConvertUnits(&expected, kUnitInch, 1e9, kUnitTwip);
  EXPECT_DOUBLE_EQ(bounds.x2, expected);
  EXPECT_DOUBLE_EQ(bounds.y1, -expected);
  EXPECT_EQ(Parse("Table Nowhere", parse), 0);
  EXPECT_EQ(LastError(), kMsgTableNotOpen);
  EXPECT_EQ(Parse("Window 12", parse), 0);
  EXPECT_EQ(LastError(), kMsgNotMapOrLayoutWindow);
}

TEST_F(Clause, WindowsAndLayers) {
  long window = -1;
  int type = -1;
  // No windows at all: the front window is 0, which is no window.
  EXPECT_EQ(Parse("", [&] { return ParseWindowClause(&window, &type, 0); }), 0);
  EXPECT_EQ(LastError(), kMsgBadWindowHandle);
  // A window given by its own name needs no hooks: it is recognised by type, here 7, and its
  // handle stays 0.
  ASSERT_EQ(Parse("Window Lexaform", [&] { return ParseWindowClause(&window, &type, 0); }), 1);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(window, 0);

  ClauseHooks hooks;
  // The hooks stand for a session with two windows, 41 of type 1, which is a map, and 42 of type
  // 2.
  hooks.isWindowInList = [](long id) { return id == 41 || id == 42 ? 1 : 0; };
  hooks.windowType = [](long id) { return id == 41 ? 1 : 2; };
  hooks.topWindowOfType = [](int t) -> long { return t == 1 ? 41 : 0; };
  hooks.layerName = [](long, int i, char *out, int size) -> int {
    static const char *names[] = {"States", "Roads"};
    // Answering 0 past the last index tells the caller that there are no more layers.
    if (i > 1) return 0;
    std::snprintf(out, static_cast<std::size_t>(size), "%s", names[i]);
    return 1;
  };
  SetClauseHooks(hooks);
  // The last argument is the type wanted, and 0 takes any. With no window in the text, the top
  // window of that type is used, here 41. Window 42 exists but has the wrong type, whereas 43 is
  // not in the list, so their messages differ.
  ASSERT_EQ(Parse("", [&] { return ParseWindowClause(&window, &type, 1); }), 1);
  EXPECT_EQ(window, 41);
  EXPECT_EQ(Parse("Window 42", [&] { return ParseWindowClause(&window, &type, 1); }), 0);
  EXPECT_EQ(LastError(), kMsgMapWindowRequired);
  EXPECT_EQ(Parse("Window 43", [&] { return ParseWindowClause(&window, &type, 0); }), 0);
  EXPECT_EQ(LastError(), kMsgBadWindowHandle);

  int layer = -5;
  // Layers are found by name in any case or by number. The number is written from 1 but answered
  // from 0, so "roads" gives 1 and the number 1 gives 0.
  ASSERT_EQ(Parse("\"roads\"", [&] { return ParseLayerClause(41, 1, &layer); }), 1);
  EXPECT_EQ(layer, 1);
  ASSERT_EQ(Parse("1", [&] { return ParseLayerClause(41, 1, &layer); }), 1);
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(Parse("\"rivers\"", [&] { return ParseLayerClause(41, 1, &layer); }), 0);
  EXPECT_EQ(LastError(), kMsgNoSuchLayer);
  EXPECT_EQ(Parse("1", [&] { return ParseLayerClause(42, 2, &layer); }), 0);
  EXPECT_EQ(LastError(), kMsgMapWindowRequired);
}

TEST_F(Clause, HandlerProcedures) {
  void *procedure = nullptr;
  // Only the address of marker matters, as a procedure pointer that can be recognised; being
  // static, it can be used in a lambda that captures nothing.
  static int marker = 0;
  ClauseHooks hooks;
  hooks.findProcedure = [](const char *name) -> void * {
    return std::strcmp(name, "OnClick") == 0 ? &marker : nullptr;
  };
  SetClauseHooks(hooks);
  ASSERT_EQ(Parse("OnClick", [&] { return ParseHandlerProcedure(&procedure); }), 1);
  EXPECT_EQ(procedure, &marker);
  EXPECT_EQ(Parse("Missing", [&] { return ParseHandlerProcedure(&procedure); }), 0);
  EXPECT_EQ(LastError(), kMsgUnknownProcedure);
  EXPECT_EQ(Parse("12", [&] { return ParseHandlerProcedure(&procedure); }), 0);
  EXPECT_EQ(LastError(), kMsgUnknownProcedure);
}

TEST_F(Clause, ValueClauses) {
  double x = 0, y = 0, z = 0;
  // Each value is a full expression, so the point is (2, 6).
  ASSERT_EQ(Parse("(1 + 1, 3 * 2)", [&] { return ParsePointClause(&x, &y); }), 1);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 6);
  ASSERT_EQ(Parse("(1, 2, 3)", [&] { return ParseDoubleTripleClause(&x, &y, &z); }), 1);
  EXPECT_DOUBLE_EQ(z, 3);
  std::int32_t a = 0, b = 0;
  ASSERT_EQ(Parse("(7, -8)", [&] { return ParseIntPairClause(&a, &b); }), 1);
  EXPECT_EQ(b, -8);
  EXPECT_EQ(Parse("(7 -8)", [&] { return ParseIntPairClause(&a, &b); }), 0);
  std::int16_t s = 0;
  // 70000 is above 32767, the largest 16-bit value, and must be refused, not cut down. Any error
  // code will do here.
  EXPECT_EQ(Parse("70000", [&] { return ParseShortClause(&s); }), 0);
  EXPECT_NE(GetLastErrorCode(), 0);
}

}  // namespace

// The object inspection, style, unit, coordinate-system, time and grid-reference
// built-in functions as a user reaches them: statements run through the interpreter,
// results read from what Print shows, errors from the error stack with the arguments
// they name. Measures of the world countries read from the fixture table are checked
// against the committed planimeter table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "shape_support.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace object_info_language_test {

using namespace cv;

// Holds the texts shown in the message window, oldest first. The helpers empty it before they
// print, so its last entry is the newest result and an empty list means that nothing was printed.
std::vector<std::string> g_lines;
// Copies the text into a string, so the pointer need not outlive the call.
void Capture(const char *text) { g_lines.push_back(text); }

using Posted = cvtest::PostedError;
// Reads the error stack as it stands now. Run clears that stack before its first statement, so
// after a Run these are the errors of that batch of statements.
std::vector<Posted> Errors() { return cvtest::PostedErrors(); }

// A flat system in metres: the coordinates in an expression are metres and lengths follow plain
// geometry. It is the default preparation of the helpers, so a call without its own list starts
// again from this system.
const char *kPlane = "Set CoordSys NonEarth Units \"m\" Bounds (-1000000, -1000000) (1000000, 1000000)";

// Runs statements and reads back what they print or post. Interpreter state outlives a statement,
// and a test body can leave some behind: TearDown closes tables, frees variables and resets the
// coordinate system, but it does not touch units or styles, so a test that changes those sets them
// again itself.
class ObjectLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    ClearErrors();
    // The helpers drop commas and parse with strtod, and many tests compare the printed text
    // exactly, so numbers have to be written in one known format.
    SetLocaleSettings(NeutralLocaleSettings());
  }
  // The sink goes back first, so the cleanup statements print nothing into g_lines. Errors are
  // cleared twice: once for what the test left and once for what the cleanup statements themselves
  // may post.
  void TearDown() override {
    SetMessageWindowSink(previous_);
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    // A table opened by a test, such as countries, would otherwise still be open when the next
    // test starts.
    RunStatementText("Close All", 0);
    RunStatementText("Set CoordSys Earth", 0);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs the statements; the last Print's text (empty when it failed).
  std::string Run(const std::vector<std::string> &statements) {
    // Without this a Print that fails would return the text of an earlier run, and old errors
    // would be taken for new ones.
    g_lines.clear();
    ClearErrors();
    // The result of a statement is ignored and the next one still runs, so a failure shows up as
    // missing text or in Errors(). The collection test relies on this for its first Undim.
    for (const std::string &s : statements) RunStatementText(s.c_str(), 0);
    return g_lines.empty() ? std::string() : g_lines.back();
  }
  // Appends the Print to a copy of the preparing statements and runs them together, so the
  // preparation is repeated for each expression. Passing another list replaces kPlane instead of
  // adding to it.
  std::string Print(const std::string &expression, const std::vector<std::string> &before = {kPlane}) {
    std::vector<std::string> all = before;
    all.push_back("Print " + expression);
    return Run(all);
  }
  // Removes the thousands separators before parsing, so "5,000" is read as 5000; strtod would stop
  // at the comma and give 5. An empty text is reported as a failure but the test continues with 0,
  // and a text that is no number also gives 0.
  double Number(const std::string &expression, const std::vector<std::string> &before = {kPlane}) {
    const std::string text = Print(expression, before);
    EXPECT_FALSE(text.empty()) << expression;
    std::string digits;
    for (char c : text)
      if (c != ',') digits += c;
    return std::strtod(digits.c_str(), nullptr);
  }
  // The call fails and posts id with the two arguments given.
  void ExpectFailure(const std::string &expression, unsigned id, const char *arg1, const char *arg2,
                     const std::vector<std::string> &before = {kPlane}) {
    EXPECT_TRUE(Print(expression, before).empty()) << expression;
    const Posted *found = nullptr;
    // Kept in a local because found points into it; a pointer into the temporary that Errors()
    // returns would dangle.
    const std::vector<Posted> errors = Errors();
    // Other errors may stand beside the expected one. If the id was posted more than once, the
    // last one is compared.
    for (const Posted &p : errors)
      if (p.id == id) found = &p;
    // Stops this helper before the null pointer is used. As a fatal assertion in a function it
    // returns from the helper alone, and the calling test goes on.
    ASSERT_NE(found, nullptr) << expression << " should post " << id;
    // A null argument means it is not compared; an empty string would demand an empty argument.
    if (arg1) {
      EXPECT_EQ(found->arg1, arg1) << expression;
    }
    if (arg2) {
      EXPECT_EQ(found->arg2, arg2) << expression;
    }
  }
  // Prints an expression with the statements run so far; its number (separators dropped).
  double Value(const std::string &expression) {
    // Unlike Number, this runs no preparing statements and leaves the errors alone, so the
    // variables, the fetched record and the coordinate system set before the call stay in force.
    g_lines.clear();
    RunStatementText(("Print " + expression).c_str(), 0);
    EXPECT_FALSE(g_lines.empty()) << expression;
    std::string digits;
    // Calling back() on an empty list is undefined, so a failed Print goes through as empty text
    // and yields 0 after the expectation above has reported it.
    for (char c : g_lines.empty() ? std::string() : g_lines.back())
      if (c != ',') digits += c;
    return std::strtod(digits.c_str(), nullptr);
  }
  MessageWindowSink previous_ = nullptr;
};

// Attribute 1 gives a different code for each kind of object, so the first rows also show what the
// conversions make: a circle is 2, but 7 once converted to a region and 4 as a polyline.
TEST_F(ObjectLanguage, ObjectInfoByTypeAndAttribute) {
  struct Case {
    const char *object;
    int attribute;
    const char *expected;
  } cases[] = {
      {"CreatePoint(1, 2)", 1, "5"},
      {"CreateLine(0, 0, 3, 4)", 1, "3"},
      {"CreateCircle(0, 0, 5)", 1, "2"},
      {"MBR(CreateLine(0, 0, 3, 4))", 1, "8"},
      {"ConvertToRegion(CreateCircle(0, 0, 5))", 1, "7"},
      {"ConvertToPline(CreateCircle(0, 0, 5))", 1, "4"},
      {"ConvertToRegion(MBR(CreateLine(0, 0, 3, 4)))", 20, "1"},
      // Four corners and the closing node.
      {"ConvertToRegion(MBR(CreateLine(0, 0, 3, 4)))", 21, "5"},
      {"ConvertToRegion(MBR(CreateLine(0, 0, 3, 4)))", 22, "5"},
      {"ConvertToRegion(MBR(CreateLine(0, 0, 3, 4)))", 11, "T"},
      {"ConvertToRegion(MBR(CreateLine(0, 0, 3, 4)))", 4, "F"},
      {"CreatePoint(1, 2)", 14, "F"},
      {"CreatePoint(1, 2)", 15, "F"},
      {"CreatePoint(1, 2)", 12, "F"},
  };
  for (const Case &c : cases) {
    const std::string out = Print(std::string("ObjectInfo(") + c.object + ", " + std::to_string(c.attribute) + ")");
    EXPECT_EQ(out, c.expected) << c.object << " attribute " << c.attribute;
  }
  // Styles come back as the values the current styles made.
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(CreateLine(0, 0, 3, 4), 2), 4)",
                  {kPlane, "Set Style LinePen (3, 2, 255)"}),
            "255");
  // The style must be set before the object is made, since the point takes the current symbol on
  // creation. The third number of the clause, 18, then comes back through the object's style
  // value.
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(CreatePoint(0, 0), 2), 3)", {kPlane, "Set Style Symbol (34, 16711680, 18)"}),
            "18");
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(CreateCircle(0, 0, 1), 3), 1)",
                  {kPlane, "Set Style Brush (5, 255, 65280)"}),
            "5");
  // Styles stay in force after the test and TearDown does not reset them, so later tests would
  // otherwise create objects with the ones set above.
  RunStatementText("Set Style Pen (1, 2, 0) Brush (2, 16777215, 16777215) Symbol (35, 0, 12)", 0);
}

TEST_F(ObjectLanguage, CollectionPartsTheCollectionLacksAreEmptyObjects) {
  // The list runs again for each case, so the variable is removed before it is declared. On the
  // first pass there is nothing to remove, and Run ignores that failure.
  const std::vector<std::string> made = {
      kPlane, "Undim infoParts", "Dim infoParts As Object",
      "Create Collection Into Variable infoParts 1 Multipoint 2 (1, 1) (2, 2)"};
  struct Case {
    int part;
    int attribute;
    const char *expected;
  } cases[] = {
      {9, 1, "4"}, {9, 11, "F"},   // no polyline: an empty one
      {8, 1, "7"}, {8, 11, "F"},   // no region: an empty one
      {10, 1, "11"}, {10, 20, "2"},  // the multipoint it has
  };
  // The inner call takes the part out and the outer one asks about it. A missing part therefore
  // has to come back as an object that still answers with its type, not as an error.
  for (const Case &c : cases)
    EXPECT_EQ(Print("ObjectInfo(ObjectInfo(infoParts, " + std::to_string(c.part) + "), " +
                        std::to_string(c.attribute) + ")",
                    made),
              c.expected)
        << "part " << c.part << " attribute " << c.attribute;
}

TEST_F(ObjectLanguage, ObjectInfoRefusesAttributesTheTypeLacks) {
  // The circle in the test above answers attribute 3 with its brush; a line has no brush, so the
  // number is refused as argument 2.
  ExpectFailure("ObjectInfo(CreateLine(0, 0, 1, 1), 3)", 644, "ObjectInfo", "2");
  // The one-polygon rectangle answers 20, 21 and 22 in the earlier table; 23 is the first number
  // past those.
  ExpectFailure("ObjectInfo(ConvertToRegion(MBR(CreateLine(0, 0, 3, 4))), 23)", 644, "ObjectInfo", "2");
  ExpectFailure("ObjectInfo(CreatePoint(0, 0), 20)", 644, "ObjectInfo", "2");
  // A value of the wrong type posts 305, while a number of the right type that does not fit the
  // object posts 644. Both name the function and the position of the argument.
  ExpectFailure("ObjectInfo(5, 1)", 305, "ObjectInfo", "1");
  ExpectFailure("ObjectInfo(CreatePoint(0, 0), \"x\")", 305, "ObjectInfo", "2");
}

TEST_F(ObjectLanguage, ObjectGeographyAndNodes) {
  // The attributes of a line follow the order of its coordinates, so for (1, 2, 30, 40) number 3
  // is 30 and number 2 is 2.
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(CreateLine(1, 2, 30, 40), 3)"), 30);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(CreateLine(1, 2, 30, 40), 2)"), 2);
  // The radius is in the current distance units.
  const std::vector<std::string> metres = {kPlane, "Set Distance Units \"m\""};
  // The bounds of a circle are its centre less and plus the radius: 10 - 5 = 5 here and 10 + 5 =
  // 15 on the next line. In another distance unit the 5 would be a different length in metres.
  EXPECT_NEAR(Number("ObjectGeography(CreateCircle(10, 10, 5), 1)", metres), 5, 1e-6);
  EXPECT_NEAR(Number("ObjectGeography(CreateCircle(10, 10, 5), 4)", metres), 15, 1e-6);
  // The unit outlives this test, so it is set to miles for whatever runs next.
  RunStatementText("Set Distance Units \"mi\"", 0);
  EXPECT_DOUBLE_EQ(Number("CentroidX(ObjectGeography(ConvertToRegion(MBR(CreateLine(0, 0, 4, 2))), 5))"), 2);
  ExpectFailure("ObjectGeography(CreatePoint(1, 1), 8)", 1711, nullptr, nullptr);
  ExpectFailure("ObjectGeography(CreatePoint(1, 1), 6)", 644, "ObjectGeography", "2");

  const std::string square = "ConvertToRegion(MBR(CreateLine(0, 0, 4, 2)))";
  double xs = 0, ys = 0;
  // Sums are compared so that the starting corner and the direction of the ring do not matter. The
  // loop stops at 4 because node 5 repeats the first one, which would make the sums depend on the
  // starting corner.
  for (int n = 1; n <= 4; ++n) {
    xs += Number("ObjectNodeX(" + square + ", 1, " + std::to_string(n) + ")");
    ys += Number("ObjectNodeY(" + square + ", 1, " + std::to_string(n) + ")");
  }
  EXPECT_DOUBLE_EQ(xs, 8);  // 0 + 4 + 4 + 0 in some order
  // Two corners lie at y = 0 and two at y = 2, which adds up to 4.
  EXPECT_DOUBLE_EQ(ys, 4);
  // The rectangle has one polygon and five nodes, so polygon 2 is refused as argument 2 and node 9
  // as argument 3. A point, which is no object with nodes, is refused as argument 1 by its type.
  ExpectFailure("ObjectNodeX(" + square + ", 2, 1)", 644, "ObjectNodeX", "2");
  ExpectFailure("ObjectNodeX(" + square + ", 1, 9)", 644, "ObjectNodeX", "3");
  ExpectFailure("ObjectNodeX(CreatePoint(0, 0), 1, 1)", 305, "ObjectNodeX", "1");
  ExpectFailure("ObjectNodeZ(" + square + ", 1, 1)", 1711, nullptr, nullptr);
  ExpectFailure("ObjectNodeM(" + square + ", 1, 1)", 1710, nullptr, nullptr);
  // Asking whether a node has a Z value is a valid question for an object without them: it prints
  // F where ObjectNodeZ posts an error.
  EXPECT_EQ(Print("ObjectNodeHasZ(" + square + ", 1, 1)"), "F");
}

// An object's coordinates read in a current system whose bounds do not hold them are
// its coordinates, never the edge of that system's bounds.
TEST_F(ObjectLanguage, CoordinatesBeyondTheCurrentBoundsAreNotCutToThem) {
  struct Case {
    const char *made;     // the system the point is made in
    const char *point;    // the point, in that system
    const char *current;  // the system it is read in
    double x, y;          // its coordinates there
    double tolerance;
  } cases[] = {
      // Same system but for its bounds.
      {"Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", "CreatePoint(500, 600)",
       "Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)", 500, 600, 1e-6},
      {"Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", "CreatePoint(500, 600)",
       "Set CoordSys NonEarth Units \"km\" Bounds (0, 0) (0.1, 0.1)", 0.5, 0.6, 1e-9},
      // Another system: through geographic coordinates (cs2cs +proj=tmerc +lon_0=3
      // +k=0.9996 +x_0=500000 +datum=WGS84 gives 166021.44 0.00 for 0E 0N).
      {"Set CoordSys Earth Projection 1, 104", "CreatePoint(0, 0)",
       "Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0 Bounds (0, -100) (1000, 100)",
       166021.44, 0, 0.01},
      // A point inside the bounds keeps the grid's resolution, as before.
      {"Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", "CreatePoint(50, 60)",
       "Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)", 50, 60, 1e-6},
  };
  for (const Case &c : cases) {
    // The point has to be made before the second system is set, or its numbers would be read in
    // that system. In the kilometre case (500, 600) metres must read as (0.5, 0.6), although the
    // bounds end at 0.1.
    Run({c.made, "Dim p As Object", std::string("p = ") + c.point, c.current});
    // Value is used because Number would set kPlane first and so replace the system under test.
    EXPECT_NEAR(Value("CentroidX(p)"), c.x, c.tolerance) << c.current;
    EXPECT_NEAR(Value("CentroidY(p)"), c.y, c.tolerance) << c.current;
    EXPECT_NEAR(Value("ObjectGeography(p, 1)"), c.x, c.tolerance) << c.current;
    // Frees p so that the next case can declare it again.
    FreeStatementVariables();
  }
}

TEST_F(ObjectLanguage, RegionInfoArguments) {
  // The first call has an unsuitable attribute, which is argument 2. The next two have a polygon
  // number outside the range: numbering starts at 1 and the rectangle has one polygon, so both 0
  // and 2 are refused as argument 3.
  ExpectFailure("RegionInfo(ConvertToRegion(MBR(CreateLine(0, 0, 4, 2))), 2, 1)", 644, "RegionInfo", "2");
  ExpectFailure("RegionInfo(ConvertToRegion(MBR(CreateLine(0, 0, 4, 2))), 1, 0)", 644, "RegionInfo", "3");
  ExpectFailure("RegionInfo(ConvertToRegion(MBR(CreateLine(0, 0, 4, 2))), 1, 2)", 644, "RegionInfo", "3");
  ExpectFailure("RegionInfo(CreatePoint(0, 0), 1, 1)", 305, "RegionInfo", "1");
}

TEST_F(ObjectLanguage, OldMeasuresUseTheCurrentUnits) {
  const std::string square = "ConvertToRegion(MBR(CreateLine(0, 0, 1000, 2000)))";
  // 1000 m by 2000 m is 2,000,000 sq m, or 2 sq km. The perimeter is 2 * (1 + 2) = 6 km, and the
  // line with sides 3000 and 4000 is 5000 m long.
  EXPECT_NEAR(Number("AreaV1(" + square + ")", {kPlane, "Set Area Units \"sq km\""}), 2.0, 1e-9);
  EXPECT_NEAR(Number("PerimeterV1(" + square + ")", {kPlane, "Set Distance Units \"km\""}), 6.0, 1e-9);
  EXPECT_NEAR(Number("ObjectLenV1(CreateLine(0, 0, 3000, 4000))", {kPlane, "Set Distance Units \"m\""}), 5000, 1e-6);
  RunStatementText("Set Distance Units \"mi\"", 0);
  RunStatementText("Set Area Units \"sq mi\"", 0);
}

TEST_F(ObjectLanguage, EveryCountryAreaAgainstThePlanimeterTable) {
  const std::string path = cvtest::FixturePath("world/countries.tab");
  ASSERT_EQ(RunStatementText(("Open Table \"" + path + "\" As countries").c_str(), 0), 1);
  // Needed for the bounds below, which are compared in degrees; Value sets no system of its own.
  RunStatementText("Set CoordSys Earth", 0);
  const auto rows = cvtest::ReadCsvRows(objtest::DataPath("sphere_areas.csv"));
  const auto countries = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  // A missing or shortened reference table would let the loop pass while checking little or
  // nothing.
  ASSERT_GT(rows.size(), 150u);
  // Row 0 is skipped as the heading. In the rows after it, column 0 is the record number, 1 the
  // country code, 3 the area in square metres and 4 the perimeter in metres.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto &row = rows[i];
    g_lines.clear();
    ClearErrors();
    // Makes the record current; countries.code and countries.obj below are read from it.
    ASSERT_EQ(RunStatementText(("Fetch Rec " + row[0] + " From countries").c_str(), 0), 1);
    RunStatementText("Print countries.code", 0);
    ASSERT_FALSE(g_lines.empty());
    // Ties the reference row to the fetched record. If the two were out of step, the measures that
    // follow would compare different countries.
    ASSERT_EQ(g_lines.back(), row[1]) << "row " << row[0];
    const double km2 = std::atof(row[3].c_str()) / 1e6, km = std::atof(row[4].c_str()) / 1e3;
    // The tolerance is relative, so small and large countries are held to the same precision: for
    // 500,000 sq km it allows 10 sq km.
    EXPECT_NEAR(Value("Area(countries.obj, \"sq km\")"), km2, 2e-5 * km2) << "country " << row[1];
    EXPECT_NEAR(Value("Perimeter(countries.obj, \"km\")"), km, 1e-5 * km) << "country " << row[1];
    // The bounds in degrees, as the other program's text of the shape gives them.
    const std::string &wkt = countries[std::atoi(row[0].c_str())][0];
    // Held as least x, least y, greatest x, greatest y, the order of ObjectGeography attributes 1
    // to 4. The starting values lie beyond any degree, so the first position replaces them.
    double bounds[4] = {1e9, 1e9, -1e9, -1e9};
    int k = 0;
    // Takes the numbers out of the text without parsing its structure: even ones are x, odd ones
    // y. The positions "10 20, 30 5" give 10, 5, 30, 20. This holds as long as the text has two
    // numbers per position and no others.
    for (const char *p = wkt.c_str(); *p;) {
      char *end = nullptr;
      const double d = std::strtod(p, &end);
      // No number starts here, so one character such as a letter, bracket or comma is skipped.
      // Without this step the loop would never end.
      if (end == p) {
        ++p;
        continue;
      }
      p = end;
      bounds[k % 2] = std::min(bounds[k % 2], d);
      bounds[2 + k % 2] = std::max(bounds[2 + k % 2], d);
      ++k;
    }
    for (int b = 0; b < 4; ++b)
      EXPECT_NEAR(Value("ObjectGeography(countries.obj, " + std::to_string(b + 1) + ")"), bounds[b], 2e-6)
          << "country " << row[1] << " bound " << b + 1;
  }
}

// A style value prints as its clause: pens, brushes and vector symbols in their own
// form, fonts and the font and custom-bitmap symbols as the statements write them (the
// font's background only when it is in use: any colour but -1).
TEST_F(ObjectLanguage, StyleValuesPrintAsTheirClauses) {
  struct Case {
    const char *expression;
    const char *expected;
  } cases[] = {
      {"MakePen(3, 2, 255)", "Pen (3, 2, 255)"},
      {"MakeBrush(5, 255, -1)", "Brush (5, 255)"},
      {"MakeBrush(5, 255, 65280)", "Brush (5, 255, 65280)"},
      {"MakeSymbol(34, 65280, 18)", "Symbol (34, 65280, 18)"},
      {"MakeFont(\"Arial\", 1, 10, 255, 16777215)", "Font (\"Arial\",1,10,255,16777215)"},
      {"MakeFont(\"Arial\", 1, 10, 255, -1)", "Font (\"Arial\",1,10,255)"},
      {"MakeFont(\"Arial\", 256, 10, 255, 16777215)", "Font (\"Arial\",256,10,255,16777215)"},
      {"MakeFontSymbol(65, 255, 24, \"Arial\", 0, 45)", "Symbol (65,255,24,\"Arial\",0,45) "},
      {"MakeCustomSymbol(\"pin.bmp\", 255, 24, 1)", "Symbol (\"pin.bmp\",255,24,1) "},
  };
  // Compared exactly, including the commas, which belong to the clause, and the space that ends
  // the font and custom-bitmap symbols.
  for (const Case &c : cases) EXPECT_EQ(Print(c.expression), c.expected) << c.expression;
}

// RGB packs red highest: 1 * 65536 + 2 * 256 + 3 = 66051. A pen pattern of 130 is 128 + 2, read
// back as pattern 2 with its flag set. Angles are rounded to tenths and brought into 0 to 360: 450
// becomes 90, 359.96 rounds to 360 and so becomes 0, and -0.06 rounds to -0.1 and becomes 359.9.
TEST_F(ObjectLanguage, StyleValuesAndTheirAttributes) {
  struct Case {
    const char *expression;
    const char *expected;
  } cases[] = {
      {"RGB(255, 0, 0)", "16711680"},
      {"RGB(0, 0, 255)", "255"},
      {"RGB(1, 2, 3)", "66051"},
      {"StyleAttr(MakePen(3, 2, 255), 1)", "3"},
      {"StyleAttr(MakePen(3, 130, 255), 5)", "2"},
      {"StyleAttr(MakePen(3, 130, 255), 6)", "T"},
      {"StyleAttr(MakePen(3, 2, 255), 4)", "255"},
      {"StyleAttr(MakeBrush(5, 255, -1), 3)", "-1"},
      {"StyleAttr(MakeBrush(5, 255, 65280), 3)", "65280"},
      {"StyleAttr(MakeSymbol(34, 65280, 18), 1)", "34"},
      {"StyleAttr(MakeSymbol(34, 65280, 18), 7)", "1"},
      {"StyleAttr(MakeFont(\"Arial\", 1, 12, 0, 16777215), 3)", "12"},
      {"StyleAttr(MakeFont(\"Arial\", 1, 12, 0, 16777215), 2)", "1"},
      {"StyleAttr(MakeFontSymbol(65, 255, 24, \"Arial\", 0, -90), 4)", "270"},
      {"StyleAttr(MakeFontSymbol(65, 255, 24, \"Arial\", 0, 450), 4)", "90"},
      {"StyleAttr(MakeFontSymbol(65, 255, 24, \"Arial\", 0, 450), 7)", "2"},
      {"StyleAttr(MakeFontSymbol(65, 255, 24, \"Arial\", 0, 359.96), 4)", "0"},
      {"StyleAttr(MakeFontSymbol(65, 255, 24, \"Arial\", 0, -0.06), 4)", "359.9"},
      {"StyleAttr(MakeCustomSymbol(\"pin.bmp\", 255, 24, 1), 8)", "pin.bmp"},
      {"StyleAttr(MakeCustomSymbol(\"pin.bmp\", 255, 24, 1), 9)", "1"},
      {"StyleAttr(MakeCustomSymbol(\"pin.bmp\", 255, 24, 1), 1)", "0"},
      {"PenPattern(2, 1)", "130"},
      {"PenPattern(130, 0)", "2"},
      {"PenWidthToPoints(20)", "1"},
      {"PointsToPenWidth(1.0)", "20"},
      {"IsPenWidthPixels(5)", "T"},
      {"IsPenWidthPixels(25)", "F"},
  };
  // Separators are dropped because the expected colours are written without them.
  for (const Case &c : cases) {
    std::string shown;
    for (char ch : Print(c.expression))
      if (ch != ',') shown += ch;
    EXPECT_EQ(shown, c.expected) << c.expression;
  }
  // Error 465 names the refused value itself, not the function and position that 305 and 644 give.
  ExpectFailure("RGB(256, 0, 0)", 465, "256", nullptr);
  // A fraction is refused, not rounded to a whole colour part.
  ExpectFailure("RGB(1.5, 0, 0)", 465, "1.5", nullptr);
  ExpectFailure("RGB(\"x\", 0, 0)", 305, "RGB", "1");
  ExpectFailure("MakeFont(\"Arial\", 0, 0, 0, 0)", 465, "0", nullptr);
  ExpectFailure("MakeFont(\"Arial\", 0, 1000, 0, 0)", 465, "1000", nullptr);
  ExpectFailure("MakeSymbol(34, 0, 241)", 465, "241", nullptr);
  ExpectFailure("MakePen(3000, 2, 0)", 465, "3000", nullptr);
  // A pen answers attributes 1, 4, 5 and 6 above but not 3, although a brush and a font do.
  ExpectFailure("StyleAttr(MakePen(1, 2, 0), 3)", 644, "StyleAttr", "2");
  ExpectFailure("StyleAttr(5, 1)", 305, "StyleAttr", "1");
  ExpectFailure("PenPattern(256, 0)", 465, "256", nullptr);
  // IsPenWidthPixels gives T for 5, so this is a width in pixels, which is not converted to
  // points.
  ExpectFailure("PenWidthToPoints(5)", 465, "5", nullptr);
  ExpectFailure("PointsToPenWidth(-1)", 465, "-1", nullptr);
  ExpectFailure("PointsToPenWidth(204)", 465, "204", nullptr);
}

TEST_F(ObjectLanguage, UnitsAndCoordinateSystemTexts) {
  // A small projection list held in memory: headings between dashes, then entries whose quoted
  // name carries the EPSG code after \p. The lookups below find 4326 and 32631 here, while 2154 is
  // not listed and is refused.
  const std::string prj =
      "\"--- Longitude / Latitude ---\"\n"
      "\"Longitude / Latitude (WGS 84)\\p4326\", 1, 104\n"
      "\"--- UTM ---\"\n"
      "\"WGS 84 / UTM zone 31N\\p32631\", 8, 104, 7, 3, 0, 0.9996, 500000, 0\n";
  ASSERT_EQ(LoadProjectionFileBytes(prj.data(), prj.size()), 1);
  EXPECT_EQ(Print("UnitAbbr$(\"km\")"), "km");
  EXPECT_FALSE(Print("UnitName$(\"sq mi\")").empty());
  ExpectFailure("UnitName$(\"furlongs\")", 606, "furlongs", nullptr);
  ExpectFailure("UnitAbbr$(3)", 305, "UnitAbbr$", "1");
  const std::string utm = Print("EPSGToCoordSysString$(\"EPSG:32631\")");
  EXPECT_NE(utm.find("CoordSys Earth Projection 8"), std::string::npos) << utm;
  EXPECT_NE(utm.find("Bounds"), std::string::npos) << utm;
  // The prefix may be in lower case with a space after the colon. A find at position 0 with result
  // 0 means that the text begins with the clause.
  EXPECT_EQ(Print("EPSGToCoordSysString$(\"epsg: 4326\")").rfind("CoordSys Earth Projection 1", 0), 0u);
  ExpectFailure("EPSGToCoordSysString$(\"EPSG:0\")", 727, "EPSG:0", nullptr);
  ExpectFailure("EPSGToCoordSysString$(\"4326\")", 727, "4326", nullptr);
  ExpectFailure("EPSGToCoordSysString$(\"ESRI:4326\")", 727, "ESRI:4326", nullptr);
  // The generated clause, bounds included, leads back to the entry's name without its \p part.
  EXPECT_EQ(Print("CoordSysName$(EPSGToCoordSysString$(\"EPSG:32631\"))"), "WGS 84 / UTM zone 31N");
  EXPECT_EQ(Print("CoordSysName$(\"Earth Projection 1, 104\")"), "Longitude / Latitude (WGS 84)");
  // A valid system that the list lacks has an empty name and no error. The brackets tell that
  // empty name from a Print that failed.
  EXPECT_EQ(Print("\"[\" + CoordSysName$(\"CoordSys Earth Projection 1, 33\") + \"]\""), "[]");
  ExpectFailure("EPSGToCoordSysString$(\"EPSG:2154\")", 727, "EPSG:2154", nullptr);
  ExpectFailure("CoordSysName$(\"CoordSys Nonsense\")", 727, "CoordSys Nonsense", nullptr);
  // No dialog answers in a test: the choice is cancelled, which is the empty text.
  EXPECT_EQ(Run({"Dim s As String", "s = ChooseProjection$(\"\", 1)", "Print \"[\" + s + \"]\""}), "[]");
  // These are the errors of the run just above, so cancelling the choice must not count as a
  // failure.
  EXPECT_TRUE(Errors().empty());
  // Drops the list loaded at the start, so later tests do not look names up in it.
  CloseProjectionFileCache();
}

TEST_F(ObjectLanguage, TimesAndGridReferences) {
  // The digits are hours, minutes, seconds and thousandths: 134501250 is 13:45:01.250, and the
  // 134510250 used below has 10.25 seconds.
  EXPECT_EQ(Print("Hour(NumberToTime(134501250))"), "13");
  EXPECT_EQ(Print("Minute(NumberToTime(134501250))"), "45");
  EXPECT_EQ(Print("Second(NumberToTime(134510250))"), "10.25");
  ExpectFailure("NumberToTime(\"12\")", 305, "NumberToTime", "1");
  const double h = Number("Hour(CurTime())");
  // The clock cannot be fixed here, so the hour is checked for its range alone.
  EXPECT_GE(h, 0);
  EXPECT_LE(h, 23);

  const std::vector<std::string> earth = {"Set CoordSys Earth Projection 1, 104"};
  const std::string grid = Print("PointToMGRS$(CreatePoint(2.294481, 48.858370))", earth);
  // Longitude 2.29 lies in zone 31, which spans 0 to 6 east, and latitude 48.86 in band U, which
  // spans 48 to 56 north.
  EXPECT_EQ(grid.rfind("31U", 0), 0u) << grid;
  // Reading the reference back gives the point within 2e-5 degrees, about 2 m, which leaves room
  // for its whole metres.
  EXPECT_NEAR(Number("CentroidX(MGRSToPoint(\"" + grid + "\"))", earth), 2.294481, 2e-5);
  EXPECT_NEAR(Number("CentroidY(MGRSToPoint(\"" + grid + "\"))", earth), 48.858370, 2e-5);
  ExpectFailure("PointToMGRS$(CreateLine(0, 0, 1, 1))", 305, "PointToMGRS$", "1", earth);
  ExpectFailure("MGRSToPoint(\"\")", 305, "MGRSToPoint", "1", earth);
  ExpectFailure("MGRSToPoint(\"31U DQ\")", 659, nullptr, nullptr, earth);
  // This call uses the default plane system, which has no link to longitude and latitude, so no
  // grid reference can be given.
  ExpectFailure("PointToMGRS$(CreatePoint(1, 1))", 1418, nullptr, nullptr);

  // A reference to a place the current system has no position for makes no point: not
  // one held on the edge of its grid. Zone 45 lies beyond the reach of a transverse
  // Mercator on 75 west, the south pole beyond a north polar stereographic's bounds.
  const std::vector<std::string> utm = {"Set CoordSys Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0"};
  // Zone 45 spans 84 to 90 east, at least 159 degrees from the central meridian at 75 west.
  ExpectFailure("MGRSToPoint(\"45QVE1234512345\")", 65001, "MGRSToPoint", nullptr, utm);
  // The ten digits are five of easting, 85650, and five of northing, 11369. The system is that of
  // zone 18 itself, so the square's letters supply the leading parts: 585650 and 4511369.
  EXPECT_NEAR(Number("CentroidX(MGRSToPoint(\"18TWL8565011369\"))", utm), 585650, 1);
  EXPECT_NEAR(Number("CentroidY(MGRSToPoint(\"18TWL8565011369\"))", utm), 4511369, 1);
  const std::vector<std::string> polar = {
      "Set CoordSys Earth Projection 20, 104, \"m\", 0, 90, 0.994, 2000000, 2000000"};
  ExpectFailure("MGRSToPoint(\"BAN\")", 65001, "MGRSToPoint", nullptr, polar);
  // Without digits the reference means the corner of its square, and for ZAH that is the north
  // pole, where this system has its false northing of 2000000.
  EXPECT_NEAR(Number("CentroidY(MGRSToPoint(\"ZAH\"))", polar), 2000000, 1);
}

}  // namespace object_info_language_test
}  // namespace

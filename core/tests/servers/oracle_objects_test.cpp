// Objects meeting Oracle columns: the attribute texts of annotation text read into fonts
// (values whole, never cut), the CREATE TABLE column types, and whether a spatial column
// takes an object, converts it with the user's consent or refuses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "servers/oracle/oracle_annotation.h"
#include "servers/oracle/oracle_tables.h"
#include "render/style_records.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace oracle_objects_test {

// The colour is compared only where the value is known, so the 0 beside a refused value is a
// filler and not an expected result.
struct ColourCase {
  const char *value;
  bool known;
  std::uint32_t rgb;
};

// Names match without regard to case, six hexadecimal digits are taken without a leading mark, and
// rgb() lists red, green and blue: 255, 128, 0 becomes FF, 80, 00. A component above 255 refuses
// the whole value instead of being clipped.
TEST(OracleAnnotation, ColoursByNameHexadecimalOrRgb) {
  const ColourCase cases[] = {
      {"lightgray", true, 0xC0C0C0}, {"green", true, 0x00FF00},   {"darkgray", true, 0x404040},
      {"LimeGreen", true, 0x32CD32}, {"#9370D8", true, 0x9370DB}, {"#9370DB", false, 0},
      {"FF0000", true, 0xFF0000},    {"rgb(255,128,0)", true, 0xFF8000}, {"rgb(300,0,0)", false, 0},
      {"nocolour", false, 0}};
  for (const ColourCase &c : cases) {
    std::uint32_t rgb = 0;
    EXPECT_EQ(cv::AnnotationColour(c.value, &rgb), c.known) << c.value;
    if (c.known) {
      EXPECT_EQ(rgb, c.rgb) << c.value;
    }
  }
}

// Runs of blanks inside a quoted value shrink to one, so the doubled blank in the face name
// disappears, while the blanks inside rgb() do not end the value or spoil the colour.
TEST(OracleAnnotation, AttributeValuesAreReadWhole) {
  cv::TextAttributes a;
  cv::ParseTextAttributes("<text fontfamily=\"Times  New Roman\" fontsize=\"12\" fill=\"rgb(255, 128, 0)\" "
                          "horizontalalignment=\"start\" verticalalignment=\"bottom\"/>",
                          &a);
  EXPECT_EQ(a.values[0], "Times New Roman");
  EXPECT_EQ(a.values[1], "12");
  cv::FontStyle font{};
  int alignment = 3;
  std::vector<std::string> refused;
  // The result counts the attributes that were applied, here all five. The two alignments together
  // make the one code 8.
  EXPECT_EQ(cv::ApplyTextAttributes(a, &font, &alignment, &refused), 5);
  EXPECT_STREQ(font.faceName, "Times New Roman");
  EXPECT_EQ(font.pointSize, 12);
  EXPECT_EQ(font.foreColor, 0xFF8000u);
  EXPECT_EQ(alignment, 8);
  EXPECT_TRUE(refused.empty());
}

TEST(OracleAnnotation, LongValuesAreKeptOrRefusedNeverCut) {
  const std::string longFace(40, 'W');  // more than the 24 characters a key's value once held
  // The three values are parsed from bare key and value text, without the element around them, and
  // the long ones must arrive at full length before any of them is applied.
  cv::TextAttributes a;
  cv::ParseTextAttributes("fontfamily=\"" + longFace + "\" fill=\"lightgoldenrodyellow\" fontsize=\"9\"", &a);
  EXPECT_EQ(a.values[0], longFace);
  EXPECT_EQ(a.values[4], "lightgoldenrodyellow");
  cv::FontStyle font{};
  std::snprintf(font.faceName, sizeof font.faceName, "%s", "Arial");
  int alignment = 3;
  std::vector<std::string> refused;
  cv::ApplyTextAttributes(a, &font, &alignment, &refused);
  // Which branch runs depends on the size of the face name field, so the test holds for either
  // size: the face is stored whole, or the old one stays and the attribute is reported as
  // key=value.
  if (longFace.size() < sizeof font.faceName) {
    EXPECT_EQ(font.faceName, longFace);
  } else {
    EXPECT_STREQ(font.faceName, "Arial") << "a face the field cannot hold is not cut";
    EXPECT_EQ(refused, std::vector<std::string>{"fontfamily=" + longFace});
  }
  EXPECT_EQ(font.foreColor, 0xFAFAD2u);
  // One alignment alone changes nothing.
  cv::TextAttributes half;
  // The value has no quotes here, which the parser also accepts. Passing null for the refused list
  // is allowed when the caller does not want it.
  cv::ParseTextAttributes("horizontalalignment=start", &half);
  cv::ApplyTextAttributes(half, &font, &alignment, nullptr);
  EXPECT_EQ(alignment, 3);
}

// Anchors move by half the text's size: for code 1 a text 4 by 2 goes from (10, 20) to (10 - 2, 20
// + 1). Along the line, code 0 centres the box on (5, 0), so its left edge is 5 - 2 = 3 and its
// top 1. Angles are tenths of a degree, rounded: 179.994 degrees gives 1800.
TEST(OracleAnnotation, TextsArePlacedByTheirAlignment) {
  struct Case {
    int code;
    cv::DblPoint anchor;   // of a point location at (10, 20), text 4 wide and 2 high
    cv::DblPoint corner;   // top-left corner of the box along the line (0, 0) - (10, 0)
  } const cases[] = {{0, {10, 20}, {3, 1}},  {1, {8, 21}, {0, 2}},  {3, {12, 21}, {6, 2}},
                     {5, {12, 20}, {6, 1}},  {6, {8, 19}, {0, 0}},  {8, {12, 19}, {6, 0}}};
  for (const Case &c : cases) {
    const cv::DblPoint a = cv::OffsetTextAnchor(c.code, {10, 20}, 4, 2);
    EXPECT_DOUBLE_EQ(a.x, c.anchor.x) << c.code;
    EXPECT_DOUBLE_EQ(a.y, c.anchor.y) << c.code;
    const cv::DblRect box = cv::ComputeTextBox(c.code, 4, 2, 0, {0, 0}, {10, 0});
    // The box has y growing upwards, so its top-left corner is x1 with y2. The tolerance allows
    // for rounding in the turn along the line.
    EXPECT_NEAR(box.x1, c.corner.x, 1e-12) << c.code;
    EXPECT_NEAR(box.y2, c.corner.y, 1e-12) << c.code;
    EXPECT_NEAR(box.x2 - box.x1, 4, 1e-12) << c.code;
    EXPECT_NEAR(box.y2 - box.y1, 2, 1e-12) << c.code;
  }
  // A line running east to west reads at half a turn; a line one degree east and one north
  // on the globe is steeper than 45 degrees, as a degree of longitude is shorter there.
  EXPECT_EQ(cv::AnnotationAngleTenths({10, 0}, {0, 0.001}, false), 1800);
  // Angles run counterclockwise from east without negative values, so straight down is 270 degrees
  // and not -90.
  EXPECT_EQ(cv::AnnotationAngleTenths({0, 0}, {0, -1}, false), 2700);
  EXPECT_GT(cv::AnnotationAngleTenths({0, 60}, {1, 61}, true), 450);
  // The same slope on a flat plane is exactly 45 degrees, the counterpart of the globe case above.
  EXPECT_EQ(cv::AnnotationAngleTenths({0, 0}, {1, 1}, false), 450);
}

// A decimal's width includes its decimal point, so width 10 with 2 places becomes NUMBER(9,2)
// while width 10 without places keeps all ten digits. A quote inside a column name is doubled, or
// it would end the identifier early.
TEST(OracleCreateTableText, EveryColumnTypeHasItsOracleType) {
  const std::vector<cv::ServerColumnSpec> columns = {
      {"A", cv::kTagChar, 30, 0},    {"B", cv::kTagDecimal, 10, 2}, {"C", cv::kTagDecimal, 10, 0},
      {"D", cv::kTagInteger, 0, 0},  {"E", cv::kTagSmallInt, 0, 0}, {"F", cv::kTagLargeInt, 0, 0},
      {"G", cv::kTagDate, 0, 0},     {"H", cv::kTagLogical, 0, 0},  {"I", cv::kTagFloat, 0, 0},
      {"J", cv::kTagTime, 0, 0},     {"K", cv::kTagDateTime, 0, 0}, {"L", cv::kTagObject, 0, 0},
      {"M", 19, 0, 0},               {"Odd\"Name", 18, 0, 0}};
  EXPECT_EQ(cv::BuildOracleCreateTable("GIS", "T", columns, "\""),
            "create table \"GIS\".\"T\" (\"A\" VARCHAR2(30),\"B\" NUMBER(9,2),\"C\" NUMBER(10,0),\"D\" NUMBER(10),"
            "\"E\" NUMBER(5),\"F\" NUMBER(19),\"G\" DATE,\"H\" CHAR,\"I\" NUMBER,\"J\" TIMESTAMP(3),"
            "\"K\" TIMESTAMP(3),\"L\" mdsys.sdo_geometry,\"M\" VARCHAR2(254),"
            "\"Odd\"\"Name\" NUMBER(10) PRIMARY KEY NOT DEFERRABLE)");
}

// The result is 0 when the object goes in as it is, 1 or 2 when it has to be converted first, and
// -1 when the column refuses it. The spatial type matters too: under restriction 2 a rectangle is
// converted for type 13 and refused for type 14. A row without an object fits.
TEST(ServerColumnFit, EachRestrictionTakesConvertsOrRefuses) {
  using cv::ClassifyObjectForColumn;
  struct Case {
    int restriction, spatialType, type, expected;
  } const cases[] = {
      {0, 13, cv::kObjPoint, 0},     {0, 13, cv::kObjMultipoint, 0}, {0, 13, cv::kObjLine, -1},
      {1, 13, cv::kObjPolyline, 0},  {1, 13, cv::kObjArc, 1},        {1, 13, cv::kObjRegion, -1},
      {2, 13, cv::kObjRegion, 0},    {2, 13, cv::kObjEllipse, 2},    {2, 13, cv::kObjRect, 2},
      {2, 14, cv::kObjRect, -1},     {2, 13, cv::kObjArc, -1},       {3, 13, cv::kObjCollection, 0},
      {3, 13, cv::kObjArc, 1},       {3, 14, cv::kObjRoundrect, 2},  {3, 14, cv::kObjRect, -1},
      {3, 13, cv::kObjFrame, -1},    {4, 13, cv::kObjPoint, -1},     {3, 13, cv::kObjNone, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(ClassifyObjectForColumn(c.restriction, c.spatialType, c.type), c.expected)
        << c.restriction << "/" << c.spatialType << "/" << c.type;
}

// The extent is written straight into the record, giving the conversion an ellipse of real size to
// trace. The caller owns the handle and frees it.
cv::ObjectHandle Ellipse() {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, cv::kObjEllipse, 0));
  r->mbr = cv::IntRect{0, 0, 1000, 500};
  return h;
}

// The check takes the address of the handle because a conversion replaces the object in place. It
// returns 1 when the object can be sent and 0 when it is refused, and the answer kept in the fit
// record is 1 for yes and 2 for no.
TEST(ServerColumnFit, AsksOncePerLayerAndKeepsTheAnswer) {
  cv::ServerColumnFit fit;
  fit.restriction = 2;
  fit.spatialType = 14;
  // Without a display the question takes its default, the first button: convert.
  cv::ObjectHandle first = Ellipse();
  EXPECT_EQ(cv::CheckObjectForServerColumn(&fit, &first), 1);
  EXPECT_EQ(first->type, cv::kObjRegion);
  EXPECT_EQ(fit.answers[2], 1);
  // Taking the messages also empties the list, so the check after the second object sees just what
  // that object caused.
  EXPECT_FALSE(cvtest::TakeShownMessages().empty());
  cv::ObjectHandle second = Ellipse();
  EXPECT_EQ(cv::CheckObjectForServerColumn(&fit, &second), 1);
  EXPECT_TRUE(cvtest::TakeShownMessages().empty()) << "the answer is remembered";
  // A "no" once given refuses every later object silently and leaves it as it was.
  fit.answers[2] = 2;
  cv::ObjectHandle third = Ellipse();
  EXPECT_EQ(cv::CheckObjectForServerColumn(&fit, &third), 0);
  EXPECT_EQ(third->type, cv::kObjEllipse);
  EXPECT_TRUE(cvtest::TakeShownMessages().empty());
  // Never convert: refused without a question.
  cv::ServerColumnFit never;
  never.restriction = 2;
  never.setting = 2;
  // The third object is still an ellipse after its refusal, so it can serve again. The setting
  // alone decides, and the refusal is stored like a user's "no".
  EXPECT_EQ(cv::CheckObjectForServerColumn(&never, &third), 0);
  EXPECT_EQ(never.answers[2], 2);
  for (cv::ObjectHandle h : {first, second, third}) cv::FreeObject(&h);
}

}  // namespace oracle_objects_test
}  // namespace

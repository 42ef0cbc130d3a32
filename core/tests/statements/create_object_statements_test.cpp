// The Create statements of single objects, Set Style and Set Node as a user runs them:
// objects made into Object variables and read back through ObjectInfo and
// ObjectGeography, the clauses of each shape, counts cut to their limits, very long node
// lists and texts kept in the object's own storage, and the errors of wrong targets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "statements/objects/object_statements.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace create_object_statements_test {

using namespace cv;

// Runs statement text through the interpreter and checks what it leaves behind. A test executes a
// statement with Do, then evaluates expressions with Print or Number, whose output comes back
// through the message window sink into g_lines. The variable o, the current styles and the
// coordinate system live in the interpreter and not in the fixture, so SetUp puts o and the system
// in place and TearDown undoes what a test changed. Errors gather in one shared stack that Do and
// Print empty before they run, so HasError has to be asked before the next of these calls.
// AlterObject uses the same fixture to change objects already made.
std::vector<std::string> g_lines;
// Installed as the message window sink; it adds one entry per call, so Print can take the last
// entry as its result.
void Capture(const char *text) { g_lines.push_back(text); }

// The edge cases in PointsOutsideTheBoundsAreRefused count on these bounds: 1000000 is still taken
// and 1000001 is refused. Other bounds would shift those cases.
const char *kPlane = "Set CoordSys NonEarth Units \"m\" Bounds (-1000000, -1000000) (1000000, 1000000)";

class CreateStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    // Print drops commas and Number reads with strtod, so both need a locale where the comma
    // groups thousands and the point marks the decimals.
    SetLocaleSettings(NeutralLocaleSettings());
    ClearErrors();
    // The system has to be current before a test makes an object, because the coordinates in a
    // statement are read in the current system.
    RunStatementText(kPlane, 0);
    RunStatementText("Dim o As Object", 0);
    // Drops whatever the setup statements posted, so a test starts with an empty stack.
    ClearErrors();
  }
  void TearDown() override {
    // SetStyleAndSetNode changes the current styles, and new objects start from them; without this
    // reset, later tests would see its pens and symbol.
    RunStatementText("Set Style Pen (1, 2, 0) Brush (2, 16777215, 16777215) Symbol (35, 0, 12)", 0);
    SetMessageWindowSink(previous_);
    // Frees o and whatever a test declared itself. Two tests each run Dim n, and SetUp declares o
    // anew each time, so the names must be free again.
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    RunStatementText("Set CoordSys Earth", 0);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs a statement; 1 when it succeeded.
  int Do(const std::string &statement) {
    // Clearing first makes a later HasError speak of this statement alone.
    ClearErrors();
    return RunStatementText(statement.c_str(), 0);
  }
  // Evaluates an expression by running it as a Print statement and returning the last line the
  // sink caught. The result is empty when nothing was printed, for instance because the expression
  // failed.
  std::string Print(const std::string &expression) {
    g_lines.clear();
    ClearErrors();
    RunStatementText(("Print " + expression).c_str(), 0);
    // Numbers are shown with thousands separators; the tests compare them without.
    std::string shown;
    // The conditional yields a string by value, which the loop keeps alive, and gives an empty one
    // where back() on an empty vector would be undefined. Every comma goes, also one inside a
    // text: 100,000 becomes 100000, and a,b would become ab.
    for (char c : g_lines.empty() ? std::string() : g_lines.back())
      if (c != ',') shown += c;
    return shown;
  }
  double Number(const std::string &expression) {
    const std::string text = Print(expression);
    // strtod turns empty text into 0, so without this check an expression that printed nothing
    // would pass wherever 0 is expected.
    EXPECT_FALSE(text.empty()) << expression;
    return std::strtod(text.c_str(), nullptr);
  }
  MessageWindowSink previous_ = nullptr;
};

TEST_F(CreateStatements, EveryShapeIntoAVariable) {
  struct Case {
    const char *statement;
    const char *type;   // ObjectInfo(o, 1)
    // Mostly the bounds, minimum corner first. The line is the exception and keeps its ends in the
    // order given: (5, 6) (1, 2) reads back as 5, 6, 1, 2, while the rect with the same corners
    // gives 1, 2, 5, 6. The multipoint (1, 1) (2, 5) (7, 3) takes x and y apart and gives 1, 1, 7,
    // 5.
    double x1, y1, x2, y2;  // ObjectGeography(o, 1..4)
  } cases[] = {
      {"Create Point Into Variable o (3, 4)", "5", 3, 4, 3, 4},
      {"Create Line Into Variable o (5, 6) (1, 2)", "3", 5, 6, 1, 2},
      {"Create Rect Into Variable o (5, 6) (1, 2)", "8", 1, 2, 5, 6},
      {"Create Ellipse Into Variable o (0, 0) (10, 20) Pen (2, 2, 255) Brush (3, 0, 255)", "2", 0, 0, 10, 20},
      {"Create RoundRect Into Variable o (0, 0) (10, 20) 2", "9", 0, 0, 10, 20},
      {"Create Arc Into Variable o (0, 0) (10, 10) 0 90", "1", 0, 0, 10, 10},
      {"Create Pline Into Variable o 3 (0, 0) (10, 0) (10, 5) Smooth", "4", 0, 0, 10, 5},
      {"Create Pline Into Variable o Multiple 2 2 (0, 0) (1, 1) 2 (5, 5) (6, 8)", "4", 0, 0, 6, 8},
      {"Create Region Into Variable o 1 4 (0, 0) (10, 0) (10, 10) (0, 0)", "7", 0, 0, 10, 10},
      {"Create Multipoint Into Variable o 3 (1, 1) (2, 5) (7, 3)", "11", 1, 1, 7, 5},
      {"Create Text Into Variable o \"Hello\" (0, 0) (40, 10)", "10", 0, 0, 40, 10},
      {"Create Frame Into Variable o (0, 0) (40, 10) Title \"No such window\" FillFrame On", "6", 0, 0, 40, 10},
      {"Create Collection Into Variable o Region 1 3 (0, 0) (4, 0) (4, 4) Pline 2 (10, 10) (12, 14)", "12", 0, 0, 12,
       14},
  };
  for (const Case &c : cases) {
    // Stops at the first failure: o would still hold the shape of the previous case, and the reads
    // below would compare the wrong object.
    ASSERT_EQ(Do(c.statement), 1) << c.statement;
    EXPECT_EQ(Print("ObjectInfo(o, 1)"), c.type) << c.statement;
    const double expected[4] = {c.x1, c.y1, c.x2, c.y2};
    // The geography codes count from 1 and the array from 0, hence k - 1.
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(Number("ObjectGeography(o, " + std::to_string(k) + ")"), expected[k - 1], 1e-6)
          << c.statement << " value " << k;
  }
}

TEST_F(CreateStatements, ClausesReachTheObject) {
  ASSERT_EQ(Do("Create Region Into Variable o 1 4 (0, 0) (10, 0) (10, 10) (0, 0) Pen (2, 3, 255) Brush (5, 65280, 255)"), 1);
  // The closing pair repeats the first: the ring keeps three nodes and its closing node.
  EXPECT_EQ(Print("ObjectInfo(o, 22)"), "4");
  // The color is the third value of the Pen clause but attribute 4 of the style, so 255 here shows
  // that the values reached their own fields.
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 4)"), "255");
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 3), 1)"), "5");
  ASSERT_EQ(Do("Create Pline Into Variable o 2 (0, 0) (1, 1) Smooth"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 4)"), "T");
  ASSERT_EQ(Do("Create RoundRect Into Variable o (0, 0) (10, 20) 2"), 1);
  EXPECT_NEAR(Number("ObjectGeography(o, 5)"), 2.0, 1e-6);
  // Both angles are brought into one turn: 450 - 360 gives 90, and -90 + 360 gives 270. The
  // parentheses keep -90 an expression of its own instead of a subtraction from 450.
  ASSERT_EQ(Do("Create Arc Into Variable o (0, 0) (10, 10) 450 (-90)"), 1);
  EXPECT_NEAR(Number("ObjectGeography(o, 5)"), 90, 1e-9);
  EXPECT_NEAR(Number("ObjectGeography(o, 6)"), 270, 1e-9);
  ASSERT_EQ(Do("Create Point Into Variable o (3, 4) Symbol (40, 255, 20)"), 1);
  // Info code 2 gives the symbol of a point, where it gave the pen of the region above.
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 1)"), "40");
  ASSERT_EQ(Do("Create Multipoint Into Variable o 2 (1, 1) (2, 2) Symbol (41, 255, 20)"), 1);
  // Code 20 counts the nodes of a multipoint; for a region the same code counts polygons.
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "2");
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 1)"), "41");
}

TEST_F(CreateStatements, TextClauses) {
  struct Case {
    const char *clauses;
    // The ObjectInfo code read back: 4 for spacing, 5 for justification, 6 for the label line. The
    // Font case reads code 1, the object type, so it shows only that the clause is accepted.
    // Spacing is stored in steps: 1.2 comes back as 1.5, and 2.5 is held at 2.
    int attribute;
    const char *expected;
  } cases[] = {
      {"Spacing 1.2", 4, "1.5"},
      {"Spacing 1.0", 4, "1"},
      {"Spacing 2.5", 4, "2"},
      {"Justify Center", 5, "1"},
      {"Justify Right", 5, "2"},
      {"Label Line Arrow (50, 50)", 6, "2"},
      {"Label Line Simple (50, 50) Pen (1, 2, 255)", 6, "1"},
      {"Font (\"Arial\", 1, 12, 255)", 1, "10"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Do(std::string("Create Text Into Variable o \"Hi\" (0, 0) (40, 10) ") + c.clauses), 1) << c.clauses;
    EXPECT_EQ(Print("ObjectInfo(o, " + std::to_string(c.attribute) + ")"), c.expected) << c.clauses;
  }
  ASSERT_EQ(Do("Create Text Into Variable o \"Hi\" (0, 0) (40, 10) Angle 450"), 1);
  EXPECT_NEAR(Number("ObjectGeography(o, 7)"), 90, 1e-9);
  ASSERT_EQ(Do("Create Text Into Variable o \"Hi\" (0, 0) (40, 10) Label Line Simple (50, 60)"), 1);
  EXPECT_NEAR(Number("ObjectGeography(o, 5)"), 50, 1e-6);
  // Without a label line, code 4 gives the top of the box, which would be 10 here. With one it
  // gives 60, the y of the line's end.
  EXPECT_NEAR(Number("ObjectGeography(o, 4)"), 60, 1e-6);
  // Escapes: a backslash and n is a line break, a doubled backslash one backslash.
  ASSERT_EQ(Do("Create Text Into Variable o \"a\\nb\\\\c\" (0, 0) (40, 10)"), 1);
  // The statement holds a, backslash, n, b, two backslashes and c, seven characters in all. Each
  // escape shrinks to one character, which leaves five.
  EXPECT_EQ(Print("Len(ObjectInfo(o, 3))"), "5");
  // An unknown word within a clause fails the whole statement, with the same error for Justify as
  // for Label Line.
  EXPECT_EQ(Do("Create Text Into Variable o \"Hi\" (0, 0) (40, 10) Justify Middle"), 0);
  EXPECT_TRUE(HasError(845));
  EXPECT_EQ(Do("Create Text Into Variable o \"Hi\" (0, 0) (40, 10) Label Line Dotted (1, 1)"), 0);
  EXPECT_TRUE(HasError(845));
}

TEST_F(CreateStatements, ConvertTextEscapes) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"a\\nb", "a\nb"}, {"a\\\\b", "a\\b"}, {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\\tb", "a\\tb"}, {"\\", "\\"},
  };
  for (const Case &c : cases) {
    std::string text = c.in;
    // Works in place on the buffer it is given, hence the copy of the case's text. The results
    // here are never longer than the input, so the buffer is large enough. An unknown escape such
    // as backslash t keeps both characters, and a lone backslash at the end stays.
    const std::int32_t n = ConvertTextEscapes(text.data());
    // Read through c_str() because the string object still has its old size; only the terminator
    // tells where the shortened text ends.
    EXPECT_EQ(std::string(text.c_str()), c.out) << c.in;
    EXPECT_EQ(n, static_cast<std::int32_t>(std::string(c.out).size()));
  }
}

TEST_F(CreateStatements, CountsAreCutToTheirLimits) {
  // A region without polygons is a valid object, not an error; the count of -3 below ends up as
  // the same empty region.
  ASSERT_EQ(Do("Create Region Into Variable o 0"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "0");
  ASSERT_EQ(Do("Create Region Into Variable o -3"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "0");
  ASSERT_EQ(Do("Create Collection Into Variable o 0"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 1)"), "12");
  // Code 11 tells whether the collection has a region part. InfoCodes sees it turn to T once a
  // region is put in.
  EXPECT_EQ(Print("ObjectInfo(o, 11)"), "F");
  ASSERT_EQ(Do("Create Collection Into Variable o 1 Multipoint 1 (1, 1)"), 1);
  // Code 10 gives the multipoint part as an object of its own, so its node count can be asked in
  // the same expression.
  EXPECT_EQ(Print("ObjectInfo(ObjectInfo(o, 10), 20)"), "1");
  // A collection has room for one Pline part, so the second one is refused.
  EXPECT_EQ(Do("Create Collection Into Variable o Pline 2 (0, 0) (1, 1) Pline 2 (0, 0) (1, 1)"), 0);
  EXPECT_TRUE(HasError(1363));
}

TEST_F(CreateStatements, LongNodeListsAndTextsUseTheirOwnStorage) {
  // 100,000 nodes: far beyond any fixed scratch block of 65,000 bytes.
  std::string statement = "Create Pline Into Variable o 100000";
  // A node takes at most nine characters, as in " (999,99)", so the whole statement stays under a
  // million and is built without growing the string again.
  statement.reserve(2000000);
  // Node i + 1 lies at (i mod 1000, i / 1000), so a lost or shifted node shows in its coordinates.
  // The last, i = 99999, is (999, 99); node 1001, i = 1000, is the first of the second row, (0,
  // 1).
  for (int i = 0; i < 100000; ++i) statement += " (" + std::to_string(i % 1000) + "," + std::to_string(i / 1000) + ")";
  ASSERT_EQ(Do(statement), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 21)"), "100000");
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 100000)"), 999);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeY(o, 1, 100000)"), 99);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 1001)"), 0);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeY(o, 1, 1001)"), 1);

  // The longest text the language holds (32,767 characters, refused beyond) is one more
  // than a text object carries: it is cut to whole characters, never written past its
  // storage.
  ASSERT_EQ(Do("Dim s As String"), 1);
  // Two different letters make a shift visible: the a's end at position 16384 and the b's begin at
  // 16385.
  ASSERT_EQ(Do("s = String$(16384, \"a\") + String$(16383, \"b\")"), 1);
  ASSERT_EQ(Print("Len(s)"), "32767");
  // One more character would make 32768. The assignment fails and s keeps its 32767 characters for
  // the statements below.
  EXPECT_EQ(Do("s = s + \"c\""), 0);
  ASSERT_EQ(Do("Create Text Into Variable o s (0, 0) (40, 10)"), 1);
  EXPECT_EQ(Print("Len(ObjectInfo(o, 3))"), "32766");
  // Positions 16383 to 16386 span the change of letter, two of each, so the missing character was
  // cut from the end and not from the front.
  EXPECT_EQ(Print("Mid$(ObjectInfo(o, 3), 16383, 4)"), "aabb");
  EXPECT_EQ(Print("Right$(ObjectInfo(o, 3), 2)"), "bb");
  // Over 255 characters the text keeps angle 0.
  ASSERT_EQ(Do("Create Text Into Variable o s (0, 0) (40, 10) Angle 30"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 7)"), 0);
}

TEST_F(CreateStatements, TargetsThatCannotTakeTheObject) {
  ASSERT_EQ(Do("Dim n As Integer"), 1);
  // Three different errors for three bad targets: a variable of another type, a name that was
  // never declared, and no window to draw in.
  EXPECT_EQ(Do("Create Point Into Variable n (1, 1)"), 0);
  EXPECT_TRUE(HasError(684));
  EXPECT_EQ(Do("Create Point Into Variable nothere (1, 1)"), 0);
  EXPECT_TRUE(HasError(580));
  // Without a target clause the object goes to the front window: there is none here.
  EXPECT_EQ(Do("Create Point (1, 1)"), 0);
  EXPECT_TRUE(HasError(590));
  // A failed statement leaves the variable as it was.
  ASSERT_EQ(Do("Create Point Into Variable o (7, 7)"), 1);
  // The first pair is good and the failure comes with the second, so this shows that o is assigned
  // only once the whole statement has been read: it is still a point, type 5.
  EXPECT_EQ(Do("Create Line Into Variable o (1, 1) \"x\""), 0);
  EXPECT_EQ(Print("ObjectInfo(o, 1)"), "5");
}

TEST_F(CreateStatements, SetStyleAndSetNode) {
  ASSERT_EQ(Do("Set Style Pen (4, 2, 255)"), 1);
  EXPECT_EQ(Print("StyleAttr(CurrentLinePen(), 1)"), "4");
  EXPECT_EQ(Print("StyleAttr(CurrentBorderPen(), 1)"), "4");
  // Pen above set the line and border pens together; LinePen sets only the first, so the border
  // pen still has width 4.
  ASSERT_EQ(Do("Set Style LinePen (6, 2, 255)"), 1);
  EXPECT_EQ(Print("StyleAttr(CurrentLinePen(), 1)"), "6");
  EXPECT_EQ(Print("StyleAttr(CurrentBorderPen(), 1)"), "4");
  ASSERT_EQ(Do("Set Style Brush (7, 255, 0) Symbol (40, 255, 20) Font (\"Arial\", 0, 14, 0)"), 1);
  EXPECT_EQ(Print("StyleAttr(CurrentBrush(), 1)"), "7");
  EXPECT_EQ(Print("StyleAttr(CurrentSymbol(), 1)"), "40");
  EXPECT_EQ(Print("StyleAttr(CurrentFont(), 3)"), "14");
  // New objects start from them.
  ASSERT_EQ(Do("Create Point Into Variable o (1, 1)"), 1);
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 1)"), "40");
  EXPECT_EQ(Do("Set Style"), 0);
  EXPECT_TRUE(HasError(800));
  // A failing clause changes nothing.
  EXPECT_EQ(Do("Set Style Brush (9, 0, 0) Pen (\"x\")"), 0);
  EXPECT_EQ(Print("StyleAttr(CurrentBrush(), 1)"), "7");

  EXPECT_EQ(Do("Set Node Layer None"), 1);
  EXPECT_EQ(Do("Set Node Window 3 Snap All Layer Same"), 1);
  // The distance is a full expression, so the parser must read on past the 1.
  EXPECT_EQ(Do("Set Node Within 1 + 2 Snap All"), 1);
  EXPECT_EQ(Do("Set Node Layer Some"), 0);
}

}  // namespace create_object_statements_test
}  // namespace

namespace {
namespace create_object_statements_test {

using namespace cv;

// Adds nothing to the fixture; it groups the Alter Object tests under a name of their own and
// gives them the same o and the same plane.
class AlterObject : public CreateStatements {};

TEST_F(AlterObject, NodesAddSetRemove) {
  ASSERT_EQ(Do("Create Pline Into Variable o 3 (0, 0) (10, 0) (10, 10)"), 1);
  // Without Position the node goes first.
  ASSERT_EQ(Do("Alter Object o Node Add (-5, -5)"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 21)"), "4");
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 1)"), -5);
  // Position 1, 5 is one past the last of the four nodes, which appends the new one.
  ASSERT_EQ(Do("Alter Object o Node Add Position 1, 5 (20, 20)"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeY(o, 1, 5)"), 20);
  // Clauses work from left to right on the same object. From (-5, -5) (0, 0) (10, 0) (10, 10) (20,
  // 20), Set makes the second node (1, 2) and Remove takes out (10, 0). The old and new third
  // nodes both have x = 10, so it is the count of 4 that proves the removal.
  ASSERT_EQ(Do("Alter Object o Node Set Position 1, 2 (1, 2) Node Remove Position 1, 3"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 21)"), "4");
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 2)"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 3)"), 10);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 3)"), 20);  // the bounds follow

  EXPECT_EQ(Do("Alter Object o Node Set Position 1, 9 (1, 1)"), 0);
  EXPECT_TRUE(HasError(836));
  EXPECT_EQ(Do("Alter Object o Node Remove Position 3, 1"), 0);
  // A polygon that does not exist posts two errors for the one statement, and both must be on the
  // stack.
  EXPECT_TRUE(HasError(847));
  EXPECT_TRUE(HasError(838));
  EXPECT_EQ(Do("Alter Object o Node Move Position 1, 1 (1, 1)"), 0);
  EXPECT_TRUE(HasError(971));

  // A region ring left with too few nodes goes.
  ASSERT_EQ(Do("Create Region Into Variable o 2 3 (0, 0) (10, 0) (10, 10) 3 (20, 20) (30, 20) (30, 30)"), 1);
  // Taking one node from a ring of three leaves two, which cannot enclose anything, so the whole
  // second polygon is dropped and one remains.
  ASSERT_EQ(Do("Alter Object o Node Remove Position 2, 1"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "1");
  // A new polygon is begun one past the last.
  ASSERT_EQ(Do("Alter Object o Node Add Position 2, 1 (50, 50)"), 1);
  // One node is enough to begin a polygon: the least number that Remove enforces is not asked for
  // when adding.
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "2");

  ASSERT_EQ(Do("Create Multipoint Into Variable o 2 (1, 1) (3, 3)"), 1);
  // Inserting at position 2 pushes (3, 3) on to position 3 instead of replacing it.
  ASSERT_EQ(Do("Alter Object o Node Add Position 1, 2 (2, 2)"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 20)"), "3");
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 2)"), 2);
  EXPECT_DOUBLE_EQ(Number("ObjectNodeX(o, 1, 3)"), 3);

  ASSERT_EQ(Do("Create Point Into Variable o (1, 1)"), 1);
  // A point has no node list, so the Node clause does not apply to it at all.
  EXPECT_EQ(Do("Alter Object o Node Add (2, 2)"), 0);
  EXPECT_TRUE(HasError(837));
}

TEST_F(AlterObject, InfoCodes) {
  ASSERT_EQ(Do("Create Rect Into Variable o (0, 0) (10, 10)"), 1);
  ASSERT_EQ(Do("Alter Object o Info 2, MakePen(5, 2, 255) Info 3, MakeBrush(7, 255, -1)"), 1);
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 1)"), "5");
  // The background of -1 has to come back with its sign.
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 3), 3)"), "-1");
  // A known code with a value of the wrong kind gives 827; a code that a rect does not have, such
  // as 6, gives 828.
  EXPECT_EQ(Do("Alter Object o Info 3, MakePen(5, 2, 255)"), 0);
  EXPECT_TRUE(HasError(827));
  EXPECT_EQ(Do("Alter Object o Info 6, 1"), 0);
  EXPECT_TRUE(HasError(828));

  ASSERT_EQ(Do("Create Point Into Variable o (1, 1)"), 1);
  // The same code and pen that a rect takes are refused here, because code 2 of a point is its
  // symbol.
  EXPECT_EQ(Do("Alter Object o Info 2, MakePen(5, 2, 255)"), 0);
  EXPECT_TRUE(HasError(827));
  ASSERT_EQ(Do("Alter Object o Info 2, MakeSymbol(50, 0, 14)"), 1);
  EXPECT_EQ(Print("StyleAttr(ObjectInfo(o, 2), 1)"), "50");

  ASSERT_EQ(Do("Create Text Into Variable o \"Old\" (0, 0) (40, 10)"), 1);
  // Codes have their own meaning for a text: 3 is the string, 5 the justification, 4 the spacing
  // and 6 the label line. Spacing is written as a code and read as a factor, so 1 comes back as
  // 1.5.
  ASSERT_EQ(Do("Alter Object o Info 3, \"New text\" Info 5, 2 Info 4, 1 Info 6, 2"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 3)"), "New text");
  EXPECT_EQ(Print("ObjectInfo(o, 5)"), "2");
  EXPECT_EQ(Print("ObjectInfo(o, 4)"), "1.5");
  EXPECT_EQ(Print("ObjectInfo(o, 6)"), "2");

  ASSERT_EQ(Do("Create Pline Into Variable o 2 (0, 0) (1, 1)"), 1);
  ASSERT_EQ(Do("Alter Object o Info 4, 1"), 1);
  EXPECT_EQ(Print("ObjectInfo(o, 4)"), "T");

  // Parts of a collection: a region part from another object, of the right kind only.
  ASSERT_EQ(Do("Dim c As Object"), 1);
  ASSERT_EQ(Do("Create Collection Into Variable c 0"), 1);
  // MBR turns the line into a rectangle and ConvertToRegion makes that a region, the only kind
  // that slot 8 takes; the plain line below is refused.
  ASSERT_EQ(Do("Alter Object c Info 8, ConvertToRegion(MBR(CreateLine(0, 0, 4, 4)))"), 1);
  EXPECT_EQ(Print("ObjectInfo(c, 11)"), "T");
  EXPECT_EQ(Print("ObjectInfo(ObjectInfo(c, 8), 20)"), "1");
  EXPECT_EQ(Do("Alter Object c Info 8, CreateLine(0, 0, 1, 1)"), 0);
  EXPECT_TRUE(HasError(827));
  EXPECT_EQ(Do("Alter Object c Info 3, MakeBrush(2, 0, 0)"), 0);
  EXPECT_TRUE(HasError(827));

  ASSERT_EQ(Do("Dim n As Integer"), 1);
  EXPECT_EQ(Do("Alter Object n Info 2, 1"), 0);
  EXPECT_TRUE(HasError(684));
}

TEST_F(AlterObject, GeographyCodes) {
  ASSERT_EQ(Do("Create Rect Into Variable o (0, 0) (10, 5)"), 1);
  // A minimum past the maximum moves the whole side, the width kept.
  ASSERT_EQ(Do("Alter Object o Geography 1, 20"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 1)"), 20);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 3)"), 30);
  ASSERT_EQ(Do("Alter Object o Geography 4, 8"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 4)"), 8);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 2)"), 0);

  ASSERT_EQ(Do("Create Point Into Variable o (1, 1)"), 1);
  ASSERT_EQ(Do("Alter Object o Geography 1, 7 Geography 2, 9"), 1);
  EXPECT_DOUBLE_EQ(Number("CentroidX(o)"), 7);
  EXPECT_DOUBLE_EQ(Number("CentroidY(o)"), 9);

  ASSERT_EQ(Do("Create Line Into Variable o (0, 0) (1, 1)"), 1);
  ASSERT_EQ(Do("Alter Object o Geography 4, 6"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 4)"), 6);

  ASSERT_EQ(Do("Create Text Into Variable o \"T\" (0, 0) (10, 2)"), 1);
  // Negative angles take whole turns; the tenths are rounded, then taken within a turn.
  const struct {
    const char *angle;
    // Expected value in tenths of a degree. -90 is -900, plus 3600 gives 2700. 725.55 rounds to
    // 7256, less two turns of 3600 gives 56. 359.96 rounds up to 3600, a full turn, and so becomes
    // 0. 1e300 is accepted and gives 0.
    double tenths;
  } angles[] = {{"-90", 2700}, {"725.55", 56}, {"359.96", 0}, {"-0.04", 0}, {"1e300", 0}, {"3600.04", 0}};
  for (const auto &a : angles) {
    ASSERT_EQ(Do(std::string("Alter Object o Geography 7, ") + a.angle), 1) << a.angle;
    EXPECT_NEAR(Number("ObjectGeography(o, 7)") * 10, a.tenths, 1e-9) << a.angle;
  }

  ASSERT_EQ(Do("Create Arc Into Variable o (0, 0) (10, 10) 0 90"), 1);
  ASSERT_EQ(Do("Alter Object o Geography 6, 180"), 1);
  EXPECT_DOUBLE_EQ(Number("ObjectGeography(o, 6)"), 180);

  ASSERT_EQ(Do("Create RoundRect Into Variable o (0, 0) (10, 10) 1"), 1);
  ASSERT_EQ(Do("Alter Object o Geography 5, 3"), 1);
  EXPECT_NEAR(Number("ObjectGeography(o, 5)"), 3, 1e-6);

  ASSERT_EQ(Do("Create Region Into Variable o 1 4 (0, 0) (10, 0) (10, 10) (0, 10)"), 1);
  // For a region, code 5 is the centroid and takes a point object, not a number. It must lie
  // within the region: (2, 3) is inside the square from 0 to 10, (20, 3) is not.
  ASSERT_EQ(Do("Alter Object o Geography 5, CreatePoint(2, 3)"), 1);
  EXPECT_DOUBLE_EQ(Number("CentroidX(o)"), 2);
  EXPECT_EQ(Do("Alter Object o Geography 5, CreatePoint(20, 3)"), 0);
  EXPECT_TRUE(HasError(830));
  // The bounds of a region follow from its nodes and cannot be set; a polyline refuses the same
  // code below with an error of its own.
  EXPECT_EQ(Do("Alter Object o Geography 1, 3"), 0);
  EXPECT_TRUE(HasError(835));
  EXPECT_EQ(Do("Alter Object o Geography 5, 3"), 0);
  EXPECT_TRUE(HasError(831));

  ASSERT_EQ(Do("Create Pline Into Variable o 2 (0, 0) (1, 1)"), 1);
  EXPECT_EQ(Do("Alter Object o Geography 1, 3"), 0);
  EXPECT_TRUE(HasError(834));
}

TEST_F(AlterObject, AFailingClauseLeavesTheObjectAsItWas) {
  // Each statement's last clause fails after the first ones have changed the object:
  // the object stays as it was before the statement.
  struct Case {
    // looks is an expression printed before and after the failing statement. It covers what the
    // early clauses would have changed, such as both x sides of the rect, which Geography 1, 20
    // would move from 0 and 10 to 20 and 30.
    const char *create, *alter, *looks;
  } const cases[] = {
      {"Create Pline Into Variable o 3 (0, 0) (1, 1) (2, 0)",
       "Alter Object o Node Set Position 1, 1 (9, 9) Info 2, MakePen(5, 2, 3) Info 2, MakeBrush(1, 2, 3)",
       "ObjectNodeX(o, 1, 1) + \" \" + ObjectInfo(o, 2)"},
      {"Create Pline Into Variable o 3 (0, 0) (1, 1) (2, 0)",
       "Alter Object o Node Add (7, 7) Node Remove Position 1, 99",
       "ObjectInfo(o, 21) + \" \" + ObjectNodeX(o, 1, 1)"},
      {"Create Rect Into Variable o (0, 0) (10, 5)",
       "Alter Object o Geography 1, 20 Geography 9, 1",
       "ObjectGeography(o, 1) + \" \" + ObjectGeography(o, 3)"},
      {"Create Text Into Variable o \"Old\" (0, 0) (40, 10)",
       "Alter Object o Info 3, \"New\" Info 2, MakePen(1, 2, 3)",
       "ObjectInfo(o, 3)"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Do(c.create), 1) << c.create;
    const std::string before = Print(c.looks);
    EXPECT_EQ(Do(c.alter), 0) << c.alter;
    EXPECT_EQ(Print(c.looks), before) << c.alter;
  }
  // The same clauses without the failing one change it.
  ASSERT_EQ(Do("Create Pline Into Variable o 3 (0, 0) (1, 1) (2, 0)"), 1);
  ASSERT_EQ(Do("Alter Object o Node Set Position 1, 1 (9, 9) Info 2, MakePen(5, 2, 3)"), 1);
  // Without this check the cases above would also pass if the early clauses never did anything.
  EXPECT_EQ(Print("ObjectNodeX(o, 1, 1) + \" \" + StyleAttr(ObjectInfo(o, 2), 1)"), "9 5");
}

TEST_F(AlterObject, PointsOutsideTheBoundsAreRefused) {
  // The plane's bounds are +-1000000: a coordinate past them is refused as Create refuses
  // it, and the object stays as it was instead of being pulled to the edge.
  struct Case {
    const char *create, *alter, *looks;
  } const cases[] = {
      {"Create Pline Into Variable o 2 (0, 0) (1, 1)", "Alter Object o Node Set Position 1, 2 (2000000, 1)",
       "ObjectNodeX(o, 1, 2)"},
      {"Create Pline Into Variable o 2 (0, 0) (1, 1)", "Alter Object o Node Add Position 1, 3 (5, -3e6)",
       "ObjectInfo(o, 21)"},
      {"Create MultiPoint Into Variable o 2 (0, 0) (1, 1)", "Alter Object o Node Set Position 1, 1 (1e300, 0)",
       "ObjectNodeX(o, 1, 1)"},
      {"Create Point Into Variable o (1, 1)", "Alter Object o Geography 1, 1000001", "CentroidX(o)"},
      {"Create Line Into Variable o (0, 0) (1, 1)", "Alter Object o Geography 4, -1e7", "ObjectGeography(o, 4)"},
      // A minimum set past the maximum moves the maximum by the width, here past the edge.
      {"Create Rect Into Variable o (0, 0) (10, 5)", "Alter Object o Geography 1, 999995",
       "ObjectGeography(o, 1) + \" \" + ObjectGeography(o, 3)"},
      {"Create Arc Into Variable o (0, 0) (10, 10) 0 90", "Alter Object o Geography 3, 5e6", "ObjectGeography(o, 3)"},
      {"Create Text Into Variable o \"T\" (0, 0) (10, 2)", "Alter Object o Geography 5, 4e6", "ObjectGeography(o, 5)"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Do(c.create), 1) << c.create;
    const std::string before = Print(c.looks);
    // The rect case fails on the side that was not written: 999995 is within the bounds, but the
    // kept width of 10 puts the maximum at 1000005.
    EXPECT_EQ(Do(c.alter), 0) << c.alter;
    EXPECT_TRUE(HasError(40400)) << c.alter;
    EXPECT_EQ(Print(c.looks), before) << c.alter;
  }
  // At the edge itself the point is taken.
  ASSERT_EQ(Do("Create Point Into Variable o (1, 1)"), 1);
  ASSERT_EQ(Do("Alter Object o Geography 1, 1000000"), 1);
  EXPECT_NEAR(Number("CentroidX(o)"), 1000000, 1);
}

TEST_F(CreateStatements, RegionInfoTellsTheWayRound) {
  // Clockwise rings on the map are the positive ones, whatever way the system's grid runs.
  for (const char *system : {"Set CoordSys Earth Projection 1, 104", kPlane}) {
    ASSERT_EQ(Do(system), 1);
    ASSERT_EQ(Do("Create Region Into Variable o 1 3 (0, 0) (10, 0) (10, 10)"), 1);
    // With y pointing up, (0, 0) (10, 0) (10, 10) runs counterclockwise and gives F; the same
    // corners in the other order run clockwise and give T.
    EXPECT_EQ(Print("RegionInfo(o, 1, 1)"), "F") << system;
    ASSERT_EQ(Do("Create Region Into Variable o 1 3 (0, 0) (10, 10) (10, 0)"), 1);
    EXPECT_EQ(Print("RegionInfo(o, 1, 1)"), "T") << system;
  }
}

TEST_F(AlterObject, CoordinatesOfAnotherSystemLandInPlace) {
  // An object kept in longitude/latitude, altered while a projected system is current:
  // the coordinate written is in the current system and the node lands there.
  ASSERT_EQ(Do("Set CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(Do("Create Pline Into Variable o 2 (2, 48) (3, 49)"), 1);
  ASSERT_EQ(Do("Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"), 1);
  // Read after the switch, so x and y are the first node's position in meters of the projected
  // system, not degrees.
  const double x = Number("ObjectNodeX(o, 1, 1)"), y = Number("ObjectNodeY(o, 1, 1)");
  // Puts the second node 1000 m from the first along x, at the same y.
  ASSERT_EQ(Do("Alter Object o Node Set Position 1, 2 (" + std::to_string(x + 1000) + ", " + std::to_string(y) + ")"), 1);
  EXPECT_NEAR(Number("ObjectNodeX(o, 1, 2)"), x + 1000, 1.0);
  EXPECT_NEAR(Number("ObjectNodeY(o, 1, 2)"), y, 1.0);
  ASSERT_EQ(Do("Set CoordSys Earth Projection 1, 104"), 1);
  // Back in degrees, the moved node has to lie near latitude 48, like the first one. Its old
  // latitude of 49 would mean the change never reached the stored object.
  EXPECT_NEAR(Number("ObjectNodeY(o, 1, 2)"), 48, 0.01);
}

}  // namespace create_object_statements_test
}  // namespace

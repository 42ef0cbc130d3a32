// The program-control and settings statements run as typed statements.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "statement_support.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/units.h"

namespace {
namespace program_control_test {

using namespace cv;

// Texts the statement window hook received, in order. SetUp empties it, so a test can count its
// own lines from zero.
std::vector<std::string> g_window;
// Holds the flag of the last exit request, not a count; -1 stands for no request. SetUp does not
// reset it, so a test that reads it sets -1 first.
int g_exitRequests = -1;
std::string g_terminated;

// A copy of one posted error that owns its argument text, so it stays valid after the error stack
// is cleared.
struct ErrorEntryText {
  unsigned id;
  std::string arg;
};

// Copies the posted errors in stack order. The loop is bounded by both postCount and
// kErrorEntries, so a count larger than the array cannot lead past its end.
std::vector<ErrorEntryText> Errors() {
  std::vector<ErrorEntryText> out;
  ErrorStack *s = GetErrorStack();
  for (int i = 0; i < s->postCount && i < kErrorEntries; ++i) {
    const ErrorEntry &e = s->entries[i];
    // The argument lies in the stack's shared text at an offset and is read up to its terminating
    // zero. With length 0 the offset is not used and the argument becomes an empty string.
    out.push_back({e.id, e.arg1Length ? std::string(s->text + e.arg1Offset) : ""});
  }
  return out;
}

// Fixture for statements run as typed text. The hooks write into the globals above, and the
// helpers read back the error stack and the variable store, both of which are global and must be
// emptied between tests.
class ProgramControl : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeStatementVariables();
    ClearErrors();
    // Mode 2 leaves the errors on the stack, where FirstError and FirstArg look for them. TearDown
    // sets mode 1 again.
    SetErrorReportMode(2);
    g_window.clear();
    // Hooks not assigned here keep their defaults. In particular no current program is installed,
    // so a Stop run through this setup has nothing to halt.
    ProgramControlHooks hooks;
    hooks.writeStatementWindow = [](const char *text) { g_window.push_back(text); };
    hooks.requestExit = [](int interactive) { g_exitRequests = interactive; };
    hooks.terminateProgram = [](const char *path) {
      g_terminated = path;
      return 1;
    };
    SetProgramControlHooks(hooks);
    *GetSessionFormatSettings() = FormatSettings{};
  }
  // Undoes the global state that SetUp made. Taking the shown messages also discards them, so they
  // do not turn up in the next test. Units, the token source and the run state are not covered: a
  // test that changes them restores them itself.
  void TearDown() override {
    FreeStatementVariables();
    SetProgramControlHooks(ProgramControlHooks{});
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
  // Runs statements with the errors kept on the stack.
  unsigned FirstError() {
    // Looks at entry 0 and gives 0 for an empty stack. Tests call it after several failing runs in
    // a row without clearing, so they rely on RunFresh starting with an empty stack.
    std::vector<ErrorEntryText> e = Errors();
    return e.empty() ? 0 : e[0].id;
  }
  std::string FirstArg() {
    std::vector<ErrorEntryText> e = Errors();
    return e.empty() ? "" : e[0].arg;
  }
  // Finds the variable by name on each call and gives null for an unknown one. Do not keep the
  // pointer across statements that declare or remove variables: a removal can move another
  // variable's value into the slot.
  const Value *Var(const char *name) {
    std::uint16_t index = 0;
    if (!LookupVariable(name, &index)) return nullptr;
    return &StatementVariableValues()[index];
  }
};

TEST_F(ProgramControl, DimDeclaresEveryType) {
  struct Case {
    const char *type;
    unsigned tag;
  } cases[] = {
      {"Integer", kTagInteger}, {"SmallInt", kTagSmallInt}, {"LargeInt", kTagLargeInt},
      {"Float", kTagFloat},     {"Decimal", kTagDecimal},   {"Date", kTagDate},
      {"Time", kTagTime},       {"DateTime", kTagDateTime}, {"Logical", kTagLogical},
      {"String", kTagChar},     {"Alias", kTagAlias},       {"Object", kTagObject},
      {"Pen", kTagPen},         {"Brush", kTagBrush},       {"Symbol", kTagSymbol},
      {"Font", kTagFont},
  };
  int i = 0;
  for (const Case &c : cases) {
    std::string name = "v" + std::to_string(i++);
    // The variables of earlier rounds stay declared, because RunFresh does not empty the store.
    // That is why each round needs its own name, v0 to v15, and why the count after the loop is
    // 16.
    ASSERT_EQ(cvtest::RunFresh("Dim " + name + " As " + c.type), 1) << c.type;
    const Value *v = Var(name.c_str());
    ASSERT_NE(v, nullptr) << c.type;
    EXPECT_EQ(v->tag, c.tag) << c.type;
  }
  EXPECT_EQ(StatementVariableCount(), 16);
}

TEST_F(ProgramControl, DimListsAndFixedStrings) {
  ASSERT_EQ(cvtest::RunFresh("Dim a As Integer, b As String * 10"), 1);
  // Declared as b and looked up as B: names match ignoring case.
  const Value *b = Var("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->tag, kTagFixedChar);
  EXPECT_EQ(b->u.fixed.width, 10);
  ASSERT_EQ(cvtest::RunFresh("b = \"abc\""), 1);
  // A fixed string is padded to its width: three letters and seven blanks make the 10 characters.
  EXPECT_STREQ(GetValueString(Var("b")), "abc       ");
  // Several names may share one type.
  ASSERT_EQ(cvtest::RunFresh("Dim x, y As Float, z As Logical"), 1);
  ASSERT_NE(Var("x"), nullptr);
  EXPECT_EQ(Var("x")->tag, kTagFloat);
  EXPECT_EQ(Var("y")->tag, kTagFloat);
  EXPECT_EQ(Var("z")->tag, kTagLogical);
  EXPECT_EQ(cvtest::RunFresh("Dim p, x As Float"), 0);  // x exists: nothing is declared
  EXPECT_EQ(FirstError(), kMsgVariableTwice);
  EXPECT_EQ(Var("p"), nullptr);
  // A name repeated inside one list counts as a duplicate too, ignoring case, and the first r is
  // not declared either.
  EXPECT_EQ(cvtest::RunFresh("Dim r, R As Float"), 0);
  EXPECT_EQ(Var("r"), nullptr);
  EXPECT_EQ(cvtest::RunFresh("Dim q, As Float"), 0);
}

TEST_F(ProgramControl, DimErrors) {
  struct Case {
    const char *text;
    unsigned message;
    const char *arg;
  } cases[] = {
      {"Dim a As Integer", kMsgVariableTwice, "a"},
      {"Dim A As Float", kMsgVariableTwice, "A"},
      {"Dim c(3) As Integer", kMsgUnexpectedWord, "("},
      {"Dim s As String * 40000", kMsgNumericOverflow, ""},
      {"Dim w As Widget", kMsgWrongValueType, ""},
  };
  ASSERT_EQ(cvtest::RunFresh("Dim a As Integer"), 1);
  // All cases run against the one variable declared above. The argument of the duplicate error is
  // the name as typed in the failing statement, so the second case reports "A" although the
  // variable was declared as "a".
  for (const Case &c : cases) {
    EXPECT_EQ(cvtest::RunFresh(c.text), 0) << c.text;
    EXPECT_EQ(FirstError(), c.message) << c.text;
    EXPECT_EQ(FirstArg(), c.arg) << c.text;
  }
  EXPECT_EQ(StatementVariableCount(), 1);  // nothing half-declared
}

TEST_F(ProgramControl, AssignmentsConvertToTheVariablesType) {
  ASSERT_EQ(cvtest::RunFresh("Dim i As Integer, f As Float, t As String, l As Logical"), 1);
  // Each line converts to the type on its left: the text "42" becomes 42, 42 / 8 gives 5.25 with
  // no integer division although i is an Integer, 5 + 2 becomes the text "7", and 42 > 40 gives 1.
  ASSERT_EQ(cvtest::RunFresh("i = \"42\"\nf = i / 8\nt = 5 + 2\nl = i > 40"), 1);
  EXPECT_EQ(Var("i")->u.integer, 42);
  EXPECT_DOUBLE_EQ(Var("f")->u.number, 5.25);
  EXPECT_STREQ(GetValueString(Var("t")), "7");
  EXPECT_EQ(Var("l")->u.logical, 1);
  // An unknown name followed by "=" is not a variable.
  EXPECT_EQ(cvtest::RunFresh("nothing = 1"), 0);
  EXPECT_EQ(FirstError(), kMsgUnknownVariable);
  // A failing expression leaves the variable as it was.
  EXPECT_EQ(cvtest::RunFresh("i = 1 +"), 0);
  // The value is stored after the whole expression has succeeded, so the 1 that was already read
  // does not reach i.
  EXPECT_EQ(Var("i")->u.integer, 42);
}

// A value the variable's type cannot hold fails the assignment and leaves the variable as
// it was, whatever the type.
TEST_F(ProgramControl, AFailedConversionLeavesTheVariableAsItWas) {
  ASSERT_EQ(cvtest::RunFresh("Dim i As Integer, s As SmallInt, f As Float, d As Date, x As LargeInt"), 1);
  ASSERT_EQ(cvtest::RunFresh("i = 12\ns = 7\nf = 2.5\nd = \"20240229\"\nx = 5"), 1);
  const struct {
    const char *assignment;
    unsigned error;
  } cases[] = {
      {"i = 3000000000", kMsgNumericOverflow},
      {"s = 40000", kMsgNumericOverflow},
      {"f = \"1e400\"", kMsgBadConversion},
      {"d = \"2/30/2024\"", kMsgBadConversion},
      {"x = 1e30", kMsgNumericOverflow},
  };
  // The values fail for different reasons: 3000000000 is above 2147483647, the largest 32-bit
  // integer, 40000 is above the 16-bit limit of 32767, 1e400 is beyond a double, February has no
  // day 30, and 1e30 does not fit 64 bits.
  for (const auto &c : cases) {
    EXPECT_EQ(cvtest::RunFresh(c.assignment), 0) << c.assignment;
    EXPECT_EQ(FirstError(), c.error) << c.assignment;
  }
  EXPECT_EQ(Var("i")->u.integer, 12);
  EXPECT_EQ(Var("s")->u.smallInt, 7);
  EXPECT_DOUBLE_EQ(Var("f")->u.number, 2.5);
  // Day 29 is from 20240229, a leap day, so the refused 2/30/2024 changed nothing.
  EXPECT_EQ(Var("d")->u.date.day, 29);
  EXPECT_EQ(Var("x")->u.largeInt, 5);
}

TEST_F(ProgramControl, UndimMovesTheLastVariable) {
  ASSERT_EQ(cvtest::RunFresh("Dim first As Integer, second As String, third As Float"), 1);
  ASSERT_EQ(cvtest::RunFresh("first = 1\nsecond = \"two\"\nthird = 3.5"), 1);
  // Removing slot 0 of three fills the hole with the last variable: third goes from index 2 to 0,
  // while second stays at 1. Removal therefore does not keep the order of declaration.
  ASSERT_EQ(cvtest::RunFresh("Undim first"), 1);
  EXPECT_EQ(StatementVariableCount(), 2);
  // Starts at a value that is not expected, so a lookup that failed to write the index could not
  // pass for slot 0.
  std::uint16_t index = 9;
  ASSERT_TRUE(LookupVariable("third", &index));
  EXPECT_EQ(index, 0);
  EXPECT_DOUBLE_EQ(Var("third")->u.number, 3.5);
  EXPECT_STREQ(GetValueString(Var("second")), "two");
  EXPECT_EQ(Var("first"), nullptr);
  EXPECT_EQ(cvtest::RunFresh("Undim first"), 0);
  EXPECT_EQ(FirstError(), kMsgUnknownVariable);
  EXPECT_EQ(FirstArg(), "first");
  ASSERT_EQ(cvtest::RunFresh("Undim second\nUndim third"), 1);
  EXPECT_EQ(StatementVariableCount(), 0);
}

// Many variables: finding a name does not compare it with every other (20,000 Dim
// statements ran for minutes), and names are still found ignoring case, also accented
// letters, after variables were removed and the last ones moved into their slots.
TEST_F(ProgramControl, ManyVariablesAreFoundByName) {
  const int count = 20000;
  std::string text;
  // All declarations go into one text and run in a single call, so the test exercises the name
  // lookup and not the start of 20,000 runs.
  for (int i = 0; i < count; ++i) text += "Dim Var" + std::to_string(i) + " As Integer\n";
  ASSERT_EQ(cvtest::RunFresh(text), 1);
  ASSERT_EQ(StatementVariableCount(), count);
  // The bytes C9 and E9 are the capital and small e with acute accent in WindowsLatin1. The name
  // is declared with one mix of cases and assigned with the opposite one, and it takes slot 20000,
  // the last.
  ASSERT_EQ(cvtest::RunFresh("Dim \xc9t\xe9 As Integer\n\xe9T\xc9 = 77\nvar19999 = 5\nVAR0 = 4"), 1);
  EXPECT_EQ(Var("\xc9T\xc9")->u.integer, 77);
  EXPECT_EQ(Var("Var19999")->u.integer, 5);
  std::uint16_t index = 0;
  ASSERT_TRUE(LookupVariable("var0", &index));
  EXPECT_EQ(index, 0);
  // The last (\xc9t\xe9) moves into slot 0, then Var19999 into slot 1.
  ASSERT_EQ(cvtest::RunFresh("Undim var0\nUndim VAR1"), 1);
  ASSERT_TRUE(LookupVariable("\xe9t\xe9", &index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Var("\xe9t\xe9")->u.integer, 77);
  ASSERT_TRUE(LookupVariable("var19999", &index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Var("var19999")->u.integer, 5);
  EXPECT_EQ(Var("Var0"), nullptr);
  EXPECT_EQ(Var("Var1"), nullptr);
  EXPECT_EQ(cvtest::RunFresh("Dim VAR2 As Float"), 0);  // still declared
  EXPECT_EQ(FirstError(), kMsgVariableTwice);
  // Near names are other names.
  EXPECT_EQ(Var("Var2 "), nullptr);
  EXPECT_EQ(Var("Var20000"), nullptr);
  EXPECT_EQ(Var("Vr2"), nullptr);
  // 20,000 names plus the accented one, less the two removed, leaves 19,999. The refused Dim added
  // nothing.
  EXPECT_EQ(StatementVariableCount(), count - 1);
}

TEST_F(ProgramControl, RemovingVariablesKeepsTheStoreDense) {
  ASSERT_EQ(cvtest::RunFresh("Dim a As String, b As String, c As Integer"), 1);
  ASSERT_EQ(cvtest::RunFresh("a = \"alpha\"\nb = \"beta\"\nc = 7"), 1);
  EXPECT_EQ(RemoveStatementVariable(3), 0);   // past the end: nothing changes
  EXPECT_EQ(StatementVariableCount(), 3);
  // The last one goes without moving anything.
  ASSERT_EQ(RemoveStatementVariable(2), 1);
  EXPECT_EQ(Var("c"), nullptr);
  EXPECT_STREQ(GetValueString(Var("b")), "beta");
  // A moved String keeps its own text block (a double free or a leak shows under ASan).
  ASSERT_EQ(RemoveStatementVariable(0), 1);
  std::uint16_t index = 9;
  ASSERT_TRUE(LookupVariable("b", &index));
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(GetValueString(Var("b")), "beta");
  ASSERT_EQ(RemoveStatementVariable(0), 1);
  EXPECT_EQ(StatementVariableCount(), 0);
  // An empty store has no value array at all. Code that uses the array must first have an index
  // from a successful lookup, as Var does.
  EXPECT_EQ(StatementVariableValues(), nullptr);
  // The emptied store takes declarations again.
  ASSERT_EQ(cvtest::RunFresh("Dim d As Integer\nd = 5"), 1);
  EXPECT_EQ(Var("d")->u.integer, 5);
}

TEST_F(ProgramControl, ReDimOnlyInPrograms) {
  EXPECT_EQ(cvtest::RunFresh("ReDim a(3)"), 0);
  EXPECT_EQ(FirstError(), kMsgProgramOnly);
}

TEST_F(ProgramControl, ErrorStatement) {
  // An Error statement returns 0 in each case here, since raising an error is its result. 599 is
  // posted under its own number, whereas 9999 and 0 are refused with kMsgErrorNumber, which for
  // 9999 carries the refused number.
  EXPECT_EQ(cvtest::RunFresh("Error 9999"), 0);
  EXPECT_EQ(FirstError(), kMsgErrorNumber);
  EXPECT_EQ(FirstArg(), "9999");
  EXPECT_EQ(cvtest::RunFresh("Error 599"), 0);
  EXPECT_EQ(FirstError(), 599u);
  EXPECT_EQ(cvtest::RunFresh("Error 0"), 0);
  EXPECT_EQ(FirstError(), kMsgErrorNumber);
}

TEST_F(ProgramControl, DateWindowAndDrag) {
  ASSERT_EQ(cvtest::RunFresh("Set Date Window 50"), 1);
  EXPECT_EQ(GetFormatSettingsInForce()->dateWindow, 50);
  // 100 is outside the range and is refused, not cut to the nearest allowed value, so 50 stays in
  // force.
  EXPECT_EQ(cvtest::RunFresh("Set Date Window 100"), 0);
  EXPECT_EQ(FirstError(), kMsgDateWindowRange);
  EXPECT_EQ(GetFormatSettingsInForce()->dateWindow, 50);
  ASSERT_EQ(cvtest::RunFresh("Set Date Window Off"), 1);
  EXPECT_EQ(GetFormatSettingsInForce()->dateWindow, kDateWindowOff);
  EXPECT_EQ(cvtest::RunFresh("Set Date Format 3"), 0);
  EXPECT_EQ(FirstError(), kMsgUnexpectedWord);

  // The threshold is kept in hundredths and held between 0 and 200: 0.25 is stored as 25, 5 would
  // be 500 and becomes 200, and -1 becomes 0. Unlike the date window, a value out of range is no
  // error.
  ASSERT_EQ(cvtest::RunFresh("Set Drag Threshold 5"), 1);
  EXPECT_EQ(GetDragThreshold(), 200);
  ASSERT_EQ(cvtest::RunFresh("Set Drag Threshold -1"), 1);
  EXPECT_EQ(GetDragThreshold(), 0);
  ASSERT_EQ(cvtest::RunFresh("Set Drag Threshold 0.25"), 1);
  EXPECT_EQ(GetDragThreshold(), 25);
}

TEST_F(ProgramControl, Formats) {
  ASSERT_EQ(cvtest::RunFresh("Set Format Date \"us\""), 1);
  EXPECT_EQ(GetFormatSettingsInForce()->dateFormat, 1);
  // Blanks at the end of the format text do not matter, just as the case of "us" did not above.
  ASSERT_EQ(cvtest::RunFresh("Set Format Number \"9,999.9  \""), 1);
  EXPECT_EQ(GetFormatSettingsInForce()->numberFormat, 1);
  ASSERT_EQ(cvtest::RunFresh("Set Format Number \"Local\""), 1);
  EXPECT_EQ(GetFormatSettingsInForce()->numberFormat, 0);
  EXPECT_EQ(cvtest::RunFresh("Set Format Number \"9.999,9\""), 0);
  EXPECT_EQ(FirstError(), kMsgUnknownNumberFormat);
  EXPECT_EQ(FirstArg(), "9.999,9");
  EXPECT_EQ(cvtest::RunFresh("Set Format Date \"UK\""), 0);
  EXPECT_EQ(FirstError(), kMsgBadDateFormat);
  EXPECT_EQ(cvtest::RunFresh("Set Format Time \"x\""), 0);
  EXPECT_EQ(FirstError(), kMsgBadFormatWord);
  // Still the 1 set by "us" at the start: neither the refused date format nor the statements after
  // it touched it.
  EXPECT_EQ(GetFormatSettingsInForce()->dateFormat, 1);
}

TEST_F(ProgramControl, UnitsAndCoordSys) {
  ASSERT_EQ(cvtest::RunFresh("Set Distance Units \"km\""), 1);
  EXPECT_EQ(GetUnitsInForce(kUnitKindDistance), kUnitKilometer);
  ASSERT_EQ(cvtest::RunFresh("Set Area Units \"hectare\""), 1);
  EXPECT_EQ(GetUnitsInForce(kUnitKindArea), kUnitHectare);
  ASSERT_EQ(cvtest::RunFresh("Set Paper Units \"cm\""), 1);
  EXPECT_EQ(GetUnitsInForce(kUnitKindPaper), kUnitCentimeter);
  // "km" is a known unit but one of distance, so the area setting refuses it and stays at
  // hectares.
  EXPECT_EQ(cvtest::RunFresh("Set Area Units \"km\""), 0);
  EXPECT_EQ(FirstError(), kMsgNotAreaUnit);
  EXPECT_EQ(GetUnitsInForce(kUnitKindArea), kUnitHectare);
  EXPECT_EQ(cvtest::RunFresh("Set Distance \"km\""), 0);
  // Neither SetUp nor TearDown touches the units, so without this line later tests in the same
  // process would start with the kilometers, hectares and centimeters set above.
  cvtest::RunFresh("Set Distance Units \"mi\"\nSet Area Units \"sq mi\"\nSet Paper Units \"in\"");

  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"), 1);
  CoordSys cs{};
  ASSERT_EQ(GetSessionCoordSys(&cs), 1);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjTransverseMercator);
  // The same projection number as before, but with its list ended after the second value, so the
  // parameters this projection needs are absent.
  EXPECT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 8, 104"), 0);
  EXPECT_EQ(FirstError(), kMsgTooFewProjectionValues);
}

TEST_F(ProgramControl, EngineVersionsAndEvents) {
  EXPECT_EQ(cvtest::RunFresh("Set Buffer Spherical Version 950"), 1);
  EXPECT_EQ(cvtest::RunFresh("Set Buffer Version 950"), 1);
  EXPECT_EQ(cvtest::RunFresh("Set Buffer Flat 2"), 0);
  EXPECT_EQ(FirstError(), kMsgUnknownWordAfter);
  EXPECT_EQ(cvtest::RunFresh("Set Combine Version 950"), 1);
  EXPECT_EQ(GetCombineVersion(), 950);
  EXPECT_EQ(cvtest::RunFresh("Set Event Processing Off"), 1);
  EXPECT_EQ(cvtest::RunFresh("Set Event Handling Off"), 0);
  // Sets a known reply first, so that the check after Event Pass shows that the statement
  // succeeded without changing it.
  SetEventReply(0);
  EXPECT_EQ(cvtest::RunFresh("Event Pass"), 1);
  EXPECT_EQ(GetEventReply(), 0);  // only inside a program handler
  EXPECT_EQ(cvtest::RunFresh("Event Loudly"), 0);
  EXPECT_EQ(FirstError(), kMsgBadEventWord);
  EXPECT_EQ(FirstArg(), "Loudly");
}

TEST_F(ProgramControl, BeepRandomizeEndTerminate) {
  // The beep counter runs on across tests, so it is compared with its value at the start instead
  // of with a fixed number.
  int beeps = GetBeepCount();
  ASSERT_EQ(cvtest::RunFresh("Beep"), 1);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  ASSERT_EQ(cvtest::RunFresh("Randomize With 5"), 1);
  EXPECT_EQ(GetRandomSeed(), 5);
  ASSERT_EQ(cvtest::RunFresh("Randomize With -123456789"), 1);
  // The seed loses its sign and keeps its last eight digits: 123456789 less 100000000 is 23456789.
  EXPECT_EQ(GetRandomSeed(), 23456789);
  ASSERT_EQ(cvtest::RunFresh("Randomize"), 1);

  g_exitRequests = -1;
  ASSERT_EQ(cvtest::RunFresh("End Corvane Interactive"), 1);
  EXPECT_EQ(g_exitRequests, 1);
  EXPECT_EQ(cvtest::RunFresh("End Program"), 0);
  ASSERT_EQ(cvtest::RunFresh("Terminate Application \"tools.lxx\""), 1);
  EXPECT_EQ(g_terminated, "tools.lxx");
  EXPECT_EQ(cvtest::RunFresh("Reproject a, b From \"x\""), 1);
  EXPECT_EQ(cvtest::RunFresh("cvdebug Map Styles"), 1);
}

TEST_F(ProgramControl, HaltedProgramStatementsWithoutAProgram) {
  ASSERT_EQ(cvtest::RunFresh("? Dim"), 1);
  ASSERT_EQ(g_window.size(), 1u);
  EXPECT_EQ(g_window[0], LoadResString(kMsgNoHaltedProgram));
  EXPECT_EQ(cvtest::RunFresh("Continue"), 1);
  EXPECT_EQ(cvtest::RunFresh("Stop"), 1);  // typed, there is nothing to stop
  EXPECT_EQ(GetHaltedProgram(), nullptr);
}

// With no stopped program, ? says so and succeeds without reading what follows it, so
// any operand is accepted and the next statement still runs.
TEST_F(ProgramControl, QuestionWithoutAStoppedProgramReadsNothing) {
  for (const char *operand : {"1+2", "Dim", "Global", "x", "", "\"text\" (", "Dim y As Integer"}) {
    g_window.clear();
    int beeps = GetBeepCount();
    // The Beep on the next line shows how far ? skips: to the end of its own statement and no
    // further, even after an operand such as an unclosed parenthesis.
    std::string text = std::string("? ") + operand + "\nBeep";
    EXPECT_EQ(cvtest::RunFresh(text), 1) << text << " " << FirstError();
    ASSERT_EQ(g_window.size(), 1u) << text;
    EXPECT_EQ(g_window[0], LoadResString(kMsgNoHaltedProgram));
    EXPECT_EQ(GetBeepCount(), beeps + 1) << text;
  }
  EXPECT_EQ(Var("y"), nullptr);  // the words after ? were not run as a statement
}

// Statements whose subsystem is not part of the build (no hook installed) fail and say
// so; they never report success for nothing. A menu command says which command.
TEST_F(ProgramControl, StatementsOfMissingSubsystemsFail) {
  // Replaces the hooks SetUp installed with empty ones, so the statements below find nothing to
  // call. A menu command given by number has its own error; one given by ID gets the general one.
  SetProgramControlHooks(ProgramControlHooks{});
  const struct {
    const char *text;
    unsigned error;
  } cases[] = {{"Terminate Application \"tools.lxx\"", kMsgStatementNotAvailable},
               {"Run Menu Command 102", kMsgMenuCommandNotAvailable},
               {"Run Menu Command ID \"MyCommand\"", kMsgStatementNotAvailable},
               {"End Corvane", kMsgStatementNotAvailable},
               {"End Corvane Interactive", kMsgStatementNotAvailable}};
  for (const auto &c : cases) {
    EXPECT_EQ(cvtest::RunFresh(c.text), 0) << c.text;
    EXPECT_EQ(FirstError(), c.error) << c.text;
  }
}

// The engine switches know one version: any other number is refused with 851 and the
// switch keeps its value.
TEST_F(ProgramControl, EngineVersionsOtherThanTheOneBuiltAreRefused) {
  for (const char *text : {"Set Combine Version 3", "Set Combine Version 951",
                           "Set Buffer Version 900", "Set Buffer Spherical Version 0"}) {
    EXPECT_EQ(cvtest::RunFresh(text), 0) << text;
    EXPECT_EQ(FirstError(), kMsgUnknownWordAfter) << text;
  }
  EXPECT_EQ(GetCombineVersion(), 950);
  // The buffer version is kept in two separate switches, and both must have held their value
  // through the refusals.
  EXPECT_EQ(GetBufferVersion(0), 950);
  EXPECT_EQ(GetBufferVersion(1), 950);
  EXPECT_EQ(cvtest::RunFresh("Set Combine Version 950"), 1);
}

// A command that runs itself stops at a fixed depth with a message instead of running
// the stack out; commands nested a few levels run as before.
TEST_F(ProgramControl, RunCommandNestingHasALimit) {
  // The variable s holds the very command that runs s, so each level starts another one and only
  // the depth limit ends it.
  ASSERT_EQ(cvtest::RunFresh("Dim s As String\ns = \"Run Command s\""), 1);
  EXPECT_EQ(cvtest::RunFresh("Run Command s"), 0);
  EXPECT_EQ(FirstError(), kMsgRunCommandTooDeep);
  // Quotes are doubled once for each level of nesting, so they run 1, 2, 4 on the way in, and the
  // seven at the end are 4 + 2 + 1. Each Run Command strips one level, until the third one runs n
  // = 5.
  ASSERT_EQ(cvtest::RunFresh("Dim n As Integer\n"
                "Run Command \"Run Command \"\"Run Command \"\"\"\"n = 5\"\"\"\"\"\"\""),
            1);
  EXPECT_EQ(Var("n")->u.integer, 5);
  // The depth is counted afresh after a failure.
  EXPECT_EQ(cvtest::RunFresh("Run Command \"n = 6\""), 1);
  EXPECT_EQ(Var("n")->u.integer, 6);
}

TEST_F(ProgramControl, RunCommandReportsInnerErrorsOnce) {
  // Mode 1 shows errors as messages, which is what this test counts. The messages left from before
  // are taken first so that they are not counted.
  SetErrorReportMode(1);
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunStatementText("Run Command \"Error 9999\"", 1), 0);
  std::string shown = cvtest::TakeShownMessages();
  std::size_t first = shown.find("9999");
  ASSERT_NE(first, std::string::npos) << shown;
  // The search resumes four characters on, just past the "9999" already found. A second hit would
  // mean that the inner and the outer statement had both reported the same error.
  EXPECT_EQ(shown.find("9999", first + 4), std::string::npos) << shown;
  ClearErrors();
  ASSERT_EQ(cvtest::RunFresh("Dim n As Integer\nRun Command \"n = 6 * 7\""), 1);
  EXPECT_EQ(Var("n")->u.integer, 42);
  EXPECT_EQ(cvtest::RunFresh("Run Sideways"), 0);
  EXPECT_EQ(FirstError(), kMsgUnknownWordAfter);
}

// A stand-alone token stream plays the running program. The read position is global, so a second
// run of the statements goes on where the first one stopped; that is how Continue reaches the
// rest.
std::vector<Token> g_stream;
std::size_t g_streamPos = 0;
// Only the address is used, as the handle of the program; the number in it has no effect.
int g_program = 7;
int g_continued = 0;

// Hands the interpreter one token per call by copying it into the shared token record. At the end
// of the stream it clears the current-token flag and leaves the record as it was.
void StreamToken() {
  if (g_streamPos >= g_stream.size()) {
    SetHasCurrentToken(0);
    return;
  }
  *TokenRecord() = g_stream[g_streamPos++];
  SetHasCurrentToken(1);
}

// Builds a keyword token; the keyword's id travels in the integer field, and the other fields are
// zero.
Token Keyword(unsigned id) {
  Token t{};
  t.tag = kTokenKeyword;
  t.u.integer = static_cast<std::int32_t>(id);
  return t;
}

// Stop halts the running program where it is; a typed Continue runs the rest.
TEST_F(ProgramControl, StopAndContinueARunningProgram) {
  // Starts from the hooks SetUp installed, so the window text is still captured, and adds those
  // for a running program.
  ProgramControlHooks hooks = GetProgramControlHooks();
  hooks.currentProgram = []() -> void * { return &g_program; };
  hooks.haltProgram = [](void *, char *source, int size, long *line) {
    std::snprintf(source, static_cast<std::size_t>(size), "%s", "tool.lx");
    *line = 12;
  };
  // The runtime's Continue runs the program on itself.
  hooks.continueProgram = [](void *program) {
    // Counts a call only when it got the same handle that was halted, so the check for 1 below
    // covers the number of calls and the argument together.
    g_continued += program == &g_program;
    return RunStatements(nullptr, 0, 0, nullptr);
  };
  SetProgramControlHooks(hooks);
  SetProgramTokenSource(StreamToken);
  g_stream = {Keyword(kKwStop), Keyword(kKwEndOfStatement), Keyword(kKwBeep),
              Keyword(kKwEndOfStatement)};
  g_streamPos = 0;
  int beeps = GetBeepCount();
  // With no text given, the statements come from the token source. A halt is no failure: the run
  // returns 1 although two tokens are still unread.
  ASSERT_EQ(RunStatements(nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(GetBeepCount(), beeps + 1);  // the beep of Stop; the program's Beep waits
  EXPECT_EQ(GetHaltedProgram(), &g_program);
  ASSERT_EQ(g_window.size(), 1u);
  EXPECT_NE(g_window[0].find("tool.lx"), std::string::npos);
  EXPECT_NE(g_window[0].find("12"), std::string::npos);

  g_continued = 0;
  ASSERT_EQ(cvtest::RunFresh("Continue"), 1);
  EXPECT_EQ(g_continued, 1);
  EXPECT_EQ(GetBeepCount(), beeps + 2);  // the rest of the program ran
  EXPECT_EQ(GetHaltedProgram(), nullptr);
  // The token source and the run state outlive this test unless they are set back here, as
  // TearDown does not reset them.
  SetProgramTokenSource(nullptr);
  SetProgramRunState(kProgramMayGoOn);
}

// The programs Run Program starts are children of this process: waits for them to end
// until the file is there (false when no child is left and the file is not there).
bool WaitForFile(const std::string &path) {
  // Waits for any child to end, then looks again, so there is no polling. When waitpid fails
  // because no child is left, one last look decides the result.
  while (access(path.c_str(), F_OK) != 0) {
    int status = 0;
    if (waitpid(-1, &status, 0) < 0) return access(path.c_str(), F_OK) == 0;
  }
  return true;
}

// The command text is split into words and started without a shell: shell syntax in
// it is never interpreted.
TEST_F(ProgramControl, RunProgramUsesNoShell) {
  std::string dir = cvtest::TempDir() + "/spawn";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  // The text splits into four words: touch, the path ending in "a;touch", the path ending in "b",
  // and the quoted path with its blank kept. One touch command thus creates a file named
  // "a;touch"; a shell would have ended the command at the semicolon and created "a" instead.
  std::string statement = "Run Program \"touch " + dir + "/a;touch " + dir + "/b " +
                          "\"\"" + dir + "/with blank\"\"\"";
  ASSERT_EQ(cvtest::RunFresh(statement), 1);
  EXPECT_TRUE(WaitForFile(dir + "/with blank"));
  EXPECT_TRUE(WaitForFile(dir + "/a;touch"));
  // Checked after both waits, when the touch command has had its effect, so the absence of "a" is
  // not a matter of timing.
  EXPECT_NE(access((dir + "/a").c_str(), F_OK), 0);

  // A program that cannot be found makes the statement itself fail, and an empty command gives the
  // same error.
  EXPECT_EQ(cvtest::RunFresh("Run Program \"no-such-program-here --help\""), 0);
  EXPECT_EQ(FirstError(), kMsgRunProgramFailed);
  EXPECT_EQ(cvtest::RunFresh("Run Program \"\""), 0);
  EXPECT_EQ(FirstError(), kMsgRunProgramFailed);
}

}  // namespace program_control_test
}  // namespace

// The evaluator: comparisons and logic, Any/All lists, variables, failures that empty
// the stack, and nested evaluations that leave the outer stack intact.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/expressions/name_binding.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

// Runs compiled expression codes through EvaluateExpression and checks the success flag, the
// result's tag and payload, and the error ids left behind. Most tests go through Eval, which
// compiles a text, evaluates it and frees the code; others build the bytes by hand, or keep one
// compiled code and change the variables it reads between evaluations. The compiler hook, the
// error stack and the statement variables are shared by the tests, so the fixture sets up the
// first two and frees the third. A test that swaps another hook or a built-in handler puts it back
// itself.
class ExprEvaluator : public ::testing::Test {
 protected:
  void SetUp() override {
    // ParseExpressionText compiles through the installed hook, so a test that stopped before
    // restoring the hook cannot affect the next one.
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
  void TearDown() override {
    FreeStatementVariables();
    // A level above zero here means that some evaluation, perhaps a failed one, returned without
    // undoing its entry.
    EXPECT_EQ(ExpressionNestingLevel(), 0);
  }
};

// An empty list holds no equal item, so In gives false and Not In gives true. "5 > Any (7, 1)"
// holds through the 1, while "5 > All (7, 1)" fails on the 7. With Escape "!", the "!%" in the
// pattern matches a literal percent sign.
TEST_F(ExprEvaluator, TruthTable) {
  struct Case {
    const char *text;
    bool truth;
  } cases[] = {
      {"1 = 1", true},           {"1 <> 1", false},        {"1 < 2", true},
      {"2 <= 2", true},          {"3 >= 4", false},        {"3 > 2.5", true},
      {"Not 1 = 2", true},    {"1 = 1 And 2 = 3", false},
      {"1 = 2 Or 2 = 2", true},  {"5 Between 1 And 5", true}, {"0 Between 1 And 5", false},
      {"3 In (1, 2, 3)", true},  {"4 In (1, 2, 3)", false}, {"4 Not In (1, 2, 3)", true},
      {"1 In ()", false},        {"1 Not In ()", true},    {"5 > Any (7, 1)", true},
      {"5 > All (7, 1)", false}, {"5 > All (4, 1)", true}, {"\"abc\" Like \"a%\"", true},
      {"\"abc\" Not Like \"a_\"", true}, {"\"a%c\" Like \"a!%c\" Escape \"!\"", true},
      {"(1 = 1) = (2 = 2)", true},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    // Stops at the first text that fails, since a failed evaluation also leaves a Logical and
    // could pass for a false one.
    ASSERT_TRUE(r.compiled && r.ok) << c.text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, kTagLogical) << c.text;
    EXPECT_EQ(r.v.u.logical != 0, c.truth) << c.text;
  }
}

TEST_F(ExprEvaluator, EmptyCodeIsTrue) {
  // The first byte already ends the code, so no operand is ever pushed and the evaluator has to
  // supply the result itself.
  std::uint8_t code[10] = {kOpEnd};
  Value v{};
  EXPECT_TRUE(EvaluateExpression(code, &v));
  EXPECT_EQ(v.tag, kTagLogical);
  EXPECT_EQ(v.u.logical, 1);
  EXPECT_TRUE(IsEmptyExpression(code));
}

// A failed evaluation still fills the result with Logical 0, so code that looks only at the value
// sees false. The return value is what tells a failure from an honest false.
TEST_F(ExprEvaluator, FailuresGiveFalseAndFreeTheStack) {
  struct Case {
    const char *text;
    const char *errors;
  } cases[] = {
      // Or does not short-circuit: the error on the right fails the whole expression.
      {"1 = 1 Or 1 / 0 = 1", "309"},
      // A text and a number cannot be compared: an error, not false.
      {"\"a\" = 1", "906"},
      {"\"abc\" & \"def\" & (1 / 0)", "309"},
      {"Abs(\"x\")", "854 305"},
      {"3 In (\"a\", 2)", "906"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.compiled) << c.text;
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.v.tag, kTagLogical) << c.text;
    EXPECT_EQ(r.v.u.logical, 0) << c.text;
    // The whole list is compared in order, so an extra message fails the test as well as a missing
    // one: the bad argument of Abs must leave exactly 854 and then 305.
    EXPECT_EQ(ErrorIds(), c.errors) << c.text;
  }
}

TEST_F(ExprEvaluator, UnknownOperationByteFailsSilently) {
  std::uint8_t code[10] = {29, kOpEnd};
  Value v{};
  // The return value is the only sign of this failure, unlike the failures above, which each post
  // an id.
  EXPECT_FALSE(EvaluateExpression(code, &v));
  EXPECT_EQ(ErrorIds(), "");
}

TEST_F(ExprEvaluator, StatementVariables) {
  std::uint16_t x = 0, s = 0, pen = 0;
  // The index handed back is the variable's place in the array that StatementVariableValues()
  // returns.
  ASSERT_TRUE(DeclareStatementVariable("x", kTagInteger, &x));
  ASSERT_TRUE(DeclareStatementVariable("s", kTagChar, &s));
  ASSERT_TRUE(DeclareStatementVariable("p", kTagPen, &pen));
  Value v{};
  MakeValue(&v, kTagInteger, 41);
  ASSERT_TRUE(AssignVariableValue(StatementVariableValues(), x, nullptr, 0, kOpStatementVariable, &v));
  MakeValue(&v, kTagChar, "hello");
  ASSERT_TRUE(AssignVariableValue(StatementVariableValues(), s, nullptr, 0, kOpStatementVariable, &v));
  // Frees the text held by v, yet s still reads "hello" below: the variable must not depend on the
  // value it was assigned from.
  FreeValue(&v);

  MemHandle code = ParseExpressionText("x + 1", 0);
  ASSERT_NE(code, nullptr);
  Result r;
  ASSERT_TRUE(EvaluateExpression(static_cast<ExpressionCode *>(code), &r.v));
  // x is an Integer, but the sum of two whole numbers comes back as a LargeInt, so the result is
  // read from largeInt: 41 + 1 = 42.
  EXPECT_EQ(r.v.u.largeInt, 42);
  // The code reads the variable's current value at every evaluation.
  MakeValue(&v, kTagInteger, 1);
  ASSERT_TRUE(AssignVariableValue(StatementVariableValues(), x, nullptr, 235, kOpStatementVariable, &v));
  Result again;
  ASSERT_TRUE(EvaluateExpression(static_cast<ExpressionCode *>(code), &again.v));
  EXPECT_EQ(again.v.u.largeInt, 2);
  ffree2(&code);

  Result text;
  Eval("s & \" world\"", &text);
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(text.Text(), "hello world");

  // A pen variable that holds no pen cannot be read.
  Result unset;
  Eval("p", &unset);
  EXPECT_FALSE(unset.ok);
  EXPECT_EQ(ErrorIds(), "909");
}

// Used only to label a failing pair. The conversion's outcome is ignored, and d starts at 0 in
// case nothing is written.
double NumberOfForMessage(const Value *v) {
  double d = 0;
  ValueToDouble(v, &d);
  return d;
}

// Stores the payload directly, so that -0, NaN and subnormals arrive bit for bit. The four
// whole-number and Logical tags take whole and ignore number; other tags take number. The values
// own no memory, so they can be copied by plain assignment.
Value Plain(unsigned tag, double number, std::int64_t whole = 0) {
  Value v{};
  v.tag = tag;
  switch (tag) {
    case kTagInteger: v.u.integer = static_cast<std::int32_t>(whole); break;
    case kTagSmallInt: v.u.smallInt = static_cast<std::int16_t>(whole); break;
    case kTagLargeInt: v.u.largeInt = whole; break;
    case kTagLogical: v.u.logical = static_cast<std::uint8_t>(whole); break;
    default: v.u.number = number; break;
  }
  return v;
}

// The result of one operator by the general operations the evaluator stands for.
int GeneralResult(std::uint8_t op, const Value *a, const Value *b, Value *out) {
  *out = Value{};
  int order = 0;
  switch (op) {
    case kOpNegate:
      return NegateValue(out, a);
    case kOpNot:
      out->tag = kTagLogical;
      // Any number counts as a truth value: Not 7 gives 0 and Not 0 gives 1.
      out->u.logical = ValueIsNonZero(a) ? 0 : 1;
      return 1;
    case kOpAnd:
    case kOpOr: {
      // Both operands are read before they are combined, matching an evaluator that does not
      // short-circuit.
      const bool x = ValueIsNonZero(a) != 0, y = ValueIsNonZero(b) != 0;
      out->tag = kTagLogical;
      out->u.logical = (op == kOpAnd ? (x && y) : (x || y)) ? 1 : 0;
      return 1;
    }
    case kOpEqual: case kOpNotEqual: case kOpLess: case kOpLessEqual: case kOpGreater:
    case kOpGreaterEqual: {
      if (!CompareValues(a, b, &order, 1)) {
        out->tag = kTagLogical;
        return 0;
      }
      // Only the sign of order matters. For 7 against -7 it is above zero, so "<>", ">" and ">="
      // are true and the other three are false.
      bool truth = op == kOpEqual ? order == 0 : op == kOpNotEqual ? order != 0
                 : op == kOpLess ? order < 0 : op == kOpLessEqual ? order <= 0
                 : op == kOpGreater ? order > 0 : order >= 0;
      out->tag = kTagLogical;
      out->u.logical = truth ? 1 : 0;
      return 1;
    }
    default:
      return ApplyArithmetic(out, op, a, b);
  }
}

// The evaluator runs numbers and Logicals through quick inline steps; each must give
// exactly the general operation's result, message and failure, for every pair of a
// table of values that reaches their edges: integer overflow, division by zero,
// infinities and NaN, -0, subnormals, and numbers close enough for the tolerant
// comparison to call equal.
TEST_F(ExprEvaluator, QuickStepsAgreeWithTheGeneralOperations) {
  const double inf = HUGE_VAL, nan = std::nan("");
  // With 34 values there are 1,156 ordered pairs, and 16 operators make 18,496 evaluations. Order
  // matters for an operator such as integer division, where INT64_MIN by -1 overflows but -1 by
  // INT64_MIN does not.
  const Value values[] = {
      Plain(kTagInteger, 0, 0),           Plain(kTagInteger, 0, 7),
      Plain(kTagInteger, 0, -7),          Plain(kTagInteger, 0, INT32_MAX),
      Plain(kTagInteger, 0, INT32_MIN),   Plain(kTagSmallInt, 0, 3),
      Plain(kTagSmallInt, 0, -32768),     Plain(kTagLargeInt, 0, INT64_MAX),
      Plain(kTagLargeInt, 0, INT64_MIN),  Plain(kTagLargeInt, 0, -1),
      Plain(kTagLargeInt, 0, 2),          Plain(kTagDecimal, 0.0),
      Plain(kTagDecimal, -0.0),           Plain(kTagDecimal, 1.5),
      Plain(kTagDecimal, 0.3),            Plain(kTagDecimal, 0.1 + 0.2),
      Plain(kTagDecimal, 1.0),            Plain(kTagDecimal, 1.0 + 3e-15),
      Plain(kTagDecimal, 1.0 + 5e-15),    Plain(kTagDecimal, 1e300),
      Plain(kTagDecimal, 1e300 * (1 + 4e-16)), Plain(kTagDecimal, 1e308),
      Plain(kTagDecimal, -1e308),         Plain(kTagDecimal, 5e-324),
      Plain(kTagDecimal, 2.2250738585072014e-308), Plain(kTagDecimal, inf),
      Plain(kTagDecimal, nan),            Plain(kTagFloat, 2.5),
      Plain(kTagFloat, -7.5),             Plain(kTagFloat, 1e-310),
      Plain(kTagFloat, 3.0),              Plain(kTagFloat, 9.2233720368547758e18),
      Plain(kTagLogical, 0, 0),           Plain(kTagLogical, 0, 1),
  };
  struct Op {
    const char *text;
    std::uint8_t op;
  } ops[] = {
      {"a + b", kOpAdd},       {"a - b", kOpSubtract},    {"a * b", kOpMultiply},
      {"a / b", kOpDivide},    {"a \\ b", kOpIntDivide},  {"a Mod b", kOpMod},
      {"a = b", kOpEqual},     {"a <> b", kOpNotEqual},   {"a < b", kOpLess},
      {"a <= b", kOpLessEqual}, {"a > b", kOpGreater},    {"a >= b", kOpGreaterEqual},
      {"a And b", kOpAnd},     {"a Or b", kOpOr},         {"-a", kOpNegate},
      {"Not a", kOpNot},
  };
  std::uint16_t ia = 0, ib = 0;
  ASSERT_TRUE(DeclareStatementVariable("a", kTagInteger, &ia));
  ASSERT_TRUE(DeclareStatementVariable("b", kTagInteger, &ib));
  for (const Op &o : ops) {
    MemHandle code = ParseExpressionText(o.text, 0);
    ASSERT_NE(code, nullptr) << o.text;
    for (const Value &a : values) {
      for (const Value &b : values) {
        // Overwrites the whole slot, tag included, although both variables were declared Integer.
        // The compiled code therefore has to choose its step from the tag it finds at each
        // evaluation. For "-a" and "Not a" the value of b plays no part.
        StatementVariableValues()[ia] = a;
        StatementVariableValues()[ib] = b;
        ClearErrors();
        Value got{};
        const int gotOk = EvaluateExpression(static_cast<ExpressionCode *>(code), &got);
        const std::string gotErrors = ErrorIds();
        // Separates the two runs, so each list holds only the messages of its own side.
        ClearErrors();
        Value want{};
        const int wantOk = GeneralResult(o.op, &a, &b, &want);
        const std::string wantErrors = ErrorIds();
        std::string pair = std::string(o.text) + " with a " + std::to_string(a.tag) + ":" +
                           std::to_string(NumberOfForMessage(&a)) + " b " +
                           std::to_string(b.tag) + ":" + std::to_string(NumberOfForMessage(&b));
        ASSERT_EQ(gotOk != 0, wantOk != 0) << pair;
        ASSERT_EQ(gotErrors, wantErrors) << pair;
        if (wantOk) {
          ASSERT_EQ(got.tag, want.tag) << pair;
          // Texts are compared by content, since equal texts need not have equal payload bytes.
          if (want.tag == kTagChar) {  // "+" joins the texts of a Logical and a number
            ASSERT_STREQ(GetValueString(&got), GetValueString(&want)) << pair;
          } else {
            // Comparing bytes tells -0 from 0 and accepts a NaN that matches bit for bit; "=="
            // would do neither. It works only because both results start out zeroed.
            ASSERT_EQ(std::memcmp(got.u.raw, want.u.raw, sizeof got.u.raw), 0) << pair;
          }
        }
        FreeValue(&got);
        FreeValue(&want);
      }
    }
    ffree2(&code);
  }
  StatementVariableValues()[ia] = Value{};
  StatementVariableValues()[ib] = Value{};
}

TEST_F(ExprEvaluator, ProgramVariableOfAnotherProgramFailsSilently) {
  // These must be static, because a lambda without captures can reach current only if it has
  // static storage.
  static int programA = 0, programB = 0;
  static void *current = &programA;
  ProgramVariableHooks hooks;
  hooks.currentProgram = [] { return current; };
  SetProgramVariableHooks(hooks);
  Value globals[2] = {};
  MakeValue(&globals[0], kTagInteger, 5);
  MakeReferenceValue(&globals[1], globals, 0);  // passed by reference to slot 0

  ExpressionBuffer *buffer = new ExpressionBuffer{};
  // Leaves one byte free at the front, so the emitted tokens start at code + 1, which is where
  // both evaluations begin.
  buffer->codeLength = 1;
  ASSERT_TRUE(EmitVariableReference(buffer, kOpGlobalVariable, 1, globals, kAccessValue));
  ASSERT_TRUE(EmitExpressionByte(buffer, kOpEnd));
  Value v{};
  ASSERT_TRUE(EvaluateExpression(buffer->code + 1, &v));
  EXPECT_EQ(v.tag, kTagInteger);  // the reference is followed to its slot
  EXPECT_EQ(v.u.integer, 5);

  current = &programB;
  // Not a byte of the code has changed since the success above; only the current program differs
  // from the one the reference was emitted under.
  EXPECT_FALSE(EvaluateExpression(buffer->code + 1, &v));
  EXPECT_EQ(ErrorIds(), "");
  delete buffer;
  SetProgramVariableHooks(ProgramVariableHooks{});
}

// A handler that evaluates another expression while its own arguments are on the stack.
int EvalNested(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  MemHandle code = ParseExpressionText("(10 + 20) & \"x\"", 0);
  if (!code) return 0;
  Value inner{};
  int ok = EvaluateExpression(static_cast<ExpressionCode *>(code), &inner);
  ffree2(&code);
  if (!ok) return 0;
  // The argument is read before it is freed, because the result goes into the same slot. An
  // argument of 7 leaves 14 there.
  double d = 0;
  ValueToDouble(arg, &d);
  FreeValue(&inner);
  FreeValue(arg);
  SetValueFromDouble(d * 2, kTagFloat, arg);
  return ok;
}

TEST_F(ExprEvaluator, NestedEvaluationLeavesOuterStackIntact) {
  const int row = FindBuiltinRow("Sgn");
  ASSERT_GE(row, 0);
  BuiltinHandler previous = RegisterBuiltinHandler(row, EvalNested);
  Result r;
  // "left" and 1 are waiting on the stack when the handler runs. It turns 3 + 4 = 7 into 14, and 1
  // + 14 * 2 gives the 29 in the text.
  Eval("\"left\" & (1 + Sgn(3 + 4) * 2) & \"right\"", &r);
  // Restored before the assertion, which would leave the test on failure and keep EvalNested
  // installed.
  RegisterBuiltinHandler(row, previous);
  ASSERT_TRUE(r.ok) << ErrorIds();
  EXPECT_EQ(r.Text(), "left29right");
}

TEST_F(ExprEvaluator, ManyValuesOnTheStack) {
  // The deepest stack a 1,500-byte code can build fits the static stack.
  std::string text = "1";
  // Each opening parenthesis holds back the addition before it, so all 181 ones are on the stack
  // before the first sum is made.
  for (int i = 0; i < 180; ++i) text += " + (1";
  for (int i = 0; i < 180; ++i) text += ")";
  Result r;
  Eval(text.c_str(), &r);
  ASSERT_TRUE(r.ok) << ErrorIds();
  EXPECT_EQ(r.v.u.largeInt, 181);
}

TEST_F(ExprEvaluator, ToText) {
  MemHandle code = ParseExpressionText("1 + 2.5", 0);
  ASSERT_NE(code, nullptr);
  char buffer[32];
  EXPECT_TRUE(EvaluateToText(static_cast<ExpressionCode *>(code), buffer, sizeof buffer, 0));
  EXPECT_STREQ(buffer, "3.5");
  ffree2(&code);
  EXPECT_FALSE(EvaluateToText(nullptr, buffer, sizeof buffer, 0));
}

Value g_parsed{};

// A compiler hook that reads the value at the current token, as clause parsers do.
int ValueReadingCompiler(MemHandle *code, std::uint16_t *cls) {
  if (!ParseExpressionValue(&g_parsed, 0)) return 0;
  *cls = 0;
  // The hook must still hand over a code for ParseExpressionText to succeed; the value of interest
  // travels through g_parsed.
  return MakeColumnExpression(code, nullptr, 0);
}

TEST_F(ExprEvaluator, ParseExpressionValueAtTheCurrentToken) {
  SetExpressionCompiler(ValueReadingCompiler);
  MemHandle code = ParseExpressionText("2 * 3", 0);
  ASSERT_NE(code, nullptr);
  ffree2(&code);
  EXPECT_EQ(g_parsed.tag, kTagLargeInt);
  EXPECT_EQ(g_parsed.u.largeInt, 6);
  // A name is bound before evaluation; without tables it is unknown.
  EXPECT_EQ(ParseExpressionText("nothing", 0), nullptr);
  EXPECT_EQ(ErrorIds(), "414");
  FreeValue(&g_parsed);
  SetExpressionCompiler(ParseExpressionCode);
}

}  // namespace

namespace {

using namespace cv;

TEST(ExprEvaluation, NumericExpressionAllocatesNothingPerRow) {
  SetExpressionCompiler(ParseExpressionCode);
  ClearErrors();
  std::uint16_t index = 0;
  ASSERT_TRUE(DeclareStatementVariable("x", kTagInteger, &index));
  MemHandle code =
      ParseExpressionText("(x * 3 + 7.5) / 2 > 100 And x Mod 7 <> 3 Or x - 1 = 0", 0);
  ASSERT_NE(code, nullptr);
  Value *x = &StatementVariableValues()[index];
  // Every allocation from here on fails: the evaluation must not need one.
  SetMemoryFailureInjection(0, 1 << 30);
  int trues = 0, failures = 0;
  for (int row = 0; row < 1000; ++row) {
    x->u.integer = row;
    Value result{};
    if (!EvaluateExpression(static_cast<ExpressionCode *>(code), &result)) ++failures;
    // A failed evaluation gives Logical 0 and adds nothing here, so failures are counted
    // separately.
    trues += result.u.logical;
  }
  SetMemoryFailureInjection(0, 0);
  EXPECT_EQ(failures, 0) << exprtest::ErrorIds();
  // The first comparison needs x * 3 > 192.5, so it holds for the 935 rows from 65 to 999. Of
  // these, 134 leave 3 when divided by 7, which leaves 801, and row 1 joins through the Or.
  EXPECT_EQ(trues, 802);  // counted with Python
  ffree2(&code);
  FreeStatementVariables();
}

}  // namespace

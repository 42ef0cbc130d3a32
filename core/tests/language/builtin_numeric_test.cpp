// Numeric built-in functions: results and types, math errors, bad arguments, and the
// linear congruential generator behind Rnd.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "language/builtins/builtin_table.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

class BuiltinNumeric : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
};

TEST_F(BuiltinNumeric, Results) {
  struct Case {
    const char *text;
    unsigned tag;
    double value;
  } cases[] = {
      {"Abs(-2.5)", kTagFloat, 2.5},
      {"Sin(0)", kTagFloat, 0},
      {"Cos(0)", kTagFloat, 1},
      {"Tan(0)", kTagFloat, 0},
      {"Asin(1)", kTagFloat, M_PI / 2},
      {"Acos(1)", kTagFloat, 0},
      {"Atn(1)", kTagFloat, M_PI / 4},
      {"Exp(1)", kTagFloat, M_E},
      {"Log(Exp(2))", kTagFloat, 2},
      {"Sqr(16)", kTagFloat, 4},
      {"Sgn(-3)", kTagFloat, -1},
      {"Sgn(0)", kTagFloat, 0},
      {"Sgn(0.1)", kTagFloat, 1},
      {"Fix(-2.7)", kTagInteger, -2},
      {"Int(-2.7)", kTagInteger, -3},
      {"Fix(2.7)", kTagInteger, 2},
      {"Int(2.7)", kTagInteger, 2},
      {"Int(\"12.5\")", kTagInteger, 12},
      {"Minimum(3, 3)", kTagFloat, 3},
      {"Minimum(2, 3)", kTagFloat, 2},
      {"Maximum(2, 3)", kTagFloat, 3},
      {"Round(2.5, 1)", kTagFloat, 3},
      {"Round(-2.5, 1)", kTagFloat, -2},
      {"Round(7, 0)", kTagFloat, 7},
      {"Round(1234, 100)", kTagFloat, 1200},
      {"Round(0.126, 0.01)", kTagFloat, 0.13},
      // Halves in decimal that the binary forms of value and step put just below.
      {"Round(4.35, 0.1)", kTagFloat, 4.4},
      {"Round(1.005, 0.01)", kTagFloat, 1.01},
      {"Round(-4.35, 0.1)", kTagFloat, -4.3},
      {"Round(0.45, 0.3)", kTagFloat, 0.6},
      {"Round(4.34999, 0.1)", kTagFloat, 4.3},
      {"Round(4503599627370497, 2)", kTagFloat, 4503599627370498},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.compiled && r.ok) << c.text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, c.tag) << c.text;
    double got = r.v.tag == kTagInteger ? r.v.u.integer : r.v.u.number;
    EXPECT_NEAR(got, c.value, 1e-12) << c.text;
  }
}

TEST_F(BuiltinNumeric, Failures) {
  struct Case {
    const char *text;
    const char *errors;
  } cases[] = {
      {"Log(0)", "634"},
      {"Sqr(-1)", "634"},
      {"Exp(1000)", "634"},
      {"Asin(2)", "634"},
      {"Abs(\"abc\")", "854 305"},
      {"Maximum(1, \"x\")", "854 305"},
      // A whole number no Integer holds: the overflow names the function.
      {"Fix(1e20)", "471 644"},
      {"Int(-2147483649)", "471 644"},
      {"Rnd(\"x\")", "854 305"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.compiled) << c.text;
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(ErrorIds(), c.errors) << c.text;
  }
  // The math error's message names the function.
  ClearErrors();
  Result r;
  Eval("Log(0)", &r);
  char text[300];
  FetchErrorText(1, text, sizeof text);
  EXPECT_NE(std::string(text).find("Log"), std::string::npos) << text;
}

TEST_F(BuiltinNumeric, RandomSequence) {
  // From scripts/make_builtin_reference.py: Rnd(-5), then Rnd(1) nine times.
  struct Step {
    std::int32_t seed;
    double value;
  } steps[] = {
      {57079106, 0.57079106429208937}, {76936027, 0.76936027230639725},
      {52683168, 0.52683168473168318}, {75600929, 0.75600929243990711},
      {52897710, 0.52897710471022896}, {88669911, 0.88669911113300892},
      {52061932, 0.52061932479380679}, {36626173, 0.36626173633738263},
      {94883034, 0.94883034051169657}, {12080915, 0.12080915879190841},
  };
  for (int i = 0; i < 10; ++i) {
    Result r;
    Eval(i == 0 ? "Rnd(-5)" : "Rnd(1)", &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(GetRandomSeed(), steps[i].seed) << i;
    EXPECT_DOUBLE_EQ(r.v.u.number, steps[i].value) << i;
  }
  // Mode 0 gives the last value again.
  Result again;
  Eval("Rnd(0)", &again);
  EXPECT_DOUBLE_EQ(again.v.u.number, steps[9].value);

  // From the state at load: Rnd(1) gives 2 / 100000001.
  SeedRandom(0);
  Result first;
  Eval("Rnd(1)", &first);
  EXPECT_DOUBLE_EQ(first.v.u.number, 2.0 / 100000001.0);
  Result same;
  Eval("Rnd(0)", &same);
  EXPECT_DOUBLE_EQ(same.v.u.number, 2.0 / 100000001.0);
}

TEST_F(BuiltinNumeric, RandomMultiplyStaysExact) {
  // The split multiplication equals the exact product modulo 10^8 over the whole range.
  for (std::int64_t seed : {0LL, 1LL, 9999LL, 10000LL, 12345678LL, 99999999LL, 50000000LL}) {
    EXPECT_EQ(RandomMultiply(static_cast<std::int32_t>(seed)), (seed * 31415821LL) % 100000000LL)
        << seed;
  }
  SeedRandom(INT32_MIN);  // the magnitude of the smallest integer does not fit 32 bits
  EXPECT_EQ(GetRandomSeed(), 2147483648LL % 100000000);
  SeedRandom(-123456789);
  EXPECT_EQ(GetRandomSeed(), 23456789);
}

}  // namespace

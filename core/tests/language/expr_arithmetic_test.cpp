// Value arithmetic: result types, integer division and Mod, dates, times and
// datetimes, joined texts, math errors and overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/date_time.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "foundation/res_string.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

// Exercises value arithmetic by two routes. Eval compiles and runs expression text, while
// ApplyArithmetic and NegateValue are called directly on values that the small builders tag by
// hand, which gives operands exact tags and limits. The text route needs the compiler that SetUp
// installs. Errors collect on one shared stack, so it is emptied before each test and again
// wherever a later check reads the error numbers. Results that carry text hold memory and are
// released with FreeValue.
class ExprArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
};

// Gives the narrow integer tag that literals in text do not produce: "7 + 5" is already worked out
// in LargeInt. Value{} zeroes the rest of the union, here and in the builders below.
Value Int(int n) {
  Value v{};
  v.tag = kTagInteger;
  v.u.integer = n;
  return v;
}
Value Big(std::int64_t n) {
  Value v{};
  v.tag = kTagLargeInt;
  v.u.largeInt = n;
  return v;
}
// The number sits in a double whichever tag is given. Pass kTagFloat where the tag matters, as it
// does for the width of the number as text.
Value Num(double d, unsigned tag = kTagDecimal) {
  Value v{};
  v.tag = tag;
  v.u.number = d;
  return v;
}
// The casts narrow without a check and nothing tests the date against the calendar, so callers
// must pass real dates.
Value Date(int y, int m, int d) {
  Value v{};
  v.tag = kTagDate;
  v.u.date = DateRec{static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m),
                     static_cast<std::uint8_t>(d)};
  return v;
}
Value DateTime(int y, int m, int d) {
  Value v{};
  v.tag = kTagDateTime;
  v.u.dateTime = DateTimeRec{Date(y, m, d).u.date, TimeRec{0, 0, 0, 0}};
  return v;
}
// TimeRec lists its members from milliseconds up to hours, the reverse of the parameters.
Value Time(int h, int m, int s, int ms = 0) {
  Value v{};
  v.tag = kTagTime;
  v.u.time = TimeRec{static_cast<std::uint16_t>(ms), static_cast<std::uint8_t>(s),
                     static_cast<std::uint8_t>(m), static_cast<std::int8_t>(h)};
  return v;
}

TEST_F(ExprArithmetic, NumbersAndIntegers) {
  struct Case {
    const char *text;
    unsigned tag;
    double value;
  } cases[] = {
      {"7 + 5", kTagLargeInt, 12},      {"7 - 10", kTagLargeInt, -3},
      {"6 * 7", kTagLargeInt, 42},      {"7 / 2", kTagFloat, 3.5},
      {"1.5 + 1", kTagFloat, 2.5},      {"7 \\ 2", kTagLargeInt, 3},
      {"-7 \\ 2", kTagLargeInt, -3},    {"7.9 \\ 2", kTagLargeInt, 3},
      {"-7.5 \\ 2", kTagLargeInt, -4},  {"7 Mod -3", kTagLargeInt, 1},
      {"-7 Mod 3", kTagLargeInt, -1},   {"10.5 Mod 3", kTagLargeInt, 1},
      // Non-integers past 32 bits keep every whole digit.
      {"5000000000.5 Mod 7", kTagLargeInt, 2},            {"-5000000000.5 Mod 7", kTagLargeInt, -3},
      {"7.5 Mod 3000000000.5", kTagLargeInt, 7},          {"1e20 Mod 3.5", kTagLargeInt, 1},
      {"12345678901.25 Mod 10000000000.5", kTagLargeInt, 2345678901},
      {"2 ^ 10", kTagFloat, 1024},      {"-2 ^ 2", kTagLargeInt, -4},
      {"2 ^ 3 ^ 2", kTagFloat, 512},    {"-(3)", kTagLargeInt, -3},
      {"-(1.5)", kTagFloat, -1.5},      {"1 + 2 * 3 - 4 / 2", kTagFloat, 5},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.compiled && r.ok) << c.text << " " << ErrorIds();
    // -2 ^ 2 is the negation of a Float power: a Float.
    unsigned tag = std::string(c.text) == "-2 ^ 2" ? kTagFloat : c.tag;
    EXPECT_EQ(r.v.tag, tag) << c.text;
    // The largest whole number in the table is 2345678901, so the conversion to double is exact.
    double got = r.v.tag == kTagLargeInt ? static_cast<double>(r.v.u.largeInt) : r.v.u.number;
    EXPECT_DOUBLE_EQ(got, c.value) << c.text;
  }
}

// Two 32-bit operands give a 64-bit result. INT_MAX * 2 is 4294967294, which a 32-bit result could
// not hold.
TEST_F(ExprArithmetic, IntegerOperandsKeep64Bits) {
  Value r{};
  Value a = Int(7), b = Int(5);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &a, &b));
  EXPECT_EQ(r.tag, kTagLargeInt);
  EXPECT_EQ(r.u.largeInt, 12);
  Value big = Int(INT_MAX), two = Int(2);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpMultiply, &big, &two));
  EXPECT_EQ(r.u.largeInt, 2LL * INT_MAX);
}

// The divisor is tested for zero after rounding down, so 0.4 and 0.9 count as zero (309). Whole
// results past 64 bits give 471: INT64_MAX / 2 + 1 is 2^62, and doubling it gives 2^63, one too
// many. Results too large for a double give 634, and pairs of types that the operator does not
// accept give 306.
TEST_F(ExprArithmetic, ErrorsAndOverflow) {
  struct Case {
    unsigned op;
    Value left, right;
    const char *errors;
  } cases[] = {
      {kOpDivide, Int(1), Int(0), "309"},
      {kOpDivide, Num(1), Num(0), "309"},
      {kOpIntDivide, Int(1), Num(0.4), "309"},
      {kOpIntDivide, Int(1), Int(0), "309"},
      {kOpMod, Int(1), Int(0), "309"},
      {kOpMod, Num(5), Num(0.9), "309"},
      {kOpMod, Num(1e20), Num(1.5e19), "471"},  // the remainder 1e19 is past 64 bits
      {kOpAdd, Big(INT64_MAX), Int(1), "471"},
      {kOpSubtract, Big(INT64_MIN), Int(1), "471"},
      {kOpMultiply, Big(INT64_MAX / 2 + 1), Int(2), "471"},
      {kOpIntDivide, Big(INT64_MIN), Int(-1), "471"},
      {kOpPower, Num(10), Num(400), "634"},
      {kOpMultiply, Num(1e300), Num(1e300), "634"},
      {kOpSubtract, Date(2000, 1, 1), Time(1, 0, 0), "306"},
      {kOpSubtract, Int(1), Date(2000, 1, 1), "306"},
      {kOpMultiply, Date(2000, 1, 1), Int(2), "306"},
      // A day count beyond 32 bits cannot move a date.
      {kOpAdd, Date(2000, 1, 1), Num(3e9), "471"},
      {kOpSubtract, Time(1, 0, 0), Num(3e6), "471"},
      // A move before the first day of the calendar has no date: the move fails.
      {kOpSubtract, Date(2000, 1, 1), Num(800000), "854"},
      {kOpAdd, Date(2000, 1, 1), Num(-730486), "854"},   // the day before 1 January 0
      {kOpSubtract, DateTime(2000, 1, 1), Num(1000000), "854"},
      {kOpAdd, DateTime(2000, 1, 1), Num(-1000000), "854"},
  };
  for (Case &c : cases) {
    ClearErrors();
    Value r{};
    EXPECT_FALSE(ApplyArithmetic(&r, c.op, &c.left, &c.right)) << c.op;
    // A failed operation leaves the integer 0 as its result, so there is no text to free.
    EXPECT_EQ(r.tag, kTagInteger);
    EXPECT_EQ(r.u.integer, 0);
    EXPECT_EQ(ErrorIds(), c.errors) << c.op;
  }
  // Mod -1 of the smallest integer is simply 0.
  ClearErrors();
  Value r{};
  // In C++ INT64_MIN % -1 is undefined, because the matching quotient 2^63 does not fit, so this
  // pair needs its own path. Negating the same value has no 64-bit answer and must fail.
  Value minimum = Big(INT64_MIN), minusOne = Int(-1);
  EXPECT_TRUE(ApplyArithmetic(&r, kOpMod, &minimum, &minusOne));
  EXPECT_EQ(r.u.largeInt, 0);
  EXPECT_FALSE(NegateValue(&r, &minimum));
  EXPECT_EQ(ErrorIds(), "471");
}

TEST_F(ExprArithmetic, MathErrorNamesTheOperation) {
  Result r;
  Eval("10 ^ 400", &r);
  EXPECT_FALSE(r.ok);
  const ErrorStack *stack = GetErrorStack();
  // Must stop here when the count differs, since entries[0] is read next.
  ASSERT_EQ(stack->postCount, 1);
  std::string text = FormatErrorEntry(&stack->entries[0]);
  // Only looks for the operation's resource text inside the message, so the wording around it may
  // change.
  EXPECT_NE(text.find(LoadResString(3819)), std::string::npos) << text;
}

TEST_F(ExprArithmetic, DatesTimesAndDatetimes) {
  Value r{};
  // 2000 is a leap year: two days after 28 February is 1 March, by way of the 29th.
  Value d = Date(2000, 2, 28), n = Num(1.6);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &d, &n));  // 1.6 rounds to 2 days
  EXPECT_EQ(r.tag, kTagDate);
  EXPECT_EQ(r.u.date.month, 3);
  EXPECT_EQ(r.u.date.day, 1);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &n, &d));
  EXPECT_EQ(r.u.date.day, 1);

  Value d2 = Date(2000, 1, 1);
  // The difference of two dates is a plain Integer of days: 27 days to 28 January and 31 more make
  // 58.
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &d, &d2));
  EXPECT_EQ(r.tag, kTagInteger);
  EXPECT_EQ(r.u.integer, 58);
  Value days = Int(31);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &d, &days));
  EXPECT_EQ(r.u.date.month, 1);
  EXPECT_EQ(r.u.date.day, 28);

  // The first day of the calendar, 1 January of year 0, is reached and left again.
  Value back = Num(-730485);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &d2, &back)) << ErrorIds();
  // 101 is year 0, month 1, day 1 written as one number. One day further back is refused, as the
  // error table checks with -730486.
  EXPECT_EQ(DateToNumber(&r.u.date), 101);
  // A copy, because r receives the next result while this date is still an operand.
  Value first = r;
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &d2, &first));
  EXPECT_EQ(r.u.integer, 730485);

  // A number added to a time counts seconds, whereas one added to a date or datetime counts days.
  Value t = Time(23, 59, 59), two = Int(2);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &t, &two));  // wraps at midnight
  EXPECT_EQ(r.tag, kTagTime);
  EXPECT_EQ(r.u.time.hour, 0);
  EXPECT_EQ(r.u.time.minute, 0);
  EXPECT_EQ(r.u.time.second, 1);
  Value half = Num(0.0005);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &t, &half));  // 0.5 ms rounds upward
  EXPECT_EQ(r.u.time.milliseconds, 1);
  Value t2 = Time(23, 59, 0);
  // Two times differ by a Float number of seconds, not by a time.
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &t, &t2));
  EXPECT_EQ(r.tag, kTagFloat);
  EXPECT_DOUBLE_EQ(r.u.number, 59.0);

  Value dt{};
  dt.tag = kTagDateTime;
  dt.u.dateTime = DateTimeRec{DateRec{2008, 1, 2}, TimeRec{0, 0, 30, 10}};
  // A quarter of a day is 6 hours, so 10:30 becomes 16:30. The difference comes back as a Float in
  // days, and 0.25 is exact in binary.
  Value quarter = Num(0.25);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &dt, &quarter));
  EXPECT_EQ(r.tag, kTagDateTime);
  EXPECT_EQ(r.u.dateTime.time.hour, 16);
  EXPECT_EQ(r.u.dateTime.time.minute, 30);
  Value later = r;
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &later, &dt));
  EXPECT_EQ(r.tag, kTagFloat);
  EXPECT_DOUBLE_EQ(r.u.number, 0.25);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpSubtract, &later, &quarter));
  EXPECT_EQ(r.u.dateTime.time.hour, 10);
}

// The & operator joins even two numbers, while + joins when a side is text.
TEST_F(ExprArithmetic, JoiningTexts) {
  struct Case {
    const char *text;
    const char *joined;
  } cases[] = {
      {"\"ab\" + 1", "ab1"},
      {"1 & 2", "12"},
      {"\"x\" & \"y\" & 3.5", "xy3.5"},
      {"\"\" + \"\"", ""},
  };
  for (const Case &c : cases) {
    Result r;
    Eval(c.text, &r);
    ASSERT_TRUE(r.ok) << c.text << ErrorIds();
    EXPECT_EQ(r.v.tag, kTagChar);
    EXPECT_EQ(r.Text(), c.joined) << c.text;
  }
  Value r{};
  // Two dates cannot be added as days, so + joins their texts. The expected text comes from
  // ValueToText and does not depend on the date format.
  Value a = Date(2000, 1, 2), b = Date(2000, 1, 3);
  ASSERT_TRUE(ApplyArithmetic(&r, kOpAdd, &a, &b));
  EXPECT_EQ(r.tag, kTagChar);
  char left[64], right[64];
  ValueToText(&a, left, sizeof left, -1);
  ValueToText(&b, right, sizeof right, -1);
  EXPECT_EQ(std::string(GetValueString(&r)), std::string(left) + right);
  FreeValue(&r);

  Result minus;
  Eval("\"a\" - 1", &minus);
  EXPECT_FALSE(minus.ok);
  // The stack was not cleared after the joins above, so this also checks that they posted no
  // error.
  EXPECT_EQ(ErrorIds(), "306");
}

// The caller must free the result. EXPECT is used because ASSERT only works in functions that
// return void.
Value Text(const std::string &text) {
  Value v{};
  EXPECT_TRUE(MakeValue(&v, kTagChar, text.c_str()));
  return v;
}

// The limit is 32767 characters for the result: 20000 + 12767 just fits, and one more is refused.
// The text of 1.5 has 3 characters, so 32760 + 3 passes and 32766 + 3 does not.
TEST_F(ExprArithmetic, JoinedTextsUpToTheLimitAndNoFurther) {
  struct Case {
    int left;          // characters of the left text
    Value right;       // what is joined to it
    int joined;        // the length of the result; -1: refused
  } cases[] = {
      {20000, Text(std::string(12767, 'b')), 32767},
      {20000, Text(std::string(12768, 'b')), -1},
      {32767, Text(""), 32767},
      {40000, Text(""), -1},
      // The number's width bound (27 for a Float) passes the limit, its text does not.
      {32760, Num(1.5, kTagFloat), 32763},
      {32766, Num(1.5, kTagFloat), -1},
      {32767, Int(7), -1},
  };
  for (Case &c : cases) {
    // Runs both operators, since + with a text on the left must obey the same limit as &.
    for (unsigned op : {kOpAdd, kOpConcat}) {
      ClearErrors();
      // Built anew for each operator because it is freed at the end of the pass. The right side
      // serves both passes and is freed after them.
      Value left = Text(std::string(static_cast<std::size_t>(c.left), 'a'));
      Value r{};
      const int ok = ApplyArithmetic(&r, op, &left, &c.right);
      if (c.joined < 0) {
        EXPECT_FALSE(ok) << c.left;
        EXPECT_EQ(ErrorIds(), "40202") << c.left;
        EXPECT_EQ(r.tag, kTagInteger);
        EXPECT_EQ(r.u.integer, 0);
      } else {
        ASSERT_TRUE(ok) << c.left << " " << ErrorIds();
        ASSERT_EQ(r.tag, kTagChar);
        const std::string joined = GetValueString(&r);
        EXPECT_EQ(static_cast<int>(joined.size()), c.joined) << c.left;
        // Nothing of either side is lost.
        std::string right;
        if (c.right.tag == kTagChar) {
          right = GetValueString(&c.right);
        } else {
          char number[64];
          ValueToText(&c.right, number, sizeof number, -1);
          right = number;
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of up to 32767
        // characters.
        EXPECT_TRUE(joined == std::string(static_cast<std::size_t>(c.left), 'a') + right)
            << c.left;
      }
      FreeValue(&r);
      FreeValue(&left);
    }
    FreeValue(&c.right);
  }
  // The last case is a refused one, so its error would otherwise stay on the shared stack after
  // this test.
  ClearErrors();
}

}  // namespace

// String built-in functions through compiled expressions: case, trimming, substrings,
// searching, codes, repetition, length, comparison, Like, the text conversions, in the
// single-byte system set and in a double-byte one (code page 932).
#include <gtest/gtest.h>

#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "foundation/value.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

// Each test evaluates expression source through Eval and checks the Result, mostly by passing a
// table of cases to ExpectTexts or ExpectNumbers, or one failing expression to ExpectError. The
// syntax version, the system charset and the error stack are shared between tests. The fixture
// therefore installs the expression compiler and clears errors first, and puts the version and
// charset back afterwards. A test may change either setting without restoring it.
class StringFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
  // Runs after a failed ASSERT as well, so a test that stops halfway through code page 932 or
  // syntax version 250 does not change the results of the next one.
  void TearDown() override {
    SetSyntaxVersion(kCurrentSyntaxVersion);
    SelectSystemCharset(kCharsetWindowsLatin1);
    FreeStatementVariables();
  }
};

// The text is expression source, so quotes inside it are escaped for C++. The result is the
// expected bytes in the charset selected at the time.
struct TextCase {
  const char *text, *result;
};

// A failed ASSERT returns from this helper only: the remaining cases of the table are skipped, but
// the calling test goes on to its next statement.
void ExpectTexts(const TextCase *cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    ClearErrors();
    Result r;
    Eval(cases[i].text, &r);
    ASSERT_TRUE(r.ok) << cases[i].text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, static_cast<unsigned>(kTagChar)) << cases[i].text;
    EXPECT_EQ(r.Text(), cases[i].result) << cases[i].text;
  }
}

// The tag is kept beside the value because the comparison is made in double, where an Integer 2
// and a SmallInt 2 look the same.
struct NumberCase {
  const char *text;
  double value;
  unsigned tag;
};

void ExpectNumbers(const NumberCase *cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    ClearErrors();
    Result r;
    Eval(cases[i].text, &r);
    ASSERT_TRUE(r.ok) << cases[i].text << " " << ErrorIds();
    EXPECT_EQ(r.v.tag, cases[i].tag) << cases[i].text;
    double d = 0;
    ValueToDouble(&r.v, &d);
    EXPECT_DOUBLE_EQ(d, cases[i].value) << cases[i].text;
  }
}

// The expression must compile and then fail when evaluated. The ids are compared as one whole
// string, so an additional id or another order fails too.
void ExpectError(const char *text, const char *ids) {
  ClearErrors();
  Result r;
  Eval(text, &r);
  ASSERT_TRUE(r.compiled) << text;
  EXPECT_FALSE(r.ok) << text;
  EXPECT_EQ(ErrorIds(), ids) << text;
}

TEST_F(StringFunctions, TextResults) {
  // Lengths past the end are clipped, so Mid$ from 5 for 10 in a six-letter text gives "ef". A
  // negative length or a start of 0 gives an empty text, not an error. String$ takes a text, of
  // which it repeats the first character, or a character code.
  const TextCase cases[] = {
      {"UCase$(\"abC\xe9\")", "ABC\xc9"},
      {"LCase$(\"AbC\xc9\")", "abc\xe9"},
      {"Proper$(\"hELLO wORLD\tx\")", "Hello World\tX"},
      {"LTrim$(\"\t\n  ab \")", "ab "},
      {"RTrim$(\" ab \t\r\n\")", " ab"},
      {"Left$(\"abc\", 5)", "abc"},
      {"Left$(\"abc\", -1)", ""},
      {"Left$(\"abc\", 2)", "ab"},
      {"Right$(\"abc\", 2)", "bc"},
      {"Right$(\"abc\", 9)", "abc"},
      {"Mid$(\"abcdef\", 3, 2)", "cd"},
      {"Mid$(\"abcdef\", 0, 2)", ""},
      {"Mid$(\"abcdef\", 5, 10)", "ef"},
      {"Mid$(\"abcdef\", 7, 1)", ""},
      {"Mid$(\"abcdef\", 2, -1)", ""},
      {"MidByte$(\"abcdef\", 2, 3)", "bcd"},
      {"Chr$(65) & Chr$(0)", "A"},
      {"Space$(3) & \"|\"", "   |"},
      {"Space$(-2) & \"|\"", "|"},
      {"String$(3, \"xy\")", "xxx"},
      {"String$(2, 66)", "BB"},
      {"String$(0, \"x\")", ""},
  };
  ExpectTexts(cases, std::size(cases));
}

TEST_F(StringFunctions, NumberResults) {
  // Val reads the longest number at the front and ignores the rest: "12.5e1x" is 125, and "0x1A"
  // stops after its 0. InStr counts from the start of the text even when it begins later, hence 5
  // for a search from 3. Len of a value that is not text is a size in bytes, such as 8 for a
  // Float. StringCompare orders by unsigned byte: \xe9 is 233 and sorts after "z", 122.
  const NumberCase cases[] = {
      {"Val(\"&HFF\")", 255, kTagFloat},
      {"Val(\"&hffffffff\")", 4294967295.0, kTagFloat},
      {"Val(\"  12.5e1x\")", 125, kTagFloat},
      {"Val(\"abc\")", 0, kTagFloat},
      {"Val(\"&H\")", 0, kTagFloat},
      {"Val(\"0x1A\")", 0, kTagFloat},
      {"Val(\"inf\")", 0, kTagFloat},
      {"Val(\"-Infinity\")", 0, kTagFloat},
      {"Val(\"nan\")", 0, kTagFloat},
      {"Val(\" -.5e1e\")", -5, kTagFloat},
      {"Val(\"&H100000000\")", 4294967296.0, kTagFloat},
      {"Val(\"&H100000001\")", 4294967297.0, kTagFloat},
      {"Val(\"&H000000001\")", 1, kTagFloat},
      {"Val(\"&HFFFFFFFFFFFFFFFF\")", 18446744073709551615.0, kTagFloat},
      {"Val(\"1e-999\")", 0, kTagFloat},
      {"Val(\"1e308\")", 1e308, kTagFloat},
      {"Asc(\"A\")", 65, kTagInteger},
      {"Asc(\"\")", 0, kTagInteger},
      {"Asc(\"\xe9\")", 233, kTagInteger},
      {"InStr(1, \"abcabc\", \"bc\")", 2, kTagInteger},
      {"InStr(3, \"abcabc\", \"bc\")", 5, kTagInteger},
      {"InStr(6, \"abcabc\", \"bc\")", 0, kTagInteger},
      {"InStr(1, \"abc\", \"\")", 0, kTagInteger},
      {"InStr(9, \"abc\", \"c\")", 0, kTagInteger},
      {"InStr(1, \"abc\", \"B\")", 0, kTagInteger},
      {"Len(\"abc\")", 3, kTagSmallInt},
      {"Len(Minimum(1, 2))", 8, kTagSmallInt},
      {"Len(Day(CurDate()))", 2, kTagSmallInt},
      {"Len(CurDateTime())", 10, kTagSmallInt},
      {"Len(CurDate())", 4, kTagSmallInt},
      {"StringCompare(\"a\", \"b\")", -1, kTagSmallInt},
      {"StringCompare(\"b\", \"a\")", 1, kTagSmallInt},
      {"StringCompare(\"a\", \"a\")", 0, kTagSmallInt},
      {"StringCompare(\"B\", \"a\")", -1, kTagSmallInt},
      {"StringCompare(\"\xe9\", \"z\")", 1, kTagSmallInt},
      {"StringCompareIntl(\"a\", \"a\")", 0, kTagSmallInt},
      {"StringCompareIntl(\"a\", \"b\")", -1, kTagSmallInt},
  };
  ExpectNumbers(cases, std::size(cases));
}

TEST_F(StringFunctions, LikeAndConversions) {
  // The third argument is the escape character, and an empty one means none. In "a!%%" the first
  // percent sign is literal and the second a wildcard, so "a%c" matches and "abc" does not.
  const NumberCase cases[] = {
      {"Like(\"abc\", \"a%\", \"\")", 1, kTagLogical},
      {"Like(\"abc\", \"a_\", \"\")", 0, kTagLogical},
      {"Like(\"a%c\", \"a!%%\", \"!\")", 1, kTagLogical},
      {"Like(\"abc\", \"a!%%\", \"!\")", 0, kTagLogical},
  };
  ExpectNumbers(cases, std::size(cases));
  Result date;
  Eval("StringToDate(\"20200131\")", &date);
  ASSERT_TRUE(date.ok) << ErrorIds();
  EXPECT_EQ(date.v.tag, static_cast<unsigned>(kTagDate));
  EXPECT_EQ(date.v.u.date.year, 2020);
  EXPECT_EQ(date.v.u.date.day, 31);
  Result time;
  Eval("StringToTime(\"13:14:15\")", &time);
  ASSERT_TRUE(time.ok) << ErrorIds();
  EXPECT_EQ(time.v.tag, static_cast<unsigned>(kTagTime));
  EXPECT_EQ(time.v.u.time.hour, 13);
  Result dateTime;
  Eval("StringToDateTime(\"20200131131415000\")", &dateTime);
  ASSERT_TRUE(dateTime.ok) << ErrorIds();
  EXPECT_EQ(dateTime.v.tag, static_cast<unsigned>(kTagDateTime));
  Result path;
  // The ".." removes the folder before it. The test creates neither the folder nor the file.
  Eval("TrueFileName$(\"/tmp/x/../name.tab\")", &path);
  ASSERT_TRUE(path.ok) << ErrorIds();
  EXPECT_EQ(path.Text(), "/tmp/name.tab");
}

TEST_F(StringFunctions, Errors) {
  ExpectError("InStr(0, \"abc\", \"a\")", "644");
  ExpectError("InStr(1, 5, \"a\")", "305");
  ExpectError("InStr(1, \"abc\", 5)", "305");
  ExpectError("UCase$(1)", "305");
  // A text where a number is expected reports two ids, while the number given to UCase$ above
  // reports one.
  ExpectError("Left$(\"abc\", \"x\")", "854 305");
  ExpectError("Mid$(\"abc\", 1, \"x\")", "854 305");
  ExpectError("Chr$(300)", "644");
  ExpectError("Chr$(-1)", "644");
  // A negative count is an error here, whereas Space$(-2) in TextResults gives an empty text.
  ExpectError("String$(-1, \"a\")", "644");
  ExpectError("Like(\"a\", \"a\", \"xy\")", "1267");
  ExpectError("Like(1, \"a\", \"\")", "305");
  ExpectError("StringCompare(\"a\", 1)", "305");
  ExpectError("StringToDate(\"not a date\")", "854 305");  // the argument named after the conversion
  ExpectError("DeformatNumber$(1)", "305");
  // A number written in the text that no Float holds is no 0.
  ExpectError("Val(\"1e999\")", "40201");
  ExpectError("Val(\" -1e999x\")", "40201");
  // This is 2^64, one more than the sixteen F digits that NumberResults accepts.
  ExpectError("Val(\"&H10000000000000000\")", "40201");
}

TEST_F(StringFunctions, OlderProgramsReadCodesAsBytes) {
  // Under this version Asc returns a SmallInt; NumberResults expects an Integer from the same call
  // under the current one.
  SetSyntaxVersion(250);
  Result asc;
  Eval("Asc(\"A\")", &asc);
  ASSERT_TRUE(asc.ok);
  EXPECT_EQ(asc.v.tag, static_cast<unsigned>(kTagSmallInt));
  EXPECT_EQ(asc.v.u.smallInt, 65);
  Result empty;
  Eval("Asc(\"\")", &empty);
  EXPECT_EQ(empty.v.tag, static_cast<unsigned>(kTagSmallInt));
  EXPECT_EQ(empty.v.u.smallInt, 0);
}

TEST_F(StringFunctions, DoubleByteSet) {
  // Without this set the cases below would be judged byte by byte, so the test stops if it cannot
  // be selected.
  ASSERT_EQ(SelectSystemCharset(kCharsetWindowsJapanese), 1);
  // \x83\x41 and \x83\x5c are katakana; the trail byte of the second looks like "\".
  const TextCase texts[] = {
      {"Left$(\"\x83\x41" "b\x83\x5c" "d\", 3)", "\x83\x41" "b\x83\x5c"},
      {"Right$(\"\x83\x41" "b\x83\x5c" "d\", 2)", "\x83\x5c" "d"},
      {"Mid$(\"\x83\x41" "b\x83\x5c" "d\", 2, 2)", "b\x83\x5c"},
      {"MidByte$(\"\x83\x41" "b\", 2, 2)", "\x41" "b"},
      {"Chr$(33601)", "\x83\x41"},
      {"String$(2, \"\x83\x5c" "x\")", "\x83\x5c\x83\x5c"},
      {"UCase$(\"a\x83\x61\")", "A\x83\x61"},
      {"RTrim$(\"\x83\x41  \")", "\x83\x41"},
  };
  // Left$ with 3 returns five bytes, since it counts characters, while MidByte$ from 2 starts
  // inside the first pair. UCase$ must leave the trail byte \x61 alone although it equals "a". The
  // C++ literals are split after \x41 because a following "b" would be read as another hex digit.
  ExpectTexts(texts, std::size(texts));
  // Positions are in characters: the second \x83\x41 starts at byte 4 but is found at 3. A trail
  // byte never matches a single-byte character, so searching for \x41 gives 0. Asc joins lead and
  // trail byte, 131 * 256 + 65 = 33601, the code passed to Chr$ above.
  const NumberCase numbers[] = {
      {"Len(\"\x83\x41" "b\")", 2, kTagSmallInt},
      {"Asc(\"\x83\x41" "b\")", 0x83 * 256 + 0x41, kTagInteger},
      {"InStr(1, \"\x83\x5c" "\\a\", \"\\\")", 2, kTagInteger},
      {"InStr(2, \"\x83\x41" "b\x83\x41\", \"\x83\x41\")", 3, kTagInteger},
      {"InStr(1, \"\x83\x41" "b\", \"\x41\")", 0, kTagInteger},
  };
  ExpectNumbers(numbers, std::size(numbers));
}

}  // namespace

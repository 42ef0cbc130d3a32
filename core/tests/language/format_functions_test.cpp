// Formatting built-in functions: Format$ pictures (sections, grouping, scaling, percent,
// exponents, literals), Str$, FormatNumber$ and DeformatNumber$ in a locale with its own
// symbols and under the neutral forms, FormatDate$ and FormatTime$.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/charset.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"

namespace {
namespace format_functions_test {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

class FormatFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
    saved_ = GetLocaleSettings();
    savedNumbers_ = GetSessionFormatSettings()->numberFormat;
    SetLocaleSettings(NeutralLocaleSettings());
  }
  void TearDown() override {
    SetLocaleSettings(saved_);
    GetSessionFormatSettings()->numberFormat = savedNumbers_;
    FreeStatementVariables();
  }
  // A locale with its own symbols: "," decimal, "." grouping in threes, day-month-year.
  static void UseGermanStyleLocale() {
    LocaleSettings s = NeutralLocaleSettings();
    s.decimalSymbol = ',';
    s.thousandsSymbol = '.';
    s.digitGrouping = 3;
    std::snprintf(s.shortDatePicture, sizeof s.shortDatePicture, "dd.MM.yyyy");
    s.dateOrder = 1;
    std::snprintf(s.dateSep1, sizeof s.dateSep1, ".");
    std::snprintf(s.dateSep2, sizeof s.dateSep2, ".");
    SetLocaleSettings(s);
    GetSessionFormatSettings()->numberFormat = 0;
  }
  LocaleSettings saved_;
  std::uint16_t savedNumbers_ = 0;
};

std::string Text(const std::string &expression) {
  ClearErrors();
  Result r;
  Eval(expression.c_str(), &r);
  if (!r.ok) return "<failed " + ErrorIds() + ">";
  if (r.v.tag != kTagChar) return "<tag " + std::to_string(r.v.tag) + ">";
  return r.Text();
}

// The picture is written as a Lexaform string constant (its quotes doubled).
std::string Format(const char *value, const char *picture) {
  std::string quoted;
  for (const char *p = picture; *p; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  return Text(std::string("Format$(") + value + ", \"" + quoted + "\")");
}

TEST_F(FormatFunctions, Pictures) {
  struct Case {
    const char *value, *picture, *result;
  } cases[] = {
      {"1234.5", "#,##0.00", "1,234.50"},
      {"1234567", "#,##0", "1,234,567"},
      // 64-bit integers keep the digits a double would round away.
      {"9223372036854775807", "0", "9223372036854775807"},
      {"9223372036854775807", "#,##0.00", "9,223,372,036,854,775,807.00"},
      {"-9223372036854775807", "0", "-9223372036854775807"},
      {"-9223372036854775807", "0;(0)", "(9223372036854775807)"},
      {"9007199254740993", "0", "9007199254740993"},
      {"9223372036854775807", "0.00E+00", "9.22e+18"},
      {"-5", "0;(0)", "(5)"},
      {"-5", "0", "-5"},
      {"0", "#;(#)", "()"},
      {"0", "0;(0);\"zero\"", "zero"},
      {"0.25", "0%", "25%"},
      {"1500000", "#,", "1500"},
      {"1600000", "0,,", "2"},
      {"1500000", "0.0,", "1500000.0,"},  // a comma after the point is a literal
      {"12345", "0.00E+00", "1.23e+04"},
      {"0.00012345", "0.00E+00", "1.23e-04"},
      {"12345", "0.00e-00", "1.23e04"},
      // Zero keeps the exponent 0, whatever the integer places.
      {"0", "0.00E+00", "0.00e+00"},
      {"0", "##0.0E+0", "0.0e+0"},
      {"0", "0.0E-", "0.0e0"},
      {"12345", "00.0E+0", "12.3e+3"},
      // An exponent without digit places still shows its digits after the "e".
      {"12", "0e+", "1e+1"},
      {"12", "0.0e-", "1.2e1"},
      {"0.012", "0.0e-", "1.2e-2"},
      {"0.012", "0.0E+", "1.2e-2"},
      {"1234", "0.0E+ km", "1.2e+3 km"},
      {"1", "0.##", "1.0"},
      {"1.5", "0.##", "1.5"},
      {"1.256", "0.##", "1.26"},
      {"0.5", "#.##", ".5"},
      {"1", "", "1"},
      {"1.25", "", "1.25"},
      {"-1.5", ";", "1.5"},
      {"42", "$#", "$42"},
      {"42", "\"No. \"0", "No. 42"},
      {"42", "0\\#", "42#"},
      {"7", "000", "007"},
      {"1234", "0.00\";\"x", "1234.00;x"},
  };
  for (const Case &c : cases) EXPECT_EQ(Format(c.value, c.picture), c.result) << c.value << " " << c.picture;
}

// A number wider than 63 digits keeps every digit: digits past the 63rd were dropped,
// which showed a number 10^18 times too small, and a result past 127 characters was cut,
// which showed 2e127 as a number ten times smaller.
TEST_F(FormatFunctions, WideNumbersKeepTheirDigits) {
  char e80[128];
  std::snprintf(e80, sizeof e80, "%.0f", 1e80);  // the double's exact 81 digits
  ASSERT_EQ(std::strlen(e80), 81u);
  EXPECT_EQ(Format("1e80", "0"), e80);
  EXPECT_EQ(Format("-1e80", "0"), std::string("-") + e80);
  EXPECT_EQ(Format("1e80", "#,##0").size(), 81u + 26u);  // a separator every 3 digits
  char e300[400];
  std::snprintf(e300, sizeof e300, "%.0f", 1e300);
  ASSERT_EQ(std::strlen(e300), 301u);
  const std::string wide = Format("1e300", "0");
  EXPECT_EQ(wide, e300);
  EXPECT_EQ(wide.substr(0, 17), "10000000000000000");
  char e128[200];
  std::snprintf(e128, sizeof e128, "%.0f", 2e127);  // 128 digits
  EXPECT_EQ(Format("2e127", "#"), e128);
  EXPECT_EQ(Format("-1e300", "#,##0.00").size(), 1u + 301u + 100u + 3u);
}

TEST_F(FormatFunctions, PrintfDirectivesInAPictureAreOnlyText) {
  // The picture never reaches a printf-style format: "%" scales by 100 and stands as
  // itself, and every other character of a directive is a literal.
  struct Case {
    const char *picture, *result;
  } cases[] = {
      {"%n%n%n", "%n%n%n1500000"},
      {"%s%s%s%s", "%s%s%s%s150000000"},
      {"%x", "%x150"},
      {"%99999999d", "%99999999d150"},
      {"%*d", "%*d150"},
      {"0%n", "150%n"},
      {"#,##0.00%s", "150.00%s"},
      {"\\%n", "%n2"},
      {"%.9999f", "%1509999f"},
  };
  for (const Case &c : cases) EXPECT_EQ(Format("1.5", c.picture), c.result) << c.picture;
}

TEST_F(FormatFunctions, PictureErrors) {
  for (const char *picture : {"0.0.0", "0E0", "0E+0E+0", "0.0e"}) {
    ClearErrors();
    Result r;
    Eval((std::string("Format$(1, \"") + picture + "\")").c_str(), &r);
    EXPECT_FALSE(r.ok) << picture;
    EXPECT_EQ(ErrorIds(), "643") << picture;
  }
  ClearErrors();
  Result r;
  Eval("Format$(\"x\", \"0\")", &r);
  EXPECT_EQ(ErrorIds(), "854 305");
  ClearErrors();
  Eval("Format$(1, 2)", &r);
  EXPECT_EQ(ErrorIds(), "305");
}

TEST_F(FormatFunctions, DoubleByteCharactersOnlyInQuotes) {
  ASSERT_EQ(SelectSystemCharset(kCharsetWindowsJapanese), 1);
  EXPECT_EQ(Format("12", "0\"\x83\x41\""), "12\x83\x41");
  EXPECT_EQ(Format("12", "0\x83\x41"), "<failed 643>");
  SelectSystemCharset(kCharsetWindowsLatin1);
}

TEST_F(FormatFunctions, PicturesUseTheLocaleSymbols) {
  UseGermanStyleLocale();
  EXPECT_EQ(Format("1234.5", "#,##0.00"), "1.234,50");
  GetSessionFormatSettings()->numberFormat = 1;  // Set Format Number "9,999.9"
  EXPECT_EQ(Format("1234.5", "#,##0.00"), "1,234.50");
}

TEST_F(FormatFunctions, NumbersInTheLocale) {
  EXPECT_EQ(Text("FormatNumber$(1234567.5)"), "1,234,567.5");
  EXPECT_EQ(Text("FormatNumber$(12)"), "12");
  EXPECT_EQ(Text("FormatNumber$(\"1234.25\")"), "1,234.25");
  EXPECT_EQ(Text("FormatNumber$(0.1234567)"), "0.123457");
  EXPECT_EQ(Text("DeformatNumber$(\"1,234,567.5\")"), "1234567.5");
  UseGermanStyleLocale();
  EXPECT_EQ(Text("FormatNumber$(1234567.5)"), "1.234.567,5");
  EXPECT_EQ(Text("FormatNumber$(-1234)"), "-1.234");
  EXPECT_EQ(Text("DeformatNumber$(\"1.234.567,5\")"), "1234567.5");
  Result bad;
  ClearErrors();
  Eval("FormatNumber$(CurDate())", &bad);
  EXPECT_EQ(ErrorIds(), "305");
}

TEST_F(FormatFunctions, StrForms) {
  EXPECT_EQ(Text("Str$(\"abc\")"), "abc");
  EXPECT_EQ(Text("Str$(12)"), "12");
  EXPECT_EQ(Text("Str$(1.5)"), "1.5");
  EXPECT_EQ(Text("Str$(1 = 1)"), "T");
  // Numbers written in the statement take the general form: six significant digits
  // from 10^12 on (a whole number once kept all its digits, unlike its negation).
  struct Case {
    const char *expression, *text;
  } numbers[] = {
      {"Str$(1e15)", "1e+15"},          {"Str$(-1e15)", "-1e+15"},
      {"Str$(1e14)", "1e+14"},          {"Str$(1e16)", "1e+16"},
      {"Str$(1.5e15)", "1.5e+15"},      {"Str$(1e15 + 0.5)", "1e+15"},
      {"Str$(12345678901234.0)", "1.23457e+13"},
      {"Str$(999999999999.5)", "999999999999.5"},
      {"Str$(123456.789)", "123456.79"}, {"Str$(0.000123456789)", "0.000123457"},
      {"Str$(-0.5)", "-0.5"},           {"Str$(1e15 * 1)", "1e+15"},
      {"Str$(1000000000000000)", "1000000000000000"},   // a whole-number literal: LargeInt
  };
  for (const Case &c : numbers) EXPECT_EQ(Text(c.expression), c.text) << c.expression;
  UseGermanStyleLocale();
  EXPECT_EQ(Text("Str$(1.5)"), "1.5");  // numbers stay in program form
  EXPECT_EQ(Text("Str$(NumberToDate(20200131))"), "31.01.2020");
}

TEST_F(FormatFunctions, DatesAndTimes) {
  EXPECT_EQ(Text("FormatDate$(NumberToDate(20200131))"), "1/31/2020");
  EXPECT_EQ(Text("FormatDate$(\"20200131\")"), "1/31/2020");
  UseGermanStyleLocale();
  EXPECT_EQ(Text("FormatDate$(NumberToDate(20200131))"), "31.01.2020");
  EXPECT_EQ(Text("FormatTime$(StringToTime(\"13:04:05.123\"), \"HH:mm:ss.fff\")"), "13:04:05.123");
  EXPECT_EQ(Text("FormatTime$(StringToTime(\"13:04:05\"), \"h:mm tt\")"), "1:04 PM");
  ClearErrors();
  Result bad;
  Eval("FormatDate$(\"no date\")", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(ErrorIds().find("305"), std::string::npos);
}

}  // namespace format_functions_test
}  // namespace

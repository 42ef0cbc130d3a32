// The statement-text builder: buffer limits, literal forms that read back through the
// lexer, and items that are refused instead of being dropped silently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/interpreter/statement_text.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace {

using namespace cv;

unsigned FirstError() {
  ErrorStack *s = GetErrorStack();
  return s->postCount ? s->entries[0].id : 0;
}

class StatementText : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrors();
    ASSERT_EQ(NewStatementBuffer(&buffer_), 1);
  }
  void TearDown() override {
    FreeStatementBuffer(&buffer_);
    ClearErrors();
  }
  std::string Text() const { return buffer_.text; }
  StatementBuffer buffer_{};
};

TEST_F(StatementText, BuffersHaveTheirLimits) {
  EXPECT_EQ(buffer_.limit, 64000u);
  StatementBuffer large{};
  char *work = nullptr;
  ASSERT_EQ(NewLargeStatementBuffer(&large, &work), 1);
  EXPECT_EQ(large.limit, 320000u);
  EXPECT_EQ(work, large.text);
  FreeStatementBuffer(&large);
  EXPECT_EQ(large.text, nullptr);
}

TEST_F(StatementText, TextReachingTheLimitIsRefusedAndReported) {
  std::string almost(63999, 'a');
  EXPECT_EQ(AppendStatementText(&buffer_, almost.c_str()), 64000u);  // fits: 63999 < 64000
  EXPECT_EQ(buffer_.dropped, 0);
  ResetStatementBuffer(&buffer_);
  EXPECT_EQ(AppendStatementText(&buffer_, "ab"), 3u);
  EXPECT_EQ(AppendStatementText(&buffer_, std::string(63998, 'x').c_str()), 2u);
  EXPECT_EQ(Text(), "ab");  // the earlier text stays whole
  EXPECT_EQ(buffer_.dropped, 1);
  EXPECT_EQ(FirstError(), kMsgStatementTooLong);
  // One byte less fits.
  EXPECT_EQ(AppendStatementText(&buffer_, std::string(63997, 'x').c_str()), 63998u);
}

TEST_F(StatementText, NumbersAndKeywords) {
  AppendStatementKeyword(&buffer_, kKwSet);
  AppendStatementInt(&buffer_, -5);
  AppendStatementLong(&buffer_, 2147483647);
  AppendStatementLargeInt(&buffer_, -9000000000000000000LL);
  AppendStatementDouble(&buffer_, 1.5);
  AppendStatementBlanks(&buffer_, 3, 0);
  AppendStatementBlanks(&buffer_, 2, 1);
  EXPECT_EQ(Text(), "set -5 2147483647 -9000000000000000000 1.5   ");
}

TEST_F(StatementText, DoublesReadBackAsTheSameNumber) {
  const double values[] = {0.0, -0.0, 1.0 / 3.0, 123456789.125, 1e-300, 6.02214076e23,
                           -2.5, 0.1, 16711680};
  for (double d : values) {
    ResetStatementBuffer(&buffer_);
    ASSERT_EQ(AppendStatementDouble(&buffer_, d), 1);
    std::string text = Text();
    ASSERT_EQ(text.back(), ' ');
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
    EXPECT_EQ(text.find("-0 "), std::string::npos) << text;
  }
  ResetStatementBuffer(&buffer_);
  AppendStatementDouble(&buffer_, 0.1);
  EXPECT_EQ(Text(), "0.1 ");  // short numbers keep their short form
}

// The text of a double is the fewest digits, six at least, that read back as the number:
// every written workspace and statement depends on it staying the same text. Checked
// against its definition (each digit count tried in turn) for numbers at the edges of
// the double format and for numbers of every magnitude drawn from a fixed seed.
std::string StatementTextByDefinition(double d) {
  if (d == 0) d = 0;
  char text[64];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, d);
    if (std::strtod(text, nullptr) == d) break;
  }
  return text;
}

TEST(StatementTextNumbers, TheFewestDigitsThatReadBack) {
  std::vector<double> values = {
      0.0, -0.0, 0.1, 0.3, 1.0 / 3.0, 2.0 / 3.0, 4.35, 123456.7, 1234567, 16711680,
      9007199254740993.0, 1e23, 8.41e21, 5e-324, -5e-324, 2.2250738585072014e-308,
      2.2250738585072009e-308, 1.7976931348623157e308, -1.7976931348623157e308,
      std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 0.000123456789012345,
      std::ldexp(1.0, 54), std::ldexp(1.0, -1022), std::ldexp(1.0, 1023), 1e-300,
      6.02214076e23, 4.3333333333333333, 72.000000000000014, 1e15, 1e16, 1e17, 1e21};
  std::mt19937_64 random(20261216);
  while (values.size() < 20000) {
    // Any finite bit pattern, and decimal-looking numbers of a few digits too.
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<int>(random() % 12)));
  }
  for (double d : values) {
    char text[64];
    ASSERT_EQ(FormatRoundTripDouble(d, text, sizeof text), 1) << d;
    ASSERT_EQ(std::string(text), StatementTextByDefinition(d)) << std::hexfloat << d;
    ASSERT_EQ(RoundTripDoubleText(d), text);
  }
  // Too small an output refuses rather than cuts.
  char small[8];
  EXPECT_EQ(FormatRoundTripDouble(1.0 / 3.0, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(StatementText, NonFiniteNumbersAreRefused) {
  AppendStatementText(&buffer_, "x = ");
  EXPECT_EQ(AppendStatementDouble(&buffer_, std::nan("")), 0);
  EXPECT_EQ(AppendStatementDouble(&buffer_, INFINITY), 0);
  EXPECT_EQ(Text(), "x = ");
  EXPECT_EQ(buffer_.dropped, 1);
  EXPECT_EQ(FirstError(), kMsgLiteralNotWritable);
}

TEST_F(StatementText, ValuesAsLiterals) {
  struct Case {
    const char *text;
    unsigned tag;
    const char *written;
  } cases[] = {
      {"say \"hi\"", 1, "\"say \"\"hi\"\"\" "},
      {"", 1, "\"\" "},
      {"2.5", 8, "2.5  "},
      {"2.5", 2, "2.5  "},
      {"-42", 3, "-42  "},
      {"7", 4, "7  "},
      {"-9000000000000000000", 39, "-9000000000000000000  "},
  };
  for (const Case &c : cases) {
    ResetStatementBuffer(&buffer_);
    EXPECT_EQ(AppendStatementValue(&buffer_, c.text, c.tag), 1) << c.text;
    EXPECT_EQ(Text(), c.written) << c.text;
  }
}

TEST_F(StatementText, ValuesThatWouldNotReadBackAreRefused) {
  struct Case {
    const char *text;
    unsigned tag;
  } cases[] = {
      {"two\nlines", 1},
      {"abc", 8},
      {"12abc", 3},
      {"4294967296", 3},
      {"1.5", 3},
      {"x", 13},
  };
  for (const Case &c : cases) {
    ResetStatementBuffer(&buffer_);
    ClearErrors();
    EXPECT_EQ(AppendStatementValue(&buffer_, c.text, c.tag), 0) << c.text;
    EXPECT_EQ(Text(), "") << c.text;
    EXPECT_EQ(buffer_.dropped, 1) << c.text;
    EXPECT_EQ(FirstError(), kMsgLiteralNotWritable) << c.text;
  }
  // A text longer than a literal may be is refused, not cut.
  ResetStatementBuffer(&buffer_);
  EXPECT_EQ(AppendStatementValue(&buffer_, std::string(256, 'q').c_str(), 1), 0);
  EXPECT_EQ(Text(), "");
  ResetStatementBuffer(&buffer_);
  EXPECT_EQ(AppendStatementValue(&buffer_, std::string(255, '"').c_str(), 1), 1);
  EXPECT_EQ(Text().size(), 2u * 255 + 2 + 1);
}

// A quoted text with doubled quotes reads back through the lexer as the same text.
TEST_F(StatementText, QuotedTextRoundTripsThroughTheLexer) {
  const char *original = "He said \"\"yes\"\" and 'no'";
  char quoted[128];
  ASSERT_EQ(QuoteStatementLiteral(original, quoted, sizeof quoted), 1);
  std::string seen;
  // Read it with the lexer directly.
  InterpreterState state;
  SaveInterpreterState(&state);
  // Scan the literal as the lexer would.
  int length = 0;
  int code = ScanLexeme(quoted, &length);
  EXPECT_EQ(code, kLexemeString);
  EXPECT_EQ(length, static_cast<int>(std::strlen(quoted)));
  seen = TokenBuffer();
  RestoreInterpreterState(&state);
  EXPECT_EQ(seen, original);
}

TEST_F(StatementText, OnOffClausesAndCommas) {
  AppendOnOffClause(&buffer_, kKwVisible, 1, 2, 1);
  EXPECT_EQ(Text(), "  visible on \n, ");
  ResetStatementBuffer(&buffer_);
  AppendOnOffClause(&buffer_, kKwVisible, 0, 2, 0);
  EXPECT_EQ(Text(), "visible off ");

  char text[] = "a, b, c";
  char *cut = TruncateAtComma(text);
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(text, "a, b");
  char plain[] = "abc";
  EXPECT_EQ(TruncateAtComma(plain), nullptr);
  EXPECT_STREQ(plain, "abc");
}

TEST_F(StatementText, LayerSettingsMergeOnlyMarkedParts) {
  LayerSettings target{}, source{};
  target.linePen.color = 1;
  target.brush.foreColor = 2;
  target.flags = kLayerSettingsBrush;
  source.linePen.color = 100;
  source.brush.foreColor = 200;
  source.symbol.code = 35;
  source.flags = kLayerSettingsLinePen | kLayerSettingsSymbol;
  MergeLayerSettings(&target, &source);
  EXPECT_EQ(target.linePen.color, 100u);
  EXPECT_EQ(target.symbol.code, 35);
  EXPECT_EQ(target.brush.foreColor, 2u);  // not marked in the source
  EXPECT_EQ(target.flags, kLayerSettingsBrush | kLayerSettingsLinePen | kLayerSettingsSymbol);
  EXPECT_EQ(target.hasCoordSys, 0);
}

}  // namespace

// The scanner over statement text: token kinds, numbers, strings, comments, words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"

namespace {

using namespace cv;

struct Tok {
  unsigned kind = 0;
  unsigned keyword = 0;
  long long whole = 0;
  double number = 0;
  std::string text;
};

std::vector<Tok> *g_collected = nullptr;

Tok Describe(const Token *t) {
  Tok k;
  k.kind = t->tag;
  if (t->tag == kTokenKeyword) k.keyword = static_cast<std::uint16_t>(t->u.integer);
  if (t->tag == kTokenLargeInt) k.whole = t->u.largeInt;
  if (t->tag == kTokenDouble) k.number = t->u.number;
  if (t->tag == kTokenString || t->tag == kTokenIdentifier) k.text = t->u.borrowed;
  return k;
}

// Stands in for the expression compiler: takes every token of the text.
int CollectAll(MemHandle *code, std::uint16_t *cls) {
  while (CurrentToken()) {
    g_collected->push_back(Describe(CurrentToken()));
    NextToken();
  }
  *cls = 0;
  return falloc2(16, code, nullptr);
}

std::vector<Tok> Scan(const char *text) {
  std::vector<Tok> out;
  g_collected = &out;
  ExpressionCompiler previous = GetExpressionCompiler();
  SetExpressionCompiler(CollectAll);
  MemHandle code = ParseExpressionText(text, 0);
  if (code) ffree2(&code);
  SetExpressionCompiler(previous);
  g_collected = nullptr;
  return out;
}

Tok ScanOne(const char *text) {
  std::vector<Tok> t = Scan(text);
  EXPECT_EQ(t.size(), 1u) << text;
  return t.empty() ? Tok{} : t[0];
}

TEST(Lexer, NumbersTakeTheRightKind) {
  struct Case {
    const char *text;
    unsigned kind;
    long long whole;
    double number;
  } cases[] = {
      {"&H7FFFFFFF", kTokenLargeInt, 2147483647LL, 0},
      {"&HFFFFFFFF", kTokenDouble, 0, -1.0},       // eight digits: a signed 32-bit pattern
      {"&hff", kTokenLargeInt, 255, 0},
      {"&H100000000", kTokenLargeInt, 4294967296LL, 0},
      {"&HFFFFFFFFFFFFFFFF", kTokenDouble, 0, -1.0},
      {"007", kTokenLargeInt, 7, 0},
      {"9223372036854775807", kTokenLargeInt, 9223372036854775807LL, 0},
      // Nineteen digits that do not fit 64 bits stay a double, never a wrapped value.
      {"9999999999999999999", kTokenDouble, 0, 9999999999999999999.0},
      {"12345678901234567890", kTokenDouble, 0, 12345678901234567890.0},
      {"1.5", kTokenDouble, 0, 1.5},
      {"1e3", kTokenDouble, 0, 1000.0},
      {".25", kTokenDouble, 0, 0.25},
      {"2.", kTokenDouble, 0, 2.0},
      {"1E-2", kTokenDouble, 0, 0.01},
  };
  for (const Case &c : cases) {
    Tok t = ScanOne(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    if (c.kind == kTokenLargeInt) {
      EXPECT_EQ(t.whole, c.whole) << c.text;
    } else {
      EXPECT_DOUBLE_EQ(t.number, c.number) << c.text;
    }
  }
  EXPECT_EQ(GetLastErrorCode(), 0);
}

TEST(Lexer, ANumberRunOnIntoAWordOrASecondPointIsRefused) {
  // A number ends where the conversion stops; what may follow it is an operator, a
  // blank or a bracket, never a name's character or another point: "1e = 5" read as 1
  // and a word made "pop = 1e = 5" an assignment and a second statement.
  const char *refused[] = {"1e", "1ex", "0x1A", "12abc", "1.2.3", "2_", "3#", "4~", ".5e", "7\xC3\xA9"};
  for (const char *number : refused) {
    ClearErrors();
    std::vector<Tok> t = Scan((std::string("x = ") + number + " = 5").c_str());
    ASSERT_EQ(t.size(), 2u) << number;  // nothing after the number is scanned
    EXPECT_EQ(GetErrorCode(), static_cast<int>(kMsgNumberMalformed)) << number;
    char shown[300];
    FetchErrorText(1, shown, sizeof shown);
    EXPECT_EQ(std::string(shown).rfind(std::string(number) + " is not a number.", 0), 0u) << shown;
  }
  ClearErrors();
  struct Kept {
    const char *text;
    double number;
  } kept[] = {{"1e5", 1e5}, {"1.e2", 100}, {".5", 0.5}, {"1.", 1}, {"2E-1", 0.2}};
  for (const Kept &k : kept) {
    std::vector<Tok> t = Scan(k.text);
    ASSERT_EQ(t.size(), 1u) << k.text;
    EXPECT_DOUBLE_EQ(t[0].kind == kTokenLargeInt ? static_cast<double>(t[0].whole) : t[0].number, k.number) << k.text;
  }
  // Operators and brackets end a number; a hex prefix without a digit is the
  // concatenation operator and a word.
  std::vector<Tok> t = Scan("1+2) &Hz");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[1].keyword, kKwPlus);
  EXPECT_EQ(t[3].keyword, kKwCloseParen);
  EXPECT_EQ(t[4].keyword, kKwAmpersand);
  EXPECT_EQ(t[5].text, "Hz");
  EXPECT_EQ(GetLastErrorCode(), 0);
}

TEST(Lexer, StringLiterals) {
  Tok t = ScanOne("\"say \"\"hi\"\" now\"");
  EXPECT_EQ(t.kind, kTokenString);
  EXPECT_EQ(t.text, "say \"hi\" now");
  EXPECT_EQ(ScanOne("\"\"").text, "");

  // Without its closing quote the literal is refused as a literal too long is: no token,
  // nothing after it scanned, the message posted for the statement being read.
  ClearErrors();
  std::vector<Tok> u = Scan("x = \"open ended");
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[1].keyword, kKwEqualSign);
  EXPECT_EQ(GetErrorCode(), static_cast<int>(kMsgUnterminatedString));
  ClearErrors();
}

TEST(Lexer, LiteralLongerThanTheBufferIsRefused) {
  // The longest literal the token holds comes through whole.
  ClearErrors();
  std::string longest = "\"" + std::string(kMaxStringLiteral, 'a') + "\" zzz";
  std::vector<Tok> t = Scan(longest.c_str());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, std::string(kMaxStringLiteral, 'a'));
  EXPECT_EQ(t[1].text, "zzz");
  EXPECT_EQ(GetLastErrorCode(), 0);

  // One character more is an error, never a cut text: no token, and nothing after it
  // is scanned, so no statement runs on part of the literal.
  for (int extra : {1, 800}) {
    ClearErrors();
    std::string text = "x \"" + std::string(kMaxStringLiteral + extra, 'a') + "\" zzz";
    t = Scan(text.c_str());
    ASSERT_EQ(t.size(), 1u) << extra;
    EXPECT_EQ(t[0].text, "x");
    EXPECT_EQ(GetErrorCode(), static_cast<int>(kMsgStringLiteralTooLong)) << extra;
  }
  ClearErrors();
}

TEST(Lexer, NumbersKeepTheirWholeValueOrAreRefused) {
  const std::string zeros308(308, '0'), zeros2500(2500, '0');
  struct Case {
    std::string text;
    double number;  // the double the literal stands for
  } kept[] = {
      {"1" + zeros308, 1e308},                      // 309 digits
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1e-400", 0.0},                              // too small: the nearest double
      {"1e-310", 1e-310},
      {zeros2500 + "7", 7.0},                       // longer than the token buffer
      {"0." + zeros2500 + "7e2501", 7.0},
      {"1" + std::string(400, '0') + "e-100", 1e300},
      {"0." + std::string(400, '0') + "1e500", 1e99},
  };
  for (const Case &c : kept) {
    ClearErrors();
    std::vector<Tok> t = Scan(c.text.c_str());
    ASSERT_EQ(t.size(), 1u) << c.text.substr(0, 20);
    EXPECT_EQ(t[0].kind, kTokenDouble) << c.text.substr(0, 20);
    EXPECT_DOUBLE_EQ(t[0].number, c.number) << c.text.substr(0, 20);
    EXPECT_EQ(GetLastErrorCode(), 0) << c.text.substr(0, 20);
  }

  const std::string refused[] = {
      "1" + zeros308 + "0",  // 310 digits
      "1e309",
      "1.8e308",
      "1" + std::string(500, '0') + "e-100",
      "1" + zeros2500,
      "0." + zeros2500 + "1e2900",
      "&H1FFFFFFFFFFFFFFFF",  // seventeen hexadecimal digits
  };
  for (const std::string &number : refused) {
    ClearErrors();
    std::vector<Tok> t = Scan(("x = " + number + " + 1").c_str());
    ASSERT_EQ(t.size(), 2u) << number.substr(0, 20);
    EXPECT_EQ(GetErrorCode(), static_cast<int>(kMsgNumberLiteralTooLarge))
        << number.substr(0, 20);
  }
  ClearErrors();
}

TEST(Lexer, CommentEndsStatementText) {
  std::vector<Tok> t = Scan("abc ' the rest is a comment\nsecond line");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].kind, kTokenIdentifier);
  EXPECT_EQ(t[0].text, "abc");
  EXPECT_TRUE(Scan("   \t\r\n").empty());
}

TEST(Lexer, PunctuationAndOperators) {
  std::vector<unsigned> want = {kKwHash, kKwAmpersand, kKwOpenParen, kKwCloseParen, kKwTimes,
                                kKwPlus, kKwComma, kKwMinus, kKwDot, kKwDivide, kKwColon,
                                kKwSemicolon, kKwEqualSign, kKwQuestion, kKwOpenBracket,
                                kKwBackslash, kKwCloseBracket, kKwCaret, kKwOpenBrace,
                                kKwCloseBrace, kKwNotEqualSign, kKwLessEqualSign,
                                kKwGreaterEqualSign, kKwLessSign, kKwGreaterSign};
  ClearErrors();
  std::vector<Tok> t = Scan("# & ( ) * + , - . / : ; = ? [ \\ ] ^ { } <> <= >= < > ! zzz");
  ASSERT_EQ(t.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(t[i].kind, kTokenKeyword) << i;
    EXPECT_EQ(t[i].keyword, want[i]) << i;
  }
  // A character no lexeme begins with gives no token, and nothing after it is scanned.
  EXPECT_EQ(GetErrorCode(), static_cast<int>(kMsgUnexpectedCharacter));
  ClearErrors();
}

TEST(Lexer, WordsAndTypeCharacters) {
  std::vector<Tok> t = Scan("SELECT Select select select$ a.b _x ~y");
  ASSERT_EQ(t.size(), 9u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i].keyword, kKwSelect) << i;
  EXPECT_EQ(t[3].kind, kTokenIdentifier);
  EXPECT_EQ(t[3].text, "select$");
  EXPECT_EQ(t[4].text, "a");
  EXPECT_EQ(t[5].keyword, kKwDot);
  EXPECT_EQ(t[6].text, "b");
  EXPECT_EQ(t[7].text, "_x");
  EXPECT_EQ(t[8].text, "~y");
}

TEST(Lexer, LongWordKeepsThirtyOneCharacters) {
  std::string word(40, 'q');
  std::vector<Tok> t = Scan((word + " tail").c_str());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, std::string(31, 'q'));
  EXPECT_EQ(t[1].text, "tail");
}

TEST(Lexer, DoubleByteCharactersStayWhole) {
  // A Shift-JIS style set: 0x81..0x9F lead bytes, whose trail byte may be "\\".
  unsigned char leads[256] = {0};
  for (int c = 0x81; c <= 0x9F; ++c) leads[c] = 1;
  SetSystemLeadBytes(leads);
  std::vector<Tok> t = Scan("\x83\x5C" "ab = \"x\x83\x5C\"\"\"");
  SetSystemLeadBytes(nullptr);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].kind, kTokenIdentifier);
  EXPECT_EQ(t[0].text, "\x83\x5C" "ab");
  EXPECT_EQ(t[2].kind, kTokenString);
  EXPECT_EQ(t[2].text, "x\x83\x5C\"");
}

TEST(Lexer, TokenTextForMessages) {
  char buffer[64];
  Token t{};
  t.tag = kTokenKeyword;
  t.u.integer = kKwNotEqualSign;
  TokenText(&t, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "<>");
  t.u.integer = kKwUnknownChar;
  TokenText(&t, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, LoadResString(kMsgUnknownCharacter));
  t.tag = kTokenLargeInt;
  t.u.largeInt = -42;
  TokenText(&t, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "-42");
  t.tag = kTokenDouble;
  t.u.number = 1.5;
  TokenText(&t, buffer, 3);
  EXPECT_STREQ(buffer, "1.");  // bounded
  TokenText(nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'z';
  TokenText(&t, buffer, 0);
  EXPECT_EQ(buffer[0], 'z');
}

TEST(Lexer, SkipBlanks) {
  EXPECT_EQ(SkipBlanks(" \t\r\n\f"), nullptr);
  const char *s = "  \fx";
  EXPECT_EQ(SkipBlanks(s), s + 3);
  EXPECT_EQ(SkipBlanks(nullptr), nullptr);
}

TEST(Names, ValidNames) {
  struct Case {
    const char *text;
    int valid;
  } cases[] = {{"abc", 1},  {"a1_#~", 1}, {"name$", 1}, {"1st", 0},   {"#a", 0},
               {"", 0},     {"a$b", 0},   {"a b", 0},   {"_x", 1},    {"$", 0}};
  for (const Case &c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << c.text;
}

TEST(Names, MakeValidName) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {{"1st name", "_1st_name"}, {"a.b$", "a_b$"},  {"$x", "_x"}, {"$", "_$"},
               {"#1", "_#1"},           {"ok", "ok"},       {"a$b", "a_b"}};
  for (const Case &c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.in);
    MakeValidName(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
    EXPECT_TRUE(IsValidName(buffer)) << c.in;
  }
  // Exactly 32 characters: cut to 30, then the "_" in front.
  char buffer[64];
  std::string digits = "9" + std::string(31, 'a');
  std::strcpy(buffer, digits.c_str());
  MakeValidName(buffer);
  EXPECT_EQ(std::string(buffer), "_9" + std::string(29, 'a'));
  // Longer names still fit a 33-byte name buffer.
  std::strcpy(buffer, ("7" + std::string(40, 'b')).c_str());
  MakeValidName(buffer);
  EXPECT_LE(std::strlen(buffer), 32u);
}

TEST(Names, TableNamesFromFilesFollowTheRule) {
  char name[64];
  TableNameFromPath("/data/1st file.tab", name);
  EXPECT_STREQ(name, "_1st_file");
}

TEST(Names, HashIdentifier) {
  // Values worked out by hand from the bucket rule (h = h * 16 + c, top nibble folded).
  EXPECT_EQ(HashIdentifier("A"), 65u);
  EXPECT_EQ(HashIdentifier("AB"), 62u);
  EXPECT_EQ(HashIdentifier(""), 0u);
  EXPECT_EQ(HashIdentifier("ABCDEFGHIJ"), 36u);
  for (const char *s : {"PI", "MY_LONG_MACRO_NAME_1234567890", "\xe9t\xe9"})
    EXPECT_LT(HashIdentifier(s), 87u);
}

}  // namespace

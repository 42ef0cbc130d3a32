// The expression compiler: the grammar and its precedence, lists, calls, names, the
// class byte, the block layout and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Tokens;

class ExprCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    SetSyntaxVersion(kCurrentSyntaxVersion);
    ClearErrors();
  }
  void TearDown() override {
    FreeStatementVariables();
    SetSyntaxVersion(kCurrentSyntaxVersion);
  }
};

TEST_F(ExprCompiler, GrammarProducesPostfixCode) {
  struct Case {
    const char *text;
    const char *tokens;
  } cases[] = {
      {"1 + 2 * 3", "k39:1 k39:2 k39:3 14 12"},
      {"1 + 2 & 3", "k39:1 k39:2 12 k39:3 37"},
      {"a = b = c", "k24:a k24:b 20 k24:c 20"},
      {"Not a = b", "k24:a k24:b 20 19"},
      {"2 ^ 3 ^ 2", "k39:2 k39:3 k39:2 30 30"},
      {"-2 ^ 2", "k39:2 k39:2 30 16"},
      {"+5", "k39:5"},
      {"a Or b And c", "k24:a k24:b k24:c 18 17"},
      {"x In (1, 2, 3)", "k24:x k39:1 k39:2 k39:3 L27/3/20"},
      {"x Not In (1, 2)", "k24:x k39:1 k39:2 L28/2/21"},
      {"x In ()", "k24:x L27/0/20"},
      {"x In (1, 2,)", "k24:x k39:1 k39:2 L27/2/20"},
      {"x > Any (1, 2)", "k24:x k39:1 k39:2 L27/2/25"},
      {"x <> All (1)", "k24:x k39:1 L28/1/21"},
      {"x Between 1 And 2", "k24:x k39:1 k39:2 26"},
      {"s Like \"a%\"", "k24:s k10:\"a%\" k10:\"\" 36"},
      {"s Like \"a!%\" Escape \"!\"", "k24:s k10:\"a!%\" k10:\"!\" 36"},
      {"s Not Like \"a\"", "k24:s k10:\"a\" k10:\"\" 36 19"},
      {"o Contains Entire p", "k24:o k24:p 34"},
      {"o Contains Part p", "k24:o k24:p 33"},
      {"o Contains p", "k24:o k24:p 32"},
      {"o Entirely Within p", "k24:o k24:p 35"},
      {"o Partly Within p", "k24:o k24:p 33"},
      {"o Intersects p", "k24:o k24:p 33"},
      {"o Within p", "k24:o k24:p 31"},
      {"7 \\ 2 Mod 3", "k39:7 k39:2 10 k39:3 11"},
      {"1.5", "k2"},
      {"States.col(1+1)", "k24:States.COL2"},
      {"States.Pop", "k24:States.Pop"},
      {"CurDate", "k24:CurDate"},
      {"CurDate()", "f29/0"},
      {"abs(-1)", "k39:1 16 f0/1"},
      {"Mid$(\"abc\", 2, 1)", "k10:\"abc\" k39:2 k39:1 f41/3"},
      {"(1 + 2) * 3", "k39:1 k39:2 12 k39:3 14"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(Tokens(c.text), c.tokens) << c.text << " errors: " << ErrorIds();
  }
}

TEST_F(ExprCompiler, SyntaxErrorsFailTheWholeParse) {
  struct Case {
    const char *text;
    const char *errors;
  } cases[] = {
      {"", "615"},                     // nothing where an expression belongs
      {"a Not Between 1 And 2", "615"},
      {"Round(1)", "303"},
      {"Abs(1, 2)", "303"},
      {"Abs(1", "615 809"},
      {"x In (1, 2", "615"},
      {"1 +", "615"},
      {"States.col(a)", "676"},
      {"o Entirely p", "615"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(Tokens(c.text), "") << c.text;
    EXPECT_EQ(ErrorIds(), c.errors) << c.text;
  }
}

TEST_F(ExprCompiler, ListsHoldAtMost254Values) {
  std::string list = "x In (1";
  for (int i = 2; i <= 254; ++i) list += ", " + std::to_string(i);
  std::string text = list + ")";
  std::string tokens = Tokens(text.c_str());
  EXPECT_NE(tokens.find("L27/254/20"), std::string::npos) << ErrorIds();

  ClearErrors();
  text = list + ", 255)";
  EXPECT_EQ(Tokens(text.c_str()), "");
  EXPECT_EQ(ErrorIds(), "575");
}

TEST_F(ExprCompiler, ClassIsTheLargestKindThatOccurs) {
  DeclareStatementVariable("v", kTagInteger, nullptr);
  struct Case {
    const char *text;
    std::uint16_t cls;
  } cases[] = {
      {"1", kClassConstant},        {"\"a\"", kClassConstant},
      {"Abs(1)", kClassBuiltin},    {"1 + 1", kClassOperator},
      {"Abs(1 + 1)", kClassOperator}, {"1 In ()", kClassOperator},
      {"v", kClassVariable},        {"Abs(v)", kClassVariable},
      {"v + name", kClassName},     {"-1", kClassOperator},
  };
  for (const Case &c : cases) {
    std::uint16_t cls = 99;
    EXPECT_NE(Tokens(c.text, &cls), "") << c.text;
    EXPECT_EQ(cls, c.cls) << c.text;
  }
}

TEST_F(ExprCompiler, BlockLayout) {
  // A constant alone: the code, then the data, at least 10 bytes in all.
  MemHandle code = ParseExpressionText("7", 0);
  ASSERT_NE(code, nullptr);
  auto *b = static_cast<std::uint8_t *>(code);
  EXPECT_GE(HandleSize(&code), 10u);
  EXPECT_EQ(b[0], kOpOperand);
  EXPECT_EQ(b[1], kOperandLargeInt);
  EXPECT_EQ(ReadCodeU16(b + 2), 5);  // offsets count from the start of the block
  EXPECT_EQ(b[4], kOpEnd);
  std::int64_t n = 0;
  std::memcpy(&n, b + 5, 8);
  EXPECT_EQ(n, 7);
  ffree2(&code);

  // A short name reserves room for a reference and a column number.
  code = ParseExpressionText("ab + 1", 0);
  ASSERT_NE(code, nullptr);
  b = static_cast<std::uint8_t *>(code);
  const int nameAt = ReadCodeU16(b + 2);
  const int numberAt = ReadCodeU16(b + 6);
  EXPECT_STREQ(reinterpret_cast<char *>(b + nameAt), "ab");
  EXPECT_GE(numberAt - nameAt, kExprNameReserve);
  EXPECT_TRUE(GetSingleColumnRef(static_cast<ExpressionCode *>(code), nullptr, nullptr) == 0);
  ffree2(&code);

  code = ParseExpressionText("ab", 0);
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(GetSingleColumnRef(static_cast<ExpressionCode *>(code), nullptr, nullptr));
  ffree2(&code);
}

TEST_F(ExprCompiler, CodeAndDataLimits) {
  // Each text constant takes 4 code bytes and its data: long texts fill the data area.
  std::string big(600, 'x');
  std::string text = "\"" + big + "\" & \"" + big + "\" & \"" + big + "\" & \"" + big + "\"";
  EXPECT_EQ(Tokens(text.c_str()), "");
  EXPECT_EQ(ErrorIds(), "965");

  // Many small operands fill the code area.
  ClearErrors();
  std::string sum = "1";
  for (int i = 0; i < 300; ++i) sum += "+1";
  EXPECT_EQ(Tokens(sum.c_str()), "");
  EXPECT_EQ(ErrorIds(), "965");
}

std::string Repeat(const std::string &piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(ExprCompiler, NestingDeeperThanTheLimitIsTooLong) {
  // Parentheses and prefix words emit next to no code, so only the nesting limit stops
  // these texts before they exhaust the machine stack.
  const std::string refused[] = {
      Repeat("(", 20000) + "1" + Repeat(")", 20000),
      Repeat("Abs(", 10000) + "1" + Repeat(")", 10000),
      Repeat("-", 50000) + "1",
      Repeat("+ ", 50000) + "1",
      Repeat("Not ", 20000) + "1",
      "2" + Repeat("^(2", 20000) + Repeat(")", 20000),
      "1 In (" + Repeat("(", 20000),
      Repeat("(", 1001) + "1" + Repeat(")", 1001),
  };
  for (const std::string &text : refused) {
    ClearErrors();
    EXPECT_EQ(Tokens(text.c_str()), "") << text.substr(0, 12);
    EXPECT_EQ(ErrorIds(), "965") << text.substr(0, 12);
  }
  // The limit itself compiles, and a refused text leaves nothing behind: the counts of
  // the refused parses above do not shorten the next one.
  ClearErrors();
  EXPECT_EQ(Tokens((Repeat("(", 1000) + "1" + Repeat(")", 1000)).c_str()), "k39:1");
  EXPECT_EQ(Tokens((Repeat("-", 999) + "1").c_str()),
            "k39:1" + Repeat(" 16", 999));
  EXPECT_EQ(Tokens(("Not " + Repeat("(", 998) + "1 = 1" + Repeat(")", 998)).c_str()),
            "k39:1 k39:1 20 19");
  EXPECT_EQ(ErrorIds(), "");
}

int CompileAsVersion150(MemHandle *code, std::uint16_t *cls) {
  SetSyntaxVersion(150);
  return ParseExpressionCode(code, cls);
}

TEST_F(ExprCompiler, ObsoleteNamesOnlyInOldStatements) {
  // Today Upper is no function: the name is left with "(" after it, an unknown function.
  EXPECT_EQ(Tokens("Upper(\"a\")"), "");
  EXPECT_EQ(ErrorIds(), "40232");
  ClearErrors();
  // Text compiled for an old statement file (the text runner resets the version).
  SetExpressionCompiler(CompileAsVersion150);
  EXPECT_EQ(Tokens("Upper(\"a\")"), "k10:\"a\" f34/1");
  EXPECT_EQ(Tokens("Area(o)"), "k24:o f98/1") << ErrorIds();
  SetExpressionCompiler(ParseExpressionCode);
}

TEST_F(ExprCompiler, StatementVariables) {
  std::uint16_t index = 0;
  ASSERT_TRUE(DeclareStatementVariable("Counter", kTagInteger, &index));
  EXPECT_EQ(Tokens("counter + 1"), "v240 k39:1 12");
  // A variable that holds an alias names a table.
  std::uint16_t aliasIndex = 0;
  ASSERT_TRUE(DeclareStatementVariable("t", kTagAlias, &aliasIndex));
  Value alias{};
  alias.tag = kTagAlias;
  char *text = nullptr;
  ASSERT_TRUE(AllocValueText(6, &alias, &text));
  std::strcpy(text, "States");
  ASSERT_TRUE(AssignVariableValue(StatementVariableValues(), aliasIndex, nullptr, 0,
                                  kOpStatementVariable, &alias));
  FreeValue(&alias);
  EXPECT_EQ(Tokens("t"), "k24:States");
}

TEST_F(ExprCompiler, SubqueryOutsideSelect) {
  EXPECT_EQ(Tokens("x In (Select a From b)"), "");
  EXPECT_EQ(ErrorIds(), "970");
  EXPECT_FALSE(IsParsingSubquery());
}

TEST_F(ExprCompiler, RelocationOfCallData) {
  // A program call's data offset is moved like an operand's.
  ExpressionBuffer *buffer = new ExpressionBuffer{};
  buffer->codeLength = 1;
  std::uint8_t tags[2] = {kTagInteger, kTagChar};
  int marker = 0;
  ASSERT_TRUE(EmitExpressionOperand(buffer, kOperandText, "ab"));
  ASSERT_TRUE(EmitExpressionCall(buffer, kOpProgramCall, 0, &marker, 7, 0, 0, 2, kTagFloat, tags));
  EXPECT_EQ(buffer->code[0], kClassProgramCall);
  EXPECT_EQ(buffer->code[5], kOpProgramCall);
  EXPECT_EQ(ReadCodeU16(buffer->code + 6), 3);  // after "ab" and its terminator
  delete buffer;
}

TEST_F(ExprCompiler, AdditiveOnlyModeLeavesComparisonsToTheStatement) {
  int previous = SetAdditiveOnlyMode(1);
  MemHandle code = ParseExpressionText("a + 1 = 2", 0);
  EXPECT_EQ(code, nullptr);  // "=" is left over: the text after the expression is reported
  EXPECT_EQ(ErrorIds(), "301");
  ClearErrors();
  EXPECT_EQ(Tokens("(a = 1) + 2"), "k24:a k39:1 20 k39:2 12");
  SetAdditiveOnlyMode(previous);
}

}  // namespace

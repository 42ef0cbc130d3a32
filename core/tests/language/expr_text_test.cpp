// Expressions written back as text: round trips of every operator and function through
// the compiler, parentheses and precedence, the inferred types against what evaluation
// gives, refusals, the text area and buffer limits, and the SQL forms over a fake table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"

namespace {
namespace expr_text_test {

using namespace cv;
using exprtest::ErrorIds;

// ---- A fake open table ------------------------------------------------------------------------

struct FakeColumn {
  const char *name;
  unsigned type;
  int width;
  // Built in SetUp, lent out by ResolveColumn and freed in TearDown.
  MemHandle code;
};

struct FakeTable {
  const char *alias = "World";
  FakeColumn columns[4] = {{"Name", kTagChar, 20, nullptr},
                           {"Pop", kTagFloat, 0, nullptr},
                           {"Founded", kTagDate, 0, nullptr},
                           {"Code", kTagInteger, 0, nullptr}};
  // Decides whether TableCoordSys reports longitude/latitude or a non-earth system, and with it
  // the measuring method in the SQL text.
  bool earth = true;
};

FakeTable g_table;
bool g_haveCurrentCoordSys = true;

// Builds the smallest code that reads one column: an operand token, a two-byte offset and the end
// byte, followed by the data at offset 5. The data is the table's address, low byte first, and
// then the column number.
MemHandle MakeStorageColumnCode(void *storage, std::uint8_t column) {
  std::uint8_t *block = nullptr;
  falloc2(4 + 1 + kExprRefSize + 1, &block, nullptr);
  block[0] = kOpOperand;
  block[1] = kOperandColumn;
  // The offset is counted from the start of the block, low byte first, and so points just past the
  // end byte.
  block[2] = 5;
  block[3] = 0;
  block[4] = kOpEnd;
  auto v = reinterpret_cast<std::uintptr_t>(storage);
  for (int i = 0; i < kExprRefSize; ++i) block[5 + i] = static_cast<std::uint8_t>(v >> (8 * i));
  block[5 + kExprRefSize] = column;
  return block;
}

int ResolveColumn(int, void *const *, const char *name, ResolvedColumn *out) {
  const char *dot = FindChar(name, '.');
  // A qualified name such as "World.Pop" is checked against the alias up to the dot and then
  // looked up as "Pop".
  if (dot) {
    if (!StringsEqualNoCaseN(name, g_table.alias, static_cast<int>(dot - name))) return 0;
    name = dot + 1;
  }
  out->table = &g_table;
  // The object and the row id have no stored column, so they return without a code; only the loop
  // below sets one.
  out->code = nullptr;
  if (CompareNoCase(name, "Obj") == 0 || CompareNoCase(name, "Object") == 0) {
    out->column = kObjectColumn;
    return 1;
  }
  if (CompareNoCase(name, "RowID") == 0) {
    out->column = kRowIdColumn;
    return 1;
  }
  for (int i = 0; i < 4; ++i) {
    if (CompareNoCase(name, g_table.columns[i].name) == 0) {
      out->column = static_cast<std::uint8_t>(i);
      out->code = static_cast<const ExpressionCode *>(g_table.columns[i].code);
      return 1;
    }
  }
  return 0;
}

void *FindOpenTable(const char *alias) {
  return CompareNoCase(alias, g_table.alias) == 0 ? &g_table : nullptr;
}

int ColumnInfo(std::uint8_t, void *reference, std::uint8_t column, char *name, int size,
               unsigned *type, int *width) {
  // The column number is checked before it indexes the four-element array.
  if (reference != &g_table || column >= 4) return 0;
  strcpyn(name, g_table.columns[column].name, static_cast<std::size_t>(size));
  *type = g_table.columns[column].type;
  *width = g_table.columns[column].width;
  return 1;
}

int TableAlias(void *reference, char *alias, int size) {
  if (reference != &g_table) return 0;
  strcpyn(alias, g_table.alias, static_cast<std::size_t>(size));
  return 1;
}

int TableCoordSys(void *reference, CoordSys *out) {
  if (reference != &g_table) return 0;
  *out = CoordSys{};
  out->projectionType = g_table.earth ? kProjLongLat : kProjNonEarth;
  return 1;
}

int CurrentCoordSys(CoordSys *out) {
  // Lets a test take the current system away, after which CreatePoint can no longer be written as
  // SQL.
  if (!g_haveCurrentCoordSys) return 0;
  *out = CoordSys{};
  out->projectionType = kProjLongLat;
  return 1;
}

int CompactCode(const CoordSys *cs, char *buffer, int size, int) {
  // For longitude/latitude this gives the "1,104" seen in the expected CV_Point texts.
  std::snprintf(buffer, static_cast<std::size_t>(size), "%d,104", cs->projectionType);
  return 1;
}

// Compiles, binds to the fake table, writes; "" when any step fails.
std::string Write(const char *text, unsigned *type = nullptr, int *width = nullptr, int qualify = 0,
                  int size = 4000) {
  MemHandle code = ParseExpressionText(text, 0);
  // Keeps a text that does not compile apart from one the writer refuses, which gives an empty
  // string.
  if (!code) return "<no compile>";
  void *tables[1] = {&g_table};
  if (!ResolveExpressionNames(1, tables, &code)) {
    // Names that are no columns of the table stay names.
    if (code) ffree2(&code);
    // Drops the messages of the failed binding, so that ErrorIds reports only what the writing
    // itself posts.
    ClearErrors();
    // Compiles again because ResolveExpressionNames works on the handle itself, and after a
    // failure its code is not relied on.
    code = ParseExpressionText(text, 0);
  }
  // Allocated at exactly the requested size, which lets the limit tests ask for a few bytes.
  std::vector<char> buffer(static_cast<std::size_t>(size));
  int ok = ExpressionToText(static_cast<ExpressionCode *>(code), type, width, buffer.data(), size, qualify);
  ffree2(&code);
  return ok ? std::string(buffer.data()) : std::string();
}

std::string WriteSql(const char *text, int qualify = 0) {
  int previous = SetSqlTextMode(1);
  std::string out = Write(text, nullptr, nullptr, qualify);
  // Puts back the mode found on entry, whether or not the writing succeeded.
  SetSqlTextMode(previous);
  return out;
}

// The same code in two blocks. A block's size is what the allocator gave, which may be a
// few bytes more than asked depending on the heap (the rest is zeroed): the blocks agree
// over the shorter and the longer holds only zeros past it.
bool SameBlocks(MemHandle a, MemHandle b) {
  // A missing block never counts as equal, so a second compilation that fails shows up as a failed
  // round trip.
  if (!a || !b) return false;
  std::size_t sa = HandleSize(&a), sb = HandleSize(&b);
  const std::size_t common = std::min(sa, sb);
  if (std::memcmp(a, b, common) != 0) return false;
  const unsigned char *longer = static_cast<const unsigned char *>(static_cast<void *>(sa > sb ? a : b));
  // For blocks of 48 and 52 bytes, the first 48 must match and the last 4 must be zero.
  for (std::size_t i = common; i < std::max(sa, sb); ++i)
    if (longer[i] != 0) return false;
  return true;
}

// Gives each test the same fake table, hooks and neutral locale. The column codes are allocated in
// SetUp, and the table lends them to the binder, so they must stay alive until TearDown frees
// them.
class ExprText : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
    for (int i = 0; i < 4; ++i) {
      g_table.columns[i].code = MakeStorageColumnCode(&g_table, static_cast<std::uint8_t>(i));
    }
    TableBindingHooks binding;
    binding.findOpenTable = FindOpenTable;
    binding.resolveColumn = ResolveColumn;
    SetTableBindingHooks(binding);
    ExpressionTextHooks hooks;
    hooks.columnInfo = ColumnInfo;
    hooks.tableAlias = TableAlias;
    hooks.tableCoordSys = TableCoordSys;
    hooks.currentCoordSys = CurrentCoordSys;
    SetExpressionTextHooks(hooks);
    SetCoordSysCodeFormatter(CompactCode);
    g_table.earth = true;
    g_haveCurrentCoordSys = true;
    savedLocale_ = GetLocaleSettings();
    // Written numbers and dates would otherwise depend on the locale settings of the machine.
    SetLocaleSettings(NeutralLocaleSettings());
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) ffree2(&g_table.columns[i].code);
    SetTableBindingHooks(TableBindingHooks{});
    SetExpressionTextHooks(ExpressionTextHooks{});
    SetCoordSysCodeFormatter(nullptr);
    SetSqlTextMode(0);
    SetLocaleSettings(savedLocale_);
    // The writer keeps its work stack between calls, so it is released here.
    FreeTextWorkStack();
    FreeStatementVariables();
  }
  LocaleSettings savedLocale_;
};

// ---- Round trips --------------------------------------------------------------------------------

void ExpectRoundTrip(const std::string &text) {
  // Compares codes and not texts, because the writer changes spacing, letter case and some
  // operators. A lost or misplaced parenthesis still shows, as it changes the order of the tokens.
  ClearErrors();
  MemHandle first = ParseExpressionText(text.c_str(), 0);
  ASSERT_NE(first, nullptr) << text << " " << ErrorIds();
  char written[kExprTextArea];
  const int ok = WriteExpressionText(static_cast<ExpressionCode *>(first), nullptr, nullptr,
                                     written, sizeof written);
  // Expects instead of asserting, so that a refused text still reaches the lines that free the
  // code.
  EXPECT_EQ(ok, 1) << text << " " << ErrorIds();
  MemHandle second = ok ? ParseExpressionText(written, 0) : nullptr;
  EXPECT_TRUE(SameBlocks(first, second)) << text << " -> " << written;
  ffree2(&first);
  if (second) ffree2(&second);
}

// The names stay unbound here, so only syntax is at stake. "x in (1, 2, 3)" is written as "x =
// any(1, 2, 3)" and must compile to the same code as the original. Pairs such as "(2 ^ 3) ^ 2" and
// "2 ^ 3 ^ 2" check that grouping survives from either side.
TEST_F(ExprText, EveryOperatorReadsBackAsTheSameCode) {
  const char *texts[] = {
      "a + b * c", "(a + b) * c", "a - (b - c)", "a - b - c", "a / b / c", "a / (b / c)",
      "a \\ b mod c", "a mod (b \\ c)", "a & b & (c & d)", "a * b ^ c", "(a * b) ^ c",
      "(2 ^ 3) ^ 2", "2 ^ 3 ^ 2", "(-2) ^ 2", "-2 ^ 2", "2 ^ -3", "-(a + b)", "-a * b",
      "a - -b", "- -a", "a = b", "a <> b", "a < b", "a > b", "a <= b", "a >= b",
      "(a = b) = c", "a = (b = c)", "a and b or c", "a and (b or c)", "not (a and b)",
      "not a = b", "(not a) = b", "not not a", "a or not b and c",
      "x between 1 and 2", "x between a + 1 and b * 2", "(x between 1 and 2) = y",
      "x like \"a%\"", "x like \"a!%\" escape \"!\"", "x not like \"a%\"", "x like (a & b)",
      "x in (1, 2, 3)", "x not in (\"a\", \"b\")", "x = any(1, 2)", "x < all(a, b + 1)",
      "a within b", "a contains b", "a intersects b", "a contains entire b",
      "a entirely within b", "a partly within b", "a contains part b", "(a within b) = c",
      "a & \"it\"\"s\"", "1.5e-07 + 123456789.123", "0.1 + 1 / 3", "12345678901234",
      "\"\" & a", "UCase$(Left$(a, 3)) & Mid$(b, 2, 4)", "Round(1.25, 0.1) + Abs(-3)",
  };
  for (const char *text : texts) ExpectRoundTrip(text);
}

TEST_F(ExprText, EveryFunctionReadsBackAsTheSameCode) {
  for (int row = 0; row < kBuiltinRowCount; ++row) {
    const BuiltinFunctionRow *r = BuiltinRow(row);
    if (row == kSqlOnlyModRow || std::strcmp(r->name, "UBound") == 0) continue;
    std::string text = std::string(r->name) + "(";
    // Names the arguments x0, x1 and so on, so a function of two arguments is tested as "(x0, x1)"
    // after its name. Distinct names make swapped arguments visible.
    for (int i = 0; i < BuiltinArgumentCount(r); ++i) text += i ? ", x" + std::to_string(i) : "x0";
    text += ")";
    ExpectRoundTrip(text);
  }
}

// Checks grouping through the numbers: (2 * 3) ^ 2 is 36, while the same text without its
// parentheses would be 18.
TEST_F(ExprText, PowerKeepsItsValue) {
  // Written back and read again, each gives the value of the original.
  for (const char *text : {"(2 ^ 3) ^ 2", "(-2) ^ 2", "-2 ^ 2", "(2 * 3) ^ 2", "2 ^ 3 ^ 2"}) {
    exprtest::Result original;
    exprtest::Eval(text, &original);
    MemHandle code = ParseExpressionText(text, 0);
    char written[200];
    ASSERT_EQ(WriteExpressionText(static_cast<ExpressionCode *>(code), nullptr, nullptr, written, 200), 1);
    ffree2(&code);
    exprtest::Result again;
    exprtest::Eval(written, &again);
    ASSERT_TRUE(original.ok && again.ok) << text;
    EXPECT_EQ(original.Text(), again.Text()) << text << " -> " << written;
  }
}

// Parentheses are kept only where they change the meaning: "(a - b) - c" loses them because
// subtraction groups from the left, but "a - (b - c)" keeps them. Bound columns are written by
// name, and Obj comes out as Object.
TEST_F(ExprText, WrittenForms) {
  struct Case {
    const char *text, *written;
  } cases[] = {
      {"a + b * c", "a+b*c"},
      {"(a + b) * c", "(a+b)*c"},
      {"a - (b - c)", "a-(b-c)"},
      {"(a - b) - c", "a-b-c"},
      {"Not (a And b)", "not (a and b)"},
      {"-(a + b)", "-(a+b)"},
      {"x In (1, 2)", "x = any(1, 2)"},
      {"x Not In (1, 2)", "x <> all(1, 2)"},
      {"x Like \"a%\"", "x like \"a%\""},
      {"x Like \"a%\" Escape \"\\\"", "x like \"a%\" escape \"\\\""},
      {"x Between 1 And 2", "x between 1 and 2"},
      {"(a * b) ^ c", "(a*b)^c"},
      {"(2 ^ 3) ^ 2", "(2^3)^2"},
      {"(-2) ^ 2", "(-2)^2"},
      {"a Mod b", "a mod b"},
      {"a Contains Entire b", "a contains entire b"},
      {"a Entirely Within b", "a entirely within b"},
      {"Name = \"x\" And Pop > 1000", "Name=\"x\" and Pop>1000"},
      {"RowID = 5 Or Obj Within Obj", "RowID=5 or Object within Object"},
      {"Left$(Name, 3)", "Left$(Name, 3)"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(Write(c.text), c.written) << c.text << " " << ErrorIds();
  }
}

// ---- Types -------------------------------------------------------------------------------------

TEST_F(ExprText, InferredTypeIsTheEvaluatedType) {
  const char *texts[] = {
      "1 + 2", "1.5 + 2", "2 * 3", "2.5 * 3", "7 \\ 2", "7.5 \\ 2", "7 mod 2", "2 ^ 2", "7 / 2",
      "-1", "-1.5", "NumberToDate(20200105) - NumberToDate(20200101)",
      "NumberToDate(20200105) + 1", "1 + NumberToDate(20200105)", "NumberToDate(20200105) - 1",
      "StringToTime(\"12:00:00\") - StringToTime(\"11:00:00\")",
      "StringToTime(\"12:00:00\") + 60",
      "StringToDateTime(\"20200102120000000\") - StringToDateTime(\"20200101120000000\")",
      "StringToDateTime(\"20200102120000000\") + 1", "\"a\" + 1", "\"ab\" & \"c\"", "1 = 1",
      "1 < 2 and 2 < 3", "not 1 = 2", "\"a\" like \"a\"", "1 between 0 and 2", "1 in (1, 2)",
      "Len(\"abc\")", "Val(\"12\")", "UCase$(\"a\")",
  };
  for (const char *text : texts) {
    ClearErrors();
    // Starts from values that no case should give, so a type the writer never set fails the
    // comparison.
    unsigned type = 99;
    int width = -1;
    ASSERT_NE(Write(text, &type, &width), "") << text << " " << ErrorIds();
    exprtest::Result r;
    exprtest::Eval(text, &r);
    ASSERT_TRUE(r.ok) << text << " " << ErrorIds();
    // The writer reports every kind of string as type 1, so string tags are folded to 1 before
    // comparing; other tags must match exactly.
    EXPECT_EQ(type, IsStringTag(r.v.tag) ? 1u : r.v.tag) << text;
  }
}

TEST_F(ExprText, WidthsAndColumnTypes) {
  unsigned type = 0;
  int width = 0;
  EXPECT_EQ(Write("\"ab\" & \"cde\"", &type, &width), "\"ab\" & \"cde\"");
  EXPECT_EQ(type, 1u);
  // Joining adds the widths of the two texts: 2 + 3.
  EXPECT_EQ(width, 5);
  Write("\"a\" + 1", &type, &width);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(width, 1 + 26);  // the text's width and a whole number's
  Write("Name", &type, &width);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(width, 20);
  Write("Founded - Founded", &type, &width);
  // Subtracting two dates gives a whole number, while adding a whole number to a date, as below,
  // stays a date.
  EXPECT_EQ(type, static_cast<unsigned>(kTagInteger));
  Write("Founded + Code", &type, &width);
  EXPECT_EQ(type, static_cast<unsigned>(kTagDate));
  Write("UCase$(Name)", &type, &width);
  EXPECT_EQ(type, 1u);
  // The reported width is 100, not the 20 of the Name column passed in.
  EXPECT_EQ(width, 100);
  Write("Obj", &type, &width);
  EXPECT_EQ(type, static_cast<unsigned>(kTagRowObject));
}

TEST_F(ExprText, RefusedOperandTypes) {
  // Types that do not compare say which they are (906); operands an arithmetic, sign or
  // geographic operator does not take are refused as the evaluator refuses them (306).
  struct Case {
    const char *text;
    const char *ids;
    const char *message;
  };
  for (const Case &c : std::initializer_list<Case>{
           {"\"a\" - 1", "306", "The operands do not fit this operator."},
           {"\"a\" * 2", "306", nullptr},
           {"-\"a\"", "306", nullptr},
           {"1 = \"a\"", "906", "Values of type LargeInt and String cannot be compared."},
           {"1 like \"a\"", "906", "Values of type LargeInt and String cannot be compared."},
           {"Name within Obj", "306", nullptr},
           {"Founded - Pop * \"x\"", "306", nullptr},
           {"Pop in (1, \"a\")", "906", "Values of type Float and String cannot be compared."},
           {"Founded - StringToTime(\"12:00\")", "306", nullptr}}) {
    const char *text = c.text;
    ClearErrors();
    // Filled beforehand to show that a refused writing empties the buffer instead of leaving old
    // text in it.
    char buffer[100] = "untouched";
    MemHandle code = ParseExpressionText(text, 0);
    void *tables[1] = {&g_table};
    // Binding has to succeed, since the types of Name, Pop and Founded are known only through the
    // table.
    ASSERT_TRUE(code && ResolveExpressionNames(1, tables, &code)) << text;
    EXPECT_EQ(WriteExpressionText(static_cast<ExpressionCode *>(code), nullptr, nullptr, buffer, 100), 0)
        << text;
    EXPECT_STREQ(buffer, "") << text;
    EXPECT_EQ(ErrorIds(), c.ids) << text;
    if (c.message) {
      char message[200] = "";
      FetchErrorText(1, message, sizeof message);
      // Looks for the sentence inside the message, so text around it does not matter.
      EXPECT_NE(std::string(message).find(c.message), std::string::npos) << message;
    }
    ffree2(&code);
  }
  EXPECT_EQ(WriteExpressionText(nullptr, nullptr, nullptr, nullptr, 0), 0);
}

// ---- Limits ------------------------------------------------------------------------------------

TEST_F(ExprText, LongTextIsCutWithDots) {
  EXPECT_EQ(Write("abcdef + ghijkl", nullptr, nullptr, 0, 10), "abcdef...");
  EXPECT_EQ(Write("abcdef + ghijkl", nullptr, nullptr, 0, 3), "..");
  EXPECT_EQ(Write("abcdef + ghijkl", nullptr, nullptr, 0, 13), "abcdef+gh...");
  EXPECT_EQ(Write("abcdef + ghijkl", nullptr, nullptr, 0, 14), "abcdef+ghijkl");
}

TEST_F(ExprText, TextAreaOverflowKeepsTheFirstOperand) {
  // Quotes are doubled when written, so two constants of 700 quotes need more than the
  // text area holds: the writing succeeds with the first operand's text.
  std::string quotes(700, '"'), literal(1403, '\0');
  QuoteText(literal.data(), quotes.c_str(), literal.size());
  // Cuts the string at the zero that QuoteText wrote, as a zero inside it would end the joined
  // text early.
  literal.resize(std::strlen(literal.c_str()));
  const std::string text = literal + " & " + literal;
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  ASSERT_NE(code, nullptr) << ErrorIds();
  char buffer[4000];
  unsigned type = 0;
  ASSERT_EQ(WriteExpressionText(static_cast<ExpressionCode *>(code), &type, nullptr, buffer,
                                sizeof buffer), 1);
  // The buffer has 4,000 bytes and the full text about 2,800, so it is the text area that runs out
  // and not the buffer.
  EXPECT_EQ(std::string(buffer), literal);
  EXPECT_EQ(type, 1u);
  ffree2(&code);
}

TEST_F(ExprText, DeepExpressionGrowsTheWorkStack) {
  std::string text = "1";
  // Wraps the text from the outside: two rounds give "((1 = a0) = a1)". Every comparison has the
  // previous one as its left operand, 180 levels deep.
  for (int i = 0; i < 180; ++i) text = "(" + text + " = a" + std::to_string(i) + ")";
  ExpectRoundTrip(text);
}

// ---- SQL ---------------------------------------------------------------------------------------

TEST_F(ExprText, SqlForms) {
  struct Case {
    const char *text, *sql;
  } cases[] = {
      {"RowID = 5", "CV_Key='5'"},
      {"Name = \"it's\" and Pop > 1000", "Name='it''s' and Pop>1000"},
      {"Name like \"A%\"", "Name like 'A%' escape ''"},
      {"Pop mod 3 = 1", "Mod(Pop, 3)=1"},
      {"Area(Obj, \"sq km\")", "CV_Area(Obj, 'sq km', 'Spherical')"},
      {"CartesianArea(Obj, \"sq km\")", "CV_Area(Obj, 'sq km', 'Cartesian')"},
      {"SphericalObjectLen(Obj, \"km\")", "CV_Length(Obj, 'km', 'Spherical')"},
      {"Fix(Pop)", "Trunc(Pop, 0)"},
      {"InStr(1, Name, \"a\")", "InStr(Name, 'a')"},
      {"UCase$(Name) & RTrim$(Name)", "Upper(Name) & Rtrim(Name)"},
      {"FormatDate$(Founded)", "DateToString(Founded, 'M/d/yyyy')"},
      {"StringToDate(\"20200131\")", "StringToDate('01/31/2020', 'mm/dd/yyyy')"},
      {"CreatePoint(1, 2)", "CV_Point(1, 2, 'corvane:coordsys 1,104')"},
      {"Buffer(Obj, 5, 12, \"km\")", "CV_Buffer(Obj, 12, 'km', 'Spherical', 5)"},
      {"Obj within Obj", "Obj CentroidWithin Obj"},
      {"Obj contains Obj", "Obj ContainsCentroid Obj"},
      {"Obj partly within Obj", "Obj Intersects Obj"},
      {"Obj contains entire Obj", "Obj Contains Obj"},
      {"Obj entirely within Obj", "Obj Within Obj"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(WriteSql(c.text), c.sql) << c.text << " " << ErrorIds();
  }
  // With qualify set, each column and object gets the table's alias in front.
  EXPECT_EQ(WriteSql("Name = \"x\" and Obj within Obj", 1), "World.Name='x' and World.Obj CentroidWithin World.Obj");
  EXPECT_EQ(IsSqlTextMode(), 0);
}

// The method follows the system of the measured object. Obj belongs to the table, which is now
// non-earth, and gets Cartesian; the created point uses the current system, still
// longitude/latitude, and gets Spherical. One expression can therefore hold both.
TEST_F(ExprText, SqlMeasuringMethodFollowsTheCoordinateSystem) {
  g_table.earth = false;
  EXPECT_EQ(WriteSql("Area(Obj, \"sq m\")"), "CV_Area(Obj, 'sq m', 'Cartesian')");
  EXPECT_EQ(WriteSql("Perimeter(Obj, \"m\") + Area(CreatePoint(1, 2), \"sq m\")"),
            "CV_Perimeter(Obj, 'm', 'Cartesian')+CV_Area(CV_Point(1, 2, 'corvane:coordsys 1,104'), 'sq m', 'Spherical')");
}

TEST_F(ExprText, SqlRefusals) {
  const char *texts[] = {"Pop \\ 3", "Proper$(Name)", "Pop in (1, 2)", "Val(Name)"};
  for (const char *text : texts) {
    ClearErrors();
    EXPECT_EQ(WriteSql(text), "") << text;
    // What has no SQL form is refused with 400 and an empty text, never written in its ordinary
    // form.
    EXPECT_EQ(ErrorIds(), "400") << text;
    EXPECT_EQ(GetErrorStack()->entries[0].severity, 1) << text;
  }
  // CreatePoint has an SQL form in SqlForms, but it needs the current coordinate system to name.
  g_haveCurrentCoordSys = false;
  ClearErrors();
  EXPECT_EQ(WriteSql("CreatePoint(1, 2)"), "");
  EXPECT_EQ(ErrorIds(), "400");
}

TEST_F(ExprText, TextToSqlAndTheBuiltIn) {
  char buffer[200];
  // Takes the table by its alias and does the compiling, binding and writing in one call.
  ASSERT_EQ(ExpressionTextToSql("Pop > 1000 And Name = \"x\"", "World", buffer, sizeof buffer), 1)
      << ErrorIds();
  EXPECT_STREQ(buffer, "Pop>1000 and Name='x'");
  // SQL mode must be off again, or every later text would come out as SQL.
  EXPECT_EQ(IsSqlTextMode(), 0);
  ClearErrors();
  EXPECT_EQ(ExpressionTextToSql("Nothing > 1", "World", buffer, sizeof buffer), 0);
  EXPECT_EQ(ErrorIds(), "414");

  exprtest::Result r;
  // The built-in function gives the same kind of text from inside an expression.
  exprtest::Eval("LXToCVSQL(\"RowID = 7 and Pop mod 2 = 0\", \"World\")", &r);
  ASSERT_TRUE(r.ok) << ErrorIds();
  EXPECT_EQ(r.Text(), "CV_Key='7' and Mod(Pop, 2)=0");
}

TEST_F(ExprText, QuotedSqlLines) {
  char buffer[2000];
  QuoteSqlTextLines("it's", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "'it''s'");
  QuoteSqlTextLines("a\nb\n", buffer, sizeof buffer);
  // Each line feed becomes Char(10) joined between quoted pieces. The text ends in one, so an
  // empty piece closes it.
  EXPECT_STREQ(buffer, "'a'+Char(10)+'b'+Char(10)+''");
  const std::string line(300, 'x');
  QuoteSqlTextLines(line.c_str(), buffer, sizeof buffer);
  // A quoted piece holds at most 255 characters, so 300 are split into 255 and 45.
  EXPECT_EQ(std::string(buffer), "'" + std::string(255, 'x') + "'+'" + std::string(45, 'x') + "'");
  // The name nested in the argument counts too: Abs by itself is available, as the next line
  // shows.
  EXPECT_EQ(IsSqlNameAvailable("Abs(XXX(1))"), 0);
  EXPECT_EQ(IsSqlNameAvailable("Abs(1)"), 1);
}

}  // namespace expr_text_test
}  // namespace

// The built-in function table: fixed rows, lookup, obsolete names and the call protocol
// on the value stack.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

class BuiltinTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
  }
};

TEST_F(BuiltinTable, RowsAreFixed) {
  // Rows whose position, name, alias, arity, result and id are stored in compiled code
  // and programs: a sample across the whole table.
  struct Case {
    int row;
    const char *name;
    const char *alias;
    int arguments;
    unsigned result;
    unsigned id;
  } cases[] = {
      {0, "Abs", "Abs", 1, kTagFloat, 1},
      {8, "Rnd", "XXX", 1, kTagFloat, 9},
      {9, "Sqr", "Sqrt", 1, kTagFloat, 10},
      {12, "Fix", "Trunc", 1, kTagInteger, 13},
      {16, "Round", "Round", 2, kTagFloat, 18},
      {20, "CommandInfo", "XXX", 1, 0, 1029},
      {29, "CurDate", "Current_Date", 0, kTagDate, 257},
      {33, "Weekday", "Weekday", 1, kTagSmallInt, 262},
      {41, "Mid$", "Substring", 3, kTagChar, 775},
      {75, "MakeFont", "XXX", 5, kTagFont, 2052},
      {134, "NumberToDate", "NumberToDate", 1, kTagDate, 263},
      {139, "NumberToDate", "NumberToDate", 1, kTagDate, 263},
      {153, "LabelFindByID", "XXX", 5, kTagLogical, 1059},
      {155, "CreateText", "XXX", 7, kTagObject, 2308},
      {156, "Time", "XXX", 1, kTagChar, 264},
      {168, "DateWindow", "XXX", 1, kTagSmallInt, 3115},
      {181, "PrismCorvane", "XXX", 2, 0, 3117},
      {198, "XXX", "Mod", 2, kTagFloat, 2720},
      {199, "LXToCVSQL", "XXX", 2, kTagChar, 2721},
      {216, "CurDateTime", "XXX", 0, kTagDateTime, 3136},
      {225, "MakeDateTime", "XXX", 2, kTagDateTime, 3146},
      {234, "WindowDrawInfo", "XXX", 2, 0, 3155},
  };
  for (const Case &c : cases) {
    const BuiltinFunctionRow *row = BuiltinRow(c.row);
    ASSERT_NE(row, nullptr) << c.row;
    EXPECT_STREQ(row->name, c.name) << c.row;
    EXPECT_STREQ(row->sqlAlias, c.alias) << c.row;
    EXPECT_EQ(BuiltinArgumentCount(row), c.arguments) << c.row;
    EXPECT_EQ(BuiltinResultTag(row), c.result) << c.row;
    EXPECT_EQ(BuiltinId(row), c.id) << c.row;
  }
  EXPECT_EQ(BuiltinRow(kBuiltinRowCount), nullptr);
  EXPECT_EQ(BuiltinRow(198)->handler, nullptr);
  // Every other row can be called (its family may still say it is not available).
  int names = 0;
  for (int i = 0; i < kBuiltinRowCount; ++i) {
    if (i == 198) continue;
    EXPECT_NE(BuiltinRow(i)->handler, nullptr) << i;
    EXPECT_STRNE(BuiltinRow(i)->name, "XXX") << i;
    ++names;
  }
  EXPECT_EQ(names, 234);
  // Rows with a result decided per call.
  int byCall = 0;
  for (int i = 0; i < kBuiltinRowCount; ++i) byCall += BuiltinResultTag(BuiltinRow(i)) == 0;
  EXPECT_EQ(byCall, 29);
}

TEST_F(BuiltinTable, Lookup) {
  std::uint16_t row = 999;
  std::uint8_t count = 99;
  for (const char *name : {"Abs", "ABS", "abs", "aBs"}) {
    EXPECT_EQ(LookupFunctionName(name, &row, &count), kTokenBuiltinCall) << name;
    EXPECT_EQ(row, 0);
    EXPECT_EQ(count, 1);
  }
  // The first of two equal names wins; the SQL-only row is never found.
  EXPECT_EQ(LookupFunctionName("NumberToDate", &row, nullptr), kTokenBuiltinCall);
  EXPECT_EQ(row, 134);
  EXPECT_EQ(LookupFunctionName("XXX", &row, nullptr), 0);
  EXPECT_EQ(LookupFunctionName("Mod", &row, nullptr), 0);
  EXPECT_EQ(LookupFunctionName("", &row, nullptr), 0);
  EXPECT_EQ(FindBuiltinRow("windowdrawinfo"), 234);

  Result r;
  Eval("XXX(1, 2)", &r);  // a name with "(" after it that no function has
  EXPECT_FALSE(r.compiled);
  EXPECT_EQ(ErrorIds(), "40232");  // Unknown function: XXX
}

// Every name of the table, in any case and cut or lengthened by a letter, finds what a
// plain walk of the table finds: the first row of that name, never the SQL-only row.
TEST(BuiltinTableNames, EveryNameFindsTheFirstRowOfIt) {
  const auto byWalk = [](const std::string &name) {
    for (int i = 0; i < kBuiltinRowCount; ++i)
      if (i != kSqlOnlyModRow && strcasecmp(BuiltinRow(i)->name, name.c_str()) == 0) return i;
    return -1;
  };
  int found = 0;
  for (int i = 0; i < kBuiltinRowCount; ++i) {
    const std::string name = BuiltinRow(i)->name;
    std::string upper = name, lower = name;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string &asked : {name, upper, lower, name.substr(0, name.size() - 1), name + "s", name + "1"}) {
      EXPECT_EQ(FindBuiltinRow(asked.c_str()), byWalk(asked)) << asked;
      found += FindBuiltinRow(asked.c_str()) >= 0;
    }
  }
  EXPECT_GT(found, kBuiltinRowCount * 3 - 10);
}

TEST_F(BuiltinTable, ObsoleteNames) {
  ASSERT_EQ(kObsoleteFunctionNameCount, 8);
  EXPECT_STREQ(ObsoleteFunctionNames[0].oldName, "ArcCos");
  EXPECT_STREQ(ObsoleteFunctionNames[0].currentName, "Acos");
  EXPECT_STREQ(ObsoleteFunctionNames[7].oldName, "Perimeter");
  EXPECT_STREQ(ObsoleteFunctionNames[7].currentName, "PerimeterV1");
  for (const ObsoleteFunctionName &pair : ObsoleteFunctionNames) {
    EXPECT_GE(FindBuiltinRow(pair.currentName), 0) << pair.currentName;
  }
}

TEST_F(BuiltinTable, CallProtocolOnTheStack) {
  // Calls without arguments push one value, calls with several leave one in place of
  // them: the values around them stay where they were.
  Result r;
  Eval("\"a\" & Maximum(Day(CurDate()), 0) * 0 & Round(7, 0) & Minimum(Year(CurDate()), 5)", &r);
  ASSERT_TRUE(r.ok) << ErrorIds();
  EXPECT_EQ(r.Text(), "a075");
}

TEST_F(BuiltinTable, MissingFamilyNamesTheFunction) {
  Result r;
  // The hover information functions are not part of this build.
  Eval("SetHooverInfo(1, 1)", &r);
  ASSERT_TRUE(r.compiled);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ErrorIds(), "9701");
  char text[256];
  EXPECT_GT(FetchErrorText(1, text, sizeof text), 0);
  EXPECT_NE(std::string(text).find("SetHooverInfo"), std::string::npos) << text;
}

int AddOne(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  double d = 0;
  if (!ValueToDouble(arg, &d)) return PostBadArgument(row, 1);
  FreeValue(arg);
  return SetValueFromDouble(d + 1, kTagFloat, arg);
}

TEST_F(BuiltinTable, RegisteredHandlersAreCalledByRow) {
  const int row = FindBuiltinRow("Val");
  ASSERT_GE(row, 0);
  BuiltinHandler previous = RegisterBuiltinHandler(row, AddOne);
  MemHandle code = ParseExpressionText("Val(41)", 0);
  ASSERT_NE(code, nullptr);
  Value v{};
  EXPECT_TRUE(EvaluateExpression(static_cast<ExpressionCode *>(code), &v));
  EXPECT_DOUBLE_EQ(v.u.number, 42);
  RegisterBuiltinHandler(row, previous);
  ffree2(&code);
  EXPECT_EQ(RegisterBuiltinHandler(198, AddOne), nullptr);
  EXPECT_EQ(RegisterBuiltinHandler(-1, AddOne), nullptr);
  EXPECT_EQ(BuiltinRow(198)->handler, nullptr);
}

}  // namespace

// Every operation of compiled expression code, through each reader of it: a condition that
// holds the operation compiles to it, prints back to a text that compiles to the same code,
// selects the same rows of one table whether written as compiled or as printed, and, beside
// the equality of a two-table join, gives the rows the join of the selected rows gives (the
// join planner takes the condition apart by the operations' operand counts).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "query_support.h"
#include "test_support.h"

namespace {
namespace expression_opcodes_test {

struct Case {
  std::uint8_t op;
  const char *condition;  // over countries
};

const Case kCases[] = {
    {cv::kOpIntDivide, "countries.code \\ 10 = 5"},
    {cv::kOpMod, "countries.code Mod 7 = 3"},
    {cv::kOpAdd, "countries.code + 5 < 60"},
    {cv::kOpSubtract, "countries.code - 5 > 100"},
    {cv::kOpMultiply, "countries.code * 2 < 80"},
    {cv::kOpDivide, "countries.code / 4 > 30"},
    {cv::kOpNegate, "-countries.code > -50"},
    {cv::kOpOr, "countries.code < 10 Or countries.code > 170"},
    {cv::kOpAnd, "countries.code > 10 And countries.area_deg > 50"},
    {cv::kOpNot, "Not countries.code > 20"},
    {cv::kOpEqual, "countries.parts = 1"},
    {cv::kOpNotEqual, "countries.parts <> 1"},
    {cv::kOpLessEqual, "countries.area_deg <= 5"},
    {cv::kOpGreaterEqual, "countries.area_deg >= 100"},
    {cv::kOpLess, "countries.name < \"C\""},
    {cv::kOpGreater, "countries.name > \"S\""},
    {cv::kOpBetween, "countries.code Between 20 And 40"},
    {cv::kOpAny, "countries.code In (3, 30, 60, 90)"},
    {cv::kOpAll, "countries.code <> All(3, 30, 60, 90)"},
    {cv::kOpPower, "countries.code ^ 2 < 900"},
    {cv::kOpWithin, "CreatePoint(2.35, 48.85) Within countries.obj"},
    {cv::kOpContains, "countries.obj Contains CreatePoint(2.35, 48.85)"},
    {cv::kOpIntersects, "countries.obj Intersects CreateLine(0, 45, 30, 45)"},
    {cv::kOpContainsEntire, "countries.obj Contains Entire CreatePoint(2.35, 48.85)"},
    {cv::kOpEntirelyWithin, "CreatePoint(2.35, 48.85) Entirely Within countries.obj"},
    {cv::kOpLike, "countries.name Like \"F%\""},
    {cv::kOpLike, "countries.name Like \"S!_%\" Escape \"!\" Or countries.name Like \"%a\""},
    {cv::kOpConcat, "countries.name & \"x\" = \"Francex\""},
    {cv::kOpStatementVariable, "countries.code > lim"},
    {cv::kOpBuiltinCall, "Left$(countries.name, 1) = \"F\""},
    {cv::kOpOperand, "countries.area_deg > 1.5 Or countries.code = 4"},
};

// The rows that only compiled programs hold (their variables and calls), and the end and
// no-operation bytes, which no condition shows as tokens.
const std::set<std::uint8_t> kNotInStatements = {
    cv::kOpEnd, cv::kOpNop, cv::kOpSharedVariable, cv::kOpLocalVariable, cv::kOpGlobalVariable,
    cv::kOpOutsideCall, cv::kOpProgramCall};

// The operation bytes of a compiled text, in order (empty when it does not compile).
std::vector<std::uint8_t> Ops(const std::string &text, std::string *printed = nullptr) {
  std::vector<std::uint8_t> ops;
  cv::MemHandle handle = cv::ParseExpressionText(text.c_str(), 1);
  if (!handle) return ops;
  const auto *code = static_cast<const cv::ExpressionCode *>(handle);
  const cv::ExpressionCode *p = code;
  for (std::uint8_t op; (op = cv::ReadExpressionCode(&p, nullptr, nullptr)) != cv::kOpEnd;) ops.push_back(op);
  if (printed) {
    char buffer[1024] = "";
    if (cv::WriteExpressionText(code, nullptr, nullptr, buffer, sizeof buffer)) *printed = buffer;
  }
  ::ffree2(&handle);
  return ops;
}

class ExpressionOpcodes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("expression_opcodes");
    cvtest::CopyFixtureTable("world/countries", folder);
    cvtest::CopyFixtureTable("world/places", folder);
    Run("Open Table \"" + folder + "/countries.tab\"");
    Run("Open Table \"" + folder + "/places.tab\"");
    Run("Dim lim As Integer");
    Run("lim = 150");
  }
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  std::int32_t Rows(const char *name) {
    cv::TableRecord *t = cv::FindTable(name);
    EXPECT_NE(t, nullptr) << name;
    return t ? cv::GetTableRowCount(t) : -1;
  }
};

TEST_F(ExpressionOpcodes, EveryOperationHasACase) {
  std::set<std::uint8_t> covered;
  for (const Case &c : kCases) covered.insert(c.op);
  int count = 0;
  const cv::ExpressionOpInfo *rows = cv::ExpressionOpRows(&count);
  for (int i = 0; i < count; ++i) {
    if (kNotInStatements.count(rows[i].op)) continue;
    EXPECT_TRUE(covered.count(rows[i].op)) << rows[i].name;
  }
}

TEST_F(ExpressionOpcodes, EachOperationCompilesPrintsBackSelectsAndJoins) {
  for (const Case &c : kCases) {
    const std::string condition = c.condition;
    SCOPED_TRACE(condition);
    std::string printed;
    const std::vector<std::uint8_t> ops = Ops(condition, &printed);
    ASSERT_FALSE(ops.empty()) << qtest::FirstErrorText();
    bool found = false;
    for (std::uint8_t op : ops) found = found || op == c.op;
    EXPECT_TRUE(found) << cv::FindExpressionOp(c.op)->name;
    // Printed back, the text compiles to the same operations; a variable prints as a
    // stand-in (its name is not in the code), so its text is the condition's own.
    ASSERT_FALSE(printed.empty());
    if (cv::FindExpressionOp(c.op)->family == cv::kOpFamilyVariable) printed = condition;
    EXPECT_EQ(Ops(printed), ops) << printed;

    Run("Select code From countries Where " + condition + " Into chosen NoSelect");
    const std::int32_t chosen = Rows("chosen");
    EXPECT_GT(chosen, 0);
    EXPECT_LT(chosen, 177);
    Run("Select code From countries Where " + printed + " Into reprinted NoSelect");
    EXPECT_EQ(Rows("reprinted"), chosen);

    Run("Select places.code From places, chosen Where places.code = chosen.code Into expected NoSelect");
    Run("Select places.code From places, countries Where places.code = countries.code And (" +
        condition + ") Into joined NoSelect");
    EXPECT_EQ(Rows("joined"), Rows("expected"));
    Run("Select places.code From countries, places Where (" + condition +
        ") And countries.code = places.code Into joined2 NoSelect");
    EXPECT_EQ(Rows("joined2"), Rows("expected"));
  }
}

}  // namespace expression_opcodes_test
}  // namespace

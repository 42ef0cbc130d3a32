// Every operation of expression code as a compiled program holds it: the loader's check
// follows its operands, the runtime rebuilds and evaluates it, and Resume Next after a
// failure ahead of it steps over the whole condition that holds it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/programs/programs.h"

namespace {
namespace program_expression_opcodes_test {

// Refers to the list that the shared Print capture fills, so clearing it here empties what the
// next run will add to.
std::vector<std::string> &g_printed = cvtest::ProgramPrints();

// Each line is closed with a bar, so a missing or extra Print shows in the comparison.
std::string Printed() {
  std::string all;
  for (const std::string &l : g_printed) all += l + "|";
  return all;
}

struct Case {
  // Read by the coverage test alone; the run uses the items, so both must stand for the same
  // operation.
  std::uint8_t op;
  const char *items;  // the expression's items, in program code
  // The text Print gives for the result, where logical values come out as T or F.
  const char *printed;
};

const char *kPoint = "#1 #1 245 fn:CreatePoint b:2";
const char *kCircle = "#0 #0 #500 245 fn:CreateCircle b:3";

// Items are postfix: operands first, then the operation's code and what belongs to it. In the
// kOpAny row the value 2 is followed by the list 1, 2, then by code 27 with the list's count, 2,
// and the comparison, 20 (equal): one element matches, so T. The kOpAll row asks through 21
// whether 2 differs from both 1 and 3. In the second Like row the escape ! makes the underscore
// literal.
const Case kCases[] = {
    {cv::kOpIntDivide, "#7 #2 10", "3"},
    {cv::kOpMod, "#7 #2 11", "1"},
    {cv::kOpAdd, "#7 #2 12", "9"},
    {cv::kOpSubtract, "#7 #2 13", "5"},
    {cv::kOpMultiply, "#7 #2 14", "14"},
    {cv::kOpDivide, "#7 #2 15", "3.5"},
    {cv::kOpNegate, "#7 16", "-7"},
    {cv::kOpOr, "#1 #2 24 #2 #1 24 17", "T"},
    {cv::kOpAnd, "#1 #2 24 #2 #1 24 18", "F"},
    {cv::kOpNot, "#1 #2 24 19", "F"},
    {cv::kOpEqual, "#2 #2 20", "T"},
    {cv::kOpNotEqual, "#2 #2 21", "F"},
    {cv::kOpLessEqual, "#1 #2 22", "T"},
    {cv::kOpGreaterEqual, "#1 #2 23", "F"},
    {cv::kOpLess, "#1 #2 24", "T"},
    {cv::kOpGreater, "#1 #2 25", "F"},
    {cv::kOpBetween, "#2 #1 #3 26", "T"},
    {cv::kOpAny, "#2 #1 #2 27 b:2 b:20", "T"},
    {cv::kOpAll, "#2 #1 #3 28 b:2 b:21", "T"},
    {cv::kOpPower, "#2 #3 30", "8"},
    {cv::kOpWithin, "P C 31", "T"},
    {cv::kOpContains, "C P 32", "T"},
    {cv::kOpIntersects, "C P 33", "T"},
    {cv::kOpContainsEntire, "C P 34", "T"},
    {cv::kOpEntirelyWithin, "P C 35", "T"},
    {cv::kOpLike, "\"abc\" \"a%\" \"\" 36", "T"},
    {cv::kOpLike, "\"a_c\" \"a!_%\" \"!\" 36", "T"},
    {cv::kOpConcat, "\"ab\" \"cd\" 37", "abcd"},
    {cv::kOpBuiltinCall, "\"abc\" #2 245 fn:Left$ b:2", "ab"},
    {cv::kOpLocalVariable, "L:n #1 12", "42"},
    {cv::kOpGlobalVariable, "G:A/1 #2 255 #1 12", "43"},
};

// The items with the objects written out.
std::string Items(const Case &c) {
  std::string s = c.items, out;
  for (char ch : s) {
    // Every capital P or C in a row is replaced, so a row may not use them for anything else. The
    // inserted text is not scanned again, which keeps the names CreatePoint and CreateCircle
    // whole.
    if (ch == 'P') out += kPoint;
    else if (ch == 'C') out += kCircle;
    else out += ch;
  }
  return out;
}

class ProgramExpressionOpcodes : public cvtest::ProgramPrintTest {};

TEST_F(ProgramExpressionOpcodes, EveryOperatorAndListHasACase) {
  std::set<std::uint8_t> covered;
  for (const Case &c : kCases) covered.insert(c.op);
  int count = 0;
  const cv::ExpressionOpInfo *rows = cv::ExpressionOpRows(&count);
  for (int i = 0; i < count; ++i) {
    // An operator or list row that has no case in the table fails below under its name; rows of
    // other kinds are not demanded.
    if (!cv::IsExpressionOperator(rows[i].op) && rows[i].family != cv::kOpFamilyList) continue;
    EXPECT_TRUE(covered.count(rows[i].op)) << rows[i].name;
  }
}

TEST_F(ProgramExpressionOpcodes, EachOperationRunsAndIsSteppedOver) {
  for (const Case &c : kCases) {
    const std::string items = Items(c);
    SCOPED_TRACE(items);
    // Sets n to 41 and A(2) to 42, which the two variable cases raise to 42 and 43. The first 255
    // after G:A/1 closes the subscript, the second the assigned value.
    const std::string head =
        "global A integer[3]\nproc Main\n  local n integer\n  code 235 L:n #41 255\n"
        "       235 G:A/1 #2 255 #42 255\n";
    g_printed.clear();
    cv::ClearErrors();
    EXPECT_EQ(Run("op.lxx", head + "       252 kw:Print 253 " + items + " 255 254 248\nendproc\n"), 1)
        << Errors();
    EXPECT_EQ(Printed(), std::string(c.printed) + "|");

    // A(9) fails ahead of the operation: Resume Next goes on after the whole condition.
    g_printed.clear();
    cv::ClearErrors();
    // A has three elements, so A(9) fails before the items are reached. Finding the end of the
    // condition means passing over each item with its operands: the b:20 of kOpAny is an operand
    // there, not one more comparison.
    const std::string skipped = head +
                                "       234 246 >trap\n"
                                "       253 G:A/1 #9 255 #1 20 " + items + " 20 255 239 >yes\n"
                                "       252 kw:Print 253 \"after\" 255 254 248\n"
                                "       @yes: 252 kw:Print 253 \"yes\" 255 254 248\n"
                                "       @trap: 252 kw:Print 253 \"trapped\" 255 254\n"
                                "              233 1\nendproc\n";
    EXPECT_EQ(Run("skip.lxx", skipped), 1) << Errors();
    EXPECT_EQ(Printed(), "trapped|after|");
  }
}

}  // namespace program_expression_opcodes_test
}  // namespace

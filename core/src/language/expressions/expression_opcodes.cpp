// The table of the operations of compiled expression code, made from the one list of them
// (expression_opcodes.def), and the look-ups every reader of compiled code asks: the row of
// a byte, the values a token takes, whether a byte is an operator.
#include "language/expressions/expression.h"

namespace cv {

namespace {

constexpr int kOpRowCount = static_cast<int>(sizeof kExpressionOpRows / sizeof kExpressionOpRows[0]);

// The row of each byte (-1 for none), built at compile time.
struct OpByteIndex {
  signed char row[256];
  constexpr OpByteIndex() : row{} {
    for (signed char &r : row) r = -1;
    for (int i = 0; i < kOpRowCount; ++i) row[kExpressionOpRows[i].op] = static_cast<signed char>(i);
  }
};
constexpr OpByteIndex kOpByteIndex;

// One name per byte, and the rows in the order of the bytes.
constexpr bool OpRowsInOrder() {
  for (int i = 1; i < kOpRowCount; ++i)
    if (kExpressionOpRows[i - 1].op >= kExpressionOpRows[i].op) return false;
  return true;
}
static_assert(OpRowsInOrder(), "expression_opcodes.def: one row per byte, in the order of the bytes");

}  // namespace

const ExpressionOpInfo *FindExpressionOp(std::uint8_t op) {
  const int row = kOpByteIndex.row[op];
  return row < 0 ? nullptr : &kExpressionOpRows[row];
}

const ExpressionOpInfo *ExpressionOpRows(int *count) {
  if (count) *count = kOpRowCount;
  return kExpressionOpRows;
}

int ExpressionOperandCount(std::uint8_t op, std::uint8_t byte, std::uint16_t word) {
  const ExpressionOpInfo *info = FindExpressionOp(op);
  if (!info) return -1;
  if (info->operands == kOperandsCounted) return byte;
  if (info->operands == kOperandsListed) return (word == kSubqueryListCount ? 1 : word) + 1;
  return info->operands;
}

bool IsExpressionOperator(std::uint8_t op) {
  const ExpressionOpInfo *info = FindExpressionOp(op);
  return info && info->family >= kOpFamilyArithmetic;
}

}  // namespace cv

// The scan's quick condition: a Where compiled once into steps that read the current
// rows' column buffers in place (no copy of a value, no call through the binding hooks)
// and work on numbers and Logicals only. It decides a row only where the evaluator's
// own quick forms would (the same plain operations); anything else (a text, a value
// that is not a plain number, two numbers close enough for the tolerant comparison, an
// overflow) makes it answer "undecided" and the scan runs the full evaluation for that
// row, so the rows found are always those the evaluator finds.
#include <cstring>

#include "language/expressions/plain_value_ops.h"
#include "queries/query_internal.h"
#include "tables/table_record.h"

namespace cv {

namespace {

constexpr int kMaxScanStack = 32;

}  // namespace

int CompileScanCondition(const ExpressionCode *code, ScanCondition *out) {
  out->steps.clear();
  out->usable = false;
  if (!code) return 0;
  const ExpressionCode *p = code;
  int depth = 0;
  for (;;) {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    while (*p == kOpNop) ++p;
    const std::uint8_t op = ReadExpressionCode(&p, &byte, &word);
    if (op == kOpEnd) break;
    ScanCondition::Step step;
    step.op = op;
    if (op == kOpOperand) {
      const std::uint8_t *data = code + word;
      if (byte == kOperandColumn) {
        auto *storage = static_cast<TableStorage *>(ReadCodeRef(data));
        const std::uint8_t column = data[kExprRefSize];
        if (!storage || !storage->fields || column >= storage->fieldCount) return 0;
        step.field = &storage->fields[column].value;
      } else if (byte == kOperandDecimal || byte == kOperandLargeInt) {
        plain::SetConstant(&step.constant, byte, data);
      } else {
        return 0;
      }
      if (++depth > kMaxScanStack) return 0;
    } else if ((op >= kOpEqual && op <= kOpGreater) || op == kOpAnd || op == kOpOr ||
               (op >= kOpIntDivide && op <= kOpDivide) || op == kOpNot || op == kOpNegate) {
      // The operations the quick test carries out, each taking what the table says.
      const int operands = ExpressionOperandCount(op, byte, word);
      if (depth < operands) return 0;
      depth -= operands - 1;
    } else {
      return 0;
    }
    out->steps.push_back(step);
  }
  if (depth != 1) return 0;
  out->usable = true;
  return 1;
}

int TestScanCondition(const ScanCondition &c) {
  if (!c.usable) return -1;
  Value stack[kMaxScanStack];
  Value *top = stack;
  for (const ScanCondition::Step &step : c.steps) {
    switch (step.op) {
      case kOpOperand: {
        const Value *v = step.field ? step.field : &step.constant;
        if (!plain::HasTag(v->tag, plain::kNumberTags)) return -1;
        *top++ = *v;
        break;
      }
      case kOpEqual:
      case kOpNotEqual:
      case kOpLessEqual:
      case kOpGreaterEqual:
      case kOpLess:
      case kOpGreater: {
        int order = 0;
        if (!plain::Order(top - 2, top - 1, &order)) return -1;
        --top;
        bool truth = false;
        switch (step.op) {
          case kOpEqual: truth = order == 0; break;
          case kOpNotEqual: truth = order != 0; break;
          case kOpLessEqual: truth = order <= 0; break;
          case kOpGreaterEqual: truth = order >= 0; break;
          case kOpLess: truth = order < 0; break;
          default: truth = order > 0; break;
        }
        plain::SetLogical(top - 1, truth);
        break;
      }
      case kOpAnd:
      case kOpOr: {
        bool x = false, y = false;
        if (!plain::Truth(top - 2, &x) || !plain::Truth(top - 1, &y)) return -1;
        --top;
        plain::SetLogical(top - 1, step.op == kOpOr ? (x || y) : (x && y));
        break;
      }
      case kOpNot: {
        bool x = false;
        if (!plain::Truth(top - 1, &x)) return -1;
        plain::SetLogical(top - 1, !x);
        break;
      }
      case kOpNegate:
        if (!plain::Negate(top - 1)) return -1;
        break;
      default:
        if (!plain::Arithmetic(step.op, top - 2, top - 1)) return -1;
        --top;
        break;
    }
  }
  bool truth = false;
  if (top != stack + 1 || !plain::Truth(stack, &truth)) return -1;
  return truth ? 1 : 0;
}

const Value *DirectColumnValue(const ExpressionCode *code) {
  void *reference = nullptr;
  std::uint8_t column = 0;
  if (!code || code[0] != kOpOperand || code[1] != kOperandColumn) return nullptr;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  if (ReadExpressionCode(&p, &byte, &word) != kOpOperand) return nullptr;
  while (*p == kOpNop) ++p;
  if (*p != kOpEnd) return nullptr;
  reference = ReadCodeRef(code + word);
  column = code[word + kExprRefSize];
  auto *storage = static_cast<TableStorage *>(reference);
  if (!storage || !storage->fields || column >= storage->fieldCount) return nullptr;
  return &storage->fields[column].value;
}

}  // namespace cv

// Indexed condition planning: the operand categories and condition nodes of a
// condition's code, the search for one condition an index can answer, and the
// preparation of the plan, which blanks that condition out of the code.
#include "language/expressions/condition_planning.h"

#include <cmath>
#include <cstring>

#include "foundation/memory_handle.h"

namespace cv {

namespace {

ConditionPlanningHooks g_hooks;

bool IsOwn(const ConditionCursor *cursor, void *reference) {
  if (g_hooks.isOwnTable) return g_hooks.isOwnTable(cursor->table, reference) != 0;
  return reference == cursor->table;
}

bool IsFamily(std::uint8_t op, ExpressionOpFamily family) {
  const ExpressionOpInfo *info = FindExpressionOp(op);
  return info && info->family == family;
}

bool IsGeographic(std::uint8_t op) { return IsFamily(op, kOpFamilyGeographic); }

bool IsArithmetic(std::uint8_t op) { return IsFamily(op, kOpFamilyArithmetic); }

bool IsFixedOrSubquery(const OperandDescriptor &d) {
  return (d.category == kCategoryFixed && d.length <= kMaxFixedSpan) ||
         d.category == kCategorySubquery;
}

// The offset of the next token (no-operation bytes skipped).
std::uint32_t TokenStart(const ExpressionCode *code, const ExpressionCode *p) {
  while (*p == kOpNop) ++p;
  return static_cast<std::uint32_t>(p - code);
}

}  // namespace

void SetConditionPlanningHooks(const ConditionPlanningHooks &hooks) { g_hooks = hooks; }

std::uint8_t MirrorComparisonCode(std::uint8_t op) {
  switch (op) {
    case kOpWithin: return kOpContains;
    case kOpContains: return kOpWithin;
    case kOpContainsEntire: return kOpEntirelyWithin;
    case kOpEntirelyWithin: return kOpContainsEntire;
    default: return op;
  }
}

int BuildConditionTree(ConditionCursor *cursor, OperandDescriptor *stack, ConditionNode *nodes,
                       int *nodeCount) {
  const ExpressionCode *code = cursor->condition;
  const ExpressionCode *p = code;
  int depth = 0, count = 0;
  *nodeCount = 0;
  for (;;) {
    const std::uint32_t offset = TokenStart(code, p);
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    const std::uint8_t op = ReadExpressionCode(&p, &byte, &word);
    const int length = ExpressionTokenLength(op);
    if (op == kOpEnd) break;
    if (length <= 0) return 0;
    auto push = [&](std::uint8_t category, std::uint32_t start, int spanLength) {
      OperandDescriptor &d = stack[depth++];
      d.category = category;
      d.offset = start;
      d.length = spanLength;
      d.node = -1;
    };
    const ExpressionOpInfo *info = FindExpressionOp(op);
    switch (info->family) {
      case kOpFamilyOperand: {
        const std::uint8_t *data = code + word;
        std::uint8_t category = kCategoryFixed;
        switch (byte) {
          case kOperandColumn: category = kCategoryColumn; break;
          case kOperandSourceColumn:
          case kOperandThirdColumn:  // the evaluator cannot evaluate it on its own
          case kOperandOwnRowColumn:
            category = kCategoryRowDependent;
            break;
          case kOperandRowObject: category = kCategoryRowObject; break;
          case kOperandRowId:
            category = IsOwn(cursor, ReadCodeRef(data)) ? kCategoryOwnRowId : kCategoryRowDependent;
            break;
          case kOperandSubquery:
          case kOperandCorrelatedSubquery:
            category = kCategorySubquery;
            break;
          default:
            break;
        }
        push(category, offset, length);
        break;
      }
      case kOpFamilyVariable:
        push(kCategoryFixed, offset, length);
        break;
      case kOpFamilyNegate:
        if (depth < 1) return 0;
        if (stack[depth - 1].category == kCategoryFixed) {
          stack[depth - 1].length = static_cast<int>(offset + length - stack[depth - 1].offset);
        } else {
          stack[depth - 1].category = kCategoryRowDependent;
        }
        break;
      case kOpFamilyCall: {
        const int n = ExpressionOperandCount(op, byte, word);
        if (depth < n) return 0;
        if (n == 0) {
          // A call without arguments may give another value at each row.
          push(kCategoryRowDependent, offset, length);
          break;
        }
        bool fixed = true;
        for (int i = depth - n; i < depth; ++i) fixed = fixed && stack[i].category == kCategoryFixed;
        OperandDescriptor &first = stack[depth - n];
        depth -= n - 1;
        if (fixed) {
          first.length = static_cast<int>(offset + length - first.offset);
        } else {
          first.category = kCategoryRowDependent;
          first.node = -1;
        }
        break;
      }
      default: {
        if (IsArithmetic(op)) {
          if (depth < 2) return 0;
          OperandDescriptor &first = stack[depth - 2];
          const bool fixed = first.category == kCategoryFixed &&
                             stack[depth - 1].category == kCategoryFixed;
          --depth;
          if (fixed) {
            first.length = static_cast<int>(offset + length - first.offset);
          } else {
            first.category = kCategoryRowDependent;
            first.node = -1;
          }
          break;
        }
        // Conditions: logical, comparison, geographic, Between, Like, Not, Any / All.
        if (!IsExpressionOperator(op) && !IsFamily(op, kOpFamilyList)) return 0;
        const int operands = ExpressionOperandCount(op, byte, word);
        if (depth < operands) return 0;
        ConditionNode &node = nodes[count];
        std::memset(&node, 0, sizeof node);
        node.op = op;
        node.offset = offset;
        node.parent = -1;
        node.comparison = op == kOpAny || op == kOpAll ? byte : 0;
        node.operandCount = static_cast<std::uint8_t>(operands < 3 ? operands : 3);
        const int base = depth - operands;
        node.start = stack[base].offset;
        for (int i = 0; i < operands; ++i) {
          const OperandDescriptor &d = stack[base + i];
          if (i < 3) node.operands[i] = d;
          if (d.category == kCategoryNode && d.node >= 0) nodes[d.node].parent = count;
        }
        depth = base;
        push(kCategoryNode, node.start, static_cast<int>(offset + length - node.start));
        stack[depth - 1].node = count;
        ++count;
        break;
      }
    }
  }
  *nodeCount = count;
  return 1;
}

int FindIndexableCondition(const ConditionNode *nodes, int index, ConditionCursor *cursor,
                           IndexSearchPlan *plan) {
  if (index < 0) return -1;
  const ConditionNode &node = nodes[index];
  if (node.op == kOpAnd) {
    for (int i = 1; i >= 0; --i) {
      const OperandDescriptor &d = node.operands[i];
      if (d.category != kCategoryNode) continue;
      const int found = FindIndexableCondition(nodes, d.node, cursor, plan);
      if (found >= 0) return found;
    }
    return -1;
  }
  const OperandDescriptor &a = node.operands[0];
  const OperandDescriptor &b = node.operands[1];
  if (node.op == kOpEqual) {
    for (int side = 0; side < 2; ++side) {
      const OperandDescriptor &fixed = side == 0 ? a : b;
      const OperandDescriptor &other = side == 0 ? b : a;
      if (!IsFixedOrSubquery(fixed)) continue;
      if (other.category == kCategoryColumn) {
        const std::uint8_t *data = cursor->condition + ReadCodeU16(cursor->condition + other.offset + 2);
        void *reference = ReadCodeRef(data);
        const std::uint8_t column = data[kExprRefSize];
        unsigned type = 0;
        int width = 0;
        if (!IsOwn(cursor, reference) || !g_hooks.columnType ||
            !g_hooks.columnType(cursor->table, column, &type, &width)) {
          continue;
        }
        if (type == kTagDate || type == kTagTime || type == kTagDateTime || type == kTagDecimal) continue;
        IndexFile *file = nullptr;
        IndexRecord *record = nullptr;
        if (!g_hooks.columnIndex || !g_hooks.columnIndex(cursor->table, column, &file, &record)) continue;
        plan->kind = kPlanIndexEquality;
        plan->column = column;
      } else if (other.category == kCategoryOwnRowId) {
        plan->kind = kPlanRowIdEquality;
      } else {
        continue;
      }
      plan->fixedCategory = fixed.category;
      plan->fixedSide = fixed;
      plan->node = index;
      return index;
    }
    return -1;
  }
  if (IsGeographic(node.op)) {
    for (int side = 0; side < 2; ++side) {
      const OperandDescriptor &fixed = side == 0 ? a : b;
      const OperandDescriptor &other = side == 0 ? b : a;
      if (!IsFixedOrSubquery(fixed) || other.category != kCategoryRowObject) continue;
      const std::uint8_t *data = cursor->condition + ReadCodeU16(cursor->condition + other.offset + 2);
      if (!IsOwn(cursor, ReadCodeRef(data))) continue;
      if (g_hooks.tableHasObjects && !g_hooks.tableHasObjects(cursor->table)) continue;
      plan->kind = kPlanGeographicSearch;
      // Seen from the fixed side: "Obj Within r" finds the rows that r contains.
      plan->geographicOp = side == 1 ? MirrorComparisonCode(node.op) : node.op;
      plan->fixedCategory = fixed.category;
      plan->fixedSide = fixed;
      plan->node = index;
      return index;
    }
  }
  return -1;
}

void FreeIndexSearchPlan(IndexSearchPlan **plan) {
  if (!plan || !*plan) return;
  IndexSearchPlan *p = *plan;
  FreeValue(&p->fixedValue);
  if (p->fileInUse && p->indexFile) EndIndexFileUse(p->indexFile);
  if (p->key.bytes || p->key.value.tag) FreeIndexKey(&p->key);
  if (p->transform && g_hooks.freeTransform) g_hooks.freeTransform(p->transform);
  ffree2(plan);
  *plan = nullptr;
}

namespace {

// Evaluates the fixed span alone: a copy of the code (its data area stays where it is)
// with the span moved to the start and an end byte after it.
int EvaluateFixedSpan(const ExpressionCode *code, const OperandDescriptor &span, Value *out) {
  auto *copy = static_cast<std::uint8_t *>(DuplicateBlock(code));
  if (!copy) return 0;
  std::memmove(copy, copy + span.offset, static_cast<std::size_t>(span.length));
  copy[span.length] = kOpEnd;
  const int ok = EvaluateExpression(copy, out);
  ffree2(&copy);
  return ok;
}

// Every byte of the condition's span becomes a no-operation, and so does the operator
// of the And above it, which then joins nothing.
void BlankCondition(ExpressionCode *code, const ConditionNode *nodes, int node) {
  const ConditionNode &n = nodes[node];
  const std::uint32_t end = n.offset + static_cast<std::uint32_t>(ExpressionTokenLength(n.op));
  std::memset(code + n.start, kOpNop, end - n.start);
  if (n.parent >= 0 && nodes[n.parent].op == kOpAnd) code[nodes[n.parent].offset] = kOpNop;
}

// How the fixed value of an equality stands to the values its key is looked up among.
enum class KeyFit {
  kNone,     // no key finds every row the comparison accepts: the condition is not used
  kExact,    // the key finds exactly those rows
  kInexact,  // it finds them among others, which the kept condition then refuses
};

// A number against the integers of [low, high]: an integer in range is exact; a number
// between two integers (1.6) is looked up as the integer it rounds to (the only one it
// can be equal to within the comparison's rounding) and tested again. Anything else the
// comparison takes otherwise (a text, a logical: Integer = "6" is refused, Integer =
// True is a truth test) or out of range gives no key.
KeyFit IntegerKeyFit(const Value &fixed, double low, double high) {
  if (IsIntegerTag(fixed.tag)) {
    std::int64_t n = 0;
    if (!ValueToInt64(&fixed, &n)) return KeyFit::kNone;
    return static_cast<double>(n) >= low && static_cast<double>(n) <= high ? KeyFit::kExact : KeyFit::kNone;
  }
  if (fixed.tag == kTagFloat || fixed.tag == kTagDecimal) {
    const double d = fixed.u.number;
    if (!(d > low - 0.5 && d < high + 0.5)) return KeyFit::kNone;
    return d == std::floor(d) ? KeyFit::kExact : KeyFit::kInexact;
  }
  return KeyFit::kNone;
}

// Whether an index on a column of that type and width can answer "column = fixed" as the
// comparison of each row does. Texts compare with letter case folded, as the keys are
// made; a text longer than the column or ending in blanks is cut or trimmed into its key
// and equals no value of the column. Float columns compare within a rounding that equal
// keys do not allow, so their indexes are not used for equality.
KeyFit IndexKeyFit(const Value &fixed, unsigned type, int width) {
  switch (type) {
    case kTagChar: {
      if (!IsStringTag(fixed.tag)) return KeyFit::kNone;
      const char *text = GetValueString(&fixed);
      const std::size_t n = text ? std::strlen(text) : 0;
      if (n > static_cast<std::size_t>(width) || (n > 0 && text[n - 1] == ' ')) return KeyFit::kInexact;
      return KeyFit::kExact;
    }
    case kTagSmallInt: return IntegerKeyFit(fixed, -32768.0, 32767.0);
    case kTagInteger: return IntegerKeyFit(fixed, -2147483648.0, 2147483647.0);
    case kTagLargeInt: return IsIntegerTag(fixed.tag) ? KeyFit::kExact : KeyFit::kNone;
    case kTagLogical: return fixed.tag == kTagLogical ? KeyFit::kExact : KeyFit::kNone;
    default: return KeyFit::kNone;
  }
}

KeyFit PlanKeyFit(ConditionCursor *cursor, const IndexSearchPlan *plan) {
  if (plan->kind == kPlanRowIdEquality) return IntegerKeyFit(plan->fixedValue, 1.0, 2147483647.0);
  if (plan->kind != kPlanIndexEquality) return KeyFit::kExact;
  unsigned type = 0;
  int width = 0;
  if (!g_hooks.columnType || !g_hooks.columnType(cursor->table, plan->column, &type, &width)) return KeyFit::kNone;
  return IndexKeyFit(plan->fixedValue, type, width);
}

int BuildIndexSearchKey(ConditionCursor *cursor, IndexSearchPlan *plan) {
  switch (plan->kind) {
    case kPlanIndexEquality: {
      unsigned type = 0;
      int width = 0;
      if (!g_hooks.columnType || !g_hooks.columnType(cursor->table, plan->column, &type, &width)) return 0;
      if (!g_hooks.columnIndex ||
          !g_hooks.columnIndex(cursor->table, plan->column, &plan->indexFile, &plan->indexRecord)) {
        return 0;
      }
      if (!plan->indexFile || !BeginIndexFileUse(plan->indexFile, 1)) return 0;
      plan->fileInUse = true;
      if (width >= kMaxIndexedWidth) return 0;
      return InitIndexKey(&plan->key, type, width);
    }
    case kPlanRowIdEquality:
      return 1;
    case kPlanGeographicSearch:
      if (!g_hooks.makeTransform) return 0;
      plan->transform = g_hooks.makeTransform(cursor->table,
                                              plan->fixedCategory == kCategoryFixed ? &plan->fixedValue : nullptr,
                                              plan->subqueryTable);
      return plan->transform != nullptr;
    default:
      return 0;
  }
}

}  // namespace

int PrepareIndexSearch(ConditionCursor *cursor, const IndexSearchPlan *found,
                       const ConditionNode *nodes, int node) {
  IndexSearchPlan *plan = nullptr;
  if (!falloc2(sizeof(IndexSearchPlan), &plan, nullptr)) return 0;
  std::memcpy(plan, found, sizeof *plan);
  plan->state = kPlanPrepared;
  plan->fixedValue = Value{};
  int ok;
  if (plan->fixedCategory == kCategorySubquery) {
    const std::uint8_t *data = cursor->condition + ReadCodeU16(cursor->condition + plan->fixedSide.offset + 2);
    plan->subqueryTable = g_hooks.subqueryTable ? g_hooks.subqueryTable(ReadCodeRef(data)) : nullptr;
    ok = plan->subqueryTable != nullptr;
  } else {
    ok = EvaluateFixedSpan(cursor->condition, plan->fixedSide, &plan->fixedValue);
    if (ok) {
      const KeyFit fit = PlanKeyFit(cursor, plan);
      if (fit == KeyFit::kNone) {
        FreeIndexSearchPlan(&plan);
        return kPlanNotUsable;
      }
      plan->conditionKept = fit == KeyFit::kInexact;
    }
  }
  if (ok) ok = BuildIndexSearchKey(cursor, plan);
  if (!ok) {
    FreeIndexSearchPlan(&plan);
    return 0;
  }
  if (!plan->conditionKept) BlankCondition(cursor->condition, nodes, node);
  cursor->plan = plan;
  return 1;
}

int PlanIndexedSearch(ConditionCursor *cursor) {
  if (!cursor || !cursor->condition) return 1;
  FreeIndexSearchPlan(&cursor->plan);
  int tokens = 0;
  const ExpressionCode *p = cursor->condition;
  while (ReadExpressionCode(&p, nullptr, nullptr) != kOpEnd) ++tokens;
  if (tokens == 0) return 1;
  OperandDescriptor *stack = nullptr;
  ConditionNode *nodes = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(tokens * sizeof(OperandDescriptor)), &stack, nullptr)) return 0;
  if (!falloc2(static_cast<std::uint32_t>(tokens * sizeof(ConditionNode)), &nodes, nullptr)) {
    ffree2(&stack);
    return 0;
  }
  for (int i = 0; i < tokens; ++i) nodes[i].parent = -1;
  int result = 1;
  int count = 0;
  if (BuildConditionTree(cursor, stack, nodes, &count) && count > 0) {
    // A condition whose fixed value its index cannot answer is passed over for the next.
    for (int prepared = kPlanNotUsable; prepared == kPlanNotUsable;) {
      IndexSearchPlan found{};
      found.node = -1;
      const int node = FindIndexableCondition(nodes, count - 1, cursor, &found);
      if (node < 0) break;
      const bool acquired = !g_hooks.acquireTable || g_hooks.acquireTable(cursor->table);
      prepared = acquired ? PrepareIndexSearch(cursor, &found, nodes, node) : 0;
      if (acquired && g_hooks.releaseTable) g_hooks.releaseTable(cursor->table);
      if (prepared == kPlanNotUsable) nodes[node].op = kOpNop;
      result = prepared != 0;
    }
  }
  ffree2(&stack);
  ffree2(&nodes);
  return result;
}

}  // namespace cv

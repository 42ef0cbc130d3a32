// The expression evaluator: runs compiled code on one static value stack shared by all
// evaluations. A nested evaluation (started by a built-in, a program call, a subquery)
// saves the live slots of the enclosing one, starts from the first slot and restores
// them when it ends.
#include <cstring>

#include "foundation/large_zero_data.h"
#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "language/lexer/token.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "foundation/number_literal.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"
#include "language/expressions/plain_value_ops.h"
#include "language/expressions/statement_variable_store.h"

namespace cv {

namespace {

// The depth table grows by this many entries at a time. The first RecordDepth call allocates 50,
// which covers levels 0 to 49; an evaluation at level 50 raises the capacity to 100.
constexpr int kDepthGrowth = 50;

// The code's little-endian 16-bit fields, read in place (the evaluator's inner loop).
inline unsigned CodeU16(const std::uint8_t *p) {
  return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

// The tokens' bytes, from the table of the operations.
constexpr int kOperandBytes = ExpressionOpBytes(kOpOperand);
constexpr int kVariableBytes = ExpressionOpBytes(kOpLocalVariable);
constexpr int kCallBytes = ExpressionOpBytes(kOpBuiltinCall);
constexpr int kListBytes = ExpressionOpBytes(kOpAny);
constexpr int kOperatorBytes = ExpressionOpBytes(kOpAdd);
// EvaluateExpression advances by one shared length for a whole group of operations. If one member
// of a group had a longer token, the code pointer would land inside it and the next byte read
// would be taken for an operation.
static_assert(ExpressionOpBytes(kOpStatementVariable) == kVariableBytes &&
                  ExpressionOpBytes(kOpSharedVariable) == kVariableBytes &&
                  ExpressionOpBytes(kOpGlobalVariable) == kVariableBytes &&
                  ExpressionOpBytes(kOpOutsideCall) == kCallBytes &&
                  ExpressionOpBytes(kOpProgramCall) == kCallBytes &&
                  ExpressionOpBytes(kOpAll) == kListBytes,
              "the evaluator steps over the tokens of a kind alike");

// The live slots of the running evaluation go from g_stack up to, but not including, its top
// pointer. Slots from top onwards count as vacant and are overwritten without being freed, so
// whatever lowers top must first release what the dropped slots own.
CV_LARGE_ZERO_DATA Value g_stack[kValueStackSlots];
// Counts the evaluations now running, one inside another. The innermost one uses entry g_nesting -
// 1 of g_depths, so 0 means that no evaluation is running and no entry applies.
int g_nesting = 0;
// One entry per nesting level: the slots that level had in use at its last RecordDepth call. The
// top pointer is a local of each evaluation, so this table is how a nested evaluation learns how
// much of the shared stack it has to save.
int *g_depths = nullptr;
int g_depthCapacity = 0;
SpatialHooks g_spatialHooks;
ProgramCallHooks g_programCallHooks;

// Records how many slots the current level has in use, before a step that may start a
// nested evaluation.
int RecordDepth(int used) {
  const int level = g_nesting - 1;
  // Outside an evaluation there is no level to record for, and that counts as success.
  if (level < 0) return 1;
  if (level >= g_depthCapacity) {
    int capacity = g_depthCapacity + kDepthGrowth;
    while (capacity <= level) capacity += kDepthGrowth;
    int *grown = nullptr;
    if (!falloc2(static_cast<std::uint32_t>(sizeof(int) * capacity), &grown, nullptr)) return 0;
    if (g_depths) {
      std::memcpy(grown, g_depths, sizeof(int) * g_depthCapacity);
      ffree2(&g_depths);
    }
    g_depths = grown;
    g_depthCapacity = capacity;
  }
  g_depths[level] = used;
  return 1;
}

// EvaluateExpression calls this before it raises g_nesting, so the answer belongs to the enclosing
// evaluation. Its figure is the one last recorded, which is why a step that can start a nested
// evaluation must call RecordDepth first.
int CurrentDepth() {
  const int level = g_nesting - 1;
  if (level < 0 || level >= g_depthCapacity) return 0;
  return g_depths[level];
}

// Values of these tags own nothing: releasing them needs no call.
inline bool OwnsNothing(const Value *v) {
  // A tag listed here also lets PushVariable copy the value bit by bit instead of duplicating it.
  // A tag whose payload points to owned memory must stay out of the list: it would leak in
  // FreeSlot, and the variable and the stack would share one block.
  switch (v->tag) {
    case kTagDecimal:
    case kTagInteger:
    case kTagSmallInt:
    case kTagDate:
    case kTagLogical:
    case kTagFloat:
    case kTagTime:
    case kTagDateTime:
    case kTagLargeInt:
      return true;
    default:
      return false;
  }
}

inline void FreeSlot(Value *v) {
  if (!OwnsNothing(v)) FreeValue(v);
}

// Frees a slot and leaves it empty, so that the failure cleanup cannot free it twice.
void Release(Value *v) {
  FreeSlot(v);
  *v = Value{};
}

// Overwrites without freeing, so the value must own nothing when this is called;
// ReplaceWithLogical is the form for a slot still holding an operand. The whole payload is cleared
// first, so no bytes of the former value remain beside the truth value.
void SetLogical(Value *v, bool truth) {
  v->tag = kTagLogical;
  v->u = ValuePayload{};
  v->u.logical = truth ? 1 : 0;
}

void ReplaceWithLogical(Value *v, bool truth) {
  FreeSlot(v);
  SetLogical(v, truth);
}

// order is the sign of the first operand against the second: negative when it is less, 0 when
// equal, positive when greater. For 3 <= 5 the order is negative, so kOpLessEqual gives true and
// kOpGreater gives false.
bool ComparisonTruth(unsigned op, int order) {
  switch (op) {
    case kOpEqual: return order == 0;
    case kOpNotEqual: return order != 0;
    case kOpLessEqual: return order <= 0;
    case kOpGreaterEqual: return order >= 0;
    case kOpLess: return order < 0;
    case kOpGreater: return order > 0;
    default: return false;
  }
}

// Depends on the geographic operation bytes being consecutive, with kOpWithin the first and
// kOpEntirelyWithin the last.
bool IsGeographicOp(unsigned op) { return op >= kOpWithin && op <= kOpEntirelyWithin; }

// A style or object variable that holds nothing, or an array or record, cannot be read
// as a value.
int CheckVariableReadable(const Value *v) {
  if (v->tag >= kTagPen && v->tag <= kTagFont) {
    const void *held = v->tag == kTagObject ? static_cast<const void *>(v->u.object.object)
                                            : static_cast<const void *>(v->u.pen);
    if (!held) {
      // Indexed by the distance of the tag from kTagPen, so the words must stand in the same order
      // as the tags from kTagPen to kTagFont.
      static const unsigned kWords[] = {kKwPen, kKwBrush, kKwObject, kKwSymbol, kKwFont};
      const char *word = KeywordText(kWords[v->tag - kTagPen]);
      char lower[32];
      strcpyn(lower, word ? word : "", sizeof lower);
      for (char *c = lower; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
      }
      PostError(4, kMsgUnsetStyleVariable, lower, nullptr);
      return 0;
    }
  }
  if (v->tag == kStackTagArray || v->tag == kStackTagRecord) {
    PostError(4, kMsgArrayUsedAsValue, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// Fills the vacant slot at top from the operand's bytes in the data area; the caller raises top
// only on success. Numbers and references are taken out bytewise, since nothing aligns the packed
// data. When a column kind finds its table hook missing, the step fails without a message of its
// own.
int PushOperand(Value *top, std::uint8_t kind, const std::uint8_t *data) {
  *top = Value{};
  switch (kind) {
    case kOperandDecimal:
      top->tag = kTagDecimal;
      std::memcpy(&top->u.number, data, 8);
      MarkNumberLiteral(top);
      return 1;
    case kOperandLargeInt:
      top->tag = kTagLargeInt;
      std::memcpy(&top->u.largeInt, data, 8);
      return 1;
    case kOperandText:
      return MakeValue(top, kTagChar, reinterpret_cast<const char *>(data));
    case kOperandName: {
      const char *name = reinterpret_cast<const char *>(data);
      top->tag = kTagAlias;
      char *text = nullptr;
      if (!AllocValueText(static_cast<std::uint32_t>(std::strlen(name)), top, &text)) {
        *top = Value{};
        return 0;
      }
      std::strcpy(text, name);
      return 1;
    }
    // Only the reference is stored here. The object is read when an operator needs it, through
    // ResolveOperandValue, and an expression that is just this operand returns the row reference
    // itself as its result.
    case kOperandRowObject:
      top->tag = kTagRowObject;
      top->u.rowSource = ReadCodeRef(data);
      return 1;
    case kOperandColumn: {
      const TableBindingHooks &h = GetTableBindingHooks();
      return h.readColumnValue ? h.readColumnValue(ReadCodeRef(data), data[kExprRefSize], top)
                               : 0;
    }
    case kOperandSourceColumn:
    case kOperandThirdColumn: {
      const TableBindingHooks &h = GetTableBindingHooks();
      return h.readSourceColumnValue
                 ? h.readSourceColumnValue(ReadCodeRef(data), data[kExprRefSize], top)
                 : 0;
    }
    // The operand kind itself becomes the tag, so that later steps can tell a correlated subquery
    // from a plain one. The row is not fetched yet, because Any and All walk the rows themselves
    // while other operators take a single value.
    case kOperandSubquery:
    case kOperandCorrelatedSubquery:
      top->tag = kind;
      top->u.rowSource = ReadCodeRef(data);
      return 1;
    case kOperandOwnRowColumn: {
      const TableBindingHooks &h = GetTableBindingHooks();
      return h.readOwnRowValue ? h.readOwnRowValue(ReadCodeRef(data), data[kExprRefSize], top) : 0;
    }
    case kOperandRowId: {
      const TableBindingHooks &h = GetTableBindingHooks();
      if (!h.currentRowId) return 0;
      top->tag = kTagInteger;
      top->u.integer = h.currentRowId(ReadCodeRef(data));
      return 1;
    }
    default:
      return 0;
  }
}

// The value of a subquery operand: the first column at its first row.
int ResolveSubqueryValue(Value *v, int used) {
  const SubqueryHooks &h = GetSubqueryHooks();
  void *query = v->u.rowSource;
  const int correlated = v->tag == kStackTagCorrelated;
  if (!h.rowValue) {
    PostError(4, kMsgSubqueryNotAvailable, nullptr, nullptr);
    return 0;
  }
  // Fetching a row may run another evaluation on the same stack, so the slots in use are recorded
  // before the hook is called.
  if (!RecordDepth(used)) return 0;
  Value out{};
  // Asks for row 1. State 1 delivers a value and state 0 fails with no message added here; other
  // states, such as the 3 that ends the row loop in EvaluateAnyAll, are reported as a wrong row
  // count.
  int state = h.rowValue(query, 1, correlated, &out);
  if (state != 1) {
    FreeValue(&out);
    if (state != 0) PostError(4, kMsgSubqueryRowCount, nullptr, nullptr);
    return 0;
  }
  *v = out;
  if (v->tag == kTagRowObject) return GetRowObjectValue(v);
  return 1;
}

// Turns a deferred operand into a real value in its own slot; other values pass through unchanged.
// used must count the operator's whole set of operands, not just those before v, or a nested
// evaluation would overwrite the ones not yet resolved.
int ResolveOperandValue(Value *v, int used) {
  if (v->tag == kTagRowObject) {
    if (!RecordDepth(used)) return 0;
    return GetRowObjectValue(v);
  }
  if (v->tag == kStackTagSubquery || v->tag == kStackTagCorrelated) {
    return ResolveSubqueryValue(v, used);
  }
  return 1;
}

// Two object values in one coordinate system, then the operator's truth.
int GeographicTruth(Value *first, Value *second, unsigned op, bool *truth) {
  // The return value tells whether the test could be made, and truth carries its answer. A value
  // that is not an object fails the step, while an object value holding no object is a valid
  // operand that gives false.
  if (first->tag != kTagObject || second->tag != kTagObject) return 0;
  if (!first->u.object.object || !second->u.object.object) {
    *truth = false;
    return 1;
  }
  // The first operand is moved only as a copy. EvaluateAnyAll passes the same first operand for
  // one list item after another, so converting it in place would change what the later items are
  // compared with.
  Value firstMoved{};  // the first object moved into the second's system, when it must be
  if (first->u.object.csIndex != second->u.object.csIndex && g_spatialHooks.convert &&
      g_spatialHooks.comparedInSecond &&
      g_spatialHooks.comparedInSecond(first->u.object.csIndex, second->u.object.csIndex)) {
    // Decided in the second's system (longitude and latitude, the first projected): every
    // projected place has a longitude and latitude, while a region around a pole has no
    // image in a projection that does not cover it whole.
    if (!DuplicateValue(&firstMoved, first) ||
        !g_spatialHooks.convert(&firstMoved, second->u.object.csIndex)) {
      FreeValue(&firstMoved);
      return 0;
    }
    if (firstMoved.u.object.object) first = &firstMoved;
    else FreeValue(&firstMoved);
  }
  if (first->u.object.csIndex != second->u.object.csIndex) {
    if (!g_spatialHooks.convert) return 0;
    Value moved{};
    if (!DuplicateValue(&moved, second)) return 0;
    if (!g_spatialHooks.convert(&moved, first->u.object.csIndex)) {
      FreeValue(&moved);
      return 0;
    }
    if (!moved.u.object.object) {
      // The second object has no position in the first's system (far from a projection's
      // centre): the two are compared in the second's system when the first has a
      // position there.
      if (!DuplicateValue(&firstMoved, first) ||
          !g_spatialHooks.convert(&firstMoved, second->u.object.csIndex)) {
        FreeValue(&firstMoved);
        FreeValue(&moved);
        return 0;
      }
      if (firstMoved.u.object.object) {
        FreeValue(&moved);
        first = &firstMoved;
      } else {
        FreeValue(&firstMoved);
      }
    }
    // Here the second object is compared in the first's system, so the converted value replaces it
    // in its slot. If neither object has a position in the other's system, this stores a value
    // without an object, and EvalSpatialOperator then answers 0, that is, false.
    if (first != &firstMoved) {
      FreeValue(second);
      *second = moved;
      second->u.object.csIndex = first->u.object.csIndex;
    }
  }
  const int result = EvalSpatialOperator(first, second, op);
  FreeValue(&firstMoved);
  if (result < 0) return 0;
  *truth = result != 0;
  return 1;
}

// The compared value lies directly below the list. A written list of three values takes three
// slots, so compared is top - 4; a subquery takes one slot whatever its row count, so compared is
// top - 2. On success the list is released, the answer replaces compared, and top ends just above
// it. On failure top is left alone, so the cleanup in EvaluateExpression frees the operands.
int EvaluateAnyAll(Value **topRef, std::uint8_t listOp, int count, std::uint8_t op) {
  Value *top = *topRef;
  const bool any = listOp == kOpAny;
  const bool subquery = count == kSubqueryListCount;
  const int listSlots = subquery ? 1 : count;
  Value *compared = top - listSlots - 1;
  const int used = static_cast<int>(top - g_stack);
  if (!RecordDepth(used)) return 0;
  if (!ResolveOperandValue(compared, used)) return 0;
  // The answer when no item decides: false for Any, true for All. An empty list therefore makes In
  // false and Not In true. For 3 Not In (1, 3), compiled as All with "not equal", the item 3 is
  // tested first, its comparison is false, and the loop stops with false.
  bool result = !any;
  bool ok = true;

  // Tests one item against the compared value. The return value reports whether the test could be
  // made; the answer goes to truth, so a failed comparison is not mistaken for a false one.
  auto test = [&](Value *item, bool *truth) -> bool {
    if (item->tag == kTagRowObject && !GetRowObjectValue(item)) return false;
    if (IsGeographicOp(op)) return GeographicTruth(compared, item, op, truth) != 0;
    int order = 0;
    if (!CompareValues(compared, item, &order, 1)) return false;
    *truth = ComparisonTruth(op, order);
    return true;
  };

  if (!subquery) {
    for (Value *item = top - 1; item >= top - count; --item) {
      bool truth = false;
      if (!test(item, &truth)) {
        ok = false;
        break;
      }
      if (any && truth) { result = true; break; }
      if (!any && !truth) { result = false; break; }
    }
  } else {
    const SubqueryHooks &h = GetSubqueryHooks();
    Value *holder = top - 1;
    if (!h.rowValue) {
      PostError(4, kMsgSubqueryNotAvailable, nullptr, nullptr);
      ok = false;
    }
    // Rows are numbered from 1 and fetched one at a time, so a deciding row ends the walk early.
    // State 3 ends the rows, 2 skips this row, 1 delivers a value, and anything else is a failure.
    // The item is a local outside the shared stack, so a nested evaluation does not overwrite it.
    for (long row = 1; ok; ++row) {
      Value item{};
      int state = h.rowValue(holder->u.rowSource, row, holder->tag == kStackTagCorrelated, &item);
      if (state == 3) break;
      if (state == 2) continue;
      if (state != 1) {
        FreeValue(&item);
        ok = false;
        break;
      }
      bool truth = false;
      bool tested = test(&item, &truth);
      FreeValue(&item);
      if (!tested) {
        ok = false;
        break;
      }
      if (any && truth) { result = true; break; }
      if (!any && !truth) { result = false; break; }
    }
  }
  if (!ok) return 0;
  for (Value *item = top - 1; item >= top - listSlots; --item) Release(item);
  ReplaceWithLogical(compared, result);
  *topRef = compared + 1;
  return 1;
}

// Takes its operands from the top of the stack and leaves one result in the lowest of their slots.
// A binary operator lowers top by one, Between and Like by two, Not and Negate by none. Too few
// operands fail before any slot is touched.
int ApplyOperator(Value **topRef, std::uint8_t op) {
  Value *top = *topRef;
  const int used = static_cast<int>(top - g_stack);
  const int arity = ExpressionOperandCount(op, 0, 0);
  if (arity <= 0 || used < arity) return 0;
  Value *a = top - arity;
  // Row objects and subqueries are turned into values before the operator sees them. Each stays in
  // its slot, so if a later one fails, the cleanup still finds and frees those already resolved.
  for (Value *v = a; v < top; ++v) {
    if (!ResolveOperandValue(v, used)) return 0;
  }
  switch (op) {
    case kOpIntDivide:
    case kOpMod:
    case kOpAdd:
    case kOpSubtract:
    case kOpMultiply:
    case kOpDivide:
    case kOpPower:
    case kOpConcat: {
      // The result is built apart from the operands because they are still being read. Even on
      // failure the operands are freed and r is stored in the first slot, so the cleanup in
      // EvaluateExpression finds one valid value there.
      Value r{};
      int ok = ApplyArithmetic(&r, op, a, a + 1);
      FreeValue(a);
      Release(a + 1);
      *a = r;
      *topRef = a + 1;
      return ok;
    }
    case kOpNegate: {
      Value r{};
      int ok = NegateValue(&r, a);
      FreeValue(a);
      *a = r;
      return ok;
    }
    case kOpOr:
    case kOpAnd: {
      // Both operands were computed before this operator was reached, so Or and And do not skip
      // the right side. Both truths are read before either slot is released.
      const bool x = ValueIsNonZero(a) != 0, y = ValueIsNonZero(a + 1) != 0;
      Release(a + 1);
      ReplaceWithLogical(a, op == kOpOr ? (x || y) : (x && y));
      *topRef = a + 1;
      return 1;
    }
    case kOpNot:
      ReplaceWithLogical(a, ValueIsNonZero(a) == 0);
      return 1;
    case kOpEqual:
    case kOpNotEqual:
    case kOpLessEqual:
    case kOpGreaterEqual:
    case kOpLess:
    case kOpGreater: {
      int order = 0;
      if (!CompareValues(a, a + 1, &order, 1)) return 0;
      Release(a + 1);
      ReplaceWithLogical(a, ComparisonTruth(op, order));
      *topRef = a + 1;
      return 1;
    }
    case kOpBetween: {
      // The value, the lower bound and the upper bound lie in that order. The answer is left in
      // the first slot by the call itself, so only the two bounds are released here.
      if (!EvaluateBetween(a, a + 1, a + 2, 1)) return 0;
      Release(a + 1);
      Release(a + 2);
      *topRef = a + 1;
      return 1;
    }
    case kOpLike: {
      Value r{};
      // The third operand is the escape text. The parser emits an empty text when no Escape is
      // written, so this operator has three operands either way.
      int ok = EvaluateLike(a, a + 1, a + 2, &r);
      FreeValue(a);
      Release(a + 1);
      Release(a + 2);
      *a = r;
      *topRef = a + 1;
      return ok;
    }
    case kOpWithin:
    case kOpContains:
    case kOpIntersects:
    case kOpContainsEntire:
    case kOpEntirelyWithin: {
      bool truth = false;
      if (!GeographicTruth(a, a + 1, op, &truth)) return 0;
      Release(a + 1);
      ReplaceWithLogical(a, truth);
      *topRef = a + 1;
      return 1;
    }
    default:
      return 0;
  }
}

// The token holds the operation byte, the access byte, two references and a 16-bit index; with
// 8-byte references the index would start at byte 18. For a statement variable the first reference
// field carries a serial number instead of a pointer. For the other kinds the two fields are the
// program and its array of values.
int PushVariable(Value *top, const std::uint8_t *token) {
  const std::uint8_t kind = token[0];
  const std::uint8_t access = token[1];
  const std::uint16_t index = ReadCodeU16(token + 2 + 2 * kExprRefSize);
  if (kind == kOpStatementVariable) {
    const auto serial = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ReadCodeRef(token + 2)));
    // The index alone does not identify the variable: the serial must match as well. Code that
    // outlives its variable then gets a message instead of the value of whatever holds that slot
    // now.
    const int at = FindStatementVariableSlot(index, serial);
    if (at < 0) {
      PostError(4, kMsgStatementVariableGone, nullptr, nullptr);
      return 0;
    }
    Value *slot = &StatementVariableValues()[at];
    if (OwnsNothing(slot)) {
      *top = *slot;
      return 1;
    }
    if (!CheckVariableReadable(slot)) return 0;
    return DuplicateValue(top, slot);
  }
  const ProgramVariableHooks &h = GetProgramVariableHooks();
  void *program = ReadCodeRef(token + 2);
  // A token of another program than the current one fails without a message.
  if (!h.currentProgram || h.currentProgram() != program) return 0;
  auto *array = static_cast<Value *>(ReadCodeRef(token + 2 + kExprRefSize));
  if (!array) {
    PostError(4, kMsgVariableScopeMissing, nullptr, nullptr);
    return 0;
  }
  Value *containing = nullptr;
  std::uint16_t at = 0;
  Value *slot = FollowVariableReference(array, index, &containing, &at);
  if (!slot) return 0;
  // Access by reference pushes the containing array and the position in it, not a copy, so the
  // variable itself can be reached. It comes before the readability check, which lets an unset
  // style, an array or a record be passed this way.
  if (access != kAccessValue) {
    MakeReferenceValue(top, containing, at);
    return 1;
  }
  if (!CheckVariableReadable(slot)) return 0;
  return DuplicateValue(top, slot);
}

int CallBuiltin(Value **topRef, std::uint16_t rowIndex, int n) {
  const BuiltinFunctionRow *row = BuiltinRow(rowIndex);
  if (!row || !row->handler || BuiltinArgumentCount(row) != n) return 0;
  Value *top = *topRef;
  if (top - g_stack < n) return 0;
  // With no arguments the handler writes to the vacant slot at top, so that slot is counted too;
  // otherwise a nested evaluation started by the handler could overwrite it.
  if (!RecordDepth(static_cast<int>(top - g_stack) + (n == 0 ? 1 : 0))) return 0;
  if (n == 0) *top = Value{};
  // The handler gets the address of the local top. On failure *topRef is unchanged, and the
  // cleanup in EvaluateExpression still covers the argument slots.
  if (!row->handler(&top, row)) return 0;
  if (n == 0) {
    *topRef = top + 1;
    return 1;
  }
  // The result stays in the first argument's slot and the other arguments are released. With three
  // arguments, two slots are dropped and top ends one above the result.
  for (int i = 1; i < n; ++i) {
    --top;
    Release(top);
  }
  *topRef = top;
  return 1;
}

// The data at offset begins with the reference to the called program; the parameter tags follow it
// after five more bytes, one byte for each parameter. The stacked values are converted to those
// tags in a separate array, and the result takes the first argument's slot, or the slot at top
// when there are no arguments.
int CallProgram(Value **topRef, const ExpressionCode *code, std::uint8_t kind,
                std::uint16_t offset, int n) {
  Value *top = *topRef;
  if (top - g_stack < n) return 0;
  const std::uint8_t *data = code + offset;
  void *context = ReadCodeRef(data);
  const ProgramCallHooks &h = g_programCallHooks;
  if (!h.isLoaded || !h.call || !h.isLoaded(context)) {
    PostError(4, kMsgProgramNotLoaded, nullptr, nullptr);
    return 0;
  }
  const std::uint8_t *parameterTags = data + kExprRefSize + 5;
  Value *arguments = nullptr;
  if (n > 0 && !falloc2(static_cast<std::uint32_t>(sizeof(Value) * n), &arguments, nullptr)) {
    return 0;
  }
  Value *first = top - n;
  bool converted = true;
  for (int k = 0; k < n && converted; ++k) {
    const Value *stacked = first + k;
    const unsigned tag = parameterTags[k];
    Value *arg = &arguments[k];
    // A reference is passed on as it is, so the callee reaches the caller's variable. Text and
    // alias parameters get a duplicate of the value. For other types the tag is set first, so that
    // CopyValue has a target type to convert to.
    if (stacked->tag == kStackTagReference) {
      *arg = *stacked;
    } else if (tag == kTagChar || (tag >= kTagBorrowedString && tag <= kTagFixedChar) ||
               tag == kTagAlias || tag == kTagBorrowedAlias) {
      converted = DuplicateValue(arg, stacked) != 0;
    } else {
      *arg = Value{};
      arg->tag = tag;
      converted = CopyValue(arg, stacked) != 0;
    }
  }
  int ok = 0;
  Value result{};
  if (converted) {
    Value *slot = n > 0 ? first : top;
    if (n > 0) {
      // The first argument has been copied already, so its slot is cleared to receive the result.
      // The Logical placeholder owns nothing, so the slot can be overwritten after a successful
      // call or freed by the cleanup after a failed one.
      FreeValue(first);
      SetLogical(first, false);
    }
    if (RecordDepth(static_cast<int>(top - g_stack) + (n == 0 ? 1 : 0))) {
      ok = h.call(kind, data, arguments, n, &result);
    }
    if (ok) {
      *slot = result;
    } else {
      FreeValue(&result);
    }
  }
  for (int k = 0; k < n; ++k) {
    // References are left out because they stand for the caller's variables, which this array does
    // not own.
    if (arguments[k].tag != kStackTagReference) FreeValue(&arguments[k]);
  }
  if (arguments) ffree2(&arguments);
  if (!ok) return 0;
  if (n == 0) {
    *topRef = top + 1;
    return 1;
  }
  for (int i = 1; i < n; ++i) {
    --top;
    Release(top);
  }
  *topRef = top;
  return 1;
}

}  // namespace

void SetSpatialHooks(const SpatialHooks &hooks) { g_spatialHooks = hooks; }
void SetProgramCallHooks(const ProgramCallHooks &hooks) { g_programCallHooks = hooks; }
int ExpressionNestingLevel() { return g_nesting; }

// The capacity goes back to 0 with the table, so the next RecordDepth allocates afresh. Call it
// only when no evaluation is running: without the recorded depths, CurrentDepth answers 0 and a
// nested evaluation would overwrite live slots without saving them.
void FreeValueStackDepths() {
  if (g_depths) ffree2(&g_depths);
  g_depthCapacity = 0;
}

// Replaces a row reference by the object it stands for, in place; any other value is left alone
// and counts as success. With no reader installed the result is an object value holding no object.
// On failure the slot also becomes such an empty value, so the cleanup has nothing to free in it.
int GetRowObjectValue(Value *v) {
  if (v->tag != kTagRowObject) return 1;
  void *source = v->u.rowSource;
  const ValueHooks &hooks = GetValueHooks();
  Value object{};
  object.tag = kTagObject;
  const unsigned failures = FailuresPosted();
  if (hooks.rowObjectValue && !hooks.rowObjectValue(source, &object)) {
    FreeValue(&object);
    v->tag = kTagObject;
    v->u = ValuePayload{};
    // A reader that said why (an object it cannot read) is not made out of memory as well.
    if (FailuresPosted() == failures) PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  *v = object;
  return 1;
}

// Returns 1 or 0 for the answer and -1 when no test is installed, so callers must check for a
// negative result before using it as a truth value. Missing objects and objects of type 0 answer 0
// before the test is needed.
int EvalSpatialOperator(const Value *first, Value *second, unsigned op) {
  const ObjectRecord *a = first->u.object.object;
  const ObjectRecord *b = second->u.object.object;
  if (!a || !b) return 0;
  if (g_spatialHooks.objectType &&
      (g_spatialHooks.objectType(a) == 0 || g_spatialHooks.objectType(b) == 0)) {
    return 0;
  }
  if (!g_spatialHooks.test) {
    PostError(4, kMsgSpatialNotAvailable, nullptr, nullptr);
    return -1;
  }
  return g_spatialHooks.test(a, b, op) ? 1 : 0;
}

// Runs the code from its first byte to kOpEnd and moves the one remaining value into result.
// Result is overwritten without being freed, so the caller must pass a value that owns nothing and
// must free it afterwards. On failure it is set to Logical false and 0 is returned.
int EvaluateExpression(const ExpressionCode *code, Value *result) {
  if (!code) {
    SetLogical(result, false);
    return 0;
  }
  Value *saved = nullptr;
  int savedCount = 0;
  if (g_nesting > 0) {
    savedCount = CurrentDepth();
    if (savedCount > 0) {
      if (!falloc2(static_cast<std::uint32_t>(sizeof(Value) * savedCount), &saved, nullptr)) {
        SetLogical(result, false);
        return 0;
      }
      // The copy is bitwise, so ownership moves to the saved block while the inner evaluation
      // reuses the slots. If the outer level recorded 2 slots, those 2 are set aside and later put
      // back at the same addresses, which keeps the outer level's pointers into the stack valid.
      std::memcpy(saved, g_stack, sizeof(Value) * savedCount);
    }
  }
  ++g_nesting;
  Value *top = g_stack;
  // Top still points at this slot, so the first operand overwrites it. Code that holds nothing but
  // kOpEnd leaves it as it is and therefore evaluates to true.
  SetLogical(&g_stack[0], true);

  // The common steps on numbers and Logicals take their quick forms inline; everything
  // else, and any step whose quick form declines, takes the general operation.
  int ok = 1;
  const ExpressionCode *p = code;
  for (;;) {
    const std::uint8_t op = *p;
    switch (op) {
      case kOpEnd:
        break;
      case kOpNop:
        ++p;
        continue;
      case kOpOperand: {
        const std::uint8_t kind = p[1];
        if (kind == kOperandDecimal || kind == kOperandLargeInt) {
          // The offset counts from the start of the block, because RelocateCode added the code
          // size when the block was packed. With 10 bytes of code, data at offset 4 is stored as
          // 14 and read at code + 14.
          plain::SetConstant(top, kind, code + CodeU16(p + 2));
          ++top;
          p += kOperandBytes;
          continue;
        }
        // Reading a column may evaluate the column's own expression: the slots in use,
        // and the one being filled, must survive that nested evaluation.
        if (kind == kOperandColumn || kind == kOperandSourceColumn ||
            kind == kOperandThirdColumn || kind == kOperandRowId || kind == kOperandOwnRowColumn) {
          ok = RecordDepth(static_cast<int>(top - g_stack) + 1);
          if (!ok) break;
        }
        ok = PushOperand(top, kind, code + CodeU16(p + 2));
        if (ok) ++top;
        else *top = Value{};
        p += kOperandBytes;
        break;
      }
      case kOpStatementVariable: {
        const unsigned index = CodeU16(p + 2 + 2 * kExprRefSize);
        // The quick route for a variable still in its original slot whose value owns nothing. If
        // the index, the serial or the tag does not fit, PushVariable takes over with its search,
        // its checks and its messages.
        if (index < static_cast<unsigned>(g_statementVariables.count) &&
            g_statementVariables.serials[index] ==
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ReadCodeRef(p + 2)))) {
          const Value *slot = &g_statementVariables.values[index];
          if (plain::HasTag(slot->tag, plain::kOwnNothingTags)) {
            *top++ = *slot;
            p += kVariableBytes;
            continue;
          }
        }
        ok = PushVariable(top, p);
        if (ok) ++top;
        else *top = Value{};
        p += kVariableBytes;
        break;
      }
      case kOpSharedVariable:
      case kOpLocalVariable:
      case kOpGlobalVariable:
        ok = PushVariable(top, p);
        if (ok) ++top;
        else *top = Value{};
        p += kVariableBytes;
        break;
      case kOpBuiltinCall:
        ok = CallBuiltin(&top, CodeU16(p + 1), p[3]);
        p += kCallBytes;
        break;
      case kOpOutsideCall:
      case kOpProgramCall:
        ok = CallProgram(&top, code, op, CodeU16(p + 1), p[3]);
        p += kCallBytes;
        break;
      case kOpAny:
      case kOpAll: {
        const int count = p[1];
        const int slots = ExpressionOperandCount(op, p[2], static_cast<std::uint16_t>(count));
        // The list values and the compared value must all be on the stack, since EvaluateAnyAll
        // computes their addresses by counting down from top.
        ok = top - g_stack >= slots ? EvaluateAnyAll(&top, op, count, p[2]) : 0;
        p += kListBytes;
        break;
      }
      case kOpAdd:
      case kOpSubtract:
      case kOpMultiply:
      case kOpDivide:
      case kOpIntDivide:
      case kOpMod:
        p += kOperatorBytes;
        // The quick form writes its result over the left operand. It works on plain values that
        // own nothing, so the right one is dropped by lowering top alone. When the form declines,
        // both operands are still there for ApplyOperator.
        if (top - g_stack >= 2 && plain::Arithmetic(op, top - 2, top - 1)) {
          --top;
          continue;
        }
        ok = ApplyOperator(&top, op);
        break;
      case kOpEqual:
      case kOpNotEqual:
      case kOpLessEqual:
      case kOpGreaterEqual:
      case kOpLess:
      case kOpGreater: {
        p += kOperatorBytes;
        int order = 0;
        if (top - g_stack >= 2 && plain::Order(top - 2, top - 1, &order)) {
          --top;
          plain::SetLogical(top - 1, ComparisonTruth(op, order));
          continue;
        }
        ok = ApplyOperator(&top, op);
        break;
      }
      case kOpAnd:
      case kOpOr: {
        p += kOperatorBytes;
        bool x = false, y = false;
        if (top - g_stack >= 2 && plain::Truth(top - 2, &x) && plain::Truth(top - 1, &y)) {
          --top;
          plain::SetLogical(top - 1, op == kOpOr ? (x || y) : (x && y));
          continue;
        }
        ok = ApplyOperator(&top, op);
        break;
      }
      case kOpNot: {
        p += kOperatorBytes;
        bool x = false;
        if (top > g_stack && plain::Truth(top - 1, &x)) {
          plain::SetLogical(top - 1, !x);
          continue;
        }
        ok = ApplyOperator(&top, op);
        break;
      }
      case kOpNegate:
        p += kOperatorBytes;
        if (top > g_stack && plain::Negate(top - 1)) continue;
        ok = ApplyOperator(&top, op);
        break;
      default:
        if (IsExpressionOperator(op)) {
          ok = ApplyOperator(&top, op);
          p += kOperatorBytes;
        } else {
          ok = 0;  // an unknown operation byte
        }
        break;
    }
    // A break inside the switch leaves only the switch, so the end of the code and a failed step
    // are both caught here. The quick forms use continue and skip this test because they cannot
    // have failed.
    if (op == kOpEnd || !ok) break;
  }

  if (!ok) {
    for (Value *v = g_stack; v < top; ++v) FreeValue(v);
    SetLogical(result, false);
  } else {
    *result = g_stack[0];
    // Anything left above the result by malformed code is released.
    for (Value *v = g_stack + 1; v < top; ++v) FreeValue(v);
  }
  // The value now belongs to result, so the slot is emptied before the enclosing level's slots are
  // copied back. Without that, a stale copy of an owned pointer would remain in the shared stack
  // when nothing was saved.
  g_stack[0] = Value{};
  if (saved) {
    std::memcpy(g_stack, saved, sizeof(Value) * savedCount);
    ffree2(&saved);
  }
  --g_nesting;
  return ok;
}

namespace {

// Whether the code reads nothing and changes nothing when it is evaluated: constants and
// operators, or a bare name that is not bound (it gives its own text; a name among
// operators may be a variable an earlier statement of the text declares). No variable,
// call, column or subquery.
bool ReadsNothing(const ExpressionCode *code, int noBinding) {
  const ExpressionCode *p = code;
  int tokens = 0;
  bool name = false;
  for (;;) {
    std::uint8_t kind = 0;
    std::uint16_t word = 0;
    const std::uint8_t op = ReadExpressionCode(&p, &kind, &word);
    // Constants with operators, such as 1 + 2, pass. A name passes only as the single token and
    // only when names are not bound: a lone x qualifies, but x & "a" makes three tokens and does
    // not.
    if (op == kOpEnd) return !name || (noBinding && tokens == 1);
    ++tokens;
    if (op == kOpOperand) {
      if (kind == kOperandName) name = true;
      else if (kind != kOperandText && kind != kOperandDecimal && kind != kOperandLargeInt)
        return false;
    } else if (op >= kOpSharedVariable) {
      return false;  // variables and calls
    }
  }
}

}  // namespace

// Parses the expression at the current token and computes it at once. Result is freed first, so it
// must hold a valid value on entry. In compile mode a return of 1 may come with an empty result,
// so callers must not take success as proof of a value.
int ParseExpressionValue(Value *result, int noBinding) {
  FreeValue(result);
  *result = Value{};
  MemHandle code = nullptr;
  std::uint16_t cls = 0;
  if (!ParseExpressionCode(&code, &cls)) return 0;
  if (IsCompileMode()) {
    // Names are bound and values computed when the statement runs; a value that reads
    // nothing (a name or text written out) is known now. Otherwise the result is empty.
    int ok = 1;
    if (ReadsNothing(static_cast<const ExpressionCode *>(code), noBinding))
      ok = EvaluateExpression(static_cast<ExpressionCode *>(code), result);
    ffree2(&code);
    return ok;
  }
  int ok = 1;
  // Names need resolving only from class kClassName upwards; an expression of a lower class skips
  // the step. The handle is passed by address, so code is read again afterwards for the evaluation
  // and the release.
  if (cls >= kClassName && !noBinding) ok = ResolveExpressionNames(0, nullptr, &code);
  if (ok) ok = EvaluateExpression(static_cast<ExpressionCode *>(code), result);
  ffree2(&code);
  return ok;
}

// The buffer is written only when the evaluation succeeds; after a return of 0 it still holds what
// it held before. The value is freed either way, since a failed evaluation leaves a plain Logical
// in it.
int EvaluateToText(const ExpressionCode *code, char *buffer, int size, int localise) {
  if (!code || !buffer || size < 1) return 0;
  Value v{};
  int ok = EvaluateExpression(code, &v);
  if (ok) ValueToTextCore(&v, buffer, size, -1, localise);
  FreeValue(&v);
  return ok;
}

int EvaluateToTextFlagged(const ExpressionCode *code, char *buffer, int size) {
  return EvaluateToText(code, buffer, size, 1);
}

}  // namespace cv

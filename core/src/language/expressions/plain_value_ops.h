// The evaluator's quick forms of its most frequent steps, on values that own nothing and
// need no conversion: the numbers (Integer, SmallInt, LargeInt, Decimal, Float) and the
// Logical. Each works in place on stack slots and answers false when its operands are
// outside that set or when the general operation has something to say (an overflow, a
// division by zero, a result that is not a finite number, two numbers close enough for
// the tolerant comparison to decide). The caller then runs the general operation
// (ApplyArithmetic, NegateValue, CompareValues, ValueIsNonZero), so a quick form only
// ever gives the result that operation would give, without its calls and conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "language/expressions/expression.h"
#include "foundation/number_literal.h"
#include "foundation/value.h"

namespace cv::plain {

constexpr std::uint64_t TagBit(unsigned tag) { return std::uint64_t{1} << tag; }

constexpr std::uint64_t kIntegerTags =
    TagBit(kTagInteger) | TagBit(kTagSmallInt) | TagBit(kTagLargeInt);
constexpr std::uint64_t kNumberTags = kIntegerTags | TagBit(kTagDecimal) | TagBit(kTagFloat);
// Tags whose values own nothing: a copy is a plain assignment, a release nothing at all.
constexpr std::uint64_t kOwnNothingTags = kNumberTags | TagBit(kTagDate) |
                                          TagBit(kTagLogical) | TagBit(kTagTime) |
                                          TagBit(kTagDateTime);

inline bool HasTag(std::uint32_t tag, std::uint64_t tags) {
  return tag < 64 && ((tags >> tag) & 1) != 0;
}

inline std::int64_t IntegerOf(const Value *v) {
  switch (v->tag) {
    case kTagInteger: return v->u.integer;
    case kTagSmallInt: return v->u.smallInt;
    default: return v->u.largeInt;
  }
}

inline double NumberOf(const Value *v) {
  if (v->tag == kTagDecimal || v->tag == kTagFloat) return v->u.number;
  return static_cast<double>(IntegerOf(v));
}

inline void SetLargeInt(Value *v, std::int64_t n) {
  v->tag = kTagLargeInt;
  v->u = ValuePayload{};
  v->u.largeInt = n;
}

inline void SetFloat(Value *v, double d) {
  v->tag = kTagFloat;
  v->u = ValuePayload{};
  v->u.number = d;
}

inline void SetLogical(Value *v, bool truth) {
  v->tag = kTagLogical;
  v->u = ValuePayload{};
  v->u.logical = truth ? 1 : 0;
}

// A constant of the code (kind 2 Decimal or 39 LargeInt: the tag equals the kind) from
// its 8 unaligned data bytes.
inline void SetConstant(Value *v, std::uint32_t tag, const std::uint8_t *data) {
  v->tag = tag;
  v->u = ValuePayload{};
  std::memcpy(v->u.raw, data, 8);
  if (tag == kTagDecimal) MarkNumberLiteral(v);
}

// a = a op b for + - * / \ Mod. Integers stay in 64 bits; a pair with a Decimal or
// Float gives a Float when the result is a finite number.
inline bool Arithmetic(std::uint8_t op, Value *a, const Value *b) {
  const std::uint32_t lt = a->tag, rt = b->tag;
  if (HasTag(lt, kIntegerTags) && HasTag(rt, kIntegerTags)) {
    const std::int64_t x = IntegerOf(a), y = IntegerOf(b);
    std::int64_t r = 0;
    switch (op) {
      case kOpAdd:
        if (__builtin_add_overflow(x, y, &r)) return false;
        break;
      case kOpSubtract:
        if (__builtin_sub_overflow(x, y, &r)) return false;
        break;
      case kOpMultiply:
        if (__builtin_mul_overflow(x, y, &r)) return false;
        break;
      case kOpIntDivide:
        if (y == 0 || (x == INT64_MIN && y == -1)) return false;
        r = x / y;
        break;
      case kOpMod:
        if (y == 0) return false;
        r = y == -1 ? 0 : x % y;
        break;
      case kOpDivide: {
        if (y == 0) return false;
        const double q = static_cast<double>(x) / static_cast<double>(y);
        if (!std::isfinite(q)) return false;
        SetFloat(a, q);
        return true;
      }
      default:
        return false;
    }
    SetLargeInt(a, r);
    return true;
  }
  if (HasTag(lt, kNumberTags) && HasTag(rt, kNumberTags)) {
    const double x = NumberOf(a), y = NumberOf(b);
    double r = 0;
    switch (op) {
      case kOpAdd: r = x + y; break;
      case kOpSubtract: r = x - y; break;
      case kOpMultiply: r = x * y; break;
      case kOpDivide:
        if (y == 0.0) return false;
        r = x / y;
        break;
      default:
        return false;  // \ and Mod round Decimal and Float operands first
    }
    if (!std::isfinite(r)) return false;
    SetFloat(a, r);
    return true;
  }
  return false;
}

// a = -a.
inline bool Negate(Value *a) {
  if (HasTag(a->tag, kIntegerTags)) {
    const std::int64_t n = IntegerOf(a);
    if (n == INT64_MIN) return false;
    SetLargeInt(a, -n);
    return true;
  }
  if (a->tag == kTagDecimal || a->tag == kTagFloat) {
    SetFloat(a, -a->u.number);
    return true;
  }
  return false;
}

// The order of two numbers. Two integers compare exactly. Otherwise the general
// comparison takes numbers that agree to about 15 significant digits as equal; its test
// needs the two binary exponents to agree and the mantissas to differ by less than
// 1e-15 of each, which cannot hold once |x - y| reaches 2e-15 of the larger magnitude.
// Numbers at least twice that far apart are ordered here; closer ones, and infinities or
// NaNs, go to the general comparison.
inline bool Order(const Value *a, const Value *b, int *order) {
  const std::uint32_t lt = a->tag, rt = b->tag;
  if (HasTag(lt, kIntegerTags) && HasTag(rt, kIntegerTags)) {
    const std::int64_t x = IntegerOf(a), y = IntegerOf(b);
    *order = x < y ? -1 : x > y ? 1 : 0;
    return true;
  }
  if (HasTag(lt, kNumberTags) && HasTag(rt, kNumberTags)) {
    const double x = NumberOf(a), y = NumberOf(b);
    if (x == y) {
      *order = 0;
      return true;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const double larger = std::fabs(x) > std::fabs(y) ? std::fabs(x) : std::fabs(y);
    if (!(std::fabs(x - y) > 4e-15 * larger)) return false;
    *order = x < y ? -1 : 1;
    return true;
  }
  return false;
}

// The truth of a number or Logical.
inline bool Truth(const Value *v, bool *truth) {
  switch (v->tag) {
    case kTagLogical: *truth = v->u.logical != 0; return true;
    case kTagDecimal:
    case kTagFloat: *truth = v->u.number != 0; return true;
    case kTagInteger: *truth = v->u.integer != 0; return true;
    case kTagSmallInt: *truth = v->u.smallInt != 0; return true;
    case kTagLargeInt: *truth = v->u.largeInt != 0; return true;
    default: return false;
  }
}

}  // namespace cv::plain

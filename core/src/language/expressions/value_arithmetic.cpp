// Arithmetic and concatenation on Values: the result type follows from the operand
// types; dates move by days, times by seconds, datetimes by days in milliseconds;
// integers stay in 64 bits and report overflow; "+" joins texts when no rule fits.
#include <climits>
#include <cmath>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kMaxJoinedWidth = 32767;

// Local forms of the tag groups: this is the evaluator's innermost loop.
inline bool IntegerTag(unsigned tag) {
  return tag == kTagInteger || tag == kTagSmallInt || tag == kTagLargeInt;
}
inline bool NumberTag(unsigned tag) {
  return IntegerTag(tag) || tag == kTagDecimal || tag == kTagFloat;
}

bool IsDateKind(unsigned tag) {
  return tag == kTagDate || tag == kTagTime || tag == kTagDateTime;
}

std::int64_t IntegerOf(const Value *v) {
  switch (v->tag) {
    case kTagInteger: return v->u.integer;
    case kTagSmallInt: return v->u.smallInt;
    default: return v->u.largeInt;
  }
}

double NumberOf(const Value *v) {
  switch (v->tag) {
    case kTagDecimal:
    case kTagFloat:
      return v->u.number;
    default:
      return static_cast<double>(IntegerOf(v));
  }
}

void SetInteger0(Value *result) {
  result->tag = kTagInteger;
  result->u = ValuePayload{};
}

int Fail(Value *result, unsigned message) {
  if (message) PostError(4, message, nullptr, nullptr);
  SetInteger0(result);
  return 0;
}

void SetLargeInt(Value *result, std::int64_t n) {
  result->tag = kTagLargeInt;
  result->u = ValuePayload{};
  result->u.largeInt = n;
}

int FloatResult(Value *result, double r, unsigned operationName) {
  // The operation's name is looked up only when there is an error to report.
  const int id = MathErrorCode(r);
  if (id != 0) {
    PostError(4, kMsgMathFailure, LoadResString(static_cast<unsigned>(id)),
              LoadResString(operationName));
    SetInteger0(result);
    return 0;
  }
  result->tag = kTagFloat;
  result->u = ValuePayload{};
  result->u.number = r;
  return 1;
}

// A number converted to a 32-bit integer the way the conversions of values do it
// (rounded, halves away from zero); out of range posts 471.
int NumberToLong(double d, std::int32_t *out) {
  Value v{};
  v.tag = kTagFloat;
  v.u.number = d;
  return ValueToLong(&v, out);
}

// A number of milliseconds that must fit 64 bits.
int MillisecondsToInt64(double ms, std::int64_t *out) {
  if (!(ms >= -9223372036854775808.0 && ms < 9223372036854775808.0)) {
    PostError(4, kMsgNumericOverflow, nullptr, nullptr);
    return 0;
  }
  *out = static_cast<std::int64_t>(ms);
  return 1;
}

// Date, time or datetime moved by a number (sign +1 or -1).
int MoveDateKind(Value *result, const Value *moving, const Value *number, int sign) {
  const double amount = NumberOf(number);
  switch (moving->tag) {
    case kTagDate: {
      std::int32_t days = 0;
      // A day count beyond 32 bits cannot move a date: fail rather than leave it as is.
      if (!NumberToLong(amount, &days)) return Fail(result, 0);
      DateRec d = moving->u.date;
      if (sign > 0) AddDays(days, &d);
      else SubtractDays(days, &d);
      // A move before the calendar's first day leaves no date (the move posted why).
      if (IsDateSet(moving->u.date) && !IsDateSet(d)) return Fail(result, 0);
      result->tag = kTagDate;
      result->u = ValuePayload{};
      result->u.date = d;
      return 1;
    }
    case kTagTime: {
      std::int32_t ms = 0;
      if (!NumberToLong(RoundToMultiple(amount * 1000.0, 1.0), &ms)) return Fail(result, 0);
      TimeRec t = moving->u.time;
      if (sign > 0) AddToTime(ms, &t);
      else SubtractFromTime(ms, &t);
      result->tag = kTagTime;
      result->u = ValuePayload{};
      result->u.time = t;
      return 1;
    }
    default: {
      std::int64_t ms = 0;
      if (!MillisecondsToInt64(RoundToMultiple(amount * 86400000.0, 1.0), &ms)) {
        return Fail(result, 0);
      }
      DateTimeRec dt = moving->u.dateTime;
      if (sign > 0) {
        AddToDateTime(ms, &dt);
      } else if (ms == INT64_MIN) {
        return Fail(result, kMsgNumericOverflow);
      } else {
        AddToDateTime(-ms, &dt);
      }
      if (IsDateTimeSet(moving->u.dateTime) && !IsDateTimeSet(dt)) return Fail(result, 0);
      result->tag = kTagDateTime;
      result->u = ValuePayload{};
      result->u.dateTime = dt;
      return 1;
    }
  }
}

// The two texts one after the other. The widths bound the texts' lengths, so the block
// holds both whole; a joined text longer than the limit is refused rather than cut.
int JoinTexts(Value *result, const Value *left, const Value *right) {
  long width = static_cast<long>(ValueTextWidth(left)) + ValueTextWidth(right);
  if (width < 0) width = 0;
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(width + 1), &block, nullptr)) return Fail(result, 0);
  ValueToText(left, block, static_cast<int>(width + 1), -1);
  long used = static_cast<long>(std::strlen(block));
  if (used < width) {
    ValueToText(right, block + used, static_cast<int>(width + 1 - used), -1);
    used += static_cast<long>(std::strlen(block + used));
  }
  if (used > kMaxJoinedWidth) {
    ffree2(&block);
    return Fail(result, kMsgJoinedTextTooLong);
  }
  result->tag = kTagChar;
  result->u = ValuePayload{};
  result->u.text.block = block;
  result->u.text.offset = -1;
  return 1;
}

// floor, held within 64 bits (NaN reads as 0).
std::int64_t FloorToInt64(double d) {
  d = std::floor(d);
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d < -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(d);
}

}  // namespace

int ApplyArithmetic(Value *result, unsigned op, const Value *left, const Value *right) {
  const unsigned lt = left->tag, rt = right->tag;
  const bool ln = NumberTag(lt), rn = NumberTag(rt);
  const bool bothIntegers = IntegerTag(lt) && IntegerTag(rt);
  const bool bothNumbers = ln && rn;

  switch (op) {
    case kOpAdd:
      if (IsDateKind(lt) && rn) return MoveDateKind(result, left, right, 1);
      if (ln && IsDateKind(rt)) return MoveDateKind(result, right, left, 1);
      if (bothIntegers) {
        std::int64_t r;
        if (__builtin_add_overflow(IntegerOf(left), IntegerOf(right), &r)) {
          return Fail(result, kMsgNumericOverflow);
        }
        SetLargeInt(result, r);
        return 1;
      }
      if (bothNumbers) {
        ResetMathError();
        return FloatResult(result, NumberOf(left) + NumberOf(right), kMsgNameOfSum);
      }
      return JoinTexts(result, left, right);

    case kOpSubtract:
      if (IsDateKind(lt)) {
        if (rn) return MoveDateKind(result, left, right, -1);
        if (rt != lt) return Fail(result, kMsgBadOperands);
        if (lt == kTagDate) {
          result->tag = kTagInteger;
          result->u = ValuePayload{};
          result->u.integer = DaysBetween(&left->u.date, &right->u.date);
          return 1;
        }
        result->tag = kTagFloat;
        result->u = ValuePayload{};
        if (lt == kTagTime) {
          result->u.number = TimeDifference(&left->u.time, &right->u.time) / 1000.0;
        } else {
          result->u.number =
              static_cast<double>(DateTimeDifference(&left->u.dateTime, &right->u.dateTime)) /
              86400000.0;
        }
        return 1;
      }
      if (IsDateKind(rt)) return Fail(result, kMsgBadOperands);
      if (bothIntegers) {
        std::int64_t r;
        if (__builtin_sub_overflow(IntegerOf(left), IntegerOf(right), &r)) {
          return Fail(result, kMsgNumericOverflow);
        }
        SetLargeInt(result, r);
        return 1;
      }
      if (bothNumbers) {
        ResetMathError();
        return FloatResult(result, NumberOf(left) - NumberOf(right), kMsgNameOfDifference);
      }
      return Fail(result, kMsgBadOperands);

    case kOpMultiply:
      if (bothIntegers) {
        std::int64_t r;
        if (__builtin_mul_overflow(IntegerOf(left), IntegerOf(right), &r)) {
          return Fail(result, kMsgNumericOverflow);
        }
        SetLargeInt(result, r);
        return 1;
      }
      if (bothNumbers) {
        ResetMathError();
        return FloatResult(result, NumberOf(left) * NumberOf(right), kMsgNameOfProduct);
      }
      return Fail(result, kMsgBadOperands);

    case kOpDivide:
      if (bothNumbers) {
        const double divisor = NumberOf(right);
        if (divisor == 0.0) return Fail(result, kMsgDivideByZero);
        ResetMathError();
        return FloatResult(result, NumberOf(left) / divisor, kMsgNameOfQuotient);
      }
      return Fail(result, kMsgBadOperands);

    case kOpIntDivide: {
      if (!bothNumbers) return Fail(result, kMsgBadOperands);
      std::int64_t a, b;
      if (bothIntegers) {
        a = IntegerOf(left);
        b = IntegerOf(right);
      } else {
        const double fb = std::floor(NumberOf(right));
        if (fb == 0.0) return Fail(result, kMsgDivideByZero);
        a = FloorToInt64(NumberOf(left));
        b = FloorToInt64(NumberOf(right));
      }
      if (b == 0) return Fail(result, kMsgDivideByZero);
      // The one quotient that does not fit 64 bits.
      if (a == INT64_MIN && b == -1) return Fail(result, kMsgNumericOverflow);
      SetLargeInt(result, a / b);
      return 1;
    }

    case kOpMod: {
      if (!bothNumbers) return Fail(result, kMsgBadOperands);
      std::int64_t a, b;
      if (bothIntegers) {
        a = IntegerOf(left);
        b = IntegerOf(right);
      } else {
        // The remainder of the two whole numbers, exact in doubles at any size (with the
        // sign of the left); it is below the right operand, and fits 64 bits but for
        // right operands past them.
        const double fb = std::floor(NumberOf(right));
        if (fb == 0.0) return Fail(result, kMsgDivideByZero);
        const double fa = std::floor(NumberOf(left));
        if (!std::isfinite(fa) || !std::isfinite(fb)) return Fail(result, kMsgNumericOverflow);
        const double remainder = std::fmod(fa, fb);
        if (!(std::fabs(remainder) < 9223372036854775808.0)) return Fail(result, kMsgNumericOverflow);
        SetLargeInt(result, static_cast<std::int64_t>(remainder));
        return 1;
      }
      if (b == 0) return Fail(result, kMsgDivideByZero);
      // Any number modulo -1 is 0; the division itself would overflow for the minimum.
      SetLargeInt(result, b == -1 ? 0 : a % b);
      return 1;
    }

    case kOpPower:
      if (bothNumbers) {
        ResetMathError();
        return FloatResult(result, std::pow(NumberOf(left), NumberOf(right)), kMsgNameOfPower);
      }
      return Fail(result, kMsgBadOperands);

    case kOpConcat:
      return JoinTexts(result, left, right);

    default:
      return Fail(result, kMsgBadOperands);
  }
}

int NegateValue(Value *result, const Value *operand) {
  if (IntegerTag(operand->tag)) {
    const std::int64_t n = IntegerOf(operand);
    if (n == INT64_MIN) {
      PostError(4, kMsgNumericOverflow, nullptr, nullptr);
      SetLargeInt(result, 0);
      return 0;
    }
    SetLargeInt(result, -n);
    return 1;
  }
  if (operand->tag == kTagDecimal || operand->tag == kTagFloat) {
    result->tag = kTagFloat;
    result->u = ValuePayload{};
    result->u.number = -operand->u.number;
    return 1;
  }
  PostError(4, kMsgBadOperands, nullptr, nullptr);
  SetLargeInt(result, 0);
  return 0;
}

}  // namespace cv

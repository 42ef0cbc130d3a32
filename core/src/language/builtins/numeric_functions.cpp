// Numeric built-in functions: the one-argument math functions, Minimum, Maximum, Round,
// and Rnd with the session's linear congruential generator.
#include <cmath>
#include <cstdint>

#include "language/builtins/builtin_table.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr std::int32_t kRandomModulus = 100000000;
constexpr std::int32_t kRandomMultiplier = 31415821;

std::int32_t g_randomSeed = 0;

void StoreFloat(Value *slot, double d) {
  FreeValue(slot);
  SetValueFromDouble(d, kTagFloat, slot);
}

double CurrentRandomValue() {
  return (static_cast<double>(g_randomSeed) + 1.0) / 100000001.0;
}

}  // namespace

std::int32_t RandomMultiply(std::int32_t seed) {
  // Split in halves of four digits so that no product reaches 2^31.
  const std::int32_t s1 = seed / 10000, s0 = seed % 10000;
  const std::int32_t m1 = kRandomMultiplier / 10000, m0 = kRandomMultiplier % 10000;
  return ((((s1 * m0 + s0 * m1) % 10000) * 10000) + s0 * m0) % kRandomModulus;
}

void SeedRandom(std::int32_t n) {
  // |INT32_MIN| does not fit in 32 bits: take the magnitude in 64 bits.
  std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
  g_randomSeed = static_cast<std::int32_t>(magnitude % kRandomModulus);
}

double NextRandom() {
  g_randomSeed = (RandomMultiply(g_randomSeed) + 1) % kRandomModulus;
  return CurrentRandomValue();
}

std::int32_t GetRandomSeed() { return g_randomSeed; }

int EvalMathFunction(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  double x = 0.0;
  if (!ValueToDouble(arg, &x)) return PostBadArgument(row, 1);
  ResetMathError();
  double r = 0.0;
  switch (BuiltinId(row)) {
    case 1: r = std::fabs(x); break;
    case 2: r = std::sin(x); break;
    case 3: r = std::cos(x); break;
    case 4: r = std::asin(x); break;
    case 5: r = std::acos(x); break;
    case 6: r = std::atan(x); break;
    case 7: r = std::exp(x); break;
    case 8: r = std::log(x); break;
    case 10: r = std::sqrt(x); break;
    case 11: r = std::tan(x); break;
    case 12: r = x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); break;
    case 13: r = x < 0.0 ? std::ceil(x) : std::floor(x); break;
    case 14: r = std::floor(x); break;
    default: return PostBadArgument(row, 1);
  }
  // glibc reports a domain error through errno but may leave a NaN unflagged when errno
  // handling is off; a NaN from a real argument is a domain error all the same.
  if (std::isnan(r) && !std::isnan(x) && MathErrorCode(r) == 0) {
    PostError(4, kMsgMathFailure, LoadResString(kMsgMathDomain), row->name);
    return 0;
  }
  if (!CheckMathResult(r, row->name)) return 0;
  if (BuiltinResultTag(row) == kTagInteger) {
    // The whole number must fit the Integer result; holding it at the limits would
    // give a plainly wrong answer.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
      PostError(4, kMsgNumericOverflow, nullptr, nullptr);
      return PostArgumentOutOfRange(row, 1);
    }
    FreeValue(arg);
    SetValueFromLong(RoundToInt(r), kTagInteger, arg);
    return 1;
  }
  StoreFloat(arg, r);
  return 1;
}

int EvalMinMaxRound(Value **top, const BuiltinFunctionRow *row) {
  Value *a = BuiltinArgument(*top, row, 1);
  Value *b = BuiltinArgument(*top, row, 2);
  double x = 0.0, y = 0.0;
  if (!ValueToDouble(a, &x)) return PostBadArgument(row, 1);
  if (!ValueToDouble(b, &y)) return PostBadArgument(row, 2);
  ResetMathError();
  double r = 0.0;
  switch (BuiltinId(row)) {
    case 15: r = x < y ? x : y; break;
    case 16: r = x > y ? x : y; break;
    case 18: r = RoundToMultiple(x, y); break;
    default: return PostBadArgument(row, 1);
  }
  if (!CheckMathResult(r, row->name)) return 0;
  StoreFloat(a, r);
  return 1;
}

int EvalRnd(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int32_t mode = 0;
  if (!ValueToLong(arg, &mode)) return PostBadArgument(row, 1);
  double r;
  if (mode == 0) {
    r = CurrentRandomValue();
  } else {
    if (mode < 0) SeedRandom(mode);
    r = NextRandom();
  }
  StoreFloat(arg, r);
  return 1;
}

}  // namespace cv

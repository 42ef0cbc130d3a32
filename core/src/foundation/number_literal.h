// A Decimal made from a number written in a statement (1e15, 2.5) carries a mark in a
// payload byte the double leaves free. Its text takes the general number form; a Decimal
// read from a column has no mark and keeps every digit of a whole number (a Decimal(18, 0)
// key must not print as 1.23457e+13).
#ifndef CV_FOUNDATION_NUMBER_LITERAL_H
#define CV_FOUNDATION_NUMBER_LITERAL_H

#include "foundation/value.h"

namespace cv {

constexpr int kNumberLiteralMarkByte = sizeof(double);
static_assert(sizeof(ValuePayload) > sizeof(double), "the mark needs a byte beyond the double");

inline void MarkNumberLiteral(Value *v) { v->u.raw[kNumberLiteralMarkByte] = 1; }

inline bool IsNumberLiteral(const Value *v) {
  return v->tag == kTagDecimal && v->u.raw[kNumberLiteralMarkByte] == 1;
}

}  // namespace cv

#endif

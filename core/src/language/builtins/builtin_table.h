// The built-in functions of Lexaform: one constant table whose row index is the
// function's identity in compiled expressions and compiled programs, the name lookup the
// compiler uses, and the protocol every handler follows on the shared value stack.
//
// Call protocol: the evaluator pushes the n arguments in written order, then calls the
// row's handler with the address of its stack-top pointer (just past the last pushed
// Value) and the row. Argument k (1..n) is the Value n - k + 1 slots below the top. The
// handler writes its result into argument 1's slot (with no arguments: into the free
// slot at the top), after freeing what argument 1 owned; the evaluator frees arguments
// 2..n. A handler answers non-zero on success; on a bad argument it posts 305 or 644
// with the function's name and the argument's number and answers 0.
//
// The row order never changes: a new function is a new last row. Families of
// handlers living in other files install themselves with RegisterBuiltinHandler.
#pragma once

#include <cstdint>

#include "foundation/value.h"

namespace cv {

struct BuiltinFunctionRow;
using BuiltinHandler = int (*)(Value **top, const BuiltinFunctionRow *row);

struct BuiltinFunctionRow {
  const char *name;          // "XXX" for the row without a name
  const char *sqlAlias;      // "XXX" when there is no SQL form
  BuiltinHandler handler;    // null only for the row without a name
  std::uint32_t code;        // id (bits 0-15), arguments (16-23), result tag (24-31)
};

constexpr int kBuiltinRowCount = 235;
constexpr int kSqlOnlyModRow = 198;
constexpr std::uint8_t kTokenBuiltinCall = 245;   // what LookupFunctionName answers

// The table (235 rows, constant apart from handlers installed at start-up).
const BuiltinFunctionRow *BuiltinFunctionTable();
const BuiltinFunctionRow *BuiltinRow(int index);   // null outside 0..234

inline std::uint16_t BuiltinId(const BuiltinFunctionRow *row) {
  return static_cast<std::uint16_t>(row->code & 0xFFFFu);
}
inline int BuiltinArgumentCount(const BuiltinFunctionRow *row) {
  return static_cast<int>((row->code >> 16) & 0xFFu);
}
inline unsigned BuiltinResultTag(const BuiltinFunctionRow *row) { return row->code >> 24; }
int BuiltinRowIndex(const BuiltinFunctionRow *row);  // -1 for a row outside the table

// Installs the handler of a row (families of later subsystems); answers the previous
// one. Row 198 and indexes outside the table are refused (null returned, no change).
BuiltinHandler RegisterBuiltinHandler(int rowIndex, BuiltinHandler handler);

// Obsolete names of old statement files and programs (SyntaxVersion below 200).
struct ObsoleteFunctionName {
  const char *oldName;
  const char *currentName;
};
constexpr int kObsoleteFunctionNameCount = 8;
extern const ObsoleteFunctionName ObsoleteFunctionNames[kObsoleteFunctionNameCount];
// "0" .. "9": a handler names argument k by ArgumentNumberTexts[k].
extern const char *const ArgumentNumberTexts[10];

// The compiler's lookup: 245 with the row and its argument count, or 0 for no match.
// Applies the obsolete names below SyntaxVersion 200, compares case-insensitively in
// row order, and never yields row 198.
int LookupFunctionName(const char *name, std::uint16_t *row, std::uint8_t *argumentCount);
// The first row whose name equals the text (case-insensitively); -1 when none.
int FindBuiltinRow(const char *name);

// ---- Helpers for handlers ----
// Argument k (1..n) of a call of the row whose stack top is top.
inline Value *BuiltinArgument(Value *top, const BuiltinFunctionRow *row, int k) {
  return top - (BuiltinArgumentCount(row) - k + 1);
}
// The slot that receives the result: argument 1, or the free slot for no argument.
inline Value *BuiltinResultSlot(Value *top, const BuiltinFunctionRow *row) {
  return BuiltinArgumentCount(row) == 0 ? top : top - BuiltinArgumentCount(row);
}
// 305 / 644 naming the row's function and argument k; both answer 0.
int PostBadArgument(const BuiltinFunctionRow *row, int k);
int PostArgumentOutOfRange(const BuiltinFunctionRow *row, int k);
// Clears the math error state before a computation and checks it afterwards: a fault
// posts 634 with the fault's text and the name, and the check answers 0.
int CheckMathResult(double result, const char *operationName);

// ---- Numeric functions ----
int EvalMathFunction(Value **top, const BuiltinFunctionRow *row);
int EvalMinMaxRound(Value **top, const BuiltinFunctionRow *row);
int EvalRnd(Value **top, const BuiltinFunctionRow *row);
// The generator behind Rnd and Randomize: seed' = (seed * 31415821 + 1) mod 10^8.
void SeedRandom(std::int32_t n);
double NextRandom();
std::int32_t RandomMultiply(std::int32_t seed);
std::int32_t GetRandomSeed();

// ---- Date and time functions ----
int EvalCurDate(Value **top, const BuiltinFunctionRow *row);
int EvalDatePart(Value **top, const BuiltinFunctionRow *row);
int EvalDateWindow(Value **top, const BuiltinFunctionRow *row);
int EvalCurDateTime(Value **top, const BuiltinFunctionRow *row);
int EvalDateTimePart(Value **top, const BuiltinFunctionRow *row);
int EvalMakeDateTime(Value **top, const BuiltinFunctionRow *row);
int EvalTime(Value **top, const BuiltinFunctionRow *row);

}  // namespace cv

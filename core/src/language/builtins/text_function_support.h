// Helpers shared by the string and formatting built-in functions: reading text
// arguments and writing results into the slot of argument 1.
#pragma once

#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/value.h"

namespace cv {

// The text of a text argument (null text reads as ""); null when the value is no text.
inline const char *TextArgument(const Value *v) {
  if (!IsStringTag(v->tag)) return nullptr;
  const char *text = GetValueString(v);
  return text ? text : "";
}

// Replaces what the slot owned by a new Char value holding text.
inline int SetTextResult(Value *slot, const std::string &text) {
  Value made{};
  if (!MakeValue(&made, kTagChar, text.c_str())) return 0;
  FreeValue(slot);
  *slot = made;
  return 1;
}

// Replaces what the slot owned by a value of a tag without owned data.
inline void SetPlainResult(Value *slot, const Value &result) {
  FreeValue(slot);
  *slot = result;
}

}  // namespace cv

namespace cv {

// The handlers of the string functions.
int EvalStringFunction1(Value **top, const BuiltinFunctionRow *row);
int EvalLeftRight(Value **top, const BuiltinFunctionRow *row);
int EvalMid(Value **top, const BuiltinFunctionRow *row);
int EvalMidByte(Value **top, const BuiltinFunctionRow *row);
int EvalChrSpace(Value **top, const BuiltinFunctionRow *row);
int EvalInStr(Value **top, const BuiltinFunctionRow *row);
int EvalStringRepeat(Value **top, const BuiltinFunctionRow *row);
int EvalLen(Value **top, const BuiltinFunctionRow *row);
int EvalStringCompare(Value **top, const BuiltinFunctionRow *row);
int EvalStringCompareIntl(Value **top, const BuiltinFunctionRow *row);
int EvalLike(Value **top, const BuiltinFunctionRow *row);
int EvalLXToCVSQL(Value **top, const BuiltinFunctionRow *row);

// The handlers of the formatting functions.
int EvalFormat(Value **top, const BuiltinFunctionRow *row);
int EvalStr(Value **top, const BuiltinFunctionRow *row);
int EvalDeformatNumber(Value **top, const BuiltinFunctionRow *row);
int EvalFormatNumber(Value **top, const BuiltinFunctionRow *row);
int EvalFormatDate(Value **top, const BuiltinFunctionRow *row);
int EvalFormatTime(Value **top, const BuiltinFunctionRow *row);

}  // namespace cv

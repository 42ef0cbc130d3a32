// A value written as a constant of the language: the text that, read back as an
// expression, gives the same value of the same type. A Select keeps its clauses as text;
// where a clause read a variable, the text holds the value the variable had, so that the
// statement still means the same once the variable is gone.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value.h"

namespace cv {

// 1 with the constant in out (texts in double quotes with inner quotes doubled, control
// characters as Chr$ calls; negative numbers in parentheses; a float with the digits that
// give it back and always with a decimal point or an exponent; dates and times through
// NumberToDate, NumberToTime and NumberToDateTime; logicals as a comparison), its
// tokens separated by single blanks. 0, with out empty, for a value that no
// constant stands for: objects, styles, a time or date that is not set, a number that is
// not finite.
int ValueAsConstantText(const Value *v, std::string *out);

// A value that no constant stands for but that statements can make again (an object, a
// style). While a statement that keeps its own text reads a variable holding one, the hook
// its handler installed answers the text the kept text uses in the variable's place: for
// an object a name, the handler keeping beside its text the statements that make the
// object under that name; for a style the call of the function that makes it.
// 0 (or no hook) keeps the variable's own name. The variable is its index among the
// statement-level variables, the same for each reading of one variable.
using KeptValueHook = int (*)(const Value *value, std::uint16_t variable, std::string *name);
KeptValueHook SetKeptValueHook(KeptValueHook hook);  // returns the previous hook
int NameKeptValue(const Value *value, std::uint16_t variable, std::string *name);

}  // namespace cv

// A style value written as the call of the language's style function that makes it
// again (MakePen, MakeBrush, MakeSymbol, MakeFontSymbol, MakeCustomSymbol, MakeFont), so
// that a statement keeping its own text can stand for a Pen, Brush, Symbol or Font
// variable by its value once the variable is gone.
#pragma once

#include <string>

#include "foundation/value.h"

namespace cv {

// 1 with the call in out, its tokens separated by single blanks (texts quoted, negative
// numbers in parentheses, a rotation with its decimal point), as a Select keeps what was
// typed: the call read back and kept again is the same text. 0, with out empty, for a value
// that is no style, holds no record, or that the functions cannot make (a number outside
// the range the function takes, such as a font of point size 0 or a brush of pattern 0; a
// symbol of an unknown kind).
int StyleValueAsConstantText(const Value *v, std::string *out);

}  // namespace cv

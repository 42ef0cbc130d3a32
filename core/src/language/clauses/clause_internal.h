// What the clause parser files share.
#pragma once

#include <cstdint>

#include "language/lexer/token.h"
#include "foundation/value.h"

namespace cv {

// A number token (optionally after "-") at the current token: its value, advanced.
// 0 with a syntax error otherwise.
int ReadNumberToken(double *out);
// A string token at the current token: its text (valid until the next token).
const char *CurrentStringToken();
// Evaluates one expression (names bound unless noBinding) into v (freed by the caller).
int EvaluateClauseValue(Value *v, int noBinding);
// A whole number in lo..hi from a number token; 465 with the number otherwise.
int ReadWholeNumberToken(double lo, double hi, std::int32_t *out);

// Names a value its clause cannot take, with the clause's word (LastWordKeyword as the
// value began; 0 for none).
void PostClauseValueRefused(unsigned messageId, unsigned clauseKeyword, const Value *v);

}  // namespace cv

// Value clauses: one expression converted to a number, and the parenthesised pairs and
// triples built from them; the literal number tokens of the style clauses.
#include <cctype>
#include <cmath>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/lexer/lexer_internal.h"
#include "language/statements/statements_internal.h"

namespace cv {

int EvaluateClauseValue(Value *v, int noBinding) {
  *v = Value{};
  int ok = EvaluateClauseExpression(v, noBinding);
  if (!ok) FreeValue(v);
  return ok;
}

void PostClauseValueRefused(unsigned messageId, unsigned clauseKeyword, const Value *v) {
  std::string word = clauseKeyword ? KeywordText(clauseKeyword) : "";
  if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  char text[96];
  ValueToText(v, text, sizeof text, -1);
  const std::string shown = IsStringTag(v->tag) ? "\"" + std::string(text) + "\"" : std::string(text);
  PostError(4, messageId, word.c_str(), shown.c_str());
}

namespace {

// One number clause: the expression at the current token converted by the conversion
// given. A value it cannot take is named with its clause after the conversion's message.
template <typename Number>
int ParseNumberClause(Number *out, int (*convert)(const Value *, Number *)) {
  const unsigned clause = LastWordKeyword();
  Value v;
  if (!EvaluateClauseValue(&v, 0)) return 0;
  if (IsCompileMode() && v.tag == kTagNone) {
    *out = 0;  // a number the run computes
    return 1;
  }
  int ok = convert(&v, out);
  if (!ok) PostClauseValueRefused(kMsgClauseValueNotNumber, clause, &v);
  FreeValue(&v);
  return ok;
}

}  // namespace

int ParseDoubleClause(double *out) { return ParseNumberClause<double>(out, ValueToDouble); }

int ParseLongClause(std::int32_t *out) { return ParseNumberClause<std::int32_t>(out, ValueToLong); }

int ParseShortClause(std::int16_t *out) { return ParseNumberClause<std::int16_t>(out, ValueToShort); }

int ParseIntPairClause(std::int32_t *a, std::int32_t *b) {
  return ExpectKeyword(kKwOpenParen) && ParseLongClause(a) && ExpectKeyword(kKwComma) &&
         ParseLongClause(b) && ExpectKeyword(kKwCloseParen);
}

int ParsePointClause(double *x, double *y) {
  return ExpectKeyword(kKwOpenParen) && ParseDoubleClause(x) && ExpectKeyword(kKwComma) &&
         ParseDoubleClause(y) && ExpectKeyword(kKwCloseParen);
}

int ParseDoubleTripleClause(double *a, double *b, double *c) {
  return ExpectKeyword(kKwOpenParen) && ParseDoubleClause(a) && ExpectKeyword(kKwComma) &&
         ParseDoubleClause(b) && ExpectKeyword(kKwComma) && ParseDoubleClause(c) &&
         ExpectKeyword(kKwCloseParen);
}

int ReadNumberToken(double *out) {
  bool negative = false;
  if (IsKeyword(kKwMinus)) {
    negative = true;
    NextToken();
  }
  const Token *t = CurrentToken();
  if (!t || !IsKeyword(kKwAnyNumber)) {
    ReportSyntaxError(kKwAnyNumber);
    return 0;
  }
  double d = 0;
  switch (t->tag) {
    case kTokenLargeInt: d = static_cast<double>(t->u.largeInt); break;
    case kTagInteger: d = t->u.integer; break;
    case kTagSmallInt: d = t->u.smallInt; break;
    default: d = t->u.number; break;
  }
  *out = negative ? -d : d;
  NextToken();
  return 1;
}

int ReadWholeNumberToken(double lo, double hi, std::int32_t *out) {
  const unsigned clause = LastWordKeyword();
  double d = 0;
  if (!ReadNumberToken(&d)) return 0;
  if (!(d >= lo && d <= hi) || d != std::trunc(d)) {
    PostErrorWithNumber(kMsgArgumentRange, d);
    if (clause) {
      // Then named with its clause (Pen, Brush, Symbol, Font ...): a statement may hold
      // several.
      Value v{};
      v.tag = kTagFloat;
      v.u.number = d;
      PostClauseValueRefused(kMsgClauseValueRange, clause, &v);
    }
    return 0;
  }
  *out = static_cast<std::int32_t>(d);
  return 1;
}

const char *CurrentStringToken() {
  const Token *t = CurrentToken();
  if (!t || !IsKeyword(kKwAnyString)) return nullptr;
  const char *text = GetValueString(t);
  return text ? text : "";
}

namespace {

// The interpreter's integer reader: an integer expression.
int ReadIntegerExpression(std::int32_t *out) {
  if (!CurrentToken() || IsStatementStartToken(CurrentToken())) {
    // Nothing stands where the number belongs.
    ReportSyntaxError(kKwAnyNumber);
    return 0;
  }
  return ParseLongClause(out);
}

}  // namespace

void InstallClauseParsers() { SetIntegerExpressionReader(ReadIntegerExpression); }

}  // namespace cv

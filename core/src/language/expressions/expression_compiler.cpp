// The expression compiler: a recursive-descent parser over the current token that emits
// postfix code as operands complete, then packs code and data into one block.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/constant_text.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

int g_parseNesting = 0;
ExpressionBuffer *g_retainedBuffer = nullptr;
int g_subqueryCounter = 0;
bool g_oneSubquery = false;
bool g_colIndex = false;
int g_additiveOnly = 0;
ExpressionRebuilder g_rebuilder = nullptr;
SubqueryHooks g_subqueryHooks;

constexpr int kNameBufferSize = 2 * (kMaxWordLength + 1) + 8;

// The parser recurses once per nesting step: a parenthesis, a call's or a list's
// values, a prefix sign or Not, the right side of "^". Parentheses and prefix words
// emit little or no code, so the code limit alone does not bound the depth, and a text
// of many thousands of "(" would exhaust the machine stack. No expression that fits the
// code area nests usefully this deep (a parenthesised operator costs at least 5 code
// bytes, a call 8); beyond it the expression is refused as too long.
constexpr int kMaxNesting = 1000;
int g_nestingSteps = 0;

// Subqueries within subqueries: no useful query nests this deep (message 40203 past it).
constexpr int kMaxSubqueryNesting = 64;
bool g_subqueriesTooDeep = false;

// Counts one nesting step for its lifetime; ok is false (965 posted) past the limit.
struct NestingStep {
  bool ok;
  NestingStep() : ok(++g_nestingSteps <= kMaxNesting) {
    if (!ok) PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
  }
  ~NestingStep() { --g_nestingSteps; }
  NestingStep(const NestingStep &) = delete;
  NestingStep &operator=(const NestingStep &) = delete;
};

int ParseOrLevel(ExpressionBuffer *b);
int ParseAdditiveLevel(ExpressionBuffer *b);
int ParseUnaryLevel(ExpressionBuffer *b);

// A full expression where the statement cannot be confused (in parentheses, lists and
// arguments): additive-only mode does not reach inside.
int ParseEnclosedExpression(ExpressionBuffer *b) {
  NestingStep step;
  if (!step.ok) return 0;
  int saved = g_additiveOnly;
  g_additiveOnly = 0;
  int ok = ParseOrLevel(b);
  g_additiveOnly = saved;
  return ok;
}

int ParseSubquery(ExpressionBuffer *b, bool primary) {
  if (g_oneSubquery) {
    PostError(4, kMsgSecondSubquery, nullptr, nullptr);
    return 0;
  }
  const SubqueryHooks &h = g_subqueryHooks;
  if (!h.selectActive || !h.runSelect || !h.selectActive()) {
    PostError(4, kMsgSubqueryOutsideSelect, nullptr, nullptr);
    return 0;
  }
  // Each level runs a whole Select (its result table, its own parse) inside the one
  // around it, and the levels cost more the deeper they go: as the nesting of one
  // expression is, the nesting of subqueries is bounded.
  if (g_subqueryCounter >= kMaxSubqueryNesting) {
    PostError(4, kMsgSubqueriesTooDeep, std::to_string(kMaxSubqueryNesting).c_str(), nullptr);
    g_subqueriesTooDeep = true;
    return 0;
  }
  ++g_subqueryCounter;
  void *query = h.runSelect();
  --g_subqueryCounter;
  if (IsCompileMode()) {
    // The Select was only parsed: there is no result to look at. The code is dropped.
    if (GetLastErrorCode()) return 0;
    g_oneSubquery = true;
    return EmitExpressionOperand(b, kOperandSubquery, &query);
  }
  if (!query) {
    // Past the bound every level around the deepest fails with it: the bound is told once.
    if (!g_subqueriesTooDeep) PostError(4, kMsgNoSubqueryTable, nullptr, nullptr);
    if (g_subqueryCounter == 0) g_subqueriesTooDeep = false;
    return 0;
  }
  int columns = 0;
  long rows = 0;
  if (h.shape) h.shape(query, &columns, &rows);
  if (columns != 1) {
    PostError(4, kMsgSubqueryColumnCount, nullptr, nullptr);
    return 0;
  }
  if (primary && rows != 1) {
    PostError(4, kMsgSubqueryRowCount, nullptr, nullptr);
    return 0;
  }
  g_oneSubquery = true;
  return EmitExpressionOperand(b, kOperandSubquery, &query);
}

// "(" values ")" after In, Not In, Any, All; then the list operator, count, comparison.
// Any and All are written as three bytes: the operator, the count of values, the comparison.
static_assert(ExpressionOpBytes(kOpAny) == 3 && ExpressionOpBytes(kOpAll) == 3,
              "a list token: its byte, its count, its comparison");

int ParseValueList(ExpressionBuffer *b, std::uint8_t listOp, std::uint8_t comparison) {
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  int count = 0;
  if (IsKeyword(kKwSelect)) {
    if (!ParseSubquery(b, false)) return 0;
    count = kSubqueryListCount;
  } else {
    bool tooLong = false;
    while (!IsKeyword(kKwCloseParen)) {
      if (!ParseEnclosedExpression(b)) return 0;
      if (++count > kMaxListValues && !tooLong) {
        PostError(4, kMsgListTooLong, nullptr, nullptr);
        tooLong = true;
      }
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
    if (tooLong) {
      if (IsKeyword(kKwCloseParen)) NextToken();
      return 0;
    }
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  return EmitExpressionOperand(b, listOp, nullptr) &&
         EmitExpressionByte(b, static_cast<std::uint8_t>(count)) &&
         EmitExpressionByte(b, comparison);
}

int EmitEmptyText(ExpressionBuffer *b) { return EmitExpressionOperand(b, kOperandText, ""); }

int ParseLikeOperator(ExpressionBuffer *b) {
  if (!ParseAdditiveLevel(b)) return 0;
  if (IsKeyword(kKwEscape)) {
    NextToken();
    if (!ParseAdditiveLevel(b)) return 0;
  } else if (!EmitEmptyText(b)) {
    return 0;
  }
  return EmitExpressionOperand(b, kOpLike, nullptr);
}

// The operator of a comparison or geographic word at the current token, refined by the
// words after it; 0 when the token is none of them. Leaves the token after the words.
int ReadComparisonOperator(std::uint8_t *op) {
  static const std::uint8_t kPlain[] = {kOpEqual,        kOpNotEqual, kOpLessEqual,
                                        kOpGreaterEqual, kOpLess,     kOpGreater,
                                        kOpWithin,       kOpIntersects};
  for (std::uint8_t id : kPlain) {
    if (IsKeyword(id)) {
      *op = id;
      NextToken();
      return 1;
    }
  }
  if (IsKeyword(kKwContains)) {
    NextToken();
    if (IsKeyword(kKwEntire)) {
      *op = kOpContainsEntire;
      NextToken();
    } else if (IsKeyword(kKwPart)) {
      *op = kOpIntersects;
      NextToken();
    } else {
      *op = kOpContains;
    }
    return 1;
  }
  if (IsKeyword(kKwEntirely) || IsKeyword(kKwPartly)) {
    *op = IsKeyword(kKwEntirely) ? kOpEntirelyWithin : kOpIntersects;
    NextToken();
    return ExpectKeyword(kKwWithin) ? 1 : -1;
  }
  return 0;
}

int ParseComparisonLevel(ExpressionBuffer *b) {
  if (!ParseAdditiveLevel(b)) return 0;
  for (;;) {
    if (IsKeyword(kKwNot)) {
      NextToken();
      if (IsKeyword(kKwIn)) {
        NextToken();
        if (!ParseValueList(b, kOpAll, kOpNotEqual)) return 0;
        continue;
      }
      if (!CheckKeyword(kKwLike)) return 0;
      NextToken();
      if (!ParseLikeOperator(b) || !EmitExpressionOperand(b, kOpNot, nullptr)) return 0;
      continue;
    }
    if (IsKeyword(kKwIn)) {
      NextToken();
      if (!ParseValueList(b, kOpAny, kOpEqual)) return 0;
      continue;
    }
    if (IsKeyword(kKwBetween)) {
      NextToken();
      if (!ParseAdditiveLevel(b) || !ExpectKeyword(kKwAnd) || !ParseAdditiveLevel(b) ||
          !EmitExpressionOperand(b, kOpBetween, nullptr)) {
        return 0;
      }
      continue;
    }
    if (IsKeyword(kKwLike)) {
      NextToken();
      if (!ParseLikeOperator(b)) return 0;
      continue;
    }
    std::uint8_t op = 0;
    int found = ReadComparisonOperator(&op);
    if (found < 0) return 0;
    if (found == 0) return 1;
    if (IsKeyword(kKwAny) || IsKeyword(kKwAll)) {
      std::uint8_t listOp = IsKeyword(kKwAny) ? kOpAny : kOpAll;
      NextToken();
      if (!ParseValueList(b, listOp, op)) return 0;
      continue;
    }
    if (!ParseAdditiveLevel(b) || !EmitExpressionOperand(b, op, nullptr)) return 0;
  }
}

int ParseNotLevel(ExpressionBuffer *b) {
  if (IsKeyword(kKwNot)) {
    NextToken();
    NestingStep step;
    return step.ok && ParseNotLevel(b) && EmitExpressionOperand(b, kOpNot, nullptr);
  }
  return ParseComparisonLevel(b);
}

int ParseAndLevel(ExpressionBuffer *b) {
  if (!ParseNotLevel(b)) return 0;
  while (IsKeyword(kKwAnd)) {
    NextToken();
    if (!ParseNotLevel(b) || !EmitExpressionOperand(b, kOpAnd, nullptr)) return 0;
  }
  return 1;
}

int ParseOrLevel(ExpressionBuffer *b) {
  if (g_additiveOnly) return ParseAdditiveLevel(b);
  if (!ParseAndLevel(b)) return 0;
  while (IsKeyword(kKwOr)) {
    NextToken();
    if (!ParseAndLevel(b) || !EmitExpressionOperand(b, kOpOr, nullptr)) return 0;
  }
  return 1;
}

// The text of the current name token (a keyword standing as a name included).
bool TakeNameText(char *out, int size) {
  Token *t = CurrentToken();
  if (!t) return false;
  const char *text = nullptr;
  if (t->tag == kTokenIdentifier || t->tag == kTagBorrowedAlias) {
    text = t->u.borrowed;
  } else if (t->tag == kTagAlias) {
    text = t->u.block;
  }
  strcpyn(out, text ? text : "", static_cast<std::size_t>(size));
  return true;
}

int ParseFunctionCall(ExpressionBuffer *b, const char *name, std::uint16_t row,
                      std::uint8_t argumentCount) {
  NextToken();  // past "("
  int written = 0;
  if (!IsKeyword(kKwCloseParen)) {
    for (;;) {
      if (!ParseEnclosedExpression(b)) return 0;
      ++written;
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
  }
  if (!IsKeyword(kKwCloseParen)) {
    // "f(g(1))" where g is no function: the argument ended at g's name, and that is what
    // the user is told.
    if (PostUnknownFunctionAtParenthesis()) return 0;
    CheckKeyword(kKwCloseParen);
    PostError(4, kMsgCallNotClosed, name, nullptr);
    return 0;
  }
  NextToken();
  if (written != argumentCount) {
    PostError(4, kMsgArgumentCount, name, nullptr);
    return 0;
  }
  return EmitExpressionCall(b, kOpBuiltinCall, row, nullptr, 0, 0, 0, argumentCount, 0,
                            nullptr);
}

// alias.col(index): the index is compiled and evaluated now; the name becomes alias.COLn.
int ParseColumnIndexName(ExpressionBuffer *b, const char *alias) {
  NextToken();  // past "col"
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  const bool savedFlag = g_colIndex;
  g_colIndex = true;
  MemHandle index = nullptr;
  const int errorsBefore = GetLastErrorCode();
  int ok = ParseExpressionCode(&index, nullptr);
  g_colIndex = savedFlag;
  if (!ok) {
    if (index) ffree2(&index);
    if (GetLastErrorCode() == errorsBefore) PostError(4, kMsgBadColumnIndex, nullptr, nullptr);
    return 0;
  }
  Value v{};
  std::int16_t number = 0;
  // In compile mode the number is left to the run (its expression may read variables a
  // statement before it sets).
  int good = IsCompileMode() || (EvaluateExpression(static_cast<ExpressionCode *>(index), &v) &&
                                 ValueToShort(&v, &number));
  FreeValue(&v);
  ffree2(&index);
  if (!good) {
    PostError(4, kMsgBadColumnIndex, nullptr, nullptr);
    return 0;
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  char name[kNameBufferSize + 16];
  std::snprintf(name, sizeof name, "%s.COL%d", alias, static_cast<int>(number));
  return EmitExpressionName(b, name);
}

// Past a variable's name. A statement keeping its own text (a Select) keeps the value
// the variable holds, as a constant, or for an Alias variable the name it holds; an
// object or a style, the text the statement's hook answers (the name of the variable its
// statements make the object again into, the call that makes the style); a value that
// nothing stands for leaves the name.
void LeaveVariableToken(std::uint16_t index) {
  if (!IsTokenCaptureOn()) {
    NextToken();
    return;
  }
  const Value *slot = FollowVariableReference(StatementVariableValues(), index, nullptr, nullptr);
  std::string text;
  if (slot && slot->tag == kTagAlias) {
    if (slot->u.block && *slot->u.block) text = slot->u.block;
  } else if (slot && !ValueAsConstantText(slot, &text)) {
    NameKeptValue(slot, index, &text);
  }
  if (text.empty()) {
    NextToken();
  } else {
    NextTokenStandingFor(text.c_str());
  }
}

int ParseIdentifier(ExpressionBuffer *b) {
  char name[kNameBufferSize];
  TakeNameText(name, sizeof name);

  std::uint16_t index = 0;
  if (LookupVariable(name, &index) == kOpStatementVariable) {
    LeaveVariableToken(index);
    return EmitVariableReference(b, kOpStatementVariable, index, StatementVariableValues(),
                                 kAccessValue);
  }
  NextToken();
  if (IsKeyword(kKwOpenParen)) {
    std::uint16_t row = 0;
    std::uint8_t count = 0;
    if (LookupFunctionName(name, &row, &count) == kTokenBuiltinCall) {
      return ParseFunctionCall(b, BuiltinRow(row)->name, row, count);
    }
    NoteNameBeforeParenthesis(name);
  }
  if (g_colIndex) {
    PostError(4, kMsgNameInColumnIndex, name, nullptr);
    return 0;
  }
  if (IsKeyword(kKwDot)) {
    NextToken();
    if (!CheckKeyword(kKwAnyName)) return 0;
    char second[kNameBufferSize];
    TakeNameText(second, sizeof second);
    if (CompareNoCase(second, "col") == 0) return ParseColumnIndexName(b, name);
    NextToken();
    char joined[kNameBufferSize * 2 + 2];
    std::snprintf(joined, sizeof joined, "%s.%s", name, second);
    return EmitExpressionName(b, joined);
  }
  return EmitExpressionName(b, name);
}

int ParsePrimaryExpression(ExpressionBuffer *b) {
  Token *t = CurrentToken();
  // The next statement's first word is no operand: the expression ended with the line
  // before, where the operand is missing.
  if (!t || CurrentTokenBeginsStatement()) {
    ReportMissingValue();
    return 0;
  }
  if (IsKeyword(kKwOpenParen)) {
    NextToken();
    if (IsKeyword(kKwSelect)) {
      if (!ParseSubquery(b, true)) return 0;
    } else if (!ParseEnclosedExpression(b)) {
      return 0;
    }
    return ExpectKeyword(kKwCloseParen);
  }
  switch (t->tag) {
    case kTokenDouble:
    case kTagFloat: {
      double d = t->u.number;
      NextToken();
      return EmitExpressionOperand(b, kOperandDecimal, &d);
    }
    case kTokenLargeInt:
    case kTagInteger:
    case kTagSmallInt: {
      std::int64_t n = t->tag == kTokenLargeInt ? t->u.largeInt
                       : t->tag == kTagInteger  ? t->u.integer
                                                : t->u.smallInt;
      NextToken();
      return EmitExpressionOperand(b, kOperandLargeInt, &n);
    }
    default:
      break;
  }
  if (t->tag != kTokenString && t->tag != kTagChar && IsKeyword(kKwAnyName)) {
    return ParseIdentifier(b);
  }
  // What stands here starts no operand (an operator, a parenthesis, a word of the
  // statement): the expression misses one.
  if (!IsKeyword(kKwAnyString)) {
    ReportMissingValue();
    return 0;
  }
  t = CurrentToken();
  const char *text = t->tag == kTokenString ? t->u.borrowed : GetValueString(t);
  // The token buffer is reused by the next token: emit first.
  if (!EmitExpressionOperand(b, kOperandText, text ? text : "")) return 0;
  NextToken();
  return 1;
}

int ParsePowerLevel(ExpressionBuffer *b) {
  if (!ParsePrimaryExpression(b)) return 0;
  while (IsKeyword(kKwCaret)) {
    NextToken();
    NestingStep step;
    if (!step.ok || !ParseUnaryLevel(b) || !EmitExpressionOperand(b, kOpPower, nullptr)) {
      return 0;
    }
  }
  return 1;
}

int ParseUnaryLevel(ExpressionBuffer *b) {
  if (IsKeyword(kKwPlus)) {
    NextToken();
    NestingStep step;
    return step.ok && ParseUnaryLevel(b);
  }
  if (IsKeyword(kKwMinus)) {
    NextToken();
    NestingStep step;
    return step.ok && ParseUnaryLevel(b) && EmitExpressionOperand(b, kOpNegate, nullptr);
  }
  return ParsePowerLevel(b);
}

int ParseMultiplicativeLevel(ExpressionBuffer *b) {
  if (!ParseUnaryLevel(b)) return 0;
  for (;;) {
    std::uint8_t op;
    if (IsKeyword(kKwTimes)) op = kOpMultiply;
    else if (IsKeyword(kKwDivide)) op = kOpDivide;
    else if (IsKeyword(kKwBackslash)) op = kOpIntDivide;
    else if (IsKeyword(kKwMod)) op = kOpMod;
    else return 1;
    NextToken();
    if (!ParseUnaryLevel(b) || !EmitExpressionOperand(b, op, nullptr)) return 0;
  }
}

int ParseAdditiveLevel(ExpressionBuffer *b) {
  if (!ParseMultiplicativeLevel(b)) return 0;
  for (;;) {
    std::uint8_t op;
    if (IsKeyword(kKwPlus)) op = kOpAdd;
    else if (IsKeyword(kKwMinus)) op = kOpSubtract;
    else if (IsKeyword(kKwAmpersand)) op = kOpConcat;
    else return 1;
    NextToken();
    if (!ParseMultiplicativeLevel(b) || !EmitExpressionOperand(b, op, nullptr)) return 0;
  }
}

// Makes data offsets count from the start of the block.
void RelocateCode(std::uint8_t *block, int codeSize) {
  std::uint8_t *p = block;
  while (*p != kOpEnd) {
    const std::uint8_t op = *p;
    if (op == kOpOperand || op == kOpOutsideCall || op == kOpProgramCall) {
      std::uint8_t *field = p + (op == kOpOperand ? 2 : 1);
      std::uint16_t offset = static_cast<std::uint16_t>(ReadCodeU16(field) + codeSize);
      field[0] = static_cast<std::uint8_t>(offset & 0xFF);
      field[1] = static_cast<std::uint8_t>(offset >> 8);
    }
    int length = ExpressionTokenLength(op);
    p += length > 0 ? length : 1;
  }
}

void ReleaseBuffer(ExpressionBuffer *b) {
  if (b == g_retainedBuffer) g_retainedBuffer = nullptr;
  ffree2(&b);
}


}  // namespace

void SetExpressionRebuilder(ExpressionRebuilder rebuilder) { g_rebuilder = rebuilder; }
void SetSubqueryHooks(const SubqueryHooks &hooks) { g_subqueryHooks = hooks; }
const SubqueryHooks &GetSubqueryHooks() { return g_subqueryHooks; }

int SetAdditiveOnlyMode(int on) {
  int previous = g_additiveOnly;
  g_additiveOnly = on ? 1 : 0;
  return previous;
}

int IsParsingSubquery() { return g_subqueryCounter > 0 ? 1 : 0; }

void FreeExpressionWorkBuffer() {
  if (g_retainedBuffer && g_parseNesting == 0) ffree2(&g_retainedBuffer);
}

int ParseExpressionCode(MemHandle *code, std::uint16_t *expressionClass) {
  if (code) *code = nullptr;
  ++g_parseNesting;
  if (g_subqueryCounter == 0) g_oneSubquery = false;
  const int errorsBefore = GetLastErrorCode();

  ExpressionBuffer *b = nullptr;
  if (g_parseNesting == 1 && g_retainedBuffer) {
    b = g_retainedBuffer;
  } else {
    if (!falloc2(sizeof(ExpressionBuffer), &b, nullptr)) {
      --g_parseNesting;
      return 0;
    }
    if (g_parseNesting == 1) g_retainedBuffer = b;
  }
  b->code[0] = kClassConstant;
  b->codeLength = 1;
  b->dataLength = 0;

  int ok;
  if (GetRunMode() == kRunModeProgram) {
    ok = g_rebuilder ? g_rebuilder(b) : 0;
    if (!g_rebuilder) PostError(4, kMsgNoExpressionCompiler, nullptr, nullptr);
  } else {
    ok = ParseOrLevel(b);
  }
  if (!ok || GetLastErrorCode() != errorsBefore) {
    ReleaseBuffer(b);
    --g_parseNesting;
    return 0;
  }
  if (!EmitExpressionByte(b, kOpEnd)) {
    ReleaseBuffer(b);
    --g_parseNesting;
    return 0;
  }
  const int codeSize = b->codeLength - 1;
  int size = codeSize + b->dataLength;
  if (size < kMinExpressionBlock) size = kMinExpressionBlock;
  std::uint8_t *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(size), &block, nullptr)) {
    if (b != g_retainedBuffer) ffree2(&b);
    --g_parseNesting;
    return 0;
  }
  if (expressionClass) *expressionClass = b->code[0];
  std::memcpy(block, b->code + 1, static_cast<std::size_t>(codeSize));
  std::memcpy(block + codeSize, b->data, static_cast<std::size_t>(b->dataLength));
  RelocateCode(block, codeSize);
  if (b != g_retainedBuffer) ffree2(&b);
  --g_parseNesting;
  if (code) {
    *code = block;
  } else {
    ffree2(&block);
  }
  return 1;
}

void InstallExpressionCompiler() { SetExpressionCompiler(ParseExpressionCode); }

}  // namespace cv

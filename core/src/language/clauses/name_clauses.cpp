// Word clauses (On/Off, distance type, column types), name clauses, text clauses and
// file name clauses.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/lexer/lexer_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cv {

// Reads word, name, text and file name clauses from the current token onward. Parsers hand back
// their result through an out parameter and return 1 or 0, while the On/Off reader returns the
// value itself and consumes nothing when neither word is there. Name clauses share one evaluator
// that takes a bare word as its own text. Text clauses copy their value into a block the caller
// frees, and file name clauses build on them, trimming the name and adding a default extension for
// tables and reports. While compiling, a value not yet known is accepted as an empty text.
int ParseOnOff(int defaultValue) {
  if (IsKeyword(kKwOn)) {
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwOff)) {
    NextToken();
    return 0;
  }
  return defaultValue;
}

// The clause is optional: without the word Type the function succeeds and leaves *out alone, so
// the caller puts its default there first. Once Type is consumed, any word but the two below
// returns 0, with no message posted here.
int ParseDistanceTypeClause(std::int16_t *out) {
  if (!IsKeyword(kKwType)) return 1;
  NextToken();
  if (IsKeyword(kKwSpherical)) {
    *out = 0;
  } else if (IsKeyword(kKwCartesian)) {
    *out = 1;
  } else {
    return 0;
  }
  NextToken();
  return 1;
}

namespace {

// A width or decimals outside the limits, refused naming the limit.
int RefuseLimit(unsigned id, int limit) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", limit);
  PostError(4, id, text, nullptr);
  return 0;
}

}  // namespace

// *type is 0 after every failure. Width and decimals are written only for Decimal and Char, so the
// plain types leave the caller's values in place. refuseLimits chooses between a message for a
// value out of range and a silent clamp to the nearest limit.
int ParseColumnType(std::uint8_t *type, std::int16_t *width, std::int16_t *decimals, bool refuseLimits) {
  *type = 0;
  const Token *t = CurrentToken();
  if (!t || t->tag != kTokenKeyword) return 0;
  unsigned id = static_cast<std::uint16_t>(t->u.integer);
  switch (id) {
    case kKwDecimal: {
      NextToken();
      double w = 0, d = 0;
      if (!ExpectKeyword(kKwOpenParen) || !ReadNumberToken(&w) || !ExpectKeyword(kKwComma) ||
          !ReadNumberToken(&d) || !ExpectKeyword(kKwCloseParen))
        return 0;
      if (refuseLimits && (w < 1 || w > 20)) return RefuseLimit(kMsgColumnWidthLimit, 20);
      if (w < 1) w = 1;
      if (w > 20) w = 20;
      // Two positions of the width are kept back from the decimals. Decimal(10, 9) therefore has a
      // limit of 8, and 9 is either clamped to 8 or refused with 8 in the message. Widths below 2
      // allow no decimals, where the subtraction would go negative.
      double maxDecimals = w < 2 ? 0 : w - 2;
      if (refuseLimits && (d < 0 || d > maxDecimals))
        return RefuseLimit(kMsgColumnDecimalsLimit, static_cast<int>(maxDecimals));
      if (d < 0) d = 0;
      if (d > maxDecimals) d = maxDecimals;
      *type = kTagDecimal;
      *width = static_cast<std::int16_t>(w);
      *decimals = static_cast<std::int16_t>(d);
      // Returns here because the closing parenthesis is already consumed; the NextToken after the
      // switch would swallow a token of the next clause.
      return 1;
    }
    case kKwChar: {
      NextToken();
      double w = 0;
      if (!ExpectKeyword(kKwOpenParen) || !ReadNumberToken(&w) || !ExpectKeyword(kKwCloseParen))
        return 0;
      if (refuseLimits && (w < 1 || w > 254)) return RefuseLimit(kMsgColumnWidthLimit, 254);
      if (w < 1) w = 1;
      // Char(300) becomes width 254 here, or was refused above with 254 in the message.
      if (w > 254) w = 254;
      *type = kTagChar;
      *width = static_cast<std::int16_t>(w);
      *decimals = 0;
      return 1;
    }
    default:
      *type = static_cast<std::uint8_t>(PlainColumnTypeOfKeyword(id));
      // The token is still unread at this point, so the caller can try it as something else.
      if (!*type) return 0;
      break;
  }
  NextToken();
  return 1;
}

// Covers the keywords that take no width, and gives 0 for everything else. Decimal and Char also
// give 0, since their parentheses need ParseColumnType.
int PlainColumnTypeOfKeyword(unsigned id) {
  switch (id) {
    case kKwInteger: return kTagInteger;
    case kKwSmallint: return kTagSmallInt;
    case kKwLargeint: return kTagLargeInt;
    case kKwDate: return kTagDate;
    case kKwTime: return kTagTime;
    case kKwDatetime: return kTagDateTime;
    case kKwLogical: return kTagLogical;
    case kKwFloat: return kTagFloat;
    default: return 0;
  }
}

namespace {

// One additive-only expression with names unbound: a bare name gives its own text.
int ParseNameText(char *out, int size, bool qualified) {
  Value v;
  int previous = SetClauseAdditiveOnly(1);
  int ok = EvaluateClauseValue(&v, 1);
  // The setting outlives this call, so it is put back before the result is tested; an early return
  // above this line would leave later clauses under the restriction.
  SetClauseAdditiveOnly(previous);
  if (!ok) return 0;
  if (IsCompileMode() && !IsStringTag(v.tag) && v.tag != kTagChar) {
    // A name the run computes: unknown yet.
    FreeValue(&v);
    out[0] = 0;
    return 1;
  }
  bool good = false;
  std::string given;  // the text given, to name in the refusal
  if (IsStringTag(v.tag) || v.tag == kTagChar) {
    const char *text = GetValueString(&v);
    if (text) given = text;
    // The size includes the terminating zero, so a size of 32 allows at most 31 characters.
    if (text && CountChars(text) < size) {
      if (qualified) {
        char work[128];
        strcpyn(work, text, sizeof work);
        // The first dot splits the name, and both halves must be valid names of fewer than 32
        // bytes: "Towns.Pop" is tested as "Towns" and "Pop". The split is made in a work copy, so
        // the caller still gets the text with its dot.
        char *dot = FindChar(work, '.');
        if (dot) {
          *dot = 0;
          good = IsValidName(work) && IsValidName(dot + 1) && std::strlen(work) < 32 &&
                 std::strlen(dot + 1) < 32;
        } else {
          good = IsValidName(work) && std::strlen(work) < 32;
        }
      } else {
        good = IsValidName(text) != 0;
      }
      if (good) strcpyn(out, text, static_cast<std::size_t>(size));
    }
  }
  FreeValue(&v);
  if (!good) {
    PostError(4, kMsgBadName, nullptr, nullptr);
    // The second message appears only when there was a text to name; a number or an empty text
    // gets the first message alone.
    if (!given.empty()) PostError(4, kMsgNotAName, given.c_str(), nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

int ParseNameClause(char name[32]) { return ParseNameText(name, 32, false); }

int ParseQualifiedNameClause(char name[64]) { return ParseNameText(name, 64, true); }

// A keyword token that begins with a letter is taken by its spelling, so a table may share its
// name with a keyword. A word that starts a statement is not taken this way and goes to
// ParseNameClause.
int ParseFromTableName(char name[32]) {
  const Token *t = CurrentToken();
  if (t && t->tag == kTokenKeyword && StartsWithLetter(TokenBuffer()) && !IsStatementStartToken(t)) {
    strcpyn(name, TokenBuffer(), 32);
    NextToken();
    return 1;
  }
  return ParseNameClause(name);
}

// On success the caller owns the block and releases it with ffree2. On failure *handle is null, so
// there is nothing to release.
int ParseTextHandleClause(char **handle, int noBinding) {
  *handle = nullptr;
  // Read before the evaluation consumes further tokens, for use in the refusal below.
  const unsigned clause = LastWordKeyword();
  Value v;
  if (!EvaluateClauseValue(&v, noBinding)) return 0;
  if (IsCompileMode() && v.tag == kTagNone) {
    // An empty text stands for the value the run computes.
    char *block = nullptr;
    if (!falloc2(1, &block, nullptr) || !block) return 0;
    block[0] = 0;
    *handle = block;
    return 1;
  }
  if (v.tag != kTagChar && v.tag != kTagAlias && v.tag != kTagFixedChar &&
      v.tag != kTagBorrowedString && v.tag != kTagBorrowedAlias) {
    PostError(4, kMsgTextRequired, nullptr, nullptr);
    PostClauseValueRefused(kMsgClauseValueNotText, clause, &v);
    FreeValue(&v);
    return 0;
  }
  const char *text = GetValueString(&v);
  if (!text) text = "";
  std::size_t n = std::strlen(text);
  char *block = nullptr;
  int ok = falloc2(static_cast<std::uint32_t>(n + 1), &block, nullptr);
  // Copies the terminating zero too, and runs before FreeValue because the text may belong to the
  // value.
  if (ok && block) std::memcpy(block, text, n + 1);
  FreeValue(&v);
  if (!ok || !block) return 0;
  *handle = block;
  return 1;
}

int ParseTextHandle(char **handle) { return ParseTextHandleClause(handle, 0); }

// Trims the spaces in front of the extension, or at the end when there is none: "roads .tab"
// becomes "roads.tab". The buffer must hold kMaxPath bytes, the bound used when the extension is
// written back.
void TrimFileNameClause(char *name) {
  char *dot = FindLastChar(name, '.');
  // A "." inside a folder name is no extension.
  if (dot && FindAnyChar(dot, "/\\")) dot = nullptr;
  if (!dot) {
    TrimTrailingSpace(name);
    return;
  }
  char extension[kMaxPath];
  strcpyn(extension, dot, sizeof extension);
  *dot = 0;
  TrimTrailingSpace(name);
  std::size_t n = std::strlen(name);
  strcpyn(name + n, extension, kMaxPath - n);
}

// The block handed back is always kMaxPath bytes, whatever the length of the text, so that
// ParseKindFileClause can add an extension in place.
int ParseFileNameClause(char **handle) {
  *handle = nullptr;
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return 0;
  int ok = 0;
  if (!*text && !IsCompileMode()) {
    PostError(4, kMsgEmptyFileName, nullptr, nullptr);
  } else if (std::strlen(text) > static_cast<std::size_t>(kMaxPathLength)) {
    // As long as the system takes, and room for an extension: never cut.
    char bound[16];
    // The number shown is one more than the longest length accepted.
    std::snprintf(bound, sizeof bound, "%d", kMaxPathLength + 1);
    PostError(4, kMsgFileNameTooLong, bound, nullptr);
  } else {
    char *block = nullptr;
    if (falloc2(kMaxPath, &block, nullptr) && block) {
      strcpyn(block, text, kMaxPath);
      TrimFileNameClause(block);
      *handle = block;
      ok = 1;
    }
  }
  ffree2(&text);
  return ok;
}

namespace {

int ParseKindFileClause(char **handle, int kind) {
  if (!ParseFileNameClause(handle)) return 0;
  AddDefaultExtension(*handle, kind);
  return 1;
}

}  // namespace

int ParseTableFileClause(char **handle) { return ParseKindFileClause(handle, kKindTable); }

int ParseReportFileClause(char **handle) { return ParseKindFileClause(handle, 70); }

// Takes the same steps as ParseFromTableName, including the fallback to ParseNameClause.
int ParseTableName(char name[32]) {
  const Token *t = CurrentToken();
  if (t && t->tag == kTokenKeyword && StartsWithLetter(TokenBuffer()) &&
      !IsStatementStartToken(t)) {
    strcpyn(name, TokenBuffer(), 32);
    NextToken();
    return 1;
  }
  return ParseNameClause(name);
}

}  // namespace cv

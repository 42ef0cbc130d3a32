// Keyword lookup and the token tests every statement handler uses: is the current token a
// given keyword, demand it, or skip to the next statement after a syntax error.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

int g_reservedWords = 0;

// Row of the first keyword row of each id, or -1; built on first use (in 16 bits: the
// table has some seven hundred rows, and the index is written whole by every start).
const std::vector<std::int16_t> &RowById() {
  static std::vector<std::int16_t> rows = [] {
    std::vector<std::int16_t> r(4096, -1);
    const KeywordRow *k = KeywordRows();
    for (int i = std::min(KeywordRowCount(), 32767) - 1; i >= 0; --i)
      if (k[i].id < r.size()) r[k[i].id] = static_cast<std::int16_t>(i);
    return r;
  }();
  return rows;
}

const KeywordRow *RowOf(unsigned id) {
  const std::vector<std::int16_t> &r = RowById();
  if (id >= r.size() || r[id] < 0) return nullptr;
  return &KeywordRows()[r[id]];
}

}  // namespace

int CompareKeywordTexts(const KeywordRow *a, const KeywordRow *b) {
  return std::strcmp(a->text, b->text);
}

namespace {
// The last word looked up as typed, when it was cut; with the text it was cut to.
std::string g_cutWord, g_cutKept;
}  // namespace

std::string CurrentWordAsTyped() {
  if (g_cutWord.empty() || !HasCurrentToken() || g_cutKept != g_interp.tokenBuffer) return {};
  return g_cutWord;
}

namespace {

// The row of a word in lower case in the sorted keyword table, or -1.
int KeywordRowOfLower(const char *lower) {
  const KeywordRow *rows = KeywordRows();
  int lo = 0, hi = KeywordWordCount() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(lower, rows[mid].text);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

}  // namespace

int LookupKeyword(const char *pos, int *length) {
  char *out = g_interp.tokenBuffer;
  int kept = 0;
  bool full = false;
  const char *p = pos;
  while (static_cast<unsigned char>(*p) > ' ' && !IsWordDelimiter(static_cast<unsigned char>(*p))) {
    int step = (IsLeadByte(p) && p[1]) ? 2 : 1;
    if (!full && kept + step <= kMaxWordLength) {
      std::memcpy(out + kept, p, step);
      kept += step;
    } else {
      full = true;  // the rest of a long word is consumed but not kept
    }
    p += step;
  }
  bool typed = false;
  if (*p && std::strchr("$@%!&", *p)) {
    if (kept < kMaxWordLength) out[kept++] = *p;
    typed = true;
    ++p;
  }
  out[kept] = 0;
  *length = static_cast<int>(p - pos);
  if (full) {
    g_cutWord.assign(pos, static_cast<std::size_t>(p - pos));
    g_cutKept = out;
  } else {
    g_cutWord.clear();
  }

  SetKeywordIndex(kNoKeywordIndex);
  if (typed || kept == 0) return kLexemeIdentifier;
  char lower[kMaxWordLength + 1];
  for (int i = 0; i <= kept; ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  }
  const int row = KeywordRowOfLower(lower);
  if (row < 0) return kLexemeIdentifier;
  SetKeywordIndex(static_cast<std::uint16_t>(row));
  return KeywordRows()[row].id;
}

int KeywordOfWord(const char *word) {
  if (!word || !*word) return kLexemeIdentifier;
  char lower[kMaxWordLength + 1];
  int n = 0;
  for (; word[n]; ++n) {
    if (n >= kMaxWordLength) return kLexemeIdentifier;
    unsigned char c = static_cast<unsigned char>(word[n]);
    lower[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  }
  lower[n] = 0;
  const int row = KeywordRowOfLower(lower);
  return row < 0 ? static_cast<int>(kLexemeIdentifier) : static_cast<int>(KeywordRows()[row].id);
}

const char *KeywordText(unsigned id) {
  const KeywordRow *row = RowOf(id);
  return row ? row->text : "";
}

int IsStatementStartKeyword(unsigned id) {
  if (id == 0) return 0;
  const KeywordRow *row = RowOf(id);
  return row && row->statementStart ? 1 : 0;
}

int IsStatementStartToken(const Token *token) {
  if (!token || token->tag != kTokenKeyword) return 0;
  return IsStatementStartKeyword(static_cast<std::uint16_t>(token->u.integer));
}

int SetReservedWords(int on) {
  int old = g_reservedWords;
  g_reservedWords = on ? 1 : 0;
  return old;
}
int GetReservedWords() { return g_reservedWords; }

int StartsWithLetter(const char *text) {
  return text && *text && IsLetterChar(static_cast<unsigned char>(*text)) ? 1 : 0;
}

int IsKeyword(unsigned id) {
  Token *t = g_interp.currentToken;
  if (!t) return 0;
  switch (t->tag) {
    case kTagChar:
    case kTokenString:
      return id == kKwAnyString;
    case kTokenDouble:
    case kTagInteger:
    case kTagSmallInt:
    case kTagFloat:
    case kTokenLargeInt:
      return id == kKwAnyNumber;
    case kTokenKeyword: {
      unsigned own = static_cast<std::uint16_t>(t->u.integer);
      if (own == id) return 1;
      if (g_reservedWords && IsStatementStartKeyword(own)) return 0;
      if ((id == kKwAnyName || id == kKwAnyString) && g_interp.runMode != kRunModeProgram &&
          StartsWithLetter(g_interp.tokenBuffer)) {
        // A keyword used as a name: the token becomes the word as written.
        t->u = ValuePayload{};
        t->tag = id == kKwAnyName ? kTokenIdentifier : kTokenString;
        t->u.borrowed = g_interp.tokenBuffer;
        return 1;
      }
      return 0;
    }
    case kTagAlias:
    case kTokenIdentifier:
      if (id == kKwAnyName) return 1;
      if (id == kKwAnyString) {
        if (t->tag == kTagAlias) {
          char *block = t->u.block;
          t->u = ValuePayload{};
          t->tag = kTagChar;
          t->u.text.block = block;
          t->u.text.offset = -1;
        } else {
          t->tag = kTokenString;
        }
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

int CurrentTokenBeginsStatement() {
  // Compiled code ends each statement with a code of its own; only text has lines.
  return g_interp.runMode != kRunModeProgram && LineStartEndsExpression() && TokenFollowsLineEnd() &&
         IsStatementStartToken(g_interp.currentToken);
}

void SkipToNextStatement() {
  if (g_interp.runMode == kRunModeProgram) {
    while (g_interp.currentToken &&
           !(g_interp.currentToken->tag == kTokenKeyword &&
             static_cast<std::uint16_t>(g_interp.currentToken->u.integer) == kKwEndOfStatement))
      NextToken();
    return;
  }
  while (g_interp.currentToken && !IsStatementStartToken(g_interp.currentToken)) NextToken();
}

void CurrentTokenTextForMessage(char *buffer, int size) {
  if (size < 1) return;
  TokenText(g_interp.currentToken, buffer, size);
  const Token *t = g_interp.currentToken;
  if (!t || CurrentTokenBeginsStatement() ||
      (t->tag == kTokenKeyword && static_cast<std::uint16_t>(t->u.integer) == kKwEndOfStatement))
    strcpyn(buffer, LoadResString(kMsgFoundEndOfStatement), size);
}

namespace {

// 615 with the current token's text (or the end of the statement) and what was expected.
void PostSyntaxError(const char *expected) {
  char found[33];
  CurrentTokenTextForMessage(found, sizeof found);
  PostError(4, kMsgSyntaxError, found, expected);
  SkipToNextStatement();
}

}  // namespace

void ReportMissingValue() {
  if (ScanRefusedLiteral()) {
    SkipToNextStatement();
    return;
  }
  PostSyntaxError(LoadResString(kMsgExpectedValue));
}

void ReportSyntaxError(unsigned expectedId) {
  // A literal the scan refused has said what is wrong; "found nothing" would only add
  // noise.
  if (ScanRefusedLiteral()) {
    SkipToNextStatement();
    return;
  }
  // "Select f(x) From t" where f is no function: the expression ended at f's name.
  if (PostUnknownFunctionAtParenthesis()) {
    SkipToNextStatement();
    return;
  }
  char expected[33];
  switch (expectedId) {
    case kKwAnyName:
      strcpyn(expected, LoadResString(kMsgExpectedName), sizeof expected);
      break;
    case kKwAnyString:
      strcpyn(expected, LoadResString(kMsgExpectedString), sizeof expected);
      break;
    case kKwAnyNumber:
      strcpyn(expected, LoadResString(kMsgExpectedNumber), sizeof expected);
      break;
    default: {
      const char *text = KeywordText(expectedId);
      if (!text || !*text) text = LoadResString(kMsgExpectedSomething);
      strcpyn(expected, text ? text : "", sizeof expected);
      break;
    }
  }
  PostSyntaxError(expected);
}

int ExpectKeyword(unsigned id) {
  if (IsKeyword(id)) {
    NextToken();
    return 1;
  }
  ReportSyntaxError(id);
  return 0;
}

int CheckKeyword(unsigned id) {
  if (IsKeyword(id)) return 1;
  ReportSyntaxError(id);
  return 0;
}

}  // namespace cv

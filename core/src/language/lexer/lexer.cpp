// The scanner: turns statement text (or the lines of a statement file) into the current
// token, one lexeme at a time.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"

namespace cv {

InterpreterState g_interp = [] {
  InterpreterState s{};
  s.keywordIndex = kNoKeywordIndex;
  s.programRunState = kProgramMayGoOn;
  s.syntaxVersion = kCurrentSyntaxVersion;
  return s;
}();

namespace {

TokenCaptureHook g_captureHook = nullptr;
const char *g_tokenStandsFor = nullptr;  // what the token being left stands for, when told
ProgramTokenSource g_programSource = nullptr;
// The last word keyword the lexer moved past (0: none yet): the clause a value belongs to,
// for the messages about that value.
unsigned g_lastWordKeyword = 0;

// Set by the scan of a literal that cannot be held whole: a string literal longer than
// the token buffer, a number beyond the range of a double. Cleared by every lexeme.
bool g_literalRefused = false;
// The last number scanned ran on into letters or a second point.
bool g_numberMalformed = false;

// Whether the last token scanned is the first of its line (or of the text): a word that
// no clause takes there begins a statement of its own; after other words on its line it
// is a word the statement before did not take.
bool g_tokenBeginsLine = true;
// Whether a line end lies between the last token and the one before it (the start of a
// text is none): an expression text that begins with a word statements also begin with
// ("Seek(1)") has that word as its first operand.
bool g_tokenFollowsLineEnd = false;

// Lexical faults met since the process started (a text in quotes left open, a literal
// refused, a character no lexeme begins with), and the last one's message: a check of a
// whole text compares the count before and after it, whatever parsed or did not.
unsigned g_lexicalFaults = 0;
unsigned g_lastFaultMessage = 0;
std::string g_lastFaultArgument;
// Set by the scan of a text in quotes that reaches the end of its line without its
// closing quote. Cleared by every lexeme.
bool g_quoteLeftOpen = false;

void NoteLexicalFault(unsigned message, const char *argument) {
  ++g_lexicalFaults;
  g_lastFaultMessage = message;
  g_lastFaultArgument = argument ? argument : "";
}

// Where the last token scanned begins in its text or line.
const char *g_tokenStart = nullptr;
// Where the scan stood in a cut line it gave back to the file after its last token: the
// buffer still holds that line (the current token's) until the next scan reads on.
const char *g_rewoundAt = nullptr;

// Characters of a refused literal quoted in its message.
constexpr int kRefusedLiteralQuote = 24;

// Guards against a Define whose text leads back to itself through other Defines.
constexpr int kMaxExpansionsPerToken = 64;

bool IsBlankChar(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

// Characters that end a word: the type characters, the blank, quotes, the grave accent,
// punctuation and delete.
bool IsWordDelimiter(unsigned char c) {
  switch (c) {
    case '$': case '@': case '%': case '!': case '&': case ' ': case '"': case '\'':
    case '`': case '(': case ')': case '*': case '+': case ',': case '-': case '.':
    case '/': case ':': case ';': case '<': case '=': case '>': case '?': case '[':
    case '\\': case ']': case '^': case '{': case '|': case '}': case 127:
      return true;
    default:
      return false;
  }
}

Token *CurrentToken() { return g_interp.currentToken; }
int HasCurrentToken() { return g_interp.currentToken != nullptr; }
Token *TokenRecord() { return &g_interp.token; }
char *TokenBuffer() { return g_interp.tokenBuffer; }
void SetHasCurrentToken(int present) {
  g_interp.currentToken = present ? &g_interp.token : nullptr;
}
std::uint16_t KeywordIndex() { return g_interp.keywordIndex; }
void SetKeywordIndex(std::uint16_t index) { g_interp.keywordIndex = index; }

std::uint16_t CurrentKeyword() {
  const Token *t = g_interp.currentToken;
  if (!t || t->tag != kTokenKeyword) return 0;
  return static_cast<std::uint16_t>(t->u.integer);
}

TokenCaptureHook SetTokenCaptureHook(TokenCaptureHook hook) {
  TokenCaptureHook old = g_captureHook;
  g_captureHook = hook;
  return old;
}

void SetProgramTokenSource(ProgramTokenSource source) { g_programSource = source; }

unsigned LastWordKeyword() { return g_lastWordKeyword; }

const char *SkipBlanks(const char *text) {
  if (!text) return nullptr;
  while (*text && IsBlankChar(static_cast<unsigned char>(*text))) ++text;
  return *text ? text : nullptr;
}

// --- Numbers --------------------------------------------------------------------------

// Whether a decimal text that a double cannot hold is too large, rather than too small
// (which reads as zero): the power of ten of its first non-zero digit is positive.
static bool LiteralOverflows(const char *text, const char *end) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char *q = text;
  long long before = 0;  // significant digits before the point
  long long zeros = 0;   // zeros after the point before the first significant digit
  bool significant = false;
  for (; q < end && digit(*q); ++q) {
    if (significant || *q != '0') {
      significant = true;
      ++before;
    }
  }
  if (q < end && *q == '.') {
    for (++q; q < end && digit(*q); ++q) {
      if (!significant && *q == '0') ++zeros;
      else significant = true;
    }
  }
  if (!significant) return false;
  long long power = before > 0 ? before - 1 : -(zeros + 1);
  if (q < end && (*q == 'e' || *q == 'E')) {
    ++q;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    long long exponent = 0;
    for (; q < end && digit(*q); ++q) {
      if (exponent < 1000000000LL) exponent = exponent * 10 + (*q - '0');
    }
    power += negative ? -exponent : exponent;
  }
  return power > 0;
}

// A byte that cannot follow a number: one a name goes on with (bytes from 128 up begin
// words of their own, as letters do).
static bool IsNumberRunOn(unsigned char c) {
  return c >= 128 || IsLetterOrDigitChar(c) || (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '~';
}

int ScanDecimalNumber(const char *pos, int *length) {
  // The longest prefix a decimal string-to-double conversion accepts: digits, an
  // optional fraction, an optional exponent that has digits.
  const char *p = pos;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  // A number run on into a name or a second fraction ("1e", "0x", "12abc", "1.2.3") is a
  // typing error, not a number followed by a word: read as two lexemes, "pop = 1e = 5"
  // became an assignment of 1 and a second statement.
  const char *after = p;
  while (*after == '.' || IsNumberRunOn(static_cast<unsigned char>(*after))) ++after;
  if (after != p) {
    g_numberMalformed = true;
    *length = static_cast<int>(after - pos);
    g_interp.tokenBuffer[0] = 0;
    return kLexemeNumber;
  }
  int n = static_cast<int>(p - pos);
  *length = n;
  if (n < kTokenBufferSize) {
    std::memcpy(g_interp.tokenBuffer, pos, n);
    g_interp.tokenBuffer[n] = 0;
    return kLexemeNumber;
  }
  // Longer than the buffer (leading zeros, or digits past a double's precision): the
  // value is read from the whole text, and the buffer receives it in exponent form, which
  // reads back to the same double and never passes for a whole number.
  double d = 0;
  auto r = std::from_chars(pos, p, d);
  if (r.ec == std::errc::result_out_of_range) {
    if (LiteralOverflows(pos, p)) {
      g_literalRefused = true;
      g_interp.tokenBuffer[0] = 0;
      return kLexemeNumber;
    }
    d = 0.0;
  }
  auto w = std::to_chars(g_interp.tokenBuffer, g_interp.tokenBuffer + kTokenBufferSize - 1, d,
                         std::chars_format::scientific);
  *w.ptr = 0;
  return kLexemeNumber;
}

static int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int ScanHexNumber(const char *pos, int *length) {
  const char *p = pos + 2;  // past "&H"
  std::uint64_t value = 0;
  bool overflow = false;
  while (HexDigitValue(*p) >= 0) {
    if (value > (UINT64_MAX >> 4)) overflow = true;
    value = (value << 4) | static_cast<unsigned>(HexDigitValue(*p));
    ++p;
  }
  int n = static_cast<int>(p - pos);
  if (n <= 10) {
    // Up to eight digits: an unsigned 32-bit pattern read as a signed number, so
    // &HFFFFFFFF is -1.
    std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    std::snprintf(g_interp.tokenBuffer, kTokenBufferSize, "%" PRId32, v);
  } else {
    // More than sixteen significant digits: no 64-bit number holds the literal.
    if (overflow) g_literalRefused = true;
    std::snprintf(g_interp.tokenBuffer, kTokenBufferSize, "%" PRId64,
                  static_cast<std::int64_t>(value));
  }
  *length = n;
  return kLexemeNumber;
}

// --- Strings ----------------------------------------------------------------------------

// Whether the text being scanned is a statement file line cut at the line buffer's size.
static bool CutLineBeingRead() {
  const InterpreterState &g = g_interp;
  return g.fileReading && g.reader && g.reader->lineCut;
}

static int ScanStringLiteral(const char *pos, int *length) {
  const char *p = pos + 1;
  int kept = 0;
  bool full = false;  // once a character does not fit, nothing after it is kept
  char *out = g_interp.tokenBuffer;
  bool closed = false;
  while (*p) {
    int step = 1;
    char one = *p;
    if (*p == '"') {
      if (p[1] != '"') {
        closed = true;
        ++p;
        break;
      }
      step = 2;  // a doubled quote stands for one
    } else if (IsLeadByte(p) && p[1]) {
      if (!full && kept + 2 <= kMaxStringLiteral) {
        out[kept++] = p[0];
        out[kept++] = p[1];
      } else {
        full = true;
      }
      p += 2;
      continue;
    }
    if (!full && kept < kMaxStringLiteral) out[kept++] = one;
    else full = true;
    p += step;
  }
  if (!closed) {
    // The line end of a statement file line is not part of the literal.
    while (kept > 0 && (out[kept - 1] == '\n' || out[kept - 1] == '\r')) --kept;
  }
  out[kept] = 0;
  *length = static_cast<int>(p - pos);
  if (full) g_literalRefused = true;
  if (!closed && CutLineBeingRead()) {
    // The quote runs to the end of a statement file line longer than a line may hold: the
    // text is too long, as it is on a typed line, not left open.
    g_literalRefused = true;
  } else if (!closed) {
    g_quoteLeftOpen = true;
    NoteLexicalFault(kMsgUnterminatedString, nullptr);
  }
  if (full) NoteLexicalFault(kMsgStringLiteralTooLong, nullptr);
  return kLexemeString;
}

// --- Lexemes ----------------------------------------------------------------------------

int ScanLexeme(const char *pos, int *length) {
  const unsigned char c = static_cast<unsigned char>(*pos);
  *length = 1;
  g_literalRefused = false;
  g_quoteLeftOpen = false;
  g_numberMalformed = false;
  if (c >= '0' && c <= '9') return ScanDecimalNumber(pos, length);
  if (c == '.' && pos[1] >= '0' && pos[1] <= '9') return ScanDecimalNumber(pos, length);
  if (c == '&' && (pos[1] == 'H' || pos[1] == 'h') && HexDigitValue(pos[2]) >= 0)
    return ScanHexNumber(pos, length);
  if (c == '"') return ScanStringLiteral(pos, length);

  g_interp.tokenBuffer[0] = static_cast<char>(c);
  g_interp.tokenBuffer[1] = 0;
  switch (c) {
    case '#': return kKwHash;
    case '&': return kKwAmpersand;
    case '\'': return kKwApostrophe;
    case '(': return kKwOpenParen;
    case ')': return kKwCloseParen;
    case '*': return kKwTimes;
    case '+': return kKwPlus;
    case ',': return kKwComma;
    case '-': return kKwMinus;
    case '.': return kKwDot;
    case '/': return kKwDivide;
    case ':': return kKwColon;
    case ';': return kKwSemicolon;
    case '=': return kKwEqualSign;
    case '?': return kKwQuestion;
    case '[': return kKwOpenBracket;
    case '\\': return kKwBackslash;
    case ']': return kKwCloseBracket;
    case '^': return kKwCaret;
    case '{': return kKwOpenBrace;
    case '}': return kKwCloseBrace;
    case '<':
      if (pos[1] == '>' || pos[1] == '=') {
        *length = 2;
        g_interp.tokenBuffer[1] = pos[1];
        g_interp.tokenBuffer[2] = 0;
        return pos[1] == '>' ? kKwNotEqualSign : kKwLessEqualSign;
      }
      return kKwLessSign;
    case '>':
      if (pos[1] == '=') {
        *length = 2;
        g_interp.tokenBuffer[1] = '=';
        g_interp.tokenBuffer[2] = 0;
        return kKwGreaterEqualSign;
      }
      return kKwGreaterSign;
    case 26: {
      // The end-of-file character ends the line as the end of a file would. Text after it
      // on the same line is no end of anything: the character is then a stray one, so
      // that what follows is never dropped without a word.
      const char *rest = pos + 1;
      while (*rest == 26 || *rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\f') ++rest;
      if (*rest && *rest != '\n') return kKwUnknownChar;
      *length = 0;
      g_interp.tokenBuffer[0] = 0;
      return kLexemeEndOfFile;
    }
    default:
      break;
  }
  if (c > ' ' && !IsWordDelimiter(c)) return LookupKeyword(pos, length);
  return kKwUnknownChar;
}

// --- Tokens -----------------------------------------------------------------------------

static bool IsAllDigits(const char *s, int *count) {
  int n = 0;
  for (; *s; ++s, ++n)
    if (*s < '0' || *s > '9') return false;
  *count = n;
  return n > 0;
}

// Makes the number in the token buffer the current token: a whole number of at most 19
// digits that fits 64 bits is kind 39; anything else is a double. False for a number too
// large for a double.
static bool MakeNumberToken() {
  Token &t = g_interp.token;
  const char *text = g_interp.tokenBuffer;
  int digits = 0;
  if (IsAllDigits(text, &digits) && digits <= 19) {
    std::int64_t v = 0;
    auto r = std::from_chars(text, text + std::strlen(text), v);
    // Nineteen nines do not fit 64 bits: such a number is read as a double instead of
    // wrapping round to a wrong value.
    if (r.ec == std::errc() && *r.ptr == 0) {
      t.tag = kTokenLargeInt;
      t.u.largeInt = v;
      return true;
    }
  }
  double d = 0;
  const char *end = text + std::strlen(text);
  auto r = std::from_chars(text, end, d);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small reads as zero, the nearest double; too large has no double at all.
    if (LiteralOverflows(text, end)) return false;
    d = 0.0;
  }
  t.tag = kTokenDouble;
  t.u.number = d;
  return true;
}

// A lexeme that cannot be taken (a literal that cannot be held whole, a text in quotes
// left open, a character no lexeme begins with): its message, no token, and the rest of
// the text dropped (a statement file goes on with its next line), so that the statement
// fails rather than run on a cut or wrong value.
static void RefuseLiteral(int code, const char *pos, int length) {
  if (code == kKwUnknownChar) {
    const unsigned char c = static_cast<unsigned char>(*pos);
    char shown[16];
    if (c < ' ' || c == 127) std::snprintf(shown, sizeof shown, "\\x%02X", c);
    else std::snprintf(shown, sizeof shown, "%c", c);
    PostError(4, kMsgUnexpectedCharacter, shown, nullptr);
    NoteLexicalFault(kMsgUnexpectedCharacter, shown);
  } else if (code == kLexemeString && g_quoteLeftOpen) {
    PostError(4, kMsgUnterminatedString, nullptr, nullptr);
  } else if (code == kLexemeString) {
    PostError(4, kMsgStringLiteralTooLong, nullptr, nullptr);
    NoteLexicalFault(kMsgStringLiteralTooLong, nullptr);
  } else {
    // A number's text is digits, letters and signs: a byte count is a character count
    // (but for the bytes a malformed one ran on into, cut whole below).
    char quoted[kRefusedLiteralQuote + 4];
    int n = length < kRefusedLiteralQuote ? length : kRefusedLiteralQuote;
    while (n > 0 && n < length && static_cast<unsigned char>(pos[n - 1]) >= 128) --n;
    std::memcpy(quoted, pos, static_cast<std::size_t>(n));
    std::strcpy(quoted + n, n < length ? "..." : "");
    const unsigned message = g_numberMalformed ? kMsgNumberMalformed : kMsgNumberLiteralTooLarge;
    PostError(4, message, quoted, nullptr);
    NoteLexicalFault(message, quoted);
  }
  g_interp.textPosition = nullptr;
  g_interp.currentToken = nullptr;
  g_literalRefused = true;
}

namespace {

// Marks the reader as scanning for the duration of one ScanToken, so that errors posted
// meanwhile (directives, macros, bad lexemes) name the line being read.
struct ScanningMark {
  StatementFileReader *reader;
  explicit ScanningMark(StatementFileReader *r) : reader(r) {
    if (reader) reader->scanning = 1;
  }
  ~ScanningMark() {
    if (reader) reader->scanning = 0;
  }
};

}  // namespace

void ScanToken() {
  InterpreterState &g = g_interp;
  g.currentToken = nullptr;
  g_literalRefused = false;
  g_rewoundAt = nullptr;
  ScanningMark mark(g.fileReading ? g.reader : nullptr);
  bool beginsLine = !g.textPosition || g.textPosition == g.textStart;
  bool followsLineEnd = false;
  for (;;) {
    // Step 2: a position, or the next line of the statement file.
    if (!g.textPosition) {
      if (!g.fileReading || !g.reader) return;
      if (!ReadStatementFileLine(g.reader)) return;
      AddLineToStatementText(g.reader);
      g.textStart = g.reader->lineBuffer;
      g.textPosition = g.reader->lineBuffer;
      beginsLine = true;
      followsLineEnd = true;
    }
    // Step 3.
    const char *pos = SkipBlanks(g.textPosition);
    if (!pos) {
      g.textPosition = nullptr;
      continue;
    }
    const auto skipped = static_cast<std::size_t>(pos - g.textPosition);
    if (std::memchr(g.textPosition, '\n', skipped)) beginsLine = followsLineEnd = true;
    g_tokenBeginsLine = beginsLine;
    g_tokenFollowsLineEnd = followsLineEnd;
    g_tokenStart = pos;
    int length = 0;
    int code = ScanLexeme(pos, &length);
    g.textPosition = pos + length;
    StatementFileReader *reader = g.fileReading ? g.reader : nullptr;
    switch (code) {
      case kLexemeEndOfFile:
      case kKwApostrophe:
        g.textPosition = nullptr;
        continue;
      case kKwInclude:
        if (reader) {
          HandleIncludeDirective(reader, g.textPosition);
          g.textPosition = nullptr;
          continue;
        }
        break;
      case kKwDefine:
        if (reader) {
          if (!HandleDefineDirective(reader, g.textPosition)) {
            g.textPosition = nullptr;
            g.currentToken = nullptr;
            // Scanning ends: the reader's remaining lines are not read.
            g.fileReading = 0;
            return;
          }
          g.textPosition = nullptr;
          continue;
        }
        break;
      case kLexemeIdentifier:
        if (reader) {
          MacroNode *macro = FindMacro(reader, g.tokenBuffer);
          if (macro) {
            if (++reader->expansions > kMaxExpansionsPerToken) {
              PostError(4, kMsgMacroExpansionLoop, macro->name, nullptr);
              g.textPosition = nullptr;
              g.fileReading = 0;
              return;
            }
            // Each expansion may give a token and the next expansion (Define A 1 A), or
            // double the work of the one before (Define D0 D1 D1, Define D1 D2 D2 ...):
            // the statement as a whole has a budget.
            if (++reader->statementExpansions > kMaxExpansionsPerStatement) {
              PostError(4, kMsgExpansionBudget, std::to_string(kMaxExpansionsPerStatement).c_str(),
                        nullptr);
              g.textPosition = nullptr;
              g.fileReading = 0;
              return;
            }
            // The line becomes the macro's text, a blank and the rest of the line.
            char rest[kLineBufferSize + 2];
            strcpyn(rest, g.textPosition, sizeof rest);
            char *line = reader->lineBuffer;
            int size = kLineBufferSize + 1;
            strcpyn(line, macro->text ? macro->text : "", size);
            int used = static_cast<int>(std::strlen(line));
            if (used + 1 < size) {
              line[used++] = ' ';
              line[used] = 0;
              strcpyn(line + used, rest, size - used);
            }
            used = static_cast<int>(std::strlen(line));
            if (used == 0 || line[used - 1] != '\n') {
              if (used >= size - 1) used = size - 2;
              line[used] = '\n';
              line[used + 1] = 0;
            }
            // The rebuilt line is scanned as it stands; the rest of a cut line follows
            // from the file as the next line.
            reader->lineCut = 0;
            g.textStart = line;
            g.textPosition = line;
            continue;
          }
        }
        g.token.tag = kTokenIdentifier;
        g.token.u = ValuePayload{};
        g.token.u.borrowed = g.tokenBuffer;
        g.currentToken = &g.token;
        break;
      default:
        break;
    }
    if (!g.currentToken) {
      g.token.u = ValuePayload{};
      if (code == kKwUnknownChar ||
          (code == kLexemeString && g_quoteLeftOpen) ||
          (code == kLexemeNumber && g_numberMalformed) ||
          ((code == kLexemeString || code == kLexemeNumber) &&
           (g_literalRefused || (code == kLexemeNumber && !MakeNumberToken())))) {
        RefuseLiteral(code, pos, length);
        if (reader) reader->expansions = 0;
        return;
      }
      if (code == kLexemeString) {
        g.token.tag = kTokenString;
        g.token.u.borrowed = g.tokenBuffer;
      } else if (code == kLexemeNumber) {
        // Made above.
      } else if (code == kLexemeIdentifier) {
        g.token.tag = kTokenIdentifier;
        g.token.u.borrowed = g.tokenBuffer;
      } else {
        g.token.tag = kTokenKeyword;
        g.token.u.integer = code;
      }
      g.currentToken = &g.token;
    }
    if (reader) {
      reader->expansions = 0;
      reader->tokenLine = reader->line;
      // Step 5: a cut line is read again from the first unread byte.
      if (reader->lineCut) {
        g_rewoundAt = g.textPosition;
        RewindCutLine(reader, g.textPosition);
      }
    }
    return;
  }
}

bool ScanRefusedLiteral() { return g_literalRefused && !g_interp.currentToken; }

bool ScanLeftQuoteOpen() { return g_quoteLeftOpen; }

unsigned LexicalFaultCount() { return g_lexicalFaults; }
void SetLexicalFaultCount(unsigned count) { g_lexicalFaults = count; }

void PostLastLexicalFault() {
  if (!g_lastFaultMessage) return;
  PostError(4, g_lastFaultMessage,
            g_lastFaultArgument.empty() ? nullptr : g_lastFaultArgument.c_str(), nullptr);
}

int TokenBeginsLine() { return g_tokenBeginsLine ? 1 : 0; }

namespace {

// How many of the first `limit` bytes of text (n bytes) hold whole characters of the
// system set.
int WholeCharBytes(const char *text, int n, int limit) {
  if (limit <= 0) return 0;
  if (n <= limit) return n;
  return static_cast<int>(WholeCharsPrefix(SystemCharset(), text, static_cast<std::size_t>(n),
                                           static_cast<std::size_t>(limit)));
}

constexpr char kCutMark[] = "...";
constexpr int kCutMarkLength = sizeof kCutMark - 1;

}  // namespace

void MarkStatementTextCut(char *text, int size) {
  if (!text || size < 1) return;
  int n = static_cast<int>(std::strlen(text));
  if (n > size - 1) n = size - 1;
  n = WholeCharBytes(text, n, size - 1 - kCutMarkLength);
  // A blank left before the mark would read as the end of a word.
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  const int mark = size - 1 - n < kCutMarkLength ? size - 1 - n : kCutMarkLength;
  std::memcpy(text + n, kCutMark, static_cast<std::size_t>(mark));
  text[n + mark] = 0;
}

// A line read while a statement of the file is parsed joins the text its error shows.
void AddLineToStatementText(StatementFileReader *reader) {
  if (!reader->collectingStatement) return;
  const char *from = reader->lineBuffer;
  while (*from == ' ' || *from == '\t') ++from;
  int n = 0;
  while (from[n] && from[n] != '\n' && from[n] != '\r') ++n;
  while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
  int &length = reader->statementTextLength;
  reader->statementLastLineAt = length;
  reader->statementLastLine = reader->line;
  if (n == 0) return;
  // After a cut nothing more is joined: the text ends where it was cut.
  if (reader->statementCutLine) return;
  if (length + 2 >= kStatementTextSize) {
    reader->statementCutLine = reader->line;
    return;
  }
  reader->statementText[length++] = ' ';
  const int room = kStatementTextSize - 1 - length;
  if (n > room) {
    n = WholeCharBytes(from, n, room);
    reader->statementCutLine = reader->line;
  }
  std::memcpy(reader->statementText + length, from, static_cast<std::size_t>(n));
  length += n;
  reader->statementText[length] = 0;
}

void BeginStatementText(StatementFileReader *reader, const char *firstLine, int cut) {
  if (!reader) return;
  strcpyn(reader->statementText, firstLine ? firstLine : "", kStatementTextSize);
  reader->statementTextLength = static_cast<std::int32_t>(std::strlen(reader->statementText));
  reader->statementLastLineAt = reader->statementTextLength;
  reader->statementLastLine = reader->statementLine;
  reader->statementCutLine = cut || (firstLine && std::strlen(firstLine) > std::strlen(reader->statementText))
                                 ? reader->statementLine
                                 : 0;
  reader->collectingStatement = 1;
}

void EndStatementText(StatementFileReader *reader, char *buffer, int size) {
  if (!reader) return;
  reader->collectingStatement = 0;
  int length = reader->statementTextLength;
  bool cut = reader->statementCutLine != 0;
  // The token that told the statement had ended began a later line: that line is the next
  // statement's (and a cut made in it is no cut of this statement's text).
  if (g_interp.currentToken && g_tokenBeginsLine && reader->tokenLine == reader->statementLastLine &&
      reader->statementLastLine > reader->statementLine) {
    length = reader->statementLastLineAt;
    if (reader->statementCutLine == reader->statementLastLine) cut = false;
  }
  if (!buffer || size < 1 || length <= 0) return;
  if (length > size - 1) {
    length = WholeCharBytes(reader->statementText, length, size - 1);
    cut = true;
  }
  std::memcpy(buffer, reader->statementText, static_cast<std::size_t>(length));
  buffer[length] = 0;
  if (cut) MarkStatementTextCut(buffer, size);
}

int CopyCurrentTokenLine(char *buffer, int size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  // The token scanned last is the current one only while it lies in the text being read
  // before the position (a nested run may have scanned others since, in texts now gone).
  const char *start = g_interp.textStart;
  const char *from = g_tokenStart;
  // After the last token of a cut line the scan stands nowhere, but the line is still there.
  const char *scanned = g_interp.textPosition ? g_interp.textPosition : g_rewoundAt;
  if (!g_interp.currentToken || g_interp.runMode != kRunModeText || !start || !from ||
      !scanned || from < start || from >= scanned)
    return 0;
  while (from > start && from[-1] != '\n') --from;
  while (*from == ' ' || *from == '\t') ++from;
  int n = 0;
  while (from[n] && from[n] != '\n' && from[n] != '\r') ++n;
  while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
  const int kept = WholeCharBytes(from, n, size - 1);
  std::memcpy(buffer, from, static_cast<std::size_t>(kept));
  buffer[kept] = 0;
  return kept < n ? 1 : 0;
}
int TokenFollowsLineEnd() { return g_tokenFollowsLineEnd ? 1 : 0; }

bool IsTokenCaptureOn() { return g_captureHook != nullptr; }

void NextTokenStandingFor(const char *text) {
  g_tokenStandsFor = text;
  NextToken();
}

void NextToken() {
  const char *standsFor = g_tokenStandsFor;
  g_tokenStandsFor = nullptr;
  if (g_captureHook) g_captureHook(g_interp.currentToken, standsFor);
  if (const Token *t = g_interp.currentToken; t && t->tag == kTokenKeyword) {
    const unsigned id = static_cast<std::uint16_t>(t->u.integer);
    const char *text = KeywordText(id);
    if (std::isalpha(static_cast<unsigned char>(text[0]))) g_lastWordKeyword = id;
  }
  if (g_interp.runMode == kRunModeProgram) {
    g_literalRefused = false;
    if (g_programSource) {
      g_programSource();
    } else {
      g_interp.currentToken = nullptr;
    }
    return;
  }
  ScanToken();
}

void TokenText(const Token *token, char *buffer, int size) {
  if (!buffer || size < 1) return;
  buffer[0] = 0;
  if (!token) return;
  char tmp[64];
  switch (token->tag) {
    case kTokenKeyword: {
      unsigned id = static_cast<std::uint16_t>(token->u.integer);
      const char *text = id == kKwUnknownChar ? LoadResString(kMsgUnknownCharacter)
                                              : KeywordText(id);
      strcpyt(buffer, text ? text : "", size);
      return;
    }
    case kTagChar:
    case kTagAlias:
    case kTagBorrowedString:
    case kTagBorrowedAlias: {
      const char *text = (token->tag == kTagChar) ? token->u.text.block : token->u.borrowed;
      if (token->tag == kTagChar && text && token->u.text.offset > 0)
        text += token->u.text.offset;
      strcpyt(buffer, text ? text : "", size);
      return;
    }
    case kTagDecimal:
    case kTagFloat:
      std::snprintf(tmp, sizeof tmp, "%.15g", token->u.number);
      break;
    case kTagInteger:
      std::snprintf(tmp, sizeof tmp, "%" PRId32, token->u.integer);
      break;
    case kTagSmallInt:
      std::snprintf(tmp, sizeof tmp, "%d", static_cast<int>(token->u.smallInt));
      break;
    case kTagLargeInt:
      std::snprintf(tmp, sizeof tmp, "%" PRId64, token->u.largeInt);
      break;
    default:
      return;
  }
  strcpyt(buffer, tmp, size);
}

}  // namespace cv

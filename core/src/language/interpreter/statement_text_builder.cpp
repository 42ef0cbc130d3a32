// The statement-text builder: statement buffers and the append operations that keep
// every item in the form the lexer reads back.
#include "language/interpreter/statement_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The struct is cleared before the allocation, so after a failure text is null, and the append
// functions that reach AppendBytes then answer 0 without writing. A block the struct already held
// is not released here: free the buffer before making it anew. The extra byte beyond the limit is
// room for the ending zero.
int NewBuffer(StatementBuffer *buffer, char **workPtr, std::uint32_t limit) {
  if (!buffer) return 0;
  *buffer = StatementBuffer{};
  if (!falloc2(limit + 1, &buffer->text, nullptr) || !buffer->text) return 0;
  buffer->limit = limit;
  if (workPtr) *workPtr = buffer->text;
  return 1;
}

// The mark stays set until the buffer is reset, freed or made anew. A null buffer still gets the
// message posted.
void PostDropped(StatementBuffer *buffer, unsigned message, const char *what) {
  if (buffer) buffer->dropped = 1;
  PostError(4, message, what, nullptr);
}

// Appends bytes when they fit below the limit; otherwise records the loss.
int AppendBytes(StatementBuffer *buffer, const char *text, std::size_t n) {
  if (!buffer || !buffer->text) return 0;
  // The sum must stay below the limit, so the longest text is limit - 1 bytes: with 63990 of 64000
  // used, 9 more bytes go in and 10 are refused. Nothing is cut to fit, and a shorter item may
  // still be appended after a refusal, so only the dropped mark tells that the text has a gap.
  if (buffer->length + n >= buffer->limit) {
    PostDropped(buffer, kMsgStatementTooLong, nullptr);
    return 0;
  }
  std::memcpy(buffer->text + buffer->length, text, n);
  buffer->length += static_cast<std::uint32_t>(n);
  buffer->text[buffer->length] = 0;
  return 1;
}

int AppendItem(StatementBuffer *buffer, const char *text) {
  return AppendBytes(buffer, text, std::strlen(text));
}

// True when only blanks follow.
bool OnlyBlanks(const char *p) { return SkipBlanks(p) == nullptr; }

// A short quoting of the refused value for the message (never half a character).
void Excerpt(const char *text, char *out, int size) {
  strcpyn(out, text ? text : "", size);
  for (char *p = out; *p; p = NextChar(p))
    if (*p == '\n' || *p == '\r') *p = ' ';
}

}  // namespace

int NewStatementBuffer(StatementBuffer *buffer, char **workPtr) {
  return NewBuffer(buffer, workPtr, kStatementBufferLimit);
}

int NewLargeStatementBuffer(StatementBuffer *buffer, char **workPtr) {
  return NewBuffer(buffer, workPtr, kLargeStatementBufferLimit);
}

// A second call does nothing, since the struct is cleared. A work pointer taken from
// NewStatementBuffer is dangling afterwards.
void FreeStatementBuffer(StatementBuffer *buffer) {
  if (!buffer) return;
  if (buffer->text) ffree2(&buffer->text);
  *buffer = StatementBuffer{};
}

// Block and limit are kept, so a work pointer handed out earlier remains valid.
void ResetStatementBuffer(StatementBuffer *buffer) {
  if (!buffer || !buffer->text) return;
  buffer->text[0] = 0;
  buffer->length = 0;
  buffer->dropped = 0;
}

// Adds no blank of its own. A nonzero answer is no proof of success: a refused 20-byte text at
// length 63990 answers 63990, an appended one answers 21. Check dropped to tell them apart.
std::uint32_t AppendStatementText(StatementBuffer *buffer, const char *text) {
  if (!buffer || !buffer->text) return 0;
  if (!text) text = "";
  std::size_t n = std::strlen(text);
  if (!AppendBytes(buffer, text, n)) return buffer->length;
  return static_cast<std::uint32_t>(n + 1);
}

int AppendStatementInt(StatementBuffer *buffer, std::int32_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%d ", static_cast<int>(n));
  return AppendItem(buffer, text);
}

int AppendStatementLong(StatementBuffer *buffer, std::int32_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld ", static_cast<long>(n));
  return AppendItem(buffer, text);
}

int AppendStatementLargeInt(StatementBuffer *buffer, std::int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 " ", n);
  return AppendItem(buffer, text);
}

int FormatRoundTripDouble(double d, char *out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!std::isfinite(d)) return 0;
  // Negative zero compares equal to 0, so this assignment replaces it with plain zero.
  if (d == 0) d = 0;  // no "-0"
  char text[64];
  // The short six-digit form for the numbers people type; more digits only when the
  // short form would read back as another number. No fewer digits than the shortest
  // text that reads back as d can (to_chars finds that count without a trial each), so
  // the trials start there: a window position of sixteen digits took eleven failed ones.
  int shortest = 6;
  {
    char probe[64];
    const std::to_chars_result r = std::to_chars(probe, probe + sizeof probe, d, std::chars_format::scientific);
    if (r.ec == std::errc()) {
      int mantissaDigits = 0;
      for (const char *c = probe; c < r.ptr && *c != 'e'; ++c) mantissaDigits += *c >= '0' && *c <= '9';
      // Only digits before the exponent are counted. 0.1 has one, so the trials start at 6 and
      // give "0.1"; 1234567 has seven, and starting there avoids 1.23457e+06, which reads back as
      // 1234570.
      shortest = std::clamp(mantissaDigits, 6, 17);
    }
  }
  // Each trial written and read back by the library's exact conversions (the "%.*g" of the
  // C locale, and strtod's reading of it): the formatted-output and text-to-number code of
  // the C library is then never read in by a run that writes a workspace at its exit.
  text[0] = 0;
  for (int digits = shortest; digits <= 17; ++digits) {
    // One byte is held back because to_chars writes no ending zero; it is set through r.ptr below.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, d, std::chars_format::general, digits);
    if (r.ec != std::errc()) return 0;
    *r.ptr = 0;
    double back = 0;
    const std::from_chars_result f = std::from_chars(text, r.ptr, back);
    if (f.ec == std::errc() && f.ptr == r.ptr && back == d) break;
  }
  // A text that leaves no room for its ending zero is refused whole, with out left empty, as a
  // shortened number would be another number.
  if (!text[0] || static_cast<int>(std::strlen(text)) >= size) return 0;
  std::strcpy(out, text);
  return 1;
}

std::string RoundTripDoubleText(double d) {
  char text[64];
  return FormatRoundTripDouble(d, text, sizeof text) ? std::string(text) : std::string("0");
}

int AppendStatementDouble(StatementBuffer *buffer, double d) {
  char text[64];
  // The size passed is one short, to leave a byte for the blank added below.
  if (!FormatRoundTripDouble(d, text, sizeof text - 1)) {
    std::snprintf(text, sizeof text, "%g", d);
    PostDropped(buffer, kMsgLiteralNotWritable, text);
    return 0;
  }
  std::strcat(text, " ");
  return AppendItem(buffer, text);
}

int AppendStatementKeyword(StatementBuffer *buffer, unsigned keyword) {
  const char *word = KeywordText(keyword);
  // KeywordText answers an empty text for an id without a row, so the message can only show the
  // id's number.
  if (!word || !*word) {
    char id[16];
    std::snprintf(id, sizeof id, "%u", keyword);
    PostDropped(buffer, kMsgLiteralNotWritable, id);
    return 0;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s ", word);
  return AppendItem(buffer, text);
}

// Having nothing to write counts as success. When a blank does not fit, those before it stay in
// the text.
int AppendStatementBlanks(StatementBuffer *buffer, int n, int flag) {
  if (!flag || n <= 0) return 1;
  for (int i = 0; i < n; ++i)
    if (!AppendItem(buffer, " ")) return 0;
  return 1;
}

// The parts go in one by one, so a failure can leave the keyword without its on or off; the buffer
// is then marked as dropped. Without lineFlag the indent is ignored too.
int AppendOnOffClause(StatementBuffer *buffer, unsigned keyword, int on, int indent,
                      int lineFlag) {
  if (lineFlag && !AppendStatementBlanks(buffer, indent, 1)) return 0;
  if (!AppendStatementKeyword(buffer, keyword)) return 0;
  if (!AppendStatementKeyword(buffer, on ? kKwOn : kKwOff)) return 0;
  if (lineFlag && !AppendItem(buffer, "\n, ")) return 0;
  return 1;
}

// No buffer is known here, so a caller composing into one must set its dropped mark itself.
int QuoteStatementLiteral(const char *text, char *out, int size) {
  if (!text) text = "";
  if (out && size > 0) out[0] = 0;
  char excerpt[48];
  // The limit counts characters, not bytes: 255 double-byte characters pass although they take 510
  // bytes.
  if (CountChars(text) > kMaxQuotedLiteral || FindAnyChar(text, "\r\n")) {
    Excerpt(text, excerpt, sizeof excerpt);
    PostError(4, kMsgLiteralNotWritable, excerpt, nullptr);
    return 0;
  }
  // Worst case: every character a quote, doubled, plus the two quotes.
  int needed = 2 * static_cast<int>(std::strlen(text)) + 3;
  // The worst case may not fit where the real literal does, so it is built aside first and copied
  // only if it fits. The local array holds 255 characters of two bytes, each byte doubled, plus
  // the quotes and the ending zero.
  if (!out || size < needed) {
    char buffer[2 * 2 * kMaxQuotedLiteral + 8];
    QuoteText(buffer, text, sizeof buffer);
    if (!out || static_cast<int>(std::strlen(buffer)) >= size) {
      Excerpt(text, excerpt, sizeof excerpt);
      PostError(4, kMsgLiteralNotWritable, excerpt, nullptr);
      return 0;
    }
    std::strcpy(out, buffer);
    return 1;
  }
  QuoteText(out, text, static_cast<std::size_t>(size));
  return 1;
}

std::string StatementTextExpression(const char *text) {
  if (!text) text = "";
  std::string out, piece;
  int count = 0;
  auto add = [&out](const std::string &item) { out += (out.empty() ? "" : " + ") + item; };
  // Does nothing for an empty piece, so neighbouring line ends, or a text of exactly 255
  // characters, add no empty literal.
  auto flush = [&]() {
    if (count == 0) return;
    std::string quoted(2 * piece.size() + 3, '\0');
    QuoteText(quoted.data(), piece.c_str(), quoted.size());
    // Passing c_str() drops the unused zero bytes at the end of the worst-case string.
    add(quoted.c_str());
    piece.clear();
    count = 0;
  };
  for (const char *p = text; *p;) {
    if (*p == '\n' || *p == '\r') {
      // The characters collected so far must go out before the line end to keep the order: a, CR,
      // LF, b becomes the literal a, Chr$(13), Chr$(10) and the literal b.
      flush();
      add(*p == '\n' ? "Chr$(10)" : "Chr$(13)");
      ++p;
      continue;
    }
    const char *next = NextChar(p);
    piece.append(p, static_cast<std::size_t>(next - p));
    p = next;
    if (++count == kMaxQuotedLiteral) flush();
  }
  flush();
  return out.empty() ? std::string("\"\"") : out;
}

int AppendStatementValue(StatementBuffer *buffer, const char *valueText, unsigned tag) {
  if (!valueText) valueText = "";
  char text[2 * 2 * kMaxQuotedLiteral + 16];
  char excerpt[48];
  switch (tag) {
    case 1: {
      if (!QuoteStatementLiteral(valueText, text, sizeof text - 2)) {
        // QuoteStatementLiteral has already posted the message, so only the mark is set.
        if (buffer) buffer->dropped = 1;
        return 0;
      }
      std::strcat(text, " ");
      break;
    }
    case 2:
    case 8: {
      char *end = nullptr;
      errno = 0;
      double d = std::strtod(valueText, &end);
      if (end == valueText || !OnlyBlanks(end)) {
        Excerpt(valueText, excerpt, sizeof excerpt);
        PostDropped(buffer, kMsgLiteralNotWritable, excerpt);
        return 0;
      }
      // A number too large for a double arrives here as infinity and is refused by
      // AppendStatementDouble.
      if (!AppendStatementDouble(buffer, d)) return 0;
      return AppendItem(buffer, " ");
    }
    case 3:
    case 4:
    case 39: {
      char *end = nullptr;
      errno = 0;
      long long n = std::strtoll(valueText, &end, 10);
      // strtoll reports overflow only through errno, which it never clears, hence the reset above.
      // "12.5" is refused for its rest ".5", and an empty text for having no digits. 3000000000 is
      // refused for tags 3 and 4 but written for 39.
      bool bad = end == valueText || !OnlyBlanks(end) || errno == ERANGE ||
                 (tag != 39 && (n < INT32_MIN || n > INT32_MAX));
      if (bad) {
        Excerpt(valueText, excerpt, sizeof excerpt);
        PostDropped(buffer, kMsgLiteralNotWritable, excerpt);
        return 0;
      }
      if (tag == 39)
        std::snprintf(text, sizeof text, "%lld  ", n);
      else
        std::snprintf(text, sizeof text, "%ld  ", static_cast<long>(n));
      break;
    }
    default: {
      std::snprintf(excerpt, sizeof excerpt, "%u", tag);
      PostDropped(buffer, kMsgLiteralNotWritable, excerpt);
      return 0;
    }
  }
  return AppendItem(buffer, text);
}

// "a, b, c" becomes "a, b". The answer points at the zero now standing in the comma's place. The
// length of a StatementBuffer holding the text is not changed here.
char *TruncateAtComma(char *text) {
  if (!text) return nullptr;
  char *comma = FindLastChar(text, ',');
  if (comma) *comma = 0;
  return comma;
}

void MergeLayerSettings(LayerSettings *target, const LayerSettings *source) {
  if (!target || !source) return;
  if (source->hasCoordSys) {
    target->coordSys = source->coordSys;
    target->hasCoordSys = 1;
  }
  if (source->flags & kLayerSettingsSymbol) target->symbol = source->symbol;
  if (source->flags & kLayerSettingsLinePen) target->linePen = source->linePen;
  if (source->flags & kLayerSettingsBorderPen) target->borderPen = source->borderPen;
  if (source->flags & kLayerSettingsBrush) target->brush = source->brush;
  // The mask lets only the four style bits through: target 4 and source 9 give 13, while a source
  // bit of 16 would not be carried over.
  target->flags |= source->flags & (kLayerSettingsSymbol | kLayerSettingsLinePen |
                                    kLayerSettingsBorderPen | kLayerSettingsBrush);
}

}  // namespace cv

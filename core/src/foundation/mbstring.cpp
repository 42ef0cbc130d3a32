// Multibyte strings of the system character set: stepping, copies, comparisons, case,
// trimming and quoting. Name lists, the tokenizer and Like live in their own files.
#include "foundation/mbstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/string_codepage.h"
#include "platform/unicode/unicode_library.h"

namespace cv {

namespace {
// Static storage starts both at zero, so until SetSystemLeadBytes is called every function here
// treats text as single-byte. That function changes the flags and the switch together.
unsigned char g_leadBytes[256];
bool g_doubleByte = false;

inline unsigned char U8(char c) { return static_cast<unsigned char>(c); }

// Looks at one byte only, so the answer is right only when p is at a character start: a trail byte
// can have a lead byte's value.
inline bool Lead(const char *p) { return g_doubleByte && g_leadBytes[U8(*p)] != 0; }

// Characters of the classic printable range, or any byte of 128 and above.
inline bool Printable(unsigned char c) { return c >= 128 || (c >= 0x20 && c < 0x7f); }
// The vertical tab (11) is not counted here, but BlankOrUnprintable still catches it because it
// lies below 0x20.
inline bool Blank(unsigned char c) {
  return c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
inline bool BlankOrUnprintable(unsigned char c) { return Blank(c) || !Printable(c); }

// Text of the UTF-8 code page: its characters are sequences of one to four bytes. (Asked of
// the system set, which the string functions follow: the string tables are not made for
// the question, so ASCII text still opens no conversion library.)
bool Utf8Strings() { return SystemCodePage() == kCodePageUtf8; }

// The code point of the well-formed UTF-8 sequence at p and its length; 0 when none begins
// there (an overlong form, a surrogate, a stray continuation byte, the terminator).
int DecodeUtf8(const char *p, char32_t *c) {
  const unsigned char b = U8(p[0]);
  if (b < 0x80) {
    *c = b;
    // The terminator answers 0 like a malformed byte, but with *c set to 0; the other failures
    // leave *c untouched.
    return b ? 1 : 0;
  }
  int n = 0;
  char32_t v = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, 0xF5 and above would pass U+10FFFF, and 0x80 to
  // 0xBF are continuation bytes, so all of these fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) n = 2, v = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, v = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, v = b & 0x07;
  else return 0;
  for (int i = 1; i < n; ++i) {
    const unsigned char t = U8(p[i]);
    // A NUL fails this test too, so a sequence cut short by the end of the text is refused before
    // anything past the terminator is read.
    if ((t & 0xC0) != 0x80) return 0;
    // For E2 82 AC, v starts as 2, becomes 0x82 and then 0x20AC.
    v = (v << 6) | (t & 0x3F);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the least three-byte
  // value 0x800, and ED A0 80 decodes to the surrogate 0xD800.
  if (v < kLeast[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *c = v;
  return n;
}

// The inverse of DecodeUtf8: U+00E9 becomes C3 A9. out needs room for four bytes and gets no
// terminator, and c is not checked, so it must already be a valid code point.
int EncodeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// A character that sits on the one before it: a combining mark, or a variation selector.
bool JoinsPrevious(char32_t c) {
  // No combining mark lies below U+0300, so such characters are answered without the Unicode
  // library.
  if (c < 0x300) return false;
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  const std::int8_t type = Unicode().u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Each character of UTF-8 text in its other case where that takes as many bytes.
void ChangeUtf8Case(char *s, bool upper) {
  for (char *p = s; *p;) {
    const unsigned char b = U8(*p);
    if (b < 0x80) {
      // ASCII bytes use the code page tables, so plain text needs no call to the Unicode library.
      const CodePageTables &t = CodePageTablesForByte(b);
      *p = static_cast<char>(upper ? t.upper[b] : t.lower[b]);
      ++p;
      continue;
    }
    char32_t c = 0;
    const int n = DecodeUtf8(p, &c);
    // A byte that begins no sequence is left alone and stepped over singly, so decoding picks up
    // again at the next well-formed character.
    if (!n) {
      ++p;
      continue;
    }
    const UChar32 m = upper ? Unicode().u_toupper(static_cast<UChar32>(c))
                            : Unicode().u_tolower(static_cast<UChar32>(c));
    char other[4];
    // The change is made in place, so the length must not vary: C3 A9 becomes C3 89, but U+0131
    // (C4 B1), whose capital is the one-byte I, stays as it is.
    if (static_cast<char32_t>(m) != c && EncodeUtf8(static_cast<char32_t>(m), other) == n)
      std::memcpy(p, other, static_cast<std::size_t>(n));
    p += n;
  }
}

}  // namespace

int WholeCharLength(const char *p) {
  if (!p || !*p) return 0;
  // Double-byte mode is settled first, and a lead byte right before the terminator counts as one
  // byte so that callers never step over the NUL.
  if (Lead(p)) return p[1] ? 2 : 1;
  if (!Utf8Strings()) return 1;
  char32_t c = 0;
  int n = DecodeUtf8(p, &c);
  if (!n) return 1;
  // A mark's sequence begins with 0xCC or above: ASCII after the character ends it at once.
  while (U8(p[n]) >= 0xCC) {
    char32_t mark = 0;
    const int k = DecodeUtf8(p + n, &mark);
    // Lead bytes from 0xCC up also begin ordinary letters, so the decoded character decides
    // whether it belongs to the one before.
    if (!k || !JoinsPrevious(mark)) break;
    // For e, CC 81, x the length goes from 1 to 3, and x then ends the loop. Several marks in a
    // row are all taken in.
    n += k;
  }
  return n;
}

bool IsLeadByte(const char *p) {
  return g_doubleByte && p && g_leadBytes[U8(*p)] != 0;
}

// The table is copied, so the caller need not keep it.
void SetSystemLeadBytes(const unsigned char *table) {
  if (table) {
    std::memcpy(g_leadBytes, table, sizeof g_leadBytes);
    g_doubleByte = true;
  } else {
    std::memset(g_leadBytes, 0, sizeof g_leadBytes);
    g_doubleByte = false;
  }
}

bool IsDoubleByteMode() { return g_doubleByte; }

// --- Stepping ---------------------------------------------------------------------------

const char *NextChar(const char *p) {
  // Since a NUL does not advance, loops must test *p themselves or they would never end. Outside
  // double-byte mode the step is one byte, even within a UTF-8 sequence; WholeCharLength is the
  // one that takes sequences whole.
  if (!p || !*p) return p;
  if (Lead(p) && p[1]) return p + 2;
  return p + 1;
}
char *NextChar(char *p) { return const_cast<char *>(NextChar(static_cast<const char *>(p))); }

// A byte seen from behind cannot be told to be a lead or a trail byte, so double-byte text is
// walked forward from start. The cost grows with the distance, so stepping backwards through a
// long text this way is quadratic.
const char *PrevChar(const char *start, const char *p) {
  if (!start || !p || p <= start) return start;
  if (!g_doubleByte) return p - 1;
  const char *q = start;
  for (;;) {
    const char *n = NextChar(q);
    // A p in the middle of a pair gives the start of that pair. n == q means the terminator was
    // reached before p, which would otherwise loop for ever.
    if (n >= p || n == q) return q;
    q = n;
  }
}
char *PrevChar(char *start, char *p) {
  return const_cast<char *>(PrevChar(static_cast<const char *>(start), p));
}

const char *LastCharPointer(const char *s) {
  if (!s || !*s) return s;
  if (!g_doubleByte) return s + std::strlen(s) - 1;
  const char *last = s;
  for (const char *p = s; *p; p = NextChar(p)) last = p;
  return last;
}
char *LastCharPointer(char *s) {
  return const_cast<char *>(LastCharPointer(static_cast<const char *>(s)));
}

// Outside double-byte mode this is the byte length, so a UTF-8 sequence counts once for each of
// its bytes.
int CountChars(const char *s) {
  if (!s) return 0;
  if (!g_doubleByte) return static_cast<int>(std::strlen(s));
  int n = 0;
  for (const char *p = s; *p; p = NextChar(p)) ++n;
  return n;
}

const char *FindChar(const char *s, int c) {
  if (!s) return nullptr;
  char ch = static_cast<char>(c);
  if (!g_doubleByte) return std::strchr(s, ch);
  for (const char *p = s; *p; p = NextChar(p))
    if (*p == ch) return p;
  // Searching for NUL finds the terminator, as strchr does in the single-byte branch.
  return ch == 0 ? s + std::strlen(s) : nullptr;
}
char *FindChar(char *s, int c) {
  return const_cast<char *>(FindChar(static_cast<const char *>(s), c));
}

const char *FindLastChar(const char *s, int c) {
  if (!s) return nullptr;
  char ch = static_cast<char>(c);
  if (!g_doubleByte) return std::strrchr(s, ch);
  if (ch == 0) return s + std::strlen(s);
  const char *found = nullptr;
  for (const char *p = s; *p; p = NextChar(p))
    if (*p == ch) found = p;
  return found;
}
char *FindLastChar(char *s, int c) {
  return const_cast<char *>(FindLastChar(static_cast<const char *>(s), c));
}

namespace {
// Whether the character at p (of len bytes) is one of the characters of set.
bool CharInSet(const char *p, int len, const char *set) {
  // The set is stepped by character as well, and lengths must agree, so a single byte never
  // matches half of a pair in the set.
  for (const char *q = set; *q; q = NextChar(q)) {
    int qlen = static_cast<int>(NextChar(q) - q);
    if (qlen == len && std::memcmp(p, q, static_cast<std::size_t>(len)) == 0) return true;
  }
  return false;
}
}  // namespace

const char *FindAnyChar(const char *s, const char *set) {
  if (!s) return nullptr;
  if (!set) return nullptr;
  if (!g_doubleByte) {
    const char *p = std::strpbrk(s, set);
    return p;
  }
  for (const char *p = s; *p; p = NextChar(p))
    if (CharInSet(p, static_cast<int>(NextChar(p) - p), set)) return p;
  return nullptr;
}
char *FindAnyChar(char *s, const char *set) {
  return const_cast<char *>(FindAnyChar(static_cast<const char *>(s), set));
}

int CountCharsNotInSet(const char *s, const char *set) {
  if (!s) return 0;
  // With no set nothing can stop the count, so the whole length is returned, although FindAnyChar
  // answers null for a null set.
  if (!set) return static_cast<int>(std::strlen(s));
  if (!g_doubleByte) return static_cast<int>(std::strcspn(s, set));
  const char *p = FindAnyChar(s, set);
  return static_cast<int>(p ? p - s : static_cast<std::ptrdiff_t>(std::strlen(s)));
}

int CountCharsInSet(const char *s, const char *set) {
  if (!s || !set) return 0;
  if (!g_doubleByte) return static_cast<int>(std::strspn(s, set));
  const char *p = s;
  while (*p && CharInSet(p, static_cast<int>(NextChar(p) - p), set)) p = NextChar(p);
  return static_cast<int>(p - s);
}

int FindLastAnyChar(const char *s, const char *set) {
  if (!s || !set) return -1;
  int found = -1;
  // Runs in both modes, since NextChar steps by one byte in single-byte mode. For a pair, the
  // offset is that of its first byte.
  for (const char *p = s; *p; p = NextChar(p))
    if (CharInSet(p, static_cast<int>(NextChar(p) - p), set)) found = static_cast<int>(p - s);
  return found;
}

const char *FindSubstring(const char *hay, const char *needle) {
  if (!hay || !needle) return nullptr;
  if (!*needle) return hay;
  if (!g_doubleByte) return std::strstr(hay, needle);
  std::size_t n = std::strlen(needle);
  // Trying only character starts prevents a match that begins on a trail byte; strncmp stops at
  // the end of hay, so a long needle reads no further.
  for (const char *p = hay; *p; p = NextChar(p))
    if (std::strncmp(p, needle, n) == 0) return p;
  return nullptr;
}
char *FindSubstring(char *hay, const char *needle) {
  return const_cast<char *>(FindSubstring(static_cast<const char *>(hay), needle));
}

namespace {
// The resting place of the tokenizer: once a text is used up, a further call with null s reads
// this empty text instead of the caller's buffer.
char g_tokenEmpty[1] = {0};
char *g_tokenPos = g_tokenEmpty;
}  // namespace

// One position serves the whole process, so starting a second text abandons the first, and the
// text must stay alive and unmoved between calls.
char *TokenizeString(char *s, const char *delimiters) {
  char *p = s ? s : g_tokenPos;
  if (!p || !delimiters) {
    g_tokenPos = g_tokenEmpty;
    return nullptr;
  }
  // Leading delimiters are skipped as a run, so there are no empty tokens: "a,,b" gives "a" and
  // then "b".
  p += CountCharsInSet(p, delimiters);
  if (!*p) {
    g_tokenEmpty[0] = 0;
    g_tokenPos = g_tokenEmpty;
    return nullptr;
  }
  char *token = p;
  char *delim = FindAnyChar(p, delimiters);
  if (!delim) {
    g_tokenPos = p + std::strlen(p);
  } else {
    char *after = NextChar(delim);
    // Clears both bytes of a double-byte delimiter; scanning resumes after them.
    for (char *q = delim; q < after; ++q) *q = 0;
    g_tokenPos = after;
  }
  return token;
}

char *ReverseString(char *s) {
  if (!s) return s;
  std::size_t n = std::strlen(s);
  if (!g_doubleByte && Utf8Strings()) {
    // Whole characters, each with its marks, in the opposite order.
    std::string reversed(n, '\0');
    // The copy is filled from its end towards its front. The widths add up to n because
    // WholeCharLength never reaches past the terminator.
    std::size_t end = n;
    for (const char *p = s; *p;) {
      const std::size_t w = static_cast<std::size_t>(WholeCharLength(p));
      end -= w;
      std::memcpy(&reversed[end], p, w);
      p += w;
    }
    std::memcpy(s, reversed.data(), n);
    return s;
  }
  // For A followed by the pair L T, the swap gives A T L and the full reversal below gives L T A.
  if (g_doubleByte) {
    // Swap each double-byte pair first, so the whole reversal restores its order.
    for (char *p = s; *p;) {
      char *next = NextChar(p);
      if (next - p == 2) {
        char t = p[0];
        p[0] = p[1];
        p[1] = t;
      }
      p = next;
    }
  }
  // n is tested because n - 1 would wrap round for an empty text.
  for (std::size_t i = 0, j = n ? n - 1 : 0; n && i < j; ++i, --j) {
    char t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  return s;
}

// --- Copy -----------------------------------------------------------------------------

namespace {
bool IsUtf8Continuation(char c) { return (U8(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t CharBoundaryLength(const char *text, std::size_t length, std::size_t size) {
  if (!text || size == 0) return 0;
  // One byte is kept for the terminator: a length of 10 with size 5 gives 4.
  std::size_t len = length > size - 1 ? size - 1 : length;
  if (g_doubleByte) {
    // Walk by character so the lead-byte test is made at character starts only: a trail
    // byte can look like a lead byte.
    std::size_t i = 0;
    while (i < len) {
      if (g_leadBytes[U8(text[i])]) {
        if (i + 1 >= len) break;  // the trail byte would not fit (or there is none)
        i += 2;
      } else {
        ++i;
      }
    }
    return i;
  }
  // Only text that is UTF-8 as a whole is cut as UTF-8 (checked only when the cut falls
  // on a continuation byte, so a copy that fits pays nothing).
  if (len < length && IsUtf8Continuation(text[len]) && Utf8TextKind(text, length) == 1)
    while (len > 0 && IsUtf8Continuation(text[len])) --len;
  // For 61 C3 A9 with size 3, len starts at 2, where A9 is a continuation byte; it drops to 1, so
  // the copy is just "a" and not half a sequence.
  return len;
}

// The zero fill reaches the end of size, so size must not exceed the real buffer. memmove lets src
// and dst overlap, and a null src gives an all-zero buffer.
char *strcpyn(char *dst, const char *src, std::size_t size) {
  if (!dst || size == 0) return dst;
  const std::size_t len = CharBoundaryLength(src, src ? std::strlen(src) : 0, size);
  if (len) std::memmove(dst, src, len);
  std::memset(dst + len, 0, size - len);
  return dst;
}

// Bytes after the terminator keep their old contents, so the buffer should not be compared or
// stored as a whole.
char *strcpyt(char *dst, const char *src, std::size_t size) {
  if (!dst || size == 0) return dst;
  const std::size_t len = CharBoundaryLength(src, src ? std::strlen(src) : 0, size);
  if (len) std::memmove(dst, src, len);
  dst[len] = 0;
  return dst;
}

// --- Case and classes ------------------------------------------------------------------

int CharToUpper(int c) { return CodePageTablesForByte(static_cast<unsigned char>(c)).upper[c & 0xff]; }

// Only the low byte of c counts, so a negative plain char indexes the table correctly.
int CharToLower(int c) { return CodePageTablesForByte(static_cast<unsigned char>(c)).lower[c & 0xff]; }

char *StringToUpper(char *s) {
  if (!s) return s;
  if (!g_doubleByte && Utf8Strings()) {
    ChangeUtf8Case(s, true);
    return s;
  }
  for (char *p = s; *p;) {
    char *n = NextChar(p);
    // Pairs are skipped: changing the case of a trail byte would turn the pair into another
    // character.
    if (n - p == 1) *p = static_cast<char>(CodePageTablesForByte(U8(*p)).upper[U8(*p)]);
    p = n;
  }
  return s;
}

char *StringToLower(char *s) {
  if (!s) return s;
  if (!g_doubleByte && Utf8Strings()) {
    ChangeUtf8Case(s, false);
    return s;
  }
  for (char *p = s; *p;) {
    char *n = NextChar(p);
    if (n - p == 1) *p = static_cast<char>(CodePageTablesForByte(U8(*p)).lower[U8(*p)]);
    p = n;
  }
  return s;
}

bool IsUpperChar(int c) { return CodePageTablesForByte(static_cast<unsigned char>(c)).flags[c & 0xff] & kCharUpper; }
bool IsLowerChar(int c) { return CodePageTablesForByte(static_cast<unsigned char>(c)).flags[c & 0xff] & kCharLower; }
bool IsLetterChar(int c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (KatakanaLetters() && b >= 0xA1 && b <= 0xDF) return true;
  return CodePageTablesForByte(b).flags[b] & kCharLetter;
}
bool IsLetterOrDigitChar(int c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (KatakanaLetters() && b >= 0xA1 && b <= 0xDF) return true;
  return CodePageTablesForByte(b).flags[b] & (kCharLetter | kCharDigit);
}
bool IsPrintableChar(int c) { return Printable(static_cast<unsigned char>(c)); }

// --- Trimming and replacing ------------------------------------------------------------

int TrimLeadingSpace(char *s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n] && BlankOrUnprintable(U8(s[n]))) ++n;
  // The + 1 moves the terminator along with the text.
  if (n) std::memmove(s, s + n, std::strlen(s + n) + 1);
  return static_cast<int>(n);
}

int TrimLeadingBlanks(char *s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n] == ' ') ++n;
  if (n) std::memmove(s, s + n, std::strlen(s + n) + 1);
  return static_cast<int>(n);
}

int TrimTrailingSpace(char *s) {
  if (!s) return 0;
  char *end = s;  // just past the last character that stays
  for (char *p = s; *p;) {
    char *n = NextChar(p);
    // A pair always counts as text, even if its trail byte alone would look blank. For "a b  " end
    // finishes after b, giving 3, and the inner space stays.
    if (n - p > 1 || !BlankOrUnprintable(U8(*p))) end = n;
    p = n;
  }
  *end = 0;
  return static_cast<int>(end - s);
}

void ReplaceAnyChar(char *s, const char *set, char c) {
  if (!s || !set) return;
  for (char *p = s; *p;) {
    char *n = NextChar(p);
    // A pair found in the set becomes two copies of c, so the length in bytes does not change.
    if (CharInSet(p, static_cast<int>(n - p), set))
      for (char *q = p; q < n; ++q) *q = c;
    p = n;
  }
}

void ReplaceUnprintable(char *s) {
  if (!s) return;
  for (char *p = s; *p;) {
    char *n = NextChar(p);
    if (n - p == 1 && !Printable(U8(*p))) *p = ' ';
    p = n;
  }
}

void ReverseBytes(void *p, int n) {
  if (!p || n < 2) return;
  auto *b = static_cast<unsigned char *>(p);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = b[i];
    b[i] = b[j];
    b[j] = t;
  }
}

// --- Quoting ----------------------------------------------------------------------------

char *QuoteTextWith(char *dst, const char *src, const char *quote, std::size_t size) {
  if (!dst || size == 0) return dst;
  if (!src) src = "";
  if (!quote) quote = "\"";
  if (!*quote) return strcpyn(dst, src, size);
  // Two quotes and the terminator need three bytes; with less room the result is empty rather than
  // a lone quote.
  if (size < 3) {
    dst[0] = 0;
    return dst;
  }
  char q = quote[0];
  std::size_t room = size - 3;  // content bytes between the quotes
  // Built into a scratch block first so that dst may equal src.
  char local[516];
  char *work = size <= sizeof local ? local : static_cast<char *>(std::malloc(size));
  // If no scratch block can be had, the result is an empty text, which the caller cannot tell from
  // too small a size.
  if (!work) {
    dst[0] = 0;
    return dst;
  }
  std::size_t w = 0;
  work[w++] = q;
  for (const char *p = src; *p;) {
    const char *n = NextChar(p);
    std::size_t len = static_cast<std::size_t>(n - p);
    // A trail byte with the quote's value is part of its pair and must not be doubled.
    bool doubled = len == 1 && *p == q;
    std::size_t need = doubled ? 2 : len;
    // w - 1 leaves out the opening quote. With size 8, room is 5: ab"cd uses 2 bytes for ab, 4
    // with the doubled quote and 5 with c, and d is dropped. The closing quote always fits, and a
    // doubled quote is never halved.
    if (w - 1 + need > room) break;
    for (std::size_t i = 0; i < len; ++i) work[w++] = p[i];
    if (doubled) work[w++] = q;
    p = n;
  }
  work[w++] = q;
  work[w++] = 0;
  // Only the text and its terminator are written; the rest of dst is not zeroed, unlike the
  // strcpyn path for an empty quote.
  std::memcpy(dst, work, w);
  if (work != local) std::free(work);
  return dst;
}

char *QuoteText(char *dst, const char *src, std::size_t size) {
  return QuoteTextWith(dst, src, "\"", size);
}

char *UnquoteText(char *dst, const char *src, const char *quote, std::size_t size) {
  if (!dst || size == 0) return dst;
  if (!src) src = "";
  if (!quote) quote = "\"";
  char q = quote[0];
  if (!q || src[0] != q) return strcpyn(dst, src, size);
  // Reading never falls behind writing, so dst may equal src.
  std::size_t w = 0;
  const char *p = src + 1;
  while (*p) {
    const char *n = NextChar(p);
    std::size_t len = static_cast<std::size_t>(n - p);
    if (len == 1 && *p == q) {
      // A single quote ends the text and whatever follows is dropped: "a""b"x gives a"b. Without a
      // closing quote the copy runs to the terminator.
      if (p[1] != q) break;
      n = p + 2;  // a doubled quote gives one
    }
    // Stops before a character that would not fit whole, keeping a byte for the terminator.
    if (w + len > size - 1) break;
    // len is still 1 for a doubled quote although n moved two bytes, so just one quote is copied.
    for (std::size_t i = 0; i < len; ++i) dst[w++] = p[i];
    p = n;
  }
  dst[w] = 0;
  return dst;
}

}  // namespace cv

// Comparisons of system text: the locale order of the code page (through the collation
// library), case-insensitive forms and the bounded variants.
#include <unicode/ucol.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "foundation/mbstring.h"
#include "platform/collation/collation_library.h"
#include "foundation/string_codepage.h"

namespace cv {

namespace {

struct Collators {
  UCollator *caseSensitive = nullptr;
  UCollator *noCase = nullptr;
  bool tried = false;
  ~Collators() {
    if (caseSensitive) Collation().close(caseSensitive);
    if (noCase) Collation().close(noCase);
  }
};

Collators &GetCollators() {
  static Collators c;
  if (!c.tried) {
    c.tried = true;
    // Without the collation library texts compare by their bytes (Collate).
    if (!CollationReady()) return c;
    const CollationFunctions &icu = Collation();
    UErrorCode err = U_ZERO_ERROR;
    c.caseSensitive = icu.open("", &err);
    if (U_FAILURE(err)) c.caseSensitive = nullptr;
    err = U_ZERO_ERROR;
    c.noCase = icu.open("", &err);
    if (U_FAILURE(err)) {
      c.noCase = nullptr;
    } else {
      icu.setStrength(c.noCase, UCOL_SECONDARY);
    }
  }
  return c;
}

bool IsAscii(const char *s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The locale order (the root collation) of texts of ASCII characters alone, without the
// collation library: its data costs a process tens of megabytes of mappings and the
// first comparison a good part of a millisecond, and most texts are ASCII. Each character
// has a primary weight (letters one weight whatever their case; 0 for the controls the
// order ignores); texts compare by their weights first, then by the case of their letters
// (small before capital) unless the comparison ignores case.
constexpr char kAsciiPrimaryOrder[] =
    "\t\n\v\f\r _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789";

struct AsciiWeights {
  std::uint8_t primary[128] = {};
  constexpr AsciiWeights() {
    int w = 1;
    for (const char *p = kAsciiPrimaryOrder; *p; ++p) primary[static_cast<unsigned char>(*p)] = static_cast<std::uint8_t>(w++);
    for (int c = 'a'; c <= 'z'; ++c) primary[c] = primary[c - 'a' + 'A'] = static_cast<std::uint8_t>(w++);
  }
};
constexpr AsciiWeights kAscii;

// The next character of s with a primary weight (its weight), or 0 at the end.
int NextWeighted(const unsigned char *&s, unsigned char *c) {
  for (; *s; ++s) {
    const int w = kAscii.primary[*s];
    if (w) {
      *c = *s++;
      return w;
    }
  }
  return 0;
}

int CollateAscii(const char *a, const char *b, bool noCase) {
  const auto *p = reinterpret_cast<const unsigned char *>(a);
  const auto *q = reinterpret_cast<const unsigned char *>(b);
  int caseOrder = 0;  // the first difference of letter case, decided when the weights agree
  for (;;) {
    unsigned char ca = 0, cb = 0;
    const int wa = NextWeighted(p, &ca), wb = NextWeighted(q, &cb);
    if (wa != wb) return wa < wb ? -1 : 1;
    if (!wa) break;
    if (!caseOrder && ca != cb) {
      const bool upperA = ca >= 'A' && ca <= 'Z', upperB = cb >= 'A' && cb <= 'Z';
      if (upperA != upperB) caseOrder = upperA ? 1 : -1;
    }
  }
  return noCase ? 0 : caseOrder;
}

// Collates two system texts; falls back to byte order when text cannot be decoded.
int Collate(UCollator *coll, const char *a, const char *b, bool noCase) {
  int la = static_cast<int>(std::strlen(a));
  int lb = static_cast<int>(std::strlen(b));
  if (!coll) return Sign(noCase ? strcasecmp(a, b) : std::strcmp(a, b));
  UChar localA[256], localB[256];
  UChar *ua = localA, *ub = localB;
  // A double-byte character decodes to one UTF-16 unit, so la units suffice.
  if (la > 256) ua = static_cast<UChar *>(std::malloc(sizeof(UChar) * static_cast<std::size_t>(la)));
  if (lb > 256) ub = static_cast<UChar *>(std::malloc(sizeof(UChar) * static_cast<std::size_t>(lb)));
  int result;
  int na = ua ? DecodeSystemText(a, la, ua, la > 256 ? la : 256) : -1;
  int nb = ub ? DecodeSystemText(b, lb, ub, lb > 256 ? lb : 256) : -1;
  if (na < 0 || nb < 0) {
    result = Sign(noCase ? strcasecmp(a, b) : std::strcmp(a, b));
  } else {
    UCollationResult r = Collation().strcoll(coll, ua, na, ub, nb);
    result = r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  if (ua != localA) std::free(ua);
  if (ub != localB) std::free(ub);
  return result;
}

// Bounded copy of the first n bytes, lower-cased, into local or an allocated block.
char *LowerCopy(const char *s, int n, char *local, std::size_t localSize) {
  std::size_t size = static_cast<std::size_t>(n) + 1;
  char *buf = size <= localSize ? local : static_cast<char *>(std::malloc(size));
  if (!buf) return nullptr;
  strcpyn(buf, s, size);
  return StringToLower(buf);
}

// Byte order of the texts with single-byte characters lower-cased.
int CompareFolded(const char *a, const char *b) {
  const char *p = a, *q = b;
  while (*p && *q) {
    const char *np = NextChar(p), *nq = NextChar(q);
    int ca, cb;
    if (np - p == 1 && nq - q == 1) {
      ca = CharToLower(static_cast<unsigned char>(*p));
      cb = CharToLower(static_cast<unsigned char>(*q));
      if (ca != cb) return ca < cb ? -1 : 1;
    } else {
      std::size_t la = static_cast<std::size_t>(np - p), lb = static_cast<std::size_t>(nq - q);
      int c = std::memcmp(p, q, la < lb ? la : lb);
      if (c) return c < 0 ? -1 : 1;
      if (la != lb) return la < lb ? -1 : 1;
    }
    p = np;
    q = nq;
  }
  if (*p) return 1;
  if (*q) return -1;
  return 0;
}

}  // namespace

int CompareStrings(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  int r = IsAscii(a) && IsAscii(b) ? CollateAscii(a, b, false) : Collate(GetCollators().caseSensitive, a, b, false);
  // Texts the locale order sees as equal but that differ keep a stable order.
  if (r == 0) r = Sign(std::strcmp(a, b));
  return r;
}

int CompareNoCase(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  int r;
  if (IsAscii(a) && IsAscii(b)) {
    if (strcasecmp(a, b) == 0) return 0;
    r = CollateAscii(a, b, true);
  } else {
    r = Collate(GetCollators().noCase, a, b, true);
  }
  // The locale order ignores some characters (controls, for one); texts that differ in
  // more than letter case keep a stable order, so equality stays equality of characters.
  if (r == 0) r = CompareFolded(a, b);
  return r;
}

int CompareNoCaseN(const char *a, const char *b, int n) {
  if (!a) a = "";
  if (!b) b = "";
  if (n <= 0) return 0;
  char la[257], lb[257];
  char *ca = LowerCopy(a, n, la, sizeof la);
  char *cb = LowerCopy(b, n, lb, sizeof lb);
  int r;
  if (!ca || !cb) r = Sign(strncasecmp(a, b, static_cast<std::size_t>(n)));
  else r = CompareStrings(ca, cb);
  if (ca && ca != la) std::free(ca);
  if (cb && cb != lb) std::free(cb);
  return r;
}

int StringsEqual(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  return std::strcmp(a, b) == 0;
}

int StringsEqualNoCase(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  if (IsAscii(a) && IsAscii(b)) return strcasecmp(a, b) == 0;
  return CompareNoCase(a, b) == 0;
}

int StringsEqualN(const char *a, const char *b, int n) {
  if (!a) a = "";
  if (!b) b = "";
  if (n <= 0) return 1;
  return std::strncmp(a, b, static_cast<std::size_t>(n)) == 0;
}

int StringsEqualNoCaseN(const char *a, const char *b, int n) {
  if (!a) a = "";
  if (!b) b = "";
  if (n <= 0) return 1;
  char la[257], lb[257];
  std::size_t size = static_cast<std::size_t>(n) + 1;
  char *ca = size <= sizeof la ? la : static_cast<char *>(std::malloc(size));
  char *cb = size <= sizeof lb ? lb : static_cast<char *>(std::malloc(size));
  int r;
  if (!ca || !cb) {
    r = strncasecmp(a, b, static_cast<std::size_t>(n)) == 0;
  } else {
    strcpyn(ca, a, size);
    strcpyn(cb, b, size);
    r = StringsEqualNoCase(ca, cb);
  }
  if (ca && ca != la) std::free(ca);
  if (cb && cb != lb) std::free(cb);
  return r;
}

int EqualsNoCaseLen(const char *text, const char *word, int n) {
  if (!text || !word || n < 0) return 0;
  if (std::strlen(text) != static_cast<std::size_t>(n)) return 0;
  return StringsEqualNoCase(text, word);
}

int ContainsTextNoCase(const char *hay, const char *needle) {
  if (!hay || !needle) return 0;
  std::size_t lh = std::strlen(hay) + 1, ln = std::strlen(needle) + 1;
  char *h = static_cast<char *>(std::malloc(lh));
  char *n = static_cast<char *>(std::malloc(ln));
  int r = 0;
  if (h && n) {
    std::memcpy(h, hay, lh);
    std::memcpy(n, needle, ln);
    StringToUpper(h);
    StringToUpper(n);
    r = FindSubstring(h, n) != nullptr;
  }
  std::free(h);
  std::free(n);
  return r;
}

}  // namespace cv

// Case mapping, character classes and decoding of the code page the string functions
// work in, built once per code page from the conversion library's tables.
#include "foundation/string_codepage.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/mbstring.h"
#include "platform/unicode/unicode_library.h"

namespace cv {

namespace {

// Keeps one set of character tables for the current code page and a process-wide cache of
// converters, both made when first needed. SetStringCodePage either notes an ASCII-compatible page
// as pending or builds its tables at once. EnsureTables later turns the pending page, or 1252 when
// there is none, into the current tables. DecodeSystemText reads those tables for single-byte text
// and goes through the cached converter for the rest.
struct ConverterCache {
  std::map<int, UConverter *> open;
  ~ConverterCache() {
    for (auto &kv : open)
      if (kv.second) Unicode().ucnv_close(kv.second);
  }
};
ConverterCache &Converters() {
  static ConverterCache cache;
  return cache;
}

// A page without a special name, or whose special name fails to open, goes through the numbered
// patterns: 932 is tried as windows-932, then cp932, then ibm-932.
UConverter *OpenByNumber(int codePage) {
  // Names the conversion library knows these pages by, tried in order.
  const char *special = nullptr;
  switch (codePage) {
    case 28591: special = "ISO-8859-1"; break;
    case 20932: special = "EUC-JP"; break;
    case 65001: special = "UTF-8"; break;
    default: break;
  }
  char name[32];
  UErrorCode err = U_ZERO_ERROR;
  if (special) {
    UConverter *c = Unicode().ucnv_open(special, &err);
    if (U_SUCCESS(err)) return c;
  }
  for (const char *pattern : {"windows-%d", "cp%d", "ibm-%d"}) {
    std::snprintf(name, sizeof name, pattern, codePage);
    // ICU calls do nothing when handed an error code that already holds a failure, so it is
    // cleared before each attempt.
    err = U_ZERO_ERROR;
    UConverter *c = Unicode().ucnv_open(name, &err);
    if (U_SUCCESS(err) && c) return c;
  }
  return nullptr;
}

CodePageTables g_tables;
bool g_tablesBuilt = false;
bool g_katakana = false;
// A page chosen before the tables were first wanted: built when they are (0: none).
int g_pendingCodePage = 0;

// The target is written before the last failure exit, so on false its contents must not be used.
bool BuildTables(int codePage, CodePageTables *t) {
  UConverter *cnv = CodePageConverter(codePage);
  if (!cnv) return false;
  t->codePage = codePage;
  unsigned char lead[256] = {0};
  bool anyLead = false;
  if (Unicode().ucnv_getMaxCharSize(cnv) > 1) {
    UBool starters[256];
    UErrorCode err = U_ZERO_ERROR;
    Unicode().ucnv_getStarters(cnv, starters, &err);
    if (U_SUCCESS(err))
      for (int i = 0; i < 256; ++i)
        if (starters[i] && i >= 0x80) {
          // Only bytes that start two-byte characters count as lead bytes.
          lead[i] = 1;
          anyLead = true;
        }
  }
  t->singleByte = !anyLead;
  UErrorCode err = U_ZERO_ERROR;
  // The callbacks are changed on a clone because the cached converter is shared with
  // DecodeSystemText, which would otherwise start failing on unmapped bytes.
  UConverter *work = Unicode().ucnv_clone(cnv, &err);
  if (U_FAILURE(err) || !work) return false;
  err = U_ZERO_ERROR;
  // With the stop callbacks an unmapped character is reported as an error. The default would put
  // in a substitute character, which would pass for a real mapping in the tables.
  Unicode().ucnv_setToUCallBack(work, Unicode().UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  err = U_ZERO_ERROR;
  Unicode().ucnv_setFromUCallBack(work, Unicode().UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  for (int b = 0; b < 256; ++b) {
    t->upper[b] = t->lower[b] = static_cast<unsigned char>(b);
    t->flags[b] = 0;
    t->toUnicode[b] = 0xFFFF;
    // The zero byte and lead bytes keep the defaults just set: they map to themselves, have no
    // class and carry 0xFFFF.
    if (b == 0 || lead[b]) continue;
    char in[1] = {static_cast<char>(b)};
    UChar u[4];
    err = U_ZERO_ERROR;
    Unicode().ucnv_resetToUnicode(work);
    int n = Unicode().ucnv_toUChars(work, u, 4, in, 1, &err);
    if (U_FAILURE(err) || n != 1) continue;
    UChar32 c = u[0];
    t->toUnicode[b] = u[0];
    if (Unicode().u_isupper(c)) t->flags[b] |= kCharUpper;
    if (Unicode().u_islower(c)) t->flags[b] |= kCharLower;
    if (Unicode().u_isalpha(c)) t->flags[b] |= kCharLetter;
    if (Unicode().u_isdigit(c)) t->flags[b] |= kCharDigit;
    for (int dir = 0; dir < 2; ++dir) {
      UChar32 m = dir == 0 ? Unicode().u_toupper(c) : Unicode().u_tolower(c);
      if (m == c || m > 0xFFFF) continue;
      UChar mu[1] = {static_cast<UChar>(m)};
      char out[4];
      err = U_ZERO_ERROR;
      Unicode().ucnv_resetFromUnicode(work);
      int k = Unicode().ucnv_fromUChars(work, out, 4, mu, 1, &err);
      // A case partner counts only if it is one whole byte of the same page. In 1252, 0xFF gets
      // the capital 0x9F, while 0xB5, whose capital U+039C is not in the page, stays its own
      // capital.
      if (U_SUCCESS(err) && k == 1 && !lead[static_cast<unsigned char>(out[0])]) {
        if (dir == 0) t->upper[b] = static_cast<unsigned char>(out[0]);
        else t->lower[b] = static_cast<unsigned char>(out[0]);
      }
    }
  }
  Unicode().ucnv_close(work);
  return true;
}

void EnsureTables() {
  if (g_tablesBuilt) return;
  const int wanted = g_pendingCodePage ? g_pendingCodePage : 1252;
  // The pending page is used up here, whether or not its tables can be built.
  g_pendingCodePage = 0;
  if (!BuildTables(wanted, &g_tables)) {
    // Without conversion data: plain ASCII rules.
    g_tables.codePage = 1252;
    g_tables.singleByte = true;
    for (int b = 0; b < 256; ++b) {
      g_tables.upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      g_tables.lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
      g_tables.flags[b] = static_cast<unsigned char>(
          (b >= 'A' && b <= 'Z' ? kCharUpper | kCharLetter : 0) |
          (b >= 'a' && b <= 'z' ? kCharLower | kCharLetter : 0) |
          (b >= '0' && b <= '9' ? kCharDigit : 0));
      g_tables.toUnicode[b] = static_cast<UChar>(b < 128 ? b : 0xFFFF);
    }
  }
  // Set after the ASCII fallback too, so a failed build is not repeated on each call.
  g_tablesBuilt = true;
}

}  // namespace

bool AsciiCodePage(int codePage) {
  return (codePage >= 1250 && codePage <= 1258) || codePage == 28591 || codePage == 65001;
}

int OpenCodePageConverterCount() {
  int n = 0;
  for (const auto &kv : Converters().open) n += kv.second ? 1 : 0;
  return n;
}

UConverter *CodePageConverter(int codePage) {
  if (codePage <= 0) return nullptr;
  auto &cache = Converters().open;
  auto it = cache.find(codePage);
  if (it != cache.end()) return it->second;
  UConverter *c = OpenByNumber(codePage);
  // A failure is cached as null as well, so the names are not tried again until
  // CloseCodePageConverters empties the cache.
  cache[codePage] = c;
  return c;
}

// Drops the pending page too, so unless another page is set first the next use builds 1252.
void ForgetCodePageTables() {
  g_tablesBuilt = false;
  g_pendingCodePage = 0;
}

void CloseCodePageConverters() {
  auto &cache = Converters().open;
  for (auto &kv : cache)
    if (kv.second) Unicode().ucnv_close(kv.second);
  // Emptying the map keeps the cache's destructor from closing the same converters again at exit,
  // and lets later lookups reopen them.
  cache.clear();
}

const CodePageTables &CurrentCodePageTables() {
  EnsureTables();
  return g_tables;
}

const CodePageTables &CodePageTablesForByte(unsigned char b) {
  // Below 0x80 the pages that agree with ASCII there answer as ASCII does: case and
  // classes of ASCII text need no tables from the conversion library.
  if (b < 0x80 && !g_tablesBuilt && (!g_pendingCodePage || AsciiCodePage(g_pendingCodePage))) {
    static const CodePageTables ascii = [] {
      CodePageTables t{};
      t.codePage = 0;
      t.singleByte = true;
      for (int c = 0; c < 256; ++c) {
        t.upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        t.lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        t.flags[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z' ? kCharUpper | kCharLetter : 0) |
                                                (c >= 'a' && c <= 'z' ? kCharLower | kCharLetter : 0) |
                                                (c >= '0' && c <= '9' ? kCharDigit : 0));
        t.toUnicode[c] = static_cast<UChar>(c < 0x80 ? c : 0xFFFF);
      }
      return t;
    }();
    return ascii;
  }
  return CurrentCodePageTables();
}

bool KatakanaLetters() { return g_katakana; }
void SetKatakanaLetters(bool on) { g_katakana = on; }

int SetStringCodePage(int codePage) {
  // Answers 1 without checking that a converter exists, since nothing is opened yet. A later call
  // before the tables are built simply replaces the pending page.
  if (!g_tablesBuilt && AsciiCodePage(codePage)) {
    // Nothing reads the tables yet: the conversion library is opened for them only
    // when something does (a plain run of statements in ASCII never needs it).
    g_pendingCodePage = codePage;
    return 1;
  }
  // For other pages the current tables are built first, so that a page is in force if the new one
  // fails.
  EnsureTables();
  if (codePage == g_tables.codePage) return 1;
  // Built in a local copy and assigned only on success: a failed switch returns 0 and leaves the
  // current page working.
  CodePageTables t;
  if (!BuildTables(codePage, &t)) return 0;
  g_tables = t;
  return 1;
}

int StringCodePage() {
  // Asking for the number forces the build, so from then on SetStringCodePage no longer defers a
  // change of page.
  EnsureTables();
  return g_tables.codePage;
}

int DecodeSystemText(const char *text, int length, UChar *out, int cap) {
  EnsureTables();
  if (!text) return 0;
  if (g_tables.singleByte && !IsDoubleByteMode()) {
    if (length > cap) return -1;
    for (int i = 0; i < length; ++i) {
      UChar u = g_tables.toUnicode[static_cast<unsigned char>(text[i])];
      // The tables' 0xFFFF marker is turned into U+FFFD, the replacement character, so the output
      // keeps one unit per input byte.
      out[i] = u == 0xFFFF ? static_cast<UChar>(0xFFFD) : u;
    }
    return length;
  }
  UConverter *cnv = CodePageConverter(g_tables.codePage);
  if (!cnv) {
    if (length > cap) return -1;
    // Without a converter each byte is widened to the code point of the same number, so 0xE9
    // becomes U+00E9.
    for (int i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return length;
  }
  UErrorCode err = U_ZERO_ERROR;
  // The converter is shared between calls, so state left by an earlier text is cleared first.
  Unicode().ucnv_resetToUnicode(cnv);
  int n = Unicode().ucnv_toUChars(cnv, out, cap, text, length, &err);
  // A text that fills the buffer exactly only lacks its terminator, which callers do not need as
  // they get the length: 256 units with a cap of 256 return 256, while 257 return -1.
  if (err == U_BUFFER_OVERFLOW_ERROR || err == U_STRING_NOT_TERMINATED_WARNING) {
    return err == U_STRING_NOT_TERMINATED_WARNING ? n : -1;
  }
  if (U_FAILURE(err)) return -1;
  return n;
}

}  // namespace cv

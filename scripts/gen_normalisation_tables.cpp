// Writes the normalisation tables of the resource texts (platform/resources/texts/
// 10_strings.txt, between the "BEGIN/END generated normalisation tables" lines).
//
// One table per single-byte system character set: every byte folds to the upper-case
// form of its base letter (accents dropped) when that character exists in the same
// code page, else to itself. The default table (10000) folds ASCII letters only; the
// double-byte sets use it. Run through scripts/gen_normalisation_tables.sh.
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Set {
  int charset;
  int codePage;
  const char *name;
};

const Set kSets[] = {
    {10, 1252, "WindowsLatin1"},   {11, 1250, "WindowsLatin2"},  {12, 1256, "WindowsArabic"},
    {13, 1251, "WindowsCyrillic"}, {14, 1253, "WindowsGreek"},   {15, 1255, "WindowsHebrew"},
    {16, 1254, "WindowsTurkish"},  {54, 874, "WindowsThai"},     {55, 1257, "WindowsBalticRim"},
    {56, 1258, "WindowsVietnamese"},
};

bool Encode(UConverter *cnv, UChar32 c, unsigned char *out) {
  if (c > 0xFFFF) return false;
  UChar u[1] = {static_cast<UChar>(c)};
  char buf[4];
  UErrorCode err = U_ZERO_ERROR;
  ucnv_resetFromUnicode(cnv);
  int n = ucnv_fromUChars(cnv, buf, 4, u, 1, &err);
  if (U_FAILURE(err) || n != 1) return false;
  *out = static_cast<unsigned char>(buf[0]);
  return true;
}

std::vector<int> Fold(int codePage) {
  std::vector<int> map(256);
  for (int b = 0; b < 256; ++b) map[b] = b;
  if (codePage == 0) {
    for (int b = 'a'; b <= 'z'; ++b) map[b] = b - 32;
    return map;
  }
  char name[32];
  std::snprintf(name, sizeof name, "windows-%d", codePage);
  UErrorCode err = U_ZERO_ERROR;
  UConverter *cnv = ucnv_open(name, &err);
  if (U_FAILURE(err)) {
    std::fprintf(stderr, "no converter %s\n", name);
    std::exit(1);
  }
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  err = U_ZERO_ERROR;
  const UNormalizer2 *nfd = unorm2_getNFDInstance(&err);
  for (int b = 1; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    UChar u[4];
    err = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv);
    int n = ucnv_toUChars(cnv, u, 4, in, 1, &err);
    if (U_FAILURE(err) || n != 1) continue;
    UChar32 c = u[0];
    UChar dec[8];
    err = U_ZERO_ERROR;
    int dn = unorm2_normalize(nfd, u, 1, dec, 8, &err);
    UChar32 base = U_SUCCESS(err) && dn >= 1 ? dec[0] : c;
    unsigned char out;
    if (base != c && Encode(cnv, u_toupper(base), &out)) map[b] = out;
    else if (Encode(cnv, u_toupper(c), &out)) map[b] = out;
  }
  ucnv_close(cnv);
  // The Like wildcards stay themselves and nothing else may become one of them.
  for (int b = 1; b < 256; ++b)
    if ((map[b] == '%' || map[b] == '_') && b != map[b]) map[b] = b;
  return map;
}

// The table in the resource grammar: "@0xVV;" sets the current value, "0xBB;" maps a
// byte to it and moves on, "(0xBB;0xCC);" maps several bytes to one value.
std::string Grammar(const std::vector<int> &map) {
  std::string out;
  int cur = 1;
  char buf[16];
  for (int v = 1; v < 256; ++v) {
    std::vector<int> src;
    for (int b = 1; b < 256; ++b)
      if (map[b] == v) src.push_back(b);
    if (src.empty()) continue;
    if (v != cur) {
      std::snprintf(buf, sizeof buf, "@0x%02X;", v);
      out += buf;
      cur = v;
    }
    if (src.size() == 1) {
      std::snprintf(buf, sizeof buf, "0x%02X;", src[0]);
      out += buf;
    } else {
      out += "(";
      for (std::size_t i = 0; i < src.size(); ++i) {
        std::snprintf(buf, sizeof buf, i + 1 < src.size() ? "0x%02X;" : "0x%02X", src[i]);
        out += buf;
      }
      out += ");";
    }
    if (cur < 255) ++cur;
  }
  return out;
}

void Emit(unsigned firstId, const char *title, const std::vector<int> &map) {
  std::printf("# %s\n", title);
  std::string g = Grammar(map);
  unsigned id = firstId;
  std::size_t pos = 0;
  while (pos < g.size()) {
    std::size_t len = 400;
    if (pos + len >= g.size()) {
      len = g.size() - pos;
    } else {
      std::size_t semi = g.rfind(';', pos + len);
      if (semi != std::string::npos && semi > pos) len = semi + 1 - pos;
    }
    std::printf("%u %s\n", id++, g.substr(pos, len).c_str());
    pos += len;
  }
  std::printf("%u \\s\n", id);  // a text that begins with a blank ends the table
}

}  // namespace

int main() {
  std::printf("# BEGIN generated normalisation tables (scripts/gen_normalisation_tables.sh)\n");
  Emit(10000, "Default table: ASCII letters fold to capitals (used by the double-byte sets)",
       Fold(0));
  for (const Set &s : kSets) {
    std::string title = std::string(s.name) + ": case and accents fold to the capital base letter";
    Emit(static_cast<unsigned>(s.charset + 100) * 100, title.c_str(), Fold(s.codePage));
  }
  std::printf("# END generated normalisation tables\n");
  return 0;
}

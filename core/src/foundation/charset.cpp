// Character sets: the set table, the system and OEM sets of this machine, conversions
// between sets and to and from UTF-8, and line terminators.
#include "foundation/charset.h"

#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/ustring.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/unicode/unicode_library.h"
#include "foundation/res_string.h"
#include "foundation/string_codepage.h"

namespace cv {

const CharsetRow CharsetTable[kCharsetCount] = {
    {"Neutral", 0, '_', "\r\n", kCodePageSystemAnsi},
    {"ISO8859_1", 0, '_', "\n", 28591},
    {"ISO8859_2", 0, '_', "\n", 28592},
    {"ISO8859_3", 0, '_', "\n", 28593},
    {"ISO8859_4", 0, '_', "\n", 28594},
    {"ISO8859_5", 0, '_', "\n", 28595},
    {"ISO8859_6", 0, '_', "\n", 28596},
    {"ISO8859_7", 0, '_', "\n", 28597},
    {"ISO8859_8", 0, '_', "\n", 28598},
    {"ISO8859_9", 0, '_', "\n", 28599},
    {"WindowsLatin1", 0, '_', "\r\n", 1252},
    {"WindowsLatin2", 0, '_', "\r\n", 1250},
    {"WindowsArabic", 0, '_', "\r\n", 1256},
    {"WindowsCyrillic", 0, '_', "\r\n", 1251},
    {"WindowsGreek", 0, '_', "\r\n", 1253},
    {"WindowsHebrew", 0, '_', "\r\n", 1255},
    {"WindowsTurkish", 0, '_', "\r\n", 1254},
    {"WindowsTradChinese", 1, '_', "\r\n", 950},
    {"WindowsSimpChinese", 1, '_', "\r\n", 936},
    {"WindowsJapanese", 1, '_', "\r\n", 932},
    {"WindowsKorean", 1, '_', "\r\n", 949},
    {"MacRoman", 0, '_', "\r", 10000},
    {"MacArabic", 0, '_', "\r", 10004},
    {"MacGreek", 0, '_', "\r", 10006},
    {"MacHebrew", 0, '_', "\r", 10005},
    {"MacCentralEuropean", 0, '_', "\r", 10029},
    {"MacCroatian", 0, '_', "\r", 10082},
    {"MacCyrillic", 0, '_', "\r", 10007},
    {"MacIcelandic", 0, '_', "\r", 10079},
    {"MacThai", 0, '_', "\r", 10021},
    {"MacTurkish", 0, '_', "\r", 10081},
    {"MacTradChinese", 1, '_', "\r", 10002},
    {"MacJapanese", 1, '_', "\r", 10001},
    {"MacKorean", 1, '_', "\r", 10003},
    {"CodePage437", 0, '_', "\r\n", kCodePageSystemOem},
    {"CodePage850", 0, '_', "\r\n", 850},
    {"CodePage852", 0, '_', "\r\n", 852},
    {"CodePage857", 0, '_', "\r\n", 857},
    {"CodePage860", 0, '_', "\r\n", 860},
    {"CodePage861", 0, '_', "\r\n", 861},
    {"CodePage863", 0, '_', "\r\n", 863},
    {"CodePage865", 0, '_', "\r\n", 865},
    {"CodePage855", 0, '_', "\r\n", 855},
    {"CodePage864", 0, '_', "\r\n", 864},
    {"CodePage869", 0, '_', "\r\n", 869},
    {"LICS", 0, '_', "\r\n", kCodePageNone},
    {"LMBCS", 1, '_', "\r\n", kCodePageNone},
    {"LMBCS1", 0, '_', "\r\n", kCodePageNone},
    {"LMBCS2", 0, '_', "\r\n", kCodePageNone},
    {"MacSimpChinese", 1, '_', "\r", 10008},
    {"?PackedEUCTradChinese", 1, '_', "\n", kCodePageNone},
    {"?PackedEUCSimpChinese", 1, '_', "\n", kCodePageNone},
    {"PackedEUCJapanese", 1, '_', "\n", 20932},
    {"?PackedEUCKorean", 1, '_', "\n", kCodePageNone},
    {"WindowsThai", 0, '_', "\r\n", 874},
    {"WindowsBalticRim", 0, '_', "\r\n", 1257},
    {"WindowsVietnamese", 0, '_', "\r\n", 1258},
};

namespace {

int g_systemCharset = kCharsetWindowsLatin1;
int g_oemCharset = kCharsetCodePage437;
int g_ansiCodePage = 1252;
int g_oemCodePage = 437;

// The process's UTF-16 work buffer of the conversions, grown as needed.
UChar *g_wide = nullptr;
std::size_t g_wideCap = 0;

bool GrowWide(std::size_t n) {
  if (n <= g_wideCap) return true;
  std::size_t cap = n < 256 ? 256 : n;
  void *p = std::realloc(g_wide, cap * sizeof(UChar));
  if (!p) return false;
  g_wide = static_cast<UChar *>(p);
  g_wideCap = cap;
  return true;
}

// A converter of the set's code page with the set's substitute character, best-fit
// mappings off. Owned by the cache; the substitute is set on every use.
UConverter *SetConverter(int id) {
  int cp = CharsetCodePage(id);
  if (cp == kCodePageNone) return nullptr;
  UConverter *cnv = CodePageConverter(cp);
  if (!cnv) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  char sub = id >= 0 && id < kCharsetCount ? CharsetTable[id].substitute : '_';
  Unicode().ucnv_setSubstChars(cnv, &sub, 1, &err);
  Unicode().ucnv_setFallback(cnv, false);
  Unicode().ucnv_setFromUCallBack(cnv, Unicode().UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  err = U_ZERO_ERROR;
  Unicode().ucnv_setToUCallBack(cnv, Unicode().UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  return cnv;
}

// The conversion library's tables of the DOS pages treat bytes 0x1A, 0x1C and 0x7F as
// the PC's graphic characters, rotating the three control codes; text files use them as
// the controls they are (0x1A ends many DOS files), so the rotation is undone.
bool IsDosCodePage(int cp) {
  switch (cp) {
    case 437: case 720: case 737: case 775: case 850: case 852: case 855: case 857:
    case 860: case 861: case 862: case 863: case 864: case 865: case 866: case 869:
      return true;
    default:
      return false;
  }
}

void UndoDosControlRotation(UChar *w, int n) {
  for (int i = 0; i < n; ++i) {
    if (w[i] == 0x1C) w[i] = 0x1A;
    else if (w[i] == 0x7F) w[i] = 0x1C;
    else if (w[i] == 0x1A) w[i] = 0x7F;
  }
}

void ApplyDosControlRotation(UChar *w, int n) {
  for (int i = 0; i < n; ++i) {
    if (w[i] == 0x1A) w[i] = 0x1C;
    else if (w[i] == 0x1C) w[i] = 0x7F;
    else if (w[i] == 0x7F) w[i] = 0x1A;
  }
}

// Decoded text is made of precomposed characters where they exist (the Vietnamese page,
// for one, stores accents as separate marks), so it converts to sets that only have the
// composed letters. Only a letter followed by its marks is composed: full normalisation
// would also replace the compatibility ideographs of the East Asian pages. Answers the
// new length.
int ComposeWide(int n) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2 *nfc = Unicode().unorm2_getNFCInstance(&err);
  if (U_FAILURE(err) || !nfc) return n;
  int w = 0;
  for (int i = 0; i < n; ++i) {
    UChar c = g_wide[i];
    if (w > 0 && Unicode().u_getCombiningClass(c) > 0 && !U16_IS_SURROGATE(g_wide[w - 1])) {
      UChar32 composed = Unicode().unorm2_composePair(nfc, g_wide[w - 1], c);
      if (composed >= 0 && composed <= 0xFFFF) {
        g_wide[w - 1] = static_cast<UChar>(composed);
        continue;
      }
    }
    g_wide[w++] = c;
  }
  return w;
}

// Text of ASCII bytes alone in a set whose bytes below 0x80 are ASCII: the same bytes in
// that set and in UTF-8 (paths and statements mostly are), converted without the
// conversion library. The DOS pages are not among them (their converters rotate three
// control codes), nor the East Asian ones.
bool AsciiText(int id, const char *text, std::size_t length) {
  if (!AsciiCodePage(CharsetCodePage(id))) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// Decodes length bytes of text in set `from` into g_wide; answers the UTF-16 length or -1.
int DecodeToWide(int from, const char *text, std::size_t length) {
  UConverter *cnv = SetConverter(from);
  if (!cnv) return -1;
  if (!GrowWide(length * 2 + 1)) return -1;
  UErrorCode err = U_ZERO_ERROR;
  Unicode().ucnv_resetToUnicode(cnv);
  int n = Unicode().ucnv_toUChars(cnv, g_wide, static_cast<int32_t>(g_wideCap), text,
                        static_cast<int32_t>(length), &err);
  if (U_FAILURE(err)) return -1;
  if (IsDosCodePage(CharsetCodePage(from))) UndoDosControlRotation(g_wide, n);
  return ComposeWide(n);
}

bool EncodeRaw(UConverter *cnv, int n, std::string *out) {
  UErrorCode err = U_ZERO_ERROR;
  Unicode().ucnv_resetFromUnicode(cnv);
  int need = Unicode().ucnv_fromUChars(cnv, nullptr, 0, g_wide, n, &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return false;
  out->assign(static_cast<std::size_t>(need) + 1, '\0');
  err = U_ZERO_ERROR;
  Unicode().ucnv_resetFromUnicode(cnv);
  Unicode().ucnv_fromUChars(cnv, out->data(), need + 1, g_wide, n, &err);
  if (U_FAILURE(err)) return false;
  out->resize(static_cast<std::size_t>(need));
  return true;
}

// Encodes g_wide[0..n) into set `to` (g_wide is left as it was).
bool EncodeFromWide(int to, int n, std::string *out) {
  UConverter *cnv = SetConverter(to);
  if (!cnv) return false;
  bool dos = IsDosCodePage(CharsetCodePage(to));
  if (dos) ApplyDosControlRotation(g_wide, n);
  bool ok = EncodeRaw(cnv, n, out);
  if (dos) UndoDosControlRotation(g_wide, n);
  return ok;
}

// Language and territory of a locale name: "ll_TT.codeset@modifier".
void SplitLocale(const char *locale, std::string *lang, std::string *territory) {
  std::string s = locale ? locale : "";
  std::size_t cut = s.find_first_of(".@");
  if (cut != std::string::npos) s.resize(cut);
  std::size_t us = s.find('_');
  *lang = s.substr(0, us);
  *territory = us == std::string::npos ? "" : s.substr(us + 1);
  for (char &c : *lang) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (char &c : *territory) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

bool In(const std::string &v, std::initializer_list<const char *> list) {
  for (const char *s : list)
    if (v == s) return true;
  return false;
}

// The OEM page that goes with an ANSI page on the same system.
int OemForAnsi(int ansi, bool english) {
  switch (ansi) {
    case 932: case 936: case 949: case 950: case 874: case 1258: return ansi;
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    default: return english ? 437 : 850;
  }
}

}  // namespace

int CodePageFromLocaleName(const char *locale, bool oem) {
  std::string lang, territory;
  SplitLocale(locale, &lang, &territory);
  int ansi = 1252;
  if (lang == "ja") ansi = 932;
  else if (lang == "zh") ansi = In(territory, {"TW", "HK", "MO"}) ? 950 : 936;
  else if (lang == "ko") ansi = 949;
  else if (In(lang, {"ru", "uk", "be", "bg", "sr", "mk", "kk", "ky", "tg", "mn", "tt", "ba",
                     "cv", "sah"}))
    ansi = 1251;
  else if (lang == "el") ansi = 1253;
  else if (In(lang, {"tr", "az"})) ansi = 1254;
  else if (In(lang, {"he", "yi"})) ansi = 1255;
  else if (In(lang, {"ar", "fa", "ur", "ps", "ug"})) ansi = 1256;
  else if (In(lang, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs", "hsb", "dsb"}))
    ansi = 1250;
  else if (In(lang, {"lt", "lv", "et"})) ansi = 1257;
  else if (lang == "vi") ansi = 1258;
  else if (lang == "th") ansi = 874;
  if (!oem) return ansi;
  bool english = lang.empty() || lang == "c" || lang == "posix" || lang == "en";
  return OemForAnsi(ansi, english);
}

int CharsetFromAnsiCodePage(int cp) {
  switch (cp) {
    case 874: return kCharsetWindowsThai;
    case 932: return kCharsetWindowsJapanese;
    case 936: return kCharsetWindowsSimpChinese;
    case 949: return kCharsetWindowsKorean;
    case 950: return kCharsetWindowsTradChinese;
    case 1250: return kCharsetWindowsLatin2;
    case 1251: return kCharsetWindowsCyrillic;
    case 1252: return kCharsetWindowsLatin1;
    case 1253: return kCharsetWindowsGreek;
    case 1254: return kCharsetWindowsTurkish;
    case 1255: return kCharsetWindowsHebrew;
    case 1256: return kCharsetWindowsArabic;
    case 1257: return kCharsetWindowsBalticRim;
    case 1258: return kCharsetWindowsVietnamese;
    default: return kCharsetNeutral;
  }
}

int CharsetFromOemCodePage(int cp) {
  switch (cp) {
    case 850: return kCharsetCodePage850;
    case 852: return kCharsetCodePage852;
    case 855: return kCharsetCodePage855;
    case 857: return kCharsetCodePage857;
    case 860: return kCharsetCodePage860;
    case 861: return kCharsetCodePage861;
    case 863: return kCharsetCodePage863;
    case 864: return kCharsetCodePage864;
    case 865: return kCharsetCodePage865;
    case 869: return kCharsetCodePage869;
    case 874: return kCharsetWindowsThai;
    case 932: return kCharsetWindowsJapanese;
    case 936: return kCharsetWindowsSimpChinese;
    case 949: return kCharsetWindowsKorean;
    case 950: return kCharsetWindowsTradChinese;
    default: return kCharsetCodePage437;
  }
}

int SystemCharset() { return g_systemCharset; }
int OemCharset() { return g_oemCharset; }
int SystemCodePage() { return CharsetCodePage(g_systemCharset); }
int OemCodePage() { return g_oemCodePage; }

int CharsetCodePage(int id) {
  if (id == kCharsetUtf8) return kCodePageUtf8;
  if (id < 0 || id >= kCharsetCount) return kCodePageNone;
  int cp = CharsetTable[id].codePage;
  if (cp == kCodePageSystemAnsi) return g_ansiCodePage;
  if (cp == kCodePageSystemOem) return g_oemCodePage;
  return cp;
}

const char *CharsetName(int id) {
  if (id == kCharsetUtf8) return "UTF-8";
  if (id < 0 || id >= kCharsetCount) return "";
  return CharsetTable[id].name;
}

const char *CharsetEncodingName(int id) {
  static const char *const kIso[] = {"iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5",
                                     "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-9"};
  if (id >= kCharsetIso8859_1 && id <= kCharsetIso8859_9) return kIso[id - kCharsetIso8859_1];
  switch (id) {
    case kCharsetWindowsLatin1: return "cp1252";
    case kCharsetWindowsLatin2: return "cp1250";
    case kCharsetWindowsArabic: return "cp1256";
    case kCharsetWindowsCyrillic: return "cp1251";
    case kCharsetWindowsGreek: return "cp1253";
    case kCharsetWindowsHebrew: return "cp1255";
    case kCharsetWindowsTurkish: return "cp1254";
    case kCharsetWindowsTradChinese: return "big5";
    case kCharsetWindowsSimpChinese: return "gbk";
    case kCharsetWindowsJapanese: return "shift_jis";
    case kCharsetCodePage437: return "cp437";
    case kCharsetCodePage850: return "cp850";
    case kCharsetCodePage852: return "cp852";
    case kCharsetCodePage857: return "cp857";
    case kCharsetCodePage860: return "cp860";
    case kCharsetCodePage861: return "cp861";
    case kCharsetCodePage863: return "cp863";
    case kCharsetCodePage865: return "cp865";
    case kCharsetCodePage864: return "cp864";
    case kCharsetCodePage869: return "cp869";
    case kCharsetWindowsBalticRim: return "cp1257";
    case kCharsetWindowsVietnamese: return "cp1258";
    default: return "utf-8";
  }
}

const char *CharsetShortName(int id) {
  switch (id) {
    case kCharsetMacRoman: return "MAC";
    case kCharsetCodePage437: return "XASCII";
    case kCharsetLics: return "LICS";
    default: return "ANSI";
  }
}

int CharsetFromName(const char *name) {
  if (!name) return -1;
  if (StringsEqualNoCase(name, "ANSI")) return g_systemCharset;
  if (StringsEqualNoCase(name, "MAC")) return kCharsetMacRoman;
  if (StringsEqualNoCase(name, "XASCII")) return kCharsetCodePage437;
  if (StringsEqualNoCase(name, "LICS")) return kCharsetLics;
  for (int i = 0; i < kCharsetCount; ++i)
    if (StringsEqualNoCase(name, CharsetTable[i].name)) return i;
  if (StringsEqualNoCase(name, "UTF-8") || StringsEqualNoCase(name, "UTF8")) return kCharsetUtf8;
  return -1;
}

int CharsetFromCodePageName(const char *name) {
  if (!name) return -1;
  // Upper case, without blanks, hyphens and underscores: "iso-8859-1" is "ISO88591".
  std::string word;
  for (const char *c = name; *c && word.size() < 40; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '-' || *c == '_' || *c == '\r' || *c == '\n') continue;
    word += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
  }
  if (word.empty()) return -1;
  if (word == "UTF8") return kCharsetUtf8;
  const int own = CharsetFromName(name);
  if (own > 0 && IsConvertibleCharset(own)) return own;
  // The encodings' own names, as GIS tools write them into a .cpg from their encoding
  // lists ("GBK", "Shift_JIS", "Big5", "EUC-KR" ...): each stands for the code page whose
  // set holds it.
  static const struct {
    const char *word;
    int codePage;
  } kEncodingNames[] = {
      {"GBK", 936},       {"GB2312", 936},     {"EUCCN", 936},    {"MS936", 936},
      {"BIG5", 950},      {"SJIS", 932},       {"SHIFTJIS", 932}, {"MSKANJI", 932},
      {"WINDOWS31J", 932}, {"EUCKR", 949},     {"KSC5601", 949},  {"UHC", 949},
      {"EUCJP", 20932},   {"LATIN1", 28591},   {"LATIN2", 28592}, {"MACINTOSH", 10000},
      {"MACROMAN", 10000}, {"TIS620", 874},
  };
  for (const auto &e : kEncodingNames) {
    if (word != e.word) continue;
    for (int i = 1; i < kCharsetCount; ++i)
      if (CharsetTable[i].codePage == e.codePage && IsConvertibleCharset(i)) return i;
    return -1;
  }
  const char *digits = word.c_str();
  bool iso = false;
  for (const char *prefix : {"WINDOWS", "ANSI", "OEM", "IBM", "CP", "ISO"}) {
    const std::size_t n = std::strlen(prefix);
    if (word.compare(0, n, prefix) == 0) {
      iso = std::strcmp(prefix, "ISO") == 0;
      digits += n;
      break;
    }
  }
  if (!*digits) return -1;
  for (const char *c = digits; *c; ++c)
    if (*c < '0' || *c > '9' || c - digits > 6) return -1;
  const long number = std::strtol(digits, nullptr, 10);
  if (iso || (number >= 88591 && number <= 88599)) {
    // ISO 8859 part n, written 8859n.
    if (number < 88591 || number > 88599) return -1;
    const int id = kCharsetIso8859_1 + static_cast<int>(number - 88591);
    return IsConvertibleCharset(id) ? id : -1;
  }
  if (number == 437) return kCharsetCodePage437;
  // UTF-8 by its code-page number, as some tools write a .cpg.
  if (number == kCodePageUtf8) return kCharsetUtf8;
  int id = CharsetFromAnsiCodePage(static_cast<int>(number));
  if (id == kCharsetNeutral) id = CharsetFromOemCodePage(static_cast<int>(number));
  if (id == kCharsetNeutral || id == kCharsetCodePage437) {
    id = -1;
    for (int i = 1; i < kCharsetCount; ++i)
      if (CharsetTable[i].codePage == number) id = i;
  }
  return id > 0 && IsConvertibleCharset(id) ? id : -1;
}

int IsConvertibleCharset(int id) {
  if (id == kCharsetUtf8) return 1;
  return id >= 1 && id < kCharsetCount && id != kCharsetLmbcs &&
         CharsetCodePage(id) != kCodePageNone;
}

const char *CharsetLineTerminator(int id) {
  if (id == kCharsetUtf8) return "\n";
  if (id < 0 || id >= kCharsetCount) return "\r\n";
  return CharsetTable[id].lineTerminator;
}

int IsMultibyteCharset(int id) {
  if (id == kCharsetUtf8) return 1;
  return id >= 0 && id < kCharsetCount ? CharsetTable[id].multibyte : 0;
}

int CharsetLeadBytes(int id, unsigned char flags[256]) {
  std::memset(flags, 0, 256);
  // UTF-8 characters take up to four bytes: lead-byte flags cannot describe them, and
  // the system set is never UTF-8 (WholeCharsPrefix cuts UTF-8 on its own).
  if (id == kCharsetUtf8) return 0;
  int cp = CharsetCodePage(id);
  // A single-byte page with ASCII below 0x80 has no lead bytes: known without opening its
  // converter (and the conversion library with it, some 30 MB mapped, for a definition
  // file's long line, say).
  if (cp != kCodePageNone && cp != 65001 && AsciiCodePage(cp)) return 1;
  UConverter *cnv = cp == kCodePageNone ? nullptr : CodePageConverter(cp);
  if (!cnv) return 0;
  if (Unicode().ucnv_getMaxCharSize(cnv) < 2) return 1;
  UBool starters[256];
  UErrorCode err = U_ZERO_ERROR;
  Unicode().ucnv_getStarters(cnv, starters, &err);
  if (U_FAILURE(err)) return 0;
  for (int i = 0x80; i < 256; ++i) flags[i] = starters[i] ? 1 : 0;
  return 1;
}

int SelectSystemCharset(int id) {
  if (id < 0 || id >= kCharsetCount) return 0;  // UTF-8 included: see kCharsetUtf8
  int cp = CharsetCodePage(id);
  // A single-byte page with ASCII below 0x80 has no lead bytes, and its converter (which
  // every build of the conversion library has) is opened when text first needs it: a
  // run whose text is all ASCII never opens the library's converters.
  const bool deferred = AsciiCodePage(cp) && cp != 65001;
  if (cp == kCodePageNone || (!deferred && !CodePageConverter(cp))) return 0;
  if (!SetStringCodePage(cp)) return 0;
  unsigned char flags[256];
  bool anyLead = false;
  if (!deferred && CharsetLeadBytes(id, flags))
    for (int i = 0; i < 256; ++i) anyLead = anyLead || flags[i];
  SetSystemLeadBytes(anyLead ? flags : nullptr);
  SetKatakanaLetters(id == kCharsetWindowsJapanese);
  g_systemCharset = id;
  SetFwOutputConverter(SystemTextToUtf8);
  return 1;
}

int InitSystemCharset() {
  const char *locale = nullptr;
  for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *v = std::getenv(var);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  int ansi = CodePageFromLocaleName(locale, false);
  int oem = CodePageFromLocaleName(locale, true);
  if (const char *env = std::getenv("CORVANE_CODEPAGE"); env && *env) {
    std::int32_t cp = 0;
    if (ParseInt(env, &cp) && cp > 0) {
      std::string lang, territory;
      SplitLocale(locale, &lang, &territory);
      ansi = cp;
      oem = OemForAnsi(cp, lang.empty() || lang == "c" || lang == "posix" || lang == "en");
    }
  }
  g_ansiCodePage = ansi;
  g_oemCodePage = oem;
  g_oemCharset = CharsetFromOemCodePage(oem);
  int system = CharsetFromAnsiCodePage(ansi);
  if (ResStringExists(4898)) {
    std::int32_t v = 0;
    if (ParseInt(LoadResString(4898), &v) && v >= 10 && v <= 20) system = v;
  }
  if (!SelectSystemCharset(system)) {
    // No converter for that page: stay in WindowsLatin1 rather than run without one.
    PostError(4, kMsgCharsetNoConverter, CharsetName(system), nullptr);
    g_ansiCodePage = 1252;
    SelectSystemCharset(kCharsetWindowsLatin1);
  }
  return CheckNormalizationTablesPresent(g_systemCharset);
}

int SelectSystemCharsetByName(const char *name) {
  const int id = CharsetFromName(name);
  if (id <= 0 || id >= kCharsetCount) return 0;
  const int before = g_systemCharset;
  if (!SelectSystemCharset(id)) return 0;
  FreeNormalizationTables();
  if (LoadNormalizationTables(id)) return 1;
  // Keep a working system rather than one without its tables.
  SelectSystemCharset(before);
  LoadNormalizationTables(before);
  return 0;
}

// --- Conversion ----------------------------------------------------------------------

int ConvertCharsetViaUnicode(int from, int to, char *text) {
  auto inRange = [](int id) { return (id >= 0 && id < kCharsetCount) || id == kCharsetUtf8; };
  if (!text || !inRange(from) || !inRange(to)) return 0;
  if (CharsetCodePage(from) == kCodePageNone || CharsetCodePage(to) == kCodePageNone) return 0;
  std::size_t len = std::strlen(text);
  if (!len) return 0;
  int n = DecodeToWide(from, text, len);
  if (n < 0) return 0;
  std::string out;
  if (!EncodeFromWide(to, n, &out)) return 0;
  // The caller's buffer holds the text as it was: a longer result is not written.
  if (out.size() > len) return 0;
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = 0;
  return 1;
}

int ConvertCharsetCopy(int from, int to, const char *text, std::size_t length,
                       std::string *out) {
  if (!out) return 0;
  out->clear();
  if (!text || !length) return 0;
  if (!IsConvertibleCharset(from) || !IsConvertibleCharset(to) || from == to) return 0;
  int n = DecodeToWide(from, text, length);
  if (n < 0 || !EncodeFromWide(to, n, out)) {
    out->clear();
    return 0;
  }
  return 1;
}

std::size_t WholeCharsPrefix(int id, const char *text, std::size_t length, std::size_t limit) {
  if (!text || limit >= length) return length;
  if (id == kCharsetUtf8) {
    // Back off continuation bytes so the cut falls before a character's first byte.
    std::size_t i = limit;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
  }
  unsigned char lead[256];
  if (!CharsetLeadBytes(id, lead)) return limit;
  std::size_t i = 0;
  while (i < limit) {
    std::size_t width = lead[static_cast<unsigned char>(text[i])] && i + 1 < length ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return i;
}

int ConvertCharset(char *text, int from, int to) {
  if (!text || !*text) return 0;
  auto inRange = [](int id) { return (id >= 1 && id < kCharsetCount) || id == kCharsetUtf8; };
  if (!inRange(from) || !inRange(to) || from == to) return 0;
  if (from == kCharsetLmbcs) return 0;
  return ConvertCharsetViaUnicode(from, to, text);
}

int ConvertTextByLmbcsTables(int mode, char *text) { return 0; }

void FreeCharsetBuffers() {
  std::free(g_wide);
  g_wide = nullptr;
  g_wideCap = 0;
  CloseCodePageConverters();  // reopened on demand should anything convert later
}

int CharsetToUtf8(int from, const char *text, std::size_t length, std::string *out) {
  if (!out) return 0;
  out->clear();
  if (!text || !length) return 1;
  if (AsciiText(from, text, length)) {
    out->assign(text, length);
    return 1;
  }
  int n = DecodeToWide(from, text, length);
  if (n < 0) return 0;
  UErrorCode err = U_ZERO_ERROR;
  int32_t need = 0;
  Unicode().u_strToUTF8WithSub(nullptr, 0, &need, g_wide, n, 0xFFFD, nullptr, &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return 0;
  out->assign(static_cast<std::size_t>(need) + 1, '\0');
  err = U_ZERO_ERROR;
  Unicode().u_strToUTF8WithSub(out->data(), need + 1, &need, g_wide, n, 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return 0;
  out->resize(static_cast<std::size_t>(need));
  return 1;
}

int Utf8ToCharset(int to, const char *text, std::size_t length, std::string *out) {
  if (!out) return 0;
  out->clear();
  if (!text || !length) return 1;
  if (AsciiText(to, text, length)) {
    out->assign(text, length);
    return 1;
  }
  if (!GrowWide(length + 1)) return 0;
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = 0;
  Unicode().u_strFromUTF8WithSub(g_wide, static_cast<int32_t>(g_wideCap), &n, text,
                       static_cast<int32_t>(length), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return 0;
  return EncodeFromWide(to, n, out) ? 1 : 0;
}

int FindUnheldCharacter(int from, int to, const char *text, std::size_t length, std::string *character,
                        std::uint32_t *codePoint) {
  if (!text || !length || from == to || !IsConvertibleCharset(from) || !IsConvertibleCharset(to)) return 0;
  if (AsciiText(from, text, length)) return 0;
  std::string utf8;
  if (from == kCharsetUtf8) utf8.assign(text, length);
  else if (!CharsetToUtf8(from, text, length, &utf8)) return 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // One character's bytes: a lead byte and its continuation bytes.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    bool valid = n > 1 && i + n <= utf8.size();
    for (std::size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) n = 1;
    const std::string one = utf8.substr(i, n);
    std::uint32_t cp = 0xFFFD;
    if (valid) {
      cp = c & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(one[k]) & 0x3F);
    }
    bool held = false;
    if (valid && to == kCharsetUtf8) {
      held = true;
    } else if (valid) {
      std::string encoded, back;
      held = Utf8ToCharset(to, one.data(), one.size(), &encoded) && CharsetToUtf8(to, encoded.data(), encoded.size(), &back) &&
             back == one;
    }
    if (!held) {
      if (character) {
        if (from == kCharsetUtf8 || !Utf8ToCharset(from, one.data(), one.size(), character)) *character = one;
      }
      if (codePoint) *codePoint = cp;
      return 1;
    }
    i += n;
  }
  return 0;
}

int Utf8TextKind(const char *text, std::size_t length) {
  bool beyond = false;
  for (std::size_t i = 0; i < length;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    beyond = true;
    std::size_t extra = 0;
    unsigned min = 0, code = 0;
    if (b >= 0xC2 && b <= 0xDF) extra = 1, min = 0x80, code = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2, min = 0x800, code = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3, min = 0x10000, code = b & 0x07u;
    else return -1;
    if (i + extra >= length) return -1;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0u) != 0x80u) return -1;
      code = (code << 6) | (t & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    i += extra + 1;
  }
  return beyond ? 1 : 0;
}

std::string SystemToUtf8(const char *text) {
  std::string out;
  if (!text) return out;
  if (!CharsetToUtf8(g_systemCharset, text, std::strlen(text), &out)) out = text;
  return out;
}

std::string Utf8ToSystem(const char *text) {
  std::string out;
  if (!text) return out;
  if (!Utf8ToCharset(g_systemCharset, text, std::strlen(text), &out)) out = text;
  return out;
}

int SystemTextToUtf8(const char *text, char *out, std::size_t outSize) {
  if (!out || outSize == 0) return 0;
  out[0] = 0;
  if (!text) return 1;
  std::string s;
  int ok = CharsetToUtf8(g_systemCharset, text, std::strlen(text), &s);
  if (!ok) s = text;
  std::size_t n = s.size();
  if (n > outSize - 1) {
    n = outSize - 1;
    // Never end inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return ok;
}

// --- Line ends -----------------------------------------------------------------------

namespace {
MemHandle NewTextBlock(std::size_t size) {
  // The block grows in steps of 40 bytes.
  std::size_t rounded = (size + 39) / 40 * 40;
  MemHandle h = nullptr;
  if (rounded > 0xffffffffu || !AllocHandle(static_cast<std::uint32_t>(rounded), &h, nullptr))
    return nullptr;
  return h;
}
}  // namespace

MemHandle ConvertLineEndsToSystem(const char *text) {
  if (!text || !std::strpbrk(text, "\r\n")) return nullptr;
  const char *term = CharsetLineTerminator(g_systemCharset);
  std::size_t tl = std::strlen(term);
  std::size_t ends = 0, len = std::strlen(text);
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') ++ends;
  }
  MemHandle h = NewTextBlock(len + ends * tl + 1);
  if (!h) return nullptr;
  char *out = static_cast<char *>(h);
  std::size_t w = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && text[i + 1] == '\n') ++i;
      std::memcpy(out + w, term, tl);
      w += tl;
    } else {
      out[w++] = text[i];
    }
  }
  out[w] = 0;
  return h;
}

MemHandle ConvertCrLfToLf(const char *text) {
  if (!text || !std::strchr(text, '\r')) return nullptr;
  std::size_t len = std::strlen(text);
  MemHandle h = NewTextBlock(len + 1);
  if (!h) return nullptr;
  char *out = static_cast<char *>(h);
  std::size_t w = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == '\r') {
      if (text[i + 1] == '\n') ++i;
      out[w++] = '\n';
    } else {
      out[w++] = text[i];
    }
  }
  out[w] = 0;
  return h;
}

}  // namespace cv

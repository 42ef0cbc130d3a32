// Character sets: the 57 set ids used everywhere (a table names its set in the
// "!charset" header line; Charset clauses name them), their names, line terminators and
// code pages; the system and OEM sets; conversion between sets and to and from UTF-8 at
// the OS boundary; and the normalisation tables, 256-byte maps that fold characters so
// that comparison, Like and Find treat equivalent characters alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/memory_handle.h"

namespace cv {

constexpr int kCharsetCount = 57;

// UTF-8 is a set files and Charset clauses may name (tables written by newer programs
// carry it), outside the 57-row table: text in it is converted on every read and write,
// and it is never the system set, whose characters take one or two bytes.
constexpr int kCharsetUtf8 = 100;  // away from the table, whose next row stays unused
constexpr int kCodePageUtf8 = 65001;

enum CharsetId : int {
  kCharsetNeutral = 0,
  kCharsetIso8859_1 = 1,
  kCharsetIso8859_2 = 2,
  kCharsetIso8859_3 = 3,
  kCharsetIso8859_4 = 4,
  kCharsetIso8859_5 = 5,
  kCharsetIso8859_6 = 6,
  kCharsetIso8859_7 = 7,
  kCharsetIso8859_8 = 8,
  kCharsetIso8859_9 = 9,
  kCharsetWindowsLatin1 = 10,
  kCharsetWindowsLatin2 = 11,
  kCharsetWindowsArabic = 12,
  kCharsetWindowsCyrillic = 13,
  kCharsetWindowsGreek = 14,
  kCharsetWindowsHebrew = 15,
  kCharsetWindowsTurkish = 16,
  kCharsetWindowsTradChinese = 17,
  kCharsetWindowsSimpChinese = 18,
  kCharsetWindowsJapanese = 19,
  kCharsetWindowsKorean = 20,
  kCharsetMacRoman = 21,
  kCharsetMacArabic = 22,
  kCharsetMacGreek = 23,
  kCharsetMacHebrew = 24,
  kCharsetMacCentralEuropean = 25,
  kCharsetMacCroatian = 26,
  kCharsetMacCyrillic = 27,
  kCharsetMacIcelandic = 28,
  kCharsetMacThai = 29,
  kCharsetMacTurkish = 30,
  kCharsetMacTradChinese = 31,
  kCharsetMacJapanese = 32,
  kCharsetMacKorean = 33,
  kCharsetCodePage437 = 34,
  kCharsetCodePage850 = 35,
  kCharsetCodePage852 = 36,
  kCharsetCodePage857 = 37,
  kCharsetCodePage860 = 38,
  kCharsetCodePage861 = 39,
  kCharsetCodePage863 = 40,
  kCharsetCodePage865 = 41,
  kCharsetCodePage855 = 42,
  kCharsetCodePage864 = 43,
  kCharsetCodePage869 = 44,
  kCharsetLics = 45,
  kCharsetLmbcs = 46,
  kCharsetLmbcs1 = 47,
  kCharsetLmbcs2 = 48,
  kCharsetMacSimpChinese = 49,
  kCharsetPackedEucTradChinese = 50,
  kCharsetPackedEucSimpChinese = 51,
  kCharsetPackedEucJapanese = 52,
  kCharsetPackedEucKorean = 53,
  kCharsetWindowsThai = 54,
  kCharsetWindowsBalticRim = 55,
  kCharsetWindowsVietnamese = 56,
};

// Code-page column values that stand for the machine's own code pages.
constexpr int kCodePageSystemAnsi = 0;
constexpr int kCodePageSystemOem = 1;
constexpr int kCodePageNone = -1;

struct CharsetRow {
  const char *name;
  std::int16_t multibyte;      // 1 when a character may take two bytes
  char substitute;             // written for characters with no equivalent
  const char *lineTerminator;  // written for a line feed
  int codePage;                // kCodePageNone when the set has none
};
extern const CharsetRow CharsetTable[kCharsetCount];

// --- System and OEM sets ------------------------------------------------------------------
// Start-up: derives the system and OEM code pages from the locale (LC_ALL, LC_CTYPE,
// LANG) or from CORVANE_CODEPAGE, lets resource text 4898 (10..20) choose the system set,
// installs the lead bytes, the string functions' code page and the terminal converter,
// then loads the normalisation tables. 1 on success.
int InitSystemCharset();
int SystemCharset();
int OemCharset();
// The code pages in force (the system set's own code page, the OEM code page).
int SystemCodePage();
int OemCodePage();
// Makes id the system set (lead bytes, case tables, terminal converter) without
// touching the normalisation tables; tests and start-up use it. 0 for an id that has no
// usable code page.
int SelectSystemCharset(int id);

// The system set chosen by name (the user's setting, read at start-up after the
// locale's choice): the set must have a code page of its own; its normalisation tables
// replace the ones loaded. 0 (nothing changed) for an unknown name, a set without a
// usable code page, or UTF-8.
int SelectSystemCharsetByName(const char *name);

// The mappings of the start-up step.
int CharsetFromAnsiCodePage(int codePage);
int CharsetFromOemCodePage(int codePage);
// The ANSI (oem = false) or OEM code page of a locale name such as "ja_JP.UTF-8".
int CodePageFromLocaleName(const char *locale, bool oem);

// --- Names ------------------------------------------------------------------------------
const char *CharsetName(int id);        // "UTF-8" for kCharsetUtf8, else empty above 56
const char *CharsetShortName(int id);   // "MAC", "XASCII", "LICS" or "ANSI"
int CharsetFromName(const char *name);  // any case ("UTF-8" and "UTF8" too); -1 when none
// The set a code-page name stands for, as shapefiles' .cpg files and outside tools write
// them: "UTF-8", a code page's number ("1252", "CP1251", "ANSI 1250", "OEM 850", "437"),
// ISO 8859 parts ("8859-1", "ISO-8859-5", "ISO88591", "88591") or one of this system's
// own set names; -1 for a name that names no set with a converter here.
int CharsetFromCodePageName(const char *name);
// The name outside libraries and translators know the set's encoding by ("cp1252",
// "iso-8859-5", "gbk" ...; "utf-8" for the sets they have no name for). The two Chinese
// sets are different encodings: WindowsSimpChinese is GBK (code page 936), only
// WindowsTradChinese is Big5 (code page 950).
const char *CharsetEncodingName(int id);
// 1 for the ids text can be converted from and to (1..56 and kCharsetUtf8).
int IsConvertibleCharset(int id);
// The code page of a set with the system's own pages resolved; kCodePageNone when none.
int CharsetCodePage(int id);
const char *CharsetLineTerminator(int id);  // "\r\n" for ids outside the table
int IsMultibyteCharset(int id);
// The lead-byte flags of a set's code page (all zero for a single-byte set). 0 when
// the set has no converter.
int CharsetLeadBytes(int id, unsigned char flags[256]);

// The first character of text (length bytes in set `from`, or UTF-8) that set `to`
// cannot hold, as the conversion would write a stand-in for it: its own bytes in `from`
// into *character and its code point into *codePoint (0xFFFD for bytes that are no
// character). 0 when every character is held (or when either set has no converter).
int FindUnheldCharacter(int from, int to, const char *text, std::size_t length, std::string *character,
                        std::uint32_t *codePoint);

// --- Conversion ---------------------------------------------------------------------------
// Converts text in place from one set to another (ids 1..56 or kCharsetUtf8, different,
// text not empty). The result never grows: text that would need more bytes is left unchanged.
// 1 on success, 0 (text unchanged) otherwise.
int ConvertCharset(char *text, int from, int to);
int ConvertCharsetViaUnicode(int from, int to, char *text);
// The same conversion into a string of its own, so that a result longer than the text
// (a single-byte character that takes two bytes in the other set) is kept whole.
// 1 on success; 0 with *out empty otherwise.
int ConvertCharsetCopy(int from, int to, const char *text, std::size_t length, std::string *out);
// How many of the first `limit` bytes of text (length bytes) hold whole characters of
// set id: a cut there never leaves a lead byte without its trail byte.
std::size_t WholeCharsPrefix(int id, const char *text, std::size_t length, std::size_t limit);
int ConvertTextByLmbcsTables(int mode, char *text);
void FreeCharsetBuffers();

// Conversions at the OS boundary and for files in a named set; characters with no
// equivalent become the set's substitute character. 1 on success.
int CharsetToUtf8(int from, const char *text, std::size_t length, std::string *out);
int Utf8ToCharset(int to, const char *text, std::size_t length, std::string *out);
// The system set to UTF-8 and back, for paths, the terminal and the environment.
std::string SystemToUtf8(const char *text);
std::string Utf8ToSystem(const char *text);
// The framework's terminal converter: bounded, always terminated; 1 on success.
int SystemTextToUtf8(const char *text, char *out, std::size_t outSize);
// What bytes are as UTF-8: -1 when they are not well-formed (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF), 0 when they
// are all ASCII, 1 when they are well-formed and hold characters beyond ASCII. Files that
// name their set "Neutral" (GDAL writes its texts so) are read as UTF-8 when they give 1:
// no text in a single-byte set forms such sequences by chance in practice.
int Utf8TextKind(const char *text, std::size_t length);

// New blocks (the caller frees them with ffree2): every CR, LF and CR LF replaced by
// the system set's line terminator (null when text has no line end); CR LF pairs and
// lone CRs turned into LF (null when text has no CR).
MemHandle ConvertLineEndsToSystem(const char *text);
MemHandle ConvertCrLfToLf(const char *text);

// --- Normalisation tables -----------------------------------------------------------------
constexpr int kNormalizationEntries = 6;
// Resource texts of the default table when the set has none of its own, and of the
// extra tables of WindowsLatin1.
constexpr unsigned kNormalizationDefaultFirstId = 10000;

int LoadNormalizationTables(int charset);
// What the start asks of the tables: that the resource holds the set's (or the default)
// table, shown and 0 when it does not. The tables themselves are built at the first fold.
int CheckNormalizationTablesPresent(int charset);
// Builds one table from the resource texts from firstStringId on into a new 256-byte
// block. 1 built, 0 when the first text does not exist, -1 on an error in the table
// (the message is shown).
int BuildNormalizationTable(unsigned firstStringId, MemHandle *handle);
// The same from a text in the table grammar; on an error the message is shown and -1
// answered.
int BuildNormalizationTableFromText(const char *text, unsigned char table[256]);
void FreeNormalizationTables();
void NormalizeText(char *text, int tableId);
void ApplyByteTable(char *text, const unsigned char *table);
int CompareTextNormalized(const char *a, const char *b);
int HasNormalizationTable(int id);
int NormalizationTableId(int i);
int NormalizationTableFlag(int i);
// The default table (entry 0), or null when no tables are loaded.
const unsigned char *DefaultNormalizationTable();

}  // namespace cv

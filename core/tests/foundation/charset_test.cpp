// Character sets: names, conversions, line ends, start-up and normalisation tables.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"
#include "foundation/string_codepage.h"
#include "test_support.h"

namespace {

class Charsets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsLatin1)); }
  void TearDown() override {
    cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
    cv::FreeNormalizationTables();
    cvtest::TakeShownMessages();
  }
};

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(Charsets, NamesAndIds) {
  EXPECT_EQ(cv::CharsetFromName("ansi"), cv::SystemCharset());
  EXPECT_EQ(cv::CharsetFromName("WINDOWSLATIN1"), 10);
  EXPECT_EQ(cv::CharsetFromName("MAC"), 21);
  EXPECT_EQ(cv::CharsetFromName("xascii"), 34);
  EXPECT_EQ(cv::CharsetFromName("?PackedEUCKorean"), 53);
  EXPECT_EQ(cv::CharsetFromName("PackedEUCKorean"), -1);
  EXPECT_EQ(cv::CharsetFromName("Klingon"), -1);
  EXPECT_STREQ(cv::CharsetName(56), "WindowsVietnamese");
  EXPECT_STREQ(cv::CharsetName(57), "");
  EXPECT_STREQ(cv::CharsetName(-1), "");
  EXPECT_STREQ(cv::CharsetShortName(34), "XASCII");
  EXPECT_STREQ(cv::CharsetShortName(10), "ANSI");
  EXPECT_STREQ(cv::CharsetLineTerminator(21), "\r");
  EXPECT_STREQ(cv::CharsetLineTerminator(1), "\n");
  EXPECT_EQ(cv::IsMultibyteCharset(19), 1);
  for (int i = 0; i < cv::kCharsetCount; ++i) {
    EXPECT_EQ(cv::CharsetTable[i].substitute, '_');
    EXPECT_EQ(cv::CharsetFromName(cv::CharsetName(i)), i) << i;
  }
}

// The code-page names that shapefiles' .cpg files and outside tools write.
TEST_F(Charsets, CodePageNames) {
  const struct {
    const char *name;
    int id;
  } cases[] = {
      {"UTF-8", cv::kCharsetUtf8},   {"utf8", cv::kCharsetUtf8},
      {"1252", 10},                  {"CP1252", 10},
      {"ANSI 1251", 13},             {"Windows-1250", 11},
      {"8859-1", 1},                 {"ISO-8859-1", 1},
      {"ISO88595", 5},               {"88591", 1},
      {"iso_8859_9", 9},             {"437", 34},
      {"OEM 850", 35},               {"866", -1},
      {"932", 19},                   {"28592", 2},
      {"WindowsCyrillic", 13},       {"ISO-8859-15", -1},
      {"LDID/87", -1},               {"", -1},
      {"12a", -1},                   {"99999999", -1},
      {"65001", cv::kCharsetUtf8},   {"CP65001", cv::kCharsetUtf8},
      // Encodings by their own names, as QGIS and ArcGIS write them.
      {"GBK", cv::kCharsetWindowsSimpChinese},   {"gb2312", cv::kCharsetWindowsSimpChinese},
      {"Big5", cv::kCharsetWindowsTradChinese},  {"Shift_JIS", cv::kCharsetWindowsJapanese},
      {"SJIS", cv::kCharsetWindowsJapanese},     {"EUC-KR", cv::kCharsetWindowsKorean},
      {"latin1", cv::kCharsetIso8859_1},         {"KOI8-R", -1},
      {"GB18030", -1},               {"Big5-HKSCS", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(cv::CharsetFromCodePageName(c.name), c.id) << c.name;
}

// The first character a set has no room for, named by its bytes and code point.
TEST_F(Charsets, TheFirstCharacterASetCannotHold) {
  const struct {
    int from, to;
    const char *text;
    const char *character;  // "" when every character is held
    std::uint32_t codePoint;
  } cases[] = {
      {cv::kCharsetUtf8, 10, "plain", "", 0},
      {cv::kCharsetUtf8, 10, "\xC3\xBC\xCE\xA9", "\xCE\xA9", 0x3A9},
      {cv::kCharsetUtf8, 10, "a\xE5\x90\x8D", "\xE5\x90\x8D", 0x540D},
      {cv::kCharsetUtf8, 10, "a\xFF", "\xFF", 0xFFFD},
      {cv::kCharsetUtf8, 13, "\xD0\x96\xC3\xBC", "\xC3\xBC", 0xFC},
      {10, 13, "ab\xE9", "\xE9", 0xE9},
      {10, cv::kCharsetUtf8, "ab\xE9", "", 0},
      {10, 10, "ab\xE9", "", 0},
  };
  for (const auto &c : cases) {
    std::string character;
    std::uint32_t cp = 0;
    const int found = cv::FindUnheldCharacter(c.from, c.to, c.text, std::strlen(c.text), &character, &cp);
    EXPECT_EQ(found, *c.character ? 1 : 0) << c.text;
    if (found) {
      EXPECT_EQ(character, c.character) << c.text;
      EXPECT_EQ(cp, c.codePoint) << c.text;
    }
  }
}

TEST_F(Charsets, TheFixtureTableNamesItsSet) {
  std::string tab = ReadFile(cvtest::FixturePath("world/countries.tab"));
  ASSERT_FALSE(tab.empty());
  std::size_t at = tab.find("!charset ");
  ASSERT_NE(at, std::string::npos);
  std::string name = tab.substr(at + 9, tab.find_first_of("\r\n", at) - at - 9);
  EXPECT_EQ(cv::CharsetFromName(name.c_str()), cv::kCharsetWindowsLatin1);
}

TEST_F(Charsets, FixtureTextConvertsToWhatTheOtherProgramRead) {
  // The table stores "Côte d'Ivoire" in WindowsLatin1; the reference CSV has it in UTF-8.
  std::string dat = ReadFile(cvtest::FixturePath("world/countries.dat"));
  std::size_t at = dat.find("te d'Ivoire");
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, 2u);
  std::string raw = dat.substr(at - 2, 13);
  std::string utf8;
  ASSERT_TRUE(cv::CharsetToUtf8(cv::kCharsetWindowsLatin1, raw.data(), raw.size(), &utf8));
  std::string csv = ReadFile(cvtest::FixturePath("expected/countries.csv"));
  EXPECT_NE(csv.find("," + utf8 + ","), std::string::npos) << utf8;
  std::string back;
  ASSERT_TRUE(cv::Utf8ToCharset(cv::kCharsetWindowsLatin1, utf8.data(), utf8.size(), &back));
  EXPECT_EQ(back, raw);
  EXPECT_EQ(cv::SystemToUtf8(raw.c_str()), utf8);
  EXPECT_EQ(cv::Utf8ToSystem(utf8.c_str()), raw);
}

TEST_F(Charsets, ConvertCharsetInPlace) {
  char t[] = "caf\xe9";
  ASSERT_TRUE(cv::ConvertCharset(t, 10, 21));
  EXPECT_STREQ(t, "caf\x8e");  // e acute in Mac Roman
  ASSERT_TRUE(cv::ConvertCharset(t, 21, 10));
  EXPECT_STREQ(t, "caf\xe9");
  char broken[] = "a\xa6z";  // broken bar: no equivalent in Mac Roman
  ASSERT_TRUE(cv::ConvertCharset(broken, 10, 21));
  EXPECT_STREQ(broken, "a_z");
  char cyr[] = "\xc0\xe1";  // Cyrillic A, b in 1251
  ASSERT_TRUE(cv::ConvertCharset(cyr, 13, 5));
  EXPECT_STREQ(cyr, "\xb0\xd1");  // ISO 8859-5
  char empty[] = "";
  EXPECT_FALSE(cv::ConvertCharset(empty, 10, 21));
  char same[] = "x\xe9";
  EXPECT_FALSE(cv::ConvertCharset(same, 10, 10));
  EXPECT_FALSE(cv::ConvertCharset(same, 0, 21));
  EXPECT_FALSE(cv::ConvertCharset(same, 10, 57));
  EXPECT_FALSE(cv::ConvertCharset(same, 46, 10));  // LMBCS is not converted
  EXPECT_FALSE(cv::ConvertCharset(same, 10, 45));  // LICS has no code page
  EXPECT_STREQ(same, "x\xe9");
  // Text that would grow (section sign: two bytes in Shift-JIS) is left unchanged.
  char grows[] = "\xa7";
  EXPECT_FALSE(cv::ConvertCharset(grows, 10, 19));
  EXPECT_STREQ(grows, "\xa7");
  char sjis[] = "\x82\xa0";  // hiragana a: not in Latin 1
  ASSERT_TRUE(cv::ConvertCharset(sjis, 19, 10));
  EXPECT_STREQ(sjis, "_");
  // Vietnamese stores the accent as a separate mark; it converts as the composed letter.
  char viet[] = "a\xec";  // a + combining acute in 1258
  ASSERT_TRUE(cv::ConvertCharset(viet, 56, 10));
  EXPECT_STREQ(viet, "\xe1");  // a acute in Latin 1
  // A lone lead byte at the end is damaged text: it becomes the substitute character.
  char damaged[] = "a\x82";
  ASSERT_TRUE(cv::ConvertCharset(damaged, 19, 10));
  EXPECT_STREQ(damaged, "a_");
  std::string utf8;
  ASSERT_TRUE(cv::CharsetToUtf8(19, "a\x82", 2, &utf8));
  EXPECT_EQ(utf8, "a\xef\xbf\xbd");
  ASSERT_TRUE(cv::Utf8ToCharset(10, "a\xff\xfe", 3, &utf8));  // not UTF-8 at all
  EXPECT_EQ(utf8, "a__");
  char lmbcs[] = "abc";
  EXPECT_EQ(cv::ConvertTextByLmbcsTables(1, lmbcs), 0);
  EXPECT_STREQ(lmbcs, "abc");
  cv::FreeCharsetBuffers();
}

// UTF-8 is a set files name, outside the table: it converts both ways (longer text
// kept whole), is cut only between characters, and never becomes the system set.
TEST_F(Charsets, Utf8IsAFileSetOutsideTheTable) {
  for (const char *name : {"UTF-8", "utf8", "Utf-8"})
    EXPECT_EQ(cv::CharsetFromName(name), cv::kCharsetUtf8) << name;
  EXPECT_STREQ(cv::CharsetName(cv::kCharsetUtf8), "UTF-8");
  EXPECT_EQ(cv::CharsetFromName(cv::CharsetName(cv::kCharsetUtf8)), cv::kCharsetUtf8);
  EXPECT_TRUE(cv::IsConvertibleCharset(cv::kCharsetUtf8));
  EXPECT_FALSE(cv::IsConvertibleCharset(cv::kCharsetNeutral));
  EXPECT_FALSE(cv::IsConvertibleCharset(cv::kCharsetLmbcs));
  EXPECT_FALSE(cv::SelectSystemCharset(cv::kCharsetUtf8));
  EXPECT_EQ(cv::SystemCharset(), cv::kCharsetWindowsLatin1);
  struct Case {
    int set;
    std::string text, utf8;
  } cases[] = {
      {cv::kCharsetWindowsLatin1, "C\xf4te d'Ivoire", "C\xc3\xb4te d'Ivoire"},
      {cv::kCharsetWindowsCyrillic, "\xcc\xee\xf1\xea\xe2\xe0", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"},
      {cv::kCharsetWindowsJapanese, "\x93\x8c\x8b\x9e", "\xe6\x9d\xb1\xe4\xba\xac"},
  };
  for (const Case &c : cases) {
    std::string out;
    ASSERT_TRUE(cv::ConvertCharsetCopy(c.set, cv::kCharsetUtf8, c.text.data(), c.text.size(), &out));
    EXPECT_EQ(out, c.utf8) << c.set;
    ASSERT_TRUE(cv::ConvertCharsetCopy(cv::kCharsetUtf8, c.set, c.utf8.data(), c.utf8.size(), &out));
    EXPECT_EQ(out, c.text) << c.set;
    // In place only shrinks: from UTF-8 it converts, to UTF-8 it leaves the text alone.
    std::string shrink = c.utf8;
    ASSERT_TRUE(cv::ConvertCharset(shrink.data(), cv::kCharsetUtf8, c.set));
    EXPECT_STREQ(shrink.c_str(), c.text.c_str()) << c.set;
    std::string grow = c.text;
    EXPECT_FALSE(cv::ConvertCharset(grow.data(), c.set, cv::kCharsetUtf8));
    EXPECT_EQ(grow, c.text);
  }
  // Letters the target lacks, and bytes that are not UTF-8, become the substitute.
  std::string out;
  ASSERT_TRUE(cv::ConvertCharsetCopy(cv::kCharsetUtf8, cv::kCharsetWindowsLatin1,
                                     "\xd0\x9c-\xff", 4, &out));
  EXPECT_EQ(out, "_-_");
  // Cuts fall between characters: never inside a two-, three- or four-byte sequence.
  const std::string mixed = "a\xc3\xa9\xe6\x9d\xb1\xf0\x9f\x99\x82z";
  const std::size_t expect[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11};
  for (std::size_t limit = 0; limit <= mixed.size(); ++limit)
    EXPECT_EQ(cv::WholeCharsPrefix(cv::kCharsetUtf8, mixed.data(), mixed.size(), limit),
              expect[limit]) << limit;
  EXPECT_STREQ(cv::CharsetLineTerminator(cv::kCharsetUtf8), "\n");
  cv::FreeCharsetBuffers();
}

// The user's setting chooses the system set by name, with its normalisation tables; a
// name that cannot be the system set changes nothing.
TEST_F(Charsets, SystemSetChosenByName) {
  ASSERT_TRUE(cv::LoadNormalizationTables(cv::kCharsetWindowsLatin1));
  const int latinTable = cv::NormalizationTableId(0);
  struct Case {
    const char *name;
    int ok, system;
  } cases[] = {
      {"Klingon", 0, cv::kCharsetWindowsLatin1},
      {"UTF-8", 0, cv::kCharsetWindowsLatin1},
      {"LICS", 0, cv::kCharsetWindowsLatin1},   // no code page
      {"Neutral", 0, cv::kCharsetWindowsLatin1},
      {"windowscyrillic", 1, cv::kCharsetWindowsCyrillic},
      {"WindowsLatin1", 1, cv::kCharsetWindowsLatin1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cv::SelectSystemCharsetByName(c.name), c.ok) << c.name;
    EXPECT_EQ(cv::SystemCharset(), c.system) << c.name;
    EXPECT_NE(cv::DefaultNormalizationTable(), nullptr) << c.name;
  }
  ASSERT_TRUE(cv::SelectSystemCharsetByName("WindowsCyrillic"));
  EXPECT_NE(cv::NormalizationTableId(0), latinTable) << "the Cyrillic set's own table";
  // Cyrillic text of a table now reads as it stands, Latin text converts.
  std::string out;
  ASSERT_TRUE(cv::ConvertCharsetCopy(cv::kCharsetUtf8, cv::SystemCharset(), "\xd0\x9c", 2, &out));
  EXPECT_EQ(out, "\xcc");
}

TEST_F(Charsets, LineEnds) {
  cv::MemHandle h = cv::ConvertLineEndsToSystem("a\rb\nc\r\nd");
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<char *>(h), "a\r\nb\r\nc\r\nd");
  EXPECT_GE(cv::HandleSize(&h), std::strlen(static_cast<char *>(h)) + 1);
  ffree2(&h);
  EXPECT_EQ(cv::ConvertLineEndsToSystem("no ends"), nullptr);
  h = cv::ConvertCrLfToLf("a\r\nb\rc\nd");
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<char *>(h), "a\nb\nc\nd");
  ffree2(&h);
  EXPECT_EQ(cv::ConvertCrLfToLf("a\nb"), nullptr);
}

TEST_F(Charsets, CodePagesFromTheLocale) {
  struct Case {
    const char *locale;
    int ansi, oem;
  } cases[] = {
      {"ja_JP.UTF-8", 932, 932}, {"zh_TW.UTF-8", 950, 950}, {"zh_CN.UTF-8", 936, 936},
      {"ko_KR.UTF-8", 949, 949}, {"ru_RU.UTF-8", 1251, 866}, {"el_GR", 1253, 737},
      {"tr_TR.UTF-8", 1254, 857}, {"he_IL", 1255, 862},     {"ar_EG.UTF-8", 1256, 720},
      {"pl_PL.UTF-8", 1250, 852}, {"lt_LT", 1257, 775},     {"vi_VN", 1258, 1258},
      {"th_TH.UTF-8", 874, 874},  {"de_DE.UTF-8", 1252, 850}, {"en_US.UTF-8", 1252, 437},
      {"C.UTF-8", 1252, 437},     {"", 1252, 437},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cv::CodePageFromLocaleName(c.locale, false), c.ansi) << c.locale;
    EXPECT_EQ(cv::CodePageFromLocaleName(c.locale, true), c.oem) << c.locale;
  }
  EXPECT_EQ(cv::CharsetFromAnsiCodePage(1252), 10);
  EXPECT_EQ(cv::CharsetFromAnsiCodePage(932), 19);
  EXPECT_EQ(cv::CharsetFromAnsiCodePage(437), 0);
  EXPECT_EQ(cv::CharsetFromOemCodePage(850), 35);
  EXPECT_EQ(cv::CharsetFromOemCodePage(866), 34);
}

TEST_F(Charsets, StartUpOnALatinAndAJapaneseSystem) {
  // However the test ends, the process starts up again as the Latin system it was before
  // (the English locale's pages 1252 and 437): the OEM page a start-up chose stays the
  // page of CodePage437 text for every later test of the program.
  struct LatinStartUp {
    ~LatinStartUp() {
      const char *all = std::getenv("LC_ALL");
      const std::string saved = all ? all : "";
      ::setenv("LC_ALL", "C", 1);
      ::setenv("CORVANE_CODEPAGE", "1252", 1);
      cv::InitSystemCharset();
      ::unsetenv("CORVANE_CODEPAGE");
      if (all) ::setenv("LC_ALL", saved.c_str(), 1);
      else ::unsetenv("LC_ALL");
    }
  } latinAgain;
  ::setenv("CORVANE_CODEPAGE", "1252", 1);
  ASSERT_TRUE(cv::InitSystemCharset());
  EXPECT_EQ(cv::SystemCharset(), 10);
  EXPECT_FALSE(cv::IsDoubleByteMode());
  ASSERT_NE(cv::DefaultNormalizationTable(), nullptr);
  int id = cv::NormalizationTableId(0);
  EXPECT_EQ(id, cv::Crc16(cv::DefaultNormalizationTable(), 256));
  EXPECT_EQ(cv::NormalizationTableFlag(0), cv::Crc16(cv::DefaultNormalizationTable() + 32, 95));
  EXPECT_TRUE(cv::HasNormalizationTable(id));
  EXPECT_EQ(cv::NormalizationTableId(1), 0);  // no extra tables of ours
  EXPECT_EQ(cv::NormalizationTableId(6), 0);
  char t[] = "Caf\xe9 na\xefve";
  cv::NormalizeText(t, 0);
  EXPECT_STREQ(t, "CAFE NAIVE");
  EXPECT_EQ(cv::CompareTextNormalized("cafe", "CAF\xc9"), 0);
  EXPECT_EQ(cv::CompareTextNormalized("caf", "cafe"), -1);
  EXPECT_EQ(cv::CompareTextNormalized("b", "A"), 1);
  std::string longA(400, 'a'), longB(400, 'A');
  EXPECT_EQ(cv::CompareTextNormalized(longA.c_str(), longB.c_str()), 0);
  int matched = 0;
  ASSERT_TRUE(cv::EvaluateLikeText("Z\xfcrich", "zu%", "", &matched));
  EXPECT_EQ(matched, 1);

  ::setenv("CORVANE_CODEPAGE", "932", 1);
  ASSERT_TRUE(cv::InitSystemCharset());
  EXPECT_EQ(cv::SystemCharset(), 19);
  EXPECT_EQ(cv::OemCharset(), 19);
  EXPECT_TRUE(cv::IsDoubleByteMode());
  EXPECT_TRUE(cv::IsLeadByte("\x82"));
  EXPECT_FALSE(cv::IsLeadByte("\xb1"));  // single-byte katakana
  EXPECT_EQ(cv::SystemToUtf8("\x82\xa0"), "\xe3\x81\x82");
  // Double-byte characters are left alone by the tables.
  char j[] = "a\x82\x61";
  cv::NormalizeText(j, 0);
  EXPECT_STREQ(j, "A\x82\x61");
}

// Text of ASCII bytes alone (paths, statements, most messages) converts without the
// conversion library: a plain run never opens a converter, and the first text that needs
// one opens the system page's, whose string tables are then made for that page.
TEST_F(Charsets, AsciiTextOpensNoConverter) {
  struct Case {
    int charset;
    const char *system;  // a character of the page beyond ASCII
    const char *utf8;    // the same in UTF-8
    const char *upper;   // CharToUpper of it in the page
  };
  const Case cases[] = {
      {cv::kCharsetWindowsLatin1, "\xe9", "\xc3\xa9", "\xc9"},
      {cv::kCharsetWindowsLatin2, "\xb9", "\xc4\x85", "\xa5"},
      {cv::kCharsetWindowsCyrillic, "\xe6", "\xd0\xb6", "\xc6"},
  };
  for (const Case &c : cases) {
    cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
    cv::CloseCodePageConverters();
    cv::ForgetCodePageTables();
    ASSERT_TRUE(cv::SelectSystemCharset(c.charset)) << c.charset;
    EXPECT_EQ(cv::SystemToUtf8("/tmp/a b/Plain_Name-1.tab"), "/tmp/a b/Plain_Name-1.tab");
    EXPECT_EQ(cv::Utf8ToSystem("Print \"x\" + 1\t;"), "Print \"x\" + 1\t;");
    EXPECT_EQ(cv::OpenCodePageConverterCount(), 0) << c.charset;
    // A long line cut to whole characters (a table definition's connection string, say):
    // the page has no lead bytes, which needs no converter to tell.
    const std::string line = std::string(300, 'x') + c.system + c.system;
    EXPECT_EQ(cv::WholeCharsPrefix(c.charset, line.data(), line.size(), 301), 301u) << c.charset;
    unsigned char lead[256];
    ASSERT_TRUE(cv::CharsetLeadBytes(c.charset, lead)) << c.charset;
    EXPECT_EQ(std::count(lead, lead + 256, 1), 0) << c.charset;
    EXPECT_EQ(cv::OpenCodePageConverterCount(), 0) << c.charset;
    EXPECT_EQ(cv::SystemToUtf8((std::string("a") + c.system).c_str()), std::string("a") + c.utf8) << c.charset;
    EXPECT_EQ(cv::Utf8ToSystem((std::string("a") + c.utf8).c_str()), std::string("a") + c.system) << c.charset;
    EXPECT_EQ(cv::OpenCodePageConverterCount(), 1) << c.charset;
    EXPECT_EQ(cv::StringCodePage(), cv::CharsetCodePage(c.charset));
    EXPECT_EQ(cv::CharToUpper(static_cast<unsigned char>(c.system[0])), static_cast<unsigned char>(c.upper[0]))
        << c.charset;
  }
  // The DOS pages keep their conversion (their converters turn three control codes), and
  // so do the East Asian ones.
  for (int page : {437, 850, 866, 932, 936, 949, 950}) EXPECT_FALSE(cv::AsciiCodePage(page)) << page;
}

TEST_F(Charsets, TerminalConverterNeverSplitsASequence) {
  char out[5];
  EXPECT_TRUE(cv::SystemTextToUtf8("ab\xe9\xe9", out, sizeof out));
  EXPECT_STREQ(out, "ab\xc3\xa9");
}

TEST_F(Charsets, NormalisationGrammar) {
  unsigned char table[256];
  // Every byte to itself, except a and A which share the value of A.
  std::string text = "0x01;";
  for (int b = 2; b < 256; ++b) {
    char e[8];
    std::snprintf(e, sizeof e, "0x%02X;", b);
    if (b == 'A') text += "(0x41;0x61);";
    else if (b == 'a') text += "@0x62;";
    else text += e;
  }
  ASSERT_EQ(cv::BuildNormalizationTableFromText(text.c_str(), table), 1)
      << cvtest::TakeShownMessages();
  EXPECT_EQ(table['a'], 'A');
  EXPECT_EQ(table['b'], 'b');
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  // Single characters stand for their own code; blanks are skipped.
  std::string chars = " 0x01 ;";
  for (int b = 2; b < 256; ++b) {
    char e[8];
    if (b == '7') std::snprintf(e, sizeof e, "7;");
    else std::snprintf(e, sizeof e, "0x%02x;", b);
    chars += e;
  }
  EXPECT_EQ(cv::BuildNormalizationTableFromText(chars.c_str(), table), 1);
  EXPECT_EQ(table['7'], '7');
  // The entry of 'B' written in other forms: a number keeps every digit however many
  // leading zeros it has, and a value far out of range stays out of range whatever
  // follows it.
  struct Form {
    const char *entry;
    int built;
  };
  const Form forms[] = {{"0x000000000000000000000042;", 1}, {"0X42;", 1},   {"B;", 1},
                        {"0x00000000000000000000004G;", -1}, {"0x4G;", -1}, {"0x1000000x;", -1},
                        {"0x0000000000000000000100;", -1}};
  for (const Form &form : forms) {
    std::string written;
    for (int b = 1; b < 256; ++b) {
      char e[8];
      std::snprintf(e, sizeof e, "0x%02X;", b);
      written += b == 'B' ? form.entry : e;
    }
    EXPECT_EQ(cv::BuildNormalizationTableFromText(written.c_str(), table), form.built) << form.entry;
    if (form.built == 1) { EXPECT_EQ(table['B'], 'B') << form.entry; }
    cvtest::TakeShownMessages();
  }
}

TEST_F(Charsets, NormalisationErrors) {
  unsigned char table[256];
  std::string missing;
  for (int b = 1; b < 256; ++b) {
    char e[8];
    std::snprintf(e, sizeof e, "0x%02X;", b);
    missing += b == 0x41 ? "@0x42;" : e;
  }
  EXPECT_EQ(cv::BuildNormalizationTableFromText(missing.c_str(), table), -1);
  EXPECT_EQ(cvtest::TakeShownMessages(), "Normalization table error: value for 0x41 never set.");

  EXPECT_EQ(cv::BuildNormalizationTableFromText("0x01;0x02;0x01;", table), -1);
  EXPECT_EQ(cvtest::TakeShownMessages(),
            "Normalization table error: value 0x01 set twice - once to 0x01, then to 0x03.");

  const char *syntax[] = {"0x01;G;", "0x00;", "0x100;", "@0x101;0x01;", "@G;", "0x;", "\x82\xa0;"};
  for (const char *s : syntax) {
    EXPECT_EQ(cv::BuildNormalizationTableFromText(s, table), -1) << s;
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find("Normalization table error"), std::string::npos) << s;
  }
  // With the user interface suppressed a bad table is never silent: its message is an
  // error the caller can read.
  cv::SetUserInterfaceSuppressed(true);
  cv::ClearErrors();
  EXPECT_EQ(cv::BuildNormalizationTableFromText("0x01;0x02;0x01;", table), -1);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  ASSERT_TRUE(cv::HasError(cv::kMsgSuppressedBox));
  EXPECT_STREQ(cv::FormatErrorEntry(&cv::GetErrorStack()->entries[0]),
               "Normalization table error: value 0x01 set twice - once to 0x01, then to 0x03.");
  cv::SetUserInterfaceSuppressed(false);
  cv::ClearErrors();
}

TEST_F(Charsets, ResourceTablesOfEverySystemSetLoad) {
  for (int id : {0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 54, 55, 56}) {
    ASSERT_TRUE(cv::LoadNormalizationTables(id)) << id << cvtest::TakeShownMessages();
    const unsigned char *t = cv::DefaultNormalizationTable();
    ASSERT_NE(t, nullptr);
    // The Like wildcards map to themselves and nothing else becomes one of them.
    for (int b = 1; b < 256; ++b) {
      if (b != '%') { EXPECT_NE(t[b], '%') << id << " byte " << b; }
      if (b != '_') { EXPECT_NE(t[b], '_') << id << " byte " << b; }
      EXPECT_NE(t[b], 0) << id << " byte " << b;
    }
    EXPECT_EQ(t['%'], '%');
    EXPECT_EQ(t['_'], '_');
    EXPECT_EQ(t['q'], 'Q');
  }
  cv::MemHandle none = nullptr;
  EXPECT_EQ(cv::BuildNormalizationTable(99999, &none), 0);
  EXPECT_EQ(none, nullptr);
}

// Every byte of the code pages behind the set ids, against an independent decoder
// (scripts/gen_codepage_reference.py).
TEST_F(Charsets, DecodingAgreesWithTheReferenceTable) {
  // Where the two libraries' vendor tables differ: micro sign against Greek mu, the
  // Arabic DOS page's presentation forms, the DOS Greek page's two accents, the Big5
  // rows of the Windows page's user-defined area and the single bytes 0x80, 0xA0,
  // 0xFD..0xFF of Shift-JIS, which the Windows page maps and ours leaves unmapped. The
  // Shift-JIS rows 0xED and 0xEE decode alike but encode back to the rows 0xFA and 0xFB,
  // as on Windows.
  const std::set<std::string> knownDifferences = {
      "19:ED40", "19:ED5C", "19:EDA1", "19:EE40", "19:EE5C", "19:EEA1",
      "36:AA", "38:E6", "39:E6", "40:E6", "41:E6", "43:25", "43:D7", "43:D8", "43:F1",
      "44:88", "44:EF", "17:C6A1", "17:C6FE", "17:C740", "17:C75C", "17:C7A1",
      "19:80", "19:A0", "19:FD", "19:FE", "19:FF"};
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/foundation/data/codepages.csv");
  ASSERT_TRUE(in.good());
  auto unhex = [](const std::string &h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
      out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
  };
  std::string line;
  std::getline(in, line);  // header
  int rows = 0, mismatches = 0;
  std::string report;
  std::map<int, std::vector<unsigned char>> leads;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string kind, cs, bytes, utf8;
    std::getline(ss, kind, ',');
    std::getline(ss, cs, ',');
    std::getline(ss, bytes, ',');
    std::getline(ss, utf8, ',');
    int id = std::stoi(cs);
    std::string raw = unhex(bytes);
    if (kind == "lead") {
      leads[id].push_back(static_cast<unsigned char>(raw[0]));
      continue;
    }
    ++rows;
    if (knownDifferences.count(cs + ":" + bytes)) continue;
    std::string got, back;
    bool ok = cv::CharsetToUtf8(id, raw.data(), raw.size(), &got) && got == unhex(utf8);
    // And back again, byte for byte.
    ok = ok && cv::Utf8ToCharset(id, got.data(), got.size(), &back) && back == raw;
    if (!ok && ++mismatches <= 20) report += cs + ":" + bytes + " ";
  }
  EXPECT_GT(rows, 7000);
  EXPECT_EQ(mismatches, 0) << report;
  ASSERT_EQ(leads.size(), 4u);
  // The lead-byte ranges of the Windows pages include their user-defined rows:
  // 0x81-0x9F and 0xE0-0xFC for 932, 0x81-0xFE for 936, 949 and 950.
  const std::map<int, int> leadCount = {{17, 126}, {18, 126}, {19, 60}, {20, 126}};
  for (const auto &[id, bytes] : leads) {
    unsigned char flags[256];
    ASSERT_TRUE(cv::CharsetLeadBytes(id, flags)) << id;
    int count = 0;
    for (int b = 0; b < 256; ++b) count += flags[b];
    for (unsigned char b : bytes) EXPECT_TRUE(flags[b]) << id << " lead " << int(b);
    EXPECT_EQ(count, leadCount.at(id)) << id;
    EXPECT_FALSE(flags[0x7F]) << id;
    EXPECT_FALSE(flags[0x80] && id == 19) << id;
  }
}

}  // namespace

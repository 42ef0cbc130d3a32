// Multibyte string helpers in the single-byte and the Japanese double-byte system set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace {

// Shift-JIS: 0x82 0xA0 is a hiragana letter; 0x95 0x5C is a kanji whose trail byte is "\".
constexpr const char *kHiragana = "\x82\xa0";
constexpr const char *kBackslashTrail = "\x95\x5c";

// The selected character set outlives a test, so SetUp selects Windows Latin 1 anew, whatever the
// test before left behind. A failed ASSERT in SetUp also keeps the test body from running in the
// wrong set.
class MbstringSingleByte : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsLatin1)); }
};

// TearDown runs even when an ASSERT has left the test body early, so the Japanese set does not
// leak into later tests of the same process.
class MbstringDoubleByte : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsJapanese));
    ASSERT_TRUE(cv::IsDoubleByteMode());
  }
  void TearDown() override { cv::SelectSystemCharset(cv::kCharsetWindowsLatin1); }
};

TEST_F(MbstringDoubleByte, StrcpynNeverSplitsACharacterAndFillsTheWholeSize) {
  std::string src = std::string("ab") + kHiragana + "cd";
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  // The size counts the terminator: 4 leaves three content bytes, "a", "b" and the lead byte 0x82.
  // Its trail byte does not fit, so the lead byte goes too and bytes 2 and 3 are zeroed. Size 5
  // below has room for both bytes of the character.
  cv::strcpyn(buf, src.c_str(), 4);
  EXPECT_EQ(std::string(buf), "ab");
  EXPECT_EQ(buf[2], 0);
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(buf[4], 'X');  // exactly size bytes written
  cv::strcpyn(buf, src.c_str(), 5);
  EXPECT_EQ(std::string(buf), std::string("ab") + kHiragana);
  // A lone lead byte at the very end of the source is dropped too.
  cv::strcpyn(buf, "a\x82", 8);
  EXPECT_EQ(std::string(buf), "a");
}

TEST_F(MbstringSingleByte, StrcpynBoundsAndZeroFill) {
  char buf[6];
  std::memset(buf, 'X', sizeof buf);
  cv::strcpyn(buf, "ab", 5);
  // memcmp rather than a string comparison, because the padding zeros would end a string early.
  // Size 5 gives "ab" and three zeros; the sixth byte must still be the "X" from the memset.
  EXPECT_EQ(std::memcmp(buf, "ab\0\0\0X", 6), 0);
  cv::strcpyn(buf, "abcdefgh", 5);
  EXPECT_STREQ(buf, "abcd");
  buf[0] = 'Q';
  cv::strcpyn(buf, "zz", 0);  // size 0 writes nothing
  EXPECT_EQ(buf[0], 'Q');
  // A null source is copied as an empty text.
  cv::strcpyn(buf, nullptr, 3);
  EXPECT_STREQ(buf, "");
}

// Text that is well-formed UTF-8 beyond ASCII (a file name, a UTF-8 file's text the system
// set could not hold) is cut at a UTF-8 character; any other text byte by byte.
TEST_F(MbstringSingleByte, BoundedCopiesNeverCutAUtf8Sequence) {
  const std::string e = "\xc3\xa9";              // e acute
  const std::string han = "\xe5\x9c\xb0";        // a CJK character
  const std::string face = "\xf0\x9f\x98\x80";  // beyond the BMP
  // size is the whole buffer with its terminator, so size - 1 bytes are the most that can be kept.
  // For "a" + e + e and size 3 that would be "a" and 0xC3; the half sequence is dropped and "a"
  // stays. In the 1252 row the first three bytes would pass as one UTF-8 sequence, but the fourth
  // is a stray continuation byte. The text as a whole decides, so the cut falls after two bytes.
  struct Case {
    const char *what;
    std::string source;
    std::size_t size;
    std::string expected;
  } cases[] = {
      {"two-byte sequence at the cut", "a" + e + e, 3, "a"},
      {"three-byte sequence at the cut", han + han, 6, han},
      {"four-byte sequence at the cut", "ab" + face, 5, "ab"},
      {"whole sequences fit", e + e, 5, e + e},
      {"a 1252 text is cut by byte", "\xe9\xa9\xa9\xa9", 3, "\xe9\xa9"},
      {"a text that is not utf-8 as a whole", "\xe9" + e + e, 3, "\xe9\xc3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    char padded[12], terminated[12];
    std::memset(padded, 'X', sizeof padded);
    std::memset(terminated, 'X', sizeof terminated);
    cv::strcpyn(padded, c.source.c_str(), c.size);
    cv::strcpyt(terminated, c.source.c_str(), c.size);
    EXPECT_EQ(std::string(padded), c.expected);
    EXPECT_EQ(std::string(terminated), c.expected);
    // The string comparisons above stop at the first zero, so the zero fill up to size is checked
    // byte by byte here.
    for (std::size_t i = c.expected.size(); i < c.size; ++i) EXPECT_EQ(padded[i], 0) << i;
    // CharBoundaryLength takes the same size, terminator included, and gives the number of bytes
    // the two copies keep.
    EXPECT_EQ(cv::CharBoundaryLength(c.source.c_str(), c.source.size(), c.size), c.expected.size());
  }
}

// The terminated copy cuts as strcpyn does but leaves the bytes past its terminator alone.
TEST_F(MbstringDoubleByte, StrcpytCutsAsStrcpynAndWritesOnlyTheCopyAndItsTerminator) {
  const std::string src = std::string("ab") + kHiragana + "cd";
  struct Case {
    const char *source;
    std::size_t size;
    std::string expected;
  } cases[] = {
      {src.c_str(), 4, "ab"},                            // the character would be split
      {src.c_str(), 5, std::string("ab") + kHiragana},
      {src.c_str(), 8, src},
      {"a\x82", 8, "a"},                                 // a lone lead byte at the end
      {"", 8, ""},
      {nullptr, 3, ""},
  };
  for (const Case &c : cases) {
    char padded[10], terminated[10];
    std::memset(padded, 'X', sizeof padded);
    std::memset(terminated, 'X', sizeof terminated);
    cv::strcpyn(padded, c.source, c.size);
    cv::strcpyt(terminated, c.source, c.size);
    EXPECT_EQ(std::string(terminated), c.expected) << c.size;
    EXPECT_EQ(std::string(terminated), std::string(padded)) << c.size;
    // Starts one past the terminator, which sits at expected.size(). From there on strcpyt must
    // have left the "X" bytes alone, where strcpyn would have written zeros up to size.
    for (std::size_t i = c.expected.size() + 1; i < sizeof terminated; ++i)
      EXPECT_EQ(terminated[i], 'X') << "byte " << i << " of a copy of size " << c.size;
  }
  char untouched = 'Q';
  cv::strcpyt(&untouched, "zz", 0);  // size 0 writes nothing
  EXPECT_EQ(untouched, 'Q');
}

TEST_F(MbstringDoubleByte, SearchesOnlyMatchAtCharacterStarts) {
  // The bytes are "a", 0x95, 0x5C, "b", 0x5C, "c" at offsets 0 to 5: six bytes but five
  // characters. A search by byte would stop at offset 2, inside the kanji.
  std::string s = std::string("a") + kBackslashTrail + "b\\c";
  const char *p = cv::FindChar(s.c_str(), '\\');
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p - s.c_str(), 4);  // the real "\" after b, not the trail byte
  EXPECT_EQ(cv::FindChar(kBackslashTrail, '\\'), nullptr);
  EXPECT_EQ(cv::FindLastChar(kBackslashTrail, '\\'), nullptr);
  EXPECT_EQ(cv::CountChars(s.c_str()), 5);
  EXPECT_EQ(cv::FindAnyChar(kBackslashTrail, "\\/"), nullptr);
  // This one gives an offset, while FindAnyChar and FindChar give a pointer or null.
  EXPECT_EQ(cv::FindLastAnyChar(s.c_str(), "\\"), 4);
  EXPECT_EQ(cv::CountCharsNotInSet(s.c_str(), "\\"), 4);
  EXPECT_EQ(cv::FindSubstring(s.c_str(), "\\c") - s.c_str(), 4);
  EXPECT_EQ(cv::FindSubstring(kBackslashTrail, "\\"), nullptr);
  // A double-byte character of the set matches only when both bytes match.
  EXPECT_EQ(cv::FindAnyChar(s.c_str(), kBackslashTrail) - s.c_str(), 1);
  std::string lead = std::string(kHiragana) + kHiragana;
  EXPECT_EQ(cv::LastCharPointer(lead.c_str()) - lead.c_str(), 2);
  // PrevChar is given the start of the text as well as the position: in this set a byte value can
  // be a lead or a trail byte, so looking one byte back does not tell where a character begins.
  EXPECT_EQ(cv::PrevChar(lead.c_str(), lead.c_str() + 4) - lead.c_str(), 2);
  EXPECT_EQ(cv::NextChar(lead.c_str()) - lead.c_str(), 2);
}

TEST_F(MbstringDoubleByte, ReverseReplaceAndCaseKeepCharactersWhole) {
  std::string s = std::string("a") + kBackslashTrail + "b";
  // ReverseString and the calls after it change the text in place, so they get a writable copy,
  // and the terminator is added by hand because the string's iterators leave it out. Reversing by
  // byte would give "b", 0x5C, 0x95, "a" and break the kanji.
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back(0);
  cv::ReverseString(buf.data());
  EXPECT_EQ(std::string(buf.data()), std::string("b") + kBackslashTrail + "a");
  cv::ReplaceAnyChar(buf.data(), "\\", '/');  // the trail byte is no "\"
  EXPECT_EQ(std::string(buf.data()), std::string("b") + kBackslashTrail + "a");
  cv::StringToUpper(buf.data());
  EXPECT_EQ(std::string(buf.data()), std::string("B") + kBackslashTrail + "A");
  // Single-byte katakana count as letters in the Japanese set.
  EXPECT_TRUE(cv::IsLetterChar(0xB1));
}

TEST_F(MbstringDoubleByte, TokenizerDoesNotCutAtATrailByte) {
  std::string s = std::string("x") + kBackslashTrail + "\\y";
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back(0);
  char *t = cv::TokenizeString(buf.data(), "\\");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t), std::string("x") + kBackslashTrail);
  // A null text means go on with the text of the previous call, so the position is kept between
  // calls and the order of the calls matters.
  t = cv::TokenizeString(nullptr, "\\");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "y");
  EXPECT_EQ(cv::TokenizeString(nullptr, "\\"), nullptr);
}

TEST_F(MbstringSingleByte, TokenizerSkipsEmptyFields) {
  // Leading, doubled and trailing separators give no empty tokens: of the five fields here only
  // "a" and "b" come back. Asking again after the end still gives null.
  char text[] = ",a,,b,";
  EXPECT_STREQ(cv::TokenizeString(text, ","), "a");
  EXPECT_STREQ(cv::TokenizeString(nullptr, ","), "b");
  EXPECT_EQ(cv::TokenizeString(nullptr, ","), nullptr);
  EXPECT_EQ(cv::TokenizeString(nullptr, ","), nullptr);
}

TEST_F(MbstringSingleByte, ComparisonsFollowTheCodePage) {
  EXPECT_EQ(cv::CompareNoCase("Abc", "aBC"), 0);
  EXPECT_TRUE(cv::StringsEqualNoCase("caf\xe9", "CAF\xc9"));  // e acute in Windows Latin 1
  EXPECT_FALSE(cv::StringsEqualNoCase("cafe", "caf\xe9"));
  EXPECT_FALSE(cv::StringsEqual("abc", "ABC"));
  // In byte order "B" (0x42) comes before "a" (0x61) and the result would be positive.
  EXPECT_LT(cv::CompareStrings("apple", "Banana"), 0);  // locale order, not byte order
  EXPECT_LT(cv::CompareNoCase("a", "B"), 0);
  EXPECT_GT(cv::CompareStrings("b", "a"), 0);
  // Texts that differ in case alone have a definite order too; zero is left to equal texts.
  EXPECT_NE(cv::CompareStrings("a", "A"), 0);
  // Characters the locale order would ignore still make texts different.
  EXPECT_NE(cv::CompareNoCase("a\x01", "A"), 0);
  EXPECT_NE(cv::CompareNoCase("\xe9\x01", "\xc9"), 0);
  EXPECT_EQ(cv::CompareNoCase("\xe9T\xc9", "\xc9t\xe9"), 0);
  EXPECT_EQ(cv::CompareNoCaseN("HelloX", "helloY", 5), 0);
  EXPECT_NE(cv::CompareNoCaseN("HelloX", "helloY", 6), 0);
  EXPECT_TRUE(cv::StringsEqualN("abcd", "abce", 3));
  EXPECT_TRUE(cv::StringsEqualNoCaseN("ABcd", "abCE", 3));
  EXPECT_TRUE(cv::EqualsNoCaseLen("Map", "MAP", 3));
  // The length belongs to the second text, and the first must end there as well.
  // StringsEqualNoCaseN above compares a prefix instead and ignores what follows its three
  // characters.
  EXPECT_FALSE(cv::EqualsNoCaseLen("Maps", "MAP", 3));
  EXPECT_TRUE(cv::ContainsTextNoCase("Corvane Map", "MAP"));
  EXPECT_FALSE(cv::ContainsTextNoCase("Corvane", "map"));
  // Long texts take the allocated path of the bounded comparisons.
  std::string a(600, 'x'), b(600, 'X');
  EXPECT_EQ(cv::CompareNoCaseN(a.c_str(), b.c_str(), 500), 0);
  EXPECT_TRUE(cv::StringsEqualNoCaseN(a.c_str(), b.c_str(), 599));
}

TEST_F(MbstringSingleByte, CaseAndClassesOfTheCodePage) {
  EXPECT_EQ(cv::CharToUpper(0xe9), 0xc9);
  EXPECT_EQ(cv::CharToLower('Q'), 'q');
  // Capitals do not simply lie 0x20 lower: that holds for 0xE9 and 0xC9, but 0xFF less 0x20 is
  // 0xDF, the sharp s.
  EXPECT_EQ(cv::CharToUpper(0xff), 0x9f);  // y diaeresis has its capital in 1252
  EXPECT_TRUE(cv::IsLetterChar(0xe9));
  EXPECT_FALSE(cv::IsLetterChar('1'));
  EXPECT_TRUE(cv::IsLetterOrDigitChar('1'));
  EXPECT_FALSE(cv::IsLetterChar(0xB1));  // plus-minus in Latin 1
  EXPECT_TRUE(cv::IsUpperChar(0xc9));
  EXPECT_TRUE(cv::IsLowerChar(0xe9));
  // 0x81 has no character assigned in Windows Latin 1 and still counts as printable; the control
  // code 7 does not.
  EXPECT_TRUE(cv::IsPrintableChar(0x81));
  EXPECT_FALSE(cv::IsPrintableChar(7));
  // The switch lasts beyond this test; the next SetUp of this fixture selects Latin 1 again.
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsCyrillic));
  EXPECT_EQ(cv::CharToUpper(0xe0), 0xc0);  // Cyrillic small a
  EXPECT_TRUE(cv::StringsEqualNoCase("\xe0\xe1", "\xc0\xc1"));
}

TEST_F(MbstringSingleByte, Trimming) {
  char a[] = " \t\x01hello \r\n\x02";
  // The two results mean different things: TrimLeadingSpace gives the number of bytes removed
  // (blank, tab and 0x01 make 3), TrimTrailingSpace the length that is left (5 for "hello", 0 for
  // a text of blanks). Both take control codes as space.
  EXPECT_EQ(cv::TrimLeadingSpace(a), 3);
  EXPECT_EQ(cv::TrimTrailingSpace(a), 5);
  EXPECT_STREQ(a, "hello");
  char b[] = "  \tx";
  // TrimLeadingBlanks removes blanks alone and stops at the tab, unlike TrimLeadingSpace.
  EXPECT_EQ(cv::TrimLeadingBlanks(b), 2);
  EXPECT_STREQ(b, "\tx");
  char c[] = "a\tb\x01";
  cv::ReplaceUnprintable(c);
  EXPECT_STREQ(c, "a b ");
  char d[] = "   ";
  EXPECT_EQ(cv::TrimTrailingSpace(d), 0);
  unsigned char n[4] = {1, 2, 3, 4};
  cv::ReverseBytes(n, 4);
  EXPECT_EQ(n[0], 4);
  EXPECT_EQ(n[3], 1);
}

TEST_F(MbstringSingleByte, Quoting) {
  // size covers both quotes and the terminator, so size - 3 bytes are left for content: none at 3,
  // two at 5. A null quote means the double quote, an empty one copies without quoting, which
  // leaves size - 1 bytes ("pla" at 4). Quotes inside the text are doubled, so a single one
  // becomes four.
  struct Case {
    const char *src;
    const char *quote;
    std::size_t size;
    const char *expected;
  } cases[] = {
      {"\"", nullptr, 20, "\"\"\"\""},
      {"abc", nullptr, 3, "\"\""},
      {"abc", nullptr, 5, "\"ab\""},
      {"a\"b", nullptr, 6, "\"a\"\"\""},  // doubled quote fits: a, "", then cut
      {"a\"b", nullptr, 5, "\"a\""},      // only one copy would fit: cut before it
      {"it's", "'", 20, "'it''s'"},
      {"plain", "", 4, "pla"},
  };
  for (const Case &c : cases) {
    char buf[32];
    cv::QuoteTextWith(buf, c.src, c.quote, c.size);
    EXPECT_STREQ(buf, c.expected) << c.src << " size " << c.size;
  }
  char inplace[32] = "say \"hi\"";
  // Source and target are the same buffer and the text grows from 8 to 12 bytes. Writing forwards
  // while reading would overwrite bytes that are still to be read.
  cv::QuoteText(inplace, inplace, sizeof inplace);
  EXPECT_STREQ(inplace, "\"say \"\"hi\"\"\"");
  char out[32];
  // Reading ends at the closing quote, so " rest" is dropped; a doubled quote inside does not end
  // it and comes out as one.
  cv::UnquoteText(out, "\"say \"\"hi\"\"\" rest", nullptr, sizeof out);
  EXPECT_STREQ(out, "say \"hi\"");
  cv::UnquoteText(out, "no quotes", nullptr, sizeof out);
  EXPECT_STREQ(out, "no quotes");
  cv::UnquoteText(out, "\"abcdef\"", nullptr, 4);
  EXPECT_STREQ(out, "abc");
  cv::UnquoteText(inplace, inplace, nullptr, sizeof inplace);
  EXPECT_STREQ(inplace, "say \"hi\"");
}

TEST_F(MbstringDoubleByte, QuotingCutsWholeCharacters) {
  char buf[16];
  std::string s = std::string("a") + kHiragana;
  cv::QuoteText(buf, s.c_str(), 5);  // room for two content bytes: "a" only
  EXPECT_STREQ(buf, "\"a\"");
  // Size 4 leaves three bytes: one character takes two, and the second would be split.
  cv::UnquoteText(buf, (std::string("\"") + kHiragana + kHiragana + "\"").c_str(), nullptr, 4);
  EXPECT_EQ(std::string(buf), kHiragana);
}

TEST_F(MbstringSingleByte, NameLists) {
  // The list starts as a null handle and the first NameListAdd allocates it. The result of an add
  // is the entry's position, or 0 when nothing was added, as for the empty name below.
  cv::MemHandle list = nullptr;
  int v = 7;
  int first = cv::NameListAdd(&list, "Rivers", &v, sizeof v, 1);
  EXPECT_EQ(first, 1);
  v = 8;
  // A sorted insert moves the entries behind it: Lakes takes position 1, which Rivers had, so the
  // value in first no longer leads to Rivers. A position holds only until such an insert.
  int lakes = cv::NameListAdd(&list, "Lakes", &v, sizeof v, 1);
  EXPECT_EQ(lakes, 1);  // sorted: goes before Rivers
  v = 9;
  // Names match ignoring case. The stored spelling stays "Lakes" and the data becomes 9, as the
  // read below shows.
  EXPECT_EQ(cv::NameListAdd(&list, "LAKES", &v, sizeof v, 1), lakes);  // same entry, data replaced
  EXPECT_EQ(cv::NameListAdd(&list, "", &v, sizeof v, 1), 0);
  v = 10;
  cv::NameListAdd(&list, "Zones", &v, sizeof v, 0);
  char name[16];
  int data = 0;
  // NameListGetNth counts entries from 0, while NameListGetAt takes a position given by
  // NameListAdd.
  ASSERT_TRUE(cv::NameListGetNth(&list, 0, name, sizeof name, &data, sizeof data));
  EXPECT_STREQ(name, "Lakes");
  EXPECT_EQ(data, 9);
  ASSERT_TRUE(cv::NameListGetNth(&list, 2, name, sizeof name, &data, sizeof data));
  EXPECT_STREQ(name, "Zones");
  EXPECT_FALSE(cv::NameListGetNth(&list, 3, name, sizeof name, &data, sizeof data));
  EXPECT_TRUE(cv::NameListFind(&list, "rivers", &data, sizeof data));
  EXPECT_EQ(data, 7);
  EXPECT_FALSE(cv::NameListFind(&list, "Roads", &data, sizeof data));
  ASSERT_TRUE(cv::NameListGetAt(&list, lakes, name, sizeof name, &data, sizeof data));
  EXPECT_STREQ(name, "Lakes");
  EXPECT_FALSE(cv::NameListGetAt(&list, 100000, name, sizeof name, &data, sizeof data));
  // A position outside the list also empties the name buffer, so the name of the read before it
  // does not linger.
  EXPECT_STREQ(name, "");
  ffree2(&list);
  cv::MemHandle empty = nullptr;
  EXPECT_FALSE(cv::NameListFind(&empty, "x", nullptr, 0));
  // Lists without a data part.
  EXPECT_EQ(cv::NameListAdd(&empty, "one", nullptr, 0, 0), 1);
  // Positions count bytes from 1: "one" and its terminator fill bytes 1 to 4, so "two" begins at
  // 5.
  EXPECT_EQ(cv::NameListAdd(&empty, "two", nullptr, 0, 0), 5);
  ASSERT_TRUE(cv::NameListGetNth(&empty, 1, name, sizeof name, nullptr, 0));
  EXPECT_STREQ(name, "two");
  ffree2(&empty);
}

TEST_F(MbstringSingleByte, NameListAddFailsCleanlyWhenMemoryRunsOut) {
  cv::MemHandle list = nullptr;
  cv::NameListAdd(&list, "a", nullptr, 0, 0);
  // Lets no allocation pass and makes the next one fail. The name of 4000 bytes forces the list to
  // grow; a short one might fit into spare room and never reach the failure.
  cv::SetMemoryFailureInjection(0, 1);
  std::string big(4000, 'n');
  EXPECT_EQ(cv::NameListAdd(&list, big.c_str(), nullptr, 0, 0), 0);
  cv::SetMemoryFailureInjection(-1, 0);
  EXPECT_TRUE(cv::NameListFind(&list, "a", nullptr, 0));  // nothing lost
  ffree2(&list);
  // The failed add has posted an error, which would otherwise still be there for later tests.
  cv::ClearErrors();
}

// ok is the return value of MatchPattern, 0 for a misplaced escape; matched counts only when ok is
// 1.
struct LikeCase {
  const char *text, *pattern, *escape;
  int ok, matched;
};

TEST_F(MbstringSingleByte, MatchPatternCases) {
  // "_" takes exactly one character and "%" any run, the empty one included. Two percent signs
  // together are not two wildcards: "ab" does not match "ab%%". An escape may stand before "%",
  // "_" or itself; before another character or at the end of the pattern it is an error.
  const LikeCase cases[] = {
      {"abc", "a_c", "", 1, 1},   {"ac", "a_c", "", 1, 0},     {"abc", "a%", "", 1, 1},
      {"a", "a%", "", 1, 1},      {"ab", "ab%%", "", 1, 0},    {"ab", "a%b", "", 1, 1},
      {"abc", "%c%", "", 1, 1},   {"abc", "%", "", 1, 1},      {"", "%", "", 1, 1},
      {"", "", "", 1, 1},         {"x", "", "", 1, 0},         {"100%", "100!%", "!", 1, 1},
      {"1000", "100!%", "!", 1, 0}, {"a_b", "a!_b", "!", 1, 1}, {"axb", "a!_b", "!", 1, 0},
      {"a!b", "a!!b", "!", 1, 1}, {"ab", "a!b", "!", 0, 0},    {"ab", "a!", "!", 0, 0},
      {"zz", "x!a", "!", 1, 0},  // the error is never reached
      {"abcabc", "%b%b%", "", 1, 1}, {"abcac", "%b%b%", "", 1, 0},
  };
  for (const LikeCase &c : cases) {
    cv::ClearErrors();
    // Starts at -1, so a match that returns 1 without setting its result fails the test.
    int matched = -1;
    int ok = cv::MatchPattern(c.text, c.pattern, c.escape, &matched);
    EXPECT_EQ(ok, c.ok) << c.text << " like " << c.pattern;
    if (ok) {
      EXPECT_EQ(matched, c.matched) << c.text << " like " << c.pattern;
    }
    EXPECT_EQ(cv::HasError(cv::kMsgLikeBadEscape) != 0, !c.ok) << c.pattern;
  }
  cv::ClearErrors();
}

TEST_F(MbstringDoubleByte, LikeStepsByCharacter) {
  std::string text = std::string(kHiragana) + "x";
  int matched = 0;
  ASSERT_TRUE(cv::MatchPattern(text.c_str(), "_x", "", &matched));
  EXPECT_EQ(matched, 1);
  // Taken by bytes, the two "_" would match 0x82 and 0xA0 and the pattern would fit.
  ASSERT_TRUE(cv::MatchPattern(text.c_str(), "__x", "", &matched));
  EXPECT_EQ(matched, 0);
  // "\" as a pattern literal does not match the trail byte of a character.
  ASSERT_TRUE(cv::MatchPattern(kBackslashTrail, "%\\", "", &matched));
  EXPECT_EQ(matched, 0);
}

TEST_F(MbstringSingleByte, LikeWithManyPercentSignsStaysFast) {
  // The text has no "b", so the match must fail. Trying each way of placing 40 earlier "%" would
  // never end in time; the time limit holds the matcher to work that grows moderately with text
  // and pattern.
  std::string text(20000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "%a";
  pattern += "%b";
  auto start = std::chrono::steady_clock::now();
  int matched = 1;
  ASSERT_TRUE(cv::MatchPattern(text.c_str(), pattern.c_str(), "", &matched));
  EXPECT_EQ(matched, 0);
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);
}

TEST_F(MbstringSingleByte, EvaluateLikeTextChecksItsOperands) {
  int matched = 1;
  EXPECT_EQ(cv::EvaluateLikeText("abc", "a%", "!!", &matched), 0);
  // matched went in as 1, so a refused call is seen to reset it.
  EXPECT_EQ(matched, 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgLikeEscapeTooLong));
  cv::ClearErrors();
  EXPECT_EQ(cv::EvaluateLikeText(nullptr, "a%", "", &matched), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgNotComparable));
  cv::ClearErrors();
  EXPECT_EQ(cv::EvaluateLikeText("100%", "100!%", "!", &matched), 1);
  EXPECT_EQ(matched, 1);
  std::string longText(800, 'q');
  EXPECT_EQ(cv::EvaluateLikeText(longText.c_str(), "q%q", "", &matched), 1);
  EXPECT_EQ(matched, 1);
}

TEST_F(MbstringSingleByte, EvaluateLikeOnValues) {
  cv::Value text{}, pattern{}, escape{}, number{}, result{};
  ASSERT_TRUE(cv::MakeValue(&text, cv::kTagChar, "100%"));
  ASSERT_TRUE(cv::MakeValue(&pattern, cv::kTagChar, "100!%"));
  ASSERT_TRUE(cv::MakeValue(&escape, cv::kTagChar, "!"));
  ASSERT_TRUE(cv::MakeValue(&number, cv::kTagFloat, 2.5));
  EXPECT_EQ(cv::EvaluateLike(&text, &pattern, &escape, &result), 1);
  EXPECT_EQ(result.tag, cv::kTagLogical);
  EXPECT_EQ(result.u.logical, 1);
  // A Value that is no text counts as an empty escape: "!" is then a literal.
  EXPECT_EQ(cv::EvaluateLike(&text, &pattern, &number, &result), 1);
  EXPECT_EQ(result.u.logical, 0);
  EXPECT_EQ(cv::EvaluateLike(&number, &pattern, &escape, &result), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgNotComparable));
  // A refused comparison still leaves a logical 0 in the result, so its tag can be read either
  // way.
  EXPECT_EQ(result.tag, cv::kTagLogical);
  EXPECT_EQ(result.u.logical, 0);
  cv::ClearErrors();
  cv::Value longEscape{};
  ASSERT_TRUE(cv::MakeValue(&longEscape, cv::kTagChar, "!!"));
  // The escape is refused before the operands are looked at.
  EXPECT_EQ(cv::EvaluateLike(&number, &pattern, &longEscape, &result), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgLikeEscapeTooLong));
  EXPECT_FALSE(cv::HasError(cv::kMsgNotComparable));
  for (cv::Value *v : {&text, &pattern, &escape, &number, &longEscape, &result}) cv::FreeValue(v);
}

}  // namespace

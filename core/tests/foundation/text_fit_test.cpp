// User text cut to a fixed buffer, copied or formatted: at a character boundary of the
// system set, and of UTF-8 in text that is well-formed UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/mbstring.h"
#include "foundation/text_fit.h"

namespace {

std::string Repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Case {
  const char *what;
  std::string text;
  std::size_t size;
  std::string want;
};

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsLatin1)); }
  void TearDown() override { cv::SelectSystemCharset(cv::kCharsetWindowsLatin1); }

  static void Check(const Case &c) {
    SCOPED_TRACE(c.what);
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    cv::strcpyt(buffer, c.text.c_str(), c.size);
    EXPECT_EQ(std::string(buffer), c.want);
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(cv::FormatFittingText(buffer, c.size, "%s", c.text.c_str()), static_cast<int>(c.want.size()));
    EXPECT_EQ(std::string(buffer), c.want);
    EXPECT_EQ(buffer[c.size], 'X');  // nothing past the buffer
  }
};

TEST_F(TextFit, ASingleByteSetCutsAtTheByteAndUtf8AtTheCharacter) {
  const std::string e = "\xc3\xa9";           // UTF-8 e acute
  const std::string han = "\xe5\x9c\xb0";     // UTF-8 CJK "ground"
  const std::string face = "\xf0\x9f\x98\x80";  // UTF-8 beyond the BMP
  const Case cases[] = {
      {"ascii", "abcdefgh", 5, "abcd"},
      {"fits whole", "ab" + e, 5, "ab" + e},
      {"1252 accents, every byte a character", "\xe9\xe8\xe0\xf4\xfc\xe7", 5, "\xe9\xe8\xe0\xf4"},
      {"utf-8 two-byte split", "a" + Repeat(e, 4), 5, "a" + e},
      {"utf-8 three-byte split", Repeat(han, 3), 8, han + han},
      {"utf-8 three-byte split after one", Repeat(han, 3), 6, han},
      {"utf-8 four-byte split", "ab" + face, 5, "ab"},
      {"utf-8 at the boundary", Repeat(e, 3), 5, e + e},
      {"not utf-8: a 1252 text cut by byte", "\xe9\xa9\xa9\xa9\xa9", 3, "\xe9\xa9"},
      {"size one", Repeat(e, 2), 1, ""},
  };
  for (const Case &c : cases) Check(c);
}

TEST_F(TextFit, ADoubleByteSetNeverSplitsACharacter) {
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsJapanese));
  ASSERT_TRUE(cv::IsDoubleByteMode());
  // Shift-JIS: 0x82 0xA0 a hiragana letter; 0x95 0x5C a kanji whose trail byte is "\";
  // 0x88 0x9F a kanji whose trail byte is also a lead byte.
  const std::string kana = "\x82\xa0", kanji = "\x95\x5c", leadTrail = "\x88\x9f";
  const Case cases[] = {
      {"lead byte at the cut", "a" + kana + kana, 5, "a" + kana},
      {"whole characters fit", kana + kanji, 5, kana + kanji},
      {"a trail byte that is also a lead byte ends a character", "a" + leadTrail + leadTrail, 4, "a" + leadTrail},
      {"even cut after single bytes", "ab" + kanji + kana, 5, "ab" + kanji},
  };
  for (const Case &c : cases) Check(c);
}

TEST_F(TextFit, AFormatIsCutAfterItIsMade) {
  char buffer[16];
  EXPECT_EQ(cv::FormatFittingText(buffer, sizeof buffer, "&%d. %s", 3, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 14);
  EXPECT_STREQ(buffer, "&3. \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_EQ(cv::FormatFittingText(buffer, 0, "%s", "untouched"), 0);
  EXPECT_STREQ(buffer, "&3. \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  cv::strcpyt(buffer, nullptr, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace

// The encoding names handed to outside libraries and translators name the encoding the
// set really is: text of each set read through the name (glibc's iconv as the outside
// reader) and through our own conversion gives the same characters. The two Chinese sets
// differ: the simplified one is GBK, not Big5.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "foundation/charset.h"

namespace {
namespace charset_encoding_names_test {

std::string ThroughIconv(const char *encoding, const std::string &bytes) {
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no such encoding>";
  std::string in = bytes, out(bytes.size() * 4 + 8, '\0');
  char *ip = in.data(), *op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const std::size_t done = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return "<not converted>";
  out.resize(out.size() - ol);
  return out;
}

TEST(CharsetEncodingNames, NameTheEncodingTheSetIs) {
  struct Case {
    int id;
    std::string bytes;
    const char *utf8;
  };
  const Case cases[] = {
      {cv::kCharsetWindowsSimpChinese, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},   // GBK
      {cv::kCharsetWindowsTradChinese, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},   // Big5
      {cv::kCharsetWindowsJapanese, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},      // Shift-JIS
      {cv::kCharsetWindowsCyrillic, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {cv::kCharsetIso8859_5, "\xBF\xE0\xD8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {cv::kCharsetWindowsLatin1, "\xE9\x80", "\xC3\xA9\xE2\x82\xAC"},
      {cv::kCharsetCodePage437, "\x82", "\xC3\xA9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(cv::CharsetName(c.id));
    EXPECT_EQ(ThroughIconv(cv::CharsetEncodingName(c.id), c.bytes), c.utf8) << cv::CharsetEncodingName(c.id);
    std::string ours;
    ASSERT_TRUE(cv::CharsetToUtf8(c.id, c.bytes.data(), c.bytes.size(), &ours));
    EXPECT_EQ(ours, c.utf8);
  }
  EXPECT_STREQ(cv::CharsetEncodingName(cv::kCharsetLics), "utf-8");
}

}  // namespace charset_encoding_names_test
}  // namespace

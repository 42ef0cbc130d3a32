// Text with effects: halo widths and stamping, shadow offsets and colours, boxes, all caps
// and expanded text, extents and metrics that leave room for the effects, and the single
// call of antialiased surfaces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/text_output.h"
#include "text_support.h"

using texttest::Font;

namespace {
namespace text_effects_test {

class Effects : public ::testing::Test {
 protected:
  void SetUp() override { texttest::PrepareTextServices(); }
};

TEST_F(Effects, HaloWidthAndShadowOffset) {
  struct Case {
    int height, halo, shadow;
  } cases[] = {{20, 1, 1}, {100, 2, 5}, {10, 1, 1}, {49, 1, 2}, {50, 2, 2}, {0, 1, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(cv::GetHaloWidth(c.height), c.halo) << c.height;
    EXPECT_EQ(cv::GetShadowOffset(c.height), c.shadow) << c.height;
  }
  // Exporting at four times the screen's resolution: limits and the unit scale.
  cv::SetExportDevice(true, 384, 384);
  int lo, hi;
  cv::GetHaloWidthLimits(&lo, &hi);
  EXPECT_EQ(lo, 4);
  EXPECT_EQ(hi, 8);
  EXPECT_EQ(cv::GetHaloWidth(100), 4);
  EXPECT_EQ(cv::GetShadowOffset(10), 4);
  cv::SetExportDevice(false, 0, 0);
}

TEST_F(Effects, ShadowColour) {
  struct Case {
    std::uint32_t fore, back;
    int halo;
    std::uint32_t shadow;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0, 0x808080},
      {0x808080, 0xFFFFFF, 0, 0xC0C0C0},   // grey text: light grey shadow
      {0x808080, 0xC0C0C0, 0, 0x000000},   // ... unless light grey is taken
      {0x000000, 0x808080, 1, 0xC0C0C0},   // grey halo
      {0x000000, 0x808080, 0, 0x808080},   // a grey back colour without halo or box is unseen
  };
  for (const auto &c : cases) {
    cv::FontStyle f = Font("Arial", 10, c.fore);
    f.backColor = c.back;
    f.halo = static_cast<std::uint16_t>(c.halo);
    EXPECT_EQ(cv::ShadowColour(&f), c.shadow) << std::hex << c.fore << " " << c.back;
  }
}

TEST_F(Effects, WorkingTextOfAllCapsAndExpanded) {
  char out[32];
  EXPECT_EQ(cv::SpaceOutText("ab", -1, out, sizeof out), 3);
  EXPECT_STREQ(out, "a b");
  EXPECT_EQ(cv::SpaceOutText("abcd", 2, out, sizeof out), 3);
  EXPECT_STREQ(out, "a b");
  EXPECT_EQ(cv::SpaceOutText("abc", -1, out, 4), 3);   // stops before it would not fit
  EXPECT_STREQ(out, "a b");
  cv::FontStyle f = Font("Arial", 10);
  f.expanded = 1;
  f.allCaps = 1;
  int n = 0;
  char *work = cv::PrepareEffectText(&f, "road", -1, &n);
  ASSERT_NE(work, nullptr);
  EXPECT_STREQ(work, "R O A D");
  EXPECT_EQ(n, 7);
  std::free(work);
  EXPECT_EQ(cv::PrepareEffectText(&f, "", -1, &n), nullptr);
  // A double-byte character stays whole between the blanks.
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsJapanese));
  const char sjis[] = "\x93\x8c\x8b\x9e";   // two kanji in code page 932
  EXPECT_EQ(cv::SpaceOutText(sjis, -1, out, sizeof out), 5);
  EXPECT_EQ(std::string(out), std::string("\x93\x8c \x8b\x9e"));
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

// On a UTF-8 system a character is its whole sequence, and an accent typed after its letter
// stays on it: expanded text spaces out characters, never the bytes of one, and all caps
// reaches the letters beyond ASCII.
TEST_F(Effects, WorkingTextOfUtf8Characters) {
  texttest::Utf8System utf8;
  ASSERT_TRUE(utf8.started());
  struct Case {
    const char *text;
    int length;            // in characters, -1 the whole text
    const char *expanded;
  } cases[] = {
      {"a\xc3\xa9" "b", -1, "a \xc3\xa9 b"},                     // a two-byte letter
      {"\xd0\xb4\xd0\xb0", -1, "\xd0\xb4 \xd0\xb0"},             // Cyrillic
      {"e\xcc\x81x", -1, "e\xcc\x81 x"},                       // e with a combining acute
      {"\xe2\x9c\x93\xf0\x9f\x97\xba", -1, "\xe2\x9c\x93 \xf0\x9f\x97\xba"},   // three and four bytes
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9 \xc3\xa9"},          // counted in characters
      {"\xffz", -1, "\xff z"},                                 // a stray byte counts alone
  };
  char out[64];
  for (const Case &c : cases) {
    const int n = cv::SpaceOutText(c.text, c.length, out, sizeof out);
    EXPECT_EQ(std::string(out), c.expanded) << c.text;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expanded))) << c.text;
  }
  // A character that would not fit whole is left out, not cut.
  EXPECT_EQ(cv::SpaceOutText("a\xc3\xa9", -1, out, 4), 2);
  EXPECT_STREQ(out, "a ");
  cv::FontStyle f = Font("Arial", 10);
  f.expanded = 1;
  f.allCaps = 1;
  int n = 0;
  char *work = cv::PrepareEffectText(&f, "\xc3\xa9t\xc3\xa9 \xd0\xb4\xc3\xbf", -1, &n);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(std::string(work), "\xc3\x89 T \xc3\x89   \xd0\x94 \xc5\xb8");
  EXPECT_EQ(n, static_cast<int>(std::strlen(work)));
  std::free(work);
}

TEST_F(Effects, ExtentsAndMetricsLeaveRoomForTheEffects) {
  cv::FwObject t = cv::CreateImageDrawTarget(10, 10);
  cv::FontStyle plain = Font("Arial", 12);
  cv::SelectFontStyle(t, &plain);
  int w = cv::TextExtentEx(t, "Halo", 4), l, a, d;
  cv::GetFontMetricsEx(t, &l, &a, &d);
  int h = a + d;
  cv::FontStyle halo = plain;
  halo.halo = 1;
  cv::SelectFontStyle(t, &halo);
  int hw = cv::GetHaloWidth(h);
  EXPECT_EQ(cv::TextExtentEx(t, "Halo", 4), w + 2 * hw);
  int l2, a2, d2;
  cv::GetFontMetricsEx(t, &l2, &a2, &d2);
  EXPECT_EQ(a2, a + hw);
  EXPECT_EQ(d2, d + hw);
  EXPECT_EQ(l2, l);
  // A box with the halo flag is a box: no halo part.
  cv::FontStyle box = halo;
  box.opaque = 1;
  cv::SelectFontStyle(t, &box);
  EXPECT_EQ(cv::TextExtentEx(t, "Halo", 4), w);
  // Shadow: the offset on the right and below; only a descent asked still gets both.
  cv::FontStyle shadow = halo;
  shadow.style |= cv::kFontShadow;
  cv::SelectFontStyle(t, &shadow);
  EXPECT_EQ(cv::TextExtentEx(t, "Halo", 4), w + 2 * hw + cv::GetShadowOffset(h));
  int onlyDescent = 0;
  cv::GetFontMetricsEx(t, nullptr, nullptr, &onlyDescent);
  EXPECT_EQ(onlyDescent, d + hw + cv::GetShadowOffset(h));
  // Expanded text measures its blanks.
  cv::FontStyle wide = plain;
  wide.expanded = 1;
  cv::SelectFontStyle(t, &wide);
  cv::SelectFontStyle(t, &plain);
  int spaced = cv::TextExtentEx(t, "H a l o", 7);
  cv::SelectFontStyle(t, &wide);
  EXPECT_EQ(cv::TextExtentEx(t, "Halo", 4), spaced);
  cv::DestroyDrawTarget(t);
}

std::vector<std::string> TextCalls(cv::FwObject t) {
  std::vector<std::string> out;
  for (const auto &c : cv::TakeDrawRecord(t)) {
    if (c.op != "DrawText" && c.op != "DrawTextEffects") continue;
    std::string s = c.op;
    for (int v : c.args) s += " " + std::to_string(v);
    out.push_back(s);
  }
  return out;
}

TEST_F(Effects, HaloIsStampedAroundTheText) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(200, 80);
  cv::FontStyle f = Font("Arial", 11);   // about 20 pixels high: halo width 1
  f.halo = 1;
  f.backColor = 0xFFFF00;
  cv::SelectFontStyle(t, &f);
  int a, d;
  cv::GetFontMetrics(t, nullptr, &a, &d);
  ASSERT_EQ(cv::GetHaloWidth(a + d), 1);
  cv::TakeDrawRecord(t);
  cv::TextOutEx(t, 10, 20, "Halo", 4);
  std::vector<std::string> calls = TextCalls(t);
  ASSERT_EQ(calls.size(), 9u);
  // Eight stamps around (11, 21), then the text itself there.
  EXPECT_EQ(calls[0], "DrawText 10 20 4");
  EXPECT_EQ(calls[7], "DrawText 12 22 4");
  EXPECT_EQ(calls[8], "DrawText 11 21 4");
  for (int i = 0; i < 8; ++i) EXPECT_NE(calls[i], "DrawText 11 21 4");
  // The halo colour is there, around the black text.
  EXPECT_GT(texttest::CountColour(t, 0xFFFF00, 30), 40);
  EXPECT_GT(texttest::CountColour(t, 0x000000, 60), 20);
  cv::DestroyDrawTarget(t);
}

TEST_F(Effects, ShadowLiesBehindAndBelow) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(200, 80);
  cv::FontStyle f = Font("Arial", 7);   // about 10 pixels: offset 1
  f.style = cv::kFontShadow;
  f.halo = 1;
  cv::SelectFontStyle(t, &f);
  cv::TakeDrawRecord(t);
  cv::TextOutEx(t, 10, 20, "S", 1);
  std::vector<std::string> calls = TextCalls(t);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "DrawText 13 23 1");          // offset 1 + twice the halo width
  EXPECT_EQ(calls.back(), "DrawText 11 21 1");      // the text over its halo
  cv::DestroyDrawTarget(t);
}

TEST_F(Effects, AntialiasedSurfacesDrawEffectsInOneCall) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(200, 80);
  cv::SetSmoothingMode(t, 2);
  cv::FontStyle f = Font("Arial", 20, 0x0000FF);
  f.halo = 1;
  f.style = cv::kFontShadow;
  cv::SelectFontStyle(t, &f);
  cv::TakeDrawRecord(t);
  cv::TextOutEx(t, 10, 10, "AA", 2);
  std::vector<std::string> calls = TextCalls(t);
  ASSERT_EQ(calls.size(), 1u);
  int a = 0, d = 0;
  cv::GetFontMetrics(t, nullptr, &a, &d);
  int w = cv::GetHaloWidth(a + d);
  std::string expected = "DrawTextEffects " + std::to_string(10 + w) + " " + std::to_string(10 + w) + " 2 1 1 0";
  EXPECT_EQ(calls[0], expected);
  EXPECT_GT(texttest::CountColour(t, 0x0000FF, 60), 30);
  EXPECT_GT(texttest::CountColour(t, 0x808080, 40), 10);
  cv::DestroyDrawTarget(t);
}

TEST_F(Effects, BoxBehindTheText) {
  cv::FwObject t = cv::CreateImageDrawTarget(200, 80);
  cv::FontStyle f = Font("Arial", 12, 0xFFFFFF);
  f.opaque = 1;
  f.backColor = 0x000080;
  f.style = cv::kFontShadow;
  cv::SelectFontStyle(t, &f);
  cv::TextOutEx(t, 10, 10, "Box", 3);
  EXPECT_EQ(cv::GetDrawPixel(t, 10, 10), 0x000080u);   // the box painted first
  EXPECT_GT(texttest::CountColour(t, 0xFFFFFF, 30), 200 * 80 / 2);
  // The font style is selected again afterwards, box included.
  cv::FontStyle back;
  ASSERT_TRUE(cv::GetSelectedFontStyle(t, &back, nullptr));
  EXPECT_EQ(back.opaque, 1);
  cv::DestroyDrawTarget(t);
}

}  // namespace text_effects_test
}  // namespace

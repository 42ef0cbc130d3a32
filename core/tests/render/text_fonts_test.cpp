// Fonts: substitution of missing faces, logical font heights, the face list, selection and
// the reselection cache, and the consistency of measured and drawn text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing_support.h"
#include "render/fonts.h"
#include "render/text_output.h"
#include "text_support.h"

using texttest::Font;

namespace {
namespace text_fonts_test {

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override { texttest::PrepareTextServices(); }
};

TEST_F(Fonts, MissingFacesAreReplacedWithinTheirGroup) {
  // A face fontconfig binds to an installed metric equal counts as installed; whether a
  // name is bound so depends on the machine's fontconfig rules, so a case allows either the
  // face or the first installed member of its group.
  struct Case {
    const char *asked;
    const char *expected;
    const char *orElse;
  } cases[] = {
      {"Arial", "Arial", "Arial"},                    // Liberation Sans stands for it
      {"Helvetica", "Helvetica", "Arial"},
      {"Helv", "Helvetica", "Arial"},                  // missing: walks its group
      {"MS Sans Serif", "Helvetica", "Arial"},
      {"Tms Rmn", "Times", "Times New Roman"},
      {"Times", "Times", "Times New Roman"},
      {"Courier", "Courier", "Courier New"},
      {"Liberation Sans", "Liberation Sans", "Liberation Sans"},
      {"Nowhere Grotesk", "Nowhere Grotesk", "Nowhere Grotesk"},   // begins no group
      {"Arial Narrow", "Arial Narrow", "Arial Narrow"},            // unchanged either way
  };
  for (const auto &c : cases) {
    char out[cv::kFaceNameSize];
    cv::SubstituteFontName(c.asked, out);
    EXPECT_TRUE(std::strcmp(out, c.expected) == 0 || std::strcmp(out, c.orElse) == 0) << c.asked << " -> " << out;
  }
  // Every result of a group member is installed, or the name itself when nothing is.
  char out[cv::kFaceNameSize];
  cv::SubstituteFontName("Tms Rmn", out);
  EXPECT_NE(cv::FindFontListEntry(out), nullptr) << out;
}

TEST_F(Fonts, LogicalFontHeightsFollowTheResolution) {
  cv::FwObject t = cv::CreateImageDrawTarget(10, 10);
  struct Case {
    int points;
    int height;
  } cases[] = {{10, -13}, {1, -1}, {12, -16}, {72, -96}};
  for (const auto &c : cases) {
    cv::FontStyle f = Font("Arial", c.points);
    cv::FwLogFont lf;
    cv::MakeLogFont(t, &f, 0, &lf);
    EXPECT_EQ(lf.height, c.height) << c.points;
  }
  // Selection limits the size to 1..999.
  cv::FontStyle f = Font("Arial", 0);
  cv::SelectFontStyle(t, &f);
  cv::FwLogFont lf;
  ASSERT_TRUE(cv::GetWinFont(t, &lf, nullptr, nullptr, nullptr));
  EXPECT_EQ(lf.height, -1);
  f.pointSize = 2000;
  cv::SelectFontStyle(t, &f);
  cv::GetWinFont(t, &lf, nullptr, nullptr, nullptr);
  EXPECT_EQ(lf.height, -1332);
  // The window remembers the caller's record, unclamped, and the angle.
  cv::SelectFontStyleAngle(t, &f, 450);
  cv::FontStyle back;
  std::int16_t angle = 0;
  ASSERT_TRUE(cv::GetSelectedFontStyle(t, &back, &angle));
  EXPECT_EQ(back.pointSize, 2000);
  EXPECT_EQ(angle, 450);
  // Bold, italic, underline from the style bits.
  f.style = cv::kFontBold | cv::kFontItalic | cv::kFontUnderline;
  cv::MakeLogFont(t, &f, 0, &lf);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_EQ(lf.italic, 1);
  EXPECT_EQ(lf.underline, 1);
  EXPECT_EQ(lf.strikeOut, 0);
  cv::DestroyDrawTarget(t);
}

TEST_F(Fonts, FaceList) {
  // A face first used by a font style is listed from then on.
  char name[64];
  bool found = false;
  for (int i = 0; cv::GetNthFontName(i, name, sizeof name); ++i) found |= std::strcmp(name, "Made Up Face") == 0;
  EXPECT_FALSE(found);
  cv::FwObject t = cv::CreateImageDrawTarget(10, 10);
  cv::FontStyle f = Font("Made Up Face", 10);
  cv::FwLogFont lf;
  cv::MakeLogFont(t, &f, 0, &lf);
  // It is entered as met on first use (not a TrueType face of any device seen).
  const cv::FontListEntry *made = cv::FindFontListEntry("Made Up Face");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->flags, cv::kFaceOnScreen | cv::kFaceNotTrueType | cv::kFaceFirstUse);
  EXPECT_EQ(made->sansSerif, -1);
  // Symbol faces: by name (ESRI..., Carta S) or a face without Latin letters.
  cv::FwLogFont esri{};
  std::strcpy(esri.faceName, "esri cartography");
  cv::EnumFontsProc(&esri, cv::kFwTrueTypeFont, 0, cv::kFaceOnScreen);
  std::strcpy(esri.faceName, "Carta");
  cv::EnumFontsProc(&esri, cv::kFwTrueTypeFont, 0, cv::kFaceOnScreen);
  EXPECT_EQ(cv::FindFontListEntry("esri cartography")->symbolFont, 1);
  EXPECT_EQ(cv::FindFontListEntry("Carta")->symbolFont, 0);
  EXPECT_EQ(cv::FindFontListEntry("OpenSymbol")->symbolFont, 1);
  EXPECT_EQ(cv::FindFontListEntry("DejaVu Sans")->symbolFont, 0);
  // Outline faces rotate.
  cv::FontStyle dejavu = Font("DejaVu Sans", 10);
  EXPECT_TRUE(cv::FontCanRotate(&dejavu));
  cv::DestroyDrawTarget(t);
}

TEST_F(Fonts, SansSerifFromPanose) {
  cv::FwObject t = cv::CreateImageDrawTarget(10, 10);
  cv::FontStyle sans = Font("Liberation Sans", 10), serif = Font("Liberation Serif", 10);
  cv::SelectFontStyle(t, &sans);
  EXPECT_EQ(cv::IsSansSerifFont(t), 1);
  cv::SelectFontStyle(t, &serif);
  EXPECT_EQ(cv::IsSansSerifFont(t), 0);
  cv::DestroyDrawTarget(t);
}

int SelectionCount(cv::FwObject t) {
  int n = 0;
  for (const auto &c : cv::TakeDrawRecord(t)) n += c.op == "SelectFont";
  return n;
}

TEST_F(Fonts, ReselectionOnlyWhenTheRequestChanged) {
  cv::FwObject a = cv::CreateRecordingDrawTarget(10, 10), b = cv::CreateRecordingDrawTarget(10, 10);
  cv::FontStyle f = Font("Arial", 10);
  cv::SelectFontIfChanged(a, &f, 0);
  EXPECT_EQ(SelectionCount(a), 1);
  cv::SelectFontIfChanged(a, &f, 0);
  EXPECT_EQ(SelectionCount(a), 0);   // same window, style, angle and scale
  cv::SelectFontIfChanged(a, &f, 900);
  EXPECT_EQ(SelectionCount(a), 1);   // angle alone
  cv::SetDisplayScale(2.0);
  cv::SelectFontIfChanged(a, &f, 900);
  EXPECT_GE(SelectionCount(a), 1);   // display scale alone
  cv::ResetDisplayScale();
  cv::SelectFontIfChanged(a, &f, 900);
  cv::TakeDrawRecord(a);
  cv::SelectFontIfChanged(b, &f, 900);
  cv::SelectFontIfChanged(a, &f, 900);
  EXPECT_EQ(SelectionCount(b), 1);
  EXPECT_EQ(SelectionCount(a), 1);   // the cache remembers one window only
  // Records that differ behind the face name's terminator differ.
  cv::FontStyle g = f;
  g.faceName[20] = 'x';
  cv::SelectFontIfChanged(a, &g, 900);
  EXPECT_EQ(SelectionCount(a), 1);
  // A target without a surface: nothing, and the next call behaves as before.
  cv::SelectFontIfChanged(0, &f, 0);
  cv::SelectFontIfChanged(a, &g, 900);
  EXPECT_EQ(SelectionCount(a), 0);
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

// The extent a text reports is the extent it draws: on several faces and sizes the ink of
// the drawn text starts at the position, ends at the reported width and stays within the
// ascent and descent.
TEST_F(Fonts, MeasuredExtentIsTheDrawnExtent) {
  const char *faces[] = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "DejaVu Serif"};
  const int sizes[] = {8, 12, 24, 48};
  const char *text = "Mapping Hxy";
  for (const char *face : faces)
    for (int size : sizes) {
      cv::FwObject t = cv::CreateImageDrawTarget(900, 200);
      cv::FontStyle f = Font(face, size);
      cv::SelectFontStyle(t, &f);
      int width = cv::TextExtentEx(t, text, -1);
      int leading = 0, ascent = 0, descent = 0;
      cv::GetFontMetricsEx(t, &leading, &ascent, &descent);
      cv::TextOutEx(t, 20, 30, text, -1);
      cv::IntRect ink = texttest::InkBounds(t);
      std::string where = std::string(face) + " " + std::to_string(size);
      ASSERT_GT(width, 0) << where;
      // 'M' starts at the pen position (side bearing a pixel or two), 'y' ends the ink
      // within the advance; nothing above the cell or below the descent.
      EXPECT_GE(ink.x1, 20) << where;
      EXPECT_LE(ink.x1, 20 + 2 + size / 8) << where;
      EXPECT_LE(ink.x2, 20 + width + 1) << where;
      EXPECT_GE(ink.x2, 20 + width - 2 - size / 6) << where;
      EXPECT_GE(ink.y1, 30) << where;
      EXPECT_LE(ink.y2, 30 + ascent + descent) << where;
      // Widths add up: two halves measure the whole.
      EXPECT_NEAR(cv::TextExtentEx(t, "Mapping ", 8) + cv::TextExtentEx(t, "Hxy", 3), width, 2) << where;
      cv::DestroyDrawTarget(t);
    }
}

TEST_F(Fonts, OpaqueTextStandsOnItsBox) {
  cv::FwObject t = cv::CreateImageDrawTarget(200, 60);
  cv::FontStyle f = Font("Arial", 12, 0x000000);
  f.opaque = 1;
  f.backColor = 0x00FF00;
  cv::SelectFontStyle(t, &f);
  cv::TextOutEx(t, 10, 10, "Box", 3);
  int w = cv::TextExtentEx(t, "Box", 3), a = 0, d = 0;
  cv::GetFontMetrics(t, nullptr, &a, &d);
  // The box covers the cell and one more pixel right and below.
  EXPECT_EQ(cv::GetDrawPixel(t, 10, 10), 0x00FF00u);
  EXPECT_EQ(cv::GetDrawPixel(t, 10 + w, 10 + a + d), 0x00FF00u);
  EXPECT_EQ(cv::GetDrawPixel(t, 11 + w, 10), 0xFFFFFFu);
  EXPECT_EQ(cv::GetDrawPixel(t, 9, 10), 0xFFFFFFu);
  cv::DestroyDrawTarget(t);
}

TEST_F(Fonts, RotatedTextTurnsAboutItsCorner) {
  cv::FwObject t = cv::CreateImageDrawTarget(200, 200);
  cv::FontStyle f = Font("Arial", 14);
  cv::SelectFontStyleAngle(t, &f, 900);   // 90 degrees counter-clockwise: reads upwards
  int w = cv::TextExtentEx(t, "Upwards", -1);
  cv::TextOutEx(t, 100, 150, "Upwards", -1);
  cv::IntRect ink = texttest::InkBounds(t);
  EXPECT_GE(ink.x1, 100);               // the cell lies right of the corner (its top is left)
  EXPECT_LE(ink.y1, 150 - w + 4);       // and runs up by the width
  EXPECT_LE(ink.y2, 151);
  cv::DestroyDrawTarget(t);
}

}  // namespace text_fonts_test
}  // namespace

#include <cstdio>

#include "platform/framework/framework.h"
#include "platform/resources/resources.h"
#include "test_support.h"

namespace {
namespace text_fonts_test {

// Default font records from resource texts of the test's own.
class DefaultFonts : public ::testing::Test {
 protected:
  cv::ResourceModule *module_ = nullptr;
  void Use(const std::string &texts) {
    std::string path = cvtest::TempDir() + "/fonts_res.txt";
    std::FILE *f = std::fopen(path.c_str(), "w");
    std::fputs(("3783 950\n" + texts).c_str(), f);
    std::fclose(f);
    if (module_) cv::FreeResourceModule(module_);
    module_ = cv::LoadResourceModule(path.c_str());
    ASSERT_NE(module_, nullptr);
    cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule, reinterpret_cast<std::intptr_t>(module_));
  }
  void SetUp() override { texttest::PrepareTextServices(); }
  void TearDown() override {
    cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule, 0);
    if (module_) cv::FreeResourceModule(module_);
  }
};

TEST_F(DefaultFonts, SizesText) {
  struct Case {
    const char *sizes;
    int ok;
    int s0, s1, s2, s4;
  } cases[] = {
      {"10,9,12,8,", 1, 10, 9, 12, 8},
      {"10,9,12,", 1, 10, 9, 12, 0},     // the fourth from the empty rest
      {"10;9;12;7", 1, 10, 9, 12, 7},    // any one separator
      {"10,9,12", 0, 0, 0, 0, 0},        // nothing after the third
      {"10,9", 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0},
      {"x,9,12,8,", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    Use(std::string("2898 ") + c.sizes + "\n2810 Times New Roman\n2910 14,Courier New\n2610 DejaVu Sans\n");
    EXPECT_EQ(cv::BuildDefaultFonts(10, false, 0x000080), c.ok) << c.sizes;
    if (!c.ok) continue;
    EXPECT_EQ(cv::GetDefaultFont(0)->pointSize, c.s0) << c.sizes;
    EXPECT_EQ(cv::GetDefaultFont(1)->pointSize, c.s1) << c.sizes;
    EXPECT_EQ(cv::GetDefaultFont(2)->pointSize, c.s2) << c.sizes;
    EXPECT_EQ(cv::GetDefaultFont(4)->pointSize, c.s4) << c.sizes;
  }
  Use("2898 10,9,12,8,\n2810 Times New Roman\n2910 14,Courier New\n2610 DejaVu Sans\n");
  ASSERT_EQ(cv::BuildDefaultFonts(10, false, 0x000080), 1);
  EXPECT_STREQ(cv::GetDefaultFont(0)->faceName, "Times New Roman");
  EXPECT_EQ(cv::GetDefaultFont(0)->foreColor, 0x000080u);
  EXPECT_EQ(cv::GetDefaultFont(0)->backColor, 0xFFFFFFu);
  // The third copy: size and face from 2910, black on white.
  EXPECT_EQ(cv::GetDefaultFont(3)->pointSize, 14);
  EXPECT_STREQ(cv::GetDefaultFont(3)->faceName, "Courier New");
  EXPECT_EQ(cv::GetDefaultFont(3)->foreColor, 0u);
  // The fourth: the interface face.
  EXPECT_STREQ(cv::GetDefaultFont(4)->faceName, "DejaVu Sans");
  // Double-byte sets read their sizes from 2899.
  Use("2898 bad\n2899 11,11,11,11,\n");
  EXPECT_EQ(cv::BuildDefaultFonts(19, true, 0), 1);
  EXPECT_EQ(cv::GetDefaultFont(0)->pointSize, 11);
}

TEST_F(DefaultFonts, FontFromMessage) {
  struct Case {
    const char *text;
    int size;
    const char *face;
  } cases[] = {
      {"14,Courier New", 14, "Courier New"},
      {"9 Arial", 9, "Arial"},
      {"12", 12, nullptr},          // no face: 12 and Helvetica (substituted)
      {"Arial", 12, nullptr},
      {"", 12, nullptr},
  };
  for (const auto &c : cases) {
    Use(std::string("2950 ") + c.text + "\n");
    std::int16_t size = 0;
    char face[cv::kFaceNameSize];
    cv::LoadFontFromMessage(2950, &size, face);
    EXPECT_EQ(size, c.size) << c.text;
    char helvetica[cv::kFaceNameSize];
    cv::SubstituteFontName("Helvetica", helvetica);
    EXPECT_STREQ(face, c.face ? c.face : helvetica) << c.text;
  }
}

}  // namespace text_fonts_test
}  // namespace

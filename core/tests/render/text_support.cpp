/*
 * Reads a drawn target back pixel by pixel, so a test can judge it by where the ink lies, how many
 * pixels have a colour, or how far it strays from a stored picture. The ink helpers take white as
 * bare background, and the comparisons ignore a pixel's top byte. Utf8System stands apart: it
 * reruns the charset start-up through environment variables, which the whole process shares.
 */
#include "text_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/charset.h"
#include "foundation/mbstring.h"
#include "render/fonts.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "test_support.h"

namespace texttest {

void PrepareTextServices() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
}

cv::FontStyle Font(const char *face, int size, std::uint32_t colour) {
  cv::FontStyle f{};
  cv::CopyFontName(face, f.faceName);
  f.pointSize = static_cast<std::int16_t>(size);
  f.foreColor = colour;
  f.backColor = 0xFFFFFF;
  return f;
}

cv::IntRect InkBounds(cv::FwObject target) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  // Starts inside out, so the first ink pixel sets all four edges: one at (3, 5) gives 3, 5, 4, 6.
  cv::IntRect r{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((cv::GetDrawPixel(target, x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.x1 = std::min(r.x1, x);
        r.y1 = std::min(r.y1, y);
        r.x2 = std::max(r.x2, x + 1);
        r.y2 = std::max(r.y2, y + 1);
      }
  // An ink pixel makes x2 at least 1, so 0 here means none was found.
  if (r.x2 == 0) r = cv::IntRect{0, 0, 0, 0};
  return r;
}

long InkCount(cv::FwObject target) {
  return static_cast<long>(0) + CountColour(target, 0xFFFFFF, -1);
}

// A negative tolerance turns the count round, to pixels that are not the colour. The colour's top
// byte must be 0, as only the pixel's is masked off.
long CountColour(cv::FwObject target, std::uint32_t colour, int tolerance) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = cv::GetDrawPixel(target, x, y) & 0xFFFFFF;
      if (tolerance < 0) {
        n += p != colour;   // everything but the colour
        continue;
      }
      int d = std::abs(int(p >> 16) - int(colour >> 16)) + std::abs(int((p >> 8) & 255) - int((colour >> 8) & 255)) +
              std::abs(int(p & 255) - int(colour & 255));
      n += d <= tolerance;
    }
  return n;
}

void ExpectLikeReference(cv::FwObject target, const char *name, double allowedFraction) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/render/data/" + name;
  if (std::getenv("CV_REGENERATE_REFERENCES")) {
    ASSERT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  std::string out = cvtest::TempDir() + "/" + name;
  // Written before the checks that can return early, so the picture is there to look at after a
  // failure.
  cv::WriteDrawTargetPng(target, out.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  ASSERT_NE(expected, 0) << ref;
  int w = 0, h = 0, tw = 0, th = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  cv::GetDrawTargetSize(target, &tw, &th);
  ASSERT_EQ(w, tw);
  ASSERT_EQ(h, th);
  long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = cv::GetDrawPixel(target, x, y), b = cv::GetDrawPixel(expected, x, y);
      int d = std::abs(int((a >> 16) & 255) - int((b >> 16) & 255)) +
              std::abs(int((a >> 8) & 255) - int((b >> 8) & 255)) + std::abs(int(a & 255) - int(b & 255));
      // The distance sums three channels: 32 off in each makes 96 and passes, 33 in each makes 99
      // and counts.
      differing += d > 96;
    }
  EXPECT_LE(differing, static_cast<long>(allowedFraction * w * h)) << "see " << out;
  cv::DestroyDrawTarget(expected);
}

namespace {
// A start-up under CORVANE_CODEPAGE=page in the C locale (whose OEM page is the Latin
// system's), the locale of the test kept.
bool StartUpWithCodePage(const char *page) {
  const char *all = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer getenv gave.
  const std::string saved = all ? all : "";
  ::setenv("LC_ALL", "C", 1);
  ::setenv("CORVANE_CODEPAGE", page, 1);
  const bool ok = cv::InitSystemCharset() != 0;
  ::unsetenv("CORVANE_CODEPAGE");
  if (all) ::setenv("LC_ALL", saved.c_str(), 1);
  else ::unsetenv("LC_ALL");
  return ok;
}
}  // namespace

Utf8System::Utf8System() {
  started_ = StartUpWithCodePage("65001") && cv::SystemCodePage() == cv::kCodePageUtf8;
}

// Goes to 1252 whatever page was in force before, so lifetimes should not be nested.
Utf8System::~Utf8System() { StartUpWithCodePage("1252"); }

}  // namespace texttest

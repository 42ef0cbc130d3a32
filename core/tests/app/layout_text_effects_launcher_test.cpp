// Text halos and drop shadows in a layout saved as a picture: at the page's own size and at
// a size smaller than the screen shows it, both effects are drawn (scaled down, they keep a
// width of one pixel instead of vanishing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace layout_text_effects_launcher_test {

struct Counts {
  long halo = 0, shadow = 0;
};

Counts CountEffects(const std::string &path) {
  Counts c;
  cv::FwObject image = cv::LoadPngDrawTarget(path.c_str());
  if (!image) return c;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(image, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned p = cv::GetDrawPixel(image, x, y) & 0xFFFFFFu;
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (r > 200 && g < 60 && b < 60) ++c.halo;   // the red halo
      if (std::abs(r - 128) < 20 && std::abs(g - 128) < 20 && std::abs(b - 128) < 20) ++c.shadow;   // the grey shadow
    }
  cv::DestroyDrawTarget(image);
  return c;
}

TEST(LayoutTextEffectsLauncher, HalosAndShadowsSurviveASmallerPicture) {
  const std::string dir = cvtest::FreshFolder("layout_text_effects");
  const std::string small = dir + "/small.png", page = dir + "/page.png";
  auto r = apptest::RunLauncher(
      "",
      "Layout\n"
      "Set CoordSys Layout Units \"in\"\n"
      "Create Text Into Window FrontWindow() \"Halo text here\" (1, 1) (5, 2) Font (\"Arial\", 256, 24, 255, 16711680)\n"
      "Create Text Into Window FrontWindow() \"Shadow text\" (1, 3) (5, 4) Font (\"Arial\", 32, 24, 255)\n"
      "Save Window FrontWindow() As \"" + small + "\" Type \"PNG\" Width 4 Units \"in\" Height 2 Units \"in\"\n"
      "Save Window FrontWindow() As \"" + page + "\" Type \"PNG\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Counts atPage = CountEffects(page), scaled = CountEffects(small);
  EXPECT_GT(atPage.halo, 1000);
  EXPECT_GT(atPage.shadow, 1000);
  EXPECT_GT(scaled.halo, 100) << "the halo vanished from the smaller picture";
  EXPECT_GT(scaled.shadow, 20) << "the shadow vanished from the smaller picture";
}

}  // namespace layout_text_effects_launcher_test
}  // namespace

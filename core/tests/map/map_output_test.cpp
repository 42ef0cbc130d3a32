// A map window saved as an image is the map a user sees: the window-sized PNG that Save
// Window writes has the window's own picture pixel for pixel, and a larger export draws
// the same view (the selection's highlight included) over the bigger image.
#include <gtest/gtest.h>

#include <string>

#include "map_support.h"
#include "map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "window_registry.h"

using namespace maptest;

namespace {

class MapOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

long CountPixels(cv::FwObject target, std::uint32_t colour, bool equal) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) == colour) == equal) ++n;
  return n;
}

TEST_F(MapOutput, SavedImagesAreTheMapsPicture) {
  ASSERT_EQ(RunMap("Select * From countries Where name = \"Brazil\""), 1);
  ASSERT_EQ(RunMap("Map From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  cv::FwObject window = FrontMap();
  ASSERT_NE(window, 0);
  cv::FwObject bitmap = cv::GetOffscreenTarget(window);
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);

  const std::string same = cvtest::TempDir() + "/map_same.png";
  unsigned error = 0;
  ASSERT_EQ(RunMap("Save Window " + Id(window) + " As \"" + same + "\" Type \"PNG\"", &error), 1)
      << error;
  cv::FwObject saved = cv::LoadPngDrawTarget(same.c_str());
  ASSERT_NE(saved, 0);
  int sw = 0, sh = 0;
  cv::GetDrawTargetSize(saved, &sw, &sh);
  ASSERT_EQ(sw, w);
  ASSERT_EQ(sh, h);
  long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((cv::GetDrawPixel(saved, x, y) & 0xFFFFFFu) != (cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFFu))
        ++differing;
  EXPECT_EQ(differing, 0);
  cv::DestroyDrawTarget(saved);

  // Twice the size: about four times the highlighted pixels, and the map is drawn (not a
  // blank image of the right size).
  const std::string big = cvtest::TempDir() + "/map_big.png";
  ASSERT_EQ(RunMap("Save Window " + Id(window) + " As \"" + big + "\" Type \"PNG\" Width 6 Height 3 Units \"in\" Resolution 192",
                   &error),
            1)
      << error;
  cv::FwObject large = cv::LoadPngDrawTarget(big.c_str());
  ASSERT_NE(large, 0);
  int lw = 0, lh = 0;
  cv::GetDrawTargetSize(large, &lw, &lh);
  EXPECT_EQ(lw, 2 * w);
  EXPECT_EQ(lh, 2 * h);
  const long red = CountPixels(bitmap, 0xFF0000, true);
  const long redLarge = CountPixels(large, 0xFF0000, true);
  EXPECT_GT(red, 50);
  EXPECT_GT(redLarge, 2 * red);
  EXPECT_GT(CountPixels(large, 0xFFFFFF, false), CountPixels(bitmap, 0xFFFFFF, false));
  cv::DestroyDrawTarget(large);
}

}  // namespace

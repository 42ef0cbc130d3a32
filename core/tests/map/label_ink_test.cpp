// Labels with Overlap Off as a picture shows them: the ink of every label lies within the box
// the placement kept for it and the clearance round it, and no two labels' boxes come within
// their clearances, so that no two labels drawn touch or overlap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/map/label_placement.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace label_ink_test {

using maptest::FrontMap;
using maptest::FrontMapRecord;
using maptest::Id;
using maptest::RunStatement;

// Every test starts with drawing prepared and ends with all closed, so no table or map window
// carries over to the next one.
class LabelInk : public ::testing::Test {
 protected:
  void SetUp() override { maptest::PrepareDrawing(); }
  void TearDown() override { maptest::CloseAll(); }
};

TEST_F(LabelInk, EveryLabelsInkLiesInItsBox) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From counties"), 1);
  // Colour 255 is 0x0000FF, pure blue, which lets the pixel loop tell the fill from label ink.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (1, 1, 0) Global Brush (2, 255, 255)"), 1);
  const std::string path = cvtest::TempDir() + "/label_ink.png";
  const char *views[] = {"Set Map Center (-112, 46) Zoom 700 Units \"mi\"", "Set Map Center (-98, 39) Zoom 2800 Units \"mi\""};
  // 16711680 is 0xFF0000 and 16776960 is 0xFFFF00, so red text and a yellow background both count
  // as ink on the blue.
  const char *fonts[] = {"Font (\"Arial\", 0, 9, 16711680)", "Font (\"Arial\", 257, 10, 16711680, 16776960)"};
  // The second and third sizes give the same 1024 by 768 pixels, as 3.413333 * 300 and 14.222222 *
  // 72 are both 1024, but at different resolutions.
  const char *sizes[] = {"Width 10.666667 Units \"in\" Height 8 Units \"in\"",
                         "Width 3.413333 Units \"in\" Height 2.56 Units \"in\" Resolution 300",
                         "Width 14.222222 Units \"in\" Height 10.666667 Units \"in\" Resolution 72"};
  for (const char *size : sizes)
  for (const char *view : views)
    for (const char *font : fonts) {
      SCOPED_TRACE(std::string(view) + " " + font + " " + size);
      ASSERT_EQ(RunStatement(view), 1);
      ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 Label With name Auto On Overlap Off Duplicates On ") + font), 1);
      ASSERT_EQ(RunStatement("Save Window " + Id(FrontMap()) + " As \"" + path +
                       "\" Type \"PNG\" " + size),
                1);
      // Fetched after the save, because the bounds are compared directly with pixel positions in
      // the picture just written.
      const std::vector<cv::PlacedLabel> *placed = cv::GetPlacedLabels(FrontMapRecord(), false);
      ASSERT_NE(placed, nullptr);
      // With too few labels the pair check below would pass without testing much.
      ASSERT_GT(placed->size(), 20u);
      cv::FwObject image = cv::LoadPngDrawTarget(path.c_str());
      ASSERT_NE(image, 0);
      int w = 0, h = 0;
      cv::GetDrawTargetSize(image, &w, &h);
      long outside = 0, ink = 0;
      std::string first;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const unsigned p = cv::GetDrawPixel(image, x, y) & 0xFFFFFFu;
          const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
          // Blue has a small tolerance but white must match exactly, so an off-white pixel counts
          // as ink.
          if ((b > 250 && r < 5 && g < 5) || p == 0xFFFFFFu) continue;   // the counties' blue, the paper
          ++ink;
          bool in = false;
          // Pixel x covers x to x + 1 and need only overlap the widened box. With x1 10.5 and
          // clearance 1 the edge is 9.5, so pixel 9 is in and pixel 8 is out.
          for (const cv::PlacedLabel &l : *placed)
            in = in || (x + 1 > l.bounds.x1 - l.clearance && x < l.bounds.x2 + l.clearance &&
                        y + 1 > l.bounds.y1 - l.clearance && y < l.bounds.y2 + l.clearance);
          if (!in && ++outside == 1) first = std::to_string(x) + "," + std::to_string(y);
        }
      cv::DestroyDrawTarget(image);
      int close = 0;
      for (std::size_t i = 0; i < placed->size(); ++i) {
        const cv::PlacedLabel &a = (*placed)[i];
        EXPECT_GE(a.clearance, 1.0);
        for (std::size_t k = i + 1; k < placed->size(); ++k) {
          const cv::PlacedLabel &b = (*placed)[k];
          const double m = a.clearance + b.clearance;
          // Boxes are close only when near on both axes, and a gap equal to m counts: with m 2, a
          // right edge at 10 and a left edge at 12 fail. Only the first pair of each picture is
          // reported.
          if (a.bounds.x1 <= b.bounds.x2 + m && b.bounds.x1 <= a.bounds.x2 + m && a.bounds.y1 <= b.bounds.y2 + m &&
              b.bounds.y1 <= a.bounds.y2 + m && ++close == 1)
            ADD_FAILURE() << a.text << " and " << b.text << " come within their clearance";
        }
      }
      // Guards against a picture without drawn labels, where no ink could lie outside.
      EXPECT_GT(ink, 1000);
      EXPECT_EQ(outside, 0) << "first at " << first;
    }
}

}  // namespace label_ink_test
}  // namespace

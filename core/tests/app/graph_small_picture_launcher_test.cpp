// A plain bar graph of many rows with one very long row label still draws its bars in a
// small picture and in a small layout frame: the labels give up their length, not the plot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace graph_small_picture_launcher_test {

// The pixels of the bars' default fill (green) in a picture.
long GreenPixels(const std::string &path) {
  cv::FwObject picture = cv::LoadPngDrawTarget(path.c_str());
  if (!picture) return -1;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(picture, x, y);
      if (((p >> 8) & 0xFF) > 150 && ((p >> 16) & 0xFF) < 100 && (p & 0xFF) < 100) ++n;
    }
  cv::DestroyDrawTarget(picture);
  return n;
}

TEST(GraphSmallPictureLauncher, BarsAreDrawnWhateverTheLabels) {
  const std::string dir = cvtest::FreshFolder("graph_small_picture");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Print TableInfo(states, 8) + \" \" + Len(\"Commonwealth of the Northern Mariana Islands\")\n"
      "Graph name, area_sqdeg From states\n"
      "Dim g, l As Integer\n"
      "g = FrontWindow()\n"
      "Save Window g As \"" + dir + "/wide.png\" Type \"PNG\" Width 8 Units \"in\" Height 5 Units \"in\"\n"
      "Save Window g As \"" + dir + "/narrow.png\" Type \"PNG\" Width 3.5 Units \"in\" Height 3 Units \"in\"\n"
      "Layout\n"
      "l = FrontWindow()\n"
      "Set CoordSys Layout Units \"in\"\n"
      "Create Frame Into Window l (0.5, 0.5) (4, 3.5) From Window g\n"
      "Save Window l As \"" + dir + "/framed.png\" Type \"PNG\" Width 8.5 Units \"in\" Height 11 Units \"in\"\n",
      "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "56 44\n") << r.err;
  const long wide = GreenPixels(dir + "/wide.png");
  EXPECT_GT(wide, 2000);
  for (const char *picture : {"narrow.png", "framed.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(GreenPixels(dir + "/" + picture), 300);
  }
}

}  // namespace graph_small_picture_launcher_test
}  // namespace

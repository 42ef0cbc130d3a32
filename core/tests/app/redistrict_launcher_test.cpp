// Redistricting through the launcher: the district browser lists its districts in the order
// asked for, with a swatch of each district's brush, in its window and in its pictures; a
// workspace brings the redistricter back on its layer, with its browser where it stood and
// the district theme's colours and legend as they were; the district table is committed as
// a table of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace redistrict_launcher_test {

// The pixels of one colour in a picture.
long PixelsOf(const std::string &path, std::uint32_t rgb) {
  cv::FwObject picture = cv::LoadPngDrawTarget(path.c_str());
  if (!picture) return -1;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += (cv::GetDrawPixel(picture, x, y) & 0xFFFFFFu) == rgb ? 1 : 0;
  cv::DestroyDrawTarget(picture);
  return n;
}

TEST(RedistrictLauncher, TheSessionComesBackAsItWas) {
  const std::string dir = cvtest::FreshFolder("redistrict_launcher");
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  const std::string env = "HOME='" + dir + "/home'";
  const std::string workspace = dir + "/districts.wor";
  // The districts as made and in text order, each saved as the browser shows them.
  for (const char *order : {"As Created", "Alphabetical"}) {
    SCOPED_TRACE(order);
    auto r = apptest::RunLauncher(
        "-nosplash",
        "Open Table \"" + counties + "\" As counties\n"
        "Map From counties\n"
        "Create Redistricter counties By state_fips With Count, Brush Order \"" + order + "\"\n"
        "Save Window WindowID(0) As \"" + dir + "/" + order + ".png\" Type \"PNG\"\n",
        env, dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_FALSE(apptest::SamePngPixels(dir + "/As Created.png", dir + "/Alphabetical.png"));
  auto made = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + counties + "\" As counties\n"
      "Map From counties\n"
      "Dim m As Integer\n"
      "m = FrontWindow()\n"
      "Create Redistricter counties By state_fips With Count, Brush Order \"Alphabetical\"\n"
      "Set Window WindowID(0) Position (6.5, 0.5) Units \"in\" Width 3 Units \"in\" Height 4 Units \"in\"\n"
      "Set Redistricter Redistricting Change 10 Brush (2, 255, 16777215), Change 1 Brush (2, 16711680, 16777215)\n"
      "Set Legend Window m Layer 1 Title \"Districts\"\n"
      "Save Window WindowID(0) As \"" + dir + "/browser.png\" Type \"PNG\"\n"
      "Save Window m As \"" + dir + "/map.png\" Type \"PNG\"\n"
      "Save Workspace As \"" + workspace + "\"\n"
      "Commit Table Redistricting As \"" + dir + "/districts.tab\"\n"
      "Open Table \"" + dir + "/districts.tab\" As districts\n"
      "Print TableInfo(districts, 8) + \" \" + TableInfo(districts, 4)\n",
      env, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "57 3\n") << made.err;
  // The swatches of the two districts restyled: a blue and a red one (the map has none).
  EXPECT_GT(PixelsOf(dir + "/browser.png", 0x0000FF), 100);
  EXPECT_GT(PixelsOf(dir + "/browser.png", 0xFF0000), 100);
  const std::string text = cvtest::ReadWhole(workspace);
  EXPECT_NE(text.find("Window _redistricter_map Layer 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Set Legend Window _redistricter_map Layer 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Title \"Districts\""), std::string::npos) << text;
  auto again = apptest::RunLauncher(
      "-nosplash",
      "Run Application \"" + workspace + "\"\n"
      "Print WindowInfo(WindowID(0), 1) + \" \" + WindowInfo(WindowID(0), 6) + \" \" + WindowInfo(WindowID(0), 7) + "
      "\" \" + WindowInfo(WindowID(0), 4) + \" \" + WindowInfo(WindowID(0), 5)\n"
      "Save Window WindowID(0) As \"" + dir + "/browser-again.png\" Type \"PNG\"\n"
      "Save Window WindowID(1) As \"" + dir + "/map-again.png\" Type \"PNG\"\n",
      env, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Redistricting Browser 6.5 0.5 3 4\n") << again.err;
  EXPECT_TRUE(apptest::SamePngPixels(dir + "/browser.png", dir + "/browser-again.png"));
  EXPECT_TRUE(apptest::SamePngPixels(dir + "/map.png", dir + "/map-again.png"));
}

}  // namespace redistrict_launcher_test
}  // namespace

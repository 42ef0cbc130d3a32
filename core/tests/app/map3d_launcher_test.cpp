// 3D windows through the launcher: a prism map of the states made from the map in front,
// saved as a picture and in a workspace that brings it back; without a display the run says
// which display is missing and fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace map3d_launcher_test {

TEST(Map3DLauncher, PrismMapSavedAndBroughtBack) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string picture = dir + "/prisms.png", workspace = dir + "/prisms.wor";
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  const std::string statements =
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n"
      "Print WindowInfo(FrontWindow(), 3)\n"
      "Save Window FrontWindow() As \"" + picture + "\" Type \"PNG\"\n"
      "Save Workspace As \"" + workspace + "\"\n";
  auto r = apptest::RunLauncher("-nosplash", statements, env, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "28\n") << r.err;
  EXPECT_EQ(cvtest::ReadWhole(picture).rfind("\x89PNG", 0), 0u);
  auto again = apptest::RunLauncher("-nosplash", "Run Application \"" + workspace + "\"\nPrint WindowInfo(FrontWindow(), 3)\n",
                                    env, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "28\n") << again.err;

  auto blind = apptest::RunLauncher("-nosplash", statements, "HOME='" + dir + "/home' DISPLAY=", dir);
  EXPECT_EQ(blind.status, 1);
  EXPECT_NE(blind.err.find("DISPLAY is not set"), std::string::npos) << blind.err;
}

// The brightest red of a picture (the prisms' lit tops).
int BrightestRed(const std::string &path) {
  cv::FwObject picture = cv::LoadPngDrawTarget(path.c_str());
  if (!picture) return -1;
  int w = 0, h = 0, best = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(picture, x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (g < 40 && b < 40 && r > best) best = r;
    }
  cv::DestroyDrawTarget(picture);
  return best;
}


// A prism map made again, from a workspace, a copy pasted or the clone command, is lit, placed
// and sized as the window it was made from; refreshing its texture keeps it in front.
TEST(Map3DLauncher, PrismMapMadeAgainLooksTheSame) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_launcher_again");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  const std::string workspace = dir + "/prisms.wor";
  auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Set Map Layer 1 Display Global Global Brush (2, 16711680, 16711680)\n"
      "Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n"
      "Set Window FrontWindow() Position (1.25, 0.5) Units \"in\" Width 5 Units \"in\" Height 4 Units \"in\"\n"
      "Dim first As Integer\n"
      "first = FrontWindow()\n"
      "Save Window first As \"" + dir + "/original.png\" Type \"PNG\"\n"
      "Run Menu Command 2103\n"
      "Print FrontWindow() = first\n"
      "Dim clone, pasted As Integer\n"
      "Run Menu Command 2105\n"
      "clone = FrontWindow()\n"
      "Print clone <> first\n"
      "Save Window clone As \"" + dir + "/clone.png\" Type \"PNG\"\n"
      "Set Window first Front\n"
      "Run Menu Command 203\n"
      "Run Menu Command 204\n"
      "pasted = FrontWindow()\n"
      "Print WindowInfo(pasted, 3) + \" \" + (pasted <> first And pasted <> clone)\n"
      "Set Window pasted Width 5 Units \"in\" Height 4 Units \"in\"\n"
      "Save Window pasted As \"" + dir + "/pasted.png\" Type \"PNG\"\n"
      "Close Window pasted\n"
      "Close Window clone\n"
      "Save Workspace As \"" + workspace + "\"\n",
      env, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\nT\n28 T\n") << r.err;
  const std::string text = cvtest::ReadWhole(workspace);
  EXPECT_NE(text.find("Set Window FrontWindow() Position (1.25, 0.5) Units \"in\" Width 5 Units \"in\" Height 4 Units \"in\""),
            std::string::npos)
      << text;
  auto again = apptest::RunLauncher("-nosplash",
                                    "Run Application \"" + workspace + "\"\n"
                                    "Print WindowInfo(FrontWindow(), 3)\n"
                                    "Print WindowInfo(FrontWindow(), 6) + \" \" + WindowInfo(FrontWindow(), 7) + \" \" + "
                                    "WindowInfo(FrontWindow(), 4) + \" \" + WindowInfo(FrontWindow(), 5)\n"
                                    "Save Window FrontWindow() As \"" + dir + "/restored.png\" Type \"PNG\"\n",
                                    env, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "28\n1.25 0.5 5 4\n") << again.err;
  const int lit = BrightestRed(dir + "/original.png");
  EXPECT_GT(lit, 60);
  for (const char *made : {"restored.png", "clone.png", "pasted.png"}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(BrightestRed(dir + "/" + made), lit);
    EXPECT_TRUE(apptest::SamePngPixels(dir + "/original.png", dir + "/" + made));
  }
}

}  // namespace map3d_launcher_test
}  // namespace

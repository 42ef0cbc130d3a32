// 3D windows through the launcher: a prism map of the states made from the map in front,
// saved as a picture and in a workspace that brings it back; without a display the run says
// which display is missing and fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app_support.h"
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

}  // namespace map3d_launcher_test
}  // namespace

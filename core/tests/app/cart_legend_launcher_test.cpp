// A cartographic legend kept in a workspace and made again by a second run of the
// launcher: the first run builds a map with a theme, a legend of several frames (one
// dragged nowhere, but altered, arranged in a grid and given rows of its own), saves its
// picture and the workspace; the second run opens the workspace alone and saves the
// legend's picture again. The two pictures are the same to the byte.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

// The legend window of the run: the window in front once the legend is made, or once the
// workspace that makes it has run (its type printed, 27).
const char kCartRoundTripFindLegend[] =
    "Dim lw As Integer\n"
    "lw = FrontWindow()\n"
    "Print WindowInfo(lw, 3)\n";

TEST(CartLegendRoundTrip, ASecondRunMakesTheSameLegendFromTheWorkspace) {
  const std::string dir = cvtest::FreshFolder("cart_round_trip");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string first = dir + "/first.png", second = dir + "/second.png", workspace = dir + "/legend.wor";
  const std::string build =
      "Open Table \"" + states + "\" As states\n"
      "Open Table \"" + countries + "\" As countries\n"
      "Map From states, countries\n"
      "Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), "
      "1.5 : 10 Brush (2, 65280, 16777215), 10 : 200.25 Brush (2, 255, 16777215)\n"
      "Create Cartographic Legend Landscape Style Size Large"
      " Frame From Layer 1 Border Pen (1, 2, 0)"
      " Frame From Layer 3 Title \"World\" Subtitle \"of %layer%\" Border Pen (1, 2, 0)"
      " Style Font (\"Arial\", 0, 8, 0) NoRefresh"
      " Text \"Land\" Region Pen (1, 2, 0) Brush (2, 65280, 16777215)"
      " Text \"Coast\" Line Pen (2, 2, 255)"
      " Frame From Layer 2 Title \"States\"\n" +
      std::string(kCartRoundTripFindLegend) +
      "Alter Cartographic Frame Window lw Id 2 Title \"Countries\" Style Id 1 Text \"Dry land\"\n"
      "Set Cartographic Legend Window lw Landscape Lines 2\n"
      "Print LegendInfo(lw, 3)\n"
      "Save Window lw As \"" + first + "\" Type \"PNG\"\n"
      "Save Workspace As \"" + workspace + "\"\n";
  auto one = apptest::RunLauncher("-nosplash", build, "", dir);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "27\n3\n") << one.err;
  const std::string picture = cvtest::ReadWhole(first);
  ASSERT_FALSE(picture.empty());
  const std::string restore = std::string(kCartRoundTripFindLegend) +
                              "Print LegendInfo(lw, 3)\n"
                              "Print LegendFrameInfo(lw, 2, 8)\n"
                              "Print LegendStyleInfo(lw, 2, 1, 1)\n"
                              "Save Window lw As \"" + second + "\" Type \"PNG\"\n";
  auto two = apptest::RunLauncher("-nosplash '" + workspace + "'", restore, "", dir);
  ASSERT_EQ(two.status, 0) << two.err << cvtest::ReadWhole(workspace);
  EXPECT_EQ(two.out, "27\n3\nCountries\nDry land\n") << two.err;
  EXPECT_TRUE(cvtest::ReadWhole(second) == picture) << "the pictures differ: " << first << " " << second;
}

}  // namespace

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

namespace {
namespace cart_legend_wizard_launcher_test {

// Map > Create Legend: the wizard's first page opens with the map's thematic layer in its
// frames list, so Finish there makes a legend of the theme's frame alone (kind 2, the
// theme's layer 1); ">>" adds the states' style frame after it. A map without a theme
// opens the page with nothing to frame: its Finish is disabled (the answer fails and the
// page is cancelled) until a layer is moved over.
TEST(CartLegendWizardLauncher, TheFirstPageFramesTheMapsThemes) {
  const struct {
    const char *name, *shade, *answers, *out;
    bool refused;  // the first run of the wizard is refused its Finish: it runs twice
  } cases[] = {
      {"theme", "Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), 1.5 : 200.25 Brush (2, 255, 16777215)\n",
       "dialog 6800\nok\n", "27\n1\n2\n1\n", false},
      {"theme_and_states", "Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), 1.5 : 200.25 Brush (2, 255, 16777215)\n",
       "dialog 6800\nitem 11 0\npress 12\nok\n", "27\n2\n2\n1\n", false},
      {"no_theme", "", "dialog 6800\nok\ndialog 6800\nitem 11 0\npress 12\nok\n", "27\n1\n1\n1\n", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = cvtest::FreshFolder(std::string("cart_wizard_") + c.name);
    const std::string states = cvtest::CopyFixtureTable("us/states", dir);
    cvtest::WriteWhole(dir + "/answers.txt", c.answers);
    const std::string statements = "Open Table \"" + states + "\" As states\nMap From states\n" + c.shade +
                                   "Run Menu Command 1903\n" + (c.refused ? "Run Menu Command 1903\n" : "") +
                                   "Print WindowInfo(FrontWindow(), 3)\nPrint LegendInfo(FrontWindow(), 3)\n"
                                   "Print LegendFrameInfo(FrontWindow(), 1, 1)\nPrint LegendFrameInfo(FrontWindow(), 1, 2)\n";
    auto r = apptest::RunLauncher("-nosplash --answers '" + dir + "/answers.txt'", statements, "", dir);
    // A refused answer makes the run's status 1.
    EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(r.err.find("disabled") != std::string::npos, c.refused) << r.err;
  }
}

}  // namespace cart_legend_wizard_launcher_test
}  // namespace

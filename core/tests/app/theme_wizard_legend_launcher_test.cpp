// Create Thematic Map as a user runs it through the launcher's answers: the legend dialog
// of its last step names the legend's title and subtitle and gives the frame a border, and
// OK leaves a cartographic legend of the new theme behind the map. A workspace saved then
// brings the legend back in a second run: the same frame, the same texts and border, and
// the same picture to the byte.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace theme_wizard_legend_launcher_test {

// The legend window (the window of type 27 among the two) and what its frame shows.
const char kFindLegend[] =
    "Dim lw As Integer\n"
    "lw = WindowID(2)\n"
    "Print WindowInfo(lw, 3)\n"
    "Print LegendInfo(lw, 3)\n"
    "Print LegendFrameInfo(lw, 1, 1)\n"
    "Print LegendFrameInfo(lw, 1, 2)\n"
    "Print LegendFrameInfo(lw, 1, 8)\n"
    "Print LegendFrameInfo(lw, 1, 10)\n"
    "Print LegendFrameInfo(lw, 1, 12)\n";

const char kShown[] = "27\n1\n2\n1\nLand area\nin square degrees\nPen (2, 2, 255)\n";

TEST(ThemeWizardLegendLauncher, TheWizardsLegendComesBackWithTheWorkspace) {
  const std::string dir = cvtest::FreshFolder("theme_wizard_legend_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string first = dir + "/first.png", second = dir + "/second.png", workspace = dir + "/theme.wor";
  cvtest::WriteWhole(dir + "/answers.txt",
                     "dialog 5050\nset 8 on\npress 5\n"
                     "dialog 5060\nset 8 states\nset 9 area_sqdeg\npress 5\n"
                     "dialog 5080\npress 9\nok\n"
                     "dialog 6030\nset 5 \"Land area\"\nset 7 \"in square degrees\"\n"
                     "set 19 \"New cartographic legend\"\nset 20 on\nok\n");
  auto one = apptest::RunLauncher("-nosplash --answers '" + dir + "/answers.txt'",
                                  "Open Table \"" + states + "\" As states\n"
                                  "Map From states\n"
                                  "Run Menu Command 307\n"
                                  "Print WindowInfo(FrontWindow(), 3)\n" +
                                      std::string(kFindLegend) +
                                      "Alter Cartographic Frame Window lw Id 1 Border Pen (2, 2, 255)\n"
                                      "Print LegendFrameInfo(lw, 1, 12)\n"
                                      "Save Window lw As \"" + first + "\" Type \"PNG\"\n"
                                      "Save Workspace As \"" + workspace + "\"\n",
                                  "", dir);
  ASSERT_EQ(one.status, 0) << one.err;
  // The map stays in front; the frame has the solid border the dialog turned on.
  EXPECT_EQ(one.out, "1\n27\n1\n2\n1\nLand area\nin square degrees\nPen (1, 2, 0)\nPen (2, 2, 255)\n") << one.err;
  const std::string saved = cvtest::ReadWhole(workspace);
  EXPECT_NE(saved.find("Create Cartographic Legend"), std::string::npos) << saved;
  const std::string picture = cvtest::ReadWhole(first);
  ASSERT_FALSE(picture.empty());
  auto two = apptest::RunLauncher("-nosplash '" + workspace + "'",
                                  std::string(kFindLegend) + "Save Window lw As \"" + second + "\" Type \"PNG\"\n", "",
                                  dir);
  ASSERT_EQ(two.status, 0) << two.err << saved;
  EXPECT_EQ(two.out, kShown) << two.err << saved;
  EXPECT_TRUE(cvtest::ReadWhole(second) == picture) << "the pictures differ: " << first << " " << second;
}

// The legend dialog's frame border box, which starts on (the legend preferences' border),
// worked by answers: set, pressed once or twice, clicked. The frame in the new legend has
// the border the box shows at OK, and none when the box is off.
TEST(ThemeWizardLegendLauncher, TheFrameHasTheBorderTheBoxShows) {
  const std::string dir = cvtest::FreshFolder("theme_wizard_legend_border");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Case {
    const char *what, *answers, *border;
  } const cases[] = {
      {"untouched", "", "Pen (1, 2, 0)"},
      {"set on", "set 20 on\n", "Pen (1, 2, 0)"},
      {"set off", "set 20 off\n", "Pen (1, 1, 0)"},
      {"pressed once", "press 20\n", "Pen (1, 1, 0)"},
      {"pressed twice", "press 20\npress 20\n", "Pen (1, 2, 0)"},
      {"clicked once", "@window 20\n@click\n", "Pen (1, 1, 0)"},
      {"clicked twice", "@window 20\n@click\n@click\n", "Pen (1, 2, 0)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cvtest::WriteWhole(dir + "/answers.txt",
                       "dialog 5050\nset 8 on\npress 5\n"
                       "dialog 5060\nset 8 states\nset 9 area_sqdeg\npress 5\n"
                       "dialog 5080\npress 9\nok\n"
                       "dialog 6030\nset 19 \"New cartographic legend\"\n" +
                           std::string(c.answers) + "ok\n");
    auto run = apptest::RunLauncher("-nosplash --answers '" + dir + "/answers.txt'",
                                    "Open Table \"" + states + "\" As states\n"
                                    "Map From states\n"
                                    "Run Menu Command 307\n"
                                    "Print LegendFrameInfo(WindowID(2), 1, 12)\n",
                                    "", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.border) + "\n") << run.err;
  }
}

}  // namespace theme_wizard_legend_launcher_test
}  // namespace

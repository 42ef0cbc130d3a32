// New Layout Window with "Frames for all currently open windows" (menu command 604, option
// 5): the layout takes as many pages as its frames need, and its window, made for one page,
// takes the shape of those pages (its width to height that of the pages' whole extent, as a
// new layout window takes its one page's), within the document area. Run in batch mode with
// the dialog answered.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace new_layout_window_launcher_test {

// The numbers of every match of a pattern with two captured numbers, in order.
std::vector<std::pair<double, double>> Pairs(const std::string &text, const std::regex &pattern) {
  std::vector<std::pair<double, double>> out;
  for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i)
    out.emplace_back(std::stod((*i)[1].str()), std::stod((*i)[2].str()));
  return out;
}

TEST(NewLayoutWindow, FramesOfEveryWindowGiveAWindowShapedLikeTheirPages) {
  const std::string dir = cvtest::FreshFolder("new_layout_window");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  {
    std::ofstream f(answers);
    f << "dialog 1570\nset 5 on\nok\n";
  }
  const struct {
    const char *what;
    const char *windows;  // statements opening the windows framed
    int across, down;     // the pages the frames take
  } cases[] = {
      {"one page", "Map From states Position (0.2, 0.2) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
                   "Browse * From states Position (1, 1) Units \"in\" Width 3 Units \"in\" Height 2 Units \"in\"\n",
       1, 1},
      {"two pages across",
       "Map From states Position (0.2, 0.2) Units \"in\" Width 9 Units \"in\" Height 3 Units \"in\"\n"
       "Browse * From states Position (1, 1) Units \"in\" Width 3 Units \"in\" Height 2 Units \"in\"\n",
       2, 1},
      {"two pages down",
       "Map From states Position (0.2, 0.2) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
       "Browse * From states Position (0.2, 9.5) Units \"in\" Width 3 Units \"in\" Height 3 Units \"in\"\n",
       1, 2},
      // Far wider than the document area takes at the pages' shape.
      {"four pages across", "Map From states Position (0.2, 0.2) Units \"in\" Width 30 Units \"in\" Height 3 Units \"in\"\n",
       4, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The new window's place and size; then the pages' extent measured by fitting them into
    // a very tall window (which the pages' width fills: the view's centre is at half of it)
    // and a very wide one (half their height); then the document area, as a window
    // maximised fills it; then a plain new layout window's size.
    const std::string place = "Print \"place \" + WindowInfo(l, 6) + \" \" + WindowInfo(l, 7) + \" \" + "
                              "WindowInfo(l, 4) + \" \" + WindowInfo(l, 5)\n";
    const std::string input = "Open Table \"" + states + "\" As states\n" + c.windows +
                              "Run Menu Command 604\n"
                              "Dim l As Integer\nl = FrontWindow()\n" +
                              place +
                              "Print WindowInfo(l, 15)\n"
                              "Set Layout Window l Ruler Off\n"
                              "Set Window l Width 1 Units \"in\" Height 10 Units \"in\"\n"
                              "Set Layout Window l Zoom To Fit\nPrint WindowInfo(l, 15)\n"
                              "Set Window l Width 19 Units \"in\" Height 1 Units \"in\"\n"
                              "Set Layout Window l Zoom To Fit\nPrint WindowInfo(l, 15)\n"
                              "Set Window l Max\n" +
                              place + "Layout\nl = FrontWindow()\n" + place;
    const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", input, "HOME='" + dir + "/home'", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<double>> places;
    const std::regex placeLine("place ([-0-9.e ]+)\n");
    for (std::sregex_iterator i(r.out.begin(), r.out.end(), placeLine), end; i != end; ++i) {
      std::istringstream numbers((*i)[1].str());
      std::vector<double> v;
      for (double x = 0; numbers >> x;) v.push_back(x);
      places.push_back(v);
    }
    ASSERT_EQ(places.size(), 3u) << r.out;
    for (const auto &p : places) ASSERT_EQ(p.size(), 4u) << r.out;
    const std::regex extentsClause("Extents \\(([0-9]+), ([0-9]+)\\)"), centreClause("Center \\(([-0-9.e]+),([-0-9.e]+)\\)");
    const auto extents = Pairs(r.out, extentsClause);
    const auto centres = Pairs(r.out, centreClause);
    ASSERT_EQ(extents.size(), 3u) << r.out;
    ASSERT_EQ(centres.size(), 3u) << r.out;
    EXPECT_EQ(extents[0].first, c.across) << r.out;
    EXPECT_EQ(extents[0].second, c.down) << r.out;
    const double pagesWidth = 2 * centres[1].first, pagesHeight = 2 * centres[2].second;
    ASSERT_GT(pagesWidth, 1);
    ASSERT_GT(pagesHeight, 1);
    const std::vector<double> &made = places[0], &area = places[1], &plain = places[2];
    // Its shape, to the pixel (1/96 inch) of its shorter side.
    const double shape = made[2] / made[3], pages = pagesWidth / pagesHeight;
    EXPECT_NEAR(shape, pages, pages * 1.5 / (96 * std::min(made[2], made[3]))) << r.out;
    // Whole in the document area.
    EXPECT_GE(made[0], 0);
    EXPECT_GE(made[1], 0);
    EXPECT_LE(made[0] + made[2], area[2] + 1e-9) << r.out;
    EXPECT_LE(made[1] + made[3], area[3] + 1e-9) << r.out;
    // On one page, the size of any new layout window.
    if (c.across == 1 && c.down == 1) {
      EXPECT_NEAR(made[2], plain[2], 1.0 / 96) << r.out;
      EXPECT_NEAR(made[3], plain[3], 1.0 / 96) << r.out;
    }
  }
}

}  // namespace new_layout_window_launcher_test
}  // namespace

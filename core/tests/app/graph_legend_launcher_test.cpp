// A graph's legend in the legend windows, through the launcher: the floating Legend window
// with a graph in front, and a Create Legend window made for a graph, which follows the
// graph's changes and comes back with it from a workspace. The pictures Save Window writes
// tell what each window shows.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace graph_legend_launcher_test {

TEST(GraphLegendLauncher, TheLegendWindowsShowTheLegendOfAGraph) {
  const std::string dir = cvtest::FreshFolder("graph_legend_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string none = dir + "/none.png", floating = dir + "/floating.png", made = dir + "/made.png",
                    retitled = dir + "/retitled.png", workspace = dir + "/graph.wor";
  const std::string statements =
      "Open Table \"" + states + "\" As states\n"
      "Open Window Legend\n"
      "Save Window 1009 As \"" + none + "\" Type \"PNG\"\n"
      "Graph name, fips, area_sqdeg From states\n"
      "Dim g As Integer\n"
      "g = FrontWindow()\n"
      "Save Window 1009 As \"" + floating + "\" Type \"PNG\"\n"
      "Create Legend From Window g\n"
      "Print WindowInfo(FrontWindow(), 3)\n"
      "Save Window FrontWindow() As \"" + made + "\" Type \"PNG\"\n"
      "Dim legend As Integer\n"
      "legend = FrontWindow()\n"
      "Set Graph Window g Series 2 Title \"Square degrees\"\n"
      "Save Window legend As \"" + retitled + "\" Type \"PNG\"\n"
      "Print Left$(WindowInfo(g, 15), 10)\n"
      "Save Workspace As \"" + workspace + "\"\n";
  auto r = apptest::RunLauncher("-nosplash", statements, "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1009\nOpen Table\n") << r.err;
  const std::string a = cvtest::ReadWhole(none), b = cvtest::ReadWhole(floating), c = cvtest::ReadWhole(made),
                    d = cvtest::ReadWhole(retitled);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b) << "the floating window still says it has no legend to show";
  EXPECT_EQ(b, c) << "the two windows show the same legend";
  EXPECT_NE(c, d) << "the legend window did not follow the graph's change";
  // A workspace makes the legend window again for the graph it writes.
  auto again = apptest::RunLauncher("-nosplash '" + workspace + "'",
                                    "Print WindowInfo(FrontWindow(), 3)\nPrint WindowInfo(FrontWindow(), 1)\n",
                                    "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "1009\nLegend of states Graph\n") << again.err;
}

}  // namespace graph_legend_launcher_test
}  // namespace

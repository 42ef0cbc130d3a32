// A CWS document gives every thematic layer of each map a legend of its own, in layer
// order: a chart legend for bar, pie and graduated-symbol themes, a theme legend for the
// others, each naming its theme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace cws_legends_launcher_test {

// The legends of each map of the document: element name and theme, in order.
std::vector<std::vector<std::string>> LegendsByMap(const std::string &text) {
  std::vector<std::vector<std::string>> maps;
  for (std::size_t at = text.find("<Map "); at != std::string::npos; at = text.find("<Map ", at + 1)) {
    const std::size_t end = text.find("</Map>", at);
    const std::string map = text.substr(at, end - at);
    std::vector<std::string> legends;
    const std::size_t begin = map.find("<Legends>");
    for (std::size_t l = map.find('<', begin + 1); begin != std::string::npos && l != std::string::npos &&
                                                   map.compare(l, 10, "</Legends>") != 0;
         l = map.find('<', l + 1)) {
      for (const char *kind : {"<ThemeLegend ", "<ChartThemeLegend "}) {
        if (map.compare(l, std::string(kind).size(), kind) != 0) continue;
        const std::size_t theme = map.find("theme=\"", l) + 7;
        legends.push_back(std::string(kind).substr(1) + map.substr(theme, map.find('"', theme) - theme));
      }
    }
    maps.push_back(legends);
  }
  return maps;
}

TEST(CwsLegendsLauncher, EveryThematicLayerHasALegend) {
  const std::string dir = cvtest::FreshFolder("cws_legends");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Shade states With area_sqdeg Ranges Apply All Use Color Brush (2, 255, 16777215) "
      "0 : 10 Brush (2, 65280, 16777215), 10 : 1000 Brush (2, 255, 16777215)\n"
      "Shade states With area_sqdeg, fips Bar\n"
      "Dim first, second As Integer\n"
      "first = FrontWindow()\n"
      "Map From states\n"
      "Shade states With name Values \"Texas\" Brush (2, 16711680, 16777215)\n"
      "Shade states With area_sqdeg Graduated 0:0 100:24 Symbol (35,255,24)\n"
      "Shade states With area_sqdeg, fips Pie\n"
      "second = FrontWindow()\n"
      "Save CWS Window (first, second) Default first As \"" + dir + "/maps.cws\"\n",
      "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = cvtest::ReadWhole(dir + "/maps.cws");
  const std::vector<std::vector<std::string>> expected = {
      {"ChartThemeLegend Theme1", "ThemeLegend Theme2"},
      {"ChartThemeLegend Theme1", "ChartThemeLegend Theme2", "ThemeLegend Theme3"},
  };
  EXPECT_EQ(LegendsByMap(text), expected) << text;
}

}  // namespace cws_legends_launcher_test
}  // namespace

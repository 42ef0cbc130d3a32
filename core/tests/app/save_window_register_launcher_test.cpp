// Save Window As a picture registered as a raster table (menu command 609, the raster
// table box of its options dialog): the control points tie the picture's pixels to the
// places the map shows there. A world map whose view reaches past the poles has its corners
// beyond the degrees a table can hold: the points are the pixels of the valid places the
// corners come to, so the registered picture is not stretched north to south.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace save_window_register_launcher_test {

struct Tie {
  double x, y;
  int px, py;
};

std::vector<Tie> ControlPoints(const std::string &tab) {
  std::vector<Tie> out;
  const std::regex point(R"(\((-?[0-9.]+),(-?[0-9.]+)\) \((-?[0-9]+),(-?[0-9]+)\) Label)");
  for (auto it = std::sregex_iterator(tab.begin(), tab.end(), point); it != std::sregex_iterator(); ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  return out;
}

TEST(SaveWindowRegisterLauncher, AWorldViewIsRegisteredWhereItsPixelsShow) {
  const std::string dir = cvtest::FreshFolder("save_window_register");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string answers = dir + "/answers.txt";
  // The PNG type of the save dialog, the file, then the options dialog's raster table box.
  cvtest::WriteWhole(answers, "dialog 2582\nitem 1136 7\nset 1152 \"" + dir + "/world.png\"\npress 1\n"
                              "dialog 5010\npress 19\nok\n");
  // A map of 6 by 4 inches shows the whole world with 240 degrees from top to bottom.
  const auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                      "Open Table \"" + countries + "\" As countries ReadOnly\n"
                                      "Map From countries Width 6 Units \"in\" Height 4 Units \"in\"\n"
                                      "Run Menu Command 609\n"
                                      "Open Table \"" + dir + "/world.TAB\" As registered\n"
                                      "Print RasterTableInfo(registered, 2) + \" \" + RasterTableInfo(registered, 3)\n",
                                      "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.err, "");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "576 384\n");
  const std::string tab = cvtest::ReadWhole(dir + "/world.TAB");
  const std::vector<Tie> ties = ControlPoints(tab);
  ASSERT_EQ(ties.size(), 3u) << tab;
  // The top corners clamped to 90 degrees north, tied to the first whole row south of the
  // pole (never a place past it: 240 degrees over 384 rows, within 0.625 degrees of it); the
  // bottom one near 90 south; longitudes at the picture's edges.
  EXPECT_LE(ties[0].y, 90);
  EXPECT_GT(ties[0].y, 90 - 0.625);
  EXPECT_EQ(ties[1].y, ties[0].y);
  EXPECT_GT(ties[0].py, 30);
  EXPECT_EQ(ties[0].py, ties[1].py);
  EXPECT_LT(ties[2].py, 384 - 30);
  EXPECT_LT(ties[2].y, -89);
  EXPECT_EQ(ties[0].x, -180);
  EXPECT_EQ(ties[0].px, 0);
  EXPECT_EQ(ties[1].x, 180);
  EXPECT_EQ(ties[1].px, 576);
  // Degrees a pixel the same both ways, as the map drew them (to within a pixel's rounding).
  const double perColumn = (ties[1].x - ties[0].x) / (ties[1].px - ties[0].px);
  const double perRow = (ties[0].y - ties[2].y) / (ties[2].py - ties[0].py);
  EXPECT_NEAR(perRow / perColumn, 1.0, 0.01) << tab;
}

}  // namespace save_window_register_launcher_test
}  // namespace

// ZarareVave code 16 counts the map's layers that are drawn from other layers (themes) or
// from a grid's cells, as they are added and taken away.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace map_layer_kinds_launcher_test {

// One launcher run builds up a single map and prints the same pair of counts after each change, so
// a wrong line in the output points to the step that broke it.
TEST(MapLayerKindsLauncher, ThemesAndGridsAreCounted) {
  const std::string dir = cvtest::FreshFolder("map_layer_kinds");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // The grid is copied with its .prj beside it, and heights.tab is later registered in the same
  // fresh folder, so the source tree is not written to.
  for (const char *f : {"heights.asc", "heights.prj"})
    cvtest::WriteWhole(dir + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
  const std::string count = "Print ZarareVave(FrontWindow(), 16) + \" of \" + ZarareVave(FrontWindow(), 9)\n";
  auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n" + count +
      "Shade states With area_sqdeg Ranges Apply All Use Color Brush (2, 255, 16777215) "
      "0 : 10 Brush (2, 65280, 16777215), 10 : 1000 Brush (2, 255, 16777215)\n" + count +
      "Shade states With name Values \"Texas\" Brush (2, 16711680, 16777215)\n" + count +
      "Register Table \"" + dir + "/heights.asc\" Type \"GRID\" Into \"" + dir + "/heights.tab\"\n"
      "Open Table \"" + dir + "/heights.tab\" As heights\n"
      "Add Map Layer heights\n" + count +
      "Remove Map Layer 2\n" + count,
      "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each theme and the grid raise both numbers by one; removing layer 2 lowers both, from 3 of 4
  // to 2 of 3, so the layer removed was a counted one.
  EXPECT_EQ(r.out, "0 of 1\n1 of 2\n2 of 3\n3 of 4\n2 of 3\n") << r.err;
}

}  // namespace map_layer_kinds_launcher_test
}  // namespace

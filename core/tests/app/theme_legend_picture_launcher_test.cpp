// The picture of a theme legend window saved through the launcher holds every range of the
// legend, as the map colours them, and not only the part the window's default size shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
#include "test_support.h"

namespace {

TEST(ThemeLegendPicture, EveryRangeIsInThePicture) {
  const std::string dir = cvtest::FreshFolder("theme_legend_picture");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string png = dir + "/legend.png";
  // Five ranges, the lowest (from 0, last in the descending legend) in pure blue.
  const std::string statements =
      "Open Table \"" + countries + "\"\n"
      "Map From countries\n"
      "Shade 1 With area_deg Ranges 0 : 3.1 Brush (2, 255, 16777215), 3.1 : 10 Brush (2, 65280, 16777215), "
      "10 : 31 Brush (2, 16776960, 16777215), 31 : 82 Brush (2, 16744448, 16777215), "
      "82 : 4130 Brush (2, 16711680, 16777215)\n"
      "Create Legend From Window FrontWindow()\n"
      "Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n";
  const auto r = apptest::RunLauncher("", statements, "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = cvtest::ReadWhole(png);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  // Every range's swatch colour is in the picture.
  for (std::uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFFFF00u, 0xFF8000u, 0xFF0000u}) {
    int found = 0;
    for (std::uint32_t p : pixels) found += (p & 0xFFFFFF) == colour;
    EXPECT_GT(found, 20) << std::hex << colour << " missing from " << png << " " << std::dec << w << "x" << h;
  }
}

}  // namespace

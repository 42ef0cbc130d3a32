// Images reprojected into a new map take their nearest pixel's colour: a one-bit image saved
// from a map of another system keeps its two colours, a paletted one the colours of its
// palette, until Set Map Image Resampling CubicConvolution asks for blends.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
#include "test_support.h"

namespace {
namespace raster_resampling_launcher_test {

std::string Data(const std::string &name) { return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/" + name; }

// The colours of a saved picture.
std::set<std::uint32_t> Colours(const std::string &png) {
  const std::string bytes = cvtest::ReadWhole(png);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::set<std::uint32_t> out;
  if (!cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels))
    return out;
  for (std::uint32_t p : pixels) out.insert(p & 0xFFFFFF);
  return out;
}

TEST(RasterResamplingLauncher, ReprojectedImagesKeepTheirColours) {
  const std::string dir = cvtest::FreshFolder("raster_resampling");
  // The palette of palette.png (scripts/make_raster_fixtures.sh) and the white of the map.
  std::set<std::uint32_t> palette{0xFFFFFF};
  for (std::uint32_t i = 0; i < 256; ++i) palette.insert(((i * 37) % 256) << 16 | ((i * 91) % 256) << 8 | (255 - i));
  const struct {
    std::string name, registration, mapSystem;
    std::set<std::uint32_t> allowed;
  } cases[] = {
      // The states inside (white) or not (black) in Conus Albers, shown in degrees.
      {"mask", "Register Table \"" + Data("mask.tif") + "\" Type \"RASTER\" Into \"" + dir + "/mask.TAB\"",
       "CoordSys Earth Projection 1, 104", {0x000000, 0xFFFFFF}},
      // The states through a colour table, tied to degrees, shown in Conus Albers.
      {"palette",
       "Register Table \"" + Data("palette.png") + "\" Type \"RASTER\" ControlPoints (-125, 50) (0, 0), "
       "(-66, 50) (120, 0), (-125, 24) (0, 80) CoordSys Earth Projection 1, 104 Into \"" + dir + "/palette.TAB\"",
       "CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0", palette},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string nearest = dir + "/" + c.name + "_nearest.png", cubic = dir + "/" + c.name + "_cubic.png";
    const auto r = apptest::RunLauncher(
        "", std::string(c.registration) + "\n"
            "Open Table \"" + dir + "/" + c.name + ".TAB\"\n"
            "Map From " + c.name + "\n"
            "Print ZarareVave(FrontWindow(), 26)\n"
            "Set Map " + c.mapSystem + "\n"
            "Save Window FrontWindow() As \"" + nearest + "\" Type \"PNG\"\n"
            "Set Map Image Resampling CubicConvolution\n"
            "Save Window FrontWindow() As \"" + cubic + "\" Type \"PNG\"\n");
    ASSERT_EQ(r.err, "");
    EXPECT_EQ(r.out, "nearestneighbor\n");
    const std::set<std::uint32_t> shown = Colours(nearest);
    ASSERT_GT(shown.size(), 1u) << nearest;
    for (std::uint32_t colour : shown) EXPECT_TRUE(c.allowed.count(colour)) << std::hex << colour << " in " << nearest;
    // Blends of cubic convolution, asked for, are colours of neither.
    int blends = 0;
    for (std::uint32_t colour : Colours(cubic)) blends += c.allowed.count(colour) == 0;
    EXPECT_GT(blends, 10) << cubic;
  }
}

}  // namespace raster_resampling_launcher_test
}  // namespace

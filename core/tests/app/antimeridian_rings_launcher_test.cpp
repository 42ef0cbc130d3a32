// Countries whose rings cross the 180th meridian (the far east of Russia, Fiji) drawn on a
// longitude/latitude map: no band across the whole map along the edge that steps from +180
// to -180; the part east of the meridian shows at the map's west edge; Antarctica, whose
// ring goes round the pole, is filled as stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "custom_symbols.h"
#include "test_support.h"

namespace {
namespace antimeridian_rings_launcher_test {

TEST(AntimeridianRingsLauncher, NoBandAcrossTheMapAndEachSideShowsItsPart) {
  const std::string dir = cvtest::FreshFolder("antimeridian_rings");
  const std::string png = dir + "/world.png";
  auto r = apptest::RunLauncher(
      "",
      "Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As countries\n"
      "Map From countries Width 7.2 Units \"in\" Height 3.6 Units \"in\"\n"
      "Set Map Center (0, 0) Zoom 360 Units \"degree\"\n"
      "Set Map Layer 1 Display Global Global Pen (1, 1, 0) Global Brush (2, 255, 0)\n"
      "Print ZarareVave(FrontWindow(), 8)\n"
      "Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const double top = std::stod(r.out);   // the map's northern edge; the view is symmetric
  const std::string bytes = cvtest::ReadWhole(png);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  auto filled = [&](double lon, double lat) {
    const int x = static_cast<int>((lon + 180) / 360 * w), y = static_cast<int>((top - lat) / (2 * top) * h);
    return (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) == 0x0000FF;
  };
  const struct {
    const char *where;
    double lon, lat;
    bool fill;
  } points[] = {
      {"the Norwegian Sea, on Russia's old band", -5, 67.5, false},
      {"the Chukchi Sea, on Russia's old band", -168, 67.5, false},
      {"the South Pacific, on Fiji's old band", -120, -16.3, false},
      {"the Indian Ocean, on Fiji's old band", 75, -16.3, false},
      {"Chukotka east of the meridian", -175, 67, true},
      {"Siberia", 100, 65, true},
      {"Antarctica", 0, -80, true},
  };
  for (const auto &p : points) EXPECT_EQ(filled(p.lon, p.lat), p.fill) << p.where;
}

}  // namespace antimeridian_rings_launcher_test
}  // namespace

namespace {
namespace antimeridian_rings_launcher_test {

// Regions wider than half the world are no crossings: a box of the whole world and one from
// -170 to 170 are filled where they stand, not folded across the meridian.
TEST(AntimeridianRingsLauncher, WideBoxesAreDrawnAsStored) {
  const std::string dir = cvtest::FreshFolder("antimeridian_boxes");
  const std::string png = dir + "/boxes.png";
  auto r = apptest::RunLauncher(
      "",
      "Create Table boxes (name Char(10)) File \"" + dir + "/boxes.tab\"\n"
      "Create Map For boxes CoordSys Earth Projection 1, 104\n"
      "Dim box As Object\n"
      "Create Region Into Variable box 1 4 (-180, 40) (180, 40) (180, 80) (-180, 80)\n"
      "Insert Into boxes (name, obj) Values (\"world\", box)\n"
      "Create Region Into Variable box 1 4 (-170, -20) (170, -20) (170, 20) (-170, 20)\n"
      "Insert Into boxes (name, obj) Values (\"wide\", box)\n"
      "Commit Table boxes\n"
      "Map From boxes Width 7.2 Units \"in\" Height 3.6 Units \"in\"\n"
      "Set Map Center (0, 0) Zoom 360 Units \"degree\"\n"
      "Set Map Layer 1 Display Global Global Pen (1, 1, 0) Global Brush (2, 255, 0)\n"
      "Print ZarareVave(FrontWindow(), 8)\n"
      "Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const double top = std::stod(r.out);
  const std::string bytes = cvtest::ReadWhole(png);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  auto filled = [&](double lon, double lat) {
    const int x = static_cast<int>((lon + 180) / 360 * w), y = static_cast<int>((top - lat) / (2 * top) * h);
    return (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) == 0x0000FF;
  };
  EXPECT_TRUE(filled(0, 60)) << "the world box";
  EXPECT_TRUE(filled(-100, 60)) << "the world box";
  EXPECT_TRUE(filled(0, 0)) << "the wide box";
  EXPECT_TRUE(filled(150, 0)) << "the wide box";
  EXPECT_FALSE(filled(177, 0)) << "beyond the wide box";
}

}  // namespace antimeridian_rings_launcher_test
}  // namespace

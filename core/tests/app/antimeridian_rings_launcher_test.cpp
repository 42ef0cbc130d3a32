// Countries whose rings cross the 180th meridian (the far east of Russia, Fiji) drawn on a
// longitude/latitude map: no band across the whole map along the edge that steps from +180
// to -180; the part east of the meridian shows at the map's west edge; Antarctica, whose
// ring goes round the pole, is filled as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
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

namespace {
namespace antimeridian_rings_launcher_test {

// Rings cut at the meridian as the readers of other formats leave them: a ring that runs
// along -180 (the far east of a country cut there), one along +180, and one that steps
// from +180 to -180 along a parallel and back (an island astride it, its cut closed along
// the meridian too). On maps of the degrees centred on either side and on a projected map
// of the whole world, no line goes across the map and no line is drawn along the meridian
// where the parts meet; the parts are filled.
TEST(AntimeridianRingsLauncher, CutsAtTheMeridianAreNeverStroked) {
  auto prelude = [](const std::string &dir) {
    return
      "Create Table cuts (name Char(10)) File \"" + dir + "/cuts.tab\"\n"
      "Create Map For cuts CoordSys Earth Projection 1, 104\n"
      "Dim ring As Object\n"
      "Create Region Into Variable ring 1 4 (-180, 64) (-170, 64) (-170, 72) (-180, 72)\n"
      "Insert Into cuts (name, obj) Values (\"east\", ring)\n"
      "Create Region Into Variable ring 1 4 (170, 64) (180, 64) (180, 72) (170, 72)\n"
      "Insert Into cuts (name, obj) Values (\"west\", ring)\n"
      "Create Region Into Variable ring 1 10 (174, -20) (180, -20) (-180, -20) (-174, -20) (-174, -14) "
      "(-180, -14) (-180, -16) (180, -16) (180, -14) (174, -14)\n"
      "Insert Into cuts (name, obj) Values (\"astride\", ring)\n"
      "Commit Table cuts\n"
      "Map From cuts Width 7.2 Units \"in\" Height 3.6 Units \"in\"\n"
      "Set Map Layer 1 Display Global Global Pen (1, 2, 0) Global Brush (2, 255, 0)\n";
  };
  const struct {
    const char *what, *view;
    double centre;   // the longitude at the middle of the picture
    bool projected;
  } maps[] = {
      {"degrees about 0", "Set Map Center (0, 0) Zoom 360 Units \"degree\"\n", 0, false},
      {"degrees about 180", "Set Map Center (180, 0) Zoom 360 Units \"degree\"\n", 180, false},
      {"Robinson", "Set Map CoordSys Earth Projection 12, 104, \"m\", 0\nSet Map Zoom Entire\n", 0, true},
  };
  for (const auto &m : maps) {
    const std::string dir = cvtest::FreshFolder("antimeridian_cuts");
    const std::string png = dir + "/cuts.png";
    auto r = apptest::RunLauncher("", prelude(dir) + m.view + "Print ZarareVave(FrontWindow(), 8)\n"
                                  "Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n");
    ASSERT_EQ(r.status, 0) << m.what << ": " << r.err;
    const double top = std::stod(r.out);
    const std::string bytes = cvtest::ReadWhole(png);
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h,
                                     &pixels)) << m.what;
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    // Nothing of the rings lies within 90 degrees of the far side: no pixel there is drawn.
    int drawn = 0;
    for (int y = 0; y < h; ++y)
      for (int x = w / 2 - w / 8; x < w / 2 + w / 8; ++x)
        if (m.centre == 0 ? at(x, y) != 0xFFFFFF : false) ++drawn;
    for (int y = 0; y < h; ++y)
      for (int x : {w / 8, w - w / 8})
        if (m.centre == 180 && at(x, y) != 0xFFFFFF) ++drawn;
    EXPECT_EQ(drawn, 0) << m.what << ": a line across the map";
    if (m.projected) continue;
    auto pixel = [&](double lon, double lat) {
      const double east = m.centre == 180 && lon < 0 ? lon + 360 : lon;
      const int x = static_cast<int>((east - m.centre + 180) / 360 * w), y = static_cast<int>((top - lat) / (2 * top) * h);
      return at(std::clamp(x, 0, w - 1), y);
    };
    // Each part is filled; about 180 the parts meet without a line between them.
    for (double lon : {-175.0, 175.0}) {
      EXPECT_EQ(pixel(lon, 68), 0x0000FFu) << m.what << " " << lon;
      EXPECT_EQ(pixel(lon, -17), 0x0000FFu) << m.what << " " << lon;
    }
    if (m.centre == 180) {
      const int x = w / 2;
      for (double lat : {68.0, -17.0, -15.0, -19.0}) {
        const int y = static_cast<int>((top - lat) / (2 * top) * h);
        for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(at(x + dx, y), 0x0000FFu) << m.what << " at 180, " << lat << " " << dx;
      }
    }
  }
}

}  // namespace antimeridian_rings_launcher_test
}  // namespace

// The pictures of thematic maps, made by Shade statements as a user types them, drawn by
// the map window and compared with committed reference images (data/*.png) within a small
// tolerance: the countries shaded in five ranges of their area, graduated symbols of the
// places' population over the countries, pie charts on the states and a dot density of the
// states' area. Each also checks what the theme must put on the picture whatever the
// reference says (its colours, its marks).
// scripts/make_theme_references.sh draws the references again for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

constexpr std::uint32_t kPictureRangeColours[5] = {0xF0F0C0, 0xC0E090, 0x70C070, 0x309060, 0x106040};

class ThemePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    for (const char *t : {"world/countries.tab", "world/places.tab", "us/states.tab"})
      ASSERT_EQ(Run("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << t;
    ASSERT_EQ(Run("Set CoordSys Earth"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
  }

  static int Run(const std::string &text) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(text.c_str(), 0);
    cv::ClearErrors();
    return ok;
  }
  static cv::FwObject Window() { return cv::GetTopWindowOfType(cv::kWinMap); }

  // Compares the window's picture with its reference; answers the differing pixels.
  static long Compare(const char *name) {
    cv::FwObject bitmap = cv::GetOffscreenTarget(Window());
    EXPECT_NE(bitmap, 0);
    const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/themes/data/" + name;
    if (std::getenv("CV_REGENERATE_REFERENCES")) {
      EXPECT_EQ(cv::WriteDrawTargetPng(bitmap, ref.c_str()), 1);
    }
    const std::string out = cvtest::TempDir() + "/" + name;
    cv::WriteDrawTargetPng(bitmap, out.c_str());
    cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
    EXPECT_NE(expected, 0) << ref;
    if (!expected) return 1L << 30;
    int w = 0, h = 0, tw = 0, th = 0;
    cv::GetDrawTargetSize(expected, &w, &h);
    cv::GetDrawTargetSize(bitmap, &tw, &th);
    EXPECT_EQ(w, tw);
    EXPECT_EQ(h, th);
    long differing = 0;
    for (int y = 0; y < h && y < th; ++y)
      for (int x = 0; x < w && x < tw; ++x) differing += cv::GetDrawPixel(bitmap, x, y) != cv::GetDrawPixel(expected, x, y);
    cv::DestroyDrawTarget(expected);
    if (differing) std::printf("%s: %ld pixels differ; see %s\n", name, differing, out.c_str());
    return differing;
  }

  // Pixels of exactly the colour in the window's picture.
  static long CountColour(std::uint32_t colour) {
    cv::FwObject bitmap = cv::GetOffscreenTarget(Window());
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += cv::GetDrawPixel(bitmap, x, y) == colour;
    return n;
  }
};

TEST_F(ThemePictures, CountriesInFiveRangesOfArea) {
  ASSERT_EQ(Run("Map From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_deg Ranges "
                "0 : 10 Brush (2, 15790272, 16777215) Pen (1, 2, 6316128), "
                "10 : 40 Brush (2, 12640400, 16777215) Pen (1, 2, 6316128), "
                "40 : 120 Brush (2, 7389296, 16777215) Pen (1, 2, 6316128), "
                "120 : 400 Brush (2, 3182688, 16777215) Pen (1, 2, 6316128), "
                "400 : 5000 Brush (2, 1073216, 16777215) Pen (1, 2, 6316128)"),
            1);
  EXPECT_LT(Compare("ranged_countries.png"), 576L * 288 / 200);
  // Every range shows on the map: the largest countries in the darkest green.
  for (std::uint32_t c : kPictureRangeColours) EXPECT_GT(CountColour(c), 100) << std::hex << c;
  EXPECT_GT(CountColour(kPictureRangeColours[4]), CountColour(kPictureRangeColours[0]));
  // With the theme layer off the countries are drawn in their own styles again.
  ASSERT_EQ(Run("Set Map Layer 1 Display Off"), 1);
  for (std::uint32_t c : kPictureRangeColours) EXPECT_EQ(CountColour(c), 0) << std::hex << c;
}

TEST_F(ThemePictures, GraduatedSymbolsOfPlaces) {
  ASSERT_EQ(Run("Map From places, countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(Run("Set Map Layer 2 Display Global Global Pen (1, 2, 8421504) Brush (2, 15790320, 16777215)"), 1);
  ASSERT_EQ(Run("Shade 1 With pop Graduated 0 : 0 20000000 : 24 Symbol (34, 13639712, 24) Vary Size By \"sqrt\""), 1);
  EXPECT_LT(Compare("graduated_places.png"), 576L * 288 / 200);
  EXPECT_GT(CountColour(0xD02020), 500) << "the symbols are drawn";
}

TEST_F(ThemePictures, PieChartsOnTheStates) {
  ASSERT_EQ(Run("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(Run("Set Map Layer 1 Display Global Global Pen (1, 2, 8421504) Brush (2, 16777215, 16777215)"), 1);
  ASSERT_EQ(Run("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_sqdeg, fips / 4 Pie Angle 90 Counter Fixed Max Size 0.3 Units \"in\" "
                "Position Center Border Pen (1, 2, 0) "
                "Style Brush (2, 14704704, 16777215), Brush (2, 4219104, 16777215)"),
            1);
  EXPECT_LT(Compare("pie_states.png"), 576L * 384 / 200);
  EXPECT_GT(CountColour(0xE06040), 1500);
  EXPECT_GT(CountColour(0x4060E0), 1500);
}

// The width of the box around the pixels of either colour in the window's picture.
long PictureColourWidth(std::uint32_t a, std::uint32_t b) {
  cv::FwObject bitmap = cv::GetOffscreenTarget(cv::GetTopWindowOfType(cv::kWinMap));
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  int x1 = w, x2 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = cv::GetDrawPixel(bitmap, x, y);
      if (c == a || c == b) {
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
      }
    }
  return x2 < x1 ? 0 : x2 - x1 + 1;
}

// Pie charts keep their size against the map: one pie on Kansas is twice as wide when the
// map shows half the width, and the zoomed picture matches its reference. (The selection
// that made the table is put away, so that its highlight does not lie over the pie.)
TEST_F(ThemePictures, PieChartsFollowTheZoom) {
  ASSERT_EQ(Run("Select * From states Where fips = 20 Into kansas"), 1);
  cv::ClearSelection();
  ASSERT_EQ(Run("Map From kansas, states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  for (int layer : {1, 2})
    ASSERT_EQ(Run("Set Map Layer " + std::to_string(layer) +
                  " Display Global Global Pen (1, 2, 8421504) Brush (2, 16777215, 16777215)"),
              1);
  ASSERT_EQ(Run("Set Map Center (-98.4, 38.5) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_sqdeg, fips / 4 Pie Angle 90 Counter Fixed Max Size 0.3 Units \"in\" "
                "Position Center Border Pen (1, 2, 0) "
                "Style Brush (2, 14704704, 16777215), Brush (2, 4219104, 16777215)"),
            1);
  // 0.3 inches at 96 pixels an inch.
  const long far = PictureColourWidth(0xE06040, 0x4060E0);
  EXPECT_NEAR(static_cast<double>(far), 29.0, 3.0);
  ASSERT_EQ(Run("Set Map Zoom 1500 Units \"mi\""), 1);
  const long near = PictureColourWidth(0xE06040, 0x4060E0);
  EXPECT_NEAR(static_cast<double>(near), 2.0 * static_cast<double>(far), 3.0);
  EXPECT_LT(Compare("pie_kansas_zoomed.png"), 576L * 384 / 200);
  // Back at the first zoom the pie has its first size again.
  ASSERT_EQ(Run("Set Map Zoom 3000 Units \"mi\""), 1);
  EXPECT_EQ(PictureColourWidth(0xE06040, 0x4060E0), far);
}

TEST_F(ThemePictures, DotDensityOfTheStates) {
  ASSERT_EQ(Run("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(Run("Set Map Layer 1 Display Global Global Pen (1, 2, 8421504) Brush (2, 16777215, 16777215)"), 1);
  ASSERT_EQ(Run("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_sqdeg Density 0.5 Square Width 2 Color 2117792"), 1);
  EXPECT_LT(Compare("dot_density_states.png"), 576L * 384 / 200);
  const long dots = CountColour(0x2050A0);
  EXPECT_GT(dots, 2000) << "a dot for every half square degree";
  // The same map painted again shows the same dots.
  ASSERT_EQ(cv::PaintMapWindow(Window()), 1);
  EXPECT_EQ(CountColour(0x2050A0), dots);
}

// A value per dot far too small for the data (tens of millions of dots) draws the states
// full of dots at once, as many as their pixels can show, and no dot off the land. The
// dots asked for come from the data alone; the dots drawn, and the time, from the pixels
// of the land: a small window (some 20,000 of them) shows the same as a large one.
TEST_F(ThemePictures, DotDensityFarTooDenseFillsTheLandOnly) {
  ASSERT_EQ(Run("Map From states Width 3 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(Run("Set Map Layer 1 Display Global Global Pen (1, 2, 16777215) Brush (2, 16777215, 16777215)"), 1);
  ASSERT_EQ(Run("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_sqdeg Density 0.00001 Square Width 1 Color 255"), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(Window());
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  std::vector<std::uint32_t> dots(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dots[static_cast<std::size_t>(y) * w + x] = cv::GetDrawPixel(bitmap, x, y);
  // The land alone, in green, with the theme off.
  ASSERT_EQ(Run("Set Map Layer 1 Display Off"), 1);
  ASSERT_EQ(Run("Set Map Layer 2 Display Global Global Pen (1, 2, 65280) Brush (2, 65280, 65280)"), 1);
  bitmap = cv::GetOffscreenTarget(Window());
  long onLand = 0, offLand = 0, land = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool isLand = cv::GetDrawPixel(bitmap, x, y) == 0x00FF00;
      land += isLand;
      if (dots[static_cast<std::size_t>(y) * w + x] != 0x0000FF) continue;
      (isLand ? onLand : offLand) += 1;
    }
  ASSERT_GT(land, 10000);
  EXPECT_GT(onLand, land * 9 / 10) << "the land is all but full of dots";
  EXPECT_LT(offLand, w) << "dots off the land";
}

}  // namespace

namespace {

// Individual values: the countries of one polygon red, of two green, the rest (all other
// values) blue; the picture is not kept, its colours are counted.
TEST_F(ThemePictures, IndividualValuesColourTheirRows) {
  ASSERT_EQ(Run("Map From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(Run("Shade 1 With parts Values 1 Brush (2, 16711680, 16777215), 2 Brush (2, 65280, 16777215) "
                "Default Brush (2, 255, 16777215)"),
            1);
  const long red = CountColour(0xFF0000), green = CountColour(0x00FF00), blue = CountColour(0x0000FF);
  EXPECT_GT(green, 500) << "Argentina, Chile, Angola, Turkey ...";
  EXPECT_GT(blue, 5000) << "Canada, Russia, Indonesia ... have more polygons";
  EXPECT_GT(red, green);
  // Set Shade with one value: the countries of two polygons fall among the other values.
  ASSERT_EQ(Run("Set Shade 1 Values 1 Brush (2, 16711680, 16777215)"), 1);
  EXPECT_EQ(CountColour(0x00FF00), 0);
  EXPECT_GT(CountColour(0xFF0000), red / 2);
}

}  // namespace

namespace {

// What a theme gives each row is kept between paints: a changed theme and changed rows are
// shown at the next paint all the same.
TEST_F(ThemePictures, ThemeFollowsChangesOfItsDefinitionAndOfTheRows) {
  const std::string folder = cvtest::FreshFolder("theme_changes");
  const std::string copy = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(Run("Open Table \"" + copy + "\" As changing"), 1);
  ASSERT_EQ(Run("Map From changing Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(Run("Shade 1 With area_deg Ranges 0 : 50 Brush (2, 16711680, 16777215), "
                "50 : 100000 Brush (2, 255, 16777215)"),
            1);
  const long red = CountColour(0xFF0000), blue = CountColour(0x0000FF);
  ASSERT_GT(red, 1000);
  ASSERT_GT(blue, 1000);
  ASSERT_EQ(cv::PaintMapWindow(Window()), 1);
  EXPECT_EQ(CountColour(0xFF0000), red) << "painted again from what was kept";
  // New bounds: everything falls in the first range.
  ASSERT_EQ(Run("Set Shade 1 Ranges 0 : 100000 Brush (2, 16711680, 16777215), 100000 : 200000 Brush (2, 255, 16777215)"), 1);
  ASSERT_EQ(cv::PaintMapWindow(Window()), 1);
  EXPECT_EQ(CountColour(0x0000FF), 0);
  EXPECT_GT(CountColour(0xFF0000), red + blue / 2);
  // Rows edited: every country now in the second range.
  ASSERT_EQ(Run("Update changing Set area_deg = 150000"), 1);
  ASSERT_EQ(cv::PaintMapWindow(Window()), 1);
  EXPECT_EQ(CountColour(0xFF0000), 0);
  EXPECT_GT(CountColour(0x0000FF), red + blue / 2);
  Run("Rollback Table changing");
}

}  // namespace

namespace {

// Under enhanced rendering a translucent theme layer shows its base through it: the
// countries, blue of their own, shaded red at alpha 128, come out half red, half blue.
// Without enhanced rendering the theme is drawn opaque, as before.
TEST_F(ThemePictures, ATranslucentThemeBlendsWithItsBaseUnderEnhancedRendering) {
  ASSERT_EQ(Run("Map From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(Run("Set Map Layer 1 Display Global Global Pen (1, 2, 0) Brush (2, 255, 16777215)"), 1);
  ASSERT_EQ(Run("Shade 1 With area_deg Ranges 0 : 1000000 Brush (2, 16711680, 16777215)"), 1);
  ASSERT_EQ(Run("Set Map Layer 1 Alpha 128"), 1);
  auto count = [](auto accept) {
    cv::FwObject bitmap = cv::GetOffscreenTarget(Window());
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += accept(cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFFu);
    return n;
  };
  auto red = [](std::uint32_t c) { return c == 0xFF0000u; };
  auto blue = [](std::uint32_t c) { return c == 0x0000FFu; };
  // Red over blue at 128/255: red and blue each near half, no green.
  auto blended = [](std::uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g == 0 && r >= 120 && r <= 136 && b >= 120 && b <= 136;
  };
  const long opaque = count(red);
  ASSERT_GT(opaque, 5000);
  EXPECT_EQ(count(blended), 0);
  ASSERT_EQ(Run("Set Window FrontWindow() Enhanced On"), 1);
  EXPECT_GT(count(blended), opaque * 9 / 10);
  EXPECT_LT(count(red), opaque / 20);
  EXPECT_LT(count(blue), opaque / 20);
  // Opaque again, the theme covers its base as in one pass.
  ASSERT_EQ(Run("Set Map Layer 1 Alpha 255"), 1);
  EXPECT_EQ(count(blended), 0);
  EXPECT_GT(count(red), opaque * 9 / 10);
}

// The box around the pixels of either colour in a saved picture, as {width, height}.
std::pair<int, int> SavedColourExtent(const std::string &png, std::uint32_t a, std::uint32_t b) {
  cv::FwObject picture = cv::LoadPngDrawTarget(png.c_str());
  EXPECT_NE(picture, 0) << png;
  if (!picture) return {1 << 20, 1 << 20};
  int w = 0, h = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  int x1 = w, x2 = -1, y1 = h, y2 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = cv::GetDrawPixel(picture, x, y);
      if (c != a && c != b) continue;
      x1 = std::min(x1, x);
      x2 = std::max(x2, x);
      y1 = std::min(y1, y);
      y2 = std::max(y2, y);
    }
  cv::DestroyDrawTarget(picture);
  return x2 < x1 ? std::pair<int, int>{0, 0} : std::pair<int, int>{x2 - x1 + 1, y2 - y1 + 1};
}

// A chart or graduated symbol whose value for the full size is 0 or negative (At Value 0,
// as a theme over data that are all 0 is written to a workspace) stays within its largest
// size: no pie or bar grows over the map. The statement is taken as it is, so that such a
// workspace opens again.
TEST_F(ThemePictures, AFullSizeValueOfZeroDrawsNoHugeCharts) {
  const std::string style = " Style Brush (2, 14704704, 16777215), Brush (2, 4219104, 16777215)";
  const std::string pie = "Pie Angle 90 Counter Max Size 0.3 Units \"in\" ";
  const std::string bar = "Bar Width 0.1 Units \"in\" Max Size 0.3 Units \"in\" ";
  const struct {
    std::string statement;
    int most;  // pixels across and down at most (0.3 inches at 96 an inch, and a border)
  } cases[] = {
      {"Shade 1 With area_sqdeg, fips / 4 " + pie + "At Value 0 Vary Size By \"sqrt\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + pie + "At Value 0 Vary Size By \"const\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + pie + "At Value 0 Vary Size By \"log\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + pie + "At Value -50 Vary Size By \"sqrt\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 Half " + pie + "At Value 0 Vary Size By \"const\"" + style, 32},
      // All the data 0: the full size's value taken from them is 0 as well.
      {"Shade 1 With fips * 0, fips * 0 " + pie + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + bar + "At Value 0 Vary Size By \"log\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + bar + "At Value -50 Vary Size By \"log\"" + style, 32},
      {"Shade 1 With area_sqdeg, fips / 4 " + bar + "At Value 0 Vary Size By \"sqrt\"" + style, 32},
      // A graduated symbol at most 48 points (64 pixels).
      {"Shade 1 With area_sqdeg Graduated 0 : 0 0 : 24 Symbol (34, 14704704, 24)", 66},
  };
  ASSERT_EQ(Run("Select * From states Where fips = 20 Into kansas"), 1);
  // One chart, on Kansas, on a map of its own.
  auto newMap = [] {
    cv::CloseAllAppWindows();
    if (Run("Map From kansas, states Width 6 Units \"in\" Height 4 Units \"in\"") != 1) return false;
    for (int layer : {1, 2})
      if (Run("Set Map Layer " + std::to_string(layer) +
              " Display Global Global Pen (1, 2, 8421504) Brush (2, 16777215, 16777215)") != 1)
        return false;
    return Run("Set Map Center (-98.4, 38.5) Zoom 3000 Units \"mi\"") == 1;
  };
  const std::string png = cvtest::TempDir() + "/zero_full_size.png";
  auto save = [&] {
    return Run("Save Window " + std::to_string(static_cast<long long>(Window())) + " As \"" + png +
               "\" Type \"PNG\"");
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(newMap());
    ASSERT_EQ(Run(c.statement), 1);
    ASSERT_EQ(save(), 1);
    const std::pair<int, int> extent = SavedColourExtent(png, 0xE06040, 0x4060E0);
    EXPECT_LE(extent.first, c.most);
    EXPECT_LE(extent.second, c.most);
  }
  // A chart with a positive value for its full size is still drawn at that size.
  ASSERT_TRUE(newMap());
  ASSERT_EQ(Run("Shade 1 With area_sqdeg, fips / 4 " + pie + "At Value 1" + style), 1);
  ASSERT_EQ(save(), 1);
  EXPECT_GE(SavedColourExtent(png, 0xE06040, 0x4060E0).first, 20);
}

}  // namespace

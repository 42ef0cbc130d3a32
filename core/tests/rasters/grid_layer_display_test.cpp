// Set Map Layer on a grid layer: the Inflect clause colours the cells from the inflections
// given (blended between two, halves rounded to the even neighbour; by percent over the
// grid's value range), Grayscale and Brightness adjust the grid's display, and a statement
// with a clause that fails changes nothing. The grid is core/tests/rasters/data/grid/
// heights.asc (6 x 5 cells of 0.5 degrees from 10 E 45 N).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "themes/grid_theme_part.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "rasters/raster_tables.h"
#include "raster_table_support.h"
#include "test_support.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"

namespace {
namespace grid_layer_display_test {

namespace fs = std::filesystem;

const std::string kGrid = std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/";

class GridLayerDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    folder_ = cvtest::FreshFolder("grid_layer_display");
    for (const char *f : {"heights.asc", "heights.prj"})
      fs::copy_file(kGrid + f, folder_ + "/" + f, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), "");
    ASSERT_EQ(Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), "");
    ASSERT_EQ(Run("Map From heights Width 360 Units \"pt\" Height 300 Units \"pt\""), "");
    window_ = cv::GetTopWindowOfType(cv::kWinMap);
    map_ = cv::GetMapRecord(window_);
    ASSERT_NE(map_, nullptr);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cv::SetErrorReportMode(1);
  }
  static std::string Run(const std::string &text) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(text.c_str(), 0);
    std::string posted;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted += std::to_string(e.id) + " " + e.arg1 + "\n";
    cv::ClearErrors();
    return ok ? posted : "failed: " + posted;
  }
  // The colour (0xRRGGBB) drawn at the centre of cell (column, row), row 0 the top one.
  std::uint32_t Cell(int column, int row) {
    const std::string path = folder_ + "/cells.png";
    EXPECT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path + "\" Type \"PNG\""), "");
    const std::string bytes = cvtest::ReadWhole(path);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (bytes.empty() || !cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &width,
                                                &height, &pixels))
      return 0xFFFFFFFFu;
    // The cell's centre in the map's coordinates (the grid's system, its cells placed by
    // the grid's control points).
    cv::TableRecord *table = nullptr;
    cv::FindOpenTable("heights", &table, nullptr);
    const cv::RasterTableRecord *record = cv::GetTableRasterRecord(table);
    cv::DblPoint centre{};
    if (!record || !cv::RasterPixelToCoords(record, column + 0.5, row + 0.5, &centre.x, &centre.y)) return 0xFFFFFFFDu;
    cv::DblPoint topLeft{}, bottomRight{};
    cv::MapPixelToCoords(map_, 0, 0, &topLeft);
    cv::MapPixelToCoords(map_, width, height, &bottomRight);
    const int px = static_cast<int>((centre.x - topLeft.x) / (bottomRight.x - topLeft.x) * width);
    const int py = static_cast<int>((centre.y - topLeft.y) / (bottomRight.y - topLeft.y) * height);
    if (px < 0 || py < 0 || px >= width || py >= height) return 0xFFFFFFFEu;
    return pixels[static_cast<std::size_t>(py) * width + px] & 0xFFFFFFu;
  }
  std::string folder_;
  cv::FwObject window_ = 0;
  cv::MapWindowRecord *map_ = nullptr;
};

TEST_F(GridLayerDisplay, InflectionsColourTheCells) {
  const struct {
    const char *clauses;
    int column, row;   // heights.asc: (3, 2) 14.5, (5, 0) 18, (0, 1) 11, (2, 1) 13.5, (3, 1) 15, (2, 0) 14, (0, 4) 9
    std::uint32_t colour;
  } cases[] = {
      // 14.5 halfway from 11 to 18: green 2.5, to the even 2.
      {"Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18", 3, 2, 0x000200},
      {"Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18", 5, 0, 0x000500},
      {"Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18", 0, 1, 0x000000},
      {"Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18", 0, 4, 0x000000},   // below the first
      // 13.5 at 7/8 from 10 to 14: red 31.875, blue 223.125; 15 at 1/4 from 14 to 18.
      {"Inflect 3 At RGB(255, 0, 0) : 10 RGB(0, 0, 255) : 14 RGB(0, 255, 0) : 18", 2, 1, 0x2000DF},
      {"Inflect 3 At RGB(255, 0, 0) : 10 RGB(0, 0, 255) : 14 RGB(0, 255, 0) : 18", 3, 1, 0x0040BF},
      {"Inflect 3 At RGB(255, 0, 0) : 10 RGB(0, 0, 255) : 14 RGB(0, 255, 0) : 18", 2, 0, 0x0000FF},
      // By percent of the grid's 9..18: 14.5 is 5.5 / 9 of the way, green 55.
      {"Inflect 2 By Percent At RGB(0, 0, 0) : 0 RGB(0, 90, 0) : 100 Round 0.5 # Use 0 #", 3, 2, 0x003700},
      {"Inflect 2 By Percent At RGB(0, 0, 0) : 0 RGB(0, 90, 0) : 100", 0, 4, 0x000000},
      // Brightness 100 and 0 take every channel to its end; grey-scale makes it grey.
      {"Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18 Brightness 100", 3, 2, 0xFFFFFF},
      {"Inflect 2 At RGB(200, 100, 50) : 11 RGB(200, 100, 50) : 18 Brightness 0", 3, 2, 0x000000},
      // The grids' table: brightness 60 adds 10 * 256 / 50 = 51; contrast 60 multiplies by
      // tan (0.94248) = 1.376, truncated (100 to 137); contrast 100 makes every channel 255.
      {"Inflect 2 At RGB(100, 0, 10) : 11 RGB(100, 0, 10) : 18 Brightness 60", 3, 2, 0x97333D},
      {"Inflect 2 At RGB(100, 0, 10) : 11 RGB(100, 0, 10) : 18 Contrast 60", 3, 2, 0x89000D},
      {"Inflect 2 At RGB(100, 0, 10) : 11 RGB(100, 0, 10) : 18 Contrast 100 Brightness 0", 3, 2, 0xFFFFFF},
      // Grey 0.11 of blue 150 is 16.5: to the even 16.
      {"Inflect 2 At RGB(0, 0, 150) : 11 RGB(0, 0, 150) : 18 GrayScale On", 3, 2, 0x101010},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Run("Set Map Layer 1 Brightness 50 Contrast 50 Grayscale Off"), "");
    ASSERT_EQ(Run(std::string("Set Map Layer 1 ") + c.clauses), "") << c.clauses;
    EXPECT_EQ(Cell(c.column, c.row), c.colour) << c.clauses << " at " << c.column << ", " << c.row;
  }
  ASSERT_EQ(Run("Set Map Layer 1 Brightness 50 Inflect 2 At RGB(200, 0, 0) : 11 RGB(200, 0, 0) : 18 Grayscale On"), "");
  const std::uint32_t grey = Cell(3, 2);
  EXPECT_EQ(grey >> 16, grey & 0xFF);
  EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
  EXPECT_NE(grey, 0u);
}

// A statement runs whole or not at all: a clause that fails, or is cut short, leaves the
// inflections drawn before; Inflect 0 changes nothing.
TEST_F(GridLayerDisplay, AFailedStatementLeavesTheInflections) {
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18"), "");
  const char *refused[] = {
      "Set Map Layer 1 Inflect 2 At RGB(255, 0, 0) : 11 RGB(255, 0, 0) : 18 Alpha 300",
      "Set Map Layer 1 Inflect 2 At RGB(255, 0, 0) : 11",
      "Set Map Layer 1 Inflect 2 By RGB(255, 0, 0) : 11 RGB(255, 0, 0) : 18",
      "Set Map Layer 1 Inflect 2 At RGB(255, 0, 0) : 11 RGB(255, 0, 0) : 18 Contrast 101",
  };
  for (const char *text : refused) {
    EXPECT_NE(Run(text).rfind("failed", 0), std::string::npos) << text;
    EXPECT_EQ(Cell(3, 2), 0x000200u) << text;
  }
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 0 Brightness 50"), "");
  EXPECT_EQ(Cell(3, 2), 0x000200u);
}

// Percentages of a grid whose every cell is without value have no range to fall in: the
// statement is refused naming the file and why, not with a failure that says nothing;
// inflections by value still apply.
TEST_F(GridLayerDisplay, PercentagesOfAGridWithoutValuesSayWhy) {
  const std::string file = folder_ + "/nulls.asc";
  cvtest::WriteWhole(file, "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
                           "-9999 -9999 -9999\n-9999 -9999 -9999\n");
  ASSERT_EQ(Run("Register Table \"" + file + "\" Type \"GRID\" CoordSys Earth Projection 1, 104 Into \"" + folder_ +
                "/nulls.tab\""),
            "");
  ASSERT_EQ(Run("Open Table \"" + folder_ + "/nulls.tab\" As nulls"), "");
  ASSERT_EQ(Run("Map From nulls"), "");
  const struct {
    const char *clauses, *posted;
  } cases[] = {
      {"Inflect 2 By Percent At RGB(255, 0, 0) : 0 RGB(0, 0, 255) : 100", "failed: 72100 "},
      {"Inflect 2 At RGB(255, 0, 0) : 0 RGB(0, 0, 255) : 100", ""},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(("Set Map Layer 1 " + std::string(c.clauses)).c_str(), 0);
    std::string posted = ok ? "" : "failed: ";
    std::string text;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted += std::to_string(e.id) + " ";
    if (!ok) text = cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(posted, c.posted) << c.clauses;
    if (!ok) {
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_NE(text.find("none of its cells has a value"), std::string::npos) << text;
    }
  }
}

// A grid theme as the grid styles dialog leaves it shows on the grid layer through the
// statement written from it: its inflections by percent of the grid's 9..18, its display.
TEST_F(GridLayerDisplay, AGridThemesStatementShowsItOnTheLayer) {
  cv::ThemeRecord *theme = cv::NewGridTheme();
  ASSERT_NE(theme, nullptr);
  cv::GridThemePart *part = cv::GetGridPart(theme);
  part->minValue = 9;
  part->maxValue = 18;
  part->inflectionMethod = 0;
  part->inflections = {{0, 0, 0x000000}, {0, 100, 0x005A00}};
  cv::NormaliseGridInflections(part);
  part->brightness = 60;
  const std::string text = cv::WriteGridDisplayClause(static_cast<std::uintptr_t>(window_), theme, 1, false);
  cv::FreeThemeHandle(&theme);
  ASSERT_EQ(Run(text), "") << text;
  // 14.5 is 5.5 / 9 of the way: green 55, then 51 brighter; the blue and red 0 + 51.
  EXPECT_EQ(Cell(3, 2), 0x336A33u) << text;
  EXPECT_EQ(Run("Set Map Layer 1 Relief Off"), "");
  // The grid has no shading: Relief On has nothing to show.
  EXPECT_EQ(Run("Set Map Layer 1 Relief On"), "");
  EXPECT_EQ(Cell(3, 2), 0x336A33u);
}

// A grid's layer added to a map is the one Prev names next, wherever it was put: the
// statement a grid theme writes for it with the previous-layer flag reaches it, not the
// layer on top. Without such a layer Prev names none.
TEST_F(GridLayerDisplay, PrevNamesTheGridLayerAddedLast) {
  ASSERT_EQ(Run("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly"), "");
  ASSERT_EQ(Run("Add Map Layer places"), "");
  cv::SetLastThemeLayer(0);
  EXPECT_EQ(Run("Set Map Layer Prev Brightness 60"), "failed: 600 \n");
  ASSERT_EQ(Run("Remove Map Layer heights"), "");
  ASSERT_EQ(Run("Add Map Auto Layer heights"), "");
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 2 At RGB(100, 0, 10) : 11 RGB(100, 0, 10) : 18"), "failed: 1375 Inflect\n");
  const int position = cv::GetMapLayerIndex(map_, [&] {
    for (int i = 0; i < cv::GetMapLayerCount(map_); ++i)
      if (cv::GetMapLayer(map_, i)->table && cv::IsGridTable(cv::GetMapLayer(map_, i)->table)) return cv::GetMapLayer(map_, i);
    return static_cast<cv::LayerRecord *>(nullptr);
  }());
  ASSERT_EQ(position, 1);   // beneath the places
  EXPECT_EQ(cv::GetLastThemeLayer(), position + 1);
  ASSERT_EQ(Run("Set Map Layer Prev Inflect 2 At RGB(100, 0, 10) : 11 RGB(100, 0, 10) : 18"), "");
  cv::ThemeRecord *theme = cv::NewGridTheme();
  ASSERT_NE(theme, nullptr);
  cv::GetGridPart(theme)->brightness = 60;
  const std::string text = cv::WriteGridDisplayClause(static_cast<std::uintptr_t>(window_), theme, 0, true);
  cv::FreeThemeHandle(&theme);
  ASSERT_NE(text.find("prev"), std::string::npos) << text;
  ASSERT_EQ(Run(text), "") << text;
  // Brightness 60 adds 51 to every channel of the inflections' colour.
  EXPECT_EQ(Cell(3, 2), 0x97333Du);
  EXPECT_EQ(cv::LayerRasterDisplay(cv::GetMapLayer(map_, position))->brightness, 60);
}

// Relief On lights the grid by the shading Relief Shade made, Relief Off draws the plain
// colours again; a workspace keeps the switch and brings the lit picture back.
TEST_F(GridLayerDisplay, ReliefShowsAndHidesTheShading) {
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 2 At RGB(100, 100, 100) : 9 RGB(100, 100, 100) : 18"), "");
  auto cells = [this] {
    std::vector<std::uint32_t> all;
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 6; ++column) all.push_back(Cell(column, row));
    return all;
  };
  const std::vector<std::uint32_t> plain = cells();
  ASSERT_EQ(plain[2 * 6 + 2], 0x646464u);
  ASSERT_EQ(Run("Relief Shade Grid heights Horizontal 135 Vertical 45 Scale 50"), "");
  ASSERT_EQ(Run("Set Map Layer 1 Relief Off"), "");
  EXPECT_EQ(cells(), plain);
  ASSERT_EQ(Run("Set Map Layer 1 Relief On"), "");
  const std::vector<std::uint32_t> shown = cells();
  int lit = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) lit += shown[i] != plain[i];
  EXPECT_GT(lit, 0);

  ASSERT_EQ(Run("Set Map CoordSys Earth Projection 1, 104"), "");
  const std::string path = folder_ + "/lit.png";
  const std::string save = "Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path + "\" Type \"PNG\"";
  ASSERT_EQ(Run(save), "");
  const std::string before = cvtest::ReadWhole(path);
  ASSERT_EQ(Run("Save Workspace As \"" + folder_ + "/lit.wor\""), "");
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/lit.wor").find("    Relief On\n"), std::string::npos);
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(Run("Run Application \"" + folder_ + "/lit.wor\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  map_ = cv::GetMapRecord(window_);
  ASSERT_NE(map_, nullptr);
  ASSERT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path + "\" Type \"PNG\""), "");
  EXPECT_TRUE(cvtest::ReadWhole(path) == before);
  // Switched off, the workspace says nothing of it.
  ASSERT_EQ(Run("Set Map Layer 1 Relief Off"), "");
  ASSERT_EQ(Run("Save Workspace As \"" + folder_ + "/plain.wor\""), "");
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/plain.wor").find("Relief"), std::string::npos);
}

// Relief asked of a grid before it has shading is a wish the workspace keeps: run again,
// the map's layer still asks for it, and the Relief Shade made then is shown. Relief Off
// (or never asked) writes nothing and the later shading stays hidden.
TEST_F(GridLayerDisplay, AWorkspaceKeepsReliefAskedBeforeShading) {
  const struct {
    const char *asked;
    bool written;
  } cases[] = {
      {"Set Map Layer 1 Relief On", true},
      {"Set Map Layer 1 Relief Off", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(Run(c.asked), "");
    const std::string workspace = folder_ + "/wish.wor";
    ASSERT_EQ(Run("Save Workspace As \"" + workspace + "\""), "");
    const std::string text = cvtest::ReadWhole(workspace);
    EXPECT_EQ(text.find("    Relief On\n") != std::string::npos, c.written) << text;
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    ASSERT_EQ(Run("Run Application \"" + workspace + "\""), "");
    cv::TableRecord *table = nullptr;
    ASSERT_TRUE(cv::FindOpenTable("heights", nullptr, &table) && table);
    EXPECT_FALSE(cv::IsTableGridHillshadeShown(table));
    ASSERT_EQ(Run("Relief Shade Grid heights Horizontal 135 Vertical 45 Scale 50"), "");
    EXPECT_EQ(cv::IsTableGridHillshadeShown(table), c.written);
    // The next case starts from a grid without shading again.
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    std::remove((folder_ + "/heights.asc.shade.tif").c_str());
    ASSERT_EQ(Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), "");
    ASSERT_EQ(Run("Map From heights"), "");
  }
}

// Inflections and relief shading belong to grids: on an image layer the statement fails with
// 1375 and the layer keeps its display.
TEST_F(GridLayerDisplay, InflectAndReliefOnAnImageLayerDoNotApply) {
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grey.tif", folder_ + "/grey.tif");
  ASSERT_EQ(Run("Register Table \"" + folder_ + "/grey.tif\" Type \"Raster\" ControlPoints (0, 0) (0, 0), (10, 0) (10, 0), "
                "(0, 10) (0, 10) CoordSys Earth Projection 1, 104 Into \"" + folder_ + "/grey.tab\""),
            "");
  ASSERT_EQ(Run("Open Table \"" + folder_ + "/grey.tab\" As grey"), "");
  ASSERT_EQ(Run("Map From grey"), "");
  const cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  const std::string prefix = "Set Map Window " + std::to_string(static_cast<long long>(window)) + " Layer 1 ";
  const struct {
    const char *clauses;
    const char *posted;
  } cases[] = {
      {"Contrast 55", ""},
      {"Contrast 60 Inflect 2 At RGB(0, 0, 0) : 11 RGB(0, 5, 0) : 18", "failed: 1375 Inflect\n"},
      {"Relief Off", "failed: 1375 Relief\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(prefix + c.clauses), c.posted) << c.clauses;
  EXPECT_EQ(cv::LayerRasterDisplay(cv::GetMapLayer(cv::GetMapRecord(window), 0))->contrast, 55);
}

// A grid layer's alpha (Alpha, Translucency) is the one LayerInfo reports, as the workspace
// writes it and the drawing uses it.
TEST_F(GridLayerDisplay, LayerInfoReportsTheGridLayersAlpha) {
  const std::string window = std::to_string(static_cast<long long>(window_));
  const struct {
    const char *clause, *alpha, *translucency;
  } cases[] = {
      {"Translucency 50", "127", "50"}, {"Alpha 128", "128", "49"}, {"Translucency 100", "0", "100"},
      {"Alpha 255", "255", "0"},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Run("Set Map Window " + window + " Layer 1 " + c.clause), "") << c.clause;
    EXPECT_EQ(cvtest::RasterEval("LayerInfo(" + window + ", 1, 39)"), c.alpha) << c.clause;
    EXPECT_EQ(cvtest::RasterEval("LayerInfo(" + window + ", 1, 40)"), c.translucency) << c.clause;
  }
}

// A workspace keeps the grid layer's inflections and display: run again, the map is drawn
// the same pixel for pixel.
TEST_F(GridLayerDisplay, AWorkspaceKeepsTheInflectionsAndTheDisplay) {
  ASSERT_EQ(Run("Set Map CoordSys Earth Projection 1, 104"), "");
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 3 At RGB(255, 0, 0) : 10 RGB(0, 0, 255) : 14.25 RGB(0, 250, 0) : 18 "
                "Brightness 60 GrayScale Off"),
            "");
  const std::string path = folder_ + "/map.png";
  const std::string save = "Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path + "\" Type \"PNG\"";
  ASSERT_EQ(Run(save), "");
  const std::string before = cvtest::ReadWhole(path);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(Run("Save Workspace As \"" + folder_ + "/session.wor\""), "");
  const std::string text = cvtest::ReadWhole(folder_ + "/session.wor");
  EXPECT_NE(text.find("Inflect 3 At\n      RGB(255, 0, 0) : 10\n      RGB(0, 0, 255) : 14.25\n      RGB(0, 250, 0) : 18\n"),
            std::string::npos)
      << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(Run("Run Application \"" + folder_ + "/session.wor\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_NE(cv::GetMapRecord(window_), nullptr);
  ASSERT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path + "\" Type \"PNG\""), "");
  EXPECT_TRUE(cvtest::ReadWhole(path) == before);
}

// A map made straight from the grid is in the grid's system (not in its cells): its
// workspace brings the same picture back, the cells as wide and as high as before.
TEST_F(GridLayerDisplay, AMapStraightFromTheGridComesBackTheSame) {
  const std::string path = folder_ + "/straight.png";
  const std::string save = " As \"" + path + "\" Type \"PNG\"";
  ASSERT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + save), "");
  const std::string before = cvtest::ReadWhole(path);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(Run("Save Workspace As \"" + folder_ + "/straight.wor\""), "");
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(Run("Run Application \"" + folder_ + "/straight.wor\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_NE(cv::GetMapRecord(window_), nullptr);
  ASSERT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + save), "");
  EXPECT_TRUE(cvtest::ReadWhole(path) == before);
}

}  // namespace grid_layer_display_test
}  // namespace

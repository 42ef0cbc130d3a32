// Grid themes on a map: Modify Thematic Map changes a grid layer through the grid styles
// dialog (the layer takes the new inflections and translucency and the map redraws), the
// legend shows each inflection in the colour the cells of its value are drawn with, and a
// grid made by Create Grid comes back with its display when a workspace is run. The grid is
// core/tests/rasters/data/grid/heights.asc (6 x 5 cells of 0.5 degrees from 10 E 45 N).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "themes/grid_theme_part.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "rasters/raster_tables.h"
#include "tables/table_versions.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {
namespace grid_theme_test {

namespace fs = std::filesystem;

const std::string kGrid = std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/";

std::vector<std::string> g_echo;
void Echo(const char *text) { g_echo.push_back(text); }

cv::FwDialogScript Script(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

class GridTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    folder_ = cvtest::FreshFolder("grid_theme");
    for (const char *f : {"heights.asc", "heights.prj"})
      fs::copy_file(kGrid + f, folder_ + "/" + f, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), "");
    ASSERT_EQ(Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), "");
    ASSERT_EQ(Run("Map From heights Width 360 Units \"pt\" Height 300 Units \"pt\""), "");
    window_ = cv::GetTopWindowOfType(cv::kWinMap);
    previous_ = cv::SetStatementEchoSink(Echo);
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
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
  std::string Window() const { return std::to_string(static_cast<long long>(window_)); }
  cv::LayerRecord *Layer(int index = 0) const { return cv::GetMapLayer(cv::GetMapRecord(window_), index); }
  Picture Save(cv::FwObject window, const std::string &name) {
    Picture p;
    const std::string path = folder_ + "/" + name + ".png";
    EXPECT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window)) + " As \"" + path + "\" Type \"PNG\""), "");
    const std::string bytes = cvtest::ReadWhole(path);
    if (!bytes.empty())
      cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &p.width, &p.height, &p.pixels);
    return p;
  }
  // The colour (0xRRGGBB) drawn at the centre of cell (column, row), row 0 the top one.
  std::uint32_t Cell(int column, int row) {
    const Picture p = Save(window_, "cells");
    cv::MapWindowRecord *map = cv::GetMapRecord(window_);
    const cv::RasterTableRecord *record = cv::GetTableRasterRecord(Layer()->table);
    cv::DblPoint centre{}, topLeft{}, bottomRight{};
    if (p.pixels.empty() || !record || !cv::RasterPixelToCoords(record, column + 0.5, row + 0.5, &centre.x, &centre.y))
      return 0xFFFFFFFFu;
    cv::MapPixelToCoords(map, 0, 0, &topLeft);
    cv::MapPixelToCoords(map, p.width, p.height, &bottomRight);
    const int px = static_cast<int>((centre.x - topLeft.x) / (bottomRight.x - topLeft.x) * p.width);
    const int py = static_cast<int>((centre.y - topLeft.y) / (bottomRight.y - topLeft.y) * p.height);
    if (px < 0 || py < 0 || px >= p.width || py >= p.height) return 0xFFFFFFFEu;
    return p.pixels[static_cast<std::size_t>(py) * p.width + px] & 0xFFFFFFu;
  }
  std::string Inflections(cv::LayerRecord *layer) {
    std::string text;
    EXPECT_TRUE(layer && cv::BuildGridInflectClause(layer->table, &text));
    return text;
  }
  std::string folder_;
  cv::FwObject window_ = 0;
  cv::StatementEchoSink previous_ = nullptr;
};

// Modify Thematic Map on a map whose only layer is a grid: the styles dialog keeps two of
// the three stops (by hand-set values, the first two), reverses their colours and makes the
// grid 40 % translucent; the change is the Set Map statement a user could type, and the map
// is drawn with it.
TEST_F(GridTheme, ModifyChangesTheGridLayerThroughItsStyles) {
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 3 At RGB(255, 0, 0) : 9 RGB(0, 255, 0) : 14 RGB(0, 0, 255) : 18"), "");
  EXPECT_EQ(Cell(0, 4), 0xFF0000u);   // 9
  g_echo.clear();
  for (const auto &s : {Script(5080, {cv::FwPress(8), cv::FwPress(1)}),
                        Script(6070, {cv::FwType(12, "2"), cv::FwPress(16), cv::FwValue(29, "40"), cv::FwPress(1)})})
    cv::PushScriptedDialog(s);
  EXPECT_EQ(Run("Run Menu Command 308"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  ASSERT_EQ(g_echo.size(), 1u);
  EXPECT_EQ(g_echo[0].rfind("set map window " + Window() + " layer 1 inflect 2 at RGB(0, 255, 0) : 9 RGB(255, 0, 0) : 14 ", 0), 0u)
      << g_echo[0];
  EXPECT_NE(g_echo[0].find(" alpha 153 "), std::string::npos) << g_echo[0];
  EXPECT_EQ(Inflections(Layer()), "    Inflect 2 At\n      RGB(0, 255, 0) : 9\n      RGB(255, 0, 0) : 14\n    Round 0 # Use 3 #\n");
  ASSERT_NE(cv::LayerRasterDisplay(Layer()), nullptr);
  EXPECT_EQ(cv::LayerRasterDisplay(Layer())->alpha, 153);
  // Green at 60 % over the white paper.
  const std::uint32_t drawn = Cell(0, 4);
  EXPECT_GT((drawn >> 8) & 0xFF, 0xF0u) << std::hex << drawn;
  EXPECT_LT(drawn >> 16, 0x80u) << std::hex << drawn;
  EXPECT_EQ(drawn >> 16, drawn & 0xFF) << std::hex << drawn;
}

// A grid shaded with angles and a scale of its own keeps them through a Modify that changes
// only the translucency: the relief is not shaded again (the slow part), and the theme's
// statements carry the angles it was shaded with, not the defaults.
TEST_F(GridTheme, ModifyLeavesReliefItDoesNotChange) {
  ASSERT_EQ(Run("Relief Shade Grid heights Horizontal 90 Vertical 30 Scale 20"), "");
  ASSERT_EQ(Run("Set Map Layer 1 Relief On"), "");
  g_echo.clear();
  for (const auto &s : {Script(5080, {cv::FwPress(8), cv::FwPress(1)}),
                        Script(6070, {cv::FwValue(29, "40"), cv::FwPress(1)})})
    cv::PushScriptedDialog(s);
  EXPECT_EQ(Run("Run Menu Command 308"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  ASSERT_EQ(g_echo.size(), 1u) << g_echo[0];
  EXPECT_EQ(g_echo[0].find("relief shade"), std::string::npos) << g_echo[0];
  EXPECT_NE(g_echo[0].find(" relief On"), std::string::npos) << g_echo[0];
  ASSERT_NE(cv::LayerRasterDisplay(Layer()), nullptr);
  EXPECT_EQ(cv::LayerRasterDisplay(Layer())->alpha, 153);
}

// Relief asked of a grid before it was shaded is the theme's relief: a Modify that changes
// only the translucency keeps the wish, so the grid is shaded then and shown lit, instead
// of the theme switching the relief off.
TEST_F(GridTheme, ModifyKeepsReliefAskedBeforeShading) {
  ASSERT_EQ(Run("Set Map Layer 1 Relief On"), "");
  g_echo.clear();
  for (const auto &s : {Script(5080, {cv::FwPress(8), cv::FwPress(1)}),
                        Script(6070, {cv::FwValue(29, "40"), cv::FwPress(1)})})
    cv::PushScriptedDialog(s);
  EXPECT_EQ(Run("Run Menu Command 308"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  std::string echoed;
  for (const std::string &e : g_echo) echoed += e + "\n";
  EXPECT_NE(echoed.find("relief shade grid heights horizontal 135 vertical 45 scale 50"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find(" relief On"), std::string::npos) << echoed;
  EXPECT_TRUE(cv::IsTableGridHillshadeShown(Layer()->table));
}

// Modify is offered on a map with a grid layer (cancelled, it changes nothing), not on a
// map without a thematic or grid layer.
TEST_F(GridTheme, ModifyIsOfferedForGridLayers) {
  const std::string before = Inflections(Layer());
  g_echo.clear();
  cv::PushScriptedDialog(Script(5080, {cv::FwPress(2)}));
  EXPECT_EQ(Run("Run Menu Command 308"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
  EXPECT_TRUE(g_echo.empty());
  EXPECT_EQ(Inflections(Layer()), before);
  const std::string places = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(Run("Open Table \"" + places + "\" As places ReadOnly"), "");
  ASSERT_EQ(Run("Map From places"), "");
  EXPECT_EQ(Run("Run Menu Command 308").rfind("failed: 47810 ", 0), 0u);
}

// Layer Control's Thematic button on a grid layer: the grid styles dialog edits the grid's
// theme, nothing reaches the map while Layer Control is cancelled, and accepted the theme is
// the layer's display clause at the place the layer has after the dialog's moves.
TEST_F(GridTheme, LayerControlThematicChangesTheGridLayer) {
  ASSERT_EQ(Run("Set Map Layer 1 Inflect 3 At RGB(255, 0, 0) : 9 RGB(0, 255, 0) : 14 RGB(0, 0, 255) : 18"), "");
  const std::string places = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(Run("Open Table \"" + places + "\" As places ReadOnly"), "");
  ASSERT_EQ(Run("Add Map Window " + Window() + " Layer places"), "");
  ASSERT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(window_)), 2);
  ASSERT_TRUE(cv::IsGridTable(Layer(1)->table));
  const std::string before = Inflections(Layer(1));
  const auto styles = [] {
    for (const auto &s : {Script(5080, {cv::FwPress(8), cv::FwPress(1)}),
                          Script(6070, {cv::FwType(12, "2"), cv::FwPress(16), cv::FwValue(29, "40"), cv::FwPress(1)})})
      cv::PushScriptedDialog(s);
  };
  g_echo.clear();
  cv::PushScriptedDialog(Script(1800, {cv::FwSelect(4, 2), cv::FwPress(11), cv::FwPress(2)}));
  styles();
  EXPECT_EQ(Run("Run Menu Command 801"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  EXPECT_TRUE(g_echo.empty()) << g_echo[0];
  EXPECT_EQ(Inflections(Layer(1)), before);
  // Accepted, with the grid moved to the top.
  cv::PushScriptedDialog(Script(1800, {cv::FwSelect(4, 2), cv::FwPress(11), cv::FwPress(14), cv::FwPress(1)}));
  styles();
  EXPECT_EQ(Run("Run Menu Command 801"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  std::string echoed;
  for (const std::string &e : g_echo) echoed += e + "\n";
  EXPECT_NE(echoed.find("set map window " + Window() + " layer 1 inflect 2 at RGB(0, 255, 0) : 9 RGB(255, 0, 0) : 14 "),
            std::string::npos)
      << echoed;
  ASSERT_TRUE(cv::IsGridTable(Layer(0)->table)) << echoed;
  EXPECT_EQ(Inflections(Layer(0)), "    Inflect 2 At\n      RGB(0, 255, 0) : 9\n      RGB(255, 0, 0) : 14\n    Round 0 # Use 3 #\n");
  ASSERT_NE(cv::LayerRasterDisplay(Layer(0)), nullptr);
  EXPECT_EQ(cv::LayerRasterDisplay(Layer(0))->alpha, 153);
}

// Layer Control's Display button on a grid layer: its zoom range is offered, its style
// override is not (a strict script's check of the greyed box cancels the dialog, and the
// layer keeps drawing by its theme).
TEST_F(GridTheme, LayerControlDisplayOfAGridHasNoStyleOverride) {
  const std::uint8_t mode = Layer()->displayMode;
  g_echo.clear();
  cv::PushScriptedDialog(Script(1800, {cv::FwSelect(4, 1), cv::FwPress(9), cv::FwPress(1)}));
  cv::PushScriptedDialog(Script(4490, {cv::FwCheck(7, 1), cv::FwPress(1)}));
  EXPECT_EQ(Run("Run Menu Command 801"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  EXPECT_EQ(Layer()->displayMode, mode);
  EXPECT_TRUE(g_echo.empty()) << g_echo[0];
  cv::PushScriptedDialog(Script(1800, {cv::FwSelect(4, 1), cv::FwPress(9), cv::FwPress(1)}));
  cv::PushScriptedDialog(Script(4490, {cv::FwCheck(9, 1), cv::FwType(11, "10"), cv::FwType(14, "5000"), cv::FwPress(1)}));
  EXPECT_EQ(Run("Run Menu Command 801"), "");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  EXPECT_TRUE(Layer()->flags & cv::kLayerZoomLayering);
  EXPECT_EQ(Layer()->displayMode, mode);
}

// The legend's swatch of each inflection is the colour the cells of its value are drawn
// with, through grey-scale (halves to the even), brightness and contrast, in the legend
// window as in the grid theme the legend reads.
TEST_F(GridTheme, LegendSwatchesAreTheColoursOfTheCells) {
  const struct {
    const char *clauses;
    std::uint32_t first;   // the swatch of the first inflection
  } cases[] = {
      {"Inflect 3 At RGB(0, 0, 150) : 9 RGB(40, 200, 10) : 14 RGB(250, 30, 90) : 18", 0x000096},
      // 0.11 of blue 150 is 16.5: to the even 16.
      {"Inflect 3 At RGB(0, 0, 150) : 9 RGB(40, 200, 10) : 14 RGB(250, 30, 90) : 18 GrayScale On", 0x101010},
      // Brightness 60 adds 51 to each channel; contrast 60 multiplies by 1.376, truncated.
      {"Inflect 3 At RGB(0, 0, 150) : 9 RGB(40, 200, 10) : 14 RGB(250, 30, 90) : 18 Brightness 60", 0x3333C9},
      {"Inflect 3 At RGB(0, 0, 150) : 9 RGB(40, 200, 10) : 14 RGB(250, 30, 90) : 18 Contrast 60", 0x0000CE},
  };
  const int cells[3][2] = {{0, 4}, {2, 0}, {5, 0}};   // 9, 14, 18
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clauses);
    ASSERT_EQ(Run("Set Map Layer 1 Brightness 50 Contrast 50 GrayScale Off"), "");
    ASSERT_EQ(Run(std::string("Set Map Layer 1 ") + c.clauses), "");
    cv::ThemeRecord *theme = cv::LoadGridThemeFromLayer(Layer());
    ASSERT_NE(theme, nullptr);
    std::vector<std::uint32_t> swatches;
    for (int i = 0; i < 3; ++i) {
      swatches.push_back(cv::GridInflectionDisplayColor(theme, i));
      EXPECT_EQ(swatches.back(), Cell(cells[i][0], cells[i][1])) << "inflection " << i;
    }
    EXPECT_EQ(swatches[0], c.first);
    cv::FreeThemeHandle(&theme);
    // The legend window draws a swatch of each colour.
    ASSERT_EQ(Run("Create Legend From Window " + Window()), "");
    const cv::FwObject legend = cv::GetFrontWindow();
    int type = 0;
    cv::GetWindowTypeAndData(legend, &type, nullptr);
    ASSERT_EQ(type, cv::kWinThemeLegend);
    ASSERT_NE(legend, cv::FwObject{0});
    const Picture p = Save(legend, "legend");
    for (std::uint32_t colour : swatches) {
      long count = 0;
      for (std::uint32_t px : p.pixels) count += (px & 0xFFFFFF) == colour;
      EXPECT_GT(count, 20) << std::hex << colour;
    }
    ASSERT_EQ(Run("Close Window " + std::to_string(static_cast<long long>(legend))), "");
  }
}

// A grid Create Grid made is a table of the user's: a workspace opens it again, and its
// layer comes back with the inflections and the translucency it was shown with.
TEST_F(GridTheme, WorkspaceBringsBackAGridMadeByCreateGrid) {
  const std::string places = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(Run("Open Table \"" + places + "\" As places ReadOnly"), "");
  ASSERT_EQ(Run("Create Grid From places With pop Into \"" + folder_ +
                "/pop.tif\" Inflect 2 At RGB(0, 0, 255) : 0 RGB(255, 0, 0) : 50000000 Cell Min 20 "
                "Interpolate With \"IDW\" Using 1 \"EXPONENT\" : \"2\""),
            "");
  ASSERT_EQ(Run("Add Map Window " + Window() + " Auto Layer pop"), "");
  cv::MapWindowRecord *map = cv::GetMapRecord(window_);
  int at = -1;
  for (int i = 0; i < cv::GetMapLayerCount(map); ++i)
    if (std::strcmp(cv::GetMapLayer(map, i)->table->name, "pop") == 0) at = i;
  ASSERT_GE(at, 0);
  ASSERT_EQ(Run("Set Map Window " + Window() + " Layer " + std::to_string(at + 1) + " Translucency 40"), "");
  const std::string inflections = Inflections(cv::GetMapLayer(map, at));
  const std::string workspace = folder_ + "/grids.wor";
  ASSERT_EQ(Run("Save Workspace As \"" + workspace + "\""), "");
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(Run("Run Application \"" + workspace + "\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  map = cv::GetMapRecord(window_);
  ASSERT_NE(map, nullptr);
  cv::LayerRecord *layer = nullptr;
  for (int i = 0; i < cv::GetMapLayerCount(map); ++i)
    if (std::strcmp(cv::GetMapLayer(map, i)->table->name, "pop") == 0) layer = cv::GetMapLayer(map, i);
  ASSERT_NE(layer, nullptr) << cvtest::ReadWhole(workspace);
  EXPECT_EQ(Inflections(layer), inflections);
  ASSERT_NE(cv::LayerRasterDisplay(layer), nullptr);
  EXPECT_EQ(cv::LayerRasterDisplay(layer)->alpha, 153);
}

}  // namespace grid_theme_test
}  // namespace

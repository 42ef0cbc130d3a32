// GridTableInfo, IsGridCellNull and GetGridCellValue on grid tables, against GDAL's reading of
// the same grids (gdalinfo, gdallocationinfo: the .ref files of scripts/make_grid_fixtures.sh);
// the table's grid stays open between calls and goes with the table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "grid_engine_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "coordsys/display_transform.h"
#include "rasters/grid_engine.h"
#include "rasters/grid_files.h"
#include "rasters/raster_images.h"
#include "tables/metadata/table_metadata.h"
#include "windows/tool_windows/info_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "windows/registry/window_registry.h"
#include "raster_table_support.h"
#include "test_support.h"

namespace {
namespace grid_table_functions_test {

namespace fs = std::filesystem;

std::string Clean(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == ','; }), s.end());
  return s;
}

class GridTableFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = cvtest::FreshFolder("grid_table_functions"); }
  void OpenGrid(const std::string &file, const std::string &alias) {
    fs::copy_file(cvtest::GridFixture(file), folder_ + "/" + file, fs::copy_options::overwrite_existing);
    if (fs::exists(cvtest::GridFixture("heights.prj")) && file == "heights.asc")
      fs::copy_file(cvtest::GridFixture("heights.prj"), folder_ + "/heights.prj", fs::copy_options::overwrite_existing);
    ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/" + file + "\" Type \"GRID\" Into \"" + folder_ +
                                "/" + alias + "\""),
              1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/" + alias + "\" As " + alias), 1)
        << cvtest::FirstErrorText();
  }
  std::string folder_;
};

TEST_F(GridTableFunctionsTest, CellsAndRangeAgreeWithGdalsTools) {
  for (const char *file : {"heights.asc", "heights_f32.tif"}) {
    SCOPED_TRACE(file);
    cvtest::GridReference ref;
    ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture(std::string(file) + ".ref"), &ref));
    OpenGrid(file, "g");
    EXPECT_DOUBLE_EQ(std::atof(cvtest::RasterEval("GridTableInfo(g, 1)").c_str()), ref.minimum);
    EXPECT_DOUBLE_EQ(std::atof(cvtest::RasterEval("GridTableInfo(g, 2)").c_str()), ref.maximum);
    EXPECT_EQ(cvtest::RasterEval("GridTableInfo(g, 3)"), "F");  // no relief shading
    for (const auto &cell : ref.cells) {
      const std::string at = "(g, " + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ")";
      SCOPED_TRACE(at);
      EXPECT_EQ(cvtest::RasterEval("IsGridCellNull" + at), cell.none ? "T" : "F");
      const std::string value = Clean(cvtest::RasterEval("GetGridCellValue" + at));
      if (cell.none) {
        EXPECT_EQ(value, "error305");
      } else {
        EXPECT_NEAR(std::atof(value.c_str()), cell.value, 1e-6);
      }
    }
    // One grid kept open for all those calls, gone with the table.
    EXPECT_EQ(cv::CountTableOpenGrids(), 1);
    ASSERT_EQ(cvtest::RunText("Close Table g"), 1);
    EXPECT_EQ(cv::CountTableOpenGrids(), 0);
  }
}

TEST_F(GridTableFunctionsTest, WrongArgumentsAndTables) {
  OpenGrid("heights.asc", "h");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  struct Case {
    const char *call, *answer;
  } cases[] = {
      {"GetGridCellValue(h, 6, 0)", "error644"}, {"GetGridCellValue(h, 0, 5)", "error644"},
      {"IsGridCellNull(h, -1, 0)", "error644"},  {"GridTableInfo(h, 4)", "error644"},
      {"GridTableInfo(h, 0)", "error644"},       {"GridTableInfo(p, 1)", "error504"},
      {"IsGridCellNull(p, 0, 0)", "error504"},   {"GetGridCellValue(h, 5, 0)", "18"},
  };
  for (const Case &c : cases) EXPECT_EQ(Clean(cvtest::RasterEval(c.call)), c.answer) << c.call;
  // A table that is no grid is refused by the function's name.
  const struct {
    const char *call, *function;
  } named[] = {
      {"GridTableInfo(p, 1)", "GridTableInfo"},
      {"IsGridCellNull(p, 0, 0)", "IsGridCellNull"},
      {"GetGridCellValue(p, 0, 0)", "GetGridCellValue"},
  };
  for (const auto &c : named) {
    cvtest::RasterEval(c.call);
    const std::string expected = "Function " + std::string(c.function) + " needs a raster or grid table.";
    EXPECT_EQ(cvtest::FirstErrorText().substr(0, expected.size()), expected) << c.call;
  }
  cvtest::RunText("Close Table h");
  cvtest::RunText("Close Table p");
  EXPECT_EQ(cv::CountTableOpenGrids(), 0);
}

// A tiled GeoTIFF of 100,000 x 100,000 Float32 cells in longitude/latitude whose tiles are
// all absent (sparse): a grid of 10^10 cells in a file of about a megabyte.
void WriteSparseGrid(const std::string &path) {
  constexpr std::uint32_t kSide = 100000, kTile = 256;
  constexpr std::uint32_t kAcross = (kSide + kTile - 1) / kTile, kTiles = kAcross * kAcross;
  std::string b;
  auto u16 = [&](std::uint32_t v) { b += static_cast<char>(v & 255); b += static_cast<char>((v >> 8) & 255); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto f64 = [&](double d) { std::uint64_t v; std::memcpy(&v, &d, 8); u32(static_cast<std::uint32_t>(v)); u32(static_cast<std::uint32_t>(v >> 32)); };
  const std::uint16_t keys[] = {1, 1, 0, 3, 1024, 0, 1, 2, 1025, 0, 1, 1, 2048, 0, 1, 4326};
  struct Entry { std::uint16_t tag, type; std::uint32_t count, value; };
  const std::uint32_t entries = 15, ifd = 8, extra = ifd + 2 + entries * 12 + 4;
  const std::uint32_t scaleAt = extra, tieAt = scaleAt + 24, keysAt = tieAt + 48, offsetsAt = keysAt + 32,
                      countsAt = offsetsAt + kTiles * 4;
  const Entry list[entries] = {
      {256, 4, 1, kSide}, {257, 4, 1, kSide}, {258, 3, 1, 32}, {259, 3, 1, 1}, {262, 3, 1, 1},
      {277, 3, 1, 1}, {284, 3, 1, 1}, {322, 3, 1, kTile}, {323, 3, 1, kTile}, {324, 4, kTiles, offsetsAt},
      {325, 4, kTiles, countsAt}, {339, 3, 1, 3}, {33550, 12, 3, scaleAt}, {33922, 12, 6, tieAt},
      {34735, 3, 16, keysAt}};
  b += "II";
  u16(42);
  u32(ifd);
  u16(entries);
  for (const Entry &e : list) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    if (e.type == 3 && e.count == 1) {
      u16(e.value);
      u16(0);
    } else {
      u32(e.value);
    }
  }
  u32(0);
  for (double d : {1e-4, 1e-4, 0.0}) f64(d);
  for (double d : {0.0, 0.0, 0.0, 0.0, 10.0, 0.0}) f64(d);
  for (std::uint16_t k : keys) u16(k);
  b.append(static_cast<std::size_t>(kTiles) * 8, '\0');  // no tile anywhere
  cvtest::WriteWhole(path, b);
}

// A grid whose cells are too many for its range to be read says so and names its file,
// not that the table is of the wrong type.
// A grid table's copy (Commit Table As, which Save Copy As runs) does not replace a
// definition the user marked read-only: it is refused naming the file, which keeps what it
// held. One that can be written is replaced by the copy's.
TEST_F(GridTableFunctionsTest, ACopyLeavesADefinitionMarkedReadOnly) {
  OpenGrid("heights.asc", "g");
  const std::string target = folder_ + "/copy.tab";
  cvtest::WriteWhole(target, "the user's own");
  ::chmod(target.c_str(), 0444);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Commit Table g As \"" + target + "\""), 0);
  const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
  EXPECT_FALSE(errors.empty());
  if (!errors.empty()) {
    EXPECT_EQ(errors.front().id, static_cast<unsigned>(cv::kMsgFileReadOnlyKept));
    EXPECT_EQ(errors.front().arg1, target);
  }
  EXPECT_EQ(cvtest::ReadWhole(target), "the user's own");
  ::chmod(target.c_str(), 0644);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Commit Table g As \"" + target + "\""), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(target).find("heights.asc"), std::string::npos);
  EXPECT_EQ(cvtest::RunText("Close Table g"), 1);
}

TEST_F(GridTableFunctionsTest, AGridTooLargeForItsRangeSaysWhy) {
  const std::string file = folder_ + "/huge.tif";
  WriteSparseGrid(file);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + file + "\" Type \"GRID\" Into \"" + folder_ + "/huge\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/huge\" As huge"), 1) << cvtest::FirstErrorText();
  for (const char *call : {"GridTableInfo(huge, 1)", "GetGridCellValue(huge, 5, 5)"}) {
    cvtest::RasterEval(call);
    const std::string text = cvtest::FirstErrorText();
    EXPECT_NE(text.find(file), std::string::npos) << call << ": " << text;
    EXPECT_NE(text.find("10000000000 cells"), std::string::npos) << call << ": " << text;
    EXPECT_EQ(text.find("wrong type"), std::string::npos) << call << ": " << text;
  }
  cvtest::RunText("Close Table huge");
}

// A grid file cut short after its header (a copy whose download stopped) opens as a table;
// asked for its range or a cell, the functions name the file and say its cells cannot be
// read, not that the table is of the wrong type.
TEST_F(GridTableFunctionsTest, ACutGridSaysItsCellsCannotBeRead) {
  // scripts/make_cut_grid_fixture.py: the header and the first strips of a 60 x 40 grid.
  const std::string file = folder_ + "/cut.tif";
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/bad/cut_grid.tif", file,
                fs::copy_options::overwrite_existing);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + file + "\" Type \"GRID\" Into \"" + folder_ + "/cut\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/cut\" As cut"), 1) << cvtest::FirstErrorText();
  for (const char *call : {"GridTableInfo(cut, 2)", "GetGridCellValue(cut, 5, 5)", "IsGridCellNull(cut, 5, 5)"}) {
    cvtest::RasterEval(call);
    const std::string text = cvtest::FirstErrorText();
    EXPECT_NE(text.find(file), std::string::npos) << call << ": " << text;
    EXPECT_NE(text.find("cannot be read"), std::string::npos) << call << ": " << text;
    EXPECT_EQ(text.find("wrong type"), std::string::npos) << call << ": " << text;
  }
  cvtest::RunText("Close Table cut");
}

// A grid whose every cell is without value (an ASCII grid of its no-value marks) opens as a
// table; asked for its range or a cell, the functions name the file and say it holds no value,
// not that the table is of the wrong type; a cell outside it is still out of range.
TEST_F(GridTableFunctionsTest, AGridWithoutValuesSaysSo) {
  const std::string file = folder_ + "/nulls.asc";
  cvtest::WriteWhole(file, "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
                           "-9999 -9999 -9999\n-9999 -9999 -9999\n");
  ASSERT_EQ(cvtest::RunText("Register Table \"" + file + "\" Type \"GRID\" CoordSys Earth Projection 1, 104 Into \"" +
                            folder_ + "/nulls\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/nulls\" As nulls"), 1) << cvtest::FirstErrorText();
  for (const char *call : {"GridTableInfo(nulls, 1)", "GridTableInfo(nulls, 2)", "GetGridCellValue(nulls, 0, 0)",
                           "IsGridCellNull(nulls, 2, 1)"}) {
    cvtest::RasterEval(call);
    const std::string text = cvtest::FirstErrorText();
    EXPECT_NE(text.find(file), std::string::npos) << call << ": " << text;
    EXPECT_NE(text.find("none of its cells has a value"), std::string::npos) << call << ": " << text;
    EXPECT_EQ(text.find("wrong type"), std::string::npos) << call << ": " << text;
  }
  cvtest::RunText("Close Table nulls");
}

// GridTableInfo 3 says whether the grid has its relief shading: the file its table's
// metadata names when it names one ("\Grid\Hillshade File"), else the one beside the grid.
TEST_F(GridTableFunctionsTest, TheShadingAskedForIsTheOneTheTableNames) {
  OpenGrid("heights_f32.tif", "g");
  EXPECT_EQ(cvtest::RasterEval("GridTableInfo(g, 3)"), "F");
  ASSERT_EQ(cvtest::RunText("Relief Shade Grid g Horizontal 135 Vertical 45 Scale 50"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("GridTableInfo(g, 3)"), "T");
  // The shading kept under another name, which the table names.
  const std::string own = folder_ + "/heights_f32.tif.shade.tif", named = folder_ + "/lit_heights.tif";
  ASSERT_TRUE(fs::exists(own));
  fs::rename(own, named);
  EXPECT_EQ(cvtest::RasterEval("GridTableInfo(g, 3)"), "F");
  ASSERT_EQ(cvtest::RunText("Metadata Table g SetKey \"\\Grid\\Hillshade File\" To \"" + named + "\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table g"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/g\" As g"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("GridTableInfo(g, 3)"), "T");
  cvtest::RunText("Close Table g");
}

// A grid table whose metadata names a relief shading file hands it to the engine when a grid
// object opens over it; without the key the engine keeps its own name.
TEST_F(GridTableFunctionsTest, OpeningOverATableHandsOnItsShadingFile) {
  OpenGrid("heights.asc", "h");
  cv::TableRecord *t = cv::FindTable("h");
  ASSERT_NE(t, nullptr);
  cv::GridEngine *engine = cv::GetGridEngine();
  ASSERT_NE(engine, nullptr);
  auto shading = [&] {
    char name[cv::CV_GRID_PATH_SIZE] = {};
    engine->ops->getHillshadeFile(cv::GetTableGridHandle(t), name, sizeof name);
    return std::string(name);
  };
  const std::string own = shading();
  {
    cv::CCVReadOnlyGrid grid;
    grid.AttachTable(t);
    ASSERT_TRUE(grid.Open((folder_ + "/heights.asc").c_str()));
    EXPECT_EQ(shading(), own);
  }
  const std::string named = folder_ + "/elsewhere.shade.tif";
  ASSERT_TRUE(cv::SetTableMetadata(t, "\\Grid\\Hillshade File", named.c_str()));
  cv::CCVReadOnlyGrid grid;
  grid.AttachTable(t);
  ASSERT_TRUE(grid.Open((folder_ + "/heights.asc").c_str()));
  EXPECT_EQ(shading(), named);
  // Relief Shade writes the shading only under a name beside the grid: a definition naming
  // a file elsewhere, the grid itself or a file that is no shading makes it fail, and the
  // file named is left as it was.
  fs::create_directories(folder_ + "/other");
  const struct {
    std::string name;
    bool shaded;
  } cases[] = {
      {folder_ + "/./shades.TIF", true},     {folder_ + "/other/keep.tif", false},
      {folder_ + "/other/../other/keep.tif", false},
      {"keep.tif", false},                   {folder_ + "/heights.asc", false},
      {folder_ + "/notes.txt", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ClearErrors();
    const std::string file = c.name[0] == '/' ? fs::path(c.name).lexically_normal().string() : folder_ + "/" + c.name;
    const bool existed = fs::exists(file);
    const std::string before = existed ? cvtest::ReadWhole(file) : c.shaded ? "" : "the user's own";
    if (!existed && !c.shaded) cvtest::WriteWhole(file, before);
    ASSERT_EQ(cvtest::RunText("Metadata Table h SetKey \"\\Grid\\Hillshade File\" To \"" + c.name + "\""), 1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::RunText("Relief Shade Grid h Horizontal 135 Vertical 45 Scale 10"), c.shaded ? 1 : 0)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::ReadWhole(file) == before, !c.shaded);
    EXPECT_FALSE(fs::exists(folder_ + "/heights.asc.shade.tif"));
    t = cv::FindTable("h");
    ASSERT_NE(t, nullptr);
  }
  cvtest::RunText("Close Table h");
}

// The Info tool on a grid layer: the cell under the click, by its value or as without one.
TEST_F(GridTableFunctionsTest, InfoShowsTheCellUnderTheClick) {
  cvtest::GridReference ref;
  ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture("heights_f32.tif.ref"), &ref));
  OpenGrid("heights_f32.tif", "g");
  ASSERT_EQ(cvtest::RunText("Map From g Width 300 Units \"pt\" Height 250 Units \"pt\""), 1)
      << cvtest::FirstErrorText();
  cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  ASSERT_NE(map, nullptr);
  cv::LayerRecord *layer = cv::GetMapLayer(map, 0);
  ASSERT_NE(layer, nullptr);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  for (const auto &cell : ref.cells) {
    SCOPED_TRACE(testing::Message() << cell.column << "," << cell.row);
    cv::DblPoint centre{cell.column + 0.5, cell.row + 0.5};
    cv::WorldToDisplayPointsF(&centre, &centre, &ctx, 1);
    const cv::IntPoint client{static_cast<int>(centre.x), static_cast<int>(centre.y)};
    std::vector<cv::MapHit> hits;
    ASSERT_EQ(cv::CollectHitsAtPoint(window, &client, cv::kHitObjects | cv::kHitGrids, &hits), 1);
    cv::ShowInfoHits(window, hits);
    const std::vector<std::string> lines = cv::GetInfoWindowLines();
    ASSERT_FALSE(lines.empty());
    if (cell.none) {
      EXPECT_EQ(lines[0], "g: no value");
    } else {
      ASSERT_EQ(lines[0].rfind("g: ", 0), 0u) << lines[0];
      EXPECT_NEAR(std::atof(Clean(lines[0].substr(3)).c_str()), cell.value, 1e-4) << lines[0];
    }
  }
  cv::CloseAllAppWindows();
  cvtest::RunText("Close Table g");
  EXPECT_EQ(cv::CountTableOpenGrids(), 0);
}

}  // namespace grid_table_functions_test
}  // namespace

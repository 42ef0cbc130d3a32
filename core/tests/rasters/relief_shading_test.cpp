// Relief shading: the Relief Shade statement on grid tables, its shades against GDAL's own hill
// shading of the same grid (references made by scripts/make_relief_references.sh), the flat
// shade, cells without value, the settings kept in the table's metadata and its messages.
#include <gtest/gtest.h>

#include <gdal.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "raster_table_support.h"
#include "rasters/relief_shading.h"
#include "test_support.h"

namespace {
namespace relief_shading_test {

namespace fs = std::filesystem;

const std::string kUtm = " CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0";

std::string Data(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/relief/" + name;
}

// An ESRI ASCII grid's cells, row by row (its no-value kept as written).
struct AsciiGrid {
  int columns = 0, rows = 0;
  double noValue = -9999;
  std::vector<double> cells;
  double at(int c, int r) const { return cells[static_cast<std::size_t>(r) * columns + c]; }
};

bool ReadAsciiGrid(const std::string &path, AsciiGrid *out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string word;
  for (int i = 0; i < 6 && in >> word; ++i) {
    double v = 0;
    in >> v;
    for (auto &ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word == "ncols") out->columns = static_cast<int>(v);
    if (word == "nrows") out->rows = static_cast<int>(v);
    if (word == "nodata_value") out->noValue = v;
  }
  double v = 0;
  while (in >> v) out->cells.push_back(v);
  return out->columns > 0 && out->cells.size() == static_cast<std::size_t>(out->columns) * out->rows;
}

// The shades the engine keeps for a grid, read back through the engine (0 where none was set).
std::vector<int> ReadShades(const std::string &shadeFile, int *columns, int *rows) {
  std::vector<int> shades;
  cv::GridEngine *engine = cv::GetGridEngine();
  if (!engine || !engine->ops) return shades;
  cv::CvGridHandle h = nullptr;
  if (!engine->ops->openGrid(shadeFile.c_str(), nullptr, &h) || !h) return shades;
  engine->ops->getDimensions(h, columns, rows);
  for (int r = 0; r < *rows; ++r) {
    for (int c = 0; c < *columns; ++c) {
      double v = 0;
      std::uint8_t none = 0;
      engine->ops->getContinuousValue(h, c, r, &v, &none);
      shades.push_back(none ? 0 : static_cast<int>(v));
    }
  }
  engine->ops->closeGrid(&h);
  return shades;
}

class ReliefShadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("relief_shading");
    fs::copy_file(Data("terrain.asc"), folder_ + "/terrain.asc");
    fs::copy_file(Data("terrain.prj"), folder_ + "/terrain.prj");
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/terrain.asc\" Type \"GRID\"" + kUtm + " Into \"" +
                                folder_ + "/terrain\""),
              1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/terrain\" As terrain"), 1) << cvtest::FirstErrorText();
  }
  void TearDown() override { cvtest::RunText("Close All"); }
  std::string folder_;
};

// Each light against gdaldem's Zevenbergen-Thorne shading of the same grid: every inner cell
// whose four neighbours hold values and that gdaldem lights at all (its 1 is every cell facing
// away) within the two units of gdaldem's byte steps and our truncation.
TEST_F(ReliefShadingTest, ShadesAgreeWithGdaldem) {
  struct Light {
    int horizontal, vertical;
    double scale;
    const char *reference;
  };
  const Light kLights[] = {
      {135, 45, 50, "terrain_135_45_50.asc"},
      {30, 30, 50, "terrain_30_30_50.asc"},
      {250, 60, 120, "terrain_250_60_120.asc"},
      {135, 45, 10, "terrain_135_45_10.asc"},
  };
  AsciiGrid heights;
  ASSERT_TRUE(ReadAsciiGrid(Data("terrain.asc"), &heights));
  for (const Light &light : kLights) {
    SCOPED_TRACE(light.reference);
    char statement[160];
    std::snprintf(statement, sizeof statement, "Relief Shade Grid terrain Horizontal %d Vertical %d Scale %g",
                  light.horizontal, light.vertical, light.scale);
    ASSERT_EQ(cvtest::RunText(statement), 1) << cvtest::FirstErrorText();
    int columns = 0, rows = 0;
    const std::vector<int> ours = ReadShades(folder_ + "/terrain.asc.shade.tif", &columns, &rows);
    ASSERT_EQ(columns, heights.columns);
    ASSERT_EQ(rows, heights.rows);
    AsciiGrid gdal;
    ASSERT_TRUE(ReadAsciiGrid(Data(light.reference), &gdal));
    int compared = 0;
    for (int r = 1; r + 1 < rows; ++r) {
      for (int c = 1; c + 1 < columns; ++c) {
        const int around[5][2] = {{c, r}, {c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        bool whole = true;
        for (const auto &p : around) whole = whole && heights.at(p[0], p[1]) != heights.noValue;
        const double g = gdal.at(c, r);
        if (!whole || g <= 1) continue;
        const double expected = 255.0 * ((g - 1) / 254.0 - 0.5);
        EXPECT_NEAR(ours[static_cast<std::size_t>(r) * columns + c], expected, 2.0) << "cell " << c << ", " << r;
        ++compared;
      }
    }
    EXPECT_GT(compared, columns * rows / 3);
  }
  // A cell without value gets no shade.
  int columns = 0, rows = 0;
  const std::vector<int> ours = ReadShades(folder_ + "/terrain.asc.shade.tif", &columns, &rows);
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours[10 * static_cast<std::size_t>(columns) + 10], 0);
  EXPECT_EQ(ours[25 * static_cast<std::size_t>(columns) + 33], 0);
}

// Every cell, the edges and the cells beside a cell without value among them, gets exactly
// ReliefShade's shade of its neighbours, where a neighbour without value or beyond the grid's
// edge counts as the cell's own height, and a cell without value gets none.
TEST_F(ReliefShadingTest, EveryCellIsShadedFromItsNeighbours) {
  AsciiGrid heights;
  ASSERT_TRUE(ReadAsciiGrid(Data("terrain.asc"), &heights));
  struct Light {
    double horizontal, vertical, scale;
  };
  for (const Light &light : {Light{135, 45, 50}, Light{250, 60, 120}, Light{30, 10, 3}}) {
    char statement[160];
    std::snprintf(statement, sizeof statement, "Relief Shade Grid terrain Horizontal %g Vertical %g Scale %g",
                  light.horizontal, light.vertical, light.scale);
    SCOPED_TRACE(statement);
    ASSERT_EQ(cvtest::RunText(statement), 1) << cvtest::FirstErrorText();
    int columns = 0, rows = 0;
    const std::vector<int> ours = ReadShades(folder_ + "/terrain.asc.shade.tif", &columns, &rows);
    ASSERT_EQ(columns, heights.columns);
    ASSERT_EQ(rows, heights.rows);
    cv::ReliefShadingSettings s;
    cv::InitReliefShading(&s);
    s.scaleFactor = light.scale;
    double lo = 1e300, hi = -1e300;
    for (double v : heights.cells)
      if (v != heights.noValue) lo = std::min(lo, v), hi = std::max(hi, v);
    s.range = hi - lo;
    const double h = light.horizontal * 3.141592653589793 / 180, v = light.vertical * 3.141592653589793 / 180;
    s.kx = -std::cos(h) * std::tan(v);
    s.ky = -std::sin(h) * std::tan(v);
    s.kz = std::sqrt(1 + s.kx * s.kx + s.ky * s.ky);
    int nulls = 0, besideNulls = 0, differ = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const double z = heights.at(c, r);
        const int got = ours[static_cast<std::size_t>(r) * columns + c];
        if (z == heights.noValue) {
          ++nulls;
          differ += got != 0;
          continue;
        }
        auto at = [&](int x, int y) {
          x = std::clamp(x, 0, columns - 1);
          y = std::clamp(y, 0, rows - 1);
          const double n = heights.at(x, y);
          if (n == heights.noValue) ++besideNulls;
          return n == heights.noValue ? z : n;
        };
        const int expected = cv::ReliefShade(&s, at(c + 1, r), at(c - 1, r), at(c, r - 1), at(c, r + 1));
        if (got != expected && ++differ <= 5) ADD_FAILURE() << "cell " << c << ", " << r << ": " << got << " not " << expected;
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(nulls, 0);
    EXPECT_GT(besideNulls, 0);
  }
}

// The settings stay in the table's metadata as "%g" and read back; the same settings do not
// differ from them, others do.
TEST_F(ReliefShadingTest, SettingsAreKeptInTheMetadata) {
  ASSERT_EQ(cvtest::RunText("Relief Shade Grid terrain Horizontal 250 Vertical 60 Scale 12.5"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Horizontal Angle\")"), "250");
  EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Vertical Angle\")"), "60");
  EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Vertical Scale Factor\")"), "12.5");
  EXPECT_TRUE(cv::GridHasHillshade((folder_ + "/terrain.asc").c_str(), nullptr));
  cv::TableRecord *current = nullptr, *table = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("terrain", &current, &table));
  cv::ReliefShadingSettings read;
  cv::InitReliefShading(&read);
  ASSERT_TRUE(cv::ReadReliefShadingMetadata(&read, table));
  EXPECT_EQ(read.horizontalAngle, 250);
  EXPECT_EQ(read.verticalAngle, 60);
  EXPECT_EQ(read.scaleFactor, 12.5);
  EXPECT_EQ(cv::ReliefSettingsDiffer(&read, table), 0);
  cv::ReliefShadingSettings copy;
  copy.on = 1;
  cv::CopyReliefShading(&copy, &read);
  EXPECT_EQ(copy.on, 0);
  EXPECT_EQ(cv::ReliefSettingsDiffer(&copy, table), 0);
  copy.scaleFactor = 12.4;
  EXPECT_EQ(cv::ReliefSettingsDiffer(&copy, table), 1);
  // The defaults differ from what is stored.
  cv::ReliefShadingSettings defaults;
  cv::InitReliefShading(&defaults);
  EXPECT_EQ(cv::ReliefSettingsDiffer(&defaults, table), 1);
}

// A table that is not open, one that is not a grid, a statement cut short and a shading that
// cannot be written: each says why and changes nothing.
TEST_F(ReliefShadingTest, FailuresSayWhy) {
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/world.png", folder_ + "/img.png");
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ +
                              "/img.png\" Type \"RASTER\" ControlPoints (0, 10) (0, 0), (10, 10) (640, 0), "
                              "(10, 0) (640, 480) CoordSys Earth Projection 1, 104"),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/img\" As img"), 1) << cvtest::FirstErrorText();
  struct Case {
    const char *statement;
    unsigned message;
  };
  const Case kCases[] = {
      {"Relief Shade Grid nosuch Horizontal 135 Vertical 45 Scale 50", cv::kMsgTableNotOpenToUse},
      {"Relief Shade Grid img Horizontal 135 Vertical 45 Scale 50", cv::kMsgReliefNotGrid},
      {"Relief Shade Grid terrain Horizontal 135 Vertical 45", 0},
      {"Relief Shade terrain Horizontal 135 Vertical 45 Scale 50", 0},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    if (c.message) { EXPECT_EQ(cvtest::RasterErrorId(), c.message) << cvtest::FirstErrorText(); }
    EXPECT_FALSE(fs::exists(folder_ + "/terrain.asc.shade.tif"));
    EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Horizontal Angle\")"), "");
  }
  // The table names a shading file where none can be written.
  ASSERT_EQ(cvtest::RunText("Metadata Table terrain SetKey \"\\Grid\\Hillshade File\" To \"" + folder_ +
                              "/missing/shade.tif\""),
            1)
      << cvtest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Relief Shade Grid terrain Horizontal 135 Vertical 45 Scale 50"), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgReliefShadingFailed) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Horizontal Angle\")"), "");
}

// A grid table opened read-only keeps its files: Relief Shade refuses it as the Metadata
// statement does (891, then why), writes no shading and leaves the .TAB as it was; opened
// again for writing, the same statement shades it.
TEST_F(ReliefShadingTest, AGridOpenedReadOnlyIsNotShaded) {
  const std::string tab = cvtest::ReadWhole(folder_ + "/terrain.TAB");
  ASSERT_FALSE(tab.empty());
  ASSERT_EQ(cvtest::RunText("Close Table terrain"), 1) << cvtest::FirstErrorText();
  const struct {
    const char *open;
    bool shaded;
  } cases[] = {{" ReadOnly", false}, {"", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.open);
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/terrain\" As terrain" + c.open), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::RunText("Relief Shade Grid terrain Horizontal 90 Vertical 30 Scale 20"), c.shaded ? 1 : 0);
    EXPECT_EQ(fs::exists(folder_ + "/terrain.asc.shade.tif"), c.shaded);
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/terrain.TAB") == tab, !c.shaded);
    if (!c.shaded) { EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgTableCannotChangeThisWay) << cvtest::FirstErrorText(); }
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Close Table terrain"), 1) << cvtest::FirstErrorText();
  }
}

// A Relief Shade killed (SIGKILL) before any move of its files, between any two or after the
// last leaves, at the next open of the table, the old shading with the old .TAB whole or the
// new ones whole, and nothing else beside them; a run that is not killed names its files after
// its own process only.
int g_killAt = 0;
void KillAt(int step) {
  if (step == g_killAt) raise(SIGKILL);
}

std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> files;
  for (const auto &e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(ReliefShadingTest, AKilledShadingLeavesTheOldShadesAndSettingsOrTheNewOnes) {
  const std::string oldLight = "Relief Shade Grid terrain Horizontal 250 Vertical 60 Scale 12.5";
  const std::string newLight = "Relief Shade Grid terrain Horizontal 135 Vertical 45 Scale 50";
  const std::string tab = folder_ + "/terrain.TAB", shade = folder_ + "/terrain.asc.shade.tif";
  // The two whole states, each made by a run that was not killed.
  ASSERT_EQ(cvtest::RunText(newLight), 1) << cvtest::FirstErrorText();
  const std::string newTab = cvtest::ReadWhole(tab), newShade = cvtest::ReadWhole(shade);
  const std::vector<std::string> whole = FilesIn(folder_);
  EXPECT_EQ(whole, (std::vector<std::string>{"terrain.TAB", "terrain.asc", "terrain.asc.shade.tif", "terrain.prj"}));
  ASSERT_EQ(cvtest::RunText(oldLight), 1) << cvtest::FirstErrorText();
  const std::string oldTab = cvtest::ReadWhole(tab), oldShade = cvtest::ReadWhole(shade);
  ASSERT_NE(oldShade, newShade);
  ASSERT_NE(oldTab.find("\"\\Relief Shading\\Horizontal Angle\" = \"250\""), std::string::npos) << oldTab;
  ASSERT_NE(newTab.find("\"\\Relief Shading\\Vertical Scale Factor\" = \"50\""), std::string::npos) << newTab;
  int sawOld = 0, sawNew = 0;
  bool finished = false;
  for (int killAt = 1; !finished && killAt < 20; ++killAt) {
    SCOPED_TRACE(killAt);
    cvtest::RunText("Close All");
    cvtest::WriteWhole(tab, oldTab);
    cvtest::WriteWhole(shade, oldShade);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As terrain"), 1) << cvtest::FirstErrorText();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killAt = killAt;
      cv::SetTableFileMoveWatcher(KillAt);
      cvtest::RunText(newLight);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      // Past the last step: the run ended by itself, and its files are in.
      ASSERT_EQ(WEXITSTATUS(status), 3);
      finished = true;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      // The kill left the run's own files beside the table, named after its process.
      const std::string mark = ".~cv" + std::to_string(child) + ".";
      size_t left = 0;
      for (const std::string &f : FilesIn(folder_)) {
        left += f.find(".~cv") != std::string::npos;
        if (f.find(".~cv") != std::string::npos) { EXPECT_NE(f.find(mark), std::string::npos) << f; }
        EXPECT_EQ(f.find("~MAP"), std::string::npos) << f;
      }
      EXPECT_GT(left, 0u);
    }
    // A new session opens the table.
    cvtest::RunText("Close All");
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As terrain"), 1) << cvtest::FirstErrorText();
    const std::string tabNow = cvtest::ReadWhole(tab), shadeNow = cvtest::ReadWhole(shade);
    const bool isNew = tabNow == newTab;
    if (isNew) {
      ++sawNew;
      EXPECT_TRUE(shadeNow == newShade) << "the new settings beside the old shades";
      EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Horizontal Angle\")"), "135");
    } else {
      ++sawOld;
      EXPECT_EQ(tabNow, oldTab);
      EXPECT_TRUE(shadeNow == oldShade) << "the old settings beside the new shades";
      EXPECT_EQ(cvtest::RasterEval("GetMetadata$(terrain, \"\\Relief Shading\\Horizontal Angle\")"), "250");
    }
    EXPECT_EQ(FilesIn(folder_), whole);
  }
  cv::SetTableFileMoveWatcher(nullptr);
  EXPECT_TRUE(finished);
  // Kills before the .TAB moved in kept the old state, after it the new one.
  EXPECT_GE(sawOld, 3);
  EXPECT_GE(sawNew, 2);
}

// The shade of one cell from its neighbours: a flat neighbourhood (and a grid of one height,
// whose range is 0) takes 255 * (cos V - 1/2), 52 for the defaults; steep slopes stay within
// -255..255.
// A grid larger than the engine's bands is shaded band by band: its heights are read once and
// let go, and the shades go to the file as they are made, under a working name that the
// finished file replaces. After the statement GDAL keeps no more than a band's blocks of the
// 9 MB of heights, and the folder holds the grid, its table and the shading file alone.
TEST(ReliefShadingInBands, ALargeGridKeepsNeitherItsHeightsNorItsShades) {
  constexpr int kSide = 1500;
  const std::string folder = cvtest::FreshFolder("relief_shading_bands");
  const std::string dem = folder + "/dem.tif";
  {
    GDALAllRegister();
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    GDALDatasetH ds = gtiff ? GDALCreate(gtiff, dem.c_str(), kSide, kSide, 1, GDT_Float32, nullptr) : nullptr;
    ASSERT_NE(ds, nullptr);
    double transform[6] = {500000, 30, 0, 4100000, 0, -30};
    GDALSetGeoTransform(ds, transform);
    std::vector<float> row(kSide);
    for (int r = 0; r < kSide; ++r) {
      for (int c = 0; c < kSide; ++c) row[c] = static_cast<float>(500 + 300 * std::sin(c / 150.0) * std::cos(r / 170.0));
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, r, kSide, 1, row.data(), kSide, 1, GDT_Float32, 0,
                             0),
                CE_None);
    }
    GDALClose(ds);
  }
  ASSERT_EQ(cvtest::RunText("Register Table \"" + dem + "\" Type \"GRID\"" + kUtm + " Into \"" + folder + "/dem\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/dem\" As dem"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Relief Shade Grid dem Horizontal 135 Vertical 45 Scale 50"), 1) << cvtest::FirstErrorText();
  EXPECT_LE(GDALGetCacheUsed64(), GIntBig{2} << 20);
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dem.TAB", "dem.tif", "dem.tif.shade.tif"}));
  int columns = 0, rows = 0;
  const std::vector<int> shades = ReadShades(folder + "/dem.tif.shade.tif", &columns, &rows);
  EXPECT_EQ(columns, kSide);
  EXPECT_EQ(rows, kSide);
  // Every cell lit (the grid has no level ground nor cells without value at its middle).
  EXPECT_GT(std::count_if(shades.begin(), shades.end(), [](int v) { return v != 0; }), kSide * kSide * 9 / 10);
  cvtest::RunText("Close All");
}

TEST(ReliefShadeOfACell, FlatSlopedAndSteep) {
  struct Case {
    double horizontal, vertical, range, east, west, north, south;
    int shade;
  };
  const Case kCases[] = {
      {135, 45, 100, 5, 5, 5, 5, 52},
      {135, 45, 0, 5, 5, 5, 5, 52},
      {135, 30, 100, 5, 5, 5, 5, 93},      // 255 * (cos 30 - 1/2) = 93.3
      {135, 45, 100, 2, 0, 0, 2, 123},     // facing the light
      {135, 45, 100, 0, 2, 2, 0, -84},     // facing away
      {135, 45, 1, 0, 1000, 1000, 0, -255},  // a cliff away from it: clamped
      {135, 45, 1, 1000, 0, 0, 1000, 52},  // a cliff across it
  };
  for (const Case &c : kCases) {
    cv::ReliefShadingSettings s;
    cv::InitReliefShading(&s);
    s.horizontalAngle = c.horizontal;
    s.verticalAngle = c.vertical;
    s.minimum = 0;
    s.maximum = c.range;
    s.range = c.range;
    const double h = c.horizontal * 3.141592653589793 / 180, v = c.vertical * 3.141592653589793 / 180;
    s.kx = -std::cos(h) * std::tan(v);
    s.ky = -std::sin(h) * std::tan(v);
    s.kz = std::sqrt(1 + s.kx * s.kx + s.ky * s.ky);
    EXPECT_EQ(cv::ReliefShade(&s, c.east, c.west, c.north, c.south), c.shade)
        << c.horizontal << " " << c.vertical << " " << c.range;
  }
}

}  // namespace relief_shading_test
}  // namespace

namespace {
namespace relief_shading_test {

// The terrain drawn one pixel a cell: 0xAARRGGBB of each cell, row by row.
std::vector<std::uint32_t> DrawTerrain(cv::RasterImageState *state, int columns, int rows) {
  cv::FwObject target = cv::CreateImageDrawTarget(columns, rows);
  const cv::IntRect source{0, 0, columns, rows}, destination{0, 0, columns, rows};
  std::vector<std::uint32_t> out;
  if (cv::DrawRasterImage(state, &source, 0, target, &destination, 0, 0, nullptr, nullptr, 0, 50, 50, 255) == 1) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
  }
  cv::DestroyDrawTarget(target);
  return out;
}

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// A grid image shown with its shading: a cell lit as level ground keeps its colour, cells
// turned to the light are no darker and those turned away no brighter, cells without value
// stay as they were; hiding the shading gives the plain colours back.
// Relief On asked of a map's grid before it has shades is kept: the shading made later is
// shown at once. Relief Off (or no Relief clause) leaves the new shades hidden.
TEST_F(ReliefShadingTest, ReliefAskedBeforeShadingShowsTheShades) {
  const struct {
    const char *before;
    bool shown;
  } cases[] = {
      {"Set Map Layer 1 Relief On", true},
      {"Set Map Layer 1 Relief On Set Map Layer 1 Relief Off", false},
      {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    cv::TableRecord *table = nullptr;
    ASSERT_TRUE(cv::FindOpenTable("terrain", nullptr, &table) && table);
    ASSERT_EQ(cvtest::RunText("Map From terrain"), 1) << cvtest::FirstErrorText();
    if (c.before[0]) {
      ASSERT_EQ(cvtest::RunText(c.before), 1) << cvtest::FirstErrorText();
    }
    EXPECT_FALSE(cv::IsTableGridHillshadeShown(table));
    ASSERT_EQ(cvtest::RunText("Relief Shade Grid terrain Horizontal 135 Vertical 45 Scale 50"), 1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cv::IsTableGridHillshadeShown(table), c.shown);
    ASSERT_EQ(cvtest::RunText("Close All"), 1);
    std::remove((folder_ + "/terrain.asc.shade.tif").c_str());
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/terrain\" As terrain"), 1) << cvtest::FirstErrorText();
  }
}

TEST_F(ReliefShadingTest, ShadingLightsTheDrawnCells) {
  ASSERT_EQ(cvtest::RunText("Relief Shade Grid terrain Horizontal 135 Vertical 45 Scale 50"), 1)
      << cvtest::FirstErrorText();
  int columns = 0, rows = 0;
  const std::vector<int> shades = ReadShades(folder_ + "/terrain.asc.shade.tif", &columns, &rows);
  ASSERT_FALSE(shades.empty());
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  ASSERT_EQ(cv::OpenRasterImage((folder_ + "/terrain.asc").c_str(), &record), 1);
  const std::vector<std::uint32_t> plain = DrawTerrain(record.image, columns, rows);
  ASSERT_EQ(cv::ShowGridHillshade(record.image, 1), 1);
  const std::vector<std::uint32_t> lit = DrawTerrain(record.image, columns, rows);
  ASSERT_EQ(cv::ShowGridHillshade(record.image, 0), 1);
  const std::vector<std::uint32_t> again = DrawTerrain(record.image, columns, rows);
  cv::CloseRasterImage(&record);
  ASSERT_EQ(plain.size(), shades.size());
  ASSERT_EQ(lit.size(), shades.size());
  EXPECT_EQ(again, plain);
  int brighter = 0, darker = 0;
  for (std::size_t i = 0; i < shades.size(); ++i) {
    const int shade = shades[i];
    for (int shift : {0, 8, 16}) {
      const int a = Channel(plain[i], shift), b = Channel(lit[i], shift);
      if (shade == 52) { EXPECT_EQ(b, a) << i; }
      if (shade > 52) { EXPECT_GE(b, a) << i; }
      if (shade < 52) { EXPECT_LE(b, a) << i; }
    }
    if (lit[i] != plain[i]) (shade > 52 ? brighter : darker) += 1;
  }
  EXPECT_GT(brighter, 50);
  EXPECT_GT(darker, 50);
  EXPECT_EQ(lit[10 * static_cast<std::size_t>(columns) + 10], plain[10 * static_cast<std::size_t>(columns) + 10]);
}

}  // namespace relief_shading_test
}  // namespace

namespace {
namespace relief_shading_test {

// The shades of grids laid out in every way the heights are read (a row a strip, strips of
// many rows, tiles, doubles, whole numbers, with cells without value and a NaN) are the
// shades the build before its reading changed made, value for value: the range and the
// heights read in windows of whole blocks, and Float32 rows widened as they are marked, give
// the same numbers. Each grid is shaded through the statements, its shades hashed.
TEST(ReliefShadingLayouts, ShadesAreTheSameWhateverTheFilesBlocks) {
  struct Case {
    const char *name;
    GDALDataType type;
    const char *layout[4];
    bool noValue;
    std::uint64_t hash;
  };
  const Case kCases[] = {
      {"rows", GDT_Float32, {"BLOCKYSIZE=1", nullptr}, false, 0x9b54c8fef5303831ull},
      {"strips", GDT_Float32, {"BLOCKYSIZE=37", nullptr}, true, 0x1c71a89f8b3a02b5ull},
      {"whole", GDT_Float32, {"BLOCKYSIZE=240", nullptr}, true, 0x1c71a89f8b3a02b5ull},
      {"tiles", GDT_Float32, {"TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=48", nullptr}, true, 0x1c71a89f8b3a02b5ull},
      {"doubles", GDT_Float64, {"BLOCKYSIZE=5", nullptr}, true, 0xee23776617f0ea18ull},
      {"integers", GDT_Int16, {"TILED=YES", "BLOCKXSIZE=32", "BLOCKYSIZE=32", nullptr}, false, 0x654a610c4b4455cbull},
  };
  constexpr int kColumns = 310, kRows = 240;
  const std::string folder = cvtest::FreshFolder("relief_shading_layouts");
  GDALAllRegister();
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string dem = folder + "/" + c.name + ".tif";
    {
      GDALDriverH gtiff = GDALGetDriverByName("GTiff");
      GDALDatasetH ds = gtiff ? GDALCreate(gtiff, dem.c_str(), kColumns, kRows, 1, c.type,
                                           const_cast<char **>(c.layout))
                              : nullptr;
      ASSERT_NE(ds, nullptr);
      double transform[6] = {500000, 30, 0, 4100000, 0, -30};
      GDALSetGeoTransform(ds, transform);
      GDALRasterBandH band = GDALGetRasterBand(ds, 1);
      if (c.noValue) GDALSetRasterNoDataValue(band, -9999);
      std::vector<double> row(kColumns);
      for (int r = 0; r < kRows; ++r) {
        for (int col = 0; col < kColumns; ++col) {
          row[col] = 500 + 300 * std::sin(col / 41.0) * std::cos(r / 37.0) + 40 * std::sin(col / 7.0 + r / 9.0) +
                     0.05 * col;
          if (c.noValue && ((r * 7 + col * 3) % 97 == 0 || (r > 100 && r < 110 && col > 200 && col < 230)))
            row[col] = -9999;
        }
        if (c.noValue && c.type != GDT_Int16 && r == 50) row[60] = std::nan("");
        ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, r, kColumns, 1, row.data(), kColumns, 1, GDT_Float64, 0, 0),
                  CE_None);
      }
      GDALClose(ds);
    }
    const std::string table = folder + "/" + c.name;
    ASSERT_EQ(cvtest::RunText("Register Table \"" + dem + "\" Type \"GRID\"" + kUtm + " Into \"" + table + "\""), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + table + "\" As dem"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Relief Shade Grid dem Horizontal 135 Vertical 45 Scale 50"), 1)
        << cvtest::FirstErrorText();
    cvtest::RunText("Close Table dem");
    int columns = 0, rows = 0;
    const std::vector<int> shades = ReadShades(dem + ".shade.tif", &columns, &rows);
    ASSERT_EQ(columns, kColumns);
    ASSERT_EQ(rows, kRows);
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the shades
    for (int v : shades) hash = (hash ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    EXPECT_EQ(hash, c.hash) << "0x" << std::hex << hash;
  }
}

}  // namespace relief_shading_test
}  // namespace

// Reading grids through the grid engine: dimensions, exact minimum and maximum, every cell
// with its no-value flag, the grid type and the coordinate system, against what GDAL's own
// tools read from the same files (references made by scripts/make_grid_fixtures.sh).
#include <gtest/gtest.h>

#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "grid_engine_support.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace grid_engine_values_test {

struct Fixture {
  const char *file;
  int type;                 // CV_GRID_CONTINUOUS or CV_GRID_CLASSIFIED
  const char *clauseStart;  // the CoordSys clause from the file's coordinate system
  double bounds[4];         // min x, min y, max x, max y
};

const Fixture kFixtures[] = {
    {"heights.asc", 1, "CoordSys Earth Projection 1, 104", {10, 45, 13, 47.5}},
    {"heights_f32.tif", 1, "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0",
     {500000, 4997500, 503000, 5000000}},
    {"heights.img", 1, "CoordSys Earth Projection 1, 104", {10, 45, 13, 47.5}},
    {"classes.tif", 2, "", {0, 0, 4, 3}},
};

cv::CvGridEngine *Engine() {
  cv::GridEngine *engine = cv::GetGridEngine();
  return engine ? engine->ops : nullptr;
}

TEST(GridEngineValues, CellsRangeTypeAndPlaceAgreeWithGdalsTools) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  for (const Fixture &f : kFixtures) {
    SCOPED_TRACE(f.file);
    cvtest::GridReference ref;
    ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture(std::string(f.file) + ".ref"), &ref));
    cv::RasterImageState state{};
    cv::CvGridHandle h = nullptr;
    ASSERT_EQ(ops->openGrid(cvtest::GridFixture(f.file).c_str(), nullptr, &h), 1);
    ASSERT_NE(h, nullptr);
    state.grid = h;
    std::int32_t columns = 0, rows = 0, type = 0;
    EXPECT_EQ(ops->getDimensions(h, &columns, &rows), 1);
    EXPECT_EQ(columns, ref.columns);
    EXPECT_EQ(rows, ref.rows);
    EXPECT_EQ(ops->getGridType(h, &type), 1);
    EXPECT_EQ(type, f.type);
    double lo = 0, hi = 0;
    EXPECT_EQ(cv::GetGridValueRange(&state, &lo, &hi), 1);
    EXPECT_DOUBLE_EQ(lo, ref.minimum);
    EXPECT_DOUBLE_EQ(hi, ref.maximum);
    for (const cvtest::GridReference::Cell &c : ref.cells) {
      double v = -1;
      int none = -1;
      ASSERT_EQ(cv::ReadGridCell(&state, c.column, c.row, &v, &none), 1);
      EXPECT_EQ(none != 0, c.none) << c.column << "," << c.row;
      if (!c.none) {
        EXPECT_DOUBLE_EQ(v, c.value) << c.column << "," << c.row;
      }
    }
    // Outside the grid: no value is made up.
    double v = 0;
    int none = 0;
    EXPECT_EQ(cv::ReadGridCell(&state, ref.columns, 0, &v, &none), 0);
    EXPECT_EQ(cv::ReadGridCell(&state, 0, -1, &v, &none), 0);
    char clause[256];
    double bounds[4] = {};
    EXPECT_EQ(cv::GetGridCoordSysClause(&state, clause, sizeof clause, bounds), 1);
    EXPECT_EQ(std::string(clause).rfind(f.clauseStart, 0), 0u) << clause;
    if (!f.clauseStart[0]) {
      EXPECT_STREQ(clause, "");
    }
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(bounds[i], f.bounds[i]) << i;
    EXPECT_EQ(ops->closeGrid(&h), 1);
    EXPECT_EQ(h, nullptr);
  }
}

// The range of a Float32 grid is that of one pass over its cells in order: cells without
// value (NaN, the band's no-value) passed over wherever they are, the extremes found in any
// lane of the cells and past the last whole group of them, and of equal extremes the first
// (0 and -0 are equal: the one met first is the minimum or the maximum).
TEST(GridEngineValues, TheRangeIsThatOfOnePassInOrder) {
  struct Case {
    const char *name;
    std::vector<float> cells;
    bool noValue;  // -9999 is the band's no-value
    float minimum, maximum;
  };
  const float nan = std::nanf("");
  std::vector<float> plain(21), zeros(21), zerosPlusFirst(21), negative(21), holes(21);
  for (int i = 0; i < 21; ++i) {
    plain[i] = static_cast<float>(10 + i);
    zeros[i] = zerosPlusFirst[i] = holes[i] = static_cast<float>(5 + i);
    negative[i] = static_cast<float>(-5 - i);
  }
  plain[19] = 1;
  plain[3] = 99;
  zeros[2] = -0.0f;
  zeros[9] = 0.0f;
  zerosPlusFirst[2] = 0.0f;
  zerosPlusFirst[13] = -0.0f;
  negative[4] = -0.0f;
  negative[12] = 0.0f;
  holes[0] = nan;
  holes[1] = -9999;
  holes[20] = -9999;
  holes[17] = 2;
  const Case kCases[] = {
      {"extremes in a lane and past the groups", plain, false, 1, 99},
      {"minus zero first", zeros, false, -0.0f, 25},
      {"zero first", zerosPlusFirst, false, 0.0f, 25},
      {"largest zeros", negative, false, -25, -0.0f},
      {"cells without value", holes, true, 2, 24},
  };
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid_range_in_order");
  GDALAllRegister();
  int n = 0;
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/grid" + std::to_string(n++) + ".tif";
    const int columns = static_cast<int>(c.cells.size());
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), columns, 1, 1, GDT_Float32, nullptr);
    ASSERT_NE(ds, nullptr);
    if (c.noValue) GDALSetRasterNoDataValue(GDALGetRasterBand(ds, 1), -9999);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, columns, 1, const_cast<float *>(c.cells.data()),
                           columns, 1, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(ds);
    cv::RasterImageState state{};
    cv::CvGridHandle h = nullptr;
    ASSERT_EQ(ops->openGrid(path.c_str(), nullptr, &h), 1);
    state.grid = h;
    double lo = 0, hi = 0;
    EXPECT_EQ(cv::GetGridValueRange(&state, &lo, &hi), 1);
    EXPECT_EQ(lo, c.minimum);
    EXPECT_EQ(hi, c.maximum);
    EXPECT_EQ(std::signbit(lo), std::signbit(c.minimum));
    EXPECT_EQ(std::signbit(hi), std::signbit(c.maximum));
    EXPECT_EQ(ops->closeGrid(&h), 1);
  }
}

// Whole rows in one call give each cell and its no-value flag as GDAL's tools read them; rows
// past the grid are refused.
TEST(GridEngineValues, RowsReadInOneCallAgreeWithGdalsTools) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  for (const Fixture &f : kFixtures) {
    SCOPED_TRACE(f.file);
    cvtest::GridReference ref;
    ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture(std::string(f.file) + ".ref"), &ref));
    cv::CvGridHandle h = nullptr;
    ASSERT_EQ(ops->openGrid(cvtest::GridFixture(f.file).c_str(), nullptr, &h), 1);
    const std::size_t cells = static_cast<std::size_t>(ref.columns) * ref.rows;
    std::vector<double> values(cells, -1);
    std::vector<std::uint8_t> none(cells, 9);
    // The last rows first, then the first ones: each call reads its own rows.
    const int split = ref.rows / 2;
    ASSERT_EQ(ops->getContinuousRows(h, split, ref.rows - split, values.data() + split * ref.columns,
                                     none.data() + split * ref.columns),
              1);
    ASSERT_EQ(ops->getContinuousRows(h, 0, split, values.data(), none.data()), 1);
    for (const cvtest::GridReference::Cell &c : ref.cells) {
      const std::size_t at = static_cast<std::size_t>(c.row) * ref.columns + c.column;
      EXPECT_EQ(none[at] != 0, c.none) << c.column << "," << c.row;
      EXPECT_DOUBLE_EQ(values[at], c.none ? 0.0 : c.value) << c.column << "," << c.row;
    }
    EXPECT_EQ(ops->getContinuousRows(h, 0, ref.rows + 1, values.data(), none.data()), 0);
    EXPECT_EQ(ops->getContinuousRows(h, ref.rows, 1, values.data(), none.data()), 0);
    EXPECT_EQ(ops->getContinuousRows(h, -1, 1, values.data(), none.data()), 0);
    EXPECT_EQ(ops->getContinuousRows(h, 0, 0, values.data(), none.data()), 0);
    EXPECT_EQ(ops->closeGrid(&h), 1);
  }
}

TEST(GridEngineValues, TheRasterObjectCarriesWhatDrawingNeeds) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  cv::CvGridHandle h = nullptr;
  const std::string path = cvtest::GridFixture("heights.asc");
  ASSERT_EQ(ops->openGrid(path.c_str(), nullptr, &h), 1);
  cv::RasterImageState state{};
  state.grid = h;
  cv::CvGridRaster *raster = nullptr;
  ASSERT_EQ(ops->getRasterHandle(h, &raster), 1);
  EXPECT_EQ(raster->tag, static_cast<std::uint32_t>(cv::CV_GRID_RASTER_TAG));
  EXPECT_STREQ(raster->path, path.c_str());
  EXPECT_STREQ(raster->driver, "AAIGrid");
  EXPECT_EQ(raster->hasNoValue, 1);
  EXPECT_EQ(raster->noValue, -9999);
  EXPECT_EQ(raster->minimum, 9);
  EXPECT_EQ(raster->maximum, 18);
  // Null cells: transparent at first, then a colour, then transparent again.
  std::int32_t transparent = 0;
  std::uint32_t colour = 0;
  EXPECT_EQ(ops->getNullDisplay(h, &transparent, &colour), 1);
  EXPECT_EQ(transparent, 1);
  EXPECT_EQ(cv::SetGridNullColor(&state, 0x123456), 1);
  EXPECT_EQ(ops->getNullDisplay(h, &transparent, &colour), 1);
  EXPECT_EQ(transparent, 0);
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(raster->nullColour, 0x123456u);
  EXPECT_EQ(cv::SetGridNullTransparent(&state), 1);
  EXPECT_EQ(raster->nullTransparent, 1);
  EXPECT_EQ(cv::SetGridDisplayMode(&state, 3), 1);
  EXPECT_EQ(raster->displayMode, 3);
  // The inflections of a grid that stores none: its minimum in blue, its maximum in red.
  unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE];
  ASSERT_EQ(ops->getInflections(h, block), 1);
  std::uint16_t count = 0;
  double first = 0, second = 0;
  std::memcpy(&count, block, 2);
  std::memcpy(&first, block + 8, 8);
  std::memcpy(&second, block + 16, 8);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(second, 18);
  const unsigned char *colours = block + cv::CV_GRID_INFLECTION_COLOURS_AT;
  EXPECT_EQ(colours[0], 255);  // blue
  EXPECT_EQ(colours[6], 255);  // red of the second
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

TEST(GridEngineValues, ReliefShadingGoesToAFileBesideTheGrid) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid-shade");
  const std::string grid = folder + "/heights.asc";
  std::filesystem::copy_file(cvtest::GridFixture("heights.asc"), grid);
  std::filesystem::copy_file(cvtest::GridFixture("heights.prj"), folder + "/heights.prj");

  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(ops->openGrid(grid.c_str(), nullptr, &h), 1);
  cv::RasterImageState state{};
  state.grid = h;
  int flag = -1;
  EXPECT_EQ(cv::GetGridHillshadeFlag(&state, &flag), 1);
  EXPECT_EQ(flag, 0);
  char name[4096];
  EXPECT_EQ(ops->getHillshadeFile(h, name, sizeof name), 1);
  EXPECT_EQ(std::string(name), grid + ".shade.tif");
  // Showing shading the grid does not have changes nothing.
  EXPECT_EQ(cv::ShowGridHillshade(&state, 1), 1);
  cv::CvGridRaster *raster = nullptr;
  ASSERT_EQ(ops->getRasterHandle(h, &raster), 1);
  EXPECT_EQ(raster->showHillshade, 0);

  cv::CvGridHandle shading = nullptr;
  ASSERT_EQ(ops->openToAddHillshade(grid.c_str(), 0, &shading), 1);
  EXPECT_EQ(ops->setHillshade(shading, 0, 0, -255), 1);
  EXPECT_EQ(ops->setHillshade(shading, 5, 4, 255), 1);
  EXPECT_EQ(ops->setHillshade(shading, 2, 1, 17), 1);
  EXPECT_EQ(ops->setHillshade(shading, 6, 0, 1), 0);     // outside
  EXPECT_EQ(ops->setHillshade(shading, 1, 1, 256), 0);   // out of range
  EXPECT_EQ(ops->closeForHillshade(&shading), 1);
  EXPECT_EQ(shading, nullptr);

  EXPECT_EQ(cv::GetGridHillshadeFlag(&state, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(cv::ShowGridHillshade(&state, 1), 1);
  EXPECT_EQ(raster->showHillshade, 1);
  EXPECT_EQ(std::string(raster->shadePath), grid + ".shade.tif");
  EXPECT_EQ(ops->closeGrid(&h), 1);

  // GDAL reads the shade values back.
  std::string out;
  ASSERT_TRUE(cvtest::RunForOutput("printf '0 0\\n5 4\\n2 1\\n3 3\\n' | gdallocationinfo -valonly '" + grid +
                                       ".shade.tif'",
                                   &out));
  EXPECT_EQ(out, "-255\n255\n17\n0\n");
  ASSERT_TRUE(cvtest::RunForOutput("gdalinfo -json '" + grid + ".shade.tif'", &out));
  EXPECT_NE(out.find("\"size\":[\n    6,\n    5\n  ]"), std::string::npos) << out.substr(0, 400);

  // Whole rows at once, written straight into a file of the caller's: no other file is made.
  ASSERT_EQ(ops->openToAddHillshade(grid.c_str(), 0, &shading), 1);
  const std::vector<std::int16_t> rows = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
  EXPECT_EQ(ops->setHillshadeRows(shading, 3, 2, rows.data()), 1);
  EXPECT_EQ(ops->setHillshadeRows(shading, 4, 2, rows.data()), 0);   // past the last row
  const std::vector<std::int16_t> bright(6, 256);
  EXPECT_EQ(ops->setHillshadeRows(shading, 0, 1, bright.data()), 0);  // out of range
  // One shade out of range anywhere in the rows refuses them all; the ends of the range pass.
  struct Bad {
    std::size_t at;
    std::int16_t shade;
    int result;
  };
  for (const Bad &b : {Bad{0, -256, 0}, Bad{7, 256, 0}, Bad{11, -32768, 0}, Bad{5, 32767, 0}, Bad{0, -255, 1},
                       Bad{11, 255, 1}}) {
    std::vector<std::int16_t> two(12, 9);
    two[b.at] = b.shade;
    EXPECT_EQ(ops->setHillshadeRows(shading, 1, 2, two.data()), b.result) << b.at << " " << b.shade;
  }
  EXPECT_EQ(ops->setHillshadeRows(shading, 1, 2, std::vector<std::int16_t>(12, 0).data()), 1);
  const std::string into = folder + "/into.tif";
  EXPECT_EQ(ops->closeForHillshadeInto(&shading, into.c_str()), 1);
  EXPECT_EQ(shading, nullptr);
  ASSERT_TRUE(cvtest::RunForOutput("printf '0 3\n5 3\n0 4\n5 4\n0 0\n' | gdallocationinfo -valonly '" + into + "'",
                                   &out));
  EXPECT_EQ(out, "1\n6\n-1\n-6\n0\n");
  std::vector<std::string> files;
  for (const auto &e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"heights.asc", "heights.asc.shade.tif", "heights.prj", "into.tif"}));

  // A shading file of another name.
  ASSERT_EQ(ops->openGrid(grid.c_str(), nullptr, &h), 1);
  const std::string other = folder + "/relief.tif";
  EXPECT_EQ(ops->setHillshadeFile(h, other.c_str()), 1);
  std::int32_t present = -1;
  EXPECT_EQ(ops->containHillshade(h, &present), 1);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(ops->displayHillshade(h, 1), 0);
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

// The shading file lies where its grid does: the same coordinate system and the same place
// of its cells, as GDAL's tools read them, for a grid of areas, one of points (whose place
// GDAL moves by half a cell), one whose auxiliary file gives another system and a grid that
// is no GeoTIFF.
TEST(GridEngineValues, ReliefShadingKeepsTheGridsPlace) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid-shade-place");
  std::filesystem::copy_file(cvtest::GridFixture("heights.asc"), folder + "/heights.asc");
  std::filesystem::copy_file(cvtest::GridFixture("heights.prj"), folder + "/heights.prj");
  std::filesystem::copy_file(cvtest::GridFixture("heights_f32.tif"), folder + "/areas.tif");
  std::string out;
  ASSERT_TRUE(cvtest::RunForOutput("gdal_translate -q -mo AREA_OR_POINT=Point '" + folder + "/areas.tif' '" +
                                       folder + "/points.tif' && echo made",
                                   &out));
  ASSERT_EQ(out, "made\n");
  // A GeoTIFF whose auxiliary file gives it another system.
  std::filesystem::copy_file(cvtest::GridFixture("heights_f32.tif"), folder + "/other.tif");
  cvtest::WriteWhole(folder + "/other.tif.aux.xml", "<PAMDataset><SRS>EPSG:32634</SRS></PAMDataset>\n");
  for (const char *name : {"areas.tif", "points.tif", "other.tif", "heights.asc"}) {
    const std::string grid = folder + "/" + name;
    cv::CvGridHandle shading = nullptr;
    ASSERT_EQ(ops->openToAddHillshade(grid.c_str(), 0, &shading), 1) << name;
    std::int32_t columns = 0, rows = 0;
    ASSERT_EQ(ops->getDimensions(shading, &columns, &rows), 1);
    const std::vector<std::int16_t> shades(static_cast<std::size_t>(columns) * rows, 7);
    EXPECT_EQ(ops->setHillshadeRows(shading, 0, rows, shades.data()), 1) << name;
    ASSERT_EQ(ops->closeForHillshade(&shading), 1) << name;
    auto place = [](const std::string &file) {
      std::string text;
      EXPECT_TRUE(cvtest::RunForOutput("gdalsrsinfo -o proj4 '" + file + "' && gdalinfo '" + file +
                                           "' | grep -E '^(Origin|Pixel Size) '",
                                       &text));
      return text;
    };
    const std::string expected = place(grid);
    EXPECT_NE(expected.find("Origin = "), std::string::npos) << name << expected;
    EXPECT_NE(expected.find("+proj="), std::string::npos) << name << expected;
    EXPECT_EQ(place(grid + ".shade.tif"), expected) << name;
  }
}

TEST(GridEngineValues, ATablesGridTakesReliefShadingThroughItsRasterRecord) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid-table-shade");
  const std::string grid = folder + "/heights.asc";
  std::filesystem::copy_file(cvtest::GridFixture("heights.asc"), grid);
  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(ops->openGrid(grid.c_str(), nullptr, &h), 1);
  // A grid table as the table layer holds it: its storage's raster record's image state.
  cv::RasterImageState state{};
  state.grid = h;
  cv::RasterTableRecord record{};
  record.kind = cv::kRasterGrid;
  record.image = &state;
  auto storage = std::make_unique<cv::TableStorage>();
  storage->rasterInfo = &record;
  auto table = std::make_unique<cv::TableRecord>();
  table->memberCount = 1;
  table->members[0] = storage.get();
  table->objectMember = 1;

  EXPECT_EQ(cv::GetTableGridHandle(table.get()), h);
  EXPECT_EQ(cv::CanAddGridHillshade(table.get()), 1);
  EXPECT_FALSE(std::filesystem::exists(grid + ".shade.tif"));   // only asked
  const std::string other = folder + "/relief.tif";
  EXPECT_EQ(cv::SetGridHillshadeFile(table.get(), other.c_str()), 1);
  char name[4096];
  ASSERT_EQ(ops->getHillshadeFile(h, name, sizeof name), 1);
  EXPECT_EQ(std::string(name), other);

  // An image table, or a table without raster record, has no grid.
  record.kind = cv::kRasterImage;
  EXPECT_EQ(cv::GetTableGridHandle(table.get()), nullptr);
  EXPECT_EQ(cv::CanAddGridHillshade(table.get()), 0);
  EXPECT_EQ(cv::SetGridHillshadeFile(table.get(), other.c_str()), 0);
  storage->rasterInfo = nullptr;
  EXPECT_EQ(cv::GetTableGridHandle(table.get()), nullptr);
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

}  // namespace grid_engine_values_test
}  // namespace
